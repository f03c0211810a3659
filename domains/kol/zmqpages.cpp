// The page list of the structural book, which the quantities file, the
// estimate tables and the quantity views number alike.
#include "domains/kol/layers.h"

#include <algorithm>
#include <climits>

namespace kol {

namespace {
namespace zmqpages {

// structuralView tests for the same text to place the rebar notes, so both must change together.
const QString kRebarLayer = QStringLiteral("армировка");

// Case is ignored, but spaces count: nothing is trimmed here.
bool sameSheet(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace zmqpages
} // namespace

// The sort key of a layer: the fixed names give 0 to 4, a step gives 10 plus its number, the rebar
// layer 90 and any other name 100. "стъпало 3" gives 13.
int zmqLayerRank(const QString &layer)
{
    static const QStringList fixed{QStringLiteral("вертикали"), QStringLiteral("плоча"),
                                   QStringLiteral("греди"), QStringLiteral("фундаментна плоча"),
                                   QStringLiteral("подложен бетон")};
    const qsizetype at = fixed.indexOf(layer);
    if (at >= 0)
        return int(at);
    static const QString step = QStringLiteral("стъпало ");
    if (layer.startsWith(step)) {
        const QString rest = layer.mid(step.size());
        bool ok = false;
        const int n = rest.toInt(&ok, 10);
        // Only plain digits, with an optional sign, count as the step.
        const bool digits = ok && !rest.isEmpty()
                            && std::all_of(rest.begin(), rest.end(), [](QChar c) {
                                   return c.isDigit() || c == QLatin1Char('-')
                                          || c == QLatin1Char('+');
                               });
        // Without a plain number the step gets 10 and so comes before step 1, which has 11.
        if (!digits)
            return 10;
        // Keeps n + 10 from overflowing an int.
        return n > INT_MAX - 10 ? INT_MAX : n + 10;
    }
    if (layer == zmqpages::kRebarLayer)
        return 90;
    return 100;
}

// Without a drawing name the file name is used, without its folder and last extension.
// "plans/k1.v2.pdf" with layer "греди" gives "k1.v2 — греди". When there is no slash, lastIndexOf
// gives -1 and mid(0) keeps the whole name.
QString zmqDrawingName(const Sheet &sheet, const QString &layer)
{
    QString name = sheet.drawing;
    if (name.isEmpty()) {
        name = sheet.file;
        const qsizetype slash =
            std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
        name = name.mid(slash + 1);
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        if (dot >= 0)
            name.truncate(dot);
    }
    return layer.isEmpty() ? name : name + QStringLiteral(" — ") + layer;
}

// Makes one page per sheet and layer, sheets in book order. The position in this list is the page
// number in the file.
QList<ZmqPage> zmqPages(const Book &book)
{
    QList<ZmqPage> pages;
    for (const Sheet &sheet : book.sheets) {
        QStringList layers;
        for (const Element &e : book.elements) {
            if (!zmqpages::sameSheet(e.sheet, sheet.id))
                continue;
            const QString layer = e.layer();
            if (!layers.contains(layer))
                layers << layer;
        }
        const bool rebar = std::any_of(book.rebars.begin(), book.rebars.end(), [&](const Rebar &r) {
            return zmqpages::sameSheet(r.sheet, sheet.id);
        });
        if (rebar && !layers.contains(zmqpages::kRebarLayer))
            layers << zmqpages::kRebarLayer;
        // Layers of equal rank keep the order in which the elements first used them.
        std::stable_sort(layers.begin(), layers.end(), [](const QString &a, const QString &b) {
            return zmqLayerRank(a) < zmqLayerRank(b);
        });
        // A sheet with nothing on it still gets a page, with an empty layer.
        if (layers.isEmpty())
            pages << ZmqPage{sheet.id, QString(), zmqDrawingName(sheet, QString())};
        for (const QString &layer : std::as_const(layers))
            pages << ZmqPage{sheet.id, layer, zmqDrawingName(sheet, layer)};
    }
    return pages;
}

} // namespace kol
