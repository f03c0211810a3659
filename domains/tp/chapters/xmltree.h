#pragma once
#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <vector>

// The element tree of an outside XML document, built without recursion and
// held in one flat array, so that neither reading nor freeing a hostile
// document can exhaust the call stack. The reader refuses a document type
// declaration (no entities can be declared, so none can be expanded), input
// above a size cap, nesting deeper than kMaxXmlDepth and more than
// kMaxXmlNodes stored elements.
namespace tp {

inline constexpr int kMaxXmlDepth = 64;
inline constexpr int kMaxXmlNodes = 2'000'000;

struct XmlNode
{
    QString name;        // local name; namespaces are not looked at
    QString text;        // character data directly inside, untrimmed
    int firstChild = -1; // indexes into XmlTree::nodes
    int lastChild = -1;
    int nextSibling = -1;
    bool nil = false;    // xsi:nil="true", when the reader was asked for it
};

// nodes[0] is the document element once one was read.
struct XmlTree
{
    std::vector<XmlNode> nodes;

    [[nodiscard]] bool isEmpty() const { return nodes.empty(); }
    // The first child of `node` named `name`, or -1.
    [[nodiscard]] int child(int node, QStringView name) const;
    // The children of `node` with that name (all when `name` is empty), in order.
    [[nodiscard]] QList<int> children(int node, QStringView name = {}) const;
    // The trimmed text of the first child named `name`; empty when none.
    [[nodiscard]] QString childText(int node, QStringView name) const;
    [[nodiscard]] bool hasChildren(int node) const { return nodes[size_t(node)].firstChild >= 0; }
};

class XmlTreeReader
{
public:
    // Input larger than maxBytes is refused before anything is parsed.
    XmlTreeReader(const QByteArray &bytes, qsizetype maxBytes);

    // Elements with these names are passed over with their content at any depth.
    void setSkipped(const QStringList &names) { m_skipped = names; }
    // When not empty: only the document element's children with these names are kept.
    void setKeptTopLevel(const QStringList &names) { m_keptTop = names; }
    void setReadNil(bool on) { m_readNil = on; }

    // Advances to the first start element; false when the input holds none
    // (failed() then tells whether an error came first).
    [[nodiscard]] bool findRoot();
    [[nodiscard]] QString rootName() const { return m_rootName; }
    // Reads the document element into the tree; false on an error, which
    // leaves the elements read up to it in the tree.
    [[nodiscard]] bool readRoot();

    [[nodiscard]] bool failed() const { return m_failed; }
    // The failure was one of our limits (size, DOCTYPE, depth, count), not
    // malformed XML.
    [[nodiscard]] bool refused() const { return m_refused; }
    // An empty or blank input ended before any element (not a failure; the
    // parser's complaint is in errorText()).
    [[nodiscard]] bool endedEmpty() const { return m_endedEmpty; }
    [[nodiscard]] QString errorText() const { return m_error; }
    [[nodiscard]] qint64 errorLine() const { return m_line; }
    [[nodiscard]] XmlTree takeTree() { return std::move(m_tree); }

private:
    void refuse(const QString &text);
    void takeReaderError();
    [[nodiscard]] bool openElement(std::vector<int> &open);
    [[nodiscard]] QString internedName();

    QXmlStreamReader m_reader;
    XmlTree m_tree;
    QStringList m_skipped;
    QStringList m_keptTop;
    QSet<QString> m_names; // one shared copy of each element name
    QString m_rootName;
    QString m_error;
    qint64 m_line = 0;
    bool m_readNil = false;
    bool m_failed = false;
    bool m_refused = false;
    bool m_endedEmpty = false;
};

} // namespace tp
