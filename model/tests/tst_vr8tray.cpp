// The simulated VR-8's sheet tray through the program's own VR-8 controller and model: chart pages
// dropped into the tray are fed, their QR code read, the patches recognised and measured, and the
// model's measurement holds L*a*b* values close to the designed colours.  Pages the instrument cannot
// recognise (no patch grid on them) end with the pre-measurement error and leave nothing measured.
#include <QtTest>
#include <QPainter>

#include "CDocumentData.h"
#include "CModel.h"
#include "COutputImage.h"
#include "ColorConversion.h"
#include "Paths.h"
#include "MessageTables.h"
#include "VR8SDKSimulator.h"
#include "VR8TestRig.h"
#include "VR8TestPage.h"

#include <cmath>

namespace {

void LabM1(const float* block, float lab[3])
{
    const unsigned options[4][2] = { { VR8_OPTION_CONDITION, 2 },
                                     { VR8_OPTION_ILLUMINANT, VR8_ILLUMINANT_AUTO },
                                     { VR8_OPTION_OBSERVER, 0 },
                                     { VR8_OPTION_OUTPUT, VR8_OUTPUT_LAB } };
    for (const auto& o : options) {
        VR8_SetOption(&o[0], &o[1]);
    }
    unsigned in = VR8_BLOCK_VALUES;
    unsigned out = 3;
    QCOMPARE(VR8_CalculateData(lab, &out, block, &in), int(VR8_OK));
}

// A4 landscape, CMYK, two areas side by side of different grids, the second one's last row holding 2
// of its 4 patches; the QR code top left.
TestChart LandscapeCmykChart()
{
    TestChart chart;
    chart.Width = 29700;
    chart.Height = 21000;
    chart.Cmyk = true;
    chart.Areas = { TestArea { 4, 5, { 1500, 6000, 1600, 1600, 2000, 2000 } },
                    TestArea { 3, 4, { 16000, 6000, 2000, 2000, 2500, 2500 } } };
    for (int i = 0; i < 4 * 5 + 2 * 4 + 2; ++i) {
        const float t = float((i * 37) % 100);
        chart.Colours.push_back({ t, float((i * 53) % 100), float((i * 71) % 100), float((i % 4) * 10) });
    }
    return chart;
}

// The stored definition of a test chart's page: the same layout and colours.
tChartDefinitionDataSheets StoredChart(const TestChart& page, int recog)
{
    const tVR8_ChartCoordinate c = page.Coordinate();
    tChartDefinitionDataSheets chart;
    chart.ChartName = QStringLiteral("TRAYTEST");
    chart.SheetCount = 1;
    chart.ChartPatchCount = unsigned(c.PatchCount);
    chart.MeasurementDiameter = 2;
    chart.Barcode = 1;
    chart.Recog = recog;
    chart.Sheets = new tChartDefinitionData[1]();
    tChartDefinitionData& sheet = chart.Sheets[0];
    sheet.Width = c.Width;
    sheet.Height = c.Height;
    sheet.AreaCount = unsigned(c.AreaCount);
    sheet.PatchCount = unsigned(c.PatchCount);
    sheet.ImageDPI = 300;
    sheet.PatchColors = new tChartDefinitionData::PatchColor[std::size_t(c.PatchCount)]();
    int next = 0;
    for (int a = 0; a < c.AreaCount; ++a) {
        sheet.AreaLayout[a] = { c.AreaLayout[a].RowCount, c.AreaLayout[a].ColumnCount, c.AreaLayout[a].PatchCount };
        const auto& place = c.AreaCoordinate[a];
        sheet.AreaCoordinate[a] = { place.LeftTopX, place.LeftTopY, place.PatchWidth, place.PatchHeight,
                                    place.PatchWidthGap, place.PatchHeightGap };
        for (int p = 0; p < c.AreaLayout[a].PatchCount; ++p, ++next) {
            auto& patch = sheet.PatchColors[next];
            patch.ID = next + 1;
            patch.Area = a;
            patch.Row = p / c.AreaLayout[a].ColumnCount;
            patch.Column = p % c.AreaLayout[a].ColumnCount;
            patch.ColorSpace = page.Cmyk ? 2 : 1;
            std::copy(page.Colours[std::size_t(next)].begin(), page.Colours[std::size_t(next)].end(),
                      patch.ColorValue);
        }
    }
    return chart;
}

double DeltaE(const float* a, const float* b)
{
    return std::sqrt(double(a[0] - b[0]) * (a[0] - b[0]) + double(a[1] - b[1]) * (a[1] - b[1])
                     + double(a[2] - b[2]) * (a[2] - b[2]));
}

} // namespace

// How long a test waits at most for one sheet to be measured.
constexpr int SHEET_WAIT_MS = 240 * 1000;

class TestVR8Tray : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void recognisedAndMeasured_data();
    void recognisedAndMeasured();
    void unreadablePages_data();
    void unreadablePages();
    void emptyTray();
    void landscapePageOfAStoredChart_data();
    void landscapePageOfAStoredChart();
    void programPagesOfAStoredChart_data();
    void programPagesOfAStoredChart();
    void pageWiderThanTheInstrument();
    void blankSheetInAnAutoFeedRun_data();
    void blankSheetInAnAutoFeedRun();
    void blankSheetInARecognitionRun();
    void continueRunTakesOnlyCodedPages_data();
    void continueRunTakesOnlyCodedPages();
    void pageOfAnotherChartIsRefused_data();
    void pageOfAnotherChartIsRefused();
    void pageOfAChangedChartSaysSo();
    void pageWhoseCodeIsUnreadable_data();
    void pageWhoseCodeIsUnreadable();

private:
    void WriteQr(const TestChart& chart);
    // Selects the stored chart in the data list and, as the main window does, the chart a QR code names.
    bool SelectLikeTheWindow(int chartID);
    // Until the sheet's patches are all shown or an error has been reported.
    // The bound only ends a test whose sheet never comes: a loaded machine
    // takes many times as long as an idle one to read and measure a page.
    bool WaitForSheet(int patches, int milliseconds = SHEET_WAIT_MS);
    // Waits for the sheet and checks that it was recognised in `mode` and measured to its end as the
    // one sheet of the selected measurement, which `sheet` then points to.
    void CheckMeasured(int patches, int mode, const tMeasurementData*& sheet);
    // Lays the files (paths) into the tray together, under the names given, in that order.
    void LayTogether(const QStringList& files, const QStringList& names);
    // The stored sheets of a designation measurement: page -> measured patches, in stored order.
    QList<QPair<int, int>> StoredSheets(int measureID, int chartID);

    QTemporaryDir m_dir;
    QString m_tray;
    QString m_qr;
    CModel* m_model = nullptr;
    QList<int> m_errors;
    QList<int> m_statuses;
    int m_patchesShown = 0;
};

void TestVR8Tray::initTestCase()
{
    COutputImage::InitializeImageMagick(nullptr);
    QVERIFY(m_dir.isValid());
    m_tray = m_dir.filePath(QStringLiteral("tray"));
    m_qr = m_dir.filePath(QStringLiteral("qr.png"));
    qputenv("MERVIK_VR8_TRAY", QFile::encodeName(m_tray));
}

void TestVR8Tray::init()
{
    // Measured sheets are saved into the store's data group.  The model starts as the program's does, with
    // its reference lists (the QR sizes of the pages' QR blocks) and a store of its own: an earlier test's
    // chart of the same name would otherwise be the one a QR code finds.
    QVERIFY(QDir(GetHomeDirectory()).removeRecursively());
    QVERIFY(StartModel(m_model, m_tray));
    QCOMPARE(m_model->Initialize(), 0);
    m_model->GetSetting().Environment = QStringLiteral("Data");
    m_errors.clear();
    m_statuses.clear();
    m_patchesShown = 0;
    WatchErrorsAndStatuses(m_model, m_errors, m_statuses);
    QObject::connect(m_model, &CModel::SetPatchColorDisplay, m_model, [this] { ++m_patchesShown; });
}

void TestVR8Tray::cleanup()
{
    delete m_model;
    m_model = nullptr;
    Drain();
    VR8Sim_Reset();
}

void TestVR8Tray::WriteQr(const TestChart& chart)
{
    const tVR8_BarcodeData payload = chart.Payload();
    const int level = 1;
    const int module = 7;
    QCOMPARE(VR8_CreateBarcodeImage(QFile::encodeName(m_qr).constData(), &payload, &level, &module), int(VR8_OK));
}

bool TestVR8Tray::SelectLikeTheWindow(int chartID)
{
    // What the main window does when a QR code names a stored chart.
    QObject::connect(m_model, &CModel::FindDesignationChartFound, m_model, [this](int id, int pageNo) {
        m_model->SetSelectDataState(CModel::SELECT_DATASTATE_CHART);
        m_model->SetSelectFileID(DataTypeDesignationChart, id, 0);
        m_model->SetChartCurrentPageNo(pageNo);
        m_model->StartRecognition(1);
    });
    m_model->SetSelectDataState(CModel::SELECT_DATASTATE_CHART);
    return m_model->SetSelectFileID(DataTypeDesignationChart, chartID, 0) == 0;
}

bool TestVR8Tray::WaitForSheet(int patches, int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (m_patchesShown >= patches || !m_errors.isEmpty()) {
            Drain();
            return true;
        }
    }
    return false;
}

void TestVR8Tray::CheckMeasured(int patches, int mode, const tMeasurementData*& sheet)
{
    sheet = nullptr;
    QVERIFY(WaitForSheet(patches));
    QVERIFY2(m_errors.isEmpty(), qPrintable(QString::number(m_errors.value(0))));
    QCOMPARE(m_patchesShown, patches);
    QCOMPARE(VR8Sim_LastRecognitionMode(), mode);
    tMeasurementDataSheets* measure = nullptr;
    m_model->GetSelectMeasurementData(&measure);
    QVERIFY(measure);
    QCOMPARE(measure->SheetCount, 1u);
    QCOMPARE(measure->Sheets[0].PatchCount, patches);
    QCOMPARE(measure->Sheets[0].MeasuredCount, patches);
    sheet = &measure->Sheets[0];
}

void TestVR8Tray::recognisedAndMeasured_data()
{
    QTest::addColumn<bool>("turned");
    QTest::addColumn<bool>("barcode");
    QTest::addColumn<bool>("damage");
    QTest::newRow("page the right way up") << false << true << false;
    QTest::newRow("page upside down") << true << true << false;
    QTest::newRow("no QR code: the grid found on the page") << false << false << false;
    QTest::newRow("damaged QR code: the grid found on the page") << false << true << true;
}

void TestVR8Tray::recognisedAndMeasured()
{
    QFETCH(bool, turned);
    QFETCH(bool, barcode);
    QFETCH(bool, damage);
    TestChart chart = RgbChart();
    chart.Barcode = barcode;
    WriteQr(chart);
    QVERIFY(ConnectSimulator(m_model));
    WritePage(chart, m_qr, QDir(m_tray).filePath(QStringLiteral("chart_001.tiff")), turned, damage);
    const int patches = int(chart.Colours.size());
    const tMeasurementData* measured = nullptr;
    CheckMeasured(patches, VR8_RECOG_AUTO, measured);
    if (!measured) {
        return;
    }
    const tMeasurementData& sheet = *measured;
    double sum = 0.0;
    double worst = 0.0;
    for (int p = 0; p < patches; ++p) {
        const auto& entry = sheet.MeasureData[p];
        QCOMPARE(entry.Row, p / chart.Columns);
        QCOMPARE(entry.Column, p % chart.Columns);
        if (p == patches - 1) {
            continue; // sRGB white: lighter and bluer than the paper (the tray's own test covers it)
        }
        float measured[3];
        float designed[3];
        LabM1(entry.PreRadFactor.Value, measured);
        CalculateSRGBtoLAB(designed, chart.Colours[std::size_t(p)].data());
        const double e = DeltaE(measured, designed);
        sum += e;
        worst = std::max(worst, e);
    }
    const double mean = sum / (patches - 1);
    qInfo("through the controller: dE*ab (M1, D50, 2 degrees) mean %.2f, worst %.2f", mean, worst);
    QVERIFY(mean < 3.0);
    QVERIFY(worst < 6.0);
    QVERIFY(QFile::exists(QDir(m_tray).filePath(QStringLiteral("fed/chart_001.tiff"))));
}

void TestVR8Tray::unreadablePages_data()
{
    QTest::addColumn<bool>("barcode");
    QTest::addColumn<bool>("damage");
    QTest::newRow("no patches, no QR code") << false << false;
    QTest::newRow("no patches, damaged QR code") << true << true;
}

void TestVR8Tray::unreadablePages()
{
    QFETCH(bool, barcode);
    QFETCH(bool, damage);
    TestChart chart = RgbChart();
    chart.Colours.clear(); // a page that holds no patch grid
    chart.Barcode = barcode;
    WriteQr(chart);
    QVERIFY(ConnectSimulator(m_model));
    WritePage(chart, m_qr, QDir(m_tray).filePath(QStringLiteral("odd.tif")), false, damage);
    QVERIFY(WaitForSheet(1));
    // The pre-measurement error, reported with its message; nothing measured, nothing half stored.
    QCOMPARE(m_errors, QList<int>({ 23 }));
    QCOMPARE(VR8_GetPremeasurementError(nullptr, nullptr), int(VR8_PREMEAS_DETECTION_FAILED));
    QCOMPARE(m_patchesShown, 0);
    tMeasurementDataSheets* measure = nullptr;
    m_model->GetSelectMeasurementData(&measure);
    for (unsigned s = 0; measure && s < measure->SheetCount; ++s) {
        QCOMPARE(measure->Sheets[s].MeasuredCount, 0);
    }
}

void TestVR8Tray::emptyTray()
{
    QVERIFY(ConnectSimulator(m_model));
    QVERIFY(QDir(m_tray).exists());
    QTest::qWait(600);
    Drain();
    QVERIFY(m_errors.isEmpty());
    QCOMPARE(m_patchesShown, 0);
    QVERIFY(!m_statuses.contains(CModel::VR8_STATUS_FEEDING));
}

void TestVR8Tray::landscapePageOfAStoredChart_data()
{
    QTest::addColumn<int>("recog");
    QTest::addColumn<bool>("barcode");
    QTest::addColumn<int>("sideways"); // the page file lies on its side: a portrait scan of the sheet
    // Matrix mode names one area: a two-area chart is not for it.
    for (int recog : { VR8_RECOG_AUTO, VR8_RECOG_DEFINITION, VR8_RECOG_COORDINATE, VR8_RECOG_COMBINE }) {
        QTest::addRow("mode %d, found by its QR code", recog) << recog << true << 0;
        QTest::addRow("mode %d, no QR code", recog) << recog << false << 0;
        QTest::addRow("mode %d, on its side, turned by its QR code", recog) << recog << true << 1;
    }
}

void TestVR8Tray::landscapePageOfAStoredChart()
{
    // The landscape page of a stored two-area chart, fed as the chart lays it out with the chart
    // selected, is measured against that chart in its recognition mode: every patch in the chart's own
    // area, row and column, with the colour printed there.
    QFETCH(int, recog);
    QFETCH(bool, barcode);
    QFETCH(int, sideways);
    TestChart page = LandscapeCmykChart();
    page.Barcode = barcode;
    WriteQr(page);
    tChartDefinitionDataSheets definition = StoredChart(page, recog);
    QCOMPARE(m_model->GetDocumentData()->CreateDesignationChart(definition, false), 0);
    FreeChart(definition);
    const int chartID = m_model->GetDocumentData()->GetDesignationChart().last().FileID;
    QVERIFY(SelectLikeTheWindow(chartID));
    QVERIFY(ConnectSimulator(m_model));
    WritePage(page, m_qr, QDir(m_tray).filePath(QStringLiteral("landscape_001.tiff")), false, false, sideways);
    const int patches = int(page.Colours.size());
    const tMeasurementData* measured = nullptr;
    CheckMeasured(patches, recog, measured);
    if (!measured) {
        return;
    }
    const tMeasurementData& sheet = *measured;
    const tVR8_ChartCoordinate layout = page.Coordinate();
    int next = 0;
    for (int a = 0; a < layout.AreaCount; ++a) {
        for (int p = 0; p < layout.AreaLayout[a].PatchCount; ++p, ++next) {
            const int row = p / layout.AreaLayout[a].ColumnCount;
            const int column = p % layout.AreaLayout[a].ColumnCount;
            const tMeasurementData::tMeasureData* entry = nullptr;
            for (int m = 0; m < sheet.PatchCount; ++m) {
                const auto& candidate = sheet.MeasureData[m];
                if (candidate.Area == a && candidate.Row == row && candidate.Column == column) {
                    entry = &candidate;
                }
            }
            QVERIFY(entry);
            float measured[3];
            float predicted[3];
            LabM1(entry->PreRadFactor.Value, measured);
            std::vector<float> block(VR8_BLOCK_VALUES);
            QCOMPARE(VR8Sim_PrintedBlock(page.Colours[std::size_t(next)].data(), 4, nullptr, block.data()), 0);
            LabM1(block.data(), predicted);
            QVERIFY2(DeltaE(measured, predicted) < 1.0, qPrintable(QStringLiteral("area %1 patch %2").arg(a).arg(p)));
        }
    }
}

// A chart of the program's own: one area of 5 x 6 patches of 12 mm, `sheets` sheets, QR code top left.
tChartDefinitionDataSheets ProgramChart(int colorSpace, unsigned sheets)
{
    tChartDefinitionDataSheets chart;
    chart.ChartName = QStringLiteral("PAGES");
    chart.SheetCount = sheets;
    chart.MeasurementDiameter = 2;
    chart.Barcode = 1;
    chart.Recog = VR8_RECOG_DEFINITION;
    chart.Sheets = new tChartDefinitionData[sheets]();
    const int rows = 5, columns = 6;
    for (unsigned s = 0; s < sheets; ++s) {
        tChartDefinitionData& sheet = chart.Sheets[s];
        sheet.Width = 21000;
        sheet.Height = 29700;
        sheet.AreaCount = 1;
        sheet.AreaLayout[0] = { rows, columns, rows * columns };
        sheet.AreaCoordinate[0] = { 2000, 6000, 1200, 1200, 1500, 1500 };
        sheet.BarcodeCoordinate = { 1000, 1000, 0, 0 };
        sheet.ImageDPI = 300;
        sheet.PatchCount = unsigned(rows * columns);
        sheet.PatchColors = new tChartDefinitionData::PatchColor[sheet.PatchCount]();
        for (int i = 0; i < rows * columns; ++i) {
            auto& patch = sheet.PatchColors[i];
            patch.ID = int(s) * rows * columns + i + 1;
            patch.Row = i / columns;
            patch.Column = i % columns;
            patch.ColorSpace = colorSpace;
            for (int k = 0; k < colorSpace + 2; ++k)
                patch.ColorValue[k] = colorSpace == 1 ? float(40 + (i * 37 + k * 71 + int(s) * 13) % 180)
                                                      : float((i * 17 + k * 29 + int(s) * 7) % 80);
        }
        chart.ChartPatchCount += sheet.PatchCount;
    }
    return chart;
}

void TestVR8Tray::programPagesOfAStoredChart_data()
{
    QTest::addColumn<int>("colorSpace");
    QTest::addColumn<int>("bitsChoice");
    QTest::addColumn<QString>("order"); // the sheet numbers in the order the pages are laid into the tray
    QTest::newRow("RGB 8 bit") << 1 << 0 << "1";
    QTest::newRow("CMYK 16 bit") << 2 << 1 << "1";
    QTest::newRow("6 inks 16 bit") << 4 << 1 << "1";
    QTest::newRow("two CMYK pages in order") << 2 << 0 << "1 2";
    QTest::newRow("two CMYK pages in reverse order") << 2 << 0 << "2 1";
    QTest::newRow("three CMYK pages in the order 2, 1, 3") << 2 << 0 << "2 1 3";
    QTest::newRow("three RGB pages in the order 2, 3, 1") << 1 << 0 << "2 3 1";
}

void TestVR8Tray::programPagesOfAStoredChart()
{
    // The program's own TIFF pages of a stored QR chart, laid into the tray in any order: the first one's
    // QR code names the chart and its sheet, the later ones are matched to the run by theirs, and all
    // are measured into one measurement, every sheet on its own page, with the colours printed there.
    QFETCH(int, colorSpace);
    QFETCH(int, bitsChoice);
    QFETCH(QString, order);
    QList<unsigned> numbers;
    for (const QString& number : order.split(QLatin1Char(' ')))
        numbers << number.toUInt();
    const unsigned sheets = unsigned(numbers.size());
    tChartDefinitionDataSheets definition = ProgramChart(colorSpace, sheets);
    QCOMPARE(m_model->GetDocumentData()->CreateDesignationChart(definition, false), 0);
    const int chartID = m_model->GetDocumentData()->GetDesignationChart().last().FileID;
    m_model->GetSetting().TiffBitDepth = bitsChoice;
    const QString pages = m_dir.filePath(QStringLiteral("pages"));
    QVERIFY(QDir(pages).removeRecursively() && QDir().mkpath(pages));
    QCOMPARE(m_model->OutputFileChartDataTiff(pages + QStringLiteral("/chart.tiff"), definition), 0);
    QVERIFY(SelectLikeTheWindow(chartID));
    QSignalSpy found(m_model, &CModel::FindDesignationChartFound);
    QVERIFY(ConnectSimulator(m_model));
    // The pages go in one by one, each once the one before it is measured.
    const int patches = int(definition.Sheets[0].PatchCount);
    for (int i = 0; i < numbers.size(); ++i) {
        const unsigned s = numbers[i] - 1;
        const QString page = pages + QStringLiteral("/chart_%1.tiff").arg(s + 1, 3, 10, QLatin1Char('0'));
        const QString name = QStringLiteral("sheet%1.tiff").arg(s + 1);
        QVERIFY(QFile::copy(page, QDir(m_tray).filePath(QStringLiteral(".") + name)));
        QVERIFY(QFile::rename(QDir(m_tray).filePath(QStringLiteral(".") + name), QDir(m_tray).filePath(name)));
        const int expected = patches * (i + 1);
        const bool finished = WaitForSheet(expected);
        QVERIFY2(finished, qPrintable(QStringLiteral("sheet %1: patches shown %2, statuses %3")
                                          .arg(s + 1)
                                          .arg(m_patchesShown)
                                          .arg([this] {
                                              QStringList l;
                                              for (int v : m_statuses)
                                                  l << QString::number(v);
                                              return l.join(' ');
                                          }())));
        QVERIFY2(m_errors.isEmpty(), qPrintable(QString::number(m_errors.value(0))));
    }
    QCOMPARE(m_patchesShown, patches * int(sheets));
    // Only the first page's QR code looked for the chart, and it named that page's sheet: the later pages
    // belonged to the run.
    QCOMPARE(found.count(), 1);
    QCOMPARE(found[0].value(0).toInt(), chartID);
    QCOMPARE(found[0].value(1).toInt(), int(numbers[0] - 1));
    tMeasurementDataSheets* measure = nullptr;
    m_model->GetSelectMeasurementData(&measure);
    QVERIFY(measure);
    QCOMPARE(measure->SheetCount, sheets);
    QSet<int> pagesMeasured;
    for (unsigned m = 0; m < measure->SheetCount; ++m) {
        QVERIFY(measure->Sheets[m].Page >= 1 && unsigned(measure->Sheets[m].Page) <= sheets);
        pagesMeasured.insert(measure->Sheets[m].Page);
    }
    QCOMPARE(unsigned(pagesMeasured.size()), sheets);
    // The stored measurement holds its sheets in page order, each with the colours of its own page.
    int measureID = 0;
    m_model->GetSelectFileID(&measureID, nullptr);
    tMeasurementDataSheets stored;
    QCOMPARE(m_model->GetDocumentData()->ReadDesignationMeasure(stored, measureID, chartID), 0);
    QCOMPARE(stored.SheetCount, sheets);
    // The extra inks as the settings name them, which the page's resources carry.
    std::vector<float> inkLabs;
    for (int k = 4; k < 8; ++k) {
        const tSetting::Channel ink = m_model->GetSetting().Channels.value(k);
        inkLabs.insert(inkLabs.end(), { ink.L / 100.0f, ink.A / 100.0f, ink.B / 100.0f });
    }
    double sum = 0.0;
    double worst = 0.0;
    int counted = 0;
    for (unsigned m = 0; m < stored.SheetCount; ++m) {
        const tMeasurementData& sheet = stored.Sheets[m];
        QCOMPARE(sheet.Page, int(m + 1));
        const tChartDefinitionData& designed = definition.Sheets[m];
        QCOMPARE(sheet.MeasuredCount, patches);
        for (int p = 0; p < sheet.PatchCount; ++p) {
            const auto& entry = sheet.MeasureData[p];
            const tChartDefinitionData::PatchColor* patch = nullptr;
            for (unsigned d = 0; d < designed.PatchCount; ++d)
                if (designed.PatchColors[d].Row == entry.Row && designed.PatchColors[d].Column == entry.Column)
                    patch = &designed.PatchColors[d];
            QVERIFY(patch);
            float measured[3];
            float expected[3];
            LabM1(entry.PreRadFactor.Value, measured);
            if (colorSpace == 1) {
                CalculateSRGBtoLAB(expected, patch->ColorValue);
            } else {
                std::vector<float> block(VR8_BLOCK_VALUES);
                QCOMPARE(VR8Sim_PrintedBlock(patch->ColorValue, unsigned(colorSpace + 2), inkLabs.data(), block.data()),
                         0);
                LabM1(block.data(), expected);
            }
            const double e = DeltaE(measured, expected);
            sum += e;
            worst = std::max(worst, e);
            ++counted;
        }
    }
    FreeMeasure(stored);
    const double mean = sum / counted;
    qInfo("program's pages: dE*ab (M1, D50, 2 degrees) mean %.2f, worst %.2f", mean, worst);
    if (colorSpace == 1) {
        QVERIFY(mean < 3.0);
        QVERIFY(worst < 6.0);
    } else {
        QVERIFY(worst < 1.0);
    }
    FreeChart(definition);
}

void TestVR8Tray::pageWiderThanTheInstrument()
{
    // The program's own page of a chart laid out on "A3+ (Portrait)", 329 mm wide: the instrument takes
    // 308 mm, refuses the sheet, and the message says that the chart is too wide, not too long.
    tChartDefinitionDataSheets definition = ProgramChart(1, 1);
    definition.Sheets[0].Width = 32900;
    definition.Sheets[0].Height = 48300;
    QCOMPARE(m_model->GetDocumentData()->CreateDesignationChart(definition, false), 0);
    const int chartID = m_model->GetDocumentData()->GetDesignationChart().last().FileID;
    const QString pages = m_dir.filePath(QStringLiteral("wide"));
    QVERIFY(QDir(pages).removeRecursively() && QDir().mkpath(pages));
    QCOMPARE(m_model->OutputFileChartDataTiff(pages + QStringLiteral("/chart.tiff"), definition), 0);
    FreeChart(definition);
    QVERIFY(SelectLikeTheWindow(chartID));
    QVERIFY(ConnectSimulator(m_model));
    QVERIFY(QFile::copy(pages + QStringLiteral("/chart_001.tiff"), QDir(m_tray).filePath(QStringLiteral(".a3plus.tiff"))));
    QVERIFY(QFile::rename(QDir(m_tray).filePath(QStringLiteral(".a3plus.tiff")),
                          QDir(m_tray).filePath(QStringLiteral("a3plus.tiff"))));
    QVERIFY(WaitForSheet(1));
    QCOMPARE(m_errors, QList<int>({ MessageChartTooWide }));
    QCOMPARE(m_patchesShown, 0);
    QCOMPARE(m_statuses.last(), int(CModel::VR8_STATUS_WAIT_SHEET));
}

void TestVR8Tray::blankSheetInAnAutoFeedRun_data()
{
    QTest::addColumn<int>("errorChart"); // Settings > Measurement Option: 1 continue, 0 pause
    QTest::newRow("Continue measurement") << 1;
    QTest::newRow("Pause measurement") << 0;
}

void TestVR8Tray::blankSheetInAnAutoFeedRun()
{
    // Sheet 1 of a three-sheet QR chart, a blank sheet (as `convert -size 2480x3508 xc:white` makes it) and
    // sheet 3, laid into the tray together.  The blank sheet fails its pre-scan.  "Continue measurement"
    // goes on without a word: the one measurement holds sheet 1, the failed sheet and sheet 3.  "Pause
    // measurement" says why and ends the run after sheet 1; sheet 3 begins a measurement of its own.
    QFETCH(int, errorChart);
    tChartDefinitionDataSheets definition = ProgramChart(1, 3);
    QCOMPARE(m_model->GetDocumentData()->CreateDesignationChart(definition, false), 0);
    const int chartID = m_model->GetDocumentData()->GetDesignationChart().last().FileID;
    const QString pages = m_dir.filePath(QStringLiteral("run"));
    QVERIFY(QDir(pages).removeRecursively() && QDir().mkpath(pages));
    QCOMPARE(m_model->OutputFileChartDataTiff(pages + QStringLiteral("/chart.tiff"), definition), 0);
    const int patches = int(definition.Sheets[0].PatchCount);
    FreeChart(definition);
    QImage white(2480, 3508, QImage::Format_RGB888);
    white.fill(Qt::white);
    QVERIFY(white.save(pages + QStringLiteral("/blank.png")));
    DropResolution(pages + QStringLiteral("/blank.png"));
    m_model->GetSetting().ErrorChart = errorChart;
    QVERIFY(SelectLikeTheWindow(chartID));
    QSignalSpy found(m_model, &CModel::FindDesignationChartFound);
    QVERIFY(ConnectSimulator(m_model));
    const QDir tray(m_tray);
    const QStringList sources = { QStringLiteral("chart_003.tiff"), QStringLiteral("blank.png"),
                                  QStringLiteral("chart_001.tiff") };
    const QStringList names = { QStringLiteral("p3.tiff"), QStringLiteral("p2.png"), QStringLiteral("p1.tiff") };
    for (int i = 0; i < names.size(); ++i) // the last one first: all lie in the tray before p1 is taken
        QVERIFY(QFile::copy(pages + QLatin1Char('/') + sources[i], tray.filePath(QLatin1Char('.') + names[i])));
    for (int i = 0; i < names.size(); ++i)
        QVERIFY(QFile::rename(tray.filePath(QLatin1Char('.') + names[i]), tray.filePath(names[i])));
    QVERIFY(QTest::qWaitFor([this, patches] { return m_patchesShown >= 2 * patches; }, 2 * SHEET_WAIT_MS));
    Drain();
    QCOMPARE(m_patchesShown, 2 * patches);
    QVERIFY(tray.exists(QStringLiteral("fed/p2.png")));

    int measureID = 0;
    m_model->GetSelectFileID(&measureID, nullptr);
    tMeasurementDataSheets stored;
    QCOMPARE(m_model->GetDocumentData()->ReadDesignationMeasure(stored, measureID, chartID), 0);
    QMap<int, int> measuredByPage;
    for (unsigned m = 0; m < stored.SheetCount; ++m)
        measuredByPage.insert(stored.Sheets[m].Page, stored.Sheets[m].MeasuredCount);
    FreeMeasure(stored);
    if (errorChart == 1) {
        QVERIFY2(m_errors.isEmpty(), qPrintable(QString::number(m_errors.value(0))));
        QCOMPARE(found.count(), 1);
        // The blank page carries no code that names a sheet: it takes none, and sheet 3 is sheet 3.  The
        // run waits for sheet 2.
        QCOMPARE(measuredByPage, (QMap<int, int>{ { 1, patches }, { 3, patches } }));
        QCOMPARE(m_statuses.last(), int(CModel::VR8_STATUS_WAIT_NEXT_SHEET));
        QVERIFY(QFile::copy(pages + QStringLiteral("/chart_002.tiff"), tray.filePath(QStringLiteral(".p4.tiff"))));
        QVERIFY(QFile::rename(tray.filePath(QStringLiteral(".p4.tiff")), tray.filePath(QStringLiteral("p4.tiff"))));
        QVERIFY(QTest::qWaitFor([this, patches] { return m_patchesShown >= 3 * patches; }, 90000));
        Drain();
        QVERIFY2(m_errors.isEmpty(), qPrintable(QString::number(m_errors.value(0))));
        // Stored in page order: the canvases' page menus and the exports go through the sheets in this order.
        QCOMPARE(StoredSheets(measureID, chartID),
                 (QList<QPair<int, int>>{ { 1, patches }, { 2, patches }, { 3, patches } }));
        QCOMPARE(m_model->SetSelectFileID(DataTypeDesignationMeasure, measureID, chartID), 0);
        QCOMPARE(m_model->GetMeasurePages(), (QList<int>{ 1, 2, 3 }));
        QCOMPARE(m_statuses.last(), int(CModel::VR8_STATUS_WAIT_SHEET));
    } else {
        QCOMPARE(m_errors, QList<int>({ 23 }));
        QCOMPARE(found.count(), 2);
        QCOMPARE(measuredByPage, (QMap<int, int>{ { 3, patches } }));
    }
}

void TestVR8Tray::blankSheetInARecognitionRun()
{
    // No chart selected, "Continue measurement": two chart pages without a QR code with a blank page between
    // them.  Each chart page becomes a recognition measurement; the blank one, with no chart recognised on
    // it, leaves none (no measurement that the store could not read back), and the run goes on.
    m_model->GetSetting().ErrorChart = 1;
    TestChart chart = RgbChart();
    chart.Barcode = false;
    const QString pages = m_dir.filePath(QStringLiteral("recognition"));
    QVERIFY(QDir(pages).removeRecursively() && QDir().mkpath(pages));
    WritePage(chart, m_qr, pages + QStringLiteral("/chart.tif"));
    QImage white(2480, 3508, QImage::Format_RGB888);
    white.fill(Qt::white);
    QVERIFY(white.save(pages + QStringLiteral("/blank.png")));
    DropResolution(pages + QStringLiteral("/blank.png"));
    QVERIFY(ConnectSimulator(m_model));
    const QDir tray(m_tray);
    const QStringList sources = { QStringLiteral("chart.tif"), QStringLiteral("blank.png"), QStringLiteral("chart.tif") };
    const QStringList names = { QStringLiteral("c.tif"), QStringLiteral("b.png"), QStringLiteral("a.tif") };
    for (int i = 0; i < names.size(); ++i)
        QVERIFY(QFile::copy(pages + QLatin1Char('/') + sources[i], tray.filePath(QLatin1Char('.') + names[i])));
    for (int i = 0; i < names.size(); ++i)
        QVERIFY(QFile::rename(tray.filePath(QLatin1Char('.') + names[i]), tray.filePath(names[i])));
    const int patches = int(chart.Colours.size());
    QVERIFY(QTest::qWaitFor([this, patches] { return m_patchesShown >= 2 * patches; }, 2 * SHEET_WAIT_MS));
    Drain();
    QVERIFY2(m_errors.isEmpty(), qPrintable(QString::number(m_errors.value(0))));
    QVERIFY(tray.exists(QStringLiteral("fed/b.png")));
    const QList<tChartRecogData> stored = m_model->GetDocumentData()->GetRecognitionMeasure();
    QCOMPARE(stored.size(), 2);
    for (const tChartRecogData& record : stored) {
        tChartDefinitionDataSheets definition;
        tMeasurementDataSheets measure;
        QCOMPARE(m_model->GetDocumentData()->ReadRecognitionMeasure(definition, measure, record.FileID), 0);
        QCOMPARE(measure.SheetCount, 1u);
        QCOMPARE(measure.Sheets[0].MeasuredCount, patches);
        FreeMeasure(measure);
        FreeChart(definition);
    }
}

void TestVR8Tray::LayTogether(const QStringList& files, const QStringList& names)
{
    const QDir tray(m_tray);
    for (int i = 0; i < names.size(); ++i)
        QVERIFY(QFile::copy(files[i], tray.filePath(QLatin1Char('.') + names[i])));
    // The last one first: all lie in the tray before the first is taken.
    for (int i = names.size() - 1; i >= 0; --i)
        QVERIFY(QFile::rename(tray.filePath(QLatin1Char('.') + names[i]), tray.filePath(names[i])));
}

QList<QPair<int, int>> TestVR8Tray::StoredSheets(int measureID, int chartID)
{
    QList<QPair<int, int>> sheets;
    tMeasurementDataSheets stored;
    if (m_model->GetDocumentData()->ReadDesignationMeasure(stored, measureID, chartID) == 0) {
        for (unsigned m = 0; m < stored.SheetCount; ++m)
            sheets << qMakePair(stored.Sheets[m].Page, stored.Sheets[m].MeasuredCount);
    }
    FreeMeasure(stored);
    return sheets;
}

void TestVR8Tray::continueRunTakesOnlyCodedPages_data()
{
    QTest::addColumn<QStringList>("order"); // "b": a blank page; else the sheet number
    QTest::newRow("a blank page first") << QStringList{ "b", "1", "2" };
    QTest::newRow("a blank page between the sheets") << QStringList{ "1", "b", "2" };
    QTest::newRow("the sheets the other way round, a blank page between") << QStringList{ "2", "b", "1" };
}

void TestVR8Tray::continueRunTakesOnlyCodedPages()
{
    // "Continue measurement", automatic export on, the chart of a two-sheet QR chart selected.  A blank
    // page (no code, nothing printed) takes no sheet's place: each sheet is measured as the sheet its
    // code names, the run ends with both and is exported once, as with "Pause measurement".
    QFETCH(QStringList, order);
    tChartDefinitionDataSheets definition = ProgramChart(1, 2);
    QCOMPARE(m_model->GetDocumentData()->CreateDesignationChart(definition, false), 0);
    const int chartID = m_model->GetDocumentData()->GetDesignationChart().last().FileID;
    const QString pages = m_dir.filePath(QStringLiteral("coded"));
    const QString exports = m_dir.filePath(QStringLiteral("exports"));
    QVERIFY(QDir(pages).removeRecursively() && QDir().mkpath(pages));
    QVERIFY(QDir(exports).removeRecursively() && QDir().mkpath(exports));
    QCOMPARE(m_model->OutputFileChartDataTiff(pages + QStringLiteral("/chart.tiff"), definition), 0);
    const int patches = int(definition.Sheets[0].PatchCount);
    FreeChart(definition);
    QImage white(2480, 3508, QImage::Format_RGB888);
    white.fill(Qt::white);
    QVERIFY(white.save(pages + QStringLiteral("/blank.png")));
    DropResolution(pages + QStringLiteral("/blank.png"));
    tSetting& setting = m_model->GetSetting();
    setting.ErrorChart = 1;
    setting.AutoSave = true;
    setting.SavePath = exports;
    setting.OutputMethod = 1;
    QVERIFY(SelectLikeTheWindow(chartID));
    QSignalSpy finished(m_model, &CModel::MeasurementFinished);
    QVERIFY(ConnectSimulator(m_model));
    QStringList files, names;
    for (int i = 0; i < order.size(); ++i) {
        files << (order[i] == "b" ? pages + QStringLiteral("/blank.png")
                                  : pages + QStringLiteral("/chart_00%1.tiff").arg(order[i]));
        names << QStringLiteral("p%1.%2").arg(i + 1).arg(order[i] == "b" ? "png" : "tiff");
    }
    LayTogether(files, names);
    QVERIFY(QTest::qWaitFor([this, patches] { return m_patchesShown >= 2 * patches; }, 90000));
    QTRY_COMPARE_WITH_TIMEOUT(m_statuses.last(), int(CModel::VR8_STATUS_WAIT_SHEET), 20000);
    Drain();
    QVERIFY2(m_errors.isEmpty(), qPrintable(QString::number(m_errors.value(0))));
    QVERIFY(QDir(m_tray).entryList(QDir::Files).isEmpty());
    // One measurement, both sheets in their places, measured whole; finished once.
    QCOMPARE(m_model->GetDocumentData()->GetDesignationMeasure().size(), 1);
    const tChartDesigMeasureData record = m_model->GetDocumentData()->GetDesignationMeasure().first();
    QCOMPARE(StoredSheets(record.FileID, chartID), (QList<QPair<int, int>>{ { 1, patches }, { 2, patches } }));
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished[0].value(1).toInt(), record.FileID);
    // Exported as the run ended: one file.
    QCOMPARE(QDir(exports).entryList(QDir::Files).size(), 1);
}

void TestVR8Tray::pageOfAnotherChartIsRefused_data()
{
    QTest::addColumn<int>("errorChart"); // Settings > Measurement Option: 1 continue, 0 pause
    QTest::newRow("Continue measurement") << 1;
    QTest::newRow("Pause measurement") << 0;
}

void TestVR8Tray::pageOfAnotherChartIsRefused()
{
    // Sheet 1 of "PROBE B", a page of "PROBE A" (its own QR code), then sheet 2 of "PROBE B", laid into the
    // tray together.  The page of PROBE A is refused with a message naming it; PROBE B's run waits for its
    // sheet 2, ends with it and is exported once.
    QFETCH(int, errorChart);
    tChartDefinitionDataSheets probeA = ProgramChart(1, 1);
    probeA.ChartName = QStringLiteral("Probe A");
    tChartDefinitionDataSheets probeB = ProgramChart(1, 2);
    probeB.ChartName = QStringLiteral("Probe B");
    QCOMPARE(m_model->GetDocumentData()->CreateDesignationChart(probeA, false), 0);
    const int chartA = m_model->GetDocumentData()->GetDesignationChart().last().FileID;
    QCOMPARE(m_model->GetDocumentData()->CreateDesignationChart(probeB, false), 0);
    const int chartB = m_model->GetDocumentData()->GetDesignationChart().last().FileID;
    const QString pages = m_dir.filePath(QStringLiteral("probes"));
    const QString exports = m_dir.filePath(QStringLiteral("exports"));
    QVERIFY(QDir(pages).removeRecursively() && QDir().mkpath(pages));
    QVERIFY(QDir(exports).removeRecursively() && QDir().mkpath(exports));
    QCOMPARE(m_model->OutputFileChartDataTiff(pages + QStringLiteral("/a.tiff"), probeA), 0);
    QCOMPARE(m_model->OutputFileChartDataTiff(pages + QStringLiteral("/b.tiff"), probeB), 0);
    const int patches = int(probeB.Sheets[0].PatchCount);
    FreeChart(probeA);
    FreeChart(probeB);
    tSetting& setting = m_model->GetSetting();
    setting.ErrorChart = errorChart;
    setting.AutoSave = true;
    setting.SavePath = exports;
    setting.OutputMethod = 1;
    QVERIFY(SelectLikeTheWindow(chartB));
    QVERIFY(ConnectSimulator(m_model));
    LayTogether({ pages + QStringLiteral("/b_001.tiff"), pages + QStringLiteral("/a_001.tiff"),
                  pages + QStringLiteral("/b_002.tiff") },
                { QStringLiteral("p1.tiff"), QStringLiteral("p2.tiff"), QStringLiteral("p3.tiff") });
    QVERIFY(QTest::qWaitFor([this, patches] { return m_patchesShown >= 2 * patches; }, 90000));
    QTRY_COMPARE_WITH_TIMEOUT(m_statuses.last(), int(CModel::VR8_STATUS_WAIT_SHEET), 20000);
    Drain();
    QCOMPARE(m_patchesShown, 2 * patches);
    QCOMPARE(m_errors, QList<int>{ MessageSheetOfAnotherChart });
    const QString text = m_model->ErrorMessageText(MessageSheetOfAnotherChart);
    QVERIFY2(text.contains(QStringLiteral("\"PROBE A\"")) && text.contains(QStringLiteral("\"Probe B\""))
                 && text.contains(QStringLiteral("1 of 1")),
             qPrintable(text));
    const QList<tChartDesigMeasureData> measures = m_model->GetDocumentData()->GetDesignationMeasure();
    QCOMPARE(measures.size(), 1);
    QCOMPARE(measures.first().ChartFileID, chartB);
    QCOMPARE(StoredSheets(measures.first().FileID, chartB),
             (QList<QPair<int, int>>{ { 1, patches }, { 2, patches } }));
    QCOMPARE(QDir(exports).entryList(QDir::Files).size(), 1);
    Q_UNUSED(chartA);
}

void TestVR8Tray::pageOfAChangedChartSaysSo()
{
    // A chart's page printed before the chart was renamed: its code names a chart the data list no longer
    // holds as printed.  With a chart selected the page is refused with a message that says so.
    tChartDefinitionDataSheets definition = ProgramChart(1, 1);
    definition.ChartName = QStringLiteral("Before");
    const QString pages = m_dir.filePath(QStringLiteral("renamed"));
    QVERIFY(QDir(pages).removeRecursively() && QDir().mkpath(pages));
    QCOMPARE(m_model->OutputFileChartDataTiff(pages + QStringLiteral("/chart.tiff"), definition), 0);
    definition.ChartName = QStringLiteral("After");
    QCOMPARE(m_model->GetDocumentData()->CreateDesignationChart(definition, false), 0);
    const int chartID = m_model->GetDocumentData()->GetDesignationChart().last().FileID;
    FreeChart(definition);
    QVERIFY(SelectLikeTheWindow(chartID));
    QVERIFY(ConnectSimulator(m_model));
    LayTogether({ pages + QStringLiteral("/chart_001.tiff") }, { QStringLiteral("p1.tiff") });
    QVERIFY(WaitForSheet(1, 60000));
    QTRY_COMPARE_WITH_TIMEOUT(m_statuses.last(), int(CModel::VR8_STATUS_WAIT_SHEET), 20000);
    Drain();
    QCOMPARE(m_errors, QList<int>{ MessageSheetChartNotListed });
    const QString text = m_model->ErrorMessageText(MessageSheetChartNotListed);
    QVERIFY2(text.contains(QStringLiteral("\"BEFORE\"")) && text.contains(QStringLiteral("1 of 1")), qPrintable(text));
    QCOMPARE(m_patchesShown, 0);
    QVERIFY(m_model->GetDocumentData()->GetDesignationMeasure().isEmpty());
}

void TestVR8Tray::pageWhoseCodeIsUnreadable_data()
{
    QTest::addColumn<int>("errorChart");     // Settings > Measurement Option: 1 continue, 0 pause
    QTest::addColumn<bool>("qr");            // the chart prints its QR code on its pages
    QTest::addColumn<QStringList>("order");  // the sheet numbers laid in; "x2": sheet 2 with its code blanked
    QTest::newRow("continue, an unreadable page first") << 1 << true << QStringList{ "x2", "1", "2" };
    QTest::newRow("continue, an unreadable page between") << 1 << true << QStringList{ "1", "x1", "2" };
    QTest::newRow("pause, an unreadable page between") << 0 << true << QStringList{ "1", "x2", "2" };
    QTest::newRow("continue, reverse order, an unreadable page between") << 1 << true << QStringList{ "2", "x1", "1" };
    QTest::newRow("a chart without QR codes: its sheets in order") << 1 << false << QStringList{ "1", "2" };
}

void TestVR8Tray::pageWhoseCodeIsUnreadable()
{
    // A page of a two-sheet QR chart whose code area is blank: its patches are found, but nothing says which
    // sheet it is.  It is refused with a message that its code could not be read and takes no sheet's place;
    // the run waits for its own sheets, ends with both and is exported once.  The pages of a chart that
    // prints no QR code are its sheets in the order they are laid in.
    QFETCH(int, errorChart);
    QFETCH(bool, qr);
    QFETCH(QStringList, order);
    tChartDefinitionDataSheets definition = ProgramChart(1, 2);
    definition.ChartName = QStringLiteral("Unread");
    definition.Barcode = qr ? 1 : 0;
    QCOMPARE(m_model->GetDocumentData()->CreateDesignationChart(definition, false), 0);
    const int chartID = m_model->GetDocumentData()->GetDesignationChart().last().FileID;
    const QString pages = m_dir.filePath(QStringLiteral("unread"));
    const QString exports = m_dir.filePath(QStringLiteral("exports"));
    QVERIFY(QDir(pages).removeRecursively() && QDir().mkpath(pages));
    QVERIFY(QDir(exports).removeRecursively() && QDir().mkpath(exports));
    QCOMPARE(m_model->OutputFileChartDataTiff(pages + QStringLiteral("/chart.tiff"), definition), 0);
    const int patches = int(definition.Sheets[0].PatchCount);
    // The code lies top left, above the patches (which begin 60 mm down): the band above 50 mm is blanked.
    const int band = int(50 / 25.4 * 300);
    FreeChart(definition);
    for (const QString& sheet : { QStringLiteral("1"), QStringLiteral("2") }) {
        QImage page(pages + QStringLiteral("/chart_00%1.tiff").arg(sheet));
        QVERIFY(!page.isNull() && page.height() > band);
        page = page.convertToFormat(QImage::Format_RGB888);
        QPainter painter(&page);
        painter.fillRect(0, 0, page.width(), band, Qt::white);
        painter.end();
        QVERIFY(page.save(pages + QStringLiteral("/unread_%1.png").arg(sheet)));
    }
    tSetting& setting = m_model->GetSetting();
    setting.ErrorChart = errorChart;
    setting.AutoSave = true;
    setting.SavePath = exports;
    setting.OutputMethod = 1;
    QVERIFY(SelectLikeTheWindow(chartID));
    QSignalSpy finished(m_model, &CModel::MeasurementFinished);
    QVERIFY(ConnectSimulator(m_model));
    QStringList files, names;
    for (int i = 0; i < order.size(); ++i) {
        const bool unread = order[i].startsWith(QLatin1Char('x'));
        files << (unread ? pages + QStringLiteral("/unread_%1.png").arg(order[i].mid(1))
                         : pages + QStringLiteral("/chart_00%1.tiff").arg(order[i]));
        names << QStringLiteral("p%1.%2").arg(i + 1).arg(unread ? "png" : "tiff");
    }
    LayTogether(files, names);
    QVERIFY(QTest::qWaitFor([this, patches] { return m_patchesShown >= 2 * patches; }, 90000));
    QTRY_VERIFY_WITH_TIMEOUT(QDir(m_tray).entryList(QDir::Files).isEmpty(), 60000);
    QTRY_COMPARE_WITH_TIMEOUT(m_statuses.last(), int(CModel::VR8_STATUS_WAIT_SHEET), 20000);
    Drain();
    QCOMPARE(m_patchesShown, 2 * patches);
    if (qr) {
        QCOMPARE(m_errors, QList<int>{ MessageSheetCodeUnread });
        const QString text = m_model->ErrorMessageText(MessageSheetCodeUnread);
        QVERIFY2(text.contains(QStringLiteral("\"Unread\"")), qPrintable(text));
    } else {
        QVERIFY2(m_errors.isEmpty(), qPrintable(QString::number(m_errors.value(0))));
    }
    // One measurement, both sheets in their places, measured whole; finished and exported once.
    const QList<tChartDesigMeasureData> measures = m_model->GetDocumentData()->GetDesignationMeasure();
    QCOMPARE(measures.size(), 1);
    QCOMPARE(measures.first().ChartFileID, chartID);
    QCOMPARE(StoredSheets(measures.first().FileID, chartID),
             (QList<QPair<int, int>>{ { 1, patches }, { 2, patches } }));
    QCOMPARE(finished.count(), 1);
    QCOMPARE(QDir(exports).entryList(QDir::Files).size(), 1);
}

QTEST_MAIN(TestVR8Tray)
#include "tst_vr8tray.moc"
