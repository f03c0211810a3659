// The folders model over a real registry in a temporary data folder, with a
// price library of the test's own making.
#include "domains/smetki/shelf.h"
#include "folders/registry.h"
#include "models/foldersmodel.h"
#include "models/shelfprices.h"
#include "support/tempdataroot.h"
#include "support/testmain.h"

#include <QDir>
#include <QHash>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

// Checks the rows, price texts and change notices that FoldersModel derives from a folder registry
// and a price source. Most tests use a Bed, which joins a real registry in a temporary folder to a
// fake price source filled by hand; one runs the real price shelf over a CSV file instead. A
// change in the registry or the prices reaches the model as a signal, raises its revision and
// emits changed(), after which a test asks for the list again. The metatype declaration lets
// FolderPrices serve as a column of test data.
Q_DECLARE_METATYPE(FolderPrices)

namespace {

// A price library that answers what the test put in it.
class FakePrices : public FolderPriceSource
{
public:
    // Keyed by folder path. Filling it notifies nobody; a test that needs the model to react calls
    // touch().
    QHash<QString, FolderPrices> stores;
    std::optional<FolderPrices> prices(const QString &path) const override
    {
        // An unknown path gives no value at all, which is distinct from a default FolderPrices
        // that exists but is not ready.
        if (!stores.contains(path))
            return std::nullopt;
        return stores.value(path);
    }
    void touch() { Q_EMIT changed(); }
};

FolderPrices::File file(FolderPrices::Counts entries, int dated)
{
    return FolderPrices::File{ entries, dated };
}

// The totals by kind are passed in, not summed from the files, so the caller keeps them
// consistent, such as 10 + 2 = 12 for the first kind. The order of the four counts is that of the
// texts: СМР, материали, механизация, труд.
FolderPrices ready(QList<FolderPrices::File> files, FolderPrices::Counts kinds)
{
    FolderPrices p;
    p.ready = true;
    p.files = std::move(files);
    p.kindCounts = kinds;
    return p;
}

// The order of the members matters: the registry's file lies under root, and the model holds
// pointers to the registry and the prices, so it is built last and destroyed first.
struct Bed
{
    TempDataRoot root;
    folders::Registry registry{ root.path() + QStringLiteral("/folders.json") };
    FakePrices prices;
    FoldersModel model{ &registry, &prices };

    // Creates the folder if needed and returns its path. Calling it again with the same name gives
    // the same path, which the test of a repeated attachment uses.
    QString dir(const QString &name) const
    {
        const QString path = root.path() + QLatin1Char('/') + name;
        QDir().mkpath(path);
        return path;
    }
    // An empty order id attaches the folder as shared.
    QString attach(const QString &name, const QString &order)
    {
        QString error;
        const QString id = registry.add(dir(name), order, &error);
        // Ends the run outright, because QVERIFY returns without a value and cannot be used in a
        // function that returns a string.
        if (id.isEmpty())
            qFatal("%s", qPrintable(error));
        return id;
    }
};

QVariantMap rowNamed(const QVariantList &rows, const QString &name)
{
    for (const QVariant &row : rows)
        if (row.toMap().value(QStringLiteral("name")).toString() == name)
            return row.toMap();
    // For a missing name the values of the empty map read as false or an empty string, so a test
    // should first check something that such a map cannot satisfy, such as the id.
    return {};
}

QStringList names(const QVariantList &rows)
{
    QStringList out;
    for (const QVariant &row : rows)
        out.append(row.toMap().value(QStringLiteral("name")).toString());
    return out;
}

} // namespace

class TestFoldersModel : public QObject
{
    Q_OBJECT

private slots:
    // The variable is cleared on both sides of each test: before, against a value inherited from
    // the environment, and after, so that a test which fails midway does not leave its
    // demonstration folders to the next.
    void init() { qunsetenv("ZMO_SHOT_FOLDERS"); }
    void cleanup() { qunsetenv("ZMO_SHOT_FOLDERS"); }

    // The order sees its own folders and the shared ones; the empty order
    // id the shared ones alone; a folder gone from disk still has its row.
    void listsTheOrdersFolders()
    {
        Bed bed;
        QVERIFY(bed.model.list(QStringLiteral("o1")).isEmpty());
        const QString own = bed.attach(QStringLiteral("Оферти"), QStringLiteral("o1"));
        bed.attach(QStringLiteral("Общи"), QString());
        bed.attach(QStringLiteral("Чужди"), QStringLiteral("o2"));
        // The folder of order o2 stays out, and the order's own folder comes before the shared
        // one.
        QCOMPARE(names(bed.model.list(QStringLiteral("o1"))), (QStringList{ "Оферти", "Общи" }));
        QCOMPARE(names(bed.model.list(QString())), QStringList{ "Общи" });

        // Removes the folder from disk behind the registry's back; the entry must survive with its
        // id and path and merely turn unavailable.
        QVERIFY(QDir(bed.root.path() + QStringLiteral("/Оферти")).removeRecursively());
        const QVariantMap row = rowNamed(bed.model.list(QStringLiteral("o1")), QStringLiteral("Оферти"));
        QCOMPARE(row.value("id").toString(), own);
        QCOMPARE(row.value("path").toString(), QDir::toNativeSeparators(bed.root.path() + "/Оферти"));
        QCOMPARE(row.value("shared").toBool(), false);
        QCOMPARE(row.value("available").toBool(), false);
        QCOMPARE(row.value("reading").toBool(), false);
        // The fake holds no store for this path, and that shows as an empty text, not as a message
        // about missing prices.
        QCOMPARE(row.value("prices").toString(), QString());
        QCOMPARE(rowNamed(bed.model.list(QString()), QStringLiteral("Общи")).value("shared").toBool(), true);
    }

    // Demonstration rows: an empty piece is skipped, the first row stands
    // shared when nothing came before it, the others are the order's.
    void addsTheScreenshotFolders()
    {
        Bed bed;
        // Pieces are separated by semicolons, so the double one makes the empty piece. The paths
        // need not exist: the rows are named after the last path component and shown as
        // unavailable.
        qputenv("ZMO_SHOT_FOLDERS", "/demo/Сметки 2024;;/demo/Оферти");
        const QVariantList rows = bed.model.list(QStringLiteral("o1"));
        QCOMPARE(names(rows), (QStringList{ "Сметки 2024", "Оферти" }));
        QCOMPARE(rows.at(0).toMap().value("shared").toBool(), true);
        QCOMPARE(rows.at(1).toMap().value("shared").toBool(), false);
        // A demonstration row has no registry entry, so its path serves as its id.
        QCOMPARE(rows.at(1).toMap().value("id").toString(), QStringLiteral("/demo/Оферти"));
        QCOMPARE(rows.at(1).toMap().value("available").toBool(), false);
        // The rows exist in the list alone; nothing may be written to the registry.
        QVERIFY(bed.registry.forOrder(QStringLiteral("o1")).isEmpty());

        bed.attach(QStringLiteral("Свои"), QStringLiteral("o1"));
        // The attached folder now stands at index 0, so the first demonstration row moves to index
        // 1 and is no longer shared.
        QCOMPARE(bed.model.list(QStringLiteral("o1")).at(1).toMap().value("shared").toBool(), false);
    }

    void pricesText_data()
    {
        QTest::addColumn<FolderPrices>("prices");
        QTest::addColumn<QString>("text");
        // With no number of files to read known yet, the text leaves out the count.
        FolderPrices unknown;
        unknown.reading = true;
        QTest::newRow("reading, count unknown") << unknown << QStringLiteral("Чете сметките…");
        FolderPrices counting = unknown;
        counting.filesRead = 3;
        counting.filesToRead = 10;
        QTest::newRow("reading 3 of 10") << counting << QStringLiteral("Чете сметките… 3 от 10 файла");
        QTest::newRow("not ready") << FolderPrices{} << QString();
        QTest::newRow("no priced entry")
            << ready({ file({ 0, 0, 0, 0 }, 0) }, { 0, 0, 0, 0 }) << QStringLiteral("Без сметки с цени");
        QTest::newRow("no files") << ready({}, { 0, 0, 0, 0 }) << QStringLiteral("Без сметки с цени");
        // The second file holds no entries and is not counted, hence one estimate; kinds with a
        // zero count are left out of the text.
        QTest::newRow("one estimate, one kind")
            << ready({ file({ 0, 0, 0, 5 }, 0), file({ 0, 0, 0, 0 }, 0) }, { 0, 0, 0, 5 })
            << QStringLiteral("1 сметка · труд 5");
        // More than half dated counts; exactly half does not.
        QTest::newRow("two estimates, one dated")
            << ready({ file({ 10, 1, 0, 0 }, 6), file({ 2, 1200, 32, 0 }, 617) }, { 12, 1201, 32, 0 })
            << QStringLiteral("2 сметки · СМР 12 · материали 1 201 · механизация 32"
                              " · в 1 валутата е приета по датата");
        // Here 2 of 4 entries are dated. In the row above, 6 of 11 is more than half and counts,
        // while 617 of 2 + 1200 + 32 = 1234 is exactly half and does not, so one estimate of the
        // two is reported.
        QTest::newRow("exactly half dated")
            << ready({ file({ 4, 0, 0, 0 }, 2) }, { 4, 0, 0, 0 }) << QStringLiteral("1 сметка · СМР 4");
    }

    void pricesText()
    {
        QFETCH(FolderPrices, prices);
        QFETCH(QString, text);
        QCOMPARE(FoldersModel::pricesText(prices), text);
    }

    // The price store is looked up by the folder's exact path.
    void rowsCarryThePriceState()
    {
        Bed bed;
        bed.attach(QStringLiteral("Сметки"), QStringLiteral("o1"));
        FolderPrices reading;
        reading.reading = true;
        reading.filesRead = 1;
        reading.filesToRead = 4;
        // The key has to match, character for character, the path that dir() builds and attach()
        // registers.
        bed.prices.stores.insert(bed.root.path() + QStringLiteral("/Сметки"), reading);
        const QVariantMap row = bed.model.list(QStringLiteral("o1")).value(0).toMap();
        QCOMPARE(row.value("reading").toBool(), true);
        QCOMPARE(row.value("prices").toString(), QStringLiteral("Чете сметките… 1 от 4 файла"));
    }

    // Every change of the registry or of the price library raises the
    // revision by one; a refused attachment changes nothing.
    void followsEveryChange()
    {
        Bed bed;
        QSignalSpy changed(&bed.model, &FoldersModel::changed);
        const QUrl url = QUrl::fromLocalFile(bed.dir(QStringLiteral("Оферти")));
        QCOMPARE(bed.model.attachUrl(QStringLiteral("o1"), url), QString());
        // The revision starts at 0 and here counts the attachment; sharing, touch() and removal
        // then bring it to 4.
        QCOMPARE(bed.model.revision(), 1);
        const QString id = bed.registry.forOrder(QStringLiteral("o1")).value(0).id;
        bed.model.setShared(id, true, QStringLiteral("o1"));
        // A shared folder is listed for the empty order id as well, which shows that the change
        // reached the registry.
        QCOMPARE(bed.registry.forOrder(QString()).size(), 1);
        bed.prices.touch();
        bed.model.remove(id);
        QVERIFY(bed.registry.forOrder(QStringLiteral("o1")).isEmpty());
        QCOMPARE(bed.model.revision(), 4);
        QCOMPARE(changed.size(), 4);
    }

    // The real price shelf: the row reads while the folder's store reads,
    // then shows what its library holds.
    void showsTheShelf()
    {
        // The objects are declared in order of dependence: the shelf's callback refers to the
        // registry, and the model points to both the registry and the prices. The shelf's cache
        // has a folder of its own, apart from the one being read.
        TempDataRoot root;
        QTemporaryDir cache;
        folders::Registry registry{ root.path() + QStringLiteral("/folders.json") };
        const QString path = root.path() + QStringLiteral("/Сметки 2024");
        QDir().mkpath(path);
        QFile csv(path + QStringLiteral("/Оферта.csv"));
        QVERIFY(csv.open(QIODevice::WriteOnly));
        // Two priced rows with no currency named, which is why the final text says that it was
        // taken from the date.
        csv.write("Наименование;Мярка;Количество;Ед. цена\nМазилка;м2;20;19,56\nШпакловка;м2;20;8\n");
        csv.close();
        QVERIFY(!registry.add(path, QStringLiteral("o1")).isEmpty());
        // The shelf asks for an order's folders through this callback, so it sees the same folders
        // as the model.
        smetki::Shelf shelf{ cache.path(), [&registry](const QString &order) {
                                QList<smetki::Shelf::Source> out;
                                for (const folders::Folder &f : registry.forOrder(order))
                                    out.append({ f.name, f.path });
                                return out;
                            } };
        ShelfPrices prices{ &shelf };
        FoldersModel model{ &registry, &prices };
        QCOMPARE(model.list(QStringLiteral("o1")).value(0).toMap().value("prices").toString(), QString());
        QSignalSpy changed(&model, &FoldersModel::changed);
        shelf.read(QStringLiteral("o1"));
        // Taken before the event loop runs again, so read() must have marked the folder as reading
        // by the time it returns.
        QVariantMap row = model.list(QStringLiteral("o1")).value(0).toMap();
        QCOMPARE(row.value("reading").toBool(), true);
        QVERIFY(row.value("prices").toString().startsWith(QStringLiteral("Чете сметките…")));
        QTRY_VERIFY(!shelf.reading(QStringLiteral("o1")));
        // The list is a snapshot, so the row has to be fetched again once the reading ends.
        row = model.list(QStringLiteral("o1")).value(0).toMap();
        QCOMPARE(row.value("reading").toBool(), false);
        QCOMPARE(row.value("prices").toString(), QStringLiteral("1 сметка · СМР 2 · в 1 валутата е приета по датата"));
        // Start and end give at least two notices; progress may add more, so the exact number is
        // left open and just has to agree with the revision.
        QVERIFY(changed.size() >= 2);
        QCOMPARE(model.revision(), int(changed.size()));
    }

    void attachUrlRefusals()
    {
        Bed bed;
        QCOMPARE(bed.model.attachUrl(QStringLiteral("o1"), QUrl::fromLocalFile(bed.dir(QStringLiteral("Оферти")))),
                 QString());
        // Taken after the successful attachment, so that the two refusals below are measured
        // against it.
        const int before = bed.model.revision();
        // A refusal returns the message for the user, while success returns an empty string.
        QCOMPARE(bed.model.attachUrl(QStringLiteral("o1"), QUrl::fromLocalFile(bed.dir(QStringLiteral("Оферти")))),
                 QStringLiteral("Папката „Оферти“ вече е закачена."));
        const QString file = bed.root.writeFile(QStringLiteral("бележка.txt"), "x");
        QCOMPARE(bed.model.attachUrl(QStringLiteral("o1"), QUrl::fromLocalFile(file)),
                 QStringLiteral("„бележка.txt“ не е папка."));
        QCOMPARE(bed.model.revision(), before);
    }
};

ZMO_TEST(TestFoldersModel)

#include "tst_foldersmodel.moc"
