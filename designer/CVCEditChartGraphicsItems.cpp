// The editing canvas's items: patches and the QR code that preview a drag or a resize.
#include "CVCEditChartGraphicsBarcode.h"
#include "CVCEditChartGraphicsPatch.h"

// Previews gestures on patches and the QR code by moving or stretching the bounding rectangle,
// while the stored position and size stay as they were. The slots take the whole offset since the
// gesture began and replace the last one, so repeated calls do not add up.
CVCEditChartGraphicsPatch::CVCEditChartGraphicsPatch(QPointF topLeft, QSizeF size,
                                                     const tChartDefinitionData::tAreaLayout& layout,
                                                     const tChartDefinitionData::PatchColor& patch,
                                                     const QList<tSetting::Channel>& channels, int fontPointSize,
                                                     bool withImage)
    : CVCChartGraphicsPatch(topLeft, size, patch, channels, fontPointSize, withImage)
    , m_rows(layout.RowCount)
    , m_columns(layout.ColumnCount)
{
}

QRectF CVCEditChartGraphicsPatch::boundingRect() const
{
    const QRectF base = CVCChartGraphicsPatch::boundingRect();
    return QRectF(base.topLeft() + QPointF(m_dragOffset.width(), m_dragOffset.height()),
                  base.size() + m_resizeDelta);
}

void CVCEditChartGraphicsPatch::AreaDragMoved(int areaNo, QSizeF size)
{
    if (areaNo != m_area)
        return;
    // Qt must be told before boundingRect() changes, or its scene index would keep the old
    // rectangle.
    prepareGeometryChange();
    m_dragOffset = size;
    update();
}

void CVCEditChartGraphicsPatch::AreaDragResized(int areaNo, QSizeF size)
{
    if (areaNo != m_area || m_rows <= 0 || m_columns <= 0)
        return;
    prepareGeometryChange();
    // Each patch takes an equal share of the area's growth. With 4 columns and 2 rows, 40 by 10
    // gives 10 by 5 each, and the patch at column 3, row 1 shifts by 30 by 5.
    m_resizeDelta = QSizeF(size.width() / m_columns, size.height() / m_rows);
    m_dragOffset = QSizeF(m_column * m_resizeDelta.width(), m_row * m_resizeDelta.height());
    update();
}

CVCEditChartGraphicsBarcode::CVCEditChartGraphicsBarcode(QPointF position, QSizeF size, QSizeF margin)
    : CVCChartGraphicsBarcode(position, size, margin)
{
    setFlag(QGraphicsItem::ItemIsSelectable);
    setAcceptHoverEvents(true);
}

QRectF CVCEditChartGraphicsBarcode::boundingRect() const
{
    // The margin counts on both sides: a width of 20 with margin 2 gives 24.
    return QRectF(m_position + QPointF(m_dragOffset.width(), m_dragOffset.height()), m_size + 2 * m_margin);
}

void CVCEditChartGraphicsBarcode::BarcodeDragMoved(QSizeF size)
{
    prepareGeometryChange();
    m_dragOffset = size;
    update();
}
