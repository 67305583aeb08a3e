// Small fixtures shared by the tree tests.
#pragma once

#include "common/gui/MeasurementSettingsTree.h"

#include <QStringList>
#include <QTreeWidget>
#include <QTreeWidgetItem>

// A user-illuminant display list whose first names.size() slots are
// registered under the given names.
inline tIlluminantDataList IlluminantList(const QStringList& names)
{
    tIlluminantDataList list;
    for (int s = 0; s < names.size() && s < ILLUMINANT_LIST_COUNT; ++s) {
        list.List[s].Index = s;
        list.List[s].Name = names.at(s);
        list.List[s].Device = 1;
        list.List[s].Date = QStringLiteral("2026/01/02 03:04:05");
    }
    return list;
}

// The item at a path of positions, "2/4" = child 4 of top-level item 2.
inline QTreeWidgetItem* ItemAt(QTreeWidget* tree, const QString& path)
{
    const QStringList parts = path.split(QLatin1Char('/'));
    QTreeWidgetItem* item = tree->topLevelItem(parts.first().toInt());
    for (int i = 1; item && i < parts.size(); ++i)
        item = item->child(parts.at(i).toInt());
    return item;
}

// A settings tree as the windows' forms give it: two columns, then built.
inline void BuildSettingsTree(QTreeWidget& tree)
{
    tree.setColumnCount(2);
    SetComponentsMeasurementSettings(&tree);
}

inline QTreeWidgetItem* ConditionRow(QTreeWidget& tree)
{
    return tree.topLevelItem(MeasurementSettingTopCondition);
}
