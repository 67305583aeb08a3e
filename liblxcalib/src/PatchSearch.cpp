// Patch search along a scan: a running peak detector and the search of the
// flat stretch that forms a patch next to a detected peak.
#include "lxcalib.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdlib>

// The state is the caller's record; the history follows it inline.
static_assert(offsetof(tPATCHSEARCH, threshold) == 128, "patch search threshold");
static_assert(offsetof(tPATCHSEARCH, history) == 132, "patch search history");
// The history adds nothing to sizeof, since its offset equals the record size, so whoever
// allocates a record must add room for the history values themselves.
static_assert(sizeof(tPATCHSEARCH) == 132, "patch search record");

namespace {

// Only normal floats pass, negative ones included; zero, subnormal, infinite and NaN values are
// all reported.
bool Unusable(float v)
{
    const int c = std::fpclassify(v);
    return c == FP_ZERO || c == FP_SUBNORMAL || c == FP_INFINITE || c == FP_NAN;
}

// Scan positions that the history can hold: 0 to n (the caller provides
// n + 1 values, see lxcalib.h).
bool HistoryHolds(int n, long first, long count)
{
    // Both ends count: with n = 200 a stretch from 0 may hold 201 values, while 202 is refused.
    return first >= 0 && count >= 0 && n >= 0 && first + count <= static_cast<long>(n) + 1;
}

// Looks at three neighbouring values; all must lie below limit and both steps between them below
// diff. The comparisons are strict, so a NaN makes the window fail.
bool FlatWindow(const float* h, float limit, float diff)
{
    return h[0] < limit && h[1] < limit && h[2] < limit && std::fabs(h[1] - h[0]) < diff &&
           std::fabs(h[2] - h[1]) < diff;
}

} // namespace

extern "C" {

LXCALIB_API int InitPatchSearch(void)
{
    return 0;
}

LXCALIB_API int CalcSmthData(void)
{
    return 0;
}

LXCALIB_API int JudgeRangeEnable(void)
{
    return 0;
}

// A negative previousPeak means that no peak has been recorded yet. GetPatchData overwrites it
// with the position of the peak it handled.
LXCALIB_API int IsFirstPeak(const tPATCHSEARCH* state)
{
    return state && state->previousPeak < 0 ? 1 : 0;
}

LXCALIB_API int GetMovAvgPivot(const tPATCHSEARCH* state, uint32_t position)
{
    if (!state) return 0;
    // For position 10 and width 5 the pivot is 10 - 2 - 1 = 7; near the start of the scan the
    // result is held at 0.
    const long pivot = static_cast<long>(position) - (state->windowWidth - 1) / 2 - 1;
    return pivot > 0 ? static_cast<int>(pivot) : 0;
}

// Sorts the caller's array in place, largest first. For an even n the lower of the two middle
// values is returned: 9, 7, 5, 3 gives 5.
LXCALIB_API uint16_t CalcMedian(uint16_t* values, int n)
{
    if (!values || n < 1) return 0;
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            if (values[j] > values[i]) std::swap(values[i], values[j]);
    return values[n / 2];
}

// Combines six weighted channels into one value, the root of the sum of their powers. Call it
// before SearchPeakPoint for each scan position, because that routine reads both the current and
// the previous value.
LXCALIB_API int CalcPeakData(tPATCHSEARCH* state)
{
    if (!state) return 0;
    float sum = 0.0f;
    for (int k = 0; k < 6; ++k) {
        float a = static_cast<float>(std::pow(static_cast<double>(state->channelSignal[k]), state->exponent));
        const float b = static_cast<float>(std::pow(static_cast<double>(state->channelWeight[k]), state->exponent));
        // A negative signal with a fractional exponent gives NaN; counting such a channel as 0
        // keeps it from spoiling the whole sum.
        if (Unusable(a)) a = 0.0f;
        sum += a * b;
    }
    for (int k = 0; k < 6; ++k) state->previousChannel[k] = state->currentChannel[k];
    // This copy must come before currentValue is replaced, or the previous value would be lost.
    state->previousValue = state->currentValue;
    state->currentValue = std::sqrt(sum);
    return 1;
}

// Answers 1 only on the call that closes a peak. maximumPosition stays set after that, and
// GetPatchData reads it from there.
LXCALIB_API int SearchPeakPoint(tPATCHSEARCH* state, int position)
{
    if (!state) return 0;
    int result = 0;
    // A peak ends only after two values in a row below the threshold. With threshold 10, the
    // values 12, 9, 11 stay one peak, while 12, 9, 8 close it at the 8.
    if (state->currentValue >= state->threshold || state->previousValue >= state->threshold) {
        state->insidePeak = 1;
        if (state->currentValue > state->peakMaximum) {
            state->peakMaximum = state->currentValue;
            state->maximumPosition = position;
        }
    } else if (state->insidePeak) {
        // FLT_MIN lets the first value of the next peak become the new maximum.
        state->peakMaximum = FLT_MIN;
        state->insidePeak = 0;
        result = 1;
    }
    // A negative position would land in the record before the history.
    if (position >= 0) state->history[position] = state->currentValue;
    return result;
}

// Ascending order for qsort. Comparing instead of subtracting keeps fractional differences, which
// a conversion to int would drop.
LXCALIB_API int compare_real_calib(const void* a, const void* b)
{
    if (!a || !b) return 0;
    const float x = *static_cast<const float*>(a), y = *static_cast<const float*>(b);
    return x > y ? 1 : (x < y ? -1 : 0);
}

// Returns the step of the given rank, smallest first, plus 1. The values 10, 12, 11, 20 have steps
// 2, 1, 9, so rank 1 gives 2 + 1 = 3. Results are at least 1 for ordinary numbers, which leaves -1
// free to report a refusal.
LXCALIB_API float GetRankValueDiff(const float* values, uint32_t n, int rank)
{
    if (!values || n >= 300 || n < 2 || rank < 0 || rank >= static_cast<int>(n) - 1) return -1.0f;
    float diff[299];
    for (uint32_t k = 0; k + 1 < n; ++k) diff[k] = std::fabs(values[k + 1] - values[k]);
    std::qsort(diff, n - 1, sizeof(float), compare_real_calib);
    return diff[rank] + 1.0f;
}

// Finds the first gap above 50 in the sorted values and returns the next multiple of 50 above its
// lower edge, at most 500. A lower edge of 120 gives 150. Without such a gap the answer is 0.
LXCALIB_API float GetLimitDiffPeak(const float* values, int n)
{
    if (!values || n < 4) return 0.0f;
    // Scratch on the stack, so that searches may run on several threads.
    static constexpr int kMax = 8192;
    float sorted[kMax];
    const int count = n <= kMax ? n : kMax;
    // A longer input is cut to its middle 8192 values: n = 10000 starts at 5000 - 4096 = 904.
    const float* from = n <= kMax ? values : values + (n / 2 - kMax / 2);
    std::copy(from, from + count, sorted);
    std::qsort(sorted, static_cast<size_t>(count), sizeof(float), compare_real_calib);
    for (int k = 2; k < count - 1; ++k)
        if (sorted[k + 1] - sorted[k] > 50.0f) return std::min(500.0f, (std::trunc(sorted[k] / 50.0f) + 1.0f) * 50.0f);
    return 0.0f;
}

// A negative start or end means that no peak bounds that side. With only an end the search runs
// backwards from it, with only a start it runs forwards. On failure both outputs stay at -1.
LXCALIB_API int GetPatchRange(const tPATCHSEARCH* state, int n, int start, int end, int32_t* startOut,
                              int32_t* endOut, float fallbackThreshold)
{
    if (!startOut || !endOut) return 0;
    *startOut = -1;
    *endOut = -1;
    if (!state) return 0;
    const bool startKnown = start >= 0, endKnown = end >= 0;

    if (!startKnown && !endKnown) {
        if (n - 9 < 100) return 0;
        *startOut = n - 9;
        *endOut = n;
        return 1;
    }
    if (startKnown && endKnown) return 0;  // a range between two known peaks is not searched

    if (!startKnown) {
        const int e = end;
        // The stretch begins at position 0 (never before the history).
        if (e < 2 || !HistoryHolds(n, 0, e + 1)) return 0;
        const float* h = state->history;
        const float limit = GetLimitDiffPeak(h, e);
        float diff = GetRankValueDiff(h + 1, static_cast<uint32_t>(e), e / 2);
        // GetRankValueDiff refuses 300 values or more, so long stretches use the caller's
        // threshold.
        if (diff < 0.0f) diff = fallbackThreshold;
        // p is the middle of the window, so the first test reaches up to the value at e and the
        // walk stops at the flat window nearest the peak.
        int p = e - 1;
        while (p >= 2 && !FlatWindow(h + p - 1, limit, diff)) --p;
        if (p < 2) return 0;
        const int q = p + 1;
        int s;
        // The patch gets shorter as less room is left before it. q = 151 gives 130 to 150, q = 130
        // gives 119 to 129, and q = 110 gives 104 to 109.
        if (q - 41 >= 101) s = q - 21;
        else if (q - 21 >= 101) s = q - 11;
        else if (q - 6 >= 101) s = q - 6;
        else return 0;
        *startOut = s;
        *endOut = q - 1;
        return 1;
    }

    const int s = start;
    if (n - 1 <= s) return 0;
    // Counts the positions from s to n, both included.
    const int m = n - s + 1;
    if (!HistoryHolds(n, s, m)) return 0;
    const float* h = state->history;
    float diff = GetRankValueDiff(h + s, static_cast<uint32_t>(m), m / 2);
    if (diff < 0.0f) diff = fallbackThreshold;
    const float limit = GetLimitDiffPeak(h + s, m);
    int r = 0;
    while (s + r + 1 < n - 1 && !FlatWindow(h + s + r, limit, diff)) ++r;
    if (!(s + r + 1 < n - 1)) return 0;
    const int p = s + r + 1;
    int e;
    // With p = 100 the patch ends at 119 for n = 150, at 109 for n = 125 and at 104 for n = 112.
    if (p + 40 < n) e = p + 19;
    else if (p + 20 < n) e = p + 9;
    else if (p + 10 < n) e = p + 4;
    else return 0;
    *startOut = p;
    *endOut = e;
    return 1;
}

// Mode 0 asks for the patch before the peak, mode 1 for the one since the previous peak and mode 2
// for the one after the peak. Refusals for too little room still record the peak; refused
// arguments do not.
LXCALIB_API int GetPatchData(tPATCHSEARCH* state, const uint32_t* scanRecord, const void* /*reserved*/, int mode,
                             int32_t* start, int32_t* end)
{
    if (start) *start = 0;
    if (end) *end = 0;
    if (mode < 0 || mode > 2 || !state || !scanRecord || !start || !end) return 0;
    const int n = static_cast<int>(scanRecord[2]);
    const int pos = state->maximumPosition, prev = state->previousPeak;
    int from, to;
    switch (mode) {
    case 0:
        if (pos < 24) {
            state->previousPeak = pos;
            return 0;
        }
        from = -1;
        to = pos;
        break;
    case 1:
        if (pos - prev < 14) {
            state->previousPeak = pos;
            return 0;
        }
        from = prev;
        to = pos;
        break;
    default:
        if (n - pos < 19) {
            state->previousPeak = pos;
            return 0;
        }
        from = pos;
        to = -1;
        break;
    }
    int32_t s = -1, e = -1;
    const int found = GetPatchRange(state, n, from, to, &s, &e, 50.0f);
    // Stored whether or not a patch was found, so the next call measures its distance from this
    // peak.
    state->previousPeak = pos;
    if (!found) return 0;
    // An even difference gives the patch a middle position: 104 to 109 becomes 104 to 108.
    if ((e - s) % 2 != 0) --e;
    *start = s;
    *end = e;
    return 1;
}

} // extern "C"
