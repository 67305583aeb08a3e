#pragma once

#include "common/ChartRecords.h"
#include "common/SettingRecords.h"

#include <QGraphicsView>
#include <QList>
#include <QMultiHash>

#include <cstddef>
#include <vector>

class CVCGraphicsPatch;
class QGraphicsPixmapItem;

// The patch record travels in the canvases' signals (registered under the
// name "ChartDefinitionData::PatchColor" when a canvas is built).
Q_DECLARE_METATYPE(tChartDefinitionData::PatchColor)

// Base of every canvas that shows a chart page or a captured sheet.
//
// One scene unit is one screen pixel at the desktop's physical resolution,
// taken separately for X and Y, so that zoom 100 % shows a page at its real
// size.  Chart lengths (0.01 mm) become scene units with PixelX / PixelY.
//
// The view relays the window's patch signals to its patch items.  A patch
// colour goes to the one item at that chart position through a position
// index, so colouring a whole page one patch at a time stays linear in the
// number of patches; the broadcasts (display mode, clearing) reach every
// indexed item.
class CVCGraphicsView : public QGraphicsView
{
    Q_OBJECT

public:
    CVCGraphicsView(QGraphicsScene* scene, QWidget* parent);
    ~CVCGraphicsView() override;

    virtual void SetDpi(int dpiX, int dpiY);
    // Draws one page: the paper, an optional 8-bit grey scan of
    // imageWidth x imageHeight bytes (imageBits is not used), the measurable
    // area on pages large enough for it, then marks, areas and patches.
    virtual void SetChart(const tChartDefinitionData& page, int imageWidth, int imageHeight, int imageBits,
                          char* image);
    virtual void SetMeasurementArea(double x, double y, double width, double height);
    virtual void SetMark(const tChartDefinitionData& page);
    virtual void SetArea(const tChartDefinitionData& page);
    virtual void SetPatch(const tChartDefinitionData& page, bool withImage);

    void SetChannels(const QList<tSetting::Channel>& channels);
    const QList<tSetting::Channel>& GetChannels() const;
    int GetDpiX() const { return m_dpiX; }
    int GetDpiY() const { return m_dpiY; }

    // Scene units of a length in 0.01 mm, horizontally and vertically.
    double PixelX(int length) const;
    double PixelY(int length) const;

    // The zoom percentage at which the page fits the view.
    int GetFitZoom() const;
    // Colours the patch items from a measured sheet.
    void SetPatchMeasureColor(const tMeasurementData& sheet);
    // The dotted frame of what the VR-8 can measure: 4 mm off the left and
    // right edges, 33 mm off the bottom.
    void AddMeasurementArea(double x, double y, double width, double height);

public slots:
    void Reset();
    void SetZoom(int zoom);

signals:
    void SetPatchColor(ChartDefinitionData::PatchColor patchColor);
    void ClearPatchColor();
    void SetDisplay(int display);
    void SelectPatch(int area, int row, int column);
    void ClearPatch();
    void PaintFinished();

protected:
    void paintEvent(QPaintEvent* event) override;

    // Wires a new patch item to the view (colour, clearing, display mode,
    // selection relays) and files it under its chart position.  The item
    // reports its selection and its end to the view directly, so a page of
    // patches costs no signal connections.
    void ConnectPatchItem(CVCGraphicsPatch* item);
    // Calls f(item) for every connected patch item at the position.
    template <typename F>
    void ForEachPatchItemAt(int area, int row, int column, F f) const
    {
        for (CVCGraphicsPatch* item = FirstPatchItemAt(area, row, column); item != nullptr; item = NextAtPlace(item))
            f(item);
        if (m_patchOverflow.isEmpty())
            return;
        const quint64 key = PositionKey(area, row, column);
        for (auto it = m_patchOverflow.constFind(key); it != m_patchOverflow.cend() && it.key() == key; ++it)
            f(it.value());
    }
    // Calls f(item) for every connected patch item.
    template <typename F>
    void ForEachPatchItem(F f) const
    {
        for (std::size_t i = 0; i < m_patchItems.size(); ++i)
            f(m_patchItems[i]);
    }
    // Adds an 8-bit grey image (width x height bytes, row after row) scaled
    // to targetWidth x targetHeight at the origin.  The bytes are read where
    // they lie; only the scaled picture is kept.
    QGraphicsPixmapItem* AddGreyImage(const unsigned char* image, int width, int height, int targetWidth,
                                      int targetHeight);

    static quint64 PositionKey(int area, int row, int column);

private slots:
    void DispatchPatchColor(ChartDefinitionData::PatchColor patchColor);
    void DispatchClearPatchColor();
    void DispatchDisplay(int display);

private:
    friend class CVCGraphicsPatch;
    // Called by a connected patch item that is being destroyed.
    void ForgetPatchItem(CVCGraphicsPatch* item);
    // Lets every connected item go and empties the index.
    void ForgetAllPatchItems();

    // The position index.  A patch item sits in its area's grid of places,
    // row by row, where a cell holds the first item at the place and each
    // item the next (the grid is a plain array: one look-up costs the same on
    // a page of 50 patches as on one of 5000).  A place the grid cannot take
    // cheaply (an area beyond the chart's, or a place far off the others)
    // goes to the overflow table instead.
    struct PlaceGrid
    {
        int width = 0;  // places per row
        std::vector<CVCGraphicsPatch*> cells;
    };
    CVCGraphicsPatch* FirstPatchItemAt(int area, int row, int column) const;
    static CVCGraphicsPatch* NextAtPlace(const CVCGraphicsPatch* item);
    // The grid cell of the place, the grid grown to it; nullptr where the
    // place is for the overflow table.
    CVCGraphicsPatch** GrowToPlace(int area, int row, int column);

    int m_dpiX;
    int m_dpiY;
    QList<tSetting::Channel> m_channels;
    std::vector<CVCGraphicsPatch*> m_patchItems;  // every connected item (its m_indexSlot)
    std::vector<PlaceGrid> m_placeGrids;          // by area
    QMultiHash<quint64, CVCGraphicsPatch*> m_patchOverflow;
};
