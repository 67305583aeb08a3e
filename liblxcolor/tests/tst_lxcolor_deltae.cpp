// liblxcolor's colour differences (CIE76, CIE94, CMC, CIEDE2000) and metamerism index against their publications.
// Sources of the reference values are named at each check, with the tolerance and the reason for it.
#include <QtTest>

#include <algorithm>
#include <array>
#include <cmath>

#include "PublishedDeltaE.h"
#include "lxcolor.h"

using Lab = std::array<float, 3>;
Q_DECLARE_METATYPE(Lab)

namespace {

bool Finite(const Lab& lab)
{
    return std::isfinite(lab[0]) && std::isfinite(lab[1]) && std::isfinite(lab[2]);
}

// The difference of the formula code by its publication (PublishedDeltaE.h),
// from the same float inputs; factors as CalcDeltaE takes them.
double PublishedDeltaE(unsigned formula, const Lab& factors, const Lab& sample, const Lab& target)
{
    const published::Triple s{sample[0], sample[1], sample[2]}, t{target[0], target[1], target[2]};
    const double f0 = factors[0], f1 = factors[1], f2 = factors[2];
    switch (formula) {
    case DELTAE_CMC: return published::Cmc(s, t, f0, f1);
    case DELTAE_CIE94: return published::Cie94(s, t, f0, f1, f2);
    case DELTAE_CIEDE2000: return published::Ciede2000(t, s, f0, f1, f2);
    default: return published::Cie76(s, t);
    }
}

} // namespace

class TestLxColorDeltaE : public QObject {
    Q_OBJECT

private slots:
    void ciede2000SharmaPairs_data();
    void ciede2000SharmaPairs();
    void ciede2000HueWrap();
    void deltaEFormulas_data();
    void deltaEFormulas();
    void deltaEBoundaryPairs_data();
    void deltaEBoundaryPairs();
    void deltaEFactorsRefused_data();
    void deltaEFactorsRefused();
    void metamerismIndexRefusesNonFinite_data();
    void metamerismIndexRefusesNonFinite();
};

void TestLxColorDeltaE::ciede2000SharmaPairs_data()
{
    // G. Sharma, W. Wu, E. N. Dalal, Color Res. Appl. 30(1) 21-30 (2005),
    // Table 1 (data/reference/cie/sharma_ciede2000_pairs.csv).
    QTest::addColumn<Lab>("sample");
    QTest::addColumn<Lab>("target");
    QTest::addColumn<double>("expected");
    QTest::newRow("pair 01") << Lab{50.0000f, 2.6772f, -79.7751f} << Lab{50.0000f, 0.0000f, -82.7485f} << 2.0425;
    QTest::newRow("pair 02") << Lab{50.0000f, 3.1571f, -77.2803f} << Lab{50.0000f, 0.0000f, -82.7485f} << 2.8615;
    QTest::newRow("pair 03") << Lab{50.0000f, 2.8361f, -74.0200f} << Lab{50.0000f, 0.0000f, -82.7485f} << 3.4412;
    QTest::newRow("pair 04") << Lab{50.0000f, -1.3802f, -84.2814f} << Lab{50.0000f, 0.0000f, -82.7485f} << 1.0000;
    QTest::newRow("pair 05") << Lab{50.0000f, -1.1848f, -84.8006f} << Lab{50.0000f, 0.0000f, -82.7485f} << 1.0000;
    QTest::newRow("pair 06") << Lab{50.0000f, -0.9009f, -85.5211f} << Lab{50.0000f, 0.0000f, -82.7485f} << 1.0000;
    QTest::newRow("pair 07") << Lab{50.0000f, 0.0000f, 0.0000f} << Lab{50.0000f, -1.0000f, 2.0000f} << 2.3669;
    QTest::newRow("pair 08") << Lab{50.0000f, -1.0000f, 2.0000f} << Lab{50.0000f, 0.0000f, 0.0000f} << 2.3669;
    QTest::newRow("pair 09") << Lab{50.0000f, 2.4900f, -0.0010f} << Lab{50.0000f, -2.4900f, 0.0009f} << 7.1792;
    QTest::newRow("pair 10") << Lab{50.0000f, 2.4900f, -0.0010f} << Lab{50.0000f, -2.4900f, 0.0010f} << 7.1792;
    QTest::newRow("pair 11") << Lab{50.0000f, 2.4900f, -0.0010f} << Lab{50.0000f, -2.4900f, 0.0011f} << 7.2195;
    QTest::newRow("pair 12") << Lab{50.0000f, 2.4900f, -0.0010f} << Lab{50.0000f, -2.4900f, 0.0012f} << 7.2195;
    QTest::newRow("pair 13") << Lab{50.0000f, -0.0010f, 2.4900f} << Lab{50.0000f, 0.0009f, -2.4900f} << 4.8045;
    QTest::newRow("pair 14") << Lab{50.0000f, -0.0010f, 2.4900f} << Lab{50.0000f, 0.0010f, -2.4900f} << 4.8045;
    QTest::newRow("pair 15") << Lab{50.0000f, -0.0010f, 2.4900f} << Lab{50.0000f, 0.0011f, -2.4900f} << 4.7461;
    QTest::newRow("pair 16") << Lab{50.0000f, 2.5000f, 0.0000f} << Lab{50.0000f, 0.0000f, -2.5000f} << 4.3065;
    QTest::newRow("pair 17") << Lab{50.0000f, 2.5000f, 0.0000f} << Lab{73.0000f, 25.0000f, -18.0000f} << 27.1492;
    QTest::newRow("pair 18") << Lab{50.0000f, 2.5000f, 0.0000f} << Lab{61.0000f, -5.0000f, 29.0000f} << 22.8977;
    QTest::newRow("pair 19") << Lab{50.0000f, 2.5000f, 0.0000f} << Lab{56.0000f, -27.0000f, -3.0000f} << 31.9030;
    QTest::newRow("pair 20") << Lab{50.0000f, 2.5000f, 0.0000f} << Lab{58.0000f, 24.0000f, 15.0000f} << 19.4535;
    QTest::newRow("pair 21") << Lab{50.0000f, 2.5000f, 0.0000f} << Lab{50.0000f, 3.1736f, 0.5854f} << 1.0000;
    QTest::newRow("pair 22") << Lab{50.0000f, 2.5000f, 0.0000f} << Lab{50.0000f, 3.2972f, 0.0000f} << 1.0000;
    QTest::newRow("pair 23") << Lab{50.0000f, 2.5000f, 0.0000f} << Lab{50.0000f, 1.8634f, 0.5757f} << 1.0000;
    QTest::newRow("pair 24") << Lab{50.0000f, 2.5000f, 0.0000f} << Lab{50.0000f, 3.2592f, 0.3350f} << 1.0000;
    QTest::newRow("pair 25") << Lab{60.2574f, -34.0099f, 36.2677f} << Lab{60.4626f, -34.1751f, 39.4387f} << 1.2644;
    QTest::newRow("pair 26") << Lab{63.0109f, -31.0961f, -5.8663f} << Lab{62.8187f, -29.7946f, -4.0864f} << 1.2630;
    QTest::newRow("pair 27") << Lab{61.2901f, 3.7196f, -5.3901f} << Lab{61.4292f, 2.2480f, -4.9620f} << 1.8731;
    QTest::newRow("pair 28") << Lab{35.0831f, -44.1164f, 3.7933f} << Lab{35.0232f, -40.0716f, 1.5901f} << 1.8645;
    QTest::newRow("pair 29") << Lab{22.7233f, 20.0904f, -46.6940f} << Lab{23.0331f, 14.9730f, -42.5619f} << 2.0373;
    QTest::newRow("pair 30") << Lab{36.4612f, 47.8580f, 18.3852f} << Lab{36.2715f, 50.5065f, 21.2231f} << 1.4146;
    QTest::newRow("pair 31") << Lab{90.8027f, -2.0831f, 1.4410f} << Lab{91.1528f, -1.6435f, 0.0447f} << 1.4441;
    QTest::newRow("pair 32") << Lab{90.9257f, -0.5406f, -0.9208f} << Lab{88.6381f, -0.8985f, -0.7239f} << 1.5381;
    QTest::newRow("pair 33") << Lab{6.7747f, -0.2908f, -2.4247f} << Lab{5.8714f, -0.0985f, -2.2286f} << 0.6377;
    QTest::newRow("pair 34") << Lab{2.0776f, 0.0795f, -1.1350f} << Lab{0.9033f, -0.0636f, -0.5514f} << 0.9082;
}

void TestLxColorDeltaE::ciede2000SharmaPairs()
{
    QFETCH(Lab, sample);
    QFETCH(Lab, target);
    QFETCH(double, expected);
    const float factors[3] = {1.0f, 1.0f, 1.0f};
    float result[4] = {};
    QCOMPARE(CalcDeltaE(result, sample.data(), target.data(), DELTAE_CIEDE2000, factors), 0);
    // The paper prints four decimals.
    QVERIFY2(std::fabs(result[0] - expected) < 0.00006, qPrintable(QString::number(result[0], 'f', 5)));
    // Symmetric in sample and target.
    QCOMPARE(CalcDeltaE(result, target.data(), sample.data(), DELTAE_CIEDE2000, factors), 0);
    QVERIFY(std::fabs(result[0] - expected) < 0.00006);
}

void TestLxColorDeltaE::ciede2000HueWrap()
{
    // Hues 10 and 350 degrees are 20 degrees apart, not 340: the difference
    // equals that of hues 20 and 0 at the same chroma (rotation by 10 degrees
    // changes only the T and rotation terms, so compare against a direct
    // evaluation of the short-arc formula instead: symmetric, small).
    const float factors[3] = {1.0f, 1.0f, 1.0f};
    const double C = 30.0, d2r = M_PI / 180.0;
    const float s[3] = {60.0f, float(C * std::cos(10 * d2r)), float(C * std::sin(10 * d2r))};
    const float t[3] = {60.0f, float(C * std::cos(350 * d2r)), float(C * std::sin(350 * d2r))};
    float r1[4], r2[4], r3[4];
    QCOMPARE(CalcDeltaE(r1, s, t, DELTAE_CIEDE2000, factors), 0);
    QCOMPARE(CalcDeltaE(r2, t, s, DELTAE_CIEDE2000, factors), 0);
    QVERIFY(std::fabs(r1[0] - r2[0]) < 1e-5f);
    // 20 degrees of hue at C' about 30: dH' = 2 sqrt(C'C') sin(10 deg),
    // about 10.4 before weighting; ΔE*ab is 10.42. The unwrapped formula
    // gave about 58.
    QVERIFY2(r1[0] > 3.0f && r1[0] < 10.5f, qPrintable(QString::number(r1[0])));
    QCOMPARE(CalcDeltaE(r3, s, t, DELTAE_CIE76, factors), 0);
    QVERIFY(r1[0] < r3[0]);
}

void TestLxColorDeltaE::deltaEFormulas_data()
{
    QTest::addColumn<unsigned>("formula");
    QTest::addColumn<Lab>("sample");
    QTest::addColumn<Lab>("target");
    QTest::addColumn<double>("expected");
    // CIE76 by hand: sqrt(1 + 4 + 4) = 3.
    QTest::newRow("CIE76") << 0u << Lab{51, 2, -2} << Lab{50, 0, 0} << 3.0;
    QTest::newRow("CIE76 as code 4") << 4u << Lab{51, 2, -2} << Lab{50, 0, 0} << 3.0;
    // CIE94 (graphic arts, kL = kC = kH = 1): a pure lightness difference
    // is not weighted (SL = 1).
    QTest::newRow("CIE94 lightness") << 2u << Lab{52, 20, 30} << Lab{50, 20, 30} << 2.0;
    // CIE94: a pure chroma difference of 1 at C* = 50 is divided by
    // SC = 1 + 0.045 * 50 = 3.25.
    QTest::newRow("CIE94 chroma") << 2u << Lab{50, 0, 51} << Lab{50, 0, 50} << 1.0 / 3.25;
    // CMC(1:1) with target L* = 10 < 16: SL = 0.511.
    QTest::newRow("CMC dark lightness") << 1u << Lab{11, 0, 0} << Lab{10, 0, 0} << 1.0 / 0.511;
    QTest::newRow("CIEDE2000 identical") << 3u << Lab{40, 10, -20} << Lab{40, 10, -20} << 0.0;
    QTest::newRow("CMC identical") << 1u << Lab{40, 10, -20} << Lab{40, 10, -20} << 0.0;
}

void TestLxColorDeltaE::deltaEFormulas()
{
    QFETCH(unsigned, formula);
    QFETCH(Lab, sample);
    QFETCH(Lab, target);
    QFETCH(double, expected);
    const float factors[3] = {1.0f, 1.0f, 1.0f};
    float r[4] = {};
    QCOMPARE(CalcDeltaE(r, sample.data(), target.data(), formula, factors), 0);
    QVERIFY2(std::fabs(r[0] - expected) < 1e-4, qPrintable(QString::number(r[0], 'f', 6)));
    QCOMPARE(r[1], sample[0] - target[0]);
    QCOMPARE(r[2], sample[1] - target[1]);
    QCOMPARE(r[3], sample[2] - target[2]);
}

void TestLxColorDeltaE::deltaEBoundaryPairs_data()
{
    QTest::addColumn<unsigned>("formula");
    QTest::addColumn<Lab>("factors");  // l, c (CMC) or kL, kC, kH
    QTest::addColumn<Lab>("sample");
    QTest::addColumn<Lab>("target");
    struct Formula {
        const char* name;
        unsigned code;
        Lab factors;
    };
    const Formula formulas[] = {
        {"CIE76", DELTAE_CIE76, {1, 1, 1}},      {"CIE76 as code 4", DELTAE_CIE76_2, {1, 1, 1}},
        {"CIE94", DELTAE_CIE94, {1, 1, 1}},      {"CMC 1:1", DELTAE_CMC, {1, 1, 1}},
        {"CMC 2:1", DELTAE_CMC, {2, 1, 1}},      {"CIEDE2000", DELTAE_CIEDE2000, {1, 1, 1}},
    };
    const float nan = std::nanf(""), inf = INFINITY;
    struct Pair {
        const char* name;
        Lab sample, target;
    };
    const Pair pairs[] = {
        // L* = 0 keeps its chroma and hue in a difference (only the L*C*h
        // conversion reports a black as C* = h = 0).
        {"target L* 0", {1, 22, 10}, {0, 20, 10}},
        {"sample L* 0", {0, 30, -20}, {3, 28, -18}},
        {"both L* 0", {0, -12, 25}, {0, -10, 24}},
        {"neutral black target", {1, 2, -1}, {0, 0, 0}},
        {"black on black", {0, 0, 0}, {0, 0, 0}},
        // a* = b* = 0: no hue of its own.
        {"neutral target", {51, 3, -4}, {50, 0, 0}},
        {"neutral sample", {50, 0, 0}, {51, 3, -4}},
        {"both neutral", {52, 0, 0}, {50, 0, 0}},
        {"hue across 0 degrees", {41, 30, 0.5f}, {40, 30, -0.5f}},
        // Not numbers: refused, nothing written.
        {"NaN sample L*", {nan, 2, 3}, {50, 0, 0}},
        {"infinite target b*", {50, 2, 3}, {50, 1, inf}},
        {"negative infinite sample a*", {50, -inf, 3}, {50, 1, 2}},
        {"NaN target a*", {0, 0, 0}, {0, nan, 0}},
    };
    for (const Formula& f : formulas)
        for (const Pair& p : pairs)
            QTest::addRow("%s, %s", f.name, p.name) << f.code << f.factors << p.sample << p.target;
}

void TestLxColorDeltaE::deltaEBoundaryPairs()
{
    QFETCH(unsigned, formula);
    QFETCH(Lab, factors);
    QFETCH(Lab, sample);
    QFETCH(Lab, target);
    const float untouched = -7.0f;
    float r[4] = {untouched, untouched, untouched, untouched};
    const int code = CalcDeltaE(r, sample.data(), target.data(), formula, factors.data());
    if (!Finite(sample) || !Finite(target)) {
        QCOMPARE(code, int(CALCOLOR_ERR_ARGUMENT));
        for (float v : r) QCOMPARE(v, untouched);
        return;
    }
    QCOMPARE(code, 0);
    const double expected = PublishedDeltaE(formula, factors, sample, target);
    // Both sides start from the same floats and work in double; the library
    // hands its result back as a float (24 bits, 6e-8 relative), which with
    // the other order of operations stays well inside 1e-6.
    QVERIFY2(std::fabs(r[0] - expected) <= 1e-6 * std::max(1.0, expected),
             qPrintable(QString("%1, published %2").arg(r[0], 0, 'f', 7).arg(expected, 0, 'f', 7)));
    QCOMPARE(r[1], sample[0] - target[0]);
    QCOMPARE(r[2], sample[1] - target[1]);
    QCOMPARE(r[3], sample[2] - target[2]);
}

void TestLxColorDeltaE::deltaEFactorsRefused_data()
{
    QTest::addColumn<unsigned>("formula");
    QTest::addColumn<int>("slot");  // the factor replaced
    QTest::addColumn<float>("bad");
    QTest::addColumn<bool>("refused");
    const struct {
        const char* name;
        float value;
    } bads[] = {{"NaN", std::nanf("")}, {"infinity", INFINITY}, {"negative infinity", -INFINITY},
                {"zero", 0.0f}, {"negative", -1.0f}};
    const struct {
        const char* name;
        unsigned code;
        int read;  // factors the formula reads
    } formulas[] = {{"CMC", DELTAE_CMC, 2}, {"CIE94", DELTAE_CIE94, 3}, {"CIEDE2000", DELTAE_CIEDE2000, 3}};
    for (const auto& f : formulas)
        for (int slot = 0; slot < 3; ++slot)
            for (const auto& b : bads)
                QTest::addRow("%s, factor %d %s", f.name, slot, b.name) << f.code << slot << b.value << (slot < f.read);
}

// A factor the formula cannot weight by is refused before anything is
// written; CMC reads l and c only, so its third factor does not matter.
void TestLxColorDeltaE::deltaEFactorsRefused()
{
    QFETCH(unsigned, formula);
    QFETCH(int, slot);
    QFETCH(float, bad);
    QFETCH(bool, refused);
    const float sample[3] = {52, 12, -18}, target[3] = {50, 10, -20};
    float factors[3] = {1, 1, 1};
    factors[slot] = bad;
    const float untouched = -7.0f;
    float r[4] = {untouched, untouched, untouched, untouched};
    const int code = CalcDeltaE(r, sample, target, formula, factors);
    if (refused) {
        QCOMPARE(code, int(CALCOLOR_ERR_ARGUMENT));
        for (float v : r) QCOMPARE(v, untouched);
        return;
    }
    QCOMPARE(code, 0);
    const Lab f{factors[0], factors[1], 1.0f};
    const double expected = PublishedDeltaE(formula, f, {52, 12, -18}, {50, 10, -20});
    QVERIFY2(std::fabs(r[0] - expected) <= 1e-6 * std::max(1.0, expected), qPrintable(QString::number(r[0])));
    QCOMPARE(r[1], 2.0f);
}

void TestLxColorDeltaE::metamerismIndexRefusesNonFinite_data()
{
    QTest::addColumn<int>("argument");  // 0..3: a, b, c, d
    QTest::addColumn<float>("bad");
    const struct {
        const char* name;
        float value;
    } bads[] = {{"NaN", std::nanf("")}, {"infinity", INFINITY}, {"negative infinity", -INFINITY}};
    for (const auto& bad : bads)
        for (int arg = 0; arg < 4; ++arg) QTest::addRow("%s in %c", bad.name, 'a' + arg) << arg << bad.value;
}

void TestLxColorDeltaE::metamerismIndexRefusesNonFinite()
{
    QFETCH(int, argument);
    QFETCH(float, bad);
    const float good[3] = {50, 1, 2}, odd[3] = {50, bad, 2};
    const float* t[4] = {good, good, good, good};
    t[argument] = odd;
    float index = -7.0f;
    QCOMPARE(CalcMetameriIndex(&index, t[0], t[1], t[2], t[3]), int(CALCOLOR_ERR_ARGUMENT));
    QCOMPARE(index, -7.0f);
}

QTEST_APPLESS_MAIN(TestLxColorDeltaE)
#include "tst_lxcolor_deltae.moc"
