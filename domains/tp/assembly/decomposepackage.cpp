// The package side of splitting a proposal: the element tree, styles,
// relationships, paragraphs, the two passes over the body and the final
// chapters.
#include "domains/tp/assembly/decomposestate.h"

#include "formats/zipreader.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>

#include <algorithm>

namespace tp::razlozhi {

// Compares the namespace and the local name, so the prefix a document uses for Word's elements
// does not matter.
bool Tree::isW(int i, QStringView name) const
{
    const Node &n = at(i);
    return n.name == name && n.ns == kW;
}

// Looks at direct children only and returns the first match, or -1. Callers must test for -1
// before using the result as an index.
int Tree::wChild(int i, QStringView name) const
{
    for (int c : at(i).children) {
        if (isW(c, name))
            return c;
    }
    return -1;
}

// An absent attribute and an empty one both come back as empty text. Attributes without a prefix
// are looked up with an empty namespace.
QString Tree::attr(int i, const QString &ns, const QString &name) const
{
    for (const Attribute &a : at(i).attributes) {
        if (a.name == name && a.ns == ns)
            return a.value;
    }
    return {};
}

// Equal strings come back as copies of one pooled QString, which share its data. A large document
// repeats a small set of names over many nodes, so this saves most of their memory. The nodes keep
// the data alive after the pool is gone.
QString internedString(QSet<QString> &pool, QStringView text)
{
    const auto it = pool.constFind(text.toString());
    if (it != pool.cend())
        return *it;
    return *pool.insert(text.toString());
}

Node elementNode(const QXmlStreamReader &reader, QSet<QString> &pool)
{
    Node n;
    n.ns = internedString(pool, reader.namespaceUri());
    n.name = internedString(pool, reader.name());
    const QXmlStreamAttributes attributes = reader.attributes();
    // Attribute values skip the pool, as they vary far more than names do.
    n.attributes.reserve(attributes.size());
    for (const QXmlStreamAttribute &a : attributes)
        n.attributes.append({internedString(pool, a.namespaceUri()), internedString(pool, a.name()),
                             a.value().toString()});
    return n;
}

// Builds the tree as a flat list in which nodes refer to their children by index. Malformed input
// ends the loop without setting a limit, and the nodes read up to then are returned, so a caller
// always gets at least the root.
Tree parseXml(const QByteArray &bytes)
{
    Tree tree;
    // The nameless root at index 0 gives the first element a parent and keeps the stack of open
    // elements from becoming empty.
    tree.nodes.emplace_back();
    QXmlStreamReader reader(bytes);
    std::vector<int> open{0};
    QSet<QString> pool;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType t = reader.readNext();
        if (t == QXmlStreamReader::Invalid || t == QXmlStreamReader::DTD)
            break; // a document type declaration is never read: no entities
        if (t == QXmlStreamReader::StartElement) {
            // The stack also holds the root, so it has 257 entries when 256 elements are open; the
            // next nested one is refused. The node limit counts the root too.
            if (open.size() > size_t(kMaxDepth) || tree.nodes.size() >= size_t(kMaxNodes)) {
                tree.limit = open.size() > size_t(kMaxDepth) ? Tree::Limit::Depth : Tree::Limit::Nodes;
                break;
            }
            Node n = elementNode(reader, pool);
            const int index = int(tree.nodes.size());
            tree.nodes.push_back(std::move(n));
            // The parent is found again by index after the push, because growing the vector may
            // move its nodes and would leave an earlier reference dangling.
            tree.nodes[size_t(open.back())].children.append(index);
            open.push_back(index);
        } else if (t == QXmlStreamReader::EndElement) {
            if (open.size() > 1)
                open.pop_back();
        } else if (t == QXmlStreamReader::Characters) {
            // Text split over several tokens is joined in the innermost open element, so text
            // between child elements loses its place among them.
            tree.nodes[size_t(open.back())].text += reader.text();
        }
    }
    return tree;
}


// Brings built-in names to one spelling, so "heading 2" becomes "Heading 2". The match is exact
// and in lower case; other names pass unchanged.
QString styleDisplayName(const QString &name)
{
    static const QRegularExpression heading(QStringLiteral("^heading (\\d)$"));
    const QRegularExpressionMatch m = heading.match(name);
    if (m.hasMatch())
        return QStringLiteral("Heading ") + m.captured(1);
    static const QHash<QString, QString> fixed{
        {QStringLiteral("normal"), QStringLiteral("Normal")},
        {QStringLiteral("caption"), QStringLiteral("Caption")},
        {QStringLiteral("title"), QStringLiteral("Title")},
        {QStringLiteral("subtitle"), QStringLiteral("Subtitle")},
        {QStringLiteral("header"), QStringLiteral("Header")},
        {QStringLiteral("footer"), QStringLiteral("Footer")},
    };
    return fixed.value(name, name);
}


Styles parseStyles(const QByteArray &bytes)
{
    Styles styles;
    const Tree tree = parseXml(bytes);
    // Pre-order in document order, so later styles replace earlier ones.
    std::vector<int> todo(tree.at(0).children.crbegin(), tree.at(0).children.crend());
    while (!todo.empty()) {
        const int c = todo.back();
        todo.pop_back();
        // Elements that are not styles are opened to reach the styles inside; a style itself is
        // not entered.
        if (!tree.isW(c, u"style")) {
            const QList<int> &kids = tree.at(c).children;
            todo.insert(todo.end(), kids.crbegin(), kids.crend());
            continue;
        }
        // Character and table styles are left out, since only the style of a paragraph is looked
        // up.
        if (tree.attr(c, kW, QStringLiteral("type")) != QLatin1String("paragraph"))
            continue;
        const QString id = tree.attr(c, kW, QStringLiteral("styleId"));
        const int nameNode = tree.wChild(c, u"name");
        // A style without a name goes by its id, so paragraphs that use it do not fall back to the
        // default style.
        const QString name = nameNode < 0 ? id : tree.attr(nameNode, kW, QStringLiteral("val"));
        const QString display = styleDisplayName(name);
        styles.displayNames.insert(id, display);
        const QString def = tree.attr(c, kW, QStringLiteral("default"));
        if (def == QLatin1String("1") || def == QLatin1String("true"))
            styles.defaultName = display;
    }
    return styles;
}


// The elements are found by local name anywhere in the tree, so the namespace plays no part. If an
// id occurs twice, the later target stays.
QHash<QString, QString> parseRels(const QByteArray &bytes)
{
    QHash<QString, QString> rels;
    const Tree tree = parseXml(bytes);
    for (size_t i = 1; i < tree.nodes.size(); ++i) {
        const Node &n = tree.nodes[i];
        if (n.name != QLatin1String("Relationship"))
            continue;
        const int at = int(i);
        // An external target lies outside the package, so there is no part to read for it.
        if (tree.attr(at, QString(), QStringLiteral("TargetMode")) == QLatin1String("External"))
            continue;
        rels.insert(tree.attr(at, QString(), QStringLiteral("Id")), tree.attr(at, QString(), QStringLiteral("Target")));
    }
    return rels;
}

// In Word's format a switch is on by being present: an element without a value means true, and
// only "0", "false" or "off" turns it off. A missing element, passed as -1, is off.
bool onOff(const Tree &tree, int node)
{
    if (node < 0)
        return false;
    const QString v = tree.attr(node, kW, QStringLiteral("val"));
    return !(v == QLatin1String("0") || v == QLatin1String("false") || v == QLatin1String("off"));
}

// Reads only the listed direct children. Deleted text, which Word keeps in an element of its own,
// and text boxes inside a drawing therefore do not enter the paragraph.
QString runText(const Tree &tree, int run)
{
    QString text;
    for (int c : tree.at(run).children) {
        if (tree.at(c).ns != kW)
            continue;
        const QString &name = tree.at(c).name;
        if (name == QLatin1String("t")) {
            text += tree.at(c).text;
        } else if (name == QLatin1String("tab") || name == QLatin1String("ptab")) {
            text += QLatin1Char('\t');
        } else if (name == QLatin1String("br")) {
            const QString type = tree.attr(c, kW, QStringLiteral("type"));
            // A page or column break adds nothing; only a break within the text becomes a new
            // line.
            if (type.isEmpty() || type == QLatin1String("textWrapping"))
                text += QLatin1Char('\n');
        } else if (name == QLatin1String("cr")) {
            text += QLatin1Char('\n');
        } else if (name == QLatin1String("noBreakHyphen")) {
            text += QLatin1Char('-');
        }
    }
    return text;
}

// Paragraph-level containers whose runs are read as the paragraph's own.
bool isRunContainer(const Tree &tree, int node)
{
    // Tracked insertions are in the list and deletions are not, so the text reads as if the
    // changes were accepted.
    static const QStringList names{QStringLiteral("hyperlink"), QStringLiteral("ins"),
                                   QStringLiteral("smartTag"), QStringLiteral("fldSimple"),
                                   QStringLiteral("sdt"), QStringLiteral("sdtContent")};
    return tree.at(node).ns == kW && names.contains(tree.at(node).name);
}

void readProperties(const Tree &tree, int p, const Styles &styles, Paragraph &para)
{
    const int pPr = tree.wChild(p, u"pPr");
    QString styleId;
    if (pPr >= 0) {
        const int ps = tree.wChild(pPr, u"pStyle");
        if (ps >= 0)
            styleId = tree.attr(ps, kW, QStringLiteral("val"));
        const int ol = tree.wChild(pPr, u"outlineLvl");
        bool ok = false;
        const int level = ol < 0 ? -1 : tree.attr(ol, kW, QStringLiteral("val")).toInt(&ok);
        // Stays -1 when the level is absent or not a number, so that it is not mistaken for level
        // 0, the highest one. Only properties set on the paragraph itself are read here, not those
        // of its style.
        para.outlineLevel = ok ? level : -1;
        para.numbered = tree.wChild(pPr, u"numPr") >= 0;
    }
    // A paragraph without a style, or with an id the styles do not define, gets the default
    // style's name.
    para.style = !styleId.isEmpty() && styles.displayNames.contains(styleId)
                     ? styles.displayNames.value(styleId)
                     : styles.defaultName;
}


Paragraph readParagraph(const Tree &tree, int p, const Styles &styles)
{
    Paragraph para;
    para.node = p;
    readProperties(tree, p, styles, para);
    // Containers are opened in place by the reversed push, so runs inside a link or a content
    // control keep their position in the sentence.
    std::vector<int> todo(tree.at(p).children.crbegin(), tree.at(p).children.crend());
    while (!todo.empty()) {
        const int c = todo.back();
        todo.pop_back();
        if (tree.isW(c, u"r")) {
            Run run;
            run.text = runText(tree, c);
            const int rPr = tree.wChild(c, u"rPr");
            // Bold and italic count only when set on the run itself; a paragraph that is bold
            // through its style has runs that are not bold here.
            run.bold = rPr >= 0 && onOff(tree, tree.wChild(rPr, u"b"));
            run.italic = rPr >= 0 && onOff(tree, tree.wChild(rPr, u"i"));
            para.text += run.text;
            para.runs.append(run);
        } else if (isRunContainer(tree, c)) {
            const QList<int> &kids = tree.at(c).children;
            todo.insert(todo.end(), kids.crbegin(), kids.crend());
        }
    }
    return para;
}

bool isTocStyle(const Paragraph &p)
{
    const QString s = p.style.toLower();
    return s.startsWith(QLatin1String("toc")) || s.startsWith(QLatin1String("table of"))
           || s.contains(QStringLiteral("съдържание"));
}

// The style name goes before the outline level. Levels deeper than 5 are held at 5, so "Heading 7"
// gives 5. Outline levels count from 0: 0 gives 1, 4 gives 5, 5 to 8 also give 5, and 9, which
// Word uses for body text, gives 0, meaning no heading.
int headingLevel(const Paragraph &p)
{
    static const QRegularExpression re(QStringLiteral("^(?:Heading|Заглавие|heading)\\s*(\\d)"),
                                       QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch m = re.match(p.style);
    if (m.hasMatch())
        return std::clamp(m.captured(1).toInt(), 1, 5);
    if (p.outlineLevel >= 0 && p.outlineLevel <= 4)
        return p.outlineLevel + 1;
    if (p.outlineLevel >= 5 && p.outlineLevel <= 8)
        return 5;
    return 0;
}

bool isListStyle(const Paragraph &p)
{
    const QString s = p.style.toLower();
    // Direct numbering makes a paragraph a list item whatever its style is called.
    return s.contains(QLatin1String("list")) || s.contains(QStringLiteral("списък"))
           || s.contains(QLatin1String("bullet")) || p.numbered;
}

// Makes the start chapter the first time something is written before a chapter was opened, so a
// document that begins with a chapter heading has none. The reference is good only until the next
// chapter is added, since the list may then move its items.
RawChapter &currentChapter(DecomposeState &s)
{
    if (s.current < 0) {
        RawChapter start;
        start.title = kStartTitle;
        s.chapters.append(start);
        s.current = int(s.chapters.size()) - 1;
    }
    return s.chapters[s.current];
}

// The length is given by the caller, not taken from the line: headings and blank lines pass 0, so
// it measures running text, which decides whether a short chapter is joined.
void chapterAppend(DecomposeState &s, const QString &line, qint64 length)
{
    RawChapter &c = currentChapter(s);
    c.lines.append(line);
    c.length += length;
}

// Turns heading keys into levels without gaps. Entries with an equal or higher key are closed
// first, so keys on the stack rise from bottom to top. Keys 1, 3, 2 give levels 1, 2, 2: the 3
// sits directly under the 1, and the 2 removes it and takes its place. Levels stop at 5.
int levelFor(DecomposeState &s, double key)
{
    while (!s.levelStack.isEmpty() && s.levelStack.last().first >= key)
        s.levelStack.removeLast();
    const int level = s.levelStack.isEmpty() ? 1 : std::min(s.levelStack.last().second + 1, 5);
    s.levelStack.append({key, level});
    return level;
}

QString trimLeft(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    return text.mid(i);
}

} // namespace tp::razlozhi
