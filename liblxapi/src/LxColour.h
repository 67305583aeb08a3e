// Colour evaluation of a 421-value spectrum for the LX colour spaces: cConvertMng (LX numbering to
// liblxcolor's), cColorFunction (colour values) and cColorDiffFunction (differences from a target).
// All colour mathematics is liblxcolor's SpectrumToColor.
#pragma once

#include "lxAPI.h"

#include <cstdint>

// -11000.0 marks a value that could not be computed.
constexpr float kColourNotComputed = -11000.0f;
constexpr float kLuxPerFootcandle = 10.764f;

enum eCF_ERCODE : int32_t {
    CF_OK = 0,
    CF_SOFT = 2,
    CF_NO_CASE = 10,
    CF_NO_OUTPUT = 101,
    CF_NO_SPECTRUM = 102,
    CF_SPACE = 103,
    CF_OBSERVER = 104,
    CF_UNIT = 105,
    CF_MISSING_SPECTRUM = 110,
    CF_XYZ = 120,
    CF_EVTJDUV = 121,
    CF_EVTMDUV = 122,
    CF_EVXY = 123,
    CF_EVUV = 124,
    CF_EVDWPE = 125,
    CF_RA = 126,
    CF_PEAK = 127,
    CF_SCOTOPIC = 128
};

enum eCD_ERCODE : int32_t {
    CD_OK = 0,
    CD_SOFT = 1,
    CD_SPACE = 101,
    CD_OBSERVER = 102,
    CD_NO_TARGET = 103,
    CD_NO_SAMPLE = 104,
    CD_NO_OUTPUT = 105,
    CD_UNIT = 106,
    CD_MISSING_SAMPLE = 110,
    CD_MISSING_TARGET = 120,
    CD_COLOUR_FAILED = 121,
    CD_SPECTRAL = 130
};

struct tCONDITION_TBL {
    int lx;
    int di;
};

class cConvertMng {
public:
    virtual ~cConvertMng() = default;
    int LX2DIColor(int code) const;
    int DI2LXColor(int code) const;
    int LX2DIObs(int code) const;
    int DI2LXObs(int code) const;
    static int getDI(int code, const tCONDITION_TBL* table, int rows);
    static int getLX(int code, const tCONDITION_TBL* table, int rows);
};

class cColorFunction {
public:
    virtual ~cColorFunction() = default;
    int32_t SetParam(const tLX_SPCDATA* spectrum);
    void Clear() { m_set = false; }
    // The codes come from callers and stored records: each is checked before it becomes an
    // enumeration value (103 space, 104 observer, 105 unit; a unit other than 1 is lux).
    int32_t GetColor(tLX_MEASDATA* out, int32_t space, int32_t observer, int32_t unit);
    int32_t caseColorFunction(tLX_MEASDATA* out, eLX_COLORSPACE space, eLX_OBSERVER observer,
                              eILLMINANT_UNIT unit);

private:
    tLX_SPCDATA m_spectrum = {};
    bool m_set = false;
};

class cColorDiffFunction {
public:
    virtual ~cColorDiffFunction() = default;
    int32_t SetTarget(const tLX_SPCDATA* spectrum);
    int32_t SetSample(const tLX_SPCDATA* spectrum);
    int32_t GetDiff(tLX_DIFFDATA* out, int32_t space, int32_t observer, int32_t unit);
    // 0, 1 (the values were soft), 120 (not stored) or 121 (failed).
    int32_t calcColorValue(tLX_MEASDATA* out, const tLX_SPCDATA* spectrum, eLX_COLORSPACE space,
                           eLX_OBSERVER observer, eILLMINANT_UNIT unit);
    static float calcRelative(float target, float sample);
    static float calcAbsolute(float target, float sample);

private:
    cColorFunction m_colour;
    tLX_SPCDATA m_target = {};
    tLX_SPCDATA m_sample = {};
    tLX_MEASDATA m_targetValues = {};
    tLX_MEASDATA m_sampleValues = {};
    bool m_targetSet = false;
    bool m_sampleSet = false;
};
