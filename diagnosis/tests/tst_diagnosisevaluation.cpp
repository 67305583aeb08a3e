// Judging a check: bounds, NaN, dE00, the overall judgement, the history and the serial field.
#include "DiagnosisEvaluation.h"

#include <QtTest>

#include <cmath>
#include <cstring>

namespace {

// Tolerance table shared by the tests, indexed by formula and then by tile. A test that passes it
// to EvaluateTile fills it through SetTolerances first, so its result does not depend on which
// test ran before.
tToleranceSetting g_tolerances[DIAGNOSE_FORMULA_COUNT];

// Gives every formula and tile the same tolerance and every formula the same state. Call it before
// changing single entries, since it overwrites the whole table.
void SetTolerances(float value, int state = DIAGNOSIS_ITEM_JUDGED)
{
    for (int k = 0; k < DIAGNOSE_FORMULA_COUNT; ++k) {
        // Clears what an earlier test changed, such as the switched-off state and the tighter
        // entry set in evaluatedTile.
        g_tolerances[k] = tToleranceSetting{};
        g_tolerances[k].State = state;
        g_tolerances[k].Formula = k;
        g_tolerances[k].Count = DIAGNOSE_TILE_COUNT;
        for (int t = 0; t < DIAGNOSE_TILE_COUNT; ++t) {
            g_tolerances[k].Entries[t].Tile = t;
            g_tolerances[k].Entries[t].Tolerance = value;
        }
    }
}

tInstrumentMeasurementResult Measured(int tile, float L, float a, float b)
{
    tInstrumentMeasurementResult m;
    m.Tile = tile;
    m.MeasuredLab[0] = L;
    m.MeasuredLab[1] = a;
    m.MeasuredLab[2] = b;
    // A ramp makes every band different, so a shifted or swapped copy shows up: band 35 holds
    // 0.35, which evaluatedTile checks.
    for (int j = 0; j < DIAGNOSE_SPECTRUM_COUNT; ++j)
        m.MeasuredSpectrum[j] = 0.01f * float(j);
    return m;
}

tInstrumentStandardData Standard(float L, float a, float b)
{
    tInstrumentStandardData s;
    s.Lab[0] = L;
    s.Lab[1] = a;
    s.Lab[2] = b;
    for (int j = 0; j < DIAGNOSE_SPECTRUM_COUNT; ++j)
        s.Spectrum[j] = 0.5f;
    return s;
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data supplies the rows for the slot
// of the same name, which then runs once per row and reads the columns with QFETCH by name and
// type.
class TestDiagnosisEvaluation : public QObject
{
    Q_OBJECT

private slots:
    void judgements_data()
    {
        QTest::addColumn<float>("tolerance");
        QTest::addColumn<float>("difference");
        QTest::addColumn<int>("range");  // dL*, da*, db*: -t <= v <= t
        QTest::addColumn<int>("atMost"); // dE*ab, dE00: v <= t
        QTest::newRow("inside") << 1.0f << 0.5f << 1 << 1;
        // Both bounds are inclusive, so a difference of exactly t or -t still passes.
        QTest::newRow("equal to the tolerance") << 1.0f << 1.0f << 1 << 1;
        QTest::newRow("equal to its negative") << 1.0f << -1.0f << 1 << 1;
        // Separates the two rules: -1.0001 lies outside -1 to 1, but the upper-bound rule has no
        // lower limit and accepts it.
        QTest::newRow("just below its negative") << 1.0f << -1.0001f << 0 << 1;
        QTest::newRow("just above") << 1.0f << 1.0001f << 0 << 0;
        QTest::newRow("tolerance 0, difference 0") << 0.0f << 0.0f << 1 << 1;
        QTest::newRow("tolerance 0, tiny difference") << 0.0f << 1e-6f << 0 << 0;
        // Any ordered comparison with NaN is false, so the judgement has to be phrased as "passes
        // if within". A test for "fails if above" would let NaN through.
        QTest::newRow("NaN difference") << 1.0f << float(NAN) << 0 << 0;
        QTest::newRow("NaN tolerance") << float(NAN) << 0.0f << 0 << 0;
        QTest::newRow("infinite difference") << 1.0f << float(INFINITY) << 0 << 0;
    }

    void judgements()
    {
        QFETCH(float, tolerance);
        QFETCH(float, difference);
        QFETCH(int, range);
        QFETCH(int, atMost);
        int judgement = -1;
        JudgeRange(&judgement, tolerance, difference);
        QCOMPARE(judgement, range);
        // Reset so that a JudgeAtMost that writes nothing cannot pass on the value left by
        // JudgeRange.
        judgement = -1;
        JudgeAtMost(&judgement, tolerance, difference);
        QCOMPARE(judgement, atMost);
    }

    void differenceLengthIsSinglePrecision()
    {
        // 9 + 16 + 144 = 169, whose root is 13.
        QCOMPARE(DifferenceLength(3.0f, 4.0f, 12.0f), 13.0f);
        QCOMPARE(DifferenceLength(-3.0f, 0.0f, 0.0f), 3.0f);
    }

    // Sharma, Wu and Dalal (2005), Table 1: dE00 of the evaluation to 4 decimals.
    void deltaE2000OfTile_data()
    {
        QTest::addColumn<QVector<float>>("pair");
        QTest::addColumn<float>("expected");
        // Each list holds L, a, b of the measured colour, followed by L, a, b of the standard.
        QTest::newRow("pair 01") << QVector<float>{ 50.0f, 2.6772f, -79.7751f, 50.0f, 0.0f, -82.7485f } << 2.0425f;
        QTest::newRow("pair 07") << QVector<float>{ 50.0f, 0.0f, 0.0f, 50.0f, -1.0f, 2.0f } << 2.3669f;
        QTest::newRow("pair 17") << QVector<float>{ 50.0f, 2.5f, 0.0f, 73.0f, 25.0f, -18.0f } << 27.1492f;
        QTest::newRow("pair 25") << QVector<float>{ 60.2574f, -34.0099f, 36.2677f, 60.4626f, -34.1751f, 39.4387f }
                                 << 1.2644f;
        QTest::newRow("pair 34") << QVector<float>{ 2.0776f, 0.0795f, -1.1350f, 0.9033f, -0.0636f, -0.5514f }
                                 << 0.9082f;
    }

    void deltaE2000OfTile()
    {
        QFETCH(QVector<float>, pair);
        QFETCH(float, expected);
        // The tolerance has no bearing on the difference checked here; EvaluateTile just needs a
        // filled table.
        SetTolerances(100.0f);
        tInstrumentMeasurementResult result;
        EvaluateTile(result, Measured(3, pair[0], pair[1], pair[2]), Standard(pair[3], pair[4], pair[5]),
                     g_tolerances, 3);
        // The expected values are rounded to 4 decimals, which alone can be off by 0.00005; the
        // limit leaves the rest for float rounding.
        QVERIFY2(std::fabs(result.Difference[4] - expected) < 1e-4f, qPrintable(QString::number(result.Difference[4])));
        QCOMPARE(result.MeasuredLab[0], pair[0]); // the triples stay as they were
        QCOMPARE(result.StandardLab[2], pair[5]);
    }

    void evaluatedTile()
    {
        SetTolerances(0.5f);
        // Only this entry differs from 0.5, so finding 0.25 in the result shows that the tolerance
        // was looked up by both formula and tile.
        g_tolerances[1].Entries[6].Tolerance = 0.25f; // da* of tile 6
        g_tolerances[4].State = 0;                     // dE00 not judged
        tInstrumentMeasurementResult result;
        EvaluateTile(result, Measured(6, 50.0f, 20.3f, -10.0f), Standard(50.2f, 20.0f, -10.0f), g_tolerances, 6);
        QCOMPARE(result.Tile, 6);
        // Differences are measured minus standard: 50.0 - 50.2 = -0.2. An absolute limit is used
        // because 50.2 is not exact in a float, and the rounding error is large relative to the
        // small result.
        QVERIFY(std::fabs(result.Difference[0] + 0.2f) < 1e-5f);
        QVERIFY(std::fabs(result.Difference[1] - 0.3f) < 1e-5f);
        QCOMPARE(result.Difference[2], 0.0f);
        // dE*ab is the length of the three differences: 0.04 + 0.09 + 0 = 0.13, with a root of
        // about 0.36.
        QVERIFY(std::fabs(result.Difference[3] - std::sqrt(0.13f)) < 1e-5f);
        QCOMPARE(result.Tolerance[1], 0.25f);
        QCOMPARE(result.Tolerance[0], 0.5f);
        QCOMPARE(result.Judgement[0], 1);
        QCOMPARE(result.Judgement[1], 0); // 0.3 > 0.25
        QCOMPARE(result.Enabled[4], 0);
        QCOMPARE(result.Enabled[1], DIAGNOSIS_ITEM_JUDGED);
        QCOMPARE(result.MeasuredSpectrum[35], 0.35f);
        QCOMPARE(result.StandardSpectrum[0], 0.5f);
    }

    void equalValuesAreZeroAndOK()
    {
        // With tolerance 0 only an exact zero passes, so even a rounding residue in dE00 would
        // fail here.
        SetTolerances(0.0f);
        tInstrumentMeasurementResult result;
        EvaluateTile(result, Measured(0, 95.0f, -0.5f, 2.0f), Standard(95.0f, -0.5f, 2.0f), g_tolerances, 0);
        for (int k = 0; k < DIAGNOSE_FORMULA_COUNT; ++k) {
            QCOMPARE(result.Difference[k], 0.0f);
            QCOMPARE(result.Judgement[k], 1);
        }
    }

    void nanMeasurementIsNG()
    {
        SetTolerances(10.0f);
        tInstrumentMeasurementResult result;
        EvaluateTile(result, Measured(0, float(NAN), 0.0f, 0.0f), Standard(50.0f, 0.0f, 0.0f), g_tolerances, 0);
        QCOMPARE(result.Judgement[0], 0);
        QCOMPARE(result.Judgement[3], 0);
        QCOMPARE(result.Judgement[4], 0);
        // da* does not involve L, so it stays 0 and passes, while the NaN carries into dL*, dE*ab
        // and dE00.
        QCOMPARE(result.Judgement[1], 1);
    }

    void overall_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("judgement");
        QTest::addColumn<int>("expected");
        QTest::newRow("failing item judged") << DIAGNOSIS_ITEM_JUDGED << 0 << 0;
        QTest::newRow("failing item not judged") << 0 << 0 << 1;
        QTest::newRow("passing item judged") << DIAGNOSIS_ITEM_JUDGED << 1 << 1;
        // An item counts only if its state equals DIAGNOSIS_ITEM_JUDGED; a plain non-zero test
        // would let this failing item spoil the result.
        QTest::newRow("state 1 (partly checked) does not count") << 1 << 0 << 1;
    }

    void overall()
    {
        QFETCH(int, state);
        QFETCH(int, judgement);
        QFETCH(int, expected);
        tInstrumentMeasurementResult tiles[DIAGNOSE_TILE_COUNT];
        // Everything starts out judged and passing, so the one item changed below decides the
        // outcome.
        for (auto& tile : tiles) {
            for (int k = 0; k < DIAGNOSE_FORMULA_COUNT; ++k) {
                tile.Enabled[k] = DIAGNOSIS_ITEM_JUDGED;
                tile.Judgement[k] = 1;
            }
        }
        tiles[13].Enabled[2] = state; // the last item of the last tile
        tiles[13].Judgement[2] = judgement;
        QCOMPARE(OverallJudgement(tiles, DIAGNOSE_TILE_COUNT), expected);
        // Nothing judged at all is OK.
        for (auto& tile : tiles)
            for (int& s : tile.Enabled)
                s = 0;
        QCOMPARE(OverallJudgement(tiles, DIAGNOSE_TILE_COUNT), 1);
    }

    void historyKeepsTheNewest100()
    {
        QList<tVerificationHistoryData> history;
        // Records 0 to 100 are one more than the history holds: the last append drops "0" from the
        // front and leaves "1" to "100", oldest first.
        for (int i = 0; i < 101; ++i) {
            tVerificationHistoryData record;
            record.Serial = QString::number(i);
            AppendToHistory(history, record);
        }
        QCOMPARE(history.size(), 100);
        QCOMPARE(history.first().Serial, QStringLiteral("1"));
        QCOMPARE(history.last().Serial, QStringLiteral("100"));
    }

    void serialField_data()
    {
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<QString>("expected");
        QTest::newRow("all eight used, no terminator") << QByteArray("V8000001", 8) << "V8000001";
        // The explicit length keeps the bytes after the zero, which the one-argument constructor
        // would cut off.
        QTest::newRow("terminated early") << QByteArray("V80\0junk", 8) << "V80";
        QTest::newRow("empty") << QByteArray(8, '\0') << "";
        QTest::newRow("control characters left out") << QByteArray("V8\t0\r\n01", 8) << "V8001";
    }

    void serialField()
    {
        QFETCH(QByteArray, field);
        QFETCH(QString, expected);
        // One byte longer than the field. With all eight bytes used there is no terminator, so
        // reading too far would yield "V8000001X".
        char bytes[9];
        std::memset(bytes, 'X', sizeof bytes); // a byte past the field must not be read
        std::memcpy(bytes, field.constData(), 8);
        QCOMPARE(SerialFromField(bytes, 8), expected);
    }
};

// Runs the tests on a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_GUILESS_MAIN(TestDiagnosisEvaluation)
#include "tst_diagnosisevaluation.moc"
