// The measuring-point editor's appending of areas: found by the VR-8 or designed, with their new patches and points.
#include "CVCModifyPatchArea.h"

#include "CModel.h"
#include "RecordHelpers.h"

#include <QtGlobal>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// The number of cells of `count` area layouts when every one is a full grid
// of at least one row and column whose patch count is rows x columns; -1 when
// one is not.
std::int64_t CellCount(const tChartDefinitionData::tAreaLayout* layouts, unsigned count)
{
    // Zero layouts give 0 cells, not -1, so an empty set of areas counts as valid. A 3 x 4 layout
    // with PatchCount 12 adds 12; the same grid with PatchCount 11 makes the whole result -1.
    std::int64_t cells = 0;
    for (unsigned k = 0; k < count; ++k) {
        const tChartDefinitionData::tAreaLayout& layout = layouts[k];
        // Widened before multiplying, so two large counts cannot overflow int and happen to match
        // PatchCount.
        const std::int64_t grid = std::int64_t(layout.RowCount) * layout.ColumnCount;
        if (layout.RowCount <= 0 || layout.ColumnCount <= 0 || grid != layout.PatchCount)
            return -1;
        cells += grid;
    }
    return cells;
}

} // namespace

// `step` runs from one patch start to the next, so it already includes the patch itself. Start
// 1000, size 101, step 120 and index 2 give 1000 + 50 + 240 = 1290; the half size rounds down.
// Unsigned arithmetic wraps, so a negative start or step cast to unsigned still comes out right
// once the sum is cast back to int.
unsigned CVCModifyPatchArea::CalculateMeasurePoint(unsigned start, unsigned index, unsigned size, unsigned step)
{
    return start + size / 2 + index * step;
}

tChartDefinitionData::PatchColor CVCModifyPatchArea::CreatePatchColorData(unsigned id, unsigned area, unsigned row,
                                                                          unsigned column) const
{
    tChartDefinitionData::PatchColor patch;
    patch.ID = int(id);
    patch.Area = int(area);
    patch.Row = int(row);
    patch.Column = int(column);
    patch.ColorSpace = m_colorSpace;
    // The number of values filled follows from the colour space number: space 1, the member's
    // initial value, fills 3. The clamp keeps the fill inside ColorValue whatever the number is.
    const int values = qBound(0, m_colorSpace + 2, PATCH_COLOR_VALUE_MAX);
    std::fill(patch.ColorValue, patch.ColorValue + values, m_model->GetColorSpaceInit(unsigned(m_colorSpace)));
    return patch;
}

// Columns advance X by PatchWidthGap and rows advance Y by PatchHeightGap; swapping them would
// transpose the grid. The colour values are filled by the same rule as in CreatePatchColorData, so
// a new point and its patch start out equal.
tMeasurementData::tMeasureData CVCModifyPatchArea::CreateMeasureData(const tChartDefinitionData::tAreaCoordinate& place,
                                                                     unsigned id, unsigned area, unsigned row,
                                                                     unsigned column) const
{
    tMeasurementData::tMeasureData point;
    point.ID = int(id);
    point.Area = int(area);
    point.Row = int(row);
    point.Column = int(column);
    point.PositionX = int(CalculateMeasurePoint(unsigned(place.LeftTopX), column, unsigned(place.PatchWidth),
                                                unsigned(place.PatchWidthGap)));
    point.PositionY = int(CalculateMeasurePoint(unsigned(place.LeftTopY), row, unsigned(place.PatchHeight),
                                                unsigned(place.PatchHeightGap)));
    point.ColorSpace = m_colorSpace;
    const int values = qBound(0, m_colorSpace + 2, PATCH_COLOR_VALUE_MAX);
    std::fill(point.ColorValue, point.ColorValue + values, m_model->GetColorSpaceInit(unsigned(m_colorSpace)));
    return point;
}

tMeasurementData::tMeasureData CVCModifyPatchArea::CreateMeasureData(
    const tVR8_ChartCoordinate::VR8_AreaCoordinate& place, unsigned id, unsigned area, unsigned row,
    unsigned column) const
{
    // Initialised by position, so the order of the six values must stay that of tAreaCoordinate.
    // Both overloads then place points by the same arithmetic.
    const tChartDefinitionData::tAreaCoordinate same { place.LeftTopX,   place.LeftTopY,      place.PatchWidth,
                                                      place.PatchHeight, place.PatchWidthGap, place.PatchHeightGap };
    return CreateMeasureData(same, id, area, row, column);
}

// Relies on its callers for three things: a page and sheet are shown, CellCount accepts the
// layouts, and the page has room for `count` more areas. A -1 from CellCount would turn into a
// huge unsigned size here, and a surplus area would be written past the page's area arrays.
void CVCModifyPatchArea::AppendAreas(
    const tChartDefinitionData::tAreaLayout* layouts, const tChartDefinitionData::tAreaCoordinate* places,
    unsigned count, const std::function<tMeasurementData::tMeasureData(unsigned, unsigned, unsigned)>& pointAt)
{
    tChartDefinitionData* page = CurrentChartPage();
    tMeasurementData* sheet = CurrentMeasuredSheet();
    const unsigned first = page->AreaCount;
    // A null array counts as empty whatever its count says, so the copy loops below never read
    // through it. The sheet's count is signed and a negative one is taken as 0.
    const unsigned oldPatches = page->PatchColors ? page->PatchCount : 0;
    const unsigned oldPoints = sheet->MeasureData ? unsigned(qMax(0, sheet->PatchCount)) : 0;
    const unsigned added = unsigned(CellCount(layouts, count));

    for (unsigned k = 0; k < count; ++k) {
        page->AreaLayout[first + k] = layouts[k];
        page->AreaCoordinate[first + k] = places[k];
    }
    // Area numbers start at 0: on a page with 3 areas, two appended ones become areas 3 and 4, the
    // numbers the new patches and points carry below.
    page->AreaCount = first + count;

    auto* patches = new tChartDefinitionData::PatchColor[oldPatches + added]();
    // Patches and points draw their IDs from separate counters, each fed with the IDs already in
    // its own array. A new patch and the point on it may therefore differ in ID; what they share
    // is area, row and column.
    int patchID = 1;
    for (unsigned i = 0; i < oldPatches; ++i) {
        patches[i] = page->PatchColors[i];
        SetMaxID(patchID, patches[i].ID, PATCH_ID_LIMIT);
    }
    auto* points = new tMeasurementData::tMeasureData[oldPoints + added]();
    int pointID = 1;
    for (unsigned i = 0; i < oldPoints; ++i) {
        points[i] = sheet->MeasureData[i];
        SetMaxID(pointID, points[i].ID, PATCH_ID_LIMIT);
    }
    // Runs on across the areas, so a cell's patch and its point land at the same offset behind the
    // old entries. With a 2 x 3 area followed by a 1 x 4 area, the second area starts at offset 6.
    unsigned next = 0;
    for (unsigned k = 0; k < count; ++k) {
        for (unsigned r = 0; r < unsigned(layouts[k].RowCount); ++r) {
            for (unsigned q = 0; q < unsigned(layouts[k].ColumnCount); ++q, ++next) {
                patches[oldPatches + next] = CreatePatchColorData(unsigned(GetMaxID(patchID, PATCH_ID_LIMIT)),
                                                                  first + k, r, q);
                tMeasurementData::tMeasureData point = pointAt(k, r, q);
                // Overwrites whatever `pointAt` put in these fields: one caller passes 0 for ID
                // and area, the other sets only the position.
                point.ID = GetMaxID(pointID, PATCH_ID_LIMIT);
                point.Area = int(first + k);
                point.Row = int(r);
                point.Column = int(q);
                points[oldPoints + next] = point;
            }
        }
    }

    // The old arrays go only now, because the loops above copy from them. Each pointer is replaced
    // together with its count, and the chart's total grows by the same number as the page's.
    delete[] page->PatchColors;
    page->PatchColors = patches;
    page->PatchCount = oldPatches + added;
    m_chart.ChartPatchCount += added;
    delete[] sheet->MeasureData;
    sheet->MeasureData = points;
    sheet->PatchCount = int(oldPoints + added);
}

FuncRetCode CVCModifyPatchArea::AppendChartMeasureArea(const tVR8_ChartCoordinate& coordinate,
                                                       const QList<tVR8_PatchMeasurePoint>& points)
{
    tChartDefinitionData* page = CurrentChartPage();
    if (!page || !CurrentMeasuredSheet())
        return ErrorClipInconsistent;
    // Everything the instrument reports is checked before anything changes:
    // its counts must agree, and every cell must have exactly one point.
    if (coordinate.AreaCount < 0 || coordinate.AreaCount > VR8_MAX_AREAS || coordinate.PatchCount < 0
        || coordinate.PatchCount != points.size() || coordinate.ClipAreaCount < 0
        || coordinate.ClipAreaCount > CHART_CLIP_AREA_MAX)
        return ErrorClipInconsistent;
    const unsigned count = unsigned(coordinate.AreaCount);
    tChartDefinitionData::tAreaLayout layouts[CHART_AREA_MAX];
    tChartDefinitionData::tAreaCoordinate places[CHART_AREA_MAX];
    for (unsigned k = 0; k < count; ++k) {
        const tVR8_AreaLayout& layout = coordinate.AreaLayout[k];
        const auto& place = coordinate.AreaCoordinate[k];
        layouts[k] = { layout.RowCount, layout.ColumnCount, layout.PatchCount };
        places[k] = { place.LeftTopX,   place.LeftTopY,      place.PatchWidth,
                      place.PatchHeight, place.PatchWidthGap, place.PatchHeightGap };
    }
    // CellCount's -1 can never equal the count, which was checked to be non-negative, so this one
    // comparison also turns away layouts that are not full grids.
    if (CellCount(layouts, count) != coordinate.PatchCount)
        return ErrorClipInconsistent;
    // Running totals that turn area, row and column into one flat cell number. Areas of 2 x 3 and
    // 1 x 4 give 0, 6, 10, so row 0, column 2 of area 1 is cell 8.
    std::vector<unsigned> firstCell(count + 1, 0);
    for (unsigned k = 0; k < count; ++k)
        firstCell[k + 1] = firstCell[k] + unsigned(layouts[k].PatchCount);
    // Holds the index of the point for each cell, -1 while there is none. There are as many points
    // as cells and a second point for a cell is refused, so after the loop no -1 is left for the
    // lambda below to use as an index.
    std::vector<int> pointOfCell(std::size_t(coordinate.PatchCount), -1);
    for (int i = 0; i < points.size(); ++i) {
        const tVR8_PatchMeasurePoint& point = points[i];
        if (point.Area < 0 || unsigned(point.Area) >= count)
            return ErrorClipInconsistent;
        const tChartDefinitionData::tAreaLayout& layout = layouts[point.Area];
        if (point.Row < 0 || point.Row >= layout.RowCount || point.Column < 0 || point.Column >= layout.ColumnCount)
            return ErrorClipInconsistent;
        int& owner = pointOfCell[firstCell[point.Area] + unsigned(point.Row * layout.ColumnCount + point.Column)];
        if (owner >= 0)
            return ErrorClipInconsistent;
        owner = i;
    }
    // Summed in 64 bits so the total cannot wrap. With the limit of 50, a page of 48 areas takes
    // two more but not three.
    if (std::uint64_t(page->AreaCount) + count > unsigned(CHART_AREA_MAX))
        return ErrorClipAreaCount;

    AppendAreas(layouts, places, count, [&](unsigned k, unsigned r, unsigned q) {
        const tVR8_PatchMeasurePoint& found =
            points[pointOfCell[firstCell[k] + r * unsigned(layouts[k].ColumnCount) + q]];
        tMeasurementData::tMeasureData point;
        point.PositionX = found.X;
        point.PositionY = found.Y;
        return point;
    });

    // The image is optional: without the clip flag, pixels, a real size and whole bytes per pixel,
    // the page keeps its former image and clip areas, while the appended areas stay and the result
    // is still success.
    const tVR8_Image& image = coordinate.Image;
    if (coordinate.Clip == 1 && image.pData && image.Width > 0 && image.Height > 0 && image.BitPerPixel > 0
        && image.BitPerPixel % 8 == 0) {
        page->Clip = 1;
        page->ClipAreaCount = unsigned(coordinate.ClipAreaCount);
        for (unsigned i = 0; i < page->ClipAreaCount; ++i) {
            const tVR8_ClipArea& clip = coordinate.ClipArea[i];
            page->ClipArea[i] = { clip.LeftTopX,    clip.LeftTopY,    clip.RightTopX,    clip.RightTopY,
                                  clip.LeftBottomX, clip.LeftBottomY, clip.RightBottomX, clip.RightBottomY };
        }
        // The three dimensions must be stored before ChartImageByteCount, which works from the
        // page. Its result sizes both the buffer and the copy, and the page ends up with its own
        // pixels.
        page->ImageWidth = image.Width;
        page->ImageHeight = image.Height;
        page->BitPerPixel = int(image.BitPerPixel);
        const std::size_t bytes = ChartImageByteCount(*page);
        delete[] page->ImageData;
        page->ImageData = new unsigned char[bytes];
        std::memcpy(page->ImageData, image.pData, bytes);
    }
    return 0;
}

bool CVCModifyPatchArea::IsLayoutOnSheet(const tChartDefinitionData& layout) const
{
    const tChartDefinitionData* page = CurrentChartPage();
    if (!page || layout.AreaCount > unsigned(CHART_AREA_MAX))
        return false;
    // The points of a grid lie between the centres of its first and last
    // patches; the instrument cannot measure where there is no paper.
    const auto within = [](std::int64_t first, std::int64_t last, int length) {
        // The range is half open: on a length of 21000, 20999 is on the sheet and 21000 is off.
        // Taking minimum and maximum covers a negative step, where the last centre lies before the
        // first.
        return std::min(first, last) >= 0 && std::max(first, last) < std::int64_t(length);
    };
    for (unsigned k = 0; k < layout.AreaCount; ++k) {
        const tChartDefinitionData::tAreaLayout& grid = layout.AreaLayout[k];
        const tChartDefinitionData::tAreaCoordinate& place = layout.AreaCoordinate[k];
        // An area without rows or columns has no points to test. It passes here, but the append
        // refuses it through CellCount.
        if (grid.RowCount <= 0 || grid.ColumnCount <= 0)
            continue;
        // The same centre as in CalculateMeasurePoint, in signed 64 bits so that positions off the
        // sheet show up instead of wrapping. Left 1000, width 101, step 120 and 5 columns span
        // 1050 to 1530.
        const std::int64_t left = std::int64_t(place.LeftTopX) + place.PatchWidth / 2;
        const std::int64_t top = std::int64_t(place.LeftTopY) + place.PatchHeight / 2;
        if (!within(left, left + std::int64_t(grid.ColumnCount - 1) * place.PatchWidthGap, page->Width)
            || !within(top, top + std::int64_t(grid.RowCount - 1) * place.PatchHeightGap, page->Height))
            return false;
    }
    return true;
}

FuncRetCode CVCModifyPatchArea::AppendChartMeasureArea(const tChartDefinitionData& layout)
{
    tChartDefinitionData* page = CurrentChartPage();
    if (!page || !CurrentMeasuredSheet())
        return ErrorAddAreaCount;
    if (layout.AreaCount > unsigned(CHART_AREA_MAX)
        || CellCount(layout.AreaLayout, layout.AreaCount) != std::int64_t(layout.PatchCount))
        return ErrorClipInconsistent;
    if (std::uint64_t(page->AreaCount) + layout.AreaCount > unsigned(CHART_AREA_MAX))
        return ErrorAddAreaCount;
    if (!IsLayoutOnSheet(layout))
        return ErrorPointOffSheet;
    // Only the layout's grids and places are used; its own patch colours are not read, as
    // AppendAreas creates the patches. The zeros for ID and area are placeholders it replaces.
    AppendAreas(layout.AreaLayout, layout.AreaCoordinate, layout.AreaCount, [&](unsigned k, unsigned r, unsigned q) {
        return CreateMeasureData(layout.AreaCoordinate[k], 0, 0, r, q);
    });
    return 0;
}
