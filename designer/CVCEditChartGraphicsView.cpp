// The designer's editing canvas: a chart page with grabbable area frames, previewing items, gesture relays and the selected-patch lookup.
#include "CVCEditChartGraphicsView.h"

#include "CVCEditChartGraphicsBarcode.h"
#include "CVCEditChartGraphicsPatch.h"
#include "CVCEditChartGraphicsScene.h"

#include <QGraphicsRectItem>
#include <QPen>

#include <algorithm>

// The base is given a scene without a parent, because the view is not yet built when that argument
// is evaluated. m_scene is then read back through scene(), which works only after the base
// constructor has run; the static cast relies on the base installing the very scene it was handed.
CVCEditChartGraphicsView::CVCEditChartGraphicsView(QWidget* parent)
    : CVCChartGraphicsView(new CVCEditChartGraphicsScene(nullptr), parent)
    , m_scene(static_cast<CVCEditChartGraphicsScene*>(scene()))
{
    // The view owns its scene: the base deletes a scene whose parent it is.
    m_scene->setParent(this);
    m_scene->SetDpi(GetDpiX(), GetDpiY());
    // Qt otherwise sends move events only while a button is down, and the scene must see the bare
    // hover to arm a resize before the press.
    setMouseTracking(true);
    connect(m_scene, &CVCEditChartGraphicsScene::AreaDragMoved, this, &CVCEditChartGraphicsView::AreaDragMoved);
    connect(m_scene, &CVCEditChartGraphicsScene::AreaDragResized, this, &CVCEditChartGraphicsView::AreaDragResized);
    connect(m_scene, &CVCEditChartGraphicsScene::BarcodeDragMoved, this, &CVCEditChartGraphicsView::BarcodeDragMoved);
    connect(m_scene, &CVCEditChartGraphicsScene::AreaMoved, this, &CVCEditChartGraphicsView::AreaMoved);
    connect(m_scene, &CVCEditChartGraphicsScene::AreaResized, this, &CVCEditChartGraphicsView::AreaResized);
    connect(m_scene, &CVCEditChartGraphicsScene::BarcodeMoved, this, &CVCEditChartGraphicsView::BarcodeMoved);
    // The live signals reach the patches of the area through the position
    // index, so a page of patches costs no connections per item.
    connect(this, &CVCEditChartGraphicsView::AreaDragMoved, this, &CVCEditChartGraphicsView::DispatchAreaDragMoved);
    connect(this, &CVCEditChartGraphicsView::AreaDragResized, this,
            &CVCEditChartGraphicsView::DispatchAreaDragResized);
}

// Both copies of the resolution must change together: the base draws with one and the scene turns
// pixel offsets into 0.01 mm with the other.
void CVCEditChartGraphicsView::SetDpi(int dpiX, int dpiY)
{
    CVCChartGraphicsView::SetDpi(dpiX, dpiY);
    m_scene->SetDpi(dpiX, dpiY);
}

void CVCEditChartGraphicsView::SetMeasurementArea(double x, double y, double width, double height)
{
    AddMeasurementArea(x, y, width, height);
    CVCChartGraphicsView::SetMeasurementArea(x, y, width, height);
}

void CVCEditChartGraphicsView::SetArea(const tChartDefinitionData& page)
{
    // A count above CHART_AREA_MAX is cut, so the arrays are indexed below that bound and further
    // areas get no frame.
    const unsigned areas = std::min<unsigned>(page.AreaCount, CHART_AREA_MAX);
    for (unsigned i = 0; i < areas; ++i) {
        const auto& layout = page.AreaLayout[i];
        const auto& coordinate = page.AreaCoordinate[i];
        // The gap is the step from one patch start to the next, so the last patch adds its size
        // and not a step: 3 columns with step 800 and width 700 span 2 * 800 + 700 = 2300.
        const QRectF frame(PixelX(coordinate.LeftTopX), PixelY(coordinate.LeftTopY),
                           PixelX((layout.ColumnCount - 1) * coordinate.PatchWidthGap + coordinate.PatchWidth),
                           PixelY((layout.RowCount - 1) * coordinate.PatchHeightGap + coordinate.PatchHeight));
        // The transparent pen and missing brush hide the frame, yet a rectangle item still answers
        // hit tests over its whole inside, which is how the scene finds it.
        QGraphicsRectItem* item = scene()->addRect(frame, QPen(Qt::transparent), Qt::NoBrush);
        item->setData(Qt::UserRole, static_cast<int>(i));
    }
}

CVCChartGraphicsPatch* CVCEditChartGraphicsView::NewPatchItem(QPointF position, QSizeF size,
                                                              const tChartDefinitionData::tAreaLayout& layout,
                                                              const tChartDefinitionData::PatchColor& patch,
                                                              int fontPointSize, bool withImage)
{
    // Creating the editing type here is what lets the qobject_cast in the two dispatch slots find
    // the patches.
    return new CVCEditChartGraphicsPatch(position, size, layout, patch, GetChannels(), fontPointSize, withImage);
}

void CVCEditChartGraphicsView::SetBarcode(const tChartDefinitionData::tBarcodeCoordinate& coordinate)
{
    ResetBarcode();
    auto* item = new CVCEditChartGraphicsBarcode(GetBarcodeLeftTop(coordinate), GetBarcodeSize(coordinate),
                                                 GetBarcodeMargin());
    scene()->addItem(item);
    item->setData(Qt::UserRole, -1);
    // The item is the receiver, so Qt drops this connection when the item is destroyed and redraws
    // leave no stale ones behind.
    connect(this, &CVCEditChartGraphicsView::BarcodeDragMoved, item, &CVCEditChartGraphicsBarcode::BarcodeDragMoved);
}

void CVCEditChartGraphicsView::DispatchAreaDragMoved(int areaNo, QSizeF offset)
{
    // Nothing is filtered by area here: the number travels with the offset, and patch items of
    // another type are skipped by the cast.
    ForEachPatchItem([=](CVCGraphicsPatch* item) {
        if (auto* patch = qobject_cast<CVCEditChartGraphicsPatch*>(item))
            patch->AreaDragMoved(areaNo, offset);
    });
}

void CVCEditChartGraphicsView::DispatchAreaDragResized(int areaNo, QSizeF offset)
{
    ForEachPatchItem([=](CVCGraphicsPatch* item) {
        if (auto* patch = qobject_cast<CVCEditChartGraphicsPatch*>(item))
            patch->AreaDragResized(areaNo, offset);
    });
}

bool CVCEditChartGraphicsView::GetSelectPatch(int& areaNo, int& rowNo, int& columnNo) const
{
    // Qt returns selected items in no particular order, so with several patches selected any one
    // of them may be reported; selected items that are no patches are passed over.
    for (QGraphicsItem* item : scene()->selectedItems()) {
        auto* patch = dynamic_cast<CVCChartGraphicsPatch*>(item);
        if (patch) {
            patch->GetPosition(areaNo, rowNo, columnNo);
            return true;
        }
    }
    return false;
}
