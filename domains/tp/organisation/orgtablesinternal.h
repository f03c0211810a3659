#pragma once
#include "domains/tp/organisation/orgtables.h"

// The machinery shared by the organisation tables: role cells, the deadline
// lookup, the typical cycle and the Markdown rendering.
namespace tp::orgtab {

struct CikalStapka
{
    QString stapka;
    QString srok;
    QString otgovornik;
    QString dokument;
    QString rolya; // "ruk", "kach" or "bez"
};

// The expert of a role, or the role's fill marker when the order names none.
QString ekspertRuk(const TablicaVhod &in);
QString ekspertKach(const TablicaVhod &in);
QString ekspertBez(const TablicaVhod &in);

// The first contract deadline whose context matches `key` and not `exclude`,
// as "срок (чл. N от договора)"; else `fallback` or the deadline fill marker.
QString nameriSrok(
    const TablicaVhod &in, const QString &key, const QString &fallback, const QString &exclude);

QString markdownRed(const QStringList &cells);
QString markdownTablica(
    const QString &title, const QStringList &header, const QList<QStringList> &rows);

// The first character upper-cased; a fill marker stays as it is.
QString glavna(const QString &text);

QList<CikalStapka> stapkiNaCikala(const TablicaVhod &in);
QString cikalTablica(const TablicaVhod &in, const QList<CikalStapka> &steps);
QString okuTablica(const TablicaVhod &in, const QList<CikalStapka> &steps);
QString komunikaciaTablica(const TablicaVhod &in);

} // namespace tp::orgtab
