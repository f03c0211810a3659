/*
 * Looks for traces of other projects in the paragraphs listed in k.skanirani: names from
 * k.chuzhdi, unreplaced placeholders in square brackets, and places that do not fit k.svoiMalki.
 * The first two file an error for every match, the third a warning once per place name.
 */
#include "domains/tp/checks/document/context.h"
#include "domains/tp/checks/document/text.h"

#include <QSet>

namespace tp::p5 {

void proveriChuzhdi(Kontekst &k)
{
    for (const int i : std::as_const(k.skanirani)) {
        const Abzac &a = k.docx.abzaci.at(i);
        for (const QString &name : std::as_const(k.chuzhdi)) {
            for (const QRegularExpressionMatch &m : namiIme(name, a.tekst)) {
                dobavi(k, QStringLiteral("Чуждо име"), QString::fromUtf16(kGreshka), a.mesto,
                       QStringLiteral("„%1“: %2").arg(name, izvadka(a.tekst, m, 60)));
            }
        }
    }
}

void proveriOboznachenia(Kontekst &k)
{
    // The number is optional but needs one space before it: "[ЛИЦЕ]" and "[ЛИЦЕ 2]" match,
    // "[ЛИЦЕ2]" does not.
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

void proveriSelishta(Kontekst &k)
{
    // Group 1 takes one or two capitalised words after "гр." or "с.", group 2 a single word after
    // "община".
    const QRegularExpression re = izraz(QStringLiteral(
        "\\b(?:гр|с)\\.\\s*„?([А-Я][а-я]+(?:\\s[А-Я][а-я]+)?)|(?:Община|община)\\s+([А-Я][а-я]+)"));
    QSet<QString> reported;
    for (const int i : std::as_const(k.skanirani)) {
        const Abzac &a = k.docx.abzaci.at(i);
        for (const QRegularExpressionMatch &m : vsichkiSavpadenia(re, a.tekst)) {
            // Only one of the two groups takes part in a match; the other has start -1.
            const QString name =
                (m.capturedStart(1) >= 0 && !m.captured(1).isEmpty() ? m.captured(1) : m.captured(2)).trimmed();
            if (name.isEmpty())
                continue;
            const QString n = name.toLower();
            if (reported.contains(n))
                continue;
            // Containment is tested both ways: with "стара загора" as own, "община Стара Загора"
            // yields "стара" and passes. The name is lower-cased, so the own names must be too.
            const bool own = std::any_of(k.svoiMalki.cbegin(), k.svoiMalki.cend(),
                                         [&n](const QString &o) { return o.contains(n) || n.contains(o); });
            if (own)
                continue;
            reported.insert(n);
            dobavi(k, QStringLiteral("Населено място/община"), QString::fromUtf16(kVnimanie), a.mesto,
                   QStringLiteral("„%1“ не е в svoi.txt – чуждо ли е?: %2").arg(m.captured(0), izvadka(a.tekst, m, 40)));
        }
    }
}

} // namespace tp::p5
