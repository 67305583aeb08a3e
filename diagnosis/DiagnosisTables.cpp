// Shared cells of the diagnosis tables.
#include "DiagnosisTables.h"

#include "DiagnosisNumbers.h"
#include "Vocabulary.h"

#include <QFontMetrics>
#include <QStringList>
#include <QStyle>
#include <QTableWidget>
#include <QTableWidgetItem>

namespace {

// The smallest font a title is shrunk to.
constexpr qreal MinimumPointSize = 7.0;
constexpr int MinimumPixelSize = 9;

int WidestWord(const QFontMetrics& metrics, const QStringList& words)
{
    int widest = 0;
    for (const QString& word : words)
        widest = qMax(widest, metrics.horizontalAdvance(word));
    return widest;
}

// One step smaller; false when the font is as small as a title gets.
bool Shrink(QFont& font)
{
    if (font.pointSizeF() > 0) {
        if (font.pointSizeF() - 0.5 < MinimumPointSize)
            return false;
        font.setPointSizeF(font.pointSizeF() - 0.5);
        return true;
    }
    if (font.pixelSize() - 1 < MinimumPixelSize)
        return false;
    font.setPixelSize(font.pixelSize() - 1);
    return true;
}

// The item view leaves a margin of the focus frame and one pixel on each
// side of a cell's text; the grid line takes one pixel of the cell.
int CellTextMargins(const QTableWidget* table)
{
    return 2 * (table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1)
           + (table->showGrid() ? 1 : 0);
}

void FitCellText(QTableWidget* table, QTableWidgetItem* item, int width, int height)
{
    // The view wraps the text at its spaces; a word never breaks.
    const QRect room(0, 0, width - CellTextMargins(table), height - (table->showGrid() ? 1 : 0));
    const QString text = item->text();
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return;
    const auto fits = [&](const QFont& font) {
        const QFontMetrics metrics(font);
        const QRect need = metrics.boundingRect(room, Qt::TextWordWrap, text);
        return WidestWord(metrics, words) <= room.width() && need.width() <= room.width()
               && need.height() <= room.height();
    };
    QFont font = table->font();
    bool smaller = false;
    while (!fits(font) && Shrink(font))
        smaller = true;
    if (smaller)
        item->setFont(font);
}

} // namespace

void SetTileTitleItem(QTableWidgetItem* item, int tile)
{
    const auto index = TileColorIndex(tile);
    item->setText(GetTitleColorString(index));
    item->setTextAlignment(Qt::AlignCenter);
    item->setForeground(GetTitleColorTextColor(index));
    item->setBackground(GetTitleColorBackgroundColor(index));
}

QTableWidgetItem* NewValueItem(float value)
{
    auto* item = new QTableWidgetItem(DiagnosisNumberText(value, 2));
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

void FitRowTexts(QTableWidget* table, int row)
{
    for (int c = 0; c < table->columnCount(); ++c) {
        QTableWidgetItem* item = table->item(row, c);
        if (!item)
            continue;
        int width = 0;
        for (int k = 0; k < table->columnSpan(row, c); ++k)
            width += table->columnWidth(c + k);
        FitCellText(table, item, width, table->rowHeight(row));
    }
}

int CellTextWidth(const QTableWidget* table, const QString& text)
{
    return QFontMetrics(table->font()).horizontalAdvance(text) + CellTextMargins(table);
}

void WidenColumnToTexts(QTableWidget* table, int column)
{
    // What the view itself needs for the column's cells: a text's width in
    // whole pixels may round below what the view lays out and elides at.
    const int width = qMax(table->columnWidth(column),
                           static_cast<const QAbstractItemView*>(table)->sizeHintForColumn(column));
    if (width != table->columnWidth(column))
        table->setColumnWidth(column, width);
}
