/*
 * Lets the user drag clip rectangles over the measured sheet. A left press starts a new attempt
 * and, without Control, discards the earlier rectangles; the rubber-band signal then records the
 * band in scene units, and the release checks it and either keeps or drops it. Each rectangle
 * taken exists twice, as an entry in the list and as a blue path in the scene, and both must be
 * cleared together.
 */
#include "CVCEditMeasuredPointGraphicsView.h"

#include "CVCMeasuredPointGraphicsPatch.h"

#include <QGraphicsPathItem>
#include <QGraphicsScene>
#include <QKeyEvent>
#include <QMouseEvent>

CVCEditMeasuredPointGraphicsView::CVCEditMeasuredPointGraphicsView(QWidget* parent)
    : CVCMeasuredPointGraphicsView(parent)
{
    setDragMode(QGraphicsView::RubberBandDrag);
    connect(this, &QGraphicsView::rubberBandChanged, this, &CVCEditMeasuredPointGraphicsView::onRubberBandChanged);
}

void CVCEditMeasuredPointGraphicsView::SetMeasurementArea(double x, double y, double width, double height)
{
    AddMeasurementArea(x, y, width, height);
}

void CVCEditMeasuredPointGraphicsView::SetPatch(const tMeasurementData& sheet)
{
    CVCMeasuredPointGraphicsView::SetPatch(sheet);
    // The points exist only after the base class has built them, so they are made selectable
    // afterwards.
    const QList<QGraphicsItem*> items = scene()->items();
    for (QGraphicsItem* item : items) {
        if (auto* point = dynamic_cast<CVCMeasuredPointGraphicsPatch*>(item)) {
            point->setFlag(QGraphicsItem::ItemIsSelectable);
            point->setAcceptHoverEvents(true);
        }
    }
}

QList<QRectF>& CVCEditMeasuredPointGraphicsView::GetClipRects()
{
    // Changes made through this reference do not touch the outlines in the scene; ClearClipRects
    // removes both.
    return m_clipRects;
}

void CVCEditMeasuredPointGraphicsView::ClearClipRects()
{
    const QList<QGraphicsItem*> items = scene()->items();
    for (QGraphicsItem* item : items) {
        // Every path item in the scene is taken for a clip outline, so a path added for another
        // purpose would be deleted too.
        if (item->type() == QGraphicsPathItem::Type) {
            scene()->removeItem(item);
            delete item;  // no longer owned by the scene
        }
    }
    m_clipRects.clear();
}

bool CVCEditMeasuredPointGraphicsView::IsIntersected(const QPainterPath& path) const
{
    const QRectF bounds = path.boundingRect();
    for (const QRectF& rect : m_clipRects) {
        // Bounding rectangles are compared, and rectangles that merely share an edge do not count
        // as intersecting.
        if (rect.intersects(bounds))
            return true;
    }
    return false;
}

void CVCEditMeasuredPointGraphicsView::onRubberBandChanged(QRect rubberBandRect, QPointF, QPointF)
{
    // Qt reports the end of a drag with a null rectangle. The last band has to survive it, because
    // the release handler reads it after the base class has run.
    if (rubberBandRect.isNull())
        return;  // the end of a drag
    m_band = QPainterPath();
    // Mapped to the scene at once, so later scrolling or zooming does not move the band over the
    // sheet.
    m_band.addPolygon(mapToScene(rubberBandRect));
    m_band.closeSubpath();
}

void CVCEditMeasuredPointGraphicsView::mousePressEvent(QMouseEvent* event)
{
    CVCMeasuredPointGraphicsView::mousePressEvent(event);
    if (dragMode() != QGraphicsView::RubberBandDrag || event->button() != Qt::LeftButton)
        return;
    m_done = false;
    m_band = QPainterPath();
    viewport()->update();
    if (!m_modifier) {
        ClearClipRects();
        emit rectSelectedClear();
    }
    m_pressX = qRound(event->localPos().x());
    m_pressY = qRound(event->localPos().y());
}

void CVCEditMeasuredPointGraphicsView::mouseReleaseEvent(QMouseEvent* event)
{
    CVCMeasuredPointGraphicsView::mouseReleaseEvent(event);
    if (dragMode() != QGraphicsView::RubberBandDrag || m_done)
        return;
    // A drag without extent in one direction encloses no area.
    if (qRound(event->localPos().x()) == m_pressX || qRound(event->localPos().y()) == m_pressY)
        return;
    if (m_band.isEmpty())
        return;  // the drag never opened a band

    const QRectF bounds = m_band.boundingRect();
    if (!sceneRect().contains(bounds) || IsIntersected(m_band))
        return;

    // Blocks further releases until the next left press resets it.
    m_done = true;
    QPen pen(Qt::blue);
    pen.setCosmetic(true);
    // The first rectangle is reported as single even with Control held. Further ones need Control
    // and at most 49 entries in the list, so the 50th is the last one taken.
    if (m_clipRects.isEmpty()) {
        m_clipRects.append(bounds);
        scene()->addPath(m_band, pen, Qt::NoBrush);
        emit rectSelectedSingle();
    } else if (m_modifier && m_clipRects.size() <= kMaxClipRects - 1) {
        m_clipRects.append(bounds);
        scene()->addPath(m_band, pen, Qt::NoBrush);
        emit rectSelectedMulti();
    }
}

void CVCEditMeasuredPointGraphicsView::keyPressEvent(QKeyEvent* event)
{
    CVCMeasuredPointGraphicsView::keyPressEvent(event);
    if (event->key() == Qt::Key_Control)
        m_modifier = true;
}

void CVCEditMeasuredPointGraphicsView::keyReleaseEvent(QKeyEvent* event)
{
    CVCMeasuredPointGraphicsView::keyReleaseEvent(event);
    if (event->key() == Qt::Key_Control)
        m_modifier = false;
}
