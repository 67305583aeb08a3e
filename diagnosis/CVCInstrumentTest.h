/*
 * Ties a tile-measurement dialog, a standard-value dialog and a tolerance dialog to one growing
 * list of verification records. A check flows in one direction: raw tile results are evaluated
 * into m_results against m_standard and m_tolerance, and then copied with an overall verdict into
 * a record in m_history. GetTileMeasurementData therefore has to run before GetInstrumentInfo,
 * which records whatever m_results holds at that moment. The export works from a history index, so
 * an old check can be written out after a newer one has replaced m_results.
 */
#pragma once

// The diagnosis window: the verification history of the VR-8, the details of
// the selected check, and the actions Set Standard, Set Tolerance, Diagnose
// and Export result.

#include "CModel.h"
#include "CVCDialog.h"
#include "DiagnoseRecords.h"
#include "ResultCodes.h"

#include <QColor>
#include <QList>

#include <functional>

// Forward declarations are enough for the dialogs because they are held here by pointer; a source
// file that calls into one must include its full header.
class CVCInstrumentStandardValueSetting;
class CVCInstrumentTileMeasurement;
class CVCInstrumentToleranceSetting;
class QTableWidget;
class QTableWidgetItem;
class Ui_InstrumentTestDialog;

class CVCInstrumentTest : public CVCDialog
{
    Q_OBJECT

public:
    enum : FuncRetCode {
        ErrorResultFile = 5001 // the result file could not be written
    };

    CVCInstrumentTest(CModel* model, QWidget* parent);
    ~CVCInstrumentTest() override;

    void SetComponents();
    void DisplayTableLayout();
    void DisplayTableVerificationHistoryLayout();
    void DisplayTableVerificationInfoLayout();
    void DisplayTableVerificationJudgementLayout();
    void DisplayTableVerificationResultLayout();
    void SetResultExportEnabled(bool enabled);
    FuncRetCode SetDefaultToleranceData();
    void UpdateAppStatus(CModel::APP_STATUS status);
    void DisplayStandardData();
    void GetVerificationHistory();
    FuncRetCode SaveVerificationHistory();
    void DisplayVerificationHistoryListData(unsigned int count);
    void DisplayVerificationResultTest(int index);
    void DisplayVerificationResultStandard(int index);
    void DisplayVerificationResultDifference(int index);
    void DisplayVerificationResult(int index);
    void DisplayTableVerificationInfoData(int index);
    void DisplayTableVerificationJudgementData(int index);
    void DisplayVerificationResultColorTitle(int row, int column);
    QString JudgementResultToString(int judgement);
    QColor SetJudgementColor(int judgement);

    // Evaluation of a check (CVCInstrumentTestEvaluation.cpp).
    void GetTileMeasurementData();
    // Turns the current m_results into a new history record and refreshes the list, so calling it
    // twice records the same check twice.
    void GetInstrumentInfo();
    int SetAllJudgmentResult();
    void JudgementRange(int* judgement, float tolerance, float difference);
    void Judgement(int* judgement, float tolerance, float difference);
    float SetDifferenceSqrt(float a, float b, float c);

    // The verification result file of history entry `index`.
    int ExportResultFile(int index);
    // Writes it to path (atomically); a failure gives message 2 and 5001.
    int WriteResultFile(int index, const QString& path);
    QString ExportJudgement(int judgement, int state);

    // Refers to the window's own list, so its contents change with the next check; copy it to keep
    // a fixed state.
    const QList<tVerificationHistoryData>& History() const { return m_history; }
    CVCInstrumentTileMeasurement* TileMeasurementDialog() const { return m_tileDialog; }
    CVCInstrumentStandardValueSetting* StandardValueDialog() const { return m_standardDialog; }
    CVCInstrumentToleranceSetting* ToleranceDialog() const { return m_toleranceDialog; }

signals:
    void closeInstrumentTest();

public slots:
    int exec() override;
    void done(int r) override;
    void pushStandardValueSettingClicked();
    void pushToleranceSettingClicked();
    void pushResultExportClicked();
    void pushInspectionClicked();
    void tableVerificationHistoryCurrentCellChanged(int currentRow, int currentColumn, int previousRow,
                                                    int previousColumn);

private:
    void LoadToleranceData();
    void LoadStandardData();
    void DisplayLabBand(int firstRow, const std::function<const float*(int tile)>& lab);
    void FixTableSize(QTableWidget* table, int columnsForMinimum, int columnsForMaximum, bool scrollBarHeight);
    // The history as wide as its row numbers, columns and scroll bar.
    void FixTableVerificationHistoryWidth();

    CModel* m_model = nullptr;
    Ui_InstrumentTestDialog* m_ui = nullptr;
    CVCInstrumentTileMeasurement* m_tileDialog = nullptr;
    CVCInstrumentStandardValueSetting* m_standardDialog = nullptr;
    CVCInstrumentToleranceSetting* m_toleranceDialog = nullptr;
    // Working results of the latest check, indexed by tile and overwritten by the next
    // GetTileMeasurementData.
    tInstrumentMeasurementResult m_results[DIAGNOSE_TILE_COUNT];
    unsigned int m_standardCount = 0;
    // Indexed by tile during evaluation, so it must point to at least DIAGNOSE_TILE_COUNT entries
    // before a check is evaluated.
    tInstrumentStandardData* m_standard = nullptr;
    unsigned int m_toleranceCount = 0;
    tToleranceSetting* m_tolerance = nullptr;
    tToleranceSetting m_defaultTolerance[DIAGNOSE_FORMULA_COUNT];
    QList<tVerificationHistoryData> m_history;
    // Mirrors m_history.size() and has to be refreshed whenever the list changes length.
    unsigned int m_historyCount = 0;
};
