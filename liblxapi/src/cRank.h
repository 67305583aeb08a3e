// cRank: the twenty rank definitions of one device - polygons of 3..10 corners in the x, y
// chromaticity plane - with their checks, the conversion of Tcp/duv corners and the ranking of a
// measured chromaticity.
#pragma once

#include "lxAPI.h"

#include <cstdint>

enum eRANK_ERCODE : int32_t {
    RANK_OK = 0,
    RANK_NOT_MATCHED = 1,
    RANK_NO_RANK = 101,
    RANK_BAD_ENABLED = 102,
    RANK_GET_SLOT = 103,
    RANK_EMPTY = 104,
    RANK_SET_SLOT = 105,
    RANK_DELETE_SLOT = 106,
    RANK_BAD_CORNERS = 107,
    RANK_PARALLEL_VERTICAL = 108,
    RANK_PARALLEL = 109,
    RANK_OUTSIDE = 110,
    RANK_CLOSING_CROSSES = 111,
    RANK_EDGE_CROSSES = 112,
    RANK_NAME_TOO_LONG = 114,
    RANK_MISSING = 115
};

class cRank {
public:
    static constexpr int kSlots = 20;
    static constexpr int kMaxCorners = 10;
    static constexpr int kMinCorners = 3;
    static constexpr int kMaxName = 40;
    static constexpr float EPS = 1.1920929e-7f;

    cRank();
    virtual ~cRank() = default;

    void AllClear();
    int32_t SetRankData(const tLX_RANK_DATA* rank, int slot);
    int32_t GetRankData(tLX_RANK_DATA* out, int slot) const;
    // -2 empties every slot.
    int32_t DeleteRankData(int slot);
    int32_t EnableRankData(int enabled, int slot);
    void clear(int slot);
    bool rankIsEmpty(int slot) const;

    static bool checkRankRange(const tLX_RANK_DATA* rank);
    // Fills the x, y corners from the Tcp, duv corners; false at the first one that cannot be converted.
    static bool ComplementRankData(eLX_OBSERVER observer, tLX_RANK_DATA* rank);
    static bool ConvertTduvToxy(const float Tduv[2], eLX_OBSERVER observer, float xy[2]);

    int32_t GetRank(tLX_RANK* out, const tLX_EvxyDATA* measured) const;
    int32_t sortRank(tLX_RANK* out, const float xy[2]) const;
    static int32_t JudgeWithinTolerance(const float xy[2], const tLX_RANK_DATA& rank);

    // Geometry: a line is {slope, intercept, vertical x}.
    static int CheckLineNode(const float p1[2], const float p2[2], const float lineA[3], const float q1[2],
                             const float q2[2], const float lineB[3]);
    static int32_t CalculateLineNode(const float lineA[3], const float lineB[3], float node[2]);
    static bool CalculateLineParam(const float p1[2], const float p2[2], float line[3]);

private:
    // 0 when corner p may follow the first n corners of the polygon, else 111 or 112.
    static int32_t checkAddPoint(const float p[2], const float (*corners)[2], int n);
    static void emptySlot(tLX_RANK_DATA* slot);

    tLX_RANK_DATA m_slots[kSlots];
};
