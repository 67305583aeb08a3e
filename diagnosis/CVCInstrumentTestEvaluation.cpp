// The diagnosis window: evaluating a check into a history record, and the result file.
#include "CVCInstrumentTest.h"

#include "CVCInstrumentTileMeasurement.h"
#include "DiagnosisEvaluation.h"
#include "DiagnosisFiles.h"
#include "VerificationResultFile.h"

#include <QDateTime>
#include <QFileDialog>

// The verdict comes back through the pointer, which must be valid; the rule itself lives in the
// shared helper.
void CVCInstrumentTest::JudgementRange(int* judgement, float tolerance, float difference)
{
    JudgeRange(judgement, tolerance, difference);
}

void CVCInstrumentTest::Judgement(int* judgement, float tolerance, float difference)
{
    JudgeAtMost(judgement, tolerance, difference);
}

float CVCInstrumentTest::SetDifferenceSqrt(float a, float b, float c)
{
    return DifferenceLength(a, b, c);
}

void CVCInstrumentTest::GetTileMeasurementData()
{
    tInstrumentMeasurementResult* measured = nullptr;
    // This hands over a pointer to the dialog's own array, not a copy. Both strips must have been
    // measured by now, or tiles from an earlier run would be judged again.
    m_tileDialog->GetMeasurementData(&measured);
    for (int i = 0; i < DIAGNOSE_TILE_COUNT; ++i)
        EvaluateTile(m_results[i], measured[i], m_standard[i], m_tolerance, i);
}

int CVCInstrumentTest::SetAllJudgmentResult()
{
    return OverallJudgement(m_results, DIAGNOSE_TILE_COUNT);
}

void CVCInstrumentTest::GetInstrumentInfo()
{
    tVerificationHistoryData record;
    record.Device = 0;
    record.Serial = ConnectedInstrumentSerial(m_model);
    record.Date = QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd hh:mm:ss"));
    record.Judgement = SetAllJudgmentResult();
    record.MeasureCondition = MeasureConditionM1;
    record.TileCount = DIAGNOSE_TILE_COUNT;
    // The record takes its own copy of the tiles, so the next check can overwrite m_results
    // without altering this entry.
    std::copy(m_results, m_results + DIAGNOSE_TILE_COUNT, record.Tiles);
    AppendToHistory(m_history, record);
    // Read back from the list after the append instead of being incremented, so the count matches
    // the list's real length.
    m_historyCount = unsigned(m_history.size());
    DisplayVerificationHistoryListData(m_historyCount);
}

QString CVCInstrumentTest::ExportJudgement(int judgement, int state)
{
    return VerificationJudgementText(judgement, state);
}

// Returns 0 for a cancelled file dialog as well as for a written file, so 0 means "no error", not
// "file exists".
int CVCInstrumentTest::ExportResultFile(int index)
{
    if (index < 0 || index >= m_history.size())
        return 0; // no entry is current: nothing to export
    const QString proposed = DiagnosisStartFolder(m_model) + QLatin1Char('/')
                             + VerificationResultFileName(m_history.at(index).Serial);
    const QString path = QFileDialog::getSaveFileName(this, tr("Save"), proposed, tr("csv File (*.csv)"));
    if (path.isEmpty())
        return 0;
    return WriteResultFile(index, path);
}

int CVCInstrumentTest::WriteResultFile(int index, const QString& path)
{
    // Checked again because this public method can be called without going through
    // ExportResultFile.
    if (index < 0 || index >= m_history.size())
        return 0;
    const QString text = ComposeVerificationResultFile(m_history.at(index), m_model->GetIlluminantDataList());
    if (!WriteFileAtomically(m_model, ErrorResultFile, path, text.toUtf8())) {
        return ErrorResultFile; // the save folder stays as it was
    }
    // Reached after a successful write, so a failed export does not change the remembered folder.
    m_model->SetSavePath(FolderOfPath(path));
    return 0;
}
