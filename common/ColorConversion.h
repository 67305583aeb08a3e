#pragma once

// Colour conversions between the spaces the program meets: XYZ from the
// instruments (Y = 100 scale), sRGB for the screen (0..255 with two
// decimals), CIE 1976 L*a*b*, CMYK and multi-ink tint percentages (0..100).
//
// The sRGB side uses the IEC 61966-2-1 transfer curve with the sRGB (D65)
// matrices; the L*a*b* side uses the D50 white X 96.422, Y 100, Z 82.521.
// No chromatic adaptation is applied between the two, so sRGB white is
// L*a*b* (100.00, -2.39, -19.36) and L*a*b* (100, 0, 0) is sRGB
// (255, 252.26, 220.87).  Stored colour values throughout the program were
// made this way; do not "correct" it.
//
// Colours are float arrays; all arithmetic is in double precision.

#include "ChartRecords.h"
#include "SettingRecords.h"

#include <QColor>
#include <QList>

// sRGB to XYZ; no clamping, no rounding.  Does nothing for a null pointer.
void CalculateSRGBtoXYZ(float* xyz, const float* rgb);
// XYZ to sRGB, clamped to 0..255 and rounded to two decimals.
void CalculateXYZtoSRGB(float* rgb, const float* xyz);
void CalculateXYZtoLAB(float* lab, const float* xyz);
void CalculateLABtoXYZ(float* xyz, const float* lab);
// sRGB to L*a*b*; a null rgb counts as black.  A null lab does nothing.
void CalculateSRGBtoLAB(float* lab, const float* rgb);
// L*a*b* to sRGB; a null lab counts as black.  A null rgb does nothing.
void CalculateLABtoSRGB(float* rgb, const float* lab);
// sRGB to CMYK percentages with two decimals; black is 0, 0, 0, 100.
void CalculateSRGBtoCMYK(float* cmyk, const float* rgb);
// CMYK percentages to sRGB with two decimals.
void CalculateCMYKtoSRGB(float* rgb, const float* cmyk);
// One ink at a tint percentage, mixed towards the paper white.
void CalculateTONEtoSRGB(float* rgb, float tint, const tSetting::Channel& channel);
// A multi-ink patch (colour space 3..6, colour space + 2 inks) by
// subtractive mixing of its inks.  Inks without a channel are left out.
void CalculateTONEtoSRGB(float* rgb, unsigned colourSpace, const float* tints,
                         const QList<tSetting::Channel>& channels);

// The display values of a measured XYZ in a chart colour space: RGB, CMYK,
// or for the multi-ink spaces colour space + 2 values set to `fill`.  Any
// other colour space leaves `out` untouched.
void ConvertColorSpaceData(float* out, unsigned colourSpace, const float* xyz, float fill);

// The screen colour of a chart patch; white for a patch without colour.
QColor CreateColor(const tChartDefinitionData::PatchColor& patch, const QList<tSetting::Channel>& channels);
