/*
 * Runs insert_block and fill_position against a real order and compares both the reply and the
 * stored chapter. A test usually writes the chapter as version 1, makes a call and then looks at
 * the text or the version: an accepted call adds a version, a refused one leaves it alone. The
 * knowledge base is reached through functions that the tests install for the whole process, so
 * these must be taken away again after use. Many expectations are exact Bulgarian messages, and a
 * change of wording in a tool has to be followed here.
 */
#include "blocksbed.h"

#include "domains/tp/knowledge/baseaccess.h"
#include "support/testmain.h"

#include <QJsonDocument>
#include <QTest>

namespace tst_blocktools_detail {


// A card without parts, an old seven-block position with one title line and
// an activity block whose performers line has a lead.
const QString kChapter = QStringLiteral("# Технология на изпълнение\n"
                                        "\n"
                                        "## Земни работи\n"
                                        "\n"
                                        "#### Изкоп – 120 м3 (поз. 1.2.1)\n"
                                        "\n"
                                        "### Позиция 5\n"
                                        "\n"
                                        "**3) Използвана механизация**\n");

// Its one section is 1.1, below the title as section 1. It has two paragraphs with a picture
// between them, so that a rewrite can be tried both for its wording and for the picture.
const QString kBase = QStringLiteral("# Основа\n"
                                     "\n"
                                     "## Изкопни работи\n"
                                     "\n"
                                     "Изкопът се изпълнява с багер с обратна лопата и ръчно доизкопаване до "
                                     "проектната кота на основите.\n"
                                     "\n"
                                     "![Схема на изкопа](snimki/izkop.png)\n"
                                     "\n"
                                     "Земните маси се извозват със самосвали до определеното депо за "
                                     "излишни почви.\n");

// Keeps the heading, the content and the picture's file name but changes the word order and the
// folder. It is therefore accepted as a rewrite, and the folder shows whether the source's path is
// put back.
const QString kRetold = QStringLiteral("## Изкопни работи\n"
                                       "\n"
                                       "С багер с обратна лопата се изпълнява изкопът, а ръчното "
                                       "доизкопаване стига до проектната кота на основите.\n"
                                       "\n"
                                       "![Схема на изкопа](drugi/izkop.png)\n"
                                       "\n"
                                       "Самосвалите извозват земните маси до определеното депо за "
                                       "излишни почви.\n");

// Knows variant 12 alone. For another id it sets the error, returns false and leaves out
// untouched; the tool shows that error text to the agent after the number of the part.
bool variant12(qint64 id, const QString &section, tp::BaseSection *out, QString *error)
{
    if (id != 12) {
        *error = QStringLiteral("Няма вариант %1.").arg(id);
        return false;
    }
    // The asked section number goes into the heading, so the text starts with a heading line of
    // its own. The tool has to drop that line when it puts the text under the title of a part.
    out->text = QStringLiteral("## %1 Материали\nБетонът е клас C25/30 по БДС EN 206 с доставка от "
                               "бетонов възел.\n")
                    .arg(section);
    out->label = QStringLiteral("база: 12 „Бетони“ (betoni.md)");
    out->file = QStringLiteral("betoni.md");
    out->ord = 1;
    out->source = QStringLiteral("Поръчка Община Бургас | ид: 12");
    return true;
}

// Broken text silently gives an empty object here, unlike the bed's run() with JSON text, which
// stops the program.
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// The chapter from the first line of the block through its last line.
QString blockOf(const QString &text, const QString &heading, const QString &next)
{
    const qsizetype from = text.indexOf(heading);
    // The search for the next block starts one character further on, so it cannot find the heading
    // it started from. An empty next means up to the end of the text.
    const qsizetype to = next.isEmpty() ? text.size() : text.indexOf(next, from + 1);
    // The line of the next block is not included, but the blank line before it is. If either mark
    // is missing the result is an empty string, which then fails the comparison in the test.
    return from < 0 || to < 0 ? QString() : text.mid(from, to - from);
}

} // namespace tst_blocktools_detail

using namespace tst_blocktools_detail;

class TestInsertBlock : public QObject
{
    Q_OBJECT

private slots:
    void refusals_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("message");
        // The rows hold one refused call each with its full message. This one gives two kinds of
        // content, text and kss; text may be joined only by from.
        QTest::newRow("two kinds") << R"({"chapter":"1","text":"x","kss":"всички","section":"1"})"
                                   << "Подайте точно едно от text, from, pozicii, kss или tablica_tp (from заедно с "
                                      "text — оригиналът, внесен вече преразказан).";
        // Exactly one place is required, so giving none and giving two, as in the next row, bring
        // the same message.
        QTest::newRow("no place") << R"({"chapter":"1","text":"x"})"
                                  << "Подайте или section (раздел), или after (точен откъс) — едното от двете.";
        QTest::newRow("two places") << R"({"chapter":"1","text":"x","section":"1","after":"Земни"})"
                                    << "Подайте или section (раздел), или after (точен откъс) — едното от двете.";
        // The bed attaches neither a schedule nor a bill, so pozicii here and kss in the next row
        // have nothing to draw from.
        QTest::newRow("no schedule") << R"({"chapter":"1","pozicii":"1","section":"1"})"
                                     << "Графикът не е внесен — import_schedule.";
        QTest::newRow("no bill") << R"({"chapter":"1","kss":"всички","section":"1"})"
                                 << "Няма прикачена КСС или ценова таблица (Excel с наименование и мярка) — "
                                    "позициите се вмъкват от графика (pozicii).";
        // The message repeats the chapter number as it was typed.
        QTest::newRow("no chapter") << R"({"chapter":"07","text":"x","section":"1"})"
                                    << "Няма глава „07“ — създава се с create_chapter.";
        // The bed follows the source's style, where text beside from is not allowed. The document
        // tp/osnova-01 is not written in this test, so the style is judged before the source is
        // looked for.
        QTest::newRow("retold without the style")
            << R"({"chapter":"1","from":{"document":"tp/osnova-01"},"text":"x","section":"1"})"
            << "from заедно с text е преразказът на оригинала — при единен стил („Стил на ТП“). Тук подайте "
               "или from (пренася се, както е), или text.";
        QTest::newRow("no section") << R"({"chapter":"1","text":"x","section":"9"})"
                                    << "В главата няма раздел 9 — вижте разделите с read_document.";
        QTest::newRow("blank") << R"({"chapter":"1","text":"  \n ","section":"1"})" << "Празен блок.";
        // Section 1.1 has a heading of level 2, so the block's first heading moves to level 3 and
        // the others follow: А 3, Б 4, В 5, Г 6. The last one passes the limit of 5, and the whole
        // block is refused.
        QTest::newRow("own text too deep")
            << R"({"chapter":"1","section":"1.1","text":"## А\n\n### Б\n\n#### В\n\n##### Г\n\nТекст."})"
            << "Заглавието „Г“ би станало от 6 ниво — допустими са до 5. Вмъкнете го по-високо в йерархията.";
        QTest::newRow("unknown table") << R"({"chapter":"1","tablica_tp":"drugo","section":"1"})"
                                       << "Невалиден вход за „insert_block“ — tablica_tp: стойността не е от "
                                          "позволените.";
    }

    void refusals()
    {
        QFETCH(QString, input);
        QFETCH(QString, message);
        BlocksBed bed;
        bed.writeDoc(kChapterId, kChapter);
        const ToolResult r = bed.run(QStringLiteral("insert_block"), input.toUtf8().constData());
        QVERIFY(r.isError);
        QCOMPARE(r.text, message);
        // The whole text is compared, so a refusal may not leave even a part of the block behind.
        QCOMPARE(bed.doc(kChapterId), kChapter);
    }

    void placesOwnText_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("chapter");
        // Section 1 is the chapter's title, so its end is the end of the document. The block's
        // heading goes from level 4 to level 2, one below the title.
        QTest::newRow("end of the section, levels fitted")
            << R"({"chapter":"1","section":"1","text":"#### Под\n\nТекст."})"
            << kChapter + QStringLiteral("\n## Под\n\nТекст.\n");
        // The start of a section is right after its heading and before its first subsection.
        QTest::newRow("start of the section")
            << R"({"chapter":"1","section":"1","where":"начало","text":"Встъпление."})"
            << QStringLiteral("# Технология на изпълнение\n\nВстъпление.\n\n## Земни работи\n\n#### Изкоп – 120 м3 "
                              "(поз. 1.2.1)\n\n### Позиция 5\n\n**3) Използвана механизация**\n");
        // The excerpt is matched inside a bold line, and the block goes after that line and not
        // into it. With nivo 4 the block's heading of level 1 becomes level 4.
        QTest::newRow("after an excerpt at an explicit level")
            << R"({"chapter":"1","after":"Използвана механизация","nivo":4,"text":"# Машини\n\nБагер."})"
            << kChapter + QStringLiteral("\n#### Машини\n\nБагер.\n");
        // With after and no nivo the levels are left as they were written; fitting them to the
        // place is done for section.
        QTest::newRow("after an excerpt, own levels")
            << R"({"chapter":"1","after":"Използвана механизация","text":"##### Машини\n\nБагер."})"
            << kChapter + QStringLiteral("\n##### Машини\n\nБагер.\n");
    }

    void placesOwnText()
    {
        QFETCH(QString, input);
        QFETCH(QString, chapter);
        BlocksBed bed;
        bed.writeDoc(kChapterId, kChapter);
        const ToolResult r = bed.run(QStringLiteral("insert_block"), input.toUtf8().constData());
        QVERIFY2(!r.isError, qPrintable(r.text));
        // The bed's write made version 1, so one accepted insertion gives version 2.
        QVERIFY2(r.text.startsWith(QStringLiteral("Вмъкнато: текст. Глава „tp/glava-01“ — версия 2; ")),
                 qPrintable(r.text));
        QCOMPARE(bed.doc(kChapterId), chapter);
    }

    void insertsCardsOnce()
    {
        BlocksBed bed;
        bed.addInput(QStringLiteral("КСС.csv"), kKssCsv);
        bed.writeDoc(kChapterId, kChapter);
        // The same input is run twice below: the first call writes the cards, the second must find
        // nothing left to add.
        const QJsonObject input = json(R"({"chapter":"1","section":"1","kss":"всички"})");
        // The title shows the full chapter id although the call gave only "1".
        QCOMPARE(bed.registry.find(QStringLiteral("insert_block"))->title(input),
                 QStringLiteral("Вмъква текст в tp/glava-01 › 1"));
        ToolResult r = bed.run(QStringLiteral("insert_block"), input);
        QVERIFY2(!r.isError, qPrintable(r.text));
        QVERIFY2(r.text.startsWith(QStringLiteral("Вмъкнато: технологичните карти от КСС „всички“ (КСС.csv).")),
                 qPrintable(r.text));
        QVERIFY(r.text.contains(QStringLiteral("\nКартите на видовете работи са с осемте части")));
        const QString text = bed.doc(kChapterId);
        // The bill's rows 1, 2 and 3 are addressed by part, group and place: 1.1.1, 1.2.1 and
        // 1.2.2. The cards stand at level 3, since the groups take level 2 under the title.
        QVERIFY(text.contains(QStringLiteral("\n### Разчистване на терена – 500 м2 (поз. 1.1.1)\n")));
        QVERIFY(text.contains(QStringLiteral("\n### Обратен насип – 80 м3 (поз. 1.2.2)\n")));
        QCOMPARE(text.count(QStringLiteral("(поз. 1.2.1)")), 1); // the card already there is left out

        // With all three positions present the call writes nothing and points to the tool that
        // fills them.
        r = bed.run(QStringLiteral("insert_block"), input);
        QCOMPARE(r.text, QStringLiteral("Всички позиции за „всички“ вече са в ТП — попълнете частите им с "
                                        "fill_position (номера по КСС)."));
        // A position that is not in the bill brings back the groups and the range of numbers, so
        // that the agent can correct its call without reading the bill again.
        r = bed.run(QStringLiteral("insert_block"), R"({"chapter":"1","section":"1","kss":"9.9"})");
        QCOMPARE(r.text, QStringLiteral("В КСС „КСС.csv“ няма позиции за „9.9“. Групите: КСС № 1; КСС № 1 › "
                                        "Подготовка; КСС № 1 › ЗЕМНИ РАБОТИ; номерата: 1.1.1–1.2.2 (напр. kss: "
                                        "\"1.1.1–1.2.2\" или подгрупа „1.1“)."));
        // Version 1 is the bed's write and version 2 the first call; the two calls after it must
        // not have saved anything.
        QCOMPARE(bed.version(kChapterId), 2);
    }

    void insertsSevenBlockPositions()
    {
        BlocksBed bed;
        bed.addInput(QStringLiteral("КСС.csv"), kKssCsv);
        bed.writeDoc(kChapterId, kChapter);
        // With sedem the card takes the older form, headed by a plain number: „Позиция 1“ and not
        // „поз. 1.1.1“. The check looks for part of a line, so it would also accept a deeper
        // heading level.
        const ToolResult r =
            bed.run(QStringLiteral("insert_block"), R"({"chapter":"1","section":"1","kss":"1.1.1","sedem":true})");
        QVERIFY2(!r.isError, qPrintable(r.text));
        QVERIFY2(bed.doc(kChapterId).contains(QStringLiteral("## Позиция 1 – Разчистване на терена")),
                 qPrintable(bed.doc(kChapterId)));
    }

    void generatesTables()
    {
        BlocksBed bed;
        // The experts and the contract are set before the call because the table is built from the
        // facts of the order at that moment. The contract's 5 days give the list of terms in the
        // reply something to show.
        bed.setParams({QStringLiteral("Ключови експерти: Ръководител обект; Технически ръководител")});
        bed.addInput(QStringLiteral("Договор.txt"), "x",
                     QStringLiteral("Чл. 5. (1) Изпълнителят започва работа в срок до 5 (пет) дни от "
                                    "получаване на възлагателното писмо.\n"));
        bed.writeDoc(kChapterId, kChapter);
        const ToolResult r =
            bed.run(QStringLiteral("insert_block"), R"({"chapter":"1","section":"1","tablica_tp":"cikal"})");
        QVERIFY2(!r.isError, qPrintable(r.text));
        QVERIFY(r.text.startsWith(QStringLiteral("Вмъкнато: таблица „cikal“.")));
        QVERIFY(r.text.contains(QStringLiteral("\nПопълнете ⟦ПОПЪЛНИ: …⟧ с числа и документи от поръчката "
                                               "(edit_chapter); обвържете таблицата с текста — той я обяснява, не я "
                                               "преразказва.\nСроковете в договора:\n- ")));
        // A line that begins with a bar is enough to show that a table was written; its content is
        // not fixed here.
        QVERIFY(bed.doc(kChapterId).contains(QStringLiteral("\n| ")));
    }

    // The retold copy goes in with the source's picture path; a retelling that
    // drops the picture is refused, and a proposal chapter is no source of one.
    void retoldCopies()
    {
        BlocksBed bed;
        // Without this style, text given together with from would be refused before any comparison
        // with the source.
        bed.setParams({QStringLiteral("Стил на ТП: единен стил")});
        bed.writeDoc(QStringLiteral("tp/osnova-01"), kBase);
        bed.writeDoc(kChapterId, kChapter);
        bed.writeDoc(QStringLiteral("tp/glava-02"), QStringLiteral("# Друга\n\n## Раздел\n\nТекст.\n"));
        QJsonObject input = json(R"({"chapter":"1","section":"1","from":{"document":"tp/osnova-01","section":"1.1"}})");

        // The rewrite is the good one less its picture line, so the refusal can only be about the
        // picture.
        QString dropped = kRetold;
        dropped.remove(QStringLiteral("![Схема на изкопа](drugi/izkop.png)\n"));
        input.insert(QStringLiteral("text"), dropped);
        ToolResult r = bed.run(QStringLiteral("insert_block"), input);
        QVERIFY2(r.text.startsWith(QStringLiteral("Блокът не е вмъкнат — преразказът не е приет:\n- липсват 1 "
                                                  "снимка/схема: snimki/izkop.png")),
                 qPrintable(r.text));
        QVERIFY(r.text.endsWith(QStringLiteral("\nОригиналът: get_variant / read_document.")));

        // Inserting under an existing key replaces its value, so the call stays the same but for
        // the text.
        input.insert(QStringLiteral("text"), kRetold);
        r = bed.run(QStringLiteral("insert_block"), input);
        QVERIFY2(!r.isError, qPrintable(r.text));
        QVERIFY2(r.text.startsWith(QStringLiteral("Вмъкнато: tp/osnova-01 › 1.1 — преразказан.")), qPrintable(r.text));
        const QString text = bed.doc(kChapterId);
        // The rewrite named the folder drugi, so this path can only have come from the source.
        QVERIFY(text.contains(QStringLiteral("![Схема на изкопа](snimki/izkop.png)")));
        QVERIFY(text.contains(QStringLiteral("С багер с обратна лопата се изпълнява изкопът")));

        // The section exists, so the refusal is about the kind of document: a chapter of the
        // proposal may not be the original of a rewrite.
        input = json(R"({"chapter":"1","section":"1","text":"x","from":{"document":"tp/glava-02","section":"2.1"}})");
        r = bed.run(QStringLiteral("insert_block"), input);
        QCOMPARE(r.text, QStringLiteral("from заедно с text е за източник от базата (baza) или основата "
                                        "(tp/osnova-NN)."));
    }

    // Copied text not yet retold stops the next verbatim copy, not a retold one.
    void guardsVerbatimCopies()
    {
        BlocksBed bed;
        bed.setParams({QStringLiteral("Стил на ТП: единен стил")});
        QString copied;
        // These six sentences go both into the kept source file and into the chapter, which makes
        // the section 100 % verbatim.
        for (int i = 1; i <= 6; ++i)
            copied += QStringLiteral("Изречение номер %1 описва подробно как се изпълнява изкопът с багер.\n").arg(i);
        bed.putProposalFile(QStringLiteral("stari/baza-3.md"), copied);
        bed.writeDoc(QStringLiteral("tp/osnova-01"), kBase);
        // The copied section comes after „Земни работи“, which is 1.1, and so is reported as 1.2.
        bed.writeDoc(kChapterId, kChapter + QStringLiteral("\n## Пренесено\n\n") + copied);
        // No text goes with from, so this would be another verbatim copy, the kind that is stopped
        // while an earlier one waits.
        const ToolResult r = bed.run(QStringLiteral("insert_block"),
                                     R"({"chapter":"1","section":"1","from":{"document":"tp/osnova-01"}})");
        QVERIFY2(r.text.startsWith(QStringLiteral("Нищо не е пренесено: преразказът се прави веднага след намирането "
                                                  "на оригинала, а в главата вече има пренесен и непреразказан текст "
                                                  "— 1 блок:\n- 1.2 „Пренесено“ — 100 % дословно")),
                 qPrintable(r.text));
        QCOMPARE(bed.version(kChapterId), 1);
    }
};

class TestFillPosition : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function and each data row, also after a failed one.
    // Without it a function installed by one test would still answer in the next. The image search
    // is not among those reset here; the test that installs it clears it itself.
    void cleanup()
    {
        tp::setBaseVariantSection({});
        tp::setBaseVariantText({});
        tp::setBasePartSearch({});
    }

    void fillsCardParts()
    {
        BlocksBed bed;
        bed.writeDoc(kChapterId, kChapter);
        // A position written with dots, as here, means a card from the bill; a plain number such
        // as 5 means an older seven-block position.
        const ToolResult r = bed.run(QStringLiteral("fill_position"),
                                     R"({"chapter":"1","poziciya":"1.2.1","blokove":{"1":"Изкопът обхваща целия терен."}})");
        QVERIFY2(r.text.startsWith(QStringLiteral("Картата „поз. 1.2.1“: записани части 1. Глава „tp/glava-01“ — "
                                                  "версия 2; ")),
                 qPrintable(r.text));
        QVERIFY(r.text.contains(QStringLiteral("\nОстава в тази позиция:\n- ")));
        // The card had no parts, so all eight are created; one is filled and 8 − 1 = 7 markers
        // remain.
        QVERIFY(r.text.contains(QStringLiteral("\n- 7 маркера ⟦…⟧ в частите — попълнете ги")));
        // The parts stand one level below the card, 5 under 4, in their fixed order. Each marker
        // carries the position number, so markers of different cards can be told apart.
        QCOMPARE(blockOf(bed.doc(kChapterId), QStringLiteral("#### Изкоп"), QStringLiteral("### Позиция 5")),
                 QStringLiteral("#### Изкоп – 120 м3 (поз. 1.2.1)\n\n"
                                "##### Обхват\nИзкопът обхваща целия терен.\n\n"
                                "##### Материали и изисквания към тях\n⟦МАТЕРИАЛИ 1.2.1⟧\n\n"
                                "##### Условие за започване\n⟦УСЛОВИЕ 1.2.1⟧\n\n"
                                "##### Технология на изпълнение\n⟦ТЕХНОЛОГИЯ 1.2.1⟧\n\n"
                                "##### Технологични прекъсвания и атмосферни условия\n⟦ПРЕКЪСВАНИЯ 1.2.1⟧\n\n"
                                "##### Допустими отклонения\n⟦ДОПУСКИ 1.2.1⟧\n\n"
                                "##### Контрол и приемане\n⟦КОНТРОЛ 1.2.1⟧\n\n"
                                "##### Безопасност\n⟦БЕЗОПАСНОСТ 1.2.1⟧\n\n"));
        // QJsonObject keeps its keys sorted, so the title lists 2, 8, Обхват although the call
        // gave 8 first. Parts may be named by number or by title.
        const QJsonObject titled = json(R"({"chapter":"1","poziciya":"1.2.1","blokove":{"8":"a","2":"b","Обхват":"c"}})");
        QCOMPARE(bed.registry.find(QStringLiteral("fill_position"))->title(titled),
                 QStringLiteral("Попълва картата „поз. 1.2.1“ в tp/glava-01 (части 2, 8, Обхват)"));
        // The position comes as a JSON number here, and the title still shows it.
        QCOMPARE(bed.registry.find(QStringLiteral("fill_position"))->title(json(R"({"chapter":"1","poziciya":12,"blokove":{"1":"a"}})")),
                 QStringLiteral("Попълва „Позиция 12“ в tp/glava-01 (части 1)"));
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("message");
        QTest::newRow("no card") << R"({"chapter":"1","poziciya":"9.9.9","blokove":{"1":"x"}})"
                                 << "В „tp/glava-01“ няма карта „(поз. 9.9.9)“ — вмъкнете картите с insert_block "
                                    "(kss или pozicii) или проверете номера по КСС.";
        QTest::newRow("no activity") << R"({"chapter":"1","poziciya":7,"blokove":{"1":"x"}})"
                                     << "В „tp/glava-01“ няма „Позиция 7“ — вмъкнете я с insert_block (pozicii) или "
                                        "проверете номера.";
        // Part 1 is valid, yet nothing is written: one unknown part refuses the whole call.
        QTest::newRow("part 9") << R"({"chapter":"1","poziciya":"1.2.1","blokove":{"1":"x","9":"x"}})"
                                << "Непозната част „9“ — частите са \"1\"…\"8\" (1 Обхват, 2 Материали и изисквания "
                                   "към тях, 3 Условие за започване, 4 Технология на изпълнение, 5 Технологични "
                                   "прекъсвания и атмосферни условия, 6 Допустими отклонения, 7 Контрол и приемане, "
                                   "8 Безопасност).";
        // An older position has seven parts with other titles, so the message must list those and
        // not the eight of a card.
        QTest::newRow("part 0 of seven") << R"({"chapter":"1","poziciya":"5","blokove":{"0":"x"}})"
                                         << "Непозната част „0“ — частите са \"1\"…\"7\" (1 Технология на изпълнение, "
                                            "2 Етапи на изпълнение, 3 Използвана механизация, 4 Материали, 5 Участие "
                                            "и отговорности на ключовите експерти, 6 Мерки по ЗБУТ и околна среда, "
                                            "7 Контрол по изпълнение и начин на отчитане).";
        // A part with only spaces counts as not given, so the call has nothing to write.
        QTest::newRow("blank only") << R"({"chapter":"1","poziciya":"1.2.1","blokove":{"4":"   "}})"
                                    << "Няма текст за нито една част — blokove: {\"4\": \"…\"} или {\"4\": {\"baza\": N}}.";
        QTest::newRow("no chapter") << R"({"chapter":"tp/osnova-01","poziciya":"1.2.1","blokove":{"1":"x"}})"
                                    << "Няма глава „tp/osnova-01“ — създава се с create_chapter.";
        // Variant 12 can be found, so the refusal comes from the order's style and not from a
        // failed lookup.
        QTest::newRow("retold outside the style")
            << R"({"chapter":"1","poziciya":"1.2.1","blokove":{"2":{"baza":12,"section":"2.1","text":"x"}}})"
            << "Част 2: text към източник е преразказът на оригинала — при единен стил („Стил на ТП“) и с "
               "източник от базата (baza) или основата (document).";
        // The second use of the same section is refused, and part 2, which came first and was
        // valid by itself, is not saved either.
        QTest::newRow("one variant section twice")
            << R"({"chapter":"1","poziciya":"1.2.1","blokove":{"2":{"baza":12,"section":"2.1"},"5":{"baza":12,"section":"2.1"}}})"
            << "Част 5 не е записана: вариант 12, раздел 2.1 вече е подаден за част 2 в същото извикване — един и "
               "същ текст не се копира в няколко части. За всяка част — нейният раздел от варианта (материали, "
               "прекъсвания, допуски, контрол, безопасност).";
        // The text after the part number is the error that variant12 sets.
        QTest::newRow("unknown variant") << R"({"chapter":"1","poziciya":"1.2.1","blokove":{"3":{"baza":4}}})"
                                         << "Част 3: Няма вариант 4.";
    }

    void refusals()
    {
        QFETCH(QString, input);
        QFETCH(QString, message);
        BlocksBed bed;
        // Installed for all rows, so that those with baza get an answer; cleanup() removes it
        // after each.
        tp::setBaseVariantSection(variant12);
        bed.writeDoc(kChapterId, kChapter);
        const ToolResult r = bed.run(QStringLiteral("fill_position"), input.toUtf8().constData());
        QVERIFY(r.isError);
        QCOMPARE(r.text, message);
        QCOMPARE(bed.version(kChapterId), 1);
    }

    void rebuildsOldPosition()
    {
        BlocksBed bed;
        bed.writeDoc(kChapterId, kChapter);
        // The old position has only the title of part 3. Filling part 1 rebuilds it with all seven
        // titles in order, and the empty part 3 gets a sentence where the others get markers.
        const ToolResult r =
            bed.run(QStringLiteral("fill_position"), R"({"poziciya":5,"chapter":"1","blokove":{"1":"Текст."}})");
        QVERIFY2(r.text.startsWith(QStringLiteral("„Позиция 5“: записани части 1.")), qPrintable(r.text));
        // The position is the last block of the chapter, so the empty third argument takes
        // everything to the end.
        QCOMPARE(blockOf(bed.doc(kChapterId), QStringLiteral("### Позиция 5"), QString()),
                 QStringLiteral("### Позиция 5\n\n**1) Технология на изпълнение**\nТекст.\n\n"
                                "**2) Етапи на изпълнение**\n⟦ЕТАПИ 5⟧\n\n"
                                "**3) Използвана механизация**\nНе се използва механизация.\n\n"
                                "**4) Материали**\n⟦МАТЕРИАЛИ 5⟧\n\n"
                                "**5) Участие и отговорности на ключовите експерти**\n⟦ЕКСПЕРТИ 5⟧\n\n"
                                "**6) Мерки по ЗБУТ и околна среда**\n⟦ЗБУТ 5⟧\n\n"
                                "**7) Контрол по изпълнение и начин на отчитане**\n⟦КОНТРОЛ 5⟧\n"));
    }

    // A base section goes in under its origin; the facts at the head of the
    // part stay.
    void copiesBaseSections()
    {
        BlocksBed bed;
        tp::setBaseVariantSection(variant12);
        // The part already holds a line of facts and a marker. Only the marker gives way to the
        // copied text; the parts that are missing are added after it, at the same level 4.
        bed.writeDoc(kChapterId, QStringLiteral("# Т\n\n## Г\n\n### Бетон – 35 м3 (поз. 2.1)\n\n#### Материали и "
                                                "изисквания към тях\nМатериали по анализите: бетон C25/30.\n\n"
                                                "⟦МАТЕРИАЛИ 2.1⟧\n"));
        const ToolResult r = bed.run(QStringLiteral("fill_position"),
                                     R"({"chapter":"1","poziciya":"2.1","blokove":{"2":{"baza":12,"section":"2.1"}}})");
        QVERIFY2(!r.isError, qPrintable(r.text));
        QVERIFY(bed.doc(kChapterId).contains(QStringLiteral(
            "#### Материали и изисквания към тях\nМатериали по анализите: бетон C25/30.\n\n<!-- от базата: 12 -->\n"
            "Бетонът е клас C25/30 по БДС EN 206 с доставка от бетонов възел.\n\n#### Условие за започване\n")));
        // The copied section is also kept as a file named by variant and section, in the same
        // folder where the test of verbatim copies puts its source.
        QVERIFY(!bed.proposalFile(QStringLiteral("stari/baza-12-2.1.md")).isEmpty());
    }

    // Own text for a materials part is refused while the library has a
    // variant for the kind of work, unless its "без източник" names it.
    void ownTextAgainstTheLibrary_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("refusal");
        // Must match the line that the search returns in the test below, since the refusal quotes
        // it in place of %1.
        const QString hits = QStringLiteral("база: 7 „Кофраж“ (kofrazh.md, 2.3, 900 зн.)");
        QTest::newRow("own text") << QStringLiteral("Кофражът е от шперплат.")
                                  << QStringLiteral("Част 2 „Материали и изисквания към тях“ не е записана: в базата има "
                                                    "материал за този вид работа — %1. Вземете го в частта")
                                         .arg(hits);
        // The comment names variant 7, the one the search finds, and gives a reason against it, so
        // own text is accepted.
        QTest::newRow("declared, naming the variant")
            << QStringLiteral("<!-- без източник: кофраж — прегледани база: 7: за стоманен кофраж -->\nШперплат.")
            << QString();
        // Variant 9 is not what the search finds, so the declaration does not cover variant 7, and
        // the message ends differently from that for undeclared text.
        QTest::newRow("declared, naming another")
            << QStringLiteral("<!-- без източник: кофраж — прегледани база: 9 -->\nШперплат.")
            << QStringLiteral("Част 2 „Материали и изисквания към тях“ не е записана: в базата има материал за този "
                              "вид работа — %1. Частта се взема от него")
                   .arg(hits);
    }

    // A short own part gets the library's sections for it, a card without a
    // picture the library's pictures for its kind of work and group.
    void hintsAfterTheWrite()
    {
        BlocksBed bed;
        // Static, so the lambda below can use it without a capture. It keeps its content between
        // runs and is therefore cleared first.
        static QStringList asked;
        asked.clear();
        // Answers for one kind of pattern only, so the line in the reply must come from a search
        // made with it.
        tp::setBasePartSearch([](const QString &, const QString &pattern, int) {
            return pattern.startsWith(QStringLiteral("22-avarii"))
                ? QList<QString>{QStringLiteral("база: 7 „Кофраж“ (kofrazh.md, 2.4, 900 зн.)")}
                : QList<QString>();
        });
        // Keeps each query with its limit, to show what was asked and how often.
        tp::setBaseImageSearch([](const QString &query, int limit) {
            asked << QStringLiteral("%1 (%2)").arg(query).arg(limit);
            return QList<tp::BaseImageHit>{{QStringLiteral("Кофраж"), QStringLiteral("snimki/k.png"), 7}};
        });
        // The query is made from both headings without their extras: the card loses its quantity
        // and position, the group its lead and position. That leaves „Кофраж на стени | Бетонни
        // работи“.
        bed.writeDoc(kChapterId, QStringLiteral("# Т\n\n## Технология на изпълнение – Бетонни работи (поз. 3.1)\n\n"
                                                "### Кофраж на стени – 40 м2 (поз. 3.1)\n"));
        // The text has 9 characters with spaces and point, the „9 зн.“ of the reply. It is saved
        // all the same: the library's sections are offered as a hint and do not refuse the call.
        const ToolResult r = bed.run(QStringLiteral("fill_position"),
                                     R"({"chapter":"1","poziciya":"3.1","blokove":{"5":"Над 5 °C."}})");
        // Cleared before the checks, because a failed check leaves the function at once and
        // cleanup() does not reset this search.
        tp::setBaseImageSearch({});
        QVERIFY2(!r.isError, qPrintable(r.text));
        QVERIFY2(r.text.contains(QStringLiteral("\n- 5 Технологични прекъсвания и атмосферни условия (9 зн., без "
                                                "източник) — в базата: база: 7 „Кофраж“ (kofrazh.md, 2.4, 900 зн.)")),
                 qPrintable(r.text));
        QVERIFY(r.text.endsWith(QStringLiteral("с надпис за ТОЗИ обект:\n![Кофраж](snimki/k.png)")));
        // One entry means one image search for the whole call, with a limit of 5.
        QCOMPARE(asked, QStringList{QStringLiteral("Кофраж на стени | Бетонни работи (5)")});
    }

    void ownTextAgainstTheLibrary()
    {
        QFETCH(QString, text);
        QFETCH(QString, refusal);
        BlocksBed bed;
        // Answers for any id, so variant 9 in the last row has a text too.
        tp::setBaseVariantText([](qint64) { return QStringLiteral("текст"); });
        tp::setBasePartSearch([](const QString &, const QString &, int) {
            return QList<QString>{QStringLiteral("база: 7 „Кофраж“ (kofrazh.md, 2.3, 900 зн.)")};
        });
        bed.writeDoc(kChapterId, QStringLiteral("# Т\n\n## Г\n\n### Кофраж на стени – 40 м2 (поз. 3.1)\n"));
        QJsonObject input = json(R"({"chapter":"1","poziciya":"3.1"})");
        // Part 1 needs no source, so only the text of part 2 decides whether the call passes.
        input.insert(QStringLiteral("blokove"), QJsonObject{{QStringLiteral("1"), QStringLiteral("Обхват.")},
                                                            {QStringLiteral("2"), text}});
        const ToolResult r = bed.run(QStringLiteral("fill_position"), input);
        // An empty refusal in the row means that the call must succeed. Otherwise only the start
        // of the message is compared, as the rows leave out its end.
        if (refusal.isEmpty())
            QVERIFY2(!r.isError, qPrintable(r.text));
        else
            QVERIFY2(r.isError && r.text.startsWith(refusal), qPrintable(r.text));
    }
};

ZMO_TEST(TestInsertBlock)
ZMO_TEST(TestFillPosition)

#include "tst_blocktools.moc"
