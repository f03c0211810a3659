#include "domains/tp/checks/document/context.h"
#include "domains/tp/checks/document/outline.h"
#include "domains/tp/checks/document/text.h"

#include <algorithm>

#include <QSet>

// The technology section: it must exist, every step of it needs schemes or
// pictures in proportion to its length, and every kind of work of the
// schedule must come back in the technology, quality, safety and warranty
// sections.
namespace tp::p5 {

namespace {

constexpr int kBezSnimkaOt = 1200; // characters of a step that need a picture
constexpr int kEdnaSnimkaOt = 6000; // characters of a step that need more than one
constexpr int kPokazaniBezSnimka = 12;
constexpr int kPokazaniEdnaSnimka = 10;
constexpr int kZaglavieVMyasto = 50;
constexpr int kZaglavieVZapis = 60;
constexpr int kNivoNaMyasto = 3; // deepest heading that opens a required place

// The places where every kind of work must be named: the name shown and the
// pattern of its headings.
const QList<QPair<QString, QString>> &zadalzhitelniMesta()
{
    static const QList<QPair<QString, QString>> table {
        { QStringLiteral("технологията"), QStringLiteral("технолог(?!ична последователност)") },
        { QStringLiteral("контрола на качеството"), QStringLiteral("качеств") },
        { QStringLiteral("безопасността (ЗБУТ)"), QStringLiteral("безопасн|ЗБУТ|здраве") },
        { QStringLiteral("гаранционната поддръжка"), QStringLiteral("гаранц") },
    };
    return table;
}

// Kinds of work that need not come back in the warranty section.
const QSet<QString> &bezGarancia()
{
    static const QSet<QString> kinds { QStringLiteral("скеле"), QStringLiteral("демонтажи"),
        QStringLiteral("изкопи"), QStringLiteral("кофраж"), QStringLiteral("армировка"),
        QStringLiteral("насипи") };
    return kinds;
}

// The schemes per step of one technology heading.
void shemi(Kontekst &k, const QList<Zaglavie> &z, int t, const QList<int> &tyalo, int kray,
    const QList<int> &snimki)
{
    const int krayT = krayNaRazdel(z, t, kray);
    int poslednaPod = t; // the last sub-heading inside T's section
    int m = 10;
    for (int j = t + 1; j < z.size() && z.at(j).abzac < krayT; ++j) {
        if (z.at(j).abzac > z.at(t).abzac) {
            poslednaPod = j;
            m = std::min(m, z.at(j).nivo);
        }
    }
    if (poslednaPod == t)
        return;
    QStringList bez;
    QStringList edna;
    for (int s = t + 1; s <= poslednaPod; ++s) {
        if (z.at(s).nivo != m)
            continue;
        const Zaglavie &stapka = z.at(s);
        const int krayS = krayNaRazdel(z, s, kray);
        const QList<int> abzaci = abzaciMezhdu(tyalo, stapka.abzac, krayS);
        qsizetype n = abzaci.isEmpty() ? 0 : abzaci.size() - 1;
        for (const int p : abzaci)
            n += k.docx.abzaci.at(p).tekst.size();
        const auto ot = std::lower_bound(snimki.cbegin(), snimki.cend(), stapka.abzac);
        const auto do_ = std::lower_bound(ot, snimki.cend(), krayS);
        const qsizetype broi = do_ - ot;
        const QString ime = stapka.tekst.left(kZaglavieVZapis);
        if (n >= kBezSnimkaOt && broi == 0)
            bez.append(QStringLiteral("„%1“ (%2 зн.)").arg(ime, QString::number(n)));
        else if (n >= kEdnaSnimkaOt && broi == 1)
            edna.append(QStringLiteral("„%1“ (%2 зн., 1 сн.)").arg(ime, QString::number(n)));
    }
    const QString myasto = QStringLiteral("раздел „%1“").arg(z.at(t).tekst.left(kZaglavieVMyasto));
    if (!bez.isEmpty()) {
        QString tekst
            = QStringLiteral("%1 вида работи без нито една схема/снимка: ").arg(bez.size())
            + bez.mid(0, kPokazaniBezSnimka).join(QStringLiteral("; "));
        if (bez.size() > kPokazaniBezSnimka)
            tekst += QStringLiteral(" …");
        tekst += QStringLiteral(
            " – схемите от собствената разработка / каталога (karti/katalog-snimki-*.md, "
            "baza-4/katalog-snimki-4.md), на мястото на стъпката");
        dobavi(k, QStringLiteral("Технология без схема"), QString::fromUtf16(kVnimanie), myasto,
            tekst);
    }
    if (!edna.isEmpty())
        dobavi(k, QStringLiteral("Малко схеми"), QString::fromUtf16(kVnimanie), myasto,
            QStringLiteral("дълго описание с една снимка: ")
                + edna.mid(0, kPokazaniEdnaSnimka).join(QStringLiteral("; "))
                + QStringLiteral(
                    " – в спечелените разработки всяка стъпка има своята схема (ETICS – 20 схеми); "
                    "вземи всички от източника/каталога"));
}

// Every kind of work of the schedule (or of the bill) in every required
// place that the proposal has.
void vidoveNavsyakade(Kontekst &k, const QList<Zaglavie> &z, const QList<int> &tyalo, int kray)
{
    QStringList imena = k.vhod ? k.vhod->kssImena : QStringList();
    for (const QJsonValue &task : zadachi(k.grafik)) {
        const QJsonObject obj = task.toObject();
        if (istinno(obj, "obobshtavashta"))
            continue;
        const QJsonValue ime = obj.value(QLatin1String("ime"));
        imena.append(ime.isString() ? ime.toString() : QString());
    }
    const QString raboti = imena.join(QLatin1Char(' ')).toLower();

    QList<QPair<QString, QString>> mesta; // present places: name, text
    for (const auto &[ime, shablon] : zadalzhitelniMesta()) {
        QStringList chasti;
        for (int j = 0; j < z.size(); ++j) {
            if (z.at(j).nivo <= kNivoNaMyasto && imaSavpadenie(shablon, z.at(j).tekst, true))
                chasti.append(tekstMezhdu(k.docx, tyalo, z.at(j).abzac, krayNaRazdel(z, j, kray)));
        }
        if (!chasti.isEmpty())
            mesta.append({ ime, chasti.join(QLatin1Char(' ')).toLower() });
    }

    for (const auto &[vid, shablon] : vidoveRaboti()) {
        if (!imaSavpadenie(shablon, raboti, true))
            continue;
        QStringList lipsva;
        for (const auto &[ime, tekst] : std::as_const(mesta)) {
            if (ime.startsWith(QStringLiteral("гаранц")) && bezGarancia().contains(vid))
                continue;
            if (!imaSavpadenie(shablon, tekst, true))
                lipsva.append(ime);
        }
        if (!lipsva.isEmpty())
            dobavi(k, QStringLiteral("Вид работа не навсякъде"), QString::fromUtf16(kVnimanie),
                QStringLiteral("документ"),
                QStringLiteral("„%1“ (в графика) липсва в раздела за: ").arg(vid)
                    + lipsva.join(QStringLiteral(", "))
                    + QStringLiteral(" – технологията се пише на всички места (01, раздел 5.0)"));
    }
}

} // namespace

void proveriTehnologii(Kontekst &k)
{
    const QList<int> tyalo = abzaciNaTyaloto(k.docx);
    const QList<Zaglavie> z = zaglavia(k.docx, tyalo);
    if (z.isEmpty())
        return;
    const int kray = krayNaTyaloto(tyalo);
    QList<int> snimki; // ascending, as the pictures come in reading order
    for (const Snimka &s : std::as_const(k.docx.snimki)) {
        if (s.abzac >= 0 && s.abzac < k.docx.abzaci.size()
            && k.docx.abzaci.at(s.abzac).chast == QLatin1String("word/document.xml"))
            snimki.append(s.abzac);
    }
    std::sort(snimki.begin(), snimki.end());

    const QString tehnologia = QString::fromUtf16(kIzrazTehnologia);
    const QString izklyuchenie = QStringLiteral("(?i)график|легенда|контрол|последователност");
    QList<int> tehnologichni;
    for (int j = 0; j < z.size(); ++j) {
        if (imaSavpadenie(tehnologia, z.at(j).tekst, true)
            && !imaSavpadenie(izklyuchenie, z.at(j).tekst))
            tehnologichni.append(j);
    }
    if (tehnologichni.isEmpty())
        dobavi(k, QStringLiteral("Технологии"), QString::fromUtf16(kVnimanie),
            QStringLiteral("документ"),
            QStringLiteral("няма заглавие с „технология“ – подробната технология по видове работи "
                           "е задължителна "
                           "(01, раздел 5)"));
    for (const int t : std::as_const(tehnologichni))
        shemi(k, z, t, tyalo, kray, snimki);

    if (k.imaGrafik || (k.vhod && !k.vhod->kssImena.isEmpty()))
        vidoveNavsyakade(k, z, tyalo, kray);
}

} // namespace tp::p5
