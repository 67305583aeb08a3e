// CIODataFile: the MEASUREMENT_DATA text and CSV export (the program's own
// tabular measurement format).
#include "CIODataFile.h"

#include <QLocale>

#include "CModel.h"
#include "ExportFile.h"
#include "ExportRows.h"
#include "NumberFormat.h"

// Writes the measurement sheets as a text table, with one complete block per measurement
// condition: lines of '#' keys, then a line of field names and the patch rows between a begin and
// an end marker. BeginMeasurementExport has to run first, because it fills the file, the working
// settings and the row sources that all later steps use. The key lines are appended to the file's
// buffer here, and WriteTextRows adds the rows of one condition at a time. Commit comes last and
// is reached only when no condition has failed.
FuncRetCode CIODataFile::OutputMeasurementFormat(const QString& path, const QString& separator,
                                                 const QString& createTime, const tMeasureConditionSetting& setting,
                                                 const QVector<MeasureConditionIndex>& conditions,
                                                 const tMeasurementDataSheets& measurement,
                                                 const tChartDefinitionDataSheets& chart, PATCH_ORDER order)
{
    CExportFile file;
    tMeasureConditionSetting working;
    QVector<tExportRowSource> sources;
    FuncRetCode result =
        BeginMeasurementExport(file, working, sources, path, setting, measurement, chart, order, false);
    if (FuncFailed(result)) {
        return result;
    }
    const tIlluminantDataList& illuminants = m_model->GetIlluminantDataList();
    const QByteArray sepBytes = separator.toUtf8();
    const std::string sep(sepBytes.constData(), std::size_t(sepBytes.size()));
    // A reference, not a copy: the key lines must land in the file's own buffer, ahead of the rows
    // that WriteTextRows adds through the same file object.
    std::string& out = file.Buffer();

    // The separator goes in front of each item but the first, so the items a and b with a comma
    // give "a,b", followed by an empty line.
    auto line = [&](std::initializer_list<QString> items) {
        bool first = true;
        for (const QString& item : items) {
            if (!first) {
                out += sep;
            }
            first = false;
            AppendUtf8(out, item);
        }
        out += "\n\n";
    };

    const QDateTime created = ParseCreateTime(createTime);
    line({ QStringLiteral("#DATA_IDENTIFIER"), QStringLiteral("MEASUREMENT_DATA") });
    // Both numbers are padded with zeros to two digits, so 1 and 0 give "01.00".
    line({ QStringLiteral("#FORMAT_VERSION"), QStringLiteral("%1.%2").arg(1, 2, 10, QLatin1Char('0')).arg(0, 2, 10, QLatin1Char('0')) });
    // The C locale keeps the digits independent of the user's settings. A time that can't be
    // parsed leaves the value empty, but the key and the separator are still written.
    line({ QStringLiteral("#CREATE_TIME"),
           created.isValid() ? QLocale::c().toString(created, QStringLiteral("yyyyMMddHHmmss")) : QString() });

    // The quotes are part of the value: the maker's name holds a comma, which would otherwise
    // split the item when the separator is a comma too.
    const QString instrument = QStringLiteral("\"QELVARIN, INC. %1\"").arg(GetMeasureDeviceName(unsigned(measurement.MeasureDevice)));
    const QString serial = SingleLineText(measurement.SerialNumber);
    const unsigned colorSpace = ChartColorSpace(chart);
    const QStringList fields = CreateMeasurementField(0, working, colorSpace);
    const QString count = QString::number(sources.size());
    for (MeasureConditionIndex condition : conditions) {
        line({ QStringLiteral("#INSTRUMENTATION"), instrument });
        line({ QStringLiteral("#SERIAL"), serial });
        line({ QStringLiteral("#GEOMETRY"), QStringLiteral("45/0") });
        if (working.DensityEnable != 0) {
            line({ QStringLiteral("#CONCENTRATION"), GetDensityWhiteBaseString(unsigned(working.DensityWhiteBase)),
                   GetDensityStatusString(unsigned(working.DensityStatus)) });
        }
        // The colour line needs the general switch and at least one of the three kinds, so the
        // joined list is never empty. With the first and third on, it reads as their two names
        // with '/' between.
        if (working.ColorValueEnable != 0 && (working.LabEnable != 0 || working.LChEnable != 0 || working.XYZEnable != 0)) {
            QStringList kinds;
            if (working.LabEnable != 0) {
                kinds << GetColorValueString(0);
            }
            if (working.LChEnable != 0) {
                kinds << GetColorValueString(1);
            }
            if (working.XYZEnable != 0) {
                kinds << GetColorValueString(2);
            }
            line({ QStringLiteral("#COLOR"), kinds.join(QLatin1Char('/')), GetColorViewString(unsigned(working.Observer)),
                   SingleLineText(GetObserverIlluminantString(unsigned(working.Illuminant), condition, illuminants)) });
        }
        if (working.SpectralEnable != 0) {
            out += "#SPECTRUM\n\n";
        }
        line({ QStringLiteral("#CONDITION"), SingleLineText(GetMeasureConditionOutput(condition, illuminants)) });
        line({ QStringLiteral("#MEASUREMENT_PATCH_COUNT"), count });
        // Without rows the block ends after a patch count of 0, with no markers, and the loop goes
        // on to the next condition.
        if (sources.isEmpty()) {
            continue;
        }
        out += "#BEGIN_MEASUREMENT_DATA\n";
        AppendUtf8(out, fields.join(separator));
        out += '\n';
        result = WriteTextRows(file, sources, working, condition, false, separator);
        if (FuncFailed(result)) {
            return result;
        }
        out += "#END_MEASUREMENT_DATA\n\n";
    }
    return file.Commit();
}
