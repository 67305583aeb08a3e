// Light-source model, the search: the roughness evaluation, the quadratic
// fit, Brent's minimisation of the wavelength offset, the model's
// reflectance road and the pre-radiance factor.
#include "CalibInternal.h"

#include <cmath>
#include <cstring>

namespace lxcalib {

namespace {

// E works out as 1000 * mean(d2^2) / mean(data)^2, where d2 is the second difference. This limit
// therefore accepts a root-mean-square second difference of up to about 0.24 % of the mean level.
constexpr float kAcceptedE = 0.005555555f;  // largest evaluation accepted for an offset
// Passed both for the start at offset 0 and for each shifted evaluation, so that the E values
// compared with each other come from the same kind of coefficients.
constexpr uint32_t kSearchMode = 3;          // brightness coefficients with stray-light correction

// Pixel nearest x among those strictly inside (x - 5, x + 5); -1 for none.
int NearestInside(const float* wavelength, int n, float x)
{
    int best = -1;
    float bestDistance = 0.0f;
    for (int i = 0; i < n; ++i) {
        // Both ends are excluded: for x = 440, pixels at exactly 435 or 445 do not count. A NaN
        // wavelength fails the comparison and is skipped too.
        if (!(x - 5.0f < wavelength[i] && wavelength[i] < x + 5.0f)) continue;
        const float distance = std::fabs(wavelength[i] - x);
        // The strict comparison keeps the earlier pixel on a tie: with 438 and 442 around 440, the
        // one met first stays.
        if (best < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

// E of the model at one offset, as Brent's method sees it.
struct Objective {
    const float* illuminant;
    const float* spectra;
    uint32_t selector;
    // Stays set once an evaluation has failed. The call operator can only return a float, so
    // BrentMinimum tests this after each call and its caller tests it again before using the
    // result.
    bool failed = false;

    float operator()(float delta)
    {
        float e[3];
        if (!CalcBrightnessCoefBothSearchEx_sub05(illuminant, spectra, selector, delta, e)) failed = true;
        return e[2];
    }
};

// Brent's minimisation on [a, b] from a start inside it: each step fits a
// parabola through the three best points seen (x, w, v) and moves to its
// vertex when that lies inside the bracket and the step shrinks faster than
// half the step before last; otherwise it takes a golden-section step into
// the larger part of the bracket. Stops when the bracket is within the
// tolerance of x or after maxIterations evaluations.
float BrentMinimum(Objective& f, float a, float b, float start, float startValue, float relative, float absolute,
                   int maxIterations, float* minimum)
{
    constexpr float kGolden = 0.3819660f;  // (3 - sqrt 5) / 2
    float x = start, w = start, v = start;
    float fx = startValue, fw = startValue, fv = startValue;
    float step = 0.0f, stepBefore = 0.0f;
    for (int iteration = 0; iteration < maxIterations; ++iteration) {
        const float middle = 0.5f * (a + b);
        // The tolerance grows with x: with relative = 0.002 and x = 0.5, tol1 is about 0.001.
        // Absolute keeps it above zero when x is 0.
        const float tol1 = relative * std::fabs(x) + absolute, tol2 = 2.0f * tol1;
        if (std::fabs(x - middle) <= tol2 - 0.5f * (b - a)) break;
        bool golden = true;
        // stepBefore starts at 0, so the first iteration skips the parabola, which would have
        // three identical points, and takes a golden-section step.
        if (std::fabs(stepBefore) > tol1) {
            // Vertex of the parabola through (x, fx), (w, fw), (v, fv),
            // as x + p / q.
            const float r = (x - w) * (fx - fv);
            float q = (x - v) * (fx - fw);
            // For example, f = (x - 0.5)^2 with x = 0, w = 1, v = -1 gives r = 2, q = 0 and p = 2.
            // Then q becomes -4 and its absolute value 4, so the step p / q is 0.5, exactly the
            // vertex.
            float p = (x - v) * q - (x - w) * r;
            q = 2.0f * (q - r);
            if (q > 0.0f) p = -p;
            q = std::fabs(q);
            const float older = stepBefore;
            stepBefore = step;
            // q is positive or zero here and the sign of the step sits in p, so the bracket limits
            // can be tested without dividing. With q = 0 the first test is true whatever p is,
            // which forces a golden step and keeps p / q from dividing by zero.
            if (!(std::fabs(p) >= std::fabs(0.5f * q * older) || p <= q * (a - x) || p >= q * (b - x))) {
                step = p / q;
                const float u = x + step;
                // A vertex within tol2 of a bracket end is replaced by a step of tol1 from x
                // towards the middle, so that the bracket keeps shrinking from both sides.
                if (u - a < tol2 || b - u < tol2) step = middle >= x ? tol1 : -tol1;
                golden = false;
            }
        }
        if (golden) {
            // The larger part of the bracket is the one on the far side of the middle. When x is
            // the exact centre of a 0.4 wide bracket, stepBefore is -0.2 and the first probe lies
            // 0.0764 below x.
            stepBefore = x >= middle ? a - x : b - x;
            step = kGolden * stepBefore;
        }
        // Probes are kept at least tol1 away from x, because closer values of f would differ by
        // little more than rounding.
        const float u = std::fabs(step) >= tol1 ? x + step : x + (step >= 0.0f ? tol1 : -tol1);
        const float fu = f(u);
        // Must come before fu is compared: a failed evaluation yields -1, which would otherwise
        // win as the smallest value.
        if (f.failed) break;
        // The new point is at least as good, so the old x becomes a bracket end and the three
        // points move down one place. An equal value also moves x.
        if (fu <= fx) {
            if (u >= x) a = x;
            else b = x;
            v = w;
            fv = fw;
            w = x;
            fw = fx;
            x = u;
            fx = fu;
        } else {
            // The new point is worse, so x stays and u closes the bracket on its own side.
            if (u < x) a = u;
            else b = u;
            // The equality tests fill w and v with distinct points early on, while they still hold
            // copies of the start.
            if (fu <= fw || w == x) {
                v = w;
                fv = fw;
                w = u;
                fw = fu;
            } else if (fu <= fv || v == x || v == w) {
                v = u;
                fv = fu;
            }
        }
    }
    *minimum = fx;
    return x;
}

} // namespace

} // namespace lxcalib

using namespace lxcalib;

extern "C" {

// Writes -1 for an end that has no pixel within reach, even though it then returns 0. The order of
// the two indices is not tested here; MeasWaveShiftEvaluation rejects last < first.
LXCALIB_API int CalcEvalMeasWaveShiftRegion(const float* wavelength, int n, int32_t* first, int32_t* last)
{
    if (!wavelength || !first || !last || n < 1) return 0;
    const int from = NearestInside(wavelength, n, 440.0f), to = NearestInside(wavelength, n, 510.0f);
    *first = from;
    *last = to;
    return from >= 0 && to >= 0 ? 1 : 0;
}

// Fills evaluation with R (roughness), M (mean level times 100) and E = 1000 * R / M^2. Dividing
// by M^2 makes E independent of the scale of the data, so a dim and a bright spectrum of the same
// shape score alike. Smaller is smoother.
LXCALIB_API int MeasWaveShiftEvaluation(float* evaluation, const float* data, int first, int last)
{
    if (!evaluation || !data) return 0;
    evaluation[0] = evaluation[1] = 0.0f;
    // E cannot be negative when computed, so -1 marks that there is none.
    evaluation[2] = -1.0f;
    // The second differences read two pixels beyond the last.
    if (first < 0 || last < first || last + 2 > kPixels - 1) return 0;
    const float count = static_cast<float>(last - first + 1);
    float rough = 0.0f, sum = 0.0f;
    for (int i = first; i <= last; ++i) {
        // Zero on any straight stretch, so only curvature counts: the values 1, 2, 4 give 1 - 4 +
        // 4 = 1.
        const float d2 = data[i] - 2.0f * data[i + 1] + data[i + 2];
        rough += d2 * d2;
        sum += data[i];
    }
    const float R = 10000.0f * rough / count, M = 100.0f * sum / count;
    evaluation[0] = R;
    evaluation[1] = M;
    // A zero, negative or NaN mean leaves R and M filled in but E at -1.
    if (!(M > 0.0f)) return 0;
    evaluation[2] = 1000.0f * R / (M * M);
    return 1;
}

LXCALIB_API int EvalMeasWaveShift(float* evaluation, const void* /*reserved*/, const float* data, int first, int last)
{
    return MeasWaveShiftEvaluation(evaluation, data, first, last);
}

// The threshold on M means that the mean of the data must be at least 0.04. The evaluation is
// handed out even when the judgement is negative, and may be null when only the verdict is wanted.
LXCALIB_API int EvalMeasWaveShiftJudgeFirst(const float* data, int first, int last, float* evaluation)
{
    float e[3];
    const int ok = MeasWaveShiftEvaluation(e, data, first, last);
    if (evaluation) std::memcpy(evaluation, e, sizeof(e));
    return ok && e[1] >= 4.0f ? 1 : 0;
}

// The three values are taken to lie at -1, 0 and 1, which gives a * x^2 + b * x + c directly. For
// y = 3, 1, 2 the result is a = 1.5, b = -0.5, c = 1.
LXCALIB_API int MakeQuadraticPolynomialCoef(const float* y, float* coefficients)
{
    if (!y || !coefficients) return 0;
    coefficients[0] = (y[0] + y[2]) / 2.0f - y[1];
    coefficients[1] = (y[2] - y[0]) / 2.0f;
    coefficients[2] = y[1];
    return 1;
}

// Kind is 0 for a minimum, 1 for a maximum and 2 when there is no usable curvature. With a = 1.5,
// b = -0.5, c = 1 the vertex is about 0.167 and the extreme about 0.958.
LXCALIB_API int EvalQuadraticPolynomial(const float* coefficients, float* extreme, float* vertex, int* kind)
{
    if (!coefficients || !extreme || !vertex || !kind) return 0;
    const float a = coefficients[0], b = coefficients[1], c = coefficients[2];
    // Written as two negated comparisons so that a NaN coefficient also ends as kind 2. Extreme
    // and vertex are left untouched then.
    if (!(a > 1e-10f) && !(a < -1e-10f)) {
        *kind = 2;
        return 0;
    }
    *vertex = -b / (2.0f * a);
    *extreme = c - b * b / (4.0f * a);
    *kind = a > 0.0f ? 0 : 1;
    return 1;
}

// The marker -1 also compares below the limit, so a caller has to test the return code of the
// evaluation first.
LXCALIB_API int IsOKCoefC(float value)
{
    return value <= kAcceptedE ? 1 : 0;
}

// Each record is four floats: the first is minimised, the third is held against the acceptance
// limit and the fourth is the offset returned. The shift is -100 whenever the result is 0.
LXCALIB_API int CalcBestWaveLengthShift(const float* records, int count, float* shift)
{
    if (!shift) return 0;
    *shift = -100.0f;
    if (!records || count < 1) return 0;
    int best = 0;
    for (int i = 1; i < count; ++i)
        if (records[4 * i] < records[4 * best]) best = i;
    // A smallest value at either end is not enclosed by larger neighbours, so the true minimum may
    // lie outside the scan. Fewer than three records therefore cannot succeed.
    if (best == 0 || best == count - 1 || !IsOKCoefC(records[4 * best + 2])) return 0;
    *shift = records[4 * best + 3];
    return 1;
}

// Selectors 1 and 2 evaluate one brightness row directly; any other value evaluates the blend of
// both. It relies on the weights and the pixel range that sub02 stored in the shared state.
LXCALIB_API int CalcBrightnessCoefBothSearchEx_sub01(uint32_t selector, float* evaluation)
{
    VfsmState& s = Vfsm();
    const float* data = s.emission;
    if (selector == 1) data = s.brightness[0];
    else if (selector == 2) data = s.brightness[1];
    // The blend follows the coefficients of the offset being evaluated.
    else if (!CalcEmissionCoef(s.emission, s.brightness[1], s.brightness[0], s.weight, s.wavelength, kPixels))
        return 0;
    return MeasWaveShiftEvaluation(evaluation, data, s.first, s.last);
}

// Prepares the shared state at offset 0 and has to run before the other steps. The order inside
// matters: the blend needs both the brightness rows and the weights, and the later evaluations
// reuse the weights and the pixel range without recomputing them.
LXCALIB_API int CalcBrightnessCoefBothSearchEx_sub02(const float* illuminant, const float* spectra)
{
    VfsmState& s = Vfsm();
    if (!illuminant) return 0;
    if (!CalcBrightnessCoefBoth(&s.brightness[0][0], illuminant, s.wavelength, spectra, kSearchMode, 1, 0.0f))
        return 0;
    // The illuminant holds two rows of kPixels, and the second is passed ahead of the first, just
    // as brightness[1] goes ahead of brightness[0] in the blend below.
    if (!CalcWeightCoef(s.weight, nullptr, illuminant + kPixels, illuminant, s.wavelength, kPixels, 0)) return 0;
    if (!CalcEmissionCoef(s.emission, s.brightness[1], s.brightness[0], s.weight, s.wavelength, kPixels)) return 0;
    return CalcEvalMeasWaveShiftRegion(s.wavelength, kPixels, &s.first, &s.last);
}

LXCALIB_API int CalcBrightnessCoefBothSearchEx_sub03(float* evaluation)
{
    const VfsmState& s = Vfsm();
    return EvalMeasWaveShiftJudgeFirst(s.emission, s.first, s.last, evaluation);
}

// One full evaluation at offset delta. It overwrites the shared brightness rows, so after a series
// of calls they belong to the offset evaluated last.
LXCALIB_API int CalcBrightnessCoefBothSearchEx_sub05(const float* illuminant, const float* spectra,
                                                     uint32_t selector, float delta, float* evaluation)
{
    VfsmState& s = Vfsm();
    if (!evaluation) return 0;
    evaluation[0] = evaluation[1] = 0.0f;
    evaluation[2] = -1.0f;
    if (!CalcBrightnessCoefBoth(&s.brightness[0][0], illuminant, s.wavelength, spectra, kSearchMode, 1, delta))
        return 0;
    return CalcBrightnessCoefBothSearchEx_sub01(selector, evaluation);
}

// Fills only y[0] and y[2], at offsets -1 and 1. The caller supplies y[1], the value at offset 0.
LXCALIB_API int CalcBrightnessCoefBothSearchEx_sub04(const float* illuminant, const float* spectra,
                                                     uint32_t selector, float* y)
{
    if (!y) return 0;
    float e[3];
    if (!CalcBrightnessCoefBothSearchEx_sub05(illuminant, spectra, selector, -1.0f, e)) return 0;
    y[0] = e[2];
    if (!CalcBrightnessCoefBothSearchEx_sub05(illuminant, spectra, selector, 1.0f, e)) return 0;
    y[2] = e[2];
    return 1;
}

// The return value tells whether the search ran, found whether it produced an offset: 1 with found
// at 0 is a regular outcome, while 0 means bad arguments or a failed calculation. A three-point
// parabola gives the rough place and Brent's method refines it.
LXCALIB_API int CalcBrightnessCoefBothSearchEx(const void* /*reserved*/, const float* illuminant, const float* spectra,
                                               uint32_t selector, uint32_t* found, int check)
{
    if (check != 1 || !found || !illuminant || !spectra) return 0;
    VfsmState& s = Vfsm();
    *found = 0;
    if (!CalcBrightnessCoefBothSearchEx_sub02(illuminant, spectra)) return 0;
    float judged[3];
    // Too little signal to judge by: the search ends without an offset.
    if (!CalcBrightnessCoefBothSearchEx_sub03(judged)) return 1;
    float y[3] = {0.0f, judged[2], 0.0f};
    if (!CalcBrightnessCoefBothSearchEx_sub04(illuminant, spectra, selector, y)) return 0;
    float coefficients[3], extreme = 0.0f, vertex = 0.0f;
    int kind = 2;
    MakeQuadraticPolynomialCoef(y, coefficients);
    const int fitted = EvalQuadraticPolynomial(coefficients, &extreme, &vertex, &kind);
    if (!fitted || kind != 0) return 1;  // a maximum or a flat parabola: no offset
    // Provisional: the refined offset replaces it only if its E is accepted, so delta counts only
    // together with found.
    s.delta = vertex;
    *found = 1;
    float start[3];
    // Brent's method needs the real value at its start; the extreme of the parabola is only an
    // estimate of it.
    if (!CalcBrightnessCoefBothSearchEx_sub05(illuminant, spectra, selector, vertex, start)) {
        *found = 0;
        return 0;
    }
    Objective objective{illuminant, spectra, selector};
    float smallest = start[2];
    // Searches 0.2 to each side of the vertex with at most 15 further evaluations.
    const float best = BrentMinimum(objective, vertex - 0.2f, vertex + 0.2f, vertex, start[2], 0.002f, 1e-10f, 15,
                                    &smallest);
    if (objective.failed) {
        *found = 0;
        return 0;
    }
    if (IsOKCoefC(smallest)) s.delta = best;
    else *found = 0;
    // The parabola was sampled from -1 to 1, so an offset on or beyond those ends is an
    // extrapolation and is dropped.
    if (*found && !(s.delta > -1.0f && s.delta < 1.0f)) *found = 0;
    return 1;
}

// raw[0] is the record used for the offset correction of raw[1] and raw[2]. A search that ends
// without an offset still counts as success and shows only in found; code 19 stands for a failed
// correction and 25 for a failed search.
LXCALIB_API uint32_t CalcRefByVFSMEx2(float* brightness, const float* illuminant, const tAVGRAWDATA* const* raw,
                                      const tMONITORDATA* monitor, uint32_t search, uint32_t* found,
                                      const tCALIBDATA* calib, const tFACTORYDATA* factory)
{
    if (!brightness || !illuminant || !raw || !monitor || !raw[0] || !raw[1] || !raw[2]) return CALIB_ERR_ARGUMENT;
    if (found) *found = 0;
    RegistPointer(raw[0], monitor, calib, factory);
    // Local copies, so the correction leaves the caller's records unchanged. The two rows lie back
    // to back, which lets the search take them through one pointer.
    float spectra[2][kPixels];
    std::memcpy(spectra[0], raw[1]->count, sizeof(spectra[0]));
    std::memcpy(spectra[1], raw[2]->count, sizeof(spectra[1]));
    if (!CorrectOffsetSimple(spectra[0], raw[0]->count) || !CorrectOffsetSimple(spectra[1], raw[0]->count))
        return 19;
    if (search) {
        uint32_t searchFound = 0;
        if (CalcBrightnessCoefBothSearchEx(nullptr, illuminant, &spectra[0][0], 0, &searchFound, 1) != 1) return 25;
        if (found) *found = searchFound;
    }
    // Where the computed coefficients should reach the brightness output
    // is not decided: it stays as the caller gave it.
    return CALIB_SUCCESS;
}

LXCALIB_API uint32_t __CalcPreRadianceFactor(const tAVGRAWDATA* records, uint32_t count,
                                             const tFACTORYDATA* factory, const tCALIBDATA* calib, float* output,
                                             uint32_t* searchMode)
{
    if ((count != 3 && count != 5) || !records || !factory || !calib || !output) return CALIB_ERR_ARGUMENT;
    const tMONITORDATA monitor[3] = {MeasDataToStrMonitorData(&records[0]), MeasDataToStrMonitorData(&records[1]),
                                     MeasDataToStrMonitorData(&records[2])};
    // The check is asked for kind 0, which it never accepts.
    if (!IsCalibrated(factory, calib, 0)) return CALIB_ERR_NOT_CALIBRATED;
    // searchMode works both ways: null or nonzero asks for the search, and found is written back
    // through it. Passing the same variable again after a fruitless search therefore turns the
    // search off.
    const uint32_t search = !searchMode || *searchMode != 0 ? 1u : 0u;
    float brightness[2 * kPixels] = {}, illuminant[2 * kPixels] = {};
    const tAVGRAWDATA* raw[3] = {&records[0], &records[1], &records[2]};
    uint32_t found = 0;
    const uint32_t code = CalcRefByVFSMEx2(brightness, illuminant, raw, monitor, search, &found, calib, factory);
    if (code != CALIB_SUCCESS) return code;
    if (searchMode) *searchMode = found;
    // The order fixes the output layout: blocks start 38 floats apart, both brightness rows first,
    // then both illuminant rows, the last at output + 114.
    const float* blocks[4] = {brightness, brightness + kPixels, illuminant, illuminant + kPixels};
    for (int b = 0; b < 4; ++b)
        if (!CorrectWavelength(factory->main.referenceWavelength, output + 38 * b, blocks[b], 38, nullptr))
            return CALIB_ERR_PRERADIANCE;
    return CALIB_SUCCESS;
}

} // extern "C"
