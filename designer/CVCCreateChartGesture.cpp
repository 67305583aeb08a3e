// The designer's side of the editing canvas's gestures: areas moved and resized and the QR code moved, with their limits.
#include "CVCCreateChart.h"
#include "CVCCreateChartLimits.h"

#include "CModel.h"
#include "CVCEditChartGraphicsView.h"
#include "ui_CreateChartDialog.h"

#include <QDoubleSpinBox>
#include <QTreeWidget>

#include <algorithm>

using namespace DesignerLimits;

namespace {
int ClampedSum(int value, int offset, int minimum, int maximum)
{
    return static_cast<int>(std::clamp<qint64>(qint64(value) + offset, minimum, maximum));
}
}  // namespace

void CVCCreateChart::SetComponentsChartViewGesture()
{
    auto* view = ui->graphicsViewOriginal;
    connect(view, &CVCEditChartGraphicsView::AreaMoved, this, &CVCCreateChart::AreaMoved);
    connect(view, &CVCEditChartGraphicsView::AreaResized, this, &CVCCreateChart::AreaResized);
    connect(view, &CVCEditChartGraphicsView::BarcodeMoved, this, &CVCCreateChart::BarcodeMoved);
}

void CVCCreateChart::ResizeLength(int& size, int& step, int delta)
{
    const int space = step - size;  // the white space between patches stays
    size += delta;
    step += delta;
    if (size < kPatchSizeMin) {
        size = kPatchSizeMin;
        step = space + kPatchSizeMin;
    } else if (size > kPatchSizeMax) {
        size = kPatchSizeMax;
        step = space + kPatchSizeMax;
    }
    if (step > kPatchGapMax) {
        step = kPatchGapMax;
        size = kPatchGapMax - space;
    }
}

void CVCCreateChart::SetLayoutLengthFollowing(QTreeWidgetItem* item, int mm100)
{
    if (!item)
        return;
    SetComponentsLayoutText(item, mm100);
    // An open editor shows the new value too.
    if (auto* spin = qobject_cast<QDoubleSpinBox*>(ui->treeLayout->itemWidget(item, 1)))
        spin->setValue(ComponentsLayoutText(item).toDouble());
}

void CVCCreateChart::AreaMoved(int areaNo, QSize size)
{
    const int slot = SlotOfCanvasArea(areaNo);
    tChartData* page = CurrentPageData();
    if (slot < 0 || !page)
        return;
    tChartData::tPatchArea& area = page->PatchArea[slot];
    // The page's own edges are no limit: only the designer's extremes are.
    area.LeftTopX = ClampedSum(area.LeftTopX, size.width(), m_model->GetLeftTopXMin(), m_model->GetLeftTopXMax());
    area.LeftTopY = ClampedSum(area.LeftTopY, size.height(), m_model->GetLeftTopYMin(), m_model->GetLeftTopYMax());
    QTreeWidgetItem* leftTop = AreaItem(slot) ? AreaItem(slot)->child(ChildLeftTop) : nullptr;
    if (leftTop) {
        SetLayoutLengthFollowing(leftTop->child(0), area.LeftTopX);
        SetLayoutLengthFollowing(leftTop->child(1), area.LeftTopY);
    }
    DisplayDataChartView(false);
    SetComponentsDialogButtonEnabled();
}

void CVCCreateChart::AreaResized(int areaNo, QSize size)
{
    const int slot = SlotOfCanvasArea(areaNo);
    tChartData* page = CurrentPageData();
    if (slot < 0 || !page)
        return;
    tChartData::tPatchArea& area = page->PatchArea[slot];
    if (area.Rows < 1 || area.Columns < 1)
        return;
    // Integer division: a growth of less than one unit per column or row changes nothing.
    ResizeLength(area.PatchWidth, area.PatchWidthGap, size.width() / area.Columns);
    ResizeLength(area.PatchHeight, area.PatchHeightGap, size.height() / area.Rows);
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

void CVCCreateChart::BarcodeMoved(QSize size)
{
    tChartData* page = CurrentPageData();
    if (!page)
        return;
    auto& barcode = page->BarcodeCoordinate;
    barcode.LeftTopX = ClampedSum(barcode.LeftTopX, size.width(), m_model->GetLeftTopXMin(), m_model->GetLeftTopXMax());
    barcode.LeftTopY =
        ClampedSum(barcode.LeftTopY, size.height(), m_model->GetLeftTopYMin(), m_model->GetLeftTopYMax());
    DisplayDataChartView(false);
    SetComponentsDialogButtonEnabled();
}
