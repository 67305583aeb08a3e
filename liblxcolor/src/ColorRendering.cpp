// CIE 13.3 colour rendering indices (R15 with the JIS Z 8726 sample) and the
// scotopic quantities of a light source.
#include "ColorInternal.h"
#include "ColorTables.h"

#include <cfloat>
#include <cmath>

namespace lxcolor {

namespace {

// Rates how closely a light shows a sample's colour to the way a reference light shows it, and
// separately sums a spectrum into photopic and scotopic amounts. For one sample, the reference
// spectrum is built from the colour temperature; it and the test light then each pass through
// Cal_RadToXYZ twice, bare and seen through the sample's reflectance. Cal_XYZToWUV puts both
// results in one uniform space, adapting the test side to the reference white, and the distance
// between them lowers the index from 100. No state is kept between calls.
constexpr double kC2 = 1.4388e7;  // nm K

// Relative XYZ (Y of the light = 100) of a light given at the 81 points
// 380..780 nm (step 0) or as a 421-value 1 nm spectrum from 360 nm (step 1),
// optionally seen through a reflectance at the 81 points.
int Cal_RadToXYZ(const double spd[], const double* reflectance, double XYZ[3], int observer, int step)
{
    const double (*cmf)[421] = CmfTable(static_cast<unsigned>(observer));
    if (!cmf) return 1;
    double x = 0.0, y = 0.0, z = 0.0, yw = 0.0;
    for (int i = 0; i < 81; ++i) {
        const int c = 20 + 5 * i;  // 380 nm + 5 i in the 1 nm tables
        const double s = step == 0 ? spd[i] : spd[c];
        const double r = reflectance ? reflectance[i] : 1.0;
        x += s * r * cmf[0][c];
        y += s * r * cmf[1][c];
        z += s * r * cmf[2][c];
        yw += s * cmf[1][c];
    }
    // With a reflectance the divisor is the Y of the bare light, so a flat reflectance of 0.5
    // gives Y = 50; without one the light is its own divisor and Y is 100.
    const double norm = reflectance ? yw : y;
    XYZ[0] = 100.0 * x / norm;
    XYZ[1] = 100.0 * y / norm;
    XYZ[2] = 100.0 * z / norm;
    return 0;
}

int Cal_Wuv(const double XYZ[3], double Wuv[3])
{
    const double d = XYZ[0] + 15.0 * XYZ[1] + 3.0 * XYZ[2];
    Wuv[0] = 25.0 * std::cbrt(XYZ[1]) - 17.0;
    Wuv[1] = 4.0 * XYZ[0] / d;
    Wuv[2] = 6.0 * XYZ[1] / d;
    return 0;
}

void Cal_cd(double u, double v, double& c, double& d)
{
    c = (4.0 - u - 10.0 * v) / v;
    d = (1.708 * v + 0.404 - 1.481 * u) / v;
}

// XYZ_white is the reference white on both sides of the comparison; XYZ_test_white is read only
// when reference is false.
int Cal_XYZToWUV(const double XYZ_white[3], const double XYZ_sample[3], double WUV[3], bool reference,
                 const double XYZ_test_white[3])
{
    double wr[3], ws[3];
    Cal_Wuv(XYZ_white, wr);
    Cal_Wuv(XYZ_sample, ws);
    double u = ws[1], v = ws[2];
    if (!reference) {
        double wk[3];
        Cal_Wuv(XYZ_test_white, wk);
        double cr, dr, ck, dk, cki, dki;
        Cal_cd(wr[1], wr[2], cr, dr);
        Cal_cd(wk[1], wk[2], ck, dk);
        Cal_cd(ws[1], ws[2], cki, dki);
        // The test sample's c and d are scaled by the ratio of reference to test white. A sample
        // with the test white's own chromaticity lands on the reference white, so its U* and V*
        // become 0.
        const double A = cr / ck, B = dr / dk;
        const double den = 16.518 + 1.481 * A * cki - B * dki;
        u = (10.872 + 0.404 * A * cki - 4.0 * B * dki) / den;
        v = 5.52 / den;
    }
    WUV[0] = ws[0];
    WUV[1] = 13.0 * ws[0] * (u - wr[1]);
    WUV[2] = 13.0 * ws[0] * (v - wr[2]);
    return 0;
}

void ReferenceIlluminant(double tcp, double ref[81])
{
    // A black body below 5000 K, a daylight phase from 5000 K up. The black body is scaled to 100
    // at 560 nm; the scale cancels later in Cal_RadToXYZ.
    if (tcp < 5000.0) {
        const double e560 = std::expm1(kC2 / (560.0 * tcp));
        for (int i = 0; i < 81; ++i) {
            const double l = 380.0 + 5.0 * i;
            ref[i] = 100.0 * std::pow(560.0 / l, 5.0) * e560 / std::expm1(kC2 / (l * tcp));
        }
        return;
    }
    const double t = tcp;
    const double xd = t <= 7000.0 ? -4.607e9 / (t * t * t) + 2.9678e6 / (t * t) + 99.11 / t + 0.244063
                                  : -2.0064e9 / (t * t * t) + 1.9018e6 / (t * t) + 247.48 / t + 0.23704;
    const double yd = -3.0 * xd * xd + 2.87 * xd - 0.275;
    const double m = 0.0241 + 0.2562 * xd - 0.7341 * yd;
    const double m1 = (-1.3515 - 1.7703 * xd + 5.9114 * yd) / m;
    const double m2 = (0.03 - 31.4424 * xd + 30.0717 * yd) / m;
    for (int i = 0; i < 81; ++i) ref[i] = dE_R05[0][i] + m1 * dE_R05[1][i] + m2 * dE_R05[2][i];
}

} // namespace

int Cal_Rendering(int sample, int observer, const double light[421], const double& Tcp, double& Ri)
{
    double ref[81];
    ReferenceIlluminant(Tcp, ref);
    const double* tcs = dRendering_Ref05[sample - 1];

    double refWhite[3], refSample[3], testWhite[3], testSample[3], wuvRef[3], wuvTest[3];
    Cal_RadToXYZ(ref, nullptr, refWhite, observer, 0);
    Cal_RadToXYZ(ref, tcs, refSample, observer, 0);
    Cal_XYZToWUV(refWhite, refSample, wuvRef, true, refWhite);
    Cal_RadToXYZ(light, nullptr, testWhite, observer, 1);
    Cal_RadToXYZ(light, tcs, testSample, observer, 1);
    Cal_XYZToWUV(refWhite, testSample, wuvTest, false, testWhite);

    const double dw = wuvRef[0] - wuvTest[0], du = wuvRef[1] - wuvTest[1], dv = wuvRef[2] - wuvTest[2];
    // A distance of 5 gives 77; large distances go below zero.
    Ri = 100.0 - 4.6 * std::sqrt(dw * dw + du * du + dv * dv);
    if (Unusable(Ri)) Ri = CALCOLOR_NO_VALUE;
    return 0;
}

int CalcScotopicLux(const float* spectrum, float* scotopic, float* ratio)
{
    if (!spectrum || !scotopic || !ratio) return CALCOLOR_ERR_ARGUMENT;
    *scotopic = FLT_MAX;
    *ratio = FLT_MAX;
    double y = 0.0, s = 0.0;
    for (int i = 0; i < 421; ++i) {
        y += spectrum[i] * TblCmf02[1][i];
        s += spectrum[i] * TblScotopic[i];
    }
    const double photopic = static_cast<double>(static_cast<float>(683.0 * y));
    const double sc = s < 1e-37 ? 0.0 : 1700.0 * s;
    *scotopic = static_cast<float>(sc);
    // The scotopic value is already written here; only ratio keeps FLT_MAX when there is no
    // photopic light to divide by.
    if (photopic < 1e-37) return CALCOLOR_ERR_UNDEFINED;
    *ratio = static_cast<float>(sc / photopic);
    return CALCOLOR_SUCCESS;
}

} // namespace lxcolor
