// CIODataFile: the CxF3 export of a measurement, a document of the CxF3 core
// schema (ISO 17972-1).
//
// Where the program's CxF3 layout and the schema part, the schema holds: one
// cc:Resources whose object collection holds the objects of every measuring
// condition in list order, one measuring description per condition ("CS1",
// "CS2" ...) that its objects refer to, object Ids "CS<k>_<patch ID>" (a
// repeated patch ID gets "_2", "_3" ...), no empty object collection, sRGB
// values as integers, "Custom" device illuminations and illuminants named in
// their attributes, and one cc:CustomResources whose illuminants stand in
// the program's own namespace.
#include "CIODataFile.h"

#include <QCoreApplication>
#include <QHash>

#include <cmath>

#include "CModel.h"
#include "ExportFile.h"
#include "ExportRows.h"
#include "NumberFormat.h"
#include "XmlWriter.h"

namespace {

// XML readers compare namespace names character by character, so even a small change to one of
// these strings turns the elements into unknown ones.
constexpr const char* CXF3_NAMESPACE = "http://colorexchangeformat.com/CxF3-core";
constexpr const char* XSI_NAMESPACE = "http://www.w3.org/2001/XMLSchema-instance";
constexpr const char* OWN_NAMESPACE = "urn:qelvarin:mervik:cxf3";

// Tells whether the illuminant is a user one under this condition. The automatic setting is
// resolved through the condition, so one setting can give a custom illuminant in one colour
// specification and a standard one in the next.
bool IsUserIlluminantIn(unsigned illuminant, MeasureConditionIndex condition)
{
    return IsObserverIlluminantUser(illuminant)
        || (IsObserverIlluminantAuto(illuminant) && IsObserverIlluminantUser(unsigned(GetIlluminantAutoIndex(condition))));
}

// The spectral list of an illuminant: (end - start) / step + 1 values with 7
// decimals; empty for a record without a step.  allPositive tells whether
// every value is above 0.
std::string SpectralList(const tIlluminantData& illuminant, bool& allPositive)
{
    std::string list;
    allPositive = true;
    // The step is a divisor below, so a record without one leaves here. The flag is cleared as
    // well, so an empty list does not count as all positive.
    if (illuminant.Pitch <= 0 || illuminant.EndWavelength < illuminant.StartWavelength) {
        allPositive = false;
        return list;
    }
    // A range of 380 to 730 in steps of 10 gives 350 / 10 + 1 = 36 values. The cap keeps the loop
    // inside the Spectrum array when a record claims a longer range.
    const unsigned count =
        qMin(unsigned(ILLUMINANT_SPECTRUM_COUNT),
             unsigned(illuminant.EndWavelength - illuminant.StartWavelength) / unsigned(illuminant.Pitch) + 1);
    for (unsigned i = 0; i < count; ++i) {
        if (i > 0) {
            list += ' ';
        }
        AppendFixed(list, illuminant.Spectrum[i], 7);
        allPositive = allPositive && illuminant.Spectrum[i] > 0.0f;
    }
    return list;
}

} // namespace

FuncRetCode CIODataFile::OutputMeasurementXmlCxF3(const QString& path, const QString& createTime,
                                                  const tMeasureConditionSetting& setting,
                                                  const QVector<MeasureConditionIndex>& conditions,
                                                  const tMeasurementDataSheets& measurement,
                                                  const tChartDefinitionDataSheets& chart, PATCH_ORDER order)
{
    CExportFile file;
    tMeasureConditionSetting working;
    QVector<tExportRowSource> sources;
    // Working settings and the row sources come out of this call, and all later steps use working
    // rather than setting, so that the rows and the elements built from them follow the same
    // switches.
    FuncRetCode result =
        BeginMeasurementExport(file, working, sources, path, setting, measurement, chart, order, true);
    if (FuncFailed(result)) {
        return result;
    }
    // The schema wants a date on every object: a creation time that does
    // not parse gives the time of the export.
    QDateTime created = ParseCreateTime(createTime);
    if (!created.isValid()) {
        created = QDateTime::currentDateTime();
        // The time is rebuilt from hour, minute and second, which drops the milliseconds of the
        // current time.
        created.setTime(QTime(created.time().hour(), created.time().minute(), created.time().second()));
    }
    const QString creationDate = IsoCreateTime(created);
    CXmlWriter xml(file.Buffer(), &file);

    xml.Declaration();
    xml.Start("cc:CxF");
    xml.Attribute("xmlns:cc", CXF3_NAMESPACE);
    xml.Attribute("xmlns:xsi", XSI_NAMESPACE);
    xml.Start("cc:FileInformation");
    xml.Element("cc:Creator", "QELVARIN, INC.");
    xml.Element("cc:CreationDate", creationDate);
    xml.Element("cc:Description", QCoreApplication::applicationName());
    xml.Start("cc:Tag");
    xml.Attribute("Name", "28178_TargetType");
    xml.Attribute("Value", "CGATS.17");
    xml.End();
    xml.End();

    // Without conditions there are neither objects nor colour specifications, and the document
    // holds little more than its file information.
    if (!conditions.isEmpty()) {
        xml.Start("cc:Resources");
        if (!sources.isEmpty()) {
            xml.Start("cc:ObjectCollection");
            // One row is reused for all objects. Its fields are handed out as views, so each
            // object has to be written before the row is formatted again.
            CExportRow row;
            for (int k = 0; k < conditions.size(); ++k) {
                // The same tag is built again for the colour specifications below. Both must
                // number the conditions alike, or the objects would refer to a specification that
                // is not there.
                const QString conditionTag = QStringLiteral("CS%1").arg(k + 1);
                // Repeats are counted afresh for each condition, since the tag already keeps the
                // conditions apart. Patch ID 12 occurring twice under the second condition gives
                // CS2_12 and CS2_12_2.
                QHash<int, int> seen;
                for (const tExportRowSource& source : sources) {
                    result = FormatMeasurementRow(row, working, conditions.at(k), source, true);
                    if (FuncFailed(result)) {
                        // The export is given up with elements still open, so the file is
                        // cancelled instead of committed.
                        file.Cancel();
                        return result;
                    }
                    const int id = source.Patch->ID;
                    const int repeat = ++seen[id];
                    QString objectId = conditionTag + QLatin1Char('_') + QString::number(id);
                    if (repeat > 1) {
                        objectId += QLatin1Char('_') + QString::number(repeat);
                    }
                    OutputXmlCxF3(xml, row, source, objectId, conditionTag, creationDate, working);
                }
            }
            xml.End();
        }
        xml.Start("cc:ColorSpecificationCollection");
        for (int k = 0; k < conditions.size(); ++k) {
            OutputXmlCxF3ColorSpec(xml, QStringLiteral("CS%1").arg(k + 1), measurement, working, conditions.at(k));
        }
        xml.End();
        xml.End();
    }
    OutputXmlCxF3CustomResources(xml, conditions);
    xml.End();
    // Commit comes after the root element is closed, and its result is the result of the whole
    // export.
    return file.Commit();
}

// Writes one object by walking through the fields of the formatted row with a cursor. The blocks
// must be taken in the order, and under the same switches, in which the row was built: device
// values, densities, Lab, LCh, XYZ, spectrum. One take too many or too few shifts every value
// after it into the wrong element.
void CIODataFile::OutputXmlCxF3(CXmlWriter& xml, const CExportRow& row, const tExportRowSource& source,
                                const QString& id, const QString& conditionTag, const QString& creationDate,
                                const tMeasureConditionSetting& setting)
{
    // The byte array has to stay alive as long as cs, which only points into it.
    const QByteArray tag = conditionTag.toUtf8();
    const std::string_view cs(tag.constData(), std::size_t(tag.size()));
    int next = 2; // past the ID and the sample location
    // Past the end of the row this gives an empty view. Missing values thus become empty elements,
    // and the spectrum loop finds its end.
    auto take = [&]() { return next < row.Count() ? row.Field(next++) : std::string_view(); };
    auto triple = [&](const char* element, const char* a, const char* b, const char* c) {
        xml.Start(element);
        xml.Attribute("ColorSpecification", cs);
        xml.Element(a, take());
        // Each take is a statement of its own, which fixes the order of the reads; as arguments of
        // a single call they could be evaluated in any order.
        xml.Element(b, take());
        xml.Element(c, take());
        xml.End();
    };

    xml.Start("cc:Object");
    xml.Attribute("ObjectType", "Target");
    xml.Attribute("Id", id);
    xml.Attribute("Name", row.Count() > 1 ? row.Field(1) : std::string_view());
    xml.Element("cc:CreationDate", creationDate);
    xml.Start("cc:ColorValues");

    const tChartDefinitionData::PatchColor& patch = *source.Patch;
    const bool device =
        setting.PatchColorEnable != 0 && patch.ColorSpace >= ColorSpaceRGB && patch.ColorSpace <= ColorSpace8Colors;
    // Device values are taken now because they come first in the row, although CMYK and the spot
    // colours are written only after cc:ColorValues is closed. For RGB they are taken just to move
    // the cursor on.
    std::vector<std::string_view> deviceValues;
    if (device) {
        // The number of fields follows from the number of the colour space: a value of 4 means 6
        // fields, the four process colours and two spot colours. Renumbering the enum would break
        // this and the spot colour loop below.
        for (int i = 0; i < patch.ColorSpace + 2; ++i) {
            deviceValues.push_back(take());
        }
    }
    if (device && patch.ColorSpace == ColorSpaceRGB) {
        xml.Start("cc:ColorSRGB");
        xml.Attribute("ColorSpecification", cs);
        const char* names[] = { "cc:R", "cc:G", "cc:B" };
        for (int i = 0; i < 3; ++i) {
            // The integer is made from the patch's own value, not from the text of the row. It is
            // held within 0 to 255 and rounded, halves upward: 127.5 gives 128.
            const long value = std::lround(qBound(0.0, double(patch.ColorValue[i]), 255.0));
            xml.Element(names[i], std::to_string(value));
        }
        xml.End();
    }
    if (setting.DensityEnable != 0) {
        const QString status = GetDensityStatusString(unsigned(setting.DensityStatus));
        // The order of the filters is the order in which the four densities are taken from the
        // row.
        for (const char* filter : { "Red", "Green", "Blue", "Black" }) {
            xml.Start("cc:ColorDensity");
            xml.Attribute("ColorSpecification", cs);
            xml.Element("cc:Density", take());
            xml.Element("cc:Status", status);
            xml.Element("cc:Filter", filter);
            xml.End();
        }
    }
    if (setting.ColorValueEnable != 0) {
        if (setting.LabEnable != 0) {
            triple("cc:ColorCIELab", "cc:L", "cc:A", "cc:B");
        }
        if (setting.LChEnable != 0) {
            triple("cc:ColorCIELCh", "cc:L", "cc:C", "cc:H");
        }
        if (setting.XYZEnable != 0) {
            triple("cc:ColorCIEXYZ", "cc:X", "cc:Y", "cc:Z");
        }
    }
    // The spectra are written whenever they are asked for, with the colour
    // values or without them, as in the CGATS files.
    if (setting.SpectralEnable != 0) {
        std::string spectrum;
        // The spectrum runs to the first empty field or the end of the row, so no count is needed
        // here. For the same reason it has to be the last block read.
        for (std::string_view value = take(); !value.empty(); value = take()) {
            if (!spectrum.empty()) {
                spectrum += ' ';
            }
            spectrum += value;
        }
        xml.Start("cc:ReflectanceSpectrum");
        xml.Attribute("ColorSpecification", cs);
        // Only the start is given here; the step of 10 stands in the colour specification that the
        // object refers to, and the two have to agree with the values in the row.
        xml.Attribute("StartWL", "380");
        xml.Text(spectrum);
        xml.End();
    }
    xml.End();

    // The device values form an element beside cc:ColorValues, not inside it, so this block must
    // follow the xml.End() above.
    if (device && patch.ColorSpace >= ColorSpaceCMYK) {
        xml.Start("cc:DeviceColorValues");
        xml.Start(patch.ColorSpace == ColorSpaceCMYK ? "cc:ColorCMYK" : "cc:ColorCMYKPlusN");
        xml.Attribute("ColorSpecification", cs);
        const char* process[] = { "cc:Cyan", "cc:Magenta", "cc:Yellow", "cc:Black" };
        for (int i = 0; i < 4; ++i) {
            xml.Element(process[i], deviceValues[std::size_t(i)]);
        }
        if (patch.ColorSpace > ColorSpaceCMYK) {
            const QList<tSetting::Channel> channels = m_model->GetSetting().Channels;
            // Spot colours continue the numbering after the four process colours. For k = 1 the
            // channel is 5, its name is entry 4 of the channel list and its value is
            // deviceValues[4].
            for (int k = 1; k <= patch.ColorSpace - 2; ++k) {
                const int channel = 4 + k;
                // The channel list can be shorter than the patch's colour space; a missing entry
                // is treated like an empty name and gets the numbered one.
                QString name = channel <= channels.size() ? channels.at(channel - 1).Name : QString();
                if (name.isEmpty()) {
                    // The schema wants a name for every spot colour.
                    name = QStringLiteral("Channel %1").arg(channel);
                }
                xml.Start("cc:SpotColor");
                xml.Element("cc:Name", name);
                xml.Element("cc:Percentage", deviceValues[std::size_t(3 + k)]);
                xml.End();
            }
        }
        xml.End();
        xml.End();
    }
    xml.End();
}

// Writes the specification that the objects of one condition refer to by id. The illuminant takes
// one of three forms: a user illuminant with its spectrum, a name the schema knows as plain text,
// or any other name in an attribute with the text "Custom".
void CIODataFile::OutputXmlCxF3ColorSpec(CXmlWriter& xml, const QString& id, const tMeasurementDataSheets& measurement,
                                         const tMeasureConditionSetting& setting, MeasureConditionIndex condition)
{
    const tIlluminantDataList& illuminants = m_model->GetIlluminantDataList();
    const unsigned illuminant = unsigned(setting.Illuminant);
    const QString illuminantName = GetObserverIlluminantString(illuminant, condition, illuminants);
    xml.Start("cc:ColorSpecification");
    xml.Attribute("Id", id);
    xml.Start("cc:TristimulusSpec");
    if (IsUserIlluminantIn(illuminant, condition)) {
        const tIlluminantData data = m_model->GetUserIlluminantData(illuminant, condition);
        bool positive = false;
        const std::string list = SpectralList(data, positive);
        xml.Start("cc:CustomIlluminant");
        xml.Attribute("Name", illuminantName);
        // Negative values are raised to 0, so a record that is not filled in still gives
        // attributes that are not negative.
        xml.Attribute("WLStart", std::to_string(qMax(0, data.StartWavelength)));
        xml.Attribute("List_Increment", std::to_string(qMax(0, data.Pitch)));
        // Emissive lists hold values above 0 only; another list stays in the
        // custom resources alone.
        if (positive && !list.empty()) {
            xml.Element("cc:SPDList", list);
        }
        xml.End();
    } else if (IsCxF3SchemaIlluminant(illuminantName)) {
        xml.Element("cc:Illuminant", illuminantName);
    } else {
        xml.Start("cc:Illuminant");
        xml.Attribute("Name", illuminantName);
        xml.Text("Custom");
        xml.End();
    }
    xml.Element("cc:Observer", GetColorViewString(unsigned(setting.Observer)) + QStringLiteral("_Degree"));
    xml.Element("cc:Method", "E308_Table5");
    xml.End();

    xml.Start("cc:MeasurementSpec");
    xml.Element("cc:MeasurementType", "Spectrum_Reflectance");
    xml.Start("cc:GeometryChoice");
    xml.Start("cc:SingleAngle");
    xml.Element("cc:SingleAngleConfiguration", "Annular");
    xml.Element("cc:IlluminationAngle", "45");
    xml.Element("cc:MeasurementAngle", "0.0");
    xml.End();
    xml.End();
    // These figures describe the spectra of the objects and are fixed, independent of the range of
    // a custom illuminant above.
    xml.Start("cc:WavelengthRange");
    xml.Attribute("StartWL", "380");
    xml.Attribute("Increment", "10");
    xml.End();
    xml.Start("cc:Device");
    xml.Element("cc:Manufacturer", "QELVARIN, INC.");
    xml.Element("cc:Model", GetMeasureDeviceName(unsigned(measurement.MeasureDevice)));
    xml.Element("cc:SerialNumber", measurement.SerialNumber);
    // The custom resources take their Name from the same call, so a custom illumination here can
    // be matched with its spectrum there by text.
    const QString illumination = GetMeasureConditionCxF3Output(condition, illuminants);
    // M0, M1 and M2 are written as they are; any other condition, M3 included, goes the "Custom"
    // way with its name in the attribute.
    if (condition == MeasureConditionM0 || condition == MeasureConditionM1 || condition == MeasureConditionM2) {
        xml.Element("cc:DeviceIllumination", illumination);
    } else {
        xml.Start("cc:DeviceIllumination");
        xml.Attribute("CustomType", illumination);
        xml.Text("Custom");
        xml.End();
    }
    xml.End();
    xml.End();
    xml.End();
}

void CIODataFile::OutputXmlCxF3CustomResources(CXmlWriter& xml, const QVector<MeasureConditionIndex>& conditions)
{
    // The wrapping element is opened at the first user condition and closed only if it was opened,
    // so a document without such conditions gets no empty cc:CustomResources.
    bool open = false;
    const tIlluminantDataList& illuminants = m_model->GetIlluminantDataList();
    for (MeasureConditionIndex condition : conditions) {
        if (!IsMeasureConditionUser(condition)) {
            continue;
        }
        if (!open) {
            xml.Start("cc:CustomResources");
            xml.Attribute("xmlns:mervik", OWN_NAMESPACE);
            open = true;
        }
        // The automatic illuminant is asked for on purpose, whatever the export settings say: it
        // makes the lookup depend on the condition, whose own light source is described here.
        const tIlluminantData data = m_model->GetUserIlluminantData(unsigned(ColorIlluminantAuto), condition);
        bool positive = false;
        xml.Start("mervik:CustomDeviceIlluminant");
        xml.Attribute("Name", GetMeasureConditionCxF3Output(condition, illuminants));
        xml.Attribute("WLStart", std::to_string(qMax(0, data.StartWavelength)));
        xml.Attribute("List_Incriment", std::to_string(qMax(0, data.Pitch)));
        // The flag is not looked at here: unlike the list in the colour specification, this one is
        // written even when it holds values of 0 or below, or none at all.
        xml.Element("mervik:SPDList", SpectralList(data, positive));
        xml.End();
    }
    if (open) {
        xml.End();
    }
}
