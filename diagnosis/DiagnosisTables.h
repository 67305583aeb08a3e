#pragma once

// Cells that the diagnosis tables share: the tile titles and the values.

class QTableWidgetItem;

// The tile's name, centred, in the tile's text and background colours.
void SetTileTitleItem(QTableWidgetItem* item, int tile);
// A value with two decimals, right-aligned and vertically centred.
QTableWidgetItem* NewValueItem(float value);
