// Colour calculation of the simulated VR-8: every output kind against liblxcolor itself, the measurement
// conditions on a fluorescent sample, the user illuminant, options and bad input.  No connection is made:
// the program calculates stored measurements without an instrument.
#include "SpectralBlock.h"
#include "VR8SDKSimulator.h"

#include <lxcolor.h>

#include <QtTest>

#include <array>
#include <cmath>
#include <vector>

namespace {

using Block = std::array<float, VR8_BLOCK_VALUES>;
using Reflectance = std::array<float, 36>;

// A smooth orange-ish reflectance.
Reflectance SampleReflectance()
{
    Reflectance r{};
    for (int i = 0; i < 36; ++i) {
        const double nm = 380.0 + 10.0 * i;
        // A logistic step from 0.05 up to 0.80 with its middle at 580 nm: there, at index 20, the
        // value is 0.05 + 0.75 / 2 = 0.425. Index 35 is 730 nm, the last band.
        r[size_t(i)] = float(0.05 + 0.75 / (1.0 + std::exp(-(nm - 580.0) / 18.0)));
    }
    return r;
}

// Turns 36 reflectances into the block form of a measurement. With the default brightener of 0 the
// block is left without fluorescence, which the tests use as the sample that measures the same
// under every condition.
Block BlockOf(const Reflectance& r, float brightener = 0.0f)
{
    Block b{};
    SpectralBlockFromReflectance36(b.data(), r.data(), SPECTRAL_SOURCE_VR8);
    if (brightener > 0.0f)
        SpectralBlockSetBrightener(b.data(), brightener);
    return b;
}

// Sets the four options in the order of their numbers, 0 to 3. They are state of the simulator and
// hold for the later calls of Calculate and VR8_GetData, so a test must set them again before it
// expects another output. A failed QCOMPARE here leaves only this helper; the calling test runs
// on.
void SetOptions(unsigned condition, unsigned illuminant, unsigned observer, unsigned output)
{
    const unsigned values[4] = {condition, illuminant, observer, output};
    for (unsigned option = 0; option < 4; ++option)
        QCOMPARE(VR8_SetOption(&option, &values[option]), 0);
}

// The size of the input tells the library what it is given: 152 values are a block, 36 are
// reflectances. `n` goes in as the capacity and comes back as the number of values written. On an
// error the vector returned is empty, so a caller that passes no `result` should check the size
// before it reads values.
std::vector<float> Calculate(const float* in, unsigned inCount, unsigned outCapacity = 152, int* result = nullptr)
{
    std::vector<float> out(outCapacity, -1.0f);
    unsigned n = outCapacity;
    const int r = VR8_CalculateData(out.data(), &n, in, &inCount);
    if (result)
        *result = r;
    out.resize(r == 0 ? n : 0);
    return out;
}

// Finds the spectrum by its identifier, not by its place in the table. The pointer leads into
// liblxcolor's own table and must not be freed; it is null when the table or the code is missing.
const float* TableSpectrum(unsigned code)
{
    const tILLUMINANT* table = nullptr;
    int count = 0;
    if (GetIlluminantTable(&table, &count) != 0)
        return nullptr;
    for (int i = 0; i < count; ++i)
        if (table[i].identifier == code)
            return table[i].value;
    return nullptr;
}

// The plain Euclidean distance of two L*a*b* triples (CIE 1976), not the CIEDE2000 formula tested
// at the end. Both vectors must hold at least three values.
float DeltaE(const std::vector<float>& a, const std::vector<float>& b)
{
    return float(std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2])));
}

} // namespace

class tst_VR8SDKColour : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function and every data row, so options, a registered illuminant or
    // call counts from one row do not decide the result of the next.
    void init() { VR8Sim_Reset(); }
    void matchesLiblxcolor_data();
    void matchesLiblxcolor();
    void conditionsOfFluorescentSample();
    void getDataUsesTheOptions();
    void userIlluminant();
    void options_data();
    void options();
    void badInput_data();
    void badInput();
    void deltaE2000_data();
    void deltaE2000();
};

void tst_VR8SDKColour::matchesLiblxcolor_data()
{
    QTest::addColumn<unsigned>("output");
    QTest::addColumn<unsigned>("condition");
    QTest::addColumn<unsigned>("illuminant");
    QTest::addColumn<unsigned>("observer");
    QTest::addColumn<unsigned>("lxIlluminant"); // the illuminant liblxcolor must use
    // Illuminant 16 means automatic. In these rows it resolves to D50 for M0, M1 and M2, and to C
    // when the condition itself is C.
    QTest::newRow("L*a*b*, M1, auto -> D50") << 0u << 2u << 16u << 0u << 2u;
    QTest::newRow("L*a*b*, M0, auto -> D50") << 0u << 0u << 16u << 0u << 2u;
    QTest::newRow("L*a*b*, M2, auto -> D50") << 0u << 15u << 16u << 0u << 2u;
    QTest::newRow("L*a*b*, C, auto -> C") << 0u << 1u << 16u << 0u << 1u;
    QTest::newRow("L*a*b*, D65, 10 degrees") << 0u << 3u << 3u << 1u << 3u;
    QTest::newRow("L*a*b*, F11") << 0u << 12u << 12u << 0u << 12u;
    // The one row where the two libraries number an illuminant differently: 15 in the SDK is 160
    // in liblxcolor.
    QTest::newRow("L*a*b*, UV-cut illuminant") << 0u << 2u << 15u << 0u << 160u;
    QTest::newRow("L*C*h, ID65") << 1u << 5u << 5u << 0u << 5u;
    QTest::newRow("XYZ, A, 10 degrees") << 2u << 0u << 0u << 1u << 0u;
    QTest::newRow("XYZ, D65 under M1") << 2u << 2u << 3u << 0u << 3u;
    // Outputs 3 to 7 are the five density statuses, 0 to 4 in liblxcolor. A density takes no
    // illuminant, so the last column is not read for these rows, nor for the reflectance row
    // below.
    for (unsigned status = 0; status < 5; ++status)
        QTest::newRow(qPrintable(QStringLiteral("density status %1").arg(status))) << 3u + status << 2u << 16u << 0u << 0u;
    QTest::newRow("reflectance") << 11u << 2u << 16u << 0u << 0u;
}

void tst_VR8SDKColour::matchesLiblxcolor()
{
    QFETCH(unsigned, output);
    QFETCH(unsigned, condition);
    QFETCH(unsigned, illuminant);
    QFETCH(unsigned, observer);
    QFETCH(unsigned, lxIlluminant);
    const Reflectance r = SampleReflectance();
    const Block block = BlockOf(r);

    std::vector<float> expected;
    // The expected values come straight from liblxcolor, by output code: 0 to 2 are colour
    // triples, 3 to 7 densities, and anything else in the data is the 36 reflectances unchanged.
    if (output <= 2) {
        tCOLOR c{output, observer, lxIlluminant, {}};
        QCOMPARE(SpectrumToColor(r.data(), 36, &c), 0);
        expected.assign(c.values, c.values + 3);
    } else if (output <= 7) {
        tDENSITY d{};
        QCOMPARE(SpectrumToDensity(r.data(), 36, &d, static_cast<eDENSITYSTATUS>(output - 3)), 0);
        // Four values, and their order is part of what is tested: red, green, blue, then visual.
        expected = {d.red, d.green, d.blue, d.visual};
    } else {
        expected.assign(r.begin(), r.end());
    }

    SetOptions(condition, illuminant, observer, output);
    // From the block, and from the 36 reflectance values: a sample without fluorescence measures the same
    // under every condition.
    const std::vector<float> fromBlock = Calculate(block.data(), 152);
    const std::vector<float> fromReflectance = Calculate(r.data(), 36);
    // The sizes are compared first because a failed calculation gives an empty vector, and the
    // loop below would read past its end.
    QCOMPARE(fromBlock.size(), expected.size());
    QCOMPARE(fromReflectance.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        QCOMPARE(fromBlock[i], expected[i]);
        QCOMPARE(fromReflectance[i], expected[i]);
    }
    // The calculation must work from stored values alone, so the whole run may not have connected
    // to an instrument.
    QCOMPARE(VR8Sim_CallCount("VR8_Connect"), 0u);
}

void tst_VR8SDKColour::conditionsOfFluorescentSample()
{
    // A white paper with optical brightener and the same paper without.
    Reflectance white{};
    // A flat spectrum makes the fluorescence easy to read: whatever lies above 0.88 in a result
    // was added by the brightener.
    white.fill(0.88f);
    const Block brightened = BlockOf(white, 0.2f);
    const Block plain = BlockOf(white);
    auto reflectanceUnder = [](const Block& b, unsigned condition) {
        // Illuminant 16 is automatic and observer 0 is 2 degrees; only the measurement condition
        // differs between the calls.
        SetOptions(condition, 16, 0, VR8_OUTPUT_REFLECTANCE);
        return Calculate(b.data(), 152);
    };
    auto labUnder = [](const Block& b, unsigned condition) {
        SetOptions(condition, 16, 0, VR8_OUTPUT_LAB); // all three judged under D50
        return Calculate(b.data(), 152);
    };
    const auto m0 = reflectanceUnder(brightened, 0), m1 = reflectanceUnder(brightened, 2),
               m2 = reflectanceUnder(brightened, 15);
    // Bands are 10 nm apart from 380 nm: 380 + 6 x 10 = 440, in the blue where the brightener
    // emits, and 380 + 27 x 10 = 650, in the red where it does not.
    const size_t at440 = 6, at650 = 27;
    // More UV, more fluorescence: M1 (D50) > M0 (A) > M2 (UV cut), which is nearly the paper alone.
    QVERIFY2(m1[at440] > m0[at440] + 0.005f, qPrintable(QString("%1 %2").arg(m1[at440]).arg(m0[at440])));
    QVERIFY(m0[at440] > m2[at440]);
    QVERIFY(m1[at440] - 0.88f > 0.03f && m1[at440] - 0.88f < 0.12f); // a typical coated paper
    QVERIFY(m2[at440] - 0.88f < 0.01f);
    // The brightener emits blue only.
    QCOMPARE(m0[at650], 0.88f);
    QCOMPARE(m1[at650], 0.88f);
    QCOMPARE(m2[at650], 0.88f);
    // Under D50 the paper looks bluer measured with M1 than with M2.
    const auto labM1 = labUnder(brightened, 2), labM2 = labUnder(brightened, 15);
    // Index 2 is b*, and a lower b* is bluer. The margin of 2 keeps a mere rounding difference
    // from passing.
    QVERIFY(labM1[2] < labM2[2] - 2.0f);
    // Without brightener the conditions agree.
    const auto p0 = labUnder(plain, 0), p1 = labUnder(plain, 2), p2 = labUnder(plain, 15);
    QVERIFY(DeltaE(p0, p1) < 1e-4f && DeltaE(p1, p2) < 1e-4f);
}

void tst_VR8SDKColour::getDataUsesTheOptions()
{
    // A measured patch read as XYZ under D65 equals the calculation of its block under the same options.
    VR8Sim_Reset();
    const Block block = BlockOf(SampleReflectance(), 0.1f);
    // The smallest chart that can be measured: one area of one row and one column, with a single
    // patch, to match the single block given to the sheet.
    tVR8_ChartCoordinate layout{};
    layout.Width = 10000;
    layout.Height = 10000;
    layout.AreaCount = 1;
    layout.PatchCount = 1;
    layout.AreaLayout[0] = tVR8_AreaLayout{1, 1, 1};
    layout.AreaCoordinate[0].PatchWidth = 500;
    layout.AreaCoordinate[0].PatchHeight = 500;
    VR8Sim_Sheet* sheet = VR8Sim_SheetCreate();
    VR8Sim_SheetSetLayout(sheet, &layout, nullptr, 0);
    VR8Sim_SheetSetBlocks(sheet, block.data(), 1);
    VR8Sim_FeedSheet(sheet);
    // The sheet is freed before the capture, so the steps below rely on the feed keeping its own
    // hold on the content.
    VR8Sim_SheetFree(sheet);
    VR8_RegisterDeviceEventHandler([](VR8_eSDKStatus, unsigned, unsigned, unsigned) {});
    tVR8_DeviceData device{};
    device.ConnectionType = VR8_CONNECTION_USB;
    qstrncpy(device.Port, "vr8sim0", 32);
    QCOMPARE(VR8_Connect(&device, "t"), 0);
    // The order matters: capture, then recognition, which finds the areas, then measurement of one
    // area from area 0, and only then is there data to read.
    QCOMPARE(VR8_StartCapture(), 0);
    const unsigned mode = VR8_RECOG_AUTO, area = 0, one = 1;
    QCOMPARE(VR8_StartPatchRecognition(&mode, nullptr, nullptr, nullptr, nullptr), 0);
    QCOMPARE(VR8_StartMeasurement2(&area, &one), 0);
    // The options are set after the measurement. The patch is therefore stored as a spectrum and
    // turned into XYZ when it is read, not when it is measured.
    SetOptions(3, 3, 0, VR8_OUTPUT_XYZ);
    float xyz[3];
    unsigned n = 3;
    tVR8_PatchPosition position{}, request{0, 0xFFFFFFFFu, 0xFFFFFFFFu};
    QCOMPARE(VR8_GetData(&position, xyz, &n, &request), 0);
    QCOMPARE(n, 3u);
    // Uses the options still in force from the read above, so both results come from the same
    // condition, illuminant, observer and output.
    const auto expected = Calculate(block.data(), 152);
    QCOMPARE(xyz[0], expected[0]);
    QCOMPARE(xyz[1], expected[1]);
    QCOMPARE(xyz[2], expected[2]);
    VR8_Disconnect();
    // The handler is removed after the disconnect so that the tests that follow start without it.
    VR8_RegisterDeviceEventHandler(nullptr);
}

void tst_VR8SDKColour::userIlluminant()
{
    const Reflectance r = SampleReflectance();
    const Block block = BlockOf(r, 0.2f);
    int result = 0;
    // Nothing has been registered since init(), so the user illuminant must be refused both as the
    // illuminant to judge under and, below, as the measurement condition.
    SetOptions(2, VR8_ILLUMINANT_USER, 0, VR8_OUTPUT_LAB);
    Calculate(block.data(), 152, 3, &result);
    QCOMPARE(result, int(VR8_ERR_NO_USER_ILLUMINANT));
    SetOptions(VR8_ILLUMINANT_USER, 16, 0, VR8_OUTPUT_LAB);
    Calculate(block.data(), 152, 3, &result);
    QCOMPARE(result, int(VR8_ERR_NO_USER_ILLUMINANT));

    // 97 values at 5 nm steps from 300 nm, so index 20 is 400 nm and the last one 780 nm. An
    // all-zero spectrum has no power to normalise by; one negative value or one NaN is enough to
    // refuse the rest.
    std::array<float, 97> bad{};
    QCOMPARE(VR8_RegisterUserIlluminant(bad.data()), int(VR8_ERR_ARGUMENT)); // no power
    bad[10] = -1.0f;
    QCOMPARE(VR8_RegisterUserIlluminant(bad.data()), int(VR8_ERR_ARGUMENT));
    bad[10] = NAN;
    QCOMPARE(VR8_RegisterUserIlluminant(bad.data()), int(VR8_ERR_ARGUMENT));

    // Registered as a user illuminant, D65 gives the colours of the built-in D65 within the difference of
    // integrating at 1 nm (linear between the 10 nm
    // reflectances) against the 10 nm weighting table, below 0.5 for this steep sample.
    const float* d65 = TableSpectrum(ILLUMINANT_D65);
    QVERIFY(d65);
    QCOMPARE(VR8_RegisterUserIlluminant(d65), 0);
    for (unsigned observer : {0u, 1u}) {
        // The condition stays D65 in both calculations, so the fluorescence is the same and the
        // difference comes from the illuminant alone.
        SetOptions(3, 3, observer, VR8_OUTPUT_LAB);
        const auto builtIn = Calculate(block.data(), 152);
        SetOptions(3, VR8_ILLUMINANT_USER, observer, VR8_OUTPUT_LAB);
        const auto user = Calculate(block.data(), 152);
        QVERIFY2(DeltaE(builtIn, user) < 0.5f, qPrintable(QString::number(DeltaE(builtIn, user))));
        // As the measurement condition too: the same light, the same fluorescence.
        SetOptions(VR8_ILLUMINANT_USER, 3, observer, VR8_OUTPUT_LAB);
        QVERIFY(DeltaE(builtIn, Calculate(block.data(), 152)) < 1e-3f);
        SetOptions(3, VR8_ILLUMINANT_USER, observer, VR8_OUTPUT_LCH);
        const auto lch = Calculate(block.data(), 152);
        QCOMPARE(lch[0], user[0]);
        // L*C*h is the same colour in polar form: L* is unchanged and C* is the length of (a*,
        // b*).
        QVERIFY(std::fabs(lch[1] - std::hypot(user[1], user[2])) < 1e-3f);
    }
    // A perfect white under the user illuminant has Y = 100.
    Reflectance one{};
    one.fill(1.0f);
    // The Y of 100 shows that the registered spectrum is scaled by its own power, so its absolute
    // level does not matter.
    SetOptions(3, VR8_ILLUMINANT_USER, 0, VR8_OUTPUT_XYZ);
    const auto xyz = Calculate(one.data(), 36);
    QVERIFY(std::fabs(xyz[1] - 100.0f) < 1e-3f);

    // A user illuminant without UV: the brightener stays dark under it.
    std::array<float, 97> noUv{};
    for (int i = 0; i < 97; ++i)
        noUv[size_t(i)] = i < 20 ? 0.0f : 100.0f; // nothing below 400 nm
    // This replaces the D65 registered above; the block is the same brightened sample.
    QCOMPARE(VR8_RegisterUserIlluminant(noUv.data()), 0);
    SetOptions(VR8_ILLUMINANT_USER, 16, 0, VR8_OUTPUT_REFLECTANCE);
    const auto beta = Calculate(block.data(), 152);
    SetOptions(2, 16, 0, VR8_OUTPUT_REFLECTANCE);
    const auto m1 = Calculate(block.data(), 152);
    // Index 6 is 440 nm, where the brightener emits. Without UV to excite it the value must lie
    // clearly below M1.
    QVERIFY(beta[6] < m1[6] - 0.02f);
}

void tst_VR8SDKColour::options_data()
{
    QTest::addColumn<unsigned>("option");
    QTest::addColumn<unsigned>("value");
    QTest::addColumn<int>("result");
    QTest::newRow("condition M2") << 0u << 15u << 0;
    // The same number can be good for one option and bad for another: 16 is refused as a condition
    // but is the automatic choice as an illuminant, where 17 is the first one refused.
    QTest::newRow("condition beyond the table") << 0u << 16u << int(VR8_ERR_OPTION);
    QTest::newRow("illuminant auto") << 1u << 16u << 0;
    QTest::newRow("illuminant beyond") << 1u << 17u << int(VR8_ERR_OPTION);
    QTest::newRow("observer 10") << 2u << 1u << 0;
    QTest::newRow("observer 2 (a lookup miss)") << 2u << 2u << int(VR8_ERR_OPTION);
    QTest::newRow("output DIN") << 3u << 7u << 0;
    // The output codes have gaps: 7 is the last density, 8 is refused, yet 11 (reflectance) and 12
    // (block) are accepted.
    QTest::newRow("output 8") << 3u << 8u << int(VR8_ERR_OPTION);
    QTest::newRow("output 15 (a lookup miss)") << 3u << 15u << int(VR8_ERR_OPTION);
    QTest::newRow("output block") << 3u << 12u << 0;
    QTest::newRow("option 4") << 4u << 0u << int(VR8_ERR_OPTION);
}

void tst_VR8SDKColour::options()
{
    QFETCH(unsigned, option);
    QFETCH(unsigned, value);
    QFETCH(int, result);
    QCOMPARE(VR8_SetOption(&option, &value), result);
    QCOMPARE(VR8_SetOption(nullptr, &value), int(VR8_ERR_ARGUMENT));
}

// `kind` picks the single defect that badInput() puts into an otherwise good call; 6 leaves the
// call good.
void tst_VR8SDKColour::badInput_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<unsigned>("output");
    QTest::addColumn<int>("result");
    QTest::newRow("not measured") << 0 << 0u << int(VR8_ERR_CALCULATION);
    QTest::newRow("another layout") << 1 << 0u << int(VR8_ERR_CALCULATION);
    QTest::newRow("not a number") << 2 << 0u << int(VR8_ERR_CALCULATION);
    QTest::newRow("wrong count") << 3 << 0u << int(VR8_ERR_ARGUMENT);
    QTest::newRow("output too small") << 4 << 11u << int(VR8_ERR_BUFFER_TOO_SMALL);
    QTest::newRow("block from reflectance") << 5 << 12u << int(VR8_ERR_OPTION);
    QTest::newRow("block copied") << 6 << 12u << 0;
}

void tst_VR8SDKColour::badInput()
{
    QFETCH(int, kind);
    QFETCH(unsigned, output);
    QFETCH(int, result);
    Block block = BlockOf(SampleReflectance());
    unsigned inCount = 152, outCount = 152;
    if (kind == 0)
        block.fill(0.0f);
    if (kind == 1)
        block[SPECTRAL_BLOCK_TAG] = 2.0f;
    if (kind == 2)
        block[SPECTRAL_BLOCK_REFLECTANCE + 3] = NAN;
    if (kind == 3)
        inCount = 100;
    if (kind == 4)
        outCount = 35;
    // The same buffer is now announced as 36 reflectances. A block cannot be made from those, so
    // output 12 is refused with the code for a bad option, not for a bad argument.
    if (kind == 5)
        inCount = 36;
    SetOptions(2, 16, 0, output);
    // The marker -7 is no possible reflectance here, so a refused call that still wrote to the
    // first value would show.
    std::vector<float> out(152, -7.0f);
    QCOMPARE(VR8_CalculateData(out.data(), &outCount, block.data(), &inCount), result);
    if (result == 0) {
        QCOMPARE(outCount, 152u);
        QVERIFY(std::equal(block.begin(), block.end(), out.begin()));
    } else {
        QCOMPARE(out[0], -7.0f); // nothing written
    }
}

void tst_VR8SDKColour::deltaE2000_data()
{
    // Sharma, Wu and Dalal, "The CIEDE2000 color-difference formula", test data (4 decimals).
    QTest::addColumn<QVector<float>>("pair");
    QTest::addColumn<float>("expected");
    QTest::newRow("1") << QVector<float>{50.0f, 2.6772f, -79.7751f, 50.0f, 0.0f, -82.7485f} << 2.0425f;
    QTest::newRow("7") << QVector<float>{50.0f, 0.0f, 0.0f, 50.0f, -1.0f, 2.0f} << 2.3669f;
    QTest::newRow("13") << QVector<float>{50.0f, 2.5f, 0.0f, 56.0f, -27.0f, -3.0f} << 31.9030f;
    QTest::newRow("14") << QVector<float>{50.0f, 2.5f, 0.0f, 58.0f, 24.0f, 15.0f} << 19.4535f;
    QTest::newRow("identical") << QVector<float>{60.0f, 10.0f, -10.0f, 60.0f, 10.0f, -10.0f} << 0.0f;
    // The whole of Table 1 of the same paper (its 34 pairs, published to 4 decimals).
    QTest::newRow("pair 01") << QVector<float>{50.0000f, 2.6772f, -79.7751f, 50.0000f, 0.0000f, -82.7485f} << 2.0425f;
    QTest::newRow("pair 02") << QVector<float>{50.0000f, 3.1571f, -77.2803f, 50.0000f, 0.0000f, -82.7485f} << 2.8615f;
    QTest::newRow("pair 03") << QVector<float>{50.0000f, 2.8361f, -74.0200f, 50.0000f, 0.0000f, -82.7485f} << 3.4412f;
    QTest::newRow("pair 04") << QVector<float>{50.0000f, -1.3802f, -84.2814f, 50.0000f, 0.0000f, -82.7485f} << 1.0000f;
    QTest::newRow("pair 05") << QVector<float>{50.0000f, -1.1848f, -84.8006f, 50.0000f, 0.0000f, -82.7485f} << 1.0000f;
    QTest::newRow("pair 06") << QVector<float>{50.0000f, -0.9009f, -85.5211f, 50.0000f, 0.0000f, -82.7485f} << 1.0000f;
    QTest::newRow("pair 07") << QVector<float>{50.0000f, 0.0000f, 0.0000f, 50.0000f, -1.0000f, 2.0000f} << 2.3669f;
    QTest::newRow("pair 08") << QVector<float>{50.0000f, -1.0000f, 2.0000f, 50.0000f, 0.0000f, 0.0000f} << 2.3669f;
    // Pairs 09 to 12 differ only in the last digit of one b*. As it passes 0.0010 the hue
    // difference crosses 180 degrees and changes sign, and the result jumps from 7.1792 to 7.2195.
    // Pairs 13 to 15 cross the same border near the b* axis.
    QTest::newRow("pair 09") << QVector<float>{50.0000f, 2.4900f, -0.0010f, 50.0000f, -2.4900f, 0.0009f} << 7.1792f;
    QTest::newRow("pair 10") << QVector<float>{50.0000f, 2.4900f, -0.0010f, 50.0000f, -2.4900f, 0.0010f} << 7.1792f;
    QTest::newRow("pair 11") << QVector<float>{50.0000f, 2.4900f, -0.0010f, 50.0000f, -2.4900f, 0.0011f} << 7.2195f;
    QTest::newRow("pair 12") << QVector<float>{50.0000f, 2.4900f, -0.0010f, 50.0000f, -2.4900f, 0.0012f} << 7.2195f;
    QTest::newRow("pair 13") << QVector<float>{50.0000f, -0.0010f, 2.4900f, 50.0000f, 0.0009f, -2.4900f} << 4.8045f;
    QTest::newRow("pair 14") << QVector<float>{50.0000f, -0.0010f, 2.4900f, 50.0000f, 0.0010f, -2.4900f} << 4.8045f;
    QTest::newRow("pair 15") << QVector<float>{50.0000f, -0.0010f, 2.4900f, 50.0000f, 0.0011f, -2.4900f} << 4.7461f;
    QTest::newRow("pair 16") << QVector<float>{50.0000f, 2.5000f, 0.0000f, 50.0000f, 0.0000f, -2.5000f} << 4.3065f;
    QTest::newRow("pair 17") << QVector<float>{50.0000f, 2.5000f, 0.0000f, 73.0000f, 25.0000f, -18.0000f} << 27.1492f;
    QTest::newRow("pair 18") << QVector<float>{50.0000f, 2.5000f, 0.0000f, 61.0000f, -5.0000f, 29.0000f} << 22.8977f;
    QTest::newRow("pair 19") << QVector<float>{50.0000f, 2.5000f, 0.0000f, 56.0000f, -27.0000f, -3.0000f} << 31.9030f;
    QTest::newRow("pair 20") << QVector<float>{50.0000f, 2.5000f, 0.0000f, 58.0000f, 24.0000f, 15.0000f} << 19.4535f;
    QTest::newRow("pair 21") << QVector<float>{50.0000f, 2.5000f, 0.0000f, 50.0000f, 3.1736f, 0.5854f} << 1.0000f;
    QTest::newRow("pair 22") << QVector<float>{50.0000f, 2.5000f, 0.0000f, 50.0000f, 3.2972f, 0.0000f} << 1.0000f;
    QTest::newRow("pair 23") << QVector<float>{50.0000f, 2.5000f, 0.0000f, 50.0000f, 1.8634f, 0.5757f} << 1.0000f;
    QTest::newRow("pair 24") << QVector<float>{50.0000f, 2.5000f, 0.0000f, 50.0000f, 3.2592f, 0.3350f} << 1.0000f;
    QTest::newRow("pair 25") << QVector<float>{60.2574f, -34.0099f, 36.2677f, 60.4626f, -34.1751f, 39.4387f} << 1.2644f;
    QTest::newRow("pair 26") << QVector<float>{63.0109f, -31.0961f, -5.8663f, 62.8187f, -29.7946f, -4.0864f} << 1.2630f;
    QTest::newRow("pair 27") << QVector<float>{61.2901f, 3.7196f, -5.3901f, 61.4292f, 2.2480f, -4.9620f} << 1.8731f;
    QTest::newRow("pair 28") << QVector<float>{35.0831f, -44.1164f, 3.7933f, 35.0232f, -40.0716f, 1.5901f} << 1.8645f;
    QTest::newRow("pair 29") << QVector<float>{22.7233f, 20.0904f, -46.6940f, 23.0331f, 14.9730f, -42.5619f} << 2.0373f;
    QTest::newRow("pair 30") << QVector<float>{36.4612f, 47.8580f, 18.3852f, 36.2715f, 50.5065f, 21.2231f} << 1.4146f;
    QTest::newRow("pair 31") << QVector<float>{90.8027f, -2.0831f, 1.4410f, 91.1528f, -1.6435f, 0.0447f} << 1.4441f;
    QTest::newRow("pair 32") << QVector<float>{90.9257f, -0.5406f, -0.9208f, 88.6381f, -0.8985f, -0.7239f} << 1.5381f;
    QTest::newRow("pair 33") << QVector<float>{6.7747f, -0.2908f, -2.4247f, 5.8714f, -0.0985f, -2.2286f} << 0.6377f;
    QTest::newRow("pair 34") << QVector<float>{2.0776f, 0.0795f, -1.1350f, 0.9033f, -0.0636f, -0.5514f} << 0.9082f;
}

void tst_VR8SDKColour::deltaE2000()
{
    QFETCH(QVector<float>, pair);
    QFETCH(float, expected);
    const QVector<float> before = pair;
    float dE = -1.0f;
    QCOMPARE(JIG_CalculateDeltaE2000(&dE, pair.constData(), pair.constData() + 3), 0);
    // The published values are rounded to 4 decimals, which alone allows an error of 0.00005; the
    // limit leaves as much again for float arithmetic.
    QVERIFY2(std::fabs(dE - expected) < 1e-4f, qPrintable(QString::number(dE, 'f', 5)));
    QCOMPARE(pair, before); // the triples stay as they were
    QCOMPARE(JIG_CalculateDeltaE2000(nullptr, pair.constData(), pair.constData() + 3), int(VR8_ERR_ARGUMENT));
}

QTEST_GUILESS_MAIN(tst_VR8SDKColour)
#include "tst_VR8SDKColour.moc"
