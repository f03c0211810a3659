/*
 * Decodes the event stream of one chat turn into live signals and a finished turn. After reset,
 * the base class passes each event payload to handleEvent, which reads usage, deltas and the
 * finish reason into the members; finishStream then emits either the turn made by buildTurn or a
 * failure. Receivers of the delta signals may end or restart the stream from inside a signal. The
 * readers therefore compare the generation after each emit and touch no member once it has
 * changed.
 */
#include "llm/deepseekstream.h"
#include "llm/httptransport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace {

// A free function, because the constructor passes the text to the base class before the members of
// this class exist.
QString deepSeekOverflowText()
{
    return QStringLiteral("DeepSeek изпрати твърде голямо събитие в отговора. Опитайте отново.");
}

// Maps to the stop reasons of the neutral records. Unknown reasons give "end_turn", and so does an
// empty one, which occurs when the stream closed with [DONE] alone.
QString deepSeekStopReason(const QString &finishReason)
{
    if (finishReason == QLatin1String("tool_calls"))
        return QStringLiteral("tool_use");
    if (finishReason == QLatin1String("length"))
        return QStringLiteral("max_tokens");
    if (finishReason == QLatin1String("content_filter"))
        return QStringLiteral("refusal");
    return QStringLiteral("end_turn");
}

} // namespace

DeepSeekStreamDecoder::DeepSeekStreamDecoder(QObject *parent)
    : llm::StreamDecoder(deepSeekOverflowText(), parent)
{
}

// Must run before the first bytes of each turn, otherwise text, tool calls and usage of the
// previous turn would run into the new one.
void DeepSeekStreamDecoder::reset(const QString &model, bool thinking)
{
    restart();
    m_model = model;
    m_responseModel.clear();
    m_text.clear();
    m_reasoning.clear();
    m_thinking = thinking;
    m_finishReason.clear();
    m_toolCalls.clear();
    m_usage = llm::Usage();
    m_sawDone = false;
}

void DeepSeekStreamDecoder::finishStream()
{
    // Checked first, so that an oversized event is reported as such and not as a broken
    // connection.
    if (overflowed()) {
        emit failed(overflowText(), 0);
        return;
    }
    // Either sign of a proper end is enough. With neither, the text so far may be cut off and is
    // not passed on as a finished turn.
    if (m_finishReason.isEmpty() && !m_sawDone) {
        emit failed(QStringLiteral("Връзката с DeepSeek прекъсна преди края на отговора. Опитайте отново."), 0);
        return;
    }
    // The turn is built into a local before the signal, so a receiver can reset the decoder
    // without changing what it was given.
    const llm::Turn turn = buildTurn();
    emit finished(turn);
}

// Returns whether the event was a part of the answer. Text that is not JSON parses to an empty
// object, has neither choices nor usage, and gives false.
bool DeepSeekStreamDecoder::handleEvent(const QByteArray &payload)
{
    if (payload.isEmpty())
        return false;
    if (payload == "[DONE]") {
        m_sawDone = true;
        return true;
    }
    const QJsonObject chunk = QJsonDocument::fromJson(payload).object();
    if (m_responseModel.isEmpty())
        m_responseModel = chunk.value(QStringLiteral("model")).toString();
    // Read before the choices are checked, because a chunk may carry usage with an empty choices
    // array.
    const QJsonValue usage = chunk.value(QStringLiteral("usage"));
    if (usage.isObject())
        readUsage(usage.toObject());
    const QJsonArray choices = chunk.value(QStringLiteral("choices")).toArray();
    if (choices.isEmpty())
        return usage.isObject(); // a chunk with neither is no part of the answer
    const QJsonObject choice = choices.first().toObject();
    // On false the members may already belong to another stream, so the finish reason of this
    // chunk is not stored.
    if (!readDelta(choice.value(QStringLiteral("delta")).toObject()))
        return true;
    const QString reason = choice.value(QStringLiteral("finish_reason")).toString();
    // A null or absent reason reads as an empty string and does not erase one that came earlier.
    if (!reason.isEmpty())
        m_finishReason = reason;
    return true;
}

void DeepSeekStreamDecoder::readUsage(const QJsonObject &usage)
{
    // Values are assigned, not added, so a later usage chunk replaces an earlier one. Cache hits
    // are not added to the total, which equals the prompt tokens.
    m_usage.input = llm::tokenCount(usage.value(QStringLiteral("prompt_tokens")));
    m_usage.promptTotal = m_usage.input;
    m_usage.output = llm::tokenCount(usage.value(QStringLiteral("completion_tokens")));
    m_usage.cacheRead = llm::tokenCount(usage.value(QStringLiteral("prompt_cache_hit_tokens")));
    m_usage.cacheWrite = 0;
}

// Reasoning, answer text, then the tool-call fragments; false when a
// receiver ended the stream.
bool DeepSeekStreamDecoder::readDelta(const QJsonObject &delta)
{
    const quint64 current = generation();
    const QString reasoning = delta.value(QStringLiteral("reasoning_content")).toString();
    if (!reasoning.isEmpty()) {
        // Asked before the text is stored, so refused content reaches neither the member nor a
        // receiver.
        if (!admitContent(reasoning))
            return false;
        m_reasoning += reasoning;
        emit thinkingDelta(reasoning);
        if (current != generation())
            return false;
    }
    const QString text = delta.value(QStringLiteral("content")).toString();
    if (!text.isEmpty()) {
        if (!admitContent(text))
            return false;
        m_text += text;
        emit textDelta(text);
        if (current != generation())
            return false;
    }
    const QJsonArray calls = delta.value(QStringLiteral("tool_calls")).toArray();
    for (const QJsonValue &f : calls) {
        if (!readToolCall(f.toObject()))
            return false;
    }
    return true;
}

// Merges one fragment into the call at its index. True lets the stream go on, even when the
// fragment was ignored; false means that the caller must stop at once.
bool DeepSeekStreamDecoder::readToolCall(const QJsonObject &fragment)
{
    const quint64 current = generation();
    // No whole index: a new call. A negative or too large one is ignored.
    qsizetype i = m_toolCalls.size();
    const QJsonValue indexValue = fragment.value(QStringLiteral("index"));
    const double d = indexValue.toDouble();
    if (indexValue.isDouble() && std::floor(d) == d) {
        // The range is checked on the double, since converting one that does not fit the integer
        // type is undefined.
        if (d < 0 || d >= kMaxToolCalls)
            return true;
        i = qsizetype(d);
    }
    // Catches the fragment without an index that arrives when the list is already full.
    if (i >= kMaxToolCalls)
        return true;
    // Fills gaps with empty calls: index 3 on a list of one appends three entries. Those that
    // never get a name are skipped by buildTurn.
    while (m_toolCalls.size() <= i)
        m_toolCalls.append(PendingToolCall());
    // Stored before the name is handled, because toolStarted sends the id along.
    const QString id = fragment.value(QStringLiteral("id")).toString();
    if (!id.isEmpty())
        m_toolCalls[i].id = id;
    const QJsonObject function = fragment.value(QStringLiteral("function")).toObject();
    const QString name = function.value(QStringLiteral("name")).toString();
    if (!name.isEmpty()) {
        m_toolCalls[i].name = name;
        emit toolStarted(m_toolCalls.at(i).id, name);
        if (current != generation())
            return false;
    }
    const QString args = function.value(QStringLiteral("arguments")).toString();
    if (!args.isEmpty()) {
        if (!admitContent(args))
            return false;
        m_toolCalls[i].arguments += args;
        emit toolInputDelta(m_toolCalls.at(i).id, args);
        if (current != generation())
            return false;
    }
    return true;
}

// Builds the answer twice in step: as neutral blocks for the program and as the raw message that
// deepSeekAssistant sends back in later requests.
llm::Turn DeepSeekStreamDecoder::buildTurn() const
{
    llm::Turn turn;
    turn.message.role = llm::Message::Assistant;
    turn.message.provider = QStringLiteral("deepseek");
    turn.message.model = m_model;
    if (!m_reasoning.isEmpty()) {
        llm::ContentBlock b;
        b.kind = llm::ContentBlock::Thinking;
        b.text = m_reasoning;
        turn.message.blocks.append(b);
    }
    if (!m_text.isEmpty())
        turn.message.blocks.append(llm::ContentBlock::makeText(m_text));
    QJsonObject raw{{QStringLiteral("role"), QStringLiteral("assistant")},
                    {QStringLiteral("content"), m_text}};
    // With thinking on, the field is kept even when empty, as deepSeekAssistant also requires.
    if (!m_reasoning.isEmpty() || m_thinking)
        raw.insert(QStringLiteral("reasoning_content"), m_reasoning);
    QJsonArray rawCalls;
    for (const PendingToolCall &call : m_toolCalls) {
        if (call.name.isEmpty())
            continue;
        llm::ContentBlock b;
        b.kind = llm::ContentBlock::ToolUse;
        // A call without an id is numbered by the calls kept so far: after one skipped nameless
        // entry, the first real call is "call_0". The block and the raw message share this id, so
        // the tool result can refer to it.
        b.toolId = call.id.isEmpty() ? QStringLiteral("call_%1").arg(rawCalls.size()) : call.id;
        b.toolName = call.name;
        QString args = call.arguments.trimmed();
        if (args.isEmpty())
            args = QStringLiteral("{}");
        QJsonParseError err;
        const QJsonDocument doc = QJsonDocument::fromJson(args.toUtf8(), &err);
        // Broken JSON, or valid JSON that is not an object, leaves input empty and inputValid
        // false. The raw message still keeps the argument text as received.
        b.inputValid = err.error == QJsonParseError::NoError && doc.isObject();
        if (b.inputValid)
            b.input = doc.object();
        turn.message.blocks.append(b);
        rawCalls.append(QJsonObject{{QStringLiteral("id"), b.toolId},
                                    {QStringLiteral("type"), QStringLiteral("function")},
                                    {QStringLiteral("function"),
                                     QJsonObject{{QStringLiteral("name"), call.name},
                                                 {QStringLiteral("arguments"), args}}}});
    }
    if (!rawCalls.isEmpty())
        raw.insert(QStringLiteral("tool_calls"), rawCalls);
    turn.message.raw = raw;
    turn.stopReason = deepSeekStopReason(m_finishReason);
    // Names the model that the service reported, while message.model above keeps the one that was
    // asked for.
    turn.model = m_responseModel.isEmpty() ? m_model : m_responseModel;
    turn.usage = m_usage;
    return turn;
}

// Known statuses get a fixed sentence, with the service's own detail added for 400 and 422. A
// status of zero or less means that no answer came, so the network text is shown.
QString DeepSeekStreamDecoder::describeError(int httpStatus, const QByteArray &body,
                                             const QString &networkError)
{
    const QString detail = llm::errorDetail(body);
    switch (httpStatus) {
    case 400:
        return QStringLiteral("Невалидна заявка към DeepSeek: %1").arg(detail);
    case 401:
        return QStringLiteral("Невалиден API ключ за DeepSeek. Проверете го в настройките.");
    case 402:
        return QStringLiteral("Недостатъчен баланс в профила в DeepSeek.");
    case 422:
        return QStringLiteral("DeepSeek отхвърли параметрите на заявката: %1").arg(detail);
    case 429:
        return QStringLiteral("Твърде много заявки към DeepSeek — опитайте отново след малко.");
    case 500:
    case 503:
        return QStringLiteral("DeepSeek временно не отговаря (%1). Опитайте отново.").arg(httpStatus);
    default:
        break;
    }
    if (httpStatus <= 0)
        return QStringLiteral("Няма връзка с DeepSeek: %1").arg(networkError);
    // The network text stands in when the body gave no detail. Both values are filled in one pass,
    // so percent signs in them do no harm.
    return QStringLiteral("Грешка от DeepSeek (%1): %2")
        .arg(QString::number(httpStatus), detail.isEmpty() ? networkError : detail);
}
