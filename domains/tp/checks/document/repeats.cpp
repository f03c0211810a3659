/*
 * Runs two separate checks on the document structure, both giving warnings. The first counts long
 * body paragraphs by their text with whitespace evened out and reports those that recur. The
 * second takes each matching stage heading and looks for a position heading inside its section.
 */
#include "domains/tp/checks/document/context.h"
#include "domains/tp/checks/document/stages.h"
#include "domains/tp/checks/document/text.h"

#include <QHash>

// A long paragraph pasted into every place instead of being written for it,
// and stage headings under which no position heading describes the works.
namespace tp::p5 {

namespace {

constexpr int kDalagAbzac = 150;
constexpr int kPovtorenia = 3;
constexpr int kIzvadka = 90;
constexpr int kNaiDalbokEtap = 3;
constexpr int kEtapVMyasto = 60;

} // namespace

void proveriPovtorenia(Kontekst &k, const Struktura &s)
{
    const QRegularExpression prazno = izraz(QStringLiteral("\\s+"));
    QHash<QString, int> broi;
    // Keeps the order of first appearance, which the hash does not, so the findings come out in
    // document order.
    QStringList kluchove;
    for (const int i : s.tyalo) {
        const QString &tekst = k.docx.abzaci.at(i).tekst;
        if (tekst.size() < kDalagAbzac)
            continue;
        const QString kluch = QString(tekst).replace(prazno, QStringLiteral(" ")).trimmed();
        // A new key starts at zero, so the result is 1 only at the first sighting and each text is
        // listed once.
        if (++broi[kluch] == 1)
            kluchove.append(kluch);
    }
    for (const QString &kluch : std::as_const(kluchove)) {
        const int n = broi.value(kluch);
        if (n >= kPovtorenia)
            dobavi(k, QStringLiteral("Повтарящ се абзац"), QString::fromUtf16(kVnimanie), QStringLiteral("документ"),
                QStringLiteral("%1 пъти: „%2…“ – пишете за всяко място конкретно").arg(n).arg(kluch.left(kIzvadka)));
    }

    const QString etap = QStringLiteral("ЕТАП\\s+I(?!I)|ЕТАП\\s+III|ПЪРВИ ЕТАП|ЗАКЛЮЧИТЕЛЕН ЕТАП|ЦЯЛОСТН");
    const QRegularExpression pozicia = izraz(QStringLiteral("\\s*Позиция\\s+\\d+"));
    for (int j = 0; j < s.zaglavia.size(); ++j) {
        const Zaglavie &z = s.zaglavia.at(j);
        if (z.nivo > kNaiDalbokEtap || !imaSavpadenie(etap, z.tekst, true))
            continue;
        const int kray = krayNaRazdel(s.zaglavia, j, s.kray);
        bool ima = false;
        // Headings of any level count if they lie strictly after the stage heading and before the
        // section's end. The match is anchored, so „Позиция 3“ must open the heading, apart from
        // leading spaces.
        for (const Zaglavie &v : s.zaglavia) {
            ima = ima
                || (v.abzac > z.abzac && v.abzac < kray
                    && pozicia.match(v.tekst, 0, QRegularExpression::NormalMatch,
                           QRegularExpression::AnchorAtOffsetMatchOption).hasMatch());
        }
        if (!ima)
            dobavi(k, QStringLiteral("Етап без позиции"), QString::fromUtf16(kVnimanie),
                QStringLiteral("заглавие „%1“").arg(z.tekst.left(kEtapVMyasto)),
                QStringLiteral("няма „Позиция N – …“ за дейностите на етапа (planko.py pozicii – 04, раздел 2)"));
    }
}

} // namespace tp::p5
