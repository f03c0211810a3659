#include "formats/docxreader.h"

#include "formats/docreader.h"
#include "formats/docxnumbering.h"
#include "formats/xmlerror.h"
#include "formats/xmlpart.h"
#include "formats/zippackage.h"
#include "formats/zipreader.h"

#include <QXmlStreamReader>

#include <memory>

namespace docx {
namespace {

struct Paragraph
{
    QString text;
    QString heading; // "# " … from the paragraph's style
    QString styleId;
    QString numId;
    bool numIdGiven = false;
    bool listed = false; // the paragraph has numbering properties
    int level = 0;
};

// Walks "word/document.xml" into lines. Without numbering, list paragraphs
// get a plain bullet and breaks stay breaks; with it, they get their labels
// and breaks become spaces. The walk stops once the paragraphs hold more
// text than the agent's text keeps, so a huge body costs no more than that.
class BodyWalker
{
public:
    BodyWalker(const StyleTable &styles, Numbering *numbering)
        : m_styles(styles), m_numbering(numbering)
    { }

    // The XML reader's error text, empty when the body was read whole or
    // up to the text's cap.
    QString walk(XmlPart &part);
    const QStringList &lines() const { return m_lines; }

    // Characters kept of the body's text: one more than the agent's text
    // holds, so that its cut shows.
    static constexpr qsizetype MaxChars = DocReader::MaxAgentText + 1;

private:
    void start(XmlPart &part);
    void end(QStringView name);
    void endParagraph();
    void endOpen();

    const StyleTable &m_styles;
    Numbering *m_numbering;
    QList<Paragraph> m_outer; // paragraphs around a text box's paragraphs
    Paragraph m_p;
    int m_open = 0; // paragraphs open, nested ones included
    int m_tableDepth = 0;
    QString m_cell;
    QStringList m_cells;
    QStringList m_lines;
    // Characters of the text so far, with a line feed counted for every line
    // and a separator for every cell: a flood of empty paragraphs or cells
    // costs its list entries too.
    qsizetype m_chars = 0;
};

QString BodyWalker::walk(XmlPart &part)
{
    while (!part.xml.atEnd() && m_chars < MaxChars) {
        const auto token = part.next();
        if (token == QXmlStreamReader::StartElement)
            start(part);
        else if (token == QXmlStreamReader::EndElement)
            end(part.xml.name());
    }
    if (m_chars >= MaxChars) {
        endOpen();
        return {};
    }
    if (part.xml.hasError())
        return xmlErrorText(part.xml);
    return {};
}

void BodyWalker::start(XmlPart &part)
{
    QXmlStreamReader &xml = part.xml;
    const auto name = xml.name();
    const bool numbered = m_numbering != nullptr;
    const qsizetype before = m_p.text.size();
    if (name == u"p") {
        if (m_open > 0)
            m_outer.append(m_p); // a paragraph inside one (a text box): keep the outer one
        ++m_open;
        m_p = Paragraph();
        return;
    } else if (name == u"t") {
        part.appendText(&m_p.text, before + MaxChars - m_chars);
    } else if (name == u"br" || name == u"cr") {
        m_p.text += numbered ? QLatin1Char(' ') : QLatin1Char('\n');
    } else if (name == u"tabs") {
        part.skipElement(); // tab stops of the paragraph's properties, not tab characters
    } else if (name == u"tab") {
        m_p.text += numbered ? QLatin1Char(' ') : QLatin1Char('\t');
    } else if (name == u"tbl") {
        ++m_tableDepth;
    } else if (name == u"numPr") {
        m_p.listed = true;
    } else if (name == u"ilvl") {
        m_p.level = xml.attributes().value(QLatin1String("w:val")).toInt();
    } else if (name == u"numId") {
        m_p.numId = xml.attributes().value(QLatin1String("w:val")).toString();
        m_p.numIdGiven = true;
    } else if (name == u"pStyle") {
        m_p.styleId = xml.attributes().value(QLatin1String("w:val")).toString();
        const QString heading = headingPrefix(m_p.styleId, m_styles);
        if (!heading.isEmpty())
            m_p.heading = heading;
    }
    m_chars += m_p.text.size() - before;
}

void BodyWalker::end(QStringView name)
{
    if (name == u"tc")
        m_chars += 3;
    else if (name == u"p" || name == u"tr" || name == u"tbl")
        ++m_chars;
    if (name == u"p") {
        endParagraph();
    } else if (name == u"tc") {
        m_cells.append(m_cell.simplified());
        m_cell.clear();
    } else if (name == u"tr") {
        m_lines.append(m_cells.join(QStringLiteral(" | ")));
        m_cells.clear();
    } else if (name == u"tbl") {
        m_lines.append(QString());
        --m_tableDepth;
    }
}

void BodyWalker::endParagraph()
{
    QString line = m_p.text;
    QString prefix = m_p.heading;
    if (m_numbering) {
        const QString label = m_numbering->label(m_p.numId, m_p.numIdGiven, m_p.level, m_p.styleId);
        if (!label.isEmpty())
            line = label + QLatin1Char(' ') + line;
    } else if (prefix.isEmpty() && m_p.listed) {
        prefix = QStringLiteral("• ");
    }
    if (m_tableDepth < 1) {
        m_lines.append(prefix + line);
    } else {
        if (!m_cell.isEmpty() && !line.isEmpty())
            m_cell += QLatin1Char(' ');
        m_cell += line;
    }
    if (m_open > 0)
        --m_open;
    m_p = m_outer.isEmpty() ? Paragraph() : m_outer.takeLast();
}

// Ends what is open where the walk stopped: the paragraphs, and a table's
// row with the cells read so far.
void BodyWalker::endOpen()
{
    while (m_open > 0)
        endParagraph();
    if (m_tableDepth > 0) {
        m_cells.append(m_cell.simplified());
        m_lines.append(m_cells.join(QStringLiteral(" | ")));
    }
}

const QString MissingBody = QStringLiteral("Невалиден DOCX файл (липсва word/document.xml).");

QString docxError(const QString &reason)
{
    return QStringLiteral("Грешка при разчитане на DOCX: %1").arg(reason);
}

// The parts of a DOCX as its relationships name them: the body through the
// package's, its styles and numbering through the body's, each under the
// usual name where no relationship names it.
class DocxPackage
{
public:
    explicit DocxPackage(const ZipReader &zip)
        : m_zip(zip), m_package(zip), m_body(m_package.mainPart(QStringLiteral("word/document.xml")))
    { }

    // Reads the body's part of a relationship type with `read`; the error
    // when the part or a relationships part cannot stand as read.
    template<typename Read> QString readPart(QStringView type, const QString &fallback, Read read)
    {
        const auto stream = m_zip.stream(m_package.relatedPart(m_body, type, fallback));
        if (!m_package.refusal().isEmpty())
            return docxError(m_package.refusal());
        XmlPart part(stream.get());
        read(part);
        return part.refusal().isEmpty() ? QString() : docxError(part.refusal());
    }

    QString readStyles(StyleTable *styles)
    {
        return readPart(u"styles", QStringLiteral("word/styles.xml"),
            [styles](XmlPart &part) { *styles = docx::readStyles(part); });
    }

    // Walks the body as it inflates. The error of a body that is missing,
    // cannot stand as read (see XmlPart::refusal), or breaks before its
    // first line; empty when the lines are the body's (or its beginning when
    // the walk stopped at the text's cap).
    QString readBody(BodyWalker *walker)
    {
        if (!m_package.refusal().isEmpty())
            return docxError(m_package.refusal());
        const auto body = m_zip.stream(m_body);
        XmlPart part(body.get());
        const QString xmlError = walker->walk(part);
        if (!part.refusal().isEmpty())
            return docxError(part.refusal());
        if (body->inflated() == 0)
            return MissingBody;
        if (!xmlError.isEmpty() && walker->lines().isEmpty())
            return docxError(xmlError);
        return {};
    }

private:
    const ZipReader &m_zip;
    ZipPackage m_package;
    QString m_body;
};

} // namespace

DocContent bodyText(const ZipReader &zip)
{
    DocContent c;
    DocxPackage package(zip);
    StyleTable styles;
    c.error = package.readStyles(&styles);
    BodyWalker walker(styles, nullptr);
    if (c.error.isEmpty())
        c.error = package.readBody(&walker);
    if (!c.error.isEmpty())
        return c;
    QString text;
    bool previousBlank = false;
    for (const QString &line : walker.lines()) {
        const bool blank = line.trimmed().isEmpty();
        if (!(blank && previousBlank))
            text += line + QLatin1Char('\n');
        previousBlank = blank;
    }
    c.ok = true;
    c.kind = QStringLiteral("text");
    c.format = QStringLiteral("docx");
    c.text = text.trimmed();
    return c;
}

QString numberedText(const ZipReader &zip, QString *error)
{
    DocxPackage package(zip);
    StyleTable styles;
    std::unique_ptr<Numbering> numbering;
    QString failure = package.readStyles(&styles);
    if (failure.isEmpty())
        failure = package.readPart(u"numbering", QStringLiteral("word/numbering.xml"),
            [&](XmlPart &part) { numbering = std::make_unique<Numbering>(part, styles); });
    BodyWalker walker(styles, numbering.get());
    if (failure.isEmpty())
        failure = package.readBody(&walker);
    if (!failure.isEmpty()) {
        if (error)
            *error = failure;
        return {};
    }
    return walker.lines().join(QLatin1Char('\n')).trimmed();
}

} // namespace docx
