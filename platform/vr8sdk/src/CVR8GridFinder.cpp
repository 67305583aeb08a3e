#include "CVR8GridFinder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numeric>

namespace {

const double kFilled = 0.9;        // share of a patch's bounding box that must be printed
const long long kMaxCells = 20000; // a lattice larger than this is not a chart's grid
const uint64_t kAllInk = 0x0101010101010101ull;
const size_t kMaxRuns = 8u << 20;  // a page this busy (noise, screening) holds no patches to tell apart

struct Run {
    int X0, X1; // [X0, X1)
};

// Disjoint sets over run (later patch) indexes.
class Sets
{
public:
    void Resize(size_t n)
    {
        m_parent.resize(n);
        std::iota(m_parent.begin(), m_parent.end(), 0);
    }
    int Add()
    {
        m_parent.push_back(int(m_parent.size()));
        return m_parent.back();
    }
    int Root(int a)
    {
        while (m_parent[size_t(a)] != a) {
            m_parent[size_t(a)] = m_parent[size_t(m_parent[size_t(a)])];
            a = m_parent[size_t(a)];
        }
        return a;
    }
    void Unite(int a, int b)
    {
        a = Root(a);
        b = Root(b);
        if (a != b)
            m_parent[size_t(std::max(a, b))] = std::min(a, b);
    }

private:
    std::vector<int> m_parent;
};

struct Blob {
    int Left, Top, Right, Bottom;
    long long Pixels;
};

// The 8-connected printed blobs of the mask, labelled run by run; none when the page is too busy.
std::vector<Blob> Blobs(const uint8_t* ink, int width, int height)
{
    std::vector<Run> runs;
    std::vector<int> runRow;
    Sets sets;
    size_t previousStart = 0, previousEnd = 0;
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = ink + size_t(y) * size_t(width);
        const size_t rowStart = runs.size();
        int x = 0;
        while (x < width) {
            // Paper is skipped eight pixels at a time, and so is ink.
            for (uint64_t w = 0; x + 8 <= width; x += 8) {
                std::memcpy(&w, row + x, 8);
                if (w)
                    break;
            }
            while (x < width && !row[x])
                ++x;
            if (x >= width)
                break;
            const int start = x;
            for (uint64_t w = 0; x + 8 <= width; x += 8) {
                std::memcpy(&w, row + x, 8);
                if (w != kAllInk)
                    break;
            }
            while (x < width && row[x])
                ++x;
            if (runs.size() >= kMaxRuns)
                return {};
            runs.push_back(Run{start, x});
            runRow.push_back(y);
            sets.Add();
        }
        size_t p = previousStart;
        for (size_t r = rowStart; r < runs.size(); ++r) {
            while (p < previousEnd && runs[p].X1 < runs[r].X0)
                ++p;
            for (size_t q = p; q < previousEnd && runs[q].X0 <= runs[r].X1; ++q)
                sets.Unite(int(q), int(r));
        }
        previousStart = rowStart;
        previousEnd = runs.size();
    }
    std::vector<Blob> blobs;
    std::vector<int> blobOf(runs.size(), -1);
    for (size_t i = 0; i < runs.size(); ++i) {
        const size_t root = size_t(sets.Root(int(i)));
        if (blobOf[root] < 0) {
            blobOf[root] = int(blobs.size());
            blobs.push_back(Blob{runs[i].X0, runRow[i], runs[i].X1, runRow[i] + 1, 0});
        }
        Blob& b = blobs[size_t(blobOf[root])];
        b.Left = std::min(b.Left, runs[i].X0);
        b.Right = std::max(b.Right, runs[i].X1);
        b.Top = std::min(b.Top, runRow[i]);
        b.Bottom = std::max(b.Bottom, runRow[i] + 1);
        b.Pixels += runs[i].X1 - runs[i].X0;
    }
    return blobs;
}

using Box = tVR8FoundGrid::Box;

int Width(const Box& b) { return b.Right - b.Left; }
int Height(const Box& b) { return b.Bottom - b.Top; }

// Sizes that count as the same patch size: within a twelfth, at least 3 pixels.
bool Similar(int a, int b)
{
    return std::abs(a - b) <= std::max(3, std::min(a, b) / 12);
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    const size_t middle = values.size() / 2;
    std::nth_element(values.begin(), values.begin() + long(middle), values.end());
    return values[middle];
}

// The step between neighbours to a fraction of a pixel: the mean of the steps near their median.  The
// patches lie on whole pixels, so a pitch of 36.6 pixels shows as steps of 36 and 37 whose median is one
// of them; counted over a long row, the whole-pixel step would put the last patches a cell off.
double Pitch(const std::vector<double>& steps)
{
    const double median = Median(steps);
    const double near = std::max(2.0, 0.08 * median);
    double sum = 0.0;
    int n = 0;
    for (double s : steps)
        if (std::fabs(s - median) <= near) {
            sum += s;
            ++n;
        }
    return n > 0 ? sum / n : median;
}

struct Link {
    int A, B;
    bool Across; // along a row (else along a column)
};

// Links every patch to its nearest neighbour of the same size to the right (along = true) or below:
// aligned with it, separated by a gap of at least a pixel and at most the patch's larger side.
void LinkNeighbours(const std::vector<Box>& patches, bool along, std::vector<Link>& links)
{
    auto start = [along](const Box& b) { return along ? b.Top : b.Left; };
    std::vector<int> order(patches.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) { return start(patches[size_t(a)]) < start(patches[size_t(b)]); });
    std::vector<int> keys(order.size());
    for (size_t i = 0; i < order.size(); ++i)
        keys[i] = start(patches[size_t(order[i])]);
    for (int i : order) {
        const Box& a = patches[size_t(i)];
        const int tolerance = std::max(3, (along ? Height(a) : Width(a)) / 10);
        const int maxGap = std::max(Width(a), Height(a));
        const auto first = std::lower_bound(keys.begin(), keys.end(), start(a) - tolerance) - keys.begin();
        const auto last = std::upper_bound(keys.begin(), keys.end(), start(a) + tolerance) - keys.begin();
        int best = -1, bestGap = maxGap + 1;
        for (auto k = first; k < last; ++k) {
            const int j = order[size_t(k)];
            const Box& b = patches[size_t(j)];
            if (j == i || !Similar(Width(a), Width(b)) || !Similar(Height(a), Height(b)))
                continue;
            const int gap = along ? b.Left - a.Right : b.Top - a.Bottom;
            if (gap >= 1 && gap < bestGap) {
                best = j;
                bestGap = gap;
            }
        }
        if (best >= 0)
            links.push_back(Link{i, best, along});
    }
}

// Fits the patches of one group to a lattice; false when they do not make a grid.
bool FitLattice(const std::vector<Box>& patches, const std::vector<int>& members, const std::vector<Link>& links,
                tVR8FoundGrid& grid)
{
    std::vector<double> widths, heights, across, down;
    for (int m : members) {
        widths.push_back(Width(patches[size_t(m)]));
        heights.push_back(Height(patches[size_t(m)]));
    }
    for (const Link& l : links) {
        const Box& a = patches[size_t(l.A)];
        const Box& b = patches[size_t(l.B)];
        if (l.Across)
            across.push_back(b.Left - a.Left);
        else
            down.push_back(b.Top - a.Top);
    }
    grid.PatchWidth = Median(widths);
    grid.PatchHeight = Median(heights);
    double pitchX = Pitch(across), pitchY = Pitch(down);
    if (across.empty())
        pitchX = grid.PatchWidth + (pitchY - grid.PatchHeight); // one column: the gaps as along the column
    if (down.empty())
        pitchY = grid.PatchHeight + (pitchX - grid.PatchWidth);
    if (!(pitchX > grid.PatchWidth) || !(pitchY > grid.PatchHeight))
        return false;

    // Cell numbers from the rough pitches, then the pitches and origin fitted by least squares.
    int minLeft = patches[size_t(members[0])].Left, minTop = patches[size_t(members[0])].Top;
    for (int m : members) {
        minLeft = std::min(minLeft, patches[size_t(m)].Left);
        minTop = std::min(minTop, patches[size_t(m)].Top);
    }
    const size_t n = members.size();
    std::vector<int> columns(n), rows(n);
    for (size_t k = 0; k < n; ++k) {
        columns[k] = int(std::lround((patches[size_t(members[k])].Left - minLeft) / pitchX));
        rows[k] = int(std::lround((patches[size_t(members[k])].Top - minTop) / pitchY));
    }
    auto fit = [&](const std::vector<int>& index, bool x, double& pitch, double& origin) {
        double meanI = 0.0, meanV = 0.0;
        for (size_t k = 0; k < n; ++k) {
            meanI += index[k];
            meanV += x ? patches[size_t(members[k])].Left : patches[size_t(members[k])].Top;
        }
        meanI /= double(n);
        meanV /= double(n);
        double sxy = 0.0, sxx = 0.0;
        for (size_t k = 0; k < n; ++k) {
            const double v = x ? patches[size_t(members[k])].Left : patches[size_t(members[k])].Top;
            sxy += (index[k] - meanI) * (v - meanV);
            sxx += (index[k] - meanI) * (index[k] - meanI);
        }
        if (sxx > 0.0)
            pitch = sxy / sxx;
        origin = meanV - pitch * meanI;
    };
    fit(columns, true, pitchX, grid.Left);
    fit(rows, false, pitchY, grid.Top);
    // The fitted lattice numbers the cells again, until the numbers hold.
    auto renumber = [&](std::vector<int>& index, bool x, double pitch, double origin) {
        bool changed = false;
        for (size_t k = 0; k < n; ++k) {
            const double v = x ? patches[size_t(members[k])].Left : patches[size_t(members[k])].Top;
            const int i = int(std::lround((v - origin) / pitch));
            changed = changed || i != index[k];
            index[k] = i;
        }
        const int first = *std::min_element(index.begin(), index.end());
        for (int& i : index)
            i -= first;
        return changed;
    };
    for (int pass = 0; pass < 3 && pitchX > grid.PatchWidth && pitchY > grid.PatchHeight; ++pass) {
        const bool changedX = renumber(columns, true, pitchX, grid.Left);
        const bool changedY = renumber(rows, false, pitchY, grid.Top);
        if (!changedX && !changedY)
            break;
        fit(columns, true, pitchX, grid.Left);
        fit(rows, false, pitchY, grid.Top);
    }
    if (!(pitchX > grid.PatchWidth) || !(pitchY > grid.PatchHeight))
        return false;
    grid.PitchX = pitchX;
    grid.PitchY = pitchY;
    grid.Columns = *std::max_element(columns.begin(), columns.end()) + 1;
    grid.Rows = *std::max_element(rows.begin(), rows.end()) + 1;
    if (*std::min_element(columns.begin(), columns.end()) != 0 || *std::min_element(rows.begin(), rows.end()) != 0
        || (long long)grid.Rows * grid.Columns > kMaxCells)
        return false;

    // Every patch in its own cell, where the lattice puts it, of the grid's size.
    grid.Cells.assign(size_t(grid.Rows) * size_t(grid.Columns), -1);
    const double placeX = std::max(3.0, 0.08 * pitchX), placeY = std::max(3.0, 0.08 * pitchY);
    for (size_t k = 0; k < n; ++k) {
        const Box& b = patches[size_t(members[k])];
        int& cell = grid.Cells[size_t(rows[k]) * size_t(grid.Columns) + size_t(columns[k])];
        if (cell >= 0)
            grid.Irregular = true;
        else
            cell = int(grid.Boxes.size());
        grid.Boxes.push_back(b);
        if (std::fabs(b.Left - (grid.Left + columns[k] * pitchX)) > placeX
            || std::fabs(b.Top - (grid.Top + rows[k] * pitchY)) > placeY
            || !Similar(Width(b), int(std::lround(grid.PatchWidth)))
            || !Similar(Height(b), int(std::lround(grid.PatchHeight))))
            grid.Irregular = true;
    }
    return true;
}

} // namespace

int VR8Camera::Units(double pixels)
{
    return int(std::lround(pixels * kUnitsPerPixel));
}

int VR8Camera::MinPatchPixels()
{
    return int(std::lround(kMinPatchUnits / kUnitsPerPixel));
}

int tVR8FoundGrid::CellLeft(int column) const
{
    return int(std::lround(Left + column * PitchX));
}

int tVR8FoundGrid::CellTop(int row) const
{
    return int(std::lround(Top + row * PitchY));
}

std::vector<tVR8FoundGrid> CVR8GridFinder::Find(const uint8_t* ink, int width, int height, int minSide)
{
    std::vector<tVR8FoundGrid> grids;
    if (!ink || width <= 0 || height <= 0)
        return grids;
    // The patches: blobs that fill their bounding box and are large enough.
    std::vector<Box> patches;
    for (const Blob& b : Blobs(ink, width, height)) {
        const int w = b.Right - b.Left, h = b.Bottom - b.Top;
        if (w >= minSide && h >= minSide && double(b.Pixels) >= kFilled * double(w) * double(h))
            patches.push_back(Box{b.Left, b.Top, b.Right, b.Bottom});
    }
    std::vector<Link> links;
    LinkNeighbours(patches, true, links);
    LinkNeighbours(patches, false, links);
    Sets groups;
    groups.Resize(patches.size());
    for (const Link& l : links)
        groups.Unite(l.A, l.B);
    std::vector<std::vector<int>> members(patches.size());
    for (size_t i = 0; i < patches.size(); ++i)
        members[size_t(groups.Root(int(i)))].push_back(int(i));
    std::vector<std::vector<Link>> groupLinks(patches.size());
    for (const Link& l : links)
        groupLinks[size_t(groups.Root(l.A))].push_back(l);
    for (size_t g = 0; g < members.size(); ++g) {
        if (members[g].size() < 2)
            continue;
        tVR8FoundGrid grid;
        if (FitLattice(patches, members[g], groupLinks[g], grid))
            grids.push_back(std::move(grid));
    }

    // Reading order: bands of grids side by side, top to bottom; left to right within a band.
    std::sort(grids.begin(), grids.end(), [](const tVR8FoundGrid& a, const tVR8FoundGrid& b) { return a.Top < b.Top; });
    for (size_t first = 0; first < grids.size();) {
        const double bandBottom = grids[first].Top + (grids[first].Rows - 1) * grids[first].PitchY + grids[first].PatchHeight;
        size_t end = first + 1;
        while (end < grids.size() && grids[end].Top < bandBottom)
            ++end;
        std::sort(grids.begin() + long(first), grids.begin() + long(end),
                  [](const tVR8FoundGrid& a, const tVR8FoundGrid& b) { return a.Left < b.Left; });
        first = end;
    }
    return grids;
}
