// The diagnosis dialogs on the simulated VR-8 and a real store: tile measurement, standard values,
// tolerances, checks, history and the result file.
#include "ScreenFitCheck.h"
#include "CLanguage.h"
#include "CModel.h"
#include "CVCInstrumentStandardValueSetting.h"
#include "CVCInstrumentTest.h"
#include "CVCInstrumentTileMeasurement.h"
#include "CVCInstrumentToleranceSetting.h"
#include "CDiagnoseData.h"
#include "DiagnosisDriver.h"
#include "CutTextCheck.h"
#include "ModalWatcher.h"
#include "WindowHelpers.h"
#include "MessageTables.h"
#include "common/tests/SmallFileSystem.h"
#include "ToleranceDefaults.h"
#include "VR8SDKSimulator.h"
#include "Vocabulary.h"

#include <QLabel>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QtTest>

#include <cmath>
#include <vector>

namespace {

// The default-tolerance file as installed beside the test.
QByteArray ReadShippedFile()
{
    // A file that cannot be opened reads as an empty array, the same value that WriteDefaultFile()
    // takes to mean no file.
    QFile file(GetDefaultToleranceFilePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Acknowledges the model's messages as the main window does, recording their numbers.
class Acknowledger : public QObject
{
    Q_OBJECT
public:
    // The acknowledger has no parent, so DeleteModel() deletes it explicitly, before the model it
    // points to.
    explicit Acknowledger(CModel* model) : m_model(model) {}
    // Numbers stay here in the order they arrived until a case clears them. The cases compare the
    // whole list, so an unexpected extra message fails a case just as a missing one does.
    QList<int> codes;
public slots:
    void ErrorMessage(int code)
    {
        // The number is recorded before the acknowledgement, so it is already in the list when the
        // model goes on from the message.
        codes << code;
        m_model->ErrorMessagePushOK();
    }
private:
    // Not owned; NewModel() and DeleteModel() manage the model's life.
    CModel* m_model;
};

// Copies the seven built-in tile blocks of one strip into one buffer, in the layout that
// VR8Sim_SetTileStrip() is given. Strips count from 1 and tiles from 0: for strip 2 and p = 3 the
// tile is (2 - 1) * 7 + 3 = 10.
std::vector<float> BuiltInStrip(int strip)
{
    // Seven blocks of 152 floats lie one behind the other, so the block at position p starts at p
    // * 152.
    std::vector<float> blocks(7 * 152);
    for (int p = 0; p < 7; ++p)
        VR8Sim_BuiltInTileBlock(unsigned((strip - 1) * 7 + p), blocks.data() + p * 152);
    return blocks;
}

// A flat, non-fluorescent reflectance in the block of tile `tile` of the strip.
void SetFlat(std::vector<float>& blocks, int position, float reflectance)
{
    // The position counts from 0 inside the strip, not over both strips: RED, tile 6, is position
    // 6 of strip 1. Values 4 to 44 of the block are overwritten and the rest stays as it was, so
    // the buffer must already hold a full strip, such as one from BuiltInStrip().
    float* block = blocks.data() + position * 152;
    for (int i = 0; i < 41; ++i)
        block[4 + i] = reflectance;
}

// Finds a button by its object name, and gives null when the dialog has none of that name. The
// cases use the result directly, so the names here must match the object names in the dialogs.
QPushButton* Button(QWidget* dialog, const char* name)
{
    return dialog->findChild<QPushButton*>(QLatin1String(name));
}

// Like Button(), for tables. Cases that share code between dialogs with different tables must test
// for null, as readableAtTheDefaultSize() does.
QTableWidget* Table(QWidget* dialog, const char* name)
{
    return dialog->findChild<QTableWidget*>(QLatin1String(name));
}

} // namespace

// Qt Test runs the private slots in the order they are declared, with init() and cleanup() around
// each data row. The dialogs are modal, so a case queues its steps with a zero timer and then
// calls exec(), whose event loop runs them. The steps must end by closing the dialog, or exec()
// does not return. QCOMPARE and QVERIFY return from the function they stand in, so inside such a
// lambda a failure ends just the lambda.
class TestDiagnosisDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void windowFitsASmallScreen();

    void tileDialogCoverCheck_data();
    void tileDialogCoverCheck();
    void tileDialogUnreadableStatus();
    void tileDialogFailingStrip2();
    void tileDialogCancelAfterStrip1();
    void tileDialogBackMeasuresStrip1Again();
    void tileDialogGetsTheStripItAsksFor_data();
    void tileDialogGetsTheStripItAsksFor();
    void tileDialogTestValues();

    void firstOpening();
    void measuredStandardsDiagnosedAgainPass();
    void knownShiftOnRed();
    void cancelledCheckAddsNothing();
    void historyKeepsTheNewest100();
    void changingStandardsWithAHistory();

    void toleranceChecks_data();
    void toleranceChecks();
    void toleranceDefaultsAndDamagedFile_data();
    void toleranceDefaultsAndDamagedFile();
    void windowStoresUsableDefaultTolerances_data();
    void windowStoresUsableDefaultTolerances();
    void storeWriteFailureIsReported_data();
    void storeWriteFailureIsReported();

    void standardImport_data();
    void standardImport();
    void standardExportAndImportThroughTheDialogs();
    void standardOkNeedsValues();

    void resultExport();
    void readableAtTheDefaultSize_data();
    void readableAtTheDefaultSize();

private:
    // Starts the program's model on the store that the environment points to. Calling
    // DeleteModel() and then NewModel() within one case therefore acts as a restart on the same
    // data.
    void NewModel();
    void DeleteModel();
    // Lays the strips so that a run measures tile 6 (RED) as a flat reflectance.
    void LayRedAs(DiagnosisDriver& driver, float reflectance);
    // Runs the standard-value dialog: measures the tiles and presses OK.
    int MeasureStandards(DiagnosisDriver& driver);
    // Opens the diagnosis window, runs `act` in it and closes it.
    void InWindow(CVCInstrumentTest& window, const std::function<void()>& act);
    // Stores the same L*, a* and b* for all 14 tiles, as lab, lab + 1 and lab + 2.
    void StoreStandards(float lab);
    // The default-tolerance file beside the program gets content; none
    // when content is empty.
    void WriteDefaultFile(const QByteArray& content);

    // The folder that holds the store and the files of the running case. It is deleted after the
    // model, whose files lie in it.
    QTemporaryDir* m_home = nullptr;
    CLanguage* m_language = nullptr;
    // The model gets the address of this list, so it is a member and outlives each model made
    // here.
    QStringList m_arguments;
    CModel* m_model = nullptr;
    Acknowledger* m_ack = nullptr;
    // The default-tolerance file as it was before the first case; cleanup() writes it back,
    // because some cases replace or remove it.
    QByteArray m_defaultFile;
};

void TestDiagnosisDialogs::initTestCase()
{
    // Qt builds the application data path from these two names, so they are set before the first
    // model opens its store. storeWriteFailureIsReported() finds the store file through the same
    // path.
    QCoreApplication::setApplicationName(QStringLiteral("Mervik"));
    QCoreApplication::setOrganizationName(QStringLiteral("QELVARIN"));
    SetTranslate();
    SetTranslateError();
    // The content is read before any case can change it. If this check fails, Qt Test runs none of
    // the cases, so no case can write back an empty copy.
    QFile shipped(GetDefaultToleranceFilePath());
    QVERIFY2(shipped.open(QIODevice::ReadOnly), qPrintable(shipped.fileName()));
    m_defaultFile = shipped.readAll();
}

void TestDiagnosisDialogs::NewModel()
{
    // The model is given a pointer to the language object, so the language is made first and
    // deleted last.
    m_language = new CLanguage();
    m_model = new CModel(m_language, &m_arguments);
    QCOMPARE(m_model->Initialize(), 0);
    m_ack = new Acknowledger(m_model);
    // Connected after Initialize(), so the list holds what the model reports from here on. Without
    // an acknowledger the messages would stay unanswered, as no main window exists in this test.
    connect(m_model, SIGNAL(ErrorMessage(int)), m_ack, SLOT(ErrorMessage(int)));
    // The cases run in the state the program has in the diagnosis function, and check that a
    // finished or cancelled check comes back to it.
    m_model->UpdateAppStatus(CModel::APP_STATUS_DIAGNOSIS);
}

void TestDiagnosisDialogs::DeleteModel()
{
    // The device is disconnected while the acknowledger still listens, so a message raised on the
    // way is answered. Then the objects go in the reverse order of their making.
    m_model->DisconnectVR8();
    delete m_ack;
    delete m_model;
    delete m_language;
    m_ack = nullptr;
    m_model = nullptr;
    m_language = nullptr;
}

void TestDiagnosisDialogs::init()
{
    // Every case has a store of its own.
    m_home = new QTemporaryDir();
    // A failure here returns before the model is made, so no case works on the real user's store.
    QVERIFY(m_home->isValid());
    // These variables decide where Qt looks for the data and documents folders on Linux. They must
    // be set before NewModel(), or the model would open the store of the previous case.
    qputenv("XDG_DATA_HOME", m_home->path().toLocal8Bit());
    qputenv("XDG_DOCUMENTS_DIR", m_home->path().toLocal8Bit());
    // The simulator's functions take no handle, so its state is shared by the whole process. The
    // reset drops scripted states, planned failures and laid strips that an earlier case left
    // behind.
    VR8Sim_Reset();
    NewModel();
    tConnectSetting setting;
    setting.ConnectKind = 0;
    setting.UsbDevice = QStringLiteral("vr8sim0");
    setting.SelectKind = 1;
    // The device is chosen through the model's settings before ConnectVR8() uses them, as in the
    // program. A case therefore starts with the simulated device connected.
    QCOMPARE(m_model->SetConnectSetting(setting), 0);
    QCOMPARE(m_model->ConnectVR8(false), 0);
}

void TestDiagnosisDialogs::cleanup()
{
    // The model goes before its folder, so that nothing it does while closing needs files that are
    // already gone.
    DeleteModel();
    delete m_home;
    m_home = nullptr;
    QFile shipped(GetDefaultToleranceFilePath());
    // The file is written back after each data row, changed or not. Opening it for writing empties
    // a changed file and creates a removed one again.
    QVERIFY(shipped.open(QIODevice::WriteOnly));
    shipped.write(m_defaultFile);
}

void TestDiagnosisDialogs::LayRedAs(DiagnosisDriver& driver, float reflectance)
{
    // The driver calls this with the number of the strip about to be measured. The reflectance is
    // captured by value because the callback runs long after this function has returned. Strip 2
    // is laid with its built-in tiles, so RED is the one tile that differs.
    driver.beforeStrip = [reflectance](int strip) {
        std::vector<float> blocks = BuiltInStrip(strip);
        if (strip == 1)
            SetFlat(blocks, 6, reflectance);
        VR8Sim_SetTileStrip(blocks.data(), 7);
    };
}

int TestDiagnosisDialogs::MeasureStandards(DiagnosisDriver& driver)
{
    // Gives the result of the dialog: 1 when OK took the values, 0 when it refused them and the
    // steps had to reject the dialog.
    CVCInstrumentStandardValueSetting dialog(m_model, nullptr);
    QTimer::singleShot(0, &dialog, [&] {
        // The dialog opens with the file choice selected and the Measurement button off, and
        // click() does nothing on a disabled button. So the choice must be switched first.
        dialog.findChild<QRadioButton*>(QStringLiteral("radioMeasurement"))->setChecked(true);
        Button(&dialog, "pushMeasurement")->click(); // runs the tile dialog, which the driver measures
        // Reached after the tile dialog has closed, because the click on Measurement does not
        // return before that.
        Button(&dialog, "pushOK")->click();
        // A refused OK leaves the dialog open, and without this reject exec() would wait forever.
        if (dialog.isVisible())
            dialog.reject();
    });
    // The parameter is there to make callers hold a living driver. Without one nobody would press
    // the buttons of the tile dialog, and the click above would not return.
    Q_UNUSED(driver);
    return dialog.exec();
}

void TestDiagnosisDialogs::InWindow(CVCInstrumentTest& window, const std::function<void()>& act)
{
    // The lambda may capture by reference, since exec() below returns after it has run. Closing
    // the window here spares the callers from doing it in their own steps.
    QTimer::singleShot(0, &window, [&] {
        act();
        window.reject();
    });
    window.exec();
}

void TestDiagnosisDialogs::WriteDefaultFile(const QByteArray& content)
{
    // The old file is removed first, so empty content leaves no file at all rather than an empty
    // one. The two are different cases for the reader of the defaults.
    QFile::remove(GetDefaultToleranceFilePath());
    if (content.isEmpty())
        return;
    QFile file(GetDefaultToleranceFilePath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
}

void TestDiagnosisDialogs::StoreStandards(float lab)
{
    // Just the colours are set. The spectra keep the values a new record has, which
    // standardImport() expects to be 0.
    tInstrumentStandardData records[DIAGNOSE_TILE_COUNT];
    for (auto& record : records) {
        record.Lab[0] = lab;
        record.Lab[1] = lab + 1.0f;
        record.Lab[2] = lab + 2.0f;
    }
    // With lab = 50 a tile's standard reads 50, 51, 52, so a test can tell from a cell's text
    // which of the three coordinates it shows.
    QCOMPARE(m_model->SetStandardData(DIAGNOSE_TILE_COUNT, records), 0);
}

// ---- the tile-measurement dialog ------------------------------------------------------------------------

void TestDiagnosisDialogs::tileDialogCoverCheck_data()
{
    // The states are answers to successive status requests. By the row names, 1 is standby, 3 busy
    // and 101 an open cover.
    QTest::addColumn<QList<uint>>("states");
    QTest::addColumn<int>("warnings");
    QTest::addColumn<bool>("measured");
    QTest::newRow("standby") << QList<uint>{ 1 } << 0 << true;
    // A press that met an open cover does not go on to measure once the cover is closed: the
    // person has to press again. So one 101 gives one box and no measurement, although the next
    // state is standby.
    QTest::newRow("cover open, then closed") << QList<uint>{ 101, 1 } << 1 << false;
    QTest::newRow("cover open twice, then closed") << QList<uint>{ 101, 101, 1 } << 2 << false;
    // A busy device is asked again without a box, and the same press still measures as soon as it
    // is ready.
    QTest::newRow("busy, then standby") << QList<uint>{ 3, 3, 1 } << 0 << true;
}

void TestDiagnosisDialogs::tileDialogCoverCheck()
{
    QFETCH(QList<uint>, states);
    QFETCH(int, warnings);
    QFETCH(bool, measured);
    // The simulator takes a plain array, so the list from the data row is copied into one.
    std::vector<uint32_t> script(states.begin(), states.end());
    VR8Sim_ScriptStates(script.data(), unsigned(script.size()));
    // Cleared after init() has connected the device, so the counts checked below belong to this
    // dialog.
    VR8Sim_ClearCallLog();
    DiagnosisDriver driver;
    // The driver still answers and records boxes but presses no Measurement button. The one click
    // below is then the only one, and a second measurement cannot hide a wrong result.
    driver.pressStrips = false;
    CVCInstrumentTileMeasurement dialog(m_model, nullptr);
    QTimer::singleShot(0, &dialog, [&] {
        Button(&dialog, "pushMeasurement")->click();
        // A measurement shows by the dialog going on to strip 2, which can be waited for. That
        // nothing was measured has no such sign, so the other branch waits out the time in which a
        // measurement would have begun.
        if (measured)
            QTRY_COMPARE(dialog.CurrentStrip(), 2);
        else
            QTest::qWait(700); // longer than the delay before a measurement
        // Whatever happened, the person must be able to press Measurement again.
        QVERIFY(Button(&dialog, "pushMeasurement")->isEnabled());
        dialog.reject();
    });
    QCOMPARE(dialog.exec(), 0);
    // The expected list holds the text once for each warning: 2 gives two equal entries and 0 an
    // empty list.
    QCOMPARE(driver.boxes, QStringList(QVector<QString>(warnings, QStringLiteral("Cover is opened.")).toList()));
    QCOMPARE(VR8Sim_CallCount("JIG_TileMeasurement"), measured ? 1u : 0u);
    QCOMPARE(dialog.CurrentStrip(), measured ? 2 : 1);
}

void TestDiagnosisDialogs::tileDialogUnreadableStatus()
{
    VR8Sim_ClearCallLog();
    // The next status request fails with code 2001, once. The dialog must not take an unknown
    // state for standby.
    VR8Sim_FailCall("VR8_GetStatus", 2001, 1);
    DiagnosisDriver driver;
    driver.pressStrips = false;
    CVCInstrumentTileMeasurement dialog(m_model, nullptr);
    QTimer::singleShot(0, &dialog, [&] {
        Button(&dialog, "pushMeasurement")->click();
        // Waits as long as tileDialogCoverCheck() does, so that a measurement wrongly started
        // would be counted below.
        QTest::qWait(700);
        dialog.reject();
    });
    QCOMPARE(dialog.exec(), 0);
    // The failure reaches the person as message 4 of the model, reported once.
    QCOMPARE(m_ack->codes, QList<int>{ 4 });
    QCOMPARE(VR8Sim_CallCount("JIG_TileMeasurement"), 0u);
}

void TestDiagnosisDialogs::tileDialogFailingStrip2()
{
    // A new driver presses the strips by itself, which brings the dialog through strip 1. The
    // steps below take over from strip 2.
    DiagnosisDriver driver;
    CVCInstrumentTileMeasurement dialog(m_model, nullptr);
    QPushButton* back = Button(&dialog, "pushBack");
    QTimer::singleShot(0, &dialog, [&] {
        QTRY_COMPARE(dialog.CurrentStrip(), 2);
        // Switched off before the failure is planned, so that the press that meets it is the one
        // made here and not one of the driver's.
        driver.pressStrips = false;
        // The failure counts for one call. The second press further down therefore succeeds
        // without any change to the simulator.
        VR8Sim_FailCall("JIG_TileMeasurement", 2017, 1);
        Button(&dialog, "pushMeasurement")->click();
        QTRY_COMPARE(m_ack->codes, QList<int>{ 39 });
        // A failed strip does not advance the dialog, which asks for the same strip again, with
        // the same text.
        QCOMPARE(dialog.CurrentStrip(), 2);
        QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("labelMessage"))->text(),
                 QStringLiteral("Please open cover of VR-8 and set Tile Strip No.2.\nAfter setting, please close the cover."));
        // Back stays in view after the failure but cannot be used, while Measurement and Cancel
        // can.
        QVERIFY(back->isVisible());
        QVERIFY(!back->isEnabled());
        QVERIFY(Button(&dialog, "pushMeasurement")->isEnabled());
        QVERIFY(Button(&dialog, "cancelButton")->isEnabled());
        Button(&dialog, "pushMeasurement")->click(); // strip 2 again, now measured
    });
    QCOMPARE(dialog.exec(), 1);
    tInstrumentMeasurementResult* results = nullptr;
    dialog.GetMeasurementData(&results);
    // The records stand in tile order over both strips. The tile dialog just measures: it sets no
    // difference and switches no item on, which is left to the diagnosis window.
    for (int k = 0; k < DIAGNOSE_TILE_COUNT; ++k) {
        QCOMPARE(results[k].Tile, k);
        QVERIFY(results[k].MeasuredLab[0] > 1.0f);
        QCOMPARE(results[k].Difference[0], 0.0f);
        QCOMPARE(results[k].Enabled[0], 0);
    }
    QVERIFY(results[0].MeasuredLab[0] > 90.0f); // WHITE
    QVERIFY(results[13].MeasuredLab[0] < 25.0f); // BLACK
}

void TestDiagnosisDialogs::tileDialogCancelAfterStrip1()
{
    DiagnosisDriver driver;
    // The driver calls this before strip 1 and then stops pressing, so the dialog rests at strip 2
    // until the steps cancel it.
    driver.beforeStrip = [&](int) { driver.pressStrips = false; }; // strip 1 only
    CVCInstrumentTileMeasurement dialog(m_model, nullptr);
    QTimer::singleShot(0, &dialog, [&] {
        QTRY_COMPARE(dialog.CurrentStrip(), 2);
        // The strip number alone does not show that Cancel is usable again, and a click on a
        // disabled button is lost, so the button is waited for too.
        QTRY_VERIFY(Button(&dialog, "cancelButton")->isEnabled());
        Button(&dialog, "cancelButton")->click();
    });
    QCOMPARE(dialog.exec(), 0);
    tInstrumentMeasurementResult* results = nullptr;
    dialog.GetMeasurementData(&results);
    // Cancel gives result 0 but keeps what was measured: the records of strip 1 can still be read.
    // A caller must go by the result of exec(), not by the records.
    QCOMPARE(results[6].Tile, 6);
    QVERIFY(results[6].MeasuredLab[1] > 30.0f); // RED measured
    QCOMPARE(results[7].MeasuredLab[0], 0.0f);  // strip 2 never measured
    // The next run starts in strip 1 with Back hidden.
    QTimer::singleShot(0, &dialog, [&] {
        QCOMPARE(dialog.CurrentStrip(), 1);
        QVERIFY(!Button(&dialog, "pushBack")->isVisible());
        QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("labelMessage"))->text(),
                 QStringLiteral("Please open cover of VR-8 and set Tile Strip No.1.\nAfter setting, please close the cover."));
        dialog.reject();
    });
    // The same dialog object is opened twice, as the window and the standard-value dialog do with
    // theirs. An opening must not go on where the cancelled run stopped.
    QCOMPARE(dialog.exec(), 0);
}

void TestDiagnosisDialogs::tileDialogBackMeasuresStrip1Again()
{
    DiagnosisDriver driver;
    driver.pressStrips = false;
    CVCInstrumentTileMeasurement dialog(m_model, nullptr);
    std::vector<float> first = BuiltInStrip(1);
    // WHITE is replaced by a flat reflectance of 0.40, whose L* is 116 * 0.40^(1/3) - 16, about
    // 69.5. The real WHITE lies above 90, so the last check can tell the second measurement from
    // the first.
    SetFlat(first, 0, 0.40f);
    QTimer::singleShot(0, &dialog, [&] {
        VR8Sim_SetTileStrip(first.data(), 7);
        Button(&dialog, "pushMeasurement")->click();
        QTRY_COMPARE(dialog.CurrentStrip(), 2);
        // Back returns to strip 1, where there is nothing further to go back to, so the button
        // hides.
        Button(&dialog, "pushBack")->click();
        QCOMPARE(dialog.CurrentStrip(), 1);
        QVERIFY(!Button(&dialog, "pushBack")->isVisible());
        VR8Sim_UseBuiltInTiles(); // strip 1 lies again
        Button(&dialog, "pushMeasurement")->click();
        QTRY_COMPARE(dialog.CurrentStrip(), 2);
        dialog.reject();
    });
    dialog.exec();
    tInstrumentMeasurementResult* results = nullptr;
    dialog.GetMeasurementData(&results);
    QVERIFY(results[0].MeasuredLab[0] > 90.0f); // WHITE overwritten by the second measurement
}

void TestDiagnosisDialogs::tileDialogGetsTheStripItAsksFor_data()
{
    // The steps of a person in the dialog: M Measurement, B Back, C Cancel, | opening it again (a new check).
    QTest::addColumn<QString>("steps");
    // Each row ends with both strips measured. The ways there differ in steps that leave a strip
    // half done, after which the dialog must still ask for the right one.
    QTest::newRow("Measurement, Measurement") << "M M";
    QTest::newRow("Measurement, Back, Measurement, Measurement") << "M B M M";
    QTest::newRow("Measurement, Cancel, then a new check") << "M C | M M";
    QTest::newRow("Measurement, Cancel, then a new check with Back") << "M C | M B M M";
}

void TestDiagnosisDialogs::tileDialogGetsTheStripItAsksFor()
{
    // Whatever way the person goes through the dialog, the built-in tiles of the simulated VR-8 land each
    // in its own place: tile k measures as the built-in tile k.
    QFETCH(QString, steps);
    // One dialog serves all the runs of a row, so that state left by a cancelled run would show in
    // the next.
    CVCInstrumentTileMeasurement dialog(m_model, nullptr);
    QPushButton* measure = Button(&dialog, "pushMeasurement");
    QPushButton* cancel = Button(&dialog, "cancelButton");
    // Starts at a value that exec() does not give for OK or Cancel, so the final check rests on a
    // run that took place.
    int result = -1;
    for (const QString& run : steps.split(QLatin1Char('|'))) {
        QTimer::singleShot(0, &dialog, [&, run] {
            for (const QString& step : run.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                if (step == QLatin1String("M")) {
                    // Read before the click, because the measurement changes it. It decides below
                    // what a finished measurement should have led to.
                    const int strip = dialog.CurrentStrip();
                    measure->click();
                    // Both buttons are off while the device measures, so their coming back marks
                    // the end for either strip. The next step would otherwise click on a disabled
                    // button and be lost.
                    QTRY_VERIFY(measure->isEnabled() && cancel->isEnabled());
                    if (strip == 1)
                        QCOMPARE(dialog.CurrentStrip(), 2);
                    else
                        QVERIFY(!dialog.isVisible()); // both strips measured: the dialog is done
                } else if (step == QLatin1String("B")) {
                    Button(&dialog, "pushBack")->click();
                    QCOMPARE(dialog.CurrentStrip(), 1);
                } else {
                    cancel->click();
                }
            }
        });
        result = dialog.exec();
    }
    // The result of the last run counts; runs ended by Cancel before it give 0.
    QCOMPARE(result, 1);
    QVERIFY(m_ack->codes.isEmpty());
    tInstrumentMeasurementResult* results = nullptr;
    dialog.GetMeasurementData(&results);
    for (int k = 0; k < DIAGNOSE_TILE_COUNT; ++k) {
        float block[152];
        // The expected colour is computed from the tile's own built-in block, for M1, D50 and the
        // 2 degree observer. A strip measured in the other's place would put a different tile's
        // colour into the record.
        QCOMPARE(VR8Sim_BuiltInTileBlock(unsigned(k), block), 0);
        float lab[3];
        QCOMPARE(m_model->CalculateColorFromPreRadTileMeasurement(lab, block, MeasureConditionM1, ColorIlluminantD50,
                                                                   ColorView2Degree),
                 0);
        QCOMPARE(results[k].Tile, k);
        // The same function works on the same block, so the values must be equal to the last bit.
        // QCOMPARE would accept floats that differ slightly, so == is used.
        for (int c = 0; c < 3; ++c)
            QVERIFY2(results[k].MeasuredLab[c] == lab[c],
                     qPrintable(QStringLiteral("tile %1: %2 measured, %3 built in").arg(k).arg(results[k].MeasuredLab[c]).arg(lab[c])));
    }
}

void TestDiagnosisDialogs::tileDialogTestValues()
{
    CVCInstrumentTileMeasurement dialog(m_model, nullptr);
    // With false the records of strip 2 are filled with values that follow from their places. For
    // tile 9, L* is 9 + 0.1 = 9.1, b* is 9 + 2 + 0.1 = 11.1, and spectrum value 35 is 35.1.
    QCOMPARE(dialog.GetMeasureDataNext(false), 0);
    tInstrumentMeasurementResult* results = nullptr;
    dialog.GetMeasurementData(&results);
    QCOMPARE(results[9].Tile, 9);
    QCOMPARE(results[9].MeasuredLab[0], 9.1f);
    QCOMPARE(results[9].MeasuredLab[2], 11.1f);
    QCOMPARE(results[9].MeasuredSpectrum[35], 35.1f);
    QCOMPARE(results[0].Tile, 0);
    QCOMPARE(results[0].MeasuredLab[0], 0.0f); // strip 1 untouched
}

// ---- the diagnosis window -------------------------------------------------------------------------------

void TestDiagnosisDialogs::firstOpening()
{
    // Standards are stored but no tolerances and no checks, so the window must show the standards
    // and fill in default tolerances on its own.
    StoreStandards(50.0f);
    CVCInstrumentTest window(m_model, nullptr);
    // Made before the window opens, so that the signal sent at closing is counted.
    QSignalSpy closed(&window, &CVCInstrumentTest::closeInstrumentTest);
    InWindow(window, [&] {
        QVERIFY(!Button(&window, "pushResultExport")->isEnabled());
        QCOMPARE(Table(&window, "tableVerificationHistory")->rowCount(), 0);
        QTableWidget* result = Table(&window, "tableVerificationResult");
        // In this table tile k has column k + 1. Names stand in rows 0 and 8, the measured colour
        // from row 1, the standard from row 5 and the five differences in rows 9 to 13.
        QCOMPARE(result->item(0, 1)->text(), QStringLiteral("WHITE"));
        QCOMPARE(result->item(8, 14)->text(), QStringLiteral("BLACK"));
        QCOMPARE(result->item(5, 1)->text(), QStringLiteral("50.00"));
        QCOMPARE(result->item(7, 14)->text(), QStringLiteral("52.00"));
        // No check exists yet, so the measured part stays empty instead of showing 0.00.
        QCOMPARE(result->item(1, 1)->text(), QString());
        QCOMPARE(Table(&window, "tableVerificationInfo")->item(0, 0)->text(), QString());
        QCOMPARE(Table(&window, "tableVerificationJudgement")->item(0, 0)->text(), QString());
    });
    QCOMPARE(closed.count(), 1);
    unsigned count = 0;
    tToleranceSetting* stored = nullptr;
    // Opening the window was enough to store the tolerances: one record for each of the five
    // items.
    m_model->GetToleranceData(&count, &stored);
    QCOMPARE(count, 5u);
    QCOMPARE(stored[4].Entries[0].Tolerance, 0.8f); // dE00 of WHITE from the shipped defaults
    QCOMPARE(stored[2].State, 2);
    QCOMPARE(stored[3].Formula, 3);
}

void TestDiagnosisDialogs::measuredStandardsDiagnosedAgainPass()
{
    DiagnosisDriver driver;
    QCOMPARE(MeasureStandards(driver), 1);
    const tInstrumentStandardInfo& info = m_model->GetInstrumentStandardInfo();
    QCOMPARE(info.Serial, QStringLiteral("V8000001"));
    QCOMPARE(info.Device, 0);
    // Sixteen characters are the length of a date with hours and minutes, as in 2021/02/03 04:05.
    QCOMPARE(info.Date.size(), 16);
    // OK stores the table's two-decimal texts, not the unrounded measured colours.
    unsigned standardCount = 0;
    tInstrumentStandardData* standard = nullptr;
    m_model->GetStandardData(&standardCount, &standard);
    QCOMPARE(standardCount, 14u);
    // A value that does not change when it is written with two decimals and read back was stored
    // already rounded. This matters below, where it sets how large the differences may be.
    for (int t = 0; t < DIAGNOSE_TILE_COUNT; ++t)
        for (int c = 0; c < 3; ++c)
            QCOMPARE(standard[t].Lab[c], QString::number(double(standard[t].Lab[c]), 'f', 2).toFloat());
    QVERIFY(std::fabs(standard[6].Spectrum[30] - 0.82f) < 0.01f); // RED reflects the long waves

    CVCInstrumentTest window(m_model, nullptr);
    InWindow(window, [&] {
        // The click returns when the check is over: the tile dialog runs inside it and the driver
        // measures both strips. The results can be read right after it.
        Button(&window, "pushInspection")->click();
        QCOMPARE(m_model->GetAppStatus(), CModel::APP_STATUS_DIAGNOSIS);
        QVERIFY(Button(&window, "pushResultExport")->isEnabled());
        QTableWidget* history = Table(&window, "tableVerificationHistory");
        // The new check is added to the history and selected, so the tables beside it show this
        // check.
        QCOMPARE(history->rowCount(), 1);
        QCOMPARE(history->currentRow(), 0);
        QCOMPARE(history->item(0, 0)->text(), QStringLiteral("V8000001"));
        QCOMPARE(history->item(0, 2)->text(), QStringLiteral("OK"));
        QCOMPARE(Table(&window, "tableVerificationJudgement")->item(0, 0)->text(), QStringLiteral("OK"));
        QCOMPARE(Table(&window, "tableVerificationInfo")->item(2, 0)->text(), QStringLiteral("M1"));
        QCOMPARE(Table(&window, "tableVerificationInfo")->item(3, 0)->text(), QStringLiteral("2 degree"));
        QCOMPARE(Table(&window, "tableVerificationInfo")->item(4, 0)->text(), QStringLiteral("D50"));
        QTableWidget* result = Table(&window, "tableVerificationResult");
        QCOMPARE(result->item(9, 1)->background().color(), GetJudgementResultBackgroundColor(JudgementResultOK));
    });
    // A passing check raises no message, and nothing from measuring the standards is left over.
    QVERIFY(m_ack->codes.isEmpty());
    QCOMPARE(window.History().size(), 1);
    const tVerificationHistoryData& record = window.History().first();
    QCOMPARE(record.Judgement, 1);
    QCOMPARE(record.Serial, QStringLiteral("V8000001"));
    QCOMPARE(record.TileCount, 14);
    QCOMPARE(record.MeasureCondition, 1);
    // The same tiles were measured twice, so what remains is the rounding of the stored standards.
    for (int t = 0; t < DIAGNOSE_TILE_COUNT; ++t) {
        QCOMPARE(record.Tiles[t].Tile, t);
        for (int k = 0; k < DIAGNOSE_FORMULA_COUNT; ++k) {
            // Rounding moves a coordinate by at most 0.005, and a colour distance by at most
            // sqrt(3) * 0.005, about 0.0087. The limit of 0.01 lies just above that; zero could
            // not be expected.
            QVERIFY2(std::fabs(record.Tiles[t].Difference[k]) <= 0.01f,
                     qPrintable(QStringLiteral("tile %1 item %2: %3").arg(t).arg(k).arg(record.Tiles[t].Difference[k])));
            QCOMPARE(record.Tiles[t].Judgement[k], 1);
            QCOMPARE(record.Tiles[t].Enabled[k], 2);
        }
        // Spectra are stored unrounded, unlike the colours, so their limit can be far tighter.
        QVERIFY(std::fabs(record.Tiles[t].MeasuredSpectrum[20] - record.Tiles[t].StandardSpectrum[20]) < 1e-6f);
    }
    // The store holds the check.
    unsigned count = 0;
    tVerificationHistoryData* stored = nullptr;
    // The check is in the model's data as soon as the measurement ends, without the person having
    // to save it.
    m_model->GetVerificationHistoryData(&count, &stored);
    QCOMPARE(count, 1u);
    QCOMPARE(stored[0].Date, record.Date);
}

void TestDiagnosisDialogs::knownShiftOnRed()
{
    DiagnosisDriver driver;
    // The standard is a flat 0.50, with L* = 116 * 0.50^(1/3) - 16 = 76.07. The tile then measured
    // is a flat 0.45, with L* = 72.89. The difference is -3.18.
    LayRedAs(driver, 0.50f);
    QCOMPARE(MeasureStandards(driver), 1);
    // Replaces the callback of the first measurement, so the check finds a darker RED while the
    // other 13 tiles match their standards.
    LayRedAs(driver, 0.45f);
    CVCInstrumentTest window(m_model, nullptr);
    InWindow(window, [&] {
        Button(&window, "pushInspection")->click();
        QTableWidget* result = Table(&window, "tableVerificationResult");
        const QColor ng = GetJudgementResultBackgroundColor(JudgementResultNG);
        // Column 7 is tile 6. The lightness in row 9 fails, and with it the two colour distances
        // in rows 12 and 13. A flat reflectance is neutral in both measurements, so the a*
        // difference in row 10 passes.
        QCOMPARE(result->item(9, 7)->text(), QStringLiteral("-3.18"));
        QCOMPARE(result->item(9, 7)->background().color(), ng);
        QCOMPARE(result->item(12, 7)->background().color(), ng);
        QCOMPARE(result->item(13, 7)->background().color(), ng);
        QCOMPARE(result->item(10, 7)->background().color(), GetJudgementResultBackgroundColor(JudgementResultOK));
        QCOMPARE(Table(&window, "tableVerificationJudgement")->item(0, 0)->text(), QStringLiteral("NG"));
    });
    const tVerificationHistoryData& record = window.History().last();
    // One failing tile is enough to make the whole check NG.
    QCOMPARE(record.Judgement, 0);
    const tInstrumentMeasurementResult& red = record.Tiles[6];
    // L* = 116 R^(1/3) - 16 and a* = b* = 0 for a flat reflectance; dE00 = |dL*| / SL.
    QVERIFY2(std::fabs(red.Difference[0] + 3.18f) <= 0.01f, qPrintable(QString::number(red.Difference[0])));
    QVERIFY2(std::fabs(red.Difference[3] - 3.18f) <= 0.01f, qPrintable(QString::number(red.Difference[3])));
    // The mean L* is 74.48, which gives SL = 1 + 0.015 * 24.48^2 / sqrt(20 + 24.48^2) = 1.36. So
    // dE00 is 3.18 / 1.36 = 2.33, still above the tolerance.
    QVERIFY2(std::fabs(red.Difference[4] - 2.33f) <= 0.01f, qPrintable(QString::number(red.Difference[4])));
    QCOMPARE(red.Judgement[0], 0);
    QCOMPARE(red.Judgement[1], 1);
    QCOMPARE(red.Judgement[2], 1);
    QCOMPARE(red.Judgement[3], 0);
    QCOMPARE(red.Judgement[4], 0);
    // The failure must stay with RED and not spread to its neighbours in the table or the record.
    for (int t = 0; t < DIAGNOSE_TILE_COUNT; ++t) {
        if (t == 6)
            continue;
        for (int k = 0; k < DIAGNOSE_FORMULA_COUNT; ++k)
            QCOMPARE(record.Tiles[t].Judgement[k], 1);
    }
}

void TestDiagnosisDialogs::cancelledCheckAddsNothing()
{
    StoreStandards(50.0f);
    DiagnosisDriver driver;
    driver.pressStrips = false;
    CVCInstrumentTest window(m_model, nullptr);
    InWindow(window, [&] {
        // The timer is started before the click, because the click does not return while the tile
        // dialog is open. It fires inside that dialog's event loop and cancels it.
        QTimer::singleShot(50, window.TileMeasurementDialog(), &QDialog::reject);
        Button(&window, "pushInspection")->click();
        QCOMPARE(m_model->GetAppStatus(), CModel::APP_STATUS_DIAGNOSIS);
        QCOMPARE(Table(&window, "tableVerificationHistory")->rowCount(), 0);
        QVERIFY(!Button(&window, "pushResultExport")->isEnabled());
    });
    QVERIFY(window.History().isEmpty());
    // Starts at a value other than the expected 0, so the 0 checked below must have come from the
    // model.
    unsigned count = 7;
    tVerificationHistoryData* stored = nullptr;
    m_model->GetVerificationHistoryData(&count, &stored);
    QCOMPARE(count, 0u);
}

void TestDiagnosisDialogs::historyKeepsTheNewest100()
{
    DiagnosisDriver driver;
    // Measured standards let the 101st check run as a normal one, on a history that is already
    // full.
    QCOMPARE(MeasureStandards(driver), 1);
    auto* records = new tVerificationHistoryData[100];
    for (int i = 0; i < 100; ++i) {
        // The serial number carries the index, so the first row tells which records were dropped.
        records[i].Serial = QStringLiteral("OLD%1").arg(i);
        // The seconds wrap at 60, so records 15 and 75 have the same date and the dates do not
        // rise throughout. The order the test expects is that of the records, not that of the
        // dates.
        records[i].Date = QStringLiteral("2020/01/01 00:00:%1").arg(i % 60, 2, 10, QLatin1Char('0'));
        records[i].Judgement = 1;
        records[i].TileCount = 14;
    }
    QCOMPARE(m_model->SetVerificationHistoryData(100, records), 0);

    CVCInstrumentTest window(m_model, nullptr);
    InWindow(window, [&] {
        QTableWidget* history = Table(&window, "tableVerificationHistory");
        QCOMPARE(history->rowCount(), 100);
        QCOMPARE(history->currentRow(), 99); // the newest record shows at opening
        QCOMPARE(Table(&window, "tableVerificationInfo")->item(0, 0)->text(), QStringLiteral("OLD99"));
        // The new check is appended at the end and the oldest record, OLD0, makes room for it. The
        // count stays at 100, and row 0 now shows OLD1.
        Button(&window, "pushInspection")->click();
        QCOMPARE(history->rowCount(), 100);
        QCOMPARE(history->currentRow(), 99);
        QCOMPARE(history->item(0, 0)->text(), QStringLiteral("OLD1"));
        QCOMPARE(history->item(99, 0)->text(), QStringLiteral("V8000001"));
        QCOMPARE(Table(&window, "tableVerificationInfo")->item(0, 0)->text(), QStringLiteral("V8000001"));
    });

    // Kept over a restart.
    DeleteModel();
    // The environment still points to the folder of this case, so the new model reads what the
    // first one wrote.
    NewModel();
    unsigned count = 0;
    tVerificationHistoryData* stored = nullptr;
    m_model->GetVerificationHistoryData(&count, &stored);
    QCOMPARE(count, 100u);
    QCOMPARE(stored[0].Serial, QStringLiteral("OLD1"));
    QCOMPARE(stored[99].Serial, QStringLiteral("V8000001"));
    // The last tile of the newest record is looked at too, so that the tiles are shown to be
    // stored and not just the heading fields.
    QCOMPARE(stored[99].Tiles[13].Tile, 13);
}

void TestDiagnosisDialogs::changingStandardsWithAHistory()
{
    // The current standards begin at 40, a value that neither record holds, so a cell filled from
    // the wrong source would show.
    StoreStandards(40.0f);
    auto* records = new tVerificationHistoryData[2];
    for (int i = 0; i < 2; ++i) {
        records[i].Serial = QStringLiteral("S%1").arg(i);
        records[i].Date = QStringLiteral("2021/02/03 04:05:06");
        // The index serves as the judgement: record 0 is NG and record 1 is OK.
        records[i].Judgement = i;
        for (auto& tile : records[i].Tiles)
            tile.StandardLab[0] = 10.0f + float(i);
    }
    QCOMPARE(m_model->SetVerificationHistoryData(2, records), 0);
    CVCInstrumentTest window(m_model, nullptr);
    InWindow(window, [&] {
        QTableWidget* result = Table(&window, "tableVerificationResult");
        // The window opens on the newest record, the second, whose standard L* is 10 + 1 = 11. Old
        // checks keep the standards they were made with.
        QCOMPARE(result->item(5, 3)->text(), QStringLiteral("11.00")); // the record's standard, not the current
        // Moving the current cell is what selects a record; the result, judgement and info tables
        // follow it at once.
        Table(&window, "tableVerificationHistory")->setCurrentCell(0, 0);
        QCOMPARE(result->item(5, 3)->text(), QStringLiteral("10.00"));
        QCOMPARE(Table(&window, "tableVerificationJudgement")->item(0, 0)->text(), QStringLiteral("NG"));
        // The info table shows the date without its seconds.
        QCOMPARE(Table(&window, "tableVerificationInfo")->item(1, 0)->text(), QStringLiteral("2021/02/03 04:05"));
    });
}

// ---- tolerances -----------------------------------------------------------------------------------------

void TestDiagnosisDialogs::toleranceChecks_data()
{
    // Item i stands in row i + 1 and tile k in column k + 2, so row 5 and column 15 are dE00 of
    // BLACK.
    QTest::addColumn<QList<int>>("checked");      // items switched on (0..4)
    QTest::addColumn<int>("row");                 // a cell to change (row 1..5, column 2..15), 0 none
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("messages");
    QTest::addColumn<float>("stored");            // the stored tolerance of that cell; NaN: nothing stored
    // Message 38 says that no item is switched on, and message 37 that a tolerance cannot be used.
    // With either the dialog stays open and nothing is stored.
    QTest::newRow("no item switched on") << QList<int>{} << 0 << 0 << QString() << QList<int>{ 38 } << float(NAN);
    // Items that are switched off are checked too, so a 0 cannot lie hidden until the item is
    // switched on again.
    QTest::newRow("a switched-off item holding 0") << QList<int>{ 0 } << 5 << 2 << "0" << QList<int>{ 37 }
                                                    << float(NAN);
    QTest::newRow("negative") << QList<int>{ 0, 1, 2, 3, 4 } << 1 << 3 << "-0.5" << QList<int>{ 37 } << float(NAN);
    QTest::newRow("not a number") << QList<int>{ 0, 1, 2, 3, 4 } << 2 << 9 << "abc" << QList<int>{ 37 }
                                  << float(NAN);
    // Qt reads "nan" as a number, so a test for text that is not a number would let it pass, and
    // so would a comparison that asks whether it is 0 or less.
    QTest::newRow("nan") << QList<int>{ 0, 1, 2, 3, 4 } << 2 << 9 << "nan" << QList<int>{ 37 } << float(NAN);
    QTest::newRow("empty") << QList<int>{ 0, 1, 2, 3, 4 } << 3 << 10 << "" << QList<int>{ 37 } << float(NAN);
    QTest::newRow("0.001 is accepted") << QList<int>{ 0 } << 1 << 2 << "0.001" << QList<int>{} << 0.001f;
    QTest::newRow("BLACK edited") << QList<int>{ 0, 4 } << 5 << 15 << "7.5" << QList<int>{} << 7.5f;
    QTest::newRow("no upper limit") << QList<int>{ 2 } << 3 << 8 << "1e6" << QList<int>{} << 1e6f;
    QTest::newRow("a decimal comma") << QList<int>{ 0, 4 } << 5 << 15 << "7,5" << QList<int>{} << 7.5f;
    // 1e39 is a valid double but lies above the largest float, about 3.4e38. It would become
    // infinity when stored.
    QTest::newRow("past the float range") << QList<int>{ 0, 1, 2, 3, 4 } << 2 << 9 << "1e39" << QList<int>{ 37 }
                                          << float(NAN);
    // 1e-50 is greater than 0 as a double but becomes 0 as a float, so the check has to look at
    // the value as it will be stored.
    QTest::newRow("below the float range") << QList<int>{ 0, 1, 2, 3, 4 } << 2 << 9 << "1e-50" << QList<int>{ 37 }
                                           << float(NAN);
}

void TestDiagnosisDialogs::toleranceChecks()
{
    QFETCH(QList<int>, checked);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(QList<int>, messages);
    QFETCH(float, stored);
    // Known tolerances are stored first, with all items on. They are what the dialog opens with
    // and what must remain after a refused OK.
    tToleranceSetting defaults[DIAGNOSE_FORMULA_COUNT];
    GetDefaultToleranceValue(defaults);
    QCOMPARE(m_model->SetToleranceData(DIAGNOSE_FORMULA_COUNT, defaults), 0);

    CVCInstrumentToleranceSetting dialog(m_model, nullptr);
    QTableWidget* table = Table(&dialog, "tableTolerance");
    QTimer::singleShot(0, &dialog, [&] {
        // One heading row and five items; a column for the check box, one for the item's name and
        // 14 for the tiles.
        QCOMPARE(table->rowCount(), 6);
        QCOMPARE(table->columnCount(), 16);
        QCOMPARE(table->item(0, 15)->text(), QStringLiteral("BLACK"));
        QCOMPARE(table->item(5, 1)->text(), QStringLiteral("dE00"));
        QCOMPARE(table->item(5, 2)->text(), QStringLiteral("0.80"));
        for (int r = 1; r <= 5; ++r)
            table->item(r, 0)->setCheckState(checked.contains(r - 1) ? Qt::Checked : Qt::Unchecked);
        // Row 0 holds the headings, so 0 stands for leaving the cells alone.
        if (row > 0)
            table->item(row, column)->setText(text);
        Button(&dialog, "pushOK")->click();
        // A refused OK keeps the dialog open, which the steps must then close for exec() to
        // return. The result of 0 shows this below.
        if (dialog.isVisible())
            dialog.reject();
    });
    const int result = dialog.exec();
    QCOMPARE(m_ack->codes, messages);
    unsigned count = 0;
    tToleranceSetting* records = nullptr;
    m_model->GetToleranceData(&count, &records);
    // NaN compares unequal even to itself, so it is tested with isnan().
    if (std::isnan(stored)) {
        QCOMPARE(result, 0);
        for (int r = 0; r < DIAGNOSE_FORMULA_COUNT; ++r) { // unchanged
            QCOMPARE(records[r].State, 2);
            QCOMPARE(records[r].Entries[5].Tolerance, defaults[r].Entries[5].Tolerance);
        }
        return;
    }
    QCOMPARE(result, 1);
    // Takes the table's offsets off again: row 5 and column 15 give record 4, entry 13.
    QCOMPARE(records[row - 1].Entries[column - 2].Tolerance, stored);
    // A stored state is 2 for an item switched on and 0 for one switched off.
    for (int r = 0; r < DIAGNOSE_FORMULA_COUNT; ++r)
        QCOMPARE(records[r].State, checked.contains(r) ? 2 : 0);

    // The next opening shows what was stored, with two decimals.
    m_ack->codes.clear();
    // The same dialog object opens again, so it must load the stored values anew and not keep the
    // text typed before: 7,5 now reads 7.50.
    QTimer::singleShot(0, &dialog, [&] {
        QCOMPARE(table->item(row, column)->text(), QString::number(double(stored), 'f', 2));
        Button(&dialog, "pushOK")->click();
        if (dialog.isVisible())
            dialog.reject();
    });
    const int again = dialog.exec();
    // 0.001 shows as 0.00, which is refused until it is changed.
    QCOMPARE(again, stored < 0.005f ? 0 : 1);
    QCOMPARE(m_ack->codes, stored < 0.005f ? QList<int>{ 37 } : QList<int>{});
}

void TestDiagnosisDialogs::toleranceDefaultsAndDamagedFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("reported");
    // The damaged contents are made from the file that is really shipped, so they keep to its form
    // if its values change.
    const QByteArray good = ReadShippedFile();
    QTest::newRow("the shipped file") << good << false;
    // Empty content makes WriteDefaultFile() leave no file. A missing file is an ordinary case and
    // is not reported, unlike a damaged one.
    QTest::newRow("no file") << QByteArray() << false;
    QTest::newRow("cut short") << good.left(good.size() - 20) << true;
    // The change is made on a copy, so the other rows still use the intact content. The rest of
    // the file stays readable, which tests that its good lines are not used by themselves.
    QTest::newRow("holds a word") << QByteArray(good).replace("\t0.6\t", "\tsix\t") << true;
    // The byte 0xFF does not occur in UTF-8 text.
    QTest::newRow("not text") << QByteArray(300, '\xFF') << true;
}

void TestDiagnosisDialogs::toleranceDefaultsAndDamagedFile()
{
    // "Set Default Value" fills the tolerances from the file beside the
    // program; a damaged file gives the shipped ones (never those of its good
    // lines, never 0) and names itself; without a file the shipped ones apply
    // too, never the tolerances loaded at opening.
    QFETCH(QByteArray, content);
    QFETCH(bool, reported);
    // The stored tolerances are 3.0 with the items off. They differ from the defaults in both
    // value and state, so the test can tell where the table was filled from.
    tToleranceSetting stored[DIAGNOSE_FORMULA_COUNT];
    for (int r = 0; r < DIAGNOSE_FORMULA_COUNT; ++r) {
        stored[r].State = 0;
        stored[r].Formula = r;
        stored[r].Count = 14;
        for (int t = 0; t < 14; ++t) {
            stored[r].Entries[t].Tile = t;
            stored[r].Entries[t].Tolerance = 3.0f;
        }
    }
    QCOMPARE(m_model->SetToleranceData(DIAGNOSE_FORMULA_COUNT, stored), 0);
    WriteDefaultFile(content);
    const QString fileMessage = QStringLiteral("Failed to load the file.\n")
                                + QDir::toNativeSeparators(GetDefaultToleranceFilePath());
    CVCInstrumentToleranceSetting dialog(m_model, nullptr);
    QTableWidget* table = Table(&dialog, "tableTolerance");
    // Records the text of the boxes that open and closes them, so a report does not block the
    // steps.
    ModalWatcher watcher;
    QTimer::singleShot(0, &dialog, [&] {
        table->item(2, 4)->setText(QStringLiteral("9.99")); // an unsaved edit is lost
        Button(&dialog, "pushSetDefaultValue")->click();
        // da* of MID GREY: 0.50 in the shipped file and the program's copy.
        QCOMPARE(table->item(2, 4)->text(), QStringLiteral("0.50"));
        QCOMPARE(table->item(5, 2)->text(), QStringLiteral("0.80"));
        // The defaults switch the items on, although the stored state was off.
        for (int r = 1; r <= 5; ++r)
            QCOMPARE(table->item(r, 0)->checkState(), Qt::Checked);
        QCOMPARE(watcher.boxes, reported ? QStringList { fileMessage } : QStringList());
        // The damaged file is reported in a box of its own and not as a numbered message of the
        // model.
        QVERIFY(m_ack->codes.isEmpty());
        dialog.reject();
    });
    QCOMPARE(dialog.exec(), 0);
    unsigned count = 0;
    tToleranceSetting* records = nullptr;
    m_model->GetToleranceData(&count, &records);
    // The defaults reach the table alone until OK is pressed, so after Cancel the model still
    // holds 3.0 and the items off.
    QCOMPARE(records[1].Entries[2].Tolerance, 3.0f); // Cancel stored nothing
    QCOMPARE(records[1].State, 0);
}

void TestDiagnosisDialogs::windowStoresUsableDefaultTolerances_data()
{
    // The window and the tolerance dialog must treat the same files alike, so both cases use the
    // same rows.
    toleranceDefaultsAndDamagedFile_data();
}

void TestDiagnosisDialogs::windowStoresUsableDefaultTolerances()
{
    // A store without tolerances gets the defaults when the window opens:
    // from the file, or the shipped ones when it is missing or damaged.
    QFETCH(QByteArray, content);
    QFETCH(bool, reported);
    StoreStandards(50.0f);
    WriteDefaultFile(content);
    ModalWatcher watcher;
    CVCInstrumentTest window(m_model, nullptr);
    // The steps are empty because opening the window is what stores the tolerances.
    InWindow(window, [] {});
    QCOMPARE(watcher.boxes, reported ? QStringList { QStringLiteral("Failed to load the file.\n")
                                                     + QDir::toNativeSeparators(GetDefaultToleranceFilePath()) }
                                     : QStringList());
    unsigned count = 0;
    tToleranceSetting* records = nullptr;
    m_model->GetToleranceData(&count, &records);
    QCOMPARE(count, 5u);
    tToleranceSetting shipped[DIAGNOSE_FORMULA_COUNT];
    // The expected values come from the program's own copy. For the row with the shipped file this
    // also proves that the file and that copy agree.
    SetShippedToleranceValue(shipped);
    for (int f = 0; f < DIAGNOSE_FORMULA_COUNT; ++f) {
        QCOMPARE(records[f].State, 2);
        for (int t = 0; t < DIAGNOSE_TILE_COUNT; ++t)
            QCOMPARE(records[f].Entries[t].Tolerance, shipped[f].Entries[t].Tolerance);
    }
}

void TestDiagnosisDialogs::storeWriteFailureIsReported_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("tolerances stored") << "tolerance";
    QTest::newRow("standard values stored") << "standard";
    QTest::newRow("history stored after a check") << "check";
}

void TestDiagnosisDialogs::storeWriteFailureIsReported()
{
    QFETCH(QString, action);
    // Standards and tolerances are stored while the store can still be written, so the actions
    // below fail at nothing but the write itself.
    StoreStandards(50.0f);
    tToleranceSetting defaults[DIAGNOSE_FORMULA_COUNT];
    GetDefaultToleranceValue(defaults);
    QCOMPARE(m_model->SetToleranceData(DIAGNOSE_FORMULA_COUNT, defaults), 0);
    // Diagnose.bin cannot be replaced while a folder stands in its place.
    const QString path = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                         + QStringLiteral("/Diagnose.bin");
    // Also proves that the store file exists under this path. With a wrong path the folder below
    // would block nothing and the case would test nothing.
    QVERIFY(QFile::remove(path));
    // The inner folder keeps the outer one from being empty, so it cannot be replaced by a file
    // either.
    QVERIFY(QDir().mkpath(path + QStringLiteral("/blocked")));
    DiagnosisDriver driver;
    if (action == QLatin1String("tolerance")) {
        CVCInstrumentToleranceSetting dialog(m_model, nullptr);
        QTimer::singleShot(0, &dialog, [&] { Button(&dialog, "pushOK")->click(); });
        // OK still closes the dialog with 1: the failed write is reported but does not undo what
        // the person entered.
        QCOMPARE(dialog.exec(), 1); // the tolerances hold for this session
    } else if (action == QLatin1String("standard")) {
        CVCInstrumentStandardValueSetting dialog(m_model, nullptr);
        QTimer::singleShot(0, &dialog, [&] { Button(&dialog, "pushOK")->click(); });
        QCOMPARE(dialog.exec(), 1);
    } else {
        CVCInstrumentTest window(m_model, nullptr);
        InWindow(window, [&] { Button(&window, "pushInspection")->click(); });
        QCOMPARE(window.History().size(), 1); // the window still shows the check
    }
    // One failed write gives one message 2, whichever dialog caused it.
    QCOMPARE(m_ack->codes, QList<int>{ 2 });
}

// ---- standard values ------------------------------------------------------------------------------------

void TestDiagnosisDialogs::standardImport_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<bool>("accepted");
    // The heading announces 40 fields, which are the tile name, 36 spectral values and the three
    // colour values of the rows built below.
    QString header = QStringLiteral("ORIGINATOR\t\"QELVARIN, INC.\"\nFILE_DESCRIPTOR\t\"Mervik\"\n"
                                    "CREATED\t\"2024-01-02T03:04:05\"\nINSTRUMENTATION\t\"QELVARIN, INC. VR-8\"\n"
                                    "SERIAL\t\"IMP00001\"\nMEASUREMENT_GEOMETORY\t\"45/0\"\nMEASUREMENT_SOURCE\t\"D50\"\n"
                                    "WEIGHTING_FUNCTION\t\"ILLUMINANT,D50\"\nWEIGHTING_FUNCTION\t\"OBSERVER,2 degree\"\n"
                                    "NUMBER_OF_FIELDS\t40\nBEGIN_DATA_FORMAT\nTILENAME\nEND_DATA_FORMAT\n"
                                    "NUMBER_OF_SETS\t14\nBEGIN_DATA\n");
    // Tile t's row holds L* 30 + t; rows named T0 .. T13 name no tile.
    QString data;
    QString unnamed;
    // Both files get the same numbers and differ in the names alone, so a refusal of the second is
    // owed to its names.
    for (int t = 0; t < 14; ++t) {
        QString values;
        for (int j = 0; j < 36; ++j)
            values += QStringLiteral("\t0.5000000");
        values += QStringLiteral("\t%1.00\t1.00\t-1.00\n").arg(30 + t);
        data += GetTitleColorString(TileColorIndex(t)) + values;
        unnamed += QStringLiteral("T%1").arg(t) + values;
    }
    const QByteArray good = (header + data + QStringLiteral("END_DATA\n")).toUtf8();
    QTest::newRow("whole file") << good << true << true;
    QTest::newRow("rows naming no tile") << (header + unnamed + QStringLiteral("END_DATA\n")).toUtf8() << true
                                         << false;
    QTest::newRow("header only") << header.toUtf8() << true << false;
    QTest::newRow("oversized") << good + QByteArray(70000, 'x') << true << false;
    // With exists false the case writes no file, and the dialog gets a path that leads nowhere.
    QTest::newRow("cannot be opened") << QByteArray() << false << false;
    // A single empty line after the end mark is enough for the file to be refused.
    QTest::newRow("line after END_DATA") << good + "\n" << true << false;
}

void TestDiagnosisDialogs::standardImport()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, exists);
    QFETCH(bool, accepted);
    // These values are in the table before the import and must still be there after a refused one.
    StoreStandards(20.0f);
    const QString path = m_home->filePath(QStringLiteral("standard.txt"));
    if (exists) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    CVCInstrumentStandardValueSetting dialog(m_model, nullptr);
    QTableWidget* table = Table(&dialog, "tableStandardValue");
    QTimer::singleShot(0, &dialog, [&] {
        // The file choice is the one the dialog opens with, and it decides which of the two
        // buttons can be used.
        QVERIFY(dialog.findChild<QRadioButton*>(QStringLiteral("radioFile"))->isChecked());
        QVERIFY(Button(&dialog, "pushImport")->isEnabled());
        QVERIFY(!Button(&dialog, "pushMeasurement")->isEnabled());
        QCOMPARE(table->item(1, 1)->text(), QStringLiteral("20.00"));
        // The import is called directly with a path, without the file dialog, so its return value
        // can be checked: 0 when accepted, 5001 when refused.
        QCOMPARE(dialog.ImportStandardData(path), accepted ? 0 : 5001);
        // Column 14 is tile 13, whose L* in the file is 30 + 13 = 43.
        QCOMPARE(table->item(1, 14)->text(), accepted ? QStringLiteral("43.00") : QStringLiteral("20.00"));
        Button(&dialog, "pushOK")->click();
    });
    // OK is accepted in both cases, because a refused import leaves a complete table behind. What
    // it stores is then the old standards.
    QCOMPARE(dialog.exec(), 1);
    QCOMPARE(m_ack->codes, accepted ? QList<int>{} : QList<int>{ 36 });
    unsigned count = 0;
    tInstrumentStandardData* stored = nullptr;
    m_model->GetStandardData(&count, &stored);
    QCOMPARE(count, 14u);
    QCOMPARE(stored[13].Lab[0], accepted ? 43.0f : 20.0f);
    QCOMPARE(stored[13].Spectrum[3], accepted ? 0.5f : 0.0f);
    // The serial number is stored without the quotation marks of the file, while the date keeps
    // them.
    QCOMPARE(m_model->GetInstrumentStandardInfo().Serial, accepted ? QStringLiteral("IMP00001") : QString());
    QCOMPARE(m_model->GetInstrumentStandardInfo().Date,
             accepted ? QStringLiteral("\"2024-01-02T03:04:05\"") : QString());
}

void TestDiagnosisDialogs::standardExportAndImportThroughTheDialogs()
{
    DiagnosisDriver driver;
    QCOMPARE(MeasureStandards(driver), 1);
    unsigned count = 0;
    tInstrumentStandardData* stored = nullptr;
    m_model->GetStandardData(&count, &stored);
    // A copy is needed for the comparison at the end, because the stored standards are replaced in
    // between.
    std::vector<tInstrumentStandardData> measured(stored, stored + 14);

    // Export through the save dialog; a folder that cannot take the file is reported and keeps the save folder.
    const QString folder = m_home->filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(folder));
    QCOMPARE(m_model->SetSavePath(folder), 0);
    // The driver gives this path as the person's answer in the save dialog. The folder in it does
    // not exist, so the file cannot be created.
    driver.fileAnswer = m_home->filePath(QStringLiteral("missing/standardValue.txt"));
    CVCInstrumentStandardValueSetting dialog(m_model, nullptr);
    QTimer::singleShot(0, &dialog, [&] {
        Button(&dialog, "pushExport")->click();
        // The file not written is named with its cause.
        QCOMPARE(m_ack->codes, QList<int>{ MessageFilesNotWritten });
        QCOMPARE(m_model->ErrorMessageText(MessageFilesNotWritten),
                 GetErrorData(MessageFilesNotWritten)
                     .message.arg(m_home->filePath(QStringLiteral("missing/standardValue.txt"))
                                  + QStringLiteral(": No such file or directory")));
        // The save folder follows a successful export; a failed one must not lead the next dialog
        // to a folder that does not work.
        QCOMPARE(m_model->GetSavePath(), folder);
        driver.fileAnswer = folder + QStringLiteral("/standardValue.txt");
        Button(&dialog, "pushExport")->click();
        QCOMPARE(m_model->GetSavePath(), folder);
        dialog.reject();
    });
    dialog.exec();
    QVERIFY(QFile::exists(folder + QStringLiteral("/standardValue.txt")));
    // The failed export must not have created the missing folder.
    QVERIFY(!QFile::exists(m_home->filePath(QStringLiteral("missing"))));

    // Changed standards, then the file imported back through the open dialog.
    StoreStandards(1.0f);
    // The driver still holds the path of the exported file and now gives it as the answer in the
    // open dialog.
    QTimer::singleShot(0, &dialog, [&] {
        Button(&dialog, "pushImport")->click();
        Button(&dialog, "pushOK")->click();
    });
    QCOMPARE(dialog.exec(), 1);
    m_model->GetStandardData(&count, &stored);
    for (int t = 0; t < 14; ++t) {
        // The file holds rounded decimals, so the values come back nearly equal. The limits allow
        // for the rounding: a colour with two decimals is off by at most 0.005.
        for (int j = 0; j < 36; ++j)
            QVERIFY(std::fabs(stored[t].Spectrum[j] - measured[size_t(t)].Spectrum[j]) < 1e-7f);
        for (int c = 0; c < 3; ++c)
            QVERIFY(std::fabs(stored[t].Lab[c] - measured[size_t(t)].Lab[c]) < 0.006f);
    }
    QCOMPARE(m_model->GetInstrumentStandardInfo().Serial, QStringLiteral("V8000001"));
    // The date now comes from the file, in quotation marks, which shows that the import replaced
    // the information and not just the values.
    QVERIFY(m_model->GetInstrumentStandardInfo().Date.startsWith(QLatin1Char('"')));
}

void TestDiagnosisDialogs::standardOkNeedsValues()
{
    DiagnosisDriver driver;
    CVCInstrumentStandardValueSetting dialog(m_model, nullptr);
    QTimer::singleShot(0, &dialog, [&] {
        // No standards are stored in this case, so the table is empty. OK refuses it with message
        // 37, the same as for a tolerance that cannot be used.
        Button(&dialog, "pushOK")->click();
        QVERIFY(dialog.isVisible());
        QCOMPARE(m_ack->codes, QList<int>{ 37 });
        // A cancelled tile measurement changes nothing.
        dialog.findChild<QRadioButton*>(QStringLiteral("radioMeasurement"))->setChecked(true);
        driver.pressStrips = false;
        // As in cancelledCheckAddsNothing(), the timer is started first, since the click blocks
        // until the tile dialog closes.
        QTimer::singleShot(50, dialog.TileMeasurementDialog(), &QDialog::reject);
        Button(&dialog, "pushMeasurement")->click();
        QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("labelMeasurementInfo"))->text(), QString());
        // The table stays empty and is not filled with zeros, which OK could take for real
        // standards.
        QCOMPARE(Table(&dialog, "tableStandardValue")->item(1, 1)->text(), QString());
        dialog.reject();
    });
    QCOMPARE(dialog.exec(), 0);
    // Set to something other than 0, so that the check depends on the model's answer.
    unsigned count = 9;
    tInstrumentStandardData* stored = nullptr;
    m_model->GetStandardData(&count, &stored);
    QCOMPARE(count, 0u);
}

// ---- the result file ------------------------------------------------------------------------------------

void TestDiagnosisDialogs::resultExport()
{
    // A small file system of its own lets the disk run full without touching the real one. Where
    // it cannot be mounted, that part is left out with a warning and the rest still runs.
    CSmallFileSystem disk(16);
    if (!disk.IsMounted())
        qWarning("the full-disk case is skipped: %s", qPrintable(disk.Reason()));
    DiagnosisDriver driver;
    QCOMPARE(MeasureStandards(driver), 1);
    const QString folder = m_home->filePath(QStringLiteral("results"));
    QVERIFY(QDir().mkpath(folder));
    QCOMPARE(m_model->SetSavePath(folder), 0);
    CVCInstrumentTest window(m_model, nullptr);
    InWindow(window, [&] {
        Button(&window, "pushInspection")->click();
        // Cancelled: nothing written, the save folder kept.
        driver.fileAnswer.clear();
        // The cleared answer stands for Cancel in the save dialog, after which the export must
        // stop without a message.
        Button(&window, "pushResultExport")->click();
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList());
        // A file that cannot be written: the file named with its cause, no file, the save folder kept.
        driver.fileAnswer = m_home->filePath(QStringLiteral("missing/x_Result.csv"));
        Button(&window, "pushResultExport")->click();
        // Holds one number although two exports have run, so the cancelled one raised none.
        QCOMPARE(m_ack->codes, QList<int>{ MessageFilesNotWritten });
        QCOMPARE(m_model->ErrorMessageText(MessageFilesNotWritten),
                 GetErrorData(MessageFilesNotWritten).message.arg(driver.fileAnswer + ": No such file or directory"));
        QCOMPARE(m_model->GetSavePath(), folder);
        // A disk that is full: the older file of the name is kept, nothing cut is left.
        if (disk.IsMounted()) {
            const QString full = disk.Path() + QStringLiteral("/V8000001_Result.csv");
            // A file of the same name is there before the export. This shows whether the old
            // content survives when the new cannot be written.
            QFile older(full);
            QVERIFY(older.open(QIODevice::WriteOnly));
            QCOMPARE(older.write("older\n"), qint64(6));
            older.close();
            // Fills the disk to the last byte with the file that the listing below calls filler.
            QVERIFY(disk.LeaveFree(0));
            // The message of the previous failure is dropped, so the list again shows this export
            // alone.
            m_ack->codes.clear();
            driver.fileAnswer = full;
            Button(&window, "pushResultExport")->click();
            QCOMPARE(m_ack->codes, QList<int>{ MessageFilesNotWritten });
            QCOMPARE(m_model->ErrorMessageText(MessageFilesNotWritten),
                     GetErrorData(MessageFilesNotWritten).message.arg(full + ": No space left on device"));
            QVERIFY(older.open(QIODevice::ReadOnly));
            QCOMPARE(older.readAll(), QByteArray("older\n"));
            // Hidden files are listed too, so a temporary file left over from the failed export
            // would be found.
            QCOMPARE(QDir(disk.Path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                     (QStringList { "V8000001_Result.csv", "filler" }));
            QCOMPARE(m_model->GetSavePath(), folder);
        }
        // Written.
        driver.fileAnswer = folder + QStringLiteral("/V8000001_Result.csv");
        // The same window exports after the failures, so they must have left nothing that hinders
        // a later success.
        Button(&window, "pushResultExport")->click();
    });
    QFile file(folder + QStringLiteral("/V8000001_Result.csv"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    // split() also gives the piece behind the last line break, which is empty when the file ends
    // with one, and counts it here.
    QCOMPARE(lines.size(), 98);
    QCOMPARE(lines[6], QByteArray("SERIAL,\"V8000001\""));
    QCOMPARE(lines[11], QByteArray("VERIFICATION_RESULT_ALL_TILE,OK"));
    // The row of a tile gives its five judgements in the order of the items and ends with a comma.
    QCOMPARE(lines[82], QByteArray("WHITE,OK,OK,OK,OK,OK,"));
    QCOMPARE(m_model->GetSavePath(), folder);
}

void TestDiagnosisDialogs::readableAtTheDefaultSize_data()
{
    // Names the dialog to open: window, standard, or any other text for the tolerance dialog.
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<int>("records");  // in the stored history
    QTest::addColumn<bool>("diagnose"); // one more check made in the window
    // The serial number and date of the stored checks.
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("date");
    const QString serial = QStringLiteral("V8000123");
    const QString date = QStringLiteral("2026/12/17 13:45:10");
    QTest::newRow("Diagnose instrument") << "window" << 1 << false << serial << date;
    // The row numbers beside the history widen as it grows: the serial
    // numbers, dates and judgements stay whole and in view.
    QTest::newRow("Diagnose instrument, a check added to a history of 99") << "window" << 99 << true << serial << date;
    // Shows three-digit row numbers at opening, while the row before it reaches them during the
    // run, when 99 records become 100.
    QTest::newRow("Diagnose instrument, a full history") << "window" << 100 << false << serial << date;
    // Digits are not all as wide as the 0 of the layout's samples.
    QTest::newRow("Diagnose instrument, checks at 14:44") << "window" << 3 << false << QStringLiteral("V8444444")
                                                          << QStringLiteral("2026/12/18 14:44:44");
    QTest::newRow("Standard Setting") << "standard" << 1 << false << serial << date;
    QTest::newRow("Tolerance Setting") << "tolerance" << 1 << false << serial << date;
}

void TestDiagnosisDialogs::readableAtTheDefaultSize()
{
    // Each dialog at its default size, in the font the program starts with:
    // tile names (wrapped where needed), serial numbers, dates and values
    // show whole, and the dialog fits a 1024 x 768 screen.  Values that
    // round to zero from below show as 0.00.
    QFETCH(QString, dialog);
    QFETCH(int, records);
    QFETCH(bool, diagnose);
    QFETCH(QString, serial);
    QFETCH(QString, date);
    DiagnosisDriver driver;
    // A check made in the window is made against standards measured on the
    // same tiles: its differences are small.
    if (diagnose)
        QCOMPARE(MeasureStandards(driver), 1);
    else
        StoreStandards(50.0f);
    tToleranceSetting defaults[DIAGNOSE_FORMULA_COUNT];
    // Uses the program's own values and not the file, so the texts to be measured do not depend on
    // it.
    SetShippedToleranceValue(defaults);
    QCOMPARE(m_model->SetToleranceData(DIAGNOSE_FORMULA_COUNT, defaults), 0);
    auto* history = new tVerificationHistoryData[records];
    for (int r = 0; r < records; ++r) {
        tVerificationHistoryData& record = history[r];
        record.Serial = serial;
        record.Date = date;
        record.Judgement = 1;
        record.TileCount = DIAGNOSE_TILE_COUNT;
        for (int t = 0; t < DIAGNOSE_TILE_COUNT; ++t) {
            tInstrumentMeasurementResult& tile = record.Tiles[t];
            tile.Tile = t;
            for (int k = 0; k < DIAGNOSE_LAB_COUNT; ++k) {
                // With two decimals -0.004 would print as -0.00, which the test looks for below.
                // 100.00 is a long text that the cells must hold.
                tile.MeasuredLab[k] = -0.004f;
                tile.StandardLab[k] = 100.0f;
            }
            for (int k = 0; k < DIAGNOSE_FORMULA_COUNT; ++k) {
                // The first three items are signed differences and can round to zero from below.
                // The last two are distances, which are not negative.
                tile.Difference[k] = k < 3 ? -0.001f : 0.0f;
                tile.Enabled[k] = 2;
                tile.Judgement[k] = 1;
            }
        }
    }
    QCOMPARE(m_model->SetVerificationHistoryData(unsigned(records), history), 0);

    // The font belongs to the whole application, so the old one is kept and set again for the
    // cases that follow.
    const QFont before = QApplication::font();
    QApplication::setFont(GetBasicFont());
    // The findings are collected here and checked after the dialog has closed and the font is
    // restored. A failing check inside the lambda would return before the dialog is closed.
    QSize size;
    QStringList cut;
    QStringList negativeZero;
    // Serves the three dialogs: measures the shown dialog, collects its faults and closes it.
    const auto look = [&](QDialog* shown) {
        if (diagnose)
            Button(shown, "pushInspection")->click();
        // Pending layout and paint events are handled first, or sizes from before the last change
        // would be measured.
        QCoreApplication::processEvents();
        const QImage shot = shown->grab().toImage();
        // Pictures are saved just when this variable names a folder; the checks do not depend on
        // them.
        if (qEnvironmentVariableIsSet("MERVIK_SHOTS"))
            shot.save(qEnvironmentVariable("MERVIK_SHOTS")
                      + QStringLiteral("/diagnosis-%1-%2.png").arg(dialog).arg(records));
        size = shown->size();
        cut = CutTextCheck::FindCutTexts(shown);
        // The history and the detail panel show each text whole on one
        // line: the view elides a text wider than its cell ("2026/12/18 ...").
        for (const char* name : { "tableVerificationHistory", "tableVerificationInfo" }) {
            // The standard and tolerance dialogs do not have these tables and pass over this
            // check.
            QTableWidget* table = shown->findChild<QTableWidget*>(QLatin1String(name));
            if (!table)
                continue;
            // The size hint depends on the font, so the option must carry the table's font and not
            // the default one.
            QStyleOptionViewItem option;
            option.initFrom(table);
            option.font = table->font();
            for (int r = 0; r < table->rowCount(); ++r) {
                for (int c = 0; c < table->columnCount(); ++c) {
                    const QModelIndex index = table->model()->index(r, c);
                    // The width the whole text needs, compared below with the width its cell
                    // really has. A larger need means the view shortens the text with dots.
                    const int need = table->itemDelegate(index)->sizeHint(option, index).width();
                    if (!index.data().toString().isEmpty() && need > table->visualRect(index).width())
                        cut << QStringLiteral("%1 \"%2\" (%3 of %4 pixels)")
                                   .arg(QLatin1String(name), index.data().toString())
                                   .arg(table->visualRect(index).width())
                                   .arg(need);
                }
            }
        }
        // The history's columns lie within its view, none right of it.
        if (QTableWidget* list = shown->findChild<QTableWidget*>(QStringLiteral("tableVerificationHistory"))) {
            for (int c = 0; c < list->columnCount(); ++c) {
                // A column that starts at 200 with a width of 80 ends at 280. In a view of 260
                // pixels it is reported as 60 of 80 pixels in view.
                if (list->columnViewportPosition(c) + list->columnWidth(c) > list->viewport()->width())
                    cut << QStringLiteral("history column %1 (%2 of %3 pixels in view)")
                               .arg(c)
                               .arg(list->viewport()->width() - list->columnViewportPosition(c))
                               .arg(list->columnWidth(c));
            }
        }
        // Looks through the tables of the dialog, whatever their names. Cells without an item are
        // passed over.
        for (QTableWidget* table : shown->findChildren<QTableWidget*>())
            for (int r = 0; r < table->rowCount(); ++r)
                for (int c = 0; c < table->columnCount(); ++c)
                    if (table->item(r, c) && table->item(r, c)->text().startsWith(QStringLiteral("-0.00")))
                        negativeZero << table->item(r, c)->text();
        shown->reject();
    };
    if (dialog == QLatin1String("window")) {
        CVCInstrumentTest window(m_model, nullptr);
        QTimer::singleShot(0, &window, [&] { look(&window); });
        window.exec();
    } else if (dialog == QLatin1String("standard")) {
        CVCInstrumentStandardValueSetting standard(m_model, nullptr);
        QTimer::singleShot(0, &standard, [&] { look(&standard); });
        standard.exec();
    } else {
        CVCInstrumentToleranceSetting tolerance(m_model, nullptr);
        QTimer::singleShot(0, &tolerance, [&] { look(&tolerance); });
        tolerance.exec();
    }
    // Restored before the checks, because a failing QVERIFY2 leaves the function at once.
    QApplication::setFont(before);
    // The widget's size does not include the title bar, so its height is added before comparing
    // with the screen.
    QVERIFY2(size.width() <= CutTextCheck::ScreenWidth
                 && size.height() + CutTextCheck::TitleBarHeight <= CutTextCheck::ScreenHeight,
             qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1String(" | "))));
    QVERIFY2(negativeZero.isEmpty(), qPrintable(negativeZero.join(QLatin1String(" | "))));
}

void TestDiagnosisDialogs::windowFitsASmallScreen()
{
    // On an 800 x 600 screen the diagnosis window fits with Cancel on the
    // screen; the tables and their buttons scroll.
    QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry(), QRect(0, 0, 800, 600));
    StoreStandards(50.0f);
    CVCInstrumentTest window(m_model, nullptr);
    // Replaced at the end of the steps. If they stop early, this text remains and the case fails
    // with it.
    QString problem = QStringLiteral("not shown");
    InWindow(window, [&] {
        const QList<const QWidget*> buttons { Button(&window, "cancelButton") };
        // The window may need some rounds of the event loop to reach its final size, so the check
        // is repeated for up to 10 seconds and not made just once.
        QTRY_VERIFY2_WITH_TIMEOUT(ScreenFitCheck::Problem(&window, buttons).isEmpty(),
                                  qPrintable(ScreenFitCheck::Problem(&window, buttons)), 10000);
        problem = ScreenFitCheck::Problem(&window, buttons);
    });
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

// Creates the application object and runs the class. The file included below is the moc output for
// the Q_OBJECT classes, which is needed here because they are declared in a source file and not in
// a header.
QTEST_MAIN(TestDiagnosisDialogs)
#include "tst_diagnosisdialogs.moc"
