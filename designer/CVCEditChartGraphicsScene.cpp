// The editing canvas's scene: hover, press, drag and release turned into area and QR-code gestures.
#include "CVCEditChartGraphicsScene.h"

#include "common/Units.h"

#include <QApplication>
#include <QDesktopWidget>
#include <QGraphicsItem>
#include <QGraphicsSceneMouseEvent>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>

namespace {
// Turns mouse events into gestures in three stages that share the drag mode, target and press
// point. Hovering decides between resizing and moving, a press fixes the target, and moves with
// the left button held emit preview offsets in pixels. The release emits the final offset once,
// converted to 0.01 mm, and clears the target.
constexpr int kUnitMM = 0;
constexpr int kHandleSize = 200;  // the resize handle: 2 mm square
constexpr double kMovedEpsilon = 1e-12;
// A drag far outside the scene counts as this many pixels at most, so that
// the offset in 0.01 mm always fits an int.
constexpr double kMaxDragPixels = 1e6;

// The item's int data under Qt::UserRole, or false without one.
bool ItemKey(const QGraphicsItem* item, int& key)
{
    // The flag matters because toInt() also gives 0 for an item without data, and 0 is a valid
    // area key.
    bool isNumber = false;
    key = item->data(Qt::UserRole).toInt(&isNumber);
    return isNumber;
}
}  // namespace

CVCEditChartGraphicsScene::CVCEditChartGraphicsScene(QObject* parent)
    : QGraphicsScene(parent)
    , m_dpiX(QApplication::desktop()->physicalDpiX())
    , m_dpiY(QApplication::desktop()->physicalDpiY())
{
}

// Both the size of the resize handle and the final offsets depend on these values, so they must
// match the scale at which the page is drawn.
void CVCEditChartGraphicsScene::SetDpi(int dpiX, int dpiY)
{
    m_dpiX = dpiX;
    m_dpiY = dpiY;
}

void CVCEditChartGraphicsScene::SetOverrideCursor(Qt::CursorShape shape)
{
    // Replace, never stack: at most one override cursor.
    if (QGuiApplication::overrideCursor() != nullptr)
        QGuiApplication::restoreOverrideCursor();
    QGuiApplication::setOverrideCursor(QCursor(shape));
}

void CVCEditChartGraphicsScene::RemoveOverrideCursor()
{
    if (QGuiApplication::overrideCursor() != nullptr)
        QGuiApplication::restoreOverrideCursor();
}

// Leaves its result in m_dragMode, which the next press reads.
void CVCEditChartGraphicsScene::Hover(const QPointF& position)
{
    m_dragMode = DragNone;
    const QList<QGraphicsItem*> hits = items(position, Qt::IntersectsItemShape, Qt::DescendingOrder);
    for (const QGraphicsItem* item : hits) {
        int key = 0;
        // The QR code is passed over, so an area's handle beneath it can still be found.
        if (!ItemKey(item, key) || key == TargetBarcode)
            continue;
        const QRectF frame = item->sceneBoundingRect();
        const double w = ConvertUnitDataToPixel(kUnitMM, kHandleSize, m_dpiX);
        const double h = ConvertUnitDataToPixel(kUnitMM, kHandleSize, m_dpiY);
        const QRectF handle(frame.right() - w, frame.bottom() - h, w, h);
        if (handle.contains(position))
            m_dragMode = DragResize;
        // The topmost area item decides, even when the pointer is outside its handle; items
        // further down are not tried.
        break;
    }
    if (m_dragMode == DragResize)
        SetOverrideCursor(Qt::SizeFDiagCursor);
    else
        RemoveOverrideCursor();
}

void CVCEditChartGraphicsScene::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (event->buttons() == Qt::NoButton) {
        Hover(event->scenePos());
    } else if (event->buttons() == Qt::LeftButton) {
        // Measured from the press point, not from the previous move, so each signal carries the
        // whole offset so far.
        const QPointF delta = event->scenePos() - m_pressPoint;
        const QSizeF offset(delta.x(), delta.y());
        if (m_dragMode == DragResize) {
            if (m_dragTarget >= 0)
                emit AreaDragResized(m_dragTarget, offset);
            update();
            SetOverrideCursor(Qt::SizeFDiagCursor);
        } else if (m_dragMode == DragMove) {
            if (m_dragTarget == TargetBarcode)
                emit BarcodeDragMoved(offset);
            else if (m_dragTarget >= 0)
                emit AreaDragMoved(m_dragTarget, offset);
            update();
            SetOverrideCursor(Qt::SizeAllCursor);
        } else {
            RemoveOverrideCursor();
        }
    }
    // The base class still gets the event, which keeps Qt's own handling of items, such as
    // selection, working.
    QGraphicsScene::mouseMoveEvent(event);
}

void CVCEditChartGraphicsScene::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        const int hovered = m_dragMode;
        m_dragMode = DragNone;
        // A press away from a handle means a move, but the mode takes effect only if an item with
        // a usable key is hit. Otherwise it stays DragNone and dragging does nothing.
        const int mode = hovered == DragNone ? DragMove : hovered;
        const QList<QGraphicsItem*> hits = items(event->scenePos(), Qt::IntersectsItemShape, Qt::DescendingOrder);
        // The QR code first, wherever it lies in the stacking order.
        for (const QGraphicsItem* item : hits) {
            int key = 0;
            if (ItemKey(item, key) && key == TargetBarcode) {
                m_dragMode = mode;
                m_dragTarget = TargetBarcode;
                m_pressPoint = event->scenePos();
                break;
            }
        }
        if (m_dragTarget != TargetBarcode) {
            for (const QGraphicsItem* item : hits) {
                int key = 0;
                if (ItemKey(item, key) && key >= 0) {
                    m_dragMode = mode;
                    m_dragTarget = key;
                    m_pressPoint = event->scenePos();
                    break;
                }
            }
        }
    }
    QGraphicsScene::mousePressEvent(event);
}

void CVCEditChartGraphicsScene::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        const QPointF delta = event->scenePos() - m_pressPoint;
        // At 96 dpi the limit of a million pixels is about 26.5 million units of 0.01 mm, well
        // within an int.
        const double dx = std::clamp(delta.x(), -kMaxDragPixels, kMaxDragPixels);
        const double dy = std::clamp(delta.y(), -kMaxDragPixels, kMaxDragPixels);
        // Without this test a plain click would emit a move or resize by zero.
        const bool moved = std::abs(delta.x()) > kMovedEpsilon || std::abs(delta.y()) > kMovedEpsilon;
        if (moved && m_dragTarget != TargetNone) {
            const QSize offset(ConvertUnitDataFromPixel(kUnitMM, dx, m_dpiX),
                               ConvertUnitDataFromPixel(kUnitMM, dy, m_dpiY));
            if (m_dragMode == DragResize && m_dragTarget >= 0)
                emit AreaResized(m_dragTarget, offset);
            else if (m_dragMode == DragMove && m_dragTarget == TargetBarcode)
                emit BarcodeMoved(offset);
            else if (m_dragMode == DragMove && m_dragTarget >= 0)
                emit AreaMoved(m_dragTarget, offset);
        }
        if (m_dragMode == DragMove || m_dragMode == DragResize)
            RemoveOverrideCursor();
        // Must be cleared, since a TargetBarcode left over would make the next press skip its
        // search for an area.
        m_dragTarget = TargetNone;
    }
    QGraphicsScene::mouseReleaseEvent(event);
}
