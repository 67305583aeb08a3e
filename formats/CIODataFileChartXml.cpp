// CIODataFile: the program's own chart-definition XML, writer and reader.
#include "CIODataFile.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QVector>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "ExportFile.h"
#include "Units.h"
#include "XmlWriter.h"

namespace {

// Lengths beyond ten metres are no chart's; refusing them keeps every
// conversion inside int.
constexpr qint64 LENGTH_LIMIT = 1000000;

// value x 100 rounded to the nearest integer, halves upwards.
qint64 Hundredths(float value)
{
    // Rounding is needed because a float often lies just beside its decimal value: 0.29 is stored
    // slightly too small, and cutting off would give 28 instead of 29. The reader divides by 100
    // again.
    return qint64(std::floor(double(value) * 100.0 + 0.5));
}

// Reads one attribute of the reader below; the first failure is kept.
class CAttributeReader
{
public:
    // Keeps a reference to the caller's result, so a failed read shows up directly in the variable
    // the caller returns. That variable has to outlive the reader.
    explicit CAttributeReader(FuncRetCode& result)
        : m_result(result)
    {
    }

    // A signed integer attribute; missing or no number: failCode.
    int Int(const CXmlElement& element, const QString& name, FuncRetCode failCode = CIODataFile::ErrorNumber)
    {
        // After a failure further reads do nothing and give 0. Callers can therefore read a group
        // of attributes and ask Failed() once, as long as they ask before using the values as
        // counts or indices.
        if (m_result != 0) {
            return 0;
        }
        bool ok = false;
        const int value = element.attribute(name).toInt(&ok);
        if (!ok || !element.hasAttribute(name)) {
            m_result = failCode;
            return 0;
        }
        return value;
    }
    unsigned Unsigned(const CXmlElement& element, const QString& name)
    {
        if (m_result != 0) {
            return 0;
        }
        bool ok = false;
        const unsigned value = element.attribute(name).toUInt(&ok);
        // toUInt refuses a minus sign, so a negative count fails here as a bad number instead of
        // turning into a huge one.
        if (!ok) {
            m_result = CIODataFile::ErrorNumber;
            return 0;
        }
        return value;
    }
    // A length in the file's unit, turned into 0.01 mm with the two snap values.
    int Length(const CXmlElement& element, const QString& name, unsigned unit, int snapA, int snapB,
               FuncRetCode failCode = CIODataFile::ErrorNumber)
    {
        const int value = Int(element, name, failCode);
        // The limit is tested on the raw value, before the conversion multiplies it. If Int has
        // already failed, its code is kept and not replaced by this one.
        if (m_result == 0 && (value > LENGTH_LIMIT || value < -LENGTH_LIMIT)) {
            m_result = CIODataFile::ErrorOwnChartXml;
        }
        return m_result == 0 ? ConvertUnitDataToMM(unit, value, snapA, snapB) : 0;
    }
    // A length converted without snapping (the QR-code size).
    int PlainLength(const CXmlElement& element, const QString& name, unsigned unit)
    {
        const int value = Int(element, name);
        if (m_result == 0 && (value > LENGTH_LIMIT || value < -LENGTH_LIMIT)) {
            m_result = CIODataFile::ErrorOwnChartXml;
        }
        // Converted in two steps, first with ConvertUnitDataToMM without snap values and then with
        // ConvertUnitData for unit 0. A failed read gives 0 without converting.
        return m_result == 0 ? ConvertUnitData(0, ConvertUnitDataToMM(unit, value)) : 0;
    }
    bool Failed() const { return m_result != 0; }
    void Fail(FuncRetCode code)
    {
        if (m_result == 0) {
            m_result = code;
        }
    }

private:
    FuncRetCode& m_result;
};

int CountChildren(const CXmlElement& parent, const QString& name)
{
    // Counts direct children of that name, not deeper descendants. The reader uses it to hold
    // declared counts against what the file contains before memory is reserved.
    int count = 0;
    for (CXmlElement child = parent.firstChildElement(name); !child.isNull(); child = child.nextSiblingElement(name)) {
        ++count;
    }
    return count;
}

} // namespace

// Writes Data, Chart, Sheet, Area and Patch elements nested in that order, with an Image after the
// areas of a sheet that has one. Numbers that the reader uses as indices, such as Page, Number,
// Row and Column, are written from 1. The chart is not changed, and the result is that of Commit
// unless opening fails.
FuncRetCode CIODataFile::OutputChartDefinitionXml(const QString& path, const tChartDefinitionDataSheets& chart)
{
    // Streamed in the order of the format's tables, attributes included, so
    // that the same chart always gives the same bytes.
    CExportFile file;
    const FuncRetCode opened = file.Open(path);
    if (FuncFailed(opened)) {
        return opened;
    }
    CXmlWriter xml(file.Buffer(), &file);
    // Taking qint64 lets signed and unsigned 32-bit members go through the same function without a
    // change of value.
    auto number = [](qint64 value) { return std::to_string(value); };
    xml.Declaration();
    xml.Start("Data");
    xml.Attribute("Application", QCoreApplication::applicationName());
    xml.Attribute("Identifier", "ChartDefinition");
    // Both parts are padded to two digits, which gives "05.00". The reader splits this at the
    // point and gets 5 and 0, so it expects the barcode attributes written below.
    xml.Attribute("Version", QStringLiteral("%1.%2").arg(5, 2, 10, QLatin1Char('0')).arg(0, 2, 10, QLatin1Char('0')));

    xml.Start("Chart");
    xml.Attribute("Kind", ChartKind(chart.Kind));
    xml.Attribute("SheetCount", number(chart.SheetCount));
    xml.Attribute("ChartPatchCount", number(chart.ChartPatchCount));
    xml.Attribute("ChartName", chart.ChartName);
    xml.Attribute("CreateTime", chart.CreateTime);
    xml.Attribute("UUID", chart.UUID);
    xml.Attribute("UNIT", number(chart.UNIT));
    xml.Attribute("Barcode", number(chart.Barcode));
    xml.Attribute("Recog", ChartRecog(chart.Recog));

    // A chart without a sheet array gets a Chart element without sheets, whatever its count says.
    for (unsigned s = 0; chart.Sheets && s < chart.SheetCount; ++s) {
        const tChartDefinitionData& sheet = chart.Sheets[s];
        xml.Start("Sheet");
        xml.Attribute("Page", number(s + 1));
        xml.Attribute("AreaCount", number(sheet.AreaCount));
        xml.Attribute("PatchCount", number(sheet.PatchCount));
        xml.Attribute("Width", number(sheet.Width));
        xml.Attribute("Height", number(sheet.Height));
        xml.Attribute("BarcodeLeftTopX", number(sheet.BarcodeCoordinate.LeftTopX));
        xml.Attribute("BarcodeLeftTopY", number(sheet.BarcodeCoordinate.LeftTopY));
        xml.Attribute("BarcodeWidth", number(sheet.BarcodeCoordinate.Width));
        xml.Attribute("BarcodeHeight", number(sheet.BarcodeCoordinate.Height));

        // The patches of each area in row and column order; patches sharing a
        // cell keep their array order, patches outside their grid are left out.
        const unsigned areaCount = std::min<unsigned>(sheet.AreaCount, CHART_AREA_MAX);
        // One list of patch indices per area. The areas are capped at CHART_AREA_MAX because the
        // layout and coordinate arrays are indexed with the same number.
        QVector<QVector<int>> byArea(static_cast<int>(areaCount));
        for (unsigned p = 0; sheet.PatchColors && p < sheet.PatchCount; ++p) {
            const tChartDefinitionData::PatchColor& patch = sheet.PatchColors[p];
            // A patch that belongs to no written area, for example one with Area -1, is left out;
            // the test also guards the layout lookup that follows.
            if (patch.Area < 0 || unsigned(patch.Area) >= areaCount) {
                continue;
            }
            const tChartDefinitionData::tAreaLayout& layout = sheet.AreaLayout[patch.Area];
            if (patch.Row >= 0 && patch.Row < layout.RowCount && patch.Column >= 0
                && patch.Column < layout.ColumnCount) {
                byArea[patch.Area].append(int(p));
            }
        }
        for (unsigned a = 0; a < areaCount; ++a) {
            const tChartDefinitionData::tAreaLayout& layout = sheet.AreaLayout[a];
            const tChartDefinitionData::tAreaCoordinate& place = sheet.AreaCoordinate[a];
            xml.Start("Area");
            xml.Attribute("Number", number(a + 1));
            xml.Attribute("PatchCount", number(layout.PatchCount));
            xml.Attribute("RowCount", number(layout.RowCount));
            xml.Attribute("ColumnCount", number(layout.ColumnCount));
            xml.Attribute("LeftTopX", number(place.LeftTopX));
            xml.Attribute("LeftTopY", number(place.LeftTopY));
            xml.Attribute("PatchWidth", number(place.PatchWidth));
            xml.Attribute("PatchHeight", number(place.PatchHeight));
            xml.Attribute("PatchWidthGap", number(place.PatchWidthGap));
            xml.Attribute("PatchHeightGap", number(place.PatchHeightGap));

            // The list was filled in rising array order, and the stable sort keeps that order for
            // equal cells. A plain sort could swap such patches and make the output differ between
            // runs of different libraries.
            QVector<int>& order = byArea[int(a)];
            std::stable_sort(order.begin(), order.end(), [&sheet](int x, int y) {
                const tChartDefinitionData::PatchColor& first = sheet.PatchColors[x];
                const tChartDefinitionData::PatchColor& second = sheet.PatchColors[y];
                return first.Row != second.Row ? first.Row < second.Row : first.Column < second.Column;
            });
            for (int index : order) {
                const tChartDefinitionData::PatchColor& patch = sheet.PatchColors[index];
                xml.Start("Patch");
                xml.Attribute("ID", number(patch.ID));
                // Widened before the 1 is added, so the largest int cannot overflow.
                xml.Attribute("Column", number(qint64(patch.Column) + 1));
                xml.Attribute("Row", number(qint64(patch.Row) + 1));
                xml.Attribute("ColorFormat", ColorSpace(unsigned(patch.ColorSpace)));
                // The colour space value plus 2 is the number of channels, so a value of 2 writes
                // ColorValue1 to ColorValue4. Outside this range the number of channels is not
                // known and no values are written.
                if (patch.ColorSpace >= ColorSpaceRGB && patch.ColorSpace <= ColorSpace8Colors) {
                    for (int c = 0; c < patch.ColorSpace + 2; ++c) {
                        // Colour values are stored as whole hundredths, 12.5 as 1250, which keeps
                        // decimal points and their rounding out of the file.
                        xml.Attribute("ColorValue" + std::to_string(c + 1), number(Hundredths(patch.ColorValue[c])));
                    }
                }
                xml.End();
            }
            xml.End();
            file.Flush();
        }

        // The presence of the Image element carries the Clip flag: the reader sets Clip when it
        // finds one, so a sheet without Clip must not write it.
        if (sheet.Clip) {
            xml.Start("Image");
            xml.Attribute("Width", number(sheet.ImageWidth));
            xml.Attribute("Height", number(sheet.ImageHeight));
            xml.Attribute("BitPerPixel", number(sheet.BitPerPixel));
            xml.Attribute("ImageDPI", number(sheet.ImageDPI));
            xml.Attribute("ClipAreaCount", number(sheet.ClipAreaCount));
            // The loop below indexes the sheet's fixed clip array, so the count is capped at that
            // array's size.
            const unsigned clips = std::min<unsigned>(sheet.ClipAreaCount, CHART_CLIP_AREA_MAX);
            const std::size_t bytes = ChartImageByteCount(sheet);
            if (bytes > 0 && sheet.ImageData) {
                // fromRawData wraps the pixels without copying them, and the view points into a
                // temporary string. Both last until the end of this statement, which is as long as
                // Text needs them; splitting the expression up would leave the view dangling.
                xml.Text(std::string_view(QByteArray::fromRawData(reinterpret_cast<const char*>(sheet.ImageData),
                                                                  int(bytes))
                                              .toBase64()
                                              .toStdString()));
            }
            // The clip areas follow the pixel text as child elements, and the reader takes the
            // text through ownText, apart from these children.
            for (unsigned c = 0; c < clips; ++c) {
                const ::ClipArea& clip = sheet.ClipArea[c];
                xml.Start("ClipArea");
                xml.Attribute("Number", number(c + 1));
                xml.Attribute("LeftTopX", number(unsigned(clip.LeftTopX)));
                xml.Attribute("LeftTopY", number(unsigned(clip.LeftTopY)));
                xml.Attribute("RightTopX", number(unsigned(clip.RightTopX)));
                xml.Attribute("RightTopY", number(unsigned(clip.RightTopY)));
                xml.Attribute("LeftBottomX", number(unsigned(clip.LeftBottomX)));
                xml.Attribute("LeftBottomY", number(unsigned(clip.LeftBottomY)));
                xml.Attribute("RightBottomX", number(unsigned(clip.RightBottomX)));
                xml.Attribute("RightBottomY", number(unsigned(clip.RightBottomY)));
                xml.End();
            }
            xml.End();
        }
        xml.End();
    }
    xml.End();
    xml.End();
    return file.Commit();
}

// Fills the chart from the parsed document, checking each declared count before memory is reserved
// for it or an index is built from it. Returns 0 on success. After a failure the sheets may be
// partly filled, with arrays that already belong to them, so the content must not be used as a
// chart.
FuncRetCode CIODataFile::InputChartDefinitionXml(tChartDefinitionDataSheets& sheets, const CXmlElement& root)
{
    ClearChart(sheets);
    // These defaults are set before the first possible return. Recog is replaced once the chart's
    // attributes are read; the diameter is not in this format and keeps its value.
    sheets.MeasurementDiameter = 1;
    sheets.Recog = 4;
    FuncRetCode result = 0;
    // The reader writes into result, which is why the returns after Failed() hand back result
    // without setting it.
    CAttributeReader read(result);
    const CResourceData& resources = Resources();

    // Version "major.minor": the QR-code attributes come with 2.0 and later.
    const QStringList version = root.attribute(QStringLiteral("Version")).split(QLatin1Char('.'));
    // Exactly two parts are required: "5" and "1.2.3" are refused as a wrong file, while "a.0"
    // passes here and fails below as a bad number.
    if (version.size() != 2) {
        return ErrorOwnChartXml;
    }
    bool majorOk = false;
    bool minorOk = false;
    const int major = version[0].toInt(&majorOk);
    const int minor = version[1].toInt(&minorOk);
    if (!majorOk || !minorOk) {
        return ErrorNumber;
    }
    // "05.00" gives 5 and 0 and turns the barcode attributes on. For "1.9" they are not looked
    // for, so their absence is no error.
    const bool readBarcode = major >= 2 && minor >= 0;

    const CXmlElement chartElement = root.firstChildElement(QStringLiteral("Chart"));
    if (chartElement.isNull()) {
        return ErrorOwnChartXml;
    }
    // A negative answer means an unknown kind. It is put back to 0 before returning, so that no
    // negative kind stays in the chart.
    sheets.Kind = ChartKind(chartElement.attribute(QStringLiteral("Kind")));
    if (sheets.Kind < 0) {
        sheets.Kind = 0;
        return ErrorOwnChartXml;
    }
    const int sheetCount = read.Int(chartElement, QStringLiteral("SheetCount"));
    const int chartPatchCount = read.Int(chartElement, QStringLiteral("ChartPatchCount"));
    if (read.Failed()) {
        return result;
    }
    // A sheet count is allocated only when the file holds that many sheets.
    if (sheetCount < 1 || unsigned(sheetCount) > IMPORT_SHEET_MAX
        || sheetCount > CountChildren(chartElement, QStringLiteral("Sheet"))) {
        return ErrorOwnChartXml;
    }
    sheets.ChartName = chartElement.attribute(QStringLiteral("ChartName"));
    sheets.CreateTime = chartElement.attribute(QStringLiteral("CreateTime"));
    sheets.UUID = chartElement.attribute(QStringLiteral("UUID"));
    const unsigned unit = read.Unsigned(chartElement, QStringLiteral("UNIT"));
    // For files before 2.0 the attribute is not read and the value is 0.
    const int barcode = readBarcode ? read.Int(chartElement, QStringLiteral("Barcode")) : 0;
    if (read.Failed()) {
        return result;
    }
    sheets.Barcode = barcode;
    sheets.Recog = ChartRecog(chartElement.attribute(QStringLiteral("Recog")));
    // The count and the array are set together, after the last check of the chart's own
    // attributes, so a return before this point reserves no sheets.
    sheets.SheetCount = unsigned(sheetCount);
    sheets.ChartPatchCount = unsigned(chartPatchCount);
    sheets.Sheets = new tChartDefinitionData[sheetCount]();

    // Stays -1 until the first patch is read. It lives outside the sheet loop because one colour
    // space has to hold for the whole chart, not just for a sheet.
    int chartColorSpace = -1;
    float valueMin = 0;
    float valueMax = 0;
    qint64 sheetPatchSum = 0;
    QVector<bool> pageRead(sheetCount, false);
    int sheetsRead = 0;
    for (CXmlElement sheetElement = chartElement.firstChildElement(QStringLiteral("Sheet")); !sheetElement.isNull();
         sheetElement = sheetElement.nextSiblingElement(QStringLiteral("Sheet"))) {
        const int page = read.Int(sheetElement, QStringLiteral("Page"));
        if (read.Failed()) {
            return result;
        }
        // A page out of range or seen before ends the loop without an error of its own. Pages 1,
        // 1, 2 with a count of 2 stop at the second one, and the comparison at the end refuses the
        // file; surplus sheets after a full set are ignored.
        if (page < 1 || page > sheetCount || pageRead[page - 1]) {
            break;
        }
        pageRead[page - 1] = true;
        ++sheetsRead;
        // The page number, not the position in the file, selects the sheet, so the pages may come
        // in any order.
        tChartDefinitionData& sheet = sheets.Sheets[page - 1];
        const unsigned areaCount = read.Unsigned(sheetElement, QStringLiteral("AreaCount"));
        const unsigned patchCount = read.Unsigned(sheetElement, QStringLiteral("PatchCount"));
        // A bad or absent Width reports ErrorOwnChartXml, while the other attributes of this group
        // report ErrorNumber.
        const int rawWidth = read.Int(sheetElement, QStringLiteral("Width"), ErrorOwnChartXml);
        const int rawHeight = read.Int(sheetElement, QStringLiteral("Height"));
        if (read.Failed()) {
            return result;
        }
        // Never more areas than the sheet has room for, never more patches
        // than the file holds.
        int patchElements = 0;
        // Patches are counted over all areas of the sheet first, because a declared count above
        // the real number would otherwise decide the size of the array.
        for (CXmlElement area = sheetElement.firstChildElement(QStringLiteral("Area")); !area.isNull();
             area = area.nextSiblingElement(QStringLiteral("Area"))) {
            patchElements += CountChildren(area, QStringLiteral("Patch"));
        }
        // The sum runs over all sheets and is tested at once, before this sheet's array is
        // reserved, so the limit holds for the chart and not for a single sheet.
        sheetPatchSum += patchCount;
        if (areaCount > unsigned(CHART_AREA_MAX) || patchCount > unsigned(patchElements)
            || sheetPatchSum > qint64(IMPORT_PATCH_MAX) || qAbs(qint64(rawWidth)) > LENGTH_LIMIT
            || qAbs(qint64(rawHeight)) > LENGTH_LIMIT) {
            return ErrorOwnChartXml;
        }
        sheet.AreaCount = areaCount;
        // The page size is looked up with the raw values in the file's unit. The row found
        // supplies the two snap values with which width and height are then converted.
        const int sizeRow = resources.SearchPageSize(unit, rawWidth, rawHeight);
        sheet.Width = ConvertUnitDataToMM(unit, rawWidth, resources.GetPageSizeWidthMin(sizeRow),
                                          resources.GetPageSizeWidthMax(sizeRow));
        sheet.Height = ConvertUnitDataToMM(unit, rawHeight, resources.GetPageSizeHeightMin(sizeRow),
                                           resources.GetPageSizeHeightMax(sizeRow));
        // The four values are read as a group and tested once; Length and PlainLength give 0 after
        // a failure, so nothing unchecked is converted.
        if (readBarcode) {
            sheet.BarcodeCoordinate.LeftTopX = read.Length(sheetElement, QStringLiteral("BarcodeLeftTopX"), unit,
                                                           resources.GetLeftTopXMin(), resources.GetLeftTopXMax());
            sheet.BarcodeCoordinate.LeftTopY = read.Length(sheetElement, QStringLiteral("BarcodeLeftTopY"), unit,
                                                           resources.GetLeftTopYMin(), resources.GetLeftTopYMax());
            sheet.BarcodeCoordinate.Width = read.PlainLength(sheetElement, QStringLiteral("BarcodeWidth"), unit);
            sheet.BarcodeCoordinate.Height = read.PlainLength(sheetElement, QStringLiteral("BarcodeHeight"), unit);
            if (read.Failed()) {
                return result;
            }
        }
        sheet.PatchCount = patchCount;
        // The size was bounded above by the Patch elements present. With a count of 0 this is an
        // empty array, not a null pointer.
        sheet.PatchColors = new tChartDefinitionData::PatchColor[patchCount]();

        // This is also the next free index in PatchColors and runs on across the areas of the
        // sheet.
        unsigned patchesRead = 0;
        unsigned areasRead = 0;
        qint64 areaPatchSum = 0;
        // Both arrays are indexed by area number minus 1, which stays in range because areaCount
        // was held to CHART_AREA_MAX.
        int perArea[CHART_AREA_MAX] = {};
        bool areaRead[CHART_AREA_MAX] = {};
        // The loop ends as soon as the declared patches are read. An empty area behind the last
        // patch is then not visited, and the comparison of area counts below refuses the sheet;
        // likewise a sheet with no patches is accepted with no areas alone.
        for (CXmlElement areaElement = sheetElement.firstChildElement(QStringLiteral("Area"));
             !areaElement.isNull() && patchesRead < patchCount;
             areaElement = areaElement.nextSiblingElement(QStringLiteral("Area"))) {
            const int number = read.Int(areaElement, QStringLiteral("Number"));
            if (read.Failed()) {
                return result;
            }
            // The same rule as for pages: a number out of range or repeated ends the loop and
            // leaves the decision to the counts below.
            if (number < 1 || unsigned(number) > areaCount || areaRead[number - 1]) {
                break;
            }
            areaRead[number - 1] = true;
            ++areasRead;
            tChartDefinitionData::tAreaLayout& layout = sheet.AreaLayout[number - 1];
            tChartDefinitionData::tAreaCoordinate& place = sheet.AreaCoordinate[number - 1];
            layout.PatchCount = read.Int(areaElement, QStringLiteral("PatchCount"));
            layout.RowCount = read.Int(areaElement, QStringLiteral("RowCount"));
            layout.ColumnCount = read.Int(areaElement, QStringLiteral("ColumnCount"));
            // Summed in 64 bits, because the single counts come from the file and have not been
            // checked yet.
            areaPatchSum += layout.PatchCount;
            // Positions that come out negative are moved to 0, so an area cannot start left of or
            // above the sheet.
            place.LeftTopX = std::max(0, read.Length(areaElement, QStringLiteral("LeftTopX"), unit,
                                                     resources.GetLeftTopXMin(), resources.GetLeftTopXMax()));
            place.LeftTopY = std::max(0, read.Length(areaElement, QStringLiteral("LeftTopY"), unit,
                                                     resources.GetLeftTopYMin(), resources.GetLeftTopYMax()));
            // The snap values are in 0.01 mm like the result: 600 and 3000 are 6 and 30 mm for the
            // patch size, and the gaps below use 6 and 32 mm.
            place.PatchWidth = read.Length(areaElement, QStringLiteral("PatchWidth"), unit, 600, 3000);
            place.PatchHeight = read.Length(areaElement, QStringLiteral("PatchHeight"), unit, 600, 3000);
            place.PatchWidthGap = read.Length(areaElement, QStringLiteral("PatchWidthGap"), unit, 600, 3200);
            place.PatchHeightGap = read.Length(areaElement, QStringLiteral("PatchHeightGap"), unit, 600, 3200);
            // Covers the layout and the place together. It has to come before the patches, whose
            // rows and columns are tested against this layout.
            if (read.Failed()) {
                return result;
            }
            for (CXmlElement patchElement = areaElement.firstChildElement(QStringLiteral("Patch"));
                 !patchElement.isNull() && patchesRead < patchCount;
                 patchElement = patchElement.nextSiblingElement(QStringLiteral("Patch"))) {
                // Patches are stored in file order, not sorted by position. The loop condition
                // keeps the index below patchCount, even when an area holds more elements than
                // declared.
                tChartDefinitionData::PatchColor& patch = sheet.PatchColors[patchesRead++];
                ++perArea[number - 1];
                patch.ID = read.Int(patchElement, QStringLiteral("ID"));
                patch.Area = number - 1;
                // The file counts from 1. The subtraction is done in 64 bits, so the smallest int
                // cannot overflow and is refused by the range test below.
                const qint64 column = qint64(read.Int(patchElement, QStringLiteral("Column"))) - 1;
                const qint64 row = qint64(read.Int(patchElement, QStringLiteral("Row"))) - 1;
                if (read.Failed()) {
                    return result;
                }
                // A layout with a row or column count of 0 or less lets no patch through, so those
                // counts need no test of their own.
                if (column < 0 || column >= layout.ColumnCount || row < 0 || row >= layout.RowCount) {
                    return ErrorOwnChartXml;
                }
                patch.Column = int(column);
                patch.Row = int(row);
                const int colorSpace =
                    ColorSpace(patchElement.attribute(QStringLiteral("ColorFormat")), false);
                // The first patch of the chart fixes the colour space, and a later patch with a
                // different one refuses the file. The range test also bounds the channel loop
                // below.
                if (colorSpace < ColorSpaceRGB || colorSpace > ColorSpace8Colors
                    || (chartColorSpace >= 0 && colorSpace != chartColorSpace)) {
                    return ErrorOwnChartXml;
                }
                // The limits are fetched once, since the colour space cannot change after this.
                if (chartColorSpace < 0) {
                    chartColorSpace = colorSpace;
                    valueMin = resources.GetColorSpaceMin(unsigned(colorSpace));
                    valueMax = resources.GetColorSpaceMax(unsigned(colorSpace));
                }
                patch.ColorSpace = colorSpace;
                for (int c = 0; c < colorSpace + 2; ++c) {
                    const int hundredths = read.Int(patchElement, QStringLiteral("ColorValue%1").arg(c + 1));
                    if (read.Failed()) {
                        return result;
                    }
                    // Divided by 100.0 and not by 100, so the fraction survives: 1250 becomes
                    // 12.5. The range is tested on the float that is stored, in the same precision
                    // as the limits.
                    const float value = float(hundredths / 100.0);
                    if (value < valueMin || value > valueMax) {
                        return ErrorOwnChartXml;
                    }
                    patch.ColorValue[c] = value;
                }
            }
        }
        // The sheet's counts must add up.
        if (patchesRead != patchCount || areaPatchSum != patchesRead || areasRead != areaCount) {
            // Reached when patches are fewer than declared, when the areas' own counts add up to
            // something else, or when an area number was not found.
            return ErrorOwnChartXml;
        }
        // The sums alone are not enough: areas declared with 3 and 5 patches but holding 4 and 4
        // also add up to 8. So each area is compared with its own count.
        for (unsigned a = 0; a < areaCount; ++a) {
            if (perArea[a] != sheet.AreaLayout[a].PatchCount) {
                return ErrorOwnChartXml;
            }
        }

        const CXmlElement image = sheetElement.firstChildElement(QStringLiteral("Image"));
        // An image is optional. Nothing after this point concerns the rest of the sheet, so the
        // next one can be taken.
        if (image.isNull()) {
            continue;
        }
        sheet.Clip = 1;
        const int width = read.Int(image, QStringLiteral("Width"));
        const int height = read.Int(image, QStringLiteral("Height"));
        const int bits = read.Int(image, QStringLiteral("BitPerPixel"));
        if (read.Failed()) {
            return result;
        }
        // The bit count must be positive and fit a 32-bit integer.
        const qint64 bitCount = qint64(width) * qint64(height) * qint64(bits);
        if (width <= 0 || height <= 0 || bits <= 0 || bitCount < 8
            || qint64(width) * qint64(height) > std::numeric_limits<int>::max()
            || bitCount > std::numeric_limits<int>::max()) {
            return ErrorOwnChartXml;
        }
        // 100 x 50 pixels at 24 bits are 120000 bits and 15000 bytes. The division rounds down;
        // the range test above has made sure that the result is at least 1.
        const int byteCount = int(bitCount / 8);
        // The text is decoded before anything of the declared size is allocated.
        QString encoded = image.ownText();
        // Line breaks and indentation inside the text have to go first, because the decoder is
        // told to stop at characters that are not Base64.
        encoded.remove(QRegularExpression(QStringLiteral("\\s")));
        const QByteArray::FromBase64Result decoded =
            QByteArray::fromBase64Encoding(encoded.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        const QByteArray& pixels = decoded.decoded;
        // Besides valid text, the exact length is required. The copy below writes as many bytes as
        // were decoded into an array of byteCount, so a longer text would run past its end and a
        // shorter one would leave pixels unset.
        if (!decoded || pixels.size() != byteCount) {
            return ErrorOwnChartXml;
        }
        sheet.ImageWidth = unsigned(width);
        sheet.ImageHeight = unsigned(height);
        sheet.BitPerPixel = bits;
        // The array belongs to the sheet from here on, so a later return in this method must not
        // release it.
        sheet.ImageData = new unsigned char[byteCount];
        std::copy(pixels.constBegin(), pixels.constEnd(), reinterpret_cast<char*>(sheet.ImageData));
        sheet.ImageDPI = unsigned(read.Int(image, QStringLiteral("ImageDPI")));
        const int clipCount = read.Int(image, QStringLiteral("ClipAreaCount"));
        if (read.Failed()) {
            return result;
        }
        // The limit protects both the sheet's clip array and clipRead, which are indexed with the
        // numbers read below.
        if (clipCount < 0 || clipCount > CHART_CLIP_AREA_MAX) {
            return ErrorOwnChartXml;
        }
        sheet.ClipAreaCount = unsigned(clipCount);
        int clipsRead = 0;
        bool clipRead[CHART_CLIP_AREA_MAX] = {};
        for (CXmlElement clipElement = image.firstChildElement(QStringLiteral("ClipArea")); !clipElement.isNull();
             clipElement = clipElement.nextSiblingElement(QStringLiteral("ClipArea"))) {
            const int number = read.Int(clipElement, QStringLiteral("Number"));
            if (read.Failed()) {
                return result;
            }
            // As with pages and areas, a bad or repeated number ends the loop, and the count after
            // it decides.
            if (number < 1 || number > clipCount || clipRead[number - 1]) {
                break;
            }
            clipRead[number - 1] = true;
            ++clipsRead;
            ::ClipArea& clip = sheet.ClipArea[number - 1];
            // Clip corners are taken over as they stand, without the unit conversion that the
            // positions of areas go through.
            clip.LeftTopX = read.Int(clipElement, QStringLiteral("LeftTopX"));
            clip.LeftTopY = read.Int(clipElement, QStringLiteral("LeftTopY"));
            clip.RightTopX = read.Int(clipElement, QStringLiteral("RightTopX"));
            clip.RightTopY = read.Int(clipElement, QStringLiteral("RightTopY"));
            clip.LeftBottomX = read.Int(clipElement, QStringLiteral("LeftBottomX"));
            clip.LeftBottomY = read.Int(clipElement, QStringLiteral("LeftBottomY"));
            clip.RightBottomX = read.Int(clipElement, QStringLiteral("RightBottomX"));
            clip.RightBottomY = read.Int(clipElement, QStringLiteral("RightBottomY"));
            if (read.Failed()) {
                return result;
            }
        }
        // Catches clip areas that are absent or were cut off by the break above; with a declared
        // count of 0 it is met without reading a corner.
        if (clipsRead != clipCount) {
            return ErrorOwnChartXml;
        }
    }
    // The last cross-check, possible only after the loop. The chart's total must equal the sum of
    // the sheets' counts, compared as signed 64-bit values so that a negative total cannot match,
    // and each page from 1 to sheetCount must have been read once.
    if (sheetPatchSum != qint64(chartPatchCount) || sheetsRead != sheetCount) {
        return ErrorOwnChartXml;
    }
    return 0;
}
