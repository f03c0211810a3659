/*
 * Runs the rules over one input and returns the findings. runCheck makes a single Run, which holds
 * the input by reference and gathers the report, the joined text and the covered positions as the
 * rules go. Missing chapters come first, then checkChapter parses each chapter and passes it
 * through the per-chapter rules. The whole-proposal rules follow, since they read what the
 * chapters left in the Run.
 */
#include "domains/tp/checks/ruleset.h"

#include "domains/tp/checks/cardchecks.h"
#include "domains/tp/checks/chaptercontrol.h"
#include "domains/tp/checks/measurechecks.h"
#include "domains/tp/chapters/positioncheck.h"
#include "domains/tp/checks/rulesetrun.h"
#include "domains/tp/checks/sectionchecks.h"
#include "domains/tp/documents/tpkinds.h"
#include "domains/tp/documents/verbatim.h"

#include <algorithm>
#include <cmath>

namespace tp {

namespace rulesetrun {

void Run::error(const QString &doc, int line, const QString &code, const QString &message)
{
    report.issues << CheckIssue{true, doc, line, code, message};
}

void Run::warning(const QString &doc, int line, const QString &code, const QString &message)
{
    report.issues << CheckIssue{false, doc, line, code, message};
}

int lineAt(const QString &text, qsizetype pos)
{
    return 1 + int(QStringView(text).left(pos).count(QLatin1Char('\n')));
}

// `whole` must not be zero. A part of 1 in 8 is 12.5 and gives 13.
int percentOf(double part, double whole)
{
    return int(std::lround(part * 100.0 / whole));
}

} // namespace rulesetrun

namespace rulesetframe {

using namespace rulesetrun;

// Chapter N answers the requirement at index N - 1. With three requirements and chapters 1 and 3,
// number 2 is reported as tp/glava-02, the number padded to two digits.
void checkRequirementsAndChapters(Run &run)
{
    const CheckInput &in = run.input;
    for (const ChapterEntry &entry : in.chapters)
        run.numbers.insert(TpChapterDocument::chapterNumber(entry.id));
    if (!in.haveRequirements)
        run.error(QString(), 0, QStringLiteral("no-requirements"),
            QStringLiteral("Няма изисквания (iziskvania.md) — главите не могат да се сверят с методиката."));
    for (int n = 1; n <= in.requirements.items.size(); ++n) {
        if (run.numbers.contains(n))
            continue;
        run.error(QString(), 0, QStringLiteral("chapter-missing"),
            QStringLiteral("Изискване %1 „%2“ няма глава (tp/glava-%3).")
                .arg(QString::number(n), in.requirements.items.at(n - 1).title,
                     QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'))));
    }
    if (in.chapters.isEmpty())
        run.error(QString(), 0, QStringLiteral("no-chapters"), QStringLiteral("ТП няма нито една глава."));
}

// Issues whose code begins with „marker-“ are errors whatever their severity, but severity 0 is
// tested first and goes out under the code „syntax“.
void takeParserIssues(Run &run, const ChapterRun &ch)
{
    for (const Issue &issue : ch.parsed.issues) {
        if (issue.severity == 0)
            run.error(ch.entry.id, issue.line, QStringLiteral("syntax"), issue.message);
        else if (issue.code.startsWith(QLatin1String("marker-")))
            run.error(ch.entry.id, issue.line, QStringLiteral("marker"), issue.message);
        else
            run.warning(ch.entry.id, issue.line, QStringLiteral("syntax"), issue.message);
    }
}

// Severity is set here by the group of checks, not by the issue: chapter control and schedule
// positions give errors, the section and card checks warnings.
void takeChapterChecks(Run &run, const ChapterRun &ch)
{
    const ChapterControl control = controlChapter(ch.parsed, ch.entry.baseChars, ch.requirement);
    for (const Issue &issue : control.issues)
        run.error(ch.entry.id, issue.line, issue.code, issue.message);
    for (const Issue &issue : checkPositions(ch.parsed, run.input.schedule))
        run.error(ch.entry.id, issue.line, QStringLiteral("position-schedule"), issue.message);
    const QList<Issue> sections = checkSections(ch.parsed) + checkEnvMeasures(ch.parsed)
                                  + checkFrontSections(ch.parsed) + checkTechCards(ch.parsed)
                                  + checkActivityBlocks(ch.parsed);
    for (const Issue &issue : sections)
        run.warning(ch.entry.id, issue.line, issue.code, issue.message);
}

void checkRequirementItems(Run &run, const ChapterRun &ch, const QString &normalised, const Requirement &r)
{
    for (const QString &attribute : r.attributes) {
        if (isScoringText(attribute) || normalised.contains(normalizeForMatch(attribute)))
            continue;
        run.error(ch.entry.id, 1, QStringLiteral("attribute-missing"),
            QStringLiteral("Атрибутът „%1“ го няма дословно в главата (мерките — с атрибутите от методиката).")
                .arg(attribute));
    }
    for (const QString &risk : r.risks) {
        if (normalised.contains(normalizeForMatch(risk)))
            continue;
        run.error(ch.entry.id, 1, QStringLiteral("risk-missing"),
            QStringLiteral("Рискът „%1“ го няма дословно в главата (с ≥ 2 мерки за недопускане и ≥ 2 за "
                           "преодоляване).")
                .arg(risk));
    }
    for (const Requirement &sub : r.subpoints)
        checkRequirementItems(run, ch, normalised, sub);
}

void checkChapter(Run &run, const ChapterEntry &entry)
{
    const CheckInput &in = run.input;
    const int number = TpChapterDocument::chapterNumber(entry.id);
    // An id without a number gives 0, and the chapter is then parsed as chapter 1.
    const int parseNumber = number < 2 ? 1 : number;
    const bool hasRequirement = number >= 1 && number <= in.requirements.items.size();
    ChapterRun ch{entry, parseChapter(entry.text, parseNumber), number, parseNumber,
                  hasRequirement ? &in.requirements.items.at(number - 1) : nullptr};
    // The line break keeps the end of one chapter from running into the start of the next;
    // checkLegal searches this text.
    run.wholeText += entry.text + QLatin1Char('\n');
    recordParagraphs(run, ch);
    run.report.chapters += 1;
    run.report.chars += ch.parsed.chars;
    run.report.positions += ch.parsed.positions;
    // Left out when there are no requirements at all, where one no-requirements error already says
    // it.
    if (!hasRequirement && in.haveRequirements)
        run.error(entry.id, 1, QStringLiteral("chapter-extra"),
            QStringLiteral("Главата няма изискване с номер %1 в iziskvania.md — всяка глава отговаря на "
                           "изискване.")
                .arg(number));
    takeParserIssues(run, ch);
    checkMapVolume(run, ch);
    checkTopics(run, ch);
    takeChapterChecks(run, ch);
    checkContent(run, ch);
    if (ch.requirement)
        checkRequirementItems(run, ch, normalizeForMatch(entry.text), *ch.requirement);
    walkBlocks(run, ch);
    checkPhotoPlaceholders(run, ch);
    checkDeadlines(run, ch);
    checkForeignNames(run, ch);
}

// Findings with an empty document come first within errors and within warnings, as an empty id
// sorts before the others. The sort is stable, so two findings on one line stay in the order the
// rules made them.
void sortFindings(CheckReport &report)
{
    std::stable_sort(report.issues.begin(), report.issues.end(), [](const CheckIssue &a, const CheckIssue &b) {
        if (a.error != b.error)
            return a.error;
        if (a.doc != b.doc)
            return a.doc < b.doc;
        return a.line < b.line;
    });
}

} // namespace rulesetframe

CheckReport runCheck(const CheckInput &input)
{
    using namespace rulesetrun;
    using namespace rulesetframe;
    Run run(input);
    if (!input.kssText.isEmpty())
        run.kssNormalised = normalizeForMatch(input.kssText);
    checkRequirementsAndChapters(run);
    for (const ChapterEntry &entry : input.chapters)
        checkChapter(run, entry);
    checkBaseChapters(run);
    checkTotalVolume(run);
    checkDuplicateText(run);
    checkCoverage(run);
    checkLegal(run);
    checkNoDeadline(run);
    // Sorting comes before the citation check so that its warnings stay at the end; sorted with
    // the rest they would be spread among the chapters' warnings.
    sortFindings(run.report);
    checkUnsourcedCitations(run);
    return run.report;
}

} // namespace tp
