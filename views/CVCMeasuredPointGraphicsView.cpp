/*
 * Shows a scanned sheet scaled to the screen's resolution and lays a dot over each point record.
 * SetMeasuredPoint clears the canvas, draws frame and image, sets the measurement area and then
 * calls SetPatch for the dots. The scroll position is read before the clearing and put back at the
 * end.
 */
#include "CVCMeasuredPointGraphicsView.h"

#include "CVCMeasuredPointGraphicsPatch.h"
#include "common/RecordHelpers.h"

#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QScrollBar>

namespace {
constexpr double kDotRadius = 2.5;
}

CVCMeasuredPointGraphicsView::CVCMeasuredPointGraphicsView(QWidget* parent)
    : CVCGraphicsView(new QGraphicsScene, parent)
{
    // The base constructor gets a scene without a parent; this hands its ownership to the view.
    scene()->setParent(this);
}

void CVCMeasuredPointGraphicsView::SetMeasuredPoint(const tMeasurementData& sheet)
{
    const int vertical = verticalScrollBar()->value();
    const int horizontal = horizontalScrollBar()->value();
    Reset();

    // Pixels become screen size by multiplying first and dividing last, as whole numbers: 600
    // pixels scanned at 200 dpi are 288 wide on a 96 dpi screen. Negative image sizes count as 0.
    const unsigned dpi = GetCisImageDpi(static_cast<unsigned>(sheet.ImageDPI));
    const unsigned imageWidth = sheet.ImageWidth > 0 ? static_cast<unsigned>(sheet.ImageWidth) : 0u;
    const unsigned imageHeight = sheet.ImageHeight > 0 ? static_cast<unsigned>(sheet.ImageHeight) : 0u;
    const unsigned w = static_cast<unsigned>(GetDpiX()) * imageWidth / dpi;
    const unsigned h = static_cast<unsigned>(GetDpiY()) * imageHeight / dpi;

    QGraphicsRectItem* frame = scene()->addRect(0, 0, w, h, QPen(), Qt::NoBrush);
    setSceneRect(frame->boundingRect());

    AddGreyImage(sheet.ImageData, static_cast<int>(imageWidth), static_cast<int>(imageHeight), static_cast<int>(w),
                 static_cast<int>(h));

    SetMeasurementArea(0, 0, w, h);
    SetPatch(sheet);

    verticalScrollBar()->setValue(vertical);
    horizontalScrollBar()->setValue(horizontal);
}

// A sheet without point data gets no dots; otherwise the scene takes ownership of each new dot.
void CVCMeasuredPointGraphicsView::SetPatch(const tMeasurementData& sheet)
{
    if (sheet.MeasureData == nullptr)
        return;
    for (int i = 0; i < sheet.PatchCount; ++i) {
        const auto& point = sheet.MeasureData[i];
        scene()->addItem(new CVCMeasuredPointGraphicsPatch(QPointF(PixelX(point.PositionX), PixelY(point.PositionY)),
                                                           QSizeF(kDotRadius, kDotRadius), point.Area, point.Row,
                                                           point.Column));
    }
}

// The frame is added for each sheet, so even one without points counts as drawn.
bool CVCMeasuredPointGraphicsView::IsMeasuredPoint() const
{
    return !scene()->items().isEmpty();
}
