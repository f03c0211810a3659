/*
 * Pins the JSON descriptions of organisation charts that dvoikaSpec and orgSpec build. The helpers
 * edges and nodeIds flatten the arrays into short strings, so each comparison fixes the order of
 * nodes and connections as well as their content. The orgSpec cases vary the experts and teams
 * passed in: none, four experts with a manager among them, and one expert without a manager.
 */
#include "domains/tp/orgshema.h"
#include "support/testmain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace {
// Every connection as "from>to:type".
QStringList edges(const QJsonObject &spec)
{
    // An absent field turns into empty text, so an incomplete connection shows up as something
    // like "a>:" and fails the comparison.
    QStringList out;
    for (const QJsonValue &v : spec.value(QStringLiteral("edges")).toArray()) {
        const QJsonObject e = v.toObject();
        out << e.value(QStringLiteral("from")).toString() + QLatin1Char('>')
                + e.value(QStringLiteral("to")).toString() + QLatin1Char(':')
                + e.value(QStringLiteral("type")).toString();
    }
    return out;
}

QStringList nodeIds(const QJsonObject &spec)
{
    QStringList out;
    for (const QJsonValue &v : spec.value(QStringLiteral("nodes")).toArray())
        out << v.toObject().value(QStringLiteral("id")).toString();
    return out;
}
} // namespace

class TestOrgSpec : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void dvoika()
    {
        const QJsonObject spec
            = tp::dvoikaSpec(QStringLiteral("A"), QStringLiteral("B"), QString());
        // QJsonObject returns its keys sorted, so this fixes the exact set of keys, not an order
        // of insertion; a "title" or "same_rank" would fail it.
        QCOMPARE(spec.keys(),
            (QStringList {
                QStringLiteral("edges"), QStringLiteral("legenda"), QStringLiteral("nodes") }));
        // An absent key would read as undefined, which is not equal to false, so the flag has to
        // be written out.
        QCOMPARE(spec.value(QStringLiteral("legenda")), QJsonValue(false));
        QCOMPARE(QJsonDocument(spec.value(QStringLiteral("nodes")).toArray())
                     .toJson(QJsonDocument::Compact),
            QByteArray(
                R"([{"id":"a","label":"A","style":"vazl"},{"id":"b","label":"B","style":"upr"}])"));
        QCOMPARE(QJsonDocument(spec.value(QStringLiteral("edges")).toArray())
                     .toJson(QJsonDocument::Compact),
            QByteArray(R"([{"dir":"both","from":"a","label":"","to":"b","type":"sub"}])"));
    }

    void bare()
    {
        // Without experts and teams only the three fixed nodes and their two connections remain.
        const QJsonObject spec
            = tp::orgSpec(QStringLiteral("Община X"), QStringLiteral("Фирма Y"), {}, {});
        QCOMPARE(nodeIds(spec),
            (QStringList {
                QStringLiteral("vz"), QStringLiteral("nadzor"), QStringLiteral("izp") }));
        QCOMPARE(edges(spec),
            (QStringList { QStringLiteral("vz>izp:sub"), QStringLiteral("vz>nadzor:sub") }));
        // toArray gives an empty array for a missing key too, so this passes whether the key is
        // absent or empty.
        QCOMPARE(spec.value(QStringLiteral("same_rank")).toArray(), QJsonArray());
        QCOMPARE(spec.value(QStringLiteral("title")).toString(),
            QStringLiteral("ОРГАНИЗАЦИОННА СХЕМА ЗА ИЗПЪЛНЕНИЕ НА ПОРЪЧКАТА"));
        QVERIFY(!spec.contains(QStringLiteral("legenda")));
        QCOMPARE(spec.value(QStringLiteral("nodes"))
                     .toArray()
                     .at(0)
                     .toObject()
                     .value(QStringLiteral("label")),
            QJsonValue(QStringLiteral("ВЪЗЛОЖИТЕЛ\nОбщина X")));
    }

    void managerThirdOfFour()
    {
        // The manager is found by his title, not his place: he stands third here, with experts on
        // both sides.
        const QList<QString> experts { QStringLiteral("геодезист Димов"),
            QStringLiteral("инженер Петрова"), QStringLiteral("технически ръководител Иванов"),
            QStringLiteral("лаборант Колев") };
        const QJsonObject spec = tp::orgSpec(QStringLiteral("В"), QStringLiteral("И"), experts,
            { QStringLiteral("Земни работи"), QStringLiteral("Пътни работи") });
        // The manager's node is e0 wherever he stands, and the others count on without a gap:
        // Димов e1, Петрова e2, Колев e3. The nodes keep the order of the input, so e0 comes
        // between e2 and e3.
        QCOMPARE(nodeIds(spec),
            (QStringList { QStringLiteral("vz"), QStringLiteral("nadzor"), QStringLiteral("izp"),
                QStringLiteral("e1"), QStringLiteral("e2"), QStringLiteral("e0"),
                QStringLiteral("e3"), QStringLiteral("z1"), QStringLiteral("z2") }));
        // Each expert hangs on "izp". Those other than the manager also get a "koord" connection
        // from e0, right after their own; the "info" connection from "nadzor" follows once the
        // experts are done. The teams hang on e0, not on "izp".
        QCOMPARE(edges(spec),
            (QStringList { QStringLiteral("vz>izp:sub"), QStringLiteral("vz>nadzor:sub"),
                QStringLiteral("izp>e1:sub"), QStringLiteral("e0>e1:koord"),
                QStringLiteral("izp>e2:sub"), QStringLiteral("e0>e2:koord"),
                QStringLiteral("izp>e0:sub"), QStringLiteral("izp>e3:sub"),
                QStringLiteral("e0>e3:koord"), QStringLiteral("nadzor>e0:info"),
                QStringLiteral("e0>z1:sub"), QStringLiteral("e0>z2:sub") }));
        // Experts and teams form one rank each, listed in node order.
        QCOMPARE(QJsonDocument(spec.value(QStringLiteral("same_rank")).toArray())
                     .toJson(QJsonDocument::Compact),
            QByteArray(R"([["e1","e2","e0","e3"],["z1","z2"]])"));
        const QJsonArray nodes = spec.value(QStringLiteral("nodes")).toArray();
        // Index 5 is e0, after the three fixed nodes, e1 and e2. His label is turned to capitals,
        // the Cyrillic name included.
        QCOMPARE(nodes.at(5).toObject().value(QStringLiteral("label")).toString(),
            QStringLiteral("ТЕХНИЧЕСКИ РЪКОВОДИТЕЛ ИВАНОВ"));
        QCOMPARE(nodes.at(7).toObject().value(QStringLiteral("label")).toString(),
            QStringLiteral("Звено\n„Земни работи“"));
    }

    void withoutManager()
    {
        // The title "геодезист" makes no manager, so there is no e0: "koord" and "info"
        // connections disappear and the team hangs on "izp" instead.
        const QJsonObject spec = tp::orgSpec(QStringLiteral("В"), QStringLiteral("И"),
            { QStringLiteral("геодезист") }, { QStringLiteral("Земни") });
        QCOMPARE(edges(spec),
            (QStringList { QStringLiteral("vz>izp:sub"), QStringLiteral("vz>nadzor:sub"),
                QStringLiteral("izp>e1:sub"), QStringLiteral("izp>z1:sub") }));
        // One expert and one team leave no group of nodes to be held level.
        QCOMPARE(spec.value(QStringLiteral("same_rank")).toArray(), QJsonArray());
    }
};
ZMO_TEST(TestOrgSpec)
#include "tst_orgspec.moc"
