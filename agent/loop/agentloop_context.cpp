// The context budget: estimates of the request size, background summaries
// while the work goes on, and the foreground compaction past the limit.
#include "agent/loop/agentloop.h"

#include "agent/log.h"

#include "llm/llmprovider.h"
#include "llm/usagelog.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {
// Replaces a growing chat history with one message built around a model-written summary. A summary
// comes either from a second provider while the main loop runs on (startBackgroundSummary to
// onSummaryFinished, then applySummary) or from the loop's own request (startCompaction, then
// finishCompaction). Both routes end in replaceHistory, which raises m_generation so that a
// summary of the old history can no longer be used. m_bgStart is the shared run marker: -1 means
// no background run is awaited, otherwise it holds the history length at its start.
const char *const kSummaryPrompt =
    "Досегашният разговор ще бъде заменен с обобщение, за да остане контекстът малък; работата продължава "
    "от него в нов контекст. Напишете обобщението на български в <summary></summary>, така че работата да "
    "продължи, без да се повтаря свършеното. Запазете: (1) трудностите и как са решени; (2) опитаните и "
    "отхвърлените подходи и защо; (3) всичко поискано, решено или установено от потребителя — точно; "
    "(4) докъде е стигнала работата — кои документи, глави, листове и позиции са готови, с номерата и "
    "имената им; (5) какво остава и какво следва; (6) подробностите, трудни за възстановяване — имена, "
    "числа, дати, координати, дословни формулировки, номера на раздели и версии. Бъдете пълни по тези "
    "точки дори с цената на дължината; останалото — накратко. Последните няколко стъпки ще бъдат приложени "
    "дословно след обобщението — не ги преписвайте, обобщете състоянието до тях. Не извиквайте инструменти "
    "— само текст.";
} // namespace

// Approximate size of one message in characters. The flat 16 is added even to an empty message, so
// many short messages still count.
qint64 AgentLoop::messageChars(const llm::Message &m)
{
    qint64 sum = 0;
    for (const llm::ContentBlock &b : m.blocks) {
        sum += b.text.size();
        if (b.kind == llm::ContentBlock::ToolUse)
            sum += b.toolName.size() + QJsonDocument(b.input).toJson(QJsonDocument::Compact).size();
    }
    // The raw JSON and the blocks are two measures of one message, so the larger is taken; adding
    // them would count the content twice.
    if (m.raw.isObject())
        sum = qMax<qint64>(sum, QJsonDocument(m.raw.toObject()).toJson(QJsonDocument::Compact).size());
    else if (m.raw.isArray())
        sum = qMax<qint64>(sum, QJsonDocument(m.raw.toArray()).toJson(QJsonDocument::Compact).size());
    return sum + 16;
}

// Counts two characters as one token. With a measured size at hand, only messages from index
// m_measuredAt on are estimated and added to it, and `b` is not read: 50000 measured tokens plus
// 8000 new characters give 54000.
qint64 AgentLoop::estimate(const Base &b) const
{
    if (m_measuredTokens > 0 && m_history.size() >= m_measuredAt) {
        qint64 chars = 0;
        for (int i = m_measuredAt; i < m_history.size(); ++i)
            chars += messageChars(m_history.at(i));
        return llm::saturatingAdd(m_measuredTokens, qint64(double(chars) * 0.5));
    }
    qint64 chars = 0;
    for (const llm::Message &m : m_history)
        chars += messageChars(m);
    return qint64(double(b.chars) * 0.5) + qint64(double(chars) * 0.5);
}

qint64 AgentLoop::estimatedContext() const
{
    // The measured branch of estimate() ignores its argument, so an empty Base will do and base()
    // need not be built.
    if (m_measuredTokens > 0 && m_history.size() >= m_measuredAt)
        return estimate(Base());
    return estimate(base());
}

// Tokens left for input after the reply reserve and a margin. A 128000 window with a 32768 reserve
// has a margin of 3840 and leaves 91392. The result never falls below a quarter of the window,
// even when the reserve nearly fills it.
qint64 AgentLoop::contextBudget() const
{
    const qint64 w = m_config.info.contextWindow > 0 ? m_config.info.contextWindow : 128000;
    qint64 r = m_provider ? m_provider->defaultMaxTokens() : 32768;
    if (m_config.info.maxOutput > 0 && m_config.info.maxOutput < r)
        r = m_config.info.maxOutput;
    const qint64 margin = qMax<qint64>(w * 3 / 100, 2000);
    return qMax<qint64>(w - r - margin, w / 4);
}

qint64 AgentLoop::higherLimit() const
{
    return qint64(double(contextBudget()) * 0.85);
}

// The lower of two bounds: a tenth (at least 4000) under higherLimit(), or the base's tokens plus
// 200000. A budget of 91392 gives a higher limit of 77683 and 69915 here; the second bound takes
// over only with large windows.
qint64 AgentLoop::workLimit(const Base &b) const
{
    const qint64 h = higherLimit();
    return qMin<qint64>(h - qMax<qint64>(h / 10, 4000), qint64(double(b.chars) * 0.5) + 200000);
}

qint64 AgentLoop::workLimit() const
{
    return workLimit(base());
}

// A summary counts only for the history generation it was made from, and that history must still
// hold all the messages it covers.
bool AgentLoop::summaryUsable() const
{
    return m_summaryReady && m_bgGeneration == m_generation && m_summaryCovers >= 1
           && m_history.size() >= m_summaryCovers;
}

void AgentLoop::dropSummary()
{
    const bool running = m_bgStart >= 0;
    // Cleared before abort(), so that a failure signal raised by the abort finds no run and
    // onSummaryFailed() returns without starting a compaction.
    m_bgStart = -1;
    m_summaryReady = false;
    m_summaryText.clear();
    m_waitingForBackground = false;
    if (running && m_bgProvider && m_bgProvider->isBusy())
        m_bgProvider->abort();
}

llm::Request AgentLoop::summaryRequest(const Base &b) const
{
    llm::Request r;
    r.model = m_config.model;
    r.info = m_config.info;
    r.system = b.system;
    r.tools = b.tools;
    r.effort = m_config.effort;
    r.maxTokens = 24000;
    r.messages = m_history;
    llm::Message sys;
    // The prompt goes only into the request's own message list; m_history stays as it was.
    sys.role = llm::Message::System;
    sys.blocks.append(llm::ContentBlock::makeText(QString::fromUtf8(kSummaryPrompt)));
    r.messages.append(sys);
    return r;
}

// Text without an opening tag is taken whole. A missing closing tag, as in a reply cut short,
// keeps everything after the opening one; the 9 is the length of "<summary>".
QString AgentLoop::takeSummary(const QString &replyText)
{
    const QString t = replyText.trimmed();
    const int open = t.indexOf(QStringLiteral("<summary>"));
    if (open < 0)
        return t;
    const int from = open + 9;
    const int close = t.lastIndexOf(QStringLiteral("</summary>"));
    return (close >= from ? t.mid(from, close - from) : t.mid(from)).trimmed();
}

void AgentLoop::startBackgroundSummary(const Base &b)
{
    const QString key = m_apiKey ? m_apiKey() : QString();
    if (key.isEmpty())
        return;
    if (!m_bgProvider) {
        m_bgProvider = makeProvider();
        if (!m_bgProvider)
            return;
        // Connected once, when the provider is created; later runs reuse it, and connecting again
        // would handle each reply twice.
        connect(m_bgProvider, &LlmProvider::finished, this, &AgentLoop::onSummaryFinished);
        connect(m_bgProvider, &LlmProvider::failed, this, [this] { onSummaryFailed(); });
    }
    if (m_bgProvider->isBusy())
        return;
    // Both markers are set before start(), because the handlers drop a result when m_bgStart is
    // negative. The length also records how many messages the summary will cover.
    m_bgStart = int(m_history.size());
    m_bgGeneration = m_generation;
    m_bgProvider->start(key, summaryRequest(b));
    if (summaryDeadline)
        summaryDeadline(SummaryTimeoutMs);
}

void AgentLoop::summaryOverdue()
{
    if (m_bgStart < 0)
        return;
    qCWarning(lcAgent, "Background summary of chat %s gave no answer in time; given up",
              qPrintable(m_chatId));
    if (m_bgProvider && m_bgProvider->isBusy())
        m_bgProvider->abort();
    // If abort() has already reported the failure, m_bgStart is -1 by now and this call does
    // nothing.
    onSummaryFailed();
}

void AgentLoop::onSummaryFinished(const llm::Turn &turn)
{
    // Usage is recorded before the check for an abandoned run, so tokens spent on a dropped
    // summary are still counted.
    UsageLog::instance()->record(m_chatId, m_config.provider,
                                 turn.model.isEmpty() ? m_config.model : turn.model, turn.usage);
    if (m_bgStart < 0)
        return;
    const QString summary = takeSummary(turn.message.text());
    if (!summary.isEmpty() && m_bgGeneration == m_generation && m_history.size() >= m_bgStart) {
        m_summaryText = summary;
        m_summaryCovers = m_bgStart;
        m_bgStart = -1;
        m_summaryReady = true;
        // The loop was held for this summary, so it is applied at once; otherwise it stays ready
        // while work continues.
        if (m_waitingForBackground) {
            m_waitingForBackground = false;
            applySummary();
            if (m_pauseRequested) {
                m_pauseRequested = false;
                resetLive();
                setStatus(Paused);
            } else {
                callModel();
            }
        }
        return;
    }
    onSummaryFailed();
}

void AgentLoop::onSummaryFailed()
{
    if (m_bgStart < 0)
        return;
    m_bgStart = -1;
    // Puts the next background attempt eight messages further on, so a failure is not retried at
    // once.
    m_nextBackgroundAt = int(m_history.size()) + 8;
    if (m_waitingForBackground) {
        m_waitingForBackground = false;
        if (m_pauseRequested) {
            m_pauseRequested = false;
            resetLive();
            setStatus(Paused);
            Q_EMIT historyChanged();
        } else {
            // With the loop waiting and no background summary to come, the foreground request
            // takes over.
            startCompaction();
        }
    }
}

void AgentLoop::startCompaction()
{
    const qint64 e = estimatedContext();
    dropSummary();
    m_compacting = true;
    beginWaiting();
    note(QStringLiteral("Контекстът наближава възможностите на модела (~%1 от %2 хил. токена) — обобщавам "
                        "досегашната работа и продължавам.")
             .arg(e / 1000)
             .arg(contextBudget() / 1000));
    startRequest(summaryRequest(base()));
}

// The token measurement and the pending task index refer to the old list, so they are reset with
// it. Callers must build `compacted` first, since dropSummary() clears m_summaryText.
void AgentLoop::replaceHistory(const QList<llm::Message> &compacted)
{
    dropSummary();
    m_history = compacted;
    m_generation += 1;
    m_measuredTokens = 0;
    m_measuredAt = 0;
    m_pendingTaskIndex = -1;
    m_justCompacted = true;
    m_nextBackgroundAt = int(m_history.size()) + 8;
}

void AgentLoop::applySummary()
{
    const qint64 e0 = estimatedContext();
    // The tail is 35% of the budget, turned into characters at two per token and capped at 80000:
    // a budget of 91392 gives 63974. Messages added after the summary began are kept as steps
    // regardless of this size.
    const qint64 tail = qMin<qint64>(qint64(double(contextBudget()) * 0.35 * 2), 80000);
    const QList<llm::Message> compacted
        = compactedHistory(m_history, m_summaryText, tail, m_summaryCovers, loaded().sections);
    replaceHistory(compacted);
    note(QStringLiteral("Контекстът е смален: ~%1 → ~%2 хил. токена. Обобщението беше подготвено във фона — "
                        "работата не е спирала.")
             .arg(e0 / 1000)
             .arg(estimatedContext() / 1000));
    Q_EMIT historyChanged();
}

void AgentLoop::finishCompaction(const QString &reply)
{
    const QString summary = takeSummary(reply);
    // Read before replaceHistory(), which would make it the new size.
    const qint64 e0 = estimatedContext();
    const Base b = base();
    const qint64 target = higherLimit() * 3 / 4;
    // Without a summary the recent steps must carry more of the context, so the 80000 cap applies
    // only when there is one.
    qint64 tail = qint64(double(contextBudget()) * 0.35 * 2);
    if (!summary.isEmpty())
        tail = qMin<qint64>(tail, 80000);
    QList<llm::Message> compacted;
    // Halves the tail until base and message fit three quarters of the higher limit, down to 1/32
    // of the first size. The last attempt is used even if it is still above the target, as the
    // user's lines, the summary and the last two steps do not shrink with the tail.
    for (int i = 0; i < 6; ++i) {
        compacted = compactedHistory(m_history, summary, tail, -1, b.sections);
        if (qint64(double(b.chars + messageChars(compacted.first())) * 0.5) < target)
            break;
        tail /= 2;
    }
    replaceHistory(compacted);
    note(QStringLiteral("Контекстът е смален: ~%1 → ~%2 хил. токена. Работата продължава.")
             .arg(e0 / 1000)
             .arg(estimatedContext() / 1000));
    Q_EMIT historyChanged();
    if (m_pauseRequested) {
        // The summary's streamed text is no reply of the paused loop.
        m_pauseRequested = false;
        resetLive();
        setStatus(Paused);
    } else {
        callModel();
    }
}
