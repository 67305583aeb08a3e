// CVCMainWindow: the measuring-conditions dock.

#include "CVCMainWindow.h"

#include "ui_MainWindow.h"

#include "MeasurementDataTree.h"
#include "MeasurementSettingsTree.h"

#include <QComboBox>
#include <QTreeWidget>

#include <cstring>

// ---- measuring-conditions dock -------------------------------------------------------------------------

void CVCMainWindow::treeConditionItemChanged(QTreeWidgetItem* item, int column)
{
    // itemChanged is also raised when code changes the tree, so the handler stays idle until the
    // window is shown and while m_treeUpdating is set. The rebuild further down sets that flag so
    // that its own changes are not taken for new ticks.
    if (!m_shown || m_treeUpdating || !item)
        return;
    QTreeWidget* tree = m_ui->treeMeasureSetting;
    // A partly checked box counts as on; only Unchecked gives 0.
    const int on = item->checkState(column) != Qt::Unchecked ? 1 : 0;
    tMeasureConditionSetting copy = m_model->GetMeasureConditionSetting(MainWindow);
    bool conditionChange = false;
    QTreeWidgetItem* parent = item->parent();
    if (!parent) {
        // Top-level rows are known only by their position, so moving a row in the tree means
        // changing these numbers and the ones in the child branch below.
        switch (tree->indexOfTopLevelItem(item)) {
        case 3: copy.SpectralEnable = on; break;
        case 2: copy.ColorValueEnable = on; break;
        case 1: copy.DensityEnable = on; break;
        default: break;
        }
    } else {
        const int top = tree->indexOfTopLevelItem(parent);
        const int position = parent->indexOfChild(item);
        if (top == 4) {
            // A child's position is the number of bits its flag lies above the first one: if the
            // first flag were 1, the child at position 2 would have 4. The children must therefore
            // stand in the order of the flag bits. Ticking ORs the bit in, unticking masks out
            // that bit alone.
            const int flag = GetMeasureConditionFlag(MeasureConditionIndex(0)) << position;
            copy.MeasureConditionFlag = on ? (copy.MeasureConditionFlag | flag) : (copy.MeasureConditionFlag & ~flag);
            m_treeUpdating = true;
            UpdateDataMeasurementSettings(tree);
            m_treeUpdating = false;
            conditionChange = true;
        } else if (top == 2) {
            if (position == 0)
                copy.LabEnable = on;
            else if (position == 1)
                copy.LChEnable = on;
            else if (position == 2)
                copy.XYZEnable = on;
        } else if (top == 0) {
            copy.PatchColorEnable = on;
        }
    }
    m_model->SetMeasureConditionSetting(copy, MainWindow);
    if (m_patchSelected) {
        // A changed measuring condition selects the patch again with its stored area, row and
        // column; for the other ticks it is enough to fill the value tree again from the settings
        // tree.
        if (conditionChange)
            SelectPatch(m_patchArea, m_patchRow, m_patchColumn);
        else
            ChangeComponentsMeasurementData(m_ui->treeMeasureData, tree);
    }
}

void CVCMainWindow::treeConditionCurrentItemChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous)
{
    // The helper gets this copy to work on and may alter it while it sets up the row's box, so the
    // state before the call is kept for comparison.
    tMeasureConditionSetting setting = m_model->GetMeasureConditionSetting(MainWindow);
    const tMeasureConditionSetting before = setting;
    m_treeUpdating = true;
    QWidget* combo = treeMeasurementSettingCurrentItemChanged(m_ui->treeMeasureSetting, current, previous, setting,
                                                             m_model->GetIlluminantDataList());
    m_treeUpdating = false;
    // Written back only when a byte differs, and never with a negative Illuminant, which stands
    // for no illuminant in conditionIlluminantChanged too.
    if (std::memcmp(&before, &setting, sizeof setting) != 0 && setting.Illuminant >= 0)
        m_model->SetMeasureConditionSetting(setting, MainWindow);
    // The cast gives null both for no widget and for a widget that is not a combo box, so rows
    // without a box end here.
    QComboBox* box = qobject_cast<QComboBox*>(combo);
    if (!current || !box)
        return;
    // Rows that carry no number under UserRole leave ok false and get no connection.
    bool ok = false;
    const int kind = current->data(0, Qt::UserRole).toInt(&ok);
    if (!ok)
        return;
    // The boxes are connected only after the helper has returned, so an index it sets in a new box
    // does not reach these handlers.
    switch (kind) {
    case 1: connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                    &CVCMainWindow::conditionWhiteRefChanged); break;
    case 2: connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                    &CVCMainWindow::conditionStatusChanged); break;
    case 3: connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                    &CVCMainWindow::conditionObserverChanged); break;
    case 4: connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                    &CVCMainWindow::conditionIlluminantChanged); break;
    default: break;
    }
}

void CVCMainWindow::conditionWhiteRefChanged(int index)
{
    if (!m_shown || m_treeUpdating)
        return;
    // The whole setting is read, changed in one field and stored, which keeps the other fields. It
    // has to be stored before SelectPatch shows the patch again.
    tMeasureConditionSetting copy = m_model->GetMeasureConditionSetting(MainWindow);
    copy.DensityWhiteBase = index;
    m_model->SetMeasureConditionSetting(copy, MainWindow);
    if (m_patchSelected)
        SelectPatch(m_patchArea, m_patchRow, m_patchColumn);
}

void CVCMainWindow::conditionStatusChanged(int index)
{
    if (!m_shown || m_treeUpdating)
        return;
    tMeasureConditionSetting copy = m_model->GetMeasureConditionSetting(MainWindow);
    copy.DensityStatus = index;
    m_model->SetMeasureConditionSetting(copy, MainWindow);
    if (m_patchSelected)
        SelectPatch(m_patchArea, m_patchRow, m_patchColumn);
}

void CVCMainWindow::conditionObserverChanged(int index)
{
    if (!m_shown || m_treeUpdating)
        return;
    tMeasureConditionSetting copy = m_model->GetMeasureConditionSetting(MainWindow);
    copy.Observer = index;
    m_model->SetMeasureConditionSetting(copy, MainWindow);
    if (m_patchSelected)
        SelectPatch(m_patchArea, m_patchRow, m_patchColumn);
}

void CVCMainWindow::conditionIlluminantChanged(int index)
{
    if (!m_shown || m_treeUpdating)
        return;
    // The illuminant box sits in column 1 of the fifth child of top-level row 2. With fewer than
    // five children there is no such row to read.
    QTreeWidgetItem* colour = m_ui->treeMeasureSetting->topLevelItem(2);
    if (!colour || colour->childCount() < 5)
        return;
    const QComboBox* box = qobject_cast<QComboBox*>(m_ui->treeMeasureSetting->itemWidget(colour->child(4), 1));
    if (!box)
        return;
    // Unlike the other three boxes, the index itself is not what is stored: the number attached to
    // the entry is, so the entries may stand in any order.
    const int illuminant = index < 0 ? -1 : GetComboBoxUserData(*box, unsigned(index));
    // An entry outside the drop-down names no illuminant: the stored one stays.
    if (illuminant < 0)
        return;
    tMeasureConditionSetting copy = m_model->GetMeasureConditionSetting(MainWindow);
    copy.Illuminant = illuminant;
    m_model->SetMeasureConditionSetting(copy, MainWindow);
    if (m_patchSelected)
        SelectPatch(m_patchArea, m_patchRow, m_patchColumn);
}

void CVCMainWindow::setMeasureSettingWhiteRefCurrentIndex(int index)
{
    // The setting is stored first and the box moved afterwards under m_treeUpdating, so
    // conditionWhiteRefChanged returns early and does not store it a second time. A selected patch
    // is not shown again from here.
    tMeasureConditionSetting copy = m_model->GetMeasureConditionSetting(MainWindow);
    copy.DensityWhiteBase = index;
    m_model->SetMeasureConditionSetting(copy, MainWindow);
    m_treeUpdating = true;
    SetMeasurementSettingWhiteRefCurrentIndex(m_ui->treeMeasureSetting, index);
    m_treeUpdating = false;
}
