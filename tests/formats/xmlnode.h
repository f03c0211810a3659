#pragma once
// An MS Project XML document read into a tree of elements for the tests.
#include <QList>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

namespace xmlnode {

// An element of a document with its text and child elements.
struct Node
{
    QString name;
    QString text;
    QList<Node> kids;

    const Node *child(const QString &n) const
    {
        for (const Node &k : kids) {
            if (k.name == n)
                return &k;
        }
        return nullptr;
    }
    QString value(const QString &n) const
    {
        const Node *k = child(n);
        return k ? k->text : QStringLiteral("-");
    }
    QList<Node> all(const QString &n) const
    {
        QList<Node> out;
        for (const Node &k : kids) {
            if (k.name == n)
                out << k;
        }
        return out;
    }
    QStringList names() const
    {
        QStringList out;
        for (const Node &k : kids)
            out << k.name;
        return out;
    }
};

inline void readNode(QXmlStreamReader &r, Node *node)
{
    node->name = r.name().toString();
    while (r.readNext() != QXmlStreamReader::EndElement && !r.hasError()) {
        if (r.isCharacters() && !r.isWhitespace())
            node->text += r.text();
        if (r.isStartElement()) {
            node->kids.append(Node());
            readNode(r, &node->kids.last());
        }
    }
}

// The document element in the MS Project namespace; an empty node for broken
// XML or another namespace.
inline Node parse(const QByteArray &xml)
{
    QXmlStreamReader r(xml);
    Node root;
    while (!r.atEnd() && !r.isStartElement())
        r.readNext();
    if (r.isStartElement()) {
        if (r.namespaceUri() != QLatin1String("http://schemas.microsoft.com/project"))
            return Node();
        readNode(r, &root);
    }
    while (!r.atEnd())
        r.readNext();
    return r.hasError() ? Node() : root;
}

} // namespace xmlnode
