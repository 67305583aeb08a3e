// Light-source model, the coefficients: LED forward-voltage corrections,
// the measurement illuminant, object emission, brightness, fluorescence,
// weight and emission coefficients, and the library-wide state they share.
#include "CalibInternal.h"

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace lxcalib {

// Derives the coefficients with which the light-source model describes a measurement: it corrects
// the illuminant for LED drift, turns counts into object emission, divides by white to get
// brightness, and blends two illuminations by fluorescence weights. RegistPointer stores the
// records in one shared state that CalcBrightnessCoefBoth needs, so it must run first.
// CalcMeasIlluminantEx keeps its corrections in the same state, so that a mode 1 call can be
// replayed later by mode 2. Weights come from CalcWeightCoef and are then used by
// CalcEmissionCoef.
VfsmState& Vfsm()
{
    static VfsmState state;
    return state;
}

static_assert(offsetof(tFACTORYDATA, main.strayLight) + 2 * 64 * sizeof(float) == 1648, "model level table");

void ModelLevelTable(const tFACTORYDATA* factory, float level[kPixels])
{
    // Reads bytes 1648..2159, which are rows 2 and 3 of the stray-light matrix. The table
    // main.level at byte 624, used by the irradiance pipeline, is a different one.
    std::memcpy(level, reinterpret_cast<const char*>(factory) + 1648, sizeof(float) * kPixels);
}

namespace {

constexpr float kBlue = 370.0f, kRed = 610.0f;       // emission range of the fluorescence
constexpr float kUvFirst = 300.0f, kUvLast = 450.0f;  // excitation range

// Grid of a coefficient table: the given wavelengths (128) or the 10 nm
// grids 360..730 (38) and 380..730 nm (36). False for another n or a
// missing table.
bool CoefficientGrid(const float* wavelength, int n, float grid[kPixels])
{
    if (n == kPixels) {
        if (!wavelength) return false;
        std::memcpy(grid, wavelength, sizeof(float) * kPixels);
        return true;
    }
    if (n == 38 || n == 36) {
        const float* from = n == 38 ? dLamdaTableEx : dLamdaTable;
        // Fills just the first n entries; the rest of grid stays unset and must not be read.
        std::memcpy(grid, from, sizeof(float) * static_cast<std::size_t>(n));
        return true;
    }
    return false;
}

// The ratio rules of the brightness coefficients.
float Ratio(float numerator, float white, float wavelength)
{
    if (wavelength < 360.0f) return 0.0f;
    if (white != 0.0f) return numerator / white;
    // With no white to divide by, nothing over nothing counts as 1, and anything else becomes the
    // largest finite float instead of infinity.
    return numerator == 0.0f ? 1.0f : FLT_MAX;
}

// Monitor values as the models take them.
float Volt(const tMONITORDATA& m, int k)
{
    return m.value[k] - 11000.0f;
}

// Mode 0 of the measurement illuminant on a working copy.
int CorrectIlluminant(float* work, uint32_t model, const float* A, const float* B, const tMONITORDATA& m1,
                      const tMONITORDATA& m2, const tMONITORDATA& m3)
{
    // Compares monitor record m1 with m2, channel 1 through table A and channel 2 through table B;
    // m3 plays no part in this model.
    if (model == 0)
        return CorrectVf3dPolyModel(work, kPixels, A, B, Volt(m1, 1), Volt(m1, 2), Volt(m2, 1), Volt(m2, 2));
    // Just model 1 uses the three-point form. Any other nonzero model ends up in the polynomial
    // with the same four values as model 0.
    return CorrectVfEx(work, kPixels, A, B, model, 0, 0, Volt(m1, 1), Volt(m2, 1), Volt(m3, 1), Volt(m1, 2),
                       Volt(m2, 2), Volt(m3, 2), Volt(m1, 0), Volt(m2, 0));
}

} // namespace

} // namespace lxcalib

using namespace lxcalib;

extern "C" {

const float TF_UVCUT[12] = {0.01f, 0.01f, 0.01f, 0.01f, 0.1f, 0.5f, 0.85f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};

// Keeps the pointers, not copies, so the records must outlive later calls that use the state. Null
// is accepted here and rejected where the records are needed.
LXCALIB_API int RegistPointer(const tAVGRAWDATA* raw, const tMONITORDATA* monitor, const tCALIBDATA* calib,
                              const tFACTORYDATA* factory)
{
    VfsmState& s = Vfsm();
    s.raw = raw;
    s.monitor = monitor;
    s.calib = calib;
    s.factory = factory;
    return 1;
}

LXCALIB_API int IsCalibrated(const tFACTORYDATA* /*factory*/, const tCALIBDATA* calib, int32_t kind)
{
    if (!calib || (kind != 2 && kind != 3)) return 0;
    const uint32_t both = CALIB_FLAG_WAVELENGTH | CALIB_FLAG_DARK;
    // Comparing with the full mask demands both calibrations; a plain test for nonzero would
    // accept one of them.
    return (calib->flags & both) == both ? 1 : 0;
}

LXCALIB_API tMONITORDATA MeasDataToStrMonitorData(const tAVGRAWDATA* raw)
{
    tMONITORDATA m{};
    if (!raw) return m;
    // Index 0 holds the temperature, so the three monitor readings move up by one: value[1] is
    // monitor[0].
    m.value[0] = raw->temperature;
    for (int k = 0; k < 3; ++k) m.value[k + 1] = raw->monitor[k];
    return m;
}

LXCALIB_API double GetLEDPower3dPoly(float x, const float* c)
{
    if (!c) return 0.0;
    const double v = x;
    // Horner's scheme with the highest power first: coefficients 1, 2, 3, 4 at x = 2 give ((1 * 2
    // + 2) * 2 + 3) * 2 + 4 = 26.
    return ((static_cast<double>(c[0]) * v + c[1]) * v + c[2]) * v + c[3];
}

// Model 1 is a straight line in p0. The others add the change from p0 to p2 and scale by the
// difference of p1 and p2; with r0 = r1 = 0 this reduces to the line taken at p2.
LXCALIB_API double GetLEDPower3Points(uint32_t model, float p0, float p1, float p2, float p3, float q0, float q1,
                                      float r0, float r1)
{
    const double base = static_cast<double>(q1) + static_cast<double>(p0) * q0;
    if (model == 1) return base;
    return ((static_cast<double>(p1) - p2) * r0 + 1.0) *
           (base + (static_cast<double>(p2) - p0) * (static_cast<double>(p3) * r1 + 1.0) * q0);
}

// Divides each count by the modelled LED output at (x1, x2) relative to (x3, x4): a ratio of 2
// halves the count. Works in place, so on failure the pixels before the failing one are already
// corrected.
LXCALIB_API int CorrectVf3dPolyModel(float* counts, int n, const float* A, const float* B, float x1, float x2,
                                     float x3, float x4)
{
    if (!counts || !A || !B || n < 0 || n > kPixels) return 0;
    for (int i = 0; i < n; ++i) {
        // Tables hold four blocks of 128 values, one block per coefficient, and the step between
        // blocks stays 128 even when n is smaller.
        const float a[4] = {A[i], A[kPixels + i], A[2 * kPixels + i], A[3 * kPixels + i]};
        const float b[4] = {B[i], B[kPixels + i], B[2 * kPixels + i], B[3 * kPixels + i]};
        const double num = GetLEDPower3dPoly(x1, a) + GetLEDPower3dPoly(x2, b);
        const double den = GetLEDPower3dPoly(x3, a) + GetLEDPower3dPoly(x4, b);
        // A modelled output of zero or less has no physical meaning and would give a zero,
        // negative or undefined ratio.
        if (num <= 0.0 || den <= 0.0) return 0;
        counts[i] = static_cast<float>(counts[i] / (num / den));
    }
    return 1;
}

LXCALIB_API int CorrectVf(float* counts, int n, const float* A, const float* B, float x1, float x2, float x3,
                          float x4)
{
    return CorrectVf3dPolyModel(counts, n, A, B, x1, x2, x3, x4);
}

// Uses three readings in p for table A and two in q for table B. If all of p are equal and both of
// q are equal, numerator and denominator agree and the counts stay as they are.
LXCALIB_API int CorrectVf3PointsModel(float* counts, int n, const float* p, const float* q, float r, const float* A,
                                      const float* B)
{
    if (!counts || !p || !q || !A || !B || n < 0 || n > kPixels) return 0;
    // The first entry of the fourth block is the reference temperature shared by all pixels.
    const double T0 = A[3 * kPixels];
    for (int i = 0; i < n; ++i) {
        const double a0 = A[i], a1 = A[kPixels + i], a2 = A[2 * kPixels + i];
        const double b0 = B[i], b1 = B[kPixels + i], b2 = B[2 * kPixels + i], b3 = B[3 * kPixels + i];
        // Pixel 0 holds the reference temperature, not a coefficient.
        const double t = i == 0 ? 0.0 : A[3 * kPixels + i];
        // Same formula as the longer branch of GetLEDPower3Points, with a0 and a1 as the line, a2
        // as the scale and t as the temperature slope.
        const double la = (a2 * (static_cast<double>(p[1]) - p[2]) + 1.0) *
                          ((static_cast<double>(p[2]) - p[0]) * ((r - T0) * t + 1.0) * a0 + a0 * p[0] + a1);
        const double q0 = q[0], q1 = q[1];
        const double num = q1 * q1 * b1 + q1 * q1 * q1 * b0 + b2 * q1 + b3 + la;
        const double den = b3 + b1 * q0 * q0 + b0 * q0 * q0 * q0 + b2 * q0 + a1 + a0 * p[0];
        if (num <= 0.0 || den <= 0.0) return 0;
        // Here the ratio multiplies the count, while the polynomial model divides by its own.
        counts[i] = static_cast<float>(num / den * counts[i]);
    }
    return 1;
}

LXCALIB_API int CorrectVfEx(float* counts, int n, const float* A, const float* B, uint32_t model,
                            uint32_t /*reserved1*/, uint32_t /*reserved2*/, float f1, float f2, float f3, float f4,
                            float f5, float /*f6*/, float f7, float /*f8*/)
{
    if (model == 1) {
        const float p[3] = {f1, f2, f3};
        const float q[2] = {f4, f5};
        return CorrectVf3PointsModel(counts, n, p, q, f7, A, B);
    }
    // The arguments are reordered: f1 and f4 form the numerator state, f2 and f5 the denominator
    // state.
    return CorrectVf3dPolyModel(counts, n, A, B, f1, f4, f2, f5);
}

// Mode 0 corrects the measured spectrum, mode 1 also stores the change it made, and mode 2 applies
// the stored change to new data without using the monitor records. Before any mode 1 call the
// stored differences are zero, so mode 2 then just copies.
LXCALIB_API int CalcMeasIlluminantEx(float* output, const float* measured, int mode, uint32_t model, const float* A,
                                     const float* B, tMONITORDATA m1, tMONITORDATA m2, tMONITORDATA m3,
                                     const float* zeroLevel, float* zeroLevelOutput)
{
    if (!output || !measured) return 0;
    VfsmState& s = Vfsm();
    if (mode == 2) {
        if (!zeroLevel || !zeroLevelOutput) return 0;
        for (int i = 0; i < kPixels; ++i) {
            output[i] = measured[i] + s.measuredDifference[i];
            zeroLevelOutput[i] = zeroLevel[i] + s.zeroLevelDifference[i];
        }
        return 1;
    }
    if (mode != 0 && mode != 1) return 0;
    if (mode == 1 && (!zeroLevel || !zeroLevelOutput)) return 0;
    float work[kPixels];
    std::memcpy(work, measured, sizeof(work));
    const int first = CorrectIlluminant(work, model, A, B, m1, m2, m3);
    // The output is written even when the correction failed, so callers must check the answer
    // before using it.
    std::memcpy(output, work, sizeof(work));
    if (mode == 0) return first;
    for (int i = 0; i < kPixels; ++i) s.measuredDifference[i] = work[i] - measured[i];
    std::memcpy(zeroLevelOutput, zeroLevel, sizeof(float) * kPixels);
    // The second correction runs on the working copy of the measured
    // spectrum; the zero-level copy stays as it was, so its stored
    // difference is 0.
    const int second = CorrectIlluminant(work, model, A, B, m1, m2, m3);
    for (int i = 0; i < kPixels; ++i) s.zeroLevelDifference[i] = zeroLevelOutput[i] - zeroLevel[i];
    return second ? first : 0;
}

// Moves the counts to the target wavelengths, removes stray light if bit 1 of mode is set, applies
// the level table and scales by 1000. Everything runs on a copy, so a failure leaves output
// untouched.
LXCALIB_API int CalcObjectEmissionEx(float* output, const float* counts, const float* pixelWavelength,
                                     const float* targetWavelength, uint32_t mode, const float* level,
                                     uint32_t /*reserved1*/, uint32_t /*reserved2*/, const tFACTORYDATA* factory)
{
    if (!output || !counts || !level) return 0;
    float work[kPixels];
    std::memcpy(work, counts, sizeof(work));
    if (!CorrectWavelengthPixel(pixelWavelength, work, targetWavelength)) return 0;
    if (mode & 2u) {
        if (!factory || !CorrectLightLooseEx(work, factory->main.strayLight)) return 0;
    }
    if (!CorrectLevel(work, level)) return 0;
    for (int i = 0; i < kPixels; ++i) output[i] = work[i] * 1000.0f;
    return 1;
}

LXCALIB_API int CalcObjectEmissionEx__(float* output, const float* counts, const tFACTORYDATA* factory,
                                       const tCALIBDATA* calib, uint32_t mode)
{
    if (!factory || !calib) return 0;
    float level[kPixels];
    ModelLevelTable(factory, level);
    return CalcObjectEmissionEx(output, counts, calib->pixelWavelength, factory->main.referenceWavelength, mode,
                                level, 0, 0, factory);
}

LXCALIB_API int CalcBrightCoef(float* output, const float* emission, const float* white, const float* wavelength,
                               int n)
{
    if (!output || !emission || !white || !wavelength || n != kPixels) return 0;
    float ratio[kPixels];
    // An emission of 50 over a white of 200 gives 0.25; below 360 nm the ratio is fixed at 0.
    for (int i = 0; i < kPixels; ++i) ratio[i] = Ratio(emission[i], white[i], wavelength[i]);
    return FilteringAdjoinedPixel(ratio, output, 3);
}

LXCALIB_API int CalcBrightnessCoefBoth(float* coefficients, const float* illuminant, float* wavelength,
                                       const float* spectra, uint32_t mode, int check, float delta)
{
    const VfsmState& s = Vfsm();
    // The calibration and factory records come from RegistPointer, and check must be 1.
    if (check != 1 || !coefficients || !illuminant || !spectra || !s.calib || !s.factory) return 0;
    const float* reference = s.factory->main.referenceWavelength;
    float pixel[kPixels], level[kPixels];
    // Builds the pixel wavelengths afresh from the stored shift plus delta, so a trial offset can
    // be tested without changing the calibration record: 550 nm with a shift of 0.3 and a delta of
    // 0.1 gives 549.6 nm.
    GetCenterWaveLengthEx(pixel, reference, 0, s.calib->wavelengthShift, delta);
    ModelLevelTable(s.factory, level);
    int done = 0;
    // Spectra, illuminant and coefficients each hold two blocks of 128, one per illumination. A
    // failure in the first does not stop the second, but the answer is 1 only if both succeed.
    for (int k = 0; k < 2; ++k) {
        float emission[kPixels];
        if (!CalcObjectEmissionEx(emission, spectra + k * kPixels, pixel, reference, mode & 2u, level, 0, 0,
                                  s.factory))
            continue;
        if (CalcBrightCoef(coefficients + k * kPixels, emission, illuminant + k * kPixels, reference, kPixels)) ++done;
    }
    if (wavelength) std::memcpy(wavelength, reference, sizeof(float) * kPixels);
    return done == 2 ? 1 : 0;
}

// For each emission wavelength it sums table value times illumination times step over the
// excitation wavelengths, then divides by the illumination at the emission wavelength. Points
// outside 370..610 nm get 0. Without wavelengths n must be 38, the 10 nm grid from 360 nm.
LXCALIB_API int CalcFlourescenceCoef(float* output, const float* illumination, const float* wavelength, int n,
                                     const float* table, int columns, int rows)
{
    if (!output || !illumination || !table || columns < 16 || rows < 16) return 0;
    if (wavelength ? (n < 1 || n > kPixels) : n != 38) return 0;
    float grid[kPixels];
    if (wavelength) std::memcpy(grid, wavelength, sizeof(float) * static_cast<std::size_t>(n));
    else std::memcpy(grid, dLamdaTableEx, sizeof(float) * 38);
    // Emission rows the caller's table holds (the grid has 25).
    const int tableRows = rows < 25 ? rows : 25;
    // A missing table value clears this flag but does not stop the loop, so output is complete
    // even when the answer is 0.
    int ok = 1;
    for (int i = 0; i < n; ++i) {
        const float lambda = grid[i];
        output[i] = 0.0f;
        if (lambda < kBlue || lambda > kRed) continue;
        float sum = 0.0f;
        for (int j = 0; j < n; ++j) {
            const float mu = grid[j];
            if (mu < kUvFirst || mu > kUvLast) continue;
            float brf = 0.0f, dmu = 10.0f;
            if (!wavelength) {
                // Columns start at 300 nm and rows at 370 nm, both in 10 nm steps: excitation at
                // 360 nm is column 6 and emission at 400 nm is row 3.
                const int column = static_cast<int>((mu - kUvFirst) / 10.0f);
                const int row = static_cast<int>((lambda - kBlue) / 10.0f);
                if (row < tableRows) brf = table[row * 16 + column];
                else ok = 0;  // a value the table lacks counts as 0
            } else {
                if (!bliint(table, 16, tableRows, BRF_MU, BRF_LAMBDA, &brf, mu, lambda)) ok = 0;
                const int lo = j > 0 ? j - 1 : j, hi = j < n - 1 ? j + 1 : j;
                // Pixel spacing is uneven, so each point gets the mean distance to its neighbours,
                // one-sided at the ends; a single point gets 0.
                dmu = hi == lo ? 0.0f : (grid[hi] - grid[lo]) / static_cast<float>(hi - lo);
            }
            sum += brf * illumination[j] * dmu;
        }
        // No light at the emission wavelength: nothing to relate the
        // emission to.
        output[i] = illumination[i] != 0.0f ? sum / illumination[i] : 0.0f;
    }
    return ok;
}

// Finds the weight w for which f1 + w * (f2 - f1) equals the target: 0.2 and 0.6 with a target of
// 0.5 give 0.75. Mode 0 first turns the three spectra into fluorescence coefficients; other modes
// take them as such coefficients already. Without a target, zero is used.
LXCALIB_API int CalcWeightCoef(float* weights, const float* target, const float* data2, const float* data1,
                               const float* wavelength, int n, int mode)
{
    if (!weights || !data2 || !data1 || n < 1 || n > kPixels) return 0;
    float f1[kPixels], f2[kPixels], fT[kPixels] = {};
    if (mode == 0) {
        if (!CalcFlourescenceCoef(f1, data1, wavelength, n, BRF_STD, 16, 25)) return 0;
        if (!CalcFlourescenceCoef(f2, data2, wavelength, n, BRF_STD, 16, 25)) return 0;
        if (target && !CalcFlourescenceCoef(fT, target, wavelength, n, BRF_STD, 16, 25)) return 0;
    } else {
        std::memcpy(f1, data1, sizeof(float) * static_cast<std::size_t>(n));
        std::memcpy(f2, data2, sizeof(float) * static_cast<std::size_t>(n));
        if (target) std::memcpy(fT, target, sizeof(float) * static_cast<std::size_t>(n));
    }
    for (int i = 0; i < n; ++i) {
        const float d = f2[i] - f1[i];
        if (!wavelength) {
            // Where both coefficients nearly agree the quotient would be unstable, so the two
            // illuminations count equally. The limit on the pixel grid below is much smaller,
            // 1e-7.
            weights[i] = std::fabs(d) < 0.002f ? 0.5f : (fT[i] - f1[i]) / d;
            continue;
        }
        // Below 400 nm the second illumination alone counts, as in CalcEmissionCoef, and above 610
        // nm both count equally.
        if (wavelength[i] < 400.0f) weights[i] = 1.0f;
        else if (wavelength[i] > kRed) weights[i] = 0.5f;
        else weights[i] = std::fabs(d) < 1e-7f ? 0.5f : (fT[i] - f1[i]) / d;
    }
    return 1;
}

LXCALIB_API int CalcEmissionCoef(float* output, const float* coefficients2, const float* coefficients1,
                                 const float* weights, const float* wavelength, int n)
{
    if (!output || !coefficients2 || !coefficients1 || !weights) return 0;
    float grid[kPixels];
    if (!CoefficientGrid(wavelength, n, grid)) return 0;
    int32_t from = -1, to = -1;
    if (!CalcPixWaveLengthEvaluation(grid, n, &from, &to, 410.0f, 510.0f)) return 0;
    float spread = 0.0f;
    // This is a sum, not a mean, so the limit of 0.005 is reached sooner on a grid with more
    // points between 410 and 510 nm.
    for (int i = from; i <= to; ++i) spread += coefficients2[i] - coefficients1[i];
    const bool blend = spread > 0.005f;
    for (int i = 0; i < n; ++i) {
        const float c1 = coefficients1[i], c2 = coefficients2[i];
        if (grid[i] < 400.0f) output[i] = c2;
        else if (grid[i] <= kRed && blend) output[i] = c1 * (1.0f - weights[i]) + c2 * weights[i];
        else output[i] = (c1 + c2) * 0.5f;
    }
    return 1;
}

LXCALIB_API int MakePixWhiteRefCoefEx(float* output, const float* wavelength, const float* white)
{
    if (!output || !wavelength || !white) return 0;
    float fraction[38];
    // White is given in percent on the 38-point grid from 360 nm; 98.5 becomes 0.985.
    for (int i = 0; i < 38; ++i) fraction[i] = white[i] / 100.0f;
    return InterpolateLaglange(wavelength, output, kPixels, dLamdaTableEx, fraction, 38);
}

LXCALIB_API int CalcCalibIlluminant(float* output, const float* measured, const float* wavelength, const float* white)
{
    if (!output || !measured) return 0;
    float pixelWhite[kPixels];
    // This call also rejects a null wavelength or white, so the loop below can read wavelength
    // without a test of its own.
    if (!MakePixWhiteRefCoefEx(pixelWhite, wavelength, white)) return 0;
    // Dividing the reading of a white reference by its reflectance gives the illuminant itself: 90
    // over 0.9 is 100.
    for (int i = 0; i < kPixels; ++i) output[i] = Ratio(measured[i], pixelWhite[i], wavelength[i]);
    return 1;
}

} // extern "C"
