#pragma once

// Lengths.  Every length is kept as an integer scaled by ten to the power of
// its unit's decimals: millimetres with 2 decimals (0.01 mm), inches with 3
// (0.001 inch).  Chart geometry is stored in 0.01 mm; a chart's display unit
// only changes how it is shown.  Scans are addressed in pixels at a given
// resolution.  `unit` is the row of the UNIT table: 0 mm, 1 inch.
//
// Every integer result is rounded half upwards (floor(x + 0.5)): 2.5 gives 3,
// -2.5 gives -2.  Results beyond the int range are held at its ends.

#include <QString>
#include <QStringList>

double ConvertData(int value, int decimals);
int ConvertData(double value, int decimals);

QStringList GetUnitNameList();
QString GetUnitName(unsigned unit);
int GetUnitDecimals(unsigned unit);
// The step of length spin boxes: 0.01 mm, 0.001 inch.
double GetUnitSingleStep(unsigned unit);

// A scaled length to the value shown, and back.
double ConvertUnitData(unsigned unit, int scaled);
int ConvertUnitData(unsigned unit, double shown);

// A length kept in 0.01 mm, shown in the unit.
double ConvertUnitDataFromMM(unsigned unit, int mm100);
// Millimetres, not scaled.
double ConvertUnitDataToMM(unsigned unit, int scaled);
double ConvertUnitDataToMM(unsigned unit, double shown);
// A shown length back to 0.01 mm.  In inches, a value that is the inch
// rendering of one of the two candidate lengths mmA, mmB (0.01 mm) gives
// exactly that length, so that a length shown and typed back unchanged does
// not drift by a hundredth of a millimetre.
int ConvertUnitDataToMM(unsigned unit, int scaled, int mmA, int mmB);
int ConvertUnitDataToMM(unsigned unit, double shown, int mmA, int mmB);

// A pixel distance at `dpi` as a scaled length, and back.  A resolution of
// 0 or less gives 0.
int ConvertUnitDataFromPixel(unsigned unit, double pixels, int dpi);
double ConvertUnitDataToPixel(unsigned unit, int scaled, int dpi);
