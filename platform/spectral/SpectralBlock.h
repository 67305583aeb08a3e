/*
 * SpectralBlock.h - the 152-value spectral block of a measured patch (tPreRadFactorValue).
 *
 * Every simulated instrument (the VR-8, the handhelds, the diagnosis tiles) delivers a patch as one block
 * of 152 floats in this layout, and the VR-8 SDK's calculation turns a block back into colour values.
 * The program stores blocks and never looks inside them.  A block whose 152 values are all zero stands
 * for a patch that has not been measured.
 *
 * The block describes the sample, not one measurement condition: its reflectance without fluorescence,
 * and its fluorescence (what it absorbs in the UV and violet and where it re-emits).  From these the
 * radiance factor under any light source follows, so M0 (illuminant A), M1 (D50), M2 (UV cut) and the
 * other measurement conditions differ as they do on a real instrument: a paper with optical brightener
 * looks bluer and brighter under D50 than under A, and M2 shows it almost without its brightener.
 *
 *   index    count  content
 *   0        1      layout tag, SPECTRAL_BLOCK_LAYOUT_V1 (1.0)
 *   1        1      source instrument (SpectralBlockSource); informational
 *   2        1      measuring aperture index (0 Auto, 1..4); informational
 *   3        1      reserved, 0
 *   4..44    41     reflectance factor without fluorescence, rho(l), 380..780 nm in 10 nm steps, 1.0 = the
 *                   perfect reflecting diffuser
 *   45..85   41     fluorescence emission e(l), 380..780 nm in 10 nm steps, per nm: the spectral distribution
 *                   of the re-emitted power per unit of absorbed power; sum(e) x 10 nm = 1, or all 0 for a
 *                   sample that does not fluoresce
 *   86..98   13     excitation a(m), 300..420 nm in 10 nm steps: the fraction of the incident power at m that
 *                   is absorbed and re-emitted (0..1)
 *   99..151  53     reserved, 0
 *
 * Radiance factor of the sample lit by a source S (relative spectral power, any scale):
 *
 *   beta_S(l) = rho(l) + e(l) x [ sum over m of a(m) S(m) x 10 nm ] / S(l)
 *
 * The fluorescence term is 0 where S(l) is below a millionth of S's largest value.
 */
#ifndef SPECTRALBLOCK_H
#define SPECTRALBLOCK_H

#include <math.h>
#include <string.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    SPECTRAL_BLOCK_VALUES = 152,
    SPECTRAL_BLOCK_TAG = 0,
    SPECTRAL_BLOCK_SOURCE = 1,
    SPECTRAL_BLOCK_APERTURE = 2,
    SPECTRAL_BLOCK_REFLECTANCE = 4,   /* first of SPECTRAL_BLOCK_BANDS values */
    SPECTRAL_BLOCK_EMISSION = 45,     /* first of SPECTRAL_BLOCK_BANDS values */
    SPECTRAL_BLOCK_EXCITATION = 86,   /* first of SPECTRAL_BLOCK_EXCITATION_BANDS values */
    SPECTRAL_BLOCK_RESERVED = 99,
    SPECTRAL_BLOCK_BANDS = 41,             /* 380..780 nm, 10 nm */
    SPECTRAL_BLOCK_EXCITATION_BANDS = 13,  /* 300..420 nm, 10 nm */
    SPECTRAL_BLOCK_REFLECTANCE_36 = 36,    /* 380..730 nm, 10 nm: the reflectance that colorimetry takes */
    SPECTRAL_BLOCK_SOURCE_VALUES = 97      /* a source spectrum: 300..780 nm, 5 nm */
};

#define SPECTRAL_BLOCK_LAYOUT_V1 1.0f

typedef enum SpectralBlockSource {
    SPECTRAL_SOURCE_UNKNOWN = 0,
    SPECTRAL_SOURCE_VR8 = 1,
    SPECTRAL_SOURCE_VR6 = 2,
    SPECTRAL_SOURCE_VR3 = 3,
    SPECTRAL_SOURCE_VR3WL = 4,
    SPECTRAL_SOURCE_TILE = 5
} SpectralBlockSource;

/* Non-zero when any value is non-zero (a NaN counts as non-zero): the patch has been measured. */
static inline int SpectralBlockIsMeasured(const float block[SPECTRAL_BLOCK_VALUES])
{
    for (int i = 0; i < SPECTRAL_BLOCK_VALUES; ++i)
        if (!(block[i] == 0.0f))
            return 1;
    return 0;
}

/* Non-zero when the block is in this layout with finite, plausible values. */
static inline int SpectralBlockIsValid(const float block[SPECTRAL_BLOCK_VALUES])
{
    if (block[SPECTRAL_BLOCK_TAG] != SPECTRAL_BLOCK_LAYOUT_V1)
        return 0;
    for (int i = 0; i < SPECTRAL_BLOCK_VALUES; ++i)
        if (!isfinite(block[i]))
            return 0;
    for (int i = 0; i < SPECTRAL_BLOCK_BANDS; ++i)
        if (block[SPECTRAL_BLOCK_REFLECTANCE + i] < -0.05f || block[SPECTRAL_BLOCK_REFLECTANCE + i] > 2.0f
            || block[SPECTRAL_BLOCK_EMISSION + i] < 0.0f)
            return 0;
    for (int i = 0; i < SPECTRAL_BLOCK_EXCITATION_BANDS; ++i)
        if (block[SPECTRAL_BLOCK_EXCITATION + i] < 0.0f || block[SPECTRAL_BLOCK_EXCITATION + i] > 1.0f)
            return 0;
    return 1;
}

/* A non-fluorescent sample with the reflectance of 36 values (380..730 nm); 740..780 nm take 730 nm. */
static inline void SpectralBlockFromReflectance36(float block[SPECTRAL_BLOCK_VALUES],
                                                  const float reflectance[SPECTRAL_BLOCK_REFLECTANCE_36],
                                                  SpectralBlockSource source)
{
    memset(block, 0, sizeof(float) * SPECTRAL_BLOCK_VALUES);
    block[SPECTRAL_BLOCK_TAG] = SPECTRAL_BLOCK_LAYOUT_V1;
    block[SPECTRAL_BLOCK_SOURCE] = (float)source;
    for (int i = 0; i < SPECTRAL_BLOCK_BANDS; ++i)
        block[SPECTRAL_BLOCK_REFLECTANCE + i] = reflectance[i < SPECTRAL_BLOCK_REFLECTANCE_36 ? i : 35];
}

/* Gives the sample the fluorescence of a stilbene-type optical brightener: excitation peaking at 350 nm
   with the value `peak` (0..1), emission peaking at 435 nm.  A peak of 0.2 adds about 0.056 to the
   radiance factor at 440 nm under D50, 0.041 under illuminant A and 0.002 behind the UV-cut filter. */
static inline void SpectralBlockSetBrightener(float block[SPECTRAL_BLOCK_VALUES], float peak)
{
    double sum = 0.0;
    for (int i = 0; i < SPECTRAL_BLOCK_BANDS; ++i) {
        const double l = 380.0 + 10.0 * i;
        const double s = l < 435.0 ? 18.0 : 35.0;
        const double e = l < 395.0 ? 0.0 : exp(-0.5 * ((l - 435.0) / s) * ((l - 435.0) / s));
        block[SPECTRAL_BLOCK_EMISSION + i] = (float)e;
        sum += e * 10.0;
    }
    for (int i = 0; i < SPECTRAL_BLOCK_BANDS; ++i)
        block[SPECTRAL_BLOCK_EMISSION + i] = peak > 0.0f ? (float)(block[SPECTRAL_BLOCK_EMISSION + i] / sum) : 0.0f;
    for (int i = 0; i < SPECTRAL_BLOCK_EXCITATION_BANDS; ++i) {
        const double m = 300.0 + 10.0 * i;
        block[SPECTRAL_BLOCK_EXCITATION + i] = peak > 0.0f ? (float)(peak * exp(-0.5 * ((m - 350.0) / 28.0) * ((m - 350.0) / 28.0))) : 0.0f;
    }
}

/* Radiance factor at 380..730 nm (36 values) of the sample lit by `source` (97 values, 300..780 nm, 5 nm).
   Returns 1, or 0 when the block is not valid or the source has no power. */
static inline int SpectralBlockRadianceFactor(const float block[SPECTRAL_BLOCK_VALUES],
                                              const float source[SPECTRAL_BLOCK_SOURCE_VALUES],
                                              float out[SPECTRAL_BLOCK_REFLECTANCE_36])
{
    if (!SpectralBlockIsValid(block))
        return 0;
    double peak = 0.0;
    for (int i = 0; i < SPECTRAL_BLOCK_SOURCE_VALUES; ++i) {
        if (!isfinite(source[i]) || source[i] < 0.0f)
            return 0;
        if (source[i] > peak)
            peak = source[i];
    }
    if (peak <= 0.0)
        return 0;
    double absorbed = 0.0; /* sum of a(m) S(m) x 10 nm; S at 300 + 10 k nm is source[2 k] */
    for (int k = 0; k < SPECTRAL_BLOCK_EXCITATION_BANDS; ++k)
        absorbed += (double)block[SPECTRAL_BLOCK_EXCITATION + k] * source[2 * k] * 10.0;
    for (int i = 0; i < SPECTRAL_BLOCK_REFLECTANCE_36; ++i) {
        const double s = source[16 + 2 * i]; /* 380 + 10 i nm */
        double beta = block[SPECTRAL_BLOCK_REFLECTANCE + i];
        if (s > peak * 1e-6)
            beta += block[SPECTRAL_BLOCK_EMISSION + i] * absorbed / s;
        out[i] = (float)beta;
    }
    return 1;
}

#ifdef __cplusplus
}
#endif

#endif /* SPECTRALBLOCK_H */
