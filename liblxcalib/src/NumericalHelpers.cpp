// Numerical helpers: matrix-vector and inner products, Lagrange, bicubic
// and bilinear interpolation. liblxcolor compiles this same file, so both
// libraries carry the routines under the same names; each binds its own
// copy (-Bsymbolic), so loading both into one process is safe.
#if defined(LXCOLOR_BUILD)
#include "lxcolor.h"
#define NUMERIC_API LXCOLOR_API
#else
#include "lxcalib.h"
#define NUMERIC_API LXCALIB_API
#endif

#include <cstddef>

namespace {

// The bicubic weight matrix of the published method (Numerical Recipes,
// bcucof).
const int kBcuWeights[16][16] = {
    {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0},
    {-3, 0, 0, 3, 0, 0, 0, 0, -2, 0, 0, -1, 0, 0, 0, 0},
    {2, 0, 0, -2, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0},
    {0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0},
    {0, 0, 0, 0, -3, 0, 0, 3, 0, 0, 0, 0, -2, 0, 0, -1},
    {0, 0, 0, 0, 2, 0, 0, -2, 0, 0, 0, 0, 1, 0, 0, 1},
    {-3, 3, 0, 0, -2, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, -3, 3, 0, 0, -2, -1, 0, 0},
    {9, -9, 9, -9, 6, 3, -3, -6, 6, -6, -3, 3, 4, 2, 1, 2},
    {-6, 6, -6, 6, -4, -2, 2, 4, -3, 3, 3, -3, -2, -1, -1, -2},
    {2, -2, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 2, -2, 0, 0, 1, 1, 0, 0},
    {-6, 6, -6, 6, -3, -3, 3, 3, -4, 4, 2, -2, -2, -2, -1, -1},
    {4, -4, 4, -4, 2, 2, -2, -2, 2, -2, -2, 2, 1, 1, 1, 1},
};

// Lagrange polynomial through the given nodes at x.
float LagrangeTerm(const float* xs, const float* ys, const unsigned* nodes, int count, float x)
{
    float value = 0.0f;
    for (int a = 0; a < count; ++a) {
        // For nodes 0, 1, 2 with values 0, 1, 4 and x = 1.5, the terms are 0, 0.75 and 1.5, which
        // sum to 2.25. The nodes must be distinct, since their differences are divisors.
        float term = ys[nodes[a]];
        for (int b = 0; b < count; ++b)
            if (b != a) term *= (x - xs[nodes[b]]);
        for (int b = 0; b < count; ++b)
            if (b != a) term /= (xs[nodes[a]] - xs[nodes[b]]);
        value += term;
    }
    return value;
}

} // namespace

extern "C" {

// The matrix is stored row by row. No rows counts as success even without an output, and a missing
// matrix or vector gives zeros. Output must not overlap vector, which is read again for each row.
NUMERIC_API int MMULT(float* output, const float* matrix, int cols, unsigned rows, const float* vector)
{
    if (rows < 1) return 1;
    if (!output) return 0;
    for (unsigned r = 0; r < rows; ++r) {
        float sum = 0.0f;
        // The index is computed as size_t, so a large rows * cols product does not overflow int.
        if (cols >= 1 && matrix && vector)
            for (int c = 0; c < cols; ++c) sum += matrix[static_cast<std::size_t>(r) * cols + c] * vector[c];
        output[r] = sum;
    }
    return 1;
}

// Empty or null input yields 0, which the caller cannot tell from a genuine zero product.
NUMERIC_API float InnerProduct(const float* a, const float* b, int n)
{
    float sum = 0.0f;
    if (n < 1 || !a || !b) return sum;
    for (int i = 0; i < n; ++i) sum += a[i] * b[i];
    return sum;
}

// Expects xs in ascending order. The end intervals use a parabola through three nodes and the
// inner ones a cubic through four; beyond the ends the same parabola extrapolates.
NUMERIC_API int InterpolateLaglangePoint(float* output, const float* xs, const float* ys, unsigned n, float x)
{
    if (!output || !xs || !ys || n < 3) return 0;
    if (x <= xs[1]) {
        const unsigned nodes[3] = {0, 1, 2};
        *output = LagrangeTerm(xs, ys, nodes, 3, x);
        return 1;
    }
    // Three nodes serve only x up to the middle one; anything above needs a fourth.
    if (n < 4) return 0;
    if (x >= xs[n - 2]) {
        const unsigned nodes[3] = {n - 3, n - 2, n - 1};
        *output = LagrangeTerm(xs, ys, nodes, 3, x);
        return 1;
    }
    for (unsigned i = 0; i + 3 < n; ++i) {
        // Picks the window with two nodes on each side of x; x on a node counts as the left inner
        // one. For xs = 0, 1, 2, 3, 4 and x = 2, the window is nodes 1 to 4.
        if (xs[i] < x && xs[i + 1] <= x && x < xs[i + 2] && x < xs[i + 3]) {
            const unsigned nodes[4] = {i, i + 1, i + 2, i + 3};
            *output = LagrangeTerm(xs, ys, nodes, 4, x);
            return 1;
        }
    }
    return 0;
}

// Stops at the first target that fails, with the earlier outputs already written.
NUMERIC_API int InterpolateLaglange(const float* targets, float* outputs, int m, const float* xs, const float* ys,
                                    unsigned n)
{
    if (m < 1) return 1;
    if (!targets || !outputs) return 0;
    for (int i = 0; i < m; ++i)
        if (!InterpolateLaglangePoint(&outputs[i], xs, ys, n, targets[i])) return 0;
    return 1;
}

// The four corners run around the cell: (low x, low y), (high, low), (high, high), (low, high). In
// c[r][col], r is the power of t and col the power of u.
NUMERIC_API int bcucof(const float* y, const float* y1, const float* y2, const float* y12, float c[4][4],
                       float d1, float d2)
{
    if (!y || !y1 || !y2 || !y12 || !c) return 0;
    float x[16];
    const float d1d2 = d1 * d2;
    for (int i = 0; i < 4; ++i) {
        x[i] = y[i];
        // Derivatives are multiplied by the cell size because the polynomial runs over t and u
        // from 0 to 1, not over x and y.
        x[i + 4] = y1[i] * d1;
        x[i + 8] = y2[i] * d2;
        x[i + 12] = y12[i] * d1d2;
    }
    float cl[16];
    for (int l = 0; l < 16; ++l) {
        float s = 0.0f;
        for (int k = 0; k < 16; ++k) s += static_cast<float>(kBcuWeights[l][k]) * x[k];
        cl[l] = s;
    }
    int l = 0;
    // Rows of the weight matrix map to c row by row: row 0 gives c[0][0] = y[0], and row 1 gives
    // c[0][1] = y2[0] * d2.
    for (int r = 0; r < 4; ++r)
        for (int col = 0; col < 4; ++col) c[r][col] = cl[l++];
    return 1;
}

// In z, x runs fastest. Points on the border are accepted; outside it the result is 0 and output
// keeps its old value.
NUMERIC_API int bcuint(const float* z, int nx, int ny, const float* xs, const float* ys, float* output, float x,
                       float y)
{
    if (!z || !xs || !ys || !output || nx < 2 || ny < 2) return 0;
    if (x < xs[0] || x > xs[nx - 1] || y < ys[0] || y > ys[ny - 1]) return 0;
    int i0 = 0, j0 = 0;
    // Takes the first cell whose upper edge reaches x, so a point on an inner grid line belongs to
    // the cell below it.
    for (int i = 0; i <= nx - 2; ++i)
        if (xs[i + 1] >= x) { i0 = i; break; }
    for (int j = 0; j <= ny - 2; ++j)
        if (ys[j + 1] >= y) { j0 = j; break; }
    const int i1 = i0 + 1, j1 = j0 + 1;
    auto Z = [&](int i, int j) { return z[static_cast<std::size_t>(j) * nx + i]; };
    // This corner order has to match the one that bcucof's weights assume.
    const int ci[4] = {i0, i1, i1, i0};
    const int cj[4] = {j0, j0, j1, j1};
    float yv[4], y1[4], y2[4], y12[4];
    for (int k = 0; k < 4; ++k) {
        const int i = ci[k], j = cj[k];
        // Neighbours are clamped to the grid, so a border point gets a one-sided difference: at i
        // = 0 it spans xs[0] to xs[1] instead of two cells.
        const int im = i - 1 < 0 ? 0 : i - 1, ip = i + 1 > nx - 1 ? nx - 1 : i + 1;
        const int jm = j - 1 < 0 ? 0 : j - 1, jp = j + 1 > ny - 1 ? ny - 1 : j + 1;
        yv[k] = Z(i, j);
        y1[k] = (Z(ip, j) - Z(im, j)) / (xs[ip] - xs[im]);
        y2[k] = (Z(i, jp) - Z(i, jm)) / (ys[jp] - ys[jm]);
        y12[k] = (Z(ip, jp) - Z(ip, jm) - Z(im, jp) + Z(im, jm)) / ((ys[jp] - ys[jm]) * (xs[ip] - xs[im]));
    }
    const float d1 = xs[i1] - xs[i0], d2 = ys[j1] - ys[j0];
    // Repeated grid values give a cell without width, and t or u would divide by zero.
    if (d1 == 0.0f || d2 == 0.0f) return 0;
    float c[4][4];
    bcucof(yv, y1, y2, y12, c, d1, d2);
    const float t = (x - xs[i0]) / d1, u = (y - ys[j0]) / d2;
    float v = 0.0f;
    // Horner's scheme: each pass evaluates one row as a cubic in u, and the outer steps combine
    // the rows as a cubic in t.
    for (int r = 3; r >= 0; --r) v = v * t + ((c[r][3] * u + c[r][2]) * u + c[r][1]) * u + c[r][0];
    *output = v;
    return 1;
}

// Unlike bcuint, it rejects points on the outer border and sets output to 0 on failure.
NUMERIC_API int bliint(const float* z, unsigned nx, int ny, const float* xs, const float* ys, float* output, float x,
                       float y)
{
    if (!output) return 0;
    *output = 0.0f;
    if (!z || !xs || !ys || nx < 2 || ny < 2) return 0;
    // The negated form also turns away NaN coordinates.
    if (!(xs[0] < x && x < xs[nx - 1] && ys[0] < y && y < ys[ny - 1])) return 0;
    int ci = -1, cj = -1;
    // Both cell edges are inclusive and the first match wins, so x on an inner grid line takes the
    // lower cell with t = 1.
    for (unsigned i = 0; i + 1 < nx; ++i)
        if (xs[i] <= x && x <= xs[i + 1]) { ci = static_cast<int>(i); break; }
    for (int j = 0; j + 1 < ny; ++j)
        if (ys[j] <= y && y <= ys[j + 1]) { cj = j; break; }
    if (ci < 0 || cj < 0) return 0;
    auto Z = [&](int i, int j) { return z[static_cast<std::size_t>(j) * nx + i]; };
    // The four corner weights add up to 1: t = 0.25 and u = 0.5 give 0.375, 0.125, 0.125 and
    // 0.375, in the order of the sum below.
    const float t = (x - xs[ci]) / (xs[ci + 1] - xs[ci]);
    const float u = (y - ys[cj]) / (ys[cj + 1] - ys[cj]);
    *output = (1 - t) * (1 - u) * Z(ci, cj) + t * (1 - u) * Z(ci + 1, cj) + t * u * Z(ci + 1, cj + 1) +
              (1 - t) * u * Z(ci, cj + 1);
    return 1;
}

} // extern "C"
