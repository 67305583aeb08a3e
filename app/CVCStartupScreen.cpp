/*
 * Paints the splash picture from the Qt resources, keeps it above other windows, and gives way to
 * the main window when its timer fires.
 */
#include "CVCStartupScreen.h"

#include "CVCMainWindow.h"
#include "CanvasResources.h"
#include "WindowHelpers.h"

#include <QPixmap>
#include <QTimer>

CVCStartupScreen::CVCStartupScreen()
    : QSplashScreen(QPixmap())
{
    InitCanvasResources();
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    setPixmap(QPixmap(QStringLiteral(":/CMervik/Resource/splash.png")));
    CreateVersionInfo(this);
}

void CVCStartupScreen::SetMainWindow(CVCMainWindow* window)
{
    m_mainWindow = window;
}

void CVCStartupScreen::timeout()
{
    // The timer may fire before SetMainWindow; it then tries again a second later.
    if (!m_mainWindow) {
        QTimer::singleShot(1000, this, SLOT(timeout()));
        return;
    }
    m_mainWindow->show();
    finish(m_mainWindow);
}
