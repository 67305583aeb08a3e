/*
 * Edits the program's settings on tabbed pages and hands them to the model on OK. exec() copies
 * the model's setting into m_setting and fills the controls from it; until OK, edits stay in the
 * dialog, those of the data groups in m_environments. Closing with 1 runs CheckData, which can
 * keep the dialog open, and then SaveData, which stores the data groups and the language before
 * CreateSetting reads the controls into m_setting for the model. Closing with another result
 * stores nothing. The channel controls are found by object names built from the channel number, so
 * the form has to keep those names.
 */
#include "CVCSetting.h"

#include "ui_SettingDialog.h"

#include "CModel.h"
#include "CVCSelectMeasDataEnvironment.h"
#include "ColorConversion.h"
#include "DecimalPointInput.h"
#include "MeasurementSettingsTree.h"
#include "MessageTables.h"
#include "RecordHelpers.h"
#include "TextChecks.h"
#include "Units.h"
#include "Vocabulary.h"
#include "WindowHelpers.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QDirIterator>
#include <QFileDialog>
#include <QMessageBox>
#include <QScrollArea>
#include <QStyle>

namespace {

// Channels below this number are shown in labels only; from here up to ChannelCount they have a
// name field and three spin boxes. SetComponentsChannel needs one handler for each editable
// channel, so a change of either constant also means a change there and in the form.
constexpr int FirstEditedChannel = 5;
constexpr int ChannelCount = 8;

} // namespace

CVCSetting::CVCSetting(CModel* model, int page, QWidget* parent)
    : CVCDialog(parent, Qt::Dialog)
    , m_ui(new Ui_SettingDialog)
    , m_model(model)
{
    m_ui->setupUi(this);
    // A working copy of the data groups: pushChangeClicked replaces it, and the model gets it only
    // in SaveData.
    m_environments = m_model->GetUserEnvironments();
    SetComponents(page);
}

CVCSetting::~CVCSetting()
{
    delete m_ui;
}

// ---- construction --------------------------------------------------------------------------------------

void CVCSetting::SetComponents(int page)
{
    m_ui->tabSetting->setCurrentIndex(page);
    // The right-hand column of the environment page holds the longer texts.
    m_ui->gridLayout_5->setColumnStretch(1, 1);
    const QFont font = GetBasicFont();
    for (QWidget* group : std::initializer_list<QWidget*> { m_ui->groupChannel, m_ui->groupCreateChart,
             m_ui->groupErrorChart, m_ui->groupAutoSave, m_ui->groupDesignation, m_ui->groupRecognition,
             m_ui->groupSavePath, m_ui->groupMeasureCondition, m_ui->groupFileName, m_ui->groupSaveFormat,
             m_ui->groupLanguage, m_ui->groupEnvironment })
        group->setFont(font);
    SetComponentsAutoSave();
    SetComponentsChannel();
    m_ui->comboUnit->addItems(GetUnitNameList());
    SetComponentsLanguage();
    SetComponentsDialogButton();
    // Without the position gap function the check box is removed altogether. The pointer is set to
    // null because DisplayData and CreateSetting test it before they use the box.
    if (!m_model->IsPosGapEnable()) {
        delete m_ui->checkCorrectionPosGapOFF;
        m_ui->checkCorrectionPosGapOFF = nullptr;
    }
    // Runs after the combo boxes are filled and the check box is removed, since it takes the least
    // width of each page from its contents.
    SetComponentsScrollArea();
    // The pages set the least width, so that a wider font never squeezes
    // their groups below what they show; they scroll where they are higher
    // than the dialog.
    layout()->setSizeConstraint(QLayout::SetMinimumSize);
    // On a small screen the tabs scroll, OK and Cancel stay in view.
    FitDialogToScreen(this);
}

void CVCSetting::SetComponentsScrollArea()
{
    // Each page lies in a scroll area that scrolls up and down only, so that
    // the dialog with its buttons fits a 768-pixel screen whatever the font.
    QTabWidget* tabs = m_ui->tabSetting;
    // Taking tabs out and putting them back moves the current index, so the page chosen by the
    // caller is remembered here and restored after the loop.
    const int current = tabs->currentIndex();
    for (int i = 0; i < tabs->count(); ++i) {
        QWidget* page = tabs->widget(i);
        const QString title = tabs->tabText(i);
        auto* area = new QScrollArea;
        area->setObjectName(page->objectName() + QStringLiteral("Area"));
        area->setFrameShape(QFrame::NoFrame);
        area->setWidgetResizable(true);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // removeTab takes the page out without deleting it, and the scroll area then becomes its
        // owner. Title and object name are read from the page's old place before this.
        tabs->removeTab(i);
        area->setWidget(page);
        // QScrollArea::setWidget switches the page's background filling on, so it can be switched
        // off only afterwards; otherwise the page would cover the tab's own background.
        page->setAutoFillBackground(false);
        area->viewport()->setAutoFillBackground(false);
        // There is no horizontal scroll bar, so the area must be wide enough for the page and the
        // vertical bar together: a page of 600 pixels and a bar of 16 need 616.
        area->setMinimumWidth(page->minimumSizeHint().width()
                              + area->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, area));
        // Inserting at the index just vacated keeps the order of the tabs, so the loop reaches the
        // next page at i + 1 and the page numbers given to the constructor stay valid.
        tabs->insertTab(i, area, title);
    }
    tabs->setCurrentIndex(current);
}

void CVCSetting::SetComponentsAutoSave()
{
    QTreeWidget* tree = m_ui->treeMeasureCondition;
    // The tree is built before its signals are connected, so building it does not call the slots
    // of this dialog.
    SetComponentsMeasurementSettings(tree);
    m_ui->comboSaveFormat->addItems(GetMeasureFileFormatStringList());
    connect(m_ui->pushSavePath, &QPushButton::clicked, this, &CVCSetting::pushSavePathClicked);
    connect(tree, &QTreeWidget::itemCollapsed, this, &CVCSetting::itemColllapsedAndExpanded);
    connect(tree, &QTreeWidget::itemExpanded, this, &CVCSetting::itemColllapsedAndExpanded);
    connect(tree, &QTreeWidget::itemChanged, this, &CVCSetting::treeMeasureConditionItemChanged);
    connect(tree, &QTreeWidget::currentItemChanged, this, &CVCSetting::treeMeasureConditionCurrentItemChanged);
}

void CVCSetting::SetComponentsChannel()
{
    using Slot = void (CVCSetting::*)();
    // Indexed by channel minus FirstEditedChannel: channel 5 takes entry 0 and channel 8 entry 3.
    // The order of the entries therefore has to follow the channel numbers.
    const Slot handlers[] = { &CVCSetting::spinColor5EditingFinished, &CVCSetting::spinColor6EditingFinished,
                           &CVCSetting::spinColor7EditingFinished, &CVCSetting::spinColor8EditingFinished };
    for (int channel = FirstEditedChannel; channel <= ChannelCount; ++channel) {
        for (const char component : { 'L', 'a', 'b' }) {
            // Builds names such as "spinColor5L" and uses the result without a null check, so
            // renaming a spin box in the form breaks the constructor.
            auto* spin = findChild<QDoubleSpinBox*>(QStringLiteral("spinColor%1%2").arg(channel).arg(component));
            // The editable inks read as the fixed ones above them do.
            UseDecimalPoint(spin);
            connect(spin, &QDoubleSpinBox::editingFinished, this, handlers[channel - FirstEditedChannel]);
        }
    }
    connect(m_ui->pushDefault, &QPushButton::clicked, this, &CVCSetting::pushDefaultClicked);
    connect(m_ui->pushChange, &QPushButton::clicked, this, &CVCSetting::pushChangeClicked);
}

void CVCSetting::SetComponentsLanguage()
{
    for (const QString& entry : m_model->GetLanguageDisplayNames()) {
        // An entry has the form "name:code"; "English:en" is shown as "English" and carries "en"
        // as its data. Without a colon, value(1) yields an empty code instead of reading past the
        // end of the list.
        const QStringList parts = entry.split(QLatin1Char(':'));
        m_ui->comboLanguage->addItem(parts.value(0), parts.value(1));
    }
}

void CVCSetting::SetComponentsDialogButton()
{
    auto* box = new QDialogButtonBox;
    box->addButton(m_ui->okButton, QDialogButtonBox::AcceptRole);
    box->addButton(m_ui->cancelButton, QDialogButtonBox::RejectRole);
    m_ui->hLayoutFooter->addWidget(box, 0, 3);
}

// ---- display ---------------------------------------------------------------------------------------------

int CVCSetting::exec()
{
    DisplayData();
    return CVCDialog::exec();
}

void CVCSetting::DisplayData()
{
    // The whole setting is copied, so members that have no control here, such as FileNumber, go
    // back to the model with OK instead of being lost.
    m_setting = m_model->GetSetting();
    const tSetting& s = m_setting;
    if (s.ErrorChart != 0)
        m_ui->radioContinue->setChecked(true);
    else
        m_ui->radioPause->setChecked(true);
    m_ui->checkDeleteJob->setChecked(s.DeleteJob);
    m_ui->comboDiameter->setCurrentIndex(s.Diameter);
    m_ui->checkConfirmChart->setChecked(s.ConfirmChart);
    m_ui->groupAutoSave->setChecked(s.AutoSave);
    if (s.MeasureConditionKind != 0)
        m_ui->radioRight->setChecked(true);
    else
        m_ui->radioMainWindow->setChecked(true);
    if (s.FileNameKind != 0)
        m_ui->radioTopPart->setChecked(true);
    else
        m_ui->radioAuto->setChecked(true);
    m_ui->lineFileName->setText(s.FileName);
    m_ui->comboSaveFormat->setCurrentIndex(s.SaveFormat);
    m_ui->lineSavePath->setText(s.SavePath);
    DisplayDataMeasurementSettings(m_ui->treeMeasureCondition, s.MeasureCondition, m_model->GetIlluminantDataList(),
                                   false);
    m_ui->comboUnit->setCurrentIndex(s.Unit);
    // The stored colour system counts from 1 and the combo box from 0: a stored 1 selects row 0.
    // CreateSetting adds the 1 again, and the two must stay in step.
    m_ui->comboColorSystemCreateChart->setCurrentIndex(s.ColorSystem - 1);
    DisplayDataChannel(s.Channels);
    m_ui->labelEnvironment->setText(s.Environment);
    m_ui->checkDatalistDate->setChecked(s.DisplayColumn.Date);
    m_ui->checkDatalistNumberPatches->setChecked(s.DisplayColumn.NumberPatches);
    m_ui->checkDatalistMeasureArea->setChecked(s.DisplayColumn.MeasureArea);
    if (s.OutputMethod != 0)
        m_ui->radioOutputSingleFile->setChecked(true);
    else
        m_ui->radioOutputMultipleFile->setChecked(true);
    m_ui->comboBitDepth->setCurrentIndex(s.TiffBitDepth);
    m_ui->checkStartupVR8Connect->setChecked(s.StartupConnect);
    m_ui->checkNoChartDefColorWarning->setChecked(s.NoChartDefColorWarning);
    if (m_ui->checkCorrectionPosGapOFF)
        m_ui->checkCorrectionPosGapOFF->setChecked(s.CorrectionPosGapOff);

    const QString code = m_model->GetLanguageCode();
    // Row 0 is the fallback when no entry has the model's code. It then counts as the row at
    // opening, so leaving it selected brings no message about a changed language, although
    // SaveData still passes its code to the model.
    m_languageRow = 0;
    for (int row = 0; row < m_ui->comboLanguage->count(); ++row) {
        if (m_ui->comboLanguage->itemData(row).toString().compare(code, Qt::CaseInsensitive) == 0) {
            m_languageRow = row;
            break;
        }
    }
    m_ui->comboLanguage->setCurrentIndex(m_languageRow);
    // Read back from the combo box because an empty one stays at -1; done() would otherwise see a
    // difference between 0 and -1 and announce a change nobody made.
    m_languageRow = m_ui->comboLanguage->currentIndex(); // -1 when no language can be chosen
}

void CVCSetting::DisplayDataChannel(const QList<tSetting::Channel>& channels)
{
    // Channel numbers start at 1 and list positions at 0. A list shorter than eight leaves the
    // controls of the remaining channels as they are.
    for (int channel = 1; channel <= ChannelCount && channel <= channels.size(); ++channel) {
        const tSetting::Channel& ink = channels.at(channel - 1);
        const auto label = [this, channel](const QString& part) {
            return findChild<QLabel*>(QStringLiteral("labelColor%1%2").arg(channel).arg(part));
        };
        if (channel < FirstEditedChannel) {
            label(QStringLiteral("Name"))->setText(ink.Name);
            // The stored integers become decimal numbers through ConvertData with 2 places.
            // CreateSetting converts back with the same 2, so a change here alone would alter the
            // stored inks on the next OK.
            const double values[3] = { ConvertData(ink.L, 2), ConvertData(ink.A, 2), ConvertData(ink.B, 2) };
            const char* parts[3] = { "L", "a", "b" };
            for (int i = 0; i < 3; ++i)
                label(QLatin1String(parts[i]))->setText(QString::number(values[i], 'f', 2));
            DisplayDataChannelColor(label(QStringLiteral("Color")), float(values[0]), float(values[1]),
                                    float(values[2]));
        } else {
            findChild<QLineEdit*>(QStringLiteral("lineColor%1Name").arg(channel))->setText(ink.Name);
            const int values[3] = { ink.L, ink.A, ink.B };
            const char parts[3] = { 'L', 'a', 'b' };
            for (int i = 0; i < 3; ++i) {
                findChild<QDoubleSpinBox*>(QStringLiteral("spinColor%1%2").arg(channel).arg(parts[i]))
                    ->setValue(ConvertData(values[i], 2));
            }
            // setValue does not emit editingFinished, so the colour field has to be refreshed here
            // by hand, after all three components are set.
            DisplayEditedChannelColor(channel);
        }
    }
}

void CVCSetting::DisplayEditedChannelColor(int channel)
{
    // Takes the values from the spin boxes rather than from m_setting, so the colour follows an
    // edit that is not stored yet.
    const auto value = [this, channel](char part) {
        return float(findChild<QDoubleSpinBox*>(QStringLiteral("spinColor%1%2").arg(channel).arg(part))->value());
    };
    DisplayDataChannelColor(findChild<QLabel*>(QStringLiteral("labelColor%1Color").arg(channel)), value('L'),
                            value('a'), value('b'));
}

void CVCSetting::DisplayDataChannelColor(QLabel* label, float L, float a, float b)
{
    const float lab[3] = { L, a, b };
    float rgb[3] = {};
    CalculateLABtoSRGB(rgb, lab);
    // A style sheet colour is written here in whole numbers, so format 'f' with 0 decimals rounds
    // each component: 127.6 becomes "128".
    label->setStyleSheet(QStringLiteral("background-color : rgb(%1,%2,%3);")
                             .arg(double(rgb[0]), 0, 'f', 0)
                             .arg(double(rgb[1]), 0, 'f', 0)
                             .arg(double(rgb[2]), 0, 'f', 0));
}

// The four slots take no argument so that they fit the handler array in SetComponentsChannel; each
// one supplies its own channel number.
void CVCSetting::spinColor5EditingFinished() { DisplayEditedChannelColor(5); }
void CVCSetting::spinColor6EditingFinished() { DisplayEditedChannelColor(6); }
void CVCSetting::spinColor7EditingFinished() { DisplayEditedChannelColor(7); }
void CVCSetting::spinColor8EditingFinished() { DisplayEditedChannelColor(8); }

void CVCSetting::pushDefaultClicked()
{
    // Puts the model's channel list into the controls only. m_setting keeps its inks until OK, so
    // Cancel still drops the defaults.
    DisplayDataChannel(m_model->GetChannels());
}

// ---- measuring-condition tree ------------------------------------------------------------------------------

void CVCSetting::itemColllapsedAndExpanded()
{
    // The tree is taken from sender(), so a direct call, which has no sender, does nothing.
    if (auto* tree = qobject_cast<QTreeWidget*>(sender()))
        ResizeColumnToContents(tree);
}

void CVCSetting::treeMeasureConditionItemChanged(QTreeWidgetItem* item)
{
    QTreeWidget* tree = m_ui->treeMeasureCondition;
    // Only rows directly below the condition branch lead to an update; changes of top-level rows
    // and of rows nested deeper are passed over.
    if (!item || !item->parent() || item->parent() != tree->topLevelItem(MeasurementSettingTopCondition))
        return;
    // Item changes made by the update would otherwise call this slot again.
    const QSignalBlocker blocker(tree);
    UpdateDataMeasurementSettings(tree);
}

// The shared helper moves the editing widget from the previous row to the current one and returns
// it. When that widget is a combo box, the switch below selects the entry that matches m_setting.
void CVCSetting::treeMeasureConditionCurrentItemChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous)
{
    tMeasureConditionSetting& conditions = m_setting.MeasureCondition;
    QWidget* widget = treeMeasurementSettingCurrentItemChanged(m_ui->treeMeasureCondition, current, previous,
                                                               conditions, m_model->GetIlluminantDataList());
    auto* combo = qobject_cast<QComboBox*>(widget);
    if (!current || !combo)
        return;
    bool ok = false;
    // A row whose user data is no number has no kind, and its combo box is left as the helper
    // returned it.
    const int kind = current->data(0, Qt::UserRole).toInt(&ok);
    if (!ok)
        return;
    switch (kind) {
    case MeasurementSettingKindWhiteRef:
        combo->setCurrentIndex(conditions.DensityWhiteBase);
        break;
    case MeasurementSettingKindStatus:
        combo->setCurrentIndex(conditions.DensityStatus);
        break;
    case MeasurementSettingKindObserver:
        combo->setCurrentIndex(conditions.Observer);
        break;
    case MeasurementSettingKindIlluminant: {
        // The illuminant is looked up by its value because its row depends on the list in the
        // combo box. When it is not in that list, the default setting's Illuminant is used as the
        // row number.
        const int row = GetComboBoxIndex(*combo, unsigned(conditions.Illuminant));
        combo->setCurrentIndex(row >= 0 ? row : GetDefaultMeasureConditionSetting()->Illuminant);
        break;
    }
    default:
        break;
    }
}

// ---- export folder and data groups -----------------------------------------------------------------------

void CVCSetting::pushSavePathClicked()
{
    const QString folder = QFileDialog::getExistingDirectory(this, tr("Save Path"), m_ui->lineSavePath->text(),
                                                             QFileDialog::ShowDirsOnly);
    // A cancelled folder dialog returns an empty string, and the path entered before then stays.
    if (!folder.isEmpty())
        m_ui->lineSavePath->setText(folder);
}

void CVCSetting::pushChangeClicked()
{
    CVCSelectMeasDataEnvironment dialog(m_model, this);
    // The dialog gets the pending list and the name on the label, not the stored ones, so opening
    // it a second time before OK continues from the first changes.
    dialog.SetUserEnvironmentList(m_environments);
    dialog.SetCurrentUserEnvironment(m_ui->labelEnvironment->text());
    // Only the result 1, set by the dialog's own OK, takes over the list and the current group;
    // both remain pending until SaveData.
    if (dialog.exec() == 1) {
        m_environments = dialog.GetUserEnvironmentList();
        m_ui->labelEnvironment->setText(dialog.GetCurrentUserEnvironment());
    }
}

QString CVCSetting::FindExportFile(const QString& folder, const QString& name, const QString& extension)
{
    // An empty path would make the iterator search the program's current directory.
    if (folder.isEmpty())
        return QString();
    QDirIterator it(folder, QDir::Files | QDir::Hidden);
    while (it.hasNext()) {
        it.next();
        const QString file = it.fileName();
        // The name is compared as a prefix because the export adds a number to it: with "chart"
        // and ".txt", "chart_001.TXT" is found, and so is "chart2.txt". The name has to match in
        // case, the extension does not. Subfolders are not searched.
        if (file.endsWith(extension, Qt::CaseInsensitive) && file.startsWith(name, Qt::CaseSensitive))
            return file;
    }
    return QString();
}

// ---- validation and storing ------------------------------------------------------------------------------

bool CVCSetting::IsExportFileNameTooLong(QString* illuminant)
{
    // The files the next export under the entered name would write, with the
    // conditions it would take now; conditions changed later are checked by
    // the export itself.
    tSetting entered = m_setting;
    // Works on a copy, because CreateSetting can reset FileNumber and a check that is refused must
    // leave m_setting untouched.
    CreateSetting(entered);
    const QVector<MeasureConditionIndex> conditions =
        GetMeasureConditionIndexList(m_model->AutoExportConditions(entered).MeasureConditionFlag);
    // The next number is checked: a FileNumber of 7 gives 8. If the name, folder or format was
    // changed, CreateSetting has reset it to 0 and the check uses 1. A negative number is treated
    // as 0.
    const QString base = CModel::AutoExportNumberedBase(entered.FileName, qMax(0, entered.FileNumber) + 1);
    return !m_model->FindTooLongAutoExportFile(entered, base, conditions, illuminant).isEmpty();
}

void CVCSetting::Warning(const QString& text)
{
    QMessageBox::warning(this, QString(), text, QMessageBox::Ok);
}

// Returns false to keep the dialog open, after telling the person why or after a No to the
// overwrite question. The export checks apply only while automatic saving is on; the channel names
// are checked in either case.
bool CVCSetting::CheckData()
{
    const bool autoSave = m_ui->groupAutoSave->isChecked();
    // The automatic export runs unattended after a measurement: a folder it
    // could only take relative to wherever the program was started is refused.
    if (autoSave && !QDir::isAbsolutePath(m_ui->lineSavePath->text())) {
        // An empty path is not absolute either, so it is refused here too and the checks below can
        // rely on a full path.
        m_model->CheckError(ErrorExportPath, MessageSettingExportPath);
        return false;
    }
    if (autoSave && m_ui->radioTopPart->isChecked()) {
        const QString name = m_ui->lineFileName->text();
        if (name.isEmpty()) {
            Warning(tr("File name is empty.\nPlease set file name."));
            return false;
        }
        if (ContainsUnusableNameCharacter(name)) {
            Warning(tr("Unusable character is included."));
            return false;
        }
        QString illuminant;
        if (IsExportFileNameTooLong(&illuminant)) {
            // A user illuminant's long name is named as the cause, with what to shorten.
            if (illuminant.isEmpty())
                m_model->CheckError(ErrorFileNameLength, MessageSettingFileNameTooLong);
            else
                m_model->CheckError(ErrorFileNameLength, MessageSettingIlluminantNameTooLong,
                                    QStringList { illuminant });
            return false;
        }
        const tSetting& stored = m_model->GetSetting();
        const QString folder = m_ui->lineSavePath->text();
        const int format = m_ui->comboSaveFormat->currentIndex();
        // The overwrite question comes only when folder, name or format differ from the stored
        // setting. Otherwise the files of earlier exports under the same name would raise it on
        // each OK.
        if (folder != stored.SavePath || name != stored.FileName || format != stored.SaveFormat) {
            const QString extension = GetMeasfileExtension(unsigned(format));
            if (!FindExportFile(folder, name, extension).isEmpty()) {
                const QMessageBox::StandardButton answer = QMessageBox::question(
                    this, QString(), name + extension + tr(" already exists. Are you sure you want to overwrite?"),
                    QMessageBox::Yes | QMessageBox::No);
                if (answer != QMessageBox::Yes)
                    return false;
            }
        }
    }
    if (autoSave) {
        if (m_ui->radioMainWindow->isChecked()) {
            // For the main window's conditions, which belong to the model and not to this dialog's
            // tree, the message is shown and the check goes on. The dialog's own tree below has to
            // be corrected before OK is accepted.
            if (IsIlluminantConditionAllOff(m_model->GetMeasureConditionSetting(MainWindow)))
                m_model->CheckError(ErrorNoCondition, 59);
        } else {
            // Read into a local record, so a refused OK does not change m_setting.
            tMeasureConditionSetting read;
            GetDataMeasurementSettings(read, m_ui->treeMeasureCondition);
            if (IsIlluminantConditionAllOff(read)) {
                m_model->CheckError(ErrorNoCondition, 59);
                return false;
            }
        }
    }
    for (int channel = FirstEditedChannel; channel <= ChannelCount; ++channel) {
        if (findChild<QLineEdit*>(QStringLiteral("lineColor%1Name").arg(channel))->text().isEmpty()) {
            Warning(tr("Channel name is empty."));
            return false;
        }
    }
    return true;
}

// Accepting and rejecting both end here. A result other than 1 closes at once without checks,
// while 1 closes only after CheckData has passed.
void CVCSetting::done(int r)
{
    if (r != 1) {
        CVCDialog::done(r);
        return;
    }
    if (!CheckData())
        return;
    // Compared with the row selected at opening, so choosing another language and then returning
    // to the first one brings no message.
    if (m_ui->comboLanguage->currentIndex() != m_languageRow) {
        QMessageBox::information(this, QString(),
                                 tr("The change of the language becomes effective only after the next start of the "
                                    "software."),
                                 QMessageBox::Ok);
    }
    // The result of the save goes to CheckError, and the dialog closes whatever that result is.
    m_model->CheckError(SaveData(), 2);
    CVCDialog::done(1);
}

// The order matters: the groups go first because they can still change the label that
// CreateSetting reads. A refused language ends the save before the other settings are written, but
// the groups have been handed over by then.
FuncRetCode CVCSetting::SaveData()
{
    // When the store could not make the groups' change, the label's name may
    // be another group's (names swapped round) or none: the current group
    // stays the one it was, under its new name when it was renamed.
    if (FuncFailed(m_model->SetUserEnvironments(m_environments)))
        m_ui->labelEnvironment->setText(m_model->GetSetting().Environment);
    // Taken back from the model, so the working copy matches what is really held there, also after
    // a failed change.
    m_environments = m_model->GetUserEnvironments();
    // With no language to choose the index is -1, and the model's language code is left alone.
    if (m_ui->comboLanguage->currentIndex() >= 0
        && !m_model->SetLanguageCode(m_ui->comboLanguage->currentData().toString()))
        return ErrorLanguage;
    CreateSetting(m_setting);
    return m_model->SetSetting(m_setting);
}

// Reads the controls into s, which must hold the previous setting on entry: it is compared with
// the controls first, and members without a control keep their value. CheckData uses it on a copy,
// SaveData on m_setting.
void CVCSetting::CreateSetting(tSetting& s)
{
    const bool autoSave = m_ui->groupAutoSave->isChecked();
    const int nameKind = m_ui->radioAuto->isChecked() ? 0 : 1;
    // This comparison has to come before the assignments below, while s still has the old values.
    // A change in where or how the files are written starts the numbering again: with the name
    // changed at FileNumber 12, the number becomes 0 and the next file gets 1.
    if (autoSave != s.AutoSave || m_ui->lineSavePath->text() != s.SavePath || nameKind != s.FileNameKind
        || m_ui->lineFileName->text() != s.FileName || m_ui->comboSaveFormat->currentIndex() != s.SaveFormat)
        s.FileNumber = 0;
    s.ErrorChart = m_ui->radioPause->isChecked() ? 0 : 1;
    s.DeleteJob = m_ui->checkDeleteJob->isChecked();
    s.Diameter = m_ui->comboDiameter->currentIndex();
    s.ConfirmChart = m_ui->checkConfirmChart->isChecked();
    s.AutoSave = autoSave;
    s.MeasureConditionKind = m_ui->radioMainWindow->isChecked() ? 0 : 1;
    s.FileNameKind = nameKind;
    s.FileName = m_ui->lineFileName->text();
    s.SaveFormat = m_ui->comboSaveFormat->currentIndex();
    s.SavePath = m_ui->lineSavePath->text();
    GetDataMeasurementSettings(s.MeasureCondition, m_ui->treeMeasureCondition);
    s.Unit = m_ui->comboUnit->currentIndex();
    s.ColorSystem = m_ui->comboColorSystemCreateChart->currentIndex() + 1;
    // Fills a short list up to eight entries, so the index channel - 1, at most 7, is valid in the
    // loop below.
    while (s.Channels.size() < ChannelCount)
        s.Channels.append(tSetting::Channel());
    // Only channels 5 to 8 are written back; the first four have no input fields and keep their
    // stored inks.
    for (int channel = FirstEditedChannel; channel <= ChannelCount; ++channel) {
        tSetting::Channel& ink = s.Channels[channel - 1];
        ink.Name = findChild<QLineEdit*>(QStringLiteral("lineColor%1Name").arg(channel))->text();
        const auto value = [this, channel](char part) {
            // The reverse of the conversion in DisplayDataChannel, from the spin box's decimal
            // number to the stored integer, with the same 2 places.
            return ConvertData(
                findChild<QDoubleSpinBox*>(QStringLiteral("spinColor%1%2").arg(channel).arg(part))->value(), 2);
        };
        ink.L = value('L');
        ink.A = value('a');
        ink.B = value('b');
    }
    s.Environment = m_ui->labelEnvironment->text();
    s.DisplayColumn.Date = m_ui->checkDatalistDate->isChecked();
    s.DisplayColumn.NumberPatches = m_ui->checkDatalistNumberPatches->isChecked();
    s.DisplayColumn.MeasureArea = m_ui->checkDatalistMeasureArea->isChecked();
    s.OutputMethod = m_ui->radioOutputMultipleFile->isChecked() ? 0 : 1;
    s.TiffBitDepth = m_ui->comboBitDepth->currentIndex();
    s.StartupConnect = m_ui->checkStartupVR8Connect->isChecked();
    s.NoChartDefColorWarning = m_ui->checkNoChartDefColorWarning->isChecked();
    // When the function is not available the stored flag is left as it is, not set to false, so it
    // survives an OK given without the check box.
    if (m_model->IsPosGapEnable() && m_ui->checkCorrectionPosGapOFF)
        s.CorrectionPosGapOff = m_ui->checkCorrectionPosGapOFF->isChecked();
}
