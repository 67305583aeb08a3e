// cITervanSDK: the normal and the manual measurement, its polling and stop, the starts used by the
// multi-device functions, and the zero calibration with its state.
#include "cITervanSDK.h"
#include "LxCommands.h"

#include <cstring>

namespace {

// Codes of the measuring operations are recorded with an offset; their code 1 stays 1.
int32_t OperationCode(int32_t code)
{
    // A refusal with code 3 is recorded as 40003, so the number alone tells which layer failed; a
    // plain 1 is passed through.
    return code == 1 ? 1 : 40000 + code;
}

// Compared with an illuminance in lux, and a reading of exactly this value still passes.
constexpr float kIlluminanceLimit = 100000.0f;
constexpr int32_t kColourOffset = 30000;

} // namespace

// Fetches the state from the third parameter byte of the answer. On any failure the caller's
// variable keeps its value, which is why the measuring functions preset theirs before calling.
int32_t cITervanSDK::GetCalibrateStatus(int32_t* state)
{
    if (!state) return 1101;
    if (!isRemoteON()) return 1102;
    const uint8_t p[4] = {1, 0, 0, 0};
    ResPacket answer;
    if (const int32_t r = Exchange(lxcmd::ZeroCalibration, p, 4, answer)) {
        setPrevError(r);
        return 1103;
    }
    *state = answer.PointerParam()[2];
    return 0;
}

// Starts a normal measurement once the remote, calibration and state checks have passed. Both 0
// and 1 mean that it was started and that measureTime is filled; 1 adds that the calibration state
// carries a warning. On every other code measureTime is left alone.
int32_t cITervanSDK::DoMeasurement(int* measureTime)
{
    if (!measureTime) return 1303;
    if (!isRemoteON()) return 1302;
    if (!CalibrationComplete()) return 1301;
    int32_t state = LX_CALIBSTATE_READY;
    if (const int32_t r = GetCalibrateStatus(&state)) {
        setPrevError(r);
        return 1304;
    }
    if (state != LX_CALIBSTATE_READY && state != LX_CALIBSTATE_WARNING) return 1306;
    if (const int32_t r = m_irrad.Execute(*this)) {
        setPrevError(OperationCode(r));
        return r == OP_NO_TIME ? 1307 : 1305;
    }
    *measureTime = static_cast<int>(m_irrad.MeasureTime());
    // GetMeasData reads this flag later to choose between the illuminance limits and the count
    // range, so it has to follow the kind of measurement that was started.
    m_manual = false;
    if (state == LX_CALIBSTATE_WARNING) {
        m_warning = 1;
        return 1;
    }
    return 0;
}

// The status goes in as well as out: its incoming value is handed to the operation, so the caller
// must initialise it and pass the same variable on each poll. Once the measurement has finished,
// the spectrum is checked here before the caller fetches any result.
int32_t cITervanSDK::PollingMeasure(int32_t* status)
{
    if (!status) return 1201;
    if (!isRemoteON()) return 1202;
    uint32_t s = static_cast<uint32_t>(*status);
    const int32_t r = m_irrad.Polling(*this, &s);
    *status = static_cast<int32_t>(s);
    // A count overflow has its own return code and records no previous error.
    if (r == OP_COUNT_OVER) return 1206;
    if (r != 0) {
        setPrevError(OperationCode(r));
        return 1205;
    }
    // A return of 0 does not mean finished; the caller has to look at the status.
    if (*status != LX_MEAS_FINISHED) return 0;
    tSPC_RADIANCE radiance;
    if (!m_results.GetSpectrum(&radiance)) return 0;
    tLX_SPCDATA spectrum;
    std::memcpy(spectrum.value, radiance.value, sizeof(spectrum.value));
    m_colour.SetParam(&spectrum);
    tLX_MEASDATA evxy;
    // Lux is requested whatever unit the user has chosen, because the limit below is in lux.
    const int32_t c = m_colour.GetColor(&evxy, LX_CS_EVXY, m_properties.Obserber(), LX_UNIT_LUX);
    // Codes below 4 are accepted. A 4 is recorded as 30004 and the results are discarded, so a
    // failed reading is not evaluated afterwards.
    if (c >= 4) {
        setPrevError(kColourOffset + c);
        m_results.ClearAll();
        return 1203;
    }
    if (evxy.value[0] > kIlluminanceLimit) {
        m_results.ClearAll();
        return 1204;
    }
    return 0;
}

int32_t cITervanSDK::StopMeasurement()
{
    if (!isRemoteON()) return 1401;
    if (const int32_t r = m_irrad.Stop(*this)) {
        setPrevError(OperationCode(r));
        return 1402;
    }
    return 0;
}

int32_t cITervanSDK::SetManualMeasParameters(uint32_t exposureTime, uint32_t cumulativeNum)
{
    // Word 0 of the measuring-factor record is 1208 for the longest exposure, word 7 is 100.
    tMEASFACTOR factor = {};
    factor.field[0] = exposureTime == 50000 ? 1208u : 0u;
    factor.field[1] = exposureTime;
    factor.field[2] = cumulativeNum;
    factor.field[7] = 100;
    // The false selects writing. The pair is remembered below only after the instrument has
    // accepted it, since GetMeasData later looks up the permitted count range by these two values.
    if (const int32_t r = SetGetMeasFactor(false, &factor)) {
        setPrevError(r);
        return 1331;
    }
    m_manualExposure = exposureTime;
    m_manualCumulative = cumulativeNum;
    return 0;
}

// The old results are cleared and the new factor is written before the calibration is checked. A
// return of 1321 or 1324 therefore leaves no earlier results and the new exposure already set.
int32_t cITervanSDK::DoManualMeasurement(uint32_t exposureTime, uint32_t cumulativeNum)
{
    if (!isRemoteON()) return 1322;
    const tVERSION wanted = {{tLX_VERSION{1, 12, 0}, tLX_VERSION{}, tLX_VERSION{}}};
    if (!isFirmVersionNewerThan(&wanted)) return 1326;
    m_results.ClearAll();
    if (const int32_t r = SetManualMeasParameters(exposureTime, cumulativeNum)) {
        setPrevError(r);
        return 1331;
    }
    if (!CalibrationComplete()) return 1321;
    int32_t state = LX_CALIBSTATE_READY;
    if (const int32_t r = GetCalibrateStatus(&state)) {
        setPrevError(r);
        return 1324;
    }
    if (state != LX_CALIBSTATE_READY && state != LX_CALIBSTATE_WARNING) return 1321;
    if (const int32_t r = m_irrad.StartManualMeas(*this)) {
        setPrevError(OperationCode(r));
        return 1325;
    }
    m_manual = true;
    if (state == LX_CALIBSTATE_WARNING) {
        m_warning = 1;
        return 1;
    }
    return 0;
}

// Makes no remote or calibration check of its own, so the caller has to do that first. The
// measurement kind is set even when the start fails.
int32_t cITervanSDK::StartMeasure()
{
    const int32_t r = m_irrad.Start(*this);
    m_manual = false;
    if (r != 0) {
        setPrevError(OperationCode(r));
        return 10601;
    }
    return 0;
}

int32_t cITervanSDK::StartManualMeasure()
{
    const int32_t r = m_irrad.StartManualMeas(*this);
    m_manual = true;
    if (r != 0) {
        setPrevError(OperationCode(r));
        return 10601;
    }
    return 0;
}

int32_t cITervanSDK::GetMeasureTime(int* time)
{
    if (!time) return 10701;
    if (const int32_t r = m_irrad.GetTime(*this)) {
        setPrevError(OperationCode(r));
        return r == OP_GETTIME_NO_TIME ? 10702 : 10703;
    }
    *time = static_cast<int>(m_irrad.MeasureTime());
    return 0;
}

int32_t cITervanSDK::StartCalibration()
{
    if (!isRemoteON()) return 11102;
    if (const int32_t r = m_calibOp.Execute(*this)) {
        setPrevError(OperationCode(r));
        return 11101;
    }
    return 0;
}

// As with the measurement, the incoming status is passed to the operation, and it is written back
// even when polling fails.
int32_t cITervanSDK::PollingCalibration(int32_t* status)
{
    if (!isRemoteON()) return 11204;
    if (!status) return 11201;
    uint32_t s = static_cast<uint32_t>(*status);
    const int32_t r = m_calibOp.Polling(*this, &s);
    *status = static_cast<int32_t>(s);
    if (r == 0) return 0;
    setPrevError(OperationCode(r));
    return r == OP_CALIB_MARKED_INVALID ? 11203 : 11202;
}
