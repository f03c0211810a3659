/*
 * Runs the order tools kss_positions, write_analyses and check_analyses through a fixture and
 * compares their Bulgarian replies, short details and offered actions. A test attaches a bill as
 * CSV where it needs one, sets an hourly rate where a write has to succeed, then calls the tools
 * by name. State carries over between calls within one test: the stored ksa document and its
 * version decide what the next call answers. Each test builds its own fixture object, so a test
 * never relies on what another one stored.
 */
#include "analyses/anfixture.h"
#include "domains/kss/billload.h"
#include "core/fileio.h"
#include "support/testmain.h"

#include <QJsonDocument>
#include <QTest>

namespace {

// The write of the plastering analysis: one labourer, one material.
const char *const kWrite =
    R"({"base_version":0,"resources":{"trud":[{"name":"Мазач"}],"materiali":[{"name":"Шпакловъчна смес","unit":"кг","price":0.85}]},)"
    R"("analyses":[{"id":"[3]","trud":[{"name":"Мазач","rn":0.25}],"materiali":[{"name":"Шпакловъчна смес","rn":1.2}]}]})";

// Builds a bill of count positions with a heading row before positions 1, 51, 101 and so on, so
// 120 positions fall into three parts. A heading fills only the name cell, and the price cell of
// each position stays empty.
QByteArray groupedCsv(int count)
{
    QByteArray csv("№;Наименование;Мярка;Количество;Ед. цена\n");
    for (int i = 1; i <= count; ++i) {
        // For i = 51 the remainder is 1 and (51 - 1) / 50 + 1 = 2, so „Част 2“ comes right before
        // position 51.
        if (i % 50 == 1)
            csv += "Част " + QByteArray::number((i - 1) / 50 + 1) + ";;;;\n";
        csv += QByteArray::number(i) + ";Позиция " + QByteArray::number(i) + ";м2;10;\n";
    }
    return csv;
}

} // namespace

class TestAnTools : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The whole path of an order: the bill, a write refused for the missing
    // rate, the write, a stale write and the check.
    void analysesOfAnOrder()
    {
        OrderToolsFixture f;
        ToolResult r = f.run("kss_positions", {});
        QVERIFY(r.isError);
        QCOMPARE(r.text, QStringLiteral("Няма прикачена КСС (таблица с наименование, мярка и "
                                        "количество). Помолете потребителя да я прикачи."));
        f.attach("КСС.csv", kAnKssCsv);
        r = f.run("kss_positions", {});
        QVERIFY2(!r.isError, qPrintable(r.text));
        QVERIFY2(r.text.startsWith(QStringLiteral("КСС: „КСС.csv“ — лист „КСС“ (3 поз.) (намерени от "
                                                  "програмата).\n3 позиции · с единична цена: 2 · с "
                                                  "анализ: 0\n")
                                   + tp::kssChoiceHint() + QStringLiteral("\nЕдиничните цени от КСС")),
                 qPrintable(r.text));
        QVERIFY(r.text.contains(QStringLiteral("\n№ по КСС | наименование | мярка | количество | ед. цена | анализ\n"
                                               "[1] | Разваляне на настилка | м2 | 120 | 8,50 | няма\n"
                                               "[2] | Зидария с тухли | м2 | 45 | — | няма\n")));
        QCOMPARE(r.detail, QStringLiteral("3 позиции · с анализ 0"));

        // The refusal stores nothing, so the version stays 0. That is what lets the very same
        // input, with base_version 0, succeed once the hourly rate is set.
        r = f.run("write_analyses", jsonObject(kWrite));
        QVERIFY(r.isError);
        QCOMPARE(r.text, QStringLiteral("Нищо не е записано:\n- Няма часова ставка — попитайте "
                                        "потребителя (ask_user) и я запишете (update_order_params, "
                                        "hourly_rate)."));
        QCOMPARE(f.store->version(f.order, "ksa"), 0);

        setHourlyRate(f, 15);
        r = f.run("write_analyses", jsonObject(kWrite));
        QVERIFY2(!r.isError, qPrintable(r.text));
        // The value counts only the position that has an analysis: 300 × 9,90 = 2970,00. Position
        // 1 has a price in the bill but adds nothing.
        QVERIFY2(r.text.startsWith(QStringLiteral(
                     "Записано (версия 1): нови 1, обновени 0, махнати 0; ресурси — нови 2, обновени "
                     "0.\n\nАнализи: 1 от 3 позиции в КСС (КСС.csv) · стойност на КСС: 2970,00 € без ДДС\n")),
                 qPrintable(r.text));
        // The labour norm was moved from 0,25 to 0,2627 to meet the bill's price. Labour is then
        // 0,2627 × 15 = 3,94 with 100 % overheads of 3,94, material 1,2 × 0,85 = 1,02 with 10 %
        // overheads of 0,10, together 9,00, and 10 % profit gives 9,90. With 0,25 the price would
        // stop at 9,48.
        QVERIFY(r.text.contains(QStringLiteral("[3] | м2 | 0,2627 | 9,90 | 9,90 | 0,00\n")));
        QVERIFY(r.text.contains(QStringLiteral("БЕЗ АНАЛИЗ (2): 1, 2")));
        QVERIFY(!r.text.contains(QStringLiteral("ИЗРАВНЯВАНЕ")));
        QCOMPARE(r.detail, QStringLiteral("1 анализа от 3 · 2970,00 €"));
        // Two positions still lack an analysis, so no buttons are offered.
        QVERIFY(r.ui.isEmpty());
        const QString ksa = f.store->document(f.order, "ksa");
        QVERIFY2(ksa.contains(QStringLiteral("| Труд | Мазач | 0,2627 | 1 |  |")), qPrintable(ksa));
        // The written input holds neither a quantity nor a target; both were taken from row [3] of
        // the bill.
        QVERIFY(ksa.contains(QStringLiteral("Количество: 300\nЦел: 9,90\n")));
        QCOMPARE(f.store->history(f.order, "ksa").last().toObject().value("summary").toString(),
                 QStringLiteral("+1 анализа"));

        // The successful write raised the version to 1, so the same base_version 0 is now out of
        // date.
        r = f.run("write_analyses", jsonObject(kWrite));
        QVERIFY(r.isError);
        QCOMPARE(r.text, QStringLiteral("Документът „КСС с анализи“ е променен междувременно (текуща версия 1, "
                                        "прочетена 0). Прочетете го отново и повторете промяната."));

        r = f.run("check_analyses", {});
        QVERIFY(!r.isError);
        QVERIFY(r.text.startsWith(QStringLiteral("КСС с анализи (ksa), версия 1.\nАнализи: 1 от 3")));
        QCOMPARE(r.detail, QStringLiteral("2 без анализ · 0 грешки · 0 остатъка"));
        QVERIFY(r.ui.isEmpty());

        // The filter narrows the rows of the table only; the detail still counts all three
        // positions.
        r = f.run("kss_positions", QJsonObject{{"only_missing", true}});
        QVERIFY(r.text.endsWith(QStringLiteral("[2] | Зидария с тухли | м2 | 45 | — | няма\n")));
        QVERIFY(!r.text.contains(QStringLiteral("[3] |")));
        QCOMPARE(r.detail, QStringLiteral("3 позиции · с анализ 1"));
    }

    // Once every position has its analysis, both tools offer the buttons.
    void completeBookOffersSaving()
    {
        OrderToolsFixture f;
        // The only position has number 3, the id the written input refers to, so a single write
        // completes the book.
        f.attach("КСС.csv", "№;Наименование;Мярка;Количество;Ед. цена\n3;Шпакловка;м2;300;9,90\n");
        setHourlyRate(f, 15);
        ToolResult r = f.run("write_analyses", jsonObject(kWrite));
        QVERIFY2(!r.isError, qPrintable(r.text));
        QVERIFY(r.text.endsWith(QStringLiteral("„Запази в Zamrik…“ (.zm7). Ти не записваш файлове.")));
        const QStringList actions{"open-ksa", "save-xlsx", "save-zm7"};
        QCOMPARE(r.ui.value("actions").toStringList(), actions);
        r = f.run("check_analyses", {});
        QCOMPARE(r.detail, QStringLiteral("готови · 1 анализа · 2970,00 €"));
        QVERIFY(r.text.endsWith(QStringLiteral("„Запази в Excel…“ и „Запази в Zamrik…“.")));
        QCOMPARE(r.ui.value("actions").toStringList(), actions);
        // With nothing missing the table ends at its header row, while the counts above it stay.
        r = f.run("kss_positions", QJsonObject{{"only_missing", true}});
        QVERIFY(r.text.endsWith(QStringLiteral("| анализ\n")));
        QCOMPARE(r.detail, QStringLiteral("1 позиция · с анализ 1"));
        QVERIFY(r.text.contains(QStringLiteral("\n1 позиция · с единична цена: 1 · с анализ: 1\n")));
    }

    // A book whose check fails on reading is reported, not refused.
    void checkShowsErrors()
    {
        OrderToolsFixture f;
        QCOMPARE(f.run("check_analyses", {}).text,
                 QStringLiteral("Още няма анализи — започнете с kss_positions и write_analyses."));
        QVERIFY(f.write("ksa", "## Анализи\n### [1] Празен\nМярка: м2\n"));
        // Replacing the file at docPath puts a faulty book in place without a tool call: its line
        // names „Смес“, which the text lists nowhere as a resource.
        QVERIFY(writeFileViaTemp(f.store->docPath(f.order, "ksa"),
                                 "## Анализи\n### [1] Шпакловка\nМярка: м2\n| Материали | Смес | 1 | | |\n"));
        const ToolResult r = f.run("check_analyses", {});
        QVERIFY(!r.isError);
        QVERIFY(r.text.contains(QStringLiteral("\nГРЕШКИ:\n- [1] ресурсът „Смес“ го няма")));
        QCOMPARE(r.detail, QStringLiteral("0 без анализ · 1 грешка · 0 остатъка"));
        // One error withholds the buttons even though no position lacks an analysis.
        QVERIFY(r.ui.isEmpty());
    }

    void pagesThroughTheBill_data()
    {
        QTest::addColumn<QJsonObject>("input");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<QString>("more");
        // A page holds 80 rows unless count says otherwise: 120 - 80 = 40 are left and the next
        // page starts at 81.
        QTest::newRow("first page") << QJsonObject() << 1 << 80 << "… още 40 — from: 81\n";
        QTest::newRow("from 81") << QJsonObject{{"from", 81}} << 81 << 120 << "";
        QTest::newRow("count 10 from 45") << QJsonObject{{"from", 45}, {"count", 10}} << 45 << 54
                                          << "… още 66 — from: 55\n";
        QTest::newRow("beyond the end") << QJsonObject{{"from", 500}} << 0 << 0 << "";
        // 3e9 is above 2147483647, the largest 32-bit int, and has to give an empty page like 500
        // instead of wrapping round to some row.
        QTest::newRow("beyond any int") << QJsonObject{{"from", 3e9}} << 0 << 0 << "";
    }
    void pagesThroughTheBill()
    {
        QFETCH(QJsonObject, input);
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(QString, more);
        OrderToolsFixture f;
        f.attach("КСС.csv", groupedCsv(120));
        const ToolResult r = f.run("kss_positions", input);
        QVERIFY2(!r.isError, qPrintable(r.text));
        // The searched text is 9 characters long with its line break, so the table starts right
        // after the header row.
        const QString table = r.text.mid(r.text.indexOf(QStringLiteral("| анализ\n")) + 9);
        QStringList expected;
        // Cases past the end have first = 0, and the i >= 1 condition then leaves the expected
        // list empty.
        for (int i = first; i >= 1 && i <= last; ++i) {
            // Each part's heading before its first row, and before the page's first row.
            if (i == first || i % 50 == 1)
                expected << QStringLiteral("— Част %1").arg((i - 1) / 50 + 1);
            expected << QStringLiteral("[%1] | Позиция %1 | м2 | 10 | — | няма").arg(i);
        }
        QString want = expected.join(QLatin1Char('\n'));
        // join adds no break after the last row, and an empty page must not gain one.
        if (!want.isEmpty())
            want += QLatin1Char('\n');
        QCOMPARE(table, want + more);
        // groupedCsv leaves the prices empty, so the note about the bill's unit prices must be
        // absent.
        QVERIFY(!r.text.contains(QStringLiteral("Единичните цени от КСС")));
    }

    void refusesOutsideAnOrder_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QJsonObject>("input");
        QTest::newRow("kss_positions") << "kss_positions" << QJsonObject();
        QTest::newRow("check_analyses") << "check_analyses" << QJsonObject();
        // The input holds no analyses, yet the reply has to be the same as for the other tools:
        // the missing order is reported first.
        QTest::newRow("write_analyses") << "write_analyses" << QJsonObject{{"base_version", 0}};
    }
    void refusesOutsideAnOrder()
    {
        OrderToolsFixture f;
        QFETCH(QString, tool);
        QFETCH(QJsonObject, input);
        const ToolResult r = f.runIn(QStringLiteral("нищо"), tool, input);
        QVERIFY(r.isError);
        QCOMPARE(r.text, QStringLiteral("Този чат не е свързан с поръчка."));
    }
};

ZMO_TEST(TestAnTools)
#include "tst_antools.moc"
