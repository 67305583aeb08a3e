// Correlated colour temperature with duv (approximation formulas and the
// JIS Z 8725 isotemperature lines) and the dominant wavelength.
#include "ColorInternal.h"
#include "ColorTables.h"

#include <cmath>

namespace lxcolor {

namespace {

// Shared checks of the formula methods: u, v of the CIE 1960 diagram.
bool FormulaUv(const tagXYZ& xyz, float& u, float& v)
{
    const float X = static_cast<float>(xyz.X), Y = static_cast<float>(xyz.Y), Z = static_cast<float>(xyz.Z);
    if (X < 0.0f || Y < 0.0f || Z < 0.0f) return false;
    const float d = X + 15.0f * Y + 3.0f * Z;
    // The negated test also refuses NaN, which the sign checks above let through, and keeps d from
    // being a zero divisor.
    if (!(d > 0.0f)) return false;
    u = 4.0f * X / d;
    v = 6.0f * Y / d;
    return true;
}

// A formula result that cannot be given marks both values.
int FormulaFailure(float out[2], int code)
{
    out[0] = out[1] = CALCOLOR_NO_VALUE;
    return code;
}

// Both ends of 2300..20000 K are accepted, duv of exactly 0.1 either way is not. A NaN fails the
// comparisons and so takes the failure path.
int FormulaResult(float out[2], float tcp, float duv)
{
    if (duv > -0.1f && tcp >= 2300.0f && tcp <= 20000.0f && duv < 0.1f) {
        out[0] = tcp;
        out[1] = duv;
        return CALCOLOR_SUCCESS;
    }
    return FormulaFailure(out, CALCOLOR_ERR_OUT_OF_RANGE);
}

// Perpendicular distance, signed: positive when the point has a larger u than the line at the same
// v.
double LineDistance(const tagTcpLine& row, double u, double v)
{
    const double t = row.t;
    return ((u - row.u) - (v - row.v) * t) / std::sqrt(1.0 + t * t);
}

// Direction of (dx, dy) in thousandths of a degree, counted from the x axis: (1, 1) gives 45000
// and (0, -1) gives 270000. The zero vector has no direction and leaves angle unset.
int BateiH(int dx, int dy, int& angle)
{
    if (dx == 0 && dy == 0) return CALCOLOR_ERR_UNDEFINED;
    double a = std::atan2(static_cast<double>(dy), static_cast<double>(dx)) * 57.29577951308232;
    if (a < 0.0) a += 360.0;
    angle = static_cast<int>(a * 1000.0 + 0.5);
    return CALCOLOR_SUCCESS;
}

} // namespace

int TcpFormula02(float out[2], const tagXYZ& xyz)
{
    float u, v;
    if (!FormulaUv(xyz, u, v)) return FormulaFailure(out, CALCOLOR_ERR_COLOR_SPACE);
    if (u >= 0.286f || v <= 0.27f) return FormulaFailure(out, CALCOLOR_ERR_COLOR_SPACE);
    const float a = u - 0.286f, b = v - 0.245f, f = a / b;
    float tcp = (((129.0f * f + 613.0f) * f + 1975.0f) * f - 1376.0f) * f + 2312.0f;
    // The correction joins without a step at 2650 and takes 2500 down to 2485. It has to come
    // before duv, whose radius depends on tcp.
    if (tcp < 2650.0f) tcp = 1.1f * tcp - 265.0f;
    const float duv = std::sqrt(a * a + b * b) - (0.1091f - 0.2227e-6f * tcp);
    return FormulaResult(out, tcp, duv);
}

int TcpFormula10(float out[2], const tagXYZ& xyz)
{
    float u, v;
    if (!FormulaUv(xyz, u, v)) return FormulaFailure(out, CALCOLOR_ERR_COLOR_SPACE);
    float a, b, f, tcp, duv;
    // Two straight lines cut the diagram into three zones, each with its own centre, cubic and
    // radius. The tests are ordered: the second only sees points beyond the first line.
    if (u <= -1.7728f * v + 0.71061f) {
        a = u - 0.30573f;
        b = v - 0.22871f;
        f = a / b;
        tcp = ((-7521.8f * f - 38138.0f) * f - 73423.0f) * f - 42296.0f;
        duv = std::sqrt(a * a + b * b) - 0.1337f;
    } else if (u <= -0.38123f * v + 0.38469f) {
        a = u - 0.29435f;
        b = v - 0.23271f;
        f = a / b;
        tcp = ((-492.95f * f + 397.83f) * f - 2532.0f) * f + 2010.9f;
        duv = std::sqrt(a * a + b * b) - 0.1219f;
    } else {
        a = u - 0.31756f;
        b = v - 0.17257f;
        f = a / b;
        tcp = ((-1749.9f * f + 1964.8f) * f - 2073.2f) * f + 1890.0f;
        duv = std::sqrt(a * a + b * b) - 0.1863f;
    }
    return FormulaResult(out, tcp, duv);
}

int TcpJis(int observer, float out[2], const tagYxy& Yxy)
{
    const double x = Yxy.x, y = Yxy.y;
    if (!(x >= 0.0) || !(y >= 0.0)) return CALCOLOR_ERR_ARGUMENT;
    const tagTcpLine* table = observer == 0 ? tableTcp_02 : tableTcp_10;
    const double den = 6.0 * y - x + 1.5;
    const double u = 2.0 * x / den, v = 3.0 * y / den;
    // An infinite x or y, or x = 6y + 1.5 (beyond every chromaticity), has
    // no place in the u, v diagram.
    if (!std::isfinite(u) || !std::isfinite(v)) return CALCOLOR_ERR_ARGUMENT;

    // Nearest isotemperature line among rows 1..64 (row 0, the infinite
    // temperature, only serves as a neighbour in the interpolation).
    int j = 1;
    double dj = LineDistance(table[1], u, v);
    for (int i = 2; i <= 64; ++i) {
        const double d = LineDistance(table[i], u, v);
        if (std::fabs(d) < std::fabs(dj)) {
            dj = d;
            j = i;
        }
    }
    // Take the line on the low-temperature side of the point as j.
    const double t = table[j].t;
    const double foot = (u * t * t + table[j].u) / (t * t + 1.0) + (v - table[j].v) * t / (t * t + 1.0);
    // A foot to the right of the point puts the point between rows j - 1 and j; stepping back
    // restores the rule that it lies between j and j + 1.
    if (foot > u) {
        --j;
        dj = LineDistance(table[j], u, v);
    }
    if (j < 1 || j >= 64) {
        // Beyond the first line (above 100000 K) or on the last one (below
        // 1563 K): outside the tables, and the neighbour line is missing.
        out[0] = out[1] = CALCOLOR_NO_VALUE;
        return CALCOLOR_ERR_OUT_OF_RANGE;
    }
    const double d2 = LineDistance(table[j + 1], u, v);
    const double p = std::fabs(dj) / (std::fabs(dj) + std::fabs(d2));
    // Rows are 10 mired apart and p is the fraction of the way to the next. With k - 1 = 20, p = 0
    // gives 5000 K and p = 0.5 about 4878 K.
    const double tcp = 1e6 / (10.0 * (table[j].k - 1 + p));
    if (tcp < 1563.0 || tcp >= 100000.0) {
        out[0] = out[1] = CALCOLOR_NO_VALUE;
        return CALCOLOR_ERR_OUT_OF_RANGE;
    }
    const tagTcpLine& lo = table[j - 1];
    const tagTcpLine& mid = table[j];
    const tagTcpLine& hi = table[j + 1];
    // Parabola through three neighbouring locus points: p = 0 gives mid, p = 1 gives hi, p = -1
    // would give lo. This is why j needs a row on either side.
    const double up = mid.u + p * (hi.u - lo.u) / 2.0 + p * p * ((hi.u + lo.u) / 2.0 - mid.u);
    const double vp = mid.v + p * (hi.v - lo.v) / 2.0 + p * p * ((hi.v + lo.v) / 2.0 - mid.v);
    double duv = std::sqrt((u - up) * (u - up) + (v - vp) * (v - vp));
    if (vp > v) duv = -duv;
    if (std::fabs(duv) > 0.1) {
        out[0] = out[1] = CALCOLOR_NO_VALUE;
        return CALCOLOR_ERR_OUT_OF_RANGE;
    }
    out[0] = static_cast<float>(tcp);
    out[1] = static_cast<float>(duv);
    return CALCOLOR_SUCCESS;
}

// color supplies the observer and receives wavelength and purity in values[1] and values[2];
// values[0] is left as found.
int Cal_DominantWL(const double Yxy[3], tCOLOR* color)
{
    const tagChromaticity* locus = color->observer == 0 ? Locus2 : Locus10;
    const int white = 33333;

    int angle[69];
    for (int i = 0; i < 69; ++i)
        if (BateiH(locus[i].x - white, locus[i].y - white, angle[i]) != CALCOLOR_SUCCESS)
            return CALCOLOR_ERR_UNDEFINED;
    for (int i = 1; i < 69; ++i)
        if (angle[i] > angle[0]) angle[i] -= 360000;
    // Working outwards from index 34, flattens any reversal, so the angles never rise with the
    // index and the searches below can stop at the first crossing.
    for (int i = 35; i < 69; ++i)
        if (angle[i] > angle[i - 1]) angle[i] = angle[i - 1];
    for (int i = 33; i >= 0; --i)
        if (angle[i] < angle[i + 1]) angle[i] = angle[i + 1];

    const int xs = static_cast<int>(Yxy[1] * 100000.0 + 0.5) - white;
    const int ys = static_cast<int>(Yxy[2] * 100000.0 + 0.5) - white;
    int h;
    if (BateiH(xs, ys, h) != CALCOLOR_SUCCESS) return CALCOLOR_ERR_UNDEFINED;

    int sign = 1;
    if (h > angle[0]) {
        // With angle[0] = 244000 and angle[68] = -10000, h = 355000 becomes -5000 on the long-wave
        // end, while h = 300000 lies in the gap and turns to 120000.
        const int h1 = h - 360000;
        if (h1 >= angle[68]) {
            h = h1;
        } else {
            h -= 180000;  // the purple gap: complementary direction
            sign = -1;
        }
    }

    int i0, i1;
    if (angle[34] > h) {
        int i = 35;
        while (i < 69 && angle[i] > h) ++i;
        if (i >= 69) return CALCOLOR_ERR_UNDEFINED;
        i0 = i - 1;
        i1 = i;
    } else if (angle[34] == h) {
        i0 = 34;
        i1 = 35;
    } else {
        int i = 33;
        while (i >= 0 && angle[i] < h) --i;
        if (i < 0) return CALCOLOR_ERR_UNDEFINED;
        i0 = i;
        i1 = i + 1;
    }
    // Flattened neighbours can share an angle, and frac would then divide by zero.
    if (angle[i0] == angle[i1]) return CALCOLOR_ERR_UNDEFINED;

    // In the gap the sample faces the straight line joining both ends of the locus, so purity is
    // measured to that line, while the wavelength still comes from i0 and i1.
    const tagChromaticity p1 = sign > 0 ? locus[i0] : locus[0];
    const tagChromaticity p2 = sign > 0 ? locus[i1] : locus[68];
    const double x1 = p1.x, y1 = p1.y, x2 = p2.x, y2 = p2.y;
    const double den = (x2 - white) * (y1 - y2) - (y2 - white) * (x1 - x2);
    if (std::fabs(den) < ZERO) return CALCOLOR_ERR_UNDEFINED;

    const double frac = static_cast<double>(h - angle[i0]) / static_cast<double>(angle[i1] - angle[i0]);
    // Rounded to hundredths of a nanometre: i0 = 34 with frac = 0.25 gives 551.25. The sign then
    // makes a complementary wavelength negative.
    const double lambda = static_cast<int>((i0 + frac) * 500.0 + 38000.5) / 100.0;
    color->values[1] = static_cast<float>(sign * lambda);
    color->values[2] = static_cast<float>(((y1 - y2) * xs - (x1 - x2) * ys) / den * 100.0);
    return CALCOLOR_SUCCESS;
}

} // namespace lxcolor
