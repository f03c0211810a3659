/*
 * Writes small files into a temporary folder, reads them with DocReader::read and checks the
 * returned content, its notes and errors, and the text that toAgentText makes of it. The reader's
 * cache lives on between the test functions and takes a file with the same path, size and time as
 * unchanged. Tests that are not about the cache therefore use a file name of their own for each
 * content. The cache tests set the modification time by hand, so that a hit or a miss does not
 * depend on how fast they run.
 */
#include "formats/docreader.h"
#include "formats/legacyformats.h"
#include "support/testmain.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtConcurrent/QtConcurrentMap>

using Rows = QList<QStringList>;

class TestDocReader : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Replaces the content of an existing file of that name, which the cache tests rely on. The
    // file is closed on return, so a reader sees the whole content.
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString p = m_dir.filePath(name);
        QFile f(p);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write %s", qPrintable(p));
        f.write(bytes);
        return p;
    }

    // Setting a time needs an open file, and ReadWrite opens it without emptying it. Call this
    // after write, since writing gives the file a new time.
    static void setModified(const QString &path, const QDateTime &t)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(t, QFileDevice::FileModificationTime));
    }

private Q_SLOTS:
    void csvRows_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Rows>("rows");
        QTest::newRow("commas") << QByteArray("a,b\nc,d\n") << Rows{{"a", "b"}, {"c", "d"}};
        // The first line has two semicolons and one comma, so the comma stays inside the third
        // cell.
        QTest::newRow("semicolons win over fewer commas")
            << QByteArray("a;b;c,d\n1;2;3,4") << Rows{{"a", "b", "c,d"}, {"1", "2", "3,4"}};
        QTest::newRow("tie keeps the comma") << QByteArray("a,b;c") << Rows{{"a", "b;c"}};
        QTest::newRow("tabs") << QByteArray("a\tb\tc,d\n") << Rows{{"a", "b", "c,d"}};
        QTest::newRow("quotes with delimiters, breaks and doubled quotes")
            << QByteArray("\"x, \"\"y\"\"\nz\",2\n") << Rows{{"x, \"y\"\nz", "2"}};
        QTest::newRow("trailing comma gives an empty cell")
            << QByteArray("a,b,\n") << Rows{{"a", "b", ""}};
        QTest::newRow("empty line gives one empty cell")
            << QByteArray("a\n\nb\n") << Rows{{"a"}, {""}, {"b"}};
        QTest::newRow("no final line feed keeps the last row")
            << QByteArray("a,b\nc") << Rows{{"a", "b"}, {"c"}};
        QTest::newRow("carriage returns dropped") << QByteArray("a,b\r\nc,d\r\n")
                                                  << Rows{{"a", "b"}, {"c", "d"}};
        // The delimiter is the one that splits most of the first records
        // alike, whatever the title line above the table holds.
        QTest::newRow("title line without delimiters")
            << QByteArray("Количествена сметка\n\n№;Наименование;Мярка\n1;Изкоп;м3\n")
            << Rows{{"Количествена сметка"}, {""}, {"№", "Наименование", "Мярка"}, {"1", "Изкоп", "м3"}};
        // Counted per record, the commas are 2, 0, 1, 0 and the semicolons 0, 1, 1, 1. Three
        // records that split alike outweigh the title with its higher count.
        QTest::newRow("title line with commas")
            << QByteArray("Сметка, обект Училище, гр. Бургас\n№;Наименование\n1;Изкоп, ръчно\n2;Насип\n")
            << Rows{{"Сметка, обект Училище, гр. Бургас"}, {"№", "Наименование"}, {"1", "Изкоп, ръчно"}, {"2", "Насип"}};
        // Outside the quotes each record has one comma and no semicolon. The second record runs
        // over a line break, so counting by lines would go wrong too.
        QTest::newRow("quoted delimiters not counted")
            << QByteArray("\"a;b;c\",x\n\"d;e\nf\",y\n") << Rows{{"a;b;c", "x"}, {"d;e\nf", "y"}};
        // Both delimiters split the two records evenly, but semicolons give three columns and
        // commas two.
        QTest::newRow("decimal commas lose to more columns")
            << QByteArray("1;Бетон;2,5\n2;Кофраж;3,5\n") << Rows{{"1", "Бетон", "2,5"}, {"2", "Кофраж", "3,5"}};
    }
    void csvRows()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(Rows, rows);
        // A file of its own per row: the cache knows files by size and time.
        const QString name = QStringLiteral("rows %1").arg(QString::fromUtf8(QTest::currentDataTag()));
        const DocContent c = DocReader::read(write(name + QStringLiteral(".csv"), bytes));
        QVERIFY(c.ok);
        QCOMPARE(c.kind, QStringLiteral("table"));
        QCOMPARE(c.format, QStringLiteral("csv"));
        QCOMPARE(c.sheets.size(), 1);
        // The sheet takes the file's name without its suffix.
        QCOMPARE(c.sheets.at(0).name, name);
        QCOMPARE(c.sheets.at(0).rows, rows);
        // The text is the whole file, with the quotes and carriage returns that the cells have
        // lost.
        QCOMPARE(c.text, QString::fromUtf8(bytes)); // CSV keeps its text as well
    }

    void plainTextAndEncodings_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("utf-8") << "a.txt" << QByteArray("Оферта\n") << QStringLiteral("Оферта\n");
        QTest::newRow("utf-8 with mark") << "b.md" << QByteArray("\xEF\xBB\xBF# Заглавие")
                                         << QStringLiteral("# Заглавие");
        // After the two-byte mark come 0x041E and 0x0444, low byte first, so the six bytes give
        // two letters.
        QTest::newRow("utf-16le with mark")
            << "c.txt" << QByteArray("\xFF\xFE\x1E\x04\x44\x04", 6) << QStringLiteral("Оф");
        // 0xCE opens a two-byte UTF-8 sequence, but 0xF4 cannot continue it. The bytes are thus no
        // UTF-8 and are read as windows-1251, where 0xB9 is the number sign.
        QTest::newRow("windows-1251 fallback")
            << "d.txt" << QByteArray("\xCE\xF4\xE5\xF0\xF2\xE0 \xB9 5") << QStringLiteral("Оферта № 5");
    }
    void plainTextAndEncodings()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        const DocContent c = DocReader::read(write(name, bytes));
        QVERIFY(c.ok);
        QCOMPARE(c.kind, QStringLiteral("text"));
        QCOMPARE(c.text, text);
        QVERIFY(c.sheets.isEmpty());
        QCOMPARE(DocReader::toAgentText(c), text); // text content is given unchanged
    }

    void cp1251Table()
    {
        // From 0xC0 to 0xFF the code page runs parallel to Unicode at a distance of 0x350: 0xC0
        // gives 0x0410 and 0xFF gives 0x044F. The number sign lies outside that run, and 0x98 is
        // unassigned, so it becomes the replacement character.
        QCOMPARE(LegacyFormats::decodeCp1251("\xC0"), QString(QChar(0x0410)));
        QCOMPARE(LegacyFormats::decodeCp1251("\xFF"), QString(QChar(0x044F)));
        QCOMPARE(LegacyFormats::decodeCp1251("\xB9"), QString(QChar(0x2116)));
        QCOMPARE(LegacyFormats::decodeCp1251("\x98"), QString(QChar(0xFFFD)));
        // The length is given because the zero byte would otherwise end the string.
        QCOMPARE(LegacyFormats::decodeCp1251(QByteArray("\x00\x7f", 2)), QString::fromLatin1("\x00\x7f", 2));
        QCOMPARE(LegacyFormats::decodeCp1251(QByteArray()), QString());
    }

    void failures_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("error");
        // The message shows the suffix in small letters, and nothing after the dot when there is
        // none.
        QTest::newRow("unknown suffix") << "x.xyz" << "Форматът .xyz не се поддържа за четене.";
        QTest::newRow("suffix in capitals") << "x.XYZ" << "Форматът .xyz не се поддържа за четене.";
        QTest::newRow("no suffix") << "README" << "Форматът . не се поддържа за четене.";
        QTest::newRow("missing") << "no-such.txt" << "Файлът не съществува.";
        QTest::newRow("folder") << "folder.txt" << "Това е папка, не файл.";
    }
    void failures()
    {
        QFETCH(QString, path);
        QFETCH(QString, error);
        // The folder carries a readable suffix, so the error has to come from its being a folder.
        // mkpath also succeeds when an earlier row has already made it.
        QDir(m_dir.path()).mkpath(QStringLiteral("folder.txt"));
        // The files with unreadable suffixes do exist, so their error is about the format. The
        // other two names must not be written: one has to stay missing, and opening the folder for
        // writing would end the program.
        if (path != QLatin1String("no-such.txt") && path != QLatin1String("folder.txt"))
            write(path, "data");
        const DocContent c = DocReader::read(m_dir.filePath(path));
        QVERIFY(!c.ok);
        QCOMPARE(c.error, error);
    }

    // The bytes are no picture, yet the read succeeds: the kind follows from the suffix, whose
    // capitals do not matter.
    void pictureHasNoText()
    {
        const DocContent c = DocReader::read(write(QStringLiteral("plan.PNG"), "not really a png"));
        QVERIFY(c.ok);
        QCOMPARE(c.kind, QStringLiteral("image"));
        QCOMPARE(c.format, QStringLiteral("png"));
        QVERIFY(c.text.isEmpty());
        QCOMPARE(c.note, QStringLiteral("Изображение — текстово съдържание не може да бъде извлечено."));
    }

    void agentTextOfTables()
    {
        DocContent c;
        c.ok = true;
        c.kind = QStringLiteral("table");
        DocSheet s1;
        s1.name = QStringLiteral("КСС %2"); // placeholders in names stay as they are
        // Rows are numbered from rowOffset + 1, so the first row here is 5.
        s1.rowOffset = 4;
        // Empty cells at the end of a row are dropped, while the one between "a" and "b" keeps its
        // place. A row without cells still gets its number, and a cell holding a space is not
        // empty, so row 7 keeps it.
        s1.rows = {{"a", "", "b", "", ""}, {}, {" ", ""}};
        DocSheet s2;
        s2.name = QStringLiteral("Празен");
        c.sheets = {s1, s2};
        QCOMPARE(DocReader::toAgentText(c),
                 QStringLiteral("## Лист: КСС %2 (3 реда)\n5: a |  | b\n6: \n7:  \n\n"
                                "## Лист: Празен (0 реда)"));

        // A CSV read from disk gives the same form; a cell's line breaks
        // become spaces, so its row stays one line.
        const DocContent csv = DocReader::read(
            write(QStringLiteral("t.csv"), "№;Наименование\n1;Изкоп\n2;\"Бетон \r\n  C20/25\nза основи\"\n"));
        // The spaces around a line break go with it: "Бетон", two breaks' worth of white space and
        // "C20/25" are joined by a single space.
        QCOMPARE(DocReader::toAgentText(csv),
                 QStringLiteral("## Лист: t (3 реда)\n1: № | Наименование\n2: 1 | Изкоп\n3: 2 | Бетон C20/25 за основи"));
    }

    void longTablesAreCut()
    {
        QByteArray bytes;
        // Five rows more than the cap, so that the cut shows in both the row count and the note.
        // The expected note spells the cap out and has to change along with MaxRows.
        for (int i = 0; i < DocReader::MaxRows + 5; ++i)
            bytes += QByteArray::number(i) + ",x\n";
        const DocContent c = DocReader::read(write(QStringLiteral("long.csv"), bytes));
        QVERIFY(c.ok);
        QCOMPARE(c.sheets.at(0).rows.size(), DocReader::MaxRows);
        QCOMPARE(c.note, QStringLiteral("Таблицата е прочетена само до ред 60000."));

        // Exactly the cap is noted too.
        bytes.clear();
        for (int i = 0; i < DocReader::MaxRows; ++i)
            bytes += "1\n";
        QCOMPARE(DocReader::read(write(QStringLiteral("exact.csv"), bytes)).note,
                 QStringLiteral("Таблицата е прочетена само до ред 60000."));
    }

    // A text longer than the byte cap is cut, possibly inside a character:
    // it stays UTF-8 and says that it is incomplete.
    void longTextIsCut_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("text") << "long.txt";
        QTest::newRow("table") << "long-table.csv";
    }
    void longTextIsCut()
    {
        QFETCH(QString, name);
        QByteArray bytes("a"); // an odd start: the cap falls inside a two-byte letter
        const QByteArray letter("ж");
        while (bytes.size() < DocReader::MaxTextBytes + 10)
            bytes += letter;
        const DocContent c = DocReader::read(write(name, bytes));
        QVERIFY(c.ok);
        // With a cap of 8 bytes, "a" would leave 7, enough for three letters and half of a fourth;
        // the half is dropped and 1 + 3 = 4 characters remain. Had the half letter led to the
        // windows-1251 fallback, every byte would have become a character.
        QCOMPARE(c.text.size(), 1 + (DocReader::MaxTextBytes - 1) / 2);
        QVERIFY(c.text.endsWith(QStringLiteral("жж")));
        QCOMPARE(c.note, QStringLiteral("Файлът е прочетен само до първите 8 МБ."));

        // A file within the cap has no note.
        QVERIFY(DocReader::read(write(QStringLiteral("short-") + name, "ж")).note.isEmpty());
    }

    void cacheFollowsSizeAndTime()
    {
        // A fixed time in the past can be set again after each write, which makes two versions of
        // the file look alike.
        const QDateTime t0 = QDateTime::currentDateTime().addSecs(-100);
        const QString p = write(QStringLiteral("cached.txt"), "first");
        setModified(p, t0);
        QCOMPARE(DocReader::read(p).text, QStringLiteral("first"));

        // Same size and time: the cached content is given back.
        write(QStringLiteral("cached.txt"), "other");
        setModified(p, t0);
        QCOMPARE(DocReader::read(p).text, QStringLiteral("first"));

        // A new time, or a new size, reads the file again.
        setModified(p, t0.addSecs(10));
        QCOMPARE(DocReader::read(p).text, QStringLiteral("other"));
        // The time stays the one just cached, so the new length alone has to cause the read.
        write(QStringLiteral("cached.txt"), "longer text");
        setModified(p, t0.addSecs(10));
        QCOMPARE(DocReader::read(p).text, QStringLiteral("longer text"));
    }

    void failedReadsAreNotCached()
    {
        const QString p = m_dir.filePath(QStringLiteral("later.txt"));
        // Were this failure kept, the read after the file appears would fail as well.
        QVERIFY(!DocReader::read(p).ok);
        write(QStringLiteral("later.txt"), "now here");
        QCOMPARE(DocReader::read(p).text, QStringLiteral("now here"));
    }

    void cacheEvictsTheOldest()
    {
        const QDateTime t0 = QDateTime::currentDateTime().addSecs(-100);
        const QString first = write(QStringLiteral("evict-0.txt"), "aaaa");
        setModified(first, t0);
        QCOMPARE(DocReader::read(first).text, QStringLiteral("aaaa"));
        // Together with the first file these fill the cache exactly. Entries left by earlier tests
        // are older and make room before it.
        for (int i = 1; i <= DocReader::CacheSize - 1; ++i)
            DocReader::read(write(QStringLiteral("evict-%1.txt").arg(i), "x"));
        // 24 files held: the first is still cached.
        write(QStringLiteral("evict-0.txt"), "bbbb");
        // Same length and time as before, so "aaaa" can come only from the cache and "bbbb" only
        // from the disk.
        setModified(first, t0);
        QCOMPARE(DocReader::read(first).text, QStringLiteral("aaaa")); // a hit does not refresh
        // One file more than the cache holds pushes out the entry stored first, although it was
        // read a moment ago. If a hit renewed an entry, evict-1 would go instead and the next read
        // would still give "aaaa".
        DocReader::read(write(QStringLiteral("evict-24.txt"), "x"));
        QCOMPARE(DocReader::read(first).text, QStringLiteral("bbbb"));
    }

    void namesDifferingInCaseAreDifferentFiles()
    {
        // On a case-sensitive file system these are two files of equal size and time.
        const QDateTime t0 = QDateTime::currentDateTime().addSecs(-50);
        const QString lower = write(QStringLiteral("case.txt"), "lower");
        const QString upper = write(QStringLiteral("CASE.txt"), "UPPER");
        // Where case does not count, the second write went into the first file and one entry is
        // listed, so there is nothing to compare.
        if (QDir(m_dir.path()).entryList({QStringLiteral("case.txt"), QStringLiteral("CASE.txt")})
                .size() < 2)
            QSKIP("case-insensitive file system");
        setModified(lower, t0);
        setModified(upper, t0);
        // Both texts have five bytes and the times are equal, so the path alone tells the entries
        // apart. Comparing paths without case would give "lower" for both.
        QCOMPARE(DocReader::read(lower).text, QStringLiteral("lower"));
        QCOMPARE(DocReader::read(upper).text, QStringLiteral("UPPER"));
    }

    void readsFromManyThreads()
    {
        QStringList paths;
        for (int i = 0; i < 40; ++i)
            paths << write(QStringLiteral("par-%1.csv").arg(i), QByteArray::number(i) + ",a\n");
        paths += paths; // each file twice, so that cache hits and stores interleave
        // blockingMapped returns the results in the order of the paths, whichever thread ends
        // first, so result 41 belongs to par-1. The 40 different files exceed the cache, so
        // entries are also pushed out while other threads read.
        const QList<QString> texts = QtConcurrent::blockingMapped(paths, [](const QString &p) {
            return DocReader::toAgentText(DocReader::read(p));
        });
        // The one arg fills both places of the number, in the name and in the cell. A single row
        // is counted in the singular.
        for (int i = 0; i < paths.size(); ++i)
            QCOMPARE(texts.at(i), QStringLiteral("## Лист: par-%1 (1 ред)\n1: %1 | a").arg(i % 40));
    }
};

ZMO_TEST(TestDocReader)
#include "tst_docreader.moc"
