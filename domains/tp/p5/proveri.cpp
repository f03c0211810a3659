/*
 * Runs the check over one proposal: the DOCX is read first, the checks then append to one shared
 * context, and its findings are moved into the result.
 */
#include "domains/tp/p5/kontekst.h"

#include <algorithm>

namespace tp::p5 {

int Rezultat::greshki() const
{
    return int(std::count_if(nahodki.cbegin(), nahodki.cend(),
                             [](const Nahodka &n) { return n.greshka(); }));
}

int Rezultat::vnimanie() const
{
    // Whatever is not an error counts as a warning, so the two counts add up to the number of
    // findings.
    return int(nahodki.size()) - greshki();
}

void dobavi(Kontekst &k, const QString &vid, const QString &tezhest, const QString &kade,
            const QString &tekst)
{
    k.nahodki.append(Nahodka{vid, tezhest, kade, tekst});
}

Rezultat proveri(const Vhod &vhod)
{
    Rezultat rezultat;
    Kontekst k;
    k.vhod = &vhod;
    k.grafik = vhod.grafik;
    k.imaGrafik = !vhod.grafik.isEmpty();
    chetiDocx(vhod.docx, &k.docx);
    // An unreadable package ends the run here, with the reason and no findings.
    if (!k.docx.greshkaTekst.isEmpty()) {
        rezultat.greshkaDocx = k.docx.greshkaTekst;
        return rezultat;
    }
    for (const QString &name : vhod.svoi)
        k.svoiMalki.append(name.toLower());
    // Every record but the table-of-contents entries.
    for (int i = 0; i < k.docx.abzaci.size(); ++i) {
        if (!k.docx.abzaci.at(i).tocStil)
            k.skanirani.append(i);
    }
    proveriOboznachenia(k);
    rezultat.nahodki = std::move(k.nahodki);
    return rezultat;
}

} // namespace tp::p5
