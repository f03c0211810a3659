/*
 * Lays out each sheet of a workbook as a plain grid of QVariant rows starting at A1. xlsxRedove
 * reads the file and passes on its error; xlsxRedoveKniga walks the sheets in order, and they draw
 * on one shared budget of values, so early large sheets can shorten later ones.
 */
#include "domains/tp/schedule/reader/xlsxrows.h"

#include <algorithm>

namespace tp::g5 {

// Helpers in a namespace of their own: the unity build joins the library's
// sources into one translation unit.
namespace xrd {

QVariant stoinost(const XlsxKletka &k)
{
    switch (k.vid) {
    case VidKletka::Tekst:
        return k.tekst;
    case VidKletka::Cialo:
        return QVariant::fromValue<qlonglong>(celo64(k.chislo));
    case VidKletka::Realno:
        return k.chislo;
    case VidKletka::Logichesko:
        return k.chislo != 0;
    case VidKletka::DataChas:
        return k.data_chas;
    case VidKletka::Prazna:
        break;
    }
    return {};
}

// The sheet's grid within `budget` values, which it lessens by what it takes.
XlsxRedoveList redove(const XlsxList &list, qint64 &budget)
{
    XlsxRedoveList out;
    const int koloni = list.posledna_kolona;
    if (koloni < 1 || list.posleden_red < 1)
        return out;
    const qint64 granica = std::min(kMaxStoinostiList, budget);
    // Only whole rows are taken: 100 values left and 30 columns give 3 rows and leave 10. Empty
    // positions count too, since the grid stores them as invalid variants.
    const int redoveBroi = int(std::min<qint64>(list.posleden_red, granica / koloni));
    budget -= qint64(redoveBroi) * koloni;
    out.reserve(redoveBroi);
    for (int r = 1; r <= redoveBroi; ++r) {
        QList<QVariant> red(koloni);
        for (int c = 1; c <= koloni; ++c) {
            const auto k = list.kletki.constFind(kluchKletka(r, c));
            if (k != list.kletki.constEnd())
                red[c - 1] = stoinost(*k);
        }
        out.append(red);
    }
    return out;
}

} // namespace xrd

QList<XlsxRedoveList> xlsxRedoveKniga(const XlsxKniga &kniga)
{
    QList<XlsxRedoveList> out;
    out.reserve(kniga.listove.size());
    qint64 budget = kMaxStoinostiKniga;
    // Each sheet adds an entry, if need be an empty one, so indexes match those of listove.
    for (const XlsxList &list : kniga.listove)
        out.append(xrd::redove(list, budget));
    return out;
}

QList<XlsxRedoveList> xlsxRedove(const QString &path, QString *error)
{
    const XlsxKniga kniga = chetiKniga(path);
    if (!kniga.greshka.isEmpty()) {
        // `error` may be null, and is left untouched on success.
        if (error)
            *error = kniga.greshka;
        return {};
    }
    return xlsxRedoveKniga(kniga);
}

} // namespace tp::g5
