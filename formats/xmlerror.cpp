/*
 * Turns a stream reader's error into one Bulgarian phrase: the parser's errors get a fixed phrase
 * with its own detail behind it, while errors raised by the program pass through as they are.
 */
#include "formats/xmlerror.h"

#include <QXmlStreamReader>

QString xmlErrorText(const QXmlStreamReader &reader)
{
    QString phrase;
    switch (reader.error()) {
    case QXmlStreamReader::NoError:
        return {};
    case QXmlStreamReader::PrematureEndOfDocumentError:
        phrase = QStringLiteral("документът свършва преждевременно");
        break;
    case QXmlStreamReader::NotWellFormedError:
        phrase = QStringLiteral("текстът не е правилно оформен XML");
        break;
    case QXmlStreamReader::UnexpectedElementError:
        phrase = QStringLiteral("среща се неочакван елемент");
        break;
    case QXmlStreamReader::CustomError:
        // A custom error is raised by the program itself, in Bulgarian.
        return reader.errorString();
    }
    const QString detail = reader.errorString().trimmed();
    // Without a detail the phrase stands alone, so no empty parentheses appear.
    return detail.isEmpty() ? phrase : QStringLiteral("%1 (%2)").arg(phrase, detail);
}

QString doctypeRefusedText()
{
    return QStringLiteral("декларации DOCTYPE не се приемат");
}
