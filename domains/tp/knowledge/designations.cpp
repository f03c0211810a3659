/*
 * Finds bracketed designations such as [УЧАСТНИК] or [ЛИЦЕ 2] in a text, fills in the two that the
 * given participant and object names settle, and reports what was done and what is left. The work
 * goes line by line: participant first, then object, then the check marker is dropped if nothing
 * doubtful remains. The leftovers are counted on the finished text, and the report is built from
 * those counts. Replacing and counting skip the same source lines, comment lines and link targets,
 * so the two agree.
 */
#include "domains/tp/knowledge/designations.h"
#include "core/bgcount.h"

#include "domains/tp/chapters/oldfacts.h"
#include "domains/tp/knowledge/varianttexts.h"

#include <QList>
#include <QPair>

#include <algorithm>
#include <functional>

namespace tp {

namespace oboznacheniaimpl {

using Spans = QList<QPair<qsizetype, qsizetype>>;

// Targets of Markdown links and pictures: "](…)".
Spans linkTargets(const QString &line)
{
    // Spans are half-open and run from the "]" to the first ")". In "![план](a/b.png)" the span is
    // 6 to 16, so the path is protected while the visible text lies outside it.
    static const QRegularExpression target(QStringLiteral("\\]\\([^)]*\\)"));
    Spans spans;
    auto it = target.globalMatch(line);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        spans.append({m.capturedStart(), m.capturedEnd()});
    }
    return spans;
}

bool inTarget(const Spans &spans, qsizetype at)
{
    return std::any_of(spans.cbegin(), spans.cend(),
                       [at](const auto &s) { return at >= s.first && at < s.second; });
}

// The match takes in the legal form and quotation marks around the designation, so "ДЗЗД
// „[УЧАСТНИК]“ ООД" is replaced whole and the inserted name doesn't double them. The lookahead
// stops "АД" from matching the start of "АДРЕС". A numbered [УЧАСТНИК 2] doesn't match and stays
// for manual replacement.
const QRegularExpression &participant()
{
    static const QRegularExpression re(
        QStringLiteral("(?:(?:ДЗЗД|ЕТ|Обединение|ОБЕДИНЕНИЕ|Консорциум|КОНСОРЦИУМ|Сдружение|СДРУЖЕНИЕ)\\s+)?"
                       "[„\"“«]?\\[УЧАСТНИК\\][“”\"»]?(?:\\s+(?:ЕООД|ООД|ЕАД|АД|ДЗЗД|КД|СД)(?!\\p{L}))?"),
        QRegularExpression::UseUnicodePropertiesOption);
    return re;
}

// Matches only a quoted designation that follows one of the leading words and stands before a line
// end, punctuation or a listed word. So "обект: „[ОБЕКТ]“, ще" matches, but "обект „[ОБЕКТ]“ в
// града" doesn't. Group 1 is the leading part, which the caller must put back; the lookahead
// consumes nothing.
const QRegularExpression &object()
{
    static const QRegularExpression re(
        QStringLiteral("((?:предмет|поръчка(?:та)?|обект(?:а|ът)?)\\s*[:–-]?\\s*)[„\"“«]\\[ОБЕКТ\\][“”\"»]+"
                       "(?=\\s*(?:$|[.;:)]|,?\\s+(?:ще|е|се|са|който|която|което|като|както|участникът|"
                       "ние|предлагаме)(?!\\p{L})))"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return re;
}

// The object name without the quotation marks it may be written in.
QString objectName(const QString &given)
{
    QString name = given.simplified();
    static const QString opening = QStringLiteral("„\"“«");
    static const QString closing = QStringLiteral("“”\"»");
    // The outer pair goes because the replacement adds its own. More than one „ means that the
    // first and last marks may belong to different names, as in "„А“ и „Б“", so such a name stays
    // whole. The size test keeps a lone straight quote, found in both sets, from being its own
    // pair.
    if (name.size() > 1 && opening.contains(name.front()) && closing.contains(name.back())
        && name.count(QChar(0x201E)) <= 1)
        name = name.mid(1, name.size() - 2).trimmed();
    return name;
}

// Replaces the matches outside link targets, last first; returns how many.
int replaceMatches(QString &line, const QRegularExpression &re,
                   const std::function<QString(const QRegularExpressionMatch &)> &by)
{
    const Spans spans = linkTargets(line);
    QList<QRegularExpressionMatch> matches;
    auto it = re.globalMatch(line);
    while (it.hasNext())
        matches.append(it.next());
    int count = 0;
    // Offsets were taken on the unchanged line; going backwards keeps the earlier ones valid when
    // a replacement changes the length. Each match holds its own subject string, so captured text
    // can still be read.
    for (auto m = matches.crbegin(); m != matches.crend(); ++m) {
        if (inTarget(spans, m->capturedStart()))
            continue;
        line.replace(m->capturedStart(), m->capturedLength(), by(*m));
        ++count;
    }
    return count;
}

// Whether the check marker may fall: nothing in the line but the replaced
// names could still be a fact of the other order.
bool checkFalls(const QString &line, const QString &participantName, const QString &object)
{
    const QString check = QStringLiteral("⟦ПРОВЕРИ⟧ ");
    // A second ⟦…⟧ marker of any kind, or a designation still unreplaced, keeps the check in
    // place.
    if (line.count(QChar(0x27E6)) != 1 || !line.contains(check) || !oboznacheniaVRed(line).isEmpty())
        return false;
    // The inserted names are swapped for neutral words, so that the fact search judges the rest of
    // the line and not the names themselves.
    QString probe = QString(line).remove(check);
    if (!participantName.isEmpty())
        probe.replace(participantName, QStringLiteral("участникът"));
    if (!object.isEmpty())
        probe.replace(QStringLiteral("„") + object + QStringLiteral("“"), QStringLiteral("обектът"));
    return findFacts(probe).isEmpty() && !varianti::imaFakt(probe);
}

// Expects an already trimmed line, since the test looks at its very start.
bool skippedLine(const QString &trimmed)
{
    return trimmed.startsWith(QStringLiteral("**ИЗТОЧНИК")) || trimmed.startsWith(QStringLiteral("<!--"));
}

} // namespace oboznacheniaimpl

// Group 1 is the kind without its number, so [ЛИЦЕ 1] and [ЛИЦЕ 2] count as the same kind. Other
// bracketed text, such as [план], doesn't match.
const QRegularExpression &oboznachenieShablon()
{
    static const QRegularExpression re(
        QStringLiteral("\\[(УЧАСТНИК|ФИРМА|ИМЕ НА ФИРМА|ЛИЦЕ|НАСЕЛЕНО МЯСТО|ОБЩИНА|ОБЛАСТ|КВАРТАЛ|"
                       "МЕСТНОСТ|РЕКА|УЛИЦА|ОБЕКТ|ИМЕ НА ОБЕКТ|ИМОТ|ЕИК|ДДС №|ТЕЛЕФОН|ИМЕЙЛ|УЕБ САЙТ|"
                       "IBAN)(?: \\d+)?\\]"));
    return re;
}

// Gives one entry per occurrence, in line order: "[ЛИЦЕ 1] и [ЛИЦЕ 2]" yields "[ЛИЦЕ]" twice.
// Repeats must stay, because the counting relies on them.
QStringList oboznacheniaVRed(const QString &red)
{
    QStringList out;
    if (!red.contains(QLatin1Char('[')))
        return out;
    const oboznacheniaimpl::Spans spans = oboznacheniaimpl::linkTargets(red);
    auto it = oboznachenieShablon().globalMatch(red);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (!oboznacheniaimpl::inTarget(spans, m.capturedStart()))
            out << QLatin1Char('[') + m.captured(1) + QLatin1Char(']');
    }
    return out;
}

QMap<QString, int> oboznachenia(const QString &tekst)
{
    QMap<QString, int> counts;
    for (const QString &line : tekst.split(QLatin1Char('\n'))) {
        if (oboznacheniaimpl::skippedLine(line.trimmed()))
            continue;
        for (const QString &d : oboznacheniaVRed(line))
            ++counts[d];
    }
    return counts;
}

// An empty name switches its replacement off, and zamestvane may be null. With "Име ООД" as
// participant, "⟦ПРОВЕРИ⟧ [УЧАСТНИК] ООД работи" becomes "⟦ПРОВЕРИ⟧ Име ООД работи"; the marker
// then falls too if no other fact is found.
QString zamestiEdnoznachnoto(const QString &tekst, const QString &uchastnik, const QString &obekt,
                             Zamestvane *zamestvane)
{
    const QString participantName = uchastnik.simplified();
    const QString object = oboznacheniaimpl::objectName(obekt);
    Zamestvane total;
    QStringList lines = tekst.split(QLatin1Char('\n'));
    for (QString &line : lines) {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || oboznacheniaimpl::skippedLine(trimmed) || !line.contains(QLatin1Char('[')))
            continue;
        int replaced = 0;
        if (!participantName.isEmpty()) {
            const int n = oboznacheniaimpl::replaceMatches(
                line, oboznacheniaimpl::participant(), [&](const auto &) { return participantName; });
            total.zameneniUchastnik += n;
            replaced += n;
        }
        if (!object.isEmpty()) {
            const int n = oboznacheniaimpl::replaceMatches(
                line, oboznacheniaimpl::object(), [&](const QRegularExpressionMatch &m) {
                    return m.captured(1) + QStringLiteral("„") + object + QStringLiteral("“");
                });
            total.zameneniObekt += n;
            replaced += n;
        }
        // Runs after both replacements, as a leftover designation would keep the marker. A line
        // where nothing was replaced keeps its marker. checkFalls has confirmed that the marker
        // with its space is present, so indexOf can't return -1 here.
        if (replaced > 0 && oboznacheniaimpl::checkFalls(line, participantName, object)) {
            line.replace(line.indexOf(QStringLiteral("⟦ПРОВЕРИ⟧ ")), QStringLiteral("⟦ПРОВЕРИ⟧ ").size(),
                         QString());
            ++total.padnaliProveri;
        }
    }
    const QString result = lines.join(QLatin1Char('\n'));
    // Counted on the result, so designations that the patterns passed over because of their
    // context are reported as left.
    total.ostavat = oboznachenia(result);
    if (zamestvane)
        *zamestvane = total;
    return result;
}

// Returns an empty text if nothing was replaced and nothing is left. Fallen markers are mentioned
// only beside replacements, which loses nothing, since a marker falls only on a line with a
// replacement.
QString zamestvaneOtchet(const Zamestvane &zamestvane, bool imaUchastnik)
{
    QStringList lines;
    QStringList done;
    if (zamestvane.zameneniUchastnik > 0)
        done << QStringLiteral("[УЧАСТНИК] × %1").arg(zamestvane.zameneniUchastnik);
    if (zamestvane.zameneniObekt > 0)
        done << QStringLiteral("„[ОБЕКТ]“ × %1").arg(zamestvane.zameneniObekt);
    if (!done.isEmpty()) {
        const QString fallen = zamestvane.padnaliProveri > 0
                                   ? QStringLiteral(" (⟦ПРОВЕРИ⟧ падна от %1 без друг факт)")
                                         .arg(bgnum::counted(zamestvane.padnaliProveri, QStringLiteral("ред"), QStringLiteral("реда")))
                                   : QString();
        lines << QStringLiteral("Програмата замени с данните от параметрите: %1%2.")
                     .arg(done.join(QStringLiteral(", ")), fallen);
    }
    if (!imaUchastnik && zamestvane.ostavat.value(QStringLiteral("[УЧАСТНИК]")) > 0)
        lines << QStringLiteral("„Участник“ не е попълнен в параметрите — [УЧАСТНИК] остава за ръчна "
                                "замяна; попълни го (update_order_params) преди следващото копиране.");
    if (!zamestvane.ostavat.isEmpty())
        lines << QStringLiteral("Остават обозначения за замяна с данните на тази поръчка (или "
                                "изречението без тях): %1.")
                     .arg(oboznacheniaPoBroi(zamestvane.ostavat));
    return lines.join(QLatin1Char('\n'));
}

QString oboznacheniaPoBroi(const QMap<QString, int> &oboznachenia)
{
    QList<QPair<QString, int>> entries;
    for (auto it = oboznachenia.cbegin(); it != oboznachenia.cend(); ++it)
        entries.append({it.key(), it.value()});
    // Highest count first, ties by name: counts of 2 for [РЕКА], 5 for [ОБЕКТ] and 2 for [ЛИЦЕ]
    // give "[ОБЕКТ] × 5, [ЛИЦЕ] × 2, [РЕКА] × 2".
    std::stable_sort(entries.begin(), entries.end(), [](const auto &a, const auto &b) {
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
    QStringList parts;
    for (const auto &e : entries)
        parts << QStringLiteral("%1 × %2").arg(e.first).arg(e.second);
    return parts.join(QStringLiteral(", "));
}

} // namespace tp
