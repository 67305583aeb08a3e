// The main window's settings, user-illuminant, network and manual entries.
#include <QtTest>

#include <QDesktopServices>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QUrl>

#include <cstring>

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
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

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
    void manualFiles_data();
    void manualFiles();
    void manualEntryFallsBackToTheDefaultLanguage();

private:
    UrlCatcher m_catcher;
};

void TestMainWindowSettings::initTestCase()
{
    InitApplication();
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_catcher, "open");
}

void TestMainWindowSettings::cleanupTestCase()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

void TestMainWindowSettings::init()
{
    m_catcher.urls.clear();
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
    m_window->actionVR8ConnectTriggered(false);
    QVERIFY(m_model->GetVR8ConnectStatus());

    auto* action = m_window->findChild<QAction*>(entry);
    QVERIFY(action);
    QVERIFY(action->isEnabled());
    int statusWhileOpen = -1;
    QString shownTab;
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

void TestMainWindowSettings::networkFollowsTheConnection()
{
    QFETCH(int, kind);
    QFETCH(bool, enabled);
    Ui_MainWindow* ui = m_window->GetForm();
    QVERIFY(!ui->actionSettingNetwork->isEnabled());
    tVR8_DeviceData unit {};
    unit.ConnectionType = kind == 0 ? 1 : 0;
    std::strcpy(unit.Port, kind == 0 ? "vr8sim0" : "192.168.0.40");
    std::memcpy(unit.SerialNumber, "V8000001", 8);
    VR8Sim_SetDevices(&unit, 1);
    tConnectSetting connection;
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
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("lineColor5Name"));
        name->setText(QStringLiteral("Gold"));
        dialog->findChild<QPushButton*>(QStringLiteral("okButton"))->click();
    };
    m_window->GetForm()->actionEnvironSetting->trigger();
    QCOMPARE(m_model->GetSetting().Channels[4].Name, QStringLiteral("Gold"));
    QCOMPARE(m_window->GetForm()->graphicsViewChartLayout->GetChannels().at(4).Name, QStringLiteral("Gold"));
}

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
        QVERIFY(m_catcher.urls.isEmpty());
    } else {
        QCOMPARE(m_catcher.urls, QList<QUrl> { QUrl::fromLocalFile(folder.filePath(opened)) });
    }
}

void TestMainWindowSettings::manualEntryFallsBackToTheDefaultLanguage()
{
    const QString folder = CVCMainWindow::GetManualFolder();
    if (!QDir(folder).exists())
        QSKIP("the manual is not built here");
    // The language has no manual: the default language's opens.
    m_language->SetCode(QStringLiteral("jpn"));
    m_window->GetForm()->actionHelp->trigger();
    QCOMPARE(m_catcher.urls.size(), 1);
    QVERIFY(m_catcher.urls.first().toLocalFile().startsWith(folder + "/"));
    QVERIFY(m_catcher.urls.first().fileName().contains("eng."));
    QVERIFY(m_watcher->boxes.isEmpty());
}

QTEST_MAIN(TestMainWindowSettings)
#include "tst_mainwindowsettings.moc"
