// Corrections of one 128-pixel signal: offsets, exposure scaling, zero
// calibration, the exponential offset model, the adjoined-pixel filter,
// pixel resampling, the light-level check, sensitivity coefficients and the
// pixel nearest to a wavelength. Each answers 1 for done and 0 for not.
#include "CalibInternal.h"

#include <cfloat>
#include <cmath>
#include <cstring>

using namespace lxcalib;

extern "C" {

// Subtracts into a work array and copies back only on success, so a refused call leaves counts as
// they were.
LXCALIB_API int CorrectOffsetSimple(float* counts, const float* offset)
{
    if (!counts || !offset) return 0;
    float work[kPixels], largest;
    if (!CorrectOffset(offset, counts, work, &largest, kPixels)) return 0;
    std::memcpy(counts, work, sizeof(work));
    return 1;
}

// Weighted mean position over first to last, both included. Weights 1 and 3 at positions 10 and 20
// give 70 / 4 = 17.5. A refused range leaves result untouched.
LXCALIB_API int CalcCenterOfGravity(const float* positions, const float* weights, float* result, int first, int last)
{
    if (!positions || !weights || !result) return 0;
    if (first < 0 || first > last || last > kPixels - 1) return 0;
    float w = 0.0f, p = 0.0f;
    for (int i = first; i <= last; ++i) {
        w += weights[i];
        p += weights[i] * positions[i];
    }
    // The weighted sum must be positive too, so a centre at or below position 0 is also answered
    // with 0.
    if (p <= 0.0f || w <= 0.0f) {
        *result = 0.0f;
        return 0;
    }
    *result = p / w;
    return 1;
}

// Scales in place to the reference exposure: 400 against a reference of 100 multiplies by 0.25. A
// second call scales the counts again.
LXCALIB_API int CorrectExposureTime(float* counts, uint32_t exposure, int32_t referenceExposure)
{
    if (!counts || exposure == 0) return 0;
    const float scale = static_cast<float>(referenceExposure) / static_cast<float>(exposure);
    for (int i = 0; i < kPixels; ++i) counts[i] *= scale;
    return 1;
}

LXCALIB_API int CorrectTempDark(float* counts, uint32_t exposure, int32_t referenceExposure, const float* dark,
                                const float* offset, float temperature, float referenceTemperature,
                                float darkExponent)
{
    return CorrectTempDarkEx(counts, exposure, referenceExposure, dark, offset, temperature, referenceTemperature,
                             darkExponent, 0.0f);
}

// Moves a share of a into output and leaves the rest in a. The two must be separate arrays, since
// with one array the subtraction would leave 0. The values in d are divisors and must not be 0.
LXCALIB_API int ZeroCalForWhite(float* a, float* output, const float* b, const float* c, const float* d)
{
    if (!a || !output || !b || !c || !d) return 0;
    for (int i = 0; i < kPixels; ++i) {
        output[i] = b[i] * a[i] * c[i] / d[i];
        a[i] -= output[i];
    }
    return 1;
}

LXCALIB_API int ZeroCalForMes(float* a, const float* b)
{
    if (!a || !b) return 0;
    for (int i = 0; i < kPixels; ++i) a[i] -= b[i];
    return 1;
}

// Scales each input by exp((T - T0) * k1 * k2) and then adds addend. At T = T0 the factor is 1, so
// only the addend remains.
LXCALIB_API int CalcOffset(const float* input, float* output, float T0, float addend, float T, float k1, float k2)
{
    if (!input || !output) return 0;
    for (int i = 0; i < kPixels; ++i) {
        // Pixels before the refused one have already been written, so after a 0 the output may be
        // partly filled.
        if (input[i] <= 0.0f) return 0;
        output[i] = input[i] * static_cast<float>(std::exp(static_cast<double>((T - T0) * k1 * k2))) + addend;
    }
    return 1;
}

LXCALIB_API int CorrectLightLoose(float* counts)
{
    return CorrectLightLooseEx(counts, nullptr);
}

LXCALIB_API int CorrectLinearity(float* /*counts*/)
{
    return 1;
}

// Mode 1 copies the signal; any other mode mixes half of the pixel with a quarter of each
// neighbour. Both weight rows add up to 1, so a constant signal keeps its level.
LXCALIB_API int FilteringAdjoinedPixel(const float* input, float* output, uint32_t mode)
{
    if (!input || !output) return 0;
    static const float kFilter[2][11] = {
        {0, 0, 0, 0, 0, 1.0f, 0, 0, 0, 0, 0},
        {0, 0, 0, 0, 0.25f, 0.5f, 0.25f, 0, 0, 0, 0},
    };
    const float* w = kFilter[mode == 1 ? 0 : 1];
    // Collecting the results here first lets input and output be the same array.
    float result[kPixels];
    for (int i = 0; i < kPixels; ++i) {
        float sum = 0.0f;
        for (int o = -5; o <= 5; ++o) {
            int k = i + o;
            // Past either end the edge pixel is repeated, so pixel 0 becomes 0.75 of itself plus
            // 0.25 of pixel 1.
            if (k < 0) k = 0;
            if (k > kPixels - 1) k = kPixels - 1;
            sum += w[o + 5] * input[k];
        }
        result[i] = sum;
    }
    std::memcpy(output, result, sizeof(result));
    return 1;
}

// Resamples through a work array, so counts change only when CorrectWavelength succeeds.
LXCALIB_API int CorrectWavelengthPixel(const float* sourceWavelength, float* counts, const float* targetWavelength)
{
    if (!counts) return 0;
    float work[kPixels];
    if (!CorrectWavelength(sourceWavelength, work, counts, 128, targetWavelength)) return 0;
    std::memcpy(counts, work, sizeof(work));
    return 1;
}

// The answer tells whether the measured level matches the expected one. The state receives the
// expected level even when they differ; a level above 1 is refused before state is written.
LXCALIB_API int CheckLevelRad(const float* counts, uint32_t expectedLevel, uint32_t* state)
{
    if (expectedLevel > 1 || !counts || !state) return 0;
    float peak = FLT_MIN;
    for (int i = 0; i < kPixels; ++i)
        if (counts[i] > peak) peak = counts[i];
    // A peak of exactly 10 still counts as level 0.
    const uint32_t measured = peak > 10.0f ? 1u : 0u;
    *state = expectedLevel;
    return measured == expectedLevel ? 1 : 0;
}

// Negative results become 0: input -1 with gain 2 and offset 0.5 gives -1.5, stored as 0.
LXCALIB_API int MakeSensitivityCoef(const float* input, float* output, float gain, float offset)
{
    if (!input || !output) return 0;
    for (int i = 0; i < kPixels; ++i) {
        const float v = input[i] * gain + offset;
        output[i] = v > 0.0f ? v : 0.0f;
    }
    return 1;
}

LXCALIB_API int GetCenterWaveLengthEx2(float* output, const float* input, uint32_t mode, float a, float b)
{
    return GetCenterWaveLengthEx(output, input, mode, a, b);
}

// Finds the entry nearest to x within 5 on either side, both limits excluded. The index is set to
// -1 first, so it holds that value after any later refusal.
LXCALIB_API int calc_index_wavelength(const float* wavelength, int n, int32_t* index, float x)
{
    if (!index) return 0;
    *index = -1;
    if (!wavelength || n <= 0) return 0;
    int candidates = 0, best = -1;
    float bestDistance = 0.0f;
    for (int i = 0; i < n; ++i) {
        if (!(x - 5.0f < wavelength[i] && wavelength[i] < x + 5.0f)) continue;
        if (++candidates > 4) return 0;  // at most four pixels may lie in the window
        const float distance = std::fabs(wavelength[i] - x);
        // The strict comparison keeps the lower index when two pixels are equally near.
        if (best < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    if (best < 0) return 0;
    *index = best;
    return 1;
}

// If the first lookup fails, index2 is not written; if only the second fails, index1 keeps its
// result.
LXCALIB_API int CalcPixWaveLengthEvaluation(const float* wavelength, int n, int32_t* index1, int32_t* index2,
                                            float wavelength1, float wavelength2)
{
    if (!calc_index_wavelength(wavelength, n, index1, wavelength1)) return 0;
    return calc_index_wavelength(wavelength, n, index2, wavelength2);
}

} // extern "C"
