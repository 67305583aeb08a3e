// CIODataFile: the reader of target-description chart XML (root
// "targetdescription") and the helpers over its embedded CGATS text.
#include "CIODataFile.h"
#include "CgatsText.h"

#include <QRegularExpression>

namespace {

using Patch = tChartDefinitionData::PatchColor;

// Longest page side a target description may produce (100 m).
constexpr qint64 PAGE_LENGTH_MAX = 10000000;

// The fields of a line split at white space, no more than maxFields of them
// when it is not negative (the rest of the line is not read).
QStringList Fields(const QString& line, int maxFields = -1)
{
    // Runs of blanks open no field, so "a  b" gives two. A negative maxFields never equals the
    // list's size, which is what makes -1 mean no limit.
    QStringList fields;
    int start = -1;
    for (int i = 0; i <= line.size() && fields.size() != maxFields; ++i) {
        // The position after the last character counts as a blank, which closes a field that
        // reaches the end of the line. It is tested first, so line[i] is never read there.
        const bool space = i == line.size() || line[i].isSpace();
        if (space && start >= 0) {
            fields << line.mid(start, i - start);
            start = -1;
        } else if (!space && start < 0) {
            start = i;
        }
    }
    return fields;
}

// A quoted location may hold blanks: this many fields more than the names are read.
constexpr int QUOTED_FIELD_SPARE = 64;

// True when the data lines from first up to END_DATA, of fieldCount values
// each, are no more than a chart at the import limits holds.
bool DataWithinLimits(const QStringList& lines, int first, int fieldCount)
{
    // Without END_DATA the count runs to the end of the text. When SkipLine found no BEGIN_DATA,
    // first equals lines.size(), which gives 0 rows and passes; the callers have to detect the
    // missing block themselves.
    int end = qMax(first, 0);
    while (end < lines.size() && lines[end] != QLatin1String("END_DATA")) {
        ++end;
    }
    // Held in 64 bits so that rows * fieldCount below is not computed in int.
    const qint64 rows = end - qMax(first, 0);
    return rows <= qint64(CIODataFile::IMPORT_PATCH_MAX)
        && rows * fieldCount <= qint64(CIODataFile::IMPORT_PATCH_MAX) * CCgatsText::ROW_VALUE_MEAN;
}

// A patch length in mm ("mm" removed): 600 when missing, no number or not positive.
int PatchLength(const CXmlElement& root, const char* name)
{
    QString text = root.firstChildElement(QLatin1String(name)).text();
    text.remove(QStringLiteral("mm"));
    int value = 0;
    // Lengths are in hundredths of a millimetre, the unit in which PAGE_LENGTH_MAX makes 100 m, so
    // the default of 600 is 6 mm.
    return CIODataFile::MillimetreText(text, value) && value > 0 ? value : 600;
}

// A gap in mm ("mm" removed): 0 when missing or no number.
int GapLength(const CXmlElement& root, const char* name)
{
    QString text = root.firstChildElement(QLatin1String(name)).text();
    text.remove(QStringLiteral("mm"));
    int value = 0;
    // A negative gap is passed on as it is; TargetGeometry decides whether the patches still fit.
    return CIODataFile::MillimetreText(text, value) ? value : 0;
}

// A grid dimension: 70007 missing, 70011 no number, 70006 below 1 or beyond any chart.
FuncRetCode GridCount(const CXmlElement& root, const char* name, int& value)
{
    const CXmlElement element = root.firstChildElement(QLatin1String(name));
    if (element.isNull()) {
        return CIODataFile::ErrorTargetXmlElement;
    }
    bool ok = false;
    value = element.text().trimmed().toInt(&ok);
    // toInt leaves 0 on failure, so ok has to be tested before the range; otherwise text that is
    // no number would be reported as a count below 1.
    if (!ok) {
        return CIODataFile::ErrorNumber;
    }
    return value >= 1 && unsigned(value) <= CIODataFile::IMPORT_PATCH_MAX ? 0 : CIODataFile::ErrorISisOrTargetXml;
}

// The grid geometry of a target description: patches and gaps from the file,
// the grid at (500, 500) on a page fitted around it; false when a negative gap
// folds the patches onto each other or the page is none or beyond 100 m.
bool TargetGeometry(const CXmlElement& root, int rows, int columns, tChartDefinitionData::tAreaCoordinate& origin,
                    tChartDefinitionData& pageTemplate)
{
    const int patchWidth = PatchLength(root, "patchWidth");
    const int patchHeight = PatchLength(root, "patchHeight");
    const int horizontalGap = GapLength(root, "horizontalGap");
    const int verticalGap = GapLength(root, "verticalGap");
    origin.LeftTopX = 500;
    origin.LeftTopY = 500;
    origin.PatchWidth = patchWidth;
    origin.PatchHeight = patchHeight;
    // These two fields hold the distance from the start of one patch to the start of the next, not
    // the free space: a patch of 600 with a gap of 50 gives 650.
    origin.PatchWidthGap = patchWidth + horizontalGap;
    origin.PatchHeightGap = patchHeight + verticalGap;
    // n patches have n - 1 gaps between them, and the 1000 is a margin of 500 on both sides. Ten
    // columns of 600 with gaps of 50 give 6000 + 450 + 1000 = 7450. The sum is made in 64 bits so
    // that large counts and lengths reach the limit check unwrapped.
    const qint64 pageWidth = qint64(columns) * patchWidth + qint64(columns - 1) * horizontalGap + 1000;
    const qint64 pageHeight = qint64(rows) * patchHeight + qint64(rows - 1) * verticalGap + 1000;
    // A gap of -600 between patches of 600 gives a step of 0, which would put all columns in one
    // place, so a step below 1 is refused.
    if (origin.PatchWidthGap < 1 || origin.PatchHeightGap < 1 || pageWidth < 1 || pageHeight < 1
        || pageWidth > PAGE_LENGTH_MAX || pageHeight > PAGE_LENGTH_MAX) {
        return false;
    }
    pageTemplate.Width = int(pageWidth);
    pageTemplate.Height = int(pageHeight);
    return true;
}

} // namespace

// Splits at LF, CR or CR LF, reduces each run of white space to one blank and drops empty lines,
// so that callers can compare a line directly with a keyword such as END_DATA. The list may hold
// one line more than EMBEDDED_LINE_MAX; that extra line is how callers tell a text that is too
// long from one that just fits.
QStringList CIODataFile::GetVRCCgatsLineData(QString& text)
{
    // One line at a time, never the whole text split at once; more lines
    // than a chart can have are not collected (the caller refuses them).
    // Read through a const reference: the text may be shared, and must not be copied.
    const QString& source = text;
    QStringList lines;
    int start = 0;
    while (start <= source.size() && lines.size() <= EMBEDDED_LINE_MAX) {
        int end = start;
        while (end < source.size() && source[end] != QLatin1Char('\n') && source[end] != QLatin1Char('\r')) {
            ++end;
        }
        const QString simple = source.midRef(start, end - start).toString().simplified();
        if (!simple.isEmpty()) {
            lines << simple;
        }
        // Steps over the second character of a CR LF pair, so that the pair ends one line.
        if (end + 1 < source.size() && source[end] == QLatin1Char('\r') && source[end + 1] == QLatin1Char('\n')) {
            ++end;
        }
        start = end + 1;
    }
    return lines;
}

// Returns the index after the first line equal to key, searching from first on. The result is
// lines.size() both when the key is missing and when it is the last line, so a caller needs one
// test for "nothing follows". The match covers the whole line and is case-sensitive: looking for
// BEGIN_DATA does not stop at BEGIN_DATA_FORMAT.
int CIODataFile::SkipLine(const QStringList& lines, int first, const QString& key)
{
    for (int i = qMax(first, 0); i < lines.size(); ++i) {
        if (lines[i].simplified() == key) {
            return i + 1;
        }
    }
    return lines.size();
}

// Returns the rows between the first BEGIN_DATA and END_DATA as fields, cut to fieldCount when
// that is not negative. Rows with too few values stay short, so the user of the list has to check
// their length. Without BEGIN_DATA the list is empty; without END_DATA the rows run to the end of
// the text. The separator has no effect, since Fields splits at white space.
QList<QStringList> CIODataFile::GetVRCCgatsPatchData(QStringList& lines, QRegExp separator, int locationField,
                                                     int fieldCount)
{
    Q_UNUSED(separator)
    QList<QStringList> data;
    for (int i = SkipLine(lines, 0, QStringLiteral("BEGIN_DATA")); i < lines.size(); ++i) {
        if (lines[i] == QLatin1String("END_DATA")) {
            break;
        }
        QStringList fields = Fields(lines[i], fieldCount < 0 ? -1 : fieldCount + QUOTED_FIELD_SPARE);
        if (locationField >= 0 && locationField < fields.size() && fields[locationField].contains(QLatin1Char('"'))) {
            // A quoted location holding blanks was split: find the field with
            // the closing quote and move the later fields down behind the location.
            int closing = -1;
            // Two quotes in one field mean that the location was not split, so nothing has to
            // move.
            const bool closedInPlace = fields[locationField].count(QLatin1Char('"')) >= 2;
            if (!closedInPlace) {
                for (int k = locationField + 1; k < fields.size(); ++k) {
                    if (fields[k].contains(QLatin1Char('"'))) {
                        closing = k;
                        break;
                    }
                }
            }
            // With the location at 1, the row 7 "A 1" 10 20 30 splits into 7, "A, 1", 10, 20, 30.
            // The closing quote is at 2, so the shift is 1 and the values move to 2, 3 and 4,
            // where their names expect them. The location keeps only its first piece. Without a
            // closing quote, closing stays -1 and the row is left as it was split.
            if (closing > locationField) {
                const int shift = closing - locationField;
                for (int k = locationField + 1; k < fields.size(); ++k) {
                    // The source is never in front of the target, so moving in place from left to
                    // right loses no value. Past the end the last field is repeated; those copies
                    // lie behind the named fields and are cut off below when fieldCount is given.
                    fields[k] = fields[qMin(k + shift, fields.size() - 1)];
                }
            }
        }
        // Values beyond the named fields are never read.
        if (fieldCount >= 0 && fields.size() > fieldCount) {
            fields.erase(fields.begin() + fieldCount, fields.end());
        }
        data << fields;
    }
    return data;
}

// Checks the colour space, page count and grid before it touches the embedded text, then builds
// the sheets in one of two ways: in file order, or by location when the first row is at A1. After
// an error sheets may be partly filled. patchCount is written only when the locations don't match
// the grid.
FuncRetCode CIODataFile::InputChartDefinitionXmlVR(tChartDefinitionDataSheets& sheets, int& patchCount,
                                                   const CXmlElement& root)
{
    ClearChart(sheets);
    sheets.MeasurementDiameter = 1;
    sheets.Recog = 4;
    const CXmlElement nameElement = root.firstChildElement(QStringLiteral("name"));
    if (!nameElement.isNull()) {
        sheets.ChartName = nameElement.text().left(CHART_NAME_MAX);
    }
    const CXmlElement spaceElement = root.firstChildElement(QStringLiteral("colorSpace"));
    if (spaceElement.isNull()) {
        return ErrorTargetXmlElement;
    }
    const ColorSpaceIndex colorSpace = ColorSpace(spaceElement.text().trimmed(), false);
    if (colorSpace != ColorSpaceRGB && colorSpace != ColorSpaceCMYK) {
        return ErrorISisOrTargetXml;
    }
    int pages = 1;
    const CXmlElement pagesElement = root.firstChildElement(QStringLiteral("pages"));
    if (!pagesElement.isNull()) {
        bool ok = false;
        const int value = pagesElement.text().trimmed().toInt(&ok);
        // A negative page count is an error, while 0 or text that is no number counts as one page.
        if (ok && value < 0) {
            return ErrorISisOrTargetXml;
        }
        pages = ok && value > 0 ? value : 1;
    }
    int rows = 0;
    int columns = 0;
    if (const FuncRetCode result = GridCount(root, "rows", rows)) {
        return result;
    }
    if (const FuncRetCode result = GridCount(root, "columns", columns)) {
        return result;
    }
    // Limits the whole chart, not just one page, before perSheet is computed and the sheets are
    // allocated.
    if (unsigned(pages) > IMPORT_SHEET_MAX || qint64(rows) * columns * pages > qint64(IMPORT_PATCH_MAX)) {
        return ErrorISisOrTargetXml;
    }
    const CXmlElement recog = root.firstChildElement(QStringLiteral("recog"));
    if (!recog.isNull()) {
        sheets.Recog = ChartRecog(recog.text().trimmed());
    }
    tChartDefinitionData::tAreaCoordinate origin;
    tChartDefinitionData pageTemplate;
    if (!TargetGeometry(root, rows, columns, origin, pageTemplate)) {
        return ErrorISisOrTargetXml;
    }

    QString text = root.firstChildElement(QStringLiteral("targetdefinition")).text();
    QStringList lines = GetVRCCgatsLineData(text);
    if (lines.size() > EMBEDDED_LINE_MAX) {
        return ErrorISisOrTargetXml;
    }
    // The field names are expected on the single line after BEGIN_DATA_FORMAT.
    const int nameLine = SkipLine(lines, 0, QStringLiteral("BEGIN_DATA_FORMAT"));
    if (nameLine >= lines.size()) {
        return ErrorISisOrTargetXml;
    }
    // One field more than allowed is read, so that a line that is too long is noticed and refused
    // instead of being silently cut.
    const QStringList names = Fields(lines[nameLine], CCgatsText::LINE_VALUE_MAX + 1);
    // This counts the rows from the first BEGIN_DATA in the text, the same place where
    // GetVRCCgatsPatchData starts. The placement by location starts at dataLine, searched after
    // the names, and has its own check below.
    if (names.size() > CCgatsText::LINE_VALUE_MAX
        || !DataWithinLimits(lines, SkipLine(lines, 0, QStringLiteral("BEGIN_DATA")), names.size())) {
        return ErrorISisOrTargetXml;
    }
    const int idField = names.indexOf(QStringLiteral("SAMPLE_ID"));
    const int locationField = names.indexOf(QStringLiteral("SAMPLE_LOC"));
    const QStringList channelNames = colorSpace == ColorSpaceRGB
        ? QStringList { QStringLiteral("RGB_R"), QStringLiteral("RGB_G"), QStringLiteral("RGB_B") }
        : QStringList { QStringLiteral("CMYK_C"), QStringLiteral("CMYK_M"), QStringLiteral("CMYK_Y"),
                        QStringLiteral("CMYK_K") };
    QList<int> channels;
    for (const QString& channel : channelNames) {
        channels << names.indexOf(channel);
    }
    // indexOf gives -1 for a missing name. The ID and all channels are required; the location is
    // not, as its absence just selects the placement in file order.
    if (names.isEmpty() || idField < 0 || channels.contains(-1)) {
        return ErrorISisOrTargetXml;
    }
    const int dataLine = SkipLine(lines, nameLine + 1, QStringLiteral("BEGIN_DATA"));
    if (dataLine >= lines.size()) {
        return ErrorISisOrTargetXml;
    }
    const QStringList firstFields = Fields(lines[dataLine], names.size() + 1);
    if (!DataWithinLimits(lines, dataLine, names.size())) {
        return ErrorISisOrTargetXml;
    }
    const int sheetCount = pages;
    const int perSheet = rows * columns;
    const tChartDefinitionData::tAreaLayout grid { rows, columns, perSheet };

    // Only a first row at exactly A1 selects the placement by location. value() gives an empty
    // string for a row too short to have the field, so such a row leads to file order, as does a
    // location in quotes.
    if (locationField < 0 || firstFields.value(locationField) != QLatin1String("A1")) {
        // No locations: the patches in order as strips down the columns.
        QList<QStringList> data = GetVRCCgatsPatchData(lines, QRegExp(QStringLiteral("\\s+")), locationField, names.size());
        QList<int> valueFields = channels;
        if (unsigned(data.size()) > IMPORT_PATCH_MAX) {
            return ErrorISisOrTargetXml;
        }
        QList<Patch> patches;
        // The order matters: the chart is built from patches only after the first call has filled
        // the list without error.
        if (GetCgatsPatchListI1Profiler(patches, colorSpace, valueFields, data) != 0
            || GetChartDefinitionI1ProOrI1iO(sheets, patches, unsigned(sheetCount), grid, origin, pageTemplate, true)
                != 0) {
            return ErrorISisOrTargetXml;
        }
        return 0;
    }

    // Placement by location: letters count the columns from the page's right-hand edge.
    QList<QStringList> data;
    for (int i = dataLine; i < lines.size() && lines[i] != QLatin1String("END_DATA"); ++i) {
        if (unsigned(data.size()) >= IMPORT_PATCH_MAX) {
            return ErrorISisOrTargetXml;
        }
        // One field more than the names is read, so that a row with too many values fails the size
        // check below.
        data << Fields(lines[i], names.size() + 1);
    }
    unsigned foundColumns = 0, foundRows = 0, foundPages = 0;
    // The letters run on across the pages: two pages of 10 columns must show 20 columns in all. On
    // a mismatch the caller gets the number of rows found through patchCount.
    if (GetCgatsLayout(foundColumns, foundRows, foundPages, data, locationField, true) != 0
        || foundRows != unsigned(rows) || foundColumns != unsigned(columns * sheetCount)
        || qint64(perSheet) * sheetCount != data.size()) {
        patchCount = data.size();
        return ErrorISisOrTargetXml;
    }
    const float valueMin = Resources().GetColorSpaceMin(unsigned(colorSpace));
    const float valueMax = Resources().GetColorSpaceMax(unsigned(colorSpace));
    QVector<QVector<Patch>> sheetPatches(sheetCount);
    for (const QStringList& fields : data) {
        // With exactly one value per name, the ID, location and channel indexes below are all
        // within the row.
        if (fields.size() != names.size()) {
            return ErrorISisOrTargetXml;
        }
        Patch patch;
        bool ok = false;
        patch.ID = fields[idField].toInt(&ok);
        if (!ok) {
            return ErrorNumber;
        }
        const QString& location = fields[locationField];
        const int c = CurrentColumn(location);
        // Columns count from 1. With 10 columns and 2 sheets, 1 to 10 belong to sheet 0 and 11 to
        // 20 to sheet 1, while 21 is refused before it can index past sheetPatches.
        if (c < 1 || (c - 1) / columns >= sheetCount) {
            return ErrorISisOrTargetXml;
        }
        // Takes the first run of digits as the row, so B12 is row 12.
        const QRegularExpressionMatch digits = QRegularExpression(QStringLiteral("\\d+")).match(location);
        const int row = digits.hasMatch() ? digits.captured().toInt(&ok) : 0;
        if (!digits.hasMatch() || !ok) {
            return ErrorNumber;
        }
        // Row 0 lies outside the grid as much as a row beyond it.
        if (row < 1 || row > rows) {
            return ErrorISisOrTargetXml;
        }
        patch.Row = row - 1;
        // Mirrors the column within its sheet. With 10 columns, letter column 1 is stored as 9 and
        // 10 as 0, and 11 is 9 again on the next sheet.
        patch.Column = columns - 1 - ((c - 1) % columns);
        patch.Area = 0;
        patch.ColorSpace = colorSpace;
        for (int v = 0; v < channels.size(); ++v) {
            const float value = fields[channels[v]].toFloat(&ok);
            if (!ok) {
                return ErrorNumber;
            }
            // Written as a negated range test so that NaN, for which every comparison is false, is
            // refused as well.
            if (!(value >= valueMin && value <= valueMax)) {
                return ErrorISisOrTargetXml;
            }
            patch.ColorValue[v] = value;
        }
        sheetPatches[(c - 1) / columns].append(patch);
    }
    sheets.SheetCount = unsigned(sheetCount);
    // The array belongs to sheets from here on; the error returns below leave it there and don't
    // free it.
    sheets.Sheets = new tChartDefinitionData[sheetCount]();
    for (int s = 0; s < sheetCount; ++s) {
        tChartDefinitionData& sheet = sheets.Sheets[s];
        sheet.Width = pageTemplate.Width;
        sheet.Height = pageTemplate.Height;
        // Two locations naming one cell would lose a patch in the sheet builder.
        if (HasSharedCell(sheetPatches[s].constData(), sheetPatches[s].size())) {
            return ErrorSharedCell;
        }
        // All patches lie inside the grid and no two share a cell, so exactly perSheet of them
        // means that the sheet has no empty cell. The total checked earlier could still be spread
        // unevenly over the sheets.
        if (sheetPatches[s].size() != perSheet) {
            return ErrorISisOrTargetXml;
        }
        CreateChartDefinition(sheet, sheetPatches[s], grid, origin, -1);
        if (sheet.AreaCount > unsigned(CHART_AREA_MAX)) {
            return ErrorISisOrTargetXml;
        }
        sheets.ChartPatchCount += sheet.PatchCount;
    }
    return 0;
}

// Reads the same kind of file, but takes the grid from the caller and not from the XML, makes a
// single sheet and finds the colour space from the field names. The patches are placed in file
// order even if the rows have locations.
FuncRetCode CIODataFile::InputChartDefinitionXmlFormatVRCUnknown(tChartDefinitionDataSheets& sheets,
                                                                 const QString& path, int rows, int columns)
{
    // Declared first and so destroyed last, after the XML tree and the lists of this function are
    // gone.
    const ImportMemoryRelease release;
    CXmlTree document;
    if (const FuncRetCode read = InputXml(path, document)) {
        return read;
    }
    const CXmlElement root = document.documentElement();
    // Cleared only after the file has been read, so a failed read leaves the caller's chart as it
    // was.
    ClearChart(sheets);
    sheets.MeasurementDiameter = 1;
    sheets.Recog = 4;
    sheets.ChartName = root.firstChildElement(QStringLiteral("name")).text().left(CHART_NAME_MAX);
    if (rows < 1 || columns < 1 || qint64(rows) * columns > qint64(IMPORT_PATCH_MAX)) {
        return ErrorISisOrTargetXml;
    }
    tChartDefinitionData::tAreaCoordinate origin;
    tChartDefinitionData pageTemplate;
    if (!TargetGeometry(root, rows, columns, origin, pageTemplate)) {
        return ErrorISisOrTargetXml;
    }
    QString text = root.firstChildElement(QStringLiteral("targetdefinition")).text();
    QStringList lines = GetVRCCgatsLineData(text);
    if (lines.size() > EMBEDDED_LINE_MAX) {
        return ErrorISisOrTargetXml;
    }
    const int nameLine = SkipLine(lines, 0, QStringLiteral("BEGIN_DATA_FORMAT"));
    if (nameLine >= lines.size()) {
        return ErrorISisOrTargetXml;
    }
    const QStringList names = Fields(lines[nameLine], CCgatsText::LINE_VALUE_MAX + 1);
    if (names.size() > CCgatsText::LINE_VALUE_MAX
        || !DataWithinLimits(lines, SkipLine(lines, 0, QStringLiteral("BEGIN_DATA")), names.size())) {
        return ErrorISisOrTargetXml;
    }
    QList<int> channels;
    ColorSpaceIndex colorSpace = ColorSpaceCMYK;
    for (const char* name : { "CMYK_C", "CMYK_M", "CMYK_Y", "CMYK_K" }) {
        channels << names.indexOf(QLatin1String(name));
    }
    // One missing name is enough to drop CMYK and try RGB. If a file names all channels of both,
    // CMYK is used.
    if (channels.contains(-1)) {
        colorSpace = ColorSpaceRGB;
        channels.clear();
        for (const char* name : { "RGB_R", "RGB_G", "RGB_B" }) {
            channels << names.indexOf(QLatin1String(name));
        }
    }
    if (channels.contains(-1)) {
        return ErrorISisOrTargetXml;
    }
    // Without SAMPLE_LOC the index is -1, which turns off the joining of quoted locations.
    const QList<QStringList> data = GetVRCCgatsPatchData(lines, QRegExp(QStringLiteral("\\s")),
                                                         names.indexOf(QStringLiteral("SAMPLE_LOC")), names.size());
    if (unsigned(data.size()) > IMPORT_PATCH_MAX) {
        return ErrorISisOrTargetXml;
    }
    QList<Patch> patches;
    // There is just one sheet, so its patch count is the whole grid; the product was checked
    // against IMPORT_PATCH_MAX above.
    const tChartDefinitionData::tAreaLayout grid { rows, columns, rows * columns };
    if (GetCgatsPatchListI1Profiler(patches, colorSpace, channels, data) != 0
        || GetChartDefinitionI1ProOrI1iO(sheets, patches, 1, grid, origin, pageTemplate, false) != 0) {
        return ErrorISisOrTargetXml;
    }
    return 0;
}
