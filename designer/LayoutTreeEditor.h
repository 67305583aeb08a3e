#pragma once

// The layout-tree editing that the chart designer and the "Modify Chart
// Dialog" share.  A layout tree shows values in column 1 of its items:
// lengths (0.01 mm) as "<number in the display unit> <unit name>", counts as
// plain integers.  The current item may carry one editor (a spin box) in
// column 1; when the editor finishes, the owner asks for the value it holds
// and applies it only when it is a real change:
//   - the user touched the editor (typed into it or stepped it), so that an
//     editor whose range clamps the shown value never writes the clamped value
//     back by itself;
//   - and the value, written as the item shows it, differs from the item.
// The helpers below also carry the gesture arithmetic of both dialogs: the
// resize of one dimension and the clamped move.

#include <QString>

class QDoubleSpinBox;
class QSpinBox;
class QTreeWidget;
class QTreeWidgetItem;

class LayoutTreeEditor
{
public:
    LayoutTreeEditor(QTreeWidget* tree, int unit);

    int GetUnit() const { return m_unit; }

    // A new item under parent with its text in column 0 and its kind (what it
    // shows or edits) under Qt::UserRole; the kind of an item, -1 for none.
    static QTreeWidgetItem* NewItem(QTreeWidgetItem* parent, const QString& text, int kind);
    static int KindOf(const QTreeWidgetItem* item);

    // A number in the display unit with the unit's decimals, without the unit.
    QString NumberText(double value) const;
    // A length in 0.01 mm as the tree shows it, for example "12.50 mm".
    QString LengthText(int mm100) const;
    // The range of two lengths, for example "(6.00 - 30.00 mm)".
    QString RangeText(int minimum, int maximum) const;
    // The number an item shows: its value text before the first blank.
    static QString ItemNumber(const QTreeWidgetItem* item);
    void SetLength(QTreeWidgetItem* item, int mm100) const;
    // Shows a length on an item and in an editor open on it.
    void SetLengthFollowing(QTreeWidgetItem* item, int mm100) const;
    void RemoveEditor(QTreeWidgetItem* item) const;

    // Opens a length editor on the item: range in the display unit, the
    // unit's decimals, step and suffix, the item's number as value, text
    // selected.
    QDoubleSpinBox* OpenLengthEditor(QTreeWidgetItem* item, double minimum, double maximum, int width) const;
    // Opens a count editor on the item with the item's integer as value.
    QSpinBox* OpenCountEditor(QTreeWidgetItem* item, int minimum, int maximum) const;

    // The length editor of the current item when it holds a real change: the
    // new length in 0.01 mm within [minimum, maximum]; -1 otherwise.
    int FinishedLength(int minimum, int maximum) const;
    // The count editor of the current item when it holds a real change; -1 otherwise.
    int FinishedCount() const;

    // One dimension of a resize: size and step grow by delta, the white space
    // between them stays, the size stays within 600..3000 and the step at most 3200.
    static void ResizeLength(int& size, int& step, int delta);
    // value + offset within [minimum, maximum], without overflow.
    static int ClampedSum(int value, int offset, int minimum, int maximum);
    // A typed size or step; a size never exceeds its step, so whichever was
    // typed pulls the other.  True when the other one followed.
    static bool SetSizeOrStep(int& size, int& step, bool typedSize, int value);

private:
    QTreeWidget* m_tree;
    int m_unit;
};
