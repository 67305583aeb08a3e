// liblxcolor and liblxcalib both export the numerical helpers under the same
// names. Both are loaded into this process; each must keep its own copy,
// export only its own interface, and answer the same.
#include <QtTest>

#include <dlfcn.h>

#include "lxcalib.h"
#include "lxcolor.h"

namespace {

using MmultFn = int (*)(float*, const float*, int, unsigned, const float*);
using LagrangeFn = int (*)(float*, const float*, const float*, unsigned, float);

// A null return means that the named library is not resident, since the flag forbids loading it
// here. Each successful call adds a reference to the library, which this test keeps until the
// process ends.
void* Loaded(const char* name)
{
    // Both libraries are linked into the test: RTLD_NOLOAD finds them.
    return dlopen(name, RTLD_NOW | RTLD_NOLOAD);
}

} // namespace

// QtTest runs the private slots in declaration order and calls a function's _data slot before it.
// The two handles are filled in initTestCase and shared by the later tests.
class TestLxLibrariesTogether : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void bothVersionsAnswer();
    void helpersAreSeparateCopies_data();
    void helpersAreSeparateCopies();
    void exportListsHoldOnlyTheInterface_data();
    void exportListsHoldOnlyTheInterface();
    void colourStillWorksBesideCalib();

private:
    void* m_color = nullptr;
    void* m_calib = nullptr;
};

void TestLxLibrariesTogether::initTestCase()
{
    m_color = Loaded("liblxcolor.so.1");
    m_calib = Loaded("liblxcalib.so.1");
    // A failed check in initTestCase stops the run, so the later tests can pass both handles to
    // dlsym without testing them.
    QVERIFY2(m_color, dlerror());
    QVERIFY2(m_calib, dlerror());
}

void TestLxLibrariesTogether::bothVersionsAnswer()
{
    tCALCOLOR_VERSION cv{};
    tCALIB_VERSION bv{};
    QCOMPARE(GetCalColorVersion(&cv), 0);
    // The u suffix keeps both operands of QCOMPARE the same type. Further down, a null pointer is
    // expected to give code 4.
    QCOMPARE(GetCalibVerion(&bv), 0u);
    QCOMPARE(cv.minor, 21u);
    QCOMPARE(bv.minor, 20u);
    QCOMPARE(GetCalibVerion(nullptr), 4u);
}

// dlsym compares names byte for byte, so the rows have to keep the exported spelling, Laglange
// included.
void TestLxLibrariesTogether::helpersAreSeparateCopies_data()
{
    QTest::addColumn<QString>("symbol");
    for (const char* s : {"MMULT", "InnerProduct", "InterpolateLaglangePoint", "InterpolateLaglange", "bcucof",
                          "bcuint", "bliint"})
        QTest::newRow(s) << QString(s);
}

void TestLxLibrariesTogether::helpersAreSeparateCopies()
{
    QFETCH(QString, symbol);
    void* inColor = dlsym(m_color, symbol.toLatin1().constData());
    void* inCalib = dlsym(m_calib, symbol.toLatin1().constData());
    QVERIFY(inColor);
    QVERIFY(inCalib);
    QVERIFY(inColor != inCalib);

    // Two different addresses do not yet prove that each library holds its own copy; dladdr names
    // the file that contains each address.
    Dl_info a{}, b{};
    QVERIFY(dladdr(inColor, &a) && dladdr(inCalib, &b));
    QVERIFY(QByteArray(a.dli_fname).contains("liblxcolor"));
    QVERIFY(QByteArray(b.dli_fname).contains("liblxcalib"));
}

void TestLxLibrariesTogether::exportListsHoldOnlyTheInterface_data()
{
    QTest::addColumn<bool>("color");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<bool>("exported");
    QTest::newRow("colour: SpectrumToColor") << true << "SpectrumToColor" << true;
    QTest::newRow("colour: SpectrumToDensity") << true << "SpectrumToDensity" << true;
    QTest::newRow("colour: CalcXYZ_ToTJISduv") << true << "CalcXYZ_ToTJISduv" << true;
    QTest::newRow("colour: no calib version") << true << "GetCalibVerion" << false;
    QTest::newRow("calib: no colour") << false << "SpectrumToColor" << false;
    QTest::newRow("calib: no colour version") << false << "GetCalColorVersion" << false;
    QTest::newRow("calib: version") << false << "GetCalibVerion" << true;
    // Internal routines and tables stay inside the library.
    QTest::newRow("colour: internal table") << true << "_ZN7lxcolor14TBL_ILLUMINANTE" << false;
    QTest::newRow("colour: internal routine") << true << "Cal_Rendering" << false;
}

void TestLxLibrariesTogether::exportListsHoldOnlyTheInterface()
{
    QFETCH(bool, color);
    QFETCH(QString, symbol);
    QFETCH(bool, exported);
    void* lib = color ? m_color : m_calib;
    void* sym = dlsym(lib, symbol.toLatin1().constData());
    // A null result passes for a name that must not be exported. A hit in a dependency passes for
    // such a name too, because inLib is then false and equals exported.
    if (sym) {
        // dlsym on a handle also searches its dependencies; make sure a hit
        // really lives in that library.
        Dl_info info{};
        QVERIFY(dladdr(sym, &info));
        const bool inLib = QByteArray(info.dli_fname).contains(color ? "liblxcolor" : "liblxcalib");
        QCOMPARE(inLib, exported);
    } else {
        QVERIFY2(!exported, qPrintable(symbol));
    }
}

void TestLxLibrariesTogether::colourStillWorksBesideCalib()
{
    // Same answers from both copies, and colour computations unaffected.
    auto colorMmult = reinterpret_cast<MmultFn>(dlsym(m_color, "MMULT"));
    auto calibMmult = reinterpret_cast<MmultFn>(dlsym(m_calib, "MMULT"));
    // m is read as 2 rows of 3: 1*1 + 2*(-1) + 3*2 = 5 and 4*1 + 5*(-1) + 6*2 = 11. These helpers
    // report success as 1, unlike the version calls, which return 0.
    const float m[6] = {1, 2, 3, 4, 5, 6}, v[3] = {1, -1, 2};
    float a[2] = {}, b[2] = {};
    QCOMPARE(colorMmult(a, m, 3, 2, v), 1);
    QCOMPARE(calibMmult(b, m, 3, 2, v), 1);
    QCOMPARE(a[0], 5.0f);
    QCOMPARE(a[1], 11.0f);
    QCOMPARE(b[0], a[0]);
    QCOMPARE(b[1], a[1]);

    auto colorLag = reinterpret_cast<LagrangeFn>(dlsym(m_color, "InterpolateLaglangePoint"));
    auto calibLag = reinterpret_cast<LagrangeFn>(dlsym(m_calib, "InterpolateLaglangePoint"));
    // ys holds the cubes of xs, so the value at 1.5 is 1.5^3 = 3.375, a number that a float holds
    // exactly.
    const float xs[5] = {0, 1, 2, 3, 4}, ys[5] = {0, 1, 8, 27, 64};
    float ca = 0, cb = 0;
    QCOMPARE(colorLag(&ca, xs, ys, 5, 1.5f), 1);
    QCOMPARE(calibLag(&cb, xs, ys, 5, 1.5f), 1);
    QCOMPARE(ca, 3.375f);  // the cubic reproduces x^3
    QCOMPARE(cb, ca);

    // A reflectance of 1 in all 36 bands is the perfect white, whose L* is 100; the tolerance of
    // 0.02 allows for rounding.
    std::vector<float> white(36, 1.0f);
    tCOLOR c{};
    c.colorSpace = COLORSPACE_LAB;
    c.illuminant = ILLUMINANT_D50;
    QCOMPARE(SpectrumToColor(white.data(), 36, &c), 0);
    QVERIFY(std::fabs(c.values[0] - 100.0f) < 0.02f);
}

// No application object is created, which is enough because the tests use no event loop. The moc
// file is included since the Q_OBJECT class is declared in this source file.
QTEST_APPLESS_MAIN(TestLxLibrariesTogether)
#include "tst_lxlibraries_together.moc"
