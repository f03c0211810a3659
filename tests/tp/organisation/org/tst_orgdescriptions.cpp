/*
 * Checks the JSON descriptions from which organisation charts are drawn: dvoikaSpec for two linked
 * boxes and orgSpec for client, supervision, contractor, experts and work units. Both return an
 * object with nodes and edges, and the edges name nodes by id, so the ids and the connections have
 * to agree. The helpers flatten these arrays to string lists in their original order, which makes
 * the order of nodes and edges part of what is tested.
 */
#include "domains/tp/organisation/orgscheme.h"
#include "support/testmain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace {
// Every connection as "from>to:type".
QStringList edges(const QJsonObject &scheme)
{
    // Direction and label are left out of the string; dvoika() checks those on the full JSON. A
    // scheme without edges gives an empty list.
    QStringList out;
    for (const QJsonValue &v : scheme.value(QStringLiteral("edges")).toArray()) {
        const QJsonObject e = v.toObject();
        out << e.value(QStringLiteral("from")).toString() + QLatin1Char('>')
                + e.value(QStringLiteral("to")).toString() + QLatin1Char(':')
                + e.value(QStringLiteral("type")).toString();
    }
    return out;
}

QStringList nodeIds(const QJsonObject &scheme)
{
    QStringList out;
    for (const QJsonValue &v : scheme.value(QStringLiteral("nodes")).toArray())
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
        const QJsonObject scheme
            = tp::dvoikaSpec(QStringLiteral("A"), QStringLiteral("B"), QString());
        // QJsonObject sorts its keys, so this list and the compact JSON below are alphabetical,
        // whatever order the keys were inserted in.
        QCOMPARE(scheme.keys(),
            (QStringList {
                QStringLiteral("edges"), QStringLiteral("legenda"), QStringLiteral("nodes") }));
        QCOMPARE(scheme.value(QStringLiteral("legenda")), QJsonValue(false));
        QCOMPARE(QJsonDocument(scheme.value(QStringLiteral("nodes")).toArray())
                     .toJson(QJsonDocument::Compact),
            QByteArray(
                R"([{"id":"a","label":"A","style":"vazl"},{"id":"b","label":"B","style":"upr"}])"));
        QCOMPARE(QJsonDocument(scheme.value(QStringLiteral("edges")).toArray())
                     .toJson(QJsonDocument::Compact),
            QByteArray(R"([{"dir":"both","from":"a","label":"","to":"b","type":"sub"}])"));
    }

    // With no experts and no units the three fixed nodes remain, and both connections start from
    // the client.
    void bare()
    {
        const QJsonObject scheme
            = tp::orgSpec(QStringLiteral("Община X"), QStringLiteral("Фирма Y"), {}, {});
        QCOMPARE(nodeIds(scheme),
            (QStringList {
                QStringLiteral("vz"), QStringLiteral("nadzor"), QStringLiteral("izp") }));
        QCOMPARE(edges(scheme),
            (QStringList { QStringLiteral("vz>izp:sub"), QStringLiteral("vz>nadzor:sub") }));
        QCOMPARE(scheme.value(QStringLiteral("same_rank")).toArray(), QJsonArray());
        QCOMPARE(scheme.value(QStringLiteral("title")).toString(),
            QStringLiteral("ОРГАНИЗАЦИОННА СХЕМА ЗА ИЗПЪЛНЕНИЕ НА ПОРЪЧКАТА"));
        // orgSpec leaves this key out altogether, while dvoikaSpec sets it to false.
        QVERIFY(!scheme.contains(QStringLiteral("legenda")));
        QCOMPARE(scheme.value(QStringLiteral("nodes"))
                     .toArray()
                     .at(0)
                     .toObject()
                     .value(QStringLiteral("label")),
            QJsonValue(QStringLiteral("ВЪЗЛОЖИТЕЛ\nОбщина X")));
    }

    void managerThirdOfFour()
    {
        // The technical manager is recognised by the text of the entry, not by its place. He gets
        // the id e0, and the others are numbered without him: the fourth expert is e3, not e4. The
        // nodes still keep the order of the input.
        const QList<QString> experts { QStringLiteral("геодезист Димов"),
            QStringLiteral("инженер Петрова"), QStringLiteral("технически ръководител Иванов"),
            QStringLiteral("лаборант Колев") };
        const QJsonObject scheme = tp::orgSpec(QStringLiteral("В"), QStringLiteral("И"), experts,
            { QStringLiteral("Земни работи"), QStringLiteral("Пътни работи") });
        QCOMPARE(nodeIds(scheme),
            (QStringList { QStringLiteral("vz"), QStringLiteral("nadzor"), QStringLiteral("izp"),
                QStringLiteral("e1"), QStringLiteral("e2"), QStringLiteral("e0"),
                QStringLiteral("e3"), QStringLiteral("z1"), QStringLiteral("z2") }));
        // Each expert hangs from the contractor, and each one except the manager also gets a koord
        // edge from e0. That edge stands before "izp>e0" for the experts listed ahead of him, so
        // he has to be found before the edges are written. Supervision and the units are tied to
        // him as well.
        QCOMPARE(edges(scheme),
            (QStringList { QStringLiteral("vz>izp:sub"), QStringLiteral("vz>nadzor:sub"),
                QStringLiteral("izp>e1:sub"), QStringLiteral("e0>e1:koord"),
                QStringLiteral("izp>e2:sub"), QStringLiteral("e0>e2:koord"),
                QStringLiteral("izp>e0:sub"), QStringLiteral("izp>e3:sub"),
                QStringLiteral("e0>e3:koord"), QStringLiteral("nadzor>e0:info"),
                QStringLiteral("e0>z1:sub"), QStringLiteral("e0>z2:sub") }));
        // One row for the experts and one for the units, each in node order.
        QCOMPARE(QJsonDocument(scheme.value(QStringLiteral("same_rank")).toArray())
                     .toJson(QJsonDocument::Compact),
            QByteArray(R"([["e1","e2","e0","e3"],["z1","z2"]])"));
        const QJsonArray nodes = scheme.value(QStringLiteral("nodes")).toArray();
        // Index 5 follows three fixed nodes and two experts. The manager's label is put in
        // capitals.
        QCOMPARE(nodes.at(5).toObject().value(QStringLiteral("label")).toString(),
            QStringLiteral("ТЕХНИЧЕСКИ РЪКОВОДИТЕЛ ИВАНОВ"));
        QCOMPARE(nodes.at(7).toObject().value(QStringLiteral("label")).toString(),
            QStringLiteral("Звено\n„Земни работи“"));
    }

    void withoutManager()
    {
        // Without a manager there is no e0: the koord and info edges disappear and the units hang
        // from the contractor directly. A row of one node needs no alignment, so same_rank stays
        // empty although there is an expert and a unit.
        const QJsonObject scheme = tp::orgSpec(QStringLiteral("В"), QStringLiteral("И"),
            { QStringLiteral("геодезист") }, { QStringLiteral("Земни") });
        QCOMPARE(edges(scheme),
            (QStringList { QStringLiteral("vz>izp:sub"), QStringLiteral("vz>nadzor:sub"),
                QStringLiteral("izp>e1:sub"), QStringLiteral("izp>z1:sub") }));
        QCOMPARE(scheme.value(QStringLiteral("same_rank")).toArray(), QJsonArray());
    }
};
ZMO_TEST(TestOrgSpec)
#include "tst_orgdescriptions.moc"
