#include "formats/xmlpart.h"

QXmlStreamReader::TokenType XmlPart::next()
{
    const auto token = xml.readNext();
    if (token == QXmlStreamReader::StartElement) {
        if (++m_depth > MaxDepth) {
            m_tooDeep = true;
            xml.raiseError(
                QStringLiteral("XML елементите са вложени по-дълбоко от %1 нива.").arg(MaxDepth));
            return xml.tokenType();
        }
    } else if (token == QXmlStreamReader::EndElement) {
        --m_depth;
    }
    return token;
}

void XmlPart::appendText(QString *out, qsizetype maxSize)
{
    if (!xml.isStartElement())
        return;
    int inner = 0; // elements open inside this one
    for (;;) {
        switch (next()) {
        case QXmlStreamReader::Characters:
        case QXmlStreamReader::EntityReference: {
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
