#pragma once
// The quantity computation of a water and sewer book: the spans of the
// routes and of the sections without profile with their depths and
// earthworks, the structures met at profile points, the rows of the bill and
// the messages for the agent. It never fails: every problem of the book
// becomes a message, and whatever can be computed is computed.
#include "domains/vik/book.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QPointF>
#include <QPolygonF>
#include <QSet>
#include <QString>
#include <QStringList>

namespace vik {

// One computed stretch of pipe with its trench.
struct Span
{
    QString route; // empty for a section without profile
    int stubNo = 0;
    QString label;
    Net net = Net::Water;
    QString pipe;
    int dn = 0;
    double length = 0;
    double depthStart = 0;
    double depthEnd = 0;
    double depthMean = 0;
    double depthMax = 0;
    double depthCut = 0; // the mean less the top deduction, not below 0
    QString trench;
    double width = 0;
    bool computed = false;
    bool shared = false;
    bool shored = false;
    double excavation = 0;
    double bedding = 0;
    double sand = 0;
    double backfill = 0;
    double shoring = 0; // m²
    double pipeVolume = 0;
    QString note; // why there are no earthworks
    QString depthBasis; // how the depth was obtained when not from the ends
    QString stage;
    QString key; // "У|route|n" or "Б|no"
    QString sheet;
    QPolygonF planLine;
    double planLength = 0;
};

// A structure at a profile point, one per point name over all routes.
struct Structure
{
    QString name;
    QString kind;
    Net net = Net::Water;
    QStringList routes;
    double terrain = 0;
    double invert = 0;
    double depth = 0;
    double depthClass = 0;
    QString stage;
    QString key; // "Ш|name"
    QString sheet;
    bool placed = false;
    QPointF position;
};

using StagePart = QPair<QString, double>;
using StageParts = QList<StagePart>;

// One row of the bill.
struct Row
{
    QString key;
    QString group;
    QString number; // "g.r", set by the numbering
    QString name;
    QString unit;
    double quantity = 0;
    QString basis;
    QString element; // the key up to its first ": "
    QString reference;
    double value = 0;
    int itemNo = 0;
    QList<int> itemNos;
    StageParts parts; // per stage; empty when the book is not staged
    QString query;
};

// Positions on one sheet that a derived item counts from one component.
struct MarkSet
{
    int itemNo = 0;
    QString sheet;
    QString stage;
    double factor = 1;
    QString component;
    QList<QPointF> positions;
};

struct Result
{
    QList<Span> spans;
    QList<Structure> structures;
    QList<Row> rows;
    QList<MarkSet> marks;
    bool staged = false;
    bool derived = false;
    QStringList errors;
    QStringList warnings;
    QStringList unfinished;
    // The drawing inventory, the viewing and the placements.
    int pageCount = 0;
    int undescribedPages = 0;
    int profilePages = 0;
    int planPages = 0;
    int assemblyPages = 0;
    int detailPages = 0;
    int otherPages = 0;
    int inventoryRoutes = 0;
    int writtenRoutes = 0;
    int sheetPages = 0;
    int calibratedPages = 0;
    int sheetsDone = 0;
    int sheetCount = 0;
    int placedSpans = 0;
    int spanCount = 0;
    int markedPlaces = 0;

    // The first row whose key is key-equal; null when none.
    const Row *row(const QString &key) const;
};

// State shared by the phases of one computation.
struct Work
{
    QSet<QString> trenchKeys;
    QSet<QString> routeKeys;
    QStringList noStage; // owners without a stage in a staged book, each once
    QStringList structureNames; // once per profile point met with a structure
    QStringList placeLabels; // labels of the counted items' marked places
    QHash<int, StageParts> derived; // per item number: its derived amounts
};

Result compute(const Book &book);

// The stage of a quantity: empty when the book is not staged; "без етап"
// (noting the owner) when the stage is blank.
QString stageLabel(const Result &result, Work &work, const QString &stage,
                   const QString &owner);
// Fills the trench-dependent fields of a span whose dn, length, depthMean,
// shared and trench are set; leaves it uncomputed with a note when the span
// is shared, the trench is missing or has no width for the diameter.
void spanEarthworks(Span &span, const Trench *trench);
// Adds to the pair of exactly that stage text, or appends one.
void addStagePart(StageParts &parts, const QString &stage, double quantity);
void addMark(Result &result, int itemNo, const ItemTerm &component,
             const QString &componentKey, const QString &sheet, const QString &stage,
             const QPointF &position);
// "[column] = literal".
QString condition(const QString &column, const QString &value);
// Six decimals at most, trailing zeros and point dropped, decimal comma.
QString factorText(double value);
// Appends a row unless its parts sum to zero or less; with the split flag in
// a staged book the parts are rounded per stage, sorted by stage and the
// query grouped by stage.
[[nodiscard]] bool addRow(Result &result, const QString &key, const QString &group,
                          const QString &name, const QString &unit, const StageParts &parts,
                          const QString &basis, const QString &query, double value,
                          const QString &reference, int itemNo, bool split);

} // namespace vik
