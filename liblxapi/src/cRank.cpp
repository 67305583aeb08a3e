// cRank: checks, storage and conversion of rank definitions, and the point-in-polygon ranking.
#include "cRank.h"

#include "ColorTables.h"

#include <cmath>
#include <cstring>

namespace {

// Marks an empty slot through its name. rankIsEmpty also asks for zero corners, so a stored
// definition that happens to use this name still counts as filled.
const char NODATA[] = "NODATA+++++";
const char RANKNAME_NA[] = "N/A";
constexpr float x_MIN = 0.0f, x_MAX = 1.0f;
constexpr float Tcp_MIN = 1563.0f, Tcp_MAX = 100000.0f;
constexpr float duv_MIN = -0.1f, duv_MAX = 0.1f;
// A ray that keeps passing through corners is moved at most this often before the point counts as
// outside: the shift only ever grows, so a handful of moves leaves every corner.
constexpr int kMaxRayShifts = 1000;

bool Near(const float a[2], const float b[2])
{
    return std::fabs(a[0] - b[0]) < cRank::EPS && std::fabs(a[1] - b[1]) < cRank::EPS;
}

// Whether n lies on the segment from e1 to e2 in one coordinate.
bool OnSegment(float n, float e1, float e2)
{
    // The two ends are treated differently: a node at e1 counts within EPS, one exactly at e2 does
    // not, unless the ends nearly coincide. From 0.2 to 0.4, 0.2 is on the segment and 0.4 is not.
    // A coordinate that is constant along the edge is compared with EPS alone.
    if (e1 == e2) return std::fabs(n - e1) < cRank::EPS;
    if (std::fabs(n - e1) < cRank::EPS) return true;
    return e1 < e2 ? (n > e1 && n < e2) : (n > e2 && n < e1);
}

// Corners held by a definition, never more than the record has room for.
int Corners(const tLX_RANK_DATA& rank)
{
    return rank.pointCount > static_cast<uint32_t>(cRank::kMaxCorners) ? cRank::kMaxCorners
                                                                        : static_cast<int>(rank.pointCount);
}

} // namespace

cRank::cRank()
{
    AllClear();
}

void cRank::emptySlot(tLX_RANK_DATA* slot)
{
    std::memset(slot, 0, sizeof(*slot));
    std::memcpy(slot->name, NODATA, sizeof(NODATA));
}

void cRank::AllClear()
{
    for (tLX_RANK_DATA& slot : m_slots) emptySlot(&slot);
}

void cRank::clear(int slot)
{
    if (slot >= 0 && slot < kSlots) emptySlot(&m_slots[slot]);
}

// An invalid slot gives false, the same as a filled one, so callers check the range first.
bool cRank::rankIsEmpty(int slot) const
{
    if (slot < 0 || slot >= kSlots) return false;
    const tLX_RANK_DATA& r = m_slots[slot];
    return std::strncmp(r.name, NODATA, sizeof(r.name)) == 0 && r.pointCount == 0;
}

bool cRank::checkRankRange(const tLX_RANK_DATA* rank)
{
    if (!rank || rank->pointKind > 1) return false;
    // The count is checked before any corner is looked at: no definition reads past ten corners.
    if (rank->pointCount < static_cast<uint32_t>(kMinCorners) || rank->pointCount > static_cast<uint32_t>(kMaxCorners))
        return false;
    for (uint32_t i = 0; i < rank->pointCount; ++i) {
        const float x = rank->xy[i][0], y = rank->xy[i][1];
        // Written as a negated conjunction so that NaN fails too. The limits themselves are
        // excluded: 0 and 1 are both refused.
        if (!(x > x_MIN && x < x_MAX && y > x_MIN && y < x_MAX)) return false;
        // Kind 1 is tested in addition to xy, not in its place, so its xy must already be filled,
        // for instance by ComplementRankData.
        if (rank->pointKind == 1) {
            const float t = rank->tduv[i][0], d = rank->tduv[i][1];
            if (!(t >= Tcp_MIN && t < Tcp_MAX && d >= duv_MIN && d <= duv_MAX)) return false;
        }
    }
    return true;
}

int32_t cRank::SetRankData(const tLX_RANK_DATA* rank, int slot)
{
    if (!rank) return RANK_MISSING;
    // The checks and the final store work on this one copy, and the slot keeps its old definition
    // until they have all passed.
    const tLX_RANK_DATA copy = *rank;
    if (slot < 0 || slot >= kSlots) return RANK_SET_SLOT;
    if (!checkRankRange(&copy)) return RANK_BAD_CORNERS;
    // strnlen stops at the end of the array, so a name without a terminator is not read past it.
    if (::strnlen(copy.name, sizeof(copy.name)) > static_cast<size_t>(kMaxName)) return RANK_NAME_TOO_LONG;
    if (copy.enabled > 1) return RANK_BAD_ENABLED;
    // The polygon is built corner by corner; each new corner must not make it cross itself.
    float work[kMaxCorners][2];
    for (int i = 0; i < static_cast<int>(copy.pointCount); ++i) {
        if (const int32_t r = checkAddPoint(copy.xy[i], work, i)) return r;
        work[i][0] = copy.xy[i][0];
        work[i][1] = copy.xy[i][1];
    }
    m_slots[slot] = copy;
    return RANK_OK;
}

int32_t cRank::GetRankData(tLX_RANK_DATA* out, int slot) const
{
    // The pointer is tested last: a null out on an empty slot gives RANK_EMPTY, not RANK_MISSING.
    if (slot < 0 || slot >= kSlots) return RANK_GET_SLOT;
    if (rankIsEmpty(slot)) return RANK_EMPTY;
    if (!out) return RANK_MISSING;
    *out = m_slots[slot];
    return RANK_OK;
}

int32_t cRank::DeleteRankData(int slot)
{
    // Slot -2 empties the whole table; other values outside the range are refused.
    if (slot == -2) {
        AllClear();
        return RANK_OK;
    }
    if (slot < 0 || slot >= kSlots) return RANK_DELETE_SLOT;
    emptySlot(&m_slots[slot]);
    return RANK_OK;
}

int32_t cRank::EnableRankData(int enabled, int slot)
{
    if (slot < 0 || slot >= kSlots) return RANK_DELETE_SLOT;
    // The flag is stored without a check, and sortRank uses a slot when it is exactly 1, so
    // another value switches the rank off.
    m_slots[slot].enabled = static_cast<uint32_t>(enabled);
    return RANK_OK;
}

// Interpolates the point for Tduv[0] on the locus table of the chosen observer, moves it off the
// locus by the signed distance Tduv[1], and converts the resulting u, v to x, y. Out-of-range
// input returns false and leaves xy untouched.
bool cRank::ConvertTduvToxy(const float Tduv[2], eLX_OBSERVER observer, float xy[2])
{
    // The ranges are those of the float corners (duv 0.1f itself is inside).
    if (!(Tduv[0] >= Tcp_MIN && Tduv[0] < Tcp_MAX) || !(Tduv[1] >= duv_MIN && Tduv[1] <= duv_MAX)) return false;
    const double T = Tduv[0], duv = Tduv[1];
    const lxcolor::tagTcpLine* table = observer == LX_OBSERVER_2 ? lxcolor::tableTcp_02 : lxcolor::tableTcp_10;
    const double m = 1.0e6 / T;
    // 1563 <= T < 100000 keeps 1 <= j <= 63, so rows j - 1 and j + 1 exist.
    const int j = static_cast<int>(m / 10.0);
    // Fraction of a table step beyond row j; rows are 10 reciprocal megakelvins apart. For 6500 K,
    // m is about 153.85, which gives j = 15 and f about 0.385.
    const double f = m / 10.0 - j;
    const auto& lo = table[j - 1];
    const auto& mid = table[j];
    const auto& hi = table[j + 1];
    // Parabola through three neighbouring rows: f = 0 gives the middle row and f = 1 the next one,
    // so the curve has no jump where j changes.
    const double u0 = mid.u + f * (hi.u - lo.u) / 2.0 + f * f * ((hi.u + lo.u) / 2.0 - mid.u);
    const double v0 = mid.v + f * (hi.v - lo.v) / 2.0 + f * f * ((hi.v + lo.v) / 2.0 - mid.v);
    const double mj = 10.0 * j;
    const double t = mid.t + (m - mj) * (static_cast<double>(hi.t) - mid.t) / 10.0;
    double u, v;
    // Here t is the change of u per change of v along the line of constant temperature. At zero
    // the line is vertical and the division by t below is impossible, so the distance goes
    // straight into v.
    if (std::fabs(t) < 2.220446049250313e-16) {
        u = u0;
        v = v0 + duv;
    } else if (std::fabs(duv) < 2.220446e-16) {
        u = u0;
        v = v0;
    } else {
        // Splits the distance so that the moved point lies exactly |duv| from the locus point: for
        // |t| = 1, u and v each change by about 0.707 |duv|. The sign choice makes v rise for
        // positive duv and fall for negative, whatever the sign of t.
        const double step = std::fabs(duv) / std::sqrt(1.0 + 1.0 / (t * t));
        u = (duv > 0) != (t > 0) ? u0 - step : u0 + step;
        v = v0 + (u - u0) / t;
    }
    // CIE 1960 u, v to x, y, with numerator and denominator of the usual formula halved.
    const double d = u - 4.0 * v + 2.0;
    xy[0] = static_cast<float>(1.5 * u / d);
    xy[1] = static_cast<float>(v / d);
    return true;
}

// Stops at the first corner that cannot be converted; the xy of the corners before it have been
// overwritten by then.
bool cRank::ComplementRankData(eLX_OBSERVER observer, tLX_RANK_DATA* rank)
{
    if (!rank) return false;
    const int n = Corners(*rank);
    for (int i = 0; i < n; ++i)
        if (!ConvertTduvToxy(rank->tduv[i], observer, rank->xy[i])) return false;
    return true;
}

// The result is slope, intercept and, for a vertical line alone, its x in the third entry. From
// (0.2, 0.3) to (0.4, 0.5) it is 1, 0.1, 0. Points closer than EPS in both coordinates define no
// line and give false.
bool cRank::CalculateLineParam(const float p1[2], const float p2[2], float line[3])
{
    line[0] = line[1] = line[2] = 0.0f;
    const float dx = p2[0] - p1[0], dy = p2[1] - p1[1];
    if (std::fabs(dx) < EPS && std::fabs(dy) < EPS) return false;
    if (std::fabs(dx) < EPS) {
        line[2] = p1[0];
        return true;
    }
    line[0] = dy / dx;
    line[1] = p1[1] - line[0] * p1[0];
    return true;
}

int32_t cRank::CalculateLineNode(const float A[3], const float B[3], float node[2])
{
    const bool va = A[2] != 0.0f, vb = B[2] != 0.0f;
    // Coinciding verticals return RANK_OK without writing node, so the caller must have
    // initialised it.
    if (va && vb) return std::fabs(A[2] - B[2]) < EPS ? RANK_OK : RANK_PARALLEL_VERTICAL;
    if (va) {
        node[0] = A[2];
        node[1] = B[0] * A[2] + B[1];
        return RANK_OK;
    }
    if (vb) {
        node[0] = B[2];
        node[1] = A[0] * B[2] + A[1];
        return RANK_OK;
    }
    if (std::fabs(B[0] - A[0]) < EPS) return RANK_PARALLEL;
    // Solves A[0] * x + A[1] = B[0] * x + B[1]. Slopes 1 and -1 with intercepts 0.1 and 0.5 meet
    // at x = 0.2, y = 0.3.
    const float x = -(B[1] - A[1]) / (B[0] - A[0]);
    node[0] = x;
    node[1] = A[0] * x + A[1];
    return RANK_OK;
}

// Returns 0 when the segments do not meet; otherwise the code tells where the node lies as seen
// from p1. Code 6 is p1 itself, 2 is to the left and not below, 4 is below and not to the left.
// checkAddPoint needs just zero or not, JudgeWithinTolerance uses the codes.
int cRank::CheckLineNode(const float p1[2], const float p2[2], const float lineA[3], const float q1[2],
                         const float q2[2], const float lineB[3])
{
    float n[2] = {0.0f, 0.0f};
    if (CalculateLineNode(lineA, lineB, n) != RANK_OK) return 0;
    for (int c = 0; c < 2; ++c)
        if (!OnSegment(n[c], p1[c], p2[c]) || !OnSegment(n[c], q1[c], q2[c])) return 0;
    const float dx = n[0] - p1[0], dy = n[1] - p1[1];
    if (dx >= 0 && dy >= 0) return std::fabs(dx) < EPS && std::fabs(dy) < EPS ? 6 : 1;
    if (dx < 0 && dy >= 0) return 2;
    if (dx >= 0 && dy < 0) return 4;
    // The node is to the lower left of p1, the direction of a ray towards the origin; code 5
    // reports that it falls on an end of the other segment.
    return Near(n, q1) || Near(n, q2) ? 5 : 1;
}

int32_t cRank::checkAddPoint(const float p[2], const float (*c)[2], int n)
{
    // With fewer than three earlier corners the result is at most a triangle, whose edges cannot
    // cross.
    if (n < 3) return RANK_OK;
    float line[3], edge[3];
    if (!Near(p, c[0]) && CalculateLineParam(p, c[0], line)) {
        for (int k = 0; k <= n - 4; ++k) {
            if (Near(c[k + 1], c[k + 2]) || !CalculateLineParam(c[k + 1], c[k + 2], edge)) continue;
            if (CheckLineNode(p, c[0], line, c[k + 1], c[k + 2], edge) != 0) return RANK_CLOSING_CROSSES;
        }
    }
    if (!Near(p, c[n - 1]) && CalculateLineParam(p, c[n - 1], line)) {
        // The edge that ends at c[n - 1] is left out because it meets the new one there. With n =
        // 4, edges 0-1 and 1-2 are tested and 2-3 is not.
        for (int k = 0; k <= n - 3; ++k) {
            if (Near(c[k], c[k + 1]) || !CalculateLineParam(c[k], c[k + 1], edge)) continue;
            if (CheckLineNode(p, c[n - 1], line, c[k], c[k + 1], edge) != 0) return RANK_EDGE_CROSSES;
        }
    }
    return RANK_OK;
}

// Counts how often the segment from s to a point outside the polygon crosses its edges; an odd
// count means inside. For the square from 0.2 to 0.4, (0.3, 0.25) crosses once on the way to the
// origin and is inside, (0.5, 0.45) crosses twice and is outside.
int32_t cRank::JudgeWithinTolerance(const float s[2], const tLX_RANK_DATA& rank)
{
    const int n = Corners(rank);
    if (n <= 0) return RANK_OUTSIDE;
    float r[2] = {0.0f, 0.0f};
    // A point at the origin would give a ray without length, so the far end moves to (1, 1).
    if (std::fabs(s[0]) < EPS && std::fabs(s[1]) < EPS) r[0] = r[1] = 1.0f;
    for (int shift = 0; shift <= kMaxRayShifts; ++shift) {
        float ray[3];
        if (!CalculateLineParam(s, r, ray)) return RANK_OUTSIDE;
        int count = 0, remembered = 0;
        bool throughCorner = false;
        for (int k = 0; k < n && !throughCorner; ++k) {
            const float* q1 = rank.xy[k == 0 ? n - 1 : k - 1];
            const float* q2 = rank.xy[k];
            float edge[3];
            if (Near(q1, q2) || !CalculateLineParam(q1, q2, edge)) continue;
            const int code = CheckLineNode(s, r, ray, q1, q2, edge);
            // The node is s itself, so a point on an edge counts as inside.
            if (code == 6) return RANK_OK;
            // A corner belongs to two edges, which makes the count unreliable. The pass is
            // dropped, the far end moves slightly in x, and counting starts again from zero.
            if (code == 5) {
                throughCorner = true;
            } else if (code == 1 || code == 2 || code == 4) {
                // The first crossing fixes the direction code; later ones count when they carry
                // the same code.
                if (remembered == 0) {
                    remembered = code;
                    ++count;
                } else if (code == remembered) {
                    ++count;
                }
            }
        }
        if (!throughCorner) return count % 2 == 1 ? RANK_OK : RANK_OUTSIDE;
        r[0] += 1.0e-5f;
    }
    return RANK_OUTSIDE;
}

int32_t cRank::sortRank(tLX_RANK* out, const float xy[2]) const
{
    bool tried = false;
    // Slots are tried in ascending order and the first match wins, so where ranks overlap the
    // lower slot has priority.
    for (int slot = 0; slot < kSlots; ++slot) {
        if (rankIsEmpty(slot) || m_slots[slot].enabled != 1) continue;
        tried = true;
        if (JudgeWithinTolerance(xy, m_slots[slot]) == RANK_OK) {
            std::memset(out->name, 0, sizeof(out->name));
            // strncpy adds no terminator when it copies the full 15 characters; the zeroing above
            // supplies it.
            std::strncpy(out->name, m_slots[slot].name, 15);
            out->number = slot;
            return RANK_OK;
        }
    }
    std::memset(out->name, 0, sizeof(out->name));
    std::memcpy(out->name, RANKNAME_NA, sizeof(RANKNAME_NA));
    out->number = -10000;
    // Tells a point outside the enabled ranks from a table with no enabled rank to try.
    return tried ? RANK_NOT_MATCHED : RANK_NO_RANK;
}

int32_t cRank::GetRank(tLX_RANK* out, const tLX_EvxyDATA* measured) const
{
    if (!out || !measured) return RANK_MISSING;
    // Ev is handed through before the ranking, so it is set even when no rank matches; x and y
    // alone decide the rank.
    out->Ev = measured->Ev;
    const float xy[2] = {measured->x, measured->y};
    return sortRank(out, xy);
}
