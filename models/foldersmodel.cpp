/*
 * Gives the interface the list of folders attached to an order, each row with a short text about
 * the prices read from it, and passes changes of the list to the folder registry. Rows are built
 * afresh from the registry and the price source on each call, and no copy is kept. When either
 * source reports a change, the revision grows and one changed signal goes out, which tells the
 * views to ask again. The price source is optional; without it the rows have an empty price text.
 */
#include "models/foldersmodel.h"
#include "core/bgcount.h"

#include "core/bgnum.h"
#include "domains/smetki/shelf.h"
#include "folders/registry.h"
#include "models/shelfprices.h"

#include <QDir>
#include <QJSEngine>
#include <QStringList>

namespace {

// The labels of the four kinds of price entry, in their order.
const char *const kKindLabels[] = { "СМР", "материали", "механизация", "труд" };

QString readyText(const FolderPrices &prices)
{
    int estimates = 0;
    // The test below is strict and in whole numbers: with 10 entries, 5 dated ones do not count
    // the file (10 < 10 is false), while 6 do (10 < 12).
    int dated = 0;
    for (const FolderPrices::File &file : prices.files) {
        int sum = 0;
        for (int n : file.entries)
            sum += n;
        // A file without a single price entry counts neither as an estimate nor as dated, so a
        // folder of such files reads as one without priced estimates.
        if (sum <= 0)
            continue;
        ++estimates;
        // Dated: more than half of its entries had their currency by date.
        if (sum < 2 * file.datedEntries)
            ++dated;
    }
    if (estimates == 0)
        return QStringLiteral("Без сметки с цени");
    QStringList pieces{ estimates == 1 ? QStringLiteral("1 сметка")
                                       : QStringLiteral("%1 сметки").arg(estimates) };
    // The index of a count is also the index of its label, so both must keep the same order and
    // there must be no more counts than labels. Kinds with a zero count are left out, giving for
    // example "2 сметки · СМР 120 · труд 15".
    for (size_t kind = 0; kind < prices.kindCounts.size(); ++kind) {
        if (prices.kindCounts[kind] > 0)
            pieces.append(QString::fromUtf8(kKindLabels[kind]) + QLatin1Char(' ')
                          + bgnum::fixed(prices.kindCounts[kind], 0));
    }
    QString text = pieces.join(QStringLiteral(" · "));
    if (dated > 0)
        text += QStringLiteral(" · в %1 валутата е приета по датата").arg(dated);
    return text;
}

} // namespace

FoldersModel::FoldersModel(folders::Registry *registry, FolderPriceSource *prices, QObject *parent)
    : QObject(parent)
    , m_registry(registry)
    , m_prices(prices)
{
    // The assertion disappears in release builds, which is why the registry is still tested for
    // null here and in the methods that use it.
    Q_ASSERT_X(registry, "FoldersModel", "no folder registry given");
    if (m_registry)
        connect(m_registry, &folders::Registry::changed, this, &FoldersModel::bump);
    if (m_prices)
        connect(m_prices, &FolderPriceSource::changed, this, &FoldersModel::bump);
}

FoldersModel *FoldersModel::instance()
{
    // The model is built once, on the first call. The price source becomes its child and so lives
    // as long as the model, and C++ ownership keeps the QML engine from deleting an object that
    // C++ code also holds.
    static FoldersModel *model = [] {
        auto *prices = new ShelfPrices(smetki::Shelf::instance());
        auto *made = new FoldersModel(folders::Registry::instance(), prices);
        prices->setParent(made);
        QJSEngine::setObjectOwnership(made, QJSEngine::CppOwnership);
        return made;
    }();
    return model;
}

FoldersModel *FoldersModel::create(QQmlEngine *, QJSEngine *)
{
    return instance();
}

void FoldersModel::bump()
{
    // The revision is raised before the signal, so that a handler reading it already sees the new
    // value.
    ++m_revision;
    Q_EMIT changed();
}

QString FoldersModel::pricesText(const FolderPrices &prices)
{
    // Reading comes before ready, so progress is shown even if earlier prices exist. With no file
    // total yet the text has no numbers; with neither flag set it is empty.
    if (prices.reading) {
        if (prices.filesToRead < 1)
            return QStringLiteral("Чете сметките…");
        return QStringLiteral("Чете сметките… %1 от %2")
            .arg(QString::number(prices.filesRead), bgnum::counted(prices.filesToRead, QStringLiteral("файл"), QStringLiteral("файла")));
    }
    return prices.ready ? readyText(prices) : QString();
}

QVariantMap FoldersModel::row(const folders::Folder &folder) const
{
    const std::optional<FolderPrices> prices =
        m_prices ? m_prices->prices(folder.path) : std::nullopt;
    return {
        { QStringLiteral("id"), folder.id },
        { QStringLiteral("name"), folder.name },
        { QStringLiteral("path"), QDir::toNativeSeparators(folder.path) },
        { QStringLiteral("shared"), folder.order.isEmpty() },
        { QStringLiteral("available"), folder.available() },
        { QStringLiteral("reading"), prices && prices->reading },
        { QStringLiteral("prices"), prices ? pricesText(*prices) : QString() },
    };
}

// The unnamed number is not used in the body. It lets a QML binding pass a changing value, so that
// the binding is evaluated again when that value changes.
QVariantList FoldersModel::list(const QString &orderId, int) const
{
    QVariantList rows;
    if (m_registry) {
        for (const folders::Folder &folder : m_registry->forOrder(orderId))
            rows.append(row(folder));
    }
    // Demonstration rows of the screenshot automation: the first one shared
    // when nothing came before it, the others the order's.
    const QStringList shots = qEnvironmentVariable("ZMO_SHOT_FOLDERS").split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // An unset variable gives no rows here. With no rows before them, "/a/x;/a/y" gives a shared
    // folder "x" and then "y" belonging to the order.
    for (const QString &path : shots) {
        folders::Folder folder;
        folder.id = path;
        folder.path = path;
        folder.name = path.section(QLatin1Char('/'), -1);
        folder.order = rows.isEmpty() ? QString() : orderId;
        rows.append(row(folder));
    }
    return rows;
}

// An empty string means success and any other is the message to show. The registry signals failure
// by returning an empty value from add, with the reason in error.
QString FoldersModel::attachUrl(const QString &orderId, const QUrl &url)
{
    if (!m_registry)
        return QStringLiteral("Папките не са достъпни.");
    const QString path = url.isLocalFile() ? url.toLocalFile() : url.toString();
    QString error;
    if (m_registry->add(path, orderId, &error).isEmpty())
        return error;
    return QString();
}

void FoldersModel::remove(const QString &id)
{
    if (m_registry)
        m_registry->remove(id);
}

// Nothing is emitted here or in remove; the views hear of a change only through the registry's own
// changed signal, which leads to bump.
void FoldersModel::setShared(const QString &id, bool shared, const QString &orderId)
{
    if (m_registry)
        m_registry->setShared(id, shared, orderId);
}
