// CVCMainWindow: the data list dock: its rows, selection, ticks, renames, menus and deletes.

#include "CVCMainWindow.h"

#include "ui_MainWindow.h"

#include "CVCChartGraphicsView.h"
#include "CVCMeasuredPointGraphicsView.h"
#include "MeasurementDataTree.h"
#include "WindowHelpers.h"

#include "MessageTables.h"
#include "VR8SDK.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QMessageBox>
#include <QThread>
#include <QTreeWidget>

namespace {

// The pink of a measurement that does not cover its whole chart.
const QColor kIncompleteColor(239, 182, 197, 255);

// The largest chart whose job the VR-8 accepts, in sheets.
constexpr int kJobSheetLimit = 100;

// Gives 0 for no item and for a row whose UserRole holds no number. The fixed first row of the
// recognition tree counts as 0 too, which is why callers test for an ID above 0 before they
// rename, delete or register.
int FileIDOf(const QTreeWidgetItem* item)
{
    if (!item)
        return 0;
    bool ok = false;
    const int id = item->data(0, Qt::UserRole).toInt(&ok);
    return ok ? id : 0;
}

// The name a row showed before the user edited it.
constexpr int kStoredNameRole = Qt::UserRole + 1;

// Makes a change to the tree without its signals (the columns are fitted
// afterwards).
template <typename Change>
void ChangeTreeQuietly(QTreeWidget* tree, Change change)
{
    // Only signals sent by the tree widget itself are held back, and the blocker restores the
    // former state when it goes out of scope, so calls may be nested.
    const QSignalBlocker blocker(tree);
    change();
}

} // namespace

// ---- data list -----------------------------------------------------------------------------------------

void CVCMainWindow::SetItemTexts(QTreeWidgetItem* item, const QString& name, const QString& date, int patches,
                                 int diameter) const
{
    // The order here is the column order of both trees: name, date, patches, diameter. Hiding
    // columns and colouring rows rely on the same four positions.
    const QString texts[4] = { name, date, QString::number(patches),
                               GetMeasurementDiameterString(unsigned(diameter)) };
    // Each setText on a row already in a tree raises itemChanged, so unchanged texts are left
    // alone. Callers that update a shown row still wrap this call in ChangeTreeQuietly, or the
    // handler would take the new name for a user's edit.
    for (int column = 0; column < 4; ++column) {
        if (item->text(column) != texts[column])
            item->setText(column, texts[column]);
    }
    // Kept beside the visible text so that WriteBackName can undo a refused rename and the
    // handlers can tell a rename from other changes.
    item->setData(0, kStoredNameRole, name);
}

QTreeWidgetItem* CVCMainWindow::CreateDesignationChartItem(const tChartDesigData& data) const
{
    auto* item = new QTreeWidgetItem();
    item->setData(0, Qt::UserRole, data.FileID);
    SetItemTexts(item, data.Name, data.Date, data.PatchCount, data.MeasurementDiameter);
    // The tick stands for a registered job: any JobID other than 0 shows as checked. Measurement
    // rows get no check state and so no box.
    item->setCheckState(0, data.JobID != 0 ? Qt::Checked : Qt::Unchecked);
    return item;
}

QTreeWidgetItem* CVCMainWindow::CreateDesignationMeasureItem(const tChartDesigMeasureData& data,
                                                            bool incomplete) const
{
    auto* item = new QTreeWidgetItem();
    item->setData(0, Qt::UserRole, data.FileID);
    SetItemTexts(item, data.Name, data.Date, data.MeasuredCount, data.MeasurementDiameter);
    // The caller decides what incomplete means, since this method sees the measurement but not the
    // patch count of its chart.
    if (incomplete)
        SetItemBackColor(item);
    return item;
}

QTreeWidgetItem* CVCMainWindow::CreateRecognitionMeasureItem(const tChartRecogData& data, bool incomplete) const
{
    auto* item = new QTreeWidgetItem();
    item->setData(0, Qt::UserRole, data.FileID);
    SetItemTexts(item, data.Name, data.Date, data.MeasuredCount, data.MeasurementDiameter);
    if (incomplete)
        SetItemBackColor(item);
    return item;
}

void CVCMainWindow::SetItemBackColor(QTreeWidgetItem* item) const
{
    for (int column = 0; column < 4; ++column)
        item->setBackground(column, QBrush(kIncompleteColor));
}

bool CVCMainWindow::IsRowIncomplete(const tChartRecogData& data)
{
    // A measurement with no patches is incomplete without asking the model; the model's answer
    // counts only for the others.
    return data.MeasuredCount == 0 || m_model->IsDesignationMeasureNotCompete(data.FileID);
}

bool CVCMainWindow::IstDesignationMeasureItemMeasNotComplete(int chartFileID, int measureFileID)
{
    // Compares the chart's patch count with the measured count: 96 measured of 100 gives true, 100
    // of 100 gives false. An unknown chart or measurement also gives false, so its row keeps its
    // colour.
    const tChartDesigData* chart = FindDesignationChartRecord(chartFileID);
    if (!chart)
        return false;
    for (const tChartDesigMeasureData& measure : m_model->GetDesignationMeasure()) {
        if (measure.FileID == measureFileID)
            return chart->PatchCount != measure.MeasuredCount;
    }
    return false;
}

// Returns a pointer to the model's own record, not a copy: CheckOffDesigChartFromFileID clears
// JobID through it. Look it up again after a call that may change the model's list instead of
// keeping the pointer.
tChartDesigData* CVCMainWindow::FindDesignationChartRecord(int fileID)
{
    for (tChartDesigData& chart : m_model->GetDesignationChart()) {
        if (chart.FileID == fileID)
            return &chart;
    }
    return nullptr;
}

void CVCMainWindow::SetComponentsDataListDesignationColumn(const tSetting::DisplayDatalistColumn& column)
{
    QTreeWidget* tree = m_ui->treeDesignation;
    // The settings name what to show while Qt asks what to hide, hence the negation. Column 0, the
    // name, has no switch and stays visible.
    tree->setColumnHidden(1, !column.Date);
    tree->setColumnHidden(2, !column.NumberPatches);
    tree->setColumnHidden(3, !column.MeasureArea);
    FitDataListColumns(tree);
}

void CVCMainWindow::SetComponentsDataListRecognitionColumn(const tSetting::DisplayDatalistColumn& column)
{
    QTreeWidget* tree = m_ui->treeRecognition;
    tree->setColumnHidden(1, !column.Date);
    tree->setColumnHidden(2, !column.NumberPatches);
    tree->setColumnHidden(3, !column.MeasureArea);
    FitDataListColumns(tree);
}

void CVCMainWindow::FitDataListColumns(QTreeWidget* tree)
{
    // The columns are fitted before the dock is widened, as the room that is lacking depends on
    // their new widths.
    ResizeColumnToContents(tree);
    // Rows added or renamed while the window is open keep their names and
    // dates whole: the list takes the room it lacks, as far as the window
    // has it (the right-hand column keeping what its titles and a patch's
    // values need); beyond that the names give way.
    if (m_shown)
        WidenDockForColumns(this, m_ui->dockDataList, tree, 2, m_ui->dockMeasureSetting,
                            [this] { return RightDockLeast(); });
}

void CVCMainWindow::UpdateDatalistColumn(Setting::DisplayDatalistColumn column)
{
    SetComponentsDataListDesignationColumn(column);
    SetComponentsDataListRecognitionColumn(column);
}

void CVCMainWindow::ReadDesignationChartFinished(QList<ChartDesigData> charts, QList<ChartDesigMeasureData> measures)
{
    QTreeWidget* tree = m_ui->treeDesignation;
    SetComponentsDataListDesignationColumn(m_model->GetSetting().DisplayColumn);
    // Held to the end of the method: clearing the tree drops its current row, and the selection
    // handler must not run on a half-filled list.
    const QSignalBlocker blocker(tree);
    tree->clear();
    // Both maps are keyed by the chart's file ID, so each measurement finds its parent row and the
    // patch count it is compared with without searching the tree.
    QHash<int, QTreeWidgetItem*> rows;
    QHash<int, int> patchCounts;
    for (const tChartDesigData& chart : charts) {
        QTreeWidgetItem* item = CreateDesignationChartItem(chart);
        tree->addTopLevelItem(item);
        rows.insert(chart.FileID, item);
        patchCounts.insert(chart.FileID, chart.PatchCount);
    }
    for (const tChartDesigMeasureData& measure : measures) {
        QTreeWidgetItem* parent = rows.value(measure.ChartFileID);
        // The store lists a measurement only under a chart it has; one whose
        // chart is missing has nowhere to be shown and is left out.
        if (!parent)
            continue;
        // Worked out from the lists passed in, not from the model: a chart of 50 patches with 48
        // measured gets a coloured row.
        const bool incomplete = patchCounts.value(measure.ChartFileID) != measure.MeasuredCount;
        parent->addChild(CreateDesignationMeasureItem(measure, incomplete));
    }
    m_treeUpdating = true;
    tree->collapseAll();
    m_treeUpdating = false;
    FitDataListColumns(tree);
    // The rebuilt tree has no current row yet, and with its signals blocked no handler has
    // switched the button off.
    m_ui->pushEditChart->setEnabled(false);
}

void CVCMainWindow::ReadRecognitionMeasureFinished(QList<ChartRecogData> measures)
{
    QTreeWidget* tree = m_ui->treeRecognition;
    SetComponentsDataListRecognitionColumn(m_model->GetSetting().DisplayColumn);
    {
        const QSignalBlocker blocker(tree);
        // Row 0 is the fixed row and is kept. Counting down keeps the remaining indexes valid
        // while rows are taken out; a taken row no longer belongs to the tree and must be deleted
        // here.
        for (int i = tree->topLevelItemCount() - 1; i >= 1; --i)
            delete tree->takeTopLevelItem(i);
        for (const tChartRecogData& measure : measures)
            tree->addTopLevelItem(CreateRecognitionMeasureItem(measure, IsRowIncomplete(measure)));
    }
    FitDataListColumns(tree);
    // Setting the current row raises a signal only when it really changes. Dropping it first makes
    // the fixed row a change even if it was current before, so the tabs are reset. The blocker
    // above has ended by now, so the handler hears it.
    tree->setCurrentItem(nullptr);
    tree->setCurrentItem(tree->topLevelItem(0));
}

void CVCMainWindow::CreateDesignationChartFinished(ChartDesigData* data)
{
    if (!data)
        return;
    QTreeWidget* tree = m_ui->treeDesignation;
    QTreeWidgetItem* item = CreateDesignationChartItem(*data);
    // Added quietly and made current at the end of the method, by which time the columns are
    // fitted and the model has the new chart selected.
    ChangeTreeQuietly(tree, [&] { tree->addTopLevelItem(item); });
    FitDataListColumns(tree);
    m_model->SetSelectFileID(DataTypeDesignationChart, data->FileID, 0);
    tree->setCurrentItem(item);
}

void CVCMainWindow::UpdateDesignationChartFinished(ChartDesigData* data)
{
    QTreeWidget* tree = m_ui->treeDesignation;
    QTreeWidgetItem* current = tree->currentItem();
    if (!current || !data)
        return;
    // Dropping the current row below runs handlers before the values are used, so they are taken
    // from the caller's record first.
    const tChartDesigData record = *data;
    // Without this, setting the same row again at the end would be no change and the chart would
    // not be loaded anew. If a measurement was current, its chart becomes current instead.
    tree->setCurrentItem(nullptr);
    QTreeWidgetItem* chartRow = current->parent() ? current->parent() : current;
    ChangeTreeQuietly(tree, [&] {
        SetItemTexts(chartRow, record.Name, record.Date, record.PatchCount, record.MeasurementDiameter);
    });
    FitDataListColumns(tree);
    tree->setCurrentItem(chartRow);
}

void CVCMainWindow::CreateDesignationMeasureFinished(ChartDesigMeasureData* data)
{
    QTreeWidget* tree = m_ui->treeDesignation;
    QTreeWidgetItem* current = tree->currentItem();
    if (!current || !data)
        return;
    // The new row goes under the chart that is current or whose measurement is current; the
    // record's own chart ID is not looked at. The current row must therefore still be in the right
    // chart when this is called.
    QTreeWidgetItem* parent = current->parent() ? current->parent() : current;
    // Not coloured yet: MeasurementFinished and SetDesignationMeasureItemBackColor compare the
    // counts and add the colour later.
    QTreeWidgetItem* item = CreateDesignationMeasureItem(*data, false);
    ChangeTreeQuietly(tree, [&] { parent->addChild(item); });
    FitDataListColumns(tree);
    parent->setExpanded(true);
    // The row highlighted is the current one, which Export, Save, Delete and
    // Edit Name act on.  In a run the model has the new measurement selected
    // already and goes on with its next sheet: it is made current quietly,
    // so that nothing is read over the run's own.
    if (m_measuring) {
        ChangeTreeQuietly(tree, [&] { tree->setCurrentItem(item); });
        // Tells MeasurementFinished that this row became current without its handler, so that it
        // calls the handler itself once the run is over.
        m_quietlyCurrentMeasureID = data->FileID;
    } else {
        tree->clearSelection();
        item->setSelected(true);
    }
    ClearMeasuredPatchCount();
}

void CVCMainWindow::UpdateDesignationMeasureFinished(ChartDesigMeasureData* data)
{
    QTreeWidget* tree = m_ui->treeDesignation;
    QTreeWidgetItem* current = tree->currentItem();
    if (!current || !data)
        return;
    QTreeWidgetItem* parent = current->parent() ? current->parent() : current;
    // Only the measurements of the current chart are searched, by file ID. If none matches,
    // nothing changes.
    for (int i = 0; i < parent->childCount(); ++i) {
        QTreeWidgetItem* child = parent->child(i);
        if (FileIDOf(child) != data->FileID)
            continue;
        // The texts and the current row change in one quiet step: the new name must not look like
        // a rename, and the run's own data must not be read over.
        ChangeTreeQuietly(tree, [&] {
            SetItemTexts(child, data->Name, data->Date, data->MeasuredCount, data->MeasurementDiameter);
            if (m_measuring) {
                tree->setCurrentItem(child);
                m_quietlyCurrentMeasureID = data->FileID;
            }
        });
        FitDataListColumns(tree);
        if (!m_measuring)
            child->setSelected(true);
        break;
    }
}

void CVCMainWindow::CreateRecognitionMeasureFinished(ChartRecogData* data)
{
    if (!data)
        return;
    QTreeWidget* tree = m_ui->treeRecognition;
    QTreeWidgetItem* item = CreateRecognitionMeasureItem(*data, IsRowIncomplete(*data));
    // The row is added without signals, then made current with them, so the selection handler
    // loads the measurement once, after the columns are fitted.
    ChangeTreeQuietly(tree, [&] { tree->addTopLevelItem(item); });
    FitDataListColumns(tree);
    tree->clearSelection();
    item->setSelected(true);
    tree->setCurrentItem(item);
    ClearMeasuredPatchCount();
}

void CVCMainWindow::UpdateRecognitionMeasureFinished(ChartRecogData* data)
{
    QTreeWidget* tree = m_ui->treeRecognition;
    QTreeWidgetItem* current = tree->currentItem();
    // The update goes to the current row without comparing its ID with the record's. The test only
    // keeps the fixed row, with ID 0, from being overwritten.
    if (!current || !data || FileIDOf(current) <= 0)
        return;
    ChangeTreeQuietly(tree, [&] {
        SetItemTexts(current, data->Name, data->Date, data->MeasuredCount, data->MeasurementDiameter);
    });
    FitDataListColumns(tree);
    tree->setCurrentItem(current);
}

void CVCMainWindow::ResetPatchSelection()
{
    // With m_patchSelected at 0 the handlers of the measuring-conditions dock stop selecting a
    // patch again, so the zeros in the other three are not used as a position.
    m_patchSelected = 0;
    m_patchArea = 0;
    m_patchRow = 0;
    m_patchColumn = 0;
}

void CVCMainWindow::ClearSelectPatchData()
{
    ResetPatchSelection();
    ClearComponentsMeasurementData(m_ui->treeMeasureData);
    ClearSpectrumGraph(false);
}

void CVCMainWindow::ShowChartPage(const tChartDefinitionDataSheets& chart, int sheetIndex)
{
    // The index counts from 0 while a sheet's Page counts from 1, so callers subtract one: page 3
    // is index 2. A Page of 0 gives -1 and nothing is drawn.
    if (!chart.Sheets || sheetIndex < 0 || sheetIndex >= chart.SheetCount)
        return;
    const tChartDefinitionData& sheet = chart.Sheets[sheetIndex];
    m_ui->graphicsViewChartLayout->SetChart(sheet, 0, 0, 0, nullptr);
    // The barcode belongs to the sheet set just before, so its coordinate comes after SetChart.
    if (chart.Barcode == 1)
        m_ui->graphicsViewChartLayout->SetBarcode(sheet.BarcodeCoordinate);
}

void CVCMainWindow::treeDesignationCurrentItemChanged(QTreeWidgetItem* current)
{
    // Without a current row only the two commands are switched off; the drawings stay, and whoever
    // dropped the row has to see to them.
    if (!current) {
        m_ui->pushEditChart->setEnabled(false);
        m_ui->actionFileSaveMeasureData->setEnabled(false);
        return;
    }
    m_model->SetSelectDataState(CModel::SELECT_DATASTATE_CHART);
    m_ui->pushEditChart->setEnabled(true);
    // Old drawings and patch values go before anything is loaded, so a failed load cannot leave
    // the former chart beside the new row.
    m_ui->graphicsViewChartLayout->Reset();
    m_ui->graphicsViewMeasuredPoint->Reset();
    m_ui->pushMeasuredPointModifyPatch->setEnabled(false);
    ClearSelectPatchData();
    {
        // Only one of the two trees has a current row at a time. The other is cleared with its
        // signals blocked, or its handler would run for the missing row in the middle of this one.
        const QSignalBlocker blocker(m_ui->treeRecognition);
        m_ui->treeRecognition->clearSelection();
        m_ui->treeRecognition->setCurrentItem(nullptr);
    }

    if (QTreeWidgetItem* parent = current->parent()) {
        const int chartID = FileIDOf(parent);
        const int measureID = FileIDOf(current);
        tChartDefinitionDataSheets* chart = nullptr;
        tMeasurementDataSheets* measure = nullptr;
        // The chart must be selected before its measurement. If it fails, the measurement is not
        // tried, and chartRead later tells which of the two files to name in the message.
        const bool chartRead = FuncSucceeded(m_model->SetSelectFileID(DataTypeDesignationChart, chartID, 0));
        const bool measureRead =
            chartRead && FuncSucceeded(m_model->SetSelectFileID(DataTypeDesignationMeasure, measureID, chartID));
        if (measureRead && (chart = m_model->GetSelectChartDefinition()) != nullptr
            && FuncSucceeded(m_model->GetSelectMeasurementData(&measure)) && measure && measure->SheetCount > 0
            && measure->Sheets) {
            // A measurement need not begin on the chart's first page: if its first sheet has Page
            // 3, the chart's sheet at index 2 is drawn under it.
            const tMeasurementData& first = measure->Sheets[0];
            ShowChartPage(*chart, first.Page - 1);
            m_ui->graphicsViewChartLayout->SetPatchMeasureColor(first);
            m_ui->graphicsViewMeasuredPoint->SetMeasuredPoint(first);
            // The menus list the pages that were measured, while the total is still that of the
            // whole chart.
            const QList<int> pages = m_model->GetMeasurePages();
            SetComponentsChartCanvasChartLayoutMenu(pages, chart->SheetCount);
            SetComponentsChartCanvasMeasuredPointMenu(pages, chart->SheetCount);
            m_fitChartLayout = true;
            m_fitMeasuredPoint = true;
            m_ui->actionFileSaveMeasureData->setEnabled(true);
        } else {
            // Nothing of it is shown, and the user is told which file failed.
            m_ui->graphicsViewChartLayout->Reset();
            m_ui->graphicsViewMeasuredPoint->Reset();
            m_ui->actionFileSaveMeasureData->setEnabled(false);
            if (chartRead)
                ReportUnreadableDocument(DataTypeDesignationMeasure, measureID, chartID);
            else
                ReportUnreadableDocument(DataTypeDesignationChart, chartID, 0);
        }
        return;
    }

    // A chart row shows its first sheet without measured colours, and its menus list the chart's
    // pages, not measured ones.
    if (FuncSucceeded(m_model->SetSelectFileID(DataTypeDesignationChart, FileIDOf(current), 0))) {
        if (tChartDefinitionDataSheets* chart = m_model->GetSelectChartDefinition()) {
            ShowChartPage(*chart, 0);
            const QList<int> pages = m_model->GetChartPages();
            SetComponentsChartCanvasChartLayoutMenu(pages, chart->SheetCount);
            SetComponentsChartCanvasMeasuredPointMenu(pages, chart->SheetCount);
            m_fitChartLayout = true;
            m_fitMeasuredPoint = true;
        }
    } else {
        ReportUnreadableDocument(DataTypeDesignationChart, FileIDOf(current), 0);
    }
    // Also reached when the chart could not be read: there are no measured points to show or save
    // for a chart row in either case.
    m_ui->graphicsViewMeasuredPoint->Reset();
    m_ui->pushMeasuredPointModifyPatch->setEnabled(false);
    m_ui->actionFileSaveMeasureData->setEnabled(false);
}

void CVCMainWindow::treeRecognitionCurrentItemChanged(QTreeWidgetItem* current)
{
    if (!current) {
        m_ui->actionFileSaveMeasureData->setEnabled(false);
        return;
    }
    m_model->SetSelectDataState(CModel::SELECT_DATASTATE_RECOGNITION);
    m_ui->graphicsViewChartLayout->Reset();
    m_ui->graphicsViewMeasuredPoint->Reset();
    m_ui->pushMeasuredPointModifyPatch->setEnabled(false);
    ClearSelectPatchData();
    {
        const QSignalBlocker blocker(m_ui->treeDesignation);
        m_ui->treeDesignation->clearSelection();
        m_ui->treeDesignation->setCurrentItem(nullptr);
    }
    m_ui->pushEditChart->setEnabled(false);

    // Also the fixed row is selected in the model (file ID 0, nothing loaded),
    // so that a sheet of a chart's job selects that chart again.
    const int fileID = FileIDOf(current);
    const bool read = FuncSucceeded(m_model->SetSelectFileID(DataTypeRecognitionMeasure, fileID, 0));
    // File ID 0, the fixed row, skips loading and falls through to the empty display below without
    // an error message.
    if (read && fileID > 0) {
        tChartDefinitionDataSheets* chart = m_model->GetSelectChartDefinition();
        tMeasurementDataSheets* measure = nullptr;
        if (chart && chart->SheetCount > 0 && chart->Sheets && FuncSucceeded(m_model->GetSelectMeasurementData(&measure))
            && measure && measure->SheetCount > 0 && measure->Sheets) {
            m_ui->actionFileSaveMeasureData->setEnabled(true);
            ShowChartPage(*chart, 0);
            const QList<int> pages = m_model->GetChartPages();
            SetComponentsChartCanvasChartLayoutMenu(pages, chart->SheetCount);
            m_fitChartLayout = true;
            m_ui->graphicsViewChartLayout->SetPatchMeasureColor(measure->Sheets[0]);
            m_ui->graphicsViewMeasuredPoint->SetMeasuredPoint(measure->Sheets[0]);
            SetComponentsChartCanvasMeasuredPointMenu(pages, chart->SheetCount);
            m_fitMeasuredPoint = true;
            // A measurement that loaded leaves here; what follows is for the fixed row and for one
            // that could not be shown.
            return;
        }
    }
    m_ui->actionFileSaveMeasureData->setEnabled(false);
    // Nothing of an unreadable measurement is shown, and the user is told
    // which file failed.
    if (fileID > 0)
        ReportUnreadableDocument(DataTypeRecognitionMeasure, fileID, 0);
    // With nothing on display both tabs fall back to a single page and a zoom of 100.
    SetComponentsChartCanvasChartLayoutMenu({ 1 }, 1);
    SetComponentsChartCanvasMeasuredPointMenu({ 1 }, 1);
    m_ui->sliderChartLayoutZoom->setValue(100);
    m_ui->sliderMeasuredPointZoom->setValue(100);
}

void CVCMainWindow::ReportUnreadableDocument(DataType type, int fileID, int chartFileID)
{
    MessageBoxWith(MessageDocumentUnreadable,
                   QDir::toNativeSeparators(m_model->GetDocumentFilePath(type, fileID, chartFileID)));
}

bool CVCMainWindow::WaitSelection(QTreeWidgetItem* item)
{
    int fileID = 0;
    DataType type = DataTypeRecognitionMeasure;
    // Asks the model, not the tree, what is selected: the updates that follow name no file and go
    // to the model's selected one.
    m_model->GetSelectFileID(&fileID, &type);
    const int rowID = FileIDOf(item);
    const DataType wanted = item->parent() ? DataTypeDesignationMeasure : DataTypeDesignationChart;
    // The type is compared as well as the ID, and the row must be highlighted too. Only when all
    // three hold can the waiting be skipped.
    if (type == wanted && fileID == rowID && item->isSelected())
        return true;
    m_ui->treeDesignation->setCurrentItem(item);
    item->setSelected(true);
    // Tries ten times with 5 ms between, so at most about 50 ms. The sleep holds up the window's
    // own thread, which is why the limit is short.
    for (int i = 0; i < 10; ++i) {
        if (m_model->IsEqualSelectDataFileID(unsigned(rowID)))
            return true;
        QThread::msleep(5);
    }
    return false;
}

void CVCMainWindow::SetCheckStateQuietly(QTreeWidgetItem* item, Qt::CheckState state)
{
    QTreeWidget* tree = m_ui->treeDesignation;
    // Only this one slot is taken off, so others still hear the change. It is put back as a direct
    // connection; calling this while the slot is not connected would leave it connected
    // afterwards.
    disconnect(tree, &QTreeWidget::itemChanged, this, &CVCMainWindow::treeDesignationItemChanged);
    item->setCheckState(0, state);
    connect(tree, &QTreeWidget::itemChanged, this, &CVCMainWindow::treeDesignationItemChanged, Qt::DirectConnection);
}

void CVCMainWindow::WriteBackName(QTreeWidgetItem* item)
{
    QTreeWidget* tree = item->treeWidget();
    // Putting the old name back changes the item as well. Without the blocker the handler would
    // take the old name for a new edit.
    const QSignalBlocker blocker(tree);
    item->setData(0, Qt::EditRole, item->data(0, kStoredNameRole).toString());
}

bool CVCMainWindow::SetChartTick(QTreeWidgetItem* item, bool ticked)
{
    // The job calls below name no chart and work on the model's selected one, so the row must have
    // been selected first, as treeDesignationItemChanged does through WaitSelection.
    tChartDesigData* record = FindDesignationChartRecord(FileIDOf(item));
    if (!ticked) {
        // Cancels only when the chart has a job. Unticking always counts as done, even without a
        // record.
        if (record && record->JobID != 0)
            m_model->CancelJob();
        return true;
    }
    const tChartDefinitionDataSheets* chart = m_model->GetSelectChartDefinition();
    // The loaded chart gives the sheet count if there is one, otherwise the list's record; with
    // neither it is 0 and passes the limit.
    const int sheets = chart ? chart->SheetCount : (record ? record->SheetCount : 0);
    // A chart of 100 sheets is accepted, one of 101 is refused before the model is asked.
    if (sheets > kJobSheetLimit) {
        WarningBox(tr("The chart is too many pages. If you want register job, please be less than %1 pages.")
                       .arg(kJobSheetLimit));
        return false;
    }
    if (record && record->JobID != 0)
        return true;
    // The model reports a failed registration itself.
    return FuncSucceeded(m_model->RegisterJob());
}

void CVCMainWindow::treeDesignationItemChanged(QTreeWidgetItem* item, int column)
{
    // The tick and the name both live in column 0; changes to the other columns are not edits.
    if (!item || column != 0)
        return;
    if (!WaitSelection(item)) {
        // The model never confirmed the selection: nothing was applied, so the
        // row goes back to what the store holds and the user is told.
        if (!item->parent()) {
            const tChartDesigData* record = FindDesignationChartRecord(FileIDOf(item));
            SetCheckStateQuietly(item, record && record->JobID != 0 ? Qt::Checked : Qt::Unchecked);
        }
        WriteBackName(item);
        m_model->CheckError(-1, 49, true);
        return;
    }

    bool failed = false;
    // A measurement row has no tick, so the only edit possible is its name.
    if (item->parent()) {
        failed = FuncFailed(m_model->UpdateDesignationMeasure(item->text(0)));
    } else {
        // The signal does not tell whether the tick or the name changed, so both are looked at.
        // Renaming a ticked chart passes through SetChartTick without harm, as it returns early
        // when a job exists.
        const Qt::CheckState state = item->checkState(0);
        if (state == Qt::Unchecked) {
            SetChartTick(item, false);
        } else if (state == Qt::Checked) {
            if (!SetChartTick(item, true)) {
                failed = true;
                // Quietly, since an ordinary untick would come back into this handler.
                SetCheckStateQuietly(item, Qt::Unchecked);
            }
        }
        const QString name = item->text(0);
        if (!failed && m_model->IsUpdateDesignationChartName(name)) {
            const tChartDefinitionDataSheets* chart = m_model->GetSelectChartDefinition();
            // A name the chart cannot take is refused at once, before the question about reprinting.
            if (FuncFailed(m_model->CheckDesignationChartName(name)))
                failed = true;
            else if (chart && chart->Barcode == 1
                     && !QuestionBox(tr("If the job name is changed, the chart has to be printed again because QR "
                                        "code is also changed.\nIs the job name changed?")))
                failed = true;
            if (!failed) {
                // The barcode is brought up to date only after the rename has succeeded, and only
                // for a chart that carries one; a refused name leaves both as they were.
                failed = FuncFailed(m_model->UpdateDesignationChart(name));
                if (!failed && chart && chart->Barcode == 1)
                    m_model->UpdateDesignationChartBarcode();
            }
        } else if (failed || name != item->data(0, kStoredNameRole).toString()) {
            // Reached when the tick was refused, or when the text differs from the stored name
            // although the model sees no name to update. Either way the row gets its stored name
            // back.
            failed = true;
        }
    }
    if (failed)
        WriteBackName(item);
    else
        item->setData(0, kStoredNameRole, item->text(0));
}

void CVCMainWindow::treeRecognitionItemChanged(QTreeWidgetItem* item, int column)
{
    if (!item || column != 0 || FileIDOf(item) <= 0)
        return;
    // Colours and other data in column 0 raise the same signal, so only a text that differs from
    // the stored name is sent to the model.
    if (item->text(0) == item->data(0, kStoredNameRole).toString())
        return;
    if (FuncFailed(m_model->UpdateRecognitionMeasure(item->text(0))))
        WriteBackName(item);
    else
        item->setData(0, kStoredNameRole, item->text(0));
}

void CVCMainWindow::StartRename(QTreeWidget* tree, QTreeWidgetItem* item)
{
    if (!item)
        return;
    const Qt::ItemFlags flags = item->flags();
    // Rows are editable only for the moment the editor is opened. The former flags return at once,
    // so a rename can start only through the double click or the menu command.
    item->setFlags(flags | Qt::ItemIsEditable);
    tree->editItem(item, 0);
    item->setFlags(flags);
}

void CVCMainWindow::treeDesignationDoubleClicked(QTreeWidgetItem* item, int column)
{
    if (column == 0)
        StartRename(m_ui->treeDesignation, item);
}

void CVCMainWindow::treeRecognitionDoubleClicked(QTreeWidgetItem* item, int column)
{
    // The fixed row has file ID 0 and cannot be renamed.
    if (column == 0 && FileIDOf(item) > 0)
        StartRename(m_ui->treeRecognition, item);
}

void CVCMainWindow::actionRenameDesignationTriggered()
{
    StartRename(m_ui->treeDesignation, m_ui->treeDesignation->currentItem());
}

void CVCMainWindow::actionRenameRecognitionTriggered()
{
    QTreeWidgetItem* item = m_ui->treeRecognition->currentItem();
    if (FileIDOf(item) > 0)
        StartRename(m_ui->treeRecognition, item);
}

void CVCMainWindow::treeDesignationCustomContextMenuRequested(const QPoint& pos)
{
    QTreeWidget* tree = m_ui->treeDesignation;
    const QList<QTreeWidgetItem*> selected = tree->selectedItems();
    // The position counts from the viewport, which begins below the header, while mapToGlobal
    // counts from the top of the tree; the header's height makes up the difference.
    const QPoint global = tree->mapToGlobal(pos + QPoint(0, tree->header()->height()));
    if (selected.size() == 1) {
        if (selected.first()->parent()) {
            m_menuDesignationMeasure->popup(global);
        } else {
            const tChartDesigData* record = FindDesignationChartRecord(FileIDOf(selected.first()));
            // With no record the value is -1, which matches none of the five entries, so all are
            // sent false. A diameter of 2 sends true to setDiameterSmall alone.
            const int value = record ? record->MeasurementDiameter : -1;
            emit setDiameterAuto(value == 0);
            emit setDiameterNormal(value == 1);
            emit setDiameterSmall(value == 2);
            emit setDiameterMiddle(value == 3);
            emit setDiameterBig(value == 4);
            m_menuDesignationChart->popup(global);
        }
    } else if (selected.size() > 1) {
        m_menuDesignationMulti->popup(global);
    }
}

void CVCMainWindow::treeRecognitionCustomContextMenuRequested(const QPoint& pos)
{
    QTreeWidget* tree = m_ui->treeRecognition;
    const QList<QTreeWidgetItem*> selected = tree->selectedItems();
    const QPoint global = tree->mapToGlobal(pos + QPoint(0, tree->header()->height()));
    if (selected.size() == 1) {
        if (FileIDOf(selected.first()) > 0)
            m_menuRecognition->popup(global);
    } else if (selected.size() > 1) {
        // The fixed row stands at the top of an unscrolled list. If the topmost visible row is
        // part of the selection, no menu opens.
        QTreeWidgetItem* top = tree->itemAt(tree->viewport()->rect().topLeft());
        if (!selected.contains(top)) {
            // With more than 100 rows selected the menu still opens, but registering them as
            // charts is greyed out.
            m_actionRegisterChartMulti->setEnabled(selected.size() <= 100);
            m_menuRecognitionMulti->popup(global);
        }
    }
}

void CVCMainWindow::menuDiameterDesignationTriggered(QAction* action)
{
    // ok stays false for a null action and for one without a number, and neither changes the
    // chart.
    bool ok = false;
    const unsigned value = action ? action->data().toUInt(&ok) : 0;
    if (!ok)
        return;
    int fileID = 0;
    DataType type = DataTypeRecognitionMeasure;
    m_model->GetSelectFileID(&fileID, &type);
    tChartDesigData* record = FindDesignationChartRecord(fileID);
    // Choosing the diameter the chart already has ends here, without an update of the store.
    if (!record || unsigned(record->MeasurementDiameter) == value)
        return;
    if (FuncSucceeded(m_model->UpdateDesignationChart(value))) {
        // Looked up again after the update, so the copy carries the new diameter. Being a copy, it
        // also stays as it is while UpdateDesignationChartFinished drops and restores the current
        // row.
        tChartDesigData copy = *FindDesignationChartRecord(fileID);
        UpdateDesignationChartFinished(&copy);
    }
}

bool CVCMainWindow::DeleteSelectData()
{
    return QuestionBox(tr("Do you want to delete selected data?"));
}

void CVCMainWindow::actionDeleteDesignationTriggered()
{
    if (!DeleteSelectData())
        return;
    QTreeWidget* tree = m_ui->treeDesignation;
    QList<QTreeWidgetItem*> selected = tree->selectedItems();
    // Checked over the whole selection before anything is deleted: a single chart that still has
    // measurements stops the command, even if those measurements are selected as well.
    for (QTreeWidgetItem* item : selected) {
        if (!item->parent() && m_model->IsDesignationMeasure(FileIDOf(item))) {
            WarningBox(tr("Cannot delete, because measurement data exist."));
            return;
        }
    }
    // Deleting a chart's row frees its child rows too, so a selected child would be left as a
    // dangling pointer in the list. Such children are dropped first, from the end so that removals
    // do not shift the rows still to be looked at.
    for (int i = selected.size() - 1; i >= 0; --i) {
        if (selected[i]->parent() && selected.contains(selected[i]->parent()))
            selected.removeAt(i);
    }
    bool failed = false;
    for (QTreeWidgetItem* item : selected) {
        if (item->parent()) {
            // The store goes first and the row follows only on success. Deleting the item also
            // takes it out of the tree.
            if (FuncFailed(m_model->DeleteDesignationMeasure(FileIDOf(item)))) {
                failed = true;
                break;
            }
            delete item;
            continue;
        }
        // Each pass either removes child 0 or sets failed, so the loop ends. A child that cannot
        // be deleted keeps its chart as well, by the test after the loop.
        while (item->childCount() > 0 && !failed) {
            QTreeWidgetItem* child = item->child(0);
            if (FuncFailed(m_model->DeleteDesignationMeasure(FileIDOf(child))))
                failed = true;
            else
                delete child;
        }
        if (failed || FuncFailed(m_model->DeleteDesignationChart(FileIDOf(item)))) {
            failed = true;
            break;
        }
        delete item;
    }
    // Every failure is reported; the rows that stayed are the data that stayed.
    if (failed)
        m_model->CheckError(CModel::ErrorDelete, 2, true);
    if (tree->topLevelItemCount() == 0)
        ShowNothingAfterDelete();
    else
        ShowNothingOfDeletedData();
    FitDataListColumns(tree);
}

void CVCMainWindow::ShowNothingOfDeletedData()
{
    // A current row deleted hands its place to a neighbour, which shows
    // itself and is the row highlighted, as the one the commands act on; the
    // last row under its parent leaves no current row, and what the tabs show
    // of it would stay.
    for (QTreeWidget* tree : { m_ui->treeDesignation, m_ui->treeRecognition }) {
        if (QTreeWidgetItem* current = tree->currentItem()) {
            // Only the highlight is moved onto the current row, so nothing needs loading and the
            // signals are held back.
            const QSignalBlocker blocker(tree);
            tree->clearSelection();
            current->setSelected(true);
        }
    }
    if (!m_ui->treeDesignation->currentItem() && !m_ui->treeRecognition->currentItem())
        ShowNothingAfterDelete();
}

void CVCMainWindow::ShowNothingAfterDelete()
{
    // The fixed row shows nothing: both tabs and the patch values are cleared.
    m_ui->treeRecognition->setCurrentItem(m_ui->treeRecognition->topLevelItem(0));
    // If the fixed row was current already, setting it raises no signal and its handler does not
    // run, so the commands are switched off here as well.
    m_ui->pushEditChart->setEnabled(false);
    m_ui->actionFileSaveMeasureData->setEnabled(false);
}

void CVCMainWindow::actionDeleteRecognitionTriggered()
{
    if (!DeleteSelectData())
        return;
    QTreeWidget* tree = m_ui->treeRecognition;
    bool failed = false;
    // selectedItems returns a list of its own, so deleting rows inside the loop does not disturb
    // it.
    for (QTreeWidgetItem* item : tree->selectedItems()) {
        const int fileID = FileIDOf(item);
        if (fileID <= 0)
            continue;
        // A measurement the store could not delete keeps its row.
        if (FuncFailed(m_model->DeleteRecognitionMeasure(fileID))) {
            // The loop goes on after a failure, unlike the one for charts, and the user gets a
            // single message at the end.
            failed = true;
            continue;
        }
        delete item;
    }
    if (failed)
        m_model->CheckError(CModel::ErrorDelete, 2, true);
    ShowNothingOfDeletedData();
    FitDataListColumns(tree);
    // Patch values are cleared in any case, even if a neighbouring row has taken over as the
    // current one.
    ClearSelectPatchData();
}

void CVCMainWindow::actionRegisterChartRecognitionTriggered()
{
    // Asked before, so that a full list takes no more charts, and again after, because the new
    // charts count towards the limit.
    if (m_model->CheckDesignationCountMax())
        return;
    QList<int> ids;
    for (QTreeWidgetItem* item : m_ui->treeRecognition->selectedItems()) {
        // The fixed row may be part of the selection; its ID 0 names no measurement and is left
        // out.
        const int fileID = FileIDOf(item);
        if (fileID > 0)
            ids.append(fileID);
    }
    m_model->CheckError(m_model->CreateDesignationChartFromRecognitionMeasure(ids), 58, true);
    m_model->CheckDesignationCountMax();
}

void CVCMainWindow::SelectDesigChartFromFileID(int fileID)
{
    QTreeWidget* tree = m_ui->treeDesignation;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        if (FileIDOf(tree->topLevelItem(i)) == fileID) {
            // Making the row current is what loads the chart. An ID that is not in the list leaves
            // the current row as it was.
            tree->setCurrentItem(tree->topLevelItem(i));
            return;
        }
    }
}

void CVCMainWindow::FindDesignationChartFound(int fileID, int pageNo)
{
    QTreeWidget* tree = m_ui->treeDesignation;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        if (FileIDOf(tree->topLevelItem(i)) == fileID) {
            // The order matters: the row selects the chart in the model, then the page is set
            // within that chart, and only then does recognition start.
            tree->setCurrentItem(tree->topLevelItem(i));
            m_model->SetChartCurrentPageNo(pageNo);
            m_model->StartRecognition(1);
            return;
        }
    }
    // No row has this chart, so there is nothing to measure against and the run is stopped.
    m_model->StopMeasurementVR8(true);
}

void CVCMainWindow::CheckOffDesigChartFromFileID(int fileID)
{
    // The record is cleared together with the tick so that both agree. The tick goes quietly: as a
    // user's untick it would select the row and go through SetChartTick.
    if (tChartDesigData* record = FindDesignationChartRecord(fileID))
        record->JobID = 0;
    QTreeWidget* tree = m_ui->treeDesignation;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        if (FileIDOf(tree->topLevelItem(i)) == fileID) {
            SetCheckStateQuietly(tree->topLevelItem(i), Qt::Unchecked);
            break;
        }
    }
}

void CVCMainWindow::SetDesignationMeasureItemBackColor(int fileID)
{
    QTreeWidget* tree = m_ui->treeDesignation;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* chart = tree->topLevelItem(i);
        for (int j = 0; j < chart->childCount(); ++j) {
            QTreeWidgetItem* child = chart->child(j);
            // Only adds the colour. A row that was coloured before and is complete now does not
            // lose it here.
            if (FileIDOf(child) == fileID && IstDesignationMeasureItemMeasNotComplete(FileIDOf(chart), fileID))
                SetItemBackColor(child);
        }
    }
}

void CVCMainWindow::SetDesignationErrorDisplay(int measureCurrentPageNo)
{
    tChartDefinitionDataSheets* chart = m_model->GetSelectChartDefinition();
    tMeasurementDataSheets* measure = nullptr;
    // The page number is an index from 0 into the measured sheets, not into the chart's pages, so
    // it is checked against the measurement's sheet count.
    if (!chart || FuncFailed(m_model->GetSelectMeasurementData(&measure)) || !measure || measure->SheetCount <= 0
        || !measure->Sheets || measureCurrentPageNo < 0 || measureCurrentPageNo >= measure->SheetCount)
        return;
    const tMeasurementData& sheet = measure->Sheets[measureCurrentPageNo];
    // The sheet's own Page finds the chart sheet. At index 1, with Page 4 in a chart of 6 sheets,
    // chart index 3 is drawn and the buttons read "2 / 6".
    ShowChartPage(*chart, sheet.Page - 1);
    m_ui->graphicsViewChartLayout->SetPatchMeasureColor(sheet);
    m_ui->graphicsViewMeasuredPoint->SetMeasuredPoint(sheet);
    const QList<int> pages = m_model->GetMeasurePages();
    const QString text = QStringLiteral("%1 / %2").arg(measureCurrentPageNo + 1).arg(chart->SheetCount);
    SetComponentsChartCanvasChartLayoutMenu(pages, chart->SheetCount);
    // Comes after the menu has been set up for these pages, as the entry to be marked belongs to
    // the new menu.
    CheckPage(unsigned(measureCurrentPageNo), TabChartLayout);
    m_ui->pushChartLayoutPage->setText(text);
    ClearSelectPatchData();
    SetComponentsChartCanvasMeasuredPointMenu(pages, chart->SheetCount);
    CheckPage(unsigned(measureCurrentPageNo), TabMeasuredPoint);
    m_ui->pushMeasuredPointPage->setText(text);
    m_fitChartLayout = true;
    m_fitMeasuredPoint = true;
}

void CVCMainWindow::MeasurementFinished(int dataType, int fileID)
{
    if (dataType == DataTypeDesignationMeasure) {
        QTreeWidget* tree = m_ui->treeDesignation;
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            QTreeWidgetItem* chart = tree->topLevelItem(i);
            for (int j = 0; j < chart->childCount(); ++j) {
                QTreeWidgetItem* child = chart->child(j);
                if (FileIDOf(child) != fileID)
                    continue;
                // Made current quietly while the run went on: shown now.
                if (tree->currentItem() == child && m_quietlyCurrentMeasureID == fileID)
                    treeDesignationCurrentItemChanged(child);
                else
                    tree->setCurrentItem(child);
                // Cleared once the row has been dealt with, so a later run that ends on the same
                // row is not taken for a quiet change.
                m_quietlyCurrentMeasureID = 0;
                // The run is over, so the measured count is final and the row can be judged. The
                // ID pair is needed because the patch count stands in the chart's record.
                if (IstDesignationMeasureItemMeasNotComplete(FileIDOf(chart), fileID))
                    SetItemBackColor(child);
            }
        }
    } else if (dataType == DataTypeRecognitionMeasure) {
        QTreeWidget* tree = m_ui->treeRecognition;
        // Starts at 1 to pass over the fixed row. These rows have no children, so one level is
        // enough.
        for (int i = 1; i < tree->topLevelItemCount(); ++i) {
            if (FileIDOf(tree->topLevelItem(i)) == fileID) {
                tree->setCurrentItem(tree->topLevelItem(i));
                break;
            }
        }
    }
}
