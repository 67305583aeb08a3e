#pragma once

// Cells that the diagnosis tables share: the tile titles and the values.

class QString;
class QTableWidget;
class QTableWidgetItem;

// The tile's name, centred, in the tile's text and background colours.
void SetTileTitleItem(QTableWidgetItem* item, int tile);
// A value with two decimals, right-aligned and vertically centred.
QTableWidgetItem* NewValueItem(float value);
// Fits every text of the table's row to its cell: a smaller font when a word
// is wider than the cell, and the words on lines of their own when the whole
// text is.  The title rows are 50 pixels high, room for two lines.
void FitRowTexts(QTableWidget* table, int row);
// The width a column of the table needs to show text whole in one line:
// the text, the margins of the item view and the grid line.
int CellTextWidth(const QTableWidget* table, const QString& text);
// Widens the column to the widest text of its cells as the view lays them
// out (never narrows it).
void WidenColumnToTexts(QTableWidget* table, int column);
