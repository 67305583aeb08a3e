#include "CLocalPeer.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A message is a 32-bit big-endian byte count followed by UTF-8 text; the
// listening peer answers each one with ACK.
const QByteArray ACK = QByteArrayLiteral("ack");
// The channel record holds one socket path; anything longer is not one.
constexpr qint64 RecordMaxBytes = 4096;
// How often a client looks again for a holder that is still starting (ms).
constexpr int LookAgainMs = 100;

// Whether a socket path fits a local socket address with its terminator.
bool FitsSocketAddress(const QString& path)
{
    return QFile::encodeName(path).size() < static_cast<int>(sizeof(sockaddr_un::sun_path));
}

// The uid of the process at the other end of a connected local socket; -1
// when it cannot be told.
long PeerUid(qintptr descriptor)
{
    if (descriptor < 0)
        return -1;
    ucred credentials {};
    socklen_t length = sizeof(credentials);
    if (::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0
        || length != sizeof(credentials))
        return -1;
    return long(credentials.uid);
}

bool IsOwnSocket(const QString& path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISSOCK(info.st_mode)
        && info.st_uid == ::getuid();
}

// A folder of the user's own made private: created 0700 when missing, its
// mode narrowed when it is the user's but open to others.
bool MakePrivateFolder(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat info {};
    if (::lstat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
        return false;
    if ((info.st_mode & 077) != 0 && ::chmod(native.constData(), 0700) != 0)
        return false;
    return CLocalPeer::isPrivateFolder(path);
}

int Remaining(const QElapsedTimer& clock, int timeout)
{
    return qMax(0, timeout - static_cast<int>(clock.elapsed()));
}

QString SocketBaseName(const QString& appId)
{
    const QByteArray hash = QCryptographicHash::hash(appId.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return QStringLiteral("mervik-") + QString::fromLatin1(hash);
}

// The socket path written beside the lock; empty when there is none or it
// is not one.
QString ReadChannelRecord(const QString& lockPath)
{
    QFile record(CLocalPeer::channelRecordPath(lockPath));
    if (!record.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = record.read(RecordMaxBytes + 1);
    if (bytes.size() > RecordMaxBytes)
        return QString();
    return QFile::decodeName(bytes.trimmed());
}

} // namespace

QString CLocalPeer::socketFolder()
{
    // The runtime folder, when it is set and private, as it should be.
    const QString runtime = QFile::decodeName(qgetenv("XDG_RUNTIME_DIR"));
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && isPrivateFolder(runtime))
        return QDir::cleanPath(runtime);
    // Otherwise a folder of the user's own cache, never a shared one.
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty() || !QDir().mkpath(cache))
        return QString();
    const QString folder = QDir::cleanPath(cache) + QStringLiteral("/mervik-runtime");
    return MakePrivateFolder(folder) ? folder : QString();
}

bool CLocalPeer::isPrivateFolder(const QString& path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode)
        && info.st_uid == ::getuid() && (info.st_mode & 077) == 0;
}

QString CLocalPeer::socketName(const QString& appId)
{
    const QString folder = socketFolder();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + SocketBaseName(appId);
}

QString CLocalPeer::channelRecordPath(const QString& lockPath)
{
    return lockPath + QStringLiteral(".channel");
}

CLocalPeer::CLocalPeer(QObject* parent, const QString& appId, const QString& lockPath)
    : QObject(parent)
    , m_id(appId.isEmpty() ? QCoreApplication::applicationFilePath() : appId)
    , m_lockPath(lockPath)
{
    if (m_lockPath.isEmpty()) {
        const QString folder = socketFolder();
        if (!folder.isEmpty())
            m_lockPath = folder + QLatin1Char('/') + SocketBaseName(m_id) + QStringLiteral(".lock");
    }
    takeLock();
    if (holdsLock())
        listen();
}

CLocalPeer::~CLocalPeer()
{
    if (m_server != nullptr) {
        m_server->close();
        QFile::remove(channelRecordPath(m_lockPath));
    }
    if (m_lockFd >= 0)
        ::close(m_lockFd); // releases the lock
}

void CLocalPeer::takeLock()
{
    if (m_lockPath.isEmpty()) {
        m_lockError = QStringLiteral("There is no folder private to the user for the lock.");
        return;
    }
    const QString folder = QFileInfo(m_lockPath).path();
    if (!QDir().mkpath(folder)) {
        m_lockError = QStringLiteral("%1: the folder cannot be made.").arg(QDir::toNativeSeparators(folder));
        return;
    }
    const QByteArray native = QFile::encodeName(m_lockPath);
    const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        m_lockError = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(m_lockPath),
                                                   QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        m_lockFd = fd;
        return;
    }
    const int cause = errno;
    ::close(fd);
    if (cause == EWOULDBLOCK)
        m_client = true;
    else
        m_lockError = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(m_lockPath),
                                                   QString::fromLocal8Bit(std::strerror(cause)));
}

void CLocalPeer::listen()
{
    // A record left by an earlier holder names a socket that is gone.
    const QString record = channelRecordPath(m_lockPath);
    QFile::remove(record);
    const QString name = socketName(m_id);
    if (name.isEmpty() || !FitsSocketAddress(name)) {
        qWarning("There is no folder private to the user for the single-instance socket: a second start cannot "
                 "reach this one.");
        return;
    }
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    server->setMaxPendingConnections(ConnectionsMax);
    // The lock is held, so what lies at the name in the private folder is
    // left over from a program that ended without closing its socket.
    QLocalServer::removeServer(name);
    if (!server->listen(name)) {
        qWarning("The single-instance socket %s cannot be opened: %s", qPrintable(name),
                 qPrintable(server->errorString()));
        delete server;
        return;
    }
    QSaveFile file(record);
    if (!file.open(QIODevice::WriteOnly) || file.write(QFile::encodeName(name)) < 0 || !file.commit()) {
        qWarning("The single-instance channel cannot be recorded in %s: %s", qPrintable(record),
                 qPrintable(file.errorString()));
    }
    m_server = server;
    m_listeningName = name;
    connect(m_server, &QLocalServer::newConnection, this, &CLocalPeer::receiveConnection);
}

bool CLocalPeer::isClient() const
{
    return m_client;
}

bool CLocalPeer::holdsLock() const
{
    return m_lockFd >= 0;
}

QString CLocalPeer::lockError() const
{
    return m_lockError;
}

QString CLocalPeer::applicationId() const
{
    return m_id;
}

QString CLocalPeer::lockPath() const
{
    return m_lockPath;
}

QString CLocalPeer::listeningName() const
{
    return m_listeningName;
}

namespace {

enum class Sent { Delivered, NotNow, Refused };

// One attempt at handing a packet to the socket `name`.
Sent SendOnce(const QString& name, const QByteArray& packet, const QElapsedTimer& clock, int timeout)
{
    // Never a socket outside a private folder, nor one of another user.
    if (!CLocalPeer::isPrivateFolder(QFileInfo(name).path()) || !IsOwnSocket(name))
        return Sent::Refused;
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(qMin(Remaining(clock, timeout), 1000)))
        return Sent::NotNow;
    if (PeerUid(socket.socketDescriptor()) != long(::getuid())) {
        socket.abort();
        return Sent::Refused;
    }
    socket.write(packet);
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(Remaining(clock, timeout)))
            return Sent::NotNow;
    }
    QByteArray answer;
    while (answer.size() < ACK.size()) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(Remaining(clock, timeout)))
            return Sent::NotNow; // not answered in time, or turned away while busy
        answer += socket.read(ACK.size() - answer.size());
    }
    socket.disconnectFromServer();
    return answer == ACK ? Sent::Delivered : Sent::Refused;
}

} // namespace

bool CLocalPeer::sendMessage(const QString& message, int timeout)
{
    if (!isClient())
        return false;
    const QByteArray text = message.toUtf8();
    if (text.size() > static_cast<int>(MessageMaxBytes))
        return false;
    QByteArray packet;
    QDataStream out(&packet, QIODevice::WriteOnly);
    out << static_cast<quint32>(text.size());
    packet.append(text);

    // The holder may still be starting (it records its socket once it
    // listens), or be busy with as many connections as it hears at once.
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        const QString name = ReadChannelRecord(m_lockPath);
        if (!name.isEmpty()) {
            const Sent sent = SendOnce(name, packet, clock, timeout);
            if (sent != Sent::NotNow)
                return sent == Sent::Delivered;
        }
        if (Remaining(clock, timeout) == 0)
            return false;
        QThread::msleep(static_cast<unsigned long>(qMin(LookAgainMs, Remaining(clock, timeout))));
    }
}

void CLocalPeer::receiveConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        // Only the user's own programs are heard, and only so many at once:
        // each may hold a message's bytes.
        if (PeerUid(socket->socketDescriptor()) != long(::getuid()) || m_served.size() >= ConnectionsMax) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        m_served.insert(socket);
        socket->setReadBufferSize(qint64(sizeof(quint32)) + MessageMaxBytes);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readMessage(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] { release(socket); });
        QTimer::singleShot(ConnectionTimeoutMs, socket, [this, socket] { release(socket); });
        readMessage(socket); // the bytes may have come with the connection
    }
}

void CLocalPeer::release(QLocalSocket* socket)
{
    // Counted out at once: the socket itself goes when the events come round.
    if (!m_served.remove(socket))
        return;
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

void CLocalPeer::readMessage(QLocalSocket* socket)
{
    while (m_served.contains(socket) && socket->bytesAvailable() >= static_cast<qint64>(sizeof(quint32))) {
        quint32 size = 0;
        QDataStream(socket->peek(sizeof(quint32))) >> size;
        if (size > MessageMaxBytes) {
            release(socket); // not one of ours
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
}
