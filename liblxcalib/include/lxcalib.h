/*
 * liblxcalib - radiometric calibration of the LX-610K's raw sensor spectra,
 * a light-source model for two LED illuminations, and the numerical helpers
 * they are built on.
 *
 * Free functions over caller-owned arrays; only the light-source model keeps
 * library-wide state. The library allocates nothing and never stops the
 * calling process. The entry points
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

/* ---- Records ---------------------------------------------------------------
 * All numbers in host byte order; floats are IEEE single precision. */

/* One averaged sensor read-out (528 bytes). */
typedef struct tAVGRAWDATA {
    float count[128];      /* pixel counts, pixel 0 first */
    float temperature;     /* sensor temperature of this read-out */
    float monitor[3];      /* further monitor values (copied, not used) */
} tAVGRAWDATA;

/* Identification block of the factory record (56 bytes). */
typedef struct tDEVICEID {
    uint8_t identification[4];
    uint8_t reserved4[2];
    uint8_t model[2];      /* four BCD digits */
    uint8_t serial[4];     /* eight BCD digits */
    uint8_t byte12;
    uint8_t reserved13[3];
    uint16_t word16;
    uint8_t byte18;
    uint8_t byte19;
    char signature[4];
    uint8_t reserved24[32];
} tDEVICEID;

/* Second-order (deconvolution) coefficients. */
typedef struct tagDeconvoCoef {
    float centreStep;      /* c0 */
    float centreOffset;    /* c1 */
    float amplitude;       /* c2: amplitude at the first corrected pixel */
    float amplitudeSlope;  /* c3 */
    float fwhm;            /* c4: full width at half maximum, pixels */
} tagDeconvoCoef;

/* Main factory calibration (33872 bytes). */
typedef struct tMAINFACTORYDATA {
    uint32_t reserved0;
    uint32_t reserved4;
    float sensitivityTempCoef;     /* k_s */
    float darkTempExponent;        /* k_d */
    float sensitivitySlope;        /* a of the sensitivity-coefficient line */
    float sensitivityIntercept;    /* b of that line */
    float offsetTempSlope;         /* s_o */
    uint32_t reserved28;
    uint8_t reserved32[12];
    float referenceWavelength[128];  /* nm, ascending */
    uint32_t reserved556;
    int32_t referenceExposure;       /* t_ref */
    float sensitivityTemperature;    /* T_s */
    float level[128];                /* per-pixel gain after the sensitivity */
    float strayLight[128][64];       /* packed stray-light matrix */
    tagDeconvoCoef deconvolution;
    uint32_t reserved33868;
} tMAINFACTORYDATA;

/* Factory record as read from the instrument (33928 bytes). */
typedef struct tFACTORYDATA {
    tDEVICEID deviceId;
    tMAINFACTORYDATA main;
} tFACTORYDATA;

/* Calibration record (3092 bytes). */
typedef struct tCALIBDATA {
    uint32_t flags;                /* bit 0 wavelength, bit 1 dark calibrated */
    float wavelengthShift;         /* nm */
    float referenceTemperature;    /* T_ref: first dark measurement */
    float secondDarkTemperature;
    uint32_t reserved16;
    float dark[128];               /* at the reference exposure */
    uint8_t reserved532[1024];
    float offset[128];             /* counts at zero exposure */
    float sensitivityCoef[128];
    float pixelWavelength[128];    /* calibrated, nm */
} tCALIBDATA;

#define CALIB_FLAG_WAVELENGTH 0x1u
#define CALIB_FLAG_DARK 0x2u

/* Version record. */
typedef struct tCALIB_VERSION {
    uint32_t major;
    uint32_t minor;
    uint32_t third;
} tCALIB_VERSION;

/* ---- Irradiance ------------------------------------------------------------ */

/* Calibrated spectrum (421 values, 360..780 nm at 1 nm) of one read-out.
 * exposure: exposure time of the read-out; kind and reserved are not read. */
LXCALIB_API uint32_t CalcIrradiance(const tAVGRAWDATA* raw, uint32_t exposure, uint32_t kind,
                                    const tFACTORYDATA* factory, const tCALIBDATA* calib, float* output,
                                    uint32_t reserved);
LXCALIB_API uint32_t CalcRadiance(const tAVGRAWDATA* raw, uint32_t exposure, uint32_t kind,
                                  const tFACTORYDATA* factory, const tCALIBDATA* calib, float* output);

/* Temperature and dark correction of 128 counts in place: 0 done, 1 when
 * the counts or the dark table is missing. */
LXCALIB_API uint32_t CorrectByTempAndDark(float* counts, uint32_t exposure, int32_t referenceExposure,
                                          const float* dark, const float* offset, float temperature,
                                          float referenceTemperature, float darkExponent,
                                          float offsetSlope);

/* ---- Calibrations ------------------------------------------------------------- */

/* Wavelength calibration from a dark and a lit read-out (count must be 2). */
LXCALIB_API uint32_t CalcWavelengthShift(const tAVGRAWDATA* records, uint32_t count,
                                         const tFACTORYDATA* factory, tCALIBDATA* calib);
/* Fixture variant: no count, no signal limit, stores only the shift. */
LXCALIB_API uint32_t CalcWavelengthShift_JIGU(const tAVGRAWDATA* records, const tFACTORYDATA* factory,
                                              tCALIBDATA* calib);
/* Dark calibration from a long (50000) and a short (1600) exposure. */
LXCALIB_API uint32_t CalcCalibRadiance(const tAVGRAWDATA* records, int32_t count,
                                       const tFACTORYDATA* factory, tCALIBDATA* calib);
LXCALIB_API uint32_t CalcCalibIrradiance(const tAVGRAWDATA* records, int32_t count,
                                         const tFACTORYDATA* factory, tCALIBDATA* calib);
/* Fixture variant with the two exposure times (they must differ, and the
 * first must not be 0). */
LXCALIB_API uint32_t CalcCalibRadiance_JIGU(const tAVGRAWDATA* records, int32_t count,
                                            const tFACTORYDATA* factory, tCALIBDATA* calib,
                                            uint32_t exposure1, uint32_t exposure2);

/* Calibrated pixel wavelengths: mode 1 copies, mode 0 subtracts a + b.
 * 1 done, 0 for a missing array or another mode. */
LXCALIB_API int GetCenterWaveLengthEx(float* output, const float* input, uint32_t mode, float a, float b);

/* A 36-value spectrum on 380..730 nm back onto 128 pixel wavelengths
 * (cubic Lagrange, at least 1.0). 1 done, 0 for a missing array. */
LXCALIB_API int Re_CorrectWavelength(const float* pixelWavelength, const float* values, float* output);

/* The 38 wavelengths 360, 370, ..., 730 nm followed by two zeros, and a
 * pointer to its third value: the 36-point grid 380..730 nm. */
LXCALIB_API extern const float dLamdaTableEx[40];
LXCALIB_API extern const float* const dLamdaTable;

/* Not supported by this library: 31. */
LXCALIB_API uint32_t CalcZero(void);
LXCALIB_API uint32_t CalcCalibRef(void);
LXCALIB_API uint32_t CalcPreRadianceFactor(void);
LXCALIB_API uint32_t CalcPatchSearch(void);

/* ---- Signal corrections (128-pixel signals; 1 done, 0 not) ------------------- */

/* output[i] = counts[i] - offset[i] for i < n (pixel 0 also for n = 0) and
 * the largest difference; 0 for n above 128 or negative. */
LXCALIB_API int CorrectOffset(const float* offset, const float* counts, float* output, float* largest, int n);
/* counts[i] *= level[i]. */
LXCALIB_API int CorrectLevel(float* counts, const float* level);
/* counts[i] -= offset[i] in place. */
LXCALIB_API int CorrectOffsetSimple(float* counts, const float* offset);
/* Weighted mean of positions over pixels first..last; 0 (result 0.0) when
 * the weights or weighted positions do not sum above 0. */
LXCALIB_API int CalcCenterOfGravity(const float* positions, const float* weights, float* result, int first,
                                    int last);
/* counts[i] *= t_ref / t; 0 for t = 0. */
LXCALIB_API int CorrectExposureTime(float* counts, uint32_t exposure, int32_t referenceExposure);
/* Temperature and dark correction without the offset temperature slope. */
LXCALIB_API int CorrectTempDark(float* counts, uint32_t exposure, int32_t referenceExposure, const float* dark,
                                const float* offset, float temperature, float referenceTemperature,
                                float darkExponent);
/* output[i] = b[i] a[i] c[i] / d[i], then a[i] -= output[i]. */
LXCALIB_API int ZeroCalForWhite(float* a, float* output, const float* b, const float* c, const float* d);
/* a[i] -= b[i]. */
LXCALIB_API int ZeroCalForMes(float* a, const float* b);
/* output[i] = input[i] exp((T - T0) k1 k2) + addend; stops with 0 at the
 * first input value of 0 or below. */
LXCALIB_API int CalcOffset(const float* input, float* output, float T0, float addend, float T, float k1, float k2);
/* Stray-light correction without a matrix (leaves the counts unchanged). */
LXCALIB_API int CorrectLightLoose(float* counts);
/* No linearity correction is needed: always 1. */
LXCALIB_API int CorrectLinearity(float* counts);
/* Mode 1 copies; any other mode smooths with 0.25, 0.5, 0.25. */
LXCALIB_API int FilteringAdjoinedPixel(const float* input, float* output, uint32_t mode);
/* Resamples counts in place from the source onto the target wavelengths. */
LXCALIB_API int CorrectWavelengthPixel(const float* sourceWavelength, float* counts, const float* targetWavelength);
/* 1 when the signal level (peak above 10 counts) is the expected one (0 or
 * 1); the state becomes the expected level. */
LXCALIB_API int CheckLevelRad(const float* counts, uint32_t expectedLevel, uint32_t* state);
/* output[i] = max(0, input[i] gain + offset). */
LXCALIB_API int MakeSensitivityCoef(const float* input, float* output, float gain, float offset);
/* As GetCenterWaveLengthEx. */
LXCALIB_API int GetCenterWaveLengthEx2(float* output, const float* input, uint32_t mode, float a, float b);
/* The pixel nearest to x among at most four within x +- 5 nm (-1 and 0
 * when none or more than four lie there). */
LXCALIB_API int calc_index_wavelength(const float* wavelength, int n, int32_t* index, float x);
/* calc_index_wavelength for two wavelengths; 1 when both are found. */
LXCALIB_API int CalcPixWaveLengthEvaluation(const float* wavelength, int n, int32_t* index1, int32_t* index2,
                                            float wavelength1, float wavelength2);

/* ---- UV peak shift ------------------------------------------------------------ */

/* Pixel regions of the first-order and second-order UV peaks, ends
 * inclusive (defaults 0, 29, 90, 127). */
typedef struct tRANGE {
    int32_t firstStart;
    int32_t firstEnd;
    int32_t secondStart;
    int32_t secondEnd;
} tRANGE;

/* Half range and step in nm of the coarse and the fine stage of the shift
 * search (the search uses these values). */
LXCALIB_API extern const float COARSE_SCAN[2];
LXCALIB_API extern const float FINE_SCAN[2];

/* Shift (nm, rounded to 0.001) that lines the measured second-order peak up
 * with the predicted one; 1 when found within +-5.00005 nm (a search that
 * ran writes the shift even when it is beyond that). */
LXCALIB_API int GetWavelengthShift(const float* wavelength, const float* measured, const float* predicted,
                                   float* shift);
LXCALIB_API int GetWavelengthShiftOrg(const float* wavelength, const float* measured, const float* predicted,
                                      float* shift);
/* Peak regions of a spectrum; 1 (0 only for a missing array). */
LXCALIB_API int GetCalcRange(const float* spectrum, tRANGE* range);
/* The shift search over the pixels first..last; 1 when found. */
LXCALIB_API int CalcUVPeakShift(const float* wavelength, const float* measured, const float* predicted, int first,
                                int last, float* shift);
/* output = spectrum / area on first..last, 0 elsewhere; an area of 0 or
 * below is first set to the sum over the region. 0 for a zero area. */
LXCALIB_API int NormalizeSpec(const float* spectrum, int first, int last, float* area, float* output);
/* The spectrum evaluated at wavelength[i] + shift (cubic Lagrange). */
LXCALIB_API int ShiftUvSpec(const float* wavelength, const float* spectrum, float* output, float shift);
/* Sum of squared differences over first..last. */
LXCALIB_API float CalcResidue(const float* a, const float* b, int first, int last);
/* Second-order coefficients: the second-order spectrum over the sum of the
 * first-order peak; 1 when formed. */
LXCALIB_API int MakeUV2ndCorrectCoef(const float* firstOrder, const float* secondOrder, float* coefficients,
                                     tRANGE* range);
/* Removes the second-order light of a and b with their coefficients; 1
 * when the range is valid (strictly increasing inside 0..127). */
LXCALIB_API int CalcUV2ndLight(float* a, float* b, const float* coefficientsA, const float* coefficientsB,
                               const tRANGE* range);

/* ---- Patch search ---------------------------------------------------------------
 * A running peak detector fed one scan position at a time, and the search of
 * a flat patch before or after a detected peak. The caller owns the state
 * and allocates it with room for its history: sizeof(tPATCHSEARCH) plus
 * (n + 1) floats for a scan of n positions (the history is indexed by scan
 * position, 0 to n). It sets the window width, channel weights, exponent and
 * threshold and sets previousPeak negative; then per position it fills
 * channelSignal and calls CalcPeakData and SearchPeakPoint, and after a peak
 * has ended GetPatchData (mode 0 first patch, 1 between peaks, 2 last patch). */
typedef struct tPATCHSEARCH {
    int32_t windowWidth;
    int32_t previousPeak;      /* scan position of the previous peak; negative before the first */
    int32_t insidePeak;        /* 1 while inside a peak */
    float peakMaximum;
    float currentValue;
    float previousValue;
    int32_t maximumPosition;
    float currentChannel[6];
    float previousChannel[6];
    float channelWeight[6];
    float exponent;
    float channelSignal[6];
    float threshold;
#if defined(__cplusplus) && defined(__GNUC__)
    __extension__ float history[];  /* byte 132: peak value per scan position */
#else
    float history[];           /* byte 132: peak value per scan position */
#endif
} tPATCHSEARCH;

/* Nothing to prepare: 0. */
LXCALIB_API int InitPatchSearch(void);
LXCALIB_API int CalcSmthData(void);
LXCALIB_API int JudgeRangeEnable(void);
/* 1 before the first peak. */
LXCALIB_API int IsFirstPeak(const tPATCHSEARCH* state);
/* First position of the moving-average window that ends at position. */
LXCALIB_API int GetMovAvgPivot(const tPATCHSEARCH* state, uint32_t position);
/* Sorts values into descending order and answers the one at n / 2. */
LXCALIB_API uint16_t CalcMedian(uint16_t* values, int n);
/* Peak value of the channel signal: sqrt(sum of (signal^p) (weight^p)). */
LXCALIB_API int CalcPeakData(tPATCHSEARCH* state);
/* 1 when a peak has just ended at this position. */
LXCALIB_API int SearchPeakPoint(tPATCHSEARCH* state, int position);
/* Patch range next to the last peak; scanRecord's third value is the scan
 * length. 1 and the range, or 0 with both outputs 0. */
LXCALIB_API int GetPatchData(tPATCHSEARCH* state, const uint32_t* scanRecord, const void* reserved, int mode,
                             int32_t* start, int32_t* end);
/* Flat stretch before a known end or after a known start (negative =
 * unknown). 1 and the range, or 0 with both outputs -1. */
LXCALIB_API int GetPatchRange(const tPATCHSEARCH* state, int n, int start, int end, int32_t* startOut,
                              int32_t* endOut, float fallbackThreshold);
/* The rank-th smallest |v[k+1] - v[k]| plus 1; -1 for n of 300 or more (or
 * a rank that the n - 1 differences do not reach). */
LXCALIB_API float GetRankValueDiff(const float* values, uint32_t n, int rank);
/* Level below the first gap of more than 50 in the sorted values, in steps
 * of 50 up to 500; 0 without such a gap. */
LXCALIB_API float GetLimitDiffPeak(const float* values, int n);
/* qsort comparison of two floats, ascending. */
LXCALIB_API int compare_real_calib(const void* a, const void* b);

/* ---- Light-source model ---------------------------------------------------------
 * A model of measurements under two LED illuminations: LED output corrected
 * for the diodes' forward voltages, per-pixel brightness coefficients of an
 * object under both illuminations, a blend weighted by the fluorescence of a
 * standard sample, and the search of a fine wavelength offset that makes the
 * blend smoothest. The model keeps library-wide state (registered records,
 * coefficient arrays, evaluation region, offset, stored differences): its
 * routines must not run concurrently. Routines answer 1 for done and 0 for
 * not unless noted; a missing pointer is a failure, never an abort. */

/* Monitor record (20 bytes): value[0] the temperature and value[1..3] the
 * three monitor values of a read-out, then four zero bytes. */
typedef struct tMONITORDATA {
    float value[4];
    uint32_t reserved;
} tMONITORDATA;

/* Excitation wavelengths 300..450 nm and emission wavelengths 370..610 nm
 * (10 nm) of the bispectral radiance factor BRF_STD of a fluorescent
 * standard: excitation i and emission j at index j * 16 + i. */
LXCALIB_API extern const float BRF_MU[16];
LXCALIB_API extern const float BRF_LAMBDA[25];
LXCALIB_API extern const float BRF_STD[400];
LXCALIB_API extern const float* const pSelectBRF;   /* BRF_STD */
/* Transmittances of a UV-cut filter (not read by any routine). */
LXCALIB_API extern const float TF_UVCUT[12];

/* Registers the records the model reads: raw records, three monitor
 * records, calibration and factory record. 1. */
LXCALIB_API int RegistPointer(const tAVGRAWDATA* raw, const tMONITORDATA* monitor, const tCALIBDATA* calib,
                              const tFACTORYDATA* factory);
/* 1 only for kind 2 or 3 with the wavelength and the dark calibration
 * done; the factory record is not read. */
LXCALIB_API int IsCalibrated(const tFACTORYDATA* factory, const tCALIBDATA* calib, int32_t kind);
/* The monitor record of a read-out (zeros for a missing one). */
LXCALIB_API tMONITORDATA MeasDataToStrMonitorData(const tAVGRAWDATA* raw);
/* Pre-radiance factor of three read-outs (count 3 or 5): output 4 x 38
 * values on 360..730 nm (the two brightness spectra, then the two
 * illuminant spectra); searchMode (optional) asks for the offset search and
 * receives the found flag. 0; 4 missing record or wrong count; 6 not
 * calibrated (the check asks for kind 0, so this library always answers 6
 * for valid input); 9 resampling failed; 19 or 25 from CalcRefByVFSMEx2. */
LXCALIB_API uint32_t __CalcPreRadianceFactor(const tAVGRAWDATA* records, uint32_t count,
                                             const tFACTORYDATA* factory, const tCALIBDATA* calib, float* output,
                                             uint32_t* searchMode);
/* Registers the records, forms raw 2 - raw 1 and raw 3 - raw 1 and, with
 * the search flag, searches the offset on them. The brightness output is
 * not written. 0; 4 missing pointer; 19 differences not formed; 25 search
 * failed. raw: three record pointers; monitor: three records. */
LXCALIB_API uint32_t CalcRefByVFSMEx2(float* brightness, const float* illuminant, const tAVGRAWDATA* const* raw,
                                      const tMONITORDATA* monitor, uint32_t search, uint32_t* found,
                                      const tCALIBDATA* calib, const tFACTORYDATA* factory);
/* The wavelength-offset search on two spectra (2 x 128) under the
 * illuminant data (2 x 128); selector 1 or 2 judges that illumination's
 * coefficients, any other the blended emission coefficients. 1 when the
 * search ran (found tells whether an offset was found), 0 when a step
 * failed or the check value is not 1. */
LXCALIB_API int CalcBrightnessCoefBothSearchEx(const void* reserved, const float* illuminant, const float* spectra,
                                               uint32_t selector, uint32_t* found, int check);
/* Brightness coefficients (2 x 128) of both illuminations at the offset
 * delta, with the registered records; wavelength (optional) receives the
 * reference wavelengths. mode bit 1 applies the stray-light correction. */
LXCALIB_API int CalcBrightnessCoefBoth(float* coefficients, const float* illuminant, float* wavelength,
                                       const float* spectra, uint32_t mode, int check, float delta);
/* Counts resampled from the pixel onto the target wavelengths, stray-light
 * corrected (mode bit 1), times the level table, times 1000. */
LXCALIB_API int CalcObjectEmissionEx(float* output, const float* counts, const float* pixelWavelength,
                                     const float* targetWavelength, uint32_t mode, const float* level,
                                     uint32_t reserved1, uint32_t reserved2, const tFACTORYDATA* factory);
/* CalcObjectEmissionEx from the calibrated pixel wavelengths onto the
 * reference wavelengths with the level table at byte 1648 of the factory
 * record. */
LXCALIB_API int CalcObjectEmissionEx__(float* output, const float* counts, const tFACTORYDATA* factory,
                                       const tCALIBDATA* calib, uint32_t mode);
/* emission / white per pixel (0 below 360 nm, 1 when both are 0, FLT_MAX
 * when only white is 0), smoothed 0.25, 0.5, 0.25; n must be 128. */
LXCALIB_API int CalcBrightCoef(float* output, const float* emission, const float* white, const float* wavelength,
                               int n);
/* Blend weights from the fluorescence coefficients of data 1, data 2 and
 * the target (optional); mode 0 computes them from spectra, any other mode
 * takes the data as the coefficients. */
LXCALIB_API int CalcWeightCoef(float* weights, const float* target, const float* data2, const float* data1,
                               const float* wavelength, int n, int mode);
/* Fluorescence of an illumination under the bispectral table (columns at
 * least 16 excitation, rows emission, j * 16 + i): without wavelengths on
 * the 38-point grid 360..730 nm (n 38), else on the n given wavelengths
 * with bilinear interpolation. 0 outside 370..610 nm. */
LXCALIB_API int CalcFlourescenceCoef(float* output, const float* illumination, const float* wavelength, int n,
                                     const float* table, int columns, int rows);
/* Blended emission coefficients; wavelengths the given table (n 128),
 * 360..730 (n 38) or 380..730 nm (n 36). */
LXCALIB_API int CalcEmissionCoef(float* output, const float* coefficients2, const float* coefficients1,
                                 const float* weights, const float* wavelength, int n);
/* measured / white reference (38 values in percent on 360..730 nm brought
 * onto the pixel wavelengths). */
LXCALIB_API int CalcCalibIlluminant(float* output, const float* measured, const float* wavelength,
                                    const float* white);
LXCALIB_API int MakePixWhiteRefCoefEx(float* output, const float* wavelength, const float* white);
/* LED-corrected illuminant: mode 0 corrects, mode 1 corrects and stores the
 * differences, mode 2 adds the stored differences. A and B: 4 x 128
 * coefficient blocks; monitor values are taken minus 11000. */
LXCALIB_API int CalcMeasIlluminantEx(float* output, const float* measured, int mode, uint32_t model, const float* A,
                                     const float* B, tMONITORDATA m1, tMONITORDATA m2, tMONITORDATA m3,
                                     const float* zeroLevel, float* zeroLevelOutput);
/* Forward-voltage corrections of n (at most 128) counts in place: model 1
 * the three-point model with p = (f1, f2, f3), q = (f4, f5), r = f7,
 * otherwise the cubic model with x1 = f1, x2 = f4, x3 = f2, x4 = f5. */
LXCALIB_API int CorrectVfEx(float* counts, int n, const float* A, const float* B, uint32_t model, uint32_t reserved1,
                            uint32_t reserved2, float f1, float f2, float f3, float f4, float f5, float f6, float f7,
                            float f8);
/* Cubic model: counts / ((P_A(x1) + P_B(x2)) / (P_A(x3) + P_B(x4))); 0 at
 * the first pixel whose powers are 0 or below (later pixels unchanged). */
LXCALIB_API int CorrectVf(float* counts, int n, const float* A, const float* B, float x1, float x2, float x3,
                          float x4);
LXCALIB_API int CorrectVf3dPolyModel(float* counts, int n, const float* A, const float* B, float x1, float x2,
                                     float x3, float x4);
/* Three-point model with p[3], q[2] and the temperature r. */
LXCALIB_API int CorrectVf3PointsModel(float* counts, int n, const float* p, const float* q, float r, const float* A,
                                      const float* B);
/* c[0] x^3 + c[1] x^2 + c[2] x + c[3] (0 for a missing c). */
LXCALIB_API double GetLEDPower3dPoly(float x, const float* c);
/* LED power of the three-point model from the pairs (p0, p1), (p2, p3),
 * (q0, q1), (r0, r1). */
LXCALIB_API double GetLEDPower3Points(uint32_t model, float p0, float p1, float p2, float p3, float q0, float q1,
                                      float r0, float r1);
/* Evaluation region: the pixels nearest 440 and 510 nm (within 5 nm). */
LXCALIB_API int CalcEvalMeasWaveShiftRegion(const float* wavelength, int n, int32_t* first, int32_t* last);
/* Roughness R, mean M and E = 1000 R / M^2 of 128 values over first..last
 * (second differences read up to last + 2, which must be a pixel); E -1
 * and 0 when M is not above 0. */
LXCALIB_API int MeasWaveShiftEvaluation(float* evaluation, const float* data, int first, int last);
LXCALIB_API int EvalMeasWaveShift(float* evaluation, const void* reserved, const float* data, int first, int last);
/* 1 when the evaluation succeeds with a mean of at least 4.0. */
LXCALIB_API int EvalMeasWaveShiftJudgeFirst(const float* data, int first, int last, float* evaluation);
/* Coefficients a, b, c of the parabola through y at x = -1, 0, +1. */
LXCALIB_API int MakeQuadraticPolynomialCoef(const float* y, float* coefficients);
/* Vertex and its value: 1 with kind 0 (minimum) or 1 (maximum), 0 with
 * kind 2 when the parabola is flat. */
LXCALIB_API int EvalQuadraticPolynomial(const float* coefficients, float* extreme, float* vertex, int* kind);
/* 1 when the value is at most 0.005555555. */
LXCALIB_API int IsOKCoefC(float value);
/* Over records of four floats: the shift (fourth value) of the record with
 * the smallest first value when it is inner and its third value passes
 * IsOKCoefC; else -100.0 and 0. */
LXCALIB_API int CalcBestWaveLengthShift(const float* records, int count, float* shift);
/* Steps of the search, on the library-wide state: 01 evaluates the selected
 * coefficients; 02 prepares coefficients, weights, emission and region at
 * offset 0; 03 judges the emission coefficients; 04 evaluates at -1 and +1
 * (y[0], y[2]); 05 evaluates at one offset. */
LXCALIB_API int CalcBrightnessCoefBothSearchEx_sub01(uint32_t selector, float* evaluation);
LXCALIB_API int CalcBrightnessCoefBothSearchEx_sub02(const float* illuminant, const float* spectra);
LXCALIB_API int CalcBrightnessCoefBothSearchEx_sub03(float* evaluation);
LXCALIB_API int CalcBrightnessCoefBothSearchEx_sub04(const float* illuminant, const float* spectra,
                                                     uint32_t selector, float* y);
LXCALIB_API int CalcBrightnessCoefBothSearchEx_sub05(const float* illuminant, const float* spectra,
                                                     uint32_t selector, float delta, float* evaluation);

/* ---- Version ---------------------------------------------------------------- */

/* 0 and 1, 20, 0; 4 for a missing pointer. */
LXCALIB_API uint32_t GetCalibVerion(tCALIB_VERSION* version);

/* ---- Numerical helpers (single precision, sums in index order) --------------- */

/* output[r] = sum over c of matrix[r * cols + c] * vector[c]; 1 (0 only for
 * a missing output when rows are asked for). */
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

/* Bicubic coefficients of one cell (Numerical Recipes bcucof); 1 (0 only
 * for a missing array). */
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
