// Manual clipping of a fed page: a page with two printed patch grids, written the way the program prints
// its pages, is dropped into the tray and captured; the quadrilaterals marked on it find the grid inside
// each one, with the patch centres where the page has them.  Bare paper finds nothing; records that do
// not mark anything on the page are refused.
#include "VR8SDKSimulator.h"
#include "VR8TestDriver.h"
#include "VR8TestPage.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

namespace {

// The page's two grids, and the first three columns of the first one.
const TestGrid kGridA{4, 6, 15, 18, 15, 75};  // x 15..120 mm, y 75..144 mm
const TestGrid kGridB{3, 4, 12, 15, 30, 170}; // x 30..87 mm, y 170..212 mm
const TestGrid kGridAFirstColumns{4, 3, 15, 18, 15, 75};

using Rects = QList<tVR8_ClipArea>;
using Grids = QList<TestGrid>;

tVR8_ClipRects Record(const Rects& rects)
{
    tVR8_ClipRects record{};
    record.Count = int(rects.size());
    for (int i = 0; i < rects.size() && i < VR8_MAX_AREAS; ++i)
        record.Rects[i] = rects[i];
    return record;
}

} // namespace

Q_DECLARE_METATYPE(Rects)
Q_DECLARE_METATYPE(Grids)

class tst_VR8SDKClipping : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void gridInsideEachQuadrilateral_data();
    void gridInsideEachQuadrilateral();
    void recordsThatMarkNothingAreRefused_data();
    void recordsThatMarkNothingAreRefused();

private:
    // Connects, drops the page into the tray and captures it when it is fed.
    void FeedAndCapture();

    QTemporaryDir m_dir;
    QString m_tray;
};

void tst_VR8SDKClipping::initTestCase()
{
    Magick::InitializeMagick(nullptr);
    QVERIFY(m_dir.isValid());
    m_tray = m_dir.filePath("tray");
    qputenv("MERVIK_VR8_TRAY", QFile::encodeName(m_tray));
}

void tst_VR8SDKClipping::init()
{
    QDir(m_tray).removeRecursively();
    VR8TestDriver& d = VR8TestDriver::Instance();
    d.Start(false);
    d.Drive = false;
    d.OnEvent = [](unsigned event, unsigned, unsigned) {
        if (event == VR8_SDK_FEED_DONE)
            VR8_StartCapture();
    };
}

void tst_VR8SDKClipping::cleanup()
{
    VR8Sim_Reset();
}

void tst_VR8SDKClipping::FeedAndCapture()
{
    tVR8_DeviceData device{};
    device.ConnectionType = VR8_CONNECTION_USB;
    qstrncpy(device.Port, "vr8sim0", sizeof device.Port);
    QCOMPARE(VR8_Connect(&device, "test"), int(VR8_OK));
    WritePage(GridsPage({kGridA, kGridB}), QString(), QDir(m_tray).filePath("grids.tif"));
    VR8TestDriver& d = VR8TestDriver::Instance();
    auto captured = [&d] {
        for (const auto& e : d.Events)
            if (e.Event == VR8_SDK_CAPTURE_DONE)
                return true;
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(captured(), 20000);
    VR8TestDriver::Drain();
}

void tst_VR8SDKClipping::gridInsideEachQuadrilateral_data()
{
    QTest::addColumn<Rects>("rects");
    QTest::addColumn<Grids>("expected"); // one area per grid, in this order

    QTest::newRow("one rectangle around a grid") << Rects{ClipRect(10, 70, 125, 150)} << Grids{kGridA};
    QTest::newRow("two rectangles: areas in the record's order")
        << Rects{ClipRect(25, 165, 95, 220), ClipRect(10, 70, 125, 150)} << Grids{kGridB, kGridA};
    QTest::newRow("bare paper finds nothing") << Rects{ClipRect(130, 160, 200, 280)} << Grids{};
    QTest::newRow("bare paper adds no area beside a grid")
        << Rects{ClipRect(130, 160, 200, 280), ClipRect(25, 165, 95, 220)} << Grids{kGridB};
    QTest::newRow("two grids in one rectangle: the larger one") << Rects{ClipRect(5, 60, 130, 230)} << Grids{kGridA};
    QTest::newRow("a rectangle through a column takes the whole patches")
        << Rects{ClipRect(10, 70, 15 + 2 * 18 + 15 + 7.5, 150)} << Grids{kGridAFirstColumns};
    QTest::newRow("a rectangle partly off the page is cut at its edges")
        << Rects{ClipRect(-50, 165, 95, 400)} << Grids{kGridB};
    QTest::newRow("a line across a grid holds no patch") << Rects{ClipRect(50, 70, 50, 150)} << Grids{};
    QTest::newRow("corners in any order") << Rects{ClipRect(125, 150, 10, 70)} << Grids{kGridA};
}

void tst_VR8SDKClipping::gridInsideEachQuadrilateral()
{
    QFETCH(Rects, rects);
    QFETCH(Grids, expected);
    FeedAndCapture();
    const tVR8_ClipRects record = Record(rects);
    QCOMPARE(VR8_ClippingChart(&record), int(VR8_OK));

    unsigned found = 9;
    tVR8_BarcodeData payload{};
    tVR8_ChartCoordinate layout{};
    QCOMPARE(VR8_GetPatchRecogResult(&found, &payload, nullptr, &layout), int(VR8_RESULT_NO_BARCODE));
    QCOMPARE(found, 0u);
    const int pixel = 9; // 0.01 mm per pixel at 300 dpi, rounded up
    QVERIFY(std::abs(layout.Width - 21000) <= pixel); // the page: 2480 x 3508 pixels
    QVERIFY(std::abs(layout.Height - 29700) <= pixel);

    std::vector<unsigned char> pixels(size_t(VR8_IMAGE_MAX_WIDTH) * VR8_IMAGE_MAX_HEIGHT);
    tVR8_Image image{VR8_IMAGE_MAX_WIDTH, VR8_IMAGE_MAX_HEIGHT, 8, 0, pixels.data()};
    std::vector<tVR8_PatchMeasurePoint> points(size_t(std::max(0, layout.PatchCount)) + 3);
    unsigned count = unsigned(points.size());
    QCOMPARE(VR8_GetChartImage(&image, points.data(), &count), int(VR8_OK));
    QCOMPARE(image.Width, unsigned(Px(21000)));
    QCOMPARE(image.Height, unsigned(Px(29700)));
    CheckClipped(layout, points.data(), int(count), expected);
}

void tst_VR8SDKClipping::recordsThatMarkNothingAreRefused_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<Rects>("rects");
    const Rects one{ClipRect(10, 70, 125, 150)};
    QTest::newRow("no quadrilateral") << 0 << one;
    QTest::newRow("a negative count") << -1 << one;
    QTest::newRow("more than 50") << 51 << one;
    QTest::newRow("right of the page") << 1 << Rects{ClipRect(215, 70, 300, 150)};
    QTest::newRow("above the page") << 1 << Rects{ClipRect(10, -90, 125, -10)};
    QTest::newRow("a grid, then one off the page") << 2 << Rects{ClipRect(10, 70, 125, 150), ClipRect(10, 300, 125, 400)};
}

void tst_VR8SDKClipping::recordsThatMarkNothingAreRefused()
{
    QFETCH(int, count);
    QFETCH(Rects, rects);
    FeedAndCapture();
    // A good clipping first: a refused record leaves no result behind.
    tVR8_ClipRects record = Record(Rects{ClipRect(10, 70, 125, 150)});
    QCOMPARE(VR8_ClippingChart(&record), int(VR8_OK));
    record = Record(rects);
    record.Count = count;
    QCOMPARE(VR8_ClippingChart(&record), int(VR8_ERR_ARGUMENT));
    unsigned found = 0;
    tVR8_BarcodeData payload{};
    tVR8_ChartCoordinate layout{};
    QCOMPARE(VR8_GetPatchRecogResult(&found, &payload, nullptr, &layout), int(VR8_ERR_STATE));
    QCOMPARE(VR8_ClippingChart(nullptr), int(VR8_ERR_ARGUMENT));
}

QTEST_GUILESS_MAIN(tst_VR8SDKClipping)
#include "tst_VR8SDKClipping.moc"
