// The numerical helpers of liblxcalib: Lagrange, bicubic and bilinear
// interpolation and the products.
#include <QtTest>

#include <cmath>
#include <vector>

#include "lxcalib.h"

// Checks the numerical helpers against inputs whose results can be worked out by hand: squares, a
// plane, small grids and short vectors. Qt Test runs each private slot as a test, and the slot
// ending in _data feeds its rows to the slot of the same name without that suffix. The
// interpolation and product calls return 1 on success, so tests check that status as well as the
// value. Several outputs start from a marker such as -1 or -7, which shows whether a call wrote to
// them.
class TestLxCalibNumerical : public QObject {
    Q_OBJECT

private slots:
    void lagrangeReproducesPolynomials_data();
    void lagrangeReproducesPolynomials();
    void lagrangeFailures();
    void lagrangeSeries();
    void bicubicOnPlaneAndNodes();
    void bicubicBoundaries();
    void bilinear();
    void products();
    void version();
};

void TestLxCalibNumerical::lagrangeReproducesPolynomials_data()
{
    QTest::addColumn<float>("x");
    QTest::addColumn<float>("expected");
    // Nodes 0..5 of y = x^2 (quadratic ends, cubic inside reproduce it).
    QTest::newRow("node") << 2.0f << 4.0f;
    QTest::newRow("inside") << 2.5f << 6.25f;
    QTest::newRow("first interval") << 0.5f << 0.25f;
    QTest::newRow("last interval") << 4.5f << 20.25f;
    QTest::newRow("below: extrapolated") << -1.0f << 1.0f;
    QTest::newRow("above: extrapolated") << 6.0f << 36.0f;
}

void TestLxCalibNumerical::lagrangeReproducesPolynomials()
{
    QFETCH(float, x);
    QFETCH(float, expected);
    const float xs[6] = {0, 1, 2, 3, 4, 5}, ys[6] = {0, 1, 4, 9, 16, 25};
    // No expected value is near -1, so a call that returned 1 without writing would still fail.
    float out = -1;
    QCOMPARE(InterpolateLaglangePoint(&out, xs, ys, 6, x), 1);
    QVERIFY2(std::fabs(out - expected) < 1e-4f, qPrintable(QString::number(out)));
}

void TestLxCalibNumerical::lagrangeFailures()
{
    const float xs[3] = {0, 1, 2}, ys[3] = {0, 1, 4};
    float out = -1;
    // With three nodes only targets up to xs[1] succeed.
    QCOMPARE(InterpolateLaglangePoint(&out, xs, ys, 3, 0.5f), 1);
    QCOMPARE(out, 0.25f);
    // 1.5 lies between the nodes, yet it is refused because it is past xs[1].
    QCOMPARE(InterpolateLaglangePoint(&out, xs, ys, 3, 1.5f), 0);
    QCOMPARE(InterpolateLaglangePoint(nullptr, xs, ys, 3, 0.5f), 0);
}

void TestLxCalibNumerical::lagrangeSeries()
{
    const float xs[3] = {0, 1, 2}, ys[3] = {0, 1, 4};
    const float targets[3] = {0.25f, 0.5f, 1.5f};
    float out[3] = {-1, -1, -1};
    // Stops at the first target it cannot interpolate; earlier ones written.
    QCOMPARE(InterpolateLaglange(targets, out, 3, xs, ys, 3), 0);
    QCOMPARE(out[0], 0.0625f);
    QCOMPARE(out[1], 0.25f);
    // The marker survives because the series ended at 1.5 before writing this slot.
    QCOMPARE(out[2], -1.0f);
    QCOMPARE(InterpolateLaglange(targets, out, 0, xs, ys, 3), 1);
}

void TestLxCalibNumerical::bicubicOnPlaneAndNodes()
{
    // Uneven spacing and different node counts per axis expose mixed-up axes or indices used as
    // coordinates.
    const float xs[4] = {0, 1, 3, 4}, ys[3] = {10, 12, 15};
    std::vector<float> z(12), wave(12);
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 4; ++i) {
            // Rows follow y and x runs fastest, so node (i, j) is at j * 4 + i.
            z[j * 4 + i] = 2.0f + 0.5f * xs[i] - 0.25f * ys[j];
            wave[j * 4 + i] = std::sin(xs[i]) * ys[j];
        }
    float out = 0;
    for (float x : {0.0f, 0.3f, 2.0f, 3.7f, 4.0f})
        for (float y : {10.0f, 11.0f, 14.5f, 15.0f}) {
            QCOMPARE(bcuint(z.data(), 4, 3, xs, ys, &out, x, y), 1);
            QVERIFY2(std::fabs(out - (2.0f + 0.5f * x - 0.25f * y)) < 1e-4f, qPrintable(QString::number(out)));
        }
    // At a grid point the grid value comes back.
    QCOMPARE(bcuint(wave.data(), 4, 3, xs, ys, &out, 3.0f, 12.0f), 1);
    // x = 3 is column 2 and y = 12 is row 1, giving index 6, or sin(3) * 12, about 1.69.
    QVERIFY(std::fabs(out - wave[1 * 4 + 2]) < 1e-4f);
}

void TestLxCalibNumerical::bicubicBoundaries()
{
    const float xs[2] = {0, 1}, ys[2] = {0, 1}, z[4] = {1, 2, 3, 4};
    float out = -7;
    QCOMPARE(bcuint(z, 2, 2, xs, ys, &out, 1.0f, 1.0f), 1);  // the far corner is inside
    QVERIFY(std::fabs(out - 4.0f) < 1e-5f);
    // The call above wrote 4, so the marker is set again to show that a refused target leaves the
    // output alone.
    out = -7;
    QCOMPARE(bcuint(z, 2, 2, xs, ys, &out, 1.01f, 0.5f), 0);
    QCOMPARE(out, -7.0f);
    // bliint is strict at the ends and clears the output.
    QCOMPARE(bliint(z, 2, 2, xs, ys, &out, 1.0f, 0.5f), 0);
    QCOMPARE(out, 0.0f);
}

void TestLxCalibNumerical::bilinear()
{
    const float xs[3] = {0, 2, 4}, ys[2] = {0, 1};
    const float z[6] = {0, 2, 4, 10, 12, 14};  // z = x + 10 y
    float out = 0;
    QCOMPARE(bliint(z, 3, 2, xs, ys, &out, 3.0f, 0.25f), 1);
    // 3 + 10 * 0.25 = 5.5.
    QVERIFY(std::fabs(out - 5.5f) < 1e-5f);
    // x = 2 is an inner node, which is accepted, unlike the end nodes.
    QCOMPARE(bliint(z, 3, 2, xs, ys, &out, 2.0f, 0.5f), 1);
    QVERIFY(std::fabs(out - 7.0f) < 1e-5f);
}

void TestLxCalibNumerical::products()
{
    const float m[6] = {1, 2, 3, 4, 5, 6}, v[3] = {1, 0, -1};
    float out[2] = {-1, -1};
    QCOMPARE(MMULT(out, m, 3, 2, v), 1);
    // The matrix is stored by rows of three: 1 - 3 = -2, then 4 - 6 = -2.
    QCOMPARE(out[0], -2.0f);
    QCOMPARE(out[1], -2.0f);
    out[0] = -1;
    QCOMPARE(MMULT(out, m, 3, 0, v), 1);  // no rows: nothing written
    QCOMPARE(out[0], -1.0f);
    QCOMPARE(MMULT(out, m, 0, 2, v), 1);  // no columns: rows are 0
    QCOMPARE(out[0], 0.0f);
    // 1 + 4 + 9 = 14, while a length of 0 gives the empty sum 0.
    QCOMPARE(InnerProduct(m, m, 3), 14.0f);
    QCOMPARE(InnerProduct(m, m, 0), 0.0f);
}

void TestLxCalibNumerical::version()
{
    tCALIB_VERSION v{};
    // Here 0 means success and a null record gives 4, the reverse of the helpers that return 1.
    QCOMPARE(GetCalibVerion(nullptr), 4u);
    QCOMPARE(GetCalibVerion(&v), 0u);
    QCOMPARE(v.major, 1u);
    QCOMPARE(v.minor, 20u);
    QCOMPARE(v.third, 0u);
}

QTEST_APPLESS_MAIN(TestLxCalibNumerical)
#include "tst_lxcalib_numerical.moc"
