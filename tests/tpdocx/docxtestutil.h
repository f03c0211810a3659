/*
 * Reads, builds and alters docx packages in memory, so tests can run against a template with a few
 * parts changed. changedTemplate takes the bytes of builtinTemplate, swaps, drops or adds parts
 * and hands the list to package, which zips it; part reads one entry back as text. An unreadable
 * template or a failed zip gives an empty array, not an error.
 */
#pragma once
#include "formats/zipreader.h"
#include "formats/zipwriter.h"
#include "resources/shabloni/shabloni.h"

#include <QFile>
#include <QList>
#include <QPair>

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
    // The check asks the original package, not the new list. A name given as both replaced and
    // dropped therefore stays out, and parts new to the template go to the end.
    for (const auto &r : replaced) {
        if (!zip.contains(r.first))
            parts.append(r);
    }
    return package(parts);
}

} // namespace docxtest
