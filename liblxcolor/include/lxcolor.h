/*
 * liblxcolor - colorimetry of spectra: tristimulus values and colour spaces,
 * colour temperature, dominant wavelength, colour rendering, scotopic
 * quantities, colour differences, status densities and paper indices.
 *
 * Free functions over caller-owned memory and constant standard tables. The
 * library keeps no state, allocates nothing, opens no files and starts no
 * threads; every function is reentrant. Every function returns a code of
 * eCALCOLOR_ERROR_TYPES (0 is success) unless its comment says otherwise, and
 * none of them ever stops the calling process. A function that computes from
 * floating-point input answers a NaN or an infinity among the values it reads
 * with CALCOLOR_ERR_ARGUMENT and writes nothing (the numerical helpers at the
 * end excepted: they are plain arithmetic; CheckUserIlluminant says why).
 *
 * Spectra:
 *   reflective  36 floats, reflectance factors as fractions, 380..730 nm, 10 nm
 *   emissive    421 floats, 360..780 nm at 1 nm; tristimulus values are scaled
 *               by 683 lm/W, so a spectral irradiance in W m-2 nm-1 gives Y in lx
 */
#ifndef LXCOLOR_H
#define LXCOLOR_H

#include <stdint.h>

#if defined(_WIN32)
#  if defined(LXCOLOR_BUILD)
#    define LXCOLOR_API __declspec(dllexport)
#  else
#    define LXCOLOR_API __declspec(dllimport)
#  endif
#elif defined(__GNUC__)
#  define LXCOLOR_API __attribute__((visibility("default")))
#else
#  define LXCOLOR_API
#endif

/* Enumerated arguments: callers pass the enumerations below; the library receives the integer of
 * the same size (the binary interface is the same) and checks it before it takes it for an
 * enumeration value, so that any value a caller passes is answered. */
#if defined(LXCOLOR_BUILD)
#  define LXCOLOR_ENUM(type) int
#else
#  define LXCOLOR_ENUM(type) type
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Result codes --------------------------------------------------------- */

typedef enum eCALCOLOR_ERROR_TYPES {
    CALCOLOR_SUCCESS = 0,
    CALCOLOR_ERR_CALCULATION = 1,     /* no weighting table, conversion failed, u'/v' outside -1..1 */
    CALCOLOR_ERR_OUT_OF_RANGE = 2,    /* outside the validity range of a colour-temperature method */
    CALCOLOR_ERR_ARGUMENT = 4,        /* missing pointer, wrong count, unknown code */
    CALCOLOR_ERR_UNDEFINED = 6,       /* zero denominator */
    CALCOLOR_ERR_DENSITY = 7,         /* density of a non-positive weighted reflectance */
    CALCOLOR_ERR_COLOR_SPACE = 8,     /* colour-space computation failed */
    CALCOLOR_ERR_INDEX_RANGE = 9,     /* index outside its validity, undefined conversion */
    CALCOLOR_ERR_NOT_SUPPORTED = 12   /* reserved colour space, unsupported conversion */
} eCALCOLOR_ERROR_TYPES;

/* Value of a colour result that could not be computed. */
#define CALCOLOR_NO_VALUE (-11000.0f)

/* ---- Codes ---------------------------------------------------------------- */

/* Observer. */
typedef enum tOBSERVER {
    OBSERVER_2 = 0,   /* CIE 1931 2 degree */
    OBSERVER_10 = 1   /* CIE 1964 10 degree */
} tOBSERVER;

/* Illuminant codes. */
typedef enum tILLUMINANTS {
    ILLUMINANT_A = 0,
    ILLUMINANT_C = 1,
    ILLUMINANT_D50 = 2,
    ILLUMINANT_D65 = 3,
    ILLUMINANT_ID50 = 4,
    ILLUMINANT_ID65 = 5,
    ILLUMINANT_F2 = 6,
    ILLUMINANT_F6 = 7,
    ILLUMINANT_F7 = 8,
    ILLUMINANT_F8 = 9,
    ILLUMINANT_F9 = 10,
    ILLUMINANT_F10 = 11,
    ILLUMINANT_F11 = 12,
    ILLUMINANT_F12 = 13,
    ILLUMINANT_USER = 14,        /* reserved; no user illuminant is defined (answers 1) */
    ILLUMINANT_RESERVED = 23,    /* identifier of the empty rows of the illuminant table */
    ILLUMINANT_A_UVCUT = 160,    /* CIE A behind the UV-cut filter */
    ILLUMINANT_EMISSIVE = 240,   /* the spectrum is the light itself */
    ILLUMINANT_EMISSIVE2 = 241,  /* the same as 240 */
    ILLUMINANT_END = 255         /* ends the illuminant table */
} tILLUMINANTS;

/* Colour spaces of tCOLOR: 0..5 reflective, 6..13 emissive, 2 both.
 *  code  values[0]          values[1]                 values[2]
 *   0    L*                 a*                        b*
 *   1    L*                 C*                        h (0..360 degrees)
 *   2    X                  Y                         Z
 *   3    x                  y                         Y
 *   4    Hunter L           a                         b
 *   5    reserved (reflective requests answer 12)
 *   6    Ev                 Tcp (K), formula          duv
 *   7    x                  y                         Ev
 *   8    Ev                 u'                        v'
 *   9    Ev                 Tcp (K), JIS isotemperature lines   duv
 *  10    Ev                 dominant wavelength (nm, negative: complementary)   purity (%)
 *  11    Ra                 R1 ... values[15] R15
 *  12    peak wavelength (nm)
 *  13    Ev                 scotopic illuminance      scotopic/photopic ratio
 * Ev is always Y of the 2 degree observer. */
enum {
    COLORSPACE_LAB = 0,
    COLORSPACE_LCH = 1,
    COLORSPACE_XYZ = 2,
    COLORSPACE_YXY = 3,
    COLORSPACE_HUNTERLAB = 4,
    COLORSPACE_RESERVED = 5,
    COLORSPACE_TCP_FORMULA = 6,
    COLORSPACE_EVXY = 7,
    COLORSPACE_LVUV = 8,
    COLORSPACE_TCP_JIS = 9,
    COLORSPACE_DOMINANT = 10,
    COLORSPACE_RENDERING = 11,
    COLORSPACE_PEAK = 12,
    COLORSPACE_SCOTOPIC = 13
};

/* ---- Records -------------------------------------------------------------- */

/* In/out record of SpectrumToColor and ConvertColor. */
typedef struct tCOLOR {
    uint32_t colorSpace;   /* colour-space code (see above) */
    uint32_t observer;     /* tOBSERVER */
    uint32_t illuminant;   /* tILLUMINANTS */
    float values[16];      /* results; meaning by colour space */
} tCOLOR;

/* One row of the illuminant table: identifier, 97 relative powers at
 * 300, 305, ..., 780 nm. */
typedef struct tILLUMINANT {
    uint32_t identifier;
    float value[97];
} tILLUMINANT;

/* Status densities: red-filter (cyan), green-filter (magenta), blue-filter
 * (yellow) and visual density. */
typedef struct tDENSITY {
    float red;
    float green;
    float blue;
    float visual;
} tDENSITY;

/* Density statuses (sets of red, green and blue weighting functions;
 * blue / green / red peaks). */
typedef enum eDENSITYSTATUS {
    DENSITY_STATUS_T = 0,     /* ISO 5-3 status T, 460 / 530 / 600 nm */
    DENSITY_STATUS_E = 1,     /* ISO 5-3 status E, 440 / 530 / 600 nm */
    DENSITY_STATUS_A = 2,     /* ISO 5-3 status A, 440 / 530 / 620 nm */
    DENSITY_STATUS_I = 3,     /* ISO 5-3 status I, narrow band, 430 / 535 / 625 nm */
    DENSITY_STATUS_DIN = 4    /* DIN 16536 broad band, 440 / 530 / 600 nm, no negative weights */
} eDENSITYSTATUS;

/* Filter indices ordered by density: highest, middle, lowest. */
typedef enum eDENFILTER {
    DENFILTER_RED = 0,
    DENFILTER_GREEN = 1,
    DENFILTER_BLUE = 2,
    DENFILTER_NEUTRAL = 3   /* EvaluateDenFilter only: a grey sample */
} eDENFILTER;
typedef struct eDENFILTERS {
    uint32_t filter[3];
} eDENFILTERS;

/* In/out record of SpectrumToIndex. For the brightness kinds the first field
 * receives the ISO brightness as a float. */
typedef struct tINDEX {
    union {
        uint32_t observer;   /* input of the whiteness kind */
        float brightness;    /* output of the brightness kinds */
    } field1;
    uint32_t illuminant;     /* input of the whiteness kind */
    float whiteness;         /* W (output) */
    float tint;              /* T (output) */
} tINDEX;

/* SpectrumToIndex kinds. */
enum {
    INDEX_BRIGHTNESS_ISO = 0,
    INDEX_WHITENESS_E313 = 1,
    INDEX_BRIGHTNESS_ISO2 = 2
};

/* CalcDeltaE formulas. */
enum {
    DELTAE_CIE76 = 0,
    DELTAE_CMC = 1,
    DELTAE_CIE94 = 2,
    DELTAE_CIEDE2000 = 3,
    DELTAE_CIE76_2 = 4
};

/* Version record. */
typedef struct tCALCOLOR_VERSION {
    uint32_t major;
    uint32_t minor;
    uint32_t third;
} tCALCOLOR_VERSION;

/* ---- Colour values ---------------------------------------------------------- */

/* Colour values of one spectrum: 36 reflectances with a tabulated illuminant,
 * or 421 emissive values with illuminant 240/241. */
LXCOLOR_API int SpectrumToColor(const float* spectrum, int count, tCOLOR* color);

/* Converts the values of one colour space into another (same observer and
 * illuminant in both records). */
LXCOLOR_API int ConvertColor(const tCOLOR* from, tCOLOR* to);

/* ---- Colour differences --------------------------------------------------- */

/* result: dE, dL*, da*, db* of sample minus target (L*a*b* triples).
 * factors: l, c for CMC; kL, kC, kH for CIE94 and CIEDE2000; positive numbers.
 * A NaN or infinite L*, a* or b*, or a factor the formula reads that is NaN,
 * infinite, zero or negative, answers CALCOLOR_ERR_ARGUMENT, nothing written.
 * An unknown formula, or missing factors, answer it with dL*, da*, db* written. */
LXCOLOR_API int CalcDeltaE(float* result, const float* sample, const float* target,
                           unsigned formula, const float* factors);

/* Metamerism index |(b - a) - (d - c)| of two L*a*b* pairs; NaN or infinite
 * values answer CALCOLOR_ERR_ARGUMENT. */
LXCOLOR_API int CalcMetameriIndex(float* index, const float* a, const float* b,
                                  const float* c, const float* d);

/* ---- Densities and indices -------------------------------------------------- */

LXCOLOR_API int SpectrumToDensity(const float* reflectance, int count, tDENSITY* densities,
                                  LXCOLOR_ENUM(eDENSITYSTATUS) status);

/* Yule-Nielsen dot area (n = 1: Murray-Davies) of channel 0..3 (red, green,
 * blue, visual) in per cent. */
LXCOLOR_API int CalcDotArea(float* area, const tDENSITY* tint, const tDENSITY* paper,
                            const tDENSITY* solid, unsigned channel, float n);

/* Hue error and greyness (per cent, 0..100) of sample over paper, for any
 * finite densities. */
LXCOLOR_API int CalcDenHG(float* hueError, float* greyness, const tDENSITY* sample,
                          const tDENSITY* paper);

/* filter: eDENFILTER of the highest density, or DENFILTER_NEUTRAL. */
LXCOLOR_API int EvaluateDenFilter(int* filter, const tDENSITY* sample, const tDENSITY* paper);

/* kind: INDEX_BRIGHTNESS_ISO / INDEX_BRIGHTNESS_ISO2 (ISO 2470 R457) or
 * INDEX_WHITENESS_E313 (ASTM E313 whiteness and tint; C, D50, D65). */
LXCOLOR_API int SpectrumToIndex(const float* reflectance, int count, tINDEX* index, int kind);

/* ---- Colour temperature ----------------------------------------------------- */

/* out: Tcp (K) and duv; xyz: X, Y, Z of the 2 or 10 degree observer. */
LXCOLOR_API int CalcXYZ02_ToTduv(float* out, const double* xyz);
LXCOLOR_API int CalcXYZ10_ToTduv(float* out, const double* xyz);
/* JIS Z 8725 isotemperature lines; Yxy: Y, x, y; observer 0 = 2 degree.
 * x and y must be finite and not negative (else CALCOLOR_ERR_ARGUMENT). */
LXCOLOR_API int CalcXYZ_ToTJISduv(int observer, float* out, const double* Yxy);

/* ---- Tables and version -------------------------------------------------------- */

LXCOLOR_API int GetCalColorVersion(tCALCOLOR_VERSION* version);

/* The library's illuminant table and its row count (26, end row included). */
LXCOLOR_API int GetIlluminantTable(const tILLUMINANT** table, int* count);

/* Copies the user illuminant row into *illuminant (identifier must be 14). */
LXCOLOR_API int GetUserIlluminant(tILLUMINANT* illuminant);

/* Lookups: 1 when found, 0 otherwise.
 * Codes 0..13 and 160: *weights = 3 x 43 doubles (X, Y, Z at 360..780 nm,
 * 10 nm) and *whitePoint = 3 doubles. 240/241: *weights = 3 x 421 doubles
 * of the colour-matching functions, whitePoint untouched. */
LXCOLOR_API int GetWeightFunction(LXCOLOR_ENUM(tILLUMINANTS) illuminant, LXCOLOR_ENUM(tOBSERVER) observer,
                                  const void** weights, const double** whitePoint);
/* 421 scotopic efficiencies, 360..780 nm at 1 nm. */
LXCOLOR_API int GetVisionScotopic(const void** table);

/* ---- User illuminants ------------------------------------------------------- */

/* A user illuminant is a light of 97 relative spectral powers at 300, 305, ..., 780 nm, as a row of the
 * illuminant table. Colours are calculated under it through its emissive form: its powers at 360..780 nm
 * in 1 nm steps, linear between the 5 nm values and divided by the largest of the 97, so that only the
 * shape of the light counts. */

/* Why colours cannot be calculated under a user illuminant (CheckUserIlluminant). */
typedef enum eUSERILLUMINANT {
    USER_ILLUMINANT_USABLE = 0,
    USER_ILLUMINANT_NOT_FINITE = 1, /* a power that is NaN or infinite; detail: its position, 0..96 */
    USER_ILLUMINANT_NEGATIVE = 2,   /* a power below 0; detail: its position, 0..96 */
    USER_ILLUMINANT_DARK = 3,       /* no power above 0 */
    USER_ILLUMINANT_UNSEEN = 4      /* X, Y or Z of the light is 0 (no power where it weighs the light):
                                       detail: observer x 3 + 0 for X, 1 for Y, 2 for Z, the first such */
} eUSERILLUMINANT;

/* The emissive form (421 values) of a user illuminant of count (97) powers. CALCOLOR_ERR_ARGUMENT, nothing
 * written, for a missing pointer, another count, or powers that are not all finite and 0 or more with one
 * above 0. */
LXCOLOR_API int UserIlluminantToEmissive(const float* powers, int count, float* emissive);

/* Whether colours can be calculated under a user illuminant of count (97) powers: every power finite and
 * none below 0, and X, Y and Z of its emissive form above 0 (as floats) for both observers, for colours
 * under it are related to that white. 0 when they can. CALCOLOR_ERR_ARGUMENT for a missing powers pointer
 * or another count (nothing written) and for a power that is no finite number, CALCOLOR_ERR_UNDEFINED for
 * the other faults; *fault (eUSERILLUMINANT) and *detail, each when given, say which. */
LXCOLOR_API int CheckUserIlluminant(const float* powers, int count, int* fault, int* detail);

/* ---- Numerical helpers (the same routines as liblxcalib's) ------------------- */

LXCOLOR_API int MMULT(float* output, const float* matrix, int cols, unsigned rows, const float* vector);
LXCOLOR_API float InnerProduct(const float* a, const float* b, int n);
LXCOLOR_API int InterpolateLaglangePoint(float* output, const float* xs, const float* ys, unsigned n,
                                         float x);
LXCOLOR_API int InterpolateLaglange(const float* targets, float* outputs, int m, const float* xs,
                                    const float* ys, unsigned n);
LXCOLOR_API int bcucof(const float* y, const float* y1, const float* y2, const float* y12,
                       float c[4][4], float d1, float d2);
LXCOLOR_API int bcuint(const float* z, int nx, int ny, const float* xs, const float* ys,
                       float* output, float x, float y);
LXCOLOR_API int bliint(const float* z, unsigned nx, int ny, const float* xs, const float* ys,
                       float* output, float x, float y);

#ifdef __cplusplus
}
#endif

#endif /* LXCOLOR_H */
