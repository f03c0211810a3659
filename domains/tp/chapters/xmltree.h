#pragma once
#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <memory>
#include <vector>

class QIODevice;

// The element tree of an outside XML document, built without recursion and
// held in flat arrays, so that neither reading nor freeing a hostile document
// can exhaust the call stack. The reader takes the document from a device in
// small pieces and refuses a document type declaration (no entities can be
// declared, so none can be expanded), input above a size cap, nesting deeper
// than kMaxXmlDepth, more than kMaxXmlNodes elements held at once and more
// than kMaxXmlRecords records.
//
// A long document is read as records: the elements a sink chooses (the tasks
// of a schedule, say) are each read into a small tree of their own and handed
// to the sink at their end, then dropped, so that the reading holds one record
// at a time and never the whole document.
namespace tp {

inline constexpr int kMaxXmlDepth = 64;
inline constexpr int kMaxXmlNodes = 2'000'000;
inline constexpr int kMaxXmlRecords = 500'000;

struct XmlNode
{
    QString name;        // local name; namespaces are not looked at
    QString text;        // character data directly inside, untrimmed
    int firstChild = -1; // indexes into XmlTree::nodes
    int lastChild = -1;
    int nextSibling = -1;
    bool nil = false;    // xsi:nil="true", when the reader was asked for it
};

// nodes[0] is the document element (or the record's element) once one was read.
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

// One shared copy of each text that a reading keeps many times over (units,
// link types, resource names), so that each further one costs nothing.
class XmlTextPool
{
public:
    [[nodiscard]] QString shared(const QString &text);

private:
    QSet<QString> m_texts;
};

// Chooses the records of a document and takes each one read.
class XmlRecordSink
{
public:
    virtual ~XmlRecordSink() = default;
    // Whether the element `name`, about to open as a child of open.back() in
    // `tree`, starts a record. `open` lists the open nodes of `tree` from its
    // node 0; `records` is the number of records open around the element (0:
    // `tree` is the document's own, which holds what is not in a record).
    [[nodiscard]] virtual bool startsRecord(const XmlTree &tree, const std::vector<int> &open, int records,
                                            QStringView name) = 0;
    // A record read: node 0 of `record` is its element. Records inside it
    // were handed over before it and are not in its tree. After malformed XML
    // the records open at the error are handed over as far as they were read,
    // the innermost first.
    virtual void recordRead(const XmlTree &record) = 0;
};

class XmlTreeReader
{
public:
    // Reads from the device's position; input larger than maxBytes is
    // refused before anything is parsed. The device gives random access (a
    // file or a buffer) and outlives the reader.
    XmlTreeReader(QIODevice *device, qsizetype maxBytes);

    // Elements with these names are passed over with their content at any depth.
    void setSkipped(const QStringList &names) { m_skipped = names; }
    // When not empty: only the document element's children with these names are kept.
    void setKeptTopLevel(const QStringList &names) { m_keptTop = names; }
    void setReadNil(bool on) { m_readNil = on; }
    // Where the records go; none: the whole document is one tree.
    void setRecordSink(XmlRecordSink *sink) { m_sink = sink; }

    // Advances to the first start element; false when the input holds none
    // (failed() then tells whether an error came first).
    [[nodiscard]] bool findRoot();
    [[nodiscard]] QString rootName() const { return m_rootName; }
    // Reads the document element into the tree, its records to the sink;
    // false on an error, which leaves the elements read up to it in the tree.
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
    // An open tree: the document's, or a record's.
    struct Level
    {
        XmlTree *tree = nullptr;
        std::vector<int> open;
    };

    void refuse(const QString &text);
    void refuseSize();
    void takeReaderError();
    [[nodiscard]] bool pastSizeCap() const;
    [[nodiscard]] Level &innermost();
    [[nodiscard]] bool openChild(QStringView name);
    [[nodiscard]] bool openElement(Level &level);
    void closeElement();
    void handOverCutRecords();
    [[nodiscard]] QString internedName();

    QIODevice *m_device = nullptr;
    qint64 m_startPos = 0;
    qsizetype m_maxBytes = 0;
    QXmlStreamReader m_reader;
    XmlTree m_tree;
    Level m_document;
    std::vector<std::unique_ptr<XmlTree>> m_recordTrees; // one per nesting level, reused
    std::vector<Level> m_records;       // the records open, outermost first
    XmlRecordSink *m_sink = nullptr;
    QStringList m_skipped;
    QStringList m_keptTop;
    QSet<QString> m_names; // one shared copy of each element name
    QString m_rootName;
    QString m_error;
    qint64 m_line = 0;
    qint64 m_held = 0;    // elements in the document's tree and the open records
    qint64 m_recordCount = 0;
    int m_depth = 0;
    bool m_readNil = false;
    bool m_failed = false;
    bool m_refused = false;
    bool m_endedEmpty = false;
};

} // namespace tp
