/*
 * Checks how the provider reads DeepSeek's answers: streamed turns, failures, aborts and model
 * listings. For each test a local server is given scripted responses, the real provider is started
 * against it, and DsLog or a signal spy records what is reported. A response has to be queued
 * before the request that should receive it. The event limit is tested on the stream decoder
 * directly, without the network. A streamed turn is expected to end in one finished or one failed
 * signal, and after an abort in neither.
 */
#include "llm/deepseekprovider.h"
#include "support/testhttpserver.h"
#include "support/testmain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

// Besides being sent as the key, it is put into an error text by keyStaysOutOfTexts() to see that
// it is masked.
const QString kDsStreamKey = QStringLiteral("sk-ds-stream-0123456789abcdef");

// Everything a provider reports for one request, one line per signal.
struct DsLog
{
    // The lambdas write into this object, but the connections last as long as p. A log must
    // therefore stay in scope until the provider has ended or aborted its request, and it must be
    // created before start() to miss nothing.
    explicit DsLog(LlmProvider *p)
    {
        QObject::connect(p, &LlmProvider::thinkingDelta, p, [this](const QString &t) { lines << "thinking:" + t; });
        QObject::connect(p, &LlmProvider::textDelta, p, [this](const QString &t) { lines << "text:" + t; });
        QObject::connect(p, &LlmProvider::toolStarted, p,
                         [this](const QString &id, const QString &name) { lines << "tool:" + id + ' ' + name; });
        QObject::connect(p, &LlmProvider::toolInputDelta, p,
                         [this](const QString &id, const QString &json) { lines << "input:" + id + ' ' + json; });
        // Both kinds of ending raise the same counter, so waitEnd() returns for either; hasTurn
        // then tells a finished turn from a failure.
        QObject::connect(p, &LlmProvider::failed, p, [this](const QString &m, int status) {
            ++ends;
            message = m;
            status_ = status;
        });
        QObject::connect(p, &LlmProvider::finished, p, [this](const llm::Turn &t) {
            ++ends;
            turn = t;
            hasTurn = true;
        });
    }
    // Keeps the event loop running while it waits and returns at once if the end has already come.
    // The 60000 ms are an upper bound for slow machines, not a delay.
    bool waitEnd() { return QTest::qWaitFor([this] { return ends > 0; }, 60000); }
    // The turn's blocks as "kind|text|id|name|input|valid".
    QStringList blocks() const
    {
        // Kinds print as numbers: 0 is text, 1 thinking and 2 a tool call, as the expected lists
        // below show. A tool call whose arguments could not be used prints as {} with 0 at the
        // end, and one without arguments as {} with 1.
        QStringList out;
        for (const llm::ContentBlock &b : turn.message.blocks)
            out << QStringLiteral("%1|%2|%3|%4|%5|%6")
                       .arg(int(b.kind))
                       .arg(b.text, b.toolId, b.toolName,
                            QString::fromUtf8(QJsonDocument(b.input).toJson(QJsonDocument::Compact)))
                       .arg(int(b.inputValid));
        return out;
    }
    QString raw() const
    {
        return QString::fromUtf8(QJsonDocument(turn.message.raw.toObject()).toJson(QJsonDocument::Compact));
    }

    QStringList lines;
    // A count and not a flag, so that a test can also require that no ending came at all.
    int ends = 0;
    QString message;
    // Starts at -1 because 0 is a real value here: failures of the connection or the stream are
    // reported with status 0.
    int status_ = -1;
    llm::Turn turn;
    bool hasTurn = false;
};

// JSON written with single quotes (a quote inside a text as \\').
QByteArray dsQ(const char *json)
{
    // In the C++ source \\' yields \', which becomes \" here, a valid escaped quote inside a JSON
    // text. An apostrophe can't be written this way, since each one is turned into a double quote.
    return QByteArray(json).replace('\'', '"');
}

// Wraps a delta in a chunk with one choice. Without a finish reason the key is present with the
// value null, so the decoder must not take its mere presence for an end. Text that isn't valid
// JSON would silently become an empty delta.
QByteArray dsDelta(const QByteArray &deltaJson, const char *finish = nullptr)
{
    QJsonObject choice{{QStringLiteral("delta"), QJsonDocument::fromJson(deltaJson).object()}};
    if (finish)
        choice.insert(QStringLiteral("finish_reason"), QString::fromLatin1(finish));
    else
        choice.insert(QStringLiteral("finish_reason"), QJsonValue::Null);
    // The name differs from both the id asked for and its canonical form, so a test can see which
    // of the three ends up where.
    const QJsonObject chunk{{QStringLiteral("model"), QStringLiteral("deepseek-v4.1-flash")},
                            {QStringLiteral("choices"), QJsonArray{choice}}};
    return QJsonDocument(chunk).toJson(QJsonDocument::Compact);
}

// Server-sent event framing: a "data: " line for each event, closed by an empty line. The closing
// marker [DONE] is not added, so callers must list it themselves when the stream should have one.
QByteArray dsStream(const QList<QByteArray> &events)
{
    QByteArray s;
    for (const QByteArray &e : events)
        s += "data: " + e + "\n\n";
    return s;
}

} // namespace

class TestDeepSeekStream : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHttpServer> server;
    // Declared after the server and so destroyed before it if cleanup() has not already done so.
    std::unique_ptr<DeepSeekProvider> provider;

    // Asks for an alias, and with no effort given reasoning is on. Tests that look at the raw
    // reply depend on that default.
    llm::Request request(const QString &effort = QString()) const
    {
        llm::Request r;
        r.model = QStringLiteral("deepseek-chat");
        r.effort = effort;
        r.messages = {llm::Message{llm::Message::User, {llm::ContentBlock::makeText(QStringLiteral("q"))}, {}, {}, {}}};
        return r;
    }
    // Plays the events as one stream cut into pieces of the given size.
    void playSplit(const QList<QByteArray> &events, int pieceSize)
    {
        // The empty event response supplies the settings of a stream, and its chunks are then
        // replaced. The cuts ignore event borders and character borders, so a line, a JSON text or
        // a two-byte Cyrillic letter may arrive in two pieces.
        TestHttpServer::Response resp = TestHttpServer::sseResponse({});
        resp.chunks = TestHttpServer::split(dsStream(events), pieceSize);
        server->enqueue(resp);
    }

private Q_SLOTS:
    // Runs before each test and each row. The order matters: the address is known once the server
    // listens, and it must be in the environment before the provider is used.
    void init()
    {
        server = std::make_unique<TestHttpServer>();
        QVERIFY(server->listen());
        qputenv("ZMO_DEEPSEEK_BASE", server->baseUrl().toUtf8());
        provider = std::make_unique<DeepSeekProvider>();
    }
    void cleanup()
    {
        // The provider goes first, so that it can drop its connections while the server still
        // exists.
        provider.reset();
        server.reset();
        qunsetenv("ZMO_DEEPSEEK_BASE");
    }

    void reasoningThenText()
    {
        // The null values of content and reasoning_content must not produce empty deltas. The
        // usage comes in a chunk without choices after the finish reason, so the decoder has to
        // keep reading until the marker.
        playSplit({dsDelta(R"({"role":"assistant","reasoning_content":"Мисля","content":null})"),
                   dsDelta(R"({"reasoning_content":" още"})"), dsDelta(R"({"reasoning_content":null,"content":"Отго"})"),
                   dsDelta(R"({"content":"вор"})", "stop"),
                   R"({"choices":[],"usage":{"prompt_tokens":1200,"completion_tokens":300,"prompt_cache_hit_tokens":1000}})",
                   "[DONE]"},
                  37);
        DsLog log(provider.get());
        provider->start(kDsStreamKey, request());
        QVERIFY(log.waitEnd());
        QVERIFY(log.hasTurn);
        QCOMPARE(log.lines, (QStringList{"thinking:Мисля", "thinking: още", "text:Отго", "text:вор"}));
        // The signals pass the pieces on one by one, while the finished turn holds one joined
        // block for the reasoning and one for the text.
        QCOMPARE(log.blocks(), (QStringList{"1|Мисля още|||{}|1", "0|Отговор|||{}|1"}));
        QCOMPARE(log.raw(), QStringLiteral(R"({"content":"Отговор","reasoning_content":"Мисля още","role":"assistant"})"));
        QCOMPARE(log.turn.stopReason, QStringLiteral("end_turn"));
        // The turn keeps the model name the service reported, while the message stores the
        // canonical form of the id that was asked for.
        QCOMPARE(log.turn.model, QStringLiteral("deepseek-v4.1-flash"));
        QCOMPARE(log.turn.message.model, QStringLiteral("deepseek-flash"));
        QCOMPARE(log.turn.message.provider, QStringLiteral("deepseek"));
        QCOMPARE(log.turn.message.role, llm::Message::Assistant);
        // The input is the full prompt count. The 1000 cached tokens are reported beside it and
        // are not subtracted, so the input is 1200 and not 200.
        QCOMPARE(log.turn.usage.input, 1200);
        QCOMPARE(log.turn.usage.promptTotal, 1200);
        QCOMPARE(log.turn.usage.output, 300);
        QCOMPARE(log.turn.usage.cacheRead, 1000);
        QCOMPARE(log.turn.usage.cacheWrite, 0);
    }

    // Tool-call fragments spread over chunks (and over the network's pieces)
    // are put together by index.
    void toolCallFragments()
    {
        // Covers complete calls and odd ones: an id that never comes, a fragment without an index,
        // arguments for a call that never gets a name, indexes that are negative or far too large,
        // and arguments cut off in the middle.
        playSplit({dsDelta(dsQ("{'tool_calls':[{'index':0,'id':'call_a','type':'function','function':{'name':'calc','arguments':''}}]}")),
                   dsDelta(dsQ("{'tool_calls':[{'index':0,'function':{'arguments':'{\\'expr'}}]}")),
                   dsDelta(dsQ("{'tool_calls':[{'index':0,'function':{'arguments':'\\':\\'1+1\\'}'}}]}")),
                   dsDelta(dsQ("{'tool_calls':[{'index':1,'id':'call_b','function':{'name':'plan','arguments':'{}'}},"
                               "{'index':2,'function':{'name':'nameless_id'}}]}")),
                   dsDelta(dsQ("{'tool_calls':[{'function':{'name':'no_index','arguments':'[1]'}}]}")),
                   dsDelta(dsQ("{'tool_calls':[{'index':5,'function':{'arguments':'{\\'lost\\':1}'}},"
                               "{'index':-1,'function':{'name':'neg'}},{'index':100000,'function':{'name':'far'}}]}")),
                   dsDelta(dsQ("{'tool_calls':[{'index':6,'function':{'name':'cut','arguments':'{\\'a\\':'}}]}"), "tool_calls"),
                   "[DONE]"},
                  53);
        DsLog log(provider.get());
        provider->start(kDsStreamKey, request());
        QVERIFY(log.waitEnd());
        QVERIFY(log.hasTurn);
        // The deltas show the id as received, so calls without one appear with an empty id. Empty
        // arguments give no input line. The arguments at index 5 are passed on although no call
        // was started for them, while the indexes -1 and 100000 leave no trace.
        QCOMPARE(log.lines, (QStringList{"tool:call_a calc", "input:call_a {\"expr", "input:call_a \":\"1+1\"}",
                                         "tool:call_b plan", "input:call_b {}", "tool: nameless_id",
                                         "tool: no_index", "input: [1]", "input: {\"lost\":1}", "tool: cut",
                                         "input: {\"a\":"}));
        // Calls without a name are dropped, and a missing id is made from the position in the
        // remaining list: "cut" has index 6 in the stream but becomes call_4. The input is valid
        // only if it is a JSON object, so both [1] and the cut text count as invalid; no arguments
        // at all count as {}.
        QCOMPARE(log.blocks(), (QStringList{"2||call_a|calc|{\"expr\":\"1+1\"}|1", "2||call_b|plan|{}|1",
                                            "2||call_2|nameless_id|{}|1", "2||call_3|no_index|{}|0",
                                            "2||call_4|cut|{}|0"}));
        QCOMPARE(log.turn.stopReason, QStringLiteral("tool_use"));
        const QJsonArray calls = log.turn.message.raw.toObject().value(QStringLiteral("tool_calls")).toArray();
        QCOMPARE(calls.size(), 5);
        // The raw reply is what gets sent back later, so missing arguments are filled in as {},
        // whereas [1] is kept as the model wrote it.
        QCOMPARE(calls[2].toObject().value(QStringLiteral("function")).toObject().value(QStringLiteral("arguments")).toString(),
                 QStringLiteral("{}"));
        QCOMPARE(calls[3].toObject().value(QStringLiteral("function")).toObject().value(QStringLiteral("arguments")).toString(),
                 QStringLiteral("[1]"));
        QCOMPARE(calls[4].toObject().value(QStringLiteral("id")).toString(), QStringLiteral("call_4"));
        // reasoning was on: the raw reply carries it, empty
        QCOMPARE(log.turn.message.raw.toObject().value(QStringLiteral("reasoning_content")).toString(), QString());
        // Needed in addition to the line above, because toString() on a missing key gives an empty
        // text as well.
        QVERIFY(log.turn.message.raw.toObject().contains(QStringLiteral("reasoning_content")));
    }

    // Either sign is enough to end a turn: a finish reason without the marker, or the marker
    // without a reason. A reason with no mapping of its own becomes "end_turn". With neither sign
    // the answer counts as broken; see "stream without end" in failures_data().
    void endings_data()
    {
        QTest::addColumn<QByteArray>("finish");
        QTest::addColumn<bool>("done");
        QTest::addColumn<QString>("effort");
        QTest::addColumn<QString>("stopReason");
        QTest::newRow("length") << QByteArray("length") << true << "high" << "max_tokens";
        QTest::newRow("content_filter") << QByteArray("content_filter") << true << "high" << "refusal";
        QTest::newRow("other reason") << QByteArray("insufficient_system_resource") << false << "high" << "end_turn";
        QTest::newRow("marker only, reasoning off") << QByteArray() << true << "off" << "end_turn";
    }
    void endings()
    {
        QFETCH(QByteArray, finish);
        QFETCH(bool, done);
        QFETCH(QString, effort);
        QFETCH(QString, stopReason);
        // An empty finish column means no reason, which dsDelta() expects as a null pointer; an
        // empty text would be sent as a reason.
        QList<QByteArray> events{dsDelta(R"({"content":"a"})", finish.isEmpty() ? nullptr : finish.constData())};
        if (done)
            events << "[DONE]";
        server->enqueue(TestHttpServer::sseResponse(events));
        DsLog log(provider.get());
        provider->start(kDsStreamKey, request(effort));
        QVERIFY(log.waitEnd());
        QVERIFY(log.hasTurn);
        QCOMPARE(log.turn.stopReason, stopReason);
        // without reasoning and with reasoning off, the raw reply has none
        QCOMPARE(log.turn.message.raw.toObject().contains(QStringLiteral("reasoning_content")), effort != "off");
    }

    // The last event without its closing empty line still counts.
    void lastEventWithoutEmptyLine()
    {
        TestHttpServer::Response resp = TestHttpServer::sseResponse({dsDelta(R"({"content":"a"})")});
        // The finish reason sits in an event that is never closed, and there is no marker. If the
        // end of the body didn't flush that event, the turn would be reported as a broken
        // connection.
        resp.chunks.append({QByteArray("data: ") + dsDelta("{}", "stop"), 0});
        server->enqueue(resp);
        DsLog log(provider.get());
        provider->start(kDsStreamKey, request());
        QVERIFY(log.waitEnd());
        QVERIFY(log.hasTurn);
        QCOMPARE(log.turn.stopReason, QStringLiteral("end_turn"));
    }

    // Some statuses have a fixed text that leaves out the service's own message (401, 402, 429,
    // 500, 503); others quote it (422, 502, 504). For 400 with a body that is no JSON the quoted
    // part stays empty. The last two rows have HTTP status 200 but report 0, since the failure
    // lies in the stream.
    void failures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("reported");
        const QByteArray err = R"({"error":{"message":"подробно","type":"x"}})";
        QTest::newRow("400 not json") << 400 << QByteArray("oops") << "Невалидна заявка към DeepSeek: " << 400;
        QTest::newRow("401") << 401 << err << "Невалиден API ключ за DeepSeek. Проверете го в настройките." << 401;
        QTest::newRow("402") << 402 << err << "Недостатъчен баланс в профила в DeepSeek." << 402;
        QTest::newRow("422") << 422 << err << "DeepSeek отхвърли параметрите на заявката: подробно" << 422;
        QTest::newRow("429") << 429 << err << "Твърде много заявки към DeepSeek — опитайте отново след малко." << 429;
        QTest::newRow("500") << 500 << err << "DeepSeek временно не отговаря (500). Опитайте отново." << 500;
        QTest::newRow("502 with message") << 502 << err << "Грешка от DeepSeek (502): подробно" << 502;
        QTest::newRow("503") << 503 << QByteArray() << "DeepSeek временно не отговаря (503). Опитайте отново." << 503;
        QTest::newRow("504") << 504 << QByteArray(R"({"error":{"message":"gw"}})") << "Грешка от DeepSeek (504): gw" << 504;
        QTest::newRow("stream without end")
            << 200 << dsStream({dsDelta(R"({"content":"част"})")})
            << "Връзката с DeepSeek прекъсна преди края на отговора. Опитайте отново." << 0;
        // The unreadable chunk gets no wording of its own: the row expects the text for a stream
        // that ended without a finish reason or marker.
        QTest::newRow("chunk that is no JSON")
            << 200 << dsStream({"{broken", dsDelta(R"({"reasoning_content":"r"})")})
            << "Връзката с DeepSeek прекъсна преди края на отговора. Опитайте отново." << 0;
    }
    void failures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        QFETCH(int, reported);
        TestHttpServer::Response resp = TestHttpServer::bodyResponse(status, body);
        // Pieces of five bytes make sure that an error body is collected completely before it is
        // parsed.
        resp.chunks = TestHttpServer::split(body, 5);
        server->enqueue(resp);
        DsLog log(provider.get());
        provider->start(kDsStreamKey, request());
        QVERIFY(log.waitEnd());
        QVERIFY(!log.hasTurn);
        QCOMPARE(log.message, message);
        QCOMPARE(log.status_, reported);
        QVERIFY(!provider->isBusy());
    }

    // A connection that breaks: before anything of the answer came, after
    // reasoning only, after text; each a failure with status 0. Qt reports a
    // connection cut inside a chunked body as a network error or, when its
    // read of the socket wins the race, as the end of the body, which then
    // lacks the stream's end; either wording of a broken answer may come.
    void brokenConnection_data()
    {
        QTest::addColumn<QList<QByteArray>>("events");
        QTest::addColumn<QStringList>("wordings");
        QTest::addColumn<QString>("reported");
        const QStringList broken{QStringLiteral("Връзката с DeepSeek прекъсна по време на отговора: "),
                                 QStringLiteral("Връзката с DeepSeek прекъсна преди края на отговора. Опитайте отново.")};
        // With nothing to pass on, the client cannot show that it has read the
        // chunk before the reset; the wording that nothing came may then come too.
        QTest::newRow("nothing yet") << QList<QByteArray>{R"({"choices":[]})"}
                                     << (QStringList{QStringLiteral("Няма връзка с DeepSeek: ")} + broken) << "";
        QTest::newRow("after reasoning") << QList<QByteArray>{dsDelta(R"({"reasoning_content":"r"})")} << broken
                                         << "thinking:r";
        QTest::newRow("after text") << QList<QByteArray>{dsDelta(R"({"content":"t"})")} << broken << "text:t";
    }
    void brokenConnection()
    {
        QFETCH(QList<QByteArray>, events);
        QFETCH(QStringList, wordings);
        QFETCH(QString, reported);
        TestHttpServer::Response resp = TestHttpServer::sseResponse(events);
        resp.end = TestHttpServer::End::Reset;
        // Holds the reset back until endHeld(), so the test decides when the connection breaks and
        // doesn't depend on timing.
        resp.holdEnd = true;
        server->enqueue(resp);
        DsLog log(provider.get());
        provider->start(kDsStreamKey, request());
        // The reset comes once the client has passed on what it was sent.
        if (reported.isEmpty())
            QTRY_COMPARE(server->heldCount(), 1);
        else
            QTRY_VERIFY(log.lines.contains(reported));
        server->endHeld();
        QVERIFY(log.waitEnd());
        QVERIFY(!log.hasTurn);
        QCOMPARE(log.status_, 0);
        const QString message = log.message;
        // Only the start is compared, because the wordings ending in a colon are followed by the
        // network error's own text. qPrintable() shows the actual message when none fits.
        QVERIFY2(std::any_of(wordings.cbegin(), wordings.cend(),
                             [&message](const QString &w) { return message.startsWith(w); }),
                 qPrintable(message));
    }

    // A stream that goes silent fails at the transfer time-out (status 0).
    void stallFails()
    {
        TestHttpServer::Response resp = TestHttpServer::sseResponse({dsDelta(R"({"content":"t"})")});
        resp.end = TestHttpServer::End::Stall;
        server->enqueue(resp);
        // Set before start() so that this request runs under the short limits; without them the
        // test would wait for the provider's normal time-out.
        provider->setTimeouts(300, 300);
        DsLog log(provider.get());
        provider->start(kDsStreamKey, request());
        QVERIFY(log.waitEnd());
        QCOMPARE(log.status_, 0);
        QVERIFY2(log.message.startsWith(QStringLiteral("Връзката с DeepSeek прекъсна по време на отговора: ")),
                 qPrintable(log.message));
        // The wording before the colon is shared with other network errors; this word tells that
        // the time-out was the cause.
        QVERIFY(log.message.contains(QStringLiteral("изтече")));
    }

    // After abort nothing more is reported for the request, even when the
    // receiver of a delta aborts in the middle of a chunk.
    void abortStopsSignals()
    {
        // The first chunk carries both reasoning and content. The abort happens while the
        // reasoning is being reported, so the "a" of the same chunk must already be held back.
        server->enqueue(TestHttpServer::sseResponse(
            {dsDelta(R"({"reasoning_content":"r","content":"a"})"), dsDelta(R"({"content":"b"})", "stop"), "[DONE]"}, 30));
        DsLog log(provider.get());
        // Connected after the log. Qt calls slots in the order of connection, so "thinking:r" is
        // recorded before the abort.
        connect(provider.get(), &LlmProvider::thinkingDelta, provider.get(), [this] { provider->abort(); });
        provider->start(kDsStreamKey, request());
        QVERIFY(QTest::qWaitFor([&] { return server->clientClosed() == 1; }, 60000));
        // Gives anything still waiting in the event queue a chance to arrive before the log is
        // checked.
        QCoreApplication::processEvents();
        QCOMPARE(log.lines, QStringList{"thinking:r"});
        // An abort is silent: it is reported neither as a failure nor as a finished turn.
        QCOMPARE(log.ends, 0);
        QVERIFY(!provider->isBusy());
    }

    void decoderCapsEvents()
    {
        DeepSeekStreamDecoder d;
        // The first event, with 45 bytes in its data line, fits under the smaller limit. The
        // second carries 200 bytes of data and exceeds both.
        d.setLimits(64, 128);
        d.reset(QStringLiteral("deepseek-flash"), true);
        QSignalSpy failed(&d, &DeepSeekStreamDecoder::failed);
        QSignalSpy finished(&d, &DeepSeekStreamDecoder::finished);
        d.feed(dsStream({R"({"choices":[{"delta":{"content":"a"}}]})"}));
        d.feed("data: " + QByteArray(200, 'x') + "\n\n");
        // After the failure the decoder is fed the marker and told to finish. Neither may produce
        // a second ending, hence one failed and no finished signal below.
        d.feed(dsStream({"[DONE]"}));
        d.finish();
        QCOMPARE(finished.count(), 0);
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.at(0).at(0).toString(),
                 QStringLiteral("DeepSeek изпрати твърде голямо събитие в отговора. Опитайте отново."));
        QCOMPARE(failed.at(0).at(1).toInt(), 0);
    }

    // The key never appears in a failure text.
    void keyStaysOutOfTexts()
    {
        // This status is one whose text quotes the service's message. A status with a fixed text,
        // such as 401, would pass without showing that the key is masked.
        server->enqueue(TestHttpServer::bodyResponse(
            418, QStringLiteral(R"({"error":{"message":"bad key %1"}})").arg(kDsStreamKey).toUtf8()));
        DsLog log(provider.get());
        provider->start(kDsStreamKey, request());
        QVERIFY(log.waitEnd());
        QCOMPARE(log.message, QStringLiteral("Грешка от DeepSeek (418): bad key ***"));
    }

    void modelList()
    {
        // The entry without an id is skipped, which leaves two of the three. The level 7 is not a
        // text but keeps its place in the list of efforts. Pictures are recognised by "image"
        // among the input modalities.
        server->enqueue(TestHttpServer::bodyResponse(200, R"({"data":[
            {"id":"deepseek-flash","name":"DeepSeek-V4.1-Flash","context_window":1048576,"max_output_tokens":393216,
             "input_modalities":["text","image"],"effort":{"supported_levels":["low","high",7],"default_level":"high"}},
            {"name":"no id"},
            {"id":"deepseek-v4-pro","input_modalities":["text"]}]})"));
        QSignalSpy listed(provider.get(), &LlmProvider::modelsListed);
        QSignalSpy failed(provider.get(), &LlmProvider::modelsFailed);
        provider->listModels(kDsStreamKey);
        QVERIFY(!provider->isBusy()); // a listing is no turn
        QVERIFY(listed.wait(60000));
        const TestHttpServer::Request req = server->requests().at(0);
        QCOMPARE(req.method, QByteArray("GET"));
        QCOMPARE(req.path, QByteArray("/models"));
        QCOMPARE(req.header("Authorization"), "Bearer " + kDsStreamKey.toUtf8());
        const auto models = listed.at(0).at(0).value<QList<llm::ModelInfo>>();
        QCOMPARE(models.size(), 2);
        QCOMPARE(models[0].toJson(),
                 QJsonDocument::fromJson(
                     R"({"id":"deepseek-flash","name":"DeepSeek-V4.1-Flash","contextWindow":1048576,"maxOutput":393216,"vision":true,"tools":true,"adaptiveThinking":false,"thinkingToggle":true,"efforts":["low","high",""],"defaultEffort":"high","created":""})")
                     .object());
        // An entry with few fields is still usable: what it doesn't name stays empty or false,
        // except that the reasoning switch is assumed to exist.
        QVERIFY(!models[1].vision);
        QVERIFY(models[1].efforts.isEmpty());
        QVERIFY(models[1].defaultEffort.isEmpty());
        QVERIFY(models[1].thinkingToggle);
        QCOMPARE(failed.count(), 0);
    }

    // An answer with status 200 that holds no usable list counts as an empty list, not as a
    // failure. Status 202 is a failure although it belongs to the HTTP success range, and its
    // error message is quoted.
    void modelListAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("failure"); // empty: listed, with no models
        QTest::newRow("not json") << 200 << QByteArray("<html>") << QString();
        QTest::newRow("no data") << 200 << QByteArray("{}") << QString();
        QTest::newRow("401") << 401 << QByteArray() << "Невалиден API ключ за DeepSeek. Проверете го в настройките.";
        QTest::newRow("202") << 202 << QByteArray(R"({"error":{"message":"later"}})") << "Грешка от DeepSeek (202): later";
    }
    void modelListAnswers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, failure);
        server->enqueue(TestHttpServer::bodyResponse(status, body));
        QSignalSpy listed(provider.get(), &LlmProvider::modelsListed);
        QSignalSpy failed(provider.get(), &LlmProvider::modelsFailed);
        provider->listModels(kDsStreamKey);
        // Waits for either signal, so a wrong outcome fails in the checks below at once and not
        // after the full minute.
        QVERIFY(QTest::qWaitFor([&] { return listed.count() + failed.count() > 0; }, 60000));
        if (failure.isEmpty()) {
            QCOMPARE(listed.count(), 1);
            QVERIFY(listed.at(0).at(0).value<QList<llm::ModelInfo>>().isEmpty());
        } else {
            QCOMPARE(failed.at(0).at(0).toString(), failure);
            QCOMPARE(failed.at(0).at(1).toInt(), status);
        }
    }

    // Listings run side by side, each with its own answer; a turn started
    // meanwhile is not disturbed, and abort leaves listings alone.
    void listingsAreIndependent()
    {
        TestHttpServer::Response slow = TestHttpServer::bodyResponse(200, R"({"data":[{"id":"a"}]})");
        // Delays the first answer, so both listings are normally open at the same time and the
        // second can overtake the first.
        slow.headerDelayMs = 100;
        server->enqueue(slow);
        server->enqueue(TestHttpServer::bodyResponse(200, R"({"data":[{"id":"b"},{"id":"c"}]})"));
        QSignalSpy listed(provider.get(), &LlmProvider::modelsListed);
        provider->listModels(kDsStreamKey);
        // The second listing starts once the first request has arrived, so that the slow response
        // goes to the first one.
        QVERIFY(QTest::qWaitFor([&] { return server->requests().size() == 1; }, 60000));
        provider->listModels(kDsStreamKey);
        // Called while listings are open and no turn is running; both answers must still come.
        provider->abort();
        QVERIFY(QTest::qWaitFor([&] { return listed.count() == 2; }, 60000));
        QList<qsizetype> sizes{listed.at(0).at(0).value<QList<llm::ModelInfo>>().size(),
                               listed.at(1).at(0).value<QList<llm::ModelInfo>>().size()};
        // The order of arrival is not fixed, so the sizes are sorted before they are compared: one
        // model in one answer, two in the other.
        std::sort(sizes.begin(), sizes.end());
        QCOMPARE(sizes, (QList<qsizetype>{1, 2}));
    }

    // A provider destroyed while a listing runs reports nothing.
    void destroyedWhileListing()
    {
        TestHttpServer::Response slow = TestHttpServer::bodyResponse(200, R"({"data":[]})");
        slow.headerDelayMs = 50;
        server->enqueue(slow);
        provider->listModels(kDsStreamKey);
        // Without this wait the provider could be destroyed before its request was ever sent, and
        // the server would have no connection to see closed.
        QVERIFY(QTest::qWaitFor([&] { return server->requests().size() == 1; }, 60000));
        // Destroying the provider has to close the open connection, which the server confirms
        // below. The reset in cleanup() then finds an empty pointer and does nothing.
        provider.reset();
        QVERIFY(QTest::qWaitFor([&] { return server->clientClosed() == 1; }, 60000));
    }
};

ZMO_TEST(TestDeepSeekStream)
#include "tst_deepseekstream.moc"
