/*
 * Builds small Word packages in memory. Free functions turn text into runs, runs into paragraphs,
 * and blocks into tables, controls and text boxes, as XML strings that nest into one another; Docx
 * gathers such strings, relationships and raw bytes through chained calls, and paket() turns them
 * all into ZIP entries at the end. Text, field instructions, link targets and property values are
 * escaped, while arguments that hold XML, ids or names go in as given and must already be well
 * formed. Picture ids are matched by hand: the id given to a picture has to be given to vrazka()
 * for the part that holds it.
 */
#include "support/docxpaket.h"

#include <QBuffer>
#include <QFile>

#include <private/qzipwriter_p.h>

namespace docxpaket {

// Declares each prefix the builders here use, once on the root, so that fragments can be nested
// without declarations of their own. A builder with a new prefix needs it added here, or a
// namespace-aware reader rejects the part.
QString ns()
{
    return QStringLiteral(
        "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
        "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" "
        "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
        "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
        "xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
        "xmlns:v=\"urn:schemas-microsoft-com:vml\" "
        "xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\"");
}

QString r(const QString &text, const QString &color)
{
    const QString props =
        color.isEmpty() ? QString() : QStringLiteral("<w:rPr><w:color w:val=\"%1\"/></w:rPr>").arg(color);
    // xml:space keeps blanks at the ends of the text. Both values go in with one arg() call, which
    // fills the markers in a single pass, so a %1 or %2 inside the text stays as it is; chained
    // calls would replace it.
    return QStringLiteral("<w:r>%1<w:t xml:space=\"preserve\">%2</w:t></w:r>").arg(props, text.toHtmlEscaped());
}

QString pRuns(const QString &runs, const QString &style)
{
    const QString props =
        style.isEmpty() ? QString() : QStringLiteral("<w:pPr><w:pStyle w:val=\"%1\"/></w:pPr>").arg(style);
    return QStringLiteral("<w:p>%1%2</w:p>").arg(props, runs);
}

QString p(const QString &text, const QString &style)
{
    // Empty text still makes a run with an empty w:t. For a paragraph without runs, call pRuns()
    // with an empty string.
    return pRuns(r(text), style);
}

// Each cell has to be block XML such as p() returns, not plain text, because a w:tc must hold at
// least one block element.
QString tablica(const QStringList &cells)
{
    QString row;
    for (const QString &cell : cells)
        row += QStringLiteral("<w:tc><w:tcPr><w:tcW w:w=\"2000\" w:type=\"dxa\"/></w:tcPr>%1</w:tc>").arg(cell);
    return QStringLiteral("<w:tbl><w:tblPr/><w:tr>%1</w:tr></w:tbl>").arg(row);
}

QString pole(const QString &blocks)
{
    return QStringLiteral("<w:sdt><w:sdtPr><w:alias w:val=\"Поле\"/></w:sdtPr><w:sdtContent>%1</w:sdtContent></w:sdt>")
        .arg(blocks);
}

QString kutia(const QString &blocks, const QString &fallback)
{
    const QString choice = QStringLiteral(
        "<mc:Choice Requires=\"wps\"><w:drawing><wp:anchor><wp:docPr id=\"90\" name=\"Кутия\"/>"
        "<a:graphic><a:graphicData><wps:wsp><wps:txbx><w:txbxContent>%1</w:txbxContent></wps:txbx>"
        "</wps:wsp></a:graphicData></a:graphic></wp:anchor></w:drawing></mc:Choice>").arg(blocks);
    // Without a fallback the whole mc:Fallback element is left out, not written empty. With one,
    // the box stands twice in the paragraph, and a reader must take one branch or it sees the text
    // twice.
    const QString other = fallback.isEmpty()
                              ? QString()
                              : QStringLiteral("<mc:Fallback><w:pict><v:shape><v:textbox><w:txbxContent>%1"
                                               "</w:txbxContent></v:textbox></v:shape></w:pict></mc:Fallback>")
                                    .arg(fallback);
    return QStringLiteral("<w:p><w:r><mc:AlternateContent>%1%2</mc:AlternateContent></w:r></w:p>").arg(choice, other);
}

QString risunka(const QString &rId, const QString &descr, const QString &title)
{
    // An empty descr or title leaves its attribute out altogether. toHtmlEscaped() also escapes
    // double quotes, which keeps the attribute values closed.
    QString attrs;
    if (!descr.isEmpty())
        attrs += QStringLiteral(" descr=\"%1\"").arg(descr.toHtmlEscaped());
    if (!title.isEmpty())
        attrs += QStringLiteral(" title=\"%1\"").arg(title.toHtmlEscaped());
    return QStringLiteral(
               "<w:r><w:drawing><wp:inline><wp:extent cx=\"100\" cy=\"100\"/><wp:docPr id=\"1\" name=\"Снимка\"%1/>"
               "<a:graphic><a:graphicData><pic:pic><pic:blipFill><a:blip r:embed=\"%2\"/></pic:blipFill>"
               "</pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>")
        .arg(attrs, rId);
}

QString vmlRisunka(const QString &rId)
{
    return QStringLiteral("<w:r><w:pict><v:shape><v:imagedata r:id=\"%1\"/></v:shape></w:pict></w:r>").arg(rId);
}

QString slozhnoPole(const QString &instr)
{
    // No run stands between the separate and end marks, so this field has no result text, unlike
    // the one of prostoPole().
    return QStringLiteral("<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r>"
                          "<w:r><w:instrText xml:space=\"preserve\">%1</w:instrText></w:r>"
                          "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>"
                          "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>")
        .arg(instr.toHtmlEscaped());
}

QString prostoPole(const QString &instr)
{
    return QStringLiteral("<w:fldSimple w:instr=\"%1\"><w:r><w:t>поле</w:t></w:r></w:fldSimple>")
        .arg(instr.toHtmlEscaped());
}

Docx::Docx(const QString &body) : m_body(body) {}

Docx &Docx::telo(const QString &body)
{
    // Replaces the body given before, where chast(), media() and surovo() add to what is there.
    m_body = body;
    return *this;
}

Docx &Docx::chast(const QString &name, const QString &blocks)
{
    m_parts.append({name, blocks});
    return *this;
}

Docx &Docx::vrazka(const QString &chast, const QString &id, const QString &target, bool external)
{
    // The first relationship of a part creates its list, and paket() writes one .rels entry for
    // each list. Targets are relative to word/, so a file added as media("a.png") is reached by
    // "media/a.png". The type is fixed to image; other kinds need surovo().
    m_rels[chast].append(
        QStringLiteral("<Relationship Id=\"%1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                       "relationships/image\" Target=\"%2\"%3/>")
            .arg(id, target.toHtmlEscaped(), external ? QStringLiteral(" TargetMode=\"External\"") : QString()));
    return *this;
}

Docx &Docx::media(const QString &name, const QByteArray &bytes)
{
    m_media.append({QStringLiteral("word/media/") + name, bytes});
    return *this;
}

Docx &Docx::stilove(const QString &inner)
{
    m_styles = inner;
    return *this;
}

Docx &Docx::svoistvo(const QString &file, const QString &element, const QString &value)
{
    // paket() looks up just the files "core" and "app". The element's prefix must be declared on
    // the root written there: cp or dc for core, vt or none for app.
    m_props[file].append(QStringLiteral("<%1>%2</%1>").arg(element, value.toHtmlEscaped()));
    return *this;
}

Docx &Docx::surovo(const QString &entry, const QByteArray &bytes)
{
    m_raw.append({entry, bytes});
    return *this;
}

namespace {

// "header1" gives w:hdr and "footer2" gives w:ftr; the other part names equal their root's name,
// so "footnotes" gives w:footnotes. It doesn't match "footer", as the two differ after "foot".
QString rootOf(const QString &part)
{
    if (part.startsWith(QLatin1String("header")))
        return QStringLiteral("w:hdr");
    if (part.startsWith(QLatin1String("footer")))
        return QStringLiteral("w:ftr");
    return QStringLiteral("w:") + part;
}

QString inner(const QString &part, const QString &blocks)
{
    // Notes and comments need an element around their blocks, while headers and footers hold
    // blocks directly. Dropping the last letter turns "footnotes" into "footnote". All blocks of
    // one part land in a single note with id 1, so a reference in the body must use that id.
    if (part == QLatin1String("footnotes") || part == QLatin1String("endnotes"))
        return QStringLiteral("<w:%1 w:id=\"1\">%2</w:%1>").arg(part.chopped(1), blocks);
    if (part == QLatin1String("comments"))
        return QStringLiteral("<w:comment w:id=\"1\">%1</w:comment>").arg(blocks);
    return blocks;
}

} // namespace

QByteArray Docx::paket() const
{
    const QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>");
    QList<QPair<QString, QByteArray>> entries;
    // No types are declared and no _rels/.rels is added, so the package suits readers that open
    // parts by entry name.
    entries.append({QStringLiteral("[Content_Types].xml"),
                    QByteArrayLiteral("<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/"
                                      "package/2006/content-types\"/>")});
    entries.append({QStringLiteral("word/document.xml"),
                    (xml + QStringLiteral("<w:document %1><w:body>%2</w:body></w:document>").arg(ns(), m_body))
                        .toUtf8()});
    for (const auto &part : m_parts) {
        entries.append({QStringLiteral("word/%1.xml").arg(part.first),
                        (xml + QStringLiteral("<%1 %2>%3</%1>").arg(rootOf(part.first), ns(), inner(part.first, part.second)))
                            .toUtf8()});
    }
    // A QMap iterates in key order, so these entries come out sorted by part name, whatever the
    // order of the vrazka() calls.
    for (auto it = m_rels.cbegin(); it != m_rels.cend(); ++it) {
        entries.append({QStringLiteral("word/_rels/%1.xml.rels").arg(it.key()),
                        (xml + QStringLiteral("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                                              "relationships\">%1</Relationships>")
                                   .arg(it.value().join(QString())))
                            .toUtf8()});
    }
    // m_styles is null until stilove() sets it, so an empty but non-null string still writes a
    // styles part with nothing in it.
    if (!m_styles.isNull())
        entries.append({QStringLiteral("word/styles.xml"),
                        (xml + QStringLiteral("<w:styles %1>%2</w:styles>").arg(ns(), m_styles)).toUtf8()});
    if (m_props.contains(QStringLiteral("core")))
        entries.append({QStringLiteral("docProps/core.xml"),
                        (xml + QStringLiteral("<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/"
                                              "2006/metadata/core-properties\" xmlns:dc=\"http://purl.org/dc/elements/"
                                              "1.1/\">%1</cp:coreProperties>")
                                   .arg(m_props.value(QStringLiteral("core")).join(QString())))
                            .toUtf8()});
    if (m_props.contains(QStringLiteral("app")))
        entries.append({QStringLiteral("docProps/app.xml"),
                        (xml + QStringLiteral("<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/"
                                              "2006/extended-properties\" xmlns:vt=\"http://schemas.openxmlformats.org/"
                                              "officeDocument/2006/docPropsVTypes\">%1</Properties>")
                                   .arg(m_props.value(QStringLiteral("app")).join(QString())))
                            .toUtf8()});
    // These are appended, so surovo() adds an entry and doesn't replace one written above.
    entries += m_media;
    entries += m_raw;

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // close() writes the central directory, without which the bytes are no ZIP archive, so it
        // has to come before the buffer is read. The policy deflates small entries as well.
        QZipWriter writer(&buffer);
        writer.setCompressionPolicy(QZipWriter::AlwaysCompress);
        for (const auto &entry : std::as_const(entries))
            writer.addFile(entry.first, entry.second);
        writer.close();
    }
    return buffer.data();
}

bool zapishi(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // Truncate clears a longer file from before, so no old tail is left behind the new bytes. A
    // short write counts as failure, and the folder must already exist.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

} // namespace docxpaket
