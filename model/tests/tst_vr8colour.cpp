// Colour values computed through the VR-8 controller, checked against
// liblxcolor computing the same reflectance directly: every output kind,
// measuring conditions, observers, the paper-white base, user illuminants and
// the failures of the option setting.
#include <QtTest>

#include <lxcolor.h>

#include <array>
#include <cmath>

#include "CIlluminantData.h"
#include "CModel.h"
#include "CVR8SDKController.h"
#include "MessageTables.h"
#include "Paths.h"
#include "SpectralBlock.h"
#include "VR8SDKSimulator.h"
#include "Vocabulary.h"

namespace {

using Reflectance = std::array<float, 36>;
using Block = std::array<float, VR8_BLOCK_VALUES>;

// A smooth blue-green reflectance, and a paper white.
Reflectance Sample()
{
    Reflectance r {};
    for (int i = 0; i < 36; ++i) {
        // Band i sits at 380 + 10·i nm, so the 36 values cover 380 to 730 nm; i = 12 is 500 nm,
        // the peak.
        const double nm = 380.0 + 10.0 * i;
        // The bell curve adds at most 0.6 to a floor of 0.08, so the values stay between 0.08 and
        // 0.68. At 560 nm the exponent is -1, which gives about 0.08 + 0.6 · 0.368 = 0.30. No band
        // is zero, which would have no finite density.
        r[std::size_t(i)] = float(0.08 + 0.6 * std::exp(-std::pow((nm - 500.0) / 60.0, 2.0)));
    }
    return r;
}

// Flat over all bands, so a density taken from it is a plain offset: by -log10(R), 0.86 is about
// 0.066.
Reflectance Paper()
{
    Reflectance r {};
    r.fill(0.86f);
    return r;
}

// The tests keep both forms of a patch: the block goes to the controller, the reflectance it was
// made from goes to liblxcolor for the expected value. The comparison holds only if both come from
// the same array.
Block BlockOf(const Reflectance& r)
{
    Block b {};
    SpectralBlockFromReflectance36(b.data(), r.data(), SPECTRAL_SOURCE_VR8);
    return b;
}

// Expected colour, calculated without the controller. The arguments are in liblxcolor's own
// numbering: space 0 is L*a*b*, 1 L*C*h and 2 XYZ; observer 0 is 2 degrees and 1 is 10 degrees.
// The illuminant is not a ColorIlluminantIndex: D50 is 2 and D65 is 3 here.
std::array<float, 3> LxColour(const Reflectance& r, unsigned space, unsigned observer, unsigned illuminant)
{
    tCOLOR c { space, observer, illuminant, {} };
    // The call stands outside the assertion because Q_ASSERT expands to nothing in release builds;
    // written inside it, the calculation would vanish there and the values would stay zero.
    const int result = SpectrumToColor(r.data(), 36, &c);
    Q_ASSERT(result == 0);
    return { c.values[0], c.values[1], c.values[2] };
}

std::array<float, 4> LxDensity(const Reflectance& r, unsigned status)
{
    tDENSITY d {};
    const int result = SpectrumToDensity(r.data(), 36, &d, eDENSITYSTATUS(status));
    Q_ASSERT(result == 0);
    // Red, green, blue, visual is the order in which the controller fills its four densities, so
    // the tests can compare index by index.
    return { d.red, d.green, d.blue, d.visual };
}

// Finds an illuminant by scanning the table for its code. The result points into the table itself,
// so nobody frees it; it is nullptr when the table cannot be had or the code is not in it, which
// is why the tests verify it before reading 97 values from it.
const float* TableSpectrum(unsigned code)
{
    const tILLUMINANT* table = nullptr;
    int count = 0;
    if (GetIlluminantTable(&table, &count) != 0) {
        return nullptr;
    }
    for (int i = 0; i < count; ++i) {
        if (table[i].identifier == code) {
            return table[i].value;
        }
    }
    return nullptr;
}

// Starts from a copy of the default setting, so members not named here keep their defaults and the
// shared default object is left untouched. An illuminant of 20 means Auto: the measuring condition
// then decides. A whiteBase of 1 asks for densities relative to the paper white, 0 for absolute
// ones.
tMeasureConditionSetting Conditions(int illuminant, int observer, int densityStatus = 0, int whiteBase = 0)
{
    tMeasureConditionSetting s = *GetDefaultMeasureConditionSetting();
    s.Illuminant = illuminant;
    s.Observer = observer;
    s.DensityStatus = densityStatus;
    // Paper white needs densities switched on: with 0 here SetPaperWhiteBase returns success but
    // stores nothing.
    s.DensityEnable = 1;
    s.DensityWhiteBase = whiteBase;
    return s;
}

} // namespace

// QtTest runs init() before and cleanup() after each test function and each of its data rows, so
// every row gets a new model and a reset simulator. A slot ending in _data fills the rows for the
// slot of the same name without the ending; renaming one of the pair alone breaks the link.
class TestVR8Colour : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void colourValues_data();
    void colourValues();
    void densities_data();
    void densities();
    void spectrum();
    void wholePatch();
    void paperWhiteBase();
    void paperWhiteBesideAnUnusableUserIlluminant();
    void userIlluminant();
    void userConditionWithBuiltInIlluminant();
    void storedIlluminantIsUsableExactlyWhenColoursAreCalculated_data();
    void storedIlluminantIsUsableExactlyWhenColoursAreCalculated();
    void unregisteredUserIlluminant_data();
    void unregisteredUserIlluminant();
    void wrongOutputType();
    void refusedOption();
    void tile();

private:
    // Asks the model each time, so no pointer outlives the model that init() makes and cleanup()
    // deletes.
    CVR8SDKController* Controller() const { return m_model->GetVR8Controller(); }
    // A pitch of 0 stores a record without a wavelength step, as the test of refused illuminants
    // needs.
    void StoreUserIlluminant(const float* spectrum, int pitch = 5);

    CModel* m_model = nullptr;
    // Message codes in the order they were emitted. Tests compare the whole list, so a message
    // shown twice fails just like a missing one.
    QList<int> m_errors;
};

void TestVR8Colour::init()
{
    // The simulator is driven through free functions and its state does not belong to the model.
    // Without the reset, a registered illuminant could carry over from one row to the next.
    VR8Sim_Reset();
    QVERIFY(QDir().mkpath(GetHomeDirectory()));
    m_model = new CModel(nullptr, nullptr);
    m_errors.clear();
    // Records the code first and then answers the message at once, since no user is there to press
    // OK. The connection goes away with the model, so each row starts with a single one.
    connect(m_model, &CModel::ErrorMessage, this, [this](int code) {
        m_errors << code;
        m_model->ErrorMessagePushOK();
    });
}

void TestVR8Colour::cleanup()
{
    delete m_model;
    m_model = nullptr;
}

// Replaces the stored user illuminants by one record named "Booth" in slot 1, then rebuilds the
// list from it. The store is found as a child object of the model, so init() must have run. A
// failed check in here leaves only this helper: the test is marked as failed but its next lines
// still run.
void TestVR8Colour::StoreUserIlluminant(const float* spectrum, int pitch)
{
    CIlluminantData* store = m_model->findChild<CIlluminantData*>();
    QVERIFY(store);
    auto* records = new tIlluminantData[1];
    records[0].Name = QStringLiteral("Booth");
    records[0].StartWavelength = 300;
    records[0].Pitch = pitch;
    records[0].EndWavelength = 780;
    // 97 values are 300 to 780 nm in steps of 5: (780 - 300) / 5 + 1. The number copied does not
    // follow the pitch, so the source must hold 97 values even when pitch is 0.
    std::copy(spectrum, spectrum + 97, records[0].Spectrum);
    QCOMPARE(store->SetIlluminantData(1, records), 0);
    store->SetIlluminantDataList();
}

void TestVR8Colour::colourValues_data()
{
    // Two numberings meet in these rows: "illuminant" is what the controller is given,
    // "lxIlluminant" the liblxcolor code it must end up with. The rows with 20 thereby pin down
    // which light Auto picks for each condition, for example 2 for M0 and M1, and 3 for D65.
    QTest::addColumn<int>("condition");
    QTest::addColumn<int>("illuminant"); // ColorIlluminantIndex; 20 Auto
    QTest::addColumn<int>("observer");
    QTest::addColumn<int>("type");       // DATA_TYPE
    QTest::addColumn<unsigned>("lxIlluminant");
    QTest::newRow("L*a*b*, M1, Auto is D50") << int(MeasureConditionM1) << 20 << 0 << 0 << 2u;
    QTest::newRow("L*a*b*, M0, Auto is D50") << int(MeasureConditionM0) << 20 << 0 << 0 << 2u;
    QTest::newRow("L*a*b*, C, Auto is C") << int(MeasureConditionC) << 20 << 0 << 0 << 1u;
    // An illuminant named in the setting wins over the one the condition would bring under Auto;
    // the F2 row under M1 checks the same for XYZ.
    QTest::newRow("L*a*b*, M2, D65, 10 degrees") << int(MeasureConditionM2) << int(ColorIlluminantD65) << 1 << 0
                                                  << 3u;
    QTest::newRow("L*a*b*, F11") << int(MeasureConditionF11) << int(ColorIlluminantF11) << 0 << 0 << 12u;
    QTest::newRow("L*a*b*, UV-cut illuminant") << int(MeasureConditionM1) << int(ColorIlluminantUVCUT) << 0 << 0
                                                << 160u;
    QTest::newRow("L*C*h, ID65") << int(MeasureConditionID65) << 20 << 0 << 1 << 5u;
    QTest::newRow("L*C*h, A, 10 degrees") << int(MeasureConditionM0) << int(ColorIlluminantA) << 1 << 1 << 0u;
    QTest::newRow("XYZ, D65") << int(MeasureConditionD65) << 20 << 0 << 2 << 3u;
    QTest::newRow("XYZ, F2 under M1, 10 degrees") << int(MeasureConditionM1) << int(ColorIlluminantF2) << 1 << 2
                                                  << 6u;
}

void TestVR8Colour::colourValues()
{
    QFETCH(int, condition);
    QFETCH(int, illuminant);
    QFETCH(int, observer);
    QFETCH(int, type);
    QFETCH(unsigned, lxIlluminant);
    const Reflectance r = Sample();
    const Block block = BlockOf(r);
    const tMeasureConditionSetting setting = Conditions(illuminant, observer);
    // Starting from -1 makes an output that was never written stand out; 0 could pass for a real
    // value.
    float out[3] = { -1, -1, -1 };
    QCOMPARE(Controller()->CalculateColor(out, block.data(), &setting, MeasureConditionIndex(condition),
                                          CVR8SDKController::DATA_TYPE(type)),
             0);
    // The DATA_TYPE number and the observer go to liblxcolor unchanged, which works only while
    // both sides number them alike.
    const auto expected = LxColour(r, unsigned(type), unsigned(observer), lxIlluminant);
    for (int i = 0; i < 3; ++i) {
        // For floats QCOMPARE is a relative comparison, to about one part in 100000 of the smaller
        // value. An expected value of exactly 0 would therefore have to be met exactly.
        QCOMPARE(out[i], expected[std::size_t(i)]);
    }
    QVERIFY(m_errors.isEmpty());
    // Calculating colours must not open a connection to the instrument.
    QCOMPARE(VR8Sim_CallCount("VR8_Connect"), 0u);
}

void TestVR8Colour::densities_data()
{
    // The same number is put in DensityStatus and cast to eDENSITYSTATUS for the expected values,
    // so these rows also hold the two numberings together.
    QTest::addColumn<int>("status");
    QTest::newRow("T") << 0;
    QTest::newRow("E") << 1;
    QTest::newRow("A") << 2;
    QTest::newRow("I") << 3;
    QTest::newRow("DIN") << 4;
}

void TestVR8Colour::densities()
{
    QFETCH(int, status);
    const Reflectance r = Sample();
    const Block block = BlockOf(r);
    // Auto illuminant and 2 degree observer are only fillers here: the expected densities depend
    // on the reflectance and the status alone.
    const tMeasureConditionSetting setting = Conditions(20, 0, status);
    float out[4] = { -1, -1, -1, -1 };
    QCOMPARE(Controller()->CalculateDensity(out, 4, block.data(), VR8_BLOCK_VALUES, &setting, MeasureConditionM1), 0);
    const auto expected = LxDensity(r, unsigned(status));
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(out[i], expected[std::size_t(i)]);
    }
}

void TestVR8Colour::spectrum()
{
    const Reflectance r = Sample();
    const Block block = BlockOf(r);
    const tMeasureConditionSetting setting = Conditions(20, 0);
    std::array<float, 36> out {};
    QCOMPARE(Controller()->CalculateSpectrum(out.data(), 36, block.data(), VR8_BLOCK_VALUES, &setting,
                                             MeasureConditionM2),
             0);
    // Arrays are compared with ==, so all 36 values must come back bit for bit, without the
    // tolerance that single floats get. Packing into the block and reading out again may not
    // round.
    QCOMPARE(out, r);
    // Cleared so that the tile variant has to write all the values itself; otherwise the result of
    // the first call would satisfy the comparison.
    out.fill(0);
    QCOMPARE(Controller()->CalculateMeasureSpectrumDataTileMeasurement(out.data(), block.data(), MeasureConditionM0),
             0);
    QCOMPARE(out, r);
}

void TestVR8Colour::wholePatch()
{
    // All values of a patch, each the same as computed alone, whatever
    // options an earlier calculation left behind.
    const Reflectance r = Sample();
    const Block block = BlockOf(r);
    // D65, 10 degrees, status A. The expected values below repeat this as status 2, observer 1 and
    // liblxcolor illuminant 3; change them together.
    const tMeasureConditionSetting setting = Conditions(int(ColorIlluminantD65), 1, 2);
    float scratch[3];
    // Differs from the setting under test in illuminant, observer and density status, and is used
    // with another condition, so any option not set again would spoil the patch that follows.
    const tMeasureConditionSetting other = Conditions(int(ColorIlluminantF11), 0);
    Controller()->CalculateColor(scratch, block.data(), &other, MeasureConditionM0, CVR8SDKController::DATA_TYPE_XYZ);

    tMeasurementValue value;
    QCOMPARE(Controller()->CalculateMeasureData(value, block.data(), &setting, MeasureConditionM1), 0);
    const auto density = LxDensity(r, 2);
    const auto lab = LxColour(r, 0, 1, 3);
    const auto lch = LxColour(r, 1, 1, 3);
    const auto xyz = LxColour(r, 2, 1, 3);
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(value.Density[i], density[std::size_t(i)]);
    }
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(value.Lab[i], lab[std::size_t(i)]);
        QCOMPARE(value.LCh[i], lch[std::size_t(i)]);
        QCOMPARE(value.XYZ[i], xyz[std::size_t(i)]);
    }
    QVERIFY(std::equal(r.begin(), r.end(), value.Spectrum));
}

// The steps build on one another: the controller keeps its paper white table between calls, so the
// checks for an empty table must come before the call that fills it.
void TestVR8Colour::paperWhiteBase()
{
    const Reflectance sample = Sample();
    const Reflectance paper = Paper();
    const Block block = BlockOf(sample);
    const Block paperBlock = BlockOf(paper);
    tMeasureConditionSetting relative = Conditions(20, 0, 0, 1);
    const auto absolute = LxDensity(sample, 0);
    const auto white = LxDensity(paper, 0);

    // Before any paper white is known, relative densities are the absolute ones.
    tMeasurementValue value;
    QCOMPARE(Controller()->CalculateMeasureData(value, block.data(), &relative, MeasureConditionM1), 0);
    QCOMPARE(value.Density[0], absolute[0]);

    // With densities off the table stays as it is.
    tMeasureConditionSetting off = relative;
    off.DensityEnable = 0;
    // The calculation above is already in the count, so the test compares before and after instead
    // of expecting zero. An equal count shows that the paper white was not even calculated.
    const unsigned calls = VR8Sim_CallCount("VR8_CalculateData");
    QCOMPARE(Controller()->SetPaperWhiteBase(paperBlock.data(), &off, { MeasureConditionM1 }), 0);
    QCOMPARE(VR8Sim_CallCount("VR8_CalculateData"), calls);
    QCOMPARE(Controller()->CalculateMeasureData(value, block.data(), &relative, MeasureConditionM1), 0);
    QCOMPARE(value.Density[0], absolute[0]);

    QCOMPARE(Controller()->SetPaperWhiteBase(paperBlock.data(), &relative,
                                             { MeasureConditionM1, MeasureConditionM2 }),
             0);
    QCOMPARE(Controller()->CalculateMeasureData(value, block.data(), &relative, MeasureConditionM1), 0);
    for (int i = 0; i < 4; ++i) {
        // Relative density is the plain difference per channel, visual included: the patch's
        // absolute density minus the paper's under the same status.
        QCOMPARE(value.Density[i], absolute[std::size_t(i)] - white[std::size_t(i)]);
    }
    // A condition outside the vector keeps its (empty) row.
    QCOMPARE(Controller()->CalculateMeasureData(value, block.data(), &relative, MeasureConditionD65), 0);
    QCOMPARE(value.Density[0], absolute[0]);
    // Absolute densities ignore the table.
    tMeasureConditionSetting absoluteSetting = relative;
    // The row for M1 is filled by now, so a subtraction made in spite of this flag would show in
    // the result.
    absoluteSetting.DensityWhiteBase = 0;
    QCOMPARE(Controller()->CalculateMeasureData(value, block.data(), &absoluteSetting, MeasureConditionM1), 0);
    QCOMPARE(value.Density[0], absolute[0]);
}

// A user illuminant kept with a negative value keeps only its own condition
// from a paper white: the conditions beside it take theirs, and the paper
// white counts as found.
void TestVR8Colour::paperWhiteBesideAnUnusableUserIlluminant()
{
    const float* d65 = TableSpectrum(ILLUMINANT_D65);
    QVERIFY(d65);
    std::array<float, 97> dipped {};
    std::copy(d65, d65 + 97, dipped.begin());
    dipped[2] = -0.001f; // 310 nm
    StoreUserIlluminant(dipped.data());
    const Reflectance sample = Sample();
    const Block block = BlockOf(sample);
    const Block paperBlock = BlockOf(Paper());
    const tMeasureConditionSetting relative = Conditions(20, 0, 0, 1);
    QCOMPARE(Controller()->SetPaperWhiteBase(paperBlock.data(), &relative,
                                             { MeasureConditionM1, MeasureConditionUserIlluminant1 }),
             0);
    tMeasurementValue value;
    QCOMPARE(Controller()->CalculateMeasureData(value, block.data(), &relative, MeasureConditionM1), 0);
    const auto absolute = LxDensity(sample, 0);
    const auto white = LxDensity(Paper(), 0);
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(value.Density[i], absolute[std::size_t(i)] - white[std::size_t(i)]);
    }
    // The second use of the unusable light, after SetPaperWhiteBase has already come across it. It
    // must fail with its own code, while the list of messages still holds a single entry.
    QCOMPARE(Controller()->CalculateMeasureData(value, block.data(), &relative, MeasureConditionUserIlluminant1),
             FuncRetCode(CModel::ErrorIlluminantUnusable));
    // Said once, with the illuminant's name; never handed to the instrument.
    QCOMPARE(m_errors, QList<int>({ MessageIlluminantUnusable }));
    QCOMPARE(m_model->ErrorMessageText(MessageIlluminantUnusable),
             GetErrorData(MessageIlluminantUnusable).message.arg(QStringLiteral("Booth")));
    QCOMPARE(VR8Sim_CallCount("VR8_RegisterUserIlluminant"), 0u);
}

// First drives the instrument directly to get a reference, then resets it and expects the
// controller to reach the same colour by itself along both of its routes.
void TestVR8Colour::userIlluminant()
{
    // D65 stored as user illuminant 1 gives the colours that the instrument
    // computes under a registered D65, from the block or, under a user
    // condition, through the reflectance.
    const float* d65 = TableSpectrum(ILLUMINANT_D65);
    QVERIFY(d65);
    StoreUserIlluminant(d65);
    const Block block = BlockOf(Sample());

    QCOMPARE(VR8_RegisterUserIlluminant(d65), 0);
    // The position in this array is the option number passed to VR8_SetOption, so the order of the
    // values matters.
    const unsigned values[4] = { 3, VR8_ILLUMINANT_USER, 0, VR8_OUTPUT_LAB };
    for (unsigned option = 0; option < 4; ++option) {
        QCOMPARE(VR8_SetOption(&option, &values[option]), 0);
    }
    float direct[3];
    // Both counts are passed by address and have to be set beforehand: room for three output
    // values, and the length of the block.
    unsigned outCount = 3;
    unsigned inCount = VR8_BLOCK_VALUES;
    QCOMPARE(VR8_CalculateData(direct, &outCount, block.data(), &inCount), 0);
    VR8Sim_Reset(); // forget the registration: the controller must register it itself

    const tMeasureConditionSetting setting = Conditions(int(ColorIlluminantUser1), 0);
    float fromBlock[3];
    VR8Sim_ClearCallLog();
    QCOMPARE(Controller()->CalculateColor(fromBlock, block.data(), &setting, MeasureConditionD65,
                                          CVR8SDKController::DATA_TYPE_LAB),
             0);
    // One registration and one calculation: under a built-in condition the colour comes straight
    // from the block.
    QCOMPARE(VR8Sim_CallCount("VR8_RegisterUserIlluminant"), 1u);
    QCOMPARE(VR8Sim_CallCount("VR8_CalculateData"), 1u);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(fromBlock[i], direct[i]);
    }

    // User condition and user illuminant: reflectance first, then colour.
    float throughSpectrum[3];
    VR8Sim_ClearCallLog();
    QCOMPARE(Controller()->CalculateColor(throughSpectrum, block.data(), &setting, MeasureConditionUserIlluminant1,
                                          CVR8SDKController::DATA_TYPE_LAB),
             0);
    QCOMPARE(VR8Sim_CallCount("VR8_CalculateData"), 2u);
    for (int i = 0; i < 3; ++i) {
        // The colour now passes through an intermediate reflectance, which can round differently,
        // so a fixed tolerance of 0.001 replaces the tighter relative comparison.
        QVERIFY(std::fabs(throughSpectrum[i] - direct[i]) < 1e-3f);
    }
    QVERIFY(m_errors.isEmpty());
}

void TestVR8Colour::storedIlluminantIsUsableExactlyWhenColoursAreCalculated_data()
{
    // D65 of the illuminant table, kept from `first` to `last` nm and 0
    // elsewhere, times `scale`.
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<float>("scale");
    QTest::addColumn<int>("fault");  // IlluminantSpectrumFault
    // For example 2 = 0 · 3 + 2 is Z of the 2 degree observer and 5 = 1 · 3 + 2 is Z of the 10
    // degree one. The test reads this column only in rows with the fault Unseen; in the others it
    // is a filler.
    QTest::addColumn<int>("detail"); // of an unseen light: observer x 3 + X, Y, Z
    QTest::newRow("D65") << 300 << 780 << 1.0f << int(IlluminantSpectrumSound) << 0;
    // The colour-matching function z is 0 from 650 nm on for the 2 degree
    // observer, from 560 nm on for the 10 degree one: no Z.
    QTest::newRow("only red light, from 655 nm") << 655 << 780 << 1.0f << int(IlluminantSpectrumUnseen) << 2;
    // Between 565 and 645 nm the 2 degree observer still has some Z, so the first gap found is the
    // 10 degree one, 5. Light from 655 nm on already fails at 2 degrees and gives 2.
    QTest::newRow("orange and red light, from 565 nm") << 565 << 780 << 1.0f << int(IlluminantSpectrumUnseen) << 5;
    // The colour calculation looks at 360 to 780 nm only.
    QTest::newRow("only ultraviolet, up to 355 nm") << 300 << 355 << 1.0f << int(IlluminantSpectrumUnseen) << 0;
    QTest::newRow("blue to red, 400 to 700 nm") << 400 << 700 << 1.0f << int(IlluminantSpectrumSound) << 0;
    // Only the shape of a light counts, not its scale.
    QTest::newRow("D65 times 1e36") << 300 << 780 << 1e36f << int(IlluminantSpectrumSound) << 0;
    // 1e-30 is still an ordinary float, whose smallest normal value is about 1.2e-38, so the light
    // is not zero. A check against a fixed small threshold would wrongly turn it down.
    QTest::newRow("D65 times 1e-30") << 300 << 780 << 1e-30f << int(IlluminantSpectrumSound) << 0;
}

// What the store takes for a usable user illuminant is exactly what the
// colour calculation takes: under a light it calls sound the instrument
// calculates colours for both observers, from the block and under the
// user condition; a light it calls unusable is never handed over.
void TestVR8Colour::storedIlluminantIsUsableExactlyWhenColoursAreCalculated()
{
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(float, scale);
    QFETCH(int, fault);
    QFETCH(int, detail);
    const float* d65 = TableSpectrum(ILLUMINANT_D65);
    QVERIFY(d65);
    std::array<float, 97> light {};
    for (int i = 0; i < 97; ++i) {
        const int nm = 300 + 5 * i;
        // Both limits are included. With first = 655 the light begins at index (655 - 300) / 5 =
        // 71, leaving 26 values up to 780 nm.
        light[std::size_t(i)] = nm >= first && nm <= last ? d65[i] * scale : 0.0f;
    }
    StoreUserIlluminant(light.data());
    // The same light and wavelength scale as in the store, given to the check directly, so that
    // its verdict can be set against what the controller does with the stored copy.
    tIlluminantData record;
    record.StartWavelength = 300;
    record.Pitch = 5;
    record.EndWavelength = 780;
    std::copy(light.begin(), light.end(), record.Spectrum);
    int index = -1;
    QCOMPARE(int(CheckIlluminantSpectrum(record, &index)), fault);
    if (fault == IlluminantSpectrumUnseen) {
        QCOMPARE(index, detail);
    }

    const Block block = BlockOf(Sample());
    // Two observers times two conditions make four calculations, and all must agree with the
    // verdict. Light from 565 nm on lacks Z only at 10 degrees, yet it is refused for the 2 degree
    // observer too.
    for (int observer : { 0, 1 }) {
        const tMeasureConditionSetting setting = Conditions(int(ColorIlluminantUser1), observer);
        for (MeasureConditionIndex condition : { MeasureConditionD65, MeasureConditionUserIlluminant1 }) {
            tMeasurementValue value;
            const FuncRetCode result = Controller()->CalculateMeasureData(value, block.data(), &setting, condition);
            QCOMPARE(result == 0, fault == IlluminantSpectrumSound);
            if (fault != IlluminantSpectrumSound) {
                QCOMPARE(result, FuncRetCode(CModel::ErrorIlluminantUnusable));
                // A refused calculation leaves no colours to look at, so the finite checks are
                // skipped.
                continue;
            }
            for (int c = 0; c < 3; ++c) {
                // A light without one of X, Y or Z can lead to a division by zero, which in floats
                // gives infinity or NaN rather than an error. Success alone would not reveal that.
                QVERIFY(std::isfinite(value.Lab[c]));
                QVERIFY(std::isfinite(value.XYZ[c]));
            }
        }
    }
    // Only zero or not zero is compared, as the number of registrations over four calculations is
    // not part of the rule.
    QCOMPARE(VR8Sim_CallCount("VR8_RegisterUserIlluminant") > 0, fault == IlluminantSpectrumSound);
    // Four refusals, but one message: the list would hold four codes if each calculation reported
    // it again.
    QCOMPARE(m_errors, fault == IlluminantSpectrumSound ? QList<int>() : QList<int> { MessageIlluminantUnusable });
}

void TestVR8Colour::userConditionWithBuiltInIlluminant()
{
    const float* d50 = TableSpectrum(ILLUMINANT_D50);
    QVERIFY(d50);
    // The stored light is D50 while the colours are asked for under D65. Should the registered
    // light be used for the colour by mistake, the values would be those of D50 and miss the
    // expected ones.
    StoreUserIlluminant(d50);
    const Reflectance r = Sample();
    const Block block = BlockOf(r);
    const tMeasureConditionSetting setting = Conditions(int(ColorIlluminantD65), 0);
    float out[3];
    VR8Sim_ClearCallLog();
    QCOMPARE(Controller()->CalculateColor(out, block.data(), &setting, MeasureConditionUserIlluminant1,
                                          CVR8SDKController::DATA_TYPE_LAB),
             0);
    // Through the block: one calculation, with the condition's light registered.
    QCOMPARE(VR8Sim_CallCount("VR8_CalculateData"), 1u);
    QCOMPARE(VR8Sim_CallCount("VR8_RegisterUserIlluminant"), 1u);
    // Illuminant 3 is D65: the user condition sets the measuring light and leaves the illuminant
    // of the setting in force.
    const auto expected = LxColour(r, 0, 0, 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(out[i], expected[std::size_t(i)]);
    }
}

void TestVR8Colour::unregisteredUserIlluminant_data()
{
    // Both rows run against the same store, with one record without a step in slot 1. The column
    // picks the slot, and with it the reason for the refusal: a slot without a record, or a record
    // that cannot be used.
    QTest::addColumn<int>("illuminant");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("message");
    // Slot 2 is empty: nothing to register.
    QTest::newRow("empty slot") << int(ColorIlluminantUser2) << int(CVR8SDKController::ErrorUserIlluminant) << 15;
    // Slot 1 holds a record without a wavelength step: kept in its slot, but
    // its values cannot be placed on the instrument's scale, which is said
    // with the illuminant's name.
    QTest::newRow("spectrum without a step") << int(ColorIlluminantUser1) << int(CModel::ErrorIlluminantUnusable)
                                             << int(MessageIlluminantUnusable);
}

void TestVR8Colour::unregisteredUserIlluminant()
{
    // Nothing usable to register: the calculation is refused.
    QFETCH(int, illuminant);
    QFETCH(int, result);
    QFETCH(int, message);
    const float* d65 = TableSpectrum(ILLUMINANT_D65);
    QVERIFY(d65);
    StoreUserIlluminant(d65, 0);
    const Block block = BlockOf(Sample());
    const tMeasureConditionSetting setting = Conditions(illuminant, 0);
    float out[3] = { -1, -1, -1 };
    VR8Sim_ClearCallLog();
    QCOMPARE(Controller()->CalculateColorFromPreRad(out, block.data(), &setting, MeasureConditionD65,
                                                    CVR8SDKController::DATA_TYPE_LAB),
             FuncRetCode(result));
    QCOMPARE(m_errors, QList<int>({ message }));
    // The caller's buffer keeps its -1, so the refusal comes before any result is written.
    QCOMPARE(out[0], -1.0f);
    QCOMPARE(VR8Sim_CallCount("VR8_RegisterUserIlluminant"), 0u);
}

void TestVR8Colour::wrongOutputType()
{
    const Block block = BlockOf(Sample());
    const tMeasureConditionSetting setting = Conditions(20, 0);
    float out[3] = { -1, -1, -1 };
    VR8Sim_ClearCallLog();
    // 3 is the number after XYZ, the last output type used here. Each of the two entry points
    // answers with an error code of its own, and the call count below shows that neither got as
    // far as calculating.
    QCOMPARE(Controller()->CalculateColorFromPreRad(out, block.data(), &setting, MeasureConditionM1,
                                                    CVR8SDKController::DATA_TYPE(3)),
             FuncRetCode(CVR8SDKController::ErrorColorType));
    QCOMPARE(Controller()->CalculateColorFromSpectrum(out, block.data(), &setting, MeasureConditionM1,
                                                      CVR8SDKController::DATA_TYPE(3)),
             FuncRetCode(CVR8SDKController::ErrorColorSpectrumType));
    QCOMPARE(VR8Sim_CallCount("VR8_CalculateData"), 0u);
    QCOMPARE(out[0], -1.0f);
}

void TestVR8Colour::refusedOption()
{
    const Block block = BlockOf(Sample());
    const tMeasureConditionSetting setting = Conditions(20, 0);
    // Four values for the density call; the colour call further down needs only the first three.
    float out[4];
    // The failure is armed again before each call that should meet one. The colour call at the end
    // relies on this: its options have to be accepted for it to reach the failing calculation.
    VR8Sim_FailCall("VR8_SetOption", VR8_ERR_OPTION, 1);
    QCOMPARE(Controller()->SetColorCondition(&setting, MeasureConditionM1),
             FuncRetCode(CVR8SDKController::ErrorColorCondition));
    QCOMPARE(m_errors, QList<int>({ 9 }));
    VR8Sim_FailCall("VR8_SetOption", VR8_ERR_OPTION, 1);
    // The same refused option now comes back as ErrorDensity instead of ErrorColorCondition: the
    // code names the calculation that was asked for, not the step that failed.
    QCOMPARE(Controller()->CalculateDensity(out, 4, block.data(), VR8_BLOCK_VALUES, &setting, MeasureConditionM1),
             FuncRetCode(CVR8SDKController::ErrorDensity));
    VR8Sim_FailCall("VR8_CalculateData", VR8_ERR_CALCULATION, 1);
    QCOMPARE(Controller()->CalculateColor(out, block.data(), &setting, MeasureConditionM1,
                                          CVR8SDKController::DATA_TYPE_XYZ),
             FuncRetCode(CVR8SDKController::ErrorColor));
    // Three failed calls but two messages, so one of the last two reports its failure through the
    // return code alone.
    QCOMPARE(m_errors, QList<int>({ 9, 9 }));
}

void TestVR8Colour::tile()
{
    const Reflectance r = Sample();
    const Block block = BlockOf(r);
    float lab[3];
    // The tile variant takes illuminant and observer as arguments instead of a setting, and has no
    // output type: it gives L*a*b*. The expected call below names the same pair as observer 0 and
    // illuminant 2.
    QCOMPARE(Controller()->CalculateColorFromPreRadTileMeasurement(lab, block.data(), MeasureConditionM1,
                                                                   ColorIlluminantD50, ColorView2Degree),
             0);
    const auto expected = LxColour(r, 0, 0, 2);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(lab[i], expected[std::size_t(i)]);
    }
}

// Runs on QCoreApplication, so the test needs no display. The moc output is included after it
// because the class with Q_OBJECT is declared in a source file, not in a header.
QTEST_GUILESS_MAIN(TestVR8Colour)
#include "tst_vr8colour.moc"
