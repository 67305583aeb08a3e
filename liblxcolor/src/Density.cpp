// Status densities, dot area, hue error and greyness, ISO brightness and
// ASTM E313 whiteness.
#include "ColorInternal.h"
#include "ColorTables.h"

#include <cfloat>
#include <cmath>

namespace lxcolor {

// Turns reflectances into densities, brightness or whiteness, and derives dot area, hue error and
// greyness from finished densities. A density is 2 - log10 of the weighted sum, so a sum of 100
// gives 0 and 10 gives 1; a sum that is not positive yields FLT_MAX and an error code.
// SpectrumToDensity collects four of these in a local record before copying them out. CalcDenHG
// and EvaluateDenFilter share one routine that ranks the colour densities above paper.
// SpectrumToIndex gets its whiteness input from SpectrumToColor.
int CalcRefSpectralToDensityOne(const float* reflectance, float* density, const float weights[36])
{
    float sum = 0.0f;
    for (int i = 0; i < 36; ++i) sum += weights[i] * reflectance[i];
    if (sum > 0.0f) {
        *density = 2.0f - std::log10(sum);
        return CALCOLOR_SUCCESS;
    }
    *density = FLT_MAX;
    return CALCOLOR_ERR_DENSITY;
}

int Cal_Brightness_ISO(const float* reflectance, double* brightness)
{
    // R457 from 380 nm (index 2 of the 360 nm based table).
    const double* f = TblBrightnessR457 + 2;
    double sw = 0.0, sum = 0.0;
    for (int i = 0; i < 36; ++i) {
        sum += f[i] * reflectance[i];
        sw += f[i];
    }
    *brightness = 100.0 * sum / sw;
    return 1;
}

// Returns 1 only for a known illuminant and a result within the limits of the formula. An unknown
// illuminant leaves out untouched; a result outside the limits is still written, with 0 returned.
int Cal_WI_ASTM_E313_96(const double Yxy[3], unsigned observer, unsigned illuminant, double out[2])
{
    static const double kWhite[3][2][2] = {
        {{0.3101, 0.3161}, {0.3104, 0.3191}},   // C
        {{0.3457, 0.3585}, {0.3477, 0.3595}},   // D50
        {{0.3127, 0.3290}, {0.3138, 0.3310}},   // D65
    };
    int row;
    switch (illuminant) {
    case ILLUMINANT_C: row = 0; break;
    case ILLUMINANT_D50: row = 1; break;
    case ILLUMINANT_D65: row = 2; break;
    default: return 0;
    }
    const unsigned obs = observer != 0 ? 1 : 0;
    const double xn = kWhite[row][obs][0], yn = kWhite[row][obs][1];
    const double Y = Yxy[0], x = Yxy[1], y = Yxy[2];
    // A sample with the white point's chromaticity has W = Y and T = 0. For D65, observer 0, Y =
    // 90, x = 0.3100, y = 0.3250: W = 90 + 2.16 + 6.8 = 98.96 and T = 2.7 - 2.6 = 0.1.
    const double W = Y + 800.0 * (xn - x) + 1700.0 * (yn - y);
    const double T = (obs == 0 ? 1000.0 : 900.0) * (xn - x) - 650.0 * (yn - y);
    out[0] = W;
    out[1] = T;
    return (W > 40.0 && W < 5.0 * Y - 280.0 && std::fabs(T) < 3.0) ? 1 : 0;
}

} // namespace lxcolor

using namespace lxcolor;

namespace {

// Sets of the weighting functions per status: blue, green, red.
const int kStatusSets[5][3] = {
    {6, 7, 8},
    {12, 13, 14},
    {3, 4, 5},
    {9, 10, 11},
    {15, 16, 17},
};

int CalculataDotArea(float* area, float tint, float paper, float solid, float n)
{
    if (std::fabs(n) < 1e-5f) {
        *area = 0.0f;
        return CALCOLOR_ERR_UNDEFINED;
    }
    // Tint and solid both level with paper count as full coverage. This has to precede the
    // equality test below, which would answer undefined for equal densities.
    if (std::fabs(tint - paper) < 1e-5f && std::fabs(solid - paper) < 1e-5f) {
        *area = 100.0f;
        return CALCOLOR_SUCCESS;
    }
    if (solid == paper) return CALCOLOR_ERR_UNDEFINED;
    // With n = 1, paper 0, tint 0.30 and solid 1.50 this is 100 * 0.4988 / 0.9684, about 51.5.
    const double a = (1.0 - std::pow(10.0, -(static_cast<double>(tint) - paper) / n)) * 100.0 /
                     (1.0 - std::pow(10.0, -(static_cast<double>(solid) - paper) / n));
    if (Unusable(a)) return CALCOLOR_ERR_UNDEFINED;
    *area = static_cast<float>(a);
    return CALCOLOR_SUCCESS;
}

int CalculataHewGreyness(float* hueError, float* greyness, eDENFILTERS* filters, const tDENSITY* sample,
                         const tDENSITY* paper)
{
    if (!hueError || !greyness || !sample || !paper) return CALCOLOR_ERR_ARGUMENT;
    const float read[6] = {sample->red, sample->green, sample->blue, paper->red, paper->green, paper->blue};
    if (!AllFinite(read, 6)) return CALCOLOR_ERR_ARGUMENT;
    // In double: the difference of two finite floats, and a hundred times
    // it, can lie beyond the float range; the ratios below never do.
    const double d[3] = {static_cast<double>(sample->red) - paper->red,
                         static_cast<double>(sample->green) - paper->green,
                         static_cast<double>(sample->blue) - paper->blue};
    // Order green and blue first (blue higher only when strictly higher),
    // then place red.
    int hiGB = d[DENFILTER_BLUE] > d[DENFILTER_GREEN] ? DENFILTER_BLUE : DENFILTER_GREEN;
    int loGB = hiGB == DENFILTER_BLUE ? DENFILTER_GREEN : DENFILTER_BLUE;
    // Receives the DENFILTER values from highest to lowest density; they double as indices into d,
    // which is filled red, green, blue. A red equal to either neighbour goes in the middle.
    int order[3];
    if (d[DENFILTER_RED] > d[hiGB]) {
        order[0] = DENFILTER_RED; order[1] = hiGB; order[2] = loGB;
    } else if (d[DENFILTER_RED] < d[loGB]) {
        order[0] = hiGB; order[1] = loGB; order[2] = DENFILTER_RED;
    } else {
        order[0] = hiGB; order[1] = DENFILTER_RED; order[2] = loGB;
    }
    const double H = d[order[0]], M = d[order[1]], L = d[order[2]];
    if (filters)
        for (int i = 0; i < 3; ++i) filters->filter[i] = static_cast<uint32_t>(order[i]);
    // For H = 1.0, M = 0.8, L = 0.2 greyness is 20 and hue error 75. Too small an H is taken as
    // fully grey and a negative L as no grey, which avoids a near-zero divisor and a negative
    // result.
    if (H < 0.001f) *greyness = 100.0f;
    else if (L < 0.0) *greyness = 0.0f;
    else *greyness = static_cast<float>(100.0 * L / H);
    // Three nearly equal densities get 100 in place of a division by almost zero.
    if (std::fabs(H - L) < 0.001f) *hueError = 100.0f;
    else *hueError = static_cast<float>(100.0 * (M - L) / (H - L));
    return CALCOLOR_SUCCESS;
}

} // namespace

extern "C" {

LXCOLOR_API int SpectrumToDensity(const float* reflectance, int count, tDENSITY* densities, int status)
{
    if (!reflectance || !densities || count != 36 || status < DENSITY_STATUS_T || status > DENSITY_STATUS_DIN)
        return CALCOLOR_ERR_ARGUMENT;
    const int* sets = kStatusSets[status];
    tDENSITY d;
    int result = CALCOLOR_SUCCESS;
    int code = CalcRefSpectralToDensityOne(reflectance, &d.visual, dDenWght[0]);
    // A failure does not stop the other channels: each is still computed, and the last failing
    // code is returned.
    if (code != CALCOLOR_SUCCESS) result = code;
    code = CalcRefSpectralToDensityOne(reflectance, &d.blue, dDenWght[sets[0]]);
    if (code != CALCOLOR_SUCCESS) result = code;
    code = CalcRefSpectralToDensityOne(reflectance, &d.green, dDenWght[sets[1]]);
    if (code != CALCOLOR_SUCCESS) result = code;
    code = CalcRefSpectralToDensityOne(reflectance, &d.red, dDenWght[sets[2]]);
    if (code != CALCOLOR_SUCCESS) result = code;
    // A NaN or an infinity in the reflectance makes every weighted sum NaN or
    // infinite, which leaves a density that is not finite or the code of a
    // non-positive sum: only then is the reflectance looked at, and such a
    // reflectance is refused with nothing written.
    const float values[4] = {d.red, d.green, d.blue, d.visual};
    // The code is tested as well because a failed density holds FLT_MAX, which is itself finite.
    if ((result != CALCOLOR_SUCCESS || !AllFinite(values, 4)) && !AllFinite(reflectance, count))
        return CALCOLOR_ERR_ARGUMENT;
    *densities = d;
    return result;
}

LXCOLOR_API int CalcDotArea(float* area, const tDENSITY* tint, const tDENSITY* paper, const tDENSITY* solid,
                            unsigned channel, float n)
{
    if (!area || !tint || !paper || !solid || channel > 3) return CALCOLOR_ERR_ARGUMENT;
    const float tintArr[4] = {tint->red, tint->green, tint->blue, tint->visual};
    const float paperArr[4] = {paper->red, paper->green, paper->blue, paper->visual};
    const float solidArr[4] = {solid->red, solid->green, solid->blue, solid->visual};
    // Only the chosen channel and n must be finite; the other densities in the records are not
    // checked.
    const float read[4] = {tintArr[channel], paperArr[channel], solidArr[channel], n};
    if (!AllFinite(read, 4)) return CALCOLOR_ERR_ARGUMENT;
    return CalculataDotArea(area, tintArr[channel], paperArr[channel], solidArr[channel], n);
}

LXCOLOR_API int CalcDenHG(float* hueError, float* greyness, const tDENSITY* sample, const tDENSITY* paper)
{
    if (!hueError || !greyness || !sample) return CALCOLOR_ERR_ARGUMENT;
    eDENFILTERS filters;
    return CalculataHewGreyness(hueError, greyness, &filters, sample, paper);
}

// Names the filter with the highest density above paper, or neutral from a greyness of 70 up.
// Without measurable density greyness is 100, so bare paper gives neutral.
LXCOLOR_API int EvaluateDenFilter(int* filter, const tDENSITY* sample, const tDENSITY* paper)
{
    if (!filter || !sample) return CALCOLOR_ERR_ARGUMENT;
    float hue, grey;
    eDENFILTERS filters;
    const int code = CalculataHewGreyness(&hue, &grey, &filters, sample, paper);
    if (code != CALCOLOR_SUCCESS) return code;
    *filter = grey >= 70.0f ? DENFILTER_NEUTRAL : static_cast<int>(filters.filter[0]);
    return CALCOLOR_SUCCESS;
}

LXCOLOR_API int SpectrumToIndex(const float* reflectance, int count, tINDEX* index, int kind)
{
    if (count != 36 || !reflectance || !index) return CALCOLOR_ERR_ARGUMENT;
    // A NaN or an infinity in the reflectance leaves the brightness or the
    // colour uncomputed: only then is the reflectance looked at.
    const auto failure = [&] {
        // Both arms must keep the enumeration type that the handler below names: a thrown int
        // would pass it and leave the function.
        return AllFinite(reflectance, count) ? CALCOLOR_ERR_INDEX_RANGE : CALCOLOR_ERR_ARGUMENT;
    };
    try {
        if (kind == INDEX_BRIGHTNESS_ISO || kind == INDEX_BRIGHTNESS_ISO2) {
            double brightness;
            Cal_Brightness_ISO(reflectance, &brightness);
            if (!std::isfinite(brightness)) throw failure();
            index->field1.brightness = static_cast<float>(brightness);
            return CALCOLOR_SUCCESS;
        }
        if (kind != INDEX_WHITENESS_E313) return CALCOLOR_ERR_ARGUMENT;
        tCOLOR color{};
        color.colorSpace = COLORSPACE_YXY;
        color.observer = index->field1.observer;
        color.illuminant = index->illuminant;
        if (SpectrumToColor(reflectance, count, &color) != CALCOLOR_SUCCESS) throw failure();
        // values holds x, y, Y here, while the whiteness formula takes Y first.
        const double yxy[3] = {color.values[2], color.values[0], color.values[1]};
        double wt[2];
        // Outside the limits whiteness and tint keep their former contents.
        if (!Cal_WI_ASTM_E313_96(yxy, color.observer, color.illuminant, wt)) throw CALCOLOR_ERR_INDEX_RANGE;
        index->whiteness = static_cast<float>(wt[0]);
        index->tint = static_cast<float>(wt[1]);
        return CALCOLOR_SUCCESS;
    } catch (eCALCOLOR_ERROR_TYPES code) {
        return code;
    }
}

} // extern "C"
