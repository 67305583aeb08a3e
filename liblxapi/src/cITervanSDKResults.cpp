// cITervanSDK: results of the last measurement - colour values, difference from the current target,
// rank, corrected raw counts - and the colour values of a stored spectrum.
#include "cITervanSDK.h"

#include <cstring>

namespace {

constexpr int32_t kColourOffset = 30000;
constexpr int32_t kDiffOffset = 50000;
constexpr int32_t kRankOffset = 20000;
// Written to every value before a result is computed, so a caller can recognise values that were
// not filled.
constexpr float kUnsetValue = -50000.0f;

// Lower illuminance limit (lx) of a normal measurement per exposure-time setting; setting 2 has none.
bool LowIlluminance(uint32_t setting, float ev)
{
    // The limits themselves count as low: with setting 0, a reading of 50 lx is low and 50.1 lx is
    // not.
    switch (setting) {
    case 0: return ev <= 50.0f;
    case 1: return ev <= 10.0f;
    case 3: return ev <= 100.0f;
    default: return false;
    }
}

} // namespace

// Uses the observer saved with the spectrum but the illuminance unit set now. The array behind
// values must have room for a complete tLX_MEASDATA, as that much is copied in and out. The stored
// spectrum also stays loaded in m_colour, so every other user has to set its own first.
int32_t cITervanSDK::StoredColour(const tLX_LISTDATA& stored, int32_t space, float* values)
{
    tLX_SPCDATA spectrum;
    std::memcpy(spectrum.value, stored.value, sizeof(spectrum.value));
    if (const int32_t r = m_colour.SetParam(&spectrum)) {
        setPrevError(kColourOffset + r);
        return 5807;
    }
    tLX_MEASDATA out;
    // The caller's values go in first, so those the chosen colour space does not fill come back
    // unchanged.
    std::memcpy(out.value, values, sizeof(out.value));
    const int32_t r = m_colour.GetColor(&out, space, static_cast<int32_t>(stored.observer),
                                        m_properties.IlluminantUnit());
    if (r >= 4) {
        setPrevError(kColourOffset + r);
        return 5808;
    }
    std::memcpy(values, out.value, sizeof(out.value));
    return 0;
}

// Evaluates the last spectrum in the requested colour space. 0 is a plain result, 1 a usable
// result with the reason in m_warning, and anything else a failure. Once the device and pointer
// checks are passed, data is overwritten even when the call fails.
int32_t cITervanSDK::GetMeasData(int32_t space, tLX_MEASDATA* data)
{
    if (!isRemoteON()) return 3704;
    if (!data) return 3705;
    for (float& v : data->value) v = kUnsetValue;
    tSPC_RADIANCE radiance;
    if (!m_results.GetSpectrum(&radiance)) return 3703;
    tLX_SPCDATA spectrum;
    std::memcpy(spectrum.value, radiance.value, sizeof(spectrum.value));
    m_colour.SetParam(&spectrum);
    bool low = false;
    if (m_manual) {
        // A manual reading is judged by its highest corrected count against its pair's range.
        const cMeasTimeRangeChecker checker;
        tAVGRAWDATA raw;
        if (m_results.GetRaw(&raw, 0) &&
            checker.IsValidPair(m_manualExposure, m_manualCumulative)) {
            // This fetches the raw record again before correcting it, so the counts read above are
            // not corrected twice. The factor is the total exposure: 1000 with 4 accumulations
            // gives 4000.
            GetCorrectedCountValuesSDK(&raw, static_cast<int>(m_manualExposure * m_manualCumulative));
            float highest = raw.count[0];
            for (float c : raw.count) highest = c > highest ? c : highest;
            // A count equal to either limit is still in range. The warning does not stop the
            // evaluation; it turns the final result into 1.
            if (highest < static_cast<float>(checker.GetLowerLimit(m_manualExposure, m_manualCumulative)))
                m_warning = 7;
            else if (highest > static_cast<float>(checker.GetUpperLimit(m_manualExposure, m_manualCumulative)))
                m_warning = 6;
        }
    } else {
        // The limit is judged on the spectrum before the user calibration is applied, and in lux,
        // so neither the user's factors nor the chosen unit can shift it.
        tLX_MEASDATA evxy;
        const int32_t e = m_colour.GetColor(&evxy, LX_CS_EVXY, m_properties.Obserber(), LX_UNIT_LUX);
        low = (e == CF_OK || e == CF_SOFT) && LowIlluminance(m_exposureSetting, evxy.value[0]);
    }
    // The corrected spectrum has to be handed over again, since m_colour still holds the
    // uncorrected one.
    if (m_userCalibChannel != 0) {
        for (int i = 0; i < LX_SPECTRUM_VALUES; ++i) spectrum.value[i] *= m_userCalib.value[i];
        m_colour.SetParam(&spectrum);
    }
    const int32_t r = m_colour.GetColor(data, space, m_properties.Obserber(), m_properties.IlluminantUnit());
    // A computation that failed outright is a failure even when a warning is pending; the warning stays
    // readable.
    if (r != CF_OK && r != CF_SOFT) {
        if (low) m_warning = 2;
        setPrevError(kColourOffset + r);
        return 3702;
    }
    // Low illuminance takes precedence: when the computation also reports CF_SOFT, the warning is
    // 2 and not 3.
    if (low) {
        m_warning = 2;
        return 1;
    }
    if (r == CF_SOFT) {
        m_warning = 3;
        return 1;
    }
    // An earlier warning, such as the 1 set at the start or the 6 or 7 of a manual reading, still
    // makes the result 1.
    return m_warning != 0 ? 1 : 0;
}

// Reloads the target from the instrument on each call, so a target changed on the device is
// respected. The sample comes from GetMeasData and therefore already includes the user
// calibration.
int32_t cITervanSDK::GetColorDifference(int32_t space, tLX_DIFFDATA* diff)
{
    if (!isRemoteON()) return 4706;
    if (!diff) return 4707;
    if (const int32_t r = reloadCurrentTargetData()) {
        setPrevError(r);
        return 4701;
    }
    tLX_MEASDATA sample;
    const int32_t measured = GetMeasData(LX_CS_SPECTRUM, &sample);
    if (measured != 0 && measured != 1) {
        setPrevError(measured);
        return 4702;
    }
    tLX_SPCDATA target;
    std::memcpy(target.value, m_target.value, sizeof(target.value));
    if (const int32_t r = m_colourDiff.SetTarget(&target)) {
        setPrevError(kDiffOffset + r);
        return 4703;
    }
    tLX_SPCDATA spectrum;
    std::memcpy(spectrum.value, sample.value, sizeof(spectrum.value));
    if (const int32_t r = m_colourDiff.SetSample(&spectrum)) {
        setPrevError(kDiffOffset + r);
        return 4704;
    }
    const int32_t r = m_colourDiff.GetDiff(diff, space, m_properties.Obserber(), m_properties.IlluminantUnit());
    if (r != CD_OK && r != CD_SOFT) {
        setPrevError(kDiffOffset + r);
        return 4705;
    }
    // The warning set by GetMeasData is kept, so a soft result of the difference does not replace
    // it.
    if (measured == 1) return 1;
    if (r == CD_SOFT) {
        m_warning = 3;
        return 1;
    }
    return 0;
}

// Classifies the reading by illuminance and chromaticity, after user calibration and in the unit
// currently set. A reading with a warning is still sorted.
int32_t cITervanSDK::SortOutRank(tLX_RANK* rank)
{
    if (!isRemoteON()) return 8103;
    if (!rank) return 8104;
    tLX_MEASDATA evxy;
    const int32_t measured = GetMeasData(LX_CS_EVXY, &evxy);
    if (measured >= 2) {
        setPrevError(measured);
        return 8101;
    }
    const tLX_EvxyDATA point = {evxy.value[0], evxy.value[1], evxy.value[2]};
    const int32_t r = m_rank.GetRank(rank, &point);
    switch (r) {
    case RANK_OK:
        // The rank class counts from 0, the interface from 1. Only a match is adjusted.
        rank->number += 1;
        return 0;
    // No match is a valid outcome with warning 4, unlike RANK_NO_RANK, which is returned as an
    // error.
    case RANK_NOT_MATCHED:
        m_warning = 4;
        return 1;
    case RANK_NO_RANK:
        setPrevError(kRankOffset + r);
        return 8105;
    default:
        setPrevError(kRankOffset + r);
        return 8102;
    }
}

// Fills raw from the result store and corrects it in place for temperature, dark level and offset.
// Whatever raw held before is not used as input. The return is 0 even when there was nothing to
// correct, so callers must check for a record themselves.
int32_t cITervanSDK::GetCorrectedCountValuesSDK(tAVGRAWDATA* raw, int factor)
{
    // Exactly one record is copied, whatever the pool holds.
    if (!raw || !m_results.GetRaw(raw, 0)) return 0;
    CorrectByTempAndDark(raw->count, static_cast<uint32_t>(factor), m_factory.main.referenceExposure, m_calib.dark,
                         m_calib.offset, raw->temperature, m_calib.referenceTemperature,
                         m_factory.main.darkTempExponent, m_factory.main.offsetTempSlope);
    return 0;
}
