// liblxAPI's records: the public layout as C and C++ see it, the byte-order conversion of the factory
// records, the BCD helpers, and the local properties and result pool.
#include <QtTest>

#include "LxRecords.h"
#include "LxResultPool.h"
#include "lxAPI.h"

#include <cstring>
#include <memory>

// C linkage keeps the names unmangled, so that C and C++ refer to the same symbols. Entries carry
// no names: entry i belongs to row i of the data function below, and both must keep the same
// order.
extern "C" const size_t lxapi_c_layout[];
extern "C" const size_t lxapi_c_layout_count;

// Qt Test passes the columns through its meta-type system, which has to know size_t before
// addColumn and QFETCH can use it.
Q_DECLARE_METATYPE(size_t)

class TestLxapiRecords : public QObject {
    Q_OBJECT

private slots:
    void layoutIsTheSameInCAndCxx_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<size_t>("cxx");
        QTest::addColumn<size_t>("expected");
        int i = 0;
        // Each call takes the next index, so a row inserted in the middle needs its table entry at
        // the same place.
        auto row = [&](const char* name, size_t cxx, size_t expected) {
            QTest::newRow(name) << i++ << cxx << expected;
        };
        // Six fields of four bytes, from the year to the second.
        row("tLX_DEVDATETIME", sizeof(tLX_DEVDATETIME), 24);
        row("tLX_DEVID", sizeof(tLX_DEVID), 88);
        row("tLX_DEVID byte 12", offsetof(tLX_DEVID, byte12), 4);
        row("tLX_DEVID serial", offsetof(tLX_DEVID, serialNumber), 8);
        row("tLX_DEVID versions", offsetof(tLX_DEVID, version), 12);
        row("tLX_DEVID value 16", offsetof(tLX_DEVID, value16), 60);
        row("tLX_DEVID value 18", offsetof(tLX_DEVID, value18), 64);
        row("tLX_DEVID value 19", offsetof(tLX_DEVID, value19), 68);
        row("tLX_DEVID model", offsetof(tLX_DEVID, modelNumber), 84);
        row("tLX_SDK_VERSION", sizeof(tLX_SDK_VERSION), 48);
        row("tLX_KEYINFO", sizeof(tLX_KEYINFO), 20);
        row("tER_LIST", sizeof(tER_LIST), 44);
        row("tER_LIST count", offsetof(tER_LIST, count), 40);
        row("tLX_MEASDATA", sizeof(tLX_MEASDATA), 1684);
        row("tLX_EvxyDATA", sizeof(tLX_EvxyDATA), 12);
        row("tLX_RANK", sizeof(tLX_RANK), 24);
        row("tLX_RANK name", offsetof(tLX_RANK, name), 4);
        row("tLX_RANK number", offsetof(tLX_RANK, number), 20);
        row("tLX_RANK_DATA", sizeof(tLX_RANK_DATA), 216);
        row("tLX_RANK_DATA name", offsetof(tLX_RANK_DATA, name), 4);
        // Ten corners of two floats take 80 bytes: xy runs from 48 to 127, tduv from 128 to 207,
        // and the two closing words end the record at 216.
        row("tLX_RANK_DATA xy", offsetof(tLX_RANK_DATA, xy), 48);
        row("tLX_RANK_DATA tduv", offsetof(tLX_RANK_DATA, tduv), 128);
        row("tLX_RANK_DATA count", offsetof(tLX_RANK_DATA, pointCount), 208);
        row("tLX_RANK_DATA enabled", offsetof(tLX_RANK_DATA, enabled), 212);
        row("tLX_TARGET_DATA", sizeof(tLX_TARGET_DATA), 1724);
        // 421 floats fill bytes 0 to 1683. The date of 24 bytes follows and ends at 1708, where
        // the name begins.
        row("tLX_TARGET_DATA date", offsetof(tLX_TARGET_DATA, date), 1684);
        row("tLX_TARGET_DATA name", offsetof(tLX_TARGET_DATA, name), 1708);
        row("tLX_LISTDATA", sizeof(tLX_LISTDATA), 1724);
        row("tLX_LISTDATA date", offsetof(tLX_LISTDATA, date), 1684);
        row("tLX_LISTDATA observer", offsetof(tLX_LISTDATA, observer), 1708);
        row("tLX_LISTDATA A", offsetof(tLX_LISTDATA, carriedA), 1712);
        row("tLX_LISTDATA B", offsetof(tLX_LISTDATA, carriedB), 1716);
        row("tLX_LISTDATA C", offsetof(tLX_LISTDATA, carriedC), 1720);
        row("tLX_SYSTEMSETTING", sizeof(tLX_SYSTEMSETTING), 56);
        row("tLX_SYSTEMSETTING lcd", offsetof(tLX_SYSTEMSETTING, lcdViewDirection), 24);
        row("tLX_SYSTEMSETTING notice", offsetof(tLX_SYSTEMSETTING, periodicCalibrationNotice), 48);
        row("tLX_MEASSETTING", sizeof(tLX_MEASSETTING), 64);
        row("tLX_MEASSETTING exposure", offsetof(tLX_MEASSETTING, exposureTime), 16);
        row("tLX_MEASSETTING custom", offsetof(tLX_MEASSETTING, userCustom), 28);
        row("tLX_MEASSETTING mode", offsetof(tLX_MEASSETTING, measuringMode), 44);
        row("tLX_MEASSETTING timer", offsetof(tLX_MEASSETTING, timer), 48);
        row("tLX_MEASSETTING wavelengths", offsetof(tLX_MEASSETTING, userWavelength), 54);
        // The width of an enumeration is up to the compiler; if it were not four bytes in both
        // languages, the fields after it in a record would move.
        row("enumeration", sizeof(eLX_COLORSPACE), 4);
        row("tAVGRAWDATA", sizeof(tAVGRAWDATA), 528);
        row("tFACTORYDATA", sizeof(tFACTORYDATA), 33928);
        row("tCALIBDATA", sizeof(tCALIBDATA), 3092);
        // A row or entry added on one side only shows up here, before an index could run past the
        // C table.
        QCOMPARE(size_t(i), lxapi_c_layout_count);
    }

    void layoutIsTheSameInCAndCxx()
    {
        QFETCH(int, index);
        QFETCH(size_t, cxx);
        QFETCH(size_t, expected);
        // Both languages are compared with a fixed number, not just with each other, so a change
        // that moves a field equally in both still fails.
        QCOMPARE(cxx, expected);
        QCOMPARE(lxapi_c_layout[index], expected);
    }

    void bcdConversions_data()
    {
        QTest::addColumn<uint>("bcd");
        QTest::addColumn<int>("value");
        QTest::newRow("0") << 0x0u << 0;
        QTest::newRow("12") << 0x12u << 12;
        // Each hexadecimal digit stands for one decimal digit: 0x0100 is 256 as a plain number but
        // reads as 100.
        QTest::newRow("100") << 0x0100u << 100;
        QTest::newRow("9999") << 0x9999u << 9999;
        QTest::newRow("4321") << 0x4321u << 4321;
    }

    void bcdConversions()
    {
        QFETCH(uint, bcd);
        QFETCH(int, value);
        QCOMPARE(bcdtoi(bcd), value);
        QCOMPARE(uint(itobcd(value)), bcd);
    }

    void versionWordsAreBcd_data()
    {
        QTest::addColumn<uint>("word");
        QTest::addColumn<uint>("major");
        QTest::addColumn<uint>("minor");
        QTest::addColumn<uint>("revision");
        QTest::newRow("01 12 00 05") << 0x01120005u << 1u << 12u << 5u;
        // The top byte is the major number, the next the minor, and the lower 16 bits form one
        // revision of four digits: 0x0110 gives 110, not 1 and 10.
        QTest::newRow("02 03 01 10") << 0x02030110u << 2u << 3u << 110u;
        QTest::newRow("zero") << 0u << 0u << 0u << 0u;
    }

    void versionWordsAreBcd()
    {
        QFETCH(uint, word);
        tLX_VERSION v;
        convert_bcd_version(&v, word);
        QTEST(uint(v.major), "major");
        QTEST(uint(v.minor), "minor");
        QTEST(uint(v.revision), "revision");
    }

    void deviceIdSwapTurnsTheValueAt16()
    {
        tDEVICEID wire;
        auto* bytes = reinterpret_cast<uint8_t*>(&wire);
        // Bytes 100 to 155 all differ, so any byte that moves is noticed.
        for (int i = 0; i < 56; ++i) bytes[i] = static_cast<uint8_t>(i + 100);
        bytes[16] = 0x01;
        bytes[17] = 0x02;
        tDEVICEID host;
        QVERIFY(SwapFacotryData(&wire, &host));
        // Bytes 01 02 arrive with the high byte first: 1 * 256 + 2 = 258.
        QCOMPARE(int(host.word16), 258);
        const auto* out = reinterpret_cast<const uint8_t*>(&host);
        for (int i = 0; i < 56; ++i)
            if (i != 16 && i != 17) QCOMPARE(out[i], bytes[i]);
        // The casts choose the overload; a bare nullptr would fit the other record types as well.
        QVERIFY(!SwapFacotryData(static_cast<const tDEVICEID*>(nullptr), &host));
        QVERIFY(!SwapFacotryData(&wire, static_cast<tDEVICEID*>(nullptr)));
    }

    void mainFactorySwapIsItsOwnInverse()
    {
        auto wire = std::make_unique<tMAINFACTORYDATA>();
        auto* bytes = reinterpret_cast<uint8_t*>(wire.get());
        // The multiplier 31 is odd, so no value repeats within 256 bytes and the bytes of a word
        // always differ; a missing swap cannot go unnoticed.
        for (size_t i = 0; i < sizeof(tMAINFACTORYDATA); ++i) bytes[i] = static_cast<uint8_t>(i * 31 + 7);
        // The first reference wavelength as the instrument sends it.
        const float nm = 360.0f;
        uint32_t u;
        std::memcpy(&u, &nm, 4);
        bytes[44] = uint8_t(u >> 24);
        bytes[45] = uint8_t(u >> 16);
        bytes[46] = uint8_t(u >> 8);
        bytes[47] = uint8_t(u);
        auto host = std::make_unique<tMAINFACTORYDATA>();
        QVERIFY(SwapFacotryData(wire.get(), host.get()));
        QCOMPARE(host->referenceWavelength[0], 360.0f);
        const auto* h = reinterpret_cast<const uint8_t*>(host.get());
        // Bytes 0..3 and 32..43 travel unchanged; a word field is reversed.
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(h), 4), QByteArray(reinterpret_cast<const char*>(bytes), 4));
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(h + 32), 12),
                 QByteArray(reinterpret_cast<const char*>(bytes + 32), 12));
        QCOMPARE(h[4], bytes[7]);
        auto back = std::make_unique<tMAINFACTORYDATA>();
        QVERIFY(SwapFacotryData(host.get(), back.get()));
        // Compared as bytes because the pattern may form NaNs in float fields, and a NaN is not
        // equal even to itself.
        QCOMPARE(std::memcmp(back.get(), wire.get(), sizeof(tMAINFACTORYDATA)), 0);
    }

    void calibrationSwapConvertsEveryWord()
    {
        tCALIBDATA wire;
        std::memset(&wire, 0, sizeof(wire));
        auto* bytes = reinterpret_cast<uint8_t*>(&wire);
        bytes[3] = 3;  // flags 3, big-endian
        // Together with the two zero bytes after them this is 0x43B40000, that is 1.40625 * 256 =
        // 360.
        bytes[2580] = 0x43;
        bytes[2581] = 0xB4;  // 360.0f
        tCALIBDATA host;
        QVERIFY(SwapFacotryData(&wire, &host));
        QCOMPARE(host.flags, 3u);
        QCOMPARE(host.pixelWavelength[0], 360.0f);
    }

    void propertiesRefuseValuesAboveOne_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("kept");
        QTest::newRow("0") << 0 << true << 0;
        QTest::newRow("1") << 1 << true << 1;
        QTest::newRow("2") << 2 << false << 1;
        // A check for values above 1 alone would accept -1 as a signed number, so the lower end
        // needs its own row.
        QTest::newRow("-1") << -1 << false << 1;
    }

    void propertiesRefuseValuesAboveOne()
    {
        QFETCH(int, value);
        QFETCH(bool, accepted);
        QFETCH(int, kept);
        cProperties p;
        // Both properties start at 1, so a refused value must leave 1 behind and an accepted 0 is
        // seen as a change. With an argument the method sets and answers whether it accepted;
        // without one it reads.
        p.Obserber(LX_OBSERVER_10);
        p.IlluminantUnit(LX_UNIT_FOOTCANDLE);
        QCOMPARE(p.Obserber(value), accepted);
        QCOMPARE(int(p.Obserber()), kept);
        QCOMPARE(p.IlluminantUnit(value), accepted);
        QCOMPARE(int(p.IlluminantUnit()), kept);
    }

    void resultPoolHoldsFourRawRecords()
    {
        auto pool = std::make_unique<cResultDataPool>();
        tAVGRAWDATA raw = {};
        for (int i = 0; i < 4; ++i) {
            // The first count numbers each record, so the reads below can tell which one they got.
            raw.count[0] = float(i);
            QVERIFY(pool->AddRaw(raw));
        }
        raw.count[0] = 99.0f;
        // A full pool refuses the fifth record instead of overwriting one: the count stays 4 and
        // index 3 still holds 3.
        QVERIFY(!pool->AddRaw(raw));
        QCOMPARE(pool->GetRawCount(), 4);
        tAVGRAWDATA out;
        QVERIFY(pool->GetRaw(&out, 3));
        QCOMPARE(out.count[0], 3.0f);
        QVERIFY(!pool->GetRaw(&out, 4));
        QVERIFY(!pool->GetRaw(nullptr, 0));
        pool->ClearAll();
        QVERIFY(!pool->GetRaw(&out, 0));
        pool->AddRaw(raw);
        // Index 1 held a record before ClearAll. It must stay unreadable now that only one has
        // been added, so reads are bound by the current count, not by the room in the pool.
        QVERIFY(!pool->GetRaw(&out, 1));
    }

    void spectrumCannotBeReadAfterClearing()
    {
        auto pool = std::make_unique<cResultDataPool>();
        tSPC_RADIANCE s = {};
        s.value[100] = 0.5f;
        tSPC_RADIANCE out = {};
        QVERIFY(!pool->GetSpectrum(&out));
        pool->SetSpectrum(s);
        pool->SetExTime(4000);
        QVERIFY(pool->GetSpectrum(&out));
        QCOMPARE(out.value[100], 0.5f);
        pool->ClearAll();
        QVERIFY(!pool->GetSpectrum(&out));
        int exposure = -1;
        // Exposure time differs from the spectrum: it can still be read after clearing and is then
        // 0. The -1 before the call proves that the 0 was written by it.
        QVERIFY(pool->GetExTime(&exposure));
        QCOMPARE(exposure, 0);
    }
};

QTEST_GUILESS_MAIN(TestLxapiRecords)
#include "tst_lxapi_records.moc"
