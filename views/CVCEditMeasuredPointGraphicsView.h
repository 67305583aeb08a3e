#pragma once

#include "CVCMeasuredPointGraphicsView.h"

#include <QList>
#include <QPainterPath>
#include <QRectF>

// The canvas of the measuring-point editor: the measured sheet with the
// measurable-area frame and selectable points, on which the user draws clip
// rectangles with the rubber band: one without Control, up to 50 with
// Control held.  A band that leaves the sheet or overlaps a rectangle
// already drawn is not taken.
class CVCEditMeasuredPointGraphicsView : public CVCMeasuredPointGraphicsView
{
    Q_OBJECT

public:
    static constexpr int kMaxClipRects = 50;

    explicit CVCEditMeasuredPointGraphicsView(QWidget* parent);

    using CVCMeasuredPointGraphicsView::SetPatch;
    void SetMeasurementArea(double x, double y, double width, double height) override;
    void SetPatch(const tMeasurementData& sheet) override;

    // The view's own list (scene units), not a copy.
    QList<QRectF>& GetClipRects();
    void ClearClipRects();
    bool IsIntersected(const QPainterPath& path) const;

signals:
    void rectSelectedSingle();
    void rectSelectedMulti();
    void rectSelectedClear();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private slots:
    void onRubberBandChanged(QRect rubberBandRect, QPointF fromScenePoint, QPointF toScenePoint);

private:
    bool m_modifier = false;
    bool m_done = false;
    int m_pressX = 0;
    int m_pressY = 0;
    QList<QRectF> m_clipRects;
    // The band of the current drag in scene units; empty until the drag has
    // drawn one, so a click never takes a stale band.
    QPainterPath m_band;
};
