// The designer's layout tree: paper and area items, their editors with units and ranges, and the effect of each edit.
#include "CVCCreateChart.h"
#include "CVCCreateChartLimits.h"
#include "LayoutTreeEditor.h"

#include "CModel.h"
#include "CVCChartGraphicsView.h"
#include "common/RecordHelpers.h"
#include "common/Units.h"
#include "ui_CreateChartDialog.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QTreeWidget>

#include <algorithm>

namespace {
// Keys of the tree items (column 0, user role): what an item edits.
enum LayoutKey {
    // The area items keep their slot number, counted from 0, in the same role, so the editor keys
    // start well above the slots. An area item must match none of these keys, or
    // SetComponentsLayoutInput would open an editor on it.
    KeyNone = -1,
    KeyBarcode = 51,
    KeyPageSize = 52,
    KeyPageWidth = 53,
    KeyPageHeight = 54,
    KeyLeftTopX = 55,
    KeyLeftTopY = 56,
    KeyRows = 57,
    KeyColumns = 58,
    KeyPatchWidth = 59,
    KeyPatchHeight = 60,
    KeyGapWidth = 61,
    KeyGapHeight = 62
};

using namespace DesignerLimits;
// Children of the paper item.
enum PaperChild { ChildBarcode = 0, ChildPageSize = 1, ChildPageCount = 2 };

constexpr int kCustomPageSize = 8;

const auto NewItem = LayoutTreeEditor::NewItem;
const auto KeyOf = LayoutTreeEditor::KindOf;
} // namespace

// --- building --------------------------------------------------------------

void CVCCreateChart::SetComponentsLayout()
{
    // The paper item has to be built first: DisplayDataLayoutPaperLayout reads it as top-level
    // item 0, and the patch area part takes the number of items present so far as its offset.
    SetComponentsLayoutPaperLayout();
    SetComponentsLayoutPatchArea();
    connect(ui->treeLayout, &QTreeWidget::currentItemChanged, this, &CVCCreateChart::treeLayoutCurrentItemChanged);
    // An opened item shows names the column was not sized for ("Patch Count").
    connect(ui->treeLayout, &QTreeWidget::itemExpanded, this, [this] { ui->treeLayout->resizeColumnToContents(0); });
    // Qt runs the slots of one signal in the order they were connected, so the data is changed
    // first and the count handler then sees the new number. The same order is kept for the three
    // pairs below.
    connect(ui->pushAddLayoutPage, &QPushButton::clicked, this, &CVCCreateChart::AddChartData);
    connect(ui->pushAddLayoutPage, &QPushButton::clicked, this, &CVCCreateChart::pageCountChanged);
    connect(ui->pushDeleteLayoutPage, &QPushButton::clicked, this, &CVCCreateChart::DeleteChartData);
    connect(ui->pushDeleteLayoutPage, &QPushButton::clicked, this, &CVCCreateChart::pageCountChanged);
    connect(ui->pushAddLayoutPatchArea, &QPushButton::clicked, this, &CVCCreateChart::AddChartDataPatchArea);
    connect(ui->pushAddLayoutPatchArea, &QPushButton::clicked, this, &CVCCreateChart::patchAreaCountChanged);
    connect(ui->pushDeleteLayoutPatchArea, &QPushButton::clicked, this, &CVCCreateChart::DeleteChartDataPatchArea);
    connect(ui->pushDeleteLayoutPatchArea, &QPushButton::clicked, this, &CVCCreateChart::patchAreaCountChanged);
}

void CVCCreateChart::SetComponentsLayoutPaperLayout()
{
    // The children must be added in the order of PaperChild, and width before height, because the
    // display code finds them by index and not by key.
    auto* paper = new QTreeWidgetItem(ui->treeLayout);
    paper->setText(0, tr("Paper Layout"));
    // A key of -1 is no slot, so choosing the paper item or anything below it leaves m_selectSlot
    // at -1 and the patch table empty.
    paper->setData(0, Qt::UserRole, KeyNone);
    NewItem(paper, tr("QR Code"), KeyBarcode);
    QTreeWidgetItem* size = NewItem(paper, tr("Page Size"), KeyPageSize);
    NewItem(size, tr("Width"), KeyPageWidth);
    NewItem(size, tr("Height"), KeyPageHeight);
    // The page count is for display: with KeyNone it gets no editor, and the number changes
    // through the add and delete buttons.
    NewItem(paper, tr("Page Count"), KeyNone);
}

void CVCCreateChart::SetComponentsLayoutPatchArea()
{
    // Slot 0 sits at this index. With the paper item as the one item before it, the offset is 1.
    m_areaItemOffset = ui->treeLayout->topLevelItemCount();
    // The range texts are written once, here, in the unit that m_unit holds at this time, so the
    // unit must be set before the tree is built.
    const QString sizeRange = LayoutTree().RangeText(kPatchSizeMin, kPatchSizeMax);
    const QString gapRange = LayoutTree().RangeText(kPatchGapMin, kPatchGapMax);
    // One item is made for each slot, used or not, and starts hidden. The position in the tree
    // therefore follows from the slot number, even when a slot in the middle is unused.
    for (int slot = 0; slot < AreaSlots; ++slot) {
        auto* area = new QTreeWidgetItem(ui->treeLayout);
        area->setText(0, tr("Patch Area") + QLatin1Char(' ') + QString::number(slot + 1));
        // treeLayoutCurrentItemChanged reads this number back to learn which area an item belongs
        // to.
        area->setData(0, Qt::UserRole, slot);
        QTreeWidgetItem* leftTop = NewItem(area, tr("Left Top"), KeyNone);
        NewItem(leftTop, tr("X"), KeyLeftTopX);
        NewItem(leftTop, tr("Y"), KeyLeftTopY);
        QTreeWidgetItem* count = NewItem(area, tr("Patch Count"), KeyNone);
        NewItem(count, tr("Row"), KeyRows);
        NewItem(count, tr("Column"), KeyColumns);
        // The number of patches is rows times columns, worked out in PatchCountChanged, so this
        // item has no editor of its own.
        NewItem(count, tr("Number"), KeyNone);
        QTreeWidgetItem* size = NewItem(area, tr("Patch Size"), KeyNone);
        // The range stands on the parent because it holds for both width and height; the
        // children's second column is kept for their values.
        size->setText(1, sizeRange);
        NewItem(size, tr("Width"), KeyPatchWidth);
        NewItem(size, tr("Height"), KeyPatchHeight);
        QTreeWidgetItem* gap = NewItem(area, tr("Patch Gap"), KeyNone);
        gap->setText(1, gapRange);
        NewItem(gap, tr("Width"), KeyGapWidth);
        NewItem(gap, tr("Height"), KeyGapHeight);
        area->setHidden(true);
    }
}

// Turns a slot into its tree item, or null when the slot is out of range, as with m_selectSlot at
// -1. With an offset of 1, slot 2 is top-level item 3, labelled "Patch Area 3".
QTreeWidgetItem* CVCCreateChart::AreaItem(int slot) const
{
    if (slot < 0 || slot >= AreaSlots)
        return nullptr;
    return ui->treeLayout->topLevelItem(m_areaItemOffset + slot);
}

// --- lengths as text -------------------------------------------------------

LayoutTreeEditor CVCCreateChart::LayoutTree() const
{
    // A new helper is made for each call and given the current m_unit, so there is no stored copy
    // of the unit to keep in step when it changes.
    return LayoutTreeEditor(ui->treeLayout, m_unit);
}

QString CVCCreateChart::ComponentsLayoutText(double value) const
{
    return LayoutTree().NumberText(value);
}

QString CVCCreateChart::LengthText(int mm100) const
{
    return LayoutTree().LengthText(mm100);
}

QString CVCCreateChart::ComponentsLayoutText(const QTreeWidgetItem* item)
{
    return LayoutTreeEditor::ItemNumber(item);
}

// Lengths are held in 0.01 mm and turned into the shown unit here. SetSizeAndStep passes a null
// item when the partner value did not move.
void CVCCreateChart::SetComponentsLayoutText(QTreeWidgetItem* item, int mm100) const
{
    LayoutTree().SetLength(item, mm100);
}

// --- showing the page ------------------------------------------------------

void CVCCreateChart::RemoveItemEditor(QTreeWidgetItem* item)
{
    LayoutTree().RemoveEditor(item);
}

void CVCCreateChart::DisplayDataLayoutPaperLayout()
{
    const tChartData* page = CurrentPageData();
    QTreeWidgetItem* paper = ui->treeLayout->topLevelItem(0);
    // Without a page the old texts stay as they are; nothing is cleared.
    if (!page || !paper)
        return;
    QTreeWidgetItem* barcode = paper->child(ChildBarcode);
    QTreeWidgetItem* size = paper->child(ChildPageSize);
    QTreeWidgetItem* count = paper->child(ChildPageCount);
    const QStringList names = m_model->GetBarcodeNames();
    // The flag can be -1 for a moment while comboBarcodeCurrentIndexChanged rejects a choice;
    // anything but 1 is shown as the first name.
    const int flag = m_chart.Barcode == 1 ? 1 : 0;
    barcode->setText(1, names.value(flag));
    size->setText(1, m_model->GetPageSizeName(page->PageSize));
    SetComponentsLayoutText(size->child(0), page->Width);
    SetComponentsLayoutText(size->child(1), page->Height);
    count->setText(1, QString::number(CurrentList().size()));
    // The editors go after the texts are set: an editor lies over the second column and would
    // otherwise hide the new text and keep the value of the page shown before.
    for (QTreeWidgetItem* item : { barcode, size, size->child(0), size->child(1), count })
        RemoveItemEditor(item);
}

void CVCCreateChart::DisplayDataLayoutPatchArea()
{
    const tChartData* page = CurrentPageData();
    if (!page)
        return;
    // Goes through the slots and not through AreaCount, since the used slots are recognised by
    // their patch count and need not be the first ones.
    for (int slot = 0; slot < AreaSlots; ++slot) {
        QTreeWidgetItem* item = AreaItem(slot);
        const tChartData::tPatchArea& area = page->PatchArea[slot];
        // A slot without patches is unused. Its item is hidden with its old texts, which are
        // written again once the slot has patches.
        if (area.PatchCount < 1) {
            item->setHidden(true);
            continue;
        }
        item->setHidden(false);
        QTreeWidgetItem* leftTop = item->child(ChildLeftTop);
        QTreeWidgetItem* count = item->child(ChildPatchCount);
        QTreeWidgetItem* size = item->child(ChildPatchSize);
        QTreeWidgetItem* gap = item->child(ChildPatchGap);
        SetComponentsLayoutText(leftTop->child(0), area.LeftTopX);
        SetComponentsLayoutText(leftTop->child(1), area.LeftTopY);
        count->child(0)->setText(1, QString::number(area.Rows));
        count->child(1)->setText(1, QString::number(area.Columns));
        count->child(2)->setText(1, QString::number(area.PatchCount));
        SetComponentsLayoutText(size->child(0), area.PatchWidth);
        SetComponentsLayoutText(size->child(1), area.PatchHeight);
        SetComponentsLayoutText(gap->child(0), area.PatchWidthGap);
        SetComponentsLayoutText(gap->child(1), area.PatchHeightGap);
        // The values lie one level below these four groups, so this reaches the items that can
        // hold an editor.
        for (QTreeWidgetItem* parent : { leftTop, count, size, gap }) {
            for (int c = 0; c < parent->childCount(); ++c)
                RemoveItemEditor(parent->child(c));
        }
    }
}

void CVCCreateChart::SetComponentsLayoutButtonEnabled()
{
    // Pages and areas can be added or deleted on the first tab alone; on other tabs all four
    // buttons are off.
    const bool original = m_currentTab == 0;
    const int pages = CurrentList().size();
    const tChartData* page = CurrentPageData();
    ui->pushAddLayoutPage->setEnabled(original && pages < PageMax);
    // The last page cannot be deleted, so a chart that has a page keeps at least one.
    ui->pushDeleteLayoutPage->setEnabled(original && pages > 1);
    ui->pushAddLayoutPatchArea->setEnabled(original && page && page->AreaCount < AreaSlots);
    // Deleting needs an area to act on, so this button depends on m_selectSlot and has to be
    // refreshed after each change of the slot.
    ui->pushDeleteLayoutPatchArea->setEnabled(original && m_selectSlot >= 0);
}

// --- choosing an item and its editor -----------------------------------------

void CVCCreateChart::treeLayoutCurrentItemChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous)
{
    if (current == previous)
        return;
    // The edit handlers take the tree's current item as the one being edited, so an editor must
    // not stay behind on the item just left.
    RemoveItemEditor(previous);
    const int oldSlot = m_selectSlot;
    m_selectSlot = -1;
    if (current) {
        // Climbs to the top-level item, which alone carries the slot. From "X" in "Patch Area 2"
        // the way is X, Left Top, Patch Area 2, whose data is 1, so m_selectSlot becomes 1.
        QTreeWidgetItem* top = current;
        while (top->parent())
            top = top->parent();
        bool ok = false;
        const int key = top->data(0, Qt::UserRole).toInt(&ok);
        // The key -1 of the paper item and missing data both end as -1, which means no area is
        // selected.
        m_selectSlot = ok && key >= 0 && key < AreaSlots ? key : -1;
        SetComponentsLayoutInput(current);
    }
    SetComponentsLayoutButtonEnabled();
    // The patch table is rebuilt only when the area changes. Moving between items of one area
    // keeps the table's current cell and scroll position.
    if (m_selectSlot != oldSlot) {
        // The rows and their cells have to exist before RefreshPatchRows can put the values of the
        // new area into them.
        SetComponentsPatchRow();
        RefreshPatchRows(true);
        // Without this reset, selecting row 0 would be no change if row 0 was current before, and
        // the table would not report the first patch of the new area to the canvas.
        ui->tablePatch->setCurrentCell(-1, -1);
        ui->tablePatch->selectRow(0);
        ui->tablePatch->scrollToTop();
    }
}

// Builds the combo box and sets its start value before the callers connect it, so that opening an
// editor does not count as an edit.
QComboBox* CVCCreateChart::SetComponentsLayoutComboBox(QTreeWidgetItem* item, const QStringList& names)
{
    auto* combo = new QComboBox;
    combo->addItems(names);
    // Looks for the item's present text by an exact, case-sensitive match; if no name fits, the
    // index is -1 and the combo box shows no choice.
    combo->setCurrentIndex(combo->findData(item->text(1), Qt::DisplayRole, Qt::MatchExactly | Qt::MatchCaseSensitive));
    // The tree takes ownership of the widget, which is why it is created without a parent.
    ui->treeLayout->setItemWidget(item, 1, combo);
    return combo;
}

void CVCCreateChart::SetComponentsLayoutComboBoxBarcode(QTreeWidgetItem* item)
{
    connect(SetComponentsLayoutComboBox(item, m_model->GetBarcodeNames()),
            qOverload<int>(&QComboBox::currentIndexChanged), this, &CVCCreateChart::comboBarcodeCurrentIndexChanged);
}

void CVCCreateChart::SetComponentsLayoutComboBoxPageSize(QTreeWidgetItem* item)
{
    connect(SetComponentsLayoutComboBox(item, m_model->GetPageSizeNames()),
            qOverload<int>(&QComboBox::currentIndexChanged), this, &CVCCreateChart::comboPageSizeCurrentIndexChanged);
}

// The page's width and height are edited only for page sizes that have a range.
void CVCCreateChart::SetComponentsLayoutSpinBoxPageSizeWidth(QTreeWidgetItem* item)
{
    const tChartData* page = CurrentPageData();
    // A maximum below 1 means that the page size fixes its width, so no editor opens.
    // comboPageSizeCurrentIndexChanged then takes the minimum as the fixed width.
    if (!page || m_model->GetPageSizeWidthMax(page->PageSize) < 1)
        return;
    // The limits come in 0.01 mm and are converted to the shown unit. Acting on editingFinished
    // means the page changes when the input is complete and not at each key press.
    connect(SetComponentsLayoutSpinBox(item, ConvertUnitDataFromMM(m_unit, m_model->GetPageSizeWidthMin(page->PageSize)),
                                       ConvertUnitDataFromMM(m_unit, m_model->GetPageSizeWidthMax(page->PageSize))),
            &QDoubleSpinBox::editingFinished, this, &CVCCreateChart::spinPageSizeWidthEditingFinished);
}

void CVCCreateChart::SetComponentsLayoutSpinBoxPageSizeHeight(QTreeWidgetItem* item)
{
    const tChartData* page = CurrentPageData();
    // The height is tested apart from the width, so a page size may fix one of them and leave the
    // other open.
    if (!page || m_model->GetPageSizeHeightMax(page->PageSize) < 1)
        return;
    connect(SetComponentsLayoutSpinBox(item, ConvertUnitDataFromMM(m_unit, m_model->GetPageSizeHeightMin(page->PageSize)),
                                       ConvertUnitDataFromMM(m_unit, m_model->GetPageSizeHeightMax(page->PageSize))),
            &QDoubleSpinBox::editingFinished, this, &CVCCreateChart::spinPageSizeHeightEditingFinished);
}

void CVCCreateChart::SetComponentsLayoutInput(QTreeWidgetItem* item)
{
    // The charts on the other tabs are shown but not edited here, so their items get no editor.
    if (m_currentTab != 0 || !item)
        return;
    const tChartData* page = CurrentPageData();
    if (!page)
        return;
    const int key = KeyOf(item);
    switch (key) {
    case KeyBarcode:
        SetComponentsLayoutComboBoxBarcode(item);
        break;
    case KeyPageSize:
        SetComponentsLayoutComboBoxPageSize(item);
        break;
    case KeyPageWidth:
        SetComponentsLayoutSpinBoxPageSizeWidth(item);
        break;
    case KeyPageHeight:
        SetComponentsLayoutSpinBoxPageSizeHeight(item);
        break;
    case KeyLeftTopX:
        connect(SetComponentsLayoutSpinBox(item, ConvertUnitDataFromMM(m_unit, m_model->GetLeftTopXMin()),
                                           ConvertUnitDataFromMM(m_unit, m_model->GetLeftTopXMax())),
                &QDoubleSpinBox::editingFinished, this, &CVCCreateChart::spinLeftTopXEditingFinished);
        break;
    case KeyLeftTopY:
        connect(SetComponentsLayoutSpinBox(item, ConvertUnitDataFromMM(m_unit, m_model->GetLeftTopYMin()),
                                           ConvertUnitDataFromMM(m_unit, m_model->GetLeftTopYMax())),
                &QDoubleSpinBox::editingFinished, this, &CVCCreateChart::spinLeftTopYEditingFinished);
        break;
    case KeyRows:
        // Integer limits pick the overload that gives a QSpinBox; the lengths pass double and get
        // a QDoubleSpinBox. The type of the limits must therefore match the signal connected
        // below.
        connect(SetComponentsLayoutSpinBox(item, m_model->GetPatchCountRowMin(), m_model->GetPatchCountRowMax()),
                &QSpinBox::editingFinished, this, &CVCCreateChart::spinPatchCountRowEditingFinished);
        break;
    case KeyColumns:
        connect(SetComponentsLayoutSpinBox(item, m_model->GetPatchCountColumnMin(), m_model->GetPatchCountColumnMax()),
                &QSpinBox::editingFinished, this, &CVCCreateChart::spinPatchCountColumnEditingFinished);
        break;
    // Width and height share their range, so they differ only in the handler, which has to know
    // the axis to store the value on.
    case KeyPatchWidth:
    case KeyPatchHeight:
        connect(SetComponentsLayoutSpinBox(item, ConvertUnitDataFromMM(m_unit, kPatchSizeMin),
                                           ConvertUnitDataFromMM(m_unit, kPatchSizeMax)),
                &QDoubleSpinBox::editingFinished, this,
                key == KeyPatchWidth ? &CVCCreateChart::spinPatchSizeWidthEditingFinished
                                     : &CVCCreateChart::spinPatchSizeHeightEditingFinished);
        break;
    case KeyGapWidth:
    case KeyGapHeight:
        connect(SetComponentsLayoutSpinBox(item, ConvertUnitDataFromMM(m_unit, kPatchGapMin),
                                           ConvertUnitDataFromMM(m_unit, kPatchGapMax)),
                &QDoubleSpinBox::editingFinished, this,
                key == KeyGapWidth ? &CVCCreateChart::spinPatchGapWidthEditingFinished
                                   : &CVCCreateChart::spinPatchGapHeightEditingFinished);
        break;
    // Group items, the page count, the patch number and the area items themselves end here and
    // stay plain text.
    default:
        break;
    }
}

QDoubleSpinBox* CVCCreateChart::SetComponentsLayoutSpinBox(QTreeWidgetItem* item, double minimum, double maximum)
{
    return LayoutTree().OpenLengthEditor(item, minimum, maximum, 150);
}

QSpinBox* CVCCreateChart::SetComponentsLayoutSpinBox(QTreeWidgetItem* item, int minimum, int maximum)
{
    return LayoutTree().OpenCountEditor(item, minimum, maximum);
}

// --- edits -----------------------------------------------------------------

int CVCCreateChart::FinishedLength(int minimum, int maximum)
{
    // The limits are in 0.01 mm, unlike those given to the editor, which are in the shown unit.
    // The callers take a negative result as nothing to apply.
    return LayoutTree().FinishedLength(minimum, maximum);
}

int CVCCreateChart::FinishedCount()
{
    return LayoutTree().FinishedCount();
}

void CVCCreateChart::comboPageSizeCurrentIndexChanged(int index)
{
    QTreeWidgetItem* item = ui->treeLayout->currentItem();
    auto* combo = item ? qobject_cast<QComboBox*>(ui->treeLayout->itemWidget(item, 1)) : nullptr;
    tChartData* page = CurrentPageData();
    // Returns when the choice equals what the item already shows, and when the combo box has no
    // choice at all.
    if (!combo || !page || index < 0 || combo->currentText() == item->text(1))
        return;
    // The index is stored as the page size itself, so GetPageSizeNames must list the names in the
    // order of the numbers that GetPageSizeName takes.
    page->PageSize = index;
    // A maximum of 0 marks a fixed width, which is then held by the minimum. A size with a range
    // keeps the page's present width as the starting value.
    if (m_model->GetPageSizeWidthMax(index) == 0)
        page->Width = m_model->GetPageSizeWidthMin(index);
    if (m_model->GetPageSizeHeightMax(index) == 0)
        page->Height = m_model->GetPageSizeHeightMin(index);
    // The item's text must follow the stored size, as the test above compares the next choice with
    // it.
    item->setText(1, combo->currentText());
    SetComponentsLayoutText(item->child(0), page->Width);
    SetComponentsLayoutText(item->child(1), page->Height);
    // Changes of the paper pass true here, changes inside a patch area pass false.
    DisplayDataChartView(true);
    SetComponentsDialogButtonEnabled();
}

void CVCCreateChart::spinPageSizeWidthEditingFinished()
{
    tChartData* page = CurrentPageData();
    if (!page)
        return;
    const int value = FinishedLength(m_model->GetPageSizeWidthMin(page->PageSize), m_model->GetPageSizeWidthMax(page->PageSize));
    // A negative result leaves the page, the text and the canvas untouched.
    if (value < 0)
        return;
    page->Width = value;
    SetComponentsLayoutText(ui->treeLayout->currentItem(), value);
    DisplayDataChartView(true);
    SetComponentsDialogButtonEnabled();
}

void CVCCreateChart::spinPageSizeHeightEditingFinished()
{
    tChartData* page = CurrentPageData();
    if (!page)
        return;
    const int value =
        FinishedLength(m_model->GetPageSizeHeightMin(page->PageSize), m_model->GetPageSizeHeightMax(page->PageSize));
    if (value < 0)
        return;
    page->Height = value;
    SetComponentsLayoutText(ui->treeLayout->currentItem(), value);
    DisplayDataChartView(true);
    SetComponentsDialogButtonEnabled();
}

void CVCCreateChart::spinLeftTopXEditingFinished()
{
    tChartData::tPatchArea* area = SelectedArea();
    // With no area selected the value becomes -1, so a missing area and an input without effect
    // leave by the same return below.
    const int value = area ? FinishedLength(m_model->GetLeftTopXMin(), m_model->GetLeftTopXMax()) : -1;
    if (value < 0)
        return;
    area->LeftTopX = value;
    SetComponentsLayoutText(ui->treeLayout->currentItem(), value);
    DisplayDataChartView(false);
    SetComponentsDialogButtonEnabled();
}

void CVCCreateChart::spinLeftTopYEditingFinished()
{
    tChartData::tPatchArea* area = SelectedArea();
    const int value = area ? FinishedLength(m_model->GetLeftTopYMin(), m_model->GetLeftTopYMax()) : -1;
    if (value < 0)
        return;
    area->LeftTopY = value;
    SetComponentsLayoutText(ui->treeLayout->currentItem(), value);
    DisplayDataChartView(false);
    SetComponentsDialogButtonEnabled();
}

void CVCCreateChart::spinPatchCountRowEditingFinished()
{
    tChartData::tPatchArea* area = SelectedArea();
    const int value = area ? FinishedCount() : -1;
    if (value < 0)
        return;
    // The new count has to be stored before PatchCountChanged, which works out the total and the
    // item text from the area.
    area->Rows = value;
    PatchCountChanged();
}

void CVCCreateChart::spinPatchCountColumnEditingFinished()
{
    tChartData::tPatchArea* area = SelectedArea();
    const int value = area ? FinishedCount() : -1;
    if (value < 0)
        return;
    area->Columns = value;
    PatchCountChanged();
}

// Brings the patch list, table, canvas and QR code in line with new rows or columns. It relies on
// its callers: an area is selected, and the current item is that area's row or column item.
void CVCCreateChart::PatchCountChanged()
{
    tChartData::tPatchArea* area = SelectedArea();
    QTreeWidgetItem* item = ui->treeLayout->currentItem();
    item->setText(1, QString::number(KeyOf(item) == KeyRows ? area->Rows : area->Columns));
    // With 5 rows and 4 columns the total is 20. It must be set before ResetChartDataPatch and
    // SetComponentsPatchRow, which both bring their lengths to it.
    area->PatchCount = area->Rows * area->Columns;
    AreaItem(m_selectSlot)->child(ChildPatchCount)->child(2)->setText(1, QString::number(area->PatchCount));
    ResetChartDataPatch();
    SetComponentsPatchRow();
    RefreshPatchRows(true);
    // The size is worked out anew for the current page alone, as the edit touched no other page.
    if (m_chart.Barcode == 1)
        ResizeBarcode(GetCurrentPage());
    DisplayDataChartView(false);
    SetComponentsDialogButtonEnabled();
    // Undo commands name a patch by its index. After a change of rows or columns an index can
    // stand for another position or lie past the end, so the old steps are dropped.
    m_undoStack.clear();
}

// Cuts or fills the patch list at its end, so the remaining patches keep their index, ID and
// colour. Their place on the canvas can still move: index 5 is row 1, column 1 with 4 columns, but
// row 1, column 0 with 5.
void CVCCreateChart::ResetChartDataPatch()
{
    tChartData::tPatchArea* area = SelectedArea();
    if (!area)
        return;
    while (area->Patch.size() > area->PatchCount)
        area->Patch.removeLast();
    const float initial = m_model->GetColorSpaceInit(static_cast<unsigned>(m_colorSystem));
    // The number of colour values in use follows from the colour system, so 1 gives 3 values. The
    // clamp keeps the fill inside the Color array.
    const int used = std::clamp(m_colorSystem + 2, 0, PATCH_COLOR_VALUE_MAX);
    area->Patch.reserve(area->PatchCount);
    while (area->Patch.size() < area->PatchCount) {
        tPatch patch;
        // New patches draw their IDs from the same counter as automatic numbering and typed IDs.
        patch.ID = GetMaxID(m_nextID, PATCH_ID_LIMIT);
        std::fill(patch.Color, patch.Color + used, initial);
        area->Patch.append(patch);
    }
}

// Stores a typed size or step for one axis: width chooses the axis, size tells a patch size from a
// step. The callers have checked that an area is selected.
void CVCCreateChart::SetSizeAndStep(bool width, bool size, int value)
{
    tChartData::tPatchArea* area = SelectedArea();
    int& patch = width ? area->PatchWidth : area->PatchHeight;
    int& step = width ? area->PatchWidthGap : area->PatchHeightGap;
    // A size never exceeds its step: whichever was typed pulls the other.
    QTreeWidgetItem* areaItem = AreaItem(m_selectSlot);
    QTreeWidgetItem* other = nullptr;
    // The partner item is looked up only if its value was pulled along. A typed height of 12.00 mm
    // over a step of 10.00 mm moves the step to 12.00 too, shown in child 1 of the gap item.
    if (LayoutTreeEditor::SetSizeOrStep(patch, step, size, value))
        other = areaItem->child(size ? ChildPatchGap : ChildPatchSize)->child(width ? 0 : 1);
    SetComponentsLayoutText(ui->treeLayout->currentItem(), value);
    SetComponentsLayoutText(other, value);
    DisplayDataChartView(false);
    SetComponentsDialogButtonEnabled();
}

void CVCCreateChart::spinPatchSizeWidthEditingFinished()
{
    // Any size allowed here is also a valid step, since 600 to 3000 lies within 600 to 3200;
    // pulling the step up cannot take it out of its range.
    const int value = SelectedArea() ? FinishedLength(kPatchSizeMin, kPatchSizeMax) : -1;
    if (value >= 0)
        SetSizeAndStep(true, true, value);
}

void CVCCreateChart::spinPatchSizeHeightEditingFinished()
{
    const int value = SelectedArea() ? FinishedLength(kPatchSizeMin, kPatchSizeMax) : -1;
    if (value >= 0)
        SetSizeAndStep(false, true, value);
}

void CVCCreateChart::spinPatchGapWidthEditingFinished()
{
    // A step that pulls the size down is smaller than that size and at least 600, so the size
    // stays in its range as well.
    const int value = SelectedArea() ? FinishedLength(kPatchGapMin, kPatchGapMax) : -1;
    if (value >= 0)
        SetSizeAndStep(true, false, value);
}

void CVCCreateChart::spinPatchGapHeightEditingFinished()
{
    const int value = SelectedArea() ? FinishedLength(kPatchGapMin, kPatchGapMax) : -1;
    if (value >= 0)
        SetSizeAndStep(false, false, value);
}

void CVCCreateChart::comboBarcodeCurrentIndexChanged(int index)
{
    QTreeWidgetItem* item = ui->treeLayout->currentItem();
    auto* combo = item ? qobject_cast<QComboBox*>(ui->treeLayout->itemWidget(item, 1)) : nullptr;
    if (!combo)
        return;
    // A name without "_" may have a QR code, so this is the normal path; the rest of the method
    // deals with names that contain one.
    if (!m_chart.ChartName.contains(QLatin1Char('_'))) {
        if (combo->currentText() == item->text(1))
            return;
        if (index == 1 && !IsBarcodeNameAccepted()) {
            // The combo box goes back to what the chart has.
            const QSignalBlocker blocker(combo);
            // Signals are blocked because setting the index would otherwise run this handler a
            // second time.
            combo->setCurrentIndex(combo->findText(item->text(1)));
            return;
        }
        // The flag has to be stored first, as SetBarcode reads it to decide between drawing and
        // clearing.
        m_chart.Barcode = index == 1 ? 1 : 0;
        item->setText(1, combo->currentText());
        SetBarcode();
        SetComponentsDialogButtonEnabled();
        return;
    }
    if (m_chart.Barcode != 0) {
        // The end of the guard below, or a stored chart that has a QR code
        // although its name holds "_": either way text, pages and canvas
        // follow the flag, as on the normal path.
        const bool stored = m_chart.Barcode == 1;
        m_chart.Barcode = 0;
        item->setText(1, m_model->GetBarcodeNames().value(0));
        if (stored) {
            SetBarcode();
            SetComponentsDialogButtonEnabled();
        }
        return;
    }
    // A QR code cannot carry a chart name with "_".
    m_model->CheckError(201, 60, false);
    // The -1 marks the reset that follows. setCurrentIndex(0) calls this handler again at once;
    // there the flag is not 0, so it becomes 0, the text goes back to the first name, and no
    // second message appears.
    m_chart.Barcode = -1;
    combo->setCurrentIndex(0);
    if (m_chart.Barcode == -1)
        m_chart.Barcode = 0;  // the combo box was on "None" already
}

// Makes the pages and the canvas follow m_chart.Barcode. Each page of the current list is handled,
// because the flag belongs to the chart and not to one page.
void CVCCreateChart::SetBarcode()
{
    CVCChartGraphicsView* view = GetCurrentView();
    if (m_chart.Barcode == 1) {
        for (int p = 0; p < CurrentList().size(); ++p)
            SetBarcode(p);
        // The canvas shows one page, so it gets that page's coordinate, read after the loop has
        // gone over the pages.
        if (const tChartData* page = CurrentPageData())
            view->SetBarcode(page->BarcodeCoordinate);
    } else {
        for (int p = 0; p < CurrentList().size(); ++p)
            ClearBarcode(p);
        view->ResetBarcode();
    }
}
