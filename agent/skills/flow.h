#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// Skill flow charts: the work order of a skill drawn as boxes on a grid,
// written in a small line format and kept in the resources at
// ":/skills/<id>.flow".
namespace skills {

struct FlowNode
{
    QString id;
    QString kind; // start, end, ai, app, user, check, out, par, rule
    qint32 row = 0;
    qint32 col = 0;
    QString title;
    QStringList detail;
    QStringList tools;
};

struct FlowEdge
{
    QString from;
    QString to;
    QString label;
    QString style; // "", "dash" or "rule"
    QString side;  // "", "l" or "r"
};

struct Flow
{
    QString title;
    QString lead;
    QList<FlowNode> nodes;
    QList<FlowEdge> edges;
    QStringList errors; // parse messages in the order found; empty for a good chart
};

// The nine node kinds.
const QStringList &flowKinds();

// Parses a chart; never fails, returns what it could read with every message.
Flow parseFlow(const QString &text);

// Reads and parses ":/skills/<id>.flow".
Flow flow(const QString &id);

// The map handed to QML: id, title, lead, nodes, edges, counts, ok.
QVariantMap flowToVariant(const QString &id, const Flow &flow);

} // namespace skills
