#pragma once

// The scene of the chart editing canvas: it reads the mouse and turns it into
// gestures.  Items are told apart by their data under Qt::UserRole only: -1
// is the QR code, 0 or more an area frame (the canvas area index); items
// without data are passed over.  A hover over the 2 mm square at an area's
// bottom-right corner arms a resize; a left press then takes the QR code
// before any area, else the topmost area.  While exactly the left button is
// held the live signals (pixels) let the items preview the gesture; the
// release reports the final offset in 0.01 mm when the pointer moved.
// At most one override cursor is in force at any time.

#include <QGraphicsScene>
#include <QPointF>
#include <QSize>
#include <QSizeF>

class CVCEditChartGraphicsScene : public QGraphicsScene
{
    Q_OBJECT

public:
    enum DragMode { DragNone = 0, DragMove = 1, DragResize = 2 };
    enum : int { TargetNone = -2, TargetBarcode = -1 };

    explicit CVCEditChartGraphicsScene(QObject* parent);

    void SetDpi(int dpiX, int dpiY);
    int GetDragMode() const { return m_dragMode; }
    int GetDragTarget() const { return m_dragTarget; }

signals:
    void AreaDragMoved(int areaNo, QSizeF offset);
    void AreaDragResized(int areaNo, QSizeF offset);
    void BarcodeDragMoved(QSizeF offset);
    void AreaMoved(int areaNo, QSize offset);
    void AreaResized(int areaNo, QSize growth);
    void BarcodeMoved(QSize offset);

protected:
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    void Hover(const QPointF& position);
    static void SetOverrideCursor(Qt::CursorShape shape);
    static void RemoveOverrideCursor();

    int m_dpiX;
    int m_dpiY;
    int m_dragMode = DragNone;
    int m_dragTarget = TargetNone;
    QPointF m_pressPoint;
};
