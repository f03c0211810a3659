// The quantity viewer's query: one map per take-off of an order, with the
// drawing pages and their sizes, every markup as an element entry with its
// shape, and the estimate of the book's template: the structural,
// architecture, timber and steel maps (the water and sewer map has its own
// file); every call reads the current
// documents again.
#include "models/ordersmodel.h"

#include "domains/kol/arhbook.h"
#include "domains/kol/arhquantities.h"
#include "domains/kol/documents.h"
#include "domains/kol/elementq.h"
#include "domains/kol/ks/booktables.h"
#include "domains/kol/ks/calculate.h"
#include "domains/kol/ks/results.h"
#include "domains/kol/ks/tables.h"
#include "domains/kol/ks/template.h"
#include "domains/kol/layers.h"
#include "domains/kol/num.h"
#include "domains/kol/report.h"
#include "domains/kol/sketch.h"
#include "domains/kol/steelbook.h"
#include "domains/kol/steelquantities.h"
#include "domains/kol/steelschedule.h"
#include "domains/kol/woodbook.h"
#include "domains/kol/woodquantities.h"
#include "domains/kol/woodschedule.h"
#include "domains/kol/woodseries.h"
#include "formats/pdfdocument.h"
#include "models/quantitymaps.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSizeF>

#include <algorithm>
#include <atomic>
#include <climits>
#include <functional>
#include <optional>

namespace qtymap {

// ---------------------------------------------------------------------------
// Page sizes of the sheets' PDF files.

// Page sizes already read, by file path, size, modification time and page:
// a file replaced under the same name has another size or time and is read
// again. Small: only the sheets' pages of the orders looked at.
struct PageSizeCache
{
    // Guards the sizes. It is held for the lookup and again for the insertion, but not while a PDF
    // is opened, so a slow file does not block other readers. Two threads may therefore read the
    // same page at once; the later insertion then replaces the earlier under the same key.
    QMutex mutex;
    QHash<QString, QSizeF> sizes;
};

// The one cache of the process, built at the first call; the language makes that first
// construction thread-safe, but access to the contents still needs the mutex.
PageSizeCache &pageSizeCache()
{
    static PageSizeCache cache;
    return cache;
}

// Atomic because qtyPageSize reads it without taking the cache's mutex. When it is false, both the
// lookup and the insertion are left out and every call opens the file.
std::atomic<bool> g_pageSizeCacheOn{true};
// Counted in pages, not files: a PDF with 30 pages in use takes 30 entries for one state of the
// file.
constexpr int kPageSizeCacheMax = 4096;

// The displayed size of page `index` of the PDF at `path`; nullopt when the
// file does not open. A page the engine cannot load has the size 0 × 0.
std::optional<QSizeF> qtyPageSize(const QString &path, int index)
{
    // Size and time are read from the disk on every call, also on a cache hit, since they are part
    // of the key. A missing file or a folder ends here.
    const QFileInfo info(path);
    if (!info.isFile())
        return std::nullopt;
    const QString key = QStringLiteral("%1\n%2\n%3\n%4")
                            .arg(path)
                            .arg(info.size())
                            .arg(info.lastModified().toMSecsSinceEpoch())
                            .arg(index);
    // Read once, so that one call uses the same answer for its lookup and for its insertion.
    const bool cached = g_pageSizeCacheOn.load();
    if (cached) {
        PageSizeCache &cache = pageSizeCache();
        const QMutexLocker lock(&cache.mutex);
        const auto it = cache.sizes.constFind(key);
        if (it != cache.sizes.constEnd())
            return *it;
    }
    kol::PdfDocument pdf;
    if (!pdf.open(path, nullptr))
        return std::nullopt;
    const kol::PageInfo page = pdf.pageInfo(index);
    // A negative page number in the info marks a page that did not load. Its 0 × 0 size is cached
    // like any other, so the file is not opened again for it until its size or time changes. This
    // differs from nullopt, which is returned before anything is stored.
    const QSizeF size = page.page < 0 ? QSizeF(0, 0) : page.size;
    if (cached) {
        PageSizeCache &cache = pageSizeCache();
        const QMutexLocker lock(&cache.mutex);
        // At the limit the whole cache is dropped instead of single old entries; the pages still
        // in use are then read again one by one, and no record of their last use is needed.
        if (cache.sizes.size() >= kPageSizeCacheMax)
            cache.sizes.clear();
        cache.sizes.insert(key, size);
    }
    return size;
}

// Sheet id → page size in points, for every sheet whose input is found and
// opens; a later sheet with the same id replaces an earlier one.
QHash<QString, QSizeF> qtyPageSizes(const OrderStore &store, const QString &orderId,
                                    const QList<kol::Sheet> &sheets)
{
    QHash<QString, QSizeF> out;
    for (const kol::Sheet &s : sheets) {
        // The sheet names its input, and the input's record names the file in the order folder;
        // these are two different values. A sheet without a record is passed over and has no entry
        // in the result.
        const QJsonObject input = store.findInput(orderId, s.file);
        if (input.isEmpty())
            continue;
        const QString path = store.orderDir(orderId) + QLatin1Char('/')
                             + input.value(QLatin1String("file")).toString();
        // Sheets count pages from 1 and the PDF reader from 0, so sheet page 3 asks for index 2.
        // Sheets that give no size stay absent from the hash, which qtyPageEntry turns into -1.
        if (const auto size = qtyPageSize(path, s.page - 1))
            out.insert(s.id, *size);
    }
    return out;
}

// ---------------------------------------------------------------------------
// The common skeleton: page entries, flat point lists, bounding boxes.

QVariantList qtyFlat(const QPolygonF &polygon)
{
    // Two numbers per point in drawing order: the points (1, 2) and (3, 4) become 1, 2, 3, 4. An
    // empty polygon gives an empty list. Readers must take the values in pairs.
    QVariantList out;
    out.reserve(polygon.size() * 2);
    for (const QPointF &p : polygon)
        out << p.x() << p.y();
    return out;
}

QVariantList qtyFlatHoles(const QList<QPolygonF> &holes)
{
    QVariantList out;
    // The QVariant wrapper keeps each hole as one nested list. Without it the stream operator of
    // QVariantList would append the hole's numbers to the outer list, and the borders between
    // holes would be lost.
    for (const QPolygonF &h : holes)
        out << QVariant(qtyFlat(h));
    return out;
}

QVariantList qtyBox(const QPolygonF &polygon)
{
    // Four numbers: left, top, width and height, not two corners. Holes are not passed in, as the
    // outline alone sets the box.
    const QRectF r = polygon.boundingRect();
    return {r.x(), r.y(), r.width(), r.height()};
}

QVariantMap qtyPageEntry(int n, const QtyPage &page, const kol::Sheet *sheet,
                         const QHash<QString, QSizeF> &sizes, int count)
{
    // Width and height are -1 when no size was found for the sheet, as with an input missing or a
    // file that does not open. A page that did not load gives 0 instead, so the two cases stay
    // distinct for the view.
    const auto size = sizes.constFind(page.sheet);
    const bool sized = size != sizes.constEnd();
    // The number n counts from 1 and equals the position in the page list plus one. Without a
    // sheet the file, scale and calibration are empty and the page is 1. A scale of 50 is shown as
    // "1:50", one below 1 as nothing.
    return {{QStringLiteral("n"), n},
            {QStringLiteral("sheet"), page.sheet},
            {QStringLiteral("layer"), page.layer},
            {QStringLiteral("name"), page.name},
            {QStringLiteral("file"), sheet ? sheet->file : QString()},
            {QStringLiteral("page"), sheet ? sheet->page : 1},
            {QStringLiteral("scale"), sheet && sheet->scale >= 1
                                          ? QStringLiteral("1:%1").arg(sheet->scale)
                                          : QString()},
            {QStringLiteral("calibration"), sheet ? sheet->calibration : QString()},
            {QStringLiteral("count"), count},
            {QStringLiteral("width"), sized ? size->width() : -1.0},
            {QStringLiteral("height"), sized ? size->height() : -1.0}};
}

// ---------------------------------------------------------------------------
// The structural book's rebar page and bar shapes.

const QString kRebarLayer = QStringLiteral("армировка");

const kol::RebarShape *qtyItemShape(const kol::Rebar &rebar, int index)
{
    // The loop does not stop at the first match, so the last valid shape for the item wins and an
    // invalid one never hides a valid one. The pointer leads into the note's own list and holds
    // only while that note lives unchanged; null means no shape.
    const kol::RebarShape *found = nullptr;
    for (const kol::RebarShape &s : rebar.shapes)
        if (s.position == index && s.isValid())
            found = &s;
    return found;
}

// ---------------------------------------------------------------------------
// The estimate map.

QVariantMap qtyRowMap(const kol::ks::RowResult &r, bool child)
{
    using kol::ks::RowKind;
    // A row in error shows no quantity.
    QString quantity;
    // The error is tested in both branches, so a failed row keeps an empty quantity even when it
    // has a number. A row by bill shows its fixed text and not a number, whether or not it has a
    // quantity.
    if (r.error.isEmpty() && r.kind == RowKind::ByBill)
        quantity = QStringLiteral("по ВП");
    else if (r.error.isEmpty() && r.hasQuantity)
        quantity = kol::ks::quantityText(r.quantity, r.decimals);
    // Groups of a row go through the same function and may hold groups of their own. They are
    // marked as children and leave the query empty, since it belongs to the row above them.
    QVariantList children;
    for (const kol::ks::RowResult &g : r.groups)
        children << qtyRowMap(g, true);
    const QStringList markups(r.matched.begin(), r.matched.end());
    // The raw value is the unrounded number to 6 places and is given just for expression rows. The
    // row's own note goes before the manual one, which shows only if the first is empty.
    return {{QStringLiteral("code"), r.code},
            {QStringLiteral("name"), r.name},
            {QStringLiteral("unit"), r.unit},
            {QStringLiteral("query"), child ? QString() : r.query},
            {QStringLiteral("quantity"), quantity},
            {QStringLiteral("raw"), r.hasQuantity && r.kind == RowKind::Expression
                                        ? kol::num(r.unrounded, 6)
                                        : QString()},
            {QStringLiteral("error"), r.error},
            {QStringLiteral("note"), r.note.isEmpty() ? r.manualNote : r.note},
            {QStringLiteral("manual"), r.kind == RowKind::Manual},
            {QStringLiteral("markups"), markups},
            {QStringLiteral("count"), qint64(markups.size())},
            {QStringLiteral("child"), child},
            {QStringLiteral("group"), r.groupValue},
            {QStringLiteral("children"), children}};
}

// The estimate of a book's template over the book's tables, flattened for
// the view; {exists: false} for a book without a template section.
QVariantMap estimateMap(const kol::ks::Estimate &estimate, const kol::ks::Tables &tables)
{
    // An early answer with a single key: the view has to test "exists" before it reads sections,
    // checks or counts, because none of them is in this map.
    if (estimate.sections.isEmpty())
        return {{QStringLiteral("exists"), false}};
    // One calculation feeds the sections, the checks and the two counts, so they describe the same
    // state of the book.
    const kol::ks::Result result = kol::ks::calculate(estimate, tables);
    QVariantList sections;
    for (const kol::ks::SectionResult &s : result.sections) {
        QVariantList rows;
        for (const kol::ks::RowResult &r : s.rows)
            rows << qtyRowMap(r, false);
        // A section has one total per entry the calculation gives, each with its own unit and
        // number of decimals; quantities in different units are not added here.
        QVariantList totals;
        for (const kol::ks::UnitTotal &t : s.totals)
            totals << QVariantMap{{QStringLiteral("unit"), t.unit},
                                  {QStringLiteral("quantity"),
                                   kol::ks::quantityText(t.quantity, t.decimals)}};
        sections << QVariantMap{{QStringLiteral("name"), s.title},
                                {QStringLiteral("rows"), rows},
                                {QStringLiteral("totals"), totals}};
    }
    // Messages about the whole calculation, kept apart from the error text a row carries. Each one
    // brings its code and the markups it concerns.
    QVariantList checks;
    for (const kol::ks::ResultMessage &m : result.messages)
        checks << QVariantMap{{QStringLiteral("error"), m.error},
                              {QStringLiteral("message"), m.text},
                              {QStringLiteral("code"), m.code},
                              {QStringLiteral("markups"), QStringList(m.markups.begin(), m.markups.end())}};
    // Besides the results the map carries the template written back as text, made from the same
    // estimate that was calculated.
    return {{QStringLiteral("exists"), true},
            {QStringLiteral("name"), estimate.name},
            {QStringLiteral("rows"), estimate.rowCount()},
            {QStringLiteral("sections"), sections},
            {QStringLiteral("checks"), checks},
            {QStringLiteral("errors"), result.errors()},
            {QStringLiteral("warnings"), result.warnings()},
            {QStringLiteral("template"), kol::ks::formatTemplate(estimate)}};
}

} // namespace qtymap


namespace {

// ---------------------------------------------------------------------------
// The structural map's entries.

QVariantMap qtyElementEntry(const kol::Book &book, const kol::Element &e,
                            const QHash<QString, int> &pageIndex, const QVariantList &pageEntries)
{
    const kol::KindInfo *kind = kol::kindInfo(e.kind);
    // The metres-per-point factor belongs to the sheet, so it is fetched by the element's own
    // sheet. The texts below are rounded to 3 places, while the "v" map keeps the unrounded
    // numbers; sums should be made from "v", or the rounding of each entry adds up.
    const kol::ElementQ q = kol::compute(e, book.mpp(e.sheet));
    const QString area = kol::num(q.area, 3);
    const QString perimeter = kol::num(q.perimeter, 3);
    const QString height = kol::num(e.height, 3);
    const QString volume = kol::num(q.volume, 3);
    const QString frame = kol::num(q.formwork, 3);
    const QString layer = e.layer();
    // The key, sheet and layer joined by a bar, must be built just as structuralQuantities builds
    // it when it fills the index. A miss gives 0, which means no page; found pages count from 1,
    // hence the minus one when the page entry is read.
    const int page = pageIndex.value(e.sheet + QLatin1Char('|') + layer, 0);
    const QString kindName = kind ? kind->name : QString();
    // An element with a step of 1 or more shows it after its name: name "C1" and step 2 give
    // "C1/2". With a lower step the name stands alone.
    const QString id = e.step >= 1 ? QStringLiteral("%1/%2").arg(e.name).arg(e.step) : e.name;
    // All texts go in through one call of arg, which replaces the placeholders in a single pass. A
    // name or note that itself contains "%1" is therefore left as written. The note brings its own
    // line break, so without one the tip has no empty last line.
    const QString tip =
        QStringLiteral("%1 %2 · %3\nплощ %4 m² · h %5 m · обем %6 m³ · обрамчване %7 m²%8")
            .arg(kindName, e.name, e.level, area, height, volume, frame,
                 e.note.isEmpty() ? QString() : QStringLiteral("\n") + e.note);
    const QString status =
        QStringLiteral("%1 %2 · площ %3 m² · периметър %4 m · h %5 m · обем %6 m³ · обрамчване %7 m²")
            .arg(kindName, e.name, area, perimeter, height, volume, frame);
    // The kind may be unknown to the table; then its name and plural are empty and the entry is
    // still made. The colour comes from a separate call that takes the kind itself, so it does not
    // depend on that lookup.
    return {{QStringLiteral("key"), e.key()},
            {QStringLiteral("page"), page},
            {QStringLiteral("pageName"),
             page > 0 ? pageEntries.at(page - 1).toMap().value(QStringLiteral("name")) : QString()},
            {QStringLiteral("sheet"), e.sheet},
            {QStringLiteral("layer"), layer},
            {QStringLiteral("level"), e.level},
            {QStringLiteral("kind"), kindName},
            {QStringLiteral("subject"),
             QStringLiteral("%1 · %2").arg(kind ? kind->plural : QString(), e.level)},
            {QStringLiteral("color"), kol::kindColor(e.kind).name()},
            {QStringLiteral("id"), id},
            {QStringLiteral("height"), height},
            {QStringLiteral("area"), area},
            {QStringLiteral("perimeter"), perimeter},
            {QStringLiteral("volume"), volume},
            {QStringLiteral("frame"), frame},
            {QStringLiteral("note"), e.note},
            {QStringLiteral("v"), QVariantMap{{QStringLiteral("area"), q.area},
                                             {QStringLiteral("perimeter"), q.perimeter},
                                             {QStringLiteral("volume"), q.volume},
                                             {QStringLiteral("frame"), q.formwork}}},
            {QStringLiteral("pts"), qtymap::qtyFlat(e.outline)},
            {QStringLiteral("holes"), qtymap::qtyFlatHoles(e.holes)},
            {QStringLiteral("shape"), QStringLiteral("area")},
            {QStringLiteral("label"), QStringLiteral("%1: %2 m³").arg(id, volume)},
            {QStringLiteral("tip"), tip},
            {QStringLiteral("status"), status},
            {QStringLiteral("bbox"), qtymap::qtyBox(e.outline)}};
}

// The rebar notes, their bar items and the total weight.
void qtyRebars(const kol::Book &book, const QHash<QString, int> &pageIndex,
               const QVariantList &pageEntries, QVariantList *rebars, QVariantList *barSchedule,
               double *weight)
{
    // Runs on through all notes, so the bar rows are numbered 1, 2, 3 across the whole book and do
    // not start again at each note.
    int position = 0;
    for (const kol::Rebar &r : book.rebars) {
        const QList<kol::RebarItem> items = r.items();
        // Summed in 64 bits and cut to INT_MAX only when it is put in the map as an int, so a huge
        // count shows as the largest int and does not wrap to a negative number.
        qint64 bars = 0;
        double metres = 0;
        double kilograms = 0;
        for (const kol::RebarItem &item : items) {
            bars += item.bars();
            // Item lengths are in centimetres, so the product is divided by 100: 12 bars of 250 cm
            // give 250 × 12 / 100 = 30 m. At 0.888 kg per metre that adds 26.64 kg. The count is
            // made a double first, so the multiplication cannot overflow an integer.
            const double m = item.length * double(item.bars()) / 100;
            metres += m;
            kilograms += item.kgPerMeter() * m;
        }
        // The same key goes into the note's entry and into each of its bar rows, which ties the
        // rows back to the note.
        const QString key = QStringLiteral("R|%1").arg(r.no);
        // Rebar notes have no layer of their own; they sit on the fixed rebar layer of their
        // sheet, and the page index is asked for that pair.
        const int page = pageIndex.value(r.sheet + QLatin1Char('|') + qtymap::kRebarLayer, 0);
        *rebars << QVariantMap{{QStringLiteral("key"), key},
                               {QStringLiteral("no"), r.no},
                               {QStringLiteral("page"), page},
                               {QStringLiteral("x"), r.x},
                               {QStringLiteral("y"), r.y},
                               {QStringLiteral("text"), r.zm7Text()},
                               {QStringLiteral("original"), r.original},
                               {QStringLiteral("element"), r.element},
                               {QStringLiteral("level"), r.level},
                               {QStringLiteral("elements"), r.elements},
                               {QStringLiteral("sketch"), r.hasSketch()},
                               {QStringLiteral("note"), r.note},
                               {QStringLiteral("bars"), int(std::min<qint64>(bars, INT_MAX))},
                               {QStringLiteral("length"), kol::num(metres, 2)},
                               {QStringLiteral("weight"), kol::num(kilograms, 2)}};
        *weight += kilograms;
        // With no page found, the sheet's id stands in for the page name, so the bar row still
        // says where it comes from.
        const QString drawing =
            page > 0 ? pageEntries.at(page - 1).toMap().value(QStringLiteral("name")).toString() : r.sheet;
        for (int j = 0; j < items.size(); ++j) {
            const kol::RebarItem &item = items.at(j);
            const double m = item.length * double(item.bars()) / 100;
            // The item's place in the note, counted from 0, is what links it to a shape. An item
            // without a valid shape gets empty shape and dims texts and no sketch.
            const kol::RebarShape *shape = qtymap::qtyItemShape(r, j);
            // The notation is formatted from a list of this one item, so it covers the row and not
            // the whole note. Length and weight are worked out for the item alone, by the same
            // formulas as the note's sums above.
            QVariantMap bar{{QStringLiteral("n"), ++position},
                            {QStringLiteral("key"), key},
                            {QStringLiteral("page"), page},
                            {QStringLiteral("drawing"), drawing},
                            {QStringLiteral("element"), r.element},
                            {QStringLiteral("notation"), kol::formatRebar({item})},
                            {QStringLiteral("count"), int(std::min<qint64>(item.bars(), INT_MAX))},
                            {QStringLiteral("diameter"), kol::num(item.diameter, 1)},
                            {QStringLiteral("L"), kol::num(item.length, 1)},
                            {QStringLiteral("length"), kol::num(m, 2)},
                            {QStringLiteral("kgm"), kol::num(item.kgPerMeter(), 3)},
                            {QStringLiteral("weight"), kol::num(item.kgPerMeter() * m, 2)},
                            {QStringLiteral("shape"), shape ? kol::shapeName(shape->kind) : QString()},
                            {QStringLiteral("dims"), shape ? kol::shapeDims(*shape) : QString()}};
            // The keys "pts" and "labels" exist only in rows with a shape; a reader must expect
            // them to be missing. The line is flattened to pairs of numbers, in the coordinates of
            // the 150 by 52 sketch and not of the drawing.
            if (shape) {
                const kol::RebarSketch sketch = kol::rebarSketch(*shape, QSizeF(150, 52), 10);
                QVariantList pts;
                for (const QPointF &p : sketch.line)
                    pts << p.x() << p.y();
                QVariantList labels;
                for (const kol::SketchLabel &l : sketch.labels)
                    labels << QVariantMap{{QStringLiteral("x"), l.pos.x()},
                                          {QStringLiteral("y"), l.pos.y()},
                                          {QStringLiteral("text"), l.text}};
                bar.insert(QStringLiteral("pts"), pts);
                bar.insert(QStringLiteral("labels"), labels);
            }
            *barSchedule << bar;
        }
    }
}

// ---------------------------------------------------------------------------
// The architecture map's entries.

const QString kArhUnknownColor = QStringLiteral("#0B7285");
// Goes before the group's colour, so an opening looks the same in every group.
const QString kArhOpeningColor = QStringLiteral("#C92A2A");
// The typographic minus sign, for display only. The text made with it is not meant to be parsed as
// a number; the "v" map carries the signed value.
const QString kMinus = QStringLiteral("\u2212");

QVariantMap arhElementEntry(const kol::ArhBook &book, const kol::ArhItem &item,
                            const QHash<int, QString> &layers, const QHash<QString, int> &pageIndex,
                            const QVariantList &pageEntries)
{
    // Null for a group key that is not in the table. The entry is made all the same, with the raw
    // key as its name and the colour for unknown groups.
    const kol::ArhGroup *group = kol::arhGroup(item.group);
    const kol::ArhQ q = kol::compute(item, book.mpp(item.sheet));
    // The method sets the unit and the unit sets the number of decimals, so the amount is rounded
    // by what is measured, not by a fixed number of places.
    const QString unit = kol::methodUnit(item.method);
    const int decimals = kol::unitDecimals(unit);
    const bool opening = item.method == kol::ArhMethod::Opening;
    // Layers are worked out for the whole book and looked up by the markup's number. A number that
    // is not there gives an empty layer.
    const QString layer = layers.value(item.no);
    const int page = pageIndex.value(item.sheet + QLatin1Char('|') + layer, 0);
    const QString place = item.element.isEmpty() ? item.level : item.element + QStringLiteral(" · ") + item.level;
    const QString quantityText = kol::quantityText(item, q);
    const QString subject = item.subject();
    // The quantity of an opening is negated here: 2.1 is shown with a minus sign and stored as
    // -2.1 in "v", so that adding up entries subtracts it. The "qty" text comes from the library
    // and gets no sign here.
    const QString amount = (opening ? kMinus : QString()) + kol::num(q.quantity, decimals);
    const QString groupName = group ? group->name : item.group;
    // Only areas and counts are named; every other method, openings included, is drawn as a line.
    const char *shape = item.method == kol::ArhMethod::Area ? "area"
                        : item.method == kol::ArhMethod::Count ? "count" : "line";
    // In the tip, the label and the status the number is put in first and the texts follow in one
    // call, so a percent sign with a digit inside a text is not taken for a placeholder. The
    // height is left empty unless it is above zero.
    return {{QStringLiteral("key"), QStringLiteral("A|%1").arg(item.no)},
            {QStringLiteral("no"), item.no},
            {QStringLiteral("page"), page},
            {QStringLiteral("pageName"),
             page > 0 ? pageEntries.at(page - 1).toMap().value(QStringLiteral("name")) : QString()},
            {QStringLiteral("sheet"), item.sheet},
            {QStringLiteral("layer"), layer},
            {QStringLiteral("level"), item.level},
            {QStringLiteral("group"), groupName},
            {QStringLiteral("kind"), groupName},
            {QStringLiteral("subject"), subject},
            {QStringLiteral("type"), item.kind},
            {QStringLiteral("id"), item.element},
            {QStringLiteral("method"), kol::methodName(item.method)},
            {QStringLiteral("color"), opening ? kArhOpeningColor : group ? group->color.name() : kArhUnknownColor},
            {QStringLiteral("shape"), QString::fromLatin1(shape)},
            {QStringLiteral("opening"), opening},
            {QStringLiteral("qty"), quantityText},
            {QStringLiteral("amount"), amount},
            {QStringLiteral("unit"), unit},
            {QStringLiteral("height"), item.height > 0 ? kol::num(item.height, 3) : QString()},
            {QStringLiteral("note"), item.note},
            {QStringLiteral("label"), QStringLiteral("№%1: %2 %3").arg(item.no).arg(amount, unit)},
            {QStringLiteral("tip"), QStringLiteral("№ %1 · %2\n%3\n%4%5")
                                        .arg(item.no)
                                        .arg(subject, place, quantityText,
                                             item.note.isEmpty() ? QString() : QStringLiteral("\n") + item.note)},
            {QStringLiteral("status"),
             QStringLiteral("№ %1 · %2 · %3 · %4").arg(item.no).arg(subject, place, quantityText)},
            {QStringLiteral("v"), QVariantMap{{QStringLiteral("qty"), opening ? -q.quantity : q.quantity},
                                             {QStringLiteral("unit"), unit}}},
            {QStringLiteral("pts"), qtymap::qtyFlat(item.points)},
            {QStringLiteral("holes"), qtymap::qtyFlatHoles(item.holes)},
            {QStringLiteral("bbox"), qtymap::qtyBox(item.points)}};
}

QVariantMap arhTotalEntry(const kol::ArhTotal &t)
{
    // An unknown group keeps its raw key and the fallback colour, as in the single entries, so the
    // totals match them by name.
    const kol::ArhGroup *group = kol::arhGroup(t.group);
    const int decimals = kol::unitDecimals(t.unit);
    QStringList levels;
    // One piece per level, value rounded to the decimals of the unit, all joined by a middle dot.
    // The unit is not repeated, as the entry has its own key for it.
    for (const auto &[level, value] : t.byLevel)
        levels << QStringLiteral("%1 %2").arg(level, kol::num(value, decimals));
    // The openings text is empty when nothing is deducted, while gross and net are always written.
    // All three are taken from the total as computed and not worked out from each other here.
    return {{QStringLiteral("group"), group ? group->name : t.group},
            {QStringLiteral("type"), t.kind},
            {QStringLiteral("unit"), t.unit},
            {QStringLiteral("color"), group ? group->color.name() : kArhUnknownColor},
            {QStringLiteral("gross"), kol::num(t.gross, decimals)},
            {QStringLiteral("openings"), t.openings > 0 ? kol::num(t.openings, decimals) : QString()},
            {QStringLiteral("net"), kol::num(t.net, decimals)},
            {QStringLiteral("extra"), kol::arhExtra(t)},
            {QStringLiteral("levels"), levels.join(QStringLiteral(" · "))}};
}

// ---------------------------------------------------------------------------
// Shared by the markup books: the page entries over a book's page list, the
// place text of a markup and its page lookup.

QVariantList qtyLayerPages(const QList<kol::LayerPage> &pages, const QHash<QString, QSizeF> &sizes,
                           const std::function<const kol::Sheet *(const QString &)> &sheetOf,
                           const std::function<int(const kol::LayerPage &)> &countOf,
                           QHash<QString, int> *pageIndex)
{
    QVariantList out;
    for (int i = 0; i < pages.size(); ++i) {
        const kol::LayerPage &p = pages.at(i);
        const int n = i + 1;
        // The index is filled as a side effect and must be complete before any markup entry is
        // made, since those look up their page here. Numbers start at 1, which leaves 0 free to
        // mean no page.
        pageIndex->insert(p.sheet + QLatin1Char('|') + p.layer, n);
        // The sheet may be null when the lookup does not know the id; qtyPageEntry accepts that.
        // The two callbacks are called at once for each page and are not kept after the return.
        out << qtymap::qtyPageEntry(n, qtymap::QtyPage{p.sheet, p.layer, p.title}, sheetOf(p.sheet), sizes, countOf(p));
    }
    return out;
}

QString qtyPlace(const QString &element, const QString &level)
{
    // With element "W1" and level "L2" the text is "W1 · L2"; without an element just "L2", with
    // no separator left in front.
    return element.isEmpty() ? level : element + QStringLiteral(" · ") + level;
}

QString qtyNoteLine(const QString &note)
{
    // The line break comes with the note, so callers can put the result at the end of a tip
    // without testing for an empty note.
    return note.isEmpty() ? QString() : QStringLiteral("\n") + note;
}

QVariant qtyPageName(int page, const QVariantList &pageEntries)
{
    // Pages count from 1 and list positions from 0. For page 0 the result is an empty string
    // wrapped in a QVariant and not an invalid one, so the view gets a text in both cases.
    return page > 0 ? pageEntries.at(page - 1).toMap().value(QStringLiteral("name")) : QVariant(QString());
}

QVariantList qtyMemberLines(const QList<kol::SeriesMember> &members)
{
    QVariantList out;
    // Four numbers per member: x and y of the start, then of the end. Readers must step through
    // the list by four, unlike the point lists, which go by two.
    out.reserve(members.size() * 4);
    for (const kol::SeriesMember &m : members)
        out << m.line.x1() << m.line.y1() << m.line.x2() << m.line.y2();
    return out;
}

// The calculator tables of a book: the book's own when the estimate library
// makes them for its kind, else empty tables (every query finds nothing).
template<typename BookT>
kol::ks::Tables qtyTables(const BookT &book)
{
    // Settled at compile time for each book type. Since the name is qualified, an overload counts
    // only if it is declared before this template; one that comes later is not seen, and the book
    // silently gets empty tables instead of a compile error.
    if constexpr (requires { kol::ks::tablesFor(book); })
        return kol::ks::tablesFor(book);
    else
        return kol::ks::Tables();
}

// ---------------------------------------------------------------------------
// The timber map's entries.

const QString kWoodUnknownColor = QStringLiteral("#8B5A2B");

QVariantMap woodElementEntry(const kol::WoodBook &book, const kol::WoodItem &item,
                             const QHash<int, QString> &layers, const QHash<QString, int> &pageIndex,
                             const QVariantList &pageEntries)
{
    const kol::WoodGroup *group = kol::woodGroup(item.group);
    // Used for the quantities and again for the members of a series, so the drawn pieces and the
    // counted ones rest on the same scale.
    const double mpp = book.mpp(item.sheet);
    const kol::WoodQ q = kol::compute(item, mpp);
    const QString quantityText = kol::quantityText(item, q);
    // Boards are measured by area in m², members and series by volume in m³. This flag therefore
    // switches amount, unit, section text, pieces and length together; a change to one of them has
    // to keep the others in step.
    const bool board = item.method == kol::WoodMethod::Board;
    const bool series = item.method == kol::WoodMethod::Series;
    const QString layer = layers.value(item.no);
    const int page = pageIndex.value(item.sheet + QLatin1Char('|') + layer, 0);
    const QString place = qtyPlace(item.element, item.level);
    const QString groupName = group ? group->name : item.group;
    // A board is described by its thickness alone, held in h; the other methods use both b and h.
    const QString section = board ? kol::describeThickness(item.h) : kol::describeSection(item.b, item.h);
    const QString amount = board ? kol::num(q.area, 3) : kol::num(q.volume, 3);
    const QString unit = board ? QStringLiteral("m²") : QStringLiteral("m³");
    const QString method = kol::woodMethodName(item.method);
    // Filled in two cases only: a series gives its spacing and direction, a single member its
    // count from 2 up with the basis of the count. For a count of 3 the text starts with "× 3".
    // Otherwise it stays empty.
    QString step;
    if (series)
        step = kol::num(item.step, 3) + QStringLiteral(" · ") + kol::seriesDirName(item.direction);
    else if (item.method == kol::WoodMethod::Member && item.count >= 2)
        step = QStringLiteral("× %1 %2").arg(item.count).arg(kol::countBasisName(item.countBasis));
    // A series is labelled by its pieces and section, not by its volume: number 7 with 12 pieces
    // starts as "№7: 12 бр.", followed by the section. The other methods show the amount and its
    // unit.
    const QString label = series ? QStringLiteral("№%1: %2 бр. %3").arg(item.no).arg(q.pieces).arg(section)
                                 : QStringLiteral("№%1: %2 %3").arg(item.no).arg(amount, unit);
    const char *shape = board ? "area" : series ? "series" : "line";
    // Where a text is left empty, "v" holds a zero, so that sums over mixed entries work: a board
    // has 0 pieces and 0 length, a single member has 0 area. A series keeps its area there, though
    // its amount is a volume. The "members" list is filled for a series only.
    return {{QStringLiteral("key"), QStringLiteral("W|%1").arg(item.no)},
            {QStringLiteral("no"), item.no},
            {QStringLiteral("page"), page},
            {QStringLiteral("pageName"), qtyPageName(page, pageEntries)},
            {QStringLiteral("sheet"), item.sheet},
            {QStringLiteral("layer"), layer},
            {QStringLiteral("level"), item.level},
            {QStringLiteral("group"), groupName},
            {QStringLiteral("kind"), groupName},
            {QStringLiteral("subject"), item.kind},
            {QStringLiteral("type"), item.kind},
            {QStringLiteral("id"), item.element},
            {QStringLiteral("method"), method},
            {QStringLiteral("color"), group ? group->color.name() : kWoodUnknownColor},
            {QStringLiteral("shape"), QString::fromLatin1(shape)},
            {QStringLiteral("section"), section},
            {QStringLiteral("step"), step},
            {QStringLiteral("qty"), quantityText},
            {QStringLiteral("amount"), amount},
            {QStringLiteral("unit"), unit},
            {QStringLiteral("pieces"), board ? QString() : QString::number(q.pieces)},
            {QStringLiteral("length"), board ? QString() : kol::num(q.length, 2)},
            {QStringLiteral("note"), item.note},
            {QStringLiteral("label"), label},
            {QStringLiteral("tip"), QStringLiteral("№ %1 · %2 (%3)\n%4\n%5%6")
                                        .arg(item.no)
                                        .arg(item.kind, method, place, quantityText, qtyNoteLine(item.note))},
            {QStringLiteral("status"),
             QStringLiteral("№ %1 · %2 · %3 · %4").arg(item.no).arg(item.kind, place, quantityText)},
            {QStringLiteral("v"),
             QVariantMap{{QStringLiteral("pieces"), board ? 0 : q.pieces},
                         {QStringLiteral("length"), board ? 0.0 : q.length},
                         {QStringLiteral("area"), item.method == kol::WoodMethod::Member ? 0.0 : q.area},
                         {QStringLiteral("volume"), q.volume}}},
            {QStringLiteral("pts"), qtymap::qtyFlat(item.points)},
            {QStringLiteral("holes"), qtymap::qtyFlatHoles(item.openings)},
            {QStringLiteral("members"), series ? qtyMemberLines(kol::seriesMembers(item, mpp)) : QVariantList()},
            {QStringLiteral("bbox"), qtymap::qtyBox(item.points)}};
}

QVariantMap woodTotalEntry(const kol::WoodTotal &t)
{
    const kol::WoodGroup *group = kol::woodGroup(t.group);
    QStringList levels;
    // Levels are listed from two up, because the value of a single level would only repeat the
    // total. The unit follows the whole total: m² if it holds boards alone, else m³.
    if (t.byLevel.size() >= 2)
        for (const auto &[level, value] : t.byLevel)
            levels << QStringLiteral("%1 %2 %3")
                          .arg(level, kol::num(value, 3), t.allBoards ? QStringLiteral("m²") : QStringLiteral("m³"));
    // Pieces are blank for a total of boards alone; length and area are blank when they are zero.
    // The volume is always written, even as zero.
    return {{QStringLiteral("group"), group ? group->name : t.group},
            {QStringLiteral("type"), t.kind},
            {QStringLiteral("color"), group ? group->color.name() : kWoodUnknownColor},
            {QStringLiteral("pieces"), t.allBoards ? QString() : QString::number(t.pieces)},
            {QStringLiteral("length"), t.length > 0 ? kol::num(t.length, 2) : QString()},
            {QStringLiteral("area"), t.area > 0 ? kol::num(t.area, 3) : QString()},
            {QStringLiteral("volume"), kol::num(t.volume, 3)},
            {QStringLiteral("levels"), levels.join(QStringLiteral(" · "))}};
}

QVariantMap timberRowEntry(const kol::TimberScheduleRow &r)
{
    // The board flag decides which columns are filled: boards have an area, the other rows a piece
    // length and a total length. The number and the keys come as the schedule gives them; the keys
    // stay one list inside the entry.
    return {{QStringLiteral("number"), r.number},
            {QStringLiteral("board"), r.board},
            {QStringLiteral("kind"), r.board ? QStringLiteral("Обшивки и плочи") : QStringLiteral("Греди, ребра и летви")},
            {QStringLiteral("subject"), r.subject},
            {QStringLiteral("pages"), r.pages},
            {QStringLiteral("section"), r.section},
            {QStringLiteral("pieceLength"), r.board ? QString() : kol::num(r.pieceLength, 2)},
            {QStringLiteral("count"), r.count},
            {QStringLiteral("totalLength"), r.board ? QString() : kol::num(r.totalLength, 2)},
            {QStringLiteral("area"), r.board ? kol::num(r.area, 2) : QString()},
            {QStringLiteral("volume"), r.volume > 0 ? kol::num(r.volume, 3) : QString()},
            {QStringLiteral("keys"), QVariant(r.keys)}};
}

QVariantMap timberTotalEntry(const kol::TimberSectionTotal &t)
{
    // Same split as in the rows: area for boards, total length for the rest. Here the volume is
    // written even if zero, while a row leaves it blank.
    return {{QStringLiteral("section"), t.section},
            {QStringLiteral("count"), t.count},
            {QStringLiteral("totalLength"), t.board ? QString() : kol::num(t.totalLength, 2)},
            {QStringLiteral("area"), t.board ? kol::num(t.area, 2) : QString()},
            {QStringLiteral("volume"), kol::num(t.volume, 3)}};
}

// ---------------------------------------------------------------------------
// The steel map's entries.

const QString kSteelUnknownColor = QStringLiteral("#546E7A");

QVariantMap steelElementEntry(const kol::SteelBook &book, const kol::SteelItem &item,
                              const kol::SteelResult &r, const QHash<int, QString> &layers,
                              const QHash<QString, int> &pageIndex, const QVariantList &pageEntries)
{
    using kol::steel::ResolvedKind;
    const kol::SteelGroup *group = kol::steelGroup(item.group);
    // A markup whose calculation failed still gets an entry with its shape and place, but its
    // amount, weight and surface texts are empty.
    const bool failed = !r.error.isEmpty();
    const ResolvedKind kind = r.resolution.kind;
    const QString quantityText = kol::steelQuantityText(r);
    const QString layer = layers.value(item.no);
    const int page = pageIndex.value(item.sheet + QLatin1Char('|') + layer, 0);
    const QString place = qtyPlace(item.element, item.level);
    const QString groupName = group ? group->name : item.group;
    const QString method = kol::steelMethodName(item.method);
    // A recognised profile is shown by the designation it was resolved to, an unknown one by the
    // text in the markup without its outer spaces. So the label always shows what was used or what
    // was typed.
    const QString profile = kind != ResolvedKind::Unknown ? r.resolution.designation : item.profile.trimmed();
    // The count of the mark appears from 2 up: mark "M1" used three times reads "M1 × 3", used
    // once just "M1".
    const QString mark = r.markCount >= 2 ? QStringLiteral("%1 × %2").arg(item.mark.trimmed()).arg(r.markCount)
                                          : item.mark.trimmed();
    QString unit;
    QString amount;
    // Here the resolved kind decides, not the drawing method: profiles are measured in metres,
    // plates in square metres, and whatever remains, unknown kinds included, in pieces. The drawn
    // shape further down goes by the method instead, so the two can differ.
    if (kind == ResolvedKind::Profile) {
        unit = QStringLiteral("m");
        amount = kol::num(r.length, 2);
    } else if (kind == ResolvedKind::Plate) {
        unit = QStringLiteral("m²");
        amount = kol::num(r.area, 3);
    } else {
        unit = QStringLiteral("бр");
        amount = QString::number(r.count);
    }
    // The result holds the mass and surface of one mark, hence the factor: 120.5 kg with a count
    // of 3 gives 361.5 kg. The amount above is not multiplied. For a failed markup both values are
    // 0, so it adds nothing to a sum over "v".
    const double weight = failed ? 0 : r.mass * r.markCount;
    const double surface = failed ? 0 : r.surface * r.markCount;
    // Three methods have shapes of their own and the rest are drawn as counted points.
    const char *shape = item.method == kol::SteelMethod::Member   ? "line"
                        : item.method == kol::SteelMethod::Series ? "series"
                        : item.method == kol::SteelMethod::Plate  ? "area"
                                                                  : "count";
    QVariantList members;
    // The members of a steel series are laid out by the timber code, through the markup's timber
    // form, so both books place series by the same rules. The other methods leave the list empty.
    if (item.method == kol::SteelMethod::Series)
        members = qtyMemberLines(kol::seriesMembers(item.asWood(), book.mpp(item.sheet)));
    // The weight text depends on failure alone, so a computed weight of zero is shown as a number.
    // The surface is hidden at zero as well. The "v" map has the same two values unrounded.
    return {{QStringLiteral("key"), QStringLiteral("S|%1").arg(item.no)},
            {QStringLiteral("no"), item.no},
            {QStringLiteral("page"), page},
            {QStringLiteral("pageName"), qtyPageName(page, pageEntries)},
            {QStringLiteral("sheet"), item.sheet},
            {QStringLiteral("layer"), layer},
            {QStringLiteral("level"), item.level},
            {QStringLiteral("group"), groupName},
            {QStringLiteral("kind"), groupName},
            {QStringLiteral("subject"), item.kind},
            {QStringLiteral("type"), item.kind},
            {QStringLiteral("id"), item.element},
            {QStringLiteral("method"), method},
            {QStringLiteral("color"), group ? group->color.name() : kSteelUnknownColor},
            {QStringLiteral("shape"), QString::fromLatin1(shape)},
            {QStringLiteral("profile"), profile},
            {QStringLiteral("grade"), r.grade},
            {QStringLiteral("mark"), mark},
            {QStringLiteral("qty"), quantityText},
            {QStringLiteral("amount"), failed ? QString() : amount},
            {QStringLiteral("unit"), unit},
            {QStringLiteral("weight"), failed ? QString() : kol::num(weight, 2)},
            {QStringLiteral("surface"), surface > 0 ? kol::num(surface, 2) : QString()},
            {QStringLiteral("note"), item.note},
            {QStringLiteral("label"), QStringLiteral("№%1: %2").arg(item.no).arg(profile)},
            {QStringLiteral("tip"), QStringLiteral("№ %1 · %2 %3 (%4)\n%5\n%6%7")
                                        .arg(item.no)
                                        .arg(item.kind, profile, method, place, quantityText, qtyNoteLine(item.note))},
            {QStringLiteral("status"), QStringLiteral("№ %1 · %2 %3 · %4 · %5")
                                           .arg(item.no)
                                           .arg(item.kind, profile, place, quantityText)},
            {QStringLiteral("v"), QVariantMap{{QStringLiteral("weight"), weight}, {QStringLiteral("surface"), surface}}},
            {QStringLiteral("pts"), qtymap::qtyFlat(item.points)},
            {QStringLiteral("holes"), qtymap::qtyFlatHoles(item.openings)},
            {QStringLiteral("members"), members},
            {QStringLiteral("bbox"), qtymap::qtyBox(item.points)}};
}

// Per group in table order and per trimmed kind in order of first use, the
// weight, surface and profiles of the markups that have a quantity; the
// markups' results in book order.
QVariantList steelTotalEntries(const kol::SteelBook &book, const QList<kol::SteelResult> &results)
{
    // The results must have one entry per item of the book, in the same order, because both lists
    // are read with the same index below. A markup whose group is not in the table gets no row
    // here.
    QVariantList out;
    for (const kol::SteelGroup &g : kol::steelGroups()) {
        // Collected from all markups of the group, failed ones too. A kind in which every markup
        // failed therefore keeps its row, with zero weight and no profiles.
        QStringList kinds;
        for (const kol::SteelItem &item : book.items)
            if (item.group == g.key && !kinds.contains(item.kind.trimmed()))
                kinds << item.kind.trimmed();
        for (const QString &kind : kinds) {
            double weight = 0;
            double surface = 0;
            QStringList profiles;
            for (int i = 0; i < book.items.size(); ++i) {
                const kol::SteelItem &item = book.items.at(i);
                const kol::SteelResult &r = results.at(i);
                // Kinds are compared trimmed, just as they were collected; otherwise a markup with
                // a trailing space would open a row and then not be counted in it.
                if (item.group != g.key || item.kind.trimmed() != kind || !r.error.isEmpty())
                    continue;
                // Multiplied by the count of the mark as in steelElementEntry, so the total equals
                // the sum of the entries' unrounded weights.
                weight += r.mass * r.markCount;
                surface += r.surface * r.markCount;
                // A designation is listed once per row, in the order of first use, however many
                // markups share it.
                if (!profiles.contains(r.resolution.designation))
                    profiles << r.resolution.designation;
            }
            out << QVariantMap{{QStringLiteral("group"), g.name},
                               {QStringLiteral("type"), kind},
                               {QStringLiteral("color"), g.color.name()},
                               {QStringLiteral("profiles"), profiles.join(QStringLiteral(", "))},
                               {QStringLiteral("weight"), kol::num(weight, 2)},
                               {QStringLiteral("surface"), surface > 0 ? kol::num(surface, 2) : QString()}};
        }
    }
    return out;
}

QVariantMap steelRowEntry(const kol::SteelScheduleRow &r)
{
    // Rows in this section have no known mass, so their weight is left blank; a printed zero would
    // read as a real weight.
    const bool unrecognised = r.section == kol::SteelSection::Unrecognised;
    // Numbers that are zero are shown as empty cells, the count included. The mass per unit
    // carries its unit in the same text, as it changes with the kind of row. The "total" value
    // tells the view how to treat the row and is passed on unchanged.
    return {{QStringLiteral("number"), r.number},
            {QStringLiteral("section"), kol::steelSectionTitle(r.section)},
            {QStringLiteral("mark"), r.mark},
            {QStringLiteral("label"), r.label},
            {QStringLiteral("family"), r.family},
            {QStringLiteral("grade"), r.grade},
            {QStringLiteral("count"), r.count >= 1 ? QString::number(r.count) : QString()},
            {QStringLiteral("pieceLength"), r.pieceLength > 0 ? kol::num(r.pieceLength, 2) : QString()},
            {QStringLiteral("length"), r.length > 0 ? kol::num(r.length, 2) : QString()},
            {QStringLiteral("area"), r.area > 0 ? kol::num(r.area, 3) : QString()},
            {QStringLiteral("unitMass"),
             r.unitMass > 0 ? kol::num(r.unitMass, 3) + QLatin1Char(' ') + r.unit : QString()},
            {QStringLiteral("weight"), unrecognised ? QString() : kol::num(r.weight, 2)},
            {QStringLiteral("surface"), r.surface > 0 ? kol::num(r.surface, 2) : QString()},
            {QStringLiteral("pages"), r.pages},
            {QStringLiteral("notes"), r.notes},
            {QStringLiteral("total"), r.total},
            {QStringLiteral("keys"), QVariant(QStringList(r.keys))}};
}

} // namespace

void OrdersModel::setPageSizeCache(bool on)
{
    // The switch goes first and the clearing second: calls that start in between already see it
    // off and add nothing. Turning the cache on clears nothing and simply lets it fill again.
    qtymap::g_pageSizeCacheOn.store(on);
    if (!on) {
        qtymap::PageSizeCache &cache = qtymap::pageSizeCache();
        const QMutexLocker lock(&cache.mutex);
        cache.sizes.clear();
    }
}

QVariantMap OrdersModel::quantities(const QString &orderId, int revision, const QString &part) const
{
    Q_UNUSED(revision);
    // The one place where the order is checked; the functions for the single parts are called
    // after it and do not repeat the test.
    if (!holds(orderId))
        return {};
    // The part is compared exactly, with case. Any value that matches none of the four, an empty
    // one too, gets the structural map.
    if (part == u"vik")
        return vikQuantities(orderId);
    if (part == u"kola")
        return arhQuantities(orderId);
    if (part == u"kold")
        return woodQuantities(orderId);
    if (part == u"kolm")
        return steelQuantities(orderId);
    return structuralQuantities(orderId);
}

QVariantMap OrdersModel::structuralQuantities(const QString &orderId) const
{
    const OrderStore &s = *store();
    int version = 0;
    // The loader also fills in the version, and 0 is kept as the sign that there is no take-off:
    // "exists" is true from 1 up. The rest of the map is built in either case.
    const kol::Book book = kol::loadBook(&s, orderId, &version);
    const QHash<QString, QSizeF> sizes = qtymap::qtyPageSizes(s, orderId, book.sheets);
    // Brought to the common page type, so the same page entry function serves this book and the
    // others.
    QList<qtymap::QtyPage> pages;
    for (const kol::ZmqPage &p : kol::zmqPages(book))
        pages << qtymap::QtyPage{p.sheet, p.layer, p.title};

    QVariantList pageEntries;
    QHash<QString, int> pageIndex;
    for (int i = 0; i < pages.size(); ++i) {
        const qtymap::QtyPage &p = pages.at(i);
        const int n = i + 1;
        int count = 0;
        // Elements count on a page when both sheet and layer match. The rebar layer adds every
        // note of its sheet, since notes carry no layer, so that page's number covers notes as
        // well.
        for (const kol::Element &e : book.elements)
            if (e.sheet == p.sheet && e.layer() == p.layer)
                ++count;
        if (p.layer == qtymap::kRebarLayer)
            for (const kol::Rebar &r : book.rebars)
                if (r.sheet == p.sheet)
                    ++count;
        // Filled here and read by the element and rebar entries below; this loop has to finish
        // first, or they would get page 0 and no page name.
        pageIndex.insert(p.sheet + QLatin1Char('|') + p.layer, n);
        pageEntries << qtymap::qtyPageEntry(n, p, book.sheet(p.sheet), sizes, count);
    }

    QVariantList elements;
    for (const kol::Element &e : book.elements)
        elements << qtyElementEntry(book, e, pageIndex, pageEntries);

    QVariantList rebars;
    QVariantList barSchedule;
    double rebarWeight = 0;
    // The function appends to both lists and adds to the weight, so all three must start empty or
    // at zero. The weight stays unrounded until it is written in the map.
    qtyRebars(book, pageIndex, pageEntries, &rebars, &barSchedule, &rebarWeight);

    QVariantList rebarTotals;
    // The label is the mark followed at once by the diameter, without a space. The bar count is
    // cut to INT_MAX for the same reason as in the notes.
    for (const kol::RebarTotal &t : kol::rebarTotals(book))
        rebarTotals << QVariantMap{{QStringLiteral("label"), t.mark + kol::num(t.diameter, 1)},
                                   {QStringLiteral("count"), int(std::min<qint64>(t.bars, INT_MAX))},
                                   {QStringLiteral("length"), kol::num(t.length, 2)},
                                   {QStringLiteral("weight"), kol::num(t.weight, 2)}};

    QVariantList totals;
    // Sums over all kinds and levels, made from the unrounded totals and rounded once at the end.
    // Three areas of 0.0004 each show as zero, yet together give 0.0012 and show as 0.001.
    double area = 0;
    double volume = 0;
    double frame = 0;
    for (const kol::Total &t : kol::totals(book)) {
        const kol::KindInfo *kind = kol::kindInfo(t.kind);
        totals << QVariantMap{{QStringLiteral("level"), t.level},
                              {QStringLiteral("kind"), kind ? kind->plural : QString()},
                              {QStringLiteral("color"), kol::kindColor(t.kind).name()},
                              {QStringLiteral("count"), t.count},
                              {QStringLiteral("area"), kol::num(t.area, 3)},
                              {QStringLiteral("volume"), kol::num(t.volume, 3)},
                              {QStringLiteral("frame"), kol::num(t.formwork, 3)}};
        area += t.area;
        volume += t.volume;
        frame += t.formwork;
    }

    // Errors found by the check do not hold back the quantities; they are delivered next to them,
    // and the view decides what to do with them.
    const kol::Issues issues = kol::check(book);
    // Unlike the architecture, timber and steel maps, this one has no "part" key, so a reader can
    // tell it by the absence. The estimate gets tables made from the same book that the entries
    // were made from.
    return {{QStringLiteral("exists"), version >= 1},
            {QStringLiteral("pages"), pageEntries},
            {QStringLiteral("elements"), elements},
            {QStringLiteral("totals"), totals},
            {QStringLiteral("area"), kol::num(area, 3)},
            {QStringLiteral("volume"), kol::num(volume, 3)},
            {QStringLiteral("frame"), kol::num(frame, 3)},
            {QStringLiteral("rebars"), rebars},
            {QStringLiteral("barList"), barSchedule},
            {QStringLiteral("rebarTotals"), rebarTotals},
            {QStringLiteral("rebarWeight"), kol::num(rebarWeight, 2)},
            {QStringLiteral("errors"), issues.errors},
            {QStringLiteral("warnings"), issues.warnings},
            {QStringLiteral("version"), version},
            {QStringLiteral("estimate"), qtymap::estimateMap(book.estimate, kol::ks::tablesFor(book))}};
}

QVariantMap OrdersModel::arhQuantities(const QString &orderId) const
{
    const OrderStore &s = *store();
    int version = 0;
    const kol::ArhBook book = kol::loadArh(&s, orderId, &version);
    const QHash<QString, QSizeF> sizes = qtymap::qtyPageSizes(s, orderId, book.sheets);
    const QList<kol::LayerPage> pages = kol::arhPages(book);
    // Computed once for the whole book and used both to count the markups of a page and to place
    // each entry, so the count and the entries agree.
    const QHash<int, QString> layers = kol::arhLayers(book);

    QVariantList pageEntries;
    QHash<QString, int> pageIndex;
    for (int i = 0; i < pages.size(); ++i) {
        const kol::LayerPage &p = pages.at(i);
        const int n = i + 1;
        int count = 0;
        // Goes through all markups for each page. One whose number has no layer is compared as an
        // empty text and so is not counted on a page with a named layer.
        for (const kol::ArhItem &item : book.items)
            if (item.sheet == p.sheet && layers.value(item.no) == p.layer)
                ++count;
        pageIndex.insert(p.sheet + QLatin1Char('|') + p.layer, n);
        pageEntries << qtymap::qtyPageEntry(n, qtymap::QtyPage{p.sheet, p.layer, p.title}, book.sheet(p.sheet), sizes, count);
    }

    // Must come after the page loop, as each entry looks up its page number and page name in what
    // that loop built.
    QVariantList elements;
    for (const kol::ArhItem &item : book.items)
        elements << arhElementEntry(book, item, layers, pageIndex, pageEntries);
    QVariantList totals;
    for (const kol::ArhTotal &t : kol::arhTotals(book))
        totals << arhTotalEntry(t);

    const kol::Issues issues = kol::check(book);
    // Totals are stored under a key of their own, "arhTotals", because their entries have other
    // fields than the structural ones.
    return {{QStringLiteral("exists"), version >= 1},
            {QStringLiteral("part"), QStringLiteral("kola")},
            {QStringLiteral("pages"), pageEntries},
            {QStringLiteral("elements"), elements},
            {QStringLiteral("arhTotals"), totals},
            {QStringLiteral("errors"), issues.errors},
            {QStringLiteral("warnings"), issues.warnings},
            {QStringLiteral("version"), version},
            {QStringLiteral("estimate"), qtymap::estimateMap(book.estimate, kol::ks::tablesFor(book))}};
}

QVariantMap OrdersModel::woodQuantities(const QString &orderId) const
{
    const OrderStore &s = *store();
    int version = 0;
    const kol::WoodBook book = kol::loadWood(&s, orderId, &version);
    const QHash<QString, QSizeF> sizes = qtymap::qtyPageSizes(s, orderId, book.sheets);
    const QHash<int, QString> layers = kol::woodLayers(book);
    // Declared before the pages, since qtyLayerPages fills it through the pointer while it builds
    // the list; the entries further down then read it.
    QHash<QString, int> pageIndex;
    // The lambdas capture by reference, which is sound because they are used only during this
    // call, while the book and the layers are alive.
    const QVariantList pageEntries = qtyLayerPages(
        kol::woodPages(book), sizes, [&](const QString &id) { return book.sheet(id); },
        [&](const kol::LayerPage &p) {
            // A markup belongs to a page when both its sheet and its layer match. The result of
            // count_if is a wider type, so it is cast to the int the page entry takes.
            return int(std::count_if(book.items.cbegin(), book.items.cend(), [&](const kol::WoodItem &item) {
                return item.sheet == p.sheet && layers.value(item.no) == p.layer;
            }));
        },
        &pageIndex);

    QVariantList elements;
    for (const kol::WoodItem &item : book.items)
        elements << woodElementEntry(book, item, layers, pageIndex, pageEntries);
    QVariantList totals;
    for (const kol::WoodTotal &t : kol::woodTotals(book))
        totals << woodTotalEntry(t);
    // The rows, the totals per section and the overall volume all come from this one schedule and
    // so agree with each other. The totals by kind above are a separate calculation over the
    // markups.
    const kol::TimberSchedule schedule = kol::timberSchedule(book);
    QVariantList timber;
    for (const kol::TimberScheduleRow &r : schedule.rows)
        timber << timberRowEntry(r);
    QVariantList timberTotals;
    for (const kol::TimberSectionTotal &t : schedule.totals)
        timberTotals << timberTotalEntry(t);

    const kol::Issues issues = kol::check(book);
    // The scope lines describe what the book covers and are present in the timber and steel maps
    // only, among those built here.
    return {{QStringLiteral("exists"), version >= 1},
            {QStringLiteral("part"), QStringLiteral("kold")},
            {QStringLiteral("pages"), pageEntries},
            {QStringLiteral("scope"), kol::scopeLines(book.scope)},
            {QStringLiteral("elements"), elements},
            {QStringLiteral("woodTotals"), totals},
            {QStringLiteral("timber"), timber},
            {QStringLiteral("timberTotals"), timberTotals},
            {QStringLiteral("timberVolume"), kol::num(schedule.totalVolume(), 3)},
            {QStringLiteral("errors"), issues.errors},
            {QStringLiteral("warnings"), issues.warnings},
            {QStringLiteral("version"), version},
            {QStringLiteral("estimate"), qtymap::estimateMap(book.estimate, qtyTables(book))}};
}

QVariantMap OrdersModel::steelQuantities(const QString &orderId) const
{
    int version = 0;
    const kol::SteelBook book = kol::loadSteel(store(), orderId, &version);
    // Loading and mapping are split: the second step works from its arguments alone, so a book
    // that is already at hand can be mapped without being loaded again.
    return steelQuantitiesMap(store(), orderId, book, version);
}

QVariantMap OrdersModel::steelQuantitiesMap(const OrderStore *store, const QString &orderId,
                                            const kol::SteelBook &book, int version)
{
    // The store is used just to find the drawings for the page sizes and must not be null; the
    // quantities come from the book that was passed in.
    const OrderStore &s = *store;
    const QHash<QString, QSizeF> sizes = qtymap::qtyPageSizes(s, orderId, book.sheets);
    const QHash<int, QString> layers = kol::steelLayers(book);
    QHash<QString, int> pageIndex;
    const QVariantList pageEntries = qtyLayerPages(
        kol::steelPages(book), sizes, [&](const QString &id) { return book.sheet(id); },
        [&](const kol::LayerPage &p) {
            return int(std::count_if(book.items.cbegin(), book.items.cend(), [&](const kol::SteelItem &item) {
                return item.sheet == p.sheet && layers.value(item.no) == p.layer;
            }));
        },
        &pageIndex);

    // Each markup is computed once; its entry and the totals share the result.
    QList<kol::SteelResult> results;
    // Gets one result per markup in the book's order, failed ones too. steelTotalEntries relies on
    // this, so a markup must not be skipped in the loop below.
    results.reserve(book.items.size());
    QVariantList elements;
    for (const kol::SteelItem &item : book.items) {
        // The result is stored before its entry is made, and constLast then refers to the element
        // just added; the reference is used within that call only.
        results << kol::computeSteel(book, item);
        elements << steelElementEntry(book, item, results.constLast(), layers, pageIndex, pageEntries);
    }
    // The schedule is computed from the book on its own and does not take the results above. Its
    // weight and surface are the ones given as the overall figures of the map.
    const kol::SteelSchedule schedule = kol::steelSchedule(book);
    QVariantList rows;
    for (const kol::SteelScheduleRow &r : schedule.rows)
        rows << steelRowEntry(r);

    const kol::Issues issues = kol::check(book);
    // The key "exists" follows the version that was passed in, so a caller that hands over a book
    // of its own decides by that number whether it counts as present.
    return {{QStringLiteral("exists"), version >= 1},
            {QStringLiteral("part"), QStringLiteral("kolm")},
            {QStringLiteral("pages"), pageEntries},
            {QStringLiteral("scope"), kol::scopeLines(book.scope)},
            {QStringLiteral("elements"), elements},
            {QStringLiteral("steelTotals"), steelTotalEntries(book, results)},
            {QStringLiteral("steel"), rows},
            {QStringLiteral("steelWeight"), kol::num(schedule.weight, 2)},
            {QStringLiteral("steelSurface"), kol::num(schedule.surface, 2)},
            {QStringLiteral("errors"), issues.errors},
            {QStringLiteral("warnings"), issues.warnings},
            {QStringLiteral("version"), version},
            {QStringLiteral("estimate"), qtymap::estimateMap(book.estimate, qtyTables(book))}};
}
