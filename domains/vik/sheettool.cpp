// set_vik_sheet: calibrates one page of an attached PDF as a plan sheet of
// the water and sewer book, by its written scale or by two points, with an
// optional check against a length written on the drawing.
#include "agent/tools/jsonschema.h"
#include "domains/kol/measuring.h"
#include "domains/kol/num.h"
#include "domains/kol/plainbook.h"
#include "domains/kol/scale.h"
#include "domains/vik/document.h"
#include "domains/vik/numbers.h"
#include "domains/vik/sheetaccess.h"
#include "domains/vik/toolframe.h"
#include "domains/vik/toolhelpers.h"
#include "domains/vik/toolinput.h"
#include "domains/vik/tools.h"
#include "orders/orderstore.h"

#include <QJsonArray>
#include <QLineF>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace {

// Two points closer than this (pt) give too coarse a calibration.
constexpr double kMinSheetPointDistance = 5;

// Half away from zero to 0.1.
double roundTenth(double x)
{
    // For example 595.276 becomes 5952.76, rounds to 5953 and gives 595.3.
    return std::round(x * 10) / 10;
}


// What either way of calibrating hands to run, which copies mpp and scale into the sheet and opens
// the calibration text with method. It is filled only on success.
struct SheetCalibration
{
    // Metres on the ground for one PDF point. Zero means not set yet; run divides by it for the
    // reply, so a successful calibration must leave it above zero.
    double mpp = 0;
    int scale = 0; // N of 1:N; 0 when the calibration gives no whole scale
    QString method;
};

// Calibrates from a known distance: 50 m between points 200 pt apart give 0.25 m/pt. The page size
// must already be checked, since the points are judged against it. On failure the calibration is
// left untouched and *error holds the sentence.
bool calibrateByPoints(const QJsonObject &input, const QSizeF &page, SheetCalibration *c, QString *error)
{
    const double meters = input.value(QStringLiteral("meters")).toDouble(0);
    QPolygonF points;
    if (!vik::parsePlanPoints(input.value(QStringLiteral("points")), &points)
        || points.size() != 2 || !(meters > 0)) {
        *error = QStringLiteral("За калибрация по точки: points — две точки, meters — разстоянието "
                                "в метри.");
        return false;
    }
    // The bounds of every calibration: points on the page, a real distance.
    *error = kol::pointsOffPage(points, page);
    // An empty text means no problem, so the distance is judged only when the points lie on the
    // page and the first problem found is the one reported.
    if (error->isEmpty())
        *error = kol::metersProblem(QStringLiteral("meters"), meters);
    if (!error->isEmpty())
        return false;
    const double d = QLineF(points.at(0), points.at(1)).length();
    // This also keeps the division below away from zero. On a 5 pt base a misplacement of 1 pt
    // shifts the scale by 20 %, on a 500 pt base by 0.2 %.
    if (d < kMinSheetPointDistance) {
        *error = QStringLiteral("Точките са твърде близо (%1 pt) — вземи дълъг участък.")
                     .arg(vik::num(d, 2));
        return false;
    }
    // The factor keeps full precision; only the text is rounded.
    c->mpp = meters / d;
    c->method = QStringLiteral("по две точки: %1 pt = %2 m").arg(vik::num(d, 2), vik::num(meters, 3));
    // The ratio to the 1:1 factor is the N of 1:N. A ratio of 498.2 rounds to 498, off by 0.04 %,
    // and is kept; 20.3 is 1.5 % away from 20 and gives 0. Rounding moves the ratio by at most
    // 0.5, so the 1 % limit only matters for ratios up to about 50.
    const double r = c->mpp / kol::metersPerPointForScale(1);
    const double n = std::round(r);
    // The range is tested before the cast, because converting a double that does not fit in an int
    // is undefined. mpp is not snapped to the whole scale: it stays as measured.
    c->scale = n >= 1 && n <= std::numeric_limits<int>::max() && std::abs(r - n) / r < 0.01
        ? static_cast<int>(n)
        : 0;
    return true;
}

// Calibrates from the written scale. The pattern is not tied to the ends of the text, so „М 1:500“
// and „1 : 500“ both give 500. A missing scale reads as empty text, does not match and ends in the
// sentence that names both ways to calibrate.
bool calibrateByScale(const QJsonObject &input, SheetCalibration *c, QString *error)
{
    static const QRegularExpression pattern(QStringLiteral("1\\s*:\\s*(\\d+)"));
    const QRegularExpressionMatch m = pattern.match(input.value(QStringLiteral("scale")).toString());
    bool ok = false;
    // Read as 64 bits so that 3000000000 is still a number and is refused by the int limit below;
    // a longer run of digits that overflows even this clears ok. 1:0 is refused as well, as it
    // would give no length per point.
    const qlonglong n = m.hasMatch() ? m.captured(1).toLongLong(&ok) : 0;
    if (!ok || n < 1 || n > std::numeric_limits<int>::max()) {
        *error = QStringLiteral("Посочи scale („1:500“) или points + meters.");
        return false;
    }
    c->scale = static_cast<int>(n);
    c->mpp = kol::metersPerPointForScale(c->scale);
    c->method = QStringLiteral("по мащаба 1:%1").arg(c->scale);
    return true;
}

// The tool has no fields: the book, the calibration and the reply live inside run. The checks made
// in run itself all come before its first change to the book, so a refused call never leaves a
// half-updated sheet behind.
class SetVikSheetTool final : public VikTool
{
public:
    QString name() const override { return QStringLiteral("set_vik_sheet"); }
    QString icon() const override { return QStringLiteral("square_foot"); }

    // Works on raw input that nothing has checked yet: a drawing that is missing or not a string
    // falls back to the file name.
    QString title(const QJsonObject &input) const override
    {
        const QJsonValue drawing = input.value(QStringLiteral("drawing"));
        return QStringLiteral("Калибрира „%1“")
            .arg(drawing.isString() ? drawing.toString()
                                    : input.value(QStringLiteral("file")).toString());
    }

    QString description() const override
    {
        return QStringLiteral(
            "Калибрира лист, върху който ще има маркировки: ситуацията (участъците и "
            "съоръженията по трасетата) и монтажния план (броеното по възлите); дава му номер "
            "В1, В2… По надписания мащаб (scale „1:500“) или по две точки с известно "
            "разстояние (points + meters). ЗАДЪЛЖИТЕЛНО провери с check: краищата на участък с "
            "надписана дължина („L=41m“ между две шахти) и стойността ѝ в метри — разминаване "
            "над 2 % значи грешен мащаб. drawing: името на чертежа („Ситуация — канализация“). "
            "rotate: за легнал лист — същото завъртане, с което надписите се четат във "
            "view_drawing (270 или 90); потребителят вижда листа така, а координатите остават "
            "в pt на страницата. Всеки лист, върху който се чертае или брои, е отделен лист "
            "(ситуация част 1 и 2, монтажен план част 1 и 2). counted: false — на този лист "
            "нищо не се брои (ситуация само с трасетата, когато броенето е на монтажния план); "
            "тогава не се иска преглед парче по парче. Повторно извикване за същата страница я "
            "калибрира наново.");
    }

    // Only file and drawing are required, because a calibration comes either from scale or from
    // points with meters. That choice is left to run, which refuses a call that gives neither.
    QJsonObject schema() const override
    {
        QJsonObject rotate = JsonSchema::typed("integer", "Легнал лист: завъртането, с което се "
                                                          "четат надписите (както във view_drawing)");
        // run does not lean on this list: it stores every value other than 90, 180 and 270 as 0.
        rotate.insert(QStringLiteral("enum"), QJsonArray {0, 90, 180, 270});
        const QJsonObject check = vik::scaleCheckField(
            "Проверка: краищата на участък с надписана дължина и стойността ѝ",
            vik::pointsField("Двата края [[x, y], [x, y]] в pt"));
        return QJsonObject {
            {QStringLiteral("type"), QStringLiteral("object")},
            {QStringLiteral("properties"),
             QJsonObject {
                 {QStringLiteral("file"), vik::textField("Ситуацията (името на прикачения PDF)")},
                 {QStringLiteral("page"), vik::integerField(1, "Страница (по подразбиране 1)")},
                 {QStringLiteral("drawing"),
                  vik::textField("Името на чертежа: „Ситуация — канализация“")},
                 {QStringLiteral("scale"), vik::textField("Мащабът от надписа: „1:500“")},
                 {QStringLiteral("rotate"), rotate},
                 {QStringLiteral("points"),
                  vik::pointsField("Две точки с известно разстояние [[x, y], [x, y]] в pt — вместо "
                              "scale")},
                 {QStringLiteral("meters"), vik::numberField("Разстоянието между points, m")},
                 {QStringLiteral("counted"),
                  vik::booleanField("false — на този лист нищо не се брои (само трасетата)")},
                 {QStringLiteral("check"), check},
             }},
            {QStringLiteral("required"),
             QJsonArray {QStringLiteral("file"), QStringLiteral("drawing")}},
            {QStringLiteral("additionalProperties"), false},
        };
    }

    // The order matters: the book is loaded, the source and page are settled, the calibration is
    // computed and optionally checked, and only then is the sheet written, the book saved and the
    // reply built from the saved copy.
    ToolResult run(const QJsonObject &input, const ToolContext &context) override
    {
        vik::Book book;
        int version = 0;
        ToolResult refusal;
        // The version received here goes unchanged to saveVikBook at the end, so the loaded book
        // and its version must stay together.
        if (!vik::openForWriting(context, false, &book, &version, &refusal))
            return refusal;

        QString file;
        int page = 1;
        QString error;
        if (!vik::readSource(input, context, &file, &page, &error))
            return ToolResult::error(error);
        const QJsonObject record = context.store->findInput(context.orderId, file);
        // A record without a format reads as empty text and is refused by the same test.
        if (record.value(QStringLiteral("format")).toString() != QLatin1String("pdf"))
            return ToolResult::error(
                QStringLiteral("„%1“ не е PDF — ситуацията трябва да е PDF.").arg(file));
        const QString path = vik::inputPath(context.store, context.orderId,
                                            record.value(QStringLiteral("file")).toString(), &error);
        if (path.isEmpty())
            return ToolResult::error(error);
        // With a single file the cache saves no reading here; it brings the size limit and the
        // error sentences of the shared way of opening.
        vik::CallDrawings drawings;
        const auto pdf = drawings.open(path, &error);
        if (!pdf)
            return ToolResult::error(error);
        // The page must be read before calibrating: its size bounds the points of the calibration
        // and of the check, and is stored for a sheet that is not counted. The negated comparisons
        // also refuse a size that is not a number.
        const kol::PageInfo box = pdf->pageInfo(page - 1);
        if (box.page < 0 || !(box.size.width() > 0) || !(box.size.height() > 0))
            return ToolResult::error(QStringLiteral("„%1“ няма страница %2.").arg(file, QString::number(page)));

        // Line breaks and repeated spaces collapse to one space, so the name stays on one line; a
        // name of spaces alone becomes empty and is refused.
        const QString drawing = input.value(QStringLiteral("drawing")).toString().simplified();
        if (drawing.isEmpty())
            return ToolResult::error(
                QStringLiteral("drawing — името на чертежа („Ситуация — канализация“)."));

        SheetCalibration c;
        // The mere presence of points decides. With both points and scale the points win, and
        // faulty points are refused rather than replaced by the scale.
        if (!(input.contains(QStringLiteral("points")) ? calibrateByPoints(input, box.size, &c, &error)
                                                        : calibrateByScale(input, &c, &error)))
            return ToolResult::error(error);

        QString checkText;
        bool checkOff = false;
        if (input.contains(QStringLiteral("check"))) {
            // A check that is not an object reads as an empty one, so it fails the test below
            // instead of being skipped.
            const QJsonObject check = input.value(QStringLiteral("check")).toObject();
            const double meters = check.value(QStringLiteral("meters")).toDouble(0);
            QPolygonF points;
            if (!vik::parsePlanPoints(check.value(QStringLiteral("points")), &points)
                || points.size() < 2 || !(meters > 0))
                return ToolResult::error(QStringLiteral("check: points — краищата на участък с "
                                                        "надписана дължина, meters — стойността ѝ."));
            QString bound = kol::pointsOffPage(points, box.size);
            if (bound.isEmpty())
                bound = kol::metersProblem(QStringLiteral("check.meters"), meters);
            if (!bound.isEmpty())
                return ToolResult::error(QStringLiteral("check: ") + bound);
            // The length is summed along all the points given, so a bent stretch can be checked
            // too. For example 232 pt at 0.1764 m/pt measure 40.92 m, to be compared with a
            // written 41.
            const vik::ScaleCheck sc =
                vik::scaleCheck(kol::plainPolylineLength(points) * c.mpp, meters);
            // The plus is added here for zero and above; a negative deviation gets no extra sign.
            checkText = QStringLiteral("участък %1 m → мерено %2 m (%3%4 %)")
                            .arg(vik::num(meters, 2), vik::num(sc.measured, 2),
                                 sc.deviation >= 0 ? QStringLiteral("+") : QString(),
                                 sc.deviationText());
            // A failed check does not stop the save: the sheet is stored with the deviation in its
            // calibration text and the reply carries a warning.
            checkOff = sc.off();
        }

        // The same page of the same input is the same sheet, under its id.
        kol::Sheet *sheet = nullptr;
        // Calibrating again updates the sheet in place and keeps its id, so records that name the
        // sheet by id still belong to it.
        for (kol::Sheet &s : book.sheets) {
            if (s.file == file && s.page == page) {
                sheet = &s;
                break;
            }
        }
        if (!sheet) {
            kol::Sheet made;
            made.id = book.nextSheetId();
            made.file = file;
            made.page = page;
            book.sheets.append(made);
            // Taken after the append, because growing the list may move its elements. The pointer
            // holds only while the list is left alone.
            sheet = &book.sheets.last();
        }
        sheet->drawing = drawing;
        sheet->scale = c.scale;
        sheet->mpp = c.mpp;
        // Unlike the name, scale and factor, the rotation changes only when it is sent:
        // calibrating again without rotate keeps the old one. A value such as 45 or -90 becomes 0.
        if (input.contains(QStringLiteral("rotate"))) {
            const int r = input.value(QStringLiteral("rotate")).toInt(0);
            sheet->rotation = r == 90 || r == 180 || r == 270 ? r : 0;
        }
        // The text replaces the earlier one, so an old check does not outlive a new calibration.
        // Without a check it reads, for example, „по мащаба 1:500 (без проверка)“.
        sheet->calibration = checkText.isEmpty() ? c.method + QStringLiteral(" (без проверка)")
                                                 : c.method + QStringLiteral("; ") + checkText;
        // Copied before the list of viewed pieces changes anything.
        const kol::Sheet saved = *sheet;

        // Without counted the viewing record stays as it was, even when the sheet is calibrated
        // again. A value that is not a boolean counts as true.
        if (input.contains(QStringLiteral("counted"))) {
            const QJsonValue v = input.value(QStringLiteral("counted"));
            const bool counted = v.isBool() ? v.toBool() : true;
            vik::Seen *seen = book.seenOf(saved.id);
            // Switching counting off creates the record if needed and refreshes the page size;
            // pieces already viewed are kept, so they are still there if counting is switched on
            // again.
            if (!counted) {
                if (!seen) {
                    vik::Seen made;
                    made.sheet = saved.id;
                    book.seen.append(made);
                    seen = &book.seen.last();
                }
                seen->width = roundTenth(box.size.width());
                seen->height = roundTenth(box.size.height());
                seen->notCounted = true;
            } else if (seen) {
                seen->notCounted = false;
                // A record without pieces has nothing left to say once the flag is cleared, so it
                // is removed. After that the seen pointer must not be used; the reply below looks
                // the record up anew.
                if (seen->regions.isEmpty())
                    book.seen.removeIf(
                        [&](const vik::Seen &s) { return vik::sameName(s.sheet, saved.id); });
            }
        }

        // Saved before the reply is put together, so the success text is never given for a book
        // that failed to save.
        ToolResult saveResult =
            saveVikBook(context, book, version, QStringLiteral("лист %1").arg(saved.id));
        if (saveResult.isError)
            return saveResult;

        ToolResult r;
        // All the parts go in through one arg call, which fills the places in a single pass: a
        // drawing name that contains „%3“ is not expanded again. The inverse helps when placing
        // points: 0.25 m/pt reads as 1 m = 4 pt.
        QString text = QStringLiteral("Лист %1 — „%2“ (%3): %4 m/pt (1 m = %5 pt), %6%7.")
                           .arg(saved.id, saved.drawing, vik::sourceText(saved.file, saved.page),
                                kol::num(saved.mpp, 8), vik::num(1 / saved.mpp, 2),
                                saved.calibration,
                                saved.rotation != 0
                                    ? QStringLiteral("; показва се завъртян на %1°").arg(saved.rotation)
                                    : QString());
        // A check that is off warns, a missing check asks for one, and a check within the limit
        // adds nothing.
        if (checkOff)
            text += QStringLiteral("\nВНИМАНИЕ: разминаване над 2 % — мащабът е грешен за този лист "
                                   "или точките не са краищата на участъка. Калибрирай по участъка "
                                   "(points + meters).");
        else if (checkText.isEmpty())
            text += QStringLiteral("\nПРОВЕРИ мащаба: пак set_vik_sheet с check — краищата на "
                                   "участък с надписана дължина и стойността ѝ.");
        text += QStringLiteral("\nСега посочи трасетата върху него с place_vik_route (sheet: „%1“), "
                               "а броеното — с mark_vik_items, парче по парче.")
                    .arg(saved.id);
        // Looked up in the book rather than in the input, so the note also appears when an earlier
        // call switched counting off.
        if (const vik::Seen *seen = book.seenOf(saved.id); seen && seen->notCounted)
            text += QStringLiteral("\nНа този лист не се брои (counted: false).");
        r.text = text;
        // The short line shows 1:N when a whole scale is known and falls back to metres per point
        // when the two points gave none.
        r.detail = QStringLiteral("%1 · %2").arg(
            saved.id, saved.scale >= 1 ? QStringLiteral("1:%1").arg(saved.scale)
                                       : kol::num(saved.mpp, 6) + QStringLiteral(" m/pt"));
        return r;
    }
};

} // namespace

namespace vik {

Tool *newSetVikSheetTool()
{
    // The tool is allocated here and the caller takes it over.
    return new SetVikSheetTool;
}

} // namespace vik
