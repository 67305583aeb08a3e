/*
 * Turns a spectral block or 36 reflectance values into one output kind: the block itself, the
 * reflectance, four densities or three colour values. Calculate first reduces the input to 36
 * reflectances under the measurement condition and then branches on the output kind. Colours under
 * the registered user illuminant go through UserColour, those under the other illuminants straight
 * to liblxcolor's tables. Options and user spectrum come in with the call, since nothing is kept
 * here between calls. Failures come back as VR8 codes, and *outCount is rewritten only on success.
 */
#include "CVR8ColourEngine.h"

#include "SpectralBlock.h"

#include <lxcolor.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

const unsigned kEmissiveValues = 421; // 360..780 nm, 1 nm

// The measurement condition or illuminant code of the SDK as a row of liblxcolor's illuminant table.
unsigned TableCode(unsigned sdkCode)
{
    // Codes other than UV-cut pass through unchanged, so they have to equal the identifiers in
    // liblxcolor's table.
    return sdkCode == VR8_ILLUMINANT_UVCUT ? unsigned(ILLUMINANT_A_UVCUT) : sdkCode;
}

// The colorimetric illuminant that belongs to a measurement condition: D50 for M0, M1 and M2, the
// condition's own light otherwise.
unsigned AutoIlluminant(unsigned condition)
{
    // Conditions 0 and 2 and the UV-cut code give 2, the SDK's code for D50. A user condition
    // gives the user code back, which sends Calculate on to UserColour.
    if (condition == 0 || condition == 2 || condition == VR8_ILLUMINANT_UVCUT)
        return 2;
    return condition;
}

const float* SourceSpectrum(unsigned sdkCode, const float* userSpd)
{
    // The result points either to the caller's spectrum or into liblxcolor's table, so it is not
    // to be freed. Null means that no spectrum was found for the code.
    if (sdkCode == VR8_ILLUMINANT_USER)
        return userSpd;
    const tILLUMINANT* table = nullptr;
    int count = 0;
    if (GetIlluminantTable(&table, &count) != 0 || !table)
        return nullptr;
    const unsigned code = TableCode(sdkCode);
    // The search ends at the count or at the end marker, whichever comes first.
    for (int i = 0; i < count && table[i].identifier != ILLUMINANT_END; ++i)
        if (table[i].identifier == code)
            return table[i].value;
    return nullptr;
}

// Linear interpolation of values given from `first` nm in `step` nm steps, flat beyond both ends.
double Sample(const float* values, int n, double first, double step, double nm)
{
    // With reflectances from 380 nm in steps of 10, 385 nm gives x = 0.5, halfway between values 0
    // and 1, while 365 nm gives -1.5 and so the first value.
    const double x = (nm - first) / step;
    if (x <= 0.0)
        return values[0];
    // Leaving here at x = n - 1 also keeps values[i + 1] below inside the array.
    if (x >= n - 1)
        return values[n - 1];
    const int i = int(x);
    const double f = x - i;
    return values[i] * (1.0 - f) + values[i + 1] * f;
}

// L*a*b*, L*C*h or XYZ of a reflectance lit by the user illuminant: the tristimulus values of the
// reflected light and of the light itself (liblxcolor's emissive form of the user illuminant) come from
// liblxcolor's emissive integration; their ratios then go through liblxcolor's conversion with a
// tabulated white, which depends on the ratios only.
int UserColour(const float* reflectance, const float* spd, unsigned observer, unsigned output, float* out)
{
    std::array<float, kEmissiveValues> light{}, reflected{};
    if (UserIlluminantToEmissive(spd, VR8_USER_ILLUMINANT_VALUES, light.data()) != 0)
        return VR8_ERR_CALCULATION;
    // Index 0 is 360 nm and index 420 is 780 nm. The 36 reflectances cover 380 to 730 nm, so the
    // first and last of them are held for the wavelengths outside.
    for (unsigned i = 0; i < kEmissiveValues; ++i)
        reflected[i] = float(light[i] * Sample(reflectance, VR8_REFLECTANCE_VALUES, 380.0, 10.0, 360.0 + i));
    tCOLOR white{COLORSPACE_XYZ, observer, ILLUMINANT_EMISSIVE, {}};
    tCOLOR sample{COLORSPACE_XYZ, observer, ILLUMINANT_EMISSIVE, {}};
    if (SpectrumToColor(light.data(), int(kEmissiveValues), &white) != 0
        || SpectrumToColor(reflected.data(), int(kEmissiveValues), &sample) != 0)
        return VR8_ERR_CALCULATION;
    // The condition is negated as a whole so that a NaN fails it too; the white values are
    // divisors below.
    if (!(white.values[0] > 0.0f && white.values[1] > 0.0f && white.values[2] > 0.0f))
        return VR8_ERR_CALCULATION;
    if (output == VR8_OUTPUT_XYZ) {
        // Scales the white to Y = 100: with a white Y of 50 and a sample Y of 20, k is 2 and the Y
        // written is 40.
        const double k = 100.0 / white.values[1];
        for (int c = 0; c < 3; ++c)
            out[c] = float(sample.values[c] * k);
        return VR8_OK;
    }
    const void* weights = nullptr;
    const double* tableWhite = nullptr;
    // Here a false result means failure, unlike the neighbouring calls, which return 0 on success.
    if (!GetWeightFunction(ILLUMINANT_D50, tOBSERVER(observer), &weights, &tableWhite) || !tableWhite)
        return VR8_ERR_CALCULATION;
    tCOLOR from{COLORSPACE_XYZ, observer, ILLUMINANT_D50, {}};
    // A sample equal to the user's white becomes the tabulated D50 white, and so L* 100 with a*
    // and b* 0.
    for (int c = 0; c < 3; ++c)
        from.values[c] = float(double(sample.values[c]) / white.values[c] * tableWhite[c]);
    tCOLOR to{output == VR8_OUTPUT_LAB ? unsigned(COLORSPACE_LAB) : unsigned(COLORSPACE_LCH), observer,
              ILLUMINANT_D50, {}};
    if (ConvertColor(&from, &to) != 0)
        return VR8_ERR_CALCULATION;
    std::copy(to.values, to.values + 3, out);
    return VR8_OK;
}

} // namespace

// CVR8Instrument::SetOption relies on this test. Calculate does not repeat it, although it uses
// the output code as an array index.
bool CVR8ColourEngine::IsValidOption(unsigned option, unsigned value)
{
    switch (option) {
    case VR8_OPTION_CONDITION: return value <= VR8_ILLUMINANT_UVCUT;
    case VR8_OPTION_ILLUMINANT: return value <= VR8_ILLUMINANT_AUTO;
    case VR8_OPTION_OBSERVER: return value <= 1;
    case VR8_OPTION_OUTPUT: return value <= VR8_OUTPUT_DENSITY_DIN || value == VR8_OUTPUT_REFLECTANCE
                                   || value == VR8_OUTPUT_BLOCK;
    default: return false;
    }
}

unsigned CVR8ColourEngine::OutputCount(unsigned output)
{
    // Relies on the order of the codes: the three colour kinds first, then the densities.
    if (output <= VR8_OUTPUT_XYZ)
        return 3;
    if (output <= VR8_OUTPUT_DENSITY_DIN)
        return 4;
    return output == VR8_OUTPUT_REFLECTANCE ? VR8_REFLECTANCE_VALUES : VR8_BLOCK_VALUES;
}

int CVR8ColourEngine::Calculate(const tVR8ColourOptions& options, const float* userSpd, const float* in,
                                unsigned inCount, float* out, unsigned* outCount)
{
    if (!in || !out || !outCount)
        return VR8_ERR_ARGUMENT;
    if (inCount != VR8_BLOCK_VALUES && inCount != VR8_REFLECTANCE_VALUES)
        return VR8_ERR_ARGUMENT;
    const unsigned needed = OutputCount(options.Output);
    if (*outCount < needed)
        return VR8_ERR_BUFFER_TOO_SMALL;

    // The block is copied before the condition and its validity are looked at. It cannot be
    // rebuilt from 36 reflectances, so that input is refused.
    if (options.Output == VR8_OUTPUT_BLOCK) {
        if (inCount != VR8_BLOCK_VALUES)
            return VR8_ERR_OPTION;
        std::copy(in, in + VR8_BLOCK_VALUES, out);
        *outCount = VR8_BLOCK_VALUES;
        return VR8_OK;
    }

    // The reflectance under the measurement condition.
    std::array<float, VR8_REFLECTANCE_VALUES> reflectance{};
    if (inCount == VR8_BLOCK_VALUES) {
        if (!SpectralBlockIsMeasured(in) || !SpectralBlockIsValid(in))
            return VR8_ERR_CALCULATION;
        // Tested separately so that the program learns that the user light is missing, instead of
        // getting the general calculation error.
        if (options.Condition == VR8_ILLUMINANT_USER && !userSpd)
            return VR8_ERR_NO_USER_ILLUMINANT;
        const float* source = SourceSpectrum(options.Condition, userSpd);
        if (!source || !SpectralBlockRadianceFactor(in, source, reflectance.data()))
            return VR8_ERR_CALCULATION;
    } else {
        // Reflectances given directly are taken as they are; the condition then matters only
        // through the automatic illuminant.
        for (unsigned i = 0; i < VR8_REFLECTANCE_VALUES; ++i) {
            if (!std::isfinite(in[i]))
                return VR8_ERR_CALCULATION;
            reflectance[i] = in[i];
        }
    }

    if (options.Output == VR8_OUTPUT_REFLECTANCE) {
        std::copy(reflectance.begin(), reflectance.end(), out);
        *outCount = VR8_REFLECTANCE_VALUES;
        return VR8_OK;
    }
    if (options.Output >= VR8_OUTPUT_DENSITY_T) {
        tDENSITY d{};
        // The distance from the first density code is used as liblxcolor's status, so both
        // enumerations have to keep the same order.
        const auto status = static_cast<eDENSITYSTATUS>(options.Output - VR8_OUTPUT_DENSITY_T);
        if (SpectrumToDensity(reflectance.data(), VR8_REFLECTANCE_VALUES, &d, status) != 0)
            return VR8_ERR_CALCULATION;
        out[0] = d.red;
        out[1] = d.green;
        out[2] = d.blue;
        out[3] = d.visual;
        *outCount = 4;
        return VR8_OK;
    }

    unsigned illuminant = options.Illuminant;
    if (illuminant == VR8_ILLUMINANT_AUTO)
        illuminant = AutoIlluminant(options.Condition);
    if (illuminant == VR8_ILLUMINANT_USER) {
        if (!userSpd)
            return VR8_ERR_NO_USER_ILLUMINANT;
        const int r = UserColour(reflectance.data(), userSpd, options.Observer, options.Output, out);
        if (r == VR8_OK)
            *outCount = 3;
        return r;
    }
    static const unsigned kSpace[] = {COLORSPACE_LAB, COLORSPACE_LCH, COLORSPACE_XYZ};
    // Block, reflectance and density outputs have returned by now, which leaves the three colour
    // kinds that kSpace can be indexed with.
    tCOLOR colour{kSpace[options.Output], options.Observer, TableCode(illuminant), {}};
    if (SpectrumToColor(reflectance.data(), VR8_REFLECTANCE_VALUES, &colour) != 0)
        return VR8_ERR_CALCULATION;
    std::copy(colour.values, colour.values + 3, out);
    *outCount = 3;
    return VR8_OK;
}

int CVR8ColourEngine::DeltaE2000(float* out, const float* lab1, const float* lab2)
{
    if (!out || !lab1 || !lab2)
        return VR8_ERR_ARGUMENT;
    // Factors of 1 are the reference conditions of CIEDE2000.
    const float factors[3] = {1.0f, 1.0f, 1.0f};
    float result[4] = {};
    if (CalcDeltaE(result, lab1, lab2, DELTAE_CIEDE2000, factors) != 0)
        return VR8_ERR_CALCULATION;
    *out = result[0];
    return VR8_OK;
}
