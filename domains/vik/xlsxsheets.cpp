// The source-data sheets of the water and sewer workbook: counted items,
// their marked places, the points of the profiles and the typical trenches.
#include "domains/vik/names.h"
#include "domains/vik/numbers.h"
#include "domains/vik/xlsxparts.h"

#include <QSet>

#include <optional>

namespace vik {

namespace {

// "В1 — Ситуация" for a calibrated sheet with a drawing name, else the id
// as the place gives it.
QString sheetText(const Book &book, const QString &id)
{
    const kol::Sheet *sheet = book.sheet(id);
    // The id is taken from the sheet that was found, not from the argument, so the text shows it
    // as the book writes it.
    if (sheet && !sheet->drawing.isEmpty())
        return QStringLiteral("%1 — %2").arg(sheet->id, sheet->drawing);
    return id;
}

// Drops blank labels and repeats and keeps the order of first appearance: К1, К1 with extra
// spaces, an empty one and К2 give "К1, К2". The list can therefore be shorter than the number of
// marks.
QString joinedLabels(const QStringList &labels)
{
    QStringList out;
    for (const QString &label : labels) {
        const QString t = label.simplified();
        if (!t.isEmpty() && !out.contains(t))
            out << t;
    }
    return out.join(QStringLiteral(", "));
}

// Lets writeProfiles show the stage column when a point names a stage, even if the result itself
// is not split by stages.
bool anyPointStage(const Book &book)
{
    for (const Route &route : book.routes)
        for (const Point &p : route.points)
            if (!p.stage.trimmed().isEmpty())
                return true;
    return false;
}

} // namespace

// Goes through the whole list on purpose so that the last match wins. The pointer leads into the
// book's own list and holds only while that list is left alone.
const Item *lastItem(const Book &book, int no)
{
    const Item *found = nullptr;
    for (const Item &item : book.items)
        if (item.no == no)
            found = &item;
    return found;
}

bool hasProfileDepths(const Book &book)
{
    for (const Route &route : book.routes)
        for (const Point &p : route.points)
            if (!p.depths.isEmpty())
                return true;
    return false;
}

// Each row becomes one line of the places sheet, and the item, manhole and stage formulas sum
// these lines, so the quantities here must agree with the computed ones.
QList<PlaceRow> placeRows(const Book &book, const Result &result)
{
    QList<PlaceRow> rows;
    for (const Item &item : book.items) {
        // An item measured from the pipes takes its quantity from the pipes sheet, so its places
        // are not listed as counted ones.
        if (!item.qtyFrom.isEmpty())
            continue;
        for (const ItemPlace &place : item.places) {
            if (place.points.isEmpty())
                continue;
            PlaceRow row;
            row.itemNo = item.no;
            row.itemName = item.name;
            row.sheet = sheetText(book, place.sheet);
            // The stage is filled only in a staged result. A place without one gets the name for
            // no stage, so that the cell has a text a stage criterion can match.
            if (result.staged) {
                row.stage = normalizeStage(place.stage);
                if (row.stage.isEmpty())
                    row.stage = noStage();
            }
            row.basis = QStringLiteral("броено на чертежа");
            // The marked points are what is counted, not the labels, which may be missing or
            // repeated.
            row.quantity = double(place.points.size());
            row.labels = joinedLabels(place.labels);
            rows << row;
        }
    }
    // Derived counts multiply the positions of another component by a factor: 2 for each of 7
    // positions gives 14. They have no labels, and the name stays empty when no item has the
    // number.
    for (const MarkSet &mark : result.marks) {
        PlaceRow row;
        row.itemNo = mark.itemNo;
        if (const Item *item = lastItem(book, mark.itemNo))
            row.itemName = item->name;
        row.sheet = sheetText(book, mark.sheet);
        row.stage = mark.stage;
        row.basis = QStringLiteral("по %1 на „%2“ — %3 места")
                        .arg(num(mark.factor, 3), mark.component, QString::number(mark.positions.size()));
        row.quantity = mark.factor * double(mark.positions.size());
        rows << row;
    }
    return rows;
}

// Must run before writeBill, which needs the filled rows to link the two sheets and may replace
// the quantity in column 7. That column is G in the bill's formulas, so it cannot move without
// changing rowFormula.
void writeItems(XlsxBook &xlsx, int sheet, const Book &book, const Result &result,
                const QList<PlaceRow> &places, ItemRows *rows)
{
    const WorkbookStyles &st = workbookStyles();
    writeHeader(xlsx, sheet,
                {QStringLiteral("№"), QStringLiteral("Част"), QStringLiteral("Мрежа"),
                 QStringLiteral("Група"), QStringLiteral("Наименование"), QStringLiteral("Мярка"),
                 QStringLiteral("К-во"), QStringLiteral("Лист"), QStringLiteral("Основание"),
                 QStringLiteral("Бележка"), QStringLiteral("Места на чертежа")},
                {6, 14, 22, 16, 60, 8, 10, 40, 40, 30, 30});
    // The numbers that really have lines on the places sheet. A counted item outside this set
    // keeps its plain quantity, because a sum over no lines would show 0.
    QSet<int> placed;
    for (const PlaceRow &place : places)
        placed.insert(place.itemNo);

    int r = 2;
    for (const Item &item : book.items) {
        const NetInfo &net = netInfo(item.net);
        // The bill row of this item, or null when the bill has none. Where it exists, its name and
        // quantity are used before the item's own.
        const Row *own = result.row(QStringLiteral("елемент: %1").arg(item.no));
        xlsx.setNumber(sheet, r, 1, item.no, st.text);
        writeText(xlsx, sheet, r, 2, net.title, st.text);
        writeText(xlsx, sheet, r, 3, net.name, st.text);
        const GroupInfo *group = findGroup(item.group);
        writeText(xlsx, sheet, r, 4, group ? group->title : item.group, st.text);
        writeText(xlsx, sheet, r, 5, own ? own->name : item.name, st.text);
        writeText(xlsx, sheet, r, 6, item.unit, st.text);

        // The source follows the same rules as itemShareFormula: the places sheet by item number,
        // the pipes sheet by network name, or the pipes sheet by part. A change to one must be
        // made in the other, or the stages will not add up to the item.
        std::optional<QString> match;
        QString sumColumn;
        QString matchColumn;
        QString sheetName = pipesSheet();
        int decimals = 2;
        if (item.qtyFrom.isEmpty() && placed.contains(item.no)) {
            sheetName = placesSheet();
            sumColumn = QStringLiteral("E");
            matchColumn = QStringLiteral("A");
            match = QString::number(item.no);
            // Units that are counted are rounded to whole pieces, so a derived 2.4 shows as 2;
            // other units keep two decimals.
            decimals = countedUnit(item.unit) ? 0 : 2;
        } else if (item.qtyFrom == QStringLiteral("мрежата")) {
            sumColumn = QStringLiteral("F");
            matchColumn = QStringLiteral("C");
            match = criterion(net.name);
        } else if (!item.qtyFrom.isEmpty()) {
            sumColumn = QStringLiteral("F");
            matchColumn = QStringLiteral("D");
            match = criterion(item.qtyFrom == QStringLiteral("водопровод") ? QStringLiteral("Водопровод")
                                                                            : QStringLiteral("Канализация"));
        }
        // The column alone is not enough: a network name too long for a criterion leaves the match
        // empty, and the item then gets a plain number.
        if (!sumColumn.isEmpty() && match) {
            // The value stored beside the formula. Without a bill row a counted item falls back to
            // its stated quantity, while one measured from the pipes has nothing to fall back on
            // and gets 0.
            const double cached = own ? own->quantity : (item.qtyFrom.isEmpty() ? item.qty : 0.0);
            xlsx.setFormula(sheet, r, 7,
                            QStringLiteral("ROUND(SUMIFS(%1,%2,%3),%4)")
                                .arg(columnRef(sheetName, sumColumn), columnRef(sheetName, matchColumn), *match,
                                     QString::number(decimals)),
                            cached, st.number);
        } else {
            // The bill's own quantity where it has the row: a stated "бр."
            // quantity of 2,4 is 2 there, and the bill refers to this cell.
            xlsx.setNumber(sheet, r, 7, own ? own->quantity : item.qty, st.number);
        }

        writeText(xlsx, sheet, r, 8, sourceText(item.file, item.page), st.text);
        writeText(xlsx, sheet, r, 9, item.basis, st.text);
        writeText(xlsx, sheet, r, 10, item.note, st.text);
        // Gathers the places by sheet: 4 and 3 points on В1 and 2 on В2 become "В1: 7; В2: 2". Ids
        // that keyEqual takes as the same share one entry under the first spelling, and a sheet
        // whose places have no points is still listed with 0.
        QStringList sheets;
        QList<int> counts;
        for (const ItemPlace &place : item.places) {
            // Stays -1 until a sheet already listed matches; otherwise a new entry is added to
            // both lists, which must keep the same length and order.
            qsizetype at = -1;
            for (qsizetype i = 0; i < sheets.size(); ++i)
                if (keyEqual(sheets.at(i), place.sheet)) {
                    at = i;
                    break;
                }
            if (at < 0) {
                sheets << place.sheet;
                counts << 0;
                at = sheets.size() - 1;
            }
            counts[at] += int(place.points.size());
        }
        QStringList parts;
        for (qsizetype i = 0; i < sheets.size(); ++i)
            parts << QStringLiteral("%1: %2").arg(sheets.at(i)).arg(counts.at(i));
        if (!item.qtyOf.isEmpty())
            parts << QStringLiteral("= ") + item.ofText();
        writeText(xlsx, sheet, r, 11, parts.join(QStringLiteral("; ")), st.text);
        // A repeated item number replaces the earlier row, so the bill links to the last one, just
        // as lastItem chooses it.
        rows->insert(item.no, r);
        ++r;
    }
}

// The column order is fixed by the formulas that read this sheet: A the item number, D the stage,
// E the quantity. Moving a column means changing writeItems and the bill's item and manhole
// formulas too.
void writePlaces(XlsxBook &xlsx, int sheet, const QList<PlaceRow> &places)
{
    const WorkbookStyles &st = workbookStyles();
    writeHeader(xlsx, sheet,
                {QStringLiteral("№ на реда"), QStringLiteral("Наименование"), QStringLiteral("Лист"),
                 QStringLiteral("Етап"), QStringLiteral("Бр."), QStringLiteral("Вид"),
                 QStringLiteral("Означения на чертежа")},
                {10, 60, 34, 12, 10, 34, 60});
    int r = 2;
    for (const PlaceRow &place : places) {
        // Written as a number and not as text, to suit the formulas, which look for it with a bare
        // number.
        xlsx.setNumber(sheet, r, 1, place.itemNo, st.text);
        writeText(xlsx, sheet, r, 2, place.itemName, st.text);
        writeText(xlsx, sheet, r, 3, place.sheet, st.text);
        writeText(xlsx, sheet, r, 4, place.stage, st.text);
        xlsx.setNumber(sheet, r, 5, place.quantity, st.number);
        writeText(xlsx, sheet, r, 6, place.basis, st.text);
        writeText(xlsx, sheet, r, 7, place.labels, st.text);
        ++r;
    }
}

// Writes one row per point, with the route's name and source repeated on each, so a row can be
// read or filtered by itself.
void writeProfiles(XlsxBook &xlsx, int sheet, const Book &book, const Result &result)
{
    const WorkbookStyles &st = workbookStyles();
    QStringList titles{QStringLiteral("Трасе"), QStringLiteral("Точка"), QStringLiteral("Съоръжение"),
                       QStringLiteral("Общо, m"), QStringLiteral("Частично, m"),
                       QStringLiteral("Кота терен"), QStringLiteral("Кота дъно тръба"),
                       QStringLiteral("Кота изкоп"), QStringLiteral("Дълбочина, m"),
                       QStringLiteral("Тръба до следващата"), QStringLiteral("Наклон"),
                       QStringLiteral("Траншея"), QStringLiteral("Бележка"), QStringLiteral("Лист")};
    QList<double> widths{16, 14, 28, 10, 10, 11, 16, 16, 13, 24, 9, 9, 30, 46};
    // Both extra columns depend on the whole book, not on one route, so that every row has the
    // same layout.
    const bool depths = hasProfileDepths(book);
    const bool stages = result.staged || anyPointStage(book);
    if (depths) {
        titles << QStringLiteral("Дълбочини на изкопа по профила, m");
        widths << 40;
    }
    writeHeader(xlsx, sheet, titles, widths, stages);
    // Fourteen columns are fixed. The depths, when present, take the 15th and push the stage to
    // the 16th; the header puts the stage last, so this number must change with the titles.
    const int stageColumn = depths ? 16 : 15;

    int r = 2;
    for (const Route &route : book.routes) {
        const QString source = sourceText(route.file, route.page);
        for (qsizetype k = 0; k < route.points.size(); ++k) {
            const Point &p = route.points.at(k);
            writeText(xlsx, sheet, r, 1, route.name, st.text);
            writeText(xlsx, sheet, r, 2, p.name, st.text);
            writeText(xlsx, sheet, r, 3, p.structure, st.text);
            xlsx.setNumber(sheet, r, 4, p.station, st.number);
            // A missing value leaves an empty styled cell, so it cannot be mistaken for a measured
            // 0. The terrain level and the slope below work the same way.
            if (p.hasPartial)
                xlsx.setNumber(sheet, r, 5, p.partial, st.number);
            else
                xlsx.setStyle(sheet, r, 5, st.text);
            if (p.hasTerrain)
                xlsx.setNumber(sheet, r, 6, p.terrain, st.number);
            else
                xlsx.setStyle(sheet, r, 6, st.text);
            // pairText gives one text for the whole cell, so these three columns hold text that
            // formulas cannot sum as numbers.
            writeText(xlsx, sheet, r, 7, pairText(p.invert, 2), st.text);
            writeText(xlsx, sheet, r, 8, pairText(p.bottom, 2), st.text);
            writeText(xlsx, sheet, r, 9, pairText(p.depth, 2), st.text);
            writeText(xlsx, sheet, r, 10, p.pipe, st.text);
            if (p.hasSlope)
                xlsx.setNumber(sheet, r, 11, p.slope, st.three);
            else
                xlsx.setStyle(sheet, r, 11, st.text);
            // A point without its own trench shows the one of its route.
            writeText(xlsx, sheet, r, 12, p.trench.trimmed().isEmpty() ? route.trench : p.trench,
                      st.text);
            // The mark for a shared excavation goes in front of the point's note and stands alone
            // when there is no note.
            QString note = p.note;
            if (p.shared)
                note = note.isEmpty() ? QStringLiteral("общ изкоп")
                                      : QStringLiteral("общ изкоп · ") + note;
            writeText(xlsx, sheet, r, 13, note, st.text);
            writeText(xlsx, sheet, r, 14, source, st.text);
            // Points without written depths still get a styled empty cell, because the column
            // exists as soon as one point in the book has them.
            if (depths) {
                QStringList list;
                for (double d : p.depths)
                    list << num(d, 3);
                writeText(xlsx, sheet, r, 15, list.join(QStringLiteral("; ")), st.text);
            }
            if (stages) {
                // A point's stage holds from it to the next point; the last
                // point begins no stretch.
                QString stage;
                // A route of three points shows a stage on the first two, and a route of one point
                // shows none. A point that names no stage takes the one of its route.
                if (k + 1 < route.points.size())
                    stage = p.stage.trimmed().isEmpty() ? normalizeStage(route.stage) : p.stage;
                writeText(xlsx, sheet, r, stageColumn, stage, st.text);
            }
            ++r;
        }
    }
}

void writeTrenches(XlsxBook &xlsx, int sheet, const Book &book)
{
    const WorkbookStyles &st = workbookStyles();
    writeHeader(xlsx, sheet,
                {QStringLiteral("Траншея"), QStringLiteral("Описание"), QStringLiteral("Лист"),
                 QStringLiteral("Ширина B, m"), QStringLiteral("Подложка, cm"),
                 QStringLiteral("Пясък над тръбата, cm"), QStringLiteral("Обратна засипка"),
                 QStringLiteral("Засипка от"), QStringLiteral("Укрепване"),
                 QStringLiteral("Укрепва се над, m"), QStringLiteral("Приспадане отгоре, m"),
                 QStringLiteral("Ръчен изкоп, %"), QStringLiteral("Бележка")},
                {9, 34, 46, 30, 10, 12, 40, 11, 11, 11, 12, 9, 30});
    int r = 2;
    for (const Trench &t : book.trenches) {
        writeText(xlsx, sheet, r, 1, t.id, st.text);
        writeText(xlsx, sheet, r, 2, t.name, st.text);
        // An assumed trench that still names a file shows that source; the words for an assumption
        // appear only when there is no file to point to.
        writeText(xlsx, sheet, r, 3,
                  t.assumed && t.file.isEmpty() ? QStringLiteral("по допускане")
                                                : sourceText(t.file, t.page),
                  st.text);
        writeText(xlsx, sheet, r, 4, t.widthText(), st.text);
        // The bedding is kept in metres and shown in centimetres, as the title says: 0.1 becomes
        // 10. The sand cover below is converted the same way.
        xlsx.setNumber(sheet, r, 5, t.bedding * 100, st.number);
        // A negative cover stands for no value and shows a dash, while 0 is a real value and is
        // shown as 0.
        writeText(xlsx, sheet, r, 6, t.sandOver >= 0 ? num(t.sandOver * 100, 2) : QStringLiteral("—"),
                  st.text);
        writeText(xlsx, sheet, r, 7, t.backfill, st.text);
        // The same flag decides in haulFormula whether the backfill is taken off the soil to be
        // hauled away.
        writeText(xlsx, sheet, r, 8,
                  t.backfillFromExcavation ? QStringLiteral("изкопа") : QStringLiteral("доставка"),
                  st.text);
        writeText(xlsx, sheet, r, 9, shoringName(t.shoring), st.text);
        xlsx.setNumber(sheet, r, 10, t.shoringFrom, st.number);
        xlsx.setNumber(sheet, r, 11, t.topCut, st.number);
        // A percentage on the scale of 0 to 100, not a fraction; trenchFormula divides by 100 when
        // it splits the excavation into machine and manual work.
        xlsx.setNumber(sheet, r, 12, t.manualPct, st.number);
        writeText(xlsx, sheet, r, 13, t.note, st.text);
        ++r;
    }
}

} // namespace vik
