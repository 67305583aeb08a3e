// The standard-value dialog of the instrument diagnosis.
#include "CVCInstrumentStandardValueSetting.h"

#include "CModel.h"
#include "CVCInstrumentTileMeasurement.h"
#include "DecimalPointInput.h"
#include "DiagnosisEvaluation.h"
#include "DiagnosisFiles.h"
#include "DiagnosisNumbers.h"
#include "DiagnosisTables.h"
#include "StandardValueFile.h"
#include "TextLines.h"
#include "Vocabulary.h"
#include "ui_InstrumentStandardValueSettingDialog.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QTableWidget>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

// Row 0 carries the tile titles and column 0 the Lab names, so cell (r, c) belongs to Lab[r - 1]
// of record c - 1. With 14 tiles this gives 15 columns.
constexpr int Rows = 1 + DIAGNOSE_LAB_COUNT;
constexpr int Columns = 1 + DIAGNOSE_TILE_COUNT;

} // namespace

// The stored set, a tile measurement or an imported file fills m_records and m_info; the table
// shows the Lab part, and OK or export reads the table back before passing both on. The tile
// dialog is a child of this one and is deleted with it by Qt, while m_ui has no parent and is
// deleted in the destructor. setupUi must come before SetComponents, which uses the widgets it
// creates.
CVCInstrumentStandardValueSetting::CVCInstrumentStandardValueSetting(CModel* model, QWidget* parent)
    : CVCDialog(parent, Qt::WindowFlags()), m_ui(new Ui_InstrumentStandardValueSettingDialog), m_model(model)
{
    m_ui->setupUi(this);
    m_tileDialog = new CVCInstrumentTileMeasurement(model, this);
    SetComponents();
}

CVCInstrumentStandardValueSetting::~CVCInstrumentStandardValueSetting()
{
    delete m_ui;
}

void CVCInstrumentStandardValueSetting::SetComponents()
{
    SetComponentsDialogButton();
    connect(m_ui->pushImport, &QPushButton::clicked, this, &CVCInstrumentStandardValueSetting::pushImportClicked);
    connect(m_ui->pushMeasurement, &QPushButton::clicked, this,
            &CVCInstrumentStandardValueSetting::pushMeasurementClicked);
    connect(m_ui->pushExport, &QPushButton::clicked, this, &CVCInstrumentStandardValueSetting::pushExportClicked);
    connect(m_ui->pushOK, &QPushButton::clicked, this, &CVCInstrumentStandardValueSetting::pushOKClicked);
    // toggled fires on a change of state only, so each button follows its radio button from the
    // first change on.
    connect(m_ui->radioFile, &QRadioButton::toggled, m_ui->pushImport, &QWidget::setEnabled);
    connect(m_ui->radioMeasurement, &QRadioButton::toggled, m_ui->pushMeasurement, &QWidget::setEnabled);
}

// The box arranges the three buttons in the order the platform expects for their roles and becomes
// their parent. Its accepted signal is not connected here: OK closes the dialog through
// pushOKClicked, after the values were checked.
void CVCInstrumentStandardValueSetting::SetComponentsDialogButton()
{
    auto* box = new QDialogButtonBox();
    box->addButton(m_ui->pushOK, QDialogButtonBox::AcceptRole);
    box->addButton(m_ui->cancelButton, QDialogButtonBox::RejectRole);
    box->addButton(m_ui->pushExport, QDialogButtonBox::ResetRole);
    m_ui->hLayoutFooter->addWidget(box);
}

int CVCInstrumentStandardValueSetting::exec()
{
    m_ui->radioFile->setChecked(true);
    // Creates the cell items that DisplayTableStandardValue writes to, so it has to come first. It
    // also clears what an earlier opening left in the table.
    DisplayTableStandardHeader();
    m_info = m_model->GetInstrumentStandardInfo();
    // Fewer than 14 stored records (only a damaged store holds them) count as none.
    unsigned count = 0;
    tInstrumentStandardData* stored = nullptr;
    m_model->GetStandardData(&count, &stored);
    if (stored && count >= unsigned(DIAGNOSE_TILE_COUNT)) {
        // The dialog works on its own copy, so an import or a measurement followed by Cancel
        // leaves the stored values alone.
        std::copy(stored, stored + DIAGNOSE_TILE_COUNT, m_records);
        DisplayTableStandardValue();
    }
    return QDialog::exec();
}

void CVCInstrumentStandardValueSetting::DisplayTableStandardHeader()
{
    QTableWidget* table = m_ui->tableStandardValue;
    // Deletes the old items but keeps the row and column counts, which are set again below.
    table->clear();
    table->setColumnCount(Columns);
    table->setRowCount(Rows);
    table->horizontalHeader()->hide();
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    // The sizes are summed to fix the table at exactly its content: 15 columns of 60 pixels make
    // 900, and 904 with the margin of 4.
    int width = 0;
    for (int c = 0; c < Columns; ++c) {
        table->setColumnWidth(c, 60);
        width += 60;
    }
    int height = 0;
    for (int r = 0; r < Rows; ++r) {
        table->setRowHeight(r, r == 0 ? 50 : 25);
        height += table->rowHeight(r);
    }
    for (int r = 0; r < Rows; ++r) {
        for (int c = 0; c < Columns; ++c) {
            auto* item = new QTableWidgetItem();
            if (r == 0 && c == 0) {
                item->setText(tr("Standard"));
            } else if (r == 0) {
                SetTileTitleItem(item, c - 1);
            } else if (c == 0) {
                item->setText(GetColorLabString(ColorLabIndex(r - 1)));
                item->setTextAlignment(Qt::AlignCenter);
            } else {
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            }
            // The table takes ownership of the item and would delete one already in that cell.
            table->setItem(r, c, item);
        }
    }
    FitRowTexts(table, 0);
    const QSize size(width + 4, height + 4); // both headers are hidden
    table->setMinimumSize(size);
    table->setMaximumSize(size);
}

// Needs the items made by DisplayTableStandardHeader, as item() gives null for an empty cell.
// UpdateStandardData reads these texts back, so what is shown here is also what OK and export
// carry on.
void CVCInstrumentStandardValueSetting::DisplayTableStandardValue()
{
    QTableWidget* table = m_ui->tableStandardValue;
    for (int r = 1; r < Rows; ++r)
        for (int c = 1; c < Columns; ++c)
            table->item(r, c)->setText(DiagnosisNumberText(m_records[c - 1].Lab[r - 1], 2));
}

// Stops at the first bad cell, so a table with several of them raises one message. The callers
// give up on failure before anything is read back, stored or written.
FuncRetCode CVCInstrumentStandardValueSetting::CheckInputData()
{
    QTableWidget* table = m_ui->tableStandardValue;
    for (int r = 1; r < Rows; ++r) {
        for (int c = 1; c < Columns; ++c) {
            bool ok = false;
            // A decimal comma reads as the point the table shows.
            const double value = ReadDecimalNumber(table->item(r, c)->text(), &ok);
            // Written as a negated <= so that NaN, which fails every comparison, is refused along
            // with infinity. The limit keeps the later conversion to float in range: 1e39 is a
            // valid double but lies above the float maximum of about 3.4e38.
            if (!ok || !(std::fabs(value) <= double(FLT_MAX))) {
                m_model->CheckError(ErrorStandardValue, 37, false);
                return ErrorStandardValue;
            }
        }
    }
    return 0;
}

// Reads without an ok flag and narrows to float, so CheckInputData must have passed first. Only
// Lab is replaced; the spectrum stays as the measurement, the file or the store gave it.
void CVCInstrumentStandardValueSetting::UpdateStandardData()
{
    QTableWidget* table = m_ui->tableStandardValue;
    for (int c = 1; c < Columns; ++c)
        for (int r = 1; r < Rows; ++r)
            m_records[c - 1].Lab[r - 1] = float(ReadDecimalNumber(table->item(r, c)->text()));
}

void CVCInstrumentStandardValueSetting::pushOKClicked()
{
    if (FuncFailed(CheckInputData()))
        return;
    UpdateStandardData();
    // A failed write is reported; the store keeps the values for this session all the same.
    FuncRetCode result = m_model->SetStandardData(DIAGNOSE_TILE_COUNT, m_records);
    // Runs even when the records could not be written. The first failure wins: this code counts
    // only if the one before was a success, so a single message covers both writes.
    const FuncRetCode info = m_model->SetInstrumentStandardInfo(m_info);
    if (FuncSucceeded(result))
        result = info;
    m_model->CheckError(result, 2, false);
    // 1 is the answer on which CVCInstrumentTest loads the standard values again.
    done(1);
}

void CVCInstrumentStandardValueSetting::pushMeasurementClicked()
{
    // Remembered because the status before the measurement is put back whether the tile dialog was
    // accepted or cancelled.
    const CModel::APP_STATUS previous = m_model->GetAppStatus();
    m_model->UpdateAppStatus(CModel::APP_STATUS_TILE_MEASURE);
    const int answer = m_tileDialog->exec();
    if (answer == 1) {
        GetTileMeasurementData();
        // The origin is replaced together with the values, so that OK and export never pair new
        // readings with the old serial number and date.
        m_info.Device = 0;
        m_info.Serial = ConnectedInstrumentSerial(m_model);
        // MM is the month and mm the minute; hh without an AM/PM mark runs from 00 to 23. The text
        // is 16 characters long.
        m_info.Date = QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd hh:mm"));
        DisplayMeasurementInfo();
        DisplayTableStandardValue();
    }
    m_model->UpdateAppStatus(previous);
}

// Meant for after the tile dialog has answered 1. The results stay with that dialog; spectrum and
// Lab are copied together so that both come from the same measurement.
void CVCInstrumentStandardValueSetting::GetTileMeasurementData()
{
    tInstrumentMeasurementResult* results = nullptr;
    m_tileDialog->GetMeasurementData(&results);
    for (int k = 0; k < DIAGNOSE_TILE_COUNT; ++k) {
        std::copy(results[k].MeasuredSpectrum, results[k].MeasuredSpectrum + DIAGNOSE_SPECTRUM_COUNT,
                  m_records[k].Spectrum);
        std::copy(results[k].MeasuredLab, results[k].MeasuredLab + DIAGNOSE_LAB_COUNT, m_records[k].Lab);
    }
}

void CVCInstrumentStandardValueSetting::DisplayMeasurementInfo()
{
    // The arg call with several strings fills the places in one pass, so a percent sign in the
    // serial number is not taken for another place marker.
    m_ui->labelMeasurementInfo->setText(QStringLiteral("%1%2%3%4%5")
                                            .arg(GetMeasureDeviceName(unsigned(m_info.Device)), QStringLiteral(" "),
                                                 m_info.Serial, QStringLiteral(" "), m_info.Date));
}

void CVCInstrumentStandardValueSetting::pushImportClicked()
{
    ImportStandardFile();
}

void CVCInstrumentStandardValueSetting::ImportStandardFile()
{
    const QString path = QFileDialog::getOpenFileName(this, tr("Open"), DiagnosisStartFolder(m_model),
                                                      tr("cgats txt File (*.txt)"));
    if (path.isEmpty())
        return;
    // Set before the file is read, so the chosen folder is remembered even if the file is then
    // rejected. Export does it the other way round.
    m_model->SetSavePath(FolderOfPath(path));
    ImportStandardData(path);
}

FuncRetCode CVCInstrumentStandardValueSetting::ImportStandardData(const QString& path)
{
    QByteArray bytes;
    // The parser runs only on a file that was read within the size limit. It receives the records
    // and the info together, so values and origin come from the same file.
    if (!ReadBoundedFile(path, STANDARD_VALUE_FILE_MAX_BYTES, bytes)
        || !ParseStandardValueFile(bytes, m_records, m_info)) {
        m_model->CheckError(ErrorStandardFile, 36, false);
        return ErrorStandardFile;
    }
    DisplayTableStandardValue();
    return 0;
}

// Takes the same check and read-back as OK, but leaves the model's stored values untouched.
void CVCInstrumentStandardValueSetting::pushExportClicked()
{
    if (FuncFailed(CheckInputData()))
        return;
    UpdateStandardData();
    ExportStandardFile();
}

FuncRetCode CVCInstrumentStandardValueSetting::ExportStandardFile()
{
    const QString path = QFileDialog::getSaveFileName(
        this, tr("Save"), DiagnosisStartFolder(m_model) + QStringLiteral("/standardValue.txt"),
        tr("cgats txt File (*.txt)"));
    // A cancelled file dialog returns 0 like a finished export, so the result does not tell the
    // two apart.
    if (path.isEmpty())
        return 0;
    return ExportStandardData(path);
}

FuncRetCode CVCInstrumentStandardValueSetting::ExportStandardData(const QString& path)
{
    const QByteArray text = ComposeStandardValueFile(m_records, m_info, QDateTime::currentDateTime(),
                                                     m_model->GetIlluminantDataList());
    // The model and the error code go along with the call, so no second message is raised here.
    if (!WriteFileAtomically(m_model, ErrorStandardFile, path, text)) {
        return ErrorStandardFile; // the save folder stays as it was
    }
    m_model->SetSavePath(FolderOfPath(path));
    return 0;
}

// Hands out the dialog's own array, not a copy: the caller must not free it, and a later import or
// measurement changes what it points to.
void CVCInstrumentStandardValueSetting::GetStandardData(tInstrumentStandardData** out)
{
    *out = m_records;
}

void CVCInstrumentStandardValueSetting::UpdateAppStatus(int status)
{
    m_model->UpdateAppStatus(CModel::APP_STATUS(status));
}
