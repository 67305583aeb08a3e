// Manual clipping of a captured sheet: the patch grid inside each quadrilateral the program marks.
#include "CVR8Clipping.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace {

const unsigned char kPaperGrey = 243; // from this level up a grey capture shows bare paper

// Appends one area to the answer; patch counts add up in 64 bits and stop at INT_MAX.
void AddArea(tVR8_ChartCoordinate& found, const tVR8_AreaLayout& layout,
             const tVR8_ChartCoordinate::VR8_AreaCoordinate& place)
{
    // A full record silently drops further areas, so the arrays are never written past their end.
    if (found.AreaCount < 0 || found.AreaCount >= VR8_MAX_AREAS)
        return;
    found.AreaLayout[found.AreaCount] = layout;
    found.AreaCoordinate[found.AreaCount] = place;
    ++found.AreaCount;
    found.PatchCount = int(std::min<long long>(INT_MAX, (long long)found.PatchCount + layout.PatchCount));
}

} // namespace

// All or nothing: one unusable quadrilateral empties the list and fails the call, so on success
// boxes[i] belongs to rects.Rects[i].
int CVR8Clipping::Boxes(const tVR8_ClipRects& rects, int width, int height, std::vector<Box>& boxes)
{
    boxes.clear();
    if (rects.Count < 1 || rects.Count > VR8_MAX_AREAS || width <= 0 || height <= 0)
        return VR8_ERR_ARGUMENT;
    for (int i = 0; i < rects.Count; ++i) {
        const tVR8_ClipArea& q = rects.Rects[i];
        const double xs[4] = {double(q.LeftTopX), double(q.RightTopX), double(q.LeftBottomX), double(q.RightBottomX)};
        const double ys[4] = {double(q.LeftTopY), double(q.RightTopY), double(q.LeftBottomY), double(q.RightBottomY)};
        auto pixels = [](double units, bool up, int limit) {
            // Low edges round down and high edges up, so partly covered pixels are kept: 10.2 to
            // 20.1 pixels becomes 10 to 21, the end excluded. Clamping happens before the
            // conversion to int, which could not hold a huge value.
            const double p = units / VR8Camera::kUnitsPerPixel;
            return int(std::clamp(up ? std::ceil(p) : std::floor(p), 0.0, double(limit)));
        };
        Box box{};
        box.Left = pixels(*std::min_element(xs, xs + 4), false, width);
        box.Right = pixels(*std::max_element(xs, xs + 4), true, width);
        box.Top = pixels(*std::min_element(ys, ys + 4), false, height);
        box.Bottom = pixels(*std::max_element(ys, ys + 4), true, height);
        // A quadrilateral beyond the right edge of a 2000-pixel sheet has both sides clamped to
        // 2000, which leaves no width.
        if (box.Right <= box.Left || box.Bottom <= box.Top) {
            boxes.clear();
            return VR8_ERR_ARGUMENT; // off the sheet, or no area at all
        }
        boxes.push_back(box);
    }
    return VR8_OK;
}

// Searches each box by itself and appends at most one grid for it. A box without a grid adds
// nothing, so found may hold fewer areas than there are boxes and its indexes need not match
// theirs.
void CVR8Clipping::FindGrids(const uint8_t* ink, int width, int height, const std::vector<Box>& boxes,
                             tVR8_ChartCoordinate& found)
{
    using VR8Camera::Units;
    std::vector<uint8_t> part;
    for (const Box& given : boxes) {
        const int left = std::clamp(given.Left, 0, width), right = std::clamp(given.Right, left, width);
        const int top = std::clamp(given.Top, 0, height), bottom = std::clamp(given.Bottom, top, height);
        const int w = right - left, h = bottom - top;
        if (!ink || w <= 0 || h <= 0)
            continue;
        part.resize(size_t(w) * size_t(h));
        // Copied row by row because the cut-out is packed at w bytes per row while ink has width
        // bytes per row.
        for (int y = 0; y < h; ++y)
            std::memcpy(&part[size_t(y) * size_t(w)], ink + size_t(top + y) * size_t(width) + size_t(left), size_t(w));
        const std::vector<tVR8FoundGrid> grids = CVR8GridFinder::Find(part.data(), w, h, VR8Camera::MinPatchPixels());
        const tVR8FoundGrid* best = nullptr;
        for (const tVR8FoundGrid& grid : grids) {
            const long long cells = (long long)grid.Rows * grid.Columns;
            // The grid with the most entries in Boxes wins, and a tie goes to the one with more
            // cells: with 30 entries each, 4 x 8 beats 5 x 6. In a full tie the first stays.
            if (!best || grid.Boxes.size() > best->Boxes.size()
                || (grid.Boxes.size() == best->Boxes.size() && cells > (long long)best->Rows * best->Columns))
                best = &grid;
        }
        if (!best)
            continue;
        // The finder saw only the cut-out, so positions get the box's corner added back; sizes and
        // pitches are distances and need no shift. The patch count is that of the full grid, rows
        // times columns.
        AddArea(found, tVR8_AreaLayout{best->Rows, best->Columns, best->Rows * best->Columns},
                {Units(best->Left + left), Units(best->Top + top), Units(best->PatchWidth), Units(best->PatchHeight),
                 Units(best->PitchX), Units(best->PitchY)});
    }
}

// Works from a known layout instead of the picture: each box takes the area with the most patches
// among those lying inside it. Boxes are handled independently, so two that enclose the same area
// both report it.
void CVR8Clipping::FindAreas(const tVR8_ChartCoordinate& layout, const std::vector<Box>& boxes,
                             tVR8_ChartCoordinate& found)
{
    const int areas = std::clamp(layout.AreaCount, 0, int(VR8_MAX_AREAS));
    for (const Box& box : boxes) {
        const double x0 = box.Left * VR8Camera::kUnitsPerPixel, x1 = box.Right * VR8Camera::kUnitsPerPixel;
        const double y0 = box.Top * VR8Camera::kUnitsPerPixel, y1 = box.Bottom * VR8Camera::kUnitsPerPixel;
        int best = -1;
        long long bestPatches = 0;
        for (int a = 0; a < areas; ++a) {
            const tVR8_AreaLayout& l = layout.AreaLayout[a];
            const auto& c = layout.AreaCoordinate[a];
            // The count is held to what the grid can carry: 5 x 6 with a PatchCount of 40 counts
            // as 30, with 28 it stays 28.
            const long long patches = std::min<long long>(l.PatchCount, (long long)l.RowCount * l.ColumnCount);
            if (l.RowCount <= 0 || l.ColumnCount <= 0 || patches <= 0)
                continue;
            // The centres of the first and the last row and column.
            const double firstX = double(c.LeftTopX) + c.PatchWidth / 2.0, firstY = double(c.LeftTopY) + c.PatchHeight / 2.0;
            // PatchWidthGap is used as the step from one patch to the next, not the blank between
            // them: first centre 50, step 100 and 6 columns put the last centre at 550.
            const double lastX = firstX + double(l.ColumnCount - 1) * c.PatchWidthGap;
            const double lastY = firstY + double(l.RowCount - 1) * c.PatchHeightGap;
            // Only the centres must lie inside, so a box may cut the outer halves of the edge
            // patches. The far edges are excluded, so a centre on the border of two touching boxes
            // counts for one of them.
            const bool inside = std::min(firstX, lastX) >= x0 && std::max(firstX, lastX) < x1
                                && std::min(firstY, lastY) >= y0 && std::max(firstY, lastY) < y1;
            if (inside && patches > bestPatches) {
                best = a;
                bestPatches = patches;
            }
        }
        if (best >= 0)
            AddArea(found, tVR8_AreaLayout{layout.AreaLayout[best].RowCount, layout.AreaLayout[best].ColumnCount,
                                           int(bestPatches)},
                    layout.AreaCoordinate[best]);
    }
}

// Gives one byte per pixel, 1 for ink and 0 for paper: level 242 is ink, 243 is paper. Expects
// rows packed without padding; a null picture gives all paper, a size of zero or less an empty
// result.
std::vector<uint8_t> CVR8Clipping::InkOfGrey(const unsigned char* grey, int width, int height)
{
    std::vector<uint8_t> ink(size_t(std::max(0, width)) * size_t(std::max(0, height)), 0);
    for (size_t i = 0; grey && i < ink.size(); ++i)
        ink[i] = grey[i] < kPaperGrey ? 1 : 0;
    return ink;
}
