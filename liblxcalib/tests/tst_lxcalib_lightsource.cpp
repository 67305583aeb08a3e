// liblxcalib's light-source model through its exported names: the LED
// models, the coefficient rules, the fluorescence of the standard table, the
// evaluation and the wavelength-offset search on synthetic spectra whose
// offset is known.
#include <QtTest>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "lxcalib.h"

namespace {

constexpr float kPitch = 3.6f;  // nm per pixel of the synthetic sensor

float PixelWavelength(int i)
{
    return 330.0f + kPitch * static_cast<float>(i);
}

// Coefficient blocks of the LED models: block k of 128 values set to c[k].
std::vector<float> Blocks(float c0, float c1, float c2, float c3)
{
    std::vector<float> b(4 * 128);
    const float c[4] = {c0, c1, c2, c3};
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 128; ++i) b[static_cast<size_t>(k * 128 + i)] = c[k];
    return b;
}

// A factory record for the model: identity stray light and the pixel
// wavelengths above. The model reads its level table at byte 1648, which is
// rows 2 and 3 of the packed stray-light matrix; they are set to 1 (they only
// change pixels 2 and 3, below 360 nm, where brightness is 0).
std::unique_ptr<tFACTORYDATA> ModelFactory()
{
    auto f = std::make_unique<tFACTORYDATA>();
    std::memset(f.get(), 0, sizeof(tFACTORYDATA));
    for (int i = 0; i < 128; ++i) {
        f->main.referenceWavelength[i] = PixelWavelength(i);
        f->main.strayLight[i][i / 2] = 1.0f;
    }
    for (int j = 0; j < 64; ++j) f->main.strayLight[2][j] = f->main.strayLight[3][j] = 1.0f;
    f->main.referenceExposure = 10000;
    return f;
}

tCALIBDATA ModelCalib()
{
    tCALIBDATA c;
    std::memset(&c, 0, sizeof(c));
    c.flags = CALIB_FLAG_WAVELENGTH | CALIB_FLAG_DARK;
    for (int i = 0; i < 128; ++i) c.pixelWavelength[i] = PixelWavelength(i);
    return c;
}

// Illumination 1: a smooth spectrum with structure, 1 + 0.2 cos(2 pi
// lambda / 60 nm); illumination 2 the same with more UV (a band at 385 nm),
// so that the two fluoresce differently. Flat: 1 and 1.1 plus the UV band.
double Illuminant(int k, double nm, bool flat)
{
    const double base = flat ? 1.0 : 1.0 + 0.2 * std::cos(2.0 * M_PI * nm / 60.0);
    return k == 0 ? base : 1.1 * base + 1.5 * std::exp(-0.5 * std::pow((nm - 385.0) / 12.0, 2.0));
}

std::vector<float> IlluminantData(bool flat = false)
{
    std::vector<float> d(2 * 128);
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 128; ++i)
            d[static_cast<size_t>(k * 128 + i)] = static_cast<float>(Illuminant(k, PixelWavelength(i), flat));
    return d;
}

// Read-outs whose spectra lie offset nm away from the illuminant's (the
// search should answer that offset), after a dark read-out of 100 counts;
// with a spike, the lit read-outs carry a one-pixel peak at 474 nm.
std::vector<tAVGRAWDATA> ReadOuts(double offset, bool spike = false)
{
    std::vector<tAVGRAWDATA> r(3);
    std::memset(r.data(), 0, sizeof(tAVGRAWDATA) * 3);
    for (int i = 0; i < 128; ++i) {
        r[0].count[i] = 100.0f;
        for (int k = 0; k < 2; ++k)
            r[k + 1].count[i] = static_cast<float>(100.0 + 2000.0 * Illuminant(k, PixelWavelength(i) - offset, spike));
    }
    if (spike) {
        r[1].count[40] += 2000.0f;
        r[2].count[40] += 2200.0f;
    }
    return r;
}

QString ReadFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(f.readAll());
}

} // namespace

class TestLxCalibLightSource : public QObject {
    Q_OBJECT

private slots:
    void cubicModel_data();
    void cubicModel();
    void threePointModel();
    void ledPower();
    void measurementIlluminant();
    void quadraticFit_data();
    void quadraticFit();
    void acceptedEvaluationBound();
    void bestWaveLengthShift_data();
    void bestWaveLengthShift();
    void weights_data();
    void weights();
    void brightnessZeroRules_data();
    void brightnessZeroRules();
    void emissionBlend_data();
    void emissionBlend();
    void objectEmission();
    void evaluation();
    void evaluationRegion();
    void fluorescenceAgainstDirectSum();
    void offsetSearch_data();
    void offsetSearch();
    void searchWithoutSignal();
    void preRadianceFactor_data();
    void preRadianceFactor();
    void reflectanceRoadArguments();
    void standardTable();
    void standardTableIsTheScriptsOutput();
};

void TestLxCalibLightSource::cubicModel_data()
{
    QTest::addColumn<int>("routine");  // 0 CorrectVf3dPolyModel, 1 CorrectVf, 2 CorrectVfEx model 0
    QTest::addColumn<int>("failPixel");
    QTest::addColumn<int>("result");
    QTest::addColumn<float>("factor");
    // P_A(x) = 0.5 x^3 + x, P_B(x) = x: num = P_A(1) + P_B(1) = 2.5,
    // den = P_A(2) + P_B(2) = 8, counts / (2.5 / 8) = 3.2 counts.
    QTest::newRow("cubic") << 0 << -1 << 1 << 3.2f;
    QTest::newRow("CorrectVf") << 1 << -1 << 1 << 3.2f;
    QTest::newRow("CorrectVfEx model 0") << 2 << -1 << 1 << 3.2f;
    // Pixel 5's power is negative: pixels 0..4 corrected, 5 on unchanged.
    QTest::newRow("power below zero") << 0 << 5 << 0 << 3.2f;
}

void TestLxCalibLightSource::cubicModel()
{
    QFETCH(int, routine);
    QFETCH(int, failPixel);
    QFETCH(int, result);
    QFETCH(float, factor);
    std::vector<float> A = Blocks(0.5f, 0.0f, 1.0f, 0.0f), B = Blocks(0.0f, 0.0f, 1.0f, 0.0f);
    if (failPixel >= 0) {
        A[static_cast<size_t>(2 * 128 + failPixel)] = -10.0f;
        B[static_cast<size_t>(2 * 128 + failPixel)] = -10.0f;
    }
    std::vector<float> counts(128, 10.0f);
    int r = -1;
    switch (routine) {
    case 0: r = CorrectVf3dPolyModel(counts.data(), 128, A.data(), B.data(), 1, 1, 2, 2); break;
    case 1: r = CorrectVf(counts.data(), 128, A.data(), B.data(), 1, 1, 2, 2); break;
    default:  // x1 = f1, x2 = f4, x3 = f2, x4 = f5
        r = CorrectVfEx(counts.data(), 128, A.data(), B.data(), 0, 0, 0, 1, 2, 99, 1, 2, 99, 99, 99);
        break;
    }
    QCOMPARE(r, result);
    const int changed = failPixel >= 0 ? failPixel : 128;
    for (int i = 0; i < 128; ++i) {
        const float expected = i < changed ? 10.0f * factor : 10.0f;
        QVERIFY2(std::fabs(counts[static_cast<size_t>(i)] - expected) < 1e-4f, qPrintable(QString::number(i)));
    }
}

void TestLxCalibLightSource::threePointModel()
{
    // A0 = 1, A1 = A2 = 0, A3 = 0.1 per pixel with the reference
    // temperature T0 = 20 in pixel 0; B3 = 1. p = (1, 0, 2), q = (1, 1):
    // LA = (r - 20) t + 2, num = (r - 20) t + 3, den = 2.
    std::vector<float> A = Blocks(1.0f, 0.0f, 0.0f, 0.1f), B = Blocks(0.0f, 0.0f, 0.0f, 1.0f);
    A[3 * 128] = 20.0f;
    const float p[3] = {1.0f, 0.0f, 2.0f}, q[2] = {1.0f, 1.0f};
    std::vector<float> counts(128, 10.0f);
    QCOMPARE(CorrectVf3PointsModel(counts.data(), 3, p, q, 30.0f, A.data(), B.data()), 1);
    // Pixel 0 ignores the temperature term: 3 / 2; pixel 1: (1 + 3) / 2.
    QVERIFY(std::fabs(counts[0] - 15.0f) < 1e-4f);
    QVERIFY(std::fabs(counts[1] - 20.0f) < 1e-4f);
    QCOMPARE(counts[3], 10.0f);  // beyond n
    // The same through CorrectVfEx model 1: p = (f1, f2, f3), q = (f4, f5), r = f7.
    std::vector<float> viaEx(128, 10.0f);
    QCOMPARE(CorrectVfEx(viaEx.data(), 3, A.data(), B.data(), 1, 0, 0, 1, 0, 2, 1, 1, 99, 30, 99), 1);
    QCOMPARE(viaEx[0], counts[0]);
    QCOMPARE(viaEx[1], counts[1]);
    // Another temperature moves pixel 1, never pixel 0.
    std::vector<float> cooler(128, 10.0f);
    QCOMPARE(CorrectVf3PointsModel(cooler.data(), 2, p, q, 10.0f, A.data(), B.data()), 1);
    QCOMPARE(cooler[0], counts[0]);
    QVERIFY(std::fabs(cooler[1] - 10.0f) < 1e-4f);  // (-1 + 3) / 2
    // A non-positive denominator fails; more than 128 pixels are refused.
    std::vector<float> Bneg = Blocks(0.0f, 0.0f, 0.0f, -5.0f);
    QCOMPARE(CorrectVf3PointsModel(counts.data(), 3, p, q, 30.0f, A.data(), Bneg.data()), 0);
    QCOMPARE(CorrectVf3PointsModel(counts.data(), 129, p, q, 30.0f, A.data(), B.data()), 0);
}

void TestLxCalibLightSource::ledPower()
{
    const float c[4] = {0.5f, 0.0f, 1.0f, 3.0f};
    QCOMPARE(GetLEDPower3dPoly(2.0f, c), 9.0);
    QCOMPARE(GetLEDPower3dPoly(2.0f, nullptr), 0.0);
    // Pairs (1, 2), (3, 4), (5, 6), (7, 8): model 1 gives q1 + p0 q0 = 11;
    // otherwise ((2 - 3) 7 + 1) (6 + 5 + (3 - 1) (4 x 8 + 1) 5) = -6 x 341.
    QCOMPARE(GetLEDPower3Points(1, 1, 2, 3, 4, 5, 6, 7, 8), 11.0);
    QCOMPARE(GetLEDPower3Points(0, 1, 2, 3, 4, 5, 6, 7, 8), -2046.0);
}

void TestLxCalibLightSource::measurementIlluminant()
{
    tAVGRAWDATA raw;
    std::memset(&raw, 0, sizeof(raw));
    raw.temperature = 11025.0f;
    raw.monitor[0] = 11001.0f;
    raw.monitor[1] = 11001.0f;
    raw.monitor[2] = 7.0f;
    const tMONITORDATA m1 = MeasDataToStrMonitorData(&raw);
    QCOMPARE(m1.value[0], 11025.0f);
    QCOMPARE(m1.value[3], 7.0f);
    QCOMPARE(m1.reserved, 0u);
    tMONITORDATA m2 = m1;
    m2.value[1] = m2.value[2] = 11002.0f;
    // The cubic model with the voltages minus 11000: x1 = x2 = 1, x3 = x4 = 2.
    const std::vector<float> A = Blocks(0.5f, 0.0f, 1.0f, 0.0f), B = Blocks(0.0f, 0.0f, 1.0f, 0.0f);
    const std::vector<float> measured(128, 10.0f), zero(128, 2.0f);
    std::vector<float> out(128), zeroOut(128, -1.0f);
    QCOMPARE(CalcMeasIlluminantEx(out.data(), measured.data(), 0, 0, A.data(), B.data(), m1, m2, m1, zero.data(),
                                  zeroOut.data()), 1);
    QVERIFY(std::fabs(out[7] - 32.0f) < 1e-4f);
    QCOMPARE(zeroOut[7], -1.0f);  // mode 0 leaves the zero level alone
    // Mode 1 stores the differences (corrected - measured = 22; the
    // zero-level difference is 0), mode 2 adds them to another spectrum.
    QCOMPARE(CalcMeasIlluminantEx(out.data(), measured.data(), 1, 0, A.data(), B.data(), m1, m2, m1, zero.data(),
                                  zeroOut.data()), 1);
    QCOMPARE(zeroOut, zero);
    const std::vector<float> other(128, 1.0f), otherZero(128, 5.0f);
    QCOMPARE(CalcMeasIlluminantEx(out.data(), other.data(), 2, 0, A.data(), B.data(), m1, m2, m1,
                                  otherZero.data(), zeroOut.data()), 1);
    QVERIFY(std::fabs(out[100] - 23.0f) < 1e-4f);
    QCOMPARE(zeroOut, otherZero);
    QCOMPARE(CalcMeasIlluminantEx(out.data(), measured.data(), 3, 0, A.data(), B.data(), m1, m2, m1, zero.data(),
                                  zeroOut.data()), 0);
    QCOMPARE(CalcMeasIlluminantEx(out.data(), measured.data(), 1, 0, A.data(), B.data(), m1, m2, m1, nullptr,
                                  zeroOut.data()), 0);
}

void TestLxCalibLightSource::quadraticFit_data()
{
    QTest::addColumn<QVector<float>>("y");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("kind");
    QTest::addColumn<float>("vertex");
    QTest::addColumn<float>("extreme");
    QTest::newRow("minimum at 0") << QVector<float>{1, 0, 1} << 1 << 0 << 0.0f << 0.0f;
    // a = 1, b = -1: vertex 0.5, value -0.25.
    QTest::newRow("minimum at 0.5") << QVector<float>{2, 0, 0} << 1 << 0 << 0.5f << -0.25f;
    QTest::newRow("maximum") << QVector<float>{-1, 0, -1} << 1 << 1 << 0.0f << 0.0f;
    QTest::newRow("flat") << QVector<float>{1, 1, 1} << 0 << 2 << -9.0f << -9.0f;
}

void TestLxCalibLightSource::quadraticFit()
{
    QFETCH(QVector<float>, y);
    QFETCH(int, result);
    QFETCH(int, kind);
    QFETCH(float, vertex);
    QFETCH(float, extreme);
    float c[3];
    QCOMPARE(MakeQuadraticPolynomialCoef(y.constData(), c), 1);
    float v = -9.0f, e = -9.0f;
    int k = -1;
    QCOMPARE(EvalQuadraticPolynomial(c, &e, &v, &k), result);
    QCOMPARE(k, kind);
    QCOMPARE(v, vertex);
    QCOMPARE(e, extreme);
    QCOMPARE(MakeQuadraticPolynomialCoef(nullptr, c), 0);
}

void TestLxCalibLightSource::acceptedEvaluationBound()
{
    QCOMPARE(IsOKCoefC(0.005555555f), 1);
    QCOMPARE(IsOKCoefC(std::nextafter(0.005555555f, 1.0f)), 0);
    QCOMPARE(IsOKCoefC(0.0f), 1);
}

void TestLxCalibLightSource::bestWaveLengthShift_data()
{
    QTest::addColumn<QVector<float>>("records");
    QTest::addColumn<int>("result");
    QTest::addColumn<float>("shift");
    QTest::newRow("inner minimum") << QVector<float>{5, 0, 0.001f, -0.2f, 1, 0, 0.004f, 0.1f, 3, 0, 0, 0.4f} << 1
                                   << 0.1f;
    QTest::newRow("first of equal minima") << QVector<float>{5, 0, 0, 1, 1, 0, 0, 2, 1, 0, 0, 3, 4, 0, 0, 4} << 1
                                           << 2.0f;
    QTest::newRow("minimum at the first") << QVector<float>{1, 0, 0, 1, 2, 0, 0, 2, 3, 0, 0, 3} << 0 << -100.0f;
    QTest::newRow("minimum at the last") << QVector<float>{3, 0, 0, 1, 2, 0, 0, 2, 1, 0, 0, 3} << 0 << -100.0f;
    QTest::newRow("evaluation too large") << QVector<float>{3, 0, 0, 1, 1, 0, 0.006f, 2, 2, 0, 0, 3} << 0
                                          << -100.0f;
}

void TestLxCalibLightSource::bestWaveLengthShift()
{
    QFETCH(QVector<float>, records);
    QFETCH(int, result);
    QFETCH(float, shift);
    float s = 7.0f;
    QCOMPARE(CalcBestWaveLengthShift(records.constData(), records.size() / 4, &s), result);
    QCOMPARE(s, shift);
}

void TestLxCalibLightSource::weights_data()
{
    QTest::addColumn<bool>("withWavelength");
    QTest::addColumn<float>("wavelength");
    QTest::addColumn<float>("f1");
    QTest::addColumn<float>("f2");
    QTest::addColumn<float>("fT");
    QTest::addColumn<float>("weight");
    QTest::newRow("close, no wavelengths") << false << 0.0f << 1.0f << 1.0019f << 5.0f << 0.5f;
    QTest::newRow("apart, no wavelengths") << false << 0.0f << 1.0f << 1.5f << 1.4f << 0.8f;
    QTest::newRow("apart, no wavelengths, outside") << false << 0.0f << 1.0f << 1.5f << 2.0f << 2.0f;
    QTest::newRow("below 400 nm") << true << 399.0f << 1.0f << 3.0f << 2.5f << 1.0f;
    QTest::newRow("above 610 nm") << true << 611.0f << 1.0f << 3.0f << 2.5f << 0.5f;
    QTest::newRow("close at 500 nm") << true << 500.0f << 0.0f << 5e-8f << 3.0f << 0.5f;
    QTest::newRow("apart at 500 nm") << true << 500.0f << 1.0f << 1.0019f << 1.0019f << 1.0f;
}

void TestLxCalibLightSource::weights()
{
    QFETCH(bool, withWavelength);
    QFETCH(float, wavelength);
    QFETCH(float, f1);
    QFETCH(float, f2);
    QFETCH(float, fT);
    QFETCH(float, weight);
    // Mode 1: the data are the fluorescence coefficients themselves.
    const std::vector<float> d1(38, f1), d2(38, f2), t(38, fT), wl(38, wavelength);
    std::vector<float> w(38, -1.0f);
    QCOMPARE(CalcWeightCoef(w.data(), t.data(), d2.data(), d1.data(), withWavelength ? wl.data() : nullptr, 38, 1),
             1);
    QVERIFY2(std::fabs(w[10] - weight) < 1e-5f, qPrintable(QString::number(w[10])));
    // Without target data fT is 0.
    if (!withWavelength && std::fabs(f2 - f1) >= 0.002f) {
        QCOMPARE(CalcWeightCoef(w.data(), nullptr, d2.data(), d1.data(), nullptr, 38, 1), 1);
        QVERIFY(std::fabs(w[0] - (-f1 / (f2 - f1))) < 1e-5f);
    }
}

void TestLxCalibLightSource::brightnessZeroRules_data()
{
    QTest::addColumn<float>("wavelength");
    QTest::addColumn<float>("emission");
    QTest::addColumn<float>("white");
    QTest::addColumn<float>("coefficient");
    QTest::newRow("ratio") << 500.0f << 3.0f << 4.0f << 0.75f;
    QTest::newRow("below 360 nm") << 359.0f << 3.0f << 4.0f << 0.0f;
    QTest::newRow("both zero") << 500.0f << 0.0f << 0.0f << 1.0f;
    QTest::newRow("white zero") << 500.0f << 3.0f << 0.0f << FLT_MAX;
}

void TestLxCalibLightSource::brightnessZeroRules()
{
    QFETCH(float, wavelength);
    QFETCH(float, emission);
    QFETCH(float, white);
    QFETCH(float, coefficient);
    // Constant rows, so that the smoothing keeps the value.
    const std::vector<float> wl(128, wavelength), e(128, emission), w(128, white);
    std::vector<float> out(128, -1.0f);
    QCOMPARE(CalcBrightCoef(out.data(), e.data(), w.data(), wl.data(), 128), 1);
    QCOMPARE(out[64], coefficient);
    QCOMPARE(CalcBrightCoef(out.data(), e.data(), w.data(), wl.data(), 38), 0);
    // The calibration illuminant follows the same rules against a white
    // reference in percent.
    const std::vector<float> whiteRef(38, white * 100.0f);
    std::vector<float> pixelWl(128);
    for (int i = 0; i < 128; ++i) pixelWl[static_cast<size_t>(i)] = wavelength;
    QCOMPARE(CalcCalibIlluminant(out.data(), e.data(), pixelWl.data(), whiteRef.data()), 1);
    QVERIFY2(std::fabs(out[3] - coefficient) <= 1e-5f * coefficient, qPrintable(QString::number(out[3])));
}

void TestLxCalibLightSource::emissionBlend_data()
{
    QTest::addColumn<float>("c2");
    QTest::addColumn<float>("below400");
    QTest::addColumn<float>("at500");
    QTest::addColumn<float>("above610");
    // c1 = 1, weight 0.25. Coefficients 2 above 1 by 1 over the eleven
    // values 410..510 nm: the blend is active.
    QTest::newRow("blend") << 2.0f << 2.0f << 1.25f << 1.5f;
    // Apart by 0.0004 x 11 = 0.0044, not above 0.005: the mean.
    QTest::newRow("no blend") << 1.0004f << 1.0004f << 1.0002f << 1.0002f;
}

void TestLxCalibLightSource::emissionBlend()
{
    QFETCH(float, c2);
    QFETCH(float, below400);
    QFETCH(float, at500);
    QFETCH(float, above610);
    const std::vector<float> one(38, 1.0f), two(38, c2), w(38, 0.25f);
    std::vector<float> out(38, -1.0f);
    QCOMPARE(CalcEmissionCoef(out.data(), two.data(), one.data(), w.data(), nullptr, 38), 1);
    QVERIFY(std::fabs(out[(390 - 360) / 10] - below400) < 1e-6f);
    QVERIFY(std::fabs(out[(500 - 360) / 10] - at500) < 1e-6f);
    QVERIFY(std::fabs(out[(620 - 360) / 10] - above610) < 1e-6f);
    // On the 36-point grid index 0 is 380 nm.
    QCOMPARE(CalcEmissionCoef(out.data(), two.data(), one.data(), w.data(), nullptr, 36), 1);
    QVERIFY(std::fabs(out[(500 - 380) / 10] - at500) < 1e-6f);
    QCOMPARE(CalcEmissionCoef(out.data(), two.data(), one.data(), w.data(), nullptr, 128), 0);
    QCOMPARE(CalcEmissionCoef(out.data(), two.data(), one.data(), w.data(), nullptr, 37), 0);
}

void TestLxCalibLightSource::objectEmission()
{
    auto f = ModelFactory();
    tCALIBDATA c = ModelCalib();
    std::vector<float> counts(128), level(128, 2.0f), out(128, -1.0f);
    for (int i = 0; i < 128; ++i) counts[static_cast<size_t>(i)] = 5.0f + 0.1f * i;
    const float* wl = f->main.referenceWavelength;
    // Same pixel and target wavelengths: counts x level x 1000.
    QCOMPARE(CalcObjectEmissionEx(out.data(), counts.data(), wl, wl, 0, level.data(), 0, 0, nullptr), 1);
    QVERIFY(std::fabs(out[70] - counts[70] * 2000.0f) < 0.05f);
    // Mode bit 1 asks for the factory's stray-light matrix.
    QCOMPARE(CalcObjectEmissionEx(out.data(), counts.data(), wl, wl, 2, level.data(), 0, 0, nullptr), 0);
    QCOMPARE(CalcObjectEmissionEx(out.data(), counts.data(), wl, wl, 2, level.data(), 0, 0, f.get()), 1);
    QVERIFY(std::fabs(out[70] - counts[70] * 2000.0f) < 0.05f);
    // The model's own level table: the 128 floats at byte 1648 of the
    // factory record (rows 2 and 3 of the packed stray-light matrix).
    for (int j = 0; j < 64; ++j) {
        f->main.strayLight[2][j] = 0.5f;
        f->main.strayLight[3][j] = 0.25f;
    }
    QCOMPARE(CalcObjectEmissionEx__(out.data(), counts.data(), f.get(), &c, 0), 1);
    QVERIFY(std::fabs(out[10] - counts[10] * 500.0f) < 0.05f);
    QVERIFY(std::fabs(out[70] - counts[70] * 250.0f) < 0.05f);
    QCOMPARE(CalcObjectEmissionEx__(out.data(), counts.data(), f.get(), nullptr, 0), 0);
}

void TestLxCalibLightSource::evaluation()
{
    std::vector<float> d(128, 10.0f);
    d[1] = 12.0f;
    // Over 0..2 (reading 0..4): second differences -4, 2, 0; R = 10000 x 20 / 3,
    // M = 100 x 32 / 3, E = 1000 R / M^2.
    float e[3];
    QCOMPARE(MeasWaveShiftEvaluation(e, d.data(), 0, 2), 1);
    QVERIFY(std::fabs(e[0] - 200000.0f / 3.0f) < 0.1f);
    QVERIFY(std::fabs(e[1] - 3200.0f / 3.0f) < 1e-3f);
    QVERIFY(std::fabs(e[2] - 1000.0f * (200000.0f / 3.0f) / ((3200.0f / 3.0f) * (3200.0f / 3.0f))) < 1e-3f);
    QCOMPARE(EvalMeasWaveShift(e, nullptr, d.data(), 0, 2), 1);
    QCOMPARE(EvalMeasWaveShiftJudgeFirst(d.data(), 0, 2, nullptr), 1);
    // A mean of 3.99 (of 100) is too little to judge by.
    const std::vector<float> faint(128, 0.0399f);
    QCOMPARE(EvalMeasWaveShiftJudgeFirst(faint.data(), 10, 20, e), 0);
    QVERIFY(std::fabs(e[1] - 3.99f) < 1e-4f);
    // No mean above 0: E -1.
    const std::vector<float> zero(128, 0.0f);
    QCOMPARE(MeasWaveShiftEvaluation(e, zero.data(), 10, 20), 0);
    QCOMPARE(e[2], -1.0f);
    // The second differences would read beyond pixel 127.
    QCOMPARE(MeasWaveShiftEvaluation(e, d.data(), 100, 126), 0);
    QCOMPARE(MeasWaveShiftEvaluation(e, d.data(), 100, 125), 1);
}

void TestLxCalibLightSource::evaluationRegion()
{
    std::vector<float> wl(128);
    for (int i = 0; i < 128; ++i) wl[static_cast<size_t>(i)] = PixelWavelength(i);
    int32_t first = -9, last = -9;
    // 438.0 and 441.6 nm lie near 440: 441.6 is nearer; 510 is pixel 50.
    QCOMPARE(CalcEvalMeasWaveShiftRegion(wl.data(), 128, &first, &last), 1);
    QCOMPARE(first, 31);
    QCOMPARE(last, 50);
    // 435 nm itself is not inside (435, 445).
    const float coarse[3] = {425.0f, 435.0f, 510.0f};
    QCOMPARE(CalcEvalMeasWaveShiftRegion(coarse, 3, &first, &last), 0);
}

void TestLxCalibLightSource::fluorescenceAgainstDirectSum()
{
    std::vector<float> e(38);
    for (int i = 0; i < 38; ++i) e[static_cast<size_t>(i)] = 1.0f + 0.01f * static_cast<float>(dLamdaTableEx[i]);
    std::vector<float> f(38, -1.0f);
    QCOMPARE(CalcFlourescenceCoef(f.data(), e.data(), nullptr, 38, BRF_STD, 16, 25), 1);
    for (int i = 0; i < 38; ++i) {
        const int lambda = 360 + 10 * i;
        double expected = 0.0;
        if (lambda >= 370 && lambda <= 610) {
            // Excitation 300..450 nm, of which the grid holds 360..450.
            for (int mu = 360; mu <= 450; mu += 10)
                expected += static_cast<double>(BRF_STD[(lambda - 370) / 10 * 16 + (mu - 300) / 10]) *
                            e[static_cast<size_t>((mu - 360) / 10)] * 10.0;
            expected /= e[static_cast<size_t>(i)];
        }
        QVERIFY2(std::fabs(f[static_cast<size_t>(i)] - expected) <= 1e-6 + 1e-5 * expected,
                 qPrintable(QString("%1 nm: %2 against %3").arg(lambda).arg(f[static_cast<size_t>(i)]).arg(expected)));
    }
    // A table of fewer emission rows than the grid needs.
    QCOMPARE(CalcFlourescenceCoef(f.data(), e.data(), nullptr, 38, BRF_STD, 16, 20), 0);
    QCOMPARE(CalcFlourescenceCoef(f.data(), e.data(), nullptr, 37, BRF_STD, 16, 25), 0);
    QCOMPARE(CalcFlourescenceCoef(f.data(), e.data(), nullptr, 38, BRF_STD, 15, 25), 0);
}

void TestLxCalibLightSource::offsetSearch_data()
{
    QTest::addColumn<double>("offset");
    QTest::addColumn<bool>("spike");
    QTest::addColumn<uint32_t>("found");
    QTest::newRow("0.3 nm") << 0.3 << false << 1u;
    QTest::newRow("-0.6 nm") << -0.6 << false << 1u;
    // Found, but an offset of 1 nm or more is not accepted.
    QTest::newRow("1.3 nm") << 1.3 << false << 0u;
    // A one-pixel spike is roughest where it sits on the pixels; shifted by
    // 1 nm either way the resampling spreads it: the parabola through -1, 0
    // and +1 has a maximum.
    QTest::newRow("spike") << 0.0 << true << 0u;
}

void TestLxCalibLightSource::offsetSearch()
{
    QFETCH(double, offset);
    QFETCH(bool, spike);
    QFETCH(uint32_t, found);
    auto f = ModelFactory();
    const tCALIBDATA c = ModelCalib();
    const std::vector<float> illuminant = IlluminantData(spike);
    const std::vector<tAVGRAWDATA> r = ReadOuts(offset, spike);
    const tAVGRAWDATA* raw[3] = {&r[0], &r[1], &r[2]};
    const tMONITORDATA monitor[3] = {};
    std::vector<float> brightness(256, -3.0f);
    uint32_t flag = 7;
    QCOMPARE(CalcRefByVFSMEx2(brightness.data(), illuminant.data(), raw, monitor, 1, &flag, &c, f.get()), 0u);
    QCOMPARE(flag, found);
    for (float v : brightness) QCOMPARE(v, -3.0f);  // the brightness output is not written

    std::vector<float> spectra(256);
    for (int i = 0; i < 128; ++i) {
        spectra[static_cast<size_t>(i)] = r[1].count[i] - r[0].count[i];
        spectra[static_cast<size_t>(128 + i)] = r[2].count[i] - r[0].count[i];
    }
    float y[3] = {0.0f, 0.0f, 0.0f}, atOffset[3], away[3];
    QCOMPARE(CalcBrightnessCoefBothSearchEx_sub04(illuminant.data(), spectra.data(), 1, y), 1);
    if (spike) {
        float at0[3];
        QCOMPARE(CalcBrightnessCoefBothSearchEx_sub05(illuminant.data(), spectra.data(), 1, 0.0f, at0), 1);
        QVERIFY2(at0[2] > y[0] && at0[2] > y[2], qPrintable(QString("%1 %2 %3").arg(y[0]).arg(at0[2]).arg(y[2])));
    } else {
        // The evaluation is small at the true offset and grows away from it.
        QCOMPARE(CalcBrightnessCoefBothSearchEx_sub05(illuminant.data(), spectra.data(), 1,
                                                      static_cast<float>(offset), atOffset), 1);
        QCOMPARE(CalcBrightnessCoefBothSearchEx_sub05(illuminant.data(), spectra.data(), 1,
                                                      static_cast<float>(offset) + 0.5f, away), 1);
        QVERIFY2(IsOKCoefC(atOffset[2]), qPrintable(QString::number(atOffset[2])));
        QVERIFY2(away[2] > 4.0f * atOffset[2], qPrintable(QString("%1 %2").arg(away[2]).arg(atOffset[2])));
    }
    // The same search called directly on the differences, judged on one
    // illumination's coefficients.
    flag = 7;
    QCOMPARE(CalcBrightnessCoefBothSearchEx(nullptr, illuminant.data(), spectra.data(), 2, &flag, 1), 1);
    QCOMPARE(flag, found);
    QCOMPARE(CalcBrightnessCoefBothSearchEx(nullptr, illuminant.data(), spectra.data(), 2, &flag, 0), 0);
}

void TestLxCalibLightSource::searchWithoutSignal()
{
    auto f = ModelFactory();
    const tCALIBDATA c = ModelCalib();
    const std::vector<float> illuminant = IlluminantData();
    // Equal read-outs: the differences are 0, the emission mean is 0 and the
    // search ends at its judgement, without an offset.
    std::vector<tAVGRAWDATA> r = ReadOuts(0.0);
    r[1] = r[2] = r[0];
    const tAVGRAWDATA* raw[3] = {&r[0], &r[1], &r[2]};
    const tMONITORDATA monitor[3] = {};
    std::vector<float> brightness(256);
    uint32_t flag = 7;
    QCOMPARE(CalcRefByVFSMEx2(brightness.data(), illuminant.data(), raw, monitor, 1, &flag, &c, f.get()), 0u);
    QCOMPARE(flag, 0u);
    // Without registered records the coefficients cannot be formed: 25.
    QCOMPARE(CalcRefByVFSMEx2(brightness.data(), illuminant.data(), raw, monitor, 1, &flag, nullptr, nullptr), 25u);
    // Without the search nothing is needed beyond the read-outs.
    flag = 7;
    QCOMPARE(CalcRefByVFSMEx2(brightness.data(), illuminant.data(), raw, monitor, 0, &flag, nullptr, nullptr), 0u);
    QCOMPARE(flag, 0u);
}

void TestLxCalibLightSource::preRadianceFactor_data()
{
    QTest::addColumn<uint32_t>("count");
    QTest::addColumn<int>("missing");  // 0 none, 1 records, 2 factory, 3 calibration, 4 output
    QTest::addColumn<uint32_t>("code");
    // The check asks for kind 0, which it never accepts: not calibrated.
    QTest::newRow("three records") << 3u << 0 << 6u;
    QTest::newRow("five records") << 5u << 0 << 6u;
    QTest::newRow("four records") << 4u << 0 << 4u;
    QTest::newRow("no records") << 3u << 1 << 4u;
    QTest::newRow("no factory record") << 3u << 2 << 4u;
    QTest::newRow("no calibration record") << 3u << 3 << 4u;
    QTest::newRow("no output") << 3u << 4 << 4u;
}

void TestLxCalibLightSource::preRadianceFactor()
{
    QFETCH(uint32_t, count);
    QFETCH(int, missing);
    QFETCH(uint32_t, code);
    auto f = ModelFactory();
    const tCALIBDATA c = ModelCalib();
    const std::vector<tAVGRAWDATA> r = ReadOuts(0.3);
    std::vector<float> out(4 * 38, -2.0f);
    uint32_t mode = 1;
    QCOMPARE(__CalcPreRadianceFactor(missing == 1 ? nullptr : r.data(), count, missing == 2 ? nullptr : f.get(),
                                     missing == 3 ? nullptr : &c, missing == 4 ? nullptr : out.data(), &mode),
             code);
    for (float v : out) QCOMPARE(v, -2.0f);
    QCOMPARE(mode, 1u);
    // The check itself: kinds 2 and 3 with both calibrations done.
    QCOMPARE(IsCalibrated(nullptr, &c, 2), 1);
    QCOMPARE(IsCalibrated(nullptr, &c, 3), 1);
    QCOMPARE(IsCalibrated(nullptr, &c, 0), 0);
    tCALIBDATA half = c;
    half.flags = CALIB_FLAG_DARK;
    QCOMPARE(IsCalibrated(nullptr, &half, 2), 0);
    QCOMPARE(IsCalibrated(nullptr, nullptr, 2), 0);
}

void TestLxCalibLightSource::reflectanceRoadArguments()
{
    const std::vector<tAVGRAWDATA> r = ReadOuts(0.0);
    const tAVGRAWDATA* raw[3] = {&r[0], &r[1], &r[2]};
    const tAVGRAWDATA* gap[3] = {&r[0], nullptr, &r[2]};
    const tMONITORDATA monitor[3] = {};
    std::vector<float> b(256), ill(256, 1.0f);
    uint32_t flag = 0;
    QCOMPARE(CalcRefByVFSMEx2(nullptr, ill.data(), raw, monitor, 0, &flag, nullptr, nullptr), 4u);
    QCOMPARE(CalcRefByVFSMEx2(b.data(), nullptr, raw, monitor, 0, &flag, nullptr, nullptr), 4u);
    QCOMPARE(CalcRefByVFSMEx2(b.data(), ill.data(), nullptr, monitor, 0, &flag, nullptr, nullptr), 4u);
    QCOMPARE(CalcRefByVFSMEx2(b.data(), ill.data(), gap, monitor, 0, &flag, nullptr, nullptr), 4u);
    QCOMPARE(CalcRefByVFSMEx2(b.data(), ill.data(), raw, nullptr, 0, &flag, nullptr, nullptr), 4u);
    // The coefficient routines answer 0 where the process used to stop.
    QCOMPARE(CalcBrightnessCoefBoth(b.data(), ill.data(), nullptr, b.data(), 3, 0, 0.0f), 0);
    QCOMPARE(CalcBrightnessCoefBoth(nullptr, ill.data(), nullptr, b.data(), 3, 1, 0.0f), 0);
    QCOMPARE(CalcBrightnessCoefBothSearchEx(nullptr, nullptr, b.data(), 0, &flag, 1), 0);
}

void TestLxCalibLightSource::standardTable()
{
    QCOMPARE(pSelectBRF, BRF_STD);
    for (int i = 0; i < 16; ++i) QCOMPARE(BRF_MU[i], 300.0f + 10.0f * i);
    for (int j = 0; j < 25; ++j) QCOMPARE(BRF_LAMBDA[j], 370.0f + 10.0f * j);
    const float tf[12] = {0.01f, 0.01f, 0.01f, 0.01f, 0.1f, 0.5f, 0.85f, 1, 1, 1, 1, 1};
    for (int k = 0; k < 12; ++k) QCOMPARE(TF_UVCUT[k], tf[k]);
    auto at = [](int i, int j) { return BRF_STD[j * 16 + i]; };
    int bestI = 0, bestJ = 0;
    for (int j = 0; j < 25; ++j)
        for (int i = 0; i < 16; ++i) {
            const float v = at(i, j);
            QVERIFY(v >= 0.99e-5f && v <= 8.0e-3f);
            if (v > at(bestI, bestJ)) {
                bestI = i;
                bestJ = j;
            }
            // Nothing emitted at or below the excitation wavelength beyond
            // the floor.
            if (BRF_LAMBDA[j] <= BRF_MU[i]) QCOMPARE(v, 1.0e-5f);
        }
    QVERIFY(at(bestI, bestJ) > 6.0e-3f);
    QVERIFY2(BRF_MU[bestI] >= 340.0f && BRF_MU[bestI] <= 360.0f, qPrintable(QString::number(BRF_MU[bestI])));
    QVERIFY2(BRF_LAMBDA[bestJ] >= 430.0f && BRF_LAMBDA[bestJ] <= 445.0f, qPrintable(QString::number(BRF_LAMBDA[bestJ])));
    // The emission shape does not depend on the excitation: above the floor,
    // the rows of 330 and 360 nm excitation keep one ratio over 400..560 nm
    // (further out the emission sinks into the floor's rounding).
    const float ratio = (at(3, 3) - 1e-5f) / (at(6, 3) - 1e-5f);
    for (int j = 3; j <= 19; ++j)
        QVERIFY2(std::fabs((at(3, j) - 1e-5f) / (at(6, j) - 1e-5f) - ratio) < 0.01f * ratio,
                 qPrintable(QString::number(BRF_LAMBDA[j])));
}

void TestLxCalibLightSource::standardTableIsTheScriptsOutput()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString source = QStringLiteral(MERVIK_SOURCE_DIR "/liblxcalib/src/BrfStandard.cpp");
    const QString generated = dir.filePath("BrfStandard.cpp");
    QProcess python;
    python.start(QStringLiteral(LXCALIB_PYTHON3),
                 {QStringLiteral(MERVIK_SOURCE_DIR "/liblxcalib/tools/gen_brf_std.py"), generated});
    QVERIFY(python.waitForFinished(30000));
    QCOMPARE(python.exitCode(), 0);
    const QString committed = ReadFile(source);
    QVERIFY(!committed.isEmpty());
    QCOMPARE(ReadFile(generated), committed);
}

QTEST_GUILESS_MAIN(TestLxCalibLightSource)
#include "tst_lxcalib_lightsource.moc"
