#pragma once
#include "domains/resources/schedulereadermodel.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

// The table JSON object behind a chapter's "{{tablica: x.json}}" line, its
// builders, and the two tables over the whole schedule: the rows table
// (number, link, basis, description, unit, quantity and, in full, days) and
// the resources per activity. Pure functions; safe on any thread.
namespace tp::g5 {

// One column while a table is built.
struct Kolona
{
    QString title;
    double width_cm = 0;
    QString align; // "left", "center" or "right"

    friend bool operator==(const Kolona &, const Kolona &) = default;
};

// The schedule rows table. `variant` "strelcha" gives the six columns of the
// arrow variant, any other text the nine of the full one; an empty
// `caption` gives the default caption.
[[nodiscard]] QJsonObject tablica(const Grafik &grafik, const QString &variant, const QString &caption);

// Workers, machinery and, when any task names them, key experts per task.
[[nodiscard]] QJsonObject resursiTablica(const Grafik &grafik, const QString &caption);

// The table object: caption, the fixed style of the proposal's tables,
// columns and rows.
[[nodiscard]] QJsonObject tablicaJson(const QString &caption, const QList<Kolona> &columns, const QJsonArray &rows);

// One row object.
[[nodiscard]] QJsonObject redJson(const QStringList &cells, int nivo, bool obobshtavashta);

// A quantity cell: a plain decimal with a point takes a comma ("12.5" →
// "12,5"); anything else stays as written, trimmed.
[[nodiscard]] QString fmtKvo(const QString &kvo);

// The task's link text, or its links written out and joined by `separator`.
[[nodiscard]] QString kletkaVrazki(const Zadacha &task, const QString &separator);

// A basis cell: the position number of "поз. 12", "КСС поз. № 3.1" …, a
// short code of up to six characters as it is, else empty.
[[nodiscard]] QString kletkaOsn(const QString &osn);

// The length of the longest part between ";" and "," over the texts; 3 when
// there is none.
[[nodiscard]] int naiDalgaChast(const QStringList &texts);

} // namespace tp::g5
