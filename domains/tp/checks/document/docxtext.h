#pragma once
#include "domains/tp/checks/document/constants.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QXmlStreamAttributes>

#include <memory>
#include <vector>

// The proposal's text as the whole-proposal check reads it from the DOCX:
// the parsed parts kept as element trees, one record per paragraph with the
// place label that findings show, the pictures' alternative texts, the
// picture references with the hashes of their images, and the file
// properties.
namespace tp::p5 {

// Bounds of one parsed part: an element nested deeper, or one past the
// count, ends the parse as a fault of the XML does.
inline constexpr int kMaxDalbochina = 256;
inline constexpr qint64 kMaxVazli = 4'000'000;
// Image files of one package kept in memory together; the rest are passed
// over (no bytes, no hash).
inline constexpr qint64 kMaxMediaBytes = 512LL * 1024 * 1024;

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

// One extracted paragraph, or one picture's alternative text.
struct Abzac
{
    QString mesto;           // place label: "текст, след „…“ (таблица)"
    QString tekst;           // the paragraph's text, not trimmed
    QString stil;            // the paragraph's style id; empty when absent
    bool cvetno = false;     // a run with text in a colour outside the allowed ones
    QString chast;           // the package entry it comes from ("word/document.xml")
    const Vazel *vazel = nullptr; // the w:p, valid while the DocxTekst lives
    bool vTablica = false;   // inside a table cell
    bool tocStil = false;    // a table-of-contents entry
    bool altTekst = false;   // a picture's alternative text
};

// One picture reference.
struct Snimka
{
    QString mesto; // the place of the paragraph that holds it
    QString md5;   // of the image file; empty when the target is no image of the package
    QString cel;   // the relationship's target ("media/image1.png")
    int abzac = -1; // the last record appended before the picture was read
};

// The extracted proposal.
struct DocxTekst
{
    std::vector<std::unique_ptr<Vazel>> darveta; // parsed parts (holder nodes)
    const Vazel *koren = nullptr; // w:document of "word/document.xml"
    QList<Abzac> abzaci;
    QList<Snimka> snimki;
    QList<QPair<QString, QString>> svoistva; // file properties, names unique
    bool imaToc = false;          // a TOC field instruction
    QHash<QString, QByteArray> media; // "word/media/…" entries
    QString greshkaTekst;         // why the package could not be read
};

// Parses an XML part into a holder node whose children are the top-level
// elements. Never fails: a part that is not well-formed, nests deeper than
// kMaxDalbochina or holds more than kMaxVazli elements gives the tree read up
// to that point. Nothing walks the tree recursively.
[[nodiscard]] std::unique_ptr<Vazel> parsniXml(const QByteArray &bytes);

// Every element of the subtree (the start included) of that namespace and
// local name, in pre-order; the second form appends to `out`.
[[nodiscard]] QList<const Vazel *> namiVsichki(const Vazel *start, QStringView ns, QStringView ime);
void namiVsichki(const Vazel *start, QStringView ns, QStringView ime, QList<const Vazel *> &out);

// Every element of the subtree in pre-order, the start first.
[[nodiscard]] QList<const Vazel *> vsichkiVazli(const Vazel *start);

// The own text of every w:t of the subtree, joined in pre-order.
[[nodiscard]] QString tekstNaVazel(const Vazel *vazel);

// A paragraph's style id: w:val of the first w:pStyle of its first w:pPr;
// empty when it has none.
[[nodiscard]] QString stilNaAbzac(const Vazel *p);

// Reads the DOCX at `path` into `out`; failures go to its greshkaTekst.
void chetiDocx(const QString &path, DocxTekst *out);
// The same for a package held in memory (bytes that are no ZIP read as a
// package without the body part).
void chetiDocxBajtove(const QByteArray &bytes, DocxTekst *out);

} // namespace tp::p5
