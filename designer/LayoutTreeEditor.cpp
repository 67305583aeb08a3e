// The layout-tree editing both designer dialogs share: lengths as text, spin-box editors and real changes, resize and move arithmetic.
#include "LayoutTreeEditor.h"

#include "CVCCreateChartLimits.h"
#include "DecimalPointInput.h"
#include "common/Units.h"

#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTreeWidget>

#include <algorithm>
#include <limits>

using namespace DesignerLimits;

namespace {
// Set on an editor once the user typed into it.
const char* const kUserEdited = "layoutTreeUserEdited";
// The value an editor showed when it was opened or last followed its item.
const char* const kShownValue = "layoutTreeShownValue";

// Watches the editor for the user's hand.  A spin box emits its value signal
// on Return even without a change, so a step is told by the value differing
// from the one shown, and typing by the text's own edit signal.
void SetShownValue(QAbstractSpinBox* spin, double shown)
{
    spin->setProperty(kShownValue, shown);
    spin->setProperty(kUserEdited, false);
}

void WatchUserEdits(QAbstractSpinBox* spin, double shown)
{
    SetShownValue(spin, shown);
    if (auto* line = spin->findChild<QLineEdit*>())
        QObject::connect(line, &QLineEdit::textEdited, spin, [spin]() { spin->setProperty(kUserEdited, true); });
}

bool UserEdited(const QAbstractSpinBox* spin, double value)
{
    return spin->property(kUserEdited).toBool() || spin->property(kShownValue).toDouble() != value;
}
}  // namespace

LayoutTreeEditor::LayoutTreeEditor(QTreeWidget* tree, int unit)
    : m_tree(tree)
    , m_unit(unit == 1 ? 1 : 0)
{
}

QTreeWidgetItem* LayoutTreeEditor::NewItem(QTreeWidgetItem* parent, const QString& text, int kind)
{
    auto* item = new QTreeWidgetItem(parent);
    item->setText(0, text);
    item->setData(0, Qt::UserRole, kind);
    return item;
}

int LayoutTreeEditor::KindOf(const QTreeWidgetItem* item)
{
    bool ok = false;
    const int kind = item ? item->data(0, Qt::UserRole).toInt(&ok) : -1;
    return ok ? kind : -1;
}

QString LayoutTreeEditor::NumberText(double value) const
{
    return QString::number(value, 'f', GetUnitDecimals(static_cast<unsigned>(m_unit)));
}

QString LayoutTreeEditor::LengthText(int mm100) const
{
    return NumberText(ConvertUnitDataFromMM(static_cast<unsigned>(m_unit), mm100)) + QLatin1Char(' ')
        + GetUnitName(static_cast<unsigned>(m_unit));
}

QString LayoutTreeEditor::RangeText(int minimum, int maximum) const
{
    return QStringLiteral("(%1 - %2 %3)")
        .arg(NumberText(ConvertUnitDataFromMM(static_cast<unsigned>(m_unit), minimum)),
             NumberText(ConvertUnitDataFromMM(static_cast<unsigned>(m_unit), maximum)),
             GetUnitName(static_cast<unsigned>(m_unit)));
}

QString LayoutTreeEditor::ItemNumber(const QTreeWidgetItem* item)
{
    return item ? item->text(1).section(QLatin1Char(' '), 0, 0) : QString();
}

void LayoutTreeEditor::SetLength(QTreeWidgetItem* item, int mm100) const
{
    if (item)
        item->setText(1, LengthText(mm100));
}

void LayoutTreeEditor::SetLengthFollowing(QTreeWidgetItem* item, int mm100) const
{
    if (!item)
        return;
    SetLength(item, mm100);
    if (auto* spin = qobject_cast<QDoubleSpinBox*>(m_tree->itemWidget(item, 1))) {
        spin->setValue(ItemNumber(item).toDouble());
        // The editor follows the item: what it shows now is no edit of the user's.
        SetShownValue(spin, spin->value());
    }
}

void LayoutTreeEditor::RemoveEditor(QTreeWidgetItem* item) const
{
    if (item && m_tree->itemWidget(item, 1))
        m_tree->removeItemWidget(item, 1);
}

QDoubleSpinBox* LayoutTreeEditor::OpenLengthEditor(QTreeWidgetItem* item, double minimum, double maximum,
                                                   int width) const
{
    auto* spin = new QDoubleSpinBox;
    // A length reads and is typed as the tree shows it, with a decimal point.
    UseDecimalPoint(spin);
    spin->setDecimals(GetUnitDecimals(static_cast<unsigned>(m_unit)));
    spin->setSingleStep(GetUnitSingleStep(static_cast<unsigned>(m_unit)));
    spin->setRange(minimum, maximum);
    spin->setSuffix(QLatin1Char(' ') + GetUnitName(static_cast<unsigned>(m_unit)));
    spin->setValue(ItemNumber(item).toDouble());
    spin->setFixedWidth(width);
    spin->selectAll();
    WatchUserEdits(spin, spin->value());
    m_tree->setItemWidget(item, 1, spin);
    return spin;
}

QSpinBox* LayoutTreeEditor::OpenCountEditor(QTreeWidgetItem* item, int minimum, int maximum) const
{
    auto* spin = new QSpinBox;
    spin->setRange(minimum, maximum);
    spin->setValue(item->text(1).toInt());
    spin->setFixedWidth(50);
    spin->selectAll();
    WatchUserEdits(spin, spin->value());
    m_tree->setItemWidget(item, 1, spin);
    return spin;
}

int LayoutTreeEditor::FinishedLength(int minimum, int maximum) const
{
    QTreeWidgetItem* item = m_tree->currentItem();
    auto* spin = item ? qobject_cast<QDoubleSpinBox*>(m_tree->itemWidget(item, 1)) : nullptr;
    if (!spin || !UserEdited(spin, spin->value()) || NumberText(spin->value()) == ItemNumber(item))
        return -1;
    const int value = ConvertUnitDataToMM(static_cast<unsigned>(m_unit), spin->value(), minimum, maximum);
    return std::clamp(value, minimum, maximum);
}

int LayoutTreeEditor::FinishedCount() const
{
    QTreeWidgetItem* item = m_tree->currentItem();
    auto* spin = item ? qobject_cast<QSpinBox*>(m_tree->itemWidget(item, 1)) : nullptr;
    if (!spin || !UserEdited(spin, spin->value()) || QString::number(spin->value()) == item->text(1))
        return -1;
    return spin->value();
}

void LayoutTreeEditor::ResizeLength(int& size, int& step, int delta)
{
    const int space = step - size;  // the white space between patches stays
    size = ClampedSum(size, delta, std::numeric_limits<int>::min() / 2, std::numeric_limits<int>::max() / 2);
    step = ClampedSum(step, delta, std::numeric_limits<int>::min() / 2, std::numeric_limits<int>::max() / 2);
    if (size < kPatchSizeMin) {
        size = kPatchSizeMin;
        step = space + kPatchSizeMin;
    } else if (size > kPatchSizeMax) {
        size = kPatchSizeMax;
        step = space + kPatchSizeMax;
    }
    if (step > kPatchGapMax) {
        step = kPatchGapMax;
        size = kPatchGapMax - space;
    }
}

int LayoutTreeEditor::ClampedSum(int value, int offset, int minimum, int maximum)
{
    return static_cast<int>(std::clamp<qint64>(qint64(value) + offset, minimum, maximum));
}

bool LayoutTreeEditor::SetSizeOrStep(int& size, int& step, bool typedSize, int value)
{
    if (typedSize) {
        size = value;
        if (step < size) {
            step = size;
            return true;
        }
        return false;
    }
    step = value;
    if (size > step) {
        size = step;
        return true;
    }
    return false;
}
