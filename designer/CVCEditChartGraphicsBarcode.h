#pragma once

// The QR code of the editing canvas: selectable, hover-aware, and previewing
// a drag by painting shifted by the drag offset.

#include "CVCChartGraphicsBarcode.h"

class CVCEditChartGraphicsBarcode : public CVCChartGraphicsBarcode
{
    Q_OBJECT

public:
    CVCEditChartGraphicsBarcode(QPointF position, QSizeF size, QSizeF margin);

    QRectF boundingRect() const override;
    QSizeF GetDragOffset() const { return m_dragOffset; }

public slots:
    void BarcodeDragMoved(QSizeF size);

private:
    QSizeF m_dragOffset;
};
