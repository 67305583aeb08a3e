// The designer's editing canvas: a chart page with grabbable area frames and the selected-patch lookup.
#include "CVCEditChartGraphicsView.h"

#include "CVCChartGraphicsPatch.h"

#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QPen>

#include <algorithm>

CVCEditChartGraphicsView::CVCEditChartGraphicsView(QWidget* parent)
    : CVCChartGraphicsView(new QGraphicsScene, parent)
{
    scene()->setParent(this);
}

void CVCEditChartGraphicsView::SetMeasurementArea(double x, double y, double width, double height)
{
    AddMeasurementArea(x, y, width, height);
    CVCChartGraphicsView::SetMeasurementArea(x, y, width, height);
}

void CVCEditChartGraphicsView::SetArea(const tChartDefinitionData& page)
{
    const unsigned areas = std::min<unsigned>(page.AreaCount, CHART_AREA_MAX);
    for (unsigned i = 0; i < areas; ++i) {
        const auto& layout = page.AreaLayout[i];
        const auto& coordinate = page.AreaCoordinate[i];
        const QRectF frame(PixelX(coordinate.LeftTopX), PixelY(coordinate.LeftTopY),
                           PixelX((layout.ColumnCount - 1) * coordinate.PatchWidthGap + coordinate.PatchWidth),
                           PixelY((layout.RowCount - 1) * coordinate.PatchHeightGap + coordinate.PatchHeight));
        QGraphicsRectItem* item = scene()->addRect(frame, QPen(Qt::transparent), Qt::NoBrush);
        item->setData(Qt::UserRole, static_cast<int>(i));
    }
}

bool CVCEditChartGraphicsView::GetSelectPatch(int& areaNo, int& rowNo, int& columnNo) const
{
    for (QGraphicsItem* item : scene()->selectedItems()) {
        auto* patch = dynamic_cast<CVCChartGraphicsPatch*>(item);
        if (patch) {
            patch->GetPosition(areaNo, rowNo, columnNo);
            return true;
        }
    }
    return false;
}
