/*
 * Checks how CApplicationData reads, repairs and writes Setting.bin, and how it reports signals,
 * printers and passwords. The usual path is that SettingFile builds bytes, Load() puts them at the
 * store's path and initialises a new store, and the test compares its getters with the fixture.
 * Many tests then let a setter write the file and check the raw bytes or load them again. The
 * tests share one home folder on disk, which init() empties before each function and data row, so
 * no row sees the file of another.
 */
#include "CApplicationData.h"
#include "CResourceData.h"
#include "Paths.h"
#include "SettingFileBuilder.h"
#include "Vocabulary.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// Null bytes mean that no file is written, which after init() leaves the store with its defaults.
// A null result means that Initialize() failed; a damaged file still gives a store, and the damage
// shows in GetReadStatus().
std::unique_ptr<CApplicationData> Load(const QByteArray& file, bool posGap = false)
{
    CApplicationData probe;
    if (!file.isNull())
        WriteStoreTestFile(probe.GetSettingFilePath(), file);
    auto store = std::make_unique<CApplicationData>(nullptr, posGap);
    if (store->Initialize() != 0)
        return nullptr;
    return store;
}

// Comparing raw memory works only while the structure holds plain integers without padding between
// them.
bool SameConditions(const tMeasureConditionSetting& a, const tMeasureConditionSetting& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The password in every encoding it could take in the file.
bool ContainsPassword(const QByteArray& bytes, const QString& password)
{
    QByteArray utf16be, utf16le;
    for (QChar c : password) {
        utf16be.append(static_cast<char>(c.unicode() >> 8)).append(static_cast<char>(c.unicode() & 0xff));
        utf16le.append(static_cast<char>(c.unicode() & 0xff)).append(static_cast<char>(c.unicode() >> 8));
    }
    return bytes.contains(utf16be) || bytes.contains(utf16le) || bytes.contains(password.toUtf8())
        || bytes.contains(password.toLatin1()) || bytes.contains(password.toLocal8Bit());
}

// The characters outside ASCII make the encodings differ: the sharp s is one byte in Latin-1 and
// two in UTF-8, and the last two characters do not exist in Latin-1 at all.
const QString PASSWORD = QStringLiteral("Pa\u00dfw0rd-\u65e5\u672c");

} // namespace

class TestApplicationData : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The names come first, since the folder that init() empties depends on them.
        InitStoreTestApplication();
        // No keyring is reachable in this test.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/mervik-test-bus");
    }
    // Qt Test calls this before each test function, and for data-driven ones before each row.
    void init() { ClearStoreTestHome(); }

    void defaultsWithoutFile()
    {
        // Removed beforehand so that finding the folder after Load() proves that initialising made
        // it.
        QDir(GetDefaultSaveDirectory()).removeRecursively();
        auto store = Load(QByteArray());
        QVERIFY(store);
        QVERIFY(QFileInfo(GetDefaultSaveDirectory()).isDir()); // created
        // Starting with defaults does not write a file; that waits for the first save.
        QVERIFY(!QFileInfo::exists(store->GetSettingFilePath()));
        const tSetting& s = store->GetSetting();
        QCOMPARE(s.Diameter, 1);
        QCOMPARE(s.ColorSystem, 1);
        QCOMPARE(s.TiffBitDepth, 1);
        QVERIFY(s.StartupConnect);
        QVERIFY(s.DisplayColumn.Date && s.DisplayColumn.NumberPatches && !s.DisplayColumn.MeasureArea);
        QCOMPARE(s.SavePath, GetDefaultSaveDirectory());
        // GetSavePath() and tSetting::SavePath are separate items of the file that merely share
        // this default. In the fixture they are "/data/dialogs" and "/data/export".
        QCOMPARE(store->GetSavePath(), GetDefaultSaveDirectory());
        QCOMPARE(s.Channels.size(), 8);
        QCOMPARE(s.Channels[4].Name, QStringLiteral("Orange"));
        QVERIFY(SameConditions(s.MeasureCondition, *GetDefaultMeasureConditionSetting()));
        QVERIFY(SameConditions(store->GetMeasureConditionSetting(DensityBalanceWindow),
                               *GetDefaultMeasureConditionDensitySetting()));
        QVERIFY(store->IsMeasureDataAutoSave());
        QCOMPARE(store->GetFormatInputChart(), 0);
        QCOMPARE(store->GetFormatOutputMeasure(), 3);
        // No version was read, so the current one is 0 and nothing counts as updated. With the 4
        // of the fixture the flag turns true, as the round trip below checks.
        QCOMPARE(store->GetDensityPreInstallChartCurrentVersion(), 0);
        QVERIFY(!store->IsDensityPreInstallChartUpdated());
        QCOMPARE(store->GetReadStatus(), 0);
    }

    void folderThatCannotBeMade()
    {
        // A file where the home folder should be.
        const QString home = GetHomeDirectory();
        // The folder has to go before a plain file can take its name; that file then blocks making
        // the folder.
        QDir(home).removeRecursively();
        QVERIFY(WriteStoreTestFile(home, "not a folder"));
        CApplicationData store;
        QCOMPARE(store.Initialize(), APPLICATION_DATA_FOLDER_FAILED);
        // The defaults are in place even though Initialize() reports a failure.
        QCOMPARE(store.GetSetting().Diameter, 1);
        // The file must not stay where later tests need a folder.
        QFile::remove(home);
    }

    // A hand-built file of the current version reads into the records and is
    // written back byte for byte.
    void goldenBytesRoundTrip()
    {
        const SettingFile fixture;
        const QByteArray bytes = fixture.Build();
        auto store = Load(bytes);
        QVERIFY(store);
        QCOMPARE(store->GetReadStatus(), 0);
        const tSetting& s = store->GetSetting();
        QCOMPARE(store->GetGeometry(MainWindow), QByteArray("geom-main"));
        QCOMPARE(store->GetSavePath(), fixture.DialogFolder);
        QCOMPARE(s.ErrorChart, 1);
        QCOMPARE(s.Diameter, 3);
        QCOMPARE(s.FileName, QStringLiteral("Export"));
        QCOMPARE(s.FileNumber, 42);
        QCOMPARE(s.SaveFormat, 7);
        // Comes from index 10 of ExportConditions, and has both its lowest bit and bit 15 set, so
        // a mask cut to fewer bits would show.
        QCOMPARE(s.MeasureCondition.MeasureConditionFlag, 0x8001);
        QCOMPARE(s.MeasureCondition.Illuminant, 20);
        QCOMPARE(s.Channels[4].Name, QStringLiteral("Violet"));
        QCOMPARE(s.Channels[7].B, 3);
        QCOMPARE(s.Environment, QStringLiteral("Group A"));
        QCOMPARE(store->GetNextRegularCalibrationDateTime(), fixture.Calibration);
        QCOMPARE(store->GetConnectSetting().NetworkName, QStringLiteral("VR8-LAB"));
        QCOMPARE(store->GetConnectSetting().SerialNumber, QStringLiteral("12345678"));
        QCOMPARE(store->GetConnectSetting().SelectKind, 1);
        QCOMPARE(store->GetMeasureConditionSetting(MainWindow).Illuminant, 3);
        // This value is not stored with the other density conditions but in the version 10 group
        // near the end of the file.
        QCOMPARE(store->GetMeasureConditionSetting(DensityBalanceWindow).PatchColorEnable, 0);
        const tAdjustDensitySaveSetting& a = store->GetAdjustDensitySaveSetting();
        QCOMPARE(a.FolderCount, 2);
        QCOMPARE(a.Folders[1], QStringLiteral("/out/b"));
        QCOMPARE(a.PrinterCount, 1);
        QCOMPARE(a.Printers[0].Port, QStringLiteral("8080"));
        QCOMPARE(a.AutoSave, false);
        QCOMPARE(a.SaveListIndex, 3);
        QVERIFY(!s.DisplayColumn.Date && s.DisplayColumn.MeasureArea);
        QCOMPARE(s.OutputMethod, 1);
        QCOMPARE(s.TiffBitDepth, 0);
        QCOMPARE(store->GetDensityPreInstallChartCurrentVersion(), 4);
        QVERIFY(store->IsDensityPreInstallChartUpdated());
        // QCOMPARE does not tell an empty array from a null one, so the comparison of the whole
        // file below is what holds the writer to the two different length marks.
        QCOMPARE(store->GetItemState(DensityBalanceWindow), QByteArray(""));
        QVERIFY(store->GetState(MainWindow).isNull());

        // Only a failed write counts against the test here; another status may come back.
        QCOMPARE(store->Finalize() == APPLICATION_DATA_WRITE_FAILED, false);
        QCOMPARE(ReadStoreTestFile(store->GetSettingFilePath()), bytes);
    }

    void freshFileStartsWithVersion()
    {
        auto store = Load(QByteArray());
        QCOMPARE(store->SetSavePath(QStringLiteral("/tmp")), 0);
        const QByteArray bytes = ReadStoreTestFile(store->GetSettingFilePath());
        // Major version 10, then a zero byte. The explicit length 2 is needed because the literal
        // would otherwise end at that zero.
        QCOMPARE(bytes.left(2), QByteArray("\x0a\x00", 2));
        // Item 45 is always 4, even though no version was read.
        auto reread = Load(bytes);
        QCOMPARE(reread->GetDensityPreInstallChartCurrentVersion(), 4);
        QCOMPARE(reread->GetSavePath(), QStringLiteral("/tmp"));
    }

    // The rows cover a file with no version groups (1), with the first one only (2), with part of
    // them (6), with all but the last (9) and with all (10), then versions newer than the reader.
    void olderAndNewerVersions_data()
    {
        QTest::addColumn<int>("major");
        QTest::addColumn<bool>("trailer");
        QTest::newRow("1") << 1 << false;
        QTest::newRow("2") << 2 << false;
        QTest::newRow("6") << 6 << false;
        QTest::newRow("9") << 9 << false;
        QTest::newRow("10") << 10 << false;
        QTest::newRow("11 with more after item 50") << 11 << true;
        // The test casts 255 to a signed byte, giving -1. A reader that compared it as signed
        // would take the file for older than version 2 and skip all groups.
        QTest::newRow("255 (-1 as a signed byte)") << 255 << true;
    }

    // Each expectation switches at the version that brought the item: from there on the fixture's
    // value must appear, below it the store's default.
    void olderAndNewerVersions()
    {
        QFETCH(int, major);
        QFETCH(bool, trailer);
        SettingFile fixture;
        // Zero differs from the 1 that files before version 10 yield. MainConditions has 1 in this
        // place, which would make both cases look alike.
        fixture.ExportConditions[11] = fixture.MainConditions[11] = fixture.DensityConditions[11] = 0;
        if (trailer)
            fixture.Trailer = QByteArray(64, '\x7f');
        auto store = Load(fixture.Build(static_cast<qint8>(major)));
        QVERIFY(store);
        // Bytes after item 50 belong to a newer layout and are not damage, so the status stays 0
        // with the trailer too.
        QCOMPARE(store->GetReadStatus(), 0);
        const tSetting& s = store->GetSetting();
        const tAdjustDensitySaveSetting& a = store->GetAdjustDensitySaveSetting();
        QCOMPARE(store->GetItemState(MainWindow), QByteArray("items-main")); // item 36 in every version
        QCOMPARE(s.DisplayColumn.MeasureArea, major >= 2);
        // Runs opposite to the line above because the default shows the date and hides the
        // measured area, while the fixture does the reverse.
        QCOMPARE(s.DisplayColumn.Date, major < 2);
        QCOMPARE(s.OutputMethod, major >= 2 ? 1 : 0);
        QCOMPARE(a.AutoSave, major < 3);
        QCOMPARE(a.SaveLocation, major >= 4 ? 1 : 0);
        QCOMPARE(s.TiffBitDepth, major >= 5 ? 0 : 1);
        QCOMPARE(store->GetDensityPreInstallChartCurrentVersion(), major >= 6 ? 4 : 0);
        QCOMPARE(s.StartupConnect, major < 7);
        QCOMPARE(s.NoChartDefColorWarning, major >= 8);
        QCOMPARE(store->GetConnectSetting().SerialNumber, major >= 9 ? QStringLiteral("12345678") : QString());
        QCOMPARE(s.MeasureCondition.PatchColorEnable, major >= 10 ? 0 : 1);
        QCOMPARE(store->GetMeasureConditionSetting(MainWindow).PatchColorEnable, major >= 10 ? 0 : 1);
        QCOMPARE(store->GetMeasureConditionSetting(DensityBalanceWindow).PatchColorEnable, major >= 10 ? 0 : 1);
    }

    // For fields 0 to 2, index is the position among the twelve condition values; for field 3 it
    // is the position in the plain and actual arrays of rangeCheck(). Rows marked "kept" hold
    // values that must survive unchanged; the others expect the replacement value.
    void rangeCheck_data()
    {
        QTest::addColumn<int>("field");  // 0 export conditions, 1 main, 2 density, 3 plain field
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("expected");
        QTest::newRow("observer 7") << 0 << 7 << 7 << 0;
        // The replacement differs by item: a bad observer becomes 0, a bad status 1 and a bad
        // illuminant 2.
        QTest::newRow("status 5") << 1 << 2 << 5 << 1;
        QTest::newRow("status -1") << 2 << 2 << -1 << 1;
        QTest::newRow("spectral 9") << 1 << 9 << 9 << 1;
        // One above the largest accepted value; the fixture's own export illuminant, 20, is kept.
        QTest::newRow("illuminant 21") << 0 << 8 << 21 << 2;
        QTest::newRow("white base 2") << 2 << 1 << 2 << 0;
        QTest::newRow("LCh 2") << 1 << 5 << 2 << 0;
        QTest::newRow("mask 0x100000 export") << 0 << 10 << 0x100000 << 7;
        QTest::newRow("mask 0x100000 main") << 1 << 10 << 0x100000 << 7;
        // 0x100000 is bit 20, just above the accepted mask 0xFFFFF. The density set falls back to
        // 2, while the export and main sets fall back to 7.
        QTest::newRow("mask 0x100000 density") << 2 << 10 << 0x100000 << 2;
        QTest::newRow("mask 0xFFFFF kept") << 2 << 10 << 0xFFFFF << 0xFFFFF;
        QTest::newRow("patch colour 3") << 2 << 11 << 3 << 1;
        QTest::newRow("ErrorChart -1") << 3 << 0 << -1 << 0;
        QTest::newRow("Diameter 5") << 3 << 1 << 5 << 1;
        // Together with the row above this pins the upper limit: 4 is accepted and 5 becomes 1.
        QTest::newRow("Diameter 4 kept") << 3 << 1 << 4 << 4;
        QTest::newRow("SaveFormat 10") << 3 << 2 << 10 << 0;
        QTest::newRow("ColorSystem 7") << 3 << 3 << 7 << 1;
        QTest::newRow("Unit 2") << 3 << 4 << 2 << 0;
        QTest::newRow("TiffBitDepth 2") << 3 << 5 << 2 << 1;
        QTest::newRow("ConnectKind 5") << 3 << 6 << 5 << 0;
        QTest::newRow("SelectKind -3") << 3 << 7 << -3 << 0;
        QTest::newRow("OutputMethod 2") << 3 << 8 << 2 << 0;
        // The file number has no range, so even a negative one is read as stored.
        QTest::newRow("FileNumber -5 kept") << 3 << 9 << -5 << -5;
    }

    void rangeCheck()
    {
        QFETCH(int, field);
        QFETCH(int, index);
        QFETCH(int, stored);
        QFETCH(int, expected);
        SettingFile fixture;
        // The order follows the numbers of the field column, 0 to 2.
        QVector<int>* conditions[] = {&fixture.ExportConditions, &fixture.MainConditions, &fixture.DensityConditions};
        // Must keep the same order as the actual array below, since one index selects from both.
        // Index 4, for example, is Unit in each.
        int* plain[] = {&fixture.ErrorChart, &fixture.Diameter, &fixture.SaveFormat, &fixture.ColorSystem, &fixture.Unit,
                        &fixture.TiffBitDepth, &fixture.ConnectKind, &fixture.SelectKind, &fixture.OutputMethod,
                        &fixture.FileNumber};
        if (field < 3)
            (*conditions[field])[index] = stored;
        else
            *plain[index] = stored;
        auto store = Load(fixture.Build());
        const tSetting& s = store->GetSetting();
        if (field < 3) {
            const tMeasureConditionSetting& c = field == 0 ? s.MeasureCondition
                : store->GetMeasureConditionSetting(field == 1 ? MainWindow : DensityBalanceWindow);
            // Reads the structure as an array of twelve integers starting at its first member.
            // This needs the members to be contiguous and in the same order as in the file.
            const int* values = &c.DensityEnable;
            QCOMPARE(values[index], expected);
            // The neighbours keep what the file holds.
            for (int i = 0; i < 12; ++i) {
                if (i != index)
                    QCOMPARE(values[i], (*conditions[field])[i]);
            }
        } else {
            const int actual[] = {s.ErrorChart, s.Diameter, s.SaveFormat, s.ColorSystem, s.Unit, s.TiffBitDepth,
                                  store->GetConnectSetting().ConnectKind, store->GetConnectSetting().SelectKind,
                                  s.OutputMethod, s.FileNumber};
            QCOMPARE(actual[index], expected);
        }
    }

    // Changes the first and the last fixed channel and checks both, then checks the first and last
    // free ones, so the border between index 3 and 4 is covered from both sides.
    void firstFourChannelsAreFixed()
    {
        SettingFile fixture;
        fixture.Channels[0] = {QStringLiteral("Not cyan"), 1, 2, 3};
        fixture.Channels[3] = {QStringLiteral("Grey"), 4, 5, 6};
        auto store = Load(fixture.Build());
        const QList<tSetting::Channel>& channels = store->GetSetting().Channels;
        const QList<tSetting::Channel> builtIn = CResourceData::GetChannels();
        QCOMPARE(channels[0].Name, builtIn[0].Name);
        QCOMPARE(channels[0].L, builtIn[0].L);
        QCOMPARE(channels[3].Name, QStringLiteral("Black"));
        QCOMPARE(channels[3].B, builtIn[3].B);
        QCOMPARE(channels[4].Name, QStringLiteral("Violet"));
        QCOMPARE(channels[7].Name, QStringLiteral("Spot"));
    }

    void positionGapSwitch()
    {
        SettingFile fixture;
        fixture.CorrectionPosGapOff = true;
        // The file holds true in both cases; the store honours it only when its second constructor
        // argument is true. The temporary store lives until the end of the statement, so reading
        // through it is valid.
        QVERIFY(!Load(fixture.Build())->GetSetting().CorrectionPosGapOff);
        QVERIFY(Load(fixture.Build(), true)->GetSetting().CorrectionPosGapOff);
    }

    void setSettingSignals()
    {
        auto store = Load(QByteArray());
        // The spies are attached after loading, so they count only what the setters below emit.
        QSignalSpy environment(store.get(), &CApplicationData::CurrentUserEnvironmentChanged);
        QSignalSpy columns(store.get(), &CApplicationData::UpdateDatalistColumn);
        // A copy: changes to it reach the store only through SetSetting(), which compares them
        // with what it holds.
        tSetting s = store->GetSetting();
        s.Environment = QStringLiteral("Other");
        s.DisplayColumn.MeasureArea = true;
        QCOMPARE(store->SetSetting(s), 0);
        QCOMPARE(environment.count(), 1);
        // The measured-area flag was changed as well, but a change of that flag alone does not
        // announce new columns.
        QCOMPARE(columns.count(), 0);

        s.DisplayColumn.Date = false;
        QCOMPARE(store->SetSetting(s), 0);
        QCOMPARE(environment.count(), 1);
        // Changing the date flag does announce them, and the signal carries all three flags,
        // including the area flag set in the earlier call.
        QCOMPARE(columns.count(), 1);
        const auto flags = columns.at(0).at(0).value<tSetting::DisplayDatalistColumn>();
        QVERIFY(!flags.Date && flags.NumberPatches && flags.MeasureArea);

        s.FileNumber = 7; // neither environment nor columns: no signal
        QCOMPARE(store->SetSetting(s), 0);
        QCOMPARE(environment.count() + columns.count(), 2);

        // A failed write keeps the values, reports 60001 and emits nothing.
        QFile::remove(store->GetSettingFilePath());
        QDir().mkpath(store->GetSettingFilePath());
        s.Environment = QStringLiteral("Third");
        QCOMPARE(store->SetSetting(s), APPLICATION_DATA_WRITE_FAILED);
        QCOMPARE(store->GetSetting().Environment, QStringLiteral("Third"));
        QCOMPARE(environment.count(), 1);
        // Other ways of saving report the same failure, both another setter and the final write.
        QCOMPARE(store->SetConnectSetting(tConnectSetting()), APPLICATION_DATA_WRITE_FAILED);
        QCOMPARE(store->Finalize(), APPLICATION_DATA_WRITE_FAILED);
    }

    void printers()
    {
        auto store = Load(QByteArray());
        tPrinterSetting printer{QStringLiteral("P1"), QString(), QStringLiteral("10.0.0.1"), QStringLiteral("80")};
        // Four printers leave one place free, so the full flag has to stay false after each of
        // them.
        for (int i = 0; i < 4; ++i) {
            printer.PrinterName = QStringLiteral("P%1").arg(i + 1);
            store->AddPrinterSetting(printer);
            QVERIFY(!store->IsPrinterSettingCountMaX());
        }
        printer.PrinterName = QStringLiteral("P5");
        store->AddPrinterSetting(printer);
        // The fifth printer fills the list, which is when the flag turns true.
        QVERIFY(store->IsPrinterSettingCountMaX());
        printer.PrinterName = QStringLiteral("P6");
        // A sixth printer is dropped without replacing an earlier one: the count stays 5 and the
        // last entry is still P5.
        store->AddPrinterSetting(printer);
        QCOMPARE(store->GetAdjustDensitySaveSetting().PrinterCount, 5);
        QCOMPARE(store->GetAdjustDensitySaveSetting().Printers[4].PrinterName, QStringLiteral("P5"));

        tPrinterSetting found;
        QVERIFY(store->SearchPrinterSetting(found, QStringLiteral("10.0.0.1")));
        QCOMPARE(found.PrinterName, QStringLiteral("P1")); // the first of equal addresses
        found.PrinterName = QStringLiteral("untouched");
        QVERIFY(!store->SearchPrinterSetting(found, QStringLiteral("10.0.0.10")));
        QCOMPARE(found.PrinterName, QStringLiteral("untouched"));
    }

    void onlyCountedFoldersAreWritten()
    {
        auto store = Load(QByteArray());
        tAdjustDensitySaveSetting a = store->GetAdjustDensitySaveSetting();
        a.FolderCount = 2;
        // All five places are filled although the count says two, so that the writer has something
        // it must leave out.
        for (int i = 0; i < 5; ++i)
            a.Folders[i] = QStringLiteral("/folder-%1").arg(i);
        QCOMPARE(store->SetAdjustDensitySaveSetting(a) == APPLICATION_DATA_WRITE_FAILED, false);
        const QByteArray bytes = ReadStoreTestFile(store->GetSettingFilePath());
        // Searching for the length together with the text finds a whole string item: "/folder-1"
        // is looked for as length 18 and its 18 bytes.
        QVERIFY(bytes.contains(StoreBytes().str("/folder-1").data()));
        QVERIFY(!bytes.contains(StoreBytes().str("/folder-2").data()));
        auto reread = Load(bytes);
        QCOMPARE(reread->GetAdjustDensitySaveSetting().FolderCount, 2);
        QVERIFY(reread->GetAdjustDensitySaveSetting().Folders[2].isEmpty());
    }

    void damagedFiles_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("aligned"); // the items after the damage still read

        SettingFile manyFolders;
        // Seven folders follow the count, more than the five a store can hold. The reader must
        // still step over the last two to find the printers.
        manyFolders.FolderCount = 7;
        manyFolders.Folders = QStringList{"/1", "/2", "/3", "/4", "/5", "/6", "/7"};
        QTest::newRow("FolderCount 7") << manyFolders.Build() << true;

        SettingFile manyPrinters;
        manyPrinters.PrinterCount = 9;
        // Adds eight printers to the one in the fixture, so the nine announced entries are really
        // there.
        for (int i = 1; i < 9; ++i)
            manyPrinters.Printers.append({QStringLiteral("P%1").arg(i), QString(""), QStringLiteral("10.0.0.%1").arg(i), "80"});
        QTest::newRow("PrinterCount 9") << manyPrinters.Build() << true;

        SettingFile negative;
        negative.FolderCount = -4;
        // No folder follows the negative count, so the printer count comes next and the rest of
        // the file still lines up.
        negative.Folders.clear();
        QTest::newRow("FolderCount negative") << negative.Build() << true;

        SettingFile huge;
        // Only one printer follows. The reader runs on into the other items and has to stop at the
        // end of the data rather than trust the count.
        huge.PrinterCount = 0x7fffffff;
        QTest::newRow("PrinterCount huge") << huge.Build() << false;

        SettingFile longString;
        const QByteArray whole = longString.Build();
        QTest::newRow("string length beyond the file")
            << whole.left(20).append(StoreBytes().u32(0x7ffffff0u).data()) << false;
        QTest::newRow("ends early") << whole.left(whole.size() / 2) << false;
        // Even the version is incomplete here, as its second byte is missing.
        QTest::newRow("one byte") << QByteArray(1, '\x0a') << false;
        QTest::newRow("odd string length") << whole.left(20).append(StoreBytes().u32(3).data()).append("abc") << false;
    }

    // A file cut short keeps the defaults of every field it no longer holds,
    // so that the next write does not replace them with zeros.
    void cutFileKeepsDefaults_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("savePath");
        QTest::addColumn<QString>("environment");
        QTest::addColumn<QString>("printID");
        QTest::addColumn<int>("tiffBitDepth");
        QTest::addColumn<bool>("startupConnect");
        QTest::addColumn<QString>("serialNumber");

        SettingFile fixture;
        const QByteArray whole = fixture.Build();
        const QString defaultPath = GetDefaultSaveDirectory();
        // Build(n) holds exactly the groups of version n: cutting the version
        // 10 file to that length drops the later groups.
        QTest::newRow("ends after the version 4 groups")
            << whole.left(fixture.Build(4).size()) << fixture.SavePath << fixture.Environment << fixture.PrintID << 1
            << true << QString();
        // The last item of version 1 is DensityItemState. Three of its four length bytes are cut
        // off, while PrintID, a few items earlier, is still whole.
        QTest::newRow("ends inside the last item of version 1")
            << whole.left(fixture.Build(1).size() - 3) << fixture.SavePath << fixture.Environment << fixture.PrintID
            << 1 << true << QString();
        StoreBytes path;
        path.str(fixture.SavePath);
        // The length takes four bytes, so six keeps it and just one character of the path. The
        // partial text must be thrown away and the default path kept.
        const int inside = whole.indexOf(path.data()) + 6;
        QTest::newRow("ends inside SavePath")
            << whole.left(inside) << defaultPath << QString() << QString() << 1 << true << QString();
        QTest::newRow("only the version bytes")
            << whole.left(2) << defaultPath << QString() << QString() << 1 << true << QString();
    }

    void cutFileKeepsDefaults()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, savePath);
        QFETCH(QString, environment);
        QFETCH(QString, printID);
        QFETCH(int, tiffBitDepth);
        QFETCH(bool, startupConnect);
        QFETCH(QString, serialNumber);
        auto store = Load(file);
        QVERIFY(store);
        // Stopping early is reported as damage even where the cut falls exactly between two
        // groups, as after version 4: the version byte still says 10.
        QCOMPARE(store->GetReadStatus(), APPLICATION_DATA_DAMAGED);
        const tSetting& s = store->GetSetting();
        QCOMPARE(s.SavePath, savePath);
        QCOMPARE(s.Environment, environment);
        QCOMPARE(store->GetAdjustDensitySaveSetting().PrintID, printID);
        QCOMPARE(s.TiffBitDepth, tiffBitDepth);
        QCOMPARE(s.StartupConnect, startupConnect);
        QCOMPARE(store->GetConnectSetting().SerialNumber, serialNumber);
        // What the next write puts in the file is what the store holds.
        QCOMPARE(store->SetSavePath(QStringLiteral("/x")), 0);
        auto reread = Load(ReadStoreTestFile(store->GetSettingFilePath()));
        // The rewritten file is complete, so the status returns to 0 and the defaults that filled
        // the gaps are now stored values.
        QCOMPARE(reread->GetReadStatus(), 0);
        QCOMPARE(reread->GetSetting().TiffBitDepth, tiffBitDepth);
        QCOMPARE(reread->GetSetting().StartupConnect, startupConnect);
        QCOMPARE(reread->GetSetting().SavePath, savePath);
    }

    void damagedFiles()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, aligned);
        auto store = Load(file);
        QVERIFY(store);
        QCOMPARE(store->GetReadStatus(), APPLICATION_DATA_DAMAGED);
        // The original bytes are set aside unchanged before any later save replaces the file.
        QCOMPARE(ReadStoreTestFile(store->GetSettingFilePath() + ".damaged"), file);
        const tAdjustDensitySaveSetting& a = store->GetAdjustDensitySaveSetting();
        // Both counts must stay within the five places of their arrays, whatever the file claimed.
        QVERIFY(a.FolderCount >= 0 && a.FolderCount <= 5);
        QVERIFY(a.PrinterCount >= 0 && a.PrinterCount <= 5);
        // PrintID follows the printers directly and the serial number lies in the version 9 group,
        // so both match only if the reader consumed exactly the bytes of the bad lists.
        if (aligned) {
            QCOMPARE(a.PrintID, QStringLiteral("P-01"));
            QCOMPARE(store->GetConnectSetting().SerialNumber, QStringLiteral("12345678"));
        }
        // Whatever was read passed the range check.
        QVERIFY(static_cast<unsigned>(store->GetSetting().ColorSystem) < 7);
        // The cast folds both limits into one comparison, since a negative value turns into a very
        // large unsigned one: -1 becomes 4294967295.
        QVERIFY(static_cast<unsigned>(store->GetMeasureConditionSetting(MainWindow).Illuminant) < 21);
        // The next write makes a sound file again.
        QCOMPARE(store->SetSavePath(QStringLiteral("/x")) == APPLICATION_DATA_WRITE_FAILED, false);
        QCOMPARE(Load(ReadStoreTestFile(store->GetSettingFilePath()))->GetReadStatus(), 0);
    }
    // Without a keyring the password stays in memory only, is reported, and
    // never reaches the file; an older file's clear password is not erased
    // from it before the keyring can take it.
    void keyringUnavailable()
    {
        SettingFile fixture;
        fixture.Printers[0].Password = PASSWORD;
        // Version 9 is an older layout, and this file carries the password as readable text.
        const QByteArray older = fixture.Build(9);
        CApplicationData probe;
        QVERIFY(WriteStoreTestFile(probe.GetSettingFilePath(), older));
        auto store = std::make_unique<CApplicationData>();
        QCOMPARE(store->Initialize(), 0);
        QCOMPARE(store->GetCredentialStatus(), APPLICATION_DATA_PASSWORD_NOT_KEPT);
        QCOMPARE(store->GetAdjustDensitySaveSetting().Printers[0].Password, PASSWORD);
        // Loading must leave the older file alone, because at this point it is the only lasting
        // copy of the password.
        QCOMPARE(ReadStoreTestFile(store->GetSettingFilePath()), older);

        tAdjustDensitySaveSetting a = store->GetAdjustDensitySaveSetting();
        a.Printers[0].Password = QStringLiteral("Pa-new");
        // The file was written: the keyring does not turn that into a failure.
        QCOMPARE(store->SetAdjustDensitySaveSetting(a), 0);
        QCOMPARE(store->GetCredentialStatus(), APPLICATION_DATA_PASSWORD_NOT_KEPT);
        QCOMPARE(store->GetAdjustDensitySaveSetting().Printers[0].Password, QStringLiteral("Pa-new"));
        const QByteArray bytes = ReadStoreTestFile(store->GetSettingFilePath());
        // The older file began with 9, so a 10 here shows that the save replaced it.
        QCOMPARE(bytes.at(0), '\x0a'); // the file itself was written
        QVERIFY(!ContainsPassword(bytes, QStringLiteral("Pa-new")));
        QVERIFY(!ContainsPassword(bytes, PASSWORD));
        QCOMPARE(store->Finalize(), 0);
        // The user is told once per run.
        QVERIFY(store->TakeCredentialReport());
        QVERIFY(!store->TakeCredentialReport());
    }

    // Without a keyring and without a printer password nothing is at stake:
    // every save answers 0 and nothing is to be reported.
    void noKeyringWithoutPasswords_data()
    {
        QTest::addColumn<int>("folders");
        QTest::newRow("nothing registered") << 0;
        QTest::newRow("folders only") << 2;
    }

    // Runs without a keyring like the test above, but with no password there is nothing to keep,
    // so the status must stay 0 after both the save and Finalize().
    void noKeyringWithoutPasswords()
    {
        QFETCH(int, folders);
        auto store = std::make_unique<CApplicationData>();
        QCOMPARE(store->Initialize(), 0);
        tAdjustDensitySaveSetting a = store->GetAdjustDensitySaveSetting();
        a.FolderCount = folders;
        for (int i = 0; i < folders; ++i)
            a.Folders[i] = QStringLiteral("/out/%1").arg(i);
        QCOMPARE(store->SetAdjustDensitySaveSetting(a), 0);
        QCOMPARE(store->Finalize(), 0);
        QCOMPARE(store->GetCredentialStatus(), 0);
        QVERIFY(!store->TakeCredentialReport());
        // Loading the file again shows that the 0 returned above stands for a real save, with the
        // folder count in it.
        auto reread = Load(ReadStoreTestFile(store->GetSettingFilePath()));
        QCOMPARE(reread->GetAdjustDensitySaveSetting().FolderCount, folders);
    }
};

// Runs the slots with a QCoreApplication, so no display is needed. The moc file has to be included
// below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestApplicationData)
#include "tst_applicationdata.moc"
