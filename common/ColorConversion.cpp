/*
 * Converts colours held in caller-owned float arrays, with XYZ as the junction: sRGB and L*a*b*
 * reach each other only through it, while CMYK is computed from and to sRGB alone. An ink tint is
 * mixed with the paper white in L*a*b*, brought to sRGB, and several inks are then multiplied
 * together. ConvertColorSpaceData and CreateColor sit on top and pick a path by colour space
 * number. Nothing is kept between calls but the paper white. Array lengths are not checked, so the
 * caller must provide enough room.
 */
#include "ColorConversion.h"

#include <algorithm>
#include <cmath>

namespace {

// D50 reference white of the L*a*b* side.
constexpr double WHITE_X = 0.96422;
constexpr double WHITE_Z = 0.82521;

// The cube root and the straight line meet here: both give about 0.2069 at 0.008856. Change one
// constant alone and LabF gets a step, and LabFInverse no longer undoes it.
constexpr double LAB_EPSILON = 0.008856;
constexpr double LAB_KAPPA = 7.787;

double Linearise(double c)
{
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Compand(double v)
{
    // Negative values from colours outside sRGB take the linear branch, so pow never gets a
    // negative base, which would yield NaN.
    return v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 0.4166666666666667) - 0.055;
}

// A companded channel as 0..255 with two decimals.
float ToChannel(double c)
{
    if (c < 0.0)
        return 0.0f;
    if (c > 1.0)
        return 255.0f;
    return static_cast<float>(std::floor(255.0 * c * 100.0 + 0.5) / 100.0);
}

double LabF(double t)
{
    return t > LAB_EPSILON ? std::cbrt(t) : LAB_KAPPA * t + 16.0 / 116.0;
}

double LabFInverse(double u)
{
    // The cube is tested, not u, so the same threshold picks the branch that LabF took.
    const double cube = u * u * u;
    return cube > LAB_EPSILON ? cube : (u - 16.0 / 116.0) / LAB_KAPPA;
}

// A percentage of 0..1 kept with two decimals.
float Percent(double value)
{
    return static_cast<float>(std::trunc(value * 10000.0 + 0.5) / 100.0);
}

double Unit(float value, double scale)
{
    // QColor's float setters expect 0..1, so stray values are clamped first.
    return std::clamp(static_cast<double>(value) / scale, 0.0, 1.0);
}

} // namespace

void CalculateSRGBtoXYZ(float* xyz, const float* rgb)
{
    if (xyz == nullptr || rgb == nullptr)
        return;
    // All inputs are read before the first write, so xyz and rgb may be the same array.
    const double r = Linearise(rgb[0] / 255.0);
    const double g = Linearise(rgb[1] / 255.0);
    const double b = Linearise(rgb[2] / 255.0);
    xyz[0] = static_cast<float>((0.4124564 * r + 0.3575761 * g + 0.1804375 * b) * 100.0);
    xyz[1] = static_cast<float>((0.2126729 * r + 0.7151522 * g + 0.072175 * b) * 100.0);
    xyz[2] = static_cast<float>((0.0193339 * r + 0.119192 * g + 0.9503041 * b) * 100.0);
}

void CalculateXYZtoSRGB(float* rgb, const float* xyz)
{
    if (rgb == nullptr || xyz == nullptr)
        return;
    const double x = xyz[0] / 100.0;
    const double y = xyz[1] / 100.0;
    const double z = xyz[2] / 100.0;
    // Colours outside sRGB come out below 0 or above 1 here; ToChannel clips them, so they do not
    // survive a round trip.
    const double r = 3.2404542 * x - 1.5371385 * y - 0.4985314 * z;
    const double g = -0.969266 * x + 1.8760108 * y + 0.041556 * z;
    const double b = 0.0556434 * x - 0.2040259 * y + 1.0572252 * z;
    rgb[0] = ToChannel(Compand(r));
    rgb[1] = ToChannel(Compand(g));
    rgb[2] = ToChannel(Compand(b));
}

void CalculateXYZtoLAB(float* lab, const float* xyz)
{
    if (lab == nullptr || xyz == nullptr)
        return;
    const double fx = LabF(xyz[0] / WHITE_X / 100.0);
    const double fy = LabF(xyz[1] / 100.0);
    const double fz = LabF(xyz[2] / WHITE_Z / 100.0);
    lab[0] = static_cast<float>(116.0 * fy - 16.0);
    lab[1] = static_cast<float>(500.0 * (fx - fy));
    lab[2] = static_cast<float>(200.0 * (fy - fz));
}

void CalculateLABtoXYZ(float* xyz, const float* lab)
{
    if (xyz == nullptr || lab == nullptr)
        return;
    // Undoes CalculateXYZtoLAB: L* 50 gives p = 66 / 116 = 0.569, whose cube 0.184 becomes Y 18.4.
    const double p = (lab[0] + 16.0) / 116.0;
    const double q = p + lab[1] / 500.0;
    const double r = p - lab[2] / 200.0;
    xyz[0] = static_cast<float>(LabFInverse(q) * WHITE_X * 100.0);
    xyz[1] = static_cast<float>(LabFInverse(p) * 100.0);
    xyz[2] = static_cast<float>(LabFInverse(r) * WHITE_Z * 100.0);
}

void CalculateSRGBtoLAB(float* lab, const float* rgb)
{
    if (lab == nullptr)
        return;
    // The zeros matter: with a null rgb the next call writes nothing, and XYZ 0, 0, 0 becomes L*
    // 0.
    float xyz[3] = { 0.0f, 0.0f, 0.0f };
    CalculateSRGBtoXYZ(xyz, rgb);
    CalculateXYZtoLAB(lab, xyz);
}

void CalculateLABtoSRGB(float* rgb, const float* lab)
{
    if (rgb == nullptr)
        return;
    float xyz[3] = { 0.0f, 0.0f, 0.0f };
    CalculateLABtoXYZ(xyz, lab);
    CalculateXYZtoSRGB(rgb, xyz);
}

void CalculateSRGBtoCMYK(float* cmyk, const float* rgb)
{
    if (cmyk == nullptr || rgb == nullptr)
        return;
    const double r = rgb[0] / 255.0;
    const double g = rgb[1] / 255.0;
    const double b = rgb[2] / 255.0;
    // Black is what the brightest channel lacks. For 127.5, 63.75, 0 k is 0.5, and the rest is
    // scaled by the remaining 0.5 to C 0, M 50, Y 100, K 50.
    const float k = static_cast<float>(std::min({ 1.0 - r, 1.0 - g, 1.0 - b }));
    const double white = 1.0 - k;
    // Black, and the colours (negative channels) that leave no white to
    // divide by, carry no C, M and Y.
    if ((rgb[0] == 0.0f && rgb[1] == 0.0f && rgb[2] == 0.0f) || white <= 0.0) {
        cmyk[0] = cmyk[1] = cmyk[2] = 0.0f;
    } else {
        cmyk[0] = Percent((1.0 - r - k) / white);
        cmyk[1] = Percent((1.0 - g - k) / white);
        cmyk[2] = Percent((1.0 - b - k) / white);
    }
    cmyk[3] = Percent(k);
}

void CalculateCMYKtoSRGB(float* rgb, const float* cmyk)
{
    if (rgb == nullptr || cmyk == nullptr)
        return;
    const double k = cmyk[3];
    for (int i = 0; i < 3; ++i) {
        // Black covers its share first and the ink covers part of what is left: C 50 with K 50
        // gives 50 * 50 / 100 + 50 = 75, hence a red of 25 * 255 / 100 = 63.75.
        const double coverage = cmyk[i] * (100.0 - k) / 100.0 + k;
        rgb[i] = coverage > 100.0 ? 0.0f
                                  : static_cast<float>(std::trunc((100.0 - coverage) * 255.0 + 0.5) / 100.0);
    }
}

void CalculateTONEtoSRGB(float* rgb, float tint, const tSetting::Channel& channel)
{
    if (rgb == nullptr)
        return;
    // The white of the paper: sRGB white in L*a*b*.
    static const struct PaperWhite
    {
        float lab[3];
        PaperWhite()
        {
            const float paper[3] = { 255.0f, 255.0f, 255.0f };
            CalculateSRGBtoLAB(lab, paper);
        }
    } paperWhite;
    const float* white = paperWhite.lab;
    // Channel values are stored in hundredths: 5000 counts as 50.00. At tint 50 that mixes with
    // white's 100 to 75. The tint is not clamped, so above 100 it runs past the full ink.
    const double full[3] = { channel.L / 100.0, channel.A / 100.0, channel.B / 100.0 };
    float lab[3];
    for (int i = 0; i < 3; ++i)
        lab[i] = static_cast<float>(white[i] + (full[i] - white[i]) * tint / 100.0);
    CalculateLABtoSRGB(rgb, lab);
}

void CalculateTONEtoSRGB(float* rgb, unsigned colourSpace, const float* tints,
                         const QList<tSetting::Channel>& channels)
{
    if (rgb == nullptr)
        return;
    double mix[3] = { 255.0, 255.0, 255.0 };
    if (tints != nullptr) {
        // The cap bounds the reads of tints whatever colourSpace holds; space 3 asks for 5 inks.
        const int inks = static_cast<int>(std::min<unsigned>(colourSpace + 2u, PATCH_COLOR_VALUE_MAX));
        for (int i = 0; i < inks && i < channels.size(); ++i) {
            float ink[3];
            CalculateTONEtoSRGB(ink, tints[i], channels.at(i));
            // Each ink acts as a filter on the light left by the others: two inks of 127.5 leave
            // 255 * 0.5 * 0.5 = 63.75. With no inks the result stays white.
            for (int c = 0; c < 3; ++c)
                mix[c] *= ink[c] / 255.0;
        }
    }
    for (int c = 0; c < 3; ++c)
        rgb[c] = static_cast<float>(mix[c]);
}

void ConvertColorSpaceData(float* out, unsigned colourSpace, const float* xyz, float fill)
{
    if (out == nullptr)
        return;
    switch (colourSpace) {
    case 1:
        if (xyz != nullptr)
            CalculateXYZtoSRGB(out, xyz);
        break;
    case 2:
        if (xyz != nullptr) {
            float rgb[3];
            // CMYK is derived from the clamped, rounded sRGB values, so it can only describe
            // colours inside sRGB.
            CalculateXYZtoSRGB(rgb, xyz);
            CalculateSRGBtoCMYK(out, rgb);
        }
        break;
    case 3:
    case 4:
    case 5:
    case 6:
        // The measured XYZ is not used here; out must hold 5 to 8 floats.
        std::fill(out, out + colourSpace + 2, fill);
        break;
    default:
        break;
    }
}

QColor CreateColor(const tChartDefinitionData::PatchColor& patch, const QList<tSetting::Channel>& channels)
{
    const float* v = patch.ColorValue;
    // This white is what an unknown colour space returns.
    QColor colour(Qt::white);
    switch (patch.ColorSpace) {
    case 1:
        colour.setRgbF(Unit(v[0], 255.0), Unit(v[1], 255.0), Unit(v[2], 255.0));
        break;
    case 2:
        colour.setCmykF(Unit(v[0], 100.0), Unit(v[1], 100.0), Unit(v[2], 100.0), Unit(v[3], 100.0));
        break;
    case 3:
    case 4:
    case 5:
    case 6: {
        float rgb[3];
        CalculateTONEtoSRGB(rgb, static_cast<unsigned>(patch.ColorSpace), v, channels);
        colour.setRgbF(Unit(rgb[0], 255.0), Unit(rgb[1], 255.0), Unit(rgb[2], 255.0));
        break;
    }
    default:
        break;
    }
    return colour;
}
