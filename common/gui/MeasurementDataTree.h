// The measurement-data tree: a read-only QTreeWidget that shows the values of
// the selected patch, one value column per measuring condition ticked in the
// measurement-settings tree beside it.  Row labels are taken from the settings
// tree, and rows are shown or hidden to follow its check boxes.
#pragma once

#include "ChartRecords.h"

class QTreeWidget;

// Positions of the top-level rows (the same order as the settings tree).
enum EMeasurementDataTopRow
{
    MeasurementDataTopID = 0,
    MeasurementDataTopDensity = 1,
    MeasurementDataTopColorSpace = 2,
    MeasurementDataTopSpectral = 3,
};

// Wavelengths of the spectral rows: 380 to 730 nm in 10 nm steps.
constexpr int MeasurementDataSpectrumCount = 36;
constexpr int MeasurementDataSpectrumFirstNm = 380;
constexpr int MeasurementDataSpectrumStepNm = 10;

void SetComponentsMeasurementData(QTreeWidget* data, QTreeWidget* settings);
void DisplayDataMeasurementData(QTreeWidget* data, QTreeWidget* settings, const tPatchValue* value, bool measured);
void ChangeComponentsMeasurementData(QTreeWidget* data, QTreeWidget* settings);
void ClearComponentsMeasurementData(QTreeWidget* data);
// The width the data tree needs, beside a vertical scroll bar, to show its
// labels and values whole without scrolling sideways: the rows and value
// columns the settings tree asks for, filled with the widest values they can
// hold for a patch of `colorSpace` (a ColorSpaceIndex).  With `conditions`
// not negative, only the labels and the first `conditions` value columns.
int MeasurementDataWidth(const QTreeWidget* data, QTreeWidget* settings, int colorSpace, int conditions = -1);
