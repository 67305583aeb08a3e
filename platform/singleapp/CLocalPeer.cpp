#include "CLocalPeer.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>

#include <unistd.h>

namespace {

// A message is a 32-bit big-endian byte count followed by UTF-8 text; the
// listening peer answers each one with ACK.
const QByteArray ACK = QByteArrayLiteral("ack");
constexpr quint32 MESSAGE_MAX_BYTES = 1024 * 1024;

// A private folder for the socket: the runtime folder (only its owner may
// enter it) when there is one, otherwise the temporary folder.
QString SocketFolder()
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? QDir::tempPath() : runtime;
}

// Whether a peer answers on the socket name.
bool SomeoneListens(const QString& name)
{
    QLocalSocket probe;
    probe.connectToServer(name);
    const bool listening = probe.waitForConnected(500);
    probe.abort();
    return listening;
}

int Remaining(const QElapsedTimer& clock, int timeout)
{
    return qMax(0, timeout - static_cast<int>(clock.elapsed()));
}

} // namespace

QString CLocalPeer::socketName(const QString& appId)
{
    const QByteArray hash = QCryptographicHash::hash(appId.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return SocketFolder() + QStringLiteral("/mervik-singleapp-") + QString::fromLatin1(hash) + QLatin1Char('-')
        + QString::number(::getuid());
}

CLocalPeer::CLocalPeer(QObject* parent, const QString& appId)
    : QObject(parent)
    , m_id(appId.isEmpty() ? QCoreApplication::applicationFilePath() : appId)
    , m_socketName(socketName(m_id))
{
    // One start at a time decides who listens, so that two programs started
    // together do not both become the first.
    QLockFile lock(m_socketName + QStringLiteral(".lock"));
    lock.tryLock(2000);

    if (SomeoneListens(m_socketName))
        return;

    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_socketName)) {
        // What lies there is left over from a program that ended without
        // closing its socket.
        QLocalServer::removeServer(m_socketName);
        m_server->listen(m_socketName);
    }
    connect(m_server, &QLocalServer::newConnection, this, &CLocalPeer::receiveConnection);
}

CLocalPeer::~CLocalPeer() = default;

bool CLocalPeer::isClient() const
{
    return m_server == nullptr;
}

QString CLocalPeer::applicationId() const
{
    return m_id;
}

bool CLocalPeer::sendMessage(const QString& message, int timeout)
{
    if (!isClient())
        return false;

    QElapsedTimer clock;
    clock.start();
    QLocalSocket socket;
    socket.connectToServer(m_socketName);
    if (!socket.waitForConnected(Remaining(clock, timeout)))
        return false;

    const QByteArray text = message.toUtf8();
    QByteArray packet;
    QDataStream out(&packet, QIODevice::WriteOnly);
    out << static_cast<quint32>(text.size());
    packet.append(text);
    socket.write(packet);
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(Remaining(clock, timeout)))
            return false;
    }

    QByteArray answer;
    while (answer.size() < ACK.size()) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(Remaining(clock, timeout)))
            return false;
        answer += socket.read(ACK.size() - answer.size());
    }
    socket.disconnectFromServer();
    return answer == ACK;
}

void CLocalPeer::receiveConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readMessage(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        readMessage(socket); // the bytes may have come with the connection
    }
}

void CLocalPeer::readMessage(QLocalSocket* socket)
{
    if (socket->bytesAvailable() < static_cast<qint64>(sizeof(quint32)))
        return;
    quint32 size = 0;
    QDataStream(socket->peek(sizeof(quint32))) >> size;
    if (size > MESSAGE_MAX_BYTES) {
        socket->abort(); // not one of ours
        return;
    }
    if (socket->bytesAvailable() < static_cast<qint64>(sizeof(quint32) + size))
        return;
    socket->read(sizeof(quint32));
    const QString message = QString::fromUtf8(socket->read(size));
    socket->write(ACK);
    socket->flush();
    emit messageReceived(message);
}
