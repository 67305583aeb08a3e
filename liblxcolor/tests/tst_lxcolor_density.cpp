// liblxcolor's densities, dot area, hue error and greyness, brightness and whiteness against published weights.
// Sources of the reference values are named at each check, with the tolerance and the reason for it.
#include <QtTest>

#include <cfloat>
#include <cmath>
#include <vector>

#include "LxColorTestSupport.h"
#include "lxcolor.h"

class TestLxColorDensity : public QObject {
    Q_OBJECT

private slots:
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
};

void TestLxColorDensity::densities_data()
{
    QTest::addColumn<int>("status");
    for (int s = 0; s <= 4; ++s) QTest::addRow("status %d", s) << s;
}

void TestLxColorDensity::densities()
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

void TestLxColorDensity::densityOfBlack()
{
    const auto black = Flat(0.0f, 36);
    tDENSITY d{};
    QCOMPARE(SpectrumToDensity(black.data(), 36, &d, DENSITY_STATUS_T), int(CALCOLOR_ERR_DENSITY));
    QCOMPARE(d.red, FLT_MAX);
    QCOMPARE(d.visual, FLT_MAX);
}

void TestLxColorDensity::densityWeightsSumTo100()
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

void TestLxColorDensity::statusTInstrumentWeights_data()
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

void TestLxColorDensity::statusTInstrumentWeights()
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

void TestLxColorDensity::dotArea_data()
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

void TestLxColorDensity::dotArea()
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

void TestLxColorDensity::hueErrorAndGreyness()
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

void TestLxColorDensity::hueErrorAndGreynessOfExtremeDensities_data()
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
void TestLxColorDensity::hueErrorAndGreynessOfExtremeDensities()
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

void TestLxColorDensity::brightnessAndWhiteness()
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

QTEST_APPLESS_MAIN(TestLxColorDensity)
#include "tst_lxcolor_density.moc"
