// The measuring-point editor: private copies, deletion with undo, pages, zoom and the three ways out.
#include "CVCModifyPatchArea.h"

#include "ui_ModifyPatchAreaDialog.h"

#include "CDataBuffer.h"
#include "ColorConversion.h"
#include "CModel.h"
#include "CVCEditMeasuredPointGraphicsView.h"
#include "CVCMeasuredPointGraphicsPatch.h"
#include "DeleteCommand.h"
#include "ZoomControls.h"

#include <QDialogButtonBox>
#include <QGraphicsScene>
#include <QKeyEvent>
#include <QMenu>
#include <QUndoStack>

#include <algorithm>

// measuredSheet is an index into the measured sheets, not a page number. canMeasure only decides
// whether "start measurement" can ever be enabled.
CVCModifyPatchArea::CVCModifyPatchArea(QWidget* parent, CModel* model, int measuredSheet, bool canMeasure)
    : CVCDialog(parent, Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)
    , ui(new Ui_ModifyPatchAreaDialog)
    , m_model(model)
    , m_canMeasure(canMeasure)
    , m_measuredSheet(measuredSheet)
{
    ui->setupUi(this);
    ui->graphicsView->viewport()->setCursor(Qt::CrossCursor);
    // The copies must exist before the controls are set up, since the page menu and the state of
    // the buttons are worked out from them.
    InitChartMeasureData();
    // An index that does not fit falls back to the first sheet. With no sheets at all it stays 0,
    // and CurrentMeasuredSheet then returns null.
    if (m_measuredSheet < 0 || unsigned(m_measuredSheet) >= m_measure.SheetCount)
        m_measuredSheet = 0;
    SetComponents();
    SetPatchArea(&m_measure, unsigned(m_measuredSheet));
}

CVCModifyPatchArea::~CVCModifyPatchArea()
{
    // The commands free the points they took off the canvas before the canvas goes.
    delete m_undoStack;
    // The stack is also a child of the dialog, but deleting it takes it out of the parent's list,
    // so it is not deleted a second time.
    m_undoStack = nullptr;
    ClearChartMeasureData();
    delete ui;
}

// Fills the editor's own copies of the selected chart and measurement. The deletions are worked
// into these copies, and the save methods hand them to the model later.
void CVCModifyPatchArea::InitChartMeasureData()
{
    ClearChart(m_chart);
    ClearMeasure(m_measure);
    if (const tChartDefinitionDataSheets* chart = m_model->GetSelectChartDefinition())
        m_chart = CopyChart(*chart);
    tMeasurementDataSheets* measure = nullptr;
    if (FuncSucceeded(m_model->GetSelectMeasurementData(&measure)) && measure)
        m_measure = CopyMeasure(*measure);
    // Ends up as the colour space of the last patch found, or 1 if the chart has no patches.
    m_colorSpace = 1;
    for (unsigned s = 0; m_chart.Sheets && s < m_chart.SheetCount; ++s) {
        const tChartDefinitionData& sheet = m_chart.Sheets[s];
        for (unsigned p = 0; sheet.PatchColors && p < unsigned(sheet.PatchCount); ++p)
            m_colorSpace = sheet.PatchColors[p].ColorSpace;
    }
    unsigned chartPatches = 0;
    for (unsigned s = 0; m_chart.Sheets && s < m_chart.SheetCount; ++s)
        chartPatches += m_chart.Sheets[s].PatchCount;
    // The chart's own colours are kept only when the number of measured points equals the number
    // of patches. With two sheets of 100 patches, 200 measured points leave the colours alone,
    // while 150 replace them with measured ones.
    if (chartPatches != m_measure.MeasuredCount && m_chart.Sheets && m_chart.SheetCount > 0)
        TakeOverMeasuredColours();
}

// Gives each chart patch the colour measured at its place, and white where nothing was measured.
void CVCModifyPatchArea::TakeOverMeasuredColours()
{
    for (unsigned s = 0; s < m_chart.SheetCount; ++s) {
        tChartDefinitionData& page = m_chart.Sheets[s];
        const tMeasurementData* measured = nullptr;
        for (unsigned m = 0; m_measure.Sheets && m < m_measure.SheetCount; ++m) {
            // Sheets are matched by page number, which starts at 1, because they may have been
            // measured in any order: chart index 2 looks for Page 3.
            if (m_measure.Sheets[m].Page == int(s) + 1) {
                measured = &m_measure.Sheets[m];
                break;
            }
        }
        // Only the points measured so far count, and never more than the sheet has.
        const int points = measured && measured->MeasureData
                               ? qMin(int(m_measure.MeasuredCount), measured->PatchCount) : 0;
        for (unsigned p = 0; page.PatchColors && p < page.PatchCount; ++p) {
            tChartDefinitionData::PatchColor& patch = page.PatchColors[p];
            // White stays in place for a patch without a measured point, and for a whole page that
            // has no measured sheet.
            float rgb[3] = { 255.0f, 255.0f, 255.0f };
            for (int i = 0; i < points; ++i) {
                const tMeasurementData::tMeasureData& point = measured->MeasureData[i];
                // Area, row and column together identify a patch; the order of the points in the
                // two arrays need not agree.
                if (point.Area == patch.Area && point.Row == patch.Row && point.Column == patch.Column) {
                    std::copy(point.ColorValue, point.ColorValue + 3, rgb);
                    break;
                }
            }
            // The measured sRGB value goes through XYZ into the patch's own colour space, which
            // may differ from patch to patch.
            float xyz[3] = {};
            CalculateSRGBtoXYZ(xyz, rgb);
            ConvertColorSpaceData(patch.ColorValue, unsigned(patch.ColorSpace), xyz,
                                  m_model->GetColorSpaceInit(unsigned(patch.ColorSpace)));
        }
    }
}

void CVCModifyPatchArea::ClearChartMeasureData()
{
    FreeChart(m_chart);
    FreeMeasure(m_measure);
}

void CVCModifyPatchArea::SetComponents()
{
    // Has to come first: the button setup ends by counting the deleted points, and that reads the
    // undo stack created here.
    SetComponentsAction();
    SetComponentsDialogButton();
    SetComponentsPage();
    SetComponentsZoom();
    connect(ui->graphicsView, &CVCEditMeasuredPointGraphicsView::rectSelectedSingle, this,
            &CVCModifyPatchArea::rectSelectedSingle);
    connect(ui->graphicsView, &CVCEditMeasuredPointGraphicsView::rectSelectedMulti, this,
            &CVCModifyPatchArea::rectSelectedMulti);
    connect(ui->graphicsView, &CVCEditMeasuredPointGraphicsView::rectSelectedClear, this,
            &CVCModifyPatchArea::rectSelectedClear);
}

void CVCModifyPatchArea::SetComponentsAction()
{
    m_undoStack = new QUndoStack(this);
    // The actions are not added to a widget here, so the shortcuts alone would not trigger them;
    // keyPressEvent passes the keys on.
    m_deleteAction = new QAction(this);
    m_deleteAction->setShortcut(Qt::Key_Delete);
    connect(m_deleteAction, &QAction::triggered, this, &CVCModifyPatchArea::DeleteItem);
    m_undoAction = m_undoStack->createUndoAction(this, QString());
    m_undoAction->setShortcut(QKeySequence::Undo);
    m_redoAction = m_undoStack->createRedoAction(this, QString());
    m_redoAction->setShortcut(QKeySequence::Redo);
    // The stack is empty at first. From here on the two buttons are switched by ControlButtonUndo,
    // ControlButtonRedo and Clear.
    ui->pushUndo->setEnabled(false);
    ui->pushRedo->setEnabled(false);
    connect(ui->pushDelete, &QPushButton::clicked, this, &CVCModifyPatchArea::pushDelete);
    connect(ui->pushUndo, &QPushButton::clicked, this, &CVCModifyPatchArea::pushUndo);
    connect(ui->pushRedo, &QPushButton::clicked, this, &CVCModifyPatchArea::pushRedo);
}

void CVCModifyPatchArea::SetComponentsDialogButton()
{
    auto* box = new QDialogButtonBox;
    // Adding a button moves it out of the form into the box, which orders the buttons by role as
    // the platform expects. The roles close nothing here: each button has its own slot, and that
    // slot decides whether the dialog ends.
    box->addButton(ui->pushStartMeasurement, QDialogButtonBox::AcceptRole);
    box->addButton(ui->pushRegisterChart, QDialogButtonBox::AcceptRole);
    box->addButton(ui->pushCancel, QDialogButtonBox::RejectRole);
    box->addButton(ui->pushAddMeasurePoint, QDialogButtonBox::ResetRole);
    box->addButton(ui->pushClipping, QDialogButtonBox::ResetRole);
    ui->horizontalLayoutButton->addWidget(box);
    connect(ui->pushRegisterChart, &QPushButton::clicked, this, &CVCModifyPatchArea::pushRegisterChart);
    connect(ui->pushStartMeasurement, &QPushButton::clicked, this, &CVCModifyPatchArea::pushStartMeasurement);
    connect(ui->pushCancel, &QPushButton::clicked, this, &CVCModifyPatchArea::pushCancel);
    connect(ui->pushClipping, &QPushButton::clicked, this, &CVCModifyPatchArea::pushClippingChart);
    connect(ui->pushAddMeasurePoint, &QPushButton::clicked, this, &CVCModifyPatchArea::pushAddMeasurePoint);
    connect(this, &CVCModifyPatchArea::pushClippingEnable, ui->pushClipping, &QWidget::setEnabled);
    connect(this, &CVCModifyPatchArea::pushAddMeasurePointEnable, ui->pushAddMeasurePoint, &QWidget::setEnabled);
    connect(this, &CVCModifyPatchArea::pushStartMeasurementEnable, ui->pushStartMeasurement, &QWidget::setEnabled);
    connect(this, &CVCModifyPatchArea::pushRegisterChartEnable, ui->pushRegisterChart, &QWidget::setEnabled);
    // Both wait for a rectangle drawn on the sheet.
    emit pushClippingEnable(false);
    emit pushAddMeasurePointEnable(false);
    ControlButtonRegisterChartAndStartMeasurement();
}

void CVCModifyPatchArea::SetComponentsPage()
{
    // An earlier menu is taken off and deleted first, so calling this again does not pile up menus
    // on the button.
    if (QMenu* old = ui->pushPageButton->menu()) {
        ui->pushPageButton->setMenu(nullptr);
        delete old;
    }
    // With a single measured sheet there is nothing to choose, and the button only shows the page.
    if (m_measure.SheetCount > 1 && m_measure.Sheets) {
        auto* menu = new QMenu(ui->pushPageButton);
        for (unsigned i = 0; i < m_measure.SheetCount; ++i) {
            // The text is the page number and the data is the index into the measured sheets. If
            // page 3 was measured first, its entry reads "3" and carries 0.
            QAction* action = menu->addAction(QStringLiteral("%1").arg(m_measure.Sheets[i].Page));
            action->setCheckable(true);
            action->setData(int(i));
            action->setChecked(int(i) == m_measuredSheet);
        }
        connect(menu, &QMenu::triggered, this, &CVCModifyPatchArea::menuPageTriggered);
        ui->pushPageButton->setMenu(menu);
    }
    const tMeasurementData* sheet = CurrentMeasuredSheet();
    const int page = sheet && sheet->Page > 0 ? sheet->Page : 1;
    // The total is the chart's, not that of the measured sheets: page 3 of a five-page chart reads
    // "3 / 5" even if only two sheets have been measured.
    ui->pushPageButton->setText(QStringLiteral("%1 / %2").arg(page).arg(m_chart.SheetCount));
}

void CVCModifyPatchArea::SetComponentsZoom()
{
    QMenu* menu = CreateZoomMenu(ZoomMenuMeasuredImage, this, { ui->sliderZoom });
    ui->pushZoomSetting->setMenu(menu);
    connect(menu, &QMenu::triggered, this, &CVCModifyPatchArea::menuZoomTriggered);
    connect(ui->sliderZoom, &QSlider::valueChanged, this, &CVCModifyPatchArea::sliderZoomValueChanged);
    connect(ui->pushZoomIn, &QPushButton::clicked, this, &CVCModifyPatchArea::pushMeasurePointZoomIn);
    connect(ui->pushZoomOut, &QPushButton::clicked, this, &CVCModifyPatchArea::pushMeasurePointZoomOut);
}

// Returns the chart page that belongs to the shown sheet, or null if the chart has no such page.
// The pointer leads into the editor's own copy, so writing through it changes that copy.
tChartDefinitionData* CVCModifyPatchArea::CurrentChartPage() const
{
    const int page = GetMeasuredSheetNumber();
    if (!m_chart.Sheets || page < 0 || unsigned(page) >= m_chart.SheetCount)
        return nullptr;
    return &m_chart.Sheets[page];
}

tMeasurementData* CVCModifyPatchArea::CurrentMeasuredSheet() const
{
    if (!m_measure.Sheets || m_measuredSheet < 0 || unsigned(m_measuredSheet) >= m_measure.SheetCount)
        return nullptr;
    return &m_measure.Sheets[m_measuredSheet];
}

int CVCModifyPatchArea::GetMeasuredSheetNumber() const
{
    const tMeasurementData* sheet = CurrentMeasuredSheet();
    // Turns the page number into an index, so Page 3 gives 2. A missing sheet or a page number
    // below 1 gives 0, the first page.
    return sheet && sheet->Page > 0 ? sheet->Page - 1 : 0;
}

// Collects the places of the points that are deleted at this moment. It adds to the list without
// emptying it, so callers pass an empty one.
void CVCModifyPatchArea::GetInvalidPatchList(QList<tChartDefinitionData::PatchColor>* list) const
{
    // index() counts the commands in effect, and those beyond it have been undone. After three
    // deletions and one undo the count is 3 and the index 2, so only commands 0 and 1 are read.
    for (int i = 0; i < m_undoStack->index(); ++i) {
        // The cast relies on DeleteItem, which pushes nothing but DeleteCommand. A second kind of
        // command on this stack would have to be told apart here.
        auto* command = const_cast<DeleteCommand*>(static_cast<const DeleteCommand*>(m_undoStack->command(i)));
        for (CVCMeasuredPointGraphicsPatch* item : qAsConst(*command->GetItemList())) {
            tChartDefinitionData::PatchColor patch;
            item->GetPosition(patch.Area, patch.Row, patch.Column);
            list->append(patch);
        }
    }
}

FuncRetCode CVCModifyPatchArea::SaveMeasureData()
{
    tChartDefinitionData* page = CurrentChartPage();
    tMeasurementData* sheet = CurrentMeasuredSheet();
    if (!page || !sheet)
        return CDataBuffer::ErrorNoArrays;
    QList<tChartDefinitionData::PatchColor> deleted;
    GetInvalidPatchList(&deleted);
    // Page and sheet are passed both as source and as target, so the copies are rewritten in place
    // without the deleted points.
    return m_model->ConvertValidRegion(page, sheet, page, sheet, &deleted);
}

// Works the pending deletions into the copies and empties the undo stack; from then on they can't
// be undone. With nothing deleted it returns success at once and leaves the canvas alone.
FuncRetCode CVCModifyPatchArea::ApplyDeletions()
{
    QList<tChartDefinitionData::PatchColor> deleted;
    GetInvalidPatchList(&deleted);
    if (deleted.isEmpty())
        return 0;
    const FuncRetCode result = SaveMeasureData();
    if (!FuncSucceeded(result)) {
        // Reported here, so callers only have to stop. The stack is left as it was, and the
        // deletions can still be undone.
        m_model->CheckError(result, 18);
        return result;
    }
    // The copies no longer hold the deleted points and the kept ones are
    // regrouped: the commands must not be applied a second time.
    m_undoStack->clear();
    // Draws the canvas again from the regrouped copies, since the old items still carry the
    // earlier places.
    SetPatchArea(&m_measure, unsigned(m_measuredSheet));
    Clear();
    ControlButtonRegisterChartAndStartMeasurement();
    return result;
}

// Stores the edited chart as a new one. The deletions go into the copies first, then the pages
// into the model's buffer, and the chart is made from that buffer last; in another order it would
// still hold deleted points.
FuncRetCode CVCModifyPatchArea::SaveChartMeasureData()
{
    FuncRetCode result = ApplyDeletions();
    if (!FuncSucceeded(result))
        return result;
    // The copies have the buffer's sheet counts, so every page has its place.
    for (unsigned i = 0; m_chart.Sheets && i < m_chart.SheetCount; ++i)
        m_model->SaveChartPage(m_chart.Sheets[i], i);
    if (FuncSucceeded(result)) {
        tChartDefinitionDataSheets chart = m_model->GetResisterChart();
        chart.MeasurementDiameter = 1;
        chart.ChartName.clear();
        chart.Recog = 4;
        result = m_model->CreateDesignationChart(chart);
        // The sheets' contents belong to the buffer; only the array is ours.
        delete[] chart.Sheets;
        // A sheet not measured yet gave the chart no colours: they come from
        // measuring the sheet against it.
        if (FuncSucceeded(result) && m_measure.MeasuredCount == 0 && !m_model->GetDesignationChart().isEmpty())
            m_model->SetChartColouredByMeasurement(m_model->GetDesignationChart().last().FileID);
    }
    // Only a failure to create the chart gets this far; a failed deletion was already reported and
    // returned above.
    if (!FuncSucceeded(result))
        m_model->CheckError(result, 2);
    return result;
}

// Tells whether there would be nothing to register or measure: some page of the chart has no
// patches, or every patch of the current page is deleted. Without a current page it also answers
// true, which keeps both buttons off.
bool CVCModifyPatchArea::IsModifyPatchNumberZero() const
{
    for (unsigned s = 0; m_chart.Sheets && s < m_chart.SheetCount; ++s) {
        if (m_chart.Sheets[s].PatchCount == 0)
            return true;
    }
    const tChartDefinitionData* page = CurrentChartPage();
    if (!page)
        return true;
    QList<tChartDefinitionData::PatchColor> deleted;
    GetInvalidPatchList(&deleted);
    // Deletions that are not applied yet count as well: with 24 patches and two deletions of 20
    // and 4 points the sizes are equal, and the page counts as empty.
    return unsigned(deleted.size()) == unsigned(page->PatchCount);
}

// Called after an undo. Following three deletions and one undo, count is 3 and index 2: "redo" is
// switched on and "undo" stays on until index reaches 0.
void CVCModifyPatchArea::ControlButtonUndo()
{
    if (m_undoStack->index() == 0)
        ui->pushUndo->setEnabled(false);
    if (m_undoStack->count() > 0 && m_undoStack->count() != m_undoStack->index())
        ui->pushRedo->setEnabled(true);
}

// Called after a redo and after a new deletion. A new command drops the undone ones from the
// stack, so count equals index and "redo" goes off.
void CVCModifyPatchArea::ControlButtonRedo()
{
    if (m_undoStack->index() > 0)
        ui->pushUndo->setEnabled(true);
    if (m_undoStack->count() == m_undoStack->index())
        ui->pushRedo->setEnabled(false);
}

// Has to run after each change to the deleted points or the page, since both buttons depend on
// what is left.
void CVCModifyPatchArea::ControlButtonRegisterChartAndStartMeasurement()
{
    const bool zero = IsModifyPatchNumberZero();
    emit pushRegisterChartEnable(!zero);
    emit pushStartMeasurementEnable(!zero && m_canMeasure);
}

void CVCModifyPatchArea::Clear()
{
    // The pending deletions exist only in this stack, so they must have been worked into the
    // copies before Clear is called.
    m_undoStack->clear();
    ui->graphicsView->ClearClipRects();
    ui->pushUndo->setEnabled(false);
    ui->pushRedo->setEnabled(false);
    emit pushClippingEnable(false);
    emit pushAddMeasurePointEnable(false);
}

void CVCModifyPatchArea::DeleteItem()
{
    ui->graphicsView->ClearClipRects();
    emit pushClippingEnable(false);
    emit pushAddMeasurePointEnable(false);
    QGraphicsScene* scene = ui->graphicsView->scene();
    // Without a selection nothing is pushed, so no empty step ends up in the undo history.
    if (scene && !scene->selectedItems().isEmpty()) {
        // Pushing also runs the command, so the points are off the canvas when this line is done.
        // The stack owns the command from here on.
        m_undoStack->push(new DeleteCommand(scene, nullptr));
        ControlButtonRedo();
    }
    ControlButtonRegisterChartAndStartMeasurement();
}

void CVCModifyPatchArea::pushDelete()
{
    // Goes through the action, as the Delete key does, so both ways end in DeleteItem.
    m_deleteAction->activate(QAction::Trigger);
}

void CVCModifyPatchArea::pushUndo()
{
    m_undoAction->activate(QAction::Trigger);
    // The button states are read from the stack, so they are updated only after the action has
    // changed it.
    ControlButtonUndo();
    ControlButtonRegisterChartAndStartMeasurement();
}

void CVCModifyPatchArea::pushRedo()
{
    m_redoAction->activate(QAction::Trigger);
    ControlButtonRedo();
    ControlButtonRegisterChartAndStartMeasurement();
}

void CVCModifyPatchArea::menuPageTriggered(QAction* action)
{
    bool ok = false;
    const int index = action->data().toInt(&ok);
    if (!ok || index < 0 || unsigned(index) >= m_measure.SheetCount) {
        action->setEnabled(true);
        return;
    }
    if (index == m_measuredSheet)
        return;
    // The entries were added in the order of the measured sheets, so an entry's position equals
    // its sheet index.
    const QList<QAction*> actions = ui->pushPageButton->menu()->actions();
    // The entries are not in an exclusive group, so the tick of the page being left has to be
    // taken away by hand.
    for (QAction* entry : actions) {
        if (entry->data().toInt() == m_measuredSheet)
            entry->setChecked(false);
    }
    // Runs while m_measuredSheet still names the page being left and the stack still holds its
    // deletions; it reads both.
    SaveMeasureData();
    // The scene is redrawn below: the points deleted so far must go with
    // their commands first.
    m_undoStack->clear();
    SetPatchArea(&m_measure, unsigned(index));
    ui->pushPageButton->setText(QStringLiteral("%1 / %2").arg(action->text()).arg(m_chart.SheetCount));
    if (index < actions.size())
        actions[index]->setChecked(true);
    // Also drops rectangles drawn on the previous page, and with them the two buttons that need
    // one.
    Clear();
    ControlButtonRegisterChartAndStartMeasurement();
}

// The dialog's result tells the caller which way was taken: 1 for a registered chart, 2 for
// starting a measurement, 0 for cancelled. If saving fails, the dialog stays open.
void CVCModifyPatchArea::pushRegisterChart()
{
    if (FuncSucceeded(SaveChartMeasureData()))
        done(1);
}

void CVCModifyPatchArea::pushStartMeasurement()
{
    if (!FuncSucceeded(ApplyDeletions()))
        return;
    const tChartDefinitionData* page = CurrentChartPage();
    const tMeasurementData* sheet = CurrentMeasuredSheet();
    if (!page || !sheet) {
        m_model->CheckError(CDataBuffer::ErrorNoArrays, 2);
        return;
    }
    // The two indexes can differ: the chart page goes by its page number, the measured sheet by
    // its place in the array. If page 3 was measured first, these are 2 and 0.
    m_model->SaveChartPage(*page, unsigned(GetMeasuredSheetNumber()));
    m_model->SaveMeasurePage(*sheet, unsigned(m_measuredSheet));
    done(2);
}

void CVCModifyPatchArea::pushCancel()
{
    done(0);
}

void CVCModifyPatchArea::reject()
{
    done(0);
    QDialog::reject();
}

// Reached from the slider's signal and directly from the zoom buttons, so it should give the same
// result when called twice with one value.
void CVCModifyPatchArea::sliderZoomValueChanged(int value)
{
    ui->graphicsView->SetZoom(value);
    CommonZoomValueChanged(value, ui->pushZoomSetting);
}

void CVCModifyPatchArea::pushMeasurePointZoomIn()
{
    sliderZoomValueChanged(StepZoomSlider(ui->sliderZoom, 1));
}

void CVCModifyPatchArea::pushMeasurePointZoomOut()
{
    sliderZoomValueChanged(StepZoomSlider(ui->sliderZoom, -1));
}

void CVCModifyPatchArea::menuZoomTriggered(QAction* action)
{
    CommonZoomTriggered(ui->graphicsView->GetFitZoom(), action, ui->pushZoomSetting, ui->sliderZoom);
}

void CVCModifyPatchArea::showEvent(QShowEvent* event)
{
    // The fitting zoom depends on the size of the view, so it is worked out when the dialog is
    // shown and not in the constructor.
    ShowFitZoom(ui->graphicsView->GetFitZoom(), ui->pushZoomSetting, ui->sliderZoom);
    ui->graphicsView->setFocus(Qt::OtherFocusReason);
    CVCDialog::showEvent(event);
}

void CVCModifyPatchArea::paintEvent(QPaintEvent* event)
{
    QMenu* menu = ui->pushZoomSetting->menu();
    // The last menu entry stands for fitting the view. While it is ticked the zoom is worked out
    // again at each repaint, so the sheet keeps fitting when the dialog is resized.
    if (menu && !menu->actions().isEmpty() && menu->actions().last()->isChecked()) {
        ui->sliderZoom->setValue(ui->graphicsView->GetFitZoom());
        // Moving the slider runs sliderZoomValueChanged, which also updates the zoom menu, so the
        // tick is set again to stay in this mode. An unchanged value sends no signal, and the
        // repainting comes to rest.
        menu->actions().last()->setChecked(true);
    }
    QWidget::paintEvent(event);
}

void CVCModifyPatchArea::keyPressEvent(QKeyEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        if (event->matches(QKeySequence::Delete)) {
            m_deleteAction->activate(QAction::Trigger);
        } else if (event->matches(QKeySequence::Undo)) {
            // Undo and redo go through the button slots and not straight to the actions, so that
            // the buttons are updated too.
            pushUndo();
        } else if (event->matches(QKeySequence::Redo)) {
            pushRedo();
        }
    }
    // The base class still gets the key, which keeps Esc and Enter working as in any dialog.
    QDialog::keyPressEvent(event);
}
