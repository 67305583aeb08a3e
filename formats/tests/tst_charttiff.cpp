// Chart pages as TIFF images: page files and names, pixel geometry, samples, the multi-ink tags and
// Photoshop resources, the QR block (decoded with a real QR reader), failures and what they leave;
// scanned sheet images of a measurement.
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <ZXing/ReadBarcode.h>

#include <Magick++.h>

#include <cmath>
#include <memory>

#include "CIODataFile.h"
#include "CModel.h"
#include "COutputImage.h"
#include "Paths.h"
#include "RecordHelpers.h"
#include "TiffTestChart.h"
#include "Units.h"
#include "VR8SDKSimulator.h"

namespace {

unsigned Expected(float value, int colorSpace, unsigned bits)
{
    const double full = bits == 16 ? 65535.0 : 255.0;
    return colorSpace == 1 ? unsigned(std::lround(value / 255.0 * full)) : unsigned(std::trunc(value / 100.0 * full));
}

// The QR code in the square of `side` pixels at (left, top) of a page, decoded: its text, or empty.
QByteArray DecodeAt(const TiffPage& page, int colorSpace, int left, int top, int side)
{
    QImage grey(side, side, QImage::Format_Grayscale8);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const std::vector<unsigned> s = page.At(left + x, top + y);
            const unsigned full = page.Bits == 16 ? 65535u : 255u;
            const unsigned light = colorSpace == 1 ? s[0] : full - s[3];
            grey.scanLine(y)[x] = uchar(light * 255u / full);
        }
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                                int(grey.bytesPerLine()));
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    if (!result.isValid())
        return QByteArray();
    const ZXing::ByteArray& bytes = result.bytes();
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), int(bytes.size()));
}

// The QR code in the top-left corner of a page, decoded: its text, or empty.
QByteArray DecodeCorner(const TiffPage& page, int colorSpace)
{
    return DecodeAt(page, colorSpace, 0, 0, 700);
}

// The smallest length in 0.01 mm that starts at page pixel `pixel` (300 ppi, truncated).
int LengthAtPixel(int pixel)
{
    return int(std::ceil(pixel * 2540.0 / 300.0));
}

QByteArray BigEndian(quint32 value, int bytes)
{
    QByteArray out;
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8)
        out.append(char((value >> shift) & 0xFF));
    return out;
}

} // namespace

Q_DECLARE_METATYPE(std::vector<unsigned>)

class tst_ChartTiff : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void pagePath_data();
    void pagePath();
    void pages_data();
    void pages();
    void literalSamples_data();
    void literalSamples();
    void photoshopResources();
    void barcodeOffThePage_data();
    void barcodeOffThePage();
    void barcodeOverPatches_data();
    void barcodeOverPatches();
    void barcodeOverPatchesForItsName();
    void touchingPatchesMeet_data();
    void touchingPatchesMeet();
    void patchesOffThePage_data();
    void patchesOffThePage();
    void failures_data();
    void failures();
    void literalNames_data();
    void literalNames();
    void failedRunKeepsThePagesItWouldReplace_data();
    void failedRunKeepsThePagesItWouldReplace();
    void barcodeFailureKept();
    void barcodeWithoutSizeList_data();
    void barcodeWithoutSizeList();
    void isBlankPatch_data();
    void isBlankPatch();
    void scannedSheets();

private:
    QString Path(const QString& name) const { return m_dir->filePath(name); }
    // The fixture's model, its reference lists read and the settings' extra inks named.
    void MakeModel();
    // The side of the square QR block the output makes for a sheet; 0 when it makes none or no square.
    int MadeBlockSide(const tChartDefinitionDataSheets& chart, int sheet) const;

    QStringList m_arguments { QStringLiteral("Mervik") };
    std::unique_ptr<CModel> m_model;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_ChartTiff::initTestCase()
{
    COutputImage::InitializeImageMagick("tst_charttiff");
    VR8Sim_Reset();
    MakeModel();
}

void tst_ChartTiff::MakeModel()
{
    m_model.reset(new CModel(nullptr, &m_arguments));
    QVERIFY(FuncSucceeded(m_model->Initialize()));
    QList<tSetting::Channel>& channels = m_model->GetSetting().Channels;
    while (channels.size() < 8)
        channels.append(tSetting::Channel());
    channels[4] = { QStringLiteral("Orange"), 6500, 5500, 7000 };
    channels[5] = { QStringLiteral("Green"), 5500, -6000, 3000 };
}

int tst_ChartTiff::MadeBlockSide(const tChartDefinitionDataSheets& chart, int sheet) const
{
    Magick::Image block;
    COutputImage output(m_model.get());
    if (output.CreateBarcodeImage(block, chart, sheet, 8) != 0 || block.columns() != block.rows())
        return 0;
    return int(block.columns());
}

void tst_ChartTiff::init()
{
    if (!m_model)
        MakeModel();
    VR8Sim_ClearFailures();
    m_model->GetSetting().TiffBitDepth = 0;
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
}

void tst_ChartTiff::cleanupTestCase()
{
    m_model.reset();
}

void tst_ChartTiff::pagePath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<unsigned>("index");
    QTest::addColumn<QString>("page");
    QTest::newRow("first") << "/d/chart.tiff" << 0u << "/d/chart_001.tiff";
    QTest::newRow("second") << "/d/chart.tiff" << 1u << "/d/chart_002.tiff";
    QTest::newRow("page 1000") << "/d/chart.tiff" << 999u << "/d/chart_1000.tiff";
    QTest::newRow("dot in the folder") << "/d/v1.2/chart.tiff" << 0u << "/d/v1.2/chart_001.tiff";
    QTest::newRow("no suffix") << "/d/v1.2/chart" << 1u << "/d/v1.2/chart_002";
    QTest::newRow("two dots") << "/d/x.y.tiff" << 0u << "/d/x.y_001.tiff";
}

void tst_ChartTiff::pagePath()
{
    QFETCH(QString, path);
    QFETCH(unsigned, index);
    QFETCH(QString, page);
    QCOMPARE(COutputImage::PagePath(path, index), page);
}

void tst_ChartTiff::pages_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("pixelsWide");
    QTest::addColumn<int>("pixelsHigh");
    QTest::addColumn<int>("colorSpace");
    QTest::addColumn<int>("bitsChoice");
    QTest::addColumn<int>("barcode");
    QTest::addColumn<int>("photometric");
    QTest::newRow("Letter RGB 8") << 21590 << 27940 << 2550 << 3300 << 1 << 0 << 1 << int(PHOTOMETRIC_RGB);
    QTest::newRow("A4 RGB 16") << 21000 << 29700 << 2480 << 3507 << 1 << 1 << 1 << int(PHOTOMETRIC_RGB);
    QTest::newRow("A3 RGB 8 no QR") << 29700 << 42000 << 3507 << 4960 << 1 << 0 << 0 << int(PHOTOMETRIC_RGB);
    QTest::newRow("A4 CMYK 8") << 21000 << 29700 << 2480 << 3507 << 2 << 0 << 1 << int(PHOTOMETRIC_SEPARATED);
    QTest::newRow("Letter CMYK 16") << 21590 << 27940 << 2550 << 3300 << 2 << 1 << 1 << int(PHOTOMETRIC_SEPARATED);
    QTest::newRow("A4 5 inks 8") << 21000 << 29700 << 2480 << 3507 << 3 << 0 << 1 << int(PHOTOMETRIC_SEPARATED);
    QTest::newRow("A4 6 inks 16") << 21000 << 29700 << 2480 << 3507 << 4 << 1 << 1 << int(PHOTOMETRIC_SEPARATED);
    QTest::newRow("Letter 8 inks 16 no QR")
        << 21590 << 27940 << 2550 << 3300 << 6 << 1 << 0 << int(PHOTOMETRIC_SEPARATED);
}

void tst_ChartTiff::pages()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, pixelsWide);
    QFETCH(int, pixelsHigh);
    QFETCH(int, colorSpace);
    QFETCH(int, bitsChoice);
    QFETCH(int, barcode);
    QFETCH(int, photometric);
    m_model->GetSetting().TiffBitDepth = bitsChoice;
    const unsigned bits = bitsChoice ? 16 : 8;
    tChartDefinitionDataSheets chart = MakeTiffChart(width, height, colorSpace, 3, 4, 2, barcode);
    QCOMPARE(m_model->OutputFileChartDataTiff(Path("x.tiff"), chart), FuncRetCode(0));
    QVERIFY(!QFile::exists(Path("x.tiff")));
    // The QR code's picture leaves no file behind in the data folder.
    QVERIFY(!QFile::exists(GetBarcodeImageFilePath()));
    QCOMPARE(QDir(GetHomeDirectory()).entryList({ QStringLiteral("*.tif*") }, QDir::Files), QStringList());
    for (unsigned s = 0; s < 2; ++s) {
        const TiffPage page = ReadTiffPage(Path(QStringLiteral("x_%1.tiff").arg(s + 1, 3, 10, QLatin1Char('0'))));
        QVERIFY(page.Read);
        QCOMPARE(int(page.Width), pixelsWide);
        QCOMPARE(int(page.Height), pixelsHigh);
        QCOMPARE(unsigned(page.Bits), bits);
        QCOMPARE(int(page.Samples), colorSpace + 2);
        QCOMPARE(int(page.Photometric), photometric);
        QCOMPARE(int(page.Compression), int(COMPRESSION_NONE));
        QCOMPARE(int(page.RowsPerStrip), 1);
        QCOMPARE(page.XResolution, 300.0f);
        QCOMPARE(page.YResolution, 300.0f);
        QCOMPARE(int(page.ResolutionUnit), int(RESUNIT_INCH));
        if (colorSpace > 2) {
            QCOMPARE(page.ExtraSamples, std::vector<std::uint16_t>(std::size_t(colorSpace - 2), 0));
            QVERIFY(page.Photoshop.startsWith("8BIM"));
        }
        // Each patch fills its rectangle exactly; the pixels just outside it are paper.
        const tChartDefinitionData& sheet = chart.Sheets[s];
        const auto& place = sheet.AreaCoordinate[0];
        const unsigned full = bits == 16 ? 65535u : 255u;
        const std::vector<unsigned> paper(std::size_t(colorSpace + 2), colorSpace == 1 ? full : 0u);
        for (unsigned p = 0; p < sheet.PatchCount; ++p) {
            const auto& patch = sheet.PatchColors[p];
            std::vector<unsigned> samples;
            for (int k = 0; k < colorSpace + 2; ++k)
                samples.push_back(Expected(patch.ColorValue[k], colorSpace, bits));
            const int left = COutputImage::GetPatchLeft(place, patch.Column);
            const int top = COutputImage::GetPatchTop(place, patch.Row);
            const int right = COutputImage::GetPatchRight(place, patch.Column);
            const int bottom = COutputImage::GetPatchBottom(place, patch.Row);
            QCOMPARE(page.At(left, top), samples);
            QCOMPARE(page.At(right - 1, bottom - 1), samples);
            QCOMPARE(page.At((left + right) / 2, (top + bottom) / 2), samples);
            QCOMPARE(page.At(left - 1, top), paper);
            QCOMPARE(page.At(right, bottom - 1), paper);
            QCOMPARE(page.At(left, bottom), paper);
        }
        QCOMPARE(page.At(pixelsWide - 1, pixelsHigh - 1), paper);
        // The QR code carries this sheet's payload, and there is none without the flag.
        const QByteArray text = DecodeCorner(page, colorSpace);
        if (!barcode) {
            QVERIFY(text.isEmpty());
            QCOMPARE(page.At(200, 200), paper);
            continue;
        }
        tVR8_BarcodeData decoded {};
        QCOMPARE(VR8Sim_ParseBarcodeText(text.constData(), &decoded), 0);
        const tVR8_BarcodeData expected = CreateBarcodeData(chart, int(s));
        QCOMPARE(QByteArray(decoded.ChartId, 8), QByteArray("TIFFTEST"));
        QCOMPARE(decoded.SheetNumber, expected.SheetNumber);
        QCOMPARE(decoded.SheetCount, 2);
        QCOMPARE(decoded.PatchCount, expected.PatchCount);
        QCOMPARE(decoded.AreaLayout[0].RowCount, 3);
        QCOMPARE(decoded.AreaLayout[0].ColumnCount, 4);
    }
    FreeChart(chart);
}

void tst_ChartTiff::literalSamples_data()
{
    QTest::addColumn<int>("colorSpace");
    QTest::addColumn<int>("bitsChoice");
    QTest::addColumn<QVector<float>>("values");
    QTest::addColumn<std::vector<unsigned>>("samples");
    QTest::newRow("RGB mid-tone 8") << 1 << 0 << QVector<float> { 128, 64, 200 } << std::vector<unsigned> { 128, 64, 200 };
    QTest::newRow("RGB mid-tone 16") << 1 << 1 << QVector<float> { 128, 64, 200 }
                                     << std::vector<unsigned> { 32896, 16448, 51400 };
    QTest::newRow("RGB red 16") << 1 << 1 << QVector<float> { 255, 0, 0 } << std::vector<unsigned> { 65535, 0, 0 };
    QTest::newRow("CMYK 8") << 2 << 0 << QVector<float> { 100, 0, 50, 0 } << std::vector<unsigned> { 255, 0, 127, 0 };
    QTest::newRow("CMYK 16") << 2 << 1 << QVector<float> { 100, 0, 50, 0 }
                             << std::vector<unsigned> { 65535, 0, 32767, 0 };
    QTest::newRow("7 inks 8") << 5 << 0 << QVector<float> { 0, 10, 20, 30, 40, 50, 100 }
                              << std::vector<unsigned> { 0, 25, 51, 76, 102, 127, 255 };
}

void tst_ChartTiff::literalSamples()
{
    QFETCH(int, colorSpace);
    QFETCH(int, bitsChoice);
    QFETCH(QVector<float>, values);
    QFETCH(std::vector<unsigned>, samples);
    m_model->GetSetting().TiffBitDepth = bitsChoice;
    tChartDefinitionDataSheets chart = MakeTiffChart(21000, 29700, colorSpace, 1, 1, 1, 0);
    std::copy(values.begin(), values.end(), chart.Sheets[0].PatchColors[0].ColorValue);
    QCOMPARE(m_model->OutputFileChartDataTiff(Path("m.tiff"), chart), FuncRetCode(0));
    const TiffPage page = ReadTiffPage(Path("m_001.tiff"));
    QVERIFY(page.Read);
    // 20 mm, 60 mm: pixel (236, 708).
    QCOMPARE(page.At(240, 712), samples);
    FreeChart(chart);
}

void tst_ChartTiff::photoshopResources()
{
    tChartDefinitionDataSheets chart = MakeTiffChart(21000, 29700, 4, 2, 2, 1, 0);
    QCOMPARE(m_model->OutputFileChartDataTiff(Path("ink.tiff"), chart), FuncRetCode(0));
    const TiffPage page = ReadTiffPage(Path("ink_001.tiff"));
    QVERIFY(page.Read);
    QByteArray expected;
    expected += "8BIM" + BigEndian(1006, 2) + BigEndian(0, 2) + BigEndian(15, 4);
    expected += QByteArray("\x07Orange\0\x06Green\0\0", 16);
    expected += "8BIM" + BigEndian(1045, 2) + BigEndian(0, 2) + BigEndian(34, 4);
    for (const QString& name : { QStringLiteral("Orange"), QStringLiteral("Green") }) {
        expected += BigEndian(quint32(name.size() + 1), 4);
        for (const QChar c : name)
            expected += BigEndian(c.unicode(), 2);
        expected += BigEndian(0, 2);
    }
    expected += "8BIM" + BigEndian(1007, 2) + BigEndian(0, 2) + BigEndian(28, 4);
    const int lab[2][3] = { { 6500, 5500, 7000 }, { 5500, -6000, 3000 } };
    for (const auto& ink : lab) {
        expected += BigEndian(7, 2);
        for (int v : ink)
            expected += BigEndian(quint32(v) & 0xFFFF, 2);
        expected += BigEndian(0, 2) + BigEndian(0, 2) + QByteArray("\x02\0", 2);
    }
    QCOMPARE(page.Photoshop.toHex(' '), expected.toHex(' '));
    FreeChart(chart);
}

void tst_ChartTiff::barcodeOffThePage_data()
{
    // The QR block placed so that it ends `beyond` pixels past the right or bottom edge (0: exactly at it),
    // or `beyond` pixels left of or above the page.
    QTest::addColumn<int>("colorSpace");
    QTest::addColumn<QString>("edge");
    QTest::addColumn<int>("beyond");
    QTest::newRow("RGB, at the right edge") << 1 << "right" << 0;
    QTest::newRow("RGB, one pixel over the right edge") << 1 << "right" << 1;
    QTest::newRow("CMYK, at the bottom edge") << 2 << "bottom" << 0;
    QTest::newRow("CMYK, one pixel over the bottom edge") << 2 << "bottom" << 1;
    QTest::newRow("6 inks, at the right edge") << 4 << "right" << 0;
    QTest::newRow("6 inks, over the right edge") << 4 << "right" << 40;
    QTest::newRow("6 inks, over the left edge") << 4 << "left" << 5;
    QTest::newRow("RGB, over the top edge") << 1 << "top" << 5;
}

void tst_ChartTiff::barcodeOffThePage()
{
    // A QR code cut at the page's edge cannot be read: such a chart is refused before any page is written,
    // as one with a patch off its page.  A block that ends exactly at an edge prints whole and reads back.
    QFETCH(int, colorSpace);
    QFETCH(QString, edge);
    QFETCH(int, beyond);
    tChartDefinitionDataSheets chart = MakeTiffChart(21000, 29700, colorSpace, 2, 3, 2, 1);
    // The block the output really makes for the second sheet gives the size to place.
    const int side = MadeBlockSide(chart, 1);
    QVERIFY(side > 300);
    const int pageWidth = 2480;
    const int pageHeight = 3507;
    auto& qr = chart.Sheets[1].BarcodeCoordinate;
    if (edge == "right")
        qr.LeftTopX = LengthAtPixel(pageWidth - side + beyond);
    else if (edge == "bottom")
        qr.LeftTopY = LengthAtPixel(pageHeight - side + beyond);
    else if (edge == "left")
        qr.LeftTopX = -LengthAtPixel(beyond);
    else
        qr.LeftTopY = -LengthAtPixel(beyond);
    const bool whole = beyond == 0;
    QCOMPARE(m_model->OutputFileChartDataTiff(Path("qr.tiff"), chart), FuncRetCode(whole ? 0 : 100001));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files).size(), whole ? 2 : 0);
    if (whole) {
        const TiffPage page = ReadTiffPage(Path("qr_002.tiff"));
        QVERIFY(page.Read);
        const int left = edge == "right" ? pageWidth - side : 118;
        const int top = edge == "bottom" ? pageHeight - side : 118;
        tVR8_BarcodeData decoded {};
        QCOMPARE(VR8Sim_ParseBarcodeText(DecodeAt(page, colorSpace, left, top, side).constData(), &decoded), 0);
        QCOMPARE(decoded.SheetNumber, 2);
    }
    FreeChart(chart);
}

void tst_ChartTiff::barcodeOverPatches_data()
{
    // The second sheet's 2 x 3 area moved right of the QR block, level with it: its first column begins
    // `into` pixels before the block ends (0: exactly where it ends).
    QTest::addColumn<int>("colorSpace");
    QTest::addColumn<int>("into");
    QTest::newRow("RGB, patches begin where the block ends") << 1 << 0;
    QTest::newRow("RGB, block one pixel over the patches") << 1 << 1;
    QTest::newRow("CMYK, patches begin where the block ends") << 2 << 0;
    QTest::newRow("CMYK, block 2.4 mm over the patches") << 2 << 28;
    QTest::newRow("6 inks, block one pixel over the patches") << 4 << 1;
}

void tst_ChartTiff::barcodeOverPatches()
{
    // The QR code prints in a white block: over a patch it would whiten part of what the instrument
    // measures there.  Such a chart is refused before any page is written; patches that begin where the
    // block ends keep their colours up to their edge.
    QFETCH(int, colorSpace);
    QFETCH(int, into);
    tChartDefinitionDataSheets chart = MakeTiffChart(21000, 29700, colorSpace, 2, 3, 2, 1);
    const int side = MadeBlockSide(chart, 1);
    QVERIFY(side > 300);
    const int blockLeft = 118;  // the QR corner, 10 mm from the page's
    auto& place = chart.Sheets[1].AreaCoordinate[0];
    place.LeftTopX = LengthAtPixel(blockLeft + side - into);
    place.LeftTopY = 2000;
    const bool refused = into > 0;
    QCOMPARE(m_model->IsChartBarcodeOverPatch(chart), refused);
    QCOMPARE(m_model->OutputFileChartDataTiff(Path("c.tiff"), chart), FuncRetCode(refused ? 100001 : 0));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden).size(), refused ? 0 : 2);
    if (!refused) {
        const TiffPage page = ReadTiffPage(Path("c_002.tiff"));
        QVERIFY(page.Read);
        const unsigned full = 255u;
        const std::vector<unsigned> paper(std::size_t(colorSpace + 2), colorSpace == 1 ? full : 0u);
        for (unsigned p = 0; p < chart.Sheets[1].PatchCount; ++p) {
            const auto& patch = chart.Sheets[1].PatchColors[p];
            if (patch.Column != 0)
                continue;
            std::vector<unsigned> samples;
            for (int k = 0; k < colorSpace + 2; ++k)
                samples.push_back(Expected(patch.ColorValue[k], colorSpace, 8));
            const int left = COutputImage::GetPatchLeft(place, 0);
            QCOMPARE(left, blockLeft + side);
            const int top = COutputImage::GetPatchTop(place, patch.Row);
            const int bottom = COutputImage::GetPatchBottom(place, patch.Row);
            for (int y = top; y < bottom; ++y)
                QCOMPARE(page.At(left, y), samples);
            QCOMPARE(page.At(left - 1, top), paper);  // the block's white edge
        }
    }
    FreeChart(chart);
}

void tst_ChartTiff::barcodeOverPatchesForItsName()
{
    // The code's size follows the payload, the chart's name in it: a chart whose code was sized and
    // placed for a short name, with patches right where that block ended, prints a larger code for a
    // long name.  Its stored square says nothing about that; the chart is refused, nothing written.
    tChartDefinitionDataSheets chart = MakeTiffChart(21000, 29700, 2, 2, 3, 1, 1, 0, QStringLiteral("AB"));
    AddSinglePatchAreas(chart, 4);
    const int shortCode = m_model->GetBarcodeSize(CreateBarcodeData(chart, 0));
    chart.ChartName = QStringLiteral("ABCDEFGHIJKLMNOP");
    const int longCode = m_model->GetBarcodeSize(CreateBarcodeData(chart, 0));
    QVERIFY(shortCode > 0 && longCode > shortCode);
    auto& qr = chart.Sheets[0].BarcodeCoordinate;
    qr.Width = qr.Height = ConvertUnitDataFromPixel(0, shortCode, 300);
    const int pad = 90;  // the white round the code: 10 mm less its own quiet zone
    auto& place = chart.Sheets[0].AreaCoordinate[0];
    place.LeftTopX = LengthAtPixel(118 + shortCode + 2 * pad);
    place.LeftTopY = 2000;
    QVERIFY(m_model->IsChartBarcodeOverPatch(chart));
    QCOMPARE(m_model->OutputFileChartDataTiff(Path("n.tiff"), chart), FuncRetCode(100001));
    QVERIFY(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    // With the short name the same chart prints.
    chart.ChartName = QStringLiteral("AB");
    QVERIFY(!m_model->IsChartBarcodeOverPatch(chart));
    QCOMPARE(m_model->OutputFileChartDataTiff(Path("n.tiff"), chart), FuncRetCode(0));
    QVERIFY(ReadTiffPage(Path("n_001.tiff")).Read);
    FreeChart(chart);
}

void tst_ChartTiff::touchingPatchesMeet_data()
{
    // Patches whose size equals their step, at lengths that are no whole number of pixels.
    QTest::addColumn<int>("colorSpace");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("left");
    QTest::newRow("RGB, 6 mm") << 1 << 600 << 2000;
    QTest::newRow("CMYK, 6 mm") << 2 << 600 << 2000;
    QTest::newRow("6 inks, 6 mm") << 4 << 600 << 2000;
    QTest::newRow("RGB, 7.37 mm") << 1 << 737 << 1013;
    QTest::newRow("CMYK, 12.5 mm") << 2 << 1250 << 1111;
}

void tst_ChartTiff::touchingPatchesMeet()
{
    // No paper shows between patches meant to touch, across a row and down a column; the paper starts
    // right after the last one.
    QFETCH(int, colorSpace);
    QFETCH(int, size);
    QFETCH(int, left);
    const int rows = 4;
    const int columns = 12;
    tChartDefinitionDataSheets chart = MakeTiffChart(21000, 29700, colorSpace, rows, columns, 1, 0);
    auto& place = chart.Sheets[0].AreaCoordinate[0];
    place = { left, left + 3000, size, size, size, size };
    for (unsigned p = 0; p < chart.Sheets[0].PatchCount; ++p) {
        auto& patch = chart.Sheets[0].PatchColors[p];
        // Full colours, none of them paper.
        for (int k = 0; k < colorSpace + 2; ++k)
            patch.ColorValue[k] = colorSpace == 1 ? float(p % 2 ? 0 : 90) : float(p % 2 ? 100 : 60);
    }
    QCOMPARE(m_model->OutputFileChartDataTiff(Path("meet.tiff"), chart), FuncRetCode(0));
    const TiffPage page = ReadTiffPage(Path("meet_001.tiff"));
    QVERIFY(page.Read);
    const std::vector<unsigned> paper(std::size_t(colorSpace + 2), colorSpace == 1 ? 255u : 0u);
    const int x0 = COutputImage::GetPatchLeft(place, 0);
    const int x1 = COutputImage::GetPatchRight(place, columns - 1);
    const int y0 = COutputImage::GetPatchTop(place, 0);
    const int y1 = COutputImage::GetPatchBottom(place, rows - 1);
    for (int r = 0; r < rows; ++r) {
        const int y = (COutputImage::GetPatchTop(place, r) + COutputImage::GetPatchBottom(place, r)) / 2;
        for (int x = x0; x < x1; ++x)
            QVERIFY2(page.At(x, y) != paper, qPrintable(QStringLiteral("paper at %1, %2").arg(x).arg(y)));
        QCOMPARE(page.At(x1, y), paper);
    }
    for (int c = 0; c < columns; ++c) {
        const int x = (COutputImage::GetPatchLeft(place, c) + COutputImage::GetPatchRight(place, c)) / 2;
        for (int y = y0; y < y1; ++y)
            QVERIFY2(page.At(x, y) != paper, qPrintable(QStringLiteral("paper at %1, %2").arg(x).arg(y)));
        QCOMPARE(page.At(x, y1), paper);
    }
    // The row spans from the first patch's start to the last one's end, as the lengths say.
    QCOMPARE(x1 - x0, int(300.0 * (left + columns * size) / 2540.0) - int(300.0 * left / 2540.0));
    FreeChart(chart);
}

void tst_ChartTiff::patchesOffThePage_data()
{
    // The second sheet's 2 x 3 area (6 mm patches on an 8 mm step, 22 x 14 mm) moved to (left, top) on A4.
    QTest::addColumn<int>("colorSpace");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("top");
    QTest::addColumn<FuncRetCode>("result");
    QTest::newRow("top-left corner") << 2 << 0 << 0 << FuncRetCode(0);
    QTest::newRow("bottom-right corner") << 1 << 21000 - 2200 << 29700 - 1400 << FuncRetCode(0);
    QTest::newRow("over the left edge") << 2 << -1 << 6000 << FuncRetCode(100001);
    QTest::newRow("over the top edge") << 4 << 2000 << -1 << FuncRetCode(100001);
    QTest::newRow("over the right edge") << 1 << 21000 - 2200 + 1 << 6000 << FuncRetCode(100001);
    QTest::newRow("over the bottom edge") << 2 << 2000 << 29700 - 1400 + 1 << FuncRetCode(100001);
    QTest::newRow("below the page") << 4 << 2000 << 40000 << FuncRetCode(100001);
}

void tst_ChartTiff::patchesOffThePage()
{
    // A patch that would be cut at the page's edge, or not printed at all, refuses the chart before
    // any page is written; one that ends exactly at an edge is printed whole.
    QFETCH(int, colorSpace);
    QFETCH(int, left);
    QFETCH(int, top);
    QFETCH(FuncRetCode, result);
    tChartDefinitionDataSheets chart = MakeTiffChart(21000, 29700, colorSpace, 2, 3, 2, 0);
    chart.Sheets[1].AreaCoordinate[0].LeftTopX = left;
    chart.Sheets[1].AreaCoordinate[0].LeftTopY = top;
    QCOMPARE(m_model->OutputFileChartDataTiff(Path("off.tiff"), chart), result);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files).size(), result == 0 ? 2 : 0);
    if (result == 0) {
        // The last patch's last pixel inside the page, in its colour.
        const TiffPage page = ReadTiffPage(Path("off_002.tiff"));
        QVERIFY(page.Read);
        const auto& place = chart.Sheets[1].AreaCoordinate[0];
        const auto& last = chart.Sheets[1].PatchColors[5];
        std::vector<unsigned> samples;
        for (int k = 0; k < colorSpace + 2; ++k)
            samples.push_back(Expected(last.ColorValue[k], colorSpace, 8));
        QCOMPARE(page.At(COutputImage::GetPatchRight(place, 2) - 1, COutputImage::GetPatchBottom(place, 1) - 1),
                 samples);
    }
    FreeChart(chart);
}

void tst_ChartTiff::failures_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<FuncRetCode>("result");
    QTest::addColumn<bool>("firstPageKept");
    // The grid says 12 patches and the sheet has 10: two positions have none.  (A short last row, whose
    // area says so in its patch count, prints with the rest of the row as paper.)
    QTest::newRow("partly filled area") << "partly" << FuncRetCode(100001) << true;
    QTest::newRow("colour space 0") << "space0" << FuncRetCode(100001) << true;
    // A grid or a page whose patches do not all lie on the page is refused before any page is written.
    QTest::newRow("grid far beyond the patches") << "hugegrid" << FuncRetCode(100001) << false;
    QTest::newRow("page without size") << "nosize" << FuncRetCode(100001) << false;
    QTest::newRow("page taller than the image library takes") << "tall" << FuncRetCode(100002) << true;
    QTest::newRow("folder missing") << "nofolder" << FuncRetCode(100001) << false;
}

void tst_ChartTiff::failures()
{
    QFETCH(QString, fault);
    QFETCH(FuncRetCode, result);
    QFETCH(bool, firstPageKept);
    tChartDefinitionDataSheets chart = MakeTiffChart(21000, 29700, 1, 3, 4, 3, 1);
    tChartDefinitionData& second = chart.Sheets[1];
    QString path = Path("f.tiff");
    if (fault == "partly") {
        second.AreaLayout[0].PatchCount = 12;
        second.PatchCount = 10;
    } else if (fault == "space0") {
        for (unsigned p = 0; p < second.PatchCount; ++p)
            second.PatchColors[p].ColorSpace = 0;
    } else if (fault == "hugegrid") {
        second.AreaLayout[0] = { 1000000, 1000000, 12 };
    } else if (fault == "nosize") {
        second.Width = 0;
    } else if (fault == "tall") {
        second.Height = 140000;
    } else if (fault == "nofolder") {
        path = Path("missing/f.tiff");
    }
    QCOMPARE(m_model->OutputFileChartDataTiff(path, chart), result);
    if (firstPageKept)
        QVERIFY(ReadTiffPage(Path("f_001.tiff")).Read);
    else
        QVERIFY(!QFile::exists(Path("f_001.tiff")));
    QVERIFY(!QFile::exists(Path("f_002.tiff")));
    QVERIFY(!QFile::exists(Path("f_003.tiff")));
    FreeChart(chart);
}

// The pages take exactly the name chosen, in exactly the folder chosen, whatever the name holds: the
// image library's codes ("%d", "%%", "[...]", "tiff:") are plain characters of a file name here.
void tst_ChartTiff::literalNames_data()
{
    QTest::addColumn<int>("colorSpace");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::newRow("RGB, percent codes") << 1 << "Job 5%d" << "K 100%dark";
    QTest::newRow("CMYK, percent codes") << 2 << "Job 5%d" << "K 100%dark";
    QTest::newRow("6 inks, percent codes") << 4 << "Job 5%d" << "K 100%dark";
    QTest::newRow("RGB, more codes") << 1 << "Job %o %x %%" << "K %[w] 50%% [0]";
    QTest::newRow("CMYK, a format prefix") << 2 << "tiff:out" << "png:K";
}

void tst_ChartTiff::literalNames()
{
    QFETCH(int, colorSpace);
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QVERIFY(QDir(m_dir->path()).mkpath(folder));
    // Where a name read as codes would land: a folder of its own that must stay empty.
    QVERIFY(QDir(m_dir->path()).mkpath("Job 50"));
    tChartDefinitionDataSheets chart = MakeTiffChart(21000, 29700, colorSpace, 3, 4, 2, 1);
    const QString path = Path(folder + QLatin1Char('/') + name + QStringLiteral(".tiff"));
    QStringList written;
    QCOMPARE(m_model->OutputFileChartDataTiff(path, chart, &written), FuncRetCode(0));
    const QStringList pages = { name + QStringLiteral("_001.tiff"), name + QStringLiteral("_002.tiff") };
    QCOMPARE(QDir(Path(folder)).entryList(QDir::Files | QDir::Hidden, QDir::Name), pages);
    QCOMPARE(written, (QStringList { Path(folder + QLatin1Char('/') + pages.at(0)),
                                     Path(folder + QLatin1Char('/') + pages.at(1)) }));
    for (const QString& page : pages) {
        const TiffPage read = ReadTiffPage(Path(folder + QLatin1Char('/') + page));
        QVERIFY(read.Read);
        QCOMPARE(int(read.Samples), colorSpace + 2);
    }
    QVERIFY(QDir(Path("Job 50")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    QStringList top = QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    top.removeAll(folder.section(QLatin1Char('/'), 0, 0));
    QCOMPARE(top, QStringList { "Job 50" });
    FreeChart(chart);
}

void tst_ChartTiff::failedRunKeepsThePagesItWouldReplace_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("second page cannot be written") << "partly";
    QTest::newRow("image library fails on the second page") << "tall";
}

void tst_ChartTiff::failedRunKeepsThePagesItWouldReplace()
{
    // The pages of an earlier save lie under the names this run writes to.  A page takes its name only
    // when whole: the second page failing leaves the earlier second and third pages as they were, the
    // first replaced whole, and no temporary file behind.
    QFETCH(QString, fault);
    const QStringList names = { "f_001.tiff", "f_002.tiff", "f_003.tiff" };
    for (const QString& name : names) {
        QFile old(Path(name));
        QVERIFY(old.open(QIODevice::WriteOnly));
        QVERIFY(old.write(("old " + name).toUtf8()) > 0);
    }
    tChartDefinitionDataSheets chart = MakeTiffChart(21000, 29700, 1, 3, 4, 3, 1);
    tChartDefinitionData& second = chart.Sheets[1];
    if (fault == "partly") {
        second.AreaLayout[0].PatchCount = 12;
        second.PatchCount = 10;
    } else {
        second.Height = 140000;
    }
    QVERIFY(m_model->OutputFileChartDataTiff(Path("f.tiff"), chart) != 0);
    QVERIFY(ReadTiffPage(Path("f_001.tiff")).Read);
    for (const QString& name : names.mid(1)) {
        QFile old(Path(name));
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), ("old " + name).toUtf8());
    }
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), names);
    FreeChart(chart);
}

void tst_ChartTiff::barcodeFailureKept()
{
    // The first sheet's QR image cannot be made: that sheet is skipped, the others are written, and the
    // run reports the failure although later sheets succeed.
    tChartDefinitionDataSheets chart = MakeTiffChart(21000, 29700, 2, 2, 2, 3, 1);
    QCOMPARE(VR8Sim_FailCall("VR8_CreateBarcodeImage", 2001, 1), 0);
    QCOMPARE(m_model->OutputFileChartDataTiff(Path("q.tiff"), chart), FuncRetCode(20077));
    QVERIFY(!QFile::exists(Path("q_001.tiff")));
    QVERIFY(ReadTiffPage(Path("q_002.tiff")).Read);
    QVERIFY(ReadTiffPage(Path("q_003.tiff")).Read);
    FreeChart(chart);
}

void tst_ChartTiff::barcodeWithoutSizeList_data()
{
    QTest::addColumn<int>("colorSpace");
    QTest::newRow("RGB") << 1;
    QTest::newRow("CMYK") << 2;
    QTest::newRow("6 inks") << 4;
}

void tst_ChartTiff::barcodeWithoutSizeList()
{
    // A model whose reference lists were never read knows no QR size: the QR block still holds the whole
    // code, which a reader decodes, instead of a block cut down to its white border.
    QFETCH(int, colorSpace);
    m_model.reset();
    {
        CModel bare(nullptr, &m_arguments);
        tChartDefinitionDataSheets chart = MakeTiffChart(21000, 29700, colorSpace, 3, 4, 2, 1);
        QCOMPARE(bare.GetBarcodeSize(CreateBarcodeData(chart, 1)), 0);
        QCOMPARE(bare.OutputFileChartDataTiff(Path("s.tiff"), chart), FuncRetCode(0));
        const TiffPage page = ReadTiffPage(Path("s_002.tiff"));
        QVERIFY(page.Read);
        tVR8_BarcodeData decoded {};
        QCOMPARE(VR8Sim_ParseBarcodeText(DecodeCorner(page, colorSpace).constData(), &decoded), 0);
        QCOMPARE(decoded.SheetNumber, 2);
        QCOMPARE(decoded.SheetCount, 2);
        FreeChart(chart);
    }
    // The next test's init makes the fixture's model again.
}

void tst_ChartTiff::isBlankPatch_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("index");
    QTest::newRow("first of two at the place") << 0 << 1 << 1;
    QTest::newRow("no patch there") << 5 << 5 << -1;
    QTest::newRow("patch of no area") << 1 << 0 << -1;
}

void tst_ChartTiff::isBlankPatch()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(int, index);
    QVector<tChartDefinitionData::PatchColor> patches(4);
    patches[0].Row = 0, patches[0].Column = 0;
    patches[1].Row = 0, patches[1].Column = 1, patches[1].Area = 1;
    patches[2].Row = 0, patches[2].Column = 1, patches[2].Area = 2;
    patches[3].Row = 1, patches[3].Column = 0, patches[3].Area = -1;
    QCOMPARE(CIODataFile::IsBlankPatch(patches, row, column), index);
}

void tst_ChartTiff::scannedSheets()
{
    tMeasurementDataSheets measurement;
    measurement.SheetCount = 3;
    measurement.Sheets = new tMeasurementData[3]();
    const unsigned char grey[6] = { 0, 50, 100, 150, 200, 255 };
    const unsigned char rgb[18] = { 255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30, 40, 50, 60, 70, 80, 90 };
    const int depths[3] = { 8, 24, 8 };
    for (int s = 0; s < 3; ++s) {
        tMeasurementData& sheet = measurement.Sheets[s];
        sheet.ImageWidth = 3;
        sheet.ImageHeight = 2;
        sheet.BitPerPixel = depths[s];
        if (s < 2) {
            sheet.ImageData = new unsigned char[s == 0 ? 6 : 18];
            std::memcpy(sheet.ImageData, s == 0 ? grey : rgb, s == 0 ? 6 : 18);
        }
    }
    CIODataFile files(m_model.get());
    files.OutputMeasurementTiffCIS(Path("scan.tiff"), measurement);
    const QImage first(Path("scan_001.tiff"));
    const QImage second(Path("scan_002.tiff"));
    QCOMPARE(first.size(), QSize(3, 2));
    QCOMPARE(second.size(), QSize(3, 2));
    for (int k = 0; k < 6; ++k) {
        QCOMPARE(first.pixel(k % 3, k / 3), qRgb(grey[k], grey[k], grey[k]));
        QCOMPARE(second.pixel(k % 3, k / 3), qRgb(rgb[3 * k], rgb[3 * k + 1], rgb[3 * k + 2]));
    }
    QVERIFY(!QFile::exists(Path("scan_003.tiff")));
    FreeMeasure(measurement);
}

QTEST_MAIN(tst_ChartTiff)
#include "tst_charttiff.moc"
