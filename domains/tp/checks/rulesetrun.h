#pragma once
#include "domains/tp/chapters/chapters.h"
#include "domains/tp/checks/ruleset.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

// The working state of one run of the rule set and the rule families that
// share it; used only by the rule set's own sources.
namespace tp::rulesetrun {

// Where a long paragraph occurs.
struct ParagraphPlace
{
    QString doc;
    int line = 0;
    QString number; // innermost enclosing section; empty before the first heading
    QString title;
};

struct Run
{
    explicit Run(const CheckInput &in) : input(in) {}

    const CheckInput &input;
    CheckReport report;
    QSet<int> numbers;
    QString wholeText;
    QMap<QString, QList<ParagraphPlace>> paragraphs;
    QSet<QString> usedImages;
    QStringList covered;   // normalised positions items, in the order met
    QString kssNormalised; // the bill's text normalised once per run

    void error(const QString &doc, int line, const QString &code, const QString &message);
    void warning(const QString &doc, int line, const QString &code, const QString &message);
};

// One chapter as the per-chapter rules see it.
struct ChapterRun
{
    const ChapterEntry &entry;
    Chapter parsed;
    int number = 0;      // from the id; 0 for none
    int parseNumber = 1; // the number it was parsed with
    const Requirement *requirement = nullptr;
};

// 1 + the line breaks before `pos`.
int lineAt(const QString &text, qsizetype pos);
// A whole percentage, halves away from zero.
int percentOf(double part, double whole);

// Volume, base and image rules.
void recordParagraphs(Run &run, const ChapterRun &ch);
void checkMapVolume(Run &run, const ChapterRun &ch);
void checkTopics(Run &run, const ChapterRun &ch);
void walkBlocks(Run &run, const ChapterRun &ch);
void checkPhotoPlaceholders(Run &run, const ChapterRun &ch);
void checkBaseChapters(Run &run);
void checkTotalVolume(Run &run);
void checkDuplicateText(Run &run);

// Content rules.
void checkContent(Run &run, const ChapterRun &ch);     // no-source … guarantee
void checkDeadlines(Run &run, const ChapterRun &ch);   // deadline
void checkForeignNames(Run &run, const ChapterRun &ch);
void checkNoDeadline(Run &run);

// Position and bill coverage.
void coverPositions(Run &run, const ChapterEntry &entry, const Block &block);
void checkCoverage(Run &run);

// Legal and normative references.
void checkLegal(Run &run);
void checkUnsourcedCitations(Run &run);

} // namespace tp::rulesetrun
