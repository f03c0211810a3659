/*
 * Turns a finished V5State and the template's parts into the bytes of a .docx. The body elements,
 * relationships and media gathered in the state are spliced into the template's own XML by plain
 * text edits, while the core and app properties are written from scratch. writePackage comes last:
 * it takes the edited parts in a table keyed by part name and copies the template's other files as
 * they are. The state is only read here, so the body and media must be complete before these
 * functions run.
 */
#include "domains/tp/assembly/v5frame.h"

#include "core/clock.h"
#include "formats/zipwriter.h"

#include <QRegularExpression>

namespace tp::v5 {

namespace {

// Expects a lower-case extension, because the table keys are lower case; an unlisted one is
// declared as a plain byte stream.
QString contentType(const QString &extension)
{
    static const QHash<QString, QString> types {
        {QStringLiteral("png"), QStringLiteral("image/png")},
        {QStringLiteral("jpg"), QStringLiteral("image/jpeg")},
        {QStringLiteral("jpeg"), QStringLiteral("image/jpeg")},
        {QStringLiteral("gif"), QStringLiteral("image/gif")},
        {QStringLiteral("bmp"), QStringLiteral("image/bmp")},
        {QStringLiteral("tif"), QStringLiteral("image/tiff")},
        {QStringLiteral("tiff"), QStringLiteral("image/tiff")},
        {QStringLiteral("emf"), QStringLiteral("image/x-emf")},
        {QStringLiteral("wmf"), QStringLiteral("image/x-wmf")},
    };
    return types.value(extension, QStringLiteral("application/octet-stream"));
}

// The paragraphs with a text element in one body element.
int textParagraphs(const QString &xml)
{
    // The pattern needs a space or ">" after the tag name, so <w:pPr> does not pass for a
    // paragraph nor <w:tab/> for text. The negative lookahead stops at the first </w:p>, so an
    // empty paragraph cannot borrow the text of the next one.
    static const QRegularExpression re(QStringLiteral(R"(<w:p[ >](?:(?!</w:p>).)*?<w:t[ >])"),
                                       QRegularExpression::DotMatchesEverythingOption);
    int n = 0;
    auto it = re.globalMatch(xml);
    while (it.hasNext()) {
        it.next();
        ++n;
    }
    return n;
}

// The document title: what follows "за обект:" when present, without
// quotation marks, white space simplified, at most 250 characters.
QString documentTitle(const QString &object)
{
    // For example, "Ремонт за обект: „Училище“" gives "Училище". The dot also matches line breaks,
    // so a name spread over several lines is taken whole.
    static const QRegularExpression forObject(QStringLiteral(R"(за\s+обект\s*:\s*(.+)$)"),
                                              QRegularExpression::CaseInsensitiveOption
                                                  | QRegularExpression::DotMatchesEverythingOption);
    QString title = object;
    const QRegularExpressionMatch m = forObject.match(object);
    if (m.hasMatch())
        title = m.captured(1);
    // Quotation marks go before simplified() runs, so spaces they leave behind are collapsed or
    // trimmed too.
    for (const QChar q : {QChar(u'"'), QChar(u'„'), QChar(u'“'), QChar(u'”')})
        title.remove(q);
    return title.simplified().left(250);
}

const QString kXmlDeclaration = QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)") + QLatin1Char('\n');

} // namespace

// Keeps what the template has before <w:body>, namespace declarations included, and replaces
// everything after it. The counts are added to the result, so a second call with the same result
// would count the body twice.
QString documentXml(const V5State &state, const QString &templateDocument, AssembleResult &result)
{
    const qsizetype bodyAt = templateDocument.indexOf(QLatin1String("<w:body>"));
    QString xml = bodyAt < 0 ? templateDocument : templateDocument.left(bodyAt);
    xml += QStringLiteral("<w:body>");
    // A heading counts once and a table not at all. Other elements count their paragraphs with
    // text, so a caption adds one and a paragraph holding only a drawing adds none.
    for (const BodyElement &e : state.body) {
        xml += e.xml;
        if (e.isHeading)
            ++result.headings;
        else if (!e.xml.startsWith(QLatin1String("<w:tbl")))
            result.paragraphs += textParagraphs(e.xml);
    }
    // The section properties must be the last child of the body, so they follow all the elements.
    return xml + state.sectPr + QStringLiteral("</w:body></w:document>");
}

// The updateFields setting makes Word refresh fields on opening; without it the field results
// stored in the document are shown as written.
QString settingsXml(const QString &templateSettings)
{
    static const QRegularExpression updateFields(QStringLiteral(R"(<w:updateFields\b[^>]*/>)"));
    return QString(templateSettings).remove(updateFields);
}

QString relationshipsXml(const V5State &state, const QString &templateRels)
{
    // The new entries go in front of the closing tag, so the template's relationships and their
    // ids stay valid.
    return QString(templateRels).replace(QLatin1String("</Relationships>"),
                                         state.relationships.join(QString()) + QStringLiteral("</Relationships>"));
}

QString contentTypesXml(const V5State &state, const QString &templateTypes)
{
    QString xml = templateTypes;
    QStringList extensions(state.mediaExtensions.cbegin(), state.mediaExtensions.cend());
    // A set has no fixed order; sorting makes the same media give the same XML.
    extensions.sort();
    for (const QString &ext : std::as_const(extensions)) {
        // An extension may be declared only once in this part, so those the template already
        // declares are passed over, whatever their case.
        if (xml.contains(QStringLiteral(R"(Extension="%1")").arg(ext), Qt::CaseInsensitive))
            continue;
        xml.replace(QLatin1String("</Types>"), QStringLiteral(R"(<Default Extension="%1" ContentType="%2"/></Types>)")
                                                   .arg(xmlEscape(ext), contentType(ext.toLower())));
    }
    return xml;
}

QString coreXml(const Cover &cover)
{
    const QString subject = cover.zaglavie.isEmpty() ? QStringLiteral("Техническо предложение") : cover.zaglavie;
    // The time is converted to UTC first because the pattern writes a literal Z.
    const QString when = zclock::now().toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
    return kXmlDeclaration
        + QStringLiteral(
              R"(<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" )"
              R"(xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:dcterms="http://purl.org/dc/terms/" )"
              R"(xmlns:dcmitype="http://purl.org/dc/dcmitype/" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">)"
              R"(<dc:title>%1</dc:title><dc:subject>%2</dc:subject><dc:creator>%3</dc:creator>)"
              R"(<cp:keywords></cp:keywords><dc:description></dc:description>)"
              R"(<cp:lastModifiedBy>%3</cp:lastModifiedBy><cp:revision>1</cp:revision>)"
              R"(<dcterms:created xsi:type="dcterms:W3CDTF">%4</dcterms:created>)"
              R"(<dcterms:modified xsi:type="dcterms:W3CDTF">%4</dcterms:modified>)"
              R"(<cp:category></cp:category></cp:coreProperties>)")
              .arg(xmlEscape(documentTitle(cover.obekt)), xmlEscape(subject), xmlEscape(cover.uchastnik), when);
}

QString appXml()
{
    // The values go in through one arg() call in coreXml, but nothing here varies, so the text is
    // constant.
    return kXmlDeclaration
        + QStringLiteral(
            R"(<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/extended-properties" )"
            R"(xmlns:vt="http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes">)"
            R"(<Application>Microsoft Office Word</Application><DocSecurity>0</DocSecurity>)"
            R"(<ScaleCrop>false</ScaleCrop><LinksUpToDate>false</LinksUpToDate><SharedDoc>false</SharedDoc>)"
            R"(<HyperlinksChanged>false</HyperlinksChanged><AppVersion>16.0000</AppVersion></Properties>)");
}

// The changed table must hold [Content_Types].xml, since that part is taken from it without a
// lookup in the template. A changed part whose name the template lacks is not written. When a part
// cannot be read, the function returns before touching out.
bool writePackage(const V5State &state, const TemplatePackage &pkg, const QHash<QString, QString> &changed,
                  QByteArray *out)
{
    const QString typesName = QStringLiteral("[Content_Types].xml");
    ZipWriter zip;
    zip.add(typesName, changed.value(typesName).toUtf8());
    for (const ZipEntry &entry : pkg.entries()) {
        // Directory entries carry no data, and the content types are already in the archive as its
        // first entry.
        if (entry.name.endsWith(QLatin1Char('/')) || entry.name == typesName)
            continue;
        if (changed.contains(entry.name)) {
            zip.add(entry.name, changed.value(entry.name).toUtf8());
            continue;
        }
        QByteArray bytes;
        if (!pkg.bytes(entry, &bytes))
            return false;
        zip.add(entry.name, bytes);
    }
    // These names must match the relationship targets that addMedia wrote as "media/…", which are
    // relative to the word folder.
    for (const MediaFile &m : state.media)
        zip.add(QStringLiteral("word/media/") + m.name, m.data);
    return zip.finish(out);
}

} // namespace tp::v5
