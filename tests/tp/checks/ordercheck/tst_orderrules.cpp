/*
 * Tests the order-level check rules and two helpers next to them: the library search for a card
 * part and the normalising of the procurement kind. Most tests write documents, files or
 * parameters into a fresh OrderBed, build a CheckInput by hand or with gather(), run the rules
 * through orderRules() and compare codes, messages and severity. The last test runs tp::checkOrder
 * over a filled order to see the rule groups work together. The library hooks are shared by the
 * whole process, so LibraryHooks sets them for one scope and clears them at its end.
 */
#include "orderbed.h"

#include "domains/tp/knowledge/baseaccess.h"
#include "domains/tp/writing/positionblocks.h"
#include "support/testmain.h"

namespace {

// The variant-text and part-search hooks of the library for one test; the
// search counts its calls.
struct LibraryHooks
{
    // One instance at a time: a second one replaces the hooks of the first, and whichever is
    // destroyed first clears them for both.
    explicit LibraryHooks(QList<QString> answer)
    {
        tp::setBaseVariantText([](qint64) { return QStringLiteral("вариант"); });
        // The lambda keeps a pointer to this object and its own copy of the answer, so it may run
        // only while the object lives.
        tp::setBasePartSearch([this, answer](const QString &query, const QString &files, int limit) {
            // Logs one call as query|files|limit. The files pattern holds bars of its own, so
            // compare the entry whole or by its start instead of splitting it.
            queries << QStringLiteral("%1|%2|%3").arg(query, files).arg(limit);
            return answer;
        });
    }
    ~LibraryHooks()
    {
        // Without this reset the library would keep a lambda that points to a destroyed object,
        // and the next test would start with a search available.
        tp::setBaseVariantText({});
        tp::setBasePartSearch({});
    }
    QStringList queries;
};

tp::CheckInput chapters(const QStringList &texts)
{
    tp::CheckInput in;
    int n = 0;
    for (const QString &text : texts) {
        tp::ChapterEntry e;
        // The number grows before use and is padded to two digits, so the first text becomes
        // tp/glava-01 and the second tp/glava-02.
        e.id = QStringLiteral("tp/glava-%1").arg(++n, 2, 10, QLatin1Char('0'));
        e.text = text;
        in.chapters << e;
    }
    return in;
}

// Runs the order rules alone on a new report, so the returned list holds nothing from the scope
// findings or the chapter rule set.
QList<tp::CheckIssue> orderRules(const OrderBed &bed, const tp::CheckInput &in)
{
    tp::CheckReport report;
    tp::addOrderRules(bed.store.get(), bed.order, {}, in, tp::analysisAccess(), report);
    return report.issues;
}

// A card whose materials part is written without a source.
QString unsourcedCard(const QString &title)
{
    // The part titles come from the library, so a renamed part does not break the test. Parts 0, 1
    // and 3 are written and part 2 is left out; the order of the list matters here.
    const QList<tp::CardPart> &parts = tp::cardParts();
    return QStringLiteral("# Технология\n\n## %1 (поз. 1.2)\n\n### %2\n\nКратко.\n\n### %3\n\n%4\n\n"
                          "### %5\n\nИзпълнение на място.\n")
        .arg(title, parts.at(0).title, parts.at(1).title,
             QStringLiteral("Материалите се доставят с декларации за съответствие и се приемат на обекта."),
             parts.at(3).title);
}

} // namespace

// Qt Test runs a slot named with _data first and then calls the slot of the same name once for
// each row.
class TestOrderRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cardPartSource()
    {
        OrderBed bed;
        const QString title = QStringLiteral("Полагане на бордюри");
        QVERIFY(withCode(orderRules(bed, chapters({unsourcedCard(title)})), QStringLiteral("card-part-source"))
                    .isEmpty()); // no variant-text hook: no search either

        // Installed after the run without hooks. That run must leave no remembered empty answer
        // behind, or the search below would not be made and both the finding and the query log
        // would be missing.
        LibraryHooks hooks({QStringLiteral("база: 7 „Бордюри“"), QStringLiteral("база: 9 „Пътища“")});
        const QList<tp::CheckIssue> found =
            withCode(orderRules(bed, chapters({unsourcedCard(title)})), QStringLiteral("card-part-source"));
        QCOMPARE(found.size(), 1);
        QVERIFY(found.first().error);
        QCOMPARE(found.first().doc, QStringLiteral("tp/glava-01"));
        // The hits are joined with a semicolon in the order the search gave them, and the card is
        // quoted with its position reference.
        QCOMPARE(found.first().message,
                 QStringLiteral("„%1 (поз. 1.2)“ › „%2“ — писана без източник, а в базата има: база: 7 „Бордюри“; "
                                "база: 9 „Пътища“ — вземете раздела (fill_position {\"2\": {\"baza\": N, "
                                "\"section\": …}}) и го пригодете с edit_chapter.")
                     .arg(title, tp::cardParts().at(1).title));
        // One query for the whole card: the short first part and the execution part ask nothing.
        // The title goes in without its position reference, followed by the words for the
        // materials part, and the limit is 2.
        QCOMPARE(hooks.queries,
                 QStringList{QStringLiteral("Полагане на бордюри материали изисквания доставка|"
                                            "20-materiali|tehnolog|0[5-8]-|21-|2[8-9]-|3[0-3]-|2")});
    }

    // Markers, a quantity tail and a position reference do not change the
    // cache key; a part without a search asks nothing.
    void cardPartSearchCache()
    {
        LibraryHooks hooks({});
        // Not the title used in cardPartSource, so an answer remembered there cannot hide a search
        // here.
        const QString plain = QStringLiteral("Монтаж на пътни знаци");
        QVERIFY(tp::cardPartBaseSearch(plain + QStringLiteral(" ⟦ЕТАПИ⟧ – 250 м² (поз. 1.2)"), 6, 2).isEmpty());
        // The second call must be answered from the cache although the first answer was an empty
        // list, so an empty result has to be remembered too.
        QVERIFY(tp::cardPartBaseSearch(plain, 6, 2).isEmpty());
        QCOMPARE(hooks.queries.size(), 1);
        QVERIFY(hooks.queries.first().startsWith(plain + QStringLiteral(" допустими отклонения допуски|")));
        // Part 3 has no search of its own: the result is empty and the count stays at 1.
        QVERIFY(tp::cardPartBaseSearch(plain, 3, 2).isEmpty());
        QCOMPARE(hooks.queries.size(), 1);
        // The limit belongs to the cache key. Asking for 3 hits after 2 makes a second search, as
        // a shorter stored answer could be incomplete.
        QVERIFY(tp::cardPartBaseSearch(plain, 6, 3).isEmpty());
        QCOMPARE(hooks.queries.size(), 2);
    }

    // Known wordings map to a code; a text that matches none comes back trimmed and in lower case,
    // as the last row shows.
    void kindOfProcurement_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kind");
        QTest::newRow("empty") << QStringLiteral("  ") << QString();
        QTest::newRow("code") << QStringLiteral(" Remont ") << QStringLiteral("remont");
        // This text also contains the word for repair, so the test for current repair must win
        // over the general one, which would give remont.
        QTest::newRow("current repair") << QStringLiteral("Текущ ремонт") << QStringLiteral("vazlagatelno");
        QTest::newRow("letters") << QStringLiteral("с възлагателни писма") << QStringLiteral("vazlagatelno");
        QTest::newRow("supply") << QStringLiteral("Доставка на материали") << QStringLiteral("dostavka");
        QTest::newRow("rehabilitation") << QStringLiteral("Рехабилитация") << QStringLiteral("remont");
        QTest::newRow("new") << QStringLiteral("Ново строителство") << QStringLiteral("nov");
        QTest::newRow("other") << QStringLiteral(" Инженеринг ") << QStringLiteral("инженеринг");
    }
    void kindOfProcurement()
    {
        QFETCH(QString, text);
        QFETCH(QString, kind);
        QCOMPARE(tp::normVidPoruchka(text), kind);
    }

    // An empty third column means that no finding is expected. The first two rows each satisfy one
    // half of the rule and expect the other half in the message; the last row has the same gap but
    // a kind of procurement to which the rule does not apply.
    void frameworkModel_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("missing");
        const QString heading = QStringLiteral("# Организация\n\n## Организация при възлагателни писма\n\nТекст.\n");
        const QString reaction = QStringLiteral("# Организация\n\nЕкипът започва в рамките на 4 часа.\n");
        QTest::newRow("heading only") << QStringLiteral("текущ ремонт") << heading << QStringLiteral("време за реакция");
        QTest::newRow("reaction only") << QStringLiteral("текущ ремонт") << reaction
                                       << QStringLiteral("раздел за цикъла на възлагателното писмо");
        QTest::newRow("both") << QStringLiteral("текущ ремонт") << heading + reaction << QString();
        QTest::newRow("new building") << QStringLiteral("ново строителство") << heading << QString();
    }
    void frameworkModel()
    {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(QString, missing);
        OrderBed bed;
        bed.setParams({{QStringLiteral("Вид на възлагането"), kind}});
        const QList<tp::CheckIssue> found =
            withCode(orderRules(bed, chapters({text})), QStringLiteral("framework-model"));
        // Returning here keeps the checks below from calling first() on an empty list.
        if (missing.isEmpty()) {
            QVERIFY(found.isEmpty());
            return;
        }
        QCOMPARE(found.size(), 1);
        // The finding concerns the order as a whole, so it names no document and its line is 0.
        QVERIFY(found.first().error && found.first().doc.isEmpty() && found.first().line == 0);
        QVERIFY(found.first().message.startsWith(
            QStringLiteral("Възлагането е с възлагателни писма, а ТП няма %1 (01, раздел 6.5): ").arg(missing)));
    }

    void matrices()
    {
        OrderBed bed;
        // Must be written before gather(), which reads the requirements from the bed. They ask for
        // both matrices: the division of work among the experts and the communication with the
        // client.
        bed.writeDoc(QStringLiteral("tp/iziskvania"),
                     QStringLiteral("# Организация\n## Разпределение на дейностите между експертите\n"
                                    "# Комуникация с възложителя\n"));
        tp::CheckInput in = bed.gather();
        // The gathered requirements stay and the chapters are replaced by one without a table.
        in.chapters = chapters({QStringLiteral("# Организация\n\nТекст.\n")}).chapters;
        QCOMPARE(issueCodes(orderRules(bed, in)),
                 (QStringList{QStringLiteral("matrix-oku"), QStringLiteral("matrix-komunikacia")}));
        // One table settles both findings: its header has the О and К columns and its last row has
        // the trigger and initiator cells.
        in.chapters.first().text += QStringLiteral("| Стъпка | О | К |\n|---|---|---|\n| Повод | Инициатор |\n");
        QVERIFY(orderRules(bed, in).isEmpty());
    }

    // The count works out like this: 15 numbered pictures and нова.PNG make 16; s1 and s15 are
    // shown in the chapters and s2 is marked as not applicable, which leaves 13. The message lists
    // twelve names, s3 to s14, and the ellipsis stands for the thirteenth.
    void materialImages()
    {
        OrderBed bed;
        QString base;
        for (int i = 1; i <= 15; ++i)
            base += QStringLiteral("![Снимка %1](media/s%1.jpg)\n").arg(i);
        // A link to a .md file has picture syntax but is not counted as a picture.
        base += QStringLiteral("![Таблица](media/t.md)\n");
        bed.putProposalFile(QStringLiteral("stari/baza-01.md"), base.toUtf8());
        // s3.jpg is already known from media/s3.jpg, so names are compared without their folder
        // and counted once. The upper-case extension still counts as a picture.
        bed.putProposalFile(QStringLiteral("stari/baza-02.md"), "![Снимка](s3.jpg)\n![Нова](нова.PNG)\n");
        // This file name does not begin with baza, and its picture is missing from the expected
        // count.
        bed.putProposalFile(QStringLiteral("stari/drugo.md"), "![Друга](друга.jpg)\n");
        const tp::CheckInput in = chapters(
            {QStringLiteral("# Глава\n\n![Снимка 1](снимки/s1.jpg)\n"),
             QStringLiteral("# Глава\n\n<!-- неприложимо: снимка s2.jpg — лого -->\n![x](s15.jpg)\n")});
        const QList<tp::CheckIssue> found = withCode(orderRules(bed, in), QStringLiteral("material-images"));
        QCOMPARE(found.size(), 1);
        QVERIFY(!found.first().error);
        QCOMPARE(found.first().message,
                 QStringLiteral("13 снимки от копирания материал (stari/) ги няма в главите: s3.jpg, s4.jpg, "
                                "s5.jpg, s6.jpg, s7.jpg, s8.jpg, s9.jpg, s10.jpg, s11.jpg, s12.jpg, s13.jpg, "
                                "s14.jpg … — върнете ги под стъпката, която показват, или отбележете "
                                "„<!-- неприложимо: снимка <име> — причина -->“ (лого, печат, чужд обект)."));
    }

    // The whole check over a fixture order: the rule set's findings first,
    // then the scope findings, then the order-level rules.
    void wholeOrder()
    {
        OrderBed bed;
        bed.setParams({{QStringLiteral("Наименование"), QStringLiteral("Ремонт на улица")},
                       {QStringLiteral("Ключови експерти"), QStringLiteral("Ръководител на обекта")},
                       {QStringLiteral("Срок за изпълнение, дни"), QStringLiteral("90")}});
        bed.writeDoc(QStringLiteral("tp/iziskvania"),
                     QStringLiteral("# Организация\n# Технология\n# Качество\n"));
        bed.writeDoc(QStringLiteral("tp/karta"), QStringLiteral("## Организация\nизискване: 1\n- Организация → ново: x\n"
                                                                 "## Технология\nизискване: 2\n- Технология → ново: x\n"
                                                                 "## Качество\nизискване: 3\n- Качество → ново: x\n"));
        bed.writeDoc(QStringLiteral("tp/glava-01"),
                     QStringLiteral("# Организация\n\n") + paragraphs(12000, QStringLiteral("организацията")));
        bed.writeDoc(QStringLiteral("tp/glava-02"),
                     QStringLiteral("# Технология\n\n#### Полагане на асфалтобетон (поз. 1.2, 1.3)\n\n"
                                    "Асфалтобетонът се полага с асфалтополагач.\n\n")
                         + paragraphs(12000, QStringLiteral("технологията")));
        bed.writeDoc(QStringLiteral("tp/glava-03"),
                     QStringLiteral("# Качество\n\n") + paragraphs(12000, QStringLiteral("качеството")));
        // Gathered into osnova and not among the chapters, which is why three chapters are
        // expected below.
        bed.writeDoc(QStringLiteral("tp/osnova-01"), QStringLiteral("# Основа\n\n") + paragraphs(2000));
        // No chapter shows this picture, which gives the material-images finding.
        bed.putProposalFile(QStringLiteral("stari/baza-01.md"), "![Снимка](липсва.jpg)\n");
        // The second line is a generic company form and is dropped, so gather() returns one
        // foreign name.
        bed.putProposalFile(QStringLiteral("glavi/chuzhdi-baza.txt"), "Речна улица\nООД\n");
        bed.addInput(QStringLiteral("Договор.pdf"), QStringLiteral("Договор за текущ ремонт на улица."));
        const QByteArray csv = "№;Наименование;Мярка;Количество\n1.2;Полагане на износващ пласт;м2;250\n"
                               "1.3;Полагане на биндер;м2;250\n";
        bed.addFile(QStringLiteral("КСС.csv"), csv);
        // The analyses use the position numbers 1.2 and 1.3 of the table above; the card is
        // matched to them by these numbers.
        bed.writeDoc(QStringLiteral("ksa"),
                     QStringLiteral("## Параметри\nЧасова ставка, €/ч.ч.: 15\n## Труд\n| Т01 | Асфалтаджия | ч.ч. |\n"
                                    "## Материали\n| М01 | Асфалтобетон | т | 120,00 |\n"
                                    "## Механизация\n| Мх01 | Валяк вибрационен | мсм | 90,00 |\n## Анализи\n"
                                    "### [1.2] Полагане на износващ пласт\nМярка: м2\n"
                                    "| Материали | Асфалтобетон | 0,1 | | |\n| Механизация | Валяк вибрационен | 0,01 | | |\n"
                                    "### [1.3] Полагане на биндер\nМярка: м2\n"
                                    "| Материали | Асфалтобетон | 0,1 | | |\n| Механизация | Валяк вибрационен | 0,01 | | |\n"));
        // Checks what was gathered first, so that a broken fixture shows up here and not as a
        // puzzling list of codes.
        const tp::CheckInput in = bed.gather();
        QCOMPARE(in.chapters.size(), 3);
        QCOMPARE(in.osnova.size(), 1);
        QCOMPARE(in.foreignNames, QStringList{QStringLiteral("Речна улица")});
        QVERIFY(in.haveRequirements);
        QCOMPARE(in.kssPositions.size(), 2);

        const tp::CheckReport report = tp::checkOrder(bed.store.get(), bed.order, {}, QByteArray(), false);
        const QStringList codes = issueCodes(report.issues);
        const qsizetype card = codes.indexOf(QStringLiteral("card-analysis@3"));
        const qsizetype images = codes.indexOf(QStringLiteral("material-images"));
        // indexOf gives -1 for a missing code, so these two comparisons prove that both findings
        // exist and that the scope finding comes before the order-level one.
        QVERIFY2(card >= 0 && images > card, qPrintable(codes.join(QLatin1Char(' '))));
        QCOMPARE(withCode(report.issues, QStringLiteral("card-analysis")).first().doc, QStringLiteral("tp/glava-02"));
    }
};

ZMO_TEST(TestOrderRules)

#include "tst_orderrules.moc"
