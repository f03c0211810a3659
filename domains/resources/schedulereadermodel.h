#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

// The schedule reader's own model. A source reader fills raw rows (SurovRed)
// and a header (Meta); finalising turns them into a Grafik. Every record is a
// plain value type: default construction gives empty texts and lists, zero
// numbers, false flags and empty optionals. An optional that holds no value is
// not the same as one holding 0, false or an empty text.
//
// Days are numbered from 1 (day 1 is the schedule's first day) and day ranges
// are inclusive. The task numbered 0 stands for the project itself.
namespace tp::g5 {

// Days and lags that come from outside are held to ±kMaxDni (a hundred years).
inline constexpr int kMaxDni = 36500;

// One resource: a trade, a machine or a person, with its count where known.
struct Resurs
{
    QString ime;
    std::optional<double> broi; // people or machines; absent when the source gave none

    friend bool operator==(const Resurs &, const Resurs &) = default;
};

// One finished link; the predecessor is the task whose id equals `id`.
struct Vrazka
{
    int id = 0;
    QString tip;     // "FS", "SS", "FF" or "SF"
    int lag_dni = 0; // positive for a wait, negative for an overlap

    friend bool operator==(const Vrazka &, const Vrazka &) = default;
};

// One finished task.
struct Zadacha
{
    int id = 0;                   // the task's number; links refer to it
    std::optional<qint64> uid;    // the source's own unique id
    int nivo = 0;                 // outline level (0 for the project row)
    QString ime;                  // white space collapsed and trimmed
    bool obobshtavashta = false;  // summary task
    bool zhalon = false;          // milestone; never set on a summary task
    QString osn;                  // basis: bill position or norm
    QString mka;                  // unit of the quantity
    QString kvo;                  // quantity, kept as text
    int dni = 0;                  // duration in days
    std::optional<int> den_nachalo;
    std::optional<int> den_krai;
    QList<Vrazka> vrazki;         // links to predecessors, in source order
    QString vrazki_text;          // the links as text
    std::optional<double> hora;   // workers per day; may be fractional
    QString specialnost;
    QList<Resurs> rabotnici;
    QList<Resurs> mehanizacia;
    QString mehanizacia_text;
    QString materiali;
    QStringList eksperti;         // each name once
    bool bez_nomer = false;       // heading line without a number of its own

    friend bool operator==(const Zadacha &, const Zadacha &) = default;
};

// The schedule. `preduprezhdeniya` and `greshka` belong to one read; a Grafik
// with a non-empty `greshka` has no tasks.
struct Grafik
{
    QString proekt;
    int srok_dni = 0;
    QString nachalna_data;              // "yyyy-MM-dd" of day 1, or empty
    std::optional<double> dni_sedmica;  // working days per week (7: calendar days)
    QString iztochnik;                  // absolute path read, or the caller's description
    QString kolona_vrazki;              // title of the source's links column, or empty
    QList<Zadacha> zadachi;
    QStringList preduprezhdeniya;
    QString greshka;

    friend bool operator==(const Grafik &, const Grafik &) = default;
};

// One raw link as read from a source.
struct SurovaVrazka
{
    int id = 0;
    QString tip;                         // "FS", "SS", "FF" or "SF"
    double lag_dni = 0;                  // whole days; 0 when the lag is a percentage
    std::optional<double> lag_procent;   // signed percentage of the predecessor's duration

    friend bool operator==(const SurovaVrazka &, const SurovaVrazka &) = default;
};

// One raw row as a source reader fills it; the text fields are named after
// the readers' column keys.
struct SurovRed
{
    int id = 0;
    std::optional<qint64> uid;
    int nivo = 0;
    QString ime;
    std::optional<bool> obobshtavashta; // set only when the source states it
    std::optional<bool> zhalon;         // set only when the source states it
    QString osn;
    QString mka;
    QString kvo;
    std::optional<int> dni;
    std::optional<int> den_nachalo;
    std::optional<int> den_krai;
    QList<SurovaVrazka> vrazki;
    QString vrazki_text;
    std::optional<double> hora;
    bool hora_fiksirani = false;       // `hora` is final, not recounted from the texts
    QString specialnost;
    QString mehanizacia_text;
    QString materiali;
    QString eksperti;
    QString rabotnici_text;
    bool mehanizacia_resursi = false;  // the machinery text is a resource list
    bool bez_nomer = false;

    friend bool operator==(const SurovRed &, const SurovRed &) = default;
};

// The header a source reader hands to finalising.
struct Meta
{
    QString proekt;
    QString iztochnik;
    QString nachalna_data;
    QString kolona_vrazki;
    std::optional<int> srok_dni;
    std::optional<double> dni_sedmica;

    friend bool operator==(const Meta &, const Meta &) = default;
};

} // namespace tp::g5
