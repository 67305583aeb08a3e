// The spectrum graph of the selected patch: one line per ticked measuring
// condition over 380 to 730 nm, drawn with QtCharts.
#pragma once

#include "ChartRecords.h"
#include "Vocabulary.h"

#include <QVector>

class QTreeWidget;
namespace QtCharts {
class QChart;
class QValueAxis;
} // namespace QtCharts

// Removes every series and both axes from the chart and sets the axes up
// afresh: wavelength 380 to 740 nm with 19 ticks at the bottom, reflectance
// 0 to 1.0 with 11 ticks (0 to 1.5 with 16 ticks when over100) at the left.
// The chart takes the axes; they stay the caller's to pass in again.  Labels
// and titles take a small font, so that every label fits the dock.
void ResetSpectrumGraph(QtCharts::QChart* chart, QtCharts::QValueAxis* x, QtCharts::QValueAxis* y, bool over100);

// True when any of the 36 spectral values of a listed condition is above 1.0.
bool IsSpectrumOver100(const QVector<MeasureConditionIndex>& conditions, const tPatchValue* value);

// Adds one line per entry of conditions (value block i of the patch), named
// after the condition's row of the settings tree.
void DisplaySpectrumGraph(QtCharts::QChart* chart, QtCharts::QValueAxis* x, QtCharts::QValueAxis* y,
                          const QVector<MeasureConditionIndex>& conditions, tPatchValue* value, QTreeWidget* settings);

// A spectral value as drawn: rounded half up to two decimals.
double SpectrumGraphValue(float value);
