/*
 * Runs CModel against real stores in a home folder that is removed after each row, and checks what
 * passes between the two. The tests cover the start on missing, blocked and damaged files, the
 * relay of the stores' signals under the model's own name, the rules for chart and measurement
 * names, and the selection that loads a chart into the edit buffer. Most rows follow one path:
 * start a model, attach an AckWindow that records and acknowledges messages, create and select a
 * chart, call one operation, then compare the code, the messages and the stored state. A chart has
 * to be selected before it can be renamed or given its barcode size, because those calls name no
 * file and work on the selection.
 */
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <memory>

#include "CApplicationData.h"
#include "CDataBuffer.h"
#include "CDocumentData.h"
#include "CLanguage.h"
#include "CModel.h"
#include "CVRSDKController.h"
#include "MessageTables.h"
#include "Paths.h"
#include "RecordHelpers.h"
#include "Units.h"

// Acknowledges every message the model shows, as the windows do.
class AckWindow : public QObject
{
    Q_OBJECT

public:
    // Sees only messages shown after its construction. Tests that attach it after
    // makeInitialisedModel therefore don't record those of the start.
    explicit AckWindow(CModel* model) : m_model(model)
    {
        connect(model, &CModel::ErrorMessage, this, &AckWindow::ErrorMessage);
    }
    // Codes in the order shown. Tests compare the whole list, so an unexpected extra message fails
    // too.
    QList<int> shown;

public slots:
    void ErrorMessage(int code)
    {
        // Noted before the OK, so that the order stays right even if the acknowledgement leads
        // straight to another message.
        shown << code;
        m_model->ErrorMessagePushOK();
    }

private:
    // Not owned. The tests declare the window after the model, so it is destroyed first.
    CModel* m_model;
};

// The model with its stores in a throw-away home (each test run has its own).
class TestModelStores : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void initializeFailsOnAnUnwritableHome();
    void initializeOnAnEmptyHome_data();
    void initializeOnAnEmptyHome();
    void damagedFilesAreNamedInTheOrderRead();
    void relaysReEmergeUnderTheirNames_data();
    void relaysReEmergeUnderTheirNames();
    void newDataGroupIsReadAgain();
    void renames_data();
    void renames();
    void renameToAnotherChartsName_data();
    void renameToAnotherChartsName();
    void measureNameTooLongForItsFiles_data();
    void measureNameTooLongForItsFiles();
    void measureNamesAreChecked_data();
    void measureNamesAreChecked();
    void selectionLoadsTheBuffer();
    void chartLimit();
    void barcodeSizesFollowThePayload();
    void chartWithAnUndeletableJobIsKept();

private:
    void removeHome();
    std::unique_ptr<CModel> makeInitialisedModel();

    QStringList m_arguments { QStringLiteral("Mervik") };
};

// Qt builds its per-application paths from these two names, so they are set once, before a test
// asks for the home folder.
void TestModelStores::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("QELVARIN"));
    QCoreApplication::setApplicationName(QStringLiteral("Mervik"));
    SetTranslateError();
}

// Tests that need the home to be absent call this at their start as well, because cleanup only
// runs after a row and can't vouch for what was there before the first one.
void TestModelStores::removeHome()
{
    QDir(GetHomeDirectory()).removeRecursively();
}

// Runs after every row, also after a failed one. A model that is local to the test function has
// already been destroyed by then, so nothing is open in the folder being removed.
void TestModelStores::cleanup()
{
    removeHome();
}

// Returns null when the start fails, because QCOMPARE contains a plain return and can't be used in
// a function with a result. Each caller checks the pointer with QVERIFY before using it.
std::unique_ptr<CModel> TestModelStores::makeInitialisedModel()
{
    std::unique_ptr<CModel> model(new CModel(nullptr, &m_arguments));
    if (FuncFailed(model->Initialize())) {
        return nullptr;
    }
    return model;
}

// Blocks the home one level up: its parent folder is replaced by a file, and no folder can be made
// below a file. The start must then return 1 and say that the data was not loaded.
void TestModelStores::initializeFailsOnAnUnwritableHome()
{
    // The organisation's folder is a file, so the home cannot be made.
    removeHome();
    const QString organisation = QFileInfo(GetHomeDirectory()).path();
    // Makes the folder above the organisation's, so that the blocking file can be created. The
    // organisation's own folder is then removed to free its name.
    QDir().mkpath(QFileInfo(organisation).path());
    QDir(organisation).removeRecursively();
    QFile blocker(organisation);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    CModel model(nullptr, &m_arguments);
    QCOMPARE(model.Initialize(), FuncRetCode(1));
    QVERIFY(!model.AppDataLoadSuccess());
    // cleanup removes only the home below this path. If the file stayed, the tests after this one
    // could not make their home either.
    QFile::remove(organisation);
}

void TestModelStores::initializeOnAnEmptyHome_data()
{
    QTest::addColumn<bool>("locked");
    QTest::newRow("no store folder") << false;
    // The program takes the store's lock before the model starts: the folder
    // is made for it, and holds it and the socket's record only.
    QTest::newRow("a store folder holding only the program's lock") << true;
}

// Both rows expect the same first run. A folder that holds only the lock and its channel file must
// still count as empty, or the initial data would not be installed.
void TestModelStores::initializeOnAnEmptyHome()
{
    QFETCH(bool, locked);
    removeHome();
    QVERIFY(!QDir(GetHomeDirectory()).exists());
    if (locked) {
        QVERIFY(QDir().mkpath(GetHomeDirectory()));
        // Both files are left empty; it is their presence in the folder that matters.
        for (const QString& path : { GetStoreLockFilePath(), GetStoreLockFilePath() + QStringLiteral(".channel") }) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
    }
    {
        // The inner block destroys the first model before the second start, so the geometry can
        // only come from the file.
        CModel model(nullptr, &m_arguments);
        AckWindow window(&model);
        QCOMPARE(model.Initialize(), FuncRetCode(0));
        QVERIFY(model.AppDataLoadSuccess());
        QVERIFY(QDir(GetHomeDirectory()).exists());
        QVERIFY(QDir(GetDefaultSaveDirectory()).exists());
        // A data group is chosen, and the first run installed the initial data.
        QVERIFY(!model.GetSetting().Environment.isEmpty());
        QVERIFY(model.GetUserEnvironments().contains(model.GetSetting().Environment));
        QVERIFY(QDir(GetHomeDirectory() + "/Density").exists());
        QVERIFY(window.shown.isEmpty());

        // The settings file is written by Finalize and not by the start, which the two checks
        // around it show.
        QVERIFY(!QFile::exists(GetHomeDirectory() + "/" + GetFileName("Setting")));
        model.SetGeometry(QByteArray("geometry"), MainWindow);
        QCOMPARE(model.Finalize(), FuncRetCode(0));
        QVERIFY(QFile::exists(GetHomeDirectory() + "/" + GetFileName("Setting")));
    }
    // The next start finds what the last one wrote.
    std::unique_ptr<CModel> again = makeInitialisedModel();
    QVERIFY(again);
    QCOMPARE(again->GetGeometry(MainWindow), QByteArray("geometry"));
}

// A first session writes healthy files, then each is overwritten with bytes that can't be read.
// The second start must still succeed, list each damaged file once, keep a copy beside it and show
// no message.
void TestModelStores::damagedFilesAreNamedInTheOrderRead()
{
    removeHome();
    const QString home = GetHomeDirectory();
    QString chart;
    {
        CLanguage language;
        CModel model(&language, &m_arguments);
        AckWindow window(&model);
        QCOMPARE(model.Initialize(), FuncRetCode(0));
        tChartDefinitionDataSheets definition;
        definition.ChartName = QStringLiteral("Lost");
        QCOMPARE(model.GetDocumentData()->CreateDesignationChart(definition, false), FuncRetCode(0));
        // The chart's path is built from the ID the store gave it, so it has to be taken while the
        // first model is alive.
        chart = home + "/Chart/" + GetBaseName(model.GetDesignationChart().last().FileID, 5) + ".mvchart";
        QCOMPARE(model.ReadChart(), FuncRetCode(0));
        QVERIFY(model.GetDamagedStoreFiles().isEmpty());
        QCOMPARE(model.Finalize(), FuncRetCode(0));
    }
    // Each file ends early or names a language that does not exist.
    const QString setting = home + "/Setting.bin";
    // The order of this list is part of the test, because entry i is compared with the i-th file
    // the model names. The lengths are given because the bytes contain zeros: without the 4, the
    // second entry would end at its first zero and be one byte long.
    const QList<QPair<QString, QByteArray>> damaged {
        { home + "/Language.bin", QByteArray("xyz") },
        { setting, QByteArray("\x0a\x00\x00\x00", 4) },
        { chart, QByteArray("\x05\x00\x00", 3) },
        { home + "/Diagnose.bin", QByteArray("\x01\x00\x00\x00\x00\x07", 6) },
        { home + "/UserLight.bin", QByteArray("\x01\x00\x00\x00\x00\x02", 6) },
    };
    for (const auto& file : damaged) {
        QFile out(file.first);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(out.write(file.second), qint64(file.second.size()));
    }

    // A language object is handed over here as in the first session, so that Language.bin is among
    // the files read.
    CLanguage language;
    CModel model(&language, &m_arguments);
    AckWindow window(&model);
    QCOMPARE(model.Initialize(), FuncRetCode(0));
    // The list is asked for only after both Initialize and ReadChart, since a damaged chart counts
    // as well as the files of the start.
    QCOMPARE(model.ReadChart(), FuncRetCode(0));
    const QList<tDamagedStoreFile> named = model.GetDamagedStoreFiles();
    // Also guards the loop, which uses the same index for both lists.
    QCOMPARE(named.size(), damaged.size());
    for (int i = 0; i < named.size(); ++i) {
        QCOMPARE(named[i].Path, damaged[i].first);
        QCOMPARE(named[i].CopyPath, damaged[i].first + ".damaged");
        QFile copy(named[i].CopyPath);
        QVERIFY(copy.open(QIODevice::ReadOnly));
        // The copy must hold the damaged bytes unchanged, so that nothing of the user's file is
        // lost when the store is written again.
        QCOMPARE(copy.readAll(), damaged[i].second);
    }
    QVERIFY(model.GetDesignationChart().isEmpty());
    QVERIFY(window.shown.isEmpty());
}

using Emitter = std::function<void(QObject* store)>;
// Lets a std::function be a column of the test data, which Qt stores by its meta type.
Q_DECLARE_METATYPE(Emitter)

void TestModelStores::relaysReEmergeUnderTheirNames_data()
{
    QTest::addColumn<QString>("storeClass");
    QTest::addColumn<QString>("signature");
    QTest::addColumn<Emitter>("emitter");

    // Static, because the emitters run in the test function, after this one has returned. Locals
    // would be gone by then, and lambdas without a capture can use statics.
    static tChartDesigData chart;
    static tChartDesigMeasureData measure;
    static tChartRecogData recognition;
    static tDensityBalanceData density;
    static QList<ChartDesigData> charts { chart };
    // Two measurements against one chart, so the size of the second argument tells whether the
    // right list arrived.
    static QList<ChartDesigMeasureData> measures { measure, measure };
    static QList<ChartRecogData> recognitions { recognition };
// Makes one row out of a title, the signature the model must offer and the call that emits it on
// the store. The emitter takes a plain QObject, so that the rows for all the store classes share
// one column type.
#define DOCUMENT_ROW(row, signature, call)                                                        \
    QTest::newRow(row) << "CDocumentData" << signature                                            \
                       << Emitter([](QObject* store) { emit static_cast<CDocumentData*>(store)->call; })
    DOCUMENT_ROW("created chart", "CreateDesignationChartFinished(ChartDesigData*)",
                 CreateDesignationChartFinished(&chart));
    DOCUMENT_ROW("updated chart", "UpdateDesignationChartFinished(ChartDesigData*)",
                 UpdateDesignationChartFinished(&chart));
    DOCUMENT_ROW("created measurement", "CreateDesignationMeasureFinished(ChartDesigMeasureData*)",
                 CreateDesignationMeasureFinished(&measure));
    DOCUMENT_ROW("updated measurement", "UpdateDesignationMeasureFinished(ChartDesigMeasureData*)",
                 UpdateDesignationMeasureFinished(&measure));
    DOCUMENT_ROW("created recognition", "CreateRecognitionMeasureFinished(ChartRecogData*)",
                 CreateRecognitionMeasureFinished(&recognition));
    DOCUMENT_ROW("updated recognition", "UpdateRecognitionMeasureFinished(ChartRecogData*)",
                 UpdateRecognitionMeasureFinished(&recognition));
    DOCUMENT_ROW("created density chart", "CreateDensityChartFinished(DensityBalanceData*)",
                 CreateDensityChartFinished(&density));
    DOCUMENT_ROW("updated density chart", "UpdateDensityChartFinished(DensityBalanceData*)",
                 UpdateDensityChartFinished(&density));
    DOCUMENT_ROW("chart found by its QR code", "FindDesignationChartFound(int,int)",
                 FindDesignationChartFound(5, 1));
    DOCUMENT_ROW("density chart found", "FindDensityChartFound(int)", FindDensityChartFound(7));
    DOCUMENT_ROW("created density measurement", "CreateDensityMeasureFinished(ChartDesigMeasureData*)",
                 CreateDensityMeasureFinished(&measure));
    DOCUMENT_ROW("updated density measurement", "UpdateDensityMeasureFinished(ChartDesigMeasureData*)",
                 UpdateDensityMeasureFinished(&measure));
    DOCUMENT_ROW("charts read",
                 "ReadDesignationChartFinished(QList<ChartDesigData>,QList<ChartDesigMeasureData>)",
                 ReadDesignationChartFinished(charts, measures));
    DOCUMENT_ROW("recognitions read", "ReadRecognitionMeasureFinished(QList<ChartRecogData>)",
                 ReadRecognitionMeasureFinished(recognitions));
#undef DOCUMENT_ROW
    QTest::newRow("handheld measurement finished")
        << "CVRSDKController" << "HandyMeasurementFinished()"
        << Emitter([](QObject* controller) { emit static_cast<CVRSDKController*>(controller)->HandyMeasurementFinished(); });
    // A mixed pattern, so that neither an all-true nor an all-false default could pass for the
    // relayed value.
    static tSetting::DisplayDatalistColumn columns { true, false, true };
    QTest::newRow("data list columns")
        << "CApplicationData" << "UpdateDatalistColumn(Setting::DisplayDatalistColumn)"
        << Emitter([](QObject* store) {
               emit static_cast<CApplicationData*>(store)->UpdateDatalistColumn(columns);
           });
}

// Emits a signal on a store by hand and expects the model to send out one of the same name with
// the same arguments. The model is not initialised, as the connections must be in place once it is
// constructed.
void TestModelStores::relaysReEmergeUnderTheirNames()
{
    QFETCH(QString, storeClass);
    QFETCH(QString, signature);
    QFETCH(Emitter, emitter);

    CModel model(nullptr, &m_arguments);
    QObject* store = nullptr;
    // Finds the store among the model's direct children by class name, which avoids an accessor
    // for each one. The handheld controller is asked of the model instead.
    for (QObject* child : model.children()) {
        if (storeClass == QLatin1String(child->metaObject()->className())) {
            store = child;
        }
    }
    if (storeClass == QLatin1String("CVRSDKController")) {
        store = model.GetHandyController();
    }
    QVERIFY2(store, "the store is a child of the model");
    // Brings spaces and const references into the form the meta object uses, so that the text can
    // be looked up.
    const QByteArray normalized = QMetaObject::normalizedSignature(signature.toLatin1());
    QVERIFY(model.metaObject()->indexOfSignal(normalized) >= 0);
    // The "2" in front is what the SIGNAL macro adds. The spy needs it because the signature is
    // only known as text here.
    QSignalSpy spy(&model, QByteArray("2" + normalized).constData());
    QVERIFY(spy.isValid());
    emitter(store);
    // Exactly one: a signal connected twice would arrive as two.
    QCOMPARE(spy.count(), 1);
    // The asterisk limits this to the rows that pass a pointer. The row that passes lists has the
    // type name without it.
    if (normalized.contains("ChartDesigData*")) {
        QCOMPARE(qvariant_cast<ChartDesigData*>(spy.first().first())->FileID, 0);
    }
    if (normalized.startsWith("ReadDesignationChartFinished")) {
        QCOMPARE(qvariant_cast<QList<ChartDesigMeasureData>>(spy.first().at(1)).size(), 2);
    }
    if (normalized.startsWith("UpdateDatalistColumn")) {
        const auto columns = qvariant_cast<tSetting::DisplayDatalistColumn>(spy.first().first());
        QVERIFY(columns.Date && !columns.NumberPatches && columns.MeasureArea);
    }
}

// Adding a group and then choosing it must read charts and recognitions again once each, not once
// per call. The spies are made after the start, so its own reads aren't counted.
void TestModelStores::newDataGroupIsReadAgain()
{
    std::unique_ptr<CModel> model = makeInitialisedModel();
    QVERIFY(model);
    AckWindow window(model.get());
    QSignalSpy charts(model.get(), SIGNAL(ReadDesignationChartFinished(QList<ChartDesigData>,QList<ChartDesigMeasureData>)));
    QSignalSpy recognitions(model.get(), SIGNAL(ReadRecognitionMeasureFinished(QList<ChartRecogData>)));
    tSetting setting = model->GetSetting();
    QStringList groups = model->GetUserEnvironments();
    groups << QStringLiteral("Press B");
    model->SetUserEnvironments(groups);
    setting.Environment = QStringLiteral("Press B");
    QCOMPARE(model->SetSetting(setting), FuncRetCode(0));
    QCOMPARE(charts.count(), 1);
    QCOMPARE(recognitions.count(), 1);
    QVERIFY(window.shown.isEmpty());
}

// A name meets two sets of rules: one for every chart and a tighter one for charts with a QR code.
// "Proof_2" is good without the code and refused with it, while "Proof#2" is refused even without
// it.
void TestModelStores::renames_data()
{
    QTest::addColumn<bool>("barcode");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("result");
    QTest::addColumn<QList<int>>("messages");
    const QList<int> none;
    QTest::newRow("plain") << true << "Proof 2 $%+-" << 0 << none;
    QTest::newRow("100 characters without QR code") << false << QString(100, 'A') << 0 << none;
    // The general limit is checked ahead of the one for the QR code: 101 characters give message
    // 6, though 17 already give the barcode message.
    QTest::newRow("101 characters") << true << QString(101, 'A') << 10025 << QList<int>{ 6 };
    // The QR code carries 16 characters of the name, and the pages print only up to that.
    QTest::newRow("16 characters with QR code") << true << QString(16, 'A') << 0 << none;
    QTest::newRow("17 characters with QR code")
        << true << QString(17, 'A') << 10025 << QList<int>{ int(MessageBarcodeNameTooLong) };
    QTest::newRow("empty") << true << "" << 10025 << QList<int>{ 6 };
    QTest::newRow("underscore without QR code") << false << "Proof_2" << 0 << none;
    QTest::newRow("underscore with QR code") << true << "Proof_2" << 10025 << QList<int>{ 47 };
    QTest::newRow("letter outside ASCII") << false << QString::fromUtf8("Pr\u00fcfung") << 10025 << QList<int>{ 47 };
    QTest::newRow("other punctuation") << false << "Proof#2" << 10025 << QList<int>{ 47 };
}

// Creates and selects a chart, then renames it. The name is compared both in the edit buffer and
// in the chart list, which must agree: a refused rename leaves "Original" in both and sends no
// update signal.
void TestModelStores::renames()
{
    QFETCH(bool, barcode);
    QFETCH(QString, name);
    QFETCH(int, result);
    QFETCH(QList<int>, messages);

    std::unique_ptr<CModel> model = makeInitialisedModel();
    QVERIFY(model);
    AckWindow window(model.get());

    tChartDefinitionDataSheets chart;
    chart.ChartName = QStringLiteral("Original");
    chart.Barcode = barcode ? 1 : 0;
    chart.SheetCount = 1;
    chart.Sheets = new tChartDefinitionData[1]();
    chart.Sheets[0].Width = 21000;
    chart.Sheets[0].Height = 29700;
    QCOMPARE(model->CreateDesignationChart(chart), FuncRetCode(0));
    // The store has made its own record by now, so the test's sheets can be freed. The chart is
    // read back through the model from here on.
    FreeChart(chart);
    const int fileID = model->GetDesignationChart().last().FileID;
    // The rename takes only the new name and applies it to the selected chart, so the selection
    // has to come first.
    QCOMPARE(model->SetSelectFileID(DataTypeDesignationChart, fileID, 0), FuncRetCode(0));
    QCOMPARE(model->GetSelectChartDefinition()->ChartName, QStringLiteral("Original"));

    QSignalSpy updated(model.get(), SIGNAL(UpdateDesignationChartFinished(ChartDesigData*)));
    QCOMPARE(model->UpdateDesignationChart(name), FuncRetCode(result));
    QCOMPARE(window.shown, messages);
    const QString expected = result == 0 ? name : QStringLiteral("Original");
    QCOMPARE(model->GetSelectChartDefinition()->ChartName, expected);
    QCOMPARE(model->GetDesignationChart().last().Name, expected);
    QCOMPARE(updated.count(), result == 0 ? 1 : 0);
}

// A taken name gets "-1" added, and the rows show where that fits. 14 characters become 16, the
// limit with a QR code, so the name is stored. 16 would become 18, so the rename is refused and
// the chart stays "Original".
void TestModelStores::renameToAnotherChartsName_data()
{
    QTest::addColumn<bool>("barcode");
    QTest::addColumn<QString>("other");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("message");
    QTest::addColumn<QString>("stored");
    const int taken = MessageChartNameTaken;
    QTest::newRow("QR chart, another's 16 characters")
        << true << QString(16, 'A') << QString(16, 'a') << 10025 << int(MessageChartNameTakenTooLong) << "Original";
    QTest::newRow("QR chart, another's 14 characters")
        << true << QString(14, 'A') << QString(14, 'A') << 0 << taken << QString(14, 'A') + "-1";
    // Names are compared without regard to case, so "proof" clashes with "Proof". What is stored
    // keeps the case as typed: "proof-1".
    QTest::newRow("without QR code") << false << "Proof" << "proof" << 0 << taken << "proof-1";
    // Without a QR code a long name is shortened to make room: 98 characters and "-1" make up the
    // 100 allowed.
    QTest::newRow("without QR code, 100 characters")
        << false << QString(100, 'A') << QString(100, 'A') << 0 << taken << QString(98, 'A') + "-1";
}

// A rename with result 0 may still show a message, because the name stored is not the one asked
// for. The code alone therefore doesn't tell whether the user got the wanted name.
void TestModelStores::renameToAnotherChartsName()
{
    QFETCH(bool, barcode);
    QFETCH(QString, other);
    QFETCH(QString, name);
    QFETCH(int, result);
    QFETCH(int, message);
    QFETCH(QString, stored);

    std::unique_ptr<CModel> model = makeInitialisedModel();
    QVERIFY(model);
    AckWindow window(model.get());
    // "Original" is created second, so last() is the chart to rename and the other one holds the
    // name it clashes with.
    for (const QString& chartName : { other, QStringLiteral("Original") }) {
        tChartDefinitionDataSheets chart;
        chart.ChartName = chartName;
        chart.Barcode = barcode ? 1 : 0;
        chart.SheetCount = 1;
        chart.Sheets = new tChartDefinitionData[1]();
        chart.Sheets[0].Width = 21000;
        chart.Sheets[0].Height = 29700;
        QCOMPARE(model->CreateDesignationChart(chart), FuncRetCode(0));
        FreeChart(chart);
    }
    const int fileID = model->GetDesignationChart().last().FileID;
    QCOMPARE(model->SetSelectFileID(DataTypeDesignationChart, fileID, 0), FuncRetCode(0));

    QCOMPARE(model->UpdateDesignationChart(name), FuncRetCode(result));
    QCOMPARE(window.shown, QList<int> { message });
    // The refusal names the wanted name, the one it would have become and the limit. The other
    // message needs only the name that was stored.
    if (message == MessageChartNameTakenTooLong)
        QCOMPARE(model->ErrorMessageText(message),
                 GetErrorData(message).message.arg(name, name + QStringLiteral("-1"), QStringLiteral("16")));
    else
        QCOMPARE(model->ErrorMessageText(message), GetErrorData(message).message.arg(stored));
    QCOMPARE(model->GetDesignationChart().last().Name, stored);
    QCOMPARE(model->GetSelectChartDefinition()->ChartName, stored);
}

void TestModelStores::measureNamesAreChecked_data()
{
    QTest::addColumn<int>("kind");  // 0 recognition, 2 designation, 4 density measurement
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("result");
    QTest::newRow("recognition, empty") << 0 << "" << 10024;
    QTest::newRow("recognition, 101") << 0 << QString(101, 'x') << 10024;
    QTest::newRow("designation, 101") << 2 << QString(101, 'x') << 10026;
    QTest::newRow("density, empty") << 4 << "" << 10026;
}

// The model is not initialised and nothing is selected, so the name has to be refused before the
// store is needed. Message 6 is the same for the three kinds, but recognition answers 10024 and
// the other two 10026.
void TestModelStores::measureNamesAreChecked()
{
    QFETCH(int, kind);
    QFETCH(QString, name);
    QFETCH(int, result);
    CModel model(nullptr, &m_arguments);
    AckWindow window(&model);
    FuncRetCode answer = 0;
    switch (kind) {
    case 0:
        answer = model.UpdateRecognitionMeasure(name);
        break;
    case 2:
        answer = model.UpdateDesignationMeasure(name);
        break;
    default:
        answer = model.UpdateDensityMeasure(name);
        break;
    }
    QCOMPARE(answer, FuncRetCode(result));
    QCOMPARE(window.shown, QList<int>{ 6 });
}

// The limit here is the length of a file name in bytes, not characters. 90 kana stay below 100
// characters but take 270 bytes in UTF-8, more than the 255 that common Linux file systems allow.
// 40 kana take 120 and 100 letters take 100, so both fit.
void TestModelStores::measureNameTooLongForItsFiles_data()
{
    QTest::addColumn<int>("kind"); // 0 recognition, 2 designation, 4 density measurement
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("message");
    const QString kana90(90, QChar(0x3042));
    const QString kana40(40, QChar(0x3042));
    const int tooLong = MessageMeasureNameTooLongForFile;
    QTest::newRow("designation, 90 kana") << 2 << kana90 << 10026 << tooLong;
    QTest::newRow("recognition, 90 kana") << 0 << kana90 << 10024 << tooLong;
    QTest::newRow("density, 90 kana") << 4 << kana90 << 10026 << tooLong;
    // The zeros mark a name that passes the length check. The test doesn't compare the result for
    // these rows.
    QTest::newRow("designation, 100 letters") << 2 << QString(100, 'x') << 0 << 0;
    QTest::newRow("designation, 40 kana") << 2 << kana40 << 0 << 0;
}

void TestModelStores::measureNameTooLongForItsFiles()
{
    QFETCH(int, kind);
    QFETCH(QString, name);
    QFETCH(int, result);
    QFETCH(int, message);
    std::unique_ptr<CModel> model = makeInitialisedModel();
    QVERIFY(model);
    AckWindow window(model.get());
    // No measurement is selected: a name that passes the checks fails at the store.
    FuncRetCode answer = 0;
    switch (kind) {
    case 0:
        answer = model->UpdateRecognitionMeasure(name);
        break;
    case 2:
        answer = model->UpdateDesignationMeasure(name);
        break;
    default:
        answer = model->UpdateDensityMeasure(name);
        break;
    }
    // Message 6 in place of the file name message shows that the length was accepted and the call
    // went on to fail for want of a selected measurement.
    if (message == 0) {
        QCOMPARE(window.shown, QList<int> { 6 });
        return;
    }
    QCOMPARE(answer, FuncRetCode(result));
    QCOMPARE(window.shown, QList<int> { message });
    const QString text = model->ErrorMessageText(message);
    QVERIFY2(text.contains(name), qPrintable(text));
}

// Follows the edit buffer through the selection: a valid file ID loads the chart, and
// ResetSelectFileID loads it again from the store. Whatever was changed in the buffer without
// saving is lost at that point.
void TestModelStores::selectionLoadsTheBuffer()
{
    std::unique_ptr<CModel> model = makeInitialisedModel();
    QVERIFY(model);
    tChartDefinitionDataSheets chart;
    chart.ChartName = QStringLiteral("Loaded");
    chart.SheetCount = 1;
    chart.Sheets = new tChartDefinitionData[1]();
    QCOMPARE(model->CreateDesignationChart(chart), FuncRetCode(0));
    FreeChart(chart);
    const int fileID = model->GetDesignationChart().last().FileID;

    // File ID 0 stores the selection and leaves the buffer as it is.
    QCOMPARE(model->SetSelectFileID(DataTypeDesignationChart, 0, 0), FuncRetCode(0));
    QVERIFY(model->GetSelectChartDefinition()->ChartName.isEmpty());
    model->ResetSelectFileID();
    QVERIFY(model->GetSelectChartDefinition()->ChartName.isEmpty());

    QCOMPARE(model->SetSelectFileID(DataTypeDesignationChart, fileID, 0), FuncRetCode(0));
    QCOMPARE(model->GetSelectChartDefinition()->ChartName, QStringLiteral("Loaded"));
    QCOMPARE(model->GetSelectChartID(), fileID);
    // Writes straight into the model's buffer through the returned pointer, as an edit would,
    // without storing it.
    model->GetSelectChartDefinition()->ChartName = QStringLiteral("Unsaved");
    model->ResetSelectFileID();  // the cancel action discards the unsaved state
    QCOMPARE(model->GetSelectChartDefinition()->ChartName, QStringLiteral("Loaded"));

    // A designation measurement without chart ID selects its own ID as chart.
    model->SetSelectFileID(DataTypeDesignationMeasure, 12, 0);
    QCOMPARE(model->GetSelectChartID(), 12);
    // A recognition has no chart: the ID is 0, neither its own 12 nor the 4 passed in.
    model->SetSelectFileID(DataTypeRecognitionMeasure, 12, 4);
    QCOMPARE(model->GetSelectChartID(), 0);
}

// A newly started home is far from the limit, so the check must answer false and stay silent.
void TestModelStores::chartLimit()
{
    std::unique_ptr<CModel> model = makeInitialisedModel();
    QVERIFY(model);
    AckWindow window(model.get());
    QVERIFY(!model->CheckDesignationCountMax());
    QVERIFY(window.shown.isEmpty());
}

// Compares a chart without a QR code with one that has it. The first must be left alone, with
// result 0 but no signal. The second gets a square on each sheet whose side follows from that
// sheet's own payload.
void TestModelStores::barcodeSizesFollowThePayload()
{
    std::unique_ptr<CModel> model = makeInitialisedModel();
    QVERIFY(model);
    AckWindow window(model.get());
    // Creates a chart of two sheets and returns its file ID, or -1 if the store refused it. The
    // sheets differ in layout: 2, 3, 6 on the first and 2, 4, 8 on the second, the last number
    // being the product of the other two.
    auto create = [&model](const QString& name, int barcode) {
        tChartDefinitionDataSheets chart;
        chart.ChartName = name;
        chart.Barcode = barcode;
        chart.MeasurementDiameter = 3;
        chart.SheetCount = 2;
        chart.Sheets = new tChartDefinitionData[2]();
        for (int i = 0; i < 2; ++i) {
            chart.Sheets[i].Width = 21000;
            chart.Sheets[i].Height = 29700;
            chart.Sheets[i].AreaCount = 1;
            chart.Sheets[i].AreaLayout[0] = { 2, 3 + i, 2 * (3 + i) };
        }
        const FuncRetCode result = model->CreateDesignationChart(chart);
        FreeChart(chart);
        return result == 0 ? model->GetDesignationChart().last().FileID : -1;
    };

    const int plain = create(QStringLiteral("Plain"), 0);
    QVERIFY(plain > 0);
    QCOMPARE(model->SetSelectFileID(DataTypeDesignationChart, plain, 0), FuncRetCode(0));
    // One spy serves both charts, so its count stays 0 after the first and must be 1 after the
    // second.
    QSignalSpy updated(model.get(), &CModel::UpdatedBarcodeData);
    QCOMPARE(model->UpdateDesignationChartBarcode(), FuncRetCode(0));
    QCOMPARE(updated.count(), 0);
    QCOMPARE(model->GetSelectChartDefinition()->Sheets[0].BarcodeCoordinate.Width, 0);

    const int printed = create(QStringLiteral("Printed"), 1);
    QCOMPARE(model->SetSelectFileID(DataTypeDesignationChart, printed, 0), FuncRetCode(0));
    QCOMPARE(model->UpdateDesignationChartBarcode(), FuncRetCode(0));
    QCOMPARE(updated.count(), 1);
    const tChartDefinitionDataSheets* chart = model->GetSelectChartDefinition();
    for (unsigned i = 0; i < chart->SheetCount; ++i) {
        // Works out the expected side anew from the payload of sheet i, so a size taken from the
        // first sheet for both would be noticed if their payloads need different sizes.
        const int side = model->GetBarcodeSize(CreateBarcodeData(*chart, int(i)));
        QVERIFY(side > 0);
        QCOMPARE(chart->Sheets[i].BarcodeCoordinate.Width, ConvertUnitDataFromPixel(0, side, 300));
        QCOMPARE(chart->Sheets[i].BarcodeCoordinate.Height, chart->Sheets[i].BarcodeCoordinate.Width);
    }
    QVERIFY(window.shown.isEmpty());

    // The start values differ from the expected ones, 9 against 0 for the unit for example, so an
    // output that was never written would fail.
    unsigned diameter = 0, sheets = 0, unit = 9;
    int recog = -1;
    QCOMPARE(model->GetSelectChartInfo(&diameter, &sheets, &unit, &recog), FuncRetCode(0));
    QCOMPARE(diameter, 3u);
    QCOMPARE(sheets, 2u);
    QCOMPARE(unit, 0u);
    QCOMPARE(recog, chart->Recog);
}

// A chart whose job can't be deleted on the instrument must stay complete, both in the list and on
// disk. Otherwise the job would be left behind with nothing that refers to it.
void TestModelStores::chartWithAnUndeletableJobIsKept()
{
    std::unique_ptr<CModel> model = makeInitialisedModel();
    QVERIFY(model);
    tChartDefinitionDataSheets chart;
    chart.SheetCount = 1;
    chart.Sheets = new tChartDefinitionData[1]();
    QCOMPARE(model->CreateDesignationChart(chart), FuncRetCode(0));
    // The same record is stored twice and gives two charts with IDs of their own. It is freed
    // once, after both calls.
    QCOMPARE(model->CreateDesignationChart(chart), FuncRetCode(0));
    FreeChart(chart);
    const int withJob = model->GetDesignationChart().at(0).FileID;
    const int withoutJob = model->GetDesignationChart().at(1).FileID;
    // Set directly in the model's list, through the reference it returns. No job is sent; the
    // number alone makes the deletion turn to the instrument.
    model->GetDesignationChart()[0].JobID = 5;

    // The VR-8 is not connected, so its job cannot be deleted.
    const FuncRetCode result = model->DeleteDesignationChart(withJob);
    // Any code from 20000 to 29999 will do, as the test doesn't depend on which one a missing
    // connection gives.
    QVERIFY(result >= 20000 && result < 30000);
    QCOMPARE(model->GetDesignationChart().size(), 2);
    QVERIFY(QFile::exists(GetHomeDirectory() + "/Chart/" + GetBaseName(withJob, 5) + ".mvchart"));

    QCOMPARE(model->DeleteDesignationChart(withoutJob), FuncRetCode(0));
    QCOMPARE(model->GetDesignationChart().size(), 1);
    // The ID is gone after the first deletion, so a second one is an error and not a silent
    // success.
    QCOMPARE(model->DeleteDesignationChart(withoutJob), FuncRetCode(CModel::ErrorDelete));
}

QTEST_MAIN(TestModelStores)
#include "tst_modelstores.moc"
