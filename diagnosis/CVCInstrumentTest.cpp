// The diagnosis window: its tables, the history and the four actions.
#include "CVCInstrumentTest.h"

#include "CVCInstrumentStandardValueSetting.h"
#include "CVCInstrumentTileMeasurement.h"
#include "CVCInstrumentToleranceSetting.h"
#include "DiagnosisEvaluation.h"
#include "DiagnosisFiles.h"
#include "DiagnosisTables.h"
#include "ToleranceDefaults.h"
#include "Vocabulary.h"
#include "WindowHelpers.h"
#include "ui_InstrumentTestDialog.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTableWidget>

#include <algorithm>

namespace {

// With 14 tiles the table has 15 columns, of which the first nine set its least width.
constexpr int ResultColumns = 1 + DIAGNOSE_TILE_COUNT;
constexpr int ResultMinimumColumns = 1 + 8; // titles and eight tiles
constexpr int JudgementMinimumWidth = 60;
// Three bands, each a title row followed by its values: Test in row 0 with Lab in 1 to 3, Standard
// in row 4 with Lab in 5 to 7, Difference in row 8 with five formulas in 9 to 13. The title rows
// and this count must change together with the number of Lab values or formulas.
constexpr int ResultRows = 14;
constexpr int TestTitleRow = 0;
constexpr int StandardTitleRow = 4;
constexpr int DifferenceTitleRow = 8;

// Space a header takes from its table, 0 when hidden. For the width the minimum set by the layouts
// counts too: with a minimum of 105 and a hint of 80 the result is 105.
int HeaderExtent(const QHeaderView* header, bool width)
{
    if (header->isHidden())
        return 0;
    const QSize hint = header->sizeHint();
    return width ? std::max(header->minimumWidth(), hint.width()) : hint.height();
}

} // namespace

// exec loads the tolerances, the standard values and the history from the model. From then on the
// current row of the history table decides which record the other three tables show, and a new
// check is drawn and saved as the last record. The three sub-dialogs are children of this window
// and are deleted with it.
CVCInstrumentTest::CVCInstrumentTest(CModel* model, QWidget* parent)
    : CVCDialog(parent, Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint), m_model(model),
      m_ui(new Ui_InstrumentTestDialog)
{
    m_tileDialog = new CVCInstrumentTileMeasurement(model, this);
    m_standardDialog = new CVCInstrumentStandardValueSetting(model, this);
    m_toleranceDialog = new CVCInstrumentToleranceSetting(model, this);
    m_ui->setupUi(this);
    SetComponents();
    DisplayTableLayout();
    // On a small screen the history and its buttons scroll, Cancel stays in view.
    FitDialogToScreen(this);
}

CVCInstrumentTest::~CVCInstrumentTest()
{
    delete m_ui;
}

void CVCInstrumentTest::SetComponents()
{
    connect(m_ui->pushStandardValueSetting, &QPushButton::clicked, this,
            &CVCInstrumentTest::pushStandardValueSettingClicked);
    connect(m_ui->pushToleranceSetting, &QPushButton::clicked, this,
            &CVCInstrumentTest::pushToleranceSettingClicked);
    connect(m_ui->pushResultExport, &QPushButton::clicked, this, &CVCInstrumentTest::pushResultExportClicked);
    connect(m_ui->pushInspection, &QPushButton::clicked, this, &CVCInstrumentTest::pushInspectionClicked);
    // Tied to the current cell and not to a click, so keyboard moves and setCurrentCell in
    // DisplayVerificationHistoryListData also bring up the record.
    connect(m_ui->tableVerificationHistory, &QTableWidget::currentCellChanged, this,
            &CVCInstrumentTest::tableVerificationHistoryCurrentCellChanged);
}

// ---- opening and closing --------------------------------------------------------------------------------

int CVCInstrumentTest::exec()
{
    // The layout comes first because it clears the tables and creates the items the later steps
    // fill. The history comes last: selecting its newest record rebuilds the result table, so the
    // standard values shown just before remain visible only while there is no history.
    DisplayTableLayout();
    // Stays off unless GetVerificationHistory finds a record to export.
    SetResultExportEnabled(false);
    m_ui->pushInspection->setFocus(Qt::OtherFocusReason);
    LoadToleranceData();
    LoadStandardData();
    DisplayStandardData();
    GetVerificationHistory();
    return QDialog::exec();
}

void CVCInstrumentTest::done(int r)
{
    // QDialog routes accept, reject and the window's close button through done, so the signal goes
    // out for each of them, before the dialog is hidden.
    emit closeInstrumentTest();
    QDialog::done(r);
}

void CVCInstrumentTest::LoadToleranceData()
{
    // A stored set of fewer than five items (only a damaged store holds one)
    // is replaced by the defaults, as when none is stored.
    m_model->GetToleranceData(&m_toleranceCount, &m_tolerance);
    if (m_toleranceCount < unsigned(DIAGNOSE_FORMULA_COUNT) || !m_tolerance) {
        SetDefaultToleranceData();
        // Fetched again because the pointer and count from before do not describe the set just
        // stored. pushInspectionClicked tests both once more before it measures.
        m_model->GetToleranceData(&m_toleranceCount, &m_tolerance);
    }
}

void CVCInstrumentTest::LoadStandardData()
{
    // Fewer than 14 stored records count as none.
    m_model->GetStandardData(&m_standardCount, &m_standard);
    // A count of 0 is the one sign for "no usable set". m_standard may be null then, so the count
    // has to be tested before the pointer is used.
    if (m_standardCount < unsigned(DIAGNOSE_TILE_COUNT) || !m_standard)
        m_standardCount = 0;
}

FuncRetCode CVCInstrumentTest::SetDefaultToleranceData()
{
    // Without a readable file beside the program the shipped tolerances
    // apply: tolerances of 0 would judge every check NG.
    SetShippedToleranceValue(m_defaultTolerance);
    // Only a damaged file is reported; with other results the dialog goes on without a message.
    if (GetDefaultToleranceValue(m_defaultTolerance) == ToleranceFileDamaged)
        ReportDamagedToleranceFile(this, GetDefaultToleranceFilePath());
    // A failed write is reported and returned, but LoadToleranceData goes on to ask the model for
    // the set regardless.
    const FuncRetCode result = m_model->SetToleranceData(DIAGNOSE_FORMULA_COUNT, m_defaultTolerance);
    m_model->CheckError(result, 2, false);
    return result;
}

void CVCInstrumentTest::UpdateAppStatus(CModel::APP_STATUS status)
{
    m_model->UpdateAppStatus(status);
}

void CVCInstrumentTest::SetResultExportEnabled(bool enabled)
{
    m_ui->pushResultExport->setEnabled(enabled);
}

// ---- table layouts --------------------------------------------------------------------------------------

void CVCInstrumentTest::DisplayTableLayout()
{
    DisplayTableVerificationHistoryLayout();
    DisplayTableVerificationInfoLayout();
    DisplayTableVerificationJudgementLayout();
    DisplayTableVerificationResultLayout();
}

// Finds the starting width of the three columns and of the row numbers.
// DisplayVerificationHistoryListData widens the columns later if real texts need more.
void CVCInstrumentTest::DisplayTableVerificationHistoryLayout()
{
    QTableWidget* table = m_ui->tableVerificationHistory;
    table->clear();
    // clear() keeps the row count, so the old rows are removed separately. This also leaves no
    // current cell, and the next setCurrentCell is then a change that fires the signal.
    table->setRowCount(0);
    table->setColumnCount(3);
    table->setHorizontalHeaderLabels({ tr("Serial No"), tr("Date"), tr("Judgement") });
    // At least as wide as the VR-8's eight-character serial number, a date
    // to the minute and the column titles, in the fonts they are shown in.
    const QString samples[] = { QStringLiteral("V8000000"), QStringLiteral("0000/00/00 00:00"),
                                GetJudgementResultString(JudgementResultOK) };
    const QFontMetrics title(table->horizontalHeader()->font());
    // The style's margin applies on both sides of a title, hence twice.
    const int titleMargin =
        2 * table->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, table->horizontalHeader());
    // Least widths in pixels for serial number, date and judgement; the loop below only raises
    // them.
    int widths[] = { 80, 110, 75 };
    // The row numbers take the width of the largest the history can reach
    // from the start, so that the columns stay in view as checks are added
    // (the 36 pixels the layout was made with hold two digits only).
    QHeaderView* rows = table->verticalHeader();
    QStyleOptionHeader numberOption;
    numberOption.initFrom(rows);
    numberOption.orientation = Qt::Vertical;
    numberOption.text = QString::number(DIAGNOSIS_HISTORY_MAX);
    // A header measures its sections in bold.
    QFont bold = rows->font();
    bold.setBold(true);
    numberOption.fontMetrics = QFontMetrics(bold);
    // Asks the style how wide a header section with this text becomes. The contents size is left
    // empty because the style works it out from the option's text and font metrics.
    const int numbers = table->style()->sizeFromContents(QStyle::CT_HeaderSection, &numberOption, QSize(), rows).width();
    rows->setMinimumWidth(std::max(rows->minimumWidth(), numbers));
    for (int c = 0; c < 3; ++c) {
        // The widest of the three wins: with a least width of 80, a sample of 92 and a title of 70
        // the column gets 92.
        widths[c] = std::max({ widths[c], CellTextWidth(table, samples[c]),
                               title.horizontalAdvance(table->horizontalHeaderItem(c)->text()) + titleMargin });
        table->setColumnWidth(c, widths[c]);
        table->horizontalHeaderItem(c)->setTextAlignment(Qt::AlignLeft);
    }
    FixTableVerificationHistoryWidth();
}

// Must run again after a column width changes, since equal minimum and maximum pin the table. The
// scroll bar is counted even while hidden, so that it covers no column once the list grows. For
// example, columns of 80, 110 and 75, a header of 36 and a bar of 17 give 318 pixels.
void CVCInstrumentTest::FixTableVerificationHistoryWidth()
{
    QTableWidget* table = m_ui->tableVerificationHistory;
    int width = std::max(36, 2 * table->frameWidth() + table->verticalHeader()->minimumWidth());
    for (int c = 0; c < table->columnCount(); ++c)
        width += table->columnWidth(c);
    width += table->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, table->verticalScrollBar());
    table->setMinimumWidth(width);
    table->setMaximumWidth(width);
}

// Pins the height and lets the width vary between the first columnsForMinimum columns and the
// first columnsForMaximum. For the result table that is 80 + 8 * 60 = 560 up to 80 + 14 * 60 =
// 920, plus the header and 4 pixels. Passing the same number twice fixes the width as well. Column
// widths and row heights must be set before the call.
void CVCInstrumentTest::FixTableSize(QTableWidget* table, int columnsForMinimum, int columnsForMaximum,
                                     bool scrollBarHeight)
{
    int minimumWidth = HeaderExtent(table->verticalHeader(), true) + 4;
    for (int c = 0; c < columnsForMinimum; ++c)
        minimumWidth += table->columnWidth(c);
    int maximumWidth = minimumWidth;
    for (int c = columnsForMinimum; c < columnsForMaximum; ++c)
        maximumWidth += table->columnWidth(c);
    int height = HeaderExtent(table->horizontalHeader(), false) + 4;
    for (int r = 0; r < table->rowCount(); ++r)
        height += table->rowHeight(r);
    // Room for the horizontal bar that appears when the table is narrower than its columns;
    // without it the bar would cover the last row.
    if (scrollBarHeight)
        height += table->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, table->horizontalScrollBar());
    table->setMinimumSize(minimumWidth, height);
    table->setMaximumSize(maximumWidth, height);
}

void CVCInstrumentTest::DisplayTableVerificationInfoLayout()
{
    QTableWidget* table = m_ui->tableVerificationInfo;
    table->clear();
    // HeaderExtent takes this minimum into account, so it has to be set before FixTableSize is
    // called.
    table->verticalHeader()->setMinimumWidth(105);
    table->setColumnCount(1);
    table->setRowCount(5);
    for (int r = 0; r < 5; ++r) {
        auto* item = new QTableWidgetItem();
        item->setTextAlignment(Qt::AlignCenter);
        // DisplayTableVerificationInfoData writes into these items without a null test, so each
        // row needs one from the start.
        table->setItem(r, 0, item);
        table->setRowHeight(r, 25);
    }
    // As wide as the widest content, a date to the minute: the 150 pixels
    // laid out for a smaller font leave too little room for the history's
    // serial numbers and dates within a 1024-pixel screen.
    table->setColumnWidth(0, std::max(CellTextWidth(table, QStringLiteral("0000/00/00 00:00")),
                                      CellTextWidth(table, QStringLiteral("V8000000"))));
    table->setVerticalHeaderLabels(
        { tr("Serial No"), tr("Date"), tr("Meas. Condition"), tr("Observer"), tr("Illuminant") });
    FixTableSize(table, 1, 1, false);
}

void CVCInstrumentTest::DisplayTableVerificationJudgementLayout()
{
    QTableWidget* table = m_ui->tableVerificationJudgement;
    table->clear();
    table->verticalHeader()->setMinimumWidth(75);
    table->setColumnCount(1);
    table->setRowCount(1);
    auto* item = new QTableWidgetItem();
    item->setTextAlignment(Qt::AlignCenter);
    // DisplayTableVerificationJudgementData relies on this item being there.
    table->setItem(0, 0, item);
    table->setRowHeight(0, 25);
    // "OK" or "NG" with room around it, as little as 60 pixels.
    table->setColumnWidth(0, std::max({ JudgementMinimumWidth,
                                        CellTextWidth(table, GetJudgementResultString(JudgementResultOK)),
                                        CellTextWidth(table, GetJudgementResultString(JudgementResultNG)) }));
    table->setVerticalHeaderLabels({ tr("Judgement") });
    FixTableSize(table, 1, 1, false);
}

// Builds the table anew, also each time another record is shown. The fresh items drop the values
// and the OK or NG colours of the previous record.
void CVCInstrumentTest::DisplayTableVerificationResultLayout()
{
    QTableWidget* table = m_ui->tableVerificationResult;
    table->clear();
    table->setColumnCount(ResultColumns);
    table->setRowCount(ResultRows);
    // The titles below are set through item(), which is null for a cell that was never given one.
    for (int r = 0; r < ResultRows; ++r)
        for (int c = 0; c < ResultColumns; ++c)
            table->setItem(r, c, new QTableWidgetItem());
    table->setColumnWidth(0, 80);
    for (int c = 1; c < ResultColumns; ++c)
        table->setColumnWidth(c, 60);
    for (int r = 0; r < ResultRows; ++r)
        table->setRowHeight(r, (r == TestTitleRow || r == StandardTitleRow || r == DifferenceTitleRow) ? 50 : 25);
    // The window's least width leaves room for the history's serial numbers
    // and dates within a 1024-pixel screen: the result table shows at least
    // its titles and eight tiles and scrolls to the others.
    FixTableSize(table, ResultMinimumColumns, ResultColumns, true);

    table->item(TestTitleRow, 0)->setText(tr("Test"));
    table->item(StandardTitleRow, 0)->setText(tr("Standard"));
    table->item(DifferenceTitleRow, 0)->setText(tr("Difference"));
    for (int c = 0; c < DIAGNOSE_LAB_COUNT; ++c) {
        // The same Lab name goes into both bands: c = 0 fills rows 1 and 5, c = 2 fills rows 3 and
        // 7.
        for (int row : { TestTitleRow + 1 + c, StandardTitleRow + 1 + c }) {
            table->item(row, 0)->setText(GetColorLabString(ColorLabIndex(c)));
            table->item(row, 0)->setTextAlignment(Qt::AlignCenter);
        }
    }
    for (int k = 0; k < DIAGNOSE_FORMULA_COUNT; ++k) {
        // Formula 0 lands in row 9 and the fifth in row 13, the last row of the table.
        table->item(DifferenceTitleRow + 1 + k, 0)->setText(GetDifferenceFormulaString(ColorDifferenceFormulaIndex(k)));
        table->item(DifferenceTitleRow + 1 + k, 0)->setTextAlignment(Qt::AlignCenter);
    }
    for (int c = 1; c < ResultColumns; ++c)
        for (int row : { TestTitleRow, StandardTitleRow, DifferenceTitleRow })
            DisplayVerificationResultColorTitle(row, c);
    // Done after the titles are in place, as the fitting works on the texts of the row.
    for (int row : { TestTitleRow, StandardTitleRow, DifferenceTitleRow })
        FitRowTexts(table, row);
}

// Column 0 holds the row names, so the tile index is one less than the column; the column must be
// at least 1.
void CVCInstrumentTest::DisplayVerificationResultColorTitle(int row, int column)
{
    SetTileTitleItem(m_ui->tableVerificationResult->item(row, column), column - 1);
}

// ---- showing the history and a record -------------------------------------------------------------------

QString CVCInstrumentTest::JudgementResultToString(int judgement)
{
    return GetJudgementResultString(judgement == 0 ? JudgementResultNG : JudgementResultOK);
}

// Sets nothing itself: it returns the colour, and the caller applies it to the cell.
QColor CVCInstrumentTest::SetJudgementColor(int judgement)
{
    return GetJudgementResultBackgroundColor(judgement == 1 ? JudgementResultOK : JudgementResultNG);
}

void CVCInstrumentTest::DisplayStandardData()
{
    // Without a full set the band stays blank, and m_standard, which may be null, is not touched.
    if (m_standardCount < unsigned(DIAGNOSE_TILE_COUNT))
        return;
    DisplayLabBand(StandardTitleRow + 1, [this](int tile) { return m_standard[tile].Lab; });
}

void CVCInstrumentTest::GetVerificationHistory()
{
    unsigned count = 0;
    tVerificationHistoryData* records = nullptr;
    m_model->GetVerificationHistoryData(&count, &records);
    // The records are copied into m_history, which the display functions index from here on. A
    // null pointer from the model gives an empty history.
    m_history.clear();
    for (unsigned i = 0; records && i < count; ++i)
        m_history.append(records[i]);
    m_historyCount = unsigned(m_history.size());
    if (m_historyCount != 0) {
        // Besides filling the list this selects the last row, and that selection draws the record
        // in the other tables.
        DisplayVerificationHistoryListData(m_historyCount);
        SetResultExportEnabled(true);
    }
}

FuncRetCode CVCInstrumentTest::SaveVerificationHistory()
{
    // An empty history still gets an array of one element, while the count passed on is 0.
    auto* records = new tVerificationHistoryData[size_t(std::max(1, m_history.size()))];
    for (int i = 0; i < m_history.size(); ++i)
        records[i] = m_history.at(i);
    return m_model->SetVerificationHistoryData(unsigned(m_history.size()), records);
}

// Shows the records in the order of m_history, so that a row number is also the index of its
// record. The loop is bounded by the history as well, in case count is larger.
void CVCInstrumentTest::DisplayVerificationHistoryListData(unsigned int count)
{
    QTableWidget* table = m_ui->tableVerificationHistory;
    table->setRowCount(int(count));
    for (int i = 0; i < int(count) && i < m_history.size(); ++i) {
        const tVerificationHistoryData& record = m_history.at(i);
        table->setItem(i, 0, new QTableWidgetItem(record.Serial));
        // Sixteen characters reach to the minute: ten for the date, a space and five for the time.
        table->setItem(i, 1, new QTableWidgetItem(record.Date.left(16)));
        table->setItem(i, 2, new QTableWidgetItem(JudgementResultToString(record.Judgement)));
    }
    // The samples the layout was made with are no upper bound: digits differ
    // in width ("14:44" is wider than "00:00"), and so may serial numbers.
    for (int c = 0; c < table->columnCount(); ++c)
        WidenColumnToTexts(table, c);
    // The columns may have grown just above, and the fixed table width has to follow them.
    FixTableVerificationHistoryWidth();
    if (count > 0)
        table->setCurrentCell(int(count) - 1, 0);
}

void CVCInstrumentTest::tableVerificationHistoryCurrentCellChanged(int currentRow, int, int, int)
{
    // The row is -1 when the table loses its current cell, for instance when the layout removes
    // the rows. The upper bound guards the at() calls further down.
    if (currentRow < 0 || currentRow >= m_history.size())
        return;
    DisplayTableVerificationResultLayout();
    DisplayVerificationResult(currentRow);
    DisplayTableVerificationInfoData(currentRow);
    DisplayTableVerificationJudgementData(currentRow);
}

// Expects a valid index and a freshly laid out result table; the callers see to both.
void CVCInstrumentTest::DisplayVerificationResult(int index)
{
    DisplayVerificationResultTest(index);
    DisplayVerificationResultStandard(index);
    DisplayVerificationResultDifference(index);
}

// Fills three rows from firstRow on. The function passed in returns the Lab array for a tile
// index, so the same loop serves the current standard set and both bands of a record. setItem
// deletes the item it replaces.
void CVCInstrumentTest::DisplayLabBand(int firstRow, const std::function<const float*(int tile)>& lab)
{
    QTableWidget* table = m_ui->tableVerificationResult;
    for (int c = 1; c < ResultColumns; ++c)
        for (int l = 0; l < DIAGNOSE_LAB_COUNT; ++l)
            table->setItem(firstRow + l, c, NewValueItem(lab(c - 1)[l]));
}

void CVCInstrumentTest::DisplayVerificationResultTest(int index)
{
    const tVerificationHistoryData& record = m_history.at(index);
    DisplayLabBand(TestTitleRow + 1, [&](int tile) { return record.Tiles[tile].MeasuredLab; });
}

void CVCInstrumentTest::DisplayVerificationResultStandard(int index)
{
    const tVerificationHistoryData& record = m_history.at(index);
    // Taken from the record and not from m_standard, so an old check keeps showing the standard
    // values saved with it after a new set has been stored.
    DisplayLabBand(StandardTitleRow + 1, [&](int tile) { return record.Tiles[tile].StandardLab; });
}

void CVCInstrumentTest::DisplayVerificationResultDifference(int index)
{
    QTableWidget* table = m_ui->tableVerificationResult;
    const tVerificationHistoryData& record = m_history.at(index);
    for (int c = 1; c < ResultColumns; ++c) {
        const tInstrumentMeasurementResult& tile = record.Tiles[c - 1];
        for (int k = 0; k < DIAGNOSE_FORMULA_COUNT; ++k) {
            QTableWidgetItem* item = NewValueItem(tile.Difference[k]);
            // The difference is shown for each formula, but coloured only if the formula was
            // switched on for this check. Enabled holds a Qt check state, so the test is against
            // Qt::Checked and not against 1.
            if (tile.Enabled[k] == Qt::Checked)
                item->setBackground(SetJudgementColor(tile.Judgement[k]));
            table->setItem(DifferenceTitleRow + 1 + k, c, item);
        }
    }
}

void CVCInstrumentTest::DisplayTableVerificationInfoData(int index)
{
    QTableWidget* table = m_ui->tableVerificationInfo;
    const tVerificationHistoryData& record = m_history.at(index);
    const tIlluminantDataList& illuminants = m_model->GetIlluminantDataList();
    table->item(0, 0)->setText(record.Serial);
    table->item(1, 0)->setText(record.Date.left(16));
    // Condition, observer and illuminant are the constants M1, 2 degrees and D50. They do not come
    // from the record and are therefore alike for all checks.
    table->item(2, 0)->setText(GetMeasureConditionDisplay(MeasureConditionM1, illuminants));
    table->item(3, 0)->setText(GetColorViewString(ColorView2Degree) + tr(" degree"));
    table->item(4, 0)->setText(GetObserverIlluminantString(ColorIlluminantD50, MeasureConditionM1, illuminants));
    // A longer text can widen the column, after which the fixed size has to be worked out again.
    WidenColumnToTexts(table, 0);
    FixTableSize(table, 1, 1, false);
}

void CVCInstrumentTest::DisplayTableVerificationJudgementData(int index)
{
    QTableWidgetItem* item = m_ui->tableVerificationJudgement->item(0, 0);
    const int judgement = m_history.at(index).Judgement;
    item->setText(JudgementResultToString(judgement));
    item->setBackground(GetJudgementResultBackgroundColor(judgement == 1 ? JudgementResultOK : JudgementResultNG));
}

// ---- the four actions -----------------------------------------------------------------------------------

void CVCInstrumentTest::pushStandardValueSettingClicked()
{
    UpdateAppStatus(CModel::APP_STATUS_STANDARD_SETTING);
    if (m_standardDialog->exec() == 1) {
        // The dialog stored a new set on OK, so the pointer and count are fetched again rather
        // than kept from before.
        LoadStandardData();
        // With a history present the standard band belongs to the selected record and must not be
        // overwritten by the new set.
        if (m_historyCount == 0)
            DisplayStandardData();
    }
    UpdateAppStatus(CModel::APP_STATUS_DIAGNOSIS);
}

void CVCInstrumentTest::pushToleranceSettingClicked()
{
    UpdateAppStatus(CModel::APP_STATUS_TOLERANCE_SETTING);
    // On any other answer the tolerances loaded earlier stay in use.
    if (m_toleranceDialog->exec() == 1)
        LoadToleranceData();
    UpdateAppStatus(CModel::APP_STATUS_DIAGNOSIS);
}

// Makes sure that standard values and tolerances are present, measures the tiles, shows the new
// record and saves the history. If something is missing or the measurement is cancelled, it
// returns before a record is shown or saved.
void CVCInstrumentTest::pushInspectionClicked()
{
    if (m_standardCount < unsigned(DIAGNOSE_TILE_COUNT)) {
        // Only a damaged store gets here: the standard values are asked for first.
        pushStandardValueSettingClicked();
        // The user may have cancelled the standard dialog, so the count is tested again.
        if (m_standardCount < unsigned(DIAGNOSE_TILE_COUNT))
            return;
    }
    if (m_toleranceCount < unsigned(DIAGNOSE_FORMULA_COUNT) || !m_tolerance) {
        LoadToleranceData();
        if (m_toleranceCount < unsigned(DIAGNOSE_FORMULA_COUNT) || !m_tolerance)
            return;
    }
    // Set only now because pushStandardValueSettingClicked ends by putting the status back to
    // diagnosis.
    UpdateAppStatus(CModel::APP_STATUS_TILE_MEASURE);
    if (m_tileDialog->exec() == 0) {
        UpdateAppStatus(CModel::APP_STATUS_DIAGNOSIS);
        return;
    }
    GetTileMeasurementData();
    GetInstrumentInfo();
    // Read after the two calls above, so that the count includes the new check. Index count - 1 is
    // the newest: with 5 records it is 4.
    const int newest = int(m_historyCount) - 1;
    DisplayTableVerificationResultLayout();
    DisplayVerificationResult(newest);
    DisplayTableVerificationInfoData(newest);
    DisplayTableVerificationJudgementData(newest);
    SetResultExportEnabled(true);
    UpdateAppStatus(CModel::APP_STATUS_DIAGNOSIS);
    // Saving comes last, so the result is already on screen if the write fails and the message
    // appears.
    m_model->CheckError(SaveVerificationHistory(), 2, false);
}

void CVCInstrumentTest::pushResultExportClicked()
{
    // The row number serves as the record index, since the table lists the history in its own
    // order.
    ExportResultFile(m_ui->tableVerificationHistory->currentRow());
}
