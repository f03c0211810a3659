/*
 * Searches the scanned paragraphs for bracketed designations and records one finding per
 * occurrence, so a paragraph with three of them yields three findings.
 */
#include "domains/tp/p5/kontekst.h"
#include "domains/tp/p5/tekst.h"

namespace tp::p5 {

void proveriOboznachenia(Kontekst &k)
{
    // The number is optional and needs one space before it: "[УЛИЦА 2]" matches, "[УЛИЦА2]" does
    // not.
    const QRegularExpression re = izraz(QStringLiteral(
        "\\[(?:УЧАСТНИК|ФИРМА|ЛИЦЕ|НАСЕЛЕНО МЯСТО|ОБЩИНА|ОБЛАСТ|КВАРТАЛ|МЕСТНОСТ|РЕКА|УЛИЦА|ОБЕКТ|"
        "ИМЕ НА ОБЕКТ|ИМОТ|ЕИК|ДДС №|ТЕЛЕФОН|ИМЕЙЛ|УЕБ САЙТ|IBAN)(?: \\d+)?\\]"));
    for (const int i : std::as_const(k.skanirani)) {
        const Abzac &a = k.docx.abzaci.at(i);
        for (const QRegularExpressionMatch &m : vsichkiSavpadenia(re, a.tekst)) {
            dobavi(k, QStringLiteral("Обозначение от базата"), QString::fromUtf16(kGreshka), a.mesto,
                   QStringLiteral("„%1“ не е заменено с данните на поръчката: %2")
                       .arg(m.captured(0), izvadka(a.tekst, m, 60)));
        }
    }
}

} // namespace tp::p5
