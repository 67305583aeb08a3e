#pragma once

#include "CVCSingleGraphicsView.h"

#include <QList>
#include <QSizeF>

class CVCChartGraphicsPatch;

// One page of a chart definition as it will be printed: the paper, one
// rectangle per patch in its design colour or with its ID, and the QR code.
class CVCChartGraphicsView : public CVCSingleGraphicsView
{
    Q_OBJECT

public:
    explicit CVCChartGraphicsView(QWidget* parent);
    // For subclasses that make their own scene; they set the QR image margin.
    CVCChartGraphicsView(QGraphicsScene* scene, QWidget* parent);

    void SetChart(const tChartDefinitionData& page, int imageWidth, int imageHeight, int imageBits,
                  char* image) override;
    void SetPatch(const tChartDefinitionData& page, bool withImage) override;

    // The quiet zone that the QR picture already contains, in 0.01 mm.
    void SetBarcodeImageMargin(int margin);
    int GetBarcodeImageMargin() const { return m_barcodeImageMargin; }
    // Adds the TIFF picture at path, moved to the QR position (x, y in 0.01 mm).
    void SetBarcode(const QString& path, int x, int y);
    // Takes the QR item (item data -1 under Qt::UserRole) out of the scene.
    void ResetBarcode();
    QPointF GetBarcodeLeftTop(const tChartDefinitionData::tBarcodeCoordinate& coordinate) const;
    QSizeF GetBarcodeSize(const tChartDefinitionData::tBarcodeCoordinate& coordinate) const;
    QSizeF GetBarcodeMargin() const;

public slots:
    // Replaces the QR item: a white square from the coordinate's left-top,
    // 2 x (10 mm - QR image margin) larger than the coordinate's size, with
    // the QR picture inset by that margin.
    virtual void SetBarcode(const tChartDefinitionData::tBarcodeCoordinate& coordinate);

public:
    // The point size in which every ID of the page is drawn: the smallest
    // over its patches, between basic font - 4 and basic font + 4.
    int GetFontPointSize(const tChartDefinitionData& page) const;
    // The first size from basic font - 4 upwards at which the patch's ID
    // reaches the patch (4 pixels kept free), else basic font + 4.
    int GetFontPointSize(const tChartDefinitionData::PatchColor& patch, const QList<QSizeF>& patchSizes) const;

protected:
    // Makes the item of one patch for SetPatch; editing canvases make their own kind.
    virtual CVCChartGraphicsPatch* NewPatchItem(QPointF position, QSizeF size,
                                                const tChartDefinitionData::tAreaLayout& layout,
                                                const tChartDefinitionData::PatchColor& patch, int fontPointSize,
                                                bool withImage);

signals:
    void SetFontPointSize(int fontPointSize);
    void SetDuplicated(int area, int row, int column, bool isDuplicated);
    void SetSelected(int area, int row, int column);
    void ClearSelected();

private slots:
    void DispatchFontPointSize(int fontPointSize);
    void DispatchDuplicated(int area, int row, int column, bool isDuplicated);
    void DispatchSelected(int area, int row, int column);
    void DispatchClearSelected();

private:
    void ConnectChartSignals();

    int m_barcodeImageMargin = 0;
};
