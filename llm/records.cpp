/*
 * Converts conversation messages and model descriptions to JSON and back, and model descriptions
 * also to a variant map. Empty strings and default flags of a block or message are left out when
 * writing, and reading puts the same defaults back, so a missing key and a default mean the same.
 * Reading never reports an error: a value of the wrong type turns into its default. The bytes of
 * pictures are not written, only their number. The two functions at the end keep token counts
 * within the 64-bit range.
 */
#include "llm/records.h"

#include "core/jsonvalue.h"

#include <QJsonArray>
#include <QtNumeric>

#include <algorithm>
#include <limits>

namespace llm {

namespace {

// User and any value outside the enum both give "user", which matches fromJson(), where an unknown
// role name becomes User.
QString recordsRoleName(Message::Role r)
{
    switch (r) {
    case Message::Assistant:
        return QStringLiteral("assistant");
    case Message::System:
        return QStringLiteral("system");
    default:
        return QStringLiteral("user");
    }
}

// No conversion takes place: a number 5 stored under the key reads as an empty string, not as "5".
QString recordsString(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? v.toString() : QString();
}

// A JSON number cut toward zero to a 64-bit integer; 0 when absent or no number.
qint64 recordsInt64(const QJsonObject &o, const char *key)
{
    return jsonInt64(o.value(QLatin1String(key)));
}

// The same held at the limits of a signed 32-bit integer.
qint32 recordsInt32(const QJsonObject &o, const char *key)
{
    // The value is clamped before the cast, so 3000000000 becomes 2147483647 instead of wrapping
    // round to a negative number.
    return static_cast<qint32>(std::clamp<qint64>(recordsInt64(o, key), std::numeric_limits<qint32>::min(),
                                                  std::numeric_limits<qint32>::max()));
}

// Only a real JSON true or false counts; 1, "true" or a missing key gives def.
bool recordsBool(const QJsonObject &o, const char *key, bool def)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isBool() ? v.toBool() : def;
}

QJsonObject recordsBlockToJson(const ContentBlock &b)
{
    QJsonObject o;
    o.insert(QStringLiteral("kind"), static_cast<int>(b.kind));
    if (!b.text.isEmpty())
        o.insert(QStringLiteral("text"), b.text);
    if (!b.toolId.isEmpty())
        o.insert(QStringLiteral("toolId"), b.toolId);
    if (!b.toolName.isEmpty())
        o.insert(QStringLiteral("toolName"), b.toolName);
    // Written even when empty, so a call without arguments still has an input object. For the
    // other kinds the field is dropped.
    if (b.kind == ContentBlock::ToolUse)
        o.insert(QStringLiteral("input"), b.input);
    if (b.isError)
        o.insert(QStringLiteral("isError"), true);
    // Only false is stored, because recordsBlockFromJson() takes a missing key as true.
    if (!b.inputValid)
        o.insert(QStringLiteral("inputValid"), false);
    // The larger number wins. A block read back holds no pictures but keeps its count, so one
    // saved with 2 pictures is saved again with imageCount 2 although images is now empty.
    const qint64 held = b.images.size();
    if (held + b.imageCount >= 1)
        o.insert(QStringLiteral("imageCount"), static_cast<qint64>(qMax<qint64>(held, b.imageCount)));
    return o;
}

ContentBlock recordsBlockFromJson(const QJsonObject &o)
{
    ContentBlock b;
    // The enum has a fixed 32-bit base, so the cast holds any number that recordsInt32() can
    // return: an unlisted kind such as 9 stays 9 and is written back as 9.
    b.kind = static_cast<ContentBlock::Kind>(recordsInt32(o, "kind"));
    b.text = recordsString(o, "text");
    b.toolId = recordsString(o, "toolId");
    b.toolName = recordsString(o, "toolName");
    b.input = o.value(QStringLiteral("input")).toObject();
    b.isError = recordsBool(o, "isError", false);
    b.inputValid = recordsBool(o, "inputValid", true);
    // Only the count comes back; images stays empty after loading.
    b.imageCount = recordsInt32(o, "imageCount");
    return b;
}

} // namespace

// The kind is left at the struct's default, which is Text.
ContentBlock ContentBlock::makeText(const QString &text)
{
    ContentBlock b;
    b.text = text;
    return b;
}

QString Message::text() const
{
    QString out;
    for (const ContentBlock &b : blocks) {
        if (b.kind == ContentBlock::Text)
            out += b.text;
    }
    return out;
}

QJsonObject Message::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("role"), recordsRoleName(role));
    QJsonArray arr;
    for (const ContentBlock &b : blocks)
        arr.append(recordsBlockToJson(b));
    o.insert(QStringLiteral("blocks"), arr);
    if (!provider.isEmpty())
        o.insert(QStringLiteral("provider"), provider);
    if (!model.isEmpty())
        o.insert(QStringLiteral("model"), model);
    // A Null raw means that there is none, so the key is left out and fromJson() leaves the field
    // Null again.
    if (!raw.isNull() && !raw.isUndefined())
        o.insert(QStringLiteral("raw"), raw);
    return o;
}

Message Message::fromJson(const QJsonObject &o)
{
    Message m;
    const QString role = recordsString(o, "role");
    if (role == QLatin1String("assistant"))
        m.role = Assistant;
    else if (role == QLatin1String("system"))
        m.role = System;
    else
        m.role = User;
    m.provider = recordsString(o, "provider");
    m.model = recordsString(o, "model");
    // The check is needed because value() gives Undefined, not Null, for a missing key.
    if (o.contains(QStringLiteral("raw")))
        m.raw = o.value(QStringLiteral("raw"));
    const QJsonArray arr = o.value(QStringLiteral("blocks")).toArray();
    // An entry that is no object is read as an empty object and becomes an empty Text block, so
    // the number and order of blocks stay as in the array.
    for (const QJsonValue &v : arr)
        m.blocks.append(recordsBlockFromJson(v.toObject()));
    return m;
}

// Unlike messages, a model description is written with all its fields, defaults included.
QJsonObject ModelInfo::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), id);
    o.insert(QStringLiteral("name"), name);
    o.insert(QStringLiteral("contextWindow"), contextWindow);
    o.insert(QStringLiteral("maxOutput"), maxOutput);
    o.insert(QStringLiteral("vision"), vision);
    o.insert(QStringLiteral("tools"), tools);
    o.insert(QStringLiteral("adaptiveThinking"), adaptiveThinking);
    o.insert(QStringLiteral("thinkingToggle"), thinkingToggle);
    o.insert(QStringLiteral("efforts"), QJsonArray::fromStringList(efforts));
    o.insert(QStringLiteral("defaultEffort"), defaultEffort);
    o.insert(QStringLiteral("created"), created);
    return o;
}

ModelInfo ModelInfo::fromJson(const QJsonObject &o)
{
    ModelInfo m;
    m.id = recordsString(o, "id");
    m.name = recordsString(o, "name");
    m.defaultEffort = recordsString(o, "defaultEffort");
    m.created = recordsString(o, "created");
    m.contextWindow = recordsInt64(o, "contextWindow");
    m.maxOutput = recordsInt64(o, "maxOutput");
    m.vision = recordsBool(o, "vision", false);
    // The one flag that defaults to true here: a description without this key is of a model that
    // can be offered tools.
    m.tools = recordsBool(o, "tools", true);
    m.adaptiveThinking = recordsBool(o, "adaptiveThinking", false);
    m.thinkingToggle = recordsBool(o, "thinkingToggle", false);
    const QJsonArray efforts = o.value(QStringLiteral("efforts")).toArray();
    // An entry that is no string is kept as an empty string, so the list keeps its length.
    for (const QJsonValue &v : efforts)
        m.efforts.append(v.isString() ? v.toString() : QString());
    return m;
}

QVariantMap ModelInfo::toVariant() const
{
    QVariantMap m;
    m.insert(QStringLiteral("id"), id);
    m.insert(QStringLiteral("name"), name.isEmpty() ? id : name);
    m.insert(QStringLiteral("contextWindow"), contextWindow);
    m.insert(QStringLiteral("maxOutput"), maxOutput);
    m.insert(QStringLiteral("vision"), vision);
    m.insert(QStringLiteral("tools"), tools);
    m.insert(QStringLiteral("adaptiveThinking"), adaptiveThinking);
    m.insert(QStringLiteral("thinkingToggle"), thinkingToggle);
    m.insert(QStringLiteral("efforts"), efforts);
    m.insert(QStringLiteral("defaultEffort"), defaultEffort);
    return m;
}

qint64 tokenCount(const QJsonValue &v)
{
    return qMax<qint64>(0, jsonInt64(v));
}

qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 sum = 0;
    // A sum can overflow only when both numbers have the same sign, so the sign of a tells which
    // limit was passed: the maximum plus 1 stays the maximum, the minimum plus -1 stays the
    // minimum.
    if (qAddOverflow(a, b, &sum))
        return a > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return sum;
}

} // namespace llm
