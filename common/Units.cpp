/*
 * Converts lengths between scaled integers, shown values, millimetres and scan pixels. The factors
 * come from the UNIT table through GetUnitRow, which answers an unknown unit with the millimetre
 * row, and conversions that compute an integer end in RoundHalfUp. The functions keep no state, so
 * they can be called in any order.
 */
#include "Units.h"

#include "Vocabulary.h"

#include <climits>
#include <cmath>

namespace {

int RoundHalfUp(double value)
{
    const double rounded = std::floor(value + 0.5);
    // Casting NaN or a value outside the int range is undefined, so both are caught before the
    // cast.
    if (std::isnan(rounded))
        return 0;
    if (rounded <= static_cast<double>(INT_MIN))
        return INT_MIN;
    if (rounded >= static_cast<double>(INT_MAX))
        return INT_MAX;
    return static_cast<int>(rounded);
}

double Scale(int decimals)
{
    return std::pow(10.0, decimals);
}

const tUnit& Millimetre()
{
    return GetUnitRow(0);
}

const tUnit& Inch()
{
    return GetUnitRow(1);
}

// How a length kept in 0.01 mm shows in 0.001 inch.
int InchRendering(int mm100)
{
    // 2540 gives 25.4 mm, 1 inch and so 1000.
    return RoundHalfUp(mm100 / Scale(Millimetre().Decimals) / Inch().MmPerUnit * Scale(Inch().Decimals));
}

} // namespace

double ConvertData(int value, int decimals)
{
    return value / Scale(decimals);
}

int ConvertData(double value, int decimals)
{
    return RoundHalfUp(value * Scale(decimals));
}

QStringList GetUnitNameList()
{
    return { GetUnitRow(0).Name, GetUnitRow(1).Name };
}

QString GetUnitName(unsigned unit)
{
    return GetUnitRow(unit).Name;
}

int GetUnitDecimals(unsigned unit)
{
    return GetUnitRow(unit).Decimals;
}

double GetUnitSingleStep(unsigned unit)
{
    return 1.0 / Scale(GetUnitDecimals(unit));
}

double ConvertUnitData(unsigned unit, int scaled)
{
    return scaled / Scale(GetUnitDecimals(unit));
}

int ConvertUnitData(unsigned unit, double shown)
{
    return RoundHalfUp(shown * Scale(GetUnitDecimals(unit)));
}

double ConvertUnitDataFromMM(unsigned unit, int mm100)
{
    return mm100 / Scale(Millimetre().Decimals) / GetUnitRow(unit).MmPerUnit;
}

double ConvertUnitDataToMM(unsigned unit, int scaled)
{
    const tUnit& row = GetUnitRow(unit);
    return scaled / Scale(row.Decimals) * row.MmPerUnit;
}

double ConvertUnitDataToMM(unsigned unit, double shown)
{
    return shown * GetUnitRow(unit).MmPerUnit;
}

int ConvertUnitDataToMM(unsigned unit, int scaled, int mmA, int mmB)
{
    if (unit != 1)
        return scaled;
    // 0.001 inch is coarser than 0.01 mm, so the way back is ambiguous: 1000 (10 mm) renders as
    // 394, and 394 alone converts to 1001. With mmA = 1000 the result is 1000 again; mmA wins when
    // both candidates match.
    if (InchRendering(mmA) == scaled)
        return mmA;
    if (InchRendering(mmB) == scaled)
        return mmB;
    return RoundHalfUp(scaled / Scale(Inch().Decimals) * Inch().MmPerUnit * Scale(Millimetre().Decimals));
}

int ConvertUnitDataToMM(unsigned unit, double shown, int mmA, int mmB)
{
    const int scaled = RoundHalfUp(shown * Scale(GetUnitDecimals(unit)));
    if (unit != 1)
        return scaled;
    if (InchRendering(mmA) == scaled)
        return mmA;
    if (InchRendering(mmB) == RoundHalfUp(shown * Scale(Inch().Decimals)))
        return mmB;
    // Works from shown itself, not from scaled, so digits beyond 0.001 inch still count.
    return RoundHalfUp(Inch().MmPerUnit * shown * Scale(Millimetre().Decimals));
}

int ConvertUnitDataFromPixel(unsigned unit, double pixels, int dpi)
{
    if (dpi <= 0)
        return 0;
    const tUnit& row = GetUnitRow(unit);
    // 300 pixels at 300 dpi in mm: 100 * (300 * 25.4) / 300 = 2540.
    return RoundHalfUp(Scale(row.Decimals) * (pixels * row.UnitsPerInch) / dpi);
}

double ConvertUnitDataToPixel(unsigned unit, int scaled, int dpi)
{
    if (dpi <= 0)
        return 0.0;
    const tUnit& row = GetUnitRow(unit);
    // The cast keeps dpi * scaled from overflowing int.
    return static_cast<double>(dpi) * scaled / row.UnitsPerInch / Scale(row.Decimals);
}
