/*
 * Runs the price_kss tool, and check_prices beside it, on orders built in memory of the test, then
 * compares the answer, the stored priced bill "ksc" and the analyses "ksa". Steps inside a test
 * are tied together by the document versions: a successful call raises the version by one, and the
 * following call must pass the new number as base_version or be refused. PricingFixture brings an
 * order to the point where pricing can start, and prices() flattens a stored bill into one line
 * for comparison. Much of the coverage concerns refusals, where the documents must stay exactly as
 * they were before the call.
 */
#include "analyses/anfixture.h"
#include "estimate/kcexportfixture.h"
#include "domains/an/document.h"
#include "domains/an/pricing.h"
#include "domains/kc/bill.h"
#include "domains/kc/document.h"
#include "domains/kss/billload.h"
#include "support/testmain.h"

#include <QTest>

#include <algorithm>

namespace {

// The analysis of position 3 at 9,90 (its target from the bill).
const char *const kAnalysis =
    R"({"base_version":0,"resources":{"trud":[{"name":"Мазач"}],"materiali":[{"name":"Шпакловъчна смес","unit":"кг","price":0.85}]},)"
    R"("analyses":[{"id":"[3]","trud":[{"name":"Мазач","rn":0.25}],"materiali":[{"name":"Шпакловъчна смес","rn":1.2}]}]})";

// Position 3 is not listed, so with the fixture's analysis in place its price comes from that
// analysis. base_version 0 fits only while no priced bill is stored; a test that has priced once
// goes on with 1.
const char *const kEstimates =
    R"({"base_version":0,"estimates":[{"id":"1","estimate":8.5,"basis":"ръчно"},{"id":"2","estimate":84,"basis":"пазар"}]})";

// An order with the bill of kAnKssCsv, an hourly rate of 15 and, unless
// told otherwise, the analysis of position 3.
struct PricingFixture : OrderToolsFixture
{
    explicit PricingFixture(bool withAnalysis = true)
    {
        // The bill is attached first because the analysis refers to position "[3]" of it. The
        // hourly rate follows, since the labour in the analysis carries a norm (0.25) but no price
        // of its own.
        attach(QStringLiteral("КСС.csv"), kAnKssCsv);
        setHourlyRate(*this, 15);
        if (withAnalysis) {
            const ToolResult r = run(QStringLiteral("write_analyses"), jsonObject(kAnalysis));
            QVERIFY2(!r.isError, qPrintable(r.text));
        }
    }
    ToolResult price(const char *json) const { return run(QStringLiteral("price_kss"), jsonObject(json)); }
    kc::Priced bill() const { return kc::loadPriced(store.get(), order); }
    // Gives 0 for a document that has never been written, which is how a test can tell that "ksa"
    // was not created.
    int version(const char *docId) const { return store->version(order, QLatin1String(docId)); }
};

// Writes each position as number=price:source, for example "1=8,50:оценка". A missing price
// becomes a dash, so it cannot be confused with a real price of 0,00. Group and sheet rows are
// positions of the bill too; with no number, price or source they come out as "=—:".
QString prices(const kc::Priced &bill)
{
    QStringList out;
    for (const kc::Position &p : bill.positions)
        out << p.number + QLatin1Char('=') + (p.hasUnitPrice ? kc::num(p.unitPrice, 2) : QStringLiteral("—"))
                   + QLatin1Char(':') + kc::sourceName(p.source);
    return out.join(QLatin1Char(' '));
}

// Four rows of different kinds: a group, a priced position, an event and a position without a
// price. Only the two numbered П count as positions to price. The КСС parameter is empty because
// this bill has no attached file behind it, and the line "Инженерингова сметка: да" alone decides
// how the document is treated.
const QString kEngineering = QStringLiteral("# Остойностена КСС\n\n## Параметри\nКСС: \nИнженерингова сметка: да\n\n"
                                            "## Позиции\n| № | Наименование | м-ка | к-во | Оценка | Ед. цена | Източник | Основание |\n"
                                            "|---|---|---|---|---|---|---|---|\n"
                                            "|  | Проект | | | | | група | |\n"
                                            "| П1 | Проектиране | бр | 1 |  | 500,00 | ръчно |  |\n"
                                            "| С1 | Старт | | | | | събитие | |\n"
                                            "| П2 | Надзор | мес | 3 |  |  |  |  |\n");

} // namespace

// Qt Test pairs a slot with the slot of the same name ending in _data and runs it once for each
// row defined there. The fixtures are locals of the test functions, so every row starts from a
// fresh order and no version numbers carry over.
class TestPriceKss : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Without a priced bill check_prices sends the model to price_kss; an
    // engineering estimate is its own bill and is not priced here.
    void engineeringAndNoBill()
    {
        OrderToolsFixture f;
        ToolResult r = f.run(QStringLiteral("check_prices"), {});
        QVERIFY(r.isError);
        QCOMPARE(r.text, QStringLiteral("Още няма остойностена КСС — започни с price_kss."));
        r = f.run(QStringLiteral("price_kss"), jsonObject(R"({"base_version":0})"));
        QCOMPARE(r.text, QStringLiteral("Няма прикачена КСС (таблица с наименование, мярка и количество) — "
                                        "помолете потребителя да я прикачи."));

        QVERIFY(f.write(QStringLiteral("ksc"), kEngineering));
        for (const bool withAnalyses : {false, true}) {
            // Both values of withAnalyses must give the same result for an engineering estimate.
            // The group and event rows are skipped in the running number n: П1 gets 1 and П2 gets
            // 2 although an event stands between them. The group row survives only as the group
            // name of the positions and in kss.groups.
            const tp::Kss kss = tp::loadKss(f.store.get(), f.order, withAnalyses);
            QCOMPARE(kss.file, QStringLiteral("Инженерингова сметка (документът ksc)"));
            QCOMPARE(kss.positions.size(), 2);
            QCOMPARE(kss.positions.at(0).n, 1);
            QCOMPARE(kss.positions.at(0).id, QStringLiteral("П1"));
            QCOMPARE(kss.positions.at(0).group, QStringLiteral("Проект"));
            QCOMPARE(kss.positions.at(0).price, 500.0);
            QCOMPARE(kss.positions.at(1).n, 2);
            QCOMPARE(kss.positions.at(1).number, QStringLiteral("П2"));
            QVERIFY(!kss.positions.at(1).hasPrice);
            QCOMPARE(kss.groups, QStringList{"Проект"});
        }
        // Version 1 is the current one, so the refusal comes from the kind of the bill and not
        // from a stale version.
        r = f.run(QStringLiteral("price_kss"), jsonObject(R"({"base_version":1,"total":100})"));
        QVERIFY(r.isError);
        QCOMPARE(r.text, QStringLiteral("Сметката по тази поръчка е инженерингова — позициите и цените ѝ се "
                                        "записват с set_engineering_items."));
        r = f.run(QStringLiteral("check_prices"), {});
        QVERIFY(!r.isError);
        // The parentheses normally hold the name of the attached file; here they stay empty
        // because the document names none. A missing price is reported as a remark and does not
        // make the check fail.
        QVERIFY(r.text.startsWith(QStringLiteral("Версия 1. Остойностена КСС: 2 позиции ()")));
        QVERIFY(r.text.contains(QStringLiteral("1 позиция без цена: П2")));

        // A priced bill that is no engineering estimate is never the bill.
        QVERIFY(f.write(QStringLiteral("ksc"), QString(kEngineering).remove(QStringLiteral("Инженерингова сметка: да\n"))));
        // With the marker line removed the same text is an ordinary priced bill. Such a document
        // is a result of pricing, so loadKss must not take it as the source of positions; with
        // nothing attached, the file name comes back empty.
        QVERIFY(tp::loadKss(f.store.get(), f.order, true).file.isEmpty());
        // A text the reader cannot use is not stored.
        QString error;
        QVERIFY(!f.store->write(f.order, QStringLiteral("ksc"), QStringLiteral("КСС"), "тест", "тест", -1, &error));
        QCOMPARE(error, QStringLiteral("Документът „Остойностена КСС“ не е записан: ред 1: текст извън раздел"));
    }

    // The plain path: two estimates and one analysis price a bill of three positions. The expected
    // sums imply quantities of 120, 45 and 300, and the later tests count on the same ones.
    void pricesTheBill()
    {
        PricingFixture f;
        const ToolResult r = f.price(kEstimates);
        QVERIFY2(!r.isError, qPrintable(r.text));
        QVERIFY(r.text.startsWith(QStringLiteral("Записано (версия 1). КСС: „КСС.csv“ — лист „КСС“ (3 поз.) "
                                                 "(намерени от програмата). ")
                                  + tp::kssChoiceHint() + QLatin1Char('\n')));
        // The sum is 8.50 × 120 + 84.00 × 45 + 9.90 × 300 = 1020 + 3780 + 2970 = 7770; VAT at 20 %
        // adds 1554 and gives 9324. The counts by source add up to the three positions, so a
        // position counted under two sources would show here.
        QVERIFY(r.text.contains(QStringLiteral(
            "\nОстойностена КСС: 3 позиции (КСС.csv) · анализ 1 · сметка 0 · оценка 2 · ръчно 0 · "
            "разпределение 0 · без цена 0\n"
            "Общо без ДДС: 7 770,00 € · ДДС 20 %: 1 554,00 € · общо с ДДС: 9 324,00 €\n"
            "Показатели за ценообразуване: часова ставка 15,00 €/ч.ч. · ДР върху труда 100 % · ДСР върху "
            "материалите 10 % · ДР върху механизацията 20 % · печалба 10 %\n")));
        QVERIFY(r.text.endsWith(QStringLiteral("\nВсички позиции са с цена. Кажи на потребителя, че може да изтегли "
                                               "остойностената КСС с бутоните под този инструмент — „Попълни "
                                               "образеца…“ (прикачената КСС на възложителя, попълнена на място с "
                                               "цените, стойностите и сумите) и „Запази в Zamrik…“ (.zm7). Ти не "
                                               "записваш файлове.")));
        QCOMPARE(r.detail, QStringLiteral("7 770,00 € без ДДС"));
        QCOMPARE(r.ui.value("actions").toList(), (QVariantList{"open-ksc", "save-ksc-xlsx", "save-ksc-zm7"}));
        const QVariantMap card = r.ui.value("card").toMap();
        const QVariantMap tile = card.value("tiles").toList().at(1).toMap();
        QCOMPARE(tile.value("label").toString(), QStringLiteral("Крайна сума с ДДС (20%)"));
        QCOMPARE(tile.value("value").toString(), QStringLiteral("9 324,00 €"));
        QCOMPARE(card.value("source").toString(), QStringLiteral("КСС.csv"));
        QCOMPARE(f.store->history(f.order, "ksc").last().toObject().value("summary").toString(),
                 QStringLiteral("цени"));
        QCOMPARE(prices(kc::loadPriced(f.store.get(), f.order)), QStringLiteral("1=8,50:оценка 2=84,00:оценка 3=9,90:анализ"));

        // check_prices reports the same bill with its version and the buttons.
        const ToolResult c = f.run(QStringLiteral("check_prices"), {});
        QVERIFY(c.text.startsWith(QStringLiteral("Версия 1. Остойностена КСС: 3 позиции (КСС.csv)")));
        QVERIFY(c.text.endsWith(QStringLiteral("\nГотово — кажи на потребителя за бутоните „Попълни образеца…“ и "
                                               "„Запази в Zamrik…“.")));
        // The detail, the card and the buttons must be equal in both tools. A change to what one
        // of them reports has to reach the other as well.
        QCOMPARE(c.detail, r.detail);
        QCOMPARE(c.ui.value("card"), r.ui.value("card"));
        QCOMPARE(c.ui.value("actions"), r.ui.value("actions"));
    }

    // A total without VAT is spread over the positions priced by estimate, while the price from
    // the analysis stays fixed. Rounded unit prices rarely meet the total, so the remainder goes
    // into one position.
    void distributesATotal()
    {
        PricingFixture f;
        QVERIFY(!f.price(kEstimates).isError);
        const ToolResult r = f.price(R"({"base_version":1,"total":9000})");
        QVERIFY2(!r.isError, qPrintable(r.text));
        // Position 3 keeps 2970, which leaves 9000 − 2970 = 6030 for estimates worth 4800: the
        // factor is 1.25625. Then 8.50 becomes 10.68 and 84.00 becomes 105.53, which gives 1281.60
        // + 4748.85 = 6030.45, or 0.45 too much. Taking 0.01 off the price of position 2 removes
        // exactly 0.45, because its quantity is 45.
        const QStringList notes{
            "Коефициент спрямо оценките и цените от сметките: 1,2563 (2 позиции; анализите и ръчните цени — "
            "2 970,00 € — остават).",
            "Остатъкът -0,45 € от закръглянето — в цената на поз. 2 (105,53 → 105,52)."};
        QCOMPARE(r.lines, notes);
        QVERIFY(r.text.contains(QLatin1Char('\n') + notes.join(QLatin1Char(' ')) + QStringLiteral("\nОстойностена КСС:")));
        // The total given by the user is without VAT: 9000 × 1.2 = 10 800.
        QVERIFY(r.text.contains(QStringLiteral(" · общо с ДДС: 10 800,00 € · крайна сума: 9 000,00 €\n")));
        QCOMPARE(prices(kc::loadPriced(f.store.get(), f.order)), QStringLiteral("1=10,68:разпределение 2=105,52:разпределение 3=9,90:анализ"));
        QCOMPARE(f.store->history(f.order, "ksc").last().toObject().value("summary").toString(),
                 QStringLiteral("крайна сума 9 000,00 €"));

        // The refused call writes nothing: every element is examined first.
        const ToolResult refused = f.price(
            R"({"base_version":2,"estimates":[{"id":"9","estimate":5}],"manual":[{"id":" 2 ","price":0}]})");
        QVERIFY(refused.isError);
        // Only [9] is listed. The id " 2 " is matched after trimming and 0 is an allowed manual
        // price, so that element is valid, yet it is not stored either: one bad element stops the
        // whole call.
        QCOMPARE(refused.text, QStringLiteral("Нищо не е записано:\n- [9] го няма в КСС"));
        QCOMPARE(f.version("ksc"), 2);

        // A stale version is refused by the store.
        const ToolResult stale = f.price(R"({"base_version":1})");
        QCOMPARE(stale.text, QStringLiteral("Документът „Остойностена КСС“ е променен междувременно (текуща версия 2, "
                                            "прочетена 1). Прочетете го отново и повторете промяната."));
    }

    // With adjust_analyses the analysis positions take part and their
    // analyses follow by labour; a stale bill refuses before "ksa" is written.
    void adjustsAnalyses()
    {
        PricingFixture f;
        QVERIFY(!f.price(kEstimates).isError);
        QVERIFY(!f.price(R"({"base_version":1,"total":9000})").isError);
        // The bill is at version 2 by now, so base_version 1 is stale. Since this call would
        // change two documents, "ksa" must still be at version 1 afterwards; otherwise the
        // analyses would follow a distribution that was never stored.
        ToolResult r = f.price(R"({"base_version":1,"total":9000,"adjust_analyses":true})");
        QVERIFY(r.isError);
        QCOMPARE(r.text, QStringLiteral("Документът „Остойностена КСС“ е променен междувременно (текуща версия 2, "
                                        "прочетена 1). Прочетете го отново и повторете промяната."));
        QCOMPARE(f.version("ksa"), 1);

        r = f.price(R"({"base_version":2,"total":9000,"adjust_analyses":true,)"
                    R"("estimates":[{"id":"3","estimate":9.5,"basis":"пазар"}]})");
        QVERIFY2(!r.isError, qPrintable(r.text));
        QCOMPARE(f.version("ksa"), 2);
        QCOMPARE(f.version("ksc"), 3);
        QCOMPARE(f.store->history(f.order, "ksa").last().toObject().value("summary").toString(),
                 QStringLiteral("изравнени към крайната сума"));
        QVERIFY(std::any_of(r.lines.cbegin(), r.lines.cend(), [](const QString &note) {
            return note.startsWith(QStringLiteral(
                "Анализите са изравнени към разпределените цени само с труда (1 позиция)"));
        }));
        const kc::Priced bill = f.bill();
        const kc::Position &third = bill.positions.at(bill.indexOf("3"));
        // The new estimate of 9.50 and its basis are kept beside the price, but the source remains
        // the analysis: an estimate does not displace it.
        QCOMPARE(third.source, kc::Source::Analysis);
        QCOMPARE(third.estimate, 9.5);
        QCOMPARE(third.basis, QStringLiteral("пазар"));
        // The bill already met 9000 before this call, with 10.68, 105.52 and 9.90. A third price
        // above 9.90 therefore shows that the split starts again from the estimates 8.50 and
        // 84.00; scaling the distributed prices would not have raised it.
        QVERIFY(third.unitPrice > 9.9);
        // The analysis itself now gives the new price, and the bill meets the total.
        const an::Book book = an::loadBook(f.store.get(), f.order);
        // Computes the price anew from the stored "ksa". The two documents have to agree, or the
        // next pricing would bring back a different price for position 3.
        QCOMPARE(an::compute(book, *book.analysis("3")).unitPrice, third.unitPrice);
        QCOMPARE(bill.sum(), 9000.0);
    }

    // Analyses only attached (no "ksa") stay as they are.
    void adjustWithoutAnalysesDocument()
    {
        PricingFixture f(false);
        // With every estimate at 1 the bill is worth 120 + 45 + 300 = 465, so a total of 930
        // doubles the prices with no rounding remainder. The missing "ksa" gives a note as the
        // first line and no error.
        const ToolResult r = f.price(R"({"base_version":0,"total":930,"adjust_analyses":true,)"
                                     R"("estimates":[{"id":"1","estimate":1},{"id":"2","estimate":1},{"id":"3","estimate":1}]})");
        QVERIFY2(!r.isError, qPrintable(r.text));
        QCOMPARE(r.lines.value(0), QStringLiteral("adjust_analyses: анализите не са в програмата (прикачени са) — "
                                                  "остават, разпределя се останалото."));
        QCOMPARE(f.version("ksa"), 0);
        QCOMPARE(kc::loadPriced(f.store.get(), f.order).sum(), 930.0);
    }

    // Every row is applied to the same starting bill, 8.50 and 84.00 by estimate and 9.90 by
    // analysis, and lists the prices of all three positions, so an unwanted change to a neighbour
    // shows as well.
    void editsPrices_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("prices");
        // An estimate of 0 means no price, shown as a dash, while the source still reads as an
        // estimate. A manual price of 0 is different: it counts as a price, as a row below
        // expects.
        QTest::newRow("estimate 0 clears the price")
            << R"({"estimates":[{"id":"1","estimate":0}]})" << "1=—:оценка 2=84,00:оценка 3=9,90:анализ";
        QTest::newRow("estimate beside an analysis price")
            << R"({"estimates":[{"id":"3","estimate":12}]})" << "1=8,50:оценка 2=84,00:оценка 3=9,90:анализ";
        QTest::newRow("manual 0 is a price")
            << R"({"manual":[{"id":"2","price":0}]})" << "1=8,50:оценка 2=0,00:ръчно 3=9,90:анализ";
        // Manual prices are set before clear_manual is carried out, so the clearing wins. The
        // position then falls back to its stored estimate of 84.00.
        QTest::newRow("manual then cleared in one call")
            << R"({"manual":[{"id":"2","price":3}],"clear_manual":["2"]})" << "1=8,50:оценка 2=84,00:оценка 3=9,90:анализ";
        // The id of a manual price is trimmed and finds position 2, but the same text in
        // clear_manual matches nothing. That is no error, and the manual 3.00 stays.
        QTest::newRow("clear_manual is not trimmed")
            << R"({"manual":[{"id":" 2","price":3}],"clear_manual":[" 2"]})" << "1=8,50:оценка 2=3,00:ръчно 3=9,90:анализ";
        // The call succeeds although the price does not change: the order of precedence is
        // analysis first, then manual price, then estimate.
        QTest::newRow("an analysis wins over a manual price")
            << R"({"manual":[{"id":"3","price":1}]})" << "1=8,50:оценка 2=84,00:оценка 3=9,90:анализ";
    }
    void editsPrices()
    {
        QFETCH(QString, input);
        QFETCH(QString, prices);
        PricingFixture f;
        QVERIFY(!f.price(kEstimates).isError);
        QJsonObject in = jsonObject(input.toUtf8().constData());
        // The rows leave the version out; 1 is what the pricing call just above has produced.
        in.insert("base_version", 1);
        const ToolResult r = f.run(QStringLiteral("price_kss"), in);
        QVERIFY2(!r.isError, qPrintable(r.text));
        // The leading :: is needed because the fetched column prices hides the function of the
        // same name.
        QCOMPARE(::prices(kc::loadPriced(f.store.get(), f.order)), prices);
    }

    // The estimate's basis is replaced (emptied when missing); a position
    // priced from the price library refuses a knowledge estimate.
    void basisAndLibraryPrices()
    {
        PricingFixture f(false);
        QVERIFY(!f.price(kEstimates).isError);
        QVERIFY(!f.price(R"({"base_version":1,"estimates":[{"id":"2","estimate":80}]})").isError);
        // The call above gave position 2 a new estimate without a basis. The old "пазар" must go,
        // since it described the 84.00 and not the 80.
        QCOMPARE(f.bill().positions.at(1).basis, QString());
        kc::Priced bill = f.bill();
        bill.positions[0].basis = QStringLiteral("По сметки: обект А");
        bill.positions[0].source = kc::Source::Library;
        // Storing the rendered bill directly creates a library price without running
        // price_by_library. It is the third write of "ksc", hence the base_version 3 in the calls
        // below.
        QVERIFY(f.write(QStringLiteral("ksc"), kc::render(bill)));
        const ToolResult r = f.price(
            R"({"base_version":3,"estimates":[{"id":"1","estimate":5},{"id":"x","estimate":1}],"clear_manual":["1"],)"
            R"("vat":9,"indicators":{"rate":12}})");
        // Both faulty estimates are reported together, in the order given. clear_manual for the
        // same position does not lift the library price, and the valid VAT and indicators of this
        // call are not stored, so version 3 is still current for the next one.
        QCOMPARE(r.text, QStringLiteral("Нищо не е записано:\n- [1] цената е от готови сметки — оценка по знание не "
                                        "я заменя; ако потребителят го иска, първо я махни с price_by_library "
                                        "clear\n- [x] го няма в КСС"));
        // Without analyses the declared indicators and the VAT are taken.
        QVERIFY(!f.price(R"({"base_version":3,"vat":9,"indicators":{"rate":12,"profit":8}})").isError);
        bill = f.bill();
        QVERIFY(bill.hasIndicators);
        QCOMPARE(bill.hourlyRate, 12.0);
        QCOMPARE(bill.profitPercent, 8.0);
        QCOMPARE(bill.vatPercent, 9.0);
        // Changing only the VAT and the indicators leaves the source of a price as it was.
        QCOMPARE(bill.positions.at(0).source, kc::Source::Library);
    }

    // A figure beyond its bound is refused with the field named, and neither
    // the priced bill nor the analyses change: an estimate of 1e308 once
    // stored "Общо без ДДС: inf €" and was reported as complete.
    void refusesFiguresOutOfBounds_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("named");
        // 1e308 is still a finite double, but multiplied by the quantity of 120 it exceeds the
        // largest one and becomes infinite. The bound therefore has to be checked on the input,
        // before anything is computed with it.
        QTest::newRow("estimate") << R"({"estimates":[{"id":"1","estimate":1e308}]})"
                                  << "[1] „estimate“ = 1e+308 е извън границите (от 0 до 1 000 000 000 000)";
        QTest::newRow("manual price") << R"({"manual":[{"id":"2","price":5e12}]})" << "[2] „price“ = 5e+12";
        QTest::newRow("vat above 100") << R"({"vat":120})" << "„vat“ = 120 е извън границите (от 0 до 100)";
        // With adjust_analyses this call could touch both documents, so the refusal has to come
        // before either is written.
        QTest::newRow("total") << R"({"total":1e300,"adjust_analyses":true})" << "„total“ = 1e+300";
        QTest::newRow("indicator rate") << R"({"indicators":{"rate":1e9}})" << "indicators: „rate“ = 1e+09";
        QTest::newRow("indicator profit") << R"({"indicators":{"profit":5000}})" << "indicators: „profit“ = 5000";
    }
    void refusesFiguresOutOfBounds()
    {
        QFETCH(QString, input);
        QFETCH(QString, named);
        PricingFixture f;
        QVERIFY(!f.price(kEstimates).isError);
        // The whole texts are kept, because comparing them after the call also catches a change
        // that a version number might not show.
        const QString bill = f.store->document(f.order, QStringLiteral("ksc"));
        const QString analyses = f.store->document(f.order, QStringLiteral("ksa"));
        QJsonObject in = jsonObject(input.toUtf8().constData());
        in.insert("base_version", 1);
        const ToolResult r = f.run(QStringLiteral("price_kss"), in);
        QVERIFY(r.isError);
        QVERIFY2(r.text.startsWith(QStringLiteral("Нищо не е записано:")), qPrintable(r.text));
        QVERIFY2(r.text.contains(named), qPrintable(r.text));
        QCOMPARE(f.version("ksc"), 1);
        QCOMPARE(f.store->document(f.order, QStringLiteral("ksc")), bill);
        QCOMPARE(f.store->document(f.order, QStringLiteral("ksa")), analyses);
    }

    // A bill of two sheets that each number from 1: a number on both sheets
    // is refused with the references to use; "лист › №" names one.
    // Sections numbered from 1 each: every position has its own analysis and
    // price by its key, and a bare number of two positions is refused.
    void restartedNumbering()
    {
        OrderToolsFixture f;
        f.attach(QStringLiteral("КСС.csv"),
                 QByteArrayLiteral("№;Наименование;Мярка;Количество\n;I. Земни работи;;\n1;Изкоп;м3;10\n"
                                   "2;Обратен насип;м3;4\n;II. Бетонни работи;;\n1;Кофраж;м2;8\n"
                                   "2;Бетон C25/30;м3;3\n"));
        // All surcharges are 0, so the price of an analysis equals that of its one material: 12.01
        // for I.2 and 150 for II.2. The ids are written once with square brackets and once
        // without; both forms are accepted.
        const char *analyses =
            R"({"base_version":0,"params":{"dr_trud":0,"dr_materiali":0,"dr_mehanizacia":0,"pechalba":0},)"
            R"("resources":{"materiali":[{"name":"Пясък","unit":"м3","price":12.01},{"name":"Бетон","unit":"м3","price":150}]},)"
            R"("analyses":[{"id":"[I.2]","materiali":[{"name":"Пясък","rn":1}]},{"id":"II.2","materiali":[{"name":"Бетон","rn":1}]}]})";
        ToolResult r = f.run(QStringLiteral("write_analyses"), jsonObject(analyses));
        QVERIFY2(!r.isError, qPrintable(r.text));
        // base_version 0 is already out of date here, since the call above stored the analyses,
        // but the expected message is about the number that belongs to two positions.
        r = f.run(QStringLiteral("write_analyses"),
                  jsonObject(R"({"base_version":0,"analyses":[{"id":"[2]","name":"Насип","unit":"м3"}]})"));
        QVERIFY(r.isError);
        QVERIFY2(r.text.contains(QStringLiteral("„2“ е номер на няколко позиции на КСС — посочете позицията с "
                                                "ключа ѝ: I.2, II.2.")),
                 qPrintable(r.text));
        r = f.run(QStringLiteral("kss_positions"), {});
        QVERIFY2(r.text.contains(QStringLiteral("\nНомерата в КСС се повтарят в разделите I, II")), qPrintable(r.text));
        QVERIFY2(r.text.contains(QStringLiteral("[II.2] | Бетон C25/30 | м3 | 3 | — | да (150,00)")), qPrintable(r.text));

        r = f.run(QStringLiteral("price_kss"),
                  jsonObject(R"({"base_version":0,"estimates":[{"id":"I.1","estimate":9,"basis":"пазар"},)"
                             R"({"id":"1","estimate":5,"basis":"пазар"}]})"));
        // I.1 is a valid key, yet the bare "1" beside it stops the whole call. Nothing has been
        // stored, so the repeated call below may use base_version 0 again.
        QVERIFY(r.isError);
        QVERIFY2(r.text.contains(QStringLiteral("ключа ѝ: I.1, II.1.")), qPrintable(r.text));
        r = f.run(QStringLiteral("price_kss"),
                  jsonObject(R"({"base_version":0,"estimates":[{"id":"I.1","estimate":9,"basis":"пазар"},)"
                             R"({"id":"II.1","estimate":5,"basis":"пазар"}]})"));
        QVERIFY2(!r.isError, qPrintable(r.text));
        // The two section headings appear as "=—:" in front of their positions. Equal numbers keep
        // separate prices because each one is stored under its key.
        QCOMPARE(prices(kc::loadPriced(f.store.get(), f.order)), QStringLiteral("=—: I.1=9,00:оценка I.2=12,01:анализ =—: "
                                                  "II.1=5,00:оценка II.2=150,00:анализ"));
        // 90 + 48.04 + 40 + 450 = 628.04; the comparison of doubles allows for their tiny
        // inaccuracy.
        QCOMPARE(kc::loadPriced(f.store.get(), f.order).sum(), 9 * 10 + 12.01 * 4 + 5 * 8 + 150 * 3);
    }

    void sheetReferences_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("prices");
        // The message offers the full reference for each sheet that has the number. The first row
        // also passes " 1" with a blank, which is trimmed before the search.
        const QString both = QStringLiteral("Нищо не е записано:\n- [1] е на няколко листа — посочи листа: „Земни › 1“, "
                                            "„Бетонови › 1“");
        QTest::newRow("a number on both sheets") << R"({"estimates":[{"id":" 1","estimate":5}]})" << both << "";
        QTest::newRow("clearing a number on both sheets") << R"({"clear_manual":["1"]})" << both << "";
        QTest::newRow("a sheet the bill has not")
            << R"({"manual":[{"id":"Покрив › 1","price":3}]})" << "Нищо не е записано:\n- [Покрив › 1] го няма в КСС" << "";
        // The sheet name is compared without regard to case, and the blanks around the separator
        // may be missing. "3" needs no sheet because only the second one has that number.
        QTest::newRow("sheet and number, or a number on one sheet")
            << R"({"estimates":[{"id":"Бетонови › 1","estimate":5},{"id":" земни›2 ","estimate":7},{"id":"3","estimate":1.5}]})"
            << "" << "=—: 1=—: 2=7,00:оценка =—: 1=5,00:оценка 2=—: 3=1,50:оценка";
    }
    void sheetReferences()
    {
        QFETCH(QString, input);
        QFETCH(QString, error);
        QFETCH(QString, prices);
        OrderToolsFixture f;
        const QStringList header{"№", "Наименование", "Мярка", "Количество"};
        f.attach(QStringLiteral("КСС.xlsx"),
                 templateBytes({{QStringLiteral("Земни"), {header, {"1", "Изкоп", "м3", "100"}, {"2", "Насип", "м3", "40"}}},
                                {QStringLiteral("Бетонови"),
                                 {header, {"1", "Кофраж", "м2", "20"}, {"2", "Бетон", "м3", "12"}, {"3", "Армировка", "кг", "300"}}}}));
        QJsonObject in = jsonObject(input.toUtf8().constData());
        in.insert("base_version", 0);
        const ToolResult r = f.run(QStringLiteral("price_kss"), in);
        QCOMPARE(r.isError ? r.text : QString(), error);
        // The refused rows expect an empty string: with no earlier pricing there is no stored
        // bill, so there are no positions to print.
        QCOMPARE(::prices(kc::loadPriced(f.store.get(), f.order)), prices);
    }

    void titles_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("title");
        // The presence of a total decides the title, even when it is 0 and estimates are given
        // too.
        QTest::newRow("total") << R"({"total":0,"estimates":[{"id":"1","estimate":1}]})"
                               << "Разпределя крайната сума по КСС";
        QTest::newRow("estimates") << R"({"estimates":[{"id":"1","estimate":1},{"id":"2","estimate":1}]})"
                                   << "Остойностява 2 позиции";
        QTest::newRow("nothing") << R"({"estimates":[]})" << "Остойностява КСС";
    }
    void titles()
    {
        QFETCH(QString, input);
        QFETCH(QString, title);
        OrderToolsFixture f;
        const Tool *tool = f.registry.find(QStringLiteral("price_kss"));
        QVERIFY(tool);
        // The title is built from the input alone, so an order without any bill is enough here.
        QCOMPARE(tool->title(jsonObject(input.toUtf8().constData())), title);
    }
};

ZMO_TEST(TestPriceKss)
#include "tst_pricekss.moc"
