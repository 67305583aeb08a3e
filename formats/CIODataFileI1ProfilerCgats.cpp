// CIODataFile: the reader of i1Profiler CGATS charts, laid out by their
// SAMPLE_NAME locations and cut into sheets as the instrument measures them.
#include "CIODataFile.h"

#include <QTextStream>

#include "CgatsText.h"

// Parses the rest of the stream, with the import limit passed along, and hands the result to the
// overload below, so both ways in share its checks.
FuncRetCode CIODataFile::InputChartDefinitionI1ProfilerCgats(tChartDefinitionDataSheets& sheets,
                                                             QTextStream& stream,
                                                             I1PROFILER_MEASUREDEVICE_TYPE type)
{
    // The keywords, field list and data that follow the stream's position.
    return InputChartDefinitionI1ProfilerCgats(sheets, CCgatsText::Parse(stream, int(IMPORT_PATCH_MAX)), type);
}

// Works from the field count: it settles the channel names, finds the field of each, takes the
// grid from the locations and leaves the cutting into sheets to the builder of the instrument.
FuncRetCode CIODataFile::InputChartDefinitionI1ProfilerCgats(tChartDefinitionDataSheets& sheets,
                                                             const CCgatsText& cgats,
                                                             I1PROFILER_MEASUREDEVICE_TYPE type)
{
    const int n = cgats.KeywordNumber(QStringLiteral("NUMBER_OF_FIELDS"));
    if (n <= 0) {
        return ErrorCgatsChart;
    }
    if (cgats.fields.size() < 2 || cgats.fields[0] != QLatin1String("SAMPLE_ID")
        || cgats.fields[1] != QLatin1String("SAMPLE_NAME")) {
        return ErrorCgatsChart;
    }
    // Two fields name the patch, the others its channels: 5 RGB, 6 CMYK, 7 to 10 multi-ink.
    if (n < 5 || n > PATCH_COLOR_VALUE_MAX + 2) {
        return ErrorCsvOrI1Cgats;
    }
    // Field 0 is SAMPLE_ID and cannot hold a colour, so 0 marks a channel whose field has not been
    // found yet.
    QList<int> valueFields;
    for (int i = 0; i < n - 2; ++i) {
        valueFields << 0;
    }
    QStringList expected;
    if (n >= 7) {
        for (int i = 1; i <= n - 2; ++i) {
            // With 7 fields this gives 5CLR_1 to 5CLR_5.
            expected << QStringLiteral("%1CLR_%2").arg(n - 2).arg(i);
        }
    } else if (n == 6) {
        expected = QStringList { QStringLiteral("CMYK_C"), QStringLiteral("CMYK_M"), QStringLiteral("CMYK_Y"),
                                 QStringLiteral("CMYK_K") };
    } else {
        expected = QStringList { QStringLiteral("RGB_R"), QStringLiteral("RGB_G"), QStringLiteral("RGB_B") };
    }
    // Fields are matched by name, so the channels may stand in any order in the file; valueFields
    // keeps them in the order of expected.
    for (int k = 2; k < n && k < cgats.fields.size(); ++k) {
        const int channel = expected.indexOf(cgats.fields[k]);
        if (channel >= 0 && channel < valueFields.size()) {
            valueFields[channel] = k;
        }
    }
    if (valueFields.contains(0)) {
        return ErrorCsvOrI1Cgats;
    }
    if (cgats.KeywordNumber(QStringLiteral("NUMBER_OF_SETS")) == 0 || cgats.rows.isEmpty() || cgats.Refused()) {
        return ErrorCgatsChart;
    }
    // GetCgatsLayout counts columns up from the value passed in, so it has to start at 0.
    unsigned columns = 0, rows = 0, pages = 0;
    if (GetCgatsLayout(columns, rows, pages, cgats.rows, 1, false) != 0
        || qint64(rows) * columns > qint64(IMPORT_PATCH_MAX)) {
        return ErrorCgatsChart;
    }
    QList<tChartDefinitionData::PatchColor> patches;
    // The colour space number is the channel count less 2: 6 fields are 4 channels and give 2.
    if (GetCgatsPatchListI1Profiler(patches, ColorSpaceIndex(n - 4), valueFields, cgats.rows) != 0) {
        return ErrorCgatsChart;
    }
    const tChartDefinitionData::tAreaLayout layout { int(rows), int(columns), int(rows * columns) };
    tChartDefinitionData::tAreaCoordinate origin;
    // Lengths are hundredths of a millimetre: 6 mm patches that touch, inside a 5 mm margin. Ten
    // columns make a page 7000 wide.
    origin.LeftTopX = origin.LeftTopY = 500;
    origin.PatchWidth = origin.PatchHeight = origin.PatchWidthGap = origin.PatchHeightGap = 600;
    tChartDefinitionData pageTemplate;
    pageTemplate.Width = int(columns) * 600 + 1000;
    pageTemplate.Height = int(rows) * 600 + 1000;
    const FuncRetCode built = type == I1PROFILER_MEASUREDEVICE_I1ISIS
        ? GetChartDefinitionI1iSis(sheets, patches, pages, layout, origin, pageTemplate)
        : GetChartDefinitionI1ProOrI1iO(sheets, patches, pages, layout, origin, pageTemplate,
                                        type == I1PROFILER_MEASUREDEVICE_I1PRO);
    return built == 0 ? 0 : ErrorCgatsChart;
}
