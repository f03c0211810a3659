#pragma once
#include "formats/zipreader.h"
#include "formats/zipwriter.h"
#include "resources/shabloni/shabloni.h"

#include <QFile>
#include <QList>
#include <QPair>
#include <QXmlStreamReader>

namespace docxtest {

inline QByteArray builtinTemplate()
{
    QFile f(shabloni::builtinTemplatePath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline QString part(const QByteArray &docx, const QString &name)
{
    const ZipReader zip(docx);
    return QString::fromUtf8(zip.read(name).data);
}

// A package of the given parts, in order.
inline QByteArray package(const QList<QPair<QString, QByteArray>> &parts)
{
    ZipWriter zip;
    for (const auto &p : parts)
        zip.add(p.first, p.second);
    QByteArray out;
    return zip.finish(&out) ? out : QByteArray();
}

// The built-in template with some parts replaced (or added) and some dropped.
inline QByteArray changedTemplate(const QList<QPair<QString, QByteArray>> &replaced,
                                  const QStringList &dropped = {})
{
    const QByteArray base = builtinTemplate();
    const ZipReader zip(base);
    QList<QPair<QString, QByteArray>> parts;
    for (const ZipEntry &e : zip.entries()) {
        if (dropped.contains(e.name))
            continue;
        QByteArray data = zip.read(e.name).data;
        for (const auto &r : replaced) {
            if (r.first == e.name)
                data = r.second;
        }
        parts.append({e.name, data});
    }
    for (const auto &r : replaced) {
        if (!zip.contains(r.first))
            parts.append(r);
    }
    return package(parts);
}

// One element, attribute list or text a line, attributes sorted by name, so
// that two parts compare by content and not by layout.
inline QString canonicalXml(const QString &xml)
{
    QXmlStreamReader r(xml);
    QStringList lines;
    int depth = 0;
    while (!r.atEnd()) {
        r.readNext();
        const QString indent(depth * 2, QLatin1Char(' '));
        if (r.isStartElement()) {
            QStringList attrs;
            for (const QXmlStreamNamespaceDeclaration &ns : r.namespaceDeclarations())
                attrs.append(QStringLiteral("xmlns:%1=\"%2\"").arg(ns.prefix().toString(), ns.namespaceUri().toString()));
            for (const QXmlStreamAttribute &a : r.attributes())
                attrs.append(QStringLiteral("%1=\"%2\"").arg(a.qualifiedName().toString(), a.value().toString()));
            attrs.sort();
            lines.append(indent + QLatin1Char('<') + r.qualifiedName().toString()
                         + (attrs.isEmpty() ? QString() : QLatin1Char(' ') + attrs.join(QLatin1Char(' ')))
                         + QLatin1Char('>'));
            ++depth;
        } else if (r.isEndElement()) {
            --depth;
            lines.append(QString(depth * 2, QLatin1Char(' ')) + QStringLiteral("</") + r.qualifiedName().toString()
                         + QLatin1Char('>'));
        } else if (r.isCharacters() && !r.isWhitespace()) {
            lines.append(indent + r.text().toString());
        }
    }
    if (r.hasError())
        lines.append(QStringLiteral("!! %1").arg(r.errorString()));
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace docxtest
