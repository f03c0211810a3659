// The frame of the water and sewer workbook (sheets, styles, shared formula
// texts) and its three computed detail sheets: earthworks, pipes, manholes.
#include "domains/vik/xlsx.h"

#include "domains/vik/numbers.h"
#include "domains/vik/xlsxparts.h"

namespace vik {

namespace {

// Criteria and string literals of a formula may not be longer.
constexpr qsizetype MaxCriterion = 255;

// The base of the table cell styles; an empty number format leaves the default one in place.
XlsxStyle bordered(const QString &numFmt = {})
{
    XlsxStyle s;
    s.border = true;
    s.numFmt = numFmt;
    return s;
}

// A section with an empty route comes from the list of sections without profile and gets fixed
// text here, so the column is not left blank.
QString routeText(const Span &span)
{
    return span.route.isEmpty() ? QStringLiteral("без профил") : span.route;
}

// A section without profile shows its number before the label, since it has no route name to tell
// it apart.
QString sectionText(const Span &span)
{
    return span.route.isEmpty() ? QStringLiteral("№ %1 · %2").arg(span.stubNo).arg(span.label)
                                : span.label;
}

// The last section without profile of that number; null when none.
const Stub *stubOf(const Book &book, int no)
{
    // The loop runs on after a match on purpose, so when a number repeats the later entry wins.
    const Stub *found = nullptr;
    for (const Stub &stub : book.stubs)
        if (stub.no == no)
            found = &stub;
    return found;
}

} // namespace

// The sheet names are functions because the tab and the formulas that refer to it must use the
// same spelling; a name changed in one place only would break the sums.
QString earthworksSheet()
{
    return QStringLiteral("Земни работи");
}

QString pipesSheet()
{
    return QStringLiteral("Тръби");
}

QString manholesSheet()
{
    return QStringLiteral("Шахти");
}

QString itemsSheet()
{
    return QStringLiteral("Съоръжения и арматура");
}

QString placesSheet()
{
    return QStringLiteral("Места на броеното");
}

// Built once, on first use, and shared by all the writers, so the returned reference stays valid
// while the program runs.
const WorkbookStyles &workbookStyles()
{
    static const WorkbookStyles styles = [] {
        WorkbookStyles s;
        s.title.size = 13;
        s.title.bold = true;
        s.header = bordered();
        s.header.bold = true;
        s.header.fill = QStringLiteral("D9E1F2");
        s.header.align = 2;
        s.header.wrap = true;
        s.group = bordered();
        s.group.bold = true;
        s.group.fill = QStringLiteral("EEF2F8");
        s.text = bordered();
        s.text.wrap = true;
        s.number = bordered(QStringLiteral("#,##0.00"));
        s.three = bordered(QStringLiteral("0.000"));
        s.one = bordered(QStringLiteral("0.0"));
        s.alert = bordered(QStringLiteral("0.0"));
        s.alert.bold = true;
        s.alert.color = QStringLiteral("C00000");
        s.note.color = QStringLiteral("707070");
        s.note.wrap = true;
        s.heading.bold = true;
        s.plain.wrap = true;
        return s;
    }();
    return styles;
}

// Refers to a whole column, so the formulas need not know how many rows were written. The header
// cell falls inside the range too, but SUMIFS passes over text in the column it sums.
QString columnRef(const QString &sheet, const QString &column)
{
    return QStringLiteral("%1!%2:%2").arg(XlsxBook::quoteSheet(sheet), column);
}

// Inside a formula a quote mark is written twice, so the text 1" becomes "1""" with its outer
// quotes.
QString formulaText(const QString &text)
{
    QString t = text;
    t.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + t + QLatin1Char('"');
}

// Makes a SUMIFS condition that matches the text literally: Ø110 PVC* becomes "=Ø110 PVC~*". Null
// means the text is too long to be a criterion, and the caller then has to do without a live
// formula.
std::optional<QString> criterion(const QString &text)
{
    // Without the "=" a text such as "<1,5 m" would compare, and without the
    // "~" a pipe "Ø110 PVC*" would take every "Ø110 PVC…" pipe.
    QString t;
    t.reserve(text.size() + 4);
    t += QLatin1Char('=');
    for (const QChar c : text) {
        if (c == QLatin1Char('~') || c == QLatin1Char('*') || c == QLatin1Char('?'))
            t += QLatin1Char('~');
        t += c;
    }
    // The length is measured with the equals sign and the tildes, before formulaText() adds
    // quotes.
    if (t.size() > MaxCriterion)
        return std::nullopt;
    return formulaText(t);
}

// Gives the tail of a SUMIFS that narrows it to one stage, with its leading comma. No share means
// no narrowing and returns an empty string, which is a success; null is kept for a stage name too
// long to match.
std::optional<QString> stageCriterion(const StagePart *share, const QString &sheet,
                                      const QString &column)
{
    if (!share)
        return QString();
    const std::optional<QString> c = criterion(share->first);
    if (!c)
        return std::nullopt;
    return QStringLiteral(",%1,%2").arg(columnRef(sheet, column), *c);
}

// Sums one column of the earthworks sheet over the rows of a trench, and of a stage when a share
// is given. Column P for trench T1 gives SUMIFS over P:P where D:D equals T1. Null when either
// criterion cannot be written.
std::optional<QString> earthSum(const QString &column, const QString &trench,
                                const StagePart *share)
{
    const std::optional<QString> id = criterion(trench);
    // W is column 23, where writeEarthworks() puts the stage, as D is column 4 with the trench id.
    // Moving a column there means changing the letters here.
    const std::optional<QString> stage = stageCriterion(share, earthworksSheet(), QStringLiteral("W"));
    if (!id || !stage)
        return std::nullopt;
    return QStringLiteral("SUMIFS(%1,%2,%3%4)")
        .arg(columnRef(earthworksSheet(), column),
             columnRef(earthworksSheet(), QStringLiteral("D")), *id, *stage);
}

// Drops zeros only after a decimal point: 2.50 becomes 2.5 and 3.00 becomes 3, while 100 written
// without decimals keeps its zeros.
QString trimmedNumber(double value, int decimals)
{
    QString text = QString::number(value, 'f', decimals);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text;
}

// The lists are taken by value because the stage column is appended to them here. There must be a
// width for each title, as the loop reads both by the same index. The header fills row 1, so the
// writers begin their data at row 2.
void writeHeader(XlsxBook &xlsx, int sheet, QStringList titles, QList<double> widths, bool staged)
{
    if (staged) {
        titles << QStringLiteral("Етап");
        widths << 12;
    }
    const XlsxStyle &header = workbookStyles().header;
    for (int i = 0; i < titles.size(); ++i) {
        xlsx.setString(sheet, 1, i + 1, titles.at(i), header);
        xlsx.setWidth(sheet, i + 1, widths.at(i));
    }
    xlsx.freeze(sheet, 2, 1);
}

// An empty text sets only the style, so the cell keeps its border but stays truly blank instead of
// holding an empty string.
void writeText(XlsxBook &xlsx, int sheet, int row, int column, const QString &text,
               const XlsxStyle &style)
{
    if (text.isEmpty())
        xlsx.setStyle(sheet, row, column, style);
    else
        xlsx.setString(sheet, row, column, text, style);
}

// Writes one row per section, with a formula wherever a value follows from others in the row. The
// formulas name their cells by letter, so the column order is fixed: F is the pipe diameter, G the
// length, L the depth dug, M the width. Each formula is passed together with the value already
// computed for it, so a change to a rule has to be made both here and in the computation.
void writeEarthworks(XlsxBook &xlsx, int sheet, const Book &book, const Result &result)
{
    const WorkbookStyles &st = workbookStyles();
    QStringList titles{QStringLiteral("Трасе"), QStringLiteral("Участък"), QStringLiteral("Мрежа"),
                       QStringLiteral("Траншея"), QStringLiteral("Тръба"), QStringLiteral("D, m"),
                       QStringLiteral("L, m"), QStringLiteral("Дълбочина в началото, m"),
                       QStringLiteral("Дълбочина в края, m"), QStringLiteral("Средна, m"),
                       QStringLiteral("Приспадане отгоре, m"), QStringLiteral("За изкопа, m"),
                       QStringLiteral("B, m"), QStringLiteral("Подложка, m"),
                       QStringLiteral("Пясък над тръбата, m"), QStringLiteral("Изкоп, m³"),
                       QStringLiteral("Подложка, m³"), QStringLiteral("Пясък, m³"),
                       QStringLiteral("Тръба, m³"), QStringLiteral("Обратна засипка, m³"),
                       QStringLiteral("Укрепване, m²"), QStringLiteral("Бележка")};
    QList<double> widths{16, 24, 20, 9, 22, 7, 8, 11, 11, 9, 11, 9, 7, 9, 9, 10, 10, 10, 9, 11, 11, 30};
    writeHeader(xlsx, sheet, titles, widths, result.staged);

    int r = 2;
    for (const Span &span : result.spans) {
        const QString n = QString::number(r);
        // Null for a section that was not computed or whose trench is not in the book; both then
        // take the branch without earthworks.
        const Trench *trench = span.computed ? book.trench(span.trench) : nullptr;
        writeText(xlsx, sheet, r, 1, routeText(span), st.text);
        writeText(xlsx, sheet, r, 2, sectionText(span), st.text);
        writeText(xlsx, sheet, r, 3, netInfo(span.net).name, st.text);
        // The found trench's own id, so that the bill's criterion meets it
        // whatever spelling the route used.
        writeText(xlsx, sheet, r, 4, trench ? trench->id : QString(), st.text);
        writeText(xlsx, sheet, r, 5, span.pipe, st.text);
        // From millimetres to metres, since the volume formulas work in metres: 110 becomes 0.110.
        xlsx.setNumber(sheet, r, 6, span.dn / 1000.0, st.three);
        xlsx.setNumber(sheet, r, 7, span.length, st.number);
        QStringList notes;
        if (trench) {
            xlsx.setNumber(sheet, r, 8, span.depthStart, st.number);
            xlsx.setNumber(sheet, r, 9, span.depthEnd, st.number);
            xlsx.setFormula(sheet, r, 10, QStringLiteral("(H%1+I%1)/2").arg(n), span.depthMean, st.three);
            xlsx.setNumber(sheet, r, 11, trench->topCut, st.number);
            // The depth dug is the mean depth less the top layer, never below zero: a mean of 1.20
            // with 1.50 taken off gives 0.
            xlsx.setFormula(sheet, r, 12, QStringLiteral("MAX(0,J%1-K%1)").arg(n), span.depthCut, st.three);
            xlsx.setNumber(sheet, r, 13, span.width, st.number);
            xlsx.setNumber(sheet, r, 14, trench->bedding, st.number);
            // A negative value means no sand at all. Zero still means sand, up to the top of the
            // pipe.
            const bool sand = trench->sandOver >= 0;
            if (sand)
                xlsx.setNumber(sheet, r, 15, trench->sandOver, st.number);
            else
                xlsx.setString(sheet, r, 15, QStringLiteral("—"), st.text);
            // Width by depth by length: 0.90 × 1.50 × 10 gives 13.50 m³.
            xlsx.setFormula(sheet, r, 16, QStringLiteral("ROUND(M%1*L%1*G%1,2)").arg(n),
                            span.excavation, st.number);
            // The bedding cannot be thicker than the dig itself, hence the MIN; 0.10 m here gives
            // 0.90 m³.
            xlsx.setFormula(sheet, r, 17, QStringLiteral("ROUND(M%1*MIN(N%1,L%1)*G%1,2)").arg(n),
                            span.bedding, st.number);
            // Sand fills from the bedding to the set height over the pipe, but no higher than the
            // depth left, and the pipe's volume comes off. With a 0.20 pipe and 0.30 over it: 0.90
            // × MIN(0.50, 1.40) × 10 = 4.50, less 0.314 gives 4.19. Without sand the cell holds
            // the number 0, not a dash, because the backfill formula subtracts it.
            if (sand)
                xlsx.setFormula(sheet, r, 18,
                                QStringLiteral("ROUND(MAX(0,M%1*MIN(F%1+O%1,L%1-MIN(N%1,L%1))*G%1-S%1),2)")
                                    .arg(n),
                                span.sand, st.number);
            else
                xlsx.setNumber(sheet, r, 18, 0, st.number);
            // Left unrounded, because the sand and backfill formulas subtract it and round only
            // their own results.
            xlsx.setFormula(sheet, r, 19, QStringLiteral("PI()*F%1^2/4*G%1").arg(n), span.pipeVolume,
                            st.three);
            // What remains of the dig, continuing the same numbers: 13.50 - 0.90 - 4.19 - 0.314 =
            // 8.096, shown as 8.10. MAX keeps a shallow trench from giving a negative volume.
            xlsx.setFormula(sheet, r, 20, QStringLiteral("ROUND(MAX(0,P%1-Q%1-R%1-S%1),2)").arg(n),
                            span.backfill, st.number);
            // Both walls over the full length: 2 × 1.50 × 10 gives 30 m². A section that is not
            // shored gets a number as well, so the column stays numeric.
            if (span.shored)
                xlsx.setFormula(sheet, r, 21, QStringLiteral("ROUND(2*L%1*G%1,2)").arg(n), span.shoring,
                                st.number);
            else
                xlsx.setNumber(sheet, r, 21, 0, st.number);
            if (!span.depthBasis.isEmpty())
                notes << span.depthBasis;
            if (span.shored)
                notes << QStringLiteral("укрепен — двете стени");
        } else {
            // The cells are framed but left empty, so the row adds nothing to the sums. Pipe and
            // length are still listed, and the note gives the reason.
            for (int c = 8; c <= 21; ++c)
                xlsx.setStyle(sheet, r, c, st.text);
            notes << QStringLiteral("без земни работи: %1").arg(span.note);
        }
        writeText(xlsx, sheet, r, 22, notes.join(QStringLiteral(" · ")), st.text);
        // The stage column exists only when the result is staged, matching the title that
        // writeHeader() appended.
        if (result.staged)
            writeText(xlsx, sheet, r, 23, span.stage, st.text);
        ++r;
    }
}

// Lists all sections, including those without earthworks, with where each length comes from. The
// source is the route's profile for a section on a route, and the stub's own record for the rest.
void writePipes(XlsxBook &xlsx, int sheet, const Book &book, const Result &result)
{
    const WorkbookStyles &st = workbookStyles();
    QStringList titles{QStringLiteral("Трасе"), QStringLiteral("Участък"), QStringLiteral("Мрежа"),
                       QStringLiteral("Част"), QStringLiteral("Тръба"), QStringLiteral("L, m"),
                       QStringLiteral("Дължината е от"), QStringLiteral("Лист")};
    QList<double> widths{16, 30, 22, 14, 26, 10, 16, 46};
    writeHeader(xlsx, sheet, titles, widths, result.staged);

    int r = 2;
    for (const Span &span : result.spans) {
        const NetInfo &net = netInfo(span.net);
        writeText(xlsx, sheet, r, 1, routeText(span), st.text);
        writeText(xlsx, sheet, r, 2, sectionText(span), st.text);
        writeText(xlsx, sheet, r, 3, net.name, st.text);
        writeText(xlsx, sheet, r, 4, net.title, st.text);
        writeText(xlsx, sheet, r, 5, span.pipe, st.text);
        xlsx.setNumber(sheet, r, 6, span.length, st.number);
        QString from = QStringLiteral("профила");
        QString source;
        if (!span.route.isEmpty()) {
            // A route that is not in the book leaves the source cell blank; the row is still
            // written.
            if (const Route *route = book.route(span.route))
                source = sourceText(route->file, route->page);
        } else if (const Stub *stub = stubOf(book, span.stubNo)) {
            // For several equal pieces the text shows how the length was made up, such as 3 pieces
            // of 2.50 m; for a single piece the basis alone is enough.
            from = stub->count < 2 ? stub->how
                                   : QStringLiteral("%1 — %2 × %3 m")
                                         .arg(stub->how)
                                         .arg(stub->count)
                                         .arg(num(stub->length, 2));
            source = sourceText(stub->file, stub->page);
        }
        writeText(xlsx, sheet, r, 7, from, st.text);
        writeText(xlsx, sheet, r, 8, source, st.text);
        if (result.staged)
            writeText(xlsx, sheet, r, 9, span.stage, st.text);
        ++r;
    }
}

// One row per structure, with the depth worked out in the sheet from the two levels in E and F, so
// correcting a level there updates both the depth and its class.
void writeManholes(XlsxBook &xlsx, int sheet, const Result &result)
{
    const WorkbookStyles &st = workbookStyles();
    QStringList titles{QStringLiteral("Шахта"), QStringLiteral("Вид"), QStringLiteral("Част"),
                       QStringLiteral("Трасе"), QStringLiteral("Кота терен"),
                       QStringLiteral("Кота дъно тръба"), QStringLiteral("Дълбочина, m"),
                       QStringLiteral("До, m")};
    QList<double> widths{14, 34, 14, 24, 11, 11, 11, 9};
    writeHeader(xlsx, sheet, titles, widths, result.staged);

    int r = 2;
    for (const Structure &s : result.structures) {
        const QString n = QString::number(r);
        writeText(xlsx, sheet, r, 1, s.name, st.text);
        writeText(xlsx, sheet, r, 2, s.kind, st.text);
        writeText(xlsx, sheet, r, 3, netInfo(s.net).title, st.text);
        writeText(xlsx, sheet, r, 4, s.routes.join(QStringLiteral(", ")), st.text);
        // A class above zero marks a structure with a usable depth. Classes go up in steps of 0.5
        // m, and the tiny amount taken off in the formula keeps a depth of exactly 1.5 from
        // slipping into 2.0 through floating-point noise.
        if (s.depthClass > 0) {
            xlsx.setNumber(sheet, r, 5, s.terrain, st.number);
            xlsx.setNumber(sheet, r, 6, s.invert, st.number);
            // The stored value is rounded like the formula, so the two agree.
            xlsx.setFormula(sheet, r, 7, QStringLiteral("ROUND(E%1-F%1,2)").arg(n), round2(s.depth),
                            st.number);
            // The class of the unrounded depth, as the computation takes it:
            // 101,503 over 100,00 is 1,503 m and goes to 2,0.
            xlsx.setFormula(sheet, r, 8, QStringLiteral("CEILING(E%1-F%1-0.000000001,0.5)").arg(n),
                            s.depthClass, st.number);
        } else {
            for (int c = 5; c <= 7; ++c)
                xlsx.setStyle(sheet, r, c, st.text);
            // Without a depth the class is a plain 0, which no real class uses, while the levels
            // and the depth stay blank.
            xlsx.setNumber(sheet, r, 8, 0, st.number);
        }
        if (result.staged)
            writeText(xlsx, sheet, r, 9, s.stage, st.text);
        ++r;
    }
}

// Adds the sheets first, which fixes their order and indexes, and fills them afterwards. The bill
// is the first sheet but is written last, because it needs the item rows that writeItems()
// reports.
XlsxBook buildXlsx(const Book &book, const Result &result, const QString &objectName)
{
    // Collected before the sheets are added, since an empty list means the sheet of places is left
    // out.
    const QList<PlaceRow> places = placeRows(book, result);
    XlsxBook xlsx;
    const int bill = xlsx.addSheet(QStringLiteral("КС"));
    const int earth = xlsx.addSheet(earthworksSheet());
    const int pipes = xlsx.addSheet(pipesSheet());
    const int manholes = xlsx.addSheet(manholesSheet());
    const int items = xlsx.addSheet(itemsSheet());
    // -1 stands for no such sheet; the later calls test for it before writing to the sheet or
    // letting the bill know it exists.
    const int placesIndex = places.isEmpty() ? -1 : xlsx.addSheet(placesSheet());
    const int profiles = xlsx.addSheet(QStringLiteral("Профили"));
    const int trenches = xlsx.addSheet(QStringLiteral("Траншеи"));

    writeEarthworks(xlsx, earth, book, result);
    writePipes(xlsx, pipes, book, result);
    writeManholes(xlsx, manholes, result);
    // Filled by writeItems() and read by writeBill(), so these two calls must keep their order.
    ItemRows itemRows;
    writeItems(xlsx, items, book, result, places, &itemRows);
    if (placesIndex >= 0)
        writePlaces(xlsx, placesIndex, places);
    writeProfiles(xlsx, profiles, book, result);
    writeTrenches(xlsx, trenches, book);
    writeBill(xlsx, bill, items, book, result, objectName, placesIndex >= 0, itemRows);
    return xlsx;
}

// The whole workbook is built in memory before the path is touched, so only the save can report an
// error here.
bool writeXlsx(const Book &book, const Result &result, const QString &objectName,
               const QString &path, QString *error)
{
    const XlsxBook xlsx = buildXlsx(book, result, objectName);
    return xlsx.save(path, error);
}

} // namespace vik
