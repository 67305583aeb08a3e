// CIODataFile: chart import from CGATS text - the normal reader laid out by
// sample locations or the iSis layout, and the two re-imports of a file
// without locations (the user's rows and columns, the ISO 12642-2 table).
#include "CIODataFile.h"

#include <QHash>
#include <QMap>
#include <QPoint>
#include <QRegularExpression>
#include <QSet>
#include <QSize>
#include <QTextStream>

#include <algorithm>
#include <cmath>

#include "CModel.h"
#include "CgatsText.h"

namespace {

// Slots of the field map.
enum FieldSlot { SlotID = 0, SlotLocation = 1, SlotFirstValue = 2, SlotCount = 10 };

// Pages longer than 100 m are no chart's; refusing them keeps lengths in int.
constexpr qint64 SHEET_LENGTH_MAX = 10000000;

// The largest file without layout whose rows and columns are asked
// (what the 250 x 60 question holds).
constexpr int LAYOUT_QUESTION_MAX = 15000;

// A keyword of the header read as a decimal integer, 0 when it is missing or
// no integer (a quoted number is none).
int KeywordNumber(const QStringList& header, const QString& key)
{
    static const QRegExp whiteSpace(QStringLiteral("\\s"));
    bool ok = false;
    const int value = CIODataFile::GetItemValue(header, key, whiteSpace).toInt(&ok);
    // A negative number is returned as it stands, so the code that uses the result has to treat
    // everything below 1 as absent, not just 0.
    return ok ? value : 0;
}

// Lengths are in hundredths of a millimetre. The extra 1000 is a 500 margin on both sides,
// matching the 500 that DefaultOrigin puts left of and above the first patch: 10 columns of 600
// give a width of 7000. The products are plain int, so large grids have to be bounded before the
// call.
tChartDefinitionData SheetTemplate(int patchWidth, int patchHeight, int columns, int rows)
{
    tChartDefinitionData sheet;
    sheet.Width = patchWidth * columns + 1000;
    sheet.Height = patchHeight * rows + 1000;
    return sheet;
}

tChartDefinitionData::tAreaCoordinate DefaultOrigin(int patchWidth = 600, int patchHeight = 600)
{
    tChartDefinitionData::tAreaCoordinate origin;
    origin.LeftTopX = 500;
    origin.LeftTopY = 500;
    // The gap fields hold the step from one patch's edge to the same edge of the next, not the
    // space between patches. Setting them equal to the patch size makes the patches touch; the
    // iSis builder multiplies the step by a column count to place its tail area.
    origin.PatchWidth = origin.PatchWidthGap = patchWidth;
    origin.PatchHeight = origin.PatchHeightGap = patchHeight;
    return origin;
}

// Works on the header only as far as the chart's own memory is concerned: where a builder may
// already have allocated sheets, the importers call FreeChart first and then this, so that a
// second layout attempt starts afresh.
void ResetChartHeader(tChartDefinitionDataSheets& chart)
{
    ClearChart(chart);
    chart.MeasurementDiameter = 1;
    chart.Recog = 4;
}

// Argyll's chart files say so by their first line (CTI1, CTI2 or CTI3) and
// give RGB device values from 0 to 100, where a chart holds 0 to 255; their
// CMYK values are per cent like a chart's.  A file with an RGB value above
// 100 is not on that scale (Argyll's own CMP_Digital_Target-4.ti2 holds
// 0 to 255), and every other file's values are read as written.
void ScaleArgyllRgb(QList<tChartDefinitionData::PatchColor>& patches, ColorSpaceIndex colorSpace,
                    const QStringList& header)
{
    const QString identifier = CCgatsText::Tokens(header.value(0), 1).value(0);
    if (colorSpace != ColorSpaceRGB
        || (identifier != QLatin1String("CTI1") && identifier != QLatin1String("CTI2")
            && identifier != QLatin1String("CTI3"))) {
        return;
    }
    // All patches are examined before one is changed, because a single value above 100 in the last
    // row must leave the whole list unscaled. A value of exactly 100 still counts as being on the
    // 0 to 100 scale.
    for (const tChartDefinitionData::PatchColor& patch : patches) {
        if (std::any_of(patch.ColorValue, patch.ColorValue + 3, [](float value) { return value > 100.0f; })) {
            return;
        }
    }
    for (tChartDefinitionData::PatchColor& patch : patches) {
        for (int c = 0; c < 3; ++c) {
            // Worked out in double and narrowed once at the end: 100 becomes 255 and 50 becomes
            // 127.5. Fractions are kept, not rounded to whole device values.
            patch.ColorValue[c] = float(double(patch.ColorValue[c]) * 255.0 / 100.0);
        }
    }
}

} // namespace

// Turns the field names into a table from slot to column index, -1 where the file has no such
// field. Only the colour fields are required. A missing ID or location still returns 0, and the
// callers deal with it: patches are then numbered by row, and the normal import asks for a layout.
FuncRetCode CIODataFile::GetCgatsFieldsNoNormal(QVector<int>& fieldMap, ColorSpaceIndex& colorSpace, int fieldCount,
                                                const QStringList& header)
{
    // Names are matched exactly, including case. Several spellings share a slot, and so do the
    // CMYK and RGB channels of the same position, so the readers can fetch colour values without
    // knowing which names the file used.
    static const QMap<QString, int> slotOfName {
        { QStringLiteral("SampleID"), 0 },    { QStringLiteral("SAMPLE_ID"), 0 }, { QStringLiteral("SAMPLE_NAME"), 1 },
        { QStringLiteral("Sample_Name"), 1 }, { QStringLiteral("SAMPLE_LOC"), 1 }, { QStringLiteral("CMYK_C"), 2 },
        { QStringLiteral("RGB_R"), 2 },       { QStringLiteral("CMYK_M"), 3 },    { QStringLiteral("RGB_G"), 3 },
        { QStringLiteral("CMYK_Y"), 4 },      { QStringLiteral("RGB_B"), 4 },     { QStringLiteral("CMYK_K"), 5 },
    };
    const QStringList names = CCgatsText::FieldNames(header);
    fieldMap = QVector<int>(SlotCount, -1);
    colorSpace = ColorSpaceNone;
    // A stated field count can only shorten the search, never carry it past the names present.
    // With a count of 4 and 7 names, the last 3 names are ignored.
    const int examined = fieldCount > 0 ? std::min(fieldCount, int(names.size())) : int(names.size());
    for (int i = 0; i < examined; ++i) {
        const auto it = slotOfName.constFind(names[i]);
        if (it != slotOfName.constEnd()) {
            // When two names fall into one slot, the later column wins: with SAMPLE_NAME in column
            // 1 and SAMPLE_LOC in column 2, the location is read from column 2.
            fieldMap[it.value()] = i;
        }
    }
    if (fieldMap[2] >= 0 && fieldMap[3] >= 0 && fieldMap[4] >= 0) {
        // Slot 5 is filled by CMYK_K alone, so its presence decides between four channels and
        // three once the first three value slots are filled.
        colorSpace = fieldMap[5] >= 0 ? ColorSpaceCMYK : ColorSpaceRGB;
    }
    return colorSpace == ColorSpaceNone ? ErrorCgatsFields : 0;
}

// Appends one patch per data row in file order, so index i of the list belongs to rows[i]; the
// location code relies on that pairing. On a row that is too short it stops with the earlier
// patches already appended, so a caller must drop the list after an error.
FuncRetCode CIODataFile::GetCgatsPatchListNormal(QList<tChartDefinitionData::PatchColor>& patches,
                                                 ColorSpaceIndex colorSpace, const QVector<int>& fieldMap,
                                                 const QList<QStringList>& rows)
{
    // The sum has to come to 3 for RGB and 4 for CMYK, so the numeric values of the enum matter
    // here. One channel too many for RGB would index a row with the -1 of the empty K slot.
    const int channels = colorSpace + 2;
    patches.reserve(patches.size() + rows.size());
    for (int r = 0; r < rows.size(); ++r) {
        const QStringList& row = rows[r];
        tChartDefinitionData::PatchColor patch;
        patch.ColorSpace = colorSpace;
        if (fieldMap[SlotID] >= 0) {
            if (fieldMap[SlotID] >= row.size()) {
                return ErrorNormalCgats;
            }
            // An ID that is not an integer, such as A1, becomes 0, and IDs may repeat. They are
            // therefore no key for finding a patch again, which is why the normal import numbers
            // its working copy itself.
            patch.ID = row[fieldMap[SlotID]].toInt();
        } else {
            patch.ID = r + 1;
        }
        // A missing location field is -1 and passes this test, so the re-imports can use the same
        // reader. A location that is named but lies beyond the end of the row fails.
        if (fieldMap[SlotLocation] >= row.size()) {
            return ErrorNormalCgats;
        }
        for (int c = 0; c < channels; ++c) {
            const int field = fieldMap[SlotFirstValue + c];
            if (field >= row.size()) {
                return ErrorNormalCgats;
            }
            patch.ColorValue[c] = float(row[field].toDouble());
        }
        patches.append(patch);
    }
    return 0;
}

// Reads tokens of the form name=value separated by blanks or quotes. Blanks around the equals sign
// split the token, leaving it without a value, and it then counts as missing. If a name is
// repeated, its last occurrence decides.
FuncRetCode CIODataFile::GetCgatsISisInfo(int& columns, QSize& patchSize, const QString& info)
{
    static const QRegularExpression separators(QStringLiteral("[\\s\"]+"));
    bool haveColumns = false;
    bool haveWidth = false;
    bool haveHeight = false;
    for (const QString& token : info.split(separators, Qt::SkipEmptyParts)) {
        const QStringList parts = token.split(QLatin1Char('='));
        bool ok = false;
        if (parts.first() == QLatin1String("NumberOfColumns")) {
            // The column count is written even if the function goes on to fail for want of a patch
            // size. The normal import still uses it then as the column count of its ordinary
            // layout.
            columns = parts.value(1).toInt(&ok);
            haveColumns = ok;
        } else if (parts.first() == QLatin1String("PatchSizeX")) {
            const double mm = parts.value(1).toDouble(&ok);
            // The upper bound keeps the product with 100 well within int, and NaN fails both
            // comparisons. A width of 8.5 mm is stored as 850.
            haveWidth = ok && mm > 0 && mm < 1000;
            patchSize.setWidth(haveWidth ? int(std::floor(mm * 100 + 0.5)) : 0);
        } else if (parts.first() == QLatin1String("PatchSizeY")) {
            const double mm = parts.value(1).toDouble(&ok);
            haveHeight = ok && mm > 0 && mm < 1000;
            patchSize.setHeight(haveHeight ? int(std::floor(mm * 100 + 0.5)) : 0);
        }
    }
    return haveColumns && haveWidth && haveHeight ? 0 : ErrorCgatsISisInfo;
}

bool CIODataFile::LessThanPatchColumn(const tChartDefinitionData::PatchColor& a,
                                      const tChartDefinitionData::PatchColor& b)
{
    return a.Column < b.Column;
}

bool CIODataFile::LessThanPatchRow(const tChartDefinitionData::PatchColor& a, const tChartDefinitionData::PatchColor& b)
{
    return a.Row < b.Row;
}

// Reads the patches, looks up each ID's cell in the model's table and returns them in column
// order. The caller's list is touched only on success. IDs have to be those of the table, and
// there must be as many patches as the table has cells.
FuncRetCode CIODataFile::GetCgatsPatchListIso12465_2(QList<tChartDefinitionData::PatchColor>& patches,
                                                     ColorSpaceIndex colorSpace, const QVector<int>& fieldMap,
                                                     const QList<QStringList>& rows, PatchLocationType type)
{
    QList<tChartDefinitionData::PatchColor> placed;
    const FuncRetCode read = GetCgatsPatchListNormal(placed, colorSpace, fieldMap, rows);
    if (read != 0) {
        return read;
    }
    const int rowCount = m_model ? m_model->GetPatchLocationRowNumber() : 0;
    const int columnCount = m_model ? m_model->GetPatchLocationColumnNumber() : 0;
    // The table's columns are taken rowCount patches at a time: a list of
    // another size would be read past its end or lose patches.
    if (rowCount < 1 || columnCount < 1 || placed.size() != rowCount * columnCount) {
        // Without a model both counts are 0, so that case ends here too, before the model is used
        // below.
        return ErrorPatchLocation;
    }
    for (tChartDefinitionData::PatchColor& patch : placed) {
        const QPoint place = m_model->GetPatchLocation(patch.ID, type);
        // The table counts from 1 and patches count from 0. A lookup that gives 0 for either
        // coordinate therefore turns into -1 and is refused.
        patch.Column = place.x() - 1;
        patch.Row = place.y() - 1;
        if (patch.Column < 0 || patch.Row < 0) {
            return ErrorPatchLocation;
        }
    }
    // Column-major, top to bottom: the order the sheet builder fills.
    std::sort(placed.begin(), placed.end(), LessThanPatchColumn);
    // std::sort does not keep the order of equal elements, so the rows within a column are put in
    // order by this second pass. A slice is exactly one column only if no cell is taken twice; the
    // importer tests that afterwards with HasSharedCell.
    for (int c = 0; c < columnCount; ++c) {
        const auto first = placed.begin() + c * rowCount;
        std::sort(first, first + rowCount, LessThanPatchRow);
    }
    patches.append(placed);
    return 0;
}

// Sheets of the iSis layout: columns of R rows filled sheet by sheet; 0 or 70016.
FuncRetCode CIODataFile::GetChartDefinitionI1iSis(tChartDefinitionDataSheets& chart,
                                                  const QList<tChartDefinitionData::PatchColor>& patches, unsigned sheetCount,
                                     const tChartDefinitionData::tAreaLayout& layout,
                                     const tChartDefinitionData::tAreaCoordinate& origin,
                                     const tChartDefinitionData& sheetTemplate)
{
    // The work is done in two passes: the first gives each sheet its areas and patch count, the
    // second allocates and fills. The chart must hold no sheets on entry, as the pointer is
    // overwritten. After an error the sheets may already be allocated, and the caller has to
    // release them with FreeChart.
    const qint64 n = patches.size();
    const qint64 perSheet = layout.PatchCount;
    const qint64 rows = layout.RowCount;
    if (n == 0 || rows < 1 || layout.ColumnCount < 1 || perSheet < 1 || sheetCount < 1
        || sheetCount > CIODataFile::IMPORT_SHEET_MAX || qint64(sheetCount) > n) {
        return CIODataFile::ErrorISisSheets;
    }
    chart.ChartPatchCount = unsigned(n);
    chart.UNIT = 0;
    chart.SheetCount = sheetCount;
    chart.Sheets = new tChartDefinitionData[sheetCount]();
    qint64 sum = 0;
    for (unsigned i = 0; i < sheetCount; ++i) {
        tChartDefinitionData& sheet = chart.Sheets[i];
        sheet = sheetTemplate;
        // The template was copied whole, so the pointers are cleared to keep sheets from sharing
        // memory. FreeChart can also meet these sheets before their patches exist.
        sheet.PatchColors = nullptr;
        sheet.ImageData = nullptr;
        // With 10 rows, 4 columns and 95 patches on 3 sheets, the sheets start with 95, 55 and 15
        // patches left. The first two take 40 each and the third is split below. A fourth sheet
        // would have -25 left and is an error.
        const qint64 left = n - perSheet * i;
        sheet.AreaCount = 1;
        sheet.AreaCoordinate[0] = origin;
        if (left >= perSheet) {
            sheet.AreaLayout[0] = layout;
            sheet.PatchCount = unsigned(perSheet);
        } else if (left <= 0) {
            return CIODataFile::ErrorISisSheets;
        } else {
            sheet.PatchCount = unsigned(left);
            sheet.AreaLayout[0] = { int(rows), int(left / rows), int(left / rows * rows) };
            // A short last column becomes an area of its own, since an area is a full rectangle.
            // For 15 patches at 10 rows, area 0 is 10 by 1 and the tail is 5 by 1, moved right by
            // one column step. With only 3 patches there is no full column, so the tail replaces
            // area 0 and is not moved.
            if (left % rows != 0) {
                sheet.AreaCount = left / rows > 0 ? 2 : 1;
                tChartDefinitionData::tAreaLayout& tail = sheet.AreaLayout[sheet.AreaCount - 1];
                tail = { int(left % rows), 1, int(left % rows) };
                sheet.AreaCoordinate[sheet.AreaCount - 1] = origin;
                sheet.AreaCoordinate[sheet.AreaCount - 1].LeftTopX += int(left / rows) * origin.PatchWidthGap;
            }
        }
        sum += sheet.PatchCount;
    }
    // Catches too few sheets: 95 patches on 2 sheets of 40 add up to 80. Equality also guarantees
    // that the filling pass below reads each patch once and stops at the end of the list.
    if (sum != n) {
        return CIODataFile::ErrorISisSheets;
    }
    int next = 0;
    for (unsigned i = 0; i < sheetCount; ++i) {
        tChartDefinitionData& sheet = chart.Sheets[i];
        // The array is sized by PatchCount but filled by rows times columns of the areas, so the
        // two must agree. For full sheets that depends on the layout passed in, which the normal
        // import sets to exactly that product.
        sheet.PatchColors = new tChartDefinitionData::PatchColor[sheet.PatchCount]();
        unsigned filled = 0;
        for (unsigned a = 0; a < sheet.AreaCount; ++a) {
            for (int c = 0; c < sheet.AreaLayout[a].ColumnCount; ++c) {
                for (int r = 0; r < sheet.AreaLayout[a].RowCount; ++r) {
                    tChartDefinitionData::PatchColor& patch = sheet.PatchColors[filled++];
                    patch = patches[next++];
                    patch.Area = int(a);
                    // Columns and rows count from 0 within their area, so the tail area starts
                    // again at column 0. Column numbers must be compared together with the area
                    // number.
                    patch.Column = c;
                    patch.Row = r;
                }
            }
        }
    }
    return 0;
}

namespace {

// A sample location read as (column key, row number): letters (A .. Z, a .. z,
// AA ..) or a group number before one capital (2A) for the column, then the
// row's digits (zero-padded or not).  False for anything else.
bool ParseLocation(const QString& code, qint64& column, int& row)
{
    static const QRegularExpression pattern(QStringLiteral("^([0-9]{0,2})([A-Za-z]{1,3})([0-9]{1,5})$"));
    const QRegularExpressionMatch match = pattern.match(code);
    if (!match.hasMatch()) {
        return false;
    }
    const QString group = match.captured(1);
    const QString letters = match.captured(2);
    row = match.captured(3).toInt();
    if (!group.isEmpty()) {
        const int g = group.toInt();
        // A group of 1 is refused, because the first 26 columns are written without a number. 2A
        // gives 1 * 26 + 1 = 27 and 10Z gives 9 * 26 + 26 = 260.
        if (g < 2 || g > 10 || letters.size() != 1 || !letters[0].isUpper()) {
            return false;
        }
        column = qint64(g - 1) * 26 + (letters[0].unicode() - 'A' + 1);
        return row >= 1;
    }
    column = CIODataFile::CurrentColumn(letters);
    return column > 0 && row >= 1;
}

// One sheet laid out from the sample locations: the distinct columns in
// their order, the distinct rows in theirs, each patch at its location; the
// grid must be full (70021) and no location named twice (70005).
FuncRetCode LayoutFromLocations(tChartDefinitionDataSheets& chart,
                                const QList<tChartDefinitionData::PatchColor>& patches,
                                const QList<QStringList>& data, int locationField)
{
    // data and patches must be parallel lists, since the location of patches[i] is read from
    // data[i]. Nothing in the chart is changed until all checks have passed.
    QVector<qint64> columnOf(data.size());
    QVector<int> rowOf(data.size());
    QSet<qint64> columnSet;
    QSet<int> rowSet;
    for (int i = 0; i < data.size(); ++i) {
        if (!ParseLocation(data[i].value(locationField), columnOf[i], rowOf[i])) {
            return CIODataFile::ErrorNormalCgats;
        }
        columnSet.insert(columnOf[i]);
        rowSet.insert(rowOf[i]);
    }
    QList<qint64> columns = columnSet.values();
    QList<int> rows = rowSet.values();
    std::sort(columns.begin(), columns.end());
    std::sort(rows.begin(), rows.end());
    // Ranks close the gaps in the codes: columns A, C and D become 0, 1 and 2. Padding does not
    // matter either, as A01 and A1 both parse to row 1 and would share a cell.
    QHash<qint64, int> columnRank;
    for (int i = 0; i < columns.size(); ++i) {
        columnRank.insert(columns[i], i);
    }
    QHash<int, int> rowRank;
    for (int i = 0; i < rows.size(); ++i) {
        rowRank.insert(rows[i], i);
    }
    QVector<tChartDefinitionData::PatchColor> cells(data.size());
    for (int i = 0; i < data.size(); ++i) {
        cells[i].Row = rowRank.value(rowOf[i]);
        cells[i].Column = columnRank.value(columnOf[i]);
    }
    // Tested before the size of the grid so that a repeated location gets its own error code
    // instead of the general one.
    if (CIODataFile::HasSharedCell(cells.constData(), cells.size())) {
        return CIODataFile::ErrorSharedCell;
    }
    // With no cell shared, as many patches as cells means that every cell is filled: 3 columns by
    // 4 rows need 12 patches. Empty data has to be named separately, because 0 * 0 equals 0.
    if (qint64(columns.size()) * rows.size() != data.size() || data.isEmpty()) {
        return CIODataFile::ErrorNormalCgats;
    }
    FreeChart(chart);
    ResetChartHeader(chart);
    chart.ChartPatchCount = unsigned(data.size());
    chart.SheetCount = 1;
    chart.Sheets = new tChartDefinitionData[1]();
    tChartDefinitionData& sheet = chart.Sheets[0];
    sheet = SheetTemplate(600, 600, columns.size(), rows.size());
    sheet.AreaCount = 1;
    sheet.AreaLayout[0] = { int(rows.size()), int(columns.size()), int(data.size()) };
    sheet.AreaCoordinate[0] = DefaultOrigin();
    sheet.PatchCount = unsigned(data.size());
    sheet.PatchColors = new tChartDefinitionData::PatchColor[sheet.PatchCount]();
    // Patches in the grid's order, row by row.
    for (int i = 0; i < data.size(); ++i) {
        const int r = cells[i].Row;
        const int c = cells[i].Column;
        // In a grid of 3 columns, row 1 and column 2 go to index 1 * 3 + 2 = 5. The full grid
        // proved above means that no index is left out or written twice.
        tChartDefinitionData::PatchColor& patch = sheet.PatchColors[r * columns.size() + c];
        patch = patches[i];
        patch.Area = 0;
        patch.Row = r;
        patch.Column = c;
    }
    return 0;
}

// The builders ran on patches whose ID is their data row: gives each its ID
// back and tells whether every column of an area holds one location column
// and every row one location row, so that the layout agrees with the codes.
bool RestoreAndCheckLocations(tChartDefinitionDataSheets& chart,
                              const QList<tChartDefinitionData::PatchColor>& patches,
                              const QList<QStringList>& data, int locationField, bool check)
{
    bool agrees = true;
    for (unsigned s = 0; s < chart.SheetCount; ++s) {
        tChartDefinitionData& sheet = chart.Sheets[s];
        // The maps are made anew for each sheet and keyed by area as well, because column and row
        // numbers start again in each.
        QHash<QPair<int, int>, qint64> columnOf;
        QHash<QPair<int, int>, int> rowOf;
        for (unsigned p = 0; p < sheet.PatchCount; ++p) {
            tChartDefinitionData::PatchColor& patch = sheet.PatchColors[p];
            const int index = patch.ID;
            if (index < 0 || index >= patches.size()) {
                return false;
            }
            patch.ID = patches[index].ID;
            qint64 column = 0;
            int row = 0;
            // The ID is restored before this point, so charts whose locations are not compared
            // also get their real IDs back.
            if (!check) {
                continue;
            }
            if (!ParseLocation(data[index].value(locationField), column, row)) {
                // A mismatch does not end the loop, since the remaining patches still need their
                // IDs restored.
                agrees = false;
                continue;
            }
            const QPair<int, int> columnKey(patch.Area, patch.Column);
            const QPair<int, int> rowKey(patch.Area, patch.Row);
            if ((columnOf.contains(columnKey) && columnOf.value(columnKey) != column)
                || (rowOf.contains(rowKey) && rowOf.value(rowKey) != row)) {
                agrees = false;
            }
            columnOf.insert(columnKey, column);
            rowOf.insert(rowKey, row);
        }
    }
    return agrees;
}

} // namespace

FuncRetCode CIODataFile::InputChartDefinitionNormalCgatsText(tChartDefinitionDataSheets& sheets,
                                                             InputFileFormatType& kind, int& patchCount,
                                                             const QString& text)
{
    return InputChartDefinitionNormalCgats(sheets, kind, patchCount, CCgatsText::Parse(text, int(IMPORT_PATCH_MAX)));
}

FuncRetCode CIODataFile::InputChartDefinitionNormalCgats(tChartDefinitionDataSheets& sheets,
                                                         InputFileFormatType& kind, int& patchCount,
                                                         QTextStream& stream)
{
    // The stream may already have been read from, and the parser has to see the text from its
    // first line, which holds the file's identifier.
    stream.seek(0);
    return InputChartDefinitionNormalCgats(sheets, kind, patchCount, CCgatsText::Parse(stream, int(IMPORT_PATCH_MAX)));
}

// Tries a layout from the keywords or one derived from the locations, has a builder fill it, and
// falls back to a plain grid of the locations if that fails. Within this function, kind and
// patchCount are written only when the file has no location field; all other paths leave them as
// the caller set them.
FuncRetCode CIODataFile::InputChartDefinitionNormalCgats(tChartDefinitionDataSheets& sheets,
                                                         InputFileFormatType& kind, int& patchCount,
                                                         const CCgatsText& cgats)
{
    ResetChartHeader(sheets);
    // More rows, keywords or values than a chart at the import limits holds,
    // or other rows than the table states: refused before any layout question.
    if (cgats.Refused()) {
        return ErrorNormalCgats;
    }
    const QStringList& header = cgats.header;
    const bool iso = header.value(0).contains(QLatin1String("12642-2"));
    int sheetCount = KeywordNumber(header, QStringLiteral("NumberOfStrips"));
    if (sheetCount < 1) {
        sheetCount = 1;
    }
    const int rowLength = KeywordNumber(header, QStringLiteral("LGOROWLENGTH"));
    int sets = KeywordNumber(header, QStringLiteral("NUMBER_OF_SETS"));
    const int fieldCount = KeywordNumber(header, QStringLiteral("NUMBER_OF_FIELDS"));

    QVector<int> fieldMap;
    ColorSpaceIndex colorSpace = ColorSpaceNone;
    if (GetCgatsFieldsNoNormal(fieldMap, colorSpace, fieldCount, header) != 0) {
        return ErrorNormalCgats;
    }
    const int location = fieldMap[SlotLocation];
    if (location < 0) {
        // The error code is the same as for a broken file. The caller can tell the two apart only
        // by the kind and count set here, with a count of 0 meaning that no layout question is to
        // be asked.
        kind = iso ? InputFileFormatCgatsIso12642 : InputFileFormatCgatsUnknown;
        // A file too large for the layout question is refused without it.
        patchCount = sets > 0 && sets <= LAYOUT_QUESTION_MAX ? sets : 0;
        return ErrorNormalCgats;
    }

    int columns = 0;
    QSize patchSize;
    bool iSis = false;
    const QString info = GetItemValue(header, QStringLiteral("iSis_INFO"));
    if (!info.isEmpty()) {
        iSis = GetCgatsISisInfo(columns, patchSize, info) == 0;
    }
    // Checked even if the iSis information was incomplete, because the column count is used either
    // way. It also keeps a negative number out of the conversion to unsigned below.
    if (columns < 0 || columns > 260) {
        return ErrorNormalCgats;
    }
    const QList<QStringList>& data = cgats.rows;
    QList<tChartDefinitionData::PatchColor> patches;
    if (data.isEmpty() || GetCgatsPatchListNormal(patches, colorSpace, fieldMap, data) != 0) {
        return ErrorNormalCgats;
    }
    ScaleArgyllRgb(patches, colorSpace, header);

    FuncRetCode built = ErrorNormalCgats;
    unsigned layoutColumns = unsigned(columns);
    unsigned layoutRows = unsigned(std::max(rowLength, 0));
    unsigned pages = unsigned(sheetCount);
    // A row length given by keyword is taken as it is. Otherwise the layout is worked out from the
    // locations, and then it is checked against them after building.
    bool derived = rowLength >= 1;
    if (!derived) {
        layoutColumns = unsigned(columns);
        derived = GetCgatsLayout(layoutColumns, layoutRows, pages, data, location, false) == 0;
    }
    if (derived && layoutRows > 0 && pages > 0) {
        if (sets < 1) {
            sets = patches.size();
        }
        // Outside iSis the row count covers all pages together, while for iSis it is already per
        // sheet. With 600 sets, 60 rows and 3 pages, the grid has 60 / 3 = 20 rows and 600 / 60 =
        // 10 columns. The numbers stay in 64 bits until the limits have been tested, so the
        // products cannot wrap.
        const qint64 gridRows = iSis ? qint64(layoutRows) : qint64(layoutRows / pages);
        const qint64 gridColumns = layoutColumns != 0 ? qint64(layoutColumns) : qint64(unsigned(sets) / layoutRows);
        const int width = iSis && patchSize.width() >= 1 ? patchSize.width() : 600;
        const int height = iSis && patchSize.height() >= 1 ? patchSize.height() : 600;
        // A grid no file of this size can fill, or a page too large to
        // describe, is no layout.
        if (gridRows * gridColumns > qint64(IMPORT_PATCH_MAX) || gridColumns * width > SHEET_LENGTH_MAX
            || gridRows * height > SHEET_LENGTH_MAX) {
            FreeChart(sheets);
            ResetChartHeader(sheets);
            return LayoutFromLocations(sheets, patches, data, location);
        }
        tChartDefinitionData::tAreaLayout layout;
        layout.RowCount = int(gridRows);
        layout.ColumnCount = int(gridColumns);
        layout.PatchCount = layout.RowCount * layout.ColumnCount;
        const tChartDefinitionData::tAreaCoordinate origin = DefaultOrigin(width, height);
        const tChartDefinitionData sheetTemplate = SheetTemplate(width, height, layout.ColumnCount, layout.RowCount);
        // The builders move patches around, so a copy carries the data row number in place of the
        // ID. That number is unique, and RestoreAndCheckLocations uses it to find the real ID and
        // the location code.
        QList<tChartDefinitionData::PatchColor> indexed = patches;
        for (int i = 0; i < indexed.size(); ++i) {
            indexed[i].ID = i;
        }
        built = iSis ? GetChartDefinitionI1iSis(sheets, indexed, pages, layout, origin, sheetTemplate)
                     : GetChartDefinitionI1ProOrI1iO(sheets, indexed, pages, layout, origin, sheetTemplate, true);
        // A layout derived from the locations must also put every patch
        // where its location says; the layout keywords' layout stands as built.
        if (built == 0 && !RestoreAndCheckLocations(sheets, patches, data, location, !iSis && rowLength < 1)) {
            built = ErrorNormalCgats;
        }
    }
    if (built != 0) {
        // Files of other tools: laid out from their locations when every row
        // names a distinct place of a full grid.
        FreeChart(sheets);
        ResetChartHeader(sheets);
        return LayoutFromLocations(sheets, patches, data, location);
    }
    return 0;
}

namespace {

// The common start of the two re-imports: the field map and the data rows
// of the text; 0 or 70024 (also for a text beyond the import limits or whose
// rows are not the count it states).
FuncRetCode ReadReimport(QVector<int>& fieldMap, ColorSpaceIndex& colorSpace, QList<QStringList>& rows,
                         const CCgatsText& cgats)
{
    if (cgats.Refused()
        || CIODataFile::GetCgatsFieldsNoNormal(fieldMap, colorSpace,
                                               KeywordNumber(cgats.header, QStringLiteral("NUMBER_OF_FIELDS")),
                                               cgats.header)
            != 0) {
        return CIODataFile::ErrorCgatsPatchList;
    }
    rows = cgats.rows;
    if (rows.isEmpty()) {
        return CIODataFile::ErrorCgatsPatchList;
    }
    return 0;
}

} // namespace

FuncRetCode CIODataFile::InputChartDefinitionCgatsFormatUnknown(tChartDefinitionDataSheets& sheets,
                                                                const QString& path, int rows, int columns)
{
    // Declared first, so it is destroyed last, after the parsed text has gone out of scope.
    const ImportMemoryRelease release;
    // The text overload resets the header as well, but a failed read returns before reaching it
    // and must not leave the old header in place.
    ResetChartHeader(sheets);
    CCgatsText cgats;
    if (ReadCgatsFile(path, TEXT_INPUT_MAX_BYTES, int(IMPORT_PATCH_MAX), cgats) != 0) {
        return ErrorCgatsPatchList;
    }
    return InputChartDefinitionCgatsFormatUnknownText(sheets, cgats, rows, columns);
}

FuncRetCode CIODataFile::InputChartDefinitionCgatsFormatUnknownText(tChartDefinitionDataSheets& sheets,
                                                                    const QString& text, int rows, int columns)
{
    return InputChartDefinitionCgatsFormatUnknownText(sheets, CCgatsText::Parse(text, int(IMPORT_PATCH_MAX)), rows,
                                                      columns);
}

// The column count must be the patch count divided by the rows and rounded up: 100 patches in 30
// rows need (100 + 29) / 30 = 4 columns, and 3 or 5 are refused. The test for rows below 1 comes
// first and so guards the division.
FuncRetCode CIODataFile::InputChartDefinitionCgatsFormatUnknownText(tChartDefinitionDataSheets& sheets,
                                                                    const CCgatsText& cgats, int rows, int columns)
{
    ResetChartHeader(sheets);
    QList<tChartDefinitionData::PatchColor> patches;
    QVector<int> fieldMap;
    ColorSpaceIndex colorSpace = ColorSpaceNone;
    QList<QStringList> data;
    if (ReadReimport(fieldMap, colorSpace, data, cgats) != 0
        || GetCgatsPatchListNormal(patches, colorSpace, fieldMap, data) != 0) {
        return ErrorCgatsPatchList;
    }
    ScaleArgyllRgb(patches, colorSpace, cgats.header);
    // Full columns top to bottom in file order, only the last one short.
    if (rows < 1 || columns < 1 || qint64(columns) != (qint64(patches.size()) + rows - 1) / rows
        || qint64(rows) * columns > qint64(IMPORT_PATCH_MAX) || qint64(rows) * 600 > SHEET_LENGTH_MAX
        || qint64(columns) * 600 > SHEET_LENGTH_MAX) {
        return ErrorNormalCgats;
    }
    // The layout states the capacity of the grid, which may exceed the number of patches: 30 by 4
    // is 120 for 100 patches, the last column holding only 10.
    const tChartDefinitionData::tAreaLayout layout { rows, columns, rows * columns };
    const FuncRetCode built = GetChartDefinitionI1ProOrI1iO(sheets, patches, 1, layout, DefaultOrigin(),
                                                            SheetTemplate(600, 600, columns, rows), false);
    return built == 0 ? 0 : ErrorNormalCgats;
}

FuncRetCode CIODataFile::InputChartDefinitionCgatsFormatIso12642(tChartDefinitionDataSheets& sheets,
                                                                 const QString& path, PatchLocationType type)
{
    const ImportMemoryRelease release;
    ResetChartHeader(sheets);
    CCgatsText cgats;
    // The model is needed for the table lookup, so without one the file is not even read.
    if (!m_model || ReadCgatsFile(path, TEXT_INPUT_MAX_BYTES, int(IMPORT_PATCH_MAX), cgats) != 0) {
        return ErrorCgatsPatchList;
    }
    QList<tChartDefinitionData::PatchColor> patches;
    QVector<int> fieldMap;
    ColorSpaceIndex colorSpace = ColorSpaceNone;
    QList<QStringList> data;
    // Location errors from the table lookup are reported as a bad patch list too; the only
    // placement error with its own code is the shared cell below.
    if (ReadReimport(fieldMap, colorSpace, data, cgats) != 0
        || GetCgatsPatchListIso12465_2(patches, colorSpace, fieldMap, data, type) != 0) {
        return ErrorCgatsPatchList;
    }
    ScaleArgyllRgb(patches, colorSpace, cgats.header);
    // One ID given twice stands in one cell of the table.
    QVector<tChartDefinitionData::PatchColor> cells(patches.cbegin(), patches.cend());
    if (HasSharedCell(cells.constData(), cells.size())) {
        return ErrorSharedCell;
    }
    // The lookup has already established that both counts are at least 1 and that their product is
    // the number of patches, so the layout is full and its patches are in column order.
    const int rowCount = m_model->GetPatchLocationRowNumber();
    const int columnCount = m_model->GetPatchLocationColumnNumber();
    const tChartDefinitionData::tAreaLayout layout { rowCount, columnCount, rowCount * columnCount };
    const FuncRetCode built = GetChartDefinitionI1ProOrI1iO(sheets, patches, 1, layout, DefaultOrigin(),
                                                            SheetTemplate(600, 600, columnCount, rowCount), true);
    return built == 0 ? 0 : ErrorNormalCgats;
}
