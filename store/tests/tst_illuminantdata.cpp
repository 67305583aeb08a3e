/*
 * Runs a CIlluminantData store against real files in a test home folder and checks four things:
 * the bytes it writes, the records it reads back, the names it accepts and how it copes with
 * damaged input. Record and Fill put data in through the store itself, while AppendRecord builds
 * file bytes by hand, so that reader and writer are each held to a layout they did not produce.
 * Tests of the reader put a file in place first and only then call Reopen. The store's file path
 * is the state shared by the tests, so the home is cleared before each run.
 */
#include "CIlluminantData.h"
#include "StoreFile.h"
#include "StoreTestUtil.h"

#include <QFileInfo>
#include <QtTest>

#include <memory>

namespace {

// Builds a complete record whose wavelength range fits its spectrum: (780 - 300) / 5 + 1 = 97
// values. The values rise from 0.5 in steps of 0.01, so a shifted or swapped value shows up in a
// comparison.
tIlluminantData Record(const QString& name, const QString& date = QStringLiteral("20260102030405"))
{
    tIlluminantData record;
    record.Name = name;
    record.Date = date;
    record.Device = 2;
    record.StartWavelength = 300;
    record.Pitch = 5;
    record.EndWavelength = 780;
    for (int i = 0; i < ILLUMINANT_SPECTRUM_COUNT; ++i)
        record.Spectrum[i] = 0.5f + 0.01f * i;
    return record;
}

// Stores the named illuminants and rebuilds the display list.
void Fill(CIlluminantData& store, const QStringList& names)
{
    // The array is handed to the store and not freed here, as in the other tests that call
    // SetIlluminantData. The trailing parentheses value-initialise the elements.
    auto* data = new tIlluminantData[names.size()]();
    for (int i = 0; i < names.size(); ++i)
        data[i] = Record(names[i]);
    QCOMPARE(store.SetIlluminantData(static_cast<unsigned>(names.size()), data), 0);
    // Setting the records does not stand in for this step: the tests that look at list slots or
    // rename through them need the display list rebuilt from the new records first.
    store.SetIlluminantDataList();
}

// Writes one record in the order the file uses: name, date, four 32-bit integers (device, start,
// pitch, end), the value count, then the values as doubles. Each value equals its index, so
// Spectrum[96] must read back as 96 if the reader is aligned. The count is free to differ from the
// 97 a record holds, which the damaged-file rows make use of.
void AppendRecord(StoreBytes& b, const QString& name, int pitch, int valueCount)
{
    b.str(name).str(QStringLiteral("20260102030405")).i32(1).i32(300).i32(pitch).i32(780);
    b.u32(static_cast<quint32>(valueCount));
    for (int i = 0; i < valueCount; ++i)
        b.f64(i);
}

// Reads the file through a fresh store, so whatever a test then finds came from disk and not from
// memory. The result of Initialize is dropped here; callers ask GetReadStatus instead.
std::unique_ptr<CIlluminantData> Reopen()
{
    auto store = std::make_unique<CIlluminantData>();
    store->Initialize();
    return store;
}

} // namespace

// Qt Test runs initTestCase once and init before every test function, and again before every data
// row. A slot ending in _data fills the table for the slot of the same name, which then runs once
// per row and fetches its columns by name.
class TestIlluminantData : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { InitStoreTestApplication(); }
    void init() { ClearStoreTestHome(); }

    void emptyWithoutFile()
    {
        CIlluminantData store;
        QCOMPARE(store.Initialize(), 0);
        // Starts at a value other than 0, so the check below proves that the call wrote the count.
        unsigned count = 9;
        tIlluminantData* data = nullptr;
        store.GetIlluminantData(&count, &data);
        QCOMPARE(count, 0u);
        QVERIFY(!data);
        for (const auto& slot : store.GetIlluminantDataList().List)
            QCOMPARE(slot.Index, -1);
        QCOMPARE(store.GetFileID(), 0);
        QCOMPARE(store.GetRegisterIlluminantData(0), nullptr);
    }

    // Pins the file layout: the expected bytes are put together field by field without the store's
    // writer, then compared with the whole file. A change to the order or width of a field fails
    // here even if reader and writer still agree with each other.
    void writerMatchesHandBuiltBytes()
    {
        StoreBytes expected;
        expected.i8(1).i8(0).i32(1);
        expected.str(QStringLiteral("Lamp")).str(QStringLiteral("20260102030405")).i32(2).i32(300).i32(5).i32(780);
        expected.u32(97);
        const tIlluminantData record = Record(QStringLiteral("Lamp"));
        // The spectrum is held as float but stored as double. Widening a float is exact, so the
        // bytes can be compared and the value read back equals the original.
        for (float v : record.Spectrum)
            expected.f64(v);

        CIlluminantData store;
        store.Initialize();
        auto* data = new tIlluminantData[1]();
        data[0] = record;
        QCOMPARE(store.SetIlluminantData(1, data), 0);
        QCOMPARE(ReadStoreTestFile(store.GetIlluminantDataFilePath()), expected.data());

        auto reread = Reopen();
        QCOMPARE(reread->GetReadStatus(), 0);
        tIlluminantData* read = reread->GetRegisterIlluminantData(0);
        QVERIFY(read);
        QCOMPARE(read->Name, QStringLiteral("Lamp"));
        QCOMPARE(read->Spectrum[96], record.Spectrum[96]);
        // The stored date is 14 digits, and the list shows it split up: 20260102030405 becomes
        // 2026/01/02 03:04:05. Reopen has already built the list, so no call to
        // SetIlluminantDataList is needed.
        QCOMPARE(reread->GetIlluminantDataList().List[0].Date, QStringLiteral("2026/01/02 03:04:05"));
        QCOMPARE(reread->GetIlluminantDataList().List[0].Device, 2);
    }

    void sixRecordsKeptListShowsFive()
    {
        {
            // The inner block destroys the writing store before the file is opened again, so the
            // sixth record can only come from disk. It is kept among the records although the
            // display list ends at index 4, with "e".
            CIlluminantData store;
            store.Initialize();
            Fill(store, {"a", "b", "c", "d", "e", "f"});
        }
        auto store = Reopen();
        unsigned count = 0;
        tIlluminantData* data = nullptr;
        store->GetIlluminantData(&count, &data);
        QCOMPARE(count, 6u);
        QCOMPARE(data[5].Name, QStringLiteral("f"));
        QCOMPARE(store->GetIlluminantDataList().List[4].Name, QStringLiteral("e"));
        QCOMPARE(store->GetIlluminantDataList().List[4].Index, 4);
    }

    // A date that does not parse shows as empty text instead of raw digits. The first record has
    // the wrong form, the second has the right length but an impossible month.
    void badDateShowsEmpty()
    {
        CIlluminantData store;
        auto* data = new tIlluminantData[2]();
        data[0] = Record("x", "2026-01-02");
        data[1] = Record("y", "20261302030405"); // month 13
        store.SetIlluminantData(2, data);
        store.SetIlluminantDataList();
        QVERIFY(store.GetIlluminantDataList().List[0].Date.isEmpty());
        QVERIFY(store.GetIlluminantDataList().List[1].Date.isEmpty());
    }

    void defaultNames_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("fileId");
        QTest::addColumn<QString>("newName");
        // The file id is the zero-based position of the first free default name, and the name made
        // from it carries id + 1. With 1 and 3 in use the id is 1, which gives UserIlluminant2.
        QTest::newRow("gap at 2") << QStringList{"UserIlluminant1", "UserIlluminant3"} << 1 << "UserIlluminant2";
        // A default name another bears in other letter case is taken too.
        QTest::newRow("lower case counts") << QStringList{"userilluminant1"} << 1 << "UserIlluminant2";
        // With no default name free the id is -1, and the same id + 1 rule yields UserIlluminant0.
        QTest::newRow("all five used")
            << QStringList{"UserIlluminant1", "UserIlluminant2", "UserIlluminant3", "UserIlluminant4", "UserIlluminant5"}
            << -1 << "UserIlluminant0";
    }

    void defaultNames()
    {
        QFETCH(QStringList, names);
        QFETCH(int, fileId);
        QFETCH(QString, newName);
        CIlluminantData store;
        Fill(store, names);
        QCOMPARE(store.GetFileID(), fileId);
        tIlluminantDataList::Data entry;
        tIlluminantData record;
        // An empty name asks for the default built from the file id; a given name, as in the
        // second call below, is used as it stands. The name goes into both the list entry and the
        // record passed in.
        QCOMPARE(store.AddIlluminantData(&entry, &record, QString(), store.GetFileID()), 0);
        QCOMPARE(entry.Name, newName);
        QCOMPARE(record.Name, newName);
        QCOMPARE(record.Pitch, 0); // nothing else touched
        store.AddIlluminantData(&entry, &record, QStringLiteral("Imported"), fileId);
        QCOMPARE(record.Name, QStringLiteral("Imported"));
    }

    void rename_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("wanted");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("result"); // the name handed back
        QTest::addColumn<QString>("listed"); // the slot's name afterwards
        // Another illuminant's name, in any letter case, is refused: nothing
        // else is stored in its place.
        QTest::newRow("clash ignores case") << QStringList{"UserIlluminant1", "Other"} << 1 << "USERILLUMINANT1"
                                            << int(ILLUMINANT_NAME_TAKEN) << "USERILLUMINANT1" << "Other";
        // A record's own name is left out of the clash check, so changing only its letter case is
        // allowed.
        QTest::newRow("own name kept") << QStringList{"Lamp", "Other"} << 0 << "lamp" << 0 << "lamp" << "lamp";
        QTest::newRow("another's name in small letters") << QStringList{"A1", "A1-1", "B"} << 2 << "a1"
                                                         << int(ILLUMINANT_NAME_TAKEN) << "a1" << "B";
        QTest::newRow("another's name with its free suffixes")
            << QStringList{"Lamp", "Other"} << 1 << "LAMP" << int(ILLUMINANT_NAME_TAKEN) << "LAMP" << "Other";
        QTest::newRow("all suffixes taken") << QStringList{"Lamp", "Lamp-1", "Lamp-2", "Lamp-3", "Lamp-4"} << 4
                                            << "Lamp" << int(ILLUMINANT_NAME_TAKEN) << "Lamp" << "Lamp-4";
        // The exports would label the values as the standard illuminant's.
        QTest::newRow("a standard illuminant") << QStringList{"Lamp", "Other"} << 1 << "D50"
                                               << int(ILLUMINANT_NAME_STANDARD) << "D50" << "Other";
        QTest::newRow("small letters and blanks") << QStringList{"Lamp", "Other"} << 1 << " f11 "
                                                  << int(ILLUMINANT_NAME_STANDARD) << " f11 " << "Other";
        // A reader takes a standard name with blanks inside for the standard.
        QTest::newRow("a blank inside, small letters") << QStringList{"Lamp", "Other"} << 1 << "d 50"
                                                       << int(ILLUMINANT_NAME_STANDARD) << "d 50" << "Other";
        QTest::newRow("a blank inside F11") << QStringList{"Lamp", "Other"} << 1 << "F 11"
                                            << int(ILLUMINANT_NAME_STANDARD) << "F 11" << "Other";
        QTest::newRow("a blank inside D65") << QStringList{"Lamp", "Other"} << 1 << "D 65"
                                            << int(ILLUMINANT_NAME_STANDARD) << "D 65" << "Other";
        // Blanks of other kinds count as well: without the tab and U+3000 this name reads TL84. A
        // refused name is handed back exactly as it was typed.
        QTest::newRow("a tab and an ideographic space") << QStringList{"Lamp", "Other"} << 1
                                                        << QString("T\tL") + QChar(0x3000) + "84"
                                                        << int(ILLUMINANT_NAME_STANDARD)
                                                        << QString("T\tL") + QChar(0x3000) + "84" << "Other";
        QTest::newRow("Auto") << QStringList{"Lamp", "Other"} << 1 << "Auto" << int(ILLUMINANT_NAME_STANDARD)
                              << "Auto" << "Other";
        QTest::newRow("a measuring condition") << QStringList{"Lamp", "Other"} << 1 << "M1"
                                               << int(ILLUMINANT_NAME_STANDARD) << "M1" << "Other";
        QTest::newRow("an illuminant of CxF3") << QStringList{"Lamp", "Other"} << 1 << "TL84"
                                               << int(ILLUMINANT_NAME_STANDARD) << "TL84" << "Other";
        // Only a whole name is matched against the standard ones, so a longer name that starts
        // with D50 is accepted.
        QTest::newRow("a standard name within a longer one") << QStringList{"Lamp", "Other"} << 1 << "D50 booth" << 0
                                                             << "D50 booth" << "D50 booth";
    }

    void rename()
    {
        QFETCH(QStringList, names);
        QFETCH(int, index);
        QFETCH(QString, wanted);
        QFETCH(int, code);
        QFETCH(QString, result);
        QFETCH(QString, listed);
        CIlluminantData store;
        Fill(store, names);
        // EditIlluminantData may write to the name it is given, so it gets a copy and the wanted
        // text stays as it was.
        QString name = wanted;
        QCOMPARE(store.EditIlluminantData(name, index), code);
        QCOMPARE(name, result);
        QCOMPARE(store.GetIlluminantDataList().List[index].Name, listed);
        // Renaming changes the list slot alone. The registered record keeps its old name even when
        // the new one is accepted.
        QCOMPARE(store.GetRegisterIlluminantData(index)->Name, names[index]); // record untouched
    }

    void namesOfImports_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("result");
        QTest::newRow("a new name") << "Booth" << 0 << "Booth";
        // A refused import leaves both names empty, unlike a refused rename, which hands the
        // wanted name back.
        QTest::newRow("another's name in other case") << "office" << int(ILLUMINANT_NAME_TAKEN) << QString();
        QTest::newRow("a standard name with a blank inside") << "d 65" << int(ILLUMINANT_NAME_STANDARD) << QString();
        QTest::newRow("a standard illuminant") << "D65" << int(ILLUMINANT_NAME_STANDARD) << QString();
        QTest::newRow("A in small letters") << "a" << int(ILLUMINANT_NAME_STANDARD) << QString();
        QTest::newRow("a measuring condition") << "UVCUT" << int(ILLUMINANT_NAME_STANDARD) << QString();
        QTest::newRow("a standard name within a longer one") << "D65 lamp" << 0 << "D65 lamp";
        QTest::newRow("no name: the default") << "" << 0 << "UserIlluminant1";
    }

    // A file's name names the illuminant taken from it.
    void namesOfImports()
    {
        QFETCH(QString, name);
        QFETCH(int, code);
        QFETCH(QString, result);
        CIlluminantData store;
        Fill(store, {"Office"});
        tIlluminantDataList::Data entry;
        tIlluminantData record;
        QCOMPARE(store.AddIlluminantData(&entry, &record, name, store.GetFileID()), code);
        QCOMPARE(entry.Name, result);
        QCOMPARE(record.Name, result);
    }

    void renameUnlisted()
    {
        CIlluminantData store;
        Fill(store, {"a", "b"});
        QString name = QStringLiteral("c");
        // Index 3 lies past the two records held and -1 before the first, and both are refused.
        // The free slot 2 must stay empty afterwards.
        QCOMPARE(store.EditIlluminantData(name, 3), ILLUMINANT_DATA_NOT_LISTED);
        QCOMPARE(store.EditIlluminantData(name, -1), ILLUMINANT_DATA_NOT_LISTED);
        QVERIFY(store.GetIlluminantDataList().List[2].Name.isEmpty());

        Fill(store, {"a", "b", "c", "d", "e", "f"});
        name = QStringLiteral("z");
        // Index 5 is different from the refused ones above: a sixth record exists but has no slot
        // among the five shown, so the call succeeds without effect.
        QCOMPARE(store.EditIlluminantData(name, 5), 0); // sixth: not shown, nothing changes
        for (const auto& slot : store.GetIlluminantDataList().List)
            QVERIFY(slot.Name != QStringLiteral("z"));
    }

    void failedWrite()
    {
        CIlluminantData store;
        // Opening a folder for writing fails on every platform, which forces the error without
        // touching permissions. The record must still be in memory after the failed write.
        QDir().mkpath(store.GetIlluminantDataFilePath()); // a folder in the file's place
        auto* data = new tIlluminantData[1]();
        data[0] = Record("kept");
        QCOMPARE(store.SetIlluminantData(1, data), ILLUMINANT_DATA_WRITE_FAILED);
        QCOMPARE(store.GetRegisterIlluminantData(0)->Name, QStringLiteral("kept"));
    }

    // An integer division by a zero pitch would normally end the whole test program, so reaching
    // the checks is already part of the result.
    void zeroPitchNeverDivides()
    {
        CIlluminantData store;
        auto* data = new tIlluminantData[1]();
        data[0] = Record("flat");
        data[0].Pitch = 0;
        QCOMPARE(store.SetIlluminantData(1, data), 0);
        // All values are kept on disk rather than divided by the zero step.
        QCOMPARE(ReadStoreTestFile(store.GetIlluminantDataFilePath()).size(),
                 2 + 4 + 4 + 8 + 4 + 28 + 16 + 4 + 97 * 8);
    }

    // A record with a zero wavelength step keeps its slot, so that the
    // records after it stay where measuring conditions expect them; its
    // spectrum is marked unusable where a step is needed.
    void zeroPitchKeepsItsSlot()
    {
        StoreBytes file;
        file.i8(1).i8(0).i32(3);
        AppendRecord(file, "first", 5, 97);
        AppendRecord(file, "zero", 0, 97);
        AppendRecord(file, "good", 5, 97);
        CIlluminantData probe;
        QVERIFY(WriteStoreTestFile(probe.GetIlluminantDataFilePath(), file.data()));

        auto store = Reopen();
        QCOMPARE(store->GetReadStatus(), 0);
        const tIlluminantDataList& list = store->GetIlluminantDataList();
        QCOMPARE(list.List[1].Name, QStringLiteral("zero"));
        QCOMPARE(list.List[2].Name, QStringLiteral("good"));
        QCOMPARE(list.List[2].Index, 2);
        QVERIFY(IsIlluminantSpectrumUsable(*store->GetRegisterIlluminantData(0)));
        QVERIFY(!IsIlluminantSpectrumUsable(*store->GetRegisterIlluminantData(1)));
        QVERIFY(IsIlluminantSpectrumUsable(*store->GetRegisterIlluminantData(2)));

        // Written back, the record keeps all its values.
        unsigned count = 0;
        tIlluminantData* data = nullptr;
        store->GetIlluminantData(&count, &data);
        // The store gets a separate array, not the pointer it just handed out. The values 0 to 96
        // are exact in both float and double, so the file written back can be compared byte for
        // byte.
        auto* copy = new tIlluminantData[count]();
        std::copy(data, data + count, copy);
        QCOMPARE(store->SetIlluminantData(count, copy), 0);
        QCOMPARE(ReadStoreTestFile(store->GetIlluminantDataFilePath()), file.data());
    }

    // Records take about fifteen times more room in memory than their
    // smallest form on disk: what a file may take in memory is bounded.
    void memoryBound_data()
    {
        QTest::addColumn<int>("records");
        QTest::addColumn<bool>("damaged");
        // The two rows lie on either side of the limit. 1000 records make a file of 6 + 28 * 1000
        // = 28006 bytes and are all kept; 45000 make 1260006 bytes and are cut short, which the
        // read status reports as damage.
        QTest::newRow("1000 records without values") << 1000 << false;
        QTest::newRow("45000 records without values") << 45000 << true;
    }

    void memoryBound()
    {
        QFETCH(int, records);
        QFETCH(bool, damaged);
        StoreBytes file;
        file.i8(1).i8(0).i32(records);
        for (int i = 0; i < records; ++i)
            file.str(QString("")).str(QString("")).i32(1).i32(300).i32(5).i32(780).u32(0); // 28 bytes
        CIlluminantData probe;
        QVERIFY(WriteStoreTestFile(probe.GetIlluminantDataFilePath(), file.data()));

        auto store = Reopen();
        QCOMPARE(store->GetReadStatus(), damaged ? ILLUMINANT_DATA_DAMAGED : 0);
        unsigned count = 0;
        tIlluminantData* data = nullptr;
        store->GetIlluminantData(&count, &data);
        // The same bound the reader is held to: a fixed floor for small files, otherwise a
        // multiple of the file's size. The products are taken in 64 bits so that they cannot
        // overflow.
        const qint64 budget = std::max(STORE_MEMORY_FLOOR, STORE_MEMORY_FACTOR * file.data().size());
        QVERIFY(qint64(count) * qint64(sizeof(tIlluminantData)) <= budget);
        if (damaged)
            QVERIFY(count > 0 && count < unsigned(records));
        else
            QCOMPARE(count, unsigned(records));
    }

    void damagedFiles_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("names"); // records kept, in order

        // The first record claims and carries 200 values where 97 fit. The reader must step over
        // the other 103 to find "next", so both records are kept.
        StoreBytes longList;
        longList.i8(1).i8(0).i32(2);
        AppendRecord(longList, "long", 5, 200);
        AppendRecord(longList, "next", 5, 97);
        QTest::newRow("200 values") << longList.data() << QStringList{"long", "next"};

        // The count claims over two thousand million records but only one follows. Reading has to
        // end with the data, and the record that was read is kept.
        StoreBytes huge;
        huge.i8(1).i8(0).i32(0x7fffffff);
        AppendRecord(huge, "only", 5, 97);
        QTest::newRow("count huge") << huge.data() << QStringList{"only"};

        StoreBytes negative;
        negative.i8(1).i8(0).i32(-5);
        AppendRecord(negative, "lost", 5, 97);
        QTest::newRow("count negative") << negative.data() << QStringList{};

        // A record that claims 0xffffffff values and carries one is dropped as a whole.
        StoreBytes hugeValues;
        hugeValues.i8(1).i8(0).i32(1).str("v").str("d").i32(1).i32(300).i32(5).i32(780).u32(0xffffffffu).f64(1);
        QTest::newRow("value count huge") << hugeValues.data() << QStringList{};

        StoreBytes cut;
        cut.i8(1).i8(0).i32(2);
        AppendRecord(cut, "whole", 5, 97);
        AppendRecord(cut, "cut", 5, 97);
        // Taking 100 bytes off the end removes the last twelve values and half of another, so the
        // second record is incomplete and only the first is kept.
        QTest::newRow("ends inside a record") << cut.data().left(cut.data().size() - 100) << QStringList{"whole"};
        QTest::newRow("one byte") << QByteArray(1, '\1') << QStringList{};
    }

    void damagedFiles()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, names);
        CIlluminantData probe;
        QVERIFY(WriteStoreTestFile(probe.GetIlluminantDataFilePath(), file));

        auto store = Reopen();
        QCOMPARE(store->GetReadStatus(), ILLUMINANT_DATA_DAMAGED);
        // The damaged file survives byte for byte under the added suffix, so nothing is lost when
        // the store later writes its own file.
        QCOMPARE(ReadStoreTestFile(store->GetIlluminantDataFilePath() + ".damaged"), file);
        unsigned count = 0;
        tIlluminantData* data = nullptr;
        store->GetIlluminantData(&count, &data);
        QStringList read;
        for (unsigned i = 0; i < count; ++i)
            read << data[i].Name;
        QCOMPARE(read, names);
        // The test for an empty list must come first: with a count of 0, count - 1 would wrap
        // round to the largest unsigned number.
        if (!names.isEmpty() && names.last() != QStringLiteral("only"))
            QCOMPARE(data[count - 1].Spectrum[96], 96.0f); // the stream stayed aligned
    }
};

// The tests need no window system, so a QCoreApplication is enough. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestIlluminantData)
#include "tst_illuminantdata.moc"
