/*
 * Turns a DOCX package into a DocxTekst. chetiPaket first loads and hashes the images, then parses
 * the body, headers, footers, notes and comments in turn, recording their paragraphs, alternative
 * texts and picture references, and ends with the file properties. The hashes come first because
 * picture records look them up while a part is read. Records point into the parsed trees, so each
 * part's tree is handed to the result and kept there. Walks over the trees use explicit stacks or
 * parent links, so deep nesting does not use up the call stack.
 */
#include "domains/tp/checks/document/docxtext.h"

#include "domains/tp/checks/document/text.h"
#include "formats/zipreader.h"

#include <QCryptographicHash>
#include <QXmlStreamReader>

#include <algorithm>

namespace tp::p5 {

namespace p5_docxtekst_detail {

const QString kDocument = QStringLiteral("word/document.xml");
constexpr int kHeadingInPlace = 50;

// The flags of a paragraph's ancestors, from its parent up.
struct Predci
{
    bool fallback = false;
    bool textBox = false;
    bool contentControl = false;
    bool table = false;
};

// Climbs up to the document element without stopping at the first hit, so the flags add up: a
// paragraph in a text box inside a table cell gets both textBox and table.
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

// The first child of that name; null when there is none.
const Vazel *parvoDete(const Vazel *v, QStringView ns, QStringView ime)
{
    for (const auto &child : v->deca) {
        if (child->e(ns, ime))
            return child.get();
    }
    return nullptr;
}

// A run with non-blank text in a colour other than black, white, automatic
// or the two blues of the template's headings.
bool cvetnoNa(const Vazel *p)
{
    static const QStringList allowed{QString(), QStringLiteral("AUTO"), QStringLiteral("000000"),
                                     QStringLiteral("FFFFFF"), QStringLiteral("1F3864"),
                                     QStringLiteral("2E74B5")};
    for (const Vazel *r : namiVsichki(p, kNsW, u"r")) {
        const Vazel *rPr = parvoDete(r, kNsW, u"rPr");
        const Vazel *color = rPr ? parvoDete(rPr, kNsW, u"color") : nullptr;
        // Only the first w:t of the run is examined; a run whose first text is blank counts as
        // uncoloured.
        const Vazel *t = parvoDete(r, kNsW, u"t");
        if (!color || !t || t->tekst.trimmed().isEmpty())
            continue;
        // Upper-casing lets "auto" and "1f3864" match the entries of the list.
        if (!allowed.contains(color->atribut(kNsW, u"val").toUpper()))
            return true;
    }
    return false;
}

// Parts without a name of their own here keep the bare entry name: word/header2.xml becomes
// header2 and word/comments.xml becomes comments.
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

// Id → Target of a relationships part.
QHash<QString, QString> vrazki(const ZipReader &zip, const QString &name)
{
    QHash<QString, QString> out;
    const ZipPart part = zip.read(name);
    // The empty hash makes snimkaZa pass over every id of a part that has no relationships.
    if (!part.found)
        return out;
    const std::unique_ptr<Vazel> tree = parsniXml(part.data);
    if (tree->deca.empty())
        return out;
    for (const auto &rel : tree->deca.front()->deca)
        out.insert(rel->atribut(u"", u"Id"), rel->atribut(u"", u"Target"));
    return out;
}

// The relationships part of a package part: word/_rels/header1.xml.rels for
// word/header1.xml.
QString imeNaVrazki(const QString &chast)
{
    // Without a slash the index is -1, so left(0) is empty and mid(0) is the whole name, which
    // still gives a well-formed "_rels/" name.
    const qsizetype slash = chast.lastIndexOf(u'/');
    return chast.left(slash + 1) + QStringLiteral("_rels/") + chast.mid(slash + 1) + QStringLiteral(".rels");
}

// What one part's paragraphs are read against.
struct Chast
{
    QString ime;
    QHash<QString, QString> vrazki;
    const QHash<QString, QString> *heshove = nullptr; // "media/…" → MD5
};

// Records a picture only when its id leads to a non-empty target. A target that was not loaded,
// for example an image over the memory limit, is still recorded, with an empty md5.
void snimkaZa(const Chast &chast, const QString &id, const QString &place, DocxTekst *out)
{
    if (id.isEmpty())
        return;
    const auto rel = chast.vrazki.constFind(id);
    if (rel == chast.vrazki.constEnd() || rel->isEmpty())
        return;
    // The index is that of the newest record, which need not be the paragraph: if the paragraph is
    // record 7 and two alternative texts follow it, its pictures get 9.
    out->snimki.append(Snimka{place, chast.heshove->value(*rel), *rel, int(out->abzaci.size()) - 1});
}

// Appends the paragraph first, then its alternative texts, then its picture references;
// Snimka::abzac depends on this order. The caller passes the same heading for all paragraphs of a
// part, so it must call in document order.
void zapishiAbzac(const Chast &chast, const Vazel *p, QString &heading, DocxTekst *out)
{
    const Predci predci = predciNa(p);
    // mc:Fallback repeats the content of mc:Choice for older readers. Its paragraphs get no record
    // of their own and do not change the heading.
    if (predci.fallback)
        return;
    Abzac a;
    a.stil = stilNaAbzac(p);
    a.tekst = tekstNaVazel(p);
    // The heading changes before the place is built, so a heading paragraph is placed after
    // itself. A blank heading leaves the previous one in force.
    if (izraz(QStringLiteral("(?i)heading\\d|заглавие")).match(a.stil).hasMatch() && !a.tekst.trimmed().isEmpty())
        heading = a.tekst.trimmed();
    a.cvetno = cvetnoNa(p);
    // The flag is only ever set here, so one TOC instruction in one of the parts read is enough
    // for the whole package.
    for (const Vazel *instr : namiVsichki(p, kNsW, u"instrText")) {
        if (instr->tekst.contains(QLatin1String("TOC")))
            out->imaToc = true;
    }
    a.mesto = myasto(chast.ime, heading, predci);
    a.chast = chast.ime;
    a.vazel = p;
    a.vTablica = predci.table;
    a.tocStil = a.stil.toLower().startsWith(QLatin1String("toc"));
    out->abzaci.append(a);

    for (const Vazel *docPr : namiVsichki(p, kNsWp, u"docPr")) {
        QStringList parts;
        // Both attributes can be filled in; they are joined with a space into one record, and a
        // picture with neither gets none.
        for (const QString &attr : {docPr->atribut(u"", u"descr"), docPr->atribut(u"", u"title")}) {
            if (!attr.isEmpty())
                parts.append(attr);
        }
        const QString alt = parts.join(u' ');
        if (alt.trimmed().isEmpty())
            continue;
        Abzac rec;
        rec.mesto = a.mesto + QStringLiteral(" (алтернативен текст на снимка)");
        rec.tekst = alt;
        rec.chast = chast.ime;
        rec.vazel = p;
        rec.vTablica = a.vTablica;
        rec.altTekst = true;
        out->abzaci.append(rec);
    }
    // DrawingML pictures name their relationship in r:embed, the older VML ones in r:id; both
    // resolve through the same part's relationships.
    for (const Vazel *blip : namiVsichki(p, kNsA, u"blip"))
        snimkaZa(chast, blip->atribut(kNsR, u"embed"), a.mesto, out);
    for (const Vazel *image : namiVsichki(p, kNsV, u"imagedata"))
        snimkaZa(chast, image->atribut(kNsR, u"id"), a.mesto, out);
}

// The file properties of core.xml and then app.xml; a later value of the
// same name replaces the earlier in its place.
void svoistvaOt(const ZipReader &zip, DocxTekst *out)
{
    for (const QString &name : {QStringLiteral("docProps/core.xml"), QStringLiteral("docProps/app.xml")}) {
        const ZipPart part = zip.read(name);
        if (!part.found)
            continue;
        const std::unique_ptr<Vazel> tree = parsniXml(part.data);
        if (tree->deca.empty())
            continue;
        // Container elements hold no text of their own beyond white space, so the blank test
        // leaves just the elements that carry a value.
        for (const Vazel *v : vsichkiVazli(tree->deca.front().get())) {
            const QString value = v->tekst.trimmed();
            if (value.isEmpty())
                continue;
            // Names are compared without their namespace, so equal local names in core.xml and
            // app.xml share one entry, which keeps its first position and takes the last value.
            auto it = std::find_if(out->svoistva.begin(), out->svoistva.end(),
                                   [v](const QPair<QString, QString> &p) { return p.first == v->lokalnoIme; });
            if (it != out->svoistva.end())
                it->second = value;
            else
                out->svoistva.append({v->lokalnoIme, value});
        }
    }
}

void chetiPaket(const ZipReader &zip, DocxTekst *out)
{
    // A file that is not a ZIP lists no entries and so has no document part.
    QStringList headersFooters;
    QHash<QString, QString> heshove;
    // The budget is tested twice: on the declared size, to avoid unpacking for nothing, and on the
    // real size after reading. With 512 MiB, a 300 MiB image leaves 212, a following one of 250 is
    // skipped, and one of 100 still fits and leaves 112.
    qint64 mediaBudget = kMaxMediaBytes;
    const QRegularExpression headerFooter = izraz(QStringLiteral("word/(header|footer)\\d*\\.xml"));
    for (const ZipEntry &entry : zip.entries()) {
        if (headerFooter.match(entry.name).hasMatch())
            headersFooters.append(entry.name);
        if (!entry.name.startsWith(QLatin1String("word/media/")) || entry.uncompressedSize > mediaBudget)
            continue;
        const ZipPart image = zip.read(entry.name);
        if (!image.found || image.cut || image.data.size() > mediaBudget)
            continue;
        mediaBudget -= image.data.size();
        out->media.insert(entry.name, image.data);
        // The key drops "word/" because relationship targets are relative to that folder:
        // word/media/image1.png is looked up as media/image1.png.
        heshove.insert(QString(entry.name).remove(QStringLiteral("word/")),
                       QString::fromLatin1(QCryptographicHash::hash(image.data, QCryptographicHash::Md5).toHex()));
    }
    // The images have already been stored by this point, so out->media can be filled even when
    // this error is reported; koren stays null.
    if (!zip.contains(kDocument)) {
        out->greshkaTekst = QStringLiteral("няма word/document.xml");
        return;
    }
    // Sorting makes the record order independent of the order in the ZIP. It is plain text order:
    // footers come before headers, and header10 before header2.
    std::sort(headersFooters.begin(), headersFooters.end());
    QStringList parts{kDocument};
    parts += headersFooters;
    for (const QString &notes : {QStringLiteral("word/footnotes.xml"), QStringLiteral("word/endnotes.xml"),
                                 QStringLiteral("word/comments.xml")}) {
        if (zip.contains(notes))
            parts.append(notes);
    }
    for (const QString &name : std::as_const(parts)) {
        // Every part's pictures resolve against the part's own relationships.
        const Chast chast{name, vrazki(zip, imeNaVrazki(name)), &heshove};
        std::unique_ptr<Vazel> tree = parsniXml(zip.read(name).data);
        if (!tree->deca.empty()) {
            const Vazel *root = tree->deca.front().get();
            if (name == kDocument)
                out->koren = root;
            // A fresh heading for each part keeps the last heading of the body out of the place
            // labels of headers and notes.
            QString heading;
            for (const Vazel *p : namiVsichki(root, kNsW, u"p"))
                zapishiAbzac(chast, p, heading, out);
        }
        // Moving the pointer leaves the nodes where they are, so koren and the vazel of the
        // records stay valid.
        out->darveta.push_back(std::move(tree));
    }
    svoistvaOt(zip, out);
}

} // namespace p5_docxtekst_detail

Vazel::~Vazel()
{
    // Children are taken apart without recursion, however deep the tree.
    std::vector<std::unique_ptr<Vazel>> pending = std::move(deca);
    while (!pending.empty()) {
        std::unique_ptr<Vazel> node = std::move(pending.back());
        pending.pop_back();
        for (auto &child : node->deca)
            pending.push_back(std::move(child));
        // The moved-from children are null pointers. Without this clear, the node's own destructor
        // would take them over as pending and dereference null.
        node->deca.clear();
    }
}

QString stilNaAbzac(const Vazel *p)
{
    using p5_docxtekst_detail::parvoDete;
    // Looks at direct children only, so the style of a paragraph nested in a text box is not taken
    // for that of the outer one.
    const Vazel *pPr = parvoDete(p, kNsW, u"pPr");
    const Vazel *style = pPr ? parvoDete(pPr, kNsW, u"pStyle") : nullptr;
    return style ? style->atribut(kNsW, u"val") : QString();
}

QString Vazel::atribut(QStringView ns, QStringView ime) const
{
    // An attribute written without a prefix has no namespace, even if its element has one; this is
    // why callers pass an empty ns for Id, Target, descr and title.
    for (const QXmlStreamAttribute &a : atributi) {
        if (a.namespaceUri() == ns && a.name() == ime)
            return a.value().toString();
    }
    return QString();
}

std::unique_ptr<Vazel> parsniXml(const QByteArray &bytes)
{
    auto holder = std::make_unique<Vazel>();
    std::vector<Vazel *> stack{holder.get()};
    qint64 count = 0;
    QXmlStreamReader reader(bytes);
    // On malformed XML readNext returns an invalid token and atEnd turns true, so the loop ends
    // and the tree built so far is returned.
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            // The stack also contains the holder, so size 257 means 256 open elements: a 256th
            // level is accepted and a 257th ends the parse.
            if (qsizetype(stack.size()) > kMaxDalbochina || ++count > kMaxVazli)
                break;
            auto node = std::make_unique<Vazel>();
            node->nsUri = reader.namespaceUri().toString();
            node->lokalnoIme = reader.name().toString();
            node->atributi = reader.attributes();
            // The holder is not exposed as a parent, so climbing through roditel ends at the
            // document element.
            node->roditel = stack.back() == holder.get() ? nullptr : stack.back();
            Vazel *raw = node.get();
            stack.back()->deca.push_back(std::move(node));
            stack.push_back(raw);
        } else if (token == QXmlStreamReader::EndElement) {
            if (stack.size() > 1)
                stack.pop_back();
        } else if (token == QXmlStreamReader::Characters) {
            // The reader may deliver one text in several pieces, hence the appending. Text on both
            // sides of a child element ends up joined in the parent.
            stack.back()->tekst += reader.text();
        }
    }
    return holder;
}

void namiVsichki(const Vazel *start, QStringView ns, QStringView ime, QList<const Vazel *> &out)
{
    if (!start)
        return;
    std::vector<const Vazel *> stack{start};
    while (!stack.empty()) {
        const Vazel *v = stack.back();
        stack.pop_back();
        if (v->e(ns, ime))
            out.append(v);
        // Children are pushed last to first so that the first is popped next, and its whole
        // subtree comes out before its sibling.
        for (auto it = v->deca.rbegin(); it != v->deca.rend(); ++it)
            stack.push_back(it->get());
    }
}

QList<const Vazel *> namiVsichki(const Vazel *start, QStringView ns, QStringView ime)
{
    QList<const Vazel *> found;
    namiVsichki(start, ns, ime, found);
    return found;
}

QList<const Vazel *> vsichkiVazli(const Vazel *start)
{
    QList<const Vazel *> out;
    if (!start)
        return out;
    std::vector<const Vazel *> stack{start};
    while (!stack.empty()) {
        const Vazel *v = stack.back();
        stack.pop_back();
        out.append(v);
        for (auto it = v->deca.rbegin(); it != v->deca.rend(); ++it)
            stack.push_back(it->get());
    }
    return out;
}

QString tekstNaVazel(const Vazel *vazel)
{
    QString text;
    // Runs are joined without a separator, so a word split over two runs comes out whole, while
    // tabs and line breaks, being other elements, leave no trace.
    for (const Vazel *t : namiVsichki(vazel, kNsW, u"t"))
        text += t->tekst;
    return text;
}

void chetiDocx(const QString &path, DocxTekst *out)
{
    const QString notOpened = QStringLiteral("файлът не се отваря като .docx");
    if (path.isEmpty()) {
        out->greshkaTekst = notOpened;
        return;
    }
    const ZipReader zip(path);
    if (!zip.isOpen()) {
        out->greshkaTekst = notOpened;
        return;
    }
    p5_docxtekst_detail::chetiPaket(zip, out);
}

void chetiDocxBajtove(const QByteArray &bytes, DocxTekst *out)
{
    // No check for an open archive is made here; bytes that are no ZIP end in the missing-body
    // message of chetiPaket, not in the one chetiDocx gives.
    p5_docxtekst_detail::chetiPaket(ZipReader(bytes), out);
}

} // namespace tp::p5
