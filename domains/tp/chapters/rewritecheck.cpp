/*
 * Compares an old and a new wording of the same text and reports what was lost.
 * proveriPrenapisvane passes one RewriteFindings through a row of independent checks, which append
 * errors or warnings to it and never stop one another. Most checks reduce both texts to lines,
 * counts or sets through small helpers and then compare the results, so a change in what a helper
 * skips changes the verdict. obshtiDumi stands apart: it returns a percentage of kept word stems
 * and reports no findings.
 */
#include "domains/tp/chapters/rewritecheck.h"
#include "core/bgcount.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace tp_rewritecheck_detail {

// Old texts with a smaller counted volume are exempt from the volume check, where a few words
// would swing the percentage.
constexpr int kLeastVolume = 400;
// With fewer stems in the old text obshtiDumi gives no real share and returns 100.
constexpr int kLeastStems = 8;
// Limits how many missing numbers a message lists; the decision between error and warning still
// uses the full count.
constexpr int kMaxNumbers = 20;

QStringList trimmedLines(const QString &text)
{
    // Trimming both texts the same way keeps a change of indentation, or a CR at the line end,
    // from looking like a changed line.
    QStringList out = text.split(QLatin1Char('\n'));
    for (QString &line : out)
        line = line.trimmed();
    return out;
}

bool startsWithAny(const QString &trimmed, const QStringList &starts)
{
    for (const QString &s : starts)
        if (trimmed.startsWith(s))
            return true;
    return false;
}

QStringList headingLines(const QString &text)
{
    // The "#" marks stay in the line, so a heading whose level changes no longer equals its old
    // form.
    QStringList out;
    for (const QString &line : trimmedLines(text))
        if (line.startsWith(QLatin1Char('#')))
            out << line;
    return out;
}

int headingLevel(const QString &line)
{
    int n = 0;
    while (n < line.size() && line.at(n) == QLatin1Char('#'))
        ++n;
    return n;
}

// Lines that must reach the new text word for word.
QStringList retainedLines(const QString &text)
{
    // These are prefixes, and the comment ones are left open on purpose of matching: whatever
    // follows "<!-- от базата" on the line is retained and compared too.
    static const QStringList starts = {
        QStringLiteral("{{"),          QStringLiteral(":::"),
        QStringLiteral("<!-- от базата"), QStringLiteral("<!-- без източник"),
        QStringLiteral("<!-- неприложимо"), QStringLiteral("<!-- page"),
        QStringLiteral("<!-- landscape"), QStringLiteral("<!-- portrait")};
    QStringList out;
    for (const QString &line : trimmedLines(text))
        if (startsWithAny(line, starts))
            out << line;
    return out;
}

QStringList firstCut(const QStringList &list, int count)
{
    // mid() stops at the end of a shorter list, so callers need not check the size.
    return list.mid(0, count);
}

void lostHeadings(const QString &oldText, const QString &newText, tp::RewriteFindings &out)
{
    // Membership is tested, so headings may change order without a finding. Only the message text
    // is cut to 70 characters; the comparison uses the whole line.
    const QStringList now = headingLines(newText);
    QStringList lost;
    for (const QString &h : headingLines(oldText))
        if (!now.contains(h))
            lost << h.left(70);
    if (!lost.isEmpty())
        out.errors << QStringLiteral("липсват заглавия (остават дума по дума): %1")
                          .arg(firstCut(lost, 6).join(QStringLiteral("; ")));
}

void newHeadings(const QString &oldText, const QString &newText, int level,
                 tp::RewriteFindings &out)
{
    const QStringList before = headingLines(oldText);
    QStringList found;
    for (const QString &h : headingLines(newText)) {
        // With level 3 a new "#### …" is a subsection and passes, while a new "### …" or "## …" is
        // reported. With level 0 or less the depth test is off and any new heading counts.
        if (before.contains(h) || (level >= 1 && headingLevel(h) > level))
            continue;
        found << h.left(60);
    }
    if (found.isEmpty())
        return;
    // Without a section level the depth of a new heading cannot be judged, so the message asks for
    // the section number instead of listing levels.
    if (level <= 0) {
        out.errors << QStringLiteral("в текста има нови заглавия (%1) — подай номера на раздела, за "
                                     "да се знае нивото му")
                          .arg(found.first());
        return;
    }
    out.errors << QStringLiteral("нови заглавия от същото или по-горно ниво (%1) — в раздел от %2 "
                                 "ниво подразделите са с поне %3 знака „#“")
                      .arg(firstCut(found, 4).join(QStringLiteral("; ")))
                      .arg(level)
                      .arg(level + 1);
}

void lostPictures(const QString &oldText, const QString &newText, tp::RewriteFindings &out)
{
    // The capture stops at white space or ")", so an optional title after the path is not part of
    // it.
    static const QRegularExpression picture(QStringLiteral("!\\[[^\\]]*\\]\\(([^)\\s]+)"));
    QStringList lost;
    for (auto it = picture.globalMatch(oldText); it.hasNext();) {
        const QString path = it.next().captured(1);
        // The path is looked for anywhere in the new text, not just in picture syntax. That is how
        // a "<!-- неприложимо: снимка … -->" comment naming the path lets a picture be dropped. A
        // path used several times is listed once.
        if (!newText.contains(path) && !lost.contains(path))
            lost << path;
    }
    if (lost.isEmpty())
        return;
    out.errors << QStringLiteral("липсват %1: %2 — редът „![надпис](път)“ остава под "
                                 "стъпката, която показва (отпада само с „<!-- неприложимо: снимка "
                                 "<път> — причина -->“)")
                      .arg(bgnum::counted(lost.size(), QStringLiteral("снимка/схема"), QStringLiteral("снимки/схеми")), firstCut(lost, 6).join(QStringLiteral(", ")));
}

void lostRetained(const QString &oldText, const QString &newText, tp::RewriteFindings &out)
{
    // Each old line uses up one equal line of the pool, so two identical markers in the old text
    // need two in the new one. Their order is not compared.
    QStringList pool = retainedLines(newText);
    QStringList lost;
    for (const QString &line : retainedLines(oldText))
        if (!pool.removeOne(line))
            lost << line.left(80);
    if (lost.isEmpty())
        return;
    out.errors << QStringLiteral("липсват редове, които остават както са (генерирани таблици "
                                 "„{{…}}“, блокове „:::“, произход „<!-- от базата… -->“, "
                                 "„<!-- неприложимо… -->“): %1")
                      .arg(firstCut(lost, 6).join(QStringLiteral(" | ")));
}

int tableRows(const QString &text)
{
    int n = 0;
    // The comparison adds 1 or 0. Header and separator rows start with "|" as well and are counted
    // like data rows.
    for (const QString &line : trimmedLines(text))
        n += line.startsWith(QLatin1Char('|'));
    return n;
}

void shortenedTables(const QString &oldText, const QString &newText, tp::RewriteFindings &out)
{
    const int before = tableRows(oldText);
    const int after = tableRows(newText);
    // Whole-number form of "less than 90 %", with no rounding: from 20 rows, 18 pass (180 < 180 is
    // false) and 17 give an error (170 < 180). An old text without tables is not checked.
    if (before >= 1 && 10 * after < 9 * before)
        out.errors << QStringLiteral("таблиците са съкратени: %1 вместо %2 — таблиците остават "
                                     "с всичките си редове")
                          .arg(bgnum::counted(after, QStringLiteral("ред"), QStringLiteral("реда")), QString::number(before));
}

qint64 volumeOf(const QString &text)
{
    qint64 sum = 0;
    // Lines that begin with a comment do not count, so adding comments cannot hide a cut.
    // simplified() collapses runs of white space, so padding adds nothing either.
    for (const QString &line : text.split(QLatin1Char('\n')))
        if (!line.trimmed().startsWith(QStringLiteral("<!--")))
            sum += line.simplified().size();
    return sum;
}

void volume(const QString &oldText, const QString &newText, tp::RewriteFindings &out)
{
    const qint64 before = volumeOf(oldText);
    const qint64 after = volumeOf(newText);
    // This is computed before the minimum is tested, so an empty old text needs its own guard
    // against division by zero.
    const qint64 share = before == 0 ? 0 : 100 * after / before;
    if (before < kLeastVolume)
        return;
    // From 1000 old characters, 499 or fewer is an error, 500 to 799 a warning and 800 or more
    // passes. The products are compared instead of the rounded share, which serves only the
    // messages.
    if (2 * after < before)
        out.errors << QStringLiteral("текстът е %1 вместо %2 (%3 %) — това е съкращаване, не "
                                     "пренаписване; пренапиши изречение по изречение, без да "
                                     "пропускаш стъпки, изисквания и подробности")
                          .arg(bgnum::counted(after, QStringLiteral("знак"), QStringLiteral("знака")), QString::number(before), QString::number(share));
    else if (10 * after < 8 * before)
        out.warnings << QStringLiteral("обемът е %1 % от стария текст (%2 от %3 знака) — провери "
                                       "дали не е изпуснато съдържание")
                            .arg(share)
                            .arg(after)
                            .arg(before);
}

// The number keys of a text; the old text leaves out lines with a marker,
// whose figures are still to be verified and may change.
QSet<QString> numberSet(const QString &text, bool old)
{
    // Grouped thousands are tried first, so "12 500" is one number and not two. The lookbehinds
    // refuse a start inside a word or a number, so the digits of "B25" are not taken.
    static const QRegularExpression number(
        QStringLiteral("(?<![\\p{L}\\d])\\d{1,3}(?:[ \\x{00a0}]\\d{3})+(?:[.,]\\d+)?"
                       "|(?<![\\p{L}\\d.,])\\d+(?:[.,]\\d+)?"),
        QRegularExpression::UseUnicodePropertiesOption);
    // Matches the number of a list item, with or without a bullet before it. It is cut off below
    // so that renumbered steps do not count as lost numbers.
    static const QRegularExpression listNumber(QStringLiteral("^\\s*(?:[-*+•–]\\s+)?\\d+[.)]\\s"));
    static const QStringList skipped = {QStringLiteral("<!--"), QStringLiteral("!["),
                                        QStringLiteral("{{"), QStringLiteral("#")};
    QSet<QString> out;
    for (QString line : text.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        // Headings and pictures have checks of their own, so their digits are left out here and
        // are not reported twice.
        if (startsWithAny(trimmed, skipped) || (old && line.contains(QChar(0x27E6))))
            continue;
        const QRegularExpressionMatch item = listNumber.match(line);
        if (item.hasMatch())
            line = line.mid(item.capturedEnd());
        for (auto it = number.globalMatch(line); it.hasNext();) {
            // The key makes spellings of one value equal: "2) Дебелина 12,5 см" loses its list
            // number and gives "12.5", and "12 500" gives "12500" with a plain or a no-break
            // space.
            QString key = it.next().captured(0);
            key.remove(QLatin1Char(' '));
            key.remove(QChar(0x00A0));
            key.replace(QLatin1Char(','), QLatin1Char('.'));
            // Single digits are ignored; a key needs at least two characters.
            if (key.size() >= 2)
                out.insert(key);
        }
    }
    return out;
}

void numbers(const QString &oldText, const QString &newText, tp::RewriteFindings &out)
{
    // The flag differs on purpose of the rule: figures on marked lines of the old text are not
    // demanded, but a figure on such a line of the new text still counts as kept.
    const QSet<QString> before = numberSet(oldText, true);
    const QSet<QString> after = numberSet(newText, false);
    QStringList missing;
    for (const QString &key : before)
        if (!after.contains(key))
            missing << key;
    if (missing.isEmpty())
        return;
    // A QSet has no fixed order, so sorting keeps the message stable. The order is that of text:
    // "100" comes before "25".
    std::sort(missing.begin(), missing.end());
    const qsizetype m = missing.size();
    const QString listed = firstCut(missing, kMaxNumbers).join(QStringLiteral(", "));
    // Up to two missing numbers, or up to a tenth of them, only warn. Of 40 old numbers, 4 missing
    // is a warning (40 <= 40) and 5 an error; of 10, 2 is a warning and 3 an error.
    if (m <= 2 || 10 * m <= before.size()) {
        out.warnings << QStringLiteral("изпуснати числа: %1 — провери, че не са от ТС/КСС на тази "
                                       "поръчка")
                            .arg(listed);
        return;
    }
    out.errors << QStringLiteral("липсват %1 от %2 числа от текста, които не са били за сверка: %3 "
                                 "— числата (допуски, дебелини, срокове, количества, номера на "
                                 "стандарти) остават; число се маха само ако е на чуждия обект")
                      .arg(m)
                      .arg(before.size())
                      .arg(listed);
}

// Lower-case stems (first five letters) of the words of six letters or more.
QSet<QString> stemSet(const QString &text)
{
    static const QRegularExpression longWord(QStringLiteral("\\p{L}{6,}"),
                                             QRegularExpression::UseUnicodePropertiesOption);
    // Headings are not skipped here, unlike in numberSet, so their words count towards the kept
    // share.
    static const QStringList skipped = {QStringLiteral("<!--"), QStringLiteral("!["),
                                        QStringLiteral("{{")};
    QSet<QString> out;
    for (const QString &line : trimmedLines(text)) {
        if (startsWithAny(line, skipped))
            continue;
        for (auto it = longWord.globalMatch(line); it.hasNext();)
            out.insert(it.next().captured(0).toLower().left(5));
    }
    return out;
}

} // namespace tp_rewritecheck_detail

namespace tp {

RewriteFindings proveriPrenapisvane(const QString &oldText, const QString &newText, bool whole,
                                    int level)
{
    Q_UNUSED(whole); // no rule depends on it
    using namespace tp_rewritecheck_detail;
    // The order of the calls is the order of the messages. An empty result means that no check
    // objected.
    RewriteFindings out;
    lostHeadings(oldText, newText, out);
    newHeadings(oldText, newText, level, out);
    lostPictures(oldText, newText, out);
    lostRetained(oldText, newText, out);
    shortenedTables(oldText, newText, out);
    volume(oldText, newText, out);
    numbers(oldText, newText, out);
    return out;
}

int obshtiDumi(const QString &oldText, const QString &newText)
{
    using namespace tp_rewritecheck_detail;
    const QSet<QString> before = stemSet(oldText);
    // Besides avoiding a verdict on a tiny sample, this early return keeps the division below from
    // meeting an empty set.
    if (before.size() < kLeastStems)
        return 100;
    const QSet<QString> after = stemSet(newText);
    qsizetype kept = 0;
    for (const QString &stem : before)
        kept += after.contains(stem);
    // The share is rounded down: 7 of 9 stems give 77. Stems that appear only in the new text do
    // not change it.
    return int(100 * kept / before.size());
}

} // namespace tp
