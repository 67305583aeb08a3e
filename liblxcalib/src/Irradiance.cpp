// The irradiance pipeline: raw counts of one read-out to a calibrated
// 421-value spectrum, with its wavelength resampler, second-order estimate
// and matrix inversion.
#include "CalibInternal.h"

#include <cmath>
#include <cstddef>
#include <cstring>

// The records are the instrument's byte layout.
static_assert(sizeof(tAVGRAWDATA) == 528, "raw record layout");
static_assert(sizeof(tDEVICEID) == 56, "device ID layout");
// The 56 bytes of device ID plus these 33872 give the 33928 of the whole record, and the factory
// offsets below count from the start of that whole record.
static_assert(sizeof(tMAINFACTORYDATA) == 33872, "main factory layout");
static_assert(sizeof(tFACTORYDATA) == 33928, "factory record layout");
static_assert(offsetof(tFACTORYDATA, main.sensitivityTempCoef) == 64, "factory k_s");
static_assert(offsetof(tFACTORYDATA, main.referenceWavelength) == 100, "factory wavelengths");
static_assert(offsetof(tFACTORYDATA, main.referenceExposure) == 616, "factory t_ref");
static_assert(offsetof(tFACTORYDATA, main.level) == 624, "factory level");
// The level table ends here: 624 + 128 * 4 = 1136. The stray-light matrix of 128 rows by 64 floats
// then runs up to 33904, where the second-order coefficients start.
static_assert(offsetof(tFACTORYDATA, main.strayLight) == 1136, "factory stray light");
static_assert(offsetof(tFACTORYDATA, main.deconvolution) == 33904, "factory second order");
static_assert(sizeof(tCALIBDATA) == 3092, "calibration record layout");
static_assert(offsetof(tCALIBDATA, dark) == 20, "calibration dark");
static_assert(offsetof(tCALIBDATA, offset) == 1556, "calibration offset");
static_assert(offsetof(tCALIBDATA, sensitivityCoef) == 2068, "calibration coefficients");
static_assert(offsetof(tCALIBDATA, pixelWavelength) == 2580, "calibration wavelengths");

namespace lxcalib {

namespace {

// Thrown inside the library, caught at the exported boundary.
void Raise(eCALIB_ERROR_TYPES code)
{
    throw code;
}

} // namespace

// Each term is a node value times the product of (x - wl[m]) / (wl[n] - wl[m]), so at a node the
// other three terms vanish and its value comes back. The four wavelengths must differ, or a
// division by zero follows, and first + 3 must be a valid index. Halfway between the middle two of
// four evenly spaced nodes the weights are -1/16, 9/16, 9/16 and -1/16, so the result can leave
// the range of the node values.
float Lagrange4(const float* wl, const float* values, int first, float x)
{
    float sum = 0.0f;
    for (int n = first; n < first + 4; ++n) {
        float term = values[n];
        for (int m = first; m < first + 4; ++m)
            if (m != n) term *= (x - wl[m]);
        for (int m = first; m < first + 4; ++m)
            if (m != n) term /= (wl[n] - wl[m]);
        sum += term;
    }
    return sum;
}

int CorrectTempDarkEx(float* counts, uint32_t exposure, int32_t referenceExposure, const float* dark,
                      const float* offset, float temperature, float referenceTemperature, float darkExponent,
                      float offsetSlope)
{
    if (!counts || !dark || !offset) return 0;
    // A factory record without a reference exposure cannot scale the dark.
    if (referenceExposure == 0) return 0;
    const float dT = temperature - referenceTemperature;
    const float e = static_cast<float>(std::exp(static_cast<double>(darkExponent * dT)));
    // Dark signal grows linearly with exposure and exponentially with temperature. At the
    // reference temperature and twice the reference exposure f is 2, so twice the stored dark is
    // subtracted.
    const float f = static_cast<float>(exposure) * e / static_cast<float>(referenceExposure);
    // The offset does not scale with exposure; it drifts linearly with temperature by the same
    // amount for every pixel.
    for (int i = 0; i < kPixels; ++i) counts[i] = counts[i] - (offset[i] + dT * offsetSlope + dark[i] * f);
    return 1;
}

// The mode is also the number of values written, so output must hold that many. The source has 128
// values with ascending wavelengths, and a rejected call leaves output untouched.
int CorrectWavelength(const float* sourceWavelength, float* output, const float* source, int mode,
                      const float* targets)
{
    if (!sourceWavelength || !output || !source) return 0;
    float grid[421];
    int count;
    switch (mode) {
    case 421:
        for (int i = 0; i < 421; ++i) grid[i] = 360.0f + i;
        count = 421;
        break;
    case 38:
        for (int i = 0; i < 38; ++i) grid[i] = 360.0f + 10.0f * i;
        count = 38;
        break;
    case 36:
        for (int i = 0; i < 36; ++i) grid[i] = 380.0f + 10.0f * i;
        count = 36;
        break;
    case 128:
        if (!targets) return 0;
        std::memcpy(grid, targets, sizeof(float) * kPixels);
        count = kPixels;
        break;
    default:
        return 0;
    }
    // Results are collected here first, so output may be the same array as source.
    float result[421];
    for (int t = 0; t < count; ++t) {
        const float x = grid[t];
        int k = -1;
        for (int i = 0; i < kPixels - 1; ++i)
            if (sourceWavelength[i] <= x && x < sourceWavelength[i + 1]) {
                k = i;
                break;
            }
        if (k < 0 && x >= sourceWavelength[kPixels - 1]) {
            // Past the last source wavelength the last value is held, while below the first one
            // the cubic of the first four nodes is extrapolated.
            result[t] = source[kPixels - 1];
            continue;
        }
        // Starting one node before the interval centres it: a target in interval 50 uses nodes
        // 49..52. The clamps below keep all four nodes inside 0..127 at the ends.
        int first = k < 0 ? 0 : k - 1;
        if (first < 0) first = 0;
        if (first > kPixels - 4) first = kPixels - 4;
        result[t] = Lagrange4(sourceWavelength, source, first, x);
    }
    std::memcpy(output, result, sizeof(float) * count);
    return 1;
}

// Gauss-Jordan elimination on the matrix with an identity beside it. Unlike its neighbours it
// answers 0 for success and -1 for a singular matrix, in which case out is not written.
int CalcInverseMatrix(const float a[31][31], float out[31][31])
{
    constexpr int n = 31;
    float w[n][2 * n];
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < 2 * n; ++c) w[r][c] = c < n ? a[r][c] : (c - n == r ? 1.0f : 0.0f);

    for (int p = 0; p < n; ++p) {
        // Rotate rows p..30 while the pivot is exactly zero.
        int tries = 0;
        while (w[p][p] == 0.0f) {
            // After n - p rotations the rows are back in their first order, so a pivot that is
            // still zero means the whole column is zero from row p down.
            if (++tries > n - p) return -1;
            float first[2 * n];
            std::memcpy(first, w[p], sizeof(first));
            for (int r = p; r < n - 1; ++r) std::memcpy(w[r], w[r + 1], sizeof(first));
            std::memcpy(w[n - 1], first, sizeof(first));
        }
        for (int r = p; r < n; ++r) {
            if (std::fabs(static_cast<double>(w[r][p])) > 1e-19) {
                // The divisor is copied because the first step of the loop overwrites w[r][p] with
                // 1.
                const float d = w[r][p];
                for (int c = p; c < 2 * n; ++c) w[r][c] /= d;
            }
        }
        for (int r = p + 1; r < n; ++r) {
            // Rows that were scaled above now start with 1 in column p, so subtracting row p once
            // clears them: leading values 2 and 4 both became 1, and the lower one now becomes 0.
            // Entries at or below the limit were not scaled and are skipped here too.
            if (std::fabs(static_cast<double>(w[r][p])) > 1e-19)
                for (int c = p; c < 2 * n; ++c) w[r][c] -= w[p][c];
        }
    }
    for (int p = n - 1; p >= 1; --p) {
        for (int r = p - 1; r >= 0; --r) {
            // Works from the last column back to clear what lies above each pivot. The factor is
            // saved first because the next line overwrites the element it was read from.
            const float f = w[r][p];
            w[r][p] = f - w[p][p] * f;
            for (int q = p + 1; q < 2 * n; ++q) w[r][q] -= f * w[p][q];
        }
    }
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) out[r][c] = w[r][n + c];
    return 0;
}

// Predicts the second-order light on 48 pixels from the first 31 values: the inverse of a Gaussian
// blur sharpens the input, then a Gaussian of its own width, height and centre per output pixel
// blurs it again.
int CalcDeconvolution(const float input[31], float output[48], tagDeconvoCoef coef)
{
    float a[31][31], b[31][31];
    for (int r = 0; r < 31; ++r)
        for (int c = 0; c < 31; ++c) {
            // The divisor makes the blur two pixels wide at half height: neighbours one pixel
            // apart get exp(-0.693), about 0.5.
            const float x = static_cast<float>(r - c) / 1.2011224f;
            a[r][c] = static_cast<float>(std::exp(static_cast<double>(-(x * x))));
        }
    if (CalcInverseMatrix(a, b) != 0) return 0;
    // The width enters squared, so a negative one acts as its magnitude.
    const float w = static_cast<float>(static_cast<double>(coef.fwhm) / 1.6651092223153954);
    if (std::isnan(w)) {
        // A width that is not a number gives no second-order estimate.
        for (int k = 0; k < 48; ++k) output[k] = 0.0f;
        return 1;
    }
    for (int k = 0; k < 48; ++k) {
        float g[31];
        const float amp = coef.amplitude + coef.amplitudeSlope * static_cast<float>(k);
        for (int j = 0; j < 31; ++j) {
            // The Gaussian is centred on input j = centreStep * k - centreOffset: with a step of
            // 0.5 and no offset, output 20 is centred on input 10.
            const float offset = static_cast<float>(j) - coef.centreStep * static_cast<float>(k) + coef.centreOffset;
            // A zero width is the limit of a narrowing Gaussian: 1 at its
            // centre (not 0 / 0), 0 elsewhere (exp(-inf)).
            const float x = offset == 0.0f ? 0.0f : offset / w;
            g[j] = amp * static_cast<float>(std::exp(static_cast<double>(-(x * x))));
        }
        float sum = 0.0f;
        for (int j = 0; j < 31; ++j) {
            float cj = 0.0f;
            // Computes the weight of input j as the Gaussian row times the inverse, which equals
            // sharpening the input first and then blurring it.
            for (int m = 0; m < 31; ++m) cj += g[m] * b[m][j];
            sum += cj * input[j];
        }
        output[k] = sum;
    }
    return 1;
}

float GetStaryMxElement(const float (*packed)[64], int row, int column)
{
    if (!packed) return row == column ? 1.0f : 0.0f;
    // Entries are stored just where row and column are both even or both odd, which halves each
    // row to 64 values. Row 5, column 7 is packed[5][3]; row 5, column 6 is 0. Without a matrix
    // the identity applies.
    if ((row & 1) != (column & 1)) return 0.0f;
    return packed[row][column / 2];
}

int CorrectLightLooseEx(float* counts, const float (*packed)[64])
{
    if (!counts) return 0;
    // Each output pixel needs all the input counts, so overwriting counts during the loop would
    // feed corrected values into later rows.
    float out[kPixels];
    for (int i = 0; i < kPixels; ++i) {
        float sum = 0.0f;
        for (int j = 0; j < kPixels; ++j) sum += GetStaryMxElement(packed, i, j) * counts[j];
        out[i] = sum;
    }
    std::memcpy(counts, out, sizeof(out));
    return 1;
}

int CorrectSensitive(float* counts, uint32_t exposure, int32_t referenceExposure, const float* coef,
                     float temperature, float sensitivityTemperature, float sensitivityTempCoef)
{
    if (!counts || !coef || exposure == 0) return 0;
    // Normalises to the reference exposure: counts taken at twice that exposure are halved.
    const float scale = static_cast<float>(referenceExposure) / static_cast<float>(exposure);
    for (int i = 0; i < kPixels; ++i) counts[i] *= scale;
    const float d = (temperature - sensitivityTemperature) * sensitivityTempCoef;
    bool ok = true;
    for (int i = 0; i < kPixels; ++i) {
        // With d = 0.01 and a coefficient of 2 the divisor is 1.02. A divisor of exactly zero
        // leaves that pixel scaled but undivided; the others are still corrected and the call then
        // reports failure.
        const float q = 1.0f + coef[i] * d;
        if (q == 0.0f) {
            ok = false;
            continue;
        }
        counts[i] /= q;
    }
    return ok ? 1 : 0;
}

namespace {

// The order matters: dark and offset belong to physical pixels and go first, while the sensitivity
// coefficients were derived from the factory wavelengths and fit only after resampling onto them.
// Output is written at the very end, so a thrown error leaves it as it was.
void RunPipeline(const tAVGRAWDATA* raw, uint32_t exposure, const tFACTORYDATA* factory,
                 const tCALIBDATA* calib, float* output)
{
    const tMAINFACTORYDATA& f = factory->main;
    const float T = raw->temperature;
    float c[kPixels];
    std::memcpy(c, raw->count, sizeof(c));

    if (!CorrectTempDarkEx(c, exposure, f.referenceExposure, calib->dark, calib->offset, T,
                           calib->referenceTemperature, f.darkTempExponent, f.offsetTempSlope))
        Raise(CALIB_ERR_TEMP_DARK);

    float w[kPixels];
    // The pixel wavelengths drift with temperature: 10 degrees above the calibration temperature
    // lowers each by about 0.054 nm.
    for (int i = 0; i < kPixels; ++i) w[i] = calib->pixelWavelength[i] - (T - calib->referenceTemperature) * 0.005429468f;

    float resampled[kPixels];
    if (!CorrectWavelength(w, resampled, c, 128, f.referenceWavelength)) Raise(CALIB_ERR_RESAMPLING);

    float second[48];
    CalcDeconvolution(resampled, second, f.deconvolution);
    // Pixels 0..79 carry no second-order part here, and the prediction was made from pixels 0..30,
    // which this loop leaves unchanged.
    for (int k = 0; k < 48; ++k) resampled[80 + k] -= second[k];

    if (!CorrectLightLooseEx(resampled, f.strayLight)) Raise(CALIB_ERR_STRAY_LIGHT);
    if (!CorrectSensitive(resampled, exposure, f.referenceExposure, calib->sensitivityCoef, T,
                          f.sensitivityTemperature, f.sensitivityTempCoef))
        Raise(CALIB_ERR_SENSITIVITY);
    if (!CorrectLevel(resampled, f.level)) Raise(CALIB_ERR_LEVEL);

    float spectrum[421];
    if (!CorrectWavelength(f.referenceWavelength, spectrum, resampled, 421, nullptr)) Raise(CALIB_ERR_RESAMPLING);
    for (float& v : spectrum)
        if (v < 0.0f) v = 0.0f;
    std::memcpy(output, spectrum, sizeof(spectrum));
}

} // namespace

} // namespace lxcalib

using namespace lxcalib;

extern "C" {

LXCALIB_API int CorrectLevel(float* counts, const float* level)
{
    if (!counts || !level) return 0;
    for (int i = 0; i < kPixels; ++i) counts[i] *= level[i];
    return 1;
}

LXCALIB_API uint32_t CalcRadiance(const tAVGRAWDATA* raw, uint32_t exposure, uint32_t /*kind*/,
                                  const tFACTORYDATA* factory, const tCALIBDATA* calib, float* output)
{
    if (!raw || !factory || !calib) return CALIB_ERR_ARGUMENT;
    try {
        float spectrum[421];
        RunPipeline(raw, exposure, factory, calib, spectrum);
        // The last resampling writes straight into the output: without one
        // it fails.
        if (!output) return CALIB_ERR_RESAMPLING;
        std::memcpy(output, spectrum, sizeof(spectrum));
        return CALIB_SUCCESS;
    } catch (eCALIB_ERROR_TYPES code) {
        return code;
    }
}

// Works in a local buffer, so output changes only on success, and a pipeline error is reported
// ahead of a missing output.
LXCALIB_API uint32_t CalcIrradiance(const tAVGRAWDATA* raw, uint32_t exposure, uint32_t kind,
                                    const tFACTORYDATA* factory, const tCALIBDATA* calib, float* output,
                                    uint32_t /*reserved*/)
{
    if (!raw || !factory || !calib) return CALIB_ERR_ARGUMENT;
    float work[421];
    const uint32_t code = CalcRadiance(raw, exposure, kind, factory, calib, work);
    if (code != CALIB_SUCCESS) return code;
    // The irradiance equals the radiance spectrum; no geometric factor.
    if (!output) return CALIB_ERR_ARGUMENT;
    std::memcpy(output, work, sizeof(work));
    return CALIB_SUCCESS;
}

// Turns the answer round for callers: 0 means done and 1 means failed.
LXCALIB_API uint32_t CorrectByTempAndDark(float* counts, uint32_t exposure, int32_t referenceExposure,
                                          const float* dark, const float* offset, float temperature,
                                          float referenceTemperature, float darkExponent, float offsetSlope)
{
    return CorrectTempDarkEx(counts, exposure, referenceExposure, dark, offset, temperature, referenceTemperature,
                             darkExponent, offsetSlope)
               ? 0u
               : 1u;
}

LXCALIB_API uint32_t CalcZero(void)
{
    return CALIB_ERR_NOT_SUPPORTED;
}

LXCALIB_API uint32_t CalcCalibRef(void)
{
    return CALIB_ERR_NOT_SUPPORTED;
}

LXCALIB_API uint32_t CalcPreRadianceFactor(void)
{
    return CALIB_ERR_NOT_SUPPORTED;
}

LXCALIB_API uint32_t CalcPatchSearch(void)
{
    return CALIB_ERR_NOT_SUPPORTED;
}

} // extern "C"
