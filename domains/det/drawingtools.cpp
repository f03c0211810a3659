// write_drawing, view_own_drawing, check_drawings and delete_drawing: the
// drawings of the chat's order as the model writes, sees and checks them.
#include "domains/det/drawingtools.h"

#include "core/bgnum.h"

#include "domains/det/catalog.h"
#include "domains/det/checks.h"
#include "domains/det/drawing.h"
#include "domains/det/executive.h"
#include "domains/det/textform.h"
#include "orders/orderstore.h"

#include <QBuffer>
#include <QJsonDocument>
#include <QRectF>

namespace det {

// A kind that matches neither comparison, an empty one included, reads as a plain detail.
QString kindWord(const Document &document)
{
    if (document.kind == u"екзекутив")
        return QStringLiteral("Екзекутив");
    if (document.kind == u"скица")
        return QStringLiteral("Скица");
    return QStringLiteral("Детайл");
}

QString drawingSummary(const Document &document)
{
    QStringList views;
    for (const View &v : document.views) {
        // The sheet view and the changes view have no drawing scale worth reporting. A drawing
        // with only these gets just its sheet size, without the separator.
        if (v.paper || v.id == changesViewId())
            continue;
        views << QStringLiteral("%1 „%2“ М 1:%3").arg(v.id, v.title, num(v.scale));
    }
    QString text = QStringLiteral("лист %1 × %2 mm")
                       .arg(bgnum::plain(document.sheetWidth, 3), bgnum::plain(document.sheetHeight, 3));
    if (!views.isEmpty())
        text += QStringLiteral(" · ") + views.join(QStringLiteral(", "));
    return text;
}

// With 45 errors the message lists the first 40 and ends with "… и още 5".
QString errorsMessage(const QStringList &errors)
{
    constexpr int shown = 40;
    QStringList lines = errors.mid(0, shown);
    if (errors.size() > shown)
        lines << QStringLiteral("… и още %1").arg(errors.size() - shown);
    return QStringLiteral("Чертежът е с грешки:\n- ") + lines.join(QStringLiteral("\n- "));
}

// An empty result stands for both a null image and a failed encoding, so callers need only one
// test.
QByteArray pngBytes(const QImage &image)
{
    if (image.isNull())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The format is named because a buffer has no file name from which it could be derived.
    if (!image.save(&buffer, "PNG"))
        return {};
    return bytes;
}

} // namespace det

namespace {

// The longer side of the pictures sent to the model.
constexpr int kPreviewPixels = 1568;
// The most errors a refusal lists.
constexpr int kListedErrors = 40;
// The most lines on a step card.
constexpr int kCardLines = 8;

// A missing key or a value that is not a string gives an empty text, so callers need no separate
// check for absence.
QString inputText(const QJsonObject &input, const char *key)
{
    return input.value(QLatin1String(key)).toString();
}

// The lock key of the drawing the input names; empty for an unusable name.
QString drawingKey(const QJsonObject &input, const ToolContext &context)
{
    // Trimmed in the same way as in the run methods, so the key names the drawing they will really
    // touch: " cokal " leads to the order id followed by "/chertezh/cokal".
    const QString name = inputText(input, "name").trimmed();
    if (!det::validDrawingName(name))
        return {};
    return context.orderId + QLatin1Char('/') + det::drawingDocId(name);
}

// Cuts silently at the limit; unlike errorsMessage, it adds no line with the number left out.
QStringList firstErrors(const QStringList &errors)
{
    return errors.mid(0, kListedErrors);
}

const QStringList &drawingActions()
{
    static const QStringList actions{QStringLiteral("open-chertezh")};
    return actions;
}

// Text that is not valid JSON gives an empty object without any report, so a typing slip in a
// schema literal shows only as a schema without properties.
QJsonObject parsedSchema(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

} // namespace

// write_drawing ------------------------------------------------------------

QString WriteDrawingTool::description() const
{
    // This is the syntax guide the model writes by, so a change in what the parser accepts has to
    // be repeated here. The parts in raw literals hold quotes and a literal backslash-n, which
    // reaches the model as two characters and not as a line break. The lines are joined once, on
    // the first call.
    static const QString text = QStringList{
        QStringLiteral("Записва чертеж — целия текст във видимия синтаксис — и връща картинка на резултата. name е "
                       "кратко име на латиница (cokal, skica-1); същото име заменя чертежа."),
        QStringLiteral("# Детайл: цокъл с топлоизолация"),
        QStringLiteral("Вид: детайл (или скица, екзекутив)"),
        QStringLiteral("Лист: A3 легнал (A4…A1 легнал|изправен или 420x297)"),
        QStringLiteral("Единици: mm (mm|cm|m — в какво се изписват размерите)"),
        QStringLiteral("Чертеж: … / Подзаглавие: … / Обект: … / Част: … / Автор: … / Дата: … / Номер: … "
                       "(антетката, долу вдясно 170×46 mm)"),
        QStringLiteral("Легенда: x y ширина (по подразбиране горе вдясно; „няма“)"),
        QString(),
        QStringLiteral("## Материали"),
        QStringLiteral("- xps №4: — текст за легендата          (от базата — виж detail_materials; №N е номерът в "
                       "легендата)"),
        QStringLiteral("- moi №7: Име — текст ; запълване=#RRGGBB ; шарка=Concrete ; дебелина=50   (собствен)"),
        QString(),
        QStringLiteral("## Изглед r: ВЕРТИКАЛЕН РАЗРЕЗ ; мащаб=10 ; място=118,138 ; заглавие=-90,-124"),
        QStringLiteral("мащаб=10 е М 1:10. място=x,y е къде върху листа (mm) отива началото 0,0 на изгледа: лист = "
                       "място + точка / мащаб. заглавие — отместването на заглавието спрямо началото (mm върху "
                       "листа)."),
        QStringLiteral("Елементите са „вид [аргументи]: точки ; опция=стойност“. Точките са x,y в ИСТИНСКИ mm в "
                       "изгледа, с десетична точка, Y НАДОЛУ (нагоре е минус):"),
        QStringLiteral("слой xps 80: 250,130 900,130          — лента с дебелина 80 по линията; дебелината е вляво "
                       "по посоката (нагоре при чертане отляво надясно); страна=дясно|център я обръща. Следващият "
                       "слой ляга върху предишния: точките му са горният ръб на предишния."),
        QStringLiteral("правоъгълник concrete: 0,130 250,1100 · контур earth: x,y x,y x,y … · елипса: x1,y1 x2,y2 · "
                       "окръжност: cx,cy ; радиус=R — с материал се запълват и щриховат"),
        QStringLiteral("линия: x1,y1 x2,y2 ; линия=0.5 ; цвят=#1F3A5F ; щрих=прекъсната|точки|осова ; "
                       "стрелка=начало|край|двете · полилиния: … · дъга: начало точка-от-дъгата край"),
        QStringLiteral(R"txt(размер: 0,0 250,0 0,-90 — мерените точки една след друга (верига) и ПОСЛЕДНА — точка от размерната линия; числото се смята само; префикс=ø|R|"≥ " ; текст=… (само при една отсечка) ; подравнен (по наклонена линия))txt"),
        QStringLiteral("кота ±0,00: 560,0 · наклон 2 %: x1,y1 x2,y2 · прекъсване: x1,y1 x2,y2 (линия на прекъсване)"),
        QStringLiteral("позиция xps: 480,90 480,-170 — балонче с номера на материала: сочената точка и центърът на "
                       "балончето"),
        QStringLiteral("надпис: връх място ; текст=… · текст: x,y ; текст=… ; размер=3.2 ; получер ; ъгъл=90 ; "
                       "подравняване=център"),
        QStringLiteral("блок anchor: x,y ; ъгъл=90 ; мащаб=1 ; огледало — готов символ от базата"),
        QStringLiteral("## Фрагмент f: ФРАГМЕНТ „А“ ; мащаб=2 ; място=40,174 ; от=r ; изрез=40,-215 380,-112 ; "
                       "буква=А — участък от изглед в по-едър мащаб (чертожните му елементи идват сами; тук се "
                       "добавят само позиции, размери и текст в координатите на изходния изглед)"),
        QStringLiteral(R"txt(## Лист — елементи направо върху листа в mm: „абзац 110: 300,151 ; текст=1. …\n2. …“ (текст с пренасяне в ширина 110), „текст: …“)txt"),
        QStringLiteral(R"txt(Текстът, стрелките и дебелините на линиите са в mm върху листа и не зависят от мащаба. Нов ред в текст е \n.)txt"),
        QStringLiteral("ЕКЗЕКУТИВ: „Вид: екзекутив“, „Подложка: файл.pdf, стр. N“ и един раздел „## Промени“ — "
                       "елементите са в pt на страницата, както ги показва view_drawing (от горния ляв ъгъл, Y "
                       "надолу), червени по подразбиране; размерът носи действителната стойност в текст=… ."),
        QStringLiteral("Записва се само без грешки (с номер на ред). След записа ГЛЕДАЙ картинката: застъпени "
                       "надписи, елементи извън листа, липсващи размери се поправят с нов запис на целия чертеж."),
    }.join(u'\n');
    return text;
}

QJsonObject WriteDrawingTool::schema() const
{
    static const QJsonObject schema = parsedSchema(R"json({
        "type": "object",
        "additionalProperties": false,
        "properties": {
            "name": {"type": "string", "description": "Кратко име на латиница: малки букви, цифри и „-“ (cokal, skica-1)"},
            "text": {"type": "string", "description": "Целият чертеж във видимия синтаксис"}
        },
        "required": ["name", "text"]
    })json");
    return schema;
}

QString WriteDrawingTool::writesDocument(const QJsonObject &input, const ToolContext &context) const
{
    // The key is empty when the name is unusable; run refuses the same name, so no document is
    // written in that case.
    return drawingKey(input, context);
}

QString WriteDrawingTool::title(const QJsonObject &input) const
{
    // The whole text is parsed just to learn the kind, and the messages are dropped because run
    // reports them. A text without a readable kind falls back to the plain detail word.
    const det::Document doc = det::parseDocument(inputText(input, "text"), nullptr);
    return QStringLiteral("Чертае %1 „%2“").arg(det::kindWord(doc).toLower(), inputText(input, "name"));
}

ToolResult WriteDrawingTool::run(const QJsonObject &input, const ToolContext &context)
{
    // The order has to be confirmed first, as everything below that touches context.store relies
    // on it.
    if (!hasOrder(context))
        return ToolResult::error(noOrderMessage());
    const QString name = inputText(input, "name").trimmed();
    if (!det::validDrawingName(name))
        return ToolResult::error(QStringLiteral("Името „%1“ не става — малки латински букви, цифри и „-“, до 40 "
                                                "знака (cokal, skica-1).")
                                     .arg(name));

    QList<QString> errors;
    // Parse, complete, validate, prepare, write: each step relies on the one before, and the store
    // is not written until all the checks have passed.
    det::Document doc = det::parseDocument(inputText(input, "text"), &errors);
    QStringList notes;
    // The notes tell what the catalogue supplied. They are kept for the final answer and do not
    // count as errors.
    det::applyCatalog(&doc, &notes, nullptr);
    // Validation is skipped after a parse error, since a half-read drawing would add follow-on
    // messages that hide the real cause.
    if (errors.isEmpty())
        errors << det::validate(doc);
    const bool executive = doc.kind == u"екзекутив";
    // Runs only for a drawing that is otherwise in order. It gets the document by pointer before
    // the text is rendered, so anything it sets there is stored and drawn as well.
    if (errors.isEmpty() && executive) {
        QString why;
        if (!det::prepareExecutive(context.store, context.orderId, &doc, &why))
            errors << why;
    }
    // No write has happened yet, so the refusal can truthfully say that nothing was saved and an
    // existing drawing of that name is still intact.
    if (!errors.isEmpty())
        return ToolResult::error(QStringLiteral("Нищо не е записано:\n- ")
                                 + firstErrors(errors).join(QStringLiteral("\n- ")));

    const QString docId = det::drawingDocId(name);
    // Read before the write because it also decides the wording below: above zero the drawing was
    // replaced, otherwise it is new. Read afterwards, it could make a new drawing look like a
    // replacement.
    const int version = context.store->version(context.orderId, docId);
    // The store receives the text rendered from the model and not the input itself. Whatever
    // renderDocument leaves out is therefore lost on the next load, even if the parser understood
    // it.
    const QString canonical = det::renderDocument(doc);
    QString error;
    if (!context.store->write(context.orderId, docId, canonical, context.by, doc.title, version, &error))
        return ToolResult::error(error);

    const QString kind = det::kindWord(doc);
    // Warnings do not prevent saving; they go into the answer so that the model can correct the
    // drawing with another write.
    const QStringList warnings = det::warnings(doc);
    QStringList lines;
    lines << QStringLiteral("%1 „%2“ е %3 (%4) — %5.")
                 .arg(kind, name, version > 0 ? QStringLiteral("заменен") : QStringLiteral("записан"), docId,
                      det::drawingSummary(doc));
    for (const QString &w : warnings)
        lines << QStringLiteral("ВНИМАНИЕ: ") + w;
    if (!notes.isEmpty())
        lines << QStringLiteral("От базата: ") + notes.join(QStringLiteral("; ")) + QLatin1Char('.');
    ToolResult result;
    // The empty rectangle asks for the whole sheet. The drawing is already stored here, so a
    // failed picture only leaves out the image and the advice about it, and the result remains a
    // success.
    const QImage picture = det::previewImage(context.store, context.orderId, doc, kPreviewPixels, QRectF());
    const QByteArray png = det::pngBytes(picture);
    if (!png.isEmpty()) {
        result.images << png;
        lines << QStringLiteral("Картинката показва целия лист (%1 × %2 px). Прегледай я: застъпени надписи и "
                                "балончета, елементи извън листа или върху антетката и легендата, слоеве на грешната "
                                "страна, липсващи размери. За дребните места — view_own_drawing с участък.")
                     .arg(picture.width())
                     .arg(picture.height());
    }
    if (executive)
        lines << QStringLiteral("Когато промените са нанесени вярно — make_executive прави PDF-а и го слага във "
                                "входящите.");
    result.text = lines.join(u'\n');
    result.detail = QStringLiteral("%1 — %2").arg(kind, doc.title);
    // The card shows at most eight warnings, while the text above carries all of them.
    result.lines = warnings.mid(0, kCardLines);
    result.ui.insert(QStringLiteral("actions"), drawingActions());
    return result;
}

// view_own_drawing ---------------------------------------------------------

QString ViewOwnDrawingTool::description() const
{
    return QStringLiteral("Показва записан чертеж като картинка — целия лист или участък от него в по-едър мащаб (x, "
                          "y, width, height в mm върху листа, от горния ляв ъгъл). За проверка на надписите, "
                          "размерите и щриховките след write_drawing.");
}

QJsonObject ViewOwnDrawingTool::schema() const
{
    // Only the name is required; leaving out the region means the whole sheet.
    static const QJsonObject schema = parsedSchema(R"json({
        "type": "object",
        "additionalProperties": false,
        "properties": {
            "name": {"type": "string", "description": "Името на чертежа"},
            "x": {"type": "number", "description": "mm върху листа"},
            "y": {"type": "number", "description": "mm върху листа"},
            "width": {"type": "number", "description": "mm"},
            "height": {"type": "number", "description": "mm"}
        },
        "required": ["name"]
    })json");
    return schema;
}

QString ViewOwnDrawingTool::title(const QJsonObject &input) const
{
    return QStringLiteral("Гледа чертежа „%1“").arg(inputText(input, "name"));
}

ToolResult ViewOwnDrawingTool::run(const QJsonObject &input, const ToolContext &context)
{
    if (!hasOrder(context))
        return ToolResult::error(noOrderMessage());
    // Kept as typed for the message, while the lookup uses the trimmed form.
    const QString given = inputText(input, "name");
    det::StoredDrawing d;
    if (!det::loadDrawing(context.store, context.orderId, given.trimmed(), &d))
        return ToolResult::error(QStringLiteral("Няма чертеж „%1“ — виж check_drawings.").arg(given));
    // A drawing that was saved without errors can still have some now, because loading repeats the
    // checks and measures the underlay again. It is then refused instead of being drawn.
    if (!d.errors.isEmpty())
        return ToolResult::error(det::errorsMessage(d.errors));

    const det::Document &doc = d.document;
    // A region needs both width and height. With only one of them, or with x and y alone, the
    // whole sheet is shown; inside a region a missing x or y counts as 0.
    const bool part = input.contains(QLatin1String("width")) && input.contains(QLatin1String("height"));
    QRectF region;
    if (part) {
        // The request is cut to the sheet. On a 420 × 297 sheet, 400,280 with 100 × 50 becomes 20
        // × 17 mm and is shown, while x 417 would leave a width of 3 and be refused. A region
        // wholly outside comes out with zero size, so the one test below covers both cases.
        region = QRectF(input.value(QLatin1String("x")).toDouble(0), input.value(QLatin1String("y")).toDouble(0),
                        input.value(QLatin1String("width")).toDouble(0),
                        input.value(QLatin1String("height")).toDouble(0))
                     .intersected(QRectF(0, 0, doc.sheetWidth, doc.sheetHeight));
        if (region.width() < 5 || region.height() < 5)
            return ToolResult::error(QStringLiteral("Участъкът е извън листа (%1 × %2 mm) или е под 5 mm.")
                                         .arg(bgnum::plain(doc.sheetWidth, 3), bgnum::plain(doc.sheetHeight, 3)));
    }
    // The region stays empty when none was asked for, which selects the full sheet just as in
    // write_drawing.
    const QImage picture = det::previewImage(context.store, context.orderId, doc, kPreviewPixels, region);
    const QByteArray png = det::pngBytes(picture);
    // The picture is the whole point of this tool, so its absence is an error here, while
    // write_drawing only leaves it out.
    if (png.isEmpty())
        return ToolResult::error(QStringLiteral("Чертежът не може да се изобрази."));
    ToolResult result;
    result.images << png;
    // The answer names the region after clipping, so the model learns which part it really sees
    // and not which part it asked for.
    result.text = part ? QStringLiteral("„%1“ — участък %2,%3 %4 × %5 mm от листа.")
                             .arg(d.name, det::num(region.x()), det::num(region.y()), det::num(region.width()),
                                  det::num(region.height()))
                       : QStringLiteral("„%1“ — целият лист, %2.").arg(d.name, det::drawingSummary(doc));
    result.detail = QStringLiteral("%1 × %2 px").arg(picture.width()).arg(picture.height());
    return result;
}

// check_drawings -----------------------------------------------------------

QString CheckDrawingsTool::description() const
{
    return QStringLiteral("Чертежите на поръчката и проверките им: грешки, елементи извън листа, изгледи без размери, "
                          "материали без номер в легендата. Под него са бутоните „Отвори чертежите“, „Запази в "
                          "Zamrik…“ (.detail) и „Запази в PDF…“.");
}

QJsonObject CheckDrawingsTool::schema() const
{
    static const QJsonObject schema =
        parsedSchema(R"json({"type": "object", "additionalProperties": false, "properties": {}})json");
    return schema;
}

QString CheckDrawingsTool::title(const QJsonObject &) const
{
    return QStringLiteral("Проверява чертежите");
}

ToolResult CheckDrawingsTool::run(const QJsonObject &, const ToolContext &context)
{
    if (!hasOrder(context))
        return ToolResult::error(noOrderMessage());
    const QList<det::StoredDrawing> all = det::loadDrawings(context.store, context.orderId);
    ToolResult result;
    // Returns before any actions are set, so an order without drawings gets no buttons.
    if (all.isEmpty()) {
        result.text = QStringLiteral("В поръчката още няма чертежи.");
        result.detail = QStringLiteral("0 чертежа · грешки 0 · внимание 0");
        return result;
    }
    QStringList lines;
    int errors = 0;
    int warnings = 0;
    // Becomes true with the first drawing that is not as-built and stays so; it decides on the
    // export buttons for the whole order.
    bool exportable = false;
    for (const det::StoredDrawing &d : all) {
        const det::Document &doc = d.document;
        lines << QStringLiteral("— %1 „%2“: %3 · %4")
                     .arg(det::kindWord(doc), d.name, doc.title, det::drawingSummary(doc));
        if (doc.kind == u"екзекутив") {
            const QJsonObject made = context.store->findInput(context.orderId, det::executiveFileName(doc));
            // The file name alone is not enough: the input must also be marked as generated from
            // this drawing's id. Another file that happens to have the same name is not taken for
            // its PDF.
            if (!made.isEmpty() && made.value(QLatin1String("generated")).toString() == d.id)
                lines << QStringLiteral("   PDF-ът е във входящите: „%1“.")
                             .arg(made.value(QLatin1String("name")).toString());
            else
                lines << QStringLiteral("   ВНИМАНИЕ: PDF-ът още не е направен — make_executive.");
        } else {
            exportable = true;
        }
        // Errors come before warnings within a drawing, but the card fills in drawing order. If
        // the first drawing has 6 warnings and the second 5 errors, the card shows the 6 and the
        // first 2 errors, while the text and the totals include all 11.
        for (const QString &e : d.errors) {
            lines << QStringLiteral("   ГРЕШКА: ") + e;
            ++errors;
            if (result.lines.size() < kCardLines)
                result.lines << e;
        }
        for (const QString &w : d.warnings) {
            lines << QStringLiteral("   ВНИМАНИЕ: ") + w;
            ++warnings;
            if (result.lines.size() < kCardLines)
                result.lines << w;
        }
    }
    // A copy, so the export actions appended below do not end up in the shared static list.
    QStringList actions = drawingActions();
    result.text = lines.join(u'\n');
    // The save buttons and the sentence explaining them are added together, so the model does not
    // tell the user about buttons that are not there. With as-built drawings only, just the open
    // action remains.
    if (exportable) {
        actions << QStringLiteral("save-chertezh-detail") << QStringLiteral("save-chertezh-pdf");
        result.text += QStringLiteral("\nКажи на потребителя за бутоните под инструмента: „Отвори чертежите“, "
                                      "„Запази в Zamrik…“ (файл .detail, който се отваря и редактира там) и „Запази в "
                                      "PDF…“. Ти не записваш файлове.");
    }
    result.ui.insert(QStringLiteral("actions"), actions);
    result.detail =
        QStringLiteral("%1 чертежа · грешки %2 · внимание %3").arg(all.size()).arg(errors).arg(warnings);
    return result;
}

// delete_drawing -----------------------------------------------------------

QString DeleteDrawingTool::description() const
{
    return QStringLiteral("Изтрива чертеж от поръчката (по име) — само по изрично искане на потребителя.");
}

QJsonObject DeleteDrawingTool::schema() const
{
    static const QJsonObject schema = parsedSchema(R"json({
        "type": "object",
        "additionalProperties": false,
        "properties": {"name": {"type": "string", "description": "Името на чертежа"}},
        "required": ["name"]
    })json");
    return schema;
}

QString DeleteDrawingTool::writesDocument(const QJsonObject &input, const ToolContext &context) const
{
    // The same key as write_drawing gives for this name, so writing and deleting one drawing are
    // recognised as touching the same document.
    return drawingKey(input, context);
}

QString DeleteDrawingTool::title(const QJsonObject &input) const
{
    return QStringLiteral("Изтрива чертежа „%1“").arg(inputText(input, "name"));
}

ToolResult DeleteDrawingTool::run(const QJsonObject &input, const ToolContext &context)
{
    if (!hasOrder(context))
        return ToolResult::error(noOrderMessage());
    const QString name = inputText(input, "name").trimmed();
    const QString docId = det::drawingDocId(name);
    // The name is tested first, so the store is not asked about a malformed id. A bad name and an
    // absent drawing get the same answer, since neither leaves anything to delete.
    if (!det::validDrawingName(name) || context.store->version(context.orderId, docId) <= 0)
        return ToolResult::error(QStringLiteral("Няма чертеж „%1“.").arg(name));
    QString error;
    // A failed removal passes on the store's own message, and the success text below is not
    // reached.
    if (!context.store->remove(context.orderId, docId, context.by, &error))
        return ToolResult::error(error);
    ToolResult result;
    // Only the drawing's document is removed here. A PDF made from it is a separate input of the
    // order, which is why the answer mentions that it stays.
    result.text =
        QStringLiteral("Чертежът „%1“ е изтрит. Ако е екзекутив, PDF-ът му остава във входящите.").arg(name);
    result.detail = QStringLiteral("Чертежът „%1“ е изтрит.").arg(name);
    return result;
}
