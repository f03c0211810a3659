/*
 * Checks a JSON value against a small set of JSON Schema keywords and builds schemas of the same
 * kind. validate starts at the root with an empty path, and schemaCheck runs one checker per group
 * of keywords. checkObject and checkArray call schemaCheck again for members and elements,
 * extending the path, so an error can begin with "rows[2].name". The first violation writes the
 * message and its false travels back through all callers. Keywords without a checker are ignored,
 * and no state is kept between calls.
 */
#include "agent/tools/jsonschema.h"

#include <QJsonArray>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>

namespace JsonSchema {
namespace {

// Serves both the comparison and the messages. JSON has one number type, so 2.5 against "integer"
// is reported as a "number".
QString schemaTypeName(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::Null: return QStringLiteral("null");
    case QJsonValue::Bool: return QStringLiteral("boolean");
    case QJsonValue::Double: return QStringLiteral("number");
    case QJsonValue::String: return QStringLiteral("string");
    case QJsonValue::Array: return QStringLiteral("array");
    case QJsonValue::Object: return QStringLiteral("object");
    case QJsonValue::Undefined: break;
    }
    return QStringLiteral("undefined");
}

// An unknown type name matches no JSON value, so a misspelt type in a schema rejects everything.
bool schemaTypeMatches(const QString &name, const QJsonValue &v)
{
    if (name == QLatin1String("integer")) {
        if (!v.isDouble())
            return false;
        const double d = v.toDouble();
        // Whole numbers count however they were written: 3.0 is an integer, 3.5 is not. Infinity
        // equals its own floor, hence the separate test for finite values.
        return std::isfinite(d) && d == std::floor(d);
    }
    if (name == QLatin1String("number"))
        return v.isDouble();
    return name == schemaTypeName(v);
}

// JSON equality: numbers by value, strings exactly, arrays and objects
// member by member.
bool schemaJsonEqual(const QJsonValue &a, const QJsonValue &b)
{
    if (a.isDouble() && b.isDouble())
        return a.toDouble() == b.toDouble();
    if (a.type() != b.type())
        return false;
    if (a.isArray()) {
        const QJsonArray x = a.toArray(), y = b.toArray();
        if (x.size() != y.size())
            return false;
        // Order matters: [1,2] and [2,1] differ.
        for (qsizetype i = 0; i < x.size(); ++i)
            if (!schemaJsonEqual(x.at(i), y.at(i)))
                return false;
        return true;
    }
    if (a.isObject()) {
        const QJsonObject x = a.toObject(), y = b.toObject();
        if (x.size() != y.size())
            return false;
        // With equal sizes, finding each key of x in y is enough to show that the key sets are the
        // same.
        for (auto it = x.begin(); it != x.end(); ++it) {
            const auto other = y.constFind(it.key());
            if (other == y.constEnd() || !schemaJsonEqual(it.value(), other.value()))
                return false;
        }
        return true;
    }
    return a == b;
}

// A count keyword ("minLength", "minItems") as an integer; -1 when it is
// missing, not a whole number or negative (no check). A whole number beyond
// 64 bits is clamped: converting such a double to an integer is undefined.
qint64 schemaCount(const QJsonObject &schema, const QString &key)
{
    const QJsonValue v = schema.value(key);
    if (!v.isDouble())
        return -1;
    const double d = v.toDouble();
    if (!std::isfinite(d) || d != std::floor(d) || d < 0)
        return -1;
    // The largest qint64 has no exact double and would round up to this value, so the test uses >=
    // against it. A count of 1e19 is clamped, while 2.5 gives -1.
    constexpr double beyond = 9223372036854775808.0; // 2^63, the first double past qint64
    if (d >= beyond)
        return std::numeric_limits<qint64>::max();
    return qint64(d);
}

// Returns false in every case, so a checker can report and leave in one statement. At the root the
// path is empty and the message stands alone.
bool schemaFail(const QString &path, const QString &message, QString *error)
{
    if (error)
        *error = path.isEmpty() ? message : path + QStringLiteral(": ") + message;
    return false;
}

// Declared early because checkObject and checkArray recurse into it.
bool schemaCheck(
    const QJsonObject &schema, const QJsonValue &value, const QString &path, QString *error);

// "type": one name, or a list of names of which one must match.
bool checkType(
    const QJsonObject &schema, const QJsonValue &value, const QString &path, QString *error)
{
    // A missing "type", or one that is neither text nor a list, checks nothing. An empty list
    // matches no value and so rejects all of them.
    const QJsonValue type = schema.value(QStringLiteral("type"));
    if (type.isString()) {
        if (!schemaTypeMatches(type.toString(), value))
            return schemaFail(path,
                              QStringLiteral("очаква се %1, а е %2")
                                  .arg(type.toString(), schemaTypeName(value)),
                              error);
    } else if (type.isArray()) {
        const QJsonArray names = type.toArray();
        const bool any = std::any_of(names.begin(), names.end(),
            [&value](const QJsonValue &t) { return schemaTypeMatches(t.toString(), value); });
        if (!any)
            return schemaFail(path,
                              QStringLiteral("непозволен тип %1").arg(schemaTypeName(value)),
                              error);
    }
    return true;
}

// "enum": the value must equal one element; an "enum" that is not an array
// allows nothing.
bool checkEnum(
    const QJsonObject &schema, const QJsonValue &value, const QString &path, QString *error)
{
    if (!schema.contains(QStringLiteral("enum")))
        return true;
    const QJsonArray allowed = schema.value(QStringLiteral("enum")).toArray();
    const bool found = std::any_of(allowed.begin(), allowed.end(),
        [&value](const QJsonValue &a) { return schemaJsonEqual(a, value); });
    return found || schemaFail(path, QStringLiteral("стойността не е от позволените"), error);
}

// "minLength", for strings, in UTF-16 code units.
bool checkMinLength(
    const QJsonObject &schema, const QJsonValue &value, const QString &path, QString *error)
{
    if (!value.isString())
        return true;
    const qint64 minLength = schemaCount(schema, QStringLiteral("minLength"));
    // A character outside the basic plane counts as two, so a single emoji satisfies a minimum of
    // 2.
    if (minLength >= 0 && value.toString().size() < minLength)
        return schemaFail(path, QStringLiteral("твърде кратък текст"), error);
    return true;
}

// "minimum" and "maximum", for numbers, inclusive, then "exclusiveMinimum"
// (the value must lie above it). A bound that is not a number checks
// nothing, as any other mistyped keyword.
bool checkRange(
    const QJsonObject &schema, const QJsonValue &value, const QString &path, QString *error)
{
    if (!value.isDouble())
        return true;
    const double d = value.toDouble();
    const QJsonValue minimum = schema.value(QStringLiteral("minimum"));
    if (minimum.isDouble() && d < minimum.toDouble())
        return schemaFail(path, QStringLiteral("под минимума"), error);
    const QJsonValue exclusiveMinimum = schema.value(QStringLiteral("exclusiveMinimum"));
    // With an exclusive minimum of 0 the value 0 fails and 0.01 passes; with a plain minimum of 0
    // both pass.
    if (exclusiveMinimum.isDouble() && d <= exclusiveMinimum.toDouble())
        return schemaFail(path, QStringLiteral("под минимума"), error);
    const QJsonValue maximum = schema.value(QStringLiteral("maximum"));
    if (maximum.isDouble() && d > maximum.toDouble())
        return schemaFail(path, QStringLiteral("над максимума"), error);
    return true;
}

// Objects: required members first, then every member in name order.
bool checkObject(
    const QJsonObject &schema, const QJsonValue &value, const QString &path, QString *error)
{
    if (!value.isObject())
        return true;
    const QJsonObject obj = value.toObject();
    // Only presence counts here: a required member holding null passes this step and is left to
    // its own schema.
    for (const QJsonValue &req : schema.value(QStringLiteral("required")).toArray()) {
        const QString name = req.toString();
        if (!obj.contains(name))
            return schemaFail(
                path, QStringLiteral("липсва задължителното поле „%1“").arg(name), error);
    }
    const QJsonObject properties = schema.value(QStringLiteral("properties")).toObject();
    const QJsonValue additional = schema.value(QStringLiteral("additionalProperties"));
    // Only a literal false closes the object. When the keyword is missing, true or a schema,
    // unknown members pass unchecked.
    const bool closed = additional.isBool() && !additional.toBool();
    QStringList names = obj.keys();
    // A fixed order makes the reported violation the same each time when several members are
    // wrong.
    std::sort(names.begin(), names.end());
    for (const QString &name : names) {
        const QString memberPath = path.isEmpty() ? name : path + QLatin1Char('.') + name;
        const auto entry = properties.constFind(name);
        if (entry != properties.constEnd()) {
            // A property entry that is not an object becomes an empty schema, which accepts any
            // value.
            if (!schemaCheck(entry.value().toObject(), obj.value(name), memberPath, error))
                return false;
        } else if (closed) {
            // Reported at the path of the enclosing object, since the message already names the
            // member.
            return schemaFail(path, QStringLiteral("непознато поле „%1“").arg(name), error);
        }
    }
    return true;
}

// Arrays, only when the schema describes their items: every element, then
// "minItems".
bool checkArray(
    const QJsonObject &schema, const QJsonValue &value, const QString &path, QString *error)
{
    if (!value.isArray() || !schema.contains(QStringLiteral("items")))
        return true;
    const QJsonObject items = schema.value(QStringLiteral("items")).toObject();
    const QJsonArray arr = value.toArray();
    for (qsizetype i = 0; i < arr.size(); ++i) {
        // Indexes count from 0, and an array at the root gives a path such as "[0]".
        const QString elementPath = path + QStringLiteral("[%1]").arg(i);
        if (!schemaCheck(items, arr.at(i), elementPath, error))
            return false;
    }
    // Comes after the elements, so a short array with a bad element reports the element.
    const qint64 minItems = schemaCount(schema, QStringLiteral("minItems"));
    if (minItems >= 0 && arr.size() < minItems)
        return schemaFail(path, QStringLiteral("твърде малко елементи"), error);
    return true;
}

// The steps in their order; the first violation ends the check.
bool schemaCheck(
    const QJsonObject &schema, const QJsonValue &value, const QString &path, QString *error)
{
    // The type goes first, so a value of the wrong kind gets that message and not a later one. The
    // checkers after checkEnum pass values of kinds they do not cover, so one chain serves every
    // value.
    return checkType(schema, value, path, error) && checkEnum(schema, value, path, error)
        && checkMinLength(schema, value, path, error) && checkRange(schema, value, path, error)
        && checkObject(schema, value, path, error) && checkArray(schema, value, path, error);
}

} // namespace

// error may be null, and it is written only on failure; a caller that reuses the string has to go
// by the returned bool.
bool validate(const QJsonObject &schema, const QJsonValue &value, QString *error)
{
    return schemaCheck(schema, value, QString(), error);
}

// The description is read as UTF-8, so it may hold Cyrillic text, while the type name is taken as
// Latin-1. A null description leaves the keyword out.
QJsonObject typed(const char *type, const char *description)
{
    QJsonObject p{{QStringLiteral("type"), QLatin1String(type)}};
    if (description)
        p.insert(QStringLiteral("description"), QString::fromUtf8(description));
    return p;
}

// A minItems of 0 or less is left out, which means no lower limit. "items" is always set, and
// checkArray needs it before it looks at the count.
QJsonObject arrayOf(const QJsonObject &items, int minItems)
{
    QJsonObject a{{QStringLiteral("type"), QStringLiteral("array")}, {QStringLiteral("items"), items}};
    if (minItems > 0)
        a.insert(QStringLiteral("minItems"), minItems);
    return a;
}

// The result is always closed, so every name in required must also be in properties: otherwise the
// object fails as incomplete without that member and as having an unknown one with it.
QJsonObject objectSchema(const QJsonObject &properties, const QStringList &required)
{
    QJsonObject o{{QStringLiteral("type"), QStringLiteral("object")},
                  {QStringLiteral("properties"), properties},
                  {QStringLiteral("additionalProperties"), false}};
    if (!required.isEmpty())
        o.insert(QStringLiteral("required"), QJsonArray::fromStringList(required));
    return o;
}

} // namespace JsonSchema
