#include "CVXSampleLibrary.h"

#include "SpectralBlock.h"

#include <lxcolor.h>

#include <array>
#include <cmath>

namespace {

// Optical density of a full layer of each process ink over 380..780 nm, modelled as a smooth absorption
// band: peak density and the band's centre and half-width in nm.
struct tInkBand {
    double peak;
    double centre;
    double width;
};

const tInkBand kCyan{1.45, 640.0, 70.0};
const tInkBand kMagenta{1.40, 545.0, 45.0};
const tInkBand kYellow{1.05, 445.0, 40.0};

// Coverage (0..1) of cyan, magenta, yellow and black per demo patch.
struct tCoverage {
    double c, m, y, k;
};

const tCoverage kPatches[] = {
    {0.0, 0.0, 0.0, 0.0},   // paper
    {1.0, 0.0, 0.0, 0.0},   // cyan
    {0.0, 1.0, 0.0, 0.0},   // magenta
    {0.0, 0.0, 1.0, 0.0},   // yellow
    {0.0, 0.0, 0.0, 1.0},   // black
    {0.5, 0.0, 0.0, 0.0},   // cyan 50 %
    {0.0, 0.5, 0.0, 0.0},   // magenta 50 %
    {0.0, 0.0, 0.5, 0.0},   // yellow 50 %
    {0.0, 0.0, 0.0, 0.5},   // black 50 %
    {0.0, 1.0, 1.0, 0.0},   // red
    {1.0, 0.0, 1.0, 0.0},   // green
    {1.0, 1.0, 0.0, 0.0},   // blue
    {0.25, 0.25, 0.25, 0.0} // grey balance
};

double BandDensity(const tInkBand& band, double nm)
{
    const double x = (nm - band.centre) / band.width;
    return band.peak * std::exp(-0.5 * x * x);
}

// Paper: a little yellowish towards the blue end, bright elsewhere.
double PaperReflectance(double nm)
{
    return 0.89 - 0.12 * std::exp(-(nm - 380.0) / 35.0);
}

const float* TableRow(unsigned identifier)
{
    const tILLUMINANT* table = nullptr;
    int count = 0;
    if (GetIlluminantTable(&table, &count) != CALCOLOR_SUCCESS || !table)
        return nullptr;
    for (int i = 0; i < count && table[i].identifier != ILLUMINANT_END; ++i)
        if (table[i].identifier == identifier)
            return table[i].value;
    return nullptr;
}

} // namespace

const unsigned CVXSampleLibrary::PatchCount = sizeof(kPatches) / sizeof(kPatches[0]);

void CVXSampleLibrary::DemoPatch(unsigned index, int source, float block[DI_BLOCK_VALUES])
{
    const tCoverage& patch = kPatches[index % PatchCount];
    std::array<float, SPECTRAL_BLOCK_REFLECTANCE_36> reflectance{};
    for (int i = 0; i < SPECTRAL_BLOCK_REFLECTANCE_36; ++i) {
        const double nm = 380.0 + 10.0 * i;
        const double density = patch.c * BandDensity(kCyan, nm) + patch.m * BandDensity(kMagenta, nm)
                             + patch.y * BandDensity(kYellow, nm) + patch.k * 1.6;
        reflectance[i] = float(PaperReflectance(nm) * std::pow(10.0, -density));
    }
    SpectralBlockFromReflectance36(block, reflectance.data(), SpectralBlockSource(source));
    // The paper carries an optical brightener; ink over it hides most of it.
    const double ink = patch.c + patch.m + patch.y + patch.k;
    SpectralBlockSetBrightener(block, float(0.18 / (1.0 + 4.0 * ink)));
}

bool CVXSampleLibrary::DemoIlluminant(float spd[DI_ILLUMINANT_VALUES])
{
    const float* row = TableRow(ILLUMINANT_F11);
    if (!row)
        return false;
    for (int i = 0; i < DI_ILLUMINANT_VALUES; ++i)
        spd[i] = row[i];
    return true;
}

bool CVXSampleLibrary::Tristimulus(const float block[DI_BLOCK_VALUES], int condition, int illuminant,
                                   int observer, float xyz[3])
{
    static const unsigned kConditionSource[] = {ILLUMINANT_A, ILLUMINANT_D50, ILLUMINANT_A_UVCUT};
    if (condition < 0 || condition > 2 || illuminant < 0 || illuminant > 3 || observer < 0 || observer > 1)
        return false;
    const float* source = TableRow(kConditionSource[condition]);
    std::array<float, SPECTRAL_BLOCK_REFLECTANCE_36> radiance{};
    if (!source || !SpectralBlockRadianceFactor(block, source, radiance.data()))
        return false;
    tCOLOR colour{COLORSPACE_XYZ, unsigned(observer), unsigned(illuminant), {}};
    if (SpectrumToColor(radiance.data(), SPECTRAL_BLOCK_REFLECTANCE_36, &colour) != CALCOLOR_SUCCESS)
        return false;
    for (int c = 0; c < 3; ++c)
        xyz[c] = colour.values[c];
    return true;
}
