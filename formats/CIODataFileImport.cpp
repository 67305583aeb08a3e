// CIODataFile: the chart import dispatch (XML root sniffing, the CGATS
// dispatch), the strip-order sheet builder, the sample-location layout and
// the consistency check every imported chart passes.
#include "CIODataFile.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <tuple>
#include <vector>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "CgatsText.h"
#include "RecordHelpers.h"

// The XML reader's element ceiling: 32 elements for each patch and 100 for
// each sheet of a chart at the import limits.
static_assert(qint64(CXmlTree::ELEMENT_MAX)
                  == 32 * qint64(CIODataFile::IMPORT_PATCH_MAX) + 100 * qint64(CIODataFile::IMPORT_SHEET_MAX),
              "the XML element ceiling follows the import limits");

// The recognition mode of each chart read, for whoever looks into an
// import: silent unless enabled, e.g. with
// QT_LOGGING_RULES="mervik.chartimport.debug=true".
Q_LOGGING_CATEGORY(lcChartImport, "mervik.chartimport", QtInfoMsg)

const CResourceData& CIODataFile::Resources()
{
    // Built on first use and shared by the calls after it.
    static const CResourceData resources;
    return resources;
}

CIODataFile::ImportMemoryRelease::~ImportMemoryRelease()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

// Picks the reader by filterIndex and then checks the chart it read as a whole. A failed check is
// reported under the error code of the format, a shared cell under its own. An index outside 0 to
// 3 reads nothing, leaves the chart as it was and returns 0.
FuncRetCode CIODataFile::InputChartDefinition(tChartDefinitionDataSheets& sheets, InputFileFormatType& kind,
                                              int& patchCount, const QString& path, int filterIndex,
                                              CgatsSetsFault* setsFault)
{
    // Declared first so that it is destroyed last, when the trees and tables of the readers are
    // already freed.
    const ImportMemoryRelease release;
    FuncRetCode result = 0;
    FuncRetCode inconsistent = 0;
    // The designer places areas within its own limits, not the page's, so a
    // chart of this program's own may reach off its page (its pages are then
    // refused for printing); a chart of another tool must lie on the page it
    // describes.
    bool onPage = true;
    switch (filterIndex) {
    case 0:
    case 2:
        result = InputChartDefinitionXml(sheets, kind, patchCount, path);
        // The root dispatch has set kind, so the code chosen here follows the XML format actually
        // found, not the filter index.
        inconsistent = kind == InputFileFormatOwnXml          ? ErrorOwnChartXml
                       : kind == InputFileFormatI1ProfilerCxf ? ErrorI1Cxf
                                                              : ErrorISisOrTargetXml;
        onPage = kind != InputFileFormatOwnXml;
        break;
    case 1:
        result = InputChartDefinitionCsv(sheets, path);
        inconsistent = ErrorCsvOrI1Cgats;
        break;
    case 3:
        result = InputChartDefinitionCgats(sheets, kind, patchCount, path, setsFault);
        inconsistent = ErrorNormalCgats;
        break;
    default:
        break;
    }
    if (result == 0 && inconsistent != 0) {
        // Two patches in one cell mean one of them would never be measured:
        // refused alike whatever the format.
        if (HasSharedCell(sheets)) {
            // This has to come before IsConsistentChart, which also refuses shared cells and would
            // hide them behind the error of the format.
            result = ErrorSharedCell;
        } else if (!IsConsistentChart(sheets) || (onPage && !IsChartDefinitionOnPage(sheets))) {
            result = inconsistent;
        }
    }
    qCDebug(lcChartImport, "Recog Mode: %d", sheets.Recog);
    return result;
}

FuncRetCode CIODataFile::InputChartDefinitionXml(tChartDefinitionDataSheets& sheets, InputFileFormatType& kind,
                                                 int& patchCount, const QString& path)
{
    CXmlTree document;
    const FuncRetCode read = InputXml(path, document);
    if (read != 0) {
        return read;
    }
    return InputChartDefinitionXmlRoot(sheets, kind, patchCount, document.documentElement());
}

// The same dispatch for a document already in memory. The whole-chart checks of
// InputChartDefinition are not part of this path.
FuncRetCode CIODataFile::InputChartDefinitionXmlDocument(tChartDefinitionDataSheets& sheets,
                                                         InputFileFormatType& kind, int& patchCount,
                                                         const QByteArray& bytes)
{
    CXmlTree document;
    const FuncRetCode read = InputXmlBytes(bytes, document);
    if (read != 0) {
        return read;
    }
    return InputChartDefinitionXmlRoot(sheets, kind, patchCount, document.documentElement());
}

// Tells the formats apart by the name of the root element; kind is set before the reader runs, so
// it names the format even when reading fails. A "Data" root counts as this program's own only if
// both attributes match, otherwise it ends as an unknown kind.
FuncRetCode CIODataFile::InputChartDefinitionXmlRoot(tChartDefinitionDataSheets& sheets, InputFileFormatType& kind,
                                                     int& patchCount, const CXmlElement& root)
{
    const QString name = root.tagName();
    if (name == QLatin1String("Data")
        && root.attribute(QStringLiteral("Application")) == QCoreApplication::applicationName()
        && root.attribute(QStringLiteral("Identifier")) == QLatin1String("ChartDefinition")) {
        kind = InputFileFormatOwnXml;
        // The format itself allows two Patch elements of one cell.
        const FuncRetCode read = InputChartDefinitionXml(sheets, root);
        // Tested here too because callers that come by InputChartDefinitionXmlDocument do not pass
        // the check in InputChartDefinition.
        return read == 0 && HasSharedCell(sheets) ? ErrorSharedCell : read;
    }
    if (name == QLatin1String("root")) {
        kind = InputFileFormatISisXml;
        return InputChartDefinitionXmliSis(sheets, root);
    }
    if (name == QLatin1String("targetdescription")) {
        kind = InputFileFormatTargetXml;
        return InputChartDefinitionXmlVR(sheets, patchCount, root);
    }
    if (name == QLatin1String("cc:CxF")) {
        kind = InputFileFormatI1ProfilerCxf;
        return InputChartDefinitionXmlI1ProfilerCxf(sheets, root);
    }
    return ErrorXmlChartKind;
}

// Parses the file once and chooses between the two CGATS readers by its ORIGINATOR and
// INSTRUMENTATION lines. Only the normal reader is given kind and patchCount; on the i1Profiler
// path they stay as the caller set them.
FuncRetCode CIODataFile::InputChartDefinitionCgats(tChartDefinitionDataSheets& sheets, InputFileFormatType& kind,
                                                   int& patchCount, const QString& path,
                                                   CgatsSetsFault* setsFault)
{
    // Read once, line by line, into the one parse: the text is never held
    // whole, and reading stops past what a chart can hold.
    CCgatsText cgats;
    if (ReadCgatsFile(path, TEXT_INPUT_MAX_BYTES, int(IMPORT_PATCH_MAX), cgats) != 0) {
        return ErrorCgatsChart;
    }
    // Both readers refuse a table whose rows are not the count it states;
    // what it holds is told to the caller.
    if (setsFault && cgats.setsMismatch) {
        setsFault->found = true;
        setsFault->rows = cgats.rows.size();
        setsFault->stated = cgats.statedSets;
        setsFault->endLine = cgats.dataEndLine;
    }
    // Charts of i1Profiler for an instrument it names are cut into sheets as
    // that instrument measures them; every other file is read by the normal
    // reader.  ORIGINATOR is the second part of its line, the instrument is
    // looked for after the ORIGINATOR line, and the i1Profiler reader goes on
    // from the line after the INSTRUMENTATION line.
    static const QRegExp whiteSpace(QStringLiteral("\\s"));
    QString originator;
    const int originatorLine =
        CCgatsText::ItemLine(cgats.header, 0, QStringLiteral("ORIGINATOR"), whiteSpace, originator);
    if (originator.contains(QLatin1String("i1Profiler"))) {
        QString instrument;
        const int instrumentLine = CCgatsText::ItemLine(cgats.header, originatorLine + 1,
                                                        QStringLiteral("INSTRUMENTATION"), whiteSpace, instrument);
        const I1PROFILER_MEASUREDEVICE_TYPE type = GetMeasureDeviceType(instrument);
        // An i1Profiler file whose instrument is none of the three known names falls through to
        // the normal reader.
        if (type != I1PROFILER_MEASUREDEVICE_UNKNOWN) {
            ClearChart(sheets);
            return InputChartDefinitionI1ProfilerCgats(sheets, cgats.After(instrumentLine), type);
        }
    }
    return InputChartDefinitionNormalCgats(sheets, kind, patchCount, cgats);
}

// Cuts the patch list into strips, each running down one column and going on in the same column of
// the next page. A first pass sizes the areas of the pages, a second copies the patches. The
// examples below take 20 patches, 4 rows, 3 columns and 2 pages. An error may leave the sheets
// partly built.
FuncRetCode CIODataFile::GetChartDefinitionI1ProOrI1iO(tChartDefinitionDataSheets& sheets,
                                                       const QList<tChartDefinitionData::PatchColor>& patches,
                                                       unsigned pages, const tChartDefinitionData::tAreaLayout& grid,
                                                       const tChartDefinitionData::tAreaCoordinate& origin,
                                                       const tChartDefinitionData& pageTemplate,
                                                       bool stripsFillColumns)
{
    const qint64 n = patches.size();
    const qint64 rowCount = grid.RowCount;
    const qint64 columnCount = grid.ColumnCount;
    // No patches, an empty grid, or more pages than patches cannot be laid out;
    // nothing is allocated for them.
    // (Every column holds a patch, so there are never more columns than patches.)
    if (n == 0 || rowCount < 1 || columnCount < 1 || columnCount > n || pages < 1 || pages > IMPORT_SHEET_MAX
        || qint64(pages) > n) {
        return ErrorStripSheets;
    }
    // A strip is either as long as it takes to share the patches out over the columns, ceil(20 /
    // 3) = 7, or spans the full height of all pages, 4 * 2 = 8. Only the last strip can be
    // shorter.
    const qint64 stripLength = stripsFillColumns ? qint64(std::ceil(float(n) / float(columnCount)))
                                                 : rowCount * qint64(pages);
    if (stripLength < 1) {
        return ErrorStripSheets;
    }
    sheets.ChartPatchCount = unsigned(n);
    sheets.UNIT = 0;
    sheets.SheetCount = pages;
    sheets.Sheets = new tChartDefinitionData[pages]();

    // Length of the incomplete last strip, 0 if it is full: 20 % 7 = 6 and 20 % 8 = 4.
    const qint64 shortStrip = n % stripLength;
    // The page on which the short strip ends. The - 1 keeps a strip that exactly fills a page on
    // that page: length 4 gives (4 - 1) / 4 = 0, not 1.
    const qint64 last = shortStrip != 0 ? (shortStrip - 1) / rowCount : qint64(pages) - 1;
    // Rows used on the last page: strips of 7 fill 4 rows on page 0 and leave 3, strips of 8 leave
    // a full 4.
    const qint64 lastRows = stripLength % rowCount == 0 ? rowCount : stripLength % rowCount;
    qint64 sum = 0;
    for (unsigned i = 0; i < pages; ++i) {
        tChartDefinitionData& page = sheets.Sheets[i];
        // The pointers of the template are copied along and must be cleared at once; otherwise the
        // pages would share its buffers.
        page = pageTemplate;
        page.ImageData = nullptr;
        page.PatchColors = nullptr;
        page.PatchCount = 0;
        const bool split = shortStrip % rowCount != 0 && qint64(i) == last;
        const bool after = qint64(i) > last;
        const qint64 rows = i == pages - 1 ? lastRows : rowCount;
        // The short strip leaves the full block on the page where it ends part-way and is absent
        // from later pages. With strips of 7, page 0 has 3 full columns and page 1 has 2 and a
        // split one.
        const qint64 columns = columnCount - (split ? 1 : 0) - (after ? 1 : 0);
        // A page needs a patch: a one-column grid whose only strip has ended
        // on an earlier page leaves nothing for this one.
        if (columns < 0 || (columns == 0 && !split)) {
            return ErrorStripSheets;
        }
        // The full columns form area 0; with none (one column, and that one
        // short) the short strip's end is the page's only area.
        page.AreaCount = 0;
        qint64 pageCount = 0;
        if (columns > 0) {
            page.AreaLayout[0].RowCount = int(rows);
            page.AreaLayout[0].ColumnCount = int(columns);
            page.AreaLayout[0].PatchCount = int(rows * columns);
            page.AreaCoordinate[0] = origin;
            page.AreaCount = 1;
            pageCount = rows * columns;
        }
        if (split) {
            const unsigned a = page.AreaCount;
            page.AreaLayout[a].RowCount = int(shortStrip % rowCount);
            page.AreaLayout[a].ColumnCount = 1;
            page.AreaLayout[a].PatchCount = int(shortStrip % rowCount);
            page.AreaCoordinate[a] = origin;
            // Moves the short column to the right of the full ones, one step for each of them.
            page.AreaCoordinate[a].LeftTopX += int(columns) * origin.PatchWidthGap;
            page.AreaCount = a + 1;
            pageCount += shortStrip % rowCount;
        }
        sum += pageCount;
        if (sum > n) {
            return ErrorStripSheets;
        }
        page.PatchCount = unsigned(pageCount);
    }
    // With strips of 7 the pages hold 12 and 6 + 2, together 20. Any other sum means that the grid
    // and page count do not match the list, and no patches are allocated.
    if (sum != n) {
        return ErrorStripSheets;
    }
    for (unsigned m = 0; m < pages; ++m) {
        tChartDefinitionData& page = sheets.Sheets[m];
        page.PatchColors = new tChartDefinitionData::PatchColor[page.PatchCount]();
        unsigned filled = 0;
        // Runs on from one area to the next, since the short column is simply the strip after the
        // last full one.
        qint64 pageColumn = 0;
        for (unsigned a = 0; a < page.AreaCount; ++a) {
            const tChartDefinitionData::tAreaLayout& layout = page.AreaLayout[a];
            for (int c = 0; c < layout.ColumnCount; ++c, ++pageColumn) {
                for (int r = 0; r < layout.RowCount; ++r) {
                    // Column times strip length finds the strip, page times rows the part of it on
                    // this page. The short column of page 1 starts at 2 * 7 + 1 * 4 = 18 and ends
                    // at 19, the last patch.
                    const qint64 index = pageColumn * stripLength + qint64(m) * rowCount + r;
                    if (index >= n || filled >= page.PatchCount) {
                        return ErrorStripSheets;
                    }
                    tChartDefinitionData::PatchColor& patch = page.PatchColors[filled++];
                    patch = patches[int(index)];
                    patch.Area = int(a);
                    patch.Column = c;
                    patch.Row = r;
                }
            }
        }
    }
    return 0;
}

namespace {

// The column name of letter 0..25 in group 1..10.
QString ColumnName(int group, int letter, bool numbered)
{
    const QChar upper(QLatin1Char(char('A' + letter)));
    if (group == 1) {
        return QString(upper);
    }
    if (numbered) {
        return QString::number(group) + upper;
    }
    if (group == 2) {
        return QString(QLatin1Char(char('a' + letter)));
    }
    // From group 3 on the names have two letters, with two groups for each first letter: group 3
    // is AA to AZ, group 4 Aa to Az, group 5 BA to BZ.
    const QChar first(QLatin1Char(char(64 + (group - 1) / 2)));
    return QString(first) + (group % 2 == 1 ? upper : QChar(QLatin1Char(char('a' + letter))));
}

// The position of the first decimal digit, -1 without one.
int FirstDigit(const QString& code)
{
    for (int i = 0; i < code.size(); ++i) {
        if (code[i] >= QLatin1Char('0') && code[i] <= QLatin1Char('9')) {
            return i;
        }
    }
    return -1;
}

} // namespace

// Derives the grid from the location codes alone: rows from the length of the first column,
// columns from the names present in row 1, pages from how often the first code occurs. columns is
// counted up from what the caller passes, so it must come in as 0. After an error the three values
// are not to be used.
FuncRetCode CIODataFile::GetCgatsLayout(unsigned& columns, unsigned& rows, unsigned& pages,
                                        const QList<QStringList>& data, int locationField, bool letterGroups)
{
    if (data.isEmpty() || locationField < 0) {
        return ErrorCgatsLayout;
    }
    QStringList codes;
    codes.reserve(data.size());
    for (const QStringList& row : data) {
        codes << row.value(locationField);
    }
    const QString& first = codes.first();
    const int firstDigit = FirstDigit(first);
    if (firstDigit < 0) {
        return ErrorCgatsLayout;
    }
    const QStringRef firstRowPart = first.midRef(firstDigit);

    rows = 0;
    int stop = codes.size();
    for (int i = 1; i < codes.size(); ++i) {
        const int digit = FirstDigit(codes[i]);
        if (digit < 0) {
            return ErrorCgatsLayout;
        }
        // The first column ends where the row part of the first code comes back or the letters
        // change: A1, A2, A3, B1 stop at index 3, so rows is 3. The row part is needed for a
        // one-column chart, whose next page starts again at A1.
        if (codes[i].midRef(digit) == firstRowPart || codes[i].leftRef(digit) != QLatin1String("A")) {
            stop = i;
            break;
        }
    }
    rows = unsigned(stop);

    const QSet<QString> present(codes.cbegin(), codes.cend());
    bool stopped = false;
    for (int group = 1; group <= 10 && !stopped; ++group) {
        bool numbered = !letterGroups && group >= 2;
        if (letterGroups && group >= 2) {
            // Where the first code of this group stands if the data run column by column: with 10
            // rows, group 2 starts at 260. A leading digit there means names like 2A, otherwise
            // they are letters only.
            const qint64 at = qint64(rows) * 26 * (group - 1);
            if (at < codes.size()) {
                const QString& code = codes[int(at)];
                numbered = !code.isEmpty() && code[0] >= QLatin1Char('1') && code[0] <= QLatin1Char('9');
            }
        }
        for (int letter = 0; letter < 26; ++letter) {
            // Columns must follow each other without a gap: the first name missing from row 1 ends
            // the count.
            if (!present.contains(ColumnName(group, letter, numbered) + QLatin1Char('1'))) {
                stopped = true;
                break;
            }
            ++columns;
        }
    }
    // If all 260 names are present, the end of the columns was not found, so the widest grid
    // accepted has 259.
    if (!stopped) {
        return ErrorCgatsLayout;
    }
    pages = unsigned(codes.count(first));
    return rows > 0 && columns > 0 && pages > 0 ? 0 : ErrorCgatsLayout;
}

// Reads the letters as a number in base 52, A to Z as 1 to 26 and a to z as 27 to 52: AA is 1 * 52
// + 1 = 53, which agrees with the order of the letter names in ColumnName. Anything before the
// first letter is skipped, and a code without letters gives 0.
int CIODataFile::CurrentColumn(const QString& code)
{
    int i = 0;
    auto isLetter = [](QChar c) {
        return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
    };
    while (i < code.size() && !isLetter(code[i])) {
        ++i;
    }
    qint64 value = 0;
    for (; i < code.size() && isLetter(code[i]); ++i) {
        const int digit = code[i] <= QLatin1Char('Z') ? code[i].unicode() - 'A' + 1 : code[i].unicode() - 'a' + 27;
        value = value * 52 + digit;
        // Tested at each letter, so a long run of them cannot overflow the value.
        if (value > 1000000) {
            return 0; // no column of any chart
        }
    }
    return int(value);
}

// Appends one patch for each data row, in file order, with the ID from field 0; the cell is left
// to the sheet builders. A row too short for a field yields an empty text, which is refused as no
// number.
FuncRetCode CIODataFile::GetCgatsPatchListI1Profiler(QList<tChartDefinitionData::PatchColor>& patches,
                                                     ColorSpaceIndex colorSpace, const QList<int>& valueFields,
                                                     const QList<QStringList>& data)
{
    for (const QStringList& row : data) {
        tChartDefinitionData::PatchColor patch;
        patch.ColorSpace = colorSpace;
        bool ok = false;
        patch.ID = row.value(0).toInt(&ok, 10);
        if (!ok) {
            return ErrorCgatsNumber;
        }
        for (int i = 0; i < valueFields.size() && i < PATCH_COLOR_VALUE_MAX; ++i) {
            const double value = row.value(valueFields[i]).toDouble(&ok);
            if (!ok) {
                return ErrorCgatsNumber;
            }
            patch.ColorValue[i] = float(value);
        }
        patches.append(patch);
    }
    return 0;
}

// Sorts the cells so that equal ones become neighbours, which spares comparing every pair.
bool CIODataFile::HasSharedCell(const tChartDefinitionData::PatchColor* patches, int count)
{
    if (!patches || count < 2) {
        return false;
    }
    std::vector<std::tuple<int, int, int>> cells;
    cells.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        // Holes carry area -1 and are no cells, so several of them do not count as shared.
        if (patches[i].Area != -1) {
            cells.emplace_back(patches[i].Area, patches[i].Row, patches[i].Column);
        }
    }
    std::sort(cells.begin(), cells.end());
    return std::adjacent_find(cells.begin(), cells.end()) != cells.end();
}

bool CIODataFile::HasSharedCell(const tChartDefinitionDataSheets& chart)
{
    for (unsigned s = 0; chart.Sheets && s < chart.SheetCount; ++s) {
        const tChartDefinitionData& sheet = chart.Sheets[s];
        // The count is tested before it is narrowed to int and used to size the cell list.
        // IsConsistentChart refuses a sheet above the limit.
        if (sheet.PatchCount <= unsigned(IMPORT_PATCH_MAX)
            && HasSharedCell(sheet.PatchColors, int(sheet.PatchCount))) {
            return true;
        }
    }
    return false;
}

// Checks the limits first, then the areas, then each patch against its area, because each step
// indexes with values that the one before has bounded. Without checkValues the page size and the
// colours are left out.
bool CIODataFile::IsConsistentChart(const tChartDefinitionDataSheets& chart, bool checkValues) const
{
    if (chart.SheetCount < 1 || chart.SheetCount > IMPORT_SHEET_MAX || !chart.Sheets
        || chart.ChartPatchCount > IMPORT_PATCH_MAX) {
        return false;
    }
    const CResourceData& resources = Resources();
    qint64 total = 0;
    int colorSpace = -1;
    for (unsigned s = 0; s < chart.SheetCount; ++s) {
        const tChartDefinitionData& sheet = chart.Sheets[s];
        if (sheet.PatchCount > IMPORT_PATCH_MAX || sheet.AreaCount > unsigned(CHART_AREA_MAX)
            || sheet.ClipAreaCount > unsigned(CHART_CLIP_AREA_MAX)
            || (sheet.PatchCount > 0 && !sheet.PatchColors) || (checkValues && (sheet.Width <= 0 || sheet.Height <= 0))) {
            return false;
        }
        qint64 areaSum = 0;
        for (unsigned a = 0; a < sheet.AreaCount; ++a) {
            const tChartDefinitionData::tAreaLayout& layout = sheet.AreaLayout[a];
            if (layout.RowCount < 1 || layout.ColumnCount < 1 || layout.PatchCount < 0
                || qint64(layout.PatchCount) > qint64(layout.RowCount) * layout.ColumnCount) {
                return false;
            }
            areaSum += layout.PatchCount;
        }
        if (areaSum != sheet.PatchCount) {
            return false;
        }
        for (unsigned p = 0; p < sheet.PatchCount; ++p) {
            const tChartDefinitionData::PatchColor& patch = sheet.PatchColors[p];
            // Unlike HasSharedCell this does not skip holes: area -1 is refused, so a finished
            // sheet may not contain them.
            if (patch.Area < 0 || unsigned(patch.Area) >= sheet.AreaCount) {
                return false;
            }
            const tChartDefinitionData::tAreaLayout& layout = sheet.AreaLayout[patch.Area];
            if (patch.Row < 0 || patch.Row >= layout.RowCount || patch.Column < 0
                || patch.Column >= layout.ColumnCount) {
                return false;
            }
            if (!checkValues) {
                continue;
            }
            // The first patch of the chart sets the colour space that the patches of all its
            // sheets must share.
            if (colorSpace < 0) {
                colorSpace = patch.ColorSpace;
            }
            if (patch.ColorSpace != colorSpace || colorSpace < ColorSpaceRGB || colorSpace > ColorSpace8Colors) {
                return false;
            }
            // The colour space number plus 2 is its channel count: 1 + 2 for RGB, 2 + 2 for CMYK.
            for (int c = 0; c < colorSpace + 2; ++c) {
                const float value = patch.ColorValue[c];
                // A NaN fails both comparisons and is refused with the values out of range.
                if (!(value >= resources.GetColorSpaceMin(unsigned(colorSpace))
                      && value <= resources.GetColorSpaceMax(unsigned(colorSpace)))) {
                    return false;
                }
            }
        }
        if (HasSharedCell(sheet.PatchColors, int(sheet.PatchCount))) {
            return false;
        }
        total += sheet.PatchCount;
    }
    return total == chart.ChartPatchCount;
}
