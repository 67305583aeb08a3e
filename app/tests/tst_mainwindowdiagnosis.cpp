// The main window's Tool > Diagnose instrument: standard values first when none are stored, the status
// while the diagnosis window is open and after it closes.
#include <QPushButton>
#include <QtTest>

#include "CLanguage.h"
#include "CModel.h"
#include "CVCMainWindow.h"
#include "MessageTables.h"
#include "ModalWatcher.h"
#include "VR8SDKSimulator.h"
#include "Vocabulary.h"
#include "ui_MainWindow.h"

class TestMainWindowDiagnosis : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCoreApplication::setApplicationName(QStringLiteral("Mervik"));
        QCoreApplication::setOrganizationName(QStringLiteral("QELVARIN"));
        SetTranslate();
        SetTranslateError();
    }

    void init()
    {
        VR8Sim_Reset();
        m_language = new CLanguage();
        m_model = new CModel(m_language, &m_arguments);
        QCOMPARE(m_model->Initialize(), 0);
        m_window = new CVCMainWindow(m_model);
        QCOMPARE(m_window->Initialize(), 0);
    }

    void cleanup()
    {
        delete m_window;
        m_model->Finalize();
        delete m_model;
        delete m_language;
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

private:
    CLanguage* m_language = nullptr;
    QStringList m_arguments;
    CModel* m_model = nullptr;
    CVCMainWindow* m_window = nullptr;
};

QTEST_MAIN(TestMainWindowDiagnosis)
#include "tst_mainwindowdiagnosis.moc"
