// liblxcalib's patch search on a synthetic scan: flat patches separated by
// peaks.
#include <QtTest>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "lxcalib.h"

namespace {

// Peak value of the scan at a position: a flat level of about 5 with a
// little ripple, peaks of 300 on 150..154 and 300..304, each entered by a
// jump at the position before.
float ScanValue(int pos)
{
    if ((pos >= 150 && pos <= 154) || (pos >= 300 && pos <= 304)) return 300.0f;
    if (pos == 149 || pos == 299) return 200.0f;
    return 5.0f + 0.4f * std::sin(1.3f * pos);
}

// A zeroed state record with its inline history for a scan of n positions.
struct StateFree {
    void operator()(tPATCHSEARCH* p) const { std::free(p); }
};
using State = std::unique_ptr<tPATCHSEARCH, StateFree>;

State MakeState(int n)
{
    return State(static_cast<tPATCHSEARCH*>(std::calloc(1, sizeof(tPATCHSEARCH) + (n + 1) * sizeof(float))));
}

} // namespace

class TestLxCalibPatchSearch : public QObject {
    Q_OBJECT

private slots:
    void limitsAndRanks_data();
    void limitsAndRanks();
    void median();
    void rangeWithBothEndsUnknown_data();
    void rangeWithBothEndsUnknown();
    void scanFindsPatches();
    void fixedAnswers();
};

void TestLxCalibPatchSearch::limitsAndRanks_data()
{
    QTest::addColumn<QVector<float>>("values");
    QTest::addColumn<float>("limit");
    QTest::newRow("gap after 20") << QVector<float>{0, 10, 20, 100, 110, 120} << 50.0f;
    QTest::newRow("capped at 500") << QVector<float>{0, 0, 600, 700, 800} << 500.0f;
    QTest::newRow("unsorted input") << QVector<float>{120, 0, 110, 20, 100, 10} << 50.0f;
    QTest::newRow("no gap") << QVector<float>{1, 2, 3, 4, 5} << 0.0f;
    QTest::newRow("fewer than four") << QVector<float>{0, 100, 200} << 0.0f;
}

void TestLxCalibPatchSearch::limitsAndRanks()
{
    QFETCH(QVector<float>, values);
    QFETCH(float, limit);
    const QVector<float> keep = values;
    QCOMPARE(GetLimitDiffPeak(values.constData(), values.size()), limit);
    QCOMPARE(values, keep);  // the caller's values are not sorted
}

void TestLxCalibPatchSearch::median()
{
    uint16_t v[4] = {1, 5, 3, 4};
    QCOMPARE(CalcMedian(v, 4), uint16_t(3));
    QCOMPARE(v[0], uint16_t(5));
    QCOMPARE(v[3], uint16_t(1));
    const float diffs[5] = {0, 3, 4, 10, 10};  // |differences| 3, 1, 6, 0
    QCOMPARE(GetRankValueDiff(diffs, 5, 0), 1.0f);
    QCOMPARE(GetRankValueDiff(diffs, 5, 2), 4.0f);
    std::vector<float> many(300, 1.0f);
    QCOMPARE(GetRankValueDiff(many.data(), 300, 10), -1.0f);
    QCOMPARE(GetRankValueDiff(diffs, 5, 4), -1.0f);  // only four differences
    float a = 1, b = 2;
    QCOMPARE(compare_real_calib(&a, &b), -1);
    QCOMPARE(compare_real_calib(&b, &a), 1);
    QCOMPARE(compare_real_calib(&a, &a), 0);
}

void TestLxCalibPatchSearch::rangeWithBothEndsUnknown_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::newRow("120") << 120 << 1 << 111 << 120;
    QTest::newRow("108") << 108 << 0 << -1 << -1;
}

void TestLxCalibPatchSearch::rangeWithBothEndsUnknown()
{
    QFETCH(int, n);
    QFETCH(int, result);
    QFETCH(int, start);
    QFETCH(int, end);
    const State state = MakeState(n);
    int32_t s = 0, e = 0;
    QCOMPARE(GetPatchRange(state.get(), n, -1, -1, &s, &e, 50.0f), result);
    QCOMPARE(s, start);
    QCOMPARE(e, end);
}

void TestLxCalibPatchSearch::scanFindsPatches()
{
    const int n = 400;
    const State owner = MakeState(n);
    tPATCHSEARCH& state = *owner;
    state.windowWidth = 5;
    state.previousPeak = -1;
    state.channelWeight[0] = 1.0f;
    state.exponent = 1.0f;
    state.threshold = 100.0f;
    const uint32_t scan[3] = {0, 0, static_cast<uint32_t>(n)};

    QVERIFY(IsFirstPeak(&state));
    QVector<int> ends;
    QVector<QPair<int, int>> patches;
    for (int pos = 0; pos < n; ++pos) {
        const float v = ScanValue(pos);
        state.channelSignal[0] = v * v;  // the peak value is the root of signal x weight
        QCOMPARE(CalcPeakData(&state), 1);
        QVERIFY(std::fabs(state.currentValue - v) < 1e-3f);
        if (!SearchPeakPoint(&state, pos)) continue;
        ends << pos;
        int32_t s = -9, e = -9;
        const int mode = ends.size() == 1 ? 0 : 1;
        const int found = GetPatchData(&state, scan, nullptr, mode, &s, &e);
        if (found) patches << qMakePair(int(s), int(e));
        else QCOMPARE(s, 0);
    }
    // Each peak ends two positions after its last high value (the previous
    // value still counts).
    QCOMPARE(ends, (QVector<int>{156, 306}));
    // The first patch is the flat stretch just before the first peak (an
    // odd number of positions); between two known peaks there is no search.
    QCOMPARE(patches.size(), 1);
    QCOMPARE(patches[0], qMakePair(127, 147));
    QCOMPARE(state.previousPeak, 300);
    QVERIFY(!IsFirstPeak(&state));
    // The history lies inline from byte 132 of the record on.
    float stored = 0.0f;
    std::memcpy(&stored, reinterpret_cast<const char*>(&state) + 132 + 152 * sizeof(float), sizeof(float));
    QCOMPARE(stored, 300.0f);

    // The last patch: the flat stretch after the last peak, searched over
    // the history up to position n.
    int32_t s = -9, e = -9;
    QCOMPARE(GetPatchData(&state, scan, nullptr, 2, &s, &e), 1);
    QCOMPARE(s, 306);
    QCOMPARE(e, 324);
    QCOMPARE((e - s) % 2, 0);

    // A negative position is not stored: it would overwrite the record.
    const float threshold = state.threshold;
    state.currentValue = 7.0f;
    SearchPeakPoint(&state, -1);
    QCOMPARE(state.threshold, threshold);
}

void TestLxCalibPatchSearch::fixedAnswers()
{
    QCOMPARE(InitPatchSearch(), 0);
    QCOMPARE(CalcSmthData(), 0);
    QCOMPARE(JudgeRangeEnable(), 0);
    const State owner = MakeState(100);
    tPATCHSEARCH& state = *owner;
    state.windowWidth = 9;
    QCOMPARE(GetMovAvgPivot(&state, 20), 15);
    QCOMPARE(GetMovAvgPivot(&state, 3), 0);
    int32_t s = 5, e = 5;
    const uint32_t scan[3] = {0, 0, 100};
    QCOMPARE(GetPatchData(&state, scan, nullptr, 3, &s, &e), 0);
    QCOMPARE(s, 0);
    QCOMPARE(GetPatchData(nullptr, scan, nullptr, 0, &s, &e), 0);
    // Mode 0 with the maximum before position 24 fails and records the peak.
    state.maximumPosition = 20;
    state.previousPeak = -1;
    QCOMPARE(GetPatchData(&state, scan, nullptr, 0, &s, &e), 0);
    QCOMPARE(state.previousPeak, 20);
}

QTEST_APPLESS_MAIN(TestLxCalibPatchSearch)
#include "tst_lxcalib_patchsearch.moc"
