// CVCAdjustDensity: the chart list: its items, the selection, print jobs by tick, renames and deletes.

#include "CVCAdjustDensity.h"

#include "CChartTiffSave.h"
#include "MessageTables.h"
#include "Paths.h"
#include "CIODataFile.h"
#include "TextChecks.h"
#include "WindowHelpers.h"
#include "ui_AdjustDensity.h"

#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QMenu>
#include <QMessageBox>
#include <QSet>
#include <QThread>

#include <algorithm>

namespace {

// Both roles are stored on column 0. The first is set on charts and measurements alike, the second
// on charts only, where MeasuredCountText reads it.
constexpr int kFileIDRole = Qt::UserRole;
constexpr int kSheetCountRole = Qt::UserRole + 1; // a chart item's sheets

} // namespace

// Connects the tree and fills the three context menus. The menus must exist before this call, and
// a second call would add their entries again.
void CVCAdjustDensity::SetComponentsDataListAdjustDensity()
{
    QTreeWidget* tree = ui->treeChartList;
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tree, &QTreeWidget::itemCollapsed, this, &CVCAdjustDensity::itemColllapsedAndExpanded);
    connect(tree, &QTreeWidget::itemExpanded, this, &CVCAdjustDensity::itemColllapsedAndExpanded);
    // The handle is kept so that SetChartChecks can take off just this connection and put it back.
    // The slot runs inside the change itself, before the call that caused it returns.
    m_itemChangedConnection = connect(tree, &QTreeWidget::itemChanged, this,
                                      &CVCAdjustDensity::treeChartListItemChanged, Qt::DirectConnection);
    connect(tree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) {
                if (IsHandheld()) {
                    // Another item is chosen between the sheets of a handheld
                    // run: the run ends with the sheets it has stored.
                    m_model->EndHandyRun();
                }
                // Comes after the end of the handheld run, since it makes the model load another
                // selection. The direct connection means the model has been asked to select the
                // row by the time setCurrentItem returns, which treeChartListItemChanged and
                // FindDensityChartFound count on.
                treeChartListCurrentItemChanged(current);
            },
            Qt::DirectConnection);
    connect(tree, &QTreeWidget::itemDoubleClicked, this, &CVCAdjustDensity::treeChartListDoubleClicked);
    connect(tree, &QTreeWidget::customContextMenuRequested, this,
            &CVCAdjustDensity::treeChartListCustomContextMenuRequested);
    KeepSecondColumnInView(tree);

    SetComponentsDataListAdjustDensityMenuChart();
    SetComponentsDataListAdjustDensityMenuMeasure();
    SetComponentsDataListAdjustDensityMenuMulti();
}

// The menu of a density chart row.
void CVCAdjustDensity::SetComponentsDataListAdjustDensityMenuChart()
{
    connect(m_chartMenu->addAction(tr("Save")), &QAction::triggered, this,
            &CVCAdjustDensity::actionSaveFileAdjustDensityTriggered);
    connect(m_chartMenu->addAction(tr("Save Tiff image data")), &QAction::triggered, this,
            &CVCAdjustDensity::actionSaveImageAdjustDensityTriggered);
    // All three menus share this slot. It works on the selected rows, whichever menu it was called
    // from.
    connect(m_chartMenu->addAction(tr("Delete")), &QAction::triggered, this,
            &CVCAdjustDensity::actionDeleteAdjustDensityTriggered);
}

// The menu of a measurement row.
void CVCAdjustDensity::SetComponentsDataListAdjustDensityMenuMeasure()
{
    connect(m_measureMenu->addAction(tr("Edit Name")), &QAction::triggered, this,
            &CVCAdjustDensity::actionRenameAdjustDensityTriggered);
    connect(m_measureMenu->addAction(tr("Save")), &QAction::triggered, this,
            &CVCAdjustDensity::actionMeasureDataSaveTriggered);
    connect(m_measureMenu->addAction(tr("Delete")), &QAction::triggered, this,
            &CVCAdjustDensity::actionDeleteAdjustDensityTriggered);
}

// The menu of several selected rows.
void CVCAdjustDensity::SetComponentsDataListAdjustDensityMenuMulti()
{
    connect(m_multiMenu->addAction(tr("Delete")), &QAction::triggered, this,
            &CVCAdjustDensity::actionDeleteAdjustDensityTriggered);
}

// A null item, or one without a number, gives 0 and sets ok to false if the caller passed it. A
// caller that leaves ok out cannot tell this from a real 0.
int CVCAdjustDensity::FileIDOf(const QTreeWidgetItem* item, bool* ok)
{
    return item ? item->data(0, kFileIDRole).toInt(ok) : (ok ? (*ok = false, 0) : 0);
}

// The tree has two levels: an item with a parent is a measurement, and one without is a chart. The
// chart of a chart is the item itself, and null stays null.
QTreeWidgetItem* CVCAdjustDensity::ChartItemOf(QTreeWidgetItem* item) const
{
    return item && item->parent() ? item->parent() : item;
}

QTreeWidgetItem* CVCAdjustDensity::AddChartItem(const tDensityBalanceData& record)
{
    auto* item = new QTreeWidgetItem();
    item->setText(0, record.Name);
    item->setText(1, record.Date);
    item->setText(2, QString::number(record.PatchCount));
    item->setData(0, kFileIDRole, record.FileID);
    item->setData(0, kSheetCountRole, record.SheetCount);
    // Ticked when the record has a job. This is done before the item joins the tree, so no
    // itemChanged is emitted and the tick is not taken for a user's order to register a job.
    // Measurement rows get no check state and so show no box.
    item->setCheckState(0, record.JobID != 0 ? Qt::Checked : Qt::Unchecked);
    ui->treeChartList->addTopLevelItem(item);
    return item;
}

QTreeWidgetItem* CVCAdjustDensity::AddMeasureItem(QTreeWidgetItem* chartItem, const tChartDesigMeasureData& record)
{
    // Complete before it is inserted: an insertion may make it current, and
    // selecting it reads its file ID.
    auto* item = new QTreeWidgetItem();
    item->setText(0, record.Name);
    item->setText(1, record.Date);
    item->setText(2, MeasuredCountText(chartItem, record));
    item->setData(0, kFileIDRole, record.FileID);
    // The chart item must not be null: unlike MeasuredCountText, this line does not check it. The
    // tree owns the new item from here on.
    chartItem->addChild(item);
    return item;
}

QString CVCAdjustDensity::MeasuredCountText(const QTreeWidgetItem* chartItem, const tChartDesigMeasureData& record)
{
    // A measurement left between the sheets of its run says how many it has.
    const int sheets = chartItem ? chartItem->data(0, kSheetCountRole).toInt() : 0;
    // With 900 patches measured on 1 of 3 sheets the text is "900 (1 of 3 sheets)". Once all 3 are
    // stored, or when the record gives no sheet count, it is just "900".
    if (record.SheetCount > 0 && record.SheetCount < sheets) {
        return tr("%1 (%2 of %3 sheets)").arg(record.MeasuredCount).arg(record.SheetCount).arg(sheets);
    }
    return QString::number(record.MeasuredCount);
}

// Rebuilds the whole list from the model for the current template and instrument. All items are
// deleted, so no item pointer may be kept across this call.
void CVCAdjustDensity::DisplayDataList()
{
    QTreeWidget* tree = ui->treeChartList;
    // Without it, clearing and filling the tree could run the current-item slot for rows that are
    // about to go or not yet complete. The model's selection is therefore not changed by a
    // rebuild.
    const QSignalBlocker blocker(tree);
    tree->clear();
    // Charts by file ID: measurements find their chart in constant time.
    QHash<int, QTreeWidgetItem*> charts;
    for (const tDensityBalanceData& record : m_model->GetDensityChart()) {
        // Charts of other templates or instruments are left out, and so are their measurements:
        // the lookup below finds no chart for them and gives null.
        if (int(record.TemplateNo) == m_templateNo && int(record.InstrumentNo) == m_instrumentNo) {
            charts.insert(record.FileID, AddChartItem(record));
        }
    }
    for (const tChartDesigMeasureData& record : m_model->GetDensityMeasure()) {
        if (QTreeWidgetItem* chart = charts.value(record.ChartFileID)) {
            AddMeasureItem(chart, record);
        }
    }
    tree->expandAll();
    // Called directly, because the blocker also holds back the itemExpanded signals of expandAll.
    FitChartListColumns();
}

// Brings the model's selection and the canvases in line with the current row. The order matters:
// ShowChartSheet and the page slots read the model's selection, so the files are selected before
// anything is drawn.
void CVCAdjustDensity::treeChartListCurrentItemChanged(QTreeWidgetItem* item)
{
    // Emptied first, so that a row that fails to load, or no row at all, does not leave the former
    // chart on show.
    ResetCanvases();
    ClearSelectPatchData();
    if (item) {
        m_model->SetSelectDataState(CModel::SELECT_DATASTATE_CHART);
        const int fileID = FileIDOf(item);
        if (item->parent()) {
            m_chartCurrent = false;
            const int chartID = FileIDOf(item->parent());
            tChartDefinitionDataSheets* chart = nullptr;
            tMeasurementDataSheets* measure = nullptr;
            // Kept apart from the rest of the check, since the message has to name either the
            // chart file or the measurement file.
            const bool chartRead = FuncSucceeded(m_model->SetSelectFileID(DataTypeDensityChart, chartID, 0));
            // The chain stops at the first failure: the measurement is not asked for without its
            // chart, and the pointers are tested before they are used below.
            const bool loaded = chartRead
                && FuncSucceeded(m_model->SetSelectFileID(DataTypeDensityMeasure, fileID, chartID))
                && (chart = m_model->GetSelectChartDefinition()) != nullptr
                && FuncSucceeded(m_model->GetSelectMeasurementData(&measure)) && measure && measure->SheetCount > 0
                && measure->Sheets;
            if (!loaded) {
                // Nothing of it is shown, and the user is told which file
                // failed.
                if (chartRead)
                    ReportUnreadableDocument(DataTypeDensityMeasure, fileID, chartID);
                else
                    ReportUnreadableDocument(DataTypeDensityChart, chartID, 0);
            } else {
                ui->tabChartCanvas->setCurrentIndex(0);
                // The device stored with the measurement picks the view. Only that view is filled,
                // and the other stays empty from the reset above.
                if (measure->MeasureDevice != 0) {
                    SetComponentsHandyChartCanvasChartLayoutMenu(int(chart->SheetCount));
                    ShowChartSheet(true, 0);
                    m_handyFit = true;
                } else {
                    SetComponentsChartCanvasChartLayoutMenu(int(chart->SheetCount));
                    ShowChartSheet(false, 0);
                    // The page menu gets the number of sheets measured here, not the chart's. For
                    // a chart of 3 sheets with 2 measured, the chart's menu has 3 entries and this
                    // one 2.
                    SetComponentsChartCanvasMeasurePointMenu(int(measure->SheetCount));
                    if (measure->Sheets && measure->SheetCount > 0) {
                        ui->graphicsViewMeasuredPoint->SetMeasuredPoint(measure->Sheets[0]);
                    }
                    // Only a request: the fit happens in chartLayoutPaintFinished once the view
                    // has been painted.
                    m_chartLayoutFit = true;
                    m_measurePointFit = true;
                }
            }
        } else {
            m_chartCurrent = true;
            ui->tabChartCanvas->setCurrentIndex(0);
            // A row can become current without being selected, and the context menu and the delete
            // action go by the selected rows. An existing selection, such as several rows, is left
            // as it is.
            if (ui->treeChartList->selectedItems().isEmpty()) {
                item->setSelected(true);
            }
            if (FuncSucceeded(m_model->SetSelectFileID(DataTypeDensityChart, fileID, 0))) {
                const tChartDefinitionDataSheets* chart = m_model->GetSelectChartDefinition();
                const int sheets = chart ? int(chart->SheetCount) : 0;
                // A chart alone does not say which device will measure it, so both chart views are
                // filled. A chart that could not be fetched counts as 0 sheets, which gives no
                // page menus and empty views.
                SetComponentsChartCanvasChartLayoutMenu(sheets);
                SetComponentsHandyChartCanvasChartLayoutMenu(sheets);
                SetComponentsChartCanvasMeasurePointMenu(sheets);
                ShowChartSheet(false, 0);
                ShowChartSheet(true, 0);
                m_chartLayoutFit = true;
                m_handyFit = true;
                m_measurePointFit = true;
            } else {
                ReportUnreadableDocument(DataTypeDensityChart, fileID, 0);
            }
            ui->graphicsViewMeasuredPoint->Reset();
        }
        ui->pushHandyDensitometerChartLayoutMeasurement->setEnabled(true);
    } else {
        ui->pushHandyDensitometerChartLayoutMeasurement->setEnabled(false);
    }
    // A change of row puts the handheld buttons back to their idle state: Measurement to be seen,
    // Cancel hidden.
    ui->pushHandyDensitometerChartLayoutCancel->hide();
    ui->pushHandyDensitometerChartLayoutMeasurement->show();
    UpdateAppStatusDensityMain();
}

// Names the file in the platform's own notation, with the path filled into the message's
// placeholder. exec() does not return until the box is closed, so the caller's selection change
// waits for the user.
void CVCAdjustDensity::ReportUnreadableDocument(DataType type, int fileID, int chartFileID)
{
    const tErrorData row = GetErrorData(MessageDocumentUnreadable);
    const QString path = QDir::toNativeSeparators(m_model->GetDocumentFilePath(type, fileID, chartFileID));
    QMessageBox box(QMessageBox::Icon(row.icon), QString(), row.message.arg(path), QMessageBox::Ok, this);
    box.setWindowFlags(box.windowFlags() | Qt::WindowStaysOnTopHint);
    box.exec();
}

// Takes both kinds of change a user can make in the list: a tick on a chart, which registers or
// cancels its print job, and a new name on a measurement. The other columns hold text set by the
// code and are ignored.
void CVCAdjustDensity::treeChartListItemChanged(QTreeWidgetItem* item, int column)
{
    if (!item || column != 0) {
        return;
    }
    QTreeWidget* tree = ui->treeChartList;
    tree->clearSelection();
    // Ticking a box need not make its row current. This runs treeChartListCurrentItemChanged at
    // once, which has the model select the file. If the row is current already there is no signal,
    // and the model's selection stays.
    tree->setCurrentItem(item);
    item->setSelected(true);
    bool ok = false;
    const int fileID = FileIDOf(item, &ok);
    if (!ok) {
        return;
    }
    // The selection reaches the model through the current-item change above;
    // a job is registered only for the chart the model has selected.
    bool confirmed = false;
    // Waits for the model to report this file as selected, with at most ten pauses of 5 ms, so
    // about 50 ms. The window does not respond meanwhile.
    for (int i = 0; i < 10; ++i) {
        if (m_model->IsEqualSelectDataFileID(unsigned(fileID))) {
            confirmed = true;
            break;
        }
        QThread::msleep(5);
    }
    if (!item->parent()) {
        const Qt::CheckState state = item->checkState(0);
        if (!confirmed) {
            // The model has not selected this chart: no job changes, the tick
            // goes back to what the store holds and the user is told.
            bool registered = false;
            for (const tDensityBalanceData& record : m_model->GetDensityChart()) {
                registered = registered || (record.FileID == fileID && record.JobID != 0);
            }
            // Set through SetChartChecks, so that putting the tick back does not come in here as
            // another change.
            SetChartChecks({ item }, registered ? Qt::Checked : Qt::Unchecked);
            m_model->CheckError(304, 7);
            return;
        }
        // A job is touched only where the tick and the model disagree. A chart row changed in some
        // other way, its tick still matching the job, passes through without effect.
        if (state == Qt::Unchecked) {
            if (m_model->GetSelectDensityChart().JobID != 0) {
                m_model->CancelDensityJob();
            }
        } else if (state == Qt::Checked) {
            // The job number is tested first, so a chart with a job is not registered twice. If
            // registering fails the tick comes off again, so that it does not promise a job that
            // is not there.
            if (m_model->GetSelectDensityChart().JobID == 0 && FuncFailed(m_model->RegisterDensityJob())) {
                SetChartChecks({ item }, Qt::Unchecked);
            }
        }
        return;
    }
    // A new name is not written unless the model has this measurement selected:
    // UpdateDensityMeasure is given no file ID and would otherwise meet another record.
    if (!confirmed) {
        return;
    }
    const QString name = item->text(0);
    if (FuncFailed(m_model->UpdateDensityMeasure(name))) {
        // The name goes back to what the model holds. Unblocked, this text change would come in
        // here again as a further rename.
        const QSignalBlocker blocker(tree);
        item->setText(0, m_model->GetSelectDensityMeasure().Name);
    }
}

void CVCAdjustDensity::SetChartChecks(const QList<QTreeWidgetItem*>& items, Qt::CheckState state)
{
    // Only the slot for ticks and names is taken off; the tree's other connections go on working.
    // With it on, each tick set by the code would register or cancel a job.
    disconnect(m_itemChangedConnection);
    for (QTreeWidgetItem* item : items) {
        item->setCheckState(0, state);
    }
    // The new handle has to be stored: disconnecting with the old one would do nothing the next
    // time, and the slot would run during the changes.
    m_itemChangedConnection = connect(ui->treeChartList, &QTreeWidget::itemChanged, this,
                                      &CVCAdjustDensity::treeChartListItemChanged, Qt::DirectConnection);
}

void CVCAdjustDensity::treeChartListDoubleClicked(QTreeWidgetItem* item, int column)
{
    if (!item || !item->parent() || column != 0) {
        return;
    }
    // Rows are editable only for the moment in which the editor is opened, so the tree's own edit
    // triggers cannot open one on a chart or another column. The editor stays open after the flag
    // is taken away.
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    ui->treeChartList->editItem(item, 0);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
}

void CVCAdjustDensity::actionRenameAdjustDensityTriggered()
{
    // The menu entry takes the same way as a double click on the name, so its checks apply here
    // too: a chart row or no current row does nothing.
    treeChartListDoubleClicked(ui->treeChartList->currentItem(), 0);
}

void CVCAdjustDensity::treeChartListCustomContextMenuRequested(const QPoint& point)
{
    const QList<QTreeWidgetItem*> selected = ui->treeChartList->selectedItems();
    QMenu* menu = nullptr;
    // The selected rows decide, not the row under the mouse. One row gets the menu of its kind,
    // several get the menu with Delete only, and none gets no menu.
    if (selected.size() == 1) {
        menu = selected.first()->parent() ? m_measureMenu : m_chartMenu;
    } else if (selected.size() > 1) {
        menu = m_multiMenu;
    }
    if (menu) {
        QPoint global = ui->treeChartList->mapToGlobal(point);
        // The point is given relative to the area below the header but mapped from the whole tree
        // widget, so the header's height is added to meet the mouse.
        global.ry() += ui->treeChartList->header()->height();
        menu->popup(global);
    }
}

bool CVCAdjustDensity::DeleteSelectData()
{
    // Anything but Yes, closing the box included, counts as no.
    return QMessageBox::warning(this, QString(), tr("Do you want to delete selected data?"),
                                QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton)
        == QMessageBox::Yes;
}

// Works in steps: ask, check all selected charts, drop the rows that go with their chart, then
// delete one by one. The check comes before the first deletion, so a refusal leaves everything in
// place.
void CVCAdjustDensity::actionDeleteAdjustDensityTriggered()
{
    if (!DeleteSelectData()) {
        return;
    }
    QList<QTreeWidgetItem*> selected = ui->treeChartList->selectedItems();
    for (QTreeWidgetItem* item : qAsConst(selected)) {
        bool ok = false;
        const int fileID = FileIDOf(item, &ok);
        // One chart with measurement data stops the whole action, even if the other selected rows
        // could be deleted.
        if (!item->parent() && ok && m_model->IsDensityMeasure(fileID)) {
            QMessageBox::warning(this, QString(), tr("Cannot delete, because measurement data exist."),
                                 QMessageBox::Ok);
            return;
        }
    }
    // A measurement whose chart goes too is deleted with the chart.
    const QSet<QTreeWidgetItem*> chosen(selected.begin(), selected.end());
    QList<QTreeWidgetItem*> remaining;
    for (QTreeWidgetItem* item : qAsConst(selected)) {
        // Deleting a chart item also deletes its child items. A child left in the list would then
        // be a pointer to an item already gone.
        if (!item->parent() || !chosen.contains(item->parent())) {
            remaining << item;
        }
    }
    bool failed = false;
    for (QTreeWidgetItem* item : qAsConst(remaining)) {
        bool ok = false;
        const int fileID = FileIDOf(item, &ok);
        if (!ok) {
            continue;
        }
        if (item->parent()) {
            // The record goes first and the row only after that has worked, so a row does not
            // vanish while its data is still stored. The first failure ends the loop.
            if (FuncFailed(m_model->DeleteDensityMeasure(fileID))) {
                failed = true;
                break;
            }
            // Takes the row out of the tree as well. If it was the current one, another row may
            // become current, and the current-item slot then runs inside this line.
            delete item;
            continue;
        }
        for (int c = 0; c < item->childCount(); ++c) {
            // The measurements go before their chart, so that none is left without one. If any of
            // them fails, the chart is not deleted.
            if (FuncFailed(m_model->DeleteDensityMeasure(FileIDOf(item->child(c))))) {
                failed = true;
                break;
            }
        }
        if (failed || FuncFailed(m_model->DeleteDensityChart(fileID))) {
            failed = true;
            break;
        }
        delete item;
    }
    FitChartListColumns();
    if (failed) {
        // What was deleted stays deleted; the rest stays listed.
        QMessageBox::warning(this, QString(), tr("The selected data could not be deleted."), QMessageBox::Ok);
    }
}

bool CVCAdjustDensity::IsCurrentItemMeasureData() const
{
    const QTreeWidgetItem* item = ui->treeChartList->currentItem();
    // False for a chart row and also when no row is current.
    return item && item->parent();
}

void CVCAdjustDensity::CreateDensityChartFinished(DensityBalanceData* record)
{
    if (!record) {
        return;
    }
    QTreeWidgetItem* item = AddChartItem(*record);
    FitChartListColumns();
    // Making the new row current runs the current-item slot, which selects the chart in the model
    // and shows it.
    ui->treeChartList->setCurrentItem(item);
}

void CVCAdjustDensity::UpdateDensityChartFinished(DensityBalanceData* record)
{
    // The record is not matched by file ID: the row updated is the current chart, or the chart of
    // the current measurement. It must therefore still be current when this is called.
    QTreeWidgetItem* item = ChartItemOf(ui->treeChartList->currentItem());
    if (!record || !item) {
        return;
    }
    // Keeps the new texts from being taken for a user's change. It also covers setCurrentItem
    // below, so the current row moves from a measurement to its chart without loading anything.
    const QSignalBlocker blocker(ui->treeChartList);
    const QStringList texts { record->Name, record->Date, QString::number(record->PatchCount) };
    for (int c = 0; c < 3; ++c) {
        if (item->text(c) != texts.at(c)) {
            item->setText(c, texts.at(c));
        }
    }
    FitChartListColumns();
    ui->treeChartList->setCurrentItem(item);
}

void CVCAdjustDensity::CreateDensityMeasureFinished(ChartDesigMeasureData* record)
{
    // The new measurement is placed under the current chart, or beside the current measurement.
    // With no current row there is nowhere to put it and it is not listed.
    QTreeWidgetItem* chart = ChartItemOf(ui->treeChartList->currentItem());
    if (!record || !chart) {
        return;
    }
    QTreeWidgetItem* item = AddMeasureItem(chart, *record);
    FitChartListColumns();
    chart->setExpanded(true);
    // The row highlighted is the current one, which the menus act on.  Made
    // current quietly: the model has the new measurement selected already,
    // and loading it would put the sheets stored so far over the run's own.
    // (A handheld's run between its pages keeps its chart current: another
    // current item ends the run.)
    if (m_measuring && !IsHandheld()) {
        const QSignalBlocker blocker(ui->treeChartList);
        ui->treeChartList->setCurrentItem(item);
        // Remembers which row became current without its file having been loaded through the
        // current-item slot.
        m_quietlyCurrentMeasureID = record->FileID;
    } else {
        // Selected but not made current, so the current-item slot does not run and the handheld
        // run is not ended.
        ui->treeChartList->clearSelection();
        item->setSelected(true);
    }
    ClearMeasuredPatchCount();
}

// Looks for the measurement's row under the current chart only, by file ID, and does nothing if it
// is not there. After the texts are renewed, the state of the run decides whether the row becomes
// current quietly, is only selected, or is made current and loaded.
void CVCAdjustDensity::UpdateDensityMeasureFinished(ChartDesigMeasureData* record)
{
    QTreeWidgetItem* chart = ChartItemOf(ui->treeChartList->currentItem());
    if (!record || !chart) {
        return;
    }
    for (int i = 0; i < chart->childCount(); ++i) {
        QTreeWidgetItem* child = chart->child(i);
        if (FileIDOf(child) != record->FileID) {
            continue;
        }
        {
            // The braces end this blocker before the choice below. If it lasted to the end of the
            // method, the last branch would make the row current without showing it.
            const QSignalBlocker blocker(ui->treeChartList);
            const QStringList texts { record->Name, record->Date, MeasuredCountText(chart, *record) };
            for (int c = 0; c < 3; ++c) {
                if (child->text(c) != texts.at(c)) {
                    child->setText(c, texts.at(c));
                }
            }
        }
        FitChartListColumns();
        if (m_measuring && !IsHandheld()) {
            // A sheet appended by a VR-8 run that goes on.  Loading the
            // stored measurement (the sheets saved so far) over the run's own
            // in the model would lose the run's next sheet: the item is made
            // current quietly, so that what is highlighted is what the menus
            // act on, and the run's end shows it (MeasurementFinished).
            const QSignalBlocker blocker(ui->treeChartList);
            ui->treeChartList->setCurrentItem(child);
            m_quietlyCurrentMeasureID = record->FileID;
        } else if (!m_model->IsFirstPage()) {
            // A page of a handheld run that goes on: only selected, for the
            // same reason; the run's end makes it current.
            ui->treeChartList->clearSelection();
            child->setSelected(true);
        } else if (ui->treeChartList->currentItem() != child) {
            // No run is going on, so the signal is wanted here: the current-item slot loads the
            // stored measurement and draws it. A row that is current already is left alone, as
            // setting it again would emit nothing.
            ui->treeChartList->setCurrentItem(child);
        }
        return;
    }
}

void CVCAdjustDensity::FindDensityChartFound(int fileID)
{
    for (int i = 0; i < ui->treeChartList->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = ui->treeChartList->topLevelItem(i);
        bool ok = false;
        // Testing ok as well keeps an item without an ID, which reads as 0, from matching a file
        // ID of 0.
        if (FileIDOf(item, &ok) == fileID && ok) {
            // Has to come before the recognition starts: the direct connection has the model
            // select this chart within this line.
            ui->treeChartList->setCurrentItem(item);
            m_model->StartRecognition(1);
            return;
        }
    }
    // Reached only when no listed chart has the ID, for example because it belongs to another
    // template or instrument and DisplayDataList left it out.
    m_model->StopMeasurementVR8(true);
}

// The same search as in FindDensityChartFound, but it starts nothing, and an unknown ID leaves the
// current row as it is.
void CVCAdjustDensity::SelectDensityChartFromFileID(int fileID)
{
    for (int i = 0; i < ui->treeChartList->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = ui->treeChartList->topLevelItem(i);
        bool ok = false;
        if (FileIDOf(item, &ok) == fileID && ok) {
            ui->treeChartList->setCurrentItem(item);
            return;
        }
    }
}

// For a job that has ended elsewhere: the job number is cleared in the record and the tick in the
// list. SetChartChecks keeps the untick from asking the model to cancel a job.
void CVCAdjustDensity::CheckOffDensityBalanceFromFileID(int fileID)
{
    for (tDensityBalanceData& record : m_model->GetDensityChart()) {
        if (record.FileID == fileID) {
            record.JobID = 0;
        }
    }
    for (int i = 0; i < ui->treeChartList->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = ui->treeChartList->topLevelItem(i);
        if (FileIDOf(item) == fileID) {
            SetChartChecks({ item }, Qt::Unchecked);
        }
    }
}

void CVCAdjustDensity::CancelJob()
{
    m_model->CancelAllDensityJob();
    QList<QTreeWidgetItem*> charts;
    for (int i = 0; i < ui->treeChartList->topLevelItemCount(); ++i) {
        charts << ui->treeChartList->topLevelItem(i);
    }
    // All charts are handed over in one call, so the slot is taken off and put back once. The
    // model has cancelled the jobs already, and the ticks only follow.
    SetChartChecks(charts, Qt::Unchecked);
}

void CVCAdjustDensity::ClearMeasuredPatchCount()
{
    // Each signal reaches the widgets of both tabs, as SetComponentsMeasurement connects them.
    emit setMeasuredPatchCount(QStringLiteral("0 / 0"));
    emit setProgressMeasurement(0);
}

void CVCAdjustDensity::pushAddChartClicked()
{
    // Checked before the file dialog, so that the user does not choose a file that could not be
    // added. It is checked again at the end, when the new chart may have filled the list.
    if (m_model->CheckAdjustDensityCountMax()) {
        return;
    }
    QString folder = m_model->GetSavePath();
    if (!QDir(folder).exists()) {
        folder = GetDefaultSaveDirectory();
    }
    const QStringList filters = { tr("xml File (*.xml)"), tr("csv File (*.csv)") };
    QString chosenFilter;
    const QString path =
        QFileDialog::getOpenFileName(this, tr("Open"), folder, filters.join(QStringLiteral(";;")), &chosenFilter);
    if (!path.isEmpty()) {
        // Keeps the folder for the next dialog: "C:/charts/a.xml" gives "C:/charts". Qt's file
        // dialogs return forward slashes on Windows too, so searching for that one character is
        // enough.
        m_model->SetSavePath(path.left(path.lastIndexOf(QLatin1Char('/'))));
        tChartDefinitionDataSheets record;
        InputFileFormatType kind = InputFileFormatType(0);
        int patchCount = 0;
        // The position in the filter list tells the reader which format was chosen: 0 for xml, 1
        // for csv. A filter text that is not found gives -1, which is raised to 0 and so read as
        // xml.
        const int filterIndex = std::max(0, int(filters.indexOf(chosenFilter)));
        FuncRetCode result = m_model->InputChartDefinition(record, kind, patchCount, path, filterIndex);
        if (FuncFailed(result)) {
            // A file that cannot be read is said so, not passed over in silence.
            m_model->CheckError(result, 3);
        } else {
            // The record is stored first and named afterwards: UpdateDensityChart below is given
            // no ID and works on the model's selected chart.
            result = m_model->CreateDensityChart(unsigned(m_templateNo), unsigned(m_instrumentNo), record);
            if (FuncFailed(result)) {
                m_model->CheckError(result, 2);
            } else {
                // The same name as File > Open Chart File gives the chart,
                // told in the same words when it is not the file's.
                const tImportedChartName imported =
                    GetImportedChartName(record.ChartName, path, CIODataFile::CHART_NAME_MAX);
                // An empty name skips the renaming, and the chart keeps the name it was created
                // with. The user is then told only if the name had been cleaned.
                if (!imported.name.isEmpty()
                    && FuncSucceeded(m_model->UpdateDensityChart(imported.name, false))) {
                    // The name is read back from the model, so that the message shows what was
                    // really stored. The imported name serves only when no chart is selected.
                    m_model->TellImportedChartName(imported, m_model->GetSelectChartDefinition()
                                                        ? m_model->GetSelectChartDefinition()->ChartName
                                                        : imported.name);
                } else if (imported.cleaned) {
                    m_model->CheckError(127, 47);
                }
            }
        }
        // Reached on success and on both failures, so whatever the reading had put into the record
        // is released in each case.
        FreeChart(record);
    }
    m_model->CheckAdjustDensityCountMax();
}

void CVCAdjustDensity::actionSaveFileAdjustDensityTriggered()
{
    tChartDefinitionDataSheets* chart = nullptr;
    if (FuncFailed(m_model->GetAdjustDensityChartData(&chart)) || !chart) {
        return;
    }
    chart->Kind = 1;
    QString folder = m_model->GetSavePath();
    if (!QDir(folder).exists()) {
        folder = GetDefaultSaveDirectory();
    }
    // The chart's name can be any text, so it goes through SafeFileName before it becomes part of
    // a path. The user can still change the proposal.
    const QString proposed =
        folder + QLatin1Char('/') + CModel::SafeFileName(chart->ChartName) + QStringLiteral(".xml");
    const QString path = QFileDialog::getSaveFileName(this, tr("Save"), proposed, tr("xml File (*.xml)"));
    // Cancelling leaves the remembered folder as it was, since it is stored only after this check.
    if (path.isEmpty()) {
        return;
    }
    m_model->SetSavePath(path.left(path.lastIndexOf(QLatin1Char('/'))));
    // A write failure is reported by the model (message 2).
    m_model->OutputFileChartData(path, *chart);
}

// The chart is fetched as for the xml file, and nothing happens without one. The dialogs and the
// writing are left to CChartTiffSave, which gets the cleaned chart name as a part of its file
// names.
void CVCAdjustDensity::actionSaveImageAdjustDensityTriggered()
{
    tChartDefinitionDataSheets* chart = nullptr;
    if (FuncFailed(m_model->GetAdjustDensityChartData(&chart)) || !chart) {
        return;
    }
    // The pages a person prints and feeds to the VR-8 for a density run.
    CChartTiffSave::Save(this, m_model, *chart, CModel::SafeFileNamePart(chart->ChartName));
}
