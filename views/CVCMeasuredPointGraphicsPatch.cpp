/*
 * Draws a measuring point as a filled circle, reusing the base class rectangle with another
 * meaning: its top left is the centre and its size the two radii. Any geometry must therefore go
 * through boundingRect instead of using m_rect directly.
 */
#include "CVCMeasuredPointGraphicsPatch.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionGraphicsItem>

CVCMeasuredPointGraphicsPatch::CVCMeasuredPointGraphicsPatch(QPointF centre, QSizeF radius, int area, int row,
                                                             int column)
    : CVCGraphicsPatch(centre, radius, area, row, column)
{
}

// The stored centre and radius pass through unchanged, so the copy lands on the same spot with the
// same area, row and column.
CVCMeasuredPointGraphicsPatch::CVCMeasuredPointGraphicsPatch(CVCMeasuredPointGraphicsPatch* other)
    : CVCGraphicsPatch(other->m_rect.topLeft(), other->m_rect.size(), other->m_area, other->m_row, other->m_column)
{
    setFlag(QGraphicsItem::ItemIsSelectable);
    setAcceptHoverEvents(true);
}

// A centre of (10, 20) with radius 2.5 gives a 5 x 5 box starting at (7.5, 17.5).
QRectF CVCMeasuredPointGraphicsPatch::boundingRect() const
{
    const QPointF centre = m_rect.topLeft();
    const QSizeF radius = m_rect.size();
    return QRectF(centre - QPointF(radius.width(), radius.height()), 2 * radius);
}

void CVCMeasuredPointGraphicsPatch::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    const QPen kept = painter->pen();
    const bool selected = option != nullptr && (option->state & QStyle::State_Selected);
    const QColor colour = selected ? QColor(Qt::yellow) : QColor(Qt::red);
    QPen pen(colour);
    // A cosmetic pen keeps its width on screen whatever the zoom.
    pen.setCosmetic(true);
    painter->setPen(pen);
    painter->setBrush(QBrush(colour, Qt::SolidPattern));
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->drawEllipse(boundingRect());
    painter->setPen(kept);
}
