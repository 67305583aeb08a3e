// Finds the texts a window shows cut off: labels, buttons, line edits, header
// sections, table and tree cells narrower or lower than their text, chart
// texts drawn with an ellipsis, and a window larger than a 1024 x 768 screen.
// Shared by the tests that render dialogs at their default sizes.
#pragma once

#include <QAbstractButton>
#include <QAbstractItemDelegate>
#include <QAbstractItemModel>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QTextDocument>
#include <QStyle>
#include <QStyleOptionTab>
#include <QStyleOptionViewItem>
#include <QTabBar>
#include <QTableWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QWidget>

namespace CutTextCheck {

// The smallest screen a window has to fit, with room for a title bar.
constexpr int ScreenWidth = 1024;
constexpr int ScreenHeight = 768;
constexpr int TitleBarHeight = 30;

inline bool Shown(const QWidget* w, const QWidget* root)
{
    return w->isVisibleTo(root) && w->width() > 0 && w->height() > 0;
}

inline QString Where(const QObject* object, const QString& text)
{
    return QStringLiteral("%1 \"%2\"").arg(object->objectName().isEmpty()
                                                ? QString::fromLatin1(object->metaObject()->className())
                                                : object->objectName(),
                                            text);
}

// Width and height of a plain text of one or more lines.
inline QSize TextSize(const QFontMetrics& fm, const QString& text)
{
    int width = 0;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& line : lines)
        width = qMax(width, fm.horizontalAdvance(line));
    return QSize(width, lines.size() * fm.height());
}

inline void CheckLabel(const QLabel* label, QStringList& cut)
{
    const QString text = label->text();
    if (text.isEmpty() || Qt::mightBeRichText(text))
        return;
    const QRect room = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(),
                                                      -label->margin());
    if (label->wordWrap()) {
        if (label->heightForWidth(label->width()) > label->height())
            cut << Where(label, text);
        return;
    }
    const QSize need = TextSize(label->fontMetrics(), text);
    if (need.width() > room.width() || need.height() > room.height())
        cut << Where(label, text);
}

inline void CheckButton(const QAbstractButton* button, QStringList& cut)
{
    const QString text = button->text();
    if (text.isEmpty())
        return;
    if (qobject_cast<const QCheckBox*>(button) || qobject_cast<const QRadioButton*>(button)) {
        // Indicator, spacing and text: exactly the size hint.
        const QSize hint = button->sizeHint();
        if (hint.width() > button->width() || hint.height() > button->height())
            cut << Where(button, text);
        return;
    }
    QString shown = text;
    shown.remove(QLatin1Char('&'));
    const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
    const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
    if (TextSize(button->fontMetrics(), shown).width() + icon + margin > button->width())
        cut << Where(button, text);
}

inline void CheckLineEdit(const QLineEdit* edit, QStringList& cut)
{
    const QString text = edit->text();
    if (text.isEmpty() || !edit->isVisible())
        return;
    // Frame and the line edit's own horizontal margin of 2 on each side.
    const int frame = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit) : 0;
    const QMargins margins = edit->textMargins();
    const int room = edit->width() - 2 * frame - 4 - margins.left() - margins.right();
    if (edit->fontMetrics().horizontalAdvance(text) > room)
        cut << Where(edit, text);
}

inline void CheckHeader(const QHeaderView* header, QStringList& cut)
{
    const QAbstractItemModel* model = header->model();
    if (!model || header->isHidden())
        return;
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    const int count = header->count();
    for (int section = 0; section < count; ++section) {
        if (header->isSectionHidden(section) || header->sectionSize(section) == 0)
            continue;
        const QString text = model->headerData(section, header->orientation(), Qt::DisplayRole).toString();
        if (text.isEmpty())
            continue;
        QFont font = header->font();
        const QVariant fontData = model->headerData(section, header->orientation(), Qt::FontRole);
        if (fontData.canConvert<QFont>())
            font = fontData.value<QFont>();
        const QSize need = TextSize(QFontMetrics(font), text);
        const int room = header->orientation() == Qt::Horizontal ? header->sectionSize(section) : header->width();
        if (need.width() + 2 * margin > room)
            cut << Where(header, text);
    }
}

// A cell's text fits its cell: wrapped at word boundaries where the view
// wraps, else on one line.  The view leaves margin pixels on each side and
// the grid line takes grid pixels at the right and the bottom.
inline bool CellTextFits(const QFont& font, const QString& text, const QRect& cell, bool wrap, int margin, int grid)
{
    const QRect room = cell.adjusted(margin, 0, -margin - grid, -grid);
    const QFontMetrics fm(font);
    const QRect need = fm.boundingRect(QRect(0, 0, room.width(), 10000), wrap ? int(Qt::TextWordWrap) : 0, text);
    return need.width() <= room.width() && need.height() <= room.height();
}

inline void CheckTable(const QTableWidget* table, QStringList& cut)
{
    const int margin = table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1;
    for (int r = 0; r < table->rowCount(); ++r) {
        for (int c = 0; c < table->columnCount(); ++c) {
            const QTableWidgetItem* item = table->item(r, c);
            if (!item || item->text().isEmpty() || table->isColumnHidden(c) || table->isRowHidden(r))
                continue;
            QRect cell(0, 0, 0, table->rowHeight(r));
            const int rows = table->rowSpan(r, c);
            const int columns = table->columnSpan(r, c);
            for (int k = 0; k < columns; ++k)
                cell.setWidth(cell.width() + table->columnWidth(c + k));
            for (int k = 1; k < rows; ++k)
                cell.setHeight(cell.height() + table->rowHeight(r + k));
            if (!CellTextFits(item->font(), item->text(), cell, table->wordWrap(), margin, table->showGrid() ? 1 : 0))
                cut << Where(table, item->text());
        }
    }
}

inline void CheckTree(const QTreeWidget* tree, QStringList& cut)
{
    const int margin = tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree) + 1;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = tree->topLevelItem(i);
        if (item->isHidden())
            continue;
        for (int c = 0; c < tree->columnCount(); ++c) {
            if (item->text(c).isEmpty() || tree->isColumnHidden(c))
                continue;
            QRect cell = tree->visualItemRect(item);
            cell.setWidth(tree->columnWidth(c) - (c == 0 ? tree->indentation() * int(tree->rootIsDecorated()) : 0));
            if (!CellTextFits(item->font(c), item->text(c), cell, tree->wordWrap(), margin, 0))
                cut << Where(tree, item->text(c));
        }
    }
}

// Columns of a tree that do not show whole: a column whose section reaches
// past the viewport's right edge (reading it takes scrolling sideways), or
// one narrower than the longest text of its shown rows.  Column 0 holds the
// rows' indentation and check boxes beside the text; it is checked against
// the viewport only.
inline void CheckColumnsInView(const QTreeWidget* tree, const QList<int>& columns, QStringList& cut)
{
    const QHeaderView* header = tree->header();
    const int margin = tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree) + 1;
    for (int column : columns) {
        if (tree->isColumnHidden(column))
            continue;
        const QString title = tree->headerItem()->text(column);
        const int left = header->sectionViewportPosition(column);
        const int width = header->sectionSize(column);
        if (left + width > tree->viewport()->width()) {
            cut << QStringLiteral("%1 (%2 of %3 pixels in view)")
                       .arg(Where(tree, title))
                       .arg(qMax(0, tree->viewport()->width() - left))
                       .arg(width);
            continue;
        }
        if (column == 0)
            continue;
        for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(tree)); *it; ++it) {
            const QTreeWidgetItem* item = *it;
            bool shown = !item->isHidden();
            for (const QTreeWidgetItem* parent = item->parent(); shown && parent; parent = parent->parent())
                shown = !parent->isHidden() && parent->isExpanded();
            const QString text = item->text(column);
            if (shown && !text.isEmpty()
                && QFontMetrics(item->font(column)).horizontalAdvance(text) + 2 * margin > width)
                cut << Where(tree, text);
        }
    }
}

// The texts of a column that a tree draws cut off ("Ch..."): shown rows
// whose item (check box, text and margins) is wider than its cell.  The
// rows' indentation lies outside the cell.
inline void CheckCellTexts(const QTreeWidget* tree, int column, QStringList& cut,
                           const QModelIndex& parent = QModelIndex())
{
    const QAbstractItemModel* model = tree->model();
    QStyleOptionViewItem option;
    option.initFrom(tree);
    option.font = tree->font();
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, column, parent);
        if (tree->isRowHidden(row, parent))
            continue;
        const QString text = index.data(Qt::DisplayRole).toString();
        const int need = tree->itemDelegate(index)->sizeHint(option, index).width();
        const int room = tree->visualRect(index).width();
        if (!text.isEmpty() && need > room)
            cut << QStringLiteral("%1 (%2 of %3 pixels)").arg(Where(tree, text)).arg(room).arg(need);
        const QModelIndex first = model->index(row, 0, parent);
        if (tree->isExpanded(first))
            CheckCellTexts(tree, column, cut, first);
    }
}

// The tab titles a tab bar draws cut off ("Measured Po..."): a title wider
// than the room its tab leaves for text, or a tab that reaches under the
// bar's scroll buttons or past its end.
inline void CheckTabBar(const QTabBar* bar, QStringList& cut)
{
    int shownWidth = bar->width();
    for (const QWidget* button : bar->findChildren<QWidget*>()) {
        if (button->isVisibleTo(bar))
            shownWidth = qMin(shownWidth, button->x());
    }
    for (int i = 0; i < bar->count(); ++i) {
        if (!bar->isTabVisible(i) || bar->tabText(i).isEmpty())
            continue;
        QStyleOptionTab option;
        option.initFrom(bar);
        option.shape = bar->shape();
        option.text = bar->tabText(i);
        option.rect = bar->tabRect(i);
        const QRect room = bar->style()->subElementRect(QStyle::SE_TabBarTabText, &option, bar);
        QString shown = option.text;
        shown.remove(QLatin1Char('&'));
        if (bar->fontMetrics().horizontalAdvance(shown) > room.width())
            cut << QStringLiteral("%1 (%2 of %3 pixels)")
                       .arg(Where(bar, option.text))
                       .arg(room.width())
                       .arg(bar->fontMetrics().horizontalAdvance(shown));
        else if (option.rect.right() >= shownWidth)
            cut << QStringLiteral("%1 (tab ends at %2, the bar shows %3 pixels)")
                       .arg(Where(bar, option.text))
                       .arg(option.rect.right() + 1)
                       .arg(shownWidth);
    }
}

// Every text under root that is shown cut off, as "objectName \"text\"".
inline QStringList FindCutTexts(QWidget* root)
{
    QStringList cut;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!Shown(w, root))
            continue;
        if (auto* label = qobject_cast<QLabel*>(w))
            CheckLabel(label, cut);
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            CheckButton(button, cut);
        else if (auto* edit = qobject_cast<QLineEdit*>(w))
            CheckLineEdit(edit, cut);
        else if (auto* header = qobject_cast<QHeaderView*>(w))
            CheckHeader(header, cut);
        else if (auto* table = qobject_cast<QTableWidget*>(w))
            CheckTable(table, cut);
        else if (auto* tree = qobject_cast<QTreeWidget*>(w))
            CheckTree(tree, cut);
    }
    return cut;
}

// The texts of a scene (a chart's axis labels and titles, its legend) that
// show an ellipsis.  The scene must have been laid out (its view grabbed or
// shown) first.
inline QStringList FindCutSceneTexts(const QGraphicsScene* scene)
{
    QStringList cut;
    if (!scene)
        return cut;
    for (QGraphicsItem* item : scene->items()) {
        const auto* text = dynamic_cast<QGraphicsTextItem*>(item);
        if (!text || !text->isVisible())
            continue;
        const QString shown = text->toPlainText();
        if (shown.contains(QStringLiteral("...")) || shown.contains(QChar(0x2026)))
            cut << shown;
    }
    return cut;
}

// The visible texts of a scene, for checking that an expected label is there.
inline QStringList SceneTexts(const QGraphicsScene* scene)
{
    QStringList texts;
    if (!scene)
        return texts;
    for (QGraphicsItem* item : scene->items()) {
        const auto* text = dynamic_cast<QGraphicsTextItem*>(item);
        if (text && text->isVisible() && !text->toPlainText().isEmpty())
            texts << text->toPlainText();
    }
    return texts;
}

// The window's frame fits a 1024 x 768 screen with its title bar.
inline bool FitsSmallScreen(const QWidget* window)
{
    return window->width() <= ScreenWidth && window->height() + TitleBarHeight <= ScreenHeight;
}

} // namespace CutTextCheck
