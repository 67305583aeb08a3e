// The main window's data list and the tabs showing its rows: the store mirrored, renames, ticks, deleted or bad rows.
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTreeWidget>
#include <QtTest>
#include <QtCharts/QChart>

#include "CDocumentData.h"
#include "MainWindowTestSupport.h"
#include "MessageTables.h"
#include "Vocabulary.h"
#include "ui_MainWindow.h"

class TestMainWindowDataList : public MainWindowTest
{
    Q_OBJECT

private slots:
    void dataListMirrorsTheStore();
    void deletedMeasurementLeavesTheTabs_data();
    void deletedMeasurementLeavesTheTabs();
    void renameRejectedByTheModelIsUndone();
    void startupConnectionInsideAnOpenBox();
    void measurementNameNoFileCanCarryIsRefused();
    void tickWithTooManyPagesIsRefused();
    void tickNobodyConfirmsIsUndoneAndReported();
    void patchOfTheSecondPage();
    void unreadableDocumentIsNamed_data();
    void unreadableDocumentIsNamed();
};

void TestMainWindowDataList::dataListMirrorsTheStore()
{
    Ui_MainWindow* ui = m_window->GetForm();
    tChartDefinitionDataSheets chart = MakeChart(QStringLiteral("Proof"), 2);
    QCOMPARE(m_model->CreateDesignationChart(chart), 0);
    FreeChart(chart);
    QTreeWidgetItem* row = ChartRow(QStringLiteral("Proof"));
    QVERIFY(row);
    QCOMPARE(ui->treeDesignation->currentItem(), row);
    QCOMPARE(row->text(2), QStringLiteral("8"));
    QCOMPARE(row->checkState(0), Qt::Unchecked);
    QCOMPARE(ui->pushChartLayoutPage->text(), QStringLiteral("1 / 2"));
    QVERIFY(ui->pushChartLayoutPage->menu());

    // Rename through the row: the store renames, the row keeps the new name.
    row->setText(0, QStringLiteral("Proof A"));
    QCOMPARE(ChartRow(QStringLiteral("Proof A")), row);
    int found = 0;
    for (const tChartDesigData& record : m_model->GetDesignationChart())
        found += record.Name == QStringLiteral("Proof A");
    QCOMPARE(found, 1);

    // A re-read of the store gives the same rows.
    QCOMPARE(m_model->ReadChart(), 0);
    QVERIFY(ChartRow(QStringLiteral("Proof A")));
    QCOMPARE(ui->treeDesignation->topLevelItemCount(), 1);

    // Delete, answering Yes.
    m_watcher->answer = QMessageBox::Yes;
    ui->treeDesignation->clearSelection();
    ChartRow(QStringLiteral("Proof A"))->setSelected(true);
    m_window->actionDeleteDesignationTriggered();
    QCOMPARE(ui->treeDesignation->topLevelItemCount(), 0);
    QVERIFY(m_model->GetDesignationChart().isEmpty());
    QCOMPARE(ui->treeRecognition->currentItem(), ui->treeRecognition->topLevelItem(0));
}

void TestMainWindowDataList::deletedMeasurementLeavesTheTabs_data()
{
    // How many measurements the chart has; the last one is shown and deleted.
    QTest::addColumn<int>("measurements");
    QTest::newRow("the chart's only measurement") << 1;
    QTest::newRow("one of the chart's two measurements") << 2;
}

void TestMainWindowDataList::deletedMeasurementLeavesTheTabs()
{
    // A measurement shown with a patch picked, then deleted from the data
    // list: nothing of it stays on the tabs, in the values or the spectral
    // graph; another measurement of the chart takes its place when there is one.
    QFETCH(int, measurements);
    Ui_MainWindow* ui = m_window->GetForm();
    SelectTwoPageMeasurement();
    QTreeWidgetItem* chartRow = ui->treeDesignation->currentItem()->parent();
    QVERIFY(chartRow);
    for (int i = 1; i < measurements; ++i)
        AddTwoPageMeasurement(chartRow);
    QTRY_COMPARE(chartRow->childCount(), measurements);
    QTreeWidgetItem* row = chartRow->child(measurements - 1);
    ui->treeDesignation->setCurrentItem(row);
    const int deletedID = row->data(0, Qt::UserRole).toInt();
    QCOMPARE(ShownPoints(ui->graphicsViewMeasuredPoint), 4);
    m_window->SelectPatch(0, 0, 1);
    QVERIFY(!m_window->GetSpectrumChart()->series().isEmpty());

    m_watcher->answer = QMessageBox::Yes;
    ui->treeDesignation->clearSelection();
    row->setSelected(true);
    m_window->actionDeleteDesignationTriggered();

    int fileID = 0;
    DataType type = DataTypeRecognitionMeasure;
    m_model->GetSelectFileID(&fileID, &type);
    QVERIFY(!(type == DataTypeDesignationMeasure && fileID == deletedID));
    QVERIFY(m_window->GetSpectrumChart()->series().isEmpty());
    // The values' tree holds no value column and shows no row.
    QCOMPARE(ui->treeMeasureData->columnCount(), 1);
    for (int i = 0; i < ui->treeMeasureData->topLevelItemCount(); ++i)
        QVERIFY(ui->treeMeasureData->topLevelItem(i)->isHidden());
    QVERIFY(!ui->actionFileSaveMeasureData->isEnabled() || measurements == 2);
    if (measurements == 1) {
        QCOMPARE(ShownPoints(ui->graphicsViewMeasuredPoint), 0);
        QVERIFY(ui->graphicsViewChartLayout->scene()->items().isEmpty());
        QVERIFY(!ui->pushMeasuredPointModifyPatch->isEnabled());
    } else {
        QTreeWidgetItem* current = ui->treeDesignation->currentItem();
        QVERIFY(current && current->parent());
        QVERIFY(current->data(0, Qt::UserRole).toInt() != deletedID);
        QCOMPARE(ShownPoints(ui->graphicsViewMeasuredPoint), 4);
    }
}

void TestMainWindowDataList::renameRejectedByTheModelIsUndone()
{
    tChartDefinitionDataSheets chart = MakeChart(QStringLiteral("Keep"), 1);
    QCOMPARE(m_model->CreateDesignationChart(chart), 0);
    FreeChart(chart);
    QTreeWidgetItem* row = ChartRow(QStringLiteral("Keep"));
    QVERIFY(row);
    row->setText(0, QString(101, QLatin1Char('x')));
    QCOMPARE(row->text(0), QStringLiteral("Keep"));
    QVERIFY(m_watcher->boxes.contains(QStringLiteral("The length of item name is out of range.")));
    row->setText(0, QStringLiteral("Bad*Name"));
    QCOMPARE(row->text(0), QStringLiteral("Keep"));
    QVERIFY(m_watcher->boxes.contains(QStringLiteral("Unusable character is included.")));
}

namespace {

// Starts the window's start-up connection from the event loop of the first
// message box shown, as its timer does when it falls due while a box is
// open on a loaded machine.
class StartInsideTheFirstBox : public QObject
{
public:
    explicit StartInsideTheFirstBox(QObject* window) : m_window(window) {}
    bool started = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!started && event->type() == QEvent::Show && qobject_cast<QMessageBox*>(watched)) {
            started = true;
            QTimer::singleShot(0, m_window, SLOT(StartupConnection()));
        }
        return false;
    }

private:
    QObject* m_window;
};

} // namespace

void TestMainWindowDataList::startupConnectionInsideAnOpenBox()
{
    // The start-up connection runs inside an open message box and fails
    // there: its failure box and the connection dialog come and go inside
    // the first box, and everything returns once each box is answered (the
    // failure's wait once used to wait for the outer box, and hung).
    tChartDefinitionDataSheets chart = MakeChart(QStringLiteral("Keep"), 1);
    QCOMPARE(m_model->CreateDesignationChart(chart), 0);
    FreeChart(chart);
    QTreeWidgetItem* row = ChartRow(QStringLiteral("Keep"));
    QVERIFY(row);
    StartInsideTheFirstBox starter(m_window);
    qApp->installEventFilter(&starter);
    row->setText(0, QStringLiteral("Bad*Name"));
    qApp->removeEventFilter(&starter);
    QVERIFY(starter.started);
    QCOMPARE(row->text(0), QStringLiteral("Keep"));
    // The rename's box, the connection's failure inside it, then its dialog.
    QCOMPARE(m_watcher->boxes, QStringList({ QStringLiteral("Unusable character is included."), GetErrorData(4).message }));
    QCOMPARE(m_watcher->dialogs, QStringList({ QStringLiteral("Instrument Connection Settings") }));
    QVERIFY(!m_model->GetVR8ConnectStatus());
}

void TestMainWindowDataList::measurementNameNoFileCanCarryIsRefused()
{
    // A measurement is exported under its name: 90 kana are 270 bytes, more
    // than a file name can have, and refused at Edit Name; 40 are not.
    SelectTwoPageMeasurement();
    QTreeWidgetItem* row = m_window->GetForm()->treeDesignation->currentItem();
    QVERIFY(row && row->parent());
    const int fileID = row->data(0, Qt::UserRole).toInt();
    const QString before = row->text(0);
    const auto storedName = [&]() {
        for (const tChartDesigMeasureData& record : m_model->GetDocumentData()->GetDesignationMeasure())
            if (record.FileID == fileID)
                return record.Name;
        return QString();
    };

    // The boxes that name the name refused (a start-up box may come among them).
    const auto refusals = [&]() {
        QStringList found;
        for (const QString& box : m_watcher->boxes)
            if (box.contains(QStringLiteral("a file name can have at most 255 bytes")))
                found << box;
        return found;
    };
    const QString tooLong(90, QChar(0x3042));
    row->setText(0, tooLong);
    QTRY_COMPARE(refusals().size(), 1);
    QVERIFY2(refusals().first().contains(tooLong + QStringLiteral("_")), qPrintable(refusals().first()));
    QCOMPARE(row->text(0), before);
    QCOMPARE(storedName(), before);

    const QString fits(40, QChar(0x3042));
    row->setText(0, fits);
    QCOMPARE(storedName(), fits);
    QCOMPARE(refusals().size(), 1);
}

void TestMainWindowDataList::tickWithTooManyPagesIsRefused()
{
    tChartDefinitionDataSheets chart = MakeChart(QStringLiteral("Long"), 101);
    QCOMPARE(m_model->CreateDesignationChart(chart), 0);
    FreeChart(chart);
    QTreeWidgetItem* row = ChartRow(QStringLiteral("Long"));
    QVERIFY(row);
    row->setCheckState(0, Qt::Checked);
    QCOMPARE(row->checkState(0), Qt::Unchecked);
    QCOMPARE(m_watcher->boxes,
             QStringList { QStringLiteral("The chart is too many pages. If you want register job, please be less "
                                          "than 100 pages.") });
}

void TestMainWindowDataList::tickNobodyConfirmsIsUndoneAndReported()
{
    tChartDefinitionDataSheets chart = MakeChart(QStringLiteral("Job"), 1);
    QCOMPARE(m_model->CreateDesignationChart(chart), 0);
    FreeChart(chart);
    QTreeWidgetItem* row = ChartRow(QStringLiteral("Job"));
    QVERIFY(row);
    // Not connected: the VR-8 takes no job; the tick goes and the user is told.
    row->setCheckState(0, Qt::Checked);
    QCOMPARE(row->checkState(0), Qt::Unchecked);
    QVERIFY(m_watcher->boxes.contains(QStringLiteral("Failed to register Job.")));
    for (const tChartDesigData& record : m_model->GetDesignationChart())
        QCOMPARE(record.JobID, 0u);
}

void TestMainWindowDataList::patchOfTheSecondPage()
{
    Ui_MainWindow* ui = m_window->GetForm();
    SelectTwoPageMeasurement();
    QMenu* pages = ui->pushChartLayoutPage->menu();
    QVERIFY(pages);
    QCOMPARE(pages->actions().size(), 2);
    pages->actions().at(1)->trigger();
    QCOMPARE(ui->pushChartLayoutPage->text(), QStringLiteral("2 / 2"));

    m_window->SelectPatch(0, 0, 1);
    QTreeWidgetItem* id = ui->treeMeasureData->topLevelItem(0);
    QVERIFY(id && id->child(0));
    QCOMPARE(id->text(1), QStringLiteral("102"));
    QCOMPARE(id->child(0)->text(1).split(QRegularExpression(QStringLiteral("[^0-9.]+")), Qt::SkipEmptyParts),
             (QStringList{ "60.00", "195.00", "30.00" }));
    QVERIFY(!m_window->GetSpectrumChart()->series().isEmpty());

    // Back on the first page, its own patch.
    pages->actions().at(0)->trigger();
    m_window->SelectPatch(0, 0, 1);
    QCOMPARE(ui->treeMeasureData->topLevelItem(0)->text(1), QStringLiteral("2"));
}

void TestMainWindowDataList::unreadableDocumentIsNamed_data()
{
    // The row selected and how much of its file is left; the store listed
    // the file whole, then it was cut short.
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("half");
    QTest::newRow("designation measurement, 8 bytes short") << int(DataTypeDesignationMeasure) << false;
    QTest::newRow("designation measurement, cut to half") << int(DataTypeDesignationMeasure) << true;
    QTest::newRow("recognition measurement, 8 bytes short") << int(DataTypeRecognitionMeasure) << false;
    QTest::newRow("recognition measurement, cut to half") << int(DataTypeRecognitionMeasure) << true;
    QTest::newRow("designation chart, cut to half") << int(DataTypeDesignationChart) << true;
}

void TestMainWindowDataList::unreadableDocumentIsNamed()
{
    QFETCH(int, type);
    QFETCH(bool, half);
    Ui_MainWindow* ui = m_window->GetForm();
    SelectTwoPageMeasurement();
    QTreeWidgetItem* measureRow = ui->treeDesignation->currentItem();
    QVERIFY(measureRow && measureRow->parent());
    QTreeWidgetItem* chartRow = measureRow->parent();
    const int chartID = chartRow->data(0, Qt::UserRole).toInt();
    const int measureID = measureRow->data(0, Qt::UserRole).toInt();
    QVERIFY(ui->actionFileSaveMeasureData->isEnabled());

    tChartDefinitionDataSheets chart = MakeChart(QStringLiteral("Recognised"), 1);
    tMeasurementDataSheets measure;
    measure.SheetCount = 1;
    measure.Sheets = new tMeasurementData[1]();
    measure.Sheets[0].Page = 1;
    measure.Sheets[0].PatchCount = 4;
    measure.Sheets[0].MeasuredCount = 4;
    measure.Sheets[0].MeasureData = new tMeasurementData::tMeasureData[4]();
    for (int i = 0; i < 4; ++i) {
        measure.Sheets[0].MeasureData[i].Row = i / 2;
        measure.Sheets[0].MeasureData[i].Column = i % 2;
    }
    int recognitionID = 0;
    QCOMPARE(m_model->GetDocumentData()->CreateRecognitionMeasure(recognitionID, chart, measure), 0);
    FreeChart(chart);
    FreeMeasure(measure);
    QTreeWidgetItem* recognitionRow = nullptr;
    QTRY_VERIFY((recognitionRow = ui->treeRecognition->topLevelItem(ui->treeRecognition->topLevelItemCount() - 1))
                && recognitionRow->data(0, Qt::UserRole).toInt() == recognitionID);

    const int fileID = type == DataTypeDesignationMeasure ? measureID
        : type == DataTypeRecognitionMeasure              ? recognitionID
                                                          : chartID;
    const QString path = m_model->GetDocumentFilePath(DataType(type), fileID, chartID);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    const QByteArray whole = file.readAll();
    // The store is kept from one test to the next: the file is whole again
    // after this one.
    const auto restore = qScopeGuard([&] {
        file.resize(0);
        file.seek(0);
        file.write(whole);
        file.close();
    });
    QVERIFY(file.resize(half ? whole.size() / 2 : whole.size() - 8));
    file.flush();

    // Away from the row, then onto it again: it cannot be read, nothing of
    // it is shown, it cannot be saved, and one box names its file.  (Only
    // that box is counted: the window's automatic VR-8 connection may still
    // report its own failure meanwhile.)
    const QString named = GetErrorData(MessageDocumentUnreadable).message.arg(QDir::toNativeSeparators(path));
    ui->treeRecognition->setCurrentItem(ui->treeRecognition->topLevelItem(0));
    const int boxes = m_watcher->boxes.count(named);
    if (type == DataTypeRecognitionMeasure)
        ui->treeRecognition->setCurrentItem(recognitionRow);
    else
        ui->treeDesignation->setCurrentItem(type == DataTypeDesignationMeasure ? measureRow : chartRow);
    QTRY_COMPARE(m_watcher->boxes.count(named), boxes + 1);
    QVERIFY(!ui->actionFileSaveMeasureData->isEnabled());
    QCOMPARE(ShownPoints(ui->graphicsViewMeasuredPoint), 0);
    QTest::qWait(100);
    QCOMPARE(m_watcher->boxes.count(named), boxes + 1);
}

QTEST_MAIN(TestMainWindowDataList)
#include "tst_mainwindow_datalist.moc"
