#pragma once
#include <QXmlStreamReader>

// A pull reader over one XML part of an office package, bounded against
// hostile parts: nesting deeper than MaxDepth ends the reading with an error,
// and the text of an element is collected without recursion (the reader's
// own readElementText recurses once per nested element, and a part of some
// 60 000 levels overflows the stack).
class XmlPart
{
public:
    explicit XmlPart(QIODevice *device) : xml(device) { }
    explicit XmlPart(const QByteArray &bytes) : xml(bytes) { }

    // Real documents stay far below this: a nested table or a text box
    // costs a few levels each.
    static constexpr int MaxDepth = 256;

    // The next token, as QXmlStreamReader::readNext gives it; an element
    // nested past MaxDepth gives Invalid with the reader's error set.
    QXmlStreamReader::TokenType next();
    // On a start element: appends the text of the element and of the
    // elements inside it (as readElementText(IncludeChildElements) gives it)
    // to *out, which grows to at most maxSize characters; the rest is read
    // and dropped. Stops on the element's end or on an error.
    void appendText(QString *out, qsizetype maxSize);
    // On a start element: reads past the element's end.
    void skipElement();
    // The reading stopped at MaxDepth.
    [[nodiscard]] bool tooDeep() const { return m_tooDeep; }

    QXmlStreamReader xml;

private:
    int m_depth = 0;
    bool m_tooDeep = false;
};
