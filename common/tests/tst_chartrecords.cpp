/*
 * Checks that chart and measurement records, which hold their sheets, patches and scans through
 * raw pointers, can be cleared, copied and freed without losing or sharing memory by mistake.
 * MakeChart and MakeMeasure fill records with values computed from sheet and patch indexes, so a
 * test can predict what an element holds, and the IsCleared overloads judge the outer record
 * afterwards. Plain assignment gives a view on the same arrays, CopyChart and CopyMeasure give
 * arrays of their own, so a test frees the owning records and leaves views alone. QVERIFY and
 * QCOMPARE return from the test function on failure, which skips the frees below them.
 */
#include "common/ChartRecords.h"

#include <QtTest>

#include <cstring>

// Builds a filled chart: `sheets` sheets of `patches` patches each; sheet 0
// carries an 8-bit 100 x 50 scan, the others none.
static tChartDefinitionDataSheets MakeChart(unsigned sheets, unsigned patches)
{
    // Returned by value, which hands the array pointers to the caller; the caller must pass the
    // record to FreeChart.
    tChartDefinitionDataSheets chart;
    chart.Kind = 1;
    chart.SheetCount = sheets;
    // The total over all sheets, kept in step with the per-sheet PatchCount below: 2 sheets of 3
    // patches give 6.
    chart.ChartPatchCount = sheets * patches;
    chart.MeasurementDiameter = 3;
    chart.UUID = QStringLiteral("{6f1c2a9e-8a1b-4b7e-9a55-1f0c7d1e2b3a}");
    chart.ChartName = QStringLiteral("PRESS-CHECK");
    chart.CreateTime = QStringLiteral("2026/12/17 02:00:00");
    chart.UNIT = 1;
    chart.Barcode = 1;
    chart.Recog = 4;
    chart.Sheets = new tChartDefinitionData[sheets]();
    for (unsigned s = 0; s < sheets; ++s) {
        tChartDefinitionData& sheet = chart.Sheets[s];
        sheet.Width = 21000;
        sheet.Height = 29700;
        sheet.AreaCount = 1;
        sheet.AreaLayout[0].RowCount = 1;
        sheet.AreaLayout[0].ColumnCount = int(patches);
        sheet.AreaLayout[0].PatchCount = int(patches);
        sheet.AreaCoordinate[0].LeftTopX = 1000;
        sheet.AreaCoordinate[0].PatchWidth = 600;
        sheet.AreaCoordinate[0].PatchWidthGap = 700;
        sheet.ClipAreaCount = 1;
        sheet.ClipArea[0].RightBottomY = 1234;
        sheet.BarcodeCoordinate.Width = 1500;
        sheet.PatchCount = patches;
        sheet.PatchColors = new tChartDefinitionData::PatchColor[patches]();
        for (unsigned p = 0; p < patches; ++p) {
            // IDs run on across sheets and start at 1: with 3 patches per sheet, the last patch of
            // sheet 1 gets 1 * 3 + 2 + 1 = 6, the number several tests look for.
            sheet.PatchColors[p].ID = int(s * patches + p + 1);
            sheet.PatchColors[p].Column = int(p);
            sheet.PatchColors[p].ColorSpace = 2;
            sheet.PatchColors[p].ColorValue[0] = float(p);
            sheet.PatchColors[p].ColorValue[3] = 100.0f;
        }
        // One sheet with a scan and the rest without lets a single chart cover both cases in the
        // copy and free tests.
        if (s == 0) {
            sheet.Clip = 1;
            sheet.ImageWidth = 100;
            sheet.ImageHeight = 50;
            sheet.BitPerPixel = 8;
            sheet.ImageDPI = 300;
            // The size must match the dimensions above, 100 * 50 pixels at 8 bits = 5000 bytes,
            // because a copy takes its length from them and not from the allocation.
            sheet.ImageData = new unsigned char[5000]();
            for (int i = 0; i < 5000; ++i)
                sheet.ImageData[i] = static_cast<unsigned char>(i * 7);
        }
    }
    return chart;
}

// Builds a filled measurement of `sheets` sheets with `points` points each, to be released by the
// caller with FreeMeasure. Only the second sheet carries a scan, so a record made with one sheet
// has none at all.
static tMeasurementDataSheets MakeMeasure(unsigned sheets, int points)
{
    tMeasurementDataSheets measure;
    measure.MeasureDevice = 2;
    measure.SerialNumber = QStringLiteral("12345678");
    measure.SheetCount = sheets;
    measure.MeasuredCount = sheets * unsigned(points);
    measure.MeasurementDiameter = 2;
    measure.MeasureName = QStringLiteral("JOB42");
    measure.MeasureDate = QStringLiteral("192.168.0.7");
    measure.Sheets = new tMeasurementData[sheets]();
    for (unsigned s = 0; s < sheets; ++s) {
        tMeasurementData& sheet = measure.Sheets[s];
        sheet.Page = int(s + 1);
        sheet.PatchCount = points;
        sheet.MeasuredCount = points;
        sheet.MeasureData = new tMeasurementData::tMeasureData[points]();
        for (int p = 0; p < points; ++p) {
            sheet.MeasureData[p].Column = p;
            sheet.MeasureData[p].PositionX = 100 * p;
            // Adding the point's index makes the factor differ from point to point, so a copy that
            // mixed up elements would show: point 2 holds 2.5.
            sheet.MeasureData[p].PreRadFactor[151] = 0.5f + p;
            sheet.MeasureData[p].ColorSpace = 1;
            sheet.MeasureData[p].ColorValue[2] = 200.0f;
        }
        if (s == 1) {
            sheet.ImageWidth = 30;
            sheet.ImageHeight = 20;
            sheet.BitPerPixel = 8;
            sheet.ImageDPI = 300;
            // 30 * 20 pixels at 8 bits are 600 bytes; the memset fills the whole block, so the
            // last byte, 599, can be checked in the copy.
            sheet.ImageData = new unsigned char[600];
            std::memset(sheet.ImageData, 0x5a, 600);
        }
    }
    return measure;
}

// True when the outer record is back to its starting state. The strings count as cleared whether
// null or empty, and Sheets must be null as well as the counts 0, since a leftover pointer could
// be followed or freed again.
static bool IsCleared(const tChartDefinitionDataSheets& c)
{
    return c.Kind == 0 && c.SheetCount == 0 && c.ChartPatchCount == 0 && c.MeasurementDiameter == 0
        && c.UUID.isEmpty() && c.ChartName.isEmpty() && c.CreateTime.isEmpty() && c.UNIT == 0
        && c.Barcode == 0 && c.Recog == 0 && c.Sheets == nullptr;
}

// The same check for a measurement record, over its own set of fields.
static bool IsCleared(const tMeasurementDataSheets& m)
{
    return m.MeasureDevice == 0 && m.SerialNumber.isEmpty() && m.SheetCount == 0 && m.MeasuredCount == 0
        && m.MeasurementDiameter == 0 && m.MeasureName.isEmpty() && m.MeasureDate.isEmpty()
        && m.Sheets == nullptr;
}

class TestChartRecords : public QObject
{
    Q_OBJECT

private slots:
    // The records are declared without an initialiser, so this relies on their own defaults. The
    // other tests need that too: they declare a record, set two or three fields and expect the
    // rest to be zero, empty or null.
    void declaredRecordsStartCleared()
    {
        tChartDefinitionDataSheets chart;
        tMeasurementDataSheets measure;
        QVERIFY(IsCleared(chart));
        QVERIFY(IsCleared(measure));
        tMeasurementData::tMeasureData point;
        for (int i = 0; i < PRE_RAD_FACTOR_COUNT; ++i)
            QCOMPARE(point.PreRadFactor[i], 0.0f);
    }

    // Clearing only resets the record it is given. It must not delete the arrays, because another
    // record may still own them, and it cannot be used in place of a free on the owner, or the
    // arrays would leak.
    void clearResetsWithoutFreeing()
    {
        tChartDefinitionDataSheets chart = MakeChart(2, 3);
        tChartDefinitionDataSheets view = chart; // a view shares the arrays
        ClearChart(view);
        QVERIFY(IsCleared(view));
        // The owner's pointer and the data behind it must survive the clearing of the view;
        // reading element [1][2] would fail under a memory checker if the arrays had been deleted.
        QVERIFY(chart.Sheets != nullptr);
        QCOMPARE(chart.Sheets[1].PatchColors[2].ID, 6); // still alive
        FreeChart(chart);

        tMeasurementDataSheets measure = MakeMeasure(1, 2);
        tMeasurementDataSheets measureView = measure;
        ClearMeasure(measureView);
        QVERIFY(IsCleared(measureView));
        QCOMPARE(measure.Sheets[0].MeasureData[1].PositionX, 100);
        FreeMeasure(measure);
    }

    // A free must leave the record cleared and not just delete its arrays. The second call depends
    // on that: with Sheets null and the counts 0 there is nothing left to delete twice.
    void freeBringsFilledRecordsBackToCleared()
    {
        tChartDefinitionDataSheets chart = MakeChart(3, 4);
        FreeChart(chart);
        QVERIFY(IsCleared(chart));
        FreeChart(chart); // freeing a cleared record again does nothing
        QVERIFY(IsCleared(chart));

        tMeasurementDataSheets measure = MakeMeasure(2, 5);
        FreeMeasure(measure);
        QVERIFY(IsCleared(measure));
        FreeMeasure(measure);
        QVERIFY(IsCleared(measure));
    }

    // A count without an array can come from a record that was only partly filled. A free that
    // looped by SheetCount alone would follow the null Sheets pointer here, so it has to look at
    // the pointer and then still reset the count and the strings.
    void freeWithCountButNoSheetsOnlyClears()
    {
        tChartDefinitionDataSheets chart;
        chart.SheetCount = 4;
        chart.ChartName = QStringLiteral("BROKEN");
        FreeChart(chart);
        QVERIFY(IsCleared(chart));

        tMeasurementDataSheets measure;
        measure.SheetCount = 2;
        measure.SerialNumber = QStringLiteral("1");
        FreeMeasure(measure);
        QVERIFY(IsCleared(measure));
    }

    // Rows for imageByteCount, which runs once for each; the expected size is width * height *
    // bits / 8, and 0 as soon as a dimension or the depth is negative.
    void imageByteCount_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("bits");
        QTest::addColumn<qulonglong>("bytes");
        QTest::newRow("8 bit 100x50") << 100 << 50 << 8 << qulonglong(5000);
        QTest::newRow("24 bit 10x10") << 10 << 10 << 24 << qulonglong(300);
        QTest::newRow("no image") << 0 << 0 << 0 << qulonglong(0);
        QTest::newRow("negative width") << -100 << 50 << 8 << qulonglong(0);
        QTest::newRow("negative depth") << 100 << 50 << -8 << qulonglong(0);
        // 70000 * 70000 is 4,900,000,000, above the 4,294,967,295 an unsigned 32-bit value can
        // hold, so the product must be formed in a wider type from the first multiplication on.
        QTest::newRow("no 32-bit overflow") << 70000 << 70000 << 8 << qulonglong(4900000000ULL);
    }

    void imageByteCount()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, bits);
        QFETCH(qulonglong, bytes);
        tMeasurementData measureSheet;
        measureSheet.ImageWidth = width;
        measureSheet.ImageHeight = height;
        measureSheet.BitPerPixel = bits;
        // Both sides are cast to qulonglong because QCOMPARE needs operands of one type.
        QCOMPARE(qulonglong(MeasureImageByteCount(measureSheet)), bytes);
        // The chart sheet's width and height are unsigned, so -100 would turn into 4294967196 and
        // no longer be a negative case. The negative depth still goes through, as BitPerPixel is
        // signed in both records.
        if (width >= 0 && height >= 0) {
            tChartDefinitionData chartSheet;
            chartSheet.ImageWidth = unsigned(width);
            chartSheet.ImageHeight = unsigned(height);
            chartSheet.BitPerPixel = bits;
            QCOMPARE(qulonglong(ChartImageByteCount(chartSheet)), bytes);
        }
    }

    // Goes through the copy in three steps: values equal, pointers different, then writes to the
    // copy and its release, neither of which may reach the source.
    void copyChartIsDeepAndIndependent()
    {
        tChartDefinitionDataSheets source = MakeChart(2, 3);
        tChartDefinitionDataSheets copy = CopyChart(source);

        QCOMPARE(copy.Kind, 1);
        QCOMPARE(copy.SheetCount, 2u);
        QCOMPARE(copy.ChartPatchCount, 6u);
        QCOMPARE(copy.MeasurementDiameter, 3);
        QCOMPARE(copy.UUID, source.UUID);
        QCOMPARE(copy.ChartName, source.ChartName);
        QCOMPARE(copy.CreateTime, source.CreateTime);
        QCOMPARE(copy.UNIT, 1u);
        QCOMPARE(copy.Barcode, 1);
        QCOMPARE(copy.Recog, 4);
        QVERIFY(copy.Sheets != source.Sheets);

        // Sheet 0 is the one with a scan, so its image must be a new block with the same 5000
        // bytes; the fixed-size parts such as AreaLayout and ClipArea must come across by value.
        const tChartDefinitionData& s0 = copy.Sheets[0];
        QCOMPARE(s0.Width, 21000);
        QCOMPARE(s0.AreaLayout[0].ColumnCount, 3);
        QCOMPARE(s0.AreaCoordinate[0].PatchWidthGap, 700);
        QCOMPARE(s0.ClipArea[0].RightBottomY, 1234);
        QCOMPARE(s0.BarcodeCoordinate.Width, 1500);
        QCOMPARE(s0.ImageDPI, 300u);
        QVERIFY(s0.ImageData != nullptr);
        QVERIFY(s0.ImageData != source.Sheets[0].ImageData);
        QCOMPARE(std::memcmp(s0.ImageData, source.Sheets[0].ImageData, 5000), 0);
        QVERIFY(s0.PatchColors != source.Sheets[0].PatchColors);
        QCOMPARE(copy.Sheets[1].PatchColors[2].ID, 6);
        // The cast gives nullptr the type of ImageData, without which QCOMPARE would not match its
        // two arguments.
        QCOMPARE(copy.Sheets[1].ImageData, static_cast<unsigned char*>(nullptr)); // no scan stays none

        // Changing the copy leaves the source alone.
        copy.Sheets[0].PatchColors[1].ColorValue[0] = 55.0f;
        copy.Sheets[0].ImageData[4999] = 0;
        QCOMPARE(source.Sheets[0].PatchColors[1].ColorValue[0], 1.0f);
        // The cast keeps the low byte, as it did when the chart was filled: 4999 * 7 = 34993,
        // which leaves 177. That differs from the 0 just written to the copy, so a shared block
        // would be noticed.
        QCOMPARE(source.Sheets[0].ImageData[4999], static_cast<unsigned char>(4999 * 7));

        // Freeing the copy leaves the source intact (ASan reports any sharing).
        FreeChart(copy);
        QVERIFY(IsCleared(copy));
        QCOMPARE(source.Sheets[1].PatchColors[0].ColorValue[3], 100.0f);
        QCOMPARE(source.Sheets[0].ImageData[10], static_cast<unsigned char>(70));
        FreeChart(source);
    }

    // An empty record must give an empty copy, with Sheets null and not a zero-length array;
    // freeing such a copy is then harmless.
    void copyOfClearedChartIsCleared()
    {
        tChartDefinitionDataSheets cleared;
        tChartDefinitionDataSheets copy = CopyChart(cleared);
        QVERIFY(IsCleared(copy));
        FreeChart(copy);

        tMeasurementDataSheets clearedMeasure;
        tMeasurementDataSheets measureCopy = CopyMeasure(clearedMeasure);
        QVERIFY(IsCleared(measureCopy));
        FreeMeasure(measureCopy);
    }

    // Covers records whose counts and pointers disagree: patches without an array, an image size
    // without image bytes, sheets without an array, and a negative patch count.
    void copyKeepsCountsOfDamagedSource()
    {
        // Counts without arrays: the copy still owns arrays of those sizes
        // (zero-filled), so its readers may trust the counts.
        tChartDefinitionDataSheets chart;
        chart.SheetCount = 1;
        chart.Sheets = new tChartDefinitionData[1]();
        chart.Sheets[0].PatchCount = 4;
        chart.Sheets[0].ImageWidth = 10;
        chart.Sheets[0].ImageHeight = 10;
        chart.Sheets[0].BitPerPixel = 8; // dimensions but no image bytes
        tChartDefinitionDataSheets copy = CopyChart(chart);
        QVERIFY(copy.Sheets[0].PatchColors != nullptr);
        QCOMPARE(copy.Sheets[0].PatchColors[3].ID, 0);
        // Image bytes are the exception to the rule above: a missing scan stays null although 10 *
        // 10 at 8 bits would be 100 bytes. Readers must therefore test ImageData itself and not go
        // by the dimensions.
        QCOMPARE(copy.Sheets[0].ImageData, static_cast<unsigned char*>(nullptr));
        FreeChart(copy);
        FreeChart(chart);

        tChartDefinitionDataSheets noSheets;
        noSheets.SheetCount = 2;
        tChartDefinitionDataSheets noSheetsCopy = CopyChart(noSheets);
        // The count of 2 is kept and backed by two new sheets, each empty, so a loop up to
        // SheetCount can read them.
        QCOMPARE(noSheetsCopy.SheetCount, 2u);
        QVERIFY(noSheetsCopy.Sheets != nullptr);
        QCOMPARE(noSheetsCopy.Sheets[1].PatchCount, 0u);
        FreeChart(noSheetsCopy);

        tMeasurementDataSheets measure;
        measure.SheetCount = 1;
        measure.Sheets = new tMeasurementData[1]();
        measure.Sheets[0].PatchCount = -3; // a negative count gets no array
        tMeasurementDataSheets measureCopy = CopyMeasure(measure);
        // PatchCount is signed in a measurement sheet; used unchecked as an array length, -3 would
        // make new[] throw or ask for a huge block.
        QCOMPARE(measureCopy.Sheets[0].MeasureData, static_cast<tMeasurementData::tMeasureData*>(nullptr));
        FreeMeasure(measureCopy);
        FreeMeasure(measure);
    }

    // The same three steps for a measurement. Here the scan sits on sheet 1, so sheet 0 shows that
    // a missing image stays missing.
    void copyMeasureIsDeepAndIndependent()
    {
        tMeasurementDataSheets source = MakeMeasure(2, 3);
        tMeasurementDataSheets copy = CopyMeasure(source);

        QCOMPARE(copy.MeasureDevice, 2);
        QCOMPARE(copy.SerialNumber, QStringLiteral("12345678"));
        QCOMPARE(copy.SheetCount, 2u);
        QCOMPARE(copy.MeasuredCount, 6u);
        QCOMPARE(copy.MeasurementDiameter, 2);
        QCOMPARE(copy.MeasureName, QStringLiteral("JOB42"));
        QCOMPARE(copy.MeasureDate, QStringLiteral("192.168.0.7"));
        QVERIFY(copy.Sheets != source.Sheets);
        QCOMPARE(copy.Sheets[0].ImageData, static_cast<unsigned char*>(nullptr)); // handheld: no scan
        QVERIFY(copy.Sheets[1].ImageData != nullptr);
        QVERIFY(copy.Sheets[1].ImageData != source.Sheets[1].ImageData);
        QCOMPARE(copy.Sheets[1].ImageData[599], static_cast<unsigned char>(0x5a));
        QCOMPARE(copy.Sheets[1].Page, 2);
        QCOMPARE(copy.Sheets[1].MeasureData[2].PreRadFactor[151], 2.5f);
        QCOMPARE(copy.Sheets[1].MeasureData[2].PositionX, 200);
        QCOMPARE(copy.Sheets[1].MeasureData[2].ColorValue[2], 200.0f);

        // Overwrites one value in the points and one in the image, the two kinds of array a sheet
        // owns, and expects both unchanged in the source.
        copy.Sheets[1].MeasureData[2].PreRadFactor[151] = 0.0f;
        copy.Sheets[1].ImageData[0] = 0;
        QCOMPARE(source.Sheets[1].MeasureData[2].PreRadFactor[151], 2.5f);
        QCOMPARE(source.Sheets[1].ImageData[0], static_cast<unsigned char>(0x5a));

        FreeMeasure(copy);
        QVERIFY(IsCleared(copy));
        QCOMPARE(source.Sheets[0].MeasureData[1].PositionX, 100);
        FreeMeasure(source);
    }

    // Pins down that assignment copies the pointers only, at the level of the sheets and of the
    // patches inside them. Code that wants a record of its own has to call CopyChart.
    void assigningGivesAView()
    {
        tChartDefinitionDataSheets owner = MakeChart(1, 2);
        const tChartDefinitionDataSheets view = owner;
        QCOMPARE(view.Sheets, owner.Sheets);
        QCOMPARE(view.Sheets[0].PatchColors, owner.Sheets[0].PatchColors);
        // From here on the pointers in `view` dangle, so it must not be read or freed after this
        // line.
        FreeChart(owner); // only the owner frees
    }
};

QTEST_GUILESS_MAIN(TestChartRecords)
#include "tst_chartrecords.moc"
