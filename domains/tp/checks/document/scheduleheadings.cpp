/*
 * Looks for two patterns in the headings, a numbered position and a range of days, and compares
 * each with the schedule. The tasks are gathered first, in a list for searching by name and in a
 * hash for looking up by number. The two comparisons are independent, so one heading may give both
 * findings. Without a schedule nothing is checked.
 */
#include "domains/tp/checks/document/context.h"
#include "domains/tp/checks/document/roots.h"
#include "domains/tp/checks/document/stages.h"
#include "domains/tp/checks/document/text.h"

#include <QHash>

// Headings written from the schedule ("Позиция 12 – Изкоп с багер", "…
// (дни 5 – 12)") against the schedule's tasks: the task of that number, and
// the days of the task the heading names.
namespace tp::p5 {

namespace {

constexpr int kZaglavieNaGrafikVMyasto = 60;
constexpr int kImeVPozicia = 80;
constexpr int kImeVDni = 60;
constexpr double kPragPozicia = 0.5;
constexpr double kPragDni = 0.6;

// Whether the task's days are exactly these.
bool saDnite(const QJsonObject &zadacha, double a, double b)
{
    // Missing or non-numeric days match nothing.
    const QJsonValue ot = zadacha.value(QLatin1String("den_nachalo"));
    const QJsonValue do_ = zadacha.value(QLatin1String("den_krai"));
    return ot.isDouble() && do_.isDouble() && ot.toDouble() == a && do_.toDouble() == b;
}

} // namespace

void proveriZaglaviaIGrafik(Kontekst &k, const Struktura &s)
{
    if (!k.imaGrafik)
        return;
    QList<QJsonObject> zadachiList;
    QHash<qint64, QJsonObject> poNomer;
    for (const QJsonValue &v : zadachi(k.grafik)) {
        const QJsonObject zadacha = v.toObject();
        zadachiList.append(zadacha);
        // Rows marked bez_nomer stay out of the number lookup but can still match by name below.
        // If a number repeats, the later row replaces the earlier.
        if (!istinno(zadacha, "bez_nomer"))
            poNomer.insert(nomerNaRed(zadacha), zadacha);
    }
    const QRegularExpression pozicia
        = izraz(QStringLiteral("\\s*Позиция\\s+(\\d+)\\s*[–—-]\\s*(.+)$"));
    const QRegularExpression dniRe
        = izraz(QStringLiteral("дни\\s+(\\d+)\\s*(?:÷|–|-|до)\\s*(\\d+)"));
    const QRegularExpression skobi = izraz(QStringLiteral("\\(.*?\\)"));

    for (const Zaglavie &z : s.zaglavia) {
        const QString &tekst = z.tekst;
        const QString myasto = QStringLiteral("заглавие „%1“").arg(tekst.left(kZaglavieNaGrafikVMyasto));

        const QRegularExpressionMatch p = pozicia.match(
            tekst, 0, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
        if (p.hasMatch()) {
            bool ok = false;
            // Parsing drops leading zeros, so "007" finds task 7; a number too long for 64 bits
            // counts as not found and is quoted as written.
            const qint64 n = p.captured(1).toLongLong(&ok, 10);
            const QString nomer = ok ? QString::number(n) : p.captured(1);
            const auto it = ok ? poNomer.constFind(n) : poNomer.constEnd();
            if (it == poNomer.constEnd()) {
                dobavi(k, QStringLiteral("Позиция ≠ график"), QString::fromUtf16(kGreshka), myasto,
                    QStringLiteral("в графика няма дейност № %1").arg(nomer));
            } else {
                const QString ime = imeNaRed(*it);
                // Half of the roots is enough: "Изкоп с багер" gives "изкоп" and "багер", and a
                // task name with just one of them passes (1 / 2 = 0.5).
                if (!pokritoOtKoreni(p.captured(2), ime, kPragPozicia))
                    dobavi(k, QStringLiteral("Позиция ≠ график"), QString::fromUtf16(kGreshka),
                        myasto,
                        QStringLiteral("дейност № %1 в графика е „%2“")
                            .arg(nomer, kratko(ime, kImeVPozicia)));
            }
        }

        const QRegularExpressionMatch d = dniRe.match(tekst);
        if (!d.hasMatch())
            continue;
        const double a = d.captured(1).toDouble();
        const double b = d.captured(2).toDouble();
        QString bezSkobi = tekst;
        // Words in brackets would otherwise count as roots the task name has to cover.
        bezSkobi.replace(skobi, QString());
        const QJsonObject *parvi = nullptr;
        bool dobre = false;
        for (const QJsonObject &zadacha : std::as_const(zadachiList)) {
            if (!pokritoOtKoreni(bezSkobi, imeNaRed(zadacha), kPragDni))
                continue;
            if (!parvi)
                parvi = &zadacha;
            // Several tasks may share a name, and one with the right days settles it. With tasks
            // at days 1–4 and 5–12, a heading for 5–12 passes, while 6–12 is reported against the
            // first, 1–4.
            if (saDnite(zadacha, a, b)) {
                dobre = true;
                break;
            }
        }
        // A heading whose words match no task gives no finding on days.
        if (!parvi || dobre)
            continue;
        dobavi(k, QStringLiteral("Дни ≠ график"), QString::fromUtf16(kGreshka), myasto,
            QStringLiteral("в графика „%1“ е дни %2–%3")
                .arg(kratko(imeNaRed(*parvi), kImeVDni),
                    pyTekst(parvi->value(QLatin1String("den_nachalo"))),
                    pyTekst(parvi->value(QLatin1String("den_krai")))));
    }
}

} // namespace tp::p5
