/*
 * Checks how the agent reads long inputs and the order's own documents. An input is split by
 * ReadInputTool::parts and handed out one numbered part at a time, while read_document returns a
 * whole document or, for a chapter, one section picked by its number in an outline. The splitting
 * is tested directly and the rest through the fixture, with the full replies compared. Refusals
 * are checked by their wording too, since they tell the agent what to do next.
 */
#include "agent/ordertools/readtools.h"
#include "fixture.h"
#include "support/testmain.h"

#include <QTest>

class TestReadTools : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A part ends after the last line break that lies beyond the first 6000 characters and no
    // later than position 12000; without such a break it is cut at 12000. The numbers in the rows
    // are lengths in characters.
    void parts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("sizes");
        const QString x12000(12000, QChar(u'x'));
        QTest::newRow("exactly 12000") << x12000 << QList<int>{12000};
        QTest::newRow("12001 without breaks") << x12000 + QStringLiteral("y") << QList<int>{12000, 1};
        // The break is at index 7000 and stays with the first part, which makes 7001 characters
        // and leaves 6000 for the second.
        QTest::newRow("break after 6000")
            << QString(7000, QChar(u'a')) + QStringLiteral("\n") + QString(6000, QChar(u'b'))
            << QList<int>{7001, 6000};
        // The break at index 6000 is just too early to be used, as it would make the part too
        // short. The cut falls at 12000 and 13001 - 12000 = 1001 characters remain.
        QTest::newRow("break only within the first 6000")
            << QString(6000, QChar(u'a')) + QStringLiteral("\n") + QString(7000, QChar(u'b'))
            << QList<int>{12000, 1001};
        // A break right after 12000 characters is taken along, so a part can be 12001 characters
        // long.
        QTest::newRow("break at 12000")
            << x12000 + QStringLiteral("\n") + QStringLiteral("yy") << QList<int>{12001, 2};
        QTest::newRow("break just past 6000 counts")
            << QString(6001, QChar(u'a')) + QStringLiteral("\n") + QString(7000, QChar(u'b'))
            << QList<int>{6002, 7000};
        // Each block is 9999 letters and a newline. The second newline is at index 19999, out of
        // reach of the first part, so the cuts fall at 10000 each time, and the break at the very
        // end does not add an empty fourth part.
        QString three;
        for (int i = 0; i < 3; ++i)
            three += QString(9999, QChar(u'a' + i)) + QStringLiteral("\n");
        QTest::newRow("three parts at line ends") << three << QList<int>{10000, 10000, 10000};
    }
    // Joining the parts must give the text back exactly, so no character is lost or repeated at a
    // cut.
    void parts()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, sizes);
        const QStringList parts = ReadInputTool::parts(text);
        QList<int> got;
        for (const QString &p : parts)
            got << int(p.size());
        QCOMPARE(got, sizes);
        QCOMPARE(parts.join(QString()), text);
    }

    void readInput()
    {
        OrderToolsFixture f;
        // The text is 24001 bytes in UTF-8 but 12001 characters. Splitting by characters gives two
        // parts, the second being the single z.
        const QString text = QString(12000, QChar(u'ж')) + QStringLiteral("z");
        f.attach(QStringLiteral("f.txt"), text.toUtf8());

        // Without a part number the first part is returned.
        ToolResult r = f.run(QStringLiteral("read_input"), jsonObject(R"({"name":"f.txt"})"));
        QVERIFY2(!r.isError, qPrintable(r.text));
        QCOMPARE(r.text, QStringLiteral("„f.txt“ — част 1 от 2:\n\n") + text.left(12000)
                             + QStringLiteral("\n\n[Продължава в част 2.]"));
        QCOMPARE(r.detail, QStringLiteral("част 1 от 2 · 12000 знака"));

        // A part past the end gives the last one, without a continuation note;
        // a part of the name finds the input.
        r = f.run(QStringLiteral("read_input"), jsonObject(R"({"name":"F","part":5})"));
        // Part 5 of 2 becomes part 2, and the note about a continuation is missing because nothing
        // follows.
        QCOMPARE(r.text, QStringLiteral("„f.txt“ — част 2 от 2:\n\nz"));
        QCOMPARE(r.detail, QStringLiteral("част 2 от 2 · 1 знак"));
        // The number 1e12 does not fit in a 32-bit int, so it has to be limited before it is
        // narrowed. The detail also uses the singular form for one character.
        r = f.run(QStringLiteral("read_input"), jsonObject(R"({"name":"f","part":1e12})"));
        QCOMPARE(r.detail, QStringLiteral("част 2 от 2 · 1 знак"));
    }

    void readInputRefusals_data()
    {
        QTest::addColumn<QJsonObject>("record");
        QTest::addColumn<QString>("message");
        // Makes a record with the given status and no text behind it, which is enough to reach the
        // refusals without extracting a real file.
        const auto rec = [](const QString &status) {
            return QJsonObject{{"id", "i00000000000a"}, {"name", "скан.pdf"},
                               {"file", "входящи/скан.pdf"}, {"size", 10}, {"status", status}};
        };
        QTest::newRow("extracting") << rec("extracting")
                                    << "Текстът на „скан.pdf“ още се извлича — опитайте след малко.";
        QJsonObject failed = rec("error");
        failed.insert("error", "PDF файлът е защитен с парола.");
        QTest::newRow("failed") << failed
                                << "Текстът на „скан.pdf“ не може да се извлече: PDF файлът е защитен с парола.";
        // "ok" without a text file reads as an empty text.
        QTest::newRow("no text") << rec("ok")
                                 << "„скан.pdf“ няма текст (вероятно е сканиран или е изображение; "
                                    "фактура се гледа като картина с view_invoice, чертеж — с "
                                    "view_drawing).";
    }
    // The search word скан is a part of the file name, so the record is found and the message
    // depends on its status. The word договор matches nothing and gives another message for the
    // same order.
    void readInputRefusals()
    {
        QFETCH(QJsonObject, record);
        QFETCH(QString, message);
        OrderToolsFixture f;
        f.setInputRecords(QJsonArray{record});
        ToolResult r = f.run(QStringLiteral("read_input"), jsonObject(R"({"name":"скан"})"));
        QVERIFY(r.isError);
        QCOMPARE(r.text, message);
        r = f.run(QStringLiteral("read_input"), jsonObject(R"({"name":"договор"})"));
        QCOMPARE(r.text, QStringLiteral("Няма входящ документ „договор“. Вижте списъка с get_order."));
    }

    // A text made of white space alone counts as no text, although the file itself is not empty.
    void blankTextIsRefused()
    {
        OrderToolsFixture f;
        f.attach(QStringLiteral("празен.txt"), QByteArray(" \n\t\n"));
        const ToolResult r = f.run(QStringLiteral("read_input"), jsonObject(R"({"name":"празен.txt"})"));
        QVERIFY(r.isError);
        QVERIFY(r.text.startsWith(QStringLiteral("„празен.txt“ няма текст")));
    }

    // Asking for a section of a document that has none is an error, so the caller is not handed
    // the whole text in its place. Spaces around the document id are ignored.
    void plainDocument()
    {
        OrderToolsFixture f;
        ToolResult r = f.run(QStringLiteral("read_document"),
                             jsonObject(R"({"document":"params","section":"1"})"));
        QVERIFY(r.isError);
        QCOMPARE(r.text, QStringLiteral("„Параметри на поръчката“ няма раздели — section е само "
                                        "за главите на ТП."));
        r = f.run(QStringLiteral("read_document"), jsonObject(R"({"document":" params "})"));
        QVERIFY(!r.isError);
        QCOMPARE(r.text, QStringLiteral("„Параметри на поръчката“ (params), версия 1:\n\n")
                             + f.store->document(f.order, QStringLiteral("params")));
        QCOMPARE(r.detail, QStringLiteral("Параметри на поръчката · версия 1"));
    }

    // An unknown kind, a known kind without a version and an unwritten chapter get the same
    // answer, so the caller is sent to get_order in the three cases.
    void missingDocument_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("unknown kind") << "nope";
        QTest::newRow("no version yet") << "ksc";
        QTest::newRow("chapter not written") << "tp/glava-03";
    }
    void missingDocument()
    {
        QFETCH(QString, id);
        OrderToolsFixture f;
        // The space added to the id must be gone from the message, which shows that the id is
        // trimmed before it is used.
        const ToolResult r = f.run(QStringLiteral("read_document"),
                                   QJsonObject{{QStringLiteral("document"), id + QStringLiteral(" ")}});
        QVERIFY(r.isError);
        QCOMPARE(r.text, QStringLiteral("Няма документ „%1“. Документите на поръчката са в get_order.").arg(id));
    }

    void chapter()
    {
        OrderToolsFixture f;
        // The numbers at the right are the line numbers that the outline refers to. The CR LF
        // endings check that a pair counts as one line break.
        const QString text = QStringLiteral("# Организация\r\n"    // 1
                                            "увод\r\n"             // 2
                                            "## Екип\r\n"          // 3
                                            "текст\r\n"            // 4
                                            "## Техника\r\n"       // 5
                                            "### Кранове\r\n"      // 6
                                            "кран\r\n"             // 7
                                            "\r\n"                 // 8
                                            "## Срокове\r\n");     // 9
        QVERIFY(f.write(QStringLiteral("tp/glava-03"), text));
        const QString contents = QStringLiteral("3. Организация (#, редове 1–9)\n"
                                                "  3.1. Екип (##, редове 3–4)\n"
                                                "  3.2. Техника (##, редове 5–7)\n"
                                                "    3.2.1. Кранове (###, редове 6–7)\n"
                                                "  3.3. Срокове (##, редове 9–9)\n");

        ToolResult r = f.run(QStringLiteral("read_document"), jsonObject(R"({"document":"tp/glava-03"})"));
        QVERIFY(!r.isError);
        // The whole chapter is returned with its own line endings, unlike a single section. The
        // five sections in the detail include the chapter heading.
        QCOMPARE(r.text, QStringLiteral("„Глава 03“ (tp/glava-03), версия 1.\n\nСъдържание (номер, "
                                        "ниво, редове):\n") + contents
                             + QStringLiteral("\nТекст:\n\n") + text);
        QCOMPARE(r.detail, QStringLiteral("Глава 03 · версия 1 · 5 раздела"));

        r = f.run(QStringLiteral("read_document"),
                  jsonObject(R"({"document":"tp/glava-03","section":" 3.2 "})"));
        QVERIFY(!r.isError);
        // The section is put together again with plain newlines, so the carriage returns are gone
        // and no break follows the last line.
        QCOMPARE(r.text, QStringLiteral("„Глава 03“ (tp/glava-03), версия 1 — раздел 3.2. Техника "
                                        "(редове 5–7):\n\n## Техника\n### Кранове\nкран"));
        QCOMPARE(r.detail, QStringLiteral("Глава 03 · раздел 3.2. · версия 1"));

        r = f.run(QStringLiteral("read_document"),
                  jsonObject(R"({"document":"tp/glava-03","section":"3.4"})"));
        QVERIFY(r.isError);
        // The refusal repeats the outline, so the caller can pick an existing number without
        // reading the chapter again.
        QCOMPARE(r.text, QStringLiteral("В „Глава 03“ няма раздел 3.4. Разделите са:\n") + contents);
    }

    // Old Mac line breaks (a lone CR) count as line breaks when a section
    // is cut out, as they do for the outline.
    void sectionOfTextWithLoneCarriageReturns()
    {
        OrderToolsFixture f;
        QVERIFY(f.write(QStringLiteral("tp/glava-03"),
                        QStringLiteral("# Организация\r## Екип\rиме\r## Техника\rкран")));
        const ToolResult r = f.run(QStringLiteral("read_document"),
                                   jsonObject(R"({"document":"tp/glava-03","section":"3.2"})"));
        QVERIFY2(!r.isError, qPrintable(r.text));
        QVERIFY2(r.text.endsWith(QStringLiteral("(редове 4–5):\n\n## Техника\nкран")), qPrintable(r.text));
    }

    void chapterWithoutHeadings()
    {
        OrderToolsFixture f;
        // The chapter id need not end in a number: xy goes into the title as it is. A text without
        // headings is still returned, with a note in place of the outline and a count of 0.
        QVERIFY(f.write(QStringLiteral("tp/glava-xy"), QStringLiteral("само текст")));
        const ToolResult r =
            f.run(QStringLiteral("read_document"), jsonObject(R"({"document":"tp/glava-xy"})"));
        QCOMPARE(r.text, QStringLiteral("„Глава xy“ (tp/glava-xy), версия 1.\n\nСъдържание (номер, "
                                        "ниво, редове):\n— няма заглавия\n\nТекст:\n\nсамо текст"));
        QCOMPARE(r.detail, QStringLiteral("Глава xy · версия 1 · 0 раздела"));
    }
};

ZMO_TEST(TestReadTools)
#include "tst_readtools.moc"
