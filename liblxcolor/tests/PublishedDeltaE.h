// Colour-difference formulas written out from their publications, in double
// precision, as the yardstick for liblxcolor's CalcDeltaE. They share no code
// with the library: chroma and hue are taken from a*, b* as the publications
// define them.
#ifndef LXCOLOR_TESTS_PUBLISHEDDELTAE_H
#define LXCOLOR_TESTS_PUBLISHEDDELTAE_H

#include <algorithm>
#include <array>
#include <cmath>

namespace published {

using Triple = std::array<double, 3>;

constexpr double kPi = 3.14159265358979323846;

inline double Radians(double degrees) { return degrees * kPi / 180.0; }

inline double Chroma(const Triple& lab) { return std::hypot(lab[1], lab[2]); }

// Hue angle in degrees, 0 to 360; 0 for a* = b* = 0.
inline double Hue(double a, double b)
{
    if (a == 0.0 && b == 0.0) return 0.0;
    const double h = std::atan2(b, a) * 180.0 / kPi;
    return h < 0.0 ? h + 360.0 : h;
}

// CIE 15: the CIE 1976 difference, the length of the L*a*b* difference.
inline double Cie76(const Triple& sample, const Triple& standard)
{
    return std::sqrt(std::pow(sample[0] - standard[0], 2) + std::pow(sample[1] - standard[1], 2) +
                     std::pow(sample[2] - standard[2], 2));
}

// Metric hue difference of CIE 116: dH*^2 = dE*ab^2 - dL*^2 - dC*^2, that is
// da*^2 + db*^2 - dC*^2 (never below 0 but for rounding).
inline double HueDifferenceSquared(const Triple& sample, const Triple& standard)
{
    const double da = sample[1] - standard[1], db = sample[2] - standard[2];
    const double dC = Chroma(sample) - Chroma(standard);
    return std::max(0.0, da * da + db * db - dC * dC);
}

// CIE 116-1995, "Industrial colour-difference evaluation": CIE94, weighted
// by the chroma of the standard.
inline double Cie94(const Triple& sample, const Triple& standard, double kL, double kC, double kH)
{
    const double C = Chroma(standard);
    const double SL = 1.0, SC = 1.0 + 0.045 * C, SH = 1.0 + 0.015 * C;
    const double dL = (sample[0] - standard[0]) / (kL * SL);
    const double dC = (Chroma(sample) - C) / (kC * SC);
    const double dH2 = HueDifferenceSquared(sample, standard) / (kH * SH * kH * SH);
    return std::sqrt(dL * dL + dC * dC + dH2);
}

// F. J. J. Clarke, R. McDonald, B. Rigg, "Modification to the JPC79
// colour-difference formula", J. Soc. Dyers Colour. 100 (1984) 128-132:
// CMC(l:c), weighted by the lightness, chroma and hue of the standard.
inline double Cmc(const Triple& sample, const Triple& standard, double l, double c)
{
    const double L = standard[0], C = Chroma(standard), h = Hue(standard[1], standard[2]);
    const double SL = L < 16.0 ? 0.511 : 0.040975 * L / (1.0 + 0.01765 * L);
    const double SC = 0.0638 * C / (1.0 + 0.0131 * C) + 0.638;
    const double F = std::sqrt(std::pow(C, 4) / (std::pow(C, 4) + 1900.0));
    const double T = (164.0 <= h && h <= 345.0) ? 0.56 + std::fabs(0.2 * std::cos(Radians(h + 168.0)))
                                                : 0.36 + std::fabs(0.4 * std::cos(Radians(h + 35.0)));
    const double SH = SC * (F * T + 1.0 - F);
    const double dL = (sample[0] - L) / (l * SL);
    const double dC = (Chroma(sample) - C) / (c * SC);
    const double dH2 = HueDifferenceSquared(sample, standard) / (SH * SH);
    return std::sqrt(dL * dL + dC * dC + dH2);
}

// G. Sharma, W. Wu, E. N. Dalal, "The CIEDE2000 color-difference formula:
// implementation notes, supplementary test data, and mathematical
// observations", Color Res. Appl. 30(1) (2005) 21-30, equations (1) to (22).
inline double Ciede2000(const Triple& lab1, const Triple& lab2, double kL, double kC, double kH)
{
    const double Cab = (Chroma(lab1) + Chroma(lab2)) / 2.0;                            // (2), (3)
    const double G = 0.5 * (1.0 - std::sqrt(std::pow(Cab, 7) / (std::pow(Cab, 7) + std::pow(25.0, 7))));  // (4)
    const double a1 = (1.0 + G) * lab1[1], a2 = (1.0 + G) * lab2[1];                  // (5)
    const double C1 = std::hypot(a1, lab1[2]), C2 = std::hypot(a2, lab2[2]);           // (6)
    const double h1 = Hue(a1, lab1[2]), h2 = Hue(a2, lab2[2]);                         // (7)

    const double dLp = lab2[0] - lab1[0];                                              // (8)
    const double dCp = C2 - C1;                                                        // (9)
    double dhp = 0.0;                                                                  // (10)
    if (C1 * C2 != 0.0) {
        dhp = h2 - h1;
        if (dhp > 180.0) dhp -= 360.0;
        else if (dhp < -180.0) dhp += 360.0;
    }
    const double dHp = 2.0 * std::sqrt(C1 * C2) * std::sin(Radians(dhp / 2.0));       // (11)

    const double Lp = (lab1[0] + lab2[0]) / 2.0;                                       // (12)
    const double Cp = (C1 + C2) / 2.0;                                                 // (13)
    double hp = h1 + h2;                                                               // (14)
    if (C1 * C2 != 0.0) {
        if (std::fabs(h1 - h2) <= 180.0) hp = (h1 + h2) / 2.0;
        else if (h1 + h2 < 360.0) hp = (h1 + h2 + 360.0) / 2.0;
        else hp = (h1 + h2 - 360.0) / 2.0;
    }
    const double T = 1.0 - 0.17 * std::cos(Radians(hp - 30.0)) + 0.24 * std::cos(Radians(2.0 * hp)) +
                     0.32 * std::cos(Radians(3.0 * hp + 6.0)) - 0.20 * std::cos(Radians(4.0 * hp - 63.0));  // (15)
    const double dTheta = 30.0 * std::exp(-std::pow((hp - 275.0) / 25.0, 2));         // (16)
    const double RC = 2.0 * std::sqrt(std::pow(Cp, 7) / (std::pow(Cp, 7) + std::pow(25.0, 7)));  // (17)
    const double SL = 1.0 + 0.015 * std::pow(Lp - 50.0, 2) / std::sqrt(20.0 + std::pow(Lp - 50.0, 2));  // (18)
    const double SC = 1.0 + 0.045 * Cp;                                                // (19)
    const double SH = 1.0 + 0.015 * Cp * T;                                            // (20)
    const double RT = -std::sin(Radians(2.0 * dTheta)) * RC;                           // (21)
    const double l = dLp / (kL * SL), c = dCp / (kC * SC), h = dHp / (kH * SH);
    return std::sqrt(l * l + c * c + h * h + RT * c * h);                              // (22)
}

} // namespace published

#endif
