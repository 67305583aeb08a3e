// User illuminants in the model: taken from the handheld, renamed, deleted, shown in five slots, looked
// up for the measuring conditions and registered with the VR-8.
#include <QtTest>

#include <QDir>
#include <QFile>

#include <memory>

#include "CApplicationData.h"
#include "CIlluminantData.h"
#include "CModel.h"
#include "MessageTables.h"
#include "CVRSDKController.h"
#include "Paths.h"
#include "SpectralBlock.h"
#include "VR8SDK.h"
#include "VR8SDKSimulator.h"
#include "vxAPISimulator.h"

namespace {

// A spectrum told apart by its number: a slope that starts at `base`.
std::vector<float> Spectrum(float base)
{
    // Values rise by 0.5 per step, so base 20 gives 20.0, 20.5 and so on up to 68.0 at index 96.
    // Multiples of 0.5 are exact in a float, which lets the tests compare spectra with equality,
    // and element 0 is the base itself, so one value tells which spectrum a record holds.
    std::vector<float> spd(ILLUMINANT_SPECTRUM_COUNT);
    for (int i = 0; i < ILLUMINANT_SPECTRUM_COUNT; ++i) {
        spd[size_t(i)] = base + 0.5f * float(i);
    }
    return spd;
}

// XYZ of a mid grey lit by the registered user illuminant, as the VR-8 computes it.
QVector<float> GreyUnderRegistered()
{
    // Each row is an option and its value. VR8_SetOption() takes both by address, which is why
    // they sit in an array and are not passed as constants.
    const unsigned options[][2] = {{VR8_OPTION_CONDITION, 2}, {VR8_OPTION_ILLUMINANT, VR8_ILLUMINANT_USER},
                                   {VR8_OPTION_OBSERVER, 0}, {VR8_OPTION_OUTPUT, VR8_OUTPUT_XYZ}};
    for (const auto& option : options) {
        if (VR8_SetOption(&option[0], &option[1]) != VR8_OK) {
            return {};
        }
    }
    // A flat reflectance of 0.5 keeps the sample fixed, so with the options above also fixed, a
    // change in the result comes from the registered illuminant.
    float reflectance[SPECTRAL_BLOCK_REFLECTANCE_36];
    std::fill(std::begin(reflectance), std::end(reflectance), 0.5f);
    float block[SPECTRAL_BLOCK_VALUES];
    SpectralBlockFromReflectance36(block, reflectance, SPECTRAL_SOURCE_VR8);
    float out[3] = {};
    // Both counts go in by address and therefore need variables of their own. They must match the
    // sizes of `out` and `block`.
    unsigned outCount = 3;
    unsigned inCount = SPECTRAL_BLOCK_VALUES;
    // A failure here, like a refused option above, gives an empty vector. Two failures would
    // compare as equal, so a caller has to check for three values before it trusts a match.
    if (VR8_CalculateData(out, &outCount, block, &inCount) != VR8_OK) {
        return {};
    }
    return {out[0], out[1], out[2]};
}

// ORs the flags of the listed conditions into one value, the form in which the settings keep them.
// Order and duplicates make no difference, and an empty list gives 0.
int Mask(const QList<int>& conditions)
{
    int mask = 0;
    for (const int condition : conditions) {
        mask |= GetMeasureConditionFlag(MeasureConditionIndex(condition));
    }
    return mask;
}

} // namespace

// Qt Test runs the private slots as tests, with init() before and cleanup() after each test
// function and each of its data rows; a slot ending in _data fills the table for the test of the
// same name. The helpers stand under plain `private`, so they are not run as tests. Where a result
// is saved, the tests read it back through a separate store object as well as from the model, so a
// change that stays in memory is noticed.
class TestModelIlluminants : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void handheldIlluminantIsImported();
    void sixStoredFiveShown();
    void addRefused_data();
    void addRefused();
    void rename_data();
    void rename();
    void renameRefusesEveryForbiddenCharacter();
    void deleteMovesTheLaterOnesUp();
    void deleteMovesTheSavedConditions_data();
    void deleteMovesTheSavedConditions();
    void changesAfterStartKeepTheStoredOnes_data();
    void changesAfterStartKeepTheStoredOnes();
    void selectedStoredIlluminant();
    void illuminantOfTheMeasuringConditions_data();
    void illuminantOfTheMeasuringConditions();
    void registrationHandsTheStoredValuesToTheVR8();
    void registrationFailures();
    void unusableStoredIlluminantIsSaidOnce();

private:
    void ConnectHandheld();
    FuncRetCode AddFromHandheld(float base, tIlluminantDataList::Data* entry = nullptr);
    QStringList StoredNames();
    QStringList NamesInFile();

    // Made anew by init() and emptied by cleanup(), so no model outlives its data row.
    std::unique_ptr<CModel> m_model;
    // The model gets the address of this list. As the later member it is destroyed before m_model,
    // which does no harm because cleanup() has already emptied m_model.
    QStringList m_arguments;
    // Codes in the order in which the model sent them, so a test can check how often a message
    // appeared as well as which one.
    QList<int> m_messages;
};

// Gives each row the same start: simulators at their initial state, no stored illuminants and no
// recorded messages. The simulators and the file come first, so the new model cannot meet what the
// previous row left behind.
void TestModelIlluminants::init()
{
    VXSim_Reset();
    VR8Sim_Reset();
    // Replaces the controller's waits with nothing, so the tests do not spend real time on them.
    CVRSDKController::SetSleepFunction([](unsigned long) {});
    QDir().mkpath(GetHomeDirectory());
    // The result is ignored on purpose: on a first run there is no file to remove. addRefused()
    // relies on this removal, since it takes an existing file as proof that something was saved.
    QFile::remove(GetHomeDirectory() + QStringLiteral("/UserLight.bin"));
    m_messages.clear();
    m_model.reset(new CModel(nullptr, &m_arguments));
    m_model->UpdateAppStatus(CModel::APP_STATUS_SETTING);
    // Records the code and then acknowledges it in place of a user. The connection belongs to this
    // one model object: a test that replaces m_model gets no entries in m_messages from the new
    // one unless it connects again.
    connect(m_model.get(), &CModel::ErrorMessage, this, [this](int code) {
        m_messages.append(code);
        m_model->ErrorMessagePushOK();
    });
}

void TestModelIlluminants::cleanup()
{
    // Destroys the model while the arguments and the message list that it refers to still exist.
    m_model.reset();
}

// Plugs in the simulated VR-3 before connecting, since the connection needs a device to find. A
// QCOMPARE that fails in a helper returns from the helper only: the test counts as failed, but its
// body runs on.
void TestModelIlluminants::ConnectHandheld()
{
    VXSim_Plug(DI_MODEL_VR3, 30004567);
    unsigned kind = 0;
    unsigned serial = 0;
    QCOMPARE(m_model->ConnectVRSDK(&kind, &serial), 0);
}

// Imports one illuminant the way the dialog does: the spectrum is put on the simulated handheld,
// the handheld is selected as the source, and the model adds what it finds there. The result code
// is returned unchecked, so the caller has to compare it. ConnectHandheld() must have run first.
FuncRetCode TestModelIlluminants::AddFromHandheld(float base, tIlluminantDataList::Data* entry)
{
    const std::vector<float> spd = Spectrum(base);
    VXSim_SetUserIlluminant(spd.data());
    // Needed before every import, because a successful one moves the selection to the new record;
    // after six imports, for example, the selected index is 5.
    m_model->SetSelectIlluminantFileID(CModel::SELECT_LIIUMINANT_VRSDK, 0);
    tIlluminantDataList::Data local;
    // The caller may leave `entry` out; the local record then takes the result and is dropped.
    return m_model->AddIlluminantData(entry ? entry : &local);
}

// Gives one name per slot, not per stored illuminant: free slots appear as empty names and a sixth
// illuminant does not appear at all. Compare with NamesInFile(), which has no such limit.
QStringList TestModelIlluminants::StoredNames()
{
    QStringList names;
    const tIlluminantDataList& list = m_model->GetIlluminantDataList();
    for (const auto& slot : list.List) {
        names.append(slot.Name);
    }
    return names;
}

// What a fresh start would read back.
QStringList TestModelIlluminants::NamesInFile()
{
    // A store of its own reads the file again, so the result does not depend on what the model
    // holds in memory.
    CIlluminantData store;
    store.Initialize();
    unsigned count = 0;
    tIlluminantData* records = nullptr;
    store.GetIlluminantData(&count, &records);
    QStringList names;
    for (unsigned i = 0; i < count; ++i) {
        // The names are copied out here, so nothing refers to the store's records once `store`
        // goes out of scope.
        names.append(records[i].Name);
    }
    return names;
}

void TestModelIlluminants::handheldIlluminantIsImported()
{
    ConnectHandheld();
    tIlluminantDataList::Data entry;
    QCOMPARE(AddFromHandheld(20.0f, &entry), 0);
    QCOMPARE(entry.Name, QStringLiteral("UserIlluminant1"));

    CIlluminantData store;
    store.Initialize();
    // The store returns a pointer, which is checked before the fields are read; without that check
    // a failed import would crash the test program instead of failing one test.
    const tIlluminantData* record = store.GetRegisterIlluminantData(0);
    QVERIFY(record);
    QCOMPARE(record->Name, QStringLiteral("UserIlluminant1"));
    QCOMPARE(record->Device, 2);   // VR-3
    QCOMPARE(record->StartWavelength, 300);
    QCOMPARE(record->Pitch, 5);
    QCOMPARE(record->EndWavelength, 780);
    const std::vector<float> spd = Spectrum(20.0f);
    // 300 to 780 nm in steps of 5 nm makes 97 values. They must arrive unchanged, so the
    // comparison is exact and without a tolerance.
    QVERIFY(std::equal(spd.begin(), spd.end(), record->Spectrum));
    QCOMPARE(record->Date.size(), 14);

    const tIlluminantDataList& list = m_model->GetIlluminantDataList();
    // Index ties a slot to its stored record, counted from 0; a free slot has -1.
    QCOMPARE(list.List[0].Index, 0);
    QCOMPARE(list.List[0].Device, 2);
    // Starts at -1 so that the 0 checked below must have been written by the call.
    int index = -1;
    CModel::SELECT_LIIUMINANT_KIND kind = CModel::SELECT_LIIUMINANT_NONE;
    m_model->GetSelectIlluminantFileID(&kind, &index);
    QCOMPARE(index, 0);
    QVERIFY(m_messages.isEmpty());
}

void TestModelIlluminants::sixStoredFiveShown()
{
    ConnectHandheld();
    for (int i = 0; i < 6; ++i) {
        // The bases 0 to 5 number the spectra, which lets the end of the test recognise the sixth
        // by its first value.
        QCOMPARE(AddFromHandheld(float(i)), 0);
    }
    QCOMPARE(StoredNames(), (QStringList{"UserIlluminant1", "UserIlluminant2", "UserIlluminant3",
                                         "UserIlluminant4", "UserIlluminant5"}));
    // With the five default names in use, the sixth is named with the number 0.
    QCOMPARE(NamesInFile(), (QStringList{"UserIlluminant1", "UserIlluminant2", "UserIlluminant3",
                                         "UserIlluminant4", "UserIlluminant5", "UserIlluminant0"}));
    int index = -1;
    // Only the index is wanted here, so the kind is passed as null. Index 5 lies behind the last
    // slot, 4, and shows that the selection counts stored records and not slots.
    m_model->GetSelectIlluminantFileID(nullptr, &index);
    QCOMPARE(index, 5);

    // The sixth stays selectable as a stored illuminant though it has no slot.
    m_model->SetSelectIlluminantFileID(CModel::SELECT_LIIUMINANT_FILE, 5);
    tIlluminantData selected;
    QCOMPARE(m_model->GetSelectIlluminantData(&selected), 0);
    QCOMPARE(selected.Name, QStringLiteral("UserIlluminant0"));
    QCOMPARE(selected.Spectrum[0], 5.0f);
}

// Each source has its own result code. The handheld is connected in the rows where it is not the
// cause, so the refusal must come from the chosen source; in the LX-610K row a connected VR-3 does
// not help.
void TestModelIlluminants::addRefused_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<int>("result");
    QTest::newRow("no source") << int(CModel::SELECT_LIIUMINANT_NONE) << true << 10019;
    QTest::newRow("the stored list itself") << int(CModel::SELECT_LIIUMINANT_FILE) << true << 10018;
    QTest::newRow("handheld not connected") << int(CModel::SELECT_LIIUMINANT_VRSDK) << false << 10020;
    QTest::newRow("LX-610K not connected") << int(CModel::SELECT_LIIUMINANT_VADUD) << true << 10021;
}

void TestModelIlluminants::addRefused()
{
    QFETCH(int, source);
    QFETCH(bool, connected);
    QFETCH(int, result);
    if (connected) {
        ConnectHandheld();
        const std::vector<float> spd = Spectrum(1.0f);
        // With a usable spectrum ready on the handheld, a missing illuminant cannot be the reason
        // for the refusal.
        VXSim_SetUserIlluminant(spd.data());
    }
    m_model->SetSelectIlluminantFileID(CModel::SELECT_LIIUMINANT_KIND(source), 0);
    tIlluminantDataList::Data entry;
    QCOMPARE(m_model->AddIlluminantData(&entry), result);
    // A refused import must leave no trace, neither in the slots nor on disk.
    QCOMPARE(m_model->GetIlluminantDataList().List[0].Index, -1);
    QVERIFY(!QFile::exists(GetHomeDirectory() + QStringLiteral("/UserLight.bin")));
}

// In the message column -1 stands for no message. `stored` is the name expected afterwards: the
// new one on success, the old one on a refusal.
void TestModelIlluminants::rename_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("message");
    QTest::addColumn<QString>("stored");

    QTest::newRow("a new name") << 1 << "Booth lamp" << 0 << -1 << "Booth lamp";
    // Names are compared without regard to case, so this differs from UserIlluminant1 only on the
    // screen and is refused.
    QTest::newRow("another's name in other case") << 1 << "USERILLUMINANT1" << int(CModel::ErrorIlluminantNameTaken)
                                                  << int(MessageIlluminantNameTaken) << "UserIlluminant2";
    // An illuminant does not clash with itself: confirming the dialog without a change succeeds.
    QTest::newRow("its own name") << 0 << "UserIlluminant1" << 0 << -1 << "UserIlluminant1";
    // 100 characters is the longest name accepted. One more is refused with the same code and
    // message as an empty name.
    QTest::newRow("100 characters") << 2 << QString(100, 'x') << 0 << -1 << QString(100, 'x');
    QTest::newRow("101 characters") << 2 << QString(101, 'x') << 10027 << 6 << "UserIlluminant3";
    QTest::newRow("empty") << 2 << QString() << 10027 << 6 << "UserIlluminant3";
    // The colon decides here, not the D50 in front of it: a standard name is refused when it is
    // the whole name, as in the next row.
    QTest::newRow("a colon") << 2 << "D50: booth" << 10041 << 47 << "UserIlluminant3";
    // The exports would label the values as the standard illuminant's.
    QTest::newRow("a standard illuminant") << 2 << "D50" << int(CModel::ErrorIlluminantNameStandard)
                                           << int(MessageIlluminantNameStandard) << "UserIlluminant3";
    QTest::newRow("Auto in small letters") << 2 << "auto" << int(CModel::ErrorIlluminantNameStandard)
                                           << int(MessageIlluminantNameStandard) << "UserIlluminant3";
    QTest::newRow("a measuring condition") << 0 << "M2" << int(CModel::ErrorIlluminantNameStandard)
                                           << int(MessageIlluminantNameStandard) << "UserIlluminant1";
}

void TestModelIlluminants::rename()
{
    QFETCH(int, index);
    QFETCH(QString, name);
    QFETCH(int, result);
    QFETCH(int, message);
    QFETCH(QString, stored);
    ConnectHandheld();
    // Three illuminants give the rows a neighbour whose name can be taken, and show whether the
    // right one of several is changed.
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(AddFromHandheld(float(i)), 0);
    }
    m_model->SetSelectIlluminantFileID(CModel::SELECT_LIIUMINANT_FILE, index);
    QString edited = name;
    QCOMPARE(m_model->EditIlluminanceItem(edited), result);
    // A refusal sends exactly one message and a success sends none.
    QCOMPARE(m_messages, message < 0 ? QList<int>{} : QList<int>{message});
    // The list in memory and the file are checked separately, since either could be changed
    // without the other.
    QCOMPARE(StoredNames().at(index), stored);
    QCOMPARE(NamesInFile().at(index), stored);
    if (result == 0) {
        // Checked after a success only; what the call leaves in its argument after a refusal is
        // not fixed by this test.
        QCOMPARE(edited, stored);
    }
}

void TestModelIlluminants::renameRefusesEveryForbiddenCharacter()
{
    ConnectHandheld();
    QCOMPARE(AddFromHandheld(1.0f), 0);
    m_model->SetSelectIlluminantFileID(CModel::SELECT_LIIUMINANT_FILE, 0);
    // The literal holds nine characters once the escapes are resolved: slash, backslash, colon,
    // asterisk, question mark, double quote, less-than, greater-than and bar. Each makes one name
    // and one message, hence the 9 below.
    for (const QChar c : QStringLiteral("/\\:*?\"<>|")) {
        QString name = QStringLiteral("lamp") + c;
        QCOMPARE(m_model->EditIlluminanceItem(name), 10041);
    }
    QCOMPARE(m_messages.size(), 9);
    QCOMPARE(NamesInFile(), QStringList{"UserIlluminant1"});
    // Spaces, brackets and # are allowed, so the check must not be widened to all punctuation.
    QString fine = QStringLiteral("lamp (5000 K) #2");
    QCOMPARE(m_model->EditIlluminanceItem(fine), 0);
    QCOMPARE(NamesInFile(), QStringList{"lamp (5000 K) #2"});
}

void TestModelIlluminants::deleteMovesTheLaterOnesUp()
{
    ConnectHandheld();
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(AddFromHandheld(float(10 * i)), 0);
    }
    // Kept by value before the deletion, so it can be compared with what stands in position 2
    // afterwards. Its base is 20, as the bases here are 0, 10, 20 and 30.
    const tIlluminantData third = m_model->GetUserIlluminantData(ColorIlluminantUser3, MeasureConditionM1);
    m_model->SetSelectIlluminantFileID(CModel::SELECT_LIIUMINANT_FILE, 1);
    QCOMPARE(m_model->DeleteIlluminantData(), 0);
    // The names stay with their records while the positions close up, so UserIlluminant3 now
    // stands in the second slot. The number in a default name therefore says nothing about the
    // position.
    QCOMPARE(StoredNames(), (QStringList{"UserIlluminant1", "UserIlluminant3", "UserIlluminant4", "", ""}));
    QCOMPARE(NamesInFile(), (QStringList{"UserIlluminant1", "UserIlluminant3", "UserIlluminant4"}));
    // The former user illuminant 3 is now user illuminant 2.
    const tIlluminantData second = m_model->GetUserIlluminantData(ColorIlluminantUser2, MeasureConditionM1);
    QCOMPARE(second.Name, third.Name);
    QCOMPARE(second.Spectrum[0], 20.0f);
    QCOMPARE(m_model->GetIlluminantDataList().List[3].Index, -1);

    // An index outside the list deletes nothing.
    m_model->SetSelectIlluminantFileID(CModel::SELECT_LIIUMINANT_FILE, 7);
    // An index without a record counts as success, not as an error, and the three that are left
    // stay.
    QCOMPARE(m_model->DeleteIlluminantData(), 0);
    QCOMPARE(NamesInFile().size(), 3);
}

void TestModelIlluminants::deleteMovesTheSavedConditions_data()
{
    // The main window's, the density window's and the automatic export's
    // conditions all start as `illuminant` and `conditions`; then the stored
    // illuminant `deleted` goes.
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("deleted");
    QTest::addColumn<int>("illuminant");
    QTest::addColumn<QList<int>>("conditions");
    QTest::addColumn<int>("movedIlluminant");
    QTest::addColumn<QList<int>>("movedConditions");
    // A column of its own, because the density window falls back to other default conditions than
    // the two other records; the rows differ in it only where no condition is left.
    QTest::addColumn<QList<int>>("movedDensityConditions");
    QTest::addColumn<QList<int>>("messages");

    const int user1 = MeasureConditionUserIlluminant1;
    const int m0 = MeasureConditionM0;
    const int m1 = MeasureConditionM1;
    const int m2 = MeasureConditionM2;
    // Index 1 goes, so index 2 becomes index 1: user illuminant 3 turns into 2, and the user
    // condition moves down by one with it. No selection is lost, so there is no message.
    QTest::newRow("a later one moves up")
        << 4 << 1 << int(ColorIlluminantUser3) << QList<int>{ m1, user1 + 2 }
        << int(ColorIlluminantUser2) << QList<int>{ m1, user1 + 1 } << QList<int>{ m1, user1 + 1 } << QList<int>{};
    // Index 2 goes, while the settings refer to indexes 0 and 1. Only references behind the
    // deleted one may move.
    QTest::newRow("earlier ones stay")
        << 4 << 2 << int(ColorIlluminantUser2) << QList<int>{ user1, user1 + 1 }
        << int(ColorIlluminantUser2) << QList<int>{ user1, user1 + 1 } << QList<int>{ user1, user1 + 1 }
        << QList<int>{};
    // Illuminant 2 is index 1, the one deleted. All three records lose it, yet message 8 is
    // expected once and not three times.
    QTest::newRow("the deleted illuminant becomes D50, once for all records")
        << 4 << 1 << int(ColorIlluminantUser2) << QList<int>{ m0 }
        << int(ColorIlluminantD50) << QList<int>{ m0 } << QList<int>{ m0 } << QList<int>{ 8 };
    // User condition 2 (index 1) is dropped and user condition 4 (index 3) becomes 3 (index 2).
    // Auto names no stored illuminant and stays as it is.
    QTest::newRow("the deleted condition goes, later ones move up")
        << 4 << 1 << int(ColorIlluminantAuto) << QList<int>{ m1, user1 + 1, user1 + 3 }
        << int(ColorIlluminantAuto) << QList<int>{ m1, user1 + 2 } << QList<int>{ m1, user1 + 2 }
        << QList<int>{ 8 };
    // Removing the only condition would leave a mask of 0, with nothing to measure under. The main
    // window and the automatic export go back to M0, M1 and M2, the density window to M1 alone.
    QTest::newRow("the only condition deleted: the default conditions")
        << 3 << 0 << int(ColorIlluminantD65) << QList<int>{ user1 }
        << int(ColorIlluminantD65) << QList<int>{ m0, m1, m2 } << QList<int>{ m1 } << QList<int>{ 8 };
    // Deleting index 0 moves index 4 to 3, and the settings follow it. The sixth record, index 5,
    // gets the last slot, so a reference left at user illuminant 5 would silently name another
    // spectrum.
    QTest::newRow("the sixth stored moves into the last slot")
        << 6 << 0 << int(ColorIlluminantUser5) << QList<int>{ user1 + 4 }
        << int(ColorIlluminantUser4) << QList<int>{ user1 + 3 } << QList<int>{ user1 + 3 } << QList<int>{};
    // Index 5 lies behind the slots, so no setting can refer to it and nothing in front of it
    // moves.
    QTest::newRow("an illuminant without a slot moves nothing")
        << 6 << 5 << int(ColorIlluminantUser5) << QList<int>{ user1 + 4 }
        << int(ColorIlluminantUser5) << QList<int>{ user1 + 4 } << QList<int>{ user1 + 4 } << QList<int>{};
}

void TestModelIlluminants::deleteMovesTheSavedConditions()
{
    QFETCH(int, stored);
    QFETCH(int, deleted);
    QFETCH(int, illuminant);
    QFETCH(QList<int>, conditions);
    QFETCH(int, movedIlluminant);
    QFETCH(QList<int>, movedConditions);
    QFETCH(QList<int>, movedDensityConditions);
    QFETCH(QList<int>, messages);
    ConnectHandheld();
    for (int i = 0; i < stored; ++i) {
        QCOMPARE(AddFromHandheld(float(10 * i)), 0);
    }
    // Starts from the defaults and changes two fields. The others must survive the deletion, which
    // the loop below checks by DensityStatus.
    tMeasureConditionSetting setting = *GetDefaultMeasureConditionSetting();
    setting.Illuminant = illuminant;
    setting.MeasureConditionFlag = Mask(conditions);
    QCOMPARE(m_model->SetMeasureConditionSetting(setting, MainWindow), 0);
    QCOMPARE(m_model->SetMeasureConditionSetting(setting, DensityBalanceWindow), 0);
    tSetting general = m_model->GetSetting();
    general.MeasureCondition = setting;
    QCOMPARE(m_model->SetSetting(general), 0);
    // The spectrum that the main window's colours are computed under.
    const tIlluminantData before = m_model->GetUserIlluminantData(unsigned(illuminant), MeasureConditionM1);

    m_model->SetSelectIlluminantFileID(CModel::SELECT_LIIUMINANT_FILE, deleted);
    QCOMPARE(m_model->DeleteIlluminantData(), 0);
    QCOMPARE(m_messages, messages);
    QCOMPARE(NamesInFile().size(), stored - 1);

    // As a fresh start reads them back.
    CApplicationData saved;
    // A new CApplicationData takes the settings from disk, so an adjustment made only in the
    // model's memory would fail here.
    saved.Initialize();
    const tMeasureConditionSetting* records[] = { &saved.GetMeasureConditionSetting(MainWindow),
                                                  &saved.GetSetting().MeasureCondition,
                                                  &saved.GetMeasureConditionSetting(DensityBalanceWindow) };
    for (const tMeasureConditionSetting* record : records) {
        QCOMPARE(record->Illuminant, movedIlluminant);
        // The density record is recognised by its address as the last entry, so the order of
        // `records` matters.
        const bool density = record == records[2];
        QCOMPARE(record->MeasureConditionFlag, Mask(density ? movedDensityConditions : movedConditions));
        QCOMPARE(record->DensityStatus, setting.DensityStatus);
    }
    // The running model has to agree with the file, or the open windows would go on using the old
    // reference.
    QCOMPARE(m_model->GetMeasureConditionSetting(MainWindow).Illuminant, movedIlluminant);
    QCOMPARE(m_model->GetSetting().MeasureCondition.MeasureConditionFlag, Mask(movedConditions));

    // A moved reference still names the spectrum it named before.
    if (messages.isEmpty() && IsObserverIlluminantUser(unsigned(illuminant))) {
        const tIlluminantData after =
            m_model->GetUserIlluminantData(unsigned(movedIlluminant), MeasureConditionM1);
        QCOMPARE(after.Name, before.Name);
        QCOMPARE(after.Spectrum[0], before.Spectrum[0]);
    }
}

void TestModelIlluminants::changesAfterStartKeepTheStoredOnes_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("delete") << "delete" << QStringList{"UserIlluminant1", "UserIlluminant3"};
    QTest::newRow("rename") << "rename" << QStringList{"UserIlluminant1", "Booth", "UserIlluminant3"};
}

void TestModelIlluminants::changesAfterStartKeepTheStoredOnes()
{
    // The first change after start-up, before the dialog has read the list, works on what is stored.
    QFETCH(QString, change);
    QFETCH(QStringList, expected);
    ConnectHandheld();
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(AddFromHandheld(float(i)), 0);
    }
    // Releases the handheld from the first model before a second one is built.
    QCOMPARE(m_model->DisconnectVRSDK(), 0);
    // The new model is constructed before reset() destroys the old one, so the two exist together
    // for a moment.
    m_model.reset(new CModel(nullptr, &m_arguments));
    QCOMPARE(m_model->Initialize(), 0);
    // The list is deliberately not asked for before the change, as reading it could load it. A
    // change applied to an empty list would not give the expected names.
    m_model->SetSelectIlluminantFileID(CModel::SELECT_LIIUMINANT_FILE, 1);
    if (change == QLatin1String("delete")) {
        QCOMPARE(m_model->DeleteIlluminantData(), 0);
    } else {
        QString name = QStringLiteral("Booth");
        QCOMPARE(m_model->EditIlluminanceItem(name), 0);
    }
    QCOMPARE(NamesInFile(), expected);
}

void TestModelIlluminants::selectedStoredIlluminant()
{
    ConnectHandheld();
    QCOMPARE(AddFromHandheld(3.0f), 0);
    tIlluminantData out;
    // A marker: if the name is still there after the call, the call wrote nothing.
    out.Name = QStringLiteral("untouched");
    // One illuminant is stored, so index 1 has no record. The call still returns 0, and only the
    // untouched output tells the caller that nothing was found.
    m_model->SetSelectIlluminantFileID(CModel::SELECT_LIIUMINANT_FILE, 1);
    QCOMPARE(m_model->GetSelectIlluminantData(&out), 0);
    QCOMPARE(out.Name, QStringLiteral("untouched"));
    m_model->SetSelectIlluminantFileID(CModel::SELECT_LIIUMINANT_FILE, 0);
    QCOMPARE(m_model->GetSelectIlluminantData(&out), 0);
    QCOMPARE(out.Name, QStringLiteral("UserIlluminant1"));
    // A kind that matches no source gives 10019, the code that an import without a source also
    // returns.
    m_model->SetSelectIlluminantFileID(CModel::SELECT_LIIUMINANT_KIND(9), 0);
    QCOMPARE(m_model->GetSelectIlluminantData(&out), 10019);

    // Straight from the handheld, and nothing when it is gone.
    const std::vector<float> spd = Spectrum(7.0f);
    VXSim_SetUserIlluminant(spd.data());
    m_model->SetSelectIlluminantFileID(CModel::SELECT_LIIUMINANT_VRSDK, 0);
    QCOMPARE(m_model->GetSelectIlluminantData(&out), 0);
    QCOMPARE(out.Spectrum[0], 7.0f);
    VXSim_Unplug();
    // The spectrum on the handheld starts at 7, so -1 can remain only if the call leaves the
    // record alone. As with a missing index, the result is 0 all the same.
    out.Spectrum[0] = -1.0f;
    QCOMPARE(m_model->GetSelectIlluminantData(&out), 0);
    QCOMPARE(out.Spectrum[0], -1.0f);
}

// A user illuminant chosen directly decides by itself, whatever the condition; D50 gives no user
// record even under a user condition; Auto follows the condition. A number without a stored record
// gives the empty one.
void TestModelIlluminants::illuminantOfTheMeasuringConditions_data()
{
    QTest::addColumn<int>("illuminant");
    QTest::addColumn<int>("condition");
    QTest::addColumn<QString>("name");   // empty: the empty record
    QTest::newRow("user illuminant 1") << int(ColorIlluminantUser1) << int(MeasureConditionM1) << "UserIlluminant1";
    QTest::newRow("user illuminant 2") << int(ColorIlluminantUser2) << int(MeasureConditionM0) << "UserIlluminant2";
    QTest::newRow("user illuminant 3, two stored") << int(ColorIlluminantUser3) << int(MeasureConditionM1) << "";
    QTest::newRow("D50") << int(ColorIlluminantD50) << int(MeasureConditionUserIlluminant1) << "";
    QTest::newRow("Auto under user condition 2")
        << int(ColorIlluminantAuto) << int(MeasureConditionUserIlluminant2) << "UserIlluminant2";
    QTest::newRow("Auto under M1") << int(ColorIlluminantAuto) << int(MeasureConditionM1) << "";
    QTest::newRow("Auto under user condition 4, two stored")
        << int(ColorIlluminantAuto) << int(MeasureConditionUserIlluminant4) << "";
}

void TestModelIlluminants::illuminantOfTheMeasuringConditions()
{
    QFETCH(int, illuminant);
    QFETCH(int, condition);
    QFETCH(QString, name);
    ConnectHandheld();
    QCOMPARE(AddFromHandheld(1.0f), 0);
    QCOMPARE(AddFromHandheld(2.0f), 0);
    const tIlluminantData record =
        m_model->GetUserIlluminantData(unsigned(illuminant), MeasureConditionIndex(condition));
    QCOMPARE(record.Name, name);
    if (name.isEmpty()) {
        // QString treats a null and an empty string as equal, so the comparison above cannot tell
        // them apart. isNull() shows that the name was never set.
        QVERIFY(record.Name.isNull());
        QCOMPARE(record.Pitch, 0);
        QCOMPARE(record.Spectrum[0], 0.0f);
    } else {
        QCOMPARE(record.Pitch, 5);
        // The two illuminants were added with the bases 1 and 2, matching the last digit of their
        // default names.
        QCOMPARE(record.Spectrum[0], name.endsWith('1') ? 1.0f : 2.0f);
    }
}

void TestModelIlluminants::registrationHandsTheStoredValuesToTheVR8()
{
    ConnectHandheld();
    QCOMPARE(AddFromHandheld(40.0f), 0);
    QCOMPARE(AddFromHandheld(90.0f), 0);
    // The counter is compared with its earlier value, so calls made before this point do not
    // matter.
    const unsigned before = VR8Sim_CallCount("VR8_RegisterUserIlluminant");
    QCOMPARE(m_model->RegisterUserIlluminant(1), 0);
    QCOMPARE(VR8Sim_CallCount("VR8_RegisterUserIlluminant"), before + 1);
    const QVector<float> underStored = GreyUnderRegistered();
    // Makes sure that a colour was really computed; otherwise the equality at the end could hold
    // between two empty results.
    QCOMPARE(underStored.size(), 3);

    // The same 97 values registered by hand give the same colour; other values do not.
    const std::vector<float> other = Spectrum(40.0f);
    // Registering the other spectrum first does two things: it shows that the colour depends on
    // the illuminant, and it replaces what the model registered, so the match below comes from the
    // new registration.
    QCOMPARE(VR8_RegisterUserIlluminant(other.data()), int(VR8_OK));
    QVERIFY(GreyUnderRegistered() != underStored);
    const std::vector<float> same = Spectrum(90.0f);
    QCOMPARE(VR8_RegisterUserIlluminant(same.data()), int(VR8_OK));
    QCOMPARE(GreyUnderRegistered(), underStored);
    QVERIFY(m_messages.isEmpty());
}

void TestModelIlluminants::registrationFailures()
{
    ConnectHandheld();
    QCOMPARE(AddFromHandheld(40.0f), 0);
    // No stored illuminant at that index.
    QCOMPARE(m_model->RegisterUserIlluminant(3), 20024);
    QCOMPARE(m_model->RegisterUserIlluminant(-1), 20024);
    // The VR-8 refuses it.
    QCOMPARE(VR8Sim_FailCall("VR8_RegisterUserIlluminant", VR8_ERR_ARGUMENT, 1), 0);
    // Index 0 is stored, so this failure can come only from the simulated refusal. Unlike an
    // unusable illuminant, every failed registration sends its message again, three in all.
    QCOMPARE(m_model->RegisterUserIlluminant(0), 20024);
    QCOMPARE(m_messages, (QList<int>{15, 15, 15}));   // "Failed to register illuminant data to VR8SDK."
}

// A user illuminant kept with a value the colour calculation cannot take (as
// versions that imported any file left it) is never handed to the
// instrument: it is refused with its name, said once until the illuminants
// change, and the illuminant beside it registers as before.
void TestModelIlluminants::unusableStoredIlluminantIsSaidOnce()
{
    // The store is a child object of the model, so it can be reached directly. That allows a
    // record to be planted without going through an import.
    CIlluminantData* store = m_model->findChild<CIlluminantData*>();
    QVERIFY(store);
    auto* records = new tIlluminantData[2];
    const QStringList names { QStringLiteral("Dipped"), QStringLiteral("Sound") };
    for (int i = 0; i < 2; ++i) {
        records[i].Name = names.at(i);
        records[i].StartWavelength = 300;
        records[i].Pitch = 5;
        records[i].EndWavelength = 780;
        const std::vector<float> spd = Spectrum(10.0f * float(i + 1));
        std::copy(spd.begin(), spd.end(), records[i].Spectrum);
    }
    // Index 2 is 300 + 2 * 5 = 310 nm. One value slightly below zero is enough to make the whole
    // illuminant unusable.
    records[0].Spectrum[2] = -0.001f; // 310 nm
    QCOMPARE(store->SetIlluminantData(2, records), 0);
    QCOMPARE(store->SetIlluminantDataList(), 0);

    const unsigned before = VR8Sim_CallCount("VR8_RegisterUserIlluminant");
    QCOMPARE(m_model->RegisterUserIlluminant(0), FuncRetCode(CModel::ErrorIlluminantUnusable));
    // The second attempt returns the same code but adds no message.
    QCOMPARE(m_model->RegisterUserIlluminant(0), FuncRetCode(CModel::ErrorIlluminantUnusable));
    QCOMPARE(m_model->RegisterUserIlluminant(1), 0);
    // Of the three attempts only the one for the second illuminant reached the VR-8; the refusals
    // happen before the call.
    QCOMPARE(VR8Sim_CallCount("VR8_RegisterUserIlluminant"), before + 1);
    QCOMPARE(m_messages, QList<int>{ MessageIlluminantUnusable });
    QCOMPARE(m_model->ErrorMessageText(MessageIlluminantUnusable),
             GetErrorData(MessageIlluminantUnusable).message.arg(QStringLiteral("Dipped")));

    // The illuminants change: the next use says it again.
    m_model->SetSelectIlluminantFileID(CModel::SELECT_LIIUMINANT_FILE, 1);
    // The other illuminant is renamed and the bad one stays as it was: any change to the stored
    // illuminants is enough for the message to be sent again.
    QString name = QStringLiteral("Booth");
    QCOMPARE(m_model->EditIlluminanceItem(name), 0);
    QCOMPARE(m_model->RegisterUserIlluminant(0), FuncRetCode(CModel::ErrorIlluminantUnusable));
    QCOMPARE(m_messages, (QList<int>{ MessageIlluminantUnusable, MessageIlluminantUnusable }));
}

// Q_OBJECT is used in a .cpp file, so the moc file has to be included below it for the class to
// link and its slots to be found.
QTEST_MAIN(TestModelIlluminants)
#include "tst_modelilluminants.moc"
