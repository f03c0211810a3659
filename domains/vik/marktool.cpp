// mark_vik_items: the counted things of one viewed region of a calibrated
// sheet, node by node. Every counted piece becomes a mark on the sheet in
// the row of its name; a call first takes out the network's earlier marks
// inside its region, so a region is corrected by sending it again whole. The
// region is recorded as viewed.
#include "agent/tools/jsonschema.h"
#include "domains/vik/compute.h"
#include "domains/vik/itemtext.h"
#include "domains/vik/names.h"
#include "domains/vik/numbers.h"
#include "domains/vik/planpicture.h"
#include "domains/vik/sheetaccess.h"
#include "domains/vik/toolframe.h"
#include "domains/vik/tools.h"
#include "domains/vik/viewing.h"

#include <QJsonArray>
#include <QMap>

#include <cmath>

namespace {

// Keeps no state between calls: run loads the book, changes that local copy and saves it. The
// limits told in description and schema are checked again in run, which does not count on the
// input having followed them.
class MarkVikItemsTool : public VikTool
{
public:
    QString name() const override { return QStringLiteral("mark_vik_items"); }
    QString description() const override
    {
        // The size limit is filled in from the same function that run checks against, so the text
        // and the refusal cannot drift apart.
        return QStringLiteral(
                   "Отбелязва броеното ВЪРХУ ЧЕРТЕЖА парче по парче — фасонните части, арматурата "
                   "и съоръженията от монтажния план и от ситуацията: всяко нещо от сметката "
                   "получава място на листа, за да го провери потребителят с око. Листът "
                   "(калибриран със set_vik_sheet) се оглежда на парчета (view_drawing с x, y, "
                   "width, height — около 600 pt на страна при гъст чертеж, най-много %1); за "
                   "всяко парче ЕДНО извикване: region — същото парче; nodes — всеки възел или "
                   "място в него с точката му (x, y в pt) и parts — частите от надписа до него, с "
                   "думите и размерите от чертежа и броя („Тройник Ø90/90/90 PEHD PN10“ — 1; "
                   "„Свободен фланец Ø80“ — 2); label — означението на мястото от чертежа (ПХ29, "
                   "V9), ако има. Програмата събира едно и също наименование в един ред на "
                   "„Съоръжения и арматура“ и брои местата му — пиши наименованието ЕДНАКВО "
                   "навсякъде. Извикването ЗАМЕСТВА всичко отбелязано от тази мрежа в парчето — "
                   "за поправка подай цялото парче пак. Парче, в което няма нищо за броене, се "
                   "подава с nodes: [] — иначе листът остава непрегледан и сметката незавършена. "
                   "Възел на границата на две парчета или на два листа се отбелязва само на едно "
                   "място. Точка на записан профил (хидрант, въздушник по трасе) НЕ се отбелязва "
                   "тук — идва от трасето; същото съоръжение по клон без профил се отбелязва със "
                   "същото наименование като вида му в профилите и влиза в неговия ред. stage — "
                   "етапът (на извикването или на възела), когато проектът е по етапи. Връща "
                   "редовете с броя им, какво е отпаднало от парчето и кои парчета на листа "
                   "остават.")
            .arg(vik::num(vik::maxRegionSide(), 0));
    }
    QJsonObject schema() const override
    {
        using namespace vik;
        // The schema is built from the inside out: a part goes into a node, a node into the list.
        // Only the name of a part is required, as run supplies a value for the rest.
        const QJsonObject part = JsonSchema::objectSchema(
            {{QStringLiteral("name"),
              textField("Наименованието с размерите от чертежа: „Дъга 22° Ø90/PEHD PN10“")},
             {QStringLiteral("count"), integerField(1, "Брой на това място (по подразбиране 1)")},
             {QStringLiteral("group"),
              groupField("Групата — за ново наименование; без нея програмата я определя по думите")},
             {QStringLiteral("unit"), textField("Мярка (по подразбиране „бр.“)")}},
            {QStringLiteral("name")});
        const QJsonObject node = JsonSchema::objectSchema(
            {{QStringLiteral("x"), numberField("pt на листа")},
             {QStringLiteral("y"), numberField("pt на листа")},
             {QStringLiteral("label"), textField("Означението на мястото от чертежа: ПХ29, V9")},
             {QStringLiteral("stage"),
              textField("Етапът на този възел, ако е различен от stage на извикването")},
             {QStringLiteral("parts"), JsonSchema::arrayOf(part, 1)}},
            {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("parts")});
        QJsonObject region = JsonSchema::arrayOf(JsonSchema::typed("number"), 4);
        region.insert(QStringLiteral("maxItems"), 4);
        region.insert(QStringLiteral("description"),
                      QStringLiteral("Парчето [x, y, ширина, височина] в pt — същото, което си "
                                     "огледал"));
        // Unlike parts, this list has no minimum: an empty one is a real answer, which records the
        // region as viewed with nothing to count.
        QJsonObject nodes = JsonSchema::arrayOf(node);
        nodes.insert(QStringLiteral("description"),
                     QStringLiteral("Възлите/местата в парчето; [] — в него няма нищо за броене"));
        return JsonSchema::objectSchema(
            {{QStringLiteral("sheet"), textField("Листът (В1…)")},
             {QStringLiteral("region"), region},
             {QStringLiteral("net"), netField()},
             {QStringLiteral("stage"),
              textField("Етапът на всичко в парчето, когато проектът е по етапи („Етап 2“)")},
             {QStringLiteral("basis"),
              textField("Откъде е: „монтажен план, част 1 — надписите при възлите“")},
             {QStringLiteral("nodes"), nodes},
             {QStringLiteral("picture"),
              booleanField("Върни картинка на парчето с отбелязаното — когато не си сигурен в "
                           "местата")}},
            {QStringLiteral("sheet"), QStringLiteral("region"), QStringLiteral("net"),
             QStringLiteral("nodes")});
    }
    QString icon() const override { return QStringLiteral("place"); }
    QString title(const QJsonObject &input) const override
    {
        // Works on the raw input before any check, so a missing sheet simply leaves its place in
        // the title empty.
        return QStringLiteral("Отбелязва броеното на лист %1 — %2 възела")
            .arg(input.value(QStringLiteral("sheet")).toString(),
                 QString::number(vik::arraySize(input, "nodes")));
    }
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;
};

double round1(double v)
{
    // Rounds to a tenth, halves away from zero: 123.46 becomes 1234.6, then 1235, then 123.5.
    // Region edges and page sizes both pass through here, which makes them comparable.
    return std::round(v * 10) / 10;
}

// The viewed region on a page, with the test that gives a point on the
// common border of two neighbouring regions to the right or lower one, and
// a point on the page's own right or bottom edge to the region reaching it.
struct Region
{
    // In pt on the page, with edges at 0.1 pt.
    QRectF rect;
    // Both flags say that the rectangle reaches the page's edge on that side; run sets them before
    // the first call of holds.
    bool toRight = false;
    bool toBottom = false;

    // Left and top edges belong to the region, right and bottom ones do not, unless the page ends
    // there. With regions from 0 to 600 and from 600 to 1200, a point at x 600 is in the second
    // only. Were it in both, sending one region again would take out marks made with the other.
    bool holds(const QPointF &p) const
    {
        const double right = rect.x() + rect.width();
        const double bottom = rect.y() + rect.height();
        return rect.x() <= p.x() && rect.y() <= p.y()
               && (p.x() < right || (toRight && p.x() <= right))
               && (p.y() < bottom || (toBottom && p.y() <= bottom));
    }
    QString text() const
    {
        return QStringLiteral("x %1, y %2, %3 × %4 pt")
            .arg(vik::num(rect.x(), 1), vik::num(rect.y(), 1), vik::num(rect.width(), 1),
                 vik::num(rect.height(), 1));
    }
};

// The outer rectangle holds the inner one, edges included (both come to
// 0.1 pt, so a trace of rounding is allowed).
bool holdsRect(const QRectF &outer, const QRectF &inner)
{
    // Far below the 0.1 pt step of the edges, so it absorbs the error of adding x and width but
    // never hides a real difference.
    constexpr double e = 1e-6;
    return outer.left() <= inner.left() + e && outer.top() <= inner.top() + e
           && inner.right() <= outer.right() + e && inner.bottom() <= outer.bottom() + e;
}

// One part of one node after its checks. The whole list is built first, and the book is changed
// from it afterwards.
struct Mark
{
    QString name;
    // Empty, or an id from the group table; an empty one is guessed from the name only if a new
    // row has to be made.
    QString group;
    QString unit;
    QString stage;
    QString label;
    QPointF at;
    // Pieces of this part at the one point, from 1 to 500 once checked.
    int count = 1;
};

QString cut(const QString &text, int n)
{
    return text.left(n);
}

// Goes in a fixed order: check the input, take out old marks, add new ones, drop rows left empty,
// record the region, compute, save, report. Everything before the save works on the local book, so
// an error return on the way leaves the stored one as it was.
ToolResult MarkVikItemsTool::run(const QJsonObject &input, const ToolContext &context)
{
    vik::Book book;
    // Comes from the opening and is handed back when saving, so the two calls belong to the same
    // state of the book.
    int version = 0;
    ToolResult refusal;
    if (!vik::openForWriting(context, false, &book, &version, &refusal))
        return refusal;

    const QString netText = input.value(QStringLiteral("net")).toString();
    vik::Net net = vik::Net::Water;
    if (!vik::findNet(netText, &net))
        return ToolResult::error(QStringLiteral("Непозната мрежа „%1“.").arg(netText));

    vik::OpenedSheet sheet;
    QString message;
    if (!vik::openSheet(context, book, input.value(QStringLiteral("sheet")).toString(), &sheet,
                        &message))
        return ToolResult::error(message);
    // The id of the opened sheet is used from here on instead of the text in the input, so marks
    // and viewed regions are stored under one spelling.
    const QString sheetId = sheet.sheet.id;
    const double pageWidth = sheet.width();
    const double pageHeight = sheet.height();

    const QJsonArray regionValues = input.value(QStringLiteral("region")).toArray();
    if (regionValues.size() != 4)
        return ToolResult::error(QStringLiteral("region — парчето [x, y, ширина, височина] в pt "
                                                "(същото, което си огледал с view_drawing)."));
    // A value that is not a number reads as 0; the size check below then catches a missing width
    // or height.
    const QRectF given(regionValues.at(0).toDouble(), regionValues.at(1).toDouble(),
                       regionValues.at(2).toDouble(), regionValues.at(3).toDouble());
    // Negative sizes are turned round and whatever hangs over the page is cut off, so all later
    // checks see only the part on the sheet.
    const QRectF clipped = given.normalized() & QRectF(0, 0, pageWidth, pageHeight);
    Region region;
    if (!clipped.isEmpty()) {
        const double x = round1(clipped.x());
        const double y = round1(clipped.y());
        // The far edges are rounded and the size is taken from them, so neighbours meet. For x
        // 10.04 and width 10.04 the end 20.08 becomes 20.1, where the next region starts too;
        // rounding the width itself would end at 20.0 and leave a gap.
        region.rect = QRectF(x, y, round1(clipped.x() + clipped.width()) - x,
                             round1(clipped.y() + clipped.height()) - y);
    }
    // A region wholly off the page keeps its default zero size, so this one test refuses it
    // together with slivers thinner than 1 pt.
    if (region.rect.width() < 1 || region.rect.height() < 1)
        return ToolResult::error(QStringLiteral("region е извън листа (%1 × %2 pt).")
                                     .arg(vik::num(pageWidth, 0), vik::num(pageHeight, 0)));
    // Measured after the cut to the page, so a request that reaches past the edge passes if the
    // remainder fits. The half point leaves room for rounding.
    if (std::max(region.rect.width(), region.rect.height()) > vik::maxRegionSide() + 0.5)
        return ToolResult::error(
            QStringLiteral("Парчето е %1 × %2 pt — най-много %3 pt на страна (при гъст чертеж "
                           "около 600): раздели го и подай всяка част отделно.")
                .arg(vik::num(region.rect.width(), 0), vik::num(region.rect.height(), 0),
                     vik::num(vik::maxRegionSide(), 0)));
    // The page size is rounded like the region's edge before comparing: a page 841.89 wide and a
    // region ending there both give 841.9. The 0.05 is half a rounding step.
    region.toRight = region.rect.x() + region.rect.width() >= round1(pageWidth) - 0.05;
    region.toBottom = region.rect.y() + region.rect.height() >= round1(pageHeight) - 0.05;

    const QString callStage = vik::normalizeStage(input.value(QStringLiteral("stage")).toString());
    const QString basis = input.value(QStringLiteral("basis")).toString().simplified();

    // The nodes, checked whole before anything changes.
    const QJsonArray nodes = input.value(QStringLiteral("nodes")).toArray();
    QList<Mark> marks;
    for (const QJsonValue &v : nodes) {
        const QJsonObject node = v.toObject();
        const QJsonValue xv = node.value(QStringLiteral("x"));
        const QJsonValue yv = node.value(QStringLiteral("y"));
        if (!xv.isDouble() || !yv.isDouble())
            return ToolResult::error(QStringLiteral("Възел без x, y (pt на листа)."));
        // Rounded before the test, so the value tested is the value stored, and a later call
        // decides about the mark in the same way. An x of 599.996 becomes 600 and thus belongs to
        // the region that starts at 600.
        const QPointF at(std::round(xv.toDouble() * 100) / 100,
                         std::round(yv.toDouble() * 100) / 100);
        if (!region.holds(at))
            return ToolResult::error(
                QStringLiteral("Възел (%1) е извън парчето (%2) — отбележи го с неговото парче.")
                    .arg(vik::pointText(at), region.text()));
        const QJsonArray parts = node.value(QStringLiteral("parts")).toArray();
        if (parts.isEmpty())
            return ToolResult::error(QStringLiteral("Възел (%1) е без parts — какво има на него.")
                                         .arg(vik::pointText(at)));
        // After this a label holds no semicolon and no line break.
        const QString label =
            node.value(QStringLiteral("label")).toString().simplified().replace(u';', u',');
        // The presence of the key decides, not its content: a node that sends an empty stage does
        // not fall back to that of the call.
        const QString stage = node.contains(QStringLiteral("stage"))
                                  ? vik::normalizeStage(node.value(QStringLiteral("stage")).toString())
                                  : callStage;
        for (const QJsonValue &pv : parts) {
            const QJsonObject part = pv.toObject();
            Mark mark;
            mark.name = part.value(QStringLiteral("name")).toString().simplified();
            const QJsonValue count = part.value(QStringLiteral("count"));
            const double c = count.toDouble(1);
            // A missing, non-numeric or fractional count becomes 1, while 0 and negative whole
            // numbers go through and are refused below. The bound keeps the conversion to int
            // within range.
            mark.count = count.isDouble() && c == std::floor(c) && std::abs(c) < 1e9 ? int(c) : 1;
            const QString groupText = part.value(QStringLiteral("group")).toString();
            mark.group = groupText.simplified();
            mark.unit = part.value(QStringLiteral("unit")).toString().simplified();
            if (mark.name.isEmpty())
                return ToolResult::error(
                    QStringLiteral("Възел (%1): част без name.").arg(vik::pointText(at)));
            if (mark.count < 1 || mark.count > 500)
                return ToolResult::error(
                    QStringLiteral("„%1“: count е броят на това място — от 1 нагоре.")
                        .arg(cut(mark.name, 40)));
            // Checked even when the name already has a row, although the group is then not used:
            // it serves only new rows.
            if (!mark.group.isEmpty()) {
                const vik::GroupInfo *group = vik::findGroup(mark.group);
                if (!group)
                    return ToolResult::error(QStringLiteral("„%1“: непозната група „%2“.")
                                                 .arg(cut(mark.name, 40), groupText));
                // The table's own id replaces what was sent, so rows carry one spelling of it.
                mark.group = group->id;
            }
            // Stage, label and point are the node's, shared by all its parts.
            mark.stage = stage;
            mark.label = label;
            mark.at = at;
            marks << mark;
        }
    }

    // The network's earlier marks inside the region go.
    QMap<int, int> removed;
    for (vik::Item &item : book.items) {
        // Marks of other networks in the same region stay, so each network is sent and corrected
        // separately.
        if (item.net != net)
            continue;
        for (vik::ItemPlace &place : item.places) {
            // The stage is not compared: marks of every stage on this sheet give way, even if the
            // call names just one.
            if (!vik::keyEqual(place.sheet, sheetId))
                continue;
            // Walked from the end, because removing a point shifts those after it and a forward
            // walk would skip one.
            for (qsizetype i = place.points.size() - 1; i >= 0; --i) {
                if (!region.holds(place.points.at(i)))
                    continue;
                place.points.remove(i);
                // Labels run parallel to the points but may be fewer, as trailing points without
                // one have no entry. The label goes with its point, or the following ones would
                // slide onto the wrong marks.
                if (place.labels.size() > i)
                    place.labels.removeAt(i);
                // Counts by row number, for deciding later which rows are dropped and which
                // shrank.
                removed[item.no] += 1;
            }
        }
        // Only places are cleared here. A row left without marks stays for now, so that a part
        // sent again finds it by name and keeps its number, group and unit.
        item.places.removeIf([&sheetId](const vik::ItemPlace &p) {
            return p.points.isEmpty() && vik::keyEqual(p.sheet, sheetId);
        });
    }

    // The new marks, each in the row of its name.
    QMap<int, int> added;
    QStringList newRows;
    for (const Mark &mark : std::as_const(marks)) {
        // Looked up anew for each mark, so the second mark with a new name lands in the row that
        // the first one has just made.
        vik::Item *row = book.itemNamed(net, mark.name);
        if (!row) {
            vik::Item item;
            item.no = book.nextItemNo();
            item.net = net;
            // Group, unit and source are fixed by the mark that creates the row; later marks of
            // the same name add places but do not change them.
            item.group = mark.group.isEmpty() ? vik::guessGroup(mark.name) : mark.group;
            item.name = mark.name;
            item.unit = mark.unit.isEmpty() ? QStringLiteral("бр.") : mark.unit;
            item.file = sheet.sheet.file;
            item.page = sheet.sheet.page;
            item.basis = !basis.isEmpty() ? basis
                                          : QStringLiteral("отбелязано на „%1“")
                                                .arg(sheet.sheet.drawing.isEmpty() ? sheet.sheet.file
                                                                                   : sheet.sheet.drawing);
            book.items << item;
            // Taken from the list after the append, since the local item was copied in and changes
            // to it would be lost.
            row = &book.items.last();
            newRows << QStringLiteral("№ %1 „%2“ (%3)")
                           .arg(QString::number(row->no), row->name, vik::groupTitle(row->group));
        } else if (!row->qtyFrom.isEmpty()) {
            // A row whose quantity comes from lengths cannot also be counted by marks. Old marks
            // are already out of the local book at this point, but nothing has been saved.
            return ToolResult::error(QStringLiteral("„%1“ (ред № %2) е количество по дължина — не "
                                                    "се отбелязва с места; дай друго наименование.")
                                         .arg(cut(mark.name, 40), QString::number(row->no)));
        }
        vik::ItemPlace &place = row->place(sheetId, mark.stage);
        // Each piece is a point of its own, so a part with count 2 puts two equal points at the
        // spot and the number of points remains the number of pieces.
        for (int i = 0; i < mark.count; ++i) {
            place.points << mark.at;
            if (!mark.label.isEmpty()) {
                // Fills the gap left by points without a label. With three such points and a
                // labelled fourth, three empty entries go in first, so the label gets index 3 like
                // its point.
                while (place.labels.size() < place.points.size() - 1)
                    place.labels << QString();
                place.labels << mark.label;
            }
        }
        added[row->no] += mark.count;
    }

    // What the region lost, on the rows as they now stand.
    const auto lastWith = [&book](int no) -> const vik::Item * {
        // Rows are found by number because pointers from before may be stale after appends. If a
        // number occurred twice, the last row would be returned.
        const vik::Item *found = nullptr;
        for (const vik::Item &i : book.items)
            if (i.no == no)
                found = &i;
        return found;
    };
    // A row goes only if this call took marks from it, none are left on any sheet, and no terms or
    // lengths give its quantity. One entered without marks is never touched. The report and the
    // removal share this test, so they agree.
    const auto goes = [&removed](const vik::Item &i) {
        return removed.contains(i.no) && i.spotCount() <= 0 && i.qtyOf.isEmpty() && i.qtyFrom.isEmpty();
    };
    QStringList dropped, fewer;
    // Must run before the removal below, as it reads the names of rows about to go.
    for (auto it = removed.cbegin(); it != removed.cend(); ++it) {
        const vik::Item *row = lastWith(it.key());
        if (!row)
            continue;
        // The number in brackets is how many marks the row lost here. A kept row is reported only
        // if it got back fewer than it lost: 4 before and 3 now is told, 4 and 4 is not.
        if (goes(*row))
            dropped << QStringLiteral("№ %1 „%2“ (%3)")
                           .arg(QString::number(row->no), cut(row->name, 50), QString::number(it.value()));
        else if (added.value(it.key()) < it.value())
            fewer << QStringLiteral("№ %1 „%2“: в парчето бяха %3, сега са %4")
                         .arg(QString::number(row->no), cut(row->name, 50), QString::number(it.value()),
                              QString::number(added.value(it.key())));
    }
    book.items.removeIf(goes);
    // Quantities follow the marks on all sheets, not just this region. Rows the call did not touch
    // keep theirs, and a row that lost its last mark but stays for its terms gets 0.
    for (vik::Item &item : book.items)
        if (removed.contains(item.no) || added.contains(item.no))
            item.qty = item.spotCount();

    // The region is viewed; pieces inside it give way to it.
    vik::Seen *seen = book.seenOf(sheetId);
    if (!seen) {
        vik::Seen fresh;
        fresh.sheet = sheetId;
        book.seen << fresh;
        // Points into the list, not at the local object, so the changes below reach the book.
        seen = &book.seen.last();
    }
    seen->width = round1(pageWidth);
    seen->height = round1(pageHeight);
    // Remembered before it is cleared, for the notice at the end of the reply.
    const bool wasNotCounted = seen->notCounted;
    seen->notCounted = false;
    // Smaller regions go first, then the new one is added unless a larger one already covers it. A
    // stored 300 × 300 inside a new 600 × 600 disappears; an identical one is removed and added
    // again, so it stays single.
    seen->regions.removeIf([&region](const QRectF &r) { return holdsRect(region.rect, r); });
    if (std::none_of(seen->regions.cbegin(), seen->regions.cend(),
                     [&region](const QRectF &r) { return holdsRect(r, region.rect); }))
        seen->regions << region.rect;

    // Computed on the changed book before saving, so a book with errors is refused whole. The same
    // result then feeds the row lines, the checks and the picture.
    const vik::Result result = vik::compute(book);
    if (!result.errors.isEmpty())
        return ToolResult::error(QStringLiteral("Не е записано:\n- ")
                                 + result.errors.join(QStringLiteral("\n- ")));
    int pieces = 0;
    for (int n : std::as_const(added))
        pieces += n;
    const ToolResult saved = saveVikBook(
        context, book, version, QStringLiteral("броено на лист %1: %2 места").arg(sheetId, QString::number(pieces)));
    if (saved.isError)
        return saved;

    ToolResult out;
    out.detail = QStringLiteral("%1 · %2 места · %3 възела")
                     .arg(sheetId, QString::number(pieces), QString::number(nodes.size()));
    // Only rows that received marks are listed; those that merely lost some appear under dropped
    // or fewer.
    for (const vik::Item &item : std::as_const(book.items))
        if (added.contains(item.no))
            out.lines << QStringLiteral("%1 · в парчето %2")
                             .arg(vik::itemLine(result, item), QString::number(added.value(item.no)));
    QStringList text;
    text << QStringLiteral("Лист %1 „%2“, парче %3 (%4): отбелязани %5 места на %6 възела.")
                .arg(sheetId, sheet.sheet.drawing, region.text(), vik::netInfo(net).name,
                     QString::number(pieces), QString::number(nodes.size()));
    if (!out.lines.isEmpty())
        text << QStringLiteral("Редовете (общо за реда · в това парче):")
             << QStringLiteral("- ") + out.lines.join(QStringLiteral("\n- "));
    if (!newRows.isEmpty())
        text << QStringLiteral("Нови редове: %1. Провери групата; едно и също нещо е с ЕДНО "
                               "наименование в цялата сметка — ако новото е вече записано с други "
                               "думи, подай парчето пак с неговото наименование.")
                    .arg(newRows.join(QStringLiteral("; ")));
    if (!dropped.isEmpty())
        text << QStringLiteral("Отпаднаха редове, които бяха само в това парче и не са подадени "
                               "пак: %1.")
                    .arg(dropped.join(QStringLiteral("; ")));
    if (!fewer.isEmpty())
        text << QStringLiteral("По-малко от преди в парчето: %1.").arg(fewer.join(QStringLiteral("; ")));
    QStringList checks;
    // Messages about the rest of the book are left out, so the reply stays on the rows marked in
    // this call.
    for (const QStringList *list : {&result.warnings, &result.unfinished}) {
        for (const QString &t : *list) {
            for (auto it = added.cbegin(); it != added.cend(); ++it) {
                const QString head = QStringLiteral("Съоръжения и арматура, № %1").arg(it.key());
                // The space or colon after the number keeps row 1 from picking up messages of row
                // 12. The break adds a message once.
                if (t.startsWith(head + QLatin1Char(' ')) || t.startsWith(head + QLatin1Char(':'))) {
                    checks << t;
                    break;
                }
            }
        }
    }
    if (!checks.isEmpty())
        text << QStringLiteral("За проверка:") << QStringLiteral("- ") + checks.join(QStringLiteral("\n- "));
    if (wasNotCounted)
        text << QStringLiteral("Лист %1 беше обявен за лист без броене — вече се брои и се "
                               "преглежда целият.")
                    .arg(sheetId);
    // Asked after the region was recorded, so what is still to be viewed no longer includes it.
    text << vik::unseenText(book, sheetId);
    out.text = text.join(QLatin1Char('\n'));
    // Drawn only on request, from the changed book and limited to the region as cut and rounded
    // above.
    if (input.value(QStringLiteral("picture")).toBool(false))
        out.images << vik::pngBytes(vik::planPicture(book, result, sheet, sheet.sheet.rotation,
                                                     QString(), 1200, region.rect));
    return out;
}

} // namespace

namespace vik {

// The class is local to this file, so others get the tool through this function. The new object is
// handed to the caller and not kept here.
Tool *newMarkVikItemsTool()
{
    return new MarkVikItemsTool;
}

} // namespace vik
