/*
 * Exercises CModel through its public calls and signals. Apart from the signature check, which
 * reads the static meta-object, each case builds its own model on the stack, calls it directly and
 * looks at return codes, getters or captured signals. The language cases also build a CLanguage
 * and connect a small window object that acknowledges error messages. State outside the process is
 * touched there too: both leave the path of the language file empty at their end, which the next
 * case or run depends on.
 */
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMetaMethod>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

#include "CApplicationData.h"
#include "CDataBuffer.h"
#include "CLanguage.h"
#include "CVRSDKController.h"
#include "CModel.h"
#include "MessageTables.h"
#include "Paths.h"

// Acknowledges every message the model shows, as the windows do.
class AckWindow : public QObject
{
    Q_OBJECT

public:
    // The window does not own the model. The cases declare the window after the model, so the
    // window is destroyed first and the pointer stays valid.
    explicit AckWindow(CModel* model) : m_model(model) {}
    QList<int> shown;

public slots:
    // Both objects live in one thread, so the default connection calls this slot directly inside
    // the model's emit. The message is therefore recorded and acknowledged before the emitting
    // code continues.
    void ErrorMessage(int code)
    {
        shown << code;
        m_model->ErrorMessagePushOK();
    }

private:
    CModel* m_model;
};

// Qt Test runs the private slots in the order of declaration. A slot ending in _data fills a
// table, and the slot of the same name then runs once for each row; initTestCase() runs once
// before them.
class TestModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void signalsAreDeclaredByTheirNames_data();
    void signalsAreDeclaredByTheirNames();
    void posGapSwitch_data();
    void posGapSwitch();
    void noInstrumentHasASerialNumber_data();
    void noInstrumentHasASerialNumber();
    void selectionState();
    void languageIsKeptAndWritten();
    void languageWriteFailureIsReported();
    void chartFoundMidRunBreaksTheRunOff();
    void chartFoundOnTheFirstSheetIsForwarded();
    void smallEmittingOperations();
    void sheetIndexesAreChecked();
    void handheldPatchPositionsAreCopied();
    void dataListColumnsReachTheWindows();
};

// Runs before any case builds a model or a CLanguage, so the names are in place before a path is
// asked for.
void TestModel::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("QELVARIN"));
    QCoreApplication::setApplicationName(QStringLiteral("Mervik"));
    SetTranslateError();
}

void TestModel::signalsAreDeclaredByTheirNames_data()
{
    // The windows connect these by name: names, argument types and the order
    // of declaration are the interface.
    QTest::addColumn<QString>("signature");
    // moc stores argument types as text, so each type is spelled as in the declaration of the
    // signal. An alias of the same type would not be found, though "unsigned int" and "uint"
    // normalise to the same text.
    const char* signatures[] = {
        "CheckOffDensityBalanceFromFileID(int)",
        "MeasurementFinished(int,int)",
        "UpdatedBarcodeData()",
        "SetMainWindowChartCanvas(int)",
        "DisplayMainWindowReliableLowMessage()",
        "SetDesignationErrorDisplay(int)",
        "SetDesignationMeasureItemBackColor(int)",
        "DisplayMainWindowPatchColorUnmatchMessage()",
        "DisplayDensityMeasureContinue(int)",
        "UpdateDatalistColumn(Setting::DisplayDatalistColumn)",
        "CreateDesignationChartFinished(ChartDesigData*)",
        "UpdateDesignationChartFinished(ChartDesigData*)",
        "FindDesignationChartFound(int,int)",
        "CreateDesignationMeasureFinished(ChartDesigMeasureData*)",
        "UpdateDesignationMeasureFinished(ChartDesigMeasureData*)",
        "CreateRecognitionMeasureFinished(ChartRecogData*)",
        "UpdateRecognitionMeasureFinished(ChartRecogData*)",
        "CreateDensityChartFinished(DensityBalanceData*)",
        "UpdateDensityChartFinished(DensityBalanceData*)",
        "FindDensityChartFound(int)",
        "CreateDensityMeasureFinished(ChartDesigMeasureData*)",
        "UpdateDensityMeasureFinished(ChartDesigMeasureData*)",
        "ReadDesignationChartFinished(QList<ChartDesigData>,QList<ChartDesigMeasureData>)",
        "ReadRecognitionMeasureFinished(QList<ChartRecogData>)",
        "UpdateVR8Status(int)",
        "UpdateVR8StatusDensity(int)",
        "SetChartDisplay(ChartDefinitionDataSheets*,uint,uint,uint,uint)",
        "SetChartDisplayDensity(ChartDefinitionDataSheets*,uint,uint)",
        "SetMeasuredPointDisplay(MeasurementData*,uint,uint)",
        "SetMeasurePointDisplayDensity(MeasurementData*,uint,uint)",
        "SetPatchColorDisplay(uint,uint,int,int,int,uint,float,float,float,float,float,float,float,float)",
        "SetPatchColorDisplayDensity(uint,uint,int,int,int,uint,float,float,float,float,float,float,float,float)",
        "AppendDesigMeasureData(int,uint,uint)",
        "SelectDesigChartFromFileID(int)",
        "SelectDensityChartFromFileID(int)",
        "ErrorMessage(int)",
        "ErrorMessageDensity(int)",
        "SetHandyPatchColorDisplay(uint,uint,int,int,int,uint,float,float,float,float,float,float,float,float,uint)",
        "MatchingMessageBox(int)",
        "MatchingMessageBoxDensity(int)",
        "CheckOffDesigChartFromFileID(int)",
        "HandyMeasurementFinished()",
        "HandyInstrumentLost()",
        "HandyInstrumentBack(uint,uint)",
        "DetectPeriodCalibration()",
        "MeasureDataPrinterSave(QString,QString)",
        "MeasureDataSave()",
        "setMeasurementRestartEnable(bool)",
        "DifferentVR8Answered(QString,QString)",
    };
    int order = 0;
    for (const char* signature : signatures) {
        // The signature doubles as the row's tag, so a failing row names the signal that is gone
        // or changed.
        QTest::newRow(signature) << QString::fromLatin1(signature);
        ++order;
    }
    // Ties the table's length to the count of signals in the test below: a new signal needs a row
    // here and both numbers raised.
    QCOMPARE(order, 49);
}

void TestModel::signalsAreDeclaredByTheirNames()
{
    QFETCH(QString, signature);
    const QMetaObject& meta = CModel::staticMetaObject;
    // indexOfSignal() answers -1 when no signal has exactly these argument types. It searches the
    // base classes as well, so the count below is needed to pin down what CModel itself declares.
    const int index = meta.indexOfSignal(QMetaObject::normalizedSignature(signature.toLatin1()));
    QVERIFY2(index >= 0, qPrintable(signature));
    QCOMPARE(meta.method(index).methodType(), QMetaMethod::Signal);

    int modelSignals = 0;
    // Starting at methodOffset() leaves out inherited signals such as destroyed(). moc lists a
    // signal with a default argument once more without that argument, so adding a default would
    // also change this count.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        if (meta.method(i).methodType() == QMetaMethod::Signal) {
            ++modelSignals;
        }
    }
    QCOMPARE(modelSignals, 49);
}

// The switch counts only at index 1, behind the program name, and with exact case. { "Mervik",
// "x", "/PosGap" } has it at index 2 and stays off; the empty and one-entry lists check that index
// 1 is not read when it does not exist.
void TestModel::posGapSwitch_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("no arguments at all") << QStringList() << false;
    QTest::newRow("program only") << QStringList{ "Mervik" } << false;
    QTest::newRow("switch") << QStringList{ "Mervik", "/PosGap" } << true;
    QTest::newRow("switch and more") << QStringList{ "Mervik", "/PosGap", "x" } << true;
    QTest::newRow("lower case") << QStringList{ "Mervik", "/posgap" } << false;
    QTest::newRow("not the first argument") << QStringList{ "Mervik", "x", "/PosGap" } << false;
}

void TestModel::posGapSwitch()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, enabled);
    CModel model(nullptr, &arguments);
    QCOMPARE(model.IsPosGapEnable(), enabled);
    // A null list is a valid argument and means the same as a list without the switch.
    CModel withoutList(nullptr, nullptr);
    QVERIFY(!withoutList.IsPosGapEnable());
}

void TestModel::noInstrumentHasASerialNumber_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("VR-8") << 0;
    QTest::newRow("handheld") << 1;
    QTest::newRow("LX-610K") << 2;
    QTest::newRow("unknown kind") << 7;
}

void TestModel::noInstrumentHasASerialNumber()
{
    QFETCH(int, kind);
    QStringList arguments;
    CModel model(nullptr, &arguments);
    // The cast lets the number 7 through to GetSerial(), so a kind outside the known ones must
    // also give an empty string.
    QVERIFY(model.GetSerial(CModel::SDK_KIND(kind)).isEmpty());
}

void TestModel::selectionState()
{
    QStringList arguments;
    CModel model(nullptr, &arguments);
    // Starts with a value other than the expected one; a getter that returned 0 without writing
    // its result would be caught. The file ID of -5 and the density type below serve the same
    // purpose.
    CModel::SELECT_DATASTATE state = CModel::SELECT_DATASTATE_CHART;
    QCOMPARE(model.GetSelectDataState(&state), 0);
    QCOMPARE(state, CModel::SELECT_DATASTATE_RECOGNITION);
    QCOMPARE(model.SetSelectDataState(CModel::SELECT_DATASTATE_CHART), 0);
    QCOMPARE(model.GetSelectDataState(&state), 0);
    QCOMPARE(state, CModel::SELECT_DATASTATE_CHART);

    int fileID = -5;
    DataType type = DataTypeDensityMeasure;
    // Asked after the data state was switched to chart: the file selection still reads ID 0 with
    // the recognition type, so the two are kept apart.
    QCOMPARE(model.GetSelectFileID(&fileID, &type), 0);
    QCOMPARE(fileID, 0);
    QCOMPARE(type, DataTypeRecognitionMeasure);
    QVERIFY(model.IsEqualSelectDataFileID(0));
    QVERIFY(!model.IsEqualSelectDataFileID(1));
}

void TestModel::languageIsKeptAndWritten()
{
    // QFile creates a missing file but not a missing folder, so the folder is made before anything
    // is stored.
    QVERIFY(QDir().mkpath(GetHomeDirectory()));
    CLanguage language;
    QStringList arguments;
    CModel model(&language, &arguments);
    AckWindow window(&model);
    connect(&model, &CModel::ErrorMessage, &window, &AckWindow::ErrorMessage);

    QCOMPARE(model.GetLanguageCode(), QStringLiteral("eng"));
    QCOMPARE(model.GetLanguageDefaultCode(), QStringLiteral("eng"));
    QCOMPARE(model.GetLanguageName(), QStringLiteral("English"));
    QVERIFY(model.SetLanguageCode(QStringLiteral("deu")));
    QCOMPARE(model.GetLanguageCode(), QStringLiteral("deu"));
    QCOMPARE(model.GetLanguageName(), QStringLiteral("Deutsch"));
    QVERIFY(window.shown.isEmpty());

    QFile file(language.GetFilePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The whole file is compared: it holds the three bytes of the code, with no line end or other
    // field.
    QCOMPARE(file.readAll(), QByteArray("deu"));
    // A second object gets the stored code with no call besides GetCode(), which shows that the
    // choice outlives the first object.
    CLanguage again;
    QCOMPARE(again.GetCode(), QStringLiteral("deu"));
    // The path must be free again: the next case makes a folder there, and mkpath() fails where a
    // file is in the way. A leftover code would also upset the "eng" expected at the start of this
    // case.
    file.remove();
}

void TestModel::languageWriteFailureIsReported()
{
    CLanguage language;
    QVERIFY(QDir().mkpath(language.GetFilePath()));  // a folder where the file belongs
    QStringList arguments;
    CModel model(&language, &arguments);
    AckWindow window(&model);
    connect(&model, &CModel::ErrorMessage, &window, &AckWindow::ErrorMessage);

    // The call succeeds although nothing can be written. The new language applies in memory, and
    // the failure is told through the message alone, so a caller cannot learn of it from the
    // return value.
    QVERIFY(model.SetLanguageCode(QStringLiteral("fra")));
    QCOMPARE(window.shown, QList<int>{ 2 });  // "Failed to save the file."
    QCOMPARE(model.GetLanguageCode(), QStringLiteral("fra"));
    // Removes the folder so that a later CLanguage can store its file at this path.
    QDir(language.GetFilePath()).removeRecursively();
}

void TestModel::chartFoundMidRunBreaksTheRunOff()
{
    QStringList arguments;
    CModel model(nullptr, &arguments);
    // Puts measurement and chart on their second sheet, page numbers counting from 0, which is
    // what makes the found chart interrupt a run.
    model.GetDataBuffer()->SetMeasureCurrentPageNo(1);
    model.GetDataBuffer()->SetChartCurrentPageNo(1);
    // Both lambdas write into one list because the order between the two signals matters; separate
    // spies would show only how often each came.
    QList<QString> order;
    // The model also has a function of this name without parameters, called in
    // smallEmittingOperations(), so the signal must be picked by its argument type.
    connect(&model, QOverload<int>::of(&CModel::SetDesignationMeasureItemBackColor), this,
            [&order](int fileID) { order << QStringLiteral("back colour %1").arg(fileID); });
    connect(&model, &CModel::FindDesignationChartFound, this,
            [&order](int fileID, int page) { order << QStringLiteral("found %1 %2").arg(fileID).arg(page); });

    model.FindDesignationChart(12, 1);
    QCOMPARE(order, (QList<QString>{ "back colour -1", "found 12 1" }));
    // The run is back at its start. The found page, 1, goes out in the signal but does not become
    // the current chart page, which is 0.
    QVERIFY(model.GetDataBuffer()->IsFirstPage());
    QCOMPARE(model.GetDataBuffer()->GetChartCurrentPageNo(), 0);
}

void TestModel::chartFoundOnTheFirstSheetIsForwarded()
{
    QStringList arguments;
    CModel model(nullptr, &arguments);
    QSignalSpy backColour(&model, SIGNAL(SetDesignationMeasureItemBackColor(int)));
    QSignalSpy found(&model, &CModel::FindDesignationChartFound);
    // The counterpart of the case above: no page has been advanced, so there is no run to break
    // off and the back colour signal must stay away.
    model.FindDesignationChart(3, 0);
    QCOMPARE(backColour.count(), 0);
    QCOMPARE(found.count(), 1);
    QCOMPARE(found.first().at(0).toInt(), 3);
    QCOMPARE(found.first().at(1).toInt(), 0);
}

void TestModel::smallEmittingOperations()
{
    QStringList arguments;
    CModel model(nullptr, &arguments);
    QSignalSpy canvas(&model, SIGNAL(SetMainWindowChartCanvas(int)));
    QSignalSpy reliable(&model, &CModel::DisplayMainWindowReliableLowMessage);
    QSignalSpy unmatch(&model, &CModel::DisplayMainWindowPatchColorUnmatchMessage);
    QSignalSpy restart(&model, &CModel::setMeasurementRestartEnable);
    QSignalSpy backColour(&model, SIGNAL(SetDesignationMeasureItemBackColor(int)));

    // The enum value leaves the model as a plain int: CHART_CANVAS_MEASURED reaches the receiver
    // as 1.
    model.SetMainWindowChartCanvas(CModel::CHART_CANVAS_MEASURED);
    model.DisplayReliableLowMessage();
    model.DisplayPatchColorUnmatchMessage();
    model.SetMeasurementRestartEnable(true);
    model.SetDesignationMeasureItemBackColor();

    QCOMPARE(canvas.count(), 1);
    QCOMPARE(canvas.first().first().toInt(), 1);
    QCOMPARE(reliable.count(), 1);
    QCOMPARE(unmatch.count(), 1);
    QCOMPARE(restart.count(), 1);
    QCOMPARE(restart.first().first().toBool(), true);
    QCOMPARE(backColour.count(), 1);
    QCOMPARE(backColour.first().first().toInt(), -1);  // no measurement is being written
}

void TestModel::sheetIndexesAreChecked()
{
    QStringList arguments;
    CModel model(nullptr, &arguments);
    // A marker address that is compared but not dereferenced. Unlike a null pointer, it shows
    // whether a refused call overwrote the output, even with null.
    tChartDefinitionData* sheet = reinterpret_cast<tChartDefinitionData*>(0x1);
    QCOMPARE(model.GetSelectChartCurrentSheet(&sheet), FuncRetCode(CModel::ErrorSheetIndex));
    QCOMPARE(sheet, reinterpret_cast<tChartDefinitionData*>(0x1));  // left unchanged

    // This pointer leads to the model's own chart, so filling it here changes what the following
    // calls see.
    tChartDefinitionDataSheets* chart = model.GetSelectChartDefinition();
    chart->SheetCount = 2;
    chart->Sheets = new tChartDefinitionData[2]();
    model.SetChartCurrentPageNo(1);
    QCOMPARE(model.GetSelectChartCurrentSheet(&sheet), 0);
    QCOMPARE(sheet, &chart->Sheets[1]);
    // The setter takes a page that does not exist, and the check happens when the sheet is
    // fetched. With SheetCount 2 the valid pages are 0 and 1: page 1 gave &Sheets[1], page 2 gives
    // the error.
    model.SetChartCurrentPageNo(2);
    QCOMPARE(model.GetSelectChartCurrentSheet(&sheet), FuncRetCode(CModel::ErrorSheetIndex));

    // A sheet number the measurement does not have is refused, not used.
    tChartDefinitionDataSheets* outChart = nullptr;
    tMeasurementDataSheets* outMeasure = nullptr;
    const QList<tChartDefinitionData::PatchColor> none;
    // The chart has two sheets by now, but no measurement was given to the model, so even sheet 0
    // is refused and both outputs stay null.
    QCOMPARE(model.ConvertChart(&outChart, &outMeasure, &none, 0), FuncRetCode(CModel::ErrorSheetIndex));
    QVERIFY(!outChart && !outMeasure);
}

void TestModel::handheldPatchPositionsAreCopied()
{
    QStringList arguments;
    CModel model(nullptr, &arguments);
    // The model keeps copies of the positions it is given: the sender frees
    // its records right after sending them.
    QList<VRSDK_PatchPosition*> positions { new tVRSDK_PatchPosition { 0, 1, 2 },
                                            new tVRSDK_PatchPosition { 3, 4, 5 } };
    model.SetHandyPatchPosition(positions);
    // Freed before the model is asked, so the values 3, 4 and 5 checked below have to come from
    // the model's own records.
    qDeleteAll(positions);
    positions.clear();
    // Receives the address of the model's list, not a copy. That is why the same pointer shows the
    // list empty after the second call, without being fetched again.
    QList<tVRSDK_PatchPosition*>* kept = nullptr;
    model.GetHandyPatchPosition(&kept);
    QVERIFY(kept);
    QCOMPARE(kept->size(), 2);
    QCOMPARE(kept->at(1)->Area, 3u);
    QCOMPARE(kept->at(1)->Row, 4u);
    QCOMPARE(kept->at(1)->Column, 5u);
    // A new list replaces the copies (an empty one clears them).
    QList<VRSDK_PatchPosition*> none;
    model.SetHandyPatchPosition(none);
    QVERIFY(kept->isEmpty());

    model.SetHandyScanMode(true);
    QVERIFY(model.GetHandyScanMode());
}

void TestModel::dataListColumnsReachTheWindows()
{
    QStringList arguments;
    CModel model(nullptr, &arguments);
    // The settings object is a child of the model and is reached through the object tree. It is
    // initialised before the first SetSetting().
    CApplicationData* settings = model.findChild<CApplicationData*>();
    QVERIFY(settings);
    QCOMPARE(settings->Initialize(), FuncRetCode(0));
    QSignalSpy columns(&model, SIGNAL(UpdateDatalistColumn(Setting::DisplayDatalistColumn)));

    // A copy: edits to it reach the model only through SetSetting(). The column is toggled, not
    // set to a fixed value, so it differs from the stored one whatever that is.
    tSetting setting = model.GetSetting();
    setting.DisplayColumn.MeasureArea = !setting.DisplayColumn.MeasureArea;
    QCOMPARE(model.SetSetting(setting), FuncRetCode(0));
    QCOMPARE(columns.count(), 1);
    // The spy keeps each argument as a QVariant, so the struct must be registered as a metatype
    // for it to be recorded and cast back.
    QCOMPARE(qvariant_cast<tSetting::DisplayDatalistColumn>(columns.first().first()).MeasureArea,
             setting.DisplayColumn.MeasureArea);
    QCOMPARE(model.GetSetting().DisplayColumn.MeasureArea, setting.DisplayColumn.MeasureArea);

    // The setting does differ from the stored one here, so the signal depends on the columns and
    // not on any change at all; the count stays at 1.
    setting.FileNumber += 1;  // no column changed: nothing to show
    QCOMPARE(model.SetSetting(setting), FuncRetCode(0));
    QCOMPARE(columns.count(), 1);
}

// QTEST_MAIN supplies main() and the application object. The .moc file is included below because
// the Q_OBJECT classes are defined in this source file.
QTEST_MAIN(TestModel)
#include "tst_model.moc"
