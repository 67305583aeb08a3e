// Shared cells of the diagnosis tables.
#include "DiagnosisTables.h"

#include "Vocabulary.h"

#include <QTableWidgetItem>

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
    auto* item = new QTableWidgetItem(QString::number(double(value), 'f', 2));
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}
