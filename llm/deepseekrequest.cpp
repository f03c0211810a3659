/*
 * Turns provider-neutral records into the JSON bodies and HTTP calls of a chat-completions
 * service. body settles the token limit and the thinking mode, asks seesImages whether the model
 * takes pictures and hands the messages to convertMessages. That method first counts the pictures
 * to place the window of recent ones, then walks the messages in order with one running picture
 * index shared by the user messages. A picture that is left out is replaced by a note in the text,
 * so the model knows that something is absent. turnCall and modelsCall then wrap the requests for
 * the transport.
 */
#include "llm/deepseekrequest.h"

#include <QJsonDocument>

#include <limits>

namespace {

// The longest first line of a tool result that a picture caption quotes.
constexpr qsizetype kDeepSeekCaptionChars = 160;

// Used when all pictures of a tool result go out in the user message that follows. The leading
// newline parts the note from the result text.
const QString &deepSeekToolNoteSent()
{
    static const QString s = QStringLiteral("\n[Картинката е в следващото съобщение.]");
    return s;
}

// Chosen when at least one picture of the result lies before the window, even if others of the
// same result are sent.
const QString &deepSeekToolNoteOlder()
{
    static const QString s =
        QStringLiteral("\n[По-стара картинка — вече не е в разговора; при нужда я поискай наново.]");
    return s;
}

// For a result whose record has a picture count but no longer holds the bytes, so there is nothing
// to send.
const QString &deepSeekToolNoteGone()
{
    static const QString s =
        QStringLiteral("\n[Картинката вече не е в разговора — при нужда я поискай наново.]");
    return s;
}

// For a model without vision: it tells the model to stop and have the user pick another one,
// rather than work on from a drawing it did not receive.
const QString &deepSeekToolNoteBlind()
{
    static const QString s = QStringLiteral(
        "\n[Картинката не е изпратена: избраният модел не приема картинки. Чертежи и снимки не се четат "
        "без картинка — СПРИ тази работа и кажи на потребителя да избере модел с картинки от бутона за "
        "модела под полето за задача (DeepSeek-V4.1-Flash или Claude). Не я замествай с друг източник, "
        "без да го кажеш.]");
    return s;
}

// The picture travels inside the request as a base64 data URL. The bytes are labelled as PNG
// without a check, so the caller has to pass PNG data.
QJsonObject deepSeekPicture(const QByteArray &png)
{
    return QJsonObject{
        {QStringLiteral("type"), QStringLiteral("image_url")},
        {QStringLiteral("image_url"),
         QJsonObject{{QStringLiteral("url"),
                      QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64())},
                     {QStringLiteral("detail"), QStringLiteral("high")}}}};
}

// The first line of a tool result as a caption quotes it.
QString deepSeekCaptionSubject(const QString &text)
{
    // simplified turns tabs and runs of spaces into single spaces, so less of the clip length goes
    // to white space.
    const QString line = text.section(QLatin1Char('\n'), 0, 0).simplified();
    return llm::clipText(line, kDeepSeekCaptionChars);
}

// The pictures of one user message while it is converted.
struct DeepSeekPictures
{
    bool images = false; // the model sees pictures
    int first = 0;       // running index of the first picture sent
    // Points to the one counter in convertMessages. The struct is copied for each user message,
    // which gives fresh parts and captions while the picture index runs on through the
    // conversation.
    int *counter = nullptr;
    QJsonArray parts;
    QStringList captions;

    // Adds the picture as a part when it is inside the window; true if sent.
    bool take(const QByteArray &png)
    {
        // The index also steps over unsent pictures, because first counts from the start of the
        // conversation. With first = 8, pictures 0 to 7 are refused and picture 8 is the first one
        // sent.
        const bool sent = images && *counter >= first;
        ++*counter;
        if (sent)
            parts.append(deepSeekPicture(png));
        return sent;
    }
};

// Moves the pictures of one tool result into pics and returns the note to append to its text. An
// empty note means that the result has no pictures, neither as bytes nor as a count.
QString deepSeekToolNote(const llm::ContentBlock &b, DeepSeekPictures &pics)
{
    if (pics.images && !b.images.isEmpty()) {
        bool allSent = true;
        const QString subject = deepSeekCaptionSubject(b.text);
        for (const QByteArray &png : b.images) {
            if (pics.take(png)) {
                // The number is the size of parts after the append, so it starts at 1 and matches
                // the picture's place in the message. The two-argument arg fills both places in
                // one pass, so a "%1" inside the quoted subject stays as it is.
                pics.captions.append(QStringLiteral("Картинка %1 — към резултата „%2“")
                                         .arg(QString::number(pics.parts.size()), subject));
            } else {
                allSent = false;
            }
        }
        return allSent ? deepSeekToolNoteSent() : deepSeekToolNoteOlder();
    }
    if (pics.images && b.imageCount >= 1)
        return deepSeekToolNoteGone();
    // Held bytes and a bare count both lead to the note, since the model sees the picture in
    // neither case.
    if (!pics.images && (!b.images.isEmpty() || b.imageCount > 0)) {
        *pics.counter += int(b.images.size());
        return deepSeekToolNoteBlind();
    }
    return QString();
}

// The note on the pictures of a user message's own text blocks.
QString deepSeekTextNote(const llm::Message &m, DeepSeekPictures &pics)
{
    int sent = 0;
    qint64 notSent = 0;
    for (const llm::ContentBlock &b : m.blocks) {
        if (b.kind != llm::ContentBlock::Text)
            continue;
        for (const QByteArray &png : b.images) {
            if (pics.take(png))
                ++sent;
            else
                ++notSent;
        }
        // These pictures survive as a number alone. They raise notSent but do not step the index,
        // in line with deepSeekPictureTotal, which counts held bytes only.
        if (b.images.isEmpty() && b.imageCount > 0)
            notSent += b.imageCount;
    }
    if (notSent == 0)
        return QString();
    // Some pictures went out and some did not, for example when the window starts in the middle of
    // this message.
    if (sent > 0)
        return QStringLiteral("\n[Част от приложените картинки вече не са в разговора — при нужда ги поискай наново.]");
    return pics.images
               ? QStringLiteral("\n[Приложените картинки вече не са в разговора — при нужда ги поискай наново.]")
               : QStringLiteral("\n[Приложените картинки не са изпратени: избраният модел не приема картинки.]");
}

// A user message: its tool results first, then the message itself.
void deepSeekAppendUser(QJsonArray &out, const llm::Message &m, DeepSeekPictures pics)
{
    // Tool results come before the user's own text because the service expects the answers to tool
    // calls right after the assistant message that made them. Their pictures gather in pics and
    // follow in the user message below.
    for (const llm::ContentBlock &b : m.blocks) {
        if (b.kind != llm::ContentBlock::ToolReply)
            continue;
        const QString note = deepSeekToolNote(b, pics);
        out.append(QJsonObject{{QStringLiteral("role"), QStringLiteral("tool")},
                               {QStringLiteral("tool_call_id"), b.toolId},
                               {QStringLiteral("content"), b.text + note}});
    }
    // Must run after the loop above: the pictures of tool results then take the first places in
    // parts, which are the places their captions name.
    const QString text = m.text() + deepSeekTextNote(m, pics);
    // With pictures the content becomes an array: one text part with the captions, a blank line
    // and the text, then the pictures in the same order. Without them it is a plain string, and a
    // message that held nothing but tool results adds no user message.
    if (!pics.parts.isEmpty()) {
        QString lead = pics.captions.join(QLatin1Char('\n'));
        if (!lead.isEmpty() && !text.isEmpty())
            lead += QStringLiteral("\n\n");
        lead += text;
        QJsonArray content{QJsonObject{{QStringLiteral("type"), QStringLiteral("text")},
                                       {QStringLiteral("text"), lead}}};
        for (const QJsonValue &part : std::as_const(pics.parts))
            content.append(part);
        out.append(QJsonObject{{QStringLiteral("role"), QStringLiteral("user")},
                               {QStringLiteral("content"), content}});
    } else if (!text.isEmpty()) {
        out.append(QJsonObject{{QStringLiteral("role"), QStringLiteral("user")},
                               {QStringLiteral("content"), text}});
    }
}

// A turn that came from this service is sent back from its raw record, as buildTurn of the decoder
// stored it. A turn of another provider is rebuilt from its blocks.
QJsonObject deepSeekAssistant(const llm::Message &m, bool thinking)
{
    if (m.provider == QLatin1String("deepseek") && m.raw.isObject()) {
        QJsonObject raw = m.raw.toObject();
        // A turn recorded with thinking off has no such field, so an empty one is added when the
        // request has thinking on. The rebuilt message below carries the field under the same
        // condition.
        if (thinking && !raw.contains(QStringLiteral("reasoning_content")))
            raw.insert(QStringLiteral("reasoning_content"), QString());
        return raw;
    }
    QJsonObject o{{QStringLiteral("role"), QStringLiteral("assistant")},
                  {QStringLiteral("content"), m.text()}};
    QString reasoning;
    QJsonArray calls;
    for (const llm::ContentBlock &b : m.blocks) {
        if (b.kind == llm::ContentBlock::Thinking) {
            reasoning += b.text;
        } else if (b.kind == llm::ContentBlock::ToolUse) {
            // The service takes the arguments as a string of JSON text, not as a nested object; an
            // empty input becomes "{}".
            const QString args = QString::fromUtf8(QJsonDocument(b.input).toJson(QJsonDocument::Compact));
            calls.append(QJsonObject{{QStringLiteral("id"), b.toolId},
                                     {QStringLiteral("type"), QStringLiteral("function")},
                                     {QStringLiteral("function"),
                                      QJsonObject{{QStringLiteral("name"), b.toolName},
                                                  {QStringLiteral("arguments"), args}}}});
        }
    }
    if (thinking)
        o.insert(QStringLiteral("reasoning_content"), reasoning);
    if (!calls.isEmpty())
        o.insert(QStringLiteral("tool_calls"), calls);
    return o;
}

// Pictures of the conversation that count for the window.
int deepSeekPictureTotal(const QList<llm::Message> &messages)
{
    // Has to count the pictures that the conversion later steps over. If the two disagree, the
    // window starts at the wrong picture.
    qsizetype total = 0;
    for (const llm::Message &m : messages) {
        for (const llm::ContentBlock &b : m.blocks) {
            if (b.kind == llm::ContentBlock::ToolReply
                || (b.kind == llm::ContentBlock::Text && m.role == llm::Message::User))
                total += b.images.size();
        }
    }
    return int(qMin<qsizetype>(total, std::numeric_limits<int>::max()));
}

} // namespace

// Has no slash at the end, because turnCall and modelsCall append paths that begin with one.
QString DeepSeekRequestBuilder::defaultBaseUrl()
{
    return QStringLiteral("https://api.deepseek.com");
}

QList<llm::ModelInfo> DeepSeekRequestBuilder::builtInModels()
{
    llm::ModelInfo flash;
    flash.id = QStringLiteral("deepseek-flash");
    flash.name = QStringLiteral("DeepSeek-V4.1-Flash");
    flash.contextWindow = 1048576;
    flash.maxOutput = 393216;
    flash.vision = true;
    flash.tools = true;
    flash.adaptiveThinking = false;
    flash.thinkingToggle = true;
    flash.efforts = {QStringLiteral("low"), QStringLiteral("high"), QStringLiteral("max")};
    flash.defaultEffort = QStringLiteral("high");
    // Starts as a copy of flash, so a change to the limits or efforts above applies to this model
    // too.
    llm::ModelInfo pro = flash;
    pro.id = QStringLiteral("deepseek-v4-pro");
    pro.name = QStringLiteral("DeepSeek-V4-Pro");
    pro.vision = false;
    return {flash, pro};
}

// An id that is not listed passes through unchanged, so newer models work without an entry here.
// body and seesImages both go through this mapping and so agree on the model.
QString DeepSeekRequestBuilder::canonicalModelId(const QString &id)
{
    if (id == QLatin1String("deepseek-chat") || id == QLatin1String("deepseek-reasoner")
        || id == QLatin1String("deepseek-v4-flash") || id == QLatin1String("deepseek-v4-flash-vision-exp"))
        return QStringLiteral("deepseek-flash");
    return id;
}

bool DeepSeekRequestBuilder::seesImages(const llm::Request &request)
{
    // A filled info record decides before the built-in list. A model known to neither counts as
    // blind, and its pictures are replaced by notes.
    if (!request.info.id.isEmpty())
        return request.info.vision;
    const QString id = canonicalModelId(request.model);
    for (const llm::ModelInfo &m : builtInModels()) {
        if (m.id == id)
            return m.vision;
    }
    return false;
}

// Up to 16 pictures are all sent. Beyond that the start moves in steps of eight: totals 17 to 23
// give 8, totals 24 to 31 give 16. Between 8 and 15 pictures are then sent, and the older messages
// convert the same way until the next step.
int DeepSeekRequestBuilder::firstSentImage(int total)
{
    if (total <= 16)
        return 0;
    return total / 8 * 8 - 8;
}

QJsonArray DeepSeekRequestBuilder::convertMessages(const QString &system, const QList<llm::Message> &messages,
                                                   bool thinking, bool images)
{
    QJsonArray out;
    if (!system.isEmpty())
        out.append(QJsonObject{{QStringLiteral("role"), QStringLiteral("system")},
                               {QStringLiteral("content"), system}});
    int counter = 0;
    DeepSeekPictures pictures;
    pictures.images = images;
    // Needs the total of the whole conversation before the first message is converted, as the
    // window is measured from the end.
    pictures.first = firstSentImage(deepSeekPictureTotal(messages));
    pictures.counter = &counter;
    for (const llm::Message &m : messages) {
        if (m.role == llm::Message::System) {
            out.append(QJsonObject{{QStringLiteral("role"), QStringLiteral("system")},
                                   {QStringLiteral("content"), m.text()}});
        } else if (m.role == llm::Message::Assistant) {
            out.append(deepSeekAssistant(m, thinking));
        } else { // User, and any other role value
            deepSeekAppendUser(out, m, pictures);
        }
    }
    return out;
}

// Only the effort "off" disables thinking; an empty effort leaves it on and is sent as "high".
QJsonObject DeepSeekRequestBuilder::body(const llm::Request &request)
{
    const bool off = request.effort == QLatin1String("off");
    // A limit of zero or less means the default, and a known maxOutput caps it. A request for
    // 500000 with a maxOutput of 393216 sends 393216.
    qint64 limit = request.maxTokens > 0 ? request.maxTokens : kDefaultMaxTokens;
    if (request.info.maxOutput > 0)
        limit = qMin(limit, request.info.maxOutput);
    QJsonObject body{
        {QStringLiteral("model"), canonicalModelId(request.model)},
        {QStringLiteral("messages"),
         convertMessages(request.system, request.messages, !off, seesImages(request))},
        {QStringLiteral("stream"), true},
        {QStringLiteral("stream_options"), QJsonObject{{QStringLiteral("include_usage"), true}}},
        {QStringLiteral("max_tokens"), limit},
        {QStringLiteral("thinking"),
         QJsonObject{{QStringLiteral("type"), off ? QStringLiteral("disabled") : QStringLiteral("enabled")}}}};
    // The key is left out when there are no tools, rather than sent as an empty array.
    if (!request.tools.isEmpty()) {
        QJsonArray tools;
        for (const llm::ToolSpec &t : request.tools) {
            tools.append(QJsonObject{{QStringLiteral("type"), QStringLiteral("function")},
                                     {QStringLiteral("function"),
                                      QJsonObject{{QStringLiteral("name"), t.name},
                                                  {QStringLiteral("description"), t.description},
                                                  {QStringLiteral("parameters"), t.inputSchema}}}});
        }
        body.insert(QStringLiteral("tools"), tools);
    }
    // The two settings exclude each other here: a temperature goes with thinking off, an effort
    // with thinking on.
    if (off)
        body.insert(QStringLiteral("temperature"), 0.3);
    else
        body.insert(QStringLiteral("reasoning_effort"),
                    request.effort.isEmpty() ? QStringLiteral("high") : request.effort);
    return body;
}

// The Accept header asks for the event stream that the decoder reads, matching the stream flag
// that body sets.
llm::HttpCall DeepSeekRequestBuilder::turnCall(const QString &base, const QString &apiKey,
                                               const QJsonObject &body)
{
    llm::HttpCall call;
    call.method = "POST";
    call.url = QUrl(base + QStringLiteral("/chat/completions"));
    call.headers = {{"Authorization", "Bearer " + apiKey.toUtf8()},
                    {"Content-Type", "application/json"},
                    {"Accept", "text/event-stream"}};
    call.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    return call;
}

llm::HttpCall DeepSeekRequestBuilder::modelsCall(const QString &base, const QString &apiKey)
{
    llm::HttpCall call;
    call.method = "GET";
    call.url = QUrl(base + QStringLiteral("/models"));
    call.headers = {{"Authorization", "Bearer " + apiKey.toUtf8()}};
    // Sets its own inactivity limit for this short query, while turnCall keeps the default of
    // HttpCall.
    call.inactivityMs = 20000;
    return call;
}
