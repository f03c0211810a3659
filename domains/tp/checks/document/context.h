#pragma once
#include "domains/tp/checks/document/orderfiles.h"
#include "domains/tp/checks/document/docxtext.h"
#include "domains/tp/checks/document/p5.h"

// The state of one run of the whole-proposal check, passed to every check.
namespace tp::p5 {

struct Kontekst
{
    const Vhod *vhod = nullptr;
    DocxTekst docx;
    Chetec chetec;          // the run's reader of the order's files
    QList<Nahodka> nahodki;
    QJsonObject grafik;
    bool imaGrafik = false;
    QStringList svoiMalki;  // the own names in lower case
    QStringList chuzhdi;    // the foreign names that overlap no own name
    QList<int> skanirani;   // records the paragraph checks read: all but contents entries
    std::optional<int> srok; // the execution deadline in days
    QStringList *belezhki = nullptr; // the result's notes about the run
};

// Appends a note about the run to the result (nothing without one).
void belezhka(Kontekst &k, const QString &tekst);

// Appends one finding; every check makes its findings through this alone.
void dobavi(Kontekst &k, const QString &vid, const QString &tezhest, const QString &kade,
            const QString &tekst);

// The foreign names to search: blank entries and those that contain an own
// name or lie inside one (any case) left out, the rest as given, in order.
[[nodiscard]] QStringList chuzhdiZaTarsene(const QStringList &chuzhdi, const QStringList &svoiMalki);

// The deadline in days: the input's own, else the schedule's "srok_dni" cut
// toward zero when it is set, else none.
[[nodiscard]] std::optional<int> srokNaProverkata(const Vhod &vhod, const QJsonObject &grafik);

// Names of other orders in the text ("Чуждо име").
void proveriChuzhdi(Kontekst &k);
// Bracketed designations of the base texts left in the proposal
// ("Обозначение от базата").
void proveriOboznachenia(Kontekst &k);
// Towns, villages and municipalities that are not among the own names,
// each once ("Населено място/община").
void proveriSelishta(Kontekst &k);

// The checks further down the driver's table, in its order.
void proveriSvoistva(Kontekst &k);
void proveriAzbuki(Kontekst &k);
void proveriPoredniIDrobni(Kontekst &k);
void proveriDesetichnaTochka(Kontekst &k);
void proveriKategoria(Kontekst &k);
void proveriVazlagane(Kontekst &k);
void proveriObem(Kontekst &k);
void proveriZabraneni(Kontekst &k);
void proveriOstatatsi(Kontekst &k);
void proveriNadpisi(Kontekst &k);
void proveriSrokove(Kontekst &k);
void proveriMashini(Kontekst &k);
void proveriAkti(Kontekst &k, Rezultat &rezultat);
void proveriFormat(Kontekst &k);
void proveriTehnologii(Kontekst &k);
void proveriStruktura(Kontekst &k);
void proveriChisla(Kontekst &k, const QList<int> &tyalo, std::optional<int> srok, const QStringList &stari);

} // namespace tp::p5
