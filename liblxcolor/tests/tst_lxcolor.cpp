// liblxcolor's colour calculation against published results: colours, conversions, temperatures, colour rendering.
// Sources of the reference values are named at each check, with the tolerance and the reason for it.
#include <QtTest>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "LxColorTestSupport.h"
#include "lxcolor.h"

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
    void emissiveRefusesReflectiveSpaces_data();
    void emissiveRefusesReflectiveSpaces();
    void userIlluminantIsRefused();
    void formulaTcpFailureMarksBoth_data();
    void formulaTcpFailureMarksBoth();
    void jisTemperatureRefusesNonChromaticity_data();
    void jisTemperatureRefusesNonChromaticity();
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

QTEST_APPLESS_MAIN(TestLxColor)
#include "tst_lxcolor.moc"
