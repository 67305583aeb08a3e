#pragma once

// The local link between instances of one application for one user.  A lock
// file says which program works on what the application id stands for (for
// Mervik: one store): the first peer takes the lock, holds it for its life
// and listens on a local socket; later peers find the lock held and are
// clients that can send the holder a message.  The lock is released by the
// system when its holder ends, however it ends.
//
// The socket lives only in a folder private to the user (owned by the user,
// no access for group or others): the runtime folder when it is such a
// folder, otherwise a folder of the user's own cache made so.  Its place is
// written beside the lock, so that a later start finds the holder whatever
// its own runtime folder is.  Neither side talks to a peer of another user.

#include <QObject>
#include <QSet>
#include <QString>

class QLocalServer;
class QLocalSocket;

class CLocalPeer : public QObject
{
    Q_OBJECT

public:
    // An empty appId stands for the running executable's path.  lockPath is
    // the lock file (its folder is made when missing); empty, a lock in the
    // private socket folder, named after the id, stands for it.
    explicit CLocalPeer(QObject* parent = nullptr, const QString& appId = QString(),
                        const QString& lockPath = QString());
    ~CLocalPeer() override;

    // True when another program held the lock, so that this one can only
    // send to it.
    bool isClient() const;
    // True when this peer holds the lock.
    bool holdsLock() const;
    // Why the lock could be neither taken nor found held (empty otherwise).
    QString lockError() const;

    // Sends a message to the lock's holder and waits up to `timeout` ms for
    // its receipt.  False when this peer holds the lock, when the holder
    // cannot be reached in time, or when what it names is not a private
    // socket of a peer of the same user.
    bool sendMessage(const QString& message, int timeout);

    QString applicationId() const;
    QString lockPath() const;
    // The socket this peer listens on; empty when it does not listen.
    QString listeningName() const;

    // The folder private to the user that sockets are made in; empty when
    // there is none.
    static QString socketFolder();
    // Whether path is a folder (not a link) of the user's own that nobody
    // else may enter, read or write.
    static bool isPrivateFolder(const QString& path);
    // The socket that a holder of appId's lock listens on.
    static QString socketName(const QString& appId);
    // The file beside a lock that names the holder's socket.
    static QString channelRecordPath(const QString& lockPath);

    // The most bytes of one message, and the most connections served at
    // once; further connections are closed at once.
    static constexpr quint32 MessageMaxBytes = 64 * 1024;
    static constexpr int ConnectionsMax = 16;
    // How long a connection may stay open without completing its message.
    static constexpr int ConnectionTimeoutMs = 10000;

signals:
    void messageReceived(const QString& message);

private slots:
    void receiveConnection();

private:
    void takeLock();
    void listen();
    void readMessage(QLocalSocket* socket);
    void release(QLocalSocket* socket);

    QString m_id;
    QString m_lockPath;
    QString m_lockError;
    QString m_listeningName;
    int m_lockFd = -1;
    bool m_client = false;
    QSet<QLocalSocket*> m_served; // the connections being heard
    QLocalServer* m_server = nullptr;
};
