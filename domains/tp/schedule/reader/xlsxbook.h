#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <cmath>
#include <limits>

// The schedule reader's own small XLSX reader: the stored values of every
// worksheet as typed cells, the styles the schedule reader needs (number
// format, bold, indent) and the active sheet. Formulas are never evaluated; a
// formula cell counts by its cached value. Missing parts and damaged XML are
// read as far as they go, without an error. Pure functions of the file read;
// safe on any thread.
namespace tp::g5 {

// The kind of a cell's value; the numbers are part of the readers' contract.
enum class VidKletka {
    Prazna = 0,     // no value
    Tekst = 1,      // text
    Cialo = 2,      // a number stored without ".", "E" or "e"
    Realno = 3,     // a number stored with ".", "E" or "e"
    Logichesko = 4, // boolean
    DataChas = 5,   // a number under a date or time format
};

struct XlsxStil
{
    QString format = QStringLiteral("General"); // number format code
    bool udebelen = false;
    int otstap = 0;
};

struct XlsxKletka
{
    VidKletka vid = VidKletka::Prazna;
    QString tekst;
    double chislo = 0;    // the number; 1 or 0 for a boolean; the serial of a date-time
    QDateTime data_chas;  // local time; invalid unless the cell is a date-time
    int stil = 0;         // index into XlsxKniga::stilove
};

struct XlsxList
{
    QString ime;
    QHash<qint64, XlsxKletka> kletki; // under kluchKletka(row, column)
    int posleden_red = 0;
    int posledna_kolona = 0;
};

struct XlsxKniga
{
    QList<XlsxStil> stilove;
    QList<XlsxList> listove;
    int aktiven_list = 0; // a valid index into listove, 0 without sheets
    QString greshka;      // "не е .xlsx" when the package could not be opened
};

// Cell references are held to the sheet bounds of the format: columns A to
// XFD, rows 1 to 1 048 576. A cell outside them is not read.
inline constexpr int kMaxKolona = 16384;
inline constexpr int kMaxRed = 1048576;
// No workbook keeps more cells than this over all its sheets, and its sheet
// parts together are parsed no further than kMaxBajtaListove: a package whose
// sheets all name one huge part cannot multiply it.
inline constexpr qsizetype kMaxKletki = 8 * 1000 * 1000;
inline constexpr qint64 kMaxBajtaListove = qint64(512) * 1024 * 1024;

// The key of the cell at `red` and `kolona` (both from 1).
[[nodiscard]] constexpr qint64 kluchKletka(int red, int kolona)
{
    return qint64(red) * 65536 + kolona;
}

// A number truncated toward zero, held to the 64-bit range; NaN gives 0.
[[nodiscard]] inline qint64 celo64(double x)
{
    constexpr double kGranica = 9223372036854775808.0; // 2^63
    if (std::isnan(x))
        return 0;
    if (x >= kGranica)
        return std::numeric_limits<qint64>::max();
    if (x <= -kGranica)
        return std::numeric_limits<qint64>::min();
    return qint64(std::trunc(x));
}

// The workbook at `path` (.xlsx or .xlsm).
[[nodiscard]] XlsxKniga chetiKniga(const QString &path);

// The same for the package's bytes.
[[nodiscard]] XlsxKniga chetiKnigaBajtove(const QByteArray &bytes);

} // namespace tp::g5
