#include "orders/orderstore.h"
#include "orders/log.h"

#include "core/clock.h"
#include "core/datafolder.h"
#include "core/fileio.h"
#include "core/safepath.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

const QString OrderStore::RecordFile = QStringLiteral("поръчка.json");
const QString OrderStore::InputsDir = QStringLiteral("входящи");
const QString OrderStore::TextsDir = QStringLiteral("входящи/.текст");
const QString OrderStore::DocsDir = QStringLiteral("документи");
const QString OrderStore::HistoryDir = QStringLiteral("история");
const QString OrderStore::NewPrefix = QStringLiteral(".new-");
const QString OrderStore::RemovedPrefix = QStringLiteral(".removed-");

namespace {

// A document id is a short name with at most one "/" (a family's prefix).
bool storeIsSafeDocId(const QString &docId)
{
    return safepath::isSafeRelative(docId, 1);
}

QString storeBadDocIdMessage(const QString &docId)
{
    return QStringLiteral("Недопустим идентификатор на документ „%1“.").arg(docId);
}

QByteArray storeReadBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Before a history copy is written over an existing file of another text
// (a document removed and started again, or repaired), the old copy is moved
// aside as "vN~K.md" so that no version is ever lost. False (with the
// error) when it cannot be moved; *same tells that the copy already holds
// the text (newText, asked only when there is a copy).
bool storeKeepExistingCopy(const QString &path, const std::function<QByteArray()> &newText,
                           bool *same, QString *error)
{
    QFileInfo fi(path);
    *same = false;
    if (!fi.exists())
        return true;
    if (fi.isFile() && storeReadBytes(path) == newText()) {
        *same = true;
        return true;
    }
    const QString base = fi.absolutePath() + QLatin1Char('/') + fi.completeBaseName();
    for (int k = 1; k < 10000; ++k) {
        const QString aside = base + QLatin1Char('~') + QString::number(k) + QStringLiteral(".md");
        if (!QFileInfo::exists(aside) && !QFileInfo(aside).isSymLink())
            return replaceFile(path, aside, error);
    }
    if (error)
        *error = QStringLiteral("Копието „%1“ не може да се отмести.").arg(fi.fileName());
    return false;
}

int storeIntOf(const QJsonValue &v)
{
    return v.isDouble() ? v.toInt() : 0;
}

// A path of an order's folder as the store uses it: inside the folder as
// written and with the links on disk resolved, the folder itself no link.
QString storeChecked(const QString &root, const QString &orderId, const QString &path,
                     QString *error = nullptr)
{
    QString why;
    const QString checked = safepath::checked(root, root + QLatin1Char('/') + orderId, path, &why);
    if (checked.isEmpty()) {
        qCWarning(lcOrders, "Path refused: %s", qPrintable(why));
        if (error)
            *error = why;
    }
    return checked;
}

// The order record file.
QString storeRecordFile(const QString &root, const QString &orderId, QString *error = nullptr)
{
    const QString dir = root + QLatin1Char('/') + orderId;
    return storeChecked(root, orderId, dir + QLatin1Char('/') + OrderStore::RecordFile, error);
}

// The current file of a document; empty (and *error set) when the id or the
// kind's file name is unsafe or a link leads the path out of the order.
QString storeDocFile(const OrderStore &store, const QString &orderId, const QString &docId,
                     QString *error)
{
    const DocumentType *t = store.type(docId);
    const QString file = t ? t->fileName(docId) : docId + QStringLiteral(".md");
    // The kind's file name stays inside the documents folder.
    if (!storeIsSafeDocId(docId) || !safepath::isSafeRelative(file)) {
        if (error)
            *error = storeBadDocIdMessage(docId);
        return QString();
    }
    return storeChecked(store.root(), orderId,
                        store.orderDir(orderId) + QLatin1Char('/') + OrderStore::DocsDir
                            + QLatin1Char('/') + file,
                        error);
}

// The history folder of a document, checked together with the log beside it.
QString storeHistoryBase(const OrderStore &store, const QString &orderId, const QString &docId,
                         QString *error)
{
    if (!storeIsSafeDocId(docId)) {
        if (error)
            *error = storeBadDocIdMessage(docId);
        return QString();
    }
    const QString base = store.orderDir(orderId) + QLatin1Char('/') + OrderStore::HistoryDir
                         + QLatin1Char('/') + docId;
    if (storeChecked(store.root(), orderId, base + QStringLiteral(".log"), error).isEmpty())
        return QString();
    return storeChecked(store.root(), orderId, base, error);
}

// The copy of version n in a history folder that historyBase gave.
QString storeVersionCopy(const QString &root, const QString &orderId, const QString &hist, int n,
                         QString *error)
{
    return storeChecked(root, orderId,
                        hist + QStringLiteral("/v") + QString::number(n) + QStringLiteral(".md"),
                        error);
}

// A document's version: a whole number from 1 up; anything else in the
// record (a text, an object, a fraction, a number too large to count on
// from) reads as 0, "no version".
int storeVersionOf(const QJsonValue &v)
{
    if (!v.isDouble())
        return 0;
    const double d = v.toDouble();
    if (!(d >= 1 && d < double(std::numeric_limits<int>::max())) || d != std::floor(d))
        return 0;
    return int(d);
}

QJsonObject storeLogLine(int version, const QString &time, const QString &by, const QString &summary)
{
    return QJsonObject{{QStringLiteral("version"), version},
                       {QStringLiteral("time"), time},
                       {QStringLiteral("by"), by},
                       {QStringLiteral("summary"), summary}};
}

QJsonObject storeWithDocument(QJsonObject rec, const QString &docId, const QJsonObject &doc)
{
    QJsonObject docs = rec.value(QStringLiteral("documents")).toObject();
    if (doc.isEmpty())
        docs.remove(docId);
    else
        docs.insert(docId, doc);
    rec.insert(QStringLiteral("documents"), docs);
    return rec;
}

} // namespace

OrderStore::OrderStore(const QString &root, QObject *parent)
    : QObject(parent)
    , m_root(QDir::cleanPath(QFileInfo(root).absoluteFilePath()))
{
    QDir().mkpath(m_root);
    reload();
    // A normal end of the program hands running readings back (see
    // releaseExtractions); a store that lives to the end is not deleted.
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &OrderStore::releaseExtractions);
}

OrderStore::~OrderStore()
{
    releaseExtractions();
    // Kinds are deleted last registered first.
    while (!m_types.empty())
        m_types.pop_back();
}

QString OrderStore::defaultRoot()
{
    return appDataFolder() + QStringLiteral("/orders");
}

void OrderStore::reload()
{
    const QMutexLocker guard(&m_mutex);
    m_orders.clear();
    removeLeftoverFolders();
    const QDir dir(m_root);
    // A folder that is a link is not an order: its files would lie elsewhere.
    const QStringList subs =
        dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::NoSort);
    for (const QString &name : subs) {
        if (name.startsWith(QLatin1Char('.')))
            continue;
        const QString file = storeRecordFile(m_root, name);
        QFile f(file);
        if (file.isEmpty() || !f.open(QIODevice::ReadOnly))
            continue;
        const QJsonObject rec = QJsonDocument::fromJson(f.readAll()).object();
        if (storeIntOf(rec.value(QStringLiteral("version"))) != 1)
            continue;
        if (rec.value(QStringLiteral("id")).toString() != name)
            continue;
        m_orders.insert(name, rec);
    }
    const QStringList ids = m_orders.keys();
    // What a crash left half done is finished or rolled back (taking the
    // order's lock repairs it); an order another program is changing right
    // now is left to that program.
    for (const QString &id : ids) {
        const QString d = orderDir(id) + QLatin1Char('/');
        if ((QFileInfo::exists(d + LockFile) || QFileInfo::exists(d + JournalFile))
            && lockOrder(id, false, 0, nullptr))
            unlockOrder(id);
    }
    for (const QString &id : ids)
        for (const auto &t : m_types)
            ensureDocument(id, t.get());
    for (const QString &id : ids)
        resumeExtractions(id);
}

QStringList OrderStore::orderIds() const
{
    const QMutexLocker guard(&m_mutex);
    QList<std::pair<QString, QString>> list;
    for (auto it = m_orders.cbegin(); it != m_orders.cend(); ++it)
        list.append({it.value().value(QStringLiteral("created")).toString(), it.key()});
    std::stable_sort(list.begin(), list.end(),
                     [](const auto &a, const auto &b) { return a.first > b.first; });
    QStringList ids;
    for (const auto &p : list)
        ids << p.second;
    return ids;
}

QString OrderStore::oneLineName(const QString &name)
{
    bool breaks = false;
    QString kept;
    kept.reserve(name.size());
    for (const QChar c : name) {
        const QChar::Category cat = c.category();
        const bool control = cat == QChar::Other_Control;
        breaks = breaks || control || cat == QChar::Separator_Line
                 || cat == QChar::Separator_Paragraph;
        if (!control || c.isSpace())
            kept.append(c);
    }
    return breaks ? kept.simplified() : kept.trimmed();
}

QString OrderStore::orderName(const QString &orderId) const
{
    const QMutexLocker guard(&m_mutex);
    return m_orders.value(orderId).value(QStringLiteral("name")).toString();
}

QString OrderStore::orderDir(const QString &orderId) const
{
    const QMutexLocker guard(&m_mutex);
    return m_root + QLatin1Char('/') + orderId;
}

QJsonObject OrderStore::orderRecord(const QString &orderId) const
{
    const QMutexLocker guard(&m_mutex);
    return m_orders.value(orderId);
}

QString OrderStore::create(const QString &name, QString *error)
{
    const QMutexLocker guard(&m_mutex);
    // One line, so that the name stays one line of the parameters document.
    const QString trimmed = oneLineName(name);
    const QString cannot = QStringLiteral("Папката на поръчката не може да се създаде.");
    const auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return QString();
    };
    if (trimmed.isEmpty())
        return fail(QStringLiteral("Въведете име на поръчката."));
    const QString id = QStringLiteral("o")
                       + QUuid::createUuid().toString(QUuid::Id128).left(16).toLower();
    // The order is laid out in a hidden folder of its own and moved to its
    // name whole, so that no other program ever lists a half-made order and
    // a kill leaves only a folder that the next opening removes. The move
    // fails when the name is taken: two programs never share one folder.
    const QString staging = NewPrefix + id;
    const QString d = orderDir(staging);
    if (!QDir(m_root).mkdir(staging))
        return fail(cannot);
    QJsonObject rec;
    rec.insert(QStringLiteral("version"), 1);
    rec.insert(QStringLiteral("id"), id);
    rec.insert(QStringLiteral("name"), trimmed);
    rec.insert(QStringLiteral("created"), zclock::nowIso());
    rec.insert(QStringLiteral("updated"), zclock::nowIso());
    rec.insert(QStringLiteral("inputs"), QJsonArray());
    rec.insert(QStringLiteral("documents"), QJsonObject());
    m_orders.insert(staging, rec);
    bool built = true;
    QString err;
    {
        // Held while the folder is filled, so that no opening takes it for
        // the leftover of a killed program.
        const OrderLock lock(this, staging, &err, false);
        built = bool(lock);
        for (const QString &sub : {TextsDir, DocsDir, HistoryDir}) {
            const QString folder = built ? storeChecked(m_root, staging, d + QLatin1Char('/') + sub)
                                         : QString();
            built = built && !folder.isEmpty() && QDir().mkpath(folder);
        }
        if (built) {
            for (const auto &t : m_types)
                ensureDocument(staging, t.get());
            built = saveOrder(staging, &err);
        }
        built = built && syncFolder(d) && moveLockedFolder(staging, orderDir(id), &err);
    }
    rec = m_orders.take(staging);
    if (!built) {
        if (!QDir(d).removeRecursively())
            qCWarning(lcOrders, "Folder of a new order not removed: %s", qPrintable(staging));
        if (!err.isEmpty())
            qCWarning(lcOrders, "Order not created: %s", qPrintable(err));
        return fail(cannot);
    }
    m_orders.insert(id, rec);
    Q_EMIT ordersChanged();
    return id;
}

// What a program killed while it created or removed an order left in the
// orders folder: a new order's hidden folder that no running program holds
// and a removed order's folder are deleted; neither was ever a listed order.
void OrderStore::removeLeftoverFolders()
{
    const QStringList hidden =
        QDir(m_root).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    static const QRegularExpression leftover(QStringLiteral("^\\.(new|removed)-o[0-9a-f]{16}$"));
    for (const QString &name : hidden) {
        if (!leftover.match(name).hasMatch())
            continue;
        const QString dir = orderDir(name);
        if (name.startsWith(NewPrefix)) {
            const QString lockPath = dir + QLatin1Char('/') + LockFile;
            (void)removeAbandonedLockFile(lockPath);
            QLockFile lock(lockPath);
            if (!lock.tryLock(0))
                continue; // still being made
            lock.unlock();
        }
        if (QDir(dir).removeRecursively())
            qCInfo(lcOrders, "Removed %s left by a program cut short", qPrintable(name));
        else
            qCWarning(lcOrders, "Folder %s not removed", qPrintable(name));
    }
}

bool OrderStore::saveOrder(const QString &orderId, QString *error)
{
    const QMutexLocker guard(&m_mutex);
    // An id that is not a loaded order is neither cached nor written: a
    // stamped empty record would list a ghost order and write outside it.
    if (!m_orders.contains(orderId)) {
        if (error)
            *error = QStringLiteral("Няма такава поръчка.");
        return false;
    }
    // Written under the order's lock, from the record in memory as it stands.
    const OrderLock lock(this, orderId, error, false);
    if (!lock)
        return false;
    QJsonObject rec = m_orders.value(orderId);
    rec.insert(QStringLiteral("updated"), zclock::nowIso());
    m_orders.insert(orderId, rec);
    const QByteArray bytes = QJsonDocument(rec).toJson(QJsonDocument::Indented);
    const QString file = storeRecordFile(m_root, orderId, error);
    return !file.isEmpty() && writeFileViaTemp(file, bytes, error);
}

QString OrderStore::recordPath(const QString &orderId, QString *error) const
{
    return storeRecordFile(m_root, orderId, error);
}

bool OrderStore::rename(const QString &orderId, const QString &newName, QString *error)
{
    const QMutexLocker guard(&m_mutex);
    const QString simple = oneLineName(newName).simplified();
    if (!m_orders.contains(orderId) || simple.isEmpty()) {
        if (error)
            *error = QStringLiteral("Празно име.");
        return false;
    }
    // Renamed under the order's lock, on the record as it is on disk, so that
    // another program's change is not written back over.
    const OrderLock lock(this, orderId, error);
    if (!lock)
        return false;
    RecordChange change;
    change.record = m_orders.value(orderId);
    change.record.insert(QStringLiteral("name"), simple);
    change.record.insert(QStringLiteral("named"), true);
    change.announce = false; // the list first, then the order
    if (!commitRecord(orderId, change, error))
        return false;
    Q_EMIT ordersChanged();
    Q_EMIT orderChanged(orderId);
    return true;
}

bool OrderStore::removeOrder(const QString &orderId, QString *error)
{
    const QMutexLocker guard(&m_mutex);
    const auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    if (!m_orders.contains(orderId))
        return fail(QStringLiteral("Няма такава поръчка."));
    const QString name = orderName(orderId).isEmpty() ? orderId : orderName(orderId);
    const QString dir = orderDir(orderId);
    const auto removed = [this, &orderId] {
        m_orders.remove(orderId);
        Q_EMIT ordersChanged();
        return true;
    };
    if (!QFileInfo::exists(dir) && !QFileInfo(dir).isSymLink())
        return removed(); // gone already
    // A folder that has become a link loses the link only, never what it
    // points at.
    if (QFileInfo(dir).isSymLink()) {
        QString err;
        if (!removeFileSynced(dir, &err))
            return fail(QStringLiteral("Поръчката „%1“ не е премахната: %2").arg(name, err));
        return removed();
    }
    // A change of this store's own still running: the folder stays.
    if (m_locks.count(orderId) > 0)
        return fail(busyMessage(orderId));
    // Removed under the order's lock, so that no other program's change is
    // cut in the middle: the folder is first moved aside in one step (the
    // order is gone for every program at once, or stays whole), then
    // deleted.
    QString err;
    if (!lockOrder(orderId, false, m_lockWaitMs, &err))
        return fail(err);
    const QString aside = orderDir(RemovedPrefix + orderId);
    const bool moved = moveLockedFolder(orderId, aside, &err);
    unlockOrder(orderId);
    if (!moved)
        return fail(QStringLiteral("Поръчката „%1“ не е премахната: %2").arg(name, err));
    // Links inside the folder are removed as links; what is left over is
    // removed at the next opening.
    if (!QDir(aside).removeRecursively())
        qCWarning(lcOrders, "Folder of the removed order %s not removed", qPrintable(orderId));
    return removed();
}

// ---------------------------------------------------------------- kinds

void OrderStore::addType(DocumentType *type)
{
    const QMutexLocker guard(&m_mutex);
    m_types.emplace_back(type);
    const QStringList ids = m_orders.keys();
    for (const QString &id : ids)
        ensureDocument(id, type);
}

const DocumentType *OrderStore::type(const QString &docId) const
{
    const QMutexLocker guard(&m_mutex);
    if (!storeIsSafeDocId(docId))
        return nullptr;
    for (const auto &t : m_types)
        if (t->owns(docId))
            return t.get();
    return nullptr;
}

QList<const DocumentType *> OrderStore::types() const
{
    const QMutexLocker guard(&m_mutex);
    QList<const DocumentType *> list;
    for (const auto &t : m_types)
        list << t.get();
    return list;
}

void OrderStore::ensureDocument(const QString &orderId, const DocumentType *type)
{
    const QMutexLocker guard(&m_mutex);
    if (!type || !type->autoCreate() || !m_orders.contains(orderId))
        return;
    const QString id = type->id();
    const QString path = docPath(orderId, id);
    if (path.isEmpty())
        return;
    // Loading must not lock every order: look first, lock only to change.
    if (m_orders.value(orderId).value(QStringLiteral("documents")).toObject().contains(id)
        && QFileInfo::exists(path))
        return;
    QString err;
    const OrderLock lock(this, orderId, &err);
    if (!lock) {
        qCWarning(lcOrders, "Document %s not created: %s", qPrintable(id), qPrintable(err));
        return;
    }
    const QJsonObject rec = m_orders.value(orderId);
    const QJsonObject docs = rec.value(QStringLiteral("documents")).toObject();
    const bool hasFile = QFileInfo::exists(path);
    if (docs.contains(id) && hasFile)
        return;
    QDir().mkpath(QFileInfo(path).absolutePath());
    // A file without a record keeps its text: an initial text never
    // replaces what a document already holds.
    if (!hasFile
        && !writeFileViaTemp(path, type->initialText(rec.value(QStringLiteral("name")).toString()).toUtf8(),
                             &err))
        qCWarning(lcOrders, "Document %s could not be created: %s", qPrintable(id), qPrintable(err));
    QJsonObject deps;
    for (const QString &dep : type->dependsOn())
        deps.insert(dep, storeVersionOf(docs.value(dep).toObject().value(QStringLiteral("version"))));
    const QJsonObject doc{{QStringLiteral("version"), 1},
                          {QStringLiteral("updated"), zclock::nowIso()},
                          {QStringLiteral("by"), QStringLiteral("програмата")},
                          {QStringLiteral("summary"), QStringLiteral("създаден")},
                          {QStringLiteral("deps"), deps}};
    RecordChange change;
    change.record = storeWithDocument(rec, id, doc);
    change.failure = QStringLiteral("„%1“ е създаден, но записът на поръчката не успя: ").arg(type->titleFor(id));
    change.announce = false;
    if (!commitRecord(orderId, change, &err))
        qCWarning(lcOrders, "%s", qPrintable(err));
}

// ---------------------------------------------------------------- documents

QString OrderStore::docPath(const QString &orderId, const QString &docId) const
{
    const QMutexLocker guard(&m_mutex);
    return storeDocFile(*this, orderId, docId, nullptr);
}

QString OrderStore::historyBase(const QString &orderId, const QString &docId) const
{
    return storeHistoryBase(*this, orderId, docId, nullptr);
}

QStringList OrderStore::documentIds(const QString &orderId) const
{
    const QMutexLocker guard(&m_mutex);
    const QJsonObject docs = m_orders.value(orderId).value(QStringLiteral("documents")).toObject();
    QList<std::pair<int, QString>> kept;
    for (auto it = docs.begin(); it != docs.end(); ++it) {
        int index = -1;
        for (int i = 0; i < int(m_types.size()); ++i) {
            if (m_types[size_t(i)]->owns(it.key())) {
                index = i;
                break;
            }
        }
        if (index < 0 || !storeIsSafeDocId(it.key()))
            continue;
        if (storeVersionOf(it.value().toObject().value(QStringLiteral("version"))) <= 0)
            continue;
        kept.append({index, it.key()});
    }
    std::sort(kept.begin(), kept.end());
    QStringList ids;
    for (const auto &p : kept)
        ids << p.second;
    return ids;
}

int OrderStore::version(const QString &orderId, const QString &docId) const
{
    const QMutexLocker guard(&m_mutex);
    const QJsonObject docs = m_orders.value(orderId).value(QStringLiteral("documents")).toObject();
    return storeVersionOf(docs.value(docId).toObject().value(QStringLiteral("version")));
}

QString OrderStore::document(const QString &orderId, const QString &docId, int *ver) const
{
    const QMutexLocker guard(&m_mutex);
    if (ver)
        *ver = version(orderId, docId);
    const QString path = docPath(orderId, docId);
    return path.isEmpty() ? QString() : readTextFile(path);
}

QString OrderStore::titleOf(const QString &docId) const
{
    const DocumentType *t = type(docId);
    return t ? t->titleFor(docId) : docId;
}

bool OrderStore::write(const QString &orderId, const QString &docId, const QString &text,
                       const QString &by, const QString &summary, int expectedVersion,
                       QString *error)
{
    const QMutexLocker guard(&m_mutex);
    return writeImpl(orderId, docId, text, by, summary, expectedVersion, true, error);
}

bool OrderStore::writeUnblocked(const QString &orderId, const QString &docId,
                                const QString &text, const QString &by, const QString &summary,
                                int expectedVersion, QString *error)
{
    const QMutexLocker guard(&m_mutex);
    return writeImpl(orderId, docId, text, by, summary, expectedVersion, false, error);
}

bool OrderStore::writeImpl(const QString &orderId, const QString &docId, const QString &text,
                           const QString &by, const QString &summary, int expected,
                           bool checkBlocked, QString *error)
{
    const auto fail = [error](const QString &msg) {
        if (error)
            *error = msg;
        return false;
    };
    if (!storeIsSafeDocId(docId))
        return fail(storeBadDocIdMessage(docId));
    const DocumentType *kind = type(docId);
    if (!m_orders.contains(orderId) || !kind)
        return fail(QStringLiteral("Няма документ „%1“ в тази поръчка.").arg(docId));
    // Checked and written under the order's lock, against the record on disk.
    const OrderLock lock(this, orderId, error);
    if (!lock)
        return false;
    if (!checkWrite(orderId, docId, kind, text, expected, checkBlocked, error))
        return false;
    QString err;
    const QString path = storeDocFile(*this, orderId, docId, &err);
    const QString hist = path.isEmpty() ? QString() : storeHistoryBase(*this, orderId, docId, &err);
    if (hist.isEmpty())
        return fail(err);
    const int current = version(orderId, docId);
    // The current file is read once: for the comparison and for its copy.
    const QByteArray bytes = text.toUtf8();
    const QByteArray old = storeReadBytes(path);
    if (current >= 1 && old == bytes)
        return true; // the same text: no new version
    if (!keepCurrentText(orderId, docId, current, error, &old))
        return false;
    return commitText(orderId, docId, kind, path, hist, bytes, by, summary, current, error);
}

// The kind's block, the expected version and the kind's validation, in this order.
bool OrderStore::checkWrite(const QString &orderId, const QString &docId, const DocumentType *kind,
                            const QString &text, int expected, bool checkBlocked,
                            QString *error) const
{
    const auto fail = [error](const QString &msg) {
        if (error)
            *error = msg;
        return false;
    };
    if (checkBlocked) {
        const QString blocked = kind->writeBlocked(this, orderId, docId);
        if (!blocked.isEmpty())
            return fail(blocked);
    }
    // The title goes inside one pair of quotes ("Чертеж „d-1“" reads
    // "Документът „Чертеж d-1“"); "Документът" agrees with any title's gender.
    QString title = kind->titleFor(docId);
    title.remove(QChar(0x201E)).remove(QChar(0x201C));
    const int current = version(orderId, docId);
    if (expected >= 0 && expected != current)
        return fail(QStringLiteral("Документът „%1“ е променен междувременно (текуща версия %2, прочетена %3). "
                                   "Прочетете го отново и повторете промяната.")
                        .arg(title, QString::number(current), QString::number(expected)));
    QStringList messages;
    if (!kind->validate(text, &messages)) {
        // Each reason once, joined by "; "; a reason's own closing stop goes
        // only where the text ends (never ".;").
        QStringList reasons;
        for (const QString &m : std::as_const(messages)) {
            const QString reason = m.trimmed();
            if (!reason.isEmpty() && !reasons.contains(reason))
                reasons << reason;
        }
        for (qsizetype i = 0; i + 1 < reasons.size(); ++i) {
            while (reasons[i].endsWith(u'.') || reasons[i].endsWith(u';'))
                reasons[i].chop(1);
        }
        return fail(QStringLiteral("Документът „%1“ не е записан: %2").arg(title, reasons.join(QStringLiteral("; "))));
    }
    return true;
}

// Keeps the document's file, when there is one, in the history as the copy
// of the given version (0 when the record names none), whatever the record
// says: no text on disk is ever replaced without a copy. The copy is the
// file itself under a second name: its bytes are on disk already and the
// document is only ever replaced by a rename, never written in place, so
// the history folder alone is synced. Where the file system has no such
// names the bytes are copied. current, when given, holds the file's bytes,
// read already.
bool OrderStore::keepCurrentText(const QString &orderId, const QString &docId, int ver,
                                 QString *error, const QByteArray *current)
{
    // Nothing is read or copied through a link out of the order.
    const QString hist = storeHistoryBase(*this, orderId, docId, error);
    const QString path = hist.isEmpty() ? QString() : storeDocFile(*this, orderId, docId, error);
    const QString copy = path.isEmpty() ? QString() : storeVersionCopy(m_root, orderId, hist, ver, error);
    if (copy.isEmpty())
        return false;
    QDir().mkpath(hist);
    if (!QFileInfo(path).isFile())
        return true;
    const auto old = [&path, current] { return current ? *current : storeReadBytes(path); };
    bool same = false;
    if (!storeKeepExistingCopy(copy, old, &same, error))
        return false;
    if (same)
        return true;
    QString why;
    if (linkFile(path, copy, &why))
        return true;
    qCDebug(lcOrders, "History copy written out: %s", qPrintable(why));
    return writeFileViaTemp(copy, old(), error);
}

// Stages the new text beside the document's file (path, with its history
// folder hist) and commits the record naming the new version; the text then
// moves into place and the log line follows (see commitRecord).
bool OrderStore::commitText(const QString &orderId, const QString &docId, const DocumentType *kind,
                            const QString &path, const QString &hist, const QByteArray &text,
                            const QString &by, const QString &summary, int current,
                            QString *error)
{
    const QString title = kind->titleFor(docId);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QString err;
    if (QFileInfo(path).isDir()) {
        if (error)
            *error = QStringLiteral("„%1“ не е записан: на мястото на файла му има папка.").arg(title);
        return false;
    }
    const QString staged = writeTempFile(path, text, &err);
    if (staged.isEmpty()) {
        if (error)
            *error = err;
        return false;
    }
    const QJsonObject rec = m_orders.value(orderId);
    const QJsonObject oldDoc = rec.value(QStringLiteral("documents")).toObject().value(docId).toObject();
    QJsonObject deps;
    for (const QString &dep : kind->dependsOn())
        deps.insert(dep, version(orderId, dep));
    const QString now = zclock::nowIso();
    QJsonObject doc{{QStringLiteral("version"), current + 1}, {QStringLiteral("updated"), now},
                    {QStringLiteral("by"), by},           {QStringLiteral("summary"), summary},
                    {QStringLiteral("deps"), deps}};
    const QJsonObject approved = oldDoc.value(QStringLiteral("approved")).toObject();
    if (!approved.isEmpty())
        doc.insert(QStringLiteral("approved"), approved);
    RecordChange change;
    change.record = storeWithDocument(rec, docId, doc);
    change.failure = QStringLiteral("„%1“ не е записан, защото записът на поръчката не успя: ").arg(title);
    change.lateFailure = QStringLiteral("„%1“ е записан като версия %2, но текстът му още не е на мястото си: ")
                             .arg(title)
                             .arg(current + 1);
    change.after.moveFrom = staged;
    change.after.moveTo = path;
    change.after.logPath = hist + QStringLiteral(".log");
    change.after.logLine = storeLogLine(current + 1, now, by, summary);
    return commitRecord(orderId, change, error);
}

bool OrderStore::undo(const QString &orderId, const QString &docId, const QString &by,
                      QString *error)
{
    const QMutexLocker guard(&m_mutex);
    if (!m_orders.contains(orderId) || !storeIsSafeDocId(docId)) {
        if (error)
            *error = QStringLiteral("Няма предишна версия.");
        return false;
    }
    const OrderLock lock(this, orderId, error);
    if (!lock)
        return false;
    const int current = version(orderId, docId);
    if (current <= 1) {
        if (error)
            *error = QStringLiteral("Няма предишна версия.");
        return false;
    }
    // A copy reached through a link out of the order is refused, not read.
    QString refusal;
    const QString hist = storeHistoryBase(*this, orderId, docId, &refusal);
    const QString copy =
        hist.isEmpty() ? QString() : storeVersionCopy(m_root, orderId, hist, current - 1, &refusal);
    bool ok = false;
    const QString text = copy.isEmpty() ? QString() : readTextFile(copy, &ok);
    if (!ok || text.isEmpty()) {
        if (error)
            *error = copy.isEmpty() ? refusal : QStringLiteral("Предишната версия не е намерена.");
        return false;
    }
    return write(orderId, docId, text, by,
                 QStringLiteral("отменена последната промяна (върната версия %1)").arg(current - 1),
                 current, error);
}

bool OrderStore::remove(const QString &orderId, const QString &docId, const QString &by,
                        QString *error)
{
    const QMutexLocker guard(&m_mutex);
    const auto fail = [error](const QString &msg) {
        if (error)
            *error = msg;
        return false;
    };
    const QString missing = QStringLiteral("Няма документ „%1“.").arg(docId);
    if (!m_orders.contains(orderId) || !storeIsSafeDocId(docId))
        return fail(missing);
    const OrderLock lock(this, orderId, error);
    if (!lock)
        return false;
    const QJsonObject rec = m_orders.value(orderId);
    const QJsonObject docs = rec.value(QStringLiteral("documents")).toObject();
    if (!docs.contains(docId))
        return fail(missing);
    const int ver = storeVersionOf(docs.value(docId).toObject().value(QStringLiteral("version")));
    // The last text goes to the history first: without its copy the
    // document stays.
    if (!keepCurrentText(orderId, docId, ver, error))
        return false;
    const QString path = docPath(orderId, docId);
    RecordChange change;
    change.record = storeWithDocument(rec, docId, QJsonObject());
    change.failure = QStringLiteral("„%1“ не е премахнат, защото записът на поръчката не успя: ")
                         .arg(titleOf(docId));
    change.lateFailure = QStringLiteral("„%1“ е премахнат, но файлът му не може да се изтрие: ").arg(titleOf(docId));
    if (!path.isEmpty() && QFileInfo(path).isFile())
        change.after.removePath = path;
    change.after.logPath = historyBase(orderId, docId) + QStringLiteral(".log");
    change.after.logLine = storeLogLine(ver, zclock::nowIso(), by, QStringLiteral("премахнат"));
    return commitRecord(orderId, change, error);
}

QJsonArray OrderStore::history(const QString &orderId, const QString &docId) const
{
    const QMutexLocker guard(&m_mutex);
    const QString base = historyBase(orderId, docId);
    QJsonArray out;
    if (base.isEmpty())
        return out;
    QFile f(base + QStringLiteral(".log"));
    if (!f.open(QIODevice::ReadOnly))
        return out;
    const QList<QByteArray> lines = f.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (line.trimmed().isEmpty())
            continue;
        out.append(QJsonDocument::fromJson(line).object());
    }
    return out;
}

// ---------------------------------------------------------------- approvals

bool OrderStore::approve(const QString &orderId, const QString &docId, int shownVersion,
                         const QString &by, QString *error)
{
    const QMutexLocker guard(&m_mutex);
    const auto fail = [error](const QString &msg) {
        if (error)
            *error = msg;
        return false;
    };
    if (!m_orders.contains(orderId) || !storeIsSafeDocId(docId))
        return fail(QStringLiteral("Няма документ „%1“.").arg(docId));
    const OrderLock lock(this, orderId, error);
    if (!lock)
        return false;
    const int current = version(orderId, docId);
    if (current <= 0)
        return fail(QStringLiteral("Няма документ „%1“.").arg(docId));
    if (current != shownVersion)
        return fail(QStringLiteral("Документът е променен междувременно (текуща версия %1, показана %2) — "
                                   "одобрението не е записано.")
                        .arg(current)
                        .arg(shownVersion));
    const QJsonObject rec = m_orders.value(orderId);
    QJsonObject doc = rec.value(QStringLiteral("documents")).toObject().value(docId).toObject();
    const QString now = zclock::nowIso();
    doc.insert(QStringLiteral("approved"), QJsonObject{{QStringLiteral("version"), shownVersion},
                                                       {QStringLiteral("by"), by},
                                                       {QStringLiteral("time"), now}});
    RecordChange change;
    change.record = storeWithDocument(rec, docId, doc);
    change.failure = QStringLiteral("Одобрението не може да се запише: ");
    change.after.logPath = historyBase(orderId, docId) + QStringLiteral(".log");
    change.after.logLine = storeLogLine(shownVersion, now, by, QStringLiteral("одобрена"));
    return commitRecord(orderId, change, error);
}

QJsonObject OrderStore::approval(const QString &orderId, const QString &docId) const
{
    const QMutexLocker guard(&m_mutex);
    const QJsonObject docs = m_orders.value(orderId).value(QStringLiteral("documents")).toObject();
    return docs.value(docId).toObject().value(QStringLiteral("approved")).toObject();
}

bool OrderStore::isApproved(const QString &orderId, const QString &docId) const
{
    const QMutexLocker guard(&m_mutex);
    const int current = version(orderId, docId);
    if (current <= 0)
        return false;
    return storeIntOf(approval(orderId, docId).value(QStringLiteral("version"))) == current;
}

bool OrderStore::setDependency(const QString &orderId, const QString &docId, const QString &depId,
                               int ver, QString *error)
{
    const QMutexLocker guard(&m_mutex);
    if (!m_orders.value(orderId).value(QStringLiteral("documents")).toObject().contains(docId))
        return true; // nothing to mark
    const OrderLock lock(this, orderId, error);
    if (!lock)
        return false;
    const QJsonObject rec = m_orders.value(orderId);
    QJsonObject doc = rec.value(QStringLiteral("documents")).toObject().value(docId).toObject();
    if (doc.isEmpty())
        return true; // removed meanwhile
    QJsonObject deps = doc.value(QStringLiteral("deps")).toObject();
    deps.insert(depId, ver);
    doc.insert(QStringLiteral("deps"), deps);
    RecordChange change;
    change.record = storeWithDocument(rec, docId, doc);
    change.failure = QStringLiteral("Зависимостта на „%1“ е отбелязана, но записът на поръчката не успя: ")
                         .arg(titleOf(docId));
    return commitRecord(orderId, change, error);
}

QJsonArray OrderStore::staleItems(const QString &orderId) const
{
    const QMutexLocker guard(&m_mutex);
    QJsonArray items;
    const QJsonObject docs = m_orders.value(orderId).value(QStringLiteral("documents")).toObject();
    for (auto it = docs.begin(); it != docs.end(); ++it) {
        const QJsonObject deps = it.value().toObject().value(QStringLiteral("deps")).toObject();
        for (auto d = deps.begin(); d != deps.end(); ++d) {
            const int used = storeIntOf(d.value());
            const int now = version(orderId, d.key());
            if (used >= now)
                continue;
            const QString t1 = titleOf(it.key());
            const QString t2 = titleOf(d.key());
            const QString text
                = used != 0
                      ? QStringLiteral("„%1“ е изготвен по „%2“ версия %3, а текущата е %4 — проверете "
                                       "дали трябва да се обнови.")
                            .arg(t1, t2, QString::number(used), QString::number(now))
                      : QStringLiteral("„%1“ е изготвен преди „%2“ (сега версия %3) — проверете дали "
                                       "трябва да се обнови.")
                            .arg(t1, t2, QString::number(now));
            QJsonObject item;
            item.insert(QStringLiteral("doc"), it.key());
            item.insert(QStringLiteral("dep"), d.key());
            item.insert(QStringLiteral("used"), used);
            item.insert(QStringLiteral("now"), now);
            item.insert(QStringLiteral("text"), text);
            items.append(item);
        }
    }
    return items;
}

QStringList OrderStore::staleNotes(const QString &orderId) const
{
    const QMutexLocker guard(&m_mutex);
    QStringList notes;
    for (const QJsonValue &v : staleItems(orderId))
        notes << v.toObject().value(QStringLiteral("text")).toString();
    return notes;
}

bool OrderStore::acknowledgeStale(const QString &orderId, const QString &docId,
                                  const QString &depId, const QString &by, QString *error)
{
    const QMutexLocker guard(&m_mutex);
    const auto fail = [error](const QString &msg) {
        if (error)
            *error = msg;
        return false;
    };
    const QString noSuch = QStringLiteral("Няма такава зависимост.");
    if (!m_orders.contains(orderId) || !storeIsSafeDocId(docId))
        return fail(noSuch);
    const OrderLock lock(this, orderId, error);
    if (!lock)
        return false;
    const int now = version(orderId, depId);
    const QJsonObject rec = m_orders.value(orderId);
    const QJsonObject docs = rec.value(QStringLiteral("documents")).toObject();
    QJsonObject doc = docs.value(docId).toObject();
    QJsonObject deps = doc.value(QStringLiteral("deps")).toObject();
    if (now < 1 || !docs.contains(docId) || !deps.contains(depId))
        return fail(noSuch);
    const int used = storeIntOf(deps.value(depId));
    deps.insert(depId, now);
    doc.insert(QStringLiteral("deps"), deps);
    RecordChange change;
    change.record = storeWithDocument(rec, docId, doc);
    change.failure = QStringLiteral("Потвърждението не може да се запише: ");
    change.after.logPath = historyBase(orderId, docId) + QStringLiteral(".log");
    change.after.logLine = storeLogLine(version(orderId, docId), zclock::nowIso(), by,
                                        QStringLiteral("потвърдено без обновяване: „%1“ версия %2 → %3")
                                            .arg(titleOf(depId), QString::number(used), QString::number(now)));
    return commitRecord(orderId, change, error);
}
