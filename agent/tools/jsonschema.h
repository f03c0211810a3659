#pragma once
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

// The small subset of JSON Schema that the tools' input schemas rely on:
// "type", "enum", "minLength", "minimum", "exclusiveMinimum", "maximum",
// "properties", "required", "additionalProperties", "items" and "minItems".
// Every other keyword is for the model only and is ignored here.
namespace JsonSchema {

// Checks a value against a schema. On the first violation returns false and,
// when error is not null, writes the value's path, ": " and a short
// Bulgarian phrase (the phrase alone for the top-level value). A successful
// check leaves error untouched.
bool validate(const QJsonObject &schema, const QJsonValue &value, QString *error);

// Builders of the tools' input schemas.
// {"type": type}, with a "description" (UTF-8) when one is given.
QJsonObject typed(const char *type, const char *description = nullptr);
// An array of items, with "minItems" when above 0.
QJsonObject arrayOf(const QJsonObject &items, int minItems = 0);
// An object of these properties and no others.
QJsonObject objectSchema(const QJsonObject &properties, const QStringList &required = {});

} // namespace JsonSchema
