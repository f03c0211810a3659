#pragma once
#include "domains/tp/p5/docxtekst.h"
#include "domains/tp/p5/p5.h"

// The state of one run of the whole-proposal check, passed to every check.
namespace tp::p5 {

struct Kontekst
{
    const Vhod *vhod = nullptr;
    DocxTekst docx;
    QList<Nahodka> nahodki;
    QJsonObject grafik;
    bool imaGrafik = false;
    QStringList svoiMalki; // the own names in lower case
    QList<int> skanirani;  // indexes of the records the paragraph checks read
};

// Appends one finding; every check makes its findings through this alone.
void dobavi(Kontekst &k, const QString &vid, const QString &tezhest, const QString &kade,
            const QString &tekst);

// Bracketed designations of the base texts left in the proposal
// ("Обозначение от базата").
void proveriOboznachenia(Kontekst &k);

} // namespace tp::p5
