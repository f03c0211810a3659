/*
 * Checks the technology section against the schedule in two ways. proveriPozicii reduces each work
 * row to a few telling word roots and looks for a paragraph that shares enough of them; rows left
 * without one become findings. proveriVidoveBezBlok looks for each kind of work from vidoveRaboti
 * in the row names and then in the subheadings. Both read the prepared Struktura and write only
 * findings, so their order does not matter.
 */
#include "domains/tp/checks/document/context.h"
#include "domains/tp/checks/document/roots.h"
#include "domains/tp/checks/document/stages.h"
#include "domains/tp/checks/document/text.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <QHash>
#include <QSet>

// The technology must cover every position of the bill (the schedule's work
// rows) with a paragraph of its own, and give every kind of work of the
// schedule a heading of its own.
namespace tp::p5 {

namespace {

constexpr int kKluchoviKoreni = 5;    // roots of a row that a paragraph is matched on
constexpr double kSilnoSavpadenie = 0.8; // share of the key roots of a strong match
constexpr int kSilniZaIzbroyavane = 2; // more strong matches than this may be a mere listing
constexpr double kZnaciNaPozicia = 150; // characters per position below which it is a listing
constexpr int kImeVNahodka = 90;

struct Pozicia
{
    QSet<QString> koreni; // the key roots
    // Never more than the number of key roots, so that a row with a single root can still be
    // covered.
    qsizetype nuzhni = 0; // how many of them a paragraph must contain
};

} // namespace

QString bezPozNomer(const QString &ime)
{
    QString s = ime;
    // Removes a leading label, so "поз. 12: Изкоп" gives "Изкоп" and the numbering does not take
    // part in the matching.
    s.replace(izraz(QStringLiteral("^поз\\.\\s*\\d+[.:]?\\s*")), QString());
    return s;
}

void proveriPozicii(Kontekst &k, const Struktura &s)
{
    if (s.listni.isEmpty())
        return;

    QList<QSet<QString>> koreniNaRed;
    QHash<QString, int> chestota;
    for (const int r : s.rabotni) {
        koreniNaRed.append(korenMnozhestvo(bezPozNomer(imeNaRed(s.redove.at(r)))));
        // Each row's roots are a set, so this counts the rows that use a root, not how often it
        // occurs.
        for (const QString &koren : std::as_const(koreniNaRed.last()))
            ++chestota[koren];
    }

    QList<QSet<QString>> abzaci;
    abzaci.reserve(s.tehnologichenTekst.size());
    for (const QString &t : s.tehnologichenTekst)
        abzaci.append(korenMnozhestvo(t));

    std::map<qint64, Pozicia> pozicii;
    for (qsizetype i = 0; i < s.rabotni.size(); ++i) {
        QStringList spisak(koreniNaRed.at(i).cbegin(), koreniNaRed.at(i).cend());
        if (spisak.isEmpty())
            continue;
        // A QSet has no fixed order. Sorting by text first and then stably by weight makes ties
        // fall the same way in each run, and with them the choice of key roots.
        std::sort(spisak.begin(), spisak.end());
        // Roots that few rows share come first, as they tell one position from another; among
        // equally rare ones the longer come first.
        std::stable_sort(spisak.begin(), spisak.end(), [&chestota](const QString &a, const QString &b) {
            const int fa = chestota.value(a);
            const int fb = chestota.value(b);
            if (fa != fb)
                return fa < fb;
            return a.size() > b.size();
        });
        spisak = spisak.mid(0, kKluchoviKoreni);
        const qsizetype n = spisak.size();
        // About 60 percent of the key roots, at least two, but no more than there are: 5 roots
        // need 3, 4 and 3 need 2, 2 need both and 1 needs itself.
        const qsizetype nuzhni
            = std::min<qsizetype>(n, std::max<qsizetype>(2, qsizetype(std::lround(0.6 * double(n)))));
        // Keyed by the row's number, so of two rows with the same number the later one's roots
        // count for both.
        pozicii[nomerNaRed(s.redove.at(s.rabotni.at(i)))]
            = Pozicia { QSet<QString>(spisak.cbegin(), spisak.cend()), nuzhni };
    }

    // All positions start as uncovered and paragraphs strike them off. A row without any roots was
    // skipped above, so it is not in this set and is not reported.
    QSet<qint64> nepokriti;
    for (const auto &[kluch, p] : pozicii)
        nepokriti.insert(kluch);
    for (qsizetype a = 0; a < abzaci.size(); ++a) {
        QList<qint64> savpadnati;
        int silni = 0;
        for (const auto &[kluch, p] : pozicii) {
            const qsizetype shared = obshtiKoreni(p.koreni, abzaci.at(a));
            if (shared < p.nuzhni)
                continue;
            savpadnati.append(kluch);
            // With 5 key roots, 4 shared make a strong match (0.8) and 3 only an ordinary one.
            if (double(shared) / double(p.koreni.size()) >= kSilnoSavpadenie)
                ++silni;
        }
        if (savpadnati.isEmpty())
            continue;
        // A paragraph that only lists several positions covers none of them.
        if (silni > kSilniZaIzbroyavane
            && double(s.tehnologichenTekst.at(a).size()) / silni < kZnaciNaPozicia)
            continue;
        // Weak and strong matches cover alike. A listing was passed over before this point with
        // all its matches: 3 strong ones in 400 characters give about 133 each, under 150, while
        // 450 characters would count.
        for (const qint64 kluch : std::as_const(savpadnati))
            nepokriti.remove(kluch);
    }

    const QString myasto = s.tehnologia.isEmpty()
        ? QStringLiteral("документ (няма заглавие „технология“ до ниво 3)")
        : QStringLiteral("раздел „технология“");
    // Goes through the rows again, not the map, so that findings follow the schedule's order.
    for (const int r : s.rabotni) {
        const QJsonObject &red = s.redove.at(r);
        if (!nepokriti.contains(nomerNaRed(red)))
            continue;
        dobavi(k, QStringLiteral("Позиция от КСС без технология"), QString::fromUtf16(kGreshka),
            myasto,
            QStringLiteral("№ %1 „%2“ – няма абзац с технологията ѝ (01, правило 1: технологията "
                           "обхваща ВСИЧКИ позиции от КСС)")
                .arg(pyTekst(red.value(QLatin1String("id"))), kratko(imeNaRed(red), kImeVNahodka)));
    }
}

void proveriVidoveBezBlok(Kontekst &k, const Struktura &s)
{
    // Without a technology section every kind would be reported as missing its heading.
    if (s.rabotni.isEmpty() || s.tehnologia.isEmpty())
        return;
    QStringList imena;
    for (const int r : s.rabotni)
        imena.append(imeNaRed(s.redove.at(r)));
    // The names are searched as one text, so a kind is looked for once however many rows mention
    // it.
    const QString grafik = imena.join(QLatin1Char(' ')).toLower();
    QStringList podzaglavia;
    for (const Zaglavie &z : s.zaglavia) {
        // Only headings from level 2 down count as a block of their own; a chapter title that
        // names a kind does not.
        if (z.nivo >= 2 && s.vTehnologia(z.abzac))
            podzaglavia.append(z.tekst);
    }
    for (const auto &[vid, shablon] : vidoveRaboti()) {
        // Kinds that the schedule does not mention need no heading.
        if (!imaSavpadenie(shablon, grafik, true))
            continue;
        // The same pattern serves both searches, so a heading may use another form of the word
        // than the schedule does.
        const bool blok = std::any_of(podzaglavia.cbegin(), podzaglavia.cend(),
            [&shablon](const QString &z) { return imaSavpadenie(shablon, z, true); });
        if (!blok)
            dobavi(k, QStringLiteral("Вид работа без блок"), QString::fromUtf16(kGreshka),
                QStringLiteral("раздел „технология“"),
                QStringLiteral("„%1“ (в графика) няма собствено заглавие в технологията – само "
                               "споменаване не стига (04, раздел 4)")
                    .arg(vid));
    }
}

} // namespace tp::p5
