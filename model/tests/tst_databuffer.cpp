/*
 * Checks CDataBuffer, which holds a chart's sheets, the measured sheets, an undo copy of both and
 * the scans that belong to them. The helpers build small sheets whose numbers give away where each
 * patch came from, and the tests then cut regions out, store recognition results and patches, and
 * copy, clear or save pages. The buffer's current page numbers, counted from 0, choose the sheet
 * that a recognition or a stored patch goes to. Sheets and undo copies may share one scan, so
 * several tests compare pointers as well as bytes, and leave it to the buffer to free each scan
 * once.
 */
#include <QtTest>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "CDataBuffer.h"
#include "CModel.h"

namespace {

// patches may be less than rows * columns; the last row is then short, as with { 3, 3, 8 }, whose
// last row has two patches.
struct Area
{
    int rows;
    int columns;
    int patches;
};

// A chart sheet with the given areas, patches numbered in area, row, column
// order; area a starts at x = 1000 * a, patches 600 wide at a pitch of 700.
tChartDefinitionData MakeSheet(const QList<Area>& areas)
{
    tChartDefinitionData sheet;
    sheet.Width = 21000;
    sheet.Height = 29700;
    sheet.AreaCount = unsigned(areas.size());
    unsigned total = 0;
    for (const Area& area : areas) {
        total += unsigned(area.patches);
    }
    sheet.PatchCount = total;
    sheet.PatchColors = new tChartDefinitionData::PatchColor[total]();
    unsigned next = 0;
    for (int a = 0; a < areas.size(); ++a) {
        sheet.AreaLayout[a] = { areas[a].rows, areas[a].columns, areas[a].patches };
        // Column 2 of area 1 thus starts at x = 1000 + 2 * 700 = 2400. validRegion() relies on
        // this arithmetic when it checks the corners of the new areas.
        sheet.AreaCoordinate[a] = { 1000 * a, 2000, 600, 500, 700, 650 };
        for (int i = 0; i < areas[a].patches; ++i) {
            // next is raised here, so the ID and the colour value below count from 1: the sixth
            // patch has ID 6 and value 6. The value stays with a patch when it is renumbered and
            // so tells its old number.
            auto& patch = sheet.PatchColors[next++];
            patch.ID = int(next);
            patch.Area = a;
            // The place follows from the running index: with 3 columns, i = 5 is row 1, column 2.
            patch.Row = i / areas[a].columns;
            patch.Column = i % areas[a].columns;
            patch.ColorSpace = 1;
            patch.ColorValue[0] = float(next);
        }
    }
    return sheet;
}

// Measuring points that match the sheet's patches one to one; the spectral
// block of point i starts with i + 1.
tMeasurementData MakeMeasureSheet(const tChartDefinitionData& sheet)
{
    tMeasurementData measure;
    measure.Page = 1;
    measure.PatchCount = int(sheet.PatchCount);
    measure.MeasuredCount = int(sheet.PatchCount);
    measure.MeasureData = new tMeasurementData::tMeasureData[sheet.PatchCount]();
    // Entry i takes the place of chart patch i, so one index names the same patch in both arrays.
    for (unsigned i = 0; i < sheet.PatchCount; ++i) {
        auto& entry = measure.MeasureData[i];
        entry.Area = sheet.PatchColors[i].Area;
        entry.Row = sheet.PatchColors[i].Row;
        entry.Column = sheet.PatchColors[i].Column;
        // The position and the first spectral value both carry the index, so an entry can be
        // recognised after it has moved: entry 5 has position 500 and value 6.
        entry.PositionX = 100 * int(i);
        entry.PreRadFactor.Value[0] = float(i + 1);
    }
    return measure;
}

// For sheets that stay with the test. Sheets put into one of the buffer's records are freed by the
// buffer and must not come here.
void FreeSheet(tChartDefinitionData& sheet)
{
    delete[] sheet.PatchColors;
    delete[] sheet.ImageData;
    sheet = tChartDefinitionData();
}

void FreeSheet(tMeasurementData& sheet)
{
    delete[] sheet.MeasureData;
    delete[] sheet.ImageData;
    sheet = tMeasurementData();
}

// Sets nothing but the place. That is enough to name a patch for removal, which goes by area, row
// and column and not by ID.
tChartDefinitionData::PatchColor At(int area, int row, int column)
{
    tChartDefinitionData::PatchColor patch;
    patch.Area = area;
    patch.Row = row;
    patch.Column = column;
    return patch;
}

// A recognised coordinate of one area with the given grid, no clip image.
tVR8_ChartCoordinate MakeCoordinate(int rows, int columns)
{
    tVR8_ChartCoordinate coordinate;
    // Zeroing leaves Clip at 0 and the image pointer null; a test that wants a clip image sets
    // both itself.
    std::memset(&coordinate, 0, sizeof coordinate);
    coordinate.Width = 21000;
    coordinate.Height = 29700;
    coordinate.AreaCount = 1;
    coordinate.PatchCount = rows * columns;
    coordinate.AreaLayout[0] = { rows, columns, rows * columns };
    coordinate.AreaCoordinate[0] = { 1500, 2500, 600, 600, 700, 700 };
    return coordinate;
}

// One point per patch, row by row. The position tells the points apart: row 1, column 2 lies at x
// = 1020, y = 2010.
std::vector<tVR8_PatchMeasurePoint> MakePoints(int rows, int columns)
{
    std::vector<tVR8_PatchMeasurePoint> points;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            points.push_back({ 1000 + 10 * c, 2000 + 10 * r, 0, r, c });
        }
    }
    return points;
}

// At 8 bits per pixel a scan is 8 * 8 = 64 bytes. ScanFills() reads that many from each scan, so
// it must not be given a smaller one.
constexpr int SCAN_SIDE = 8;

unsigned char* FilledScan(unsigned char fill)
{
    unsigned char* scan = new unsigned char[SCAN_SIDE * SCAN_SIDE];
    std::memset(scan, fill, SCAN_SIDE * SCAN_SIDE);
    return scan;
}

// "f f": the fill of every sheet's scan, "-" for a sheet without one; empty
// when the record holds no sheets.  A scan whose bytes are not all one fill
// reads "?".
template <typename Sheet>
QString ScanFills(const Sheet* sheets, unsigned count)
{
    QStringList fills;
    for (unsigned i = 0; sheets && i < count; ++i) {
        const unsigned char* scan = sheets[i].ImageData;
        if (!scan) {
            fills << QStringLiteral("-");
            continue;
        }
        // Reading every byte, not just the first, also touches the whole scan, so that one freed
        // or cut short does not go unnoticed in a sanitizer build.
        const bool even = std::all_of(scan, scan + SCAN_SIDE * SCAN_SIDE,
                                      [scan](unsigned char byte) { return byte == scan[0]; });
        fills << (even ? QString::number(scan[0]) : QStringLiteral("?"));
    }
    return fills.join(' ');
}

} // namespace

// QTest carries the columns of a data table as QVariants, which need these types registered. The
// macro has to stand at global scope, outside the namespace above.
Q_DECLARE_METATYPE(Area)
Q_DECLARE_METATYPE(tChartDefinitionData::PatchColor)

class TestDataBuffer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void validRegion_data();
    void validRegion();
    void validRegionCopiesPointsAndRenumbers();
    void validRegionInPlace();
    void validRegionLimits();
    void recognitionBuildsChartAndSheet();
    void recognitionTakesSizeFromImage();
    void recognitionPageOutsideChart();
    void rotatedSheetExchangesRowAndColumn();
    void storingPatches();
    void storingHandheldPatchesCountsOnce();
    void handheldLaterPageKeepsEarlierSheets();
    void measurePagesListOnlyMeasuredSheets();
    void undoCopiesShareScans();
    void savedPagesShareTheBuffersOwnScan();
    void sharedScansHaveOneOwner_data();
    void sharedScansHaveOneOwner();
    void resisterChartFollowsMeasuredPages();
    void clipDataIsDropped();
    void failedSheetIsKept();

private:
    std::unique_ptr<CModel> m_model;
    // Belongs to the model and is gone once cleanup() has destroyed it, so init() fetches it anew
    // for each test.
    CDataBuffer* m_buffer = nullptr;
    QStringList m_arguments;
};

void TestDataBuffer::init()
{
    m_model.reset(new CModel(nullptr, &m_arguments));
    m_buffer = m_model->GetDataBuffer();
}

void TestDataBuffer::cleanup()
{
    m_model.reset();
    m_buffer = nullptr;
}

// ConvertValidRegion leaves full rectangles only. A row is cut into runs of kept patches, and
// neighbouring rows with the same runs are joined into one rectangle. The new areas are listed by
// source area, then from top to bottom and left to right.
void TestDataBuffer::validRegion_data()
{
    QTest::addColumn<QList<Area>>("areas");
    QTest::addColumn<QList<tChartDefinitionData::PatchColor>>("removed");
    QTest::addColumn<QList<QList<int>>>("expected");  // per rectangle: area, first row, first column, rows, columns

    // The middle row falls into two single patches. The full rows above and below it are not
    // neighbours and cannot be joined, which makes four rectangles.
    QTest::newRow("3x3 minus its centre")
        << QList<Area>{ { 3, 3, 9 } } << QList<tChartDefinitionData::PatchColor>{ At(0, 1, 1) }
        << QList<QList<int>>{ { 0, 0, 0, 1, 3 }, { 0, 1, 0, 1, 1 }, { 0, 1, 2, 1, 1 }, { 0, 2, 0, 1, 3 } };
    QTest::newRow("nothing removed keeps every area")
        << QList<Area>{ { 2, 4, 8 }, { 3, 2, 6 } } << QList<tChartDefinitionData::PatchColor>{}
        << QList<QList<int>>{ { 0, 0, 0, 2, 4 }, { 1, 0, 0, 3, 2 } };
    // Eight patches fill two rows of three and two places of the last row, so the short row
    // becomes an area of its own.
    QTest::newRow("short last row keeps its patches")
        << QList<Area>{ { 3, 3, 8 } } << QList<tChartDefinitionData::PatchColor>{}
        << QList<QList<int>>{ { 0, 0, 0, 2, 3 }, { 0, 2, 0, 1, 2 } };
    // Seven patches fill row 0 and three places of row 1. Without column 1 the patches at columns
    // 0 and 2 stand alone.
    QTest::newRow("short last row with a removed patch")
        << QList<Area>{ { 2, 4, 7 } } << QList<tChartDefinitionData::PatchColor>{ At(0, 1, 1) }
        << QList<QList<int>>{ { 0, 0, 0, 1, 4 }, { 0, 1, 0, 1, 1 }, { 0, 1, 2, 1, 1 } };
    // The runs are columns 0 and 2 in all three rows, so the rows join into two strips of 3 by 1.
    QTest::newRow("removed column splits the area")
        << QList<Area>{ { 3, 3, 9 } }
        << QList<tChartDefinitionData::PatchColor>{ At(0, 0, 1), At(0, 1, 1), At(0, 2, 1) }
        << QList<QList<int>>{ { 0, 0, 0, 3, 1 }, { 0, 0, 2, 3, 1 } };
    // Area 0 yields nothing, so source area 1 becomes the first area of the result and no empty
    // area is left in its place.
    QTest::newRow("whole area removed")
        << QList<Area>{ { 1, 2, 2 }, { 1, 1, 1 } }
        << QList<tChartDefinitionData::PatchColor>{ At(0, 0, 0), At(0, 0, 1) }
        << QList<QList<int>>{ { 1, 0, 0, 1, 1 } };
    QTest::newRow("everything removed")
        << QList<Area>{ { 1, 1, 1 } } << QList<tChartDefinitionData::PatchColor>{ At(0, 0, 0) }
        << QList<QList<int>>{};
}

void TestDataBuffer::validRegion()
{
    QFETCH(QList<Area>, areas);
    QFETCH(QList<tChartDefinitionData::PatchColor>, removed);
    QFETCH(QList<QList<int>>, expected);

    tChartDefinitionData sheet = MakeSheet(areas);
    tMeasurementData measure = MakeMeasureSheet(sheet);
    // The output starts out with the full layout of the source, so areas and counts that the
    // conversion fails to replace show up in the checks below.
    tChartDefinitionData outSheet = MakeSheet(areas);
    tMeasurementData outMeasure = MakeMeasureSheet(outSheet);

    QCOMPARE(m_buffer->ConvertValidRegion(&outSheet, &outMeasure, &sheet, &measure, &removed), 0);

    QCOMPARE(int(outSheet.AreaCount), expected.size());
    int patches = 0;
    for (int i = 0; i < expected.size(); ++i) {
        const QList<int>& want = expected[i];
        const int sourceArea = want[0];
        QCOMPARE(outSheet.AreaLayout[i].RowCount, want[3]);
        QCOMPARE(outSheet.AreaLayout[i].ColumnCount, want[4]);
        QCOMPARE(outSheet.AreaLayout[i].PatchCount, want[3] * want[4]);
        const auto& from = sheet.AreaCoordinate[sourceArea];
        const auto& to = outSheet.AreaCoordinate[i];
        // The new corner lies whole pitches away from the source area's corner: a rectangle that
        // begins at column 2 starts 2 * 700 = 1400 further right.
        QCOMPARE(to.LeftTopX, from.LeftTopX + from.PatchWidthGap * want[2]);
        QCOMPARE(to.LeftTopY, from.LeftTopY + from.PatchHeightGap * want[1]);
        QCOMPARE(to.PatchWidth, from.PatchWidth);
        QCOMPARE(to.PatchHeightGap, from.PatchHeightGap);
        patches += want[3] * want[4];
    }
    // The slots behind the last area have to be cleared; leaving them out of AreaCount is not
    // enough.
    for (int i = expected.size(); i < CHART_AREA_MAX; ++i) {
        QCOMPARE(outSheet.AreaLayout[i].PatchCount, 0);
    }
    QCOMPARE(int(outSheet.PatchCount), patches);
    QCOMPARE(outMeasure.PatchCount, patches);

    FreeSheet(sheet);
    FreeSheet(measure);
    FreeSheet(outSheet);
    FreeSheet(outMeasure);
}

void TestDataBuffer::validRegionCopiesPointsAndRenumbers()
{
    tChartDefinitionData sheet = MakeSheet({ { 3, 3, 9 } });
    tMeasurementData measure = MakeMeasureSheet(sheet);
    tChartDefinitionData outSheet = MakeSheet({ { 1, 1, 1 } });  // too small: grown
    tMeasurementData outMeasure = MakeMeasureSheet(outSheet);
    const QList<tChartDefinitionData::PatchColor> removed { At(0, 1, 1) };

    QCOMPARE(m_buffer->ConvertValidRegion(&outSheet, &outMeasure, &sheet, &measure, &removed), 0);
    QCOMPARE(outSheet.PatchCount, 8u);
    // The right patch of the middle row (source 0,1,2, the sixth patch) is
    // alone in the third area and has the third new ID... in reading order of
    // the rectangles: top row 1-3, left 4, right 5, bottom 6-8.
    const auto& right = outSheet.PatchColors[4];
    QCOMPARE(right.Area, 2);
    QCOMPARE(right.Row, 0);
    QCOMPARE(right.Column, 0);
    QCOMPARE(right.ID, 5);
    // The value 6 is the patch's old number. Its new ID is 5 because the removed centre was number
    // 5.
    QCOMPARE(right.ColorValue[0], 6.0f);
    const auto& point = outMeasure.MeasureData[4];
    QCOMPARE(point.Area, 2);
    // Source entry 5, at position 100 * 5, has moved to index 4 together with its chart patch.
    QCOMPARE(point.PositionX, 500);
    QCOMPARE(point.PreRadFactor.Value[0], 6.0f);
    const auto& bottom = outSheet.PatchColors[7];
    // The bottom row is the fourth rectangle, and its last patch, number 9 before, is now the
    // eighth.
    QCOMPARE(bottom.Area, 3);
    QCOMPARE(bottom.Column, 2);
    QCOMPARE(bottom.ColorValue[0], 9.0f);

    FreeSheet(sheet);
    FreeSheet(measure);
    FreeSheet(outSheet);
    FreeSheet(outMeasure);
}

void TestDataBuffer::validRegionInPlace()
{
    tChartDefinitionData sheet = MakeSheet({ { 3, 3, 9 } });
    tMeasurementData measure = MakeMeasureSheet(sheet);
    const QList<tChartDefinitionData::PatchColor> removed { At(0, 1, 1) };
    // Source and destination are the same records, so the conversion must not lose what it still
    // has to read. Old patch 9 has to arrive at index 7 in both arrays.
    QCOMPARE(m_buffer->ConvertValidRegion(&sheet, &measure, &sheet, &measure, &removed), 0);
    QCOMPARE(sheet.AreaCount, 4u);
    QCOMPARE(sheet.PatchCount, 8u);
    QCOMPARE(measure.PatchCount, 8);
    QCOMPARE(sheet.PatchColors[7].ColorValue[0], 9.0f);
    QCOMPARE(measure.MeasureData[7].PreRadFactor.Value[0], 9.0f);
    FreeSheet(sheet);
    FreeSheet(measure);
}

void TestDataBuffer::validRegionLimits()
{
    // Every other patch of a row of 101 removed: 51 one-patch areas.
    tChartDefinitionData sheet = MakeSheet({ { 1, 101, 101 } });
    tMeasurementData measure = MakeMeasureSheet(sheet);
    QList<tChartDefinitionData::PatchColor> removed;
    // c runs over the odd columns 1 to 99, so 50 patches go and each of the 51 that stay is cut
    // off from the others.
    for (int c = 1; c < 101; c += 2) {
        removed << At(0, 0, c);
    }
    // The number of areas has to be known before the first write: with source and destination the
    // same, a conversion given up halfway would leave a damaged sheet.
    QCOMPARE(m_buffer->ConvertValidRegion(&sheet, &measure, &sheet, &measure, &removed),
             FuncRetCode(CDataBuffer::ErrorTooManyAreas));
    QCOMPARE(sheet.AreaCount, 1u);  // untouched

    // Patches listed that the sheet does not have do not shrink the arrays
    // below what is written.
    const QList<tChartDefinitionData::PatchColor> strangers { At(7, 7, 7), At(8, 8, 8) };
    tChartDefinitionData small = MakeSheet({ { 1, 3, 3 } });
    tMeasurementData smallMeasure = MakeMeasureSheet(small);
    // Neither listed patch is on the sheet. Sizing the arrays as 3 patches less 2 listed ones
    // would give room for 1 where 3 are written.
    QCOMPARE(m_buffer->ConvertValidRegion(&small, &smallMeasure, &small, &smallMeasure, &strangers), 0);
    QCOMPARE(small.PatchCount, 3u);

    tChartDefinitionData empty;
    tMeasurementData emptyMeasure;
    // The destination has to bring arrays of its own. One that is too small is grown, but a
    // default record has none and is refused.
    QCOMPARE(m_buffer->ConvertValidRegion(&empty, &emptyMeasure, &small, &smallMeasure, nullptr),
             FuncRetCode(CDataBuffer::ErrorNoArrays));

    FreeSheet(sheet);
    FreeSheet(measure);
    FreeSheet(small);
    FreeSheet(smallMeasure);
}

void TestDataBuffer::recognitionBuildsChartAndSheet()
{
    tVR8_ChartCoordinate coordinate = MakeCoordinate(2, 3);
    std::vector<tVR8_PatchMeasurePoint> points = MakePoints(2, 3);
    std::vector<unsigned char> pixels(40 * 30, 7);
    tVR8_Image image { 40, 30, 8, 0, pixels.data() };

    // The last two arguments are the number of points and the measuring area. An area of 7 is
    // stored as diameter 1, while the 2 passed in the next test is stored as 2.
    QCOMPARE(m_buffer->SavePreMeasurementResult(&coordinate, &image, points.data(), 6, 7), 0);
    const tChartDefinitionDataSheets* chart = m_buffer->GetChart();
    QCOMPARE(chart->SheetCount, 1u);
    QCOMPARE(chart->ChartPatchCount, 6u);
    QCOMPARE(chart->MeasurementDiameter, 1);  // area above 4
    const tChartDefinitionData& sheet = chart->Sheets[0];
    QCOMPARE(sheet.Width, 21000);
    QCOMPARE(sheet.AreaCount, 1u);
    QCOMPARE(sheet.AreaCoordinate[0].LeftTopX, 1500);
    QCOMPARE(sheet.Clip, 0);
    // Recognition finds places but no colours, so each patch starts with the model's current
    // colour system and that system's initial value.
    const int colorSpace = m_model->GetSetting().ColorSystem;
    const float initial = m_model->GetColorSpaceInit(unsigned(colorSpace));
    for (int i = 0; i < 6; ++i) {
        QCOMPARE(sheet.PatchColors[i].ID, i + 1);
        QCOMPARE(sheet.PatchColors[i].Row, i / 3);
        QCOMPARE(sheet.PatchColors[i].Column, i % 3);
        QCOMPARE(sheet.PatchColors[i].ColorSpace, colorSpace);
        QCOMPARE(sheet.PatchColors[i].ColorValue[0], initial);
    }

    tMeasurementDataSheets* measure = nullptr;
    m_buffer->GetMeasure(&measure);
    QCOMPARE(measure->SheetCount, 1u);
    QCOMPARE(measure->MeasureDevice, 0);
    const tMeasurementData& measured = measure->Sheets[0];
    QCOMPARE(measured.PatchCount, 6);
    QCOMPARE(measured.ImageWidth, 40);
    QCOMPARE(measured.ImageDPI, 300);
    // The buffer needs a copy of its own, since the pixels belong to the vector above and go away
    // with it.
    QVERIFY(measured.ImageData != pixels.data());
    // 1199 is the last index of the 40 * 30 bytes, so this shows that the copy reaches the end of
    // the image.
    QCOMPARE(measured.ImageData[1199], 7);
    // Entry 5 is row 1, column 2, which MakePoints() puts at 1000 + 10 * 2 and 2000 + 10 * 1.
    QCOMPARE(measured.MeasureData[5].PositionX, 1020);
    QCOMPARE(measured.MeasureData[5].PositionY, 2010);
}

void TestDataBuffer::recognitionTakesSizeFromImage()
{
    tVR8_ChartCoordinate coordinate = MakeCoordinate(1, 1);
    // A width of 0 makes the buffer work it out from the image: 3508 pixels at 300 per inch are
    // 3508 * 2540 / 300 = 29701.07 hundredths of a millimetre, stored as 29701.
    coordinate.Width = 0;
    std::vector<tVR8_PatchMeasurePoint> points = MakePoints(1, 1);
    // Only the image's dimensions are needed here; it comes without pixels and the call still
    // succeeds.
    tVR8_Image image { 3508, 2, 8, 0, nullptr };
    QCOMPARE(m_buffer->SavePreMeasurementResult(&coordinate, &image, points.data(), 1, 2), 0);
    QCOMPARE(m_buffer->GetChart()->Sheets[0].Width, 29701);
    QCOMPARE(m_buffer->GetChart()->MeasurementDiameter, 2);
}

void TestDataBuffer::recognitionPageOutsideChart()
{
    tVR8_ChartCoordinate coordinate = MakeCoordinate(1, 2);
    std::vector<tVR8_PatchMeasurePoint> points = MakePoints(1, 2);
    m_buffer->SetMeasureCurrentPageNo(1);  // the recognised chart has one sheet
    QCOMPARE(m_buffer->SavePreMeasurementResult(&coordinate, nullptr, points.data(), 2, 1),
             FuncRetCode(CDataBuffer::ErrorPageOutOfRange));
    // A refused page must not leave a half-made chart behind: the count is 0 and the sheet pointer
    // is null together.
    QCOMPARE(m_buffer->GetChart()->SheetCount, 0u);
    QVERIFY(m_buffer->GetChart()->Sheets == nullptr);
}

void TestDataBuffer::rotatedSheetExchangesRowAndColumn()
{
    tChartDefinitionDataSheets* chart = m_buffer->GetChart();
    chart->SheetCount = 1;
    // From here on the array belongs to the buffer, which frees it with its sheets; the test must
    // not delete it.
    chart->Sheets = new tChartDefinitionData[1]();
    chart->Sheets[0] = MakeSheet({ { 6, 3, 18 } });
    chart->ChartPatchCount = 18;

    // The instrument reports the rotated sheet: row and column exchanged.
    std::vector<tVR8_PatchMeasurePoint> points;
    for (int r = 0; r < 6; ++r) {
        for (int c = 0; c < 3; ++c) {
            // The patch at chart row r, column c is reported as row c, column r. Its x, 100 * r +
            // c, still tells which patch it really is.
            points.push_back({ 100 * r + c, 7, 0, c, r });
        }
    }
    // Has to be set before the points are stored, because the stored entries already carry the
    // chart's own rows and columns.
    m_buffer->m_bChartRotated = true;
    // Without a coordinate no new chart is built: the chart put in above stays in use and only its
    // measuring sheet is made.
    QCOMPARE(m_buffer->SavePreMeasurementResult(nullptr, nullptr, points.data(), unsigned(points.size()), 1), 0);
    tMeasurementDataSheets* measure = nullptr;
    m_buffer->GetMeasure(&measure);
    QCOMPARE(measure->Sheets[0].PatchCount, 18);
    // Looks up row 5, column 2 of area 0 on sheet 0. A negative answer would mean that no entry
    // has that place.
    const int found = m_buffer->FindMeasureEntry(0, 0, 5, 2);
    QVERIFY(found >= 0);
    const auto& entry = measure->Sheets[0].MeasureData[found];
    QCOMPARE(entry.Row, 5);
    QCOMPARE(entry.Column, 2);
    QCOMPARE(entry.PositionX, 502);  // the point reported at row 2, column 5
}

void TestDataBuffer::storingPatches()
{
    tVR8_ChartCoordinate coordinate = MakeCoordinate(2, 2);
    std::vector<tVR8_PatchMeasurePoint> points = MakePoints(2, 2);
    QCOMPARE(m_buffer->SavePreMeasurementResult(&coordinate, nullptr, points.data(), 4, 1), 0);
    m_buffer->SetChartSheets(1);

    tPreRadFactorValue block;
    block.Value[151] = 0.5f;
    tFakeColorValue colors;
    colors.MeasureColor.ColorSpace = 1;
    colors.MeasureColor.ColorValue[0] = 200;
    colors.ChartColor.ColorSpace = 2;
    colors.ChartColor.ColorValue[0] = 40;
    // Area 0, row 1, column 0. On a sheet of 2 by 2 that is entry 1 * 2 + 0 = 2, the one read back
    // below.
    const tVR8_PatchPosition position { 0, 1, 0 };

    // The first argument is a running patch number and the position picks the entry, so this call
    // and the next, with the numbers 0 and 1, write to the same entry.
    QCOMPARE(m_buffer->SaveMeasureResult(0, &position, &block, &colors, CDataBuffer::SAVETO_BOTH), 0);
    QCOMPARE(m_buffer->SaveMeasureResult(1, &position, &block, &colors, CDataBuffer::SAVETO_MEASURE), 0);
    tMeasurementDataSheets* measure = nullptr;
    m_buffer->GetMeasure(&measure);
    const tMeasurementData& sheet = measure->Sheets[0];
    QCOMPARE(sheet.Page, 1);
    QCOMPARE(sheet.MeasuredCount, 2);  // the same VR-8 patch counts twice
    QCOMPARE(measure->MeasuredCount, 2u);
    QCOMPARE(m_buffer->GetSavedPatchNumber(), 2);
    QCOMPARE(sheet.MeasureData[2].PreRadFactor.Value[151], 0.5f);
    QCOMPARE(sheet.MeasureData[2].ColorValue[0], 200.0f);
    const auto& patch = m_buffer->GetChart()->Sheets[0].PatchColors[2];
    QCOMPARE(patch.ColorSpace, 2);
    QCOMPARE(patch.ColorValue[0], 40.0f);

    // The running number 2 passed with this position is within range, so the failure is due to the
    // place, which a sheet of 2 by 2 does not have.
    const tVR8_PatchPosition stranger { 0, 5, 5 };
    QCOMPARE(m_buffer->SaveMeasureResult(2, &stranger, &block, &colors, CDataBuffer::SAVETO_CHART),
             FuncRetCode(CDataBuffer::ErrorNoEntry));
    // Four patches have the numbers 0 to 3. 4 is refused although the position itself exists.
    QCOMPARE(m_buffer->SaveMeasureResult(4, &position, &block, &colors, CDataBuffer::SAVETO_CHART),
             FuncRetCode(CDataBuffer::ErrorPatchIndex));
    // The chart has one sheet, so this page does not exist. The answer is the same error as for a
    // patch number out of range.
    m_buffer->SetMeasureCurrentPageNo(3);
    QCOMPARE(m_buffer->SaveMeasureResult(0, &position, &block, &colors, CDataBuffer::SAVETO_CHART),
             FuncRetCode(CDataBuffer::ErrorPatchIndex));
}

void TestDataBuffer::storingHandheldPatchesCountsOnce()
{
    tChartDefinitionDataSheets* chart = m_buffer->GetChart();
    chart->SheetCount = 1;
    chart->Sheets = new tChartDefinitionData[1]();
    // Five patches in 2 rows of 3: the last is entry 4 at row 1, column 1, and the place at row 1,
    // column 2 stays empty.
    chart->Sheets[0] = MakeSheet({ { 2, 3, 5 } });
    // No points are passed in. The entries take their places from the chart sheet, in the order of
    // its patches.
    QCOMPARE(m_buffer->SavePreMeasurementResultVRSDK(2), 0);
    tMeasurementDataSheets* measure = nullptr;
    m_buffer->GetMeasure(&measure);
    QCOMPARE(measure->MeasureDevice, 2);
    QCOMPARE(measure->Sheets[0].PatchCount, 5);
    QCOMPARE(measure->Sheets[0].MeasureData[4].Row, 1);
    QCOMPARE(measure->Sheets[0].MeasureData[4].Column, 1);

    tPreRadFactorValue block;
    block.Value[0] = 1;
    tFakeColorValue colors;
    colors.MeasureColor.ColorValue[0] = 9;
    QCOMPARE(m_buffer->SaveMeasureResultVRSDK(0, 0, 1, 1, &block, &colors, CDataBuffer::SAVETO_MEASURE), 0);
    // Storing the same patch again overwrites it and leaves both counts at 1, whereas
    // SaveMeasureResult() counts every call.
    QCOMPARE(m_buffer->SaveMeasureResultVRSDK(0, 0, 1, 1, &block, &colors, CDataBuffer::SAVETO_MEASURE), 0);
    QCOMPARE(measure->Sheets[0].MeasuredCount, 1);
    QCOMPARE(measure->MeasuredCount, 1u);
    QCOMPARE(measure->Sheets[0].MeasureData[4].ColorValue[0], 9.0f);
    // Row 1, column 2 lies inside the grid, but the short last row has no patch there, so there is
    // no entry to write to.
    QCOMPARE(m_buffer->SaveMeasureResultVRSDK(0, 0, 1, 2, &block, &colors, CDataBuffer::SAVETO_MEASURE),
             FuncRetCode(CDataBuffer::ErrorNoEntry));
}

void TestDataBuffer::handheldLaterPageKeepsEarlierSheets()
{
    tChartDefinitionDataSheets* chart = m_buffer->GetChart();
    chart->SheetCount = 2;
    chart->Sheets = new tChartDefinitionData[2]();
    chart->Sheets[0] = MakeSheet({ { 1, 2, 2 } });
    chart->Sheets[1] = MakeSheet({ { 1, 3, 3 } });
    QCOMPARE(m_buffer->SavePreMeasurementResultVRSDK(1), 0);
    tPreRadFactorValue block;
    block.Value[3] = 2;
    // No colours are given, and the spectral block is stored without them. Its value is what must
    // survive the start of the next page.
    QCOMPARE(m_buffer->SaveMeasureResultVRSDK(0, 0, 0, 1, &block, nullptr, CDataBuffer::SAVETO_MEASURE), 0);

    m_buffer->IncremenetCurrentPageNo();
    // Makes the measuring sheet of the second page only; the first page's sheet has to keep the
    // value stored above.
    QCOMPARE(m_buffer->SavePreMeasurementResultVRSDK(1), 0);
    tMeasurementDataSheets* measure = nullptr;
    m_buffer->GetMeasure(&measure);
    QCOMPARE(measure->SheetCount, 2u);
    QCOMPARE(measure->Sheets[0].MeasureData[1].PreRadFactor.Value[3], 2.0f);
    QCOMPARE(measure->Sheets[1].PatchCount, 3);

    m_buffer->IncremenetCurrentPageNo();  // past the last sheet
    QCOMPARE(m_buffer->SavePreMeasurementResultVRSDK(1), FuncRetCode(CDataBuffer::ErrorPageOutOfRange));
}

void TestDataBuffer::measurePagesListOnlyMeasuredSheets()
{
    tMeasurementDataSheets* measure = nullptr;
    m_buffer->GetMeasure(&measure);
    measure->SheetCount = 3;
    measure->Sheets = new tMeasurementData[3]();
    // Page counts from 1. The sheet between these two keeps the default, which marks it as not
    // measured and leaves it out of the list.
    measure->Sheets[0].Page = 1;
    measure->Sheets[2].Page = 3;
    QCOMPARE(m_buffer->GetMeasurePages(), (QList<int>{ 1, 3 }));
}

void TestDataBuffer::undoCopiesShareScans()
{
    tVR8_ChartCoordinate coordinate = MakeCoordinate(1, 2);
    std::vector<unsigned char> clip(20 * 10, 3);
    coordinate.Clip = 1;
    coordinate.Image = { 20, 10, 8, 0, clip.data() };
    std::vector<tVR8_PatchMeasurePoint> points = MakePoints(1, 2);
    std::vector<unsigned char> scan(50 * 40, 5);
    tVR8_Image image { 50, 40, 8, 0, scan.data() };
    QCOMPARE(m_buffer->SavePreMeasurementResult(&coordinate, &image, points.data(), 2, 1), 0);

    const unsigned char* chartScan = m_buffer->GetChart()->Sheets[0].ImageData;
    tMeasurementDataSheets* measure = nullptr;
    m_buffer->GetMeasure(&measure);
    const unsigned char* measureScan = measure->Sheets[0].ImageData;
    QVERIFY(chartScan && measureScan);

    m_buffer->CopyChartData();
    m_buffer->CopyMeasureData();
    // The live records are changed after the copy was taken, so the checks after the restore can
    // tell the copy's values from these. Patch data must therefore be duplicated, while scans are
    // only shared.
    measure->Sheets[0].MeasureData[0].PreRadFactor.Value[0] = 42;
    m_buffer->GetChart()->Sheets[0].PatchColors[0].ColorValue[0] = 42;
    m_buffer->ClearChartData();  // the undo copy still holds the scans

    m_buffer->RestoreChartData();
    m_buffer->RestoreMeasureData();
    m_buffer->GetMeasure(&measure);
    QCOMPARE(m_buffer->GetChart()->Sheets[0].ImageData, chartScan);  // shared, not duplicated
    QCOMPARE(measure->Sheets[0].ImageData, measureScan);
    // 199 and 1999 are the last indexes of 20 * 10 and 50 * 40 bytes, so both scans are readable
    // to their ends after the clear and the restore.
    QCOMPARE(m_buffer->GetChart()->Sheets[0].ImageData[199], 3);
    QCOMPARE(measure->Sheets[0].ImageData[1999], 5);
    QCOMPARE(measure->Sheets[0].MeasureData[0].PreRadFactor.Value[0], 0.0f);
    QVERIFY(m_buffer->GetChart()->Sheets[0].PatchColors[0].ColorValue[0] != 42.0f);
    QCOMPARE(m_buffer->GetChartSheets(), 1);

    // Dropping the undo copies gives up only their share. The restored sheets still hold the
    // scans, so the read below must not find one freed.
    m_buffer->ClearChartTempData();
    m_buffer->ClearMeasureTempData();
    QCOMPARE(measure->Sheets[0].ImageData[0], 5);  // still owned by the buffer
}

void TestDataBuffer::savedPagesShareTheBuffersOwnScan()
{
    tVR8_ChartCoordinate coordinate = MakeCoordinate(1, 2);
    std::vector<tVR8_PatchMeasurePoint> points = MakePoints(1, 2);
    std::vector<unsigned char> scan(30 * 30, 9);
    tVR8_Image image { 30, 30, 8, 0, scan.data() };
    QCOMPARE(m_buffer->SavePreMeasurementResult(&coordinate, &image, points.data(), 2, 1), 0);
    tMeasurementDataSheets* measure = nullptr;
    m_buffer->GetMeasure(&measure);

    // An edited copy of the sheet whose scan is the buffer's own.
    tMeasurementData edited = measure->Sheets[0];
    // The struct copy above points to the buffer's own arrays. Giving it a new entry array keeps
    // the buffer's entries as they are and makes this one the test's to free.
    edited.MeasureData = new tMeasurementData::tMeasureData[1]();
    edited.PatchCount = 1;
    const unsigned char* own = measure->Sheets[0].ImageData;
    // The scan passed in is the one the sheet already holds, so replacing the sheet must not free
    // it before it is taken over again.
    QCOMPARE(m_buffer->SaveMeasurePage(edited, 0), 1);
    QCOMPARE(measure->Sheets[0].ImageData, own);
    QCOMPARE(measure->Sheets[0].PatchCount, 1);
    QCOMPARE(measure->MeasuredCount, 1u);
    // The buffer has copied the entries, so this array still belongs to the test.
    delete[] edited.MeasureData;

    // A foreign scan is copied.
    std::vector<unsigned char> other(30 * 30, 4);
    tMeasurementData foreign;
    foreign.ImageWidth = 30;
    foreign.ImageHeight = 30;
    foreign.BitPerPixel = 8;
    foreign.ImageData = other.data();
    QCOMPARE(m_buffer->SaveMeasurePage(foreign, 0), 1);
    // The vector frees its own bytes. Had the buffer taken over the pointer, they would be freed a
    // second time.
    QVERIFY(measure->Sheets[0].ImageData != other.data());
    QCOMPARE(measure->Sheets[0].ImageData[899], 4);
}

void TestDataBuffer::sharedScansHaveOneOwner_data()
{
    // Two chart sheets with clip scans filled 10 and 11, two measured sheets
    // with scans filled 20 and 21; then the steps.  "m 1>0" saves a copy of
    // measured sheet 1 as sheet 0 (both then show one scan), "c 1>0" the same
    // for the chart.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("chart");
    QTest::addColumn<QString>("measure");
    QTest::newRow("shared, freed with the buffer") << QStringList{ "m 1>0", "c 1>0" } << "11 11" << "21 21";
    QTest::newRow("shared measured scan, cleared") << QStringList{ "m 1>0", "clear" } << "" << "";
    QTest::newRow("shared clip scan, cleared") << QStringList{ "c 1>0", "clear" } << "" << "";
    // After the first step both sheets show scan 21, so the later steps save a sheet over one that
    // already holds the same scan. Freeing the old scan first would destroy the one being saved.
    QTest::newRow("sheet replaced twice") << QStringList{ "m 1>0", "m 0>1", "m 1>0" } << "10 11" << "21 21";
    // Sheet 1 gets the new scan 30 and gives up its share of 21, which sheet 0 still needs.
    QTest::newRow("pre-measured page drops its share")
        << QStringList{ "m 1>0", "premeasure 1" } << "10 11" << "21 30";
    QTest::newRow("failed page drops its share") << QStringList{ "m 1>0", "failed 1" } << "10 11" << "21 40";
    QTest::newRow("clip of a shared scan dropped") << QStringList{ "c 1>0", "drop clip 1" } << "11 -" << "20 21";
    // The undo copy is taken before any sharing, so it must bring back 10 and 20, although the
    // live first sheets gave those scans up in the steps between.
    QTest::newRow("undo copy outlives the shared sheets")
        << QStringList{ "undo", "m 1>0", "c 1>0", "clear", "restore" } << "10 11" << "20 21";
    // Here the copy is taken while the sheets share. Scan 21 survives the clear through the undo
    // copy, and then the loss of that copy through the restored sheets.
    QTest::newRow("shared sheets copied for undo, then cleared")
        << QStringList{ "m 1>0", "undo", "clear", "restore", "clear undo" } << "10 11" << "21 21";
    // Once sheet 0 shows 21, the undo copy is the last holder of scan 20, which goes with it. Scan
    // 21 stays, held by the two live sheets.
    QTest::newRow("undo copy dropped while shared")
        << QStringList{ "undo", "m 1>0", "clear undo", "m 0>1" } << "10 11" << "21 21";
}

void TestDataBuffer::sharedScansHaveOneOwner()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, chart);
    QFETCH(QString, measure);

    tChartDefinitionDataSheets* chartRecord = m_buffer->GetChart();
    chartRecord->SheetCount = 2;
    chartRecord->Sheets = new tChartDefinitionData[2]();
    tMeasurementDataSheets* measureRecord = nullptr;
    m_buffer->GetMeasure(&measureRecord);
    measureRecord->SheetCount = 2;
    measureRecord->Sheets = new tMeasurementData[2]();
    for (int i = 0; i < 2; ++i) {
        tChartDefinitionData& sheet = chartRecord->Sheets[i];
        sheet = MakeSheet({ { 1, 2, 2 } });
        sheet.Clip = 1;
        sheet.ImageWidth = SCAN_SIDE;
        sheet.ImageHeight = SCAN_SIDE;
        sheet.BitPerPixel = 8;
        sheet.ImageData = FilledScan(uchar(10 + i));
        tMeasurementData& measured = measureRecord->Sheets[i];
        measured = MakeMeasureSheet(sheet);
        // Page counts from 1, while the current page numbers set in the steps below count from 0.
        measured.Page = i + 1;
        measured.ImageWidth = SCAN_SIDE;
        measured.ImageHeight = SCAN_SIDE;
        measured.BitPerPixel = 8;
        measured.ImageData = FilledScan(uchar(20 + i));
    }
    m_buffer->SetChartSheets(2);

    std::vector<tVR8_PatchMeasurePoint> points = MakePoints(1, 2);
    std::vector<unsigned char> scan30(SCAN_SIDE * SCAN_SIDE, 30);
    tVR8_Image image30 { SCAN_SIDE, SCAN_SIDE, 8, 0, scan30.data() };
    std::vector<unsigned char> scan40(SCAN_SIDE * SCAN_SIDE, 40);
    tVR8_Image image40 { SCAN_SIDE, SCAN_SIDE, 8, 0, scan40.data() };
    for (const QString& step : steps) {
        // Both records are fetched again for each step, so that no step works through a pointer
        // taken before a clear or a restore.
        m_buffer->GetMeasure(&measureRecord);
        chartRecord = m_buffer->GetChart();
        if (step == QLatin1String("m 1>0") || step == QLatin1String("m 0>1")) {
            const unsigned from = step == QLatin1String("m 1>0") ? 1 : 0;
            // A plain struct copy carries the scan's pointer and not its bytes. That pointer is
            // how SaveMeasurePage() can see that the scan is already the buffer's own.
            const tMeasurementData copy = measureRecord->Sheets[from];
            QCOMPARE(m_buffer->SaveMeasurePage(copy, 1 - from), 2);
        } else if (step == QLatin1String("c 1>0")) {
            const tChartDefinitionData copy = chartRecord->Sheets[1];
            QCOMPARE(m_buffer->SaveChartPage(copy, 0), 2);
        } else if (step == QLatin1String("clear")) {
            m_buffer->ClearChartData();
            m_buffer->ClearMeasureData();
        } else if (step == QLatin1String("undo")) {
            m_buffer->CopyChartData();
            m_buffer->CopyMeasureData();
        } else if (step == QLatin1String("restore")) {
            m_buffer->RestoreChartData();
            m_buffer->RestoreMeasureData();
        } else if (step == QLatin1String("clear undo")) {
            m_buffer->ClearChartTempData();
            m_buffer->ClearMeasureTempData();
        } else if (step == QLatin1String("premeasure 1")) {
            m_buffer->SetChartCurrentPageNo(1);
            m_buffer->SetMeasureCurrentPageNo(1);
            // The null coordinate leaves the chart as it is, so only measured sheet 1 changes.
            QCOMPARE(m_buffer->SavePreMeasurementResult(nullptr, &image30, points.data(), 2, 1), 0);
        } else if (step == QLatin1String("failed 1")) {
            m_buffer->SetMeasureCurrentPageNo(1);
            QCOMPARE(m_buffer->SaveMeasureErrorData(&image40, 1), 0);
        } else if (step == QLatin1String("drop clip 1")) {
            m_buffer->ClearClipData(1);
        } else {
            // QFAIL leaves the test function, so a misspelt step in the table fails its row.
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
        }
    }
    m_buffer->GetMeasure(&measureRecord);
    chartRecord = m_buffer->GetChart();
    QCOMPARE(ScanFills(chartRecord->Sheets, chartRecord->SheetCount), chart);
    QCOMPARE(ScanFills(measureRecord->Sheets, measureRecord->SheetCount), measure);
    // cleanup() frees the buffer: every scan exactly once (the sanitizer build
    // reports a second free or a read of a freed scan).
}

void TestDataBuffer::resisterChartFollowsMeasuredPages()
{
    tChartDefinitionDataSheets* chart = m_buffer->GetChart();
    chart->SheetCount = 2;
    chart->Sheets = new tChartDefinitionData[2]();
    chart->Sheets[0] = MakeSheet({ { 1, 2, 2 } });
    chart->Sheets[1] = MakeSheet({ { 1, 3, 3 } });
    chart->CreateTime = QStringLiteral("2024/01/01 10:00:00");
    chart->ChartName = QStringLiteral("Proof");
    tMeasurementDataSheets* measure = nullptr;
    m_buffer->GetMeasure(&measure);
    measure->SheetCount = 2;
    measure->Sheets = new tMeasurementData[2]();
    measure->Sheets[0].Page = 2;
    measure->Sheets[1].Page = 7;  // names no sheet of the chart

    // The job lists chart sheets in the order of the measured pages: page 2 brings the chart's
    // second sheet first, and page 7, which the chart lacks, gets the chart's first sheet.
    tChartDefinitionDataSheets job = m_buffer->GetResisterChart();
    QCOMPARE(job.ChartName, QStringLiteral("Proof"));
    QVERIFY(job.CreateTime.isEmpty());
    QCOMPARE(job.SheetCount, 2u);
    QCOMPARE(job.Sheets[0].PatchColors, chart->Sheets[1].PatchColors);
    QCOMPARE(job.Sheets[1].PatchColors, chart->Sheets[0].PatchColors);
    // 3 patches from the chart's second sheet and 2 from its first.
    QCOMPARE(job.ChartPatchCount, 5u);
    // The outer array is the job's own, but its patch arrays are those of the buffer's chart, as
    // the pointers compared above show. Freeing them here would take them from the buffer.
    delete[] job.Sheets;
}

void TestDataBuffer::clipDataIsDropped()
{
    tVR8_ChartCoordinate coordinate = MakeCoordinate(1, 1);
    std::vector<unsigned char> clip(8 * 8, 1);
    coordinate.Clip = 1;
    coordinate.ClipAreaCount = 60;  // more than a sheet holds
    coordinate.Image = { 8, 8, 8, 0, clip.data() };
    std::vector<tVR8_PatchMeasurePoint> points = MakePoints(1, 1);
    QCOMPARE(m_buffer->SavePreMeasurementResult(&coordinate, nullptr, points.data(), 1, 1), 0);
    tChartDefinitionData& sheet = m_buffer->GetChart()->Sheets[0];
    QCOMPARE(sheet.Clip, 1);
    // The 60 from the coordinate is cut to 50 on storing, so a loop that trusts the stored count
    // stays within the clip areas of a sheet.
    QCOMPARE(sheet.ClipAreaCount, 50u);
    QCOMPARE(sheet.ImageDPI, 300u);
    // The flag, the area count and the image size have to go along with the pointer, so that
    // nothing goes on describing an image that is no longer there.
    m_buffer->ClearClipData(0);
    QCOMPARE(sheet.Clip, 0);
    QVERIFY(sheet.ImageData == nullptr);
    QCOMPARE(sheet.ClipAreaCount, 0u);
    QCOMPARE(sheet.ImageWidth, 0u);
    m_buffer->ClearClipData(5);  // no such sheet
}

void TestDataBuffer::failedSheetIsKept()
{
    std::vector<unsigned char> scan(10 * 10, 6);
    tVR8_Image image { 10, 10, 8, 0, scan.data() };
    // The scan of a failed sheet is kept although no chart was recognised. The buffer then reports
    // one measured sheet and one chart sheet, but the scan alone does not count as saved measuring
    // data.
    QCOMPARE(m_buffer->SaveMeasureErrorData(&image, 0), 0);
    tMeasurementDataSheets* measure = nullptr;
    m_buffer->GetMeasure(&measure);
    QCOMPARE(measure->SheetCount, 1u);
    QCOMPARE(measure->Sheets[0].ImageData[99], 6);
    QCOMPARE(m_buffer->GetChartSheets(), 1);
    QVERIFY(!m_buffer->IsSavedMeasureData());
}

// Runs the tests under a QCoreApplication, which is enough here because no test opens a window.
QTEST_GUILESS_MAIN(TestDataBuffer)
#include "tst_databuffer.moc"
