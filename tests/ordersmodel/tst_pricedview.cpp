// The priced bill views of the orders model: the bill's tree, totals and
// indicators, the engineering estimate's map, the user's manual prices and
// final total, the bill's save, and the comparison table with its save.
#include "domains/ing/plan.h"
#include "domains/kc/bill.h"
#include "domains/kc/document.h"
#include "estimatesfixture.h"
#include "support/testmain.h"

#include <QTest>
#include <QUrl>

#include <cmath>
#include <limits>

namespace {

// An engineering bill of one position "1" worth `sum`.
kc::Priced engineeringBill(double sum, const QString &kssFile = QString())
{
    kc::Priced bill;
    bill.engineering = true;
    bill.kssFile = kssFile;
    // The quantity is 1, so the bill's total equals `sum` and a test sets the total directly. The
    // share of the estimated value follows from it: 41 500 of 50 000 is 83 %.
    bill.positions << pricedPosition(QStringLiteral("1"), kc::Source::Estimate, sum, 1, sum, QStringLiteral("пазар"));
    bill.positions.last().name = QStringLiteral("Хидроизолация на покрива");
    return bill;
}

// The estimate: value 50 000; Т1 work that item 1 covers, Т2 work that a
// note explains, Т3 without work, Т4 not reviewed; an assumption, an
// interpreted item 2, an exclusion and a missing reference.
ing::Plan designPlan()
{
    ing::Plan plan;
    plan.estimatedValue = 50000;
    plan.hasEstimatedValue = true;
    plan.term = QStringLiteral("120 дни");
    plan.tests = ing::kTestsInPrices;
    // What a point becomes depends on its kind, on the items citing it and on its note. Т1 and Т2
    // are both work; item 1 cites Т1, while Т2 is cited by no item and has a note instead. Т4 has
    // an empty kind, which makes it the open one.
    plan.points = {{QStringLiteral("Т1"), QStringLiteral("задание.pdf"), QStringLiteral("Покрив"), QStringLiteral("т. 1"),
                    ing::kPointWork, QStringLiteral("Нова хидроизолация."), {}},
                   {QStringLiteral("Т2"), QStringLiteral("задание.pdf"), QStringLiteral("Покрив"), QStringLiteral("т. 2"),
                    ing::kPointWork, QStringLiteral("Подмяна на улуците."), QStringLiteral("Извън обхвата на поръчката.")},
                   {QStringLiteral("Т3"), QStringLiteral("задание.pdf"), {}, QStringLiteral("т. 3"), ing::kPointNoWork,
                    QStringLiteral("Общи положения."), {}},
                   {QStringLiteral("Т4"), QStringLiteral("задание.pdf"), {}, QStringLiteral("т. 4"), {},
                    QStringLiteral("Срок."), {}}};
    // Item 1 also cites Т9, which is not among the points, to show how a reference without a point
    // is displayed. Item 2 has no position in engineeringBill, so its note appears without a
    // position's name.
    plan.items = {{QStringLiteral("1"), ing::itemTypes().at(2), {QStringLiteral("Т1"), QStringLiteral("Т9")},
                   ing::kDirect, QStringLiteral("Архитектура"), QStringLiteral("по чертеж"), QStringLiteral("с обшивка")},
                  {QStringLiteral("2"), ing::itemTypes().at(2), {}, ing::kInterpreted, {}, {},
                   QStringLiteral("Тълкуване на т. 1.")}};
    plan.assumptions = {{QStringLiteral("Достъп"), QStringLiteral("Скеле от изпълнителя."), QStringLiteral("т. 1")}};
    plan.exclusions = {{QStringLiteral("Улуци"), QStringLiteral("Не са в заданието."), QStringLiteral("т. 2")}};
    plan.missingRefs = {{QStringLiteral("Приложение № 3"), QStringLiteral("т. 1"), QStringLiteral("Няма го.")}};
    return plan;
}

// An order for a variant: "?" unknown, "-" no priced bill, "every" the
// bill of every source over the five analyses, "eng" an engineering bill
// without its estimate, "ing" with it.
QString pricedOrder(ModelFixture &f, const QString &variant)
{
    // An id that no order has, for the answer to an unknown order. Nothing is written in this
    // case.
    if (variant == u"?")
        return QStringLiteral("нищо");
    const QString id = f.newOrder();
    bool ok = true;
    if (variant == u"every") {
        // The analyses are written before the bill, whose position 1.1 takes its price of 19,75
        // from them. A failed write stops the chain and leaves `ok` false.
        ok = f.write(id, QStringLiteral("ksa"), ksaText(fiveAnalyses()))
            && f.write(id, QStringLiteral("ksc"), kc::render(everySourceBill()));
    } else if (variant == u"eng" || variant == u"ing") {
        ok = f.write(id, QStringLiteral("ksc"), kc::render(engineeringBill(41500)));
        if (variant == u"ing")
            ok = ok && f.lay(id, QStringLiteral("ing"), ing::render(ing::Plan()), ing::render(designPlan()));
    }
    // An empty id means that a text could not be written. Callers check for it first, since a view
    // of an order set up by half would fail in a misleading way.
    return ok ? id : QString();
}

// The srv text over the sources ("label|id") with a threshold of 15.
QString srvText(const QStringList &sources, const QString &forecast = QString())
{
    QString s = QStringLiteral("# Сравнителна таблица\n\n## Източници\n");
    // Numbers the sources from 1 in the order given, and the first is the base of the comparison.
    // "Оферта А|input:a.csv" becomes the line "1. Оферта А [input:a.csv]"; the label is what
    // stands before the first bar.
    int n = 0;
    for (const QString &source : sources)
        s += QStringLiteral("%1. %2 [%3]\n").arg(++n).arg(source.section(QLatin1Char('|'), 0, 0),
                                                        source.section(QLatin1Char('|'), 1));
    s += QStringLiteral("\nПраг за отклонение: 15\n");
    // Without a forecast the line is left out altogether rather than written empty. The view then
    // shows an empty forecast and no share of it.
    if (!forecast.isEmpty())
        s += QStringLiteral("Прогнозна стойност: %1\n").arg(forecast);
    return s;
}

// Three offers on a base of 2 000: B 1 750 (115 and 60), C 2 400 (85,
// 114,99 and a row 3 the others lack).
const QByteArray kHead("№;Наименование;Мярка;Количество;Ед. цена\n");
// The base offer: 10 × 100 + 10 × 100 = 2 000. The round unit prices of 100 let a difference in
// price be read directly as a percentage.
const QByteArray kOfferA = kHead + "1;Изкоп;м3;10;100\n2;Насип;м3;10;100\n";
// 10 × 115 + 10 × 60 = 1 150 + 600 = 1 750: dearer than the base in the first row and cheaper in
// total.
const QByteArray kOfferB = kHead + "1;Изкоп;м3;10;115\n2;Насип;м3;10;60\n";
// 850 + 1 149,90 + 400,10 = 2 400. The odd price of row 3 makes up for the 114,99 of row 2, so the
// total is exactly 20 % over the base.
const QByteArray kOfferC = kHead + "1;Изкоп;м3;10;85\n2;Насип;м3;10;114,99\n3;Бетон;м3;1;400,10\n";
// The rows are there but their price cells are empty. This is a different case from a row that a
// source lacks, and the view tells the two apart.
const QByteArray kUnpriced = kHead + "1;Изкоп;м3;10;\n2;Насип;м3;10;\n";

// "three" A, B, C with a forecast of 120 000; "one" A alone (a hand edit);
// "zero" a base without prices and B; "bad" A and an input the order lacks.
QString comparisonOrder(ModelFixture &f, const QString &variant)
{
    if (variant == u"?")
        return QStringLiteral("нищо");
    const QString id = f.newOrder();
    if (variant == u"-")
        return id;
    // All four files are attached whatever the variant, so the variants differ only in the sources
    // that the srv text names. The later writes are joined with `ok &&`, so a failed attachment is
    // not hidden by a text that went through.
    bool ok = attachFile(f, id, QStringLiteral("a.csv"), kOfferA) && attachFile(f, id, QStringLiteral("b.csv"), kOfferB)
              && attachFile(f, id, QStringLiteral("c.csv"), kOfferC)
              && attachFile(f, id, QStringLiteral("z.csv"), kUnpriced);
    const QString a = QStringLiteral("Оферта А|input:a.csv");
    const QString b = QStringLiteral("Оферта Б|input:b.csv");
    if (variant == u"three")
        ok = ok && f.write(id, QStringLiteral("srv"), srvText({a, b, QStringLiteral("Оферта В|input:c.csv")},
                                                              QStringLiteral("120000")));
    else if (variant == u"one")
        ok = ok && f.lay(id, QStringLiteral("srv"), srvText({a, b}), srvText({a}));
    else if (variant == u"zero")
        ok = ok && f.write(id, QStringLiteral("srv"), srvText({QStringLiteral("Без цени|input:z.csv"), b}));
    else if (variant == u"bad")
        ok = ok && f.write(id, QStringLiteral("srv"), srvText({a, QStringLiteral("Липсва|input:нищо.csv")}));
    // As in pricedOrder, an empty id reports a failed setup, and comparison() checks for it before
    // it looks at the view.
    return ok ? id : QString();
}

// `eur` is the difference in value from the base and `pct` that in percent, both as displayed.
// `flag` is 1 when the source is dearer by the threshold or more, -1 when it is cheaper by as
// much, and 0 otherwise.
QVariantMap diffMap(const QString &eur, const QString &pct, int flag)
{
    return {{"eur", eur}, {"pct", pct}, {"flag", flag}};
}

// `missing` tells a row the source does not have from one it has without a price. Both show a
// dash, so the text alone would not tell them apart.
QVariantMap cellMap(const QString &price, const QString &value, bool missing)
{
    return {{"price", price}, {"value", value}, {"missing", missing}};
}

// The two doubles that an ordinary comparison with 0 does not sort out: NaN compares false with
// everything, and infinity is above 0. Both the manual price and the final total are tried with
// them.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

} // namespace

// The tests write a bill, an estimate or a comparison into an order of a new ModelFixture and read
// the model's view of it. In the table-driven ones a row names the variant of the order, a dotted
// path into the view and the value there, which compareAt looks up. The tests of changes and saves
// also look at the store's versions and history or at the written files. Amounts are mostly
// compared as displayed text, with a decimal comma.
class TestPricedView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row: the variant (pricedOrder), a path into the view and its value.
    void view_data()
    {
        // The value is a QVariant because the rows expect text, numbers, flags, maps and lists
        // alike. An empty path stands for the whole view.
        QTest::addColumn<QString>("variant");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("unknown order") << "?" << "" << QVariant(QVariantMap());
        // Only "exists" comes back for an order without a bill, and not even that for an unknown
        // order.
        QTest::newRow("no bill") << "-" << "" << QVariant(QVariantMap{{"exists", false}});
        // The sum of the two groups: 247,50 + 85,00 = 332,50. VAT of 20 % on it is 66,50, and
        // together they make 399,00.
        QTest::newRow("total") << "every" << "total" << QVariant("332,50");
        QTest::newRow("vat") << "every" << "vat" << QVariant("20");
        QTest::newRow("vat sum") << "every" << "vatSum" << QVariant("66,50");
        QTest::newRow("with vat") << "every" << "withVat" << QVariant("399,00");
        QTest::newRow("target") << "every" << "target" << QVariant("1234,50");
        QTest::newRow("no target") << "eng" << "target" << QVariant("");
        QTest::newRow("indicators") << "every" << "indicators"
                                    << QVariant("ставка 12,50 €/ч.ч. · ДР труд 100 % · ДСР 10 % · "
                                                "ДР механизация 30 % · печалба 12 %");
        QTest::newRow("no indicators") << "eng" << "indicators" << QVariant("");
        // An invalid QVariant: a bill that is not an engineering one has no value under this key,
        // rather than an empty map.
        QTest::newRow("not engineering") << "every" << "engineering" << QVariant();
        // The tree is a flat list in which a node names its parent by id. Index 0 is the root, 1
        // and 2 are nested groups, 3 and 4 their positions, 5 the second group and 6 to 11
        // positions again. A position added to everySourceBill in between shifts these indexes.
        QTest::newRow("root total") << "every" << "nodes.0.total" << QVariant("332,50");
        QTest::newRow("top group") << "every" << "nodes.1.id" << QVariant("g:Покрив");
        QTest::newRow("inner group") << "every" << "nodes.2.parent" << QVariant("g:Покрив");
        QTest::newRow("inner group total") << "every" << "nodes.2.total" << QVariant("247,50");
        QTest::newRow("analysis") << "every" << "nodes.3.source" << QVariant("анализ");
        // The price also comes as a number, beside the text meant for display.
        QTest::newRow("analysis price") << "every" << "nodes.3.priceValue" << QVariant(19.75);
        // The whole node is compared once, so a key added or dropped shows here. Its total is 5 ×
        // 10,00 = 50,00, and the fields that an engineering estimate would fill are empty strings,
        // not absent.
        QTest::newRow("earlier estimates") << "every" << "nodes.4"
                                           << QVariant(QVariantMap{{"id", "i:3.1"},
                                                                   {"parent", "g:Покрив › Хидроизолация"},
                                                                   {"level", 3},
                                                                   {"kind", "item"},
                                                                   {"num", "3.1"},
                                                                   {"desc", "Позиция 3.1"},
                                                                   {"unit", "м2"},
                                                                   {"qty", "5"},
                                                                   {"price", "10,00"},
                                                                   {"priceValue", 10.0},
                                                                   {"total", "50,00"},
                                                                   {"source", "сметка"},
                                                                   {"basis", "По сметки: оферта.xlsx"},
                                                                   {"estimate", "10,00"},
                                                                   {"specRef", ""},
                                                                   {"spec", ""},
                                                                   {"nature", ""},
                                                                   {"part", ""},
                                                                   {"qtyBasis", ""},
                                                                   {"note", ""},
                                                                   {"toggle", false}});
        QTest::newRow("market estimate") << "every" << "nodes.6.source" << QVariant("оценка");
        QTest::newRow("manual") << "every" << "nodes.7.source" << QVariant("ръчно");
        QTest::newRow("distributed") << "every" << "nodes.8.source" << QVariant("разпределение");
        QTest::newRow("event") << "every" << "nodes.9.source" << QVariant("събитие");
        // An event has no price by nature, so the cell is empty. The dash of the next rows is for
        // a position that should have a price and has none yet.
        QTest::newRow("event price") << "every" << "nodes.9.price" << QVariant("");
        QTest::newRow("event total") << "every" << "nodes.9.total" << QVariant("");
        QTest::newRow("no source") << "every" << "nodes.10.source" << QVariant("");
        QTest::newRow("no price") << "every" << "nodes.10.price" << QVariant("—");
        QTest::newRow("no price, no total") << "every" << "nodes.10.total" << QVariant("—");
        QTest::newRow("price without quantity") << "every" << "nodes.11.price" << QVariant("7,00");
        // A price is known but no quantity, so the total is 7,00 × 0 = 0,00 and not a dash. The
        // dash depends on the price alone.
        QTest::newRow("price without quantity, total") << "every" << "nodes.11.total" << QVariant("0,00");
        QTest::newRow("second group total") << "every" << "nodes.5.total" << QVariant("85,00");
        // An engineering bill without its estimate: an empty plan.
        QTest::newRow("no estimate: notes") << "eng" << "engineering.notes"
                                            << QVariant(QVariantList{QVariantMap{{"head", "Не е включено"}}});
        // This total counts the points of the assignment and is no amount of money, hence the
        // plain number 0.
        QTest::newRow("no estimate: points") << "eng" << "engineering.total" << QVariant(0);
        QTest::newRow("no estimate: share") << "eng" << "engineering.share" << QVariant("");
        // 41 500 / 50 000 = 0,83. The percent sign is not part of the value.
        QTest::newRow("estimate: share") << "ing" << "engineering.share" << QVariant("83");
        // Т1 is found among the points and shown by its reference with the id in brackets. Т9 is
        // not found, so its bare id remains instead of being dropped. In the next row Т9 adds
        // nothing, as it has no text to quote.
        QTest::newRow("estimate: basis") << "ing" << "nodes.1.specRef" << QVariant("т. 1 (Т1); Т9");
        QTest::newRow("estimate: cited points") << "ing" << "nodes.1.spec" << QVariant("Т1 т. 1: Нова хидроизолация.");
        QTest::newRow("estimate: nature") << "ing" << "nodes.1.nature" << QVariant("пряко");
        QTest::newRow("estimate: part") << "ing" << "nodes.1.part" << QVariant("Архитектура");
        QTest::newRow("estimate: quantity basis") << "ing" << "nodes.1.qtyBasis" << QVariant("по чертеж");
        QTest::newRow("estimate: note") << "ing" << "nodes.1.note" << QVariant("с обшивка");
    }

    void view()
    {
        QFETCH(QString, variant);
        QFETCH(QString, path);
        QFETCH(QVariant, value);
        ModelFixture f;
        const QString id = pricedOrder(f, variant);
        QVERIFY(!id.isEmpty());
        const QVariantMap view = f.model->pricedKss(id);
        // Only a full view has the 13 keys. The empty map and the one holding just "exists" are
        // compared whole by their rows.
        if (view.value(QStringLiteral("exists")).toBool())
            QCOMPARE(view.size(), 13);
        compareAt(view, path, value);
    }

    // Each row: the bill's sum against an estimated value of 50 000 (none
    // when `estimated` is false) and the share, low and over.
    void share_data()
    {
        QTest::addColumn<double>("sum");
        QTest::addColumn<bool>("estimated");
        QTest::addColumn<QString>("share");
        QTest::addColumn<bool>("low");
        QTest::addColumn<bool>("over");
        QTest::newRow("83 %") << 41500.0 << true << "83" << false << false;
        // 39 900 / 50 000 = 79,8 %, shown with one decimal, and under the limit of 80 for a low
        // share.
        QTest::newRow("79,8 %") << 39900.0 << true << "79,8" << true << false;
        // The limit itself is not low: the comparison is strict.
        QTest::newRow("80 % is not low") << 40000.0 << true << "80" << false << false;
        QTest::newRow("the whole value") << 50000.0 << true << "100" << false << false;
        // 50 000,01 is 100,00002 % of the value and is displayed as 100. It must still count as
        // over, so the flag cannot be taken from the rounded share.
        QTest::newRow("a cent over") << 50000.01 << true << "100" << false << true;
        // Without an estimated value there is nothing to divide by. The share is empty and neither
        // flag is raised, which a share of 0 would have done for `low`.
        QTest::newRow("no estimated value") << 41500.0 << false << "" << false << false;
    }

    void share()
    {
        QFETCH(double, sum);
        QFETCH(bool, estimated);
        QFETCH(QString, share);
        QFETCH(bool, low);
        QFETCH(bool, over);
        ModelFixture f;
        ing::Plan plan = designPlan();
        // The amount of 50 000 stays in the plan and only the flag is cleared, so the view must go
        // by the flag and not by the number.
        plan.hasEstimatedValue = estimated;
        // The view is built straight from a plan and a bill, so this test needs no order and
        // writes nothing to the store.
        const QVariantMap view = f.model->engineeringView(plan, engineeringBill(sum));
        QCOMPARE(view.size(), 16);
        QCOMPARE(view.value("share").toString(), share);
        QCOMPARE(view.value("low").toBool(), low);
        QCOMPARE(view.value("over").toBool(), over);
        QCOMPARE(view.value("estimated").toString(), estimated ? QStringLiteral("50 000,00") : QString());
    }

    // The points' states and counts, and the notes in their order: the
    // assumptions, the interpretations, what is not included (the
    // exclusions, then the work points a note explains) and the missing
    // references.
    void pointsAndNotes()
    {
        ModelFixture f;
        const QVariantMap view = f.model->engineeringView(designPlan(), engineeringBill(41500));
        QStringList states;
        for (const QVariant &p : view.value("points").toList())
            states << p.toMap().value("state").toString();
        // In the order of the plan: Т1 is cited by an item, Т2 has only a note, Т3 is marked as no
        // work and Т4 has no kind yet.
        QCOMPARE(states, QStringList({"covered", "explained", "none", "open"}));
        compareAt(view, "points.0",
                  QVariantMap{{"id", "Т1"}, {"ref", "т. 1"}, {"file", "задание.pdf"}, {"text", "Нова хидроизолация."},
                              {"state", "covered"}, {"items", "1"}, {"note", ""}});
        // A heading is a map with "head" alone, and the entries under it have "a", "b" and "c". Т2
        // stands after the exclusion under the same heading, with its note in "b" and the text of
        // the point in "c". The "b" of item 2 is empty because the bill has no position "2" to
        // take a name from.
        const QVariantList notes{
            QVariantMap{{"head", "Допускания"}},
            QVariantMap{{"a", "Достъп"}, {"b", "Скеле от изпълнителя."}, {"c", "т. 1"}},
            QVariantMap{{"head", "Тълкувания — не са изрични изисквания"}},
            QVariantMap{{"a", "2"}, {"b", ""}, {"c", "Тълкуване на т. 1."}},
            QVariantMap{{"head", "Не е включено"}},
            QVariantMap{{"a", "Улуци"}, {"b", "Не са в заданието."}, {"c", "т. 2"}},
            QVariantMap{{"a", "т. 2 (Т2)"}, {"b", "Извън обхвата на поръчката."}, {"c", "Подмяна на улуците."}},
            QVariantMap{{"head", "Заданието сочи към нещо, което го няма"}},
            QVariantMap{{"a", "Приложение № 3"}, {"b", "т. 1"}, {"c", "Няма го."}}};
        compareAt(view, "notes", notes);
        // The counts have to add up: 2 work + 1 without work + 1 open = 4 points, and of the work
        // 1 covered + 1 explained + 0 gaps = 2. "interpreted" counts items of the estimate, not
        // points.
        for (const auto &[key, count] : {std::pair{"total", 4}, std::pair{"work", 2}, std::pair{"covered", 1},
                                         std::pair{"explained", 1}, std::pair{"gaps", 0}, std::pair{"open", 1},
                                         std::pair{"noWork", 1}, std::pair{"interpreted", 1}})
            QCOMPARE(view.value(key).toInt(), count);
        QCOMPARE(view.value("term").toString(), QStringLiteral("120 дни"));
    }

    // Each row: the position, the price, the answer, and the unit price
    // (-1: none) and source it then has.
    void manualPrice_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<double>("price");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<double>("unitPrice");
        QTest::addColumn<QString>("source");
        // 12.345 is stored as 12.35, so the price in the bill is the same one the user sees with
        // two decimals.
        QTest::newRow("rounded to cents") << "3.1" << 12.345 << "" << 12.35 << "ръчно";
        QTest::newRow("over a distributed price") << "3.4" << 40.0 << "" << 40.0 << "ръчно";
        // Position 3.3 starts with a manual price. A 0 removes it, and the position goes back to
        // its estimate of 8.0 with the source "сметка"; it does not end up with a price of 0.
        QTest::newRow("0: earlier estimates back") << "3.3" << 0.0 << "" << 8.0 << "сметка";
        // A price below 0, like the NaN and the infinity after it, counts as a removal and is
        // accepted with an empty answer. The final total is stricter and refuses the same values,
        // see refusedTotal.
        QTest::newRow("below 0") << "3.3" << -5.0 << "" << 8.0 << "сметка";
        QTest::newRow("not a number") << "3.3" << kNaN << "" << 8.0 << "сметка";
        QTest::newRow("infinite") << "3.3" << kInf << "" << 8.0 << "сметка";
        // Refused, because the price is computed from the analysis. The old price and source must
        // still be there afterwards.
        QTest::newRow("from the analysis") << "1.1" << 5.0 << "Цената идва от анализа — променете анализа." << 19.75
                                           << "анализ";
        QTest::newRow("an event") << "3.5" << 5.0 << "Събитието от графика няма цена." << -1.0 << "събитие";
        // The empty source marks a row whose position does not exist. The -1.0 is only a filler
        // there, as the test ends before comparing the price.
        QTest::newRow("unknown number") << "7.7" << 5.0 << "Няма такава позиция." << -1.0 << "";
    }

    void manualPrice()
    {
        QFETCH(QString, number);
        QFETCH(double, price);
        QFETCH(QString, answer);
        QFETCH(double, unitPrice);
        QFETCH(QString, source);
        ModelFixture f;
        const QString id = pricedOrder(f, QStringLiteral("every"));
        QVERIFY(!id.isEmpty());
        // Taken before the call, since the version is the proof of a write: an accepted price adds
        // exactly one version and a refused one adds none.
        const int before = f.store().version(id, QStringLiteral("ksc"));
        QCOMPARE(f.model->setKssPrice(id, number, price), answer);
        QCOMPARE(f.store().version(id, QStringLiteral("ksc")), answer.isEmpty() ? before + 1 : before);
        if (answer.isEmpty()) {
            // The last entry of the history must name the position and credit the change to the
            // user.
            const QJsonObject last = f.store().history(id, QStringLiteral("ksc")).last().toObject();
            QCOMPARE(last.value("summary").toString(), QStringLiteral("ръчна цена [%1]").arg(number));
            QCOMPARE(last.value("by").toString(), QStringLiteral("потребител"));
        }
        // Read back from the store and not from the model's view, so the test sees what was really
        // written.
        const kc::Priced bill = kc::loadPriced(&f.store(), id);
        const int i = bill.indexOf(number);
        // A position that is not found is right only for the row with an empty source. In any
        // other row this check fails instead of letting the test end early unnoticed.
        if (i < 0) {
            QVERIFY(source.isEmpty());
            return;
        }
        const kc::Position &p = bill.positions.at(i);
        // The rows hold plain doubles, so -1 stands for "no price". It cannot be mistaken for a
        // real one, as a price below 0 is not kept.
        QCOMPARE(p.hasUnitPrice ? p.unitPrice : -1.0, unitPrice);
        QCOMPARE(kc::sourceName(p.source), source);
    }

    // Each row: a final total that is no number above 0.
    void refusedTotal_data()
    {
        QTest::addColumn<double>("total");
        // Here 0 is an error, unlike in manualPrice, where it removes the price: a bill cannot be
        // spread over a total of nothing.
        QTest::newRow("0") << 0.0;
        QTest::newRow("below 0") << -5.0;
        QTest::newRow("not a number") << kNaN;
        QTest::newRow("infinite") << kInf;
    }

    void refusedTotal()
    {
        QFETCH(double, total);
        ModelFixture f;
        const QString id = pricedOrder(f, QStringLiteral("every"));
        QVERIFY(!id.isEmpty());
        QCOMPARE(f.model->distributeKss(id, total), QStringLiteral("Крайната сума трябва да е положителна."));
        // pricedOrder wrote the bill once, so version 1 means that the refused total left no
        // trace.
        QCOMPARE(f.store().version(id, QStringLiteral("ksc")), 1);
    }

    // A total the estimates can meet is written without a word; one that no
    // price may take is written all the same, with the distribution's reasons.
    void distribution()
    {
        ModelFixture f;
        const QString id = pricedOrder(f, QStringLiteral("every"));
        QVERIFY(!id.isEmpty());
        // The bill starts at 332,50 and has estimates that can rise, so 1 000 is reached to the
        // cent and the answer is empty.
        QCOMPARE(f.model->distributeKss(id, 1000), QString());
        QCOMPARE(f.store().version(id, QStringLiteral("ksc")), 2);
        QCOMPARE(f.store().history(id, QStringLiteral("ksc")).last().toObject().value("summary").toString(),
                 QStringLiteral("крайна сума 1 000,00 €"));
        QCOMPARE(f.model->pricedKss(id).value("total").toString(), QStringLiteral("1 000,00"));

        const QString fixed = f.newOrder();
        kc::Priced bill;
        // The only position has a manual price of 12, which the distribution must not touch.
        // Nothing is left to take up the difference to 5 000.
        bill.positions << pricedPosition(QStringLiteral("3.3"), kc::Source::Manual, 12, 1, 8, QStringLiteral("пазар"));
        QVERIFY(f.write(fixed, QStringLiteral("ksc"), kc::render(bill)));
        QStringList reasons;
        // A second copy of the bill goes through kc::distribute directly, so the expected reasons
        // come from the same rule and are not spelled out here. It is loaded before the model's
        // call, which writes a new version of the bill.
        kc::Priced expected = kc::loadPriced(&f.store(), fixed);
        QVERIFY(kc::distribute(expected, 5000, &reasons) != 0);
        QVERIFY(!reasons.isEmpty());
        QCOMPARE(f.model->distributeKss(fixed, 5000), reasons.join(QLatin1Char(' ')));
        // The total is kept although it was not met: a new version exists, the target is 5000,00
        // and the sum of the positions stays 12,00.
        QCOMPARE(f.store().version(fixed, QStringLiteral("ksc")), 2);
        QCOMPARE(f.model->pricedKss(fixed).value("target").toString(), QStringLiteral("5000,00"));
        QCOMPARE(f.model->pricedKss(fixed).value("total").toString(), QStringLiteral("12,00"));
    }

    // An order without a priced bill, and an unknown one.
    void withoutBill()
    {
        ModelFixture f;
        const QString id = f.newOrder();
        // A known order without a bill and an unknown order get the same answers from both calls.
        for (const QString &order : {id, QStringLiteral("нищо")}) {
            QCOMPARE(f.model->setKssPrice(order, QStringLiteral("1"), 5), QStringLiteral("Няма такава позиция."));
            QCOMPARE(f.model->distributeKss(order, 5), QStringLiteral("Още няма остойностена КСС."));
        }
        QCOMPARE(f.model->saveKsc(id, QUrl::fromLocalFile(f.root.path() + QStringLiteral("/x")), QStringLiteral("xlsx")),
                 QVariantMap({{"error", "Още няма остойностена КСС."}}));
        QCOMPARE(f.model->saveComparison(id, QUrl::fromLocalFile(f.root.path() + QStringLiteral("/x"))),
                 QVariantMap({{"error", "Още няма сравнителна таблица."}}));
        // The agent's tool has to pass on the model's own reason. It is looked for inside the
        // text, so the tool may put words around it.
        const ToolResult tool = f.saveFile(id, QStringLiteral("srv"), QString(), QStringLiteral("сравнение"));
        QVERIFY(tool.isError);
        QVERIFY2(tool.text.contains(QStringLiteral("Още няма сравнителна таблица.")), qPrintable(tool.text));
    }

    // Each row: the bill ("template" over КСС.xlsx, "macros" over КСС.xlsm,
    // "engineering" over КСС.xlsm), the format, the file chosen, the file
    // written and the one save_file writes (it puts its own extension in
    // place of the agent's).
    void saveBill_data()
    {
        QTest::addColumn<QString>("bill");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("tool");
        // The workbook the bill was read from decides the ending, not the name chosen. Over
        // КСС.xlsx the "y.XLSM" is replaced by "y.xlsx", and in the next row a КСС.xlsm turns
        // "m.xlsx" into "m.xlsm".
        QTest::newRow("other case of the other workbook") << "template" << "xlsx" << "y.XLSM" << "y.xlsx" << "y.xlsx";
        QTest::newRow("macro template") << "macros" << "xlsx" << "m.xlsx" << "m.xlsm" << "m.xlsm";
        // For this format ".xlsx" is no ending of its own, so the model's save keeps it and adds
        // ".zm7". save_file replaces it, which gives "x.zm7"; this is the row where the two names
        // differ.
        QTest::newRow("zamrik after a workbook ending") << "template" << "zm7" << "x.xlsx" << "x.xlsx.zm7" << "x.zm7";
        // The bill names КСС.xlsm as its workbook and is still written as .xlsx, so the
        // engineering flag goes before the template's ending.
        QTest::newRow("engineering never with macros") << "engineering" << "xlsx" << "e" << "e.xlsx" << "e.xlsx";
    }

    void saveBill()
    {
        QFETCH(QString, bill);
        QFETCH(QString, format);
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        QFETCH(QString, tool);
        ModelFixture f;
        const QString id = f.newOrder();
        // Anything but "template" gets the workbook with macros, the engineering bill included.
        // engineeringBill sets the flag for all, so the next line clears it again for the two
        // ordinary bills.
        kc::Priced priced = engineeringBill(100, bill == u"template" ? QStringLiteral("КСС.xlsx") : QStringLiteral("КСС.xlsm"));
        priced.engineering = bill == u"engineering";
        QVERIFY(f.write(id, QStringLiteral("ksc"), kc::render(priced)));
        const QString dir = f.root.path() + QStringLiteral("/out");
        QVERIFY(QDir().mkpath(dir));
        const QVariantMap saved = f.model->saveKsc(id, QUrl::fromLocalFile(dir + QLatin1Char('/') + chosen), format);
        QVERIFY2(saved.value("ok").toBool(), qPrintable(saved.value("error").toString()));
        // The returned path must carry the corrected name, since the caller knows only the one it
        // asked for. The file itself is checked separately.
        QCOMPARE(saved.value("path").toString(), dir + QLatin1Char('/') + written);
        QVERIFY(QFile::exists(dir + QLatin1Char('/') + written));
        // The agent's save_file takes the same road.
        const ToolResult answer = f.saveFile(id, QStringLiteral("ksc"), format, chosen);
        QVERIFY2(!answer.isError, qPrintable(answer.text));
        // On failure the files actually in the output folder are listed, which shows at once which
        // ending was given.
        QVERIFY2(QFile::exists(f.outDir() + QLatin1Char('/') + tool),
                 qPrintable(QDir(f.outDir()).entryList(QDir::Files).join(QLatin1Char(' '))));
    }

    // Each row: the comparison (comparisonOrder), a path into the view and
    // its value.
    void comparison_data()
    {
        QTest::addColumn<QString>("variant");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("unknown order") << "?" << "" << QVariant(QVariantMap());
        QTest::newRow("no comparison") << "-" << "" << QVariant(QVariantMap{{"exists", false}});
        QTest::newRow("threshold") << "three" << "threshold" << QVariant("15");
        QTest::newRow("forecast") << "three" << "prognozna" << QVariant("120 000,00");
        QTest::newRow("no forecast") << "zero" << "prognozna" << QVariant("");
        QTest::newRow("matched by number") << "three" << "matchedBy" << QVariant("номер");
        // The base differs from itself by 0 %. Against the forecast it is (2 000 − 120 000) / 120
        // 000 = −98,3 %.
        QTest::newRow("base") << "three" << "sources.0"
                              << QVariant(QVariantMap{{"label", "Оферта А"},
                                                      {"total", "2 000,00"},
                                                      {"pct", "0"},
                                                      {"pctPrognozna", "-98,3"}});
        // (1 750 − 2 000) / 2 000 = −12,5 %. For the third offer it is 400 / 2 000 = 20 %, its
        // extra row included.
        QTest::newRow("cheaper in total") << "three" << "sources.1.pct" << QVariant("-12,5");
        QTest::newRow("dearer in total") << "three" << "sources.2.pct" << QVariant("20");
        // A base total of 0 cannot be divided by, so the percentage is empty for all sources. That
        // includes the base, which otherwise shows "0".
        QTest::newRow("base total 0") << "zero" << "sources.1.pct" << QVariant("");
        QTest::newRow("base total 0, base") << "zero" << "sources.0.pct" << QVariant("");
        QTest::newRow("no forecast, no share") << "zero" << "sources.1.pctPrognozna" << QVariant("");
        // The differences skip the base, so index 0 belongs to the second source. (115 − 100) × 10
        // = 150,00, and 15 % equals the threshold, which is enough for the flag.
        QTest::newRow("115 against 100") << "three" << "rows.0.diffs.0" << QVariant(diffMap("150,00", "15", 1));
        QTest::newRow("85 against 100") << "three" << "rows.0.diffs.1" << QVariant(diffMap("-150,00", "-15", -1));
        // 14,99 % is displayed as 15 but lies under the threshold, so the flag stays 0. The
        // comparison has to use the value before rounding. The amount is 14,99 × 10 = 149,90.
        QTest::newRow("114,99 against 100") << "three" << "rows.1.diffs.1" << QVariant(diffMap("149,90", "15", 0));
        // True as soon as one difference of the row has a flag, in either direction.
        QTest::newRow("deviating row") << "three" << "rows.0.max" << QVariant(true);
        // Unlike the differences, the cells include the base, so index 1 is the second source
        // here: 115,00 × 10 = 1 150,00.
        QTest::newRow("row cells") << "three" << "rows.0.cells.1" << QVariant(cellMap("115,00", "1 150,00", false));
        QTest::newRow("row") << "three" << "rows.0.id" << QVariant("1");
        QTest::newRow("row quantity") << "three" << "rows.0.qty" << QVariant("10");
        QTest::newRow("row everywhere") << "three" << "rows.0.missing" << QVariant(false);
        // Set when at least one source lacks the row; row 3 is in the third offer only.
        QTest::newRow("missing row") << "three" << "rows.2.missing" << QVariant(true);
        QTest::newRow("missing cell") << "three" << "rows.2.cells.1" << QVariant(cellMap("—", "—", true));
        // Without the base's row there is nothing to compare with, so the difference is empty and
        // raises no flag. The row does not count as deviating either.
        QTest::newRow("missing difference") << "three" << "rows.2.diffs.0" << QVariant(diffMap("", "", 0));
        QTest::newRow("missing base") << "three" << "rows.2.max" << QVariant(false);
        // The row exists in the source and only its price is absent: the same dash as for a
        // lacking row, but `missing` is false.
        QTest::newRow("unpriced cell") << "zero" << "rows.0.cells.0" << QVariant(cellMap("—", "—", false));
        // A "#" at the end of a path asks for the length of the list.
        QTest::newRow("one source: one cell") << "one" << "rows.0.cells.#" << QVariant(1);
        QTest::newRow("one source: no differences") << "one" << "rows.0.diffs" << QVariant(QVariantList());
        QTest::newRow("one source: no deviation") << "one" << "rows.0.max" << QVariant(false);
        // A source that cannot be read does not take the view away; it is reported by name under
        // "errors".
        QTest::newRow("unread source") << "bad" << "errors"
                                       << QVariant(QStringList{"Няма входящ документ „нищо.csv“."});
        QTest::newRow("all read") << "three" << "errors" << QVariant(QStringList());
    }

    void comparison()
    {
        QFETCH(QString, variant);
        QFETCH(QString, path);
        QFETCH(QVariant, value);
        ModelFixture f;
        const QString id = comparisonOrder(f, variant);
        QVERIFY(!id.isEmpty());
        const QVariantMap view = f.model->comparison(id);
        // Only an existing comparison has the 8 keys, as with the bill's view.
        if (view.value(QStringLiteral("exists")).toBool())
            QCOMPARE(view.size(), 8);
        compareAt(view, path, value);
    }
};

ZMO_TEST(TestPricedView)
#include "tst_pricedview.moc"
