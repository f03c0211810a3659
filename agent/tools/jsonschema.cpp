#include "agent/tools/jsonschema.h"

#include <QJsonArray>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace JsonSchema {
namespace {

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

bool schemaTypeMatches(const QString &name, const QJsonValue &v)
{
    if (name == QLatin1String("integer")) {
        if (!v.isDouble())
            return false;
        const double d = v.toDouble();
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
        for (qsizetype i = 0; i < x.size(); ++i)
            if (!schemaJsonEqual(x.at(i), y.at(i)))
                return false;
        return true;
    }
    if (a.isObject()) {
        const QJsonObject x = a.toObject(), y = b.toObject();
        if (x.size() != y.size())
            return false;
        for (auto it = x.begin(); it != x.end(); ++it) {
            const auto other = y.constFind(it.key());
            if (other == y.constEnd() || !schemaJsonEqual(it.value(), other.value()))
                return false;
        }
        return true;
    }
    return a == b;
}

// The schema's value as an integer; -1 when missing or not a whole number.
qint64 schemaIntOr(const QJsonObject &schema, const QString &key)
{
    const QJsonValue v = schema.value(key);
    if (!v.isDouble())
        return -1;
    const double d = v.toDouble();
    if (!std::isfinite(d) || d != std::floor(d))
        return -1;
    return qint64(d);
}

bool schemaFail(const QString &path, const QString &message, QString *error)
{
    if (error)
        *error = path.isEmpty() ? message : path + QStringLiteral(": ") + message;
    return false;
}

bool schemaCheck(const QJsonObject &schema, const QJsonValue &value, const QString &path,
                 QString *error)
{
    // 1. type
    const QJsonValue type = schema.value(QStringLiteral("type"));
    if (type.isString()) {
        if (!schemaTypeMatches(type.toString(), value))
            return schemaFail(path,
                              QStringLiteral("очаква се %1, а е %2")
                                  .arg(type.toString(), schemaTypeName(value)),
                              error);
    } else if (type.isArray()) {
        bool any = false;
        for (const QJsonValue &t : type.toArray())
            if (schemaTypeMatches(t.toString(), value)) {
                any = true;
                break;
            }
        if (!any)
            return schemaFail(path,
                              QStringLiteral("непозволен тип %1").arg(schemaTypeName(value)),
                              error);
    }

    // 2. enum
    if (schema.contains(QStringLiteral("enum"))) {
        bool found = false;
        for (const QJsonValue &allowed : schema.value(QStringLiteral("enum")).toArray())
            if (schemaJsonEqual(allowed, value)) {
                found = true;
                break;
            }
        if (!found)
            return schemaFail(path, QStringLiteral("стойността не е от позволените"), error);
    }

    // 3. minLength
    if (value.isString()) {
        const qint64 minLength = schemaIntOr(schema, QStringLiteral("minLength"));
        if (minLength >= 0 && value.toString().size() < minLength)
            return schemaFail(path, QStringLiteral("твърде кратък текст"), error);
    }

    // 4. minimum, maximum
    if (value.isDouble()) {
        const double d = value.toDouble();
        if (schema.contains(QStringLiteral("minimum"))
            && d < schema.value(QStringLiteral("minimum")).toDouble())
            return schemaFail(path, QStringLiteral("под минимума"), error);
        if (schema.contains(QStringLiteral("maximum"))
            && d > schema.value(QStringLiteral("maximum")).toDouble())
            return schemaFail(path, QStringLiteral("над максимума"), error);
    }

    // 5. objects: required members first, then every member by name
    if (value.isObject()) {
        const QJsonObject obj = value.toObject();
        for (const QJsonValue &req : schema.value(QStringLiteral("required")).toArray()) {
            const QString name = req.toString();
            if (!obj.contains(name))
                return schemaFail(path,
                                  QStringLiteral("липсва задължителното поле „%1“").arg(name),
                                  error);
        }
        const QJsonObject properties = schema.value(QStringLiteral("properties")).toObject();
        const QJsonValue additional = schema.value(QStringLiteral("additionalProperties"));
        const bool closed = additional.isBool() && !additional.toBool();
        QStringList names = obj.keys();
        std::sort(names.begin(), names.end());
        for (const QString &name : names) {
            const QString memberPath = path.isEmpty() ? name : path + QLatin1Char('.') + name;
            const auto entry = properties.constFind(name);
            if (entry != properties.constEnd()) {
                if (!schemaCheck(entry.value().toObject(), obj.value(name), memberPath, error))
                    return false;
            } else if (closed) {
                return schemaFail(path, QStringLiteral("непознато поле „%1“").arg(name), error);
            }
        }
    }

    // 6. arrays, only when the schema describes their items
    if (value.isArray() && schema.contains(QStringLiteral("items"))) {
        const QJsonObject items = schema.value(QStringLiteral("items")).toObject();
        const QJsonArray arr = value.toArray();
        for (qsizetype i = 0; i < arr.size(); ++i) {
            const QString elementPath = path + QStringLiteral("[%1]").arg(i);
            if (!schemaCheck(items, arr.at(i), elementPath, error))
                return false;
        }
        const qint64 minItems = schemaIntOr(schema, QStringLiteral("minItems"));
        if (minItems >= 0 && arr.size() < minItems)
            return schemaFail(path, QStringLiteral("твърде малко елементи"), error);
    }
    return true;
}

} // namespace

bool validate(const QJsonObject &schema, const QJsonValue &value, QString *error)
{
    return schemaCheck(schema, value, QString(), error);
}

} // namespace JsonSchema
