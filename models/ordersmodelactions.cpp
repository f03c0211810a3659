// The user's own actions on an order: attaching files and folders, undo,
// one order parameter, approval, and the names and texts of documents.
#include "models/ordersmodel.h"

#include "folders/registry.h"
#include "formats/docreader.h"
#include "models/log.h"
#include "orders/paramsdocument.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The local path an attached item names: the file of a file URL, or the item
// itself when it is an absolute path. Anything else (another scheme, a
// relative path that would be taken from the working folder) gives the text
// as it came, marked as no local path.
QString itemPath(QVariant item, bool *local)
{
    // A variant can arrive wrapped in another variant, so the wrapping is peeled off first;
    // toUrl() and toString() below then see the item itself.
    while (item.metaType().id() == QMetaType::QVariant)
        item = item.value<QVariant>();
    const QUrl url = item.toUrl();
    if (url.isLocalFile()) {
        *local = true;
        return QDir::cleanPath(url.toLocalFile());
    }
    const QString text = item.toString();
    *local = !text.isEmpty() && QDir::isAbsolutePath(text) && url.scheme().isEmpty();
    return *local ? QDir::cleanPath(text) : text;
}

// The result points into the caller's list, so that list has to outlive it. Labels are compared
// exactly, and nullptr means that no field has this one.
const ParamsDocument::Field *fieldByLabel(const QList<ParamsDocument::Field> &fields,
                                          const QString &label)
{
    for (const ParamsDocument::Field &f : fields)
        if (f.label == label)
            return &f;
    return nullptr;
}

} // namespace

// One entry comes back per item, in the order given. An item that fails carries its own error and
// does not stop the ones after it.
QVariantList OrdersModel::attach(const QString &orderId, const QVariantList &urls)
{
    (void)storeForAction();
    QVariantList entries;
    for (const QVariant &item : urls)
        entries.append(attachOne(orderId, item));
    return entries;
}

// An item goes one of three ways: without a local path it is refused here, a folder of a known
// order goes to the folder registry, and the rest, an unknown order included, goes to addInput().
// Both calls report success by a non-empty id.
QVariantMap OrdersModel::attachOne(const QString &orderId, const QVariant &item)
{
    bool local = false;
    const QString path = itemPath(item, &local);
    const QString name = QFileInfo(path).fileName();
    QString error;
    QString id;
    const bool folder = local && m_store->hasOrder(orderId) && QFileInfo(path).isDir();
    if (!local) {
        error = QStringLiteral("„%1“ не е файл.").arg(name.isEmpty() ? path : name);
    } else if (folder) {
        Q_ASSERT_X(m_deps.folders, "OrdersModel::attach", "no folder registry wired");
        if (m_deps.folders)
            id = m_deps.folders->add(path, orderId, &error);
        else
            error = QStringLiteral("Папката не може да се закачи: регистърът на папките липсва в програмата.");
    } else {
        id = m_store->addInput(orderId, path, &error);
    }
    QVariantMap entry{{QStringLiteral("name"), name},
                      {QStringLiteral("ok"), !id.isEmpty()},
                      {QStringLiteral("error"), id.isEmpty() ? error : QString()}};
    if (folder)
        entry.insert(QStringLiteral("folder"), true);
    return entry;
}

// An empty result means success, so a failure for which the store gives no reason gets a general
// text here; without it the caller would take the failure for a success. approve() and setParam()
// keep the same rule.
QString OrdersModel::undo(const QString &orderId, const QString &docId)
{
    (void)storeForAction();
    QString error;
    if (!m_store->undo(orderId, docId, UserAuthor, &error) && error.isEmpty())
        error = QStringLiteral("Промяната не може да се отмени.");
    return error;
}

QString OrdersModel::approve(const QString &orderId, const QString &docId, int version)
{
    (void)storeForAction();
    QString error;
    if (!m_store->approve(orderId, docId, version, UserAuthor, &error) && error.isEmpty())
        error = QStringLiteral("Документът не може да се одобри.");
    return error;
}

// Changes one label by reading the whole parameters document into a map, replacing the value and
// writing the whole document back, together with the version it was read at.
QString OrdersModel::setParam(const QString &orderId, const QString &label, const QString &value)
{
    (void)storeForAction();
    if (!holds(orderId))
        return NoOrder;
    const QString docId = QStringLiteral("params");
    const auto *kind = dynamic_cast<const ParamsDocument *>(m_store->type(docId));
    Q_ASSERT_X(kind, "OrdersModel::setParam", "the parameters kind is not registered");
    if (!kind)
        return QStringLiteral("Параметрите на поръчката липсват в програмата.");
    int version = 0;
    QMap<QString, QString> map = ParamsDocument::parse(m_store->document(orderId, docId, &version));
    // The list needs a name of its own: fieldByLabel() returns a pointer into it, which is still
    // used by the check below.
    const QList<ParamsDocument::Field> fields = ParamsDocument::fields();
    const ParamsDocument::Field *field = fieldByLabel(fields, label);
    if (!field)
        return QStringLiteral("Няма параметър „%1“.").arg(label);
    const QString trimmed = value.trimmed();
    QString error;
    // An empty value skips the check, which lets a parameter be cleared.
    if (!trimmed.isEmpty() && !kind->checkValue(*field, value, &error))
        return error;
    // An unchanged value is a success without a write: "12 " over a stored "12" leaves the
    // document as it is.
    if (map.value(label).trimmed() == trimmed)
        return QString();
    map.insert(label, trimmed);
    if (!m_store->write(orderId, docId, ParamsDocument::render(map), UserAuthor,
                       QStringLiteral("параметри: %1").arg(label), version, &error)
        && error.isEmpty())
        error = QStringLiteral("Параметърът не е записан.");
    return error;
}

QString OrdersModel::documentTitle(const QString &docId) const
{
    // A title can be asked for before there is a store; then, as for an id of no known kind, the
    // id itself is the title.
    const DocumentType *kind = m_store ? m_store->type(docId) : nullptr;
    return kind ? kind->titleFor(docId) : docId;
}

QString OrdersModel::documentText(const QString &orderId, const QString &docId) const
{
    // Only a loaded order's folder is read; the store checks the document id.
    return holds(orderId) ? m_store->document(orderId, docId) : QString();
}

QStringList OrdersModel::fileFilters() const
{
    QStringList patterns;
    for (const QString &ext : DocReader::supportedExtensions())
        patterns << QStringLiteral("*.") + ext;
    return {QStringLiteral("Документи (%1)").arg(patterns.join(QLatin1Char(' '))),
            QStringLiteral("Всички файлове (*)")};
}
