#pragma once
// Timber members drawn on a page: pairs of parallel lines whose distance is
// a section width, merged along their direction, and the stretches of them
// that no markup of the timber book covers; find_timber_members runs both on
// one calibrated timber sheet.
#include "domains/kol/books.h"
#include "domains/kol/toolfamily.h"
#include "formats/pdfdocument.h"

#include <QJsonObject>
#include <QLineF>
#include <QList>
#include <QRectF>
#include <QString>

namespace kol {

struct MemberCandidate
{
    QLineF axis;            // pt, from the lower end along its direction
    double width = 0;       // pt, the section width the two lines match
    bool covered = false;   // no uncovered stretch remains
    QList<QLineF> uncovered; // pt, along the axis
};

// The members whose axis midpoint lies in the region and whose length is at
// least minLength, found among the stroked or filled, solid, straight
// segments at least minWidth wide.
QList<MemberCandidate> findMembers(const QList<Segment> &segments, const QRectF &region,
                                   const QList<double> &widths, double minLength,
                                   double minWidth);
// Sets the uncovered stretches of every candidate against the member lines
// of the book's markups on that sheet; stretches shorter than minGap are
// left out. Nothing changes when the sheet is missing or not calibrated.
void markCovered(QList<MemberCandidate> *candidates, const WoodBook &book, const QString &sheetId,
                 double minGap);

} // namespace kol

class FindWoodMembersTool : public WoodTool
{
public:
    QString name() const override;
    QString description() const override;
    QJsonObject schema() const override;
    QString icon() const override;
    QString title(const QJsonObject &input) const override;
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;
};
