/*
 * Turns a selection of schedule tasks into Markdown blocks to be filled in by hand. The selection
 * comes from izberiZadachi; each numbered task that is not a summary gives a heading, a body line
 * put together by bodyLine, and a marker. Failure is reported by an empty result plus the optional
 * error text.
 */
#include "domains/tp/schedule/reader/positions.h"

#include "domains/tp/chapters/chapters.h"
#include "domains/tp/schedule/reader/stages.h"
#include "domains/resources/schedulereadertext.h"

#include <QRegularExpression>
#include <QStringList>

namespace tp::g5 {
namespace g5_pozicii_detail {

// A resource without a count is listed by its name alone.
QString resourceList(const QList<Resurs> &list)
{
    QStringList parts;
    for (const Resurs &r : list)
        parts << (r.broi ? QStringLiteral("%1 – %2 бр.").arg(r.ime, fmtChislo(*r.broi, 2)) : r.ime);
    return parts.join(QStringLiteral("; "));
}

// The days of the task; empty when it has none.
QString dayPhrase(const Zadacha &z)
{
    // One known day is enough for a phrase; the other then counts as 0.
    if (!z.den_nachalo && !z.den_krai)
        return {};
    const int s = z.den_nachalo.value_or(0);
    const int e = z.den_krai.value_or(0);
    if (z.den_nachalo && z.den_krai && s == e)
        return QStringLiteral("на %1 ден").arg(redno(s));
    return QStringLiteral("от %1 до %2 ден").arg(redno(s), redno(e));
}

QString bodyLine(const Zadacha &z)
{
    const QString days = dayPhrase(z);
    QStringList parts{QStringLiteral("Продължителност %1%2 (дейност № %3 от линейния календарен график)")
                          .arg(dniTxt(z.dni), days.isEmpty() ? QString() : QStringLiteral(" – ") + days,
                               QString::number(z.id))};
    if (!z.eksperti.isEmpty())
        parts << QStringLiteral("ключови експерти: ") + z.eksperti.join(QStringLiteral("; "));
    if (!z.rabotnici.isEmpty())
        parts << QStringLiteral("изпълнителски състав: ") + resourceList(z.rabotnici);
    if (!z.mehanizacia.isEmpty())
        parts << QStringLiteral("механизация и оборудване: ") + resourceList(z.mehanizacia);
    QString line = parts.join(QStringLiteral("; "));
    // A list ending in a counted resource already closes with the full stop of "бр.", so none is
    // added.
    if (!line.endsWith(QLatin1Char('.')))
        line += QLatin1Char('.');
    return line;
}

// An open end of the range is shown as an ellipsis: from 5 without an upper bound gives "№ 5–…".
QString rangeLabel(std::optional<int> ot, std::optional<int> doNomer)
{
    const QString open = QStringLiteral("…");
    return QStringLiteral("№ %1–%2").arg(ot ? QString::number(*ot) : open, doNomer ? QString::number(*doNomer) : open);
}

} // namespace g5_pozicii_detail

using namespace g5_pozicii_detail;

QString poziciiMd(const Grafik &grafik, const QString &grupa, std::optional<int> ot, std::optional<int> doNomer,
                  int nivo, QString *greshka)
{
    QString title;
    QString error;
    const QList<int> indexes = izberiZadachi(grafik, grupa, ot, doNomer, title, error);
    if (!error.isEmpty()) {
        if (greshka)
            *greshka = error;
        return {};
    }
    // Cuts a position number already present in the name, so the heading does not carry two: "поз.
    // 12: Изкоп" becomes "Изкоп". The pattern is anchored and matches only at the start.
    static const QRegularExpression prefix(QStringLiteral("^поз\\.\\s*\\d+[.:]?\\s*"),
                                           QRegularExpression::UseUnicodePropertiesOption);
    QStringList lines;
    for (const int i : indexes) {
        const Zadacha &z = grafik.zadachi.at(i);
        if (z.obobshtavashta || z.bez_nomer)
            continue;
        const QString name = QString(z.ime).remove(prefix).trimmed();
        // A negative level gives no number signs. The empty strings become blank lines when
        // joined, and the last one makes the text end in a line feed.
        lines << QStringLiteral("%1 Позиция %2 – %3").arg(QString(qMax(nivo, 0), QLatin1Char('#')), QString::number(z.id), kavichki(name))
              << QString() << bodyLine(z) << QString() << QStringLiteral("⟦ОПИСАНИЕ⟧") << QString();
    }
    // The selection itself succeeded here, but held only summary rows or rows without a number.
    if (lines.isEmpty()) {
        if (greshka)
            *greshka = QStringLiteral("В избраната група няма дейности с номер.");
        return {};
    }
    // The label goes inside an HTML comment, which a closing mark in the text would end early,
    // hence the pass through commentSafe.
    const QString label = title.isEmpty() ? rangeLabel(ot, doNomer) : title;
    return QStringLiteral("<!-- Позициите на „%1“ – генерирани от графика; ⟦ОПИСАНИЕ⟧ се пише за обекта (от основата: "
                          "съдържание, фактори, функции на ръководния състав) -->\n\n")
               .arg(tp::commentSafe(label))
           + lines.join(QLatin1Char('\n'));
}

} // namespace tp::g5
