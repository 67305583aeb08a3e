// User illuminants: the emissive form of a light of 97 powers at 300..780 nm, and whether colours can be calculated under it.
#include "ColorInternal.h"

#include <cmath>

using namespace lxcolor;

namespace {

constexpr int kPowers = 97;    // 300..780 nm, 5 nm
constexpr int kEmissive = 421; // 360..780 nm, 1 nm

// The first fault of the powers themselves, with its position in *detail;
// the largest power in *peak.
int PowerFault(const float* powers, int* detail, float* peak)
{
    float largest = 0.0f;
    for (int i = 0; i < kPowers; ++i) {
        const float p = powers[i];
        if (!std::isfinite(p) || p < 0.0f) {
            *detail = i;
            return std::isfinite(p) ? USER_ILLUMINANT_NEGATIVE : USER_ILLUMINANT_NOT_FINITE;
        }
        if (p > largest) largest = p;
    }
    *peak = largest;
    return largest > 0.0f ? USER_ILLUMINANT_USABLE : USER_ILLUMINANT_DARK;
}

// The powers at 360..780 nm, 1 nm, linear between the 5 nm values, divided
// by the largest: 360 + i nm lies (60 + i) / 5 steps after 300 nm.
void EmissiveForm(const float* powers, float peak, float* emissive)
{
    const double scale = 1.0 / peak;
    for (int i = 0; i < kEmissive; ++i) {
        const int k = (60 + i) / 5;
        const int r = (60 + i) % 5;
        double p = powers[k];
        if (r != 0) p += (double(powers[k + 1]) - powers[k]) * (r / 5.0);
        emissive[i] = static_cast<float>(p * scale);
    }
}

} // namespace

extern "C" {

LXCOLOR_API int UserIlluminantToEmissive(const float* powers, int count, float* emissive)
{
    if (!powers || !emissive || count != kPowers) return CALCOLOR_ERR_ARGUMENT;
    int detail = 0;
    float peak = 0.0f;
    if (PowerFault(powers, &detail, &peak) != USER_ILLUMINANT_USABLE) return CALCOLOR_ERR_ARGUMENT;
    EmissiveForm(powers, peak, emissive);
    return CALCOLOR_SUCCESS;
}

LXCOLOR_API int CheckUserIlluminant(const float* powers, int count, int* fault, int* detail)
{
    if (!powers || count != kPowers) return CALCOLOR_ERR_ARGUMENT;
    int where = 0;
    float peak = 0.0f;
    int found = PowerFault(powers, &where, &peak);
    if (found == USER_ILLUMINANT_USABLE) {
        // Colours under the light are related to its own white: X, Y and Z
        // of the light itself, as the single-precision values they are
        // handed on as, must be above 0 for either observer.
        float light[kEmissive];
        EmissiveForm(powers, peak, light);
        for (unsigned observer = 0; observer <= OBSERVER_10 && found == USER_ILLUMINANT_USABLE; ++observer) {
            tagXYZ xyz{0.0, 0.0, 0.0};
            const bool computed = irrad_spectrum_to_xyz(light, observer, &xyz) == 0;
            const double values[3] = {xyz.X, xyz.Y, xyz.Z};
            for (int c = 0; c < 3; ++c) {
                if (!computed || !(static_cast<float>(values[c]) > 0.0f)) {
                    found = USER_ILLUMINANT_UNSEEN;
                    where = int(observer) * 3 + c;
                    break;
                }
            }
        }
    }
    if (fault) *fault = found;
    if (detail) *detail = found == USER_ILLUMINANT_USABLE || found == USER_ILLUMINANT_DARK ? 0 : where;
    if (found == USER_ILLUMINANT_USABLE) return CALCOLOR_SUCCESS;
    return found == USER_ILLUMINANT_NOT_FINITE ? CALCOLOR_ERR_ARGUMENT : CALCOLOR_ERR_UNDEFINED;
}

} // extern "C"
