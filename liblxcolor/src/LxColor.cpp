// The exported interface of liblxcolor: colour values of a spectrum,
// conversions between colour spaces, colour temperature, tables, version.
#include "ColorInternal.h"
#include "ColorTables.h"

#include <cstring>

using namespace lxcolor;

namespace {

bool IsEmissive(uint32_t illuminant)
{
    return illuminant == ILLUMINANT_EMISSIVE || illuminant == ILLUMINANT_EMISSIVE2;
}

// The code of a spectrum whose tristimulus sums failed. A NaN or an infinity
// among its values makes every sum NaN or infinite, so a spectrum is looked
// at only once its sums have failed: such a spectrum is refused as an
// argument, a finite one has no colour (its values pass the float range).
int SpectrumFailure(const float* spectrum, int count)
{
    return AllFinite(spectrum, count) ? CALCOLOR_ERR_CALCULATION : CALCOLOR_ERR_ARGUMENT;
}

// The values a record of the colour space carries: R1..R15 after Ra for the
// rendering, the peak wavelength alone, three for every other space.
int CarriedValues(uint32_t colorSpace)
{
    if (colorSpace == COLORSPACE_RENDERING) return 16;
    if (colorSpace == COLORSPACE_PEAK) return 1;
    return 3;
}

int EmissiveColor(const float* spectrum, tCOLOR* color)
{
    tagXYZ xyz2, xyz10;
    if (irrad_spectrum_to_xyz(spectrum, 0, &xyz2) != 0 || irrad_spectrum_to_xyz(spectrum, 1, &xyz10) != 0)
        return SpectrumFailure(spectrum, 421);
    const tagXYZ& sel = color->observer != 0 ? xyz10 : xyz2;
    float* v = color->values;
    switch (color->colorSpace) {
    case COLORSPACE_XYZ:
    case COLORSPACE_TCP_FORMULA:
    case COLORSPACE_EVXY:
    case COLORSPACE_LVUV:
    case COLORSPACE_TCP_JIS:
        return XYZ2RadColor(xyz2, xyz10, color);
    case COLORSPACE_DOMINANT: {
        v[0] = v[1] = v[2] = CALCOLOR_NO_VALUE;
        tagYxy yxy;
        const int code = CalcXYZToYxy(sel, &yxy);
        if (code != CALCOLOR_SUCCESS) return code;
        v[0] = static_cast<float>(xyz2.Y);
        const double arr[3] = {yxy.Y, yxy.x, yxy.y};
        return Cal_DominantWL(arr, color);
    }
    case COLORSPACE_RENDERING: {
        for (int i = 0; i < 16; ++i) v[i] = CALCOLOR_NO_VALUE;
        tCOLOR tcp = *color;
        tcp.colorSpace = COLORSPACE_TCP_JIS;
        const int code = XYZ2RadColor(xyz2, xyz10, &tcp);
        if (code != CALCOLOR_SUCCESS) return code;
        double light[421];
        for (int i = 0; i < 421; ++i) light[i] = spectrum[i];
        const double T = tcp.values[1];
        double sum = 0.0;
        for (int i = 1; i <= 15; ++i) {
            double ri = 0.0;
            Cal_Rendering(i, static_cast<int>(color->observer), light, T, ri);
            v[i] = static_cast<float>(ri);
            if (i <= 8) sum += v[i];
        }
        v[0] = static_cast<float>(sum * 0.125);
        return CALCOLOR_SUCCESS;
    }
    case COLORSPACE_PEAK:
        return CalcPeakWavelength(spectrum, color);
    case COLORSPACE_SCOTOPIC: {
        v[0] = static_cast<float>(xyz2.Y);
        return CalcScotopicLux(spectrum, &v[1], &v[2]);
    }
    default:
        // L*a*b*, L*C*h, Yxy, Hunter Lab and the reserved space need a
        // tabulated illuminant; the emissive path does not compute them.
        return CALCOLOR_ERR_ARGUMENT;
    }
}

} // namespace

extern "C" {

LXCOLOR_API int SpectrumToColor(const float* spectrum, int count, tCOLOR* color)
{
    if (!spectrum || !color) return CALCOLOR_ERR_ARGUMENT;
    if (color->observer > OBSERVER_10) return CALCOLOR_ERR_ARGUMENT;
    if (IsEmissive(color->illuminant)) {
        if (count != 421) return CALCOLOR_ERR_ARGUMENT;
        return EmissiveColor(spectrum, color);
    }
    const double (*weights)[43] = nullptr;
    const double* white = nullptr;
    if (!WeightTable(color->illuminant, color->observer, &weights, &white)) return CALCOLOR_ERR_CALCULATION;
    // The user illuminant is reserved and never defined: its zero white
    // point would give non-finite values.
    if (!(white[1] > ZERO)) return CALCOLOR_ERR_CALCULATION;
    if (count != 36) return CALCOLOR_ERR_ARGUMENT;
    tagXYZ xyz;
    if (!CalcRefSpectralToXYZ(spectrum, count, weights, &xyz)) return SpectrumFailure(spectrum, count);
    return XYZ2RefColor(xyz, tagXYZ{white[0], white[1], white[2]}, color);
}

LXCOLOR_API int ConvertColor(const tCOLOR* from, tCOLOR* to)
{
    if (!from || !to) return CALCOLOR_ERR_ARGUMENT;
    if (from->observer != to->observer || from->illuminant != to->illuminant) return CALCOLOR_ERR_ARGUMENT;
    if (from->observer > OBSERVER_10) return CALCOLOR_ERR_ARGUMENT;
    // A NaN or an infinity among the values read has no colour in any space:
    // refused before anything is written.
    if (from->colorSpace == to->colorSpace) {
        if (!AllFinite(from->values, CarriedValues(from->colorSpace))) return CALCOLOR_ERR_ARGUMENT;
        std::memmove(to, from, sizeof(tCOLOR));
        return CALCOLOR_SUCCESS;
    }
    const float* v = from->values;
    if (IsEmissive(from->illuminant)) {
        if (from->colorSpace == COLORSPACE_TCP_FORMULA) return CALCOLOR_ERR_INDEX_RANGE;
        if (from->colorSpace != COLORSPACE_YXY && from->colorSpace != COLORSPACE_XYZ) return CALCOLOR_ERR_NOT_SUPPORTED;
        if (from->observer != OBSERVER_2) return CALCOLOR_ERR_INDEX_RANGE;
        if (!AllFinite(v, 3)) return CALCOLOR_ERR_ARGUMENT;
        double xyz[3] = {v[0], v[1], v[2]};
        if (from->colorSpace == COLORSPACE_YXY) {
            const double yxy[3] = {v[2], v[0], v[1]};
            if (!YxyToXYZ(yxy, xyz)) return CALCOLOR_ERR_CALCULATION;
        }
        const tagXYZ t{xyz[0], xyz[1], xyz[2]};
        tCOLOR out = *to;
        const int code = XYZ2RadColor(t, t, &out);
        if (code == CALCOLOR_ERR_ARGUMENT) return code;  // nothing computed for that space
        *to = out;
        return code;
    }
    const double (*weights)[43] = nullptr;
    const double* white = nullptr;
    if (!WeightTable(from->illuminant, from->observer, &weights, &white) || !(white[1] > ZERO))
        return CALCOLOR_ERR_CALCULATION;
    if (from->colorSpace > COLORSPACE_HUNTERLAB) return CALCOLOR_ERR_NOT_SUPPORTED;
    if (!AllFinite(v, 3)) return CALCOLOR_ERR_ARGUMENT;
    double xyz[3] = {v[0], v[1], v[2]};
    switch (from->colorSpace) {
    case COLORSPACE_LAB: {
        const double lab[3] = {v[0], v[1], v[2]};
        LabToXYZ(lab, xyz, white);
        break;
    }
    case COLORSPACE_LCH: {
        const double lch[3] = {v[0], v[1], v[2]};
        double lab[3];
        LCHToLab(lch, lab);
        LabToXYZ(lab, xyz, white);
        break;
    }
    case COLORSPACE_XYZ:
        break;
    case COLORSPACE_YXY: {
        const double yxy[3] = {v[2], v[0], v[1]};
        if (!YxyToXYZ(yxy, xyz)) return CALCOLOR_ERR_CALCULATION;
        break;
    }
    case COLORSPACE_HUNTERLAB: {
        const double hlab[3] = {v[0], v[1], v[2]};
        if (!HLabToXYZ(hlab, xyz, white)) return CALCOLOR_ERR_CALCULATION;
        break;
    }
    }
    return XYZ2RefColor(tagXYZ{xyz[0], xyz[1], xyz[2]}, tagXYZ{white[0], white[1], white[2]}, to);
}

LXCOLOR_API int CalcXYZ02_ToTduv(float* out, const double* xyz)
{
    if (!out || !xyz || !AllFinite(xyz, 3)) return CALCOLOR_ERR_ARGUMENT;
    return TcpFormula02(out, tagXYZ{xyz[0], xyz[1], xyz[2]});
}

LXCOLOR_API int CalcXYZ10_ToTduv(float* out, const double* xyz)
{
    if (!out || !xyz || !AllFinite(xyz, 3)) return CALCOLOR_ERR_ARGUMENT;
    return TcpFormula10(out, tagXYZ{xyz[0], xyz[1], xyz[2]});
}

LXCOLOR_API int CalcXYZ_ToTJISduv(int observer, float* out, const double* Yxy)
{
    if (!out || !Yxy || !AllFinite(Yxy, 3)) return CALCOLOR_ERR_ARGUMENT;
    return TcpJis(observer, out, tagYxy{Yxy[0], Yxy[1], Yxy[2]});
}

LXCOLOR_API int GetCalColorVersion(tCALCOLOR_VERSION* version)
{
    if (!version) return CALCOLOR_ERR_ARGUMENT;
    version->major = 1;
    version->minor = 21;
    version->third = 1;
    return CALCOLOR_SUCCESS;
}

LXCOLOR_API int GetIlluminantTable(const tILLUMINANT** table, int* count)
{
    if (!table || !count) return CALCOLOR_ERR_ARGUMENT;
    *table = TBL_ILLUMINANT;
    *count = kIlluminantRows;
    return CALCOLOR_SUCCESS;
}

LXCOLOR_API int GetUserIlluminant(tILLUMINANT* illuminant)
{
    if (!illuminant) return CALCOLOR_ERR_ARGUMENT;
    if (illuminant->identifier != ILLUMINANT_USER) return CALCOLOR_ERR_NOT_SUPPORTED;
    std::memcpy(illuminant->value, TBL_ILLUMINANT[14].value, sizeof(illuminant->value));
    return CALCOLOR_SUCCESS;
}

LXCOLOR_API int GetWeightFunction(int illuminant, int observer, const void** weights, const double** whitePoint)
{
    if (!weights) return 0;
    const unsigned ill = static_cast<unsigned>(illuminant), obs = static_cast<unsigned>(observer);
    if (obs > 1) return 0;
    if (IsEmissive(ill)) {
        *weights = CmfTable(obs);
        return 1;
    }
    const double (*table)[43] = nullptr;
    const double* white = nullptr;
    if (!WeightTable(ill, obs, &table, &white)) return 0;
    *weights = table;
    if (whitePoint) *whitePoint = white;
    return 1;
}

LXCOLOR_API int GetVisionScotopic(const void** table)
{
    if (!table) return 0;
    *table = TblScotopic;
    return 1;
}

} // extern "C"
