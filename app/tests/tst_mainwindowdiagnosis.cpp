// The main window's Tool > Diagnose instrument: standard values first when none are stored, the status
// while the diagnosis window is open and after it closes.
#include <QPushButton>
#include <QtTest>

#include "CLanguage.h"
#include "CModel.h"
#include "CVCMainWindow.h"
#include "MessageTables.h"
#include "MainWindowFixture.h"
#include "VR8SDKSimulator.h"
#include "Vocabulary.h"
#include "ui_MainWindow.h"

class TestMainWindowDiagnosis : public QObject, protected MainWindowFixture
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        InitApplication();
    }

    void init()
    {
        // The window is not shown, and each test watches its own boxes.
        MainWindowOptions options;
        options.watcher = false;
        options.show = false;
        Start(options);
    }

    void cleanup()
    {
        Stop();
    }

    void entry_data()
    {
        QTest::addColumn<int>("standards"); // stored standard records
        QTest::addColumn<QStringList>("dialogs");
        QTest::newRow("no standard values: they are asked for first")
            << 0 << QStringList{ "Standard Setting" };
        QTest::newRow("a short stored set counts as none") << 5 << QStringList{ "Standard Setting" };
        QTest::newRow("standard values stored") << 14 << QStringList{ "Diagnose instrument" };
    }

    void entry()
    {
        QFETCH(int, standards);
        QFETCH(QStringList, dialogs);
        if (standards > 0) {
            QVector<tInstrumentStandardData> records(standards);
            QCOMPARE(m_model->SetStandardData(unsigned(standards), records.data()), 0);
        }
        QAction* action = m_window->GetForm()->actionToolInstrumentTest;
        QVERIFY(action->isEnabled());
        ModalWatcher watcher;
        QList<int> statuses;
        watcher.onDialog = [&](QDialog* dialog) {
            statuses << int(m_model->GetAppStatus());
            dialog->reject();
        };
        action->trigger();
        QCOMPARE(watcher.dialogs, dialogs);
        QCOMPARE(statuses, QList<int>{ 15 });
        QCOMPARE(m_model->GetAppStatus(), CModel::APP_STATUS_MAIN);
    }
};

QTEST_MAIN(TestMainWindowDiagnosis)
#include "tst_mainwindowdiagnosis.moc"
