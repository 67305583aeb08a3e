// The measurement-settings tree: a two-column QTreeWidget in which the user
// chooses what is shown and exported for a patch and under which measuring
// conditions.  The main window, the density-balance window and the settings
// dialog each own one tree and one tMeasureConditionSetting; these functions
// show a record in the tree and read it back.  The tree stores nothing itself.
#pragma once

#include "Vocabulary.h"

class QComboBox;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

// Kind of a value row, kept in column 0 under Qt::UserRole.  Rows without a
// kind never get a combo box.
enum EMeasurementSettingKind
{
    MeasurementSettingKindPatchColor = 0,
    MeasurementSettingKindWhiteRef = 1,
    MeasurementSettingKindStatus = 2,
    MeasurementSettingKindObserver = 3,
    MeasurementSettingKindIlluminant = 4,
};

// Positions of the top-level rows and of the children of "Color space".
enum EMeasurementSettingTopRow
{
    MeasurementSettingTopID = 0,
    MeasurementSettingTopDensity = 1,
    MeasurementSettingTopColorSpace = 2,
    MeasurementSettingTopSpectral = 3,
    MeasurementSettingTopCondition = 4,
};
enum EMeasurementSettingColorSpaceRow
{
    MeasurementSettingColorLab = 0,
    MeasurementSettingColorLCh = 1,
    MeasurementSettingColorXYZ = 2,
    MeasurementSettingColorObserver = 3,
    MeasurementSettingColorIlluminant = 4,
};

// Number of built-in measuring conditions (M0 .. F12); user illuminants follow.
constexpr int MeasurementSettingBuiltInConditionCount = 15;

void SetComponentsMeasurementSettings(QTreeWidget* tree);
void DisplayDataMeasurementSettings(QTreeWidget* tree, const tMeasureConditionSetting& setting,
                                    const tIlluminantDataList& illuminants, bool lockConditions);
void ChangeDataMeasurementSettings(QTreeWidget* tree, const tMeasureConditionSetting& setting,
                                   const tIlluminantDataList& illuminants, bool lockConditions);
void UpdateDataMeasurementSettings(QTreeWidget* tree);
void GetDataMeasurementSettings(tMeasureConditionSetting& out, QTreeWidget* tree);

QWidget* treeMeasurementSettingCurrentItemChanged(QTreeWidget* tree, QTreeWidgetItem* current,
                                                  QTreeWidgetItem* previous, tMeasureConditionSetting& setting,
                                                  const tIlluminantDataList& illuminants);

QWidget* CreateComponentsMeasurementSettingsComboBox(QTreeWidgetItem* item, const tMeasureConditionSetting& setting,
                                                     const tIlluminantDataList& illuminants);
QComboBox* CreateComponentsMeasurementSettingsComboBoxWhiteRef(QTreeWidgetItem* item);
QComboBox* CreateComponentsMeasurementSettingsComboBoxStatus(QTreeWidgetItem* item);
QComboBox* CreateComponentsMeasurementSettingsComboBoxObserver(QTreeWidgetItem* item);
QComboBox* CreateComponentsMeasurementSettingsComboBoxIlluminant(QTreeWidgetItem* item,
                                                                 const tMeasureConditionSetting& setting,
                                                                 const tIlluminantDataList& illuminants);

int GetComboBoxIndex(const QComboBox& combo, unsigned value);
int GetComboBoxUserData(const QComboBox& combo, unsigned index);

void SetMeasurementSettingWhiteRefCurrentIndex(QTreeWidget* tree, int index);
