/*
 * Builds the measurement-settings tree and keeps it in step with a tMeasureConditionSetting
 * record. The rows are created once, then the record is written into check boxes and row texts,
 * and later read back from them. Four rows carry a kind number and get a combo box only while they
 * are the current row; on leaving, the choice goes back into the row text and the record. Rows are
 * found by position, so they must be built before anything else has an effect. User illuminants
 * come and go at run time, and their combo items and condition rows are exchanged without touching
 * the built-in ones.
 */
#include "MeasurementSettingsTree.h"

#include "WindowHelpers.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QObject>
#include <QStringList>
#include <QTreeWidget>
#include <QTreeWidgetItem>

namespace {

constexpr int LabelColumn = 0;
constexpr int ValueColumn = 1;
// Values 15 to 19 lie inside the illuminant table, with "Auto" after them at 20. Code that skips
// or replaces user entries must therefore test both ends of the range.
constexpr int UserIlluminantFirst = 15; // ColorIlluminantIndex / MeasureConditionIndex of user illuminant 1
constexpr int UserIlluminantLast = 19;
// Serves both as a table row and as a combo position. The two agree because the box lists the rows
// below 15 first, without gaps.
constexpr int IlluminantD50Position = 2; // D50 in the illuminant combo box and in OBSERVER_ILLUMINANT

// Gives null for a missing tree or row, so the helpers built on it can be chained and tested once
// at the end.
QTreeWidgetItem* TopItem(QTreeWidget* tree, int row)
{
    return tree ? tree->topLevelItem(row) : nullptr;
}

QTreeWidgetItem* ChildItem(QTreeWidget* tree, int row, int child)
{
    QTreeWidgetItem* top = TopItem(tree, row);
    return top ? top->child(child) : nullptr;
}

QTreeWidgetItem* WhiteRefItem(QTreeWidget* tree)
{
    return ChildItem(tree, MeasurementSettingTopDensity, 0);
}
QTreeWidgetItem* StatusItem(QTreeWidget* tree)
{
    return ChildItem(tree, MeasurementSettingTopDensity, 1);
}
QTreeWidgetItem* ObserverItem(QTreeWidget* tree)
{
    return ChildItem(tree, MeasurementSettingTopColorSpace, MeasurementSettingColorObserver);
}
QTreeWidgetItem* IlluminantItem(QTreeWidget* tree)
{
    return ChildItem(tree, MeasurementSettingTopColorSpace, MeasurementSettingColorIlluminant);
}

// Kind of a row, -1 for a row without one.
int ItemKind(const QTreeWidgetItem* item)
{
    // Rows without a combo box have no user data; `ok` then stays false and the result is -1. A
    // null row gives -1 too, which happens when the tree has no current row.
    if (!item)
        return -1;
    const QVariant data = item->data(LabelColumn, Qt::UserRole);
    bool ok = false;
    const int kind = data.isValid() ? data.toInt(&ok) : -1;
    return ok ? kind : -1;
}

QComboBox* OpenComboBox(const QTreeWidgetItem* item)
{
    // Null means that the row shows plain text at the moment. Callers use this to choose between
    // the box and the row text.
    if (!item || !item->treeWidget())
        return nullptr;
    return qobject_cast<QComboBox*>(item->treeWidget()->itemWidget(const_cast<QTreeWidgetItem*>(item), ValueColumn));
}

void SetCheck(QTreeWidgetItem* item, bool on)
{
    if (item)
        item->setCheckState(ValueColumn, on ? Qt::Checked : Qt::Unchecked);
}

// A partly checked box counts as on. A row that does not exist returns `keep`, so the caller's
// stored value survives.
int CheckValue(const QTreeWidgetItem* item, int keep)
{
    if (!item)
        return keep;
    return item->checkState(ValueColumn) != Qt::Unchecked ? 1 : 0;
}

QString TableText(const QStringList& list, int index)
{
    // Stored values and combo positions may be -1 or beyond the table; they give an empty text
    // instead of an access out of range.
    return index >= 0 && index < list.size() ? list.at(index) : QString();
}

QString ObserverText(int observer)
{
    // The text must match the items of the observer combo box letter for letter, suffix included,
    // because that box finds its choice by the row's text.
    const QString name = TableText(GetColorViewStringList(), observer);
    return name.isEmpty() ? QString() : name + QObject::tr(" degree");
}

// Registered user illuminants of the display list, in list order; the k-th
// one is user illuminant k (condition UserIlluminant1 + k).
QStringList RegisteredIlluminantNames(const tIlluminantDataList& illuminants)
{
    QStringList names;
    for (const auto& entry : illuminants.List) {
        // Index -1 marks an entry that holds no registered illuminant.
        if (entry.Index != -1)
            names << entry.Name;
    }
    return names;
}

// Text of the "Illuminant" row for a stored illuminant value.
QString IlluminantText(int illuminant, const tIlluminantDataList& illuminants)
{
    const QStringList names = GetObserverIlluminantStringList();
    // Values 0 to 14 and 20 ("Auto") take their names from the table, and values outside the table
    // give an empty text. Only 15 to 19 go on to the list, as slots 0 to 4.
    if (illuminant < UserIlluminantFirst || illuminant > UserIlluminantLast)
        return TableText(names, illuminant);
    const auto& entry = illuminants.List[illuminant - UserIlluminantFirst];
    // An illuminant that is no longer registered shows as D50, the same fallback the combo box
    // uses, so the row reads alike with the box open or closed.
    if (entry.Index == -1)
        return TableText(names, IlluminantD50Position);
    return entry.Name;
}

void SetComboToText(QComboBox* combo, const QString& text)
{
    // A text that is not found gives -1, which leaves the box without a choice.
    combo->setCurrentIndex(combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

QTreeWidgetItem* AddRow(QTreeWidgetItem* parent, const QString& label, int kind = -1)
{
    auto* item = new QTreeWidgetItem(parent);
    item->setText(LabelColumn, label);
    // Without a kind nothing is stored, and the row never gets a combo box.
    if (kind >= 0)
        item->setData(LabelColumn, Qt::UserRole, kind);
    return item;
}

QTreeWidgetItem* AddTopRow(QTreeWidget* tree, const QString& label)
{
    auto* item = new QTreeWidgetItem(tree);
    item->setText(LabelColumn, label);
    return item;
}

} // namespace

// The order of the rows here is what the position constants refer to, so a row moved or inserted
// needs its constant changed as well. Rows are appended, so a second call on the same tree would
// double them. Check boxes and values appear only when a record is displayed.
void SetComponentsMeasurementSettings(QTreeWidget* tree)
{
    if (!tree)
        return;
    QTreeWidgetItem* id = AddTopRow(tree, QObject::tr("ID"));
    AddRow(id, QObject::tr("Patch Color"), MeasurementSettingKindPatchColor);

    QTreeWidgetItem* density = AddTopRow(tree, QObject::tr("Density"));
    AddRow(density, QObject::tr("Den. White Ref."), MeasurementSettingKindWhiteRef);
    AddRow(density, QObject::tr("Density Status"), MeasurementSettingKindStatus);

    QTreeWidgetItem* colorSpace = AddTopRow(tree, QObject::tr("Color space"));
    AddRow(colorSpace, QStringLiteral("L*a*b*"));
    AddRow(colorSpace, QStringLiteral("L*C*h"));
    AddRow(colorSpace, QStringLiteral("XYZ"));
    AddRow(colorSpace, QObject::tr("Observer"), MeasurementSettingKindObserver);
    AddRow(colorSpace, QObject::tr("Illuminant"), MeasurementSettingKindIlluminant);

    AddTopRow(tree, QObject::tr("Spectral data"));

    QTreeWidgetItem* conditions = AddTopRow(tree, QObject::tr("Measurement Condition"));
    const QStringList names = GetMeasureConditionStringList();
    // Only the built-in conditions get rows here; those of the user illuminants depend on the
    // registered list and are added by ChangeDataMeasurementSettings.
    for (int j = 0; j < MeasurementSettingBuiltInConditionCount && j < names.size(); ++j)
        AddRow(conditions, names.at(j));

    tree->expandAll();
}

// Writes the whole record into the tree. The parts that depend on the user illuminants, and the
// column widths, are left to the call at the end.
void DisplayDataMeasurementSettings(QTreeWidget* tree, const tMeasureConditionSetting& setting,
                                    const tIlluminantDataList& illuminants, bool lockConditions)
{
    if (!tree)
        return;
    SetCheck(ChildItem(tree, MeasurementSettingTopID, 0), setting.PatchColorEnable != 0);
    SetCheck(TopItem(tree, MeasurementSettingTopDensity), setting.DensityEnable != 0);
    SetCheck(TopItem(tree, MeasurementSettingTopColorSpace), setting.ColorValueEnable != 0);
    SetCheck(ChildItem(tree, MeasurementSettingTopColorSpace, MeasurementSettingColorLab), setting.LabEnable != 0);
    SetCheck(ChildItem(tree, MeasurementSettingTopColorSpace, MeasurementSettingColorLCh), setting.LChEnable != 0);
    SetCheck(ChildItem(tree, MeasurementSettingTopColorSpace, MeasurementSettingColorXYZ), setting.XYZEnable != 0);
    SetCheck(TopItem(tree, MeasurementSettingTopSpectral), setting.SpectralEnable != 0);

    if (QTreeWidgetItem* item = WhiteRefItem(tree))
        item->setText(ValueColumn, TableText(GetDensityWhiteBaseStringList(), setting.DensityWhiteBase));
    if (QTreeWidgetItem* item = StatusItem(tree))
        item->setText(ValueColumn, TableText(GetDensityStatusStringList(), setting.DensityStatus));
    if (QTreeWidgetItem* item = ObserverItem(tree))
        item->setText(ValueColumn, ObserverText(setting.Observer));

    if (QTreeWidgetItem* conditions = TopItem(tree, MeasurementSettingTopCondition)) {
        const int count = qMin(conditions->childCount(), MeasurementSettingBuiltInConditionCount);
        for (int j = 0; j < count; ++j) {
            QTreeWidgetItem* child = conditions->child(j);
            // The row number is the bit number: a mask of 5 ticks rows 0 and 2 and clears row 1.
            SetCheck(child, (setting.MeasureConditionFlag >> j) & 1);
            child->setDisabled(lockConditions);
        }
    }
    ChangeDataMeasurementSettings(tree, setting, illuminants, lockConditions);
}

// Renews only what depends on the registered user illuminants: the illuminant choice and the
// condition rows after the built-in ones. The other rows keep their state, so it can also be
// called alone when the list changes.
void ChangeDataMeasurementSettings(QTreeWidget* tree, const tMeasureConditionSetting& setting,
                                   const tIlluminantDataList& illuminants, bool lockConditions)
{
    if (!tree)
        return;
    // The windows' combo-box slots write into the record they pass here, so
    // the values are taken before the combo box changes.
    const int illuminant = setting.Illuminant;
    const unsigned conditionMask = static_cast<unsigned>(setting.MeasureConditionFlag);
    const QStringList userNames = RegisteredIlluminantNames(illuminants);

    if (QTreeWidgetItem* illuminantRow = IlluminantItem(tree)) {
        if (QComboBox* combo = OpenComboBox(illuminantRow)) {
            {
                // No intermediate choice reaches the window while the user
                // illuminants are exchanged; the final one always does.
                const QSignalBlocker blocker(combo);
                // Runs backwards because removing an item shifts those after it. The position
                // alone does not tell a user illuminant: "Auto" sits at position 15 with the value
                // 20, so the item's data decides and "Auto" stays.
                for (int i = combo->count() - 1; i >= UserIlluminantFirst; --i) {
                    bool ok = false;
                    const int data = combo->itemData(i, Qt::UserRole).toInt(&ok);
                    if (ok && data >= UserIlluminantFirst && data <= UserIlluminantLast)
                        combo->removeItem(i);
                }
                // New items go after "Auto", so position and value differ: the first user
                // illuminant has the value 15 but stands at position 16.
                for (int k = 0; k < userNames.size(); ++k)
                    combo->addItem(userNames.at(k), UserIlluminantFirst + k);
                // A combo box signals only a real change. Clearing the choice while signals are
                // blocked makes the selection below a change even when it lands on the same
                // position as before.
                combo->setCurrentIndex(-1);
            }
            // Looks up the position by the stored value, since the two differ from 15 on. The
            // blocker has ended here, so the window's slot runs during the next call and may
            // overwrite `setting`.
            const int position = GetComboBoxIndex(*combo, static_cast<unsigned>(illuminant));
            combo->setCurrentIndex(position >= 0 ? position : IlluminantD50Position);
        } else {
            illuminantRow->setText(ValueColumn, IlluminantText(illuminant, illuminants));
        }
    }

    if (QTreeWidgetItem* conditions = TopItem(tree, MeasurementSettingTopCondition)) {
        // takeChild hands the row over to the caller, so it has to be deleted here. Taking from
        // the end leaves the built-in rows and their ticks alone.
        while (conditions->childCount() > MeasurementSettingBuiltInConditionCount)
            delete conditions->takeChild(conditions->childCount() - 1);
        for (int k = 0; k < userNames.size(); ++k) {
            QTreeWidgetItem* child = AddRow(conditions, userNames.at(k));
            // User conditions use the bits right after the built-in ones, so k = 0 reads the first
            // bit beyond them. The mask was copied above, before a slot could change the record.
            SetCheck(child, (conditionMask >> (MeasurementSettingBuiltInConditionCount + k)) & 1u);
            child->setDisabled(lockConditions);
        }
    }
    // Comes last because the summary text is made from the ticks set above.
    UpdateDataMeasurementSettings(tree);
}

void UpdateDataMeasurementSettings(QTreeWidget* tree)
{
    if (!tree)
        return;
    // The condition row itself shows the names of its ticked children, joined by commas, so the
    // choice can be read with the row collapsed.
    if (QTreeWidgetItem* conditions = TopItem(tree, MeasurementSettingTopCondition)) {
        QStringList checked;
        for (int i = 0; i < conditions->childCount(); ++i) {
            const QTreeWidgetItem* child = conditions->child(i);
            if (child->checkState(ValueColumn) == Qt::Checked)
                checked << child->text(LabelColumn);
        }
        conditions->setText(ValueColumn, checked.join(QStringLiteral(", ")));
    }
    ResizeColumnToContents(tree);
}

// Reads the tree into `out`, which must already hold valid values: whatever has no row or no open
// combo box keeps its old value. Row texts are not parsed, since a closed box has already left its
// choice in the record passed to treeMeasurementSettingCurrentItemChanged.
void GetDataMeasurementSettings(tMeasureConditionSetting& out, QTreeWidget* tree)
{
    if (!tree)
        return;
    out.PatchColorEnable = CheckValue(ChildItem(tree, MeasurementSettingTopID, 0), out.PatchColorEnable);
    out.DensityEnable = CheckValue(TopItem(tree, MeasurementSettingTopDensity), out.DensityEnable);
    out.ColorValueEnable = CheckValue(TopItem(tree, MeasurementSettingTopColorSpace), out.ColorValueEnable);
    out.LabEnable =
        CheckValue(ChildItem(tree, MeasurementSettingTopColorSpace, MeasurementSettingColorLab), out.LabEnable);
    out.LChEnable =
        CheckValue(ChildItem(tree, MeasurementSettingTopColorSpace, MeasurementSettingColorLCh), out.LChEnable);
    out.XYZEnable =
        CheckValue(ChildItem(tree, MeasurementSettingTopColorSpace, MeasurementSettingColorXYZ), out.XYZEnable);
    out.SpectralEnable = CheckValue(TopItem(tree, MeasurementSettingTopSpectral), out.SpectralEnable);

    // This box, like those for status and observer, is filled in table order, so its position is
    // the stored value. The illuminant box needs its item data instead.
    if (QComboBox* combo = OpenComboBox(WhiteRefItem(tree)))
        out.DensityWhiteBase = combo->currentIndex();
    if (QComboBox* combo = OpenComboBox(StatusItem(tree)))
        out.DensityStatus = combo->currentIndex();
    if (QComboBox* combo = OpenComboBox(ObserverItem(tree)))
        out.Observer = combo->currentIndex();
    // With no choice, -1 becomes a huge unsigned index, which GetComboBoxUserData answers with -1.
    if (QComboBox* combo = OpenComboBox(IlluminantItem(tree)))
        out.Illuminant = GetComboBoxUserData(*combo, static_cast<unsigned>(combo->currentIndex()));

    if (QTreeWidgetItem* conditions = TopItem(tree, MeasurementSettingTopCondition)) {
        unsigned mask = static_cast<unsigned>(out.MeasureConditionFlag);
        // Shifting a 32-bit value by 32 or more is undefined, hence the limit. Bits without a row
        // stay as they were; a mask of 7 with row 1 unticked becomes 5.
        for (int i = 0; i < conditions->childCount() && i < 32; ++i) {
            const unsigned bit = 1u << i;
            if (conditions->child(i)->checkState(ValueColumn) != Qt::Unchecked)
                mask |= bit;
            else
                mask &= ~bit;
        }
        out.MeasureConditionFlag = static_cast<int>(mask);
    }
}

// Moves the combo box along with the current row: closes the one on `previous`, saving its choice,
// then opens one on `current`. The new box is returned so that the caller can connect to it; null
// means that none was opened.
QWidget* treeMeasurementSettingCurrentItemChanged(QTreeWidget* tree, QTreeWidgetItem* current,
                                                  QTreeWidgetItem* previous, tMeasureConditionSetting& setting,
                                                  const tIlluminantDataList& illuminants)
{
    if (!tree || current == previous)
        return nullptr;

    const int previousKind = ItemKind(previous);
    if (previousKind >= 0) {
        if (QComboBox* combo = OpenComboBox(previous)) {
            switch (previousKind) {
            case MeasurementSettingKindWhiteRef:
                if (QTreeWidgetItem* row = WhiteRefItem(tree))
                    row->setText(ValueColumn, combo->currentText());
                setting.DensityWhiteBase = combo->currentIndex();
                break;
            case MeasurementSettingKindStatus:
                if (QTreeWidgetItem* row = StatusItem(tree))
                    row->setText(ValueColumn, combo->currentText());
                setting.DensityStatus = combo->currentIndex();
                break;
            case MeasurementSettingKindObserver:
                if (QTreeWidgetItem* row = ObserverItem(tree))
                    row->setText(ValueColumn, combo->currentText());
                setting.Observer = combo->currentIndex();
                break;
            case MeasurementSettingKindIlluminant:
                if (QTreeWidgetItem* row = IlluminantItem(tree))
                    row->setText(ValueColumn, combo->currentText());
                // Stores the item's value, not its position: "Auto" at position 15 must be saved
                // as 20.
                setting.Illuminant = GetComboBoxUserData(*combo, static_cast<unsigned>(combo->currentIndex()));
                break;
            default:
                break;
            }
            // Removes the box and has it deleted, so its text and index have to be read before
            // this.
            tree->setItemWidget(previous, ValueColumn, nullptr);
        }
    }

    // Also covers a null `current`. The previous box is already closed and saved by now.
    if (ItemKind(current) < 0)
        return nullptr;
    // The record already holds the choice of the box just closed. The new box has no parent until
    // setItemWidget hands it to the tree, which then owns it.
    QWidget* combo = CreateComponentsMeasurementSettingsComboBox(current, setting, illuminants);
    if (combo)
        tree->setItemWidget(current, ValueColumn, combo);
    return combo;
}

QWidget* CreateComponentsMeasurementSettingsComboBox(QTreeWidgetItem* item, const tMeasureConditionSetting& setting,
                                                     const tIlluminantDataList& illuminants)
{
    switch (ItemKind(item)) {
    case MeasurementSettingKindWhiteRef:
        return CreateComponentsMeasurementSettingsComboBoxWhiteRef(item);
    case MeasurementSettingKindStatus:
        return CreateComponentsMeasurementSettingsComboBoxStatus(item);
    case MeasurementSettingKindObserver:
        return CreateComponentsMeasurementSettingsComboBoxObserver(item);
    case MeasurementSettingKindIlluminant:
        return CreateComponentsMeasurementSettingsComboBoxIlluminant(item, setting, illuminants);
    default:
        return nullptr;
    }
}

QComboBox* CreateComponentsMeasurementSettingsComboBoxWhiteRef(QTreeWidgetItem* item)
{
    auto* combo = new QComboBox;
    combo->addItems(GetDensityWhiteBaseStringList());
    // The choice comes from the row's text, which was written when the record was displayed or
    // when the last box closed.
    SetComboToText(combo, item ? item->text(ValueColumn) : QString());
    return combo;
}

QComboBox* CreateComponentsMeasurementSettingsComboBoxStatus(QTreeWidgetItem* item)
{
    auto* combo = new QComboBox;
    combo->addItems(GetDensityStatusStringList());
    SetComboToText(combo, item ? item->text(ValueColumn) : QString());
    return combo;
}

QComboBox* CreateComponentsMeasurementSettingsComboBoxObserver(QTreeWidgetItem* item)
{
    auto* combo = new QComboBox;
    const QStringList views = GetColorViewStringList();
    for (const QString& view : views)
        combo->addItem(view + QObject::tr(" degree"));
    SetComboToText(combo, item ? item->text(ValueColumn) : QString());
    return combo;
}

// Unlike the other three boxes, this one takes its choice from the record by value and not from
// the row's text, so `item` is not needed.
QComboBox* CreateComponentsMeasurementSettingsComboBoxIlluminant(QTreeWidgetItem* /*item*/,
                                                                 const tMeasureConditionSetting& setting,
                                                                 const tIlluminantDataList& illuminants)
{
    auto* combo = new QComboBox;
    const QStringList names = GetObserverIlluminantStringList();
    for (int row = 0; row < names.size(); ++row) {
        // Leaves out the table's user rows, as registered names take their place below. "Auto",
        // row 20, thus moves up to position 15 and keeps 20 as its data.
        if (row >= UserIlluminantFirst && row <= UserIlluminantLast)
            continue;
        combo->addItem(names.at(row), row);
    }
    const QStringList userNames = RegisteredIlluminantNames(illuminants);
    for (int k = 0; k < userNames.size(); ++k)
        combo->addItem(userNames.at(k), UserIlluminantFirst + k);
    const int position = GetComboBoxIndex(*combo, static_cast<unsigned>(setting.Illuminant));
    combo->setCurrentIndex(position >= 0 ? position : IlluminantD50Position);
    return combo;
}

int GetComboBoxIndex(const QComboBox& combo, unsigned value)
{
    for (int i = 0; i < combo.count(); ++i) {
        bool ok = false;
        const int data = combo.itemData(i, Qt::UserRole).toInt(&ok);
        // Items without data fail the conversion and are passed over, so a search for 0 does not
        // hit them by mistake.
        if (ok && data == static_cast<int>(value))
            return i;
    }
    return -1;
}

int GetComboBoxUserData(const QComboBox& combo, unsigned index)
{
    // Returns -1 for a position outside the box; an item without a number reads as 0.
    if (index >= static_cast<unsigned>(combo.count()))
        return -1;
    return combo.itemData(static_cast<int>(index), Qt::UserRole).toInt();
}

// Changes what the tree shows, not the record. An open box takes the index and signals a change to
// its slots, and the row's text follows when the box closes; otherwise the text is set directly.
void SetMeasurementSettingWhiteRefCurrentIndex(QTreeWidget* tree, int index)
{
    QTreeWidgetItem* row = WhiteRefItem(tree);
    if (!row)
        return;
    if (QComboBox* combo = OpenComboBox(row))
        combo->setCurrentIndex(index);
    else
        row->setText(ValueColumn, TableText(GetDensityWhiteBaseStringList(), index));
}
