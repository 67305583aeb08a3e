// The designer's patch table: rows and cell editors, applying patch changes, automatic IDs, copy and paste.
#include "CVCCreateChart.h"

#include "CModel.h"
#include "CVCEditChartGraphicsView.h"
#include "DecimalPointInput.h"
#include "UndoCommandPatch.h"
#include "common/RecordHelpers.h"
#include "ui_CreateChartDialog.h"

#include <QApplication>
#include <QClipboard>
#include <QDockWidget>
#include <QHeaderView>
#include <QDoubleSpinBox>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTableWidget>
#include <QTreeWidget>

#include <algorithm>

namespace {
// Column 0 is the ID and columns from 1 on are colour values. The two negative numbers are no
// table columns: they tell SetPatch to take several fields of a patch at once.
constexpr int kColumnID = 0;
constexpr int kColumnIDAndValues = -2;
constexpr int kColumnValues = -1;
constexpr const char* kEditorRow = "patchRow";       // the cell a table editor edits
constexpr const char* kEditorColumn = "patchColumn";

// Number of colour values in use, held within the Color array. A colour system of 1 gives 3
// values; with the ID that makes the 4 table columns set in SetComponentsPatch.
int UsedValues(int colorSystem)
{
    return std::clamp(colorSystem + 2, 0, PATCH_COLOR_VALUE_MAX);
}

// Gives the one text form of a colour value. CommitPatchEditor compares such texts to detect a
// change, so table and comparison must both use it.
QString ValueText(float value)
{
    return QString::number(static_cast<double>(value), 'f', 2);
}
} // namespace

void CVCCreateChart::SetComponentsPatch()
{
    ui->tablePatch->installEventFilter(this);
    ui->tablePatch->setColumnCount(m_colorSystem + 3);
    QStringList titles = m_model->GetColorSpaceTitles(static_cast<unsigned>(m_colorSystem));
    // When the colour space has no titles, the channel names from the settings stand in, as far as
    // there are both values in use and channels.
    if (titles.isEmpty()) {
        const QList<tSetting::Channel>& channels = m_model->GetSetting().Channels;
        for (int i = 0; i < UsedValues(m_colorSystem) && i < channels.size(); ++i)
            titles << channels.at(i).Name;
    }
    // The ID title is added last so that it leads both kinds of titles; column c then shows colour
    // value c - 1.
    titles.prepend(tr("ID"));
    ui->tablePatch->setHorizontalHeaderLabels(titles);
    // Wide enough for the largest value, "255.00", and the largest ID.
    QHeaderView* header = ui->tablePatch->horizontalHeader();
    const int needed = ui->tablePatch->fontMetrics().horizontalAdvance(QStringLiteral("9999.00")) + 12;
    // The columns are only widened; a larger default of the header is kept.
    header->setDefaultSectionSize(std::max(header->defaultSectionSize(), needed));
    // The unique connection keeps a repeated call of this method from attaching the handler twice.
    connect(ui->tablePatch, &QTableWidget::currentCellChanged, this, &CVCCreateChart::tablePatchCurrentCellChanged,
            Qt::UniqueConnection);
    connect(ui->tablePatch, &QTableWidget::cellClicked, this, &CVCCreateChart::tablePatchCellClicked,
            Qt::UniqueConnection);
}

void CVCCreateChart::SetComponentsPatchRow()
{
    // Takes the part before the slash, so a title extended by an earlier call goes back to its
    // base and the area names do not pile up.
    QString title = ui->dockPatch->windowTitle().section(QLatin1Char('/'), 0, 0);
    const tChartData::tPatchArea* area = SelectedArea();
    QTableWidget* table = ui->tablePatch;
    if (!area) {
        table->setRowCount(0);
        ui->dockPatch->setWindowTitle(title);
        return;
    }
    ui->dockPatch->setWindowTitle(title + QStringLiteral("/ ") + tr("Patch Area") + QLatin1Char(' ')
                                  + QString::number(m_selectSlot + 1));
    // Rows that stay keep their cells, so only added ones need new items: going from 12 to 20
    // patches creates cells for rows 12 to 19. With fewer patches the loop does not run.
    const int before = table->rowCount();
    table->setRowCount(area->PatchCount);
    for (int r = before; r < area->PatchCount; ++r) {
        for (int c = 0; c < table->columnCount(); ++c) {
            auto* cell = new QTableWidgetItem;
            // Qt's own cell editing is switched off because SetComponentsPatchInput places its own
            // editors, with ranges and undo.
            cell->setFlags(cell->flags() & ~Qt::ItemIsEditable);
            table->setItem(r, c, cell);
        }
    }
}

void CVCCreateChart::RefreshPatchRows(bool removeEditor)
{
    for (int r = 0; r < ui->tablePatch->rowCount(); ++r)
        DisplayDataPatch(GetCurrentPage(), m_selectSlot, r, removeEditor);
}

// Writes one patch into its table row. An open editor is either removed or set to the new value,
// as the caller asks. Indexes outside the chart are ignored.
void CVCCreateChart::DisplayDataPatch(int page, int slot, int row, bool removeEditor)
{
    if (slot < 0 || slot >= AreaSlots || page < 0 || page >= CurrentList().size())
        return;
    const tChartData::tPatchArea& area = CurrentList().at(page).PatchArea[slot];
    if (row < 0 || row >= area.Patch.size())
        return;
    const tPatch& patch = area.Patch.at(row);
    QTableWidget* table = ui->tablePatch;
    for (int c = 0; c < table->columnCount(); ++c) {
        QTableWidgetItem* cell = table->item(row, c);
        if (!cell)
            continue;
        // The text is set before the editor, so an editor that follows the value later compares as
        // unchanged and makes no undo step.
        cell->setText(c == 0 ? QString::number(patch.ID) : ValueText(patch.Color[c - 1]));
        QWidget* editor = table->cellWidget(row, c);
        if (!editor)
            continue;
        if (removeEditor) {
            table->removeCellWidget(row, c);
        } else if (auto* id = qobject_cast<QSpinBox*>(editor)) {
            // setValue does not emit editingFinished, so updating an open editor does not commit
            // it.
            id->setValue(patch.ID);
        } else if (auto* value = qobject_cast<QDoubleSpinBox*>(editor)) {
            value->setValue(static_cast<double>(patch.Color[c - 1]));
        }
    }
}

void CVCCreateChart::RemovePatchEditor(int row, int column)
{
    if (row >= 0 && column >= 0 && ui->tablePatch->cellWidget(row, column))
        ui->tablePatch->removeCellWidget(row, column);
}

void CVCCreateChart::CancelPatchEditor(QWidget* editor)
{
    // The property marks the editors made by SetComponentsPatchInput; other widgets are left
    // alone.
    if (!editor || !editor->property(kEditorRow).isValid())
        return;
    // Disconnected first: losing the focus as it goes must not apply it.
    disconnect(editor, nullptr, this, nullptr);
    editor->removeEventFilter(this);
    // The cell is read from the editor while it still exists, since removing it from the table
    // hands it over for deletion.
    const int row = editor->property(kEditorRow).toInt();
    const int column = editor->property(kEditorColumn).toInt();
    RemovePatchEditor(row, column);
    // Gives the keyboard back to the table. The typed value is dropped, and the cell still shows
    // the stored one.
    ui->tablePatch->setFocus(Qt::OtherFocusReason);
}

void CVCCreateChart::tablePatchCurrentCellChanged(int currentRow, int currentColumn, int previousRow,
                                                  int previousColumn)
{
    m_tableRow = currentRow;
    m_tableColumn = currentColumn;
    CVCChartGraphicsView* view = GetCurrentView();
    // The cell just left is committed before its editor is removed, or the typed value would be
    // lost with the widget.
    if (previousRow >= 0 && previousColumn >= 0) {
        CommitPatchEditor(ui->tablePatch->cellWidget(previousRow, previousColumn));
        RemovePatchEditor(previousRow, previousColumn);
        // While this flag is down, ClearPatch does nothing. Clearing the canvas selection can thus
        // not reset the table's current cell in the middle of its own change.
        m_canvasClear = false;
        emit view->ClearSelected();
        m_canvasClear = true;
    }
    if (currentRow >= 0 && currentColumn >= 0) {
        // A request to open an editor in the new cell as well. It holds for one change of cell, as
        // the flag is lowered at the end of this method.
        if (m_editorFollow)
            emit ui->tablePatch->cellClicked(currentRow, currentColumn);
        if (const tChartData::tPatchArea* area = SelectedArea()) {
            m_canvasSelection = false;
            // A table row is an index into the patch list, which runs row by row: with 4 columns,
            // index 9 is canvas row 2, column 1.
            emit view->SetSelected(CanvasAreaIndex(m_selectSlot), currentRow / area->Columns,
                                   currentRow % area->Columns);
            m_canvasSelection = true;
        }
    }
    m_editorFollow = false;
}

// Dropping the current cell runs tablePatchCurrentCellChanged, which also commits and removes an
// open editor.
void CVCCreateChart::ClearPatch()
{
    if (m_canvasClear)
        ui->tablePatch->setCurrentCell(-1, -1);
}

void CVCCreateChart::tablePatchCellClicked(int row, int column)
{
    if (row < 0 || column < 0)
        return;
    SetComponentsPatchInput(row, column);
}

void CVCCreateChart::SetComponentsPatchInput(int row, int column)
{
    QTableWidget* table = ui->tablePatch;
    // A cell that already has an editor keeps it, so a second click does not throw away what was
    // typed.
    if (m_currentTab != 0 || !table->item(row, column) || table->cellWidget(row, column))
        return;
    QAbstractSpinBox* editor = nullptr;
    if (column == 0) {
        auto* spin = new QSpinBox;
        // IDs start at 1, which leaves 0 free as the mark of an invalid patch in CreatePatch and
        // PastePatch.
        spin->setRange(1, PATCH_ID_LIMIT);
        spin->setValue(table->item(row, column)->text().toInt());
        connect(spin, &QSpinBox::editingFinished, this, &CVCCreateChart::spinIDEditingFinished);
        editor = spin;
    } else {
        auto* spin = new QDoubleSpinBox;
        // A colour value reads and is typed as the table shows it.
        UseDecimalPoint(spin);
        spin->setDecimals(2);
        spin->setSingleStep(0.01);
        // The range must be set before the value, because a spin box cuts the value to its range
        // and the default range ends at 99.99.
        spin->setRange(m_model->GetColorSpaceMin(static_cast<unsigned>(m_colorSystem)),
                       m_model->GetColorSpaceMax(static_cast<unsigned>(m_colorSystem)));
        spin->setValue(table->item(row, column)->text().toDouble());
        connect(spin, &QDoubleSpinBox::editingFinished, this, &CVCCreateChart::spinColorEditingFinished);
        editor = spin;
    }
    // The cell is kept on the editor itself, and it has to be there before the editor can lose the
    // focus and commit.
    editor->setProperty(kEditorRow, row);
    editor->setProperty(kEditorColumn, column);
    editor->selectAll();
    // The table takes ownership of the editor; removing the cell widget later also disposes of it.
    table->setCellWidget(row, column, editor);
    editor->setFocus(Qt::OtherFocusReason);
    editor->installEventFilter(this);
}

void CVCCreateChart::spinIDEditingFinished()
{
    // One handler serves whichever editor finished; the sender tells which cell is meant.
    CommitPatchEditor(qobject_cast<QWidget*>(sender()));
}

void CVCCreateChart::spinColorEditingFinished()
{
    CommitPatchEditor(qobject_cast<QWidget*>(sender()));
}

// Turns the value of an editor into an undo step, or does nothing if it is unchanged. The data
// itself is changed by SetPatch, when the pushed command reports back.
void CVCCreateChart::CommitPatchEditor(QWidget* editor)
{
    // The editor knows its cell: a Tab or a click may already have moved the
    // table's current cell on when the editor reports that it is finished.
    if (!editor)
        editor = ui->tablePatch->cellWidget(m_tableRow, m_tableColumn);
    if (!editor || !editor->property(kEditorRow).isValid())
        return;
    const int row = editor->property(kEditorRow).toInt();
    const int column = editor->property(kEditorColumn).toInt();
    QTableWidgetItem* cell = ui->tablePatch->item(row, column);
    const tChartData::tPatchArea* area = SelectedArea();
    if (!cell || !area || row < 0 || row >= area->Patch.size())
        return;
    // Only the edited field is filled in; the column passed with the command tells SetPatch which
    // field to take.
    tPatch patch;
    if (auto* id = qobject_cast<QSpinBox*>(editor)) {
        if (column != 0 || QString::number(id->value()) == cell->text())
            return;
        patch.ID = id->value();
    } else if (auto* value = qobject_cast<QDoubleSpinBox*>(editor)) {
        // Comparing the shown texts protects the stored precision: a stored 12.344 reads "12.34",
        // and leaving its editor untouched does not replace it by 12.34. It also makes a repeated
        // report of the same editor harmless.
        if (column < 1 || column > UsedValues(m_colorSystem) || ValueText(float(value->value())) == cell->text())
            return;
        patch.Color[column - 1] = static_cast<float>(value->value());
    } else {
        return;
    }
    // Pushing applies the change at once. With the flag down SetPatch does not select the row,
    // which would pull the current cell back while the user is moving on; a later undo does select
    // it.
    m_selectChangedRow = false;
    m_undoStack.push(CreateUndoCommand(GetCurrentPage(), m_selectSlot, row, column, area->Patch.at(row), patch));
    m_selectChangedRow = true;
}

// Commands have to be made here, because without this connection their changes would not reach the
// chart.
UndoCommandPatch* CVCCreateChart::CreateUndoCommand(int page, int slot, int index, int column, const tPatch& oldPatch,
                                                    const tPatch& newPatch)
{
    auto* command = new UndoCommandPatch(page, slot, index, column, oldPatch, newPatch);
    connect(command, &UndoCommandPatch::SetPatch, this, &CVCCreateChart::SetPatch);
    return command;
}

// Applies a change for new edits, undo and redo alike. Data is changed on any page, but the table
// and canvas are updated only if the patch is on display.
void CVCCreateChart::SetPatch(int pageNo, int areaNo, int rowNo, int columnNo, const CVCCreateChart::Patch& patch)
{
    QList<tChartData>& pages = CurrentList();
    if (pageNo < 0 || pageNo >= pages.size() || areaNo < 0 || areaNo >= AreaSlots)
        return;
    tChartData::tPatchArea& area = pages[pageNo].PatchArea[areaNo];
    // An area without columns is refused because the column count is a divisor below.
    if (rowNo < 0 || rowNo >= area.Patch.size() || area.Columns < 1)
        return;
    tPatch& target = area.Patch[rowNo];
    const int used = UsedValues(m_colorSystem);
    if (columnNo == kColumnID) {
        target.ID = patch.ID;
        SetMaxID(m_nextID, patch.ID, PATCH_ID_LIMIT);
    } else if (columnNo == kColumnIDAndValues) {
        target.ID = patch.ID;
        std::copy(patch.Color, patch.Color + used, target.Color);
        SetMaxID(m_nextID, patch.ID, PATCH_ID_LIMIT);
    } else if (columnNo < 0) {
        std::copy(patch.Color, patch.Color + used, target.Color);
    } else if (columnNo <= used) {
        // Column 3 writes colour value 2. Columns beyond the values in use are ignored.
        target.Color[columnNo - 1] = patch.Color[columnNo - 1];
    }

    if (pageNo == GetCurrentPage()) {
        if (areaNo == m_selectSlot) {
            // An open editor is kept and set to the new value, as the change may come from that
            // very editor.
            DisplayDataPatch(pageNo, areaNo, rowNo, false);
            if (m_selectChangedRow)
                ui->tablePatch->selectRow(rowNo);
        }
        tChartDefinitionData::PatchColor shown;
        shown.ID = target.ID;
        shown.Area = CanvasAreaIndex(areaNo);
        shown.Row = rowNo / area.Columns;
        shown.Column = rowNo % area.Columns;
        shown.ColorSpace = m_colorSystem;
        // Copied from the stored patch and not from the argument, which may carry a single value.
        std::copy(target.Color, target.Color + used, shown.ColorValue);
        emit GetCurrentView()->SetPatchColor(shown);
        if (columnNo == kColumnID)
            SetIDFontSize();
    }
    // This follows a change of one ID; pasted rows arrive with kColumnIDAndValues and do not
    // repeat it row by row.
    if (columnNo == kColumnID)
        SetComponentsDialogButtonEnabled();
}

void CVCCreateChart::pushColorClicked()
{
    SetComponentsDialogButtonEnabled();
    emit GetCurrentView()->SetDisplay(m_colorButtons[m_currentTab]->isChecked() ? 0 : 3);
}

void CVCCreateChart::pushIDClicked()
{
    if (QMessageBox::warning(this, QString(), tr("Do you want to assign ID automatically?"),
                             QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton)
        != QMessageBox::Yes)
        return;
    AutoFilingID();
    // The number of rows is the same as before, so open editors can stay and just take the new
    // IDs.
    RefreshPatchRows(false);
    DisplayDataChartView(false);
    SetComponentsDialogButtonEnabled();
    // Older steps hold the former IDs; undoing one would mix them into the new numbering.
    m_undoStack.clear();
}

void CVCCreateChart::pushLengthIDClicked()
{
    if (QMessageBox::warning(this, QString(), tr("Do you want to assign ID automatically?"),
                             QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton)
        != QMessageBox::Yes)
        return;
    AutoFilingIDVertical();
    RefreshPatchRows(false);
    DisplayDataChartView(false);
    SetComponentsDialogButtonEnabled();
    m_undoStack.clear();
}

namespace {
// The used slots of a page ordered top to bottom, then left to right; a slot
// that ties with an earlier one comes after it.
QList<int> SlotsInReadingOrder(const CVCCreateChart::tChartData& page)
{
    QList<int> order;
    for (int slot = 0; slot < CVCCreateChart::AreaSlots; ++slot) {
        const auto& area = page.PatchArea[slot];
        if (area.PatchCount <= 0)
            continue;
        // Finds the first slot that lies later on the page and inserts before it. With slot 0 at Y
        // 5000, slot 1 at Y 2000, X 6000 and slot 2 at Y 2000, X 1000, the order grows from 0 to
        // 1, 0 to 2, 1, 0.
        auto at = std::find_if(order.begin(), order.end(), [&](int other) {
            const auto& o = page.PatchArea[other];
            return o.LeftTopY > area.LeftTopY || (o.LeftTopY == area.LeftTopY && o.LeftTopX > area.LeftTopX);
        });
        order.insert(at, slot);
    }
    return order;
}
} // namespace

// Numbers the whole current list from 1, page after page, with one counter. Within an area it
// follows the patch list, which runs row by row.
void CVCCreateChart::AutoFilingID()
{
    m_nextID = 1;
    for (tChartData& page : CurrentList()) {
        for (int slot : SlotsInReadingOrder(page)) {
            for (tPatch& patch : page.PatchArea[slot].Patch) {
                patch.ID = GetMaxID(m_nextID, PATCH_ID_LIMIT);
                patch.Duplicated = false;
            }
        }
    }
}

void CVCCreateChart::AutoFilingIDVertical()
{
    m_nextID = 1;
    for (tChartData& page : CurrentList()) {
        for (int slot : SlotsInReadingOrder(page)) {
            tChartData::tPatchArea& area = page.PatchArea[slot];
            // Walks down each column before the next. In an area of 2 rows and 3 columns the
            // indexes come in the order 0, 3, 1, 4, 2, 5.
            for (int c = 0; c < area.Columns; ++c) {
                for (int r = 0; r < area.Rows; ++r) {
                    const int index = r * area.Columns + c;
                    if (index >= area.Patch.size())
                        continue;
                    area.Patch[index].ID = GetMaxID(m_nextID, PATCH_ID_LIMIT);
                    area.Patch[index].Duplicated = false;
                }
            }
        }
    }
}

// Finds the patch selected on the canvas of the first tab. The outputs may be written even when
// the result is false, so callers must use them only on true.
bool CVCCreateChart::SelectedCanvasPatch(int& slot, int& index) const
{
    auto* view = qobject_cast<CVCEditChartGraphicsView*>(ui->graphicsViewOriginal);
    const int page = GetCurrentPage();
    int areaNo = -1;
    int row = -1;
    int column = -1;
    if (!view || page < 0 || page >= CurrentList().size() || !view->GetSelectPatch(areaNo, row, column))
        return false;
    // The canvas numbers its areas differently from the slots, so its number has to be translated
    // before it can index PatchArea.
    slot = SlotOfCanvasArea(areaNo);
    if (slot < 0)
        return false;
    const tChartData::tPatchArea& area = CurrentList().at(page).PatchArea[slot];
    index = row * area.Columns + column;
    return index >= 0 && index < area.Patch.size();
}

void CVCCreateChart::pushCopyClicked()
{
    int slot = -1;
    int index = -1;
    if (!SelectedCanvasPatch(slot, index))
        return;
    m_copiedPatch = CurrentList().at(GetCurrentPage()).PatchArea[slot].Patch.at(index);
    // Tells listeners whether the copied patch has a valid ID.
    emit pushCopied(m_copiedPatch.ID > 0);
}

void CVCCreateChart::pushPasteClicked()
{
    int slot = -1;
    int index = -1;
    if (!SelectedCanvasPatch(slot, index))
        return;
    const tPatch& stored = CurrentList().at(GetCurrentPage()).PatchArea[slot].Patch.at(index);
    const int used = UsedValues(m_colorSystem);
    if (std::equal(stored.Color, stored.Color + used, m_copiedPatch.Color))
        return;  // the same colour: nothing to change, no undo step
    tPatch patch;
    std::copy(m_copiedPatch.Color, m_copiedPatch.Color + used, patch.Color);
    // kColumnValues leaves the ID of the target alone: copying on the canvas carries over the
    // colour, not the number.
    m_undoStack.push(CreateUndoCommand(GetCurrentPage(), slot, index, kColumnValues, stored, patch));
}

// Reads one pasted line, the ID first and then the values. An ID of 0 in the result means that the
// line was not valid.
CVCCreateChart::tPatch CVCCreateChart::CreatePatch(const QStringList& cells) const
{
    tPatch patch;
    const int used = UsedValues(m_colorSystem);
    if (cells.size() != ui->tablePatch->columnCount() || cells.size() != used + 1)
        return patch;
    const float minimum = m_model->GetColorSpaceMin(static_cast<unsigned>(m_colorSystem));
    const float maximum = m_model->GetColorSpaceMax(static_cast<unsigned>(m_colorSystem));
    for (int i = 1; i <= used; ++i) {
        const float value = float(ReadDecimalNumber(cells.at(i)));  // not a number reads as 0
        // Written as a negated range test so that a NaN, which fails both comparisons, is rejected
        // too.
        if (!(value >= minimum && value <= maximum))
            return tPatch();
        patch.Color[i - 1] = value;
    }
    bool ok = false;
    const int id = cells.at(0).trimmed().toInt(&ok, 10);
    // Checked last: a bad ID leaves 0 in the patch, even though its colours were fine.
    if (ok && id >= 1 && id <= PATCH_ID_LIMIT)
        patch.ID = id;
    return patch;
}

void CVCCreateChart::PastePatch()
{
    const tChartData::tPatchArea* area = SelectedArea();
    if (!area)
        return;
    const QString text = QApplication::clipboard()->text();
    // A line end of "\r\n" is split twice and leaves an empty piece, which the loop skips without
    // using up a row.
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\n|\r")));
    QTableWidget* table = ui->tablePatch;
    // Without a current row, which reads as -1, pasting starts at the top.
    int target = std::max(table->currentRow(), 0);
    const int rows = table->rowCount();
    // The commands are only collected here; the chart does not change until the group is pushed.
    QList<UndoCommandPatch*> commands;
    for (const QString& line : lines) {
        if (target >= rows)
            break;  // the rest does not fit the area
        if (line.isEmpty())
            continue;
        const tPatch patch = CreatePatch(line.split(QLatin1Char('\t')));
        // A bad line ends the paste with a message, but the lines read before it are still
        // applied.
        if (patch.ID == 0) {
            QMessageBox::warning(this, QString(), tr("Pasted Data is the error."), QMessageBox::Ok);
            break;
        }
        commands.append(CreateUndoCommand(GetCurrentPage(), m_selectSlot, target, kColumnIDAndValues,
                                          area->Patch.at(target), patch));
        ++target;
    }
    // The rows go in as one command, so a single undo takes back the whole paste.
    if (!commands.isEmpty())
        m_undoStack.push(new UndoCommandPatchs(commands, this));
    // The target stands one past the last pasted row: two lines pasted from row 3 leave it at 5,
    // and row 4 is selected.
    table->selectRow(target > 0 ? target - 1 : 0);
}
