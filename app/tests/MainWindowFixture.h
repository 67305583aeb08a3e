#pragma once

// The main window as the widget tests start it: a fresh simulated VR-8, a
// watcher for the boxes, the model on a language and the window shown.  A
// test class derives from the fixture (after QObject), calls Start in init
// or initTestCase and Stop in the matching clean-up; CloseWindow and
// OpenWindow restart the model and window alone, as a second program run.

#include <QCoreApplication>
#include <QDir>
#include <QDockWidget>
#include <QStringList>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <functional>

#include "CLanguage.h"
#include "CModel.h"
#include "CVCMainWindow.h"
#include "MessageTables.h"
#include "ModalWatcher.h"
#include "Paths.h"
#include "VR8SDKSimulator.h"
#include "WindowHelpers.h"

struct MainWindowOptions
{
    // A ModalWatcher made before the model and deleted after it.
    bool watcher = true;
    // The model's save folder; empty keeps its own.
    QString savePath;
    // False: no VR-8 connection attempt at start-up (set in place, without SetSetting).
    bool startupConnect = true;
    // Runs on the initialized model before the window is made.
    std::function<void(CModel&)> prepare;
    // Shows the window and waits for it; a window never shown is deleted
    // without being closed.
    bool show = true;
    // Disconnects the VR-8 before the model is finalized.
    bool disconnectOnClose = false;
};

class MainWindowFixture
{
public:
    // The program's names and message tables, once per test program.
    static void InitApplication()
    {
        QCoreApplication::setApplicationName(QStringLiteral("Mervik"));
        QCoreApplication::setOrganizationName(QStringLiteral("QELVARIN"));
        SetTranslate();
        SetTranslateError();
        // The windows are laid out for a desktop that has room for the
        // form's 1024 x 768 (the virtual screen has 800 x 600), so that
        // they keep that size; a test of the fitting sets its own desktop.
        SetFittingDesktop(LargeDesktop);
    }

    // A desktop on which a window of the form's size lies whole.
    static constexpr QRect LargeDesktop = QRect(0, 0, 1600, 1200);

    // Makes the simulated VR-8 (USB unit vr8sim0, serial V8000001) the model's stored instrument.
    static FuncRetCode StoreSimulatedVR8(CModel& model)
    {
        tConnectSetting setting = model.GetConnectSetting(nullptr);
        setting.ConnectKind = 0;
        setting.UsbDevice = QStringLiteral("vr8sim0");
        setting.SerialNumber = QStringLiteral("V8000001");
        return model.SetConnectSetting(setting);
    }

    // Makes a window just shown smaller by a desktop's frame, as a window
    // that fits the screen but for its frame is made to fit, and waits until
    // the window has taken its new size and laid itself out for it: what the
    // new width sets off runs from zero timers started as the width changed
    // and from the layout requests they post.
    static void NarrowByFrame(QWidget* window, const QSize& frame)
    {
        const QSize size = window->size() - frame;
        window->resize(size);
        QTRY_COMPARE(window->windowHandle()->size(), size);
        bool ran = false;
        QTimer::singleShot(0, window, [&ran] { ran = true; });
        QTRY_VERIFY(ran);
        QCoreApplication::sendPostedEvents();
    }

    // The titles of the shown docks among `docks` that do not show whole.
    static QStringList CutDockTitles(const QList<const QDockWidget*>& docks)
    {
        QStringList cut;
        for (const QDockWidget* dock : docks) {
            if (dock->isVisible() && DockTitleWidth(dock) > dock->width())
                cut << QStringLiteral("%1 (%2 of %3 pixels)")
                           .arg(dock->windowTitle())
                           .arg(dock->width())
                           .arg(DockTitleWidth(dock));
        }
        return cut;
    }

protected:
    void Start(const MainWindowOptions& options = {})
    {
        m_options = options;
        VR8Sim_Reset();
        if (m_options.watcher)
            m_watcher = new ModalWatcher();
        OpenWindow();
    }

    void Stop()
    {
        CloseWindow();
        delete m_watcher;
        m_watcher = nullptr;
    }

    // Empties the save folder and the program's home folder after Stop: the
    // next test starts with nothing stored.
    static void RemoveStoredFiles(const QString& saveFolder)
    {
        QDir(saveFolder).removeRecursively();
        QDir().mkpath(saveFolder);
        QDir(GetHomeDirectory()).removeRecursively();
    }

    // The model and the window, with the options of the last Start.
    void OpenWindow()
    {
        m_language = new CLanguage();
        m_model = new CModel(m_language, &m_arguments);
        QCOMPARE(m_model->Initialize(), 0);
        if (!m_options.savePath.isEmpty())
            m_model->SetSavePath(m_options.savePath);
        if (!m_options.startupConnect)
            m_model->GetSetting().StartupConnect = false;
        if (m_options.prepare) {
            m_options.prepare(*m_model);
            if (QTest::currentTestFailed())
                return;
        }
        m_window = new CVCMainWindow(m_model);
        QCOMPARE(m_window->Initialize(), 0);
        if (m_options.show) {
            m_window->show();
            QVERIFY(QTest::qWaitForWindowExposed(m_window));
        }
    }

    void CloseWindow()
    {
        if (m_window) {
            if (m_options.show)
                m_window->close();
            delete m_window;
            m_window = nullptr;
        }
        if (m_model) {
            if (m_options.disconnectOnClose)
                m_model->DisconnectVR8();
            m_model->Finalize();
            delete m_model;
            m_model = nullptr;
        }
        delete m_language;
        m_language = nullptr;
    }

    QStringList m_arguments;
    CLanguage* m_language = nullptr;
    CModel* m_model = nullptr;
    CVCMainWindow* m_window = nullptr;
    ModalWatcher* m_watcher = nullptr;

private:
    MainWindowOptions m_options;
};
