// The measuring-point editor's drawn rectangles: enabling the two buttons, clipping on the VR-8 and adding a grid.
#include "CVCModifyPatchArea.h"

#include "ui_ModifyPatchAreaDialog.h"

#include "CModel.h"
#include "CVCAddMeasurePoint.h"
#include "CVCEditMeasuredPointGraphicsView.h"
#include "CVCModifyChart.h"
#include "MessageTables.h"
#include "Units.h"

#include <QApplication>
#include <QDesktopWidget>
#include <QMessageBox>
#include <QScopedPointer>

#include <cstring>

// X and Y convert separately because a screen's horizontal and vertical resolution can differ.
int CVCModifyPatchArea::SceneToChartX(double x)
{
    return ConvertUnitDataFromPixel(0, x, QApplication::desktop()->physicalDpiX());
}

int CVCModifyPatchArea::SceneToChartY(double y)
{
    return ConvertUnitDataFromPixel(0, y, QApplication::desktop()->physicalDpiY());
}

unsigned CVCModifyPatchArea::AreaCountAfterDeletions() const
{
    const tChartDefinitionData* page = CurrentChartPage();
    const tMeasurementData* sheet = CurrentMeasuredSheet();
    // With no page, or when the regrouping below fails, the answer is a full page, so
    // rectSelectedSingle does not enable the buttons.
    if (!page || !sheet)
        return unsigned(CHART_AREA_MAX);
    QList<tChartDefinitionData::PatchColor> deleted;
    GetInvalidPatchList(&deleted);
    if (deleted.isEmpty())
        return page->AreaCount;
    // Regrouped on scratch copies: the copies themselves change only when
    // the user goes on to clip or add.
    tChartDefinitionData scratchPage;
    scratchPage.PatchCount = page->PatchCount;
    // Room for the whole page before deletions, and for at least one entry even when a count is
    // zero.
    scratchPage.PatchColors = new tChartDefinitionData::PatchColor[qMax(1u, page->PatchCount)]();
    tMeasurementData scratchSheet;
    scratchSheet.PatchCount = sheet->PatchCount;
    scratchSheet.MeasureData = new tMeasurementData::tMeasureData[qMax(1, sheet->PatchCount)]();
    const FuncRetCode result = m_model->ConvertValidRegion(&scratchPage, &scratchSheet, page, sheet, &deleted);
    // The scratch arrays belong to this function and are released whether or not the conversion
    // succeeded; only the plain area count is read afterwards.
    delete[] scratchPage.PatchColors;
    delete[] scratchSheet.MeasureData;
    return FuncSucceeded(result) ? scratchPage.AreaCount : unsigned(CHART_AREA_MAX);
}

void CVCModifyPatchArea::rectSelectedSingle()
{
    // One more area must fit: with the limit of 50, a page left with 49 areas goes on and one with
    // 50 stops here.
    if (AreaCountAfterDeletions() > unsigned(CHART_AREA_MAX) - 1)
        return;
    emit pushAddMeasurePointEnable(true);
    if (m_canMeasure)
        emit pushClippingEnable(true);
}

void CVCModifyPatchArea::rectSelectedMulti()
{
    // Adding a grid works on exactly one rectangle, whereas clipping accepts several, so its
    // button is left alone.
    emit pushAddMeasurePointEnable(false);
}

void CVCModifyPatchArea::rectSelectedClear()
{
    emit pushClippingEnable(false);
    emit pushAddMeasurePointEnable(false);
}

void CVCModifyPatchArea::SetPatchArea(tMeasurementDataSheets* measure, unsigned sheet)
{
    // An unusable sheet leaves both the view and the current sheet number as they were, so the two
    // stay in step.
    if (!measure || !measure->Sheets || sheet >= measure->SheetCount)
        return;
    m_measuredSheet = int(sheet);
    ui->graphicsView->SetMeasuredPoint(measure->Sheets[sheet]);
}

// Deletions are applied before the VR-8 is asked, so new areas are numbered after the regrouped
// ones. They stay applied even when nothing is found.
void CVCModifyPatchArea::pushClippingChart()
{
    // Applying the deletions redraws the sheet and forgets the rectangles.
    const QList<QRectF> rects = ui->graphicsView->GetClipRects();
    if (!FuncSucceeded(ApplyDeletions()))
        return;
    bool found = false;
    if (!rects.isEmpty()) {
        tVR8_ClipRects clip;
        std::memset(&clip, 0, sizeof clip);
        // Rectangles beyond the VR-8's limit are left out.
        clip.Count = qMin(rects.size(), int(VR8_MAX_AREAS));
        for (int i = 0; i < clip.Count; ++i) {
            const QRectF& rect = rects[i];
            const int left = SceneToChartX(rect.x());
            const int top = SceneToChartY(rect.y());
            // The far edges are converted as positions, not as converted widths added up, so
            // rounding cannot pull apart two rectangles that share an edge. The corners go in as
            // left top, right top, left bottom, right bottom.
            const int right = SceneToChartX(rect.x() + rect.width());
            const int bottom = SceneToChartY(rect.y() + rect.height());
            clip.Rects[i] = { left, top, right, top, left, bottom, right, bottom };
        }
        tVR8_ChartCoordinate coordinate;
        std::memset(&coordinate, 0, sizeof coordinate);
        QList<tVR8_PatchMeasurePoint> points;
        setCursor(Qt::WaitCursor);
        // The model reports its own failures ("No patches found.").
        const FuncRetCode result = m_model->GetClippingChartResult(&clip, coordinate, points);
        setCursor(Qt::ArrowCursor);
        if (FuncSucceeded(result) && FuncSucceeded(AppendChartMeasureArea(coordinate, points))) {
            // The append has replaced the sheet's point array, so the view must be given the sheet
            // again.
            SetPatchArea(&m_measure, unsigned(m_measuredSheet));
            found = true;
        }
    }
    Clear();
    if (found)
        ControlButtonRegisterChartAndStartMeasurement();
}

void CVCModifyPatchArea::pushAddMeasurePoint()
{
    const QList<QRectF>& rects = ui->graphicsView->GetClipRects();
    if (rects.size() != 1)
        return;
    const QRectF drawn = rects.first();
    // Unlike the corners sent for clipping, QRect takes a position and a size, so width and height
    // are converted themselves.
    QRect rect(SceneToChartX(drawn.x()), SceneToChartY(drawn.y()), SceneToChartX(drawn.width()),
               SceneToChartY(drawn.height()));
    QScopedPointer<CVCAddMeasurePoint> counts(new CVCAddMeasurePoint(this, m_model, rect));
    // Leaving either dialog with a result other than 1 ends here with the page, deletions and
    // rectangle untouched.
    if (counts->exec() != 1)
        return;
    QScopedPointer<CVCModifyChart> design(new CVCModifyChart(m_model, rect, unsigned(m_measuredSheet),
                                                            unsigned(counts->GetRowValue()),
                                                            unsigned(counts->GetColumnValue()), this));
    if (design->exec() != 1)
        return;
    // The patch colours received here are released by this method on both ways out; the append
    // keeps no pointer to them.
    tChartDefinitionData layout;
    design->GetChartDefinitionData(layout);
    if (!IsLayoutOnSheet(layout)) {
        // Points off the paper would end the measurement of the whole sheet
        // in a failure: refused before anything changes, the rectangle stays.
        delete[] layout.PatchColors;
        QMessageBox::warning(this, QString(), GetErrorData(MessageMeasurePointOffSheet).message);
        return;
    }
    ApplyDeletions();
    if (FuncSucceeded(AppendChartMeasureArea(layout))) {
        SetPatchArea(&m_measure, unsigned(m_measuredSheet));
        Clear();
    }
    delete[] layout.PatchColors;
    ControlButtonRegisterChartAndStartMeasurement();
}
