/*
 * Tests the diagnosis store, which keeps history records, standard values, instrument information
 * and tolerance settings in one binary file. Helper functions build such files value by value, so
 * the reader and the writer are held against a layout spelled out here and not just against one
 * another. Round-trip tests save through one store object, let it go out of scope and read through
 * a second one from Reopen; the damage cases plant a built file and check how much of it survives.
 */
#include "CDiagnoseData.h"
#include "StoreFile.h"
#include "StoreTestUtil.h"

#include <QFileInfo>
#include <QtTest>

#include <memory>

namespace {

// One tile entry as the file holds it; the list lengths can be changed to
// build damaged files.
void AppendTile(StoreBytes& b, int tile, int labCount = 3, int spectrumCount = 36)
{
    // Each list carries its own length. With labCount 4 the first list is one value longer, and a
    // reader that assumed three would take everything after it from the wrong place.
    b.i32(tile);
    b.floatsN(labCount, 50.0 + tile); // measured L*a*b*
    b.floatsN(3, 51.0);               // standard L*a*b*
    b.floatsN(5, 0.5);                // differences
    b.floatsN(5, 2.0);                // tolerances
    b.floatsN(5, 1.0);                // judgements
    b.floatsN(5, 2.0);                // enabled states
    b.floatsN(spectrumCount, 0.25);   // measured spectrum
    b.floatsN(36, 0.75);              // standard spectrum
}

// Standard part, information and tolerances after the history.
void AppendTail(StoreBytes& b, const QString& serial = QStringLiteral("SN000042"))
{
    // One standard entry of 36 values plus L*a*b* comes first, then the information with device 0,
    // then the tolerances. The last line reads as one setting with state 2, formula 3 and one
    // entry, tile 7 with tolerance 1.5, the values historyMatchesHandBuiltBytes gives its item.
    b.i32(1);
    b.floatsN(36, 0.5).floats({95.0, -0.5, 2.0});
    b.i32(0).str(serial).str(QStringLiteral("2026/01/02 03:04"));
    b.i32(1).i32(2).i32(3).i32(1).i32(7).f64(1.5);
}

QByteArray HistoryFile(qint32 historyCount, qint32 tileCount, int tilesWritten, int labCount = 3)
{
    StoreBytes b;
    // tileCount is what the record claims and tilesWritten is what really follows; making them
    // differ is how the damage rows get their broken files. The history count is free in the same
    // way, while exactly one record is written.
    b.i8(1).i8(0).i32(historyCount);
    b.i32(0).str(QStringLiteral("SN000042")).str(QStringLiteral("2026/01/02 03:04:05")).i32(1).i32(1).i32(tileCount);
    // Tile numbers wrap, so a fifteenth tile is numbered 0 and only the count is out of range, not
    // the number.
    for (int t = 0; t < tilesWritten; ++t)
        AppendTile(b, t % 14, labCount);
    AppendTail(b);
    return b.data();
}

// `count` history records without tiles (24 bytes each in the file, a whole
// record of 14 tiles each in memory), then the usual tail.
QByteArray EmptyHistoryFile(qint32 count)
{
    StoreBytes b;
    b.i8(1).i8(0).i32(count);
    for (qint32 i = 0; i < count; ++i)
        b.i32(0).str(QString("")).str(QString("")).i32(1).i32(1).i32(0);
    AppendTail(b);
    return b.data();
}

std::unique_ptr<CDiagnoseData> Reopen()
{
    // The outcome is left to GetReadStatus, because the damage tests expect a bad status and still
    // need the object.
    auto store = std::make_unique<CDiagnoseData>();
    store->Initialize();
    return store;
}

} // namespace

class TestDiagnoseData : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { InitStoreTestApplication(); }
    void init() { ClearStoreTestHome(); }

    void emptyWithoutFile()
    {
        CDiagnoseData store;
        QCOMPARE(store.Initialize(), 0);
        // Starts at a value that is not the expected one, so a getter that leaves it alone is
        // noticed.
        unsigned count = 99;
        tToleranceSetting* items = nullptr;
        store.GetToleranceData(&count, &items);
        QCOMPARE(count, 0u);
        tVerificationHistoryData* history = nullptr;
        store.GetVerificationHistoryData(&count, &history);
        QCOMPARE(count, 0u);
        tInstrumentStandardData* standard = nullptr;
        store.GetStandardData(&count, &standard);
        QCOMPARE(count, 0u);
        QCOMPARE(store.GetInstrumentStandardInfo().Device, 0);
        QVERIFY(store.GetInstrumentStandardInfo().Serial.isEmpty());
        QCOMPARE(store.GetReadStatus(), 0);
        QVERIFY(!QFileInfo::exists(store.GetDiagnoseDataFilePath()));
    }

    void tolerancesRoundTripExactly()
    {
        tToleranceSetting items[5];
        for (int r = 0; r < 5; ++r) {
            items[r].State = r % 2 ? 0 : 2;
            items[r].Formula = r;
            items[r].Count = 14;
            for (int e = 0; e < 14; ++e)
                items[r].Entries[e] = {e, 0.1f * (r + 1) + 0.01f * e};
        }
        {
            CDiagnoseData store;
            store.Initialize();
            QCOMPARE(store.SetToleranceData(5, items), 0);
        }
        auto store = Reopen();
        QCOMPARE(store->GetReadStatus(), 0);
        unsigned count = 0;
        tToleranceSetting* read = nullptr;
        store->GetToleranceData(&count, &read);
        QCOMPARE(count, 5u);
        for (int r = 0; r < 5; ++r) {
            QCOMPARE(read[r].State, items[r].State);
            QCOMPARE(read[r].Formula, r);
            QCOMPARE(read[r].Count, 14);
            for (int e = 0; e < 14; ++e) {
                QCOMPARE(read[r].Entries[e].Tile, e);
                QCOMPARE(read[r].Entries[e].Tolerance, items[r].Entries[e].Tolerance); // exact
            }
        }
    }

    // The writer's bytes equal a file built by hand from the layout, and the
    // hand-built file reads back into the same records.
    void historyMatchesHandBuiltBytes()
    {
        const QByteArray expected = HistoryFile(1, 14, 14);
        auto* history = new tVerificationHistoryData[1]();
        history[0].Device = 0;
        history[0].Serial = QStringLiteral("SN000042");
        history[0].Date = QStringLiteral("2026/01/02 03:04:05");
        history[0].Judgement = 1;
        history[0].MeasureCondition = 1;
        history[0].TileCount = 14;
        for (int t = 0; t < 14; ++t) {
            tInstrumentMeasurementResult& tile = history[0].Tiles[t];
            tile.Tile = t;
            // Tile 13 gets 50 + 13 = 63.0, the value read back at the end of the test.
            std::fill_n(tile.MeasuredLab, 3, 50.0f + t);
            std::fill_n(tile.StandardLab, 3, 51.0f);
            std::fill_n(tile.Difference, 5, 0.5f);
            std::fill_n(tile.Tolerance, 5, 2.0f);
            // Integers in memory, yet the hand-built file has them as the floating-point values
            // 1.0 and 2.0 in lists of five.
            std::fill_n(tile.Judgement, 5, 1);
            std::fill_n(tile.Enabled, 5, 2);
            std::fill_n(tile.MeasuredSpectrum, 36, 0.25f);
            std::fill_n(tile.StandardSpectrum, 36, 0.75f);
        }
        tInstrumentStandardData standard;
        std::fill_n(standard.Spectrum, 36, 0.5f);
        standard.Lab[0] = 95.0f;
        standard.Lab[1] = -0.5f;
        standard.Lab[2] = 2.0f;
        tToleranceSetting item;
        item.State = 2;
        item.Formula = 3;
        item.Count = 1;
        item.Entries[0] = {7, 1.5f};
        {
            CDiagnoseData store;
            store.Initialize();
            // The parts are set in another order than they have in the file, where the history
            // comes first; the byte comparison below therefore also shows that the layout does not
            // depend on the order of calls.
            QCOMPARE(store.SetStandardData(1, &standard), 0);
            QCOMPARE(store.SetInstrumentStandardInfo({0, QStringLiteral("SN000042"), QStringLiteral("2026/01/02 03:04")}), 0);
            QCOMPARE(store.SetToleranceData(1, &item), 0);
            QCOMPARE(store.SetVerificationHistoryData(1, history), 0);
            QCOMPARE(ReadStoreTestFile(store.GetDiagnoseDataFilePath()), expected);
        }
        auto store = Reopen();
        unsigned count = 0;
        tVerificationHistoryData* read = nullptr;
        store->GetVerificationHistoryData(&count, &read);
        QCOMPARE(count, 1u);
        QCOMPARE(read[0].TileCount, 14);
        QCOMPARE(read[0].Tiles[13].Judgement[4], 1);
        QCOMPARE(read[0].Tiles[13].Enabled[0], 2);
        QCOMPARE(read[0].Tiles[13].MeasuredLab[0], 63.0f);
        QCOMPARE(store->GetInstrumentStandardInfo().Date, QStringLiteral("2026/01/02 03:04"));
    }

    void setStandardKeepsOtherParts()
    {
        tToleranceSetting item;
        item.State = 2;
        item.Count = 14;
        auto* history = new tVerificationHistoryData[2]();
        history[1].Serial = QStringLiteral("second");
        {
            CDiagnoseData store;
            store.Initialize();
            store.SetToleranceData(1, &item);
            store.SetVerificationHistoryData(2, history);
            // Only the last of the 14 entries is marked, which shows that the array is saved to
            // its end. Being set last, it also has to leave the tolerances and both history
            // records in place.
            tInstrumentStandardData values[14];
            values[13].Lab[0] = 3.5f;
            QCOMPARE(store.SetStandardData(14, values), 0);
        }
        auto store = Reopen();
        unsigned count = 0;
        tToleranceSetting* items = nullptr;
        store->GetToleranceData(&count, &items);
        QCOMPARE(count, 1u);
        tVerificationHistoryData* read = nullptr;
        store->GetVerificationHistoryData(&count, &read);
        QCOMPARE(count, 2u);
        QCOMPARE(read[1].Serial, QStringLiteral("second"));
        tInstrumentStandardData* standard = nullptr;
        store->GetStandardData(&count, &standard);
        QCOMPARE(count, 14u);
        QCOMPARE(standard[13].Lab[0], 3.5f);
    }

    void failedWriteKeepsOldFileAndReports()
    {
        CDiagnoseData store;
        store.Initialize();
        tInstrumentStandardInfo info{0, QStringLiteral("first"), QString()};
        QCOMPARE(store.SetInstrumentStandardInfo(info), 0);
        const QByteArray before = ReadStoreTestFile(store.GetDiagnoseDataFilePath());

        // A folder where the temporary file would go cannot take it.
        const QString home = StoreTestHome();
        QFile::setPermissions(home, QFile::ReadOwner | QFile::ExeOwner);
        // Permissions alone do not tell, since root may write regardless; a probe file is really
        // opened to find out and then removed again.
        const bool canStillWrite = QFileInfo(home).isWritable() && QFile(home + "/probe").open(QIODevice::WriteOnly);
        QFile::remove(home + "/probe");
        if (canStillWrite) {
            // Running as root: make the file itself a folder instead.
            QFile::setPermissions(home, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            QFile::remove(store.GetDiagnoseDataFilePath());
            QDir().mkpath(store.GetDiagnoseDataFilePath());
        }
        info.Serial = QStringLiteral("second");
        QCOMPARE(store.SetInstrumentStandardInfo(info), DIAGNOSE_DATA_WRITE_FAILED);
        QCOMPARE(store.GetInstrumentStandardInfo().Serial, QStringLiteral("second")); // kept in memory
        QFile::setPermissions(home, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // In the other branch the old file was replaced by a folder, so there are no bytes to
        // compare.
        if (!canStillWrite)
            QCOMPARE(ReadStoreTestFile(store.GetDiagnoseDataFilePath()), before);
    }

    void damagedFiles_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("aligned");      // the fields after the damage still read
        QTest::addColumn<unsigned>("history");  // records kept
        QTest::addColumn<int>("tiles");         // tiles of the first record

        // The extra tile has to be read and dropped: 14 stay, and the parts behind it still start
        // at the right byte.
        QTest::newRow("tile count 15, 15 tiles written") << HistoryFile(1, 15, 15) << true << 1u << 14;
        // A record the file ends inside is not kept.
        QTest::newRow("tile count huge") << HistoryFile(1, 0x7fffffff, 14) << false << 0u << 0;
        QTest::newRow("tile count negative") << HistoryFile(1, -3, 0) << true << 1u << 0;
        QTest::newRow("L*a*b* list of 4") << HistoryFile(1, 14, 14, 4) << true << 1u << 14;
        // The first 80 bytes end just before the tile count: 6 for the version bytes and the
        // history count, 4 for the device, 20 and 42 for the two strings, 8 for the two integers
        // after them. The appended numbers are then tile count 1, tile 0 and a list length close
        // to 2^32.
        QTest::newRow("L*a*b* list huge")
            << HistoryFile(1, 1, 0).left(80).append(StoreBytes().i32(1).i32(0).u32(0xfffffff0u).data()) << false << 0u
            << 0;
        QTest::newRow("history count huge") << HistoryFile(0x7fffffff, 14, 14) << false << 1u << 14;
        // The count of -1 is read as zero records, but one stands in the file all the same, so its
        // bytes are taken for the parts that come after the history.
        QTest::newRow("history count negative") << HistoryFile(-1, 14, 0) << false << 0u << 0;
        QTest::newRow("ends inside a tile") << HistoryFile(1, 14, 14).left(900) << false << 0u << 0;
        QTest::newRow("only the version bytes") << StoreBytes().i8(1).i8(0).data() << false << 0u << 0;
        QTest::newRow("empty file") << QByteArray() << false << 0u << 0;
        // Sound in form but far larger in memory than on disk: the records
        // beyond the file's memory budget are dropped, and the parts after
        // them still read.
        QTest::newRow("4000 records without tiles") << EmptyHistoryFile(4000) << true << 1u << 0;

        // No history and no standard entries, then the information, then two tolerance settings.
        // The first claims 20 entries and really has them, six more than fit; the second is read
        // correctly only if those six are passed over. Its entries are 100 + e, so entry 13 must
        // be 113.
        StoreBytes tolerance;
        tolerance.i8(1).i8(0).i32(0).i32(0).i32(0).str("x").str("y").i32(2);
        tolerance.i32(2).i32(0).i32(20);
        for (int e = 0; e < 20; ++e)
            tolerance.i32(e).f64(e);
        tolerance.i32(2).i32(1).i32(14);
        for (int e = 0; e < 14; ++e)
            tolerance.i32(e).f64(100 + e);
        QTest::newRow("tolerance entry count 20") << tolerance.data() << true << 0u << 0;
    }

    void damagedFiles()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, aligned);
        QFETCH(unsigned, history);
        QFETCH(int, tiles);
        CDiagnoseData probe;
        QVERIFY(WriteStoreTestFile(probe.GetDiagnoseDataFilePath(), file));

        auto store = Reopen();
        QCOMPARE(store->GetReadStatus(), DIAGNOSE_DATA_DAMAGED);
        QCOMPARE(ReadStoreTestFile(store->GetDiagnoseDataFilePath() + ".damaged"), file);
        unsigned count = 0;
        tVerificationHistoryData* records = nullptr;
        store->GetVerificationHistoryData(&count, &records);
        // At least, not exactly, for rows that keep records: their bytes can yield further ones,
        // as with the 4000 empty records or the huge count.
        if (history == 0)
            QCOMPARE(count, 0u); // a record the file ends inside is not kept
        else
            QVERIFY(count >= history);
        // The allowance grows with the file but has a floor, which is all that an empty file gets.
        const qint64 budget = std::max(STORE_MEMORY_FLOOR, STORE_MEMORY_FACTOR * file.size());
        QVERIFY(qint64(count) * qint64(sizeof(tVerificationHistoryData)) <= budget);
        if (count > 0)
            QCOMPARE(records[0].TileCount, tiles);
        for (unsigned i = 0; i < count; ++i)
            QVERIFY(records[i].TileCount >= 0 && records[i].TileCount <= DIAGNOSE_TILE_COUNT);
        tToleranceSetting* items = nullptr;
        store->GetToleranceData(&count, &items);
        for (unsigned i = 0; i < count; ++i)
            QVERIFY(items[i].Count >= 0 && items[i].Count <= DIAGNOSE_TILE_COUNT);
        // The row has its own tail, without the usual serial number or tolerance 1.5, and so needs
        // its own checks.
        if (aligned && QTest::currentDataTag() == QByteArray("tolerance entry count 20")) {
            QCOMPARE(count, 2u);
            QCOMPARE(items[1].Formula, 1);
            QCOMPARE(items[1].Entries[13].Tolerance, 113.0f);
        } else if (aligned) {
            QCOMPARE(store->GetInstrumentStandardInfo().Serial, QStringLiteral("SN000042"));
            QCOMPARE(count, 1u);
            QCOMPARE(items[0].Entries[0].Tolerance, 1.5f);
        }
        // The store stays usable and writes a sound file again.
        QCOMPARE(store->SetInstrumentStandardInfo({0, QStringLiteral("new"), QString()}), 0);
        QCOMPARE(Reopen()->GetReadStatus(), 0);
    }
};

QTEST_GUILESS_MAIN(TestDiagnoseData)
#include "tst_diagnosedata.moc"
