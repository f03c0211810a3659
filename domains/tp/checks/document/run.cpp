/*
 * Runs the document check from input to result: proveri reads the document, prepares a shared
 * Kontekst, calls the individual checks on it and moves the collected findings out. Findings are
 * gathered through dobavi and notes through belezhka. Some checks run only when the input or the
 * schedule gives them something to compare. The context points into the input and the result, so
 * it is good only during the call.
 */
#include "domains/tp/checks/document/context.h"
#include "domains/tp/checks/document/text.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tp::p5 {

int Rezultat::greshki() const
{
    return int(std::count_if(nahodki.cbegin(), nahodki.cend(),
                             [](const Nahodka &n) { return n.greshka(); }));
}

int Rezultat::vnimanie() const
{
    // Whatever isn't an error counts as a warning, so the two numbers add up to the size of
    // nahodki.
    return int(nahodki.size()) - greshki();
}

void belezhka(Kontekst &k, const QString &tekst)
{
    if (k.belezhki)
        k.belezhki->append(tekst);
}

void dobavi(Kontekst &k, const QString &vid, const QString &tezhest, const QString &kade,
            const QString &tekst)
{
    k.nahodki.append(Nahodka{vid, tezhest, kade, tekst});
}

QStringList chuzhdiZaTarsene(const QStringList &chuzhdi, const QStringList &svoiMalki)
{
    QStringList out;
    for (const QString &name : chuzhdi) {
        if (name.trimmed().isEmpty())
            continue;
        // Names are compared both ways and as parts: an own "абв" drops both "аб" and "абвг". The
        // own names have to arrive in lower case.
        const QString lower = name.toLower();
        const bool own = std::any_of(svoiMalki.cbegin(), svoiMalki.cend(), [&lower](const QString &o) {
            return lower.contains(o) || o.contains(lower);
        });
        if (!own)
            out.append(name);
    }
    return out;
}

// A deadline in the input wins over the schedule's. No deadline at all gives nullopt, while one
// that is present but unusable gives 0.
std::optional<int> srokNaProverkata(const Vhod &vhod, const QJsonObject &grafik)
{
    if (vhod.srokDni)
        return vhod.srokDni;
    if (grafik.isEmpty() || !istinno(grafik, "srok_dni"))
        return std::nullopt;
    const QJsonValue v = grafik.value(QLatin1String("srok_dni"));
    if (!v.isDouble())
        return 0;
    // Cut toward zero; a value past the int range (or NaN) holds no deadline
    // that could be meant.
    const double d = std::trunc(v.toDouble());
    // The condition is negated because NaN fails any ordered comparison; written with > it would
    // let NaN reach the cast.
    if (!(std::fabs(d) <= double(std::numeric_limits<int>::max())))
        return 0;
    return int(d);
}

Rezultat proveri(const Vhod &vhod)
{
    Rezultat rezultat;
    Kontekst k;
    k.vhod = &vhod;
    k.grafik = vhod.grafik;
    k.imaGrafik = !vhod.grafik.isEmpty();
    k.chetec.vanshenChetec = vhod.chetec;
    k.chetec.preduprezhdenia = &rezultat.belezhki;
    k.belezhki = &rezultat.belezhki;

    chetiDocx(vhod.docx, &k.docx);
    // An unreadable document ends the run before any check, with the error text and the notes so
    // far.
    if (!k.docx.greshkaTekst.isEmpty()) {
        rezultat.greshkaDocx = k.docx.greshkaTekst;
        return rezultat;
    }
    for (const QString &name : vhod.svoi)
        k.svoiMalki.append(name.toLower());
    k.chuzhdi = chuzhdiZaTarsene(vhod.chuzhdi, k.svoiMalki);
    for (int i = 0; i < k.docx.abzaci.size(); ++i) {
        if (!k.docx.abzaci.at(i).tocStil)
            k.skanirani.append(i);
    }
    k.srok = srokNaProverkata(vhod, k.grafik);

    if (!k.chuzhdi.isEmpty())
        proveriChuzhdi(k);
    proveriOboznachenia(k);
    if (!vhod.svoi.isEmpty())
        proveriSelishta(k);
    proveriSvoistva(k);
    proveriAzbuki(k);
    proveriPoredniIDrobni(k);
    proveriDesetichnaTochka(k);
    if (!vhod.kategoria.isEmpty())
        proveriKategoria(k);
    if (!vhod.vazlagane.isEmpty())
        proveriVazlagane(k);
    if (vhod.ogranichenieStranici != 0)
        proveriObem(k);
    proveriZabraneni(k);
    proveriOstatatsi(k);
    proveriNadpisi(k);
    proveriSrokove(k);
    if (k.imaGrafik)
        proveriMashini(k);
    proveriAkti(k, rezultat);
    proveriFormat(k);
    proveriTehnologii(k);
    proveriStruktura(k);

    QStringList stari = vhod.stari;
    if (!vhod.osnova.isEmpty())
        stari.append(vhod.osnova);
    proveriChisla(k, abzaciNaTyaloto(k.docx), k.srok, stari);

    // The findings live in the context until here, so an earlier return would lose them.
    rezultat.nahodki = std::move(k.nahodki);
    return rezultat;
}

} // namespace tp::p5
