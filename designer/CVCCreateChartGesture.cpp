// The designer's side of the editing canvas's gestures: areas moved and resized and the QR code moved, with their limits.
#include "CVCCreateChart.h"
#include "CVCCreateChartLimits.h"
#include "LayoutTreeEditor.h"

#include "CModel.h"
#include "CVCEditChartGraphicsView.h"
#include "ui_CreateChartDialog.h"

#include <QDoubleSpinBox>
#include <QTreeWidget>

using namespace DesignerLimits;

// Only the editing canvas is connected, so gestures do not reach the scrambled pages.
void CVCCreateChart::SetComponentsChartViewGesture()
{
    auto* view = ui->graphicsViewOriginal;
    connect(view, &CVCEditChartGraphicsView::AreaMoved, this, &CVCCreateChart::AreaMoved);
    connect(view, &CVCEditChartGraphicsView::AreaResized, this, &CVCCreateChart::AreaResized);
    connect(view, &CVCEditChartGraphicsView::BarcodeMoved, this, &CVCCreateChart::BarcodeMoved);
}

void CVCCreateChart::ResizeLength(int& size, int& step, int delta)
{
    LayoutTreeEditor::ResizeLength(size, step, delta);
}

// An open editor is updated together with its item; left at the old length, it could be taken for
// an edit when it closes.
void CVCCreateChart::SetLayoutLengthFollowing(QTreeWidgetItem* item, int mm100)
{
    LayoutTree().SetLengthFollowing(item, mm100);
}

// The size is an offset from the old corner and may be negative: a corner at 1000 moved by -300
// lands at 700 if the limits allow it. The page is changed directly, with no undo command.
void CVCCreateChart::AreaMoved(int areaNo, QSize size)
{
    const int slot = SlotOfCanvasArea(areaNo);
    tChartData* page = CurrentPageData();
    if (slot < 0 || !page)
        return;
    tChartData::tPatchArea& area = page->PatchArea[slot];
    // The page's own edges are no limit: only the designer's extremes are.
    area.LeftTopX = LayoutTreeEditor::ClampedSum(area.LeftTopX, size.width(), m_model->GetLeftTopXMin(),
                                                 m_model->GetLeftTopXMax());
    area.LeftTopY = LayoutTreeEditor::ClampedSum(area.LeftTopY, size.height(), m_model->GetLeftTopYMin(),
                                                 m_model->GetLeftTopYMax());
    QTreeWidgetItem* leftTop = AreaItem(slot) ? AreaItem(slot)->child(ChildLeftTop) : nullptr;
    if (leftTop) {
        SetLayoutLengthFollowing(leftTop->child(0), area.LeftTopX);
        SetLayoutLengthFollowing(leftTop->child(1), area.LeftTopY);
    }
    // Redrawn from the stored values, so an area dragged past a limit appears where it was
    // stopped. False leaves the zoom as it is.
    DisplayDataChartView(false);
    SetComponentsDialogButtonEnabled();
}

// The size is the change of the whole area's extent, shared equally among its columns and rows.
// The top-left corner stays in place.
void CVCCreateChart::AreaResized(int areaNo, QSize size)
{
    const int slot = SlotOfCanvasArea(areaNo);
    tChartData* page = CurrentPageData();
    if (slot < 0 || !page)
        return;
    tChartData::tPatchArea& area = page->PatchArea[slot];
    // Guards the divisions below against zero.
    if (area.Rows < 1 || area.Columns < 1)
        return;
    // Integer division: a growth of less than one unit per column or row changes nothing.
    ResizeLength(area.PatchWidth, area.PatchWidthGap, size.width() / area.Columns);
    // A change of 1055 over 10 rows gives each row 105, and the remaining 5 are dropped.
    ResizeLength(area.PatchHeight, area.PatchHeightGap, size.height() / area.Rows);
    // Size and step change together, so all four lengths are shown again, read back from the area
    // after the limits were applied.
    QTreeWidgetItem* item = AreaItem(slot);
    if (item) {
        QTreeWidgetItem* patchSize = item->child(ChildPatchSize);
        QTreeWidgetItem* patchGap = item->child(ChildPatchGap);
        SetLayoutLengthFollowing(patchSize->child(0), area.PatchWidth);
        SetLayoutLengthFollowing(patchSize->child(1), area.PatchHeight);
        SetLayoutLengthFollowing(patchGap->child(0), area.PatchWidthGap);
        SetLayoutLengthFollowing(patchGap->child(1), area.PatchHeightGap);
    }
    DisplayDataChartView(false);
    SetComponentsDialogButtonEnabled();
}

// Needs no slot lookup, as a page has one QR code. Only its corner moves, within the same limits
// as an area's corner, and no tree item is updated.
void CVCCreateChart::BarcodeMoved(QSize size)
{
    tChartData* page = CurrentPageData();
    if (!page)
        return;
    auto& barcode = page->BarcodeCoordinate;
    barcode.LeftTopX = LayoutTreeEditor::ClampedSum(barcode.LeftTopX, size.width(), m_model->GetLeftTopXMin(),
                                                    m_model->GetLeftTopXMax());
    barcode.LeftTopY =
        LayoutTreeEditor::ClampedSum(barcode.LeftTopY, size.height(), m_model->GetLeftTopYMin(), m_model->GetLeftTopYMax());
    DisplayDataChartView(false);
    SetComponentsDialogButtonEnabled();
}
