/*
 * Shows a chart for measuring by hand, with selectable patches and a selectable header over each
 * column. Selecting an item sends its chart positions and a scan mode through the canvas's
 * signals: one patch as a spot, a header as a strip of its patches. SetPatch builds the items and
 * links patches and headers into two separate rings. HandyMeasurementFinished then moves the
 * selection one step along its ring, which sends the next positions, and reports when all patches
 * show a measured colour.
 */
#include "CVCHandyChartGraphicsView.h"

#include "CVRSDKController.h"

#include <QFont>
#include <QFontMetrics>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QHash>
#include <QPainter>
#include <QPen>

#include <algorithm>

namespace {

// Lifts a selected header, and with it its child frame, above neighbours that stay at 0.
constexpr qreal kSelectedZ = 0.1;

// Deselects `item` and selects its next item when `item` is one of `items`.
void MoveOn(QGraphicsItem* item, QGraphicsItem* next, const QList<QGraphicsItem*>& items)
{
    // The list is the selection as it was when the signal was sent. An item selected during the
    // same round is not in it, so the selection moves one step instead of running around the ring.
    // In a ring of one, the item simply stays selected.
    if (next == nullptr || next == item || !items.contains(item))
        return;
    // Deselecting comes first, so receivers get the empty list of the old item before the
    // positions of the new one.
    item->setSelected(false);
    next->setSelected(true);
}

// Sends a selection's positions and frees them: receivers copy what they keep.
template <class Item>
void SendSelection(Item* item, QList<tVRSDK_PatchPosition*>& positions, bool scanMode, bool selected)
{
    // An item leaving its scene reports nothing.
    if (item->scene() != nullptr) {
        // The pointers live only until the signal returns, so receivers must be connected directly
        // and not queued. The scan mode follows the positions, and only for a selection.
        emit item->SetPatchPosition(positions);
        if (selected)
            emit item->SetScanMode(scanMode);
    }
    qDeleteAll(positions);
    positions.clear();
}

} // namespace

// ---------------------------------------------------------------------------
// Patch

CVCHandyChartGraphicsPatch::CVCHandyChartGraphicsPatch(QPointF position, QSizeF size,
                                                       const tChartDefinitionData::PatchColor& patch,
                                                       const QList<tSetting::Channel>& channels)
    : CVCGraphicsPatch(position, size, patch, channels)
{
    setFlag(ItemIsSelectable, true);
    setAcceptHoverEvents(true);
}

// The caller owns the returned record; in this code SendSelection deletes it.
tVRSDK_PatchPosition* CVCHandyChartGraphicsPatch::GetPatchPosition() const
{
    auto* position = new tVRSDK_PatchPosition;
    position->Area = quint32(m_area);
    position->Row = quint32(m_row);
    position->Column = quint32(m_column);
    return position;
}

void CVCHandyChartGraphicsPatch::SelectNextItem(QList<QGraphicsItem*> items)
{
    MoveOn(this, m_next, items);
}

QVariant CVCHandyChartGraphicsPatch::itemChange(GraphicsItemChange change, const QVariant& value)
{
    // Comes after the state has changed, with the new state in the value. A deselected patch sends
    // an empty list, which tells receivers that it is no longer the target.
    if (change == ItemSelectedHasChanged) {
        QList<tVRSDK_PatchPosition*> positions;
        if (value.toBool())
            positions << GetPatchPosition();
        // A spot reading of this patch.
        SendSelection(this, positions, false, value.toBool());
    }
    return CVCGraphicsPatch::itemChange(change, value);
}

// ---------------------------------------------------------------------------
// Column header

CVCHandyChartGraphicsColumn::CVCHandyChartGraphicsColumn(QPointF position, QSizeF size, int indexFromRight,
                                                         const QList<CVCHandyChartGraphicsPatch*>& patches,
                                                         int letterIndex)
    : m_rect(position, size)
    , m_indexFromRight(indexFromRight)
    , m_letterIndex(letterIndex)
    , m_patches(patches)
{
    // Qt ignores setSelected on an item without this flag, and the ring could not move on. The
    // header keeps plain pointers to its patches, so it must not be selected once one of them is
    // deleted.
    setFlag(ItemIsSelectable, true);
    setAcceptHoverEvents(true);
}

CVCHandyChartGraphicsColumn::~CVCHandyChartGraphicsColumn() = default;

QRectF CVCHandyChartGraphicsColumn::boundingRect() const
{
    return m_rect;
}

void CVCHandyChartGraphicsColumn::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->fillRect(m_rect, Qt::black);
    painter->setPen(Qt::white);
    // Past Z the letters go on through the following characters.
    painter->drawText(m_rect, Qt::AlignCenter, QString(QChar(ushort('A' + m_letterIndex))));
}

void CVCHandyChartGraphicsColumn::SelectNextItem(QList<QGraphicsItem*> listItem)
{
    MoveOn(this, m_next, listItem);
}

QVariant CVCHandyChartGraphicsColumn::itemChange(GraphicsItemChange change, const QVariant& value)
{
    if (change == ItemSelectedHasChanged) {
        QList<tVRSDK_PatchPosition*> positions;
        if (value.toBool()) {
            // Starts as the header and is stretched down to the bottom of the last patch listed,
            // so the patches must come from top to bottom. With the header's top at 80 and a last
            // patch from 300 to 320, the height is 240. Mixing the two rects works because the
            // header's own is already in scene coordinates.
            QRectF frame = m_rect;
            for (const CVCHandyChartGraphicsPatch* patch : m_patches) {
                const QRectF r = patch->mapRectToScene(patch->boundingRect());
                frame.setHeight(r.top() + r.height() - m_rect.top());
            }
            for (const CVCHandyChartGraphicsPatch* patch : m_patches)
                positions << patch->GetPatchPosition();
            if (m_frame == nullptr) {
                // A child of the header (deleted with it) that lets clicks
                // through to the patches it surrounds.
                QPen pen(Qt::red, 3, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
                pen.setCosmetic(true);
                m_frame = new QGraphicsRectItem(frame, this);
                m_frame->setPen(pen);
                m_frame->setBrush(Qt::NoBrush);
                m_frame->setAcceptedMouseButtons(Qt::NoButton);
            }
            // A strip reading of the column.
            SendSelection(this, positions, true, true);
            setZValue(kSelectedZ);
        } else {
            // The frame goes with the selection.
            delete m_frame;
            m_frame = nullptr;
            SendSelection(this, positions, true, false);
            setZValue(0);
        }
    }
    return QGraphicsObject::itemChange(change, value);
}

// ---------------------------------------------------------------------------
// Canvas

CVCHandyChartGraphicsView::CVCHandyChartGraphicsView(QWidget* parent)
    : CVCSingleGraphicsView(new QGraphicsScene, parent)
{
    // Makes the scene the canvas's own, which is what the base destructor checks before deleting
    // it.
    scene()->setParent(this);
}

template <class Item>
void CVCHandyChartGraphicsView::ConnectSelectionItem(Item* item)
{
    // Each item hears every request to move on, and MoveOn picks out those that were selected. The
    // other two connections pass the item's signals on as the canvas's own.
    connect(this, &CVCHandyChartGraphicsView::SelectNextItem, item, &Item::SelectNextItem);
    connect(item, &Item::SetPatchPosition, this, &CVCHandyChartGraphicsView::SetPatchPosition);
    connect(item, &Item::SetScanMode, this, &CVCHandyChartGraphicsView::SetScanMode);
}

void CVCHandyChartGraphicsView::SetPatch(const tChartDefinitionData& page, bool withImage)
{
    Q_UNUSED(withImage)
    // The first patch of the page at each position.
    QHash<quint64, const tChartDefinitionData::PatchColor*> firstAt;
    if (page.PatchColors != nullptr) {
        // Runs backwards because a later insert replaces an earlier one. If patches 3 and 7 share
        // a position, 7 is stored first and then gives way to 3.
        for (unsigned i = page.PatchCount; i-- > 0;) {
            const auto& patch = page.PatchColors[i];
            firstAt.insert(PositionKey(patch.Area, patch.Row, patch.Column), &patch);
        }
    }
    CVCHandyChartGraphicsPatch* firstPatch = nullptr;
    CVCHandyChartGraphicsPatch* previousPatch = nullptr;
    CVCHandyChartGraphicsColumn* firstColumn = nullptr;
    CVCHandyChartGraphicsColumn* previousColumn = nullptr;
    int letters = 0;
    const unsigned areas = std::min<unsigned>(page.AreaCount, unsigned(CHART_AREA_MAX));
    for (unsigned a = 0; a < areas; ++a) {
        const auto& layout = page.AreaLayout[a];
        const auto& c = page.AreaCoordinate[a];
        const double x0 = PixelX(c.LeftTopX);
        const double y0 = PixelY(c.LeftTopY);
        const QSizeF size(PixelX(c.PatchWidth), PixelY(c.PatchHeight));
        for (int r = 0; r < layout.RowCount; ++r) {
            QGraphicsTextItem* number = scene()->addText(QString::number(r + 1), QFont());
            number->adjustSize();
            // The text width is subtracted so that numbers of different lengths line up on the
            // right, next to the first column.
            const double width = QFontMetricsF(QFont()).horizontalAdvance(number->toPlainText());
            number->setPos(x0 - width - 5, PixelY(r * c.PatchHeightGap + c.LeftTopY) + 5);
        }
        // Goes from right to left, so the rightmost column is A and comes first in the ring. With
        // three columns, column 2 is A and column 0 is C; the next area goes on with D.
        for (int col = layout.ColumnCount - 1; col >= 0; --col) {
            // PatchWidthGap is the step from one left edge to the next, not the space between
            // patches: column 2 with a step of 800 and a start of 1000 lies at 2600.
            const double x = PixelX(col * c.PatchWidthGap + c.LeftTopX);
            QList<CVCHandyChartGraphicsPatch*> strip;
            for (int r = 0; r < layout.RowCount; ++r) {
                const auto found = firstAt.constFind(PositionKey(int(a), r, col));
                // A place without a patch stays empty, and the ring passes over it.
                if (found == firstAt.cend())
                    continue;
                const QPointF position(x, PixelY(r * c.PatchHeightGap + c.LeftTopY));
                auto* item = new CVCHandyChartGraphicsPatch(position, size, *found.value(), GetChannels());
                scene()->addItem(item);
                // Files the item for colours and display modes; the next call wires its selection.
                // An item needs both.
                ConnectPatchItem(item);
                ConnectSelectionItem(item);
                // The previous patch is kept across columns and areas, so after the bottom of one
                // column comes the top of the next.
                if (previousPatch != nullptr)
                    previousPatch->SetNextItem(item);
                else
                    firstPatch = item;
                previousPatch = item;
                strip << item;
            }
            // The header is 15 high and starts 20 above the area, which leaves 5 units free. It is
            // made even for a column without patches, and then sends an empty list.
            auto* column = new CVCHandyChartGraphicsColumn(QPointF(x, y0 - 20), QSizeF(size.width(), 15),
                                                           layout.ColumnCount - col - 1, strip, letters++);
            scene()->addItem(column);
            ConnectSelectionItem(column);
            if (previousColumn != nullptr)
                previousColumn->SetNextItem(column);
            else
                firstColumn = column;
            previousColumn = column;
        }
    }
    // Both chains are rings.
    if (previousPatch != nullptr)
        previousPatch->SetNextItem(firstPatch);
    if (previousColumn != nullptr) {
        previousColumn->SetNextItem(firstColumn);
        // Sends the first strip at once, so receivers must be connected to the canvas before the
        // page is set. It comes last because the links and connections have to be complete by
        // then.
        firstColumn->setSelected(true);
    }
}

void CVCHandyChartGraphicsView::HandyMeasurementFinished()
{
    // The selection moves before the check below, even when the patch just measured was the last
    // one.
    emit SelectNextItem(scene()->selectedItems());
    // Stays false on a page without patches, so such a page is not reported as finished.
    bool all = false;
    for (QGraphicsItem* item : scene()->items()) {
        if (auto* patch = dynamic_cast<CVCHandyChartGraphicsPatch*>(item)) {
            all = true;
            // Goes by the display mode alone, so the last patch must have been switched to its
            // measured colour before this slot runs.
            if (patch->GetDisplay() != CVCGraphicsPatch::DisplayMeasured) {
                all = false;
                break;
            }
        }
    }
    if (all)
        emit AllMeasurementFinished();
}
