/*
 * Reads one XML part token by token and stops it at the limits on size, nesting and DOCTYPE.
 * Tokens must be taken through next(), which keeps the depth count; appendText and skipElement do
 * so and thus stay within the limits. A refusal is stored as a sentence and also raised on the
 * reader, so loops end on Invalid while refusal() can still tell a limit from damaged XML.
 */
#include "formats/xmlpart.h"

#include "formats/xmlerror.h"
#include "formats/zipreader.h"

XmlPart::XmlPart(ZipPartStream *part) : xml(part), m_part(part)
{
    if (part->tooLarge())
        refuse(tooLargeReason(part->name()));
}

QString XmlPart::tooLargeReason(const QString &partName)
{
    return QStringLiteral("частта „%1“ е по-голяма от %2 МБ.")
        .arg(partName)
        .arg(ZipReader::MaxPartBytes / (1024 * 1024));
}

void XmlPart::refuse(const QString &sentence)
{
    m_refusal = sentence;
    xml.raiseError(sentence);
}

QXmlStreamReader::TokenType XmlPart::next()
{
    const auto token = xml.readNext();
    if (token == QXmlStreamReader::StartElement) {
        // The 256th open element still passes, the 257th is refused.
        if (++m_depth > MaxDepth) {
            refuse(QStringLiteral("XML елементите са вложени по-дълбоко от %1 нива.").arg(MaxDepth));
            return xml.tokenType();
        }
    } else if (token == QXmlStreamReader::EndElement) {
        --m_depth;
    } else if (token == QXmlStreamReader::DTD) {
        // The declarations are parsed by now, but none of the entities has
        // been expanded: that happens only where the text uses them.
        refuse(doctypeRefusedText() + QLatin1Char('.'));
        return xml.tokenType();
    }
    return token;
}

QString XmlPart::refusal() const
{
    if (!m_refusal.isEmpty())
        return m_refusal;
    // m_part is null when the reader was built on a plain device or on bytes.
    if (m_part && m_part->cut())
        return QStringLiteral("частта е по-дълга от обявения ѝ размер.");
    return {};
}

void XmlPart::appendText(QString *out, qsizetype maxSize)
{
    if (!xml.isStartElement())
        return;
    // For <a>x<b>y</b></a>, read from a: the start of b makes it 1, the end of b lowers it to 0,
    // and the end of a finds 0 and returns.
    int inner = 0; // elements open inside this one
    for (;;) {
        switch (next()) {
        case QXmlStreamReader::Characters:
        case QXmlStreamReader::EntityReference: {
            // Counts what *out held before the call too, so it can be negative.
            const qsizetype room = maxSize - out->size();
            if (room > 0)
                out->append(xml.text().left(room));
            break;
        }
        case QXmlStreamReader::StartElement:
            ++inner;
            break;
        case QXmlStreamReader::EndElement:
            if (inner-- == 0)
                return;
            break;
        case QXmlStreamReader::Comment:
        case QXmlStreamReader::ProcessingInstruction:
            break;
        default:
            return; // an error or the end of the part
        }
    }
}

void XmlPart::skipElement()
{
    if (!xml.isStartElement())
        return;
    int inner = 0;
    for (;;) {
        const auto token = next();
        if (token == QXmlStreamReader::StartElement)
            ++inner;
        else if (token == QXmlStreamReader::EndElement && inner-- == 0)
            return;
        else if (token == QXmlStreamReader::Invalid || token == QXmlStreamReader::EndDocument)
            return;
    }
}
