/*
 * liblxcalib - radiometric calibration of the LX-610K's raw sensor spectra
 * and the numerical helpers it is built on.
 *
 * Free functions over caller-owned arrays; the library keeps no state,
 * allocates nothing and never stops the calling process. The entry points
 * return a code of eCALIB_ERROR_TYPES (0 is success); the numerical helpers
 * answer 1 for done and 0 for not possible, as each comment says.
 */
#ifndef LXCALIB_H
#define LXCALIB_H

#include <stdint.h>

#if defined(_WIN32)
#  if defined(LXCALIB_BUILD)
#    define LXCALIB_API __declspec(dllexport)
#  else
#    define LXCALIB_API __declspec(dllimport)
#  endif
#elif defined(__GNUC__)
#  define LXCALIB_API __attribute__((visibility("default")))
#else
#  define LXCALIB_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Result codes --------------------------------------------------------- */

typedef enum eCALIB_ERROR_TYPES {
    CALIB_SUCCESS = 0,
    CALIB_ERR_ARGUMENT = 4,          /* missing pointer or wrong record count */
    CALIB_ERR_WAVELENGTH_DIFF = 5,
    CALIB_ERR_NOT_CALIBRATED = 6,
    CALIB_ERR_NO_SHIFT = 7,
    CALIB_ERR_PRERADIANCE = 9,
    CALIB_ERR_LEVEL = 13,
    CALIB_ERR_TEMP_DARK = 14,
    CALIB_ERR_SENSITIVITY = 16,
    CALIB_ERR_STRAY_LIGHT = 17,
    CALIB_ERR_RESAMPLING = 18,
    CALIB_ERR_WEAK_SIGNAL = 27,
    CALIB_ERR_DARK_TOO_HIGH = 28,
    CALIB_ERR_NOT_SUPPORTED = 31
} eCALIB_ERROR_TYPES;

/* Version record. */
typedef struct tCALIB_VERSION {
    uint32_t major;
    uint32_t minor;
    uint32_t third;
} tCALIB_VERSION;

/* ---- Version ---------------------------------------------------------------- */

/* 0 and 1, 20, 0; 4 for a missing pointer. */
LXCALIB_API uint32_t GetCalibVerion(tCALIB_VERSION* version);

/* ---- Numerical helpers (single precision, sums in index order) --------------- */

/* output[r] = sum over c of matrix[r * cols + c] * vector[c]; always 1. */
LXCALIB_API int MMULT(float* output, const float* matrix, int cols, unsigned rows, const float* vector);

/* Sum of a[i] * b[i]; 0 for n below 1. */
LXCALIB_API float InnerProduct(const float* a, const float* b, int n);

/* Lagrange interpolation of the table xs (strictly ascending), ys at x:
 * quadratic at the ends, cubic inside. 1 and *output, or 0. */
LXCALIB_API int InterpolateLaglangePoint(float* output, const float* xs, const float* ys, unsigned n,
                                         float x);

/* The same at m targets; 0 at the first target that fails. */
LXCALIB_API int InterpolateLaglange(const float* targets, float* outputs, int m, const float* xs,
                                    const float* ys, unsigned n);

/* Bicubic coefficients of one cell (Numerical Recipes bcucof); always 1. */
LXCALIB_API int bcucof(const float* y, const float* y1, const float* y2, const float* y12,
                       float c[4][4], float d1, float d2);

/* Bicubic interpolation on the grid z[j * nx + i] at (xs[i], ys[j]). */
LXCALIB_API int bcuint(const float* z, int nx, int ny, const float* xs, const float* ys,
                       float* output, float x, float y);

/* Bilinear interpolation strictly inside the grid; 0 sets *output to 0. */
LXCALIB_API int bliint(const float* z, unsigned nx, int ny, const float* xs, const float* ys,
                       float* output, float x, float y);

#ifdef __cplusplus
}
#endif

#endif /* LXCALIB_H */
