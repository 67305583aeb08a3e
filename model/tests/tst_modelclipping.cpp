// Manual clipping through the model: a page with two printed patch grids is dropped into the simulated
// VR-8's tray and pre-scanned (the user confirms recognition results); the rectangles the
// measurement-point editor sends find the grid inside each one, with one measuring point per patch.  Bare
// paper finds nothing and a record that marks nothing is refused, both with message 29.
#include <QtTest>

#include "CModel.h"
#include "CVR8SDKController.h"
#include "COutputImage.h"
#include "VR8SDKSimulator.h"
#include "VR8TestRig.h"
#include "VR8TestPage.h"

#include <cmath>

namespace {

// The fields are rows, columns, patch size, pitch, left and top, in mm. Across, 5 steps of 18 plus
// one patch of 15 make 105, so x runs from 15 to 120; down, 3 x 18 + 15 = 69 gives 75 to 144.
const TestGrid kGridA { 4, 6, 15, 18, 15, 75 };  // x 15..120 mm, y 75..144 mm
const TestGrid kGridB { 3, 4, 12, 15, 30, 170 }; // x 30..87 mm, y 170..212 mm

using Rects = QList<tVR8_ClipArea>;
using Grids = QList<TestGrid>;

} // namespace

// Lets the lists travel as test data columns. The macro specialises a Qt template, so it has to
// stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Rects)
Q_DECLARE_METATYPE(Grids)

class TestModelClipping : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void clippingAPrescannedPage_data();
    void clippingAPrescannedPage();
    void answersWhoseCountsDisagreeAreRefused_data();
    void answersWhoseCountsDisagreeAreRefused();

private:
    QTemporaryDir m_dir;
    QString m_tray;
    // Set by StartModel() in init() and deleted in cleanup(). Qt Test calls both around every data
    // row, so no row sees another's model.
    CModel* m_model = nullptr;
    QList<int> m_errors;
    QList<int> m_statuses;
};

void TestModelClipping::initTestCase()
{
    COutputImage::InitializeImageMagick(nullptr);
    QVERIFY(m_dir.isValid());
    m_tray = m_dir.filePath(QStringLiteral("tray"));
    // The variable is set before init() starts the first model, and it names the same folder that
    // StartModel() is given.
    qputenv("MERVIK_VR8_TRAY", QFile::encodeName(m_tray));
}

void TestModelClipping::init()
{
    QVERIFY(StartModel(m_model, m_tray));
    m_errors.clear();
    m_statuses.clear();
    WatchErrorsAndStatuses(m_model, m_errors, m_statuses);
}

void TestModelClipping::cleanup()
{
    // The model goes first, so it is no longer alive when the simulator is reset.
    delete m_model;
    m_model = nullptr;
    Drain();
    VR8Sim_Reset();
}

void TestModelClipping::clippingAPrescannedPage_data()
{
    // Kept apart from the list of rectangles, so that a record can claim a number it does not
    // hold.
    QTest::addColumn<int>("count");
    QTest::addColumn<Rects>("rects");
    QTest::addColumn<int>("result");
    QTest::addColumn<Grids>("expected"); // one area per grid, in this order

    const Rects aroundA { ClipRect(10, 70, 125, 150) };
    // Grid B lies lower on the page but is sent first, and the expected areas are B, then A: the
    // answer follows the order of the rectangles, not the position on the page.
    const Rects aroundBThenA { ClipRect(25, 165, 95, 220), ClipRect(10, 70, 125, 150) };
    // Starts at x 130, right of both grids, which end at x 120 and x 87.
    const Rects bare { ClipRect(130, 160, 200, 280) };
    QTest::newRow("one rectangle around a grid") << 1 << aroundA << 0 << Grids { kGridA };
    QTest::newRow("two rectangles around two grids") << 2 << aroundBThenA << 0 << Grids { kGridB, kGridA };
    QTest::newRow("bare paper: no patches found") << 1 << bare << int(CModel::ErrorNoPatches) << Grids {};
    QTest::newRow("no rectangle: the clipping fails") << 0 << aroundA << int(CVR8SDKController::ErrorClipping)
                                                      << Grids {};
    QTest::newRow("51 rectangles: the clipping fails")
        << 51 << aroundA << int(CVR8SDKController::ErrorClipping) << Grids {};
}

void TestModelClipping::clippingAPrescannedPage()
{
    QFETCH(int, count);
    QFETCH(Rects, rects);
    QFETCH(int, result);
    QFETCH(Grids, expected);

    tSetting setting = m_model->GetSetting();
    setting.ConfirmChart = true; // the sheet waits after pre-scanning, as for the editor
    m_model->SetSetting(setting);
    QVERIFY(ConnectSimulator(m_model));
    WritePage(GridsPage({ kGridA, kGridB }), QString(), QDir(m_tray).filePath(QStringLiteral("grids.tif")));
    // An error ends the wait as well, so a failed pre-scan shows up at once and not after 20
    // seconds. The check of m_errors below then tells the two outcomes apart.
    QTRY_VERIFY_WITH_TIMEOUT(m_statuses.contains(int(CModel::VR8_STATUS_PRESCANNED)) || !m_errors.isEmpty(), 20000);
    Drain();
    QVERIFY(m_errors.isEmpty());
    m_model->UpdateAppStatus(CModel::APP_STATUS_EDIT_POINTS);

    tVR8_ClipRects record;
    std::memset(&record, 0, sizeof record);
    record.Count = count;
    // Runs over the rectangles that exist, not over count. With a count of 51 the record still
    // gets one rectangle, and the refusal rests on the number alone.
    for (int i = 0; i < rects.size(); ++i) {
        record.Rects[i] = rects[i];
    }
    tVR8_ChartCoordinate layout;
    std::memset(&layout, 0, sizeof layout);
    QList<tVR8_PatchMeasurePoint> points;
    QCOMPARE(int(m_model->GetClippingChartResult(&record, layout, points)), result);
    // Both failures, no patches and failed clipping, must show message 29 exactly once; the return
    // codes are what tells them apart.
    QCOMPARE(m_errors, result == 0 ? QList<int>() : QList<int>({ 29 }));

    const std::vector<tVR8_PatchMeasurePoint> found(points.begin(), points.end());
    CheckClipped(layout, found.data(), int(found.size()), expected);
}

void TestModelClipping::answersWhoseCountsDisagreeAreRefused_data()
{
    // The counts of the clipping's answer size the point buffer the model allocates: only an answer
    // whose counts can all be indexes is taken.
    QTest::addColumn<int>("areas");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("patchesOfLastArea");
    QTest::addColumn<int>("patchCountChange");
    QTest::addColumn<int>("clipAreas");
    QTest::addColumn<bool>("taken");
    QTest::newRow("two areas of 4 x 6") << 2 << 4 << 6 << 24 << 0 << 0 << true;
    QTest::newRow("50 areas of 250 x 60") << 50 << 250 << 60 << 15000 << 0 << 0 << true;
    QTest::newRow("no area, no patch") << 0 << 0 << 0 << 0 << 0 << 0 << true;
    // Fewer patches than cells is allowed: the last area has 20 patches in 24 cells, and the total
    // is 24 + 20 = 44.
    QTest::newRow("a short last row") << 2 << 4 << 6 << 20 << 0 << 0 << true;
    QTest::newRow("50 clip quadrilaterals") << 1 << 2 << 2 << 4 << 0 << 50 << true;
    QTest::newRow("51 areas") << 51 << 1 << 1 << 1 << 0 << 0 << false;
    QTest::newRow("a negative area count") << -1 << 1 << 1 << 1 << 0 << 0 << false;
    QTest::newRow("an area larger than a chart's") << 1 << 251 << 60 << 15060 << 0 << 0 << false;
    // 65536 x 32768 is 2147483648, one more than a 32-bit int can hold, so a check that multiplied
    // in int would overflow.
    QTest::newRow("an area of 2^31 cells") << 1 << 65536 << 32768 << 2147483647 << 0 << 0 << false;
    QTest::newRow("a patch count above the areas' patches") << 2 << 4 << 6 << 24 << 1 << 0 << false;
    QTest::newRow("a patch count below the areas' patches") << 2 << 4 << 6 << 24 << -1 << 0 << false;
    QTest::newRow("more patches than cells") << 1 << 4 << 6 << 25 << 0 << 0 << false;
    // -4 x -6 is 24 and equals the patch count, so only a look at the sign of each number can
    // refuse this row.
    QTest::newRow("a negative row count") << 1 << -4 << -6 << 24 << 0 << 0 << false;
    QTest::newRow("51 clip quadrilaterals") << 1 << 2 << 2 << 4 << 0 << 51 << false;
    QTest::newRow("a negative clip-area count") << 1 << 2 << 2 << 4 << 0 << -1 << false;
}

void TestModelClipping::answersWhoseCountsDisagreeAreRefused()
{
    QFETCH(int, areas);
    QFETCH(int, rows);
    QFETCH(int, columns);
    QFETCH(int, patchesOfLastArea);
    QFETCH(int, patchCountChange);
    QFETCH(int, clipAreas);
    QFETCH(bool, taken);
    tVR8_ChartCoordinate answer;
    std::memset(&answer, 0, sizeof answer);
    answer.AreaCount = areas;
    long long patches = 0;
    // The cap keeps the 51-area row from writing past AreaLayout, and a negative area count skips
    // the loop. AreaCount itself keeps the false number.
    for (int a = 0; a < std::min(areas, int(VR8_MAX_AREAS)); ++a) {
        // With a single area only patchesOfLastArea is used, so rows * columns is not evaluated in
        // the 2^31 row, where it would overflow int.
        const int inArea = a == areas - 1 ? patchesOfLastArea : rows * columns;
        answer.AreaLayout[a] = { rows, columns, inArea };
        patches += inArea;
    }
    // The sum is built in 64 bits and cut to the int maximum. With a change of 1, two areas of 24
    // patches announce 49 instead of 48.
    answer.PatchCount = int(std::min<long long>(patches + patchCountChange, 2147483647LL));
    answer.Clip = clipAreas != 0 ? 1 : 0;
    answer.ClipAreaCount = clipAreas;
    QCOMPARE(CVR8SDKController::IsClippingResultConsistent(answer), taken);
}

QTEST_MAIN(TestModelClipping)
#include "tst_modelclipping.moc"
