// Evaluation of a diagnosis check: differences, judgements and the history.
#include "DiagnosisEvaluation.h"

#include "CModel.h"
#include "TextLines.h"
#include "VR8SDK.h"
#include "Vocabulary.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Judges tile readings against standard values and keeps the bounded history of checks.
// EvaluateTile fills one result per tile with differences, tolerances, item states and judgements,
// using DifferenceLength and the two Judge helpers. OverallJudgement then reduces those results to
// one flag, so it must run after each tile is evaluated. Item states do not affect the per-item
// judgements, only the overall one.
void JudgeRange(int* judgement, float tolerance, float difference)
{
    *judgement = (-tolerance <= difference && difference <= tolerance) ? 1 : 0;
}

void JudgeAtMost(int* judgement, float tolerance, float difference)
{
    *judgement = (difference <= tolerance) ? 1 : 0;
}

float DifferenceLength(float a, float b, float c)
{
    float sum = a * a;
    sum += b * b;
    sum += c * c;
    return std::sqrt(sum);
}

void EvaluateTile(tInstrumentMeasurementResult& result, const tInstrumentMeasurementResult& measured,
                  const tInstrumentStandardData& standard, const tToleranceSetting* tolerances, int tile)
{
    // Clears the result before measured is read, so the two must be different objects.
    result = tInstrumentMeasurementResult{};
    result.Tile = measured.Tile;
    for (int c = 0; c < DIAGNOSE_LAB_COUNT; ++c) {
        result.MeasuredLab[c] = measured.MeasuredLab[c];
        result.StandardLab[c] = standard.Lab[c];
        result.Difference[c] = result.MeasuredLab[c] - result.StandardLab[c];
    }
    // Differences of 1, 2 and 2 give the square root of 9, a length of 3.
    result.Difference[ColorDifferenceDEab] =
        DifferenceLength(result.Difference[0], result.Difference[1], result.Difference[2]);
    float dE00 = NAN;
    float measuredLab[DIAGNOSE_LAB_COUNT];
    float standardLab[DIAGNOSE_LAB_COUNT];
    std::copy(result.MeasuredLab, result.MeasuredLab + DIAGNOSE_LAB_COUNT, measuredLab);
    std::copy(result.StandardLab, result.StandardLab + DIAGNOSE_LAB_COUNT, standardLab);
    if (JIG_CalculateDeltaE2000(&dE00, measuredLab, standardLab) != 0)
        dE00 = NAN; // judged NG
    result.Difference[ColorDifferenceDE00] = dE00;
    // The signed Lab differences are limited on both sides, the two colour distances only from
    // above. With a tolerance of 0.5, a Lab difference of -0.7 is NG.
    for (int k = 0; k < DIAGNOSE_FORMULA_COUNT; ++k) {
        result.Tolerance[k] = tolerances[k].Entries[tile].Tolerance;
        result.Enabled[k] = tolerances[k].State;
        if (k < DIAGNOSE_LAB_COUNT)
            JudgeRange(&result.Judgement[k], result.Tolerance[k], result.Difference[k]);
        else
            JudgeAtMost(&result.Judgement[k], result.Tolerance[k], result.Difference[k]);
    }
    std::copy(measured.MeasuredSpectrum, measured.MeasuredSpectrum + DIAGNOSE_SPECTRUM_COUNT,
              result.MeasuredSpectrum);
    std::copy(standard.Spectrum, standard.Spectrum + DIAGNOSE_SPECTRUM_COUNT, result.StandardSpectrum);
}

int OverallJudgement(const tInstrumentMeasurementResult* tiles, int count)
{
    // Items that are not judged are skipped, so with none switched on, or a count of 0, the result
    // is 1.
    for (int i = 0; i < count; ++i)
        for (int k = 0; k < DIAGNOSE_FORMULA_COUNT; ++k)
            if (tiles[i].Enabled[k] == DIAGNOSIS_ITEM_JUDGED && tiles[i].Judgement[k] == 0)
                return 0;
    return 1;
}

void AppendToHistory(QList<tVerificationHistoryData>& history, const tVerificationHistoryData& record)
{
    // The loop also trims a list that is already over the limit. At 100 records one is dropped,
    // and the append brings it back to 100.
    while (history.size() >= DIAGNOSIS_HISTORY_MAX)
        history.removeFirst();
    history.append(record);
}

QString SerialFromField(const char* field, int size)
{
    // A field filled to its last byte has no terminating zero, so size must bound the scan.
    int length = 0;
    while (length < size && field[length] != 0)
        ++length;
    return WithoutControlCharacters(QString::fromLocal8Bit(field, length));
}

QString ConnectedInstrumentSerial(CModel* model)
{
    tVR8_SystemInfo info;
    std::memset(&info, 0, sizeof info);
    model->GetSystemInfo(&info); // unreadable: the zeroed record gives an empty serial
    return SerialFromField(info.SerialNumber, int(sizeof info.SerialNumber));
}
