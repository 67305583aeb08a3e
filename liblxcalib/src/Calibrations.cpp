// Wavelength and dark calibrations, which fill the calibration record, and
// the inverse resampling of a 10 nm spectrum onto the pixels.
#include "CalibInternal.h"

#include <cstring>

namespace lxcalib {

namespace {

// Turns pairs of read-outs into a calibration record and resamples a 36-value spectrum onto the
// pixels. The wavelength path subtracts a dark read-out from a lit one and matches the difference,
// with its second-order prediction, to the factory wavelengths; the dark path fits a line per
// pixel through two exposure times. Both throw an error code on failure, which Guarded turns into
// the return value of the exported call. The regular calls clear their flag in the record before
// working and set it last, so a failed run stays marked as not calibrated.
void Raise(eCALIB_ERROR_TYPES code)
{
    throw code;
}

// Difference of the lit and the dark read-out and the second-order
// prediction of it: pixels 0..79 as measured, 80..127 estimated from the
// first-order peak.
void Difference(const tAVGRAWDATA* records, const tFACTORYDATA* factory, float d[kPixels], float predicted[kPixels],
                float* largest)
{
    if (!CorrectOffset(records[0].count, records[1].count, d, largest, kPixels)) Raise(CALIB_ERR_WAVELENGTH_DIFF);
    float second[48];
    CalcDeconvolution(d, second, factory->main.deconvolution);
    // CalcDeconvolution reads just the first 31 values of d, so the prediction for 80..127 does
    // not depend on what was measured there.
    for (int i = 0; i < 80; ++i) predicted[i] = d[i];
    for (int k = 0; k < 48; ++k) predicted[80 + k] = second[k];
}

// With fixture set, the flag, the signal limit and pixelWavelength are left alone, and
// wavelengthShift is the one field written.
void __CalcWavelengthShift(const tAVGRAWDATA* records, const tFACTORYDATA* factory, tCALIBDATA* calib, bool fixture)
{
    if (!fixture) calib->flags &= ~CALIB_FLAG_WAVELENGTH;
    float d[kPixels], predicted[kPixels], largest = 0.0f;
    Difference(records, factory, d, predicted, &largest);
    if (!fixture && largest < 3000.0f) Raise(CALIB_ERR_WEAK_SIGNAL);
    float s = 0.0f;
    if (!GetWavelengthShift(factory->main.referenceWavelength, d, predicted, &s)) {
        calib->wavelengthShift = 0.0f;
        Raise(CALIB_ERR_NO_SHIFT);
    }
    calib->wavelengthShift = s;
    if (!fixture) {
        // Mode 0 subtracts the shift: a factory wavelength of 550 nm with s = 0.3 becomes 549.7
        // nm.
        GetCenterWaveLengthEx(calib->pixelWavelength, factory->main.referenceWavelength, 0, s, 0.0f);
        calib->flags |= CALIB_FLAG_WAVELENGTH;
    }
}

void __CalcCalibRadiance(const tAVGRAWDATA* records, const tFACTORYDATA* factory, tCALIBDATA* calib, float e1,
                         float e2)
{
    calib->flags &= ~CALIB_FLAG_DARK;
    calib->referenceTemperature = records[0].temperature;
    calib->secondDarkTemperature = records[1].temperature;
    const float* r1 = records[0].count;
    const float* r2 = records[1].count;
    float z[kPixels];
    for (int i = 0; i < kPixels; ++i) {
        if (r2[i] >= 6000.0f) Raise(CALIB_ERR_DARK_TOO_HIGH);
        // Intercept at zero exposure of the line through (e1, r1) and (e2, r2). With e1 = 50000,
        // r1 = 1484, e2 = 1600 and r2 = 1000 the slope is 0.01 per exposure unit and z = 984.
        z[i] = (r2[i] * e1 - r1[i] * e2) / (e1 - e2);
    }
    float offset[kPixels];
    for (int i = 0; i < kPixels; ++i) {
        if (i < 2 || i > 125) {
            offset[i] = z[i];
            continue;
        }
        // The averaging window stays symmetric and shrinks towards the ends: pixel 2 averages
        // 1..3, pixel 6 averages 1..11 and pixel 125 averages 124..126, so pixels 0 and 127 never
        // enter a mean.
        int h = 5;
        if (i - 1 < h) h = i - 1;
        if (126 - i < h) h = 126 - i;
        float sum = 0.0f;
        for (int k = i - h; k <= i + h; ++k) sum += z[k];
        offset[i] = sum / static_cast<float>(2 * h + 1);
    }
    const float scale = static_cast<float>(factory->main.referenceExposure) / e1;
    const float a = factory->main.sensitivitySlope, b = factory->main.sensitivityIntercept;
    for (int i = 0; i < kPixels; ++i) {
        calib->offset[i] = offset[i];
        // Dark signal as it would be at the reference exposure; CorrectTempDarkEx scales it back
        // to the exposure of each measurement.
        calib->dark[i] = (r1[i] - offset[i]) * scale;
        const float coef = a * factory->main.referenceWavelength[i] + b;
        // The straight line over wavelength may fall below zero; such pixels get no temperature
        // correction in CorrectSensitive.
        calib->sensitivityCoef[i] = coef > 0.0f ? coef : 0.0f;
    }
    calib->flags |= CALIB_FLAG_DARK;
}

template <typename Body>
uint32_t Guarded(Body body)
{
    try {
        body();
        return CALIB_SUCCESS;
    } catch (eCALIB_ERROR_TYPES code) {
        return code;
    }
}

} // namespace

} // namespace lxcalib

using namespace lxcalib;

extern "C" {

const float dLamdaTableEx[40] = {360, 370, 380, 390, 400, 410, 420, 430, 440, 450, 460, 470, 480, 490,
                                             500, 510, 520, 530, 540, 550, 560, 570, 580, 590, 600, 610, 620, 630,
                                             640, 650, 660, 670, 680, 690, 700, 710, 720, 730, 0, 0};
// Skips 360 and 370 nm, so index 0 is 380 nm and index 35 is 730 nm.
const float* const dLamdaTable = &dLamdaTableEx[2];

LXCALIB_API int GetCenterWaveLengthEx(float* output, const float* input, uint32_t mode, float a, float b)
{
    if (!output || !input || mode > 1) return 0;
    for (int i = 0; i < kPixels; ++i) output[i] = mode == 1 ? input[i] : input[i] - (a + b);
    return 1;
}

LXCALIB_API int Re_CorrectWavelength(const float* pixelWavelength, const float* values, float* output)
{
    if (!pixelWavelength || !values || !output) return 0;
    float grid[36];
    for (int i = 0; i < 36; ++i) grid[i] = 380.0f + 10.0f * i;
    for (int p = 0; p < kPixels; ++p) {
        const float x = pixelWavelength[p];
        int k = -1;
        for (int i = 0; i < 35; ++i)
            if (grid[i] <= x && x < grid[i + 1]) {
                k = i;
                break;
            }
        int first;
        // Puts the interval in the middle of the four nodes where it can: 455 nm lies in interval
        // 7 and uses 440..470 nm. Outside 380..730 nm the cubic of the nearest four nodes is
        // extrapolated.
        if (k < 0) first = x >= grid[35] ? 32 : 0;
        else first = k < 2 ? 0 : (k > 33 ? 32 : k - 1);
        const float v = Lagrange4(grid, values, first, x);
        // Floors the result at 1; the comparison is also false for NaN, which therefore becomes 1
        // as well.
        output[p] = v > 1.0f ? v : 1.0f;
    }
    return 1;
}

LXCALIB_API uint32_t CalcWavelengthShift(const tAVGRAWDATA* records, uint32_t count, const tFACTORYDATA* factory,
                                         tCALIBDATA* calib)
{
    if (!records || !factory || !calib || count != 2) return CALIB_ERR_ARGUMENT;
    return Guarded([&] { __CalcWavelengthShift(records, factory, calib, false); });
}

LXCALIB_API uint32_t CalcWavelengthShift_JIGU(const tAVGRAWDATA* records, const tFACTORYDATA* factory,
                                              tCALIBDATA* calib)
{
    if (!records || !factory || !calib) return CALIB_ERR_ARGUMENT;
    return Guarded([&] { __CalcWavelengthShift(records, factory, calib, true); });
}

LXCALIB_API uint32_t CalcCalibRadiance(const tAVGRAWDATA* records, int32_t count, const tFACTORYDATA* factory,
                                       tCALIBDATA* calib)
{
    if (!records || !factory || !calib || count != 2) return CALIB_ERR_ARGUMENT;
    return Guarded([&] { __CalcCalibRadiance(records, factory, calib, 50000.0f, 1600.0f); });
}

LXCALIB_API uint32_t CalcCalibIrradiance(const tAVGRAWDATA* records, int32_t count, const tFACTORYDATA* factory,
                                         tCALIBDATA* calib)
{
    return CalcCalibRadiance(records, count, factory, calib);
}

LXCALIB_API uint32_t CalcCalibRadiance_JIGU(const tAVGRAWDATA* records, int32_t count, const tFACTORYDATA* factory,
                                            tCALIBDATA* calib, uint32_t exposure1, uint32_t exposure2)
{
    if (!records || !factory || !calib || count != 2) return CALIB_ERR_ARGUMENT;
    // Equal exposure times leave the zero-exposure intercept undefined, and
    // a zero first exposure cannot scale the dark table.
    if (exposure1 == exposure2 || exposure1 == 0) return CALIB_ERR_ARGUMENT;
    return Guarded([&] {
        __CalcCalibRadiance(records, factory, calib, static_cast<float>(exposure1), static_cast<float>(exposure2));
    });
}

} // extern "C"
