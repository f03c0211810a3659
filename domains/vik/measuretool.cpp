// measure_route: the length of a polyline read from a plan sheet, in metres
// at the sheet's scale, with an optional check of the scale against a length
// written on the drawing. Opens no book and writes nothing.
#include "agent/tools/jsonschema.h"
#include "domains/kol/measuring.h"
#include "domains/kol/scale.h"
#include "domains/vik/numbers.h"
#include "domains/vik/toolframe.h"
#include "domains/vik/toolinput.h"
#include "domains/vik/tools.h"

#include <QJsonArray>
#include <QPolygonF>

namespace {


// run() is one chain of refusals followed by the text: order, source, scale, coordinates and check
// length are tested before anything is measured. The reply then gives the route length and, when
// check was sent, how far the same scale misses the written length.
class MeasureRouteTool final : public VikTool
{
public:
    QString name() const override { return QStringLiteral("measure_route"); }
    QString icon() const override { return QStringLiteral("straighten"); }
    QString title(const QJsonObject &) const override
    {
        return QStringLiteral("Мерене по ситуацията");
    }
    // Writes nothing: no document lock.
    QString writesDocument(const QJsonObject &, const ToolContext &) const override { return {}; }

    QString description() const override
    {
        return QStringLiteral(
            "Мери дължина по ситуацията, без да записва: точките на трасето в pt (от "
            "линийките на view_drawing; чупките на тръбата) и мащабът на листа (scale: 500 при "
            "1:500). Само за участък БЕЗ надписана дължина. Преди да мериш на нов лист, провери "
            "мащаба с check: двата края на участък с надписана дължина и стойността ѝ — "
            "отклонение над 2 % значи грешен мащаб или листът не е отпечатан в мащаба си.");
    }

    QJsonObject schema() const override
    {
        const QJsonObject check =
            vik::scaleCheckField(nullptr, vik::pointsField("Точки [[x, y], …] в pt", 2));
        // Only file, scale and points are required. Without check the length is still returned,
        // and run() adds a sentence that the scale was not verified.
        return QJsonObject {
            {QStringLiteral("type"), QStringLiteral("object")},
            {QStringLiteral("properties"),
             QJsonObject {
                 {QStringLiteral("file"), vik::textField("Листът (името на прикачения PDF)")},
                 {QStringLiteral("page"), vik::integerField(1, "Страница (по подразбиране 1)")},
                 {QStringLiteral("scale"), vik::integerField(1, "Мащабът на листа: 500 при 1:500")},
                 {QStringLiteral("points"), vik::pointsField("Точки [[x, y], …] в pt", 2)},
                 {QStringLiteral("check"), check},
             }},
            {QStringLiteral("required"),
             QJsonArray {QStringLiteral("file"), QStringLiteral("scale"), QStringLiteral("points")}},
            {QStringLiteral("additionalProperties"), false},
        };
    }

    ToolResult run(const QJsonObject &input, const ToolContext &context) override
    {
        if (!vik::hasOrder(context))
            return ToolResult::error(vik::noOrderMessage());
        QString file;
        int page = 1;
        QString error;
        if (!vik::readSource(input, context, &file, &page, &error))
            return ToolResult::error(error);
        // toInt(0) gives 0 for a missing value, for a string and for a fraction such as 500.5, so
        // the single test below 1 refuses these together with zero and negative scales.
        const int scale = input.value(QStringLiteral("scale")).toInt(0);
        if (scale < 1)
            return ToolResult::error(QStringLiteral("scale — мащабът на листа (500 при 1:500)."));
        // The route and the check section are measured with this one factor, so a deviation found
        // by the check holds for the route length as well.
        const double mpp = kol::metersPerPointForScale(scale);
        // No infinite or absurd coordinate reaches the lengths said: every
        // point must lie on a page (the largest page when its size is unknown).
        const auto offPage = [](const QString &field, const QJsonValue &value) {
            QPolygonF polygon;
            // Elements that are not pairs are passed over here, because this step judges only
            // positions. Whether enough points remain is decided by measureSegments through its ok
            // flag.
            for (const QJsonValue &point : value.toArray()) {
                const QJsonArray pair = point.toArray();
                if (pair.size() == 2)
                    polygon << QPointF(pair.at(0).toDouble(0), pair.at(1).toDouble(0));
            }
            const QString off = kol::pointsOffPage(polygon, QSizeF());
            return off.isEmpty() ? off : field + QStringLiteral(": ") + off;
        };
        // Without check this is an empty object, so the reads below see no points and 0 metres and
        // need no branch of their own.
        const QJsonObject checkInput = input.value(QStringLiteral("check")).toObject();
        // Both lists are tested before either is measured, and the field name in front of the
        // message tells which one to correct. When both are off the page, points is reported
        // first.
        for (const QString &off : {offPage(QStringLiteral("points"), input.value(QStringLiteral("points"))),
                                   offPage(QStringLiteral("check.points"), checkInput.value(QStringLiteral("points")))}) {
            if (!off.isEmpty())
                return ToolResult::error(off);
        }
        const double checkMeters = checkInput.value(QStringLiteral("meters")).toDouble(0);
        // Only a positive length is judged here. Zero, negative or missing metres are left to the
        // check branch further down, since they are an error only when check was sent.
        if (checkMeters > 0 && !kol::metersProblem(QStringLiteral("check.meters"), checkMeters).isEmpty())
            return ToolResult::error(kol::metersProblem(QStringLiteral("check.meters"), checkMeters));
        QStringList pieces;
        bool ok = false;
        const double total = vik::measureSegments(input.value(QStringLiteral("points")), &pieces, &ok, mpp);
        if (!ok)
            return ToolResult::error(QStringLiteral("Нужни са поне 2 точки [[x, y], …] в pt."));

        // The four texts go into one arg() call, which replaces the markers in a single pass, so a
        // file name containing something like %2 is not expanded.
        QString text = QStringLiteral("%1, 1:%2 — отсечки %3 m; общо %4 m.")
                           .arg(vik::sourceText(file, page), QString::number(scale),
                                pieces.join(QStringLiteral(" + ")), vik::num(total, 2));
        // The presence of the key decides, not its content: check sent as null or as an empty
        // object enters this branch and ends in the error below instead of passing as not given.
        if (input.contains(QStringLiteral("check"))) {
            const QJsonObject check = input.value(QStringLiteral("check")).toObject();
            bool checkOk = false;
            const double measured =
                vik::measureSegments(check.value(QStringLiteral("points")), nullptr, &checkOk, mpp);
            const double meters = check.value(QStringLiteral("meters")).toDouble(0);
            // Written as a negation so that a value that does not compare, such as NaN, is refused
            // too. The error drops the route length already put into text.
            if (!checkOk || !(meters > 0))
                return ToolResult::error(
                    QStringLiteral("check: точките на участък с надписана дължина и meters."));
            // A deviation beyond the limit is not an error result: the measured length is still
            // returned, with a warning in the text not to record it.
            const vik::ScaleCheck sc = vik::scaleCheck(measured, meters);
            text += QStringLiteral("\nПроверка на мащаба: мерено %1 m при надпис %2 m (%3%4 %)%5")
                        .arg(vik::num(measured, 2), vik::num(meters, 2),
                             sc.deviation > 0 ? QStringLiteral("+") : QString(), sc.deviationText(),
                             sc.off() ? QStringLiteral(" — НАД 2 %: мащабът не е верен за този лист "
                                                       "или точките не са краищата на участъка; не "
                                                       "записвай мереното.")
                                      : QStringLiteral(" — мащабът е верен."));
        } else {
            text += QStringLiteral(" Мащабът не е проверен — подай check с участък с надписана "
                                   "дължина.");
        }
        ToolResult r;
        r.text = text;
        // num() cuts trailing zeros, so 12.50 shows as "12,5 m".
        r.detail = vik::num(total, 2) + QStringLiteral(" m");
        return r;
    }
};

} // namespace

namespace vik {

// The class is local to its source file, so other code gets the tool only through this function,
// which keeps no pointer to the object it creates.
Tool *newMeasureRouteTool()
{
    return new MeasureRouteTool;
}

} // namespace vik
