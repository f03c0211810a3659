/*
 * Checks the two reports made over attached folders: searchText, which ranks files by their hits,
 * and excerptsText, which shows the beginning of chosen files and passages around the query words.
 * Bed holds what both need: files on disk, the folder list, a counting FakeReader and a TextCache
 * between reader and report. A test writes files, walks them and compares the report text, often
 * to the letter, so the Bulgarian wording, plural forms and spaces are part of what is fixed. The
 * reader's call count shows what was extracted and what came from the cache or was skipped.
 */
#include "fakereader.h"
#include "folders/textcache.h"
#include "folders/textsearch.h"
#include "foldertree.h"
#include "support/testmain.h"

#include <QDir>
#include <QRegularExpression>
#include <QTest>

namespace {

// The reports group thousands with a no-break space. Naming it keeps it visible in the expected
// strings, where a plain space would look the same and fail.
const QString nb = QString(QChar(0x00A0));

// An attached folder "Оферти" of fresh files, searched through a cache with
// a counting reader.
struct Bed
{
    // Members are initialised in this order: list and cache use t, and cache takes its function
    // from reader, so both must stand before them.
    FolderTree t;
    QList<folders::Folder> list{t.folder(QStringLiteral("Оферти"), QStringLiteral("o"))};
    FakeReader reader;
    delo::TextCache cache{t.abs(QStringLiteral("cache")), reader.fn()};

    QString file(const QString &rel, const QString &text) const
    {
        // The folder is o on disk and "Оферти" in the reports, so the same rel goes under o/ here
        // and under Оферти/ in paths and rows.
        return t.file(QStringLiteral("o/") + rel, text.toUtf8());
    }
    // Takes a fresh walk on each call, so files added since the last one are seen. An empty path
    // covers the whole folder; a path to one file makes a walk of that file only.
    delo::Walk walk(const QString &path = QString()) const
    {
        delo::Filter f;
        f.path = path;
        QString error;
        return delo::walk(list, f, &error);
    }
    QString search(const delo::SearchOptions &o, const QString &path = QString(),
                   const delo::ElapsedMs &elapsed = {})
    {
        QString error;
        const QString out = delo::searchText(walk(path), &cache, o, &error, {}, nullptr, elapsed);
        // The error goes to the test log, since callers get only the report and would otherwise
        // see just an empty string.
        if (!error.isEmpty())
            qWarning("%s", qPrintable(error));
        return out;
    }
    QString excerpts(const QStringList &paths, int chars, const QString &query = QString())
    {
        return delo::excerptsText(list, paths, chars, query, &cache);
    }
    // The first line of the block of one path.
    QString line(const QString &rel) const
    {
        const QString path = QStringLiteral("Оферти/") + rel;
        // Builds the entry from the file on disk and formats it with the same entryLine, so tests
        // need not spell out details that vary with the file. The file must exist before the call.
        return delo::entryLine(delo::makeEntry(path, QString(), QFileInfo(t.abs(QStringLiteral("o/") + rel))));
    }
};

// The defaults are all words required, first page and 15 seconds; only the budget test sets
// another budget.
delo::SearchOptions query(const QString &q, bool any = false, int page = 1, int budgetMs = 15000)
{
    return delo::SearchOptions{q, any, page, budgetMs};
}

// The display paths of the report's rows, with their numbers.
QStringList rows(const QString &report)
{
    QStringList out;
    // Turns "1. Оферти/b7.txt …" into "1 b7.txt". The path ends at the first space, so files in
    // tests that use rows must have names without spaces. MultilineOption lets ^ match at every
    // line, not only at the start of the report.
    static const QRegularExpression row(QStringLiteral("^(\\d+)\\. Оферти/(\\S+) "),
                                        QRegularExpression::MultilineOption);
    for (QRegularExpressionMatchIterator it = row.globalMatch(report); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out << m.captured(1) + QLatin1Char(' ') + m.captured(2);
    }
    return out;
}

QString words(int n, const QString &word)
{
    QStringList out;
    for (int i = 0; i < n; ++i)
        out << word;
    return out.join(QLatin1Char(' '));
}

// "Оферта за кофраж." and lines "бетон клас N" with long filler; with a
// page, the mark of page 14 and "Гаранцията е 10 години." start a second
// part.
QString longDocument(int lines, bool page)
{
    QString text = QStringLiteral("Оферта за кофраж.\n");
    for (int i = 0; i < lines; ++i)
        text += QStringLiteral("бетон клас %1 ").arg(i) + QString(2900, QLatin1Char('x')) + QLatin1Char('\n');
    if (page)
        text += QStringLiteral("\n--- стр. 14 ---\nГаранцията е 10 години. ") + QString(3000, QLatin1Char('y'));
    return text;
}

} // namespace

class TestTextSearch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void queryWithoutTerms()
    {
        Bed b;
        b.file(QStringLiteral("a.txt"), QStringLiteral("и"));
        QString error;
        // The file contains the very letter searched for, yet a one-letter word is no search term:
        // the report is empty, the error is set and nothing is read. searchText is called directly
        // because Bed::search does not hand back the error.
        QVERIFY(delo::searchText(b.walk(), &b.cache, query(QStringLiteral("и")), &error).isEmpty());
        QCOMPARE(error, QStringLiteral("Дай думите за търсене (query) — поне една с два или повече знака."));
        QCOMPARE(b.reader.calls(), 0);
    }

    void allOrAny_data()
    {
        QTest::addColumn<bool>("any");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QStringList>("rows");
        // The hits are 7 in b7, 3 in a3 and 3 in c3, 13 in all. The five files with text include
        // those without a hit.
        QTest::newRow("all") << false
                             << "Търсене на „бетон“ „кофраж“ (всички думи) в „Оферти“ — намерено в 3 файла "
                                "(13 попадения), от 5 файла с текст:\n"
                             << QStringList{"1 b7.txt", "2 a3.txt", "3 c3.txt"};
        // The ten hits of d-only bring the sum to 23. It still comes last, although it has the
        // most hits, because it matches only one of the two words.
        QTest::newRow("any") << true
                             << "Търсене на „бетон“ „кофраж“ (която и да е от думите) в „Оферти“ — намерено в "
                                "4 файла (23 попадения), от 5 файла с текст:\n"
                             << QStringList{"1 b7.txt", "2 a3.txt", "3 c3.txt", "4 d-only.txt"};
    }
    // Files with more terms, then with more hits, first; ties in walk order.
    void allOrAny()
    {
        QFETCH(bool, any);
        QFETCH(QString, header);
        QFETCH(QStringList, rows);
        Bed b;
        b.file(QStringLiteral("a3.txt"), QStringLiteral("Бетон и кофраж, бетон."));
        b.file(QStringLiteral("b7.txt"), words(4, QStringLiteral("бетон")) + QStringLiteral(" кофраж кофраж кофраж"));
        b.file(QStringLiteral("c3.txt"), QStringLiteral("кофраж бетон бетон"));
        // "бетонов" counts as a hit for "бетон": a term matches the beginning of a word.
        b.file(QStringLiteral("d-only.txt"), words(10, QStringLiteral("бетонов")));
        b.file(QStringLiteral("e-none.txt"), QStringLiteral("покрив"));
        const QString report = b.search(query(QStringLiteral("бетон кофраж"), any));
        QVERIFY2(report.startsWith(header), qPrintable(report));
        // The fetched column is also called rows and hides the function, hence the :: before it.
        QCOMPARE(::rows(report), rows);
    }

    void oneHit()
    {
        Bed b;
        b.file(QStringLiteral("a.txt"), QStringLiteral("Гаранцията е 5 години."));
        const QString report = b.search(query(QStringLiteral("гаранци")));
        // The whole report is compared, which fixes the singular forms and the label for a single
        // term, "началото на думата" in place of "всички думи". A short text without pages gets no
        // page or part label before its passage.
        QCOMPARE(report, QStringLiteral("Търсене на „гаранци“ (началото на думата) в „Оферти“ — намерено в 1 файл "
                                        "(1 попадение), от 1 файл с текст:\n1. %1 — 1 попадение\n"
                                        "   · Гаранцията е 5 години.\n")
                             .arg(b.line(QStringLiteral("a.txt"))));
    }

    void paging_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        // A page holds 25 files, so 30 files make pages of 25 and 5. Row numbers run on across
        // pages, and a page number out of range is moved to the nearest one: 9 becomes 2 and 0
        // becomes 1.
        QTest::newRow("page 1") << 1 << "; страница 1 от 2:\n" << "1 f00.txt" << "25 f24.txt";
        QTest::newRow("page 2") << 2 << "; страница 2 от 2:\n" << "26 f25.txt" << "30 f29.txt";
        QTest::newRow("page 9 is the last") << 9 << "; страница 2 от 2:\n" << "26 f25.txt" << "30 f29.txt";
        QTest::newRow("page 0 is the first") << 0 << "; страница 1 от 2:\n" << "1 f00.txt" << "25 f24.txt";
    }
    void paging()
    {
        QFETCH(int, page);
        QFETCH(QString, suffix);
        QFETCH(QString, first);
        QFETCH(QString, last);
        Bed b;
        // Two digits with a leading zero make the order of names equal to the order of numbers;
        // all files have one hit, so walk order decides.
        for (int i = 0; i < 30; ++i)
            b.file(QStringLiteral("f%1.txt").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("бетон"));
        const QString report = b.search(query(QStringLiteral("бетон"), false, page));
        // section leaves out the line feed, so the one at the end of suffix has to go as well.
        QVERIFY(report.section(QLatin1Char('\n'), 0, 0).endsWith(suffix.chopped(1)));
        const QStringList got = ::rows(report);
        QCOMPARE(got.first(), first);
        QCOMPARE(got.last(), last);
        QCOMPARE(got.size(), first.startsWith(QLatin1String("1 ")) ? 25 : 5);
    }

    // Past the budget only documents in the cache are read.
    void budget_data()
    {
        QTest::addColumn<qint64>("elapsed");
        QTest::addColumn<bool>("oneCached");
        QTest::addColumn<int>("calls");
        QTest::addColumn<QString>("found");
        QTest::addColumn<QString>("left");
        // The budget in this test is 0 ms, so an elapsed time equal to it is still within the
        // budget and 1 ms is past it.
        QTest::newRow("within the budget") << qint64(0) << false << 3 << "от 3 файла с текст" << "";
        QTest::newRow("spent, empty cache") << qint64(1) << false << 0 << "от 0 файла с текст" << "3 файла";
        QTest::newRow("spent, one cached") << qint64(1) << true << 0 << "от 1 файл с текст" << "2 файла";
    }
    void budget()
    {
        QFETCH(qint64, elapsed);
        QFETCH(bool, oneCached);
        QFETCH(int, calls);
        QFETCH(QString, found);
        QFETCH(QString, left);
        Bed b;
        for (const char *name : {"a.txt", "b.txt", "c.txt"})
            b.file(QString::fromLatin1(name), QStringLiteral("бетон"));
        // The middle file is cached, so a search past its budget has to go on beyond the unread
        // first file to find it.
        if (oneCached)
            (void)b.cache.get(b.walk().entries.at(1));
        // Counted after the cache was filled, because that get calls the reader too.
        const int before = b.reader.calls();
        // The function returns a fixed time, so the outcome does not depend on the speed of the
        // machine.
        const QString report = b.search(query(QStringLiteral("бетон"), false, 1, 0), QString(),
                                        [elapsed] { return elapsed; });
        QCOMPARE(b.reader.calls() - before, calls);
        QVERIFY2(report.contains(found), qPrintable(report));
        const QString note = QStringLiteral("Времето за едно извикване изтече: остават %1 непрочетени — извикай "
                                            "пак със същото търсене, за да продължи (прочетеното се помни).\n")
                                 .arg(left);
        QCOMPARE(report.contains(note), !left.isEmpty());
    }

    void cancelled()
    {
        Bed b;
        b.file(QStringLiteral("a.txt"), QStringLiteral("бетон"));
        b.file(QStringLiteral("b.jpg"), QStringLiteral("x"));
        // The flag is set before the search begins, so not even the first file is read and no
        // progress is reported.
        const std::atomic<bool> stop{true};
        int progressCalls = 0;
        QString error;
        const QString report = delo::searchText(b.walk(), &b.cache, query(QStringLiteral("бетон")), &error,
                                                [&](int, int) { ++progressCalls; }, &stop);
        // A stopped search still returns a report, marked as incomplete, and sets no note about
        // b.jpg, which a finished search would count as not readable.
        QCOMPARE(report, QStringLiteral("Търсене на „бетон“ (началото на думата) в „Оферти“ — няма попадения, "
                                        "от 0 файла с текст:\n"
                                        "Търсенето е спряно, преди да свърши — резултатът е непълен.\n"));
        QCOMPARE(b.reader.calls(), 0);
        QCOMPARE(progressCalls, 0);
    }

    // Every note over the entries in its state, with the counts of the
    // readable files only in the progress.
    void notes()
    {
        Bed b;
        QStringList partly(10, QStringLiteral("бетон"));
        // Pages 4 and 8 are blank, which leaves 8 hits and gives "2 от 10 стр." in the note.
        partly[3] = partly[7] = QString();
        b.file(QStringLiteral("a-part.pdf"), pdfText(partly));
        b.file(QStringLiteral("b-scan.pdf"), pdfText(QStringList(4, QString())));
        b.file(QStringLiteral("c-bad.txt"), QStringLiteral("!error Файлът е повреден."));
        // The word in these files must not be found: three count as pictures and prog.exe as
        // other, by kind and not by content.
        for (const char *name : {"p1.jpg", "p2.png", "p3.gif", "prog.exe"})
            b.file(QString::fromLatin1(name), QStringLiteral("бетон"));
        QList<QPair<int, int>> progress;
        QString error;
        const QString report = delo::searchText(b.walk(), &b.cache, query(QStringLiteral("бетон")), &error,
                                                [&](int done, int total) { progress.append({done, total}); });
        // Progress is reported before each file with the number already done, so it ends at 2 of
        // 3. The total leaves out the four files that cannot be read as text.
        QCOMPARE(progress, (QList<QPair<int, int>>{{0, 3}, {1, 3}, {2, 3}}));
        QCOMPARE(b.reader.calls(), 3);
        const QStringList lines = report.split(QLatin1Char('\n'));
        // Three files go through the reader, but only one counts as having text: the scan is empty
        // and c-bad.txt fails.
        QVERIFY2(lines.at(0).endsWith(QStringLiteral("намерено в 1 файл (8 попадения), от 1 файл с текст:")),
                 qPrintable(report));
        QCOMPARE(lines.at(1), QStringLiteral("1. %1 — 8 попадения").arg(b.line(QStringLiteral("a-part.pdf"))));
        // Each page holds the word once, so the second "бетон" comes from page 2: a passage may
        // run across pages and is labelled with the page it starts on.
        QVERIFY(lines.at(2).startsWith(QStringLiteral("   · стр. 1: бетон бетон")));
        // Five items for four notes, because the report ends with a line feed and split gives an
        // empty last item.
        QCOMPARE(lines.mid(lines.size() - 5),
                 (QStringList{"Без текст (сканирани документи) — 1 файл, в тях не е търсено; гледат се с "
                              "view_folder_file: Оферти/b-scan.pdf.",
                              "Със страници без текст (сканирани части, в тях не е търсено) — 1 файл: "
                              "Оферти/a-part.pdf (2 от 10 стр.).",
                              "Не се четат като текст — 4 файла (друг — 1, снимка — 3), в тях не е търсено.",
                              "Не са прочетени — 1 файл: Оферти/c-bad.txt — Файлът е повреден.", ""}));
    }

    void longLists()
    {
        Bed b;
        for (int i = 0; i < 20; ++i)
            b.file(QStringLiteral("s%1.pdf").arg(i, 2, 10, QLatin1Char('0')), pdfText({QString()}));
        const QString report = b.search(query(QStringLiteral("бетон")));
        QStringList shown;
        // The note counts all 20 files but names only the first 15, then ends with an ellipsis.
        for (int i = 0; i < 15; ++i)
            shown << QStringLiteral("Оферти/s%1.pdf").arg(i, 2, 10, QLatin1Char('0'));
        QVERIFY2(report.contains(QStringLiteral("— 20 файла, в тях не е търсено; гледат се с view_folder_file: %1 ….\n")
                                     .arg(shown.join(QStringLiteral("; ")))),
                 qPrintable(report));
    }

    // A walk of one named file shows up to 15 passages, of a folder 3.
    void passagesPerFile_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("lines");
        QTest::newRow("folder") << "" << 3;
        QTest::newRow("one file") << "Оферти/long.txt" << 15;
    }
    void passagesPerFile()
    {
        QFETCH(QString, path);
        QFETCH(int, lines);
        Bed b;
        QString text;
        // Twenty hits exceed both limits, and 800 characters of filler keep each in a passage of
        // its own.
        for (int i = 0; i < 20; ++i)
            text += QStringLiteral("бетон ") + QString(800, QLatin1Char('x')) + QLatin1Char('\n');
        b.file(QStringLiteral("long.txt"), text);
        const QString report = b.search(query(QStringLiteral("бетон")), path);
        QCOMPARE(report.count(QStringLiteral("\n   · ")), lines);
        QVERIFY(report.contains(QStringLiteral("\n   · част 1: бетон x")));
    }

    void capped()
    {
        // A hand-made walk with the capped flag stands for a huge folder without creating one. It
        // has no entries, so only the heading and the note appear.
        delo::Walk w;
        w.scope = QStringLiteral("„Оферти“");
        w.capped = true;
        Bed b;
        QString error;
        QCOMPARE(delo::searchText(w, &b.cache, query(QStringLiteral("бетон")), &error),
                 QStringLiteral("Търсене на „бетон“ (началото на думата) в „Оферти“ — няма попадения, от 0 файла "
                                "с текст:\nПапката е много голяма — обходени са първите 50")
                     + nb + QStringLiteral("000 файла; търси по подпапки (path).\n"));
    }

    void excerptChars_data()
    {
        QTest::addColumn<int>("chars");
        QTest::addColumn<int>("lineFeedAt"); // -1: none
        QTest::addColumn<int>("shown");
        // Zero means the default of 1500; other values are brought into the range 200 to 8000.
        QTest::newRow("0 takes 1500") << 0 << -1 << 1500;
        QTest::newRow("150 takes 200") << 150 << -1 << 200;
        QTest::newRow("9000 takes 8000") << 9000 << -1 << 8000;
        // The cut moves back to a line feed only in the second half of the excerpt. For 1500 the
        // half is 750: a line feed at 1200 shortens the excerpt to 1200, one at 600 is ignored.
        QTest::newRow("cut at a line feed past the half") << 1500 << 1200 << 1200;
        QTest::newRow("line feed below the half") << 1500 << 600 << 1500;
    }
    void excerptChars()
    {
        QFETCH(int, chars);
        QFETCH(int, lineFeedAt);
        QFETCH(int, shown);
        Bed b;
        QString text(20000, QLatin1Char('a'));
        if (lineFeedAt >= 0)
            text[lineFeedAt] = QLatin1Char('\n');
        b.file(QStringLiteral("a.txt"), text);
        const QString out = b.excerpts({QStringLiteral("Оферти/a.txt")}, chars);
        const QString header = QStringLiteral("### %1 — началото от 20").arg(b.line(QStringLiteral("a.txt")))
                               + nb + QStringLiteral("000 знака (2 части за read_folder_file)\n");
        QVERIFY(out.startsWith(header));
        QVERIFY(out.endsWith(QStringLiteral("a\n\n")));
        // The output is header, excerpt and two line feeds, so what is left after taking off the
        // header and 2 is the excerpt's length.
        QCOMPARE(out.size() - header.size() - 2, shown);
    }

    void excerptHeaders_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("tail");
        QTest::addColumn<bool>("missing"); // "гаранци" named as missing
        // The word is nowhere in the text and only the beginning is shown, so it is named as
        // missing.
        QTest::newRow("30 000 without line feeds")
            << "long.txt" << QString(30000, QLatin1Char('a'))
            << QStringLiteral(" — началото от 30") + nb + QStringLiteral("000 знака (3 части за read_folder_file)") << true;
        // At 1000 characters the whole text fits in 1500, and then no missing words are listed,
        // although the word is absent here too.
        QTest::newRow("whole") << "short.txt" << QString(1000, QLatin1Char('a'))
                               << QStringLiteral(" — целият текст (1") + nb + QStringLiteral("000 знака)") << false;
        QTest::newRow("word only in the beginning")
            << "g.txt" << QStringLiteral("Гаранция ") + QString(3000, QLatin1Char('a'))
            << QStringLiteral(" — началото от 3") + nb + QStringLiteral("009 знака") << false;
        QStringList pages(12, QStringLiteral("текст"));
        pages[0] = pages[11] = QString();
        // The first and the last of twelve pages are blank. The expected text stops at the
        // bracket, which leaves the character count unchecked.
        QTest::newRow("pdf with scanned pages") << "p.pdf" << pdfText(pages)
                                               << ", 12 стр. (2 без текст — сканирани) — целият текст (" << false;
        QTest::newRow("scanned") << "s.pdf" << pdfText(QStringList(3, QString()))
                                 << " — няма текст (сканиран документ или снимка): гледа се с view_folder_file."
                                 << false;
        QTest::newRow("not readable") << "a.exe" << "x" << " — не се чете като текст." << false;
        QTest::newRow("reader failure") << "bad.txt" << "!error Файлът е повреден." << " — Файлът е повреден."
                                        << false;
    }
    void excerptHeaders()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QString, tail);
        QFETCH(bool, missing);
        Bed b;
        b.file(name, text);
        const QString out = b.excerpts({QStringLiteral("Оферти/") + name}, 1500, QStringLiteral("гаранци"));
        // startsWith is enough for the heading, as the excerpt follows it; the missing-words line
        // is checked apart at the very end.
        QVERIFY2(out.startsWith(QStringLiteral("### ") + b.line(name) + tail), qPrintable(out.left(300)));
        QVERIFY(out.endsWith(QStringLiteral("\n\n")));
        QCOMPARE(out.endsWith(QStringLiteral("\n[няма в документа: „гаранци“]\n\n")), missing);
    }

    void excerptPaths()
    {
        Bed b;
        b.file(QStringLiteral("Стари/a.txt"), QStringLiteral("текст"));
        // A folder, an unknown path and one file given twice: each gets a block, in the order
        // asked, and a bad path does not stop the rest.
        const QString out = b.excerpts({QStringLiteral("Оферти/Стари"), QStringLiteral("Липсва/a.txt"),
                                        QStringLiteral("Оферти/Стари/a.txt"), QStringLiteral("Оферти/Стари/a.txt")},
                                       0);
        const QStringList blocks = out.split(QStringLiteral("\n\n"), Qt::SkipEmptyParts);
        QCOMPARE(blocks.size(), 4);
        QCOMPARE(blocks.at(0), QStringLiteral("### Оферти/Стари — папка е; съдържанието ѝ — с folder_inventory."));
        QVERIFY(blocks.at(1).startsWith(QStringLiteral("### Липсва/a.txt — ")));
        QCOMPARE(blocks.at(2), blocks.at(3));
        // The repeated file is served from the cache, and the folder and the unknown path never
        // reach the reader.
        QCOMPARE(b.reader.calls(), 1);
    }

    // Passages past the beginning, labelled with page and part; words the
    // document lacks are named, words of the beginning are not.
    void excerptPassages()
    {
        Bed b;
        b.file(QStringLiteral("doc.pdf"), longDocument(4, true));
        const QString out = b.excerpts({QStringLiteral("Оферти/doc.pdf")}, 1500,
                                       QStringLiteral("кофраж бетон гаранци покрив"));
        // Keeps only lines that start with a bracket: three passages from part 1, one from page 14
        // and the missing-words line.
        const QStringList marks = out.split(QLatin1Char('\n')).filter(QRegularExpression(QStringLiteral("^\\[")));
        QCOMPARE(marks.size(), 5);
        for (int i = 0; i < 3; ++i) {
            QVERIFY2(marks.at(i).startsWith(QStringLiteral("[част 1] …")), qPrintable(marks.at(i)));
            QVERIFY(marks.at(i).contains(QStringLiteral("бетон клас %1 ").arg(i + 1)));
        }
        // The second part starts at the page mark, so its passage has no leading ellipsis, unlike
        // those cut out of the middle of part 1.
        QVERIFY2(marks.at(3).startsWith(QStringLiteral("[стр. 14, част 2] Гаранцията е 10 години. yyy")),
                 qPrintable(marks.at(3).left(60)));
        QCOMPARE(marks.at(4), QStringLiteral("[няма в документа: „покрив“]"));
    }

    void excerptPassagesAtMostFive()
    {
        Bed b;
        b.file(QStringLiteral("doc.txt"), longDocument(10, false));
        // Nine lines lie past the beginning, and only the first five of them are shown, so 5 is
        // present and 6 is not.
        const QString out = b.excerpts({QStringLiteral("Оферти/doc.txt")}, 1500, QStringLiteral("кофраж бетон"));
        QCOMPARE(out.count(QRegularExpression(QStringLiteral("\n\\[част \\d\\] "))), 5);
        QVERIFY(out.contains(QStringLiteral("бетон клас 5 ")));
        QVERIFY(!out.contains(QStringLiteral("бетон клас 6 ")));
    }

    void excerptOneUnmarkedPart()
    {
        Bed b;
        b.file(QStringLiteral("a.txt"), QString(3000, QLatin1Char('a')) + QStringLiteral(" гаранция"));
        const QString out = b.excerpts({QStringLiteral("Оферти/a.txt")}, 1500, QStringLiteral("гаранци"));
        // A text with neither pages nor a second part has no place to name, so the label is just
        // "по-нататък". The passage takes 200 characters before the word, 199 letters and the
        // space; nothing follows the word, so there is no closing ellipsis.
        QVERIFY2(out.contains(QStringLiteral("\n[по-нататък] …") + QString(199, QLatin1Char('a'))
                              + QStringLiteral(" гаранция\n\n")),
                 qPrintable(out.right(400)));
    }

    void excerptBudget()
    {
        Bed b;
        QStringList paths;
        for (int i = 0; i < 30; ++i) {
            const QString name = QStringLiteral("f%1.txt").arg(i, 2, 10, QLatin1Char('0'));
            b.file(name, QString(9000, QLatin1Char('a')));
            paths << QStringLiteral("Оферти/") + name;
        }
        const QString out = b.excerpts(paths, 8000);
        const int shown = int(out.count(QStringLiteral("### ")));
        // Each block shows 8000 characters, and none may start past 90000, so at most 12 of the 30
        // fit.
        QVERIFY(shown > 1 && shown < 30);
        // mid(7) takes off "Оферти/", as line expects a name relative to the folder.
        const QString lastBlock = QStringLiteral("### ") + b.line(paths.at(shown - 1).mid(7));
        QVERIFY(out.indexOf(lastBlock) <= 90000);
        // The last block starts within the limit but reaches past it together with its text, which
        // shows that the budget was used up and not left early.
        QVERIFY(out.indexOf(lastBlock) + 8000 > 90000);
        // The output ends with a line feed, so section -1 is empty and -2 is the last line. It
        // must list every path not shown, in order, so that the caller can ask again with exactly
        // those.
        QCOMPARE(out.section(QLatin1Char('\n'), -2, -2),
                 QStringLiteral("Не са показани (твърде много текст за едно извикване) — извикай пак с тях: %1")
                     .arg(paths.mid(shown).join(QStringLiteral("; "))));
        // Files beyond the budget are only named, not extracted.
        QCOMPARE(b.reader.calls(), shown);
    }
};

// The class has Q_OBJECT inside a .cpp file, so the .moc file has to be included after it for the
// meta-object code to see the class.
ZMO_TEST(TestTextSearch)
#include "tst_textsearch.moc"
