/*
 * Draws a chart page into a Qt graphics scene and carries colours, clearing and display modes to
 * its patch items. SetChart empties the scene, lays down the paper and the optional scan, then
 * calls virtual steps that are empty here for a derived canvas to fill in. Such a canvas hands its
 * patch items to ConnectPatchItem, which files them by chart position. The public signals are
 * wired to the canvas's own Dispatch slots, which find the items through that index. The item
 * list, the grids and the overflow table describe the same items, so they must change together.
 */
#include "CVCGraphicsView.h"

#include "CVCGraphicsPatch.h"
#include "common/Units.h"

#include <QApplication>
#include <QDesktopWidget>
#include <QGraphicsPixmapItem>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QImage>
#include <QScrollBar>

#include <algorithm>

namespace {
constexpr int kUnitMM = 0;
// What the VR-8 cannot measure: 4 mm at the left and right, 33 mm at the bottom.
constexpr int kUnmeasurableSide = 400;
constexpr int kUnmeasurableBottom = 3300;
constexpr int kFitMargin = 10;
}

CVCGraphicsView::CVCGraphicsView(QGraphicsScene* scene, QWidget* parent)
    : QGraphicsView(scene, parent)
    , m_dpiX(QApplication::desktop()->physicalDpiX())
    , m_dpiY(QApplication::desktop()->physicalDpiY())
{
    // The signals spell the type this way, and Qt looks up the argument types of queued
    // connections by name, so the registered name has to match.
    qRegisterMetaType<tChartDefinitionData::PatchColor>("ChartDefinitionData::PatchColor");
    setBackgroundBrush(QBrush(Qt::darkGray, Qt::SolidPattern));
    connect(this, &CVCGraphicsView::SetPatchColor, this, &CVCGraphicsView::DispatchPatchColor);
    connect(this, &CVCGraphicsView::ClearPatchColor, this, &CVCGraphicsView::DispatchClearPatchColor);
    connect(this, &CVCGraphicsView::SetDisplay, this, &CVCGraphicsView::DispatchDisplay);
}

CVCGraphicsView::~CVCGraphicsView()
{
    // Items that outlive the canvas (in a scene of someone else's) must not
    // report to it any more.
    ForgetAllPatchItems();
    // A scene of the canvas's own goes now, while the canvas is still whole.
    QGraphicsScene* own = scene();
    // Only a scene parented to this canvas is its own; any other is left alone. The items' owner
    // pointers are already null here, so none is still tied to the index while the scene deletes
    // it.
    if (own != nullptr && own->parent() == this)
        delete own;
}

// Affects only lengths converted from now on; what is already drawn keeps its size until the page
// is set again.
void CVCGraphicsView::SetDpi(int dpiX, int dpiY)
{
    m_dpiX = dpiX;
    m_dpiY = dpiY;
}

void CVCGraphicsView::SetChannels(const QList<tSetting::Channel>& channels)
{
    m_channels = channels;
}

const QList<tSetting::Channel>& CVCGraphicsView::GetChannels() const
{
    return m_channels;
}

double CVCGraphicsView::PixelX(int length) const
{
    return ConvertUnitDataToPixel(kUnitMM, length, m_dpiX);
}

double CVCGraphicsView::PixelY(int length) const
{
    return ConvertUnitDataToPixel(kUnitMM, length, m_dpiY);
}

void CVCGraphicsView::SetChart(const tChartDefinitionData& page, int imageWidth, int imageHeight, int imageBits,
                               char* image)
{
    Q_UNUSED(imageBits)
    const int vertical = verticalScrollBar()->value();
    // Read before Reset, which shrinks the scene rect and with it the scroll ranges. The values go
    // back once the page has its full size, so redrawing a page does not make it jump.
    const int horizontal = horizontalScrollBar()->value();

    Reset();

    const double w = PixelX(page.Width);
    const double h = PixelY(page.Height);
    QGraphicsRectItem* paper = scene()->addRect(0, 0, w, h, QPen(Qt::white), QBrush(Qt::white, Qt::SolidPattern));
    setSceneRect(paper->boundingRect());

    if (image != nullptr)
        AddGreyImage(reinterpret_cast<const unsigned char*>(image), imageWidth, imageHeight, static_cast<int>(w),
                     static_cast<int>(h));

    // 800 is both unmeasurable sides together and 3300 the bottom strip. At or below either limit
    // the frame would have no width or height left.
    if (page.Width > 800 && page.Height > 3300)
        SetMeasurementArea(0, 0, w, h);

    SetMark(page);
    SetArea(page);
    SetPatch(page, image != nullptr);

    verticalScrollBar()->setValue(vertical);
    horizontalScrollBar()->setValue(horizontal);
}

void CVCGraphicsView::SetMeasurementArea(double, double, double, double)
{
}

void CVCGraphicsView::SetMark(const tChartDefinitionData&)
{
}

void CVCGraphicsView::SetArea(const tChartDefinitionData&)
{
}

// An override has to pass each patch item it creates to ConnectPatchItem, or colours, clearing and
// display modes will not reach it.
void CVCGraphicsView::SetPatch(const tChartDefinitionData&, bool)
{
}

QGraphicsPixmapItem* CVCGraphicsView::AddGreyImage(const unsigned char* image, int width, int height,
                                                   int targetWidth, int targetHeight)
{
    // Returns nullptr when there is nothing to draw. The rows are taken as packed, so the width is
    // also given to QImage as the row length; by default Qt expects rows padded to 4 bytes and
    // would read a 3638 pixel row as 3640.
    if (image == nullptr || width <= 0 || height <= 0 || targetWidth <= 0 || targetHeight <= 0)
        return nullptr;
    // A view on the caller's bytes, not a copy: a captured sheet can be
    // 3638 x 19000 pixels.  Only the picture at screen size is made.
    const QImage grey(image, width, height, width, QImage::Format_Grayscale8);
    const QImage scaled = grey.scaled(targetWidth, targetHeight, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    QGraphicsPixmapItem* item = scene()->addPixmap(QPixmap::fromImage(scaled));
    item->setPos(0, 0);
    return item;
}

void CVCGraphicsView::Reset()
{
    // The default pen gives this empty rectangle a bounding box one unit wide. That matters
    // because a null scene rect would make the view fall back to the scene's own rect.
    QGraphicsRectItem* origin = scene()->addRect(QRectF());
    setSceneRect(origin->boundingRect());
    // Items kept off the scene by someone else leave the canvas with the page.
    ForgetAllPatchItems();
    // Deletes every item, including the rectangle added above. The index is emptied first so that
    // it holds no pointers to deleted items.
    scene()->clear();
}

int CVCGraphicsView::GetFitZoom() const
{
    const QRectF rect = sceneRect();
    if (scene()->items().isEmpty() || rect.width() <= 0 || rect.height() <= 0)
        return 100;
    // The tighter direction decides. A view of 810 x 610 and a page of 1600 x 1000 give 0.5 and
    // 0.6, so the result is 50. The cast rounds down, and a view under the margin gives 0 or less,
    // which SetZoom ignores.
    const double zoom = std::min((width() - kFitMargin) / rect.width(), (height() - kFitMargin) / rect.height());
    return static_cast<int>(zoom * 100);
}

void CVCGraphicsView::SetZoom(int zoom)
{
    if (zoom <= 0)
        return;  // a scale of 0 would collapse the page
    // The centre is taken before the transform changes, so the same spot of the page stays in the
    // middle. The scale is absolute: setting 50 twice still shows 50 %.
    const QPointF centre = mapToScene(viewport()->rect()).boundingRect().center();
    setTransform(QTransform::fromScale(zoom / 100.0, zoom / 100.0));
    centerOn(centre);
}

void CVCGraphicsView::SetPatchMeasureColor(const tMeasurementData& sheet)
{
    // A sheet with nothing measured wipes the colours. One that claims measurements but has no
    // point with a colour space leaves them as they are, by the return further down.
    if (sheet.PatchCount <= 0 || sheet.MeasuredCount <= 0 || sheet.MeasureData == nullptr) {
        emit ClearPatchColor();
        return;
    }
    // Runs over PatchCount entries, not MeasuredCount, because measured points may lie anywhere
    // among them; a ColorSpace of 0 marks one to skip.
    const auto* begin = sheet.MeasureData;
    const auto* end = sheet.MeasureData + sheet.PatchCount;
    const bool anyColour = std::any_of(begin, end, [](const tMeasurementData::tMeasureData& point) {
        return point.ColorSpace != 0;
    });
    if (!anyColour)
        return;
    emit ClearPatchColor();
    for (const auto* point = begin; point != end; ++point) {
        if (point->ColorSpace == 0)
            continue;
        tChartDefinitionData::PatchColor patch;
        patch.ID = point->ID;
        patch.Area = point->Area;
        patch.Row = point->Row;
        patch.Column = point->Column;
        patch.ColorSpace = point->ColorSpace;
        // The number of values follows from the colour space: 1 copies 3 values, 2 copies 4. The
        // clamp keeps the count from going below 0 or above PATCH_COLOR_VALUE_MAX.
        const int used = std::clamp(point->ColorSpace + 2, 0, PATCH_COLOR_VALUE_MAX);
        std::copy(point->ColorValue, point->ColorValue + used, patch.ColorValue);
        emit SetPatchColor(patch);
    }
}

void CVCGraphicsView::AddMeasurementArea(double x, double y, double width, double height)
{
    QPen pen(QBrush(Qt::darkGreen), 2, Qt::DotLine, Qt::SquareCap, Qt::BevelJoin);
    // Nothing is taken off the top. In chart units a page of 21000 x 29700 gets a frame of 20200 x
    // 26400 that starts 400 from the left.
    const QRectF frame(x + PixelX(kUnmeasurableSide), y + PixelY(0), width - PixelX(2 * kUnmeasurableSide),
                       height - PixelY(kUnmeasurableBottom));
    scene()->addRect(frame, pen, Qt::NoBrush);
}

void CVCGraphicsView::paintEvent(QPaintEvent* event)
{
    QGraphicsView::paintEvent(event);
    // Sent after every paint, so a receiver that asks for a repaint will be called again.
    emit PaintFinished();
}

// Area 1, row 2, column 3 gives 0x0001000002000003.
quint64 CVCGraphicsView::PositionKey(int area, int row, int column)
{
    // Areas are 0..49; rows and columns fit 24 bits each with room to spare.
    return (static_cast<quint64>(static_cast<quint16>(area)) << 48)
        | (static_cast<quint64>(static_cast<quint32>(row) & 0xffffffu) << 24)
        | (static_cast<quint64>(static_cast<quint32>(column) & 0xffffffu));
}

// The item must not be connected already, and its position must not change while it is, since
// ForgetPatchItem looks it up by that position.
void CVCGraphicsView::ConnectPatchItem(CVCGraphicsPatch* item)
{
    int area = 0;
    int row = 0;
    int column = 0;
    item->GetPosition(area, row, column);
    if (CVCGraphicsPatch** cell = GrowToPlace(area, row, column)) {
        item->m_nextAtPlace = *cell;
        *cell = item;
    } else {
        m_patchOverflow.insert(PositionKey(area, row, column), item);
    }
    item->m_indexSlot = static_cast<int>(m_patchItems.size());
    m_patchItems.push_back(item);
    item->m_indexOwner = this;
}

void CVCGraphicsView::ForgetPatchItem(CVCGraphicsPatch* item)
{
    int area = 0;
    int row = 0;
    int column = 0;
    item->GetPosition(area, row, column);
    bool unlinked = false;
    if (area >= 0 && std::size_t(area) < m_placeGrids.size() && row >= 0 && column >= 0) {
        PlaceGrid& grid = m_placeGrids[std::size_t(area)];
        const std::size_t index = std::size_t(row) * std::size_t(grid.width) + std::size_t(column);
        if (column < grid.width && index < grid.cells.size()) {
            // Walks the links rather than the items, so removing the first item of a cell and
            // removing a later one are the same assignment.
            for (CVCGraphicsPatch** link = &grid.cells[index]; *link != nullptr; link = &(*link)->m_nextAtPlace) {
                if (*link == item) {
                    *link = item->m_nextAtPlace;
                    unlinked = true;
                    break;
                }
            }
        }
    }
    // Depends on the search, not on whether a cell exists: a place once refused by the grid can be
    // covered after the grid has grown, while its item still sits in the overflow table.
    if (!unlinked)
        m_patchOverflow.remove(PositionKey(area, row, column), item);
    // The last item takes the slot of the one that goes.
    const std::size_t slot = std::size_t(item->m_indexSlot);
    // An unconnected item has slot -1, which becomes a huge unsigned number and fails this test.
    // With five items, removing slot 1 moves the item of slot 4 there.
    if (slot < m_patchItems.size() && m_patchItems[slot] == item) {
        m_patchItems[slot] = m_patchItems.back();
        m_patchItems[slot]->m_indexSlot = static_cast<int>(slot);
        m_patchItems.pop_back();
    }
    item->m_nextAtPlace = nullptr;
    item->m_indexSlot = -1;
    item->m_indexOwner = nullptr;
}

void CVCGraphicsView::ForgetAllPatchItems()
{
    for (CVCGraphicsPatch* item : m_patchItems) {
        item->m_indexOwner = nullptr;
        item->m_nextAtPlace = nullptr;
        item->m_indexSlot = -1;
    }
    m_patchItems.clear();
    m_placeGrids.clear();
    m_patchOverflow.clear();
}

CVCGraphicsPatch* CVCGraphicsView::FirstPatchItemAt(int area, int row, int column) const
{
    if (area < 0 || std::size_t(area) >= m_placeGrids.size() || row < 0 || column < 0)
        return nullptr;
    const PlaceGrid& grid = m_placeGrids[std::size_t(area)];
    // The column has to be checked against the width as well: in a grid 10 wide, row 0, column 12
    // would otherwise land on row 1, column 2.
    const std::size_t index = std::size_t(row) * std::size_t(grid.width) + std::size_t(column);
    return column < grid.width && index < grid.cells.size() ? grid.cells[index] : nullptr;
}

CVCGraphicsPatch* CVCGraphicsView::NextAtPlace(const CVCGraphicsPatch* item)
{
    return item->m_nextAtPlace;
}

// The returned pointer holds only until a grid grows again, since growth can move the cells.
CVCGraphicsPatch** CVCGraphicsView::GrowToPlace(int area, int row, int column)
{
    if (area < 0 || area >= CHART_AREA_MAX || row < 0 || column < 0)
        return nullptr;
    // A grid stays within a few cells per item: a place far beyond the
    // others would make it mostly empty.
    const std::size_t limit = std::max<std::size_t>(std::size_t(1) << 16, 8 * (m_patchItems.size() + 1));
    if (std::size_t(area) >= m_placeGrids.size())
        m_placeGrids.resize(std::size_t(area) + 1);
    PlaceGrid& grid = m_placeGrids[std::size_t(area)];
    const std::size_t rows = grid.width > 0 ? grid.cells.size() / std::size_t(grid.width) : 0;
    std::size_t width = std::size_t(grid.width);
    // A grid 10 wide asked for column 10 becomes 20 wide; an empty one asked for column 0 becomes
    // 1 wide, so the width is at least 1 in the division below.
    if (std::size_t(column) >= width)
        width = std::max(std::size_t(column) + 1, 2 * width);  // widened in steps, so rows move seldom
    const std::size_t neededRows = std::max(rows, std::size_t(row) + 1);
    // Dividing the limit avoids an overflowing product. With a limit of 65536 and a width of 20,
    // up to 3276 rows are accepted.
    if (width > limit || neededRows > limit / width)
        return nullptr;
    if (width != std::size_t(grid.width)) {
        // A new width shifts the start of each row, so rows are copied one by one; adding rows
        // only appends and leaves the others in place.
        std::vector<CVCGraphicsPatch*> cells(rows * width, nullptr);
        for (std::size_t r = 0; r < rows; ++r) {
            std::copy(grid.cells.begin() + std::ptrdiff_t(r * std::size_t(grid.width)),
                      grid.cells.begin() + std::ptrdiff_t((r + 1) * std::size_t(grid.width)),
                      cells.begin() + std::ptrdiff_t(r * width));
        }
        grid.cells.swap(cells);
        grid.width = static_cast<int>(width);
    }
    if (grid.cells.size() < neededRows * width)
        grid.cells.resize(neededRows * width, nullptr);
    return &grid.cells[std::size_t(row) * width + std::size_t(column)];
}

void CVCGraphicsView::DispatchPatchColor(ChartDefinitionData::PatchColor patchColor)
{
    ForEachPatchItemAt(patchColor.Area, patchColor.Row, patchColor.Column,
                       [&patchColor](CVCGraphicsPatch* item) { item->SetPatchColor(patchColor); });
}

void CVCGraphicsView::DispatchClearPatchColor()
{
    // The calls must not connect or forget items: forgetting moves the last item into the freed
    // slot, and the running loop would pass it over.
    ForEachPatchItem([](CVCGraphicsPatch* item) { item->ClearPatchColor(); });
}

void CVCGraphicsView::DispatchDisplay(int display)
{
    ForEachPatchItem([display](CVCGraphicsPatch* item) { item->SetDisplay(display); });
}
