// Colour evaluation (cColorFunction, cColorDiffFunction) and the results of the last measurement
// (LXGetMeasData, LXGetColorDifference, LXSortOutRank) on a spectrum placed in the result pool.
#include <QtTest>

#include "LxColour.h"
#include "LxTestSupport.h"
#include "lxAPI.h"
#include "lxcolor.h"

#include <cmath>
#include <cstring>

using lxtest::Errors;
using lxtest::OpenRemote;

namespace {

// The instrument's stored record n (1-based) as a spectrum: D65 1000 lx, A 500 lx, F11 750 lx.
tLX_SPCDATA StoredSpectrum(int n, float scale = 1.0f)
{
    // The return value of the lookup is not looked at, so n has to be a stored record. The tests
    // here use 1 to 3.
    tLXSIM_RECORD r;
    LXSim_GetRecord(0, n, &r);
    tLX_SPCDATA s;
    // Illuminance is linear in the spectrum, so the factor scales Ev and leaves the chromaticity
    // alone: record 1 at 0.01 gives about 10 lx instead of 1000 lx, with the same x and y.
    for (int i = 0; i < 421; ++i) s.value[i] = r.spectrum[i] * scale;
    return s;
}

// Darkness: illuminance is a valid 0, but x and y would be a division by a zero sum, which is what
// the soft results are tested with.
tLX_SPCDATA Zeros()
{
    tLX_SPCDATA s;
    std::memset(&s, 0, sizeof(s));
    return s;
}

// Stands in for a measurement by writing straight into the result pool of the open device. The
// handle must belong to an open device, because the result of Find is dereferenced unchecked.
void PlaceResult(void* handle, const tLX_SPCDATA& spectrum)
{
    tSPC_RADIANCE r;
    std::memcpy(r.value, spectrum.value, sizeof(r.value));
    cTervanFactory::GetInstance().Find(handle)->Results().SetSpectrum(r);
}

// Asks liblxcolor directly, bypassing liblxAPI, so the tests have an independent illuminance to
// scale from. liblxcolor orders this space x, y, Ev, which is why index 2 is returned, whereas
// liblxAPI delivers Ev first.
float EvOf(const tLX_SPCDATA& s)
{
    tCOLOR c = {};
    c.colorSpace = COLORSPACE_EVXY;
    c.illuminant = ILLUMINANT_EMISSIVE2;
    SpectrumToColor(s.value, 421, &c);
    return c.values[2];
}

} // namespace

class TestLxapiColour : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test function and every data row, so handles, targets, ranks and settings
    // of one case do not reach the next. The reset in cleanupTestCase covers what the last case
    // leaves.
    void init() { lxtest::ResetInterface(); }
    void cleanupTestCase() { lxtest::ResetInterface(); }

    void colourChecks();
    void spectrumIsCopiedUnchanged();
    void colourCases_data();
    void colourCases();
    void nonFiniteSpectrumFailsItsCase_data();
    void nonFiniteSpectrumFailsItsCase();
    void differenceChecksAndSoftSample();
    void measDataFillsOnlyItsValues();
    void lowIlluminance_data();
    void lowIlluminance();
    void failureWinsOverAPendingWarning();
    void userCalibrationIsApplied();
    void rankOfTheMeasurement_data();
    void rankOfTheMeasurement();
    void differenceFromTheCurrentTarget();
    void correctedCountsCopyOneRecord();
};

// Spoils one argument at a time, so each code is tied to one cause. The order matters at the
// start: 102 can only be seen while no spectrum has been set.
void TestLxapiColour::colourChecks()
{
    cColorFunction f;
    tLX_MEASDATA out;
    QCOMPARE(f.GetColor(&out, LX_CS_EVXY, LX_OBSERVER_2, LX_UNIT_LUX), 102);
    QCOMPARE(f.SetParam(nullptr), 110);
    const tLX_SPCDATA s = StoredSpectrum(1);
    QCOMPARE(f.SetParam(&s), 0);
    QCOMPARE(f.GetColor(nullptr, LX_CS_EVXY, LX_OBSERVER_2, LX_UNIT_LUX), 101);
    // 10 and -1 lie just outside the accepted colour spaces 0 to 9, so both ends of the range
    // check are covered.
    QCOMPARE(f.GetColor(&out, 10, LX_OBSERVER_2, LX_UNIT_LUX), 103);
    QCOMPARE(f.GetColor(&out, -1, LX_OBSERVER_2, LX_UNIT_LUX), 103);
    QCOMPARE(f.GetColor(&out, LX_CS_EVXY, 2, LX_UNIT_LUX), 104);
    QCOMPARE(f.GetColor(&out, LX_CS_EVXY, 255, LX_UNIT_LUX), 104);
    QCOMPARE(f.GetColor(&out, LX_CS_EVXY, LX_OBSERVER_2, -1), 105);
    cConvertMng convert;
    // Space 8 has no liblxcolor counterpart and converts to -1. The other conversions agree with
    // the table in colourCases_data, where space 0 maps to 7 and space 9 to 13.
    QCOMPARE(convert.LX2DIColor(8), -1);
    QCOMPARE(convert.LX2DIColor(0), 7);
    QCOMPARE(convert.DI2LXColor(13), 9);
    QCOMPARE(convert.LX2DIObs(1), 1);
}

// Spectral data bypasses the colour calculation. Foot-candles are requested on purpose: the unit
// must not scale the 421 values, which is why the comparison is bytewise.
void TestLxapiColour::spectrumIsCopiedUnchanged()
{
    cColorFunction f;
    const tLX_SPCDATA s = StoredSpectrum(2);
    f.SetParam(&s);
    tLX_MEASDATA out;
    QCOMPARE(f.GetColor(&out, LX_CS_SPECTRUM, LX_OBSERVER_2, LX_UNIT_FOOTCANDLE), 0);
    QCOMPARE(std::memcmp(out.value, s.value, sizeof(s.value)), 0);
}

// Each row pairs a liblxAPI space with the liblxcolor space that must produce the same numbers. An
// order of {2, 0, 1} means out value 0 is liblxcolor's value 2 (Ev), followed by its values 0 and
// 1 (x and y).
void TestLxapiColour::colourCases_data()
{
    QTest::addColumn<int>("space");
    QTest::addColumn<int>("unit");
    QTest::addColumn<bool>("zeros");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("liblxcolorSpace");
    // Which liblxcolor value lands in out value 0, 1, 2 (-1: marker expected), and the Ev divisor.
    QTest::addColumn<QVector<int>>("order");
    QTest::addColumn<float>("divisor");
    QTest::newRow("Ev x y") << 0 << 0 << false << 0 << 7 << QVector<int>{2, 0, 1} << 1.0f;
    // One foot-candle is 10.764 lx, so the 1000 lx of record 1 become about 92.9. The chromaticity
    // has no unit and stays as it is.
    QTest::newRow("Ev x y in foot-candles") << 0 << 1 << false << 0 << 7 << QVector<int>{2, 0, 1} << 10.764f;
    // Foot-candles are requested, yet the divisor is 1 because an Ev of 0 stays 0 under either.
    // Result 2 is the soft result: usable, with some values only marked.
    QTest::newRow("zeros: Ev 0, x and y marked") << 0 << 1 << true << 2 << 7 << QVector<int>{2, -1, -1} << 1.0f;
    // The unit is foot-candles here too, but X, Y and Z must come back undivided, so the divisor
    // is 1.
    QTest::newRow("X Y Z not converted") << 5 << 1 << false << 0 << 2 << QVector<int>{0, 1, 2} << 1.0f;
    QTest::newRow("Tcp by the tables") << 2 << 1 << false << 0 << 9 << QVector<int>{0, 1, 2} << 10.764f;
    QTest::newRow("u' v'") << 1 << 0 << false << 0 << 8 << QVector<int>{0, 1, 2} << 1.0f;
    QTest::newRow("scotopic in foot-candles") << 9 << 1 << false << 0 << 13 << QVector<int>{0, 1, 2} << 10.764f;
}

// Runs the same spectrum through cColorFunction and directly through SpectrumToColor, then
// compares value by value using the row's order and divisor. No colour values are therefore
// hard-coded here, only the mapping between the two interfaces.
void TestLxapiColour::colourCases()
{
    QFETCH(int, space);
    QFETCH(int, unit);
    QFETCH(bool, zeros);
    QFETCH(int, result);
    QFETCH(int, liblxcolorSpace);
    QFETCH(QVector<int>, order);
    QFETCH(float, divisor);
    const tLX_SPCDATA s = zeros ? Zeros() : StoredSpectrum(1);
    cColorFunction f;
    f.SetParam(&s);
    tLX_MEASDATA out;
    // A known filler makes it visible which values GetColor wrote. Value 3 must still hold it at
    // the end.
    for (float& v : out.value) v = 9.0f;
    QCOMPARE(f.GetColor(&out, space, LX_OBSERVER_2, unit), result);
    tCOLOR c = {};
    c.colorSpace = static_cast<uint32_t>(liblxcolorSpace);
    c.illuminant = ILLUMINANT_EMISSIVE2;
    SpectrumToColor(s.value, 421, &c);
    for (int i = 0; i < order.size(); ++i) {
        if (order[i] < 0) {
            // -11000 marks a value that cannot be calculated, so a caller can tell it from a real
            // 0.
            QCOMPARE(out.value[i], -11000.0f);
            continue;
        }
        // Illuminances (Ev first; scotopic also its second value) are divided for foot-candles.
        const bool illuminance = (i == 0 && space != 5) || (space == 9 && i == 1);
        // QCOMPARE on floats allows a relative difference of about 1e-5, so the rounding of the
        // division does not matter, but a missed or doubled conversion does.
        const float expected = illuminance ? c.values[order[i]] / divisor : c.values[order[i]];
        QCOMPARE(out.value[i], expected);
    }
    // These spaces deliver three values. GetColor leaves the rest of the caller's structure alone;
    // filling the remainder is done by LXGetMeasData, see measDataFillsOnlyItsValues.
    QCOMPARE(out.value[3], 9.0f);
}

// Pairs each computed space with its own failure code. Space 8 is left out because it has no
// liblxcolor calculation that could fail.
void TestLxapiColour::nonFiniteSpectrumFailsItsCase_data()
{
    QTest::addColumn<int>("space");
    QTest::addColumn<int>("failure");
    QTest::addColumn<float>("bad");
    const struct {
        int space;
        int failure;
        const char* name;
    } cases[] = {{0, CF_EVXY, "Ev x y"},     {1, CF_EVUV, "u' v'"},     {2, CF_EVTJDUV, "Tcp by the tables"},
                 {3, CF_EVTMDUV, "Tcp by formula"}, {4, CF_EVDWPE, "dominant wavelength"}, {5, CF_XYZ, "X Y Z"},
                 {6, CF_RA, "rendering"}, {7, CF_PEAK, "peak"},      {9, CF_SCOTOPIC, "scotopic"}};
    // Two rows for each space, since NaN and infinity behave differently in comparisons: every
    // ordered comparison with NaN is false, while infinity passes a test such as "greater than 0".
    for (const auto& c : cases) {
        QTest::addRow("%s, NaN", c.name) << c.space << c.failure << std::nanf("");
        QTest::addRow("%s, infinity", c.name) << c.space << c.failure << float(INFINITY);
    }
}

// Evaluates the same light twice, first intact and then with one value spoilt. Index 200 is 560 nm
// (360 nm plus 200 steps of 1 nm), where both the photopic and the scotopic eye respond, so the
// bad value enters the sums instead of being weighted away.
void TestLxapiColour::nonFiniteSpectrumFailsItsCase()
{
    QFETCH(int, space);
    QFETCH(int, failure);
    QFETCH(float, bad);
    tLX_SPCDATA s = StoredSpectrum(1);
    cColorFunction f;
    tLX_MEASDATA out;
    for (float& v : out.value) v = 9.0f;
    f.SetParam(&s);
    QVERIFY(f.GetColor(&out, space, LX_OBSERVER_2, LX_UNIT_LUX) <= CF_SOFT);  // the light itself has a colour
    // One value of the light spoilt: the case's own failure, never a soft
    // result with values that were not computed, and nothing delivered.
    s.value[200] = bad;
    f.SetParam(&s);
    // The first, successful call has overwritten the filler, so it must be restored before the
    // failing call can be shown to write nothing.
    for (float& v : out.value) v = 9.0f;
    QCOMPARE(f.GetColor(&out, space, LX_OBSERVER_2, LX_UNIT_LUX), failure);
    // The whole array is checked, not just the first values, so a partly written result would also
    // be noticed.
    for (float v : out.value) QCOMPARE(v, 9.0f);
}

// Builds the object up step by step: without a target GetDiff gives 103, with a target but no
// sample 104. Only when both are set can the argument checks be reached, so the order of the calls
// is part of the test.
void TestLxapiColour::differenceChecksAndSoftSample()
{
    cColorDiffFunction d;
    tLX_DIFFDATA out;
    QCOMPARE(d.GetDiff(&out, LX_CS_EVXY, LX_OBSERVER_2, LX_UNIT_LUX), 103);
    const tLX_SPCDATA target = StoredSpectrum(1);
    QCOMPARE(d.SetTarget(&target), 0);
    QCOMPARE(d.GetDiff(&out, LX_CS_EVXY, LX_OBSERVER_2, LX_UNIT_LUX), 104);
    const tLX_SPCDATA zeros = Zeros();
    QCOMPARE(d.SetSample(&zeros), 0);
    // A spectrum is a valid space for cColorFunction but has no difference, which is why it gets a
    // code of its own, 130.
    QCOMPARE(d.GetDiff(&out, LX_CS_SPECTRUM, LX_OBSERVER_2, LX_UNIT_LUX), 130);
    QCOMPARE(d.GetDiff(&out, LX_CS_EVXY, LX_OBSERVER_2, 2), 106);
    QCOMPARE(d.GetDiff(nullptr, LX_CS_EVXY, LX_OBSERVER_2, LX_UNIT_LUX), 105);
    // A soft sample (no chromaticity for darkness): the differences that can be formed are.
    QCOMPARE(d.GetDiff(&out, LX_CS_EVXY, LX_OBSERVER_2, LX_UNIT_LUX), 1);
    // Differences are sample minus target. The tolerance of 1 lx is there because the stored
    // record is only nominally 1000 lx.
    QVERIFY(std::fabs(out.value[0] + 1000.0f) < 1.0f);  // dEv = 0 - 1000
    // The percentage is sample over target times 100, so a dark sample gives 0 and not a marker:
    // only the target stands in the divisor.
    QCOMPARE(out.value[1], 0.0f);                        // Ev % = 0
    // Values 2 and 3 are the differences of x and y. One side has no chromaticity, so they carry
    // the marker instead of a number computed from it.
    QCOMPARE(out.value[2], -11000.0f);
    QCOMPARE(out.value[3], -11000.0f);
    // Identical spectra: no difference, 100 %.
    QCOMPARE(d.SetSample(&target), 0);
    QCOMPARE(d.GetDiff(&out, LX_CS_XYZ, LX_OBSERVER_2, LX_UNIT_LUX), 0);
    // For X Y Z the three differences come first and the three percentages follow, so value i
    // belongs to value 3 + i. This differs from Ev x y, where only Ev has a percentage.
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(out.value[i], 0.0f);
        QCOMPARE(out.value[3 + i], 100.0f);
    }
}

// Covers the exported call around cColorFunction: 3703 while the pool holds no result, and 3705
// for a null output even though a result is there.
void TestLxapiColour::measDataFillsOnlyItsValues()
{
    void* handle = OpenRemote();
    QVERIFY(handle);
    tLX_MEASDATA data;
    QCOMPARE(LXGetMeasData(handle, LX_CS_PEAK, &data), 3703);
    PlaceResult(handle, StoredSpectrum(1));
    QCOMPARE(LXGetMeasData(handle, LX_CS_PEAK, &data), 0);
    QVERIFY(data.value[0] > 360.0f && data.value[0] < 780.0f);
    // Peak delivers a single value. LXGetMeasData fills the remaining 420 with -50000, another
    // marker than the -11000 of a value that could not be calculated.
    for (int i = 1; i < 421; ++i) QCOMPARE(data.value[i], -50000.0f);
    QCOMPARE(LXGetMeasData(handle, LX_CS_PEAK, nullptr), 3705);
}

// The rows bracket the limits of the exposure settings: 50 lx for setting 0 and 100 lx for setting
// 3, each tried just below and just above. Setting 1 warns at 9.9 lx, and setting 2 accepts even 1
// lx.
void TestLxapiColour::lowIlluminance_data()
{
    QTest::addColumn<int>("setting");
    QTest::addColumn<float>("ev");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("warning");
    QTest::newRow("setting 0, 49.9 lx") << 0 << 49.9f << 1 << 2;
    QTest::newRow("setting 0, 50.1 lx") << 0 << 50.1f << 0 << 0;
    QTest::newRow("setting 1, 9.9 lx") << 1 << 9.9f << 1 << 2;
    QTest::newRow("setting 2, 1 lx") << 2 << 1.0f << 0 << 0;
    QTest::newRow("setting 3, 99 lx") << 3 << 99.0f << 1 << 2;
    QTest::newRow("setting 3, 101 lx") << 3 << 101.0f << 0 << 0;
}

// A low illuminance is a warning and no failure: the call returns 1, still delivers the values,
// and the reason is read afterwards with LXGetWarning.
void TestLxapiColour::lowIlluminance()
{
    QFETCH(int, setting);
    QFETCH(float, ev);
    QFETCH(int, result);
    QFETCH(int, warning);
    void* handle = OpenRemote();
    QVERIFY(handle);
    tLX_MEASSETTING s = {};
    s.exposureTime = static_cast<uint32_t>(setting);
    QCOMPARE(LXSetMeasSetting(handle, LX_MEASSET_EXPOSURE_TIME, &s), 0);
    const tLX_SPCDATA d65 = StoredSpectrum(1);
    // Scales by the computed Ev rather than the nominal 1000 lx, because some rows lie only 0.1 lx
    // from a limit. A light of exactly 1000 lx would need 0.0499 to reach 49.9 lx.
    PlaceResult(handle, StoredSpectrum(1, ev / EvOf(d65)));
    tLX_MEASDATA data;
    QCOMPARE(LXGetMeasData(handle, LX_CS_EVXY, &data), result);
    // The tolerance is a tenth of the distance between the closest rows and their limit, so a
    // passing value is on the intended side.
    QVERIFY(std::fabs(data.value[0] - ev) < 0.01f);
    // Starts at a value no row expects, so a 0 is known to have been written by LXGetWarning.
    tWR_CODE w = -1;
    QCOMPARE(LXGetWarning(handle, &w), 0);
    QCOMPARE(w, warning);
}

// Makes a warning and a failure apply to the same call. The return value must report the failure,
// while the warning stays readable on its own.
void TestLxapiColour::failureWinsOverAPendingWarning()
{
    void* handle = OpenRemote();
    QVERIFY(handle);
    tLX_MEASSETTING s = {};
    s.exposureTime = 3;
    QCOMPARE(LXSetMeasSetting(handle, LX_MEASSET_EXPOSURE_TIME, &s), 0);
    PlaceResult(handle, StoredSpectrum(1, 0.01f));  // 10 lx: below the limit of setting 3
    tLX_MEASDATA data;
    QCOMPARE(LXGetMeasData(handle, static_cast<eLX_COLORSPACE>(12), &data), 3702);
    // The recorded code carries the one from the inner call: 30103 is 30000 plus the 103 that
    // GetColor returns for an unknown space. In the same way 50130 below is 50000 plus GetDiff's
    // 130.
    QCOMPARE(Errors(handle), std::vector<int>{30103});
    tWR_CODE w = 0;
    QCOMPARE(LXGetWarning(handle, &w), 0);
    QCOMPARE(w, 2);
    // The difference likewise: spectral data has no difference, whatever the warning.
    tLX_TARGET_DATA t = {};
    t.date = {2026, 5, 1, 0, 0, 0};
    QCOMPARE(LXSetTargetData(handle, 1, &t), 0);
    tLX_DIFFDATA diff;
    QCOMPARE(LXGetColorDifference(handle, LX_CS_SPECTRUM, &diff), 4705);
    QCOMPARE(Errors(handle), std::vector<int>{50130});
    QCOMPARE(LXGetWarning(handle, &w), 0);
    QCOMPARE(w, 2);
    // Without the failure the pending warning makes the result 1.
    QCOMPARE(LXGetColorDifference(handle, LX_CS_EVXY, &diff), 1);
}

// The result is placed once and read twice. That the second reading is doubled shows that the
// calibration is applied on reading and that the pool keeps the uncorrected spectrum.
void TestLxapiColour::userCalibrationIsApplied()
{
    void* handle = OpenRemote();
    QVERIFY(handle);
    const tLX_SPCDATA s = StoredSpectrum(3);
    PlaceResult(handle, s);
    tLX_MEASDATA data;
    QCOMPARE(LXGetMeasData(handle, LX_CS_SPECTRUM, &data), 0);
    QCOMPARE(std::memcmp(data.value, s.value, sizeof(s.value)), 0);
    tLX_USERCALIB_DATA c = {};
    for (float& v : c.value) v = 2.0f;
    c.date = {2026, 2, 28, 0, 0, 0};
    QCOMPARE(LXSetUserCalibrationData(handle, 1, &c), 0);
    tLX_MEASSETTING m = {};
    m.userCalibrationChannel = 1;
    // Storing the factors has no effect by itself; the channel has to be selected as well. The
    // selector names the one field that is taken from the structure, the others being zero here.
    QCOMPARE(LXSetMeasSetting(handle, LX_MEASSET_USERCAL_CHANNEL, &m), 0);
    QCOMPARE(LXGetMeasData(handle, LX_CS_SPECTRUM, &data), 0);
    // Samples indices 0, 60, up to 420, which includes both ends of the spectrum.
    for (int i = 0; i < 421; i += 60) QCOMPARE(data.value[i], 2.0f * s.value[i]);
}

// Three outcomes: inside a rank, outside all ranks (result 1, a warning), and nothing to sort into
// (8105, a failure). The last two deliver the same number and name, so only the return value tells
// them apart.
void TestLxapiColour::rankOfTheMeasurement_data()
{
    QTest::addColumn<int>("record");
    QTest::addColumn<bool>("clearRanks");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("number");
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("D65 lies in White") << 1 << false << 0 << 1 << QByteArray("White");
    QTest::newRow("A lies in none") << 2 << false << 1 << -10000 << QByteArray("N/A");
    QTest::newRow("no rank defined") << 1 << true << 8105 << -10000 << QByteArray("N/A");
}

void TestLxapiColour::rankOfTheMeasurement()
{
    QFETCH(int, record);
    QFETCH(bool, clearRanks);
    QFETCH(int, result);
    QFETCH(int, number);
    QFETCH(QByteArray, name);
    void* handle = OpenRemote();
    QVERIFY(handle);
    // -1 deletes every rank. Without this the rank White, which is present after the reset, would
    // match record 1.
    if (clearRanks) QCOMPARE(LXDeleteRankData(handle, -1), 0);
    PlaceResult(handle, StoredSpectrum(record));
    tLX_RANK rank;
    QCOMPARE(LXSortOutRank(handle, &rank), result);
    // The structure is checked after the failure too: LXSortOutRank fills in -10000 and "N/A"
    // instead of leaving it uninitialised.
    QCOMPARE(rank.number, number);
    QCOMPARE(QByteArray(rank.name), name);
    tWR_CODE w = 0;
    LXGetWarning(handle, &w);
    // Warning 4 belongs to "no rank matches" only. Having no rank at all goes to the error list
    // instead, as 20101.
    QCOMPARE(w, result == 1 ? 4 : 0);
    if (result == 8105) QCOMPARE(Errors(handle), std::vector<int>{20101});
}

// Uses the same light at full and at half strength, so the expected result is exact without stored
// colour values: the illuminance differs by a factor of two and the chromaticity not at all.
void TestLxapiColour::differenceFromTheCurrentTarget()
{
    void* handle = OpenRemote();
    QVERIFY(handle);
    tLX_DIFFDATA diff;
    PlaceResult(handle, StoredSpectrum(1));
    // Target number 1 holds nothing yet.
    QCOMPARE(LXGetColorDifference(handle, LX_CS_EVXY, &diff), 4701);
    tLX_TARGET_DATA t = {};
    const tLX_SPCDATA half = StoredSpectrum(1, 0.5f);
    std::memcpy(t.value, half.value, sizeof(t.value));
    t.date = {2026, 5, 1, 0, 0, 0};
    QCOMPARE(LXSetTargetData(handle, 1, &t), 0);
    QCOMPARE(LXGetColorDifference(handle, LX_CS_EVXY, &diff), 0);
    QVERIFY(std::fabs(diff.value[1] - 200.0f) < 0.01f);  // Ev % of a target with half the light
    // x and y are ratios, so the factor 0.5 cancels out. Only float rounding remains, hence a
    // small bound and not a comparison with 0.
    QVERIFY(std::fabs(diff.value[2]) < 1e-6f);
    QVERIFY(std::fabs(diff.value[3]) < 1e-6f);
    QCOMPARE(LXGetColorDifference(handle, LX_CS_SPECTRUM, &diff), 4705);
    QCOMPARE(Errors(handle), std::vector<int>{50130});
    QCOMPARE(LXGetColorDifference(handle, LX_CS_EVXY, nullptr), 4707);
}

// Puts two clearly different raw records into the pool but offers room for one. Copying both, or
// the wrong one, would show in the guard, the counts or the temperature.
void TestLxapiColour::correctedCountsCopyOneRecord()
{
    void* handle = OpenRemote();
    QVERIFY(handle);
    cITervanSDK* device = cTervanFactory::GetInstance().Find(handle);
    tAVGRAWDATA first = {}, second = {};
    for (int i = 0; i < 128; ++i) {
        first.count[i] = 1000.0f + float(i);
        second.count[i] = 9000.0f;
    }
    first.temperature = 30.0f;
    second.temperature = 20.0f;
    QVERIFY(device->Results().AddRaw(first));
    QVERIFY(device->Results().AddRaw(second));
    // The guard lies directly behind the record, so writing beyond one record changes its values.
    struct {
        tAVGRAWDATA one;
        float guard[4];
    } buffer;
    for (float& g : buffer.guard) g = 123.0f;
    QCOMPARE(device->GetCorrectedCountValuesSDK(&buffer.one, 8000), 0);
    for (float g : buffer.guard) QCOMPARE(g, 123.0f);
    // The first record, corrected with the instrument's factory and calibration data.
    tAVGRAWDATA expected = first;
    const tFACTORYDATA& f = device->FactoryData();
    const tCALIBDATA& c = device->CalibData();
    CorrectByTempAndDark(expected.count, 8000, f.main.referenceExposure, c.dark, c.offset, first.temperature,
                         c.referenceTemperature, f.main.darkTempExponent, f.main.offsetTempSlope);
    // The same function with the same inputs gives the same bits, so the counts can be compared
    // bytewise.
    QCOMPARE(std::memcmp(buffer.one.count, expected.count, sizeof(expected.count)), 0);
    // Makes sure the correction changed something. Otherwise two uncorrected copies would also
    // have matched.
    QVERIFY(buffer.one.count[0] != first.count[0]);
    QCOMPARE(buffer.one.temperature, 30.0f);
}

// No application object is created, as nothing here needs an event loop.
QTEST_APPLESS_MAIN(TestLxapiColour)
#include "tst_lxapi_colour.moc"
