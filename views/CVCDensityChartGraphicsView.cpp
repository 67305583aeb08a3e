#include "CVCDensityChartGraphicsView.h"

#include <QGraphicsScene>
#include <QPolygonF>

#include <algorithm>

CVCDensityChartGraphicsView::CVCDensityChartGraphicsView(QWidget* parent)
    : CVCChartGraphicsView(new QGraphicsScene, parent)
{
    // The canvas owns its scene (deleted with the canvas).
    scene()->setParent(this);
}

void CVCDensityChartGraphicsView::SetMark(const tChartDefinitionData& page)
{
    const QPen pen(Qt::black);
    const QBrush brush(Qt::black, Qt::SolidPattern);
    // Three arrows at the quarters of the page: tip 1 mm below the top edge,
    // head 10 mm wide and 3 mm high, shaft 4 mm wide down to 7 mm.
    const int quarter = int(page.Width) / 4;
    for (int k = 1; k <= 3; ++k) {
        const int a = k * quarter;
        const QPolygonF arrow({ QPointF(PixelX(a), PixelY(100)), QPointF(PixelX(a - 500), PixelY(400)),
                                QPointF(PixelX(a - 200), PixelY(400)), QPointF(PixelX(a - 200), PixelY(700)),
                                QPointF(PixelX(a + 200), PixelY(700)), QPointF(PixelX(a + 200), PixelY(400)),
                                QPointF(PixelX(a + 500), PixelY(400)) });
        scene()->addPolygon(arrow, pen, brush);
    }
    // The bar: 6 mm high, its top 26 mm above the bottom edge, as wide as the
    // patch areas together.
    qint64 left = page.Width;
    qint64 right = 0;
    const unsigned areas = std::min<unsigned>(page.AreaCount, unsigned(CHART_AREA_MAX));
    for (unsigned a = 0; a < areas; ++a) {
        const auto& c = page.AreaCoordinate[a];
        const int columns = page.AreaLayout[a].ColumnCount;
        left = std::min<qint64>(left, c.LeftTopX);
        right = std::max<qint64>(right, qint64(c.LeftTopX) + c.PatchWidth + qint64(columns - 1) * c.PatchWidthGap);
    }
    scene()->addRect(PixelX(int(left)), PixelY(int(page.Height) - 2600), PixelX(int(right - left)), PixelY(600), pen,
                     brush);
}
