// liblxcalib's UV peak regions, normalisation, shifting and second-order
// coefficients.
#include <QtTest>

#include <cmath>
#include <vector>

#include "lxcalib.h"

namespace {

// Builds a 128-point spectrum as the sum of two Gaussians, centred on index first (width 2) and
// index second (width 3). A height of 0 leaves that peak out, which lets the coefficient test
// isolate one peak, and a centre at 0 or 127 cuts the peak in half.
std::vector<float> Peaks(int first, int second, float firstHeight = 1000.0f, float secondHeight = 100.0f)
{
    std::vector<float> s(128, 0.0f);
    for (int i = 0; i < 128; ++i) {
        const float a = (i - first) / 2.0f, b = (i - second) / 3.0f;
        s[i] = firstHeight * std::exp(-a * a) + secondHeight * std::exp(-b * b);
    }
    return s;
}

} // namespace

// Qt Test runs each slot by itself, a slot with a matching _data function once per row. No fields
// are shared, so the order does not matter.
class TestLxCalibUvShift : public QObject {
    Q_OBJECT

private slots:
    void peakRegions_data();
    void peakRegions();
    void normalisation();
    void shiftAndResidue();
    void secondOrderCoefficients();
    void invalidRanges_data();
    void invalidRanges();
};

void TestLxCalibUvShift::peakRegions_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    // True where the fixed regions 0..29 and 90..127 are expected instead of bounds fitted to the
    // peaks.
    QTest::addColumn<bool>("defaults");
    QTest::newRow("both inside") << 15 << 110 << false;
    // Each of the four border rows puts one peak on an end of its default region. That is enough
    // for all four bounds to fall back, although the other peak lies inside.
    QTest::newRow("first peak at 0") << 0 << 110 << true;
    QTest::newRow("first peak at 29") << 29 << 110 << true;
    QTest::newRow("second peak at 90") << 15 << 90 << true;
    QTest::newRow("second peak at 127") << 15 << 127 << true;
}

void TestLxCalibUvShift::peakRegions()
{
    QFETCH(int, first);
    QFETCH(int, second);
    QFETCH(bool, defaults);
    const auto s = Peaks(first, second);
    // Starts at -1, a value no valid bound has, so a bound left unwritten fails the comparison.
    tRANGE r{-1, -1, -1, -1};
    QCOMPARE(GetCalcRange(s.data(), &r), 1);
    if (defaults) {
        QCOMPARE(r.firstStart, 0);
        QCOMPARE(r.firstEnd, 29);
        QCOMPARE(r.secondStart, 90);
        QCOMPARE(r.secondEnd, 127);
        return;
    }
    // 1 % of the first peak: exp(-a^2) < 0.01 for |i - 15| > 2 * 2.146.
    QCOMPARE(r.firstStart, 11);
    // The bounds are the last points above the threshold: at distance 4 exp(-4) is 0.018, at
    // distance 5 exp(-6.25) is 0.002.
    QCOMPARE(r.firstEnd, 19);
    // 2 % of the second peak: |i - 110| > 3 * 1.978.
    QCOMPARE(r.secondStart, 105);
    QCOMPARE(r.secondEnd, 115);
    // All zero: defaults.
    const std::vector<float> zero(128, 0.0f);
    // r still holds 11..19 from the first call, so the 29 below must be freshly written.
    QCOMPARE(GetCalcRange(zero.data(), &r), 1);
    QCOMPARE(r.firstEnd, 29);
}

void TestLxCalibUvShift::normalisation()
{
    const auto s = Peaks(15, 110);
    std::vector<float> out(128, -1.0f);
    // A negative area asks for division by the region's own sum, hence the total of 1 below; a
    // positive one is itself the divisor.
    float area = -1.0f;
    QCOMPARE(NormalizeSpec(s.data(), 100, 120, &area, out.data()), 1);
    float sum = 0.0f;
    for (int i = 100; i <= 120; ++i) sum += out[i];
    QVERIFY(std::fabs(sum - 1.0f) < 1e-5f);
    QCOMPARE(out[99], 0.0f);
    QCOMPARE(out[121], 0.0f);
    // A given area is kept.
    area = 2.0f;
    QCOMPARE(NormalizeSpec(s.data(), 100, 120, &area, out.data()), 1);
    QCOMPARE(out[110], s[110] / 2.0f);
    // Zero area fails; an empty region with a set area clears and succeeds.
    const std::vector<float> zero(128, 0.0f);
    area = 0.0f;
    QCOMPARE(NormalizeSpec(zero.data(), 100, 120, &area, out.data()), 0);
    // Start 120 lies beyond end 100, so the region is empty and has no sum to divide by.
    area = -1.0f;
    QCOMPARE(NormalizeSpec(s.data(), 120, 100, &area, out.data()), 0);
    area = 3.0f;
    QCOMPARE(NormalizeSpec(s.data(), 120, 100, &area, out.data()), 1);
    QCOMPARE(out[110], 0.0f);
}

void TestLxCalibUvShift::shiftAndResidue()
{
    std::vector<float> wl(128), s(128), out(128);
    for (int i = 0; i < 128; ++i) {
        wl[i] = 330.0f + 3.6f * i;
        s[i] = 2.0f * wl[i] - 100.0f;  // a line is shifted exactly
    }
    QCOMPARE(ShiftUvSpec(wl.data(), s.data(), out.data(), 1.25f), 1);
    // The line rises 2 per nm, so a shift of 1.25 nm adds 2.5. The last index tested is 126, where
    // 783.6 + 1.25 still lies below the final wavelength, 787.2.
    for (int i = 0; i < 128; i += 9) QVERIFY(std::fabs(out[i] - (s[i] + 2.5f)) < 1e-2f);
    QCOMPARE(ShiftUvSpec(nullptr, s.data(), out.data(), 1.0f), 0);
    // Both ends count: indices 10 to 13 give four squared differences of 6.25, together 25.
    QVERIFY(std::fabs(CalcResidue(s.data(), out.data(), 10, 13) - 4 * 2.5f * 2.5f) < 1e-2f);
    QCOMPARE(CalcResidue(s.data(), out.data(), 13, 10), 0.0f);

    // The prediction equal to the measurement: no shift.
    const auto m = Peaks(15, 110);
    float shift = 99.0f;
    QCOMPARE(GetWavelengthShift(wl.data(), m.data(), m.data(), &shift), 1);
    QCOMPARE(shift, 0.0f);
    // An all-zero spectrum cannot be normalised: no shift, output untouched.
    const std::vector<float> zero(128, 0.0f);
    shift = 99.0f;
    QCOMPARE(GetWavelengthShift(wl.data(), zero.data(), zero.data(), &shift), 0);
    QCOMPARE(shift, 99.0f);
}

void TestLxCalibUvShift::secondOrderCoefficients()
{
    // The second-order light is proportional to the first-order peak:
    // coefficients from one spectrum remove it from another of twice the
    // strength.
    const auto firstOnly = Peaks(15, 110, 1000.0f, 0.0f);
    const auto secondOnly = Peaks(15, 110, 0.0f, 100.0f);
    const auto both = Peaks(15, 110, 1000.0f, 100.0f);
    std::vector<float> coef(128, -1.0f);
    // Filled by MakeUV2ndCorrectCoef; CalcUV2ndLight and the loop below rely on the same regions.
    tRANGE r{};
    QCOMPARE(MakeUV2ndCorrectCoef(both.data(), secondOnly.data(), coef.data(), &r), 1);
    // Index 50 lies between the two regions, where the coefficient must be 0 and not the initial
    // -1.
    QCOMPARE(coef[50], 0.0f);
    auto a = Peaks(15, 110, 2000.0f, 200.0f);
    // A zero second spectrum with zero coefficients leaves only the correction of a to be checked.
    std::vector<float> b(128, 0.0f), zeroCoef(128, 0.0f);
    QCOMPARE(CalcUV2ndLight(a.data(), b.data(), coef.data(), zeroCoef.data(), &r), 1);
    // Sum over the first-order region of the doubled peak, times the
    // coefficient: the second order of the region, doubled, is removed.
    for (int i = r.secondStart; i <= r.secondEnd; ++i) {
        float firstSum = 0.0f, refSum = 0.0f;
        for (int k = r.firstStart; k <= r.firstEnd; ++k) {
            firstSum += 2.0f * both[k];
            refSum += both[k];
        }
        // The ratio of the sums is 2, so at index 110 removed is 200 and a falls from 200 to about
        // 0.
        const float removed = secondOnly[i] / refSum * firstSum;
        QVERIFY(std::fabs(a[i] - (2.0f * both[i] - removed)) < 1e-2f);
    }
    // A first-order spectrum of zeros cannot form coefficients.
    const std::vector<float> zero(128, 0.0f);
    std::fill(coef.begin(), coef.end(), -1.0f);
    QCOMPARE(MakeUV2ndCorrectCoef(zero.data(), secondOnly.data(), coef.data(), &r), 0);
    QCOMPARE(coef[0], -1.0f);
    Q_UNUSED(firstOnly);
}

void TestLxCalibUvShift::invalidRanges_data()
{
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<int>("c");
    QTest::addColumn<int>("d");
    // The last valid index is 127, so an end of 128 is one too far.
    QTest::newRow("128") << 0 << 29 << 90 << 128;
    // The regions may not share a point, here 29.
    QTest::newRow("equal bounds") << 0 << 29 << 29 << 127;
    QTest::newRow("negative") << -1 << 29 << 90 << 127;
    QTest::newRow("decreasing") << 29 << 0 << 90 << 127;
}

void TestLxCalibUvShift::invalidRanges()
{
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(int, c);
    QFETCH(int, d);
    const tRANGE r{a, b, c, d};
    auto x = Peaks(15, 110), y = Peaks(15, 110);
    const auto keep = x;
    // Non-zero coefficients, so a correction carried out despite the bad range would change x.
    const std::vector<float> coef(128, 0.5f);
    QCOMPARE(CalcUV2ndLight(x.data(), y.data(), coef.data(), coef.data(), &r), 0);
    QCOMPARE(x, keep);
}

QTEST_APPLESS_MAIN(TestLxCalibUvShift)
#include "tst_lxcalib_uvshift.moc"
