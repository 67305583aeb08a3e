// Checks of liblxcolor's C interface against published colorimetric results.
// Sources of the reference values are named at each check, with the
// tolerance and the reason for it.
#include <QtTest>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <vector>

#include "PublishedDeltaE.h"
#include "lxcolor.h"

using Lab = std::array<float, 3>;
Q_DECLARE_METATYPE(Lab)

namespace {

std::vector<float> Flat(float v, int n)
{
    return std::vector<float>(static_cast<size_t>(n), v);
}

// An illuminant of the library's own table (5 nm, 300..780 nm) brought to
// the emissive grid 360..780 nm at 1 nm by linear interpolation.
std::vector<float> Emissive(uint32_t identifier)
{
    const tILLUMINANT* table = nullptr;
    int count = 0;
    if (GetIlluminantTable(&table, &count) != 0) return {};
    for (int r = 0; r < count; ++r) {
        if (table[r].identifier != identifier) continue;
        std::vector<float> s(421);
        for (int i = 0; i < 421; ++i) {
            const int nm = 360 + i;
            const int k = (nm - 300) / 5;
            const float t = ((nm - 300) % 5) / 5.0f;
            s[i] = k >= 96 ? table[r].value[96] : table[r].value[k] * (1 - t) + table[r].value[k + 1] * t;
        }
        return s;
    }
    return {};
}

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

tCOLOR Request(uint32_t space, uint32_t observer, uint32_t illuminant)
{
    tCOLOR c{};
    c.colorSpace = space;
    c.observer = observer;
    c.illuminant = illuminant;
    return c;
}

// The exported functions that compute from floating-point input.
enum Entry {
    kConvertReflective,  // ConvertColor with D65, 2 degrees
    kConvertEmissive,    // ConvertColor of a light
    kReflectiveColor,    // SpectrumToColor, 36 reflectances under D65
    kEmissiveColor,      // SpectrumToColor, 421 values of D65 as a light
    kDensity,            // SpectrumToDensity, status T
    kBrightness,         // SpectrumToIndex, ISO brightness
    kWhiteness,          // SpectrumToIndex, E313 under D65, 10 degrees
    kDotArea,            // CalcDotArea: tint, paper, solid of the red channel, n
    kHueGreyness,        // CalcDenHG: sample red, green, blue, paper red, green, blue
    kDenFilter,          // EvaluateDenFilter, the same six densities
    kTduv02,             // CalcXYZ02_ToTduv: X, Y, Z
    kTduv10,             // CalcXYZ10_ToTduv: X, Y, Z
    kTJis,               // CalcXYZ_ToTJISduv: Y, x, y
};

struct Outcome {
    int code;
    bool written;  // some output differs from what it held before the call
};

// Valid values of a colour of the space (D65 reflective, or a D65 light).
void ColourOf(uint32_t space, float* v)
{
    static const float kValues[][3] = {
        {52.0f, 10.0f, -20.0f},    // L*a*b*
        {52.0f, 22.0f, 300.0f},    // L*C*h
        {20.0f, 21.0f, 18.0f},     // XYZ
        {0.33f, 0.35f, 21.0f},     // Yxy
        {46.0f, 5.0f, 3.0f},       // Hunter Lab
    };
    for (int k = 0; k < 16; ++k) v[k] = 50.0f + k;  // Ra, R1..R15 or a peak wavelength
    if (space <= COLORSPACE_HUNTERLAB) std::copy(kValues[space], kValues[space] + 3, v);
}

template <typename T>
bool Differs(const T& after, const T& before)
{
    return std::memcmp(&after, &before, sizeof(T)) != 0;
}

// One call of the entry on valid input of its own, with the input value at
// `slot` replaced by `bad` (slot -1: all valid). Every output starts as a
// pattern that no computation writes.
Outcome Call(int entry, uint32_t from, uint32_t to, int slot, double bad)
{
    const auto spoil = [&](auto* values) {
        if (slot >= 0) values[slot] = static_cast<std::remove_pointer_t<decltype(values)>>(bad);
    };
    const auto fill = [](auto& output) { std::memset(&output, 0x5a, sizeof(output)); };
    switch (entry) {
    case kConvertReflective:
    case kConvertEmissive: {
        const uint32_t illuminant = entry == kConvertEmissive ? ILLUMINANT_EMISSIVE : ILLUMINANT_D65;
        tCOLOR f = Request(from, OBSERVER_2, illuminant);
        ColourOf(from, f.values);
        if (entry == kConvertEmissive)
            for (int k = 0; k < 3; ++k) f.values[k] *= from == COLORSPACE_YXY && k < 2 ? 1.0f : 50.0f;
        spoil(f.values);
        tCOLOR t = Request(to, OBSERVER_2, illuminant);
        fill(t.values);
        const tCOLOR before = t;
        const int code = ConvertColor(&f, &t);
        return {code, Differs(t, before)};
    }
    case kReflectiveColor:
    case kEmissiveColor: {
        auto s = entry == kEmissiveColor ? Emissive(ILLUMINANT_D65) : Flat(0.5f, 36);
        spoil(s.data());
        tCOLOR c = Request(from, OBSERVER_2, entry == kEmissiveColor ? ILLUMINANT_EMISSIVE : ILLUMINANT_D65);
        fill(c.values);
        const tCOLOR before = c;
        const int code = SpectrumToColor(s.data(), int(s.size()), &c);
        return {code, Differs(c, before)};
    }
    case kDensity: {
        auto r = Flat(0.5f, 36);
        spoil(r.data());
        tDENSITY d;
        fill(d);
        const tDENSITY before = d;
        const int code = SpectrumToDensity(r.data(), 36, &d, DENSITY_STATUS_T);
        return {code, Differs(d, before)};
    }
    case kBrightness:
    case kWhiteness: {
        // A bluish white paper, inside the validity of the whiteness formula.
        std::vector<float> r(36);
        for (int i = 0; i < 36; ++i) r[i] = 0.92f + 0.04f * std::exp(-std::pow((380 + 10 * i - 440) / 30.0, 2.0));
        spoil(r.data());
        tINDEX idx;
        fill(idx);
        if (entry == kWhiteness) {
            idx.field1.observer = OBSERVER_10;
            idx.illuminant = ILLUMINANT_D65;
        }
        const tINDEX before = idx;
        const int code = SpectrumToIndex(r.data(), 36, &idx,
                                         entry == kWhiteness ? INDEX_WHITENESS_E313 : INDEX_BRIGHTNESS_ISO);
        return {code, Differs(idx, before)};
    }
    case kDotArea: {
        float v[4] = {0.4f, 0.1f, 1.5f, 1.0f};
        spoil(v);
        const tDENSITY tint{v[0], 0.4f, 0.4f, 0.4f}, paper{v[1], 0.1f, 0.1f, 0.1f}, solid{v[2], 1.5f, 1.5f, 1.5f};
        float area;
        fill(area);
        const float before = area;
        const int code = CalcDotArea(&area, &tint, &paper, &solid, DENFILTER_RED, v[3]);
        return {code, Differs(area, before)};
    }
    case kHueGreyness:
    case kDenFilter: {
        float v[6] = {0.2f, 1.5f, 0.8f, 0.05f, 0.05f, 0.05f};
        spoil(v);
        const tDENSITY sample{v[0], v[1], v[2], 0.9f}, paper{v[3], v[4], v[5], 0.05f};
        if (entry == kDenFilter) {
            int filter;
            fill(filter);
            const int before = filter;
            const int code = EvaluateDenFilter(&filter, &sample, &paper);
            return {code, Differs(filter, before)};
        }
        float out[2];
        fill(out);
        float before[2];
        std::memcpy(before, out, sizeof(out));
        const int code = CalcDenHG(&out[0], &out[1], &sample, &paper);
        return {code, std::memcmp(out, before, sizeof(out)) != 0};
    }
    case kTduv02:
    case kTduv10:
    case kTJis: {
        // D65: X, Y, Z of its observer, or Y, x, y.
        double v[3] = {95.047, 100.0, 108.883};
        if (entry == kTduv10) v[0] = 94.811, v[2] = 107.304;
        if (entry == kTJis) v[0] = 100.0, v[1] = 0.3127, v[2] = 0.3290;
        spoil(v);
        float out[2];
        fill(out);
        float before[2];
        std::memcpy(before, out, sizeof(out));
        const int code = entry == kTduv02   ? CalcXYZ02_ToTduv(out, v)
                         : entry == kTduv10 ? CalcXYZ10_ToTduv(out, v)
                                            : CalcXYZ_ToTJISduv(OBSERVER_2, out, v);
        return {code, std::memcmp(out, before, sizeof(out)) != 0};
    }
    }
    return {-1, false};
}

} // namespace

class TestLxColor : public QObject {
    Q_OBJECT

private slots:
    void perfectWhiteIsNeutral_data();
    void perfectWhiteIsNeutral();
    void weightTablesSumToWhitePoints_data();
    void weightTablesSumToWhitePoints();
    void labBelowCubeRootThreshold();
    void lchHueOfAxes();
    void convertRoundTrip_data();
    void convertRoundTrip();
    void correlatedColourTemperature_data();
    void correlatedColourTemperature();
    void colourRenderingOfFluorescents_data();
    void colourRenderingOfFluorescents();
    void planckianReferenceRendersPerfectly();
    void scotopicOfDaylight();
    void emissiveChromaticity();
    void planckianTemperatureRange_data();
    void planckianTemperatureRange();
    void nonFiniteSpectra();
    void dominantWavelength();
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
    void nonFiniteInputRefused_data();
    void nonFiniteInputRefused();
    void densities_data();
    void densities();
    void densityOfBlack();
    void densityWeightsSumTo100();
    void statusTInstrumentWeights_data();
    void statusTInstrumentWeights();
    void dotArea_data();
    void dotArea();
    void hueErrorAndGreyness();
    void hueErrorAndGreynessOfExtremeDensities_data();
    void hueErrorAndGreynessOfExtremeDensities();
    void brightnessAndWhiteness();
    void emissiveRefusesReflectiveSpaces_data();
    void emissiveRefusesReflectiveSpaces();
    void userIlluminantIsRefused();
    void formulaTcpFailureMarksBoth_data();
    void formulaTcpFailureMarksBoth();
    void jisTemperatureRefusesNonChromaticity_data();
    void jisTemperatureRefusesNonChromaticity();
    void errorCodes();
    void tablesAndVersion();
    void everyCodeCombinationIsSafe();
};

void TestLxColor::perfectWhiteIsNeutral_data()
{
    QTest::addColumn<uint32_t>("illuminant");
    QTest::addColumn<uint32_t>("observer");
    const uint32_t codes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 160};
    for (uint32_t code : codes)
        for (uint32_t obs = 0; obs < 2; ++obs)
            QTest::addRow("illuminant %u, observer %u", code, obs) << code << obs;
}

void TestLxColor::perfectWhiteIsNeutral()
{
    QFETCH(uint32_t, illuminant);
    QFETCH(uint32_t, observer);
    const auto white = Flat(1.0f, 36);
    tCOLOR c = Request(COLORSPACE_LAB, observer, illuminant);
    QCOMPARE(SpectrumToColor(white.data(), 36, &c), 0);
    // The weights are rounded to three decimals (sum within 0.005 of the
    // white point), which moves L*, a*, b* by a few hundredths at most.
    QVERIFY2(std::fabs(c.values[0] - 100.0f) < 0.02f, qPrintable(QString::number(c.values[0])));
    QVERIFY2(std::fabs(c.values[1]) < 0.05f, qPrintable(QString::number(c.values[1])));
    QVERIFY2(std::fabs(c.values[2]) < 0.05f, qPrintable(QString::number(c.values[2])));
}

void TestLxColor::weightTablesSumToWhitePoints_data()
{
    QTest::addColumn<uint32_t>("illuminant");
    QTest::addColumn<uint32_t>("observer");
    QTest::addColumn<QVector<double>>("white");
    // ASTM E308 Table 5 white points (A..F11, 2 and 10 degree) and the
    // library's own UV-cut and indoor-daylight values.
    QTest::newRow("A 2") << 0u << 0u << QVector<double>{109.850, 100, 35.585};
    QTest::newRow("A 10") << 0u << 1u << QVector<double>{111.144, 100, 35.200};
    QTest::newRow("C 2") << 1u << 0u << QVector<double>{98.074, 100, 118.232};
    QTest::newRow("C 10") << 1u << 1u << QVector<double>{97.285, 100, 116.145};
    QTest::newRow("D50 2") << 2u << 0u << QVector<double>{96.422, 100, 82.521};
    QTest::newRow("D50 10") << 2u << 1u << QVector<double>{96.720, 100, 81.427};
    QTest::newRow("D65 2") << 3u << 0u << QVector<double>{95.047, 100, 108.883};
    QTest::newRow("D65 10") << 3u << 1u << QVector<double>{94.811, 100, 107.304};
    QTest::newRow("ID50 2") << 4u << 0u << QVector<double>{95.282, 100, 82.337};
    QTest::newRow("ID50 10") << 4u << 1u << QVector<double>{95.679, 100, 81.154};
    QTest::newRow("ID65 2") << 5u << 0u << QVector<double>{93.950, 100, 108.474};
    QTest::newRow("ID65 10") << 5u << 1u << QVector<double>{93.811, 100, 106.796};
    QTest::newRow("F2 2") << 6u << 0u << QVector<double>{99.186, 100, 67.393};
    QTest::newRow("F2 10") << 6u << 1u << QVector<double>{103.279, 100, 69.027};
    QTest::newRow("F6 2") << 7u << 0u << QVector<double>{97.343, 100, 60.262};
    QTest::newRow("F6 10") << 7u << 1u << QVector<double>{102.180, 100, 62.109};
    QTest::newRow("F7 2") << 8u << 0u << QVector<double>{95.041, 100, 108.747};
    QTest::newRow("F7 10") << 8u << 1u << QVector<double>{95.792, 100, 107.686};
    QTest::newRow("F8 2") << 9u << 0u << QVector<double>{96.428, 100, 82.420};
    QTest::newRow("F8 10") << 9u << 1u << QVector<double>{97.118, 100, 81.186};
    QTest::newRow("F9 2") << 10u << 0u << QVector<double>{100.380, 100, 67.945};
    QTest::newRow("F9 10") << 10u << 1u << QVector<double>{102.124, 100, 67.863};
    QTest::newRow("F10 2") << 11u << 0u << QVector<double>{96.385, 100, 82.354};
    QTest::newRow("F10 10") << 11u << 1u << QVector<double>{98.956, 100, 83.286};
    QTest::newRow("F11 2") << 12u << 0u << QVector<double>{100.962, 100, 64.350};
    QTest::newRow("F11 10") << 12u << 1u << QVector<double>{103.863, 100, 65.607};
    // F12: CIE F12 has x = 0.4370, y = 0.4037 (CIE 15), i.e. X = 108.2,
    // Z = 39.5 for Y = 100.
    QTest::newRow("F12 2") << 13u << 0u << QVector<double>{108.119, 100, 39.277};
    QTest::newRow("F12 10") << 13u << 1u << QVector<double>{111.481, 100, 40.366};
    QTest::newRow("UV-cut A 2") << 160u << 0u << QVector<double>{109.753, 100, 35.110};
    QTest::newRow("UV-cut A 10") << 160u << 1u << QVector<double>{111.014, 100, 34.526};
}

void TestLxColor::weightTablesSumToWhitePoints()
{
    QFETCH(uint32_t, illuminant);
    QFETCH(uint32_t, observer);
    QFETCH(QVector<double>, white);
    const void* weights = nullptr;
    const double* wp = nullptr;
    QCOMPARE(GetWeightFunction(static_cast<tILLUMINANTS>(illuminant), static_cast<tOBSERVER>(observer), &weights,
                               &wp),
             1);
    QVERIFY(weights && wp);
    const auto* w = static_cast<const double(*)[43]>(weights);
    for (int k = 0; k < 3; ++k) {
        double sum = 0.0;
        for (int i = 0; i < 43; ++i) sum += w[k][i];
        // 43 weights rounded to 0.001 each: the sum may be off by a few
        // thousandths (the published D65 table sums to 95.049, 99.999, 108.882).
        QVERIFY2(std::fabs(sum - white[k]) < 0.006, qPrintable(QString("row %1 sum %2").arg(k).arg(sum, 0, 'f', 4)));
        QVERIFY2(std::fabs(wp[k] - white[k]) < 0.0005, qPrintable(QString::number(wp[k])));
    }
    // The reflective XYZ of the perfect white is the sum of the weights.
    const auto one = Flat(1.0f, 36);
    tCOLOR c = Request(COLORSPACE_XYZ, observer, illuminant);
    QCOMPARE(SpectrumToColor(one.data(), 36, &c), 0);
    QVERIFY(std::fabs(c.values[1] - 100.0f) < 0.006f);
}

void TestLxColor::labBelowCubeRootThreshold()
{
    // Y/Yn = 0.008 is below 0.008856: L* = 903.29 * 0.008.
    tCOLOR from = Request(COLORSPACE_XYZ, 0, ILLUMINANT_D65);
    from.values[0] = 95.047f * 0.008f;
    from.values[1] = 0.8f;
    from.values[2] = 108.883f * 0.008f;
    tCOLOR to = Request(COLORSPACE_LAB, 0, ILLUMINANT_D65);
    QCOMPARE(ConvertColor(&from, &to), 0);
    QVERIFY(std::fabs(to.values[0] - 7.22632f) < 1e-4f);
    QVERIFY(std::fabs(to.values[1]) < 1e-3f && std::fabs(to.values[2]) < 1e-3f);
}

void TestLxColor::lchHueOfAxes()
{
    tCOLOR from = Request(COLORSPACE_LAB, 0, ILLUMINANT_D50);
    tCOLOR to = Request(COLORSPACE_LCH, 0, ILLUMINANT_D50);
    from.values[0] = 50.0f;
    from.values[1] = 0.0f;
    from.values[2] = -1.0f;
    QCOMPARE(ConvertColor(&from, &to), 0);
    QVERIFY(std::fabs(to.values[2] - 270.0f) < 1e-3f);
    QVERIFY(std::fabs(to.values[1] - 1.0f) < 1e-3f);
    from.values[2] = 0.0f;
    QCOMPARE(ConvertColor(&from, &to), 0);
    QCOMPARE(to.values[2], 0.0f);
}

void TestLxColor::convertRoundTrip_data()
{
    QTest::addColumn<uint32_t>("space");
    QTest::newRow("L*a*b*") << uint32_t(COLORSPACE_LAB);
    QTest::newRow("L*C*h") << uint32_t(COLORSPACE_LCH);
    QTest::newRow("Yxy") << uint32_t(COLORSPACE_YXY);
    QTest::newRow("Hunter Lab") << uint32_t(COLORSPACE_HUNTERLAB);
}

void TestLxColor::convertRoundTrip()
{
    QFETCH(uint32_t, space);
    const float xyz[][3] = {{41.24f, 21.26f, 1.93f}, {18.05f, 7.22f, 95.05f}, {0.5f, 0.4f, 0.3f}, {90.0f, 95.0f, 100.0f}};
    for (const auto& s : xyz) {
        tCOLOR from = Request(COLORSPACE_XYZ, 1, ILLUMINANT_D65);
        std::copy(s, s + 3, from.values);
        tCOLOR mid = Request(space, 1, ILLUMINANT_D65);
        QCOMPARE(ConvertColor(&from, &mid), 0);
        tCOLOR back = Request(COLORSPACE_XYZ, 1, ILLUMINANT_D65);
        QCOMPARE(ConvertColor(&mid, &back), 0);
        for (int k = 0; k < 3; ++k)
            QVERIFY2(std::fabs(back.values[k] - s[k]) < 1e-4f * std::max(1.0f, s[k]),
                     qPrintable(QString("%1 -> %2").arg(s[k]).arg(back.values[k])));
    }
}

void TestLxColor::correlatedColourTemperature_data()
{
    QTest::addColumn<uint32_t>("illuminant");
    QTest::addColumn<double>("cct");
    QTest::addColumn<double>("tolerance");
    // CIE 15: A 2856 K, D65 6504 K (the isotemperature lines of JIS Z 8725
    // give 6504 K for the CIE table); F-series published to 10 K, so a few
    // kelvin of the 1 nm interpolation plus the 5 K rounding.
    QTest::newRow("A") << 0u << 2856.0 << 1.0;
    QTest::newRow("D65") << 3u << 6504.0 << 3.0;
    QTest::newRow("D50") << 2u << 5003.0 << 3.0;
    QTest::newRow("F2") << 6u << 4230.0 << 10.0;
    QTest::newRow("F6") << 7u << 4150.0 << 10.0;
    QTest::newRow("F7") << 8u << 6500.0 << 10.0;
    QTest::newRow("F8") << 9u << 5000.0 << 10.0;
    QTest::newRow("F9") << 10u << 4150.0 << 10.0;
    QTest::newRow("F10") << 11u << 5000.0 << 10.0;
    QTest::newRow("F11") << 12u << 4000.0 << 10.0;
    QTest::newRow("F12") << 13u << 3000.0 << 10.0;
}

void TestLxColor::correlatedColourTemperature()
{
    QFETCH(uint32_t, illuminant);
    QFETCH(double, cct);
    QFETCH(double, tolerance);
    const auto s = Emissive(illuminant);
    QCOMPARE(int(s.size()), 421);
    tCOLOR c = Request(COLORSPACE_TCP_JIS, 0, ILLUMINANT_EMISSIVE);
    QCOMPARE(SpectrumToColor(s.data(), 421, &c), 0);
    QVERIFY2(std::fabs(c.values[1] - cct) <= tolerance, qPrintable(QString::number(c.values[1])));
    QVERIFY(std::fabs(c.values[2]) < 0.01f);
    // The approximation formula agrees within the accuracy it claims
    // (a few tens of kelvin) inside its range.
    tCOLOR f = Request(COLORSPACE_TCP_FORMULA, 0, ILLUMINANT_EMISSIVE);
    QCOMPARE(SpectrumToColor(s.data(), 421, &f), 0);
    QVERIFY2(std::fabs(f.values[1] - cct) < 0.015 * cct, qPrintable(QString::number(f.values[1])));
    QCOMPARE(f.values[0], c.values[0]);
}

void TestLxColor::colourRenderingOfFluorescents_data()
{
    QTest::addColumn<uint32_t>("illuminant");
    QTest::addColumn<double>("ra");
    // CIE 13.3 / CIE 15 general colour rendering indices (whole numbers).
    QTest::newRow("F2") << 6u << 64.0;
    QTest::newRow("F6") << 7u << 59.0;
    QTest::newRow("F7") << 8u << 90.0;
    QTest::newRow("F8") << 9u << 95.0;
    QTest::newRow("F9") << 10u << 90.0;
    QTest::newRow("F10") << 11u << 81.0;
    QTest::newRow("F11") << 12u << 83.0;
    QTest::newRow("F12") << 13u << 83.0;
}

void TestLxColor::colourRenderingOfFluorescents()
{
    QFETCH(uint32_t, illuminant);
    QFETCH(double, ra);
    const auto s = Emissive(illuminant);
    tCOLOR c = Request(COLORSPACE_RENDERING, 0, ILLUMINANT_EMISSIVE2);
    QCOMPARE(SpectrumToColor(s.data(), 421, &c), 0);
    // Published Ra are rounded to whole numbers; F8 computes to 95.50.
    QVERIFY2(std::fabs(c.values[0] - ra) <= 1.0, qPrintable(QString::number(c.values[0])));
    double mean = 0.0;
    for (int i = 1; i <= 8; ++i) mean += c.values[i];
    QVERIFY(std::fabs(mean / 8.0 - c.values[0]) < 1e-3);
    // Special indices may be negative (R9, deep red, of the cool-white
    // lamps) but are never above 100 and always computed.
    for (int i = 1; i <= 15; ++i) QVERIFY(c.values[i] > -300.0f && c.values[i] < 100.5f);
}

void TestLxColor::planckianReferenceRendersPerfectly()
{
    // CIE A is a Planckian radiator below 5000 K: it is its own reference,
    // so every Ri is 100 (within the Tcp interpolation).
    const auto a = Emissive(ILLUMINANT_A);
    tCOLOR c = Request(COLORSPACE_RENDERING, 0, ILLUMINANT_EMISSIVE);
    QCOMPARE(SpectrumToColor(a.data(), 421, &c), 0);
    for (int i = 0; i <= 15; ++i) QVERIFY2(c.values[i] > 99.5f, qPrintable(QString("R%1 %2").arg(i).arg(c.values[i])));
    // D65 against its daylight reference.
    const auto d = Emissive(ILLUMINANT_D65);
    QCOMPARE(SpectrumToColor(d.data(), 421, &c), 0);
    for (int i = 0; i <= 14; ++i) QVERIFY2(c.values[i] > 99.0f, qPrintable(QString("R%1 %2").arg(i).arg(c.values[i])));
}

void TestLxColor::scotopicOfDaylight()
{
    const auto d = Emissive(ILLUMINANT_D65);
    tCOLOR c = Request(COLORSPACE_SCOTOPIC, 0, ILLUMINANT_EMISSIVE);
    QCOMPARE(SpectrumToColor(d.data(), 421, &c), 0);
    // The S/P ratio of D65 is about 2.47 (CIE 1951 V', K'm = 1700).
    QVERIFY2(std::fabs(c.values[2] - 2.47f) < 0.03f, qPrintable(QString::number(c.values[2])));
    QVERIFY(std::fabs(c.values[1] / c.values[0] - c.values[2]) < 1e-3f);

    const auto zero = Flat(0.0f, 421);
    QCOMPARE(SpectrumToColor(zero.data(), 421, &c), int(CALCOLOR_ERR_UNDEFINED));
    QCOMPARE(c.values[1], 0.0f);
    QCOMPARE(c.values[2], FLT_MAX);
}

void TestLxColor::emissiveChromaticity()
{
    const auto d = Emissive(ILLUMINANT_D65);
    double y = 0.0;
    const void* cmf = nullptr;
    QCOMPARE(GetWeightFunction(ILLUMINANT_EMISSIVE, OBSERVER_2, &cmf, nullptr), 1);
    for (int i = 0; i < 421; ++i) y += d[i] * static_cast<const double(*)[421]>(cmf)[1][i];

    // CIE 15: D65 is x = 0.31272, y = 0.32903 (2 degree, 1 nm data); the
    // 5 nm table brought linearly to 1 nm moves it by at most 2e-5.
    tCOLOR c = Request(COLORSPACE_EVXY, 0, ILLUMINANT_EMISSIVE);
    QCOMPARE(SpectrumToColor(d.data(), 421, &c), 0);
    QVERIFY2(std::fabs(c.values[0] - 0.31272f) < 3e-5f, qPrintable(QString::number(c.values[0], 'f', 6)));
    QVERIFY2(std::fabs(c.values[1] - 0.32903f) < 3e-5f, qPrintable(QString::number(c.values[1], 'f', 6)));
    // Ev = 683 lm/W times the photopic sum.
    QVERIFY(std::fabs(c.values[2] - 683.0 * y) < 1e-3 * 683.0 * y);

    // u', v' of D65: 0.1978, 0.4683.
    tCOLOR uv = Request(COLORSPACE_LVUV, 0, ILLUMINANT_EMISSIVE);
    QCOMPARE(SpectrumToColor(d.data(), 421, &uv), 0);
    QCOMPARE(uv.values[0], c.values[2]);
    QVERIFY(std::fabs(uv.values[1] - 0.1978f) < 1e-4f && std::fabs(uv.values[2] - 0.4683f) < 1e-4f);

    // 10 degree: D65 is x = 0.31382, y = 0.33100; Ev stays the 2 degree Y.
    tCOLOR ten = Request(COLORSPACE_EVXY, 1, ILLUMINANT_EMISSIVE);
    QCOMPARE(SpectrumToColor(d.data(), 421, &ten), 0);
    QVERIFY(std::fabs(ten.values[0] - 0.31382f) < 5e-5f && std::fabs(ten.values[1] - 0.33100f) < 5e-5f);
    QCOMPARE(ten.values[2], c.values[2]);

    // Peak wavelength: the first of equal maxima.
    auto lines = Flat(0.1f, 421);
    lines[611 - 360] = 5.0f;
    lines[700 - 360] = 5.0f;
    tCOLOR peak = Request(COLORSPACE_PEAK, 0, ILLUMINANT_EMISSIVE);
    QCOMPARE(SpectrumToColor(lines.data(), 421, &peak), 0);
    QCOMPARE(peak.values[0], 611.0f);

    // A black light has no chromaticity.
    const auto zero = Flat(0.0f, 421);
    tCOLOR black = Request(COLORSPACE_EVXY, 0, ILLUMINANT_EMISSIVE);
    QCOMPARE(SpectrumToColor(zero.data(), 421, &black), int(CALCOLOR_ERR_COLOR_SPACE));
    QCOMPARE(black.values[0], CALCOLOR_NO_VALUE);
    const auto r0 = Flat(0.0f, 36);
    tCOLOR rblack = Request(COLORSPACE_YXY, 0, ILLUMINANT_D65);
    QCOMPARE(SpectrumToColor(r0.data(), 36, &rblack), int(CALCOLOR_ERR_COLOR_SPACE));
}

void TestLxColor::planckianTemperatureRange_data()
{
    QTest::addColumn<double>("kelvin");
    QTest::addColumn<int>("jisCode");
    QTest::addColumn<int>("formulaCode");
    // The isotemperature lines cover 1563 K to just below 100000 K, the
    // approximation formula 2300 K to 20000 K.
    // (Below about 2000 K the formula's own u limit of 0.286 refuses first.)
    QTest::newRow("1500 K") << 1500.0 << int(CALCOLOR_ERR_OUT_OF_RANGE) << int(CALCOLOR_ERR_COLOR_SPACE);
    QTest::newRow("1700 K") << 1700.0 << 0 << int(CALCOLOR_ERR_COLOR_SPACE);
    QTest::newRow("3000 K") << 3000.0 << 0 << 0;
    QTest::newRow("10000 K") << 10000.0 << 0 << 0;
    QTest::newRow("25000 K") << 25000.0 << 0 << int(CALCOLOR_ERR_OUT_OF_RANGE);
}

void TestLxColor::planckianTemperatureRange()
{
    QFETCH(double, kelvin);
    QFETCH(int, jisCode);
    QFETCH(int, formulaCode);
    std::vector<float> s(421);
    for (int i = 0; i < 421; ++i) {
        const double l = 360.0 + i;
        s[i] = static_cast<float>(1e15 / std::pow(l, 5.0) / std::expm1(1.4388e7 / (l * kelvin)));
    }
    tCOLOR c = Request(COLORSPACE_TCP_JIS, 0, ILLUMINANT_EMISSIVE);
    QCOMPARE(SpectrumToColor(s.data(), 421, &c), jisCode);
    if (jisCode == 0) {
        // On the locus: the interpolation between lines 10 MK^-1 apart
        // keeps Tcp within 0.2 MK^-1 and duv within 1e-4.
        QVERIFY2(std::fabs(1e6 / c.values[1] - 1e6 / kelvin) < 0.2, qPrintable(QString::number(c.values[1])));
        QVERIFY2(std::fabs(c.values[2]) < 1e-4f, qPrintable(QString::number(c.values[2], 'g', 4)));
    } else {
        QCOMPARE(c.values[1], CALCOLOR_NO_VALUE);
    }
    tCOLOR f = Request(COLORSPACE_TCP_FORMULA, 0, ILLUMINANT_EMISSIVE);
    QCOMPARE(SpectrumToColor(s.data(), 421, &f), formulaCode);
}

void TestLxColor::nonFiniteSpectra()
{
    // NaN and infinity are refused as arguments (nonFiniteInputRefused); a
    // finite light whose tristimulus values pass the float range has no colour.
    auto r = Flat(0.5f, 36);
    r[7] = std::nanf("");
    tCOLOR c = Request(COLORSPACE_LAB, 0, ILLUMINANT_D65);
    QCOMPARE(SpectrumToColor(r.data(), 36, &c), int(CALCOLOR_ERR_ARGUMENT));
    auto e = Flat(1.0f, 421);
    e[100] = INFINITY;
    tCOLOR x = Request(COLORSPACE_XYZ, 0, ILLUMINANT_EMISSIVE);
    QCOMPARE(SpectrumToColor(e.data(), 421, &x), int(CALCOLOR_ERR_ARGUMENT));
    auto huge = Flat(3e38f, 421);
    QCOMPARE(SpectrumToColor(huge.data(), 421, &x), int(CALCOLOR_ERR_CALCULATION));
    tDENSITY d{};
    QCOMPARE(SpectrumToDensity(r.data(), 36, &d, DENSITY_STATUS_E), int(CALCOLOR_ERR_ARGUMENT));
    tINDEX idx{};
    QCOMPARE(SpectrumToIndex(r.data(), 36, &idx, INDEX_BRIGHTNESS_ISO), int(CALCOLOR_ERR_ARGUMENT));
}

void TestLxColor::dominantWavelength()
{
    // A narrow line at 520 nm: dominant wavelength 520 nm, purity near 100 %.
    auto line = Flat(0.0f, 421);
    line[520 - 360] = 1.0f;
    tCOLOR c = Request(COLORSPACE_DOMINANT, 0, ILLUMINANT_EMISSIVE);
    QCOMPARE(SpectrumToColor(line.data(), 421, &c), 0);
    QVERIFY2(std::fabs(c.values[1] - 520.0f) < 0.5f, qPrintable(QString::number(c.values[1])));
    QVERIFY2(std::fabs(c.values[2] - 100.0f) < 1.0f, qPrintable(QString::number(c.values[2])));

    // A purple (red and blue lines): a complementary (negative) wavelength.
    auto purple = Flat(0.0f, 421);
    purple[440 - 360] = 1.0f;
    purple[650 - 360] = 6.0f;
    QCOMPARE(SpectrumToColor(purple.data(), 421, &c), 0);
    QVERIFY2(c.values[1] < -490.0f && c.values[1] > -570.0f, qPrintable(QString::number(c.values[1])));
    QVERIFY(c.values[2] > 0.0f && c.values[2] <= 100.5f);

    // Equal energy sits on the white: no direction.
    const auto e = Flat(1.0f, 421);
    tCOLOR w = Request(COLORSPACE_DOMINANT, 0, ILLUMINANT_EMISSIVE);
    const int code = SpectrumToColor(e.data(), 421, &w);
    // The 1 nm equal-energy spectrum is within 1e-5 of x = y = 1/3.
    if (code == CALCOLOR_ERR_UNDEFINED) {
        QCOMPARE(w.values[1], CALCOLOR_NO_VALUE);
    } else {
        QCOMPARE(code, 0);
        QVERIFY(std::fabs(w.values[2]) < 0.1f);
    }
}

void TestLxColor::ciede2000SharmaPairs_data()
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

void TestLxColor::ciede2000SharmaPairs()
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

void TestLxColor::ciede2000HueWrap()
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

void TestLxColor::deltaEFormulas_data()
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

void TestLxColor::deltaEFormulas()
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

void TestLxColor::deltaEBoundaryPairs_data()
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

void TestLxColor::deltaEBoundaryPairs()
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

void TestLxColor::deltaEFactorsRefused_data()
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
void TestLxColor::deltaEFactorsRefused()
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

void TestLxColor::metamerismIndexRefusesNonFinite_data()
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

void TestLxColor::metamerismIndexRefusesNonFinite()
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

void TestLxColor::nonFiniteInputRefused_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<uint32_t>("from");  // colour space of the input record or request
    QTest::addColumn<uint32_t>("to");    // colour space asked for by ConvertColor
    QTest::addColumn<int>("slot");       // input value replaced
    QTest::addColumn<double>("bad");
    const struct {
        const char* name;
        double value;
    } bads[] = {{"NaN", std::nan("")}, {"infinity", INFINITY}, {"negative infinity", -INFINITY}};
    const auto add = [&](const QString& what, int entry, uint32_t from, uint32_t to, std::initializer_list<int> places) {
        for (int slot : places)
            for (const auto& b : bads)
                QTest::addRow("%s, value %d %s", qPrintable(what), slot, b.name) << entry << from << to << slot << b.value;
    };
    // Every conversion among the reflective spaces, and copies within one.
    for (uint32_t from = COLORSPACE_LAB; from <= COLORSPACE_HUNTERLAB; ++from)
        for (uint32_t to = COLORSPACE_LAB; to <= COLORSPACE_HUNTERLAB; ++to)
            add(QString("ConvertColor %1 to %2").arg(from).arg(to), kConvertReflective, from, to, {0, 1, 2});
    add("ConvertColor rendering copy", kConvertReflective, COLORSPACE_RENDERING, COLORSPACE_RENDERING, {0, 15});
    add("ConvertColor peak copy", kConvertReflective, COLORSPACE_PEAK, COLORSPACE_PEAK, {0});
    for (uint32_t from : {uint32_t(COLORSPACE_XYZ), uint32_t(COLORSPACE_YXY)})
        for (uint32_t to : {uint32_t(COLORSPACE_EVXY), uint32_t(COLORSPACE_TCP_JIS)})
            add(QString("ConvertColor light %1 to %2").arg(from).arg(to), kConvertEmissive, from, to, {0, 1, 2});
    for (uint32_t space : {uint32_t(COLORSPACE_LAB), uint32_t(COLORSPACE_YXY)})
        add(QString("SpectrumToColor reflective %1").arg(space), kReflectiveColor, space, 0, {0, 17, 35});
    for (uint32_t space : {2u, 6u, 7u, 8u, 9u, 10u, 11u, 12u, 13u})
        add(QString("SpectrumToColor emissive %1").arg(space), kEmissiveColor, space, 0, {0, 200, 420});
    add("SpectrumToDensity", kDensity, 0, 0, {0, 17, 35});
    add("SpectrumToIndex brightness", kBrightness, 0, 0, {0, 8, 35});
    add("SpectrumToIndex whiteness", kWhiteness, 0, 0, {0, 8, 35});
    add("CalcDotArea", kDotArea, 0, 0, {0, 1, 2, 3});
    add("CalcDenHG", kHueGreyness, 0, 0, {0, 1, 2, 3, 4, 5});
    add("EvaluateDenFilter", kDenFilter, 0, 0, {0, 1, 2, 3, 4, 5});
    add("CalcXYZ02_ToTduv", kTduv02, 0, 0, {0, 1, 2});
    add("CalcXYZ10_ToTduv", kTduv10, 0, 0, {0, 1, 2});
    add("CalcXYZ_ToTJISduv", kTJis, 0, 0, {0, 1, 2});
}

void TestLxColor::nonFiniteInputRefused()
{
    QFETCH(int, entry);
    QFETCH(uint32_t, from);
    QFETCH(uint32_t, to);
    QFETCH(int, slot);
    QFETCH(double, bad);
    // The same call on valid input answers and writes its result.
    const Outcome valid = Call(entry, from, to, -1, 0.0);
    QCOMPARE(valid.code, 0);
    QVERIFY(valid.written);
    // A NaN or an infinity in one input value: refused, nothing written.
    const Outcome refused = Call(entry, from, to, slot, bad);
    QCOMPARE(refused.code, int(CALCOLOR_ERR_ARGUMENT));
    QVERIFY(!refused.written);
}

void TestLxColor::densities_data()
{
    QTest::addColumn<int>("status");
    for (int s = 0; s <= 4; ++s) QTest::addRow("status %d", s) << s;
}

void TestLxColor::densities()
{
    QFETCH(int, status);
    tDENSITY d{};
    // The perfect white has density 0 with every filter.
    const auto white = Flat(1.0f, 36);
    QCOMPARE(SpectrumToDensity(white.data(), 36, &d, static_cast<eDENSITYSTATUS>(status)), 0);
    for (float v : {d.red, d.green, d.blue, d.visual}) QVERIFY2(std::fabs(v) < 1e-4f, qPrintable(QString::number(v)));
    // A neutral grey of 10 % reflects 1.0 everywhere.
    const auto grey = Flat(0.1f, 36);
    QCOMPARE(SpectrumToDensity(grey.data(), 36, &d, static_cast<eDENSITYSTATUS>(status)), 0);
    for (float v : {d.red, d.green, d.blue, d.visual}) QVERIFY(std::fabs(v - 1.0f) < 1e-4f);
    // A cyan ink absorbs red: the red-filter density is the highest.
    std::vector<float> cyan(36);
    for (int i = 0; i < 36; ++i) cyan[i] = (380 + 10 * i) >= 580 ? 0.05f : 0.8f;
    QCOMPARE(SpectrumToDensity(cyan.data(), 36, &d, static_cast<eDENSITYSTATUS>(status)), 0);
    QVERIFY(d.red > 1.2f && d.red < 1.31f);
    QVERIFY(d.blue < 0.11f && d.green < 0.4f);
    int filter = -1;
    const tDENSITY paper{0, 0, 0, 0};
    QCOMPARE(EvaluateDenFilter(&filter, &d, &paper), 0);
    QCOMPARE(filter, int(DENFILTER_RED));
}

void TestLxColor::densityOfBlack()
{
    const auto black = Flat(0.0f, 36);
    tDENSITY d{};
    QCOMPARE(SpectrumToDensity(black.data(), 36, &d, DENSITY_STATUS_T), int(CALCOLOR_ERR_DENSITY));
    QCOMPARE(d.red, FLT_MAX);
    QCOMPARE(d.visual, FLT_MAX);
}

void TestLxColor::densityWeightsSumTo100()
{
    // Through the densities: a reflectance of 1 at one wavelength only gives
    // 2 - log10(weight); summing 10^(2 - D) over the wavelengths gives back
    // the weights' sum, 100.
    for (int status = 0; status <= 4; ++status) {
        double sums[4] = {0, 0, 0, 0};
        for (int i = 0; i < 36; ++i) {
            auto r = Flat(1e-30f, 36);
            r[i] = 1.0f;
            tDENSITY d{};
            SpectrumToDensity(r.data(), 36, &d, static_cast<eDENSITYSTATUS>(status));
            const float v[4] = {d.red, d.green, d.blue, d.visual};
            for (int k = 0; k < 4; ++k)
                if (v[k] < 1e30f) sums[k] += std::pow(10.0, 2.0 - v[k]);
        }
        // Negative side lobes make some single-wavelength sums non-positive
        // (density reported as FLT_MAX), so only the visual function, which
        // has none, and the lobe-free status 4 are summed exactly.
        QVERIFY2(std::fabs(sums[3] - 100.0) < 0.01, qPrintable(QString::number(sums[3])));
        if (status == 4)
            for (int k = 0; k < 3; ++k) QVERIFY2(std::fabs(sums[k] - 100.0) < 0.01, qPrintable(QString::number(sums[k])));
    }
}

void TestLxColor::statusTInstrumentWeights_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("filter");  // 0 red, 2 blue
    QTest::addColumn<int>("nm");
    QTest::addColumn<double>("weight");
    // The instrument's own status T weights (blue and red); status E shares
    // the red function with status T.
    QTest::newRow("T blue 380") << 0 << 2 << 380 << 0.056;
    QTest::newRow("T blue 460") << 0 << 2 << 460 << 14.039;
    for (int nm = 530; nm <= 730; nm += 50) QTest::addRow("T blue %d", nm) << 0 << 2 << nm << 0.0;
    QTest::newRow("T red 560") << 0 << 0 << 560 << 0.0;
    QTest::newRow("T red 570") << 0 << 0 << 570 << -0.042;
    QTest::newRow("T red 580") << 0 << 0 << 580 << -0.373;
    QTest::newRow("T red 590") << 0 << 0 << 590 << 11.492;
    QTest::newRow("T red 600") << 0 << 0 << 600 << 30.713;
    QTest::newRow("T red 610") << 0 << 0 << 610 << 27.283;
    QTest::newRow("T red 730") << 0 << 0 << 730 << 0.0;
    QTest::newRow("E red 580") << 1 << 0 << 580 << -0.373;
    QTest::newRow("E red 600") << 1 << 0 << 600 << 30.713;
}

void TestLxColor::statusTInstrumentWeights()
{
    QFETCH(int, status);
    QFETCH(int, filter);
    QFETCH(int, nm);
    QFETCH(double, weight);
    // On a grey of 0.5 the weighted sum is 50; raising one wavelength to 1.0
    // adds half its weight, which the density gives back: w = 2 (10^(2 - D) - 50).
    auto r = Flat(0.5f, 36);
    r[(nm - 380) / 10] = 1.0f;
    tDENSITY d{};
    QCOMPARE(SpectrumToDensity(r.data(), 36, &d, static_cast<eDENSITYSTATUS>(status)), 0);
    const double density = filter == 0 ? d.red : d.blue;
    const double measured = 2.0 * (std::pow(10.0, 2.0 - density) - 50.0);
    QVERIFY2(std::fabs(measured - weight) < 0.0015, qPrintable(QString::number(measured, 'f', 4)));
    // The whole set still sums to 100: a grey of 0.5 reads exactly -log10(0.5).
    const auto grey = Flat(0.5f, 36);
    QCOMPARE(SpectrumToDensity(grey.data(), 36, &d, static_cast<eDENSITYSTATUS>(status)), 0);
    QVERIFY(std::fabs((filter == 0 ? d.red : d.blue) - std::log10(2.0)) < 2e-5);
}

void TestLxColor::dotArea_data()
{
    QTest::addColumn<float>("tint");
    QTest::addColumn<float>("solid");
    QTest::addColumn<float>("n");
    QTest::addColumn<int>("code");
    QTest::addColumn<float>("area");
    // Murray-Davies: (1 - 10^-0.3) / (1 - 10^-1.5) = 0.498813 / 0.968377.
    QTest::newRow("Murray-Davies") << 0.3f << 1.5f << 1.0f << 0 << 51.5102f;
    // Yule-Nielsen n = 2: (1 - 10^-0.15) / (1 - 10^-0.75).
    QTest::newRow("Yule-Nielsen") << 0.3f << 1.5f << 2.0f << 0 << float((1 - std::pow(10, -0.15)) * 100 / (1 - std::pow(10, -0.75)));
    QTest::newRow("tint = paper") << 0.1f << 1.5f << 1.0f << int(CALCOLOR_ERR_UNDEFINED) << -1.0f;
    QTest::newRow("n = 0") << 0.3f << 1.5f << 0.0f << int(CALCOLOR_ERR_UNDEFINED) << 0.0f;
    QTest::newRow("solid = paper") << 0.3f << 0.1f << 1.0f << int(CALCOLOR_ERR_UNDEFINED) << -1.0f;
    QTest::newRow("all = paper") << 0.1f << 0.1f << 1.0f << 0 << 100.0f;
}

void TestLxColor::dotArea()
{
    QFETCH(float, tint);
    QFETCH(float, solid);
    QFETCH(float, n);
    QFETCH(int, code);
    QFETCH(float, area);
    // Densities of the channel are relative to a paper of 0.1.
    const tDENSITY paper{0.1f, 0.1f, 0.1f, 0.1f};
    const tDENSITY t{0, tint + (tint == 0.1f ? 0.0f : 0.1f), 0, 0};
    const tDENSITY s{0, solid + (solid == 0.1f ? 0.0f : 0.1f), 0, 0};
    float result = -1.0f;  // untouched marker
    QCOMPARE(CalcDotArea(&result, &t, &paper, &s, 1, n), code);
    QVERIFY2(std::fabs(result - area) < 1e-3f, qPrintable(QString::number(result)));
}

void TestLxColor::hueErrorAndGreyness()
{
    const tDENSITY paper{0.05f, 0.05f, 0.05f, 0.05f};
    const tDENSITY grey{0.55f, 0.55f, 0.55f, 0.55f};
    float hue = 0, greyness = 0;
    int filter = -1;
    QCOMPARE(CalcDenHG(&hue, &greyness, &grey, &paper), 0);
    QCOMPARE(hue, 100.0f);
    QCOMPARE(greyness, 100.0f);
    QCOMPARE(EvaluateDenFilter(&filter, &grey, &paper), 0);
    QCOMPARE(filter, int(DENFILTER_NEUTRAL));
    // A magenta: green 1.45, blue 0.75, red 0.15 over paper.
    const tDENSITY magenta{0.2f, 1.5f, 0.8f, 0.9f};
    QCOMPARE(CalcDenHG(&hue, &greyness, &magenta, &paper), 0);
    QVERIFY(std::fabs(hue - 100.0f * (0.75f - 0.15f) / (1.45f - 0.15f)) < 1e-3f);
    QVERIFY(std::fabs(greyness - 100.0f * 0.15f / 1.45f) < 1e-3f);
    QCOMPARE(EvaluateDenFilter(&filter, &magenta, &paper), 0);
    QCOMPARE(filter, int(DENFILTER_GREEN));
    QCOMPARE(CalcDenHG(&hue, &greyness, &magenta, nullptr), int(CALCOLOR_ERR_ARGUMENT));
}

void TestLxColor::hueErrorAndGreynessOfExtremeDensities_data()
{
    QTest::addColumn<float>("red");  // sample minus paper, reached with finite densities
    QTest::addColumn<float>("green");
    QTest::addColumn<float>("blue");
    QTest::addColumn<float>("paperRed");
    QTest::addColumn<float>("paperGreen");
    QTest::addColumn<float>("paperBlue");
    QTest::addColumn<double>("hueError");
    QTest::addColumn<double>("greyness");
    QTest::addColumn<int>("filter");
    const float max = FLT_MAX;
    // Red 2 FLT_MAX over paper, green 0.4, blue -2 FLT_MAX: the middle lies
    // halfway between the highest and the lowest; the lowest is negative.
    QTest::newRow("differences beyond the float range")
        << max << 0.5f << -max << -max << 0.1f << max << 50.0 << 0.0 << int(DENFILTER_RED);
    // What SpectrumToDensity gives a black (FLT_MAX in every filter) over a
    // paper: equal densities, a grey.
    QTest::newRow("black over paper") << max << max << max << 0.05f << 0.05f << 0.05f << 100.0 << 100.0
                                      << int(DENFILTER_NEUTRAL);
    // Green half of red, blue 0: 100 times a density beyond FLT_MAX / 100.
    QTest::newRow("hundredfold beyond the float range")
        << max << max / 2 << 0.0f << 0.0f << 0.0f << 0.0f << 50.0 << 0.0 << int(DENFILTER_RED);
    // Red equal to green: green counts as the highest.
    QTest::newRow("greyness beyond the float range")
        << max << max << max / 2 << 0.0f << 0.0f << 0.0f << 100.0 << 50.0 << int(DENFILTER_GREEN);
}

// Finite densities always have a hue error and a greyness, 0 to 100.
void TestLxColor::hueErrorAndGreynessOfExtremeDensities()
{
    QFETCH(float, red);
    QFETCH(float, green);
    QFETCH(float, blue);
    QFETCH(float, paperRed);
    QFETCH(float, paperGreen);
    QFETCH(float, paperBlue);
    QFETCH(double, hueError);
    QFETCH(double, greyness);
    QFETCH(int, filter);
    const tDENSITY sample{red, green, blue, 1.0f}, paper{paperRed, paperGreen, paperBlue, 0.05f};
    float hue = -7.0f, grey = -7.0f;
    QCOMPARE(CalcDenHG(&hue, &grey, &sample, &paper), 0);
    // Float results of ratios computed in double.
    QVERIFY2(std::fabs(hue - hueError) < 1e-4, qPrintable(QString::number(hue)));
    QVERIFY2(std::fabs(grey - greyness) < 1e-4, qPrintable(QString::number(grey)));
    int found = -1;
    QCOMPARE(EvaluateDenFilter(&found, &sample, &paper), 0);
    QCOMPARE(found, filter);
}

void TestLxColor::brightnessAndWhiteness()
{
    const auto r = Flat(0.8f, 36);
    tINDEX idx{};
    QCOMPARE(SpectrumToIndex(r.data(), 36, &idx, INDEX_BRIGHTNESS_ISO), 0);
    QVERIFY(std::fabs(idx.field1.brightness - 80.0f) < 1e-4f);

    // A bluish white paper: ASTM E313 whiteness and tint under D65/10.
    std::vector<float> paper(36);
    for (int i = 0; i < 36; ++i) paper[i] = 0.92f + 0.04f * std::exp(-std::pow((380 + 10 * i - 440) / 30.0, 2.0));
    tINDEX w{};
    w.field1.observer = OBSERVER_10;
    w.illuminant = ILLUMINANT_D65;
    QCOMPARE(SpectrumToIndex(paper.data(), 36, &w, INDEX_WHITENESS_E313), 0);
    tCOLOR c = Request(COLORSPACE_YXY, 1, ILLUMINANT_D65);
    QCOMPARE(SpectrumToColor(paper.data(), 36, &c), 0);
    const double W = c.values[2] + 800 * (0.3138 - c.values[0]) + 1700 * (0.3310 - c.values[1]);
    const double T = 900 * (0.3138 - c.values[0]) - 650 * (0.3310 - c.values[1]);
    QVERIFY(std::fabs(w.whiteness - W) < 1e-3);
    QVERIFY(std::fabs(w.tint - T) < 1e-3);
    QVERIFY(w.whiteness > c.values[2]);  // blue tint raises whiteness

    // Illuminant A has no E313 reference white.
    tINDEX a{};
    a.field1.observer = OBSERVER_2;
    a.illuminant = ILLUMINANT_A;
    QCOMPARE(SpectrumToIndex(paper.data(), 36, &a, INDEX_WHITENESS_E313), int(CALCOLOR_ERR_INDEX_RANGE));
    QCOMPARE(a.whiteness, 0.0f);
}

void TestLxColor::emissiveRefusesReflectiveSpaces_data()
{
    QTest::addColumn<uint32_t>("space");
    for (uint32_t s : {0u, 1u, 3u, 4u, 5u, 14u, 200u}) QTest::addRow("space %u", s) << s;
}

void TestLxColor::emissiveRefusesReflectiveSpaces()
{
    QFETCH(uint32_t, space);
    const auto d = Emissive(ILLUMINANT_D65);
    tCOLOR c = Request(space, 0, ILLUMINANT_EMISSIVE);
    for (float& v : c.values) v = 12345.0f;
    QCOMPARE(SpectrumToColor(d.data(), 421, &c), int(CALCOLOR_ERR_ARGUMENT));
    for (float v : c.values) QCOMPARE(v, 12345.0f);
}

void TestLxColor::userIlluminantIsRefused()
{
    // No user illuminant is defined: its zero white point must not produce
    // non-finite colours reported as success.
    const auto r = Flat(0.5f, 36);
    for (uint32_t space : {0u, 1u, 2u, 3u, 4u}) {
        tCOLOR c = Request(space, 0, ILLUMINANT_USER);
        QCOMPARE(SpectrumToColor(r.data(), 36, &c), int(CALCOLOR_ERR_CALCULATION));
        for (float v : c.values) QCOMPARE(v, 0.0f);
    }
    tCOLOR from = Request(COLORSPACE_XYZ, 0, ILLUMINANT_USER);
    from.values[1] = 50.0f;
    tCOLOR to = Request(COLORSPACE_LAB, 0, ILLUMINANT_USER);
    QCOMPARE(ConvertColor(&from, &to), int(CALCOLOR_ERR_CALCULATION));
    tINDEX idx{};
    idx.illuminant = ILLUMINANT_USER;
    QCOMPARE(SpectrumToIndex(r.data(), 36, &idx, INDEX_WHITENESS_E313), int(CALCOLOR_ERR_INDEX_RANGE));
}

void TestLxColor::formulaTcpFailureMarksBoth_data()
{
    QTest::addColumn<int>("observer");
    QTest::addColumn<QVector<double>>("xyz");
    QTest::addColumn<int>("code");
    for (int obs : {2, 10}) {
        QTest::addRow("%d: D65", obs) << obs << QVector<double>{95.047, 100.0, 108.883} << 0;
        QTest::addRow("%d: negative X", obs) << obs << QVector<double>{-0.01, 100.0, 100.0}
                                             << int(CALCOLOR_ERR_COLOR_SPACE);
        QTest::addRow("%d: black", obs) << obs << QVector<double>{0.0, 0.0, 0.0} << int(CALCOLOR_ERR_COLOR_SPACE);
        // x = y = 0.25: about 29000 K, above the formulas' 20000 K.
        QTest::addRow("%d: beyond 20000 K", obs) << obs << QVector<double>{100.0, 100.0, 200.0}
                                                 << int(CALCOLOR_ERR_OUT_OF_RANGE);
    }
    // u = 4X / (X + 15Y + 3Z) = 0.2869 is beyond the 2 degree formula's range.
    QTest::newRow("2: u beyond range") << 2 << QVector<double>{4.6326, 1.0, 0.0} << int(CALCOLOR_ERR_COLOR_SPACE);
}

void TestLxColor::formulaTcpFailureMarksBoth()
{
    QFETCH(int, observer);
    QFETCH(QVector<double>, xyz);
    QFETCH(int, code);
    float out[2] = {-5.0f, -5.0f};
    QCOMPARE(observer == 2 ? CalcXYZ02_ToTduv(out, xyz.constData()) : CalcXYZ10_ToTduv(out, xyz.constData()), code);
    if (code != 0) {
        QCOMPARE(out[0], CALCOLOR_NO_VALUE);
        QCOMPARE(out[1], CALCOLOR_NO_VALUE);
    } else {
        QVERIFY2(std::fabs(out[0] - 6504.0f) < 60.0f, qPrintable(QString::number(out[0])));
        QVERIFY(std::fabs(out[1]) < 0.01f);
    }
}

void TestLxColor::jisTemperatureRefusesNonChromaticity_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    const double nan = std::nan(""), inf = INFINITY;
    QTest::newRow("NaN x") << nan << 0.33;
    QTest::newRow("NaN y") << 0.31 << nan;
    QTest::newRow("infinite x") << inf << 0.33;
    QTest::newRow("infinite y") << 0.31 << inf;
    // 6y - x + 1.5 = 0: u and v have no value (no chromaticity has x > 1).
    QTest::newRow("zero denominator") << 1.5 << 0.0;
}

void TestLxColor::jisTemperatureRefusesNonChromaticity()
{
    QFETCH(double, x);
    QFETCH(double, y);
    const double yxy[3] = {100.0, x, y};
    for (int observer : {0, 1}) {
        float out[2] = {-5.0f, -5.0f};
        QCOMPARE(CalcXYZ_ToTJISduv(observer, out, yxy), int(CALCOLOR_ERR_ARGUMENT));
        QCOMPARE(out[0], -5.0f);
        QCOMPARE(out[1], -5.0f);
    }
}

void TestLxColor::errorCodes()
{
    const auto r = Flat(0.5f, 36);
    const auto e = Emissive(ILLUMINANT_D65);
    tCOLOR c = Request(COLORSPACE_LAB, 0, ILLUMINANT_D65);
    const int arg = CALCOLOR_ERR_ARGUMENT;

    // SpectrumToColor
    QCOMPARE(SpectrumToColor(nullptr, 36, &c), arg);
    QCOMPARE(SpectrumToColor(r.data(), 36, nullptr), arg);
    QCOMPARE(SpectrumToColor(r.data(), 35, &c), arg);
    c.illuminant = 15;
    QCOMPARE(SpectrumToColor(r.data(), 36, &c), int(CALCOLOR_ERR_CALCULATION));
    c.illuminant = ILLUMINANT_D65;
    c.observer = 2;
    QCOMPARE(SpectrumToColor(r.data(), 36, &c), arg);
    c.observer = 0;
    c.colorSpace = COLORSPACE_RESERVED;
    QCOMPARE(SpectrumToColor(r.data(), 36, &c), int(CALCOLOR_ERR_NOT_SUPPORTED));
    c.colorSpace = COLORSPACE_TCP_FORMULA;
    QCOMPARE(SpectrumToColor(r.data(), 36, &c), arg);
    tCOLOR em = Request(COLORSPACE_XYZ, 0, ILLUMINANT_EMISSIVE2);
    em.values[0] = 7.0f;
    QCOMPARE(SpectrumToColor(r.data(), 36, &em), arg);
    QCOMPARE(em.values[0], 7.0f);
    QCOMPARE(SpectrumToColor(e.data(), 421, &em), 0);

    // ConvertColor
    tCOLOR a = Request(COLORSPACE_XYZ, 0, ILLUMINANT_D65), b = Request(COLORSPACE_LAB, 1, ILLUMINANT_D65);
    QCOMPARE(ConvertColor(nullptr, &b), arg);
    QCOMPARE(ConvertColor(&a, nullptr), arg);
    QCOMPARE(ConvertColor(&a, &b), arg);  // observers differ
    b = Request(COLORSPACE_LAB, 0, ILLUMINANT_D50);
    QCOMPARE(ConvertColor(&a, &b), arg);  // illuminants differ
    a.colorSpace = COLORSPACE_TCP_JIS;
    b = Request(COLORSPACE_LAB, 0, ILLUMINANT_D65);
    QCOMPARE(ConvertColor(&a, &b), int(CALCOLOR_ERR_NOT_SUPPORTED));
    tCOLOR ef = Request(COLORSPACE_TCP_FORMULA, 0, ILLUMINANT_EMISSIVE), et = Request(COLORSPACE_XYZ, 0, ILLUMINANT_EMISSIVE);
    QCOMPARE(ConvertColor(&ef, &et), int(CALCOLOR_ERR_INDEX_RANGE));
    ef = Request(COLORSPACE_XYZ, 1, ILLUMINANT_EMISSIVE);
    et = Request(COLORSPACE_EVXY, 1, ILLUMINANT_EMISSIVE);
    QCOMPARE(ConvertColor(&ef, &et), int(CALCOLOR_ERR_INDEX_RANGE));
    ef = Request(COLORSPACE_XYZ, 0, ILLUMINANT_EMISSIVE);
    ef.values[0] = 95.047f; ef.values[1] = 100.0f; ef.values[2] = 108.883f;
    et = Request(COLORSPACE_TCP_JIS, 0, ILLUMINANT_EMISSIVE);
    QCOMPARE(ConvertColor(&ef, &et), 0);
    QVERIFY(std::fabs(et.values[1] - 6504.0f) < 5.0f);
    et = Request(COLORSPACE_LAB, 0, ILLUMINANT_EMISSIVE);
    QCOMPARE(ConvertColor(&ef, &et), arg);

    // CalcDeltaE: the differences are written before the formula is checked.
    const float s[3] = {50, 1, 2}, t[3] = {49, 0, 0}, f[3] = {1, 1, 1}, zero[3] = {0, 1, 1};
    float res[4] = {-1, -1, -1, -1};
    QCOMPARE(CalcDeltaE(nullptr, s, t, 0, f), arg);
    QCOMPARE(CalcDeltaE(res, nullptr, t, 0, f), arg);
    QCOMPARE(CalcDeltaE(res, s, nullptr, 0, f), arg);
    QCOMPARE(CalcDeltaE(res, s, t, 5, f), arg);
    QCOMPARE(res[0], -1.0f);
    QCOMPARE(res[1], 1.0f);
    QCOMPARE(res[3], 2.0f);
    QCOMPARE(CalcDeltaE(res, s, t, DELTAE_CIEDE2000, nullptr), arg);
    QCOMPARE(CalcDeltaE(res, s, t, DELTAE_CIE94, zero), arg);
    QCOMPARE(CalcDeltaE(res, s, t, DELTAE_CIE76, nullptr), 0);

    // CalcMetameriIndex
    float mi = -1;
    QCOMPARE(CalcMetameriIndex(&mi, s, t, s, t), 0);
    QCOMPARE(mi, 0.0f);
    QCOMPARE(CalcMetameriIndex(&mi, s, t, t, s), 0);
    QVERIFY(std::fabs(mi - 2.0f * std::sqrt(6.0f)) < 1e-5f);
    QCOMPARE(CalcMetameriIndex(nullptr, s, t, s, t), arg);
    QCOMPARE(CalcMetameriIndex(&mi, s, t, s, nullptr), arg);

    // Densities
    tDENSITY d{};
    QCOMPARE(SpectrumToDensity(nullptr, 36, &d, DENSITY_STATUS_T), arg);
    QCOMPARE(SpectrumToDensity(r.data(), 36, nullptr, DENSITY_STATUS_T), arg);
    QCOMPARE(SpectrumToDensity(r.data(), 421, &d, DENSITY_STATUS_T), arg);
    QCOMPARE(SpectrumToDensity(r.data(), 36, &d, static_cast<eDENSITYSTATUS>(5)), arg);
    float area;
    QCOMPARE(CalcDotArea(&area, &d, &d, &d, 4, 1.0f), arg);
    QCOMPARE(CalcDotArea(nullptr, &d, &d, &d, 0, 1.0f), arg);
    QCOMPARE(CalcDotArea(&area, &d, nullptr, &d, 0, 1.0f), arg);
    float h, g;
    QCOMPARE(CalcDenHG(nullptr, &g, &d, &d), arg);
    QCOMPARE(CalcDenHG(&h, nullptr, &d, &d), arg);
    QCOMPARE(CalcDenHG(&h, &g, nullptr, &d), arg);
    int filter;
    QCOMPARE(EvaluateDenFilter(nullptr, &d, &d), arg);
    QCOMPARE(EvaluateDenFilter(&filter, nullptr, &d), arg);
    QCOMPARE(EvaluateDenFilter(&filter, &d, nullptr), arg);
    tINDEX idx{};
    QCOMPARE(SpectrumToIndex(nullptr, 36, &idx, 0), arg);
    QCOMPARE(SpectrumToIndex(r.data(), 36, nullptr, 0), arg);
    QCOMPARE(SpectrumToIndex(r.data(), 35, &idx, 0), arg);
    QCOMPARE(SpectrumToIndex(r.data(), 36, &idx, 3), arg);

    // Colour temperature
    float out[2] = {-5, -5};
    const double xyz[3] = {95.047, 100.0, 108.883};
    QCOMPARE(CalcXYZ02_ToTduv(nullptr, xyz), arg);
    QCOMPARE(CalcXYZ10_ToTduv(out, nullptr), arg);
    QCOMPARE(CalcXYZ_ToTJISduv(0, nullptr, xyz), arg);
    const double negative[3] = {100.0, -0.01, 0.3};
    QCOMPARE(CalcXYZ_ToTJISduv(0, out, negative), arg);
    QCOMPARE(out[0], -5.0f);
    QCOMPARE(CalcXYZ02_ToTduv(out, xyz), 0);
    QVERIFY(std::fabs(out[0] - 6504.0f) < 60.0f);
    // u = 4X / (X + 15Y + 3Z) = 0.2869 is beyond the 2 degree formula's range.
    const double u02869[3] = {4.6326, 1.0, 0.0};
    const double yxy65[3] = {100.0, 0.3127, 0.3290};
    QCOMPARE(CalcXYZ_ToTJISduv(0, out, yxy65), 0);
    QVERIFY2(std::fabs(out[0] - 6506.0f) < 3.0f, qPrintable(QString::number(out[0])));
    QVERIFY2(std::fabs(out[1] - 0.0032f) < 0.0003f, qPrintable(QString::number(out[1], 'f', 5)));
    const double yxyA[3] = {100.0, 0.4476, 0.4074};
    QCOMPARE(CalcXYZ_ToTJISduv(0, out, yxyA), 0);
    QVERIFY2(std::fabs(out[0] - 2855.0f) < 3.0f, qPrintable(QString::number(out[0])));
    QVERIFY(std::fabs(out[1]) < 0.0005f);
    const double offLocus[3] = {100.0, 0.2, 0.6};  // a saturated green, far off the locus
    QCOMPARE(CalcXYZ_ToTJISduv(0, out, offLocus), int(CALCOLOR_ERR_OUT_OF_RANGE));
    QCOMPARE(out[0], CALCOLOR_NO_VALUE);

    // Colour rendering whose Tcp fails: every value stays -11000.
    auto green = Flat(0.0f, 421);
    green[530 - 360] = 1.0f;
    tCOLOR ra = Request(COLORSPACE_RENDERING, 0, ILLUMINANT_EMISSIVE);
    QCOMPARE(SpectrumToColor(green.data(), 421, &ra), int(CALCOLOR_ERR_OUT_OF_RANGE));
    for (float v : ra.values) QCOMPARE(v, CALCOLOR_NO_VALUE);
}

void TestLxColor::tablesAndVersion()
{
    tCALCOLOR_VERSION v{};
    QCOMPARE(GetCalColorVersion(nullptr), int(CALCOLOR_ERR_ARGUMENT));
    QCOMPARE(GetCalColorVersion(&v), 0);
    QCOMPARE(v.major, 1u);
    QCOMPARE(v.minor, 21u);
    QCOMPARE(v.third, 1u);

    const tILLUMINANT* table = nullptr;
    int count = 0;
    QCOMPARE(GetIlluminantTable(nullptr, &count), int(CALCOLOR_ERR_ARGUMENT));
    QCOMPARE(GetIlluminantTable(&table, nullptr), int(CALCOLOR_ERR_ARGUMENT));
    QCOMPARE(GetIlluminantTable(&table, &count), 0);
    QCOMPARE(count, 26);
    QCOMPARE(table[count - 1].identifier, 255u);
    QCOMPARE(table[3].identifier, 3u);
    QCOMPARE(table[3].value[(560 - 300) / 5], 100.0f);  // D65 is 100 at 560 nm
    QCOMPARE(table[24].identifier, 160u);
    // UV-cut A: 0.001 of A below 390 nm, A itself from 440 nm.
    QVERIFY(std::fabs(table[24].value[(380 - 300) / 5] - 0.001f * table[0].value[(380 - 300) / 5]) < 1e-6f);
    QCOMPARE(table[24].value[(500 - 300) / 5], table[0].value[(500 - 300) / 5]);
    QCOMPARE(table[6].value[(375 - 300) / 5], 0.0f);  // F2 is zero below 380 nm

    tILLUMINANT user{};
    QCOMPARE(GetUserIlluminant(nullptr), int(CALCOLOR_ERR_ARGUMENT));
    user.identifier = 3;
    QCOMPARE(GetUserIlluminant(&user), int(CALCOLOR_ERR_NOT_SUPPORTED));
    user.identifier = 14;
    user.value[10] = 5.0f;
    QCOMPARE(GetUserIlluminant(&user), 0);
    QCOMPARE(user.value[10], 0.0f);

    const void* w = nullptr;
    const double* wp = nullptr;
    QCOMPARE(GetWeightFunction(ILLUMINANT_D65, OBSERVER_2, nullptr, &wp), 0);
    QCOMPARE(GetWeightFunction(static_cast<tILLUMINANTS>(15), OBSERVER_2, &w, &wp), 0);
    QCOMPARE(GetWeightFunction(static_cast<tILLUMINANTS>(-1), OBSERVER_2, &w, &wp), 0);
    QCOMPARE(GetWeightFunction(ILLUMINANT_D65, static_cast<tOBSERVER>(2), &w, &wp), 0);
    QVERIFY(w == nullptr && wp == nullptr);
    // D65, 2 degree, 560 nm: 5.626, 9.419, 0.037 (ASTM E308 Table 6).
    QCOMPARE(GetWeightFunction(ILLUMINANT_D65, OBSERVER_2, &w, &wp), 1);
    const auto* t = static_cast<const double(*)[43]>(w);
    QCOMPARE(t[0][20], 5.626);
    QCOMPARE(t[1][20], 9.419);
    QCOMPARE(t[2][20], 0.037);
    // Emissive: the 1 nm colour-matching functions; ybar(555 nm) = 1.
    const double* keep = wp;
    QCOMPARE(GetWeightFunction(ILLUMINANT_EMISSIVE, OBSERVER_2, &w, &wp), 1);
    QCOMPARE(wp, keep);
    QCOMPARE(static_cast<const double(*)[421]>(w)[1][555 - 360], 1.0);

    const void* scot = nullptr;
    QCOMPARE(GetVisionScotopic(nullptr), 0);
    QCOMPARE(GetVisionScotopic(&scot), 1);
    QCOMPARE(static_cast<const double*>(scot)[0], 0.0);
    QCOMPARE(static_cast<const double*>(scot)[507 - 360], 1.0);  // V' peaks at 507 nm
}

void TestLxColor::everyCodeCombinationIsSafe()
{
    // Every combination of colour space, observer and illuminant code, on a
    // white, a black and an irregular spectrum: a known result code, and on
    // success only finite values.
    const QList<int> known = {0, 1, 2, 4, 6, 7, 8, 9, 12};
    std::vector<float> irregular36(36), irregular421(421);
    for (int i = 0; i < 36; ++i) irregular36[i] = 0.5f + 0.5f * std::sin(i * 1.7f);
    for (int i = 0; i < 421; ++i) irregular421[i] = std::fabs(std::sin(i * 0.37f)) * 3.0f;
    const std::vector<std::vector<float>> spectra36 = {Flat(1.0f, 36), Flat(0.0f, 36), irregular36};
    const std::vector<std::vector<float>> spectra421 = {Emissive(ILLUMINANT_D65), Flat(0.0f, 421), irregular421};
    const uint32_t illuminants[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 23, 160, 240, 241, 255, 100000};
    int successes = 0;
    for (uint32_t space = 0; space < 16; ++space)
        for (uint32_t observer = 0; observer < 3; ++observer)
            for (uint32_t illuminant : illuminants) {
                const bool emissive = illuminant == 240 || illuminant == 241;
                for (const auto& s : emissive ? spectra421 : spectra36) {
                    tCOLOR c = Request(space, observer, illuminant);
                    const int code = SpectrumToColor(s.data(), int(s.size()), &c);
                    QVERIFY2(known.contains(code), qPrintable(QString::number(code)));
                    if (code != 0) continue;
                    ++successes;
                    const int n = space == COLORSPACE_RENDERING ? 16 : (space == COLORSPACE_PEAK ? 1 : 3);
                    for (int k = 0; k < n; ++k)
                        QVERIFY2(std::isfinite(c.values[k]),
                                 qPrintable(QString("space %1 obs %2 ill %3 value %4").arg(space).arg(observer).arg(illuminant).arg(k)));
                    // Every reflective colour converts to every other space.
                    if (!emissive)
                        for (uint32_t to = 0; to < 16; ++to) {
                            tCOLOR t = Request(to, observer, illuminant);
                            const int cc = ConvertColor(&c, &t);
                            QVERIFY(known.contains(cc));
                            if (cc == 0)
                                for (int k = 0; k < 3; ++k) QVERIFY(std::isfinite(t.values[k]));
                        }
                }
            }
    QVERIFY(successes > 300);
}

QTEST_APPLESS_MAIN(TestLxColor)
#include "tst_lxcolor.moc"
