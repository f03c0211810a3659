// The texts of list_folder and read_folder_file: listing attached folders,
// a folder's contents and a file-name search with paging, and reading a
// folder file in numbered parts with its refusals.
#include "folders/files.h"
#include "folders/listing.h"
#include "foldertree.h"
#include "support/testmain.h"

#include <QTest>

#include <sys/stat.h>

namespace {

// Shortens the calls that expect a text. If the caller passes no error, a local one takes it and
// is then forgotten; such a test sees a refusal as an empty text.
QString listOf(const QList<folders::Folder> &list, const QString &path, const QString &search = {},
               int page = 1, QString *error = nullptr)
{
    QString e;
    const QString text = folders::listText(list, path, search, page, error ? error : &e);
    return text;
}

// Sets the length without writing the bytes, so a file of the size limit is made quickly and,
// where the file system allows, takes hardly any space. QVERIFY returns from the function it
// stands in, so this helper has to return void.
void makeSparse(const QString &path, qint64 size)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QVERIFY(f.resize(size));
}

} // namespace

// Calls listText() and readText() directly, with a list of folders built from the tree and no
// registry, tool or loop. A refusal is an empty result with its reason in the error argument.
class TestFolderListing : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void attachedFoldersCountUnavailableOnes()
    {
        FolderTree t;
        t.dir("Оферти");
        // The second folder points to a place that is not created. It stays in the list and in the
        // count and is marked as not available.
        const QList<folders::Folder> list{t.folder(QStringLiteral("Оферти"), QStringLiteral("Оферти")),
                                          t.folder(QStringLiteral("Архив"), QStringLiteral("няма"))};
        // Blanks alone count as neither a path nor a search, so the attached folders are listed.
        QCOMPARE(listOf(list, QStringLiteral("  "), QStringLiteral("   ")),
                 QStringLiteral("Закачените папки — 2:\n- [папка] Оферти\n- [папка] Архив — не е "
                                "достъпна\n"));
        QString error;
        QVERIFY(folders::listText({}, QString(), QString(), 1, &error).isEmpty());
        QVERIFY(error.startsWith(QStringLiteral("Няма закачени папки.")));
    }

    // With 151 files the second page holds just one. A page outside the range is moved to the
    // nearest one: 0 and -3 show page 1, and 99 shows page 2, without an error.
    void contentsArePagedAt150_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("head");
        QTest::addColumn<int>("items");
        QTest::newRow("page 1") << 1 << "„Оферти“ — 151 (страница 1 от 2):" << 150;
        QTest::newRow("page 2") << 2 << "„Оферти“ — 151 (страница 2 от 2):" << 1;
        QTest::newRow("page 0") << 0 << "„Оферти“ — 151 (страница 1 от 2):" << 150;
        QTest::newRow("negative") << -3 << "„Оферти“ — 151 (страница 1 от 2):" << 150;
        QTest::newRow("page 99") << 99 << "„Оферти“ — 151 (страница 2 от 2):" << 1;
    }
    void contentsArePagedAt150()
    {
        QFETCH(int, page);
        FolderTree t;
        for (int i = 0; i < 151; ++i)
            t.file(QStringLiteral("Оферти/f%1.pdf").arg(i, 3, 10, QLatin1Char('0')));
        const QString text = listOf({t.folder("Оферти", "Оферти")}, QStringLiteral("Оферти"), {}, page);
        const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QTEST(lines.first(), "head");
        // The first line is the heading, so it is taken off the count of lines.
        QTEST(int(lines.size() - 1), "items");
    }

    void contentsShowFoldersFirstAndSkipHiddenAndLinks()
    {
        FolderTree t;
        t.file("Оферти/б.txt", QByteArray(2048, 'x'));
        t.file("Оферти/~$смета.xlsx");
        t.file("Оферти/.DS_Store");
        t.dir("Оферти/Я-папка");
        t.dir("Оферти/Празна");
        QVERIFY(t.link(t.abs("Оферти/б.txt"), "Оферти/връзка.txt"));
        QFile f(t.abs("Оферти/б.txt"));
        // ReadWrite keeps the content. Opening for writing alone would empty the file, and its
        // size would no longer show as 2 KB.
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(QDateTime(QDate(2024, 2, 3), QTime(12, 0)), QFileDevice::FileModificationTime));
        const QList<folders::Folder> list{t.folder("Оферти", "Оферти")};
        // The folders come first: by name alone б.txt would stand before Празна. The count of 3
        // leaves out the hidden names and the link.
        QCOMPARE(listOf(list, QStringLiteral("Оферти")),
                 QStringLiteral("„Оферти“ — 3:\n- [папка] Празна\n- [папка] Я-папка\n- б.txt (2 KB, "
                                "03.02.2024)\n"));
        // An empty folder is no error; it gets a count of 0 and a line that says there is nothing.
        QCOMPARE(listOf(list, QStringLiteral("Оферти/Празна")),
                 QStringLiteral("„Оферти/Празна“ — 0:\n— няма\n"));
    }

    void aFileIsNoFolder()
    {
        FolderTree t;
        t.file("Оферти/a.pdf");
        QString error;
        QVERIFY(listOf({t.folder("Оферти", "Оферти")}, QStringLiteral("Оферти/a.pdf"), {}, 1, &error).isEmpty());
        QCOMPARE(error, QStringLiteral("„Оферти/a.pdf“ е файл — чети го с read_folder_file."));
    }

    // A word may match a folder's name as well as the file's: План-1.pdf is found for "чертеж"
    // through its folder Чертежи. план.pdf has just one of the two words and is left out.
    void searchNeedsEveryWordInThePath()
    {
        FolderTree t;
        t.file("Проект/Чертежи/План-1.pdf");
        t.file("Проект/план-чертеж.dwg");
        t.file("Проект/план.pdf");
        t.file("Оферти/друго.pdf");
        // Composed or decomposed, upper or lower case: the same words.
        const QString words = QStringLiteral("ПЛАН Чертеж").normalized(QString::NormalizationForm_D);
        const QList<folders::Folder> list{t.folder("Оферти", "Оферти"), t.folder("Проект", "Проект")};
        const QStringList lines = listOf(list, QString(), words).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // The heading and two files.
        QCOMPARE(lines.size(), 3);
        // The heading repeats the words as they were typed, here decomposed and in mixed case,
        // although the comparison ignores both.
        QCOMPARE(lines.at(0), QStringLiteral("Файлове с „%1“ в името — 2:").arg(words));
        QVERIFY(lines.at(1).startsWith(QStringLiteral("- Проект/план-чертеж.dwg (1 KB, ")));
        QVERIFY(lines.at(2).startsWith(QStringLiteral("- Проект/Чертежи/План-1.pdf (1 KB, ")));
        // Inside one folder the label is the path as typed.
        const QString inside = listOf(list, QStringLiteral("проект/чертежи"), QStringLiteral("план"));
        QVERIFY2(inside.contains(QStringLiteral("\n- проект/чертежи/План-1.pdf (")), qPrintable(inside));
        // The folder's own name matches every file of it.
        QVERIFY(listOf(list, QString(), QStringLiteral("оферти")).startsWith(
            QStringLiteral("Файлове с „оферти“ в името — 1:\n- Оферти/друго.pdf")));
    }

    // The text of 30000 characters is cut into 12000, 12000 and 6000. A part number outside 1 to 3
    // is moved to the nearest one, and the pointer to the next part is missing only on the last.
    void readingCutsIntoParts_data()
    {
        QTest::addColumn<int>("part");
        QTest::addColumn<int>("shown");
        QTest::addColumn<bool>("pointer");
        QTest::newRow("1") << 1 << 1 << true;
        QTest::newRow("2") << 2 << 2 << true;
        QTest::newRow("0") << 0 << 1 << true;
        QTest::newRow("negative") << -1 << 1 << true;
        QTest::newRow("99") << 99 << 3 << false;
    }
    void readingCutsIntoParts()
    {
        QFETCH(int, part);
        QFETCH(int, shown);
        QFETCH(bool, pointer);
        FolderTree t;
        // This letter takes two bytes in UTF-8, so the file has 60000 bytes. Three parts come out
        // only if characters are counted.
        t.file("Оферти/a.txt", QString(30000, QChar(0x0436)).toUtf8());
        QString error;
        const QString text = folders::readText({t.folder("Оферти", "Оферти")}, QStringLiteral("Оферти/a.txt"),
                                               part, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const QString head = QStringLiteral("„Оферти/a.txt“ — част %1 от 3:\n\n").arg(shown);
        QVERIFY(text.startsWith(head));
        // Built for the last part too, where it would name part 4; there the text must not end
        // with it.
        const QString tail = QStringLiteral("\n\n[Продължава в част %1.]").arg(shown + 1);
        QCOMPARE(text.endsWith(tail), pointer);
        // What remains without the heading and the pointer is the part itself, so neither of them
        // counts towards the 12000.
        QCOMPARE(text.size() - head.size() - (pointer ? tail.size() : 0), shown == 3 ? 6000 : 12000);
    }

    void readingRefusals()
    {
        FolderTree t;
        // One byte above the limit; with one decimal the message still shows 80.0 MB.
        makeSparse(t.file("Оферти/big.txt"), folders::kMaxReadBytes + 1);
        // Exactly at the limit the file is not refused for its size.
        makeSparse(t.file("Оферти/limit.dwg"), folders::kMaxReadBytes);
        // White space alone counts as no text, so the answer is the same as for a scanned
        // document.
        t.file("Оферти/empty.txt", QByteArray("  \n "));
        t.dir("Оферти/Под");
        // Opening a pipe for reading waits until somebody writes to it. It has to be refused by
        // its kind before it is opened, or the test would hang here.
        QVERIFY(::mkfifo(QFile::encodeName(t.abs("Оферти/pipe.txt")).constData(), 0600) == 0);
        const QList<folders::Folder> list{t.folder("Оферти", "Оферти")};
        const auto errorOf = [&list](const QString &path) {
            QString error;
            const QString text = folders::readText(list, path, 1, &error);
            // A text that should have been refused comes back with a mark in front, so the
            // comparison fails and shows what was read.
            return text.isEmpty() ? error : QStringLiteral("текст: ") + text;
        };
        QCOMPARE(errorOf("Оферти/big.txt"),
                 QStringLiteral("„Оферти/big.txt“ е 80.0 MB — твърде голям за четене оттук; прикачи го "
                                "с attach_from_folder."));
        QVERIFY(errorOf("Оферти/limit.dwg").startsWith(QStringLiteral("„Оферти/limit.dwg“ не се чете: ")));
        QCOMPARE(errorOf("Оферти/empty.txt"),
                 QStringLiteral("„Оферти/empty.txt“ няма текст (сканиран документ, чертеж или снимка) — "
                                "прикачи го с attach_from_folder, за да се гледа като картина."));
        QCOMPARE(errorOf("Оферти/Под"), QStringLiteral("„Оферти/Под“ е папка — виж съдържанието ѝ с list_folder."));
        QCOMPARE(errorOf("Оферти/pipe.txt"), QStringLiteral("„Оферти/pipe.txt“ не е обикновен файл — не се чете."));
        // The path must not lead out of the attached folder; it is answered like one that does not
        // exist.
        QVERIFY(errorOf("Оферти/../x").startsWith(QStringLiteral("В закачените папки няма")));
    }

    // Blanks around the path and a different case still find the file. The heading quotes the path
    // exactly as it was typed, blanks included, and not the name on the disk.
    void readingRepeatsThePathAsWritten()
    {
        FolderTree t;
        t.file("Оферти/a.txt", "здравей");
        QString error;
        QCOMPARE(folders::readText({t.folder("Оферти", "Оферти")}, QStringLiteral(" оферти/A.TXT "), 1, &error),
                 QStringLiteral("„ оферти/A.TXT “ — част 1 от 1:\n\nздравей"));
    }
};

ZMO_TEST(TestFolderListing)
#include "tst_folderlisting.moc"
