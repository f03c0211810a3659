// The architecture and timber markup tools in one process: turning a field
// to its support, outlines taken from detect_region's regions (which live
// only in the process that found them), the chat-card titles and the long
// answers.
#include "domains/kol/documents.h"
#include "domains/kol/num.h"
#include "domains/kol/woodtools.h"
#include "kol/planfixture.h"
#include "ordertools/fixture.h"
#include "support/testmain.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QtTest>

namespace markuptools {

// krov.pdf as А1 of the architecture book and Д1 of the timber book.
void roofOrder(OrderToolsFixture &f)
{
    // Both books name this one attachment, so a region found in it can be used on sheet А1 as well
    // as on Д1.
    f.attach(QStringLiteral("krov.pdf"), kolfix::roofPlan());
    // At 0,01 m/pt one point is one centimetre, so 900 pt on the sheet are 9 m. The lengths
    // expected in outlinesFromRegions rest on this value.
    const QString sheets = QStringLiteral("\n## Листове\n\n| Лист | Файл | Стр. | m/pt |\n"
                                          "|---|---|---|---|\n| %1 | krov.pdf | 1 | 0,01 |\n");
    QVERIFY(f.write(QStringLiteral("kola"),
                    QStringLiteral("# Количества — част Архитектура\n") + sheets.arg("А1")));
    QVERIFY(f.write(QStringLiteral("kold"),
                    QStringLiteral("# Количества — дървени конструкции\n") + sheets.arg("Д1")));
}

// The id detect_region gives for the field of krov.pdf.
QString fieldRegion(const OrderToolsFixture &f)
{
    const ToolResult r =
        f.run("detect_region", jsonObject(R"({"file":"krov.pdf","x":500,"y":250})"));
    // The id must open the answer and be followed by a blank. Being static, the pattern is built
    // once for all calls.
    static const QRegularExpression id(QStringLiteral("^region_id (r\\d+) "));
    // Without a match captured(1) is empty. The tool's answer is then logged, and the caller has
    // to check for the empty id.
    const QString found = id.match(r.text).captured(1);
    if (found.isEmpty())
        qWarning("%s", qPrintable(r.text));
    return found;
}

// Takes the JSON as a QString so that callers can fill in the region id with arg(). The UTF-8
// bytes are a temporary that lives until the whole return expression is done, so the pointer stays
// valid during the parsing.
ToolResult runJson(const OrderToolsFixture &f, const char *tool, const QString &json)
{
    return f.run(QString::fromLatin1(tool), jsonObject(json.toUtf8().constData()));
}

QPolygonF polygon(const QList<QPointF> &points)
{
    return QPolygonF(points);
}

} // namespace markuptools

using namespace markuptools;

// alignToSupport is tested on bare polygons, the rest through the tools of an OrderToolsFixture
// that each test builds for itself. Where a tool writes, the test checks its answer and, for
// regions, also the book loaded back from the store, since the answer alone does not show the
// stored outline.
class TestMarkupTools : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // An accepted outline begins with the side next to the support and keeps its points and their
    // direction; only the starting point moves.
    void alignToSupport_data()
    {
        QTest::addColumn<QPolygonF>("outline");
        QTest::addColumn<QPolygonF>("support");
        QTest::addColumn<QPolygonF>("turned"); // empty: refused
        QTest::addColumn<QString>("error");
        const QPolygonF field = polygon({{0, 0}, {200, 0}, {200, 100}, {0, 100}});
        const QString distinct = QStringLiteral("support — две различни точки по опората");
        // The support lies 5 beside the left side and covers just a part of it. That side runs
        // from the last point to the first, so the outline now starts at (0, 100) and goes on to
        // (0, 0).
        QTest::newRow("left side") << field << polygon({{-5, 40}, {-5, 80}})
                                   << polygon({{0, 100}, {0, 0}, {200, 0}, {200, 100}}) << QString();
        QTest::newRow("first side") << field << polygon({{0, 0}, {200, 0}}) << field << QString();
        // The support runs left to right, while the side next to it runs from (100, 50) to (0,
        // 50). The outline keeps its own direction and is not reversed to follow the support.
        QTest::newRow("beside the far side")
            << polygon({{0, 0}, {100, 0}, {100, 50}, {0, 50}}) << polygon({{10, 52}, {90, 52}})
            << polygon({{100, 50}, {0, 50}, {0, 0}, {100, 0}}) << QString();
        // A line of two points has no other side to begin with, so it is accepted and left as it
        // is.
        QTest::newRow("two points stay") << polygon({{0, 0}, {200, 0}})
                                         << polygon({{-5, 40}, {-5, 80}})
                                         << polygon({{0, 0}, {200, 0}}) << QString();
        QTest::newRow("equal points") << field << polygon({{3, 3}, {3, 3}}) << QPolygonF()
                                      << distinct;
        // Exactly two points are wanted: three are refused even though they all lie on one side of
        // the field.
        QTest::newRow("three points") << field << polygon({{0, 0}, {100, 0}, {200, 0}})
                                      << QPolygonF() << distinct;
        QTest::newRow("one point") << field << polygon({{0, 0}}) << QPolygonF() << distinct;
    }
    void alignToSupport()
    {
        QFETCH(QPolygonF, outline);
        QFETCH(QPolygonF, support);
        QFETCH(QPolygonF, turned);
        QFETCH(QString, error);
        QString message;
        // The outline is changed in place, so a copy is needed to show that a refusal leaves it
        // untouched.
        const QPolygonF before = outline;
        // The function returns true exactly in the rows that expect no message.
        QCOMPARE(kol::alignToSupport(outline, support, &message), error.isEmpty());
        QCOMPARE(message, error);
        QCOMPARE(outline, turned.isEmpty() ? before : turned);
    }

    void titlesAndKeys()
    {
        OrderToolsFixture f;
        ToolContext c;
        c.orderId = f.order;
        struct Row
        {
            const char *tool;
            QJsonObject one;
            QString oneTitle;
            QString twoTitle;
            QString icon;
            QString key;
        };
        // The type alone is enough for a title; sheet, method and points are not needed.
        const QJsonObject window{{"type", "Прозорец 120/150"}};
        // With a single item the adding tools quote its type, while the editing tools give the
        // count even for one change.
        const QList<Row> rows = {
            {"add_arch_items", {{"items", QJsonArray{window}}}, "Очертава „Прозорец 120/150“",
             "Очертава 2 маркировки", "architecture", f.order + "/kola"},
            {"edit_arch_items", {{"changes", QJsonArray{QJsonObject()}}}, "Променя 1 маркировки",
             "Променя 2 маркировки", "edit", f.order + "/kola"},
            {"add_timber_items", {{"items", QJsonArray{window}}}, "Очертава „Прозорец 120/150“",
             "Очертава 2 дървени елемента", "carpenter", f.order + "/kold"},
            {"edit_timber_items", {{"changes", QJsonArray{QJsonObject()}}},
             "Променя 1 дървени елемента", "Променя 2 дървени елемента", "edit",
             f.order + "/kold"},
            {"set_timber_scope", {}, "Обхватът на сметката", "Обхватът на сметката", "checklist",
             f.order + "/kold"},
        };
        for (const Row &row : rows) {
            Tool *tool = f.registry.find(QString::fromLatin1(row.tool));
            QVERIFY2(tool, row.tool);
            QCOMPARE(tool->title(row.one), row.oneTitle);
            // set_timber_scope has neither list and so gets "changes" too; its title is expected
            // to stay the same whatever the input holds.
            const QString list = row.one.contains("items") ? "items" : "changes";
            // Empty objects will do here, because with two entries only the length of the list
            // shows in the title.
            QCOMPARE(tool->title({{list, QJsonArray{QJsonObject(), QJsonObject()}}}), row.twoTitle);
            QCOMPARE(tool->icon(), row.icon);
            // The key is asked for with an empty input: it comes from the order in the context and
            // not from the items.
            QCOMPARE(tool->writesDocument({}, c), row.key);
        }
    }

    // A wall and a timber member from a region are closed rings; an area and
    // a boarding keep the region as it is; a series needs its support, which
    // turns the field to begin on the eaves.
    void outlinesFromRegions()
    {
        OrderToolsFixture f;
        roofOrder(f);
        // All the outlines below come from this one region, so differences between them are due to
        // the method and not to the field.
        const QString id = fieldRegion(f);
        QVERIFY(!id.isEmpty());
        // arg() replaces both places marked %1, so the wall and the area share the region.
        const QString arh = QStringLiteral(
            R"({"items":[{"group":"masonry","type":"Зидария 25 см","level":"1 етаж","sheet":"А1","method":"wall","height":2.5,"region_id":"%1"},)"
            R"({"group":"flooring","type":"Ламиниран паркет","level":"1 етаж","sheet":"А1","method":"area","region_id":"%1"}]})")
                                .arg(id);
        ToolResult r = runJson(f, "add_arch_items", arh);
        QVERIFY2(!r.isError, qPrintable(r.text));
        const kol::ArhBook a = kol::loadArh(f.store.get(), f.order);
        QCOMPARE(a.items.size(), 2);
        // The region has four corners. The wall repeats the first one at the end, so that its
        // length takes in the fourth side; the area needs no such point.
        QCOMPARE(a.items.at(0).points.size(), 5);
        QCOMPARE(a.items.at(0).points.constLast(), a.items.at(0).points.constFirst());
        QCOMPARE(a.items.at(1).points.size(), 4);
        // The field is 900 × 300 pt, or 9 × 3 m. Its perimeter is 2 × (9 + 3) = 24 m, and 24 × 2,5
        // m of height gives 60 m².
        QVERIFY2(r.text.contains("(1 етаж, А1, стена): 60 m² (24 m × 2,5)"), qPrintable(r.text));

        // The second marker sits behind the region id and takes either nothing or a whole support
        // field with its leading comma, so one template serves both the refused and the accepted
        // call.
        const QString series = QStringLiteral(
            R"({"group":"roof","type":"Ребра 6/16","level":"покрив","sheet":"Д1","method":"series","section":"6/16","step":0.5,"region_id":"%1"%2})");
        r = runJson(f, "add_timber_items", QStringLiteral(R"({"items":[%1]})").arg(series.arg(id, "")));
        // The refusal names the item by its place and type. Nothing may be stored by it, which the
        // size of 3 after the next call confirms.
        QCOMPARE(r.text, QString("Нищо не е записано:\n- 1 (Ребра 6/16): полето от region_id иска "
                                 "support — двете точки на опората (стрехата/стената), за да е "
                                 "тя първата страна"));
        const QString member = QStringLiteral(
            R"({"group":"roof","type":"Мауерлат 14/14","level":"покрив","sheet":"Д1","method":"member","section":"14/14","region_id":"%1"})");
        const QString board = QStringLiteral(
            R"({"group":"roofing","type":"Обшивка 2,5","level":"покрив","sheet":"Д1","method":"board","section":"2,5","region_id":"%1"})");
        r = runJson(f, "add_timber_items",
                    QStringLiteral(R"({"items":[%1,%2,%3]})")
                        .arg(series.arg(id, R"(,"support":[[300,95],[800,95]])"), member.arg(id),
                             board.arg(id)));
        QVERIFY2(!r.isError, qPrintable(r.text));
        // Ribs every 0,5 m along 9 m make 9 / 0,5 + 1 = 19, and 19 ribs of 3 m are 57 m.
        QVERIFY2(r.text.contains("перпендикулярно): 19 бр. · 57 m"), qPrintable(r.text));
        const kol::WoodBook w = kol::loadWood(f.store.get(), f.order);
        QCOMPARE(w.items.size(), 3);
        const QPolygonF field = w.items.at(0).points;
        QCOMPARE(field.size(), 4);
        // The support was given at y 95, the eaves of the region lie at y 100. The first side must
        // be the region's own, within 1 pt, and not the line that was passed in.
        QVERIFY2(qAbs(field.at(0).y() - 100) < 1 && qAbs(field.at(1).y() - 100) < 1,
                 qPrintable(kol::formatPolygon(field)));
        QCOMPARE(w.items.at(1).points.size(), 5);
        QCOMPARE(w.items.at(1).points.constLast(), w.items.at(1).points.constFirst());
        QCOMPARE(w.items.at(2).points.size(), 4);
    }

    // All new items in the answer's text, the first 12 on the card.
    void manyItems()
    {
        OrderToolsFixture f;
        roofOrder(f);
        QJsonArray items;
        // Each item is a count with a single point, so it needs no region and comes to one piece.
        for (int i = 0; i < 15; ++i)
            items << QJsonObject{{"group", "joinery"}, {"type", "Прозорец"}, {"level", "1 етаж"},
                                 {"sheet", "А1"}, {"method", "count"},
                                 {"points", QJsonArray{QJsonArray{i, i}}}};
        const ToolResult r = f.run("add_arch_items", {{"items", items}});
        QVERIFY2(!r.isError, qPrintable(r.text));
        // Each item has its own line in the text, so the count of line starts is the count of
        // items reported.
        QCOMPARE(r.text.count("\n- № "), 15);
        QCOMPARE(r.lines.size(), 12);
        // Numbering starts at 1 in the empty book, so a card cut after 12 lines ends with № 12.
        QCOMPARE(r.lines.constLast(), QString("№ 12 Прозорец (1 етаж, А1, брой): 1 бр."));
        // The first number is what this call added, the second what the book now holds; they agree
        // because the book began empty.
        QCOMPARE(r.detail, QString("+15 · общо 15"));
    }
};

ZMO_TEST(TestMarkupTools)
#include "tst_markuptools.moc"
