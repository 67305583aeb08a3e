// The sheet tray: chart pages written the way the program prints them (RGB and CMYK TIFF at 300 dpi with
// the chart's QR code) are dropped into the tray folder, fed, captured, recognised and measured; the
// measured colours are compared with the designed ones.  Odd pages and an empty tray behave as the
// instrument's events and error codes say.
#include "VR8SDKSimulator.h"
#include "VR8TestDriver.h"
#include "VR8TestPage.h"

#include "ColorConversion.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <tiffio.h>

#include <cmath>
#include <initializer_list>
#include <cstring>

namespace {

void Lab(const std::vector<float>& block, unsigned condition, float lab[3])
{
    const unsigned options[4][2] = {{VR8_OPTION_CONDITION, condition}, {VR8_OPTION_ILLUMINANT, VR8_ILLUMINANT_AUTO},
                                    {VR8_OPTION_OBSERVER, 0}, {VR8_OPTION_OUTPUT, VR8_OUTPUT_LAB}};
    for (const auto& o : options)
        VR8_SetOption(&o[0], &o[1]);
    unsigned in = VR8_BLOCK_VALUES, out = 3;
    QCOMPARE(VR8_CalculateData(lab, &out, block.data(), &in), int(VR8_OK));
}

double DeltaE(const float* a, const float* b)
{
    return std::sqrt(double(a[0] - b[0]) * (a[0] - b[0]) + double(a[1] - b[1]) * (a[1] - b[1])
                     + double(a[2] - b[2]) * (a[2] - b[2]));
}

std::vector<float> Printed(const float* values, unsigned channels)
{
    std::vector<float> block(VR8_BLOCK_VALUES);
    VR8Sim_PrintedBlock(values, channels, nullptr, block.data());
    return block;
}

TestChart CmykChart()
{
    TestChart chart;
    chart.Rows = 4;
    chart.Columns = 7;
    chart.Cmyk = true;
    const float tints[][4] = {
        {0, 0, 0, 0},    {100, 0, 0, 0},  {0, 100, 0, 0},  {0, 0, 100, 0},   {0, 0, 0, 100},  {100, 100, 0, 0}, {0, 100, 100, 0},
        {100, 0, 100, 0}, {50, 0, 0, 0},  {0, 50, 0, 0},   {0, 0, 50, 0},    {0, 0, 0, 50},   {25, 25, 25, 0},  {50, 40, 40, 0},
        {75, 65, 65, 80}, {10, 10, 10, 0}, {30, 70, 20, 10}, {60, 20, 90, 0}, {5, 40, 80, 0},  {90, 60, 0, 20},  {0, 0, 0, 20},
        {40, 0, 20, 0},  {20, 80, 0, 0},  {0, 30, 30, 30}, {100, 100, 100, 100}, {70, 0, 100, 30}, {15, 0, 5, 0}, {0, 15, 60, 0}};
    for (const auto& t : tints)
        chart.Colours.push_back({t[0], t[1], t[2], t[3]});
    return chart;
}

// The measured patches of the one-area RGB chart, each in its row and column, and their dE*ab (M1) to
// the design; the last patch (sRGB white, lighter than the paper) is left out.
void DeltaEsToDesign(const TestChart& chart, const VR8TestDriver& d, std::vector<double>& errors)
{
    errors.clear();
    QVERIFY(d.Blocks.size() >= chart.Colours.size());
    for (size_t i = 0; i + 1 < chart.Colours.size(); ++i) {
        QCOMPARE(d.Positions[i].Row, unsigned(i / chart.Columns));
        QCOMPARE(d.Positions[i].Column, unsigned(i % chart.Columns));
        float measured[3], designed[3];
        Lab(d.Blocks[i], 2, measured);
        CalculateSRGBtoLAB(designed, chart.Colours[i].data());
        errors.push_back(DeltaE(measured, designed));
    }
}

// A page of patch grids given in mm: {rows, columns, patch side, pitch, left, top} per grid.
TestChart GridPage(const std::vector<std::array<double, 6>>& grids, bool landscape = false)
{
    TestChart chart;
    if (landscape)
        std::swap(chart.Width, chart.Height);
    for (const auto& g : grids) {
        auto units = [](double mm) { return int(std::lround(mm * 100.0)); };
        chart.Areas.push_back(TestArea{int(g[0]), int(g[1]),
                                       {units(g[4]), units(g[5]), units(g[2]), units(g[2]), units(g[3]), units(g[3])}});
        for (int i = 0; i < int(g[0] * g[1]); ++i) {
            const int n = int(chart.Colours.size());
            chart.Colours.push_back({float(30 + (n * 37) % 180), float(30 + (n * 59) % 180), float(30 + (n * 83) % 180), 0});
        }
    }
    return chart;
}

TestChart GridPage(int which)
{
    switch (which) {
    case 0: // one grid
        return GridPage({{4, 6, 15, 18, 15, 75}});
    case 1: // two grids of different pitches side by side
        return GridPage({{5, 4, 10, 12.5, 15, 75}, {3, 3, 20, 24, 100, 75}});
    case 2: // three grids: two side by side, one below
        return GridPage({{3, 8, 8, 10, 15, 75}, {2, 3, 25, 30, 110, 75}, {6, 10, 6, 7, 20, 160}});
    case 3: // two grids on an A4 landscape page
        return GridPage({{4, 5, 16, 20, 15, 75}, {3, 4, 20, 25, 160, 75}}, true);
    case 4: { // no grid: the patches are gone
        TestChart chart = GridPage(0);
        chart.Colours.assign(chart.Colours.size(), {255, 255, 255, 0});
        return chart;
    }
    case 5: { // a dark stain in the middle of patch (1, 2)
        TestChart chart = GridPage(0);
        chart.Marks.push_back(TestMark{1500 + 2 * 1800 + 550, 7500 + 1800 + 550, 400, 400, {20, 20, 20, 0}});
        return chart;
    }
    case 6: { // patch (2, 3) printed 2 mm to the right of its place
        TestChart chart = GridPage(0);
        const int left = 1500 + 3 * 1800, top = 7500 + 2 * 1800;
        chart.Marks.push_back(TestMark{left, top, 1500, 1500, {255, 255, 255, 0}});
        chart.Marks.push_back(TestMark{left + 200, top, 1500, 1500, chart.Colours[2 * 6 + 3]});
        return chart;
    }
    case 7: { // a paper-white patch inside the grid
        TestChart chart = GridPage(0);
        chart.Colours[1 * 6 + 2] = {255, 255, 255, 0};
        return chart;
    }
    case 11: { // two grids, the second one's last row short by two patches
        TestChart chart = GridPage(1);
        chart.Colours.resize(chart.Colours.size() - 2);
        return chart;
    }
    case 12: // patches laid edge to edge, without a gap between them
        return GridPage({{8, 10, 6, 6, 15, 75}});
    case 13: { // the same scanned: off-white paper, noise
        TestChart chart = GridPage(12);
        chart.Paper = {236, 233, 226, 0};
        chart.Noise = 4;
        return chart;
    }
    case 14: // a grid with gaps beside one edge to edge
        return GridPage({{5, 4, 10, 12.5, 15, 75}, {6, 8, 7, 7, 100, 75}});
    case 15: { // the same, the second grid's last row short by three patches
        TestChart chart = GridPage(14);
        chart.Colours.resize(chart.Colours.size() - 3);
        return chart;
    }
    case 16:   // 24 patches of a colour checker on a black card
    case 17:   // the same on a grey card
    case 20:   // on a black card, drawn with smoothed edges
    case 21:   // on a grey card, drawn with smoothed edges
    case 18: { // the same on paper, thin black lines between the patches
        const double pitch = which == 18 ? 25.5 : 29; // 25 mm patches
        TestChart chart = GridPage({{4, 6, 25, pitch, 17.5, 75}});
        const std::vector<std::array<float, 4>> checker = RgbChart().Colours;
        std::copy(checker.begin(), checker.begin() + 24, chart.Colours.begin());
        if (which == 18) {
            for (int k = 1; k < 6; ++k) // 0.5 mm lines in the gaps, across the whole grid
                chart.Marks.push_back(TestMark{1750 + k * 2550 - 50, 7500, 50, 4 * 2550 - 50, {0, 0, 0, 0}});
            for (int k = 1; k < 4; ++k)
                chart.Marks.push_back(TestMark{1750, 7500 + k * 2550 - 50, 6 * 2550 - 50, 50, {0, 0, 0, 0}});
        } else {
            const float card = which == 16 || which == 20 ? 0.0f : 140.0f;
            chart.SmoothEdges = which >= 20;
            chart.Card.push_back(TestMark{1250, 7000, 6 * 2900 + 600, 4 * 2900 + 600, {card, card, card, 0}});
        }
        return chart;
    }
    case 19: // a long grid of small patches: 80 rows of 60, 2.6 mm patches with 0.5 mm gaps
        return GridPage({{80, 60, 2.6, 3.1, 12, 42}});
    case 9:
    case 10: { // 50 or 51 small grids of 2 x 2 patches, 3 mm on 4 mm, 12 mm apart
        std::vector<std::array<double, 6>> grids;
        for (int g = 0; g < (which == 9 ? 50 : 51); ++g)
            grids.push_back({2, 2, 3, 4, 15.0 + 12.0 * (g % 8), 75.0 + 12.0 * (g / 8)});
        return GridPage(grids);
    }
    default: { // three grids on off-white paper with a scan's noise
        TestChart chart = GridPage(2);
        chart.Paper = {236, 233, 226, 0};
        chart.Noise = 4;
        return chart;
    }
    }
}

} // namespace

// A big-endian 32-bit number, as PNG writes its lengths and sizes.
QByteArray Be32(uint32_t v)
{
    QByteArray b(4, '\0');
    b[0] = char(v >> 24), b[1] = char(v >> 16), b[2] = char(v >> 8), b[3] = char(v);
    return b;
}

uint32_t Crc32(const QByteArray& data)
{
    uint32_t crc = 0xffffffffu;
    for (const char c : data) {
        crc ^= uint8_t(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xffffffffu;
}

// A whole, valid PNG of bare paper that declares width x height pixels, one bit each: a few ten kilobytes
// for a size of gigabytes once decoded.  It states no resolution.
void WriteHugePng(const QString& path, uint32_t width, uint32_t height)
{
    const int row = int((width + 7) / 8) + 1; // the filter byte, then white (1) bits
    QByteArray raw;
    raw.reserve(row * int(height));
    QByteArray line(row, char(0xff));
    line[0] = 0;
    for (uint32_t y = 0; y < height; ++y)
        raw.append(line);
    const QByteArray zlib = qCompress(raw, 9).mid(4); // qCompress puts the length before the zlib stream
    auto chunk = [](const QByteArray& type, const QByteArray& data) {
        return Be32(uint32_t(data.size())) + type + data + Be32(Crc32(type + data));
    };
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    png += chunk("IHDR", Be32(width) + Be32(height) + QByteArray("\x01\x00\x00\x00\x00", 5));
    png += chunk("IDAT", zlib);
    png += chunk("IEND", QByteArray());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(png), qint64(png.size()));
}

// The same as a grey TIFF, deflated, without a resolution.
void WriteHugeTiff(const QString& path, uint32_t width, uint32_t height)
{
    TIFF* tiff = TIFFOpen(QFile::encodeName(path).constData(), "w");
    QVERIFY(tiff);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 4096);
    std::vector<unsigned char> line(size_t((width + 7) / 8), 0);
    for (uint32_t y = 0; y < height; ++y)
        QVERIFY(TIFFWriteScanline(tiff, line.data(), y, 0) >= 0);
    TIFFClose(tiff);
}

// A page as "Save Tiff image data" writes it, at 300 dpi, then written again with `bits` bits per
// sample and a file that states `dpi`.
void RewriteTiff(const QString& from, const QString& to, int bits, int dpi)
{
    Magick::Image image(QFile::encodeName(from).toStdString());
    image.depth(size_t(bits));
    image.density(Magick::Geometry(size_t(dpi), size_t(dpi)));
    image.resolutionUnits(MagickCore::PixelsPerInchResolution);
    image.write(QFile::encodeName(to).toStdString());
}

class tst_VR8SDKTray : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void rgbChartMeasuresAsDesigned_data();
    void rgbChartMeasuresAsDesigned();
    void cmykChartMeasuresAsTheModelPredicts();
    void paperBrightenerSeparatesConditions();
    void extraInksPrintAsDescribed();
    void multiInkPageIsMeasured();
    void colourCheck_data();
    void colourCheck();
    void patchGridsFoundOnThePage_data();
    void patchGridsFoundOnThePage();
    void matrixTakesTheGridOfItsSize_data();
    void matrixTakesTheGridOfItsSize();
    void oddPages_data();
    void oddPages();
    void notAPageIsRejected_data();
    void notAPageIsRejected();
    void emptyTrayFeedsNothing();
    void pagesGoInNameOrder();
    void pageSizeAsTheCameraSeesIt_data();
    void pageSizeAsTheCameraSeesIt();
    void resolutionAndDeclaredSize_data();
    void resolutionAndDeclaredSize();
    void blankPageFailsItsPreScan_data();
    void blankPageFailsItsPreScan();

private:
    // Records what the capture answers when event 5 arrives.
    void RecordCapture();
    VR8_eBarcodeResult m_read = VR8_BARCODE_READ;
    tVR8_BarcodeData m_decoded{};
    unsigned m_size = 0;
    int m_captureResult = -1;

    // The chart's QR code as an image (m_qr) to print on its page.
    void WriteQr(const TestChart& chart);
    void ConnectInstrument();
    // Waits until the sheet is measured (event 9) or recognition has answered with an error.
    bool WaitForSheet(unsigned expectedEvents = 1);

    QTemporaryDir m_dir;
    QString m_tray;
    QString m_qr;
};

void tst_VR8SDKTray::initTestCase()
{
    Magick::InitializeMagick(nullptr);
    QVERIFY(m_dir.isValid());
    m_tray = m_dir.filePath("tray");
    qputenv("MERVIK_VR8_TRAY", QFile::encodeName(m_tray));
}

void tst_VR8SDKTray::init()
{
    QDir(m_tray).removeRecursively();
    VR8TestDriver::Instance().Start(false);
    RecordCapture();
}

void tst_VR8SDKTray::RecordCapture()
{
    m_read = VR8_BARCODE_READ;
    m_decoded = tVR8_BarcodeData{};
    m_decoded.SheetCount = 99;
    m_size = 0;
    m_captureResult = -1;
    VR8TestDriver::Instance().OnEvent = [this](unsigned event, unsigned, unsigned) {
        if (event == VR8_SDK_CAPTURE_DONE)
            m_captureResult = VR8_GetCaptureResult(&m_read, &m_decoded, &m_size, nullptr);
    };
}

void tst_VR8SDKTray::WriteQr(const TestChart& chart)
{
    m_qr = m_dir.filePath("qr.png");
    const tVR8_BarcodeData payload = chart.Payload();
    const int level = 1, module = 7;
    QCOMPARE(VR8_CreateBarcodeImage(QFile::encodeName(m_qr).constData(), &payload, &level, &module), int(VR8_OK));
}

void tst_VR8SDKTray::ConnectInstrument()
{
    tVR8_DeviceData device{};
    device.ConnectionType = VR8_CONNECTION_USB;
    qstrncpy(device.Port, "vr8sim0", sizeof device.Port);
    QCOMPARE(VR8_Connect(&device, "test"), int(VR8_OK));
}

void tst_VR8SDKTray::cleanup()
{
    VR8Sim_Reset();
}

bool tst_VR8SDKTray::WaitForSheet(unsigned expectedEvents)
{
    VR8TestDriver& d = VR8TestDriver::Instance();
    const auto finished = [&d, expectedEvents] {
        unsigned done = 0;
        for (const auto& e : d.Events)
            if (e.Event == VR8_SDK_SHEET_DONE)
                ++done;
        bool failed = false;
        for (int r : d.StepResults)
            failed = failed || r == VR8_RESULT_PREMEASUREMENT_ERROR;
        return done >= expectedEvents || failed;
    };
    // qWaitFor sleeps between its rounds of events: a busy loop here would take the processor from the
    // tray's own thread, which does the work.  The limit only bounds a hung instrument.
    if (!QTest::qWaitFor(finished, 120000))
        return false;
    VR8TestDriver::Drain();
    return true;
}

void tst_VR8SDKTray::rgbChartMeasuresAsDesigned_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("turned");
    QTest::addColumn<QString>("name"); // the page file in the tray
    QTest::newRow("definition") << int(VR8_RECOG_DEFINITION) << false << "chart_001.tif";
    QTest::newRow("auto, grid found from the QR code and the image") << int(VR8_RECOG_AUTO) << false << "chart_001.tif";
    QTest::newRow("upside down, definition") << int(VR8_RECOG_DEFINITION) << true << "chart_001.tif";
    QTest::newRow("upside down, auto") << int(VR8_RECOG_AUTO) << true << "chart_001.tif";
    // The page is read under exactly its name, characters the image libraries know as codes included.
    QTest::newRow("a name with codes") << int(VR8_RECOG_DEFINITION) << false << "K 100%dark %x [0]_001.tiff";
}

void tst_VR8SDKTray::rgbChartMeasuresAsDesigned()
{
    QFETCH(int, mode);
    QFETCH(bool, turned);
    QFETCH(QString, name);
    const TestChart chart = RgbChart();
    WriteQr(chart);

    VR8TestDriver& d = VR8TestDriver::Instance();
    d.RecognitionMode = unsigned(mode);
    d.Coordinate = chart.Coordinate();
    ConnectInstrument();
    QVERIFY(QDir(m_tray).exists()); // made on connecting
    WritePage(chart, m_qr, QDir(m_tray).filePath(name), turned);
    QVERIFY(WaitForSheet());

    // The capture delivered the QR payload as decoded from the page.
    QCOMPARE(m_captureResult, int(VR8_OK));
    QCOMPARE(int(m_read), int(VR8_BARCODE_READ));
    QCOMPARE(QByteArray(m_decoded.ChartId, 8), QByteArray("TRAYTEST"));
    QCOMPARE(m_decoded.AreaLayout[0].ColumnCount, chart.Columns);
    QCOMPARE(m_size, unsigned(Px(21000)) * unsigned(Px(29700)));

    QCOMPARE(d.Blocks.size(), chart.Colours.size());
    for (int r : d.StepResults)
        QCOMPARE(r, int(VR8_OK));
    std::vector<double> errors;
    DeltaEsToDesign(chart, d, errors);
    double sum = 0.0, worst = 0.0;
    QString figures;
    for (double e : errors) {
        sum += e;
        worst = std::max(worst, e);
        figures += QString::number(e, 'f', 2) + QLatin1Char(' ');
    }
    const double mean = sum / double(chart.Colours.size() - 1);
    qInfo("dE*ab (M1, D50, 2 degrees) against the design: mean %.2f, worst %.2f; %s", mean, worst, qPrintable(figures));
    QVERIFY2(mean < 3.0, qPrintable(QString::number(mean)));
    QVERIFY2(worst < 6.0, qPrintable(QString::number(worst)));

    // sRGB white is lighter and bluer than any paper: it prints as the nearest colour below the paper.
    float white[3], paper[3], predicted[3];
    Lab(d.Blocks.back(), 2, white);
    Lab(Printed(nullptr, 0), 2, paper);
    Lab(Printed(chart.Colours.back().data(), 3), 2, predicted);
    float designedWhite[3];
    CalculateSRGBtoLAB(designedWhite, chart.Colours.back().data());
    qInfo("white patch: measured %.2f %.2f %.2f, designed %.2f %.2f %.2f, dE %.2f", white[0], white[1], white[2],
          designedWhite[0], designedWhite[1], designedWhite[2], DeltaE(white, designedWhite));
    QVERIFY(DeltaE(white, predicted) < 0.5);
    QVERIFY(white[0] < paper[0]);
    QVERIFY(DeltaE(white, designedWhite) > 6.0);

    // The page left the tray for its "fed" folder.
    QVERIFY(!QFile::exists(QDir(m_tray).filePath(name)));
    QVERIFY(QFile::exists(QDir(m_tray).filePath("fed/" + name)));
}

void tst_VR8SDKTray::cmykChartMeasuresAsTheModelPredicts()
{
    const TestChart chart = CmykChart();
    WriteQr(chart);
    VR8TestDriver& d = VR8TestDriver::Instance();
    d.RecognitionMode = VR8_RECOG_DEFINITION;
    d.Coordinate = chart.Coordinate();
    ConnectInstrument();
    WritePage(chart, m_qr, QDir(m_tray).filePath("cmyk_001.tiff"));
    QVERIFY(WaitForSheet());
    QCOMPARE(d.Blocks.size(), chart.Colours.size());
    double sum = 0.0, worst = 0.0;
    QString solids;
    for (size_t i = 0; i < chart.Colours.size(); ++i) {
        float measured[3], predicted[3];
        Lab(d.Blocks[i], 2, measured);
        Lab(Printed(chart.Colours[i].data(), 4), 2, predicted);
        const double e = DeltaE(measured, predicted);
        sum += e;
        worst = std::max(worst, e);
        if (i < 8)
            solids += QString::asprintf("(%.1f %.1f %.1f) ", measured[0], measured[1], measured[2]);
    }
    const double mean = sum / double(chart.Colours.size());
    qInfo("CMYK: dE*ab against the printing model: mean %.2f, worst %.2f; paper, C, M, Y, K, CM, MY, CY: %s", mean,
          worst, qPrintable(solids));
    QVERIFY(mean < 1.0);
    QVERIFY(worst < 2.0);
    // The solids are those of offset inks on coated paper, not the screen's primaries.
    float cyan[3];
    Lab(d.Blocks[1], 2, cyan);
    QVERIFY(cyan[0] > 45 && cyan[0] < 65 && cyan[1] < -25 && cyan[2] < -35);
}

void tst_VR8SDKTray::paperBrightenerSeparatesConditions()
{
    float m0[3], m1[3], m2[3];
    const std::vector<float> paper = Printed(nullptr, 0);
    Lab(paper, 0, m0);
    Lab(paper, 2, m1);
    Lab(paper, VR8_ILLUMINANT_UVCUT, m2);
    qInfo("paper: M0 %.2f %.2f %.2f, M1 %.2f %.2f %.2f, M2 %.2f %.2f %.2f", m0[0], m0[1], m0[2], m1[0], m1[1], m1[2],
          m2[0], m2[1], m2[2]);
    QVERIFY(m1[2] < m0[2] - 0.5);
    QVERIFY(m0[2] < m2[2] - 0.5);
    QVERIFY(m1[0] > 93 && m1[0] < 97);
    // A solid black covers the brightener: the conditions agree there.
    const float black[4] = {0, 0, 0, 100};
    float k0[3], k2[3];
    Lab(Printed(black, 4), 0, k0);
    Lab(Printed(black, 4), VR8_ILLUMINANT_UVCUT, k2);
    QVERIFY(DeltaE(k0, k2) < 0.5);
}

void tst_VR8SDKTray::extraInksPrintAsDescribed()
{
    // Two extra inks given by their solids' L*a*b*: each solid alone measures as described, and an
    // overprint of the extra ink with cyan is darker than either.
    const float labs[6] = {62.0f, 40.0f, 60.0f, 45.0f, -55.0f, 10.0f};
    for (int ink = 0; ink < 2; ++ink) {
        float tints[6] = {0, 0, 0, 0, 0, 0};
        tints[4 + ink] = 100.0f;
        std::vector<float> block(VR8_BLOCK_VALUES);
        QCOMPARE(VR8Sim_PrintedBlock(tints, 6, labs, block.data()), 0);
        float lab[3];
        Lab(block, 2, lab);
        QVERIFY2(DeltaE(lab, labs + 3 * ink) < 1.0, qPrintable(QString::asprintf("%.2f %.2f %.2f", lab[0], lab[1], lab[2])));
    }
    const float overprint[5] = {100, 0, 0, 0, 100};
    std::vector<float> block(VR8_BLOCK_VALUES);
    QCOMPARE(VR8Sim_PrintedBlock(overprint, 5, labs, block.data()), 0);
    float lab[3];
    Lab(block, 2, lab);
    QVERIFY(lab[0] < 45.0f);
    QCOMPARE(VR8Sim_PrintedBlock(overprint, 9, labs, block.data()), -1);
    QCOMPARE(VR8Sim_PrintedBlock(overprint, 2, labs, block.data()), -1);
}

void tst_VR8SDKTray::multiInkPageIsMeasured()
{
    // A CMYK + 1 page as the program writes it: separated samples with one extra sample, and the
    // Photoshop resources naming the extra ink with its L*a*b* x 100.
    const int w = 600, h = 400, n = 5;
    std::vector<unsigned char> raster(size_t(w) * h * n, 0);
    const float patches[3][5] = {{0, 0, 0, 0, 100}, {0, 0, 0, 0, 50}, {100, 0, 0, 0, 100}};
    for (int p = 0; p < 3; ++p)
        for (int y = 100; y < 300; ++y)
            for (int x = 20 + 200 * p; x < 180 + 200 * p; ++x)
                for (int k = 0; k < n; ++k)
                    raster[(size_t(y) * w + x) * n + k] = (unsigned char)(patches[p][k] / 100.0f * 255.0f);
    QByteArray resources;
    auto be16 = [&](int v) { resources.append(char((v >> 8) & 0xff)).append(char(v & 0xff)); };
    auto be32 = [&](int v) { be16((v >> 16) & 0xffff); be16(v & 0xffff); };
    resources.append("8BIM");
    be16(1007);
    be16(0);
    be32(14);
    be16(7);
    be16(6200);
    be16(4000);
    be16(6000);
    be16(0);
    be16(0);
    resources.append(char(2)).append(char(0));
    const QString path = m_dir.filePath("multi.tif");
    TIFF* tiff = TIFFOpen(QFile::encodeName(path).constData(), "w");
    QVERIFY(tiff);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, n);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_SEPARATED);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    const uint16_t extra[1] = {EXTRASAMPLE_UNSPECIFIED};
    TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extra);
    TIFFSetField(tiff, TIFFTAG_XRESOLUTION, 300.0f);
    TIFFSetField(tiff, TIFFTAG_YRESOLUTION, 300.0f);
    TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(tiff, TIFFTAG_PHOTOSHOP, uint32_t(resources.size()), resources.constData());
    for (int y = 0; y < h; ++y)
        QVERIFY(TIFFWriteScanline(tiff, &raster[size_t(y) * w * n], uint32_t(y), 0) >= 0);
    TIFFClose(tiff);

    VR8TestDriver& d = VR8TestDriver::Instance();
    d.RecognitionMode = VR8_RECOG_MATRIX;
    ConnectInstrument();
    // Matrix mode: one row of three patches, found in the image.
    d.OnEvent = [](unsigned event, unsigned, unsigned) {
        VR8TestDriver& driver = VR8TestDriver::Instance();
        driver.Drive = event != VR8_SDK_CAPTURE_DONE; // this step is answered here
        if (event == VR8_SDK_CAPTURE_DONE) {
            const unsigned mode = VR8_RECOG_MATRIX, rows = 1, columns = 3;
            driver.StepResults.push_back(VR8_StartPatchRecognition(&mode, nullptr, nullptr, &rows, &columns));
        }
    };
    QVERIFY(QFile::rename(path, QDir(m_tray).filePath("multi.tif")));
    QVERIFY(WaitForSheet());
    QCOMPARE(d.Blocks.size(), size_t(3));
    const float described[3] = {62.0f, 40.0f, 60.0f};
    const float labs[3] = {62.0f, 40.0f, 60.0f};
    for (int p = 0; p < 3; ++p) {
        float measured[3], predicted[3];
        Lab(d.Blocks[size_t(p)], 2, measured);
        std::vector<float> block(VR8_BLOCK_VALUES);
        VR8Sim_PrintedBlock(patches[p], 5, labs, block.data());
        Lab(block, 2, predicted);
        QVERIFY2(DeltaE(measured, predicted) < 1.0, qPrintable(QString::asprintf("patch %d: %.2f %.2f %.2f", p,
                                                                             measured[0], measured[1], measured[2])));
    }
    float solid[3];
    Lab(d.Blocks[0], 2, solid);
    QVERIFY(DeltaE(solid, described) < 1.5);
}

void tst_VR8SDKTray::colourCheck_data()
{
    QTest::addColumn<bool>("barcode");
    QTest::addColumn<bool>("turned");
    QTest::addColumn<bool>("colours");
    QTest::addColumn<unsigned>("reliability");
    QTest::newRow("the chart's page") << true << false << true << 0u;
    QTest::newRow("upside down, turned by the QR code") << true << true << true << 0u;
    QTest::newRow("upside down without a QR code") << false << true << true << unsigned(VR8_RELIABILITY_COLOR_MISMATCH);
    QTest::newRow("upside down without a QR code, no colours given") << false << true << false << 0u;
}

void tst_VR8SDKTray::colourCheck()
{
    QFETCH(bool, barcode);
    QFETCH(bool, turned);
    QFETCH(bool, colours);
    QFETCH(unsigned, reliability);
    TestChart chart = RgbChart();
    chart.Barcode = barcode;
    WriteQr(chart);
    static std::vector<tVR8_PatchColor> given;
    static tVR8_ChartCoordinate coordinate;
    static unsigned found;
    given.clear();
    for (size_t i = 0; i < chart.Colours.size(); ++i)
        given.push_back(tVR8_PatchColor{0, unsigned(i / chart.Columns), unsigned(i % chart.Columns),
                                        {chart.Colours[i][0], chart.Colours[i][1], chart.Colours[i][2], 0}});
    coordinate = chart.Coordinate();
    found = 99;
    static bool withColours;
    withColours = colours;
    VR8TestDriver& d = VR8TestDriver::Instance();
    d.OnEvent = [](unsigned event, unsigned, unsigned) {
        VR8TestDriver& driver = VR8TestDriver::Instance();
        driver.Drive = event != VR8_SDK_CAPTURE_DONE;
        if (event == VR8_SDK_CAPTURE_DONE) {
            const unsigned mode = VR8_RECOG_DEFINITION;
            tVR8_PatchColors list{1, unsigned(given.size()), given.data()};
            driver.StepResults.push_back(VR8_StartPatchRecognition(&mode, &coordinate, withColours ? &list : nullptr,
                                                                   nullptr, nullptr));
        }
        if (event == VR8_SDK_RECOGNITION_DONE) {
            tVR8_ChartCoordinate result{};
            VR8_GetPatchRecognitionResult2(&found, nullptr, &result);
        }
    };
    ConnectInstrument();
    WritePage(chart, m_qr, QDir(m_tray).filePath("check.tif"), turned);
    QVERIFY(WaitForSheet());
    QCOMPARE(found, reliability);
    QCOMPARE(d.Blocks.size(), chart.Colours.size());
}

void tst_VR8SDKTray::patchGridsFoundOnThePage_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("barcode");
    QTest::addColumn<bool>("turned");
    QTest::addColumn<unsigned>("reliability");
    QTest::addColumn<int>("error"); // pre-measurement error, 0: recognised
    QTest::addColumn<int>("sideways");
    QTest::newRow("one grid") << 0 << true << false << 0u << 0 << 0;
    QTest::newRow("one grid, upside down") << 0 << true << true << 0u << 0 << 0;
    QTest::newRow("two grids of different pitches") << 1 << true << false << 0u << 0 << 0;
    QTest::newRow("three grids of different pitches") << 2 << true << false << 0u << 0 << 0;
    QTest::newRow("three grids, upside down") << 2 << true << true << 0u << 0 << 0;
    QTest::newRow("three grids, no QR code: reading order") << 2 << false << false << 0u << 0 << 0;
    QTest::newRow("two grids on a landscape page") << 3 << true << false << 0u << 0 << 0;
    QTest::newRow("a paper-white patch inside the grid") << 7 << true << false << 0u << 0 << 0;
    QTest::newRow("a scan: off-white paper, noise") << 8 << true << false << 0u << 0 << 0;
    QTest::newRow("a stained patch: low reliability") << 5 << true << false << unsigned(1) << 0 << 0;
    QTest::newRow("a patch off its place: low reliability") << 6 << true << false << unsigned(2) << 0 << 0;
    QTest::newRow("a short last row, as the QR code says") << 11 << true << false << 0u << 0 << 0;
    // Patches without gaps between them are told apart by their colours.
    QTest::newRow("patches edge to edge") << 12 << true << false << 0u << 0 << 0;
    QTest::newRow("patches edge to edge, no QR code") << 12 << false << false << 0u << 0 << 0;
    QTest::newRow("patches edge to edge, upside down") << 12 << true << true << 0u << 0 << 0;
    QTest::newRow("patches edge to edge on a scan") << 13 << true << false << 0u << 0 << 0;
    QTest::newRow("a grid with gaps beside one edge to edge") << 14 << true << false << 0u << 0 << 0;
    // Patches lying on a card, or parted by thin lines, are told from it by their colours.
    QTest::newRow("a colour checker on a black card") << 16 << true << false << 0u << 0 << 0;
    QTest::newRow("a colour checker on a black card, no QR code") << 16 << false << false << 0u << 0 << 0;
    QTest::newRow("a colour checker on a grey card") << 17 << true << false << 0u << 0 << 0;
    // Edges smoothed over a pixel: a patch 20 levels off its card steps by 10 from pixel to pixel.
    QTest::newRow("a colour checker with smoothed edges on a black card") << 20 << true << false << 0u << 0 << 0;
    QTest::newRow("a colour checker with smoothed edges on a grey card") << 21 << true << false << 0u << 0 << 0;
    QTest::newRow("a colour checker with black lines between the patches") << 18 << true << false << 0u << 0 << 0;
    QTest::newRow("80 x 60 patches of 2.6 mm, 0.5 mm gaps") << 19 << true << false << 0u << 0 << 0;
    QTest::newRow("80 x 60 patches of 2.6 mm, no QR code") << 19 << false << false << 0u << 0 << 0;
    QTest::newRow("50 grids") << 9 << false << false << 0u << 0 << 0;
    QTest::newRow("51 grids: too many areas") << 10 << false << false << 0u << int(VR8_PREMEAS_TOO_MANY_AREAS) << 0;
    QTest::newRow("a page without patches") << 4 << true << false << 0u << int(VR8_PREMEAS_DETECTION_FAILED) << 0;
    // A landscape page on its side (as a portrait scan of it lies) is turned by its QR code.
    QTest::newRow("landscape page on its side, clockwise") << 3 << true << false << 0u << 0 << 1;
    QTest::newRow("landscape page on its side, counter-clockwise") << 3 << true << false << 0u << 0 << -1;
}

void tst_VR8SDKTray::patchGridsFoundOnThePage()
{
    // Automatic recognition without a coordinate: the instrument finds the printed grids itself and
    // measures every cell; only a page without a grid fails, with pre-measurement error 8.
    QFETCH(int, page);
    QFETCH(bool, barcode);
    QFETCH(bool, turned);
    QFETCH(unsigned, reliability);
    QFETCH(int, error);
    QFETCH(int, sideways);
    TestChart chart = GridPage(page);
    chart.Barcode = barcode;
    WriteQr(chart);
    VR8TestDriver& d = VR8TestDriver::Instance();
    d.RecognitionMode = VR8_RECOG_AUTO;
    ConnectInstrument();
    WritePage(chart, m_qr, QDir(m_tray).filePath("grids.tif"), turned, false, sideways);
    QVERIFY(WaitForSheet());
    QCOMPARE(int(m_read), barcode ? int(VR8_BARCODE_READ) : int(VR8_BARCODE_NONE));
    if (error) {
        QCOMPARE(d.StepResults.back(), int(VR8_RESULT_PREMEASUREMENT_ERROR));
        QCOMPARE(VR8_GetPremeasurementError(nullptr, nullptr), error);
        QVERIFY(d.Blocks.empty());
        return;
    }
    for (int r : d.StepResults)
        QCOMPARE(r, int(VR8_OK));
    QCOMPARE(d.Reliability, reliability);

    // The grids as designed, in the chart's order, within a pixel.
    const tVR8_ChartCoordinate designed = chart.Coordinate();
    const tVR8_ChartCoordinate& found = d.Found;
    QCOMPARE(found.AreaCount, designed.AreaCount);
    QCOMPARE(found.PatchCount, designed.PatchCount);
    QVERIFY(std::abs(found.Width - designed.Width) <= 10); // the page, within its pixels
    QVERIFY(std::abs(found.Height - designed.Height) <= 10);
    for (int a = 0; a < designed.AreaCount; ++a) {
        QCOMPARE(found.AreaLayout[a].RowCount, designed.AreaLayout[a].RowCount);
        QCOMPARE(found.AreaLayout[a].ColumnCount, designed.AreaLayout[a].ColumnCount);
        QCOMPARE(found.AreaLayout[a].PatchCount, designed.AreaLayout[a].PatchCount);
        const auto& f = found.AreaCoordinate[a];
        const auto& w = designed.AreaCoordinate[a];
        const int pixel = 9; // 0.01 mm
        // Places and pitches within a pixel; a patch's size within two, as a patch told from its
        // neighbours by colour is found a pixel narrower than it is printed on whole pixels.
        const int values[6][3] = {{f.LeftTopX, w.LeftTopX, 1},         {f.LeftTopY, w.LeftTopY, 1},
                                  {f.PatchWidth, w.PatchWidth, 2},     {f.PatchHeight, w.PatchHeight, 2},
                                  {f.PatchWidthGap, w.PatchWidthGap, 1}, {f.PatchHeightGap, w.PatchHeightGap, 1}};
        for (const auto& v : values)
            QVERIFY2(std::abs(v[0] - v[1]) <= v[2] * pixel + 1,
                     qPrintable(QStringLiteral("area %1: %2 found, %3 designed").arg(a).arg(v[0]).arg(v[1])));
    }

    // Every cell measured, with the colour printed there.
    QCOMPARE(d.Blocks.size(), chart.Colours.size());
    if (reliability != 0)
        return; // a stained patch measures its stain
    // Every measuring point inside its patch.
    QCOMPARE(d.Points.size(), chart.Colours.size());
    for (const tVR8_PatchMeasurePoint& p : d.Points) {
        QVERIFY(p.Area >= 0 && p.Area < designed.AreaCount);
        const auto& place = designed.AreaCoordinate[p.Area];
        const int left = place.LeftTopX + p.Column * place.PatchWidthGap, top = place.LeftTopY + p.Row * place.PatchHeightGap;
        QVERIFY2(p.X > left && p.X < left + place.PatchWidth && p.Y > top && p.Y < top + place.PatchHeight,
                 qPrintable(QStringLiteral("area %1 row %2 column %3: %4, %5").arg(p.Area).arg(p.Row).arg(p.Column).arg(p.X).arg(p.Y)));
    }
    for (size_t i = 0; i < d.Blocks.size(); ++i) {
        const tVR8_PatchPosition& p = d.Positions[i];
        size_t index = 0;
        for (unsigned a = 0; a < p.Area; ++a)
            index += size_t(designed.AreaLayout[a].PatchCount);
        index += size_t(p.Row) * size_t(designed.AreaLayout[p.Area].ColumnCount) + p.Column;
        QVERIFY(index < chart.Colours.size());
        float measured[3], predicted[3];
        Lab(d.Blocks[i], 2, measured);
        Lab(Printed(chart.Colours[index].data(), 3), 2, predicted);
        QVERIFY2(DeltaE(measured, predicted) < 1.0,
                 qPrintable(QStringLiteral("area %1 row %2 column %3").arg(p.Area).arg(p.Row).arg(p.Column)));
    }
}

void tst_VR8SDKTray::matrixTakesTheGridOfItsSize_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("area"); // of the page's two grids (5 x 4, 3 x 3); -1: none
    QTest::addColumn<int>("page"); // GridPage(page)
    QTest::newRow("3 x 3: the second grid") << 3 << 3 << 1 << 1;
    QTest::newRow("5 x 4: the first grid") << 5 << 4 << 0 << 1;
    QTest::newRow("4 x 4: the second grid with a blank row and column") << 4 << 4 << 1 << 1;
    QTest::newRow("2 x 2: no grid that small") << 2 << 2 << -1 << 1;
    // Beside a 5 x 4 grid with gaps, a 6 x 8 grid edge to edge; then with its last row short by three.
    QTest::newRow("6 x 8: the grid edge to edge") << 6 << 8 << 1 << 14;
    QTest::newRow("6 x 8: the grid edge to edge, its last row short") << 6 << 8 << 1 << 15;
}

void tst_VR8SDKTray::matrixTakesTheGridOfItsSize()
{
    QFETCH(int, rows);
    QFETCH(int, columns);
    QFETCH(int, area);
    QFETCH(int, page);
    TestChart chart = GridPage(page);
    chart.Barcode = false;
    VR8TestDriver& d = VR8TestDriver::Instance();
    d.RecognitionMode = VR8_RECOG_MATRIX;
    d.MatrixRows = unsigned(rows);
    d.MatrixColumns = unsigned(columns);
    ConnectInstrument();
    WritePage(chart, m_qr, QDir(m_tray).filePath("matrix.tif"));
    QVERIFY(WaitForSheet());
    if (area < 0) {
        QCOMPARE(d.StepResults.back(), int(VR8_RESULT_PREMEASUREMENT_ERROR));
        QCOMPARE(VR8_GetPremeasurementError(nullptr, nullptr), int(VR8_PREMEAS_DETECTION_FAILED));
        return;
    }
    QCOMPARE(d.Found.AreaCount, 1);
    QCOMPARE(d.Found.AreaLayout[0].RowCount, rows);
    QCOMPARE(d.Found.AreaLayout[0].ColumnCount, columns);
    // A grid whose last row ends early holds the patches printed.
    const int patches = rows * columns - (page == 15 ? 3 : 0);
    QCOMPARE(d.Found.AreaLayout[0].PatchCount, patches);
    QCOMPARE(d.Found.PatchCount, patches);
    const auto& designed = chart.Coordinate().AreaCoordinate[area];
    QVERIFY(std::abs(d.Found.AreaCoordinate[0].LeftTopX - designed.LeftTopX) <= 10);
    QVERIFY(std::abs(d.Found.AreaCoordinate[0].LeftTopY - designed.LeftTopY) <= 10);
    QVERIFY(std::abs(d.Found.AreaCoordinate[0].PatchWidthGap - designed.PatchWidthGap) <= 10);
    QCOMPARE(d.Blocks.size(), size_t(patches));
}

void tst_VR8SDKTray::oddPages_data()
{
    QTest::addColumn<bool>("barcode");
    QTest::addColumn<bool>("damage");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("blank");    // a page without patches
    QTest::addColumn<bool>("measured"); // else pre-measurement error 8
    QTest::newRow("no QR code, auto: the grid on the page") << false << false << int(VR8_RECOG_AUTO) << false << true;
    QTest::newRow("damaged QR code, auto: the grid on the page") << true << true << int(VR8_RECOG_AUTO) << false << true;
    QTest::newRow("no QR code, definition") << false << false << int(VR8_RECOG_DEFINITION) << false << true;
    QTest::newRow("damaged QR code, definition") << true << true << int(VR8_RECOG_DEFINITION) << false << true;
    QTest::newRow("no patches, a line of print, auto") << false << false << int(VR8_RECOG_AUTO) << true << false;
    QTest::newRow("blank page with a damaged QR code, auto") << true << true << int(VR8_RECOG_AUTO) << true << false;
}

void tst_VR8SDKTray::oddPages()
{
    QFETCH(bool, barcode);
    QFETCH(bool, damage);
    QFETCH(int, mode);
    QFETCH(bool, blank);
    QFETCH(bool, measured);
    TestChart chart = RgbChart();
    chart.Barcode = barcode;
    if (blank) {
        chart.Colours.clear();
        // A line across the page: printed, but no patch (a page with nothing printed fails its pre-scan).
        chart.Marks.push_back(TestMark{1500, 25000, 15000, 100, {0, 0, 0, 0}});
    }
    WriteQr(chart);
    VR8TestDriver& d = VR8TestDriver::Instance();
    d.RecognitionMode = unsigned(mode);
    d.Coordinate = chart.Coordinate();
    ConnectInstrument();
    WritePage(chart, m_qr, QDir(m_tray).filePath("odd.tif"), false, damage);
    QVERIFY(WaitForSheet());

    QCOMPARE(m_captureResult, int(VR8_OK));
    QCOMPARE(int(m_read), int(VR8_BARCODE_NONE));
    QCOMPARE(m_decoded.SheetCount, 0);
    if (measured) {
        // Every patch where the chart has it.
        QCOMPARE(d.Blocks.size(), chart.Colours.size());
        std::vector<double> errors;
        DeltaEsToDesign(chart, d, errors);
        for (size_t i = 0; i < errors.size(); ++i)
            QVERIFY2(errors[i] < 6.0, qPrintable(QString::number(i)));
    } else {
        // Nothing invented: the instrument answers the pre-measurement error and measures nothing.
        QVERIFY(d.StepResults.back() == VR8_RESULT_PREMEASUREMENT_ERROR);
        QCOMPARE(VR8_GetPremeasurementError(nullptr, nullptr), int(VR8_PREMEAS_DETECTION_FAILED));
        QVERIFY(d.Blocks.empty());
        for (const auto& e : d.Events)
            QVERIFY(e.Event != VR8_SDK_RECOGNITION_DONE && e.Event != VR8_SDK_PATCH_DATA);
        const unsigned zero = 0;
        QCOMPARE(VR8_ExitMeasurement(&zero, nullptr), int(VR8_OK));
        VR8TestDriver::Drain();
        QCOMPARE(d.Events.back().Event, unsigned(VR8_SDK_MEASUREMENT_STOPPED));
    }
}

void tst_VR8SDKTray::notAPageIsRejected_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason");
    QTest::newRow("text under a TIFF name") << "notes.tif" << QByteArray("this is not a TIFF file") << "not a readable TIFF";
    QTest::newRow("text file") << "notes.txt" << QByteArray("a note left in the tray") << "not an image";
    QTest::newRow("file without a suffix") << "README" << QByteArray("just some words") << "not an image";
    QTest::newRow("empty image file") << "empty.png" << QByteArray() << "empty";
    QByteArray tiff("II*\0\x08\0\0\0", 8);
    tiff.append(QByteArray(4, '\0'));
    QTest::newRow("TIFF cut after its header") << "cut.tiff" << tiff << "TIFF";
}

void tst_VR8SDKTray::notAPageIsRejected()
{
    // Whatever lies in the tray is taken; what is not a readable page goes to "rejected" with its reason.
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    ConnectInstrument();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^VR-8 tray: %1 was not fed: .*%2")
                                                              .arg(QRegularExpression::escape(name), reason)));
    QFile file(QDir(m_tray).filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    QTRY_VERIFY(QFile::exists(QDir(m_tray).filePath("rejected/" + name)));
    QVERIFY(!QFile::exists(QDir(m_tray).filePath(name)));
    QVERIFY(!QFile::exists(QDir(m_tray).filePath("fed/" + name)));
    VR8TestDriver::Drain();
    // Nothing fed: only the instrument's waiting for a sheet.
    QCOMPARE(VR8TestDriver::Instance().EventNumbers(), std::vector<unsigned>{VR8_SDK_WAIT_SHEET});
    QCOMPARE(VR8Sim_FeederCount(), 0u);
}

void tst_VR8SDKTray::emptyTrayFeedsNothing()
{
    ConnectInstrument();
    char folder[4096];
    QVERIFY(VR8Sim_TrayFolder(folder, sizeof folder) > 0);
    QCOMPARE(QString::fromLocal8Bit(folder), m_tray);
    QTest::qWait(600);
    VR8TestDriver::Drain();
    // Ready and waiting for a sheet, and nothing fed.
    QCOMPARE(VR8TestDriver::Instance().EventNumbers(), std::vector<unsigned>{VR8_SDK_WAIT_SHEET});
    tVR8_Status status{};
    QCOMPARE(VR8_GetStatus(&status), int(VR8_OK));
    QCOMPARE(status.FeederSheets, 0u);
    QCOMPARE(status.State, uint32_t(VR8_STATE_STANDBY));
    QCOMPARE(VR8_StartCapture(), int(VR8_ERR_STATE));
}

void tst_VR8SDKTray::pagesGoInNameOrder()
{
    // A page still arriving holds back the pages named after it, even when
    // they lie whole in the tray already.
    TestChart chart = RgbChart();
    chart.Barcode = false;
    WriteQr(chart);
    const QString whole = m_dir.filePath("whole.tif");
    WritePage(chart, m_qr, whole, false, false);
    QFile source(whole);
    QVERIFY(source.open(QIODevice::ReadOnly));
    const QByteArray bytes = source.readAll();
    source.close();
    VR8TestDriver& d = VR8TestDriver::Instance();
    d.RecognitionMode = unsigned(VR8_RECOG_DEFINITION);
    d.Coordinate = chart.Coordinate();
    ConnectInstrument();

    const QDir tray(m_tray);
    QVERIFY(QFile::copy(whole, tray.filePath("b.tif")));
    QFile first(tray.filePath("a.tif"));
    QVERIFY(first.open(QIODevice::WriteOnly));
    const int parts = 12;
    for (int part = 0; part < parts; ++part) {
        const int from = bytes.size() * part / parts;
        const int to = bytes.size() * (part + 1) / parts;
        QCOMPARE(first.write(bytes.constData() + from, to - from), qint64(to - from));
        QVERIFY(first.flush());
        QTest::qWait(100);
        QVERIFY2(tray.exists("b.tif"), qPrintable(QStringLiteral("b.tif taken while a.tif was arriving (%1 of %2)")
                                                       .arg(part + 1)
                                                       .arg(parts)));
    }
    first.close();
    QTRY_VERIFY_WITH_TIMEOUT(tray.exists("fed/a.tif"), 10000);
    QVERIFY(tray.exists("b.tif") || tray.exists("fed/b.tif"));
}

void tst_VR8SDKTray::pageSizeAsTheCameraSeesIt_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<int>("dpi");           // the pixels of the file
    QTest::addColumn<bool>("stated");       // the file says so
    QTest::addColumn<int>("width");         // the page in 0.01 mm
    QTest::addColumn<int>("height");
    QTest::addColumn<unsigned>("event");    // 5: captured; else the error event
    QTest::addColumn<unsigned>("greyWidth"); // the capture, at 300 dpi
    QTest::addColumn<unsigned>("greyHeight");
    QTest::newRow("A4 PNG stating 300 dpi") << "png" << 300 << true << 21000 << 29700 << 5u << 2480u << 3507u;
    QTest::newRow("A4 PNG without a resolution") << "png" << 300 << false << 21000 << 29700 << 5u << 2480u << 3507u;
    QTest::newRow("A4 JPEG without a density") << "jpg" << 300 << false << 21000 << 29700 << 5u << 2480u << 3507u;
    QTest::newRow("A4 BMP without a resolution") << "bmp" << 300 << false << 21000 << 29700 << 5u << 2480u << 3507u;
    QTest::newRow("A4 PNG stating 150 dpi") << "png" << 150 << true << 21000 << 29700 << 5u << 2480u << 3506u;
    QTest::newRow("A4 landscape PNG, 297 mm wide") << "png" << 300 << true << 29700 << 21000 << 5u << 3507u << 2480u;
    QTest::newRow("308 mm wide: as wide as the instrument takes") << "png" << 300 << true << 30802 << 29700 << 5u
                                                                   << 3638u << 3507u;
    QTest::newRow("A3+ portrait, 329 mm wide") << "png" << 300 << true << 32900 << 48300
                                               << unsigned(VR8_SDK_CHART_TOO_WIDE) << 0u << 0u;
    QTest::newRow("A3+ portrait without a resolution") << "png" << 300 << false << 32900 << 48300
                                                       << unsigned(VR8_SDK_CHART_TOO_WIDE) << 0u << 0u;
}

void tst_VR8SDKTray::pageSizeAsTheCameraSeesIt()
{
    // A page counts at the resolution its file states, 300 dpi when it states none; the instrument
    // captures it at 300 dpi and refuses a page wider than it takes with the event that says so.
    QFETCH(QString, suffix);
    QFETCH(int, dpi);
    QFETCH(bool, stated);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(unsigned, event);
    QFETCH(unsigned, greyWidth);
    QFETCH(unsigned, greyHeight);
    TestChart chart = RgbChart();
    chart.Barcode = false;
    chart.Dpi = dpi;
    chart.Width = width;
    chart.Height = height;
    const QString written = m_dir.filePath("page." + suffix);
    QFile::remove(written);
    WritePage(chart, m_qr, written);
    if (!stated) {
        DropResolution(written);
        // As the tester's pages: Qt's reader finds no resolution in the file and falls back on its own.
        QCOMPARE(QImage(written).dotsPerMeterX(), QImage(1, 1, QImage::Format_RGB32).dotsPerMeterX());
    }
    VR8TestDriver& d = VR8TestDriver::Instance();
    d.Drive = false;
    d.OnEvent = [](unsigned e, unsigned, unsigned) {
        if (e == VR8_SDK_FEED_DONE)
            VR8_StartCapture();
    };
    ConnectInstrument();
    const QDir tray(m_tray);
    QVERIFY(QFile::copy(written, tray.filePath(".page." + suffix)));
    QVERIFY(QFile::rename(tray.filePath(".page." + suffix), tray.filePath("page." + suffix)));
    const auto ended = [&d] {
        for (const auto& e : d.Events)
            if (e.Event == VR8_SDK_CAPTURE_DONE || e.Event > VR8_SDK_PATCH_DATA)
                return true;
        return false;
    };
    QVERIFY(QTest::qWaitFor(ended, 60000));
    VR8TestDriver::Drain();
    QCOMPARE(d.EventNumbers().back(), event);
    if (event != VR8_SDK_CAPTURE_DONE) {
        unsigned size = 0;
        QCOMPARE(VR8_GetCaptureResult(nullptr, nullptr, &size, nullptr), int(VR8_ERR_STATE));
        return;
    }
    std::vector<unsigned char> pixels(size_t(greyWidth) * greyHeight + 1);
    unsigned size = unsigned(pixels.size());
    tVR8_Image image{};
    image.pData = pixels.data();
    QCOMPARE(VR8_GetCaptureResult(nullptr, nullptr, &size, &image), int(VR8_OK));
    QCOMPARE(image.Width, greyWidth);
    QCOMPARE(image.Height, greyHeight);
}

void tst_VR8SDKTray::resolutionAndDeclaredSize_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<unsigned>("event");      // 5: captured; else the error event
    QTest::addColumn<unsigned>("greyWidth");  // the capture, at 300 dpi
    QTest::addColumn<unsigned>("greyHeight");
    // One rule for every page kind: a file stating 72 dpi counts as 300 dpi, as a PNG page does.
    QTest::newRow("8-bit RGB TIFF stating 72 dpi") << "tiff 8 72" << 5u << 2480u << 3507u;
    QTest::newRow("16-bit RGB TIFF stating 72 dpi") << "tiff 16 72" << 5u << 2480u << 3507u;
    QTest::newRow("8-bit RGB TIFF stating 600 dpi") << "tiff 8 600" << 5u << 1240u << 1754u;
    // A small file declaring a huge image: its declared size is looked at before anything is decoded,
    // and the instrument refuses the sheet with the event the program shows.
    QTest::newRow("PNG declaring 20000 x 20000") << "huge png" << unsigned(VR8_SDK_CHART_TOO_WIDE) << 0u << 0u;
    QTest::newRow("TIFF declaring 20000 x 20000") << "huge tiff" << unsigned(VR8_SDK_CHART_TOO_WIDE) << 0u << 0u;
    QTest::newRow("PNG declaring 3000 x 60000") << "long png" << unsigned(VR8_SDK_CHART_TOO_LONG) << 0u << 0u;
}

void tst_VR8SDKTray::resolutionAndDeclaredSize()
{
    QFETCH(QString, kind);
    QFETCH(unsigned, event);
    QFETCH(unsigned, greyWidth);
    QFETCH(unsigned, greyHeight);
    const QStringList words = kind.split(' ');
    const QString suffix = words.at(1) == "png" ? QStringLiteral("png") : QStringLiteral("tiff");
    const QString written = m_dir.filePath("declared." + suffix);
    QFile::remove(written);
    if (words.at(0) == "tiff") {
        TestChart chart = RgbChart();
        chart.Barcode = false;
        const QString page = m_dir.filePath("page300.tiff");
        QFile::remove(page);
        WritePage(chart, m_qr, page);
        RewriteTiff(page, written, words.at(1).toInt(), words.at(2).toInt());
    } else if (words.at(0) == "huge") {
        if (suffix == "png")
            WriteHugePng(written, 20000, 20000);
        else
            WriteHugeTiff(written, 20000, 20000);
        QVERIFY(QFileInfo(written).size() < 2 * 1024 * 1024);
    } else {
        WriteHugePng(written, 3000, 60000);
    }
    VR8TestDriver& d = VR8TestDriver::Instance();
    d.Drive = false;
    d.OnEvent = [](unsigned e, unsigned, unsigned) {
        if (e == VR8_SDK_FEED_DONE)
            VR8_StartCapture();
    };
    ConnectInstrument();
    const QDir tray(m_tray);
    QVERIFY(QFile::copy(written, tray.filePath(".page." + suffix)));
    QVERIFY(QFile::rename(tray.filePath(".page." + suffix), tray.filePath("page." + suffix)));
    const auto ended = [&d] {
        for (const auto& e : d.Events)
            if (e.Event == VR8_SDK_CAPTURE_DONE || e.Event > VR8_SDK_PATCH_DATA)
                return true;
        return false;
    };
    QVERIFY2(QTest::qWaitFor(ended, 60000), qPrintable(tray.entryList(QDir::Files).join('|')
                                                       + QDir(tray.filePath("rejected")).entryList(QDir::Files).join('|')));
    VR8TestDriver::Drain();
    // Fed, never rejected.
    QVERIFY(tray.exists("fed/page." + suffix));
    QCOMPARE(d.EventNumbers().back(), event);
    if (event != VR8_SDK_CAPTURE_DONE)
        return;
    std::vector<unsigned char> pixels(size_t(greyWidth) * greyHeight + 1);
    unsigned size = unsigned(pixels.size());
    tVR8_Image image{};
    image.pData = pixels.data();
    QCOMPARE(VR8_GetCaptureResult(nullptr, nullptr, &size, &image), int(VR8_OK));
    QCOMPARE(image.Width, greyWidth);
    QCOMPARE(image.Height, greyHeight);
}

void tst_VR8SDKTray::blankPageFailsItsPreScan_data()
{
    QTest::addColumn<bool>("pageBehind"); // a chart's page lies in the tray behind the blank one
    QTest::newRow("alone in the tray") << false;
    QTest::newRow("a page behind it") << true;
}

void tst_VR8SDKTray::blankPageFailsItsPreScan()
{
    // A sheet with nothing printed on it fails as a whole, in its pre-scan (event 201, detection failed),
    // as the instrument reports a failed sheet; while pages lie in the tray behind it the auto-feed run
    // goes on (AutoFeedContinue), and the next page is fed and measured.
    QFETCH(bool, pageBehind);
    const QString blank = m_dir.filePath("blank.png");
    QImage white(2480, 3508, QImage::Format_RGB888);
    white.fill(Qt::white);
    QVERIFY(white.save(blank));
    DropResolution(blank); // as `convert -size 2480x3508 xc:white` writes it
    TestChart chart = RgbChart();
    chart.Barcode = false;
    const QString page = m_dir.filePath("chart.tif");
    QFile::remove(page);
    WritePage(chart, m_qr, page);
    VR8TestDriver& d = VR8TestDriver::Instance();
    d.RecognitionMode = VR8_RECOG_DEFINITION;
    d.Coordinate = chart.Coordinate();
    uint32_t goesOn = 99;
    int reason = -1;
    d.OnEvent = [&goesOn, &reason](unsigned e, unsigned, unsigned) {
        if (e == VR8_SDK_PRESCAN_FAILURE) {
            tVR8_Status status{};
            VR8_GetStatus(&status);
            goesOn = status.AutoFeedContinue;
            reason = VR8_GetPremeasurementError(nullptr, nullptr);
        }
    };
    ConnectInstrument();
    const QDir tray(m_tray);
    if (pageBehind) {
        QVERIFY(QFile::copy(page, tray.filePath(".b.tif")));
        QVERIFY(QFile::rename(tray.filePath(".b.tif"), tray.filePath("b.tif")));
    }
    QVERIFY(QFile::copy(blank, tray.filePath(".a.png")));
    QVERIFY(QFile::rename(tray.filePath(".a.png"), tray.filePath("a.png")));
    QVERIFY(QTest::qWaitFor([&goesOn] { return goesOn != 99; }, 60000));
    QCOMPARE(goesOn, pageBehind ? 1u : 0u);
    QCOMPARE(reason, int(VR8_PREMEAS_DETECTION_FAILED));
    if (!pageBehind) {
        VR8TestDriver::Drain();
        QCOMPARE(d.EventNumbers(), (std::vector<unsigned>{VR8_SDK_WAIT_SHEET, VR8_SDK_FEED_DONE,
                                                          VR8_SDK_PRESCAN_FAILURE}));
        return;
    }
    // The failed sheet ends; the page behind it is fed and measured to its end.
    QVERIFY(WaitForSheet());
    QCOMPARE(d.Blocks.size(), chart.Colours.size());
    std::vector<unsigned> events = d.EventNumbers();
    events.resize(4);
    QCOMPARE(events, (std::vector<unsigned>{VR8_SDK_WAIT_SHEET, VR8_SDK_FEED_DONE, VR8_SDK_PRESCAN_FAILURE,
                                            VR8_SDK_FEED_DONE}));
}

QTEST_GUILESS_MAIN(tst_VR8SDKTray)
#include "tst_VR8SDKTray.moc"
