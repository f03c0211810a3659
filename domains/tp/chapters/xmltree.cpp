#include "domains/tp/chapters/xmltree.h"

#include "formats/xmlerror.h"

namespace tp {

namespace {
const QString kXsiNamespace = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");
} // namespace

int XmlTree::child(int node, QStringView name) const
{
    for (int c = nodes[size_t(node)].firstChild; c >= 0; c = nodes[size_t(c)].nextSibling) {
        if (nodes[size_t(c)].name == name)
            return c;
    }
    return -1;
}

QList<int> XmlTree::children(int node, QStringView name) const
{
    QList<int> out;
    for (int c = nodes[size_t(node)].firstChild; c >= 0; c = nodes[size_t(c)].nextSibling) {
        if (name.isEmpty() || nodes[size_t(c)].name == name)
            out.append(c);
    }
    return out;
}

QString XmlTree::childText(int node, QStringView name) const
{
    const int c = child(node, name);
    return c < 0 ? QString() : nodes[size_t(c)].text.trimmed();
}

XmlTreeReader::XmlTreeReader(const QByteArray &bytes, qsizetype maxBytes)
    : m_reader(bytes.size() > maxBytes ? QByteArray() : bytes)
{
    if (bytes.size() > maxBytes) {
        refuse(QStringLiteral("файлът е по-голям от %1 МБ").arg(maxBytes / (1024 * 1024)));
        m_line = 0; // nothing was read
    }
}

void XmlTreeReader::refuse(const QString &text)
{
    m_error = text;
    m_line = m_reader.lineNumber();
    m_failed = true;
    m_refused = true;
}

void XmlTreeReader::takeReaderError()
{
    m_error = xmlErrorText(m_reader);
    m_line = m_reader.lineNumber();
    m_failed = true;
}

bool XmlTreeReader::findRoot()
{
    if (failed())
        return false;
    while (!m_reader.atEnd()) {
        const QXmlStreamReader::TokenType t = m_reader.readNext();
        if (t == QXmlStreamReader::StartElement) {
            m_rootName = m_reader.name().toString();
            return true;
        }
        if (t == QXmlStreamReader::DTD) {
            refuse(doctypeRefusedText());
            return false;
        }
    }
    if (m_reader.error() == QXmlStreamReader::PrematureEndOfDocumentError) {
        m_endedEmpty = true;
        m_error = xmlErrorText(m_reader);
    } else if (m_reader.hasError()) {
        takeReaderError();
    }
    return false;
}

QString XmlTreeReader::internedName()
{
    const QString name = m_reader.name().toString();
    const auto it = m_names.constFind(name);
    if (it != m_names.constEnd())
        return *it;
    m_names.insert(name);
    return name;
}

// Appends the element at the reader as the last child of the innermost open
// node and opens it; false when a limit is passed.
bool XmlTreeReader::openElement(std::vector<int> &open)
{
    if (int(open.size()) >= kMaxXmlDepth) {
        refuse(QStringLiteral("елементите са вложени на повече от %1 нива").arg(kMaxXmlDepth));
        return false;
    }
    if (m_tree.nodes.size() >= size_t(kMaxXmlNodes)) {
        refuse(QStringLiteral("файлът има повече от 2 000 000 елемента"));
        return false;
    }
    XmlNode node;
    node.name = internedName();
    if (m_readNil) {
        QStringView nil = m_reader.attributes().value(kXsiNamespace, QStringLiteral("nil"));
        if (nil.isEmpty())
            nil = m_reader.attributes().value(QStringLiteral("xsi:nil"));
        node.nil = nil == u"true";
    }
    const int index = int(m_tree.nodes.size());
    m_tree.nodes.push_back(std::move(node));
    if (!open.empty()) {
        XmlNode &parent = m_tree.nodes[size_t(open.back())];
        if (parent.lastChild >= 0)
            m_tree.nodes[size_t(parent.lastChild)].nextSibling = index;
        else
            parent.firstChild = index;
        parent.lastChild = index;
    }
    open.push_back(index);
    return true;
}

bool XmlTreeReader::readRoot()
{
    if (failed())
        return false;
    std::vector<int> open;
    if (!openElement(open))
        return false;
    while (!open.empty() && !m_reader.atEnd()) {
        const QXmlStreamReader::TokenType t = m_reader.readNext();
        if (t == QXmlStreamReader::StartElement) {
            const QStringView name = m_reader.name();
            if (m_skipped.contains(name)
                || (open.size() == 1 && !m_keptTop.isEmpty() && !m_keptTop.contains(name))) {
                m_reader.skipCurrentElement();
            } else if (!openElement(open)) {
                return false;
            }
        } else if (t == QXmlStreamReader::EndElement) {
            open.pop_back();
        } else if (t == QXmlStreamReader::Characters) {
            m_tree.nodes[size_t(open.back())].text += m_reader.text();
        }
    }
    if (m_reader.hasError()) {
        takeReaderError();
        return false;
    }
    return true;
}

} // namespace tp
