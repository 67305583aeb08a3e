// The main window's settings, user-illuminant, network and manual entries.
#include <QtTest>

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QUrl>

#include <cstring>

#include "CDocumentData.h"
#include "CIlluminantData.h"
#include "CLanguage.h"
#include "CModel.h"
#include "CVCMainWindow.h"
#include "MessageTables.h"
#include "MainWindowFixture.h"
#include "Paths.h"
#include "VR8SDKSimulator.h"
#include "Vocabulary.h"
#include "ui_MainWindow.h"

// Catches what the window hands to the desktop's viewer.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    // Holds URLs only while this object is the registered "file" handler; init() empties it, so a
    // count covers one test row.
    QList<QUrl> urls;
public slots:
    // Called by name through QDesktopServices, so it must stay a slot taking a single QUrl, and a
    // rename has to be repeated in each setUrlHandler call.
    void open(const QUrl& url) { urls << url; }
};

// Drives the window's menu actions and checks what they leave behind in the model, the form and
// the message boxes. The fixture supplies m_window, m_model, m_watcher and m_language;
// m_watcher->onDialog has to be set before an action is triggered, because it answers the dialog
// while trigger() is still waiting for it. PATH, the opener's variables and the "file" URL handler
// belong to the whole process, so a test that changes them has to put them back for the next one.
class TestMainWindowSettings : public QObject, protected MainWindowFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void entriesOpenTheirDialogs_data();
    void entriesOpenTheirDialogs();
    void networkFollowsTheConnection_data();
    void networkFollowsTheConnection();
    void emptyIlluminantSlotsLeaveTheConditions();
    void environmentHandsTheChannelsToTheCanvas();
    void aRefusedGroupRenameNamesTheGroup();
    void manualFiles_data();
    void manualFiles();
    void manualEntryFallsBackToTheDefaultLanguage();
    void manualThatCannotBeShown_data();
    void manualThatCannotBeShown();

private:
    // The files the desktop's opener was asked to show, in order.
    QStringList Opened() const;

    // Registered by address as the handler for "file" URLs, so it has to be unregistered before
    // this object is destroyed.
    UrlCatcher m_catcher;
    // A stand-in for the desktop's opener (xdg-open) first on the PATH: it
    // notes the file it is given and exits with MERVIK_TEST_OPEN_EXIT.
    QTemporaryDir m_bin;
    QByteArray m_path;
};

// Runs once before all tests. The script is written, closed and made executable before its folder
// goes on the PATH.
void TestMainWindowSettings::initTestCase()
{
    InitApplication();
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_catcher, "open");
    QVERIFY(m_bin.isValid());
    QFile opener(m_bin.filePath(QStringLiteral("xdg-open")));
    QVERIFY(opener.open(QIODevice::WriteOnly));
    // The script appends its first argument as one line to the log file and exits with the
    // requested code, or with 0 when the variable is unset or empty.
    opener.write("#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$MERVIK_TEST_OPENED\"\nexit \"${MERVIK_TEST_OPEN_EXIT:-0}\"\n");
    opener.close();
    // Without the execute permission the PATH search would not accept this file as a program.
    QVERIFY(opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    qputenv("MERVIK_TEST_OPENED", m_bin.filePath(QStringLiteral("opened.txt")).toLocal8Bit());
    // Must be read before the next line changes PATH, otherwise the original value is lost.
    m_path = qgetenv("PATH");
    qputenv("PATH", m_bin.path().toLocal8Bit() + ':' + m_path);
}

void TestMainWindowSettings::cleanupTestCase()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    qputenv("PATH", m_path);
}

// Reads the script's log afresh on each call, so it can be polled while the opener is still
// running.
QStringList TestMainWindowSettings::Opened() const
{
    QFile log(m_bin.filePath(QStringLiteral("opened.txt")));
    // No log file means that the opener has not run since init(), which counts as an empty list
    // and not as an error.
    if (!log.open(QIODevice::ReadOnly))
        return QStringList();
    // Each entry ends in a newline, so "a.pdf\n" splits into "a.pdf" and an empty part; skipping
    // empty parts leaves just the one file.
    return QString::fromLocal8Bit(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Runs before every test and every data row, so each starts with a new window, no recorded URLs
// and no opener log.
void TestMainWindowSettings::init()
{
    m_catcher.urls.clear();
    // The script only appends, so a log left by the previous row would be counted in this one.
    QFile::remove(m_bin.filePath(QStringLiteral("opened.txt")));
    qunsetenv("MERVIK_TEST_OPEN_EXIT");
    MainWindowOptions options;
    // The start-up connection is switched off through the model's settings.
    options.prepare = [](CModel& model) {
        tSetting setting = model.GetSetting();
        setting.StartupConnect = false;
        QCOMPARE(model.SetSetting(setting), 0);
    };
    // Tests connect the simulated VR-8: it is let go before the model ends.
    options.disconnectOnClose = true;
    Start(options);
}

void TestMainWindowSettings::cleanup()
{
    Stop();
}

// "status" is the application status expected while the dialog is open. An empty "tab" means that
// the dialog has no "tabSetting" widget.
void TestMainWindowSettings::entriesOpenTheirDialogs_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("tab");
    QTest::newRow("Measurement Option") << "actionMeasureOptionSetting" << "Settings" << 3 << "Measurement Option";
    QTest::newRow("Environment") << "actionEnvironSetting" << "Settings" << 3 << "Environment";
    QTest::newRow("User Illuminant") << "actionSettingUserIlluminant" << "User Illuminant Setting" << 3 << "";
    QTest::newRow("Network") << "actionSettingNetwork" << "Network Settings" << 5 << "";
}

void TestMainWindowSettings::entriesOpenTheirDialogs()
{
    QFETCH(QString, entry);
    QFETCH(QString, title);
    QFETCH(int, status);
    QFETCH(QString, tab);
    tConnectSetting connection;
    connection.UsbDevice = QStringLiteral("vr8sim0");
    QCOMPARE(m_model->SetConnectSetting(connection), 0);
    // The Network entry is disabled without a connection, so the simulated unit is connected
    // before any entry is tried.
    m_window->actionVR8ConnectTriggered(false);
    QVERIFY(m_model->GetVR8ConnectStatus());

    auto* action = m_window->findChild<QAction*>(entry);
    QVERIFY(action);
    QVERIFY(action->isEnabled());
    // Starts at a value no row expects, so the comparison fails if no dialog ever appears.
    int statusWhileOpen = -1;
    QString shownTab;
    // Runs inside trigger(), while the dialog is open, so the captured locals are still alive.
    // Rejecting the dialog is what lets trigger() return.
    m_watcher->onDialog = [&](QDialog* dialog) {
        statusWhileOpen = m_model->GetAppStatus();
        if (auto* tabs = dialog->findChild<QTabWidget*>(QStringLiteral("tabSetting")))
            shownTab = tabs->tabText(tabs->currentIndex());
        dialog->reject();
    };
    action->trigger();
    QCOMPARE(m_watcher->dialogs, QStringList { title });
    QCOMPARE(statusWhileOpen, status);
    QCOMPARE(shownTab, tab);
    QCOMPARE(m_model->GetAppStatus(), CModel::APP_STATUS_MAIN);
    QVERIFY(m_watcher->boxes.isEmpty());
}

void TestMainWindowSettings::networkFollowsTheConnection_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("USB") << 0 << true;
    QTest::newRow("Ethernet") << 1 << false;
}

// The entry is checked in three states: disabled before connecting, as the row says while
// connected, and disabled again after disconnecting.
void TestMainWindowSettings::networkFollowsTheConnection()
{
    QFETCH(int, kind);
    QFETCH(bool, enabled);
    Ui_MainWindow* ui = m_window->GetForm();
    QVERIFY(!ui->actionSettingNetwork->isEnabled());
    tVR8_DeviceData unit {};
    // The two numberings run opposite ways: kind 0 (USB) is ConnectionType 1 for the simulator,
    // and kind 1 (Ethernet) is ConnectionType 0.
    unit.ConnectionType = kind == 0 ? 1 : 0;
    std::strcpy(unit.Port, kind == 0 ? "vr8sim0" : "192.168.0.40");
    std::memcpy(unit.SerialNumber, "V8000001", 8);
    VR8Sim_SetDevices(&unit, 1);
    tConnectSetting connection;
    // Both the USB device and the address are filled in for either row; only ConnectKind differs
    // between them.
    connection.ConnectKind = kind;
    connection.UsbDevice = QStringLiteral("vr8sim0");
    connection.AddressKind = 1;
    connection.IPAddress = QStringLiteral("192.168.0.40");
    QCOMPARE(m_model->SetConnectSetting(connection), 0);
    m_window->actionVR8ConnectTriggered(false);
    QVERIFY(m_model->GetVR8ConnectStatus());
    QCOMPARE(ui->actionSettingNetwork->isEnabled(), enabled);
    m_window->actionVR8DisconnectTriggered();
    QVERIFY(!ui->actionSettingNetwork->isEnabled());
}

// With two records stored and all five slots ticked, opening the dialog and cancelling it must
// leave the bits of slots 0 and 1 set and clear those of slots 2, 3 and 4.
void TestMainWindowSettings::emptyIlluminantSlotsLeaveTheConditions()
{
    // Two user illuminants stored; every user-illuminant condition ticked.
    tIlluminantData* records = new tIlluminantData[2];
    for (int i = 0; i < 2; ++i) {
        records[i].Name = QStringLiteral("Lamp %1").arg(i + 1);
        records[i].StartWavelength = 300;
        records[i].Pitch = 5;
        records[i].EndWavelength = 780;
    }
    // The records are stored while no window is open, and the inner block ends the store object
    // before the window is opened again.
    CloseWindow();
    {
        CIlluminantData store;
        QCOMPARE(store.SetIlluminantData(2, records), 0);
    }
    OpenWindow();
    tMeasureConditionSetting conditions = m_model->GetMeasureConditionSetting(MainWindow);
    for (int slot = 0; slot < 5; ++slot)
        conditions.MeasureConditionFlag |= GetMeasureConditionFlag(MeasureConditionIndex(MeasureConditionUserIlluminant1 + slot));
    QCOMPARE(m_model->SetMeasureConditionSetting(conditions, MainWindow), 0);

    // The dialog is cancelled, so the empty slots must lose their ticks even when nothing is
    // accepted in it.
    m_watcher->onDialog = [](QDialog* dialog) { dialog->reject(); };
    m_window->GetForm()->actionSettingUserIlluminant->trigger();
    const int mask = m_model->GetMeasureConditionSetting(MainWindow).MeasureConditionFlag;
    for (int slot = 0; slot < 5; ++slot) {
        const int bit = GetMeasureConditionFlag(MeasureConditionIndex(MeasureConditionUserIlluminant1 + slot));
        QVERIFY2(bool(mask & bit) == (slot < 2), qPrintable(QStringLiteral("user illuminant %1").arg(slot + 1)));
    }
    QVERIFY(m_window->IsShownOnce());
}

void TestMainWindowSettings::environmentHandsTheChannelsToTheCanvas()
{
    m_watcher->onDialog = [](QDialog* dialog) {
        // The widgets count from 1 and the channel list from 0: "lineColor5Name" edits
        // Channels[4].
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("lineColor5Name"));
        name->setText(QStringLiteral("Gold"));
        dialog->findChild<QPushButton*>(QStringLiteral("okButton"))->click();
    };
    m_window->GetForm()->actionEnvironSetting->trigger();
    QCOMPARE(m_model->GetSetting().Channels[4].Name, QStringLiteral("Gold"));
    // The canvas is checked as well as the model, since saving the setting alone would not show
    // that the open window took over the new name.
    QCOMPARE(m_window->GetForm()->graphicsViewChartLayout->GetChannels().at(4).Name, QStringLiteral("Gold"));
}

void TestMainWindowSettings::aRefusedGroupRenameNamesTheGroup()
{
    // Data, the current group, and Xm swap names; a file stands where Xm's
    // density folder would go, so the swap cannot be made.
    const QString home = GetHomeDirectory();
    QVERIFY(QDir().mkpath(home + "/Chart/Data/00000"));
    QVERIFY(QDir().mkpath(home + "/Chart/Xm/00000"));
    QVERIFY(QDir().mkpath(home + "/Density/Xm/00001"));
    // A folder left at this path would keep the plain file below from being created.
    QDir(home + "/Density/Data").removeRecursively();
    QFile file(home + "/Density/Data");
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // The group folders were just made on disk, so the model has to read them in before "Data" can
    // be chosen as the current group.
    m_model->GetDocumentData()->ReadUserEnvironment();
    tSetting setting = m_model->GetSetting();
    setting.Environment = QStringLiteral("Data");
    QCOMPARE(m_model->SetSetting(setting), 0);

    // Called for both dialogs. The settings dialog has no "tableDataGroup" and falls through to
    // the timer; the data-group dialog opened from it takes the branch below.
    m_watcher->onDialog = [](QDialog* dialog) {
        if (auto* table = dialog->findChild<QTableWidget*>(QStringLiteral("tableDataGroup"))) {
            // The swap goes through a spare name so that the two rows never carry the same one:
            // Data, Xm becomes T, Xm, then T, Data, then Xm, Data.
            table->item(0, 0)->setText(QStringLiteral("T"));
            table->item(1, 0)->setText(QStringLiteral("Data"));
            table->setCurrentCell(0, 0);
            table->item(0, 0)->setText(QStringLiteral("Xm"));
            dialog->findChild<QPushButton*>(QStringLiteral("pushOK"))->click();
            return;
        }
        // From the settings dialog's own loop, so that the watcher sees the
        // data-group dialog it opens.
        QTimer::singleShot(0, dialog, [dialog] {
            // This click returns only after the data-group dialog has closed, so the settings
            // dialog is accepted last.
            dialog->findChild<QPushButton*>(QStringLiteral("pushChange"))->click();
            dialog->findChild<QPushButton*>(QStringLiteral("okButton"))->click();
        });
    };
    m_window->GetForm()->actionEnvironSetting->trigger();
    QCOMPARE(m_watcher->boxes, QStringList { GetErrorData(MessageDataGroupRenameFailed).message.arg("Xm", "Data") });
    QVERIFY(m_watcher->boxes.first().contains(QStringLiteral("\"Xm\"")));
    // After the refusal both group names and the current group must be as they were before the
    // swap.
    QCOMPARE(m_model->GetUserEnvironments(), QStringList({ "Data", "Xm" }));
    QCOMPARE(m_model->GetSetting().Environment, QStringLiteral("Data"));
}

// An empty "opened" stands for no match: OpenManualFile must then return false and start no
// opener.
void TestMainWindowSettings::manualFiles_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("opened");
    QTest::newRow("the language's manual")
        << QStringList { "Manual_eng.pdf", "Manual_jpn.pdf" } << "jpn." << "Manual_jpn.pdf";
    QTest::newRow("the first by name, ignoring case")
        << QStringList { "b_eng.pdf", "A_eng.pdf" } << "eng." << "A_eng.pdf";
    QTest::newRow("only PDF files") << QStringList { "Manual_eng.txt", "Manual_eng.pdf.bak" } << "eng." << "";
    // "Manual_english.pdf" contains "eng" but not "eng.", so the dot in the pattern is what rules
    // it out.
    QTest::newRow("the code must be followed by a dot") << QStringList { "Manual_english.pdf" } << "eng." << "";
    QTest::newRow("an empty folder") << QStringList() << "eng." << "";
}

void TestMainWindowSettings::manualFiles()
{
    QFETCH(QStringList, files);
    QFETCH(QString, pattern);
    QFETCH(QString, opened);
    QTemporaryDir folder;
    for (const QString& name : files) {
        QFile file(folder.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QCOMPARE(m_window->OpenManualFile(folder.path(), pattern), !opened.isEmpty());
    if (opened.isEmpty()) {
        QVERIFY(Opened().isEmpty());
    } else {
        // The opener is a separate process and may write its log after OpenManualFile has
        // returned, hence the retrying comparison.
        QTRY_COMPARE(Opened(), QStringList { folder.filePath(opened) });
    }
    QVERIFY(m_watcher->boxes.isEmpty());
}

void TestMainWindowSettings::manualEntryFallsBackToTheDefaultLanguage()
{
    const QString folder = CVCMainWindow::GetManualFolder();
    if (!QDir(folder).exists())
        QSKIP("the manual is not built here");
    // The language has no manual: the default language's opens.
    m_language->SetCode(QStringLiteral("jpn"));
    m_window->GetForm()->actionHelp->trigger();
    QTRY_COMPARE(Opened().size(), 1);
    QVERIFY(Opened().first().startsWith(folder + "/"));
    // The language was set to "jpn", so a file name with "eng." shows that the fallback was taken.
    QVERIFY(QFileInfo(Opened().first()).fileName().contains("eng."));
    QVERIFY(m_watcher->boxes.isEmpty());
}

void TestMainWindowSettings::manualThatCannotBeShown_data()
{
    QTest::addColumn<bool>("opener");      // xdg-open on the PATH
    QTest::addColumn<int>("exitCode");     // what it answers
    QTest::addColumn<bool>("handled");     // without it: the desktop services show the file
    QTest::addColumn<bool>("reported");
    QTest::newRow("the opener shows it") << true << 0 << false << false;
    QTest::newRow("the opener finds no viewer") << true << 3 << false << true;
    QTest::newRow("the opener fails") << true << 4 << false << true;
    QTest::newRow("no opener, the desktop shows it") << false << 0 << true << false;
    QTest::newRow("no opener, the desktop cannot") << false << 0 << false << true;
}

// Each row sets up the PATH, the URL handler and the exit code before the manual is opened, then
// waits for the opener's log, the end of its process and any expected box, in that order.
void TestMainWindowSettings::manualThatCannotBeShown()
{
    // When the desktop cannot show the manual a box names its file.
    QFETCH(bool, opener);
    QFETCH(int, exitCode);
    QFETCH(bool, handled);
    QFETCH(bool, reported);
    QTemporaryDir folder;
    const QString manual = folder.filePath(QStringLiteral("Manual_eng.pdf"));
    QFile file(manual);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QTemporaryDir empty;
    if (!opener)
        qputenv("PATH", empty.path().toLocal8Bit());
    if (!handled)
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    qputenv("MERVIK_TEST_OPEN_EXIT", QByteArray::number(exitCode));
    // True is expected in every row, including those that end in a box: the result says that a
    // manual was found, not that it was shown.
    QVERIFY(m_window->OpenManualFile(folder.path(), QStringLiteral("eng.")));
    if (opener)
        QTRY_COMPARE(Opened(), QStringList { manual });
    const QStringList expected { QStringLiteral("No program to show the manual was found. The manual is the file %1.")
                                     .arg(QDir::toNativeSeparators(manual)) };
    // The opener's end has been handled once its process is gone.
    QTRY_VERIFY(m_window->findChildren<QProcess*>().isEmpty());
    if (reported)
        QTRY_COMPARE(m_watcher->boxes, expected);
    // The boxes are copied and the PATH and handler restored before the last comparisons, because
    // a failing QCOMPARE leaves the function at once and would skip the restoring.
    const QStringList boxes = m_watcher->boxes;
    qputenv("PATH", m_bin.path().toLocal8Bit() + ':' + m_path);
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_catcher, "open");
    QCOMPARE(boxes, reported ? expected : QStringList());
    // The catcher receives a URL only in the row without an opener where the handler stayed
    // registered; a file given to the opener must not go to the desktop services too.
    QCOMPARE(m_catcher.urls.size(), handled ? 1 : 0);
}

// Supplies main() with a QApplication, which the widgets need. The .moc include after it is
// required because classes with Q_OBJECT are defined in this source file.
QTEST_MAIN(TestMainWindowSettings)
#include "tst_mainwindowsettings.moc"
