#pragma once
#include <QList>
#include <QPair>
#include <QString>

// The proposal's outline as the technology and stage checks see it: the
// headings of the body with their levels, the section each governs, and the
// table of the kinds of construction work.
namespace tp::p5 {

struct DocxTekst;

// One heading of the body.
struct Zaglavie
{
    int abzac = -1; // index in abzaci of the heading's paragraph
    int nivo = 0; // 1 to 9
    QString tekst; // the paragraph's text trimmed; never empty
};

// The headings among the given records, in their order: a style id that
// begins with "heading" or "заглавие" (any case), white space and a digit 1
// to 9, and a paragraph text that is not blank.
[[nodiscard]] QList<Zaglavie> zaglavia(const DocxTekst &docx, const QList<int> &indeksi);

// The end of the body: the last index of the body list plus one (0 for an
// empty list).
[[nodiscard]] int krayNaTyaloto(const QList<int> &tyalo);

// Where the section of the heading at `poziciya` of the list ends: the
// paragraph of the next heading of the same or a higher rank, else `kray`.
[[nodiscard]] int krayNaRazdel(const QList<Zaglavie> &zaglavia, int poziciya, int kray);

// The entries p of the (ascending) body list with ot <= p < do_.
[[nodiscard]] QList<int> abzaciMezhdu(const QList<int> &tyalo, int ot, int do_);

// The texts of those records joined with one space.
[[nodiscard]] QString tekstMezhdu(const DocxTekst &docx, const QList<int> &tyalo, int ot, int do_);

// The 37 kinds of construction work: the name shown in findings and the
// pattern by which a text names the kind (searched ignoring case).
[[nodiscard]] const QList<QPair<QString, QString>> &vidoveRaboti();

} // namespace tp::p5
