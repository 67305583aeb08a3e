// Chart import of CSV patch lists and of CGATS targets laid out by their
// SAMPLE_LOC codes, 500 and 5000 patches each, read from files through the
// import dispatch.  The counter s_per_patch must stay flat as the chart
// grows: its value at 5000 patches should be at most 1.3 times that at 500.
// Baseline: the CSV import of 500 patches.
//
// BM_Hostile imports files just under the 64 MiB caps that hold more than any
// chart can (own chart XML of tiny elements, CSV and CGATS of short lines),
// and BM_AtLimit legal charts of 100000 patches, each in a child process so
// that its memory is its own.  Counters: peak_MB, the highest resident size
// the import reached above the child's start; held_MB, what stayed resident
// after the chart was freed; x_file, peak_MB over the file's size.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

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

// A resident size from /proc/self/status ("VmRSS:" or "VmHWM:"), in MB.
double StatusMegabytes(const char* key)
{
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) {
        return -1.0;
    }
    char line[256];
    double kb = -1.0;
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, key, std::strlen(key)) == 0) {
            kb = std::atof(line + std::strlen(key));
            break;
        }
    }
    std::fclose(status);
    return kb / 1024.0;
}

struct ChildFigures {
    double seconds = 0.0;
    double peak = 0.0;
    double held = 0.0;
    int result = -1;
};

// Imports the file in a forked child: its peak resident size is reset
// (clear_refs 5) before the import, so VmHWM counts this import only.
ChildFigures ImportInChild(const QString& path, int filter)
{
    ChildFigures figures;
    int channel[2];
    if (pipe(channel) != 0) {
        return figures;
    }
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        if (FILE* refs = std::fopen("/proc/self/clear_refs", "w")) {
            std::fputs("5", refs);
            std::fclose(refs);
        }
        ChildFigures own;
        const double start = StatusMegabytes("VmRSS:");
        CIODataFile files(nullptr);
        tChartDefinitionDataSheets chart;
        InputFileFormatType kind = InputFileFormatNone;
        int patchCount = 0;
        const auto begin = std::chrono::steady_clock::now();
        own.result = int(files.InputChartDefinition(chart, kind, patchCount, path, filter));
        own.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        FreeChart(chart);
        own.peak = StatusMegabytes("VmHWM:") - start;
        own.held = StatusMegabytes("VmRSS:") - start;
        const ssize_t written = write(channel[1], &own, sizeof own);
        _exit(written == ssize_t(sizeof own) ? 0 : 1);
    }
    close(channel[1]);
    if (child > 0) {
        if (read(channel[0], &figures, sizeof figures) != ssize_t(sizeof figures)) {
            figures.result = -1;
        }
        waitpid(child, nullptr, 0);
    }
    close(channel[0]);
    return figures;
}

void ImportMeasured(benchmark::State& state, const QString& path, int filter, bool refused)
{
    const double fileMegabytes = double(QFile(path).size()) / (1024.0 * 1024.0);
    double peak = 0.0;
    double held = 0.0;
    for (auto _ : state) {
        const ChildFigures figures = ImportInChild(path, filter);
        if (figures.result < 0 || (figures.result != 0) != refused) {
            const std::string message = (refused ? "file not refused: " : "import failed: ")
                + std::to_string(figures.result);
            state.SkipWithError(message.c_str());
            break;
        }
        state.SetIterationTime(figures.seconds);
        peak = std::max(peak, figures.peak);
        held = std::max(held, figures.held);
    }
    state.counters["file_MB"] = fileMegabytes;
    state.counters["peak_MB"] = peak;
    state.counters["held_MB"] = held;
    state.counters["x_file"] = fileMegabytes > 0.0 ? peak / fileMegabytes : 0.0;
}

// Repeats a piece of text until the file reaches the size, between a head and a tail.
QString SizedFile(const QString& name, const QByteArray& head, const QByteArray& piece, const QByteArray& tail,
                  qint64 bytes)
{
    const QString path = Folder().filePath(name);
    if (QFile::exists(path)) {
        return path;
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return path;
    }
    file.write(head);
    QByteArray block;
    while (block.size() < (1 << 20)) {
        block += piece;
    }
    qint64 written = head.size() + tail.size();
    while (written + block.size() <= bytes) {
        file.write(block);
        written += block.size();
    }
    while (written + piece.size() <= bytes) {
        file.write(piece);
        written += piece.size();
    }
    file.write(tail);
    return path;
}

const QByteArray kOwnXmlHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                               "<Data Application=\"bench_import\" Identifier=\"ChartDefinition\" Version=\"05.00\">"
                               "<Chart Kind=\"Normal\" SheetCount=\"1\" ChartPatchCount=\"1\" UNIT=\"0\">";

// Cases: 0 own chart XML of tiny elements (size in MB from the second
// argument), 1 CSV of short lines, 2 CGATS of short data rows, 3 own chart
// XML whose version attribute is one long value, 4 target description whose
// CGATS text is one long text of short lines, 5 CGATS of rows of 32 values
// too long to be shared, as many as a chart may have, 6 CGATS whose field
// list is one long line, 7 target description whose field names are one long
// line, 8 target description of wide data lines.
void BM_Hostile(benchmark::State& state)
{
    const qint64 bytes = state.range(1) * 1000 * 1000;
    QString path;
    int filter = 0;
    switch (state.range(0)) {
    case 0:
        path = SizedFile(QStringLiteral("tiny%1.xml").arg(state.range(1)), kOwnXmlHead, "<a/>", "</Chart></Data>\n",
                         bytes);
        break;
    case 1:
        path = SizedFile(QStringLiteral("lines%1.csv").arg(state.range(1)), "SAMPLE_ID,RGB_R,RGB_G,RGB_B\n",
                         "1,2,3,4\n", QByteArray(), bytes);
        filter = 1;
        break;
    case 3:
        path = SizedFile(QStringLiteral("value%1.xml").arg(state.range(1)),
                         "<Data Application=\"bench_import\" Identifier=\"ChartDefinition\" Version=\"", "1",
                         "\"/>\n", bytes);
        break;
    case 4:
        path = SizedFile(QStringLiteral("text%1.xml").arg(state.range(1)),
                         "<targetdescription><colorSpace>RGB</colorSpace><rows>2</rows><columns>2</columns>"
                         "<targetdefinition>",
                         "1 2\n", "</targetdefinition></targetdescription>\n", bytes);
        break;
    case 5: {
        QByteArray names = "SAMPLE_ID SAMPLE_LOC RGB_R RGB_G RGB_B";
        QByteArray row = "1 A1 2 3 4";
        for (int f = 6; f <= 32; ++f) {
            names += " X" + QByteArray::number(f);
            row += " 10000";
        }
        path = SizedFile(QStringLiteral("wide%1.txt").arg(state.range(1)),
                         "CGATS.17\nBEGIN_DATA_FORMAT\n" + names + "\nEND_DATA_FORMAT\nBEGIN_DATA\n", row + '\n',
                         "END_DATA\n", bytes);
        filter = 3;
        break;
    }
    case 6:
        path = SizedFile(QStringLiteral("fields%1.txt").arg(state.range(1)), "CGATS.17\nBEGIN_DATA_FORMAT\n", "X ",
                         "\nEND_DATA_FORMAT\nBEGIN_DATA\n1 2\nEND_DATA\n", bytes);
        filter = 3;
        break;
    case 7:
        path = SizedFile(QStringLiteral("names%1.xml").arg(state.range(1)),
                         "<targetdescription><colorSpace>RGB</colorSpace><rows>2</rows><columns>2</columns>"
                         "<targetdefinition>BEGIN_DATA_FORMAT\n",
                         "X ", "\nEND_DATA_FORMAT\nBEGIN_DATA\n1 2\nEND_DATA\n</targetdefinition></targetdescription>\n",
                         bytes);
        break;
    case 8:
        path = SizedFile(QStringLiteral("widelines%1.xml").arg(state.range(1)),
                         "<targetdescription><colorSpace>RGB</colorSpace><rows>2</rows><columns>2</columns>"
                         "<targetdefinition>BEGIN_DATA_FORMAT\nSAMPLE_ID RGB_R RGB_G RGB_B\nEND_DATA_FORMAT\n"
                         "BEGIN_DATA\n",
                         "1 2 3 4" + QByteArray(" 5").repeated(320) + "\n", "END_DATA\n</targetdefinition></targetdescription>\n",
                         bytes);
        break;
    default:
        path = SizedFile(QStringLiteral("rows%1.txt").arg(state.range(1)),
                         "CGATS.17\nNUMBER_OF_FIELDS 5\nBEGIN_DATA_FORMAT\nSAMPLE_ID SAMPLE_LOC RGB_R RGB_G RGB_B\n"
                         "END_DATA_FORMAT\nBEGIN_DATA\n",
                         "1 A1 2 3 4\n", "END_DATA\n", bytes);
        filter = 3;
        break;
    }
    ImportMeasured(state, path, filter, true);
}
BENCHMARK(BM_Hostile)
    ->Args({ 0, 7 })
    ->Args({ 0, 20 })
    ->Args({ 0, 66 })
    ->Args({ 1, 62 })
    ->Args({ 2, 51 })
    ->Args({ 2, 66 })
    ->Args({ 3, 66 })
    ->Args({ 4, 66 })
    ->Args({ 5, 17 })
    ->Args({ 6, 66 })
    ->Args({ 7, 66 })
    ->Args({ 8, 66 })
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Legal charts of 100000 patches: own chart XML on 100 sheets, CSV, CGATS.
void BM_AtLimit(benchmark::State& state)
{
    QString path;
    int filter = 0;
    switch (state.range(0)) {
    case 0: {
        path = Folder().filePath(QStringLiteral("limit.xml"));
        if (!QFile::exists(path)) {
            QByteArray text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Data Application=\"bench_import\" "
                              "Identifier=\"ChartDefinition\" Version=\"05.00\">\n  <Chart Kind=\"Normal\" "
                              "SheetCount=\"100\" ChartPatchCount=\"100000\" UNIT=\"0\" Barcode=\"0\" Recog=\"Combine\">\n";
            for (int s = 1; s <= 100; ++s) {
                text += "    <Sheet Page=\"" + QByteArray::number(s)
                    + "\" AreaCount=\"1\" PatchCount=\"1000\" Width=\"21000\" Height=\"29700\" BarcodeLeftTopX=\"0\" BarcodeLeftTopY=\"0\" BarcodeWidth=\"0\" BarcodeHeight=\"0\">\n"
                      "      <Area Number=\"1\" PatchCount=\"1000\" RowCount=\"40\" ColumnCount=\"25\" "
                      "LeftTopX=\"500\" LeftTopY=\"500\" PatchWidth=\"600\" PatchHeight=\"600\" "
                      "PatchWidthGap=\"600\" PatchHeightGap=\"600\">\n";
                for (int p = 0; p < 1000; ++p) {
                    text += "        <Patch ID=\"" + QByteArray::number((s - 1) * 1000 + p + 1) + "\" Column=\""
                        + QByteArray::number(p % 25 + 1) + "\" Row=\"" + QByteArray::number(p / 25 + 1)
                        + "\" ColorFormat=\"CMYK\" ColorValue1=\"" + QByteArray::number(p % 101 * 100)
                        + "\" ColorValue2=\"1250\" ColorValue3=\"0\" ColorValue4=\"10000\"/>\n";
                }
                text += "      </Area>\n    </Sheet>\n";
            }
            text += "  </Chart>\n</Data>\n";
            WriteFile(QStringLiteral("limit.xml"), text);
        }
        break;
    }
    case 1:
        path = CsvFile(100000);
        filter = 1;
        break;
    default:
        path = CgatsFile(400, 250);
        filter = 3;
        break;
    }
    ImportMeasured(state, path, filter, false);
}
BENCHMARK(BM_AtLimit)->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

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
    // The own chart XML cases name this program.
    QCoreApplication::setApplicationName(QStringLiteral("bench_import"));
    return RatioReporter::RunAll(argc, argv, "BM_Csv/500");
}
