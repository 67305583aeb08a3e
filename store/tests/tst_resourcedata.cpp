/*
 * Checks the fixed tables of CResourceData and the lists it loads from a directory. Three
 * instances are set up once, on the shipped lists, on small fixtures with broken lines and on a
 * directory that does not exist, and the tests then query them. A printer's barcode record is
 * turned into a short key, which is looked up to give a chart record. A chart's own record is
 * turned into a colon-separated text, whose length decides the size of the QR symbol.
 * SetListDirectory has to come before Initialize, which reads the lists.
 */
#include "CResourceData.h"
#include "StoreTestUtil.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cstring>

namespace {

// The braces zero the record first, so the three copied letters are followed by zero bytes and end
// as a string. The area's 10 by 10 cells match the patch count of 100.
tVR8_BarcodeData ExampleRecord()
{
    tVR8_BarcodeData data{};
    std::memcpy(data.ChartId, "ABC", 3);
    data.SheetCount = 1;
    data.SheetNumber = 1;
    data.PatchCount = 100;
    data.AreaCount = 1;
    data.AreaLayout[0] = {10, 10, 100};
    return data;
}

// Builds the record as if scanned from a printer's code. type must hold at least three characters,
// as exactly three are copied, without a terminator.
tVR8_BarcodeData PrinterCode(const char* type, char kind, const QByteArray& text)
{
    tVR8_BarcodeData data{};
    std::memcpy(data.Type, type, 3);
    data.Kind = kind;
    // Longer text is cut to the field. A text that fills it leaves no zero byte at the end, which
    // the row "text without end" relies on.
    std::memcpy(data.Text, text.constData(), std::min<size_t>(sizeof data.Text, text.size()));
    return data;
}

// name starts with a slash, since dir has none at its end. QVERIFY returns from this helper alone:
// a failed write marks the test as failed, but the caller goes on to the next list.
void WriteList(const QString& dir, const QString& name, const QByteArray& content)
{
    QVERIFY(WriteStoreTestFile(dir + name, content));
}

} // namespace

class TestResourceData : public QObject
{
    Q_OBJECT

    QTemporaryDir m_fixture;
    CResourceData m_shipped;  // the lists shipped in data/
    CResourceData m_small;    // small fixtures with damaged lines
    CResourceData m_missing;  // no list at all

private slots:
    // QtTest runs this before the other slots, so each of them finds the three instances loaded.
    void initTestCase()
    {
        m_shipped.SetListDirectory(QStringLiteral(MERVIK_SOURCE_DIR "/data"));
        QCOMPARE(m_shipped.Initialize(), 0);

        const QString dir = m_fixture.path();
        WriteList(dir, "/Barcode.lst",
                  "1AB,FIRST,10\n"
                  "1AB,REPLACED,20\n"
                  "000,PRESET,5\n"
                  "2AB,ABCDEFGHIJKLMNOPQRST,30\n"
                  "3AB,FOUR,1,2\n"
                  "4AB,NUMBER,x12\n"
                  "Z,SHORT,1\n"
                  "\n");
        // Rows are version, modules per side and four capacities. Row 3 has 100 in the second
        // capacity column, which no real symbol of that size has, so a result can be traced to
        // this fixture. Rows 2 and 4 have the wrong number of fields.
        WriteList(dir, "/BarcodeSize.lst",
                  "# header line\n"
                  "1,21,17,14,11,7\n"
                  "2,25,32,26\n"
                  "3,29,53,100,32,24\n"
                  "4,33,x,y,z,w,extra\n");
        WriteList(dir, "/Template.lst", "short,0,1\nTpl A,1,0,0,2\nTpl B,x,1,3\n");
        // The blank line is kept as an empty name, because templates refer to instruments by
        // position: VR-3 must stay number 2.
        WriteList(dir, "/Instrument.lst", "VR-8\n\nVR-3\n");
        // Covers a row ahead of the header, a repeated header, a comment, a short row, a patch
        // listed twice and a carriage return after the last number.
        WriteList(dir, "/12642-2_default.csv",
                  "1,9,9,9,9\n"
                  "ID,Row,Column,Row,Column\n"
                  "1,2,3,4,5\n"
                  "\n"
                  "comment,1,1,1,1\n"
                  "2,5,6\n"
                  "3,7,8,9,10\n"
                  "3,11,12,13,14\n"
                  "ID,Row,Column,Row,Column\n"
                  "4,1,1,2,2\r\n");
        WriteList(dir, "/AddFileName.lst", "DB1,Add1\nDB2,Add2,extra\n,EmptyKey\nDB1,Again\n");
        m_small.SetListDirectory(dir);
        // Broken lines are passed over and do not make loading fail.
        QCOMPARE(m_small.Initialize(), 0);

        m_missing.SetListDirectory(dir + "/nowhere");
        // Missing lists are no error either; the queries then answer with empty or zero values.
        QCOMPARE(m_missing.Initialize(), 0);
    }

    void fixedTables()
    {
        // Nine sizes have indexes 0 to 8, and the last one is the custom size, which the searches
        // return when nothing else fits.
        QCOMPARE(m_shipped.GetPageSizeNames().size(), 9);
        QCOMPARE(m_shipped.GetPageSizeName(6), QStringLiteral("A3"));
        QVERIFY(m_shipped.IsPageSizeCustom(8));
        QCOMPARE(m_shipped.GetPageSizeWidthMax(8), 32900);
        QCOMPARE(m_shipped.GetLeftTopXMin(), 400);
        QCOMPARE(m_shipped.GetLeftTopXMax(), 31900);
        QCOMPARE(m_shipped.GetLeftTopYMax(), 146100);
        QCOMPARE(m_shipped.GetPatchCountRowMax(), 244);
        QCOMPARE(m_shipped.GetPatchCountColumnMax(), 53);
        QCOMPARE(m_shipped.GetColorSpaceTitles(1), (QStringList{"Red", "Green", "Blue"}));
        QCOMPARE(m_shipped.GetColorSpaceInit(1), 255.0f);
        QCOMPARE(m_shipped.GetColorSpaceMax(6), 100.0f);
        QCOMPARE(m_shipped.GetColorSpaceInit(7), 0.0f); // outside the table
        const QList<tSetting::Channel> channels = CResourceData::GetChannels();
        QCOMPARE(channels.size(), 8);
        QCOMPARE(channels[0].Name, QStringLiteral("Cyan"));
        QCOMPARE(channels[7].B, -11100);
        QCOMPARE(m_shipped.GetBarcodeNames(), (QStringList{"None", "Exist"}));
    }

    // Index 8, the custom size, stands for no match. The exact search has no tolerance: 0.01 mm or
    // a thousandth of an inch too much already leads there.
    void pageSizes_data()
    {
        QTest::addColumn<int>("unit");   // -1: search in 0.01 mm
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("within");
        QTest::addColumn<int>("index");
        QTest::newRow("A4 exact") << -1 << 21000 << 29700 << false << 4;
        QTest::newRow("A4 off by 0.01 mm") << -1 << 21000 << 29701 << false << 8;
        // Unit 1 counts thousandths of an inch, so 8500 by 11000 is 8.5 by 11 inches. Unit 0 uses
        // the same numbers as the search without a unit, as the A3 row shows.
        QTest::newRow("letter in inches") << 1 << 8500 << 11000 << false << 0;
        QTest::newRow("A3 in mm unit") << 0 << 29700 << 42000 << false << 6;
        QTest::newRow("letter in inches, a thousandth off") << 1 << 8501 << 11000 << false << 8;
        QTest::newRow("within 200x200 mm") << -1 << 20000 << 20000 << true << 0;
        // A3 at index 6 is 29700 wide, too narrow for 30000, so the search has to go on to index
        // 7.
        QTest::newRow("within 300x300 mm") << -1 << 30000 << 30000 << true << 7;
        QTest::newRow("within 400x400 mm") << -1 << 40000 << 40000 << true << 8;
        QTest::newRow("within A4 landscape margins") << -1 << 28900 << 17700 << true << 5;
    }

    // Chooses between three searches: rows with within set ignore the unit, and a negative unit
    // selects the overload without one. The cast to unsigned is reached only by units of 0 and
    // above.
    void pageSizes()
    {
        QFETCH(int, unit);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(bool, within);
        QFETCH(int, index);
        if (within)
            QCOMPARE(m_shipped.SearchPageSizeWithin(width, height), index);
        else if (unit < 0)
            QCOMPARE(m_shipped.SearchPageSize(width, height), index);
        else
            QCOMPARE(m_shipped.SearchPageSize(static_cast<unsigned>(unit), width, height), index);
    }

    void shippedLists()
    {
        QVERIFY(m_shipped.GetTemplateNames().size() >= 2);
        const QStringList instruments = m_shipped.GetInstrumentNames();
        QCOMPARE(instruments.value(0), QStringLiteral("VR-8"));
        for (int t = 0; t < m_shipped.GetTemplateNames().size(); ++t) {
            QVERIFY(!m_shipped.GetTemplateNames()[t].startsWith(QLatin1Char('#'))); // header lines are no rows
            QVERIFY(!m_shipped.GetInstrumentNos(t).isEmpty());
            // Instrument numbers are positions in the instrument list, so each must be below its
            // length.
            for (unsigned n : m_shipped.GetInstrumentNos(t))
                QVERIFY(n < static_cast<unsigned>(instruments.size()));
            QVERIFY(m_shipped.GetAdjustmentType(t) == 0 || m_shipped.GetAdjustmentType(t) == 1);
        }
        // Every patch of the ISO 12642-2 target has a place in both layouts,
        // inside the grid, and no two patches share one.
        QSet<QPair<int, int>> first, second;
        // The sets hold the (column, row) pair of each patch. A place used twice would be stored
        // once and leave fewer than 1617 entries.
        for (int id = 1; id <= 1617; ++id) {
            for (PatchLocationType type : {PatchLocationFirst, PatchLocationSecond}) {
                const QPoint p = m_shipped.GetPatchLocation(id, type);
                QVERIFY2(p.x() >= 1 && p.x() <= m_shipped.GetPatchLocationColumnNumber(), qPrintable(QString::number(id)));
                QVERIFY(p.y() >= 1 && p.y() <= m_shipped.GetPatchLocationRowNumber());
                (type == PatchLocationFirst ? first : second).insert(qMakePair(p.x(), p.y()));
            }
        }
        QCOMPARE(first.size(), 1617);
        QCOMPARE(second.size(), 1617);
        // 49 columns by 33 rows make 1617 cells, so the last patch sits in the last of them.
        QCOMPARE(m_shipped.GetPatchLocation(1617, PatchLocationFirst), QPoint(49, 33));
        // Positions start at 1, so (0, 0) cannot be a real place and serves as the answer for an
        // unknown patch.
        QCOMPARE(m_shipped.GetPatchLocation(1618, PatchLocationFirst), QPoint(0, 0));
        QCOMPARE(m_shipped.GetPatchLocation(0, PatchLocationSecond), QPoint(0, 0));

        // A printer's code resolves through Barcode.lst to a density chart
        // whose additional file name is listed.
        const tVR8_BarcodeData code = PrinterCode("011", '1', "T23456789A 0042");
        // The key is the kind followed by the first and tenth character of the text: '1', 'T' and
        // 'A'.
        QCOMPARE(m_shipped.CreateBarcodeKey(code), QStringLiteral("1TA"));
        const tVR8_BarcodeData converted = m_shipped.ConvertBarcodeData(code);
        // Nine bytes are compared so that the zero after the eight letters is checked too.
        QCOMPARE(QByteArray(converted.ChartId, 9), QByteArray("Type1_A4\0", 9));
        QCOMPARE(converted.PatchCount, 160);
        // The lookup uses the text before the first blank, here "Type1_A4"; the rest of the name
        // does not matter.
        QCOMPARE(m_shipped.GetAddFileName(QStringLiteral("Type1_A4 Press 1")), QStringLiteral("T1A4"));
        const tVR8_BarcodeData control = PrinterCode("011", '5', "XXA2 other");
        QCOMPARE(QByteArray(m_shipped.ConvertBarcodeData(control).ChartId), QByteArray("A4_2"));
        // Takes the second and third character of a key and returns the entries of every kind that
        // share them.
        const auto entries = m_shipped.GetBarcodeData(QLatin1Char('T'), QLatin1Char('A'));
        QCOMPARE(entries.size(), 3);
        for (const auto& entry : entries)
            QVERIFY(entry.first.mid(1, 2) == QStringLiteral("TA"));
        // The templates the pre-installed density charts name exist, and allow
        // the charts' instruments.
        QVERIFY(m_shipped.GetTemplateNames().size() >= 8);
        QVERIFY(m_shipped.GetInstrumentNos(1).contains(1u));
        QVERIFY(m_shipped.GetInstrumentNos(7).contains(0u));

        // The QR sizes are those of the QR standard, versions 1 to 40.
        const tVR8_BarcodeData example = ExampleRecord();
        // The symbol has 29 modules a side plus a margin of 4 on both sides, at 7 pixels each: 37
        // * 7 = 259.
        QCOMPARE(m_shipped.GetBarcodeSize(example, 1, 7), (29 + 8) * 7); // 41 characters: version 3 at M
    }

    void missingLists()
    {
        QVERIFY(m_missing.GetTemplateNames().isEmpty());
        QVERIFY(m_missing.GetInstrumentNames().isEmpty());
        QCOMPARE(m_missing.GetPatchLocation(1, PatchLocationFirst), QPoint(0, 0));
        QCOMPARE(m_missing.GetBarcodeSize(ExampleRecord(), 1, 7), 0);
        const auto all = m_missing.GetBarcodeData(QLatin1Char('0'), QLatin1Char('0'));
        // The entry "000" exists even without a list, as an all-zero record.
        QCOMPARE(all.size(), 1);
        QCOMPARE(all[0].first, QStringLiteral("000"));
        const tVR8_BarcodeData zero{};
        QCOMPARE(std::memcmp(&all[0].second, &zero, sizeof zero), 0);
        QCOMPARE(m_missing.GetTemplateType(0), -1);
    }

    void malformedLines()
    {
        // Barcode.lst: later lines replace earlier ones, "000" included; only
        // lines of exactly three fields count; names are cut to 16 bytes.
        auto lookup = [this](const QString& key) {
            // GetBarcodeData filters by the last two characters only, so the full key is compared
            // here. A key that is not found gives a zero record, which the checks on skipped lines
            // rely on.
            for (const auto& entry : m_small.GetBarcodeData(key.size() > 1 ? key[1] : QChar(), key.size() > 2 ? key[2] : QChar()))
                if (entry.first == key)
                    return entry.second;
            return tVR8_BarcodeData{};
        };
        QCOMPARE(QByteArray(lookup("1AB").ChartId), QByteArray("REPLACED"));
        QCOMPARE(lookup("1AB").PatchCount, 20);
        QCOMPARE(QByteArray(lookup("000").ChartId), QByteArray("PRESET"));
        // The name fills all 16 bytes and leaves no terminator, so the length has to be given.
        QCOMPARE(QByteArray(lookup("2AB").ChartId, 16), QByteArray("ABCDEFGHIJKLMNOP"));
        QCOMPARE(lookup("2AB").SheetCount, 0); // the byte after the name field is untouched
        QCOMPARE(lookup("3AB").PatchCount, 0);  // four fields: skipped
        QCOMPARE(QByteArray(lookup("3AB").ChartId), QByteArray());
        QCOMPARE(lookup("4AB").PatchCount, 0);  // not a number
        // A count that is no number becomes 0, but the line still counts and keeps its name.
        QCOMPARE(QByteArray(lookup("4AB").ChartId), QByteArray("NUMBER"));
        QCOMPARE(m_small.GetBarcodeData(QLatin1Char('A'), QLatin1Char('B')).size(), 3); // 1AB, 2AB, 4AB; "Z" is too short

        // BarcodeSize.lst: six fields exactly; the capacity-100 row decides.
        tVR8_BarcodeData record = ExampleRecord();
        // The length with an empty text is 41, so 58 filler characters give 99 and 59 give 100.
        const int base = m_small.CreateBarcodeString(record).size();
        std::memset(record.Text, 'x', 99 - base);
        QCOMPARE(m_small.CreateBarcodeString(record).size(), 99);
        QCOMPARE(m_small.GetBarcodeSize(record, 1, 7), (29 + 8) * 7);
        std::memset(record.Text, 'x', 100 - base);
        // The length must stay below the capacity: 99 fits into 100, but 100 does not, and 0
        // reports that no row is large enough.
        QCOMPARE(m_small.GetBarcodeSize(record, 1, 7), 0);
        // There are four capacity columns, 0 to 3, so levels 4 and -1 are out of range and give 0.
        QCOMPARE(m_small.GetBarcodeSize(ExampleRecord(), 4, 7), 0);
        QCOMPARE(m_small.GetBarcodeSize(ExampleRecord(), -1, 7), 0);

        QCOMPARE(m_small.GetTemplateNames(), (QStringList{"Tpl A", "Tpl B"}));
        // The type field of "Tpl B" is "x", which reads as 0 and does not drop the line.
        QCOMPARE(m_small.GetTemplateType(1), 0);
        QCOMPARE(m_small.GetInstrumentNos(0), (QList<unsigned>{0, 2}));
        QCOMPARE(m_small.GetInstrumentNames(), (QStringList{"VR-8", "", "VR-3"}));

        // The list gives row before column, while QPoint holds column before row: "1,2,3,4,5"
        // gives (3, 2) in the first layout and (5, 4) in the second.
        QCOMPARE(m_small.GetPatchLocation(1, PatchLocationFirst), QPoint(3, 2));
        QCOMPARE(m_small.GetPatchLocation(1, PatchLocationSecond), QPoint(5, 4));
        QCOMPARE(m_small.GetPatchLocation(2, PatchLocationFirst), QPoint(0, 0));
        // Patch 3 is listed twice and the later row wins: 13,14 becomes (14, 13).
        QCOMPARE(m_small.GetPatchLocation(3, PatchLocationSecond), QPoint(14, 13));
        QCOMPARE(m_small.GetPatchLocation(4, PatchLocationSecond), QPoint(2, 2));

        QCOMPARE(m_small.GetAddFileName(QStringLiteral("DB1")), QStringLiteral("Again"));
        QCOMPARE(m_small.GetAddFileName(QStringLiteral("DB1\tx")), QStringLiteral("Again"));
        QCOMPARE(m_small.GetAddFileName(QStringLiteral("DB2")), QString());
        // With a leading blank the part before it is empty, so the entry with the empty key
        // answers.
        QCOMPARE(m_small.GetAddFileName(QStringLiteral(" DB1")), QStringLiteral("EmptyKey"));
    }

    // The parts are instrument, chart ID, sheet count, sheet number, patch count, area count,
    // three numbers for each area, four codes and the free text.
    void barcodeText_data()
    {
        QTest::addColumn<int>("variant");
        QTest::addColumn<QString>("text");
        QTest::newRow("example") << 0 << "VR-8:0000ABC:1:1:100:1:10:10:100:0:0:0:0:";
        // The codes are written in hexadecimal, 255 as ff and 4096 as 1000, while the counts stay
        // decimal.
        QTest::newRow("codes in hex") << 1 << "VR-8:0000ABC:1:1:100:1:10:10:100:ff:0:1000:0:";
        // A count of -1 is written as its unsigned 32-bit value, 4294967295. With no areas, the
        // four codes follow the area count directly.
        QTest::newRow("16-byte id, negative count") << 2 << "VR-8:0000ABCDEFGHIJKLMNOP:4294967295:1:100:0:0:0:0:0:hello";
    }

    void barcodeText()
    {
        QFETCH(int, variant);
        QFETCH(QString, text);
        tVR8_BarcodeData data = ExampleRecord();
        std::memcpy(data.Instrument, "XXXX", 4); // never read
        if (variant == 1) {
            data.Codes[0] = 255;
            data.Codes[2] = 4096;
        } else if (variant == 2) {
            std::memcpy(data.ChartId, "ABCDEFGHIJKLMNOP", 16);
            data.SheetCount = -1;
            data.AreaCount = 0;
            std::memcpy(data.Text, "hello", 5);
        }
        QCOMPARE(m_shipped.CreateBarcodeString(data), text);
    }

    // Fields from printed paper never make the text form read beyond the record.
    void barcodeTextBounded()
    {
        tVR8_BarcodeData data{};
        // With every byte set to 'A' no text field has a terminator, and since 'A' is no colon,
        // the colons counted below are separators alone.
        std::memset(&data, 'A', sizeof data);
        data.AreaCount = 1000;
        const QString text = m_shipped.CreateBarcodeString(data);
        // The areas stop at 50 although the record claims 1000. The sum is 160 colons; with one
        // area the same formula gives the 13 of the plain example.
        QCOMPARE(text.count(QLatin1Char(':')), 1 + 4 + 50 * 3 + 4 + 1);
        QVERIFY(text.endsWith(QString(512, QLatin1Char('A'))));
        data.AreaCount = -2;
        // A negative area count is held to the same 50 areas and does not write none.
        QCOMPARE(m_shipped.CreateBarcodeString(data).count(QLatin1Char(':')), 1 + 4 + 50 * 3 + 4 + 1);
        QCOMPARE(m_shipped.GetBarcodeImageMargin(7), 28);
    }

    // The balance key takes the 1st and 10th character of the text, the control key the 3rd and
    // 4th. The kind decides which of the two CreateBarcodeKey returns: the first for kind 3, the
    // second for kind 7.
    void printerKeys_data()
    {
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<char>("kind");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("balance");
        QTest::addColumn<QString>("control");
        QTest::newRow("kind 3, ten letters") << QByteArray("011") << '3' << QByteArray("ABCDEFGHIJ rest") << "3AJ" << "3AJ" << "3CD";
        // The text has no tenth character, so a zero character takes its place. It is added as
        // QChar(0) because a string literal would end there.
        QTest::newRow("kind 3, five letters") << QByteArray("011") << '3' << QByteArray("ABCDE") << QString("3A") + QChar(0)
                                              << QString("3A") + QChar(0) << "3CD";
        QTest::newRow("kind 7 takes 3rd and 4th") << QByteArray("011") << '7' << QByteArray("ABCDEFGHIJ") << "7CD" << "7AJ" << "7CD";
        // CreateBarcodeKey does not accept this kind, while the two specific functions still build
        // their keys. "0000" has four characters and so differs from the three-character keys,
        // "000" included.
        QTest::newRow("kind colon") << QByteArray("011") << ':' << QByteArray("ABCDEFGHIJ") << "0000" << ":AJ" << ":CD";
        QTest::newRow("own chart") << QByteArray("000") << '1' << QByteArray("ABCDEFGHIJ") << "0000" << "0000" << "0000";
        // The text ends at the first blank, so a leading one leaves nothing to take and both
        // places become zero characters.
        QTest::newRow("leading space") << QByteArray("011") << 'E' << QByteArray(" ABCDEFGHIJ") << QString("E") + QChar(0) + QChar(0)
                                       << QString("E") + QChar(0) + QChar(0) << QString("E") + QChar(0) + QChar(0);
        QTest::newRow("text without end") << QByteArray("011") << 'D' << QByteArray(512, 'Q') << "DQQ" << "DQQ" << "DQQ";
    }

    void printerKeys()
    {
        QFETCH(QByteArray, type);
        QFETCH(char, kind);
        QFETCH(QByteArray, text);
        QFETCH(QString, key);
        QFETCH(QString, balance);
        QFETCH(QString, control);
        const tVR8_BarcodeData data = PrinterCode(type.constData(), kind, text);
        QCOMPARE(m_shipped.CreateBarcodeKey(data), key);
        QCOMPARE(m_shipped.GetBarcodeDensityBalanceKey(data), balance);
        QCOMPARE(m_shipped.GetBarcodeColorDensityControlKey(data), control);
    }

    void unknownKeyGivesZeroRecord()
    {
        // All letters are Z, so the key is "4ZZ" whichever two positions are taken.
        const tVR8_BarcodeData converted = m_shipped.ConvertBarcodeData(PrinterCode("011", '4', "ZZZZZZZZZZ"));
        const tVR8_BarcodeData zero{};
        QCOMPARE(std::memcmp(&converted, &zero, sizeof zero), 0);
        // The lookup adds nothing to the map.
        QVERIFY(m_shipped.GetBarcodeData(QLatin1Char('Z'), QLatin1Char('Z')).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestResourceData)
#include "tst_resourcedata.moc"
