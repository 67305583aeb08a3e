// CVCMainWindow: the chart-layout and measured-point tabs: pages, patches, zoom and the spectral graph.

#include "CVCMainWindow.h"

#include "ui_MainWindow.h"

#include "CVCChartGraphicsView.h"
#include "CVCMeasuredPointGraphicsView.h"
#include "MeasurementDataTree.h"
#include "SpectrumGraph.h"
#include "ZoomControls.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QSlider>

#include <memory>

// ---- chart tabs ----------------------------------------------------------------------------------------

void CVCMainWindow::SetChartDisplay(ChartDefinitionDataSheets* pData, uint currentSheet, uint, uint,
                                   uint measureMethod)
{
    // currentSheet counts from 1 while Sheets is indexed from 0, so 0 and anything above
    // SheetCount are turned away before the subtraction below.
    if (!pData || currentSheet < 1 || int(currentSheet) > pData->SheetCount || !pData->Sheets)
        return;
    ShowChartPage(*pData, int(currentSheet) - 1);
    if (measureMethod == 1)
        emit SetDisplay(1);
    QList<int> pages = m_model->GetMeasurePages();
    // The sheet shown must have an entry for CheckPage to tick. If it is the only page no menu is
    // made, and the index taken from the list's first page is already right.
    if (!pages.contains(int(currentSheet)))
        pages.append(int(currentSheet));
    SetComponentsChartCanvasChartLayoutMenu(pages, pData->SheetCount);
    // Building the menu has just put the index and the button text on the first listed page; this
    // and the next line move them to the current sheet. With pages 1 and 3 of 4 and sheet 3
    // current, index 0 becomes 2 and "1 / 4" becomes "3 / 4".
    CheckPage(currentSheet - 1, TabChartLayout);
    m_ui->pushChartLayoutPage->setText(QStringLiteral("%1 / %2").arg(currentSheet).arg(pData->SheetCount));
    // The zoom is fitted only once the new page has been painted; chartLayoutPaintFinished picks
    // this flag up.
    m_fitChartLayout = true;
    ClearSelectPatchData();
}

// Shows one measured sheet and rebuilds the page menu of its tab. Without pData the canvas keeps
// its picture, but the menu, the page text and the pending fit are still renewed.
void CVCMainWindow::SetMeasuredPointDisplay(MeasurementData* pData, uint currentSheet, uint chartSheets)
{
    if (pData)
        m_ui->graphicsViewMeasuredPoint->SetMeasuredPoint(*pData);
    QList<int> pages = m_model->GetMeasurePages();
    if (!pages.contains(int(currentSheet)))
        pages.append(int(currentSheet));
    SetComponentsChartCanvasMeasuredPointMenu(pages, int(chartSheets));
    // The subtraction is unsigned: sheet 0 would wrap round to a huge page index.
    if (currentSheet >= 1)
        CheckPage(currentSheet - 1, TabMeasuredPoint);
    m_ui->pushMeasuredPointPage->setText(QStringLiteral("%1 / %2").arg(currentSheet).arg(chartSheets));
    m_fitMeasuredPoint = true;
}

// Reports the progress of a run and colours the patch just measured in the chart layout.
// measuredIndex counts from 0, so the number of patches done is one more.
void CVCMainWindow::SetPatchColorDisplay(uint measuredIndex, uint allPatchNumber, int area, int row, int column,
                                        uint colorSpace, float color1, float color2, float color3, float color4,
                                        float color5, float color6, float color7, float color8)
{
    const uint n = measuredIndex + 1;
    // The last patch gives exactly 100 without arithmetic, as the float product below is cut off
    // and might end at 99. With 3 patches the steps are 33, 66 and 100; a total of 0 gives 0 and
    // avoids the division.
    int progress = 100;
    if (allPatchNumber == 0)
        progress = 0;
    else if (n != allPatchNumber)
        progress = int(float(n) * float(100.0 / allPatchNumber));
    emit setProgressMeasurement(progress);
    emit setMeasuredPatchCount(QStringLiteral("%1 / %2").arg(n).arg(allPatchNumber));
    ChartDefinitionData::PatchColor patch;
    patch.ID = 0;
    patch.Area = area;
    patch.Row = row;
    patch.Column = column;
    patch.ColorSpace = int(colorSpace);
    const float values[8] = { color1, color2, color3, color4, color5, color6, color7, color8 };
    for (int i = 0; i < 8; ++i)
        patch.ColorValue[i] = values[i];
    emit m_ui->graphicsViewChartLayout->SetPatchColor(patch);
}

// Remembers the patch, collects its values under the chosen measuring conditions from the model,
// then fills the data tree and the spectral graph. The selection is stored first, so it stands
// even when a later step returns early and leaves the tree and graph as they were.
void CVCMainWindow::SelectPatch(int area, int row, int column)
{
    m_patchSelected = 1;
    m_patchArea = area;
    m_patchRow = row;
    m_patchColumn = column;

    auto value = std::make_unique<tPatchValue>();
    // The page index counts from 0, the page in the patch value from 1.
    value->Page = m_layoutPageIndex + 1;
    value->Area = area;
    value->Row = row;
    value->Column = column;
    const tMeasureConditionSetting setting = m_model->GetMeasureConditionSetting(MainWindow);
    FuncRetCode result = m_model->GetSelectPatchValueData(value.get());
    if (FuncFailed(result))
        return;

    // A density relative to the paper needs a paper white. A recognition measurement is refused
    // outright, and a designation measurement when the model cannot set its white; the white
    // reference then goes back to its first entry. Other types pass this check.
    if (setting.DensityEnable && setting.DensityWhiteBase == 1) {
        int fileID = 0;
        // Starting from the recognition type means that a selection the model does not fill in is
        // refused as well.
        DataType type = DataTypeRecognitionMeasure;
        m_model->GetSelectFileID(&fileID, &type);
        if (type == DataTypeRecognitionMeasure
            || (type == DataTypeDesignationMeasure && !m_model->SetPaperWhiteBase())) {
            m_model->CheckError(124, 33, true);
            setMeasureSettingWhiteRefCurrentIndex(0);
            return;
        }
    }

    const QVector<MeasureConditionIndex> conditions = GetMeasureConditionIndexList(setting.MeasureConditionFlag);
    // Every pass hands over the same variable, so the display below gets whatever the last call to
    // write it left there.
    bool measured = false;
    // A condition whose values cannot be calculated leaves its own column
    // empty, never the others.
    for (int k = 0; k < conditions.size() && k < PATCH_VALUE_CONDITION_MAX; ++k)
        value->Uncalculated[k] = FuncFailed(m_model->GetSelectPatchMeasureData(
            &value->MeasureValue[k], measured, unsigned(value->Page), area, row, column, conditions[k], setting));
    // Runs after the loop because it is given the same value object, with the single conditions
    // already filled in.
    m_model->GetSelectPatchAverageData(value.get(), conditions, setting);
    DisplayDataMeasurementData(m_ui->treeMeasureData, m_ui->treeMeasureSetting, value.get(), measured);
    // The old curves go and the axes are reset first, with the range chosen by whether a value
    // exceeds 100. Without conditions the graph stays empty.
    ClearSpectrumGraph(IsSpectrumOver100(conditions, value.get()));
    if (!conditions.isEmpty())
        DisplaySpectrumGraph(m_spectrumChart, m_axisX, m_axisY, conditions, value.get(), m_ui->treeMeasureSetting);
}

void CVCMainWindow::ClearSpectrumGraph(bool over100)
{
    ResetSpectrumGraph(m_spectrumChart, m_axisX, m_axisY, over100);
}

// Fits the zoom once after a new page was painted, by triggering the last entry of the zoom menu.
// While that menu is empty the request stays pending for a later paint.
void CVCMainWindow::chartLayoutPaintFinished()
{
    if (!m_fitChartLayout || m_menuChartLayoutZoom->actions().isEmpty())
        return;
    // Cleared before the signal, because changing the zoom can paint the view again and would
    // otherwise start another fit.
    m_fitChartLayout = false;
    emit menuChartLayoutZoomTrigger(m_menuChartLayoutZoom->actions().last());
}

// The same single fit for the measured-point tab, with its own flag and menu.
void CVCMainWindow::measurePointPaintFinished()
{
    if (!m_fitMeasuredPoint || m_menuMeasuredPointZoom->actions().isEmpty())
        return;
    m_fitMeasuredPoint = false;
    emit menuMeasuredPointZoomTrigger(m_menuMeasuredPointZoom->actions().last());
}

// Replaces the page menu of a button and returns the new one, or null for one page or none, when
// the button keeps no menu. The menu belongs to the button, and the old one is deleted here, so no
// pointer to it or its actions may be kept across this call.
QMenu* CVCMainWindow::CreatePageMenu(QPushButton* button, const QList<int>& pages)
{
    if (QMenu* old = button->menu()) {
        button->setMenu(nullptr);
        delete old;
    }
    if (pages.size() <= 1)
        return nullptr;
    auto* menu = new QMenu(button);
    for (int i = 0; i < pages.size(); ++i) {
        QAction* action = menu->addAction(QString::number(pages[i]));
        action->setCheckable(true);
        // The text holds the page number and the data its position in the list: pages 2 and 5 get
        // the positions 0 and 1. The page slots need both.
        action->setData(i);
        action->setChecked(i == 0);
    }
    // Both tabs' menus call both slots, so a choice in either moves the two tabs together. Qt
    // calls slots in the order of connection, and the layout slot relies on the measured index
    // this first one has set: keep the order.
    connect(menu, &QMenu::triggered, this, &CVCMainWindow::menuMeasuredPointPageTriggered);
    connect(menu, &QMenu::triggered, this, &CVCMainWindow::menuChartLayoutPageTriggered);
    button->setMenu(menu);
    return menu;
}

void CVCMainWindow::SetComponentsChartCanvasChartLayoutMenu(const QList<int>& pages, int sheetCount)
{
    CreatePageMenu(m_ui->pushChartLayoutPage, pages);
    m_ui->pushChartLayoutPage->setText(pages.isEmpty() ? QStringLiteral("1 / 1")
                                                       : QStringLiteral("%1 / %2").arg(pages.first()).arg(sheetCount));
    // This index is a page number less one, not a position in the menu: for pages 3 and 4 it
    // starts at 2.
    m_layoutPageIndex = pages.isEmpty() ? 0 : pages.first() - 1;
    // A run sets the page it measures itself.
    if (!m_measuring)
        m_model->SetChartCurrentPageNo(m_layoutPageIndex);
}

void CVCMainWindow::SetComponentsChartCanvasMeasuredPointMenu(const QList<int>& pages, int sheetCount)
{
    CreatePageMenu(m_ui->pushMeasuredPointPage, pages);
    m_ui->pushMeasuredPointPage->setText(pages.isEmpty()
                                             ? QStringLiteral("1 / 1")
                                             : QStringLiteral("%1 / %2").arg(pages.first()).arg(sheetCount));
    // Unlike the layout index this is a position in the menu, which also serves as the index into
    // the measured sheets.
    m_measuredPageIndex = 0;
}

// Moves the tick to a page without loading it. setChecked does not emit triggered, so the page
// slots do not run.
void CVCMainWindow::CheckPage(unsigned int pageIndex, TabKind kind)
{
    const QString wanted = QString::number(pageIndex + 1);
    if (kind == TabMeasuredPoint) {
        QMenu* menu = m_ui->pushMeasuredPointPage->menu();
        if (!menu)
            return;
        const QList<QAction*> actions = menu->actions();
        // The index may date from a longer menu, hence the range check.
        if (m_measuredPageIndex >= 0 && m_measuredPageIndex < actions.size())
            actions[m_measuredPageIndex]->setChecked(false);
        for (int i = 0; i < actions.size(); ++i) {
            if (actions[i]->text() == wanted) {
                actions[i]->setChecked(true);
                m_measuredPageIndex = i;
                break;
            }
        }
        return;
    }
    QMenu* menu = m_ui->pushChartLayoutPage->menu();
    if (!menu)
        return;
    // The layout index is a page number less one, so the old entry is found by its text and not by
    // its position.
    const QString old = QString::number(m_layoutPageIndex + 1);
    for (QAction* action : menu->actions()) {
        if (action->text() == old)
            action->setChecked(false);
    }
    for (QAction* action : menu->actions()) {
        if (action->text() == wanted)
            action->setChecked(true);
    }
    m_layoutPageIndex = int(pageIndex);
}

// Shows the chosen page in the chart layout, coloured with the measured sheet when a designation
// measurement is selected. The action may come from the menu of either tab.
void CVCMainWindow::menuChartLayoutPageTriggered(QAction* action)
{
    if (!action)
        return;
    bool okData = false;
    bool okPage = false;
    const int position = action->data().toInt(&okData);
    const int page = action->text().toInt(&okPage);
    if (!okData || !okPage)
        return;
    // Clicking the ticked entry has made Qt untick it, so the tick is put back and nothing is
    // reloaded.
    if (page - 1 == m_layoutPageIndex) {
        action->setChecked(true);
        return;
    }
    if (QMenu* menu = m_ui->pushChartLayoutPage->menu()) {
        for (QAction* entry : menu->actions()) {
            if (entry->text() == QString::number(m_layoutPageIndex + 1))
                entry->setChecked(false);
            if (entry->data().toInt() == position)
                entry->setChecked(true);
        }
    }
    m_layoutPageIndex = page - 1;
    // The patch values read the page from the model.
    m_model->SetChartCurrentPageNo(m_layoutPageIndex);
    const tChartDefinitionDataSheets* chart = m_model->GetSelectChartDefinition();
    if (!chart)
        return;
    // With pages 2 and 5, choosing 5 shows chart sheet index 4, while the colours below come from
    // measured sheet index 1.
    ShowChartPage(*chart, m_layoutPageIndex);
    int fileID = 0;
    DataType type = DataTypeRecognitionMeasure;
    m_model->GetSelectFileID(&fileID, &type);
    tMeasurementDataSheets* measure = nullptr;
    // The measured page index has already followed the choice (its slot runs
    // first), so the colours are those of the sheet now shown.
    if (type == DataTypeDesignationMeasure && FuncSucceeded(m_model->GetSelectMeasurementData(&measure)) && measure
        && measure->Sheets && m_measuredPageIndex >= 0 && m_measuredPageIndex < measure->SheetCount)
        m_ui->graphicsViewChartLayout->SetPatchMeasureColor(measure->Sheets[m_measuredPageIndex]);
    m_ui->pushChartLayoutPage->setText(QStringLiteral("%1 / %2").arg(action->text()).arg(chart->SheetCount));
}

// Shows the measured sheet at the chosen position. It runs before the layout slot for the same
// click and must leave m_measuredPageIndex up to date for it.
void CVCMainWindow::menuMeasuredPointPageTriggered(QAction* action)
{
    if (!action)
        return;
    bool ok = false;
    const int position = action->data().toInt(&ok);
    if (!ok)
        return;
    QMenu* menu = m_ui->pushMeasuredPointPage->menu();
    if (position == m_measuredPageIndex) {
        if (menu && position < menu->actions().size())
            menu->actions()[position]->setChecked(true);
        return;
    }
    if (menu) {
        for (QAction* entry : menu->actions()) {
            if (entry->data().toInt() == m_measuredPageIndex)
                entry->setChecked(false);
        }
    }
    m_measuredPageIndex = position;
    tMeasurementDataSheets* measure = nullptr;
    // A position beyond the measured sheets (a chart registered from a
    // recognised measurement lists all its pages) leaves the canvas as it is.
    if (FuncSucceeded(m_model->GetSelectMeasurementData(&measure)) && measure && measure->Sheets
        && position < measure->SheetCount)
        m_ui->graphicsViewMeasuredPoint->SetMeasuredPoint(measure->Sheets[position]);
    const tChartDefinitionDataSheets* chart = m_model->GetSelectChartDefinition();
    m_ui->pushMeasuredPointPage->setText(
        QStringLiteral("%1 / %2").arg(action->text()).arg(chart ? chart->SheetCount : 1));
    // When the click came from the chart-layout menu, this tab's own entry has not been ticked
    // yet.
    if (menu && position < menu->actions().size())
        menu->actions()[position]->setChecked(true);
}

// The view's fit zoom is handed over with the action, as it depends on the view and cannot be
// stored in the menu entry.
void CVCMainWindow::menuChartLayoutZoomTriggered(QAction* action)
{
    CommonZoomTriggered(m_ui->graphicsViewChartLayout->GetFitZoom(), action, m_ui->pushChartLayoutZoom,
                        m_ui->sliderChartLayoutZoom);
}

void CVCMainWindow::menuMeasuredPointZoomTriggered(QAction* action)
{
    CommonZoomTriggered(m_ui->graphicsViewMeasuredPoint->GetFitZoom(), action, m_ui->pushMeasuredPointZoom,
                        m_ui->sliderMeasuredPointZoom);
}

void CVCMainWindow::sliderChartLayoutZoomValueChanged(int value)
{
    m_ui->graphicsViewChartLayout->SetZoom(value);
    CommonZoomValueChanged(value, m_ui->pushChartLayoutZoom);
}

void CVCMainWindow::sliderMeasuredPointZoomValueChanged(int value)
{
    m_ui->graphicsViewMeasuredPoint->SetZoom(value);
    CommonZoomValueChanged(value, m_ui->pushMeasuredPointZoom);
}

// Moves the slider one step and applies the value it returns to the view and the button directly,
// so the result does not depend on the slider's own signal. chartLayout picks the view and must
// match the slider and button passed in.
void CVCMainWindow::ZoomStep(QSlider* slider, QPushButton* button, int direction, bool chartLayout)
{
    const int value = StepZoomSlider(slider, direction);
    if (chartLayout)
        m_ui->graphicsViewChartLayout->SetZoom(value);
    else
        m_ui->graphicsViewMeasuredPoint->SetZoom(value);
    CommonZoomValueChanged(value, button);
}

void CVCMainWindow::actionChartLayoutZoomIn()
{
    ZoomStep(m_ui->sliderChartLayoutZoom, m_ui->pushChartLayoutZoom, 1, true);
}

void CVCMainWindow::actionChartLayoutZoomOut()
{
    ZoomStep(m_ui->sliderChartLayoutZoom, m_ui->pushChartLayoutZoom, -1, true);
}

void CVCMainWindow::actionMeasuredPointZoomIn()
{
    ZoomStep(m_ui->sliderMeasuredPointZoom, m_ui->pushMeasuredPointZoom, 1, false);
}

void CVCMainWindow::actionMeasuredPointZoomOut()
{
    ZoomStep(m_ui->sliderMeasuredPointZoom, m_ui->pushMeasuredPointZoom, -1, false);
}

// Puts the progress display back to its idle state and also disables restarting the measurement.
void CVCMainWindow::ClearMeasuredPatchCount()
{
    emit setMeasuredPatchCount(QStringLiteral("0 / 0"));
    emit setProgressMeasurement(0);
    emit setMeasurementRestartEnable(false);
}
