/*
 * Draws one patch of a grid and holds its position, ID, colours and display mode. The mode decides
 * both what paint shows and which colour SetPatchColor changes. Selection changes arrive through
 * itemChange, which signals them from the item and, if an index owner is set, from that view as
 * well.
 */
#include "CVCGraphicsPatch.h"

#include "CVCGraphicsView.h"
#include "common/ColorConversion.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionGraphicsItem>

namespace {
// Above the default of 0, so neighbouring patches do not cover the thick outline of a selected
// one.
constexpr qreal kSelectedZ = 0.1;
}

CVCGraphicsPatch::CVCGraphicsPatch(QPointF position, QSizeF size, const tChartDefinitionData::PatchColor& patch,
                                   const QList<tSetting::Channel>& channels)
    : m_rect(position, size)
    , m_area(patch.Area)
    , m_row(patch.Row)
    , m_column(patch.Column)
    , m_id(patch.ID)
    , m_channels(channels)
    , m_designColor(CreateColor(patch, channels))
    , m_measuredColor(Qt::white)
    , m_display(DisplayColor)
{
}

CVCGraphicsPatch::CVCGraphicsPatch(QPointF position, QSizeF size, int area, int row, int column)
    : m_rect(position, size)
    , m_area(area)
    , m_row(row)
    , m_column(column)
    , m_id(0)
    , m_display(DisplayColor)
{
}

CVCGraphicsPatch::~CVCGraphicsPatch()
{
    // The owner must drop its reference before this item is gone.
    if (m_indexOwner != nullptr)
        m_indexOwner->ForgetPatchItem(this);
}

QRectF CVCGraphicsPatch::boundingRect() const
{
    return m_rect;
}

void CVCGraphicsPatch::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    const QPen kept = painter->pen();
    const QRectF r = boundingRect();

    // ID and outline display get no fill, so what a subclass has already painted, such as the ID
    // text, stays visible.
    if (m_display != DisplayID && m_display != DisplayOutline) {
        painter->fillRect(r, m_designColor);
        if (m_display == DisplayMeasured || m_display == DisplayWaiting) {
            // These corners form the lower right triangle: the design colour stays at the upper
            // left, next to the measured colour or, while waiting, white.
            const QPointF corner[3] = {r.bottomLeft(), r.topRight(), r.bottomRight()};
            painter->save();
            painter->setPen(Qt::NoPen);
            painter->setBrush(QBrush(m_display == DisplayMeasured ? m_measuredColor : QColor(Qt::white)));
            painter->drawPolygon(corner, 3);
            painter->restore();
        }
    }

    QPen outline(kept);
    // A cosmetic pen keeps its width in pixels at any zoom.
    outline.setCosmetic(true);
    const bool selected = option != nullptr && (option->state & QStyle::State_Selected);
    // Outline and print display take precedence, so a selected patch gets the thick red frame only
    // in the other modes.
    if (m_display == DisplayOutline) {
        outline.setColor(Qt::red);
        outline.setWidth(2);
    } else if (m_display == DisplayPrint) {
        outline.setColor(m_designColor);
    } else if (selected) {
        outline.setColor(Qt::red);
        outline.setWidth(4);
    } else {
        outline.setColor(Qt::black);
    }
    painter->setPen(outline);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(r);
    painter->setPen(kept);
}

void CVCGraphicsPatch::GetPosition(int& area, int& row, int& column) const
{
    area = m_area;
    row = m_row;
    column = m_column;
}

void CVCGraphicsPatch::SetPatchColor(ChartDefinitionData::PatchColor patchColor)
{
    // Colours for other positions are ignored, so the same call can be made on many items.
    if (patchColor.Area != m_area || patchColor.Row != m_row || patchColor.Column != m_column)
        return;
    // A waiting patch takes its first colour as the measurement and switches to measured display;
    // later colours replace that measurement. In the other modes the colour is a new design colour
    // and brings its ID along.
    if (m_display == DisplayWaiting || m_display == DisplayMeasured) {
        m_measuredColor = CreateColor(patchColor, m_channels);
        m_display = DisplayMeasured;
    } else {
        m_id = patchColor.ID;
        m_designColor = CreateColor(patchColor, m_channels);
    }
    update();
}

void CVCGraphicsPatch::ClearPatchColor()
{
    // Leaving measured or waiting display means that the next SetPatchColor sets the design colour
    // again. The ID is kept.
    m_display = DisplayColor;
    m_designColor = Qt::white;
    m_measuredColor = Qt::white;
    update();
}

void CVCGraphicsPatch::SetDisplay(int display)
{
    m_display = display;
    update();
}

QVariant CVCGraphicsPatch::itemChange(GraphicsItemChange change, const QVariant& value)
{
    if (change == ItemSelectedHasChanged) {
        if (value.toBool()) {
            emit SelectPatch(m_area, m_row, m_column);
            if (m_indexOwner != nullptr)
                emit m_indexOwner->SelectPatch(m_area, m_row, m_column);
            // setZValue calls itemChange again with a different kind of change, which passes
            // straight to the base class.
            setZValue(kSelectedZ);
        } else {
            emit ClearPatch();
            if (m_indexOwner != nullptr)
                emit m_indexOwner->ClearPatch();
            setZValue(0);
        }
    }
    return QGraphicsItem::itemChange(change, value);
}
