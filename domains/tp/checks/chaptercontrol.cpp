/*
 * Scores a parsed chapter by filling one ChapterControl step by step, then words it as a single
 * line. controlChapter copies the parser's counts first, the volume and heading checks then append
 * warnings to the shared issues list, and the warning total is taken last from that list. ready()
 * reads only the counters, so a caller that raises them afterwards changes the verdict and the
 * summary without a new run.
 */
#include "domains/tp/checks/chaptercontrol.h"
#include "core/bgcount.h"

#include "domains/tp/documents/verbatim.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace tp {

namespace chaptercontrolimpl {

// Without base characters percent stays -1, which ready() and controlSummary read as "no base".
// The share is rounded before it is compared, so 1590 of 2000 characters, 79.5 %, becomes 80 and
// passes. ready() tests the same rounded number, so the two agree.
void checkVolume(ChapterControl &c)
{
    if (c.baseChars <= 0)
        return;
    c.percent = int(std::lround(double(c.chars) * 100.0 / double(c.baseChars)));
    if (c.percent >= 80)
        return;
    c.issues << Issue::warning(1, QStringLiteral("chapter-volume"),
        QStringLiteral("Обемът е %1 % от копираното от основата (%2 от %3) — под 80 %: главата "
                       "е изтъняла. Върнете съдържанието от основата и го пригодете, вместо да го "
                       "съкращавате.")
            .arg(QString::number(c.percent), QString::number(c.chars), bgnum::counted(c.baseChars, QStringLiteral("знак"), QStringLiteral("знака"))));
}

void checkTitle(const Chapter &chapter, const Requirement &requirement, ChapterControl &c)
{
    const auto first = std::find_if(chapter.blocks.cbegin(), chapter.blocks.cend(),
        [](const Block &b) { return b.kind == Block::Heading; });
    if (first != chapter.blocks.cend() && first->level == 1
        && normalizeForMatch(first->text) == normalizeForMatch(requirement.title))
        return;
    c.issues << Issue::warning(first == chapter.blocks.cend() ? 1 : first->line,
        QStringLiteral("chapter-title"),
        QStringLiteral("Заглавието на главата трябва да е изискването дословно: „%1“.")
            .arg(requirement.title));
}

// A subpoint may stand anywhere in the chapter and in any order, but a title found only at level 1
// does not count.
void checkSubpoints(const Chapter &chapter, const Requirement &requirement, ChapterControl &c)
{
    QStringList headings;
    for (const Block &b : chapter.blocks) {
        if (b.kind == Block::Heading && b.level >= 2)
            headings << normalizeForMatch(b.text);
    }
    for (const Requirement &sub : requirement.subpoints) {
        if (headings.contains(normalizeForMatch(sub.title)))
            continue;
        c.issues << Issue::warning(1, QStringLiteral("chapter-subpoint"),
            QStringLiteral("Подточката „%1“ не е заглавие в главата — всичко, което изискването "
                           "назовава, е „## …“.")
                .arg(sub.title));
    }
}

} // namespace chaptercontrolimpl

bool ChapterControl::ready() const
{
    return markers == 0 && errors == 0 && (percent < 0 || percent >= 80);
}

ChapterControl controlChapter(const Chapter &chapter, int baseChars, const Requirement *requirement)
{
    using namespace chaptercontrolimpl;
    ChapterControl c;
    c.chars = chapter.chars;
    c.markers = chapter.markers;
    c.baseChars = baseChars;
    c.errors = chapter.errors();
    checkVolume(c);
    if (requirement) {
        checkTitle(chapter, *requirement, c);
        checkSubpoints(chapter, *requirement, c);
    }
    // Taken after the checks, whose findings are all warnings. The parser's own warnings enter as
    // a number only, so the total can exceed the size of issues.
    c.warnings = int(c.issues.size()) + chapter.warnings();
    return c;
}

QString controlSummary(const ChapterControl &c)
{
    QStringList parts;
    parts << (c.percent < 0 ? QStringLiteral("%1 (без основа)").arg(bgnum::counted(c.chars, QStringLiteral("знак"), QStringLiteral("знака")))
                            : QStringLiteral("обем %1 % от основата").arg(c.percent));
    parts << bgnum::counted(c.markers, QStringLiteral("маркер"), QStringLiteral("маркера"));
    if (c.errors > 0)
        parts << bgnum::counted(c.errors, QStringLiteral("грешка"), QStringLiteral("грешки"));
    if (c.designations + c.styleIssues + c.volumeIssues > 0) {
        QStringList counted;
        if (c.designations > 0)
            counted << QStringLiteral("%1 обозначения").arg(c.designations);
        if (c.styleIssues > 0)
            counted << QStringLiteral("%1 за стил").arg(c.styleIssues);
        if (c.volumeIssues > 0)
            counted << QStringLiteral("%1 за обем").arg(c.volumeIssues);
        // Extends the errors entry, which is last at this point because the steps that raise these
        // three counts raise errors as well. One error can cover several designations, so the
        // number in brackets may be the larger one.
        parts.last() += QStringLiteral(" (") + counted.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    if (c.fullCheckIssues > 0)
        parts << QStringLiteral("%1 от пълната проверка").arg(c.fullCheckIssues);
    if (c.warnings > 0)
        parts << bgnum::counted(c.warnings, QStringLiteral("забележка"), QStringLiteral("забележки"));
    parts << (c.ready() ? QStringLiteral("готова") : QStringLiteral("не е готова"));
    return parts.join(QStringLiteral(" · "));
}

} // namespace tp
