/*
 * Turns the text form of a bid analysis into a record and back, and derives the summary from the
 * findings. Parsing goes down the lines once, remembering the open part, the open finding and the
 * field being filled. Rendering puts a freshly computed summary before the parts and writes the
 * headings and labels that parsing looks for, so a wording changed on one side must change on the
 * other. Counts, table columns and verdict are tied together by the position of a severity in the
 * severity list. Nothing outlives a call except constant lists and compiled patterns.
 */
#include "domains/tp/assembly/bidanalysis.h"
#include "core/bgcount.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>

namespace tp_analiz_detail {

using namespace tp::analiz;

// Every line break becomes a space, white space runs collapse, ends trimmed.
QString oneLine(const QString &s)
{
    QString out = s;
    out.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return out.simplified();
}

// Each line trimmed, inner blank lines kept, blank lines at the ends gone.
QString trimmedLines(const QString &s)
{
    QStringList lines = s.split(QLatin1Char('\n'));
    for (QString &line : lines)
        line = line.trimmed();
    return lines.join(QLatin1Char('\n')).trimmed();
}

// Makes a text fit one table cell: a line break would end the row and a "|" would open another
// column, so the bar becomes "/".
QString cell(const QString &s)
{
    return oneLine(s).replace(QLatin1Char('|'), QLatin1Char('/'));
}

bool blank(const QString &s)
{
    return s.trimmed().isEmpty();
}

// Pads to two digits: 3 gives "03", 12 gives "12", and 100 stays "100".
QString position(int i)
{
    return QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
}

// The counts of findings per canonical severity, in the order of tezhesti().
using Counts = std::array<int, 4>;

Counts countsOf(const Chast &c)
{
    Counts counts{};
    for (const Nahodka &n : c.nahodki) {
        // A severity that is empty or not canonical has index -1 and is left out, so such a
        // finding is missing from the columns and from the totals built on them.
        const qsizetype at = tezhesti().indexOf(n.tezhest);
        if (at >= 0)
            ++counts[size_t(at)];
    }
    return counts;
}

int total(const Counts &c)
{
    return c[0] + c[1] + c[2] + c[3];
}

// Gives the four inner cells without the outer bars, which the caller's row pattern supplies:
// counts 1, 0, 2, 0 with the wrap "**" become "**1** | **0** | **2** | **0**".
QString joined(const Counts &c, const QString &wrap)
{
    QStringList cells;
    for (int n : c)
        cells << wrap + QString::number(n) + wrap;
    return cells.join(QStringLiteral(" | "));
}

// Written by render and compared word for word by parse. After a change of this sentence,
// documents holding the old one would have it read as a continuation of the field above.
const QString kNoFindings = QStringLiteral("Не са открити противоречия.");

// Which field of the current part or finding a continuation line extends.
enum class Pole { None, Obhvat, Etalon, Tezhest, Kade, Sashtnost, Risk, Preporaka };

// Gives parse the place a value goes to, or null when no fitting part or finding is open. The
// pointer leads into the lists of `a`, so it must be used before anything is appended to them.
QString *fieldOf(Analiz &a, qsizetype part, qsizetype finding, Pole pole)
{
    if (part < 0 || pole == Pole::None)
        return nullptr;
    Chast &c = a.chasti[part];
    if (pole == Pole::Obhvat)
        return &c.obhvat;
    if (pole == Pole::Etalon)
        return &c.etalon;
    if (finding < 0)
        return nullptr;
    Nahodka &n = c.nahodki[finding];
    switch (pole) {
    case Pole::Tezhest: return &n.tezhest;
    case Pole::Kade: return &n.kade;
    case Pole::Sashtnost: return &n.sashtnost;
    case Pole::Risk: return &n.risk;
    case Pole::Preporaka: return &n.preporaka;
    default: return nullptr;
    }
}

// The open heading decides which labels count: scope and reference belong to a part, the other
// five to a finding. A label in the wrong place gives None, and its text and continuation lines
// are then dropped.
Pole poleFor(const QString &label, bool inFinding)
{
    if (!inFinding) {
        if (label == QStringLiteral("Обхват"))
            return Pole::Obhvat;
        if (label == QStringLiteral("Еталон"))
            return Pole::Etalon;
        return Pole::None;
    }
    if (label == QStringLiteral("Тежест"))
        return Pole::Tezhest;
    if (label == QStringLiteral("Къде"))
        return Pole::Kade;
    if (label == QStringLiteral("Същност"))
        return Pole::Sashtnost;
    if (label == QStringLiteral("Риск"))
        return Pole::Risk;
    if (label == QStringLiteral("Препоръка"))
        return Pole::Preporaka;
    return Pole::None;
}

// Letters and digits only, lower case: ASCII digits and Latin letters, and
// every other letter or number outside ASCII.
QString citatKey(const QString &s)
{
    QString out;
    out.reserve(s.size());
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        // ASCII is tested by range and the rest, Cyrillic included, by Unicode class. The test
        // sees one UTF-16 unit at a time, so a character stored as a surrogate pair is dropped.
        const bool keep = u < 128 ? ((u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z'))
                                  : c.isLetterOrNumber();
        if (keep)
            out += c.toLower();
    }
    return out;
}

} // namespace tp_analiz_detail

namespace tp::analiz {

using namespace tp_analiz_detail;

// The pointer leads into `chasti` and holds only while the record lives and that list is
// unchanged.
const Chast *Analiz::chast(int n) const
{
    for (const Chast &c : chasti) {
        if (c.nomer == n)
            return &c;
    }
    return nullptr;
}

QString docId()
{
    return QStringLiteral("tp/analiz");
}

QString imeNaChast(int n)
{
    switch (n) {
    case 1: return QStringLiteral("Вътрешни противоречия в офертата");
    case 2: return QStringLiteral("Противоречия с документацията на поръчката");
    case 3: return QStringLiteral("Противоречия с Техническата спецификация на АПИ");
    default: return QString();
    }
}

// These letters are the ones the finding pattern in parse accepts; a new prefix has to be added
// there too.
QString prefiks(int n)
{
    if (n == 1)
        return QStringLiteral("В");
    if (n == 2)
        return QStringLiteral("Д");
    return QStringLiteral("С");
}

// "с", or "със" before a word that begins with "с" or "з": "със средна".
static QString withPreposition(const QString &word)
{
    return word.startsWith(u'с') || word.startsWith(u'з') ? QStringLiteral("със") : QStringLiteral("с");
}

// The order carries meaning: the index selects the slot in Counts, the summary's column headings
// follow it, and positions 0 and 1 are taken as high and medium there.
const QStringList &tezhesti()
{
    static const QStringList list{QStringLiteral("висока"), QStringLiteral("средна"),
                                  QStringLiteral("ниска"), QStringLiteral("информативна")};
    return list;
}

QString normTezhest(const QString &s)
{
    const QString in = s.simplified().toLower();
    for (const QString &t : tezhesti()) {
        // Comparing the first five letters forgives other endings and trailing words: "високо" and
        // "висока (срок)" both start with "висок" and give "висока". "ниска" has just five
        // letters, so it must appear whole at the start.
        const QString prefix = t.size() < 6 ? t : t.left(5);
        if (in == t || in.startsWith(prefix))
            return t;
    }
    return QString();
}

// The position of "ТС на АПИ" is fixed at 5 by vidTsApi() and by the summary, so a new kind
// inserted before it would shift both. The document line pattern in parse is built from this list
// as well.
const QStringList &vidove()
{
    static const QStringList list{
        QStringLiteral("техническо предложение"), QStringLiteral("линеен график"),
        QStringLiteral("ценово предложение"),     QStringLiteral("ценови анализи"),
        QStringLiteral("документация на поръчката"), QStringLiteral("ТС на АПИ"),
        QStringLiteral("друго")};
    return list;
}

QString vidTsApi()
{
    return vidove().at(5);
}

// Returns the list's own spelling, which lets callers compare kinds with ==.
QString normVid(const QString &s)
{
    const QString in = s.simplified();
    for (const QString &v : vidove()) {
        if (in.compare(v, Qt::CaseInsensitive) == 0)
            return v;
    }
    return QString();
}

bool citatVTeksta(const QString &citat, const QString &tekst)
{
    const QString key = citatKey(citat);
    // The floor also stops a quote made of punctuation alone, whose empty key would be found in
    // any text. "Срок: 30 дни" reduces to "срок30дни", 9 characters, and is refused too.
    if (key.size() < 12)
        return false;
    // Spaces, line breaks and punctuation are gone from both sides, so a quote still matches where
    // the text wraps its lines or uses other quotation marks.
    return citatKey(tekst).contains(key);
}

// A single pass in which the order of the tests matters: the specific headings are tried before
// the general "## " and "### " ones, which would match them too.
Analiz parse(const QString &text)
{
    // Takes exactly one digit: "## Анализ 7" opens a part, leaving the range to validate, while
    // "## Анализ 12" fails at the word boundary and is handled as a foreign heading.
    static const QRegularExpression partRe(QStringLiteral("^##\\s+Анализ\\s+(\\d)\\b"));
    static const QRegularExpression findingRe(QStringLiteral("^###\\s+([ВДС]-\\d+)\\.?\\s*(.*)$"));
    static const QRegularExpression fieldRe(
        QStringLiteral("^(Обхват|Еталон|Тежест|Къде|Същност|Риск|Препоръка):\\s*(.*)$"));
    static const QRegularExpression docRe = [] {
        QStringList kinds;
        for (const QString &v : vidove())
            kinds << QRegularExpression::escape(v);
        // The name is matched lazily up to the first dash that a known kind and another dash
        // follow, so it may hold dashes itself: "- План — 2.docx — линеен график — „…“" gives the
        // name "План — 2.docx".
        return QRegularExpression(QStringLiteral("^-\\s+(.+?)\\s+—\\s+(%1)\\s+—\\s*(.*)$").arg(kinds.join(QLatin1Char('|'))));
    }();

    Analiz a;
    // Indices rather than pointers, because appending to a list may move its elements; -1 means
    // that none is open.
    qsizetype part = -1;
    qsizetype finding = -1;
    Pole pole = Pole::None;
    bool documents = false;
    bool cleanList = false;

    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &raw : lines) {
        // Trimming also removes the "\r" of Windows line ends, so the comparisons below need not
        // consider it.
        const QString line = raw.trimmed();
        if (const QRegularExpressionMatch m = partRe.match(line); m.hasMatch()) {
            Chast c;
            c.nomer = m.captured(1).toInt();
            a.chasti.append(c);
            part = a.chasti.size() - 1;
            finding = -1;
            pole = Pole::None;
            documents = cleanList = false;
            continue;
        }
        // Any other second-level heading closes the part. This is how the written summary block is
        // passed over: it is not read back but computed again by render.
        if (line.startsWith(QStringLiteral("## "))) {
            documents = line == QStringLiteral("## Документи");
            part = finding = -1;
            pole = Pole::None;
            continue;
        }
        if (documents) {
            const QRegularExpressionMatch m = docRe.match(line);
            if (m.hasMatch()) {
                QString quote = m.captured(3).trimmed();
                // The size test keeps a lone quotation mark from being cut as if it were a pair;
                // "„“", written for an empty excerpt, becomes empty again.
                if (quote.size() > 1 && quote.startsWith(QStringLiteral("„")) && quote.endsWith(QStringLiteral("“")))
                    quote = quote.mid(1, quote.size() - 2);
                a.dokumenti.append({m.captured(1).trimmed(), m.captured(2), quote});
            }
            continue;
        }
        if (part < 0)
            continue;
        Chast &c = a.chasti[part];
        // A finding heading also ends a list of clean checks, so findings placed after that list
        // are still read.
        if (const QRegularExpressionMatch m = findingRe.match(line); m.hasMatch()) {
            Nahodka n;
            n.id = m.captured(1);
            n.zaglavie = m.captured(2).trimmed();
            c.nahodki.append(n);
            finding = c.nahodki.size() - 1;
            pole = Pole::None;
            documents = cleanList = false;
            continue;
        }
        // A third-level heading that is not a finding closes the current finding; the lines below
        // count as clean checks only if it contains this phrase.
        if (line.startsWith(QStringLiteral("### "))) {
            cleanList = line.contains(QStringLiteral("без открити"));
            finding = -1;
            pole = Pole::None;
            continue;
        }
        if (cleanList) {
            if (line.startsWith(QStringLiteral("- "))) {
                const QString rest = line.mid(2);
                // Splits at the first dash, three characters wide with its spaces: in "Срокове —
                // съвпадат" it stands at 7, so the name is the first 7 characters and the result
                // starts at 10. Without a dash the whole line is the name.
                const qsizetype dash = rest.indexOf(QStringLiteral(" — "));
                if (dash > 0)
                    c.chisti.append({rest.left(dash).trimmed(), rest.mid(dash + 3).trimmed()});
                else
                    c.chisti.append({rest.trimmed(), QString()});
            }
            continue;
        }
        // The writer's own line for a part without findings ends the scope or
        // reference above it; read as their continuation it would be added to
        // them once more at every write.
        if (finding < 0 && line == kNoFindings) {
            pole = Pole::None;
            continue;
        }
        // A label starts its field afresh, so when it is repeated within the same part or finding
        // the last value wins.
        if (const QRegularExpressionMatch m = fieldRe.match(line); m.hasMatch()) {
            pole = poleFor(m.captured(1), finding >= 0);
            if (QString *value = fieldOf(a, part, finding, pole))
                *value = m.captured(2).trimmed();
            continue;
        }
        // Blank lines are dropped without closing the field: paragraphs below a label all join it,
        // one line break apart. After a label with no text of its own the value begins with a line
        // break, which trimmedLines removes on writing.
        if (!line.isEmpty()) {
            if (QString *value = fieldOf(a, part, finding, pole))
                *value += QLatin1Char('\n') + line;
        }
    }

    // Done after the whole text is read, since continuation lines may still have extended a
    // severity. A word that is not recognised becomes empty, which validate reports.
    for (Chast &c : a.chasti) {
        for (Nahodka &n : c.nahodki)
            n.tezhest = normTezhest(n.tezhest);
    }
    // Stability keeps parts with the same number in text order, so chast() finds the one written
    // first.
    std::stable_sort(a.chasti.begin(), a.chasti.end(),
                     [](const Chast &x, const Chast &y) { return x.nomer < y.nomer; });
    return a;
}

// The counterpart of parse. Blank lines between fields are for the reader; parse ignores them.
QString render(const Analiz &a, const QString &obekt)
{
    QStringList out{QStringLiteral("# Анализ на техническото предложение"), QString()};
    if (!blank(obekt))
        out << QStringLiteral("Обект: %1").arg(oneLine(obekt)) << QString();
    if (!a.dokumenti.isEmpty()) {
        out << QStringLiteral("## Документи") << QString();
        // The kind is written as it stands and has to be canonical, otherwise parse will not
        // recognise the line.
        for (const Dokument &d : a.dokumenti)
            out << QStringLiteral("- %1 — %2 — „%3“").arg(oneLine(d.fayl), d.vid, oneLine(d.citat));
        out << QString();
    }
    // A record with classified files but no analyses gets no summary, as there is nothing to count
    // yet.
    if (a.chasti.isEmpty())
        return out.join(QLatin1Char('\n'));
    // The block ends with a newline and join adds another, which leaves a blank line before the
    // first part.
    out << obobshtenie(a);
    for (const Chast &c : a.chasti) {
        out << QStringLiteral("## Анализ %1. %2").arg(QString::number(c.nomer), imeNaChast(c.nomer)) << QString();
        if (!blank(c.obhvat))
            out << QStringLiteral("Обхват: %1").arg(trimmedLines(c.obhvat));
        if (!blank(c.etalon))
            out << QStringLiteral("Еталон: %1").arg(trimmedLines(c.etalon));
        out << QString();
        for (qsizetype i = 0; i < c.nahodki.size(); ++i) {
            const Nahodka &n = c.nahodki.at(i);
            // The number comes from the position and not from the stored id, so numbering closes
            // up when a finding is removed: the third finding of part 2 is always "Д-03". Passing
            // all values in one arg call keeps a "%2" inside a title from being filled in.
            out << QStringLiteral("### %1-%2. %3").arg(prefiks(c.nomer), position(int(i + 1)), oneLine(n.zaglavie))
                << QString();
            out << QStringLiteral("Тежест: %1").arg(n.tezhest) << QString();
            out << QStringLiteral("Къде: %1").arg(trimmedLines(n.kade)) << QString();
            out << QStringLiteral("Същност: %1").arg(trimmedLines(n.sashtnost)) << QString();
            if (!blank(n.risk))
                out << QStringLiteral("Риск: %1").arg(trimmedLines(n.risk)) << QString();
            // Unlike the risk, the required labels are written even with an empty value.
            out << QStringLiteral("Препоръка: %1").arg(trimmedLines(n.preporaka)) << QString();
        }
        if (c.nahodki.isEmpty())
            out << kNoFindings << QString();
        if (!c.chisti.isEmpty()) {
            out << QStringLiteral("### Проверки без открити противоречия") << QString();
            for (const Proverka &p : c.chisti) {
                const QString result = blank(p.second) ? QString() : QStringLiteral(" — ") + oneLine(p.second);
                out << QStringLiteral("- %1%2").arg(oneLine(p.first), result);
            }
            out << QString();
        }
    }
    return out.join(QLatin1Char('\n'));
}

QString obobshtenieRed(const Analiz &a)
{
    Counts all{};
    for (const Chast &c : a.chasti) {
        const Counts part = countsOf(c);
        for (size_t i = 0; i < all.size(); ++i)
            all[i] += part[i];
    }
    const int sum = total(all);
    // Also reached by a record without parts, and by one whose findings all lack a canonical
    // severity.
    if (sum == 0)
        return QStringLiteral("без констатации в ") + bgnum::counted(a.chasti.size(), QStringLiteral("анализ"), QStringLiteral("анализа"));
    QStringList items;
    for (size_t i = 0; i < all.size(); ++i) {
        if (all[i] > 0)
            items << QStringLiteral("%1 %2 %3 тежест")
                         .arg(QString::number(all[i]), withPreposition(tezhesti().at(qsizetype(i))),
                              tezhesti().at(qsizetype(i)));
    }
    return QStringLiteral("%1 в %2: %3")
        .arg(bgnum::counted(sum, QStringLiteral("констатация"), QStringLiteral("констатации")),
             bgnum::counted(a.chasti.size(), QStringLiteral("анализ"), QStringLiteral("анализа")), items.join(QStringLiteral(", ")));
}

QString obobshtenie(const Analiz &a)
{
    QStringList out{QStringLiteral("## Обобщение"), QString(),
                    QStringLiteral("Обобщен резултат от %1: %2.")
                        .arg(bgnum::counted(a.chasti.size(), QStringLiteral("проверка"), QStringLiteral("проверки")), obobshtenieRed(a)),
                    QString(), QStringLiteral("Таблица: Констатации по анализи и тежест"),
                    QStringLiteral("| Анализ | Висока | Средна | Ниска | Информативна | Общо |"),
                    QStringLiteral("|---|---|---|---|---|---|")};
    Counts all{};
    QStringList high;
    QStringList medium;
    bool third = false;
    for (const Chast &c : a.chasti) {
        const Counts part = countsOf(c);
        for (size_t i = 0; i < all.size(); ++i)
            all[i] += part[i];
        third = third || c.nomer == 3;
        // The third place takes four cells at once, so counts 1, 0, 2, 0 give "1 | 0 | 2 | 0" and
        // then the total 3: six columns in all, as in the heading row.
        out << QStringLiteral("| %1. %2 | %3 | %4 |")
                   .arg(QString::number(c.nomer), imeNaChast(c.nomer), joined(part, QString()),
                        QString::number(total(part)));
        for (const Nahodka &n : c.nahodki) {
            const QString row = QStringLiteral("| %1 | %2 | %3 |").arg(n.id, cell(n.zaglavie), cell(n.preporaka));
            // Rows are collected for high and medium only; findings of the two lower severities
            // appear in this block just as counts.
            if (n.tezhest == tezhesti().at(0))
                high << row;
            else if (n.tezhest == tezhesti().at(1))
                medium << row;
        }
    }
    out << QStringLiteral("| **Общо** | %1 | **%2** |")
               .arg(joined(all, QStringLiteral("**")), QString::number(total(all)))
        << QString();
    const QStringList head{QStringLiteral("| № | Констатация | Препоръка |"), QStringLiteral("|---|---|---|")};
    if (!high.isEmpty())
        out << QStringLiteral("Таблица: Констатации с висока тежест — поправят се първи") << head << high << QString();
    if (!medium.isEmpty())
        out << QStringLiteral("Таблица: Констатации със средна тежест") << head << medium << QString();
    // The verdict follows the worst severity present, so a record with nothing but low or
    // informative findings gets the last sentence.
    if (all[0] > 0)
        out << QStringLiteral("Оценка: в офертата има противоречия с висока тежест — преди подаване те "
                              "трябва да се отстранят в оригиналния документ.");
    else if (all[1] > 0)
        out << QStringLiteral("Оценка: няма противоречия с висока тежест; констатациите със средна тежест "
                              "могат да доведат до искане на разяснения — препоръчва се да се отстранят.");
    else
        out << QStringLiteral("Оценка: не са открити противоречия с висока или средна тежест.");
    // Without analysis 3: the road agency's technical rules ("ТС на АПИ") are
    // either not among the recorded documents, or recorded and not compared yet.
    const bool tsRecorded = std::any_of(a.dokumenti.cbegin(), a.dokumenti.cend(),
                                        [](const Dokument &d) { return d.vid == vidove().at(5); });
    if (!third && !tsRecorded)
        out << QString()
            << QStringLiteral("Сравнение с Техническата спецификация на АПИ не е правено — тя не е сред "
                              "качените документи.");
    else if (!third)
        out << QString()
            << QStringLiteral("Сравнение с Техническата спецификация на АПИ още не е правено — тя е сред "
                              "качените документи, но анализ 3 не е записан.");
    return out.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace tp::analiz
