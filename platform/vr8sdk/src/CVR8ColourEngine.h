#ifndef CVR8COLOURENGINE_H
#define CVR8COLOURENGINE_H

#include "VR8SDK.h"

// The options that VR8_SetOption sets and VR8_CalculateData / VR8_GetData use.
struct tVR8ColourOptions {
    unsigned Condition = 2;   // D50 (M1)
    unsigned Illuminant = VR8_ILLUMINANT_AUTO;
    unsigned Observer = 0;
    unsigned Output = VR8_OUTPUT_LAB;
};

// Turns spectral blocks and reflectances into colour values through liblxcolor.
class CVR8ColourEngine
{
public:
    static bool IsValidOption(unsigned option, unsigned value);
    // Values that an output kind writes: 3, 4, 36 or 152.
    static unsigned OutputCount(unsigned output);
    // in: a 152-value block (inCount 152) or 36 reflectance values (inCount 36).  userSpd: the registered
    // user illuminant (97 values) or null.  *outCount: capacity in, values written out.  A VR8_RESULT code.
    static int Calculate(const tVR8ColourOptions& options, const float* userSpd, const float* in,
                         unsigned inCount, float* out, unsigned* outCount);
    static int DeltaE2000(float* out, const float* lab1, const float* lab2);
};

#endif
