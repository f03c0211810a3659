/*
 * Reports mentions of a figure or table whose number has no caption in the document body. The
 * first pass collects caption numbers into two sets, one for figures and one for tables; the
 * second looks up each mention in the matching set. The passes cannot be merged, because a mention
 * may stand before its caption.
 */
#include "domains/tp/checks/document/context.h"
#include "domains/tp/checks/document/stages.h"
#include "domains/tp/checks/document/text.h"

#include <algorithm>

#include <QSet>

// References in the running text to figure and table numbers that no
// caption carries: the assembly renumbers captions, not references.
namespace tp::p5 {

namespace {

constexpr int kKratakNadpis = 120; // a paragraph this long may be a caption without the style
constexpr int kProzorecPredi = 120;
constexpr int kProzorecSled = 60;

bool stilNadpis(const Abzac &a)
{
    return a.stil.toLower().contains(QLatin1String("caption"));
}

} // namespace

void proveriPrepratki(Kontekst &k, const Struktura &s)
{
    const QRegularExpression nadpis = izraz(QStringLiteral(
        "\\s*(Фигура|Фиг\\.?|Таблица|Табл\\.?)\\s*№?\\s*(\\d+[А-Яа-я]?)(?![\\d])"));
    QSet<QString> figuri;
    QSet<QString> tablici;
    for (const int i : s.tyalo) {
        const Abzac &a = k.docx.abzaci.at(i);
        const QRegularExpressionMatch m = nadpis.match(
            a.tekst, 0, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
        if (!m.hasMatch())
            continue;
        // A long paragraph without the caption style that opens with „Фигура 3“ is taken as
        // running text. Counting it as a caption would make its own reference look satisfied.
        if (!stilNadpis(a) && a.tekst.trimmed().size() > kKratakNadpis)
            continue;
        (m.captured(1).startsWith(QStringLiteral("Фиг")) ? figuri : tablici)
            .insert(m.captured(2).toUpper());
    }

    const QRegularExpression prepratka = izraz(
        QStringLiteral("(?<![\\wА-Яа-я])(фиг\\.|фигура|табл\\.|таблица)\\s*№?\\s*(\\d+)([А-Яа-я]?)(?![\\d])"),
        true);
    const QString pravno = QStringLiteral("чл\\.|ал\\.|Наредба|Досегашн|се изменя|се създава");
    for (const int i : s.tyalo) {
        const Abzac &a = k.docx.abzaci.at(i);
        if (stilNadpis(a) || a.vTablica)
            continue;
        for (const QRegularExpressionMatch &m : vsichkiSavpadenia(prepratka, a.tekst)) {
            const bool figura = m.captured(1).toLower().startsWith(QStringLiteral("фиг"));
            // The window is clamped to the paragraph: for a mention at 50 to 58 in a text of 100
            // characters it runs from 0 to 100.
            const qsizetype ot = std::max<qsizetype>(0, m.capturedStart() - kProzorecPredi);
            const qsizetype do_ = std::min<qsizetype>(a.tekst.size(), m.capturedEnd() + kProzorecSled);
            const QString prozorec = a.tekst.mid(ot, do_ - ot);
            // Legal wording nearby suggests that the mention belongs to a cited act, and a letter
            // after the number makes the reading less certain, so either one lowers the error to a
            // warning.
            const QString tezhest = imaSavpadenie(pravno, prozorec) || !m.captured(3).isEmpty()
                ? QString::fromUtf16(kVnimanie)
                : QString::fromUtf16(kGreshka);
            const QString kluch = (m.captured(2) + m.captured(3)).toUpper();
            if ((figura ? figuri : tablici).contains(kluch))
                continue;
            dobavi(k, QStringLiteral("Препратка към фигура/таблица"), tezhest, a.mesto,
                QStringLiteral("„%1“ – няма такъв надпис в документа (номерата се сменят при "
                               "сглобяването; в текста – „схемата по-долу“)")
                    .arg(m.captured(0)));
        }
    }
}

} // namespace tp::p5
