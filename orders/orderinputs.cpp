// The inputs of an order: files copied into the order's "входящи" folder,
// one record each in the order record's "inputs", and their text extracted
// in the background into "входящи/.текст".
#include "orders/orderstore.h"
#include "orders/log.h"

#include "core/clock.h"
#include "core/fileio.h"
#include "core/safepath.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QHash>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace {

// Set on an input's record before its reading starts and removed when the
// reading is stored or handed back at a normal end: an input that still
// carries it at the next opening was being read when the program died.
const QString kTried = QStringLiteral("tried");

QString inputsNfc(const QString &s)
{
    return s.normalized(QString::NormalizationForm_C);
}

// Input ids are made here ("i" + 12 hex digits); any other form is not ours.
bool inputsIdIsValid(const QString &id)
{
    static const QRegularExpression re(QStringLiteral("^i[0-9a-f]{12}$"));
    return re.match(id).hasMatch();
}

int inputsIndexOf(const QJsonArray &inputs, const QString &inputId)
{
    for (int i = 0; i < inputs.size(); ++i) {
        if (inputs.at(i).toObject().value(QStringLiteral("id")).toString() == inputId)
            return i;
    }
    return -1;
}

// Copies are read-only for their owner only; deleting needs write access
// back on platforms that honour the bit for removal.
void inputsMakeWritable(const QString &path)
{
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

QString inputsCompleteBaseName(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

// A path of an order's folder as the store uses it: inside the folder as
// written and with the links on disk resolved, the folder itself no link.
QString inputsChecked(const OrderStore &store, const QString &orderId, const QString &path,
                      QString *error = nullptr)
{
    QString why;
    const QString checked = safepath::checked(store.root(), store.orderDir(orderId), path, &why);
    if (checked.isEmpty()) {
        qCWarning(lcOrders, "Path refused: %s", qPrintable(why));
        if (error)
            *error = why;
    }
    return checked;
}

// The extracted text of an input; empty (and *error set) for an id not made
// here or when a link leads the path out of the order.
QString inputsTextPath(const OrderStore &store, const QString &orderId, const QString &inputId,
                       QString *error = nullptr)
{
    if (!inputsIdIsValid(inputId)) {
        if (error)
            *error = QStringLiteral("Недопустим идентификатор на входящ файл „%1“.").arg(inputId);
        return QString();
    }
    return inputsChecked(store, orderId,
                         store.orderDir(orderId) + QLatin1Char('/') + OrderStore::TextsDir
                             + QLatin1Char('/') + inputId + QStringLiteral(".txt"),
                         error);
}

// The copy of an input in "входящи"; empty (and *error set) when the name is
// unsafe or a link leads the path out of the order.
QString inputsCopyPath(const OrderStore &store, const QString &orderId, const QString &name,
                       QString *error = nullptr)
{
    if (!safepath::isSafeRelative(name, 0)) {
        if (error)
            *error = QStringLiteral("Недопустимо име на файл „%1“.").arg(name);
        return QString();
    }
    return inputsChecked(store, orderId,
                         store.orderDir(orderId) + QLatin1Char('/') + OrderStore::InputsDir
                             + QLatin1Char('/') + name,
                         error);
}

// Stores an extracted text, read-only for its owner alone as the copy it was
// read from.
bool inputsWriteText(const OrderStore &store, const QString &orderId, const QString &inputId,
                     const QString &text, QString *error)
{
    const QString path = inputsTextPath(store, orderId, inputId, error);
    if (path.isEmpty())
        return false;
    QDir().mkpath(QFileInfo(path).path());
    if (QFileInfo::exists(path))
        inputsMakeWritable(path); // a text written before, by an earlier run
    if (!writeFileViaTemp(path, text.toUtf8(), error))
        return false;
    QFile::setPermissions(path, QFileDevice::ReadOwner);
    return true;
}

} // namespace

void OrderStore::setInputReader(InputReader reader)
{
    const QMutexLocker guard(&m_mutex);
    m_inputReader = std::move(reader);
    for (const QString &orderId : orderIds())
        resumeExtractions(orderId);
}

QString OrderStore::addInput(const QString &orderId, const QString &sourcePath, QString *error)
{
    const QMutexLocker guard(&m_mutex);
    return attachInput(orderId, sourcePath, QJsonObject(), error);
}

namespace {

// A free name for a copy in the order: the source's own, else
// "base (n).suffix" for n = 2, 3 …; empty (and *error) when there is none.
QString inputsFreeName(const OrderStore &store, const QString &orderId, const QJsonArray &inputs,
                       const QString &sourceName, QString *target, QString *error)
{
    QSet<QString> taken;
    for (const QJsonValue &v : inputs)
        taken.insert(inputsNfc(v.toObject().value(QStringLiteral("name")).toString()));
    const QString base = inputsCompleteBaseName(sourceName);
    const qsizetype dot = sourceName.lastIndexOf(QLatin1Char('.'));
    const QString suffix = dot < 0 ? QString() : sourceName.mid(dot + 1);
    QString name = inputsNfc(sourceName);
    for (int n = 2; n <= 100000; ++n) {
        // The name becomes a file name only through the checked path rule.
        *target = inputsCopyPath(store, orderId, name, error);
        if (target->isEmpty())
            return QString();
        if (!taken.contains(name) && !QFileInfo::exists(*target) && !QFileInfo(*target).isSymLink())
            return name;
        name = inputsNfc(base + QStringLiteral(" (%1)").arg(n)
                         + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix));
    }
    *error = QStringLiteral("„%1“ не може да се копира в поръчката.").arg(sourceName);
    return QString();
}

QString inputsNewId(const QJsonArray &inputs)
{
    QSet<QString> ids;
    for (const QJsonValue &v : inputs)
        ids.insert(v.toObject().value(QStringLiteral("id")).toString());
    QString id;
    do {
        id = QStringLiteral("i") + QUuid::createUuid().toString(QUuid::Id128).left(12).toLower();
    } while (ids.contains(id));
    return id;
}

// Files of earlier generated inputs moved aside into the scratch folder.
struct InputsMoved
{
    QString from;
    QString to;
    bool isCopy = false;
};

void inputsPutBack(const QList<InputsMoved> &moved)
{
    for (const InputsMoved &m : moved) {
        QFile::rename(m.to, m.from);
        if (m.isCopy)
            QFile::setPermissions(m.from, QFileDevice::ReadOwner);
    }
}

// The copies and texts of the inputs made under key, with the relative
// path each goes back to. A crash before the new record is written is
// undone from this list at the next opening (manifest of the scratch folder).
QJsonObject inputsPlanMoves(const OrderStore &store, const QString &orderId,
                            const QJsonArray &inputs, const QString &key,
                            const QString &scratchDir, QList<InputsMoved> *plan)
{
    const QString orderDir = store.orderDir(orderId);
    QJsonObject manifest;
    for (const QJsonValue &v : inputs) {
        const QJsonObject in = v.toObject();
        if (key.isEmpty() || !in.contains(QStringLiteral("generated"))
            || in.value(QStringLiteral("generated")).toString() != key)
            continue;
        // Nothing is moved through a link out of the order.
        const QString copy =
            inputsCopyPath(store, orderId, in.value(QStringLiteral("name")).toString());
        const QString text = inputsTextPath(store, orderId, in.value(QStringLiteral("id")).toString());
        for (const QString &path : {copy, text}) {
            if (path.isEmpty() || !QFileInfo::exists(path))
                continue;
            const QString aside = QStringLiteral("old-%1").arg(plan->size());
            plan->append({path, scratchDir + QLatin1Char('/') + aside, path == copy});
            manifest.insert(aside, QDir(orderDir).relativeFilePath(path));
        }
    }
    return manifest;
}

QJsonArray inputsWithoutKey(const QJsonArray &inputs, const QString &key)
{
    QJsonArray kept;
    for (const QJsonValue &v : inputs) {
        const QJsonObject in = v.toObject();
        if (key.isEmpty() || !in.contains(QStringLiteral("generated"))
            || in.value(QStringLiteral("generated")).toString() != key)
            kept.append(in);
    }
    return kept;
}

} // namespace

// Copies the file in and records it, with extraFields joined to its record
// before the one save of the order record.
QString OrderStore::attachInput(const QString &orderId, const QString &sourcePath,
                                const QJsonObject &extraFields, QString *error)
{
    const auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return QString();
    };
    if (!m_orders.contains(orderId))
        return fail(QStringLiteral("Няма такава поръчка."));
    const QFileInfo source(QDir::cleanPath(sourcePath));
    const QString sourceName = source.fileName();
    if (!source.isFile())
        return fail(QStringLiteral("„%1“ не е файл.").arg(sourceName));
    // Named, copied and recorded under the order's lock, against the record on disk.
    const OrderLock lock(this, orderId, error);
    if (!lock)
        return QString();

    const QString dir = orderDir(orderId);
    const QJsonObject before = m_orders.value(orderId);
    QJsonArray inputs = before.value(QStringLiteral("inputs")).toArray();
    QString target;
    QString err;
    const QString name = inputsFreeName(*this, orderId, inputs, sourceName, &target, &err);
    if (name.isEmpty())
        return fail(err);
    QDir().mkpath(dir + QLatin1Char('/') + InputsDir);
    // The copy is made under a temporary name and synced, file and folder;
    // it takes its name only after the record naming it is committed (the
    // journal finishes that after a crash, or drops the copy before it).
    const QString staged = copyToTempFile(source.absoluteFilePath(), target, &err);
    if (staged.isEmpty()) {
        qCWarning(lcOrders, "%s", qPrintable(err));
        return fail(QStringLiteral("„%1“ не може да се копира в поръчката.").arg(sourceName));
    }
    QFile::setPermissions(staged, QFileDevice::ReadOwner);

    const QString id = inputsNewId(inputs);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    QJsonObject input{
        {QStringLiteral("id"), id},
        {QStringLiteral("name"), name},
        {QStringLiteral("file"), InputsDir + QLatin1Char('/') + name},
        {QStringLiteral("format"), dot < 0 ? QString() : name.mid(dot + 1).toLower()},
        {QStringLiteral("size"), source.size()},
        {QStringLiteral("added"), zclock::nowIso()},
        {QStringLiteral("status"), QStringLiteral("extracting")},
        // The reading starts right after this save.
        {kTried, true},
    };
    for (auto it = extraFields.begin(); it != extraFields.end(); ++it)
        input.insert(it.key(), it.value());
    inputs.append(input);
    RecordChange change;
    change.record = before;
    change.record.insert(QStringLiteral("inputs"), inputs);
    change.failure = QStringLiteral("„%1“ не е прикачен, защото записът на поръчката не успя: ").arg(sourceName);
    change.lateFailure = QStringLiteral("„%1“ е прикачен, но копието му още не е на мястото си: ").arg(sourceName);
    change.after.moveFrom = staged;
    change.after.moveTo = target;
    if (!commitRecord(orderId, change, &err)) {
        if (inputsIndexOf(m_orders.value(orderId).value(QStringLiteral("inputs")).toArray(), id) >= 0) {
            // Recorded, the copy's move cut short: the next opening finishes it.
            qCWarning(lcOrders, "%s", qPrintable(err));
            return fail(err);
        }
        // Not recorded on disk (the staged copy is gone with the change):
        // take the input back rather than report it attached.
        m_orders.insert(orderId, before);
        return fail(err);
    }
    startExtraction(orderId, id);
    return id;
}

QString OrderStore::putGeneratedInput(const QString &orderId, const QString &fileName,
                                      const QByteArray &bytes, const QString &key,
                                      QString *error)
{
    const QMutexLocker guard(&m_mutex);
    const auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return QString();
    };
    if (!m_orders.contains(orderId))
        return fail(QStringLiteral("Няма такава поръчка."));
    // One change under the order's lock: the earlier inputs are dropped and
    // the new one attached against the record on disk.
    const OrderLock lock(this, orderId, error);
    if (!lock)
        return QString();

    // The scratch folder lives in the order folder, so that the inputs being
    // replaced can be moved aside (a rename on one file system) and put back
    // should the new file fail to attach.
    const QString dir = inputsChecked(*this, orderId, orderDir(orderId), error);
    if (dir.isEmpty())
        return QString();
    QTemporaryDir scratch(dir + QStringLiteral("/.generated-XXXXXX"));
    const QString cannotWrite = QStringLiteral("„%1“ не може да се запише.").arg(fileName);
    if (!scratch.isValid())
        return fail(cannotWrite);
    QString unsafe;
    const QString tempFile = safepath::join(scratch.path(), fileName, &unsafe, 0);
    if (tempFile.isEmpty())
        return fail(unsafe);
    if (!writeFileViaTemp(tempFile, bytes))
        return fail(cannotWrite);

    // Move the earlier inputs made under this key aside.
    const QJsonObject before = m_orders.value(orderId);
    QList<InputsMoved> plan;
    const QJsonObject manifest =
        inputsPlanMoves(*this, orderId, before.value(QStringLiteral("inputs")).toArray(), key,
                        scratch.path(), &plan);
    if (!plan.isEmpty()
        && !writeFileViaTemp(scratch.filePath(QStringLiteral("manifest.json")), QJsonDocument(manifest).toJson()))
        return fail(cannotWrite);
    QList<InputsMoved> moved;
    for (const InputsMoved &m : std::as_const(plan)) {
        if (m.isCopy)
            inputsMakeWritable(m.from);
        if (!replaceFile(m.from, m.to)) {
            if (m.isCopy)
                QFile::setPermissions(m.from, QFileDevice::ReadOwner);
            inputsPutBack(moved);
            return fail(cannotWrite);
        }
        moved.append(m);
    }
    QJsonObject record = before;
    record.insert(QStringLiteral("inputs"), inputsWithoutKey(before.value(QStringLiteral("inputs")).toArray(), key));
    m_orders.insert(orderId, record);

    // The key goes into the new record before its one save: a second save
    // of its own could fail unnoticed and leave the input unmarked.
    const QString id =
        attachInput(orderId, tempFile, QJsonObject{{QStringLiteral("generated"), key}}, error);
    if (id.isEmpty()) {
        m_orders.insert(orderId, before);
        inputsPutBack(moved);
        return QString();
    }
    return id;
}

// A scratch folder of putGeneratedInput left by a crash: the earlier
// inputs moved into it go back when the record on disk still names them
// (the new input was never recorded); the rest goes with the folder.
void OrderStore::repairGeneratedScratch(const QString &orderId)
{
    static const QRegularExpression scratchName(QStringLiteral("^\\.generated-[A-Za-z0-9]{6}$"));
    const QString dir = orderDir(orderId);
    QFile recordFile(dir + QLatin1Char('/') + RecordFile);
    const QJsonArray inputs = recordFile.open(QIODevice::ReadOnly)
                                  ? QJsonDocument::fromJson(recordFile.readAll()).object().value(QStringLiteral("inputs")).toArray()
                                  : QJsonArray();
    QSet<QString> named;
    for (const QJsonValue &v : inputs) {
        const QJsonObject in = v.toObject();
        named.insert(in.value(QStringLiteral("file")).toString());
        named.insert(TextsDir + QLatin1Char('/') + in.value(QStringLiteral("id")).toString() + QStringLiteral(".txt"));
    }
    const QStringList scratches = QDir(dir).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString &s : scratches) {
        if (!scratchName.match(s).hasMatch() || QFileInfo(dir + QLatin1Char('/') + s).isSymLink())
            continue;
        QDir scratch(dir + QLatin1Char('/') + s);
        QFile m(scratch.filePath(QStringLiteral("manifest.json")));
        const QJsonObject manifest = m.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(m.readAll()).object()
                                                                 : QJsonObject();
        for (auto it = manifest.begin(); it != manifest.end(); ++it) {
            const QString rel = it.value().toString();
            const QString back = QDir::cleanPath(dir + QLatin1Char('/') + rel);
            if (QDir::isAbsolutePath(rel) || !safepath::isInside(dir, back) || !named.contains(rel)
                || QFileInfo::exists(back))
                continue;
            if (replaceFile(scratch.filePath(it.key()), back) && rel.startsWith(InputsDir + QLatin1Char('/'))
                && !rel.startsWith(TextsDir))
                QFile::setPermissions(back, QFileDevice::ReadOwner);
        }
        if (!scratch.removeRecursively())
            qCWarning(lcOrders, "Scratch folder %s not removed", qPrintable(s));
    }
}

void OrderStore::finishExtraction(const QString &orderId, const QString &inputId,
                                  const QString &text, bool ok, const QString &failure,
                                  int pages, const QString &note, const QStringList &sheets)
{
    const QMutexLocker guard(&m_mutex);
    if (!m_orders.contains(orderId))
        return; // the order was removed meanwhile
    QString lockError;
    const OrderLock lock(this, orderId, &lockError);
    if (!lock) {
        // The input stays "extracting" and is read again at the next loading.
        qCWarning(lcOrders, "Text of input %s not stored: %s", qPrintable(inputId), qPrintable(lockError));
        return;
    }

    QJsonObject record = m_orders.value(orderId);
    QJsonArray inputs = record.value(QStringLiteral("inputs")).toArray();
    const int at = inputsIndexOf(inputs, inputId);
    const QString name = at < 0 ? inputId : inputs.at(at).toObject().value(QStringLiteral("name")).toString();

    // "ok" only when the text really is on disk.
    bool stored = false;
    QString error = failure;
    if (ok && at >= 0) {
        QString writeError;
        stored = inputsWriteText(*this, orderId, inputId, text, &writeError);
        if (!stored)
            error = QStringLiteral("Текстът на „%1“ не може да се запише: %2").arg(name, writeError);
    }

    QJsonArray sheetNames;
    for (const QString &s : sheets)
        sheetNames.append(s);
    for (int i = 0; i < inputs.size(); ++i) {
        QJsonObject in = inputs.at(i).toObject();
        if (in.value(QStringLiteral("id")).toString() != inputId)
            continue;
        in.insert(QStringLiteral("status"),
                  stored ? QStringLiteral("ok") : QStringLiteral("error"));
        in.remove(kTried);
        in.insert(QStringLiteral("chars"), stored ? text.size() : 0);
        if (pages > 0)
            in.insert(QStringLiteral("pages"), pages);
        if (!note.isEmpty())
            in.insert(QStringLiteral("note"), note);
        if (!sheetNames.isEmpty())
            in.insert(QStringLiteral("sheets"), sheetNames);
        if (!error.isEmpty())
            in.insert(QStringLiteral("error"), error);
        inputs.replace(i, in);
    }
    record.insert(QStringLiteral("inputs"), inputs);
    RecordChange change;
    change.record = record;
    change.failure = QStringLiteral("Текстът на „%1“ е извлечен, но записът на поръчката не успя: ").arg(name);
    QString saveError;
    if (!commitRecord(orderId, change, &saveError)) {
        // The result stays in memory for the next save; listeners still hear of it.
        qCWarning(lcOrders, "%s", qPrintable(saveError));
        Q_EMIT orderChanged(orderId);
    }
}

QJsonArray OrderStore::inputs(const QString &orderId) const
{
    const QMutexLocker guard(&m_mutex);
    return m_orders.value(orderId).value(QStringLiteral("inputs")).toArray();
}

QJsonObject OrderStore::findInput(const QString &orderId, const QString &query) const
{
    const QMutexLocker guard(&m_mutex);
    const QString q = inputsNfc(query.trimmed());
    // An empty query names no input; as a part of every name it would
    // otherwise pick the first input.
    if (q.isEmpty())
        return QJsonObject();
    const QJsonArray all = inputs(orderId);
    for (int pass = 1; pass <= 3; ++pass) {
        for (const QJsonValue &v : all) {
            const QJsonObject in = v.toObject();
            const QString name = inputsNfc(in.value(QStringLiteral("name")).toString());
            bool match = false;
            if (pass == 1)
                match = in.value(QStringLiteral("id")).toString() == q || name == q;
            else if (pass == 2)
                match = name.compare(q, Qt::CaseInsensitive) == 0
                        || inputsCompleteBaseName(name).compare(q, Qt::CaseInsensitive) == 0;
            else
                match = name.contains(q, Qt::CaseInsensitive);
            if (match)
                return in;
        }
    }
    return QJsonObject();
}

QString OrderStore::inputText(const QString &orderId, const QString &inputId,
                              QString *status) const
{
    const QMutexLocker guard(&m_mutex);
    const QJsonArray all = inputs(orderId);
    const int at = inputsIndexOf(all, inputId);
    if (at < 0) {
        if (status)
            *status = QStringLiteral("missing");
        return QString();
    }
    const QString st = all.at(at).toObject().value(QStringLiteral("status")).toString();
    if (status)
        *status = st;
    const QString path = inputsTextPath(*this, orderId, inputId);
    if (st != QLatin1String("ok") || path.isEmpty())
        return QString();
    return readTextFile(path);
}

bool OrderStore::setInputColumns(const QString &orderId, const QString &inputId,
                                 const QJsonObject &columns)
{
    const QMutexLocker guard(&m_mutex);
    if (!m_orders.contains(orderId))
        return false;
    QString error;
    const OrderLock lock(this, orderId, &error);
    if (!lock) {
        qCWarning(lcOrders, "Columns of input %s not set: %s", qPrintable(inputId), qPrintable(error));
        return false;
    }
    QJsonObject record = m_orders.value(orderId);
    QJsonArray inputs = record.value(QStringLiteral("inputs")).toArray();
    bool matched = false;
    for (int i = 0; i < inputs.size(); ++i) {
        QJsonObject in = inputs.at(i).toObject();
        if (in.value(QStringLiteral("id")).toString() != inputId)
            continue;
        matched = true;
        if (columns.isEmpty())
            in.remove(QStringLiteral("columns"));
        else
            in.insert(QStringLiteral("columns"), columns);
        inputs.replace(i, in);
    }
    if (!matched)
        return false;
    record.insert(QStringLiteral("inputs"), inputs);
    RecordChange change;
    change.record = record;
    change.failure = QStringLiteral("Колоните на „%1“ са зададени, но записът на поръчката не успя: ")
                         .arg(inputs.at(inputsIndexOf(inputs, inputId)).toObject().value(QStringLiteral("name")).toString());
    if (!commitRecord(orderId, change, &error)) {
        qCWarning(lcOrders, "%s", qPrintable(error));
        return false;
    }
    return true;
}

void OrderStore::startExtraction(const QString &orderId, const QString &inputId)
{
    // One running extraction per input, also when the orders are loaded again.
    const QString watcherName = extractionName(orderId, inputId);
    if (findChild<QObject *>(watcherName, Qt::FindDirectChildrenOnly))
        return;

    const QJsonArray all = inputs(orderId);
    const int at = inputsIndexOf(all, inputId);
    if (at < 0)
        return;
    QString refusal;
    const QString copy = inputsCopyPath(
        *this, orderId, all.at(at).toObject().value(QStringLiteral("name")).toString(), &refusal);
    const InputReader reader = m_inputReader;
    if (!reader) {
        // The composition root gives every store a reader; a store without
        // one is a wiring fault.
        qCCritical(lcOrders, "Order store without an input reader");
        Q_ASSERT_X(false, "OrderStore::startExtraction", "no input reader");
    }
    if (!reader || copy.isEmpty()) {
        const QString why =
            !reader ? QStringLiteral("Няма инсталиран четец на документи — текстът не може да се извлече.")
                    : refusal;
        // Reported after the caller has returned, as a real extraction would be.
        QMetaObject::invokeMethod(
            this,
            [this, orderId, inputId, why] {
                finishExtraction(orderId, inputId, QString(), false, why, 0, QString(), {});
            },
            Qt::QueuedConnection);
        return;
    }

    auto *watcher = new QFutureWatcher<InputReading>(this);
    watcher->setObjectName(watcherName);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, orderId, inputId] {
        const InputReading r = watcher->result();
        watcher->setObjectName(QString());
        watcher->deleteLater();
        finishExtraction(orderId, inputId, r.ok ? r.text : QString(), r.ok, r.error, r.pages,
                         r.note, r.sheets);
    });
    watcher->setFuture(QtConcurrent::run(QThreadPool::globalInstance(),
                                         [reader, copy] { return reader(copy); }));
}

QString OrderStore::extractionName(const QString &orderId, const QString &inputId)
{
    return QStringLiteral("extraction:") + orderId + QLatin1Char('/') + inputId;
}

void OrderStore::resumeExtractions(const QString &orderId)
{
    // Without a reader the inputs keep waiting for a run that has one.
    if (!m_inputReader)
        return;
    const auto waiting = [this, &orderId](const QJsonObject &in) {
        return in.value(QStringLiteral("status")).toString() == QLatin1String("extracting")
               && !findChild<QObject *>(extractionName(orderId, in.value(QStringLiteral("id")).toString()),
                                        Qt::FindDirectChildrenOnly);
    };
    const QJsonArray known = inputs(orderId);
    if (std::none_of(known.begin(), known.end(),
                     [&waiting](const QJsonValue &v) { return waiting(v.toObject()); }))
        return;
    QString error;
    const OrderLock lock(this, orderId, &error);
    if (!lock) {
        qCWarning(lcOrders, "Readings of order %s not resumed: %s", qPrintable(orderId), qPrintable(error));
        return;
    }
    // A reading that was started and never came back ended the program (or
    // was ended with it): it is not tried again, so that a file that
    // crashes the reading cannot do so at every start. The others are
    // marked before they start.
    QJsonObject record = m_orders.value(orderId);
    QJsonArray all = record.value(QStringLiteral("inputs")).toArray();
    QStringList start;
    for (int i = 0; i < all.size(); ++i) {
        QJsonObject in = all.at(i).toObject();
        if (!waiting(in))
            continue;
        if (in.value(kTried).toBool()) {
            in.insert(QStringLiteral("status"), QStringLiteral("error"));
            in.insert(QStringLiteral("chars"), 0);
            in.insert(QStringLiteral("error"),
                      QStringLiteral("„%1“ не може да се прочете: четенето му беше прекъснато (програмата "
                                     "спря по време на четенето) и не се повтаря — прикачи файла "
                                     "отново, ако трябва.")
                          .arg(in.value(QStringLiteral("name")).toString()));
            in.remove(kTried);
        } else {
            in.insert(kTried, true);
            start.append(in.value(QStringLiteral("id")).toString());
        }
        all.replace(i, in);
    }
    record.insert(QStringLiteral("inputs"), all);
    RecordChange change;
    change.record = record;
    change.failure = QStringLiteral("Четенето на входящите файлове не е подновено, защото записът на "
                                    "поръчката не успя: ");
    if (!commitRecord(orderId, change, &error)) {
        qCWarning(lcOrders, "%s", qPrintable(error));
        return;
    }
    for (const QString &inputId : std::as_const(start))
        startExtraction(orderId, inputId);
}

void OrderStore::releaseExtractions()
{
    const QMutexLocker guard(&m_mutex);
    // The readings still running are handed back unmarked: the next opening
    // reads those inputs again, as after any normal end.
    QHash<QString, QSet<QString>> running;
    for (const QObject *o : children()) {
        const QString name = o->objectName();
        if (!name.startsWith(QLatin1String("extraction:")))
            continue;
        const QString path = name.mid(11);
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        running[path.left(slash)].insert(path.mid(slash + 1));
    }
    for (auto it = running.cbegin(); it != running.cend(); ++it) {
        if (!m_orders.contains(it.key()))
            continue;
        QString error;
        const OrderLock lock(this, it.key(), &error);
        if (!lock) {
            qCWarning(lcOrders, "Readings of order %s not handed back: %s", qPrintable(it.key()),
                      qPrintable(error));
            continue;
        }
        QJsonObject record = m_orders.value(it.key());
        QJsonArray all = record.value(QStringLiteral("inputs")).toArray();
        bool changed = false;
        for (int i = 0; i < all.size(); ++i) {
            QJsonObject in = all.at(i).toObject();
            if (!it.value().contains(in.value(QStringLiteral("id")).toString()) || !in.contains(kTried))
                continue;
            in.remove(kTried);
            all.replace(i, in);
            changed = true;
        }
        if (!changed)
            continue;
        record.insert(QStringLiteral("inputs"), all);
        RecordChange change;
        change.record = record;
        change.announce = false;
        change.failure = QStringLiteral("Прекъснатото четене не е отбелязано: ");
        if (!commitRecord(it.key(), change, &error))
            qCWarning(lcOrders, "%s", qPrintable(error));
    }
}

void OrderStore::waitForExtractions()
{
    const auto running = [this] {
        const QObjectList kids = children();
        return std::any_of(kids.cbegin(), kids.cend(), [](const QObject *o) {
            return o->objectName().startsWith(QLatin1String("extraction:"));
        });
    };
    QEventLoop loop;
    while (running())
        loop.processEvents(QEventLoop::WaitForMoreEvents);
}
