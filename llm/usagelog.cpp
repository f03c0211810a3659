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
    qint64 input = usage.input;
    if (usage.promptTotal > 0)
        input = qMax<qint64>(0, usage.promptTotal - usage.cacheRead - usage.cacheWrite);
    if (input <= 0 && usage.output <= 0 && usage.cacheRead <= 0 && usage.cacheWrite <= 0)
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
    row->requests += 1;
    row->input += input;
    row->output += usage.output;
    row->cacheRead += usage.cacheRead;
    row->cacheWrite += usage.cacheWrite;
    Q_EMIT recorded(chat);
    Q_EMIT changed();
}
