/*
 * Lists an order's PDF drawings as plain text for the list_drawings tool. run() walks the order's
 * inputs, listFile() writes a heading for each PDF, and pageLine() joins the facts of one page
 * from small helpers that return an empty string when they have nothing to say. The calibrated
 * sheets from the order's books are matched to pages by file name and page number, and are listed
 * once more at the end. Page numbers count from 1 here, while the PDF document's own calls take
 * them from 0.
 */
#include "domains/kol/drawingcache.h"
#include "core/bgcount.h"
#include "domains/kol/drawingpages.h"
#include "domains/kol/drawingtools.h"
#include "domains/kol/num.h"
#include "domains/kol/scale.h"
#include "orders/orderstore.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace {

// Applies to each file separately; the pages beyond it are only counted in a closing line.
constexpr int kListedPages = 60;
constexpr int kLetteringWords = 8;

// Repeated scales are named once, in the order found: 1:50, 1:100, 1:50 gives ", мащаб 1:50,
// 1:100". The leading comma lets the caller append the result as it is.
QString joinedScales(const QList<kol::Word> &words)
{
    QStringList scales;
    for (const kol::ScaleLabel &label : kol::findScales(words)) {
        const QString text = QStringLiteral("1:%1").arg(label.denominator);
        if (!scales.contains(text))
            scales << text;
    }
    return scales.isEmpty() ? QString() : QStringLiteral(", мащаб ") + scales.join(QStringLiteral(", "));
}

// The texts of the largest words of two characters or more.
QString largestLettering(QList<kol::Word> words)
{
    // The shorter side of the box stands for the letter height, so that turned lettering ranks
    // like level lettering: boxes of 80 × 12 and 12 × 80 both count as 12.
    const auto side = [](const kol::Word &w) { return std::min(w.box.width(), w.box.height()); };
    // The stable sort keeps words of equal size in the order they came in, so a title set in one
    // size is not shuffled. The list is a copy, so the caller's order is untouched.
    std::stable_sort(words.begin(), words.end(),
                     [&](const kol::Word &a, const kol::Word &b) { return side(a) > side(b); });
    QStringList texts;
    for (const kol::Word &w : words) {
        if (texts.size() == kLetteringWords)
            break;
        // Single characters are skipped without using up one of the places.
        if (w.text.size() >= 2)
            texts << w.text;
    }
    return texts.isEmpty() ? QString() : QStringLiteral(", едри надписи: ") + texts.join(QLatin1Char(' '));
}

QString pageSheet(const QList<kol::Sheet> &sheets, const QString &name, int page)
{
    QString text;
    // The file name must match exactly. When several sheets are tied to the same page, the last
    // one in the list is shown.
    for (const kol::Sheet &s : sheets) {
        if (s.file == name && s.page == page)
            text = QStringLiteral(" · лист ") + s.id + QStringLiteral(" (") + s.drawing
                + QStringLiteral(", ") + kol::num(s.mpp, 8) + QStringLiteral(" m/pt)");
    }
    return text;
}

QString noTextNote(const kol::PdfDocument &doc, int page)
{
    const double scan = doc.scanScale(page - 1);
    // Without a scan scale there is no resolution to report, so only the general note is given.
    if (scan <= 0)
        return QStringLiteral(" — без текстов слой (сканиран?)");
    // A point is 1/72 inch, so px/pt times 72 gives dpi: 2.78 px/pt is shown as 200 dpi.
    return QStringLiteral(" — сканиран лист без текстов слой, %1 px/pt (%2 dpi): целият лист е за "
                          "ориентация, а дребните надписи и цифри се четат при участък до %3 pt по "
                          "дългата страна")
        .arg(kol::num(scan, 2), QString::number(std::lround(scan * 72)),
             QString::number(std::lround(kol::scanWindow(scan, 1400))));
}

QString pageLine(const kol::PdfDocument &doc, const QString &path, const QString &name, int page,
                 const QList<kol::Sheet> &sheets)
{
    const QSizeF size = doc.pageInfo(page - 1).size;
    const QList<kol::Word> words = kol::cachedWords(path, page);
    QString line = QStringLiteral("  стр. %1: %2 × %3 pt, думи %4")
                       .arg(QString::number(page), kol::num(size.width(), 1),
                            kol::num(size.height(), 1), QString::number(words.size()));
    line += joinedScales(words) + largestLettering(words) + pageSheet(sheets, name, page);
    // The scan note depends on the words alone; a page with even one word does not get it.
    if (words.isEmpty())
        line += noTextNote(doc, page);
    return line;
}

// The lines of one PDF input; returns the number of pages listed.
int listFile(const QJsonObject &input, const QString &orderDir, const QList<kol::Sheet> &sheets,
             QStringList &lines)
{
    // Two different keys: `name` is what the reader sees and what the sheets refer to, `file` is
    // the path inside the order's folder.
    const QString name = input.value(QStringLiteral("name")).toString();
    const QString path = orderDir + QLatin1Char('/') + input.value(QStringLiteral("file")).toString();
    QString error;
    const std::shared_ptr<kol::PdfDocument> doc = kol::openCachedPdf(path, &error);
    // A PDF that does not open gives one line with its error and no pages, and the listing goes on
    // with the next input.
    if (!doc) {
        lines << QStringLiteral("„") + name + QStringLiteral("“: ") + error;
        return 0;
    }
    const int count = doc->pageCount();
    // The prefix of `generated` marks an as-built drawing; its heading tells the reader to measure
    // on it instead of the design sheet.
    const bool asBuilt =
        input.value(QStringLiteral("generated")).toString().startsWith(QLatin1String("chertezh/"));
    lines << QStringLiteral("„") + name + QStringLiteral("“ — ") + QString::number(count)
            + QStringLiteral(" стр.")
            + (asBuilt ? QStringLiteral(" · ЕКЗЕКУТИВ (действителното изпълнение; промените са в "
                                        "червено) — за този лист мерете по него, не по проектния")
                       : QString());
    const int listed = std::min(count, kListedPages);
    for (int p = 1; p <= listed; ++p)
        lines << pageLine(*doc, path, name, p, sheets);
    // A file of 75 pages gives 60 page lines and then one line for the other 15.
    if (count > kListedPages)
        lines << QStringLiteral("  … още ") + bgnum::counted(count - kListedPages, QStringLiteral("страница"), QStringLiteral("страници"));
    return listed;
}

QString sheetList(const QList<kol::Sheet> &sheets)
{
    // Starts with two line feeds because it is appended to the joined lines, which end without
    // one.
    QString text = QStringLiteral("\n\nКалибрирани листове:");
    for (const kol::Sheet &s : sheets)
        text += QStringLiteral("\n- ") + s.id + QStringLiteral(": „") + s.file
            + QStringLiteral("“ стр. ") + QString::number(s.page) + QStringLiteral(" — ") + s.drawing
            + QStringLiteral(", ") + kol::num(s.mpp, 8) + QStringLiteral(" m/pt (") + s.calibration
            + QLatin1Char(')');
    return text;
}

} // namespace

QString ListDrawingsTool::name() const
{
    return QStringLiteral("list_drawings");
}

QString ListDrawingsTool::description() const
{
    return QStringLiteral("Чертежите (прикачените PDF) на поръчката: страниците с размера в pt, "
                          "надписите за мащаб и най-едрите надписи (заглавието), плюс калибрираните "
                          "листове. Започни оттук.");
}

QJsonObject ListDrawingsTool::schema() const
{
    // The tool takes no arguments, and the closed object says so.
    return QJsonObject{{QStringLiteral("type"), QStringLiteral("object")},
                       {QStringLiteral("properties"), QJsonObject()},
                       {QStringLiteral("additionalProperties"), false}};
}

QString ListDrawingsTool::icon() const
{
    return kol::familyIcon(name());
}

QString ListDrawingsTool::title(const QJsonObject &input) const
{
    Q_UNUSED(input);
    return kol::familyTitle(name());
}

ToolResult ListDrawingsTool::run(const QJsonObject &input, const ToolContext &context)
{
    Q_UNUSED(input);
    // Must come first, because the store and the order id are used right after it.
    if (!kol::hasOrder(context))
        return ToolResult::error(kol::noOrderMessage());
    const kol::OrderBooks books = kol::loadOrderBooks(context);
    const QString orderDir = context.store->orderDir(context.orderId);
    QStringList lines;
    int files = 0;
    int pages = 0;
    for (const QJsonValue &v : context.store->inputs(context.orderId)) {
        const QJsonObject in = v.toObject();
        if (in.value(QStringLiteral("format")).toString() != QLatin1String("pdf"))
            continue;
        // Counted before opening, so the error below means that the order has no PDF at all, not
        // that none could be opened.
        ++files;
        pages += listFile(in, orderDir, books.sheets, lines);
    }
    if (files == 0)
        return ToolResult::error(QStringLiteral(
            "Няма прикачени PDF чертежи — помоли потребителя да прикачи чертежите (PDF)."));
    ToolResult r;
    r.text = lines.join(QLatin1Char('\n'));
    if (!books.sheets.isEmpty())
        r.text += sheetList(books.sheets);
    // `pages` adds up the pages listed, so a long file counts here with at most kListedPages.
    r.detail = QStringLiteral("%1 PDF, %2 стр.").arg(files).arg(pages);
    return r;
}
