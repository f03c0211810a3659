#pragma once
#include <QList>
#include <QString>

class OrderStore;

// The base variants that the stored proposal map gives one chapter.
namespace tp {

struct IztochnikPoKarta
{
    qint64 baza = 0; // the variant number, at least 1
    QString tema;    // the title of the first map topic that names it
};

// The "база" sources of chapter N by the stored map "tp/karta": the last map
// chapter whose "изискване" is N, else the N-th chapter when it has no
// requirement number. Each variant once, in map order. Empty without a
// store, for N below 1, or when the map has no such chapter.
[[nodiscard]] QList<IztochnikPoKarta> iztochniciPoKartata(const OrderStore *store,
                                                          const QString &orderId, int chapter);

} // namespace tp

Q_DECLARE_TYPEINFO(tp::IztochnikPoKarta, Q_RELOCATABLE_TYPE);
