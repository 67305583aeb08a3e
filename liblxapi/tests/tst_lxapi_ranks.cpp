// Rank judgement (cRank) and the records stored in the instrument - ranks, targets, user
// calibrations - through the exported interface on the simulated LX-610K.
#include <QtTest>

#include "LxTestSupport.h"
#include "cRank.h"
#include "lxAPI.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using lxtest::Errors;
using lxtest::OpenRemote;
using lxtest::Requests;
using Corners = QVector<QPointF>;

namespace {

// Starts from a zeroed record, so corners that are not given stay 0. pointCount takes the full
// size of the list even above ten, which lets a test present a count that is too large without
// writing past the arrays.
tLX_RANK_DATA Rank(const Corners& corners, const char* name = "R", uint32_t kind = 0)
{
    tLX_RANK_DATA r = {};
    r.pointKind = kind;
    // Copying one byte less than the field into a zeroed record leaves its last byte 0, so the
    // name is terminated whatever its length.
    std::strncpy(r.name, name, sizeof(r.name) - 1);
    r.enabled = 1;
    r.pointCount = static_cast<uint32_t>(corners.size());
    // With eleven corners only the first ten are copied, while pointCount still says 11.
    for (int i = 0; i < corners.size() && i < 10; ++i) {
        r.xy[i][0] = static_cast<float>(corners[i].x());
        r.xy[i][1] = static_cast<float>(corners[i].y());
        // The duv beside it stays 0 from the zeroing. A test of temperature points overwrites both
        // values.
        r.tduv[i][0] = 5000.0f;
    }
    return r;
}

// The base is horizontal at y = 0.3, from x = 0.3 to 0.5; the judgement rows for an edge and a
// corner rely on that.
const Corners kTriangle = {{0.3, 0.3}, {0.5, 0.3}, {0.4, 0.5}};
const Corners kSquare = {{0.2, 0.2}, {0.4, 0.2}, {0.4, 0.4}, {0.2, 0.4}};

// Looks through the whole log, whatever the order or number of requests. A test that asserts the
// absence of a request has to clear the log first, or an earlier exchange would count.
bool HasRequest(int code, int sub)
{
    for (const auto& r : Requests())
        if (r.first == code && r.second == sub) return true;
    return false;
}

} // namespace

class TestLxapiRanks : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and before each data row, so a test may write
    // or delete records without putting them back.
    void init() { lxtest::ResetInterface(); }
    void cleanupTestCase() { lxtest::ResetInterface(); }

    void judgement_data();
    void judgement();
    void definitionChecks_data();
    void definitionChecks();
    void noRankDefined();
    void deleteSlots();
    void tcpDuvConversion_data();
    void tcpDuvConversion();
    void rankCopyServesReads();
    void rankReadOfASlotOutOfRange_data();
    void rankReadOfASlotOutOfRange();
    void rankWriteChecksBeforeSending();
    void failedRankWriteKeepsTheOldRank();
    void rankOfTemperaturePointsUsesTheObserver();
    void deleteAllRanks();
    void targetChecks_data();
    void targetChecks();
    void targetRoundTripAndEmptySlot();
    void userCalibrationFactors_data();
    void userCalibrationFactors();
    void calcUserCalibration();
    void currentUserCalibrationFollowsTheChannel();
};

void TestLxapiRanks::judgement_data()
{
    QTest::addColumn<Corners>("corners");
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<int>("result");
    // A result of 0 means the point fell in a rank, 1 that ranks were tried and none held it.
    QTest::newRow("triangle, inside") << kTriangle << QPointF(0.4, 0.35) << 0;
    QTest::newRow("triangle, outside") << kTriangle << QPointF(0.6, 0.6) << 1;
    // The border belongs to the rank: (0.4, 0.3) is the middle of the base and still answers 0, as
    // does the corner in the next row.
    QTest::newRow("triangle, on an edge") << kTriangle << QPointF(0.4, 0.3) << 0;
    QTest::newRow("triangle, on a corner") << kTriangle << QPointF(0.5, 0.3) << 0;
    // The point lies on the diagonal y = x, which passes through the corners (0.2, 0.2) and (0.4,
    // 0.4). A ray along it meets corners instead of the inside of edges, where a plain count of
    // crossings can go wrong.
    QTest::newRow("square, ray through a corner") << kSquare << QPointF(0.3, 0.3) << 0;
    QTest::newRow("square, below its corner") << kSquare << QPointF(0.1, 0.1) << 1;
    // Its y is within the square's range of 0.2 to 0.4, but its x is 0.05 too large, so a check of
    // the height alone would take it for inside.
    QTest::newRow("square, right of it") << kSquare << QPointF(0.45, 0.3) << 1;
    QTest::newRow("square, at the origin") << kSquare << QPointF(0.0, 0.0) << 1;
}

void TestLxapiRanks::judgement()
{
    QFETCH(Corners, corners);
    QFETCH(QPointF, point);
    QFETCH(int, result);
    cRank ranks;
    tLX_RANK_DATA r = Rank(corners, "A rank of twenty ch");
    // Slot 4 is the only one filled in this new cRank, so a match can only report number 4. Slots
    // count from 0 here, from 1 in the exported functions.
    QCOMPARE(ranks.SetRankData(&r, 4), 0);
    const tLX_EvxyDATA measured = {321.0f, float(point.x()), float(point.y())};
    tLX_RANK out;
    QCOMPARE(ranks.GetRank(&out, &measured), result);
    // The measured Ev is passed through whether or not a rank matches.
    QCOMPARE(out.Ev, 321.0f);
    if (result == 0) {
        QCOMPARE(out.number, 4);
        // The given name has 19 characters; the result field has 16 bytes, so 15 characters and
        // the terminator remain.
        QCOMPARE(QByteArray(out.name), QByteArray("A rank of twent"));
    } else {
        // Without a match the result is still filled in, with this number and name as markers, so
        // it never keeps what the caller had there.
        QCOMPARE(out.number, -10000);
        QCOMPARE(QByteArray(out.name), QByteArray("N/A"));
    }
}

void TestLxapiRanks::definitionChecks_data()
{
    QTest::addColumn<Corners>("corners");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("enabled");
    QTest::addColumn<int>("slot");
    QTest::addColumn<int>("result");
    // Six corners run along y = 0.1 and five come back along y = 0.5. The outline does not cross
    // itself, so only the count can be the reason for a refusal.
    const Corners eleven = {{0.1, 0.1}, {0.2, 0.1}, {0.3, 0.1}, {0.4, 0.1}, {0.5, 0.1}, {0.6, 0.1},
                            {0.6, 0.5}, {0.5, 0.5}, {0.4, 0.5}, {0.3, 0.5}, {0.2, 0.5}};
    QTest::newRow("two corners") << Corners{{0.3, 0.3}, {0.4, 0.4}} << 0 << 1 << 0 << 107;
    QTest::newRow("eleven corners") << eleven << 0 << 1 << 0 << 107;
    // Leaving out index 6 gives 6 + 4 = 10 corners, the largest count accepted.
    QTest::newRow("ten corners") << eleven.mid(0, 6) + eleven.mid(7, 4) << 0 << 1 << 0 << 0;
    // The ends of the range are excluded: an x of exactly 0 or exactly 1 is refused with the same
    // code as a wrong count.
    QTest::newRow("x = 0") << Corners{{0.0, 0.3}, {0.5, 0.3}, {0.4, 0.5}} << 0 << 1 << 0 << 107;
    QTest::newRow("x = 1") << Corners{{1.0, 0.3}, {0.5, 0.3}, {0.4, 0.5}} << 0 << 1 << 0 << 107;
    QTest::newRow("point kind 2") << kTriangle << 2 << 1 << 0 << 107;
    // The edge from (0.2, 0.2) to (0.4, 0.4) and the one from (0.4, 0.2) to (0.2, 0.4) cross at
    // (0.3, 0.3).
    QTest::newRow("bow tie") << Corners{{0.2, 0.2}, {0.4, 0.4}, {0.4, 0.2}, {0.2, 0.4}} << 0 << 1 << 0 << 112;
    // The edge from the last corner (0.8, 0.3) back to the first (0.2, 0.2) passes x = 0.6 at y =
    // 0.267 and so cuts the edge that rises there from 0.2 to 0.6. A crossing by the closing edge
    // has its own code, 111 instead of 112.
    QTest::newRow("closing edge crosses")
        << Corners{{0.2, 0.2}, {0.6, 0.2}, {0.6, 0.6}, {0.8, 0.6}, {0.8, 0.3}} << 0 << 1 << 0 << 111;
    QTest::newRow("enabled 2") << kTriangle << 0 << 2 << 0 << 102;
    QTest::newRow("slot 20") << kTriangle << 0 << 1 << 20 << 105;
}

void TestLxapiRanks::definitionChecks()
{
    QFETCH(Corners, corners);
    QFETCH(int, kind);
    QFETCH(int, enabled);
    QFETCH(int, slot);
    QFETCH(int, result);
    cRank ranks;
    tLX_RANK_DATA r = Rank(corners, "R", static_cast<uint32_t>(kind));
    r.enabled = static_cast<uint32_t>(enabled);
    QCOMPARE(ranks.SetRankData(&r, slot), result);
    tLX_RANK_DATA back;
    // A refused definition must leave the slot empty, which reads as 104. Slot 20 lies past the
    // last slot, 19, and reads as 103.
    QCOMPARE(ranks.GetRankData(&back, slot), result == 0 ? 0 : (slot == 20 ? 103 : 104));
    QCOMPARE(ranks.SetRankData(nullptr, 0), 115);
}

void TestLxapiRanks::noRankDefined()
{
    cRank ranks;
    tLX_RANK out;
    const tLX_EvxyDATA measured = {1.0f, 0.3f, 0.3f};
    // 101 says that there was no rank to try, as opposed to 1, where ranks were tried and did not
    // match.
    QCOMPARE(ranks.GetRank(&out, &measured), 101);
    QCOMPARE(out.number, -10000);
    // A disabled rank is not tried either.
    tLX_RANK_DATA r = Rank(kTriangle);
    // The measured point (0.3, 0.3) is a corner of this triangle and would match if the rank were
    // enabled, so the 101 below can only come from skipping it.
    r.enabled = 0;
    QCOMPARE(ranks.SetRankData(&r, 0), 0);
    QCOMPARE(ranks.GetRank(&out, &measured), 101);
    QCOMPARE(ranks.GetRank(nullptr, &measured), 115);
    // A name of 41 characters has no room for its end.
    tLX_RANK_DATA longName = Rank(kTriangle);
    std::memset(longName.name, 'n', sizeof(longName.name));
    QCOMPARE(ranks.SetRankData(&longName, 1), 114);
}

void TestLxapiRanks::deleteSlots()
{
    cRank ranks;
    tLX_RANK_DATA r = Rank(kTriangle);
    for (int slot = 0; slot < 20; ++slot) QCOMPARE(ranks.SetRankData(&r, slot), 0);
    // The same bad slot has one code per operation: 105 when setting, 103 when reading, 106 when
    // deleting.
    QCOMPARE(ranks.DeleteRankData(20), 106);
    QCOMPARE(ranks.DeleteRankData(3), 0);
    tLX_RANK_DATA out;
    QCOMPARE(ranks.GetRankData(&out, 3), 104);
    QVERIFY(ranks.rankIsEmpty(3));
    QVERIFY(!ranks.rankIsEmpty(4));
    // The negative slot -2 is no error here: it empties all twenty slots at once.
    QCOMPARE(ranks.DeleteRankData(-2), 0);
    for (int slot = 0; slot < 20; ++slot) QVERIFY(ranks.rankIsEmpty(slot));
}

void TestLxapiRanks::tcpDuvConversion_data()
{
    QTest::addColumn<float>("T");
    QTest::addColumn<float>("duv");
    QTest::addColumn<bool>("converts");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    // Planckian radiators: CIE A (2856 K) and 6500 K, from the published chromaticities.
    QTest::newRow("2856 K") << 2856.0f << 0.0f << true << 0.44757 << 0.40745;
    QTest::newRow("6500 K") << 6500.0f << 0.0f << true << 0.31352 << 0.32363;
    // An x of -1 marks a row without a reference point; it is only compared with the locus.
    // 1000000 / 1563 is 639.8 MK^-1 and 1000000 / 1562 is 640.2, so this row and the next stand on
    // either side of 640.
    QTest::newRow("1563 K, duv 0.1") << 1563.0f << 0.1f << true << -1.0 << -1.0;
    QTest::newRow("1562 K") << 1562.0f << 0.0f << false << 0.0 << 0.0;
    QTest::newRow("100000 K") << 100000.0f << 0.0f << false << 0.0 << 0.0;
    QTest::newRow("duv 0.11") << 5000.0f << 0.11f << false << 0.0 << 0.0;
}

void TestLxapiRanks::tcpDuvConversion()
{
    QFETCH(float, T);
    QFETCH(float, duv);
    QFETCH(bool, converts);
    QFETCH(double, x);
    QFETCH(double, y);
    const float tduv[2] = {T, duv};
    // No conversion yields -5, so one that reported success without writing its result would fail
    // the comparison with the reference.
    float xy[2] = {-5.0f, -5.0f};
    QCOMPARE(cRank::ConvertTduvToxy(tduv, LX_OBSERVER_2, xy), converts);
    if (converts && x > 0) {
        // The isotemperature table holds 10 MK^-1 steps: the interpolated locus is within 0.0005.
        QVERIFY2(std::fabs(xy[0] - x) < 0.0005 && std::fabs(xy[1] - y) < 0.0005,
                 qPrintable(QStringLiteral("%1 %2").arg(xy[0]).arg(xy[1])));
    }
    if (converts && duv > 0) {
        // Above the locus: a larger v than the locus point, so the point lies above it in y too.
        const float on[2] = {T, 0.0f};
        float locus[2];
        QVERIFY(cRank::ConvertTduvToxy(on, LX_OBSERVER_2, locus));
        QVERIFY(xy[1] > locus[1]);
    }
}

void TestLxapiRanks::rankCopyServesReads()
{
    void* handle = OpenRemote();
    QVERIFY(handle);
    LXSim_ClearLog();
    tLX_RANK_DATA r;
    // The simulated instrument starts with a rank in slot 1 and none in slot 2.
    QCOMPARE(LXGetRankData(handle, 1, &r), 0);
    QCOMPARE(QByteArray(r.name), QByteArray("White"));
    QCOMPARE(r.pointCount, 4u);
    QCOMPARE(r.xy[2][0], 0.34f);
    QCOMPARE(LXGetRankData(handle, 2, &r), 8204);
    // The code of cRank is recorded with 20000 added: 104, an empty slot, becomes 20104. The
    // caller gets the function's own code, 8204.
    QCOMPARE(Errors(handle), std::vector<int>{20104});
    QCOMPARE(LXGetRankData(handle, 21, &r), 8205);
    QCOMPARE(LXGetRankData(handle, 1, nullptr), 8203);
    // Only remote queries were sent.
    for (const auto& req : Requests()) QCOMPARE(req.first, 1);
}

void TestLxapiRanks::rankReadOfASlotOutOfRange_data()
{
    QTest::addColumn<int>("slot");
    QTest::newRow("lowest int") << std::numeric_limits<int>::min();
    QTest::newRow("-1") << -1;
    QTest::newRow("0") << 0;
    QTest::newRow("past the last slot") << 21;
    QTest::newRow("highest int") << std::numeric_limits<int>::max();
}

void TestLxapiRanks::rankReadOfASlotOutOfRange()
{
    // Refused with the slot's own code before any arithmetic on the slot
    // (the lowest int would overflow slot - 1); the record stays untouched.
    QFETCH(int, slot);
    void* handle = OpenRemote();
    QVERIFY(handle);
    tLX_RANK_DATA r;
    // A fill pattern makes any write to the record visible, even one of zeros.
    std::memset(&r, 0x5a, sizeof r);
    const QByteArray before(reinterpret_cast<const char*>(&r), sizeof r);
    QCOMPARE(LXGetRankData(handle, slot, &r), 8205);
    QCOMPARE(Errors(handle), std::vector<int>{20103});
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(&r), sizeof r), before);
    // The slots in range still answer.
    QCOMPARE(LXGetRankData(handle, 1, &r), 0);
}

void TestLxapiRanks::rankWriteChecksBeforeSending()
{
    void* handle = OpenRemote();
    QVERIFY(handle);
    LXSim_ClearLog();
    tLX_RANK_DATA r = Rank(kTriangle);
    r.pointCount = 200;  // far beyond the ten corners the record holds
    // Points of kind 1 have to be converted from temperature and duv one by one. The count must be
    // refused before that, or the conversion would run past the arrays; 20107 shows that the count
    // was the reason.
    r.pointKind = 1;
    QCOMPARE(LXSetRankData(handle, 2, &r), 6605);
    QCOMPARE(Errors(handle), std::vector<int>{20107});
    r = Rank({{0.2, 0.2}, {0.4, 0.4}, {0.4, 0.2}, {0.2, 0.4}});
    QCOMPARE(LXSetRankData(handle, 2, &r), 6605);
    QCOMPARE(Errors(handle), std::vector<int>{20112});
    QCOMPARE(LXSetRankData(handle, 21, &r), 6603);
    // This check covers all three refusals above. It must stay ahead of the good write, because
    // the log is not cleared again.
    QVERIFY(!HasRequest(22, 1));
    // A good one is written and served from the copy.
    r = Rank(kTriangle, "Tri");
    QCOMPARE(LXSetRankData(handle, 2, &r), 0);
    QVERIFY(HasRequest(22, 1));
    tLX_RANK_DATA back;
    QCOMPARE(LXGetRankData(handle, 2, &back), 0);
    QCOMPARE(QByteArray(back.name), QByteArray("Tri"));
    // And survives a new remote-on, read back from the instrument.
    QCOMPARE(LXSetRemoteMode(handle, LX_REMOTE_ON), 0);
    QCOMPARE(LXGetRankData(handle, 2, &back), 0);
    QCOMPARE(back.xy[1][0], 0.5f);
}

void TestLxapiRanks::failedRankWriteKeepsTheOldRank()
{
    void* handle = OpenRemote();
    QVERIFY(handle);
    tLX_RANK_DATA r = Rank(kTriangle, "New");
    // The write is the second exchange (after the remote query).
    LXSim_SetFault(LXSIM_FAULT_RETURN_CODE, 2, 2);
    QCOMPARE(LXSetRankData(handle, 1, &r), 6604);
    tLX_RANK_DATA back;
    // The local copy may only change once the instrument has accepted the write, or reads would
    // return a rank that the instrument does not hold.
    QCOMPARE(LXGetRankData(handle, 1, &back), 0);
    QCOMPARE(QByteArray(back.name), QByteArray("White"));
    // A slot that was empty stays empty.
    LXSim_SetFault(LXSIM_FAULT_RETURN_CODE, 2, 2);
    QCOMPARE(LXSetRankData(handle, 5, &r), 6604);
    QCOMPARE(LXGetRankData(handle, 5, &back), 8204);
}

void TestLxapiRanks::rankOfTemperaturePointsUsesTheObserver()
{
    void* handle = OpenRemote();
    QVERIFY(handle);
    // The observer has to be set before the rank is written, since the conversion to xy happens
    // during the write.
    QCOMPARE(LXSetProperty(handle, LX_PROPERTY_OBSERVER, 1), 0);
    tLX_RANK_DATA r = Rank(kTriangle, "Warm", 1);
    const float tduv[3][2] = {{2700.0f, -0.01f}, {3500.0f, -0.01f}, {3000.0f, 0.02f}};
    for (int i = 0; i < 3; ++i) {
        r.tduv[i][0] = tduv[i][0];
        r.tduv[i][1] = tduv[i][1];
    }
    QCOMPARE(LXSetRankData(handle, 3, &r), 0);
    tLX_RANK_DATA back;
    QCOMPARE(LXGetRankData(handle, 3, &back), 0);
    for (int i = 0; i < 3; ++i) {
        float xy[2];
        // The expected point comes from the same conversion, so this proves which observer was
        // used, not how accurate the result is; tcpDuvConversion checks the accuracy for the other
        // observer.
        QVERIFY(cRank::ConvertTduvToxy(tduv[i], LX_OBSERVER_10, xy));
        QCOMPARE(back.xy[i][0], xy[0]);
        QCOMPARE(back.xy[i][1], xy[1]);
    }
    // A temperature below the table's range cannot be converted.
    r.tduv[1][0] = 1000.0f;
    // One bad point out of three is enough to refuse the whole rank.
    QCOMPARE(LXSetRankData(handle, 4, &r), 6606);
}

void TestLxapiRanks::deleteAllRanks()
{
    void* handle = OpenRemote();
    QVERIFY(handle);
    LXSim_ClearLog();
    QCOMPARE(LXDeleteRankData(handle, -1), 0);
    const auto log = lxtest::Log(LXSIM_PIPE_CMD_OUT);
    // The deletion must be the last command sent, as only the last report is examined. For slot -1
    // its byte 5 has to be 0.
    QCOMPARE(int(log.back().report[0]), 22);
    QCOMPARE(int(log.back().report[5]), 0);
    tLX_RANK_DATA back;
    // Slot 1 held a rank before, so this shows that the local copy was emptied along with the
    // instrument.
    QCOMPARE(LXGetRankData(handle, 1, &back), 8204);
    QCOMPARE(LXDeleteRankData(handle, 21), 6701);
}

void TestLxapiRanks::targetChecks_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("day");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("recorded");
    // The result column is what the function returns, the recorded column what it adds to the
    // error list. Twelve characters is the longest name accepted.
    QTest::newRow("13 characters") << QByteArray("ABCDEFGHIJKLM") << 30 << 5406 << 6501;
    QTest::newRow("a tilde") << QByteArray("lamp~1") << 30 << 5406 << 6502;
    QTest::newRow("31 June") << QByteArray("lamp") << 31 << 5405 << 6104;
    QTest::newRow("12 characters, 30 June") << QByteArray("ABCDEFGHIJKL") << 30 << 0 << 0;
}

void TestLxapiRanks::targetChecks()
{
    QFETCH(QByteArray, name);
    QFETCH(int, day);
    QFETCH(int, result);
    QFETCH(int, recorded);
    void* handle = OpenRemote();
    QVERIFY(handle);
    tLX_TARGET_DATA t = {};
    // The record is zeroed, so shorter names are terminated. The cap keeps the copy to thirteen
    // bytes, the longest name in the table.
    std::memcpy(t.name, name.constData(), size_t(std::min(name.size(), 13)));
    t.date = {2026, 6, static_cast<uint32_t>(day), 12, 0, 0};
    for (float& v : t.value) v = 1.0f;
    LXSim_ClearLog();
    QCOMPARE(LXSetTargetData(handle, 1, &t), result);
    // The write request goes out exactly when the record is accepted.
    QCOMPARE(HasRequest(20, 1), result == 0);
    if (recorded) QCOMPARE(Errors(handle), std::vector<int>{recorded});
}

void TestLxapiRanks::targetRoundTripAndEmptySlot()
{
    void* handle = OpenRemote();
    QVERIFY(handle);
    tLX_TARGET_DATA t = {};
    std::strcpy(t.name, "Lamp 12");
    t.date = {2030, 1, 2, 3, 4, 5};
    // The values rise from 0.5 to 0.92 and all differ, so a shifted or swapped element would show
    // in the comparison.
    for (int i = 0; i < 421; ++i) t.value[i] = 0.5f + 0.001f * float(i);
    QCOMPARE(LXSetTargetData(handle, 20, &t), 0);
    tLX_TARGET_DATA back;
    std::memset(&back, 0xFF, sizeof(back));
    QCOMPARE(LXGetTargetData(handle, 20, &back), 0);
    QCOMPARE(QByteArray(back.name), QByteArray("Lamp 12"));
    QCOMPARE(back.date.year, 2030u);
    QCOMPARE(back.date.second, 5u);
    QCOMPARE(std::memcmp(back.value, t.value, sizeof(t.value)), 0);
    LXSim_ClearLog();
    QCOMPARE(LXGetTargetData(handle, 19, &back), 5506);
    // Unlike ranks, targets are not served from a local copy: the empty slot is found out by
    // asking the instrument, after the remote query and with no further request.
    QCOMPARE(Requests(), (std::vector<std::pair<int, int>>{{1, 0}, {20, 3}}));
    QCOMPARE(LXGetTargetData(handle, 21, &back), 5502);
    QCOMPARE(LXDeleteTargetData(handle, 20), 0);
    QCOMPARE(LXGetTargetData(handle, 20, &back), 5506);
    QCOMPARE(LXDeleteTargetData(handle, 0), 5601);
}

void TestLxapiRanks::userCalibrationFactors_data()
{
    QTest::addColumn<float>("factor");
    QTest::addColumn<int>("result");
    QTest::newRow("0.0005") << 0.0005f << 2102;
    QTest::newRow("1000.0") << 1000.0f << 0;
    QTest::newRow("0.001") << 0.001f << 0;
    QTest::newRow("1000.1") << 1000.1f << 2102;
    // Any comparison with NaN is false, so a check that only looks for values below 0.001 or above
    // 1000 would let it through. It has to be refused too.
    QTest::newRow("not a number") << std::numeric_limits<float>::quiet_NaN() << 2102;
}

void TestLxapiRanks::userCalibrationFactors()
{
    QFETCH(float, factor);
    QFETCH(int, result);
    void* handle = OpenRemote();
    QVERIFY(handle);
    tLX_USERCALIB_DATA c = {};
    for (float& v : c.value) v = 1.0f;
    // One bad factor among good ones, well inside the array, shows that the check goes beyond the
    // first elements.
    c.value[200] = factor;
    c.date = {2026, 2, 28, 0, 0, 0};
    LXSim_ClearLog();
    QCOMPARE(LXSetUserCalibrationData(handle, 2, &c), result);
    QCOMPARE(HasRequest(21, 1), result == 0);
    // In the rows with a bad factor this still answers 2101, so the channel is checked before the
    // factors.
    QCOMPARE(LXSetUserCalibrationData(handle, 11, &c), 2101);
}

void TestLxapiRanks::calcUserCalibration()
{
    void* handle = OpenRemote();
    QVERIFY(handle);
    tLX_SPCDATA target, measured, factors;
    for (int i = 0; i < 421; ++i) {
        target.value[i] = 2.0f;
        measured.value[i] = 4.0f;
    }
    // A measured value of 0 must not be divided by; the factor becomes the lower limit, 0.001.
    target.value[10] = 5.0f;
    measured.value[10] = 0.0f;
    // 3000 / 1 is cut to the upper limit of 1000, and 1 / 10000 = 0.0001 further down is raised to
    // 0.001.
    target.value[20] = 3000.0f;
    measured.value[20] = 1.0f;
    target.value[30] = 1.0f;
    measured.value[30] = 10000.0f;
    LXSim_ClearLog();
    QCOMPARE(LXCalcUserCalibrationData(handle, &factors, &target, &measured), 0);
    // The calculation is purely local: the instrument receives nothing.
    QCOMPARE(LXSim_LogCount(), 0);
    QCOMPARE(factors.value[0], 0.5f);
    QCOMPARE(factors.value[10], 0.001f);
    QCOMPARE(factors.value[20], 1000.0f);
    QCOMPARE(factors.value[30], 0.001f);
    target.value[40] = std::numeric_limits<float>::quiet_NaN();
    QCOMPARE(LXCalcUserCalibrationData(handle, &factors, &target, &measured), 2401);
    // After a failure the factors are zeroed from the first to the last, so the 0.5 of the earlier
    // call cannot be mistaken for a result.
    QCOMPARE(factors.value[0], 0.0f);
    QCOMPARE(factors.value[420], 0.0f);
    QCOMPARE(LXCalcUserCalibrationData(handle, nullptr, &target, &measured), 2402);
    QCOMPARE(LXCalcUserCalibrationData(handle, &factors, nullptr, &measured), 2403);
    QCOMPARE(LXCalcUserCalibrationData(handle, &factors, &target, nullptr), 2404);
}

void TestLxapiRanks::currentUserCalibrationFollowsTheChannel()
{
    void* handle = OpenRemote();
    QVERIFY(handle);
    // The exported functions used here do not tell which factors are in effect, so the test looks
    // at the device object behind the handle.
    cITervanSDK* device = cTervanFactory::GetInstance().Find(handle);
    QCOMPARE(device->CurrentUserCalibrationChannel(), 0);
    QCOMPARE(device->CurrentUserCalibration().value[7], 1.0f);
    tLX_USERCALIB_DATA c = {};
    for (float& v : c.value) v = 2.0f;
    c.date = {2026, 2, 28, 0, 0, 0};
    QCOMPARE(LXSetUserCalibrationData(handle, 3, &c), 0);
    tLX_MEASSETTING s = {};
    s.userCalibrationChannel = 3;
    // Selecting a channel also loads its factors from the instrument, which is why channel 3 is
    // written first.
    QCOMPARE(LXSetMeasSetting(handle, LX_MEASSET_USERCAL_CHANNEL, &s), 0);
    QCOMPARE(device->CurrentUserCalibrationChannel(), 3);
    QCOMPARE(device->CurrentUserCalibration().value[7], 2.0f);
    // The same channel again: written, not read again.
    LXSim_ClearLog();
    QCOMPARE(LXSetMeasSetting(handle, LX_MEASSET_USERCAL_CHANNEL, &s), 0);
    QVERIFY(!HasRequest(21, 0));
    // A channel without data: the instrument takes it, the reload fails.
    s.userCalibrationChannel = 6;
    QCOMPARE(LXSetMeasSetting(handle, LX_MEASSET_USERCAL_CHANNEL, &s), 7705);
    // Deleting the current channel reloads it; the instrument then holds nothing there.
    s.userCalibrationChannel = 3;
    QCOMPARE(LXSetMeasSetting(handle, LX_MEASSET_USERCAL_CHANNEL, &s), 0);
    // The deletion itself takes effect, as the next read shows with 2206, yet the call answers
    // 2304 because the reload that follows finds no data.
    QCOMPARE(LXDeleteUserCalibrationData(handle, 3), 2304);
    QCOMPARE(LXGetUserCalibrationData(handle, 3, &c), 2206);
    QCOMPARE(LXDeleteUserCalibrationData(handle, -1), 0);
    QCOMPARE(LXDeleteUserCalibrationData(handle, 11), 2301);
}

QTEST_APPLESS_MAIN(TestLxapiRanks)
#include "tst_lxapi_ranks.moc"
