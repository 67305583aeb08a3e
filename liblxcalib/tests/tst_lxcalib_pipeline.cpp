// liblxcalib's irradiance pipeline and calibrations on synthetic instrument
// records whose correct results are known in closed form.
#include <QtTest>

#include <cmath>
#include <cstring>
#include <memory>

#include "lxcalib.h"

namespace {

constexpr float kPitch = 3.6f;  // nm per pixel of the synthetic sensor

// A factory record that changes nothing: identity stray light, unit level,
// no second order, no temperature terms; pixels at 330 + 3.6 i nm.
std::unique_ptr<tFACTORYDATA> NeutralFactory()
{
    auto f = std::make_unique<tFACTORYDATA>();
    std::memset(f.get(), 0, sizeof(tFACTORYDATA));
    for (int i = 0; i < 128; ++i) {
        f->main.referenceWavelength[i] = 330.0f + kPitch * i;
        f->main.level[i] = 1.0f;
        f->main.strayLight[i][i / 2] = 1.0f;
    }
    f->main.referenceExposure = 10000;
    f->main.deconvolution.fwhm = 2.0f;
    return f;
}

tCALIBDATA NeutralCalib(const tFACTORYDATA& f)
{
    tCALIBDATA c;
    std::memset(&c, 0, sizeof(c));
    std::memcpy(c.pixelWavelength, f.main.referenceWavelength, sizeof(c.pixelWavelength));
    c.referenceTemperature = 25.0f;
    c.flags = CALIB_FLAG_WAVELENGTH | CALIB_FLAG_DARK;
    return c;
}

tAVGRAWDATA Raw(float (*signal)(float), const tFACTORYDATA& f, float temperature = 25.0f)
{
    tAVGRAWDATA r;
    std::memset(&r, 0, sizeof(r));
    for (int i = 0; i < 128; ++i) r.count[i] = signal(f.main.referenceWavelength[i]);
    r.temperature = temperature;
    return r;
}

float Linear(float nm)
{
    return 1000.0f + 2.0f * nm;
}

// Second-order prediction of a first-order Gaussian of the sensor's own
// width centred on pixel 15: the deconvolution turns it into a spike at
// pixel 15, which the coefficients move to pixel 80 + k.
constexpr float kC0 = 0.5f, kC1 = 0.0f, kC2 = 0.05f, kC4 = 6.0f;

float FirstOrder(int pixel)
{
    const float x = (pixel - 15) / 1.2011224f;
    return 10000.0f * std::exp(-x * x);
}

float SecondOrder(float k)
{
    const float w = kC4 / 1.6651092f;
    const float x = (15.0f - kC0 * k + kC1) / w;
    return 10000.0f * kC2 * std::exp(-x * x);
}

// A first-order peak on pixels 0..30 (nothing else there, so the estimate
// is exactly the known second order), a base of 200 beyond, and the second
// order on pixels 80..127.
tAVGRAWDATA WithSecondOrder()
{
    tAVGRAWDATA r;
    std::memset(&r, 0, sizeof(r));
    r.temperature = 25.0f;
    for (int i = 0; i < 128; ++i) r.count[i] = i < 31 ? FirstOrder(i) : 200.0f;
    for (int k = 0; k < 48; ++k) r.count[80 + k] += SecondOrder(static_cast<float>(k));
    return r;
}

} // namespace

class TestLxCalibPipeline : public QObject {
    Q_OBJECT

private slots:
    void neutralPipelineKeepsTheSignal();
    void zeroCountsGiveZero();
    void darkAndExposure();
    void failuresLeaveTheOutput_data();
    void failuresLeaveTheOutput();
    void negativeValuesBecomeZero();
    void secondOrderIsRemoved();
    void secondOrderWidth_data();
    void secondOrderWidth();
    void radianceWithoutOutput_data();
    void radianceWithoutOutput();
    void correctByTempAndDark();
    void darkCalibration();
    void darkCalibrationLimits();
    void darkCalibrationFixture();
    void wavelengthCalibrationFindsShift_data();
    void wavelengthCalibrationFindsShift();
    void wavelengthCalibrationWeakSignal();
    void reCorrectWavelength();
    void unsupported();
};

void TestLxCalibPipeline::neutralPipelineKeepsTheSignal()
{
    auto f = NeutralFactory();
    const tCALIBDATA c = NeutralCalib(*f);
    const tAVGRAWDATA r = Raw(Linear, *f);
    float out[421];
    QCOMPARE(CalcIrradiance(&r, 10000, 1, f.get(), &c, out, 0), 0u);
    // Cubic resampling reproduces a straight line.
    for (int i = 0; i < 421; i += 20)
        QVERIFY2(std::fabs(out[i] - Linear(360.0f + i)) < 0.01f, qPrintable(QString::number(out[i])));
    float rad[421];
    QCOMPARE(CalcRadiance(&r, 10000, 1, f.get(), &c, rad), 0u);
    QCOMPARE(std::memcmp(out, rad, sizeof(out)), 0);
}

void TestLxCalibPipeline::zeroCountsGiveZero()
{
    auto f = NeutralFactory();
    // Whatever the other tables hold.
    for (int i = 0; i < 128; ++i) {
        f->main.level[i] = 1.5f + i;
        for (int j = 0; j < 64; ++j) f->main.strayLight[i][j] = 0.01f * ((i + j) % 7);
    }
    f->main.deconvolution = {0.5f, 1.0f, 0.2f, 0.01f, 3.0f};
    tCALIBDATA c = NeutralCalib(*f);
    for (int i = 0; i < 128; ++i) c.sensitivityCoef[i] = 0.001f * i;
    tAVGRAWDATA r = Raw([](float) { return 0.0f; }, *f);
    float out[421];
    QCOMPARE(CalcIrradiance(&r, 5000, 1, f.get(), &c, out, 0), 0u);
    for (float v : out) QCOMPARE(v, 0.0f);
}

void TestLxCalibPipeline::darkAndExposure()
{
    auto f = NeutralFactory();
    tCALIBDATA c = NeutralCalib(*f);
    for (int i = 0; i < 128; ++i) {
        c.dark[i] = 100.0f;
        c.offset[i] = 50.0f;
    }
    // Twice the reference exposure: the dark doubles, then the counts are
    // scaled back by half: (counts - 50 - 200) / 2.
    tAVGRAWDATA r = Raw([](float) { return 2250.0f; }, *f);
    float out[421];
    QCOMPARE(CalcIrradiance(&r, 20000, 1, f.get(), &c, out, 0), 0u);
    for (int i = 0; i < 421; i += 30) QVERIFY2(std::fabs(out[i] - 1000.0f) < 0.01f, qPrintable(QString::number(out[i])));

    // 10 degrees above the dark reference with k_d = ln 2 / 10: the dark
    // doubles once more; the offset slope adds 10 * 1.
    f->main.darkTempExponent = std::log(2.0f) / 10.0f;
    f->main.offsetTempSlope = 1.0f;
    r.temperature = 35.0f;
    // No wavelength drift for this check: a flat signal does not move.
    QCOMPARE(CalcIrradiance(&r, 20000, 1, f.get(), &c, out, 0), 0u);
    for (int i = 0; i < 421; i += 30)
        QVERIFY2(std::fabs(out[i] - (2250.0f - 50.0f - 10.0f - 400.0f) / 2.0f) < 0.05f, qPrintable(QString::number(out[i])));
}

void TestLxCalibPipeline::failuresLeaveTheOutput_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<uint32_t>("code");
    QTest::newRow("zero exposure") << 0 << 16u;
    QTest::newRow("sensitivity divides by zero") << 1 << 16u;
    QTest::newRow("no reference exposure") << 2 << 14u;
    QTest::newRow("missing raw record") << 3 << 4u;
    QTest::newRow("missing factory record") << 4 << 4u;
    QTest::newRow("missing calibration record") << 5 << 4u;
}

void TestLxCalibPipeline::failuresLeaveTheOutput()
{
    QFETCH(int, fault);
    QFETCH(uint32_t, code);
    auto f = NeutralFactory();
    tCALIBDATA c = NeutralCalib(*f);
    tAVGRAWDATA r = Raw(Linear, *f);
    uint32_t exposure = 10000;
    switch (fault) {
    case 0: exposure = 0; break;
    case 1:
        c.sensitivityCoef[40] = -1.0f;  // q = 1 + coef * (T - T_s) * k_s = 0
        f->main.sensitivityTempCoef = 1.0f;
        f->main.sensitivityTemperature = 24.0f;
        break;
    case 2: f->main.referenceExposure = 0; break;
    default: break;
    }
    float out[421];
    for (float& v : out) v = -7.0f;
    const uint32_t result = CalcIrradiance(fault == 3 ? nullptr : &r, exposure, 1, fault == 4 ? nullptr : f.get(),
                                           fault == 5 ? nullptr : &c, out, 0);
    QCOMPARE(result, code);
    for (float v : out) QCOMPARE(v, -7.0f);
}

void TestLxCalibPipeline::negativeValuesBecomeZero()
{
    auto f = NeutralFactory();
    const tCALIBDATA c = NeutralCalib(*f);
    const tAVGRAWDATA r = Raw([](float nm) { return nm < 550.0f ? -500.0f : 800.0f; }, *f);
    float out[421];
    QCOMPARE(CalcIrradiance(&r, 10000, 1, f.get(), &c, out, 0), 0u);
    for (float v : out) QVERIFY(v >= 0.0f);
    QCOMPARE(out[400 - 360], 0.0f);
    QVERIFY(std::fabs(out[700 - 360] - 800.0f) < 0.01f);
    QCOMPARE(CalcIrradiance(&r, 10000, 1, f.get(), &c, nullptr, 0), 4u);
}

void TestLxCalibPipeline::secondOrderIsRemoved()
{
    auto f = NeutralFactory();
    f->main.deconvolution = {kC0, kC1, kC2, 0.0f, kC4};
    const tCALIBDATA c = NeutralCalib(*f);
    tAVGRAWDATA r = WithSecondOrder();
    float out[421];
    QCOMPARE(CalcIrradiance(&r, 10000, 1, f.get(), &c, out, 0), 0u);
    // Around the second-order peak (pixel 110, 726 nm) only the base is left.
    for (int nm = 700; nm <= 750; nm += 5)
        QVERIFY2(std::fabs(out[nm - 360] - 200.0f) < 0.5f, qPrintable(QString("%1 nm: %2").arg(nm).arg(out[nm - 360])));
    // Without the second order in the counts the estimate is still
    // subtracted: the base minus a 500-count peak is clamped to zero.
    for (int k = 0; k < 48; ++k) r.count[80 + k] -= SecondOrder(static_cast<float>(k));
    QCOMPARE(CalcIrradiance(&r, 10000, 1, f.get(), &c, out, 0), 0u);
    QCOMPARE(out[726 - 360], 0.0f);
    // Pixels 0..79 are never touched by the estimate.
    QVERIFY(std::fabs(out[560 - 360] - 200.0f) < 0.01f);
}

void TestLxCalibPipeline::secondOrderWidth_data()
{
    QTest::addColumn<float>("width");
    QTest::addColumn<bool>("removed");
    QTest::newRow("positive") << kC4 << true;
    // The width is squared: a negative one removes the same second order.
    QTest::newRow("negative") << -kC4 << true;
    // A zero width is a spike at the centre (pixel 110): finite, and it
    // leaves the flanks of this peak in place.
    QTest::newRow("zero") << 0.0f << false;
}

void TestLxCalibPipeline::secondOrderWidth()
{
    QFETCH(float, width);
    QFETCH(bool, removed);
    auto f = NeutralFactory();
    f->main.deconvolution = {kC0, kC1, kC2, 0.0f, width};
    const tCALIBDATA c = NeutralCalib(*f);
    const tAVGRAWDATA r = WithSecondOrder();
    float out[421];
    QCOMPARE(CalcIrradiance(&r, 10000, 1, f.get(), &c, out, 0), 0u);
    for (float v : out) QVERIFY(std::isfinite(v));
    // 719 nm is pixel 108, on the flank of the second-order peak.
    const float flank = out[719 - 360];
    if (removed) QVERIFY2(std::fabs(flank - 200.0f) < 0.5f, qPrintable(QString::number(flank)));
    else QVERIFY2(flank > 500.0f, qPrintable(QString::number(flank)));
}

void TestLxCalibPipeline::radianceWithoutOutput_data()
{
    QTest::addColumn<uint32_t>("exposure");
    QTest::addColumn<bool>("withRaw");
    QTest::addColumn<uint32_t>("code");
    // The pipeline runs; its last resampling has nowhere to write.
    QTest::newRow("valid input") << 10000u << true << 18u;
    // An earlier failing step answers first.
    QTest::newRow("zero exposure") << 0u << true << 16u;
    QTest::newRow("missing raw record") << 10000u << false << 4u;
}

void TestLxCalibPipeline::radianceWithoutOutput()
{
    QFETCH(uint32_t, exposure);
    QFETCH(bool, withRaw);
    QFETCH(uint32_t, code);
    auto f = NeutralFactory();
    const tCALIBDATA c = NeutralCalib(*f);
    const tAVGRAWDATA r = Raw(Linear, *f);
    QCOMPARE(CalcRadiance(withRaw ? &r : nullptr, exposure, 1, f.get(), &c, nullptr), code);
}

void TestLxCalibPipeline::correctByTempAndDark()
{
    float counts[128], dark[128], offset[128];
    for (int i = 0; i < 128; ++i) {
        counts[i] = 1000.0f;
        dark[i] = 10.0f;
        offset[i] = 5.0f;
    }
    QCOMPARE(CorrectByTempAndDark(counts, 300, 100, dark, offset, 20.0f, 20.0f, 0.1f, 2.0f), 0u);
    QCOMPARE(counts[0], 1000.0f - 5.0f - 30.0f);
    QCOMPARE(CorrectByTempAndDark(nullptr, 300, 100, dark, offset, 20.0f, 20.0f, 0.1f, 2.0f), 1u);
    QCOMPARE(CorrectByTempAndDark(counts, 300, 100, nullptr, offset, 20.0f, 20.0f, 0.1f, 2.0f), 1u);
}

void TestLxCalibPipeline::darkCalibration()
{
    auto f = NeutralFactory();
    f->main.sensitivitySlope = 0.001f;
    f->main.sensitivityIntercept = -0.4f;  // negative below 400 nm
    tCALIBDATA c = NeutralCalib(*f);
    c.flags = CALIB_FLAG_WAVELENGTH;
    tAVGRAWDATA rec[2];
    std::memset(rec, 0, sizeof(rec));
    // Counts grow linearly with exposure: offset z[i] plus slope * e.
    for (int i = 0; i < 128; ++i) {
        const float z = 100.0f + (i % 3) * 9.0f;  // a ripple the smoothing removes
        rec[0].count[i] = z + 0.02f * 50000.0f;
        rec[1].count[i] = z + 0.02f * 1600.0f;
    }
    rec[0].temperature = 24.5f;
    rec[1].temperature = 24.75f;
    QCOMPARE(CalcCalibRadiance(rec, 2, f.get(), &c), 0u);
    QCOMPARE(c.flags, CALIB_FLAG_WAVELENGTH | CALIB_FLAG_DARK);
    QCOMPARE(c.referenceTemperature, 24.5f);
    QCOMPARE(c.secondDarkTemperature, 24.75f);
    // Ends are not smoothed; pixel 2 averages 1..3, pixel 60 averages 55..65.
    QVERIFY(std::fabs(c.offset[0] - 100.0f) < 0.01f);
    QVERIFY(std::fabs(c.offset[1] - 109.0f) < 0.01f);
    QVERIFY(std::fabs(c.offset[127] - (100.0f + (127 % 3) * 9.0f)) < 0.01f);
    QVERIFY(std::fabs(c.offset[2] - 109.0f) < 0.01f);
    QVERIFY(std::fabs(c.offset[60] - (100.0f + 9.0f * 12.0f / 11.0f)) < 0.01f);  // ripple 1,2,0,... sums to 12
    // Dark at the reference exposure 10000 from the long exposure.
    QVERIFY(std::fabs(c.dark[60] - (rec[0].count[60] - c.offset[60]) * 0.2f) < 0.01f);
    // Sensitivity coefficient line, clamped at 0.
    QCOMPARE(c.sensitivityCoef[0], 0.0f);
    QVERIFY(std::fabs(c.sensitivityCoef[127] - (0.001f * f->main.referenceWavelength[127] - 0.4f)) < 1e-6f);

    // Two identical constant records: offset v, dark 0.
    for (int i = 0; i < 128; ++i) rec[0].count[i] = rec[1].count[i] = 321.0f;
    QCOMPARE(CalcCalibRadiance(rec, 2, f.get(), &c), 0u);
    for (int i = 0; i < 128; ++i) {
        QVERIFY(std::fabs(c.offset[i] - 321.0f) < 1e-3f);
        QVERIFY(std::fabs(c.dark[i]) < 1e-3f);
    }
}

void TestLxCalibPipeline::darkCalibrationLimits()
{
    auto f = NeutralFactory();
    tCALIBDATA c = NeutralCalib(*f);
    tAVGRAWDATA rec[2];
    std::memset(rec, 0, sizeof(rec));
    rec[0].temperature = 30.0f;
    rec[1].count[77] = 6000.0f;
    const tCALIBDATA before = c;
    QCOMPARE(CalcCalibRadiance(rec, 2, f.get(), &c), 28u);
    QCOMPARE(c.flags & CALIB_FLAG_DARK, 0u);
    QCOMPARE(c.referenceTemperature, 30.0f);
    QCOMPARE(std::memcmp(c.offset, before.offset, sizeof(c.offset)), 0);
    QCOMPARE(std::memcmp(c.dark, before.dark, sizeof(c.dark)), 0);
    rec[1].count[77] = 5999.99f;
    QCOMPARE(CalcCalibRadiance(rec, 2, f.get(), &c), 0u);
    QCOMPARE(CalcCalibRadiance(rec, 3, f.get(), &c), 4u);
    QCOMPARE(CalcCalibRadiance(nullptr, 2, f.get(), &c), 4u);
    QCOMPARE(CalcCalibIrradiance(rec, 2, nullptr, &c), 4u);
}

void TestLxCalibPipeline::darkCalibrationFixture()
{
    auto f = NeutralFactory();
    tCALIBDATA a = NeutralCalib(*f), b = a;
    tAVGRAWDATA rec[2];
    std::memset(rec, 0, sizeof(rec));
    for (int i = 0; i < 128; ++i) {
        rec[0].count[i] = 1200.0f + i;
        rec[1].count[i] = 130.0f + 0.5f * i;
    }
    QCOMPARE(CalcCalibRadiance(rec, 2, f.get(), &a), 0u);
    QCOMPARE(CalcCalibRadiance_JIGU(rec, 2, f.get(), &b, 50000, 1600), 0u);
    for (int i = 0; i < 128; ++i) {
        QVERIFY(std::fabs(a.offset[i] - b.offset[i]) < 1e-3f);
        QVERIFY(std::fabs(a.dark[i] - b.dark[i]) < 1e-3f);
    }
    // Equal exposures leave the intercept undefined: refused, nothing written.
    tCALIBDATA c = NeutralCalib(*f);
    c.flags = 0;
    QCOMPARE(CalcCalibRadiance_JIGU(rec, 2, f.get(), &c, 1600, 1600), 4u);
    QCOMPARE(CalcCalibRadiance_JIGU(rec, 2, f.get(), &c, 0, 1600), 4u);
    QCOMPARE(c.flags, 0u);
}

void TestLxCalibPipeline::wavelengthCalibrationFindsShift_data()
{
    QTest::addColumn<float>("shift");
    QTest::addColumn<uint32_t>("code");
    QTest::newRow("none") << 0.0f << 0u;
    QTest::newRow("+1.5 nm") << 1.5f << 0u;
    QTest::newRow("-2.2 nm") << -2.2f << 0u;
    QTest::newRow("4.9 nm") << 4.9f << 0u;
    QTest::newRow("5.1 nm: beyond the limit") << 5.1f << 7u;
}

void TestLxCalibPipeline::wavelengthCalibrationFindsShift()
{
    QFETCH(float, shift);
    QFETCH(uint32_t, code);
    auto f = NeutralFactory();
    f->main.deconvolution = {kC0, kC1, kC2, 0.0f, kC4};
    tCALIBDATA c = NeutralCalib(*f);
    c.flags = CALIB_FLAG_DARK;
    c.wavelengthShift = 9.0f;
    tAVGRAWDATA rec[2];
    std::memset(rec, 0, sizeof(rec));
    for (int i = 0; i < 128; ++i) rec[0].count[i] = rec[1].count[i] = 150.0f;  // dark level
    for (int i = 0; i < 31; ++i) rec[1].count[i] += FirstOrder(i);
    // The measured second order sits `shift` nm away from the prediction.
    for (int k = 0; k < 48; ++k) rec[1].count[80 + k] += SecondOrder(k + shift / kPitch);

    QCOMPARE(CalcWavelengthShift(rec, 2, f.get(), &c), code);
    if (code == 0) {
        QVERIFY2(std::fabs(c.wavelengthShift - shift) < 0.02f, qPrintable(QString::number(c.wavelengthShift)));
        QCOMPARE(c.flags, CALIB_FLAG_DARK | CALIB_FLAG_WAVELENGTH);
        for (int i = 0; i < 128; i += 17)
            QCOMPARE(c.pixelWavelength[i], f->main.referenceWavelength[i] - c.wavelengthShift);
    } else {
        QCOMPARE(c.wavelengthShift, 0.0f);
        QCOMPARE(c.flags, CALIB_FLAG_DARK);
    }

    // The fixture variant stores only the shift.
    tCALIBDATA j = NeutralCalib(*f);
    j.flags = 0;
    j.pixelWavelength[5] = 1.0f;
    QCOMPARE(CalcWavelengthShift_JIGU(rec, f.get(), &j), code);
    QCOMPARE(j.flags, 0u);
    QCOMPARE(j.pixelWavelength[5], 1.0f);
    if (code == 0) QCOMPARE(j.wavelengthShift, c.wavelengthShift);
}

void TestLxCalibPipeline::wavelengthCalibrationWeakSignal()
{
    auto f = NeutralFactory();
    f->main.deconvolution = {kC0, kC1, kC2, 0.0f, kC4};
    tCALIBDATA c = NeutralCalib(*f);
    c.wavelengthShift = 0.25f;
    tAVGRAWDATA rec[2];
    std::memset(rec, 0, sizeof(rec));
    const float scale = 2999.9f / 10000.0f;
    for (int i = 0; i < 31; ++i) rec[1].count[i] = FirstOrder(i) * scale;
    for (int k = 0; k < 48; ++k) rec[1].count[80 + k] = SecondOrder(k + 1.0f / kPitch) * scale;
    QCOMPARE(CalcWavelengthShift(rec, 2, f.get(), &c), 27u);
    QCOMPARE(c.wavelengthShift, 0.25f);
    QCOMPARE(c.flags & CALIB_FLAG_WAVELENGTH, 0u);
    // The fixture variant does not check the signal level.
    QCOMPARE(CalcWavelengthShift_JIGU(rec, f.get(), &c), 0u);
    QVERIFY(std::fabs(c.wavelengthShift - 1.0f) < 0.02f);
    QCOMPARE(CalcWavelengthShift(rec, 1, f.get(), &c), 4u);
    QCOMPARE(CalcWavelengthShift_JIGU(rec, nullptr, &c), 4u);
}

void TestLxCalibPipeline::reCorrectWavelength()
{
    float wl[128], values[36], out[128];
    for (int i = 0; i < 128; ++i) wl[i] = 330.0f + kPitch * i;
    for (int i = 0; i < 36; ++i) values[i] = 5.0f + 0.01f * (380 + 10 * i);
    QCOMPARE(Re_CorrectWavelength(wl, values, out), 1);
    for (int i = 0; i < 128; ++i) {
        const float expected = std::max(1.0f, 5.0f + 0.01f * wl[i]);  // lines are extrapolated exactly
        QVERIFY2(std::fabs(out[i] - expected) < 1e-3f, qPrintable(QString("%1: %2").arg(i).arg(out[i])));
    }
    for (float& v : values) v = -3.0f;
    QCOMPARE(Re_CorrectWavelength(wl, values, out), 1);
    for (float v : out) QCOMPARE(v, 1.0f);
    QCOMPARE(Re_CorrectWavelength(nullptr, values, out), 0);
    float centre[128];
    QCOMPARE(GetCenterWaveLengthEx(centre, wl, 0, 0.5f, 0.25f), 1);
    QCOMPARE(centre[10], wl[10] - 0.75f);
    QCOMPARE(GetCenterWaveLengthEx(centre, wl, 1, 0.5f, 0.25f), 1);
    QCOMPARE(centre[10], wl[10]);
    QCOMPARE(GetCenterWaveLengthEx(centre, wl, 2, 0.5f, 0.25f), 0);
    QCOMPARE(GetCenterWaveLengthEx(nullptr, wl, 0, 0.5f, 0.25f), 0);
}

void TestLxCalibPipeline::unsupported()
{
    QCOMPARE(CalcZero(), 31u);
    QCOMPARE(CalcCalibRef(), 31u);
    QCOMPARE(CalcPreRadianceFactor(), 31u);
    QCOMPARE(CalcPatchSearch(), 31u);
}

QTEST_APPLESS_MAIN(TestLxCalibPipeline)
#include "tst_lxcalib_pipeline.moc"
