/*
 * Adds the ID text, the duplicate mark and selection by position to the basic patch. In ID display
 * the background and the text are painted first, then the base class draws the outline over them.
 * The setters that take a position compare it with the item's own, so one call can be offered to
 * many items and changes just the matching one.
 */
#include "CVCChartGraphicsPatch.h"

#include <QPainter>

CVCChartGraphicsPatch::CVCChartGraphicsPatch(QPointF position, QSizeF size,
                                             const tChartDefinitionData::PatchColor& patch,
                                             const QList<tSetting::Channel>& channels, int fontPointSize,
                                             bool highlight)
    : CVCGraphicsPatch(position, size, patch, channels)
    , m_fontPointSize(fontPointSize)
    , m_highlight(highlight)
{
    setFlag(QGraphicsItem::ItemIsSelectable);
    setAcceptHoverEvents(true);
}

void CVCChartGraphicsPatch::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    const QPen kept = painter->pen();
    if (m_display == DisplayID) {
        const QRectF r = boundingRect();
        painter->fillRect(r, m_duplicated ? QColor(Qt::yellow) : QColor(Qt::transparent));
        QPen pen(m_highlight ? Qt::green : Qt::black);
        pen.setCosmetic(true);
        painter->setPen(pen);
        QFont font = painter->font();
        const int previous = font.pointSize();
        // A size of zero or less keeps the painter's own font size.
        if (m_fontPointSize > 0)
            font.setPointSize(m_fontPointSize);
        painter->setFont(font);
        painter->drawText(r, Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("%1").arg(m_id));
        if (previous > 0)
            font.setPointSize(previous);
        painter->setFont(font);
    }
    // The base class derives its outline pen from the painter's pen, so the text pen must be gone
    // before it runs.
    painter->setPen(kept);
    CVCGraphicsPatch::paint(painter, option, widget);
}

void CVCChartGraphicsPatch::SetFontPointSize(int fontPointSize)
{
    m_fontPointSize = fontPointSize;
    update();
}

void CVCChartGraphicsPatch::SetDuplicated(int areaNo, int rowNo, int columnNo, bool isDuplicated)
{
    if (areaNo != m_area || rowNo != m_row || columnNo != m_column)
        return;
    m_duplicated = isDuplicated;
    update();
}

void CVCChartGraphicsPatch::SetSelected(int areaNo, int rowNo, int columnNo)
{
    // This runs the base class's itemChange, which announces the selection and raises the item.
    if (areaNo == m_area && rowNo == m_row && columnNo == m_column)
        setSelected(true);
}

void CVCChartGraphicsPatch::ClearSelected()
{
    if (isSelected())
        setSelected(false);
}
