/*
 * Reads the main text of a .docx into a list of paragraph records. chetiDocx opens the archive,
 * parsniXml turns word/document.xml into a tree of Vazel nodes, and zapishiAbzaci walks that tree
 * in document order, adding each paragraph's style, text and a readable place. The records and
 * `koren` hold raw pointers into the tree, so they are valid only while `darveta` keeps it alive.
 * Failures are reported through `greshkaTekst`.
 */
#include "domains/tp/p5/docxtekst.h"

#include "domains/tp/p5/tekst.h"
#include "formats/zipreader.h"

#include <QXmlStreamReader>

namespace tp::p5 {

namespace p5_docxtekst_detail {

const QString kDocument = QStringLiteral("word/document.xml");
// Longest piece of a heading, in characters, quoted in a place description.
constexpr int kHeadingInPlace = 50;

QString otvoriGreshka()
{
    return QStringLiteral("файлът не се отваря като .docx");
}

// The flags of a paragraph's ancestors, from its parent up.
struct Predci
{
    bool fallback = false;
    bool textBox = false;
    bool contentControl = false;
    bool table = false;
};

// The whole chain is walked and flags add up, so a paragraph in a table cell inside a text box
// gets both `table` and `textBox`.
Predci predciNa(const Vazel *p)
{
    Predci out;
    for (const Vazel *v = p->roditel; v; v = v->roditel) {
        if (v->e(kNsMc, u"Fallback"))
            out.fallback = true;
        else if (v->e(kNsW, u"txbxContent"))
            out.textBox = true;
        else if (v->e(kNsW, u"sdtContent"))
            out.contentControl = true;
        else if (v->e(kNsW, u"tc"))
            out.table = true;
    }
    return out;
}

// w:val of the first w:pStyle of the paragraph's first w:pPr.
QString stilNa(const Vazel *p)
{
    // Only direct children are searched, so the style of a paragraph nested in a text box is not
    // taken for the outer one's.
    for (const auto &child : p->deca) {
        if (!child->e(kNsW, u"pPr"))
            continue;
        for (const auto &grand : child->deca) {
            if (grand->e(kNsW, u"pStyle"))
                return grand->atribut(kNsW, u"val");
        }
        return QString();
    }
    return QString();
}

// Parts without a name of their own keep their bare file name: "word/header1.xml" gives "header1".
QString osnovaNaMyasto(const QString &chast)
{
    if (chast == kDocument)
        return QStringLiteral("текст");
    if (chast == QLatin1String("word/footnotes.xml"))
        return QStringLiteral("бележки под линия");
    if (chast == QLatin1String("word/endnotes.xml"))
        return QStringLiteral("бележки в края");
    QString name = chast;
    return name.remove(QStringLiteral("word/")).remove(QStringLiteral(".xml"));
}

// A paragraph in a table under the heading "Обхват" of the main document reads "текст, след
// „Обхват“ (таблица)".
QString myasto(const QString &chast, const QString &heading, const Predci &predci)
{
    QString place = osnovaNaMyasto(chast);
    if (!heading.isEmpty())
        place += QStringLiteral(", след „%1“").arg(heading.left(kHeadingInPlace));
    if (predci.textBox)
        place += QStringLiteral(" (текстова кутия)");
    if (predci.contentControl)
        place += QStringLiteral(" (поле/content control)");
    if (predci.table)
        place += QStringLiteral(" (таблица)");
    return place;
}

// The records of one part's paragraphs; the current heading starts empty.
void zapishiAbzaci(const QString &chast, const Vazel *root, DocxTekst *out)
{
    QString heading;
    for (const Vazel *p : namiVsichki(root, kNsW, u"p")) {
        const Predci predci = predciNa(p);
        // mc:Fallback repeats the content of mc:Choice for older readers; recording both would
        // list the same text twice.
        if (predci.fallback)
            continue;
        Abzac a;
        a.stil = stilNa(p);
        a.tekst = tekstNaVazel(p);
        // The digit must follow directly: "Heading1" matches, "Heading 1" does not. A blank
        // heading keeps the previous one. The update comes before myasto, so a heading's own place
        // names itself.
        if (izraz(QStringLiteral("(?i)heading\\d|заглавие")).match(a.stil).hasMatch()
            && !a.tekst.trimmed().isEmpty())
            heading = a.tekst.trimmed();
        a.mesto = myasto(chast, heading, predci);
        a.chast = chast;
        a.vazel = p;
        a.vTablica = predci.table;
        a.tocStil = a.stil.toLower().startsWith(QLatin1String("toc"));
        out->abzaci.append(a);
    }
}

} // namespace p5_docxtekst_detail

Vazel::~Vazel()
{
    // Children are taken apart without recursion, however deep the tree.
    std::vector<std::unique_ptr<Vazel>> pending = std::move(deca);
    while (!pending.empty()) {
        // The node must leave `pending` before its children are pushed, since push_back may
        // reallocate the vector.
        std::unique_ptr<Vazel> node = std::move(pending.back());
        pending.pop_back();
        for (auto &child : node->deca)
            pending.push_back(std::move(child));
        // Moving the children out leaves null pointers behind. Without the clear, this node's own
        // destructor would pick them up and dereference them.
        node->deca.clear();
    }
}

// Matches by namespace URI, so the prefix used in the file does not matter. A missing attribute
// and an empty one both give an empty string.
QString Vazel::atribut(QStringView ns, QStringView ime) const
{
    for (const QXmlStreamAttribute &a : atributi) {
        if (a.namespaceUri() == ns && a.name() == ime)
            return a.value().toString();
    }
    return QString();
}

// The returned node is a nameless holder, and the document's root element is its first child.
// `stack` holds the chain of open elements, with the holder at the bottom.
std::unique_ptr<Vazel> parsniXml(const QByteArray &bytes)
{
    auto holder = std::make_unique<Vazel>();
    std::vector<Vazel *> stack{holder.get()};
    QXmlStreamReader reader(bytes);
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            auto node = std::make_unique<Vazel>();
            node->nsUri = reader.namespaceUri().toString();
            node->lokalnoIme = reader.name().toString();
            node->atributi = reader.attributes();
            // The root gets a null parent, so upward walks such as predciNa end there and never
            // see the holder.
            node->roditel = stack.back() == holder.get() ? nullptr : stack.back();
            // Taken before the move empties `node`. It stays valid when `deca` grows, because only
            // the owning pointers are relocated, not the nodes.
            Vazel *raw = node.get();
            stack.back()->deca.push_back(std::move(node));
            stack.push_back(raw);
        } else if (token == QXmlStreamReader::EndElement) {
            if (stack.size() > 1)
                stack.pop_back();
        } else if (token == QXmlStreamReader::Characters) {
            // The reader may deliver one element's text in several pieces, so they are appended.
            stack.back()->tekst += reader.text();
        }
    }
    return holder;
}

// Visits a node before its children, includes `start` itself and continues below a match, so
// nested matches are found too. A null start gives an empty list.
QList<const Vazel *> namiVsichki(const Vazel *start, QStringView ns, QStringView ime)
{
    QList<const Vazel *> found;
    if (!start)
        return found;
    std::vector<const Vazel *> stack{start};
    while (!stack.empty()) {
        const Vazel *v = stack.back();
        stack.pop_back();
        if (v->e(ns, ime))
            found.append(v);
        // Pushed in reverse so that the first child is popped first, which keeps document order.
        for (auto it = v->deca.rbegin(); it != v->deca.rend(); ++it)
            stack.push_back(it->get());
    }
    return found;
}

// Joins split runs without a separator: "Сро" and "к" give "Срок". Tabs and line breaks are
// separate elements and add nothing.
QString tekstNaVazel(const Vazel *vazel)
{
    QString text;
    for (const Vazel *t : namiVsichki(vazel, kNsW, u"t"))
        text += t->tekst;
    return text;
}

// Each early return sets the error text and leaves the other fields of `out` untouched; `out` must
// not be null.
void chetiDocx(const QString &path, DocxTekst *out)
{
    using namespace p5_docxtekst_detail;
    if (path.isEmpty()) {
        out->greshkaTekst = otvoriGreshka();
        return;
    }
    const ZipReader zip(path);
    if (!zip.isOpen() || zip.directory() != ZipReader::Directory::Ok) {
        out->greshkaTekst = otvoriGreshka();
        return;
    }
    if (!zip.contains(kDocument)) {
        out->greshkaTekst = QStringLiteral("няма word/document.xml");
        return;
    }
    const ZipPart part = zip.read(kDocument);
    if (part.cut) {
        out->greshkaTekst = otvoriGreshka();
        return;
    }
    std::unique_ptr<Vazel> tree = parsniXml(part.data);
    if (!tree->deca.empty()) {
        out->koren = tree->deca.front().get();
        zapishiAbzaci(kDocument, out->koren, out);
    }
    // Ownership moves but the nodes stay at their addresses, so the pointers stored above remain
    // valid.
    out->darveta.push_back(std::move(tree));
}

} // namespace tp::p5
