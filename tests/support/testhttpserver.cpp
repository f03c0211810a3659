/*
 * Plays scripted HTTP responses to local clients from Qt's event loop, one request per connection.
 * Incoming bytes gather on the socket until head and body are complete; the request is then
 * recorded, the next response leaves the script, and play() writes the head. From there sendStep()
 * schedules chunk after chunk through httpLater() until finish() ends the response, sendEndless()
 * takes over, or the rest is parked in m_held for endHeld() to resume. No step blocks, so the
 * event loop must run for anything to move.
 */
#include "support/testhttpserver.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <sys/socket.h>

#include <functional>
#include <utility>

namespace {

// State of one connection, kept as dynamic properties so that it goes away with the socket: the
// bytes read so far, whether the request was taken, and whether the server ended the response.
const char *const kHttpBufferProperty = "zmoHttpBuffer";
const char *const kHttpHandledProperty = "zmoHttpHandled";
const char *const kHttpServerEndProperty = "zmoHttpServerEnd";
// An endless body waits while this much is still queued for the client.
constexpr qint64 kHttpEndlessBacklog = 256 * 1024;

QByteArray httpReason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 402: return "Payment Required";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 413: return "Payload Too Large";
    case 418: return "I'm a teapot";
    case 422: return "Unprocessable Entity";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    case 529: return "Overloaded";
    default: return "Status";
    }
}

// Even a delay of 0 goes through the event loop, so a long script does not recurse. The socket is
// the timer's context: once it is deleted, the pending step is dropped.
void httpLater(QTcpSocket *socket, int delayMs, std::function<void()> fn)
{
    QPointer<QTcpSocket> guard(socket);
    QTimer::singleShot(delayMs, socket, [guard, fn] {
        if (guard)
            fn();
    });
}

} // namespace

QByteArray TestHttpServer::Request::header(const QByteArray &name) const
{
    for (const Header &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return QByteArray();
}

bool TestHttpServer::Request::hasHeader(const QByteArray &name) const
{
    for (const Header &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

TestHttpServer::TestHttpServer(QObject *parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &TestHttpServer::onNewConnection);
}

TestHttpServer::~TestHttpServer()
{
    // QTcpServer makes accepted sockets its children. Each is cut off from this object first,
    // because abort() emits disconnected at once and would otherwise count as a close by the
    // client.
    const auto sockets = m_server.findChildren<QTcpSocket *>();
    for (QTcpSocket *s : sockets) {
        s->disconnect(this);
        s->abort();
    }
}

bool TestHttpServer::listen()
{
    // Port 0 lets the system pick a free port, so port() and baseUrl() are of use only after this
    // succeeded.
    return m_server.listen(QHostAddress::LocalHost, 0);
}

quint16 TestHttpServer::port() const
{
    return m_server.serverPort();
}

QString TestHttpServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

void TestHttpServer::enqueue(const Response &response)
{
    m_script.append(response);
}

TestHttpServer::Response TestHttpServer::sseResponse(const QList<QByteArray> &events, int delayMs)
{
    Response r;
    r.headers = {{"Content-Type", "text/event-stream"}};
    for (const QByteArray &e : events)
        r.chunks.append({QByteArray("data: ") + e + "\n\n", delayMs});
    return r;
}

// `chunked` keeps its default of true, so the body goes out as one HTTP chunk without
// Content-Length unless the caller clears it.
TestHttpServer::Response TestHttpServer::bodyResponse(int status, const QByteArray &body,
                                                      const QList<Header> &headers)
{
    Response r;
    r.status = status;
    r.headers = headers;
    bool hasType = false;
    for (const Header &h : headers)
        hasType = hasType || h.first.compare("Content-Type", Qt::CaseInsensitive) == 0;
    if (!hasType)
        r.headers.append(Header("Content-Type", "application/json"));
    r.chunks = {{body, 0}};
    return r;
}

// `size` must be above 0, or the loop does not advance. 10 bytes with size 4 give chunks of 4, 4
// and 2, each with the full delay.
QList<TestHttpServer::Chunk> TestHttpServer::split(const QByteArray &bytes, int size, int delayMs)
{
    QList<Chunk> out;
    for (qsizetype i = 0; i < bytes.size(); i += size)
        out.append({bytes.mid(i, size), delayMs});
    return out;
}

void TestHttpServer::onNewConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadable(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            if (!socket->property(kHttpServerEndProperty).toBool())
                ++m_clientClosed;
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void TestHttpServer::onReadable(QTcpSocket *socket)
{
    if (socket->property(kHttpHandledProperty).toBool()) {
        socket->readAll();
        return;
    }
    // A request may come in several reads, so the bytes so far are kept and parsed anew each time
    // until the body has its full length.
    QByteArray buf = socket->property(kHttpBufferProperty).toByteArray() + socket->readAll();
    socket->setProperty(kHttpBufferProperty, buf);
    const qsizetype headEnd = buf.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return;
    const QList<QByteArray> lines = buf.left(headEnd).split('\n');
    Request req;
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    req.method = first.value(0);
    const QByteArray target = first.value(1);
    const qsizetype q = target.indexOf('?');
    req.path = q < 0 ? target : target.left(q);
    req.query = q < 0 ? QByteArray() : target.mid(q + 1);
    qsizetype length = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        Header h{line.left(colon).trimmed(), line.mid(colon + 1).trimmed()};
        if (h.first.compare("Content-Length", Qt::CaseInsensitive) == 0)
            length = h.second.toLongLong();
        req.headers.append(h);
    }
    const qsizetype bodyStart = headEnd + 4;
    if (buf.size() - bodyStart < length)
        return; // the body is still coming
    req.body = buf.mid(bodyStart, length);
    socket->setProperty(kHttpHandledProperty, true);
    socket->setProperty(kHttpBufferProperty, QVariant());
    m_requests.append(req);

    Response response;
    // The response is settled before the signal goes out, so a slot that calls enqueue() supplies
    // a later request, and finds this one last in requests().
    if (m_script.isEmpty()) {
        response.status = 500;
        response.chunks.clear();
    } else {
        response = m_script.takeFirst();
    }
    emit requestReceived();
    httpLater(socket, response.headerDelayMs, [this, socket, response] { play(socket, response); });
}

void TestHttpServer::play(QTcpSocket *socket, const Response &response)
{
    if (response.resetBeforeHeaders) {
        Response reset;
        reset.end = End::Reset;
        finish(socket, reset);
        return;
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' '
                      + httpReason(response.status) + "\r\n";
    for (const Header &h : response.headers)
        head += h.first + ": " + h.second + "\r\n";
    head += "Connection: close\r\n";
    if (response.chunked) {
        head += "Transfer-Encoding: chunked\r\n";
    } else if (response.end == End::Close && response.sendLength) {
        // The chunks form one body, so their sizes are added up: 3 and 5 bytes give
        // "Content-Length: 8".
        qsizetype total = 0;
        for (const Chunk &c : response.chunks)
            total += c.bytes.size();
        head += "Content-Length: " + QByteArray::number(total) + "\r\n";
    }
    head += "\r\n";
    socket->write(head);
    socket->flush();
    sendStep(socket, response, 0);
}

void TestHttpServer::sendStep(QTcpSocket *socket, const Response &response, int next)
{
    if (next >= response.chunks.size() && response.endless && !response.chunks.isEmpty()) {
        sendEndless(socket, response);
        return;
    }
    // `next` starts at 0, so a holdBefore of -1 never matches. The parked copy clears it, or the
    // resumed step would park itself again at the same index.
    if (next == response.holdBefore) {
        Response rest = response;
        rest.holdBefore = -1;
        m_held.append({QPointer<QTcpSocket>(socket), rest, next});
        return;
    }
    if (next >= response.chunks.size()) {
        if (response.holdEnd) {
            // Here -1 says that only the end is left; endHeld() then calls finish() directly,
            // without endDelayMs.
            m_held.append({QPointer<QTcpSocket>(socket), response, -1});
            return;
        }
        httpLater(socket, response.endDelayMs, [this, socket, response] { finish(socket, response); });
        return;
    }
    const Chunk &c = response.chunks.at(next);
    httpLater(socket, c.delayMs, [this, socket, response, next] {
        const QByteArray &bytes = response.chunks.at(next).bytes;
        // Chunked coding puts the size in hexadecimal before the bytes, so 26 bytes start with
        // "1a". An empty chunk is skipped, because size 0 would end the body.
        if (response.chunked) {
            if (!bytes.isEmpty())
                socket->write(QByteArray::number(bytes.size(), 16) + "\r\n" + bytes + "\r\n");
        } else {
            socket->write(bytes);
        }
        socket->flush();
        sendStep(socket, response, next + 1);
    });
}

void TestHttpServer::sendEndless(QTcpSocket *socket, const Response &response)
{
    if (socket->state() != QAbstractSocket::ConnectedState)
        return;
    // Writing only below the limit keeps the socket's buffer from growing without bound while the
    // client reads slowly; the check repeats every millisecond until the connection is gone.
    if (socket->bytesToWrite() < kHttpEndlessBacklog) {
        const QByteArray &bytes = response.chunks.last().bytes;
        if (response.chunked)
            socket->write(QByteArray::number(bytes.size(), 16) + "\r\n" + bytes + "\r\n");
        else
            socket->write(bytes);
    }
    httpLater(socket, 1, [this, socket, response] { sendEndless(socket, response); });
}

void TestHttpServer::endHeld()
{
    // The list is emptied before the loop, because sendStep() can park a response again, as with
    // holdBefore equal to the number of chunks and holdEnd set. That entry then waits for another
    // endHeld().
    const auto held = std::exchange(m_held, {});
    for (const Held &h : held) {
        if (!h.socket)
            continue;
        if (h.next < 0)
            finish(h.socket, h.response);
        else
            sendStep(h.socket, h.response, h.next);
    }
}

void TestHttpServer::finish(QTcpSocket *socket, const Response &response)
{
    // Set before any close, since the disconnected handler reads it to tell the server's end from
    // the client's. After a stall it also keeps a later close by the client out of the count.
    socket->setProperty(kHttpServerEndProperty, true);
    switch (response.end) {
    case End::Close:
        if (response.chunked)
            socket->write("0\r\n\r\n");
        socket->flush();
        socket->disconnectFromHost();
        break;
    case End::Stall:
        break;
    case End::Reset: {
        // A zero linger time makes the close send a reset instead of a FIN.
        struct linger lg { 1, 0 };
        ::setsockopt(static_cast<int>(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &lg,
                     sizeof lg);
        socket->abort();
        socket->deleteLater();
        break;
    }
    }
}
