/*
 * Keeps token totals by day, provider, model and chat, together with chat titles, and mirrors them
 * in a JSON file. setPath() chooses the file and loads it; after that record() and clear() change
 * the rows in memory and write the whole file anew. With an empty path the log works in memory
 * only.
 */
#include "llm/usagelog.h"
#include "llm/log.h"

#include "core/clock.h"
#include "core/fileio.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <cmath>
#include <limits>

namespace {

// A JSON string literal of the text, quotes included.
QByteArray usageJsonString(const QString &text)
{
    // A JSON document holds an array or object at its top level, so the text is wrapped in an
    // array, which also does the escaping, and the two brackets are cut off again.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

// A count as the file holds it: a number truncated toward zero; anything
// else counts as 0.
qint64 usageCount(const QJsonValue &v)
{
    if (!v.isDouble())
        return 0;
    const double d = std::trunc(v.toDouble());
    // Converting a double beyond the 64-bit range is undefined in C++. The bound lies a little
    // below the true limit of about 9.223e18, and what reaches it is set to the limit.
    if (d >= 9.2e18)
        return std::numeric_limits<qint64>::max();
    if (d <= -9.2e18)
        return std::numeric_limits<qint64>::min();
    return qint64(d);
}

// Built as text so that the keys keep this order; a QJsonObject would sort them by name.
QByteArray usageRowJson(const UsageLog::Row &r)
{
    QByteArray out = "{\"day\":" + usageJsonString(r.day.toString(Qt::ISODate));
    out += ",\"provider\":" + usageJsonString(r.provider);
    out += ",\"model\":" + usageJsonString(r.model);
    out += ",\"chat\":" + usageJsonString(r.chat);
    out += ",\"requests\":" + QByteArray::number(r.requests);
    out += ",\"input\":" + QByteArray::number(r.input);
    out += ",\"output\":" + QByteArray::number(r.output);
    out += ",\"cacheRead\":" + QByteArray::number(r.cacheRead);
    out += ",\"cacheWrite\":" + QByteArray::number(r.cacheWrite);
    return out + '}';
}

// Only the day is required: without a valid one the row is refused. Other missing fields become
// empty strings or 0.
bool usageReadRow(const QJsonObject &o, UsageLog::Row &r)
{
    r.day = QDate::fromString(o.value(QStringLiteral("day")).toString(), Qt::ISODate);
    if (!r.day.isValid())
        return false;
    r.provider = o.value(QStringLiteral("provider")).toString();
    r.model = o.value(QStringLiteral("model")).toString();
    r.chat = o.value(QStringLiteral("chat")).toString();
    r.requests = usageCount(o.value(QStringLiteral("requests")));
    r.input = usageCount(o.value(QStringLiteral("input")));
    r.output = usageCount(o.value(QStringLiteral("output")));
    r.cacheRead = usageCount(o.value(QStringLiteral("cacheRead")));
    r.cacheWrite = usageCount(o.value(QStringLiteral("cacheWrite")));
    return true;
}

} // namespace

UsageLog::UsageLog(QObject *parent)
    : QObject(parent)
{
}

// Created at the first call and never deleted here, so the pointer does not dangle while the
// program shuts down.
UsageLog *UsageLog::instance()
{
    static UsageLog *log = new UsageLog(nullptr);
    return log;
}

// The environment variable names the whole file, not a folder, and goes before the standard
// location.
QString UsageLog::defaultPath()
{
    const QString fromEnv = qEnvironmentVariable("ZMO_USAGE_FILE");
    if (!fromEnv.isEmpty())
        return fromEnv;
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/usage.json");
}

// The file's contents replace the rows and titles in memory; nothing is merged or saved first.
void UsageLog::setPath(const QString &path)
{
    m_path = path;
    load();
    Q_EMIT changed();
}

void UsageLog::load()
{
    // Emptied before anything can fail, so a missing or unreadable file gives an empty log, not
    // the rows of the previous path.
    m_rows.clear();
    m_titles.clear();
    if (m_path.isEmpty())
        return;
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    // Text that is no valid JSON gives an empty object here, and so no titles and no rows.
    const QJsonObject o = QJsonDocument::fromJson(file.readAll()).object();
    const QJsonObject titles = o.value(QStringLiteral("titles")).toObject();
    for (auto it = titles.constBegin(); it != titles.constEnd(); ++it)
        m_titles.insert(it.key(), it.value().toString());
    const QJsonArray rows = o.value(QStringLiteral("rows")).toArray();
    for (const QJsonValue &v : rows) {
        Row r;
        if (usageReadRow(v.toObject(), r))
            m_rows.append(r);
    }
}

QByteArray UsageLog::toJson() const
{
    QByteArray out = "{\"version\":1,\"rows\":[";
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (i > 0)
            out += ',';
        out += usageRowJson(m_rows.at(i));
    }
    QJsonObject titles;
    for (auto it = m_titles.constBegin(); it != m_titles.constEnd(); ++it)
        titles.insert(it.key(), it.value());
    out += "],\"titles\":" + QJsonDocument(titles).toJson(QJsonDocument::Compact);
    return out + '}';
}

bool UsageLog::save() const
{
    // Having no file counts as success, which keeps saveOrWarn() quiet.
    if (m_path.isEmpty())
        return true;
    const QString folder = QFileInfo(m_path).absolutePath();
    if (!QDir().mkpath(folder))
        return false;
    return writeFileViaTemp(m_path, toJson());
}

// The counts stay in memory when the file cannot be written; nothing else
// depends on the file being current.
void UsageLog::saveOrWarn() const
{
    if (!save())
        qCWarning(lcLlm, "The usage log could not be written to %s", qPrintable(m_path));
}

void UsageLog::record(const QString &chat, const QString &provider, const QString &model,
                      const llm::Usage &usage)
{
    // Counts below 0 count as 0; sums stop at the 64-bit limit.
    const qint64 output = qMax<qint64>(0, usage.output);
    const qint64 cacheRead = qMax<qint64>(0, usage.cacheRead);
    const qint64 cacheWrite = qMax<qint64>(0, usage.cacheWrite);
    // A reported prompt total takes the place of usage.input: the input is what remains after the
    // cached parts. A total of 1000 with 600 read from and 100 written to the cache gives 300;
    // cached parts larger than the total give 0.
    qint64 input = qMax<qint64>(0, usage.input);
    if (usage.promptTotal > 0)
        input = qMax<qint64>(0, llm::saturatingAdd(llm::saturatingAdd(usage.promptTotal, -cacheRead),
                                                   -cacheWrite));
    // A turn without any counts leaves no trace: no request is counted and no signal is sent.
    if (input == 0 && output == 0 && cacheRead == 0 && cacheWrite == 0)
        return;
    const QDate today = zclock::now().date();
    Row *row = nullptr;
    // The chat is part of the key, so two chats that use the same model on one day have separate
    // rows.
    for (Row &r : m_rows) {
        if (r.day == today && r.provider == provider && r.model == model && r.chat == chat) {
            row = &r;
            break;
        }
    }
    if (!row) {
        m_rows.append(Row{today, provider, model, chat});
        // Taken after the append, which may move the rows in memory. Nothing may be appended while
        // this pointer is in use.
        row = &m_rows.last();
    }
    row->requests = llm::saturatingAdd(row->requests, 1);
    row->input = llm::saturatingAdd(row->input, input);
    row->output = llm::saturatingAdd(row->output, output);
    row->cacheRead = llm::saturatingAdd(row->cacheRead, cacheRead);
    row->cacheWrite = llm::saturatingAdd(row->cacheWrite, cacheWrite);
    // The row must not be touched from here on, since a receiver may call clear(). This signal
    // comes before the save, changed() after it.
    Q_EMIT recorded(chat);
    saveOrWarn();
    Q_EMIT changed();
}

// Kept in memory only until the next record() or clear() saves; a later title for the same chat
// replaces the earlier one, and an empty title does not erase it.
void UsageLog::rememberTitle(const QString &chat, const QString &title)
{
    if (chat.isEmpty() || title.isEmpty())
        return;
    m_titles.insert(chat, title);
}

void UsageLog::clear()
{
    m_rows.clear();
    m_titles.clear();
    // The file is overwritten with an empty log, not deleted.
    saveOrWarn();
    Q_EMIT changed();
}
