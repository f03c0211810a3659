/*
 * Runs the check of a finished .docx proposal on small documents built in memory, and tests its
 * helpers for the report, the word list and the excerpts. Most document tests pass a fragment of
 * body XML to check(), which packs it, writes it to a temporary folder and returns the findings of
 * proveri. The tests then compare kind, severity, place and text, often including the order,
 * because findings of several checks land in one list. The helper tests call otchet, chetiSpisak,
 * izraz and izvadka directly.
 */
#include "docxfixture.h"

#include "core/fileio.h"
#include "domains/tp/checks/document/p5.h"
#include "domains/tp/checks/document/text.h"
#include "support/testmain.h"

#include <QTemporaryDir>
#include <QTest>

using docxfixture::p;

class TestWholeDocumentCheck : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Writing to the same name again replaces the earlier file. A failed write ends the program at
    // once, since the checks after it would be judging a missing or old document.
    QString put(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        if (!writeFileViaTemp(path, bytes))
            qFatal("fixture not written: %s", qPrintable(path));
        return path;
    }

    // The body gets a contents field, so that the form check has nothing to
    // say about it.
    tp::p5::Rezultat check(const QString &body)
    {
        // The contents field goes after the body, so it cannot shift the headings that the place
        // labels depend on.
        tp::p5::Vhod vhod;
        const QString toc = QStringLiteral("<w:p><w:r><w:instrText xml:space=\"preserve\"> TOC \\o \"1-3\" "
                                           "</w:instrText></w:r></w:p>");
        vhod.docx = put(QStringLiteral("tp.docx"), docxfixture::docx(body + toc));
        return tp::p5::proveri(vhod);
    }

private Q_SLOTS:
    // Two reasons are told apart. A path with no file gives "не се отваря"; a file that exists but
    // is plain text, empty or a package without the main part gives "няма word/document.xml".
    void unreadable_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");
        const QString notDocx = QStringLiteral("файлът не се отваря като .docx");
        QTest::newRow("missing file") << QString() << QByteArray() << notDocx;
        QTest::newRow("not a zip") << QStringLiteral("a.docx") << QByteArray("plain text, no package")
                                   << QStringLiteral("няма word/document.xml");
        QTest::newRow("empty file") << QStringLiteral("b.docx") << QByteArray() << QStringLiteral("няма word/document.xml");
        QTest::newRow("no document part")
            << QStringLiteral("c.docx")
            << docxfixture::zip({{QStringLiteral("word/styles.xml"), QByteArray("<w:styles/>")}})
            << QStringLiteral("няма word/document.xml");
    }

    // An unreadable proposal gives only the reason; no check runs.
    void unreadable()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        tp::p5::Vhod vhod;
        // An empty name stands for the missing file: nothing is written and the path points to
        // nowhere.
        vhod.docx = name.isEmpty() ? m_dir.filePath(QStringLiteral("missing.docx")) : put(name, bytes);
        const tp::p5::Rezultat r = tp::p5::proveri(vhod);
        QCOMPARE(r.greshkaDocx, error);
        QVERIFY(r.nahodki.isEmpty());
        QCOMPARE(r.greshki(), 0);
        QCOMPARE(r.vnimanie(), 0);
    }

    void designationAfterHeading()
    {
        // The paragraph is a full sentence because the finding quotes it whole after the
        // explanation.
        const QString line = QStringLiteral("Строителството се изпълнява от [УЧАСТНИК] със собствени сили и техника.");
        const tp::p5::Rezultat r = check(p(QStringLiteral("Организация"), QStringLiteral("Heading1")) + p(line));
        QVERIFY(r.greshkaDocx.isEmpty());
        // The heading is no technology heading: the technology check, which
        // runs later, asks for one.
        QCOMPARE(r.nahodki.size(), 2);
        QCOMPARE(r.nahodki.last().vid, QStringLiteral("Технологии"));
        const tp::p5::Nahodka &n = r.nahodki.first();
        QCOMPARE(n.vid, QStringLiteral("Обозначение от базата"));
        QCOMPARE(n.tezhest, QStringLiteral("ГРЕШКА"));
        QVERIFY(n.greshka());
        QCOMPARE(n.kade, QStringLiteral("текст, след „Организация“"));
        QCOMPARE(n.tekst, QStringLiteral("„[УЧАСТНИК]“ не е заменено с данните на поръчката: ") + line);
        // The designation is the one error; the request for a technology heading counts as the one
        // item for review.
        QCOMPARE(r.greshki(), 1);
        QCOMPARE(r.vnimanie(), 1);
    }

    // A designation is a listed word in capitals inside square brackets, alone or in a phrase,
    // with an optional number after a space. Rows with an empty list are near misses that must
    // give no finding.
    void designations_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("with a number") << QStringLiteral("обект [ОБЕКТ 2] тук")
                                       << QStringList{QStringLiteral("[ОБЕКТ 2]")};
        QTest::newRow("phrase") << QStringLiteral("[ИМЕ НА ОБЕКТ] и [ДДС №]")
                                << QStringList{QStringLiteral("[ИМЕ НА ОБЕКТ]"), QStringLiteral("[ДДС №]")};
        QTest::newRow("lower case") << QStringLiteral("[обект]") << QStringList();
        QTest::newRow("number without space") << QStringLiteral("[ОБЕКТ2]") << QStringList();
        // ИМЕНА starts like the listed ИМЕ, so a match on the beginning of the word would be
        // wrong.
        QTest::newRow("word outside the list") << QStringLiteral("[ИМЕНА]") << QStringList();
    }

    void designations()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, found);
        // The paragraph stands with no heading at all, and in that case no technology finding is
        // added, so the whole list can be compared with the expected designations.
        const tp::p5::Rezultat r = check(p(text));
        QStringList quoted;
        // Takes the part before the first closing quote and drops the opening one: "„[ОБЕКТ 2]“ не
        // е заменено…" becomes "[ОБЕКТ 2]".
        for (const tp::p5::Nahodka &n : r.nahodki)
            quoted << n.tekst.section(QStringLiteral("“"), 0, 0).mid(1);
        QCOMPARE(quoted, found);
    }

    // Place labels: the last heading of the part (cut to 50), then the
    // text box, content control and table marks; paragraphs under
    // mc:Fallback and table-of-contents entries are not read.
    void placeLabels()
    {
        // Sixty letters, so that the label shows the cut at 50.
        const QString longHeading = QString(60, QChar(u'Ж'));
        // The order of the parts is the test. The first paragraph has no heading before it, the
        // long heading then replaces the title, and the blank Heading3 does not replace the long
        // one. The style names heading2 and Заглавие1 also count as headings. Each readable
        // paragraph holds a designation so that it reports its place.
        const QString body =
            p(QStringLiteral("[ОБЕКТ] преди заглавие"))
            + p(QStringLiteral("Заглавие на документа"), QStringLiteral("Title"))
            + p(longHeading, QStringLiteral("heading2"))
            + p(QStringLiteral("   "), QStringLiteral("Heading3"))
            + QStringLiteral("<w:tbl><w:tr><w:tc><w:sdt><w:sdtContent>%1</w:sdtContent></w:sdt></w:tc></w:tr></w:tbl>")
                  .arg(p(QStringLiteral("[ОБЕКТ] в таблица")))
            + QStringLiteral("<w:p><w:r><mc:AlternateContent><mc:Choice><w:txbxContent>%1</w:txbxContent>"
                             "</mc:Choice><mc:Fallback><w:txbxContent>%2</w:txbxContent></mc:Fallback>"
                             "</mc:AlternateContent></w:r></w:p>")
                  .arg(p(QStringLiteral("[ОБЕКТ] в кутия")), p(QStringLiteral("[ОБЕКТ] резервно")))
            + p(QStringLiteral("[ОБЕКТ] в съдържанието"), QStringLiteral("TOC1"))
            + p(QStringLiteral("[ОБЕКТ] Глава"), QStringLiteral("Заглавие1"));
        const tp::p5::Rezultat r = check(body);
        QStringList places;
        for (const tp::p5::Nahodka &n : r.nahodki)
            places << n.kade;
        const QString after = QStringLiteral("текст, след „%1“").arg(longHeading.left(50));
        // Designations come first, in document order, and the findings of the other checks follow.
        // The last heading contains a designation itself and is labelled with its own text, so a
        // heading becomes the current one before it is checked. The content control mark precedes
        // the table mark although the control lies inside the table.
        QCOMPARE(places, (QStringList{QStringLiteral("текст"),
                                      after + QStringLiteral(" (поле/content control) (таблица)"),
                                      after, after, // the anchor paragraph holds both boxes' text
                                      after + QStringLiteral(" (текстова кутия)"),
                                      QStringLiteral("текст, след „[ОБЕКТ] Глава“"),
                                      after,                          // the blank Heading3: "Празно заглавие"
                                      QStringLiteral("документ"), // no technology heading: "Технологии"
                                      QStringLiteral("каре")}));  // the one-cell table: "Общо каре"
    }

    void report()
    {
        // With no findings the report is the title and the two totals, without tables. The title
        // takes the file name and leaves out the folder.
        tp::p5::Rezultat empty;
        QCOMPARE(tp::p5::otchet(empty, QStringLiteral("/a/tp.docx")),
                 QStringLiteral("# Проверка на „tp.docx“\n\nГрешки: 0 · за преглед: 0\n"));

        tp::p5::Rezultat r;
        // The first finding has a severity that is neither of the known ones: it is counted for
        // review and printed under ВНИМАНИЕ. Its bars must be escaped, or they would split the
        // table cells.
        r.nahodki << tp::p5::Nahodka{QStringLiteral("В"), QStringLiteral("ДРУГО"), QStringLiteral("к|1"),
                                     QStringLiteral("а|б")}
                  << tp::p5::Nahodka{QStringLiteral("Г"), QStringLiteral("ГРЕШКА"), QStringLiteral("к2"),
                                     QStringLiteral("в")};
        r.akti << QStringLiteral("ЗУТ");
        const QString text = tp::p5::otchet(r, QStringLiteral("tp.docx"));
        // The first ten lines of the report. The error was added second but its table comes first.
        QCOMPARE(text.section(QLatin1Char('\n'), 0, 9),
                 QStringLiteral("# Проверка на „tp.docx“\n\nГрешки: 1 · за преглед: 1\n\n## ГРЕШКА\n\n"
                                "| Вид | Къде | Текст |\n|---|---|---|\n| Г | к2 | в |\n"));
        QVERIFY(text.contains(QStringLiteral("## ВНИМАНИЕ\n\n| Вид | Къде | Текст |\n|---|---|---|\n"
                                             "| В | к\\|1 | а\\|б |\n\n## Цитирани нормативни актове")));
        // Nothing of a quoted text turns into markup of the report.
        r.nahodki = {tp::p5::Nahodka{QStringLiteral("В"), QStringLiteral("ГРЕШКА"), QStringLiteral("след „<b>x</b>“"),
                                     QStringLiteral("![снимка](a.png)\nред \\ [връзка](http://x)")}};
        // A line break inside the text becomes a space, because a table row has to stay on one
        // line. Backslashes, square brackets and angle brackets get a backslash in front.
        QVERIFY(tp::p5::otchet(r, QStringLiteral("tp.docx"))
                    .contains(QStringLiteral("| В | след „\\<b\\>x\\</b\\>“ | !\\[снимка\\](a.png) ред \\\\ "
                                             "\\[връзка\\](http://x) |\n")));
        // This is the report made before the findings were replaced; the cited acts close it,
        // after the tables.
        QVERIFY(text.endsWith(QStringLiteral("\n\n- ЗУТ")));
    }

    // Trimmed entries, no empty lines, no lines that begin with "#".
    void wordList()
    {
        const QString path = put(QStringLiteral("spisak.txt"), "  дума  \n\n# бележка\n  # запис\nкрай\r\n");
        // The "#" is looked for before trimming: "# бележка" is a comment, while the indented "  #
        // запис" is an entry and loses just its blanks. The Windows line end after the last word
        // is trimmed as well.
        QCOMPARE(tp::p5::chetiSpisak(path),
                 (QStringList{QStringLiteral("дума"), QStringLiteral("# запис"), QStringLiteral("край")}));
        // No path and a path without a file both give an empty list and not an error.
        QVERIFY(tp::p5::chetiSpisak(QString()).isEmpty());
        QVERIFY(tp::p5::chetiSpisak(m_dir.filePath(QStringLiteral("none.txt"))).isEmpty());
    }

    // The excerpt keeps up to 40 characters on each side of the match and marks a side with "…"
    // only where text was cut off.
    void excerpt_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("at");
        QTest::addColumn<QString>("expected");
        const QString a40 = QString(40, QChar(u'а'));
        // Of the 10 letters before X nothing is lost, so there is no mark in front. Of the 189
        // after it 40 stay and the mark follows.
        QTest::newRow("start inside the width") << QString(10, QChar(u'б')) + QStringLiteral("X") + QString(189, QChar(u'в'))
                                                << 10 << QString(10, QChar(u'б')) + QStringLiteral("X") + QString(40, QChar(u'в')) + QStringLiteral("…");
        QTest::newRow("exactly the width each side") << a40 + QStringLiteral("X") + a40 << 40
                                                     << a40 + QStringLiteral("X") + a40;
        // X is at 41, so the cut starts at 1 and drops the letter. The 40 characters kept are
        // blanks and are trimmed, which leaves the mark right before X.
        QTest::newRow("blanks at the cut") << QStringLiteral("ъ") + QString(40, QChar(u' ')) + QStringLiteral("X")
                                           << 41 << QStringLiteral("…X");
    }

    void excerpt()
    {
        QFETCH(QString, text);
        QFETCH(int, at);
        QFETCH(QString, expected);
        const QRegularExpressionMatch m = tp::p5::izraz(QStringLiteral("X")).match(text);
        // Makes sure the match lies where the row says, so that a wrong excerpt cannot come from a
        // wrong position.
        QCOMPARE(m.capturedStart(), at);
        QCOMPARE(tp::p5::izvadka(text, m, 40), expected);
    }
};

ZMO_TEST(TestWholeDocumentCheck)

#include "tst_p5.moc"
