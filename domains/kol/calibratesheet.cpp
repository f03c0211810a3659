/*
 * Calibrates one page of a drawing and records the factor, in metres per point, on a sheet of one
 * of four quantity books. The input's part picks the book; calibrateBook then loads it, resolves
 * the page, works out the factor, finds or adds the sheet and saves. The factor comes from two
 * points a known distance apart or from a written scale, and a check along a dimension may be
 * added to either. An error at any step before the save returns without writing. A check that
 * disagrees does not stop the save; it only changes the texts.
 */
#include "domains/kol/documents.h"
#include "domains/kol/drawingpages.h"
#include "domains/kol/drawingtools.h"
#include "domains/kol/measuring.h"
#include "domains/kol/num.h"
#include "domains/kol/regionstore.h"
#include "domains/kol/scale.h"

#include <QJsonArray>
#include <QLineF>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace kol {

// The number picks the book in run() and the key suffix in writesDocument(), so the two agree as
// long as both ask here. A missing or unknown part counts as 0, the structural book.
int quantityPart(const QJsonObject &input, const ToolContext &)
{
    const QString part = input.value(QStringLiteral("part")).toString();
    if (part == QLatin1String("arhitektura"))
        return 1;
    if (part == QLatin1String("darvo"))
        return 2;
    if (part == QLatin1String("metal"))
        return 3;
    return 0;
}

QString kolDocumentKey(const ToolContext &context)
{
    return context.orderId + QStringLiteral("/kol");
}

} // namespace kol

namespace {

// Points closer than this (pt) give too coarse a calibration.
constexpr double kMinCalibrationDistance = 5;
// A check or an implied scale within this share counts as matching.
constexpr double kTolerancePercent = 1;

// The factor found and how it was found.
struct Calibration
{
    // Metres per page point; multiplied by a length in points it gives metres.
    double mpp = 0;
    int scale = 0;            // N of 1:N, 0 when none
    QString method;
    QString check;            // empty without a valid check
    // Also false when there was no valid check, so it means something only while the check text is
    // not empty.
    bool checkOff = false;
};

// Descriptions hold Cyrillic and are read as UTF-8, while the type words are plain ASCII. A null
// description leaves the field out.
QJsonObject calibrationProperty(const char *type, const char *description)
{
    QJsonObject p{{QStringLiteral("type"), QString::fromLatin1(type)}};
    if (description)
        p.insert(QStringLiteral("description"), QString::fromUtf8(description));
    return p;
}

// Reads the first two points without testing the count, so the list must have passed twoPoints()
// first.
double pointDistance(const QPolygonF &points)
{
    return QLineF(points.at(0), points.at(1)).length();
}

// Exactly two points read from a point list.
bool twoPoints(const QJsonValue &value, QPolygonF *points)
{
    return kol::parsePolygonPoints(value, points) && points->size() == 2;
}

bool calibrateByPoints(const QJsonObject &input, const kol::DrawingPage &page, Calibration *c,
                       QString *error)
{
    const double meters = input.value(QStringLiteral("meters")).toDouble(0);
    QPolygonF points;
    // Written as a negated comparison so that a value which is not a number fails as well; missing
    // metres arrive here as 0.
    if (!twoPoints(input.value(QStringLiteral("points")), &points) || !(meters > 0)) {
        *error = QStringLiteral("За калибрация по точки: points — две точки, meters — разстоянието "
                                "в метри.");
        return false;
    }
    *error = kol::metersProblem(QStringLiteral("meters"), meters);
    // Asked only when the metres are in order, so the error names the first problem found.
    if (error->isEmpty())
        *error = kol::pointsOffPage(points, page.box.size);
    if (!error->isEmpty())
        return false;
    const double d = pointDistance(points);
    // An error of half a point is 10 % of a 5 pt distance but only 0.1 % of 500 pt. The limit also
    // keeps the division below away from zero.
    if (d < kMinCalibrationDistance) {
        *error = QStringLiteral("Точките са твърде близо (%1 pt) — вземи дълга кота.")
                     .arg(kol::num(d, 2));
        return false;
    }
    // A dimension of 6 m drawn 340 pt long gives 6 / 340 = 0.017647 m per point.
    c->mpp = meters / d;
    c->method = QStringLiteral("по две точки: %1 pt = %2 m").arg(kol::num(d, 2), kol::num(meters, 3));
    return true;
}

bool calibrateByScale(const QJsonObject &input, Calibration *c, QString *error)
{
    // Not anchored, so the scale is also found inside longer text and with spaces round the colon:
    // "план 1 : 50" gives 50.
    static const QRegularExpression scaleRe(QStringLiteral("1\\s*:\\s*(\\d+)"));
    const QRegularExpressionMatch m = scaleRe.match(input.value(QStringLiteral("scale")).toString());
    if (!m.hasMatch()) {
        *error = QStringLiteral("Посочи scale („1:50“) или points + meters.");
        return false;
    }
    bool fits = false;
    const int n = m.captured(1).toInt(&fits);
    c->scale = fits ? n : 0;
    c->mpp = kol::metersPerPointForScale(c->scale);
    c->method = QStringLiteral("по мащаба 1:%1").arg(c->scale);
    return true;
}

// A check along a dimension line; a malformed one is ignored.
void applyCheck(const QJsonObject &input, Calibration *c)
{
    const QJsonObject check = input.value(QStringLiteral("check")).toObject();
    const double expected = check.value(QStringLiteral("meters")).toDouble(0);
    QPolygonF points;
    if (!twoPoints(check.value(QStringLiteral("points")), &points)
        || !kol::metersProblem(QStringLiteral("meters"), expected).isEmpty())
        return;
    // Needs the factor already set: the points are measured with the new calibration and compared
    // with the written dimension.
    const double measured = c->mpp * pointDistance(points);
    const double deviation = (measured - expected) / expected * 100;
    // For a written 6 m that measures 6.09 m the deviation is +1.5 %, over the limit of 1 %; 5.97
    // m gives -0.5 % and passes.
    c->checkOff = std::abs(deviation) > kTolerancePercent;
    c->check = QStringLiteral("кота %1 m → %2 m (%3%4 %)")
                   .arg(kol::num(expected, 3), kol::num(measured, 3),
                        deviation >= 0 ? QStringLiteral("+") : QString(), kol::num(deviation, 2));
}

// The scale that a calibration by points implies, when it is a whole 1:N
// within the tolerance.
void impliedScale(const kol::DrawingPage &page, Calibration *c)
{
    const QSizeF size = page.box.size;
    // A scale that was given in the input is kept; only a calibration by points arrives here with
    // 0.
    if (c->scale != 0 || c->mpp <= 0 || page.box.page < 0 || size.width() <= 0
        || size.height() <= 0)
        return;
    // The ratio to the factor of 1:1 is the N of 1:N, usually not quite whole since the points are
    // picked on the drawing.
    const double r = c->mpp / kol::metersPerPointForScale(1);
    const double nearest = std::round(r);
    // A ratio of 50.02 is 0.04 % from 50 and gives 1:50; 20.4 is almost 2 % from 20 and leaves the
    // scale at 0. The upper bound keeps the conversion to int defined. The factor itself stays as
    // measured and is not rounded to the scale.
    if (nearest >= 1 && nearest <= std::numeric_limits<int>::max()
        && std::abs(r - nearest) / r < kTolerancePercent / 100)
        c->scale = int(nearest);
}

[[nodiscard]] bool readCalibration(const QJsonObject &input, const kol::DrawingPage &page,
                                   Calibration *c, QString *error)
{
    // The mere presence of points decides: a scale given beside them is not read, and malformed
    // points are an error, not a reason to fall back on the scale.
    const bool ok = input.contains(QStringLiteral("points")) ? calibrateByPoints(input, page, c, error)
                                                            : calibrateByScale(input, c, error);
    if (!ok)
        return false;
    if (input.contains(QStringLiteral("check")))
        applyCheck(input, c);
    // Runs after the check, which depends on the factor alone and not on the scale.
    impliedScale(page, c);
    return true;
}

// The sheet of the page (of the drawing, for a separate view), appended
// with the next free id when the book has none.
kol::Sheet &sheetOfPage(QList<kol::Sheet> &sheets, const kol::DrawingPage &page, bool separate,
                      const QString &drawing, const QString &nextId)
{
    // Without separate the first sheet of the page is taken whatever its drawing. If page 3 has
    // only Л1 "План", a separate call for "Детайл" matches nothing and adds a sheet, while a plain
    // call recalibrates Л1.
    for (kol::Sheet &s : sheets) {
        if (s.file == page.name && s.page == page.page
            && (!separate || s.drawing.compare(drawing, Qt::CaseInsensitive) == 0))
            return s;
    }
    // Only the id, file and page are filled in; the caller sets the drawing and the calibration
    // for new and found sheets alike.
    kol::Sheet added;
    added.id = nextId;
    added.file = page.name;
    added.page = page.page;
    sheets.append(added);
    // The reference points into the list, so it holds only until the list is next changed in size.
    return sheets.last();
}

QString answerText(const kol::Sheet &sheet, const kol::DrawingPage &page, const Calibration &c)
{
    QString text = QStringLiteral("Лист %1 — „%2“ (%3, стр. %4): %5 m/pt (1 pt = %6 cm), %7.")
                       .arg(sheet.id, sheet.drawing, page.name, QString::number(page.page),
                            kol::num(sheet.mpp, 8), kol::num(sheet.mpp * 100, 3), sheet.calibration);
    // Without a check the answer asks for one, with a failed check it warns, and with a good one
    // it adds nothing. The 1 % is written out in the text, so it has to follow kTolerancePercent.
    if (c.check.isEmpty())
        text += QStringLiteral("\nПРОВЕРИ калибрацията по дълга кота (calibrate_sheet с check или "
                               "measure_drawing).");
    else if (c.checkOff)
        text += QStringLiteral("\nВНИМАНИЕ: котата се разминава с над 1 % — мащабът е грешен или "
                               "котата е в други единици. Калибрирай по котата (points + meters).");
    return text;
}

// Loads the book of an order; the version comes back through the last argument.
template<typename B>
using BookLoader = B (*)(const OrderStore *, const QString &, int *);
// Takes the context, the book, the version that the loader gave and a short note naming the sheet.
template<typename B>
using BookSaver = ToolResult (*)(const ToolContext &, const B &, int, const QString &);

// The steps are the same for all four books; the type only has to offer a sheets list and
// nextSheetId().
template<typename B>
ToolResult calibrateBook(const QJsonObject &input, const ToolContext &context, BookLoader<B> load,
                         BookSaver<B> save)
{
    // Filled by the loader and passed to the saver unchanged, so the save refers to the state that
    // was read.
    int version = 0;
    B book = load(context.store, context.orderId, &version);
    // A page that is missing or not a whole number becomes page 1.
    const QJsonObject pageInput{{QStringLiteral("file"), input.value(QStringLiteral("file"))},
                                {QStringLiteral("page"), input.value(QStringLiteral("page")).toInt(1)}};
    kol::DrawingPage page;
    QString error;
    if (!kol::resolveDrawingPage(pageInput, context, book.sheets, &page, &error))
        return ToolResult::error(error);
    Calibration c;
    if (!readCalibration(input, page, &c, &error))
        return ToolResult::error(error);
    const bool separate = input.value(QStringLiteral("separate")).toBool(false);
    const QString drawing = input.value(QStringLiteral("drawing")).toString().trimmed();
    // The next free id is worked out before the call, since appending a sheet would change it, and
    // goes unused when the page already has its sheet.
    kol::Sheet &sheet = sheetOfPage(book.sheets, page, separate, drawing, book.nextSheetId());
    // All four fields are overwritten, so nothing of an earlier calibration remains. A plain call
    // with another drawing name also renames the sheet.
    sheet.drawing = drawing;
    sheet.scale = c.scale;
    sheet.mpp = c.mpp;
    // The stored text tells how the factor was found, followed by either the check with its
    // deviation or a remark that there was none.
    sheet.calibration = c.check.isEmpty() ? c.method + QStringLiteral(" (без проверка по кота)")
                                          : c.method + QStringLiteral("; ") + c.check;
    const kol::Sheet written = sheet;
    const ToolResult saved = save(context, book, version, QStringLiteral("лист %1").arg(written.id));
    // A failed save is returned as it came; after a successful one the saver's own result is
    // replaced by the answer below.
    if (saved.isError)
        return saved;
    ToolResult r;
    r.text = answerText(written, page, c);
    // A short form such as "Л1 · 1:50"; without a whole scale the factor in m/pt stands in its
    // place.
    r.detail = QStringLiteral("%1 · %2").arg(
        written.id, c.scale >= 1 ? QStringLiteral("1:%1").arg(c.scale)
                                 : kol::num(c.mpp, 6) + QStringLiteral(" m/pt"));
    return r;
}

} // namespace

QString CalibrateSheetTool::name() const
{
    return QStringLiteral("calibrate_sheet");
}

QString CalibrateSheetTool::description() const
{
    // The tolerance of 1 % and the sheet letters are spelled out here, so a change to
    // kTolerancePercent or to a book's nextSheetId() has to be carried over by hand.
    return QStringLiteral(
               "Калибрира лист (страница от прикачен PDF) и му дава означение (Л1, Л2…): по "
               "надписания мащаб (scale „1:50“) или по две точки с известно разстояние (points + "
               "meters). ЗАДЪЛЖИТЕЛНО провери с check: краищата на дълга кота и стойността ѝ в "
               "метри (котите обикновено са в cm — 600 → 6,0) — отклонение над 1 % е знак за "
               "грешен мащаб. drawing — името на чертежа (от заглавието). part — за коя част е "
               "листът: konstruktivna (листове Л1…), arhitektura (листове А1…), darvo — дървени "
               "конструкции (листове Д1…) или metal — метални конструкции (листове М1…)")
        + QStringLiteral(". ")
        + QStringLiteral(
               "Повторно извикване за същата страница я калибрира наново. separate: true — "
               "отделен лист за изглед в друг мащаб на същата страница (детайл 1:10 до плана "
               "1:100): листът се познава по drawing, всеки е със своята калибрация, а "
               "маркировките на изгледа се правят на неговия лист.");
}

QJsonObject CalibrateSheetTool::schema() const
{
    QJsonObject page = calibrationProperty("integer", nullptr);
    page.insert(QStringLiteral("minimum"), 1);
    QJsonObject part = calibrationProperty(
        "string", "Частта: konstruktivna (Л1…), arhitektura (А1…), darvo — дървени конструкции "
                  "(Д1…) или metal — метални конструкции (М1…)");
    // The words must match those in quantityPart() letter for letter, because it files any word it
    // does not know under the structural book.
    part.insert(QStringLiteral("enum"), QJsonArray{QStringLiteral("konstruktivna"),
                                                   QStringLiteral("arhitektura"),
                                                   QStringLiteral("darvo"), QStringLiteral("metal")});
    const QJsonObject check{
        {QStringLiteral("type"), QStringLiteral("object")},
        {QStringLiteral("description"),
         QStringLiteral("Проверка по кота: points (краищата) и meters (стойността ѝ)")},
        {QStringLiteral("properties"),
         QJsonObject{{QStringLiteral("points"), kol::pointsSchema(QStringLiteral("Краищата на котата"))},
                     {QStringLiteral("meters"), calibrationProperty("number", nullptr)}}},
        {QStringLiteral("required"), QJsonArray{QStringLiteral("points"), QStringLiteral("meters")}}};
    const QJsonObject props{
        {QStringLiteral("file"), calibrationProperty("string", nullptr)},
        {QStringLiteral("page"), page},
        {QStringLiteral("drawing"),
         calibrationProperty("string", "Името на чертежа, напр. „N06 Кофражен план кота +2,75“")},
        {QStringLiteral("part"), part},
        {QStringLiteral("scale"), calibrationProperty("string", "Мащабът, напр. „1:50“")},
        {QStringLiteral("separate"),
         calibrationProperty("boolean", "Отделен лист за изглед в друг мащаб на същата страница "
                                        "(по drawing)")},
        {QStringLiteral("points"), kol::pointsSchema(QStringLiteral("Две точки с известно разстояние"))},
        {QStringLiteral("meters"), calibrationProperty("number", "Разстоянието между points в метри")},
        {QStringLiteral("check"), check}};
    // Neither scale nor points with meters is marked as required, since either will do;
    // readCalibration() reports an input that has neither.
    return QJsonObject{{QStringLiteral("type"), QStringLiteral("object")},
                       {QStringLiteral("properties"), props},
                       {QStringLiteral("required"),
                        QJsonArray{QStringLiteral("file"), QStringLiteral("drawing")}},
                       {QStringLiteral("additionalProperties"), false}};
}

QString CalibrateSheetTool::writesDocument(const QJsonObject &input,
                                           const ToolContext &context) const
{
    // Indexed by the number from quantityPart(), so the order matters: part "darvo" is 2 and gives
    // the order id followed by "/kold".
    static const char *const kinds[] = {"kol", "kola", "kold", "kolm"};
    const int part = kol::quantityPart(input, context);
    if (part == 0)
        return kol::kolDocumentKey(context);
    return context.orderId + QLatin1Char('/') + QLatin1String(kinds[part]);
}

QString CalibrateSheetTool::icon() const
{
    return kol::familyIcon(name());
}

QString CalibrateSheetTool::title(const QJsonObject &input) const
{
    const QJsonValue drawing = input.value(QStringLiteral("drawing"));
    const QJsonValue file = input.value(QStringLiteral("file"));
    // The drawing name is preferred to the file name, and a value that is not a string is passed
    // over; with neither the quotes stay empty.
    const QString what = drawing.isString() ? drawing.toString()
        : file.isString()                   ? file.toString()
                                            : QString();
    return QStringLiteral("Калибрира „%1“").arg(what);
}

ToolResult CalibrateSheetTool::run(const QJsonObject &input, const ToolContext &context)
{
    // Comes first because each book is loaded by the id of the order.
    if (!kol::hasOrder(context))
        return ToolResult::error(kol::noOrderMessage());
    // Type, loader and saver must belong to the same book. A further part needs a case here, its
    // word in quantityPart() and in the schema, and its suffix in writesDocument().
    switch (kol::quantityPart(input, context)) {
    case 1:
        return calibrateBook<kol::ArhBook>(input, context, &kol::loadArh, &saveArhBook);
    case 2:
        return calibrateBook<kol::WoodBook>(input, context, &kol::loadWood, &saveWoodBook);
    case 3:
        return calibrateBook<kol::SteelBook>(input, context, &kol::loadSteel, &saveSteelBook);
    default:
        return calibrateBook<kol::Book>(input, context, &kol::loadBook, &saveKolBook);
    }
}
