#pragma once

// What is shown and exported for a measurement: twelve 32-bit integers, in
// this order.  Stored per window in Setting.bin; the two constant defaults
// and the checks live with the vocabulary tables.
struct tMeasureConditionSetting
{
    int DensityEnable = 0;        // density values on (0/1)
    int DensityWhiteBase = 0;     // 0 Absolute, 1 Paper
    int DensityStatus = 0;        // 0 T, 1 E, 2 A, 3 I, 4 DIN
    int ColorValueEnable = 0;     // colour values on (0/1)
    int LabEnable = 0;            // L*a*b* on
    int LChEnable = 0;            // L*C*h on
    int XYZEnable = 0;            // XYZ on
    int Observer = 0;             // ColorViewIndex
    int Illuminant = 0;           // ColorIlluminantIndex (20 = Auto)
    int SpectralEnable = 0;       // spectral values on
    int MeasureConditionFlag = 0; // bit mask, bit 1 << MeasureConditionIndex
    int PatchColorEnable = 0;     // patch colour (ID) column on
};
using MeasureConditionSetting = tMeasureConditionSetting;
