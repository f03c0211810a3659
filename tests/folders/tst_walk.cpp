/*
 * Checks delo::walk, the search over pinned folders, and the text helpers that go with it, against
 * real files on disk. initTestCase builds one tree with chosen names, sizes and dates, and the
 * walk tests read it through the shared folder list without changing it, so the expected paths,
 * counts and orders all depend on that setup. Helpers such as fold, kindOf and bytesText are
 * tested on plain values, mostly through Qt's pairs of a _data slot and a test slot. The cap test
 * builds its own large tree, which keeps the counts of the shared one small.
 */
#include "folders/delo.h"
#include "foldertree.h"
#include "support/testmain.h"

#include <QTest>

namespace {
// ReadWrite keeps the content, so the size set by the caller survives; setFileTime needs an open
// file. Noon keeps the time well away from both ends of the day, where the date filters draw their
// limits.
void touch(const QString &path, const QDate &day)
{
    QFile f(path);
    if (f.open(QIODevice::ReadWrite))
        f.setFileTime(QDateTime(day, QTime(12, 0)), QFileDevice::FileModificationTime);
}

// Keeps the order of the entries, so comparing with a list checks sorting as well as membership.
QStringList paths(const delo::Walk &w)
{
    QStringList out;
    for (const delo::Entry &e : w.entries)
        out << e.path;
    return out;
}
} // namespace

class TestFolderWalk : public QObject
{
    Q_OBJECT

    FolderTree t;
    // Three pinned folders in the order of initTestCase. The second gets no files and is expected
    // to be unreachable; walkFailures picks it by index 1.
    QList<folders::Folder> list;

private Q_SLOTS:
    void initTestCase()
    {
        // The length of the content is the file size, here 5 bytes. The six sizes all differ, so
        // sorting by size has one right answer. The name starts with Latin KCC, while the folder
        // КСС in the next lines is Cyrillic.
        touch(t.file(QStringLiteral("Оферти/KCC-obekt.xlsx"), "12345"), QDate(2024, 3, 1));
        touch(t.file(QStringLiteral("Оферти/КСС/смета.pdf"), "123"), QDate(2024, 12, 31));
        touch(t.file(QStringLiteral("Оферти/КСС/Стари/KSS.xlsx"), "1"), QDate(2024, 2, 29));
        touch(t.file(QStringLiteral("Оферти/b.dwg"), "1234"), QDate(2025, 1, 1));
        // Stored with ё as two code points, е plus a combining mark. The expected lists spell it
        // as one, so the walk has to match and report the composed form.
        touch(t.file(QStringLiteral("Оферти/") + QStringLiteral("Чертёж.pdf").normalized(QString::NormalizationForm_D), "12"),
              QDate(2023, 6, 15));
        touch(t.file(QStringLiteral("Архив/стара оферта.doc"), "123456"), QDate(2020, 1, 1));
        // Архив comes last here but first in the results, which shows that entries are sorted
        // across folders and don't follow this order.
        list = {t.folder(QStringLiteral("Оферти"), QStringLiteral("Оферти")),
                t.folder(QStringLiteral("Липсва"), QStringLiteral("Липсва")),
                t.folder(QStringLiteral("Архив"), QStringLiteral("Архив"))};
    }

    // Suffixes match in either case. Readable doesn't follow from the kind: odt and DOCX are both
    // "word", yet only the second is readable.
    void kinds_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("readable");
        QTest::newRow("PDF") << "PDF" << "pdf" << true;
        // suffix() returns what follows the last dot, so "plan.tar.gz" arrives as "gz". Makefile
        // in the next row gives an empty suffix, which falls to "other".
        QTest::newRow("gz") << QFileInfo("plan.tar.gz").suffix() << "archive" << false;
        QTest::newRow("no suffix") << QFileInfo("Makefile").suffix() << "other" << false;
        QTest::newRow("odt") << "odt" << "word" << false;
        QTest::newRow("HTM") << "HTM" << "text" << false;
        QTest::newRow("zmgantt") << "zmgantt" << "project" << false;
        QTest::newRow("DOCX") << "DOCX" << "word" << true;
        QTest::newRow("mpp") << "mpp" << "project" << true;
        QTest::newRow("jpg") << "jpg" << "image" << false;
        QTest::newRow("zm7") << "zm7" << "project" << false;
        QTest::newRow("ini") << "ini" << "text" << true;
    }
    void kinds()
    {
        QFETCH(QString, suffix);
        QFETCH(QString, kind);
        QFETCH(bool, readable);
        QCOMPARE(delo::kindOf(suffix), kind);
        QCOMPARE(delo::readable(suffix), readable);
        // An id that kindOf returns must also be in the published list, or a filter by kind could
        // not name it.
        QVERIFY(delo::kinds().contains(kind));
    }

    // Pins the two ends of the list, so "other" stays last when a kind is added. An unknown id
    // comes back unchanged instead of as an empty name.
    void kindNames()
    {
        QCOMPARE(delo::kinds().size(), 10);
        QCOMPARE(delo::kinds().first(), QStringLiteral("pdf"));
        QCOMPARE(delo::kinds().last(), QStringLiteral("other"));
        QCOMPARE(delo::kindName(QStringLiteral("project")), QStringLiteral("Zamrik / MS Project"));
        QCOMPARE(delo::kindName(QStringLiteral("image")), QStringLiteral("снимка"));
        QCOMPARE(delo::kindName(QStringLiteral("foo")), QStringLiteral("foo"));
        QCOMPARE(delo::kindName(QStringLiteral("PDF")), QStringLiteral("PDF")); // ids are case-sensitive
    }

    void filterText_data()
    {
        QTest::addColumn<QStringList>("kinds");
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("text");
        // A null QDate means no limit on that side, and parts that aren't set leave no label or
        // separator behind.
        QTest::newRow("empty") << QStringList{} << QStringList{} << QDate() << QDate() << "";
        QTest::newRow("all") << QStringList{"pdf", "word"} << QStringList{"оферта"} << QDate(2024, 3, 1)
                             << QDate() << "вид: PDF, Word; в името: „оферта“; променени от 01.03.2024";
        QTest::newRow("to only") << QStringList{} << QStringList{} << QDate() << QDate(2024, 12, 31)
                                 << "променени до 31.12.2024";
        // Each word gets its own quotes with a space between, and the two dates share one
        // "променени" instead of forming two parts.
        QTest::newRow("both dates, two words")
            << QStringList{} << QStringList{"КСС", "obekt"} << QDate(2024, 1, 1) << QDate(2024, 12, 31)
            << "в името: „КСС“ „obekt“; променени от 01.01.2024 до 31.12.2024";
    }
    void filterText()
    {
        QFETCH(QStringList, kinds);
        QFETCH(QStringList, words);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, text);
        delo::Filter f;
        // Path and sort are set for every row but never show up in the expected text; even the
        // "empty" row must give an empty string.
        f.path = QStringLiteral("Оферти");
        f.sort = QStringLiteral("newest");
        f.kinds = kinds;
        f.words = words;
        f.from = from;
        f.to = to;
        QCOMPARE(f.text(), text);
    }

    void fold_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("folded");
        // Leading spaces vanish and inner runs shrink to one, but a trailing space stays as one.
        QTest::newRow("spaces") << "  Оферта   2024 " << "оферта 2024 ";
        // Latin letters that look Cyrillic become Cyrillic: K to к, C to с, b to в, x to х. The
        // letters l and s have no such twin and stay Latin, hence "хlsх".
        QTest::newRow("look-alikes") << "KCC-obekt.xlsx" << "ксс-овект.хlsх";
        QTest::newRow("small b h k m t like capitals") << "ABCEHKMOPTXY bhkmt ĸ"
                                                       << "авсенкмортху внкмт к";
        QTest::newRow("no-break and ideographic space") << QStringLiteral("а\u00a0\u3000б") << "а б";
    }
    void fold()
    {
        QFETCH(QString, text);
        QFETCH(QString, folded);
        QCOMPARE(delo::fold(text), folded);
    }

    void foldMap()
    {
        // fold adds to the list and keeps what is there, so the -1 must survive. Each added number
        // is the source index of one folded character: О sits at 2, the run of spaces at 8 to 10
        // is recorded by its first index, 8, and the digits follow from 11.
        QList<int> map{-1};
        QCOMPARE(delo::fold(QStringLiteral("  Оферта   2024 "), &map), QStringLiteral("оферта 2024 "));
        QCOMPARE(map, (QList<int>{-1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 13, 14, 15}));
    }

    void numbers_data()
    {
        QTest::addColumn<qint64>("n");
        QTest::addColumn<QString>("grouped");
        QTest::addColumn<QString>("files");
        QTest::newRow("0") << qint64(0) << "0" << "0 файла";
        QTest::newRow("1") << qint64(1) << "1" << "1 файл";
        QTest::newRow("999") << qint64(999) << "999" << "999 файла";
        QTest::newRow("1000") << qint64(1000) << "1\u00a0000" << "1\u00a0000 файла";
        QTest::newRow("50000") << qint64(50000) << "50\u00a0000" << "50\u00a0000 файла";
        QTest::newRow("1234567") << qint64(1234567) << "1\u00a0234\u00a0567" << "1\u00a0234\u00a0567 файла";
    }
    void numbers()
    {
        QFETCH(qint64, n);
        QFETCH(QString, grouped);
        QFETCH(QString, files);
        QCOMPARE(delo::groupDigits(n), grouped);
        QCOMPARE(delo::filesText(n), files);
    }

    // The unit is chosen from the exact byte count, before rounding: one byte short of 1024³ is
    // still MB and prints as 1024.0. Small sizes never show as 0 KB, as 100 bytes give 1 KB.
    void bytesText()
    {
        QCOMPARE(delo::bytesText(1073741823), QStringLiteral("1024.0 MB"));
        QCOMPARE(delo::bytesText(1073741824), QStringLiteral("1.00 GB"));
        QCOMPARE(delo::bytesText(1610612736), QStringLiteral("1.50 GB"));
        QCOMPARE(delo::bytesText(100), QStringLiteral("1 KB"));
    }

    void walkAllFolders()
    {
        QString error;
        const delo::Walk w = delo::walk(list, delo::Filter(), &error);
        QCOMPARE(error, QString());
        // Counts the folders that could be reached, two of the three in the list. The missing one
        // is no error as long as others work.
        QCOMPARE(w.scope, QStringLiteral("закачените папки (2)"));
        // Path order isn't plain code-point order, which would put the capital K of KCC-obekt
        // before the small b of b.dwg.
        QCOMPARE(paths(w), (QStringList{"Архив/стара оферта.doc", "Оферти/b.dwg", "Оферти/KCC-obekt.xlsx",
                                        "Оферти/КСС/смета.pdf", "Оферти/КСС/Стари/KSS.xlsx",
                                        "Оферти/Чертёж.pdf"}));
        QCOMPARE(w.scanned, 6);
        // Оферти, КСС, Стари and Архив.
        QCOMPARE(w.dirs, 4);
        QVERIFY(!w.capped && !w.singleFile);
        const delo::Entry &deep = w.entries.at(4);
        // The subfolder stops at two levels: a file in Оферти/КСС/Стари is grouped under
        // Оферти/КСС, and one directly in Оферти under Оферти.
        QCOMPARE(deep.subfolder, QStringLiteral("Оферти/КСС"));
        QCOMPARE(deep.kind, QStringLiteral("excel"));
        QCOMPARE(deep.size, 1);
        QCOMPARE(deep.absPath, t.abs(QStringLiteral("Оферти/КСС/Стари/KSS.xlsx")));
        QCOMPARE(w.entries.at(1).subfolder, QStringLiteral("Оферти"));
        QCOMPARE(delo::entryLine(w.entries.at(1)), QStringLiteral("Оферти/b.dwg (чертеж (CAD), 1 KB, 01.01.2025)"));
    }

    void walkFilters_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("kinds");
        QTest::addColumn<QString>("words");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("sort");
        QTest::addColumn<QStringList>("found");
        const QDate none;
        // Words are matched against the path as well as the file name: смета.pdf is found through
        // its folder КСС. KCC-obekt is found because its Latin letters fold to Cyrillic.
        QTest::newRow("word ксс") << "Оферти" << QStringList{} << "ксс" << none << none << ""
                                  << QStringList{"Оферти/KCC-obekt.xlsx", "Оферти/КСС/смета.pdf",
                                                 "Оферти/КСС/Стари/KSS.xlsx"};
        // Folds to "кss" with Latin s, so the Cyrillic КСС and the Latin KCC don't match.
        QTest::newRow("word kss") << "Оферти" << QStringList{} << "kss" << none << none << ""
                                  << QStringList{"Оферти/КСС/Стари/KSS.xlsx"};
        QTest::newRow("two words") << "" << QStringList{} << "  СТАРА   оферта " << none << none << ""
                                   << QStringList{"Архив/стара оферта.doc"};
        QTest::newRow("composed word, decomposed name")
            << "Оферти" << QStringList{} << "чертёж" << none << none << "" << QStringList{"Оферти/Чертёж.pdf"};
        QTest::newRow("kinds") << "" << QStringList{"pdf", "word"} << "" << none << none << ""
                               << QStringList{"Архив/стара оферта.doc", "Оферти/КСС/смета.pdf",
                                              "Оферти/Чертёж.pdf"};
        // Both limits include their day: the files of 1 March and 31 December are in, those of 29
        // February and 1 January 2025 are just outside.
        QTest::newRow("dates inclusive") << "" << QStringList{} << "" << QDate(2024, 3, 1)
                                         << QDate(2024, 12, 31) << ""
                                         << QStringList{"Оферти/KCC-obekt.xlsx", "Оферти/КСС/смета.pdf"};
        QTest::newRow("newest") << "Оферти/КСС" << QStringList{} << "" << none << none << "newest"
                                << QStringList{"Оферти/КСС/смета.pdf", "Оферти/КСС/Стари/KSS.xlsx"};
        // Path order would put смета.pdf first, so this result can come only from the dates.
        QTest::newRow("oldest first") << "Оферти/КСС" << QStringList{} << "" << none << none << "oldest"
                                      << QStringList{"Оферти/КСС/Стари/KSS.xlsx", "Оферти/КСС/смета.pdf"};
        QTest::newRow("oldest") << "" << QStringList{"pdf"} << "" << none << none << "oldest"
                                << QStringList{"Оферти/Чертёж.pdf", "Оферти/КСС/смета.pdf"};
        // By content length: 5, 4, 3, 2 and 1 bytes.
        QTest::newRow("largest") << "Оферти" << QStringList{} << "" << none << none << "largest"
                                 << QStringList{"Оферти/KCC-obekt.xlsx", "Оферти/b.dwg",
                                                "Оферти/КСС/смета.pdf", "Оферти/Чертёж.pdf",
                                                "Оферти/КСС/Стари/KSS.xlsx"};
        // Sort names are case-sensitive and an unknown one falls back to path order. By date
        // KSS.xlsx, from 29 February, would come before KCC-obekt, from 1 March.
        QTest::newRow("Oldest (capital) is path order") << "" << QStringList{"excel"} << "" << none << none
                                              << "Oldest"
                                              << QStringList{"Оферти/KCC-obekt.xlsx", "Оферти/КСС/Стари/KSS.xlsx"};
    }
    void walkFilters()
    {
        QFETCH(QString, path);
        QFETCH(QStringList, kinds);
        QFETCH(QString, words);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, sort);
        QFETCH(QStringList, found);
        // Filled by position, so this must follow the field order of Filter. Kinds and words are
        // both string lists, as path and sort are both strings, and the compiler would not notice
        // a swap.
        delo::Filter f{path, kinds, words.split(QLatin1Char(' '), Qt::SkipEmptyParts), from, to, sort};
        QString error;
        const delo::Walk w = delo::walk(list, f, &error);
        QCOMPARE(error, QString());
        QCOMPARE(paths(w), found);
        // scanned counts files before kinds, words and dates are applied, so it depends on the
        // path alone: 2 below КСС, 6 in all folders, 5 in Оферти.
        QCOMPARE(w.scanned, path == QStringLiteral("Оферти/КСС") ? 2 : path.isEmpty() ? 6 : 5);
    }

    void walkOneFile()
    {
        delo::Filter f;
        // The path is trimmed and matched without regard to case, and it may name a file instead
        // of a folder.
        f.path = QStringLiteral(" оферти/ксс/смета.pdf ");
        // A PDF still comes back under this filter: naming one file overrides the kinds.
        f.kinds = {QStringLiteral("image")};
        QString error;
        const delo::Walk w = delo::walk(list, f, &error);
        QCOMPARE(error, QString());
        QVERIFY(w.singleFile);
        QCOMPARE(w.scanned, 1);
        QCOMPARE(w.dirs, 1);
        QCOMPARE(w.scope, QStringLiteral("„оферти/ксс/смета.pdf“"));
        // The entry repeats the caller's spelling, while absPath below has the spelling on disk,
        // so the file can be opened on a case-sensitive system.
        QCOMPARE(paths(w), QStringList{"оферти/ксс/смета.pdf"});
        QCOMPARE(w.entries.first().subfolder, QStringLiteral("оферти/ксс"));
        QCOMPARE(w.entries.first().absPath, t.abs(QStringLiteral("Оферти/КСС/смета.pdf")));
    }

    void walkFailures()
    {
        // Starts with old text to show that a failure replaces it. The same filter serves all
        // three cases and gets a path only for the last.
        QString error = QStringLiteral("stale");
        delo::Filter f;
        QVERIFY(delo::walk({}, f, &error).entries.isEmpty());
        QCOMPARE(error, QStringLiteral("Няма закачени папки. Потребителят ги закача от „+“ → „Папка“ в "
                                       "полето за задача."));
        QVERIFY(delo::walk({list.at(1)}, f, &error).scope.isEmpty());
        QCOMPARE(error, QStringLiteral("Закачените папки не са достъпни (изключен диск или мрежа) — кажи "
                                       "на потребителя."));
        // Dot-dot steps are not resolved, although Архив is itself pinned; the path is reported as
        // not found.
        f.path = QStringLiteral("Оферти/../Архив");
        QVERIFY(delo::walk(list, f, &error).entries.isEmpty());
        QCOMPARE(error, QStringLiteral("В закачените папки няма „Оферти/../Архив“ — виж съдържанието с "
                                       "list_folder."));
    }

    void walkCancelled()
    {
        // Set before the walk starts, so nothing is visited. Cancelling isn't an error, and the
        // scope is still filled in.
        const std::atomic<bool> stop{true};
        QString error;
        const delo::Walk w = delo::walk(list, delo::Filter(), &error, &stop);
        QCOMPARE(error, QString());
        QVERIFY(w.entries.isEmpty());
        QCOMPARE(w.scanned, 0);
        QCOMPARE(w.scope, QStringLiteral("закачените папки (2)"));
    }

    // The cap: 50 000 files are visited, then the walk stops for good.
    void walkStopsAtItsLimit()
    {
        FolderTree big;
        for (int d = 0; d < 50; ++d) {
            const QString dir = big.dir(QStringLiteral("Голяма/%1").arg(d, 2, 10, QLatin1Char('0')));
            for (int i = 0; i < 1000; ++i) {
                QFile f(dir + QStringLiteral("/f%1.txt").arg(i));
                QVERIFY(f.open(QIODevice::WriteOnly));
            }
        }
        // File number 50 001. It lies in the second folder, so it also shows that the cap ends the
        // whole walk and not just the current folder.
        big.file(QStringLiteral("После/a.txt"));
        const QList<folders::Folder> two{big.folder(QStringLiteral("Голяма"), QStringLiteral("Голяма")),
                                         big.folder(QStringLiteral("После"), QStringLiteral("После"))};
        QString error;
        delo::Walk w = delo::walk(two, delo::Filter(), &error);
        QCOMPARE(w.scanned, 50000);
        QVERIFY(w.capped);
        // Only directories that hold visited files count: Голяма has nothing but subfolders,
        // otherwise this would be 51.
        QCOMPARE(w.dirs, 50);
        QVERIFY(!paths(w).contains(QStringLiteral("После/a.txt")));
        // Exactly 50 000 files are no cap.
        w = delo::walk({two.first()}, delo::Filter(), &error);
        QCOMPARE(w.entries.size(), 50000);
        QVERIFY(!w.capped);
    }
};

ZMO_TEST(TestFolderWalk)
#include "tst_walk.moc"
