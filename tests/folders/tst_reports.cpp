/*
 * Checks the two reports that delo makes from a Walk: inventoryText, which describes the files
 * found, and duplicatesText, which groups files of equal content. Inventory tests build the Walk
 * by hand and pass a fixed day, so they touch no disk and do not depend on the clock. The
 * duplicates report reads file contents, so its tests create real files, and in most of them
 * delo::walk collects the entries. The texts are compared line by line, so wording, order and
 * rounding are all pinned.
 */
#include "folders/delo.h"
#include "folders/files.h"
#include "foldertree.h"
#include "support/testmain.h"

#include <QTest>

namespace {
// The non-breaking space that separates thousands, as in 1 234; a plain space in an expected text
// would not match.
const QString nb = QString(QChar(0x00A0));
const QDate kToday(2025, 3, 5);

// absPath points at no real file, which is enough for the inventory. A test whose files are read
// has to replace it.
delo::Entry entry(const QString &path, const QString &kind, qint64 size, const QDate &day)
{
    delo::Entry e;
    e.path = path;
    e.absPath = QStringLiteral("/x/") + path;
    e.kind = kind;
    e.size = size;
    e.modified = QDateTime(day, QTime(10, 0));
    // Groups by the first two components at most: „Оферти/d0/f0000.pdf“ falls under „Оферти/d0“,
    // while „Оферти/p0001.jpg“, with one slash, falls under „Оферти“.
    e.subfolder = path.count(QLatin1Char('/')) > 1 ? path.section(QLatin1Char('/'), 0, 1)
                                                   : path.section(QLatin1Char('/'), 0, 0);
    return e;
}

// 1234 files in 56 folders: PDFs in subfolders d0 … d29, pictures in the
// folder itself, years 2021 to 2024.
delo::Walk bigWalk()
{
    delo::Walk w;
    w.scope = QStringLiteral("„Оферти“");
    for (int i = 0; i < 1234; ++i) {
        // Even numbers are PDFs, 617 of the 1234. An even i modulo 30 is even too, so they spread
        // over the 15 subfolders d0, d2 to d28.
        const bool pdf = i % 2 == 0;
        const QString path = pdf ? QStringLiteral("Оферти/d%1/f%2.pdf").arg(i % 30).arg(i, 4, 10, QLatin1Char('0'))
                                 : QStringLiteral("Оферти/p%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
        w.entries.append(entry(path, pdf ? QStringLiteral("pdf") : QStringLiteral("image"), 1000,
                               QDate(2021 + i % 4, 1 + i % 12, 1)));
    }
    // The totals in the first line come from these two fields; the 56 is set by hand and not
    // counted from the entries.
    w.scanned = 1234;
    w.dirs = 56;
    return w;
}

// Gives every file below dir the modification day 01.01.2024.
void dateAll(const QString &dir)
{
    (void)folders::walkFiles(dir, [](const QFileInfo &fi) {
        QFile f(fi.filePath());
        // Setting the time needs an open file. ReadWrite keeps the content, whereas WriteOnly
        // alone would empty the file.
        if (f.open(QIODevice::ReadWrite))
            f.setFileTime(QDateTime(QDate(2024, 1, 1), QTime(9, 0)), QFileDevice::FileModificationTime);
        return true;
    });
}

// Reports end with a line feed, so the last element is an empty string and the list is one longer
// than the number of lines.
QStringList lines(const QString &text)
{
    return text.split(QLatin1Char('\n'));
}
} // namespace

class TestFolderReports : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void inventoryOfAThousandFiles()
    {
        const QString text = delo::inventoryText(bigWalk(), delo::Filter(), 1, false, kToday);
        const QStringList l = lines(text);
        // The size is 1234 × 1000 bytes, which is 1.18 in units of 1024 × 1024 and is shown as 1.2
        // MB.
        QCOMPARE(l.at(0), QStringLiteral("Опис на „Оферти“ — 1") + nb
                              + QStringLiteral("234 файла, 1.2 MB, в 56 папки. Днес е 05.03.2025."));
        // Both kinds have 617 files. The tie follows the kind keys, image before pdf, and not the
        // shown labels.
        QCOMPARE(l.at(1), QStringLiteral("По вид: снимка — 617 · PDF — 617"));
        QCOMPARE(l.at(2), QStringLiteral("Четат се като текст (PDF, Word, Excel, текст, MS Project): 617; "
                                         "останалите 617 — не (снимките и сканираните PDF се гледат с "
                                         "view_folder_file)."));
        // 617 files over 15 subfolders give 41 each and 2 left over, which go to d0 and d2. Among
        // equal counts the names are ordered as text, so d10 comes before d4.
        QVERIFY(l.at(3).startsWith(QStringLiteral("По подпапки: Оферти — 617 · Оферти/d0 — 42 · Оферти/d2 — 42 · Оферти/d10 — 41 · ")));
        // 1234 = 4 × 308 + 2, so the first two years get one file more.
        QCOMPARE(l.at(4), QStringLiteral("По години (дата на промяна): 2021 — 309 · 2022 — 309 · 2023 — 308 · "
                                         "2024 — 308; най-старият е от 01.01.2021, най-новият — от 01.12.2024."));
        // 1234 files at 150 a page need 9 pages.
        QCOMPARE(l.at(5), QStringLiteral("Файлове — страница 1 от 9:"));
        QCOMPARE(l.at(6), QStringLiteral("- Оферти/d0/f0000.pdf (PDF, 1 KB, 01.01.2021)"));
        QCOMPARE(l.size(), 6 + 150 + 1); // every line ends with a line feed
    }

    void inventoryPages_data()
    {
        QTest::addColumn<int>("entries");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<int>("listed");
        // A page past the end becomes the last one, which holds 1234 - 8 × 150 = 34 files. Pages
        // below 1 become the first.
        QTest::newRow("page 20 of 9") << 1234 << 20 << "Файлове — страница 9 от 9:" << 34;
        QTest::newRow("page 0") << 1234 << 0 << "Файлове — страница 1 от 9:" << 150;
        QTest::newRow("page -3") << 1234 << -3 << "Файлове — страница 1 от 9:" << 150;
        // Exactly 150 files fit on one page, so the heading has no page number and the requested
        // page 2 does not matter.
        QTest::newRow("150 entries") << 150 << 2 << "Файлове:" << 150;
        QTest::newRow("151 entries, page 2") << 151 << 2 << "Файлове — страница 2 от 2:" << 1;
    }
    void inventoryPages()
    {
        QFETCH(int, entries);
        QFETCH(int, page);
        QFETCH(QString, heading);
        QFETCH(int, listed);
        delo::Walk w = bigWalk();
        w.entries.resize(entries);
        const QStringList l = lines(delo::inventoryText(w, delo::Filter(), page, false, kToday));
        const qsizetype at = l.indexOf(heading);
        QVERIFY(at > 0);
        // After the heading come the listed files and the empty last element, hence the 2.
        QCOMPARE(l.size() - at - 2, listed);
        if (page == 20)
            QVERIFY(l.at(at + 1).contains(QStringLiteral("f1200.pdf")));
    }

    void inventoryWithAFilter()
    {
        delo::Walk w = bigWalk();
        w.entries.resize(12);
        // The entries are narrowed by hand, as a filtered walk would leave them, while scanned
        // stays at 1234. That gives the „6 от 1 234“ in the first line.
        w.entries.removeIf([](const delo::Entry &e) { return e.kind != QStringLiteral("pdf"); });
        delo::Filter f;
        f.kinds = {QStringLiteral("pdf")};
        const QStringList l = lines(delo::inventoryText(w, f, 1, true, kToday));
        // 6000 bytes are 5.86 KB and are shown as 5: kilobytes are rounded down.
        QCOMPARE(l.at(0), QStringLiteral("Опис на „Оферти“ — 6 от 1") + nb
                              + QStringLiteral("234 файла отговарят на филтъра (вид: PDF), 5 KB. Днес е "
                                               "05.03.2025."));
        // When every file can be read as text, the clause about the remaining files is left out.
        QCOMPARE(l.at(2), QStringLiteral("Четат се като текст (PDF, Word, Excel, текст, MS Project): 6."));
        QVERIFY(l.at(4).startsWith(QStringLiteral("По години")));
        QCOMPARE(l.size(), 6); // summary: no file list
    }

    void inventoryWithoutFiles_data()
    {
        QTest::addColumn<bool>("filtered");
        QTest::addColumn<bool>("capped");
        QTest::addColumn<QString>("text");
        const QString cap = QStringLiteral("Папката е много голяма — обходени са първите 50") + nb
                            + QStringLiteral("000 файла; работи по подпапки (path).\n");
        // Sizes below one kilobyte are shown as 1 KB, even a total of zero.
        QTest::newRow("empty folder") << false << false
                                      << "Опис на „Оферти“ — 0 файла, 1 KB, в 0 папки. Днес е 05.03.2025.\n"
                                         "— няма файлове\n";
        QTest::newRow("nothing matches, capped")
            << true << true
            << "Опис на „Оферти“ — 0 от 50" + nb + "000 файла отговарят на филтъра (в името: „х“), 1 KB. "
               "Днес е 05.03.2025.\n" + cap + "— няма файлове по този филтър\n";
    }
    void inventoryWithoutFiles()
    {
        QFETCH(bool, filtered);
        QFETCH(bool, capped);
        QFETCH(QString, text);
        delo::Walk w;
        w.scope = QStringLiteral("„Оферти“");
        w.capped = capped;
        // The number of files looked at is reported even when none of them matched.
        w.scanned = capped ? 50000 : 0;
        delo::Filter f;
        if (filtered)
            f.words = {QStringLiteral("х")};
        QCOMPARE(delo::inventoryText(w, f, 1, false, kToday), text);
    }

    void inventoryRanksAndLimits()
    {
        delo::Walk w;
        w.scope = QStringLiteral("„А“");
        w.dirs = 45;
        for (int i = 0; i < 45; ++i) {
            w.entries.append(entry(QStringLiteral("А/п%1/x.pdf").arg(i, 2, 10, QLatin1Char('0')),
                                   QStringLiteral("pdf"), 10, QDate(2024, 1, 1)));
        }
        for (int i = 0; i < 3; ++i)
            w.entries[i].kind = QStringLiteral("excel");
        w.entries.append(w.entries.at(44)); // п44 is the largest subfolder
        const QStringList l = lines(delo::inventoryText(w, delo::Filter(), 1, true, kToday));
        // 45 files plus the copy make 46, and three of them are Excel, which leaves 43 PDFs.
        QCOMPARE(l.at(1), QStringLiteral("По вид: PDF — 43 · Excel — 3"));
        QVERIFY(l.at(3).startsWith(QStringLiteral("По подпапки: А/п44 — 2 · А/п00 — 1 · А/п01 — 1")));
        // Forty subfolders are listed: п44 with two files, then п00 to п38 with one each. The five
        // left over are п39 to п43.
        QVERIFY(l.at(3).endsWith(QStringLiteral("А/п38 — 1 · и още 5 подпапки")));
        // Each listed subfolder has one dash before its count, so counting dashes counts
        // subfolders.
        QCOMPARE(l.at(3).count(QStringLiteral(" — ")), 40);

        // Leaves three Excel files and three PDFs, a tie that the kind keys settle.
        w.entries.resize(6);
        for (int i = 0; i < 6; ++i)
            w.entries[i].subfolder = QStringLiteral("А");
        const QStringList six = lines(delo::inventoryText(w, delo::Filter(), 1, true, kToday));
        QCOMPARE(six.at(1), QStringLiteral("По вид: Excel — 3 · PDF — 3"));
        QVERIFY(six.at(3).startsWith(QStringLiteral("По години"))); // one subfolder: no line
    }

    void inventoryOfOneFile()
    {
        delo::Walk w;
        w.scope = QStringLiteral("„А/x.pdf“");
        w.singleFile = true;
        w.scanned = w.dirs = 1;
        w.entries.append(entry(QStringLiteral("А/x.pdf"), QStringLiteral("pdf"), 5000, QDate(2024, 5, 6)));
        // A single file gets no lines by kind, subfolder or year, and asking for page 3 changes
        // nothing. Its 5000 bytes show as 4 KB.
        QCOMPARE(delo::inventoryText(w, delo::Filter(), 3, false, kToday),
                 QStringLiteral("Опис на „А/x.pdf“ — 1 файл, 4 KB, в 1 папка. Днес е 05.03.2025.\n"
                                "Файлове:\n"
                                "- А/x.pdf (PDF, 4 KB, 06.05.2024)\n"));
        // The summary form drops the file list, so only the first line remains.
        QCOMPARE(delo::inventoryText(w, delo::Filter(), 1, true, kToday),
                 QStringLiteral("Опис на „А/x.pdf“ — 1 файл, 4 KB, в 1 папка. Днес е 05.03.2025.\n"));
    }

    void duplicates()
    {
        FolderTree t;
        const QByteArray drawing(2 * 1024 * 1024, 'd');
        const QByteArray bill(10 * 1024 * 1024, 'b');
        t.file(QStringLiteral("Оферти/a/план.dwg"), drawing);
        t.file(QStringLiteral("Оферти/b/план-копие.dwg"), drawing);
        t.file(QStringLiteral("Оферти/c/план.dwg"), drawing);
        t.file(QStringLiteral("Оферти/КСС.xlsx"), bill);
        t.file(QStringLiteral("Оферти/стари/КСС.xlsx"), bill);
        // Equal size alone must not make a group; these two differ in their last byte.
        t.file(QStringLiteral("Оферти/x1.txt"), "abc");
        t.file(QStringLiteral("Оферти/x2.txt"), "abd"); // same size, other content
        // Empty files are equal to each other but form no group, as they waste no space. They
        // still count among the 9 files compared.
        t.file(QStringLiteral("Оферти/празен1.txt"), "");
        t.file(QStringLiteral("Оферти/празен2.txt"), "");
        // Has to run before the walk, which takes the modification days into its entries.
        dateAll(t.path());
        QString error;
        const delo::Walk w = delo::walk({t.folder(QStringLiteral("Оферти"), QStringLiteral("Оферти"))},
                                        delo::Filter(), &error);
        QCOMPARE(error, QString());
        const QString today = QStringLiteral("01.01.2024");
        // One copy in each group is not waste: 10 × 1 + 2 × 2 = 14 MB. Groups are ordered by that
        // waste, so the pair with 10 MB comes before the three files with 4 MB.
        QCOMPARE(delo::duplicatesText(w),
                 QStringLiteral("Еднакви по съдържание файлове в „Оферти“ (сравнени 9 файла) — 2 групи "
                                "(5 файла; излишните копия са 14.0 MB):\n"
                                "1. 10.0 MB × 2:\n"
                                "   - Оферти/КСС.xlsx (%1)\n"
                                "   - Оферти/стари/КСС.xlsx (%1)\n"
                                "2. 2.0 MB × 3:\n"
                                "   - Оферти/a/план.dwg (%1)\n"
                                "   - Оферти/b/план-копие.dwg (%1)\n"
                                "   - Оферти/c/план.dwg (%1)\n")
                     .arg(today));
    }

    void duplicatesNotes()
    {
        FolderTree t;
        for (const char *rel : {"А/1.txt", "А/2.txt", "А/3.txt"})
            t.file(QString::fromUtf8(rel), "same");
        for (const char *rel : {"А/big1.bin", "А/big2.bin"}) {
            QFile f(t.abs(QString::fromUtf8(rel)));
            // The two files are larger than the 300 MB limit and equal in size, so they would be
            // compared if the limit did not stop it. Being sparse, they take hardly any disk
            // space.
            QVERIFY(f.open(QIODevice::WriteOnly) && f.resize(qint64(400) * 1024 * 1024)); // sparse
        }
        dateAll(t.path());
        QString error;
        delo::Walk w = delo::walk({t.folder(QStringLiteral("А"), QStringLiteral("А"))}, delo::Filter(), &error);
        // Set by hand, since reaching the real cap would take 50 000 files.
        w.capped = true;
        // The walk already holds an entry for the file, so the report meets one it cannot open. It
        // must count that file and still pair the other two.
        QVERIFY(QFile::remove(t.abs(QStringLiteral("А/2.txt")))); // gone before it is read
        const QStringList l = lines(delo::duplicatesText(w));
        QVERIFY(l.at(0).endsWith(QStringLiteral("— 1 група (2 файла; излишните копия са 1 KB):")));
        QCOMPARE(l.at(2), QStringLiteral("   - А/1.txt (01.01.2024)"));
        QCOMPARE(l.at(3).left(12), QStringLiteral("   - А/3.txt"));
        // The notes follow the groups in a fixed order: too large, not opened, capped.
        QCOMPARE(l.mid(4), (QStringList{"Не са сравнени 2 файла с еднакъв размер над 300.0 MB (твърде големи).",
                                        "Не се отварят: 1 файл.",
                                        "Папката е много голяма — обходени са първите 50" + nb + "000 файла.",
                                        ""}));
    }

    void duplicatesStopped()
    {
        FolderTree t;
        t.file(QStringLiteral("А/1.txt"), "same");
        t.file(QStringLiteral("А/2.txt"), "same");
        QString error;
        const delo::Walk w = delo::walk({t.folder(QStringLiteral("А"), QStringLiteral("А"))}, delo::Filter(), &error);
        // The flag is set before the call, so the two equal files are never matched. The report
        // finds no group and must say that the result is incomplete; the 2 in its first line
        // counts the files given, not those read.
        const std::atomic<bool> stop{true};
        QCOMPARE(delo::duplicatesText(w, &stop),
                 QStringLiteral("Еднакви по съдържание файлове в „А“ (сравнени 2 файла) — няма:\n"
                                "Сравнението е прекъснато, преди да свърши — резултатът е непълен; стесни с path.\n"));
    }

    void duplicatesLimitAndTies_data()
    {
        QTest::addColumn<int>("groups");
        QTest::addColumn<QString>("last");
        // Ordered as text, a9 comes after a59 and a6 to a8, so its pair is the last of 60.
        QTest::newRow("60 groups") << 60 << "   - А/b9.txt (01.01.2024)";
        // One more pair pushes the last group past the limit of 60, and it is only counted in the
        // closing line.
        QTest::newRow("61 groups") << 61 << "… и още 1 група — стесни с path или kinds.";
    }
    void duplicatesLimitAndTies()
    {
        QFETCH(int, groups);
        QFETCH(QString, last);
        // Pairs of equal files, each pair's content its own, all of one size:
        // equal waste, so ordered by the first path, capitals first.
        FolderTree t;
        delo::Walk w;
        w.scope = QStringLiteral("„А“");
        for (int g = 0; g < groups; ++g) {
            // The numbers 1000 to 1060 all have four digits, so size and waste are equal in all
            // groups and only the path can order them.
            const QByteArray content = QByteArray::number(1000 + g);
            for (const QString &prefix : {QStringLiteral("a"), QStringLiteral("b")}) {
                // Pair 1 gets capital letters and must come out first, before a0.
                const QString name = (g == 1 ? prefix.toUpper() : prefix) + QString::number(g) + ".txt";
                delo::Entry e = entry(QStringLiteral("А/") + name, QStringLiteral("text"), 4, QDate(2024, 1, 1));
                // Replaces the made-up path from entry() with the real file, which the report has
                // to read.
                e.absPath = t.file(QStringLiteral("А/") + name, content);
                w.entries.append(e);
            }
        }
        const QStringList l = lines(delo::duplicatesText(w));
        QCOMPARE(l.at(1), QStringLiteral("1. 1 KB × 2:"));
        QCOMPARE(l.at(2), QStringLiteral("   - А/A1.txt (01.01.2024)"));
        // The first group takes elements 1 to 3 and the second starts at 4, so its first file is
        // at 5.
        QCOMPARE(l.at(5), QStringLiteral("   - А/a0.txt (01.01.2024)"));
        QCOMPARE(l.at(l.size() - 2), last);
        QCOMPARE(l.count(QStringLiteral("60. 1 KB × 2:")), 1);
        QCOMPARE(l.count(QStringLiteral("61. 1 KB × 2:")), 0);
    }
};

ZMO_TEST(TestFolderReports)
#include "tst_reports.moc"
