// Failures of model requests: refused thinking is stripped and resent,
// passing failures are retried after a wait, the rest end the step.
#include "agent/loop/agentloop.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QUuid>

#include <algorithm>
#include <limits>

// Status 0 carries no HTTP code, so the text decides: it is retried unless it speaks of the API
// key. Otherwise timeouts, conflicts, rate limits and server errors pass: 429 and 503 are retried,
// 400 and 404 are not.
bool AgentLoop::retryable(int status, const QString &message)
{
    if (status == 0)
        return !message.contains(QStringLiteral("API ключ"));
    return status == 408 || status == 409 || status == 425 || status == 429 || status >= 500;
}

// A wait named in the message wins over the attempt number and is held between 1 and 300 seconds:
// "след 45 сек" gives 45000 ms, "след 900 сек" gives 300000. Without one, attempts 1 to 5 wait 2,
// 4, 8, 16 and 32 seconds, and later ones 60.
int AgentLoop::retryDelayMs(int attempt, const QString &message)
{
    static const QRegularExpression hint(QStringLiteral("след\\s+(\\d+)\\s*сек"));
    const QRegularExpressionMatch m = hint.match(message);
    if (m.hasMatch()) {
        bool ok = false;
        const qlonglong n = m.captured(1).toLongLong(&ok);
        int secs = (ok && n <= std::numeric_limits<int>::max()) ? int(n) : 1;
        secs = qBound(1, secs, 300);
        return secs * 1000;
    }
    int secs = 2;
    if (attempt >= 2 && attempt <= 5)
        secs = 1 << attempt;
    else if (attempt >= 6)
        secs = 60;
    return secs * 1000;
}

// Status 400 alone is too broad, so the text must also name thinking together with a signature or
// a different conversation.
bool AgentLoop::thinkingRejected(int status, const QString &message)
{
    return status == 400 && message.contains(QStringLiteral("thinking"))
           && (message.contains(QStringLiteral("signature"))
               || message.contains(QStringLiteral("different conversation")));
}

// An assistant message can hold its content twice, as parsed blocks and as a raw array, and
// thinking is taken out of both. The result is true if either lost something, which tells
// onFailed() that resending would send a changed history.
bool AgentLoop::stripThinking(QList<llm::Message> &history)
{
    bool removed = false;
    for (llm::Message &m : history) {
        if (m.role != llm::Message::Assistant)
            continue;
        const qsizetype before = m.blocks.size();
        m.blocks.erase(std::remove_if(m.blocks.begin(), m.blocks.end(),
                                      [](const llm::ContentBlock &b) {
                                          return b.kind == llm::ContentBlock::Thinking;
                                      }),
                       m.blocks.end());
        removed = removed || m.blocks.size() != before;
        if (m.raw.isArray()) {
            const QJsonArray raw = m.raw.toArray();
            QJsonArray kept;
            for (const QJsonValue &v : raw) {
                const QString type = v.toObject().value(QStringLiteral("type")).toString();
                if (type == QLatin1String("thinking") || type == QLatin1String("redacted_thinking"))
                    continue;
                kept.append(v);
            }
            if (kept.size() != raw.size()) {
                removed = true;
                // A raw array left with nothing becomes null, not an empty array.
                m.raw = kept.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(kept);
            }
        }
    }
    return removed;
}

// Tries three outcomes in order: resend without thinking, wait and retry, or give up. Giving up
// during compaction carries on without a summary; otherwise the run finishes or pauses.
void AgentLoop::onFailed(const QString &message, int status)
{
    // stripThinking changes the history, so it stands last and runs only when the first two tests
    // hold. While m_thinkingStripped is set, a second such refusal falls through, and as a 400 it
    // is not retried.
    if (thinkingRejected(status, message) && !m_thinkingStripped && stripThinking(m_history)) {
        m_thinkingStripped = true;
        note(QStringLiteral("Досегашният размисъл на модела не беше приет от API-то (разговорът е "
                            "променян) — махнат е и работата продължава."));
        Q_EMIT historyChanged();
        // Remembered before the flag is cleared, so that the same kind of request is sent again.
        const bool wasCompacting = m_compacting;
        m_compacting = false;
        resetLive();
        if (wasCompacting)
            startCompaction();
        else
            callModel();
        return;
    }

    const int limit = retryLimit();
    // A requested pause rules out another attempt; the failure then goes on to the code below.
    if (retryable(status, message) && m_retries < limit && !m_pauseRequested) {
        // Counted before the delay is worked out, so the first retry is attempt 1 and waits 2
        // seconds unless the message names a time.
        m_retries += 1;
        const int wait = retryDelayMs(m_retries, message);
        resetLive();
        m_phase = QStringLiteral("retry");
        m_liveTool = QStringLiteral("нов опит %1 от %2").arg(m_retries).arg(limit);
        // One pass of arg(): a message with "%2" in it (a URL, say) stays as it is.
        const QString text = QStringLiteral("Временна грешка на модела: %1 — нов опит %2 от %3 след %4 сек.")
                                 .arg(message, QString::number(m_retries), QString::number(limit),
                                      QString::number((wait + 999) / 1000));
        // Repeated failures rewrite one note in place instead of adding a new one for each
        // attempt.
        if (!m_retryNoteId.isEmpty()) {
            QVariantMap ch;
            ch.insert(QStringLiteral("text"), text);
            Q_EMIT updateUi(m_retryNoteId, ch);
        } else {
            m_retryNoteId = QUuid::createUuid().toString(QUuid::WithoutBraces);
            QVariantMap n;
            n.insert(QStringLiteral("k"), QStringLiteral("note"));
            n.insert(QStringLiteral("id"), m_retryNoteId);
            n.insert(QStringLiteral("text"), text);
            Q_EMIT appendUi({n});
        }
        setStatus(Running);
        Q_EMIT liveChanged();
        // Raised before scheduling, because retryNow() does nothing while it is down.
        m_retryWaiting = true;
        retryScheduler(wait);
        return;
    }

    QString error = message;
    if (m_retries > 0)
        error += QStringLiteral(" (след %1 нови опита)").arg(m_retries);
    m_retries = 0;
    m_retryNoteId.clear();
    if (m_compacting) {
        m_compacting = false;
        resetLive();
        note(QStringLiteral("Обобщението не се получи (%1) — контекстът се смалява без него.").arg(message));
        finishCompaction(QString());
        Q_EMIT historyChanged();
        return;
    }
    resetLive();
    QVariantMap e;
    e.insert(QStringLiteral("k"), QStringLiteral("error"));
    e.insert(QStringLiteral("text"), error);
    Q_EMIT appendUi({e});
    // If the task is still the last message, nothing has been added since it, so it is withdrawn
    // and the run finishes. With 7 messages that means index 6. Otherwise work has already
    // followed it, and the loop pauses so that resume() can go on.
    if (m_pendingTaskIndex >= 0 && m_pendingTaskIndex == int(m_history.size()) - 1) {
        withdrawPendingTask();
        m_pendingTaskIndex = -1;
        finishRun();
        return;
    }
    m_pauseRequested = false;
    setStatus(Paused);
    Q_EMIT historyChanged();
}

void AgentLoop::retryNow()
{
    // A wait that pause or stop cancelled does nothing when it comes due.
    if (!m_retryWaiting)
        return;
    m_retryWaiting = false;
    if (m_status != Running)
        return;
    if (m_pauseRequested) {
        m_pauseRequested = false;
        resetLive();
        setStatus(Paused);
        Q_EMIT historyChanged();
        return;
    }
    // A compaction is started over from the beginning rather than sent as an ordinary model call.
    if (m_compacting) {
        m_compacting = false;
        startCompaction();
        return;
    }
    callModel();
}
