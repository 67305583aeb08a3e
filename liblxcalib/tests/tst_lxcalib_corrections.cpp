// liblxcalib's single-signal corrections.
#include <QtTest>

#include <cfloat>
#include <cmath>
#include <vector>

#include "lxcalib.h"

namespace {

// Value i is start + step * i over 128 pixels; a step of 0 gives a constant signal.
std::vector<float> Ramp(float start, float step)
{
    std::vector<float> v(128);
    for (int i = 0; i < 128; ++i) v[i] = start + step * i;
    return v;
}

} // namespace

// Qt Test runs each private slot as a test and calls the slot with the _data suffix first to
// supply its rows. Every test builds its own arrays, so the tests do not depend on their order.
class TestLxCalibCorrections : public QObject {
    Q_OBJECT

private slots:
    void adjoinedPixelFilter();
    void offsets();
    void centreOfGravity_data();
    void centreOfGravity();
    void exponentialOffset();
    void levelCheck_data();
    void levelCheck();
    void nearestPixel_data();
    void nearestPixel();
    void sensitivityAndExposure();
    void zeroCalibration();
    void pixelResampling();
    void missingArraysAreRefused();
};

void TestLxCalibCorrections::adjoinedPixelFilter()
{
    const auto in = Ramp(0.0f, 1.0f);
    std::vector<float> out(128), v(128);
    // Gives 0, 4, 8, 1, 5 and so on, an uneven pattern that smoothing would visibly change. Small
    // whole numbers times quarter weights stay exact in float.
    for (int i = 0; i < 128; ++i) v[i] = float((i * 37) % 11);
    // Mode 1 must return the input unchanged.
    QCOMPARE(FilteringAdjoinedPixel(v.data(), out.data(), 1), 1);
    QCOMPARE(out, v);
    QCOMPARE(FilteringAdjoinedPixel(v.data(), out.data(), 0), 1);
    // At pixel 0 the missing left neighbour is replaced by the pixel itself, so its weight is 0.5
    // + 0.25.
    QCOMPARE(out[0], 0.75f * v[0] + 0.25f * v[1]);
    QCOMPARE(out[127], 0.25f * v[126] + 0.75f * v[127]);
    QCOMPARE(out[50], 0.25f * v[49] + 0.5f * v[50] + 0.25f * v[51]);
    // A ramp is kept inside (the ends are clamped).
    QCOMPARE(FilteringAdjoinedPixel(in.data(), out.data(), 7), 1);
    // Mode 7 smooths like mode 0, and 0.25 * 63 + 0.5 * 64 + 0.25 * 65 is 64 again.
    QCOMPARE(out[64], 64.0f);
    QCOMPARE(FilteringAdjoinedPixel(nullptr, out.data(), 0), 0);
}

// Follows one signal through two subtractions, then checks how CorrectOffset treats its pixel
// count.
void TestLxCalibCorrections::offsets()
{
    auto counts = Ramp(100.0f, 2.0f);
    const auto offset = Ramp(10.0f, 1.0f);
    QCOMPARE(CorrectOffsetSimple(counts.data(), offset.data()), 1);
    QCOMPARE(counts[0], 90.0f);
    // The last pixel is 354 - 137 = 217, which shows that the whole array is handled.
    QCOMPARE(counts[127], 100.0f + 254.0f - 10.0f - 127.0f);
    QCOMPARE(CorrectOffsetSimple(counts.data(), nullptr), 0);
    // The refused call just before must not have changed the counts.
    QCOMPARE(counts[0], 90.0f);
    QCOMPARE(ZeroCalForMes(counts.data(), offset.data()), 1);
    // The same offset is taken off a second time: 90 - 10 = 80.
    QCOMPARE(counts[0], 80.0f);

    // n = 1 writes one difference and makes it the largest; 129 fails.
    std::vector<float> out(128, -1.0f);
    float largest = 0.0f;
    const auto raw = Ramp(50.0f, 3.0f);
    QCOMPARE(CorrectOffset(offset.data(), raw.data(), out.data(), &largest, 1), 1);
    QCOMPARE(out[0], 40.0f);
    // The -1 put in beforehand shows that pixels past n are not written.
    QCOMPARE(out[1], -1.0f);
    QCOMPARE(largest, 40.0f);
    // A count of 0 is accepted and behaves like 1, so pixel 1 still holds its -1.
    QCOMPARE(CorrectOffset(offset.data(), raw.data(), out.data(), &largest, 0), 1);
    QCOMPARE(out[1], -1.0f);
    QCOMPARE(CorrectOffset(offset.data(), raw.data(), out.data(), &largest, 129), 0);
    QCOMPARE(CorrectOffset(offset.data(), raw.data(), out.data(), &largest, 128), 1);
    // The difference grows by 2 per pixel, so the largest is at the end: 431 - 137 = 294.
    QCOMPARE(largest, 50.0f + 3.0f * 127 - 10.0f - 127.0f);
    auto level = Ramp(2.0f, 0.0f);
    QCOMPARE(CorrectLevel(out.data(), level.data()), 1);
    // Pixel 0 holds 40 from the full subtraction above, and a level of 2 is expected to turn it
    // into 80.
    QCOMPARE(out[0], 80.0f);
    QCOMPARE(CorrectLevel(out.data(), nullptr), 0);
}

void TestLxCalibCorrections::centreOfGravity_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<bool>("zeroWeights");
    QTest::addColumn<int>("result");
    QTest::addColumn<float>("value");
    // Weights symmetric about pixel 40: centre at position 40.
    QTest::newRow("symmetric") << 30 << 50 << false << 1 << 40.0f;
    // Here the range is valid but the weights sum to 0, so the routine itself writes 0 as the
    // result.
    QTest::newRow("zero weights") << 30 << 50 << true << 0 << 0.0f;
    // One past the last pixel. A refused range leaves the output alone, so the expected value is
    // the -1 that the test stored.
    QTest::newRow("last 128") << 30 << 128 << false << 0 << -1.0f;
    QTest::newRow("first after last") << 50 << 30 << false << 0 << -1.0f;
}

void TestLxCalibCorrections::centreOfGravity()
{
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(bool, zeroWeights);
    QFETCH(int, result);
    QFETCH(float, value);
    const auto positions = Ramp(0.0f, 1.0f);
    std::vector<float> weights(128, 0.0f);
    // A triangle with weight 1 at pixels 35 and 45 and 6 at pixel 40, lying wholly inside the
    // range 30 to 50.
    if (!zeroWeights)
        for (int i = 35; i <= 45; ++i) weights[i] = 6.0f - std::fabs(i - 40.0f);
    // A start value that differs from the 0 written for zero weights, so the two kinds of failure
    // can be told apart.
    float out = -1.0f;
    QCOMPARE(CalcCenterOfGravity(positions.data(), weights.data(), &out, first, last), result);
    QVERIFY(std::fabs(out - value) < 1e-5f);
}

void TestLxCalibCorrections::exponentialOffset()
{
    auto in = Ramp(1.0f, 1.0f);
    std::vector<float> out(128, -1.0f);
    QCOMPARE(CalcOffset(in.data(), out.data(), 20.0f, 5.0f, 30.0f, 0.1f, 0.5f), 1);
    // The exponent is (30 - 20) * 0.1 * 0.5 = 0.5 and input 9 holds 10, so about 21.49 is
    // expected.
    QVERIFY(std::fabs(out[9] - (10.0f * std::exp(0.5f) + 5.0f)) < 1e-4f);
    // Stops at the first non-positive input; earlier pixels are written.
    std::fill(out.begin(), out.end(), -1.0f);
    in[3] = 0.0f;
    QCOMPARE(CalcOffset(in.data(), out.data(), 20.0f, 5.0f, 30.0f, 0.1f, 0.5f), 0);
    // Pixel 2 was handled before the zero at pixel 3 stopped the loop, while pixel 3 keeps its -1.
    QVERIFY(out[2] > 0.0f);
    QCOMPARE(out[3], -1.0f);
    // With the very first input at 0 nothing at all may be written.
    in[0] = 0.0f;
    std::fill(out.begin(), out.end(), -1.0f);
    QCOMPARE(CalcOffset(in.data(), out.data(), 20.0f, 5.0f, 30.0f, 0.1f, 0.5f), 0);
    QCOMPARE(out[0], -1.0f);
}

void TestLxCalibCorrections::levelCheck_data()
{
    QTest::addColumn<float>("peak");
    QTest::addColumn<uint32_t>("expected");
    QTest::addColumn<int>("result");
    QTest::newRow("dark, expected dark") << 0.0f << 0u << 1;
    // A valid expected level that does not match: the answer is 0 although the state is still
    // written.
    QTest::newRow("dark, expected lit") << 0.0f << 1u << 0;
    QTest::newRow("10.5, expected lit") << 10.5f << 1u << 1;
    // Pins the limit itself, which must be exceeded for a signal to count as lit.
    QTest::newRow("exactly 10 is dark") << 10.0f << 0u << 1;
    // Only 0 and 1 are valid levels, so this row fails whatever the signal is.
    QTest::newRow("bad expected level") << 10.5f << 2u << 0;
}

void TestLxCalibCorrections::levelCheck()
{
    QFETCH(float, peak);
    QFETCH(uint32_t, expected);
    QFETCH(int, result);
    std::vector<float> counts(128, 0.0f);
    // One raised pixel is enough, as the check looks at the maximum and not at a mean.
    counts[70] = peak;
    // The 7 is no valid level, so it reveals whether the routine wrote to state.
    uint32_t state = 7;
    QCOMPARE(CheckLevelRad(counts.data(), expected, &state), result);
    // State must equal the expected level even in the row where the answer is 0; only the invalid
    // level leaves it at 7.
    if (expected <= 1) QCOMPARE(state, expected);
    else QCOMPARE(state, 7u);
}

void TestLxCalibCorrections::nearestPixel_data()
{
    QTest::addColumn<float>("pitch");
    QTest::addColumn<float>("target");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("index");
    // 1 nm pixels: nine lie within +-5 nm, more than the four allowed.
    QTest::newRow("1 nm pitch") << 1.0f << 420.0f << 0 << -1;
    // Pixels 26 to 28, at 415.8, 419.1 and 422.4, lie within the window. The index column is not
    // compared for this row, because the test works out the nearest pixel itself.
    QTest::newRow("3.3 nm pitch") << 3.3f << 420.0f << 1 << 0;
    // The table ends at 330 + 3.3 * 127 = 749.1, so no pixel comes near 900.
    QTest::newRow("outside the table") << 3.3f << 900.0f << 0 << -1;
}

void TestLxCalibCorrections::nearestPixel()
{
    QFETCH(float, pitch);
    QFETCH(float, target);
    QFETCH(int, result);
    QFETCH(int, index);
    const auto wl = Ramp(330.0f, pitch);
    // Neither a likely index nor the -1 of a failure, so a missing write would show.
    int32_t found = 99;
    QCOMPARE(calc_index_wavelength(wl.data(), 128, &found, target), result);
    if (result) {
        // The nearest pixel, computed here directly.
        int best = 0;
        // A plain scan over all pixels without the window. Like the routine, it keeps the lower
        // index on a tie.
        for (int i = 1; i < 128; ++i)
            if (std::fabs(wl[i] - target) < std::fabs(wl[best] - target)) best = i;
        QCOMPARE(found, best);
        Q_UNUSED(index);
    } else {
        QCOMPARE(found, index);
    }
    int32_t a = 0, b = 0;
    // At the 1 nm pitch the first lookup already meets too many pixels at 410; at 3.3 nm both
    // wavelengths are found.
    QCOMPARE(CalcPixWaveLengthEvaluation(wl.data(), 128, &a, &b, 410.0f, 510.0f), pitch > 3.0f ? 1 : 0);
    // An empty table is refused, yet the index must still be reset to -1.
    QCOMPARE(calc_index_wavelength(wl.data(), 0, &found, target), 0);
    QCOMPARE(found, -1);
}

void TestLxCalibCorrections::sensitivityAndExposure()
{
    // Runs from -1 to 1.54, so the results start below 0: pixels 0 to 37 are cut to 0 and pixel 38
    // is the first positive one.
    const auto in = Ramp(-1.0f, 0.02f);
    std::vector<float> out(128);
    QCOMPARE(MakeSensitivityCoef(in.data(), out.data(), 2.0f, 0.5f), 1);
    for (int i = 0; i < 128; ++i) {
        QVERIFY(out[i] >= 0.0f);
        QCOMPARE(out[i], std::max(0.0f, in[i] * 2.0f + 0.5f));
    }
    auto counts = Ramp(100.0f, 0.0f);
    // An exposure of 400 against the reference 100 scales 100 counts down to 25.
    QCOMPARE(CorrectExposureTime(counts.data(), 400, 100), 1);
    QCOMPARE(counts[5], 25.0f);
    // A zero exposure would mean dividing by 0; it is refused and the counts stay at 25.
    QCOMPARE(CorrectExposureTime(counts.data(), 0, 100), 0);
    QCOMPARE(counts[5], 25.0f);
    QCOMPARE(CorrectLinearity(counts.data()), 1);
    QCOMPARE(CorrectLightLoose(counts.data()), 1);
    // Both calls answer 1, and the value here must have come through them unchanged.
    QCOMPARE(counts[5], 25.0f);
    QCOMPARE(CorrectLightLoose(nullptr), 0);
}

void TestLxCalibCorrections::zeroCalibration()
{
    auto a = Ramp(10.0f, 0.0f);
    const auto b = Ramp(0.5f, 0.0f), c = Ramp(2.0f, 0.0f), d = Ramp(4.0f, 0.0f);
    std::vector<float> out(128);
    QCOMPARE(ZeroCalForWhite(a.data(), out.data(), b.data(), c.data(), d.data()), 1);
    // 0.5 * 10 * 2 / 4 = 2.5 goes to the output, and a keeps the remaining 7.5.
    QCOMPARE(out[0], 2.5f);
    QCOMPARE(a[0], 7.5f);
    auto counts = Ramp(200.0f, 0.0f);
    const auto dark = Ramp(10.0f, 0.0f), offset = Ramp(5.0f, 0.0f);
    // Same exposure, same temperature: counts - offset - dark.
    QCOMPARE(CorrectTempDark(counts.data(), 100, 100, dark.data(), offset.data(), 20.0f, 20.0f, 0.3f), 1);
    // 200 - 5 - 10 = 185; equal exposures and equal temperatures leave the dark signal unscaled.
    QCOMPARE(counts[0], 185.0f);
}

void TestLxCalibCorrections::pixelResampling()
{
    const auto source = Ramp(330.0f, 3.6f);
    // Each target pixel lies 1 nm above its source pixel, which at 2 counts per nm raises the
    // result by 2.
    auto target = Ramp(331.0f, 3.6f);
    auto counts = Ramp(1000.0f, 7.2f);  // 2 counts per nm
    QCOMPARE(CorrectWavelengthPixel(source.data(), counts.data(), target.data()), 1);
    // Pixel 10 holds 1072 before resampling and should read 1074. The tolerance allows for float
    // rounding in the wavelengths.
    QVERIFY(std::fabs(counts[10] - (1000.0f + 7.2f * 10 + 2.0f)) < 1e-2f);
    // Targets above the table take the last value.
    QVERIFY(std::fabs(counts[127] - (1000.0f + 7.2f * 127)) < 1e-2f);
    QCOMPARE(CorrectWavelengthPixel(source.data(), counts.data(), nullptr), 0);
    // Only this array is written, so the source wavelengths remain available for the comparison.
    float wl[128];
    QCOMPARE(GetCenterWaveLengthEx2(wl, source.data(), 0, 1.0f, 0.5f), 1);
    // With mode 0, the arguments 1.0 and 0.5 are expected to lower the wavelength of pixel 3 by
    // 1.5.
    QCOMPARE(wl[3], source[3] - 1.5f);
}

void TestLxCalibCorrections::missingArraysAreRefused()
{
    // Every routine refuses a missing array with its failure answer; none
    // stops the process.
    auto v = Ramp(1.0f, 1.0f);
    float f = 0.0f;
    int32_t i = 0;
    tRANGE r{};
    float c[4][4];
    QCOMPARE(CorrectOffset(nullptr, v.data(), v.data(), &f, 128), 0);
    QCOMPARE(CorrectLevel(nullptr, v.data()), 0);
    QCOMPARE(CorrectOffsetSimple(nullptr, v.data()), 0);
    QCOMPARE(CalcCenterOfGravity(v.data(), nullptr, &f, 0, 10), 0);
    QCOMPARE(CorrectExposureTime(nullptr, 10, 10), 0);
    QCOMPARE(CorrectTempDark(v.data(), 10, 10, nullptr, v.data(), 0, 0, 0), 0);
    QCOMPARE(ZeroCalForWhite(v.data(), nullptr, v.data(), v.data(), v.data()), 0);
    QCOMPARE(ZeroCalForMes(v.data(), nullptr), 0);
    QCOMPARE(CalcOffset(nullptr, v.data(), 0, 0, 0, 0, 0), 0);
    QCOMPARE(FilteringAdjoinedPixel(v.data(), nullptr, 0), 0);
    QCOMPARE(CorrectWavelengthPixel(nullptr, v.data(), v.data()), 0);
    QCOMPARE(CheckLevelRad(v.data(), 0, nullptr), 0);
    QCOMPARE(MakeSensitivityCoef(nullptr, v.data(), 1, 0), 0);
    QCOMPARE(GetCenterWaveLengthEx2(nullptr, v.data(), 0, 0, 0), 0);
    QCOMPARE(calc_index_wavelength(v.data(), 128, nullptr, 400.0f), 0);
    QCOMPARE(CalcPixWaveLengthEvaluation(v.data(), 128, &i, nullptr, 1.0f, 2.0f), 0);
    QCOMPARE(GetWavelengthShift(v.data(), nullptr, v.data(), &f), 0);
    QCOMPARE(GetWavelengthShiftOrg(v.data(), v.data(), v.data(), nullptr), 0);
    QCOMPARE(GetCalcRange(nullptr, &r), 0);
    QCOMPARE(CalcUVPeakShift(nullptr, v.data(), v.data(), 90, 127, &f), 0);
    QCOMPARE(NormalizeSpec(v.data(), 0, 10, nullptr, v.data()), 0);
    QCOMPARE(ShiftUvSpec(v.data(), v.data(), nullptr, 0.0f), 0);
    // For this routine the failure answer is a residue of 0, not a status.
    QCOMPARE(CalcResidue(nullptr, v.data(), 0, 10), 0.0f);
    QCOMPARE(MakeUV2ndCorrectCoef(v.data(), v.data(), v.data(), nullptr), 0);
    QCOMPARE(CalcUV2ndLight(v.data(), v.data(), v.data(), v.data(), nullptr), 0);
    QCOMPARE(IsFirstPeak(nullptr), 0);
    QCOMPARE(GetMovAvgPivot(nullptr, 5), 0);
    QCOMPARE(CalcMedian(nullptr, 3), uint16_t(0));
    QCOMPARE(CalcPeakData(nullptr), 0);
    QCOMPARE(SearchPeakPoint(nullptr, 0), 0);
    // With n = 200 and both ends unknown a valid state would succeed, as 200 - 9 is at least 100,
    // so the null state alone causes the 0.
    QCOMPARE(GetPatchRange(nullptr, 200, -1, -1, &i, &i, 50.0f), 0);
    // Here -1 is the failure answer, because successful results are positive.
    QCOMPARE(GetRankValueDiff(nullptr, 10, 1), -1.0f);
    QCOMPARE(GetLimitDiffPeak(nullptr, 10), 0.0f);
    // A null on either side makes the two values count as equal.
    QCOMPARE(compare_real_calib(nullptr, &f), 0);
    QCOMPARE(MMULT(nullptr, v.data(), 2, 2, v.data()), 0);
    QCOMPARE(InterpolateLaglangePoint(&f, nullptr, v.data(), 5, 1.0f), 0);
    QCOMPARE(InterpolateLaglange(v.data(), nullptr, 3, v.data(), v.data(), 5), 0);
    QCOMPARE(bcucof(nullptr, v.data(), v.data(), v.data(), c, 1, 1), 0);
    QCOMPARE(bcuint(nullptr, 2, 2, v.data(), v.data(), &f, 0, 0), 0);
    QCOMPARE(bliint(v.data(), 2, 2, nullptr, v.data(), &f, 0, 0), 0);
    QCOMPARE(Re_CorrectWavelength(v.data(), nullptr, v.data()), 0);
    // This routine and the two after it report a missing array with the code 4 instead of 0.
    QCOMPARE(CalcWavelengthShift(nullptr, 2, nullptr, nullptr), 4u);
    QCOMPARE(CalcCalibRadiance_JIGU(nullptr, 2, nullptr, nullptr, 1, 2), 4u);
    QCOMPARE(CalcRadiance(nullptr, 1, 1, nullptr, nullptr, v.data()), 4u);
}

// Supplies a main that creates no application object, which is enough because these tests need no
// event loop. The moc include after it is needed because the class with Q_OBJECT is defined in a
// source file.
QTEST_APPLESS_MAIN(TestLxCalibCorrections)
#include "tst_lxcalib_corrections.moc"
