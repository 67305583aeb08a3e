/*
 * Collects the bytes of each connection in a buffer of its own until a request is complete, then
 * cuts it off, records it and passes it to the handler. The returned answer decides what is
 * written and whether the connection ends. Everything runs on signals, so the test must keep the
 * event loop turning while a client talks to the peer. The free functions at the end recompute a
 * Digest answer, with which a handler can tell whether the client used the expected password.
 */
#pragma once
// A printer's web server for the upload tests: a real HTTP/1.1 listener on
// 127.0.0.1 (port chosen by the system) that records every request whole and
// answers each through the test's handler: a page, a challenge, garbage,
// an endless answer, or nothing at all.

#include <QByteArray>
#include <QCryptographicHash>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QPair>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <functional>

struct PeerRequest
{
    QByteArray method;
    QByteArray target;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // The first header of that name wins, in any letter case; a missing one reads the same as an
    // empty one.
    QByteArray Header(const QByteArray& name) const
    {
        for (const auto& h : headers) {
            if (h.first.compare(name, Qt::CaseInsensitive) == 0)
                return h.second;
        }
        return QByteArray();
    }
};

struct PeerAnswer
{
    enum Kind { Bytes, Hang, Endless };
    Kind kind = Bytes;
    QByteArray bytes;
    bool close = false;

    // The length lets the client find the end of the body while the connection stays open for its
    // next request. Each line in extraHeaders must bring its own line end.
    static PeerAnswer Page(int status, const QByteArray& body, const QByteArray& extraHeaders = QByteArray())
    {
        PeerAnswer a;
        a.bytes = "HTTP/1.1 " + QByteArray::number(status) + " X\r\n" + extraHeaders
            + "Content-Type: text/html\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
        return a;
    }
    static PeerAnswer Raw(const QByteArray& bytes)
    {
        PeerAnswer a;
        a.bytes = bytes;
        // No length is added to the bytes, so closing the connection marks their end.
        a.close = true;
        return a;
    }
    static PeerAnswer Nothing()
    {
        PeerAnswer a;
        a.kind = Hang;
        return a;
    }
    static PeerAnswer Flood()
    {
        PeerAnswer a;
        a.kind = Endless;
        return a;
    }
};

class PrinterPeer : public QObject
{
public:
    PrinterPeer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so the queue is emptied.
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                ++connections;
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Read(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    quint16 Port() const { return m_server.serverPort(); }
    QString PortText() const { return QString::number(Port()); }

    // The index counts requests over all connections from 0; the request is already in the list
    // when the handler runs. Without a handler, requests are recorded and left unanswered.
    std::function<PeerAnswer(const PeerRequest&, int index)> handler;
    QList<PeerRequest> requests;
    int connections = 0;

private:
    void Read(QTcpSocket* socket)
    {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        // One read may bring part of a request or several at once: a return for missing bytes
        // leaves them in the buffer for the next readyRead.
        for (;;) {
            const int end = buffer.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            PeerRequest request;
            const QList<QByteArray> lines = buffer.left(end).split('\n');
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            request.method = first.value(0);
            request.target = first.value(1);
            for (int i = 1; i < lines.size(); ++i) {
                const QByteArray line = lines[i].trimmed();
                const int colon = line.indexOf(':');
                if (colon > 0)
                    request.headers.append({ line.left(colon), line.mid(colon + 1).trimmed() });
            }
            // Without a Content-Length this is 0 and the request counts as having no body.
            const int length = request.Header("Content-Length").toInt();
            // The 4 is the blank line's "\r\n\r\n": with end at 100 and a length of 20, the
            // request is whole at 124 bytes.
            if (buffer.size() < end + 4 + length)
                return;
            request.body = buffer.mid(end + 4, length);
            buffer.remove(0, end + 4 + length);
            requests << request;
            const PeerAnswer answer = handler ? handler(request, requests.size() - 1) : PeerAnswer::Nothing();
            if (answer.kind == PeerAnswer::Hang)
                continue;
            if (answer.kind == PeerAnswer::Endless) {
                // No Content-Length is sent, so the client cannot know that the body never ends.
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n");
                // As a child of the socket the timer stops when the socket is deleted.
                auto* timer = new QTimer(socket);
                connect(timer, &QTimer::timeout, socket, [socket] {
                    // Adds 16 KiB only while less than 1 MiB waits, so a client that stops reading
                    // does not make the buffer grow on.
                    if (socket->bytesToWrite() < 1 << 20)
                        socket->write(QByteArray(16 * 1024, 'x'));
                });
                timer->start(1);
                return;
            }
            socket->write(answer.bytes);
            if (answer.close) {
                socket->flush();
                // Closes only after the pending bytes are written.
                socket->disconnectFromHost();
                return;
            }
        }
    }

    QTcpServer m_server;
    QMap<QTcpSocket*, QByteArray> m_buffers;
};

// The fields of an Authorization: Digest header.
inline QMap<QByteArray, QByteArray> DigestFields(QByteArray header)
{
    QMap<QByteArray, QByteArray> fields;
    if (!header.startsWith("Digest "))
        return fields;
    header = header.mid(7);
    int i = 0;
    while (i < header.size()) {
        while (i < header.size() && (header[i] == ' ' || header[i] == ','))
            ++i;
        const int eq = header.indexOf('=', i);
        if (eq < 0)
            break;
        const QByteArray key = header.mid(i, eq - i).trimmed();
        QByteArray value;
        i = eq + 1;
        // A quoted value may hold commas, as in qop="auth,auth-int"; a bare one such as
        // nc=00000001 ends at the next comma or at the header's end.
        if (i < header.size() && header[i] == '"') {
            const int close = header.indexOf('"', i + 1);
            value = header.mid(i + 1, close - i - 1);
            i = close + 1;
        } else {
            const int comma = header.indexOf(',', i);
            value = header.mid(i, comma < 0 ? -1 : comma - i).trimmed();
            i = comma < 0 ? header.size() : comma;
        }
        fields[key] = value;
    }
    return fields;
}

inline QByteArray Md5Hex(const QByteArray& text)
{
    return QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex();
}

// True when the Digest answer was computed from this user and password.
inline bool DigestAnswerFits(const PeerRequest& request, const QByteArray& user, const QByteArray& password,
                             const QByteArray& realm, const QByteArray& nonce)
{
    const QMap<QByteArray, QByteArray> f = DigestFields(request.Header("Authorization"));
    // The client must repeat the realm and nonce of the challenge unchanged.
    if (f.value("username") != user || f.value("realm") != realm || f.value("nonce") != nonce)
        return false;
    const QByteArray ha1 = Md5Hex(user + ':' + realm + ':' + password);
    const QByteArray ha2 = Md5Hex(request.method + ':' + f.value("uri"));
    QByteArray expected;
    // With qop the client's counter and its own nonce enter the hash too; without it only the
    // server's nonce does.
    if (f.contains("qop"))
        expected = Md5Hex(ha1 + ':' + nonce + ':' + f.value("nc") + ':' + f.value("cnonce") + ':' + f.value("qop") + ':' + ha2);
    else
        expected = Md5Hex(ha1 + ':' + nonce + ':' + ha2);
    // The uri is hashed as the client states it, so it must also equal the target really
    // requested.
    return f.value("response") == expected && f.value("uri") == request.target;
}
