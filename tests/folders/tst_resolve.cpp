/*
 * Runs folders::resolve and folders::resolveNew over one small tree on disk and compares the
 * returned absolute path and the exact message. initTestCase builds the tree and the list of
 * attached folders that the cases share. resolve takes a path that has to exist, while resolveNew
 * takes a place for a file still to be written and also reports whether a file is there and which
 * subfolders are missing. A failure is an empty path plus a message in why.
 */
#include "folders/resolve.h"
#include "foldertree.h"
#include "support/testmain.h"

#include <QTest>

namespace {
QString notFound(const QString &path)
{
    return QStringLiteral("В закачените папки няма „%1“ — виж съдържанието с list_folder.").arg(path);
}
const QString kNoFolders = QStringLiteral(
    "Няма закачени папки. Потребителят ги закача от „+“ → „Папка“ в полето за задача.");
// Follows the order of list in initTestCase and includes Архив although its directory is missing,
// so a change to that list changes this text too.
const QString kNames =
    QStringLiteral("Пътят започва с името на закачена папка: „Оферти“, „Оферти 2024“, „Архив“.");
const QString kUnavailable = QStringLiteral("Папката „Архив“ не е достъпна.");
} // namespace

// One tree for all cases: the folders Оферти and Оферти 2024, the missing
// folder Архив, and a folder outside them that links point to.
class TestFolderResolve : public QObject
{
    Q_OBJECT

    FolderTree t;
    QList<folders::Folder> list;

private Q_SLOTS:
    void initTestCase()
    {
        t.file(QStringLiteral("Оферти/a.pdf"));
        t.file(QStringLiteral("Оферти/Чертежи/План.PDF"));
        t.file(QStringLiteral("Оферти/.config/x"));
        t.file(QStringLiteral("Оферти/data/folders.json"));
        t.file(QStringLiteral("Оферти 2024/x.pdf"));
        t.file(QStringLiteral("outside/passwd"));
        QVERIFY(t.link(t.abs(QStringLiteral("outside")), QStringLiteral("Оферти/lnk")));
        QVERIFY(t.link(t.abs(QStringLiteral("Оферти/Чертежи")), QStringLiteral("Оферти/вътре")));
        // няма is not created, so this link dangles: a check that follows links reports nothing
        // there, while the name is taken.
        QVERIFY(t.link(t.abs(QStringLiteral("няма")), QStringLiteral("Оферти/копие.xlsx")));
        list = {t.folder(QStringLiteral("Оферти"), QStringLiteral("Оферти")),
                t.folder(QStringLiteral("Оферти 2024"), QStringLiteral("Оферти 2024")),
                t.folder(QStringLiteral("Архив"), QStringLiteral("Архив"))};
    }

    void resolve_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("rel"); // expected, below the tree; empty: fails
        QTest::addColumn<QString>("error");
        const QString nfd = QStringLiteral("Оферти/Чертежи/План.PDF").normalized(QString::NormalizationForm_D);
        QTest::newRow("folder") << "Оферти" << "Оферти" << "";
        QTest::newRow("folder, other case, spaces, slash") << "  оферти/ " << "Оферти" << "";
        QTest::newRow("file") << "Оферти/a.pdf" << "Оферти/a.pdf" << "";
        QTest::newRow("repeated slashes") << "Оферти//a.pdf/" << "Оферти/a.pdf" << "";
        QTest::newRow("names as on disk") << "оферти/ЧЕРТЕЖИ/план.pdf" << "Оферти/Чертежи/План.PDF" << "";
        QTest::newRow("decomposed") << nfd << "Оферти/Чертежи/План.PDF" << "";
        // Оферти is also the start of this path and stands first in the list; a match on the bare
        // prefix would leave " 2024/x.pdf" to look up in the wrong folder.
        QTest::newRow("longest name wins") << "Оферти 2024/x.pdf" << "Оферти 2024/x.pdf" << "";
        QTest::newRow("..") << "Оферти/../x" << "" << notFound("Оферти/../x");
        // a.pdf exists, so cleaning the path first would make this succeed; dot pieces are refused
        // instead of being resolved.
        QTest::newRow(".") << "Оферти/./a.pdf" << "" << notFound("Оферти/./a.pdf");
        QTest::newRow("link out") << "Оферти/lnk/passwd" << "" << notFound("Оферти/lnk/passwd");
        // The target lies in the same attached folder, yet the link is refused for being a link,
        // with the same message as a missing file.
        QTest::newRow("link inside") << "Оферти/вътре" << "" << notFound("Оферти/вътре");
        QTest::newRow("hidden") << "Оферти/.config/x" << "" << notFound("Оферти/.config/x");
        QTest::newRow("missing") << " Оферти/b.pdf" << "" << notFound(" Оферти/b.pdf");
        QTest::newRow("absolute") << "/etc/passwd" << "" << kNames;
        // The name matches, so the answer is about the folder itself and x is not reported as
        // missing.
        QTest::newRow("unavailable") << "Архив/x" << "" << kUnavailable;
    }
    void resolve()
    {
        QFETCH(QString, path);
        QFETCH(QString, rel);
        QFETCH(QString, error);
        // On success resolve must not touch why; the marker would reveal even a clearing of it,
        // which an empty start value could not.
        QString why = QStringLiteral("left alone");
        QCOMPARE(folders::resolve(list, path, &why), rel.isEmpty() ? QString() : t.abs(rel));
        QCOMPARE(why, error.isEmpty() ? QStringLiteral("left alone") : error);
    }

    void noFolders()
    {
        QString why;
        QCOMPARE(folders::resolve({}, QStringLiteral("Оферти/a.pdf"), &why), QString());
        QCOMPARE(why, kNoFolders);
        // With folders attached this one-piece path gets the message about the path's form, so an
        // empty list has to be noticed before the form is judged.
        QCOMPARE(folders::resolveNew({}, QStringLiteral("Оферти"), &why), QString());
        QCOMPARE(why, kNoFolders);
        QCOMPARE(folders::resolveNew({}, QStringLiteral("Оферти/a.pdf"), &why), QString());
        QCOMPARE(why, kNoFolders);
    }

    void dataFolderIsNeverReached()
    {
        // Needs a name: an unnamed temporary would be destroyed at the end of this statement,
        // before the calls below.
        const DataFolderAt data(t.abs(QStringLiteral("Оферти/data")));
        QString why;
        QCOMPARE(folders::resolve(list, QStringLiteral("Оферти/data/folders.json"), &why), QString());
        QCOMPARE(why, notFound(QStringLiteral("Оферти/data/folders.json")));
        QCOMPARE(folders::resolveNew(list, QStringLiteral("Оферти/data/нов.txt"), &why), QString());
        // resolveNew names the folder where the walk stopped, Оферти/data, whereas resolve quotes
        // the whole path.
        QCOMPARE(why, notFound(QStringLiteral("Оферти/data")));
        const QList<folders::Folder> inside{t.folder(QStringLiteral("Д"), QStringLiteral("Оферти/data"))};
        QCOMPARE(folders::resolve(inside, QStringLiteral("Д"), &why), QString());
    }

    void resolveNew_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("rel"); // expected, below the tree; empty: fails
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QStringList>("missing");
        const auto bad = [](const QString &piece) {
            return QStringLiteral("„%1“ не става за име на файл или папка.").arg(piece);
        };
        // 146 letters plus the 4 characters of ".txt" make 150, the longest name accepted; 147
        // give 151. The limit counts characters: ж takes two bytes in UTF-8, so the accepted name
        // is 296 bytes long.
        const QString longName = QString(146, QChar(0x0436)) + QStringLiteral(".txt");
        const QString tooLong = QString(147, QChar(0x0436)) + QStringLiteral(".txt");
        QTest::newRow("new file") << "Оферти/нов.txt" << "Оферти/нов.txt" << "" << false << QStringList{};
        // The missing folders come from the outermost inwards, so a caller can create them in that
        // order; the file name is not among them.
        QTest::newRow("missing subfolders")
            << "Оферти/Нова/Под/к.xlsx" << "Оферти/Нова/Под/к.xlsx" << "" << false
            << QStringList{"Нова", "Под"};
        QTest::newRow("spaces around pieces")
            << " Оферти / Нова / файл.xlsx " << "Оферти/Нова/файл.xlsx" << "" << false
            << QStringList{"Нова"};
        QTest::newRow("existing file") << "Оферти/a.pdf" << "Оферти/a.pdf" << "" << true << QStringList{};
        QTest::newRow("existing file, other case")
            << "оферти/чертежи/план.pdf" << "Оферти/Чертежи/План.PDF" << "" << true << QStringList{};
        QTest::newRow("150 characters") << "Оферти/" + longName << "Оферти/" + longName << "" << false
                                        << QStringList{};
        QTest::newRow("151 characters") << "Оферти/" + tooLong << "" << bad(tooLong) << false << QStringList{};
        QTest::newRow("ends with a dot") << "Оферти/отчет." << "" << bad("отчет.") << false << QStringList{};
        QTest::newRow("lock file") << "Оферти/~$a.docx" << "" << bad("~$a.docx") << false << QStringList{};
        QTest::newRow("hidden") << "Оферти/.нов" << "" << bad(".нов") << false << QStringList{};
        QTest::newRow("..") << "Оферти/../x.txt" << "" << bad("..") << false << QStringList{};
        QTest::newRow("star") << "Оферти/a*b.txt" << "" << bad("a*b.txt") << false << QStringList{};
        QTest::newRow("backslash") << "Оферти/a\\b.txt" << "" << bad("a\\b.txt") << false << QStringList{};
        QTest::newRow("control") << QStringLiteral("Оферти/a\tb.txt") << "" << bad("a\tb.txt") << false
                                 << QStringList{};
        QTest::newRow("one piece") << "Оферти" << "" << "Пътят е „Име на закачена папка/…/файл“."
                                   << false << QStringList{};
        QTest::newRow("folder as file")
            << "Оферти/Чертежи" << "" << "„Чертежи“ е папка или пряк път — изберете друго име."
            << false << QStringList{};
        // The link's target doesn't exist, so an existence check that follows links would call the
        // name free, and a write would then go through the link.
        QTest::newRow("broken link as file")
            << "Оферти/копие.xlsx" << "" << "„копие.xlsx“ е папка или пряк път — изберете друго име."
            << false << QStringList{};
        QTest::newRow("file as folder") << "Оферти/a.pdf/нов.txt" << "" << "„Оферти/a.pdf“ е файл, не папка."
                                        << false << QStringList{};
        QTest::newRow("through a link") << "Оферти/lnk/файл.xlsx" << "" << notFound("Оферти/lnk")
                                        << false << QStringList{};
        QTest::newRow("into a hidden folder")
            << "Оферти/.config/x.txt" << "" << bad(".config") << false << QStringList{};
        QTest::newRow("no such folder") << "Друга/x.txt" << "" << kNames << false << QStringList{};
        QTest::newRow("unavailable") << "Архив/x.txt" << "" << kUnavailable << false << QStringList{};
    }
    void resolveNew()
    {
        QFETCH(QString, path);
        QFETCH(QString, rel);
        QFETCH(QString, error);
        QFETCH(bool, exists);
        QFETCH(QStringList, missing);
        QString why;
        // Starts as the opposite of the expected value, so resolveNew has to set it, to false on
        // the failing rows too.
        bool there = !exists;
        // Must be replaced, not appended to: for "new file" the expected list is empty.
        QList<QString> toMake{QStringLiteral("stale")};
        const QString got = folders::resolveNew(list, path, &why, &there, &toMake);
        QCOMPARE(got, rel.isEmpty() ? QString() : t.abs(rel));
        QCOMPARE(why, error);
        QCOMPARE(there, exists);
        if (!rel.isEmpty())
            QCOMPARE(toMake, missing);
    }
};

ZMO_TEST(TestFolderResolve)
#include "tst_resolve.moc"
