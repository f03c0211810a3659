/*
 * Turns the events of one Claude stream into live deltas and a finished turn. Each event payload
 * goes through handleEvent, which collects the open blocks in m_open by their index; the stop
 * event of a block freezes it as JSON in m_finished. When the stream ends, finishStream emits
 * either a failure or the turn that buildTurn puts together from m_finished, the usage and the
 * stop reason. reset has to run before each stream, since all of this state would otherwise carry
 * over into the next answer.
 */
#include "llm/anthropicstream.h"
#include "llm/httptransport.h"
#include "llm/log.h"

#include <QJsonDocument>

namespace {

QString anthropicOverflowText()
{
    return QStringLiteral("Claude изпрати твърде голямо събитие в отговора. Опитайте отново.");
}

} // namespace

AnthropicStreamDecoder::AnthropicStreamDecoder(QObject *parent)
    : llm::StreamDecoder(anthropicOverflowText(), parent)
{
}

void AnthropicStreamDecoder::reset(const QString &requestedModel)
{
    restart();
    // answerBegun() looks at this map, so a leftover block would make the new answer seem under
    // way before it is.
    m_open.clear();
    m_finished.clear();
    m_requestedModel = requestedModel;
    m_reportedModel.clear();
    m_stopReason.clear();
    m_streamError.clear();
    m_streamErrorStatus = 0;
    m_usage = llm::Usage();
    m_messageStop = false;
}

// Emits one signal, finished or failed. The order of the checks matters: a stream stopped by an
// error or an overflow usually lacks its message_stop too, and the more exact reason should win
// over "the connection broke".
void AnthropicStreamDecoder::finishStream()
{
    if (!m_streamError.isEmpty()) {
        emit failed(m_streamError, m_streamErrorStatus);
        return;
    }
    if (overflowed()) {
        emit failed(overflowText(), 0);
        return;
    }
    // A body that ends without a network error is no proof of a whole answer; only the
    // message_stop event is.
    if (!m_messageStop) {
        emit failed(QStringLiteral("Връзката с Claude прекъсна преди края на отговора. Опитайте отново."), 0);
        return;
    }
    // Blocks that got no stop event are frozen now from what they hold. Those already in
    // m_finished keep their form.
    for (auto it = m_open.cbegin(); it != m_open.cend(); ++it) {
        if (!m_finished.contains(it.key()))
            m_finished.insert(it.key(), finalizeBlock(it.key()));
    }
    const llm::Turn turn = buildTurn();
    emit finished(turn);
}

bool AnthropicStreamDecoder::handleEvent(const QByteArray &payload)
{
    // A payload that is not a JSON object gives an empty object here, so its type is empty and it
    // ends in the last branch, which returns false.
    const QJsonObject ev = QJsonDocument::fromJson(payload).object();
    const QString type = ev.value(QStringLiteral("type")).toString();
    const int index = ev.value(QStringLiteral("index")).toInt();
    if (type == QLatin1String("message_start")) {
        onMessageStart(ev);
    } else if (type == QLatin1String("content_block_start")) {
        onBlockStart(ev, index);
    } else if (type == QLatin1String("content_block_delta")) {
        onBlockDelta(ev, index);
    } else if (type == QLatin1String("content_block_stop")) {
        m_finished.insert(index, finalizeBlock(index));
    } else if (type == QLatin1String("message_delta")) {
        onMessageDelta(ev);
    } else if (type == QLatin1String("error")) {
        onError(ev);
    } else if (type == QLatin1String("message_stop")) {
        // Only noted; the turn is built in finishStream, once the stream has ended.
        m_messageStop = true;
    } else {
        return false; // "ping", or nothing the answer is made of
    }
    return true;
}

void AnthropicStreamDecoder::onMessageStart(const QJsonObject &ev)
{
    const QJsonObject msg = ev.value(QStringLiteral("message")).toObject();
    m_reportedModel = msg.value(QStringLiteral("model")).toString();
    const QJsonObject usage = msg.value(QStringLiteral("usage")).toObject();
    // The service counts these three apart: input_tokens leaves out what was read from or written
    // to the cache. buildTurn adds them up.
    m_usage.input = llm::tokenCount(usage.value(QStringLiteral("input_tokens")));
    m_usage.cacheRead = llm::tokenCount(usage.value(QStringLiteral("cache_read_input_tokens")));
    m_usage.cacheWrite = llm::tokenCount(usage.value(QStringLiteral("cache_creation_input_tokens")));
    int dropped = 0;
    const QJsonArray transformations = msg.value(QStringLiteral("input_transformations")).toArray();
    for (const auto &t : transformations) {
        if (t.toObject().value(QStringLiteral("type")).toString() == QLatin1String("thinking_dropped"))
            ++dropped;
    }
    if (dropped > 0)
        qCInfo(lcLlm, "Claude: изпуснати %d блока с мислене (input_transformations)", dropped);
}

void AnthropicStreamDecoder::onBlockStart(const QJsonObject &ev, int index)
{
    BlockState b;
    // Kept whole because finalizeBlock takes the id and name of a tool call from it, and returns
    // it unchanged for block types it has no branch for.
    b.start = ev.value(QStringLiteral("content_block")).toObject();
    b.type = b.start.value(QStringLiteral("type")).toString();
    // The start event may already carry text or thinking; the deltas are appended to it.
    b.text = b.start.value(QStringLiteral("text")).toString();
    b.thinking = b.start.value(QStringLiteral("thinking")).toString();
    m_open.insert(index, b);
    if (b.type == QLatin1String("tool_use"))
        emit toolStarted(b.start.value(QStringLiteral("id")).toString(),
                         b.start.value(QStringLiteral("name")).toString());
}

void AnthropicStreamDecoder::onBlockDelta(const QJsonObject &ev, int index)
{
    auto it = m_open.find(index);
    // A delta for a block that was not started has nowhere to go and is dropped.
    if (it == m_open.end())
        return;
    const QJsonObject delta = ev.value(QStringLiteral("delta")).toObject();
    const QString dtype = delta.value(QStringLiteral("type")).toString();
    if (dtype == QLatin1String("text_delta")) {
        const QString added = delta.value(QStringLiteral("text")).toString();
        // A piece that admitContent refuses is neither stored nor emitted, so the deltas sent out
        // and the stored block stay in step. The other kinds of text below follow the same rule.
        if (!admitContent(added))
            return;
        it->text += added;
        emit textDelta(added);
    } else if (dtype == QLatin1String("thinking_delta")) {
        const QString added = delta.value(QStringLiteral("thinking")).toString();
        if (!admitContent(added))
            return;
        it->thinking += added;
        emit thinkingDelta(added);
    } else if (dtype == QLatin1String("signature_delta")) {
        const QString added = delta.value(QStringLiteral("signature")).toString();
        if (!admitContent(added))
            return;
        // No signal here: the signature is not for display, but has to stand in the raw thinking
        // block.
        it->signature += added;
    } else if (dtype == QLatin1String("input_json_delta")) {
        const QString added = delta.value(QStringLiteral("partial_json")).toString();
        if (!admitContent(added))
            return;
        // A piece may end in the middle of a token, such as {"pa followed by th":"a"}, so the text
        // is only joined here and parsed in finalizeBlock.
        it->inputText += added;
        emit toolInputDelta(it->start.value(QStringLiteral("id")).toString(), added);
    } else if (dtype == QLatin1String("citations_delta")) {
        it->citations.append(delta.value(QStringLiteral("citation")));
    }
}

void AnthropicStreamDecoder::onMessageDelta(const QJsonObject &ev)
{
    const QJsonObject delta = ev.value(QStringLiteral("delta")).toObject();
    const QJsonValue stop = delta.value(QStringLiteral("stop_reason"));
    // An absent or null stop_reason leaves an earlier one standing.
    if (delta.contains(QStringLiteral("stop_reason")) && !stop.isNull())
        m_stopReason = stop.toString();
    const QJsonObject usage = ev.value(QStringLiteral("usage")).toObject();
    // The count is a running total, so it replaces the last one: 10 and then 25 means 25, not 35.
    if (usage.contains(QStringLiteral("output_tokens")))
        m_usage.output = llm::tokenCount(usage.value(QStringLiteral("output_tokens")));
}

// Only records the error; finishStream emits it. The event comes inside a body whose HTTP status
// is already given, so a status is chosen here: 529 for an overload, 500 for any other type.
void AnthropicStreamDecoder::onError(const QJsonObject &ev)
{
    const QString etype =
        ev.value(QStringLiteral("error")).toObject().value(QStringLiteral("type")).toString();
    m_streamErrorStatus = etype == QLatin1String("overloaded_error") ? 529 : 500;
    m_streamError = describeError(m_streamErrorStatus,
                                  QJsonDocument(ev).toJson(QJsonDocument::Compact), QString());
}

QJsonObject AnthropicStreamDecoder::finalizeBlock(int index) const
{
    // A copy, so m_open keeps the block as it was streamed and answerBegun() stays true.
    const BlockState b = m_open.value(index);
    if (b.type == QLatin1String("text")) {
        QJsonObject o{{QStringLiteral("type"), QStringLiteral("text")},
                      {QStringLiteral("text"), b.text}};
        if (!b.citations.isEmpty())
            o.insert(QStringLiteral("citations"), b.citations);
        return o;
    }
    if (b.type == QLatin1String("thinking")) {
        return QJsonObject{{QStringLiteral("type"), QStringLiteral("thinking")},
                           {QStringLiteral("thinking"), b.thinking},
                           {QStringLiteral("signature"), b.signature}};
    }
    if (b.type == QLatin1String("tool_use")) {
        QJsonObject o{{QStringLiteral("type"), QStringLiteral("tool_use")},
                      {QStringLiteral("id"), b.start.value(QStringLiteral("id"))},
                      {QStringLiteral("name"), b.start.value(QStringLiteral("name"))}};
        QString trimmed = b.inputText.trimmed();
        // A call without arguments may send no input text at all; it counts as an empty object and
        // not as broken JSON.
        if (trimmed.isEmpty())
            trimmed = QStringLiteral("{}");
        QJsonParseError err;
        const QJsonDocument doc = QJsonDocument::fromJson(trimmed.toUtf8(), &err);
        // Input has to be an object: [1] parses without error but is treated like broken text.
        if (err.error == QJsonParseError::NoError && doc.isObject()) {
            o.insert(QStringLiteral("input"), doc.object());
        } else {
            o.insert(QStringLiteral("input"), QJsonObject());
            // A marker between this method and buildTurn, which turns it into inputValid = false
            // and removes it before the block joins the raw list. The empty input above keeps the
            // block well formed.
            o.insert(QStringLiteral("_invalid_input"), b.inputText);
        }
        return o;
    }
    return b.start;
}

llm::Turn AnthropicStreamDecoder::buildTurn() const
{
    llm::Turn turn;
    turn.message.role = llm::Message::Assistant;
    turn.message.provider = QStringLiteral("anthropic");
    turn.message.model = m_requestedModel;
    QJsonArray raw;
    // The map is sorted by index, so the blocks come in the order of the answer even if block 1
    // stopped before block 0. Each goes into raw; only text, thinking and tool calls also become a
    // ContentBlock.
    for (auto it = m_finished.cbegin(); it != m_finished.cend(); ++it) {
        QJsonObject o = it.value();
        const QString type = o.value(QStringLiteral("type")).toString();
        if (type == QLatin1String("text")) {
            turn.message.blocks.append(llm::ContentBlock::makeText(o.value(QStringLiteral("text")).toString()));
        } else if (type == QLatin1String("thinking")) {
            llm::ContentBlock b;
            b.kind = llm::ContentBlock::Thinking;
            b.text = o.value(QStringLiteral("thinking")).toString();
            turn.message.blocks.append(b);
        } else if (type == QLatin1String("tool_use")) {
            llm::ContentBlock b;
            b.kind = llm::ContentBlock::ToolUse;
            b.toolId = o.value(QStringLiteral("id")).toString();
            b.toolName = o.value(QStringLiteral("name")).toString();
            b.input = o.value(QStringLiteral("input")).toObject();
            b.inputValid = !o.contains(QStringLiteral("_invalid_input"));
            // Our own key, unknown to the service, so it must not stay in the raw block.
            o.remove(QStringLiteral("_invalid_input"));
            turn.message.blocks.append(b);
        }
        raw.append(o);
    }
    turn.message.raw = raw;
    turn.stopReason = m_stopReason.isEmpty() ? QStringLiteral("end_turn") : m_stopReason;
    // The service may report another model than the one asked for. The turn names the reported
    // one, while the message above keeps the requested one.
    turn.model = m_reportedModel.isEmpty() ? m_requestedModel : m_reportedModel;
    turn.usage = m_usage;
    // With 100 input, 2000 cache-read and 300 cache-write tokens the prompt total is 2400. Huge
    // counts stop at the limit instead of overflowing.
    turn.usage.promptTotal =
        llm::saturatingAdd(llm::saturatingAdd(m_usage.input, m_usage.cacheRead), m_usage.cacheWrite);
    return turn;
}

QString AnthropicStreamDecoder::describeError(int httpStatus, const QByteArray &body,
                                              const QString &networkError)
{
    const QString detail = llm::errorDetail(body);
    switch (httpStatus) {
    case 400:
        return QStringLiteral("Невалидна заявка към Claude: %1").arg(detail);
    case 401:
        return QStringLiteral("Невалиден API ключ за Claude. Проверете го в настройките.");
    case 403:
        return QStringLiteral("Ключът няма достъп до този ресурс на Claude: %1").arg(detail);
    case 404:
        return QStringLiteral("Моделът или адресът не е намерен при Claude: %1").arg(detail);
    case 413:
        return QStringLiteral("Заявката е твърде голяма за Claude.");
    case 429:
        return QStringLiteral("Твърде много заявки към Claude.");
    case 500:
        return QStringLiteral("Вътрешна грешка при Claude. Опитайте отново.");
    case 529:
        return QStringLiteral("Claude е претоварен в момента. Опитайте отново след малко.");
    default:
        break;
    }
    // No HTTP answer came, so there is no body to quote and only the network layer's text can tell
    // the reason.
    if (httpStatus <= 0)
        return QStringLiteral("Няма връзка с Claude: %1").arg(networkError);
    // Both values go in with one arg call, so a "%1" inside the service's text is not taken for a
    // placeholder.
    return QStringLiteral("Грешка от Claude (%1): %2")
        .arg(QString::number(httpStatus), detail.isEmpty() ? networkError : detail);
}
