// Chart import of CSV patch lists and of CGATS targets laid out by their
// SAMPLE_LOC codes, 500 and 5000 patches each, read from files through the
// import dispatch.  The counter s_per_patch must stay flat as the chart
// grows: its value at 5000 patches should be at most 1.3 times that at 500.
// Baseline: the CSV import of 500 patches.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include "CIODataFile.h"
#include "RatioReporter.h"

namespace {

QTemporaryDir& Folder()
{
    static QTemporaryDir dir;
    return dir;
}

QString WriteFile(const QString& name, const QByteArray& bytes)
{
    const QString path = Folder().filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(bytes);
    }
    return path;
}

QString CsvFile(int patches)
{
    QByteArray text = "SAMPLE_ID,CMYK_C,CMYK_M,CMYK_Y,CMYK_K\n";
    for (int i = 0; i < patches; ++i) {
        text += QByteArray::number(i % 9999 + 1) + ',' + QByteArray::number(i % 101) + ",12.5,0,100\n";
    }
    return WriteFile(QStringLiteral("chart%1.csv").arg(patches), text);
}

// Columns A .. Z, then 2A .. 2Z and on, rows 1 .. rows, column by column.
QString CgatsFile(int rows, int columns)
{
    QByteArray text = "CGATS.17\nORIGINATOR \"bench\"\nNUMBER_OF_FIELDS 6\nBEGIN_DATA_FORMAT\n"
                      "SAMPLE_ID SAMPLE_LOC CMYK_C CMYK_M CMYK_Y CMYK_K\nEND_DATA_FORMAT\n";
    text += "NUMBER_OF_SETS " + QByteArray::number(rows * columns) + "\nBEGIN_DATA\n";
    int id = 1;
    for (int c = 0; c < columns; ++c) {
        const QByteArray column = (c >= 26 ? QByteArray::number(c / 26 + 1) : QByteArray()) + char('A' + c % 26);
        for (int r = 1; r <= rows; ++r, ++id) {
            text += QByteArray::number(id) + ' ' + column + QByteArray::number(r) + ' ' + QByteArray::number(id % 101)
                + " 12.5 0 100\n";
        }
    }
    text += "END_DATA\n";
    return WriteFile(QStringLiteral("chart%1x%2.txt").arg(rows).arg(columns), text);
}

void Import(benchmark::State& state, const QString& path, int filter, int patches)
{
    CIODataFile files(nullptr);
    for (auto _ : state) {
        tChartDefinitionDataSheets chart;
        InputFileFormatType kind = InputFileFormatNone;
        int patchCount = 0;
        if (files.InputChartDefinition(chart, kind, patchCount, path, filter) != 0
            || chart.ChartPatchCount != unsigned(patches)) {
            state.SkipWithError("import failed");
        }
        FreeChart(chart);
    }
    // Seconds per patch (printed with an SI prefix, e.g. 1.2u).
    state.counters["s_per_patch"] = benchmark::Counter(
        double(patches), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Csv(benchmark::State& state)
{
    const int patches = int(state.range(0));
    Import(state, CsvFile(patches), 1, patches);
}
BENCHMARK(BM_Csv)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);

void BM_CgatsSampleLoc(benchmark::State& state)
{
    const int rows = int(state.range(0));
    const int columns = int(state.range(1));
    Import(state, CgatsFile(rows, columns), 3, rows * columns);
}
BENCHMARK(BM_CgatsSampleLoc)->Args({ 20, 25 })->Args({ 50, 100 })->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return RatioReporter::RunAll(argc, argv, "BM_Csv/500");
}
