// CIODataFile: the CGATS.17 text export of a measurement.
#include "CIODataFile.h"

#include <QCoreApplication>

#include "CModel.h"
#include "ExportFile.h"
#include "ExportRows.h"

namespace {

// KEYWORD<tab>"value"
void QuotedLine(std::string& out, const char* keyword, const QString& value)
{
    out += keyword;
    out += "\t\"";
    AppendUtf8(out, QuotedValueText(value));
    out += "\"\n";
}

} // namespace

// The ink channel names of the settings, k from 1; empty past the list.
static QString ChannelName(const QList<tSetting::Channel>& channels, int k)
{
    // The range test has to come before at(), which must not be given an index outside the list.
    // With five channels, k = 1 reads entry 0, k = 5 reads entry 4 and k = 6 gives an empty name.
    return k >= 1 && k <= channels.size() ? channels.at(k - 1).Name : QString();
}

// Writes one preamble and then one section per condition, each repeating the header lines because
// source and illuminant depend on the condition. Commit is reached when the rows of the last
// condition are written; a failure before that returns its own code without committing.
FuncRetCode CIODataFile::OutputMeasurementFormatcgats(const QString& path, const QString& separator,
                                                      const QString& createTime,
                                                      const tMeasureConditionSetting& setting,
                                                      const QVector<MeasureConditionIndex>& conditions,
                                                      const tMeasurementDataSheets& measurement,
                                                      const tChartDefinitionDataSheets& chart, PATCH_ORDER order)
{
    CExportFile file;
    tMeasureConditionSetting working;
    QVector<tExportRowSource> sources;
    // This fills working and sources, and from here on the settings are read from working, not
    // from setting. The field list and the rows must both come from that same copy, or headings
    // and columns would not match.
    FuncRetCode result =
        BeginMeasurementExport(file, working, sources, path, setting, measurement, chart, order, true);
    if (FuncFailed(result)) {
        return result;
    }
    const tIlluminantDataList& illuminants = m_model->GetIlluminantDataList();
    // A reference to the file's own buffer, not a copy: text appended here and the rows that
    // WriteTextRows adds to the same file keep the order of the calls.
    std::string& out = file.Buffer();

    out += "CGATS.17\n";
    QuotedLine(out, "ORIGINATOR", QStringLiteral("QELVARIN, INC."));
    QuotedLine(out, "FILE_DESCRIPTOR", QCoreApplication::applicationName());
    QuotedLine(out, "CREATED", IsoCreateTime(ParseCreateTime(createTime)));

    const unsigned colorSpace = ChartColorSpace(chart);
    const QStringList fields = CreateMeasurementField(2, working, colorSpace);
    const bool colours =
        working.ColorValueEnable != 0 && (working.LabEnable != 0 || working.LChEnable != 0 || working.XYZEnable != 0);
    for (MeasureConditionIndex condition : conditions) {
        QuotedLine(out, "INSTRUMENTATION",
                   QStringLiteral("QELVARIN, INC. ") + GetMeasureDeviceName(unsigned(measurement.MeasureDevice)));
        QuotedLine(out, "SERIAL", measurement.SerialNumber);
        QuotedLine(out, "MEASUREMENT_GEOMETRY", QStringLiteral("45/0"));
        QuotedLine(out, "MEASUREMENT_SOURCE", GetMeasureConditionOutput(condition, illuminants));
        if (colours) {
            QuotedLine(out, "WEIGHTING_FUNCTION",
                       QStringLiteral("OBSERVER,") + GetColorViewString(unsigned(working.Observer))
                           + QStringLiteral(" degree"));
            QuotedLine(out, "WEIGHTING_FUNCTION",
                       QStringLiteral("ILLUMINANT,")
                           + GetObserverIlluminantString(unsigned(working.Illuminant), condition, illuminants));
        }
        out += "KEYWORD\t\"SAMPLE_LOC\" #Patch location in printing form\n";
        // Without rows the section ends after its header lines, with no format or data block, and
        // the loop goes on to the next condition.
        if (sources.isEmpty()) {
            continue;
        }
        if (colorSpace >= ColorSpace5Colors && colorSpace <= ColorSpace8Colors) {
            const QList<tSetting::Channel> channels = m_model->GetSetting().Channels;
            // The colour space value plus 2 is the number of inks. A value of 3 gives n = 5 and
            // the lines "5 1 name" to "5 5 name".
            const int n = int(colorSpace) + 2;
            for (int k = 1; k <= n; ++k) {
                // The name is joined on after both arg calls, so a percent sign in it cannot be
                // taken for a placeholder.
                QuotedLine(out, "PROCESSCOLOR_ID", QStringLiteral("%1 %2 ").arg(n).arg(k) + ChannelName(channels, k));
            }
        }
        out += "NUMBER_OF_FIELDS\t" + std::to_string(fields.size()) + "\nBEGIN_DATA_FORMAT\n";
        AppendUtf8(out, fields.join(separator));
        out += "\nEND_DATA_FORMAT\nNUMBER_OF_SETS\t" + std::to_string(sources.size()) + "\nBEGIN_DATA\n";
        result = WriteTextRows(file, sources, working, condition, true, separator);
        if (FuncFailed(result)) {
            return result;
        }
        out += "END_DATA\n";
    }
    return file.Commit();
}
