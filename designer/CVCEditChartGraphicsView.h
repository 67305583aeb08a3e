#pragma once

// The chart editing canvas of the designer: draws a page as the chart-layout
// canvas does, adds an invisible frame per patch area (item data: the canvas
// area index) under its patches and the measurable-area frame, and tells
// which patch is selected.  The mouse gestures that move and resize areas
// and the QR code report through the signals below; areas are numbered by
// their position in the sheet last drawn, which the owner maps to its own.

#include "CVCChartGraphicsView.h"

#include <QSize>
#include <QSizeF>

class CVCEditChartGraphicsView : public CVCChartGraphicsView
{
    Q_OBJECT

public:
    explicit CVCEditChartGraphicsView(QWidget* parent);

    void SetMeasurementArea(double x, double y, double width, double height) override;
    void SetArea(const tChartDefinitionData& page) override;

    // The area (canvas index), row and column of the selected patch; false,
    // leaving the arguments alone, when no patch is selected.
    bool GetSelectPatch(int& areaNo, int& rowNo, int& columnNo) const;

signals:
    // Live previews during a gesture, in pixels.
    void AreaDragMoved(int areaNo, QSizeF offset);
    void AreaDragResized(int areaNo, QSizeF offset);
    void BarcodeDragMoved(QSizeF offset);
    // Finished gestures, in 0.01 mm.
    void AreaMoved(int areaNo, QSize offset);
    void AreaResized(int areaNo, QSize growth);
    void BarcodeMoved(QSize offset);
};
