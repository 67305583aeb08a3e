#pragma once

// The chart editing canvas of the designer: draws a page as the chart-layout
// canvas does, adds an invisible frame per patch area (item data: the canvas
// area index) under its patches and the measurable-area frame, and tells
// which patch is selected.  Its scene (CVCEditChartGraphicsScene) turns the
// mouse into gestures that move and resize areas and move the QR code; the
// view relays them, so users connect to the view only.  Areas are numbered by
// their position in the sheet last drawn, which the owner maps to its own.
// The canvas never changes chart data: the owner applies the final offsets
// and redraws the page.

#include "CVCChartGraphicsView.h"

#include <QSize>
#include <QSizeF>

class CVCEditChartGraphicsScene;

class CVCEditChartGraphicsView : public CVCChartGraphicsView
{
    Q_OBJECT

public:
    explicit CVCEditChartGraphicsView(QWidget* parent);

    void SetDpi(int dpiX, int dpiY) override;
    void SetMeasurementArea(double x, double y, double width, double height) override;
    void SetArea(const tChartDefinitionData& page) override;
    void SetBarcode(const tChartDefinitionData::tBarcodeCoordinate& coordinate) override;
    using CVCChartGraphicsView::SetBarcode;

    // The area (canvas index), row and column of the selected patch; false,
    // leaving the arguments alone, when no patch is selected.
    bool GetSelectPatch(int& areaNo, int& rowNo, int& columnNo) const;

    CVCEditChartGraphicsScene* GetEditScene() const { return m_scene; }

signals:
    // Live previews during a gesture, in pixels.
    void AreaDragMoved(int areaNo, QSizeF offset);
    void AreaDragResized(int areaNo, QSizeF offset);
    void BarcodeDragMoved(QSizeF offset);
    // Finished gestures, in 0.01 mm.
    void AreaMoved(int areaNo, QSize offset);
    void AreaResized(int areaNo, QSize growth);
    void BarcodeMoved(QSize offset);

protected:
    CVCChartGraphicsPatch* NewPatchItem(QPointF position, QSizeF size, const tChartDefinitionData::tAreaLayout& layout,
                                        const tChartDefinitionData::PatchColor& patch, int fontPointSize,
                                        bool withImage) override;

private slots:
    void DispatchAreaDragMoved(int areaNo, QSizeF offset);
    void DispatchAreaDragResized(int areaNo, QSizeF offset);

private:
    CVCEditChartGraphicsScene* m_scene;
};
