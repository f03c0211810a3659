/*
 * Recovers the order and numbering of rows by building several candidate orders and scoring each
 * against its own links. The levels are first shifted so that the smallest is 0 and turned into
 * one tree, which all tries share. Each try walks that tree, copies the rows with new ids and
 * levels, and adds up how well the link lags agree with the day numbers. The highest score wins,
 * with a fixed preference on a tie.
 */
#include "domains/tp/schedule/reader/roworder.h"

#include "domains/tp/schedule/reader/numbers.h"

#include <QHash>

#include <algorithm>
#include <tuple>
#include <utility>

namespace tp::g5 {

// Helpers in a namespace of their own: the unity build joins the library's
// sources into one translation unit.
namespace rvz {

// Children are indexes into the node list, not row positions: node i + 1 stands for row i. The
// root sits at index 0 with level -1, just under the smallest row level.
struct Vazel
{
    int red = -1; // position in the input; -1 for the root
    int nivo = -1;
    QList<int> deca;
};

struct Opit
{
    qint64 tochki = 0;
    bool obraten = false;
    bool koren = false; // the first row is the project row, numbered 0
    QList<SurovRed> redove;
};

// `stek` holds the open path from the root to the latest row. Popping the nodes of the same or a
// deeper level leaves the nearest earlier row with a smaller level as parent, or the root, which
// stays on the stack. Levels 0, 2, 1 make both later rows children of the first.
QList<Vazel> struktura(const QList<SurovRed> &rows)
{
    QList<Vazel> v;
    v.reserve(rows.size() + 1);
    v.append(Vazel{});
    QList<int> stek{0};
    for (int i = 0; i < rows.size(); ++i) {
        v.append(Vazel{i, rows.at(i).nivo, {}});
        const int nov = int(v.size()) - 1;
        while (stek.size() > 1 && v.at(stek.last()).nivo >= rows.at(i).nivo)
            stek.removeLast();
        v[stek.last()].deca.append(nov);
        stek.append(nov);
    }
    return v;
}

// Parents before their children; siblings last to first when `obraten`.
// Walked with a stack of its own: an outline may be as deep as it is long.
QList<int> red(const QList<Vazel> &v, bool obraten)
{
    QList<int> out;
    out.reserve(v.size() - 1);
    QList<int> stek;
    const auto slozhiDeca = [&](int vazel) {
        const QList<int> &d = v.at(vazel).deca;
        // Pushed so that the first to visit comes off the stack first.
        if (obraten) {
            for (int c : d)
                stek.append(c);
        } else {
            for (qsizetype i = d.size() - 1; i >= 0; --i)
                stek.append(d.at(i));
        }
    };
    slozhiDeca(0);
    while (!stek.isEmpty()) {
        const int n = stek.takeLast();
        out.append(v.at(n).red);
        slozhiDeca(n);
    }
    return out;
}

// Day numbers count both ends, so under FS without lag a predecessor ending on day 10 fits a start
// on day 11: 11 - 10 - 1 = 0. The caller must make sure that all four days are set. A type other
// than FS, SS or FF is measured from the predecessor's start to this row's end.
bool tochenIHlabav(const SurovRed &s, const SurovRed &p, const SurovaVrazka &l, bool *hlabav)
{
    const qint64 L = truncatedDays(l.lag_dni);
    const qint64 sn = *s.den_nachalo, sk = *s.den_krai, pn = *p.den_nachalo, pk = *p.den_krai;
    // A zero-day row under FS is exact only when its end also matches: predecessor end 10 and lag
    // 0 need start 11 and end 10. It counts as loosely met whatever its days.
    const bool zhalon = s.dni && *s.dni == 0;
    if (l.tip == u"FS") {
        *hlabav = zhalon || sn >= pk + L;
        return sn - pk - 1 == L && (!zhalon || sk - pk == L);
    }
    if (l.tip == u"SS") {
        *hlabav = sn >= pn + L;
        return sn - pn == L;
    }
    if (l.tip == u"FF") {
        *hlabav = sk >= pk + L;
        return sk - pk == L;
    }
    *hlabav = sk >= pn + L;
    return sk - pn + 1 == L;
}

// An exact link earns 3, a loosely met one 1, and a missed one costs 1. A link to an unknown
// number or to the row itself costs 2, and a link lacking a day on either side counts for nothing.
qint64 tochki(const QList<SurovRed> &rows)
{
    QHash<int, int> pos;
    for (int i = 0; i < rows.size(); ++i)
        pos.insert(rows.at(i).id, i);
    qint64 t = 0;
    for (const SurovRed &s : rows) {
        for (const SurovaVrazka &l : s.vrazki) {
            const auto p = pos.constFind(l.id);
            if (p == pos.constEnd() || l.id == s.id) {
                t -= 2;
                continue;
            }
            const SurovRed &pr = rows.at(*p);
            if (!s.den_nachalo || !s.den_krai || !pr.den_nachalo || !pr.den_krai)
                continue;
            bool hlabav = false;
            const bool tochen = tochenIHlabav(s, pr, l, &hlabav);
            t += tochen ? 3 : (hlabav ? 1 : -1);
        }
    }
    return t;
}

Opit opit(const QList<SurovRed> &rows, const QList<Vazel> &v, bool obraten, bool koren)
{
    Opit o;
    o.obraten = obraten;
    o.koren = koren;
    const QList<int> poredak = red(v, obraten);
    o.redove.reserve(poredak.size());
    for (int p = 0; p < poredak.size(); ++p) {
        SurovRed r = rows.at(poredak.at(p));
        // The new id must be set before scoring, because links look up their predecessor by it.
        // With a project row the ids run from 0 and levels stay; otherwise ids start at 1 and each
        // level moves one deeper.
        r.id = koren ? p : p + 1;
        r.nivo = koren ? r.nivo : r.nivo + 1;
        o.redove.append(std::move(r));
    }
    o.tochki = tochki(o.redove);
    return o;
}

} // namespace rvz

QList<SurovRed> vazstanoviRed(QList<SurovRed> rows, QStringList *warnings)
{
    using namespace rvz;
    if (rows.isEmpty())
        return rows;
    const int d = std::min_element(rows.cbegin(), rows.cend(), [](const SurovRed &a, const SurovRed &b) {
                      return a.nivo < b.nivo;
                  })->nivo;
    for (SurovRed &r : rows)
        r.nivo -= d;
    const qsizetype nuli = std::count_if(rows.cbegin(), rows.cend(), [](const SurovRed &r) { return r.nivo == 0; });
    // Only a single top-level row that comes first and has rows under it can be the project row;
    // the walk then puts it first in either direction, so it gets number 0.
    const bool korenVazmozhen = nuli == 1 && rows.first().nivo == 0 && rows.size() >= 2;
    const QList<Vazel> v = struktura(rows);
    QList<Opit> opiti;
    for (const bool obraten : {true, false}) {
        if (korenVazmozhen)
            opiti.append(opit(rows, v, obraten, true));
        opiti.append(opit(rows, v, obraten, false));
    }
    // On equal scores the reversed order wins, then the one with a project row. Rows without links
    // score 0 in every try and so come back reversed, without a warning.
    const auto naiDobar = std::max_element(opiti.cbegin(), opiti.cend(), [](const Opit &a, const Opit &b) {
        return std::tuple(a.tochki, a.obraten, a.koren) < std::tuple(b.tochki, b.obraten, b.koren);
    });
    if (warnings && !naiDobar->obraten) {
        warnings->append(QStringLiteral(
            "Excel без колона № – редът НЕ е обърнат (връзките съвпадат с дните при прекия ред)."));
    }
    return naiDobar->redove;
}

} // namespace tp::g5
