#pragma once
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// The small subset of JSON Schema that the tools' input schemas rely on:
// "type", "enum", "minLength", "minimum", "maximum", "properties",
// "required", "additionalProperties", "items" and "minItems". Every other
// keyword is for the model only and is ignored here.
namespace JsonSchema {

// Checks a value against a schema. On the first violation returns false and,
// when error is not null, writes the value's path, ": " and a short
// Bulgarian phrase (the phrase alone for the top-level value). A successful
// check leaves error untouched.
bool validate(const QJsonObject &schema, const QJsonValue &value, QString *error);

} // namespace JsonSchema
