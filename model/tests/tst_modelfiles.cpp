// The model's measurement export: the automatic export after a run (file
// names, running number, conditions, folders, failures and the settings it
// may touch), the export by hand, and the per-condition file names.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <thread>

#include "CIODataFile.h"
#include "CIlluminantData.h"
#include "ExportTestModel.h"

// Drives a model held by a test fixture through its measurement export and compares the files on
// disk, the returned code, the message numbers shown and the stored running number with expected
// values. The usual path of a test is to start the fixture, store user illuminants if needed, put
// the export choices into the model with AutoSetting, export, and then read the folder back. The
// fixture and one temporary folder are shared by all tests, so cleanup stops the model and empties
// the folder after each data row. AutoSetting also sets the main window's conditions, so a test
// that wants other conditions must set them after that call.
class TestModelFiles : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the first test, and cleanup after every test function and
    // every data row, also when the test failed.
    void initTestCase();
    void cleanup();

    // Qt Test pairs a slot with the slot of the same name plus _data by name alone. Rename both
    // together, or the test runs without its rows.
    void conditionFilePath_data();
    void conditionFilePath();
    void conditionFilesKeptApart_data();
    void conditionFilesKeptApart();
    void autoSaveNames_data();
    void autoSaveNames();
    void autoSaveNeverReplaces();
    void autoSaveFailures_data();
    void autoSaveFailures();
    void onlyFileNumberChangesInTheSettingsFile();
    void fileNumberAppliedOnTheGuiThread();
    void exportByHand_data();
    void exportByHand();
    void failedCalculationIsReported_data();
    void failedCalculationIsReported();
    void unusableIlluminantLeavesTheOtherFiles_data();
    void unusableIlluminantLeavesTheOtherFiles();
    void autoSaveNameTooLongForACondition();
    void autoSaveNameTooLongForEveryCondition();
    void unusableIlluminantIsLeftOutOfTheOneFile_data();
    void unusableIlluminantIsLeftOutOfTheOneFile();

private:
    // Automatic export into m_dir with the given choices; the main window's
    // conditions are M0 and M1.
    tSetting AutoSetting(int kind, const QString& name, int number, int method, int format);
    // Names in the folder, sorted by name, so expected lists that are compared directly must be in
    // that order too. Hidden files are included so that a leftover temporary file fails the
    // comparison.
    QStringList Files() const;
    // Stores user illuminants of these names, as a store written before
    // names were kept apart may hold them.
    // A value of the first may be set apart (changed >= 0).
    void StoreUserIlluminants(const QStringList& names, int changed = -1, float value = 0.0f);
    // A user illuminant "Lamp" kept with a negative value, ticked with M0,
    // M1 and M2 in the main window: exported by hand into run.txt, or
    // automatically as Proof0042, with the export method `method`.  The
    // settings before the export in `setting`.
    FuncRetCode ExportBesideAnUnusableLamp(bool automatic, int method, tSetting& setting);

    // Every test calls Start on it before it touches the model. The message numbers the model
    // shows are read from its member shown.
    CExportTestModel m_fixture;
    // The path stays the same for the whole run; only the contents go between tests.
    QTemporaryDir m_dir;
};

void TestModelFiles::initTestCase()
{
    // Qt builds per-application settings and data locations from these two names, so they are set
    // before any test starts the model.
    QCoreApplication::setOrganizationName(QStringLiteral("QELVARIN"));
    QCoreApplication::setApplicationName(QStringLiteral("Mervik"));
    SetTranslateError();
}

void TestModelFiles::cleanup()
{
    // The model is stopped first so that it no longer runs while its export folder is deleted.
    m_fixture.Stop();
    // This removes the folder itself as well as its contents, so the next line has to make it
    // again under the same path for the next test.
    QDir(m_dir.path()).removeRecursively();
    QDir().mkpath(m_dir.path());
}

// Needs a started model. It puts the choices into the model and returns a copy of them; a test
// that needs more changes edits the copy and calls SetSetting again, or compares with it after the
// export.
tSetting TestModelFiles::AutoSetting(int kind, const QString& name, int number, int method, int format)
{
    // Bits 0 and 1 are M0 and M1. This overwrites whatever conditions the main window had.
    tMeasureConditionSetting window = AllOnSetting(0x3);
    m_fixture.model->SetMeasureConditionSetting(window, MainWindow);
    // Starts from the current settings so that fields the export tests do not care about keep
    // their values.
    tSetting setting = m_fixture.model->GetSetting();
    setting.AutoSave = true;
    setting.SavePath = m_dir.path();
    // Kind 1 names files by FileName and the next running number: "Proof" and 41 give Proof0042.
    // Kind 0 uses the measurement's own name and file ID and leaves the running number alone.
    setting.FileNameKind = kind;
    setting.FileName = name;
    setting.FileNumber = number;
    // With 0 there is one file per condition, with 1 a single file for all of them. The export by
    // hand follows this choice too.
    setting.OutputMethod = method;
    setting.SaveFormat = format;
    // Kind 0 takes the conditions from the main window, set above. Tests that set kind 1 give them
    // in setting.MeasureCondition instead.
    setting.MeasureConditionKind = 0;
    m_fixture.model->SetSetting(setting);
    return setting;
}

QStringList TestModelFiles::Files() const
{
    return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

FuncRetCode TestModelFiles::ExportBesideAnUnusableLamp(bool automatic, int method, tSetting& setting)
{
    // Index 2 is the value at 300 + 2 * 5 = 310 nm. One slightly negative value is enough to make
    // the illuminant unusable, while the rest of the spectrum stays positive.
    StoreUserIlluminants({ QStringLiteral("Lamp") }, 2, -0.001f);
    // 0x7 is M0, M1 and M2; the flag adds the first user illuminant, which is the lamp just
    // stored.
    const int conditions = 0x7 | GetMeasureConditionFlag(MeasureConditionUserIlluminant1);
    setting = AutoSetting(1, "Proof", 41, method, MeasureFileFormatTxt);
    // Must follow AutoSetting, which has just set the main window to M0 and M1 only.
    m_fixture.model->SetMeasureConditionSetting(AllOnSetting(conditions), MainWindow);
    // Both ways use the same conditions and export method. Only the automatic one takes its file
    // name from the settings, so by hand the running number should stay at 41.
    return automatic ? m_fixture.model->AutoSaveMeasureData()
                     : m_fixture.model->OutputFileMeasureData(m_dir.filePath("run.txt"), MeasureFileFormatTxt,
                                                              "2024/03/01 09:30:00");
}

void TestModelFiles::conditionFilePath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("condition");
    QTest::addColumn<QString>("expected");
    // The condition's name goes in front of the extension, joined with an underscore.
    QTest::newRow("before the extension") << "/out/result.csv" << int(MeasureConditionM1) << "/out/result_M1.csv";
    // Only the last dot starts the extension, so "v2" stays part of the name.
    QTest::newRow("last dot") << "/out/run.v2.txt" << int(MeasureConditionD65) << "/out/run.v2_D65.txt";
    // The dot in the folder name must not count. If it did, the condition would land in the folder
    // part of the path instead of after "run".
    QTest::newRow("no dot in the name") << "/out.d/run" << int(MeasureConditionF12) << "/out.d/run_F12";
    QTest::newRow("relative") << "result" << int(MeasureConditionM0) << "result_M0";
}

void TestModelFiles::conditionFilePath()
{
    QFETCH(QString, path);
    QFETCH(int, condition);
    QFETCH(QString, expected);
    QVERIFY(m_fixture.Start(ColorSpaceCMYK));
    QCOMPARE(m_fixture.model->CreateMeasureConditionFilePath(path, MeasureConditionIndex(condition)), expected);
}

void TestModelFiles::StoreUserIlluminants(const QStringList& names, int changed, float value)
{
    // The store is looked up as a child object of the running model, so the fixture must have been
    // started before this is called.
    CIlluminantData* store = m_fixture.model->findChild<CIlluminantData*>();
    QVERIFY(store);
    auto* records = new tIlluminantData[names.size()];
    for (int i = 0; i < names.size(); ++i) {
        // The position in the list decides the slot: the first name becomes user illuminant 1, the
        // second user illuminant 2, and so on. Equal names are deliberately let through.
        records[i].Name = names.at(i);
        records[i].Date = QStringLiteral("20240301093000");
        records[i].StartWavelength = 300;
        records[i].Pitch = 5;
        records[i].EndWavelength = 780;
        for (int w = 0; w < ILLUMINANT_SPECTRUM_COUNT; ++w) {
            // Gives each illuminant a positive, rising spectrum of its own. For the second one (i
            // = 1) the value at w = 3 is 20 + 10 + 1.5 = 31.5.
            records[i].Spectrum[w] = 20.0f + float(i) * 10.0f + 0.5f * float(w);
        }
    }
    // The default of -1 leaves the spectra as they are. Otherwise only the first record is
    // altered; with changed = 2 its value of 21.0 is replaced.
    if (changed >= 0 && !names.isEmpty()) {
        records[0].Spectrum[changed] = value;
    }
    QCOMPARE(store->SetIlluminantData(unsigned(names.size()), records), 0);
    QCOMPARE(store->SetIlluminantDataList(), 0);
}

void TestModelFiles::conditionFilesKeptApart_data()
{
    QTest::addColumn<QStringList>("illuminants"); // the user illuminants stored, 1 to 5
    QTest::addColumn<int>("conditions");
    QTest::addColumn<bool>("automatic");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("sources"); // each file's MEASUREMENT_SOURCE
    const int m0 = 0x1;
    const int m1 = 0x2;
    // Bits 15, 16 and 17 select user illuminants 1 to 3, in the order in which the row lists their
    // names.
    const int user1 = 0x8000;
    const int user2 = 0x10000;
    const int user3 = 0x20000;
    // The first condition to claim a name keeps it; a later one gets its slot appended, here
    // _UserIlluminant2. The source inside the file still carries the stored name, so both lamp
    // files say "Lamp".
    QTest::newRow("two user illuminants of one name")
        << QStringList { "Lamp", "Lamp" } << (m1 | user1 | user2) << false
        << QStringList { "run_M1.txt", "run_Lamp.txt", "run_Lamp_UserIlluminant2.txt" }
        << QStringList { "D50", "Lamp", "Lamp" };
    // The standard condition comes first and keeps run_M1.txt, so the user illuminant is the one
    // to give way.
    QTest::newRow("a user illuminant named like a standard condition")
        << QStringList { "M1" } << (m1 | user1) << false << QStringList { "run_M1.txt", "run_M1_UserIlluminant1.txt" }
        << QStringList { "D50", "M1" };
    // Names that differ only in case would be one file on a file system that ignores case, so they
    // count as equal here on every platform.
    QTest::newRow("names apart in case only")
        << QStringList { "lamp", "LAMP" } << (user1 | user2) << false
        << QStringList { "run_lamp.txt", "run_LAMP_UserIlluminant2.txt" } << QStringList { "lamp", "LAMP" };
    // The slash becomes an underscore in the file name, which makes both names "a_b". The
    // comparison must therefore be made after that replacement. The source inside the file keeps
    // the slash.
    QTest::newRow("names alike once made file names")
        << QStringList { "a/b", "a_b" } << (user1 | user2) << false
        << QStringList { "run_a_b.txt", "run_a_b_UserIlluminant2.txt" } << QStringList { "a/b", "a_b" };
    // The third lamp finds run_Lamp taken by the first condition and run_Lamp_UserIlluminant3
    // taken by the second, so a counter is added and it ends as run_Lamp_UserIlluminant3_2.
    QTest::newRow("the name told apart is taken too")
        << QStringList { "Lamp", "Lamp_UserIlluminant3", "Lamp" } << (user1 | user2 | user3) << false
        << QStringList { "run_Lamp.txt", "run_Lamp_UserIlluminant3.txt", "run_Lamp_UserIlluminant3_2.txt" }
        << QStringList { "Lamp", "Lamp_UserIlluminant3", "Lamp" };
    QTest::newRow("distinct names keep theirs")
        << QStringList { "Lamp", "Booth" } << (m0 | user1 | user2) << false
        << QStringList { "run_M0.txt", "run_Lamp.txt", "run_Booth.txt" } << QStringList { "A", "Lamp", "Booth" };
    // The same rule applied to an automatic name: the running number 0 moves on to 1, and the
    // number stands before the condition.
    QTest::newRow("after a run, two of one name")
        << QStringList { "Lamp", "Lamp" } << (m1 | user1 | user2) << true
        << QStringList { "Run0001_M1.txt", "Run0001_Lamp.txt", "Run0001_Lamp_UserIlluminant2.txt" }
        << QStringList { "D50", "Lamp", "Lamp" };
}

// With one file per condition, every condition keeps a file of its own,
// also where stored names give one file name twice.
void TestModelFiles::conditionFilesKeptApart()
{
    QFETCH(QStringList, illuminants);
    QFETCH(int, conditions);
    QFETCH(bool, automatic);
    QFETCH(QStringList, files);
    QFETCH(QStringList, sources);
    QVERIFY(m_fixture.Start(ColorSpaceCMYK));
    StoreUserIlluminants(illuminants);
    AutoSetting(1, "Run", 0, 0, MeasureFileFormatCgatsTxt);
    // Replaces the M0 and M1 that AutoSetting put into the main window with the row's own
    // conditions.
    tMeasureConditionSetting window = AllOnSetting(conditions);
    // With the automatic choice the source written into a file follows its condition, which is why
    // the rows expect A for M0 and D50 for M1.
    window.Illuminant = ColorIlluminantAuto;
    m_fixture.model->SetMeasureConditionSetting(window, MainWindow);
    const FuncRetCode result = automatic ? m_fixture.model->AutoSaveMeasureData()
                                         : m_fixture.model->OutputFileMeasureData(m_dir.filePath("run.txt"),
                                                                                  MeasureFileFormatCgatsTxt,
                                                                                  "2024/03/01 09:30:00");
    QCOMPARE(result, 0);
    QVERIFY(m_fixture.shown.isEmpty());
    // Maps from file name to source make the check independent of order: the rows list files in
    // condition order, the folder lists them by name. A missing, extra or swapped file shows as a
    // difference.
    QMap<QString, QString> expected;
    for (int i = 0; i < files.size(); ++i) {
        expected.insert(files.at(i), sources.at(i));
    }
    QMap<QString, QString> written;
    // If a file has no such line, captured(1) is an empty string, which matches no expected source
    // and so fails the comparison.
    const QRegularExpression source(QStringLiteral("\nMEASUREMENT_SOURCE\t\"([^\"]*)\"\n"));
    for (const QString& file : Files()) {
        written.insert(file, source.match(QString::fromUtf8(ReadAll(m_dir.filePath(file)))).captured(1));
    }
    QCOMPARE(written, expected);
    // The main window asks about the same files before it replaces any.
    if (!automatic) {
        // Here the order counts as well: one path per condition, in the order of the conditions.
        // The names must equal those of the export, or the question would be about files other
        // than the ones replaced.
        QCOMPARE(m_fixture.model->CreateMeasureConditionFilePaths(m_dir.filePath("run.txt"),
                                                                  GetMeasureConditionIndexList(conditions)),
                 [&]() {
                     QStringList paths;
                     for (const QString& file : files) {
                         paths << m_dir.filePath(file);
                     }
                     return paths;
                 }());
    }
}

void TestModelFiles::autoSaveNames_data()
{
    QTest::addColumn<QString>("chart");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("method");
    QTest::addColumn<int>("format");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<int>("numberAfter");
    QTest::addColumn<bool>("recognition"); // the measurement is a recognition measurement
    // The number used is the stored one plus one, padded to four digits, and it is stored after
    // the export: 41 gives 0042 and leaves 42.
    QTest::newRow("running number, one file") << "Proof A" << 1 << "Proof" << 41 << 1 << 3
                                              << QStringList { "Proof0042.txt" } << 42 << false;
    QTest::newRow("running number, per condition") << "Proof A" << 1 << "Proof" << 41 << 0 << 3
                                                   << QStringList { "Proof0042_M0.txt", "Proof0042_M1.txt" } << 42
                                                   << false;
    // Four digits are a minimum width, not a limit, so 9999 is followed by 10000 without wrapping
    // or cutting.
    QTest::newRow("five digits after 9999") << "Proof A" << 1 << "Proof" << 9999 << 1 << 4
                                            << QStringList { "Proof10000.xml" } << 10000 << false;
    // Kind 0 joins the chart name and the file ID in five digits. The stored number 5 plays no
    // part and must come out unchanged.
    QTest::newRow("chart name and file ID") << "Press A" << 0 << "" << 5 << 1 << 0
                                            << QStringList { "Press A_00001.csv" } << 5 << false;
    // Slash, backslash and colon each become one underscore, so the chart name cannot add folders
    // to the path.
    QTest::newRow("separators in the chart name") << "a/b\\c:d" << 0 << "" << 5 << 1 << 7
                                                  << QStringList { "a_b_c_d_00001.xml" } << 5 << false;
    // A recognition measurement is already called Recog00001 in the data list, so that name is
    // used alone, without the chart name or a second ID.
    QTest::newRow("recognition: the data list's name") << "Press A" << 0 << "" << 5 << 1 << 3
                                                       << QStringList { "Recog00001.txt" } << 5 << true;
    QTest::newRow("recognition: the data list's name, per condition")
        << "Press A" << 0 << "" << 5 << 0 << 3 << QStringList { "Recog00001_M0.txt", "Recog00001_M1.txt" } << 5
        << true;
    // No name comes out hidden: leading dots become "_".
    QTest::newRow("a name that climbs out") << "Proof A" << 1 << "../../up" << 0 << 1 << 1
                                            << QStringList { "___.._up0001.txt" } << 1 << false;
    // Only the leading dots are replaced; the dot before the extension is not affected.
    QTest::newRow("a name with a leading dot") << "Proof A" << 1 << ".proof" << 0 << 1 << 1
                                               << QStringList { "_proof0001.txt" } << 1 << false;
    // Traced: the two leading dots become "__", the first slash "_", the inner dots stay, and the
    // second slash becomes "_". That gives "___.._evil", followed by "_00001".
    QTest::newRow("a chart name that climbs out") << "../../evil" << 0 << "" << 0 << 1 << 3
                                                  << QStringList { "___.._evil_00001.txt" } << 0 << false;
    // The dots give two underscores and the joint before the file ID gives the third.
    QTest::newRow("a chart name of dots") << ".." << 0 << "" << 0 << 1 << 3
                                          << QStringList { "___00001.txt" } << 0 << false;
}

void TestModelFiles::autoSaveNames()
{
    QFETCH(QString, chart);
    QFETCH(int, kind);
    QFETCH(QString, name);
    QFETCH(int, number);
    QFETCH(int, method);
    QFETCH(int, format);
    QFETCH(QStringList, files);
    QFETCH(int, numberAfter);
    QFETCH(bool, recognition);
    QVERIFY(m_fixture.Start(ColorSpaceCMYK, chart));
    if (recognition) {
        // The fixture's chart and measurement as a recognition run stores them.
        int id = 0;
        QCOMPARE(m_fixture.model->GetDocumentData()->CreateRecognitionMeasure(id, m_fixture.Chart(),
                                                                              m_fixture.Measurement()),
                 0);
        // The export works on the selected measurement, so the new recognition measurement has to
        // be selected first.
        QCOMPARE(m_fixture.model->SetSelectFileID(DataTypeRecognitionMeasure, id, 0), 0);
        QCOMPARE(m_fixture.model->GetSelectRecognitionMeasure().Name, QStringLiteral("Recog00001"));
    }
    AutoSetting(kind, name, number, method, format);
    QCOMPARE(m_fixture.model->AutoSaveMeasureData(), 0);
    QCOMPARE(Files(), files);
    // Holds for both naming kinds: kind 1 must have stored the number it used, kind 0 must have
    // left it alone.
    QCOMPARE(m_fixture.model->GetSetting().FileNumber, numberAfter);
    QVERIFY(m_fixture.shown.isEmpty());
    // Nothing outside the folder.
    QVERIFY(QDir(m_dir.path() + "/..").entryList({ "*up0001*", "*evil*" }).isEmpty());
}

// An automatic export moves on to the next free number instead of replacing
// a file; all condition files of one measurement share the number.
void TestModelFiles::autoSaveNeverReplaces()
{
    QVERIFY(m_fixture.Start(ColorSpaceCMYK));
    AutoSetting(1, "Proof", 41, 0, 3);
    // Number 42 has its M1 name taken and 43 its M0 name. Although the other name of each pair is
    // free, both numbers must be skipped, and 44 is the first with both names free.
    for (const char* taken : { "Proof0042_M1.txt", "Proof0043_M0.txt" }) {
        QFile file(m_dir.filePath(taken));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("kept\n");
    }
    QCOMPARE(m_fixture.model->AutoSaveMeasureData(), 0);
    QCOMPARE(Files(), (QStringList { "Proof0042_M1.txt", "Proof0043_M0.txt", "Proof0044_M0.txt", "Proof0044_M1.txt" }));
    QCOMPARE(ReadAll(m_dir.filePath("Proof0042_M1.txt")), QByteArray("kept\n"));
    // The stored number is the one really used, not 41 + 1, so the next export does not search
    // through the taken numbers again.
    QCOMPARE(m_fixture.model->GetSetting().FileNumber, 44);

    // Without a running number a second export of the same measurement
    // takes a name of its own.
    AutoSetting(0, QString(), 44, 1, 3);
    QCOMPARE(m_fixture.model->AutoSaveMeasureData(), 0);
    // The file ID is the same as in the call before, so the name is already taken and "_2" is
    // added.
    QCOMPARE(m_fixture.model->AutoSaveMeasureData(), 0);
    QVERIFY(Files().contains("Proof A_00001.txt"));
    QVERIFY(Files().contains("Proof A_00001_2.txt"));
}

void TestModelFiles::autoSaveFailures_data()
{
    QTest::addColumn<QString>("folder"); // relative to the temporary folder; "" empty, "rel" relative
    QTest::addColumn<int>("conditions");
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("autoSave");
    QTest::addColumn<int>("result");
    QTest::addColumn<QList<int>>("shown");
    QTest::addColumn<bool>("written");
    // Only the last folder of the path is missing, so it is created. The stored number 7 then
    // leads to Run0008.txt.
    QTest::newRow("one missing level is made") << "/new" << 0x3 << 3 << true << 0 << QList<int>() << true;
    // Each says which folder and why.
    QTest::newRow("two missing levels") << "/new/deeper" << 0x3 << 3 << true << int(CModel::ErrorAutoSave)
                                        << QList<int> { MessageAutoExportFolder } << false;
    QTest::newRow("empty folder") << "" << 0x3 << 3 << true << int(CModel::ErrorAutoSave)
                                  << QList<int> { MessageAutoExportPath } << false;
    QTest::newRow("relative folder") << "rel" << 0x3 << 3 << true << int(CModel::ErrorAutoSave)
                                     << QList<int> { MessageAutoExportPath } << false;
    // "/" stands for the temporary folder itself, so the folder is fine here and the missing
    // conditions are the only cause.
    QTest::newRow("no condition") << "/" << 0 << 3 << true << int(CModel::ErrorExportNoCondition)
                                  << QList<int> { 59 } << false;
    // The valid formats are 0 to 9, so 10 is the first value out of range.
    QTest::newRow("format outside the ten") << "/" << 0x3 << 10 << true << int(CModel::ErrorExportFormat)
                                            << QList<int> { 57 } << false;
    // Returns an error code but shows no message, since a run without automatic export is nothing
    // to tell the user about.
    QTest::newRow("switched off") << "/" << 0x3 << 3 << false << int(CModel::ErrorAutoSave) << QList<int>() << false;
}

void TestModelFiles::autoSaveFailures()
{
    QFETCH(QString, folder);
    QFETCH(int, conditions);
    QFETCH(int, format);
    QFETCH(bool, autoSave);
    QFETCH(int, result);
    QFETCH(QList<int>, shown);
    QFETCH(bool, written);
    QVERIFY(m_fixture.Start(ColorSpaceCMYK));
    // The conditions set here are not the ones used: kind 1 below makes the export take them from
    // the settings, so a row can also ask for none.
    tSetting setting = AutoSetting(1, "Run", 7, 1, format);
    setting.AutoSave = autoSave;
    setting.SavePath = folder == "rel" ? QStringLiteral("exports") : folder.isEmpty() ? QString() : m_dir.path() + folder;
    setting.MeasureConditionKind = 1;
    setting.MeasureCondition = AllOnSetting(conditions);
    m_fixture.model->SetSetting(setting);
    QCOMPARE(m_fixture.model->AutoSaveMeasureData(), FuncRetCode(result));
    QCOMPARE(m_fixture.shown, shown);
    // The number moves from 7 to 8 only if the file was written; every failure must leave it free.
    QCOMPARE(m_fixture.model->GetSetting().FileNumber, written ? 8 : 7);
    const QString expected = setting.SavePath + "/Run0008.txt";
    QCOMPARE(QFileInfo::exists(expected), written);
    // A relative folder would be resolved against the working directory, so this checks that the
    // refused export did not create one there.
    QVERIFY(!QDir("exports").exists());
    // value(0) gives 0 for an empty list, so rows that expect no message skip both text checks.
    if (shown.value(0) == MessageAutoExportFolder) {
        QCOMPARE(m_fixture.model->ErrorMessageText(MessageAutoExportFolder),
                 GetErrorData(MessageAutoExportFolder).message.arg(setting.SavePath, qt_error_string(ENOENT)));
    } else if (shown.value(0) == MessageAutoExportPath) {
        QCOMPARE(m_fixture.model->ErrorMessageText(MessageAutoExportPath),
                 GetErrorData(MessageAutoExportPath).message.arg(setting.SavePath));
    }
}

// The export writes the settings file with nothing changed but the running
// number: setting the number back gives the same bytes again.
void TestModelFiles::onlyFileNumberChangesInTheSettingsFile()
{
    QVERIFY(m_fixture.Start(ColorSpaceCMYK));
    AutoSetting(1, "Proof", 41, 1, 3);
    const QString settingsFile = GetHomeDirectory() + "/" + GetFileName("Setting");
    // AutoSetting has already saved the settings with number 41, so these bytes are the state to
    // return to.
    const QByteArray before = ReadAll(settingsFile);
    QVERIFY(!before.isEmpty());
    const tSetting was = m_fixture.model->GetSetting();
    QCOMPARE(m_fixture.model->AutoSaveMeasureData(), 0);
    const QByteArray after = ReadAll(settingsFile);
    // Proves that the export did write the file. Without this, the final comparison would also
    // hold if the number had never been saved.
    QVERIFY(after != before);
    tSetting back = m_fixture.model->GetSetting();
    QCOMPARE(back.FileNumber, 42);
    back.FileNumber = 41;
    QCOMPARE(back.FileName, was.FileName);
    // Saves everything else exactly as the export left it. A field the export had altered would
    // therefore show up as different bytes below.
    m_fixture.model->SetSetting(back);
    QCOMPARE(ReadAll(settingsFile), before);
}

// From the instrument's thread the new number is only handed to the GUI
// thread; a second run before it arrives still takes the next number.
void TestModelFiles::fileNumberAppliedOnTheGuiThread()
{
    QVERIFY(m_fixture.Start(ColorSpaceCMYK));
    AutoSetting(1, "Proof", 41, 1, 3);
    // Starts at a failure value, so a call that never ran cannot pass for a success.
    FuncRetCode first = -1;
    FuncRetCode second = -1;
    std::thread worker([&]() {
        first = m_fixture.model->AutoSaveMeasureData();
        second = m_fixture.model->AutoSaveMeasureData();
    });
    // The results may be read only after the join. The main thread handles no events while it
    // waits, so the number handed over stays in its queue.
    worker.join();
    QCOMPARE(first, 0);
    QCOMPARE(second, 0);
    // Both files exist by now, yet the settings still hold the old number, which shows that the
    // worker did not write them itself.
    QCOMPARE(m_fixture.model->GetSetting().FileNumber, 41);
    QCOMPARE(Files(), (QStringList { "Proof0042.txt", "Proof0043.txt" }));
    // Lets the main thread take up the waiting changes. The later one must win, so the number ends
    // at 43.
    QCoreApplication::processEvents();
    QCOMPARE(m_fixture.model->GetSetting().FileNumber, 43);
}

void TestModelFiles::exportByHand_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<int>("conditions");
    QTest::addColumn<bool>("chartOnly");
    QTest::addColumn<int>("result");
    QTest::addColumn<QList<int>>("shown");
    QTest::addColumn<QStringList>("files");
    // 0x11 is bits 0 and 4, M0 and D65.
    QTest::newRow("one file") << 1 << 0x11 << false << 0 << QList<int>() << QStringList { "run.csv" };
    // The files stand in name order, so D65 comes before M0 although its bit is the higher one.
    QTest::newRow("per condition") << 0 << 0x11 << false << 0 << QList<int>()
                                   << QStringList { "run_D65.csv", "run_M0.csv" };
    QTest::newRow("a chart, no measurement") << 1 << 0x11 << true << int(CModel::ErrorNoMeasurement)
                                             << QList<int> { 2 } << QStringList();
    QTest::newRow("no condition") << 0 << 0 << false << int(CModel::ErrorExportNoCondition) << QList<int> { 59 }
                                  << QStringList();
}

void TestModelFiles::exportByHand()
{
    QFETCH(int, method);
    QFETCH(int, conditions);
    QFETCH(bool, chartOnly);
    QFETCH(int, result);
    QFETCH(QList<int>, shown);
    QFETCH(QStringList, files);
    QVERIFY(m_fixture.Start(ColorSpaceCMYK));
    // The export by hand takes its conditions from the main window, so they are set there and not
    // in the settings.
    m_fixture.model->SetMeasureConditionSetting(AllOnSetting(conditions), MainWindow);
    tSetting setting = m_fixture.model->GetSetting();
    setting.OutputMethod = method;
    m_fixture.model->SetSetting(setting);
    if (chartOnly) {
        // Selecting the chart takes the selection away from the measurement, so there is nothing
        // to export.
        QCOMPARE(m_fixture.model->SetSelectFileID(DataTypeDesignationChart, m_fixture.chartID, 0), 0);
    }
    QCOMPARE(m_fixture.model->OutputFileMeasureData(m_dir.filePath("run.csv"), MeasureFileFormatCsv,
                                                   "2024/03/01 09:30:00"),
             FuncRetCode(result));
    QCOMPARE(m_fixture.shown, shown);
    QCOMPARE(Files(), files);
}

void TestModelFiles::failedCalculationIsReported_data()
{
    QTest::addColumn<bool>("automatic");
    QTest::addColumn<QList<int>>("shown");
    QTest::newRow("by hand") << false << QList<int> { MessageFilesNotWritten };
    QTest::newRow("after a run") << true << QList<int> { MessageAutoExportNotWrittenNumberFree };
}

// A value that cannot be computed fails the export: the message, no new
// file, the old file whole, the running number where it was.
void TestModelFiles::failedCalculationIsReported()
{
    QFETCH(bool, automatic);
    QFETCH(QList<int>, shown);
    QVERIFY(m_fixture.Start(ColorSpaceCMYK));
    AutoSetting(1, "Proof", 41, 1, 1);
    const QString old = m_dir.filePath("Proof0041.txt");
    {
        // The inner block closes the file at its end, so its bytes are on disk before the export
        // may try to replace it.
        QFile file(old);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("kept\n");
    }
    // Makes the simulated calculation fail part-way, so the export has to give up after it has
    // begun.
    VR8Sim_FailCall("VR8_CalculateData", 5, -1);
    const FuncRetCode result = automatic
        ? m_fixture.model->AutoSaveMeasureData()
        : m_fixture.model->OutputFileMeasureData(old, MeasureFileFormatTxt, "2024/03/01 09:30:00");
    // Cleared before any check, because a failed check leaves the function at once and the failure
    // would then carry over into the next test.
    VR8Sim_ClearFailures();
    QVERIFY(FuncFailed(result));
    QCOMPARE(m_fixture.shown, shown);
    // By hand the target was this very file; after a run it was Proof0042.txt, which must not
    // appear, not even as a hidden temporary file.
    QCOMPARE(Files(), QStringList { "Proof0041.txt" });
    QCOMPARE(ReadAll(old), QByteArray("kept\n"));
    QCOMPARE(m_fixture.model->GetSetting().FileNumber, 41);
    // The file and the cause; after a run, the running number left free.
    const QString cause = ": the measurement values could not be calculated";
    if (automatic) {
        QCOMPARE(m_fixture.model->ErrorMessageText(MessageAutoExportNotWrittenNumberFree),
                 GetErrorData(MessageAutoExportNotWrittenNumberFree)
                     .message.arg(m_dir.filePath("Proof0042.txt") + cause, "0042"));
    } else {
        QCOMPARE(m_fixture.model->ErrorMessageText(MessageFilesNotWritten),
                 GetErrorData(MessageFilesNotWritten).message.arg(old + cause));
    }
}

// A user illuminant kept with a negative value (as versions that imported
// any file left it), one of the conditions of a one-file-per-condition
// export: the other conditions' files are written, and the message says
// which were and which not, and why.  The running number of the files
// written is used.
void TestModelFiles::unusableIlluminantLeavesTheOtherFiles_data()
{
    QTest::addColumn<bool>("automatic");
    QTest::addColumn<int>("message");
    QTest::addColumn<QString>("base");
    QTest::newRow("by hand") << false << int(MessageExportPartlyWritten) << "run";
    QTest::newRow("after a run") << true << int(MessageAutoExportPartlyWrittenNumberUsed) << "Proof0042";
}

void TestModelFiles::unusableIlluminantLeavesTheOtherFiles()
{
    QFETCH(bool, automatic);
    QFETCH(int, message);
    QFETCH(QString, base);
    QVERIFY(m_fixture.Start(ColorSpaceCMYK));
    tSetting setting;
    // The export reports an error although most of its files are written, so a caller cannot take
    // the code to mean that nothing is on disk.
    QCOMPARE(ExportBesideAnUnusableLamp(automatic, 0, setting), FuncRetCode(CModel::ErrorIlluminantUnusable));
    QStringList written;
    for (const char* condition : { "M0", "M1", "M2" }) {
        written << m_dir.filePath(base + "_" + condition + ".txt");
    }
    QStringList files;
    for (const QString& path : written) {
        files << QFileInfo(path).fileName();
    }
    QCOMPARE(Files(), files);
    // The illuminant is reported first, then the outcome of the export as a whole. The order is
    // part of the check.
    QCOMPARE(m_fixture.shown, (QList<int> { MessageIlluminantUnusable, message }));
    const QString failed = m_dir.filePath(base + "_Lamp.txt")
        + ": colours cannot be calculated under the user illuminant \"Lamp\"";
    const QString text = automatic ? GetErrorData(message).message.arg(failed, written.join('\n'), "0042")
                                   : GetErrorData(message).message.arg(failed, written.join('\n'));
    QCOMPARE(m_fixture.model->ErrorMessageText(message), text);
    // After a run the number 42 is used up because files carry it. By hand the number is still the
    // 41 that AutoSetting stored.
    QCOMPARE(m_fixture.model->GetSetting().FileNumber, automatic ? 42 : setting.FileNumber);
}

// The same illuminant among the conditions of an export into one file for
// all conditions: the file is written with the other conditions, and the
// message names the condition left out, why, and the file written.
void TestModelFiles::unusableIlluminantIsLeftOutOfTheOneFile_data()
{
    QTest::addColumn<bool>("automatic");
    QTest::addColumn<int>("message");
    QTest::addColumn<QString>("file");
    QTest::newRow("by hand") << false << int(MessageExportConditionsLeftOut) << "run.txt";
    QTest::newRow("after a run") << true << int(MessageAutoExportConditionsLeftOut) << "Proof0042.txt";
}

void TestModelFiles::unusableIlluminantIsLeftOutOfTheOneFile()
{
    QFETCH(bool, automatic);
    QFETCH(int, message);
    QFETCH(QString, file);
    QVERIFY(m_fixture.Start(ColorSpaceCMYK));
    tSetting setting;
    // Method 1 puts all conditions into one file, where a single condition can only be left out
    // and not refused as a file of its own.
    QCOMPARE(ExportBesideAnUnusableLamp(automatic, 1, setting), FuncRetCode(CModel::ErrorIlluminantUnusable));
    QCOMPARE(Files(), QStringList { file });
    // A block with its rows for each of M0, M1 and M2, none for the lamp.
    const QByteArray written = ReadAll(m_dir.filePath(file));
    QCOMPARE(written.count("#CONDITION\t"), 3);
    QCOMPARE(written.count("#END_MEASUREMENT_DATA"), 3);
    QVERIFY(written.contains("#CONDITION\tUVCUT"));
    // Neither the name nor an empty block of the lamp may remain, so a reader of the file does not
    // see a condition without values.
    QVERIFY(!written.contains("Lamp"));
    // The paper white, looked for under every condition, says the
    // illuminant once, as the export with a file per condition does.
    QCOMPARE(m_fixture.shown, (QList<int> { MessageIlluminantUnusable, message }));
    // The cause starts with the condition's name instead of a file path, since the file itself
    // does exist and is named separately.
    QCOMPARE(m_fixture.model->ErrorMessageText(message),
             GetErrorData(message).message.arg(
                 QStringLiteral("Lamp: colours cannot be calculated under the user illuminant \"Lamp\""),
                 m_dir.filePath(file)));
    QCOMPARE(m_fixture.model->GetSetting().FileNumber, automatic ? 42 : setting.FileNumber);
}

// A name that fits the files of the standard conditions but, with a user
// illuminant's long name, not that condition's: no file of the set is
// written, the running number stays free, and the message names the file.
void TestModelFiles::autoSaveNameTooLongForACondition()
{
    QVERIFY(m_fixture.Start(ColorSpaceCMYK));
    StoreUserIlluminants({ QString(100, QLatin1Char('L')) });
    // With 150 letters the M1 file name has 150 + 4 + 3 + 4 = 161 characters, but the illuminant's
    // has 150 + 4 + 1 + 100 + 4 = 259, over the usual limit of 255 for a file name.
    const QString name(150, QLatin1Char('P'));
    tSetting setting = AutoSetting(1, name, 0, 0, 1);
    setting.MeasureConditionKind = 1;
    setting.MeasureCondition =
        AllOnSetting(GetMeasureConditionFlag(MeasureConditionM1) | GetMeasureConditionFlag(MeasureConditionUserIlluminant1));
    m_fixture.model->SetSetting(setting);
    // The second run must fail in the same way with the same number, which shows that the first
    // one did not use it up.
    for (int run = 0; run < 2; ++run) {
        QCOMPARE(m_fixture.model->AutoSaveMeasureData(), FuncRetCode(CModel::ErrorExportNameTooLong));
    }
    // The M1 file would have fitted but is missing too, so the names of the whole set must be
    // checked before the first file is written.
    QCOMPARE(Files(), QStringList());
    QCOMPARE(m_fixture.model->GetSetting().FileNumber, 0);
    // The user illuminant whose name is the cause is named, with what to shorten.
    const int message = MessageAutoExportIlluminantNameTooLong;
    QCOMPARE(m_fixture.shown, (QList<int> { message, message }));
    QCOMPARE(m_fixture.model->ErrorMessageText(message),
             GetErrorData(message).message.arg(m_dir.filePath(name + "0001_" + QString(100, QLatin1Char('L')) + ".txt"),
                                               QString(100, QLatin1Char('L'))));
}

// A name too long whatever the conditions are called: the name is the cause.
void TestModelFiles::autoSaveNameTooLongForEveryCondition()
{
    QVERIFY(m_fixture.Start(ColorSpaceCMYK));
    StoreUserIlluminants({ QStringLiteral("Lamp") });
    // Already the M1 name has 250 + 4 + 3 + 4 = 261 characters, so no shorter illuminant name
    // could help.
    const QString name(250, QLatin1Char('P'));
    tSetting setting = AutoSetting(1, name, 0, 0, 1);
    setting.MeasureConditionKind = 1;
    setting.MeasureCondition =
        AllOnSetting(GetMeasureConditionFlag(MeasureConditionM1) | GetMeasureConditionFlag(MeasureConditionUserIlluminant1));
    m_fixture.model->SetSetting(setting);
    QCOMPARE(m_fixture.model->AutoSaveMeasureData(), FuncRetCode(CModel::ErrorExportNameTooLong));
    QCOMPARE(Files(), QStringList());
    // The user illuminant is among the conditions but must not be blamed, so the general message
    // is expected and not the one about the illuminant's name.
    QCOMPARE(m_fixture.shown, (QList<int> { MessageAutoExportNameTooLong }));
}

// Runs the tests with a QCoreApplication, so no display is needed, while processEvents still
// works. The moc file is included below because the Q_OBJECT class is defined in this source file
// and not in a header.
QTEST_GUILESS_MAIN(TestModelFiles)
#include "tst_modelfiles.moc"
