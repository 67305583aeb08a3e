/*
 * Checks the helpers that read, compare and renumber chart and measurement records, mostly on
 * small charts built in memory. MakeChart allocates the sheets and patches, a slot then sets the
 * area grids and coordinates it needs, and FreeChart releases the chart at the end. Lengths are in
 * hundredths of a millimetre, so an A4 page is 21000 by 29700. Each slot builds its own records,
 * so the slots do not depend on their order.
 */
#include "RecordHelpers.h"

#include <QtTest>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// A chart of `sheets` sheets; sheet s has the given patches (area, row,
// column) with IDs 100 + index.
tChartDefinitionDataSheets MakeChart(const QString& name, const QList<QList<QVector<int>>>& sheets)
{
    tChartDefinitionDataSheets chart;
    chart.ChartName = name;
    chart.SheetCount = static_cast<unsigned>(sheets.size());
    // The empty parentheses matter: they value-initialise the array, so plain fields that are not
    // set here start at zero instead of holding leftover memory. The same holds for the patches
    // below. Both arrays are released through FreeChart by the slot that uses the chart.
    chart.Sheets = new tChartDefinitionData[sheets.size()]();
    for (int s = 0; s < sheets.size(); ++s) {
        tChartDefinitionData& sheet = chart.Sheets[s];
        sheet.PatchCount = static_cast<unsigned>(sheets[s].size());
        sheet.PatchColors = new tChartDefinitionData::PatchColor[sheets[s].size()]();
        for (int p = 0; p < sheets[s].size(); ++p) {
            sheet.PatchColors[p].Area = sheets[s][p][0];
            sheet.PatchColors[p].Row = sheets[s][p][1];
            sheet.PatchColors[p].Column = sheets[s][p][2];
            // Starting at 100 keeps these IDs apart from the small numbers RenumberedID hands out,
            // so a patch it left alone can be recognised.
            sheet.PatchColors[p].ID = 100 + p;
        }
    }
    return chart;
}

// Gives an area slot its grid and its top-left corner. AreaCount grows to cover the slot and never
// shrinks, so slots can be set in any order: setting slot 2 first gives 3, and setting slot 0
// afterwards leaves it at 3.
void SetArea(tChartDefinitionData& sheet, int slot, int rows, int columns, int x, int y)
{
    sheet.AreaLayout[slot] = {rows, columns, rows * columns};
    sheet.AreaCoordinate[slot].LeftTopX = x;
    sheet.AreaCoordinate[slot].LeftTopY = y;
    sheet.AreaCount = std::max<unsigned>(sheet.AreaCount, static_cast<unsigned>(slot + 1));
}

// The IDs come in storage order, not in page order, so an expected list is read against the order
// in which the patches were given to MakeChart.
QVector<int> Ids(const tChartDefinitionData& sheet)
{
    QVector<int> ids;
    for (unsigned p = 0; p < sheet.PatchCount; ++p)
        ids << sheet.PatchColors[p].ID;
    return ids;
}

// One A4 sheet with one area of 6 mm patches on a 7 mm step, 10 mm from the corner.
tChartDefinitionDataSheets OneAreaA4Chart()
{
    // One sheet without patches is enough, because the range and page slots vary only the area
    // grid and its coordinates.
    tChartDefinitionDataSheets chart = MakeChart("c", {{}});
    tChartDefinitionData& sheet = chart.Sheets[0];
    sheet.Width = 21000;
    sheet.Height = 29700;
    sheet.AreaCount = 1;
    sheet.AreaCoordinate[0] = {1000, 1000, 600, 600, 700, 700};
    return chart;
}

} // namespace

class TestRecordHelpers : public QObject
{
    Q_OBJECT

private slots:
    void barcodeData()
    {
        tChartDefinitionDataSheets chart = MakeChart(QStringLiteral("abc"), {{{0, 0, 0}}, {{0, 0, 0}, {1, 0, 0}}});
        chart.Sheets[1].AreaCount = 2;
        chart.Sheets[1].AreaLayout[0] = {1, 1, 1};
        chart.Sheets[1].AreaLayout[1] = {3, 4, 12};
        tVR8_BarcodeData data = CreateBarcodeData(chart, 0);
        // The name is turned to upper case and the rest of the 16-byte field is filled with zeros:
        // 3 letters and 13 zeros.
        QCOMPARE(QByteArray(data.ChartId, 16), QByteArray("ABC").append(13, '\0'));
        QCOMPARE(data.SheetCount, 2);
        // The sheet index passed in counts from 0, while the number in the record counts from 1.
        QCOMPARE(data.SheetNumber, 1);
        QCOMPARE(data.PatchCount, 1);
        QCOMPARE(QByteArray(data.Instrument, 8), QByteArray(8, '\0'));

        data = CreateBarcodeData(chart, 1);
        QCOMPARE(data.SheetNumber, 2);
        QCOMPARE(data.AreaCount, 2);
        QCOMPARE(data.AreaLayout[1].ColumnCount, 4);
        // Slot 2 lies past the two areas in use and must stay zero in the record.
        QCOMPARE(data.AreaLayout[2].RowCount, 0);

        chart.ChartName = QStringLiteral("a-very-long-chart-name");
        data = CreateBarcodeData(chart, 0);
        // A name of 16 or more characters fills the field with no closing zero, so the field must
        // be read with its length and not as a C string.
        QCOMPARE(QByteArray(data.ChartId, 16), QByteArray("A-VERY-LONG-CHAR"));
        QCOMPARE(data.SheetCount, 2); // the field after the name is intact

        // A stale area count never copies beyond the record.
        chart.Sheets[0].AreaCount = 400;
        // 50 is also the highest area count that IsBarcodeDataValid accepts.
        QCOMPARE(CreateBarcodeData(chart, 0).AreaCount, 50);
        // A sheet the chart lacks gives the empty record.
        const tVR8_BarcodeData zero{};
        data = CreateBarcodeData(chart, 2);
        // The whole record is compared as bytes, so a single field filled in before the sheet
        // index is checked would show up.
        QCOMPARE(std::memcmp(&data, &zero, sizeof data), 0);
        data = CreateBarcodeData(chart, -1);
        QCOMPARE(std::memcmp(&data, &zero, sizeof data), 0);
        FreeChart(chart);
    }

    void barcodeValidity_data()
    {
        QTest::addColumn<int>("areas");
        QTest::addColumn<int>("sheets");
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("patches");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << 1 << 1 << 1 << 100 << true;
        // Three limits in one row: the highest area count, the last sheet of the chart, and a
        // sheet with no patches.
        QTest::newRow("50 areas") << 50 << 3 << 3 << 0 << true;
        QTest::newRow("51 areas") << 51 << 1 << 1 << 100 << false;
        QTest::newRow("negative areas") << -1 << 1 << 1 << 100 << false;
        QTest::newRow("sheet 0") << 1 << 2 << 0 << 100 << false;
        QTest::newRow("sheet beyond count") << 1 << 2 << 3 << 100 << false;
        // Sheet 0 of 0 is not beyond the count, yet it is refused because sheet numbers start at
        // 1.
        QTest::newRow("no sheets") << 1 << 0 << 0 << 100 << false;
        QTest::newRow("negative patches") << 1 << 1 << 1 << -5 << false;
    }

    void barcodeValidity()
    {
        QFETCH(int, areas);
        QFETCH(int, sheets);
        QFETCH(int, number);
        QFETCH(int, patches);
        QFETCH(bool, valid);
        tVR8_BarcodeData data{};
        data.AreaCount = areas;
        data.SheetCount = sheets;
        data.SheetNumber = number;
        data.PatchCount = patches;
        QCOMPARE(IsBarcodeDataValid(data), valid);
    }

    void lookupsByPosition()
    {
        tChartDefinitionData::PatchColor patches[3];
        patches[0] = {1, 0, 0, 0, 1, {}};
        patches[1] = {2, 0, 0, 1, 2, {}};
        patches[2] = {3, 0, 0, 0, 1, {}}; // same position as the first
        tChartDefinitionData::PatchColor out;
        QVERIFY(GetPatchColorData(out, patches, 3, 0, 0, 1));
        QCOMPARE(out.ID, 2);
        QCOMPARE(out.ColorSpace, 2);
        QVERIFY(GetPatchColorData(out, patches, 3, 0, 0, 0));
        QCOMPARE(out.ID, 1); // the first one
        // A marker value: a lookup that finds nothing must leave the caller's record untouched, so
        // the result must be tested before the record is used.
        out.ID = 77;
        QVERIFY(!GetPatchColorData(out, patches, 3, 1, 0, 0));
        QCOMPARE(out.ID, 77);
        QVERIFY(!GetPatchColorData(out, patches, 1, 0, 0, 1)); // only `count` patches are searched

        tMeasurementData::tMeasureData points[2];
        points[1].Area = 2;
        points[1].Row = 3;
        points[1].Column = 4;
        // A value far into the block shows that the whole measurement is copied to the caller and
        // not just its position.
        points[1].PreRadFactor.Value[151] = 0.5f;
        tMeasurementData::tMeasureData point;
        QVERIFY(GetPatchMeasureData(point, points, 2, 2, 3, 4));
        QCOMPARE(point.PreRadFactor.Value[151], 0.5f);
        QVERIFY(!GetPatchMeasureData(point, points, 2, 2, 3, 5));

        tChartDefinitionData::PatchColor patch;
        patch.Area = 2;
        patch.Row = 3;
        patch.Column = 4;
        patch.ID = 9; // IDs play no part
        QVERIFY(EqualPatchPosition(patch, points[1]));
        QVERIFY(!EqualPatchPosition(patch, points[0]));
        // In the pair form the leading numbers must agree as well as the positions.
        QVERIFY(EqualPatchPosition(qMakePair(1u, patch), qMakePair(1u, points[1])));
        QVERIFY(!EqualPatchPosition(qMakePair(0u, patch), qMakePair(1u, points[1])));
    }

    // The column "id" has two roles: in the get rows it is the ID that GetMaxID must return, in
    // the set rows it is the ID passed to SetMaxID. A limit of -1 means no upper bound.
    void idCounters_data()
    {
        QTest::addColumn<bool>("get");
        QTest::addColumn<int>("next");
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("nextAfter");
        // The current value is handed out first and the counter moves afterwards, so 9999 is still
        // used and the next ID is 1, not 10000.
        QTest::newRow("get wraps at 9999") << true << 9999 << 9999 << 9999 << 1;
        QTest::newRow("get without bound") << true << 9999 << 9999 << -1 << 10000;
        QTest::newRow("get counts up") << true << 5 << 5 << 9999 << 6;
        // An ID below the counter changes nothing, since the counter has already passed it. From
        // the counter value upwards it moves to ID + 1, so 5 gives 6 and 7 gives 8, or back to 1
        // when the ID is the limit.
        QTest::newRow("set below keeps") << false << 5 << 3 << 9999 << 5;
        QTest::newRow("set at the limit wraps") << false << 5 << 9999 << 9999 << 1;
        QTest::newRow("set without bound") << false << 5 << 7 << -1 << 8;
        QTest::newRow("set equal moves on") << false << 5 << 5 << 9999 << 6;
    }

    void idCounters()
    {
        QFETCH(bool, get);
        QFETCH(int, next);
        QFETCH(int, id);
        QFETCH(int, limit);
        QFETCH(int, nextAfter);
        if (get)
            QCOMPARE(GetMaxID(next, limit), id);
        else
            SetMaxID(next, id, limit);
        QCOMPARE(next, nextAfter);
    }

    void renumberAcrossSheets()
    {
        tChartDefinitionDataSheets chart = MakeChart(
            "c", {{{0, 0, 2}, {0, 0, 0}, {0, 0, 1}}, {{0, 0, 1}, {0, 0, 0}, {0, 0, 2}}});
        // Without a grid the patches would count as lying outside their area and keep their old
        // IDs.
        for (int s = 0; s < 2; ++s)
            SetArea(chart.Sheets[s], 0, 1, 3, 1000, 1000);
        RenumberedID(2, chart.Sheets);
        // Columns 2, 0, 1 receive 3, 1, 2. Numbering runs on into the next sheet, where columns 1,
        // 0, 2 receive 5, 4, 6. The patches themselves keep their places in the array.
        QCOMPARE(Ids(chart.Sheets[0]), (QVector<int>{3, 1, 2}));
        QCOMPARE(Ids(chart.Sheets[1]), (QVector<int>{5, 4, 6}));
        FreeChart(chart);
    }

    void renumberByAreaPosition()
    {
        // Slot 0 lies right of slot 1 on the same line; slot 2 lies above both.
        tChartDefinitionDataSheets chart = MakeChart(
            "c", {{{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {2, 0, 0}, {1, 5, 5}, {1, 0, 0}, {7, 0, 0}}});
        tChartDefinitionData& sheet = chart.Sheets[0];
        SetArea(sheet, 0, 1, 1, 5000, 2000);
        SetArea(sheet, 1, 1, 2, 1000, 2000);
        SetArea(sheet, 2, 1, 1, 9000, 500);
        // Slot 2 has the smallest y and gets ID 1. Slots 1 and 0 share y 2000, so x decides: slot
        // 1 at 1000 gets 2 and 3 for its two columns, and slot 0 at 5000 gets 4. Skipped patches
        // use up no number.
        RenumberedID(1, chart.Sheets);
        // Area order 2, 1, 0; the patch outside its grid, the second patch at
        // one position and the patch of an unused slot keep their IDs.
        QCOMPARE(Ids(sheet), (QVector<int>{4, 2, 3, 1, 104, 105, 106}));
        QList<int> order{2, 1};
        // A third argument of 0 gives -1 even though the list has entries, and so does an empty
        // list further down.
        QCOMPARE(SearchPatchAreaLeftTop(sheet.AreaCoordinate, &order, 0), -1);
        order = {1, 0};
        // Of the two listed slots, 1 lies further left. The expected 0 matches its place in the
        // list, not its slot number.
        QCOMPARE(SearchPatchAreaLeftTop(sheet.AreaCoordinate, &order, 2), 0);
        order.clear();
        QCOMPARE(SearchPatchAreaLeftTop(sheet.AreaCoordinate, &order, 2), -1);
        FreeChart(chart);
    }

    void renumberHugeGrid()
    {
        // A damaged grid of 2^31 rows must not be walked cell by cell.
        tChartDefinitionDataSheets chart = MakeChart("c", {{{0, 1, 0}, {0, 0, 0}}});
        SetArea(chart.Sheets[0], 0, 1, 1, 0, 0);
        // With both sides at the int limit, even their product does not fit into an int, so
        // neither a loop over the cells nor an array of that size is possible.
        chart.Sheets[0].AreaLayout[0].RowCount = std::numeric_limits<int>::max();
        chart.Sheets[0].AreaLayout[0].ColumnCount = std::numeric_limits<int>::max();
        RenumberedID(1, chart.Sheets);
        // The patches are still numbered by row although they are stored the other way round: row
        // 0 gets 1 and row 1 gets 2.
        QCOMPARE(Ids(chart.Sheets[0]), (QVector<int>{2, 1}));
        FreeChart(chart);
    }

    void patchMeasured()
    {
        float block[PRE_RAD_FACTOR_COUNT] = {};
        QVERIFY(!IsPatchMeasured(block));
        // A single tiny value is enough; a comparison with a tolerance would take this block for
        // empty.
        block[151] = 1e-30f;
        QVERIFY(IsPatchMeasured(block));
        block[151] = 0.0f;
        // NaN compares unequal to zero, so it counts as measured. A test written as "greater or
        // less than zero" would miss it.
        block[7] = std::nanf("");
        QVERIFY(IsPatchMeasured(block));
        // Minus zero equals zero as a float although its bytes differ, so comparing the block with
        // zero bytes would give the wrong answer here.
        block[7] = -0.0f;
        QVERIFY(!IsPatchMeasured(block));
    }

    void printableRange_data()
    {
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("slot");
        QTest::addColumn<bool>("inside");
        // The last of 28 columns ends at 10 + 6 + 27 * 7 = 205 mm; a 29th would end at 212 mm,
        // beyond the 210 mm page.
        QTest::newRow("28 columns") << 28 << 1 << 0 << true;
        QTest::newRow("29 columns") << 29 << 1 << 0 << false;
        // AreaCount stays 1 and slot 0 gets no grid in this row, so the refusal comes from slot 3:
        // the check also looks at slots past the count.
        QTest::newRow("stale slot 3 beyond AreaCount") << 29 << 1 << 3 << false;
        QTest::newRow("bottom edge") << 1 << 36 << 0 << true;  // 10 + 6 + 35 * 7 = 261 mm, limit 264 mm
        // One row more than above: 10 + 6 + 36 * 7 = 268 mm, past the limit of 264 mm.
        QTest::newRow("below the bottom margin") << 1 << 37 << 0 << false;
        // 1000 + 600 + 2147483646 * 700 cut to 32 bits would be 200, which looks well inside the
        // page, so the sum needs a wider type.
        QTest::newRow("huge grid") << 0x7fffffff << 1 << 0 << false;
    }

    void printableRange()
    {
        QFETCH(int, columns);
        QFETCH(int, rows);
        QFETCH(int, slot);
        QFETCH(bool, inside);
        tChartDefinitionDataSheets chart = OneAreaA4Chart();
        tChartDefinitionData& sheet = chart.Sheets[0];
        sheet.AreaCoordinate[slot] = sheet.AreaCoordinate[0];
        sheet.AreaLayout[slot] = {rows, columns, 1};
        QCOMPARE(IsChartDefinitionRange(chart), inside);
        FreeChart(chart);
        tChartDefinitionDataSheets empty;
        // A chart without sheets has nothing that could lie outside, so it passes.
        QVERIFY(IsChartDefinitionRange(empty));
    }

    void onPage_data()
    {
        // One area of 3 x 2 patches of 6 mm on a 7 mm step on an A4 page (20 x 13 mm from the corner).
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("slot");
        QTest::addColumn<bool>("inside");
        QTest::newRow("top-left corner") << 0 << 0 << 700 << 0 << true;
        // The area is 2 * 700 + 600 = 2000 wide and 700 + 600 = 1300 high. An edge exactly on the
        // page border still counts as inside, and one hundredth of a millimetre more does not.
        QTest::newRow("bottom-right corner") << 21000 - 2000 << 29700 - 1300 << 700 << 0 << true;
        QTest::newRow("over the left edge") << -1 << 0 << 700 << 0 << false;
        QTest::newRow("over the top edge") << 0 << -1 << 700 << 0 << false;
        QTest::newRow("over the right edge") << 21000 - 2000 + 1 << 1000 << 700 << 0 << false;
        QTest::newRow("over the bottom edge") << 1000 << 29700 - 1300 + 1 << 700 << 0 << false;
        // Steps that run backwards put the last patch left of and above the first.
        QTest::newRow("backward steps, on the page") << 1400 << 700 << -700 << 0 << true;
        // The third column starts at 1000 - 2 * 700 = -400, left of the page. In the row above,
        // 1400 - 1400 and 700 - 700 both end exactly at 0.
        QTest::newRow("backward steps over the corner") << 1000 << 1000 << -700 << 0 << false;
        QTest::newRow("stale slot 3 off the page") << -1 << 0 << 700 << 3 << false;
    }

    void onPage()
    {
        QFETCH(int, left);
        QFETCH(int, top);
        QFETCH(int, step);
        QFETCH(int, slot);
        QFETCH(bool, inside);
        tChartDefinitionDataSheets chart = OneAreaA4Chart();
        tChartDefinitionData& sheet = chart.Sheets[0];
        // Slot 0 gets a grid that fits on the page, so in the row for slot 3 only the stale slot
        // can cause the refusal. In the other rows the next two lines replace it.
        sheet.AreaLayout[0] = {2, 3, 6};
        sheet.AreaCoordinate[slot] = {left, top, 600, 600, step, step};
        sheet.AreaLayout[slot] = {2, 3, 6};
        QCOMPARE(IsChartDefinitionOnPage(chart), inside);
        FreeChart(chart);
        tChartDefinitionDataSheets empty;
        QVERIFY(IsChartDefinitionOnPage(empty));
    }

    void smallHelpers()
    {
        tMeasureConditionSetting setting;
        QVERIFY(IsIlluminantConditionAllOff(setting));
        setting.MeasureConditionFlag = 0x80000;
        QVERIFY(!IsIlluminantConditionAllOff(setting));
        // 0 falls back to 150 dpi, while 300 is passed through unchanged.
        QCOMPARE(GetCisImageDpi(0), 150u);
        QCOMPARE(GetCisImageDpi(300), 300u);
        // Only the first match is returned, so the later digits 345 are ignored; with no match the
        // result is empty.
        QCOMPARE(GetMatchedString(QStringLiteral("A12b345"), QStringLiteral("[0-9]+")), QStringLiteral("12"));
        QCOMPARE(GetMatchedString(QStringLiteral("A12b345"), QStringLiteral("[A-Za-z]+")), QStringLiteral("A"));
        QCOMPARE(GetMatchedString(QStringLiteral("abc"), QStringLiteral("[0-9]+")), QString());

        bool rejected = false;
        const QRegExp name(QStringLiteral("[A-Za-z0-9 $%+\\-_]+"));
        // The parts that match are joined and the rest is dropped, here the "#", which also sets
        // the flag.
        QCOMPARE(GetStringHitPattern(rejected, QStringLiteral("ab#c"), name), QStringLiteral("abc"));
        QVERIFY(rejected);
        // The flag is still true from the call before, so this shows that a clean text resets it.
        QCOMPARE(GetStringHitPattern(rejected, QStringLiteral("Chart 1_$"), name), QStringLiteral("Chart 1_$"));
        QVERIFY(!rejected);

        float values[4] = {9, 9, 9, 9};
        // A single value as the third argument fills the first elements, while an array is copied
        // element by element. The count of 3 must leave the fourth element alone.
        SetData(values, 3, 0.5f);
        QCOMPARE(values[2], 0.5f);
        QCOMPARE(values[3], 9.0f);
        const float source[4] = {1, 2, 3, 4};
        SetData(values, 0, source); // nothing touched
        QCOMPARE(values[0], 0.5f);
        SetData(values, 4, source);
        QCOMPARE(values[3], 4.0f);
        unsigned u[2] = {};
        SetData(u, 2, 7u);
        QCOMPARE(u[1], 7u);
        double d[2] = {};
        const double ds[2] = {1.5, 2.5};
        SetData(d, 2, ds);
        QCOMPARE(d[1], 2.5);
    }
};

QTEST_GUILESS_MAIN(TestRecordHelpers)
#include "tst_recordhelpers.moc"
