#include "orders/orderstore.h"
#include "orders/log.h"

#include "core/clock.h"
#include "core/datafolder.h"
#include "core/fileio.h"
#include "core/safepath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QUuid>

#include <algorithm>

const QString OrderStore::RecordFile = QStringLiteral("поръчка.json");
const QString OrderStore::InputsDir = QStringLiteral("входящи");
const QString OrderStore::TextsDir = QStringLiteral("входящи/.текст");
const QString OrderStore::DocsDir = QStringLiteral("документи");
const QString OrderStore::HistoryDir = QStringLiteral("история");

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

// Before a history copy is written over an existing file of another text
// (a document removed and started again, or repaired), the old copy is moved
// aside as "vN~K.md" so that no version is ever lost.
void storeKeepExistingCopy(const QString &path, const QString &newText)
{
    QFileInfo fi(path);
    if (!fi.exists())
        return;
    if (readTextFile(path) == newText)
        return;
    const QString base = fi.absolutePath() + QLatin1Char('/') + fi.completeBaseName();
    for (int k = 1; k < 10000; ++k) {
        const QString aside = base + QLatin1Char('~') + QString::number(k) + QStringLiteral(".md");
        if (!QFileInfo::exists(aside)) {
            QFile::rename(path, aside);
            return;
        }
    }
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

} // namespace

OrderStore::OrderStore(const QString &root, QObject *parent)
    : QObject(parent)
    , m_root(QDir::cleanPath(QFileInfo(root).absoluteFilePath()))
{
    QDir().mkpath(m_root);
    reload();
}

OrderStore::~OrderStore()
{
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
    m_orders.clear();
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
    for (const QString &id : ids)
        for (const auto &t : m_types)
            ensureDocument(id, t.get());
    for (const QString &id : ids)
        resumeExtractions(id);
}

QStringList OrderStore::orderIds() const
{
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
    return m_orders.value(orderId).value(QStringLiteral("name")).toString();
}

QString OrderStore::orderDir(const QString &orderId) const
{
    return m_root + QLatin1Char('/') + orderId;
}

QJsonObject OrderStore::orderRecord(const QString &orderId) const
{
    return m_orders.value(orderId);
}

QString OrderStore::create(const QString &name, QString *error)
{
    // One line, so that the name stays one line of the parameters document.
    const QString trimmed = oneLineName(name);
    if (trimmed.isEmpty()) {
        if (error)
            *error = QStringLiteral("Въведете име на поръчката.");
        return QString();
    }
    const QString id = QStringLiteral("o")
                       + QUuid::createUuid().toString(QUuid::Id128).left(16).toLower();
    const QString d = orderDir(id);
    for (const QString &sub : {TextsDir, DocsDir, HistoryDir}) {
        const QString folder = storeChecked(m_root, id, d + QLatin1Char('/') + sub);
        if (folder.isEmpty() || !QDir().mkpath(folder)) {
            if (error)
                *error = QStringLiteral("Папката на поръчката не може да се създаде.");
            return QString();
        }
    }
    QJsonObject rec;
    rec.insert(QStringLiteral("version"), 1);
    rec.insert(QStringLiteral("id"), id);
    rec.insert(QStringLiteral("name"), trimmed);
    rec.insert(QStringLiteral("created"), zclock::nowIso());
    rec.insert(QStringLiteral("updated"), zclock::nowIso());
    rec.insert(QStringLiteral("inputs"), QJsonArray());
    rec.insert(QStringLiteral("documents"), QJsonObject());
    m_orders.insert(id, rec);
    for (const auto &t : m_types)
        ensureDocument(id, t.get());
    if (!saveOrder(id, error)) {
        m_orders.remove(id);
        return QString();
    }
    Q_EMIT ordersChanged();
    return id;
}

bool OrderStore::saveOrder(const QString &orderId, QString *error)
{
    // An id that is not a loaded order is neither cached nor written: a
    // stamped empty record would list a ghost order and write outside it.
    if (!m_orders.contains(orderId)) {
        if (error)
            *error = QStringLiteral("Няма такава поръчка.");
        return false;
    }
    QJsonObject rec = m_orders.value(orderId);
    rec.insert(QStringLiteral("updated"), zclock::nowIso());
    m_orders.insert(orderId, rec);
    const QByteArray bytes = QJsonDocument(rec).toJson(QJsonDocument::Indented);
    const QString file = storeRecordFile(m_root, orderId, error);
    return !file.isEmpty() && writeFileViaTemp(file, bytes, error);
}

bool OrderStore::rename(const QString &orderId, const QString &newName, QString *error)
{
    const QString simple = oneLineName(newName).simplified();
    if (!m_orders.contains(orderId) || simple.isEmpty()) {
        if (error)
            *error = QStringLiteral("Празно име.");
        return false;
    }
    QJsonObject rec = m_orders.value(orderId);
    rec.insert(QStringLiteral("name"), simple);
    rec.insert(QStringLiteral("named"), true);
    m_orders.insert(orderId, rec);
    const bool ok = saveOrder(orderId, error);
    if (ok) {
        Q_EMIT ordersChanged();
        Q_EMIT orderChanged(orderId);
    }
    return ok;
}

bool OrderStore::removeOrder(const QString &orderId)
{
    if (!m_orders.contains(orderId))
        return false;
    // A folder that has become a link loses the link only, never what it
    // points at; links inside the folder are removed as links.
    const QString dir = orderDir(orderId);
    const bool removed =
        QFileInfo(dir).isSymLink() ? QFile::remove(dir) : QDir(dir).removeRecursively();
    m_orders.remove(orderId);
    Q_EMIT ordersChanged();
    return removed;
}

// ---------------------------------------------------------------- kinds

void OrderStore::addType(DocumentType *type)
{
    m_types.emplace_back(type);
    const QStringList ids = m_orders.keys();
    for (const QString &id : ids)
        ensureDocument(id, type);
}

const DocumentType *OrderStore::type(const QString &docId) const
{
    if (!storeIsSafeDocId(docId))
        return nullptr;
    for (const auto &t : m_types)
        if (t->owns(docId))
            return t.get();
    return nullptr;
}

QList<const DocumentType *> OrderStore::types() const
{
    QList<const DocumentType *> list;
    for (const auto &t : m_types)
        list << t.get();
    return list;
}

void OrderStore::ensureDocument(const QString &orderId, const DocumentType *type)
{
    if (!type || !type->autoCreate() || !m_orders.contains(orderId))
        return;
    QJsonObject rec = m_orders.value(orderId);
    QJsonObject docs = rec.value(QStringLiteral("documents")).toObject();
    const QString id = type->id();
    const QString path = docPath(orderId, id);
    if (path.isEmpty())
        return;
    const bool hasRecord = docs.contains(id);
    const bool hasFile = QFileInfo::exists(path);
    if (hasRecord && hasFile)
        return;
    QDir().mkpath(QFileInfo(path).absolutePath());
    // A file without a record keeps its text: an initial text never
    // replaces what a document already holds.
    if (!hasFile) {
        QString err;
        if (!writeFileViaTemp(path, type->initialText(rec.value(QStringLiteral("name")).toString()).toUtf8(),
                              &err))
            qCWarning(lcOrders, "Document %s could not be created: %s", qPrintable(id), qPrintable(err));
    }
    QJsonObject deps;
    for (const QString &dep : type->dependsOn())
        deps.insert(dep, storeIntOf(docs.value(dep).toObject().value(QStringLiteral("version"))));
    QJsonObject doc;
    doc.insert(QStringLiteral("version"), 1);
    doc.insert(QStringLiteral("updated"), zclock::nowIso());
    doc.insert(QStringLiteral("by"), QStringLiteral("програмата"));
    doc.insert(QStringLiteral("summary"), QStringLiteral("създаден"));
    doc.insert(QStringLiteral("deps"), deps);
    docs.insert(id, doc);
    rec.insert(QStringLiteral("documents"), docs);
    m_orders.insert(orderId, rec);
    saveOrder(orderId);
}

// ---------------------------------------------------------------- documents

QString OrderStore::docPath(const QString &orderId, const QString &docId) const
{
    return storeDocFile(*this, orderId, docId, nullptr);
}

QString OrderStore::historyBase(const QString &orderId, const QString &docId) const
{
    return storeHistoryBase(*this, orderId, docId, nullptr);
}

QStringList OrderStore::documentIds(const QString &orderId) const
{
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
        if (storeIntOf(it.value().toObject().value(QStringLiteral("version"))) <= 0)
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
    const QJsonObject docs = m_orders.value(orderId).value(QStringLiteral("documents")).toObject();
    return docs.value(docId).toObject().value(QStringLiteral("version")).toInt(0);
}

QString OrderStore::document(const QString &orderId, const QString &docId, int *ver) const
{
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

void OrderStore::appendLog(const QString &orderId, const QString &docId, int ver,
                           const QString &by, const QString &summary)
{
    const QString base = historyBase(orderId, docId);
    if (base.isEmpty())
        return;
    QDir().mkpath(QFileInfo(base).absolutePath());
    QJsonObject line;
    line.insert(QStringLiteral("version"), ver);
    line.insert(QStringLiteral("time"), zclock::nowIso());
    line.insert(QStringLiteral("by"), by);
    line.insert(QStringLiteral("summary"), summary);
    QString err;
    if (!appendLine(base + QStringLiteral(".log"), QJsonDocument(line).toJson(QJsonDocument::Compact),
                    &err))
        qCWarning(lcOrders, "History log of %s not written: %s", qPrintable(docId), qPrintable(err));
}

bool OrderStore::write(const QString &orderId, const QString &docId, const QString &text,
                       const QString &by, const QString &summary, int expectedVersion,
                       QString *error)
{
    return writeImpl(orderId, docId, text, by, summary, expectedVersion, true, error);
}

bool OrderStore::writeUnblocked(const QString &orderId, const QString &docId,
                                const QString &text, const QString &by, const QString &summary,
                                int expectedVersion, QString *error)
{
    return writeImpl(orderId, docId, text, by, summary, expectedVersion, false, error);
}

bool OrderStore::writeImpl(const QString &orderId, const QString &docId, const QString &text,
                           const QString &by, const QString &summary, int expected,
                           bool checkBlocked, QString *error)
{
    auto fail = [error](const QString &msg) {
        if (error)
            *error = msg;
        return false;
    };
    if (!storeIsSafeDocId(docId))
        return fail(storeBadDocIdMessage(docId));
    const DocumentType *kind = type(docId);
    if (!m_orders.contains(orderId) || !kind)
        return fail(QStringLiteral("Няма документ „%1“ в тази поръчка.").arg(docId));
    if (checkBlocked) {
        const QString blocked = kind->writeBlocked(this, orderId, docId);
        if (!blocked.isEmpty())
            return fail(blocked);
    }
    const int current = version(orderId, docId);
    if (expected >= 0 && expected != current)
        return fail(QStringLiteral("„%1“ е променен междувременно (текуща версия %2, прочетена %3). "
                                   "Прочетете го отново и повторете промяната.")
                        .arg(kind->titleFor(docId), QString::number(current), QString::number(expected)));
    QStringList messages;
    if (!kind->validate(text, &messages))
        return fail(QStringLiteral("„%1“ не е записан — %2")
                        .arg(kind->titleFor(docId), messages.join(QStringLiteral("; "))));
    QString err;
    const QString path = storeDocFile(*this, orderId, docId, &err);
    const QString hist = path.isEmpty() ? QString() : storeHistoryBase(*this, orderId, docId, &err);
    if (path.isEmpty() || hist.isEmpty())
        return fail(err);
    const QString old = readTextFile(path);
    if (current >= 1 && old == text)
        return true;

    QDir().mkpath(hist);
    if (current >= 1) {
        const QString copy = storeVersionCopy(m_root, orderId, hist, current, &err);
        if (copy.isEmpty())
            return fail(err);
        storeKeepExistingCopy(copy, old);
        if (!writeFileViaTemp(copy, old.toUtf8(), &err))
            return fail(err);
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!writeFileViaTemp(path, text.toUtf8(), &err))
        return fail(err);

    QJsonObject rec = m_orders.value(orderId);
    QJsonObject docs = rec.value(QStringLiteral("documents")).toObject();
    const QJsonObject oldDoc = docs.value(docId).toObject();
    QJsonObject deps;
    for (const QString &dep : kind->dependsOn())
        deps.insert(dep, version(orderId, dep));
    QJsonObject doc;
    doc.insert(QStringLiteral("version"), current + 1);
    doc.insert(QStringLiteral("updated"), zclock::nowIso());
    doc.insert(QStringLiteral("by"), by);
    doc.insert(QStringLiteral("summary"), summary);
    doc.insert(QStringLiteral("deps"), deps);
    const QJsonObject approved = oldDoc.value(QStringLiteral("approved")).toObject();
    if (!approved.isEmpty())
        doc.insert(QStringLiteral("approved"), approved);
    docs.insert(docId, doc);
    rec.insert(QStringLiteral("documents"), docs);
    m_orders.insert(orderId, rec);
    // The document itself is written; a record that cannot be saved is
    // reported, never passed over as success. The memory keeps the change,
    // so the next successful save writes it.
    QString saveErr;
    const bool saved = saveOrder(orderId, &saveErr);
    appendLog(orderId, docId, current + 1, by, summary);
    Q_EMIT orderChanged(orderId);
    if (!saved)
        return fail(QStringLiteral("„%1“ е записан, но записът на поръчката не успя: %2")
                        .arg(kind->titleFor(docId), saveErr));
    return true;
}

bool OrderStore::undo(const QString &orderId, const QString &docId, const QString &by,
                      QString *error)
{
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
    QJsonObject rec = m_orders.value(orderId);
    QJsonObject docs = rec.value(QStringLiteral("documents")).toObject();
    if (!m_orders.contains(orderId) || !docs.contains(docId) || !storeIsSafeDocId(docId)) {
        if (error)
            *error = QStringLiteral("Няма документ „%1“.").arg(docId);
        return false;
    }
    const int ver = storeIntOf(docs.value(docId).toObject().value(QStringLiteral("version")));
    QString err;
    const QString hist = storeHistoryBase(*this, orderId, docId, &err);
    const QString path = hist.isEmpty() ? QString() : storeDocFile(*this, orderId, docId, &err);
    const QString copy =
        path.isEmpty() ? QString() : storeVersionCopy(m_root, orderId, hist, ver, &err);
    if (copy.isEmpty()) {
        // Nothing is read or removed through a link out of the order.
        if (error)
            *error = err;
        return false;
    }
    QDir().mkpath(hist);
    if (QFileInfo::exists(path)) {
        const QString text = readTextFile(path);
        storeKeepExistingCopy(copy, text);
        if (!writeFileViaTemp(copy, text.toUtf8(), &err)) {
            // The last text would be lost with the file: keep the document.
            if (error)
                *error = err;
            return false;
        }
        QFile::remove(path);
    }
    docs.remove(docId);
    rec.insert(QStringLiteral("documents"), docs);
    m_orders.insert(orderId, rec);
    // As with a write: the file is gone and the memory keeps the removal,
    // but a record that cannot be saved is reported.
    QString saveErr;
    const bool saved = saveOrder(orderId, &saveErr);
    appendLog(orderId, docId, ver, by, QStringLiteral("премахнат"));
    Q_EMIT orderChanged(orderId);
    if (!saved) {
        if (error)
            *error = QStringLiteral("„%1“ е премахнат, но записът на поръчката не успя: %2")
                         .arg(titleOf(docId), saveErr);
        return false;
    }
    return true;
}

QJsonArray OrderStore::history(const QString &orderId, const QString &docId) const
{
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
    const int current = version(orderId, docId);
    if (current <= 0) {
        if (error)
            *error = QStringLiteral("Няма документ „%1“.").arg(docId);
        return false;
    }
    if (current != shownVersion) {
        if (error)
            *error = QStringLiteral("Документът е променен междувременно (текуща версия %1, показана %2) — "
                                    "одобрението не е записано.")
                         .arg(current)
                         .arg(shownVersion);
        return false;
    }
    QJsonObject rec = m_orders.value(orderId);
    QJsonObject docs = rec.value(QStringLiteral("documents")).toObject();
    QJsonObject doc = docs.value(docId).toObject();
    QJsonObject approved;
    approved.insert(QStringLiteral("version"), shownVersion);
    approved.insert(QStringLiteral("by"), by);
    approved.insert(QStringLiteral("time"), zclock::nowIso());
    doc.insert(QStringLiteral("approved"), approved);
    docs.insert(docId, doc);
    rec.insert(QStringLiteral("documents"), docs);
    m_orders.insert(orderId, rec);
    QString saveErr;
    const bool saved = saveOrder(orderId, &saveErr);
    appendLog(orderId, docId, shownVersion, by, QStringLiteral("одобрена"));
    Q_EMIT orderChanged(orderId);
    if (!saved) {
        if (error)
            *error = QStringLiteral("Одобрението не може да се запише: %1").arg(saveErr);
        return false;
    }
    return true;
}

QJsonObject OrderStore::approval(const QString &orderId, const QString &docId) const
{
    const QJsonObject docs = m_orders.value(orderId).value(QStringLiteral("documents")).toObject();
    return docs.value(docId).toObject().value(QStringLiteral("approved")).toObject();
}

bool OrderStore::isApproved(const QString &orderId, const QString &docId) const
{
    const int current = version(orderId, docId);
    if (current <= 0)
        return false;
    return storeIntOf(approval(orderId, docId).value(QStringLiteral("version"))) == current;
}

void OrderStore::setDependency(const QString &orderId, const QString &docId, const QString &depId,
                               int ver)
{
    QJsonObject rec = m_orders.value(orderId);
    QJsonObject docs = rec.value(QStringLiteral("documents")).toObject();
    if (!m_orders.contains(orderId) || !docs.contains(docId))
        return;
    QJsonObject doc = docs.value(docId).toObject();
    QJsonObject deps = doc.value(QStringLiteral("deps")).toObject();
    deps.insert(depId, ver);
    doc.insert(QStringLiteral("deps"), deps);
    docs.insert(docId, doc);
    rec.insert(QStringLiteral("documents"), docs);
    m_orders.insert(orderId, rec);
    saveOrder(orderId);
    Q_EMIT orderChanged(orderId);
}

QJsonArray OrderStore::staleItems(const QString &orderId) const
{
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
    QStringList notes;
    for (const QJsonValue &v : staleItems(orderId))
        notes << v.toObject().value(QStringLiteral("text")).toString();
    return notes;
}

bool OrderStore::acknowledgeStale(const QString &orderId, const QString &docId,
                                  const QString &depId, const QString &by, QString *error)
{
    const int now = version(orderId, depId);
    QJsonObject rec = m_orders.value(orderId);
    QJsonObject docs = rec.value(QStringLiteral("documents")).toObject();
    QJsonObject doc = docs.value(docId).toObject();
    QJsonObject deps = doc.value(QStringLiteral("deps")).toObject();
    if (now < 1 || !docs.contains(docId) || !deps.contains(depId)) {
        if (error)
            *error = QStringLiteral("Няма такава зависимост.");
        return false;
    }
    const int used = storeIntOf(deps.value(depId));
    deps.insert(depId, now);
    doc.insert(QStringLiteral("deps"), deps);
    docs.insert(docId, doc);
    rec.insert(QStringLiteral("documents"), docs);
    m_orders.insert(orderId, rec);
    QString saveErr;
    const bool saved = saveOrder(orderId, &saveErr);
    appendLog(orderId, docId, version(orderId, docId), by,
              QStringLiteral("потвърдено без обновяване: „%1“ версия %2 → %3")
                  .arg(titleOf(depId), QString::number(used), QString::number(now)));
    Q_EMIT orderChanged(orderId);
    if (!saved) {
        if (error)
            *error = QStringLiteral("Потвърждението не може да се запише: %1").arg(saveErr);
        return false;
    }
    return true;
}
