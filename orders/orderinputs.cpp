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
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

namespace {

InputReader &installedInputReader()
{
    static InputReader reader;
    return reader;
}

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

// The extracted text of an input; the id must have passed inputsIdIsValid,
// which makes the path safe by construction.
QString inputsTextPath(const QString &orderDir, const QString &inputId)
{
    return orderDir + QLatin1Char('/') + OrderStore::TextsDir + QLatin1Char('/') + inputId
           + QStringLiteral(".txt");
}

} // namespace

void OrderStore::setInputReader(InputReader reader)
{
    installedInputReader() = std::move(reader);
}

InputReader OrderStore::inputReader()
{
    return installedInputReader();
}

QString OrderStore::addInput(const QString &orderId, const QString &sourcePath, QString *error)
{
    return attachInput(orderId, sourcePath, QJsonObject(), error);
}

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

    // A free name: the source's own, else "base (n).suffix" for n = 2, 3 …
    const QString dir = orderDir(orderId);
    QJsonObject record = m_orders.value(orderId);
    QJsonArray inputs = record.value(QStringLiteral("inputs")).toArray();
    QSet<QString> taken;
    QSet<QString> ids;
    for (const QJsonValue &v : std::as_const(inputs)) {
        const QJsonObject in = v.toObject();
        taken.insert(inputsNfc(in.value(QStringLiteral("name")).toString()));
        ids.insert(in.value(QStringLiteral("id")).toString());
    }
    const QString base = inputsCompleteBaseName(sourceName);
    const qsizetype dot = sourceName.lastIndexOf(QLatin1Char('.'));
    const QString suffix = dot < 0 ? QString() : sourceName.mid(dot + 1);
    QString name = inputsNfc(sourceName);
    QString target;
    for (int n = 2;; ++n) {
        // The name becomes a file name only through the checked path rule.
        if (!safepath::isSafeRelative(name, 0))
            return fail(QStringLiteral("Недопустимо име на файл „%1“.").arg(name));
        target = safepath::join(dir, InputsDir + QLatin1Char('/') + name, nullptr, 1);
        if (target.isEmpty())
            return fail(QStringLiteral("Недопустимо име на файл „%1“.").arg(name));
        if (!taken.contains(name) && !QFileInfo::exists(target)
            && !QFileInfo(target).isSymLink())
            break;
        if (n > 100000)
            return fail(QStringLiteral("„%1“ не може да се копира в поръчката.").arg(sourceName));
        name = inputsNfc(base + QStringLiteral(" (%1)").arg(n)
                         + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix));
    }

    QDir().mkpath(dir + QLatin1Char('/') + InputsDir);
    if (!QFile::copy(source.absoluteFilePath(), target))
        return fail(QStringLiteral("„%1“ не може да се копира в поръчката.").arg(sourceName));
    QFile::setPermissions(target, QFileDevice::ReadOwner);

    QString id;
    do {
        id = QStringLiteral("i")
             + QUuid::createUuid().toString(QUuid::Id128).left(12).toLower();
    } while (ids.contains(id));

    QJsonObject input{
        {QStringLiteral("id"), id},
        {QStringLiteral("name"), name},
        {QStringLiteral("file"), InputsDir + QLatin1Char('/') + name},
        {QStringLiteral("format"), suffix.toLower()},
        {QStringLiteral("size"), source.size()},
        {QStringLiteral("added"), zclock::nowIso()},
        {QStringLiteral("status"), QStringLiteral("extracting")},
    };
    for (auto it = extraFields.begin(); it != extraFields.end(); ++it)
        input.insert(it.key(), it.value());
    inputs.append(input);
    record.insert(QStringLiteral("inputs"), inputs);
    const QJsonObject before = m_orders.value(orderId);
    RecordChange change;
    change.record = record;
    change.failure = QStringLiteral("„%1“ не е прикачен, защото записът на поръчката не успя: ").arg(sourceName);
    QString saveError;
    if (!commitRecord(orderId, change, &saveError)) {
        // Not recorded on disk: take the input back rather than report it attached.
        m_orders.insert(orderId, before);
        inputsMakeWritable(target);
        QFile::remove(target);
        return fail(saveError);
    }
    startExtraction(orderId, id);
    return id;
}

QString OrderStore::putGeneratedInput(const QString &orderId, const QString &fileName,
                                      const QByteArray &bytes, const QString &key,
                                      QString *error)
{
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
    const QString dir = orderDir(orderId);
    QTemporaryDir scratch(dir + QStringLiteral("/.generated-XXXXXX"));
    const QString cannotWrite = QStringLiteral("„%1“ не може да се запише.").arg(fileName);
    if (!scratch.isValid())
        return fail(cannotWrite);
    QString unsafe;
    const QString tempFile = safepath::join(scratch.path(), fileName, &unsafe, 0);
    if (tempFile.isEmpty())
        return fail(unsafe);
    {
        QFile f(tempFile);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.flush())
            return fail(cannotWrite);
    }

    // Move the earlier inputs made under this key aside.
    const QJsonObject before = m_orders.value(orderId);
    QJsonArray inputs = before.value(QStringLiteral("inputs")).toArray();
    struct Moved
    {
        QString from;
        QString to;
        bool isCopy = false;
    };
    QList<Moved> moved;
    const auto putBack = [&moved] {
        for (const Moved &m : std::as_const(moved)) {
            QFile::rename(m.to, m.from);
            if (m.isCopy)
                QFile::setPermissions(m.from, QFileDevice::ReadOwner);
        }
    };
    for (int i = inputs.size() - 1; i >= 0; --i) {
        const QJsonObject in = inputs.at(i).toObject();
        if (key.isEmpty() || !in.contains(QStringLiteral("generated"))
            || in.value(QStringLiteral("generated")).toString() != key)
            continue;
        const QString id = in.value(QStringLiteral("id")).toString();
        const QString copy = safepath::join(
            dir, InputsDir + QLatin1Char('/') + in.value(QStringLiteral("name")).toString(),
            nullptr, 1);
        const QString text = inputsIdIsValid(id) ? inputsTextPath(dir, id) : QString();
        for (const QString &path : {copy, text}) {
            if (path.isEmpty() || !QFileInfo::exists(path))
                continue;
            const bool isCopy = path == copy;
            if (isCopy)
                inputsMakeWritable(path);
            const QString aside = scratch.filePath(QStringLiteral("old-%1").arg(moved.size()));
            if (!QFile::rename(path, aside)) {
                if (isCopy)
                    QFile::setPermissions(path, QFileDevice::ReadOwner);
                putBack();
                return fail(cannotWrite);
            }
            moved.append({path, aside, isCopy});
        }
        inputs.removeAt(i);
    }
    QJsonObject record = before;
    record.insert(QStringLiteral("inputs"), inputs);
    m_orders.insert(orderId, record);

    // The key goes into the new record before its one save: a second save
    // of its own could fail unnoticed and leave the input unmarked.
    const QString id =
        attachInput(orderId, tempFile, QJsonObject{{QStringLiteral("generated"), key}}, error);
    if (id.isEmpty()) {
        m_orders.insert(orderId, before);
        putBack();
        return QString();
    }
    return id;
}

void OrderStore::finishExtraction(const QString &orderId, const QString &inputId,
                                  const QString &text, bool ok, const QString &failure,
                                  int pages, const QString &note, const QStringList &sheets)
{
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
    if (ok && at >= 0 && inputsIdIsValid(inputId)) {
        const QString dir = orderDir(orderId);
        QDir().mkpath(dir + QLatin1Char('/') + TextsDir);
        QString writeError;
        stored = writeFileViaTemp(inputsTextPath(dir, inputId), text.toUtf8(), &writeError);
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
    return m_orders.value(orderId).value(QStringLiteral("inputs")).toArray();
}

QJsonObject OrderStore::findInput(const QString &orderId, const QString &query) const
{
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
    if (st != QLatin1String("ok") || !inputsIdIsValid(inputId))
        return QString();
    return readTextFile(inputsTextPath(orderDir(orderId), inputId));
}

bool OrderStore::setInputColumns(const QString &orderId, const QString &inputId,
                                 const QJsonObject &columns)
{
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
    const QString watcherName = QStringLiteral("extraction:") + orderId + QLatin1Char('/') + inputId;
    if (findChild<QObject *>(watcherName, Qt::FindDirectChildrenOnly))
        return;

    const QJsonArray all = inputs(orderId);
    const int at = inputsIndexOf(all, inputId);
    if (at < 0)
        return;
    const QString copy = safepath::join(
        orderDir(orderId),
        InputsDir + QLatin1Char('/') + all.at(at).toObject().value(QStringLiteral("name")).toString(),
        nullptr, 1);
    const InputReader reader = inputReader();
    if (!reader || copy.isEmpty()) {
        const QString why =
            !reader ? QStringLiteral("Няма инсталиран четец на документи — текстът не може да се извлече.")
                    : QStringLiteral("Недопустимо име на входящ файл.");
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

void OrderStore::resumeExtractions(const QString &orderId)
{
    // Without a reader the inputs keep waiting for a run that has one.
    if (!inputReader())
        return;
    const QJsonArray all = inputs(orderId);
    for (const QJsonValue &v : all) {
        const QJsonObject in = v.toObject();
        if (in.value(QStringLiteral("status")).toString() == QLatin1String("extracting"))
            startExtraction(orderId, in.value(QStringLiteral("id")).toString());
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
