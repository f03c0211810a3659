#pragma once
// A local HTTP server on 127.0.0.1 (ephemeral port) that stands in for the
// model services. Each request gets the next scripted response: status,
// headers and body chunks with chosen boundaries and delays, then a clean
// end, a stall (the connection stays open, nothing more is sent), a reset,
// or a body that never ends. Every request is recorded: method, path,
// query, headers and body.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QPointer>
#include <QTcpServer>

class QTcpSocket;

class TestHttpServer : public QObject
{
    Q_OBJECT
public:
    using Header = QPair<QByteArray, QByteArray>;

    struct Chunk
    {
        QByteArray bytes;
        int delayMs = 0; // wait before sending this chunk
    };

    enum class End {
        Close, // the body ends properly and the connection closes
        Stall, // nothing more is sent and the connection stays open
        Reset, // the connection is reset (TCP RST) after the last chunk
    };

    struct Response
    {
        int status = 200;
        QList<Header> headers;
        QList<Chunk> chunks;
        // Transfer-Encoding: chunked (one HTTP chunk per script chunk);
        // otherwise the body runs until the connection closes.
        bool chunked = true;
        End end = End::Close;
        int headerDelayMs = 0; // wait before the status line
        int endDelayMs = 0;    // wait after the last chunk before the end
        // The last chunk is sent again and again until the client goes
        // away (a body that never ends); end is then never reached.
        bool endless = false;
        // The connection is reset as soon as the request has been read:
        // no status line, no header, nothing at all.
        bool resetBeforeHeaders = false;
        // The end waits after the last chunk until the test calls endHeld(),
        // so that it can first see the client take in what was sent.
        bool holdEnd = false;
        // The chunk of this index waits until the test calls endHeld(), so
        // that it can see the client hold what came before (-1: none).
        int holdBefore = -1;
        // Without chunks: Content-Length is sent; false leaves it out, so
        // that the body runs until the connection closes.
        bool sendLength = true;
    };

    struct Request
    {
        QByteArray method;
        QByteArray path;   // without the query
        QByteArray query;  // after "?", empty when none
        QList<Header> headers;
        QByteArray body;
        // The value of a header (name compared case-insensitively); empty when absent.
        QByteArray header(const QByteArray &name) const;
        bool hasHeader(const QByteArray &name) const;
    };

    explicit TestHttpServer(QObject *parent = nullptr);
    ~TestHttpServer() override;

    bool listen();
    quint16 port() const;
    // "http://127.0.0.1:PORT"
    QString baseUrl() const;

    // Responses are played in order, one per request; with none left the
    // server answers 500 with an empty body.
    void enqueue(const Response &response);
    const QList<Request> &requests() const { return m_requests; }
    // Connections that the client closed before its response was played out.
    int clientClosed() const { return m_clientClosed; }
    // Ends the responses that wait with holdEnd, and goes on with those
    // that wait with holdBefore.
    void endHeld();
    int heldCount() const { return int(m_held.size()); }

    // A 200 event stream: one chunk per event ("data: ...\n\n" each).
    static Response sseResponse(const QList<QByteArray> &events, int delayMs = 0);
    // A response with a JSON (or any) body sent whole.
    static Response bodyResponse(int status, const QByteArray &body,
                                 const QList<Header> &headers = {});
    // Splits bytes into chunks of the given size.
    static QList<Chunk> split(const QByteArray &bytes, int size, int delayMs = 0);

Q_SIGNALS:
    void requestReceived();

private:
    void onNewConnection();
    void onReadable(QTcpSocket *socket);
    void play(QTcpSocket *socket, const Response &response);
    void sendStep(QTcpSocket *socket, const Response &response, int next);
    void sendEndless(QTcpSocket *socket, const Response &response);
    void finish(QTcpSocket *socket, const Response &response);

    QTcpServer m_server;
    QList<Response> m_script;
    QList<Request> m_requests;
    int m_clientClosed = 0;
    struct Held
    {
        QPointer<QTcpSocket> socket;
        Response response;
        int next = -1; // the chunk to go on with; -1: the end
    };
    QList<Held> m_held;
};
