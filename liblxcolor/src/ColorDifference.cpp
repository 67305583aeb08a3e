// Colour differences of two L*a*b* triples (CIE76, CMC(l:c), CIE94,
// CIEDE2000) and the metamerism index.
#include "ColorInternal.h"

#include <cmath>

namespace lxcolor {

namespace {

constexpr double kDeg = 0.017453292519943295;  // radians per degree
constexpr double k25Pow7 = 6103515625.0;

// dL*, dC*, dH* of sample minus target; dH* carries the sign of the hue
// difference (negative when the sample's hue is more than 180 degrees on).
void Cal_dLCH(const tagLCh& target, const tagLCh& sample, const double dLab[3], double out[3])
{
    out[0] = sample.L - target.L;
    out[1] = sample.C - target.C;
    double dh = sample.h - target.h;
    if (dh < 0.0) dh += 360.0;
    double dH = std::sqrt(std::fabs(dLab[1] * dLab[1] + dLab[2] * dLab[2] - out[1] * out[1]));
    if (dh > 180.0) dH = -dH;
    out[2] = dH;
}

int Cal_CMC(const tagLCh& target, const double d[3], const float factors[3], double* dE, double comp[3])
{
    const double h = target.h;
    const double T = (h >= 164.0 && h <= 345.0) ? 0.56 + std::fabs(0.2 * std::cos((h + 168.0) * kDeg))
                                                 : 0.36 + std::fabs(0.4 * std::cos((h + 35.0) * kDeg));
    const double SL = target.L < 16.0 ? 0.511 : 0.040975 * target.L / (1.0 + 0.01765 * target.L);
    const double SC = 0.0638 * target.C / (1.0 + 0.0131 * target.C) + 0.638;
    const double c4 = target.C * target.C * target.C * target.C;
    const double F = std::sqrt(c4 / (c4 + 1900.0));
    const double SH = SC * (F * T + 1.0 - F);
    if (SL < ZERO || SC < ZERO || SH < ZERO) return 0;
    comp[0] = d[0] / (factors[0] * SL);
    comp[1] = d[1] / (factors[1] * SC);
    comp[2] = d[2] / SH;
    *dE = std::sqrt(comp[0] * comp[0] + comp[1] * comp[1] + comp[2] * comp[2]);
    return std::isfinite(*dE) ? 1 : 0;
}

int Cal_dE1994(const tagLCh& target, const double d[3], const float factors[3], double* dE)
{
    const double SC = 1.0 + 0.045 * target.C;
    const double SH = 1.0 + 0.015 * target.C;
    const double l = d[0] / factors[0], c = d[1] / (factors[1] * SC), h = d[2] / (factors[2] * SH);
    *dE = std::sqrt(l * l + c * c + h * h);
    return 1;
}

double HuePrime(double a, double b)
{
    if (a == 0.0 && b == 0.0) return 0.0;
    double h = std::atan2(b, a) / kDeg;
    if (h < 0.0) h += 360.0;
    return h;
}

} // namespace

// CIEDE2000 as published by Sharma, Wu and Dalal (2005), with the hue
// difference wrapped into -180..180 degrees and the mean hue taken on the
// short arc.
int Cal_dE2000(const tagLab& sample, const tagLab& target, const float factors[3], double* dE,
               double components[3])
{
    const double Cs = std::sqrt(sample.a * sample.a + sample.b * sample.b);
    const double Ct = std::sqrt(target.a * target.a + target.b * target.b);
    const double Cbar = (Cs + Ct) / 2.0;
    const double c7 = std::pow(Cbar, 7.0);
    const double G = 0.5 * (1.0 - std::sqrt(c7 / (c7 + k25Pow7)));

    const double as = (1.0 + G) * sample.a, at = (1.0 + G) * target.a;
    const double Cps = std::sqrt(as * as + sample.b * sample.b);
    const double Cpt = std::sqrt(at * at + target.b * target.b);
    const double hps = HuePrime(as, sample.b), hpt = HuePrime(at, target.b);

    const double dL = sample.L - target.L;
    const double dC = Cps - Cpt;
    double dh = 0.0;
    if (Cps * Cpt != 0.0) {
        dh = hps - hpt;
        if (dh > 180.0) dh -= 360.0;
        else if (dh < -180.0) dh += 360.0;
    }
    const double dH = 2.0 * std::sqrt(Cps * Cpt) * std::sin(dh / 2.0 * kDeg);

    const double Lbar = (sample.L + target.L) / 2.0;
    const double Cpbar = (Cps + Cpt) / 2.0;
    double hbar = hps + hpt;
    if (Cps * Cpt != 0.0) {
        if (std::fabs(hps - hpt) <= 180.0) hbar /= 2.0;
        else if (hbar < 360.0) hbar = (hbar + 360.0) / 2.0;
        else hbar = (hbar - 360.0) / 2.0;
    }

    const double T = 1.0 - 0.17 * std::cos((hbar - 30.0) * kDeg) + 0.24 * std::cos(2.0 * hbar * kDeg) +
                     0.32 * std::cos((3.0 * hbar + 6.0) * kDeg) - 0.20 * std::cos((4.0 * hbar - 63.0) * kDeg);
    const double l50 = (Lbar - 50.0) * (Lbar - 50.0);
    const double SL = 1.0 + 0.015 * l50 / std::sqrt(20.0 + l50);
    const double SC = 1.0 + 0.045 * Cpbar;
    const double SH = 1.0 + 0.015 * Cpbar * T;
    const double dTheta = 30.0 * std::exp(-((hbar - 275.0) / 25.0) * ((hbar - 275.0) / 25.0));
    const double cp7 = std::pow(Cpbar, 7.0);
    const double RC = 2.0 * std::sqrt(cp7 / (cp7 + k25Pow7));
    const double RT = -std::sin(2.0 * dTheta * kDeg) * RC;

    const double l = dL / (factors[0] * SL), c = dC / (factors[1] * SC), h = dH / (factors[2] * SH);
    components[0] = l;
    components[1] = c;
    components[2] = h;
    *dE = std::sqrt(l * l + c * c + h * h + RT * c * h);
    return 1;
}

} // namespace lxcolor

using namespace lxcolor;

extern "C" {

LXCOLOR_API int CalcDeltaE(float* result, const float* sample, const float* target, unsigned formula,
                           const float* factors)
{
    if (!result || !sample || !target) return CALCOLOR_ERR_ARGUMENT;
    const tagLab s{sample[0], sample[1], sample[2]};
    const tagLab t{target[0], target[1], target[2]};
    const double d[3] = {s.L - t.L, s.a - t.a, s.b - t.b};
    // Floats subtract and add without overflow in double, so the sum is
    // finite exactly when both colours are: a NaN or an infinity in either
    // is refused before anything is written.
    if (!std::isfinite(d[0] + d[1] + d[2])) return CALCOLOR_ERR_ARGUMENT;
    // Weighting factors divide the components: they must be positive
    // numbers (CMC reads l and c only).  A factor no difference can be
    // weighted by is refused before anything is written, as a colour is.
    const bool weighted = formula == DELTAE_CMC || formula == DELTAE_CIE94 || formula == DELTAE_CIEDE2000;
    if (weighted && factors) {
        const int used = formula == DELTAE_CMC ? 2 : 3;
        for (int k = 0; k < used; ++k)
            if (!(factors[k] > 0.0f) || !std::isfinite(factors[k])) return CALCOLOR_ERR_ARGUMENT;
    }
    result[1] = static_cast<float>(d[0]);
    result[2] = static_cast<float>(d[1]);
    result[3] = static_cast<float>(d[2]);
    if (formula > DELTAE_CIE76_2) return CALCOLOR_ERR_ARGUMENT;
    if (!weighted) {
        result[0] = static_cast<float>(std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]));
        return CALCOLOR_SUCCESS;
    }
    if (!factors) return CALCOLOR_ERR_ARGUMENT;
    double dE = 0.0, comp[3];
    if (formula == DELTAE_CMC || formula == DELTAE_CIE94) {
        // Chroma and hue are the polar form of a*, b* at every L*: the
        // conversion's rule for a black (C* = h = 0 at L* 0) would weight a
        // dark pair as if it had no chroma.
        const tagLCh sl = LabPolar(s), tl = LabPolar(t);
        double dLCH[3];
        Cal_dLCH(tl, sl, d, dLCH);
        if (formula == DELTAE_CMC) {
            if (!Cal_CMC(tl, dLCH, factors, &dE, comp)) return CALCOLOR_ERR_CALCULATION;
        } else {
            Cal_dE1994(tl, dLCH, factors, &dE);
        }
    } else {
        Cal_dE2000(s, t, factors, &dE, comp);
    }
    result[0] = static_cast<float>(dE);
    return CALCOLOR_SUCCESS;
}

LXCOLOR_API int CalcMetameriIndex(float* index, const float* a, const float* b, const float* c, const float* d)
{
    if (!index || !a || !b || !c || !d) return CALCOLOR_ERR_ARGUMENT;
    double sum = 0.0;
    for (int k = 0; k < 3; ++k) {
        const double v = (static_cast<double>(b[k]) - a[k]) - (static_cast<double>(d[k]) - c[k]);
        sum += v * v;
    }
    // Finite floats cannot overflow here in double: a sum that is not
    // finite comes from a NaN or an infinity among the triples.
    if (!std::isfinite(sum)) return CALCOLOR_ERR_ARGUMENT;
    *index = static_cast<float>(std::sqrt(sum));
    return CALCOLOR_SUCCESS;
}

} // extern "C"
