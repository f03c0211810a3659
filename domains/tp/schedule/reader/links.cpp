#include "domains/tp/schedule/reader/links.h"

#include "domains/tp/schedule/reader/numbers.h"
#include "domains/resources/schedulereadertext.h"

#include <QRegularExpression>

#include <cstdlib>

namespace tp::g5 {

// Helpers in a namespace of their own: the unity build joins the library's
// sources into one translation unit.
namespace lnk {

const QRegularExpression &linkRe()
{
    static const QRegularExpression re(
        QStringLiteral(R"(^\s*(\d+)\s*(FS|SS|FF|SF|КН|НН|КК|НК)?\s*)"
                       R"((?:([+\-–−])\s*(\d+(?:[.,]\d+)?)\s*([A-Za-zА-Яа-я%.]*)\s*\??)?\s*$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return re;
}

const QRegularExpression &separatorRe()
{
    static const QRegularExpression re(QStringLiteral(R"(\s*;\s*)"));
    return re;
}

bool isBlankCell(const QString &text)
{
    return text == QStringLiteral("—") || text == QStringLiteral("–") || text == QStringLiteral("-")
           || text == QStringLiteral("няма") || text == QStringLiteral("начална");
}

QString typeOf(const QString &written)
{
    const QString t = written.toUpper();
    if (t.isEmpty())
        return QStringLiteral("FS");
    if (t == QStringLiteral("КН"))
        return QStringLiteral("FS");
    if (t == QStringLiteral("НН"))
        return QStringLiteral("SS");
    if (t == QStringLiteral("КК"))
        return QStringLiteral("FF");
    if (t == QStringLiteral("НК"))
        return QStringLiteral("SF");
    return t;
}

// Days in one unit of the lag: a working day of 480 minutes, a week of 5
// working days, a month of 20. A word outside the table counts as days.
double unitFactor(QString unit)
{
    static const QStringList days = {QString(), QStringLiteral("d"), QStringLiteral("day"), QStringLiteral("days"),
                                     QStringLiteral("дни"), QStringLiteral("ден"), QStringLiteral("д"),
                                     QStringLiteral("дн")};
    static const QStringList weeks = {QStringLiteral("w"), QStringLiteral("wk"), QStringLiteral("wks"),
                                      QStringLiteral("week"), QStringLiteral("weeks"), QStringLiteral("седм"),
                                      QStringLiteral("седмица"), QStringLiteral("седмици")};
    static const QStringList hours = {QStringLiteral("h"), QStringLiteral("hr"), QStringLiteral("hrs"),
                                      QStringLiteral("hour"), QStringLiteral("hours"), QStringLiteral("ч"),
                                      QStringLiteral("час"), QStringLiteral("часа")};
    static const QStringList minutes = {QStringLiteral("m"), QStringLiteral("min"), QStringLiteral("mins"),
                                        QStringLiteral("minute"), QStringLiteral("minutes"), QStringLiteral("мин")};
    static const QStringList months = {QStringLiteral("mo"), QStringLiteral("mon"), QStringLiteral("mons"),
                                       QStringLiteral("month"), QStringLiteral("months"), QStringLiteral("мес"),
                                       QStringLiteral("месец"), QStringLiteral("месеца")};
    // MS Project's elapsed units (edays, ewks …) count as the plain ones.
    if (unit.size() >= 2 && unit.at(0) == QLatin1Char('e')
        && QStringLiteral("dhwm").contains(unit.at(1)))
        unit.remove(0, 1);
    if (days.contains(unit))
        return 1;
    if (weeks.contains(unit))
        return 5;
    if (hours.contains(unit))
        return 60.0 / 480.0;
    if (minutes.contains(unit))
        return 1.0 / 480.0;
    if (months.contains(unit))
        return 20;
    return 1;
}

void readLag(const QRegularExpressionMatch &m, SurovaVrazka &link)
{
    if (!m.hasCaptured(3))
        return;
    const double sign = m.captured(3) == QStringLiteral("+") ? 1.0 : -1.0;
    const double value = m.captured(4).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
    const QString unit = obrezhi(m.captured(5).toLower().trimmed(), QStringLiteral("."));
    if (unit.startsWith(QLatin1Char('%'))) {
        link.lag_procent = sign * value;
        return;
    }
    link.lag_dni = roundedDays(sign * value * unitFactor(unit));
}

// The items of one piece between semicolons: the piece itself, or its parts
// between commas when only those can be links ("3,4,5").
QStringList itemsOf(const QString &piece)
{
    const QString item = piece.trimmed();
    if (linkRe().match(item).hasMatch() || !item.contains(QLatin1Char(',')))
        return {item};
    QStringList items;
    for (const QString &part : item.split(QLatin1Char(','))) {
        if (!part.trimmed().isEmpty())
            items << part;
    }
    return items;
}

void warnOnce(QStringList *warnings, const QString &item, const QString &rowLabel)
{
    if (!warnings)
        return;
    const QString text =
        QStringLiteral("Връзката „%1“%2 не е номер на ред – пропусната.").arg(item.trimmed(), rowLabel);
    if (!warnings->contains(text))
        warnings->append(text);
}

} // namespace lnk

QList<SurovaVrazka> parseVrazki(const QString &text, const QString &rowLabel, QStringList *warnings)
{
    QList<SurovaVrazka> links;
    const QString cell = QString(text).replace(QChar(0x00A0), QLatin1Char(' ')).trimmed();
    if (cell.isEmpty() || lnk::isBlankCell(cell))
        return links;
    for (const QString &piece : cell.split(lnk::separatorRe(), Qt::SkipEmptyParts)) {
        for (const QString &item : lnk::itemsOf(piece)) {
            const QRegularExpressionMatch m = lnk::linkRe().match(item);
            if (!m.hasMatch()) {
                lnk::warnOnce(warnings, item, rowLabel);
                continue;
            }
            SurovaVrazka link;
            bool ok = false;
            const int id = m.captured(1).toInt(&ok);
            link.id = ok ? id : 0;
            link.tip = lnk::typeOf(m.captured(2));
            lnk::readLag(m, link);
            links << link;
        }
    }
    return links;
}

QString tekstVrazka(const Vrazka &vrazka)
{
    QString text = QString::number(vrazka.id);
    if (vrazka.tip == QStringLiteral("FS") && vrazka.lag_dni == 0)
        return text;
    text += vrazka.tip;
    if (vrazka.lag_dni != 0) {
        const qint64 lag = std::llabs(qint64(vrazka.lag_dni));
        text += QStringLiteral("%1%2 %3").arg(vrazka.lag_dni > 0 ? QStringLiteral("+") : QStringLiteral("-"))
                    .arg(lag)
                    .arg(lag == 1 ? QStringLiteral("ден") : QStringLiteral("дни"));
    }
    return text;
}

} // namespace tp::g5
