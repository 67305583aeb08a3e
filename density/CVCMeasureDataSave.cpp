// The density data save dialog: lists of folders and printers, the file name, writing and uploading.
#include "CVCMeasureDataSave.h"

#include "ui_MeasureDataSaveDialog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QMessageBox>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

#include "CMeasureDataPrinterSave.h"
#include "CModel.h"
#include "CVCPrinterAdd.h"
#include "Paths.h"
#include "TextChecks.h"
#include "WindowHelpers.h"

namespace {

// The same limit of five serves both lists. UpdateButtons disables Add at five rows, and the add
// methods check it again because addPrinterInfo is also reached without the Add button.
constexpr int LIST_MAX = 5;
// The longest name part of a file: 255 bytes less the suffix.
constexpr int FILE_BASE_MAX = 250;

} // namespace

// Builds the widgets and connections only; both lists stay empty until one of the Initialize
// methods loads the settings, so one of them has to run before the dialog is used. The model
// pointer is kept but not deleted here.
CVCMeasureDataSave::CVCMeasureDataSave(CModel* model, QWidget* parent)
    : CVCDialog(parent, Qt::Dialog), m_ui(new Ui_MeasureDataSaveDialog), m_model(model)
{
    m_ui->setupUi(this);
    const QFont font = GetBasicFont();
    m_ui->groupSaveLocation->setFont(font);
    m_ui->groupFileName->setFont(font);
    // The pattern needs at least one character, so an emptied field is not acceptable input and
    // QLineEdit then sends no editingFinished. The shown file name can therefore lag behind the
    // field until pushSaveClicked builds it again.
    m_ui->editAddFileName->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[A-Za-z0-9]+")), m_ui->editAddFileName));
    // One line a row, the last column as wide as the list: a folder too long
    // for it loses its middle, never its last part, and shows whole in its
    // tooltip.
    m_ui->tableSaveList->setWordWrap(false);
    m_ui->tableSaveList->setTextElideMode(Qt::ElideMiddle);
    m_ui->tableSaveList->horizontalHeader()->setStretchLastSection(true);
    // The buttons come from the form and move into the box, which only arranges them by role. Save
    // and OK do their work through the clicked connections below.
    auto* box = new QDialogButtonBox;
    box->addButton(m_ui->okButton, QDialogButtonBox::ActionRole);
    box->addButton(m_ui->pushSave, QDialogButtonBox::AcceptRole);
    box->addButton(m_ui->cancelButton, QDialogButtonBox::RejectRole);
    m_ui->hLayoutFooter->addWidget(box);
    // One add dialog serves every registration. As a child of this dialog it is deleted with it.
    m_printerAdd = new CVCPrinterAdd(model, this);

    connect(m_ui->pushAdd, &QPushButton::clicked, this, &CVCMeasureDataSave::pushAddClicked);
    connect(m_ui->pushDelete, &QPushButton::clicked, this, &CVCMeasureDataSave::pushDeleteClicked);
    connect(m_ui->pushSave, &QPushButton::clicked, this, &CVCMeasureDataSave::pushSaveClicked);
    connect(m_ui->okButton, &QPushButton::clicked, this, &CVCMeasureDataSave::pushOkClicked);
    connect(m_ui->editPrintID, &QLineEdit::editingFinished, this, &CVCMeasureDataSave::editPrintIDEditingFinished);
    connect(m_ui->editAddFileName, &QLineEdit::editingFinished, this,
            &CVCMeasureDataSave::editAddFileNameEditingFinished);
    connect(m_ui->radioFolder, &QRadioButton::toggled, this, &CVCMeasureDataSave::setFolderInfo);
    // setPrinterInfo has two overloads, so the cast picks the one taking a bool; that one may also
    // open the add dialog.
    connect(m_ui->radioPrinter, &QRadioButton::toggled, this,
            static_cast<void (CVCMeasureDataSave::*)(bool)>(&CVCMeasureDataSave::setPrinterInfo));
}

CVCMeasureDataSave::~CVCMeasureDataSave()
{
    // The form object is no QObject and has to be deleted by hand; the widgets it points to belong
    // to the dialog and go with it.
    delete m_ui;
}

// The values are only kept here and reach an uploader when the next Save creates one. A negative
// transfer timeout, the initial state, leaves all three limits at the uploader's own values.
void CVCMeasureDataSave::SetUploadLimits(int transferTimeoutMs, int deadlineMs, qint64 replyMaxBytes)
{
    m_transferTimeoutMs = transferTimeoutMs;
    m_deadlineMs = deadlineMs;
    m_replyMaxBytes = replyMaxBytes;
}

// --- lists and views ------------------------------------------------------

void CVCMeasureDataSave::LoadSetting()
{
    // The record holds one index, for the kind stored with it; the other list starts at its first
    // entry. With SaveLocation 1 and SaveListIndex 3, the printer index becomes 3 and the folder
    // index 0.
    m_setting = m_model->GetAdjustDensitySaveSetting();
    m_selectFolder = 0;
    m_selectPrinter = 0;
    (m_setting.SaveLocation == 1 ? m_selectPrinter : m_selectFolder) = m_setting.SaveListIndex;
    BuildFolderList();
    BuildPrinterList();
}

// Empty slots are skipped, so an index counts listed folders and not slots. SaveInputData writes
// the folders from slot 0 on without gaps, which keeps the two equal after a round trip. With no
// folder stored, the default directory becomes the only entry, so the list is not empty after
// loading.
void CVCMeasureDataSave::BuildFolderList()
{
    m_folders.clear();
    for (const QString& folder : m_setting.Folders) {
        if (!folder.isEmpty()) {
            m_folders << folder;
        }
    }
    if (m_folders.isEmpty()) {
        m_folders << GetDefaultSaveDirectory();
    }
}

// A printer counts as registered when it has a name. Unlike the folders there is no default entry,
// so this list can stay empty, and SwitchView may then offer to add a printer.
void CVCMeasureDataSave::BuildPrinterList()
{
    m_printers.clear();
    for (const tPrinterSetting& printer : m_setting.Printers) {
        if (!printer.PrinterName.isEmpty()) {
            m_printers << printer;
        }
    }
}

void CVCMeasureDataSave::ShowFolderView()
{
    QTableWidget* table = m_ui->tableSaveList;
    // clear() also drops the header items, so the labels have to be set before their alignment;
    // the row count comes before the items because setItem needs an existing cell.
    table->clear();
    table->setColumnCount(1);
    table->setHorizontalHeaderLabels({ tr("Name") });
    table->horizontalHeaderItem(0)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    table->setRowCount(m_folders.size());
    for (int i = 0; i < m_folders.size(); ++i) {
        auto* item = new QTableWidgetItem(m_folders[i]);
        item->setToolTip(m_folders[i]);
        // Each row carries its index in m_folders. Selection and deletion go by this value through
        // CurrentListIndex and SelectRowOfIndex, not by the row number.
        item->setData(Qt::UserRole, i);
        table->setItem(i, 0, item);
    }
    m_shownKind = 0;
    SelectRowOfIndex(m_setting.SaveListIndex);
    UpdateButtons();
}

void CVCMeasureDataSave::ShowPrinterView()
{
    QTableWidget* table = m_ui->tableSaveList;
    table->clear();
    table->setColumnCount(3);
    table->setHorizontalHeaderLabels({ tr("Name"), QStringLiteral("IP"), tr("Port") });
    const int widths[3] = { 220, 120, 70 };
    for (int c = 0; c < 3; ++c) {
        table->horizontalHeaderItem(c)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        table->setColumnWidth(c, widths[c]);
    }
    table->setRowCount(m_printers.size());
    for (int i = 0; i < m_printers.size(); ++i) {
        auto* name = new QTableWidgetItem(m_printers[i].PrinterName);
        // Only the first column carries the index in m_printers, so lookups read column 0
        // whichever column is current.
        name->setData(Qt::UserRole, i);
        table->setItem(i, 0, name);
        table->setItem(i, 1, new QTableWidgetItem(m_printers[i].IPAddress));
        table->setItem(i, 2, new QTableWidgetItem(m_printers[i].Port));
    }
    m_shownKind = 1;
    SelectRowOfIndex(m_setting.SaveListIndex);
    UpdateButtons();
}

// Makes the row carrying this list index current. An index that no row carries falls back to the
// first row: index 3 in a list of two selects row 0. An empty table is left without a current row,
// which CurrentListIndex reports as -1.
void CVCMeasureDataSave::SelectRowOfIndex(int index)
{
    QTableWidget* table = m_ui->tableSaveList;
    if (table->rowCount() == 0) {
        return;
    }
    int row = 0;
    for (int r = 0; r < table->rowCount(); ++r) {
        if (table->item(r, 0) && table->item(r, 0)->data(Qt::UserRole).toInt() == index) {
            row = r;
            break;
        }
    }
    // The current cell is what CurrentListIndex reads; selectRow then highlights the row across
    // all columns.
    table->setCurrentCell(row, 0);
    table->selectRow(row);
}

void CVCMeasureDataSave::UpdateButtons()
{
    const int rows = m_ui->tableSaveList->rowCount();
    m_ui->pushAdd->setEnabled(rows < LIST_MAX);
    m_ui->pushDelete->setEnabled(rows > 0);
}

// Gives the index of the current entry in m_folders or m_printers, depending on the view shown, or
// -1 when no row is current. It follows the current cell, not the highlighting.
int CVCMeasureDataSave::CurrentListIndex() const
{
    const QTableWidget* table = m_ui->tableSaveList;
    const int row = table->currentRow();
    if (row < 0 || !table->item(row, 0)) {
        return -1;
    }
    return table->item(row, 0)->data(Qt::UserRole).toInt();
}

// Changes between the folder view (0) and the printer view (1), remembering the selected entry of
// each. The index of the view being left has to be stored before the table is refilled: leaving
// folder 2 for the printers and coming back selects folder 2 again. With no view shown yet, or no
// current row, the remembered index stays as it is.
void CVCMeasureDataSave::SwitchView(int kind, bool mayAddPrinter)
{
    const int current = CurrentListIndex();
    if (current >= 0 && m_shownKind >= 0) {
        (m_shownKind == 1 ? m_selectPrinter : m_selectFolder) = current;
    }
    m_setting.SaveLocation = kind;
    m_setting.SaveListIndex = kind == 1 ? m_selectPrinter : m_selectFolder;
    if (kind == 1) {
        ShowPrinterView();
        if (mayAddPrinter) {
            // The dialog is shown first so that the add dialog, which runs its own event loop,
            // opens over a visible window. Choosing the printer view with an empty list leads
            // straight to registering one.
            show();
            if (m_printers.isEmpty()) {
                addPrinterInfo();
            }
        }
    } else {
        ShowFolderView();
    }
}

void CVCMeasureDataSave::setFolderInfo(bool isShow)
{
    // The toggled signal also comes when the button is switched off; the other button's slot
    // handles that change.
    if (isShow) {
        SwitchView(0, false);
    }
}

void CVCMeasureDataSave::setPrinterInfo(bool isShow)
{
    if (isShow) {
        SwitchView(1, true);
    }
}

// Shows the printer view without showing the dialog or offering to add a printer.
void CVCMeasureDataSave::setPrinterInfo()
{
    SwitchView(1, false);
}

// Brings radio button and table in line with the loaded settings. Emptying the table and setting
// m_shownKind to -1 keeps SwitchView from storing the row of an earlier use over the index just
// loaded.
void CVCMeasureDataSave::ShowStoredKind()
{
    m_ui->tableSaveList->clear();
    m_ui->tableSaveList->setRowCount(0);
    m_shownKind = -1;
    // With the signals blocked the slot is called directly, so the view is built exactly once.
    // Relying on toggled would build nothing when the button was already checked.
    const QSignalBlocker blockFolder(m_ui->radioFolder);
    const QSignalBlocker blockPrinter(m_ui->radioPrinter);
    if (m_setting.SaveLocation == 1) {
        m_ui->radioPrinter->setChecked(true);
        setPrinterInfo(true);
    } else {
        m_ui->radioFolder->setChecked(true);
        setFolderInfo(true);
    }
}

// --- opening ---------------------------------------------------------------

void CVCMeasureDataSave::Initialize()
{
    // Only the file name group is hidden here, so its fields keep their contents, and
    // SaveInputData still reads the additional name set below.
    m_ui->groupFileName->hide();
    m_ui->pushSave->hide();
    m_ui->okButton->show();
    LoadSetting();
    m_ui->editAddFileName->setText(m_setting.AddFileName);
    m_ui->checkAutoSave->setChecked(m_setting.AutoSave);
    ShowStoredKind();
    UpdateButtons();
}

void CVCMeasureDataSave::Initialize(const QString& date, unsigned instrumentType, int adjustmentType,
                                    int templateType, int instrumentNo)
{
    m_ui->groupFileName->show();
    m_ui->pushSave->show();
    m_ui->okButton->hide();
    // An adjustment type of 0 takes no additional name. The field is then hidden explicitly, which
    // SetSaveFileName and SaveInputData test with isHidden().
    const bool addName = adjustmentType != 0;
    m_ui->labelAddFileName->setVisible(addName);
    m_ui->editAddFileName->setVisible(addName);
    // Any number other than 0 or 1 leaves the automatic transmission controls as they were.
    if (instrumentNo == 0) {
        m_ui->groupAutomaticTransmission->show();
        m_ui->checkAutoSave->show();
    } else if (instrumentNo == 1) {
        m_ui->groupAutomaticTransmission->hide();
        m_ui->checkAutoSave->hide();
    }
    LoadSetting();
    m_ui->editPrintID->clear();
    m_ui->editAddFileName->clear();
    // setText and clear send no editingFinished, so the shown name has to be rebuilt here or it
    // would still be that of the previous measurement.
    SetSaveFileName();
    m_date = date;
    m_instrumentType = instrumentType;
    m_templateType = templateType;
    // The suffix is .vrd only for template type 0 with instrument type 2 or 3: type 0 with
    // instrument 3 gives .vrd, type 0 with instrument 1 gives .txt, and so does any other template
    // type.
    m_vrdSuffix = templateType == 0 && (instrumentType == 2 || instrumentType == 3);
    m_ui->checkAutoSave->setChecked(m_setting.AutoSave);
    ShowStoredKind();
    UpdateButtons();
}

// Sets the field only; the shown file name follows at the next edit or at Save.
void CVCMeasureDataSave::SetTextPrintID(const QString& text)
{
    m_ui->editPrintID->setText(text);
}

void CVCMeasureDataSave::SetTextAddFileName(const QString& text)
{
    m_ui->editAddFileName->setText(text);
}

// Call this after Initialize, which loads the printer list searched here. The address is kept so
// that addPrinterInfo can fill it in for a new printer; an empty one only forgets the earlier
// address and leaves the view alone.
void CVCMeasureDataSave::SetPrinterIPAddress(const QString& address)
{
    m_pendingIPAddress = address;
    if (address.isEmpty()) {
        return;
    }
    // When this changes the button, its slot runs before setChecked returns. With no printers
    // listed that opens the add dialog, and a successful registration clears m_pendingIPAddress,
    // which the next test looks for.
    m_ui->radioPrinter->setChecked(true);
    if (m_pendingIPAddress.isEmpty()) {
        // Showing the printer view registered a printer for this address
        // just now: it stays selected.
        return;
    }
    // The printer the automatic upload sends to (a bare address: the first
    // printer registered with it), so that Save sends where the upload did.
    int found = -1;
    tPrinterSetting printer;
    if (m_model->SearchPrinterSetting(printer, address)) {
        found = CVCPrinterAdd::FindPrinter(m_printers, printer.PrinterName, printer.IPAddress, printer.Port);
    }
    if (found >= 0) {
        SelectRowOfIndex(found);
        return;
    }
    // The address names no listed printer: selecting the printer used last
    // would send this measurement to another printer; Save asks for one.
    m_ui->tableSaveList->setCurrentItem(nullptr);
    // Clearing the highlight alone would not be enough: it is the missing current item that makes
    // CurrentListIndex return -1, so that CheckInputData stops Save with ErrorNoLocation.
    m_ui->tableSaveList->clearSelection();
}

// The printer is looked up before the view changes, so an unknown one leaves everything as it was.
// A match also means the list is not empty, so changing the view cannot open the add dialog.
void CVCMeasureDataSave::SelectPrinter(const tPrinterSetting& printer)
{
    const int index = CVCPrinterAdd::FindPrinter(m_printers, printer.PrinterName, printer.IPAddress, printer.Port);
    if (index < 0) {
        return;
    }
    m_ui->radioPrinter->setChecked(true);
    SelectRowOfIndex(index);
}

// Copies the settings into the caller's record and returns the same pointer; null is passed
// through. Edits to the lists and fields are in the copy only once SaveInputData has run, as it
// does when the dialog ends with 1.
tAdjustDensitySaveSetting* CVCMeasureDataSave::GetAdjustDensitySettingData(tAdjustDensitySaveSetting* out)
{
    if (out) {
        *out = m_setting;
    }
    return out;
}

// --- file name --------------------------------------------------------------

void CVCMeasureDataSave::SetSaveFileName()
{
    // "A12" with "left" gives "A12_left", and "A12" alone stays "A12". Without a PrintID the
    // additional name stands alone, though CheckInputData still refuses to save then. isHidden()
    // is used because it tells whether the field itself was hidden, even while the dialog is not
    // on screen.
    const QString id = m_ui->editPrintID->text();
    const QString added = m_ui->editAddFileName->text();
    QString name;
    if (!id.isEmpty()) {
        name = added.isEmpty() ? id : id + QLatin1Char('_') + added;
    } else if (!m_ui->editAddFileName->isHidden() && !added.isEmpty()) {
        name = added;
    }
    m_ui->labelSaveFileName->setText(name);
}

void CVCMeasureDataSave::editPrintIDEditingFinished()
{
    SetSaveFileName();
}

void CVCMeasureDataSave::editAddFileNameEditingFinished()
{
    SetSaveFileName();
}

// Takes the name from the label, so SetSaveFileName has to be up to date before this is called.
QString CVCMeasureDataSave::BuildFilePath(const QString& folder) const
{
    const QString suffix = m_vrdSuffix ? QStringLiteral(".vrd") : QStringLiteral(".txt");
    return QDir(folder).filePath(m_ui->labelSaveFileName->text() + suffix);
}

// --- add and delete -----------------------------------------------------------

QString CVCMeasureDataSave::ChooseFolder(const QString& start)
{
    return QFileDialog::getExistingDirectory(this, tr("Choose Folder"), start, QFileDialog::ShowDirsOnly);
}

void CVCMeasureDataSave::pushAddClicked()
{
    if (m_ui->radioFolder->isChecked()) {
        addFolderInfo();
    } else {
        addPrinterInfo();
    }
}

void CVCMeasureDataSave::pushDeleteClicked()
{
    if (m_ui->radioFolder->isChecked()) {
        deleteFolderInfo();
    } else {
        deletePrinterInfo();
    }
}

void CVCMeasureDataSave::addFolderInfo()
{
    if (m_folders.size() >= LIST_MAX) {
        return;
    }
    const QString stored = m_model->GetSavePath();
    // The chooser opens at the folder picked last, or at the default directory when that one is
    // not set or no longer exists.
    const QString start = !stored.isEmpty() && QDir(stored).exists() ? stored : GetDefaultSaveDirectory();
    const QString folder = ChooseFolder(start);
    if (folder.isEmpty()) {
        return;
    }
    // A folder already listed is not added twice; it is only remembered as the next starting
    // point. The search runs over the shown table, which holds the folders while the folder button
    // is checked.
    if (!m_ui->tableSaveList->findItems(folder, Qt::MatchExactly).isEmpty()) {
        m_model->SetSavePath(folder);
        return;
    }
    m_folders << folder;
    m_selectFolder = m_folders.size() - 1;
    m_shownKind = -1;
    // ShowFolderView selects by SaveListIndex, so it has to point at the new last entry before the
    // table is refilled.
    m_setting.SaveListIndex = m_selectFolder;
    ShowFolderView();
    m_model->SetSavePath(folder);
}

void CVCMeasureDataSave::addPrinterInfo()
{
    if (m_printers.size() >= LIST_MAX) {
        return;
    }
    // The scanned address is offered only when no printer in the settings record is at it already.
    if (!m_pendingIPAddress.isEmpty()) {
        bool known = false;
        for (const tPrinterSetting& printer : m_setting.Printers) {
            known = known || IsPrinterAtAddress(m_pendingIPAddress, printer.IPAddress, printer.Port);
        }
        if (!known) {
            m_printerAdd->SetIPAddress(m_pendingIPAddress);
        }
    }
    // The list is handed over before each run, since printers may have been added or deleted since
    // the last one.
    m_printerAdd->SetRegisteredPrinters(m_printers);
    MoveToCenter(this, m_printerAdd);
    if (m_printerAdd->exec() != 1) {
        return;
    }
    tPrinterSetting printer;
    m_printerAdd->GetPrinterInfo(printer.PrinterName, printer.Password, printer.IPAddress, printer.Port);
    // The address has served its purpose. Clearing it also tells SetPrinterIPAddress that a
    // printer was registered, so the new row keeps its selection.
    m_pendingIPAddress.clear();
    m_printers << printer;
    m_selectPrinter = m_printers.size() - 1;
    m_shownKind = -1;
    m_setting.SaveListIndex = m_selectPrinter;
    ShowPrinterView();
}

void CVCMeasureDataSave::deleteFolderInfo()
{
    const int index = CurrentListIndex();
    if (index < 0 || index >= m_folders.size()) {
        return;
    }
    m_folders.removeAt(index);
    // The entry that moves up takes over the selection, or the new last one when the end was
    // deleted. Of three folders, deleting index 0 selects 0 and deleting index 2 selects 1.
    // Deleting the only one gives -1, which SaveListIndex stores as 0.
    m_selectFolder = qMin(index, m_folders.size() - 1);
    m_setting.SaveListIndex = qMax(m_selectFolder, 0);
    m_shownKind = -1;
    ShowFolderView();
}

// Works like deleteFolderInfo, on the printer list. The change stays in the dialog until
// SaveInputData copies the list into the settings.
void CVCMeasureDataSave::deletePrinterInfo()
{
    const int index = CurrentListIndex();
    if (index < 0 || index >= m_printers.size()) {
        return;
    }
    m_printers.removeAt(index);
    m_selectPrinter = qMin(index, m_printers.size() - 1);
    m_setting.SaveListIndex = qMax(m_selectPrinter, 0);
    m_shownKind = -1;
    ShowPrinterView();
}

// --- checks, write-back and saving -------------------------------------------------

int CVCMeasureDataSave::CheckInputData()
{
    // The checks stop at the first failure, which is reported through the model and returned; 0
    // means all passed. No current row counts as no location even when the list has entries, as
    // after a scanned address that matches none.
    if (m_ui->tableSaveList->rowCount() == 0 || CurrentListIndex() < 0) {
        m_model->CheckError(ErrorNoLocation, 40, false);
        return ErrorNoLocation;
    }
    const QString id = m_ui->editPrintID->text();
    if (id.isEmpty()) {
        m_model->CheckError(ErrorNoPrintID, 41, false);
        return ErrorNoPrintID;
    }
    // The PrintID becomes a file name: letters, digits, "-" and "_" only, so
    // that no name leads out of the target folder or into a header.
    if (!IsSafeFileBaseName(id, FILE_BASE_MAX)
        || !IsSafeFileBaseName(m_ui->labelSaveFileName->text(), FILE_BASE_MAX)) {
        m_model->CheckError(ErrorPrintIDCharacter, 47, false);
        return ErrorPrintIDCharacter;
    }
    return 0;
}

void CVCMeasureDataSave::SaveInputData()
{
    m_setting.PrintID = m_ui->editPrintID->text();
    // When the field is hidden for this measurement, the stored additional name is kept instead of
    // being overwritten with the empty field.
    if (!m_ui->editAddFileName->isHidden()) {
        m_setting.AddFileName = m_ui->editAddFileName->text();
    }
    // Slots beyond the end of the list are reset, so deleted entries do not come back at the next
    // load.
    for (int i = 0; i < ADJUST_DENSITY_FOLDER_MAX; ++i) {
        m_setting.Folders[i] = i < m_folders.size() ? m_folders[i] : QString();
    }
    for (int i = 0; i < ADJUST_DENSITY_PRINTER_MAX; ++i) {
        m_setting.Printers[i] = i < m_printers.size() ? m_printers[i] : tPrinterSetting();
    }
    m_setting.FolderCount = 0;
    m_setting.PrinterCount = 0;
    m_setting.AutoSave = m_ui->checkAutoSave->isChecked();
    m_setting.SaveLocation = m_ui->radioFolder->isChecked() ? 0 : 1;
    // With no current row the index is stored as 0, never as -1.
    m_setting.SaveListIndex = qMax(CurrentListIndex(), 0);
}

// Returns true when writing may go ahead: the path is free, or the user agreed to overwrite.
// Closing the question with Escape counts as No.
bool CVCMeasureDataSave::IsFileSave(const QString& path)
{
    // Whatever the file system makes of the name's case: a file that is
    // there is asked about.
    if (!QFileInfo::exists(path)) {
        return true;
    }
    const QString text = QFileInfo(path).fileName() + tr(" already exists. Are you sure you want to overwrite?");
    return QMessageBox::warning(this, QString(), text, QMessageBox::Yes | QMessageBox::No) != QMessageBox::No;
}

void CVCMeasureDataSave::Warn(const QString& text)
{
    QMessageBox::warning(this, QString(), text, QMessageBox::Ok);
}

// Checks the input, writes the file and either closes the dialog or starts an upload. For a folder
// it ends here with done(1); for a printer it returns while the upload runs, and
// measureDataSaveFinished closes the dialog later. Each failure returns with the dialog still
// open, so the user can correct the input and save again.
void CVCMeasureDataSave::pushSaveClicked()
{
    // Text set by the program or a field just emptied may not have updated the label yet, and both
    // the check and the path use it.
    SetSaveFileName();
    if (CheckInputData() != 0) {
        return;
    }
    SaveInputData();
    const bool printer = m_ui->radioPrinter->isChecked();
    const int index = CurrentListIndex();
    tPrinterSetting target;
    if (printer) {
        target = m_printers.value(index);
        // A stored address or port that fails its check never reaches the network.
        if (!CVCPrinterAdd::CheckStoredPrinter(m_model, target.IPAddress, target.Port)) {
            return;
        }
        // For a printer the home directory only holds the file until the upload ends; EndUpload
        // then removes it.
        m_targetFolder = GetHomeDirectory();
    } else {
        m_targetFolder = m_folders.value(index);
    }
    m_filePath = BuildFilePath(m_targetFolder);
    if (!printer && !IsFileSave(m_filePath)) {
        return;
    }
    const FuncRetCode written = m_model->OutputDensityMeasurement(m_filePath, m_date, m_templateType,
                                                                  m_model->GetMeasureConditionSetting(DensityBalanceWindow));
    // A file that could not be written is named with its cause; nothing of
    // it is left under its name.
    if (FuncFailed(written) && m_model->ReportFileNotWritten(written, m_filePath)) {
        return;
    }
    // The second condition also stops on a failure code for which CheckError returned 0.
    if (m_model->CheckError(written, 51, false) != 0 || FuncFailed(written)) {
        return;
    }
    if (!printer) {
        done(1);
        return;
    }
    auto* uploader = new CMeasureDataPrinterSave(this);
    if (m_transferTimeoutMs >= 0) {
        uploader->SetLimits(m_transferTimeoutMs, m_deadlineMs, m_replyMaxBytes);
    }
    // The copy is for the warning in measureDataSaveFinished, which needs the printer's name,
    // address and port but not its password.
    m_uploadPrinter = target;
    m_uploadPrinter.Password.clear();
    m_uploadSentInClear = false;
    // All connections are made before Start, so no signal sent from then on is missed. The
    // uploader deletes itself through deleteLater once Finished has been delivered.
    connect(uploader, &CMeasureDataPrinterSave::PasswordSentInClear, this, [this] { m_uploadSentInClear = true; });
    connect(uploader, &CMeasureDataPrinterSave::Finished, this, &CVCMeasureDataSave::measureDataSaveFinished);
    connect(uploader, &CMeasureDataPrinterSave::Finished, uploader, &QObject::deleteLater);
    m_ui->groupSaveLocation->setEnabled(false);
    m_ui->groupFileName->setEnabled(false);
    m_ui->pushSave->setEnabled(false);
    m_ui->cancelButton->setEnabled(false);
    // From here done() refuses to close the dialog, which owns the uploader and has to receive its
    // result.
    m_uploading = true;
    if (!uploader->Start(target.IPAddress, target.Port, target.Password, m_filePath)) {
        // The file just written cannot be read again: a failed upload.
        delete uploader;
        // The uploader was deleted without a Finished signal, so the file and the controls are
        // dealt with here.
        EndUpload(true);
        Warn(tr("The measurement data file could not be sent."));
    }
}

// Reverses what pushSaveClicked locked before the upload. Clearing m_uploading is what lets done()
// close the dialog again, so every way out of an upload has to pass through here.
void CVCMeasureDataSave::EndUpload(bool removeFile)
{
    if (removeFile) {
        DeleteMeasurementFile(m_filePath);
    }
    m_ui->pushSave->setEnabled(true);
    m_ui->cancelButton->setEnabled(true);
    m_ui->groupSaveLocation->setEnabled(true);
    m_ui->groupFileName->setEnabled(true);
    m_uploading = false;
}

void CVCMeasureDataSave::measureDataSaveFinished(int replyCode, int responseCode, const QString& errorMessage)
{
    // The file was written for this upload only: it goes whatever the outcome.
    EndUpload(true);
    // The warning comes before the result is looked at, because the password may have been sent
    // readable even when the upload then failed.
    if (m_uploadSentInClear) {
        m_uploadSentInClear = false;
        m_model->WarnPasswordSentInClear(m_uploadPrinter.PrinterName, m_uploadPrinter.IPAddress, m_uploadPrinter.Port);
    }
    // Both codes have to be 0 for success. Otherwise the dialog stays open with its controls
    // enabled, so Save can be tried again.
    if (replyCode != 0 || responseCode != 0) {
        Warn(errorMessage);
        return;
    }
    done(1);
}

void CVCMeasureDataSave::pushOkClicked()
{
    SaveInputData();
    done(1);
}

// Every closing of the dialog that goes through done() is ignored while an upload runs. A result
// of 1 first copies the fields and lists into m_setting, so the caller can fetch them afterwards;
// other results skip that copy.
void CVCMeasureDataSave::done(int r)
{
    if (m_uploading) {
        return;
    }
    if (r == 1) {
        SaveInputData();
    }
    CVCDialog::done(r);
}

// An empty path, as before the first Save, does nothing. The result of the removal is not
// reported.
void CVCMeasureDataSave::DeleteMeasurementFile(const QString& path)
{
    if (!path.isEmpty()) {
        QFile::remove(path);
    }
}
