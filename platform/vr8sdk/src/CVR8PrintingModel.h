#ifndef CVR8PRINTINGMODEL_H
#define CVR8PRINTINGMODEL_H

#include "VR8SDK.h"

#include <array>
#include <vector>

// How the sheet tray turns a printed colour into the spectral block the instrument measures: offset inks
// on a coated paper with optical brightener (CMYK and extra inks, a spectral Yule-Nielsen modified
// Neugebauer model) and a colour-managed proof print of RGB values.  The model and its parameters are
// described in the README of this folder.
class CVR8PrintingModel
{
public:
    using tSpectrum = std::array<double, 41>; // 380..780 nm, 10 nm
    using tBlock = std::array<float, VR8_BLOCK_VALUES>;

    // An extra ink given by the L*a*b* (D50, 2 degrees, M1) of its solid on the paper.
    static tSpectrum SpotInkDensity(const float lab[3]);

    // Tints 0..100 of C, M, Y, K and then the extra inks (at most 4, their densities in `extra`).
    static tBlock PrintInks(const float* tints, unsigned inks, const std::vector<tSpectrum>& extra);
    // sRGB 0..255, reproduced by the proof printer as closely as the paper allows.
    static tBlock PrintRgb(const float rgb[3]);
    // The bare paper.
    static tBlock Paper();

    // L*a*b* of a block under M1, D50, 2 degrees; false when it cannot be evaluated.
    static bool LabM1(const tBlock& block, float lab[3]);
};

#endif
