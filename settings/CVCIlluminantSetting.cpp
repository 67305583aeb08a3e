/*
 * Runs the dialog that manages stored illuminants and plots the spectrum of the chosen source: a
 * stored entry, the handheld instrument or a record held in the LX-610K. Choosing a row in either
 * tree first tells the model which source is meant, then fetches that source's data for the plot;
 * export, delete and rename work on the same model selection. Tick boxes in the instrument tree
 * connect and disconnect the instruments through the item-changed slot. That signal also fires for
 * changes made by code, so many updates block the tree's signals. Opening fills the list, and
 * closing unticks both instruments and gives the application status back.
 */
#include "CVCIlluminantSetting.h"

#include "ui_IlluminantSettingDialog.h"

#include "CModel.h"
#include "MessageTables.h"
#include "Paths.h"
#include "WindowHelpers.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QSignalBlocker>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

#include <algorithm>

using namespace QtCharts;

// The position of the chosen filter is the format number handed to the model on export: uid2 is 0
// and uid is 1. Keep the order in step with UID_EXT, which supplies the number on import.
const QStringList CVCIlluminantSetting::FILTER = { QStringLiteral("uid2 File (*.uid2)"),
                                                   QStringLiteral("uid File (*.uid)") };
// Suffixes without the dot, compared case-sensitively; the position found is the import format
// number.
const QStringList CVCIlluminantSetting::UID_EXT = { QStringLiteral("uid2"), QStringLiteral("uid") };

namespace {

// The row's illuminant: its index in the stored list, kept in column 0.
constexpr int IndexRole = Qt::UserRole;
// Both sizes are in pixels, so they do not follow the point size of the interface font.
constexpr int TitlePixelSize = 11; // axis titles of the spectral plot
constexpr int LabelPixelSize = 10; // its tick labels

// One filter covers both formats, so on import the format has to come from the file's suffix and
// not from the filter.
const char IMPORT_FILTER[] = "uid Files (*.uid2 *.uid)";

// Replacements for the two file dialogs, shared by all instances of this dialog. While one is
// empty, Qt's own dialog is used.
CVCIlluminantSetting::OpenFileFunction s_openFile;
CVCIlluminantSetting::SaveFileFunction s_saveFile;

QString OpenFile(QWidget* parent, const QString& caption, const QString& folder, const QString& filter)
{
    if (s_openFile)
        return s_openFile(parent, caption, folder, filter);
    return QFileDialog::getOpenFileName(parent, caption, folder, filter);
}

// The chosen filter comes back through selected; pushFileExport turns it into the format number.
QString SaveFile(QWidget* parent, const QString& caption, const QString& proposed, const QString& filters,
                 QString* selected)
{
    if (s_saveFile)
        return s_saveFile(parent, caption, proposed, filters, selected);
    return QFileDialog::getSaveFileName(parent, caption, proposed, filters, selected);
}

// The shown date of a stored spectrum of the LX-610K: "yyyyMMddhhmmss" with
// separators inserted.
QString ShownDate(QString date)
{
    if (date.size() >= 14) {
        // Each position counts the separators already inserted, so the order matters:
        // yyyyMMddhhmmss becomes yyyy/MM/dd hh:mm:ss. Text shorter than 14 characters is returned
        // unchanged.
        date.insert(4, QLatin1Char('/'));
        date.insert(7, QLatin1Char('/'));
        date.insert(10, QLatin1Char(' '));
        date.insert(13, QLatin1Char(':'));
        date.insert(16, QLatin1Char(':'));
    }
    return date;
}

} // namespace

// Passing empty functions brings Qt's dialogs back.
void CVCIlluminantSetting::SetFileDialogs(OpenFileFunction open, SaveFileFunction save)
{
    s_openFile = std::move(open);
    s_saveFile = std::move(save);
}

CVCIlluminantSetting::CVCIlluminantSetting(CModel* model, QWidget* parent)
    : CVCDialog(parent, Qt::Dialog)
    , m_ui(new Ui_IlluminantSettingDialog)
    , m_model(model)
{
    m_ui->setupUi(this);
    m_menu = new QMenu(this);
    connect(m_menu->addAction(tr("Delete")), &QAction::triggered, this, &CVCIlluminantSetting::DeleteIlluminantData);
    connect(m_menu->addAction(tr("Edit Name")), &QAction::triggered, this,
            &CVCIlluminantSetting::RenameIlluminantData);
    m_chart = new QChart;
    // The view takes ownership of the chart, and the layout puts the view under the dialog, so
    // neither is deleted by hand.
    m_chartView = new QChartView(m_chart);
    m_ui->vLayoutSpectral->addWidget(m_chartView);
    // The plot takes the room the lists do not need.
    m_ui->vLayoutDialog->setStretchFactor(m_ui->groupSpectral, 1);
    const QFont font = GetBasicFont();
    m_ui->groupIlluminant->setFont(font);
    m_ui->groupInstrument->setFont(font);
    m_ui->groupSpectral->setFont(font);
    SetComponents();
    // On a small screen the lists and the plot scroll, the buttons stay in view.
    FitDialogToScreen(this);
}

CVCIlluminantSetting::~CVCIlluminantSetting()
{
    // Only the form structure is freed here; the widgets it points to are children of the dialog
    // and go with it.
    delete m_ui;
}

void CVCIlluminantSetting::SetComponents()
{
    QTreeWidget* list = m_ui->treeIlluminant;
    QTreeWidget* instruments = m_ui->treeInstrument;
    // The tick box is the connection switch of the row; treeInstrumentItemChanged does the work.
    instruments->topLevelItem(RowLX610K)->setFlags(Qt::ItemIsSelectable | Qt::ItemIsUserCheckable
                                                   | Qt::ItemIsEnabled);
    list->sortByColumn(0, Qt::AscendingOrder);
    // The connection text ("Connect : VR-3 WL(6001234)") stays in view: the
    // instrument names give way first, whole in their tool tips.
    KeepSecondColumnInView(instruments);
    m_chart->setMargins(QMargins(10, 0, 0, 10));
    m_chart->legend()->hide();
    m_chartView->setRenderHint(QPainter::Antialiasing);
    SetComponentsDialogButton();

    // Runs for mouse, keyboard and setCurrentItem alike, so code that makes a row current also
    // gets its spectrum plotted.
    connect(list, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) { SelectIlluminantListItem(current); });
    connect(list, &QTreeWidget::customContextMenuRequested, this, &CVCIlluminantSetting::treeIlluminantMenu);
    // This signal reports changes made by code as well as by the user. Code that alters a name
    // must block it, or the change is taken for a rename.
    connect(list, &QTreeWidget::itemChanged, this, &CVCIlluminantSetting::treeIlluminantItemChanged);
    connect(list, &QTreeWidget::itemDoubleClicked, this, &CVCIlluminantSetting::treeIlluminantItemDoubleClicked);
    connect(instruments, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) { SelectInstrumentItem(current); });
    connect(instruments, &QTreeWidget::itemChanged, this, &CVCIlluminantSetting::treeInstrumentItemChanged);
    connect(m_ui->pushDataImport, &QPushButton::clicked, this, &CVCIlluminantSetting::pushDataImport);
    connect(m_ui->pushFileImport, &QPushButton::clicked, this, &CVCIlluminantSetting::pushFileImport);
    connect(m_ui->pushFileExport, &QPushButton::clicked, this, &CVCIlluminantSetting::pushFileExport);
    connect(m_model, &CModel::HandyInstrumentLost, this, &CVCIlluminantSetting::HandheldGone);
    connect(m_model, &CModel::HandyInstrumentBack, this, &CVCIlluminantSetting::HandheldBack);
}

void CVCIlluminantSetting::SetComponentsDialogButton()
{
    auto* box = new QDialogButtonBox;
    // The box takes ownership of the buttons and lifts them out of their place in the form. The
    // action role does not close the dialog.
    box->addButton(m_ui->pushFileImport, QDialogButtonBox::ActionRole);
    box->addButton(m_ui->pushFileExport, QDialogButtonBox::ActionRole);
    box->addButton(m_ui->cancelButton, QDialogButtonBox::RejectRole);
    m_ui->hLayoutFooter->addWidget(box);
}

void CVCIlluminantSetting::SetComponentsButtonEnabled()
{
    // Both ways of adding are open only while the list has a free place, so call this after rows
    // are added or removed.
    const bool room = m_ui->treeIlluminant->topLevelItemCount() < ILLUMINANT_LIST_COUNT;
    m_ui->pushDataImport->setEnabled(room);
    m_ui->pushFileImport->setEnabled(room);
}

QString CVCIlluminantSetting::DeviceText(int device)
{
    // These are the device numbers of stored entries. They differ from the instrument kinds in
    // RenewInstrumentItem, where 3 on the handheld's row means a VR-3 WL.
    switch (device) {
    case 1: return QStringLiteral("VR-6");
    case 2: return QStringLiteral("VR-3");
    case 3: return QStringLiteral("LX-610K");
    default: return tr("Unknown");
    }
}

// ---- the user-illuminant list ----------------------------------------------------------------------------

void CVCIlluminantSetting::DisplayDataIlluminant()
{
    {
        // Emptying the tree must not report a change of the current row; the caller decides
        // afterwards what is selected and plotted.
        const QSignalBlocker blocker(m_ui->treeIlluminant);
        m_ui->treeIlluminant->clear();
    }
    for (const tIlluminantDataList::Data& entry : m_model->GetIlluminantDataList().List) {
        // A negative index marks a slot without an illuminant.
        if (entry.Index >= 0)
            DisplayDataIlluminant(entry);
    }
    ResizeColumnToContents(m_ui->treeIlluminant);
}

void CVCIlluminantSetting::DisplayDataIlluminant(const tIlluminantDataList::Data& entry)
{
    // The row is complete before the list sees it, so that no change of it
    // reaches the rename slot.
    const QSignalBlocker blocker(m_ui->treeIlluminant);
    auto* item = new QTreeWidgetItem;
    item->setText(0, entry.Name);
    item->setText(1, DeviceText(entry.Device));
    item->setText(2, entry.Date);
    // The row is tied to its entry by this index and not by its position in the tree, which
    // sorting could change.
    item->setData(0, IndexRole, entry.Index);
    m_ui->treeIlluminant->addTopLevelItem(item);
}

void CVCIlluminantSetting::DisplayData()
{
    DisplayDataIlluminant();
    // Making the first row current plots it through the selection signal. With an empty list no
    // signal comes, so the plot is emptied directly.
    if (QTreeWidgetItem* first = m_ui->treeIlluminant->topLevelItem(0))
        m_ui->treeIlluminant->setCurrentItem(first);
    else
        ClearDataSpectral();
}

bool CVCIlluminantSetting::SelectRowIlluminant(QTreeWidgetItem* item, int* index)
{
    // Stays false for a null item and for a row without a stored index; then neither the model's
    // selection nor the caller's index is touched.
    bool ok = false;
    const int stored = item ? item->data(0, IndexRole).toInt(&ok) : -1;
    if (!ok)
        return false;
    // The model calls that delete, rename or fetch data take no index and work on this selection,
    // so it has to be set before them.
    m_model->SetSelectIlluminantFileID(CModel::SELECT_LIIUMINANT_FILE, stored);
    if (index)
        *index = stored;
    return true;
}

void CVCIlluminantSetting::SelectIlluminantListItem(QTreeWidgetItem* item)
{
    if (!SelectRowIlluminant(item))
        return;
    tIlluminantData data;
    // If the model cannot deliver the data, the plot stays as it was.
    if (FuncSucceeded(m_model->GetSelectIlluminantData(&data)))
        DisplayDataSpectral(data);
}

// Finds the first row whose name matches exactly, including case, or returns null. File import
// uses it to tell overwriting from adding.
QTreeWidgetItem* CVCIlluminantSetting::SearchFileName(const QString& name) const
{
    QTreeWidget* list = m_ui->treeIlluminant;
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        if (list->topLevelItem(row)->text(0) == name)
            return list->topLevelItem(row);
    }
    return nullptr;
}

// ---- the instrument tree ---------------------------------------------------------------------------------

void CVCIlluminantSetting::SetCheckStateQuietly(QTreeWidgetItem* item, Qt::CheckState state)
{
    // With the signal blocked, the tick changes without connecting or disconnecting anything.
    const QSignalBlocker blocker(m_ui->treeInstrument);
    item->setCheckState(0, state);
}

void CVCIlluminantSetting::treeInstrumentItemChanged(QTreeWidgetItem* item, int column)
{
    QTreeWidget* tree = m_ui->treeInstrument;
    // Setting the connection text in column 1 also lands here, as can changes to the record rows
    // below the LX-610K. Only the tick column of a top-level row may switch a connection.
    if (!item || column != 0 || item->parent())
        return;
    if (!item->isSelected()) {
        const QSignalBlocker blocker(tree);
        item->setSelected(true);
    }
    const int row = tree->indexOfTopLevelItem(item);
    const bool checked = item->checkState(0) == Qt::Checked;
    if (row == RowLX610K) {
        if (!checked) {
            m_model->DisconnectVADUD();
            item->setText(1, tr("Disconnect"));
            // Takes the record rows away, since they belong to the connection just closed.
            RenewInstrumentIlluminance(0);
        } else {
            unsigned kind = 0;
            unsigned serial = 0;
            if (FuncFailed(m_model->ConnectVADUD(&kind, &serial))) {
                // The signal is not blocked, so this slot runs again inside the call: it
                // disconnects, sets the text and makes the row current. Nothing is left to do here
                // but return.
                item->setCheckState(0, Qt::Unchecked); // runs the unchecked path
                return;
            }
            RenewInstrumentItem(1, int(kind), int(serial), item);
            RenewInstrumentIlluminance(1);
        }
    } else if (row == RowHandheld) {
        if (!checked) {
            m_model->DisconnectVRSDK();
            item->setText(1, tr("Disconnect"));
            ClearDataSpectral();
        } else {
            unsigned kind = 0;
            unsigned serial = 0;
            if (FuncFailed(m_model->ConnectVRSDK(&kind, &serial))) {
                item->setCheckState(0, Qt::Unchecked);
                return;
            }
            RenewInstrumentItem(1, int(kind), int(serial), item);
            // Called directly because the row may already be current, in which case setCurrentItem
            // below emits nothing and the spectrum would not be fetched.
            SelectInstrumentItem(item);
        }
    }
    // If the row was not current, this runs SelectInstrumentItem through the signal and so moves
    // the model's selection to this instrument.
    tree->setCurrentItem(item);
    ResizeColumnToContents(tree);
}

void CVCIlluminantSetting::RenewInstrumentItem(int connected, int kind, int serial, QTreeWidgetItem* row)
{
    // A kind outside 1 to 3 leaves the text alone, even when connected is 0.
    if (!row || kind < 1 || kind > 3)
        return;
    if (connected == 0) {
        row->setText(1, tr("Disconnect"));
        return;
    }
    if (connected != 1)
        return;
    // Kind 3 reads differently by row: the handheld is shown as VR-3 WL with its serial number,
    // the LX-610K with the serial number alone.
    const bool handheld = m_ui->treeInstrument->indexOfTopLevelItem(row) == RowHandheld;
    QString text;
    if (kind == 1)
        text = QStringLiteral(" : VR-6(%1)").arg(serial);
    else if (kind == 2)
        text = QStringLiteral(" : VR-3(%1)").arg(serial);
    else if (handheld)
        text = QStringLiteral(" : VR-3 WL(%1)").arg(serial); // the handheld's kind 3
    else
        text = QStringLiteral(" : %1").arg(serial);
    // Kind 2 with serial 6001234 gives "Connect : VR-3(6001234)". pushFileExport cuts its file
    // name out of this text, so the "VR" name must stay in it.
    row->setText(1, tr("Connect") + text);
}

FuncRetCode CVCIlluminantSetting::RenewInstrumentIlluminance(int connected)
{
    QTreeWidgetItem* row = m_ui->treeInstrument->topLevelItem(RowLX610K);
    if (!row)
        return 802;
    if (connected == 1) {
        tIlluminantData* records = nullptr;
        int count = 0;
        // Without records the row gets no children, and the caller receives the same 0 as after a
        // full run.
        if (FuncFailed(m_model->GetIlluminantDataListVADUD(&records, &count)) || !records)
            return 0;
        // A child is in the tree from its construction on, so the texts set below would otherwise
        // each emit a change.
        const QSignalBlocker blocker(m_ui->treeInstrument);
        for (int i = 0; i < count; ++i) {
            auto* child = new QTreeWidgetItem(row);
            // The shown number starts at 1 while the model counts from 0: row "001" is record 0.
            // The text also becomes part of the export file name.
            child->setText(0, QString::asprintf("%03d", i + 1));
            child->setText(1, ShownDate(records[i].Date));
        }
        row->setExpanded(true);
    } else if (connected == 0) {
        const QSignalBlocker blocker(m_ui->treeInstrument);
        // takeChildren hands the rows over to the caller, so they have to be deleted here.
        qDeleteAll(row->takeChildren());
    }
    return 0;
}

void CVCIlluminantSetting::SelectInstrumentItem(QTreeWidgetItem* item)
{
    if (!item)
        return;
    QTreeWidget* tree = m_ui->treeInstrument;
    // A record row is not a top-level item and gives -1 here, so it falls through to the last
    // branch.
    const int row = tree->indexOfTopLevelItem(item);
    if (row == RowHandheld) {
        m_model->SetSelectIlluminantFileID(CModel::SELECT_LIIUMINANT_VRSDK, 0);
    } else if (row == RowLX610K) {
        m_model->SetSelectIlluminantFileID(static_cast<CModel::SELECT_LIIUMINANT_KIND>(4), -1);
        // The instrument row itself stands for no record, so the old plot goes; a spectrum is
        // picked through the record rows below it.
        ClearDataSpectral();
    } else if (item->parent() && tree->indexOfTopLevelItem(item->parent()) == RowLX610K) {
        // The position below the instrument row is the record number the model expects, counted
        // from 0.
        m_model->SetSelectIlluminantFileID(CModel::SELECT_LIIUMINANT_VADUD, item->parent()->indexOfChild(item));
    }
    tIlluminantData data;
    if (FuncSucceeded(m_model->GetSelectIlluminantData(&data)))
        DisplayDataSpectral(data);
    QTreeWidget* list = m_ui->treeIlluminant;
    const QSignalBlocker blocker(list);
    // One source is chosen at a time. Dropping the current row also makes a later click on the
    // same row count as a change, which brings its spectrum back.
    list->setCurrentItem(nullptr);
    list->clearSelection();
}

bool CVCIlluminantSetting::IsHandheldSource() const
{
    CModel::SELECT_LIIUMINANT_KIND kind = CModel::SELECT_LIIUMINANT_NONE;
    int index = 0;
    // The tick alone is not enough: the handheld can stay connected while a stored illuminant or
    // an LX-610K record is the selected source.
    return m_ui->treeInstrument->topLevelItem(RowHandheld)->checkState(0) == Qt::Checked
        && FuncSucceeded(m_model->GetSelectIlluminantFileID(&kind, &index)) && kind == CModel::SELECT_LIIUMINANT_VRSDK;
}

void CVCIlluminantSetting::HandheldGone()
{
    QTreeWidgetItem* row = m_ui->treeInstrument->topLevelItem(RowHandheld);
    if (row->checkState(0) != Qt::Checked)
        return;
    // The row stays ticked: the instrument attached again is taken up by
    // itself (HandheldBack).
    const bool shown = IsHandheldSource();
    row->setText(1, tr("Disconnect"));
    // A plot that came from another source stays in place.
    if (shown)
        ClearDataSpectral();
    ResizeColumnToContents(m_ui->treeInstrument);
}

void CVCIlluminantSetting::HandheldBack(uint kind, uint serial)
{
    QTreeWidgetItem* row = m_ui->treeInstrument->topLevelItem(RowHandheld);
    // An unticked row means the user does not want the connection, so the returning instrument is
    // ignored.
    if (row->checkState(0) != Qt::Checked)
        return;
    RenewInstrumentItem(1, int(kind), int(serial), row);
    // The spectrum is fetched again only if the handheld is still the selected source; otherwise
    // the user's later choice stays plotted.
    if (IsHandheldSource()) {
        tIlluminantData data;
        if (FuncSucceeded(m_model->GetSelectIlluminantData(&data)))
            DisplayDataSpectral(data);
    }
    ResizeColumnToContents(m_ui->treeInstrument);
}

// ---- the plot ----------------------------------------------------------------------------------------------

void CVCIlluminantSetting::ClearDataSpectral()
{
    // The chart deletes its series itself, but removeAxis gives the axis back to the caller, hence
    // the delete. The loop runs over a copy of the axis list, so removing while looping is
    // allowed.
    m_chart->removeAllSeries();
    for (QAbstractAxis* axis : m_chart->axes())
        m_chart->removeAxis(axis), delete axis;
}

void CVCIlluminantSetting::DisplayDataSpectral(const tIlluminantData& data)
{
    ClearDataSpectral();
    // A pitch of 0 would divide by zero below; the plot then stays empty.
    if (data.Pitch == 0)
        return;
    // The number of steps, one less than the number of points: 380 to 780 nm at a pitch of 5 gives
    // 80 steps and 81 points.
    const unsigned n = (unsigned(data.EndWavelength) - unsigned(data.StartWavelength)) / unsigned(data.Pitch);
    // The cap bounds how many values the loop reads from Spectrum.
    const unsigned points = std::min<unsigned>(n + 1, ILLUMINANT_SPECTRUM_COUNT);
    auto* series = new QLineSeries;
    for (unsigned i = 0; i < points; ++i)
        series->append(double(data.StartWavelength) + double(i) * double(data.Pitch), double(data.Spectrum[i]));
    // The chart takes ownership of the series. Series and axis must both belong to the chart
    // before attachAxis can join them, which fixes the order of the calls below.
    m_chart->addSeries(series);

    // The plot is about 200 pixels high: in the 12 pt interface font its ten
    // value labels and the value axis' title showed as ellipses.  Labels and
    // titles take the small label font, as the main window's spectral graph.
    const QFont titleFont = GetLabelFont(TitlePixelSize);
    const QFont labelFont = GetLabelFont(LabelPixelSize);
    auto* x = new QValueAxis;
    x->setTitleText(tr("Wavelength") + QStringLiteral(" (nm)"));
    x->setTitleFont(titleFont);
    x->setLabelsFont(labelFont);
    // One tick for ten points in whole numbers: 81 points give 8 ticks.
    x->setTickCount(int(std::min<unsigned>(n + 1, ILLUMINANT_SPECTRUM_COUNT) / 10));
    x->setLabelFormat(QStringLiteral("%d"));
    m_chart->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
    auto* y = new QValueAxis;
    y->setTitleText(tr("Spectral Irradiance") + QStringLiteral(" (mW/m2/nm)"));
    y->setTitleFont(titleFont);
    y->setLabelsFont(labelFont);
    y->setTickCount(10);
    y->setLabelFormat(QStringLiteral("%.4f"));
    m_chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
}

// ---- adding, importing, exporting --------------------------------------------------------------------------

void CVCIlluminantSetting::pushDataImport()
{
    // The list on the left may have taken over the model's selection since the instrument row was
    // chosen, so the instrument is selected again before its data is added.
    SelectInstrumentItem(m_ui->treeInstrument->currentItem());
    CModel::SELECT_LIIUMINANT_KIND kind = CModel::SELECT_LIIUMINANT_NONE;
    int index = 0;
    // The LX-610K row itself passes neither test, so nothing is added until one of its records is
    // chosen.
    if (FuncSucceeded(m_model->GetSelectIlluminantFileID(&kind, &index))
        && (kind == CModel::SELECT_LIIUMINANT_VRSDK || kind == CModel::SELECT_LIIUMINANT_VADUD)) {
        tIlluminantDataList::Data entry;
        const FuncRetCode added = m_model->AddIlluminantData(&entry);
        if (FuncSucceeded(added)) {
            // The tree does not have the new row yet, so its row count is taken as the slot of the
            // entry just added.
            const int position = m_ui->treeIlluminant->topLevelItemCount();
            if (position < ILLUMINANT_LIST_COUNT)
                DisplayDataIlluminant(m_model->GetIlluminantDataList().List[position]);
            SetComponentsButtonEnabled();
        } else if (added == CModel::ErrorHandheldNotConnected && IsHandheldSource()) {
            // The ticked instrument went away: the row already says so.
            m_model->CheckError(added, MessageHandheldGone);
        }
    }
    ResizeColumnToContents(m_ui->treeIlluminant);
}

QString CVCIlluminantSetting::StartFolder() const
{
    const QString saved = m_model->GetSavePath();
    // The remembered folder may have been removed since; then the default one is offered.
    return !saved.isEmpty() && QDir(saved).exists() ? saved : GetDefaultSaveDirectory();
}

void CVCIlluminantSetting::pushFileImport()
{
    const QString folder = StartFolder();
    // Only a refused overwrite goes round again and asks for another file; every other outcome
    // leaves the loop.
    for (;;) {
        const QString path = OpenFile(this, tr("Open"), folder, QLatin1String(IMPORT_FILTER));
        if (path.isEmpty())
            break;
        const QString base = path.section(QLatin1Char('/'), -1);
        // The last dot separates the suffix, so "a.b.uid2" gives the name "a.b" and the suffix
        // "uid2".
        const int dot = base.lastIndexOf(QLatin1Char('.'));
        const QString suffix = dot >= 0 ? base.mid(dot + 1) : QString();
        const QString name = dot >= 0 ? base.left(dot) : base;
        const QString fileFolder = path.left(path.lastIndexOf(QLatin1Char('/')));
        const int format = dot >= 0 ? UID_EXT.indexOf(suffix) : -1;

        // The file name becomes the entry's name. If a row already has it, that entry is replaced
        // in place and keeps its index and row.
        if (QTreeWidgetItem* row = SearchFileName(name)) {
            const QMessageBox::StandardButton answer = QMessageBox::warning(
                this, QString(), name + tr(" already exists. Are you sure you want to overwrite?"),
                QMessageBox::Yes | QMessageBox::No);
            if (answer != QMessageBox::Yes)
                continue;
            // The folder is remembered only once the user has settled on the file, so a refused
            // overwrite does not change it.
            m_model->SetSavePath(fileFolder);
            bool ok = false;
            const int index = row->data(0, IndexRole).toInt(&ok);
            if (!ok)
                break;
            tIlluminantData record;
            record.Name = name;
            if (FuncSucceeded(m_model->InputFileIlluminantData(record, index, path, unsigned(format)))) {
                DisplayDataSpectral(record);
                // The row shows the instrument and date the file brought.
                for (const tIlluminantDataList::Data& entry : m_model->GetIlluminantDataList().List) {
                    if (entry.Index == index) {
                        const QSignalBlocker blocker(m_ui->treeIlluminant);
                        row->setText(1, DeviceText(entry.Device));
                        row->setText(2, entry.Date);
                        break;
                    }
                }
            }
            break;
        }
        m_model->SetSavePath(fileFolder);
        tIlluminantDataList::Data entry;
        if (FuncSucceeded(m_model->InputFileIlluminantData(&entry, path, unsigned(format)))) {
            CModel::SELECT_LIIUMINANT_KIND kind = CModel::SELECT_LIIUMINANT_NONE;
            int index = -1;
            // After adding, the model's selection is read back to find the new entry. The start
            // value of -1 and the range check keep the list from being read outside its slots.
            m_model->GetSelectIlluminantFileID(&kind, &index);
            if (index >= 0 && index < ILLUMINANT_LIST_COUNT)
                DisplayDataIlluminant(m_model->GetIlluminantDataList().List[index]);
            SetComponentsButtonEnabled();
        }
        break;
    }
    ResizeColumnToContents(m_ui->treeIlluminant);
}

void CVCIlluminantSetting::pushFileExport()
{
    CModel::SELECT_LIIUMINANT_KIND kind = CModel::SELECT_LIIUMINANT_NONE;
    int index = 0;
    m_model->GetSelectIlluminantFileID(&kind, &index);
    QString name;
    if (kind == CModel::SELECT_LIIUMINANT_FILE) {
        QTreeWidgetItem* current = m_ui->treeIlluminant->currentItem();
        if (!current)
            return;
        name = current->text(0);
    } else if (kind == CModel::SELECT_LIIUMINANT_VRSDK) {
        const QString text = m_ui->treeInstrument->topLevelItem(RowHandheld)->text(1);
        const int at = text.indexOf(QLatin1String("VR"));
        // A disconnected handheld has no instrument name in its row, so the export ends before a
        // dialog opens.
        if (at < 0)
            return;
        // Four characters take the model name alone: "Connect : VR-3 WL(6001234)" gives "VR-3".
        name = text.mid(at, 4);
    } else if (kind == CModel::SELECT_LIIUMINANT_VADUD) {
        QTreeWidgetItem* row = m_ui->treeInstrument->topLevelItem(RowLX610K);
        // The selected index can outlast the record rows, which are removed on disconnecting.
        if (index < 0 || index >= row->childCount())
            return;
        // Record 0 gives "LX-610K_001".
        name = QStringLiteral("LX-610K_") + row->child(index)->text(0);
    } else {
        return;
    }
    QString selected;
    const QString path = SaveFile(this, tr("Save"), StartFolder() + QLatin1Char('/') + name + QStringLiteral(".uid2"),
                                  FILTER.join(QStringLiteral(";;")), &selected);
    if (path.isEmpty())
        return;
    m_model->SetSavePath(QFileInfo(path).absolutePath());
    // The format follows the filter chosen in the dialog, not the suffix in the file name.
    const int format = FILTER.indexOf(selected);
    m_model->OutputFileIlluminantData(path, unsigned(format));
}

// ---- deleting and renaming ---------------------------------------------------------------------------------

void CVCIlluminantSetting::DeleteIlluminantData()
{
    QTreeWidgetItem* current = m_ui->treeIlluminant->currentItem();
    if (!current)
        return;
    const QMessageBox::StandardButton answer = QMessageBox::warning(
        this, QString(), tr("Do you want to delete Illuminant Data?"), QMessageBox::Yes | QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;
    // DeleteIlluminantData of the model takes no index, so the model is pointed at this row first.
    if (!SelectRowIlluminant(current))
        return;
    if (FuncFailed(m_model->DeleteIlluminantData()))
        return;
    // The rows are built anew so that their indexes match what the model holds after the deletion.
    DisplayDataIlluminant();
    SetComponentsButtonEnabled();
    if (QTreeWidgetItem* first = m_ui->treeIlluminant->topLevelItem(0))
        m_ui->treeIlluminant->setCurrentItem(first);
    else
        ClearDataSpectral();
}

void CVCIlluminantSetting::RenameIlluminantData()
{
    QTreeWidgetItem* item = m_ui->treeIlluminant->currentItem();
    if (!item)
        return;
    // Changing the flags emits an item change, which would be taken for a rename. The blocker is
    // gone by the time the user commits the new name, so that change does reach
    // treeIlluminantItemChanged.
    const QSignalBlocker blocker(m_ui->treeIlluminant);
    const Qt::ItemFlags flags = item->flags();
    item->setFlags(flags | Qt::ItemIsEditable);
    m_ui->treeIlluminant->editItem(item, 0);
    // The row is editable just long enough to open the editor, which stays open; editing therefore
    // starts only through this method.
    item->setFlags(flags);
}

void CVCIlluminantSetting::treeIlluminantItemDoubleClicked(QTreeWidgetItem* item, int column)
{
    if (!item || column != 0)
        return;
    // RenameIlluminantData works on the current row.
    m_ui->treeIlluminant->setCurrentItem(item);
    RenameIlluminantData();
}

void CVCIlluminantSetting::treeIlluminantItemChanged(QTreeWidgetItem* item, int column)
{
    if (!item || column != 0)
        return;
    int index = -1;
    if (!SelectRowIlluminant(item, &index))
        return;
    QString name = item->text(0);
    const bool renamed = FuncSucceeded(m_model->EditIlluminanceItem(name));
    {
        const QSignalBlocker blocker(m_ui->treeIlluminant);
        if (renamed) {
            // The name is compared after the call, so a name adjusted by the model is shown as
            // stored.
            if (name != item->text(0))
                item->setText(0, name);
        } else {
            // The model refused the name, so the cell goes back to the stored one. The blocker
            // above keeps this from counting as another rename.
            for (const tIlluminantDataList::Data& entry : m_model->GetIlluminantDataList().List) {
                if (entry.Index == -1)
                    break;
                if (entry.Index == index) {
                    item->setText(0, entry.Name);
                    break;
                }
            }
        }
    }
    ResizeColumnToContents(m_ui->treeIlluminant);
}

void CVCIlluminantSetting::treeIlluminantMenu(const QPoint& point)
{
    QTreeWidget* list = m_ui->treeIlluminant;
    if (list->selectedItems().isEmpty())
        return;
    // The point is relative to the area below the header, while mapToGlobal starts at the top of
    // the whole widget, so the header height is added.
    m_menu->popup(list->mapToGlobal(point) + QPoint(0, list->header()->height()));
}

// ---- opening and closing -----------------------------------------------------------------------------------

void CVCIlluminantSetting::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Delete) && m_ui->treeIlluminant->currentItem())
        DeleteIlluminantData();
    // The event is passed on in any case, so the dialog's own keys such as Escape keep working.
    QDialog::keyPressEvent(event);
}

int CVCIlluminantSetting::exec()
{
    DisplayData();
    SetComponentsButtonEnabled();
    ResizeColumnToContents(m_ui->treeInstrument);
    // Set before the call that blocks until the dialog closes; done sets the status back.
    m_model->UpdateAppStatus(CModel::APP_STATUS_SETTING);
    return CVCDialog::exec();
}

void CVCIlluminantSetting::done(int r)
{
    for (const int row : { RowHandheld, RowLX610K }) {
        // Goes through treeInstrumentItemChanged, which can also make the row current and fetch
        // data, so the plot is cleared after the loop.
        if (QTreeWidgetItem* item = m_ui->treeInstrument->topLevelItem(row))
            item->setCheckState(0, Qt::Unchecked); // disconnects a connected instrument
    }
    ClearDataSpectral();
    m_model->UpdateAppStatus(CModel::APP_STATUS_MAIN);
    CVCDialog::done(r);
}
