/*
 * Tests one line of chapter text for content that belongs to another order. chuzhdoVRed() strips
 * the markers from a copy of the line and hands it to three passes in turn: the rule table, the
 * concrete class near a work group, and the names of key experts. The passes append to one list,
 * so findings keep that order. The allowed groups that dopusnatiGrupi() reads from the chapter's
 * comments can switch off a table rule or either of the other passes by name. chuzhdMarker() then
 * turns the findings into the marker text, while imeKluch() lets expert names be compared despite
 * different word endings.
 */
#include "domains/tp/checks/foreigncontent.h"

#include "domains/tp/organisation/expertroles.h"

#include <algorithm>

namespace tp {

namespace chuzhdoimpl {

// Without the Unicode option \b would see no word boundary beside Cyrillic letters, and patterns
// such as "\bот" would not match.
QRegularExpression ciUnicode(const QString &pattern)
{
    return QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption
                                           | QRegularExpression::UseUnicodePropertiesOption);
}

// Serves as the rule name in valuePasses(), as the name an allowed group is compared with, and as
// the kind of the class findings, so the three must stay equal.
const QString &klasVid()
{
    static const QString s = QStringLiteral("клас на бетона");
    return s;
}

const QString &ekspertVid()
{
    static const QString s = QStringLiteral("експерт");
    return s;
}

// An allowed group switches off a rule whose name starts with it or that is
// the start of it, case aside.
bool switchedOff(const QString &name, const QStringList &dopusnati)
{
    for (const QString &group : dopusnati) {
        // Every string starts with the empty string, so an empty group would switch off all rules.
        if (group.isEmpty())
            continue;
        // Works in both directions: the group "клас" switches off "клас на бетона" and "клас на
        // пътя" alike, and so does a longer group that begins with the full rule name for that
        // rule.
        if (name.startsWith(group, Qt::CaseInsensitive) || group.startsWith(name, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// Whether the compact inputs hold the value as a whole number: no digit
// right before or after it, so «2+345» is not found inside «12+345».
bool holdsValue(const QString &inputs, const QString &value)
{
    if (value.isEmpty())
        return false;
    // A rejected hit does not end the search. In "12+345;2+345" the value "2+345" is first found
    // at 1, after the digit 1, and refused; the next hit at 7 counts.
    for (qsizetype at = inputs.indexOf(value); at >= 0; at = inputs.indexOf(value, at + 1)) {
        const qsizetype end = at + value.size();
        const bool digitBefore = at > 0 && inputs.at(at - 1).isDigit();
        const bool digitAfter = end < inputs.size() && inputs.at(end).isDigit();
        if (!digitBefore && !digitAfter)
            return true;
    }
    return false;
}

// Takes the number that ends the match: "№ РД-02-20-1." gives "02-20-1." and, after the trimming,
// "02-20-1". Empty when other text follows the last digits.
QString documentNumber(const QString &match)
{
    static const QRegularExpression number(QStringLiteral("\\d[\\d\\-/.]*$"));
    const QRegularExpressionMatch m = number.match(match);
    if (!m.hasMatch())
        return QString();
    QString value = m.captured();
    // Sentence punctuation caught by the pattern would keep the number from being found in the
    // inputs. The value starts with a digit, so the loop stops there at the latest.
    while (!value.isEmpty()
           && (value.endsWith(QLatin1Char('.')) || value.endsWith(QLatin1Char('-'))
               || value.endsWith(QLatin1Char('/'))))
        value.chop(1);
    return value;
}

// Whether a value match of a kind-2 rule stands in the order's inputs.
bool valuePasses(const QString &rule, const QString &match, const QString &inputs)
{
    // With no input text there is nothing to compare against, so the value is not reported.
    if (inputs.isEmpty())
        return true;
    if (rule == klasVid()) {
        static const QRegularExpression cls(QStringLiteral("(\\d{1,2})\\s?/\\s?(\\d{2})"));
        const QRegularExpressionMatch m = cls.match(match);
        if (!m.hasMatch())
            return true;
        // Rebuilt without the optional spaces, so "25 / 30" is looked up as "25/30".
        const QString k = m.captured(1) + QLatin1Char('/') + m.captured(2);
        // The letter may be Cyrillic or Latin in the inputs, so both are tried. The search is
        // case-sensitive and expects the lower-case letter.
        return inputs.contains(QStringLiteral("с") + k) || inputs.contains(QLatin1Char('c') + k);
    }
    if (rule == QStringLiteral("клас на пътя"))
        return inputs.contains(kompaktno(match));
    if (rule == QStringLiteral("километраж")) {
        static const QRegularExpression km(QStringLiteral("\\d+\\s*\\+\\s*\\d{3}"));
        const QRegularExpressionMatch m = km.match(match);
        // Only the chainage itself is looked up, without the words matched around it; a match with
        // no chainage in it does not pass.
        return m.hasMatch() && holdsValue(inputs, kompaktno(m.captured()));
    }
    // Any other rule is judged by its document number. A match that does not end in a number
    // cannot be confirmed and is reported.
    const QString number = documentNumber(match);
    return !number.isEmpty() && holdsValue(inputs, kompaktno(number));
}

QString cutText(const QString &text)
{
    // Whitespace is collapsed before measuring, so the limit of 80 counts visible text and single
    // spaces; the ellipsis comes on top.
    const QString simple = text.simplified();
    return simple.size() > 80 ? simple.left(80) + QStringLiteral("…") : simple;
}

void tableRules(const QString &copy, const Obhvat &obhvat, const QStringList &dopusnati,
                QList<ChuzhdoNahodka> &out)
{
    const QList<ChuzhdoPravilo> &rules = chuzhdiPravila();
    for (int i = 0; i < rules.size(); ++i) {
        const ChuzhdoPravilo &rule = rules.at(i);
        // The scope flags run parallel to the rule table by index, so reordering the rules must go
        // with the flags. A rule beyond the end of the flags counts as out of scope and is tested.
        if ((i < obhvat.vObhvata.size() && obhvat.vObhvata.at(i)) || switchedOff(rule.ime, dopusnati))
            continue;
        auto it = rule.redShablon.globalMatch(copy);
        while (it.hasNext()) {
            const QString found = it.next().captured();
            // Only kind 2 is compared with the inputs; a value found there is skipped and the next
            // match tried. Other kinds report their first match.
            if (rule.vid == 2 && valuePasses(rule.ime, found, obhvat.vhodoveTekst))
                continue;
            out.append({rule.ime, cutText(found), rule.prichina, QString()});
            // One finding a rule is enough for the line.
            break;
        }
    }
}

// A class that is one end of a range ("от С20/25 до С25/30") is not tested.
bool rangeEnd(const QString &segment, const QRegularExpressionMatch &m)
{
    // Looks at the text just before the class: "от", "до" or a dash. In "от С20/25 до С25/30" this
    // covers both ends.
    static const QRegularExpression before = ciUnicode(QStringLiteral("(?:\\bот\\s*$|\\bдо\\s*$|[–—-]\\s*$)"));
    // Covers the first end of a range without "от", as in "С20/25–С25/30": a dash or "до" must be
    // followed by another class.
    static const QRegularExpression after = ciUnicode(QStringLiteral("^\\s*(?:до|[–—-])\\s*[СCсc]\\s?\\d"));
    return before.match(segment.left(m.capturedStart())).hasMatch()
           || after.match(segment.mid(m.capturedEnd())).hasMatch();
}

bool groupNear(const RabotnaGrupa &group, const QString &segment, qsizetype classStart)
{
    auto it = group.shablon.globalMatch(segment);
    while (it.hasNext()) {
        // Near means that the two matches start at most 70 characters apart, in either direction.
        if (qAbs(it.next().capturedStart() - classStart) <= 70)
            return true;
    }
    return false;
}

ChuzhdoNahodka classFinding(const QString &group, const QSet<QString> &classes, const QString &found)
{
    // A set has no fixed order; sorting keeps the message the same from run to run.
    QStringList sorted(classes.cbegin(), classes.cend());
    std::sort(sorted.begin(), sorted.end());
    return {klasVid(), found.simplified(),
            QStringLiteral("за %1 ТС/КСС дават С%2 — един клас за един елемент навсякъде")
                .arg(group, sorted.join(QStringLiteral(", С"))),
            QString()};
}

// A class other than the one the specification and the bill give to the
// work group named near it; at most one finding a line.
void classConsistency(const QString &copy, const Obhvat &obhvat, const QStringList &dopusnati,
                      QList<ChuzhdoNahodka> &out)
{
    if (obhvat.klasove.isEmpty() || switchedOff(klasVid(), dopusnati))
        return;
    // A class is compared only with groups named in its own segment.
    for (const QString &segment : segmenti(copy)) {
        auto it = klasNaBetona().globalMatch(segment);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            if (rangeEnd(segment, m))
                continue;
            const QString cls = m.captured(1) + QLatin1Char('/') + m.captured(2);
            for (const RabotnaGrupa &group : rabotniGrupi()) {
                const auto held = obhvat.klasove.constFind(group.ime);
                // A group without a known class gives no ground for a finding, and a class that
                // the group holds agrees with it.
                if (held == obhvat.klasove.cend() || held->contains(cls))
                    continue;
                if (groupNear(group, segment, m.capturedStart())) {
                    out.append(classFinding(group.ime, *held, m.captured()));
                    return;
                }
            }
        }
    }
}

// A key expert named otherwise than the contract names the same role.
void keyExperts(const QString &copy, const Obhvat &obhvat, const QStringList &dopusnati,
                QList<ChuzhdoNahodka> &out)
{
    if (obhvat.eksperti.isEmpty() || switchedOff(ekspertVid(), dopusnati))
        return;
    for (const EkspertnaRolya &role : ekspertniRoli()) {
        // Collects the contract's names for this role. A role the contract does not name is left
        // untested.
        QStringList contract;
        for (const QString &e : obhvat.eksperti) {
            if (role.shablon.match(e).hasMatch())
                contract << e;
        }
        if (contract.isEmpty())
            continue;
        auto it = role.shablon.globalMatch(copy);
        while (it.hasNext()) {
            const QString found = it.next().captured();
            const QString key = imeKluch(found);
            const bool consistent = std::any_of(contract.cbegin(), contract.cend(), [&](const QString &c) {
                const QString ck = imeKluch(c);
                // Keys agree when one begins the other, so a longer title passes: "техни ръков"
                // begins "техни ръков на обект", the key of "Технически ръководител на обекта".
                return ck.startsWith(key) || key.startsWith(ck);
            });
            if (consistent)
                continue;
            // The message lists all contract names of the role, while the suggested form is the
            // first of them.
            out.append({ekspertVid(), found.simplified(),
                        QStringLiteral("по договора ключовият експерт е „%1“ — едно наименование "
                                       "навсякъде (01, раздел 9)")
                            .arg(contract.join(QStringLiteral("“ / „"))),
                        contract.first()});
            break;
        }
    }
}

} // namespace chuzhdoimpl

QList<ChuzhdoNahodka> chuzhdoVRed(const QString &red, const Obhvat &obhvat,
                                  const QStringList &dopusnati, bool flag)
{
    Q_UNUSED(flag)
    if (red.trimmed().isEmpty())
        return {};
    // Text inside ⟦…⟧ is not chapter content and must not produce findings.
    static const QRegularExpression marker(QStringLiteral("⟦[^⟧]*⟧"));
    const QString copy = QString(red).remove(marker);
    QList<ChuzhdoNahodka> out;
    chuzhdoimpl::tableRules(copy, obhvat, dopusnati, out);
    chuzhdoimpl::classConsistency(copy, obhvat, dopusnati, out);
    chuzhdoimpl::keyExperts(copy, obhvat, dopusnati, out);
    return out;
}

QStringList dopusnatiGrupi(const QString &tekst)
{
    // The name ends at the first dash of any length, a plain hyphen included, or at the end of the
    // comment: "<!-- в обхвата: мост — ТС, т. 3 -->" gives "мост".
    static const QRegularExpression comment = chuzhdoimpl::ciUnicode(
        QStringLiteral("<!--\\s*в обхвата\\s*:\\s*([^—–\\-]+?)\\s*(?:[—–\\-]|-->)"));
    QStringList groups;
    auto it = comment.globalMatch(tekst);
    while (it.hasNext()) {
        const QString group = it.next().captured(1).trimmed();
        if (!group.isEmpty() && !groups.contains(group))
            groups << group;
    }
    return groups;
}

QString chuzhdMarker(const QList<ChuzhdoNahodka> &nahodki)
{
    QStringList items;
    for (const ChuzhdoNahodka &n : nahodki) {
        // Findings without a contract form show their kind alone, so several of one kind shrink to
        // one item.
        const QString item = n.pravilno.isEmpty()
                                 ? n.vid
                                 : QStringLiteral("%1 „%2“ → „%3“").arg(n.vid, n.tekst, n.pravilno);
        if (!items.contains(item))
            items << item;
    }
    // The opening "⟦ЧУЖДО" is what foreignTag() searches for; changing it here alone would leave
    // marked lines unrecognised.
    return QStringLiteral("⟦ЧУЖДО: %1⟧").arg(items.join(QStringLiteral("; ")));
}

QString imeKluch(const QString &text)
{
    static const QRegularExpression word(QStringLiteral("\\p{L}+"),
                                         QRegularExpression::UseUnicodePropertiesOption);
    QStringList words;
    auto it = word.globalMatch(text.toLower());
    while (it.hasNext()) {
        const QString w = it.next().captured();
        // Cutting long words drops most endings: "ръководител" and "ръководителя" both become
        // "ръков". A word of five letters stays whole.
        words << (w.size() >= 6 ? w.left(5) : w);
    }
    return words.join(QLatin1Char(' '));
}

} // namespace tp
