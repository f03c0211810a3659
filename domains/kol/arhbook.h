#pragma once
// The architecture book's methods, group table and lookups, and the slope
// value that the architecture, timber and steel books read from text
// ("30°", "5%", "5:100", up to 89°).
#include "domains/kol/books.h"

#include <QString>

namespace kol {

// "area", "wall", "opening", "line", "count"; empty outside the five.
QString methodKey(ArhMethod method);
// "площ", "стена", "отвор", "линия", "брой"; empty outside the five.
QString methodName(ArhMethod method);
// "m" for a line, "бр." for a count, "m²" otherwise.
QString methodUnit(ArhMethod method);
// A key or name, trimmed and case ignored ("линия с височина" is a wall).
// On no match *method is left as it was.
[[nodiscard]] bool findMethod(const QString &text, ArhMethod *method);

// Two sheet ids that are equal when trimmed, case ignored.
bool sameSheetId(const QString &a, const QString &b);

// The report line of the book's sheets that no markup lies on (ids compared
// as the checks compare them), with a line break before it; empty when
// every sheet is used.
template<typename Items>
QString unusedSheetsLine(const QList<Sheet> &sheets, const Items &items)
{
    QStringList empty;
    for (const Sheet &s : sheets) {
        bool used = false;
        for (const auto &item : items)
            used = used || sameSheetId(item.sheet, s.id);
        if (!used)
            empty << s.id;
    }
    return empty.isEmpty() ? QString()
                           : QStringLiteral("\nЛистове без маркировки: %1 (нормално за разрези и детайли).")
                                 .arg(empty.join(QStringLiteral(", ")));
}

// A slope read from text, with the factor that turns a length or area in plan
// into one along the slope.
struct Slope
{
    bool valid = false; // read, and between 0 and 89 degrees inclusive
    bool ratio = false; // rise to run (a percentage is rise to 100)
    double rise = 0;
    double run = 0;
    double degrees = 0; // only a slope in degrees

    // 1 when not valid; √(1 + (rise/run)²) or 1 / cos(degrees).
    double factor() const;
    // "rise:run" (3 decimals) or "degrees°" (2 decimals); empty when not valid.
    QString text() const;
};

// Reads the slope into *out when given (also when not valid); returns valid.
bool parseSlope(const QString &text, Slope *out = nullptr);

} // namespace kol
