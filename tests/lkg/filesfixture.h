#pragma once
// Plans and XML look-ups shared by the tests of the schedule files.
#include "domains/lkg/plan.h"
#include "formats/xmlnode.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

namespace lkgfiles {

// The fixed "now" of the tests.
inline QDateTime fixedNow()
{
    return QDateTime(QDate(2025, 2, 20), QTime(9, 30, 15));
}

inline lkg::Plan plan(QDate start, int workDays = 5, int term = 0)
{
    lkg::Plan p;
    p.startDate = start;
    p.workDays = workDays;
    p.term = term;
    return p;
}

inline lkg::Row activity(
    int number, int start, int end, int workers = 0, const QString &links = QString())
{
    lkg::Row r;
    r.number = number;
    r.description = QStringLiteral("Дейност %1").arg(number);
    r.start = start;
    r.end = end;
    r.days = end - start + 1;
    r.workers = workers;
    if (!lkg::parseLinks(links, &r.links, nullptr))
        qFatal("bad links in a test");
    return r;
}

inline lkg::Row milestone(int number, int day, const QString &links = QString())
{
    lkg::Row r = activity(number, day, day, 0, links);
    r.kind = lkg::RowKind::Milestone;
    r.description = QStringLiteral("Жалон %1").arg(number);
    r.days = 0;
    return r;
}

inline lkg::Row branch(int number, int level, const QString &description)
{
    lkg::Row r;
    r.number = number;
    r.level = level;
    r.kind = lkg::RowKind::Branch;
    r.description = description;
    return r;
}

inline lkg::Row atLevel(lkg::Row r, int level)
{
    r.level = level;
    return r;
}

// Tasks of an MS Project document, the project summary task first.
inline QList<xmlnode::Node> tasks(const QByteArray &xml)
{
    const xmlnode::Node root = xmlnode::parse(xml);
    const xmlnode::Node *list = root.child(QStringLiteral("Tasks"));
    return list ? list->all(QStringLiteral("Task")) : QList<xmlnode::Node>();
}

// The value of a task's custom field by its id; "-" when it has none.
inline QString field(const xmlnode::Node &task, int id)
{
    for (const xmlnode::Node &a : task.all(QStringLiteral("ExtendedAttribute"))) {
        if (a.value(QStringLiteral("FieldID")) == QString::number(id))
            return a.value(QStringLiteral("Value"));
    }
    return QStringLiteral("-");
}

// Element trees of any document (no namespace check), for the Zamrik files.
inline void readAny(QXmlStreamReader &r, xmlnode::Node *node)
{
    node->name = r.name().toString();
    const auto nil = r.attributes().value(
        QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"), QStringLiteral("nil"));
    if (nil == u"true")
        node->text = QStringLiteral("nil");
    while (r.readNext() != QXmlStreamReader::EndElement && !r.hasError()) {
        if (r.isCharacters() && !r.isWhitespace())
            node->text += r.text();
        if (r.isStartElement()) {
            node->kids.append(xmlnode::Node());
            readAny(r, &node->kids.last());
        }
    }
}

inline xmlnode::Node parseAny(const QByteArray &xml)
{
    QXmlStreamReader r(xml);
    xmlnode::Node root;
    while (!r.atEnd() && !r.isStartElement())
        r.readNext();
    if (r.isStartElement())
        readAny(r, &root);
    while (!r.atEnd())
        r.readNext();
    return r.hasError() ? xmlnode::Node() : root;
}

// Every element of that name anywhere below the node, in document order.
inline void collect(const xmlnode::Node &node, const QString &name, QList<xmlnode::Node> *out)
{
    for (const xmlnode::Node &k : node.kids) {
        if (k.name == name)
            out->append(k);
        collect(k, name, out);
    }
}

inline QList<xmlnode::Node> everywhere(const xmlnode::Node &node, const QString &name)
{
    QList<xmlnode::Node> out;
    collect(node, name, &out);
    return out;
}

} // namespace lkgfiles
