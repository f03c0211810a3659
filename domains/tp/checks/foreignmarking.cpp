/*
 * Applies the one-line test chuzhdoVRed() to whole chapter texts: it marks foreign lines, lists
 * those a change brings in, or removes the marked ones. Marking and listing walk the lines in
 * order with a CommentState and take the allowed groups from the text under test. The tag "⟦ЧУЖДО"
 * links the operations: marked lines are passed over by a later marking or listing and are the
 * ones bezChuzhdiRedove() drops.
 */
#include "domains/tp/checks/foreigncontent.h"

#include <QSet>

namespace tp {

namespace chuzhdomarkimpl {

// Holds just the start of the marker, without the closing bracket, because the items that follow
// differ from line to line.
const QString &foreignTag()
{
    static const QString s = QStringLiteral("⟦ЧУЖДО");
    return s;
}

// Tracks multi-line comments: a line from one starting "<!--" up to the one
// holding "-->" is a comment line. Returns true for a comment line.
struct CommentState
{
    // Carries over from one line to the next, so step() must see each line once and in order.
    bool inside = false;
    bool step(const QString &trimmed)
    {
        if (inside) {
            inside = !trimmed.contains(QStringLiteral("-->"));
            return true;
        }
        if (trimmed.startsWith(QStringLiteral("<!--"))) {
            // A comment closed on its own line does not open the state, and the next line is
            // tested as usual.
            inside = !trimmed.contains(QStringLiteral("-->"));
            return true;
        }
        return false;
    }
};

// Lines that marking never touches, whatever they say.
bool leftAlone(const QString &trimmed)
{
    // Matches rows made only of bars, colons, hyphens and whitespace, such as "|---|:---:|".
    static const QRegularExpression separator(QStringLiteral("^\\|[\\s:|\\-]+\\|?$"));
    return trimmed.isEmpty() || trimmed.startsWith(QStringLiteral("{{"))
           || trimmed.startsWith(QStringLiteral(":::")) || trimmed == QStringLiteral("---")
           || separator.match(trimmed).hasMatch() || trimmed.contains(foreignTag());
}

// A check marker gives way to the foreign marker.
QString withoutCheck(const QString &text)
{
    // Takes the surrounding whitespace too and leaves one space, so "а ⟦ПРОВЕРИ⟧ б" becomes "а б".
    // A marker at either end leaves a stray space, which callers trim where it matters.
    static const QRegularExpression check(QStringLiteral("\\s*⟦ПРОВЕРИ⟧\\s*"));
    return QString(text).replace(check, QStringLiteral(" "));
}

QString tableRow(const QString &line, const QString &marker)
{
    QString row = withoutCheck(line);
    // The caller has checked that the row starts with a bar. Skipping the spaces after it puts the
    // marker right before the cell text: "| Бетон | 5 |" becomes "| ⟦…⟧ Бетон | 5 |".
    qsizetype at = row.indexOf(QLatin1Char('|')) + 1;
    while (at < row.size() && row.at(at) == QLatin1Char(' '))
        ++at;
    return row.insert(at, marker + QLatin1Char(' '));
}

// The line rebuilt with the marker: at the end of a heading, first in a
// picture caption, before the first cell of a table row, after a list
// bullet, else after the indentation.
QString placeMarker(const QString &line, const QString &marker)
{
    static const QRegularExpression heading(QStringLiteral("^(#{1,6})\\s+(.*)$"));
    static const QRegularExpression picture(QStringLiteral("^(\\s*)!\\[([^\\]]*)\\](\\(.*)$"));
    // Whitespace after the bullet is required, so a line opening with bold "**" is not taken for a
    // list item.
    static const QRegularExpression item(
        QStringLiteral("^(\\s*(?:[-*+•]|\\d+[.)]|[а-я][.)])\\s+)(.*)$"));
    static const QRegularExpression indent(QStringLiteral("^\\s+"));
    const QChar space(QLatin1Char(' '));
    QRegularExpressionMatch m = heading.match(line);
    // The heading signs must stay first for the line to remain a heading: "## Мост" becomes "##
    // Мост ⟦…⟧".
    if (m.hasMatch())
        return m.captured(1) + space + withoutCheck(m.captured(2)).trimmed() + space + marker;
    m = picture.match(line);
    // The marker goes inside the brackets, as text before "![" would stop the line from starting
    // with the picture. Passing all values to one arg() call keeps a "%1" in the caption from
    // being replaced.
    if (m.hasMatch())
        return QStringLiteral("%1![%2 %3]%4").arg(m.captured(1), marker, m.captured(2).trimmed(), m.captured(3));
    if (line.trimmed().startsWith(QLatin1Char('|')))
        return tableRow(line, marker);
    m = item.match(line);
    if (m.hasMatch())
        return m.captured(1) + marker + space + withoutCheck(m.captured(2)).trimmed();
    // Without indentation the match fails and the capture is empty, so the marker comes first.
    const QString lead = indent.match(line).captured();
    return lead + marker + space + withoutCheck(line.mid(lead.size())).trimmed();
}

// Builds one list entry: the line, cut to 90 characters, then each finding with its kind, text and
// reason.
QString entry(const QString &trimmed, const QList<ChuzhdoNahodka> &findings)
{
    QStringList parts;
    for (const ChuzhdoNahodka &n : findings)
        parts << QStringLiteral("%1 („%2“) — %3").arg(n.vid, n.tekst, n.prichina);
    const QString quoted = trimmed.size() > 90 ? trimmed.left(90) + QStringLiteral("…") : trimmed;
    return QStringLiteral("„%1“: %2").arg(quoted, parts.join(QStringLiteral("; ")));
}

} // namespace chuzhdomarkimpl

QString markirajChuzhdo(const QString &tekst, const Obhvat &obhvat, int *broi)
{
    // Read from the whole text beforehand, so an allowing comment also covers the lines above it.
    const QStringList allowed = dopusnatiGrupi(tekst);
    QStringList lines = tekst.split(QLatin1Char('\n'));
    chuzhdomarkimpl::CommentState comment;
    int count = 0;
    for (QString &line : lines) {
        const QString trimmed = line.trimmed();
        // step() comes first so that no line escapes it; a missed "-->" would leave the rest of
        // the text counted as comment.
        if (comment.step(trimmed) || chuzhdomarkimpl::leftAlone(trimmed))
            continue;
        const QList<ChuzhdoNahodka> findings = chuzhdoVRed(line, obhvat, allowed, false);
        if (findings.isEmpty())
            continue;
        line = chuzhdomarkimpl::placeMarker(line, chuzhdMarker(findings));
        ++count;
    }
    // Written even when nothing was marked, so the caller gets 0 and not an old value.
    if (broi)
        *broi = count;
    return lines.join(QLatin1Char('\n'));
}

QStringList noviChuzhdiRedove(const QString &predi, const QString &sled, const Obhvat &obhvat,
                              int limit)
{
    // Lines are held trimmed, so one that was only moved or indented anew is not reported as new.
    QSet<QString> known;
    for (const QString &line : predi.split(QLatin1Char('\n')))
        known.insert(line.trimmed());
    // Taken from the text after the change, so a comment added together with the lines it allows
    // already counts.
    const QStringList allowed = dopusnatiGrupi(sled);
    chuzhdomarkimpl::CommentState comment;
    QStringList out;
    for (const QString &line : sled.split(QLatin1Char('\n'))) {
        // Tested before each line, so a limit of zero or less gives an empty list.
        if (out.size() >= limit)
            break;
        const QString trimmed = line.trimmed();
        if (comment.step(trimmed) || trimmed.isEmpty() || known.contains(trimmed)
            || trimmed.contains(chuzhdomarkimpl::foreignTag()))
            continue;
        const QList<ChuzhdoNahodka> findings = chuzhdoVRed(line, obhvat, allowed, false);
        if (!findings.isEmpty())
            out << chuzhdomarkimpl::entry(trimmed, findings);
    }
    return out;
}

QString bezChuzhdiRedove(const QString &tekst)
{
    QStringList kept;
    for (const QString &line : tekst.split(QLatin1Char('\n'))) {
        if (!line.contains(chuzhdomarkimpl::foreignTag()))
            kept << line;
    }
    return kept.join(QLatin1Char('\n'));
}

QString chuzhdoPoyasnenie()
{
    // The comment form quoted here is the one dopusnatiGrupi() parses; the two must change
    // together.
    return QStringLiteral(
        "Текстът трябва да е насочен към ТАЗИ поръчка (указанията: иначе — отстраняване). Махнете "
        "абзаца (new: \"\") или го пренапишете за работите от КСС и задълженията по договора; "
        "ключовите експерти — с наименованията от договора. Само ако документите на поръчката "
        "наистина го съдържат — ред „<!-- в обхвата: <група> — <основание: документ, точка> -->“ "
        "в главата (потребителят го вижда в проверката).");
}

} // namespace tp
