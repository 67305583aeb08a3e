// The LX-610K through the model: connecting, reading the stored spectra as user illuminants and adding
// one to the store - through the real liblxAPI over the simulated instrument.
#include <QtTest>

#include <QDir>
#include <QFile>

#include <memory>

#include "CIlluminantData.h"
#include "CLXSDKController.h"
#include "CModel.h"
#include "Paths.h"
#include "lxhidSimulator.h"

// Drives CModel's VADUD calls, and in one test a bare CLXSDKController, against an instrument
// simulated in the same process. QtTest runs init() and cleanup() around each test function and
// each data row, so a test starts with a reset simulator, no UserLight.bin and a new model. Tests
// set up the instrument through the LXSim_ calls, act through the model, then check return codes,
// the message codes gathered in m_messages, and the simulator's state or log. Order matters: an
// instrument must be connected before its list is read, and the list read before an entry is
// picked by index.
class TestLXSDKController : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void connectReportsKindAndSerial_data();
    void connectReportsKindAndSerial();
    void connectFailures_data();
    void connectFailures();
    void controllerConnectTwiceAndDisconnectIdle();
    void storedSpectraBecomeIlluminants();
    void noStoredSpectra();
    void importedSpectrumIsStored();
    void addFromDisconnectedInstrument();
    void disconnectHandsTheInstrumentBack();
    void theProgramsCallsSendTheirExchanges();

private:
    std::unique_ptr<CModel> m_model;
    // The model is given this list's address, so it is a member rather than a local of init().
    QStringList m_arguments;
    QList<int> m_messages;
};

// The simulator is reset and the stored file removed before the model is built, so neither an
// earlier test's instrument state nor its saved illuminants can reach the new model.
void TestLXSDKController::init()
{
    LXSim_Reset();
    QDir().mkpath(GetHomeDirectory());
    QFile::remove(GetHomeDirectory() + QStringLiteral("/UserLight.bin"));
    m_messages.clear();
    m_model.reset(new CModel(nullptr, &m_arguments));
    m_model->UpdateAppStatus(CModel::APP_STATUS_SETTING);
    // Each message is acknowledged at once, as no user is there to press OK; the recorded code is
    // what the tests compare.
    connect(m_model.get(), &CModel::ErrorMessage, this, [this](int code) {
        m_messages.append(code);
        m_model->ErrorMessagePushOK();
    });
}

// A failed QCOMPARE returns from the test early, so the disconnect is repeated here and not left
// to the test body.
void TestLXSDKController::cleanup()
{
    if (m_model) {
        m_model->DisconnectVADUD();
    }
    m_model.reset();
}

void TestLXSDKController::connectReportsKindAndSerial_data()
{
    QTest::addColumn<QString>("serialText");
    QTest::addColumn<int>("model");
    QTest::addColumn<unsigned>("kind");
    // Model number 100 must be reported as kind 3, while 200 must still connect but give kind 0.
    QTest::newRow("LX-610K") << QStringLiteral("12345678") << 100 << 3u;
    QTest::newRow("another model number") << QStringLiteral("61000002") << 200 << 0u;
}

void TestLXSDKController::connectReportsKindAndSerial()
{
    QFETCH(QString, serialText);
    QFETCH(int, model);
    QFETCH(unsigned, kind);
    // The reset simulator already has an instrument at index 0; it is removed so that the one with
    // this row's serial is the only candidate.
    LXSim_UnplugAll();
    const int index = LXSim_Plug(serialText.toLatin1().constData());
    QVERIFY(index >= 0);
    QCOMPARE(LXSim_SetModel(index, unsigned(model)), 0);
    // 99 is neither expected kind, so a call that succeeded without writing the output would be
    // caught.
    unsigned gotKind = 99;
    unsigned serial = 0;
    QCOMPARE(m_model->ConnectVADUD(&gotKind, &serial), 0);
    QCOMPARE(gotKind, kind);
    QCOMPARE(serial, serialText.toUInt());
    QVERIFY(m_model->IsConnectVADUD());
    QCOMPARE(m_model->GetSerial(CModel::SDK_KIND_LX), serialText);
    QCOMPARE(LXSim_RemoteMode(index), 1);
    QVERIFY(m_messages.isEmpty());
}

void TestLXSDKController::connectFailures_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("result");
    // False only where there was nothing to open; the other two rows fail once the instrument is
    // already open.
    QTest::addColumn<bool>("heldAfterwards");
    QTest::newRow("no instrument") << QStringLiteral("unplugged") << 40002 << false;
    QTest::newRow("remote mode refused") << QStringLiteral("refused") << 40011 << true;
    QTest::newRow("factory data without the signature") << QStringLiteral("signature") << 40003 << true;
}

void TestLXSDKController::connectFailures()
{
    QFETCH(QString, fault);
    QFETCH(int, result);
    QFETCH(bool, heldAfterwards);
    if (fault == QLatin1String("unplugged")) {
        LXSim_UnplugAll();
    } else if (fault == QLatin1String("refused")) {
        // The first complete request is the remote-mode switch.
        LXSim_SetFault(LXSIM_FAULT_RETURN_CODE, 1, 2);
    } else {
        LXSim_SetSignature(0, "ABCD");
    }
    unsigned kind = 99;
    unsigned serial = 99;
    QCOMPARE(m_model->ConnectVADUD(&kind, &serial), result);
    // The three causes differ in the return value, yet all show the user the same single message,
    // 11.
    QCOMPARE(m_messages, QList<int>{11});
    QCOMPARE(kind, 99u);
    QCOMPARE(serial, 99u);
    // A failure after opening keeps the instrument; disconnecting closes it.
    QCOMPARE(m_model->IsConnectVADUD(), heldAfterwards);
    // Disconnecting returns 0 in the unplugged row too, where no instrument is held.
    QCOMPARE(m_model->DisconnectVADUD(), 0);
    QVERIFY(!m_model->IsConnectVADUD());
    QCOMPARE(m_model->GetSerial(CModel::SDK_KIND_LX), QString());
}

void TestLXSDKController::controllerConnectTwiceAndDisconnectIdle()
{
    CLXSDKController controller;
    QCOMPARE(controller.Disconnect(), 0);
    unsigned kind = 0;
    unsigned serial = 0;
    QCOMPARE(controller.Connect(&kind, &serial), 0);
    // The refused second connect must leave this value alone and must not drop the first
    // connection.
    unsigned again = 77;
    QCOMPARE(controller.Connect(&again, &serial), int(CLXSDKController::ErrorAlreadyConnected));
    QCOMPARE(again, 77u);
    QVERIFY(controller.IsConnect());
    // Without a list read nothing can be picked.
    tIlluminantData data;
    QCOMPARE(controller.GetIlluminantData(&data, 0), int(CLXSDKController::ErrorNoList));
    QCOMPARE(controller.Disconnect(), 0);
}

void TestLXSDKController::storedSpectraBecomeIlluminants()
{
    // Both outputs are optional: null pointers still give a successful connect.
    QCOMPARE(m_model->ConnectVADUD(nullptr, nullptr), 0);
    tIlluminantData* list = nullptr;
    int count = 0;
    QCOMPARE(m_model->GetIlluminantDataListVADUD(&list, &count), 0);
    QCOMPARE(count, LXSim_RecordCount(0));
    // The literal count also guards dates.at(i) below, which has exactly three entries.
    QCOMPARE(count, 3);
    const QStringList dates{"20260302091530", "20260302101530", "20260418141530"};
    for (int i = 0; i < count; ++i) {
        tLXSIM_RECORD stored;
        // The simulator numbers its records from 1, the list from 0.
        QCOMPARE(LXSim_GetRecord(0, i + 1, &stored), 0);
        const tIlluminantData& entry = list[i];
        QCOMPARE(entry.Date, dates.at(i));
        QCOMPARE(entry.Device, 3);
        QCOMPARE(entry.StartWavelength, 300);
        QCOMPARE(entry.Pitch, 5);
        QCOMPARE(entry.EndWavelength, 780);
        QVERIFY(entry.Name.isEmpty());
        // Entry j stands for 300 + 5 * j nm, so 0 to 11 cover 300 to 355 nm, below the
        // instrument's first value at 360 nm, and are filled with zero.
        for (int j = 0; j < 12; ++j) {
            QCOMPARE(entry.Spectrum[j], 0.0f);
        }
        // 360 nm, 555 nm and 780 nm: 1000 times the instrument's 1 nm value.
        QCOMPARE(entry.Spectrum[12], stored.spectrum[0] * 1000.0f);
        // Entry 51 is 300 + 51 * 5 = 555 nm; the stored spectrum starts at 360 nm in 1 nm steps,
        // so its index is 555 - 360 = 195.
        QCOMPARE(entry.Spectrum[51], stored.spectrum[195] * 1000.0f);
        QCOMPARE(entry.Spectrum[96], stored.spectrum[420] * 1000.0f);
        // Without this, an all-zero spectrum would pass the scaled comparisons.
        QVERIFY(entry.Spectrum[51] > 0.0f);
    }
    // An entry is picked by its index in the list.
    m_model->SetSelectIlluminantFileID(CModel::SELECT_LIIUMINANT_VADUD, 2);
    tIlluminantData picked;
    QCOMPARE(m_model->GetSelectIlluminantData(&picked), 0);
    QCOMPARE(picked.Date, dates.at(2));
    // With three entries the last valid index is 2. The bad index is reported when the data is
    // fetched, and without a message.
    m_model->SetSelectIlluminantFileID(CModel::SELECT_LIIUMINANT_VADUD, 3);
    QCOMPARE(m_model->GetSelectIlluminantData(&picked), int(CLXSDKController::ErrorIndex));
    QVERIFY(m_messages.isEmpty());
}

void TestLXSDKController::noStoredSpectra()
{
    LXSim_ClearRecords(0);
    QCOMPARE(m_model->ConnectVADUD(nullptr, nullptr), 0);
    // The made-up address is only compared, never dereferenced; it shows that a failed read leaves
    // both outputs untouched.
    tIlluminantData* list = reinterpret_cast<tIlluminantData*>(0x1);
    int count = 42;
    QCOMPARE(m_model->GetIlluminantDataListVADUD(&list, &count), int(CLXSDKController::ErrorNoStoredData));
    QCOMPARE(m_messages, QList<int>{13});
    QCOMPARE(count, 42);
    QCOMPARE(list, reinterpret_cast<tIlluminantData*>(0x1));
    m_model->SetSelectIlluminantFileID(CModel::SELECT_LIIUMINANT_VADUD, 0);
    tIlluminantData picked;
    // A failed read counts as no list at all, hence ErrorNoList and not ErrorIndex.
    QCOMPARE(m_model->GetSelectIlluminantData(&picked), int(CLXSDKController::ErrorNoList));
}

void TestLXSDKController::importedSpectrumIsStored()
{
    QCOMPARE(m_model->ConnectVADUD(nullptr, nullptr), 0);
    tIlluminantData* list = nullptr;
    int count = 0;
    QCOMPARE(m_model->GetIlluminantDataListVADUD(&list, &count), 0);
    // Copied by value, so the later comparison doesn't depend on the list's memory staying
    // unchanged.
    const tIlluminantData second = list[1];
    m_model->SetSelectIlluminantFileID(CModel::SELECT_LIIUMINANT_VADUD, 1);
    tIlluminantDataList::Data entry;
    QCOMPARE(m_model->AddIlluminantData(&entry), 0);
    QCOMPARE(entry.Name, QStringLiteral("UserIlluminant1"));
    QCOMPARE(m_model->GetIlluminantDataList().List[0].Device, 3);

    // A fresh store reads it back from UserLight.bin.
    CIlluminantData store;
    // The model is still alive here, so the entry must have reached the file during
    // AddIlluminantData, not at shutdown.
    store.Initialize();
    const tIlluminantData* record = store.GetRegisterIlluminantData(0);
    QVERIFY(record);
    QCOMPARE(record->Name, QStringLiteral("UserIlluminant1"));
    QCOMPARE(record->Device, 3);
    QCOMPARE(record->Date, second.Date);
    // Exact equality over the whole array: saving and loading may not round any value.
    QVERIFY(std::equal(std::begin(second.Spectrum), std::end(second.Spectrum), record->Spectrum));
    QVERIFY(m_messages.isEmpty());
}

// The list was read before the disconnect, so the refusal must come from the lost connection and
// not from a missing list.
void TestLXSDKController::addFromDisconnectedInstrument()
{
    QCOMPARE(m_model->ConnectVADUD(nullptr, nullptr), 0);
    tIlluminantData* list = nullptr;
    int count = 0;
    QCOMPARE(m_model->GetIlluminantDataListVADUD(&list, &count), 0);
    QCOMPARE(m_model->DisconnectVADUD(), 0);
    m_model->SetSelectIlluminantFileID(CModel::SELECT_LIIUMINANT_VADUD, 0);
    tIlluminantDataList::Data entry;
    QCOMPARE(m_model->AddIlluminantData(&entry), int(CModel::ErrorLXNotConnected));
    QVERIFY(!QFile::exists(GetHomeDirectory() + QStringLiteral("/UserLight.bin")));
}

void TestLXSDKController::disconnectHandsTheInstrumentBack()
{
    QCOMPARE(m_model->ConnectVADUD(nullptr, nullptr), 0);
    QCOMPARE(LXSim_RemoteMode(0), 1);
    QCOMPARE(m_model->DisconnectVADUD(), 0);
    QCOMPARE(LXSim_RemoteMode(0), 0);
    // The instrument is free again: another connection opens it.
    QCOMPARE(m_model->ConnectVADUD(nullptr, nullptr), 0);
}

namespace {

// Command code and parameter byte 0 of each request the host sent since the log was cleared.
QVector<QPair<int, int>> Requests()
{
    QVector<QPair<int, int>> out;
    for (int i = 0; i < LXSim_LogCount(); ++i) {
        tLXSIM_LOGENTRY e;
        if (LXSim_LogEntry(i, &e) == 0 && e.pipe == LXSIM_PIPE_CMD_OUT && (e.report[1] == 1 || e.report[1] == 4)) {
            out.append({e.report[0], e.report[4]});
        }
    }
    return out;
}

} // namespace

void TestLXSDKController::theProgramsCallsSendTheirExchanges()
{
    LXSim_ClearLog();
    QCOMPARE(m_model->ConnectVADUD(nullptr, nullptr), 0);
    // Remote on with the factory parts, the rank slots (slot 1 holds one), the exposure-time
    // setting and the user-calibration channel (0: nothing more); then the identity.
    QVector<QPair<int, int>> expected = {{1, 1}, {18, 0}, {18, 0}, {18, 0}, {22, 3}, {22, 0}};
    // Slot 1 took two requests, {22, 3} and {22, 0}; the 19 slots from 2 to 20 take one each,
    // giving 6 + 19 + 6 = 31 pairs in all.
    for (int slot = 2; slot <= 20; ++slot) {
        expected.append({22, 3});
    }
    expected += {{1, 0}, {35, 0}, {1, 0}, {27, 0}, {1, 0}, {241, 0}};
    QCOMPARE(Requests(), expected);

    LXSim_ClearLog();
    tIlluminantData* list = nullptr;
    int count = 0;
    QCOMPARE(m_model->GetIlluminantDataListVADUD(&list, &count), 0);
    // The first four pairs are the count queries, which the second list repeats alone; the last
    // four fetch the three records.
    QCOMPARE(Requests(), (QVector<QPair<int, int>>{{1, 0}, {19, 3}, {1, 0}, {19, 3}, {19, 3},
                                                  {19, 0}, {19, 0}, {19, 0}}));
    // The copy is current: a second list costs the two queries of the count only.
    LXSim_ClearLog();
    QCOMPARE(m_model->GetIlluminantDataListVADUD(&list, &count), 0);
    QCOMPARE(Requests(), (QVector<QPair<int, int>>{{1, 0}, {19, 3}, {1, 0}, {19, 3}}));

    LXSim_ClearLog();
    QCOMPARE(m_model->DisconnectVADUD(), 0);
    // The same pair opens the connect sequence, because only one parameter byte is kept; that
    // remote mode really ends is checked through LXSim_RemoteMode in
    // disconnectHandsTheInstrumentBack().
    QCOMPARE(Requests(), (QVector<QPair<int, int>>{{1, 1}}));
}

// Supplies main(). The .moc include after it is needed because the Q_OBJECT class is defined in a
// .cpp file.
QTEST_MAIN(TestLXSDKController)
#include "tst_lxsdkcontroller.moc"
