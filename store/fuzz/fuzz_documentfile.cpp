// Fuzz target of the chart and measurement file readers: the bytes are read
// as each of the five kinds, whole and by the start-up scan.  The chart scans
// must agree with the whole-file readers; a measurement the whole-file
// reader accepts must pass its scan, and take a further sheet.
#include "CDocumentFile.h"
#include "FuzzStore.h"

#include <functional>

namespace {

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
    tChartDefinitionDataSheets chart = FuzzSampleChart();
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

// Reads the file whole and by its scan.  A rejected file leaves no arrays
// behind; the chart scans agree with the whole-file readers, the measurement
// scans accept at least what the whole-file readers accept.
template <typename Record>
FuncRetCode ReadBoth(const QString& path, bool scanAgrees,
                     const std::function<FuncRetCode(Record&, tChartDefinitionDataSheets&, tMeasurementDataSheets&,
                                                     const QString&)>& whole,
                     const std::function<FuncRetCode(Record&, const QString&)>& scan, Record& record)
{
    tChartDefinitionDataSheets chart;
    tMeasurementDataSheets measure;
    const FuncRetCode full = whole(record, chart, measure, path);
    Check(full == 0 || (!chart.Sheets && !measure.Sheets));
    FreeChart(chart);
    FreeMeasure(measure);
    Record scanned;
    const FuncRetCode index = scan(scanned, path);
    Check(scanAgrees ? index == full : (full != 0 || index == 0));
    return full;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = FuzzHome() + QStringLiteral("/fuzz.mvmeas");
    WriteFuzzFile(path, data, size);
    using Sheets = tChartDefinitionDataSheets;
    using Measure = tMeasurementDataSheets;

    tChartDesigData chartRecord;
    ReadBoth<tChartDesigData>(
        path, true,
        [](tChartDesigData& r, Sheets& c, Measure&, const QString& p) {
            return CDocumentFile::ReadDesignationChart(r, c, p);
        },
        [](tChartDesigData& r, const QString& p) {
            unsigned int unit = 0;
            return CDocumentFile::ScanDesignationChart(r, unit, p);
        },
        chartRecord);
    tDensityBalanceData densityRecord;
    ReadBoth<tDensityBalanceData>(
        path, true,
        [](tDensityBalanceData& r, Sheets& c, Measure&, const QString& p) {
            return CDocumentFile::ReadDensityChart(r, c, p);
        },
        CDocumentFile::ScanDensityChart, densityRecord);
    tChartRecogData recogRecord;
    ReadBoth<tChartRecogData>(path, false, CDocumentFile::ReadRecognitionMeasure, CDocumentFile::ScanRecognitionMeasure,
                              recogRecord);
    tChartDesigMeasureData densityMeasure;
    ReadBoth<tChartDesigMeasureData>(
        path, false,
        [](tChartDesigMeasureData& r, Sheets&, Measure& m, const QString& p) {
            return CDocumentFile::ReadDensityMeasure(r, m, p);
        },
        CDocumentFile::ScanDensityMeasure, densityMeasure);
    tChartDesigMeasureData record;
    ReadBoth<tChartDesigMeasureData>(
        path, false,
        [](tChartDesigMeasureData& r, Sheets&, Measure& m, const QString& p) {
            return CDocumentFile::ReadDesignationMeasure(r, m, p);
        },
        CDocumentFile::ScanDesignationMeasure, record);

    // A sheet appended to a sound file leaves a sound file; a damaged one is
    // refused and left as it was.
    tMeasurementDataSheets extra = SampleMeasure();
    const FuncRetCode appended = CDocumentFile::AppendDesignationMeasure(path, record, extra.Sheets[0]);
    FreeMeasure(extra);
    if (appended == 0) {
        tChartDesigMeasureData again;
        tMeasurementDataSheets reread;
        Check(CDocumentFile::ReadDesignationMeasure(again, reread, path) == 0);
        FreeMeasure(reread);
    }
    return 0;
}
