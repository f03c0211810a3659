/*
 * Runs the tools that write and check an engineering estimate with JSON arguments and then looks
 * at what reached the order. The state is kept in two documents: ing holds the plan with its
 * points and items, ksc holds the priced bill, and a call that records items writes both. A
 * typical test seeds a plan, runs a tool and compares the reply, the stored documents and their
 * version numbers. A refused call has to leave both documents as they were, including when the
 * second write fails after the first succeeded.
 */
#include "domains/ing/plan.h"
#include "domains/ing/tools.h"
#include "domains/kc/document.h"
#include "domains/kc/priced.h"
#include "ordertools/fixture.h"
#include "support/testmain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace {

// Broken JSON gives an empty object, not an error, so a slip in a test's text shows up as a call
// without arguments. Look here first when a tool replies as if nothing was given.
QJsonObject callArgs(const QString &json)
{
    return QJsonDocument::fromJson(json.toUtf8()).object();
}

// The id, the place in the document and the text all come from the same number, so point 4 is Т4.
// An empty kind leaves the point undecided.
ing::Point point(int n, const QString &kind = QString())
{
    return ing::Point{QStringLiteral("Т%1").arg(n), QStringLiteral("zadanie.docx"), QString(),
                      QStringLiteral("т. %1").arg(n), kind, QStringLiteral("Точка %1.").arg(n), QString()};
}

// Т1-Т3 work, Т4 without work, Т5 not reviewed.
ing::Plan pointsPlan()
{
    ing::Plan p;
    // The tests rely on the role of each point: Т1 is a valid basis, a direct item citing Т4 is
    // refused, and citing Т5 turns it into a work point.
    p.points = {point(1, ing::kPointWork), point(2, ing::kPointWork), point(3, ing::kPointWork),
                point(4, ing::kPointNoWork), point(5)};
    return p;
}

// The estimate and the unit price start out equal. They part ways only when the user sets a price
// of their own, which the test of written items does later.
kc::Position position(const QString &number, const QString &group, double qty, double price,
                      kc::Source source = kc::Source::Estimate)
{
    kc::Position p;
    p.number = number;
    p.name = QStringLiteral("Позиция ") + number;
    p.unit = QStringLiteral("бр.");
    p.quantity = qty;
    p.hasQuantity = true;
    p.estimate = p.unitPrice = price;
    p.hasEstimate = p.hasUnitPrice = true;
    p.source = source;
    p.basis = QStringLiteral("труд и материали");
    p.group = group;
    return p;
}

// A complete direct position citing Т1, as the model writes it.
const char *const kItem = R"({"id":"2.1","group":"Дейност 2 > Строителство","name":"Изкоп","type":"смр",
  "unit":"м3","qty":10,"price":"12,5","price_basis":"с извозване","qty_basis":"т. 4.2","basis":"Т1"})";

} // namespace

// The three writing and checking tools of the engineering estimate through
// the executor over a real order store.
class TestIngEstimateTools : public QObject
{
    Q_OBJECT

    static void writePlan(OrderToolsFixture &f, const ing::Plan &plan)
    {
        // QVERIFY in a helper leaves only the helper. A failed write is recorded, but the calling
        // test goes on with no plan stored, so later failures may merely follow from this one.
        QVERIFY(f.write(QStringLiteral("ing"), ing::render(plan)));
    }
    // Reads the plan back from the store, so the tests see what survived rendering and parsing,
    // not what the tool had in memory.
    static ing::Plan plan(const OrderToolsFixture &f, int *version = nullptr)
    {
        return ing::load(f.store.get(), f.order, version);
    }
    // A document that was never written has version 0, and the first write makes it 1. Refusal
    // tests use this to show that nothing was stored, not even the same text again.
    static int version(const OrderToolsFixture &f, const char *doc)
    {
        return f.store->version(f.order, QLatin1String(doc));
    }
    static ToolResult items(OrderToolsFixture &f, const QString &list, const QString &more = QString())
    {
        // Both parts go in with one arg call, so a percent sign inside the list can't be taken for
        // the second placeholder. The extra text follows the closing bracket of the list and must
        // begin with its own comma.
        return f.run(QStringLiteral("set_engineering_items"),
                     callArgs(QStringLiteral("{\"items\":[%1]%2}").arg(list, more)));
    }

private Q_SLOTS:
    void helpers()
    {
        double x = 0;
        QVERIFY(jsonNumber(QJsonValue(3.5), &x));
        QCOMPARE(x, 3.5);
        // Numbers may arrive as text in the local style, with a space between thousands. Words and
        // booleans are refused, not read as 0 or 1.
        QVERIFY(jsonNumber(QJsonValue(QStringLiteral("95 000")), &x));
        QCOMPARE(x, 95000.0);
        QVERIFY(!jsonNumber(QJsonValue(QStringLiteral("около")), &x));
        QVERIFY(!jsonNumber(QJsonValue(true), &x));
        // Both separators give the same path, doubled ones leave no empty level, and runs of
        // spaces shrink to one. Without this the same group could appear under two spellings.
        QCOMPARE(groupPath(QStringLiteral(" Дейност 2 >  Строителство ›› Етап  1 ")),
                 QStringLiteral("Дейност 2 › Строителство › Етап 1"));
        // The Latin T is turned into the Cyrillic Т that point ids use; the two look alike, and a
        // plain comparison would not find the point. Commas and semicolons both separate.
        QCOMPARE(pointIds(QJsonValue(QStringLiteral("T12, Т13; Т14"))), QStringList({"Т12", "Т13", "Т14"}));
        // An array keeps its empty entries, so a blank id stays visible to the caller and isn't
        // silently dropped.
        QCOMPARE(pointIds(QJsonArray{QStringLiteral(" T1 "), QString()}), QStringList({"Т1", ""}));
        QCOMPARE(pointIds(QJsonValue(5)), QStringList());
    }

    void rows()
    {
        OrderToolsFixture f;
        QStringList names;
        for (const Tool *t : f.registry.available())
            names << t->name();
        // The three tools must directly follow this one in the registry, in the order in which
        // they are used.
        const qsizetype at = names.indexOf(QStringLiteral("classify_spec_points"));
        QCOMPARE(names.mid(at + 1, 3),
                 QStringList({"set_engineering_scope", "set_engineering_items", "check_engineering"}));
        const Tool *scope = f.registry.find(QStringLiteral("set_engineering_scope"));
        const Tool *itemsTool = f.registry.find(QStringLiteral("set_engineering_items"));
        const Tool *check = f.registry.find(QStringLiteral("check_engineering"));
        ToolContext c;
        c.orderId = QStringLiteral("p1");
        // The declared document is the plan, although these tools can change the priced bill too.
        // The check declares nothing, since it only reads.
        QCOMPARE(scope->writesDocument(QJsonObject(), c), QStringLiteral("p1/ing"));
        QCOMPARE(itemsTool->writesDocument(QJsonObject(), c), QStringLiteral("p1/ing"));
        QCOMPARE(check->writesDocument(QJsonObject(), c), QString());
        QCOMPARE(QStringList({scope->icon(), itemsTool->icon(), check->icon()}),
                 QStringList({"tune", "request_quote", "fact_check"}));
        // The title counts the entries given, before any of them is validated; a call without a
        // list counts as 0.
        QCOMPARE(itemsTool->title(jsonObject(R"({"items":[{"id":"1"},{"id":"2"}]})")),
                 QStringLiteral("Записва 2 позиции на сметката"));
        QCOMPARE(itemsTool->title(QJsonObject()), QStringLiteral("Записва 0 позиции на сметката"));
        QCOMPARE(check->sections(), QStringLiteral("01"));
    }

    void outsideAnOrder()
    {
        // No order is behind this chat, and the arguments are empty as well. The reply is about
        // the order, so that test comes before any look at the arguments.
        OrderToolsFixture f;
        for (const char *tool : {"set_engineering_scope", "set_engineering_items", "check_engineering"}) {
            const ToolResult r = f.runIn(QStringLiteral("няма"), QLatin1String(tool), QJsonObject());
            QVERIFY(r.isError);
            QCOMPARE(r.text, QStringLiteral("Този чат не е свързан с поръчка."));
        }
    }

    // The expected texts are complete, so a row also proves that no further message was added.
    void scopeRefused_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("message");
        const QString head = QStringLiteral("Нищо не е записано:\n- ");
        // The value may come as text or as a number, and zero is refused along with negatives.
        QTest::newRow("negative value") << R"({"estimated_value":"-5"})"
                                        << head + "Прогнозната стойност не е положително число.";
        QTest::newRow("zero value") << R"({"estimated_value":0})"
                                    << head + "Прогнозната стойност не е положително число.";
        // Refused by the tool, naming the field, before the stored text could refuse it.
        QTest::newRow("absurd value") << R"({"estimated_value":1e308})"
                                      << head + "estimated_value: прогнозната стойност е извън допустимото (до 1 000 000 000 000,00 €).";
        // The number isn't in the quote either, but only the range is named.
        QTest::newRow("absurd limit")
            << R"({"limits":[{"group":"A","max":"1e300","quote":"Прогнозната стойност е 950,50 лв."}]})"
            << head + "„A“: max е извън допустимото (до 1 000 000 000 000,00 €).";
        // The quote has 150 characters and the message repeats just the first 120, which keeps a
        // long wrong quote from flooding the reply.
        const QString quote = QString(150, QChar(u'ж'));
        QTest::newRow("quote not in the inputs")
            << QStringLiteral(R"({"estimated_quote":"%1"})").arg(quote)
            << head + QStringLiteral("Цитатът „%1“ го няма в прикачените файлове — копирай го дословно.").arg(quote.left(120));
        // The quote itself is genuine, so this reaches the second test: the number has to occur in
        // the quote, and 900 is not 950,50.
        QTest::newRow("number not in the quote")
            << R"({"estimated_value":900,"estimated_quote":"Прогнозната стойност е 950,50 лв."})"
            << head + "Числото 900,00 го няма в цитата за прогнозната стойност.";
        // Errors are collected across the fields and reported together, the value before the
        // limits, so that the model can correct them in one go.
        QTest::newRow("two errors")
            << R"({"estimated_value":"около милион","limits":[{"group":"A","max":"95 000","quote":"Прогнозната стойност е 950,50 лв."}]})"
            << head + "Прогнозната стойност не е положително число.\n- „A“: числото го няма в цитата.";
        // One message for each limit: Б stops at its negative maximum, and its quote, which isn't
        // in the file either, is not mentioned.
        QTest::newRow("limits")
            << R"({"limits":[{"group":"Б","max":-1,"quote":"x"},{"group":"В","max":5,"quote":"няма го"}]})"
            << head + "„Б“: максимумът не е положително число.\n- „В“: цитатът го няма в прикачените файлове.";
        // The name is trimmed before it is shown, hence the empty quotation marks, and the unknown
        // point is reported ahead of the blank name.
        QTest::newRow("design part") << R"({"design_parts":[{"name":" ","basis":"T9"}]})"
                                     << head + "Част „“: няма точка Т9.\n- Проектна част без име.";
    }
    void scopeRefused()
    {
        QFETCH(QString, json);
        QFETCH(QString, message);
        OrderToolsFixture f;
        // The only attached text, so a quote is genuine only if it comes from this line.
        f.attach(QStringLiteral("dokumentacia.txt"), "Прогнозната стойност е 950,50 лв. без ДДС.\n");
        writePlan(f, pointsPlan());
        const ToolResult r = f.run(QStringLiteral("set_engineering_scope"), callArgs(json));
        QVERIFY(r.isError);
        QCOMPARE(r.text, message);
        // Version 1 is the seeded plan. The priced bill must not exist either, because a call that
        // is refused in one part stores no part.
        QCOMPARE(version(f, "ing"), 1);
        QCOMPARE(version(f, "ksc"), 0);
    }

    void scopeStored()
    {
        OrderToolsFixture f;
        // Two lines with two amounts: the first backs the estimated value, the second the limit on
        // construction.
        f.attach(QStringLiteral("dokumentacia.txt"),
                 "Прогнозната стойност е 950,50 лв. без ДДС.\nЗа строителството до 95 000 лв.\n");
        writePlan(f, pointsPlan());
        // The arguments are untidy on purpose: doubled spaces in the quote and the term, a decimal
        // comma, and a > in the group path. The assertions below show the tidied forms.
        ToolResult r = f.run(
            QStringLiteral("set_engineering_scope"),
            callArgs(R"({"estimated_value":"950,50","estimated_quote":"Прогнозната  стойност е 950,50 лв.","vat":9,
                      "term":" 60  дни ","tests":"в единичните цени",
                      "limits":[{"group":"Дейност 2 > Строителство","max":"95 000","quote":"до 95 000 лв."}],
                      "design_parts":[{"name":"Конструктивна","conditional":true,"basis":"T1, Т2"}],
                      "assumptions":[{"topic":"цени","text":"без  ДДС"}],
                      "not_included":[{"what":"Мебели","why":"не се искат"}],
                      "missing_refs":[{"ref":"Приложение 3","where":"Т2"}]})"));
        QVERIFY2(!r.isError, qPrintable(r.text));
        QCOMPARE(r.detail, QStringLiteral("прогнозна стойност 950,50 €"));
        // The reply counts the seeded points: Т5 is still undecided, and Т1 to Т3 have work.
        QVERIFY2(r.text.startsWith(QStringLiteral("Записано. Точки: 5 — неразгледани 1, работа 3")), qPrintable(r.text));
        ing::Plan read = plan(f);
        QCOMPARE(read.estimatedValue, 950.5);
        // The quote was found in spite of its doubled space and is stored with a single one.
        QCOMPARE(read.estimatedQuote, QStringLiteral("Прогнозната стойност е 950,50 лв."));
        // The caller names no file; it is filled in from the attachment where the quote was found.
        QCOMPARE(read.estimatedFile, QStringLiteral("dokumentacia.txt"));
        QCOMPARE(read.term, QStringLiteral("60 дни"));
        QCOMPARE(read.limits.size(), 1);
        QCOMPARE(read.limits.first().group, QStringLiteral("Дейност 2 › Строителство"));
        QCOMPARE(read.limits.first().max, 95000.0);
        // The first id was written with a Latin T. Both must come back in the form the points
        // have, or the basis would lead nowhere.
        QCOMPARE(read.designParts.first().basis, QStringList({"Т1", "Т2"}));
        QVERIFY(read.designParts.first().conditional);
        QCOMPARE(read.assumptions.first().text, QStringLiteral("без ДДС"));
        // Without a priced bill the rate makes a new one, marked.
        const kc::Priced bill = kc::loadPriced(f.store.get(), f.order);
        QCOMPARE(bill.vatPercent, 9.0);
        QVERIFY(bill.engineering);
        const QString text = f.store->document(f.order, QStringLiteral("ksc"));
        // The text itself is compared too, because the rate and the mark have to be readable in
        // the stored document, not only after parsing.
        QVERIFY(text.contains(QStringLiteral("ДДС, %: 9")));
        QVERIFY(text.contains(QStringLiteral("Инженерингова сметка: да")));

        // A new value alone is checked against the stored quote.
        r = f.run(QStringLiteral("set_engineering_scope"), callArgs(R"({"estimated_value":900})"));
        QVERIFY(r.isError);
        QCOMPARE(r.text, QStringLiteral("Нищо не е записано:\n- Числото 900,00 го няма в цитата за прогнозната стойност."));

        // Fields left out stay; an empty quote empties the file and verifies
        // nothing; an empty array empties its list.
        r = f.run(QStringLiteral("set_engineering_scope"), callArgs(R"({"estimated_quote":"","limits":[]})"));
        QVERIFY2(!r.isError, qPrintable(r.text));
        // Only the quote, its file and the limits were cleared. The value stays although it no
        // longer has a quote, since an empty quote switches that comparison off.
        read = plan(f);
        QCOMPARE(read.estimatedQuote, QString());
        QCOMPARE(read.estimatedFile, QString());
        QCOMPARE(read.estimatedValue, 950.5);
        QCOMPARE(read.term, QStringLiteral("60 дни"));
        QVERIFY(read.limits.isEmpty());
        QCOMPARE(read.designParts.size(), 1);
    }

    // A priced bill that is not the estimate's keeps its rate.
    void vatOfAnotherBill()
    {
        OrderToolsFixture f;
        writePlan(f, pointsPlan());
        kc::Priced bill;
        // A source file and no estimate mark make this a bill priced from somebody else's
        // quantities.
        bill.kssFile = QStringLiteral("КСС.csv");
        bill.positions << position(QStringLiteral("1"), QString(), 1, 10);
        QVERIFY(f.write(QStringLiteral("ksc"), kc::render(bill)));
        const ToolResult r = f.run(QStringLiteral("set_engineering_scope"), callArgs(R"({"vat":9})"));
        QVERIFY2(!r.isError, qPrintable(r.text));
        // The call succeeds, but the bill isn't even written again: still the first version, with
        // its default rate of 20.
        QCOMPARE(version(f, "ksc"), 1);
        QCOMPARE(kc::loadPriced(f.store.get(), f.order).vatPercent, 20.0);
    }

    void itemsRefused_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("more");
        QTest::addColumn<QString>("message");
        const QString head = QStringLiteral("Нищо не е записано:\n- ");
        const QString item = QString::fromUtf8(kItem);
        // Swaps a piece of the sample item's raw text, so spelling and spacing must match it
        // exactly. If the piece isn't found, the item stays valid and the row fails because
        // nothing is refused.
        const auto with = [&item](const char *replace, const char *by) {
            QString s = item;
            return s.replace(QString::fromUtf8(replace), QString::fromUtf8(by));
        };
        // A price that can't be read draws two messages, one for the word and one for the price
        // that is then lacking. The negative quantity below draws only one.
        QTest::newRow("price as a word") << with(R"("price":"12,5")", R"("price":"около")") << QString()
                                         << head + "[2.1] цената не е положително число.\n- [2.1] без цена.";
        QTest::newRow("negative quantity") << with(R"("qty":10)", R"("qty":-1)") << QString()
                                           << head + "[2.1] количеството не е число.";
        // A direct item has to rest on a point with work. The message offers both ways out: change
        // the kind of the point or record the item as an interpretation.
        QTest::newRow("direct on a point without work")
            << with(R"("basis":"Т1")", R"("basis":"Т4")") << QString()
            << head + "[2.1] е „пряко“, а Т4 е „без работа“ — прекласифицирай точката или запиши позицията като тълкуване.";
        // The item is valid on its own; one unknown number in the deletions is enough to refuse
        // the whole call.
        QTest::newRow("no such position") << item << R"(,"delete":["9.9"])" << head + "няма позиция 9.9";
        // Т1 exists and is cited first, yet a single unknown point beside it still refuses the
        // item.
        QTest::newRow("no such point") << with(R"("basis":"Т1")", R"("basis":"T1, Т77")") << QString()
                                       << head + "[2.1] няма точка Т77.";
        QTest::newRow("blank id") << R"({"id":" "})" << QString() << head + "позиция без id";
        // Т4 has no work, which an interpretation may cite. What it lacks is the explanation.
        QTest::newRow("interpretation without a note")
            << with(R"("basis":"Т1")", R"("basis":"Т4","nature":"тълкуване")") << QString()
            << head + "[2.1] е тълкуване без обяснение (note).";
        // Lists every complaint about an item with nothing but an id, in a fixed order. The type
        // is left empty, so the basis is still demanded; only an event is let off most of these
        // fields.
        QTest::newRow("bare") << R"({"id":"3"})" << QString()
                              << head
                                     + "[3] непознат вид „“.\n- [3] без наименование.\n- [3] без група.\n- [3] е „пряко“ "
                                       "без точка от заданието (basis). Ако не е изрично изискване — тълкуване с "
                                       "обяснение или не се включва.\n- [3] без мярка.\n- [3] без количество.\n- [3] "
                                       "без цена.\n- [3] цена без основание (price_basis: какво включва).\n- [3] "
                                       "количество без qty_basis.";
    }
    void itemsRefused()
    {
        QFETCH(QString, list);
        QFETCH(QString, more);
        QFETCH(QString, message);
        OrderToolsFixture f;
        writePlan(f, pointsPlan());
        const ToolResult r = items(f, list, more);
        QVERIFY(r.isError);
        QCOMPARE(r.text, message);
        // Both documents are looked at because the tool writes both, and a refusal must come
        // before either write.
        QCOMPARE(version(f, "ing"), 1);
        QCOMPARE(version(f, "ksc"), 0);
    }

    void itemsWithoutPoints()
    {
        OrderToolsFixture f;
        // No plan is seeded here. Items cite points, so without points there is nothing to check
        // them against and the call ends early.
        const ToolResult r = items(f, QString::fromUtf8(kItem));
        QVERIFY(r.isError);
        QCOMPARE(r.text, QStringLiteral("Заданието още не е разделено на точки — първо engineering_spec с файла."));
    }

    // A bill priced from the client's bill of quantities is replaced only
    // with consent, and then only its VAT rate stays; a bill of group rows
    // alone is replaced without asking.
    void replacesAnotherBill()
    {
        OrderToolsFixture f;
        writePlan(f, pointsPlan());
        kc::Priced bill;
        bill.kssFile = QStringLiteral("КСС.csv");
        // A rate other than the default 20, so that its survival below can't be mistaken for a
        // fresh bill.
        bill.vatPercent = 9;
        bill.targetTotal = 5000;
        bill.positions << position(QStringLiteral("1"), QString(), 2, 8.5);
        QVERIFY(f.write(QStringLiteral("ksc"), kc::render(bill)));
        ToolResult r = items(f, QString::fromUtf8(kItem));
        QVERIFY(r.isError);
        QCOMPARE(r.text, QStringLiteral("По поръчката вече има остойностена КСС (КСС.csv). Питай потребителя дали да "
                                        "се замени; после replace_priced: true."));
        QCOMPARE(version(f, "ksc"), 1);
        // The same item again, now with consent. The first call changed nothing, so the bill is
        // still there to be replaced.
        r = items(f, QString::fromUtf8(kItem), QStringLiteral(R"(,"replace_priced":true)"));
        QVERIFY2(!r.isError, qPrintable(r.text));
        const kc::Priced read = kc::loadPriced(f.store.get(), f.order);
        QVERIFY(read.engineering);
        // The rate carries over; the file name, the target total and the old position 1 do not.
        QCOMPARE(read.vatPercent, 9.0);
        QCOMPARE(read.kssFile, QString());
        QCOMPARE(read.targetTotal, 0.0);
        QCOMPARE(read.indexOf(QStringLiteral("1")), -1);

        OrderToolsFixture g;
        writePlan(g, pointsPlan());
        kc::Priced groups;
        groups.kssFile = QStringLiteral("КСС.csv");
        // A lone heading has no price to lose, so the call goes through without the consent flag
        // even though the bill names a source file.
        kc::Position row;
        row.isGroup = true;
        row.name = QStringLiteral("Раздел");
        groups.positions << row;
        QVERIFY(g.write(QStringLiteral("ksc"), kc::render(groups)));
        r = items(g, QString::fromUtf8(kItem));
        QVERIFY2(!r.isError, qPrintable(r.text));
    }

    void itemsWritten()
    {
        OrderToolsFixture f;
        writePlan(f, pointsPlan());
        // Three items for three paths: a plain one, a design item that cites an undecided point
        // and has a price with a third decimal, and an event that carries a quantity and price it
        // should not keep.
        ToolResult r = items(f, QString::fromUtf8(kItem) + QStringLiteral(R"(,
            {"id":"1.1","group":"Проектиране","name":"Технически проект","type":"проектиране","unit":"бр.",
             "qty":1,"price":12.345,"price_basis":"всички части","qty_basis":"т. 2","basis":["T5"]},
            {"id":"3","group":"График","name":"Въвеждане в експлоатация","type":"събитие","unit":"бр.",
             "qty":1,"price":5})"));
        QVERIFY2(!r.isError, qPrintable(r.text));
        // 10 × 12.50 = 125.00, and 12.345 is rounded to 12.35, together 137.35. The 5 € given for
        // the event are not in the sum.
        QCOMPARE(r.detail, QStringLiteral("3 позиции · 137,35 € без ДДС"));
        QVERIFY2(r.text.startsWith(QStringLiteral("Записани 3 позиции. Точки: 5 — неразгледани 0, работа 4 ")),
                 qPrintable(r.text));
        QVERIFY2(r.text.endsWith(QStringLiteral(" Общо без ДДС: 137,35 €.")), qPrintable(r.text));
        // The lines follow the order of the call, whereas the stored bill is sorted, as tested
        // further down.
        QCOMPARE(r.lines, QStringList({"[2.1] Изкоп — 125,00 €", "[1.1] Технически проект — 12,35 €",
                                       "[3] Въвеждане в експлоатация — събитие"}));
        int ingVersion = 0;
        const ing::Plan read = plan(f, &ingVersion);
        // The seed was version 1, so the plan was written once by the call, not once for each
        // item.
        QCOMPARE(ingVersion, 2);
        // The cited unreviewed point became a work point.
        QCOMPARE(read.points.at(4).kind, ing::kPointWork);
        QCOMPARE(read.items.at(read.itemIndex("2.1")).nature, ing::kDirect);
        kc::Priced bill = kc::loadPriced(f.store.get(), f.order);
        QVERIFY(bill.engineering);
        // This reference and the one for the event point into the bill and must not be used after
        // it is loaded again further down.
        const kc::Position &design = bill.positions.at(bill.indexOf("1.1"));
        QCOMPARE(design.unitPrice, 12.35);
        QCOMPARE(design.source, kc::Source::Estimate);
        QCOMPARE(bill.positions.at(bill.indexOf("2.1")).group, QStringLiteral("Дейност 2 › Строителство"));
        const kc::Position &event = bill.positions.at(bill.indexOf("3"));
        QCOMPARE(event.source, kc::Source::Event);
        // The unit goes as well: the event keeps its row and its place in the order of work but
        // nothing that could be priced.
        QVERIFY(!event.hasQuantity && !event.hasUnitPrice && event.unit.isEmpty());
        // Arranged: design first by number.
        QVERIFY(bill.indexOf("1.1") < bill.indexOf("2.1"));
        QCOMPARE(f.store->history(f.order, "ksc").last().toObject().value("summary").toString(),
                 QStringLiteral("инженерингова сметка: 3 позиции"));

        // Given again with only a price: the rest stays; the user's own price
        // stays too, only its estimate changes; deleted and written anew.
        bill.positions[bill.indexOf("1.1")].source = kc::Source::Manual;
        bill.positions[bill.indexOf("1.1")].unitPrice = 20;
        QVERIFY(f.write(QStringLiteral("ksc"), kc::render(bill)));
        // Two partial items and a deletion in one call. An id already in the plan turns the entry
        // into an update, so the fields that a new item would need may be left out.
        r = items(f, R"({"id":"2.1","price":13},{"id":"1.1","price":30})", R"(,"delete":["3"])");
        QVERIFY2(!r.isError, qPrintable(r.text));
        bill = kc::loadPriced(f.store.get(), f.order);
        // 10 × 13 = 130: the quantity came from the stored position, the price from the call.
        QCOMPARE(bill.positions.at(bill.indexOf("2.1")).value(), 130.0);
        QCOMPARE(bill.positions.at(bill.indexOf("2.1")).name, QStringLiteral("Изкоп"));
        QCOMPARE(bill.positions.at(bill.indexOf("1.1")).unitPrice, 20.0);
        // The new figure lands in the estimate, while the unit price in the bill stays at the
        // user's 20.
        QCOMPARE(bill.positions.at(bill.indexOf("1.1")).estimate, 30.0);
        // A deletion has to reach both documents; a position left in only one of them would be an
        // error in the check.
        QCOMPARE(bill.indexOf("3"), -1);
        QCOMPARE(plan(f).itemIndex("3"), -1);
    }

    // The second document is refused after the first passed: the first gets
    // its previous text back.
    void refusedPlanRestoresTheBill()
    {
        OrderToolsFixture f;
        writePlan(f, pointsPlan());
        QVERIFY(!items(f, QString::fromUtf8(kItem)).isError);
        const QString before = f.store->document(f.order, QStringLiteral("ksc"));
        // Kept as the expected version for the first document, so that its write goes through and
        // the failure comes from the second one.
        const int ksc = version(f, "ksc");
        // Another chat changes the plan after this call read it: simulated
        // by a write between the two documents, through the helper itself.
        ToolContext c;
        c.orderId = f.order;
        c.store = f.store.get();
        c.by = QStringLiteral("тест");
        // The changed rate makes the new text differ from the stored one; otherwise the comparison
        // at the end would hold even without a restore.
        kc::Priced changed = kc::loadPriced(f.store.get(), f.order);
        changed.vatPercent = 9;
        QString error;
        // Each entry gives the document, the new text, a summary and the version the caller read.
        // The plan is at version 2 after the seed and the call, so the stale 1 is refused, by
        // which time the bill has been written.
        QVERIFY(!ing::writeDocuments(c,
                                     {{QStringLiteral("ksc"), kc::render(changed), QStringLiteral("x"), ksc},
                                      {QStringLiteral("ing"), ing::render(plan(f)), QStringLiteral("x"), 1}},
                                     &error));
        QVERIFY2(error.contains(QStringLiteral("променен междувременно")), qPrintable(error));
        QCOMPARE(f.store->document(f.order, QStringLiteral("ksc")), before);
        // A text its kind refuses stops the call before anything is written.
        QVERIFY(!ing::writeDocuments(c,
                                     {{QStringLiteral("ksc"), kc::render(changed), QStringLiteral("x"), version(f, "ksc")},
                                      {QStringLiteral("ing"), QStringLiteral("# Инженерингова сметка\nглупост\n"),
                                       QStringLiteral("x"), version(f, "ing")}},
                                     &error));
        QVERIFY2(error.startsWith(QStringLiteral("„")), qPrintable(error));
        QCOMPARE(f.store->document(f.order, QStringLiteral("ksc")), before);
    }

    // A new priced bill is taken away again when the plan is refused.
    void refusedPlanRemovesANewBill()
    {
        OrderToolsFixture f;
        writePlan(f, pointsPlan());
        ToolContext c;
        c.orderId = f.order;
        c.store = f.store.get();
        c.by = QStringLiteral("тест");
        kc::Priced bill;
        bill.engineering = true;
        QString error;
        // Version 0 means that the document must not exist yet. That holds for the bill and fails
        // for the plan, which was seeded, so the refusal again comes after a successful first
        // write.
        QVERIFY(!ing::writeDocuments(c,
                                     {{QStringLiteral("ksc"), kc::render(bill), QStringLiteral("x"), 0},
                                      {QStringLiteral("ing"), ing::render(pointsPlan()), QStringLiteral("x"), 0}},
                                     &error));
        QVERIFY2(error.contains(QStringLiteral("променен междувременно")), qPrintable(error));
        // With no previous text to go back to, undoing the write has to leave an empty document,
        // and loading it must not give a bill marked as an estimate.
        QCOMPARE(f.store->document(f.order, QStringLiteral("ksc")), QString());
        QVERIFY(!kc::loadPriced(f.store.get(), f.order).engineering);
    }

    // Neither items nor deletions: the bill is still marked and both
    // documents written; a long name is cut in the note line.
    void emptyCallAndLongName()
    {
        OrderToolsFixture f;
        writePlan(f, pointsPlan());
        ToolResult r = f.run(QStringLiteral("set_engineering_items"), QJsonObject());
        QVERIFY2(!r.isError, qPrintable(r.text));
        QVERIFY2(r.text.startsWith(QStringLiteral("Записани 0 позиции. Точки: 5 ")), qPrintable(r.text));
        QCOMPARE(r.detail, QStringLiteral("0 позиции · 0,00 € без ДДС"));
        QVERIFY(kc::loadPriced(f.store.get(), f.order).engineering);
        // An empty call still stores a bill, so the mark is there from then on and later calls can
        // tell that the bill belongs to the estimate.
        QCOMPARE(version(f, "ksc"), 1);

        QString item = QString::fromUtf8(kItem);
        item.replace(QStringLiteral("\"name\":\"Изкоп\""),
                     QStringLiteral("\"name\":\"%1\"").arg(QString(100, QChar(u'я'))));
        r = items(f, item);
        QVERIFY2(!r.isError, qPrintable(r.text));
        // Cut at 70 characters, with no ellipsis in this line. The amount is still 10 × 12.50.
        QCOMPARE(r.lines, QStringList{QStringLiteral("[2.1] %1 — 125,00 €").arg(QString(70, QChar(u'я')))});
    }

    // An id the item list's text form would write otherwise would name the
    // position one way in the priced bill and another in the plan.
    void refusesIdsTheTextFormChanges_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("bar") << QStringLiteral("2.1|x");
        // The doubled backslash puts an escape into the JSON, which the parser turns into a real
        // line feed. A raw one would make the JSON invalid, and the call would arrive empty.
        QTest::newRow("line feed") << QStringLiteral("2.1\\nx");
    }
    void refusesIdsTheTextFormChanges()
    {
        QFETCH(QString, id);
        OrderToolsFixture f;
        writePlan(f, pointsPlan());
        QString item = QString::fromUtf8(kItem);
        item.replace(QStringLiteral("\"id\":\"2.1\""), QStringLiteral("\"id\":\"%1\"").arg(id));
        const ToolResult r = items(f, item);
        QVERIFY(r.isError);
        QVERIFY2(r.text.contains(QStringLiteral("не става за позиция — без „|“ и нов ред")), qPrintable(r.text));
        // Neither document may know the id: the bill was not created, and the plan has no items.
        QCOMPARE(version(f, "ksc"), 0);
        QVERIFY(plan(f).items.isEmpty());
    }

    void checkWithoutEstimate()
    {
        // Neither a plan nor a bill exists, so there is nothing to check; this is an error of the
        // call itself, unlike findings in an estimate that exists.
        OrderToolsFixture f;
        const ToolResult r = f.run(QStringLiteral("check_engineering"), QJsonObject());
        QVERIFY(r.isError);
        QCOMPARE(r.text, QStringLiteral("Още няма инженерингова сметка — започни с engineering_spec."));
    }

    void checks()
    {
        OrderToolsFixture f;
        ing::Plan p = pointsPlan();
        writePlan(f, p);
        // Items without positions: errors, the one action.
        p.items << ing::Item{QStringLiteral("2.1"), QStringLiteral("смр"), {QStringLiteral("Т1")}, ing::kDirect,
                             QString(), QStringLiteral("т. 1"), QString()};
        // Written a second time on top of the empty plan, now with an item that has no position in
        // a bill.
        writePlan(f, p);
        ToolResult r = f.run(QStringLiteral("check_engineering"), QJsonObject());
        // Findings are the result of the check, so the call itself succeeds even when the estimate
        // has errors.
        QVERIFY2(!r.isError, qPrintable(r.text));
        QCOMPARE(r.ui.value("actions").toStringList(), QStringList({"open-ksc"}));
        QVERIFY(!r.lines.isEmpty());
        QVERIFY2(r.detail.startsWith(QStringLiteral("0,00 € без ДДС · ")), qPrintable(r.detail));
        // With errors left, neither the sentence of success nor the two save actions appear; only
        // opening the bill is offered.
        QVERIFY(!r.text.contains(QStringLiteral("Без грешки.")));
    }

    // The border is judged on the amounts and not on the rounded note: 79.99 of 100 is shown as 80
    // % and still warns, and 100.01 is shown as 100 % and warns as well.
    void estimatedValueRow_data()
    {
        QTest::addColumn<double>("sum");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("note");
        QTest::newRow("80 %") << 80.0 << "ok" << "80 % от нея";
        QTest::newRow("100 %") << 100.0 << "ok" << "100 % от нея";
        QTest::newRow("below 80 %") << 79.99 << "warn" << "80 % от нея";
        QTest::newRow("above 100 %") << 100.01 << "warn" << "100 % от нея";
        QTest::newRow("93,4 %") << 93.44 << "ok" << "93,4 % от нея";
    }
    void estimatedValueRow()
    {
        QFETCH(double, sum);
        QFETCH(QString, kind);
        QFETCH(QString, note);
        OrderToolsFixture f;
        // Every point covered or explained: no error from the coverage.
        ing::Plan p;
        p.points = {point(1, ing::kPointWork), point(2, ing::kPointNoWork)};
        p.estimatedValue = 100;
        p.hasEstimatedValue = true;
        // Tests inside the prices, a type that needs no project part and no listed design parts
        // keep the other rules quiet, so the sum alone decides the outcome.
        p.tests = ing::kTestsInPrices;
        p.items << ing::Item{QStringLiteral("1"), QStringLiteral("друго"), {QStringLiteral("Т1")}, ing::kDirect,
                             QString(), QStringLiteral("т. 1"), QString()};
        writePlan(f, p);
        kc::Priced bill;
        bill.engineering = true;
        // With a quantity of 1 the price is the whole sum, and against an estimated value of 100
        // it is also the percentage.
        bill.positions << position(QStringLiteral("1"), QStringLiteral("Група"), 1, sum);
        QVERIFY(f.write(QStringLiteral("ksc"), kc::render(bill)));
        const ToolResult r = f.run(QStringLiteral("check_engineering"), QJsonObject());
        QVERIFY2(!r.isError, qPrintable(r.text));
        const QVariantMap card = r.ui.value("card").toMap();
        const QVariantList rows = card.value("rows").toList();
        // The first row of the card is about the points and has to stay ok in all the cases,
        // whatever the sum does to the last row.
        QCOMPARE(rows.first().toMap().value("kind").toString(), QStringLiteral("ok"));
        QCOMPARE(rows.first().toMap().value("note").toString(), QStringLiteral("1 с позиция, 0 с причина"));
        QCOMPARE(rows.first().toMap().value("value").toString(), QStringLiteral("2 точки"));
        // Taken from the end of the list, so rows may be added in between, but the estimated value
        // has to remain last.
        const QVariantMap value = rows.last().toMap();
        QCOMPARE(value.value("text").toString(), QStringLiteral("Прогнозна стойност"));
        QCOMPARE(value.value("kind").toString(), kind);
        QCOMPARE(value.value("note").toString(), note);
        QCOMPARE(value.value("value").toString(), QStringLiteral("100,00 €"));
        const QVariantList tiles = card.value("tiles").toList();
        QCOMPARE(tiles.at(0).toMap().value("label").toString(), QStringLiteral("Крайна сума без ДДС"));
        QCOMPARE(tiles.at(1).toMap().value("label").toString(), QStringLiteral("Крайна сума с ДДС (20%)"));
        // The total with VAT is the highlighted tile.
        QVERIFY(tiles.at(1).toMap().value("accent").toBool());
        // Saving is offered only when there are no errors, so the full set of actions is expected
        // just for the sums within the range.
        if (kind == u"ok") {
            QCOMPARE(r.ui.value("actions").toStringList(),
                     QStringList({"open-ksc", "save-ing-xlsx", "save-ksc-zm7"}));
            QVERIFY2(r.text.contains(QStringLiteral("\nБез грешки. Кажи на потребителя")), qPrintable(r.text));
            QVERIFY2(r.detail.endsWith(QStringLiteral(" € без ДДС · 0 грешки")), qPrintable(r.detail));
        }
    }
};

// The include below brings in the generated moc code for the class above, which a Q_OBJECT class
// defined in a source file needs in order to link.
ZMO_TEST(TestIngEstimateTools)
#include "tst_estimatetools.moc"
