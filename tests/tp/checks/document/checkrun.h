#pragma once
#include "domains/tp/checks/document/context.h"
#include "support/docxpaket.h"

#include <QStringList>

#include <functional>

// Running one check of the whole-proposal check on a context built for the
// test: from paragraph records made by hand, or from a package read by the
// real extraction. Findings are compared as "vid | tezhest | kade | tekst".
namespace p5test {

using Proverka = std::function<void(tp::p5::Kontekst &)>;

inline tp::p5::Abzac abzac(const QString &tekst, const QString &mesto = QStringLiteral("текст"),
    const QString &chast = QStringLiteral("word/document.xml"), bool vTablica = false,
    const QString &stil = {})
{
    tp::p5::Abzac a;
    a.tekst = tekst;
    a.mesto = mesto;
    a.chast = chast;
    a.vTablica = vTablica;
    a.stil = stil;
    a.tocStil = stil.toLower().startsWith(QLatin1String("toc"));
    return a;
}

// A heading record of the body.
inline tp::p5::Abzac zaglavie(const QString &tekst, int nivo)
{
    return abzac(tekst, QStringLiteral("текст"), QStringLiteral("word/document.xml"), false,
        QStringLiteral("Heading%1").arg(nivo));
}

inline QStringList redove(const QList<tp::p5::Nahodka> &nahodki)
{
    QStringList out;
    for (const tp::p5::Nahodka &n : nahodki)
        out << QStringList { n.vid, n.tezhest, n.kade, n.tekst }.join(QStringLiteral(" | "));
    return out;
}

// The context of a run as the driver makes it, around the given extraction:
// every record but the contents entries scanned.
inline void pripravi(tp::p5::Kontekst &k, const tp::p5::Vhod &vhod, QStringList &notes)
{
    k.vhod = &vhod;
    k.grafik = vhod.grafik;
    k.imaGrafik = !vhod.grafik.isEmpty();
    k.chetec.vanshenChetec = vhod.chetec;
    k.chetec.preduprezhdenia = &notes;
    k.belezhki = &notes;
    for (int i = 0; i < k.docx.abzaci.size(); ++i) {
        if (!k.docx.abzaci.at(i).tocStil)
            k.skanirani.append(i);
    }
    k.srok = tp::p5::srokNaProverkata(vhod, k.grafik);
}

// Runs one check on the given records and pictures; the notes go to `notes`
// when given.
inline QStringList run(const Proverka &check, const QList<tp::p5::Abzac> &abzaci,
    const tp::p5::Vhod &vhod = {}, QStringList *notes = nullptr,
    const QList<tp::p5::Snimka> &snimki = {})
{
    tp::p5::Kontekst k;
    k.docx.abzaci = abzaci;
    k.docx.snimki = snimki;
    QStringList runNotes;
    pripravi(k, vhod, runNotes);
    check(k);
    if (notes)
        *notes = runNotes;
    return redove(k.nahodki);
}

inline QStringList run(const Proverka &check, const QString &text, const tp::p5::Vhod &vhod = {},
    QStringList *notes = nullptr)
{
    return run(check, { abzac(text) }, vhod, notes);
}

// Runs one check on the package as the extraction reads it.
inline QStringList runDocx(
    const Proverka &check, const docxpaket::Docx &docx, const tp::p5::Vhod &vhod = {})
{
    tp::p5::Kontekst k;
    tp::p5::chetiDocxBajtove(docx.paket(), &k.docx);
    QStringList notes;
    pripravi(k, vhod, notes);
    check(k);
    return redove(k.nahodki);
}

// A paragraph with a contents field, for a package that the form check
// should find complete.
inline QString sadarzhanie()
{
    return docxpaket::pRuns(docxpaket::slozhnoPole(QStringLiteral(" TOC \\o \"1-3\" \\h ")));
}

inline QString line(const QString &vid, const char16_t *tezhest, const QString &tekst,
    const QString &kade = QStringLiteral("текст"))
{
    return QStringList { vid, QString::fromUtf16(tezhest), kade, tekst }.join(
        QStringLiteral(" | "));
}

} // namespace p5test
