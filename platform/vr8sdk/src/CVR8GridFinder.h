#ifndef CVR8GRIDFINDER_H
#define CVR8GRIDFINDER_H

#include <cstdint>
#include <vector>

// One patch grid found on a page: a lattice of equal rectangular patches separated by gaps.  Every
// length is in pixels of the mask it was found on; rows and columns count from the top left.
struct tVR8FoundGrid {
    struct Box {
        int Left, Top, Right, Bottom; // bounding box, right and bottom exclusive
    };

    int Rows = 0, Columns = 0;
    double Left = 0.0, Top = 0.0;              // top-left corner of the first cell
    double PatchWidth = 0.0, PatchHeight = 0.0;
    double PitchX = 0.0, PitchY = 0.0;         // from one patch to the next
    std::vector<int> Cells;                    // Rows x Columns, row by row: index into Boxes, -1 blank
    std::vector<Box> Boxes;                    // the printed patches of the grid
    bool Irregular = false;                    // patches off their lattice places or of uneven sizes

    int CellLeft(int column) const;
    int CellTop(int row) const;
};

// The camera's scale: masks are at 300 dpi, lengths on the sheet in 0.01 mm.
namespace VR8Camera {
constexpr double kUnitsPerPixel = 2540.0 / 300.0; // 0.01 mm per pixel
constexpr int kMinPatchUnits = 250;               // 2.5 mm: smaller printed rectangles are not patches
int Units(double pixels);
int MinPatchPixels();
} // namespace VR8Camera

// Finds the patch grids on an ink mask (one byte per pixel, 1 where the page is printed, 0 on paper): the
// printed blobs that are filled rectangles of at least `minSide` pixels, grouped with their neighbours
// of the same size along rows and columns, each group fitted to a lattice.  Groups of one patch are not
// grids.  The grids come in reading order: top to bottom, and left to right among grids side by side.
class CVR8GridFinder
{
public:
    static std::vector<tVR8FoundGrid> Find(const uint8_t* ink, int width, int height, int minSide);
};

#endif
