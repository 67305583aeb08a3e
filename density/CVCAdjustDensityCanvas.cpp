// CVCAdjustDensity: the canvases: their wiring, the page menus (coupled for the VR-8 pages), zoom, the fit on the first paint and the progress rows.

#include "CVCAdjustDensity.h"

#include "Units.h"
#include "ZoomControls.h"
#include "MeasurementDataTree.h"
#include "RecordHelpers.h"
#include "WrappingRowLayout.h"
#include "ui_AdjustDensity.h"

#include <QFontMetrics>
#include <QMenu>
#include <QSlider>

// Connections are made here once, with no disconnect before them, so a second call would double
// every slot run. The zoom menu has to exist before it is set on its button and connected.
void CVCAdjustDensity::SetComponentsChartCanvasChartLayout()
{
    CVCDensityChartGraphicsView* view = ui->graphicsViewVR8ChartLayout;
    view->SetChannels(m_model->GetSetting().Channels);
    view->SetBarcodeImageMargin(ConvertUnitDataFromPixel(0, m_model->GetBarcodeImageMargin(), 300));
    m_chartLayoutZoomMenu = CreateZoomMenu(ZoomMenuChartLayout, this, { ui->hSliderVR8ChartLayoutZoom });
    ui->pushVR8ChartLayoutZoomSetting->setMenu(m_chartLayoutZoomMenu);
    connect(this, &CVCAdjustDensity::chartLayoutSetDisplay, view, &CVCGraphicsView::SetDisplay);
    connect(view, &CVCGraphicsView::SelectPatch, this, &CVCAdjustDensity::SelectPatch);
    connect(view, &CVCGraphicsView::ClearPatch, this, &CVCAdjustDensity::ClearSelectPatchData);
    connect(view, &CVCGraphicsView::PaintFinished, this, &CVCAdjustDensity::chartLayoutPaintFinished);
    connect(m_chartLayoutZoomMenu, &QMenu::triggered, this, &CVCAdjustDensity::menuChartLayoutZoomTriggered);
    // The signal is chained to the menu's own triggered signal, so emitting it with a menu entry
    // runs menuChartLayoutZoomTriggered just as a click would. chartLayoutPaintFinished relies on
    // this to apply the fit.
    connect(this, &CVCAdjustDensity::menuChartLayoutZoomTrigger, m_chartLayoutZoomMenu, &QMenu::triggered);
    connect(ui->hSliderVR8ChartLayoutZoom, &QSlider::valueChanged, this,
            &CVCAdjustDensity::sliderChartLayoutZoomValueChanged);
    connect(ui->pushChartLayoutZoomIn, &QPushButton::clicked, this, &CVCAdjustDensity::actionChartLayoutZoomIn);
    connect(ui->pushChartLayoutZoomOut, &QPushButton::clicked, this, &CVCAdjustDensity::actionChartLayoutZoomOut);
}

// Wired like the VR-8 view, with three more signals from the view to this class (patch position,
// scan mode, all measured) and one back to it when a reading is finished. The zoom menu is of the
// same kind as the VR-8 chart's, but a separate object with its own slider.
void CVCAdjustDensity::SetComponentsChartCanvasHandyChartLayout()
{
    CVCHandyChartGraphicsView* view = ui->graphicsViewHandyChartLayout;
    view->SetChannels(m_model->GetSetting().Channels);
    m_handyZoomMenu = CreateZoomMenu(ZoomMenuChartLayout, this, { ui->hSliderHandyDensitometerChartLayoutZoom });
    ui->pushHandyDensitometerChartLayoutZoomSetting->setMenu(m_handyZoomMenu);
    connect(this, &CVCAdjustDensity::HandyMeasurementFinished, view,
            &CVCHandyChartGraphicsView::HandyMeasurementFinished);
    connect(this, &CVCAdjustDensity::handyChartLayoutSetDisplay, view, &CVCGraphicsView::SetDisplay);
    connect(view, &CVCGraphicsView::SelectPatch, this, &CVCAdjustDensity::SelectPatch);
    connect(view, &CVCGraphicsView::ClearPatch, this, &CVCAdjustDensity::ClearSelectPatchData);
    connect(view, &CVCGraphicsView::PaintFinished, this, &CVCAdjustDensity::handyChartLayoutPaintFinished);
    connect(view, &CVCHandyChartGraphicsView::SetPatchPosition, this, &CVCAdjustDensity::SetHandyPatchPosition);
    connect(view, &CVCHandyChartGraphicsView::SetScanMode, this, &CVCAdjustDensity::SetHandyScanMode);
    connect(view, &CVCHandyChartGraphicsView::AllMeasurementFinished, this,
            &CVCAdjustDensity::handyChartLayoutAllMeasurementFinished);
    connect(m_handyZoomMenu, &QMenu::triggered, this, &CVCAdjustDensity::menuHandyChartLayoutZoomTriggered);
    connect(this, &CVCAdjustDensity::menuHandyChartLayoutZoomTrigger, m_handyZoomMenu, &QMenu::triggered);
    connect(ui->hSliderHandyDensitometerChartLayoutZoom, &QSlider::valueChanged, this,
            &CVCAdjustDensity::sliderHandyChartLayoutZoomValueChanged);
    connect(ui->pushHandyChartLayoutZoomIn, &QPushButton::clicked, this,
            &CVCAdjustDensity::actionHandyChartLayoutZoomIn);
    connect(ui->pushHandyChartLayoutZoomOut, &QPushButton::clicked, this,
            &CVCAdjustDensity::actionHandyChartLayoutZoomOut);
    connect(ui->pushHandyDensitometerChartLayoutCancel, &QPushButton::clicked, this,
            &CVCAdjustDensity::pushHandyDensitometerChartLayoutCancelClicked);
    connect(ui->pushHandyDensitometerChartLayoutMeasurement, &QPushButton::clicked, this,
            &CVCAdjustDensity::pushHandyDensitometerChartLayoutMeasurementClicked);
    // Cancel and Measurement go below the page and zoom controls when the tab
    // is too narrow for the row, so that the docks can have their room.
    WrapRowFrom(ui->vLayoutHandyDensitometerChartLayout, ui->hLayoutHandyDensitometerChartLayout,
                ui->pushHandyDensitometerChartLayoutCancel);
}

// This view reports no patch selection: only its PaintFinished is connected, so the data panel
// does not follow clicks on the scan.
void CVCAdjustDensity::SetComponentsChartCanvasMeasurePoint()
{
    m_measurePointZoomMenu = CreateZoomMenu(ZoomMenuMeasuredImage, this, { ui->hSliderMeasurementPointZoom });
    ui->pushMeasurementPointZoomSetting->setMenu(m_measurePointZoomMenu);
    connect(ui->graphicsViewMeasuredPoint, &CVCGraphicsView::PaintFinished, this,
            &CVCAdjustDensity::measurePointPaintFinished);
    connect(m_measurePointZoomMenu, &QMenu::triggered, this, &CVCAdjustDensity::menuMeasurePointZoomTriggered);
    connect(this, &CVCAdjustDensity::menuMeasurePointZoomTrigger, m_measurePointZoomMenu, &QMenu::triggered);
    connect(ui->hSliderMeasurementPointZoom, &QSlider::valueChanged, this,
            &CVCAdjustDensity::sliderMeasurePointZoomValueChanged);
    connect(ui->pushMeasurePointZoomIn, &QPushButton::clicked, this, &CVCAdjustDensity::actionMeasurePointZoomIn);
    connect(ui->pushMeasurePointZoomOut, &QPushButton::clicked, this, &CVCAdjustDensity::actionMeasurePointZoomOut);
}

// The count, the bar and the number exist twice, on the chart tab and on the measured points tab.
// One signal drives both copies, so the two tabs cannot show different progress.
void CVCAdjustDensity::SetComponentsMeasurement()
{
    for (QLabel* label : { ui->labelMeasuredPatchCount, ui->labelMeasuredPointPatchCount }) {
        connect(this, &CVCAdjustDensity::setMeasuredPatchCount, label, &QLabel::setText);
        // A sheet holds up to 5000 patches: the count keeps room for whole
        // numbers of five digits on both sides, whatever the font.
        const QFontMetrics metrics = label->fontMetrics();
        // Thirteen characters, plus one average character of slack, plus the label's margin on the
        // left and on the right. The width is fixed so that the row does not shift while the count
        // grows.
        const int needed = metrics.horizontalAdvance(QStringLiteral("00000 / 00000")) + metrics.averageCharWidth()
            + 2 * label->margin();
        label->setFixedWidth(qMax(label->minimumWidth(), needed));
    }
    for (QProgressBar* bar : { ui->progressMeasurement, ui->progressMeasurementPoint }) {
        connect(this, &CVCAdjustDensity::setProgressMeasurement, bar, &QProgressBar::setValue);
    }
    for (QLabel* label : { ui->labelProgressMeasurement, ui->labelProgressMeasurementPoint }) {
        // QLabel::setNum exists for int and for double, so the overload has to be named for the
        // connection to compile.
        connect(this, &CVCAdjustDensity::setProgressMeasurement, label, QOverload<int>::of(&QLabel::setNum));
    }
    // Cancel goes below the progress when the tab is too narrow for the row.
    WrapRowFrom(ui->vLayoutVR8ChartLayout, ui->hLayoutVR8ChartMeasurement, ui->pushMeasurementCancel);
    // And the zoom controls below the page button: the chart list can have
    // the room its measurements' names need.
    WrapRowFrom(ui->vLayoutVR8ChartLayout, ui->hLayoutVR8ChartLayout, ui->pushVR8ChartLayoutZoomSetting);
    WrapRowFrom(ui->vLayoutMeasurementPoint, ui->hLayoutMeasurementPointMeasurement, ui->pushMeasurementPointCancel);
    for (QPushButton* cancel : { ui->pushMeasurementCancel, ui->pushMeasurementPointCancel }) {
        // The model is the context object of the lambda: the connection ends with the model, and
        // the call is delivered in the model's thread.
        connect(cancel, &QPushButton::clicked, m_model, [this] { m_model->StopMeasurementVR8(false); });
        connect(this, &CVCAdjustDensity::setMeasurementStopEnable, cancel, &QWidget::setEnabled);
    }
    connect(this, &CVCAdjustDensity::setMeasurementStopEnable, ui->actionVR8Cancel, &QAction::setEnabled);
    // Emitted after the connections above, since an earlier signal would reach nobody. Both Cancel
    // buttons and the menu action start disabled.
    emit setMeasurementStopEnable(false);
}

// ---------------------------------------------------------------------------
// Pages

QMenu* CVCAdjustDensity::BuildPageMenu(QMenu* old, int sheets)
{
    // The old menu goes at once, with its actions and connections, so callers must overwrite their
    // pointer with the result, and this must not run from a slot of that same menu. A null pointer
    // is fine to delete.
    delete old;
    // One sheet or none needs no choice. The callers pass the null on to setMenu, which takes the
    // menu off the button, and skip their connections.
    if (sheets < 2) {
        return nullptr;
    }
    auto* menu = new QMenu(this);
    for (int i = 0; i < sheets; ++i) {
        QAction* action = menu->addAction(QString::number(i + 1));
        action->setCheckable(true);
        // The text counts from 1 and the data from 0: the entry that reads "3" carries 2. The page
        // slots go by the data alone.
        action->setData(unsigned(i));
        action->setChecked(i == 0);
    }
    return menu;
}

// Rebuilds the menu for a newly shown chart and goes back to the first page. It does not draw
// anything: the caller shows the sheet itself.
void CVCAdjustDensity::SetComponentsChartCanvasChartLayoutMenu(int sheets)
{
    m_chartLayoutPageMenu = BuildPageMenu(m_chartLayoutPageMenu, sheets);
    ui->pushVR8ChartLayoutPage->setMenu(m_chartLayoutPageMenu);
    if (m_chartLayoutPageMenu) {
        connect(m_chartLayoutPageMenu, &QMenu::triggered, this, &CVCAdjustDensity::menuChartLayoutPageTriggered);
        // This is one half of the coupling: a pick in the chart's menu also turns the page of the
        // measured points. The other half is in SetComponentsChartCanvasMeasurePointMenu. The menu
        // is new each time, so connections do not pile up.
        connect(m_chartLayoutPageMenu, &QMenu::triggered, this, &CVCAdjustDensity::menuMeasurePointPageTriggered);
    }
    ui->pushVR8ChartLayoutPage->setText(QStringLiteral("1 / %1").arg(sheets));
    // Has to agree with the entry BuildPageMenu ticks. With another value here, picking the first
    // page could be taken for a change, or a real change for none.
    m_chartLayoutPage = 0;
}

void CVCAdjustDensity::SetComponentsChartCanvasMeasurePointMenu(int sheets)
{
    m_measurePointPageMenu = BuildPageMenu(m_measurePointPageMenu, sheets);
    ui->pushMeasurementPointPage->setMenu(m_measurePointPageMenu);
    if (m_measurePointPageMenu) {
        connect(m_measurePointPageMenu, &QMenu::triggered, this, &CVCAdjustDensity::menuMeasurePointPageTriggered);
        // The chart slot gets an action of this menu, not of its own. That works because it reads
        // only the action's data and looks up its own entries by page.
        connect(m_measurePointPageMenu, &QMenu::triggered, this, &CVCAdjustDensity::menuChartLayoutPageTriggered);
    }
    ui->pushMeasurementPointPage->setText(QStringLiteral("1 / %1").arg(sheets));
    m_measurePointPage = 0;
}

// The handheld page menu stands alone: it is connected to one slot and moves neither of the VR-8
// views.
void CVCAdjustDensity::SetComponentsHandyChartCanvasChartLayoutMenu(int sheets)
{
    m_handyPageMenu = BuildPageMenu(m_handyPageMenu, sheets);
    ui->pushHandyDensitometerChartLayoutPage->setMenu(m_handyPageMenu);
    if (m_handyPageMenu) {
        connect(m_handyPageMenu, &QMenu::triggered, this, &CVCAdjustDensity::menuHandyChartLayoutPageTriggered);
    }
    ui->pushHandyDensitometerChartLayoutPage->setText(QStringLiteral("1 / %1").arg(sheets));
    m_handyPage = 0;
}

// Draws one page of the model's selected chart, then colours it from the selected measurement, if
// a measurement is what is selected. The sheet counts from 0, so of three sheets 0, 1 and 2 are
// accepted and 3 empties the view. The model's selection must be set before the call.
void CVCAdjustDensity::ShowChartSheet(bool handheld, int sheet)
{
    // The two views are of different classes, so one arm is cast to the common base to give the
    // conditional a type.
    CVCGraphicsView* view = handheld ? static_cast<CVCGraphicsView*>(ui->graphicsViewHandyChartLayout)
                                     : ui->graphicsViewVR8ChartLayout;
    const tChartDefinitionDataSheets* chart = m_model->GetSelectChartDefinition();
    if (!chart || !chart->Sheets || sheet < 0 || unsigned(sheet) >= chart->SheetCount) {
        view->Reset();
        return;
    }
    view->SetChart(chart->Sheets[sheet], 0, 0, 0, nullptr);
    int fileID = 0;
    DataType type = DataTypeRecognitionMeasure;
    m_model->GetSelectFileID(&fileID, &type);
    // With only a chart selected the view keeps what SetChart gave it.
    if (type != DataTypeDensityMeasure) {
        return;
    }
    tMeasurementDataSheets* measure = nullptr;
    m_model->GetSelectMeasurementData(&measure);
    // The measured sheet of this page, whatever the order the sheets were
    // measured in; a page not measured shows no colours.
    if (const tMeasurementData* measured = measure ? MeasureSheetOfPage(*measure, unsigned(sheet)) : nullptr) {
        view->SetPatchMeasureColor(*measured);
    } else {
        // Not the chart's design colours, which would read as readings.
        view->SetPatchMeasureColor(tMeasurementData());
    }
}

// Runs for a pick in either VR-8 page menu, so the action may belong to the other one. The ticks
// are therefore set by comparing page numbers, not by touching the action.
void CVCAdjustDensity::menuChartLayoutPageTriggered(QAction* action)
{
    bool ok = false;
    const int page = action ? action->data().toInt(&ok) : 0;
    // A null action, or one whose data is no number, leaves ok false. The menu is null for charts
    // of a single sheet.
    if (!ok || !m_chartLayoutPageMenu) {
        return;
    }
    if (page == m_chartLayoutPage) {
        // A click on a checkable entry toggles it, so picking the page already shown would take
        // its tick away. The loop puts it back without drawing the page again.
        for (QAction* entry : m_chartLayoutPageMenu->actions()) {
            entry->setChecked(entry->data().toInt() == page);
        }
        return;
    }
    m_chartLayoutPage = page;
    // The data panel showed a patch of the page left.
    ClearSelectPatchData();
    ShowChartSheet(false, page);
    const tChartDefinitionDataSheets* chart = m_model->GetSelectChartDefinition();
    ui->pushVR8ChartLayoutPage->setText(
        QStringLiteral("%1 / %2").arg(page + 1).arg(chart ? chart->SheetCount : 0u));
    for (QAction* entry : m_chartLayoutPageMenu->actions()) {
        entry->setChecked(entry->data().toInt() == page);
    }
}

// The counterpart of menuChartLayoutPageTriggered for the scan. Each slot compares with its own
// page member, so one of them can return early while the other still turns its page.
void CVCAdjustDensity::menuMeasurePointPageTriggered(QAction* action)
{
    bool ok = false;
    const int page = action ? action->data().toInt(&ok) : 0;
    if (!ok || !m_measurePointPageMenu) {
        return;
    }
    if (page == m_measurePointPage) {
        for (QAction* entry : m_measurePointPageMenu->actions()) {
            entry->setChecked(entry->data().toInt() == page);
        }
        return;
    }
    m_measurePointPage = page;
    tMeasurementDataSheets* measure = nullptr;
    m_model->GetSelectMeasurementData(&measure);
    const tChartDefinitionDataSheets* chart = m_model->GetSelectChartDefinition();
    // A page the measurement does not have shows no scan.
    if (measure && measure->Sheets && unsigned(page) < measure->SheetCount) {
        ui->graphicsViewMeasuredPoint->SetMeasuredPoint(measure->Sheets[page]);
    } else {
        ui->graphicsViewMeasuredPoint->Reset();
    }
    // The measurement's own number of sheets comes first, and the chart's is used when there is no
    // measurement or it is empty. Without a measurement, the second page of a three-sheet chart
    // reads "2 / 3".
    const unsigned sheets = measure && measure->SheetCount > 0 ? measure->SheetCount : (chart ? chart->SheetCount : 0);
    ui->pushMeasurementPointPage->setText(QStringLiteral("%1 / %2").arg(page + 1).arg(sheets));
    for (QAction* entry : m_measurePointPageMenu->actions()) {
        entry->setChecked(entry->data().toInt() == page);
    }
}

void CVCAdjustDensity::menuHandyChartLayoutPageTriggered(QAction* action)
{
    bool ok = false;
    const int page = action ? action->data().toInt(&ok) : 0;
    if (!ok || !m_handyPageMenu) {
        return;
    }
    if (page == m_handyPage) {
        // Only the handheld menu is connected to this slot here, so the action can be ticked
        // directly instead of being looked up by page.
        action->setChecked(true);
        return;
    }
    // Only the page left has to lose its tick: the click has already ticked the new one.
    for (QAction* entry : m_handyPageMenu->actions()) {
        if (entry->data().toInt() == m_handyPage) {
            entry->setChecked(false);
        }
    }
    m_handyPage = page;
    // The data panel showed a patch of the page left.
    ClearSelectPatchData();
    ShowChartSheet(true, page);
    // A new handheld page is fitted again at its next paint. The VR-8 page slots keep the zoom the
    // user has set.
    m_handyFit = true;
    ui->pushHandyDensitometerChartLayoutPage->setText(
        QStringLiteral("%1 / %2").arg(page + 1).arg(m_handyPageMenu->actions().size()));
}

// The sheet counts from 1 here, unlike in the page slots, so 0 is refused together with numbers
// past the end.
void CVCAdjustDensity::SetChartDisplay(ChartDefinitionDataSheets* chart, uint currentSheet, uint unit)
{
    Q_UNUSED(unit)
    if (!chart || !chart->Sheets || currentSheet < 1 || currentSheet > chart->SheetCount) {
        return;
    }
    ui->graphicsViewVR8ChartLayout->SetChart(chart->Sheets[currentSheet - 1], 0, 0, 0, nullptr);
    emit chartLayoutSetDisplay(1);
    SetComponentsChartCanvasChartLayoutMenu(int(chart->SheetCount));
    if (currentSheet >= 2 && m_chartLayoutPageMenu) {
        // For sheet 3 of 4 this fetches entry 2, whose data is 2. The rebuilt menu stands at page
        // 0, so the slot sees a change and moves the page, the view and the ticks. Sheet 1 needs
        // none of this. A missing entry gives null, which the slot ignores.
        QAction* action = m_chartLayoutPageMenu->actions().value(int(currentSheet) - 1);
        menuChartLayoutPageTriggered(action);
        if (action) {
            action->setChecked(true);
        }
    }
    // Written last, because both the menu rebuild and the page slot set this text too.
    ui->pushVR8ChartLayoutPage->setText(QStringLiteral("%1 / %2").arg(currentSheet).arg(chart->SheetCount));
    m_chartLayoutFit = true;
    ClearSelectPatchData();
}

// A null sheet leaves the scan shown as it is, while the menu and the text are still renewed. The
// menu has the chart's number of sheets, so pages without a measurement can be picked as well.
void CVCAdjustDensity::SetMeasurePointDisplay(MeasurementData* sheet, uint currentSheet, uint chartSheets)
{
    if (sheet) {
        ui->graphicsViewMeasuredPoint->SetMeasuredPoint(*sheet);
    }
    SetComponentsChartCanvasMeasurePointMenu(int(chartSheets));
    if (currentSheet >= 2 && m_measurePointPageMenu) {
        // value() gives null for a position past the end, where at() would not be allowed.
        if (QAction* action = m_measurePointPageMenu->actions().value(int(currentSheet) - 1)) {
            // The page moves without showing the record's sheet again.
            m_measurePointPage = int(currentSheet) - 1;
            for (QAction* entry : m_measurePointPageMenu->actions()) {
                entry->setChecked(entry == action);
            }
        }
    }
    ui->pushMeasurementPointPage->setText(QStringLiteral("%1 / %2").arg(currentSheet).arg(chartSheets));
    m_measurePointFit = true;
}

void CVCAdjustDensity::ResetCanvases()
{
    ui->graphicsViewVR8ChartLayout->Reset();
    ui->graphicsViewHandyChartLayout->Reset();
    ui->graphicsViewMeasuredPoint->Reset();
}

// ---------------------------------------------------------------------------
// Zoom

void CVCAdjustDensity::menuChartLayoutZoomTriggered(QAction* action)
{
    // The fit zoom is read when the entry is picked. The view is not zoomed here: in this code
    // SetZoom is called from the slider slots only, so the slider is what gets handed over.
    CommonZoomTriggered(ui->graphicsViewVR8ChartLayout->GetFitZoom(), action, ui->pushVR8ChartLayoutZoomSetting,
                        ui->hSliderVR8ChartLayoutZoom);
}

void CVCAdjustDensity::menuHandyChartLayoutZoomTriggered(QAction* action)
{
    CommonZoomTriggered(ui->graphicsViewHandyChartLayout->GetFitZoom(), action,
                        ui->pushHandyDensitometerChartLayoutZoomSetting, ui->hSliderHandyDensitometerChartLayoutZoom);
}

void CVCAdjustDensity::menuMeasurePointZoomTriggered(QAction* action)
{
    CommonZoomTriggered(ui->graphicsViewMeasuredPoint->GetFitZoom(), action, ui->pushMeasurementPointZoomSetting,
                        ui->hSliderMeasurementPointZoom);
}

// The one place where the VR-8 chart's zoom is applied. QSlider emits valueChanged on a real
// change only, so setting the value it already has does not touch the view.
void CVCAdjustDensity::sliderChartLayoutZoomValueChanged(int value)
{
    ui->graphicsViewVR8ChartLayout->SetZoom(value);
    CommonZoomValueChanged(value, ui->pushVR8ChartLayoutZoomSetting);
}

void CVCAdjustDensity::sliderHandyChartLayoutZoomValueChanged(int value)
{
    ui->graphicsViewHandyChartLayout->SetZoom(value);
    CommonZoomValueChanged(value, ui->pushHandyDensitometerChartLayoutZoomSetting);
}

void CVCAdjustDensity::sliderMeasurePointZoomValueChanged(int value)
{
    ui->graphicsViewMeasuredPoint->SetZoom(value);
    CommonZoomValueChanged(value, ui->pushMeasurementPointZoomSetting);
}


// Goes by the slider, not the view, so that the slider, the zoom and the button stay in step
// through valueChanged.
void CVCAdjustDensity::actionChartLayoutZoomIn()
{
    StepZoomSlider(ui->hSliderVR8ChartLayoutZoom, 1);
}

void CVCAdjustDensity::actionChartLayoutZoomOut()
{
    StepZoomSlider(ui->hSliderVR8ChartLayoutZoom, -1);
}

void CVCAdjustDensity::actionHandyChartLayoutZoomIn()
{
    StepZoomSlider(ui->hSliderHandyDensitometerChartLayoutZoom, 1);
}

void CVCAdjustDensity::actionHandyChartLayoutZoomOut()
{
    StepZoomSlider(ui->hSliderHandyDensitometerChartLayoutZoom, -1);
}

void CVCAdjustDensity::actionMeasurePointZoomIn()
{
    StepZoomSlider(ui->hSliderMeasurementPointZoom, 1);
}

void CVCAdjustDensity::actionMeasurePointZoomOut()
{
    StepZoomSlider(ui->hSliderMeasurementPointZoom, -1);
}

// The fit waits for a paint instead of being done where the chart is set. It is a one-time
// request: later paints find the flag cleared and leave the user's zoom alone.
void CVCAdjustDensity::chartLayoutPaintFinished()
{
    if (m_chartLayoutFit && !m_chartLayoutZoomMenu->actions().isEmpty()) {
        // Cleared before the signal is emitted: zooming causes another paint, which comes back
        // here and would fit again if the flag were still set.
        m_chartLayoutFit = false;
        // The last entry of the menu is the one applied, so an entry added behind it would change
        // what the first paint does.
        emit menuChartLayoutZoomTrigger(m_chartLayoutZoomMenu->actions().last());
    }
}

void CVCAdjustDensity::handyChartLayoutPaintFinished()
{
    if (m_handyFit && !m_handyZoomMenu->actions().isEmpty()) {
        m_handyFit = false;
        emit menuHandyChartLayoutZoomTrigger(m_handyZoomMenu->actions().last());
    }
}

// The measured points have a flag of their own, since their view may be painted much later than
// the chart, when its tab is opened.
void CVCAdjustDensity::measurePointPaintFinished()
{
    if (m_measurePointFit && !m_measurePointZoomMenu->actions().isEmpty()) {
        m_measurePointFit = false;
        emit menuMeasurePointZoomTrigger(m_measurePointZoomMenu->actions().last());
    }
}

// ---------------------------------------------------------------------------
// The selected patch

void CVCAdjustDensity::ClearSelectPatchData()
{
    // The flag, the position and the panel are cleared together, so no position from an earlier
    // page or chart is left behind.
    m_patchSelected = false;
    m_selectedArea = 0;
    m_selectedRow = 0;
    m_selectedColumn = 0;
    ClearComponentsMeasurementData(ui->treeMeasurementData);
}

void CVCAdjustDensity::tabChartCanvasCurrentChanged(int index)
{
    // A signal for the tab already open must not clear the patch the user has selected.
    if (index == m_currentTab) {
        return;
    }
    m_currentTab = index;
    ClearSelectPatchData();
}
