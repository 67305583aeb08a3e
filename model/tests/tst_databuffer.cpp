#include <QtTest>

#include <cstring>
#include <memory>
#include <vector>

#include "CDataBuffer.h"
#include "CModel.h"

namespace {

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
        sheet.AreaCoordinate[a] = { 1000 * a, 2000, 600, 500, 700, 650 };
        for (int i = 0; i < areas[a].patches; ++i) {
            auto& patch = sheet.PatchColors[next++];
            patch.ID = int(next);
            patch.Area = a;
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
    for (unsigned i = 0; i < sheet.PatchCount; ++i) {
        auto& entry = measure.MeasureData[i];
        entry.Area = sheet.PatchColors[i].Area;
        entry.Row = sheet.PatchColors[i].Row;
        entry.Column = sheet.PatchColors[i].Column;
        entry.PositionX = 100 * int(i);
        entry.PreRadFactor.Value[0] = float(i + 1);
    }
    return measure;
}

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

tChartDefinitionData::PatchColor At(int area, int row, int column)
{
    tChartDefinitionData::PatchColor patch;
    patch.Area = area;
    patch.Row = row;
    patch.Column = column;
    return patch;
}

} // namespace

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
    void measurePagesListOnlyMeasuredSheets();
    void undoCopiesShareScans();
    void resisterChartFollowsMeasuredPages();

private:
    std::unique_ptr<CModel> m_model;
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

void TestDataBuffer::validRegion_data()
{
    QTest::addColumn<QList<Area>>("areas");
    QTest::addColumn<QList<tChartDefinitionData::PatchColor>>("removed");
    QTest::addColumn<QList<QList<int>>>("expected");  // per rectangle: area, first row, first column, rows, columns

    QTest::newRow("3x3 minus its centre")
        << QList<Area>{ { 3, 3, 9 } } << QList<tChartDefinitionData::PatchColor>{ At(0, 1, 1) }
        << QList<QList<int>>{ { 0, 0, 0, 1, 3 }, { 0, 1, 0, 1, 1 }, { 0, 1, 2, 1, 1 }, { 0, 2, 0, 1, 3 } };
    QTest::newRow("nothing removed keeps every area")
        << QList<Area>{ { 2, 4, 8 }, { 3, 2, 6 } } << QList<tChartDefinitionData::PatchColor>{}
        << QList<QList<int>>{ { 0, 0, 0, 2, 4 }, { 1, 0, 0, 3, 2 } };
    QTest::newRow("short last row keeps its patches")
        << QList<Area>{ { 3, 3, 8 } } << QList<tChartDefinitionData::PatchColor>{}
        << QList<QList<int>>{ { 0, 0, 0, 2, 3 }, { 0, 2, 0, 1, 2 } };
    QTest::newRow("short last row with a removed patch")
        << QList<Area>{ { 2, 4, 7 } } << QList<tChartDefinitionData::PatchColor>{ At(0, 1, 1) }
        << QList<QList<int>>{ { 0, 0, 0, 1, 4 }, { 0, 1, 0, 1, 1 }, { 0, 1, 2, 1, 1 } };
    QTest::newRow("removed column splits the area")
        << QList<Area>{ { 3, 3, 9 } }
        << QList<tChartDefinitionData::PatchColor>{ At(0, 0, 1), At(0, 1, 1), At(0, 2, 1) }
        << QList<QList<int>>{ { 0, 0, 0, 3, 1 }, { 0, 0, 2, 3, 1 } };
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
        QCOMPARE(to.LeftTopX, from.LeftTopX + from.PatchWidthGap * want[2]);
        QCOMPARE(to.LeftTopY, from.LeftTopY + from.PatchHeightGap * want[1]);
        QCOMPARE(to.PatchWidth, from.PatchWidth);
        QCOMPARE(to.PatchHeightGap, from.PatchHeightGap);
        patches += want[3] * want[4];
    }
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
    QCOMPARE(right.ColorValue[0], 6.0f);
    const auto& point = outMeasure.MeasureData[4];
    QCOMPARE(point.Area, 2);
    QCOMPARE(point.PositionX, 500);
    QCOMPARE(point.PreRadFactor.Value[0], 6.0f);
    const auto& bottom = outSheet.PatchColors[7];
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
    for (int c = 1; c < 101; c += 2) {
        removed << At(0, 0, c);
    }
    QCOMPARE(m_buffer->ConvertValidRegion(&sheet, &measure, &sheet, &measure, &removed),
             FuncRetCode(CDataBuffer::ErrorTooManyAreas));
    QCOMPARE(sheet.AreaCount, 1u);  // untouched

    // Patches listed that the sheet does not have do not shrink the arrays
    // below what is written.
    const QList<tChartDefinitionData::PatchColor> strangers { At(7, 7, 7), At(8, 8, 8) };
    tChartDefinitionData small = MakeSheet({ { 1, 3, 3 } });
    tMeasurementData smallMeasure = MakeMeasureSheet(small);
    QCOMPARE(m_buffer->ConvertValidRegion(&small, &smallMeasure, &small, &smallMeasure, &strangers), 0);
    QCOMPARE(small.PatchCount, 3u);

    tChartDefinitionData empty;
    tMeasurementData emptyMeasure;
    QCOMPARE(m_buffer->ConvertValidRegion(&empty, &emptyMeasure, &small, &smallMeasure, nullptr),
             FuncRetCode(CDataBuffer::ErrorNoArrays));

    FreeSheet(sheet);
    FreeSheet(measure);
    FreeSheet(small);
    FreeSheet(smallMeasure);
}

void TestDataBuffer::measurePagesListOnlyMeasuredSheets()
{
    tMeasurementDataSheets* measure = nullptr;
    m_buffer->GetMeasure(&measure);
    measure->SheetCount = 3;
    measure->Sheets = new tMeasurementData[3]();
    measure->Sheets[0].Page = 1;
    measure->Sheets[2].Page = 3;
    QCOMPARE(m_buffer->GetMeasurePages(), (QList<int>{ 1, 3 }));
}

void TestDataBuffer::undoCopiesShareScans()
{
    tChartDefinitionDataSheets* chart = m_buffer->GetChart();
    chart->SheetCount = 1;
    chart->Sheets = new tChartDefinitionData[1]();
    chart->Sheets[0] = MakeSheet({ { 1, 2, 2 } });
    chart->Sheets[0].Clip = 1;
    chart->Sheets[0].ImageWidth = 20;
    chart->Sheets[0].ImageHeight = 10;
    chart->Sheets[0].BitPerPixel = 8;
    chart->Sheets[0].ImageData = new unsigned char[200];
    std::memset(chart->Sheets[0].ImageData, 3, 200);
    tMeasurementDataSheets* measure = nullptr;
    m_buffer->GetMeasure(&measure);
    measure->SheetCount = 1;
    measure->Sheets = new tMeasurementData[1]();
    measure->Sheets[0] = MakeMeasureSheet(chart->Sheets[0]);
    measure->Sheets[0].ImageWidth = 50;
    measure->Sheets[0].ImageHeight = 40;
    measure->Sheets[0].BitPerPixel = 8;
    measure->Sheets[0].ImageData = new unsigned char[2000];
    std::memset(measure->Sheets[0].ImageData, 5, 2000);
    const unsigned char* chartScan = chart->Sheets[0].ImageData;
    const unsigned char* measureScan = measure->Sheets[0].ImageData;

    m_buffer->CopyChartData();
    m_buffer->CopyMeasureData();
    measure->Sheets[0].MeasureData[0].PreRadFactor.Value[0] = 42;
    chart->Sheets[0].PatchColors[0].ColorValue[0] = 42;
    m_buffer->ClearChartData();  // the undo copy still holds the scan

    m_buffer->RestoreChartData();
    m_buffer->RestoreMeasureData();
    m_buffer->GetMeasure(&measure);
    QCOMPARE(m_buffer->GetChart()->Sheets[0].ImageData, chartScan);  // shared, not duplicated
    QCOMPARE(measure->Sheets[0].ImageData, measureScan);
    QCOMPARE(m_buffer->GetChart()->Sheets[0].ImageData[199], 3);
    QCOMPARE(measure->Sheets[0].ImageData[1999], 5);
    QCOMPARE(measure->Sheets[0].MeasureData[0].PreRadFactor.Value[0], 1.0f);
    QCOMPARE(m_buffer->GetChart()->Sheets[0].PatchColors[0].ColorValue[0], 1.0f);
    QCOMPARE(m_buffer->GetChartSheets(), 1);

    m_buffer->ClearChartTempData();
    m_buffer->ClearMeasureTempData();
    QCOMPARE(measure->Sheets[0].ImageData[0], 5);  // still owned by the buffer

    // A page saved from a view of the buffer's own sheet keeps sharing its
    // scan; a foreign scan is copied.
    tMeasurementData edited = measure->Sheets[0];
    edited.MeasureData = new tMeasurementData::tMeasureData[1]();
    edited.PatchCount = 1;
    QCOMPARE(m_buffer->SaveMeasurePage(edited, 0), 1);
    delete[] edited.MeasureData;
    QCOMPARE(measure->Sheets[0].ImageData, measureScan);
    QCOMPARE(measure->Sheets[0].PatchCount, 1);
    QCOMPARE(measure->MeasuredCount, 1u);
    std::vector<unsigned char> other(2000, 4);
    tMeasurementData foreign = measure->Sheets[0];
    foreign.MeasureData = nullptr;
    foreign.PatchCount = 0;
    foreign.ImageData = other.data();
    QCOMPARE(m_buffer->SaveMeasurePage(foreign, 0), 1);
    QVERIFY(measure->Sheets[0].ImageData != other.data());
    QCOMPARE(measure->Sheets[0].ImageData[1999], 4);

    // Dropping the clip data frees the chart's scan.
    m_buffer->ClearClipData(0);
    QCOMPARE(m_buffer->GetChart()->Sheets[0].Clip, 0);
    QVERIFY(m_buffer->GetChart()->Sheets[0].ImageData == nullptr);
    QCOMPARE(m_buffer->GetChart()->Sheets[0].ImageWidth, 0u);
    m_buffer->ClearClipData(5);  // no such sheet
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

    tChartDefinitionDataSheets job = m_buffer->GetResisterChart();
    QCOMPARE(job.ChartName, QStringLiteral("Proof"));
    QVERIFY(job.CreateTime.isEmpty());
    QCOMPARE(job.SheetCount, 2u);
    QCOMPARE(job.Sheets[0].PatchColors, chart->Sheets[1].PatchColors);
    QCOMPARE(job.Sheets[1].PatchColors, chart->Sheets[0].PatchColors);
    QCOMPARE(job.ChartPatchCount, 5u);
    delete[] job.Sheets;
}

QTEST_GUILESS_MAIN(TestDataBuffer)
#include "tst_databuffer.moc"
