/*
 * Builds the JSON descriptions that narisuvaiShema draws. Boxes carry an id, a label and a style,
 * and connections refer to boxes by id, so each id used in a connection must also be given to a
 * box. The levels are not stated here: the drawing derives them from the connections, which makes
 * the direction and the type of a connection part of the layout.
 */
#include "domains/tp/organisation/orgscheme.h"

#include "domains/tp/organisation/expertroles.h"

#include <QJsonArray>

namespace tp {
namespace orgshema_detail {

QJsonObject box(const QString &id, const QString &label, const QString &style)
{
    return QJsonObject { { QStringLiteral("id"), id }, { QStringLiteral("label"), label },
        { QStringLiteral("style"), style } };
}

QJsonObject edge(const QString &from, const QString &to, const QString &type)
{
    return QJsonObject { { QStringLiteral("from"), from }, { QStringLiteral("to"), to },
        { QStringLiteral("type"), type } };
}

} // namespace orgshema_detail

// The lower box lands one level below the upper one because of the "sub" connection, and "both"
// puts an arrowhead at either end. With one box on each level the two are centred over each other,
// so the line is straight. The legend is switched off.
QJsonObject dvoikaSpec(const QString &upper, const QString &lower, const QString &link)
{
    using namespace orgshema_detail;
    QJsonObject connection = edge(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("sub"));
    connection.insert(QStringLiteral("dir"), QStringLiteral("both"));
    connection.insert(QStringLiteral("label"), link);
    return QJsonObject {
        { QStringLiteral("legenda"), false },
        { QStringLiteral("nodes"),
            QJsonArray { box(QStringLiteral("a"), upper, QStringLiteral("vazl")),
                box(QStringLiteral("b"), lower, QStringLiteral("upr")) } },
        { QStringLiteral("edges"), QJsonArray { connection } },
    };
}

// With a manager the levels come out as client, then supervision and contractor, then the experts,
// then the units under "e0". Without one the units hang directly from the contractor, on the same
// level as the experts. No "legenda" is given, so the drawing keeps its default and shows the
// legend.
QJsonObject orgSpec(const QString &client, const QString &contractor, const QList<QString> &experts,
    const QList<QString> &units)
{
    using namespace orgshema_detail;
    QJsonArray nodes { box(QStringLiteral("vz"), QStringLiteral("ВЪЗЛОЖИТЕЛ\n") + client,
                           QStringLiteral("vazl")),
        box(QStringLiteral("nadzor"), QStringLiteral("СТРОИТЕЛЕН НАДЗОР"), QStringLiteral("inzh")),
        box(QStringLiteral("izp"), QStringLiteral("ИЗПЪЛНИТЕЛ\n") + contractor,
            QStringLiteral("izp")) };
    const QString sub = QStringLiteral("sub");
    QJsonArray edges { edge(QStringLiteral("vz"), QStringLiteral("izp"), sub),
        edge(QStringLiteral("vz"), QStringLiteral("nadzor"), sub) };
    const QString manager = ekspertPoGrupa(experts, QStringLiteral("ръководство"));
    // The box that the units report to; "izp" is in the scheme in any case, so their connections
    // have a valid start even with no experts.
    const QString head = manager.isEmpty() ? QStringLiteral("izp") : QStringLiteral("e0");
    QJsonArray expertGroup;
    int others = 0;
    for (const QString &expert : experts) {
        // The test for an empty manager matters: without it an empty entry in the list would equal
        // the empty result and take the id "e0". The counter skips the manager, so an engineer,
        // the manager and a surveyor get "e1", "e0" and "e2".
        const bool isManager = !manager.isEmpty() && expert == manager;
        const QString id = isManager ? QStringLiteral("e0") : QStringLiteral("e%1").arg(++others);
        nodes.append(box(id, expert.toUpper(), QStringLiteral("upr")));
        edges.append(edge(QStringLiteral("izp"), id, sub));
        expertGroup.append(id);
        // Coordination does not push its end to a lower level, so the other experts stay beside
        // the manager.
        if (!manager.isEmpty() && !isManager)
            edges.append(edge(QStringLiteral("e0"), id, QStringLiteral("koord")));
    }
    if (!manager.isEmpty())
        edges.append(edge(QStringLiteral("nadzor"), QStringLiteral("e0"), QStringLiteral("info")));
    QJsonArray sameRank;
    // A group of one box has nothing to align with, so it is left out.
    if (expertGroup.size() > 1)
        sameRank.append(expertGroup);
    QJsonArray unitGroup;
    for (qsizetype i = 0; i < units.size(); ++i) {
        const QString id = QStringLiteral("z%1").arg(i + 1);
        nodes.append(
            box(id, QStringLiteral("Звено\n„%1“").arg(units.at(i)), QStringLiteral("ekip")));
        edges.append(edge(head, id, sub));
        unitGroup.append(id);
    }
    if (unitGroup.size() > 1)
        sameRank.append(unitGroup);
    return QJsonObject { { QStringLiteral("title"),
                             QStringLiteral("ОРГАНИЗАЦИОННА СХЕМА ЗА ИЗПЪЛНЕНИЕ НА ПОРЪЧКАТА") },
        { QStringLiteral("nodes"), nodes }, { QStringLiteral("edges"), edges },
        { QStringLiteral("same_rank"), sameRank } };
}

} // namespace tp
