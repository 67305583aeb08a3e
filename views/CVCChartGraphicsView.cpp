/*
 * Builds the scene of one chart page from its definition: a patch item for each occupied grid
 * position, plus the QR picture. Before any item is made, one font size is chosen for the whole
 * page from its IDs and patch sizes. Page coordinates are in 0.01 mm and pass through PixelX and
 * PixelY before they reach the scene. Later changes come in through the view's own signals, which
 * are connected to private slots that hand them to the patch items.
 */
#include "CVCChartGraphicsView.h"

#include "CVCChartGraphicsBarcode.h"
#include "CVCChartGraphicsPatch.h"
#include "common/gui/WindowHelpers.h"

#include <QFontMetricsF>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QHash>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <array>

namespace {
constexpr int kFontSteps = 4;          // sizes from basic - 4 to basic + 4
constexpr qreal kFontRoom = 4;         // pixels kept free around an ID
constexpr int kUnfittedFontSize = 99;  // a page without patches
constexpr int kQuietZoneFrame = 1000;  // 10 mm of white around the QR picture

// The metrics of the basic font at each size the fitting tries.
struct FontLadder {
    int base;
    std::array<QFontMetricsF, 2 * kFontSteps + 1> metrics;
};

QFontMetricsF MetricsAt(int pointSize)
{
    QFont font = GetBasicFont();
    font.setPointSize(pointSize);
    return QFontMetricsF(font);
}

FontLadder MakeLadder()
{
    // Index step of the metrics stands for size base - kFontSteps + step, which FitFont relies on,
    // so a change of kFontSteps needs a matching list here.
    const int base = GetBasicFont().pointSize();
    return FontLadder{base,
                      {MetricsAt(base - 4), MetricsAt(base - 3), MetricsAt(base - 2), MetricsAt(base - 1),
                       MetricsAt(base), MetricsAt(base + 1), MetricsAt(base + 2), MetricsAt(base + 3),
                       MetricsAt(base + 4)}};
}

// Returns the first size whose text reaches the limit in either direction, not the one before it.
// With a basic size of 9 and a patch of 40 x 20 pixels, the sizes 5 to 13 are tried against 36 x
// 16; if step 3 is the first to reach either limit, the result is 9 - 4 + 3 = 8.
int FitFont(const FontLadder& ladder, const tChartDefinitionData::PatchColor& patch, const QList<QSizeF>& sizes)
{
    // The largest possible result, so such a patch does not lower the minimum taken over the page.
    if (patch.Area < 0 || patch.Area >= sizes.size())
        return ladder.base + kFontSteps;  // no area to fit into
    const QSizeF size = sizes.at(patch.Area);
    const QString text = QString::number(patch.ID);
    for (int step = 0; step <= 2 * kFontSteps; ++step) {
        const QFontMetricsF& metrics = ladder.metrics[static_cast<std::size_t>(step)];
        if (metrics.horizontalAdvance(text) >= size.width() - kFontRoom
            || metrics.height() >= size.height() - kFontRoom)
            return ladder.base - kFontSteps + step;
    }
    return ladder.base + kFontSteps;
}

unsigned AreaCountOf(const tChartDefinitionData& page)
{
    // The count is capped because it is used to index the AreaLayout and AreaCoordinate arrays.
    return std::min<unsigned>(page.AreaCount, CHART_AREA_MAX);
}
}  // namespace

CVCChartGraphicsView::CVCChartGraphicsView(QWidget* parent)
    : CVCSingleGraphicsView(new QGraphicsScene, parent)
{
    // A QGraphicsView does not own its scene, so the scene is made a child here and is deleted
    // with the view. The other constructor leaves ownership to its caller.
    scene()->setParent(this);
    ConnectChartSignals();
}

CVCChartGraphicsView::CVCChartGraphicsView(QGraphicsScene* scene, QWidget* parent)
    : CVCSingleGraphicsView(scene, parent)
{
    ConnectChartSignals();
}

void CVCChartGraphicsView::ConnectChartSignals()
{
    connect(this, &CVCChartGraphicsView::SetFontPointSize, this, &CVCChartGraphicsView::DispatchFontPointSize);
    connect(this, &CVCChartGraphicsView::SetDuplicated, this, &CVCChartGraphicsView::DispatchDuplicated);
    connect(this, &CVCChartGraphicsView::SetSelected, this, &CVCChartGraphicsView::DispatchSelected);
    connect(this, &CVCChartGraphicsView::ClearSelected, this, &CVCChartGraphicsView::DispatchClearSelected);
}

void CVCChartGraphicsView::SetChart(const tChartDefinitionData& page, int imageWidth, int imageHeight,
                                    int imageBits, char* image)
{
    // The qualified call goes straight to CVCGraphicsView and bypasses virtual dispatch.
    CVCGraphicsView::SetChart(page, imageWidth, imageHeight, imageBits, image);
}

void CVCChartGraphicsView::SetPatch(const tChartDefinitionData& page, bool withImage)
{
    // Measured over the whole patch list, so a patch that is not drawn, such as a second one at
    // the same position, can still make the IDs smaller.
    const int fontPointSize = GetFontPointSize(page);

    // The first patch of the list at each position is the one drawn there.
    QHash<quint64, const tChartDefinitionData::PatchColor*> firstAt;
    if (page.PatchColors != nullptr) {
        firstAt.reserve(static_cast<int>(page.PatchCount));
        // Backwards, so that the first patch at a position is inserted last.
        for (unsigned i = page.PatchCount; i-- > 0;) {
            // QHash::insert replaces the value of an existing key: if patches 3 and 7 share a
            // position, 7 goes in first and 3 then takes its place. The pointers refer to the
            // page's own array and are used only during this call.
            const auto& patch = page.PatchColors[i];
            firstAt.insert(PositionKey(patch.Area, patch.Row, patch.Column), &patch);
        }
    }

    // The grid of each area drives the loop, so a patch whose row or column lies outside its
    // area's layout is never looked up and gets no item.
    const unsigned areas = AreaCountOf(page);
    for (unsigned a = 0; a < areas; ++a) {
        const auto& layout = page.AreaLayout[a];
        const auto& coordinate = page.AreaCoordinate[a];
        const QSizeF size(PixelX(coordinate.PatchWidth), PixelY(coordinate.PatchHeight));
        for (int r = 0; r < layout.RowCount; ++r) {
            for (int c = 0; c < layout.ColumnCount; ++c) {
                const auto found = firstAt.constFind(PositionKey(static_cast<int>(a), r, c));
                if (found == firstAt.cend())
                    continue;  // a gap in the grid
                // The gap values are the pitch from one patch's left or top edge to the next, not
                // the space between patches. With LeftTopX 1000 and PatchWidthGap 700, column 2
                // starts at 2 * 700 + 1000 = 2400, or 24 mm.
                const QPointF position(PixelX(c * coordinate.PatchWidthGap + coordinate.LeftTopX),
                                       PixelY(r * coordinate.PatchHeightGap + coordinate.LeftTopY));
                CVCChartGraphicsPatch* item =
                    NewPatchItem(position, size, layout, *found.value(), fontPointSize, withImage);
                scene()->addItem(item);
                ConnectPatchItem(item);
            }
        }
    }

    // In print display a patch's outline takes its design colour instead of black; only a canvas
    // without a parent asks for it.
    if (parent() == nullptr)
        emit SetDisplay(CVCGraphicsPatch::DisplayPrint);
}

CVCChartGraphicsPatch* CVCChartGraphicsView::NewPatchItem(QPointF position, QSizeF size,
                                                          const tChartDefinitionData::tAreaLayout&,
                                                          const tChartDefinitionData::PatchColor& patch,
                                                          int fontPointSize, bool withImage)
{
    // The withImage flag becomes the highlight flag, which turns the IDs green. The layout is not
    // needed here but is passed for overrides.
    return new CVCChartGraphicsPatch(position, size, patch, GetChannels(), fontPointSize, withImage);
}

void CVCChartGraphicsView::SetBarcodeImageMargin(int margin)
{
    // The margin is read when a QR item is made, so set it before calling SetBarcode; items
    // already in the scene keep their old geometry.
    m_barcodeImageMargin = margin;
}

void CVCChartGraphicsView::SetBarcode(const tChartDefinitionData::tBarcodeCoordinate& coordinate)
{
    // Removing the tagged item first keeps repeated calls from stacking QR items.
    ResetBarcode();
    auto* item = new CVCChartGraphicsBarcode(GetBarcodeLeftTop(coordinate), GetBarcodeSize(coordinate),
                                             GetBarcodeMargin());
    scene()->addItem(item);
    // This tag is how ResetBarcode recognises the item.
    item->setData(Qt::UserRole, -1);
}

void CVCChartGraphicsView::SetBarcode(const QString& path, int x, int y)
{
    QImageReader reader(path, "TIFF");
    const QImage image = reader.read();
    if (image.isNull())
        return;
    QGraphicsPixmapItem* item = scene()->addPixmap(QPixmap::fromImage(image));
    // Shifts the picture by the same inset as GetBarcodeMargin: with x = 2000 and an image margin
    // of 400 it lands at 2000 - 400 + 1000 = 2600.
    item->moveBy(PixelX(x - m_barcodeImageMargin + kQuietZoneFrame), PixelY(y - m_barcodeImageMargin + kQuietZoneFrame));
}

void CVCChartGraphicsView::ResetBarcode()
{
    // The list is a copy, so items can be taken out of the scene during the loop.
    const QList<QGraphicsItem*> items = scene()->items();
    for (QGraphicsItem* item : items) {
        bool isNumber = false;
        // An item without data converts to 0 and leaves isNumber false, so it is kept.
        if (item->data(Qt::UserRole).toInt(&isNumber) == -1 && isNumber) {
            scene()->removeItem(item);
            delete item;  // no longer owned by the scene
        }
    }
}

QPointF CVCChartGraphicsView::GetBarcodeLeftTop(const tChartDefinitionData::tBarcodeCoordinate& coordinate) const
{
    return QPointF(PixelX(coordinate.LeftTopX), PixelY(coordinate.LeftTopY));
}

QSizeF CVCChartGraphicsView::GetBarcodeSize(const tChartDefinitionData::tBarcodeCoordinate& coordinate) const
{
    return QSizeF(PixelX(coordinate.Width), PixelY(coordinate.Height));
}

QSizeF CVCChartGraphicsView::GetBarcodeMargin() const
{
    // The picture brings part of the white frame itself and the item adds the rest: an image
    // margin of 400 leaves 1000 - 400 = 600, or 6 mm, on each side.
    return QSizeF(PixelX(kQuietZoneFrame - m_barcodeImageMargin), PixelY(kQuietZoneFrame - m_barcodeImageMargin));
}

int CVCChartGraphicsView::GetFontPointSize(const tChartDefinitionData& page) const
{
    QList<QSizeF> sizes;
    const unsigned areas = AreaCountOf(page);
    for (unsigned a = 0; a < areas; ++a)
        sizes.append(QSizeF(PixelX(page.AreaCoordinate[a].PatchWidth), PixelY(page.AreaCoordinate[a].PatchHeight)));

    // There is no ID to measure, so the ladder is not built.
    if (page.PatchColors == nullptr || page.PatchCount == 0)
        return kUnfittedFontSize;
    // Built once for the page, because the nine font metrics are the same for every patch.
    const FontLadder ladder = MakeLadder();
    int size = kUnfittedFontSize;
    for (unsigned i = 0; i < page.PatchCount; ++i)
        size = std::min(size, FitFont(ladder, page.PatchColors[i], sizes));
    return size;
}

int CVCChartGraphicsView::GetFontPointSize(const tChartDefinitionData::PatchColor& patch,
                                           const QList<QSizeF>& patchSizes) const
{
    // Builds a new ladder on each call; for a whole page the overload above is cheaper.
    return FitFont(MakeLadder(), patch, patchSizes);
}

void CVCChartGraphicsView::DispatchFontPointSize(int fontPointSize)
{
    ForEachPatchItem([fontPointSize](CVCGraphicsPatch* item) {
        // The cast gives null for patch items of another kind, which are skipped.
        if (auto* patch = qobject_cast<CVCChartGraphicsPatch*>(item))
            patch->SetFontPointSize(fontPointSize);
    });
}

void CVCChartGraphicsView::DispatchDuplicated(int area, int row, int column, bool isDuplicated)
{
    ForEachPatchItemAt(area, row, column, [=](CVCGraphicsPatch* item) {
        if (auto* patch = qobject_cast<CVCChartGraphicsPatch*>(item))
            patch->SetDuplicated(area, row, column, isDuplicated);
    });
}

void CVCChartGraphicsView::DispatchSelected(int area, int row, int column)
{
    // Adds to the selection; patches selected earlier stay selected until ClearSelected is
    // emitted.
    ForEachPatchItemAt(area, row, column, [=](CVCGraphicsPatch* item) {
        if (auto* patch = qobject_cast<CVCChartGraphicsPatch*>(item))
            patch->SetSelected(area, row, column);
    });
}

void CVCChartGraphicsView::DispatchClearSelected()
{
    ForEachPatchItem([](CVCGraphicsPatch* item) {
        if (auto* patch = qobject_cast<CVCChartGraphicsPatch*>(item))
            patch->ClearSelected();
    });
}
