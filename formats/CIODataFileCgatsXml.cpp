// CIODataFile: the CGATS.17 XML export of a measurement.
#include "CIODataFile.h"

#include <QCoreApplication>
#include <QLocale>

#include "CModel.h"
#include "ExportFile.h"
#include "ExportRows.h"
#include "XmlWriter.h"

// Builds the XML form of the same export: a preamble, then one data section per condition, with
// the rows as a table of tr and td elements. The nesting rests on matching Start and End calls, so
// a branch that opens an element has to close it before the branches join again.
FuncRetCode CIODataFile::OutputMeasurementXmlcgats(const QString& path, const QString& createTime,
                                                   const tMeasureConditionSetting& setting,
                                                   const QVector<MeasureConditionIndex>& conditions,
                                                   const tMeasurementDataSheets& measurement,
                                                   const tChartDefinitionDataSheets& chart, PATCH_ORDER order)
{
    CExportFile file;
    tMeasureConditionSetting working;
    QVector<tExportRowSource> sources;
    FuncRetCode result =
        BeginMeasurementExport(file, working, sources, path, setting, measurement, chart, order, true);
    if (FuncFailed(result)) {
        return result;
    }
    const tIlluminantDataList& illuminants = m_model->GetIlluminantDataList();
    // The writer works on the file's buffer and also gets the file itself, so its output ends up
    // in what Commit finishes below.
    CXmlWriter xml(file.Buffer(), &file);

    xml.Declaration(" standalone=\"yes\"");
    xml.Doctype("cgats17 SYSTEM \"cgats_data.dtd\" []");
    xml.Start("cgats17");
    xml.Attribute("std_version", "1.0");
    xml.Attribute("dtd_version", "1.0");
    xml.Start("cgats17.preamble");
    xml.Element("standard", "CGATS.17");
    xml.Element("originator", "QELVARIN, INC.");
    xml.Element("file_descriptor", QCoreApplication::applicationName());
    // The time is parsed once and used twice, as ISO text in the attribute and as a long date in
    // the element. The C locale keeps the month names English whatever the system language is, and
    // a time that cannot be parsed leaves the element text empty.
    const QDateTime created = ParseCreateTime(createTime);
    xml.Start("created");
    xml.Attribute("date", IsoCreateTime(created));
    xml.Text(created.isValid() ? QLocale::c().toString(created, QStringLiteral("MMMM d, yyyy")) : QString());
    xml.End();
    // The End above closes "created"; this one closes the preamble, so that the data sections
    // become its siblings.
    xml.End();

    const unsigned colorSpace = ChartColorSpace(chart);
    const QStringList fields = CreateMeasurementField(1, working, colorSpace);
    const bool colours =
        working.ColorValueEnable != 0 && (working.LabEnable != 0 || working.LChEnable != 0 || working.XYZEnable != 0);
    // Both counts depend on the settings and the sources, not on the condition, so they are turned
    // into text once before the loop.
    const std::string fieldCount = std::to_string(fields.size());
    const std::string setCount = std::to_string(sources.size());
    // One row object serves the whole export and is filled anew by FormatMeasurementRow for each
    // source, so its fields must be written out before the next call.
    CExportRow row;
    for (MeasureConditionIndex condition : conditions) {
        xml.Start("cgats17.data_section");
        xml.Start("cgats17.data_section_header");
        xml.Start("instrumentation");
        xml.Attribute("manufacturer", "QELVARIN, INC.");
        xml.Attribute("model", GetMeasureDeviceName(unsigned(measurement.MeasureDevice)));
        xml.Attribute("serial_number", measurement.SerialNumber);
        xml.End();
        xml.Element("measurement_geometry", "45/0");
        xml.Element("measurement_source", GetMeasureConditionOutput(condition, illuminants));
        if (colours) {
            xml.Start("weihting_function");
            xml.Attribute("name", "observer");
            xml.Attribute("value", GetColorViewString(unsigned(working.Observer)) + QStringLiteral(" degree"));
            xml.End();
            xml.Start("weihting_function");
            xml.Attribute("name", "illuminant");
            xml.Attribute("value", GetObserverIlluminantString(unsigned(working.Illuminant), condition, illuminants));
            xml.End();
        }
        xml.Start("keyword");
        xml.Attribute("name", "SAMPLE_LOC");
        xml.Attribute("comment", "Patch location in printing form");
        xml.End();
        // Ink names are listed for 5 to 8 colours and when there are rows to describe. As in the
        // text export, n is the colour space value plus 2.
        if (!sources.isEmpty() && colorSpace >= ColorSpace5Colors && colorSpace <= ColorSpace8Colors) {
            const QList<tSetting::Channel> channels = m_model->GetSetting().Channels;
            const int n = int(colorSpace) + 2;
            for (int k = 1; k <= n; ++k) {
                xml.Start("processcolor_id");
                xml.Attribute("colors_in_set", std::to_string(n));
                xml.Attribute("color_number", std::to_string(k));
                // A settings list shorter than n gives an empty colour attribute instead of a read
                // past its end.
                xml.Attribute("color", k <= channels.size() ? channels.at(k - 1).Name : QString());
                xml.End();
            }
        }
        // Closes the section header. It stands outside the test for sources because the header is
        // written for a condition without rows too.
        xml.End();
        if (!sources.isEmpty()) {
            xml.Start("cgats17.data_section_data");
            xml.Element("number_of_fields", fieldCount);
            xml.Start("data_format");
            for (int i = 0; i < fields.size(); ++i) {
                xml.Start("field_info");
                // Positions count from 1 while the list counts from 0.
                xml.Attribute("pos", std::to_string(i + 1));
                xml.Attribute("name", fields.at(i));
                xml.End();
            }
            xml.End();
            xml.Element("number_of_sets", setCount);
            xml.Start("table");
            for (const tExportRowSource& source : sources) {
                // The condition is passed with each source, so the same sources give different
                // rows in each section. A failure here comes in the middle of an open table, so
                // the file is cancelled before the code is returned.
                result = FormatMeasurementRow(row, working, condition, source, true);
                if (FuncFailed(result)) {
                    file.Cancel();
                    return result;
                }
                xml.Start("tr");
                // The number of cells comes from the row itself, while number_of_fields above
                // comes from the field list; both are derived from working and have to stay in
                // step.
                for (int i = 0; i < row.Count(); ++i) {
                    xml.Element("td", row.Field(i));
                }
                xml.End();
            }
            xml.End();
            xml.End();
        }
        xml.End();
    }
    xml.End();
    return file.Commit();
}
