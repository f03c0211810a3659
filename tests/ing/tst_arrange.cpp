/*
 * Checks how the positions of a bill are ordered under group rows, and what is worked out from a
 * plan of points and items: the items that cite a point, the text of a basis, the counts of
 * coverage, and also the shortening of a text. Bills are written as short strings that bill turns
 * into positions; ing::arrange changes the bill in place and rowsOf turns it back, so whole orders
 * compare as lists. Items refer to points by id, and a priced position belongs to the item whose
 * id is its number.
 */
#include "domains/ing/arrange.h"
#include "domains/kc/priced.h"
#include "support/testmain.h"

#include <QTest>

namespace {

// Positions written "№@group" (a name after "=" when it matters) and group
// rows "#name".
kc::Priced bill(const QStringList &rows)
{
    // Splits a row at the first "@" and the first "=". A position row must have its "@", while the
    // name may be left out.
    kc::Priced priced;
    for (const QString &row : rows) {
        kc::Position p;
        if (row.startsWith(QLatin1Char('#'))) {
            p.isGroup = true;
            p.name = row.mid(1);
        } else {
            const qsizetype at = row.indexOf(QLatin1Char('@'));
            const qsizetype eq = row.indexOf(QLatin1Char('='));
            p.number = row.left(at);
            // A length of -1 takes the rest of the row. For "1@A=втора" at is 1 and eq is 3, so
            // one character is taken and the group is "A".
            p.group = row.mid(at + 1, eq < 0 ? -1 : eq - at - 1);
            p.name = eq < 0 ? QString() : row.mid(eq + 1);
            p.source = kc::Source::Manual;
        }
        priced.positions << p;
    }
    return priced;
}

// The reverse of bill. The name is written when there is one, so rows given without "=" come back
// unchanged.
QStringList rowsOf(const kc::Priced &priced)
{
    QStringList rows;
    for (const kc::Position &p : priced.positions) {
        if (p.isGroup)
            rows << QLatin1Char('#') + p.name;
        else
            rows << p.number + QLatin1Char('@') + p.group + (p.name.isEmpty() ? QString() : QLatin1Char('=') + p.name);
    }
    return rows;
}

// With hasPrice false the price is marked as missing, which is not the same as a price of 0.
kc::Position valued(const QString &number, double quantity, double price, bool hasPrice = true)
{
    kc::Position p;
    p.number = number;
    p.quantity = quantity;
    p.hasQuantity = true;
    p.unitPrice = price;
    p.hasUnitPrice = hasPrice;
    return p;
}

ing::Item item(const QString &id, const QStringList &basis, const QString &nature = ing::kDirect)
{
    ing::Item i;
    i.id = id;
    i.type = QStringLiteral("смр");
    i.basis = basis;
    i.nature = nature;
    return i;
}

ing::Point point(const QString &id, const QString &kind, const QString &place = QString(),
                 const QString &note = QString())
{
    ing::Point p;
    p.id = id;
    p.kind = kind;
    p.place = place;
    p.note = note;
    return p;
}

} // namespace

class TestIngArrange : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void arrange_data()
    {
        QTest::addColumn<QStringList>("given");
        QTest::addColumn<QStringList>("arranged");
        QTest::newRow("empty") << QStringList{} << QStringList{};
        // Group rows are made anew from the positions, so given ones without positions vanish.
        QTest::newRow("only group rows") << QStringList{"#A", "#B"} << QStringList{};
        // Segments compare as numbers: 1.9 comes before 1.10, which a comparison of texts would
        // turn round.
        QTest::newRow("number order") << QStringList{"2@A", "1.10@A", "1.9@A", "1@A"}
                                      << QStringList{"#A", "1@A", "1.9@A", "1.10@A", "2@A"};
        QTest::newRow("groups by lowest number") << QStringList{"2@Проектиране", "1@СМР"}
                                                 << QStringList{"#СМР", "1@СМР", "#Проектиране", "2@Проектиране"};
        QTest::newRow("group and subgroup") << QStringList{"1@A", "2@A › B"}
                                            << QStringList{"#A", "1@A", "#A › B", "2@A › B"};
        QTest::newRow("only a subgroup") << QStringList{"1@A › B"} << QStringList{"#A › B", "1@A › B"};
        // The positions of a group itself come before its subgroups, even when a subgroup holds a
        // lower number.
        QTest::newRow("own positions first") << QStringList{"1@A › B", "2@A"}
                                             << QStringList{"#A", "2@A", "#A › B", "1@A › B"};
        // A group ranks by the lowest number anywhere below it: B has 1 through "B › C" and so
        // precedes A with 2, although its own position is 3.
        QTest::newRow("subgroups under their parent")
            << QStringList{"1@B › C", "2@A", "3@B"}
            << QStringList{"#B", "3@B", "#B › C", "1@B › C", "#A", "2@A"};
        QTest::newRow("outdated group rows") << QStringList{"#Стара", "1@A", "#Друга"} << QStringList{"#A", "1@A"};
        // The empty segment is left out of the group row, but the position keeps its group text as
        // given.
        QTest::newRow("empty segment") << QStringList{"1@A ›  › B"} << QStringList{"#A › B", "1@A ›  › B"};
        // Equal numbers keep the order they were given in, so the sort has to be stable; the names
        // show which is which.
        QTest::newRow("equal numbers stay") << QStringList{"1@A=втора", "1@A=първа", "0@A"}
                                            << QStringList{"#A", "0@A", "1@A=втора", "1@A=първа"};
        // A segment that starts with a letter comes after those with a number, so 1.2a precedes
        // 1.a.
        QTest::newRow("letters") << QStringList{"1.b@A", "1.a@A", "1@A", "1.2a@A", "1.2@A"}
                                 << QStringList{"#A", "1@A", "1.2@A", "1.2a@A", "1.a@A", "1.b@A"};
        // A segment compares by its leading number, then by the rest: a
        // total order, so sorting never depends on the given order.
        QTest::newRow("leading numbers") << QStringList{"10@A", "9a@A", "2@A", "1a@A", "1@A", "a@A", "@A"}
                                         << QStringList{"#A", "1@A", "1a@A", "2@A", "9a@A", "10@A", "@A", "a@A"};
        // These numbers do not fit in 32 bits, and as texts 100000000000 would come before 3.
        QTest::newRow("long numbers") << QStringList{"99999999999@A", "100000000000@A", "3@A"}
                                      << QStringList{"#A", "3@A", "99999999999@A", "100000000000@A"};
        // A path of nothing but empty segments counts as no group. Such positions come first,
        // without a group row, even though 1 is lower than 2.
        QTest::newRow("without a group first") << QStringList{"1@A", "2@", "3@ › "}
                                               << QStringList{"2@", "3@ › ", "#A", "1@A"};
    }
    void arrange()
    {
        QFETCH(QStringList, given);
        QFETCH(QStringList, arranged);
        kc::Priced priced = bill(given);
        // Stands for the fields of the bill besides its positions, which arranging must leave
        // alone.
        priced.vatPercent = 9;
        ing::arrange(priced);
        QCOMPARE(rowsOf(priced), arranged);
        QCOMPARE(priced.vatPercent, 9.0);
        for (const kc::Position &p : priced.positions) {
            if (p.isGroup)
                QCOMPARE(p.source, kc::Source::None);
        }
        // The same positions in reverse give the same order but for equal numbers.
        if (!QByteArray(QTest::currentDataTag()).startsWith("equal")) {
            // Equal numbers are left out because they keep the given order, which the reversal
            // turns round.
            QStringList reversed(given.crbegin(), given.crend());
            kc::Priced again = bill(reversed);
            ing::arrange(again);
            QCOMPARE(rowsOf(again), arranged);
        }
    }

    // Every position reads back with its group path from the rows arranged.
    void pathsSurviveReload()
    {
        // The text form is written and read again, so the group paths, three levels deep at most
        // here, must survive it. "4@" comes first because a position after a group row would be
        // read as part of that group.
        kc::Priced priced = bill({"3@A › B", "1@A", "2@C › D › E", "4@", "5@A"});
        ing::arrange(priced);
        const kc::Priced back = kc::parse(kc::render(priced));
        QStringList paths;
        for (const kc::Position &p : back.positions)
            if (!p.isGroup)
                paths << p.number + QLatin1Char('@') + p.group;
        QCOMPARE(paths, (QStringList{"4@", "1@A", "5@A", "3@A › B", "2@C › D › E"}));
    }

    void itemsByPoint()
    {
        ing::Plan plan;
        QVERIFY(ing::itemsByPoint(plan).isEmpty());
        plan.points = {point("Т1", ing::kPointWork)};
        // Item 1 cites the same point twice and is listed twice. Т99 is not among the points but
        // still gets a key, and item 2 cites nothing and appears nowhere.
        plan.items = {item("1", {"Т1", "Т1"}), item("2", {}), item("3", {"Т99", "Т1"})};
        const QHash<QString, QStringList> map = ing::itemsByPoint(plan);
        QCOMPARE(map.size(), 2);
        QCOMPARE(map.value("Т1"), (QStringList{"1", "1", "3"}));
        QCOMPARE(map.value("Т99"), QStringList{"3"});
    }

    void basisText_data()
    {
        QTest::addColumn<QStringList>("basis");
        QTest::addColumn<QString>("nature");
        QTest::addColumn<QString>("text");
        QTest::newRow("place") << QStringList{"Т3"} << ing::kDirect << "т. 2.1, абз. 2 (Т3)";
        // Basis points are joined with "; ". A known point gives its place with the id in
        // brackets, an unknown one just the id.
        QTest::newRow("no such point") << QStringList{"Т12", "Т40"} << ing::kDirect << "т. 4.2 (Т12); Т40";
        QTest::newRow("point without place") << QStringList{"Т5"} << QString() << "Т5";
        // The nature puts a word in front, and the colon appears only when a basis follows it.
        QTest::newRow("interpreted") << QStringList{"Т9"} << ing::kInterpreted << "тълкуване: Т9";
        QTest::newRow("interpreted, no basis") << QStringList{} << ing::kInterpreted << "тълкуване";
        QTest::newRow("direct, no basis") << QStringList{} << ing::kDirect << "";
    }
    void basisText()
    {
        QFETCH(QStringList, basis);
        QFETCH(QString, nature);
        QFETCH(QString, text);
        ing::Plan plan;
        plan.points = {point("Т3", ing::kPointWork, "т. 2.1, абз. 2"), point("Т5", ing::kPointWork),
                       point("Т12", ing::kPointWork, "т. 4.2")};
        QCOMPARE(ing::basisText(plan, item("1", basis, nature)), text);
    }

    void counts()
    {
        ing::Plan plan;
        // A point without a kind is open. Т7 has a note and is cited too: being cited comes first,
        // so it is covered and not explained.
        plan.points = {point("Т1", QString()),
                       point("Т2", ing::kPointNoWork),
                       point("Т3", ing::kPointWork),                      // cited by 1
                       point("Т4", ing::kPointWork, QString(), "в друга"), // explained
                       point("Т5", ing::kPointWork),                      // a gap
                       point("Т6", QStringLiteral("другo")),              // any other kind is work
                       point("Т7", ing::kPointWork, QString(), "и цитирана")};
        // Т99 is no point of the plan, so citing it adds nothing to the counts.
        plan.items = {item("1", {"Т3", "Т99"}, ing::kInterpreted), item("2", {"Т6"}, ing::kInterpreted),
                      item("3", {"Т7"}, ing::kInterpreted), item("4", {}, ing::kDirect)};
        kc::Priced bill;
        // Item 1 gives 2 × 50.005 = 100.01, item 2 has no position, and item 3 has no price. Item
        // 4 is direct, so its 1000 stays out of the interpreted value.
        bill.positions = {valued("1", 2, 50.005), valued("3", 5, 0, false), valued("4", 1, 1000)};
        const ing::Counts c = ing::counts(plan, bill);
        QCOMPARE(c.points, 7);
        QCOMPARE(c.work, 5);
        QCOMPARE(c.covered, 3); // Т3, Т6 (its item has no position), Т7
        QCOMPARE(c.explained, 1);
        QCOMPARE(c.gaps, 1);
        QCOMPARE(c.noWork, 1);
        QCOMPARE(c.open, 1);
        QCOMPARE(c.interpreted, 3);
        QCOMPARE(c.interpretedValue, 100.01);
        // Each point falls in exactly one class: 7 = 5 + 1 + 1, and the work splits as 5 = 3 + 1 +
        // 1.
        QCOMPARE(c.points, c.work + c.noWork + c.open);
        QCOMPARE(c.work, c.covered + c.explained + c.gaps);
    }

    void elide_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("max");
        QTest::addColumn<QString>("elided");
        // The ellipsis counts towards the limit: 11 characters remain for "Доставка и ", and its
        // last space is dropped, so the result is 11 long and not 12.
        QTest::newRow("12") << "Доставка и монтаж" << 12 << "Доставка и…";
        QTest::newRow("10") << "Доставка и монтаж" << 10 << "Доставка…";
        // The text has 17 characters, so at a limit of 17 nothing is cut.
        QTest::newRow("exactly max") << "Доставка и монтаж" << 17 << "Доставка и монтаж";
        // With room for one character the ellipsis alone is left; at 0 even that does not fit.
        QTest::newRow("one") << "Доставка" << 1 << "…";
        QTest::newRow("none") << "Доставка" << 0 << "";
        QTest::newRow("empty") << "" << 0 << "";
    }
    void elide()
    {
        QFETCH(QString, text);
        QFETCH(int, max);
        QFETCH(QString, elided);
        QCOMPARE(ing::elide(text, max), elided);
    }
};

ZMO_TEST(TestIngArrange)
#include "tst_arrange.moc"
