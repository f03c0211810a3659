/*
 * Finds the headings of a document, works out which paragraphs each one governs, and holds the
 * table of work kinds. Positions are indexes into docx.abzaci, and sections are half-open ranges:
 * the end is the first paragraph that no longer belongs. A caller takes the list from zaglavia,
 * gets a section's end from krayNaRazdel, with krayNaTyaloto as a fitting fallback for the last
 * section, and passes the range to abzaciMezhdu or tekstMezhdu. Nothing here changes the document.
 */
#include "domains/tp/checks/document/outline.h"

#include "domains/tp/checks/document/docxtext.h"
#include "domains/tp/checks/document/text.h"

#include <algorithm>

namespace tp::p5 {

QList<Zaglavie> zaglavia(const DocxTekst &docx, const QList<int> &indeksi)
{
    QList<Zaglavie> out;
    // The blanks are optional, so both "Heading1" and "heading 2" match; the captured digit is the
    // level.
    const QRegularExpression stil = izraz(QStringLiteral("(?i)(?:heading|заглавие)\\s*(\\d)"));
    for (const int b : indeksi) {
        if (b < 0 || b >= docx.abzaci.size())
            continue;
        const Abzac &a = docx.abzaci.at(b);
        // The match must begin at the first character of the style id, so "MyHeading1" is not a
        // heading.
        const QRegularExpressionMatch m = stil.match(a.stil, 0, QRegularExpression::NormalMatch,
            QRegularExpression::AnchorAtOffsetMatchOption);
        if (!m.hasMatch())
            continue;
        const int nivo = m.captured(1).at(0).digitValue();
        if (nivo <= 0)
            continue;
        const QString tekst = a.tekst.trimmed();
        if (tekst.isEmpty())
            continue;
        out.append(Zaglavie { b, nivo, tekst });
    }
    return out;
}

int krayNaTyaloto(const QList<int> &tyalo)
{
    // The last index plus one, not the number of entries, because the list may have gaps: {3, 4,
    // 9} gives 10.
    return tyalo.isEmpty() ? 0 : tyalo.last() + 1;
}

int krayNaRazdel(const QList<Zaglavie> &zaglavia, int poziciya, int kray)
{
    // The position must be a valid index of the list; it is not checked here.
    const int nivo = zaglavia.at(poziciya).nivo;
    for (int j = poziciya + 1; j < zaglavia.size(); ++j) {
        // A smaller number is a higher rank. With levels 1, 2, 2, 1 the section at position 1 ends
        // at the heading at position 2, while the one at position 0 runs past both subheadings to
        // position 3.
        if (zaglavia.at(j).nivo <= nivo)
            return zaglavia.at(j).abzac;
    }
    return kray;
}

QList<int> abzaciMezhdu(const QList<int> &tyalo, int ot, int do_)
{
    const auto first = std::lower_bound(tyalo.cbegin(), tyalo.cend(), ot);
    // Both searches need an ascending list. The second starts from the first one's result, so a
    // range with do_ below ot comes out empty instead of reversed. For {2, 5, 6, 9} with ot 5 and
    // do_ 9 the result is {5, 6}.
    const auto last = std::lower_bound(first, tyalo.cend(), do_);
    return QList<int>(first, last);
}

QString tekstMezhdu(const DocxTekst &docx, const QList<int> &tyalo, int ot, int do_)
{
    QStringList parts;
    // Every entry of the list must be a valid index into abzaci. Blank paragraphs are joined too,
    // so the text may hold several spaces in a row.
    for (const int p : abzaciMezhdu(tyalo, ot, do_))
        parts.append(docx.abzaci.at(p).tekst);
    return parts.join(QLatin1Char(' '));
}

const QList<QPair<QString, QString>> &vidoveRaboti()
{
    // Built once, on the first call, and kept for the whole program, so the returned reference
    // stays valid. Most patterns are word stems, so that inflected forms match as well;
    // lookarounds guard the short ones that also occur inside other words. The entries are not
    // exclusive: "хидроизолация на покрив" matches both the waterproofing and the roof. Their
    // order is the order in which proveriVidoveBezBlok reports, and a changed pattern affects both
    // the schedule and the headings searched there.
    static const QList<QPair<QString, QString>> table {
        { QStringLiteral("скеле"), QStringLiteral("скел[ея]") },
        { QStringLiteral("топлоизолация"), QStringLiteral("топлоизол") },
        { QStringLiteral("дограма"), QStringLiteral("дограм") },
        { QStringLiteral("хидроизолация"), QStringLiteral("хидроизол") },
        { QStringLiteral("тенекеджийски работи"),
            QStringLiteral("улук|олук|водосточ|обшивк|тенекедж") },
        { QStringLiteral("мазилки"), QStringLiteral("мазилк") },
        { QStringLiteral("шпакловки и боядисване"), QStringLiteral("боядис|латекс|шпаклов") },
        { QStringLiteral("демонтажи"), QStringLiteral("демонтаж") },
        { QStringLiteral("мълниезащита"), QStringLiteral("мълниез") },
        { QStringLiteral("електрическа инсталация"),
            QStringLiteral(R"(кабел|осветит|ел\.\s*табл|електроинстал)") },
        { QStringLiteral("покрив"), QStringLiteral("покрив") },
        { QStringLiteral("изкопи"), QStringLiteral("изкоп") },
        { QStringLiteral("насипи"), QStringLiteral("насип") },
        { QStringLiteral("асфалтови настилки"), QStringLiteral("асфалт") },
        { QStringLiteral("бордюри"), QStringLiteral("бордюр") },
        { QStringLiteral("бетонови работи"), QStringLiteral("бетон") },
        { QStringLiteral("кофраж"), QStringLiteral("кофраж") },
        { QStringLiteral("армировка"), QStringLiteral("армировк|арматур") },
        { QStringLiteral("зидария"), QStringLiteral("зидари|газобетон") },
        { QStringLiteral("подови настилки"),
            QStringLiteral("гранитогрес|ламинат|винил|подов[аи] настилк") },
        { QStringLiteral("окачени тавани"), QStringLiteral("окачен") },
        { QStringLiteral("гипсокартон"), QStringLiteral("гипсокартон") },
        { QStringLiteral("водопровод"), QStringLiteral("водопровод") },
        { QStringLiteral("канализация"), QStringLiteral("канализ") },
        { QStringLiteral("маркировка"), QStringLiteral("маркировк") },
        { QStringLiteral("озеленяване"), QStringLiteral("озелен|затревяв") },
        { QStringLiteral("сухотръбие"), QStringLiteral("сухотръб") },
        { QStringLiteral("тротоари"), QStringLiteral("тротоар") },
        { QStringLiteral("первази"), QStringLiteral("перваз") },
        { QStringLiteral("обръщане на отворите"), QStringLiteral("обръщ") },
        { QStringLiteral("врати"), QStringLiteral("(?<![а-я])врат[аи]") },
        { QStringLiteral("климатици"), QStringLiteral("климатиц|климатичн") },
        { QStringLiteral("фрезоване"), QStringLiteral("фрезов") },
        { QStringLiteral("трошен камък"), QStringLiteral("трошен") },
        { QStringLiteral("сградни отклонения"),
            QStringLiteral(
                R"((?<![А-Яа-я])СВО(?![А-Яа-я])|сградн\w* (?:водопроводн\w* )?отклон)") },
        { QStringLiteral("шахти"), QStringLiteral("шахт") },
        { QStringLiteral("ВОД/ВОБД"),
            QStringLiteral("(?<![А-Яа-я])ВОБД|(?<![А-Яа-я])ВОД(?![А-Яа-я])|временна организация на "
                           "движението") },
    };
    return table;
}

} // namespace tp::p5
