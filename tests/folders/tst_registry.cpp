/*
 * Exercises folders::Registry, which keeps the folders attached to orders in a folders.json file
 * and announces changes with a signal. An empty order means that a folder is shared by all orders.
 * Most tests work through RegistryBed and check three places that must agree: the returned id or
 * error, what forOrder and summary give, and the JSON read straight from disk. Others write
 * folders.json first and then open a registry on it, to check loading, broken content and the
 * switch of data folder.
 */
#include "folders/registry.h"
#include "support/tempdataroot.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTest>

namespace {
// Writes an entry as it stands in the file, so tests can also store entries with an empty id, name
// or path.
QJsonObject folderEntry(const QString &id, const QString &path, const QString &order,
                        const QString &name)
{
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("order"), order},
                       {QStringLiteral("path"), path}};
}
// Reads the disk and not the registry, so it proves that a change was saved. A file that cannot be
// opened gives an empty array, the same as a file without entries.
QJsonArray storedFolders(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return QJsonArray();
    return QJsonDocument::fromJson(f.readAll()).object().value(QStringLiteral("folders")).toArray();
}

// A registry on a fresh folders.json, with folders made on demand.
struct RegistryBed
{
    // Members are initialized in the order they are declared: file needs root, and registry needs
    // file. Reordering them would use a member before it is constructed.
    TempDataRoot root;
    QString file = root.path() + QStringLiteral("/folders.json");
    folders::Registry registry{file};

    // Creates missing parents too, so "a/Оферти" works on a fresh root.
    QString dir(const QString &rel) const
    {
        QDir(root.path()).mkpath(rel);
        return root.path() + QLatin1Char('/') + rel;
    }
    QString add(const QString &path, const QString &order, QString *error = nullptr)
    {
        return registry.add(path, order, error);
    }
};
} // namespace

class TestFolderRegistry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void attachingTheRootFolder()
    {
        RegistryBed bed;
        QSignalSpy changed(&bed.registry, &folders::Registry::changed);
        // The root path has no last component to take a name from, so the entry is called „Диск“.
        const QString id = bed.add(QStringLiteral("/"), QString());
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{10}$")).match(id).hasMatch());
        QCOMPARE(changed.size(), 1);

        QFile f(bed.file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The whole text is compared, so key order, indentation and the final line feed are pinned
        // too, not just the values.
        const QString expected = QStringLiteral("{\n"
                                                "    \"folders\": [\n"
                                                "        {\n"
                                                "            \"id\": \"%1\",\n"
                                                "            \"name\": \"Диск\",\n"
                                                "            \"order\": \"\",\n"
                                                "            \"path\": \"/\"\n"
                                                "        }\n"
                                                "    ]\n"
                                                "}\n")
                                     .arg(id);
        QCOMPARE(QString::fromUtf8(f.readAll()), expected);
        f.close();

        // Shared: no order may attach it again, and nothing changes.
        QString error;
        // A refused add returns an empty id and puts the reason in error; the signal count and the
        // stored entries must stay as they were.
        QCOMPARE(bed.add(QStringLiteral("/"), QStringLiteral("o1"), &error), QString());
        QCOMPARE(error, QStringLiteral("Папката „Диск“ вече е закачена."));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(storedFolders(bed.file).size(), 1);
    }

    void attachingTheSameFolderAgain()
    {
        RegistryBed bed;
        const QString offers = bed.dir(QStringLiteral("a/Оферти"));
        // The trailing slash is cleaned off before storing. Folders are told apart by the cleaned
        // path, which is why the form with "/./" below is refused as the same folder.
        const QString a = bed.add(offers + QStringLiteral("/"), QStringLiteral("A"));
        const QString b = bed.add(offers, QStringLiteral("B"));
        // One folder may be bound to several orders; each binding is an entry with its own id.
        QVERIFY(!a.isEmpty() && !b.isEmpty() && a != b);
        QCOMPARE(bed.registry.forOrder(QStringLiteral("B")).first().name, QStringLiteral("Оферти"));
        QCOMPARE(bed.registry.forOrder(QStringLiteral("B")).first().path, offers);
        QString error;
        QCOMPARE(bed.add(offers + QStringLiteral("/./"), QStringLiteral("A"), &error), QString());
        QCOMPARE(error, QStringLiteral("Папката „Оферти“ вече е закачена."));
        // The error pointer is optional, so a refusal must also work without one.
        QCOMPARE(bed.add(offers, QStringLiteral("A")), QString()); // no error pointer
    }

    void namesAreUniqueIgnoringCase()
    {
        RegistryBed bed;
        // The folders lie under different parents, so they stay three folders even on a file
        // system that ignores case.
        const QStringList paths{bed.dir(QStringLiteral("a/Оферти")), bed.dir(QStringLiteral("b/оферти")),
                                bed.dir(QStringLiteral("c/ОФЕРТИ"))};
        for (const QString &p : paths)
            QVERIFY(!bed.add(p, QStringLiteral("A")).isEmpty());
        // The same folder in another order keeps its name.
        QVERIFY(!bed.add(paths.at(1), QStringLiteral("B")).isEmpty());
        QStringList names;
        for (const folders::Folder &f : bed.registry.forOrder(QStringLiteral("A")))
            names << f.name;
        // The number goes up until the name is free in any case: for „ОФЕРТИ“ the plain name is
        // taken by the first folder and (2) by the second, which leaves (3).
        QCOMPARE(names, (QStringList{QStringLiteral("Оферти"), QStringLiteral("оферти (2)"),
                                     QStringLiteral("ОФЕРТИ (3)")}));
        QCOMPARE(bed.registry.forOrder(QStringLiteral("B")).first().name, QStringLiteral("оферти (2)"));
    }

    void nameInCompositionC()
    {
        // "Край" with "й" decomposed, as macOS file systems store it.
        RegistryBed bed;
        const QString nfd = QStringLiteral("Край").normalized(QString::NormalizationForm_D);
        // Makes sure that the two spellings really differ, as otherwise the checks below would
        // prove nothing.
        QVERIFY(nfd != QStringLiteral("Край"));
        const QString path = bed.dir(nfd);
        QVERIFY(!bed.add(path, QString()).isEmpty());
        // Only the shown name is composed. The path stays as it was given, because a file system
        // that compares names unit by unit would not find the composed form.
        QCOMPARE(bed.registry.forOrder(QString()).first().name, QStringLiteral("Край"));
        QCOMPARE(bed.registry.forOrder(QString()).first().path, path);
    }

    void refusingWhatIsNoFolder_data()
    {
        QTest::addColumn<QString>("rel");
        QTest::addColumn<QString>("message");
        QTest::newRow("file") << QStringLiteral("a.txt") << QStringLiteral("„a.txt“ не е папка.");
        // The message names just the last component of the path, even when its parent is missing
        // as well.
        QTest::newRow("missing") << QStringLiteral("няма/тук") << QStringLiteral("„тук“ не е папка.");
        QTest::newRow("empty") << QString() << QStringLiteral("„“ не е папка.");
    }
    void refusingWhatIsNoFolder()
    {
        QFETCH(QString, rel);
        QFETCH(QString, message);
        RegistryBed bed;
        bed.root.writeFile(QStringLiteral("a.txt"), "x");
        QSignalSpy changed(&bed.registry, &folders::Registry::changed);
        QString error;
        // An empty rel stays empty. Joined to the root it would name the existing root folder, and
        // the row would no longer test an empty path.
        const QString path = rel.isEmpty() ? rel : bed.root.path() + QLatin1Char('/') + rel;
        QCOMPARE(bed.add(path, QStringLiteral("A"), &error), QString());
        QCOMPARE(error, message);
        QCOMPARE(changed.size(), 0);
        // A refusal must not create the file either.
        QVERIFY(!QFile::exists(bed.file));
    }

    void sharingAndBinding()
    {
        RegistryBed bed;
        const QString x = bed.dir(QStringLiteral("x"));
        const QString y = bed.dir(QStringLiteral("y"));
        const QString ya = bed.add(y, QStringLiteral("A"));
        const QString xa = bed.add(x, QStringLiteral("A"));
        const QString xb = bed.add(x, QStringLiteral("B"));
        // The spy starts after the three adds, so its count covers only the calls below.
        QSignalSpy changed(&bed.registry, &folders::Registry::changed);

        // Sharing x makes its separate binding to B needless, so that entry is removed and three
        // stored entries become two. The shared folder then shows up for C, which never attached
        // it.
        bed.registry.setShared(xa, true, QString());
        QCOMPARE(changed.size(), 1);
        QCOMPARE(storedFolders(bed.file).size(), 2); // the binding to B is gone
        QCOMPARE(bed.registry.forOrder(QStringLiteral("C")).size(), 1);
        QString error;
        QCOMPARE(bed.add(x, QStringLiteral("C"), &error), QString());
        QCOMPARE(error, QStringLiteral("Папката „x“ вече е закачена."));

        // Bound again: one entry, for B only.
        bed.registry.setShared(xa, false, QStringLiteral("B"));
        QCOMPARE(bed.registry.forOrder(QStringLiteral("A")).size(), 1);
        QCOMPARE(bed.registry.forOrder(QStringLiteral("B")).first().id, xa);
        // An empty order asks for the shared folders alone, and none is left once x is bound to B.
        QCOMPARE(bed.registry.forOrder(QString()).size(), 0);
        Q_UNUSED(xb);

        bed.registry.remove(ya);
        bed.registry.remove(QStringLiteral("nobody"));
        // Two setShared and two remove calls make 4: removing an unknown id announces a change
        // too, while the refused add in between does not.
        QCOMPARE(changed.size(), 4);
        QCOMPARE(bed.registry.forOrder(QStringLiteral("A")).size(), 0);

        // What was written reads back the same, in the same order.
        const folders::Registry again(bed.file);
        QCOMPARE(again.forOrder(QStringLiteral("B")).size(), 1);
        QCOMPARE(again.forOrder(QStringLiteral("B")).first().id, xa);
    }

    void firstChangeReplacesABrokenFile()
    {
        TempDataRoot root;
        // The content cannot be parsed, so the registry starts empty and the first add writes a
        // new file over it.
        const QString file = root.writeFile(QStringLiteral("folders.json"), "{not json");
        folders::Registry r(file);
        QVERIFY(!r.add(root.path(), QStringLiteral("A")).isEmpty());
        QCOMPARE(storedFolders(file).size(), 1);
    }

    void failedSaveKeepsTheChange()
    {
        TempDataRoot root;
        root.writeFile(QStringLiteral("blocker"), "a file where a folder should be");
        // The parent of the path is a plain file, so saving fails whatever rights the user running
        // the tests has.
        folders::Registry r(root.path() + QStringLiteral("/blocker/folders.json"));
        // Must come before the call that warns. The test also fails if the warning does not
        // appear; the text after the colon comes from the system, so any is accepted.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^Списъкът с папки не е записан: .+")));
        // The id is returned and the folder stays listed in memory although nothing reached the
        // disk.
        QVERIFY(!r.add(root.ordersDir(), QStringLiteral("A")).isEmpty());
        QCOMPARE(r.forOrder(QStringLiteral("A")).size(), 1);
    }

    void summaryOfAnOrder()
    {
        TempDataRoot root;
        QDir(root.path()).mkpath(QStringLiteral("оферти"));
        QDir(root.path()).mkpath(QStringLiteral("чертежи"));
        const QString offers = root.path() + QStringLiteral("/оферти");
        const QString drawings = root.path() + QStringLiteral("/чертежи");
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

        QCOMPARE(r.summary(QStringLiteral("o1")),
                 QStringLiteral("Закачени папки (само за четене; list_folder, read_folder_file, "
                                "attach_from_folder):\n"
                                "- „Оферти“ — за всички обекти\n"
                                "- „Чертежи %2“ — за този обект\n"
                                "- „Стари“ — за този обект (не е достъпна — кажи на потребителя)\n"));
        // The shared a1 and the order's own a4. The three incomplete entries have an empty order,
        // so if loading kept them they would be counted here and in the check below.
        QCOMPARE(r.forOrder(QStringLiteral("o2")).size(), 2);
        QCOMPARE(r.forOrder(QString()).size(), 1); // the shared ones only
        // An order without folders of its own still gets a summary, because a shared folder
        // applies to it.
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
        // Built before the file is written, so it covers a missing file; broken then covers one
        // with bad content. Both give an empty text, without even the heading.
        const folders::Registry missing(root.path() + QStringLiteral("/folders.json"));
        QCOMPARE(missing.summary(QStringLiteral("o1")), QString());
        const folders::Registry broken(root.writeFile(QStringLiteral("folders.json"), content));
        QCOMPARE(broken.summary(QStringLiteral("o1")), QString());
    }

    void fileLocation()
    {
        const QString appData = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                                + QStringLiteral("/folders.json");
        // The variable may be set in the environment the tests run in. Without it ZMO_SHOT_DATA
        // must have no effect.
        qunsetenv("ZMO_SHOT");
        qputenv("ZMO_SHOT_DATA", "/tmp/shot");
        QCOMPARE(folders::Registry::defaultFile(), appData);
        qputenv("ZMO_SHOT", "1");
        QCOMPARE(folders::Registry::defaultFile(), QStringLiteral("/tmp/shot/folders.json"));
        // Environment variables belong to the whole process, so they are cleared for the tests
        // that run later.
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
        // Set before instance() is used, so that the registry reads from the temporary folder.
        folders::Registry::useDataFolder(a.path());
        folders::Registry *r = folders::Registry::instance();
        QCOMPARE(r->filePath(), a.path() + QStringLiteral("/folders.json"));
        QCOMPARE(r->summary(QStringLiteral("o1")), QString());
        folders::Registry::useDataFolder(b.path());
        // Changing the data folder reloads the same object, so a pointer taken earlier stays valid
        // and shows the new content.
        QCOMPARE(folders::Registry::instance(), r);
        // The entry from b has an empty order and is therefore visible to o1.
        QCOMPARE(r->forOrder(QStringLiteral("o1")).size(), 1);
    }
};

ZMO_TEST(TestFolderRegistry)
#include "tst_registry.moc"
