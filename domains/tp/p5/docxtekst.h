#pragma once
#include <QList>
#include <QString>
#include <QXmlStreamAttributes>

#include <memory>
#include <vector>

// The proposal's text as the whole-proposal check reads it from the DOCX:
// the parsed parts kept as element trees, and one record per paragraph with
// the place label that findings show.
namespace tp::p5 {

// Namespaces of the elements the extraction matches (by URI, never by prefix).
inline constexpr char16_t kNsW[] = u"http://schemas.openxmlformats.org/wordprocessingml/2006/main";
inline constexpr char16_t kNsMc[] = u"http://schemas.openxmlformats.org/markup-compatibility/2006";

// One XML element; the tree owns its nodes.
struct Vazel
{
    QString nsUri;
    QString lokalnoIme;
    QXmlStreamAttributes atributi;
    QString tekst;              // the element's own character data, in order
    Vazel *roditel = nullptr;   // null for the document element
    std::vector<std::unique_ptr<Vazel>> deca;

    Vazel() = default;
    ~Vazel();
    Vazel(const Vazel &) = delete;
    Vazel &operator=(const Vazel &) = delete;

    [[nodiscard]] bool e(QStringView ns, QStringView ime) const { return nsUri == ns && lokalnoIme == ime; }
    // The attribute of that namespace and local name; empty when absent.
    [[nodiscard]] QString atribut(QStringView ns, QStringView ime) const;
};

// One extracted paragraph.
struct Abzac
{
    QString mesto;           // place label: "текст, след „…“ (таблица)"
    QString tekst;           // the paragraph's text, not trimmed
    QString stil;            // the paragraph's style id; empty when absent
    QString chast;           // the package entry it comes from ("word/document.xml")
    const Vazel *vazel = nullptr; // the w:p, valid while the DocxTekst lives
    bool vTablica = false;   // inside a table cell
    bool tocStil = false;    // a table-of-contents entry
};

// The extracted proposal.
struct DocxTekst
{
    std::vector<std::unique_ptr<Vazel>> darveta; // parsed parts (holder nodes)
    const Vazel *koren = nullptr; // w:document of "word/document.xml"
    QList<Abzac> abzaci;
    QString greshkaTekst;         // why the package could not be read
};

// Parses an XML part into a holder node whose children are the top-level
// elements. Never fails: a part that is not well-formed gives the tree read
// up to the fault. Nothing walks the tree recursively, so deep nesting
// costs memory only.
[[nodiscard]] std::unique_ptr<Vazel> parsniXml(const QByteArray &bytes);

// Every element of the subtree (the start included) of that namespace and
// local name, in pre-order.
[[nodiscard]] QList<const Vazel *> namiVsichki(const Vazel *start, QStringView ns, QStringView ime);

// The own text of every w:t of the subtree, joined in pre-order.
[[nodiscard]] QString tekstNaVazel(const Vazel *vazel);

// Reads the DOCX at `path` into `out`; failures go to its greshkaTekst.
void chetiDocx(const QString &path, DocxTekst *out);

} // namespace tp::p5
