// Internal routines of liblxcalib (not exported; the interface is
// lxcalib.h). Routines answer 1 for done and 0 for failed unless noted.
#ifndef LXCALIB_CALIBINTERNAL_H
#define LXCALIB_CALIBINTERNAL_H

#include "lxcalib.h"

namespace lxcalib {

constexpr int kPixels = 128;

// Irradiance pipeline.
int CorrectTempDarkEx(float* counts, uint32_t exposure, int32_t referenceExposure, const float* dark,
                      const float* offset, float temperature, float referenceTemperature, float darkExponent,
                      float offsetSlope);
int CorrectWavelength(const float* sourceWavelength, float* output, const float* source, int mode,
                      const float* targets);
int CalcDeconvolution(const float input[31], float output[48], tagDeconvoCoef coef);
int CalcInverseMatrix(const float a[31][31], float out[31][31]);
float GetStaryMxElement(const float (*packed)[64], int row, int column);
int CorrectLightLooseEx(float* counts, const float (*packed)[64]);
int CorrectSensitive(float* counts, uint32_t exposure, int32_t referenceExposure, const float* coef,
                     float temperature, float sensitivityTemperature, float sensitivityTempCoef);

// Signal corrections: CorrectOffset and CorrectLevel are exported (lxcalib.h).

// UV peak shift: exported, see lxcalib.h.
using tRange = tRANGE;

// Cubic Lagrange value through four nodes of (wl, values).
float Lagrange4(const float* wl, const float* values, int first, float x);

// Light-source model: its library-wide state (one instance, not reentrant).
struct VfsmState {
    const tAVGRAWDATA* raw = nullptr;
    const tMONITORDATA* monitor = nullptr;
    const tCALIBDATA* calib = nullptr;
    const tFACTORYDATA* factory = nullptr;
    float brightness[2][kPixels] = {};  // coefficients under illumination 1 and 2
    float wavelength[kPixels] = {};     // their wavelengths
    float weight[kPixels] = {};
    float emission[kPixels] = {};       // blended emission coefficients
    int32_t first = 0, last = 0;        // evaluation region
    float delta = 0.0f;                 // wavelength offset found, nm
    float measuredDifference[kPixels] = {};
    float zeroLevelDifference[kPixels] = {};
};
VfsmState& Vfsm();

// The level table the model reads: 128 floats at byte 1648 of the factory
// record.
void ModelLevelTable(const tFACTORYDATA* factory, float level[kPixels]);

} // namespace lxcalib

#endif
