#include "domains/tp/chapters/xmltree.h"

#include "formats/xmlerror.h"

#include <QIODevice>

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

QString XmlTextPool::shared(const QString &text)
{
    if (text.isEmpty())
        return text;
    const auto it = m_texts.constFind(text);
    if (it != m_texts.constEnd())
        return *it;
    m_texts.insert(text);
    return text;
}

XmlTreeReader::XmlTreeReader(QIODevice *device, qsizetype maxBytes)
    : m_device(device), m_startPos(device->pos()), m_maxBytes(maxBytes)
{
    m_document.tree = &m_tree;
    if (device->size() - m_startPos > maxBytes)
        refuseSize();
    else
        m_reader.setDevice(device);
}

void XmlTreeReader::refuse(const QString &text)
{
    m_error = text;
    m_line = m_reader.lineNumber();
    m_failed = true;
    m_refused = true;
}

void XmlTreeReader::refuseSize()
{
    refuse(QStringLiteral("файлът е по-голям от %1 МБ").arg(m_maxBytes / (1024 * 1024)));
    m_line = 0; // nothing was read, or what was read does not count
}

// A file that grew while it was read is refused as one too large at once.
bool XmlTreeReader::pastSizeCap() const
{
    return m_device->pos() - m_startPos > m_maxBytes;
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
        if (pastSizeCap()) {
            refuseSize();
            return false;
        }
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

XmlTreeReader::Level &XmlTreeReader::innermost()
{
    return m_records.empty() ? m_document : m_records.back();
}

// Appends the element at the reader as the last child of the level's
// innermost open node (as its node 0 when none is open) and opens it; false
// when a limit is passed.
bool XmlTreeReader::openElement(Level &level)
{
    if (m_depth >= kMaxXmlDepth) {
        refuse(QStringLiteral("елементите са вложени на повече от %1 нива").arg(kMaxXmlDepth));
        return false;
    }
    if (m_held >= kMaxXmlNodes) {
        refuse(QStringLiteral("файлът има повече от 2 000 000 елемента"));
        return false;
    }
    XmlTree &tree = *level.tree;
    XmlNode node;
    node.name = internedName();
    if (m_readNil) {
        QStringView nil = m_reader.attributes().value(kXsiNamespace, QStringLiteral("nil"));
        if (nil.isEmpty())
            nil = m_reader.attributes().value(QStringLiteral("xsi:nil"));
        node.nil = nil == u"true";
    }
    const int index = int(tree.nodes.size());
    tree.nodes.push_back(std::move(node));
    if (!level.open.empty()) {
        XmlNode &parent = tree.nodes[size_t(level.open.back())];
        if (parent.lastChild >= 0)
            tree.nodes[size_t(parent.lastChild)].nextSibling = index;
        else
            parent.firstChild = index;
        parent.lastChild = index;
    }
    level.open.push_back(index);
    ++m_depth;
    ++m_held;
    return true;
}

// Opens the element at the reader in the innermost open tree, or as a
// record of its own when the sink takes it as one.
bool XmlTreeReader::openChild(QStringView name)
{
    const Level &in = innermost();
    if (!m_sink || !m_sink->startsRecord(*in.tree, in.open, int(m_records.size()), name))
        return openElement(innermost());
    if (m_recordCount >= kMaxXmlRecords) {
        refuse(QStringLiteral("файлът има повече от 500 000 записа"));
        return false;
    }
    ++m_recordCount;
    const size_t nesting = m_records.size();
    if (m_recordTrees.size() <= nesting)
        m_recordTrees.push_back(std::make_unique<XmlTree>());
    XmlTree *tree = m_recordTrees[nesting].get();
    tree->nodes.clear();
    m_records.push_back({tree, {}});
    return openElement(m_records.back());
}

// Closes the innermost open element; a record that ends goes to the sink,
// and its tree is emptied for the next one.
void XmlTreeReader::closeElement()
{
    Level &level = innermost();
    level.open.pop_back();
    --m_depth;
    if (!level.open.empty() || m_records.empty())
        return;
    XmlTree &tree = *level.tree;
    m_sink->recordRead(tree);
    m_held -= qint64(tree.nodes.size());
    // A record far larger than the usual ones gives its memory back.
    if (tree.nodes.capacity() > 65536)
        std::vector<XmlNode>().swap(tree.nodes);
    else
        tree.nodes.clear();
    m_records.pop_back();
}

void XmlTreeReader::handOverCutRecords()
{
    while (!m_records.empty()) {
        m_sink->recordRead(*m_records.back().tree);
        m_records.pop_back();
    }
}

bool XmlTreeReader::readRoot()
{
    if (failed())
        return false;
    if (!openElement(m_document))
        return false;
    while (!m_document.open.empty() && !m_reader.atEnd()) {
        const QXmlStreamReader::TokenType t = m_reader.readNext();
        if (t == QXmlStreamReader::StartElement) {
            const QStringView name = m_reader.name();
            if (m_skipped.contains(name) || (m_depth == 1 && !m_keptTop.isEmpty() && !m_keptTop.contains(name)))
                m_reader.skipCurrentElement();
            else if (!openChild(name))
                return false;
        } else if (t == QXmlStreamReader::EndElement) {
            closeElement();
        } else if (t == QXmlStreamReader::Characters) {
            Level &level = innermost();
            QString &text = level.tree->nodes[size_t(level.open.back())].text;
            // The first piece at its own size: a text kept long holds no spare room.
            if (text.isEmpty())
                text = m_reader.text().toString();
            else
                text += m_reader.text();
        }
        if (pastSizeCap()) {
            refuseSize();
            return false;
        }
    }
    if (m_reader.hasError()) {
        takeReaderError();
        handOverCutRecords();
        return false;
    }
    return true;
}

} // namespace tp
