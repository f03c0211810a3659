/*
 * Finds the parts of an office package by following relationships instead of fixed names.
 * relationships() does the reading: it parses a part's .rels entry, resolves the targets against
 * that part's folder and keeps the list in m_read, while targets(), relatedPart() and mainPart()
 * are lookups over that list. A problem met while parsing goes into m_refusal and does not stop
 * the lookups. The password check at the end works on a file path alone and shares no state with
 * the class.
 */
#include "formats/zippackage.h"

#include "formats/cfbfile.h"
#include "formats/xmlpart.h"
#include "formats/zipreader.h"

#include <QFile>
#include <QUrl>

namespace {

// "word/document.xml" → "word/_rels/document.xml.rels"; the package's own
// relationships are "_rels/.rels".
QString relationshipsPart(const QString &part)
{
    // Without a slash this is -1, so the folder comes out empty and the whole string counts as the
    // file name.
    const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
    return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1)
        + QStringLiteral(".rels");
}

// A relationship's target (a relative or absolute URI) as a part name; empty
// when it climbs out of the package.
QString resolve(const QString &source, const QString &target)
{
    // With source "word/document.xml", "../media/a.png" starts from [word], drops it and gives
    // "media/a.png"; "/word/a.xml" starts from an empty list.
    QStringList parts;
    if (!target.startsWith(QLatin1Char('/'))) {
        const qsizetype slash = source.lastIndexOf(QLatin1Char('/'));
        // Splitting an empty folder would give one empty piece and so a name with a leading slash.
        if (slash > 0)
            parts = source.left(slash).split(QLatin1Char('/'));
    }
    for (const QString &piece : target.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (piece == u".")
            continue;
        if (piece == u"..") {
            if (parts.isEmpty())
                return {};
            parts.removeLast();
            continue;
        }
        parts.append(piece);
    }
    return parts.join(QLatin1Char('/'));
}

} // namespace

QList<ZipPackage::Relationship> ZipPackage::relationships(const QString &part)
{
    // An empty list is kept too, so a part without relationships is looked up in the ZIP only
    // once.
    const auto known = m_read.constFind(part);
    if (known != m_read.cend())
        return *known;
    QList<Relationship> list;
    const auto stream = m_zip.stream(relationshipsPart(part));
    XmlPart xml(stream.get());
    while (!xml.xml.atEnd()) {
        if (xml.next() != QXmlStreamReader::StartElement || xml.xml.name() != u"Relationship")
            continue;
        const QXmlStreamAttributes a = xml.xml.attributes();
        if (a.value(QLatin1String("TargetMode")) == u"External")
            continue;
        // Part names are URIs: a package may name its entries with the
        // escapes of the target or without them.
        const QString uri = a.value(QLatin1String("Target")).toString();
        QString target = resolve(part, uri);
        if (!m_zip.contains(target)) {
            // Unescaping comes before resolving, so an escaped slash or ".." acts as a real one.
            // If neither form is in the package, the target stays as written.
            const QString unescaped = resolve(part, QUrl::fromPercentEncoding(uri.toUtf8()));
            if (m_zip.contains(unescaped))
                target = unescaped;
        }
        if (!target.isEmpty())
            list.append({ a.value(QLatin1String("Id")).toString(),
                a.value(QLatin1String("Type")).toString(), target });
    }
    if (m_refusal.isEmpty())
        m_refusal = xml.refusal();
    m_read.insert(part, list);
    return list;
}

QHash<QString, QString> ZipPackage::targets(const QString &part)
{
    QHash<QString, QString> out;
    // The first relationship wins when an id is repeated; a plain insert would keep the last.
    for (const Relationship &r : relationships(part)) {
        if (!out.contains(r.id))
            out.insert(r.id, r.target);
    }
    return out;
}

QString ZipPackage::relatedPart(const QString &part, QStringView type, const QString &fallback)
{
    // The first match decides: if its target is missing, the fallback is returned and later
    // matches are not tried.
    for (const Relationship &r : relationships(part)) {
        const QStringView t(r.type);
        // The size test keeps the index of the preceding character from going below 0. The slash
        // makes "styles" match ".../styles" but not ".../mystyles".
        if (t.endsWith(type) && t.size() > type.size() && t.at(t.size() - type.size() - 1) == u'/')
            return m_zip.contains(r.target) ? r.target : fallback;
    }
    return fallback;
}

QString ZipPackage::mainPart(const QString &fallback)
{
    return relatedPart(QString(), u"officeDocument", fallback);
}

bool isPasswordProtectedPackage(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.read(8) != QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))
        return false;
    file.close();
    CfbFile cfb;
    QString error;
    return cfb.open(path, &error) && cfb.hasStream(QStringLiteral("EncryptionInfo"))
        && cfb.hasStream(QStringLiteral("EncryptedPackage"));
}
