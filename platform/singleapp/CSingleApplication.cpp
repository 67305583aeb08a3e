/*
 * Passes the application's questions and messages on to one CLocalPeer, which every constructor
 * makes through start(), so the other methods use m_peer unchecked. A message the peer receives is
 * emitted again as messageReceived and, if setActivationWindow asked for it, also runs
 * activateWindow.
 */
#include "CSingleApplication.h"

#include "CLocalPeer.h"

#include <QWidget>

CSingleApplication::CSingleApplication(int& argc, char** argv, bool)
    : QApplication(argc, argv)
{
    start(QString(), QString());
}

CSingleApplication::CSingleApplication(const QString& appId, int& argc, char** argv)
    : QApplication(argc, argv)
{
    start(appId, QString());
}

CSingleApplication::CSingleApplication(const QString& appId, const QString& lockPath, int& argc, char** argv)
    : QApplication(argc, argv)
{
    start(appId, lockPath);
}

CSingleApplication::~CSingleApplication() = default;

void CSingleApplication::start(const QString& appId, const QString& lockPath)
{
    // As a child of the application, the peer is deleted with it.
    m_peer = new CLocalPeer(this, appId, lockPath);
    connect(m_peer, &CLocalPeer::messageReceived, this, &CSingleApplication::messageReceived);
}

bool CSingleApplication::isRunning() const
{
    return m_peer->isClient();
}

QString CSingleApplication::startError() const
{
    return m_peer->lockError();
}

QString CSingleApplication::id() const
{
    return m_peer->applicationId();
}

bool CSingleApplication::sendMessage(const QString& message, int timeout)
{
    return m_peer->sendMessage(message, timeout);
}

void CSingleApplication::setActivationWindow(QWidget* window, bool activateOnMessage)
{
    m_window = window;
    // Without this, a second call with true would connect twice and activate twice per message.
    disconnect(m_peer, &CLocalPeer::messageReceived, this, &CSingleApplication::activateWindow);
    if (activateOnMessage)
        connect(m_peer, &CLocalPeer::messageReceived, this, &CSingleApplication::activateWindow);
}

QWidget* CSingleApplication::activationWindow() const
{
    return m_window;
}

void CSingleApplication::activateWindow()
{
    // The QPointer turns null when the window is destroyed.
    if (m_window.isNull())
        return;
    // Clears only the minimised bit: minimised plus maximised becomes maximised.
    m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
    m_window->raise();
    m_window->activateWindow();
}
