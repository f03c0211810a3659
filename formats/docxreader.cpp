#include "formats/docxreader.h"

#include "formats/docxnumbering.h"
#include "formats/zipreader.h"

#include <QXmlStreamReader>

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
// and breaks become spaces.
class BodyWalker
{
public:
    BodyWalker(const StyleTable &styles, Numbering *numbering)
        : m_styles(styles), m_numbering(numbering)
    { }

    // The XML reader's error text, empty when the body was read whole.
    QString walk(const ZipPart &part);
    const QStringList &lines() const { return m_lines; }

private:
    void start(QXmlStreamReader &xml);
    void end(QStringView name);
    void endParagraph();

    const StyleTable &m_styles;
    Numbering *m_numbering;
    QList<Paragraph> m_outer; // paragraphs around a text box's paragraphs
    Paragraph m_p;
    int m_open = 0; // paragraphs open, nested ones included
    int m_tableDepth = 0;
    QString m_cell;
    QStringList m_cells;
    QStringList m_lines;
};

QString BodyWalker::walk(const ZipPart &part)
{
    QXmlStreamReader xml(part.data);
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement)
            start(xml);
        else if (token == QXmlStreamReader::EndElement)
            end(xml.name());
    }
    if (xml.hasError())
        return xml.errorString();
    // Data past the declared size: the part is not whole.
    return part.cut ? QStringLiteral("частта е по-дълга от обявения ѝ размер") : QString();
}

void BodyWalker::start(QXmlStreamReader &xml)
{
    const auto name = xml.name();
    const bool numbered = m_numbering != nullptr;
    if (name == u"p") {
        if (m_open > 0)
            m_outer.append(m_p); // a paragraph inside one (a text box): keep the outer one
        ++m_open;
        m_p = Paragraph();
    } else if (name == u"t") {
        m_p.text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
    } else if (name == u"br" || name == u"cr") {
        m_p.text += numbered ? QLatin1Char(' ') : QLatin1Char('\n');
    } else if (name == u"tabs") {
        xml.skipCurrentElement(); // tab stops of the paragraph's properties, not tab characters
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
}

void BodyWalker::end(QStringView name)
{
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

const QString MissingBody = QStringLiteral("Невалиден DOCX файл (липсва word/document.xml).");

} // namespace

DocContent bodyText(const ZipReader &zip)
{
    DocContent c;
    const ZipPart body = zip.read(QStringLiteral("word/document.xml"));
    if (body.data.isEmpty()) {
        c.error = MissingBody;
        return c;
    }
    const StyleTable styles = readStyles(zip.read(QStringLiteral("word/styles.xml")).data);
    BodyWalker walker(styles, nullptr);
    const QString error = walker.walk(body);
    if (!error.isEmpty() && walker.lines().isEmpty()) {
        c.error = QStringLiteral("Грешка при разчитане на DOCX: %1").arg(error);
        return c;
    }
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
    const ZipPart body = zip.read(QStringLiteral("word/document.xml"));
    if (body.data.isEmpty()) {
        if (error)
            *error = MissingBody;
        return {};
    }
    const StyleTable styles = readStyles(zip.read(QStringLiteral("word/styles.xml")).data);
    Numbering numbering(zip.read(QStringLiteral("word/numbering.xml")).data, styles);
    BodyWalker walker(styles, &numbering);
    const QString xmlError = walker.walk(body);
    if (!xmlError.isEmpty() && walker.lines().isEmpty()) {
        if (error)
            *error = QStringLiteral("Грешка при разчитане на DOCX: %1").arg(xmlError);
        return {};
    }
    return walker.lines().join(QLatin1Char('\n')).trimmed();
}

} // namespace docx
