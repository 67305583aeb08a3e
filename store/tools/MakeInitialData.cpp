// Builds the installed initial data from the table of pre-installed density
// charts: mervik_make_initialdata <DensityCharts.csv> <InitialData folder>
//
// Every row of the table becomes Density/NNNNN.mvchart in the output folder,
// written by the store's own density-chart writer, so the files are exactly
// what the program reads.  The output depends on the table alone: the UUID
// of a chart is derived from its name, nothing from the clock.

#include "CDocumentFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>
#include <QUuid>

#include <cstdio>

namespace {

constexpr int PATCH_SIZE = 600;     // 6 mm
constexpr int AREA_ORIGIN = 1000;   // 10 mm from the left-top corner
constexpr int COLOR_SPACE_CMYK = 2;

// Namespace of the pre-installed charts' UUIDs (a fixed, random UUID).
const QUuid CHART_NAMESPACE(QStringLiteral("{6c7a4f0e-2b1d-4e58-9a43-0d5b8c1e7f21}"));

// Lengths are in hundredths of a millimetre. rows and columns bound the grid; patches is the
// number placed on each sheet.
struct ChartRow
{
    int fileID = 0;
    QString name;
    QString date;
    unsigned int templateNo = 0;
    unsigned int instrumentNo = 0;
    int width = 0;
    int height = 0;
    int sheets = 0;
    int rows = 0;
    int columns = 0;
    int patches = 0;
};

// Splits at every comma with no quoting, so a comma inside a name gives 12 fields and the row is
// refused.
bool ParseRow(const QString& line, ChartRow& row, QString& error)
{
    const QStringList fields = line.split(QLatin1Char(','));
    if (fields.size() != 11) {
        error = QStringLiteral("expected 11 fields");
        return false;
    }
    bool ok = true;
    auto number = [&](int index) {
        bool good = false;
        const int value = fields[index].trimmed().toInt(&good);
        // One failed conversion, an empty field included, keeps ok false, so a single test after
        // the last field covers them all.
        ok = ok && good;
        return value;
    };
    row.fileID = number(0);
    row.name = fields[1].trimmed();
    row.date = fields[2].trimmed();
    row.templateNo = unsigned(number(3));
    row.instrumentNo = unsigned(number(4));
    row.width = number(5);
    row.height = number(6);
    row.sheets = number(7);
    row.rows = number(8);
    row.columns = number(9);
    row.patches = number(10);
    if (!ok) {
        error = QStringLiteral("a number field is not a number");
        return false;
    }
    // Later steps rely on this: columns is a divisor, and sheets and patches size the arrays. The
    // grid may be partly filled: 5 rows of 10 columns take 1 to 50 patches.
    if (row.fileID < 1 || row.name.isEmpty() || row.sheets < 1 || row.rows < 1 || row.columns < 1
        || row.patches < 1 || row.patches > row.rows * row.columns) {
        error = QStringLiteral("counts out of range");
        return false;
    }
    // The full grid is measured, even if fewer patches fill it. On a page 21000 wide, 32 columns
    // end at 20200, within the 20600 limit; 33 would end at 20800 and be refused.
    const int right = AREA_ORIGIN + row.columns * PATCH_SIZE;
    const int bottom = AREA_ORIGIN + row.rows * PATCH_SIZE;
    // The printable range of a sheet: 4 mm right margin, 33 mm bottom margin.
    if (right > row.width - 400 || bottom > row.height - 3300) {
        error = QStringLiteral("the patches do not fit the page");
        return false;
    }
    return true;
}

// Tint ramps: cyan, magenta, yellow and black in turn, each ramp running
// from 0 to 100 % over the patches that fall to its channel.
void FillPatches(tChartDefinitionData& sheet, const ChartRow& row, int firstID)
{
    // Rounded up. With 16 patches a channel has 4 steps: 0, 33.3, 66.7 and 100. Patch 5 falls to
    // channel 1 (magenta), step 1, so it gets 33.3.
    const int perChannel = (row.patches + 3) / 4;
    for (int i = 0; i < row.patches; ++i) {
        auto& patch = sheet.PatchColors[i];
        patch.ID = firstID + i;
        patch.Area = 0;
        patch.Row = i / row.columns;
        patch.Column = i % row.columns;
        patch.ColorSpace = COLOR_SPACE_CMYK;
        const int channel = i % 4;
        const int step = i / 4;
        // A single step has no ramp to divide, so it takes 100 and the division by zero is
        // avoided.
        const float tint = perChannel > 1 ? 100.0f * float(step) / float(perChannel - 1) : 100.0f;
        patch.ColorValue[channel] = float(qRound(tint * 10.0f)) / 10.0f;
    }
}

// Builds the sheets in memory, alike but for their patch IDs, and writes them with their record as
// one file. Returns 0, or 1 after reporting a failed write.
int WriteChart(const ChartRow& row, const QString& folder)
{
    tChartDefinitionDataSheets chart;
    chart.Kind = 1;
    chart.SheetCount = unsigned(row.sheets);
    chart.ChartPatchCount = unsigned(row.sheets * row.patches);
    chart.MeasurementDiameter = 0;
    chart.UNIT = 0;
    chart.Recog = 4;
    chart.Sheets = new tChartDefinitionData[row.sheets]();
    for (int s = 0; s < row.sheets; ++s) {
        tChartDefinitionData& sheet = chart.Sheets[s];
        sheet.Width = row.width;
        sheet.Height = row.height;
        sheet.PatchCount = unsigned(row.patches);
        sheet.AreaCount = 1;
        // Counts a part-filled last row: 45 patches in 10 columns give (45 + 9) / 10 = 5 rows,
        // even where row.rows is larger.
        sheet.AreaLayout[0].RowCount = (row.patches + row.columns - 1) / row.columns;
        sheet.AreaLayout[0].ColumnCount = row.columns;
        sheet.AreaLayout[0].PatchCount = row.patches;
        sheet.AreaCoordinate[0] = {AREA_ORIGIN, AREA_ORIGIN, PATCH_SIZE, PATCH_SIZE, PATCH_SIZE, PATCH_SIZE};
        // The empty parentheses value-initialise the patches. This matters because FillPatches
        // sets one ColorValue per patch and leaves the other channels as they start here.
        sheet.PatchColors = new tChartDefinitionData::PatchColor[row.patches]();
        // IDs run on across the sheets: with 50 patches each, the first sheet holds 1 to 50 and
        // the second starts at 51.
        FillPatches(sheet, row, 1 + s * row.patches);
    }

    tDensityBalanceData record;
    record.FileID = row.fileID;
    record.Kind = 1;
    record.TemplateNo = row.templateNo;
    record.InstrumentNo = row.instrumentNo;
    record.SheetCount = row.sheets;
    record.PatchCount = int(chart.ChartPatchCount);
    record.Name = row.name;
    record.Date = row.date;
    // A version 5 UUID is a hash of namespace and name: a rebuild repeats it, renaming the chart
    // changes it, and rows with equal names share it.
    record.UUID = QUuid::createUuidV5(CHART_NAMESPACE, row.name).toString();
    const QString path =
        folder + QLatin1Char('/')
        + CDocumentFile::GetChartFileName(QStringLiteral("%1").arg(row.fileID, 5, 10, QLatin1Char('0')));
    const FuncRetCode result = CDocumentFile::WriteDensityChart(path, record, chart, nullptr, -1);
    FreeChart(chart);
    if (FuncFailed(result)) {
        std::fprintf(stderr, "cannot write %s (%d)\n", qPrintable(path), int(result));
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: mervik_make_initialdata <DensityCharts.csv> <InitialData folder>\n");
        return 2;
    }
    QFile table(QString::fromLocal8Bit(argv[1]));
    if (!table.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const QString density = QString::fromLocal8Bit(argv[2]) + QStringLiteral("/Density");
    // Clears an earlier run's output, so a chart dropped from the table does not linger. It comes
    // after the table has opened, so an unreadable table leaves the folder untouched.
    QDir(density).removeRecursively();
    if (!QDir().mkpath(density)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(density));
        return 1;
    }
    QTextStream in(&table);
    in.setCodec("UTF-8");
    int lineNumber = 0;
    bool header = true;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        // Counted before blank and # lines are skipped, so messages give the line's true place in
        // the table.
        ++lineNumber;
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (header) {
            header = false;  // the column names
            continue;
        }
        ChartRow row;
        QString error;
        if (!ParseRow(line, row, error)) {
            std::fprintf(stderr, "%s:%d: %s\n", argv[1], lineNumber, qPrintable(error));
            return 1;
        }
        if (WriteChart(row, density) != 0)
            return 1;
    }
    return 0;
}
