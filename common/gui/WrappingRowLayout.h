// A row of two parts that wraps: the trailing part stands beside the leading
// one while the row is wide enough for both, and below it, at the left, when
// it is not.  So the row's least width is that of its wider part, and a
// window gives the room the row does not need to its other widgets.
#pragma once

#include <QLayout>
#include <QList>

class QBoxLayout;

class WrappingRowLayout : public QLayout
{
public:
    explicit WrappingRowLayout(QWidget* parent = nullptr);
    ~WrappingRowLayout() override;

    // The leading part first, the trailing part second; the layout takes
    // them over.  A third part is not laid out.
    void addItem(QLayoutItem* item) override;
    void AddLayout(QLayout* layout);

    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;

    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    // True when there is a trailing part to show.
    bool HasTrailing() const;
    // The space between the parts, across and down.
    int Spacing() const;
    // True when both parts fit side by side into `width` (contents margins
    // excluded).
    bool OnOneLine(int width) const;
    QSize Lines(int width) const;

    QList<QLayoutItem*> m_items;
};

// Lets the widgets of `row` from `first` on go below the others when `row`,
// an item of `parent`, is too narrow for all of them: `row` keeps the widgets
// before `first` and becomes, in its place in `parent`, the leading part of
// a WrappingRowLayout whose trailing part holds the others in a row of their
// own.  Returns the new layout; null when `first` is not in `row`.
WrappingRowLayout* WrapRowFrom(QBoxLayout* parent, QBoxLayout* row, QWidget* first);
