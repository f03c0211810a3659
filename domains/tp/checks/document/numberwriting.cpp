/*
 * Looks through the paragraphs listed in k.skanirani for numbers written against the rules and
 * reports each hit through dobavi. One pass handles ordinals with a wrong ending or joint and
 * piece counts with a pointless ",0"; the other handles quantities with a decimal point before a
 * unit. The two passes share nothing but the context, so neither depends on the other having run.
 */
#include "domains/tp/checks/document/context.h"
#include "domains/tp/checks/document/text.h"

// How numbers are written: ordinal endings, whole head and piece counts,
// the decimal comma before units.
namespace tp::p5 {

void proveriPoredniIDrobni(Kontekst &k)
{
    // Groups: the number, the joint (nothing, a blank, a hyphen, or both), the ending and its
    // optional article. The noun sits in a lookahead, so it is required but stays out of the
    // quoted match.
    const QRegularExpression ordinal = izraz(QStringLiteral(
        "\\b(\\d{1,4})(\\s?-?)(ви|ри|ти|ми|ни|ен|и)(ят|я)?(?=\\s+(?:ден|дена|седмица|месец|етап|етаж|клас|"
        "пласт|участък|позиция|ред)\\b)"));
    const QRegularExpression count =
        izraz(QStringLiteral("\\b\\d+[.,]0\\s*(?:бр\\.?|работни[кц]|души|специалист)"));
    for (const int i : std::as_const(k.skanirani)) {
        const Abzac &a = k.docx.abzaci.at(i);
        for (const QRegularExpressionMatch &m : vsichkiSavpadenia(ordinal, a.tekst)) {
            const QString number = m.captured(1);
            const QString sep = m.captured(2);
            const QString ending = m.captured(3) + m.captured(4);
            // "5 и ден": a number, a blank and the word "и".
            if (sep.size() == 1 && sep != QLatin1String("-") && m.captured(3) == QStringLiteral("и"))
                continue;
            const QString right = poredno(number, ending);
            QString form;
            // A plain hyphen is already an accepted joint, so an empty answer from poredno leaves
            // nothing to report. Without it the joint itself is the finding: for "5ти ден" an
            // empty answer still gives the form "5-ти".
            if (sep == QLatin1String("-")) {
                if (right.isEmpty())
                    continue;
                form = right;
            } else {
                form = right.isEmpty() ? number + u'-' + ending : right;
            }
            dobavi(k, QStringLiteral("Поредно числително"), QString::fromUtf16(kGreshka), a.mesto,
                   QStringLiteral("„%1“ → „%2“: %3").arg(m.captured(0), form, izvadka(a.tekst, m, 40)));
        }
        for (const QRegularExpressionMatch &m : vsichkiSavpadenia(count, a.tekst)) {
            dobavi(k, QStringLiteral("Дробна бройка"), QString::fromUtf16(kGreshka), a.mesto,
                   QStringLiteral("„%1“: %2").arg(m.captured(0), izvadka(a.tekst, m, 40)));
        }
    }
}

void proveriDesetichnaTochka(Kontekst &k)
{
    // The lookbehind stops a match from starting inside a longer dotted number: in "1.2.3 м" the
    // tail "2.3 м" is not taken, while "12.5 м2" is.
    const QRegularExpression decimal = izraz(
        QStringLiteral("(?<![\\d.])\\d+\\.\\d{1,3}\\s*(?:м2|м3|м²|м³|м\\b|кг|т\\b|тона|л\\b|м\\.л\\.)"));
    // A number after an act, an article, a point, a standard or "№" is a
    // reference, not a quantity.
    const QRegularExpression reference = izraz(QStringLiteral("(Наредба|чл\\.|ал\\.|т\\.|БДС|EN|№)\\s*$"));
    for (const int i : std::as_const(k.skanirani)) {
        const Abzac &a = k.docx.abzaci.at(i);
        for (const QRegularExpressionMatch &m : vsichkiSavpadenia(decimal, a.tekst)) {
            // Only the text before the match is tested, and the pattern is tied to its end, so "т.
            // 2.5 м" is skipped but an article cited earlier in the sentence excuses nothing.
            if (reference.match(a.tekst.left(m.capturedStart())).hasMatch())
                continue;
            dobavi(k, QStringLiteral("Десетична точка"), QString::fromUtf16(kVnimanie), a.mesto,
                   QStringLiteral("„%1“ → запетая: %2").arg(m.captured(0), izvadka(a.tekst, m, 30)));
        }
    }
}

} // namespace tp::p5
