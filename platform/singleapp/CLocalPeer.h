#pragma once

// The local link between instances of one application for one user.  The
// first peer of an application id listens on a local socket; later peers of
// the same id are clients that can send it a message.  The socket lives in
// the user's private runtime folder and only the user may connect.

#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

class CLocalPeer : public QObject
{
    Q_OBJECT

public:
    // An empty appId stands for the running executable's path.
    explicit CLocalPeer(QObject* parent = nullptr, const QString& appId = QString());
    ~CLocalPeer() override;

    // True when another peer of the same id was already listening, so that
    // this one can only send to it.
    bool isClient() const;

    // Sends a message to the listening peer and waits up to `timeout` ms for
    // its receipt.  False when this peer is the listening one, when no peer
    // listens, or when no receipt came in time.
    bool sendMessage(const QString& message, int timeout);

    QString applicationId() const;

    // The full name of the local socket that peers of appId meet on.
    static QString socketName(const QString& appId);

signals:
    void messageReceived(const QString& message);

private slots:
    void receiveConnection();

private:
    void readMessage(QLocalSocket* socket);

    QString m_id;
    QString m_socketName;
    QLocalServer* m_server = nullptr;
};
