#pragma once

// The start-up picture with the version and the legal notice.  It shows the
// main window once its time is up and the window is known, and closes itself
// when the window is on screen.

#include <QSplashScreen>

class CVCMainWindow;

class CVCStartupScreen : public QSplashScreen
{
    Q_OBJECT

public:
    CVCStartupScreen();

    // The window that timeout() is to show; the screen does not own it.
    void SetMainWindow(CVCMainWindow* window);

public slots:
    void timeout();

private:
    CVCMainWindow* m_mainWindow = nullptr;
};
