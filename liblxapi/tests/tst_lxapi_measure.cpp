// liblxAPI measurement tests through the exports against the simulated LX-610K: the closed loop from
// the lamp to Ev, x, y and the spectrum, the manual checks and factor, the bounded waits and record
// transfer, the zero calibration, and the multi-device functions.
#include <QtTest>

#include "LxColour.h"
#include "LxTestSupport.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace lxtest;

namespace {

// Limits the polling loops, so an operation that never ends shows up as a failed check and not as
// a hanging test.
constexpr int kPollBound = 50;

// Polls until status 2 or a failure; the last result, with the final status in *status.
int32_t PollToEnd(void* handle, eLX_MEASSTATUS* status)
{
    int32_t r = 0;
    // The status is set to idle before each poll, so a value left from an earlier round cannot end
    // the loop. If the bound runs out, the result is 0 with an unfinished status; callers must
    // therefore check both.
    for (int i = 0; i < kPollBound; ++i) {
        *status = LX_MEAS_IDLE;
        r = LXPollingMeasure(handle, status);
        // A failure and the finished status can arrive in the same poll, as with 1206 and status 2
        // in measurementFaults, so either one ends the loop.
        if (r != 0 || *status == LX_MEAS_FINISHED) return r;
    }
    return r;
}

int32_t CalibrateToEnd(void* handle, eLX_CALIBMEASSTATUS* status)
{
    int32_t r = 0;
    // Same loop as PollToEnd, kept apart because the calibration has its own status type and poll
    // function.
    for (int i = 0; i < kPollBound; ++i) {
        *status = LX_CALIB_IDLE;
        r = LXPollingCalibration(handle, status);
        if (r != 0 || *status == LX_CALIB_FINISHED) return r;
    }
    return r;
}

// Counts requests by their code and sub-code pair over the whole log, so the figure means "since
// the last LXSim_ClearLog".
int CountRequests(int code, int sub)
{
    const auto requests = Requests();
    return static_cast<int>(std::count(requests.begin(), requests.end(), std::make_pair(code, sub)));
}

// One value per nanometre, index 0 being 360 nm. Scaling the default lamp changes its brightness
// and keeps its colour, so x and y stay the same while Ev follows the factor.
std::vector<float> Lamp(float scale)
{
    std::vector<float> lamp(LX_SPECTRUM_VALUES);
    LXSim_DefaultLamp(lamp.data());
    for (float& v : lamp) v *= scale;
    return lamp;
}

// Ev, x, y of a spectrum by the colour engine.
tLX_MEASDATA Colour(const std::vector<float>& spectrum)
{
    tLX_SPCDATA s;
    std::copy(spectrum.begin(), spectrum.end(), s.value);
    // SetParam must come first, since it hands over the spectrum that GetColor evaluates. The
    // wanted values thus come from the library's own colour engine: tests built on them check the
    // way from lamp to spectrum, not the colour arithmetic.
    cColorFunction colour;
    colour.SetParam(&s);
    tLX_MEASDATA out;
    colour.GetColor(&out, LX_CS_EVXY, LX_OBSERVER_2, LX_UNIT_LUX);
    return out;
}

// Finds the code anywhere in the device's error list, since a failing call may record more than
// one.
bool HasCode(void* handle, int code)
{
    const auto errors = Errors(handle);
    return std::find(errors.begin(), errors.end(), code) != errors.end();
}

// The parameter bytes of the last request with that code sent on the command pipe.
std::vector<uint8_t> LastRequest(int code)
{
    std::vector<uint8_t> params;
    // Each match overwrites the one before, so the last request wins. The first 4 bytes of the
    // report are skipped and 60 are kept. An empty result means that no such request was sent,
    // which manualNeedsFirmware relies on.
    for (const tLXSIM_LOGENTRY& e : Log(LXSIM_PIPE_CMD_OUT))
        if (e.report[0] == code) params.assign(e.report + 4, e.report + 64);
    return params;
}

} // namespace

class TestLxApiMeasure : public QObject {
    Q_OBJECT

private slots:
    void init() { ResetInterface(); }
    // QtTest runs this after each test or row, even a failed one. A multi-device run left open by
    // an early exit would otherwise still be active, and single polls answer 16 during such a run.
    void cleanup() { LXStopMeasurementAll(); }

    void closedLoopGivesTheLamp();
    void pollCostsOneStatusQueryAndNineDataReports();
    void measurementFaults_data();
    void measurementFaults();
    void measurementChecks_data();
    void measurementChecks();
    void manualRange_data();
    void manualRange();
    void manualFactorRecord_data();
    void manualFactorRecord();
    void manualNeedsFirmware();
    void manualRangeWarning_data();
    void manualRangeWarning();
    void zeroCalibrationRereadsCalibrationPart();
    void calibrationFaults_data();
    void calibrationFaults();
    void multiDeviceMeasurement();
    void multiDeviceManual();
    void multiDeviceReportsDeviceFailure();
    void multiDeviceRefusals_data();
    void multiDeviceRefusals();
    void moreThan127Instruments();
};

void TestLxApiMeasure::closedLoopGivesTheLamp()
{
    void* h = OpenRemote();
    QVERIFY(h);
    int time = 0;
    QCOMPARE(LXDoMeasurement(h, &time), 0);
    QVERIFY(time > 0);
    eLX_MEASSTATUS status = LX_MEAS_IDLE;
    QCOMPARE(PollToEnd(h, &status), 0);
    QCOMPARE(status, LX_MEAS_FINISHED);

    const std::vector<float> lamp = Lamp(1.0f);
    const tLX_MEASDATA want = Colour(lamp);
    tLX_MEASDATA got;
    QCOMPARE(LXGetMeasData(h, LX_CS_EVXY, &got), 0);
    // Ev may be off by 2 percent of its value, x and y by a fixed 0.002, since they are ratios and
    // do not grow with the light.
    QVERIFY2(std::fabs(got.value[0] - want.value[0]) <= 0.02f * want.value[0],
             qPrintable(QString("Ev %1 against %2").arg(got.value[0]).arg(want.value[0])));
    QVERIFY(std::fabs(got.value[1] - want.value[1]) <= 0.002f);
    QVERIFY(std::fabs(got.value[2] - want.value[2]) <= 0.002f);

    tLX_MEASDATA spectrum;
    QCOMPARE(LXGetMeasData(h, LX_CS_SPECTRUM, &spectrum), 0);
    // Only 400 to 700 nm is compared, which is index 40 to 340; the ends of the spectrum are left
    // out. The tolerance is relative to the lamp's value at each wavelength.
    for (int nm = 400; nm <= 700; ++nm) {
        const float w = lamp[nm - 360], g = spectrum.value[nm - 360];
        QVERIFY2(std::fabs(g - w) <= 0.02f * w, qPrintable(QString("%1 nm: %2 against %3").arg(nm).arg(g).arg(w)));
    }
}

void TestLxApiMeasure::pollCostsOneStatusQueryAndNineDataReports()
{
    void* h = OpenRemote();
    QVERIFY(h);
    int time = 0;
    QCOMPARE(LXDoMeasurement(h, &time), 0);
    eLX_MEASSTATUS status = LX_MEAS_IDLE;
    for (int i = 0; i < kPollBound && status != LX_MEAS_FINISHED; ++i) {
        // Cleared before each poll, so after the loop the log holds the last poll alone. The
        // checks below thus see one fetch and nine data reports from the poll that found the end,
        // and none from earlier rounds.
        LXSim_ClearLog();
        QCOMPARE(LXPollingMeasure(h, &status), 0);
        QCOMPARE(CountRequests(17, 1), 1);
    }
    QCOMPARE(status, LX_MEAS_FINISHED);
    QCOMPARE(CountRequests(17, 3), 1);
    QCOMPARE(static_cast<int>(Log(LXSIM_PIPE_DATA_IN).size()), 9);
    // Finished: the next poll reports idle without fetching anything.
    LXSim_ClearLog();
    QCOMPARE(LXPollingMeasure(h, &status), 0);
    QCOMPARE(status, LX_MEAS_IDLE);
    QCOMPARE(CountRequests(17, 3), 0);
}

enum FaultSetup { NoFault, NoMeasureTime, TimeNever, OneCount, EndlessData, BrightLamp, DataReadFails };

void TestLxApiMeasure::measurementFaults_data()
{
    QTest::addColumn<int>("setup");
    QTest::addColumn<int>("started");
    QTest::addColumn<int>("polled");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("recorded");
    QTest::addColumn<int>("measData");

    // In the rows whose start fails, polled and status are -1 because those columns are not used.
    // A recorded value of 0 means no check of the error list, and 3703 means that no measuring
    // data are held.
    QTest::newRow("finished without a time: nothing polled") << int(NoMeasureTime) << 1307 << -1 << -1 << 40116 << 3703;
    QTest::newRow("never a measuring time: the wait gives up") << int(TimeNever) << 1305 << -1 << -1 << 40102 << 3703;
    QTest::newRow("one count of 20000.0") << int(OneCount) << 0 << 1206 << 2 << 0 << 3703;
    QTest::newRow("data that never ends") << int(EndlessData) << 0 << 1205 << 2 << 40104 << 3703;
    QTest::newRow("a failed data read") << int(DataReadFails) << 0 << 1205 << 2 << 40104 << 3703;
    QTest::newRow("120000 lx") << int(BrightLamp) << 0 << 1204 << 2 << 0 << 3703;
    QTest::newRow("sound") << int(NoFault) << 0 << 0 << 2 << 0 << 0;
}

void TestLxApiMeasure::measurementFaults()
{
    QFETCH(int, setup);
    QFETCH(int, started);
    QFETCH(int, polled);
    QFETCH(int, status);
    QFETCH(int, recorded);
    QFETCH(int, measData);
    void* h = OpenRemote();
    QVERIFY(h);
    switch (setup) {
    case NoMeasureTime: LXSim_SetFault(LXSIM_FAULT_NO_MEASURE_TIME, 0, 1); break;
    case TimeNever: LXSim_SetFault(LXSIM_FAULT_TIME_NEVER, 0, 1); break;
    case OneCount: LXSim_SetFault(LXSIM_FAULT_ONE_COUNT_20000, 0, 58); break;
    case BrightLamp: {
        // Ev is proportional to the spectrum, so 120000 / ev is the factor for 120000 lx. If the
        // default lamp gave 500 lx, the factor would be 240.
        const float ev = Colour(Lamp(1.0f)).value[0];
        const std::vector<float> lamp = Lamp(120000.0f / ev);
        // Kept below the sensor's ceiling by the instrument's own exposure choice.
        QCOMPARE(LXSim_SetLamp(0, lamp.data()), 0);
        break;
    }
    default: break;
    }
    int time = 0;
    QCOMPARE(LXDoMeasurement(h, &time), started);
    if (started != 0) {
        QVERIFY(HasCode(h, recorded));
        LXSim_ClearLog();
        eLX_MEASSTATUS s = LX_MEAS_IDLE;
        QCOMPARE(LXPollingMeasure(h, &s), 0);
        QCOMPARE(s, LX_MEAS_IDLE);  // a failed start leaves the operation idle
        QCOMPARE(CountRequests(17, 3), 0);
    } else {
        eLX_MEASSTATUS s = LX_MEAS_IDLE;
        int32_t r = 0;
        // The fetch follows the status query that reports the end: only that poll reads the data pipe.
        if (setup == EndlessData) {
            // Twenty reports are queued where a normal transfer takes nine, with a running number
            // from 0 to 19 in byte 3. The fetch must stop by itself and not wait for an end.
            std::vector<uint8_t> reports(64 * 20, 0);
            for (int k = 0; k < 20; ++k) {
                reports[64 * k] = 2;
                reports[64 * k + 1] = 2;
                reports[64 * k + 3] = static_cast<uint8_t>(k);
            }
            QCOMPARE(LXSim_ScriptAnswer(LXSIM_PIPE_DATA_IN, reports.data(), 20), 0);
        }
        if (setup == DataReadFails) QCOMPARE(LXSim_SetFault(LXSIM_FAULT_READ_DATA_REPORT, 3, DICOM_ERR_IO), 0);
        // Not PollToEnd, because the log has to be cleared before each poll: the count of nine
        // further down must cover the final poll only.
        for (int i = 0; i < kPollBound; ++i) {
            s = LX_MEAS_IDLE;
            LXSim_ClearLog();
            r = LXPollingMeasure(h, &s);
            if (r != 0 || s == LX_MEAS_FINISHED) break;
        }
        QCOMPARE(r, polled);
        QCOMPARE(int(s), status);
        if (recorded) QVERIFY(HasCode(h, recorded));
        // The reading stops after nine reports although twenty were queued, so the transfer is
        // bounded by its expected length.
        if (setup == EndlessData) QCOMPARE(static_cast<int>(Log(LXSIM_PIPE_DATA_IN).size()), 9);
    }
    tLX_MEASDATA data;
    // After a poll that finished with an error, no values may be handed out, neither partial ones
    // nor those of an earlier measurement.
    QCOMPARE(LXGetMeasData(h, LX_CS_EVXY, &data), measData);
}

void TestLxApiMeasure::measurementChecks_data()
{
    QTest::addColumn<bool>("remote");
    QTest::addColumn<bool>("nullOut");
    QTest::addColumn<int>("measure");
    QTest::addColumn<int>("poll");
    QTest::addColumn<int>("stop");
    QTest::addColumn<int>("calibState");

    QTest::newRow("remote off") << false << false << 1302 << 1202 << 1401 << 1102;
    // Stopping takes no out-parameter, so in this row it succeeds even with nothing running.
    QTest::newRow("null out-parameters") << true << true << 1303 << 1201 << 0 << 1101;
}

void TestLxApiMeasure::measurementChecks()
{
    QFETCH(bool, remote);
    QFETCH(bool, nullOut);
    QFETCH(int, measure);
    QFETCH(int, poll);
    QFETCH(int, stop);
    QFETCH(int, calibState);
    void* h = nullptr;
    // Opened without OpenRemote, because the first row needs a device that is not in remote mode.
    QCOMPARE(LXOpenDevice(&h), 0);
    if (remote) QCOMPARE(LXSetRemoteMode(h, LX_REMOTE_ON), 0);
    int time = 0;
    eLX_MEASSTATUS status = LX_MEAS_IDLE;
    eLX_CALIBSTATUS state = LX_CALIBSTATE_READY;
    LXSim_ClearLog();
    QCOMPARE(LXDoMeasurement(h, nullOut ? nullptr : &time), measure);
    QCOMPARE(LXPollingMeasure(h, nullOut ? nullptr : &status), poll);
    QCOMPARE(LXStopMeasurement(h), stop);
    QCOMPARE(LXGetCalibrateStatus(h, nullOut ? nullptr : &state), calibState);
    // Neither a wrong mode nor a null output may let a start request out to the instrument.
    QCOMPARE(CountRequests(17, 0), 0);
    QCOMPARE(LXDoMeasurement(nullptr, &time), 10);
    QCOMPARE(LXDoCalibration(nullptr), 10);
}

void TestLxApiMeasure::manualRange_data()
{
    QTest::addColumn<int>("exposure");
    QTest::addColumn<int>("cumulative");
    QTest::addColumn<int>("expected");

    // Three refusals are told apart: 1328 for an unknown exposure, 1329 for an unknown cumulative
    // number, and 1330 when each is known but the pair is not a row. 400 x 1 is the last case.
    QTest::newRow("50000 x 3: no row has 3") << 50000 << 3 << 1329;
    QTest::newRow("400 x 1: both known, not a row") << 400 << 1 << 1330;
    QTest::newRow("41 x 100: no such exposure") << 41 << 100 << 1328;
    QTest::newRow("negative exposure") << -40 << 100 << 1328;
    QTest::newRow("40 x 100") << 40 << 100 << 0;
    QTest::newRow("50000 x 4") << 50000 << 4 << 0;
    QTest::newRow("20000 x 1") << 20000 << 1 << 0;
}

void TestLxApiMeasure::manualRange()
{
    QFETCH(int, exposure);
    QFETCH(int, cumulative);
    QFETCH(int, expected);
    void* h = OpenRemote();
    QVERIFY(h);
    // Dim enough for the longest exposure to stay inside the sensor's range.
    const std::vector<float> lamp = Lamp(0.02f);
    QCOMPARE(LXSim_SetLamp(0, lamp.data()), 0);
    LXSim_ClearLog();
    QCOMPARE(LXDoManualMeasurement(h, exposure, cumulative), expected);
    if (expected != 0) {
        QCOMPARE(LXSim_LogCount(), 0);  // refused before any exchange
        // The multi-device start refuses the same values with its own codes, 9500 higher: 1329
        // becomes 10829.
        QCOMPARE(LXDoManualMeasurementAll(exposure, cumulative), expected + 9500);
        return;
    }
    eLX_MEASSTATUS status = LX_MEAS_IDLE;
    QCOMPARE(PollToEnd(h, &status), 0);
    QCOMPARE(status, LX_MEAS_FINISHED);
    // The log was cleared before the start and not during polling, so this covers the whole
    // measurement: exactly one manual start.
    QCOMPARE(CountRequests(17, 4), 1);
}

void TestLxApiMeasure::manualFactorRecord_data()
{
    QTest::addColumn<int>("exposure");
    QTest::addColumn<int>("cumulative");
    QTest::addColumn<uint>("word0");

    // The first word follows the exposure and not the cumulative number: 50000 gives 1208 with 1
    // and with 2, while the two shorter exposures give 0.
    QTest::newRow("50000 x 1") << 50000 << 1 << 1208u;
    QTest::newRow("50000 x 2") << 50000 << 2 << 1208u;
    QTest::newRow("4000 x 1") << 4000 << 1 << 0u;
    QTest::newRow("40 x 100") << 40 << 100 << 0u;
}

void TestLxApiMeasure::manualFactorRecord()
{
    QFETCH(int, exposure);
    QFETCH(int, cumulative);
    QFETCH(uint, word0);
    void* h = OpenRemote();
    QVERIFY(h);
    QCOMPARE(LXDoManualMeasurement(h, exposure, cumulative), 0);
    // Read the factor back from the instrument: what was written is what it holds.
    cITervanSDK* d = cTervanFactory::GetInstance().Find(h);
    QVERIFY(d);
    // Zeroed first, so the exposure, the cumulative number and the 100 in field 7 can only come
    // from the instrument's answer.
    tMEASFACTOR factor = {};
    QCOMPARE(d->SetGetMeasFactor(true, &factor), 0);
    QCOMPARE(factor.field[0], word0);
    QCOMPARE(factor.field[1], uint(exposure));
    QCOMPARE(factor.field[2], uint(cumulative));
    QCOMPARE(factor.field[7], 100u);
    // The device object must also remember the exposure and the manual mode, not only the
    // instrument.
    QCOMPARE(d->ManualExposure(), uint(exposure));
    QVERIFY(d->IsManual());
}

void TestLxApiMeasure::manualNeedsFirmware()
{
    void* h = OpenRemote();
    QVERIFY(h);
    // The version changes after the device was opened, so the refusal shows that the start goes by
    // the instrument's present version and not by one remembered from opening.
    QCOMPARE(LXSim_SetFirmware(0, 1, 11, 9), 0);
    LXSim_ClearLog();
    QCOMPARE(LXDoManualMeasurement(h, 4000, 1), 1326);
    // An empty parameter list means that no measuring factor was written. The total log count is
    // not checked, only that neither the factor nor the manual start went out.
    QCOMPARE(LastRequest(160).size(), size_t(0));
    QCOMPARE(CountRequests(17, 4), 0);
    QCOMPARE(LXDoManualMeasurementAll(4000, 1), 10826);
    QCOMPARE(LastRequest(160).size(), size_t(0));
}

void TestLxApiMeasure::manualRangeWarning_data()
{
    QTest::addColumn<int>("exposure");
    QTest::addColumn<int>("cumulative");
    QTest::addColumn<float>("probe");
    QTest::addColumn<float>("peak");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("warning");

    // The accepted range depends on the exposure setting: a peak of 700 is inside for 40 x 100 but
    // too low for 50000 x 1. Result 1 goes with a warning, 7 for below the range and 6 for above
    // it. The probe is a lamp scale for the first trial reading, dimmer where the light collected
    // is greater or the exposure longer.
    QTest::newRow("40 x 100 peaking at 500: below 656") << 40 << 100 << 1.0f << 500.0f << 1 << 7;
    QTest::newRow("40 x 100 peaking at 700: inside") << 40 << 100 << 1.0f << 700.0f << 0 << 0;
    QTest::newRow("4000 x 1 peaking at 3000: inside") << 4000 << 1 << 0.01f << 3000.0f << 0 << 0;
    QTest::newRow("50000 x 1 peaking at 3000: above 1850") << 50000 << 1 << 0.01f << 3000.0f << 1 << 6;
    QTest::newRow("50000 x 1 peaking at 700: below 817") << 50000 << 1 << 0.01f << 700.0f << 1 << 7;
}

void TestLxApiMeasure::manualRangeWarning()
{
    QFETCH(int, exposure);
    QFETCH(int, cumulative);
    QFETCH(float, probe);
    QFETCH(float, peak);
    QFETCH(int, result);
    QFETCH(int, warning);
    void* h = OpenRemote();
    QVERIFY(h);
    cITervanSDK* d = cTervanFactory::GetInstance().Find(h);
    QVERIFY(d);
    // The highest corrected count of a manual reading under the lamp scaled by scale.
    const auto manualPeak = [&](float scale) {
        // Sets the lamp, runs a complete manual measurement and reads its highest count. A
        // negative result stands for a failed step, which real peaks are not expected to give.
        const std::vector<float> lamp = Lamp(scale);
        eLX_MEASSTATUS status = LX_MEAS_IDLE;
        if (LXSim_SetLamp(0, lamp.data()) != 0 || LXDoManualMeasurement(h, exposure, cumulative) != 0 ||
            PollToEnd(h, &status) != 0)
            return -1.0f;
        tAVGRAWDATA raw;
        // The correction is given the total exposure, for example 40 * 100 = 4000.
        d->GetCorrectedCountValuesSDK(&raw, exposure * cumulative);
        return *std::max_element(raw.count, raw.count + 128);
    };
    // The corrected peak is affine in the lamp: two readings give the scale for the wanted peak.
    const float p1 = manualPeak(probe), p2 = manualPeak(2.0f * probe);
    QVERIFY(p2 > p1);
    // Linear interpolation from two readings. With probe 1.0, p1 = 300, p2 = 550 and a wanted peak
    // of 500, the scale is 1.0 + 200 * 1.0 / 250 = 1.8.
    const float scale = probe + (peak - p1) * probe / (p2 - p1);
    // This third measurement is the one that LXGetMeasData judges below, so no other may come
    // between. The 1 percent check makes sure that the peak really lies on the intended side of
    // the limit.
    const float got = manualPeak(scale);
    QVERIFY2(std::fabs(got - peak) <= 0.01f * peak, qPrintable(QString("peak %1").arg(got)));
    tLX_MEASDATA data;
    QCOMPARE(LXGetMeasData(h, LX_CS_EVXY, &data), result);
    tWR_CODE w = 0;
    QCOMPARE(LXGetWarning(h, &w), 0);
    QCOMPARE(int(w), warning);
}

void TestLxApiMeasure::zeroCalibrationRereadsCalibrationPart()
{
    void* h = OpenRemote();
    QVERIFY(h);
    // Preset to a different state, so that READY can only come from the call.
    eLX_CALIBSTATUS state = LX_CALIBSTATE_WARNING;
    QCOMPARE(LXGetCalibrateStatus(h, &state), 0);
    QCOMPARE(state, LX_CALIBSTATE_READY);
    QCOMPARE(LXDoCalibration(h), 0);
    LXSim_ClearLog();
    eLX_CALIBMEASSTATUS status = LX_CALIB_IDLE;
    QCOMPARE(CalibrateToEnd(h, &status), 0);
    QCOMPARE(status, LX_CALIB_FINISHED);
    const auto requests = Requests();
    // Searching backwards finds the last reading. The check below then looks only at the requests
    // after it and needs an 18/0 among them: the calibration part must be read again once the
    // readings are done, not before.
    const auto lastReading = std::find(requests.rbegin(), requests.rend(), std::make_pair(16, 3));
    QCOMPARE(CountRequests(16, 3), 4);
    QVERIFY(std::find(requests.rbegin(), lastReading, std::make_pair(18, 0)) != lastReading);
    QCOMPARE(cTervanFactory::GetInstance().Find(h)->Results().GetRawCount(), 4);
    // Done: the next poll is idle.
    QCOMPARE(LXPollingCalibration(h, &status), 0);
    QCOMPARE(status, LX_CALIB_IDLE);
}

void TestLxApiMeasure::calibrationFaults_data()
{
    QTest::addColumn<int>("leading");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("recorded");

    // The two values lead to different results: -20 gives 11203 and records 40126, while -5 gives
    // 11202 and records 40124.
    QTest::newRow("leading -20: marked invalid") << -20 << 11203 << 40126;
    QTest::newRow("leading -5") << -5 << 11202 << 40124;
}

void TestLxApiMeasure::calibrationFaults()
{
    QFETCH(int, leading);
    QFETCH(int, result);
    QFETCH(int, recorded);
    void* h = OpenRemote();
    QVERIFY(h);
    LXSim_SetFault(LXSIM_FAULT_CALIB_LEADING, 0, leading);
    QCOMPARE(LXDoCalibration(h), 0);
    LXSim_ClearLog();
    eLX_CALIBMEASSTATUS status = LX_CALIB_IDLE;
    QCOMPARE(CalibrateToEnd(h, &status), result);
    QCOMPARE(status, LX_CALIB_FINISHED);
    QVERIFY(HasCode(h, recorded));
    // One reading instead of the four of a good calibration: the first bad one ends it.
    QCOMPARE(CountRequests(16, 3), 1);
    QCOMPARE(CountRequests(18, 0), 0);  // the calibration part is not read again
}

void TestLxApiMeasure::multiDeviceMeasurement()
{
    // The reset leaves one instrument connected, so one more makes two, and each OpenRemote must
    // return a different device.
    QVERIFY(LXSim_Plug("61000002") >= 0);
    void* a = OpenRemote();
    void* b = OpenRemote();
    QVERIFY(a && b && a != b);
    int longest = 0;
    QCOMPARE(LXDoMeasurementAll(&longest), 0);
    QVERIFY(longest > 0);
    eLX_MEASSTATUS single = LX_MEAS_IDLE;
    // While the multi-device run is active, single polls are refused with 16. The null handle gets
    // 16 too, so this check comes before the one for the handle.
    QCOMPARE(LXPollingMeasure(a, &single), 16);
    QCOMPARE(LXPollingMeasure(nullptr, &single), 16);

    int status = -1;
    int finished = 0;
    for (int i = 0; i < kPollBound && finished == 0; ++i) {
        LXSim_ClearLog();
        QCOMPARE(LXPollingMeasureAll(&status), 0);
        // Stores the round plus one, so that 0 can mean "never finished" and also keeps the loop
        // going.
        if (status == LX_MEAS_FINISHED) finished = i + 1;
        else {
            QCOMPARE(status, int(LX_MEAS_MEASURING));
            // One query if the first device is still measuring, since that ends the walk; two if
            // the first is done and the second has to be asked.
            QVERIFY(CountRequests(17, 1) >= 1 && CountRequests(17, 1) <= 2);
        }
    }
    QVERIFY(finished > 0);
    // Reported once; afterwards nothing runs and the single poll works again.
    QCOMPARE(LXPollingMeasureAll(&status), 0);
    QCOMPARE(status, int(LX_MEAS_IDLE));
    QVERIFY(LXPollingMeasure(a, &single) != 16);
    tLX_MEASDATA data;
    QCOMPARE(LXGetMeasData(a, LX_CS_EVXY, &data), 0);
    QCOMPARE(LXGetMeasData(b, LX_CS_EVXY, &data), 0);
}

void TestLxApiMeasure::multiDeviceManual()
{
    QVERIFY(LXSim_Plug("61000002") >= 0);
    void* a = OpenRemote();
    void* b = OpenRemote();
    QVERIFY(a && b);
    LXSim_ClearLog();
    QCOMPARE(LXDoManualMeasurementAll(4000, 1), 0);
    // Each of the two devices gets its own factor write and its own manual start.
    QCOMPARE(CountRequests(160, 1), 2);
    QCOMPARE(CountRequests(17, 4), 2);
    // The first device still measuring ends the walk: one status query.
    LXSim_ClearLog();
    int status = -1;
    QCOMPARE(LXPollingMeasureAll(&status), 0);
    QCOMPARE(status, int(LX_MEAS_MEASURING));
    QCOMPARE(CountRequests(17, 1), 1);
    // The log is no longer looked at here; the loop only has to bring both devices to the end
    // within the bound.
    for (int i = 0; i < kPollBound && status != LX_MEAS_FINISHED; ++i) QCOMPARE(LXPollingMeasureAll(&status), 0);
    QCOMPARE(status, int(LX_MEAS_FINISHED));
    QVERIFY(cTervanFactory::GetInstance().Find(b)->IsManual());
}

void TestLxApiMeasure::multiDeviceReportsDeviceFailure()
{
    QVERIFY(LXSim_Plug("61000002") >= 0);
    void* a = OpenRemote();
    void* b = OpenRemote();
    QVERIFY(a && b);
    LXSim_SetFault(LXSIM_FAULT_ONE_COUNT_20000, 0, 10);
    int longest = 0;
    QCOMPARE(LXDoMeasurementAll(&longest), 0);
    int status = -1;
    int32_t r = 0;
    for (int i = 0; i < kPollBound; ++i) {
        r = LXPollingMeasureAll(&status);
        // The finishing poll also carries the failure, so the loop must leave before r is compared
        // with 0. Until then each poll has to succeed.
        if (status == LX_MEAS_FINISHED) break;
        QCOMPARE(r, 0);
    }
    QCOMPARE(status, int(LX_MEAS_FINISHED));
    QCOMPARE(r, 10903);
    tLX_MEASDATA data;
    QCOMPARE(LXGetMeasData(a, LX_CS_EVXY, &data), 3703);
    // The failure is reported once, and afterwards the run is over: the next poll gives 0 and
    // idle.
    QCOMPARE(LXPollingMeasureAll(&status), 0);
    QCOMPARE(status, int(LX_MEAS_IDLE));
}

void TestLxApiMeasure::multiDeviceRefusals_data()
{
    QTest::addColumn<int>("instruments");
    QTest::addColumn<int>("remoteOn");
    QTest::addColumn<int>("normal");
    QTest::addColumn<int>("manual");

    QTest::newRow("none registered") << 0 << 0 << 10801 << 10821;
    // The second column is how many devices, counted from the first, are in remote mode: here the
    // first is on and the second off.
    QTest::newRow("one of two out of remote mode") << 2 << 1 << 10807 << 10827;
    QTest::newRow("the only one out of remote mode") << 1 << 0 << 10807 << 10827;
}

void TestLxApiMeasure::multiDeviceRefusals()
{
    QFETCH(int, instruments);
    QFETCH(int, remoteOn);
    QFETCH(int, normal);
    QFETCH(int, manual);
    if (instruments > 1) QVERIFY(LXSim_Plug("61000002") >= 0);
    for (int i = 0; i < instruments; ++i) {
        void* h = nullptr;
        QCOMPARE(LXOpenDevice(&h), 0);
        QCOMPARE(LXSetRemoteMode(h, i < remoteOn ? LX_REMOTE_ON : LX_REMOTE_OFF), 0);
    }
    LXSim_ClearLog();
    int longest = -1;
    QCOMPARE(LXDoMeasurementAll(&longest), normal);
    QCOMPARE(LXDoManualMeasurementAll(40, 100), manual);
    // One device out of remote mode refuses the whole run, so nothing may be sent to the others
    // either. 40 x 100 is a valid pair, which leaves the mode or the empty registry as the only
    // reason for the manual refusal.
    QCOMPARE(CountRequests(17, 0) + CountRequests(17, 4) + CountRequests(160, 1), 0);
    int status = -1;
    QCOMPARE(LXPollingMeasureAll(&status), 0);
    QCOMPARE(status, int(LX_MEAS_IDLE));
}

void TestLxApiMeasure::moreThan127Instruments()
{
    // Adds 127 instruments to the one already connected, 128 in all. The number is padded to six
    // digits, so 2 becomes 61000002 and 128 becomes 61000128.
    for (int i = 2; i <= 128; ++i) QVERIFY(LXSim_Plug(qPrintable(QString("61%1").arg(i, 6, 10, QChar('0')))) >= 0);
    for (int i = 0; i < 128; ++i) {
        void* h = OpenRemote();
        QVERIFY(h);
    }
    QCOMPARE(cTervanFactory::GetInstance().Count(), 128);
    LXSim_ClearLog();
    int longest = -1;
    // Too many devices give the same codes as none registered, and the refusal comes before any
    // exchange.
    QCOMPARE(LXDoMeasurementAll(&longest), 10801);
    QCOMPARE(LXDoManualMeasurementAll(40, 100), 10821);
    QCOMPARE(LXSim_LogCount(), 0);
}

QTEST_GUILESS_MAIN(TestLxApiMeasure)
#include "tst_lxapi_measure.moc"
