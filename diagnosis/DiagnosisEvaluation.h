#pragma once

// Judging one check of the VR-8 on the 14 reference tiles: differences,
// per-item judgements, the overall judgement and the bounded history.

#include "DiagnoseRecords.h"

#include <QList>
#include <QString>

// Most checks the verification history keeps; the oldest goes first.
constexpr int DIAGNOSIS_HISTORY_MAX = 100;
// Item state of a tolerance item that is judged (Qt::Checked).
constexpr int DIAGNOSIS_ITEM_JUDGED = 2;

// 1 when -tolerance <= difference <= tolerance, else 0 (NaN gives 0).
void JudgeRange(int* judgement, float tolerance, float difference);
// 1 when difference <= tolerance, else 0 (NaN gives 0).
void JudgeAtMost(int* judgement, float tolerance, float difference);
// Square root of a² + b² + c², added in that order, in single precision.
float DifferenceLength(float a, float b, float c);

// Fills result from the measured tile (tile, colour, spectrum), the tile's
// standard values and the five tolerance items (entry `tile` of each).
void EvaluateTile(tInstrumentMeasurementResult& result, const tInstrumentMeasurementResult& measured,
                  const tInstrumentStandardData& standard, const tToleranceSetting* tolerances, int tile);
// 0 (NG) when a judged item of any tile is NG, else 1 (OK).
int OverallJudgement(const tInstrumentMeasurementResult* tiles, int count);
// Appends the record, dropping the oldest when the history is full.
void AppendToHistory(QList<tVerificationHistoryData>& history, const tVerificationHistoryData& record);

// The serial number in an instrument's 8-byte field: up to the first zero
// byte, local 8-bit text, control characters left out.
QString SerialFromField(const char* field, int size);

class CModel;
// The connected VR-8's serial number, or empty when its system information
// cannot be read.
QString ConnectedInstrumentSerial(CModel* model);
