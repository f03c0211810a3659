// view_vik_plan: one calibrated plan sheet, or a piece of it, with what the
// book has placed on it, for the model to check by eye. Writes nothing.
#include "agent/tools/jsonschema.h"
#include "domains/kol/scale.h"
#include "domains/vik/document.h"
#include "domains/vik/numbers.h"
#include "domains/vik/plangeometry.h"
#include "domains/vik/planpicture.h"
#include "domains/vik/sheetaccess.h"
#include "domains/vik/toolframe.h"
#include "domains/vik/tools.h"

#include <QBuffer>
#include <QJsonArray>

#include <algorithm>

namespace {

// Recomputes the result from the book on each call and keeps no state between calls, so a picture
// reflects the book as it was opened for that call. Only the sheet is a required input; the route
// and the region narrow the view.
class ViewVikPlanTool : public VikTool
{
public:
    QString name() const override { return QStringLiteral("view_vik_plan"); }
    QString description() const override
    {
        return QStringLiteral(
            "Показва лист от ситуацията с нанесените маркировки — участъците (линии в цвета на "
            "мрежата), точките на трасетата с имената им, участъците без профил (№) и броеното "
            "(квадратчета, „е№“ — номерът на реда) — с линийки в pt, за проверка на око и за "
            "поправки. sheet — листът (В1…); route — само едно трасе отблизо; x, y, width, "
            "height — участък в pt; картинката е завъртяна както листът (rotate я сменя). Казва "
            "и кои парчета от листа още не са прегледани за броене. Не записва нищо.");
    }
    QJsonObject schema() const override
    {
        using namespace vik;
        // Limits the turn to quarter turns. Leaving the field out is different from sending 0:
        // run() then takes the sheet's own rotation.
        QJsonObject rotate = JsonSchema::typed("integer");
        rotate.insert(QStringLiteral("enum"), QJsonArray{0, 90, 180, 270});
        return JsonSchema::objectSchema({{QStringLiteral("sheet"), textField("Листът (В1…)")},
                                         {QStringLiteral("route"), textField("Трасе — показва него отблизо")},
                                         {QStringLiteral("x"), numberField("Ляв край на участъка, pt")},
                                         {QStringLiteral("y"), numberField("Горен край, pt")},
                                         {QStringLiteral("width"), numberField("Ширина, pt")},
                                         {QStringLiteral("height"), numberField("Височина, pt")},
                                         {QStringLiteral("rotate"), rotate}},
                                        {QStringLiteral("sheet")});
    }
    // Reads only: no document is locked.
    QString writesDocument(const QJsonObject &, const ToolContext &) const override { return {}; }
    QString icon() const override { return QStringLiteral("image"); }
    QString title(const QJsonObject &input) const override
    {
        if (input.contains(QStringLiteral("route")))
            return QStringLiteral("Оглежда трасе „%1“ върху ситуацията")
                .arg(input.value(QStringLiteral("route")).toString());
        return QStringLiteral("Оглежда ситуацията %1 с маркировките")
            .arg(input.value(QStringLiteral("sheet")).toString());
    }
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;
};

// Pairs each network's name with its colour as a hex code, taken from the same netColor() table
// for all networks, so the reply's text can explain the coloured lines.
QString legend()
{
    QStringList parts;
    for (const vik::NetInfo &net : vik::nets())
        parts << QStringLiteral("%1 — %2").arg(net.name, vik::netColor(net.net).name(QColor::HexRgb));
    return parts.join(QStringLiteral("; "));
}

// Works in three steps: open the sheet and compute the book, settle which region to show, then
// draw the picture and describe it. The failures are returned before anything is drawn. The counts
// in the text cover the whole sheet even when the picture shows only a piece of it.
ToolResult ViewVikPlanTool::run(const QJsonObject &input, const ToolContext &context)
{
    if (!vik::hasOrder(context))
        return ToolResult::error(vik::noOrderMessage());
    const vik::Book book = vik::open(context.store, context.orderId);
    vik::OpenedSheet sheet;
    QString error;
    if (!vik::openSheet(context, book, input.value(QStringLiteral("sheet")).toString(), &sheet, &error))
        return ToolResult::error(error);
    // The opened sheet's own id, not the text of the input, is what the comparisons and messages
    // below use.
    const QString id = sheet.sheet.id;
    const vik::Result result = vik::compute(book);
    // Trims and collapses white space, so a blank route counts as no route.
    const QString route = input.value(QStringLiteral("route")).toString().simplified();

    QRectF region;
    // A region needs both width and height; a missing x or y reads as 0, the left or top edge.
    // With only one of the sizes given the region stays empty.
    if (input.contains(QStringLiteral("width")) && input.contains(QStringLiteral("height")))
        region = QRectF(input.value(QStringLiteral("x")).toDouble(),
                        input.value(QStringLiteral("y")).toDouble(),
                        input.value(QStringLiteral("width")).toDouble(),
                        input.value(QStringLiteral("height")).toDouble());

    if (!route.isEmpty()) {
        if (!book.route(route))
            return ToolResult::error(QStringLiteral("Няма трасе „%1“.").arg(route));
        QRectF box;
        // Gathers the bounds of the route's stretches on this sheet. A line of fewer than two
        // points has not been drawn on the plan and is passed over.
        for (const vik::Span &span : result.spans) {
            if (span.planLine.size() < 2 || !vik::keyEqual(span.route, route)
                || !vik::keyEqual(span.sheet, id))
                continue;
            const QRectF r = span.planLine.boundingRect();
            // Both sides must be zero for the box to count as not started, because a straight
            // horizontal stretch has a height of 0 and is still a real box.
            box = box.width() == 0 && box.height() == 0 ? r : box.united(r);
        }
        // This also stops a call that gave its own region: a route must lie on the sheet before it
        // can be shown there.
        if (box.width() == 0 && box.height() == 0)
            return ToolResult::error(
                QStringLiteral("Трасе „%1“ още не е върху лист %2 — place_vik_route.").arg(route, id));
        // A usable region from the input wins over the route's box. Otherwise 70 pt are added on
        // each side, which also gives a flat line some height: 300 × 0 becomes 440 × 140.
        if (!(region.width() > 0) || !(region.height() > 0))
            region = box.adjusted(-70, -70, 70, 70);
    }

    int stretches = 0;
    // The condition adds 1 or 0, so this counts the drawn stretches of all routes on the sheet,
    // not just the requested one.
    for (const vik::Span &span : result.spans)
        stretches += span.planLine.size() >= 2 && vik::keyEqual(span.sheet, id);
    int structures = 0;
    for (const vik::Structure &s : result.structures)
        structures += s.placed && vik::keyEqual(s.sheet, id);
    // Counts marked points rather than items: one item with three points on this sheet adds 3.
    qsizetype places = 0;
    for (const vik::Item &item : book.items) {
        for (const vik::ItemPlace &place : item.places) {
            if (vik::keyEqual(place.sheet, id))
                places += place.points.size();
        }
    }

    const int rotation = input.contains(QStringLiteral("rotate"))
        ? input.value(QStringLiteral("rotate")).toInt()
        : sheet.sheet.rotation;
    const QImage picture = vik::planPicture(book, result, sheet, rotation, route, 1500, region);

    // All values go into one arg() call, so a percent sign with a digit in the drawing's name is
    // not taken for a placeholder.
    QString text = QStringLiteral("Лист %1 „%2“ (%3 × %4 pt): %5 участъка, %6 съоръжения в точките, "
                                  "%7 места на броеното. Цветовете: %8.")
                       .arg(id, sheet.sheet.drawing, vik::num(sheet.width(), 0),
                            vik::num(sheet.height(), 0), QString::number(stretches),
                            QString::number(structures), QString::number(places), legend());
    text += u'\n' + vik::unseenText(book, id);

    // The scan note speaks of the part of the page the picture shows.
    const QRectF page(0, 0, sheet.width(), sheet.height());
    // The margin around a route can reach past the page edge, so the region is cut to the page: a
    // left edge of -40 becomes 0.
    const QRectF visible =
        region.width() > 0 && region.height() > 0 ? region.intersected(page) : page;
    // A region wholly off the page leaves nothing visible; skipping the note then also avoids
    // dividing by zero.
    if (visible.width() > 0 && visible.height() > 0) {
        const double longer = std::max(visible.width(), visible.height());
        // Pages are numbered from 1 in the book and from 0 in this call. The scale fits the longer
        // side into 1500 pixels but stops at 8: 3000 pt gives 0.5, while 100 pt would give 15 and
        // is held to 8.
        text += kol::scanNote(sheet.pdf->scanScale(sheet.sheet.page - 1),
                              std::min(1500 / longer, 8.0), 1500);
    }

    ToolResult out;
    out.text = text;
    out.images << vik::pngBytes(picture);
    out.detail = QStringLiteral("%1 · %2 участъка").arg(id, QString::number(stretches));
    return out;
}

} // namespace

namespace vik {

Tool *newViewVikPlanTool()
{
    return new ViewVikPlanTool;
}

} // namespace vik
