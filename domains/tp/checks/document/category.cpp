#include "domains/tp/checks/document/context.h"
#include "domains/tp/checks/document/text.h"

#include <algorithm>

// The act that puts the construction into use must fit its category: a
// permit for use for I–III, a certificate of commissioning for IV and V,
// none for VI.
namespace tp::p5 {

// Needs k.vhod to be set, as it is read without a test.
void proveriKategoria(Kontekst &k)
{
    const QString &given = k.vhod->kategoria;
    if (given.isEmpty())
        return;
    // " iv " becomes "IV". The value as given is kept for the note at the end; one of blanks alone
    // passes the empty test above and ends there too.
    const QString c = given.toUpper().trimmed();
    const QString vid = QStringLiteral("Категория/въвеждане");
    const auto isOneOf = [&c](std::initializer_list<const char *> values) {
        for (const char *v : values) {
            if (c == QLatin1String(v))
                return true;
        }
        return false;
    };

    // Roman and Arabic numerals are both accepted, here and in the other branches.
    if (isOneOf({"IV", "V", "4", "5"})) {
        // The first pattern leaves out a permit followed by a parenthesis or by "на пътя", which
        // is a different use of the words. The second takes "Акт 16", "обр. 16" and "Протокол обр.
        // № 16"; its closing condition keeps 160 from matching as 16.
        const QStringList patterns{
            QStringLiteral("(?<![\\wА-Яа-я])Разрешение за ползване(?!\\s*(?:\\(|на пътя|на път))"),
            QStringLiteral("(?<![\\wА-Яа-я])(?:Акт|Образец|обр\\.|Протокол\\s*обр\\.)\\s*№?\\s*16(?!\\d)")};
        // The outer loop is over the patterns, so all findings on the permit come before those on
        // form 16, whatever their places.
        for (const QString &pattern : patterns) {
            const QRegularExpression re = izraz(pattern, true);
            for (const int i : std::as_const(k.skanirani)) {
                const Abzac &a = k.docx.abzaci.at(i);
                for (const QRegularExpressionMatch &m : vsichkiSavpadenia(re, a.tekst)) {
                    const qsizetype s = m.capturedStart();
                    // Up to 40 characters are cut out, but only the last eight decide: "или"
                    // directly before the act exempts it, one further back does not. The lower
                    // bound of 0 serves a match near the start of the paragraph.
                    const qsizetype from = std::max<qsizetype>(0, s - 40);
                    // The act named as an alternative ("… или разрешение …").
                    if (a.tekst.mid(from, s - from).toLower().right(8).contains(QStringLiteral("или")))
                        continue;
                    if (otricanie(a.tekst, int(s)))
                        continue;
                    dobavi(k, vid, QString::fromUtf16(kGreshka), a.mesto,
                           QStringLiteral("при %1 категория: „%2“ – само удостоверение за въвеждане в експлоатация "
                                          "(чл. 177, ал. 3 ЗУТ): %3")
                               .arg(c, m.captured(0), izvadka(a.tekst, m, 40)));
                }
            }
        }
    } else if (isOneOf({"I", "II", "III", "1", "2", "3"})) {
        const QRegularExpression re = izraz(QStringLiteral("удостоверение за въвеждане в експлоатация"), true);
        for (const int i : std::as_const(k.skanirani)) {
            const Abzac &a = k.docx.abzaci.at(i);
            for (const QRegularExpressionMatch &m : vsichkiSavpadenia(re, a.tekst)) {
                const qsizetype s = m.capturedStart();
                // Three characters reach an opening parenthesis even when a space or two follow
                // it.
                const qsizetype from = std::max<qsizetype>(0, s - 3);
                // Named in parentheses as an explanation.
                if (a.tekst.mid(from, s - from).contains(u'('))
                    continue;
                if (otricanie(a.tekst, int(s)))
                    continue;
                dobavi(k, vid, QString::fromUtf16(kGreshka), a.mesto,
                       QStringLiteral("при %1 категория се издава Разрешение за ползване (ДНСК): %2")
                           .arg(c, izvadka(a.tekst, m, 40)));
            }
        }
    } else if (isOneOf({"VI", "6"})) {
        // Neither alternatives nor negations are exempted here, so a sentence saying that no such
        // act is needed is reported too; the finding is therefore a warning that asks for a look
        // at the text.
        const QRegularExpression re = izraz(
            QStringLiteral("(?:удостоверение за въвеждане в експлоатация|(?<![\\wА-Яа-я])Разрешение за ползване)"),
            true);
        for (const int i : std::as_const(k.skanirani)) {
            const Abzac &a = k.docx.abzaci.at(i);
            for (const QRegularExpressionMatch &m : vsichkiSavpadenia(re, a.tekst)) {
                dobavi(k, vid, QString::fromUtf16(kVnimanie), a.mesto,
                       QStringLiteral("при VI категория строежът не се въвежда в експлоатация – проверете текста: %1")
                           .arg(izvadka(a.tekst, m, 40)));
            }
        }
    } else {
        // The note tells the reader that a lack of findings does not mean the category was
        // checked.
        belezhka(k, QStringLiteral("ВНИМАНИЕ: --kategoria „%1“ не е разпозната (I, II, III, IV, V или VI) – "
                                   "проверката за категорията не е направена.")
                        .arg(given));
    }
}

} // namespace tp::p5
