/*
 * Runs two tools, classify_tp_files and write_tp_analysis, with JSON arguments against a test
 * order, then compares the reply and the document stored afterwards. Small builders make the
 * arguments, so a test spells out just the values it is about. Both tools work on one document:
 * classification records the kind of an attached file, and an analysis is refused while an
 * attached file has no kind. The recorded kinds also decide whether analysis 3 is required or
 * refused. Calls that are refused must leave the version number where it was, which is why
 * bed.version() is often checked next to the reply text.
 */
#include "analizbed.h"
#include "domains/tp/assembly/bidanalysis.h"
#include "support/testmain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace tp::analiz;

namespace analiztools {

// The quotes in the tests are cut from these two texts, so a change of wording here can turn an
// accepted quote into a rejected one. The typographic quotation marks and the line breaks matter:
// some quotes leave them out on purpose and must still be found.
const QByteArray kTpText = "ТЕХНИЧЕСКО ПРЕДЛОЖЕНИЕ\nза изпълнение на „Ремонт на път III-5“\nОбща част, раздел 1\n";
const QByteArray kTsText = "ТЕХНИЧЕСКА СПЕЦИФИКАЦИЯ 2014 г.\nАгенция „Пътна инфраструктура“\n";

// The file is named either by its file name or by the id that attach returns; classifyRecords uses
// both forms.
QJsonObject item(const QString &fayl, const QString &vid, const QString &citat)
{
    return {{"fayl", fayl}, {"vid", vid}, {"citat", citat}};
}

// The list sits under "fajlove" while the key inside an item is "fayl". The two spellings differ
// and both are what the tool is given, so they must not be made alike.
QJsonObject classify(const QList<QJsonObject> &items)
{
    QJsonArray list;
    for (const QJsonObject &i : items)
        list.append(i);
    return {{"fajlove", list}};
}

// The severity is fixed at "средна", and completeSet counts on it when it expects "1 със средна
// тежест". There is no "risk" key, so the tests that write such a finding also show that the field
// may be left out.
QJsonObject finding(const QString &title, const QString &kade = QStringLiteral("ТП, т. 2; документацията, т. 4"))
{
    return {{"zaglavie", title}, {"tezhest", "средна"}, {"kade", kade},
            {"sashtnost", "„60 дни“ срещу „90 дни“"}, {"preporaka", "Да се уеднакви срокът."}};
}

// With clean at 0 the "chisti" key is left out altogether instead of being an empty list. An
// analysis without findings therefore needs clean of at least 1 to be accepted; analysis(3, {}, 1)
// is the smallest such argument.
QJsonObject analysis(int n, const QList<QJsonObject> &findings, int clean = 0)
{
    QJsonArray list;
    for (const QJsonObject &f : findings)
        list.append(f);
    QJsonObject in{{"analiz", n}, {"obhvat", "ТП срещу графика"}, {"etalon", "Документацията"}, {"nahodki", list}};
    if (clean > 0) {
        QJsonArray checks;
        for (int i = 0; i < clean; ++i)
            checks.append(QJsonObject{{"proverka", QStringLiteral("Проверка %1").arg(i + 1)}, {"rezultat", "наред"}});
        in.insert("chisti", checks);
    }
    return in;
}

// An order with tp.txt and ts.txt attached, tp.txt classified.
struct Classified : AnalizBed
{
    // Leaves ts.txt unclassified on purpose, so a test can start from the half-done state. The
    // document is at version 1 afterwards. A failed call is just printed as a warning, and the
    // test goes on to fail at its own checks.
    Classified()
    {
        attach(QStringLiteral("tp.txt"), kTpText);
        attach(QStringLiteral("ts.txt"), kTsText);
        const ToolResult r = run(QStringLiteral("classify_tp_files"),
                                 classify({item("tp.txt", "техническо предложение", "Техническо предложение за изпълнение")}));
        if (r.isError)
            qWarning("%s", qPrintable(r.text));
    }
};

} // namespace analiztools

using namespace analiztools;

// Each test makes its own bed, so the tests share no order or document and don't depend on the
// sequence they run in.
class TestAnalizTools : public QObject
{
    Q_OBJECT

private slots:
    void classifyNeedsInputs()
    {
        AnalizBed bed;
        // The quote is twelve letters long, so its length gives no ground for refusal; the reply
        // is about the order having no files.
        const ToolResult r = bed.run("classify_tp_files", classify({item("a.txt", "друго", "абвгдежзийкл")}));
        QVERIFY(r.isError);
        QCOMPARE(r.text, QStringLiteral("По поръчката няма качени файлове."));
    }

    // Each item is proven by a quote from the file's text; a file without
    // text is taken on the model's word, but never as the road agency's
    // technical conditions.
    void classifyProof_data()
    {
        // An empty refusal means the item must be accepted. Otherwise the column holds the message
        // for that one file, without the list dash that the reply puts before it.
        QTest::addColumn<QString>("fayl");
        QTest::addColumn<QString>("vid");
        QTest::addColumn<QString>("citat");
        QTest::addColumn<QString>("refusal");
        // The file name has blanks around it, and the quote differs from the text in letter case,
        // runs of spaces, a CRLF and a dash where the text has an opening quotation mark. The item
        // is still accepted, so neither the name nor the quote is compared character by character.
        QTest::newRow("case, spacing, punctuation, line breaks")
            << " tp.txt " << "техническо предложение" << "техническо   предложение\r\nЗА ИЗПЪЛНЕНИЕ на - Ремонт на път" << "";
        QTest::newRow("absent")
            << "tp.txt" << "техническо предложение" << "Линеен календарен график"
            << "„tp.txt“: цитатът не е в съдържанието на файла — отвори го с read_input и препиши откъс дословно (поне 12 знака)";
        // Fifteen characters long, but just three of them are digits and none is a letter. It gets
        // the same message as a quote that is absent, so padding with dots and spaces doesn't help
        // to reach the 12.
        QTest::newRow("few letters and digits")
            << "tp.txt" << "друго" << "1 .. 1 .. 1 ..."
            << "„tp.txt“: цитатът не е в съдържанието на файла — отвори го с read_input и препиши откъс дословно (поне 12 знака)";
        // The quote does occur in tp.txt, so the refusal comes from the name alone: letter case
        // counts in file names, unlike in quotes.
        QTest::newRow("no such file")
            << "TP.txt" << "друго" << "Обща част, раздел 1" << "„TP.txt“: няма такъв качен файл";
        QTest::newRow("no text, other kind") << "scan.pdf" << "линеен график" << "каквото и да е" << "";
        // Same file and same quote as the row before; the kind alone turns acceptance into
        // refusal.
        QTest::newRow("no text as the road agency's")
            << "scan.pdf" << "ТС на АПИ" << "каквото и да е"
            << "„scan.pdf“: от файла няма извлечен текст — не може да се приеме за ТС на АПИ и с него не се сравнява";
    }
    void classifyProof()
    {
        QFETCH(QString, fayl);
        QFETCH(QString, vid);
        QFETCH(QString, citat);
        QFETCH(QString, refusal);
        AnalizBed bed;
        bed.attach("tp.txt", kTpText);
        bed.attach("scan.pdf", "not a pdf");
        // Makes sure first that the store really gives no text for scan.pdf. If it did, the two
        // "no text" rows would be testing the quote check instead.
        QString status;
        QCOMPARE(bed.store->inputText(bed.order, bed.store->findInput(bed.order, "scan.pdf").value("id").toString(), &status),
                 QString());
        const ToolResult r = bed.run("classify_tp_files", classify({item(fayl, vid, citat)}));
        if (refusal.isEmpty()) {
            QVERIFY2(!r.isError, qPrintable(r.text));
            QCOMPARE(parse(bed.doc()).dokumenti.size(), 1);
            QCOMPARE(parse(bed.doc()).dokumenti.at(0).vid, vid);
            QVERIFY(!r.text.contains("Не са приети"));
        } else {
            QVERIFY(r.isError);
            // A call whose single item is rejected writes no document at all, so the version stays
            // 0.
            QCOMPARE(bed.version(), 0);
            // With nothing recognised the list still prints one bare "- " line. Just the beginning
            // is compared, because the names of the files still left follow it.
            QVERIFY2(r.text.startsWith("Разпознати документи (0):\n- \nНе са приети:\n- " + refusal + "\nОстават неразпознати: "),
                     qPrintable(r.text));
        }
    }

    // The recorded files follow the inputs; a later item for the same file
    // wins when accepted; reclassifying keeps the analyses.
    void classifyRecords()
    {
        AnalizBed bed;
        bed.attach("a.txt", "Първи файл с дълъг текст за цитиране");
        const QString bId = bed.attach("b.txt", "Втори файл с дълъг текст за цитиране");
        bed.attach("c.txt", "Трети файл с дълъг текст за цитиране");
        // Four items for two files, traced in order: c.txt becomes "друго", a.txt becomes "ценови
        // анализи" and is then overridden by "ценово предложение", and the last c.txt item fails
        // on its quote, so c.txt keeps "друго". The reply lists a.txt before c.txt, the order of
        // attaching and not of the items.
        ToolResult r = bed.run("classify_tp_files",
                               classify({item("c.txt", "друго", "Трети файл с дълъг"),
                                         item("a.txt", "ценови анализи", "Първи файл с дълъг"),
                                         item("a.txt", "ценово предложение", "Първи файл с дълъг текст"),
                                         item("c.txt", "линеен график", "Няма го в третия файл")}));
        QVERIFY(!r.isError);
        QVERIFY2(r.text.startsWith("Разпознати документи (2):\n- a.txt — ценово предложение\n- c.txt — друго\nНе са приети:\n- „c.txt“: цитатът"),
                 qPrintable(r.text));
        QVERIFY(r.text.endsWith("\nОстават неразпознати: b.txt. Докато има неразпознат файл, анализ не се записва."));
        QCOMPARE(r.detail, QStringLiteral("2 разпознати · остава 1"));
        QCOMPARE(r.lines, QStringList({"a.txt — ценово предложение", "c.txt — друго"}));
        // One call makes one version, however many items it carries.
        QCOMPARE(bed.version(), 1);

        // By id; the last input left gives the closing sentence.
        r = bed.run("classify_tp_files", classify({item(bId, "ТС на АПИ", "Втори файл с дълъг текст")}));
        QVERIFY(r.text.endsWith("\nВсички качени файлове са разпознати. Техническата спецификация на АПИ е качена („b.txt“) — правят се анализ 1, 2 и 3."));
        QCOMPARE(r.detail, QStringLiteral("3 разпознати · има ТС на АПИ"));
        // Written at this point so that the reclassification below has an analysis it could lose.
        QVERIFY(!bed.run("write_tp_analysis", analysis(1, {finding("Срокът")})).isError);

        // Another kind replaces the recorded file; the analysis stays. A
        // rejected later item leaves the earlier recording.
        r = bed.run("classify_tp_files", classify({item("b.txt", "друго", "Втори файл с дълъг текст"),
                                                   item("b.txt", "линеен график", "не е в текста на файла")}));
        QVERIFY(!r.isError);
        // Once b.txt is no longer "ТС на АПИ", the set of needed analyses shrinks from three to
        // two, and the closing sentence changes with it.
        QVERIFY(r.text.endsWith("\nВсички качени файлове са разпознати. Техническа спецификация на АПИ няма сред тях — правят се анализ 1 и 2; анализ 3 не се прави и не се споменава като пропуск."));
        const Analiz a = parse(bed.doc());
        // Still three documents: b.txt was replaced at its own position, index 1, and not added a
        // second time.
        QCOMPARE(a.dokumenti.size(), 3);
        QCOMPARE(a.dokumenti.at(1).vid, QStringLiteral("друго"));
        QVERIFY(a.chast(1));
        QCOMPARE(a.chast(1)->nahodki.at(0).zaglavie, QStringLiteral("Срокът"));

        // Everything rejected with files recorded before: no error, the same
        // text (which the store keeps as it is).
        const int before = bed.version();
        r = bed.run("classify_tp_files", classify({item("a.txt", "друго", "не е в текста на файла")}));
        QVERIFY(!r.isError);
        QVERIFY(r.text.startsWith("Разпознати документи (3):\n- a.txt — ценово предложение\n- b.txt — друго\n- c.txt — друго\nНе са приети:"));
        QCOMPARE(bed.version(), before);
    }

    // The sentence is 33 characters long, so twelve of them give 396 and the quote takes the first
    // 300. The whole quote is accepted, but what is stored is its first 200 characters with white
    // space simplified: six full sentences (198) and two letters of the seventh.
    void quoteStoredCut()
    {
        AnalizBed bed;
        const QString text = QString("Дълъг текст на файла номер едно. ").repeated(12);
        bed.attach("a.txt", text.toUtf8());
        const QString quote = text.left(300);
        QVERIFY(!bed.run("classify_tp_files", classify({item("a.txt", "друго", quote)})).isError);
        QCOMPARE(parse(bed.doc()).dokumenti.at(0).citat, quote.simplified().left(200));
    }

    void analysisWaitsForClassification()
    {
        Classified bed;
        // Analysis 3 would also be refused because no "ТС на АПИ" is recorded. The reply speaks of
        // the unclassified file instead, so that check comes first.
        const ToolResult r = bed.run("write_tp_analysis", analysis(3, {}, 1));
        QVERIFY(r.isError);
        QCOMPARE(r.text, QStringLiteral("Анализът не е записан: първо разпознай качените документи (classify_tp_files) — "
                                        "по съдържанието им, не по името. Неразпознати: ts.txt."));
        // The one version comes from the classification made in the bed's constructor; the refused
        // analysis adds none.
        QCOMPARE(bed.version(), 1);
    }

    void thirdNeedsTheRoadAgencyConditions()
    {
        AnalizBed bed; // no inputs at all: 1 and 2 may be written, 3 may not
        QVERIFY(!bed.run("write_tp_analysis", analysis(1, {}, 1)).isError);
        // A finding is given here so that the refusal can't be taken for the one about an empty
        // analysis.
        const ToolResult r = bed.run("write_tp_analysis", analysis(3, {finding("Х")}));
        QVERIFY(r.isError);
        QVERIFY(r.text.startsWith("Анализ 3 не се прави: сред качените документи няма разпознат като Техническа "
                                  "спецификация на АПИ. Сравнение с нея се прави само когато потребителят я е качил"));
    }

    // What a call is refused for, all messages together, in finding order.
    void refusals_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("text");
        // The common tail of the expected messages. The id of the finding, or the name of the
        // field for the scope and the standard, is put in front of it.
        const QString guard = QStringLiteral(": ред в текста започва като поле или заглавие („Къде:“, „#“…) — преформулирай го");
        QTest::newRow("empty analysis")
            << QByteArray("{\"analiz\":1,\"obhvat\":\"о\",\"etalon\":\"е\",\"nahodki\":[]}")
            << "Анализът не е записан:\n- без констатации трябва да е казано какво е проверено (chisti) — празен анализ не е анализ";
        // The title begins with "#" and the substance has "Риск:" in mid-line, yet a single
        // message is expected. It comes from "kade", where the line break puts "Риск:" at the
        // start of a line. The prefix is Д because this is analysis 2.
        QTest::newRow("a field line inside kade")
            << QByteArray("{\"analiz\":2,\"obhvat\":\"о\",\"etalon\":\"е\",\"nahodki\":["
                          "{\"zaglavie\":\"# заглавието може\",\"tezhest\":\"ниска\",\"kade\":\"т. 1\\nРиск: голям\",\"sashtnost\":\"с Риск: в средата\",\"preporaka\":\"п\"}]}")
            << "Анализът не е записан:\n- Д-01" + guard;
        // The first finding is in order and gets no message. The second breaks the rule in two
        // fields and is named twice, once for each; the three blanks before "#" don't hide it.
        QTest::newRow("two fields, two findings, then empty")
            << QByteArray("{\"analiz\":1,\"obhvat\":\"о\",\"etalon\":\"е\",\"nahodki\":["
                          "{\"zaglavie\":\"а\",\"tezhest\":\"ниска\",\"kade\":\"к\",\"sashtnost\":\"с\",\"preporaka\":\"п\"},"
                          "{\"zaglavie\":\"б\",\"tezhest\":\"ниска\",\"kade\":\"к\\n   # глава\",\"sashtnost\":\"с\",\"preporaka\":\"Препоръка: друга\"}]}")
            << "Анализът не е записан:\n- В-02" + guard + "\n- В-02" + guard;
        // JSON turns the escape into a real no-break space, so the label isn't the first character
        // of its line. It must be caught as if an ordinary blank stood there.
        QTest::newRow("a label after a no-break space")
            << QByteArray("{\"analiz\":1,\"obhvat\":\"о\",\"etalon\":\"е\",\"nahodki\":[{\"zaglavie\":\"а\",\"tezhest\":\"ниска\","
                          "\"kade\":\"к\",\"sashtnost\":\"с\",\"risk\":\"р\\n\\u00a0Тежест: висока\",\"preporaka\":\"п\"}]}")
            << "Анализът не е записан:\n- В-01" + guard;
        // The scope and the standard belong to no finding, so their messages carry the field's
        // name instead of an id. The check without a "rezultat" adds no message.
        QTest::newRow("a part heading in the scope")
            << QByteArray("{\"analiz\":1,\"obhvat\":\"ТП\\n## Анализ 2\",\"etalon\":\"е\\nТежест: висока\",\"nahodki\":[],\"chisti\":[{\"proverka\":\"х\"}]}")
            << "Анализът не е записан:\n- Обхват" + guard + "\n- Еталон" + guard;
    }
    void refusals()
    {
        QFETCH(QByteArray, input);
        QFETCH(QString, text);
        AnalizBed bed;
        const ToolResult r = bed.run("write_tp_analysis", input.constData());
        QVERIFY(r.isError);
        // The entire reply is compared, so an extra, missing or reordered message fails the row as
        // well.
        QCOMPARE(r.text, text);
        QCOMPARE(bed.version(), 0);
    }

    // A substance of white space passes the schema and is refused by the
    // document's own check; nothing is written.
    void blankFieldRefusedByTheDocument()
    {
        AnalizBed bed;
        // insert replaces the value already under the key, so the other fields stay valid and the
        // blank one is the sole cause of refusal.
        QJsonObject f = finding("Х");
        f.insert("sashtnost", "   ");
        const ToolResult r = bed.run("write_tp_analysis", analysis(1, {f}));
        QVERIFY(r.isError);
        QVERIFY2(r.text.contains("В-01: липсва „Къде“, „Същност“ или „Препоръка“."), qPrintable(r.text));
        QCOMPARE(bed.version(), 0);
    }

    // Ids are padded to two digits and simply grow beyond that: Д-09, Д-10, Д-100. The document
    // keeps each of the 100 findings and the full title, while the reply to the chat is shortened.
    void numberingAndReport()
    {
        AnalizBed bed;
        QList<QJsonObject> many;
        // Just the first title is overlong, 150 letters, to tell what is stored from what is
        // shown.
        for (int i = 1; i <= 100; ++i)
            many << finding(i == 1 ? QString(150, QChar(u'д')) : QStringLiteral("Констатация %1").arg(i));
        ToolResult r = bed.run("write_tp_analysis", analysis(2, many, 2));
        QVERIFY2(!r.isError, qPrintable(r.text));
        const Chast *d = parse(bed.doc()).chast(2);
        QVERIFY(d);
        QCOMPARE(d->nahodki.size(), 100);
        QCOMPARE(d->nahodki.at(8).id, QStringLiteral("Д-09"));
        QCOMPARE(d->nahodki.at(9).id, QStringLiteral("Д-10"));
        QCOMPARE(d->nahodki.at(99).id, QStringLiteral("Д-100"));
        QCOMPARE(d->nahodki.at(0).zaglavie.size(), 150);
        // Eight lines are shown out of 100 findings, and the first title is cut from 150 to 110
        // letters after its id and severity.
        QCOMPARE(r.lines.size(), 8);
        QCOMPARE(r.lines.at(0), QStringLiteral("Д-01 (средна): ") + QString(110, QChar(u'д')));
        QCOMPARE(r.text, QStringLiteral("Анализ 2 „Противоречия с документацията на поръчката“ е записан: 100 констатации, "
                                        "2 проверки без противоречия.\nОстават: анализ 1 — вътрешни противоречия в офертата."));
        QCOMPARE(r.detail, QStringLiteral("анализ 2 · 100 констатации"));
        // Analysis 1 is still to be written, so no buttons are offered yet.
        QVERIFY(!r.ui.contains("actions"));

        // Written again: replaced whole and numbered from Д-01.
        r = bed.run("write_tp_analysis", analysis(2, {finding("Единствена")}));
        // The count takes the singular for one finding, and the part about checks is gone because
        // this call passed none.
        QCOMPARE(r.text, QStringLiteral("Анализ 2 „Противоречия с документацията на поръчката“ е записан: 1 констатация."
                                        "\nОстават: анализ 1 — вътрешни противоречия в офертата."));
        QCOMPARE(r.detail, QStringLiteral("анализ 2 · 1 констатация"));
        const Analiz a = parse(bed.doc());
        QCOMPARE(a.chasti.size(), 1);
        QCOMPARE(a.chast(2)->nahodki.size(), 1);
        QCOMPARE(a.chast(2)->nahodki.at(0).id, QStringLiteral("Д-01"));
        QVERIFY(a.chast(2)->chisti.isEmpty());
        QCOMPARE(bed.store->history(bed.order, docId()).last().toObject().value("summary").toString(),
                 QStringLiteral("анализ 2: 1 констатации"));
    }

    // With the road agency's technical conditions recorded, 3 is required; after the
    // last needed analysis the chat gets the two buttons.
    void completeSet()
    {
        Classified bed;
        QVERIFY(!bed.run("classify_tp_files", classify({item("ts.txt", "ТС на АПИ", "Агенция Пътна инфраструктура")})).isError);
        ToolResult r = bed.run("write_tp_analysis", analysis(1, {finding("Срокът")}));
        QVERIFY2(r.text.endsWith("\nОстават: анализ 2 — противоречия с документацията на поръчката; анализ 3 — противоречия с "
                                 "техническата спецификация на апи. Техническата спецификация на АПИ е качена („ts.txt“) — "
                                 "анализ 3 е задължителен."),
                 qPrintable(r.text));
        // The order 1, 3, 2 shows that the set is complete when the last missing analysis arrives,
        // whatever its number. No findings and one check are enough to count as written.
        QVERIFY(!bed.run("write_tp_analysis", analysis(3, {}, 1)).isError);
        r = bed.run("write_tp_analysis", analysis(2, {}, 1));
        QVERIFY(!r.isError);
        // The total runs over the whole set and not this call: 1 + 0 + 0 findings in three
        // analyses. The call's own count, 0, stands before it in the detail.
        QVERIFY2(r.text.contains("\nВсички анализи са записани. Обобщен резултат: 1 констатация в 3 анализа: 1 със средна тежест."
                                 "\nКажи на потребителя"),
                 qPrintable(r.text));
        QVERIFY(!r.text.contains("Сравнение с ТС на АПИ"));
        QCOMPARE(r.detail, QStringLiteral("анализ 2 · 0 констатации · 1 констатация в 3 анализа: 1 със средна тежест"));
        QCOMPARE(r.ui.value("actions").toList(), QVariantList({"open-tp-analiz", "save-tp-analiz-docx"}));
        const Analiz a = parse(bed.doc());
        QCOMPARE(a.dokumenti.size(), 2);
        QCOMPARE(a.chast(1)->nahodki.at(0).id, QStringLiteral("В-01"));
    }
};

ZMO_TEST(TestAnalizTools)
#include "tst_bidanalysistools.moc"
