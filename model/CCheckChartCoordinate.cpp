/*
 * Decides whether a recognised sheet has the layout of its chart definition. The constructor
 * copies the definition into the same record type as the recognised layout, and
 * GetChartCheckResult then compares the area count, the patch count and the rows and columns of
 * the areas, in that order; positions and sizes take no part.
 */
#include "CCheckChartCoordinate.h"

#include <algorithm>
#include <cstring>

CCheckChartCoordinate::CCheckChartCoordinate(const tVR8_ChartCoordinate& recognised,
                                             const tChartDefinitionData* sheet)
    : m_recognised(recognised)
{
    std::memset(&m_defined, 0, sizeof m_defined);
    if (!sheet) {
        return;
    }
    m_defined.Width = sheet->Width;
    m_defined.Height = sheet->Height;
    // Limited while still unsigned, so that a huge count becomes VR8_MAX_AREAS and not a negative
    // number.
    m_defined.AreaCount = int32_t(std::min<unsigned>(sheet->AreaCount, VR8_MAX_AREAS));
    m_defined.PatchCount = int32_t(sheet->PatchCount);
    for (int a = 0; a < m_defined.AreaCount; ++a) {
        const auto& layout = sheet->AreaLayout[a];
        m_defined.AreaLayout[a] = { layout.RowCount, layout.ColumnCount, layout.PatchCount };
        const auto& from = sheet->AreaCoordinate[a];
        m_defined.AreaCoordinate[a] = { from.LeftTopX, from.LeftTopY, from.PatchWidth,
                                        from.PatchHeight, from.PatchWidthGap, from.PatchHeightGap };
    }
}

CCheckChartCoordinate::MatchResult CCheckChartCoordinate::GetChartCheckResult() const
{
    // The counts come from the instrument: an area count outside 0..50 can
    // never equal a definition's, and is never used as an index.
    if (m_recognised.AreaCount != m_defined.AreaCount) {
        return MATCH_AREA_COUNT;
    }
    if (m_recognised.PatchCount != m_defined.PatchCount) {
        return MATCH_PATCH_COUNT;
    }
    const int areas = m_defined.AreaCount;
    bool same = true;
    bool exchanged = true;
    for (int a = 0; a < areas; ++a) {
        const tVR8_AreaLayout& found = m_recognised.AreaLayout[a];
        const tVR8_AreaLayout& defined = m_defined.AreaLayout[a];
        same = same && found.RowCount == defined.RowCount && found.ColumnCount == defined.ColumnCount;
        exchanged = exchanged && found.RowCount == defined.ColumnCount && found.ColumnCount == defined.RowCount;
    }
    // Tested first because square areas satisfy both flags: 5 by 5 against 5 by 5 is the same
    // layout, not a rotated one. With 0 areas both flags stay true as well.
    if (same) {
        return MATCH_SAME;
    }
    return exchanged ? MATCH_ROTATED : MATCH_AREA_LAYOUT;
}
