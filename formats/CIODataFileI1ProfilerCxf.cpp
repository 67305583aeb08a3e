// CIODataFile: the reader of i1Profiler CxF charts (root "cc:CxF"): the
// layout attributes, the patch list with its device colours, and the
// instrument that decides how the list is cut into sheets.
#include "CIODataFile.h"

namespace {

using Patch = tChartDefinitionData::PatchColor;

// Longest page side a CxF chart may produce (100 m).
constexpr qint64 PAGE_LENGTH_MAX = 10000000;

// False when the child is missing or its text is no number. With integer set the text must be a
// whole number, so "12.5" is refused there but read as 12.5 without it.
bool ChildNumber(const CXmlElement& parent, const char* name, bool integer, float& value)
{
    const CXmlElement child = parent.firstChildElement(QLatin1String(name));
    if (child.isNull()) {
        return false;
    }
    bool ok = false;
    const QString text = child.text().trimmed();
    value = integer ? float(text.toInt(&ok)) : text.toFloat(&ok);
    return ok;
}

// A millimetre attribute; 0 when missing or no number.
int LengthOrZero(const CXmlElement& attributes, const char* name)
{
    int value = 0;
    return CIODataFile::MillimetreText(attributes.attribute(QLatin1String(name)), value) ? value : 0;
}

} // namespace

// The match is case-sensitive and the first hit wins: a text that names both i1Pro and i1iO counts
// as i1Pro.
CIODataFile::I1PROFILER_MEASUREDEVICE_TYPE CIODataFile::GetMeasureDeviceType(const QString& text)
{
    if (text.contains(QLatin1String("i1Pro"))) {
        return I1PROFILER_MEASUREDEVICE_I1PRO;
    }
    if (text.contains(QLatin1String("i1iSis"))) {
        return I1PROFILER_MEASUREDEVICE_I1ISIS;
    }
    if (text.contains(QLatin1String("i1iO"))) {
        return I1PROFILER_MEASUREDEVICE_I1IO;
    }
    return I1PROFILER_MEASUREDEVICE_UNKNOWN;
}

// Fills values in channel order: R, G, B, or the four process colours followed by the spot
// colours, each at the place of its ink in inkNames. On failure values may be partly written, so
// the caller drops the patch.
FuncRetCode CIODataFile::GetChartDefinitionXmlCxfDeviceColor(float* values, const CXmlElement& object,
                                                             ColorSpaceIndex colorSpace, const QStringList& inkNames)
{
    const CXmlElement device = object.firstChildElement(QStringLiteral("cc:DeviceColorValues"));
    const char* element = colorSpace == ColorSpaceRGB    ? "cc:ColorRGB"
                          : colorSpace == ColorSpaceCMYK ? "cc:ColorCMYK"
                                                         : "cc:ColorCMYKPlusN";
    const CXmlElement color = device.firstChildElement(QLatin1String(element));
    if (color.isNull()) {
        return ErrorCxfDeviceColor;
    }
    if (colorSpace == ColorSpaceRGB) {
        const char* names[] = { "cc:R", "cc:G", "cc:B" };
        for (int i = 0; i < 3; ++i) {
            // RGB values must be whole numbers, whereas the process and spot colours below may
            // have decimals.
            if (!ChildNumber(color, names[i], true, values[i])) {
                return ErrorCxfDeviceColor;
            }
        }
        return 0;
    }
    const char* names[] = { "cc:Cyan", "cc:Magenta", "cc:Yellow", "cc:Black" };
    for (int i = 0; i < 4; ++i) {
        if (!ChildNumber(color, names[i], false, values[i])) {
            return ErrorCxfDeviceColor;
        }
    }
    CXmlElement spot = color.firstChildElement(QStringLiteral("cc:SpotColor"));
    // The colour space number less 2 is the number of spot colours: CMYK is 2 and has none,
    // ColorSpace8Colors is 6 and needs four. Fewer elements than that are refused.
    for (int k = 0; k < int(colorSpace) - 2; ++k) {
        if (spot.isNull()) {
            return ErrorCxfDeviceColor;
        }
        const CXmlElement name = spot.firstChildElement(QStringLiteral("cc:Name"));
        float percentage = 0;
        if (name.isNull() || !ChildNumber(spot, "cc:Percentage", false, percentage)) {
            return ErrorCxfDeviceColor;
        }
        // A spot colour of no listed ink has no channel; it must not land on Black.
        const int ink = name.text().isEmpty() ? -1 : inkNames.indexOf(name.text());
        if (ink < 0 || 4 + ink >= PATCH_COLOR_VALUE_MAX) {
            return ErrorCxfDeviceColor;
        }
        // The order of the spot colours in the file does not matter: the second ink of the list
        // goes to channel 5 wherever it stands.
        values[4 + ink] = percentage;
        spot = spot.nextSiblingElement(QStringLiteral("cc:SpotColor"));
    }
    return 0;
}

// Appends the objects in document order, which GetChartDefinitionI1ProOrI1iO relies on: there a
// patch's cell follows from its place in the list, not from its ID.
FuncRetCode CIODataFile::GetChartDefinitionXmlI1ProfilerCxfPatchList(QList<tChartDefinitionData::PatchColor>& patches,
                                                                     const CXmlElement& root,
                                                                     ColorSpaceIndex colorSpace,
                                                                     const QStringList& inkNames)
{
    const CXmlElement collection =
        root.firstChildElement(QStringLiteral("cc:Resources")).firstChildElement(QStringLiteral("cc:ObjectCollection"));
    if (collection.isNull() || !collection.hasChildNodes()) {
        return ErrorCxfPatchList;
    }
    int index = 0;
    for (CXmlElement object = collection.firstChildElement(QStringLiteral("cc:Object")); !object.isNull();
         object = object.nextSiblingElement(QStringLiteral("cc:Object")), ++index) {
        // Checked before the patch is read, so the list cannot grow beyond the limit.
        if (unsigned(index) >= IMPORT_PATCH_MAX) {
            return ErrorCxfPatchList;
        }
        Patch patch;
        if (GetChartDefinitionXmlCxfDeviceColor(patch.ColorValue, object, colorSpace, inkNames) != 0) {
            return ErrorCxfPatchList;
        }
        // The ID is the number after the leading non-digits: "c12" gives 12. Without digits, or
        // with other text behind them as in "c12b", the zero-based position is used instead.
        const QString id = object.attribute(QStringLiteral("Id"));
        int digit = 0;
        while (digit < id.size() && !id[digit].isDigit()) {
            ++digit;
        }
        bool ok = false;
        patch.ID = id.mid(digit).toInt(&ok);
        if (!ok) {
            patch.ID = index;
        }
        patch.ColorSpace = colorSpace;
        patches.append(patch);
    }
    return 0;
}

// Checks the attributes before it reads the patch list, so a chart with an unusable grid, patch
// size or instrument is refused without walking its objects. Whatever fails, the caller sees
// ErrorI1Cxf.
FuncRetCode CIODataFile::InputChartDefinitionXmlI1ProfilerCxf(tChartDefinitionDataSheets& sheets,
                                                              const CXmlElement& root)
{
    ClearChart(sheets);
    sheets.MeasurementDiameter = 1;
    sheets.Recog = 4;
    const CXmlElement attributes = root.firstChildElement(QStringLiteral("cc:CustomResources"))
                                       .firstChildElement(QStringLiteral("xrp:Prism"))
                                       .firstChildElement(QStringLiteral("xrp:CustomAttributes"));
    if (attributes.isNull()) {
        return ErrorI1Cxf;
    }
    const ColorSpaceIndex colorSpace = ColorSpace(attributes.attribute(QStringLiteral("ColorSpace")), true);
    if (colorSpace < ColorSpaceRGB || colorSpace > ColorSpace8Colors) {
        return ErrorI1Cxf;
    }
    QStringList inkNames;
    for (int k = 1; k <= 4; ++k) {
        // Only the text before the first bar is kept. All four places are filled, even by an empty
        // name, so that a name's place in the list stays its channel offset.
        inkNames << attributes.attribute(QStringLiteral("PLUS_%1_COLOR").arg(k)).section(QLatin1Char('|'), 0, 0);
    }
    bool ok = false;
    const int columns = attributes.attribute(QStringLiteral("NumberPatchColumns")).toInt(&ok);
    // A negative grid is as unusable as an empty one.
    if (!ok || columns < 1) {
        return ErrorI1Cxf;
    }
    const int rows = attributes.attribute(QStringLiteral("NumberPatchRows")).toInt(&ok);
    if (!ok || rows < 1) {
        return ErrorI1Cxf;
    }
    int pages = attributes.attribute(QStringLiteral("NumberPatchPages")).toInt(&ok);
    if (!ok || pages < 0 || unsigned(pages) > IMPORT_SHEET_MAX) {
        return ErrorI1Cxf;
    }
    // A page count of 0 is taken as one page.
    pages = qMax(pages, 1);
    // Multiplied in 64 bits, since two large attributes would overflow an int. Once this holds,
    // rows * columns below fits an int.
    if (qint64(rows) * columns > qint64(IMPORT_PATCH_MAX)) {
        return ErrorI1Cxf;
    }
    // A missing page size or margin becomes 0 and can still be replaced below; the patch size has
    // no substitute and must be positive.
    int pageHeight = LengthOrZero(attributes, "PageHeight");
    int pageWidth = LengthOrZero(attributes, "PageWidth");
    int patchHeight = 0;
    int patchWidth = 0;
    if (!MillimetreText(attributes.attribute(QStringLiteral("PatchSizeHeightValue")), patchHeight) || patchHeight <= 0
        || !MillimetreText(attributes.attribute(QStringLiteral("PatchSizeWidthValue")), patchWidth)
        || patchWidth <= 0) {
        return ErrorI1Cxf;
    }
    int left = LengthOrZero(attributes, "PrintMarginLeft");
    int top = LengthOrZero(attributes, "PrintMarginTop");
    const I1PROFILER_MEASUREDEVICE_TYPE device =
        GetMeasureDeviceType(attributes.attribute(QStringLiteral("MeasurementDevice")));
    if (device == I1PROFILER_MEASUREDEVICE_UNKNOWN) {
        return ErrorI1Cxf;
    }
    QList<Patch> patches;
    if (GetChartDefinitionXmlI1ProfilerCxfPatchList(patches, root, colorSpace, inkNames) != 0) {
        return ErrorI1Cxf;
    }
    // When the page values are unusable, the page is built around the grid with 5 mm on each side:
    // 10 columns of 800 give 8000 + 1000 = 9000. The sums are 64-bit so that the limit is tested
    // before they are narrowed to int.
    if (IsIrregularValue(pageWidth, pageHeight, left, top)) {
        const qint64 width = qint64(patchWidth) * columns + 1000;
        const qint64 height = qint64(patchHeight) * rows + 1000;
        if (width > PAGE_LENGTH_MAX || height > PAGE_LENGTH_MAX) {
            return ErrorI1Cxf;
        }
        pageWidth = int(width);
        pageHeight = int(height);
        left = 500;
        top = 500;
    }
    // Needed as well for a page size taken from the file, which did not go through the test above.
    // It keeps the coordinates of the last patch within int.
    if (qint64(left) + qint64(patchWidth) * columns > PAGE_LENGTH_MAX
        || qint64(top) + qint64(patchHeight) * rows > PAGE_LENGTH_MAX) {
        return ErrorI1Cxf;
    }
    tChartDefinitionData::tAreaCoordinate origin;
    origin.LeftTopX = left;
    origin.LeftTopY = top;
    // The Gap fields are the step from one patch to the next, so equal values mean patches that
    // touch.
    origin.PatchWidth = origin.PatchWidthGap = patchWidth;
    origin.PatchHeight = origin.PatchHeightGap = patchHeight;
    tChartDefinitionData pageTemplate;
    pageTemplate.Width = pageWidth;
    pageTemplate.Height = pageHeight;
    const tChartDefinitionData::tAreaLayout grid { rows, columns, rows * columns };
    // i1Pro and i1iO share a builder; its last argument, true for i1Pro, decides how long a strip
    // is.
    const FuncRetCode built =
        device == I1PROFILER_MEASUREDEVICE_I1ISIS
            ? GetChartDefinitionI1iSis(sheets, patches, unsigned(pages), grid, origin, pageTemplate)
            : GetChartDefinitionI1ProOrI1iO(sheets, patches, unsigned(pages), grid, origin, pageTemplate,
                                            device == I1PROFILER_MEASUREDEVICE_I1PRO);
    return built == 0 ? 0 : ErrorI1Cxf;
}
