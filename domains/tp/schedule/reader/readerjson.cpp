/*
 * Converts a schedule to a JSON object and back. Writing goes from toJson to one taskJson per
 * task; reading goes from fromJson to taskOf through small converters that replace a missing or
 * wrongly typed value by a default instead of failing. The keys are spelled out separately on both
 * sides, so a new field has to be added to the writer and the reader under the same name.
 * `greshka` is not part of the JSON.
 */
#include "domains/tp/schedule/reader/readerjson.h"

#include <QJsonArray>
#include <QJsonValue>

#include <algorithm>
#include <cmath>
#include <limits>

namespace tp::g5 {

// Helpers in a namespace of their own: the unity build joins the library's
// sources into one translation unit.
namespace gjs {

// Empty text is written as null, and asText reads null back as empty text, so the value survives
// the round trip.
QJsonValue textOrNull(const QString &text)
{
    return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

// The value passes through a double, which holds whole numbers exactly up to 2^53.
template<typename T>
QJsonValue numberOrNull(const std::optional<T> &value)
{
    return value ? QJsonValue(double(*value)) : QJsonValue(QJsonValue::Null);
}

// Numbers are not converted: 5 gives empty text, not "5".
QString asText(const QJsonValue &v)
{
    return v.isString() ? v.toString() : QString();
}

// A whole number within 32 bits; 0 for anything else.
int asInt(const QJsonValue &v)
{
    if (!v.isDouble())
        return 0;
    const double d = v.toDouble();
    // The range is tested before the cast, since casting a double outside the range of int is
    // undefined. Both 2.5 and 3000000000 give 0.
    if (d != std::trunc(d) || d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max())
        return 0;
    return int(d);
}

// Days and lags are held to ±kMaxDni, as every reader holds them.
int asDays(const QJsonValue &v)
{
    // The clamp sees the result of asInt, so a whole number above kMaxDni but within 32 bits
    // becomes kMaxDni, while one beyond 32 bits becomes 0.
    return std::clamp(asInt(v), -kMaxDni, kMaxDni);
}

bool asBool(const QJsonValue &v)
{
    // Only a JSON true counts; 1 or "true" gives false.
    return v.isBool() && v.toBool();
}

std::optional<int> asOptionalDay(const QJsonValue &v)
{
    // Null, a missing key or text means no day. A number always gives a day, so 2.5 becomes day 0
    // and not an absent one.
    return v.isDouble() ? std::optional<int>(asDays(v)) : std::nullopt;
}

std::optional<double> asOptionalNumber(const QJsonValue &v)
{
    return v.isDouble() ? std::optional<double>(v.toDouble()) : std::nullopt;
}

// The double truncated towards zero, held to the 64-bit range.
std::optional<qint64> asUid(const QJsonValue &v)
{
    if (!v.isDouble())
        return std::nullopt;
    const double d = std::trunc(v.toDouble());
    constexpr double limit = 9223372036854775807.0; // 2^63, not representable as qint64
    // The limits are returned before the cast, which is undefined for a double outside the 64-bit
    // range.
    if (d >= limit)
        return std::numeric_limits<qint64>::max();
    if (d <= -limit)
        return std::numeric_limits<qint64>::min();
    return qint64(d);
}

QJsonArray resourcesJson(const QList<Resurs> &list)
{
    QJsonArray out;
    for (const Resurs &r : list)
        out.append(QJsonObject{{QStringLiteral("ime"), r.ime}, {QStringLiteral("broi"), numberOrNull(r.broi)}});
    return out;
}

QList<Resurs> resourcesOf(const QJsonValue &v)
{
    QList<Resurs> list;
    // A value that is not an array counts as an empty one. An element that is not an object still
    // adds a resource, with an empty name and no count.
    for (const QJsonValue &e : v.toArray()) {
        const QJsonObject o = e.toObject();
        Resurs r;
        r.ime = asText(o.value(QStringLiteral("ime")));
        const QJsonValue broi = o.value(QStringLiteral("broi"));
        // Keeps "no count" apart from "unreadable count": null or a missing key leaves `broi`
        // empty, while a value of another type, such as text, gives 0.
        if (!broi.isUndefined() && !broi.isNull())
            r.broi = broi.isDouble() ? broi.toDouble() : 0.0;
        list << r;
    }
    return list;
}

QJsonObject taskJson(const Zadacha &t)
{
    QJsonArray links;
    for (const Vrazka &v : t.vrazki) {
        links.append(QJsonObject{{QStringLiteral("id"), v.id},
                                 {QStringLiteral("tip"), v.tip},
                                 {QStringLiteral("lag_dni"), v.lag_dni}});
    }
    // Absent optional values are written as null rather than left out, so each task has the same
    // set of keys.
    return QJsonObject{{QStringLiteral("id"), t.id},
                       {QStringLiteral("uid"), numberOrNull(t.uid)},
                       {QStringLiteral("nivo"), t.nivo},
                       {QStringLiteral("ime"), t.ime},
                       {QStringLiteral("obobshtavashta"), t.obobshtavashta},
                       {QStringLiteral("zhalon"), t.zhalon},
                       {QStringLiteral("osn"), t.osn},
                       {QStringLiteral("mka"), t.mka},
                       {QStringLiteral("kvo"), t.kvo},
                       {QStringLiteral("dni"), t.dni},
                       {QStringLiteral("den_nachalo"), numberOrNull(t.den_nachalo)},
                       {QStringLiteral("den_krai"), numberOrNull(t.den_krai)},
                       {QStringLiteral("vrazki"), links},
                       {QStringLiteral("vrazki_text"), t.vrazki_text},
                       {QStringLiteral("hora"), numberOrNull(t.hora)},
                       {QStringLiteral("specialnost"), t.specialnost},
                       {QStringLiteral("rabotnici"), resourcesJson(t.rabotnici)},
                       {QStringLiteral("mehanizacia"), resourcesJson(t.mehanizacia)},
                       {QStringLiteral("mehanizacia_text"), t.mehanizacia_text},
                       {QStringLiteral("materiali"), t.materiali},
                       {QStringLiteral("eksperti"), QJsonArray::fromStringList(t.eksperti)},
                       {QStringLiteral("bez_nomer"), t.bez_nomer}};
}

// A missing key yields an undefined value, which the converters turn into 0, false, empty text or
// no value, so an incomplete object still gives a task.
Zadacha taskOf(const QJsonObject &o)
{
    Zadacha t;
    t.id = asInt(o.value(QStringLiteral("id")));
    t.uid = asUid(o.value(QStringLiteral("uid")));
    t.nivo = asInt(o.value(QStringLiteral("nivo")));
    t.ime = asText(o.value(QStringLiteral("ime")));
    t.obobshtavashta = asBool(o.value(QStringLiteral("obobshtavashta")));
    t.zhalon = asBool(o.value(QStringLiteral("zhalon")));
    t.osn = asText(o.value(QStringLiteral("osn")));
    t.mka = asText(o.value(QStringLiteral("mka")));
    t.kvo = asText(o.value(QStringLiteral("kvo")));
    t.dni = asDays(o.value(QStringLiteral("dni")));
    t.den_nachalo = asOptionalDay(o.value(QStringLiteral("den_nachalo")));
    t.den_krai = asOptionalDay(o.value(QStringLiteral("den_krai")));
    for (const QJsonValue &e : o.value(QStringLiteral("vrazki")).toArray()) {
        const QJsonObject link = e.toObject();
        // The values follow the member order of Vrazka: number, type, lag. An entry that is not an
        // object becomes a link with number 0, empty type and no lag.
        t.vrazki << Vrazka{asInt(link.value(QStringLiteral("id"))), asText(link.value(QStringLiteral("tip"))),
                           asDays(link.value(QStringLiteral("lag_dni")))};
    }
    t.vrazki_text = asText(o.value(QStringLiteral("vrazki_text")));
    t.hora = asOptionalNumber(o.value(QStringLiteral("hora")));
    t.specialnost = asText(o.value(QStringLiteral("specialnost")));
    t.rabotnici = resourcesOf(o.value(QStringLiteral("rabotnici")));
    t.mehanizacia = resourcesOf(o.value(QStringLiteral("mehanizacia")));
    t.mehanizacia_text = asText(o.value(QStringLiteral("mehanizacia_text")));
    t.materiali = asText(o.value(QStringLiteral("materiali")));
    // An entry that is not text is kept as an empty string, so the list keeps its length.
    for (const QJsonValue &e : o.value(QStringLiteral("eksperti")).toArray())
        t.eksperti << asText(e);
    t.bez_nomer = asBool(o.value(QStringLiteral("bez_nomer")));
    return t;
}

} // namespace gjs

QJsonObject toJson(const Grafik &grafik)
{
    QJsonArray tasks;
    for (const Zadacha &t : grafik.zadachi)
        tasks.append(gjs::taskJson(t));
    // Only the start date, the days per week and the links column turn into null when empty;
    // `proekt` and `iztochnik` are written as they are.
    return QJsonObject{{QStringLiteral("proekt"), grafik.proekt},
                       {QStringLiteral("srok_dni"), grafik.srok_dni},
                       {QStringLiteral("nachalna_data"), gjs::textOrNull(grafik.nachalna_data)},
                       {QStringLiteral("dni_sedmica"), gjs::numberOrNull(grafik.dni_sedmica)},
                       {QStringLiteral("iztochnik"), grafik.iztochnik},
                       {QStringLiteral("kolona_vrazki"), gjs::textOrNull(grafik.kolona_vrazki)},
                       {QStringLiteral("zadachi"), tasks}};
}

// Never reports an error: an empty object gives a schedule without tasks, which the caller has to
// tell from a real one.
Grafik fromJson(const QJsonObject &object)
{
    Grafik g;
    g.proekt = gjs::asText(object.value(QStringLiteral("proekt")));
    g.srok_dni = gjs::asDays(object.value(QStringLiteral("srok_dni")));
    g.nachalna_data = gjs::asText(object.value(QStringLiteral("nachalna_data")));
    g.dni_sedmica = gjs::asOptionalNumber(object.value(QStringLiteral("dni_sedmica")));
    g.iztochnik = gjs::asText(object.value(QStringLiteral("iztochnik")));
    g.kolona_vrazki = gjs::asText(object.value(QStringLiteral("kolona_vrazki")));
    // Tasks keep the order of the array, and each element gives one task even when it is not an
    // object.
    for (const QJsonValue &e : object.value(QStringLiteral("zadachi")).toArray())
        g.zadachi << gjs::taskOf(e.toObject());
    return g;
}

} // namespace tp::g5
