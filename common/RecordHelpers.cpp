/*
 * Works on chart and measurement records without keeping state between calls: it finds patches by
 * position, numbers them in reading order, tests where patch areas lie on a page and builds the
 * data of a page's QR code. The geometry tests share ExtentOf, which reduces an area to one
 * rectangle. RenumberedID rests on AreaReadingOrder, which asks SearchPatchAreaLeftTop for each
 * area's place. The ID counter belongs to the caller, who passes it to GetMaxID and SetMaxID.
 * Smaller helpers fill and copy arrays and filter text.
 */
#include "RecordHelpers.h"

#include <QHash>
#include <QSet>
#include <QVector>
#include <QRegularExpression>

#include <algorithm>
#include <cstring>
#include <tuple>

namespace {

constexpr unsigned kDefaultCisImageDpi = 150;
constexpr int RIGHT_MARGIN = 400;   // 4 mm
constexpr int BOTTOM_MARGIN = 3300; // 33 mm

template <typename T>
void Fill(T* dst, unsigned n, T v)
{
    for (unsigned i = 0; i < n; ++i)
        dst[i] = v;
}

template <typename T>
void Copy(T* dst, unsigned n, const T* src)
{
    for (unsigned i = 0; i < n; ++i)
        dst[i] = src[i];
}

// Areas 0 .. count - 1 in reading order.
QList<int> AreaReadingOrder(const tChartDefinitionData& sheet)
{
    QList<int> order;
    // The cut to CHART_AREA_MAX keeps the slot numbers inside the sheet's area arrays, whatever
    // count the record holds.
    const int count = static_cast<int>(std::min<unsigned>(sheet.AreaCount, CHART_AREA_MAX));
    for (int i = 0; i < count; ++i) {
        // An insertion sort: the search gives the place of the first listed area that reads after
        // area i, or -1 when i belongs at the end. Areas with the same corner keep their slot
        // order.
        const int place = SearchPatchAreaLeftTop(sheet.AreaCoordinate, &order, i);
        if (place < 0)
            order.append(i);
        else
            order.insert(place, i);
    }
    return order;
}

// Where an area's patches lie, from its first patch to its last, whichever
// way its sizes and steps run; in 64 bits, so that a stale slot cannot
// overflow into a pass.
struct AreaExtent
{
    qint64 Left, Top, Right, Bottom;
};

AreaExtent ExtentOf(const tChartDefinitionData::tAreaCoordinate& area, const tChartDefinitionData::tAreaLayout& layout)
{
    // The gap fields are steps from one patch's edge to the next patch's same edge, not the space
    // between patches. With left 1000, patch width 800, step 900 and 3 columns, the last patch
    // starts at 1000 + 2 * 900 = 2800 and the area ends at 3600.
    const qint64 lastLeft = qint64(area.LeftTopX) + (qint64(layout.ColumnCount) - 1) * area.PatchWidthGap;
    const qint64 lastTop = qint64(area.LeftTopY) + (qint64(layout.RowCount) - 1) * area.PatchHeightGap;
    const std::initializer_list<qint64> xs { qint64(area.LeftTopX), qint64(area.LeftTopX) + area.PatchWidth, lastLeft,
                                             lastLeft + area.PatchWidth };
    const std::initializer_list<qint64> ys { qint64(area.LeftTopY), qint64(area.LeftTopY) + area.PatchHeight, lastTop,
                                             lastTop + area.PatchHeight };
    return { std::min(xs), std::min(ys), std::max(xs), std::max(ys) };
}

// True when `within` holds for every used area slot (one with patches) of
// every sheet, given the sheet and the area's extent.
template <typename Within>
bool EveryAreaWithin(const tChartDefinitionDataSheets& sheets, Within within)
{
    for (unsigned s = 0; sheets.Sheets && s < sheets.SheetCount; ++s) {
        const tChartDefinitionData& sheet = sheets.Sheets[s];
        // Goes through all slots instead of stopping at AreaCount; a slot counts as used by its
        // PatchCount alone. Without sheets or used slots the answer is true.
        for (int a = 0; a < CHART_AREA_MAX; ++a) {
            if (sheet.AreaLayout[a].PatchCount > 0
                && !within(sheet, ExtentOf(sheet.AreaCoordinate[a], sheet.AreaLayout[a])))
                return false;
        }
    }
    return true;
}

} // namespace

tVR8_BarcodeData CreateBarcodeData(const tChartDefinitionDataSheets& sheets, int sheet)
{
    tVR8_BarcodeData data;
    // The zeros pad a short ChartId and are also the result for a sheet index out of range.
    // IsBarcodeDataValid refuses that result, as its SheetCount is below 1.
    std::memset(&data, 0, sizeof data);
    if (!sheets.Sheets || sheet < 0 || static_cast<unsigned>(sheet) >= sheets.SheetCount)
        return data;
    const QByteArray name = sheets.ChartName.toUpper().toLocal8Bit();
    // The name is cut by bytes, not characters, and one that fills ChartId has no terminating
    // zero, so readers must go by the field's size.
    std::memcpy(data.ChartId, name.constData(), std::min<size_t>(sizeof data.ChartId, static_cast<size_t>(name.size())));
    const tChartDefinitionData& page = sheets.Sheets[sheet];
    data.SheetCount = static_cast<int32_t>(sheets.SheetCount);
    data.SheetNumber = sheet + 1;
    data.PatchCount = static_cast<int32_t>(page.PatchCount);
    const unsigned areas = std::min<unsigned>(page.AreaCount, VR8_BARCODE_AREA_MAX);
    data.AreaCount = static_cast<int32_t>(areas);
    for (unsigned i = 0; i < areas; ++i) {
        data.AreaLayout[i].RowCount = page.AreaLayout[i].RowCount;
        data.AreaLayout[i].ColumnCount = page.AreaLayout[i].ColumnCount;
        data.AreaLayout[i].PatchCount = page.AreaLayout[i].PatchCount;
    }
    return data;
}

bool IsBarcodeDataValid(const tVR8_BarcodeData& data)
{
    return data.AreaCount >= 0 && data.AreaCount <= VR8_BARCODE_AREA_MAX && data.SheetCount >= 1
        && data.SheetNumber >= 1 && data.SheetNumber <= data.SheetCount && data.PatchCount >= 0;
}

bool GetPatchColorData(tChartDefinitionData::PatchColor& out, const tChartDefinitionData::PatchColor* patches,
                       unsigned count, unsigned area, unsigned row, unsigned column)
{
    // A linear search in which the first patch at the position wins. Without a match, or with a
    // null array, out keeps what it held, so callers must look at the return value.
    for (unsigned i = 0; patches && i < count; ++i) {
        const auto& patch = patches[i];
        if (static_cast<unsigned>(patch.Area) == area && static_cast<unsigned>(patch.Row) == row
            && static_cast<unsigned>(patch.Column) == column) {
            out = patch;
            return true;
        }
    }
    return false;
}

bool GetPatchMeasureData(tMeasurementData::tMeasureData& out, const tMeasurementData::tMeasureData* points,
                         unsigned count, unsigned area, unsigned row, unsigned column)
{
    for (unsigned i = 0; points && i < count; ++i) {
        const auto& point = points[i];
        if (static_cast<unsigned>(point.Area) == area && static_cast<unsigned>(point.Row) == row
            && static_cast<unsigned>(point.Column) == column) {
            out = point;
            return true;
        }
    }
    return false;
}

bool EqualPatchPosition(const tChartDefinitionData::PatchColor& patch, const tMeasurementData::tMeasureData& point)
{
    return patch.Area == point.Area && patch.Row == point.Row && patch.Column == point.Column;
}

bool EqualPatchPosition(const QPair<unsigned, tChartDefinitionData::PatchColor>& a,
                        const QPair<unsigned, tMeasurementData::tMeasureData>& b)
{
    return a.first == b.first && EqualPatchPosition(a.second, b.second);
}

// Finds the measured sheet for a page counted from 0, while the Page field counts from 1 and 0
// means unnumbered. The pointer leads into measure's own array and is valid only as long as that
// is.
const tMeasurementData* MeasureSheetOfPage(const tMeasurementDataSheets& measure, unsigned page)
{
    if (!measure.Sheets) {
        return nullptr;
    }
    for (unsigned i = 0; i < measure.SheetCount; ++i) {
        if (measure.Sheets[i].Page > 0 && unsigned(measure.Sheets[i].Page) == page + 1) {
            return &measure.Sheets[i];
        }
    }
    // An unnumbered sheet is taken by its position, but only after no sheet carries the number.
    // For page 1, Page values {0, 0} give the second sheet, {2, 0} the first, and {3, 1} none, as
    // the second is numbered for another page.
    if (page < measure.SheetCount && measure.Sheets[page].Page == 0) {
        return &measure.Sheets[page];
    }
    return nullptr;
}

// Hands out the next ID and moves the counter on, starting again at 1 after the limit: with limit
// 999 and next 999 it returns 999 and leaves 1. After such a restart, IDs can repeat.
int GetMaxID(int& next, int limit)
{
    const int id = next;
    next = (limit != NO_ID_LIMIT && next >= limit) ? 1 : next + 1;
    return id;
}

// Moves the counter past an ID that is already in use; IDs below the counter change nothing. With
// next 5 and limit 10, ID 9 gives 10, ID 10 gives 1, and ID 3 leaves 5.
void SetMaxID(int& next, int id, int limit)
{
    if (id < next)
        return;
    next = (limit != NO_ID_LIMIT && id >= limit) ? 1 : id + 1;
}

int SearchPatchAreaLeftTop(const tChartDefinitionData::tAreaCoordinate* areas, const QList<int>* order, int index)
{
    if (!order || order->isEmpty())
        return -1;
    const auto& area = areas[index];
    for (int place = 0; place < order->size(); ++place) {
        const auto& other = areas[order->at(place)];
        // Top edges are compared exactly, so an area even one unit higher reads before its
        // neighbour to the left.
        if (other.LeftTopY > area.LeftTopY || (other.LeftTopY == area.LeftTopY && other.LeftTopX > area.LeftTopX))
            return place;
    }
    return -1;
}

void RenumberedID(int sheetCount, tChartDefinitionData* sheets)
{
    if (!sheets)
        return;
    // The counter runs on across the sheets: if the first sheet's patches take 1 to 12, the second
    // starts at 13.
    int counter = 0;
    for (int s = 0; s < sheetCount; ++s) {
        tChartDefinitionData& sheet = sheets[s];
        if (!sheet.PatchColors)
            continue;
        const QList<int> order = AreaReadingOrder(sheet);
        QHash<int, int> rank; // area slot -> place in reading order
        for (int place = 0; place < order.size(); ++place)
            rank.insert(order[place], place);

        // The first patch at each position inside its area's grid, walked in
        // reading order.  Working from the patches rather than the grids
        // keeps this bounded by the patch count whatever the grid sizes say.
        struct Entry
        {
            int Rank, Row, Column, Patch;
        };
        QVector<Entry> entries;
        QSet<QPair<int, QPair<int, int>>> seen;
        for (unsigned p = 0; p < sheet.PatchCount; ++p) {
            const auto& patch = sheet.PatchColors[p];
            // This lookup must come before AreaLayout is indexed: only slots in the reading order
            // pass, which keeps patch.Area inside the array. Patches skipped here, outside their
            // grid or at a position already seen keep the ID they had.
            const auto it = rank.constFind(patch.Area);
            if (it == rank.constEnd())
                continue;
            const auto& layout = sheet.AreaLayout[patch.Area];
            if (patch.Row < 0 || patch.Row >= layout.RowCount || patch.Column < 0 || patch.Column >= layout.ColumnCount)
                continue;
            if (!seen.contains({patch.Area, {patch.Row, patch.Column}})) {
                seen.insert({patch.Area, {patch.Row, patch.Column}});
                entries.append({*it, patch.Row, patch.Column, static_cast<int>(p)});
            }
        }
        // No two entries share a position, so the order is unique although std::sort is not
        // stable. Within an area the numbers run along each row: a grid of 2 rows and 3 columns
        // gets 1 2 3, then 4 5 6.
        std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
            return std::tie(a.Rank, a.Row, a.Column) < std::tie(b.Rank, b.Row, b.Column);
        });
        // Patch is the index in PatchColors, so the IDs change while the array keeps its order.
        for (const Entry& entry : entries)
            sheet.PatchColors[entry.Patch].ID = ++counter;
    }
}

// A block counts as unmeasured only if all its PRE_RAD_FACTOR_COUNT values are 0; the caller must
// supply that many.
bool IsPatchMeasured(const float* block)
{
    for (int i = 0; i < PRE_RAD_FACTOR_COUNT; ++i) {
        if (block[i] != 0.0f) // true for NaN as well
            return true;
    }
    return false;
}

// Tests only the right and bottom margins: a sheet of 21000 by 29700 lets areas reach 20600 and
// 26400. IsChartDefinitionOnPage checks all four sides, but against the bare page edge.
bool IsChartDefinitionRange(const tChartDefinitionDataSheets& sheets)
{
    return EveryAreaWithin(sheets, [](const tChartDefinitionData& sheet, const AreaExtent& extent) {
        return extent.Right <= qint64(sheet.Width) - RIGHT_MARGIN
            && extent.Bottom <= qint64(sheet.Height) - BOTTOM_MARGIN;
    });
}

bool IsChartDefinitionOnPage(const tChartDefinitionDataSheets& sheets)
{
    return EveryAreaWithin(sheets, [](const tChartDefinitionData& sheet, const AreaExtent& extent) {
        return extent.Left >= 0 && extent.Top >= 0 && extent.Right <= sheet.Width && extent.Bottom <= sheet.Height;
    });
}

// The comparisons are strict, so areas that merely touch do not overlap: one ending at 3600 and
// one starting there are both allowed. The space between an area's patches belongs to its extent,
// so a patch lying wholly in such a space still overlaps.
bool AreasOverlap(const tChartDefinitionData::tAreaCoordinate& a, const tChartDefinitionData::tAreaLayout& aLayout,
                  const tChartDefinitionData::tAreaCoordinate& b, const tChartDefinitionData::tAreaLayout& bLayout)
{
    const AreaExtent x = ExtentOf(a, aLayout);
    const AreaExtent y = ExtentOf(b, bLayout);
    return x.Left < y.Right && y.Left < x.Right && x.Top < y.Bottom && y.Top < x.Bottom;
}

// Reports the first pair in slot order, counted from 0 and with first below second; both stay
// unchanged when nothing overlaps.
bool FindOverlappingAreas(const tChartDefinitionData& sheet, int& first, int& second)
{
    // At most 50 areas a page: every pair is looked at.
    for (int a = 0; a < CHART_AREA_MAX; ++a) {
        if (sheet.AreaLayout[a].PatchCount <= 0)
            continue;
        for (int b = a + 1; b < CHART_AREA_MAX; ++b) {
            if (sheet.AreaLayout[b].PatchCount > 0
                && AreasOverlap(sheet.AreaCoordinate[a], sheet.AreaLayout[a], sheet.AreaCoordinate[b],
                                sheet.AreaLayout[b])) {
                first = a;
                second = b;
                return true;
            }
        }
    }
    return false;
}

bool IsIlluminantConditionAllOff(const tMeasureConditionSetting& setting)
{
    return setting.MeasureConditionFlag == 0;
}

unsigned GetCisImageDpi(unsigned dpi)
{
    return dpi == 0 ? kDefaultCisImageDpi : dpi;
}

QString GetMatchedString(const QString& text, const QString& pattern)
{
    // Finds the first match anywhere in the text unless the pattern is anchored. An empty result
    // can mean no match or a match of no characters.
    const QRegularExpressionMatch match = QRegularExpression(pattern).match(text);
    return match.hasMatch() ? match.captured(0) : QString();
}

// Each character is tested alone, so the pattern must describe a single one: "[A-Z0-9]" turns
// "AB-1" into "AB1" and sets rejected, while "[A-Z]{2}" would drop everything.
QString GetStringHitPattern(bool& rejected, const QString& text, const QRegExp& allowed)
{
    rejected = false;
    QString kept;
    for (const QChar c : text) {
        if (allowed.exactMatch(QString(c)))
            kept += c;
        else
            rejected = true;
    }
    return kept;
}

void SetData(unsigned* dst, unsigned n, unsigned v) { Fill(dst, n, v); }
void SetData(int* dst, unsigned n, int v) { Fill(dst, n, v); }
void SetData(float* dst, unsigned n, float v) { Fill(dst, n, v); }
void SetData(double* dst, unsigned n, double v) { Fill(dst, n, v); }
// Copies from the first element upward, so overlapping ranges come out right only if dst lies
// before src.
void SetData(unsigned* dst, unsigned n, const unsigned* src) { Copy(dst, n, src); }
void SetData(int* dst, unsigned n, const int* src) { Copy(dst, n, src); }
void SetData(float* dst, unsigned n, const float* src) { Copy(dst, n, src); }
void SetData(double* dst, unsigned n, const double* src) { Copy(dst, n, src); }

void DumpChartCoordinate(const tVR8_ChartCoordinate&, const char*) {}
void DumpGetMeasurePoint(const tVR8_PatchMeasurePoint*, unsigned) {}
void DumpCisImage(const tVR8_Image&, const char*) {}
