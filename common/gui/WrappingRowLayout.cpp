/*
 * Lays out two items either side by side or stacked, judging by their least widths whether both
 * fit on one line. OnOneLine makes that choice for the height reported to Qt in heightForWidth as
 * well as for the placement in setGeometry, so the two must keep using it or the row would get a
 * height that does not suit its arrangement. Roles follow the order of adding: the first item
 * leads, the second trails. WrapRowFrom converts an existing box row into such a layout.
 */
#include "WrappingRowLayout.h"

#include <QBoxLayout>
#include <QWidget>

namespace {

constexpr int Leading = 0;
constexpr int Trailing = 1;

} // namespace

WrappingRowLayout::WrappingRowLayout(QWidget* parent)
    : QLayout(parent)
{
}

// Deleting an item of a widget leaves the widget alone, since the item does not own it; takeAt
// returns null once the list is empty, which ends the loop.
WrappingRowLayout::~WrappingRowLayout()
{
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void WrappingRowLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
    invalidate();
}

void WrappingRowLayout::AddLayout(QLayout* layout)
{
    // Gives the nested layout this one as its parent, which addItem alone does not do.
    addChildLayout(layout);
    addItem(layout);
}

int WrappingRowLayout::count() const
{
    return m_items.size();
}

QLayoutItem* WrappingRowLayout::itemAt(int index) const
{
    // An index out of range gives null, which Qt relies on to end its walks over a layout's items.
    return m_items.value(index);
}

QLayoutItem* WrappingRowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem* item = m_items.takeAt(index);
    if (QLayout* layout = item->layout()) {
        // The caller owns what is taken; a layout that kept this parent would be deleted along
        // with it and could not be added elsewhere.
        if (layout->parent() == this)
            layout->setParent(nullptr);
    }
    invalidate();
    return item;
}

Qt::Orientations WrappingRowLayout::expandingDirections() const
{
    Qt::Orientations directions;
    for (const QLayoutItem* item : m_items)
        directions |= item->expandingDirections();
    return directions;
}

bool WrappingRowLayout::hasHeightForWidth() const
{
    return HasTrailing();
}

bool WrappingRowLayout::HasTrailing() const
{
    // A hidden widget makes its item empty, so the leading part then gets the whole row and no
    // spacing is kept for the other.
    return m_items.size() > Trailing && !m_items[Trailing]->isEmpty();
}

int WrappingRowLayout::Spacing() const
{
    // QLayout reports a negative spacing when none is set and no style supplies one; it must not
    // shrink the sums.
    return qMax(0, spacing());
}

bool WrappingRowLayout::OnOneLine(int width) const
{
    if (!HasTrailing())
        return true;
    // Least widths decide, not preferred ones, so the parts are squeezed before they wrap: least
    // widths of 100 and 150 with spacing 6 stay on one line down to 256.
    return m_items[Leading]->minimumSize().width() + Spacing() + m_items[Trailing]->minimumSize().width() <= width;
}

QSize WrappingRowLayout::Lines(int width) const
{
    if (m_items.isEmpty())
        return QSize(0, 0);
    const QSize leading = m_items[Leading]->sizeHint();
    if (!HasTrailing())
        return leading;
    const QSize trailing = m_items[Trailing]->sizeHint();
    if (OnOneLine(width))
        return QSize(leading.width() + Spacing() + trailing.width(), qMax(leading.height(), trailing.height()));
    return QSize(qMax(leading.width(), trailing.width()), leading.height() + Spacing() + trailing.height());
}

int WrappingRowLayout::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    return Lines(width - margins.left() - margins.right()).height() + margins.top() + margins.bottom();
}

QSize WrappingRowLayout::minimumSize() const
{
    QSize size(0, 0);
    // The larger of the parts, not their sum, because they can be stacked; the extra height of
    // stacking is told through heightForWidth.
    for (const QLayoutItem* item : m_items)
        size = size.expandedTo(item->minimumSize());
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize WrappingRowLayout::sizeHint() const
{
    const QMargins margins = contentsMargins();
    // With practically unlimited width the parts count as side by side, so the preferred size is
    // that of the unwrapped row.
    return Lines(QLAYOUTSIZE_MAX).grownBy(margins);
}

void WrappingRowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    if (m_items.isEmpty())
        return;
    const QRect room = rect.marginsRemoved(contentsMargins());
    QLayoutItem* leading = m_items[Leading];
    if (!HasTrailing()) {
        leading->setGeometry(room);
        return;
    }
    QLayoutItem* trailing = m_items[Trailing];
    const int spacing = Spacing();
    if (OnOneLine(room.width())) {
        // The trailing part as wide as it likes, the leading part the rest.
        const int trailingWidth = qMin(qMin(trailing->sizeHint().width(), trailing->maximumSize().width()),
                                       room.width() - spacing - leading->minimumSize().width());
        const int leadingWidth = room.width() - spacing - trailingWidth;
        leading->setGeometry(QRect(room.x(), room.y(), leadingWidth, room.height()));
        trailing->setGeometry(QRect(room.x() + leadingWidth + spacing, room.y(), trailingWidth, room.height()));
        return;
    }
    const int leadingHeight = qMin(leading->sizeHint().height(), room.height());
    const int trailingTop = room.y() + leadingHeight + spacing;
    leading->setGeometry(QRect(room.x(), room.y(), room.width(), leadingHeight));
    // QRect::bottom() is y + height - 1, hence the + 1. In a room 60 high from y 0, a leading
    // height of 24 and spacing 6 leave 30; a room too low for both gives 0 rather than a negative
    // height.
    trailing->setGeometry(QRect(room.x(), trailingTop,
                                qMin(qMin(trailing->sizeHint().width(), trailing->maximumSize().width()), room.width()),
                                qMax(0, room.bottom() + 1 - trailingTop)));
}

WrappingRowLayout* WrapRowFrom(QBoxLayout* parent, QBoxLayout* row, QWidget* first)
{
    if (!parent || !row || !first)
        return nullptr;
    const int place = parent->indexOf(row);
    const int from = row->indexOf(first);
    if (place < 0 || from < 0)
        return nullptr;
    auto* wrapping = new WrappingRowLayout();
    wrapping->setSpacing(row->spacing());
    QList<QWidget*> trailing;
    // The index stays the same because each take moves the later items down; spacers among them
    // are dropped.
    while (QLayoutItem* item = row->takeAt(from)) {
        if (QWidget* widget = item->widget())
            trailing << widget;
        delete item;
    }
    // The row has to leave its old parent first, since a layout that already has a parent is
    // refused as a child.
    parent->removeItem(row);
    wrapping->AddLayout(row);
    if (trailing.size() == 1) {
        wrapping->addWidget(trailing.first());
    } else {
        auto* rest = new QHBoxLayout();
        rest->setSpacing(row->spacing());
        for (QWidget* widget : trailing)
            rest->addWidget(widget);
        wrapping->AddLayout(rest);
    }
    parent->insertLayout(place, wrapping);
    return wrapping;
}
