#ifndef CCHECKCHARTCOORDINATE_H
#define CCHECKCHARTCOORDINATE_H

// Compares the layout that the VR-8 recognised on a sheet with the chart
// sheet it was measured against.

#include "ChartRecords.h"
#include "VR8SDK.h"

class CCheckChartCoordinate
{
public:
    enum MatchResult {
        MATCH_SAME = 0,          // same layout
        MATCH_ROTATED = 1,       // every area has rows and columns exchanged
        MATCH_AREA_LAYOUT = 2,   // the area layouts differ
        MATCH_AREA_COUNT = 3,    // the area counts differ
        MATCH_PATCH_COUNT = 4    // the patch counts differ
    };

    CCheckChartCoordinate(const tVR8_ChartCoordinate& recognised, const tChartDefinitionData* sheet);
    virtual ~CCheckChartCoordinate() = default;

    MatchResult GetChartCheckResult() const;

private:
    tVR8_ChartCoordinate m_recognised;
    tVR8_ChartCoordinate m_defined;
};

#endif // CCHECKCHARTCOORDINATE_H
