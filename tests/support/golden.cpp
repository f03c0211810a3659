/*
 * Turns generated XML and ZIP packages into a stable text form and compares that text with files
 * stored on disk. canonicalPackage walks the entries of a ZIP and passes its XML parts through
 * canonicalXml, which re-indents them, sorts attributes and replaces GUIDs with numbered
 * placeholders. One GUID map is shared by all parts of a package, so a reference from one part to
 * another stays recognizable. compare then either checks the text byte for byte or, in update
 * mode, stores it as the new expectation.
 */
#include "support/golden.h"

#include "core/fileio.h"
#include "formats/zipreader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <utility>

namespace golden {

namespace {

// Numbers GUIDs by first appearance, ignoring case: with an empty map, the sequence A, B, a
// becomes GUID-1, GUID-2, GUID-1. The map carries over between calls, so numbering depends on the
// order in which texts are passed in.
QString renameGuids(const QString &text, QHash<QString, QString> &guids)
{
    static const QRegularExpression re(
        QStringLiteral("[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}"));
    QString out;
    qsizetype from = 0;
    for (auto it = re.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += text.mid(from, m.capturedStart() - from);
        const QString key = m.captured().toLower();
        if (!guids.contains(key))
            guids.insert(key, QStringLiteral("GUID-%1").arg(guids.size() + 1));
        out += guids.value(key);
        from = m.capturedEnd();
    }
    return out + text.mid(from);
}

void writeAttributes(QXmlStreamWriter &w, const QXmlStreamReader &r, QHash<QString, QString> &guids)
{
    QList<std::pair<QString, QString>> attrs;
    for (const QXmlStreamNamespaceDeclaration &ns : r.namespaceDeclarations()) {
        const QString name = ns.prefix().isEmpty() ? QStringLiteral("xmlns")
                                                   : QStringLiteral("xmlns:") + ns.prefix().toString();
        attrs.append({name, ns.namespaceUri().toString()});
    }
    for (const QXmlStreamAttribute &a : r.attributes())
        attrs.append({a.qualifiedName().toString(), renameGuids(a.value().toString(), guids)});
    // Sorting by qualified name makes the output independent of attribute order. GUIDs already got
    // their numbers above, in source order.
    std::sort(attrs.begin(), attrs.end());
    for (const auto &[name, value] : attrs)
        w.writeAttribute(name, value);
}

} // namespace

QByteArray canonicalXml(const QByteArray &xml, QHash<QString, QString> *guidMap)
{
    QHash<QString, QString> own;
    // Without a caller's map, numbering starts at GUID-1 for this document alone.
    QHash<QString, QString> &guids = guidMap ? *guidMap : own;
    QXmlStreamReader r(xml);
    r.setNamespaceProcessing(false);
    QByteArray out;
    QXmlStreamWriter w(&out);
    // Putting elements on lines of their own lets compare point to a small spot instead of one
    // huge line.
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(1);
    QString text;
    bool leaf = false; // no child since the last start tag
    while (!r.atEnd()) {
        switch (r.readNext()) {
        case QXmlStreamReader::StartDocument:
            if (r.isStandaloneDocument())
                w.writeStartDocument(r.documentVersion().toString(), true);
            else
                w.writeStartDocument(r.documentVersion().toString());
            break;
        case QXmlStreamReader::StartElement:
            // Text pending before a child belongs to the parent and must be written before the
            // child's start tag. Pure white space here is just source indentation and is dropped.
            if (!text.trimmed().isEmpty())
                w.writeCharacters(renameGuids(text, guids));
            text.clear();
            w.writeStartElement(r.qualifiedName().toString());
            writeAttributes(w, r, guids);
            leaf = true;
            break;
        case QXmlStreamReader::EndElement:
            // White space alone counts only as the whole content of a leaf.
            if (!text.isEmpty() && (leaf || !text.trimmed().isEmpty()))
                w.writeCharacters(renameGuids(text, guids));
            text.clear();
            w.writeEndElement();
            // The parent now has a child, so white space before its own end tag is dropped, while
            // the blank in <t> </t> is kept.
            leaf = false;
            break;
        case QXmlStreamReader::Characters:
            // The reader may deliver one run of text in several pieces, so they are collected
            // until the next tag; a GUID split across pieces is still matched.
            text += r.text();
            break;
        case QXmlStreamReader::Comment:
            w.writeComment(r.text().toString());
            break;
        case QXmlStreamReader::ProcessingInstruction:
            w.writeProcessingInstruction(r.processingInstructionTarget().toString(),
                                         r.processingInstructionData().toString());
            break;
        default:
            break;
        }
    }
    w.writeEndDocument();
    // A parse error becomes part of the text, after whatever was read up to that point.
    if (r.hasError())
        out += "\n!! XML error at line " + QByteArray::number(r.lineNumber()) + ": "
               + r.errorString().toUtf8() + '\n';
    return out;
}

QByteArray canonicalPackage(const QByteArray &zip)
{
    const ZipReader reader(zip);
    QHash<QString, QString> guids;
    QByteArray out;
    for (const ZipEntry &e : reader.entries()) {
        const ZipPart part = reader.read(e.name);
        // Entries keep the reader's order, so a reordered package gives different text.
        out += "=== " + e.name.toUtf8() + '\n';
        if (e.name.endsWith(QLatin1String(".xml")) || e.name.endsWith(QLatin1String(".rels")))
            out += canonicalXml(part.data, &guids);
        else
            out += QByteArray::number(part.data.size()) + " bytes\n";
        if (!out.endsWith('\n'))
            out += '\n';
    }
    if (reader.entries().isEmpty())
        out += "!! not a ZIP package\n";
    return out;
}

// Returns an empty string on a match or a successful update, otherwise a message for the test to
// show.
QString compare(const QString &dir, const QString &name, const QByteArray &actual)
{
    const QString path = dir + QLatin1Char('/') + name;
    if (qEnvironmentVariableIsSet("ZMO_UPDATE_GOLDEN")) {
        QString error;
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (!writeFileViaTemp(path, actual, &error))
            return QStringLiteral("cannot write %1: %2").arg(path, error);
        return {};
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("no golden file %1 (run the test with ZMO_UPDATE_GOLDEN=1)").arg(path);
    const QByteArray expected = file.readAll();
    if (expected == actual)
        return {};
    const QList<QByteArray> a = expected.split('\n');
    const QList<QByteArray> b = actual.split('\n');
    qsizetype i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    return QStringLiteral("%1 differs at line %2:\n  expected: %3\n  actual:   %4")
        .arg(path)
        .arg(i + 1)
        .arg(QString::fromUtf8(a.value(i)), QString::fromUtf8(b.value(i)));
}

} // namespace golden
