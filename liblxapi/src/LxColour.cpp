// Colour values and differences of spectra through liblxcolor, with the soft-code table per colour
// space.
#include "LxColour.h"

#include "lxcolor.h"

#include <cmath>
#include <cstring>

namespace {

// Evaluates spectra in the LX colour spaces through SpectrumToColor and forms target-to-sample
// differences. SetParam stores a spectrum, GetColor checks the codes, and caseColorFunction picks
// the row of its space, translates the numbering and sorts the library's code into success, soft
// or failure. A soft result still delivers values, with those that could not be computed set to
// kColourNotComputed. cColorDiffFunction keeps its own target and sample, runs both through one
// cColorFunction and arranges the differences per space, so both spectra must be set before
// GetDiff.
const tCONDITION_TBL s_ColorTbl[9] = {{0, 7}, {1, 8}, {2, 9}, {3, 6}, {4, 10}, {5, 2}, {6, 11}, {7, 12}, {9, 13}};
const tCONDITION_TBL s_ObsTbl[2] = {{0, 0}, {1, 1}};

// How one LX colour space is computed and which liblxcolor codes are soft.
struct tColourCase {
    int space;
    int32_t failure;       // code when liblxcolor fails otherwise
    int count;             // values delivered
    int soft[3];           // soft liblxcolor codes (0 ends the list)
    bool convertEv;        // Ev (value 0) in foot-candles for unit 1, on success
    bool markAllOnSoft;    // colour rendering: a soft code marks every value
};

// In the order of the dispatch table: 5, 2, 3, 0, 1, 4, 6, 7, 9.
const tColourCase caseColor[9] = {
    {5, CF_XYZ, 3, {0, 0, 0}, false, false},
    {2, CF_EVTJDUV, 3, {2, 4, 8}, true, false},
    {3, CF_EVTMDUV, 3, {2, 8, 0}, true, false},
    {0, CF_EVXY, 3, {8, 0, 0}, true, false},
    {1, CF_EVUV, 3, {1, 6, 0}, true, false},
    {4, CF_EVDWPE, 3, {6, 0, 0}, true, false},
    {6, CF_RA, 16, {2, 8, 0}, false, true},
    {7, CF_PEAK, 1, {0, 0, 0}, false, false},
    {9, CF_SCOTOPIC, 3, {6, 0, 0}, true, false},
};

// The zero test keeps the list's padding from counting as a code. A row of three zeros, such as
// the one for space 5, has no soft code, so there any non-zero code is a failure.
bool IsSoft(const tColourCase& c, int code)
{
    for (const int s : c.soft)
        if (s != 0 && s == code) return true;
    return false;
}

// Sample minus target: target 100 and sample 120 give 20. A marked operand marks the result; plain
// subtraction would turn -11000 into a believable difference.
float Delta(float target, float sample)
{
    if (target == kColourNotComputed || sample == kColourNotComputed) return kColourNotComputed;
    return sample - target;
}

// Gives the sample as a percentage of the target, not the deviation: target 100 and sample 120
// give 120. Targets below 1e-37, zero and negative ones included, yield the mark instead of a
// division.
float Percent(float target, float sample)
{
    if (target == kColourNotComputed || sample == kColourNotComputed || target < 1e-37f) return kColourNotComputed;
    return sample / target * 100.0f;
}

} // namespace

// ---- cConvertMng ----

int cConvertMng::getDI(int code, const tCONDITION_TBL* table, int rows)
{
    // An unusable table answers -1, the same as a code that has no row.
    if (!table || rows < 1) return -1;
    for (int i = 0; i < rows; ++i)
        if (table[i].lx == code) return table[i].di;
    return -1;
}

// The reverse of getDI. Both tables hold each number once per column, so a listed code survives
// the round trip: LX 3 becomes 6, and 6 becomes 3 again.
int cConvertMng::getLX(int code, const tCONDITION_TBL* table, int rows)
{
    if (!table || rows < 1) return -1;
    for (int i = 0; i < rows; ++i)
        if (table[i].di == code) return table[i].lx;
    return -1;
}

// The row counts 9 and 2 are written out in these four calls; a row added to a table is found only
// if they grow with it. LX code 8 has no row and gives -1.
int cConvertMng::LX2DIColor(int code) const { return getDI(code, s_ColorTbl, 9); }
int cConvertMng::DI2LXColor(int code) const { return getLX(code, s_ColorTbl, 9); }
int cConvertMng::LX2DIObs(int code) const { return getDI(code, s_ObsTbl, 2); }
int cConvertMng::DI2LXObs(int code) const { return getLX(code, s_ObsTbl, 2); }

// ---- cColorFunction ----

int32_t cColorFunction::SetParam(const tLX_SPCDATA* spectrum)
{
    // A null pointer leaves the earlier spectrum stored and usable.
    if (!spectrum) return CF_MISSING_SPECTRUM;
    m_spectrum = *spectrum;
    m_set = true;
    return CF_OK;
}

// The order of the checks decides which code a call with several mistakes gets. A negative unit is
// refused, while 7, for example, is computed as lux.
int32_t cColorFunction::GetColor(tLX_MEASDATA* out, int32_t space, int32_t observer, int32_t unit)
{
    if (!out) return CF_NO_OUTPUT;
    if (!m_set) return CF_NO_SPECTRUM;
    if (space < LX_CS_EVXY || space > LX_CS_SCOTOPIC) return CF_SPACE;
    if (observer != LX_OBSERVER_2 && observer != LX_OBSERVER_10) return CF_OBSERVER;
    if (unit < 0) return CF_UNIT;
    if (space == LX_CS_SPECTRUM) {
        // Spectral values are handed out as stored, without liblxcolor and without the test for
        // finite numbers.
        std::memcpy(out->value, m_spectrum.value, sizeof(out->value));
        return CF_OK;
    }
    return caseColorFunction(out, static_cast<eLX_COLORSPACE>(space), static_cast<eLX_OBSERVER>(observer),
                             unit == LX_UNIT_FOOTCANDLE ? LX_UNIT_FOOTCANDLE : LX_UNIT_LUX);
}

int32_t cColorFunction::caseColorFunction(tLX_MEASDATA* out, eLX_COLORSPACE space, eLX_OBSERVER observer,
                                          eILLMINANT_UNIT unit)
{
    const tColourCase* c = nullptr;
    for (const tColourCase& row : caseColor)
        if (row.space == static_cast<int>(space)) {
            c = &row;
            break;
        }
    // This method is public and can be called without GetColor's checks, so a space that has no
    // row is caught here.
    if (!c) return CF_NO_CASE;
    const cConvertMng convert;
    tCOLOR colour = {};
    colour.colorSpace = static_cast<uint32_t>(convert.LX2DIColor(space));
    colour.observer = static_cast<uint32_t>(convert.LX2DIObs(observer));
    colour.illuminant = ILLUMINANT_EMISSIVE2;
    // A spectrum holding NaN or infinity has no colour in any space: liblxcolor
    // refuses it as an argument, a code that the table method of Tcp takes
    // for a soft one, so it fails here as a case of its own.
    for (const float v : m_spectrum.value)
        if (!std::isfinite(v)) return c->failure;
    const int code = SpectrumToColor(m_spectrum.value, LX_SPECTRUM_VALUES, &colour);
    const bool soft = code != 0 && IsSoft(*c, code);
    // Failures return before anything is copied, so the caller's values stay as they were.
    if (code != 0 && !soft) return c->failure;
    float values[16];
    std::memcpy(values, colour.values, sizeof(values));
    // Moves the library's third value to the front, so 10, 20, 30 become 30, 10, 20. The unit
    // conversion below and GetDiff both expect Ev as value 0.
    if (space == LX_CS_EVXY) {
        values[0] = colour.values[2];
        values[1] = colour.values[0];
        values[2] = colour.values[1];
    }
    if (soft && c->markAllOnSoft)
        for (float& v : values) v = kColourNotComputed;
    // Only the third value is lost in a soft scotopic result; the first two remain usable.
    if (soft && space == LX_CS_SCOTOPIC) values[2] = kColourNotComputed;
    const bool footcandles = unit == LX_UNIT_FOOTCANDLE;
    if (footcandles && space == LX_CS_SCOTOPIC) {
        // Both illuminances, also for a soft result.
        for (int i = 0; i < 2; ++i)
            if (values[i] != kColourNotComputed) values[i] /= kLuxPerFootcandle;
    } else if (footcandles && !soft && c->convertEv && values[0] != kColourNotComputed) {
        // 107.64 lux become 10 foot-candles. Outside the scotopic space a soft result keeps its
        // value in lux.
        values[0] /= kLuxPerFootcandle;
    }
    // Only the row's count is written, one float for the peak and sixteen for colour rendering;
    // later entries of the output keep their old contents.
    std::memcpy(out->value, values, sizeof(float) * static_cast<size_t>(c->count));
    return soft ? CF_SOFT : CF_OK;
}

// ---- cColorDiffFunction ----

int32_t cColorDiffFunction::SetTarget(const tLX_SPCDATA* spectrum)
{
    // The target is copied and stays in force for later GetDiff calls until it is replaced; null
    // leaves it unchanged.
    if (!spectrum) return CD_MISSING_TARGET;
    m_target = *spectrum;
    m_targetSet = true;
    return CD_OK;
}

int32_t cColorDiffFunction::SetSample(const tLX_SPCDATA* spectrum)
{
    if (!spectrum) return CD_MISSING_SAMPLE;
    m_sample = *spectrum;
    m_sampleSet = true;
    return CD_OK;
}

float cColorDiffFunction::calcRelative(float target, float sample)
{
    return Percent(target, sample);
}

float cColorDiffFunction::calcAbsolute(float target, float sample)
{
    return Delta(target, sample);
}

int32_t cColorDiffFunction::calcColorValue(tLX_MEASDATA* out, const tLX_SPCDATA* spectrum, eLX_COLORSPACE space,
                                           eLX_OBSERVER observer, eILLMINANT_UNIT unit)
{
    // SetParam overwrites the spectrum held by m_colour, which is why target and sample can take
    // turns in one object.
    if (m_colour.SetParam(spectrum) != CF_OK) return CD_MISSING_TARGET;
    const int32_t r = m_colour.GetColor(out, space, observer, unit);
    if (r == CF_OK) return CD_OK;
    // The two classes number a soft result differently: CF_SOFT is 2, CD_SOFT is 1. Other codes
    // collapse into CD_COLOUR_FAILED.
    if (r == 1 || r == CF_SOFT) return CD_SOFT;
    return CD_COLOUR_FAILED;
}

int32_t cColorDiffFunction::GetDiff(tLX_DIFFDATA* out, int32_t spaceCode, int32_t observerCode, int32_t unitCode)
{
    if (!out) return CD_NO_OUTPUT;
    if (spaceCode < LX_CS_EVXY || spaceCode > LX_CS_SCOTOPIC) return CD_SPACE;
    if (observerCode != LX_OBSERVER_2 && observerCode != LX_OBSERVER_10) return CD_OBSERVER;
    if (!m_targetSet) return CD_NO_TARGET;
    if (!m_sampleSet) return CD_NO_SAMPLE;
    // Stricter than GetColor: a unit other than lux or foot-candle is refused, not taken as lux.
    if (unitCode != LX_UNIT_LUX && unitCode != LX_UNIT_FOOTCANDLE) return CD_UNIT;
    const auto space = static_cast<eLX_COLORSPACE>(spaceCode);
    const auto observer = static_cast<eLX_OBSERVER>(observerCode);
    const auto unit = static_cast<eILLMINANT_UNIT>(unitCode);
    if (space == LX_CS_SPECTRUM) return CD_SPECTRAL;
    const int32_t t = calcColorValue(&m_targetValues, &m_target, space, observer, unit);
    // calcColorValue answers 0, 1, 120 or 121, so only real failures pass this limit. The output
    // has not been touched yet.
    if (t > CD_SOFT + 1) return t;
    const int32_t s = calcColorValue(&m_sampleValues, &m_sample, space, observer, unit);
    if (s > CD_SOFT + 1) return s;
    const float* a = m_targetValues.value;
    const float* b = m_sampleValues.value;
    float* d = out->value;
    // The value members are not cleared between calls, so a case may read only as many entries as
    // its space delivers; a further index would pick up numbers from an earlier space.
    switch (space) {
    case LX_CS_XYZ:
        for (int i = 0; i < 3; ++i) {
            d[i] = Delta(a[i], b[i]);
            d[3 + i] = Percent(a[i], b[i]);
        }
        break;
    case LX_CS_TCP_JIS:
    case LX_CS_TCP_FORMULA:
        d[0] = Delta(a[0], b[0]);
        d[1] = Percent(a[0], b[0]);
        d[2] = Delta(a[1], b[1]);
        // The third value of the two Tcp spaces is not compared, so its place carries the mark.
        d[3] = kColourNotComputed;
        break;
    case LX_CS_EVXY:
    case LX_CS_EVUV:
    case LX_CS_DOMINANT:
        d[0] = Delta(a[0], b[0]);
        d[1] = Percent(a[0], b[0]);
        d[2] = Delta(a[1], b[1]);
        d[3] = Delta(a[2], b[2]);
        break;
    case LX_CS_RENDERING:
        for (int i = 0; i < 16; ++i) d[i] = Delta(a[i], b[i]);
        break;
    case LX_CS_PEAK:
        d[0] = Delta(a[0], b[0]);
        break;
    case LX_CS_SCOTOPIC:
        d[0] = Delta(a[0], b[0]);
        d[1] = Percent(a[0], b[0]);
        d[2] = Delta(a[1], b[1]);
        d[3] = Percent(a[1], b[1]);
        // After a soft scotopic result the third value is marked, and Delta passes the mark on
        // while the four entries before it stay valid.
        d[4] = Delta(a[2], b[2]);
        break;
    default:
        break;
    }
    return t == CD_SOFT || s == CD_SOFT ? CD_SOFT : CD_OK;
}
