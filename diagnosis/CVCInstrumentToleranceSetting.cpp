// The tolerance dialog of the instrument diagnosis.
#include "CVCInstrumentToleranceSetting.h"

#include "CModel.h"
#include "DecimalPointInput.h"
#include "DiagnosisFiles.h"
#include "DiagnosisNumbers.h"
#include "DiagnosisTables.h"
#include "ToleranceDefaults.h"
#include "Vocabulary.h"
#include "ui_InstrumentToleranceSettingDialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QTableWidget>

#include <cfloat>
#include <cmath>

namespace {

// Row 0 holds the titles and row r holds formula r - 1. Column 0 is the check box, column 1 the
// formula name, and tile t sits in column t + 2.
constexpr int Rows = 1 + DIAGNOSE_FORMULA_COUNT;
constexpr int FirstTileColumn = 2;
constexpr int Columns = FirstTileColumn + DIAGNOSE_TILE_COUNT;

} // namespace

CVCInstrumentToleranceSetting::CVCInstrumentToleranceSetting(CModel* model, QWidget* parent)
    : CVCDialog(parent, Qt::WindowFlags()), m_ui(new Ui_InstrumentToleranceSettingDialog), m_model(model)
{
    m_ui->setupUi(this);
    SetComponents();
}

CVCInstrumentToleranceSetting::~CVCInstrumentToleranceSetting()
{
    delete m_ui;
}

void CVCInstrumentToleranceSetting::SetComponents()
{
    SetComponentsDialogButton();
    connect(m_ui->pushOK, &QPushButton::clicked, this, &CVCInstrumentToleranceSetting::pushOKClicked);
    connect(m_ui->pushSetDefaultValue, &QPushButton::clicked, this,
            &CVCInstrumentToleranceSetting::pushSetDefaultValueClicked);
}

void CVCInstrumentToleranceSetting::SetComponentsDialogButton()
{
    auto* box = new QDialogButtonBox();
    box->addButton(m_ui->pushOK, QDialogButtonBox::AcceptRole);
    box->addButton(m_ui->cancelButton, QDialogButtonBox::RejectRole);
    m_ui->hLayoutFooter->addWidget(box);
}

// Works on m_records, a copy of the stored tolerances, so edits reach the store through OK and
// Cancel needs no undo.
int CVCInstrumentToleranceSetting::exec()
{
    // A store holding fewer than five items (only a damaged one does) shows
    // the default items with the tolerances it does hold.
    unsigned count = 0;
    tToleranceSetting* stored = nullptr;
    m_model->GetToleranceData(&count, &stored);
    // Clears what an earlier opening left behind, such as default values that were loaded and then
    // cancelled.
    for (auto& record : m_records)
        record = tToleranceSetting{};
    if (count < unsigned(DIAGNOSE_FORMULA_COUNT))
        GetDefaultToleranceValue(m_records, QString()); // states, formulas and tiles only
    // Laid over the defaults from the step above: with three stored items, records 0 to 2 come
    // from the store and 3 and 4 stay default. Items beyond the fifth are ignored.
    for (unsigned r = 0; r < count && r < unsigned(DIAGNOSE_FORMULA_COUNT); ++r)
        m_records[r] = stored[r];
    // The header step creates the cell items that the value step then writes to without a null
    // check, so this order must stay.
    DisplayTableToleranceHeader();
    DisplayTableToleranceValue();
    return QDialog::exec();
}

void CVCInstrumentToleranceSetting::DisplayTableToleranceHeader()
{
    QTableWidget* table = m_ui->tableTolerance;
    table->clear();
    table->setColumnCount(Columns);
    table->setRowCount(Rows);
    table->horizontalHeader()->hide();
    table->verticalHeader()->hide();
    int width = 0;
    for (int c = 0; c < Columns; ++c) {
        table->setColumnWidth(c, c == 0 ? 20 : 60);
        // The width is read back from the table because Qt may not grant the requested size. If it
        // does, 16 columns give 20 + 15 × 60 = 920.
        width += table->columnWidth(c);
    }
    int height = 0;
    for (int r = 0; r < Rows; ++r) {
        table->setRowHeight(r, r == 0 ? 50 : 25);
        height += table->rowHeight(r);
    }
    // Enabled without the editable flag, so titles and formula names cannot be changed. Check box
    // and tolerance cells keep the default flags and accept input.
    const Qt::ItemFlags header = Qt::ItemIsEnabled;
    for (int r = 0; r < Rows; ++r) {
        for (int c = 0; c < Columns; ++c) {
            auto* item = new QTableWidgetItem();
            if (r == 0 && c >= FirstTileColumn) {
                SetTileTitleItem(item, c - FirstTileColumn);
                item->setFlags(header);
            } else if (r == 0) {
                item->setText(c == 0 ? tr("Difference") : QString());
                item->setFlags(header);
            } else if (c == 1) {
                item->setText(GetDifferenceFormulaString(ColorDifferenceFormulaIndex(r - 1)));
                item->setTextAlignment(Qt::AlignCenter);
                item->setFlags(header);
            } else if (c == 0) {
                // Giving the item a check state is what makes Qt draw a check box in the cell.
                item->setCheckState(Qt::Unchecked);
            } else {
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            }
            table->setItem(r, c, item);
        }
    }
    table->setSpan(0, 0, 1, 2);
    FitRowTexts(table, 0);
    // Equal minimum and maximum sizes fix the table at its full extent; the 4 extra pixels leave
    // room beyond the cells.
    const QSize size(width + 4, height + 4); // both headers are hidden
    table->setMinimumSize(size);
    table->setMaximumSize(size);
}

void CVCInstrumentToleranceSetting::DisplayTableToleranceValue()
{
    QTableWidget* table = m_ui->tableTolerance;
    for (int r = 1; r < Rows; ++r) {
        const tToleranceSetting& record = m_records[r - 1];
        // A stored state other than Qt::Checked, including partially checked, is shown as
        // unchecked.
        table->item(r, 0)->setCheckState(Qt::CheckState(record.State == Qt::Checked ? Qt::Checked : Qt::Unchecked));
        for (int c = FirstTileColumn; c < Columns; ++c)
            table->item(r, c)->setText(DiagnosisNumberText(record.Entries[c - FirstTileColumn].Tolerance, 2));
    }
}

// Reads the table without changing m_records, so a rejected input leaves the records as they were.
// Tolerances are checked in unticked rows too, because UpdateToleranceData stores those as well.
FuncRetCode CVCInstrumentToleranceSetting::CheckInputData()
{
    QTableWidget* table = m_ui->tableTolerance;
    bool any = false;
    for (int r = 1; r < Rows && !any; ++r)
        any = table->item(r, 0)->checkState() == Qt::Checked;
    if (!any) {
        m_model->CheckError(ErrorNoItem, 38, false);
        return ErrorNoItem;
    }
    for (int r = 1; r < Rows; ++r) {
        for (int c = FirstTileColumn; c < Columns; ++c) {
            bool ok = false;
            // A decimal comma reads as the point the table shows.
            const double value = ReadDecimalNumber(table->item(r, c)->text(), &ok);
            // The negated comparisons also reject NaN. The FLT_MAX test comes first so that the
            // cast to float stays in range, and the sign is tested after the cast because a tiny
            // value such as 1e-60 is positive as a double but becomes 0 as a float.
            if (!ok || !(std::fabs(value) <= double(FLT_MAX)) || !(float(value) > 0.0f)) {
                m_model->CheckError(ErrorToleranceValue, 37, false);
                return ErrorToleranceValue;
            }
        }
    }
    return 0;
}

// Converts the text without looking for errors, so CheckInputData must have passed first. What
// gets stored is the number as written in the cell, including any rounding from when it was
// displayed.
void CVCInstrumentToleranceSetting::UpdateToleranceData()
{
    QTableWidget* table = m_ui->tableTolerance;
    for (int r = 1; r < Rows; ++r) {
        tToleranceSetting& record = m_records[r - 1];
        record.State = int(table->item(r, 0)->checkState());
        for (int c = FirstTileColumn; c < Columns; ++c)
            record.Entries[c - FirstTileColumn].Tolerance = float(ReadDecimalNumber(table->item(r, c)->text()));
    }
}

void CVCInstrumentToleranceSetting::pushOKClicked()
{
    // The dialog stays open with the user's entries in place, so they can be corrected.
    if (FuncFailed(CheckInputData()))
        return;
    UpdateToleranceData();
    // A failed write is reported; the store keeps the tolerances for this session all the same.
    m_model->CheckError(m_model->SetToleranceData(DIAGNOSE_FORMULA_COUNT, m_records), 2, false);
    // Closes with 1 even if the write failed, since the new tolerances are in effect for the
    // session.
    done(1);
}

// Replaces the tolerances and ticks in m_records and in the table, including unsaved edits. The
// store is untouched until OK is pressed.
void CVCInstrumentToleranceSetting::pushSetDefaultValueClicked()
{
    // Without the file beside the program the program's own default table
    // applies, as at the window's first opening; a damaged file gives that
    // table too and names itself.
    const ToleranceFileStatus status = GetDefaultToleranceValue(m_records);
    if (status == ToleranceFileMissing)
        SetShippedToleranceValue(m_records);
    else if (status == ToleranceFileDamaged)
        ReportDamagedToleranceFile(this, GetDefaultToleranceFilePath());
    DisplayTableToleranceValue();
}
