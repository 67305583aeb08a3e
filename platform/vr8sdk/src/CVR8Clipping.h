#ifndef CVR8CLIPPING_H
#define CVR8CLIPPING_H

#include "CVR8GridFinder.h"
#include "VR8SDK.h"

#include <cstdint>
#include <vector>

// Manual clipping: the program marks quadrilaterals on the captured sheet and the instrument finds the
// patch grid inside each one.  Quadrilaterals are in 0.01 mm of the sheet, boxes in pixels of the 300 dpi
// capture (right and bottom exclusive).
class CVR8Clipping
{
public:
    using Box = tVR8FoundGrid::Box;

    // The bounding boxes of the record's quadrilaterals, cut at the edges of a width x height capture.
    // VR8_ERR_ARGUMENT when Count is not 1..VR8_MAX_AREAS or a quadrilateral covers no pixel of the capture.
    static int Boxes(const tVR8_ClipRects& rects, int width, int height, std::vector<Box>& boxes);

    // The largest grid printed inside each box of an ink mask (1 printed, 0 paper), one area per box that
    // holds a grid, in the boxes' order; a box of bare paper adds none.  Largest: the most printed patches,
    // then the most cells, then the first in reading order.  Every cell of an area is a patch.
    static void FindGrids(const uint8_t* ink, int width, int height, const std::vector<Box>& boxes,
                          tVR8_ChartCoordinate& found);

    // The same on a sheet whose layout is given (the hooks' sheets): in each box the area of the layout
    // with the most patches whose patch centres all lie inside the box.
    static void FindAreas(const tVR8_ChartCoordinate& layout, const std::vector<Box>& boxes,
                          tVR8_ChartCoordinate& found);

    // What the camera tells from bare paper on a grey capture: darker than 243 is printed.
    static std::vector<uint8_t> InkOfGrey(const unsigned char* grey, int width, int height);
};

#endif
