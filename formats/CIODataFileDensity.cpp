// CIODataFile: the density-balance file that printers read (text and rotated forms).
#include "CIODataFile.h"
#include "ExportFile.h"

#include <QCoreApplication>
#include <QDateTime>

#include <string>

#include "CModel.h"
#include "NumberFormat.h"
#include "RecordHelpers.h"

namespace {

constexpr char ORIGINATOR[] = "QELVARIN, INC.";
constexpr int SPECTRAL_FIELDS = 37;
constexpr int COLORIMETRIC_FIELDS = 8;

void AppendText(std::string& out, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    out.append(bytes.constData(), std::size_t(bytes.size()));
}

void AppendLine(std::string& out, const char* keyword, const std::string& lineEnd)
{
    out += keyword;
    out += lineEnd;
}

void AppendQuoted(std::string& out, const char* keyword, const QString& value, const std::string& separator,
                  const std::string& lineEnd)
{
    out += keyword;
    out += separator;
    out += '"';
    AppendText(out, value);
    out += '"';
    out += lineEnd;
}

// The first column number of each area of a sheet when the columns of all
// its areas are counted in one run.
QVector<unsigned> FirstColumns(const tChartDefinitionData& sheet)
{
    QVector<unsigned> first(CHART_AREA_MAX, 0);
    unsigned run = 0;
    const unsigned areas = qMin(sheet.AreaCount, unsigned(CHART_AREA_MAX));
    for (unsigned a = 0; a < areas; ++a) {
        first[int(a)] = run;
        run += sheet.AreaLayout[a].ColumnCount;
    }
    return first;
}

// The first measured entry of the sheet at the patch's position, or null.
const tMeasurementData::tMeasureData* MeasuredEntry(const tMeasurementData& sheet,
                                                    const tChartDefinitionData::PatchColor& patch)
{
    if (sheet.MeasuredCount <= 0 || !sheet.MeasureData) {
        return nullptr;
    }
    for (int e = 0; e < sheet.PatchCount; ++e) {
        const tMeasurementData::tMeasureData& entry = sheet.MeasureData[e];
        if (EqualPatchPosition(patch, entry) && entry.ColorSpace != 0) {
            return &entry;
        }
    }
    return nullptr;
}

} // namespace

bool CIODataFile::IsRotatedDensityForm(int templateType, int measureDevice)
{
    return templateType == 0 && (measureDevice == 2 || measureDevice == 3);
}

QByteArray CIODataFile::RotateDensityBytes(const QByteArray& bytes)
{
    QByteArray out(bytes.size(), Qt::Uninitialized);
    for (int i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        out[i] = char(static_cast<unsigned char>((b >> 1) | ((b & 1u) << 7)));
    }
    return out;
}

FuncRetCode CIODataFile::OutputDensityMeasurement(const QString& path, const QString& dateText, int templateType,
                                                  const tMeasureConditionSetting& setting,
                                                  const tMeasurementDataSheets& measurement,
                                                  const tChartDefinitionDataSheets& chart)
{
    const bool rotated = IsRotatedDensityForm(templateType, measurement.MeasureDevice);
    QString text;
    const FuncRetCode result =
        CreateDensityBalanceMeasurement(text, QStringLiteral("\t"), rotated ? QStringLiteral("\r\n") : QStringLiteral("\n"),
                                        dateText, templateType, setting, measurement, chart);
    if (FuncFailed(result)) {
        return result;
    }
    return rotated ? OutputVRD(path, text) : OutputText(path, text);
}

FuncRetCode CIODataFile::CreateDensityBalanceMeasurement(QString& text, const QString& separator,
                                                         const QString& lineEnd, const QString& dateText,
                                                         int templateType, const tMeasureConditionSetting& setting,
                                                         const tMeasurementDataSheets& measurement,
                                                         const tChartDefinitionDataSheets& chart)
{
    // A measurement with more sheets than its chart cannot be paired sheet by
    // sheet: nothing is written rather than reading past the chart.
    if (measurement.SheetCount > chart.SheetCount || (measurement.SheetCount > 0 && (!measurement.Sheets || !chart.Sheets))) {
        return ErrorDensitySheets;
    }
    const bool spectral = templateType == 0;
    const std::string tab = separator.toStdString();
    const std::string end = lineEnd.toStdString();
    std::string out;
    out.reserve(4096);

    AppendQuoted(out, "ORIGINATOR", QString::fromLatin1(ORIGINATOR), tab, end);
    AppendQuoted(out, "FILE_DESCRIPTOR", QCoreApplication::applicationName(), tab, end);
    const QDateTime created = QDateTime::fromString(dateText, QStringLiteral("yyyy/MM/dd hh:mm:ss"));
    AppendQuoted(out, "CREATED", created.isValid() ? created.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) : QString(),
                 tab, end);
    const QString device = measurement.MeasureDevice >= 0 ? GetMeasureDeviceName(unsigned(measurement.MeasureDevice))
                                                          : QString();
    AppendQuoted(out, "INSTRUMENTATION", QString::fromLatin1(ORIGINATOR) + QLatin1Char(' ') + device, tab, end);
    AppendQuoted(out, "SERIAL", measurement.SerialNumber, tab, end);
    AppendQuoted(out, "MEASUREMENT_GEOMETRY", QStringLiteral("45/0"), tab, end);
    AppendQuoted(out, "MEASUREMENT_SOURCE", QStringLiteral("ILLUMINANT, D50"), tab, end);
    AppendQuoted(out, "WEIGHTING_FUNCTION", QStringLiteral("ILLUMINANT, D50"), tab, end);
    AppendQuoted(out, "WEIGHTING_FUNCTION", QStringLiteral("Observer, 2 degree"), tab, end);
    out += "NUMBER_OF_FIELDS";
    out += tab;
    AppendInteger(out, spectral ? SPECTRAL_FIELDS : COLORIMETRIC_FIELDS);
    out += end;
    AppendLine(out, "BEGIN_DATA_FORMAT", end);
    out += "SAMPLE_ID";
    if (spectral) {
        for (int nm = 380; nm <= 730; nm += 10) {
            out += tab;
            out += "nm";
            AppendInteger(out, nm);
        }
    } else {
        for (const char* name : {"SAMPLE_NAME", "XYZ_X", "XYZ_Y", "XYZ_Z", "LAB_L", "LAB_A", "LAB_B"}) {
            out += tab;
            out += name;
        }
    }
    out += end;
    AppendLine(out, "END_DATA_FORMAT", end);

    // NUMBER_OF_SETS states the rows the file holds, so the rows are built
    // first: the measurement's own count can differ from them (a run
    // stopped part-way, an entry that lies at no patch of the chart).
    // Each chart sheet takes the measured sheet of its page, whatever the
    // order the sheets were measured in, so that every row carries the ID of
    // the patch it measured.
    std::string rows;
    unsigned rowCount = 0;
    for (unsigned i = 0; i < chart.SheetCount; ++i) {
        const tMeasurementData* measured = MeasureSheetOfPage(measurement, i);
        if (!measured) {
            continue;
        }
        const tMeasurementData& sheet = *measured;
        const tChartDefinitionData& chartSheet = chart.Sheets[i];
        const QVector<unsigned> firstColumns = FirstColumns(chartSheet);
        const QVector<tChartDefinitionData::PatchColor> patches = CreateSortPatchColor(chartSheet);
        for (const tChartDefinitionData::PatchColor& patch : patches) {
            const tMeasurementData::tMeasureData* entry = MeasuredEntry(sheet, patch);
            if (!entry) {
                continue;
            }
            tMeasurementValue value;
            const FuncRetCode calculated =
                m_model->CalculateMeasureData(&value, entry->PreRadFactor.Value, &setting, MeasureConditionM1);
            if (FuncFailed(calculated)) {
                return calculated;
            }
            AppendInteger(rows, patch.ID);
            ++rowCount;
            if (spectral) {
                for (float v : value.Spectrum) {
                    rows += tab;
                    AppendFixed(rows, v, 4);
                }
            } else {
                const unsigned area = unsigned(entry->Area);
                const unsigned column =
                    (area < unsigned(CHART_AREA_MAX) ? firstColumns[int(area)] : 0u) + unsigned(qMax(entry->Column, 0));
                rows += tab;
                AppendText(rows, QString(QChar(char16_t(65 + column))));
                AppendInteger(rows, entry->Row + 1);
                for (float v : value.XYZ) {
                    rows += tab;
                    AppendFixed(rows, v, 7);
                }
                for (float v : value.Lab) {
                    rows += tab;
                    AppendFixed(rows, v, 7);
                }
            }
            rows += end;
        }
    }
    out += "NUMBER_OF_SETS";
    out += tab;
    AppendInteger(out, rowCount);
    out += end;
    AppendLine(out, "BEGIN_DATA", end);
    out += rows;
    AppendLine(out, "END_DATA", end);
    text += QString::fromStdString(out);
    return 0;
}

// The rotated form is encoded as UTF-8 whatever the locale: every character the
// text can hold is ASCII but for the serial number and the program name, and a
// fixed encoding keeps the bytes the same on every machine.
FuncRetCode CIODataFile::OutputVRD(const QString& path, const QString& text)
{
    return WriteDensityBytes(path, RotateDensityBytes(text.toUtf8()));
}

FuncRetCode CIODataFile::OutputText(const QString& path, const QString& text)
{
    return WriteDensityBytes(path, text.toUtf8());
}

FuncRetCode CIODataFile::WriteDensityBytes(const QString& path, const QByteArray& bytes)
{
    CExportFile file;
    const FuncRetCode opened = file.Open(path);
    if (FuncFailed(opened)) {
        return opened;
    }
    file.Buffer().append(bytes.constData(), std::size_t(bytes.size()));
    return file.Commit();
}
