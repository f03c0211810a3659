/*
 * Answers questions about the material catalogue with lines of plain text. The run method trims
 * both arguments and then returns the overview when both are empty, an error for an unknown
 * category, or a capped list of matches under category headings. Both the overview and the matches
 * print materials through materialLine, so they look alike. The tool keeps no state between calls;
 * the order helpers of ChertezhTool are also defined here.
 */
#include "domains/det/materialstool.h"

#include "domains/det/catalog.h"
#include "orders/orderstore.h"

#include <QJsonDocument>

// The order of the tests matters: the store is checked for null before it is used, and an empty id
// is refused without asking it.
bool ChertezhTool::hasOrder(const ToolContext &context)
{
    return context.store && !context.orderId.isEmpty() && context.store->hasOrder(context.orderId);
}

QString ChertezhTool::noOrderMessage()
{
    return QStringLiteral("Чатът не е към поръчка.");
}

namespace {

// The identifier comes first because a drawing refers to a catalogue material by it. A pattern of
// "None" and a thickness that is not positive are left out.
QString materialLine(const det::Material &m)
{
    QString line = QStringLiteral("- %1: %2").arg(m.id, m.name);
    if (m.pattern != u"None")
        line += QStringLiteral(" · шарка %1").arg(m.pattern);
    if (m.thickness > 0)
        line += QStringLiteral(" · обичайно %1 mm").arg(det::num(m.thickness));
    return line;
}

// A missing key and a value of another type, such as a number, both become an empty string and so
// count as an argument not given.
QString stringArg(const QJsonObject &input, const QString &key)
{
    return input.value(key).isString() ? input.value(key).toString() : QString();
}

ToolResult overview()
{
    const QList<det::Material> &all = det::catalog();
    const QStringList categories = det::catalogCategories();
    QStringList lines;
    lines << QStringLiteral("Категории (%1 материала):").arg(all.size());
    for (const QString &c : categories) {
        // Only the total is wanted here, so the list of matches is dropped and the count comes
        // back through the last argument.
        int count = 0;
        (void)det::searchCatalog(QString(), c, 1000, &count);
        lines << QStringLiteral("- %1 (%2)").arg(c, QString::number(count));
    }
    lines << QString() << QStringLiteral("Началният набор (най-ползваните):");
    for (const QString &id : det::starterIds()) {
        // An identifier that the catalogue doesn't know gives null and is skipped, so the starter
        // list may print shorter than starterIds.
        if (const det::Material *m = det::catalogMaterial(id))
            lines << materialLine(*m);
    }
    lines << QString()
          << QStringLiteral("Готови блокове (вмъкват се с „блок ид: x,y ; ъгъл=… ; мащаб=… ; огледало“; началото "
                            "им е 0,0, размерите са истински mm):");
    for (const det::Block &b : det::standardBlocks())
        lines << QStringLiteral("- %1: %2").arg(b.id, b.name);
    // The first entry of patterns() is not offered in this list.
    lines << QString() << QStringLiteral("Шарки за собствен материал: ") + det::patterns().mid(1).join(QStringLiteral(", "));
    ToolResult result;
    result.text = lines.join(u'\n');
    result.detail = QStringLiteral("%1 материала · %2 категории").arg(all.size()).arg(categories.size());
    return result;
}

} // namespace

// The number of materials and categories in this text is written by hand, while overview() counts
// them; a change to the catalogue may need a change here too. The syntax it quotes is what the
// model copies into a drawing.
QString DetailMaterialsTool::description() const
{
    return QStringLiteral(
        "Базата с материали и готови блокове за детайлите — същата като в Zamrik 7 (около 200 материала в 17 "
        "категории: бетони, зидарии, мазилки, замазки, топло- и хидроизолации, фолиа, покрития, дърво, метали, "
        "сухо строителство, облицовки, стъкло, уплътнители, почви, пътища, инсталации). Без аргументи — "
        "категориите, началният набор, блоковете и шарките. query — търсене по думи в името; category — всички "
        "материали от категорията. Материал от базата се ползва само с идентификатора си: „- xps №4: — текст за "
        "легендата“ (шарката, цветът и дебелината идват от базата). Какъвто липсва, се описва изцяло в чертежа.");
}

QJsonObject DetailMaterialsTool::schema() const
{
    // Parsed once, on the first call, and kept. There is no "required" list, so both arguments are
    // optional. A mistake in the JSON would not stop the build; the schema would just become an
    // empty object.
    static const QJsonObject schema = QJsonDocument::fromJson(R"json({
        "type": "object",
        "additionalProperties": false,
        "properties": {
            "query": {"type": "string", "description": "Думи от името (напр. „вата“, „мембрана“)"},
            "category": {"type": "string", "description": "Точното име на категорията"}
        }
    })json").object();
    return schema;
}

QString DetailMaterialsTool::title(const QJsonObject &input) const
{
    const QString query = stringArg(input, QStringLiteral("query"));
    const QString category = stringArg(input, QStringLiteral("category"));
    // When both arguments are given the query is the one shown, though run searches with both.
    if (!query.isEmpty())
        return QStringLiteral("Търси материал „%1“").arg(query);
    if (!category.isEmpty())
        return QStringLiteral("Търси материал „%1“").arg(category);
    return QStringLiteral("Гледа базата с материали");
}

ToolResult DetailMaterialsTool::run(const QJsonObject &input, const ToolContext &context)
{
    Q_UNUSED(context);
    const QString query = stringArg(input, QStringLiteral("query")).trimmed();
    const QString category = stringArg(input, QStringLiteral("category")).trimmed();
    if (query.isEmpty() && category.isEmpty())
        return overview();
    const QStringList categories = det::catalogCategories();
    // Letter case is ignored, and the error lists the valid names so that the next call can pick
    // one of them.
    if (!category.isEmpty() && !categories.contains(category, Qt::CaseInsensitive))
        return ToolResult::error(QStringLiteral("Няма категория „%1“. Категориите са: %2.")
                                     .arg(category, categories.join(QStringLiteral("; "))));
    int total = 0;
    // At most 60 materials come back while total counts all matches: with 75 of them, the last
    // line reports 15 more.
    const QList<det::Material> found = det::searchCatalog(query, category, 60, &total);
    QStringList lines;
    // Finding nothing is a normal result and not an error; the text shows how to describe the
    // material in the drawing instead.
    if (found.isEmpty()) {
        lines << QStringLiteral("Няма такъв материал в базата. Опишете го в чертежа: „- ид №N: Име — текст за "
                                "легендата ; запълване=#RRGGBB ; шарка=… ; дебелина=mm“.");
    } else {
        QString heading;
        for (qsizetype i = 0; i < found.size(); ++i) {
            // A heading is printed when the category differs from the one before, so the matches
            // have to arrive grouped by category or headings would repeat. The test for i == 0
            // covers a first category that is empty.
            if (i == 0 || found[i].category != heading) {
                heading = found[i].category;
                lines << QStringLiteral("%1:").arg(heading);
            }
            lines << materialLine(found[i]);
        }
        if (found.size() < total)
            lines << QStringLiteral("… още %1 — стеснете търсенето.").arg(total - found.size());
    }
    ToolResult result;
    result.text = lines.join(u'\n');
    result.detail = QStringLiteral("%1 намерени").arg(total);
    return result;
}
