// Benchmark of the order store: one version of a document written with
// OrderStore::write, and an orders folder of 10 000 orders opened (the store
// made and the program's document kinds registered, as the program opens it).
//
// Baselines, each measured in this same process and run, on the same file
// system, interleaved with the store's runs:
// - a hand-written versioned write plus the lock: under a QLockFile in the
//   order folder, the current text is read, copied to the history as vN.md,
//   the new text replaces the document, the record naming version N+1
//   replaces the order record (each file through writeFileViaTemp: a
//   temporary file, fsync, rename, folder sync) and the history line is
//   appended and synced (appendLine). No journal, no path checks, the record
//   kept in memory.
// - a bare walk of the orders folder: the folders listed, each order record
//   read and parsed with QJsonDocument and its parameters document looked up.
//
// The syncs (fsync and fdatasync) and realpath calls are counted by wrappers
// in this program (syscounters.cpp): the syncs of one write of each kind and
// of the lock alone, and the realpath calls of one opening.
//
// Prints one line per figure, name value unit baseline ratio; times are
// medians. Arguments: [orders (10000)] [runs (5)].
#include "app/wiring.h"
#include "bench/benchstats.h"
#include "core/fileio.h"
#include "orders/orderstore.h"
#include "syscounters.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

constexpr int kWritesPerRun = 10;

const QString kDoc = QStringLiteral("params");

QString benchText(const OrderStore &store, const QString &order, int n)
{
    return store.document(order, kDoc) + QStringLiteral("Обект: запис %1\n").arg(n);
}

// The versioned write as one writes it by hand (see the header).
class HandWrittenWrite
{
public:
    HandWrittenWrite(const QString &dir, const QJsonObject &record)
        : m_dir(dir)
        , m_record(record)
    {
        m_version = m_record.value(QStringLiteral("documents")).toObject().value(kDoc).toObject().value(
            QStringLiteral("version")).toInt();
    }

    bool write(const QByteArray &text)
    {
        QLockFile lock(m_dir + QStringLiteral("/.lock"));
        if (!lock.lock())
            return false;
        const QString doc = m_dir + QStringLiteral("/документи/") + kDoc + QStringLiteral(".md");
        QFile current(doc);
        const QByteArray old = current.open(QIODevice::ReadOnly) ? current.readAll() : QByteArray();
        current.close();
        if (old == text)
            return true;
        const QString hist = m_dir + QStringLiteral("/история/") + kDoc;
        QDir().mkpath(hist);
        if (!writeFileViaTemp(hist + QStringLiteral("/v%1.md").arg(m_version), old)
            || !writeFileViaTemp(doc, text))
            return false;
        const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
        QJsonObject docs = m_record.value(QStringLiteral("documents")).toObject();
        QJsonObject entry = docs.value(kDoc).toObject();
        entry.insert(QStringLiteral("version"), m_version + 1);
        entry.insert(QStringLiteral("updated"), now);
        entry.insert(QStringLiteral("by"), QStringLiteral("бенчмарк"));
        entry.insert(QStringLiteral("summary"), QStringLiteral("запис"));
        docs.insert(kDoc, entry);
        m_record.insert(QStringLiteral("documents"), docs);
        m_record.insert(QStringLiteral("updated"), now);
        if (!writeFileViaTemp(m_dir + QStringLiteral("/поръчка.json"),
                              QJsonDocument(m_record).toJson(QJsonDocument::Indented)))
            return false;
        const QJsonObject line{{QStringLiteral("version"), m_version + 1},
                               {QStringLiteral("time"), now},
                               {QStringLiteral("by"), QStringLiteral("бенчмарк")},
                               {QStringLiteral("summary"), QStringLiteral("запис")}};
        if (!appendLine(m_dir + QStringLiteral("/история/") + kDoc + QStringLiteral(".log"),
                        QJsonDocument(line).toJson(QJsonDocument::Compact)))
            return false;
        ++m_version;
        return true;
    }

private:
    QString m_dir;
    QJsonObject m_record;
    int m_version = 1;
};

// Copies an order folder (its files and folders, the lock file left out)
// under another id, without syncs: the opening reads, it does not write.
void copyOrder(const QString &from, const QString &toRoot, const QString &id)
{
    const QString to = toRoot + QLatin1Char('/') + id;
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    QDir().mkpath(to);
    while (it.hasNext()) {
        const QFileInfo fi(it.next());
        const QString rel = QDir(from).relativeFilePath(fi.filePath());
        if (fi.fileName() == OrderStore::LockFile)
            continue;
        if (fi.isDir()) {
            QDir().mkpath(to + QLatin1Char('/') + rel);
            continue;
        }
        QFile in(fi.filePath());
        if (!in.open(QIODevice::ReadOnly))
            continue;
        QByteArray bytes = in.readAll();
        if (rel == OrderStore::RecordFile) {
            QJsonObject rec = QJsonDocument::fromJson(bytes).object();
            rec.insert(QStringLiteral("id"), id);
            bytes = QJsonDocument(rec).toJson(QJsonDocument::Indented);
        }
        QDir().mkpath(QFileInfo(to + QLatin1Char('/') + rel).path());
        QFile out(to + QLatin1Char('/') + rel);
        if (out.open(QIODevice::WriteOnly))
            out.write(bytes);
    }
}

void benchWrites(const QString &base, int runs)
{
    const QString root = base + QStringLiteral("/write");
    OrderStore store(root);
    wiring::wireOrderStore(store);
    const QString order = store.create(QStringLiteral("Пробен обект"));
    QString err;
    if (order.isEmpty() || !store.write(order, kDoc, benchText(store, order, 0), QStringLiteral("бенчмарк"),
                                        QStringLiteral("запис"), 1, &err)) {
        std::fprintf(stderr, "the order cannot be written: %s\n", qPrintable(err));
        return;
    }
    // The hand-written write works on a copy of the same order beside it.
    const QString handDir = base + QStringLiteral("/hand/order");
    copyOrder(store.orderDir(order), base + QStringLiteral("/hand"), QStringLiteral("order"));
    HandWrittenWrite hand(handDir, store.orderRecord(order));

    int n = 1;
    const auto storeWrite = [&] {
        const int v = store.version(order, kDoc);
        if (!store.write(order, kDoc, benchText(store, order, n++), QStringLiteral("бенчмарк"),
                         QStringLiteral("запис"), v, &err))
            std::fprintf(stderr, "store write failed: %s\n", qPrintable(err));
    };
    QString handText = readTextFile(handDir + QStringLiteral("/документи/params.md"));
    const auto handWrite = [&] {
        if (!hand.write((handText + QStringLiteral("Обект: запис %1\n").arg(n++)).toUtf8()))
            std::fprintf(stderr, "hand-written write failed\n");
    };

    // Syncs of one write of each kind, and of the lock alone.
    long before = syscounters::syncs();
    storeWrite();
    const long storeSyncs = syscounters::syncs() - before;
    before = syscounters::syncs();
    handWrite();
    const long handSyncs = syscounters::syncs() - before;
    before = syscounters::syncs();
    {
        QLockFile lock(handDir + QStringLiteral("/.lock"));
        (void)lock.lock();
    }
    const long lockSyncs = syscounters::syncs() - before;

    QList<double> storeMs;
    QList<double> handMs;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < kWritesPerRun; ++i)
            storeWrite();
        storeMs.append(double(t.nsecsElapsed()) / 1e6 / kWritesPerRun);
        t.restart();
        for (int i = 0; i < kWritesPerRun; ++i)
            handWrite();
        handMs.append(double(t.nsecsElapsed()) / 1e6 / kWritesPerRun);
    }
    std::printf("write_syncs %ld syncs %ld %.2f\n", storeSyncs, handSyncs,
                handSyncs > 0 ? double(storeSyncs) / double(handSyncs) : 0.0);
    std::printf("lock_syncs %ld syncs - -\n", lockSyncs);
    bench::printMs("write_version", bench::median(storeMs), bench::median(handMs));
}

void benchOpen(const QString &base, int orders, int runs)
{
    // One order as the program makes it, with a written version and its
    // history, copied under fresh ids.
    const QString root = base + QStringLiteral("/open");
    QString templateDir;
    {
        OrderStore store(base + QStringLiteral("/template"));
        wiring::wireOrderStore(store);
        const QString order = store.create(QStringLiteral("Пробен обект"));
        QString err;
        if (order.isEmpty()
            || !store.write(order, kDoc, benchText(store, order, 0), QStringLiteral("бенчмарк"),
                            QStringLiteral("запис"), 1, &err)) {
            std::fprintf(stderr, "the template order cannot be written: %s\n", qPrintable(err));
            return;
        }
        templateDir = store.orderDir(order);
    }
    for (int i = 0; i < orders; ++i)
        copyOrder(templateDir, root, QStringLiteral("o%1").arg(i, 16, 16, QLatin1Char('0')));

    const auto bareWalk = [&root] {
        int found = 0;
        const QStringList subs = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                                                      QDir::NoSort);
        for (const QString &name : subs) {
            QFile f(root + QLatin1Char('/') + name + QLatin1Char('/') + OrderStore::RecordFile);
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const QJsonObject rec = QJsonDocument::fromJson(f.readAll()).object();
            if (rec.value(QStringLiteral("id")).toString() == name
                && QFileInfo::exists(root + QLatin1Char('/') + name + QStringLiteral("/документи/params.md")))
                ++found;
        }
        return found;
    };

    long realpaths = 0;
    long syncs = 0;
    int opened = 0;
    QList<double> storeMs;
    QList<double> bareMs;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        const long rp = syscounters::realpaths();
        const long sy = syscounters::syncs();
        auto store = std::make_unique<OrderStore>(root);
        wiring::wireOrderStore(*store);
        storeMs.append(double(t.nsecsElapsed()) / 1e6);
        realpaths = syscounters::realpaths() - rp;
        syncs = syscounters::syncs() - sy;
        opened = int(store->orderIds().size());
        store.reset();
        t.restart();
        const int walked = bareWalk();
        bareMs.append(double(t.nsecsElapsed()) / 1e6);
        if (walked != opened)
            std::fprintf(stderr, "the store opened %d orders, the walk found %d\n", opened, walked);
    }
    const QByteArray name = QByteArray("open_orders_") + QByteArray::number(orders);
    bench::printMs(name.constData(), bench::median(storeMs), bench::median(bareMs));
    std::printf("open_realpath_calls %ld calls %d %.2f\n", realpaths, opened,
                opened > 0 ? double(realpaths) / opened : 0.0);
    std::printf("open_syncs %ld syncs 0 -\n", syncs);
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int orders = args.size() > 1 ? args.at(1).toInt() : 10000;
    const int runs = args.size() > 2 ? args.at(2).toInt() : 5;
    QTemporaryDir base;
    if (!base.isValid() || orders <= 0 || runs <= 0) {
        std::fprintf(stderr, "usage: bench_orders [orders] [runs]\n");
        return 1;
    }
    benchWrites(base.path(), runs);
    benchOpen(base.path(), orders, runs);
    return 0;
}
