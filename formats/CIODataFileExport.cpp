// CIODataFile: the measurement export's dispatch, field lists, row sources in
// layout and patch-ID order, area numbers and the formatting of one row.
#include "CIODataFile.h"

#include <QHash>
#include <QtAlgorithms>

#include <algorithm>
#include <array>
#include <set>
#include <utility>

#include "CModel.h"
#include "ExportFile.h"
#include "ExportRows.h"
#include "NumberFormat.h"
#include "RecordHelpers.h"

namespace {

using Cell = std::array<int, 3>; // area, row, column

// Decided from the patch's own ColorSpace, not once for the chart, so a patch whose space lies
// outside this range gives a row without colour value fields.
bool PatchColorOn(const tMeasureConditionSetting& setting, int colorSpace)
{
    return setting.PatchColorEnable != 0 && colorSpace >= ColorSpaceRGB && colorSpace <= ColorSpace8Colors;
}

void AppendCodePoint(std::string& out, int code)
{
    // Control characters would break up a text row, half of a surrogate pair has no UTF-8 form by
    // itself, and QChar holds only 16 bits. Each of these becomes a single '?' instead.
    if (code < 0x20 || code > 0xFFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        out += '?';
        return;
    }
    const QString text { QChar(char16_t(code)) };
    AppendUtf8(out, text);
}

// Column 0 to 25: "A" to "Z"; from 26 on two letters, (column / 26) counted
// from "A" as 1, then "A" + column % 26.
void AppendColumnLetters(std::string& out, int column)
{
    if (column >= 0 && column <= 25) {
        out += char('A' + column);
    } else if (column > 25) {
        // Column 26 gives 64 + 1 = 'A' and then 'A', so "AA"; column 701 gives 64 + 26 = 'Z' and
        // 'Z', so "ZZ". The first character simply goes on counting through the code points for
        // larger columns, which is why it passes through AppendCodePoint and not through a plain
        // char.
        AppendCodePoint(out, 64 + column / 26);
        out += char('A' + column % 26);
    } else {
        // A negative column still puts one character in the place of the letters, so the location
        // keeps its three parts.
        out += '?';
    }
}

// The first element of each run of equal cells, in cell order.
template<typename Index>
std::vector<std::pair<Cell, Index>> FirstPerCell(std::vector<std::pair<Cell, Index>> cells)
{
    // The sort has to be stable: equal cells then stay in the order they were listed, and the one
    // that survives below is the earliest. With a plain sort the survivor among duplicates would
    // be arbitrary.
    std::stable_sort(cells.begin(), cells.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // Removing neighbours is enough because equal cells are adjacent after the sort. The result is
    // strictly ascending, which both the merge and the binary search in CreateRowSources depend
    // on.
    cells.erase(std::unique(cells.begin(), cells.end(),
                            [](const auto& a, const auto& b) { return a.first == b.first; }),
                cells.end());
    return cells;
}

bool InsideLayout(const tChartDefinitionData& sheet, int area, int row, int column)
{
    // The count is capped at CHART_AREA_MAX and the area is tested first in the chain below, so
    // AreaLayout is indexed only with an area that passed both limits.
    const int areas = int(qMin(sheet.AreaCount, unsigned(CHART_AREA_MAX)));
    return area >= 0 && area < areas && row >= 0 && row < sheet.AreaLayout[area].RowCount && column >= 0
        && column < sheet.AreaLayout[area].ColumnCount;
}

// The area number of a key: its first position in the list, from 1.
class CAreaNumbers
{
public:
    explicit CAreaNumbers(const QStringList& list)
    {
        // Walking backwards makes the earliest position win, since insert replaces the value of a
        // key already present. For "0-0", "0-1", "0-0" the inserted numbers are 3, 2 and 1,
        // leaving "0-0" as 1 and "0-1" as 2. That agrees with the indexOf lookup in
        // CreateMeasurementData.
        for (int i = list.size() - 1; i >= 0; --i) {
            m_numbers.insert(list.at(i), i + 1);
        }
    }
    // Takes the page and the area counted from 0, as they stand in the keys. The answer is 0 when
    // the list is empty or lacks the key, so 0 never denotes a listed area.
    int Of(int pageIndex, int area)
    {
        if (m_numbers.isEmpty()) {
            return 0;
        }
        // Neighbouring rows often share an area, so the last answer is kept and the key string is
        // built only when page or area changes. The starting page of -1 matches no real page
        // index, which forces a lookup on the first call.
        if (pageIndex != m_lastPage || area != m_lastArea) {
            m_lastPage = pageIndex;
            m_lastArea = area;
            m_last = m_numbers.value(QStringLiteral("%1-%2").arg(pageIndex).arg(area), 0);
        }
        return m_last;
    }

private:
    QHash<QString, int> m_numbers;
    int m_lastPage = -1;
    int m_lastArea = -1;
    int m_last = 0;
};

bool SheetUsable(const tMeasurementData& sheet, const tChartDefinitionDataSheets& chart)
{
    // Page counts from 1 while the chart's sheets are indexed from 0, hence the Page - 1. The
    // range test must stay ahead of the indexing. chart.Sheets itself is not tested for null here;
    // CreateRowSources does that before its first call.
    return sheet.Page >= 1 && unsigned(sheet.Page) <= chart.SheetCount && sheet.MeasureData && sheet.PatchCount > 0
        && chart.Sheets[sheet.Page - 1].PatchColors && chart.Sheets[sheet.Page - 1].PatchCount > 0;
}

} // namespace

QStringList CExportRow::ToStringList() const
{
    QStringList list;
    list.reserve(Count());
    for (int i = 0; i < Count(); ++i) {
        // A string_view need not end in a zero byte, so its size is passed on explicitly when the
        // field is decoded as UTF-8.
        const std::string_view field = Field(i);
        list << QString::fromUtf8(field.data(), int(field.size()));
    }
    return list;
}

FuncRetCode CIODataFile::OutputMeasurement(const QString& path, MeasureFileFormatIndex format,
                                           const QString& createTime, const tMeasureConditionSetting& setting,
                                           const QVector<MeasureConditionIndex>& conditions,
                                           const tMeasurementDataSheets& measurement,
                                           const tChartDefinitionDataSheets& chart)
{
    // Formats 0 to 4 in layout order, 5 to 9 the same writers in patch-ID order.
    if (int(format) < 0 || int(format) >= MEASFILE_FORMAT_COUNT) {
        // An unknown format writes no file and returns 0, the same value that the row functions
        // return on success.
        return 0;
    }
    // The format number carries two choices. Format 7, for instance, is not below 5, so it takes
    // patch-ID order, and 7 % 5 = 2 picks the same writer as format 2. A new writer would
    // therefore change both the 5 here and the modulus below.
    const PATCH_ORDER order = int(format) < 5 ? PATCH_ORDER_LAYOUT : PATCH_ORDER_ID;
    const QString tab = QStringLiteral("\t");
    switch (int(format) % 5) {
    case MeasureFileFormatCsv:
        return OutputMeasurementFormat(path, QStringLiteral(","), createTime, setting, conditions, measurement,
                                       chart, order);
    case MeasureFileFormatTxt:
        return OutputMeasurementFormat(path, tab, createTime, setting, conditions, measurement, chart, order);
    case MeasureFileFormatCgatsXml:
        return OutputMeasurementXmlcgats(path, createTime, setting, conditions, measurement, chart, order);
    case MeasureFileFormatCgatsTxt:
        return OutputMeasurementFormatcgats(path, tab, createTime, setting, conditions, measurement, chart, order);
    default:
        return OutputMeasurementXmlCxF3(path, createTime, setting, conditions, measurement, chart, order);
    }
}

QString CIODataFile::LastFileError()
{
    // The error text belongs to the class and not to one file object, so it can be asked for here
    // without access to the object the export used.
    return CExportFile::LastError();
}

// Builds the headings in the order in which FormatMeasurementRow writes its values, so a change to
// a group or its position has to be made in both. Style 0 matches rows without a sample location
// (five leading fields); the other styles match rows with one (two leading fields).
QStringList CIODataFile::CreateMeasurementField(int style, const tMeasureConditionSetting& setting,
                                                unsigned colorSpace)
{
    QStringList fields;
    if (style == 0) {
        fields << QStringLiteral("ID") << QStringLiteral("sheet") << QStringLiteral("area")
               << QStringLiteral("colomn") << QStringLiteral("row");
    } else {
        fields << QStringLiteral("SAMPLE_ID") << QStringLiteral("SAMPLE_LOC");
    }
    if (setting.PatchColorEnable != 0) {
        if (colorSpace == ColorSpaceRGB) {
            fields << QStringLiteral("RGB_R") << QStringLiteral("RGB_G") << QStringLiteral("RGB_B");
        } else if (colorSpace == ColorSpaceCMYK) {
            fields << QStringLiteral("CMYK_C") << QStringLiteral("CMYK_M") << QStringLiteral("CMYK_Y")
                   << QStringLiteral("CMYK_K");
        } else if (colorSpace >= ColorSpace5Colors && colorSpace <= ColorSpace8Colors) {
            // The number of channels is the colour space value plus 2, the same sum that
            // FormatMeasurementRow uses for the values. A value of 3 gives 5 channels, named PC5_1
            // to PC5_5.
            const unsigned channels = colorSpace + 2;
            for (unsigned k = 1; k <= channels; ++k) {
                fields << QStringLiteral("PC%1_%2").arg(channels).arg(k);
            }
        }
    }
    if (setting.DensityEnable != 0) {
        fields << QStringLiteral("D_RED") << QStringLiteral("D_GREEN") << QStringLiteral("D_BLUE")
               << QStringLiteral("D_VIS");
    }
    // ColorValueEnable is a master switch: with it off, the three flags inside have no effect.
    // When Lab and LCh are both on, LAB_L is listed twice, once for each group, so columns are
    // told apart by position and not by name alone.
    if (setting.ColorValueEnable != 0) {
        if (setting.LabEnable != 0) {
            fields << QStringLiteral("LAB_L") << QStringLiteral("LAB_A") << QStringLiteral("LAB_B");
        }
        if (setting.LChEnable != 0) {
            fields << QStringLiteral("LAB_L") << QStringLiteral("LAB_C") << QStringLiteral("LAB_H");
        }
        if (setting.XYZEnable != 0) {
            fields << QStringLiteral("XYZ_X") << QStringLiteral("XYZ_Y") << QStringLiteral("XYZ_Z");
        }
    }
    if (setting.SpectralEnable != 0) {
        const QString prefix = style == 2 ? QStringLiteral("nm") : QStringLiteral("SPECTRAL_NM");
        // From 380 to 730 in steps of 10 makes 36 headings. The rows write MEASURE_SPECTRUM_COUNT
        // values, so the two counts must agree for headings and values to line up.
        for (int nm = 380; nm <= 730; nm += 10) {
            fields << prefix + QString::number(nm);
        }
    }
    return fields;
}

QStringList CIODataFile::CreateAreaNo(const tMeasurementDataSheets& measurement,
                                      const tChartDefinitionDataSheets* chart)
{
    // Numbered as the chart counts: page by page, area by area.  A text sort
    // would put area 10 between 1 and 2 and page 11 between 1 and 2.
    std::set<std::pair<int, int>> pageAreas;
    for (unsigned s = 0; measurement.Sheets && s < measurement.SheetCount; ++s) {
        const tMeasurementData& sheet = measurement.Sheets[s];
        // Without a chart there is no upper limit on the page; with one, sheets beyond its last
        // page are left out, as they get no rows either.
        if (sheet.Page < 1 || !sheet.MeasureData || (chart && unsigned(sheet.Page) > chart->SheetCount)) {
            continue;
        }
        int lastArea = 0;
        for (int i = 0; i < sheet.PatchCount; ++i) {
            const int area = sheet.MeasureData[i].Area;
            // Skips repeats within a run of one area before they reach the set. The test of i is
            // needed because lastArea starts at 0, which is also a real area: without it, a first
            // record in area 0 would be passed over.
            if (i > 0 && area == lastArea) {
                continue;
            }
            lastArea = area;
            // Every record counts here, measured or not, so an area still waiting to be measured
            // already takes up its number. Areas 0 and 1 on page 1 and area 0 on page 2 give
            // "0-0", "0-1" and "1-0", numbered 1, 2 and 3 by position.
            pageAreas.insert({ sheet.Page - 1, area });
        }
    }
    QStringList keys;
    keys.reserve(int(pageAreas.size()));
    for (const auto& [page, area] : pageAreas) {
        keys << QStringLiteral("%1-%2").arg(page).arg(area);
    }
    return keys;
}

unsigned CIODataFile::GetMeasuredPatchCount(const tMeasurementDataSheets& measurement)
{
    unsigned total = 0;
    for (unsigned s = 0; measurement.Sheets && s < measurement.SheetCount; ++s) {
        // A negative count is raised to 0 before the cast; as an unsigned value, -1 would wrap
        // round and spoil the total.
        total += unsigned(qMax(0, measurement.Sheets[s].MeasuredCount));
    }
    return total;
}

// The first patch of the first sheet answers for the whole chart; later patches are not looked at.
// An empty chart gives ColorSpaceNone, and a negative value is raised to 0 before it becomes
// unsigned.
unsigned CIODataFile::ChartColorSpace(const tChartDefinitionDataSheets& chart)
{
    if (!chart.Sheets || chart.SheetCount == 0 || !chart.Sheets[0].PatchColors || chart.Sheets[0].PatchCount == 0) {
        return ColorSpaceNone;
    }
    return unsigned(qMax(0, chart.Sheets[0].PatchColors[0].ColorSpace));
}

bool CIODataFile::LessThanPatchID(const tChartDefinitionData::PatchColor& a, const tChartDefinitionData::PatchColor& b)
{
    return a.ID < b.ID;
}

bool CIODataFile::LessThanPatchIDAndPageNo(const QPair<unsigned int, tChartDefinitionData::PatchColor>& a,
                                           const QPair<unsigned int, tChartDefinitionData::PatchColor>& b)
{
    // Only the IDs are compared. The sheet index in first takes no part, so patches with equal IDs
    // on different sheets count as equal and the sort decides their order.
    return a.second.ID < b.second.ID;
}

// Qt's quicksort is what the patch-ID order has always followed: it decides
// where patches with equal IDs end up.
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED

QVector<tChartDefinitionData::PatchColor> CIODataFile::CreateSortPatchColor(const tChartDefinitionData& sheet)
{
    // The patches are copied, so sorting leaves the chart in its own order. A sheet without
    // patches gives an empty list.
    QVector<tChartDefinitionData::PatchColor> patches;
    if (sheet.PatchColors) {
        patches.reserve(int(sheet.PatchCount));
        for (unsigned p = 0; p < sheet.PatchCount; ++p) {
            patches << sheet.PatchColors[p];
        }
    }
    qSort(patches.begin(), patches.end(), LessThanPatchID);
    return patches;
}

QVector<QPair<unsigned int, tChartDefinitionData::PatchColor>>
CIODataFile::CreateSortPatchColor(const tChartDefinitionDataSheets& chart)
{
    QVector<QPair<unsigned int, tChartDefinitionData::PatchColor>> patches;
    for (unsigned s = 0; chart.Sheets && s < chart.SheetCount; ++s) {
        const tChartDefinitionData& sheet = chart.Sheets[s];
        for (unsigned p = 0; sheet.PatchColors && p < sheet.PatchCount; ++p) {
            // The number paired with each patch is the sheet's index in the chart, counted from 0.
            patches << qMakePair(s, sheet.PatchColors[p]);
        }
    }
    qSort(patches.begin(), patches.end(), LessThanPatchIDAndPageNo);
    return patches;
}

// Pairs each measured record with its chart patch. The results hold pointers into measurement and
// chart and copy neither, so both must stay alive and unchanged for as long as the rows are in
// use.
QVector<tExportRowSource> CIODataFile::CreateRowSources(const tMeasurementDataSheets& measurement,
                                                        const tChartDefinitionDataSheets& chart, PATCH_ORDER order,
                                                        const QStringList& areaList)
{
    QVector<tExportRowSource> sources;
    if (!measurement.Sheets || !chart.Sheets) {
        return sources;
    }
    CAreaNumbers areaNumbers(areaList);
    // Layout order follows the measured sheets as they are listed, and within a sheet goes by
    // area, then row, then column. Patches and records are each sorted by cell and then merged in
    // one pass.
    if (order == PATCH_ORDER_LAYOUT) {
        for (unsigned s = 0; s < measurement.SheetCount; ++s) {
            const tMeasurementData& sheet = measurement.Sheets[s];
            // A sheet whose page names no sheet of the chart has no rows.
            if (!SheetUsable(sheet, chart)) {
                continue;
            }
            const int page = sheet.Page - 1;
            const tChartDefinitionData& chartSheet = chart.Sheets[page];
            std::vector<std::pair<Cell, unsigned>> patches;
            patches.reserve(chartSheet.PatchCount);
            for (unsigned p = 0; p < chartSheet.PatchCount; ++p) {
                const tChartDefinitionData::PatchColor& patch = chartSheet.PatchColors[p];
                if (InsideLayout(chartSheet, patch.Area, patch.Row, patch.Column)) {
                    patches.push_back({ Cell { patch.Area, patch.Row, patch.Column }, p });
                }
            }
            std::vector<std::pair<Cell, int>> records;
            records.reserve(std::size_t(sheet.PatchCount));
            for (int i = 0; i < sheet.PatchCount; ++i) {
                const tMeasurementData::tMeasureData& record = sheet.MeasureData[i];
                if (InsideLayout(chartSheet, record.Area, record.Row, record.Column)) {
                    records.push_back({ Cell { record.Area, record.Row, record.Column }, i });
                }
            }
            // Where several patches or records share a cell, only the earliest of each takes part,
            // so a sheet gives at most one row per cell.
            const auto firstPatches = FirstPerCell(std::move(patches));
            const auto firstRecords = FirstPerCell(std::move(records));
            auto r = firstRecords.begin();
            for (const auto& [cell, p] : firstPatches) {
                // The record position only moves forward, which works because both lists ascend.
                // With patches at columns 0 and 2 and records at columns 1 and 2 of one row,
                // column 0 finds column 1 and is skipped; for column 2 the position moves on by
                // one and matches.
                while (r != firstRecords.end() && r->first < cell) {
                    ++r;
                }
                if (r == firstRecords.end()) {
                    // The remaining patches lie in still higher cells, so none of them can match
                    // once the records have run out.
                    break;
                }
                if (r->first != cell) {
                    continue;
                }
                const tMeasurementData::tMeasureData& record = sheet.MeasureData[r->second];
                // Tested after duplicates are dropped, so the earliest record of a cell decides:
                // if it is unmeasured, the cell gives no row, whatever a later record there holds.
                if (IsPatchMeasured(record.PreRadFactor.Value)) {
                    sources.push_back({ page, areaNumbers.Of(page, record.Area), &record, &chartSheet.PatchColors[p] });
                }
            }
        }
        return sources;
    }
    if (order != PATCH_ORDER_ID) {
        return sources;
    }
    // Patch-ID order: every chart patch, by ID, looked up on the measured
    // sheets of its page by its position.
    QVector<QPair<unsigned, const tChartDefinitionData::PatchColor*>> sorted;
    for (unsigned s = 0; s < chart.SheetCount; ++s) {
        const tChartDefinitionData& sheet = chart.Sheets[s];
        for (unsigned p = 0; sheet.PatchColors && p < sheet.PatchCount; ++p) {
            sorted << qMakePair(s, &sheet.PatchColors[p]);
        }
    }
    // The starting order and the comparison are those of the chart-wide CreateSortPatchColor, so
    // patches with equal IDs come out in the same order in both. Pointers are sorted here to avoid
    // moving whole patches.
    qSort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.second->ID < b.second->ID; });

    // sheetsOfPage is indexed by chart page and lists the measured sheets of that page;
    // recordIndex is indexed by measured sheet. A sheet that is not usable appears on no page, so
    // its empty index is never searched.
    std::vector<std::vector<unsigned>> sheetsOfPage(chart.SheetCount);
    std::vector<std::vector<std::pair<Cell, int>>> recordIndex(measurement.SheetCount);
    for (unsigned s = 0; s < measurement.SheetCount; ++s) {
        const tMeasurementData& sheet = measurement.Sheets[s];
        if (!SheetUsable(sheet, chart)) {
            continue;
        }
        sheetsOfPage[std::size_t(sheet.Page - 1)].push_back(s);
        std::vector<std::pair<Cell, int>> records;
        records.reserve(std::size_t(sheet.PatchCount));
        for (int i = 0; i < sheet.PatchCount; ++i) {
            const tMeasurementData::tMeasureData& record = sheet.MeasureData[i];
            records.push_back({ Cell { record.Area, record.Row, record.Column }, i });
        }
        recordIndex[s] = FirstPerCell(std::move(records));
    }
    sources.reserve(sorted.size());
    for (const auto& [page, patch] : sorted) {
        const Cell cell { patch->Area, patch->Row, patch->Column };
        // A page measured on several sheets gives a patch one row for each sheet that holds a
        // measured record at its cell, in the order of the sheets. A page that was not measured
        // has an empty list and gives none.
        for (unsigned s : sheetsOfPage[page]) {
            const auto& index = recordIndex[s];
            const auto found = std::lower_bound(index.begin(), index.end(), cell,
                                                [](const auto& entry, const Cell& c) { return entry.first < c; });
            // lower_bound returns the first cell not below the one sought, which may be a higher
            // cell or the end. The end has to be ruled out before the entry is read.
            if (found == index.end() || found->first != cell) {
                continue;
            }
            const tMeasurementData::tMeasureData& record = measurement.Sheets[s].MeasureData[found->second];
            if (IsPatchMeasured(record.PreRadFactor.Value)) {
                sources.push_back({ int(page), areaNumbers.Of(int(page), record.Area), &record, patch });
            }
        }
    }
    return sources;
}

QT_WARNING_POP

FuncRetCode CIODataFile::BeginMeasurementExport(CExportFile& file, tMeasureConditionSetting& working,
                                                QVector<tExportRowSource>& sources, const QString& path,
                                                const tMeasureConditionSetting& setting,
                                                const tMeasurementDataSheets& measurement,
                                                const tChartDefinitionDataSheets& chart, PATCH_ORDER order,
                                                bool sampleLocations)
{
    // The file is opened before any row is prepared, so on failure working and sources are left as
    // the caller passed them.
    const FuncRetCode result = file.Open(path);
    if (FuncFailed(result)) {
        return result;
    }
    working = ExportSetting(setting);
    // The area list is built only for sample locations. Otherwise an empty list goes in, each
    // AreaNumber is 0, and no key strings are made.
    sources = CreateRowSources(measurement, chart, order,
                               sampleLocations ? CreateAreaNo(measurement, &chart) : QStringList());
    return 0;
}

FuncRetCode CIODataFile::WriteTextRows(CExportFile& file, const QVector<tExportRowSource>& sources,
                                       const tMeasureConditionSetting& setting, MeasureConditionIndex condition,
                                       bool sampleLocation, const QString& separator)
{
    // Converted once, ahead of the loop, since the separator is the same for every row.
    const QByteArray sep = separator.toUtf8();
    std::string& out = file.Buffer();
    CExportRow row;
    for (const tExportRowSource& source : sources) {
        // A row is formatted in full before anything is appended, so a failing one adds nothing to
        // the buffer. The file is then cancelled and the remaining sources are not tried.
        const FuncRetCode result = FormatMeasurementRow(row, setting, condition, source, sampleLocation);
        if (FuncFailed(result)) {
            file.Cancel();
            return result;
        }
        row.AppendJoined(out, std::string_view(sep.constData(), std::size_t(sep.size())));
        out += '\n';
        // Called only after the line end, so the buffer never stops in the middle of a row at this
        // point. Nothing here commits the file; on success that is left to the caller.
        file.Flush();
    }
    return 0;
}

tMeasureConditionSetting CIODataFile::ExportSetting(const tMeasureConditionSetting& setting)
{
    tMeasureConditionSetting working = setting;
    // SetPaperWhiteBase is reached only when density and white base are both 1 and a model exists.
    // It is given the copy, so the caller's setting stays unchanged. If there is no model or the
    // call returns false, the white base is switched off and the export goes on without it.
    if (working.DensityEnable == 1 && working.DensityWhiteBase == 1 && !(m_model && m_model->SetPaperWhiteBase(&working))) {
        working.DensityWhiteBase = 0;
    }
    return working;
}

FuncRetCode CIODataFile::FormatMeasurementRow(CExportRow& row, const tMeasureConditionSetting& setting,
                                              MeasureConditionIndex condition, const tExportRowSource& source,
                                              bool sampleLocation)
{
    row.Clear();
    std::string& text = row.Text();
    // Both pointers are followed without a test, so a source must have its patch and record set,
    // as those from CreateRowSources do.
    const tChartDefinitionData::PatchColor& patch = *source.Patch;
    const tMeasurementData::tMeasureData& record = *source.Record;
    AppendInteger(text, patch.ID);
    row.EndField();
    if (sampleLocation) {
        // The three parts form one field with nothing between them: area number 2, column 27 and
        // row 4 give "2AB5".
        AppendInteger(text, source.AreaNumber);
        AppendColumnLetters(text, record.Column);
        AppendInteger(text, (long long)record.Row + 1);
        row.EndField();
    } else {
        // The order is page, area, column, row, to match the headings. All four count from 0
        // inside and from 1 in the file. They are widened to long long first so that adding 1
        // cannot overflow an int.
        for (long long value : { (long long)source.PageIndex, (long long)record.Area, (long long)record.Column,
                                 (long long)record.Row }) {
            AppendInteger(text, value + 1);
            row.EndField();
        }
    }
    if (PatchColorOn(setting, patch.ColorSpace)) {
        for (int i = 0; i < patch.ColorSpace + 2; ++i) {
            AppendFixed(text, patch.ColorValue[i], 2);
            row.EndField();
        }
    }
    tMeasurementValue value;
    // By now the ID, the position and any colour values are already in the row, so a failure from
    // here on leaves it partly filled. Callers have to look at the result before using it.
    if (!m_model) {
        return CModel::ErrorPatchResult;
    }
    // One call fills all the value groups for this condition; the flags below only choose which of
    // them are written.
    const FuncRetCode result = m_model->CalculateMeasureData(&value, record.PreRadFactor.Value, &setting, condition);
    if (FuncFailed(result)) {
        return result;
    }
    // Each value is closed as a field of its own. Density is written with 3 decimals, Lab, LCh and
    // XYZ with 2, and the spectrum with 7.
    auto append = [&](const float* values, int count, int decimals) {
        for (int i = 0; i < count; ++i) {
            AppendFixed(text, values[i], decimals);
            row.EndField();
        }
    };
    if (setting.DensityEnable != 0) {
        append(value.Density, 4, 3);
    }
    if (setting.ColorValueEnable != 0) {
        if (setting.LabEnable != 0) {
            append(value.Lab, 3, 2);
        }
        if (setting.LChEnable != 0) {
            append(value.LCh, 3, 2);
        }
        if (setting.XYZEnable != 0) {
            append(value.XYZ, 3, 2);
        }
    }
    if (setting.SpectralEnable != 0) {
        append(value.Spectrum, MEASURE_SPECTRUM_COUNT, 7);
    }
    return 0;
}

FuncRetCode CIODataFile::CreateMeasurementData(QStringList& row, const tMeasureConditionSetting& setting,
                                               MeasureConditionIndex condition, int pageIndex,
                                               const tMeasurementData::tMeasureData& measured,
                                               const tChartDefinitionData::PatchColor& patch,
                                               const QStringList& areaList)
{
    tExportRowSource source;
    source.PageIndex = pageIndex;
    // indexOf gives -1 for a key that is not listed, so adding 1 yields 0, the same answer as
    // CAreaNumbers gives.
    source.AreaNumber = areaList.indexOf(QStringLiteral("%1-%2").arg(pageIndex).arg(measured.Area)) + 1;
    source.Record = &measured;
    source.Patch = &patch;
    CExportRow formatted;
    const FuncRetCode result = FormatMeasurementRow(formatted, setting, condition, source, !areaList.isEmpty());
    // The row is replaced even when formatting failed and then holds only the fields written up to
    // that point.
    row = formatted.ToStringList();
    return result;
}

namespace {

FuncRetCode AppendRows(CIODataFile& files, QList<QStringList>& rows, const tMeasureConditionSetting& setting,
                       MeasureConditionIndex condition, const QVector<tExportRowSource>& sources, bool sampleLocation)
{
    CExportRow row;
    for (const tExportRowSource& source : sources) {
        const FuncRetCode result = files.FormatMeasurementRow(row, setting, condition, source, sampleLocation);
        if (FuncFailed(result)) {
            return result;
        }
        // Rows are added behind those already in the list, so calls for several conditions can
        // collect into one list. After a failure the rows added so far remain.
        rows << row.ToStringList();
    }
    return 0;
}

} // namespace

FuncRetCode CIODataFile::CreateMeasurementDataRaster(QList<QStringList>& rows, const tMeasureConditionSetting& setting,
                                                     MeasureConditionIndex condition,
                                                     const tMeasurementDataSheets& measurement,
                                                     const tChartDefinitionDataSheets& chart,
                                                     const QStringList& areaList)
{
    // The area list does two jobs: it supplies the area numbers, and by being non-empty it selects
    // the sample location form. An empty list gives separate page, area, column and row fields.
    return AppendRows(*this, rows, setting, condition,
                      CreateRowSources(measurement, chart, PATCH_ORDER_LAYOUT, areaList), !areaList.isEmpty());
}

FuncRetCode CIODataFile::CreateMeasurementDataID(QList<QStringList>& rows, const tMeasureConditionSetting& setting,
                                                 MeasureConditionIndex condition,
                                                 const tMeasurementDataSheets& measurement,
                                                 const tChartDefinitionDataSheets& chart, const QStringList& areaList)
{
    // Differs from CreateMeasurementDataRaster only in the order of the rows; the fields of a
    // given patch and record are the same.
    return AppendRows(*this, rows, setting, condition, CreateRowSources(measurement, chart, PATCH_ORDER_ID, areaList),
                      !areaList.isEmpty());
}
