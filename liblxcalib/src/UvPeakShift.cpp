// Search of the wavelength shift that lines the measured second-order UV
// peak up with the one predicted from the first-order peak.
#include "CalibInternal.h"

#include <cmath>

using namespace lxcalib;

extern "C" {

// Half-width and step of the first pass: 105 shifts from -5.2 to 5.2.
const float COARSE_SCAN[2] = {5.2f, 0.1f};
// Half-width and step of the second pass: 41 shifts around the coarse result.
const float FINE_SCAN[2] = {0.1f, 0.005f};

// Writes only the first n differences; n = 0 is handled as 1. The output may be the counts array
// itself, because each element is read before it is overwritten.
LXCALIB_API int CorrectOffset(const float* offset, const float* counts, float* output, float* largest, int n)
{
    if (!offset || !counts || !output || !largest || n < 0 || n > kPixels) return 0;
    const int count = n == 0 ? 1 : n;
    // Starting from the first difference instead of 0 gives the right maximum when all differences
    // are negative.
    float top = counts[0] - offset[0];
    for (int i = 0; i < count; ++i) {
        output[i] = counts[i] - offset[i];
        if (output[i] > top) top = output[i];
    }
    *largest = top;
    return 1;
}

// Finds the pixel ranges around one peak in 0 to 29 and one in 90 to 127. If either peak is
// missing or sits on the edge of its search area, the full default ranges stay and the answer is
// still 1.
LXCALIB_API int GetCalcRange(const float* spectrum, tRANGE* range)
{
    if (!spectrum || !range) return 0;
    *range = tRANGE{0, 29, 90, 127};
    float p1v = 0.0f;
    int p1 = 0;
    for (int i = 0; i <= 29; ++i)
        if (spectrum[i] > p1v) {
            p1v = spectrum[i];
            p1 = i;
        }
    if (p1 == 0 || p1 == 29) return 1;
    float p2v = 0.0f;
    int p2 = 0;
    for (int i = 90; i <= 127; ++i)
        if (spectrum[i] > p2v) {
            p2v = spectrum[i];
            p2 = i;
        }
    // This also catches a spectrum without positive values there, where p2 is still 0.
    if (p2 < 91 || p2 > 126) return 1;

    tRANGE r{0, 29, 90, 127};
    const float t1 = p1v * 0.01f;
    // Walks outward from the peak and stops at the first pixel below 1% of it. For a peak of 1000
    // the limit is 10 and the range starts one pixel inside. If nothing falls below, the default
    // bound remains.
    for (int i = p1; i >= 1; --i)
        if (spectrum[i] < t1) {
            r.firstStart = i + 1;
            break;
        }
    for (int i = p1; i <= 28; ++i)
        if (spectrum[i] < t1) {
            r.firstEnd = i - 1;
            break;
        }
    const float t2 = p2v * 0.02f;
    for (int i = p2; i >= 91; --i)
        if (spectrum[i] < t2) {
            r.secondStart = i + 1;
            break;
        }
    for (int i = p2; i <= 126; ++i)
        if (spectrum[i] < t2) {
            r.secondEnd = i - 1;
            break;
        }
    *range = r;
    return 1;
}

// An area of 0 or less asks for the sum to be computed and handed back; a positive area is used as
// given. Values 2, 3, 5 with area -1 give 0.2, 0.3, 0.5. Outside the range the output is 0.
LXCALIB_API int NormalizeSpec(const float* spectrum, int first, int last, float* area, float* output)
{
    if (!spectrum || !area || !output) return 0;
    if (first < 0 || last > kPixels - 1) return 0;
    if (*area <= 0.0f) {
        float sum = 0.0f;
        for (int i = first; i <= last; ++i) sum += spectrum[i];
        *area = sum;
    }
    if (*area == 0.0f) return 0;
    float result[kPixels] = {};
    for (int i = first; i <= last; ++i) result[i] = spectrum[i] / *area;
    for (int i = 0; i < kPixels; ++i) output[i] = result[i];
    return 1;
}

// Reads the spectrum at wavelength + shift for each pixel, so a positive shift moves a peak
// towards shorter wavelengths. The wavelengths must ascend for the interval search to work.
LXCALIB_API int ShiftUvSpec(const float* wavelength, const float* spectrum, float* output, float shift)
{
    if (!wavelength || !spectrum || !output) return 0;
    float result[kPixels];
    for (int p = 0; p < kPixels; ++p) {
        const float x = wavelength[p] + shift;
        int k = -1;
        for (int i = 0; i < kPixels - 1; ++i)
            if (wavelength[i] <= x && x < wavelength[i + 1]) {
                k = i;
                break;
            }
        int first;
        // Beyond the table the four outermost pixels on that side are used. Inside it, interval k
        // = 50 takes pixels 49 to 52, and the clamps keep the group within the array.
        if (k < 0) first = x >= wavelength[kPixels - 1] ? kPixels - 4 : 0;
        else first = k < 2 ? 0 : (k > kPixels - 4 ? kPixels - 4 : k - 1);
        result[p] = Lagrange4(wavelength, spectrum, first, x);
    }
    for (int p = 0; p < kPixels; ++p) output[p] = result[p];
    return 1;
}

// Sum of squared differences, both ends included. Refused arguments also give 0, which a caller
// cannot tell from a perfect match.
LXCALIB_API float CalcResidue(const float* a, const float* b, int first, int last)
{
    if (!a || !b || first < 0 || last > kPixels - 1) return 0.0f;
    float sum = 0.0f;
    for (int i = first; i <= last; ++i) sum += (b[i] - a[i]) * (b[i] - a[i]);
    return sum;
}

// Tries shifts of the measured spectrum in two passes and keeps the one with the smallest squared
// difference from the prediction. The shift is written only on success.
LXCALIB_API int CalcUVPeakShift(const float* wavelength, const float* measured, const float* predicted, int first,
                                int last, float* shift)
{
    if (!wavelength || !measured || !predicted || !shift) return 0;
    // The normalisation area belongs to this search alone.
    float area = -1.0f;
    float reference[kPixels], normalised[kPixels], shifted[kPixels], shiftedNormalised[kPixels];
    if (!NormalizeSpec(predicted, first, last, &area, reference)) return 0;
    // Resetting the area makes the measured spectrum get its own sum instead of the predicted
    // one's.
    area = -1.0f;
    if (!NormalizeSpec(measured, first, last, &area, normalised)) return 0;

    auto residue = [&](float d, float& r) {
        if (!ShiftUvSpec(wavelength, measured, shifted, d)) return false;
        // A positive area left by the unshifted measured spectrum is reused here, so every trial
        // is divided by the same number.
        if (!NormalizeSpec(shifted, first, last, &area, shiftedNormalised)) return false;
        r = 0.0f;
        for (int i = first; i <= last; ++i) {
            const float e = shiftedNormalised[i] - reference[i];
            r += e * e;
        }
        return true;
    };

    float best = 0.0f, bestResidue = 0.0f;
    for (int i = 0; i <= 104; ++i) {
        const float d = static_cast<float>(i) * COARSE_SCAN[1] + (-COARSE_SCAN[0]);
        float r;
        if (!residue(d, r)) return 0;
        // The first trial sets the starting residue; later ones must be strictly smaller, so a tie
        // keeps the lower shift.
        if (i == 0 || r < bestResidue) {
            best = d;
            bestResidue = r;
        }
    }
    // Kept apart from best, which changes during the fine pass while the scan must stay centred
    // here.
    const float coarse = best;
    for (int j = 0; j <= 40; ++j) {
        const float d = static_cast<float>(j) * FINE_SCAN[1] + (-FINE_SCAN[0]) + coarse;
        float r;
        if (!residue(d, r)) return 0;
        if (r < bestResidue) {
            best = d;
            bestResidue = r;
        }
    }
    // The fine pass can step past the coarse limits, and such a result is refused; the extra
    // 0.00005 allows for float rounding. The sign is then turned: a measured peak 0.5 too high is
    // matched by sampling at +0.5 and reported as -0.5.
    if (best > 5.20005f || best < -5.20005f) return 0;
    *shift = -best;
    return 1;
}

LXCALIB_API int GetWavelengthShiftOrg(const float* wavelength, const float* measured, const float* predicted,
                                      float* shift)
{
    if (!measured || !shift) return 0;
    tRANGE range;
    GetCalcRange(measured, &range);
    float s = 0.0f;
    if (!CalcUVPeakShift(wavelength, measured, predicted, range.secondStart, range.secondEnd, &s)) return 0;
    // Rounds the magnitude to three decimals and restores the sign afterwards, so both signs round
    // alike: -1.2346 becomes -1.235.
    const float magnitude = std::floor(std::fabs(s) * 1000.0f + 0.5f) / 1000.0f;
    s = s < 0.0f ? -magnitude : magnitude;
    *shift = s;
    // The search reaches 5.2 but only 5 is accepted. A larger shift is still written, with answer
    // 0.
    return std::fabs(s) <= 5.00005f ? 1 : 0;
}

LXCALIB_API int GetWavelengthShift(const float* wavelength, const float* measured, const float* predicted,
                                   float* shift)
{
    return GetWavelengthShiftOrg(wavelength, measured, predicted, shift);
}

// Divides the second-order signal by the summed first-order signal to get one coefficient per
// pixel, 0 outside the second range. CalcUV2ndLight needs the returned range together with these
// coefficients.
LXCALIB_API int MakeUV2ndCorrectCoef(const float* firstOrder, const float* secondOrder, float* coefficients,
                                     tRANGE* range)
{
    if (!firstOrder || !secondOrder || !coefficients || !range) return 0;
    tRANGE r;
    GetCalcRange(firstOrder, &r);
    if (r.firstStart > r.firstEnd) return 0;
    float sum = 0.0f;
    for (int i = r.firstStart; i <= r.firstEnd; ++i) sum += firstOrder[i];
    // Written as a negated test so that a NaN sum is refused as well.
    if (!(sum > 0.0f)) return 0;
    for (int i = 0; i < kPixels; ++i) coefficients[i] = 0.0f;
    for (int i = r.secondStart; i <= r.secondEnd; ++i) coefficients[i] = secondOrder[i] / sum;
    *range = r;
    return 1;
}

// Takes the second-order share out of a and b in place. If a - b sums to 200 over the first range,
// a coefficient of 0.01 removes 2 from that pixel.
LXCALIB_API int CalcUV2ndLight(float* a, float* b, const float* coefficientsA, const float* coefficientsB,
                               const tRANGE* range)
{
    if (!a || !b || !coefficientsA || !coefficientsB || !range) return 0;
    const tRANGE& r = *range;
    const int v[4] = {r.firstStart, r.firstEnd, r.secondStart, r.secondEnd};
    for (int k = 0; k < 4; ++k)
        if (v[k] < 0 || v[k] > kPixels - 1) return 0;
    // Strict order keeps the two ranges apart, so the pixels being corrected are never those that
    // were summed.
    if (!(v[0] < v[1] && v[1] < v[2] && v[2] < v[3])) return 0;
    float sum = 0.0f;
    for (int i = r.firstStart; i <= r.firstEnd; ++i) sum += a[i] - b[i];
    for (int i = r.secondStart; i <= r.secondEnd; ++i) {
        b[i] -= coefficientsB[i] * sum;
        a[i] -= coefficientsA[i] * sum;
    }
    return 1;
}

} // extern "C"
