/*
 * Counts the calls of start() to choose between the stored call and the closing text, reading
 * neither key nor request; the timer is bound to this object, so nothing is emitted once it is
 * destroyed.
 */
#include "agent/loop/onecallprovider.h"

#include <QTimer>

OneCallProvider::OneCallProvider(llm::ContentBlock call, QObject *parent)
    : LlmProvider(parent), m_call(std::move(call))
{
}

void OneCallProvider::start(const QString &, const llm::Request &)
{
    llm::Turn turn;
    turn.message.role = llm::Message::Assistant;
    if (m_turns++ == 0) {
        turn.message.blocks.append(m_call);
        turn.stopReason = QStringLiteral("tool_use");
    } else {
        turn.message.blocks.append(llm::ContentBlock::makeText(QStringLiteral("Готово.")));
        turn.stopReason = QStringLiteral("end_turn");
    }
    m_busy = true;
    QTimer::singleShot(0, this, [this, turn] {
        m_busy = false;
        Q_EMIT finished(turn);
    });
}
