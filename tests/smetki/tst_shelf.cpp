// The price shelf over real folders and stores, with the order's folders
// given by the test.
#include "domains/smetki/shelf.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using smetki::Override;
using smetki::Shelf;

namespace shelftest {

// The shelf must stay the last member. It takes cache.path() and a lambda that reads orders, and
// members are built top to bottom and destroyed bottom to top.
struct ShelfBed
{
    QTemporaryDir dir;
    QTemporaryDir cache;
    QHash<QString, QList<Shelf::Source>> orders;
    // The lambda looks into orders whenever the shelf asks, so a test attaches, replaces or
    // renames folders just by editing the table. An order not in it yields an empty list.
    Shelf shelf{cache.path(), [this](const QString &order) { return orders.value(order); }};

    QString folder(const QString &name) const
    {
        const QString path = dir.path() + u'/' + name;
        QDir().mkpath(path);
        return path;
    }
    // Writes one row with the given text as the unit price. A failed open aborts through qFatal,
    // since QVERIFY would leave just this helper and let the test run on.
    void csv(const QString &folderName, const QString &file, const char *price = "10")
    {
        QFile f(folder(folderName) + u'/' + file);
        if (!f.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(f.fileName()));
        f.write(QByteArray("Наименование;Мярка;Количество;Ед. цена\nМазилка;м2;20;") + price + "\n");
    }
    // Call it after read(): reading() is already true when read() returns, as problems() checks,
    // so its change to false means that reading has ended.
    bool settle(const QString &order)
    {
        return testmain::waitFor([&] { return !shelf.reading(order); });
    }
};

} // namespace shelftest

using namespace shelftest;

class TestPriceShelf : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Leads one order through its states, from no folder to a ready library. The steps build on
    // each other's folders and table entries, so their order matters.
    void problems()
    {
        ShelfBed bed;
        QCOMPARE(smetki::libraryProblem(&bed.shelf, QStringLiteral("o1")),
                 QStringLiteral("Няма закачена папка. Кажи на потребителя да закачи папката с готовите сметки от "
                                "„+“ → „Папка“ в полето за задача или в десния панел, раздел „Контекст“."));
        bed.orders[QStringLiteral("o1")] = {{QStringLiteral("Няма"), bed.dir.path() + QStringLiteral("/няма")}};
        QCOMPARE(smetki::libraryProblem(&bed.shelf, QStringLiteral("o1")),
                 QStringLiteral("Закачените папки не са достъпни. Кажи на потребителя да ги закачи отново."));
        // With no folder within reach, read() has nothing to wait for: changed() must come before
        // it returns, as no event loop runs before the count.
        QSignalSpy changed(&bed.shelf, &Shelf::changed);
        bed.shelf.read(QStringLiteral("o1"));
        QCOMPARE(changed.size(), 1);
        QVERIFY(!bed.shelf.store(bed.dir.path() + QStringLiteral("/няма")));

        // A price of 0 makes a well-formed file that still gives no usable price, so the order has
        // nothing to offer once reading ends.
        bed.csv(QStringLiteral("Празна"), QStringLiteral("бележки.csv"), "0");
        bed.csv(QStringLiteral("Сметки"), QStringLiteral("a.csv"));
        bed.orders[QStringLiteral("o1")] = {{QStringLiteral("Празна"), bed.folder(QStringLiteral("Празна"))}};
        bed.shelf.read(QStringLiteral("o1"));
        QVERIFY(bed.shelf.reading(QStringLiteral("o1")));
        QCOMPARE(smetki::libraryProblem(&bed.shelf, QStringLiteral("o1")),
                 QStringLiteral("Сметките още не са прочетени — извикай price_library, то изчаква четенето."));
        QVERIFY(bed.settle(QStringLiteral("o1")));
        QCOMPARE(smetki::libraryProblem(&bed.shelf, QStringLiteral("o1")),
                 QStringLiteral("В закачените папки няма сметки с цени, които програмата чете."));

        bed.orders[QStringLiteral("o1")].append({QStringLiteral("Сметки"), bed.folder(QStringLiteral("Сметки"))});
        QVERIFY(!bed.shelf.ready(QStringLiteral("o1"))); // the second folder has no store yet
        bed.shelf.read(QStringLiteral("o1"));
        QCOMPARE(smetki::libraryProblem(&bed.shelf, QStringLiteral("o1")),
                 QStringLiteral("Сметките още не са прочетени — извикай price_library, то изчаква четенето."));
        QVERIFY(bed.settle(QStringLiteral("o1")));
        QCOMPARE(smetki::libraryProblem(&bed.shelf, QStringLiteral("o1")), QString());
        int done = -1;
        int total = -1;
        bed.shelf.progress(QStringLiteral("o1"), &done, &total);
        QCOMPARE(done, 2);
        QCOMPARE(total, 2);

        // A second read while the first runs starts no new refresh.
        smetki::Store *store = bed.shelf.store(bed.folder(QStringLiteral("Сметки")));
        QVERIFY(store);
        bed.shelf.read(QStringLiteral("o1"));
        // Taken after the first read(), which may change the number itself; the second call alone
        // is being checked.
        const int generation = store->generation();
        bed.shelf.read(QStringLiteral("o1"));
        QCOMPARE(store->generation(), generation);
        QVERIFY(bed.shelf.ready(QStringLiteral("o1"))); // stays ready while it reads again
        QVERIFY(bed.settle(QStringLiteral("o1")));
    }

    void mergedLibrary()
    {
        ShelfBed bed;
        bed.csv(QStringLiteral("Сметки"), QStringLiteral("a.csv"));
        bed.csv(QStringLiteral("Оферти"), QStringLiteral("b.csv"), "12");
        const QString order = QStringLiteral("o2");
        // Сметки stands before Оферти, against the alphabet, so the checks below show that the
        // merged library follows the order of the list.
        bed.orders[order] = {{QStringLiteral("Сметки"), bed.folder(QStringLiteral("Сметки"))},
                             {QStringLiteral("Оферти"), bed.folder(QStringLiteral("Оферти"))}};
        bed.shelf.read(order);
        QVERIFY(bed.settle(order));
        const auto first = bed.shelf.library(order);
        QCOMPARE(bed.shelf.library(order), first);
        QCOMPARE(first->files.size(), 2);
        QCOMPARE(first->files.at(0).path, QStringLiteral("Сметки/a.csv"));
        QCOMPARE(first->files.at(1).path, QStringLiteral("Оферти/b.csv"));
        // b.csv is the sole file of its folder, so its index there is 0; merging has to shift it
        // to 1, its place in the joint file list.
        QCOMPARE(first->entries.at(1).fileIndex, 1);

        QString rel;
        // storeOf() forgives spaces around the path and differences in case, and rel receives the
        // file's real name without the folder's name in front.
        smetki::Store *store = bed.shelf.storeOf(order, QStringLiteral(" сметки/a.CSV "), &rel);
        QCOMPARE(store, bed.shelf.store(bed.folder(QStringLiteral("Сметки"))));
        QCOMPARE(rel, QStringLiteral("a.csv"));
        QVERIFY(!bed.shelf.storeOf(order, QStringLiteral("Сметки/c.csv"), &rel));

        QString error;
        // setOverride() is stricter: the same text that storeOf() has just accepted is refused,
        // and the error quotes it with its spaces.
        QVERIFY(!bed.shelf.setOverride(order, QStringLiteral(" сметки/a.CSV "), Override{{}, -1, true}, &error));
        QCOMPARE(error, QStringLiteral("В закачените папки няма файл „ сметки/a.CSV “."));
        QVERIFY(bed.shelf.setOverride(order, QStringLiteral("Сметки/a.csv"), Override{{}, -1, true}, &error));
        const auto fixed = bed.shelf.library(order);
        QVERIFY(fixed != first);
        QCOMPARE(fixed->entries.size(), 1);
        QCOMPARE(first->entries.size(), 2); // an older library stays as it was

        // Just the name changes, not the path. The merged paths carry the name, so the library is
        // made anew without another read(), and storeOf() goes by the new name.
        bed.orders[order][0].name = QStringLiteral("Стари сметки");
        const auto renamed = bed.shelf.library(order);
        QVERIFY(renamed != fixed);
        QCOMPARE(renamed->files.at(0).path, QStringLiteral("Стари сметки/a.csv"));
        QVERIFY(bed.shelf.storeOf(order, QStringLiteral("стари сметки/a.csv"), &rel));
    }
};

ZMO_TEST(TestPriceShelf)
#include "tst_shelf.moc"
