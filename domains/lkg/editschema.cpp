// The input schema of lkg_edit.
#include "agent/tools/jsonschema.h"
#include "domains/lkg/toolshared.h"
#include "domains/lkg/tools.h"

#include <QJsonArray>

namespace {

using JsonSchema::arrayOf;
using JsonSchema::objectSchema;
using JsonSchema::typed;

// Allows fractions, unlike the integer fields; the minimum itself is accepted.
QJsonObject numberProp(int minimum)
{
    return {{QStringLiteral("type"), QStringLiteral("number")}, {QStringLiteral("minimum"), minimum}};
}

// The type is a parameter because the values may be strings, as for the kind of a row, or
// integers, as for rezhim.
QJsonObject enumProp(const char *type, const QJsonArray &values)
{
    return {{QStringLiteral("type"), QLatin1String(type)}, {QStringLiteral("enum"), values}};
}

// The fields a change and an insert share.
void addRowFields(QJsonObject &p)
{
    // Adds to the object the caller has begun. Inserting an existing key replaces its value, so
    // the callers' own keys must differ from the ones here.
    p.insert(QStringLiteral("hora"), lkgIntProp(QString(), 0));
    p.insert(QStringLiteral("dni"), lkgIntProp(QString(), 0));
    p.insert(QStringLiteral("nachalo"), lkgIntProp(QString(), 1));
    p.insert(QStringLiteral("vrazki"), lkgStringProp(QString()));
    p.insert(QStringLiteral("nvr"), numberProp(0));
    for (const char *key : {"meh", "spec", "nkpd", "mat", "name", "unit"})
        p.insert(QLatin1String(key), lkgStringProp(QString()));
    // The name of the key specialists' field in earlier versions, still
    // taken from calls that stored chats hold.
    p.insert(QStringLiteral("specialisti"), lkgStringProp(QString()));
    p.insert(QStringLiteral("itr"), typed("boolean"));
    p.insert(QStringLiteral("qty"), numberProp(0));
}

QJsonObject changeSchema()
{
    QJsonObject p{{QStringLiteral("n"), lkgIntProp(QString(), 1)}};
    addRowFields(p);
    // Only the row number is required, so a change can name just the fields it touches.
    return objectSchema(p, {QStringLiteral("n")});
}

QJsonObject insertSchema()
{
    QJsonObject p{
        {QStringLiteral("after"), lkgIntProp(QStringLiteral("№ на реда, след който се вмъква"), 0)},
        {QStringLiteral("level"), lkgIntProp(QString(), 1)},
        {QStringLiteral("kind"), enumProp("string", {QStringLiteral("task"), QStringLiteral("branch"),
                                                     QStringLiteral("milestone")})},
        {QStringLiteral("osnovanie"), lkgStringProp(QString())},
    };
    addRowFields(p);
    // A new row has to state its place, level, kind and name; the shared fields stay optional.
    return objectSchema(p, {QStringLiteral("after"), QStringLiteral("level"), QStringLiteral("kind"),
                        QStringLiteral("name")});
}

QJsonObject paramsSchema()
{
    // Nothing is required here, so a call may set any one of the parameters alone.
    return objectSchema({{QStringLiteral("srok"), lkgIntProp(QString(), 1)},
                     {QStringLiteral("srok_proektirane"), lkgIntProp(QString(), 1)},
                     {QStringLiteral("start_date"), lkgStringProp(QString())},
                     {QStringLiteral("rezhim"), enumProp("integer", {5, 6, 7})}},
                    {});
}

} // namespace

QJsonObject LkgEditTool::schema() const
{
    // One call can combine changes, inserts, removals and parameters. Rows to remove are given as
    // plain integers, while changes and inserts are objects with schemas of their own.
    const QJsonObject props{
        {QStringLiteral("changes"), arrayOf(changeSchema())},
        {QStringLiteral("insert"), arrayOf(insertSchema())},
        {QStringLiteral("remove"), arrayOf(typed("integer"))},
        {QStringLiteral("params"), paramsSchema()},
        {QStringLiteral("refresh_analyses"), typed("boolean")},
        {QStringLiteral("plan"), enumProp("string", {QStringLiteral("links"), QStringLiteral("auto"),
                                                     QStringLiteral("none")})},
        {QStringLiteral("base_version"), lkgIntProp(QString(), 1)},
    };
    // The base version is the only required field, so every edit has to say which version of the
    // schedule it starts from.
    return objectSchema(props, {QStringLiteral("base_version")});
}
