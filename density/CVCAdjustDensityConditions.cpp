// CVCAdjustDensity: the measurement-settings and measurement-data docks: the window's own setting (density conditions only) and the values of the selected patch.

#include "CVCAdjustDensity.h"

#include "MeasurementDataTree.h"
#include "MeasurementSettingsTree.h"
#include "ui_AdjustDensity.h"

#include <QComboBox>

#include <memory>

namespace {

// The window's setting as it is shown and used: the density conditions, whatever is stored.
tMeasureConditionSetting DensitySetting(const CModel* model)
{
    // Works on a copy, so the condition flag is replaced for showing and measuring while the
    // stored setting keeps its own. Code that writes a setting back must start from the model's
    // setting and not from this one, or the forced flag would be saved.
    tMeasureConditionSetting setting = model->GetMeasureConditionSetting(DensityBalanceWindow);
    setting.MeasureConditionFlag = GetDefaultMeasureConditionDensitySetting()->MeasureConditionFlag;
    return setting;
}

} // namespace

void CVCAdjustDensity::SetComponentsMeasureCondition()
{
    QTreeWidget* tree = ui->treeMeasurementCondition;
    // The rows are built before any signal is connected, so item changes made while building
    // cannot reach treeConditionItemChanged and be stored as if the user had made them.
    SetComponentsMeasurementSettings(tree);
    connect(ui->dockMeasurementCondition, &QDockWidget::visibilityChanged, this,
            &CVCAdjustDensity::dockMeasureSettingVisibilityChanged);
    connect(tree, &QTreeWidget::itemCollapsed, this, &CVCAdjustDensity::itemColllapsedAndExpanded);
    connect(tree, &QTreeWidget::itemExpanded, this, &CVCAdjustDensity::itemColllapsedAndExpanded);
    connect(tree, &QTreeWidget::itemChanged, this, &CVCAdjustDensity::treeConditionItemChanged);
    connect(tree, &QTreeWidget::currentItemChanged, this, &CVCAdjustDensity::treeConditionCurrentItemChanged);
}

void CVCAdjustDensity::SetComponentsMeasureData()
{
    SetComponentsMeasurementData(ui->treeMeasurementData, ui->treeMeasurementCondition);
    connect(ui->dockMeasurementData, &QDockWidget::visibilityChanged, this,
            &CVCAdjustDensity::dockMeasureDataVisibilityChanged);
    // Both trees share this slot, so it has to cope with items of either one.
    connect(ui->treeMeasurementData, &QTreeWidget::itemCollapsed, this, &CVCAdjustDensity::itemColllapsedAndExpanded);
    connect(ui->treeMeasurementData, &QTreeWidget::itemExpanded, this, &CVCAdjustDensity::itemColllapsedAndExpanded);
}

void CVCAdjustDensity::DisplayMeasureConditionData()
{
    QTreeWidget* tree = ui->treeMeasurementCondition;
    DisplayDataMeasurementSettings(tree, DensitySetting(m_model), m_model->GetIlluminantDataList(), true);
    QTreeWidgetItem* spectral = tree->topLevelItem(MeasurementSettingTopSpectral);
    // topLevelItem gives null when the tree has no such row, and there is then nothing to switch
    // on or off.
    if (!spectral) {
        return;
    }
    if (m_instrumentNo == 1) {
        // This instrument gives no spectral values: the row is off for good.
        spectral->setCheckState(1, Qt::Unchecked);
        // Without the checkable flag the user can no longer tick the row, though the row itself
        // stays in the tree.
        spectral->setFlags(spectral->flags() & ~Qt::ItemIsUserCheckable);
    } else {
        // The same row serves whichever instrument is in use, so the flag taken away for
        // instrument 1 has to be given back here.
        spectral->setFlags(spectral->flags() | Qt::ItemIsUserCheckable);
    }
}

// Carries one changed check box into the stored setting, then brings the data tree up to date.
// Position in the tree decides which field is meant, so the rows must stay in the order of the
// MeasurementSetting constants.
void CVCAdjustDensity::treeConditionItemChanged(QTreeWidgetItem* item, int column)
{
    if (!item) {
        return;
    }
    // A partly checked row counts as on: Checked and PartiallyChecked both give 1, only Unchecked
    // gives 0.
    const int on = item->checkState(column) != Qt::Unchecked ? 1 : 0;
    tMeasureConditionSetting setting = m_model->GetMeasureConditionSetting(DensityBalanceWindow);
    QTreeWidget* tree = ui->treeMeasurementCondition;
    bool conditionRow = false;
    QTreeWidgetItem* parent = item->parent();
    if (!parent) {
        switch (tree->indexOfTopLevelItem(item)) {
        case MeasurementSettingTopDensity:
            setting.DensityEnable = on;
            break;
        case MeasurementSettingTopColorSpace:
            setting.ColorValueEnable = on;
            break;
        case MeasurementSettingTopSpectral:
            setting.SpectralEnable = on;
            break;
        default:
            break;
        }
    } else {
        // For a row nested deeper than the second level the parent is not a top-level item, so
        // this is -1 and no field is changed.
        const int top = tree->indexOfTopLevelItem(parent);
        const int child = parent->indexOfChild(item);
        if (top == MeasurementSettingTopColorSpace) {
            if (child == MeasurementSettingColorLab) {
                setting.LabEnable = on;
            } else if (child == MeasurementSettingColorLCh) {
                setting.LChEnable = on;
            } else if (child == MeasurementSettingColorXYZ) {
                setting.XYZEnable = on;
            }
        } else if (top == MeasurementSettingTopID) {
            // The density window always keeps the patch colour.
            setting.PatchColorEnable = 1;
        } else if (top == MeasurementSettingTopCondition) {
            // UpdateDataMeasurementSettings works on the same tree, and an item it changed would
            // otherwise call this slot again from within. The blocker ends with this branch,
            // before the setting is stored.
            const QSignalBlocker blocker(tree);
            UpdateDataMeasurementSettings(tree);
            conditionRow = true;
        }
    }
    m_model->SetMeasureConditionSetting(setting, DensityBalanceWindow);
    if (!m_patchSelected) {
        return;
    }
    // Another condition needs other values, so the patch is read from the model again. For the
    // other rows the helper gets just the two trees, and no patch values are requested here.
    if (conditionRow) {
        DisplayMeasurement(m_selectedArea, m_selectedRow, m_selectedColumn);
    } else {
        ChangeComponentsMeasurementData(ui->treeMeasurementData, tree);
    }
}

void CVCAdjustDensity::treeConditionCurrentItemChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous)
{
    tMeasureConditionSetting setting = m_model->GetMeasureConditionSetting(DensityBalanceWindow);
    QWidget* editor = treeMeasurementSettingCurrentItemChanged(ui->treeMeasurementCondition, current, previous,
                                                               setting, m_model->GetIlluminantDataList());
    m_model->SetMeasureConditionSetting(setting, DensityBalanceWindow);
    // The cast gives null both when there is no editor and when it is not a combo box. The slots
    // are connected only now, so index changes made while the helper prepared the combo do not
    // reach them.
    auto* combo = qobject_cast<QComboBox*>(editor);
    if (!combo || !current) {
        return;
    }
    // The row carries its kind as user data in column 0, which picks the slot for its combo,
    // whatever the row's position.
    switch (current->data(0, Qt::UserRole).toInt()) {
    case MeasurementSettingKindWhiteRef:
        connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &CVCAdjustDensity::conditionWhiteRefChanged);
        break;
    case MeasurementSettingKindStatus:
        connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &CVCAdjustDensity::conditionStatusChanged);
        break;
    case MeasurementSettingKindObserver:
        connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &CVCAdjustDensity::conditionObserverChanged);
        break;
    case MeasurementSettingKindIlluminant:
        connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &CVCAdjustDensity::conditionIlluminantChanged);
        break;
    default:
        break;
    }
}

// Reads the whole setting, replaces the one field named by the member pointer and writes all of it
// back, so the other fields survive. With &tMeasureConditionSetting::Observer and 1, only Observer
// becomes 1.
void CVCAdjustDensity::StoreConditionField(int tMeasureConditionSetting::*field, int value)
{
    tMeasureConditionSetting setting = m_model->GetMeasureConditionSetting(DensityBalanceWindow);
    setting.*field = value;
    m_model->SetMeasureConditionSetting(setting, DensityBalanceWindow);
}

void CVCAdjustDensity::RefreshSelectedPatch()
{
    if (m_patchSelected) {
        DisplayMeasurement(m_selectedArea, m_selectedRow, m_selectedColumn);
    }
}

void CVCAdjustDensity::conditionWhiteRefChanged(int index)
{
    // Store first, then refresh: DisplayMeasurement takes the setting from the model and would
    // otherwise still use the old white base.
    StoreConditionField(&tMeasureConditionSetting::DensityWhiteBase, index);
    RefreshSelectedPatch();
}

void CVCAdjustDensity::conditionStatusChanged(int index)
{
    StoreConditionField(&tMeasureConditionSetting::DensityStatus, index);
    RefreshSelectedPatch();
}

void CVCAdjustDensity::conditionObserverChanged(int index)
{
    StoreConditionField(&tMeasureConditionSetting::Observer, index);
    RefreshSelectedPatch();
}

void CVCAdjustDensity::conditionIlluminantChanged(int index)
{
    // The signal brings only an index, so the combo is looked up again through its row to reach
    // the data of the chosen entry.
    QTreeWidgetItem* colour = ui->treeMeasurementCondition->topLevelItem(MeasurementSettingTopColorSpace);
    QTreeWidgetItem* row = colour ? colour->child(MeasurementSettingColorIlluminant) : nullptr;
    auto* combo = row ? qobject_cast<QComboBox*>(ui->treeMeasurementCondition->itemWidget(row, 1)) : nullptr;
    // Qt reports -1 when a combo has no current entry, and the unsigned cast below would turn that
    // into a huge index.
    if (!combo || index < 0) {
        return;
    }
    // Unlike the other three combos, the entry's user data is stored here and not its index.
    StoreConditionField(&tMeasureConditionSetting::Illuminant, GetComboBoxUserData(*combo, unsigned(index)));
    RefreshSelectedPatch();
}

void CVCAdjustDensity::SetMeasureConditionWhiteRefCurrentIndex(int index)
{
    // Stored before the combo is moved: should that move raise conditionWhiteRefChanged, the patch
    // is displayed again with the new index already in the model.
    StoreConditionField(&tMeasureConditionSetting::DensityWhiteBase, index);
    SetMeasurementSettingWhiteRefCurrentIndex(ui->treeMeasurementCondition, index);
}

void CVCAdjustDensity::SelectPatch(int area, int row, int column)
{
    // The position is remembered so that later changes of the setting can display the same patch
    // again without a new click.
    m_patchSelected = true;
    m_selectedArea = area;
    m_selectedRow = row;
    m_selectedColumn = column;
    DisplayMeasurement(area, row, column);
}

void CVCAdjustDensity::DisplayMeasurement(int area, int row, int column)
{
    auto value = std::make_unique<tPatchValue>();
    // A patch picked on the handheld canvas belongs to the page that canvas shows.
    const bool handheld = IsHandheld();
    // The page members count from 0 and Page from 1, so the first page, 0, is asked for as 1.
    value->Page = (handheld ? m_handyPage : m_chartLayoutPage) + 1;
    value->Area = area;
    value->Row = row;
    value->Column = column;
    value->Averaged = false;
    m_model->GetSelectPatchValueData(value.get());
    const tMeasureConditionSetting setting = DensitySetting(m_model);
    // White base 1 needs a paper white, which matters only while densities are shown.
    // SetPaperWhiteBase is called for density measurements alone; when it fails, the error is
    // raised and the white base falls back to 0.
    if (setting.DensityEnable && setting.DensityWhiteBase == 1) {
        int fileID = 0;
        DataType type = DataTypeRecognitionMeasure;
        m_model->GetSelectFileID(&fileID, &type);
        if (type == DataTypeDensityMeasure && !m_model->SetPaperWhiteBase()) {
            m_model->CheckError(302, 33);
            SetMeasureConditionWhiteRefCurrentIndex(0);
            return;
        }
    }
    const QVector<MeasureConditionIndex> conditions = GetMeasureConditionIndexList(setting.MeasureConditionFlag);
    bool measured = false;
    // A condition whose values cannot be calculated leaves its own column
    // empty, never the others.
    for (int k = 0; k < conditions.size() && k < PATCH_VALUE_CONDITION_MAX; ++k) {
        // Column k belongs to conditions[k] in both arrays, and the loop limit keeps k inside
        // them: conditions beyond PATCH_VALUE_CONDITION_MAX are not read.
        value->Uncalculated[k] = FuncFailed(m_model->GetSelectPatchMeasureData(
            &value->MeasureValue[k], measured, unsigned(value->Page), area, row, column, conditions[k], setting));
    }
    m_model->GetSelectPatchAverageData(value.get(), conditions, setting);
    // The patch value is freed when this method returns, so the display helper must not keep the
    // pointer.
    DisplayDataMeasurementData(ui->treeMeasurementData, ui->treeMeasurementCondition, value.get(), measured);
}
