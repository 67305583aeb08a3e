#pragma once

// Mouse gestures on a canvas's viewport for the designer's widget tests.

#include <QApplication>
#include <QGraphicsView>
#include <QMouseEvent>
#include <QtTest>

// A move on the viewport with the given buttons held (QTest's own move only
// places the cursor, which an offscreen platform ignores).
inline void MoveMouse(QWidget* viewport, QPoint position, Qt::MouseButtons buttons)
{
    QMouseEvent event(QEvent::MouseMove, position, viewport->mapToGlobal(position), Qt::NoButton, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(viewport, &event);
}

// A left-button drag on the view from one scene point to another.
inline void Drag(QGraphicsView* view, QPointF from, QPointF to, bool hoverFirst = true)
{
    QWidget* viewport = view->viewport();
    const QPoint start = view->mapFromScene(from);
    const QPoint end = view->mapFromScene(to);
    if (hoverFirst)
        MoveMouse(viewport, start, Qt::NoButton);
    QTest::mousePress(viewport, Qt::LeftButton, {}, start);
    MoveMouse(viewport, (start + end) / 2, Qt::LeftButton);
    MoveMouse(viewport, end, Qt::LeftButton);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, end);
}
