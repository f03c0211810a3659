#pragma once
#include "domains/ing/plan.h"

#include <QList>
#include <QString>
#include <QStringList>

class OrderStore;

// The client's assignment as numbered, citable points: splitting a text into
// points, putting a new reading of one file into the plan so that unchanged
// texts keep their ids, reading id lists, finding references to sections
// that are nowhere, and verifying quotes and numbers.
namespace ing {

// Every paragraph, bullet, lettered or numbered item, table row and heading
// of the text becomes one point with its place label ("т. 3.2, абз. 1,
// булет 2"); page numbers and, in a PDF, running heads are dropped. A PDF's
// hard-wrapped lines are joined into paragraphs; in any other text every
// line stands alone. The points have no id, kind or note yet.
[[nodiscard]] QList<Point> splitPoints(const QString &text, bool pdf, const QString &file);

// Replaces the plan's points of `file` by `points`, at the place of the
// file's first earlier point. A point whose text (letter case and white
// space aside) was there before keeps that point's id, kind and note; the
// others get ids above every id in the plan. Returns how many earlier texts
// of the file are not found again.
int mergePoints(Plan &plan, QList<Point> points, const QString &file);

// Appends the ids that a list such as "Т1-Т25, Т30" names and the plan
// holds. A range skips the ids the plan lacks and is walked no further than
// the plan's largest point number. False on the first bad part, with its
// message in *error when given.
[[nodiscard]] bool expandPoints(const QString &ranges, const Plan &plan, QStringList *ids,
                                QString *error = nullptr);

// The references to sections, chapters, parts and annexes ("съгласно
// Приложение № 3") that no other point heads and, for an annex, no input is
// named after; each reference once, placed at its first point.
[[nodiscard]] QList<MissingRef> referenceCandidates(const QList<Point> &points,
                                                    const QStringList &inputNames);

// Whether the quote stands in the extracted text of one of the order's inputs
// (letter case and white space aside); that input's name goes to *inputName.
[[nodiscard]] bool quoteInInputs(const OrderStore &store, const QString &orderId,
                                 const QString &quote, QString *inputName = nullptr);

// Whether a number written in the quote ("1 250 000,00 лв.") equals the value
// to within half a cent.
[[nodiscard]] bool numberInQuote(double value, const QString &quote);

} // namespace ing
