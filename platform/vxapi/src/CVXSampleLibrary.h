#ifndef CVXSAMPLELIBRARY_H
#define CVXSAMPLELIBRARY_H

#include "vxAPI.h"

// What the simulated handheld finds when nobody tells it otherwise: the patches of a printed density
// strip (paper, solids and tints of the process inks, overprints) and the light source stored in an
// instrument fresh from the demo, and the colorimetry of a measured block through liblxcolor.
class CVXSampleLibrary
{
public:
    // Number of distinct demo patches; index 0 is the paper, the sequence repeats after it.
    static const unsigned PatchCount;

    // The spectral block of demo patch `index` (index modulo PatchCount), as instrument `source`
    // (SpectralBlockSource) delivers it.
    static void DemoPatch(unsigned index, int source, float block[DI_BLOCK_VALUES]);
    // The user illuminant of a demo instrument: a tri-band fluorescent viewing booth lamp (F11).
    static bool DemoIlluminant(float spd[DI_ILLUMINANT_VALUES]);

    // XYZ (Y = 100 for the perfect reflecting diffuser) of a block lit as `condition` says (0 M0, 1 M1,
    // 2 M2), evaluated under `illuminant` (0 A, 1 C, 2 D50, 3 D65) and `observer` (0 2 degree, 1 10).
    // False when the block cannot be evaluated.
    static bool Tristimulus(const float block[DI_BLOCK_VALUES], int condition, int illuminant, int observer,
                            float xyz[3]);
};

#endif
