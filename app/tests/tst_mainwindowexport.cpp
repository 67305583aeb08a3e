// "Export Data" in the main window, offscreen: the user picks a measurement,
// a format and a name in the save dialog, confirms or declines overwriting,
// and finds the files; the refusals show their messages.
#include <QAction>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>
#include <QtCharts/QChart>

#include "CDocumentData.h"
#include "CIlluminantData.h"
#include "CLanguage.h"
#include "CModel.h"
#include "CVCMainWindow.h"
#include "ExportFixtures.h"
#include "MeasurementDataTree.h"
#include "MeasurementSettingsTree.h"
#include "MessageTables.h"
#include "Paths.h"
#include "MainWindowFixture.h"
#include "Vocabulary.h"
#include "ui_MainWindow.h"

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestMainWindowExport : public QObject, protected MainWindowFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void exportsTheSelectedMeasurement();
    void overwriteIsAskedPerCondition_data();
    void overwriteIsAskedPerCondition();
    void missingPaperWhiteSwitchesTheBaseOff();
    void refusals_data();
    void refusals();
    void unusableIlluminantHidesNoOtherCondition();
    void exportSaysWhatWasWrittenAndWhatNot();

private:
    // Stores the fixture chart and its measurement; the data list shows them.
    QTreeWidgetItem* StoreMeasurement(const QString& chartName, int colorSpace = ColorSpaceCMYK);
    // Answers the save dialog with a file name and a filter; records what it proposed.
    void AnswerSaveDialog(const QString& fileName, const QString& filter);
    // Keeps a user illuminant "Lamp" with -0.001 at 310 nm, as versions that
    // imported any file left it, and ticks M0, M1, M2 (as `conditions` asks)
    // and that user illuminant in the main window.
    void KeepUnusableIlluminant(int conditions);

    QTemporaryDir m_dir;
    QStringList m_proposed;
    QStringList m_proposedFilters;
    QList<QPointer<QDialog>> m_seenDialogs;
};

void TestMainWindowExport::initTestCase()
{
    InitApplication();
}

void TestMainWindowExport::init()
{
    MainWindowOptions options;
    options.savePath = m_dir.path();
    // No connection attempt at start-up: on a busy machine its failure box
    // would come in the middle of an export.
    options.startupConnect = false;
    Start(options);
    m_proposed.clear();
    m_proposedFilters.clear();
    m_seenDialogs.clear();
}

void TestMainWindowExport::cleanup()
{
    Stop();
    RemoveStoredFiles(m_dir.path());
}

QTreeWidgetItem* TestMainWindowExport::StoreMeasurement(const QString& chartName, int colorSpace)
{
    tChartDefinitionDataSheets chart = MakeFixtureChart(colorSpace, chartName);
    tMeasurementDataSheets measurement = MakeFixtureMeasurement(chart);
    CDocumentData* store = m_model->GetDocumentData();
    int measureID = -1;
    bool stored = FuncSucceeded(store->CreateDesignationChart(chart, true));
    const int chartID = stored ? store->GetDesignationChart().last().FileID : -1;
    stored = stored && FuncSucceeded(store->CreateDesignationMeasure(measureID, chartID, measurement));
    stored = stored && FuncSucceeded(store->AppendDesignationMeasure(measureID, measurement.Sheets[1]));
    FreeChart(chart);
    FreeMeasure(measurement);
    if (!stored) {
        return nullptr;
    }
    QTreeWidget* tree = m_window->GetForm()->treeDesignation;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = tree->topLevelItem(i);
        if (row->text(0) == chartName && row->childCount() > 0) {
            return row->child(0);
        }
    }
    return nullptr;
}

void TestMainWindowExport::AnswerSaveDialog(const QString& fileName, const QString& filter)
{
    m_watcher->onDialog = [this, fileName, filter](QDialog* dialog) {
        // A busy machine may show the watcher a dialog that was just answered
        // once more: it counts once.
        for (const QPointer<QDialog>& seen : m_seenDialogs) {
            if (seen == dialog) {
                return;
            }
        }
        m_seenDialogs << dialog;
        auto* files = qobject_cast<QFileDialog*>(dialog);
        if (!files) {
            dialog->reject();
            return;
        }
        m_proposed << QFileInfo(files->selectedFiles().value(0)).fileName();
        m_proposedFilters << files->selectedNameFilter();
        if (fileName.isEmpty() || m_proposed.size() > 2) {
            files->reject();
            return;
        }
        files->selectNameFilter(filter);
        AcceptFileDialog(files, m_dir.filePath(fileName));
    };
}

void TestMainWindowExport::exportsTheSelectedMeasurement()
{
    Ui_MainWindow* ui = m_window->GetForm();
    QVERIFY(!ui->actionFileSaveMeasureData->isEnabled());
    QTreeWidgetItem* row = StoreMeasurement(QStringLiteral("Proof A"));
    QVERIFY(row);
    ui->treeDesignation->setCurrentItem(row);
    QVERIFY(ui->actionFileSaveMeasureData->isEnabled());

    // The first export of the run offers CGATS text and names the chart.
    AnswerSaveDialog(QStringLiteral("result.csv"), QStringLiteral("csv File (*.csv)"));
    ui->actionFileSaveMeasureData->trigger();
    QCOMPARE(m_watcher->dialogs.value(0), QStringLiteral("Save"));
    QCOMPARE(m_proposed, QStringList { "Proof A_00001.txt" });
    QCOMPARE(m_proposedFilters, QStringList { "cgats txt File (*.txt)" });
    QVERIFY(m_watcher->boxes.isEmpty());
    const QByteArray csv = ReadAll(m_dir.filePath("result_M0.csv"));
    QVERIFY(csv.startsWith("#DATA_IDENTIFIER,MEASUREMENT_DATA\n"));
    QCOMPARE(m_model->GetFormatOutputMeasure(), 0);
    QCOMPARE(m_model->GetSavePath(), m_dir.path());

    // A renamed measurement proposes its name, with the format just used.
    row->setText(0, QStringLiteral("Evening run"));
    m_proposed.clear();
    m_proposedFilters.clear();
    AnswerSaveDialog(QString(), QString());
    ui->actionFileSaveMeasureData->trigger();
    QCOMPARE(m_proposed, QStringList { "Evening run.csv" });
    QCOMPARE(m_proposedFilters, QStringList { "csv File (*.csv)" });

    // A chart row has nothing to export.
    ui->treeDesignation->setCurrentItem(row->parent());
    QVERIFY(!ui->actionFileSaveMeasureData->isEnabled());
}

void TestMainWindowExport::overwriteIsAskedPerCondition_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("dialogs");
    QTest::addColumn<bool>("replaced");
    QTest::newRow("declined, asked again") << 0 << int(QMessageBox::No) << 3 << false;
    QTest::newRow("agreed") << 0 << int(QMessageBox::Yes) << 1 << true;
    QTest::newRow("one file: no question") << 1 << int(QMessageBox::No) << 1 << false;
}

void TestMainWindowExport::overwriteIsAskedPerCondition()
{
    QFETCH(int, method);
    QFETCH(int, answer);
    QFETCH(int, dialogs);
    QFETCH(bool, replaced);
    tMeasureConditionSetting conditions = m_model->GetMeasureConditionSetting(MainWindow);
    conditions.MeasureConditionFlag = 0x1 | 0x10;
    conditions.DensityWhiteBase = 0;
    m_model->SetMeasureConditionSetting(conditions, MainWindow);
    tSetting setting = m_model->GetSetting();
    setting.OutputMethod = method;
    m_model->SetSetting(setting);
    {
        QFile old(m_dir.filePath("run_D65.csv"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old\n");
    }
    QTreeWidgetItem* row = StoreMeasurement(QStringLiteral("Proof A"));
    QVERIFY(row);
    m_window->GetForm()->treeDesignation->setCurrentItem(row);
    m_watcher->answer = QMessageBox::StandardButton(answer);
    AnswerSaveDialog(QStringLiteral("run.csv"), QStringLiteral("csv File (*.csv)"));
    m_window->GetForm()->actionFileSaveMeasureData->trigger();
    QCOMPARE(m_proposed.size(), dialogs);
    if (method == 0) {
        QCOMPARE(m_watcher->boxes.value(0),
                 QStringLiteral("run_D65.csv already exists. Are you sure you want to overwrite?"));
    } else {
        QVERIFY(m_watcher->boxes.isEmpty());
        QVERIFY(QFileInfo::exists(m_dir.filePath("run.csv")));
    }
    QCOMPARE(ReadAll(m_dir.filePath("run_D65.csv")) != "old\n", replaced);
    QCOMPARE(QFileInfo::exists(m_dir.filePath("run_M0.csv")), replaced);
}

// Paper-relative densities asked for on a chart without a paper-white patch:
// the user is told, the white base of the main window goes back to
// absolute (also for later exports), and the export goes on.
void TestMainWindowExport::missingPaperWhiteSwitchesTheBaseOff()
{
    tMeasureConditionSetting setting = m_model->GetMeasureConditionSetting(MainWindow);
    setting.DensityEnable = 1;
    setting.DensityWhiteBase = 1;
    setting.MeasureConditionFlag = 0x2;
    m_model->SetMeasureConditionSetting(setting, MainWindow);
    QTreeWidgetItem* row = StoreMeasurement(QStringLiteral("No white"), ColorSpaceNone);
    QVERIFY(row);
    m_window->GetForm()->treeDesignation->setCurrentItem(row);
    AnswerSaveDialog(QStringLiteral("absolute.txt"), QStringLiteral("txt File (*.txt)"));
    m_window->GetForm()->actionFileSaveMeasureData->trigger();
    QCOMPARE(m_watcher->boxes, QStringList { "White reference patch was not found." });
    QCOMPARE(m_model->GetMeasureConditionSetting(MainWindow).DensityWhiteBase, 0);
    QVERIFY(ReadAll(m_dir.filePath("absolute_M1.txt")).contains("#CONCENTRATION\tAbsolute\t"));
}

void TestMainWindowExport::refusals_data()
{
    QTest::addColumn<QString>("row"); // "fixed", "chart", "none"
    QTest::addColumn<int>("conditions");
    QTest::addColumn<QString>("message");
    QTest::newRow("the fixed row") << "fixed" << 0x1 << "Please select the list.";
    QTest::newRow("a chart row") << "chart" << 0x1 << "Failed to save the file.";
    QTest::newRow("no condition") << "measurement" << 0
                                  << "In order to output the measurement data, one or more measurement conditions "
                                     "need to be enabled.";
}

void TestMainWindowExport::refusals()
{
    QFETCH(QString, row);
    QFETCH(int, conditions);
    QFETCH(QString, message);
    tMeasureConditionSetting setting = m_model->GetMeasureConditionSetting(MainWindow);
    setting.MeasureConditionFlag = conditions;
    m_model->SetMeasureConditionSetting(setting, MainWindow);
    QTreeWidgetItem* measurement = StoreMeasurement(QStringLiteral("Proof A"));
    QVERIFY(measurement);
    Ui_MainWindow* ui = m_window->GetForm();
    if (row == "fixed") {
        ui->treeRecognition->setCurrentItem(ui->treeRecognition->topLevelItem(0));
    } else {
        ui->treeDesignation->setCurrentItem(row == "chart" ? measurement->parent() : measurement);
    }
    AnswerSaveDialog(QStringLiteral("never.csv"), QStringLiteral("csv File (*.csv)"));
    m_window->actionFileSaveMeasureDataTriggered();
    QTRY_COMPARE(m_watcher->boxes, QStringList { message });
    QVERIFY(m_proposed.isEmpty());
    QVERIFY(QDir(m_dir.path()).entryList(QDir::Files).isEmpty());
}

void TestMainWindowExport::KeepUnusableIlluminant(int conditions)
{
    CIlluminantData* store = m_model->findChild<CIlluminantData*>();
    QVERIFY(store);
    auto* records = new tIlluminantData[1];
    records[0].Name = QStringLiteral("Lamp");
    records[0].Date = QStringLiteral("20240301093000");
    records[0].StartWavelength = 300;
    records[0].Pitch = 5;
    records[0].EndWavelength = 780;
    std::fill(std::begin(records[0].Spectrum), std::end(records[0].Spectrum), 80.0f);
    records[0].Spectrum[2] = -0.001f;
    QCOMPARE(store->SetIlluminantData(1, records), 0);
    QCOMPARE(store->SetIlluminantDataList(), 0);
    tMeasureConditionSetting setting = m_model->GetMeasureConditionSetting(MainWindow);
    setting.DensityWhiteBase = 0;
    setting.MeasureConditionFlag = conditions | GetMeasureConditionFlag(MeasureConditionUserIlluminant1);
    m_model->SetMeasureConditionSetting(setting, MainWindow);
}

// A patch picked while a user illuminant that colours cannot be calculated
// under is ticked: the other condition's values and curve are shown, that
// condition's column stays empty, and why is said once.
void TestMainWindowExport::unusableIlluminantHidesNoOtherCondition()
{
    // The window's own conditions and the illuminant, which it shows after
    // the user-illuminant dialog closed.
    KeepUnusableIlluminant(m_model->GetMeasureConditionSetting(MainWindow).MeasureConditionFlag);
    Ui_MainWindow* ui = m_window->GetForm();
    ui->actionSettingUserIlluminant->trigger();
    QCOMPARE(m_watcher->dialogs, QStringList { "User Illuminant Setting" });
    QTreeWidgetItem* row = StoreMeasurement(QStringLiteral("Proof A"));
    QVERIFY(row);
    ui->treeDesignation->setCurrentItem(row);
    m_window->SelectPatch(0, 0, 0);
    m_window->SelectPatch(0, 0, 1);
    QTreeWidget* data = ui->treeMeasureData;
    const int conditions =
        GetMeasureConditionIndexList(m_model->GetMeasureConditionSetting(MainWindow).MeasureConditionFlag).size();
    QVERIFY(conditions >= 2);
    QCOMPARE(data->columnCount(), 1 + conditions);
    QCOMPARE(data->headerItem()->text(conditions), QStringLiteral("Value(Lamp)"));
    QTreeWidgetItem* lab = data->topLevelItem(MeasurementDataTopColorSpace)->child(0);
    for (int column = 1; column < conditions; ++column) {
        bool number = false;
        lab->child(0)->text(column).toDouble(&number);
        QVERIFY2(number, qPrintable(lab->child(0)->text(column)));
    }
    QCOMPARE(lab->child(0)->text(conditions), QStringLiteral("---"));
    QCOMPARE(m_window->GetSpectrumChart()->series().size(), conditions - 1);
    QCOMPARE(m_watcher->boxes, QStringList { m_model->ErrorMessageText(MessageIlluminantUnusable) });
    QVERIFY(m_watcher->boxes.first().contains(QStringLiteral("\"Lamp\"")));
}

// An export by hand whose user illuminant cannot be calculated: the files of
// the other conditions are written, and the box names them, and the one not
// written with its cause - not a bare "Failed to save the file."
void TestMainWindowExport::exportSaysWhatWasWrittenAndWhatNot()
{
    KeepUnusableIlluminant(GetMeasureConditionFlag(MeasureConditionM0) | GetMeasureConditionFlag(MeasureConditionM1)
                           | GetMeasureConditionFlag(MeasureConditionM2));
    QTreeWidgetItem* row = StoreMeasurement(QStringLiteral("Proof A"));
    QVERIFY(row);
    m_window->GetForm()->treeDesignation->setCurrentItem(row);
    AnswerSaveDialog(QStringLiteral("run.csv"), QStringLiteral("csv File (*.csv)"));
    m_window->GetForm()->actionFileSaveMeasureData->trigger();
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files, QDir::Name),
             (QStringList { "run_M0.csv", "run_M1.csv", "run_M2.csv" }));
    QTRY_COMPARE(m_watcher->boxes.size(), 2);
    QCOMPARE(m_watcher->boxes.at(0), m_model->ErrorMessageText(MessageIlluminantUnusable));
    const QString failed = QDir::toNativeSeparators(m_dir.filePath("run_Lamp.csv"))
        + QStringLiteral(": colours cannot be calculated under the user illuminant \"Lamp\"");
    QStringList written;
    for (const char* name : { "run_M0.csv", "run_M1.csv", "run_M2.csv" })
        written << QDir::toNativeSeparators(m_dir.filePath(QLatin1String(name)));
    QCOMPARE(m_watcher->boxes.at(1), GetErrorData(MessageExportPartlyWritten).message.arg(failed, written.join('\n')));
}

QTEST_MAIN(TestMainWindowExport)
#include "tst_mainwindowexport.moc"
