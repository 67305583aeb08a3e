#pragma once

// A widget application that runs once per user and lock: a second start
// finds the lock held by the first one running, can send it a message and
// then ends; the first one receives the message and, when asked, raises its
// activation window.

#include <QApplication>
#include <QPointer>

class CLocalPeer;
class QWidget;

class CSingleApplication : public QApplication
{
    Q_OBJECT

public:
    // `gui` is accepted for the familiar call form; this is always a widget
    // application.  The application id is the executable's path.
    CSingleApplication(int& argc, char** argv, bool gui = true);
    CSingleApplication(const QString& appId, int& argc, char** argv);
    // lockPath: the file whose lock says that a program runs (for Mervik,
    // one in the store it works on).
    CSingleApplication(const QString& appId, const QString& lockPath, int& argc, char** argv);
    ~CSingleApplication() override;

    // True when another instance of the same id is already running.
    bool isRunning() const;
    // Why this instance could neither take the lock nor find another holding
    // it; empty when it holds the lock or another instance runs.
    QString startError() const;
    QString id() const;

    // Sends a message to the running instance; true when it was received
    // within `timeout` ms.
    bool sendMessage(const QString& message, int timeout = 5000);

    // The window that is raised and activated when a message arrives (when
    // activateOnMessage is set).  The application does not own it.
    void setActivationWindow(QWidget* window, bool activateOnMessage = true);
    QWidget* activationWindow() const;

public slots:
    // Brings the activation window back from minimised, raises and activates it.
    void activateWindow();

signals:
    void messageReceived(const QString& message);

private:
    void start(const QString& appId, const QString& lockPath);

    CLocalPeer* m_peer = nullptr;
    QPointer<QWidget> m_window;
};
