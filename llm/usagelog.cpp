#include "llm/usagelog.h"

#include "core/clock.h"

UsageLog::UsageLog(QObject *parent)
    : QObject(parent)
{
}

UsageLog *UsageLog::instance()
{
    static UsageLog *log = new UsageLog(nullptr);
    return log;
}

void UsageLog::record(const QString &chat, const QString &provider, const QString &model,
                      const llm::Usage &usage)
{
    // Counts below 0 count as 0; sums stop at the 64-bit limit.
    const qint64 output = qMax<qint64>(0, usage.output);
    const qint64 cacheRead = qMax<qint64>(0, usage.cacheRead);
    const qint64 cacheWrite = qMax<qint64>(0, usage.cacheWrite);
    qint64 input = qMax<qint64>(0, usage.input);
    if (usage.promptTotal > 0)
        input = qMax<qint64>(0, llm::saturatingAdd(llm::saturatingAdd(usage.promptTotal, -cacheRead),
                                                   -cacheWrite));
    if (input == 0 && output == 0 && cacheRead == 0 && cacheWrite == 0)
        return;
    const QDate today = zclock::now().date();
    Row *row = nullptr;
    for (Row &r : m_rows) {
        if (r.day == today && r.provider == provider && r.model == model && r.chat == chat) {
            row = &r;
            break;
        }
    }
    if (!row) {
        m_rows.append(Row{today, provider, model, chat});
        row = &m_rows.last();
    }
    row->requests = llm::saturatingAdd(row->requests, 1);
    row->input = llm::saturatingAdd(row->input, input);
    row->output = llm::saturatingAdd(row->output, output);
    row->cacheRead = llm::saturatingAdd(row->cacheRead, cacheRead);
    row->cacheWrite = llm::saturatingAdd(row->cacheWrite, cacheWrite);
    Q_EMIT recorded(chat);
    Q_EMIT changed();
}
