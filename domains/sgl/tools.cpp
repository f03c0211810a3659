// The montage tools. Every call works on the whole montage: writing replaces
// it by a new version after the inspection and a trial build of its PDF, and
// viewing builds the PDF again for the one picture asked for.
#include "domains/sgl/tools.h"
#include "core/bgcount.h"

#include "agent/tools/tooltable.h"
#include "domains/sgl/document.h"
#include "domains/sgl/inspect.h"
#include "domains/sgl/montage.h"
#include "domains/sgl/textform.h"
#include "orders/orderstore.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>

namespace sgl {

// Gives the agent three tools for the montages of an order: one writes, one views or lists, one
// deletes. Writing turns the JSON input into a Montage, has it inspected, builds its PDF, stores
// its text form and answers with pictures of the first sheets. Viewing and deleting load the
// stored montage by its name, and viewing then draws one sheet or one clip from a fresh PDF. What
// passes between calls goes through the order store in the ToolContext, so each run checks for an
// order before it touches that store. The small helpers build the JSON schemas and the Bulgarian
// phrases of the replies.
void addToolRows(ToolTable &table)
{
    // Writing and viewing build the whole PDF: off the GUI thread.
    table.add({
        {140, [] { return new WriteMontageTool; }, ToolThread::Worker},
        {141, [] { return new ViewMontageTool; }, ToolThread::Worker},
        {142, [] { return new DeleteMontageTool; }},
    });
}

QString countPhrase(qsizetype n, const QString &singular, const QString &plural)
{
    // Only 1 takes the singular, so 0 and 21 take the plural: "1 лист", "0 листа", "21 листа". The
    // number goes in first and is digits only, so it cannot bring in a place marker for the second
    // arg.
    return QStringLiteral("%1 %2").arg(n).arg(n == 1 ? singular : plural);
}

namespace {

// Shared by the pictures after a write and those of view_montage, for a whole sheet and for a
// single clip alike.
constexpr int kPictureSide = 1500;

QString textOf(const QJsonObject &o, const char *key)
{
    // A missing key and a value that is not a string both give an empty string; the number 5 does
    // not become "5".
    return o.value(QLatin1String(key)).toString();
}

QJsonObject described(const char *type, const QString &description)
{
    QJsonObject o{{QStringLiteral("type"), QLatin1String(type)}};
    // The key is left out when there is no text, which is how kind, color and the numbers inside a
    // point get a bare type.
    if (!description.isEmpty())
        o.insert(QStringLiteral("description"), description);
    return o;
}

QJsonObject stringProperty(const QString &description)
{
    return described("string", description);
}

QJsonObject numberProperty(const QString &description)
{
    return described("number", description);
}

QJsonObject positiveInteger(const QString &description)
{
    QJsonObject o = described("integer", description);
    // The schema asks for 1 or more, but the code that reads page and sheet still raises lower
    // values to 1 itself.
    o.insert(QStringLiteral("minimum"), 1);
    return o;
}

QJsonObject object(const QJsonObject &properties, const QStringList &required)
{
    // Closed against unknown keys at each level, since the tool input, sheets, clips and marks are
    // all built here.
    QJsonObject o{{QStringLiteral("type"), QStringLiteral("object")},
                  {QStringLiteral("properties"), properties},
                  {QStringLiteral("additionalProperties"), false}};
    // An empty list writes no "required" key at all; view_montage relies on this, as all its
    // properties are optional.
    if (!required.isEmpty())
        o.insert(QStringLiteral("required"), QJsonArray::fromStringList(required));
    return o;
}

QJsonObject array(const QJsonObject &items, int minItems, int maxItems)
{
    QJsonObject o{{QStringLiteral("type"), QStringLiteral("array")}, {QStringLiteral("items"), items}};
    // Zero means no limit on that side: (2, 2) asks for exactly two items, (1, 0) for at least
    // one, and (0, 0) leaves the length open.
    if (minItems > 0)
        o.insert(QStringLiteral("minItems"), minItems);
    if (maxItems > 0)
        o.insert(QStringLiteral("maxItems"), maxItems);
    return o;
}

QJsonObject enumerated(const char *type, const QJsonArray &values, const QString &description = QString())
{
    QJsonObject o = described(type, description);
    // The values must have the JSON type named in type: strings for kind and color, integers for
    // rotate.
    o.insert(QStringLiteral("enum"), values);
    return o;
}

QByteArray png(const QImage &image)
{
    QByteArray bytes;
    // The buffer writes straight into bytes, which is declared first and so outlives it. Both
    // callers test the image for null before they call.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The montage as the model gave it; file names are replaced by the names of
// the inputs they find.
Montage readInput(const QJsonObject &input, const OrderStore &store, const QString &orderId)
{
    // Nothing is refused here. Missing values get defaults and unknown words are kept as written,
    // so the result must go through inspect() before it is built or stored.
    Montage m;
    m.title = textOf(input, "title").simplified();
    m.question = textOf(input, "question").simplified();
    m.answer = textOf(input, "answer").simplified();
    // Without the key the default of Montage stays; an unconditional assignment would overwrite it
    // with an empty string.
    if (input.contains(QLatin1String("format")))
        m.format = textOf(input, "format");
    // Only the exact word "portrait" turns the sheet upright; a missing or different value means
    // landscape.
    m.landscape = textOf(input, "orientation") != QLatin1String("portrait");
    const QJsonArray sheets = input.value(QLatin1String("sheets")).toArray();
    for (const QJsonValue &sv : sheets) {
        const QJsonObject so = sv.toObject();
        Sheet sheet;
        sheet.title = textOf(so, "title").simplified();
        sheet.note = textOf(so, "note").simplified();
        const QJsonArray clips = so.value(QLatin1String("clips")).toArray();
        for (const QJsonValue &cv : clips) {
            const QJsonObject co = cv.toObject();
            Clip clip;
            clip.title = textOf(co, "title").simplified();
            // Trimmed and not simplified, unlike the titles: runs of spaces inside a file name
            // must survive for the lookup to match.
            clip.file = textOf(co, "file").trimmed();
            const QJsonObject found = store.findInput(orderId, clip.file);
            // When no input is found the name stays as the model wrote it.
            if (!found.isEmpty())
                clip.file = found.value(QLatin1String("name")).toString();
            // A missing page, or one that is not a whole number such as 2.5, gives 1, and 0 or -3
            // is raised to 1.
            clip.page = std::max(1, co.value(QLatin1String("page")).toInt(1));
            // Each missing number becomes 0, so an input without width or height gives an empty
            // region.
            clip.region = QRectF(co.value(QLatin1String("x")).toDouble(0), co.value(QLatin1String("y")).toDouble(0),
                                 co.value(QLatin1String("width")).toDouble(0),
                                 co.value(QLatin1String("height")).toDouble(0));
            // Only a missing or non-integer value becomes 0; other integers, such as 45, pass
            // through unchanged.
            clip.rotate = co.value(QLatin1String("rotate")).toInt(0);
            const QJsonArray marks = co.value(QLatin1String("marks")).toArray();
            for (const QJsonValue &mv : marks) {
                const QJsonObject mo = mv.toObject();
                Mark mark;
                const QString kind = textOf(mo, "kind");
                const Kind *k = findKind(kind);
                // A known kind is stored by its id, whatever spelling findKind accepted. An
                // unknown one keeps its text; color below works the same way.
                mark.kind = k ? k->id : kind;
                const QString color = textOf(mo, "color");
                const Color *c = findColor(color);
                mark.color = c ? c->id : color;
                const QJsonArray points = mo.value(QLatin1String("points")).toArray();
                for (const QJsonValue &pv : points) {
                    const QJsonArray xy = pv.toArray();
                    // A point counts only as an array of exactly two values. [10, 20] is kept and
                    // [10, 20, 30] is dropped without a message, so a mark can end up with fewer
                    // points than were sent.
                    if (pv.isArray() && xy.size() == 2)
                        mark.points << QPointF(xy.at(0).toDouble(0), xy.at(1).toDouble(0));
                }
                mark.label = textOf(mo, "label").simplified();
                mark.fill = mo.value(QLatin1String("fill")).toBool(false);
                clip.marks << mark;
            }
            sheet.clips << clip;
        }
        m.sheets << sheet;
    }
    return m;
}

QString sheetLine(int index, const Sheet &sheet)
{
    QStringList clips;
    // The four texts go into one arg call, so a "%2" inside a clip's title is printed as it stands
    // and not taken for a place marker.
    for (const Clip &c : sheet.clips)
        clips << QStringLiteral("%1 (%2, стр. %3; маркировки: %4)")
                     .arg(c.title.simplified(), c.file, QString::number(c.page),
                          QString::number(c.marks.size()));
    // The index counts from 0 and the text from 1: index 0 gives "Лист 1". Title and clip list are
    // put in together, so neither can be altered by the other's text.
    return QStringLiteral("Лист %1 „%2“: %3").arg(index + 1).arg(sheet.title.simplified(), clips.join(QStringLiteral("; ")));
}

QString sheetsPhrase(qsizetype n)
{
    // Used for details and replies; the noun forms are kept in one place so that writing and
    // viewing word their counts alike.
    return countPhrase(n, QStringLiteral("лист"), QStringLiteral("листа"));
}

QString clipsPhrase(qsizetype n)
{
    return countPhrase(n, QStringLiteral("изрезка"), QStringLiteral("изрезки"));
}

QString marksPhrase(qsizetype n)
{
    return countPhrase(n, QStringLiteral("маркировка"), QStringLiteral("маркировки"));
}

QString nameSchemaText()
{
    // Shared by the schemas of view_montage and delete_montage; write_montage has its own text,
    // which also explains the form a new name must have.
    return QStringLiteral("Името на сглобката");
}

} // namespace

} // namespace sgl

using namespace sgl;

QString SglobkaTool::sections() const
{
    return QStringLiteral("06");
}

bool SglobkaTool::hasOrder(const ToolContext &context)
{
    // The null test comes first, so a chat without a store is answered with false and not with a
    // call through null. The run methods dereference the store only after this has returned true.
    return context.store && context.store->hasOrder(context.orderId);
}

ToolResult SglobkaTool::noOrder()
{
    return ToolResult::error(QStringLiteral("Чатът не е към поръчка."));
}

// write_montage

QString WriteMontageTool::name() const
{
    return QStringLiteral("write_montage");
}

QString WriteMontageTool::description() const
{
    // Kinds and colors are listed from the same tables that schema() uses for its enums, so a new
    // entry there reaches both the text and the allowed values.
    QStringList kindList;
    for (const Kind &k : kinds())
        kindList << QStringLiteral("%1 (%2)").arg(k.id, k.name);
    QStringList colorList;
    for (const Color &c : colors())
        colorList << c.id;
    return QStringLiteral(
               "Сглобка от чертежи — отговорът на въпрос по чертежите, показан върху самите чертежи, в един PDF. "
               "Листове (A4 или A3), на всеки — от една до четири изрезки от страници на прикачените PDF чертежи; "
               "участъкът остава векторен и се мащабира в рамката си. За изрезка: file и page, участъкът x, y, "
               "width, height в pt — същите координати, които показват линийките на view_drawing — и rotate (90, "
               "180, 270) за лист, чертан легнал: същото завъртане, с което надписите се четат във view_drawing. "
               "Маркировките (marks) са в координатите на страницата, без значение от завъртането: %1; точките им "
               "са [[x, y], …] — рамка и елипса с два срещуположни ъгъла, линия и стрелка с поне две точки (върхът "
               "е в последната), точка и надпис с една. label — какво показва маркировката: излиза с номер върху "
               "чертежа и като ред в легендата под изрезката; надписът (text) се пише направо върху чертежа. "
               "Цветове: %2. Една изрезка показва едно място достатъчно едро, за да се четат надписите му; общият "
               "изглед и увеличеното място са две изрезки. Записва целия документ наново под името name и връща "
               "картинка на първите листове — провери на нея дали всяка маркировка е върху това, което сочи; ако "
               "не е, поправи координатите и запиши пак.")
        .arg(kindList.join(QStringLiteral(", ")), colorList.join(QStringLiteral(", ")));
}

QJsonObject WriteMontageTool::schema() const
{
    // Built from the inside out: points go into mark, mark into clip, clip into sheet and sheet
    // into the whole input. The keys must match those that readInput() looks up, because a key it
    // does not know is simply not read.
    QJsonArray kindIds;
    for (const Kind &k : kinds())
        kindIds << k.id;
    QJsonArray colorIds;
    for (const Color &c : colors())
        colorIds << c.id;
    // The inner array is one point of exactly two numbers, the outer one the list of at least one
    // point, as in [[10, 20], [110, 60]]. How many points a kind needs is told only in the tool's
    // description.
    QJsonObject points = array(array(described("number", QString()), 2, 2), 1, 0);
    // array() takes no description, so it is added to the finished object.
    points.insert(QStringLiteral("description"), QStringLiteral("Точки [[x, y], …] в pt — координатите на страницата"));
    const QJsonObject mark = object(
        {{QStringLiteral("kind"), enumerated("string", kindIds)},
         {QStringLiteral("points"), points},
         {QStringLiteral("label"),
          stringProperty(QStringLiteral("Какво показва маркировката — с думите и означенията от чертежа"))},
         {QStringLiteral("color"), enumerated("string", colorIds)},
         {QStringLiteral("fill"), described("boolean", QStringLiteral("Рамка и елипса — с леко запълване"))}},
        {QStringLiteral("kind"), QStringLiteral("points")});

    // Page, rotate and marks are not required, because readInput() fills in page 1, rotation 0 and
    // an empty list.
    const QJsonObject clip = object(
        {{QStringLiteral("title"), stringProperty(QStringLiteral("Какво показва изрезката: „Ситуация — около РШд 5“"))},
         {QStringLiteral("file"), stringProperty(QStringLiteral("Името на прикачения PDF чертеж"))},
         {QStringLiteral("page"), positiveInteger(QStringLiteral("Страница (по подразбиране 1)"))},
         {QStringLiteral("x"), numberProperty(QStringLiteral("Лявата граница на участъка, pt"))},
         {QStringLiteral("y"), numberProperty(QStringLiteral("Горната граница, pt"))},
         {QStringLiteral("width"), numberProperty(QStringLiteral("Ширина, pt"))},
         {QStringLiteral("height"), numberProperty(QStringLiteral("Височина, pt"))},
         {QStringLiteral("rotate"), enumerated("integer", {0, 90, 180, 270},
                                               QStringLiteral("Завъртане по часовниковата стрелка — както във "
                                                              "view_drawing"))},
         {QStringLiteral("marks"), array(mark, 0, 0)}},
        {QStringLiteral("title"), QStringLiteral("file"), QStringLiteral("x"), QStringLiteral("y"),
         QStringLiteral("width"), QStringLiteral("height")});
    // One to four clips a sheet, the same range that the tool's description promises.
    const QJsonObject sheet = object(
        {{QStringLiteral("title"), stringProperty(QStringLiteral("Заглавието на листа — какво се вижда на него"))},
         {QStringLiteral("note"), stringProperty(QStringLiteral("Пояснение под заглавието (по избор)"))},
         {QStringLiteral("clips"), array(clip, 1, 4)}},
        {QStringLiteral("title"), QStringLiteral("clips")});
    // Format and orientation may be left out: the first then keeps the default of Montage, the
    // second means landscape.
    return object(
        {{QStringLiteral("name"),
          stringProperty(QStringLiteral("Името на сглобката: малки латински букви, цифри и тире (zaustvane-klon-2)"))},
         {QStringLiteral("title"), stringProperty(QStringLiteral("Заглавието — темата на въпроса"))},
         {QStringLiteral("question"), stringProperty(QStringLiteral("Въпросът на потребителя"))},
         {QStringLiteral("answer"),
          stringProperty(QStringLiteral("Краткият отговор — със стойностите и означенията от чертежите"))},
         {QStringLiteral("format"), enumerated("string", {QStringLiteral("A4"), QStringLiteral("A3")})},
         {QStringLiteral("orientation"),
          enumerated("string", {QStringLiteral("landscape"), QStringLiteral("portrait")})},
         {QStringLiteral("sheets"), array(sheet, 1, 30)}},
        {QStringLiteral("name"), QStringLiteral("title"), QStringLiteral("sheets")});
}

QString WriteMontageTool::writesDocument(const QJsonObject &input, const ToolContext &context) const
{
    // The name is trimmed just as run() trims it, so the key names the document that run() will
    // write. DeleteMontageTool builds its key in the same way, so both give the same key for the
    // same name.
    return context.orderId + QLatin1Char('/') + docId(textOf(input, "name").trimmed());
}

QString WriteMontageTool::icon() const
{
    return QStringLiteral("view_quilt");
}

QString WriteMontageTool::title(const QJsonObject &input) const
{
    const QJsonValue t = input.value(QLatin1String("title"));
    // The name stands in only when title is missing or not a string; an empty title is still a
    // string and is shown empty.
    return QStringLiteral("Сглобка „%1“").arg(t.isString() ? t.toString() : textOf(input, "name"));
}

ToolResult WriteMontageTool::run(const QJsonObject &input, const ToolContext &context)
{
    // Must stay ahead of the store reference below, since context.store may be null until this has
    // passed.
    if (!hasOrder(context))
        return noOrder();
    const QString name = textOf(input, "name").trimmed();
    // Checked before the name becomes a document id and part of the action strings at the end.
    if (!validName(name))
        return ToolResult::error(
            QStringLiteral("name — малки латински букви, цифри и тире, до 40 знака (напр. zaustvane-klon-2)."));
    OrderStore &store = *context.store;
    const Montage m = readInput(input, store, context.orderId);

    const Inspection inspection = inspect(&store, context.orderId, m);
    if (!inspection.errors.isEmpty()) {
        // At most kListedErrors messages are listed, then one line with the number left out: three
        // errors over the limit give "… и още 3". A shorter list is taken whole.
        QStringList listed = inspection.errors.mid(0, kListedErrors);
        if (inspection.errors.size() > kListedErrors)
            listed << QStringLiteral("… и още %1").arg(inspection.errors.size() - kListedErrors);
        return ToolResult::error(QStringLiteral("Сглобката не е записана:\n- ") + listed.join(QStringLiteral("\n- ")));
    }

    QString why;
    // The bytes serve twice: they prove before the write that the montage can be built, and the
    // preview pictures are drawn from them. The clip rectangles that view_montage asks for are not
    // needed here, so null is passed.
    const QByteArray pdf = buildPdf(&store, context.orderId, m, QString(), &why, nullptr, nullptr, kPdfBudget);
    // An empty result means the build failed and why holds the reason; returning here leaves the
    // stored montage as it was.
    if (pdf.isEmpty())
        return ToolResult::error(QStringLiteral("Сглобката не може да се сглоби: %1").arg(why));

    const QString id = docId(name);
    // Read before the write, because the reply uses it later: version 0 is reported as newly
    // recorded, any other as replaced.
    const int version = store.version(context.orderId, id);
    const QString summary = QStringLiteral("сглобка: %1, %2").arg(bgnum::counted(m.sheets.size(), QStringLiteral("лист"), QStringLiteral("листа")), bgnum::counted(m.clipCount(), QStringLiteral("изрезка"), QStringLiteral("изрезки")));
    // What is stored is the Markdown text from render(), not the PDF. Anything the text form does
    // not carry is therefore lost to a later view.
    if (!store.write(context.orderId, id, render(m), context.by, summary, version, &why))
        return ToolResult::error(why);

    ToolResult r;
    // The same lines serve as the result's own list and, joined, as part of the reply text below.
    for (int s = 0; s < m.sheets.size(); ++s)
        r.lines << sheetLine(s, m.sheets[s]);
    r.detail = QStringLiteral("%1 · %2 · %3")
                   .arg(sheetsPhrase(m.sheets.size()), clipsPhrase(m.clipCount()), marksPhrase(m.markCount()));
    // At most the first two sheets: five sheets give pages 0 and 1, one sheet gives page 0. The
    // type is spelled out because the literal 2 and the list size are of different integer types.
    for (int page = 0; page < std::min<qsizetype>(2, m.sheets.size()); ++page) {
        const QImage image = sheetImage(pdf, page, kPictureSide, QRectF());
        // The montage is already stored by now, so a picture that cannot be drawn is left out and
        // does not turn the call into an error.
        if (!image.isNull())
            r.images << png(image);
    }
    QStringList text;
    text << QStringLiteral("Сглобката „%1“ е %2: %3 (%4 %5), %6, %7.")
                .arg(m.title, version == 0 ? QStringLiteral("записана") : QStringLiteral("заменена"),
                     sheetsPhrase(m.sheets.size()), m.format,
                     m.landscape ? QStringLiteral("легнал") : QStringLiteral("изправен"), clipsPhrase(m.clipCount()),
                     marksPhrase(m.markCount()));
    text << QStringLiteral("- ") + r.lines.join(QStringLiteral("\n- "));
    if (!inspection.warnings.isEmpty())
        text << QStringLiteral("\nЗа внимание:\n- ") + inspection.warnings.join(QStringLiteral("\n- "));
    // The wording follows the limit of two in the picture loop above: one sheet, both sheets, or
    // the first two with a pointer to view_montage. Change the two places together.
    const QString shown = m.sheets.size() == 1   ? QStringLiteral("листа")
                          : m.sheets.size() == 2 ? QStringLiteral("двата листа")
                                                 : QStringLiteral("първите %1 листа (останалите — с view_montage)").arg(2);
    text << QStringLiteral("\nКартинката показва %1. Провери дали всяка маркировка е върху това, което сочи, и дали "
                           "надписите в изрезките се четат; изрезка отблизо — view_montage със sheet и clip.")
                .arg(shown);
    r.text = text.join(QLatin1Char('\n'));
    // Each action is a verb, a colon and the montage name, as in "open-sglobka:zaustvane-klon-2".
    // The accepted names hold no colon, so the first one always ends the verb.
    r.ui.insert(QStringLiteral("actions"),
                QStringList{QStringLiteral("open-sglobka:") + name, QStringLiteral("save-sglobka-pdf:") + name});
    return r;
}

// view_montage

QString ViewMontageTool::name() const
{
    return QStringLiteral("view_montage");
}

QString ViewMontageTool::description() const
{
    return QStringLiteral("Картинка на лист от записана сглобка — както ще излезе в PDF. Със clip — само тази "
                          "изрезка, увеличена, за да се види дали маркировките са на място и дали надписите се "
                          "четат. Без name — списъкът на сглобките на поръчката.");
}

QJsonObject ViewMontageTool::schema() const
{
    // Nothing is required: no name asks for the list, no sheet means sheet 1, and no clip means
    // the whole sheet.
    return object({{QStringLiteral("name"), stringProperty(nameSchemaText())},
                   {QStringLiteral("sheet"), positiveInteger(QStringLiteral("Лист от 1 (по подразбиране 1)"))},
                   {QStringLiteral("clip"),
                    positiveInteger(QStringLiteral("Изрезка на листа, от 1 — само тя, отблизо"))}},
                  {});
}

QString ViewMontageTool::icon() const
{
    return QStringLiteral("image");
}

QString ViewMontageTool::title(const QJsonObject &input) const
{
    const QJsonValue n = input.value(QLatin1String("name"));
    // Follows the choice that run() makes: a name means one sheet is viewed, no name means the
    // list. The sheet number is raised to 1 as it is there.
    if (n.isString() && !n.toString().isEmpty())
        return QStringLiteral("Оглежда сглобката „%1“, лист %2")
            .arg(n.toString())
            .arg(std::max(1, input.value(QLatin1String("sheet")).toInt(1)));
    return QStringLiteral("Сглобките на поръчката");
}

ToolResult ViewMontageTool::run(const QJsonObject &input, const ToolContext &context)
{
    if (!hasOrder(context))
        return noOrder();
    const QString name = textOf(input, "name").trimmed();
    // A name of blanks only is empty after trimming and also asks for the list. This branch
    // returns before any PDF is built, and an order with no montages gives a plain answer, not an
    // error.
    if (name.isEmpty()) {
        const QList<Stored> all = loadAll(context.store, context.orderId);
        ToolResult r;
        if (all.isEmpty()) {
            r.text = QStringLiteral("Още няма сглобки — write_montage.");
            return r;
        }
        QStringList lines;
        for (const Stored &s : all)
            lines << QStringLiteral("%1 — „%2“: %3, %4")
                         .arg(s.name, s.montage.title, sheetsPhrase(s.montage.sheets.size()),
                              clipsPhrase(s.montage.clipCount()));
        r.text = QStringLiteral("Сглобките на поръчката:\n- ") + lines.join(QStringLiteral("\n- "));
        r.detail = QStringLiteral("%1 сглобки").arg(all.size());
        return r;
    }

    Stored stored;
    if (!loadOne(context.store, context.orderId, name, &stored))
        return ToolResult::error(QStringLiteral("Няма сглобка „%1“ (view_montage без name показва списъка).").arg(name));
    const Montage &m = stored.montage;
    // Too low is corrected, too high is refused: 0 becomes sheet 1, while sheet 4 of 3 gives an
    // error. A montage without sheets is refused too, since 1 > 0, so the index sheet - 1 is valid
    // from here on.
    const int sheet = std::max(1, input.value(QLatin1String("sheet")).toInt(1));
    if (sheet > m.sheets.size())
        return ToolResult::error(QStringLiteral("Сглобката има %1.").arg(bgnum::counted(m.sheets.size(), QStringLiteral("лист"), QStringLiteral("листа"))));
    QString why;
    QList<QList<QRectF>> rects;
    // The build also fills rects, one list for each sheet with one rectangle for each clip, which
    // is why the clip number can be checked only after it.
    const QByteArray pdf = buildPdf(context.store, context.orderId, m, QString(), &why, &rects, nullptr, kPdfBudget);
    if (pdf.isEmpty())
        return ToolResult::error(QStringLiteral("Сглобката не може да се сглоби: %1").arg(why));
    // A missing clip, 0 or a negative number leaves region null, and the whole sheet is drawn.
    const int clip = input.value(QLatin1String("clip")).toInt(0);
    QRectF region;
    if (clip >= 1) {
        // value() gives an empty list if there is none for this sheet, so the size test below
        // answers with an error and the index after it stays in range.
        const QList<QRectF> onSheet = rects.value(sheet - 1);
        if (clip > onSheet.size())
            return ToolResult::error(QStringLiteral("Лист %1 има %2.").arg(QString::number(sheet), bgnum::counted(onSheet.size(), QStringLiteral("изрезка"), QStringLiteral("изрезки"))));
        // The margins are 8 left, right and below, and 30 above, so the height grows by 30 + 8 =
        // 38. A clip at (100, 200) of 300 by 150 gives a region at (92, 170) of 316 by 188.
        const QRectF t = onSheet[clip - 1];
        // Room for the clip's title above it and for the frame around it.
        region = QRectF(t.x() - 8, t.y() - 30, t.width() + 16, t.height() + 38);
    }
    // Sheets count from 1 for the user and pages from 0 here; each sheet is taken to be one page,
    // in the same order.
    const QImage image = sheetImage(pdf, sheet - 1, kPictureSide, region);
    // An error here, unlike after a write, because the picture is the whole purpose of this call.
    if (image.isNull())
        return ToolResult::error(QStringLiteral("Листът не може да се изобрази."));
    ToolResult r;
    r.images << png(image);
    const Sheet &shown = m.sheets[sheet - 1];
    // The clip's title is fetched with value(), which gives an empty Clip and not a bad access
    // should the montage hold fewer clips than the build returned rectangles.
    if (clip >= 1)
        r.text = QStringLiteral("Сглобка „%1“, лист %2, изрезка %3 „%4“ — отблизо.")
                     .arg(m.title, QString::number(sheet), QString::number(clip),
                          shown.clips.value(clip - 1).title);
    else
        r.text = QStringLiteral("Сглобка „%1“, лист %2 от %3 „%4“.").arg(m.title, QString::number(sheet), QString::number(m.sheets.size()), shown.title);
    r.detail = QStringLiteral("%1 × %2 px").arg(image.width()).arg(image.height());
    return r;
}

// delete_montage

QString DeleteMontageTool::name() const
{
    return QStringLiteral("delete_montage");
}

QString DeleteMontageTool::description() const
{
    return QStringLiteral("Маха сглобка по име — когато е записана под грешно име или вече не трябва.");
}

QJsonObject DeleteMontageTool::schema() const
{
    // The name is required here, unlike in view_montage: there is no form of the call without it.
    return object({{QStringLiteral("name"), stringProperty(nameSchemaText())}}, {QStringLiteral("name")});
}

QString DeleteMontageTool::writesDocument(const QJsonObject &input, const ToolContext &context) const
{
    // Same form as the key of write_montage, so writing and deleting one montage are recognised as
    // touching the same document.
    return context.orderId + QLatin1Char('/') + docId(textOf(input, "name").trimmed());
}

QString DeleteMontageTool::icon() const
{
    return QStringLiteral("delete");
}

QString DeleteMontageTool::title(const QJsonObject &input) const
{
    return QStringLiteral("Маха сглобката „%1“").arg(textOf(input, "name"));
}

ToolResult DeleteMontageTool::run(const QJsonObject &input, const ToolContext &context)
{
    if (!hasOrder(context))
        return noOrder();
    const QString name = textOf(input, "name").trimmed();
    Stored stored;
    // Loaded before the removal for two reasons: an unknown name gets its own message, and the
    // loaded copy supplies the id to remove and the title for the reply, which is written once the
    // document is gone.
    if (!loadOne(context.store, context.orderId, name, &stored))
        return ToolResult::error(QStringLiteral("Няма сглобка „%1“.").arg(name));
    QString why;
    // When the store refuses, its reason is passed on as the error and no success text is built.
    if (!context.store->remove(context.orderId, stored.id, context.by, &why))
        return ToolResult::error(why);
    ToolResult r;
    r.text = QStringLiteral("Сглобката „%1“ е махната.").arg(stored.montage.title);
    r.detail = name;
    return r;
}
