/*
 * Compares the document's page count with the order's limit, then looks in the scanned paragraphs
 * for stray page numbers and for the contract term "Инженер". The page count comes from a callback
 * in the input and concerns the document as a whole; the other two are judged paragraph by
 * paragraph.
 */
#include "domains/tp/checks/document/context.h"
#include "core/bgcount.h"
#include "domains/tp/checks/document/text.h"

// The page volume against the order's limit, page numbers left over from a
// PDF source, and the FIDIC party "Инженер".
namespace tp::p5 {

void proveriObem(Kontekst &k)
{
    const int limit = k.vhod->ogranichenieStranici;
    // Tested first, so that without a limit the pages are not counted at all.
    if (limit == 0)
        return;
    std::optional<int> pages;
    if (k.vhod->broiStranici)
        pages = k.vhod->broiStranici(k.vhod->docx);
    // A missing callback and a callback without an answer end alike: a warning to count by hand,
    // not a silent pass.
    if (!pages) {
        dobavi(k, QStringLiteral("Обем"), QString::fromUtf16(kVnimanie), QStringLiteral("документ"),
               QStringLiteral("броят на страниците не е определен – провери ръчно"));
        return;
    }
    // The limit itself is allowed: with a limit of 50, 50 pages pass and 51 are an error.
    if (*pages > limit)
        dobavi(k, QStringLiteral("Обем"), QString::fromUtf16(kGreshka), QStringLiteral("документ"),
               QStringLiteral("%1 при ограничение %2 (01, раздел 12)")
                   .arg(bgnum::counted(*pages, QStringLiteral("страница"), QStringLiteral("страници")), QString::number(limit)));
}

void proveriOstatatsi(Kontekst &k)
{
    // Takes the bare word and its two forms with an article; a longer word such as "Инженерен"
    // does not match.
    const QRegularExpression inzhener = izraz(QStringLiteral("(?<![\\wА-Яа-я])Инженер(?:а|ът)?(?![\\wА-Яа-я])"));
    for (const int i : std::as_const(k.skanirani)) {
        const Abzac &a = k.docx.abzaci.at(i);
        const QString t = a.tekst.trimmed();
        // The whole trimmed paragraph must be one to four digits. Table cells are left out, since
        // a lone number is normal there, and so are picture descriptions, which are known only by
        // their place label.
        if (!a.vTablica && a.chast.endsWith(QLatin1String("document.xml")) && savpadaTsyalo(QStringLiteral("\\d{1,4}"), t)
            && !a.mesto.contains(QStringLiteral("алтернативен текст"))) {
            dobavi(k, QStringLiteral("Остатък от източника"), QString::fromUtf16(kGreshka), a.mesto,
                   QStringLiteral("абзац само с число „%1“ – номер на страница от PDF").arg(t));
        }
        for (const QRegularExpressionMatch &m : vsichkiSavpadenia(inzhener, a.tekst)) {
            dobavi(k, QStringLiteral("Термин по ФИДИК"), QString::fromUtf16(kVnimanie), a.mesto,
                   QStringLiteral("„%1“ – само при договор по ФИДИК; при договор по ЗУТ – строителният "
                                  "надзор/Възложителят: %2")
                       .arg(m.captured(0), izvadka(a.tekst, m, 40)));
        }
    }
}

} // namespace tp::p5
