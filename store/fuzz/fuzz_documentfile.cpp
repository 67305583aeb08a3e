// Fuzz target of the chart and measurement file readers: the bytes are read
// as each of the five kinds, whole and by the start-up scan.  The chart scans
// must agree with the whole-file readers; a measurement the whole-file
// reader accepts must pass its scan, and take a further sheet.
#include "CDocumentFile.h"
#include "FuzzStore.h"

namespace {

tChartDefinitionDataSheets SampleChart()
{
    tChartDefinitionDataSheets chart;
    chart.SheetCount = 1;
    chart.Recog = 4;
    chart.Sheets = new tChartDefinitionData[1]();
    tChartDefinitionData& sheet = chart.Sheets[0];
    sheet.Width = 21000;
    sheet.Height = 29700;
    sheet.AreaCount = 1;
    sheet.AreaLayout[0] = {2, 3, 6};
    sheet.AreaCoordinate[0] = {1000, 1000, 600, 600, 700, 700};
    sheet.PatchCount = 6;
    sheet.PatchColors = new tChartDefinitionData::PatchColor[6]();
    for (int p = 0; p < 6; ++p) {
        sheet.PatchColors[p].ID = p + 1;
        sheet.PatchColors[p].Row = p / 3;
        sheet.PatchColors[p].Column = p % 3;
        sheet.PatchColors[p].ColorSpace = 1;
        sheet.PatchColors[p].ColorValue[0] = float(40 * p);
    }
    return chart;
}

void FillSheet(tMeasurementData& sheet, int page)
{
    sheet.Page = page;
    sheet.PatchCount = 6;
    sheet.MeasuredCount = 6;
    sheet.ImageWidth = 4;
    sheet.ImageHeight = 3;
    sheet.BitPerPixel = 8;
    sheet.ImageDPI = 300;
    sheet.ImageData = new unsigned char[12]();
    sheet.MeasureData = new tMeasurementData::tMeasureData[6]();
    for (int p = 0; p < 6; ++p) {
        sheet.MeasureData[p].Row = p / 3;
        sheet.MeasureData[p].Column = p % 3;
        sheet.MeasureData[p].ColorSpace = 1;
        sheet.MeasureData[p].PreRadFactor.Value[p] = 0.5f;
    }
}

tMeasurementDataSheets SampleMeasure()
{
    tMeasurementDataSheets measure;
    measure.SheetCount = 1;
    measure.SerialNumber = QStringLiteral("V8000001");
    measure.Sheets = new tMeasurementData[1]();
    FillSheet(measure.Sheets[0], 1);
    return measure;
}

void WriteSeeds(const QString& folder)
{
    tChartDefinitionDataSheets chart = SampleChart();
    tMeasurementDataSheets measure = SampleMeasure();
    tChartDesigData chartRecord;
    CDocumentFile::WriteDesignationChart(folder + QStringLiteral("/chart.mvchart"), chartRecord, chart, nullptr, -1);
    tDensityBalanceData densityRecord;
    CDocumentFile::WriteDensityChart(folder + QStringLiteral("/density.mvchart"), densityRecord, chart, nullptr, -1);
    tChartDesigMeasureData measureRecord;
    CDocumentFile::WriteDesignationMeasure(folder + QStringLiteral("/meas.mvmeas"), measureRecord, measure, nullptr,
                                           -1);
    CDocumentFile::WriteDensityMeasure(folder + QStringLiteral("/densitymeas.mvmeas"), measureRecord, measure,
                                       nullptr, -1);
    tChartRecogData recogRecord;
    CDocumentFile::WriteRecognitionMeasure(folder + QStringLiteral("/recog.mvmeas"), recogRecord, chart, measure);
    FreeChart(chart);
    FreeMeasure(measure);
}

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzHome();
    WriteFuzzSeedsIfAsked(WriteSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = FuzzHome() + QStringLiteral("/fuzz.mvmeas");
    WriteFuzzFile(path, data, size);

    {
        tChartDesigData record;
        tChartDefinitionDataSheets chart;
        const FuncRetCode full = CDocumentFile::ReadDesignationChart(record, chart, path);
        Check(full == 0 || !chart.Sheets);
        FreeChart(chart);
        tChartDesigData scanned;
        unsigned int unit = 0;
        Check(CDocumentFile::ScanDesignationChart(scanned, unit, path) == full);
    }
    {
        tDensityBalanceData record;
        tChartDefinitionDataSheets chart;
        const FuncRetCode full = CDocumentFile::ReadDensityChart(record, chart, path);
        Check(full == 0 || !chart.Sheets);
        FreeChart(chart);
        tDensityBalanceData scanned;
        Check(CDocumentFile::ScanDensityChart(scanned, path) == full);
    }
    {
        tChartRecogData record;
        tChartDefinitionDataSheets chart;
        tMeasurementDataSheets measure;
        const FuncRetCode full = CDocumentFile::ReadRecognitionMeasure(record, chart, measure, path);
        Check(full == 0 || (!chart.Sheets && !measure.Sheets));
        FreeChart(chart);
        FreeMeasure(measure);
        tChartRecogData scanned;
        const FuncRetCode scan = CDocumentFile::ScanRecognitionMeasure(scanned, path);
        Check(full != 0 || scan == 0);
    }
    {
        tChartDesigMeasureData record;
        tMeasurementDataSheets measure;
        const FuncRetCode full = CDocumentFile::ReadDensityMeasure(record, measure, path);
        Check(full == 0 || !measure.Sheets);
        FreeMeasure(measure);
        tChartDesigMeasureData scanned;
        const FuncRetCode scan = CDocumentFile::ScanDensityMeasure(scanned, path);
        Check(full != 0 || scan == 0);
    }
    {
        tChartDesigMeasureData record;
        tMeasurementDataSheets measure;
        const FuncRetCode full = CDocumentFile::ReadDesignationMeasure(record, measure, path);
        Check(full == 0 || !measure.Sheets);
        FreeMeasure(measure);
        tChartDesigMeasureData scanned;
        const FuncRetCode scan = CDocumentFile::ScanDesignationMeasure(scanned, path);
        Check(full != 0 || scan == 0);
        // A sheet appended to a sound file leaves a sound file; a damaged
        // one is refused and left as it was.
        tMeasurementDataSheets extra = SampleMeasure();
        const FuncRetCode appended = CDocumentFile::AppendDesignationMeasure(path, record, extra.Sheets[0]);
        FreeMeasure(extra);
        if (appended == 0) {
            tChartDesigMeasureData again;
            tMeasurementDataSheets reread;
            Check(CDocumentFile::ReadDesignationMeasure(again, reread, path) == 0);
            FreeMeasure(reread);
        }
    }
    return 0;
}
