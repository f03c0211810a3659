/*
 * Reads the text of an estimate template into an Estimate, writes an Estimate back as text and
 * checks single queries. TemplateReader takes the text line by line, splits РЕД lines with
 * rowFields and unquotes the parts with templateLiteral. A faulty line adds a message and reading
 * goes on with the next. Row queries are stored unparsed; only checkQuery hands one to the query
 * parser. Line order matters, since a row goes into the section opened last.
 */
#include "domains/kol/ks/template.h"

#include "domains/kol/ks/numbers.h"
#include "domains/kol/ks/query.h"

#include <QStringList>

namespace kol::ks {

namespace {

// A name, unit, code or note written as a literal: „…“, “…”, "…". Braces
// doubled inside are undone; nothing else is.
bool templateLiteral(const QString &field, QString *content)
{
    const QString f = field.trimmed();
    // A lone quote mark would otherwise serve as both the opening and the closing one.
    if (f.size() < 2)
        return false;
    const QChar first = f.front();
    const QChar last = f.back();
    // “ is accepted on both sides, since it closes „…“ and opens “…”. A straight quote pairs only
    // with a straight one.
    const bool curly = (first == QChar(0x201E) || first == QChar(0x201C))
                       && (last == QChar(0x201C) || last == QChar(0x201D));
    const bool straight = first == QLatin1Char('"') && last == QLatin1Char('"');
    if (!curly && !straight)
        return false;
    QString c = f.mid(1, f.size() - 2);
    c.replace(QStringLiteral("{{"), QStringLiteral("{"));
    c.replace(QStringLiteral("}}"), QStringLiteral("}"));
    *content = c;
    return true;
}

// "СМЕТКА", "РАЗДЕЛ": the keyword alone or followed by white space; *rest is
// what follows, trimmed.
bool templateKeyword(const QString &line, QStringView word, QString *rest)
{
    if (!line.startsWith(word))
        return false;
    // The word must end here: СМЕТКАТА does not count as СМЕТКА.
    if (line.size() > word.size() && !line.at(word.size()).isSpace())
        return false;
    *rest = line.mid(word.size()).trimmed();
    return true;
}

// The fields of a РЕД line, split at ";" outside quotes and brackets.
QStringList rowFields(QStringView text)
{
    // For example, 1.2; „a; b“; „м2“; F(x; y) gives four fields: the second ";" is inside quotes,
    // the last one inside brackets.
    QStringList fields;
    QString current;
    int depth = 0;
    enum class Quote { None, Straight, Curly } quote = Quote::None;
    for (QChar c : text) {
        // Brackets and semicolons inside quotes are plain text. A quote left open takes in the
        // rest of the line, which then has fewer fields.
        if (quote == Quote::Straight) {
            current += c;
            if (c == QLatin1Char('"'))
                quote = Quote::None;
            continue;
        }
        if (quote == Quote::Curly) {
            current += c;
            if (c == QChar(0x201C) || c == QChar(0x201D))
                quote = Quote::None;
            continue;
        }
        if (c == QLatin1Char('"')) {
            quote = Quote::Straight;
        } else if (c == QChar(0x201E) || c == QChar(0x201C)) {
            quote = Quote::Curly;
        } else if (c == QLatin1Char('(') || c == QLatin1Char('[') || c == QLatin1Char('{')) {
            // One counter serves the three kinds of brackets; whether they match in kind is not
            // looked at here.
            ++depth;
        } else if (c == QLatin1Char(')') || c == QLatin1Char(']') || c == QLatin1Char('}')) {
            // Without the floor a stray ")" would leave the depth at -1, and no later ";" would
            // split until another bracket opened.
            depth = qMax(0, depth - 1);
        } else if (c == QLatin1Char(';') && depth == 0) {
            fields << current.trimmed();
            current.clear();
            continue;
        }
        current += c;
    }
    // The last field is added even when empty, so a ";" after the query yields an empty fifth
    // field, which row() reports as superfluous.
    fields << current.trimmed();
    return fields;
}

QString cut(const QString &text, int max)
{
    return text.size() > max ? text.left(max) : text;
}

// Reads one text into an estimate and a message list that it does not own; both must outlive it.
// m_open holds between СМЕТКА and КРАЙ, m_seen from the first СМЕТКА on.
class TemplateReader
{
public:
    TemplateReader(Estimate *estimate, QList<QString> *messages) : m_est(estimate), m_msgs(messages) {}

    void read(const QString &text)
    {
        const QStringList lines = text.split(QLatin1Char('\n'));
        // Lines are numbered from 1 with blank ones counted, so the numbers match the text.
        // Trimming also drops the carriage return of Windows line ends.
        for (int i = 0; i < lines.size(); ++i)
            line(i + 1, lines.at(i).trimmed());
        if (m_open)
            m_msgs->append(QStringLiteral("Липсва КРАЙ на сметката"));
        // Given only when nothing else was reported: stray lines have already been named one by
        // one as outside СМЕТКА.
        if (!m_seen && m_msgs->isEmpty())
            m_msgs->append(QStringLiteral("Няма СМЕТКА „…“ … КРАЙ"));
    }

private:
    // The text is put in last, so a "%" sequence quoted from the template is not taken for a
    // marker.
    void message(int n, const QString &text) { m_msgs->append(QStringLiteral("Ред %1: %2").arg(n).arg(text)); }

    void line(int n, const QString &l)
    {
        // Skipping ``` lines lets a fenced block be passed whole; the lines between the fences are
        // read as usual.
        if (l.isEmpty() || l.startsWith(QLatin1Char('#')) || l.startsWith(QStringLiteral("```")))
            return;
        QString rest;
        if (templateKeyword(l, u"СМЕТКА", &rest)) {
            if (m_open)
                message(n, QStringLiteral("нова СМЕТКА без КРАЙ на предишната"));
            QString name;
            // СМЕТКА with nothing after it is accepted and leaves the name empty.
            if (!rest.isEmpty() && !templateLiteral(rest, &name)) {
                message(n, QStringLiteral("името на сметката е в кавички (СМЕТКА „Конструкции“)"));
                name.clear();
            }
            m_est->name = name;
            m_open = true;
            m_seen = true;
            return;
        }
        if (l == u"КРАЙ") {
            if (!m_open)
                message(n, QStringLiteral("КРАЙ без СМЕТКА"));
            m_open = false;
            return;
        }
        // Stands after СМЕТКА and КРАЙ, which are handled in either state; the lines below need an
        // open estimate.
        if (!m_open) {
            message(n, QStringLiteral("„%1“ е извън СМЕТКА … КРАЙ").arg(cut(l, 60)));
            return;
        }
        if (templateKeyword(l, u"РАЗДЕЛ", &rest)) {
            Section s;
            if (!templateLiteral(rest, &s.title)) {
                message(n, QStringLiteral("името на раздела е в кавички (РАЗДЕЛ „КОФРАЖНИ РАБОТИ“)"));
                s.title.clear();
            }
            // Added even when its title is faulty, so that the rows below do not fall into the
            // section before it.
            m_est->sections.append(s);
            return;
        }
        if (l.startsWith(u"РЕД") && l.size() > 3 && l.at(3).isSpace()) {
            row(n, l.mid(3));
            return;
        }
        message(n, QStringLiteral("непознат ред „%1“ (СМЕТКА, РАЗДЕЛ, РЕД или КРАЙ)").arg(cut(l, 60)));
    }

    void row(int n, const QString &text)
    {
        const QStringList f = rowFields(text);
        if (f.size() < 4) {
            message(n, QStringLiteral("РЕД „код“; „наименование“; „мярка“; заявка — липсват полета"));
            return;
        }
        TemplateRow r;
        // An unquoted code has its commas made points, 1,2 becoming 1.2; a quoted one keeps them.
        if (!templateLiteral(f.at(0), &r.code))
            r.code = QString(f.at(0)).replace(QLatin1Char(','), QLatin1Char('.'));
        if (!templateLiteral(f.at(1), &r.name)) {
            // A faulty name or unit is reported and left empty, but the row is still added with
            // its query.
            message(n, QStringLiteral("наименованието е в кавички"));
            r.name.clear();
        }
        if (!templateLiteral(f.at(2), &r.unit)) {
            message(n, QStringLiteral("мярката е в кавички"));
            r.unit.clear();
        }
        r.query = f.at(3);
        for (int k = 4; k < f.size(); ++k) {
            const QString &extra = f.at(k);
            // 7 is the length of БЕЛЕЖКА. If several notes are given, the last sound one stays.
            if (extra.startsWith(u"БЕЛЕЖКА")) {
                QString note;
                if (templateLiteral(extra.mid(7), &note))
                    r.note = note;
                else
                    message(n, QStringLiteral("бележката е в кавички (; БЕЛЕЖКА „…“)"));
            } else {
                message(n, QStringLiteral("излишно „; %1“ — след заявката може само ; БЕЛЕЖКА „…“").arg(cut(extra, 40)));
            }
        }
        // Rows before the first РАЗДЕЛ go into a section without a title.
        if (m_est->sections.isEmpty())
            m_est->sections.append(Section());
        m_est->sections.last().rows.append(r);
    }

    Estimate *m_est;
    QList<QString> *m_msgs;
    bool m_open = false;
    bool m_seen = false;
};

} // namespace

bool parseTemplate(const QString &text, Estimate *out, QList<QString> *errors)
{
    Estimate estimate;
    QList<QString> messages;
    // Read into locals first, so that either pointer may be null and earlier contents of the
    // targets are replaced, not added to.
    TemplateReader(&estimate, &messages).read(text);
    if (out)
        *out = estimate;
    if (errors)
        *errors = messages;
    return messages.isEmpty();
}

QString formatTemplate(const Estimate &estimate)
{
    QStringList lines;
    lines << QStringLiteral("СМЕТКА ") + quote(estimate.name);
    for (const Section &s : estimate.sections) {
        lines << QStringLiteral("РАЗДЕЛ ") + quote(s.title);
        for (const TemplateRow &r : s.rows) {
            // Line feeds in a query become spaces, since the reader takes each row from a single
            // line.
            QString q = r.query.simplified();
            if (q.isEmpty()) {
                // The row's own rounding is added only where the query has none and is neither ПО
                // ВП nor РЪЧНО: ПЛОЩ with 2 decimals and `up` becomes ПЛОЩ ЗАКРЪГЛИ 2 НАГОРЕ. Read
                // back, the rounding is part of the query text, and the search for ЗАКРЪГЛИ keeps
                // it from being added twice.
                q = QStringLiteral("РЪЧНО 0");
            } else if (r.decimals >= 0 && !q.contains(u"ЗАКРЪГЛИ ") && !q.startsWith(u"ПО ВП")
                       && !q.startsWith(u"РЪЧНО")) {
                q += QStringLiteral(" ЗАКРЪГЛИ %1").arg(r.decimals);
                if (r.up)
                    q += QStringLiteral(" НАГОРЕ");
            }
            QString line = QStringLiteral("РЕД %1; %2; %3; %4").arg(quote(r.code), quote(r.name), quote(r.unit), q);
            if (!r.note.trimmed().isEmpty())
                line += QStringLiteral("; БЕЛЕЖКА ") + quote(r.note);
            lines << line;
        }
    }
    lines << QStringLiteral("КРАЙ");
    return lines.join(QLatin1Char('\n'));
}

QString checkQuery(const QString &query)
{
    if (query.trimmed().isEmpty())
        return QString();
    QString error;
    int pos = 0;
    // No parsed result is wanted, only the message and its place; a position of 4 is shown as знак
    // 5.
    if (parseQuery(query, nullptr, &error, &pos))
        return QString();
    return QStringLiteral("%1 (знак %2)").arg(error).arg(pos + 1);
}

} // namespace kol::ks
