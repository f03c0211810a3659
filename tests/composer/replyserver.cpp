// The local server of the composer's end-to-end run, standing in for the
// Anthropic service: the first request gets a streamed text and a call of
// the calculator, the second the closing text. It writes its address to the
// file named by its first argument and each request body, one JSON line,
// to the file named by its second; it runs until it is ended.
#include "support/testhttpserver.h"

#include <QCoreApplication>
#include <QFile>

namespace {

QByteArray event(const QByteArray &json) { return "event: x\ndata: " + json + "\n\n"; }

// A streamed turn: the reply text in three pieces, then the given tail.
TestHttpServer::Response turn(const QList<QByteArray> &pieces, const QByteArray &tail, const QByteArray &stop)
{
    QList<TestHttpServer::Chunk> chunks;
    chunks.append({ event(R"({"type":"message_start","message":{"model":"claude-opus-4-5","usage":{"input_tokens":10}}})")
                        + event(R"({"type":"content_block_start","index":0,"content_block":{"type":"text","text":""}})"),
        0 });
    for (const QByteArray &piece : pieces)
        chunks.append({ event(R"({"type":"content_block_delta","index":0,"delta":{"type":"text_delta","text":")" + piece
                                  + R"("}})"),
            150 });
    chunks.append({ event(R"({"type":"content_block_stop","index":0})") + tail
                        + event(R"({"type":"message_delta","delta":{"stop_reason":")" + stop
                                + R"("},"usage":{"output_tokens":5}})")
                        + event(R"({"type":"message_stop"})"),
        0 });
    TestHttpServer::Response r;
    r.headers = { { "Content-Type", "text/event-stream" } };
    r.chunks = chunks;
    return r;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        qFatal("usage: zmo_composer_server ADDRESS_FILE REQUESTS_FILE");
    TestHttpServer server;
    if (!server.listen())
        qFatal("the server cannot listen");
    const QByteArray call =
        event(R"({"type":"content_block_start","index":1,"content_block":{"type":"tool_use","id":"tu_1","name":"calculate"}})")
        + event(R"({"type":"content_block_delta","index":1,"delta":{"type":"input_json_delta","partial_json":"{\"expression\": \"12.5 * 4\"}"}})")
        + event(R"({"type":"content_block_stop","index":1})");
    server.enqueue(turn({ "Ще ", "пресметна ", "обема." }, call, "tool_use"));
    server.enqueue(turn({ "Обемът ", "е 50 ", "кубика." }, QByteArray(), "end_turn"));

    const QString requestsPath = QString::fromLocal8Bit(argv[2]);
    QObject::connect(&server, &TestHttpServer::requestReceived, &server, [&server, requestsPath] {
        QFile out(requestsPath);
        if (out.open(QIODevice::Append))
            out.write(server.requests().constLast().body.simplified() + '\n');
    });
    // Written whole under another name and renamed, so that a reader never
    // sees half of it.
    const QString addressPath = QString::fromLocal8Bit(argv[1]);
    QFile address(addressPath + QStringLiteral(".part"));
    if (!address.open(QIODevice::WriteOnly) || address.write(server.baseUrl().toUtf8()) < 0)
        qFatal("cannot write the address file");
    address.close();
    if (!QFile::rename(address.fileName(), addressPath))
        qFatal("cannot name the address file");
    return app.exec();
}
