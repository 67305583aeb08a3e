// The main window without a reachable keyring: a printer whose password the
// keyring cannot give is told once, after start-up; with nothing at stake the
// window shows no box, and closing saves the settings without a failure.
#include <QFile>
#include <QSplashScreen>
#include <QtTest>

#include "CLanguage.h"
#include "CModel.h"
#include "CVCMainWindow.h"
#include "ModalWatcher.h"
#include "NoKeyringRig.h"

class TestMainWindowKeyring : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void startAndClose_data();
    void startAndClose();

private:
    QStringList m_arguments { QStringLiteral("Mervik") };
};

void TestMainWindowKeyring::initTestCase()
{
    StartWithoutKeyring();
}

void TestMainWindowKeyring::cleanup()
{
    RemoveStore();
}

void TestMainWindowKeyring::startAndClose_data()
{
    QTest::addColumn<int>("folders");
    QTest::addColumn<bool>("printer"); // an earlier run registered a printer with a password
    QTest::addColumn<bool>("splash");  // the start-up screen is still up when the window shows
    QTest::newRow("nothing registered") << 0 << false << false;
    QTest::newRow("output folders only") << 2 << false << false;
    QTest::newRow("a printer with its password") << 1 << true << false;
    QTest::newRow("a printer, the start-up screen still up") << 1 << true << true;
}

void TestMainWindowKeyring::startAndClose()
{
    QFETCH(int, folders);
    QFETCH(bool, printer);
    QFETCH(bool, splash);
    CLanguage language;
    {
        // The earlier run: the printer is saved, its password is not.
        CModel model(&language, &m_arguments);
        QCOMPARE(model.Initialize(), FuncRetCode(0));
        QCOMPARE(RegisterOutputs(model, folders, printer), FuncRetCode(0));
        // No instrument is stored: the start-up connection would only add
        // its own failure box.
        tSetting general = model.GetSetting();
        general.StartupConnect = false;
        QCOMPARE(model.SetSetting(general), FuncRetCode(0));
        QCOMPARE(model.Finalize(), FuncRetCode(0));
    }

    ModalWatcher watcher;
    CModel model(&language, &m_arguments);
    QCOMPARE(model.Initialize(), FuncRetCode(0));
    QCOMPARE(model.GetAdjustDensitySaveSetting().PrinterCount, printer ? 1 : 0);
    auto window = std::make_unique<CVCMainWindow>(&model);
    QCOMPARE(window->Initialize(), 0);
    QSplashScreen screen;
    if (splash)
        screen.show();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    if (splash) {
        // Not under the start-up screen, which stays on top: only after it.
        QTest::qWait(300);
        QVERIFY(watcher.boxes.isEmpty());
        screen.finish(window.get());
    }
    if (printer) {
        QTRY_COMPARE(watcher.boxes.size(), 1);
        QVERIFY2(watcher.boxes.first().contains(QStringLiteral("keyring")), qPrintable(watcher.boxes.first()));
    }
    QTest::qWait(700);
    QCOMPARE(watcher.boxes.size(), printer ? 1 : 0);

    // Closing as the program does: the settings are written, and the user
    // is not told a second time.
    window->close();
    const QString file = SettingFilePath();
    QFile::remove(file);
    QCOMPARE(model.Finalize(), FuncRetCode(0));
    QVERIFY(QFile::exists(file));
    window->ReportPrinterPasswords();
    QTest::qWait(100);
    QCOMPARE(watcher.boxes.size(), printer ? 1 : 0);
    QVERIFY(watcher.dialogs.isEmpty());
}

QTEST_MAIN(TestMainWindowKeyring)
#include "tst_mainwindowkeyring.moc"
