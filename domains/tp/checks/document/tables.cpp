#include "domains/tp/checks/document/context.h"
#include "domains/tp/checks/document/machines.h"
#include "domains/tp/checks/document/roots.h"
#include "domains/tp/checks/document/stages.h"
#include "domains/tp/checks/document/text.h"

#include <algorithm>
#include <cmath>

// The proposal's tables one by one: a machinery table names only machines of
// the schedule, none in more pieces than the schedule gives it, and a
// one-cell box says something about this order.
namespace tp::p5 {

namespace {

constexpr int kKletkaVMyasto = 40;
constexpr int kKareVTekst = 80;

void mashiniVTablica(Kontekst &k, const QList<QStringList> &redove, const QHash<QString, double> &grafik,
    const QString &myasto)
{
    if (grafik.isEmpty())
        return;
    QStringList glava;
    for (const QString &kletka : redove.first())
        glava.append(kletka.toLower());
    if (glava.size() < 2
        || !std::any_of(glava.cbegin() + 1, glava.cend(),
            [](const QString &c) { return c.contains(QStringLiteral("брой")); })
        || !imaSavpadenie(QStringLiteral("механизац|машин|оборудване"), glava.first()))
        return;
    const qsizetype kolona = std::find_if(glava.cbegin(), glava.cend(),
                                 [](const QString &c) { return c.contains(QStringLiteral("брой")); })
        - glava.cbegin();
    const QRegularExpression broiRe = izraz(QStringLiteral("\\s*(\\d+)"));

    for (qsizetype r = 1; r < redove.size(); ++r) {
        const QStringList &red = redove.at(r);
        if (red.size() <= kolona)
            continue;
        const QString ime = red.first().trimmed().toLower();
        const QRegularExpressionMatch m = broiRe.match(red.at(kolona), 0,
            QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
        if (ime.isEmpty() || !m.hasMatch())
            continue;
        const auto it = grafik.constFind(ime);
        if (it != grafik.constEnd()) {
            if (*it != 0 && m.captured(1).toDouble() > *it)
                dobavi(k, QStringLiteral("Брой машини"), QString::fromUtf16(kGreshka), myasto,
                    QStringLiteral("„%1“ – %2 бр., в графика най-много %3")
                        .arg(red.first(), m.captured(1),
                            QString::number(std::trunc(*it), 'f', 0)));
            continue;
        }
        // A longer or shorter name of a machine of the schedule is the same
        // machine; a nameless entry of the schedule names none.
        bool srodno = false;
        for (auto g = grafik.constBegin(); g != grafik.constEnd() && !srodno; ++g)
            srodno = !g.key().isEmpty() && (g.key().contains(ime) || ime.contains(g.key()));
        if (!srodno)
            dobavi(k, QStringLiteral("Машина извън графика"), QString::fromUtf16(kVnimanie), myasto,
                QStringLiteral("„%1“ – няма я с това наименование в графика").arg(red.first()));
    }
}

void kare(Kontekst &k, const QList<QStringList> &redove, const QSet<QString> &koreni)
{
    if (redove.size() != 1 || redove.first().isEmpty())
        return;
    const QStringList &kletki = redove.first();
    const QString &tekst = kletki.first();
    if (tekst.isEmpty()
        || std::any_of(kletki.cbegin(), kletki.cend(), [&tekst](const QString &c) { return c != tekst; }))
        return;
    if (imaSavpadenie(QStringLiteral("\\d"), tekst) || korenMnozhestvo(tekst).intersects(koreni))
        return;
    dobavi(k, QStringLiteral("Общо каре"), QString::fromUtf16(kVnimanie), QStringLiteral("каре"),
        QStringLiteral("„%1“ – без число, име на обекта или дейност от графика")
            .arg(tekst.left(kKareVTekst)));
}

// The built-in template's cover band is a one-cell table in the cover style,
// not a box of a chapter: it says nothing of the order by design.
bool lentaNaKorica(const Vazel *tablica)
{
    const QList<const Vazel *> abzaci = namiVsichki(tablica, kNsW, u"p");
    return !abzaci.isEmpty() && std::all_of(abzaci.cbegin(), abzaci.cend(), [](const Vazel *p) {
        return stilNaAbzac(p) == u"Korica";
    });
}

} // namespace

QList<QStringList> redoveNaTablica(const Vazel *tablica)
{
    QList<QStringList> out;
    if (!tablica)
        return out;
    const QRegularExpression prazno = izraz(QStringLiteral("\\s+"));
    for (const auto &tr : tablica->deca) {
        if (!tr->e(kNsW, u"tr"))
            continue;
        QStringList red;
        for (const auto &tc : tr->deca) {
            if (!tc->e(kNsW, u"tc"))
                continue;
            QString kletka = tekstNaVazel(tc.get());
            kletka.replace(prazno, QStringLiteral(" "));
            red.append(kletka.trimmed());
        }
        out.append(red);
    }
    return out;
}

void proveriTablici(Kontekst &k)
{
    const QList<const Vazel *> tablici = namiVsichki(k.docx.koren, kNsW, u"tbl");
    if (tablici.isEmpty())
        return;
    const QHash<QString, double> grafik = mehanizaciaOtGrafika(k.grafik);
    QStringList imena;
    for (const QJsonValue &v : zadachi(k.grafik))
        imena.append(imeNaRed(v.toObject()));
    QSet<QString> koreni = korenMnozhestvo(imena.join(QLatin1Char(' ')));
    if (k.vhod)
        koreni.unite(korenMnozhestvo(k.vhod->svoi.join(QLatin1Char(' '))));

    for (const Vazel *tablica : tablici) {
        const QList<QStringList> redove = redoveNaTablica(tablica);
        if (!redove.isEmpty()) {
            const QString parva = redove.first().value(0);
            mashiniVTablica(k, redove, grafik,
                QStringLiteral("таблица „%1“").arg(parva.left(kKletkaVMyasto)));
        }
        if (!lentaNaKorica(tablica))
            kare(k, redove, koreni);
    }
}

} // namespace tp::p5
