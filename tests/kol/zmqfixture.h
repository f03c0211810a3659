#pragma once
// Drawings for the quantities-file tests and benchmark, and a small tree of
// the written XML to look into.
#include "pdf/pdffixtures.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QXmlStreamReader>

namespace zmqfix {

// A one-page PDF of w × h pt drawing one line; `padding` bytes of an object
// no page uses make the file as large as wanted.
inline QByteArray pagePdf(int w, int h, qint64 padding = 0)
{
    pdffix::RawPdf pdf;
    if (padding > 0)
        pdf.addStream({}, QByteArray(padding, 'x'));
    const int content = pdf.addStream({}, "0 0 m 10 10 l S\n");
    const int pages = pdf.reserve();
    const QByteArray box = "[0 0 " + QByteArray::number(w) + ' ' + QByteArray::number(h) + ']';
    const int page = pdf.add("<< /Type /Page /Parent " + QByteArray::number(pages) + " 0 R /MediaBox " + box
                             + " /Contents " + QByteArray::number(content) + " 0 R >>");
    pdf.set(pages, "<< /Type /Pages /Kids [" + QByteArray::number(page) + " 0 R] /Count 1 >>");
    return pdf.finish(pdf.add("<< /Type /Catalog /Pages " + QByteArray::number(pages) + " 0 R >>"));
}

// One element of the written file with its attributes, text and children.
struct Node
{
    QString name;
    QHash<QString, QString> at;
    QString text;
    QList<Node> kids;

    QString operator[](const QString &attribute) const { return at.value(attribute); }
    // The first child of that name; an empty node when none.
    Node child(const QString &n) const
    {
        for (const Node &k : kids) {
            if (k.name == n)
                return k;
        }
        return {};
    }
    // Every descendant of that name, in document order.
    QList<Node> all(const QString &n) const
    {
        QList<Node> out;
        for (const Node &k : kids) {
            if (k.name == n)
                out << k;
            out << k.all(n);
        }
        return out;
    }
};

inline Node parse(const QByteArray &xml, QString *error = nullptr)
{
    QXmlStreamReader reader(xml);
    QList<Node> stack{Node()};
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            Node n;
            n.name = reader.name().toString();
            for (const QXmlStreamAttribute &a : reader.attributes())
                n.at.insert(a.name().toString(), a.value().toString());
            stack << n;
        } else if (reader.isEndElement()) {
            const Node done = stack.takeLast();
            stack.last().kids << done;
        } else if (reader.isCharacters() && !reader.isWhitespace()) {
            stack.last().text += reader.text();
        }
    }
    if (error)
        *error = reader.hasError() ? reader.errorString() : QString();
    return stack.first().kids.value(0);
}

// The file with its fresh parts masked: every random id becomes "ID" and
// every time stamp "TIME".
inline QByteArray masked(const QByteArray &xml)
{
    QString text = QString::fromUtf8(xml);
    static const QRegularExpression id(
        QStringLiteral("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}"));
    static const QRegularExpression time(QStringLiteral("\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z"));
    text.replace(id, QStringLiteral("ID"));
    text.replace(time, QStringLiteral("TIME"));
    return text.toUtf8();
}

} // namespace zmqfix
