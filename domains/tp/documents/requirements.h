#pragma once
#include "domains/tp/chapters/chapters.h"

#include <QList>
#include <QString>
#include <QStringList>

// The requirements of the evaluation method ("тп/iziskvania.md"): one "#"
// heading per requirement in the authority's words, "##" sub-points, and the
// keys "атрибути", "рискове" and "аспекти".
namespace tp {

struct Requirement
{
    QString title;
    int line = 0;            // 1-based line of the heading
    QStringList attributes;  // "атрибути": what the proposal must contain
    QStringList risks;       // "рискове"
    QStringList aspects;     // "аспекти"
    QStringList notes;       // every other text line, the verbatim text included
    QList<Requirement> subpoints; // empty in a sub-point
};

struct Requirements
{
    QList<Requirement> items;
    QList<Issue> issues; // sorted by line

    int errors() const;
    int warnings() const;
};

// Reads the requirements text. Never fails: what breaks the rules is
// reported in `issues`.
Requirements parseRequirements(const QString &text);

// True when the trimmed text is wording of the scoring procedure ("2,5
// точки", "да / не") rather than content of the proposal.
bool isScoringText(const QString &text);

} // namespace tp
