// The plan's text form: the written text, the reader's rules and messages,
// and the small lookups on the plan.
#include "domains/raz/plantext.h"
#include "support/roundtrip.h"
#include "support/testmain.h"

#include <QTest>

using namespace raz;

namespace {

// Pins down what parse and render agree on: which text gives which Plan, which complaints come
// with it and what text a Plan turns into. The tests share no state; each builds its own text or
// Plan, and parse returns the plan while adding complaints to a list the caller may leave out. Qt
// Test runs a slot ending in _data first and then its namesake once for each row, so the rows hold
// the cases and the slot the checks. The round trips then send whole plans through render and
// parse together, and the last test looks things up in a plan built by hand.
const QString kEmpty
    = QStringLiteral("# Разпределение на разходите върху СМР\n\nВалута: EUR\n\n"
                     "## Материали\n| М | Материал | Мярка | Ключ | Заложена цена | Източник | "
                     "Бележка |\n|---|---|---|---|---|---|---|\n\n"
                     "## Фактури\n| Ред | М | Коеф. | Бележка |\n|---|---|---|---|\n\n"
                     "## Позиции\n| М | Позиция | Норма | Основание |\n|---|---|---|---|\n");

const QString kMaterialsHead = QStringLiteral(
    "## Материали\n| М | Материал | Мярка | Ключ | Заложена цена |\n|---|---|---|---|---|\n");
const QString kLinesHead
    = QStringLiteral("## Фактури\n| Ред | М | Коеф. | Бележка |\n|---|---|---|---|\n");
const QString kPositionsHead
    = QStringLiteral("## Позиции\n| М | Позиция | Норма | Основание |\n|---|---|---|---|\n");

// Sets only the id and the name; tests add the other fields they need on top.
Material material(const QString &id, const QString &name = QStringLiteral("Бетон"))
{
    Material m;
    m.id = id;
    m.name = name;
    return m;
}

} // namespace

class TestRazPlanText : public QObject
{
    Q_OBJECT

private slots:
    void emptyPlan()
    {
        // A plan without rows still writes three sections with their heads, but leaves out
        // Неразпределени, which roundTrip shows at the end once there is such a row.
        QCOMPARE(render(Plan()), kEmpty);
        QStringList messages;
        QCOMPARE(parse(QString(), &messages), Plan());
        // A head with two of the seven columns and no rows below it is accepted without a message.
        QCOMPARE(parse(QStringLiteral("## Материали\n| М | Материал |\n|---|---|\n"), &messages),
            Plan());
        QVERIFY(messages.isEmpty());
    }

    void keys_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("key");
        // An empty cell is valid and means Norm.
        QTest::newRow("empty") << "" << true << int(Key::Norm);
        QTest::newRow("норма") << " НОРМА " << true << int(Key::Norm);
        QTest::newRow("norm") << "norm" << true << int(Key::Norm);
        QTest::newRow("Количество") << "Количество" << true << int(Key::Quantity);
        QTest::newRow("к-во") << "К-во" << true << int(Key::Quantity);
        QTest::newRow("quantity") << "quantity" << true << int(Key::Quantity);
        QTest::newRow("стойност") << "стойност" << true << int(Key::Value);
        QTest::newRow("value") << "Value" << true << int(Key::Value);
        // For a refused word the key column holds Value because that is what keys() puts in k
        // before the call.
        QTest::newRow("обем") << "обем" << false << int(Key::Value);
    }

    void keys()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(int, key);
        // Starts away from Norm, so the rows expecting Norm pass only if parseKey really writes
        // its result.
        Key k = Key::Value;
        QCOMPARE(parseKey(text, &k), ok);
        QCOMPARE(int(k), key); // left alone on failure
        // The name keyName gives must be read back as the same key, or a rendered plan would
        // change when read.
        if (ok)
            QVERIFY(parseKey(keyName(k), &k) && int(k) == key);
        QCOMPARE(keyName(Key(7)), QString());
    }

    // Each bad line is told once and the plan keeps what survives.
    void messages_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("currency") << "Валута: USD"
                                  << QStringList {
                                         "Ред 1: валутата на разпределението е EUR или BGN."
                                     };
        QTest::newRow("unknown section")
            << "## Разни\n| А | Б |\n|---|---|\n| 1 | 2 |"
            << QStringList {
                   "Ред 1: непознат раздел „Разни“ (Материали, Фактури, Позиции, Неразпределени).",
                   "Ред 4: таблица извън раздел."
               };
        QTest::newRow("free text")
            << "## Материали\nБележки" << QStringList { "Ред 2: очаква се ред от таблица." };
        QTest::newRow("before any section")
            << "| А |\n|---|\n| 1 |" << QStringList { "Ред 3: таблица извън раздел." };
        QTest::newRow("key")
            << kMaterialsHead + "| М1 | Бетон | м3 | обем |"
            << QStringList { "Ред 4: ключът е „норма“, „количество“ или „стойност“, а не „обем“." };
        // Counted through the joined text: head 1–3 and row 4, a blank line, head 6–8 and row 9, a
        // blank line, head 11–13 and row 14. The column Коеф. is named in the message without its
        // dot.
        QTest::newRow("numbers") << kMaterialsHead + "| М1 | Бетон | м3 | | x |\n\n" + kLinesHead
                + "| Ф1 | М1 | две |\n\n" + kPositionsHead + "| М1 | 1 | 0,1,2 |"
                                 << QStringList { "Ред 4: „x“ не е число (Заложена цена).",
                                        "Ред 9: „две“ не е число (Коеф).",
                                        "Ред 14: „0,1,2“ не е число (Норма)." };
        QTest::newRow("no material, last")
            << kLinesHead + "| Ф1 | М9 |\n\n" + kMaterialsHead + "| М1 | Бетон | м3 | обем |"
            << QStringList { "Ред 9: ключът е „норма“, „количество“ или „стойност“, а не „обем“.",
                   "Ред 4: няма материал „М9“ в раздел „Материали“." };
    }

    void messages()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        // The entry put in beforehand shows that parse appends to the caller's list and does not
        // clear it.
        QStringList messages { QStringLiteral("по-ранно") };
        const Plan plan = parse(text, &messages);
        QCOMPARE(messages, QStringList { QStringLiteral("по-ранно") } + expected);
        QCOMPARE(plan.currency, QStringLiteral("EUR"));
        // A value that could not be read leaves its field as if the cell were empty: the key Norm,
        // the coefficient 1, no price and no norm. Cases that yield no material skip the loop.
        for (const Material &m : plan.materials) {
            QCOMPARE(m.key, Key::Norm);
            QVERIFY(!m.hasPlannedPrice);
            for (const LineRef &l : m.lines)
                QCOMPARE(l.coef, 1.0);
            for (const PositionRef &p : m.positions)
                QVERIFY(!p.hasNorm);
        }
        (void)parse(text); // no list to write to
    }

    void currency_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("currency");
        QTest::newRow("лв") << "Валута: лв"
                            << "BGN";
        QTest::newRow("лева") << "Валута: лева"
                              << "BGN";
        // Of two valid lines the later one wins, while a refused one, as in the USD row, changes
        // nothing.
        QTest::newRow("евро") << "Валута: BGN\nВалута: евро"
                              << "EUR";
        QTest::newRow("nothing") << "Валута:"
                                 << "EUR";
        QTest::newRow("USD keeps the earlier") << "Валута: BGN\nВалута: USD"
                                               << "BGN";
        QTest::newRow("case counts") << "валута: BGN"
                                     << "EUR";
    }

    void currency()
    {
        QFETCH(QString, text);
        QFETCH(QString, currency);
        QCOMPARE(parse(text).currency, currency);
    }

    // Rows are found by their header names and attached to their material
    // wherever they stand.
    void reading()
    {
        // Positions stand before the materials they name, and М is not always the first column.
        // Both decimal signs occur: 0.5 with a point and 2,5 with a comma.
        const QString text = QStringLiteral(
            "## Позиции\n| Позиция | М | Норма |\n|---|---|---|\n| 2.1 | м1 | 0.5 |\n\n"
            "## Материали\n| Материал | Мярка | Ключ |\n|---|---|---|\n| М1 | м3 | Количество |\n| "
            "М2 | бр | к-во |\n\n"
            "## Фактури\n| М | Ред | Коеф. |\n|---|---|---|\n| m2 | Ф1 | |\n| м1 | Ф2.1 | 2,5 |\n\n"
            "## Неразпределени\n| Ред | Причина |\n|---|---|\n| Ф3 | офис |\n");
        QStringList messages;
        const Plan plan = parse(text, &messages);
        // The m of m2 is a Latin letter and the ids have the Cyrillic М, so the row finds no
        // material. The м1 rows differ from М1 only in case and are attached.
        QCOMPARE(messages, QStringList { "Ред 15: няма материал „m2“ в раздел „Материали“." });
        QCOMPARE(plan.materials.size(), 2);
        const Material &m1 = plan.materials.at(0);
        QCOMPARE(m1.id, QStringLiteral("М1")); // from "Материал" when there is no "М"
        QCOMPARE(m1.key, Key::Quantity);
        QCOMPARE(plan.materials.at(1).key, Key::Quantity);
        QCOMPARE(
            m1.positions, (QList<PositionRef> { { QStringLiteral("2.1"), 0.5, true, QString() } }));
        QCOMPARE(m1.lines, (QList<LineRef> { { QStringLiteral("Ф2.1"), 2.5, QString() } }));
        QCOMPARE(plan.unallocated,
            (QList<Unallocated> { { QStringLiteral("Ф3"), QStringLiteral("офис") } }));
    }

    void roundTrip()
    {
        Plan plan;
        plan.currency = QStringLiteral("BGN");
        // A bar or a line break inside a cell would split the table row, so render writes " / "
        // for the one here and a space for the other.
        Material a = material(QStringLiteral("М1"), QStringLiteral("Бетон | C25/30\nпомпа"));
        a.unit = QStringLiteral("м3");
        a.key = Key::Value;
        a.plannedPrice = 180.5;
        a.hasPlannedPrice = true;
        a.source = QStringLiteral("оферта");
        a.note = QStringLiteral("н");
        // A coefficient of 1 is written as an empty cell, which reads back as 1. The 0 of Ф4 below
        // has to be written out, or it would return as 1.
        a.lines << LineRef { QStringLiteral("Ф1.2"), 1, QStringLiteral("първа") }
                << LineRef { QStringLiteral("Ф3"), 2.5, {} };
        // Norms are written to five decimals, 0.1234567 as 0,12346. The second position has no
        // norm, so its cell stays empty instead of showing 0.
        a.positions << PositionRef { QStringLiteral("1.1–1.3"), 0.1234567, true,
            QStringLiteral("норматив") }
                    << PositionRef { QStringLiteral("2"), 0, false, {} };
        Material b = material(QStringLiteral("М7"));
        b.key = Key::Quantity;
        b.lines << LineRef { QStringLiteral("Ф4"), 0, {} };
        plan.materials << a << b;
        plan.unallocated << Unallocated { QStringLiteral("Ф5.1"), QStringLiteral("офис") };

        const QString text = render(plan);
        QVERIFY(text.contains(QStringLiteral(
            "| М1 | Бетон / C25/30 помпа | м3 | стойност | 180,5 | оферта | н |\n")));
        QVERIFY(text.contains(QStringLiteral(
            "| Ф1.2 | М1 |  | първа |\n| Ф3 | М1 | 2,5 |  |\n| Ф4 | М7 | 0 |  |\n")));
        QVERIFY(text.contains(
            QStringLiteral("| М1 | 1.1–1.3 | 0,12346 | норматив |\n| М1 | 2 |  |  |\n")));
        QVERIFY(text.endsWith(
            QStringLiteral("## Неразпределени\n| Ред | Причина |\n|---|---|\n| Ф5.1 | офис |\n")));

        QStringList messages;
        const Plan back = parse(text, &messages);
        QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('\n'))));
        // Only the two values that writing changes are adjusted, the cleaned name and the rounded
        // norm; all the rest must come back equal.
        Plan expected = plan;
        expected.materials[0].name = QStringLiteral("Бетон / C25/30 помпа");
        expected.materials[0].positions[0].norm = 0.12346;
        QCOMPARE(back, expected);
        QCOMPARE(render(back), text);
    }

    // One reading and writing gives the text that reads back to itself and
    // to the same plan.
    void stableRoundTrip_data()
    {
        QTest::addColumn<QString>("text");
        Plan plan;
        plan.currency = QStringLiteral("BGN");
        // The percent signs catch a render that fills cells with chained QString::arg calls, where
        // %1 inside a name would be taken for a place to fill.
        Material a = material(QStringLiteral("М1"), QStringLiteral("Бетон %1 и %2 %%"));
        a.unit = QStringLiteral("м3");
        a.key = Key::Value;
        a.plannedPrice = 180.5;
        a.hasPlannedPrice = true;
        a.lines << LineRef { QStringLiteral("Ф1.2"), 1, QStringLiteral("%1") } << LineRef { QStringLiteral("Ф3"), 2.5, {} };
        // This norm already has five decimals, so unlike the one in roundTrip it loses nothing to
        // rounding.
        a.positions << PositionRef { QStringLiteral("1.1–1.3"), 0.12345, true, QStringLiteral("норматив") }
                    << PositionRef { QStringLiteral("2"), 0, false, {} };
        plan.materials << a << material(QStringLiteral("М7"));
        plan.unallocated << Unallocated { QStringLiteral("Ф5.1"), QStringLiteral("офис") };
        const QString good = render(plan);
        QTest::newRow("plan") << good;
        roundtrip::addRandomRows(good, 300);
    }
    void stableRoundTrip()
    {
        QFETCH(QString, text);
        // Wrapped in a lambda because parse also takes the optional message list, and here it is
        // called with the text alone.
        const auto read = [](const QString &t) { return parse(t); };
        ROUNDTRIP_VERIFY_STABLE(text, read, [](const Plan &p) { return render(p); });
        // The comparison starts from the plan once read, not from the text, which may be spelled
        // differently from what render writes.
        const Plan once = parse(text);
        QCOMPARE(parse(render(once)), once);
    }

    void lookups()
    {
        Plan plan;
        QCOMPARE(plan.nextId(), QStringLiteral("М1"));
        plan.materials << material(QStringLiteral("М1")) << material(QStringLiteral("М2"))
                       << material(QStringLiteral("М7")) << material(QStringLiteral("Мх"));
        // The next id is one above the highest number, 7 + 1, so the gap after М2 is not filled;
        // Мх has no number and does not count.
        QCOMPARE(plan.nextId(), QStringLiteral("М8"));
        // Spaces around the id and its case are ignored.
        QCOMPARE(plan.indexOf(QStringLiteral(" м7 ")), 2);
        QCOMPARE(plan.indexOf(QStringLiteral("М3")), -1);
        // The pointer leads to the element inside plan.materials, so it must not be kept across
        // changes to that list.
        QCOMPARE(plan.find(QStringLiteral("м2")), &plan.materials.at(1));
        QCOMPARE(plan.find(QStringLiteral("М9")), nullptr);
        QCOMPARE(currencySign(QStringLiteral("BGN")), QStringLiteral("лв"));
        // An unknown currency gets the euro sign.
        QCOMPARE(currencySign(QStringLiteral("USD")), QStringLiteral("€"));
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so its moc output has to be included after
// it.
ZMO_TEST(TestRazPlanText)
#include "tst_plantext.moc"
