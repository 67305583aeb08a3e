// The simulated handheld behind libvxAPI, driven through its C interface and its hooks.
#include "SpectralBlock.h"
#include "vxAPI.h"
#include "vxAPISimulator.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <array>
#include <vector>

namespace {

using Block = std::array<float, DI_BLOCK_VALUES>;

// A block with the same reflectance in every band, built by the shared conversion so that its
// layout and source stamp are the ones the instrument expects.
Block FlatBlock(float reflectance, SpectralBlockSource source = SPECTRAL_SOURCE_VR6)
{
    float values[SPECTRAL_BLOCK_REFLECTANCE_36];
    std::fill(std::begin(values), std::end(values), reflectance);
    Block block{};
    SpectralBlockFromReflectance36(block.data(), values, source);
    return block;
}

// An open instrument in PC mode.
DIHANDLE OpenRemote(unsigned model = DI_MODEL_VR6)
{
    VXSim_Plug(model, 4242);
    DIHANDLE handle = nullptr;
    // The QtTest macros leave a function without a value, so they cannot be used in one that
    // returns a handle. Trouble is reported as nullptr, and each caller checks for it with
    // QVERIFY.
    if (DIEnumDevice(&handle) != DI_OK)
        return nullptr;
    const int on = 1;
    if (DISetProperty(handle, DI_PROPERTY_PC_MODE, &on) != DI_OK)
        return nullptr;
    return handle;
}

// Mode 1 is the strip scan; in the mode a fresh instrument starts with, DIDoMeasurement reads a
// single spot. The address of the parameter is enough, since it lives until the call returns.
int SetMode(DIHANDLE handle, int mode)
{
    return DISetProperty(handle, DI_PROPERTY_MODE, &mode);
}

// The file closes when `file` goes out of scope, so the line is on disk before the next interface
// call looks for it. The newline matters: a line without its end is not yet taken as a command. A
// failed QVERIFY leaves only this helper, and the calling test runs on.
void AppendLine(const QString& path, const QByteArray& line)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::Append));
    file.write(line + '\n');
}

} // namespace

// Qt Test runs the private slots as test functions and calls a slot ending in _data first to fill
// the rows of its namesake. The tests share one instrument for the whole process, so each must
// plug in what it needs after init() has cleared it.
class TestVxApi : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void nullHandleIsRefusedByEveryCall();
    void enumerateWithoutInstrument();
    void deviceInformation_data();
    void deviceInformation();
    void secondOpenIsBusyUntilClosed();
    void closedHandleIsUnknown();
    void properties_data();
    void properties();
    void buttonAndMeasurementNeedPcMode();
    void buttonLevelAndClick();
    void scannedStripDeliversItsSamplesOnce();
    void spotReadingOfThePatchUnderTheAperture();
    void demoStripHasPaperAtBothEnds();
    void colourOfAWhiteUnderD50();
    void colourFollowsTheMeasurementCondition();
    void unplugWhileOpen();
    void scriptedFailures();
    void failedSample();
    void userIlluminant();
    void controlFileCommands();
    void controlFileThatShrinksIsReadAgain();
};

// Runs before each test function and before each row of a data-driven one, so no handle, strip,
// scripted failure or control file is meant to carry over from the test before.
void TestVxApi::init()
{
    VXSim_Reset();
}

void TestVxApi::nullHandleIsRefusedByEveryCall()
{
    // An instrument is attached, so the refusals below come from the handle and not from a missing
    // device.
    VXSim_Plug(DI_MODEL_VR3, 1);
    int value = 1;
    uint32_t status[2] = {7, 7};
    DI_DEVINFO info{};
    float block[DI_BLOCK_VALUES] = {};
    float xyz[3] = {};
    float spd[DI_ILLUMINANT_VALUES] = {};
    QCOMPARE(DISetProperty(nullptr, DI_PROPERTY_PC_MODE, &value), int(DI_ERR_HANDLE));
    QCOMPARE(DIGetProperty(nullptr, DI_PROPERTY_PC_MODE, &value), int(DI_ERR_HANDLE));
    QCOMPARE(DIGetDevInfo(nullptr, &info), int(DI_ERR_HANDLE));
    QCOMPARE(DIGetButtonStatus(nullptr, status), int(DI_ERR_HANDLE));
    QCOMPARE(DIDoMeasurement(nullptr), int(DI_ERR_HANDLE));
    // This call returns a count, so its refusal is 0 and not an error code.
    QCOMPARE(DIGetNumSamples(nullptr), 0);
    QCOMPARE(DIGetPreRadianceFactor(nullptr, 0, block), int(DI_ERR_HANDLE));
    QCOMPARE(DIGetColor(nullptr, 0, xyz), int(DI_ERR_HANDLE));
    QCOMPARE(DIGetUserIlluminant(nullptr, spd), int(DI_ERR_HANDLE));
    QCOMPARE(DICloseDevice(nullptr), int(DI_ERR_HANDLE));
    // The argument here is the place to store a handle, not a handle, hence the different error.
    QCOMPARE(DIEnumDevice(nullptr), int(DI_ERR_ARGUMENT));
    // A handle that was never given out is refused the same way.
    QCOMPARE(DIDoMeasurement(reinterpret_cast<DIHANDLE>(&value)), int(DI_ERR_HANDLE));
    // The 7 put in at the start is still there: a refused call leaves the caller's buffer alone.
    QCOMPARE(status[0], 7u);
}

void TestVxApi::enumerateWithoutInstrument()
{
    // Starts as a non-null value, so the check for nullptr passes only if the failed call cleared
    // the handle.
    DIHANDLE handle = reinterpret_cast<DIHANDLE>(this);
    QCOMPARE(DIEnumDevice(&handle), int(DI_ERR_NO_DEVICE));
    QVERIFY(handle == nullptr);
}

void TestVxApi::deviceInformation_data()
{
    QTest::addColumn<unsigned>("model");
    QTest::addColumn<uint32_t>("serial");
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("VR-6") << unsigned(DI_MODEL_VR6) << uint32_t(60000001) << QByteArray("VR-6");
    QTest::newRow("VR-3") << unsigned(DI_MODEL_VR3) << uint32_t(30000002) << QByteArray("VR-3");
    // The largest 32-bit serial number, which would come back changed if it passed through a
    // signed or narrower type on the way.
    QTest::newRow("VR-3 WL") << unsigned(DI_MODEL_VR3WL) << uint32_t(4294967295u) << QByteArray("VR-3 WL");
    // A model number outside the known ones is still accepted by VXSim_Plug and gets the plain
    // name VR.
    QTest::newRow("a model the caller does not know") << 300u << uint32_t(1) << QByteArray("VR");
}

void TestVxApi::deviceInformation()
{
    QFETCH(unsigned, model);
    QFETCH(uint32_t, serial);
    QFETCH(QByteArray, name);
    QCOMPARE(VXSim_Plug(model, serial), 0);
    DIHANDLE handle = nullptr;
    QCOMPARE(DIEnumDevice(&handle), int(DI_OK));
    QVERIFY(handle != nullptr);

    // Read as raw bytes, as a caller that knows only the two offsets does.
    unsigned char raw[104] = {};
    // The buffer is all zero, so its size field is 0, which is accepted just like 104.
    QCOMPARE(DIGetDevInfo(handle, reinterpret_cast<DI_DEVINFO*>(raw)), int(DI_OK));
    uint32_t readSerial = 0, readModel = 0;
    // The serial number takes bytes 8 to 11 and the model number bytes 100 to 103, which ends the
    // record at 104. Moving a field in DI_DEVINFO breaks callers that read by offset. memcpy is
    // used because `raw` need not be aligned for a uint32_t.
    memcpy(&readSerial, raw + 8, 4);
    memcpy(&readModel, raw + 100, 4);
    QCOMPARE(readSerial, serial);
    QCOMPARE(readModel, model);
    // The name starts right after the serial number, at 8 + 4 = 12, and has to end in a NUL
    // because the QByteArray is built up to the first one.
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(raw) + 12), name);

    // A record whose size field is neither 0 nor 104 is refused untouched.
    DI_DEVINFO wrong{};
    wrong.StructSize = 52;
    QCOMPARE(DIGetDevInfo(handle, &wrong), int(DI_ERR_ARGUMENT));
    QCOMPARE(wrong.SerialNumber, 0u);
    // Model 0 is the one number refused here, with -1 as the failure value of the hook.
    QCOMPARE(VXSim_Plug(0, 1), -1);
}

// One instrument has one open handle at a time. The refused second open must not disturb the
// first, which is why `first` can still be closed afterwards.
void TestVxApi::secondOpenIsBusyUntilClosed()
{
    VXSim_Plug(DI_MODEL_VR6, 1);
    DIHANDLE first = nullptr, second = nullptr;
    QCOMPARE(DIEnumDevice(&first), int(DI_OK));
    QCOMPARE(DIEnumDevice(&second), int(DI_ERR_BUSY));
    QVERIFY(second == nullptr);
    QCOMPARE(DICloseDevice(first), int(DI_OK));
    QCOMPARE(DIEnumDevice(&second), int(DI_OK));
    // A handle value is not handed out again straight away, so a caller that kept the closed one
    // cannot reach the new session with it by accident.
    QVERIFY(second != first);
}

// Closing is not repeatable: the second close gets the same DI_ERR_HANDLE as any other call with
// the old handle.
void TestVxApi::closedHandleIsUnknown()
{
    DIHANDLE handle = OpenRemote();
    QVERIFY(handle);
    QCOMPARE(DICloseDevice(handle), int(DI_OK));
    int value = 0;
    QCOMPARE(DIGetProperty(handle, DI_PROPERTY_PC_MODE, &value), int(DI_ERR_HANDLE));
    QCOMPARE(DICloseDevice(handle), int(DI_ERR_HANDLE));
    QCOMPARE(VXSim_IsOpen(), 0);
}

// Each row gives a property number, a value to set and the expected result. The refused rows sit
// just outside the accepted ranges, such as illuminant 4 after 3 (D65) or an average of 0
// readings; 7 and 9 are the numbers on either side of PC mode, 8.
void TestVxApi::properties_data()
{
    QTest::addColumn<int>("property");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("result");
    QTest::newRow("scan mode") << 0 << 1 << int(DI_OK);
    QTest::newRow("mode 2") << 0 << 2 << int(DI_ERR_PROPERTY);
    QTest::newRow("illuminant D65") << 1 << 3 << int(DI_OK);
    QTest::newRow("illuminant 4") << 1 << 4 << int(DI_ERR_PROPERTY);
    QTest::newRow("observer 10") << 2 << 1 << int(DI_OK);
    QTest::newRow("density status I") << 3 << 3 << int(DI_OK);
    QTest::newRow("condition M2") << 4 << 2 << int(DI_OK);
    QTest::newRow("condition -1") << 4 << -1 << int(DI_ERR_PROPERTY);
    QTest::newRow("average 0") << 5 << 0 << int(DI_ERR_PROPERTY);
    QTest::newRow("average 2") << 5 << 2 << int(DI_OK);
    QTest::newRow("beep off") << 6 << 0 << int(DI_OK);
    QTest::newRow("property 7") << 7 << 0 << int(DI_ERR_PROPERTY);
    QTest::newRow("property 9") << 9 << 0 << int(DI_ERR_PROPERTY);
    QTest::newRow("PC mode on") << 8 << 1 << int(DI_OK);
}

void TestVxApi::properties()
{
    QFETCH(int, property);
    QFETCH(int, value);
    QFETCH(int, result);
    VXSim_Plug(DI_MODEL_VR3, 7);
    DIHANDLE handle = nullptr;
    QCOMPARE(DIEnumDevice(&handle), int(DI_OK));
    // A value that no row sets, so a read that stores nothing cannot pass for a real one.
    int before = -5;
    // The hook tells whether the property exists at all, which separates a bad value from a bad
    // number in the branches below.
    const bool known = VXSim_GetProperty(property, &before) == 0;
    QCOMPARE(DISetProperty(handle, property, &value), result);
    int after = -5;
    if (result == DI_OK) {
        QCOMPARE(DIGetProperty(handle, property, &after), int(DI_OK));
        QCOMPARE(after, value);
    } else if (known) {
        // A refused value must leave the old one in force: after illuminant 4 is turned down, the
        // property still reads what it did before.
        QCOMPARE(DIGetProperty(handle, property, &after), int(DI_OK));
        QCOMPARE(after, before);
    } else {
        QCOMPARE(DIGetProperty(handle, property, &after), int(DI_ERR_PROPERTY));
    }
    // Holds for the rows with an unknown property too, so the pointer is checked before the
    // property number.
    QCOMPARE(DISetProperty(handle, property, nullptr), int(DI_ERR_ARGUMENT));
}

// Opens the instrument by hand because OpenRemote would already switch PC mode on. Setting a
// property has to work without PC mode, or it could never be switched on.
void TestVxApi::buttonAndMeasurementNeedPcMode()
{
    VXSim_Plug(DI_MODEL_VR6, 1);
    DIHANDLE handle = nullptr;
    QCOMPARE(DIEnumDevice(&handle), int(DI_OK));
    uint32_t status[2] = {};
    float block[DI_BLOCK_VALUES];
    QCOMPARE(DIGetButtonStatus(handle, status), int(DI_ERR_NOT_REMOTE));
    QCOMPARE(DIDoMeasurement(handle), int(DI_ERR_NOT_REMOTE));
    // Nothing has been measured yet, but the answer is DI_ERR_NOT_REMOTE and not DI_ERR_SAMPLE:
    // the mode is checked before the index.
    QCOMPARE(DIGetPreRadianceFactor(handle, 0, block), int(DI_ERR_NOT_REMOTE));
    const int on = 1;
    QCOMPARE(DISetProperty(handle, DI_PROPERTY_PC_MODE, &on), int(DI_OK));
    QCOMPARE(DIGetButtonStatus(handle, status), int(DI_OK));
    QCOMPARE(DIDoMeasurement(handle), int(DI_OK));
}

void TestVxApi::buttonLevelAndClick()
{
    DIHANDLE handle = OpenRemote();
    QVERIFY(handle);
    // Preset to 9 so that the zeros checked next must have been written by the call. status[0]
    // tells that a scanned strip waits, status[1] that the button is down.
    uint32_t status[2] = {9, 9};
    QCOMPARE(DIGetButtonStatus(handle, status), int(DI_OK));
    QCOMPARE(status[0], 0u);
    QCOMPARE(status[1], 0u);

    VXSim_PressButton();
    // The button is reported as a level, not as an event: reading it does not use up the press,
    // and only the release ends it.
    for (int poll = 0; poll < 3; ++poll) {
        QCOMPARE(DIGetButtonStatus(handle, status), int(DI_OK));
        QCOMPARE(status[1], 1u);   // held across polls
    }
    VXSim_ReleaseButton();
    QCOMPARE(DIGetButtonStatus(handle, status), int(DI_OK));
    QCOMPARE(status[1], 0u);
}

void TestVxApi::scannedStripDeliversItsSamplesOnce()
{
    DIHANDLE handle = OpenRemote(DI_MODEL_VR3);
    QVERIFY(handle);
    QCOMPARE(SetMode(handle, 1), int(DI_OK));
    // In scan mode the instrument does not invent a reading as it does for a spot; without a
    // waiting strip the measurement fails.
    QCOMPARE(DIDoMeasurement(handle), int(DI_ERR_NO_MEASUREMENT));

    std::vector<float> strip;
    // Seven patches of reflectance 0.1 to 0.7, all different so that swapped samples would show.
    // The blocks lie end to end, so patch 3 starts at value 3 * DI_BLOCK_VALUES.
    for (int i = 0; i < 7; ++i) {
        const Block block = FlatBlock(0.1f * float(i + 1), SPECTRAL_SOURCE_VR3);
        strip.insert(strip.end(), block.begin(), block.end());
    }
    QCOMPARE(VXSim_ScanStrip(strip.data(), 7), 0);
    uint32_t status[2] = {};
    QCOMPARE(DIGetButtonStatus(handle, status), int(DI_OK));
    QCOMPARE(status[0], 1u);
    // Taking the strip makes its samples readable and clears status[0], which the next poll
    // confirms.
    QCOMPARE(DIDoMeasurement(handle), int(DI_OK));
    QCOMPARE(DIGetNumSamples(handle), 7);
    QCOMPARE(DIGetButtonStatus(handle, status), int(DI_OK));
    QCOMPARE(status[0], 0u);

    for (unsigned i = 0; i < 7; ++i) {
        float block[DI_BLOCK_VALUES];
        QCOMPARE(DIGetPreRadianceFactor(handle, i, block), int(DI_OK));
        // Compared exactly, stamp included: given blocks must come through without any
        // recalculation.
        QVERIFY(std::equal(block, block + DI_BLOCK_VALUES, strip.begin() + i * DI_BLOCK_VALUES));
    }
    float block[DI_BLOCK_VALUES];
    QCOMPARE(DIGetPreRadianceFactor(handle, 7, block), int(DI_ERR_SAMPLE));
    QCOMPARE(DIGetPreRadianceFactor(handle, 0, nullptr), int(DI_ERR_ARGUMENT));
    // The strip was taken: nothing waits any more.
    QCOMPARE(DIDoMeasurement(handle), int(DI_ERR_NO_MEASUREMENT));
    // The failed measurement did not throw away the samples of the last good one.
    QCOMPARE(DIGetNumSamples(handle), 7);
}

void TestVxApi::spotReadingOfThePatchUnderTheAperture()
{
    DIHANDLE handle = OpenRemote();
    QVERIFY(handle);
    // Any reflectance would do; what counts is that the reading returns this very block and a
    // count of 1.
    const Block patch = FlatBlock(0.42f);
    VXSim_SetSpotSample(patch.data());
    QCOMPARE(DIDoMeasurement(handle), int(DI_OK));
    QCOMPARE(DIGetNumSamples(handle), 1);
    float block[DI_BLOCK_VALUES];
    QCOMPARE(DIGetPreRadianceFactor(handle, 0, block), int(DI_OK));
    QVERIFY(std::equal(block, block + DI_BLOCK_VALUES, patch.begin()));

    // Without a given patch the readings walk through the demo patches, each a valid measured block
    // stamped with the instrument that measured it.
    VXSim_SetSpotSample(nullptr);
    Block previous{};
    for (int reading = 0; reading < 3; ++reading) {
        QCOMPARE(DIDoMeasurement(handle), int(DI_OK));
        QCOMPARE(DIGetPreRadianceFactor(handle, 0, block), int(DI_OK));
        QVERIFY(SpectralBlockIsValid(block));
        QCOMPARE(block[SPECTRAL_BLOCK_SOURCE], float(SPECTRAL_SOURCE_VR6));
        // Each reading is compared with the one just before it, so this shows that the sequence
        // moves on, not that all three differ. `previous` starts as zeros, which no valid reading
        // should match in the first round.
        QVERIFY(!std::equal(block, block + DI_BLOCK_VALUES, previous.begin()));
        std::copy(block, block + DI_BLOCK_VALUES, previous.begin());
    }
}

void TestVxApi::demoStripHasPaperAtBothEnds()
{
    DIHANDLE handle = OpenRemote(DI_MODEL_VR3WL);
    QVERIFY(handle);
    QCOMPARE(SetMode(handle, 1), int(DI_OK));
    // With no blocks given, the count covers the whole demo strip, both paper readings included: 6
    // asked, 6 delivered, with the papers at index 0 and 5.
    QCOMPARE(VXSim_ScanStrip(nullptr, 6), 0);
    QCOMPARE(DIDoMeasurement(handle), int(DI_OK));
    QCOMPARE(DIGetNumSamples(handle), 6);
    float paper[DI_BLOCK_VALUES];
    VXSim_DemoPatch(0, paper);
    float first[DI_BLOCK_VALUES], last[DI_BLOCK_VALUES], inner[DI_BLOCK_VALUES];
    QCOMPARE(DIGetPreRadianceFactor(handle, 0, first), int(DI_OK));
    QCOMPARE(DIGetPreRadianceFactor(handle, 5, last), int(DI_OK));
    QCOMPARE(DIGetPreRadianceFactor(handle, 1, inner), int(DI_OK));
    // The stamp follows the plugged model, while VXSim_DemoPatch stamps its block with source 0.
    // That is why the comparison below leaves the stamp out.
    QCOMPARE(first[SPECTRAL_BLOCK_SOURCE], float(SPECTRAL_SOURCE_VR3WL));
    // Same sample apart from the instrument stamp.
    for (int i = SPECTRAL_BLOCK_REFLECTANCE; i < DI_BLOCK_VALUES; ++i) {
        QCOMPARE(first[i], paper[i]);
        QCOMPARE(last[i], paper[i]);
    }
    // A patch between them is darker than the paper somewhere in the visible range.
    bool darker = false;
    // One band below half the paper's reflectance is enough. A tint or a process ink may reflect
    // like paper in part of the range, so asking it of all bands would be wrong.
    for (int i = 0; i < SPECTRAL_BLOCK_BANDS; ++i)
        darker = darker || inner[SPECTRAL_BLOCK_REFLECTANCE + i] < 0.5f * paper[SPECTRAL_BLOCK_REFLECTANCE + i];
    QVERIFY(darker);
}

void TestVxApi::colourOfAWhiteUnderD50()
{
    DIHANDLE handle = OpenRemote();
    QVERIFY(handle);
    // Reflectance 1 in every band stands for the perfect diffuser, so the XYZ must equal the white
    // point of the illuminant, with Y at 100.
    const Block white = FlatBlock(1.0f);
    VXSim_SetSpotSample(white.data());
    QCOMPARE(DIDoMeasurement(handle), int(DI_OK));   // default: D50, 2 degree
    float xyz[3] = {};
    QCOMPARE(DIGetColor(handle, 0, xyz), int(DI_OK));
    // ASTM E308-18 table 5, D50 2 degree white point 96.422 / 100.000 / 82.521; 0.05 covers the
    // rounding of the published weights.
    QVERIFY2(qAbs(xyz[0] - 96.422f) < 0.05f, qPrintable(QString::number(xyz[0])));
    QVERIFY2(qAbs(xyz[1] - 100.0f) < 0.05f, qPrintable(QString::number(xyz[1])));
    QVERIFY2(qAbs(xyz[2] - 82.521f) < 0.05f, qPrintable(QString::number(xyz[2])));

    // A block that is not in the shared layout cannot be evaluated.
    Block junk{};
    junk[0] = 7.0f;
    VXSim_SetSpotSample(junk.data());
    // The content of a block is not checked when it is measured; only the colour calculation
    // refuses it.
    QCOMPARE(DIDoMeasurement(handle), int(DI_OK));
    QCOMPARE(DIGetColor(handle, 0, xyz), int(DI_ERR_CALCULATION));
    // A spot reading has one sample, so index 1 is out of range and gets DI_ERR_SAMPLE, not the
    // calculation error of the bad block at index 0.
    QCOMPARE(DIGetColor(handle, 1, xyz), int(DI_ERR_SAMPLE));
}

void TestVxApi::colourFollowsTheMeasurementCondition()
{
    // A paper with optical brightener is bluer (larger Z) lit as M1 (D50) than as M2 (UV cut); a
    // sample without fluorescence measures the same under both.
    DIHANDLE handle = OpenRemote();
    QVERIFY(handle);
    // Sets the condition, places the patch, measures it and returns Z. The result codes are
    // dropped, so only the comparisons below can show that a call failed.
    auto zUnder = [&](const Block& block, int condition) {
        DISetProperty(handle, DI_PROPERTY_CONDITION, &condition);
        VXSim_SetSpotSample(block.data());
        DIDoMeasurement(handle);
        float xyz[3] = {};
        DIGetColor(handle, 0, xyz);
        return xyz[2];
    };
    Block brightened = FlatBlock(0.85f);
    SpectralBlockSetBrightener(brightened.data(), 0.2f);
    // The margin of 1.0 keeps a mere rounding difference from passing as the effect of the
    // brightener.
    QVERIFY(zUnder(brightened, 1) > zUnder(brightened, 2) + 1.0f);
    const Block plain = FlatBlock(0.85f);
    // QCOMPARE allows floats a small relative difference, so the two results need not agree to the
    // last bit.
    QCOMPARE(zUnder(plain, 1), zUnder(plain, 2));
}

void TestVxApi::unplugWhileOpen()
{
    DIHANDLE handle = OpenRemote();
    QVERIFY(handle);
    int value = 0;
    QCOMPARE(DIGetProperty(handle, DI_PROPERTY_PC_MODE, &value), int(DI_OK));
    QCOMPARE(value, 1);
    VXSim_Unplug();
    QCOMPARE(VXSim_IsOpen(), 0);
    // The handle is remembered after the unplug: calls with it report the missing device, where a
    // closed or unknown handle would get DI_ERR_HANDLE.
    QCOMPARE(DIGetProperty(handle, DI_PROPERTY_PC_MODE, &value), int(DI_ERR_NO_DEVICE));
    QCOMPARE(DIDoMeasurement(handle), int(DI_ERR_NO_DEVICE));
    QCOMPARE(DISetProperty(handle, DI_PROPERTY_PC_MODE, &value), int(DI_ERR_NO_DEVICE));
    // Closing still succeeds, so a caller can run its normal clean-up after the instrument was
    // pulled out.
    QCOMPARE(DICloseDevice(handle), int(DI_OK));
    DIHANDLE again = nullptr;
    QCOMPARE(DIEnumDevice(&again), int(DI_ERR_NO_DEVICE));

    // Plugged back in, it is a fresh instrument: PC mode off until switched on.
    VXSim_Plug(DI_MODEL_VR6, 5);
    QCOMPARE(DIEnumDevice(&again), int(DI_OK));
    QCOMPARE(DIGetProperty(again, DI_PROPERTY_PC_MODE, &value), int(DI_OK));
    QCOMPARE(value, 0);
}

void TestVxApi::scriptedFailures()
{
    DIHANDLE handle = OpenRemote();
    QVERIFY(handle);
    // The first two calls return the scripted error and the third runs normally.
    QCOMPARE(VXSim_FailCall("DIDoMeasurement", DI_ERR_COMMUNICATION, 2), 0);
    QCOMPARE(DIDoMeasurement(handle), int(DI_ERR_COMMUNICATION));
    QCOMPARE(DIDoMeasurement(handle), int(DI_ERR_COMMUNICATION));
    QCOMPARE(DIDoMeasurement(handle), int(DI_OK));
    // Counts the calls made, not the ones that succeeded: 2 failed + 1 good = 3.
    QCOMPARE(VXSim_CallCount("DIDoMeasurement"), 3u);

    // A count of -1 keeps the script in force until it is replaced. The scripted value is returned
    // as it is, so for this call 9 reads as nine samples.
    QCOMPARE(VXSim_FailCall("DIGetNumSamples", 9, -1), 0);
    QCOMPARE(DIGetNumSamples(handle), 9);
    QCOMPARE(DIGetNumSamples(handle), 9);
    QCOMPARE(VXSim_FailCall("DIGetNumSamples", 0, -1), 0);
    // Scripting the result 0 lifted the script instead of forcing a 0: the true count is back, the
    // one spot reading taken above.
    QCOMPARE(DIGetNumSamples(handle), 1);

    // A scripted failure does nothing else: the handle stays open.
    QCOMPARE(VXSim_FailCall("DICloseDevice", DI_ERR_COMMUNICATION, 1), 0);
    QCOMPARE(DICloseDevice(handle), int(DI_ERR_COMMUNICATION));
    QCOMPARE(VXSim_IsOpen(), 1);
    QCOMPARE(DICloseDevice(handle), int(DI_OK));

    // Unknown or null function names are refused, so a misspelt name in a test shows at once and
    // not as a failure that never comes.
    QCOMPARE(VXSim_FailCall("DINoSuchCall", 1, 1), -1);
    QCOMPARE(VXSim_FailCall(nullptr, 1, 1), -1);
    QCOMPARE(VXSim_CallCount("DINoSuchCall"), 0u);
}

void TestVxApi::failedSample()
{
    DIHANDLE handle = OpenRemote();
    QVERIFY(handle);
    QCOMPARE(SetMode(handle, 1), int(DI_OK));
    QCOMPARE(VXSim_ScanStrip(nullptr, 5), 0);
    QCOMPARE(DIDoMeasurement(handle), int(DI_OK));
    // Marks one sample of the strip already measured as unreadable; its neighbours stay readable,
    // and both the block and the colour of sample 2 are refused.
    VXSim_FailSample(2);
    float block[DI_BLOCK_VALUES];
    float xyz[3];
    QCOMPARE(DIGetPreRadianceFactor(handle, 1, block), int(DI_OK));
    QCOMPARE(DIGetPreRadianceFactor(handle, 2, block), int(DI_ERR_SAMPLE));
    QCOMPARE(DIGetColor(handle, 2, xyz), int(DI_ERR_SAMPLE));
    VXSim_ClearFailures();
    // The mark only hid the sample: once it is cleared, the same measurement delivers it without a
    // new scan.
    QCOMPARE(DIGetPreRadianceFactor(handle, 2, block), int(DI_OK));
}

void TestVxApi::userIlluminant()
{
    VXSim_Plug(DI_MODEL_VR3, 1);
    DIHANDLE handle = nullptr;
    QCOMPARE(DIEnumDevice(&handle), int(DI_OK));
    float spd[DI_ILLUMINANT_VALUES];
    // An instrument attached through VXSim_Plug stores no light source, unlike one attached by the
    // plug command of the control file.
    QCOMPARE(DIGetUserIlluminant(handle, spd), int(DI_ERR_NO_DATA));
    float stored[DI_ILLUMINANT_VALUES];
    // A rising ramp, 10, 11, 12 and so on, so a value delivered at the wrong position cannot go
    // unnoticed.
    for (int i = 0; i < DI_ILLUMINANT_VALUES; ++i)
        stored[i] = 10.0f + float(i);
    QCOMPARE(VXSim_SetUserIlluminant(stored), 0);
    QCOMPARE(DIGetUserIlluminant(handle, spd), int(DI_OK));
    QVERIFY(std::equal(spd, spd + DI_ILLUMINANT_VALUES, stored));
    QCOMPARE(DIGetUserIlluminant(handle, nullptr), int(DI_ERR_ARGUMENT));
    // Null erases the stored light source and counts as success.
    QCOMPARE(VXSim_SetUserIlluminant(nullptr), 0);
    QCOMPARE(DIGetUserIlluminant(handle, spd), int(DI_ERR_NO_DATA));
    VXSim_Unplug();
    QCOMPARE(VXSim_SetUserIlluminant(stored), -1);
    QCOMPARE(DIGetUserIlluminant(handle, spd), int(DI_ERR_NO_DEVICE));
}

void TestVxApi::controlFileCommands()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("control");
    AppendLine(path, "press");   // written before the file is watched: not a command
    // The file already exists, so watching starts at its present end and the press above is
    // skipped. The released button below proves it.
    QCOMPARE(VXSim_SetControlFile(path.toLocal8Bit().constData()), 0);

    DIHANDLE handle = OpenRemote();
    QVERIFY(handle);
    uint32_t status[2] = {};
    QCOMPARE(DIGetButtonStatus(handle, status), int(DI_OK));
    QCOMPARE(status[1], 0u);

    AppendLine(path, "  # a comment, then an unknown word");
    AppendLine(path, "bounce");
    AppendLine(path, "CLICK");
    // The lines appended so far are read during this call: the comment and the unknown word are
    // passed over, and upper case is accepted.
    QCOMPARE(DIGetButtonStatus(handle, status), int(DI_OK));
    QCOMPARE(status[1], 1u);
    QCOMPARE(DIGetButtonStatus(handle, status), int(DI_OK));
    QCOMPARE(status[1], 0u);   // a click is let go after one read

    AppendLine(path, "press");
    // Polled twice to tell press from click: the second read still finds the button down.
    QCOMPARE(DIGetButtonStatus(handle, status), int(DI_OK));
    QCOMPARE(DIGetButtonStatus(handle, status), int(DI_OK));
    QCOMPARE(status[1], 1u);
    AppendLine(path, "release");
    QCOMPARE(DIGetButtonStatus(handle, status), int(DI_OK));
    QCOMPARE(status[1], 0u);

    QCOMPARE(SetMode(handle, 1), int(DI_OK));
    AppendLine(path, "scan 0");
    AppendLine(path, "scan x");
    // A count of 0 or one that is not a number is ignored, so no strip waits.
    QCOMPARE(DIGetButtonStatus(handle, status), int(DI_OK));
    QCOMPARE(status[0], 0u);
    AppendLine(path, "scan 4");
    QCOMPARE(DIGetButtonStatus(handle, status), int(DI_OK));
    QCOMPARE(status[0], 1u);
    QCOMPARE(DIDoMeasurement(handle), int(DI_OK));
    // The number in the command is not the number of samples: scan 4 gives 6, two more, which fits
    // a strip with paper at both ends. VXSim_ScanStrip(nullptr, 6) counts all six.
    QCOMPARE(DIGetNumSamples(handle), 6);

    AppendLine(path, "unplug");
    int value = 0;
    // No poll of the button is needed for the command to take effect; reading a property also
    // picks up the new line.
    QCOMPARE(DIGetProperty(handle, DI_PROPERTY_PC_MODE, &value), int(DI_ERR_NO_DEVICE));
    QCOMPARE(DICloseDevice(handle), int(DI_OK));

    AppendLine(path, "plug vr-3 wl");
    QCOMPARE(DIEnumDevice(&handle), int(DI_OK));
    DI_DEVINFO info{};
    QCOMPARE(DIGetDevInfo(handle, &info), int(DI_OK));
    QCOMPARE(info.ModelNumber, uint32_t(DI_MODEL_VR3WL));
    float spd[DI_ILLUMINANT_VALUES];
    // The plug command gives the instrument a stored light source, so this succeeds without
    // VXSim_SetUserIlluminant.
    QCOMPARE(DIGetUserIlluminant(handle, spd), int(DI_OK));
}

void TestVxApi::controlFileThatShrinksIsReadAgain()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("control");
    QCOMPARE(VXSim_SetControlFile(path.toLocal8Bit().constData()), 0);   // not there yet
    // The empty path is refused without giving up the file set just before; the press read further
    // down shows that it is still watched.
    QCOMPARE(VXSim_SetControlFile(""), -1);
    DIHANDLE handle = OpenRemote();
    QVERIFY(handle);
    uint32_t status[2] = {};
    AppendLine(path, "press");
    AppendLine(path, "release");
    // Both lines are taken in one call, in order, so the button ends up released. The file has now
    // been read up to byte 6 + 8 = 14.
    QCOMPARE(DIGetButtonStatus(handle, status), int(DI_OK));
    QCOMPARE(status[1], 0u);

    // Emptied by hand and written anew: the new first line counts.
    QFile file(path);
    // The new content is 6 bytes long, shorter than the 14 already read, and that is how a
    // rewritten file can be told from one that only grew.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("press\n");
    file.close();
    QCOMPARE(DIGetButtonStatus(handle, status), int(DI_OK));
    QCOMPARE(status[1], 1u);

    // A line without its end is taken once it is complete.
    VXSim_ReleaseButton();
    QVERIFY(file.open(QIODevice::Append));
    file.write("cli");
    // Without the flush the three letters could stay in the buffer of QFile, and the incomplete
    // line would not be tested at all.
    file.flush();
    QCOMPARE(DIGetButtonStatus(handle, status), int(DI_OK));
    QCOMPARE(status[1], 0u);
    file.write("ck\n");
    file.close();
    QCOMPARE(DIGetButtonStatus(handle, status), int(DI_OK));
    QCOMPARE(status[1], 1u);

    // Null ends the watching, so the press appended next must have no effect.
    QCOMPARE(VXSim_SetControlFile(nullptr), 0);
    AppendLine(path, "press");
    VXSim_ReleaseButton();
    QCOMPARE(DIGetButtonStatus(handle, status), int(DI_OK));
    QCOMPARE(status[1], 0u);
}

// Starts the tests with a QCoreApplication, so no display is needed. The moc file is included
// below because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestVxApi)
#include "tst_vxapi.moc"
