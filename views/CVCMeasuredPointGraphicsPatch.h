#pragma once

#include "CVCGraphicsPatch.h"

// One measuring point: a small filled circle, red, yellow when selected.
// Its rectangle holds the centre (position) and the radius (size).
class CVCMeasuredPointGraphicsPatch : public CVCGraphicsPatch
{
    Q_OBJECT

public:
    // A dot that is not selectable.
    CVCMeasuredPointGraphicsPatch(QPointF centre, QSizeF radius, int area, int row, int column);
    // A selectable copy of another dot.
    explicit CVCMeasuredPointGraphicsPatch(CVCMeasuredPointGraphicsPatch* other);

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    QPointF GetCentre() const { return m_rect.topLeft(); }
};
