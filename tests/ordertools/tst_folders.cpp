/*
 * Checks the registry of attached folders: which entries of folders.json an order sees, how they
 * are worded in the summary, and which file is read. Most tests write a folders.json into a
 * temporary folder and load it, either into a Registry of their own or into the shared instance
 * through useDataFolder. The location test works on environment variables instead, which belong to
 * the whole process, so it clears them at the end.
 */
#include "folders/registry.h"
#include "support/tempdataroot.h"
#include "support/testmain.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTest>

namespace {
// An empty order makes the folder shared by all orders. The four arguments are all strings and the
// name comes last, so a swapped pair would still compile.
QJsonObject folderEntry(const QString &id, const QString &path, const QString &order,
                        const QString &name)
{
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("order"), order},
                       {QStringLiteral("path"), path}};
}
} // namespace

class TestFolderRegistry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void summaryOfAnOrder()
    {
        TempDataRoot root;
        QDir(root.path()).mkpath(QStringLiteral("оферти"));
        QDir(root.path()).mkpath(QStringLiteral("чертежи"));
        const QString offers = root.path() + QStringLiteral("/оферти");
        const QString drawings = root.path() + QStringLiteral("/чертежи");
        // Only a1 to a4 are usable: the last three entries lack an id, a path or a name and must
        // be dropped. They are marked as shared, so one let through would raise the counts below.
        // The path of a3 is never created.
        const QJsonArray all{
            folderEntry("a1", offers, "", "Оферти"),
            folderEntry("a2", drawings, "o1", "Чертежи %2"),
            folderEntry("a3", root.path() + QStringLiteral("/липсва"), "o1", "Стари"),
            folderEntry("a4", drawings, "o2", "Чертежи"),
            folderEntry("", offers, "", "без id"),
            folderEntry("a5", "", "", "без път"),
            folderEntry("a6", offers, "", ""),
        };
        root.writeFile(QStringLiteral("folders.json"),
                       QJsonDocument(QJsonObject{{QStringLiteral("folders"), all}}).toJson());
        const folders::Registry r(root.path() + QStringLiteral("/folders.json"));

        // A folder that is gone stays in the list with a note. The "%2" in a name must come out
        // unchanged, which chained QString::arg calls would break by filling it with a later
        // value.
        QCOMPARE(r.summary(QStringLiteral("o1")),
                 QStringLiteral("Закачени папки (само за четене; list_folder, read_folder_file, "
                                "attach_from_folder):\n"
                                "- „Оферти“ — за всички обекти\n"
                                "- „Чертежи %2“ — за този обект\n"
                                "- „Стари“ — за този обект (не е достъпна — кажи на потребителя)\n"));
        // Order o2 gets the shared a1 and its own a4, which makes 2.
        QCOMPARE(r.forOrder(QStringLiteral("o2")).size(), 2);
        QCOMPARE(r.forOrder(QString()).size(), 1); // the shared ones only
        // An order without folders of its own still gets a summary, because of the shared one.
        QVERIFY(r.summary(QStringLiteral("o3")).startsWith(QStringLiteral("Закачени папки")));
    }

    void unreadableFileGivesAnEmptyRegistry_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("not JSON") << QByteArray("{not json");
        QTest::newRow("no folders") << QByteArray(R"({"x":[]})");
        QTest::newRow("folders not an array") << QByteArray(R"({"folders":{}})");
    }
    void unreadableFileGivesAnEmptyRegistry()
    {
        QFETCH(QByteArray, content);
        TempDataRoot root;
        // Built before the file is written, as the next registry uses the same path; this one
        // covers the case of no file at all.
        const folders::Registry missing(root.path() + QStringLiteral("/folders.json"));
        QCOMPARE(missing.summary(QStringLiteral("o1")), QString());
        const folders::Registry broken(root.writeFile(QStringLiteral("folders.json"), content));
        QCOMPARE(broken.summary(QStringLiteral("o1")), QString());
    }

    void fileLocation()
    {
        const QString appData = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                                + QStringLiteral("/folders.json");
        qunsetenv("ZMO_SHOT");
        qputenv("ZMO_SHOT_DATA", "/tmp/shot");
        // ZMO_SHOT_DATA alone changes nothing; the folder it names is used only once ZMO_SHOT is
        // set too.
        QCOMPARE(folders::Registry::defaultFile(), appData);
        qputenv("ZMO_SHOT", "1");
        QCOMPARE(folders::Registry::defaultFile(), QStringLiteral("/tmp/shot/folders.json"));
        qunsetenv("ZMO_SHOT");
        qunsetenv("ZMO_SHOT_DATA");
    }

    void instanceFollowsTheDataFolder()
    {
        TempDataRoot a;
        TempDataRoot b;
        QDir(b.path()).mkpath(QStringLiteral("x"));
        b.writeFile(QStringLiteral("folders.json"),
                    QJsonDocument(QJsonObject{{QStringLiteral("folders"),
                                               QJsonArray{folderEntry("b1", b.path() + "/x", "",
                                                                      "Х")}}})
                        .toJson());
        folders::Registry::useDataFolder(a.path());
        folders::Registry *r = folders::Registry::instance();
        QCOMPARE(r->filePath(), a.path() + QStringLiteral("/folders.json"));
        QCOMPARE(r->summary(QStringLiteral("o1")), QString());
        folders::Registry::useDataFolder(b.path());
        // Switching the data folder must reload the same object, so that a pointer taken earlier
        // stays valid and sees the new entries.
        QCOMPARE(folders::Registry::instance(), r);
        QCOMPARE(r->forOrder(QStringLiteral("o1")).size(), 1);
    }
};

ZMO_TEST(TestFolderRegistry)
#include "tst_folders.moc"
