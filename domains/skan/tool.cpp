// The scans tool: the model's request made into a scans document, inspected
// against its picture files, stored as the next version of the order's
// document, and the report with a contact sheet of the first pages.
#include "domains/skan/tool.h"

#include "agent/tools/tooltable.h"
#include "domains/skan/pictures.h"
#include "folders/files.h"
#include "orders/orderstore.h"

#include <QBuffer>
#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>

#include <algorithm>

namespace skan {

void addToolRows(ToolTable &table)
{
    // The row holds a factory, not a tool: the registry instance is looked up when the lambda
    // runs, not when the table is filled.
    table.add({
        {161, [] { return new ScansToPdfTool(folders::Registry::instance()); }, ToolThread::Worker},
    });
}

namespace {

// The errors of an inspection listed in a failure.
constexpr int kListedErrors = 20;

// Contact sheet cells: a 360-pixel square under a 26-pixel label.
constexpr int kCellWidth = 370;
// Height is 10 pixels of gap, 26 of label and 360 of frame. contactSheet writes the offsets that
// follow from this (36, 369, 359) as plain numbers, so they have to change together with these
// constants.
constexpr int kCellHeight = 396;
constexpr int kThumbSide = 360;

// Only name and title are required here. That exactly one of folder and files is given cannot be
// seen from this schema, so run checks it.
const char kSchema[] = R"json({
  "type": "object",
  "properties": {
    "name": {"type": "string",
             "description": "Кратко име с малки латински букви, цифри и тире (напр. proekt-traykovo)"},
    "title": {"type": "string", "description": "Заглавието на PDF — какво са сканираните листове"},
    "folder": {"type": "string", "description": "„Име на папката/…/подпапка“ — всички снимки в нея, по име"},
    "files": {"type": "array", "description": "Вместо folder: файловете в реда на страниците",
              "items": {"type": "object",
                        "properties": {
                          "path": {"type": "string", "description": "„Име на папката/…/файл“"},
                          "rotate": {"type": "integer", "enum": [0, 90, 180, 270],
                                     "description": "Завъртане по часовниковата стрелка"}
                        },
                        "required": ["path"],
                        "additionalProperties": false}},
    "rotate": {"type": "array", "description": "С folder: кои страници да се завъртят",
               "items": {"type": "object",
                         "properties": {
                           "page": {"type": "integer", "minimum": 1},
                           "rotate": {"type": "integer", "enum": [0, 90, 180, 270],
                                      "description": "Завъртане по часовниковата стрелка"}
                         },
                         "required": ["page", "rotate"],
                         "additionalProperties": false}},
    "format": {"type": "string", "enum": ["auto", "A4", "A3"]}
  },
  "required": ["name", "title"],
  "additionalProperties": false
})json";

// A missing key and a value that is not a string both give an empty string, so callers treat them
// like an empty field.
QString textOf(const QJsonObject &o, const char *key)
{
    return o.value(QLatin1String(key)).toString();
}

// A missing or non-integer value gives 0. For rotate that means no turn; for page it falls below
// 1, which run refuses.
int intOf(const QJsonObject &o, const char *key)
{
    return o.value(QLatin1String(key)).toInt(0);
}

// Only 1 takes the singular: "1 страница", but "2 страници".
QString pageCountText(qsizetype n)
{
    return QStringLiteral("%1 %2").arg(n).arg(n == 1 ? QStringLiteral("страница") : QStringLiteral("страници"));
}

} // namespace

QByteArray contactSheet(const QList<folders::Folder> &folders, const Doc &doc)
{
    const int n = int(doc.pages.size());
    // Fewer than four pages make a narrower sheet. The lower bound of 1 keeps the division below
    // valid for a document without pages.
    const int columns = std::max(1, std::min(n, kSheetColumns));
    const int shown = std::min(n, kSheetPages);
    // Division rounded up: 5 pages in 4 columns give (5 + 3) / 4 = 2 rows, and so a sheet of 1490
    // by 802 pixels.
    const int rows = std::max(1, (shown + columns - 1) / columns);
    QImage sheet(columns * kCellWidth + 10, rows * kCellHeight + 10, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    {
        // The painter lives in its own block so that it has finished with the sheet before the
        // sheet is saved as PNG.
        QPainter p(&sheet);
        QFont font = QGuiApplication::font();
        // A size in pixels, not points, keeps the label inside its 26-pixel strip whatever the
        // screen's resolution.
        font.setPixelSize(18);
        font.setWeight(QFont::Bold);
        p.setFont(font);
        for (int i = 0; i < shown; ++i) {
            const int x0 = (i % columns) * kCellWidth;
            const int y0 = (i / columns) * kCellHeight;
            // No error text is asked for: a picture that fails comes back null and leaves just the
            // label and the frame.
            const QImage thumb = pageImage(folders, doc.pages.at(i), kThumbSide);
            p.setPen(Qt::black);
            p.drawText(QRect(QPoint(x0 + 10, y0 + 10), QPoint(x0 + 369, y0 + 35)),
                       Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("стр. %1").arg(i + 1));
            // The picture is centred in the square: one of 360 by 240 starts 10 pixels from the
            // cell's left edge and 60 + 36 = 96 from its top.
            if (!thumb.isNull())
                p.drawImage(QPoint(x0 + (kThumbSide - thumb.width()) / 2 + 10,
                                   y0 + (kThumbSide - thumb.height()) / 2 + 36),
                            thumb);
            // The frame is drawn after the picture, or a picture filling the square would cover
            // it. A one-pixel outline of width 359 spans 360 pixels, the same as kThumbSide.
            p.setPen(QColor(0x9D, 0xB2, 0xCC));
            p.setBrush(Qt::NoBrush);
            p.drawRect(x0 + 10, y0 + 36, 359, 359);
        }
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    sheet.save(&buffer, "PNG");
    return png;
}

} // namespace skan

ScansToPdfTool::ScansToPdfTool(folders::Registry *registry)
    : m_registry(registry)
{
}

QString ScansToPdfTool::name() const
{
    return QStringLiteral("scans_to_pdf");
}

QString ScansToPdfTool::sections() const
{
    return QStringLiteral("06");
}

// The model chooses its arguments from this text, so a change in what run accepts or in how pages
// are ordered has to be repeated here.
QString ScansToPdfTool::description() const
{
    return QStringLiteral(
        "Прави един PDF от сканирани листове, които са снимки в закачена папка (jpg, png, tif, bmp…) — по "
        "страница за всяка снимка. Даваш folder — всички снимки в папката по име (скан 2 преди скан 10; без "
        "подпапките), или files — файловете в реда на страниците. Програмата проверява, че се четат, и записва "
        "описа като документ на обекта; самия PDF го записва потребителят с бутона „Запази в PDF…“. JPEG влиза "
        "без прекодиране — с качеството на скенера. format: auto — листът е колкото е сканираният (по "
        "разделителната способност на скенера; снимка от телефон — в A4), A4 или A3 — снимката се побира в "
        "листа. rotate — завъртане на страница по часовниковата стрелка (90, 180, 270), когато е сканирана "
        "настрани или обърната. Връща картинка с първите страници — провери посоката им. Същото name заменя "
        "предишния опис. Снимките в папката не се променят.");
}

QJsonObject ScansToPdfTool::schema() const
{
    // Parsed once, at the first call, and then shared by all instances.
    static const QJsonObject s = QJsonDocument::fromJson(QByteArray(skan::kSchema)).object();
    return s;
}

// Uses the same docId as run, so both point to one document. The name is not validated here: an
// invalid one still gives a key, though run then refuses it.
QString ScansToPdfTool::writesDocument(const QJsonObject &input, const ToolContext &context) const
{
    // The document the run writes: its name is trimmed there too.
    return context.orderId + QLatin1Char('/') + skan::docId(skan::textOf(input, "name").trimmed());
}

QString ScansToPdfTool::icon() const
{
    return QStringLiteral("picture_as_pdf");
}

// Line breaks and repeated spaces in the title are collapsed to keep the label on one line; an
// empty title leaves the quotes out as well.
QString ScansToPdfTool::title(const QJsonObject &input) const
{
    const QString t = skan::textOf(input, "title").simplified();
    return QStringLiteral("Сканове в PDF%1").arg(t.isEmpty() ? QString() : QStringLiteral(" „%1“").arg(t));
}

// All checks of the request and of the files come before the single write to the store, so a
// refused request leaves the earlier document as it was. The report and the contact sheet are made
// only after the write succeeds.
ToolResult ScansToPdfTool::run(const QJsonObject &input, const ToolContext &context)
{
    using namespace skan;
    if (!context.store || !context.store->hasOrder(context.orderId))
        return ToolResult::error(QStringLiteral("Няма поръчка за този чат."));
    const QString name = textOf(input, "name").trimmed();
    if (!validName(name))
        return ToolResult::error(
            QStringLiteral("name — малки латински букви, цифри и тире, до 40 знака (напр. proekt-traykovo)."));
    // One list of folders serves the listing, the inspection and the contact sheet, so all three
    // resolve paths against the same folders.
    const QList<folders::Folder> list = m_registry->forOrder(context.orderId);

    Doc doc;
    doc.title = textOf(input, "title").simplified();
    doc.format = formatKey(textOf(input, "format"));
    if (doc.format.isEmpty())
        return ToolResult::error(QStringLiteral("format е auto, A4 или A3."));

    const QString folder = textOf(input, "folder").trimmed();
    const QJsonArray files = input.value(QLatin1String("files")).toArray();
    // The two tests are equal both when neither source is given and when both are, so one
    // comparison refuses either case.
    if (folder.isEmpty() == files.isEmpty())
        return ToolResult::error(QStringLiteral("Дай или folder (всички снимки в папката), или files (файловете "
                                                "по ред) — едното от двете."));
    if (!files.isEmpty()) {
        // The order of the array becomes the order of the pages. Paths are not checked in this
        // loop; the inspection below does that for both sources.
        for (const QJsonValue &v : files) {
            const QJsonObject f = v.toObject();
            doc.pages.append({textOf(f, "path").trimmed(), intOf(f, "rotate")});
        }
    } else {
        QString error;
        const QStringList pictures = imagesIn(list, folder, &error);
        if (!error.isEmpty())
            return ToolResult::error(error);
        // A folder that lists without an error may still hold no pictures. Stopping here also
        // guarantees at least one page for the first() and last() calls in the report.
        if (pictures.isEmpty())
            return ToolResult::error(QStringLiteral("В „%1“ няма снимки (jpg, png, tif, bmp…). Подпапките не се "
                                                    "гледат — дай всяка отделно или изброй файловете.")
                                         .arg(folder));
        for (const QString &p : pictures)
            doc.pages.append({p, 0});
        // Read only for a folder, since an item of files carries its own angle. Page numbers refer
        // to the listed order, so the pages must be filled in first.
        const QJsonArray rotations = input.value(QLatin1String("rotate")).toArray();
        for (const QJsonValue &v : rotations) {
            const QJsonObject r = v.toObject();
            const int page = intOf(r, "page");
            // Pages count from 1: with 12 pictures, 0 and 13 are refused. An item that is not an
            // object reads as page 0 and is refused too. If a page is named twice, the later angle
            // stays.
            if (page < 1 || page > doc.pages.size())
                return ToolResult::error(QStringLiteral("rotate: страница %1 няма — снимките в папката са %2.")
                                             .arg(page)
                                             .arg(doc.pages.size()));
            doc.pages[page - 1].rotate = intOf(r, "rotate");
        }
    }

    // Errors stop the run before anything is stored; warnings do not, and go into the report.
    const Inspection inspection = inspect(list, doc);
    if (!inspection.errors.isEmpty()) {
        // The list is cut to keep the answer short: of 25 errors 20 are shown, followed by "… и
        // още 5".
        QString message = QStringLiteral("Описът не е записан:\n- ")
                          + inspection.errors.mid(0, kListedErrors).join(QStringLiteral("\n- "));
        if (inspection.errors.size() > kListedErrors)
            message += QStringLiteral("\n… и още %1").arg(inspection.errors.size() - kListedErrors);
        return ToolResult::error(message);
    }

    const QString id = docId(name);
    // Read before the write, for two uses: write receives it as the expected version, and a value
    // above 0 makes the report say "заменен" instead of "записан".
    const int expected = context.store->version(context.orderId, id);
    QString error;
    if (!context.store->write(context.orderId, id, render(doc), context.by,
                              QStringLiteral("сканове в PDF: %1 страници").arg(doc.pages.size()), expected,
                              &error))
        return ToolResult::error(error);

    const QString count = pageCountText(doc.pages.size());
    const QString size = folders::sizeText(inspection.bytes);
    ToolResult r;
    // Every page gets a line, also those beyond the kSheetPages limit of the contact sheet.
    for (int i = 0; i < doc.pages.size(); ++i) {
        const Page &p = doc.pages.at(i);
        // The file name and the rotation go into one arg call. In separate calls, a "%3" inside a
        // file name would be taken for a placeholder.
        r.lines << QStringLiteral("стр. %1 — %2%3")
                       .arg(i + 1)
                       .arg(shortName(p.file),
                            p.rotate != 0 ? QStringLiteral(" (завъртяна на %1°)").arg(p.rotate) : QString());
    }
    QStringList text;
    // The title is free text, so all values are filled in by one arg call here too; a "%2" in the
    // title then stays as written.
    text << QStringLiteral("Описът „%1“ е %2: %3, лист %4, снимките са общо %5 (%6 влизат без прекодиране).")
                .arg(doc.title, expected > 0 ? QStringLiteral("заменен") : QStringLiteral("записан"), count,
                     formatName(doc.format), size, QString::number(inspection.kept));
    text << QStringLiteral("От „%1“ до „%2“.").arg(shortName(doc.pages.first().file), shortName(doc.pages.last().file));
    if (!inspection.warnings.isEmpty())
        text << QStringLiteral("За внимание:\n- ") + inspection.warnings.join(QStringLiteral("\n- "));
    // The wording follows the sheet: up to 12 pages it speaks of all the pages, beyond that of the
    // first 12.
    text << QStringLiteral("Картинката показва %1. Ако някоя е настрани или обърната, запиши описа пак със "
                           "завъртане за нея; останалите се гледат с view_folder_file. PDF файлът се записва "
                           "от потребителя с бутона „Запази в PDF…“ — кажи му го; ако го иска в папката — "
                           "save_file с what „skanpdf/%2“.")
                .arg(doc.pages.size() <= kSheetPages ? QStringLiteral("страниците")
                                                     : QStringLiteral("първите %1 страници").arg(kSheetPages),
                     name);
    r.text = text.join(QLatin1Char('\n'));
    r.images << contactSheet(list, doc);
    r.detail = QStringLiteral("%1 · %2").arg(count, size);
    // Each action is a verb, a colon and the document's name, as in "open-skan:proekt-traykovo".
    // It carries the validated name, not the id from docId.
    r.ui.insert(QStringLiteral("actions"),
                QStringList{QStringLiteral("open-skan:") + name, QStringLiteral("save-skan-pdf:") + name});
    return r;
}
