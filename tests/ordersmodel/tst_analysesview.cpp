// The analyses views of the orders model: the summary of the book against
// the bill of quantities, the bill's tree with analysed prices, one
// analysis for the panel and as a priced sheet, and the acknowledgement of
// a stale dependency.
#include "estimatesfixture.h"
#include "support/testmain.h"

#include <QTest>

namespace {

// An order for a variant of the analyses: "?" an unknown order, "-" no
// book, "empty" a book without analyses, "book" the five analyses over the
// roof bill, "nokss" the same without a bill, "aba" groups Покрив, Стени,
// Покрив, "rate0" the five without an hourly rate (a hand edit), "tiny"
// three positions of 2.1 worth 0,00336 each.
QString analysesOrder(ModelFixture &f, const QString &variant)
{
    // The id is returned without creating an order, so callers reach the model with an id it does
    // not know. It must not be empty, because an empty id is how this function reports that the
    // setup failed.
    if (variant == u"?")
        return QStringLiteral("нищо");
    // The variant "-" matches none of the branches below, so it leaves with just this new order
    // and no "ksa" written. An unrecognised variant would end up the same way.
    const QString id = f.newOrder();
    bool ok = true;
    if (variant == u"empty")
        ok = f.write(id, QStringLiteral("ksa"), ksaText({}));
    else if (variant == u"book" || variant == u"nokss")
        ok = f.write(id, QStringLiteral("ksa"), ksaText(fiveAnalyses()));
    else if (variant == u"aba")
        ok = f.write(id, QStringLiteral("ksa"), ksaText({membrane(), masonry(), battens()}));
    else if (variant == u"rate0")
        ok = f.lay(id, QStringLiteral("ksa"), ksaText(fiveAnalyses()), ksaText(fiveAnalyses(), QStringLiteral("0")));
    else if (variant == u"tiny")
        ok = f.write(id, QStringLiteral("ksa"), ksaText({masonry()}))
            && attachFile(f, id, QStringLiteral("КСС.csv"),
                          "№;Наименование;Мярка;Количество;Ед. цена\n;Дребни;;;\n2.1;Зидария;м2;0,0001;\n"
                          "2.1;Зидария;м2;0,0001;\n2.1;Зидария;м2;0,0001;\n");
    // The bill is attached after the book and only for these two variants; "nokss" has the same
    // five analyses and stops short of this step. A failed write keeps ok false and skips the
    // attachment.
    if (variant == u"book" || variant == u"rate0")
        ok = ok && attachFile(f, id, QStringLiteral("КСС.csv"), kRoofKssCsv);
    // An empty id tells the caller that a write or an attachment failed. The tests check for it
    // first, so a broken setup is not mistaken for a wrong view.
    if (!ok)
        return {};
    return id;
}

} // namespace

class TestAnalysesView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row: the variant (analysesOrder), a path into the summary and its value.
    void summary_data()
    {
        // The value column is a QVariant so that one table can expect maps, lists, texts, numbers
        // and flags. Each row must stream its cells in the order the columns are added here, and
        // the QFETCH calls must use the same names and types.
        QTest::addColumn<QString>("variant");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QVariant>("value");
        // An unknown order gives an empty map, without even the "exists" key, while the next row
        // expects a known order without a book to say exists = false. Callers can tell the two
        // apart only by that key.
        QTest::newRow("unknown order") << "?" << "" << QVariant(QVariantMap());
        QTest::newRow("no book") << "-" << "" << QVariant(QVariantMap{{"exists", false}});
        QTest::newRow("empty book") << "empty" << "count" << QVariant(0);
        QTest::newRow("empty book exists") << "empty" << "exists" << QVariant(true);
        QTest::newRow("empty book groups") << "empty" << "groups" << QVariant(QVariantList());
        // The last step "#" of a path asks for the length of the list, and a number picks an
        // element counted from 0. Here neighbouring analyses with the same group name fall into
        // one group.
        QTest::newRow("runs of A, A, B") << "book" << "groups.#" << QVariant(2);
        QTest::newRow("A holds two") << "book" << "groups.0.items.#" << QVariant(2);
        QTest::newRow("group name") << "book" << "groups.1.name" << QVariant("Стени");
        // A group in the summary is a run of neighbours, so Покрив opens a new group when it
        // returns after Стени: three groups, not two. The tree over a bill behaves differently and
        // gathers a repeated heading under one node.
        QTest::newRow("runs of A, B, A") << "aba" << "groups.#" << QVariant(3);
        QTest::newRow("A again") << "aba" << "groups.2.name" << QVariant("Покрив");
        // The residual is the price less the target: 19,75 - 20,00 = -0,25, so a negative one
        // means the analysis came out too cheap. It is a number, whereas prices, targets and
        // values are formatted texts with a decimal comma.
        QTest::newRow("missed target") << "book" << "groups.0.items.0.residual" << QVariant(-0.25);
        QTest::newRow("met target") << "book" << "groups.0.items.1.residual" << QVariant(0.0);
        QTest::newRow("target text") << "book" << "groups.0.items.0.target" << QVariant("20,00");
        QTest::newRow("no target") << "book" << "groups.1.items.0.target" << QVariant("");
        // 100 × 19,75 = 1 975,00, with a space between the thousands. The text has to match
        // exactly, separators included.
        QTest::newRow("value") << "book" << "groups.0.items.0.value" << QVariant("1 975,00");
        // Analysis 1.2 carries no quantity of its own, and the summary leaves both quantity and
        // value blank although the bill has this position. The tree does take the bill's quantity,
        // so the totals of the two views differ.
        QTest::newRow("no quantity") << "book" << "groups.0.items.1.qty" << QVariant("");
        QTest::newRow("no quantity, no value") << "book" << "groups.0.items.1.value" << QVariant("");
        QTest::newRow("price") << "book" << "groups.0.items.1.price" << QVariant("65,82");
        // The hours include the coefficient: the first labour line gives 1,5 × 1,2 = 1,8 and the
        // second 0,2, together 2.
        QTest::newRow("hours") << "book" << "groups.0.items.1.hours" << QVariant("2");
        QTest::newRow("item keys") << "book" << "groups.0.items.0"
                                   << QVariant(QVariantMap{{"id", "1.1"},
                                                           {"name", "Хидроизолация с мембрана"},
                                                           {"unit", "м2"},
                                                           {"qty", "100"},
                                                           {"price", "19,75"},
                                                           {"value", "1 975,00"},
                                                           {"target", "20,00"},
                                                           {"residual", -0.25},
                                                           {"hours", "0"}});
        QTest::newRow("params") << "book" << "params"
                                << QVariant("ДР: труд 100 % · материали 10 % · механизация 30 % · печалба 12 %");
        QTest::newRow("rate") << "book" << "rate" << QVariant("12,50");
        // A rate of zero is shown as blank, not as "0,00".
        QTest::newRow("rate 0") << "rate0" << "rate" << QVariant("");
        QTest::newRow("count") << "book" << "count" << QVariant(5);
        // Four positions stand against five analyses, and the counts are independent: position 2.3
        // has no analysis, while two analyses have no position in the bill.
        QTest::newRow("bill positions") << "book" << "kssPositions" << QVariant(4);
        QTest::newRow("no bill") << "nokss" << "kssPositions" << QVariant(0);
        // Missing means a bill position without an analysis, so with no bill attached the list is
        // empty, not a list of everything.
        QTest::newRow("no bill, none missing") << "nokss" << "missing" << QVariant(QStringList());
        QTest::newRow("missing") << "book" << "missing" << QVariant(QStringList{"2.3"});
        // Just the analysis that misses its target is listed. 1.2 meets its target exactly, with a
        // residual of 0, and gets no line here.
        QTest::newRow("residuals") << "book" << "residuals"
                                   << QVariant(QStringList{"[1.1] 19,75 вместо 20,00 (остатък -0,25)"});
        QTest::newRow("incomplete") << "book" << "complete" << QVariant(false);
        // 1 975 + 1 260 + 140: the analyses with a quantity.
        QTest::newRow("total") << "book" << "total" << QVariant("3 375,00");
        // A missed target and a position without an analysis do not count as errors; they are
        // reported under "residuals" and "missing", and this list stays empty.
        QTest::newRow("errors") << "book" << "errors" << QVariant(QStringList());
    }

    // Builds a fresh order for each row, so no row depends on what another has written.
    void summary()
    {
        QFETCH(QString, variant);
        QFETCH(QString, path);
        QFETCH(QVariant, value);
        ModelFixture f;
        const QString id = analysesOrder(f, variant);
        QVERIFY(!id.isEmpty());
        const QVariantMap view = f.model->analyses(id);
        // The size check pins the full set of keys, so adding or dropping one fails here even when
        // no row names it. It is limited to existing books because the views of an unknown order
        // and of an order without a book are smaller; on an empty map value() yields an invalid
        // QVariant, which reads as false.
        if (view.value(QStringLiteral("exists")).toBool())
            QCOMPARE(view.size(), 13);
        compareAt(view, path, value);
    }

    // Each row: the variant, a path into the tree and its value.
    void tree_data()
    {
        QTest::addColumn<QString>("variant");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("unknown order") << "?" << "" << QVariant(QVariantMap());
        // Unlike the summary, the tree does not separate a missing book from an unknown order:
        // both give an empty map.
        QTest::newRow("no book") << "-" << "" << QVariant(QVariantMap());
        QTest::newRow("object") << "book" << "object" << QVariant("Обект: Училище");
        // The nodes are a flat list in display order, tied together by "parent". The root has an
        // empty parent and level 0, and its description repeats the object's title. Its total is 5
        // 266 + 1 260 + 140 = 6 666.
        QTest::newRow("root") << "book" << "nodes.0"
                              << QVariant(QVariantMap{{"id", "root"},
                                                      {"parent", ""},
                                                      {"level", 0},
                                                      {"kind", "root"},
                                                      {"num", ""},
                                                      {"desc", "Обект: Училище"},
                                                      {"unit", ""},
                                                      {"qty", ""},
                                                      {"price", ""},
                                                      {"total", "6 666,00"},
                                                      {"status", ""},
                                                      {"toggle", true},
                                                      {"off", false}});
        QTest::newRow("top group") << "book" << "nodes.1.id" << QVariant("g:Покрив");
        QTest::newRow("top group level") << "book" << "nodes.1.level" << QVariant(1);
        // A group's id is "g:" followed by its whole path joined with " › ", while its title is
        // the last part alone. The path in the id keeps inner groups of the same name under
        // different parents apart.
        QTest::newRow("inner group") << "book" << "nodes.2.id" << QVariant("g:Покрив › Хидроизолация");
        QTest::newRow("inner group title") << "book" << "nodes.2.desc" << QVariant("Хидроизолация");
        QTest::newRow("inner group level") << "book" << "nodes.2.level" << QVariant(2);
        QTest::newRow("inner group parent") << "book" << "nodes.2.parent" << QVariant("g:Покрив");
        // 1 975,00 for 1.1 plus 50 × 65,82 = 3 291,00 for 1.2. The 50 comes from the bill, as the
        // analysis has no quantity.
        QTest::newRow("group total") << "book" << "nodes.2.total" << QVariant("5 266,00");
        // An item's id is "i:" plus its number, and its level is one below its group's. The "off"
        // flag is true because the price of 19,75 misses the target of 20,00.
        QTest::newRow("item") << "book" << "nodes.3"
                              << QVariant(QVariantMap{{"id", "i:1.1"},
                                                      {"parent", "g:Покрив › Хидроизолация"},
                                                      {"level", 3},
                                                      {"kind", "item"},
                                                      {"num", "1.1"},
                                                      {"desc", "Хидроизолация с мембрана"},
                                                      {"unit", "м2"},
                                                      {"qty", "100"},
                                                      {"price", "19,75"},
                                                      {"total", "1 975,00"},
                                                      {"status", "ready"},
                                                      {"toggle", false},
                                                      {"off", true}});
        QTest::newRow("met target") << "book" << "nodes.4.off" << QVariant(false);
        // A position without an analysis keeps its number, description, unit and quantity from the
        // bill, but shows a dash for price and total. It is not "off", since there is no price to
        // hold against a target.
        QTest::newRow("pending") << "book" << "nodes.7"
                                 << QVariant(QVariantMap{{"id", "i:2.3"},
                                                         {"parent", "g:Стени"},
                                                         {"level", 2},
                                                         {"kind", "item"},
                                                         {"num", "2.3"},
                                                         {"desc", "Боядисване"},
                                                         {"unit", "м2"},
                                                         {"qty", "80"},
                                                         {"price", "—"},
                                                         {"total", "—"},
                                                         {"status", "pending"},
                                                         {"toggle", false},
                                                         {"off", false}});
        // Стени holds 2.1 and the pending 2.3; the dash of 2.3 counts as nothing, which leaves the
        // 1 260,00 of 2.1.
        QTest::newRow("pending adds nothing") << "book" << "nodes.5.total" << QVariant("1 260,00");
        // Analyses whose number is not in the bill are gathered in a group of their own, placed
        // last and directly under the root, so their value still enters the total.
        QTest::newRow("outside the bill") << "book" << "nodes.8.id" << QVariant("g:Без позиция в КСС");
        QTest::newRow("outside the bill, level") << "book" << "nodes.8.level" << QVariant(1);
        QTest::newRow("outside the bill, items") << "book" << "nodes.10.parent" << QVariant("g:Без позиция в КСС");
        // With neither the bill nor the analysis giving a quantity, the tree shows 0,00 where the
        // summary shows a blank.
        QTest::newRow("outside, no quantity") << "book" << "nodes.10.total" << QVariant("0,00");
        QTest::newRow("nodes") << "book" << "nodes.#" << QVariant(11);
        // This exceeds the summary's 3 375,00 by 3 291,00, the value of 1.2, which has a quantity
        // only in the bill.
        QTest::newRow("tree total") << "book" << "total" << QVariant("6 666,00");
        // Without a bill the groups come from the analyses themselves, and so do the quantities.
        // The nodes are then the root, Покрив with two items, and Стени from index 4.
        QTest::newRow("no bill: own groups") << "nokss" << "nodes.1.id" << QVariant("g:Покрив");
        QTest::newRow("no bill: own group items") << "nokss" << "nodes.2.parent" << QVariant("g:Покрив");
        QTest::newRow("no bill: second group") << "nokss" << "nodes.4.id" << QVariant("g:Стени");
        QTest::newRow("no bill: analysis quantity") << "nokss" << "nodes.5.total" << QVariant("1 260,00");
        QTest::newRow("tiny quantity") << "tiny" << "nodes.2.qty" << QVariant("0,0001");
        QTest::newRow("tiny value") << "tiny" << "nodes.2.total" << QVariant("0,00");
        // Three values of 0,00336 rounded to 0,00 each, not summed to 0,01.
        QTest::newRow("rounded values summed") << "tiny" << "nodes.1.total" << QVariant("0,00");
        // Ids are built from the number, so the three positions 2.1 share one id. An item id
        // therefore does not identify a single node when the bill repeats a number.
        QTest::newRow("repeated number") << "tiny" << "nodes.4.id" << QVariant("i:2.1");
        // A book without analyses and without a bill still has a tree, made of the root alone,
        // unlike an order with no book.
        QTest::newRow("empty book: pending") << "empty" << "nodes.#" << QVariant(1);
    }

    void tree()
    {
        QFETCH(QString, variant);
        QFETCH(QString, path);
        QFETCH(QVariant, value);
        ModelFixture f;
        const QString id = analysesOrder(f, variant);
        QVERIFY(!id.isEmpty());
        compareAt(f.model->analysesTree(id), path, value);
    }

    // Positions A (G1), B (G2), C (G1) keep their order: root, G1, A, G2, B,
    // C, with C under G1; the pending items are the summary's missing.
    void treeKeepsOrder()
    {
        ModelFixture f;
        const QString id = f.newOrder();
        // The only analysis is 2.1, a number the bill below lacks. All three positions are thus
        // pending, and the analysis itself lands in the group for those outside the bill.
        QVERIFY(f.write(id, QStringLiteral("ksa"), ksaText({masonry()})));
        // The heading Група едно appears twice with Група две between, which puts two demands on
        // the tree: reuse the first node for the heading, and still leave position 3 where the
        // bill has it.
        QVERIFY(attachFile(f, id, QStringLiteral("КСС.csv"),
                           "№;Наименование;Мярка;Количество;Ед. цена\n;Група едно;;;\n1;А;м2;1;\n"
                           ";Група две;;;\n2;Б;м2;1;\n;Група едно;;;\n3;В;м2;1;\n"));
        QStringList ids;
        QStringList pending;
        for (const QVariant &n : f.model->analysesTree(id).value(QStringLiteral("nodes")).toList()) {
            const QVariantMap node = n.toMap();
            // Each node is flattened to "id<parent", so one list comparison checks order and
            // parentage together, and a failure shows which node moved.
            ids << node.value(QStringLiteral("id")).toString() + QLatin1Char('<') + node.value(QStringLiteral("parent")).toString();
            if (node.value(QStringLiteral("status")).toString() == u"pending")
                pending << node.value(QStringLiteral("num")).toString();
        }
        // Группа едно appears once as a node. Item 3 follows item 2 in the list yet names the
        // first group as its parent, so a reader of the nodes must go by "parent" and not by the
        // nearest group above.
        const QStringList expected{"root<", "g:Група едно<root", "i:1<g:Група едно", "g:Група две<root",
                                   "i:2<g:Група две", "i:3<g:Група едно", "g:Без позиция в КСС<root",
                                   "i:2.1<g:Без позиция в КСС"};
        QCOMPARE(ids, expected);
        // Both views must agree on which positions lack an analysis, and in the same order,
        // because the lists are compared element by element.
        QCOMPARE(pending, f.model->analyses(id).value(QStringLiteral("missing")).toStringList());
    }

    // Each row: the id asked for, a path into analysisItem and its value.
    void item_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("kinds in order") << "1.2" << "analysis.res.#" << QVariant(4);
        // The "rn" here is the norm already multiplied by its coefficient, 1,5 × 1,2 = 1,8000 with
        // four decimals, and the total is 1,8 × 12,50 = 22,50. The priced sheet shows norm and
        // coefficient separately.
        QTest::newRow("first labour") << "1.2" << "analysis.res.0"
                                      << QVariant(QVariantMap{{"icon", "engineering"},
                                                              {"typeName", "Труд"},
                                                              {"name", "Изолировчик"},
                                                              {"unit", "ч.ч."},
                                                              {"rn", "1,8000"},
                                                              {"price", "12,50"},
                                                              {"total", "22,50"}});
        QTest::newRow("second labour") << "1.2" << "analysis.res.1.name" << QVariant("Общ работник");
        QTest::newRow("material, partial") << "1.2" << "analysis.res.2.name" << QVariant("Летви (частично)");
        QTest::newRow("material type") << "1.2" << "analysis.res.2.typeName" << QVariant("Материал");
        QTest::newRow("machinery last") << "1.2" << "analysis.res.3.icon" << QVariant("front_loader");
        QTest::newRow("machinery unit") << "1.2" << "analysis.res.3.unit" << QVariant("мсм");
        // Direct costs are 25,00 labour + 7,50 materials + 0,40 machinery = 32,90. Overheads are
        // 100 % of 25,00, 10 % of 7,50 and 30 % of 0,40, that is 25,00 + 0,75 + 0,12 = 25,87.
        // Profit is 12 % of 58,77, rounded to 7,05. The sum 65,82 equals the target, so the last
        // label carries no remark.
        QTest::newRow("equal target") << "1.2" << "analysis.sum"
                                      << QVariant(QVariantList{QVariantMap{{"label", "Преки разходи"}, {"value", "32,90"}},
                                                               QVariantMap{{"label", "Доп. разходи"}, {"value", "25,87"}},
                                                               QVariantMap{{"label", "Печалба"}, {"value", "7,05"}},
                                                               QVariantMap{{"label", "Цел по КСС"}, {"value", "65,82"}}});
        QTest::newRow("other target") << "1.1" << "analysis.sum.3.label" << QVariant("Цел по КСС (не съвпада)");
        // Without a target its line is left out, not shown blank, so index 3 exists only for
        // analyses that have one.
        QTest::newRow("no target") << "2.1" << "analysis.sum.#" << QVariant(3);
        QTest::newRow("price text") << "1.2" << "priceTxt" << QVariant("65,82");
        QTest::newRow("ready") << "1.2" << "status" << QVariant("ready");
        QTest::newRow("trimmed id") << " 2.1 " << "id" << QVariant("2.1");
        // With a bill position but no analysis the answer has just these four keys. A caller must
        // look at "status" before reading "analysis" or "priceTxt".
        QTest::newRow("pending") << "2.3" << ""
                                 << QVariant(QVariantMap{{"id", "2.3"},
                                                         {"desc", "Боядисване"},
                                                         {"unit", "м2"},
                                                         {"status", "pending"}});
        // Spaces around the number are tolerated when an analysis is found, as with " 2.1 " above,
        // but a pending position is matched exactly, so " 2.3 " finds nothing.
        QTest::newRow("pending, exact number") << " 2.3 " << "" << QVariant(QVariantMap());
        QTest::newRow("unknown") << "7.7" << "" << QVariant(QVariantMap());
    }

    void item()
    {
        QFETCH(QString, code);
        QFETCH(QString, path);
        QFETCH(QVariant, value);
        ModelFixture f;
        const QString id = analysesOrder(f, QStringLiteral("book"));
        QVERIFY(!id.isEmpty());
        compareAt(f.model->analysisItem(id, code), path, value);
        // Repeated for each code, so an unknown order gives an empty map whether the code is
        // analysed, pending or unknown.
        QCOMPARE(f.model->analysisItem(QStringLiteral("нищо"), code), QVariantMap());
    }

    // Each row: the id, a path into analysisDetail and its value.
    void detail_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QVariant>("value");
        // Three heads with their 4 lines, then 8 rows.
        QTest::newRow("rows") << "1.2" << "rows.#" << QVariant(15);
        // The head sums its lines: 1,8 + 0,2 = 2 hours and 22,50 + 2,50 = 25,00.
        QTest::newRow("labour head") << "1.2" << "rows.0"
                                     << QVariant(QVariantMap{{"kind", "head"},
                                                             {"label", "Труд"},
                                                             {"unit", ""},
                                                             {"rn", "2"},
                                                             {"k", ""},
                                                             {"price", ""},
                                                             {"total", "25,00"}});
        QTest::newRow("norm and coefficient") << "1.2" << "rows.1"
                                              << QVariant(QVariantMap{{"kind", "line"},
                                                                      {"label", "Изолировчик"},
                                                                      {"unit", "ч.ч."},
                                                                      {"rn", "1,5"},
                                                                      {"k", "1,2"},
                                                                      {"price", "12,50"},
                                                                      {"total", "22,50"}});
        QTest::newRow("partial") << "1.2" << "rows.4.label" << QVariant("Летви (частично)");
        QTest::newRow("machinery head") << "1.2" << "rows.5.label" << QVariant("Механизация");
        // A kind without lines still gets its head, with a total of 0,00 and a blank norm, so the
        // three heads are there whatever the analysis uses.
        QTest::newRow("no machinery lines") << "2.1" << "rows.3"
                                            << QVariant(QVariantMap{{"kind", "head"},
                                                                    {"label", "Механизация"},
                                                                    {"unit", ""},
                                                                    {"rn", ""},
                                                                    {"k", ""},
                                                                    {"price", ""},
                                                                    {"total", "0,00"}});
        QTest::newRow("overheads") << "1.2" << "rows.7.total" << QVariant("25,87");
        // In a percentage row "rn" holds the percent and "price" the base it is taken from: 10 %
        // of 7,50 = 0,75. The profit row likewise shows its base, 58,77, as the price.
        QTest::newRow("on materials") << "1.2" << "rows.9"
                                      << QVariant(QVariantMap{{"kind", "line"},
                                                              {"label", "върху материалите"},
                                                              {"unit", "%"},
                                                              {"rn", "10"},
                                                              {"k", ""},
                                                              {"price", "7,50"},
                                                              {"total", "0,75"}});
        QTest::newRow("direct") << "1.2" << "rows.11.total" << QVariant("32,90");
        QTest::newRow("with overheads") << "1.2" << "rows.12.total" << QVariant("58,77");
        QTest::newRow("profit") << "1.2" << "rows.13.price" << QVariant("58,77");
        QTest::newRow("unit price") << "1.2" << "rows.14"
                                    << QVariant(QVariantMap{{"kind", "grand"},
                                                            {"label", "Единична цена"},
                                                            {"unit", "м2"},
                                                            {"rn", ""},
                                                            {"k", ""},
                                                            {"price", ""},
                                                            {"total", "65,82"}});
        QTest::newRow("target") << "1.1" << "target" << QVariant("20,00");
        QTest::newRow("no target") << "2.1" << "target" << QVariant("");
        // The bill does have position 2.3, but a sheet needs an analysis, so the answer is empty
        // here while analysisItem returns a pending entry.
        QTest::newRow("no analysis, no position") << "2.3" << "" << QVariant(QVariantMap());
    }

    void detail()
    {
        QFETCH(QString, code);
        QFETCH(QString, path);
        QFETCH(QVariant, value);
        ModelFixture f;
        const QString id = analysesOrder(f, QStringLiteral("book"));
        QVERIFY(!id.isEmpty());
        compareAt(f.model->analysisDetail(id, code), path, value);
    }

    // The priced bill made from the book goes stale when the book changes;
    // the user's word records the book's version, and a dependency the bill
    // does not record is refused.
    void acknowledgeStale_data()
    {
        QTest::addColumn<QString>("dependency");
        QTest::addColumn<QString>("answer");
        QTest::newRow("recorded") << "ksa" << "";
        QTest::newRow("not recorded") << "lkg" << "Няма такава зависимост.";
    }

    // The order of the three writes matters: the bill must be stored while the book is at its
    // first version, and the book changed afterwards, or there would be nothing stale to
    // acknowledge.
    void acknowledgeStale()
    {
        QFETCH(QString, dependency);
        QFETCH(QString, answer);
        ModelFixture f;
        const QString id = f.newOrder();
        QVERIFY(f.write(id, QStringLiteral("ksa"), ksaText({masonry()})));
        kc::Priced bill;
        bill.positions << pricedPosition(QStringLiteral("2.1"), kc::Source::Analysis, 28, 45);
        QVERIFY(f.write(id, QStringLiteral("ksc"), kc::render(bill)));
        QVERIFY(f.write(id, QStringLiteral("ksa"), ksaText({masonry(), plaster()})));
        // An empty answer means success; a refusal comes back as the text for the user.
        QCOMPARE(f.model->acknowledgeStale(id, QStringLiteral("ksc"), dependency), answer);
        const QJsonObject last = f.store().history(id, QStringLiteral("ksc")).last().toObject();
        // One comparison covers both rows: after success the newest "ksc" entry must be by
        // потребител, and after a refusal it must not be, so a refused call leaves no trace of the
        // user's word.
        QCOMPARE(last.value(QStringLiteral("by")).toString() == u"потребител", answer.isEmpty());
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so the moc output has to be included below
// it, where the full class is already known.
ZMO_TEST(TestAnalysesView)
#include "tst_analysesview.moc"
