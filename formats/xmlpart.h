#pragma once
#include <QXmlStreamReader>

class ZipPartStream;

// A pull reader over one XML part of an office package, bounded against
// hostile parts: a part whose headers declare more than the part cap is not
// read at all, a DOCTYPE ends the reading before any of its entities is
// used, nesting deeper than MaxDepth ends it too, and the text of an element
// is collected without recursion (the reader's own readElementText recurses
// once per nested element, and a part of some 60 000 levels overflows the
// stack).
class XmlPart
{
public:
    explicit XmlPart(QIODevice *device) : xml(device) { }
    explicit XmlPart(const QByteArray &bytes) : xml(bytes) { }
    // A part of a package, read as it inflates.
    explicit XmlPart(ZipPartStream *part);

    // Real documents stay far below this: a nested table or a text box
    // costs a few levels each.
    static constexpr int MaxDepth = 256;

    // The next token, as QXmlStreamReader::readNext gives it; a DOCTYPE or an
    // element nested past MaxDepth gives Invalid with the reader's error set.
    QXmlStreamReader::TokenType next();
    // On a start element: appends the text of the element and of the
    // elements inside it (as readElementText(IncludeChildElements) gives it)
    // to *out, which grows to at most maxSize characters; the rest is read
    // and dropped. Stops on the element's end or on an error.
    void appendText(QString *out, qsizetype maxSize);
    // On a start element: reads past the element's end.
    void skipElement();

    // Why the part cannot stand as read, as a Bulgarian sentence: it is
    // larger than the part cap, carries a DOCTYPE, nests past MaxDepth, or
    // (once read to its end) holds more than its headers declare. Empty
    // otherwise, also after plain XML damage, before which a reader keeps
    // what it read.
    [[nodiscard]] QString refusal() const;
    // The refusal of a part whose headers declare more than the part cap.
    [[nodiscard]] static QString tooLargeReason(const QString &partName);

    QXmlStreamReader xml;

private:
    void refuse(const QString &sentence);

    ZipPartStream *m_part = nullptr;
    int m_depth = 0;
    QString m_refusal;
};
