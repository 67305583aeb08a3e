// Tristimulus values of reflective and emissive spectra and the colour
// spaces derived from them.
#include "ColorInternal.h"
#include "ColorTables.h"

#include <cfloat>
#include <cmath>

namespace lxcolor {

namespace {

// Turns spectra into X, Y, Z by weighted sums and carries those on to the colour space a caller
// asks for. Reflectances are summed against a table such as WeightTable hands out, emissive
// spectra against one from CmfTable; XYZ2RefColor and XYZ2RadColor then choose the conversion by
// colorSpace and store single-precision results in the record. A smaller group converts back
// towards X, Y, Z. Results read differently from function to function: many return 1 for success,
// irrad_spectrum_to_xyz returns 0 for it, and others return a CALCOLOR code.
void ClampAbsent(tagXYZ& xyz)
{
    // The test is negated so that NaN, which fails the comparison, becomes 0 along with values
    // below ZERO.
    if (!(xyz.X >= ZERO)) xyz.X = 0.0;
    if (!(xyz.Y >= ZERO)) xyz.Y = 0.0;
    if (!(xyz.Z >= ZERO)) xyz.Z = 0.0;
}

// Cube root above the limit, a straight line below it. The line is 7.787 * t + 16 / 116, so at t =
// 0.008856 both branches give about 0.2069 and the curve stays continuous.
double LabF(double t)
{
    return t > 0.008856 ? std::cbrt(t) : (7.787 * 116.0 * t + 16.0) / 116.0;
}

} // namespace

// Negative normal numbers pass, so a caller that needs a positive value must test the sign itself.
bool Unusable(double v)
{
    const int c = std::fpclassify(v);
    return c == FP_ZERO || c == FP_SUBNORMAL || c == FP_INFINITE || c == FP_NAN;
}

// Without an early exit the loop stays branch-free, so the scan of a 421-value
// spectrum costs next to nothing beside its tristimulus sums.
bool AllFinite(const float* values, int count)
{
    // NaN fails the comparison and an infinity exceeds FLT_MAX, so either clears the flag for
    // good; an empty array counts as finite.
    bool finite = true;
    for (int i = 0; i < count; ++i) finite &= std::fabs(values[i]) <= FLT_MAX;
    return finite;
}

bool AllFinite(const double* values, int count)
{
    bool finite = true;
    for (int i = 0; i < count; ++i) finite &= std::fabs(values[i]) <= DBL_MAX;
    return finite;
}

// On false neither output is written. The pointers handed back lead into the tables themselves, so
// the caller must not free them.
bool WeightTable(unsigned illuminant, unsigned observer, const double (**weights)[43], const double** white)
{
    if (observer > 1) return false;
    int index;
    // Up to F12 the illuminant's number is the table row, so renumbering those enumerators would
    // silently select other weights.
    if (illuminant <= ILLUMINANT_F12) index = static_cast<int>(illuminant);
    else if (illuminant == ILLUMINANT_USER) index = kWeightUser;
    else if (illuminant == ILLUMINANT_A_UVCUT) index = kWeightUvCut;
    else return false;
    *weights = TblWeight[index][observer];
    if (white) *white = TblWhitePoint[index][observer];
    return true;
}

const double (*CmfTable(unsigned observer))[421]
{
    if (observer == 0) return TblCmf02;
    if (observer == 1) return TblCmf10;
    return nullptr;
}

// The 36 reflectances cover 380..730 nm at 10 nm and the 43 weights 360..780 nm, so column 20 (560
// nm) reads reflectance[18]. On 0 nothing is written to out.
int CalcRefSpectralToXYZ(const float* reflectance, int count, const double weights[3][43], tagXYZ* out)
{
    if (count != 36 || !reflectance || !weights || !out) return 0;
    double sum[3] = {0.0, 0.0, 0.0};
    for (int col = 0; col < 43; ++col) {
        // 360 and 370 nm take the 380 nm value, 740..780 nm the 730 nm value.
        const int i = col < 2 ? 0 : (col > 37 ? 35 : col - 2);
        const double r = reflectance[i];
        sum[0] += weights[0][col] * r;
        sum[1] += weights[1][col] * r;
        sum[2] += weights[2][col] * r;
    }
    // A reflectance holding NaN or infinity has no colour.
    if (!std::isfinite(sum[0]) || !std::isfinite(sum[1]) || !std::isfinite(sum[2])) return 0;
    // Clamping has to follow the finite test: minus infinity would otherwise turn into a plausible
    // 0.
    out->X = sum[0] < ZERO ? 0.0 : sum[0];
    out->Y = sum[1] < ZERO ? 0.0 : sum[1];
    out->Z = sum[2] < ZERO ? 0.0 : sum[2];
    return 1;
}

int CalcRadSpectralToXYZ(const float* spectrum, int count, const double cmf[3][421], tagXYZ* out)
{
    if (count != 421 || !spectrum || !cmf || !out) return 0;
    double sum[3] = {0.0, 0.0, 0.0};
    for (int i = 0; i < 421; ++i) {
        const double s = spectrum[i];
        sum[0] += s * cmf[0][i];
        sum[1] += s * cmf[1][i];
        sum[2] += s * cmf[2][i];
    }
    double scaled[3];
    for (int k = 0; k < 3; ++k) {
        // The product is rounded to single precision and widened again. The unscaled sum is tested
        // below as well, because minus infinity is clamped to 0 here and would pass as a result.
        scaled[k] = sum[k] < ZERO ? 0.0 : static_cast<double>(static_cast<float>(683.0 * sum[k]));
        // NaN or infinity in the spectrum, or beyond float range: no colour.
        if (!std::isfinite(sum[k]) || !std::isfinite(scaled[k])) return 0;
    }
    // Stored only after all three components have passed, so a failure leaves the caller's values
    // alone.
    out->X = scaled[0];
    out->Y = scaled[1];
    out->Z = scaled[2];
    return 1;
}

// Turns the result round: 0 is success, 1 an unknown observer or a failed sum. No length is
// passed, so spectrum must hold 421 values.
int irrad_spectrum_to_xyz(const float* spectrum, unsigned observer, tagXYZ* out)
{
    const double (*cmf)[421] = CmfTable(observer);
    if (!cmf) return 1;
    return CalcRadSpectralToXYZ(spectrum, 421, cmf, out) ? 0 : 1;
}

int CalcXYZToLab(tagXYZ sample, tagLab* out, const tagXYZ* white)
{
    ClampAbsent(sample);
    if (!out || !white) return 0;
    // A white point without a positive component (the undefined user
    // illuminant) would give non-finite values: refuse it.
    if (!(white->X > ZERO && white->Y > ZERO && white->Z > ZERO)) return 0;
    const double qx = sample.X / white->X, qy = sample.Y / white->Y, qz = sample.Z / white->Z;
    const double fx = LabF(qx), fy = LabF(qy), fz = LabF(qz);
    // Below the limit L is a line through 0: at qy = 0.008856 both forms give about 8.0, and qy =
    // 0 gives exactly 0.
    out->L = qy > 0.008856 ? 116.0 * fy - 16.0 : 903.29 * qy;
    out->a = 500.0 * (fx - fy);
    out->b = 200.0 * (fy - fz);
    return 1;
}

tagLCh LabPolar(const tagLab& lab)
{
    tagLCh out{lab.L, std::sqrt(lab.a * lab.a + lab.b * lab.b), 0.0};
    // For a neutral colour the angle would be rounding noise, so the hue stays 0.
    if (std::fabs(lab.a) < ZERO && std::fabs(lab.b) < ZERO) return out;
    out.h = std::atan2(lab.b, lab.a) * 57.29577951308232;
    // atan2 answers in -180..180 degrees: a = 0, b = -10 gives -90, which becomes 270.
    if (out.h < 0.0) out.h += 360.0;
    return out;
}

int CalcLabToLCh(tagLab lab, tagLCh* out)
{
    if (!out) return 0;
    // A converted black has neither chroma nor hue.
    if (lab.L < ZERO) {
        out->L = out->C = out->h = 0.0;
        return 1;
    }
    *out = LabPolar(lab);
    return 1;
}

int CalcXYZToYxy(tagXYZ xyz, tagYxy* out)
{
    ClampAbsent(xyz);
    if (!out) return CALCOLOR_ERR_ARGUMENT;
    const double s = xyz.X + xyz.Y + xyz.Z;
    // With a sum of about 0 the ratios x and y have no meaning. out is left unwritten here,
    // whereas CalcXYZToLvuvD fills it with zeros.
    if (s == 0.0 || std::fabs(s) < ZERO) return CALCOLOR_ERR_UNDEFINED;
    out->Y = xyz.Y;
    out->x = xyz.X / s;
    out->y = xyz.Y / s;
    return CALCOLOR_SUCCESS;
}

int CalcXYZToLvuvD(tagXYZ xyz, double out[3])
{
    ClampAbsent(xyz);
    if (!out) return CALCOLOR_ERR_ARGUMENT;
    const double d = xyz.X + 15.0 * xyz.Y + 3.0 * xyz.Z;
    int code;
    if (d == 0.0) {
        out[0] = out[1] = out[2] = 0.0;
        code = CALCOLOR_ERR_UNDEFINED;
    } else {
        out[0] = xyz.Y;
        out[1] = 4.0 * xyz.X / d;
        out[2] = 9.0 * xyz.Y / d;
        code = CALCOLOR_SUCCESS;
    }
    // Reports the range fault without erasing the values: X = 10, Y = Z = 0 gives d = 10 and
    // out[1] = 4. The zeros of the undefined case pass this test and keep their own code.
    if (out[1] < -1.0 || out[1] > 1.0 || out[2] < -1.0 || out[2] > 1.0) code = CALCOLOR_ERR_CALCULATION;
    return code;
}

int Cal_HLab(const double xyz[3], double out[3], const double white[3])
{
    if (white[0] < ZERO || white[1] < ZERO || white[2] < ZERO) return 0;
    const double qx = xyz[0] / white[0], qy = xyz[1] / white[1], qz = xyz[2] / white[2];
    // qy is the divisor under both roots below, so black has no Hunter a and b and is refused.
    if (qy < ZERO) return 0;
    out[0] = 100.0 * std::sqrt(qy);
    out[1] = 175.0 * std::sqrt(0.0102 * white[0] / qy) * (qx - qy);
    out[2] = 70.0 * std::sqrt(0.00847 * white[2] / qy) * (qy - qz);
    return 1;
}

// color must not be null. A failing conversion leaves the values as they were, except in the Yxy
// case, which writes before it tests.
int XYZ2RefColor(tagXYZ sample, tagXYZ white, tCOLOR* color)
{
    float* v = color->values;
    switch (color->colorSpace) {
    case COLORSPACE_LAB: {
        tagLab lab;
        if (!CalcXYZToLab(sample, &lab, &white)) return CALCOLOR_ERR_COLOR_SPACE;
        v[0] = static_cast<float>(lab.L);
        v[1] = static_cast<float>(lab.a);
        v[2] = static_cast<float>(lab.b);
        return CALCOLOR_SUCCESS;
    }
    case COLORSPACE_LCH: {
        tagLab lab;
        tagLCh lch;
        if (!CalcXYZToLab(sample, &lab, &white) || !CalcLabToLCh(lab, &lch)) return CALCOLOR_ERR_COLOR_SPACE;
        v[0] = static_cast<float>(lch.L);
        v[1] = static_cast<float>(lch.C);
        v[2] = static_cast<float>(lch.h);
        return CALCOLOR_SUCCESS;
    }
    case COLORSPACE_XYZ:
        // X, Y, Z go out as they came, negative values included; only the derived spaces clamp.
        v[0] = static_cast<float>(sample.X);
        v[1] = static_cast<float>(sample.Y);
        v[2] = static_cast<float>(sample.Z);
        return CALCOLOR_SUCCESS;
    case COLORSPACE_YXY: {
        ClampAbsent(sample);
        const double s = sample.X + sample.Y + sample.Z;
        // Placeholders go in first and Y is stored before the test, so a black sample returns an
        // error but still carries its Y. The order is x, y, Y, not the Y, x, y of YxyToXYZ.
        v[0] = v[1] = CALCOLOR_NO_VALUE;
        v[2] = static_cast<float>(sample.Y);
        if (s == 0.0 || std::fabs(s) < ZERO) return CALCOLOR_ERR_COLOR_SPACE;
        v[0] = static_cast<float>(sample.X / s);
        v[1] = static_cast<float>(sample.Y / s);
        return CALCOLOR_SUCCESS;
    }
    case COLORSPACE_HUNTERLAB: {
        const double xyz[3] = {sample.X, sample.Y, sample.Z};
        const double wp[3] = {white.X, white.Y, white.Z};
        double out[3];
        if (!Cal_HLab(xyz, out, wp)) return CALCOLOR_ERR_COLOR_SPACE;
        v[0] = static_cast<float>(out[0]);
        v[1] = static_cast<float>(out[1]);
        v[2] = static_cast<float>(out[2]);
        return CALCOLOR_SUCCESS;
    }
    case COLORSPACE_RESERVED:
        return CALCOLOR_ERR_NOT_SUPPORTED;
    default:
        return CALCOLOR_ERR_ARGUMENT;
    }
}

int XYZ2RadColor(tagXYZ xyz2, tagXYZ xyz10, tCOLOR* color)
{
    const unsigned space = color->colorSpace;
    // Only 2 and 6 to 9 get through, and the refusal comes before anything is written to the
    // record.
    if (space < 2 || space > 9 || space == 3 || space == 4 || space == 5) return CALCOLOR_ERR_ARGUMENT;
    tagXYZ sel = color->observer != 0 ? xyz10 : xyz2;
    // Taken from xyz2 even when the observer selects xyz10, so this value does not change with the
    // observer.
    const float ev = static_cast<float>(xyz2.Y);
    float* v = color->values;
    switch (space) {
    case COLORSPACE_XYZ:
        v[0] = static_cast<float>(sel.X);
        v[1] = static_cast<float>(sel.Y);
        v[2] = static_cast<float>(sel.Z);
        return CALCOLOR_SUCCESS;
    case COLORSPACE_TCP_FORMULA: {
        v[0] = ev;
        v[1] = v[2] = CALCOLOR_NO_VALUE;
        float out[2];
        const int code = color->observer != 0 ? TcpFormula10(out, sel) : TcpFormula02(out, sel);
        if (code == CALCOLOR_SUCCESS) {
            v[1] = out[0];
            v[2] = out[1];
        }
        return code;
    }
    case COLORSPACE_EVXY: {
        v[2] = ev;
        v[0] = v[1] = CALCOLOR_NO_VALUE;
        ClampAbsent(sel);
        const double s = sel.X + sel.Y + sel.Z;
        if (s == 0.0 || std::fabs(s) < ZERO) return CALCOLOR_ERR_COLOR_SPACE;
        v[0] = static_cast<float>(sel.X / s);
        v[1] = static_cast<float>(sel.Y / s);
        return CALCOLOR_SUCCESS;
    }
    case COLORSPACE_LVUV: {
        v[0] = ev;
        v[1] = v[2] = CALCOLOR_NO_VALUE;
        double out[3];
        // out[0] goes unused: the record keeps ev, which can differ from the Y of sel.
        const int code = CalcXYZToLvuvD(sel, out);
        // u', v' outside -1..1 stay written and report 1.
        if (code == CALCOLOR_SUCCESS || code == CALCOLOR_ERR_CALCULATION) {
            v[1] = static_cast<float>(out[1]);
            v[2] = static_cast<float>(out[2]);
        }
        return code;
    }
    case COLORSPACE_TCP_JIS: {
        v[0] = ev;
        v[1] = v[2] = CALCOLOR_NO_VALUE;
        ClampAbsent(sel);
        const double s = sel.X + sel.Y + sel.Z;
        if (s == 0.0 || std::fabs(s) < ZERO) return CALCOLOR_ERR_COLOR_SPACE;
        const tagYxy yxy{sel.Y, sel.X / s, sel.Y / s};
        float out[2];
        const int code = TcpJis(static_cast<int>(color->observer), out, yxy);
        if (code == CALCOLOR_SUCCESS) {
            v[1] = out[0];
            v[2] = out[1];
        }
        return code;
    }
    default:
        return CALCOLOR_ERR_ARGUMENT;
    }
}

int YxyToXYZ(const double Yxy[3], double xyz[3])
{
    const double Y = Yxy[0], x = Yxy[1], y = Yxy[2];
    // y divides both results. With Y = 50, x = 0.25, y = 0.5 the outcome is X = 25 and Z = 25.
    if (y < ZERO) return 0;
    xyz[0] = x / y * Y;
    xyz[1] = Y;
    xyz[2] = (1.0 - x - y) / y * Y;
    return 1;
}

int LCHToLab(const double LCh[3], double Lab[3])
{
    // The hue arrives in degrees; the factor is pi / 180.
    const double h = LCh[2] * 0.017453292519943295;
    Lab[0] = LCh[0];
    Lab[1] = LCh[1] * std::cos(h);
    Lab[2] = LCh[1] * std::sin(h);
    return 1;
}

int LabToXYZ(const double Lab[3], double xyz[3], const double white[3])
{
    // Inverts CalcXYZToLab. One formula serves dark colours too, since 116 * 7.787 is about the
    // 903.29 used for L there. L = 50 gives fy = 0.569 and, cubed, Y = 0.184 of the white.
    const double fy = (Lab[0] + 16.0) / 116.0;
    const double f[3] = {Lab[1] / 500.0 + fy, fy, fy - Lab[2] / 200.0};
    for (int k = 0; k < 3; ++k) {
        const double t = f[k] > 0.2068927 ? f[k] * f[k] * f[k] : (f[k] - 0.13793103448275862) / 7.787;
        xyz[k] = t * white[k];
    }
    return 1;
}

int HLabToXYZ(const double HLab[3], double xyz[3], const double white[3])
{
    // white[1] needs no test because it only multiplies. The long factors below are 1 /
    // sqrt(0.0102) and 1 / sqrt(0.00847), undoing the roots of Cal_HLab.
    if (white[0] < ZERO || white[2] < ZERO) return 0;
    const double qy = (HLab[0] / 100.0) * (HLab[0] / 100.0);
    const double qx = qy + HLab[1] * std::sqrt(qy / white[0]) * 9.901475429766743 / 175.0;
    const double qz = qy - HLab[2] * std::sqrt(qy / white[2]) * 10.86571463031267 / 70.0;
    xyz[0] = qx * white[0];
    xyz[1] = qy * white[1];
    xyz[2] = qz * white[2];
    return 1;
}

int CalcPeakWavelength(const float* spectrum, tCOLOR* color)
{
    float peak = 0.0f;
    for (int i = 0; i < 421; ++i) {
        // Strictly greater, so the first of equal peaks wins; index 195 gives 555 nm. If no value
        // is above 0, values[0] keeps what the caller put there and success is still returned.
        if (spectrum[i] > peak) {
            peak = spectrum[i];
            color->values[0] = static_cast<float>(360 + i);
        }
    }
    return CALCOLOR_SUCCESS;
}

} // namespace lxcolor
