// read_order_file and read_method over real folders: the path guard of the
// proposal folder, reading, listing and searching its files, and finding
// and cutting the work-programme method.
#include "delegatebed.h"

#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

// The current method, about 2 kB, with sections 0, 0а, 5 (and 5.1), 5а.
QString currentMethod()
{
    // The filler gives the numbered sections some length. Two headings are traps for the cutting:
    // „Без номер“ has no number and must not end section 0, and „Подробност“ is a level-4 heading
    // that has to stay inside 5.1. The „а“ in 0а and 5а is the Cyrillic letter.
    const QString filler = QStringLiteral("Текст на метода, който описва как се пише този вид глава. ").repeated(5);
    return QStringLiteral("# Методът на работната програма\n\n"
                          "## 0. Шестте правила\n") + filler + QStringLiteral("\n\n"
                          "## Без номер\nРедът не прекъсва раздела.\n\n"
                          "## 0а. Видът на възлагането\n") + filler + QStringLiteral("\n\n"
                          "## 5. Технология на всяка позиция\n") + filler + QStringLiteral("\n\n"
                          "### 5.1 Шаблонът на блока\n") + filler + QStringLiteral("\n\n"
                          "#### Подробност\nОстава в 5.1.\n\n"
                          "## 5а. Одобрение на материалите\n") + filler + QStringLiteral("\n");
}

// Lines "prefix 1" to "prefix count", joined without a line break at the end. A caller that adds
// one gets an extra empty last line, which readLines() counts on.
QByteArray numbered(int count, const QString &prefix)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << QStringLiteral("%1 %2").arg(prefix, QString::number(i));
    return lines.join(QLatin1Char('\n')).toUtf8();
}

} // namespace

class TestReadTools : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each path leaves the folder in its own way or names something hidden. "stari/../../x" looks
    // as if it begins inside, but climbs one level more than it went down. The last two rows
    // contain nothing suspicious as text; they are links that pathGuard() creates, so they can be
    // caught only by looking at where they lead.
    void pathGuard_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("parent") << QStringLiteral("../x");
        QTest::newRow("parent inside") << QStringLiteral("stari/../../x");
        QTest::newRow("absolute") << QStringLiteral("/etc/passwd");
        QTest::newRow("home") << QStringLiteral("~/x");
        QTest::newRow("drive") << QStringLiteral("C:x");
        QTest::newRow("hidden file") << QStringLiteral(".skrit.md");
        QTest::newRow("hidden folder") << QStringLiteral("stari/.git/config");
        QTest::newRow("link out") << QStringLiteral("izvan.md");
        QTest::newRow("link to a folder out") << QStringLiteral("vanka/taino.md");
    }

    void pathGuard()
    {
        QFETCH(QString, path);
        DelegateBed bed;
        bed.writeTpFile(QStringLiteral("izbor.md"), "избор");
        bed.root.writeFile(QStringLiteral("vanka/taino.md"), "тайна");
        // One link to a file and one to a folder. Their targets exist and hold the word searched
        // for below, so a reader that followed them would find something and the test would
        // notice.
        QVERIFY(QFile::link(bed.root.path() + QStringLiteral("/vanka/taino.md"), bed.tpDir() + QStringLiteral("/izvan.md")));
        QVERIFY(QFile::link(bed.root.path() + QStringLiteral("/vanka"), bed.tpDir() + QStringLiteral("/vanka")));
        // Reading and searching must give the same refusal; a search that answered "no match"
        // would already have opened the path.
        for (const QJsonObject &input : {QJsonObject{{"path", path}}, QJsonObject{{"path", path}, {"find", "тайна"}}}) {
            const ToolResult r = bed.run("read_order_file", input);
            QVERIFY(r.isError);
            QCOMPARE(r.text, QStringLiteral("Пътят „%1“ не е в документи/тп на поръчката.").arg(path));
        }
        // A listing and a search of the whole folder leave the links out.
        const ToolResult list = bed.run("read_order_file", {});
        // The two links are missing from the list. Sizes are rounded up, so even a file of a few
        // bytes shows as 1 KB.
        QCOMPARE(list.text, QStringLiteral("Файловете в документи/тп:\n- izbor.md (1 KB)\n- iziskvania.md (1 KB)\n"
                                           "- karta.md (1 KB)"));
        QCOMPARE(bed.run("read_order_file", {{"find", "тайна"}}).text, QStringLiteral("Няма съвпадения за „тайна“."));
    }

    void readLines()
    {
        DelegateBed bed;
        const QString order = bed.order;
        // A new order has no files at all, unlike the bed's own one with its requirements and map.
        // The bed's order is kept aside and put back below.
        bed.order = bed.store->create(QStringLiteral("Празна"));
        QCOMPARE(bed.run("read_order_file", {}).text, QStringLiteral("В документи/тп още няма файлове."));
        QCOMPARE(bed.run("read_order_file", {{"find", "x"}}).text, QStringLiteral("Няма съвпадения за „x“."));
        bed.order = order;
        // Ten lines plus a final line break make 11 lines for the tool, the last one empty. This
        // is why the totals below say 11.
        bed.writeTpFile(QStringLiteral("stari/baza-12.md"), numbered(10, QStringLiteral("ред")) + "\n");
        // Starting after the last line is not an error: the header shows the empty range 12–11 and
        // no lines follow. The spaces around the path are dropped.
        const ToolResult past = bed.run("read_order_file", {{"path", " stari/baza-12.md "}, {"start", 12}});
        QVERIFY(!past.isError);
        QCOMPARE(past.text, QStringLiteral("stari/baza-12.md (редове 12–11 от 11):\n"));
        const ToolResult some = bed.run("read_order_file", {{"path", "stari/baza-12.md"}, {"start", 9}, {"lines", 2}});
        QCOMPARE(some.text, QStringLiteral("stari/baza-12.md (редове 9–10 от 11):\n9\tред 9\n10\tред 10"));
        QCOMPARE(some.detail, QStringLiteral("2 реда"));
        bed.writeTpFile(QStringLiteral("edin.md"), "един ред");
        const ToolResult one = bed.run("read_order_file", {{"path", "edin.md"}});
        QCOMPARE(one.text, QStringLiteral("edin.md (ред 1 от 1):\n1\tедин ред"));
        QCOMPARE(one.detail, QStringLiteral("1 ред"));
        QCOMPARE(bed.run("read_order_file", {{"path", "stari/baza-12.md"}, {"start", 3}, {"lines", 1}}).text,
                 QStringLiteral("stari/baza-12.md (ред 3 от 11):\n3\tред 3"));
        // Without a line count the tool shows 400 lines, so 500 are enough to see the default cut.
        bed.writeTpFile(QStringLiteral("golyam.txt"), numbered(500, QStringLiteral("р")));
        QVERIFY(bed.run("read_order_file", {{"path", "golyam.txt"}}).text.startsWith(
            QStringLiteral("golyam.txt (редове 1–400 от 500):\n1\tр 1\n")));
        // A folder is answered like a file that does not exist.
        QCOMPARE(bed.run("read_order_file", {{"path", "stari/"}}).text,
                 QStringLiteral("Няма файл „stari/“ в документи/тп — списъкът е без path."));
        QCOMPARE(bed.run("read_order_file", {{"path", "stari/lipsva.md"}}).text,
                 QStringLiteral("Няма файл „stari/lipsva.md“ в документи/тп — списъкът е без path."));
        // 401 is one above the most lines a call may ask for. x.md does not exist, but the error
        // is about the input, so the limits are checked before the path.
        QVERIFY(bed.run("read_order_file", {{"path", "x.md"}, {"lines", 401}}).text.startsWith(
            QStringLiteral("Невалиден вход за „read_order_file“")));
        QCOMPARE(ReadOrderFileTool().title({{"path", "stari/baza-12.md"}}), QStringLiteral("Чете stari/baza-12.md"));
        QCOMPARE(ReadOrderFileTool().title({}), QStringLiteral("Файловете на ТП"));
    }

    // A file above the size cap is refused by name and cap, when read and
    // when searched; a search of all files names it as not searched.
    void fileTooLargeIsNotRead()
    {
        DelegateBed bed;
        bed.writeTpFile(QStringLiteral("ogromen.json"), "{}");
        bed.writeTpFile(QStringLiteral("malak.md"), "бетон");
        QFile file(bed.tpDir() + QStringLiteral("/ogromen.json"));
        // resize() stretches the small file to one byte above the cap, so the test need not write
        // megabytes itself.
        QVERIFY(file.resize(ReadOrderFileTool::MaxFileBytes + 1));
        const QString refused = QStringLiteral("Файлът „ogromen.json“ не може да се прочете: по-голям е от 8 MB.");
        ToolResult r = bed.run("read_order_file", {{"path", "ogromen.json"}});
        QVERIFY(r.isError);
        QCOMPARE(r.text, refused);
        r = bed.run("read_order_file", {{"path", "ogromen.json"}, {"find", "x"}});
        QVERIFY(r.isError);
        QCOMPARE(r.text, refused);
        // One file that is too large does not spoil the search of the others: the match in
        // malak.md is returned and the skipped file is named after it.
        r = bed.run("read_order_file", {{"find", "бетон"}});
        QCOMPARE(r.text, QStringLiteral("malak.md:1: бетон\nНе са претърсени (по-големи от 8 MB): ogromen.json"));
    }

    // An expression that reaches the engine's match limit stops the search
    // with a reason, never as "no match".
    void costlyExpressionStopsTheSearch()
    {
        DelegateBed bed;
        bed.writeTpFile(QStringLiteral("a.md"), "aaac\n");
        // The nested repetition in (a+)+b can split a run of letters a in a number of ways that
        // doubles with each letter. With no b after them, 40 letters exhaust the engine's limit,
        // while the three in a.md are tried quickly and the line then matches through the c.
        bed.writeTpFile(QStringLiteral("b.md"), "ab\n" + QByteArray(40, 'a') + "c\n");
        bed.writeTpFile(QStringLiteral("c.md"), QByteArray(40, 'a') + "c");
        ToolResult r = bed.run("read_order_file", {{"path", "c.md"}, {"find", "(a+)+b|c"}});
        // Nothing was found before the stop, so this is an error. The search below already has two
        // matches when it stops at b.md:2; it returns them with the reason after them and is no
        // error.
        QVERIFY(r.isError);
        QVERIFY2(r.text.startsWith(QStringLiteral("Търсенето спря на c.md:1: изразът „(a+)+b|c“ е твърде скъп")),
                 qPrintable(r.text));
        r = bed.run("read_order_file", {{"find", "(a+)+b|c"}});
        QVERIFY(!r.isError);
        QVERIFY2(r.text.startsWith(QStringLiteral("a.md:1: aaac\nb.md:1: ab\nТърсенето спря на b.md:2: ")), qPrintable(r.text));
    }

    void listing()
    {
        DelegateBed bed;
        // The numbers are padded to three digits, t000 to t300, so that sorting by name keeps them
        // in counting order.
        for (int i = 0; i < 301; ++i)
            bed.writeTpFile(QStringLiteral("grafik/t%1.json").arg(i, 3, 10, QLatin1Char('0')), "{}");
        // One byte above 1024, which shows the rounding up to 2 KB.
        bed.writeTpFile(QStringLiteral("A.md"), QByteArray(1025, 'a'));
        // An empty file is listed too, and the extension counts in capital letters as well.
        bed.writeTpFile(QStringLiteral("prazen.CSV"), QByteArray());
        bed.writeTpFile(QStringLiteral("snimka.png"), "png");
        bed.writeTpFile(QStringLiteral(".skrit.md"), "скрит");
        const ToolResult r = bed.run("read_order_file", {});
        // 301 + 2 + 2: the json files, A.md and prazen.CSV, and the two documents of the bed. The
        // picture and the hidden file are not counted.
        QCOMPARE(r.detail, QStringLiteral("305 файла")); // with the requirements and the map
        const QStringList lines = r.text.split(QLatin1Char('\n'));
        QCOMPARE(lines.at(0), QStringLiteral("Файловете в документи/тп:"));
        QCOMPARE(lines.at(1), QStringLiteral("- A.md (2 KB)"));
        QCOMPARE(lines.at(2), QStringLiteral("- grafik/t000.json (1 KB)"));
        // A heading, 300 files and a closing line; 305 - 300 leaves the 5 that the last line
        // speaks of.
        QCOMPARE(lines.size(), 302);
        QCOMPARE(lines.last(), QStringLiteral("… и още 5"));
    }

    void search()
    {
        DelegateBed bed;
        QStringList lines;
        for (int i = 1; i <= 200; ++i)
            lines << QStringLiteral("БЕТОН клас %1").arg(i);
        lines << QStringLiteral("бетон ") + QString(350, QChar(u'ж'));
        bed.writeTpFile(QStringLiteral("izbor.md"), lines.join(QLatin1Char('\n')).toUtf8());
        bed.writeTpFile(QStringLiteral("b.txt"), "Бетон в друг файл");
        const ToolResult all = bed.run("read_order_file", {{"find", "бетон"}});
        // 200 + 1 lines in izbor.md and 1 in b.txt. Capital, mixed and small letters all match, so
        // the search ignores case.
        QCOMPARE(all.detail, QStringLiteral("202 съвпадения"));
        const QStringList entries = all.text.split(QLatin1Char('\n'));
        QCOMPARE(entries.first(), QStringLiteral("b.txt:1: Бетон в друг файл"));
        // 150 matches are shown and one more line gives the total; the count goes on past what is
        // shown.
        QCOMPARE(entries.size(), 151);
        QCOMPARE(entries.last(), QStringLiteral("… общо 202 съвпадения"));
        const ToolResult one = bed.run("read_order_file", {{"path", "izbor.md"}, {"find", "^бетон ж"}});
        // The line is cut to 300 characters: the 6 of "бетон " and 294 of the 350 that follow.
        QCOMPARE(one.text, QStringLiteral("izbor.md:201: бетон ") + QString(294, QChar(u'ж')));
        // The first 28 characters are the tool's own words. What follows them is not compared, so
        // the test does not depend on how the fault in the expression is described.
        QCOMPARE(bed.run("read_order_file", {{"find", "("}}).text.left(28),
                 QStringLiteral("Невалиден израз за търсене: "));
        QCOMPARE(ReadOrderFileTool().title({{"find", QString(60, QChar(u'б'))}, {"path", "izbor.md"}}),
                 QStringLiteral("Търси „%1“ в izbor.md").arg(QString(40, QChar(u'б'))));
    }

    // Past the match limit the search stops and says so.
    void searchStopsAtItsLimit()
    {
        DelegateBed bed;
        // Ten lines more than the limit, each with one match. The count in the detail stays at the
        // limit, because the search ends there and the real total is not known.
        bed.writeTpFile(QStringLiteral("mnogo.txt"), numbered(ReadOrderFileTool::MaxMatches + 10, QStringLiteral("ред")));
        const ToolResult r = bed.run("read_order_file", {{"find", "ред"}});
        QCOMPARE(r.detail, QStringLiteral("%1 съвпадения").arg(ReadOrderFileTool::MaxMatches));
        QVERIFY(r.text.endsWith(QStringLiteral("\n… над %1 съвпадения — търсенето спря; стеснете израза.")
                                    .arg(ReadOrderFileTool::MaxMatches)));
    }

    // First no folder is set, then two. The first holds a short older text and the second the
    // current method two folders deeper, so coming first in methodRoots is not enough to be
    // chosen.
    void methodIsFound()
    {
        DelegateBed bed;
        QCOMPARE(bed.run("read_method", {}).text,
                 QStringLiteral("Методът (01-skelet-i-metod.md) не е намерен в папката на базата (Настройки → База с "
                                "технически предложения)."));
        bed.root.writeFile(QStringLiteral("baza1/01-skelet-i-metod.md"), "## 0. Старият метод\nСтар.\n");
        bed.root.writeFile(QStringLiteral("baza2/rabotna-programa-5/references/01-metod-v4.md"), currentMethod().toUtf8());
        bed.methodRoots = {bed.root.path() + QStringLiteral("/baza1"), bed.root.path() + QStringLiteral("/baza2")};
        const ToolResult r = bed.run("read_method", {{"razdel", "0"}});
        QVERIFY2(r.text.startsWith(QStringLiteral("## 0. Шестте правила\n")), qPrintable(r.text));
        QVERIFY(r.text.contains(QStringLiteral("Редът не прекъсва раздела.")));
        // The section number has to match as a whole: asking for 0 must not bring in 0а, which
        // begins with the same digit.
        QVERIFY(!r.text.contains(QStringLiteral("0а.")));
        QCOMPARE(r.detail, QStringLiteral("раздел 0 · %1 знака").arg(r.text.size()));
    }

    // `begins` and `ends` are the start and the end of the expected section. An empty `ends` is
    // not checked, and an empty `begins` means that the section must be reported as missing.
    void methodSections_data()
    {
        QTest::addColumn<QString>("razdel");
        QTest::addColumn<QString>("begins"); // empty: a missing section
        QTest::addColumn<QString>("ends");
        const QString five = QStringLiteral("## 5а. Одобрение на материалите");
        // Section 5 takes its subsection 5.1 along and stops before 5а, so it ends with the same
        // words as 5.1 in the next row.
        QTest::newRow("5 with 5.1") << QStringLiteral("5") << QStringLiteral("## 5. Технология") << QStringLiteral("Остава в 5.1.");
        QTest::newRow("5.1") << QStringLiteral("5.1") << QStringLiteral("### 5.1 Шаблонът") << QStringLiteral("Остава в 5.1.");
        // Typed with the Latin letter; it has to find the heading with the Cyrillic one, which
        // looks the same.
        QTest::newRow("latin a") << QStringLiteral("5a") << five << QString();
        QTest::newRow("trailing dot") << QStringLiteral("5а.") << five << QString();
        QTest::newRow("spaces") << QStringLiteral(" 5а ") << five << QString();
        // Small and capital letters are told apart: 5А is reported as missing although 5а exists.
        QTest::newRow("capital А") << QStringLiteral("5А") << QString() << QString();
        QTest::newRow("99") << QStringLiteral("99") << QString() << QString();
    }

    void methodSections()
    {
        QFETCH(QString, razdel);
        QFETCH(QString, begins);
        QFETCH(QString, ends);
        DelegateBed bed;
        bed.root.writeFile(QStringLiteral("baza/01-metod-v4.md"), currentMethod().toUtf8());
        bed.methodRoots = {bed.root.path() + QStringLiteral("/baza")};
        const ToolResult r = bed.run("read_method", {{"razdel", razdel}});
        // A missing section is answered with the table of contents, so the caller can choose
        // again. Subsections are indented by two spaces, headings without a number are left out,
        // and the section is quoted as it was typed.
        if (begins.isEmpty()) {
            QVERIFY(r.isError);
            QCOMPARE(r.text, QStringLiteral("В метода няма раздел %1. Съдържанието:\n0 Шестте правила\n0а Видът на "
                                            "възлагането\n5 Технология на всяка позиция\n  5.1 Шаблонът на блока\n5а "
                                            "Одобрение на материалите")
                                 .arg(razdel));
            return;
        }
        QVERIFY2(!r.isError, qPrintable(r.text));
        QVERIFY2(r.text.startsWith(begins), qPrintable(r.text));
        if (!ends.isEmpty())
            QVERIFY2(r.text.endsWith(ends), qPrintable(r.text));
    }

    void methodContents()
    {
        DelegateBed bed;
        bed.root.writeFile(QStringLiteral("baza/references/01-metod-v4.md"), currentMethod().toUtf8());
        bed.methodRoots = {bed.root.path() + QStringLiteral("/baza")};
        // A section of nothing but spaces gives the contents, as a call without razdel does. Only
        // the detail and the title differ, since they repeat the spaces as given.
        const ToolResult r = bed.run("read_method", {{"razdel", "  "}});
        QVERIFY(r.text.startsWith(QStringLiteral("0 Шестте правила\n0а Видът на възлагането\n")));
        QCOMPARE(r.detail, QStringLiteral("раздел    · %1 знака").arg(r.text.size()));
        QCOMPARE(ReadMethodTool().title({{"razdel", "  "}}), QStringLiteral("Чете метода, раздел   "));
        QCOMPARE(ReadMethodTool().title({}), QStringLiteral("Чете метода (съдържание)"));
        QCOMPARE(bed.run("read_method", {}).detail, QStringLiteral("съдържание"));
        // A level-1 heading ends a section; the last section runs to the end.
        QCOMPARE(tp::methodSection(QStringLiteral("## 1. А\nа\n# Друго\nб"), QStringLiteral("1")),
                 QStringLiteral("## 1. А\nа"));
        // The line break at the end of the text is not part of the returned section.
        QCOMPARE(tp::methodSection(QStringLiteral("## 1. А\nа\n## 2. Б\nб\n"), QStringLiteral("2")),
                 QStringLiteral("## 2. Б\nб"));
    }
};

// Q_OBJECT stands in a .cpp file, so moc's output has to be included after the class, as the line
// below does.
ZMO_TEST(TestReadTools)
#include "tst_readtools.moc"
