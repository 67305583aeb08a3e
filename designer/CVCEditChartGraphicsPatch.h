#pragma once

// A patch of the editing canvas: a chart patch that knows its area's rows and
// columns and previews a move or a resize of its area by shifting and
// stretching the rectangle it paints into.  The owner redraws the page after
// the gesture, which replaces the item; the offsets are never reset here.

#include "CVCChartGraphicsPatch.h"

#include <QSizeF>

class CVCEditChartGraphicsPatch : public CVCChartGraphicsPatch
{
    Q_OBJECT

public:
    CVCEditChartGraphicsPatch(QPointF topLeft, QSizeF size, const tChartDefinitionData::tAreaLayout& layout,
                              const tChartDefinitionData::PatchColor& patch, const QList<tSetting::Channel>& channels,
                              int fontPointSize, bool withImage);

    QRectF boundingRect() const override;

    QSizeF GetDragOffset() const { return m_dragOffset; }
    QSizeF GetResizeDelta() const { return m_resizeDelta; }

public slots:
    void AreaDragMoved(int areaNo, QSizeF size);
    void AreaDragResized(int areaNo, QSizeF size);

private:
    int m_rows;
    int m_columns;
    QSizeF m_dragOffset;
    QSizeF m_resizeDelta;
};
