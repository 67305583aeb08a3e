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

} // namespace lxcalib

#endif
