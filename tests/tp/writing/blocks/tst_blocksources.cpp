/*
 * Checks the functions that stand between an order's material and its chapters: reading facts from
 * parameters, contract and bill, stopping further copying while copied text waits to be rewritten,
 * comparing a rewrite with its source, and writing the files behind crew tables. A function ending
 * in _data supplies rows, and the test of the same name fetches them and runs once per row. Tests
 * that need an order build their own BlocksBed, so the documents of one row do not reach the next;
 * rewrites and headings are checked on plain strings with no order at all.
 */
#include "blocksbed.h"

#include "domains/tp/writing/blocksources.h"
#include "support/testmain.h"

#include <QFileInfo>
#include <QJsonObject>
#include <QTest>

namespace tst_blocksources_detail {


// A paragraph of eight long sentences, told apart by `tag`.
QString copiedParagraph(const QString &tag)
{
    // The text depends on nothing but the tag, so two calls with the same tag give identical
    // paragraphs; that is how a chapter and its source file come to match word for word. The
    // sentences are joined by spaces into one line, and the last space gives way to a single line
    // break.
    QString text;
    for (int i = 1; i <= 8; ++i)
        text += QStringLiteral("Изречение %1 от %2 описва подробно как се изпълнява изкопът с багер. ").arg(i).arg(tag);
    return text.trimmed() + QLatin1Char('\n');
}

// A schedule with one group "1" whose activity has a quantity: one front.
tp::Schedule oneFront()
{
    // The fields children and parent hold places in s.tasks, counted from 0, while n counts from
    // 1. The group is at place 0 with n 1 and its activity at place 1 with n 2, so the order of
    // the final list must match these links.
    tp::Schedule s;
    tp::ScheduleTask group;
    group.n = 1;
    group.wbs = QStringLiteral("1");
    group.level = 1;
    group.name = QStringLiteral("Земни работи");
    group.group = true;
    group.children = {1};
    tp::ScheduleTask work;
    work.n = 2;
    work.wbs = QStringLiteral("1.1");
    work.level = 2;
    work.name = QStringLiteral("Изкоп");
    work.unit = QStringLiteral("м3");
    work.quantity = 120;
    work.parent = 0;
    work.speciality = QStringLiteral("Багерист – 1");
    s.tasks = {group, work};
    return s;
}

} // namespace tst_blocksources_detail

using namespace tst_blocksources_detail;

class TestBlockSources : public QObject
{
    Q_OBJECT

private slots:
    void gathersOrderFacts_data()
    {
        QTest::addColumn<QString>("experts");
        QTest::addColumn<QStringList>("list");
        // The uneven spaces around the second name show that names are trimmed after splitting at
        // the semicolons and keep their order.
        QTest::newRow("three names")
            << QStringLiteral("Ръководител обект; Технически ръководител ;Експерт по качеството")
            << QStringList{QStringLiteral("Ръководител обект"), QStringLiteral("Технически ръководител"),
                           QStringLiteral("Експерт по качеството")};
        // Empty pieces are dropped: two semicolons give an empty list and not three empty names.
        QTest::newRow("only separators") << QStringLiteral(";;") << QStringList();
    }

    void gathersOrderFacts()
    {
        QFETCH(QString, experts);
        QFETCH(QStringList, list);
        BlocksBed bed;
        // The first value comes back as "2а", without its prefix and in lower case.
        bed.setParams({QStringLiteral("Протокол за откриване: Обр. 2А"),
                       QStringLiteral("Вид на възлагането: с възлагателни писма"),
                       QStringLiteral("Ключови експерти: ") + experts});
        // The contract holds the single term that is counted below, 10 days. The specification
        // names an acceptance act but no number of days, so it must not add a second term.
        bed.addInput(QStringLiteral("Проект на ДОГОВОР.txt"), "x",
                     QStringLiteral("Чл. 8. (2) Приемането се удостоверява с акт обр. 15 в срок до 10 (десет) дни."));
        bed.addInput(QStringLiteral("Техническа спецификация.txt"), "x",
                     QStringLiteral("Констативен акт за установяване годността за приемане."));
        // No text is passed, so the bill goes through the program's reader. Its part heading „КСС
        // № 1“ is not reported as a group, and „ЗЕМНИ РАБОТИ“ comes back with only its first
        // letter capital.
        bed.addInput(QStringLiteral("КСС.csv"), kKssCsv);
        const tp::TablicaVhod in = tp::orderTableInput(bed.store.get(), bed.order);
        QCOMPARE(in.protokol, QStringLiteral("2а"));
        QVERIFY(in.poPisma);
        QVERIFY(in.akt15);
        QCOMPARE(in.srokove.size(), 1);
        QCOMPARE(in.grupi, (QStringList{QStringLiteral("Подготовка"), QStringLiteral("Земни работи")}));
        QCOMPARE(in.eksperti, list);
    }

    void emptyOrderGivesNoFacts()
    {
        BlocksBed bed;
        // The parameter is present but speaks of something other than letters, so the flag must
        // follow its value and not its mere presence. No files are attached, hence the empty
        // lists.
        bed.setParams({QStringLiteral("Вид на възлагането: ново строителство")});
        const tp::TablicaVhod in = tp::orderTableInput(bed.store.get(), bed.order);
        QVERIFY(!in.poPisma);
        QVERIFY(!in.akt15);
        QVERIFY(in.srokove.isEmpty() && in.grupi.isEmpty() && in.eksperti.isEmpty());
    }

    void guardsTransfers_data()
    {
        QTest::addColumn<QJsonObject>("scope");
        QTest::addColumn<QString>("begins");
        QTest::addColumn<QString>("ends");
        // Of the 7 copied sections the message lists 6 and counts the rest, 7 − 6 = 1, as „и още
        // 1“. Only the start and the end of the message are compared, so the list in between is
        // free.
        QTest::newRow("main agent") << QJsonObject()
                                    << QStringLiteral("Нищо не е пренесено: преразказът се прави веднага след намирането "
                                                      "на оригинала, а в главата вече има пренесен и непреразказан текст — "
                                                      "7 блока:\n- 1.1 „Раздел 1“ — 100 % дословно от източника")
                                    << QStringLiteral("\n… и още 1\nПърво го преразкажи в стила на ТП (rewrite_section с "
                                                      "номера на раздела), после пренасяй следващия. Или внасяй материала "
                                                      "вече преразказан — източникът (from / {baza, section}) заедно с text.");
        // A scope that covers the whole chapter counts all 7 blocks, as for an agent without a
        // scope.
        QTest::newRow("whole chapter in scope")
            << QJsonObject{{QStringLiteral("chapter"), kChapterId}, {QStringLiteral("whole"), true}}
            << QStringLiteral("Нищо не е пренесено: преразказът се прави веднага след намирането на оригинала, а в "
                              "главата вече има пренесен и непреразказан текст — 7 блока:")
            << QStringLiteral("заедно с text.");
        // A scope of section 1.3 narrows the count to that section, and the message then says that
        // it speaks of the agent's scope.
        QTest::newRow("one section in scope")
            << QJsonObject{{QStringLiteral("chapter"), kChapterId}, {QStringLiteral("sections"), QJsonArray{QStringLiteral("1.3")}}}
            << QStringLiteral("Нищо не е пренесено: преразказът се прави веднага след намирането на оригинала, а в "
                              "главата (в обхвата ти) вече има пренесен и непреразказан текст — 1 блок:\n- 1.3 „Раздел 3“")
            << QStringLiteral("заедно с text.");
    }

    void guardsTransfers()
    {
        QFETCH(QJsonObject, scope);
        QFETCH(QString, begins);
        QFETCH(QString, ends);
        BlocksBed bed;
        QString copies;
        QString chapter = QStringLiteral("# Технология\n");
        // The same seven paragraphs go into the kept source file and under the chapter's headings,
        // so each of the sections 1.1 to 1.7 is a full copy.
        for (int i = 1; i <= 7; ++i) {
            copies += copiedParagraph(QString::number(i));
            chapter += QStringLiteral("\n## Раздел %1\n\n").arg(i) + copiedParagraph(QString::number(i));
        }
        bed.putProposalFile(QStringLiteral("stari/baza-3.md"), copies);
        bed.writeDoc(kChapterId, chapter);
        // This check must come before the style is changed below: while the order follows the
        // source's style, the same copied text is no reason to refuse.
        QCOMPARE(tp::transferGuard(bed.context(scope), kChapterId), QString()); // the source's style

        bed.setParams({QStringLiteral("Стил на ТП: единен стил")});
        const QString refusal = tp::transferGuard(bed.context(scope), kChapterId);
        QVERIFY2(refusal.startsWith(begins), qPrintable(refusal));
        QVERIFY2(refusal.endsWith(ends), qPrintable(refusal));
        // No tp/glava-02 is written, and copies in one chapter do not block another.
        QCOMPARE(tp::transferGuard(bed.context(scope), QStringLiteral("tp/glava-02")), QString());
    }

    void checksRetellings_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("retelling");
        QTest::addColumn<QString>("problems");
        QTest::addColumn<QString>("accepted");
        const QString body = QStringLiteral(
            "Изкопът се изпълнява с багер с обратна лопата до проектната кота на основите.\n\n"
            "![Схема](snimki/izkop.png)\n\n"
            "Земните маси се извозват със самосвали до определеното депо за излишни почви.\n");
        // The sentences say the same in another word order, and the picture keeps its file name
        // but sits in another folder. The accepted text takes the path of the source, not the one
        // in the rewrite.
        const QString retold = QStringLiteral(
            "С багер с обратна лопата се изпълнява изкопът до проектната кота на основите.\n\n"
            "![Схема](drugo/izkop.png)\n\n"
            "Самосвалите извозват земните маси до определеното депо за излишни почви.");
        QString acceptedBody = retold;
        acceptedBody.replace(QStringLiteral("drugo/"), QStringLiteral("snimki/"));
        QTest::newRow("same picture in another folder")
            << body << retold << QString() << acceptedBody;
        // Only the picture line is removed, so the wording cannot be the cause of the refusal.
        QString dropped = retold;
        dropped.remove(QStringLiteral("![Схема](drugo/izkop.png)\n\n"));
        QTest::newRow("dropped picture")
            << body << dropped
            << QStringLiteral("липсват 1 снимка/схема: snimki/izkop.png — редът „![надпис](път)“ остава под стъпката, "
                              "която показва (отпада само с „<!-- неприложимо: снимка <път> — причина -->“)")
            << QString();
        const QString table = QStringLiteral("| Машина | Брой |\n|---|---|\n| Багер | 1 |\n| Самосвал | 3 |\n"
                                             "| Валяк | 1 |\n| Челен товарач | 1 |\n| Грейдер | 1 |\n");
        // The header and the separator count as rows: the full table has 2 + 5 = 7 and the short
        // one 2 + 3 = 5, which gives the „5 реда вместо 7“ of the message.
        QString shortTable = table;
        shortTable.remove(QStringLiteral("| Валяк | 1 |\n| Челен товарач | 1 |\n"));
        QTest::newRow("lost table rows")
            << body + table << retold + QLatin1Char('\n') + shortTable
            << QStringLiteral("таблиците са съкратени: 5 реда вместо 7 — таблиците остават с всичките си редове")
            << QString();
        // The picture is kept so that the share of common words is the only problem reported.
        QTest::newRow("other content")
            << body
            << QStringLiteral("Кофражът се монтира върху подготвената площадка и се проверява от техническия "
                              "ръководител.\n\n![Схема](drugo/izkop.png)\n\nАрматурата се връзва съгласно "
                              "чертежите на конструкцията.")
            << QStringLiteral("текстът не е пренаписване на раздела от варианта: само 0 % от значещите му думи "
                              "(термини, машини, материали) са в него — пренаписва се същото съдържание в стила на ТП")
            << QString();
        QTest::newRow("empty") << body << QStringLiteral("  \n")
                               << QStringLiteral("text е празен — без него разделът се пренася, както е") << QString();
        // When the opening headings differ, they are left out of the comparison, so a renamed
        // section is no fault; the accepted text keeps the new heading.
        QTest::newRow("heading changed, compared without both")
            << QStringLiteral("## Земни работи\n\n") + body << QStringLiteral("## Изкопни работи\n\n") + retold << QString()
            << QStringLiteral("## Изкопни работи\n\n") + acceptedBody;
        QTest::newRow("heading kept, compared whole")
            << QStringLiteral("## Изкоп\n\n") + body << QStringLiteral("## Изкоп\n\n") + retold << QString()
            << QStringLiteral("## Изкоп\n\n") + acceptedBody;
        // The source has no heading of its own here, so the level of the one in the rewrite cannot
        // be known and the text is refused.
        QTest::newRow("new heading")
            << body << QStringLiteral("### Машини\n\n") + retold
            << QStringLiteral("в текста има нови заглавия (### Машини) — подай номера на раздела, за да се знае нивото му")
            << QString();
    }

    void checksRetellings()
    {
        QFETCH(QString, source);
        QFETCH(QString, retelling);
        QFETCH(QString, problems);
        QFETCH(QString, accepted);
        QString out;
        QCOMPARE(tp::checkRetelling(source, retelling, &out), problems);
        // A refused rewrite leaves the output empty, so a caller must look at the returned
        // problems before using it.
        QCOMPARE(out, accepted);
    }

    void splitsFirstHeading_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("rest");
        QTest::addColumn<QString>("heading");
        // Blank lines and comments before the heading are passed over but stay in the rest. The
        // heading's line goes out whole, and the heading itself is returned without the spaces
        // around it.
        QTest::newRow("after blanks and a comment")
            << QStringLiteral("\n<!-- от базата: 3 -->\n  ## Заглавие  \nТекст.") << QStringLiteral("\n<!-- от базата: 3 -->\nТекст.")
            << QStringLiteral("## Заглавие");
        // Once ordinary text has come, a later heading no longer counts as the first, and the text
        // is returned unchanged.
        QTest::newRow("text first") << QStringLiteral("Текст.\n## Заглавие") << QStringLiteral("Текст.\n## Заглавие")
                                    << QString();
        QTest::newRow("blank only") << QStringLiteral("\n  \n") << QStringLiteral("\n  \n") << QString();
    }

    void splitsFirstHeading()
    {
        QFETCH(QString, text);
        QFETCH(QString, rest);
        QFETCH(QString, heading);
        // Starting from a value other than empty shows that the function clears it when there is
        // no heading.
        QString found = QStringLiteral("x");
        QCOMPARE(tp::splitFirstHeading(text, &found), rest);
        QCOMPARE(found, heading);
    }

    // A crew table counts as included only in its exact include form; a block
    // that includes a missing one gets its file.
    void keepsCrewTables()
    {
        BlocksBed bed;
        const tp::Schedule schedule = oneFront();
        QCOMPARE(tp::includedCrewTables(bed.context(), schedule), QSet<int>());
        // The spaces inside the braces make this a different form, so the table is not counted as
        // included.
        bed.writeDoc(kChapterId, QStringLiteral("# Т\n\n{{ tablica: sastav-1.json }}\n"));
        QCOMPARE(tp::includedCrewTables(bed.context(), schedule), QSet<int>());
        // The exact form counts in whichever chapter it stands, here the second. Table 1 is
        // reported as 0, so the set does not hold the numbers from the file names.
        bed.writeDoc(QStringLiteral("tp/glava-02"), QStringLiteral("# Д\n\n{{tablica: sastav-1.json}}\n"));
        QCOMPARE(tp::includedCrewTables(bed.context(), schedule), QSet<int>{0});
        QCOMPARE(tp::includedCrewTables(bed.context(), tp::Schedule()), QSet<int>());

        // The schedule has one front, so a table numbered 9 belongs to none and no file is made
        // for it.
        tp::writeMissingCrewTables(bed.context(), schedule, QStringLiteral("{{tablica: sastav-9.json}}"));
        QVERIFY(bed.proposalFile(QStringLiteral("grafik/sastav-9.json")).isEmpty());
        // Writing is more lenient than counting: spaces that keep an include from being counted
        // above still lead to its file being written.
        tp::writeMissingCrewTables(bed.context(), schedule, QStringLiteral("Текст\n{{ tablica : sastav-1.json }}\n"));
        QVERIFY(!bed.proposalFile(QStringLiteral("grafik/sastav-1.json")).isEmpty());
    }
};

ZMO_TEST(TestBlockSources)

#include "tst_blocksources.moc"
