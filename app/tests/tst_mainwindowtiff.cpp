// "Save Tiff image data" in the data list's chart menu, offscreen: the refusals of QR charts with long
// names or too many sheets, the save dialog and its overwrite question, the pages written, and the
// message of a failed output.
#include <QAction>
#include <QFileDialog>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include <Magick++.h>

#include <cmath>

#include "CDocumentData.h"
#include "CLanguage.h"
#include "CModel.h"
#include "COutputImage.h"
#include "CVCMainWindow.h"
#include "MessageTables.h"
#include "MainWindowFixture.h"
#include "Paths.h"
#include "RecordHelpers.h"
#include "TiffTestChart.h"
#include "Units.h"
#include "VR8SDKSimulator.h"
#include "Vocabulary.h"
#include "ui_MainWindow.h"

namespace {

const QString NAME_TOO_LONG = QStringLiteral(
    "The chart name is too long. If you want save the TIFF image of the chart with QR code, please use at most 16 "
    "characters.");
const QString TOO_MANY_PAGES = QStringLiteral(
    "The chart is too many pages. If you want save the TIFF image of the chart with QR code, please be less than 100 "
    "pages.");
const QString CANNOT_CREATE = QStringLiteral("Tiff image cannot be created.");
const QString OFF_PAGE = QStringLiteral("A patch of the chart lies outside its page.\nTiff image cannot be created.");

// The smallest length in 0.01 mm that starts at page pixel `pixel` (300 ppi, truncated).
int LengthAtPixel(int pixel)
{
    return int(std::ceil(pixel * 2540.0 / 300.0));
}

} // namespace

class TestMainWindowTiff : public QObject, protected MainWindowFixture
{
    Q_OBJECT

public:
    // The program's name as the first argument, as it starts.
    TestMainWindowTiff() { m_arguments = QStringList{ QStringLiteral("Mervik") }; }

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void limits_data();
    void limits();
    void overwrite_data();
    void overwrite();
    void failedOutput();
    void offPage_data();
    void offPage();
    void overlappingAreas_data();
    void overlappingAreas();
    void barcodeOffPage_data();
    void barcodeOffPage();
    void barcodeOverPatches_data();
    void barcodeOverPatches();
    void renameOfAQrChart_data();
    void renameOfAQrChart();

private:
    // Stores the chart and makes its row the current one.
    bool StoreAndSelect(tChartDefinitionDataSheets& chart);
    // The save dialog: records the proposed name, chooses `fileName` the first two times, then cancels.
    void AnswerSaveDialog(const QString& fileName);
    QAction* SaveTiffAction() const;
    // A CMYK chart named `name` whose QR code was sized for the name "AB", 10 mm from the page's corner,
    // its first area level with the code and beginning `gap` pixels right of where the code's white
    // block for "AB" ends (negative: under the block).  Four more areas of one patch lengthen the QR
    // payload, so that a name of 16 characters takes the next code size.
    tChartDefinitionDataSheets MakeChartBesideCode(const QString& name, int gap) const;

    QTemporaryDir m_dir;
    QStringList m_proposed;
    QList<QPointer<QDialog>> m_seenDialogs;
};

void TestMainWindowTiff::initTestCase()
{
    COutputImage::InitializeImageMagick("tst_mainwindowtiff");
    InitApplication();
}

void TestMainWindowTiff::init()
{
    MainWindowOptions options;
    options.savePath = m_dir.path();
    // No connection attempt at start-up: on a busy machine its failure box
    // would come in the middle of a save.
    options.startupConnect = false;
    Start(options);
    m_proposed.clear();
    m_seenDialogs.clear();
}

void TestMainWindowTiff::cleanup()
{
    Stop();
    RemoveStoredFiles(m_dir.path());
}

bool TestMainWindowTiff::StoreAndSelect(tChartDefinitionDataSheets& chart)
{
    const bool stored = FuncSucceeded(m_model->GetDocumentData()->CreateDesignationChart(chart, true));
    FreeChart(chart);
    if (!stored)
        return false;
    QTreeWidget* tree = m_window->GetForm()->treeDesignation;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        if (tree->topLevelItem(i)->text(0) == m_model->GetDocumentData()->GetDesignationChart().last().Name) {
            tree->setCurrentItem(tree->topLevelItem(i));
            return m_model->GetSelectChartDefinition() != nullptr;
        }
    }
    return false;
}

void TestMainWindowTiff::AnswerSaveDialog(const QString& fileName)
{
    m_watcher->onDialog = [this, fileName](QDialog* dialog) {
        for (const QPointer<QDialog>& seen : m_seenDialogs)
            if (seen == dialog)
                return;
        m_seenDialogs << dialog;
        auto* files = qobject_cast<QFileDialog*>(dialog);
        if (!files) {
            dialog->reject();
            return;
        }
        m_proposed << QFileInfo(files->selectedFiles().value(0)).fileName();
        if (m_proposed.size() > 2) {
            files->reject();
            return;
        }
        AcceptFileDialog(files, m_dir.filePath(fileName));
    };
}

QAction* TestMainWindowTiff::SaveTiffAction() const
{
    for (QAction* action : m_window->findChildren<QAction*>())
        if (action->text() == QStringLiteral("Save Tiff image data"))
            return action;
    return nullptr;
}

void TestMainWindowTiff::limits_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<unsigned>("sheets");
    QTest::addColumn<int>("barcode");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("QR chart, name of 16 characters") << "ABCDEFGHIJKLMNOP" << 1u << 1 << QString();
    QTest::newRow("QR chart, name of 17 characters") << "ABCDEFGHIJKLMNOPQ" << 1u << 1 << NAME_TOO_LONG;
    QTest::newRow("QR chart of 101 sheets") << "MANY" << 101u << 1 << TOO_MANY_PAGES;
    QTest::newRow("no QR code, name of 17 characters") << "ABCDEFGHIJKLMNOPQ" << 1u << 0 << QString();
}

void TestMainWindowTiff::limits()
{
    QFETCH(QString, name);
    QFETCH(unsigned, sheets);
    QFETCH(int, barcode);
    QFETCH(QString, refusal);
    tChartDefinitionDataSheets chart = MakeTiffChart(21000, 29700, 2, 2, 3, sheets, barcode, 0, name);
    QVERIFY(StoreAndSelect(chart));
    AnswerSaveDialog(QStringLiteral("page.tiff"));
    QAction* action = SaveTiffAction();
    QVERIFY(action);
    QVERIFY(action->isEnabled());
    action->trigger();
    if (!refusal.isEmpty()) {
        QCOMPARE(m_watcher->boxes, QStringList { refusal });
        QVERIFY(m_proposed.isEmpty());
        QVERIFY(QDir(m_dir.path()).entryList(QDir::Files).isEmpty());
        return;
    }
    QCOMPARE(m_watcher->boxes, QStringList());
    QCOMPARE(m_proposed, QStringList { name + QStringLiteral(".tiff") });
    const TiffPage page = ReadTiffPage(m_dir.filePath(QStringLiteral("page_001.tiff")));
    QVERIFY(page.Read);
    QCOMPARE(int(page.Width), 2480);
    QCOMPARE(int(page.Samples), 4);
    QCOMPARE(m_model->GetSavePath(), QFileInfo(m_dir.path()).absoluteFilePath());
}

void TestMainWindowTiff::overwrite_data()
{
    // The files lying in the folder before the save of a chart of `sheets` pages as page.tiff.
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<unsigned>("sheets");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QStringList>("named");
    QTest::newRow("overwrite") << QStringList { "page_001.tiff" } << 1u << true << QStringList { "page_001.tiff" };
    QTest::newRow("choose again, then cancel")
        << QStringList { "page_001.tiff" } << 1u << false << QStringList { "page_001.tiff" };
    QTest::newRow("two of three pages there")
        << QStringList { "page_001.tiff", "page_003.tiff" } << 3u << true
        << QStringList { "page_001.tiff", "page_003.tiff" };
    // Files that only begin like the pages are not replaced, so nothing is asked.
    QTest::newRow("other files beginning alike")
        << QStringList { "page_extra.tiff", "pages_001.tiff", "page_002.tiff" } << 1u << true << QStringList();
}

void TestMainWindowTiff::overwrite()
{
    QFETCH(QStringList, existing);
    QFETCH(unsigned, sheets);
    QFETCH(bool, yes);
    QFETCH(QStringList, named);
    for (const QString& name : existing) {
        QFile old(m_dir.filePath(name));
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
    }
    tChartDefinitionDataSheets chart = MakeTiffChart(21000, 29700, 1, 2, 3, sheets, 1);
    QVERIFY(StoreAndSelect(chart));
    AnswerSaveDialog(QStringLiteral("page.tiff"));
    m_watcher->answer = yes ? QMessageBox::Yes : QMessageBox::No;
    m_window->actionSaveImageDesignationTriggered();
    // The question names the page files that would be replaced, not the name typed.
    const QString question = GetErrorData(MessageTiffPagesExist).message.arg(named.join(QLatin1Char('\n')));
    if (named.isEmpty())
        QCOMPARE(m_watcher->boxes, QStringList());
    if (yes) {
        if (!named.isEmpty())
            QCOMPARE(m_watcher->boxes, QStringList { question });
        QCOMPARE(m_proposed.size(), 1);
        for (unsigned i = 0; i < sheets; ++i)
            QVERIFY(ReadTiffPage(m_dir.filePath(QStringLiteral("page_%1.tiff").arg(i + 1, 3, 10, QLatin1Char('0'))))
                        .Read);
    } else {
        // Each No shows the dialog again with the same proposal; the third time it is cancelled.
        QCOMPARE(m_watcher->boxes, QStringList({ question, question }));
        QCOMPARE(m_proposed, QStringList({ "TIFFTEST.tiff", "TIFFTEST.tiff", "TIFFTEST.tiff" }));
    }
    // Every file that was not a page of this chart is as it was; so is every page after a No.
    for (const QString& name : existing) {
        if (yes && named.contains(name))
            continue;
        QFile old(m_dir.filePath(name));
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("old"));
    }
}

void TestMainWindowTiff::failedOutput()
{
    // The QR image of the chart's only sheet cannot be made.
    tChartDefinitionDataSheets chart = MakeTiffChart(21000, 29700, 2, 2, 3, 1, 1);
    QVERIFY(StoreAndSelect(chart));
    AnswerSaveDialog(QStringLiteral("page.tiff"));
    QCOMPARE(VR8Sim_FailCall("VR8_CreateBarcodeImage", 2001, 1), 0);
    m_window->actionSaveImageDesignationTriggered();
    QCOMPARE(m_watcher->boxes, QStringList { CANNOT_CREATE });
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("page_001.tiff"))));
}

void TestMainWindowTiff::offPage_data()
{
    // The chart's 2 x 3 area (6 mm patches on an 8 mm step, 22 x 14 mm) moved to (left, top) on A4.
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("top");
    QTest::addColumn<QStringList>("boxes");
    const QString outOfRange = QStringLiteral("A patch exists out of a print range.\nDo want to save image data?");
    QTest::newRow("patches over the bottom edge") << 2000 << 29700 - 1400 + 1 << QStringList { OFF_PAGE };
    QTest::newRow("patches over the right edge") << 21000 - 2200 + 1 << 6000 << QStringList { OFF_PAGE };
    // Ending exactly at the bottom edge lies on the page, though outside the print range.
    QTest::newRow("patches at the bottom edge") << 2000 << 29700 - 1400 << QStringList { outOfRange };
}

void TestMainWindowTiff::offPage()
{
    // Patches off the page could not be printed: refused before the print-range question and the save dialog,
    // and nothing is written.
    QFETCH(int, left);
    QFETCH(int, top);
    QFETCH(QStringList, boxes);
    tChartDefinitionDataSheets chart = MakeTiffChart(21000, 29700, 2, 2, 3, 1, 0);
    chart.Sheets[0].AreaCoordinate[0].LeftTopX = left;
    chart.Sheets[0].AreaCoordinate[0].LeftTopY = top;
    QVERIFY(StoreAndSelect(chart));
    AnswerSaveDialog(QStringLiteral("page.tiff"));
    m_watcher->answer = QMessageBox::Yes;
    m_window->actionSaveImageDesignationTriggered();
    QCOMPARE(m_watcher->boxes, boxes);
    const bool refused = boxes == QStringList { OFF_PAGE };
    QCOMPARE(m_proposed.size(), refused ? 0 : 1);
    if (refused)
        QVERIFY(QDir(m_dir.path()).entryList({ QStringLiteral("*.tiff") }, QDir::Files).isEmpty());
    else
        QVERIFY(ReadTiffPage(m_dir.filePath(QStringLiteral("page_001.tiff"))).Read);
}

void TestMainWindowTiff::overlappingAreas_data()
{
    // Two 2 x 3 areas (6 mm patches on an 8 mm step, 22 x 14 mm), the second `shift` right of the first.
    QTest::addColumn<int>("shift");
    QTest::addColumn<bool>("refused");
    QTest::newRow("second area on the first") << 0 << true;
    QTest::newRow("second area over the first's last column") << 1600 << true;
    QTest::newRow("second area touching the first") << 2200 << false;
}

void TestMainWindowTiff::overlappingAreas()
{
    // Patches of two areas printed over each other could not be measured: refused before the save
    // dialog, naming the areas, and nothing is written.
    QFETCH(int, shift);
    QFETCH(bool, refused);
    tChartDefinitionDataSheets chart = MakeTiffChart(21000, 29700, 1, 2, 3, 1, 0, 12);
    tChartDefinitionData& sheet = chart.Sheets[0];
    sheet.AreaCount = 2;
    sheet.AreaLayout[0] = { 2, 3, 6 };
    sheet.AreaLayout[1] = { 2, 3, 6 };
    sheet.AreaCoordinate[1] = sheet.AreaCoordinate[0];
    sheet.AreaCoordinate[1].LeftTopX += shift;
    for (int i = 0; i < 12; ++i) {
        sheet.PatchColors[i].Area = i / 6;
        sheet.PatchColors[i].Row = (i % 6) / 3;
        sheet.PatchColors[i].Column = i % 3;
    }
    QVERIFY(StoreAndSelect(chart));
    AnswerSaveDialog(QStringLiteral("page.tiff"));
    m_watcher->answer = QMessageBox::Yes;
    m_window->actionSaveImageDesignationTriggered();
    if (refused) {
        QCOMPARE(m_watcher->boxes, QStringList { GetErrorData(MessageTiffAreasOverlap).message.arg(1).arg(2).arg(1) });
        QCOMPARE(m_proposed.size(), 0);
        QVERIFY(QDir(m_dir.path()).entryList({ QStringLiteral("*.tiff") }, QDir::Files).isEmpty());
    } else {
        QVERIFY2(m_watcher->boxes.isEmpty(), qPrintable(m_watcher->boxes.join(QLatin1Char('|'))));
        QVERIFY(ReadTiffPage(m_dir.filePath(QStringLiteral("page_001.tiff"))).Read);
    }
}

void TestMainWindowTiff::barcodeOffPage_data()
{
    // The QR block of the chart's only sheet placed to end `beyond` pixels past the right edge (0: at it).
    QTest::addColumn<int>("beyond");
    QTest::newRow("QR block at the right edge") << 0;
    QTest::newRow("QR block one pixel over the right edge") << 1;
    QTest::newRow("QR block half over the right edge") << 230;
}

void TestMainWindowTiff::barcodeOffPage()
{
    // A QR code that would be cut at the page's edge is refused with its own message before the save
    // dialog, and nothing is written; one that ends at the edge prints whole.
    QFETCH(int, beyond);
    tChartDefinitionDataSheets chart = MakeTiffChart(21000, 29700, 2, 2, 3, 1, 1);
    int side = 0;
    {
        Magick::Image block;
        COutputImage output(m_model);
        QCOMPARE(output.CreateBarcodeImage(block, chart, 0, 8), FuncRetCode(0));
        side = int(block.columns());
    }
    QVERIFY(side > 300);
    chart.Sheets[0].BarcodeCoordinate.LeftTopX = LengthAtPixel(2480 - side + beyond);
    QVERIFY(StoreAndSelect(chart));
    AnswerSaveDialog(QStringLiteral("page.tiff"));
    m_window->actionSaveImageDesignationTriggered();
    if (beyond > 0) {
        QCOMPARE(m_watcher->boxes, QStringList { GetErrorData(MessageBarcodeOffPage).message });
        QVERIFY(m_proposed.isEmpty());
        QVERIFY(QDir(m_dir.path()).entryList({ QStringLiteral("*.tiff") }, QDir::Files).isEmpty());
        return;
    }
    QCOMPARE(m_watcher->boxes, QStringList());
    QCOMPARE(m_proposed.size(), 1);
    QVERIFY(ReadTiffPage(m_dir.filePath(QStringLiteral("page_001.tiff"))).Read);
}

tChartDefinitionDataSheets TestMainWindowTiff::MakeChartBesideCode(const QString& name, int gap) const
{
    tChartDefinitionDataSheets chart = MakeTiffChart(21000, 29700, 2, 2, 3, 1, 1, 0, QStringLiteral("AB"));
    AddSinglePatchAreas(chart, 4);
    const int code = m_model->GetBarcodeSize(CreateBarcodeData(chart, 0));
    chart.ChartName = name;
    auto& qr = chart.Sheets[0].BarcodeCoordinate;
    qr.Width = qr.Height = ConvertUnitDataFromPixel(0, code, 300);
    // The block: the code with 90 pixels of white on each side (10 mm less the code's quiet zone).
    chart.Sheets[0].AreaCoordinate[0].LeftTopX = LengthAtPixel(118 + code + 2 * 90 + gap);
    chart.Sheets[0].AreaCoordinate[0].LeftTopY = 2000;
    return chart;
}

void TestMainWindowTiff::barcodeOverPatches_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("gap");
    QTest::addColumn<bool>("refused");
    QTest::newRow("patches where the block ends") << "AB" << 0 << false;
    QTest::newRow("block one pixel over the patches") << "AB" << -1 << true;
    // A chart stored with its code placed for a short name and named longer since: its code prints
    // one size larger, over the patches that began where the smaller block ended.
    QTest::newRow("name grown since the code was placed") << "ABCDEFGHIJKLMNOP" << 0 << true;
}

void TestMainWindowTiff::barcodeOverPatches()
{
    // A QR code whose white block would cover a patch is refused with its own message before the save
    // dialog, and nothing is written; patches beside the block print in their colours.
    QFETCH(QString, name);
    QFETCH(int, gap);
    QFETCH(bool, refused);
    tChartDefinitionDataSheets chart = MakeChartBesideCode(name, gap);
    std::vector<float> tints(chart.Sheets[0].PatchColors[0].ColorValue, chart.Sheets[0].PatchColors[0].ColorValue + 4);
    const auto place = chart.Sheets[0].AreaCoordinate[0];
    QVERIFY(StoreAndSelect(chart));
    AnswerSaveDialog(QStringLiteral("page.tiff"));
    m_window->actionSaveImageDesignationTriggered();
    if (refused) {
        QCOMPARE(m_watcher->boxes, QStringList { GetErrorData(MessageBarcodeOverPatch).message });
        QVERIFY(m_proposed.isEmpty());
        QVERIFY(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
        return;
    }
    QCOMPARE(m_watcher->boxes, QStringList());
    const TiffPage page = ReadTiffPage(m_dir.filePath(QStringLiteral("page_001.tiff")));
    QVERIFY(page.Read);
    // The first patch, read back along its left edge, keeps its colour.
    const double full = page.Bits == 16 ? 65535.0 : 255.0;
    std::vector<unsigned> colour;
    for (float tint : tints)
        colour.push_back(unsigned(std::trunc(tint / 100.0 * full)));
    const int left = COutputImage::GetPatchLeft(place, 0);
    for (int y = COutputImage::GetPatchTop(place, 0); y < COutputImage::GetPatchBottom(place, 0); ++y)
        QCOMPARE(page.At(left, y), colour);
}

void TestMainWindowTiff::renameOfAQrChart_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("gap");
    QTest::addColumn<int>("message");  // 0: the reprint question, and the chart is renamed
    QTest::addColumn<QString>("other"); // the name of another stored chart, or none
    QTest::addColumn<QString>("renamed"); // the name stored when renamed
    QTest::newRow("16 characters, patches clear of the larger code")
        << "ABCDEFGHIJKLMNOP" << 400 << 0 << QString() << "ABCDEFGHIJKLMNOP";
    QTest::newRow("17 characters") << "ABCDEFGHIJKLMNOPQ" << 400 << int(MessageBarcodeNameTooLong) << QString()
                                   << QString();
    QTest::newRow("16 characters, the larger code over the patches")
        << "ABCDEFGHIJKLMNOP" << 0 << int(MessageBarcodeNameOverPatch) << QString() << QString();
    // A code over the patches already is left to the designer and the TIFF save.
    QTest::newRow("code over the patches already") << "ABCD" << -1 << 0 << QString() << "ABCD";
    // The checks apply to the name stored: another chart's name takes "-1".
    QTest::newRow("another chart's 16-character name")
        << "ABCDEFGHIJKLMNOP" << 400 << int(MessageChartNameTakenTooLong) << "abcdefghijklmnop" << QString();
    QTest::newRow("another chart's 14-character name")
        << "ABCDEFGHIJKLMN" << 400 << 0 << "ABCDEFGHIJKLMN" << "ABCDEFGHIJKLMN-1";
}

void TestMainWindowTiff::renameOfAQrChart()
{
    // Edit Name on a chart with QR code says at once when its pages could not be printed with the new
    // name: too long for the code, or a code grown over patches; the row keeps the stored name.
    QFETCH(QString, name);
    QFETCH(int, gap);
    QFETCH(int, message);
    QFETCH(QString, other);
    QFETCH(QString, renamed);
    if (!other.isEmpty()) {
        tChartDefinitionDataSheets first = MakeChartBesideCode(other, 400);
        QVERIFY(FuncSucceeded(m_model->GetDocumentData()->CreateDesignationChart(first, true)));
        FreeChart(first);
    }
    tChartDefinitionDataSheets chart = MakeChartBesideCode(QStringLiteral("AB"), gap);
    QVERIFY(StoreAndSelect(chart));
    QTreeWidgetItem* row = m_window->GetForm()->treeDesignation->currentItem();
    m_watcher->answer = QMessageBox::Yes;
    row->setText(0, name);
    const QString stored = m_model->GetDocumentData()->GetDesignationChart().last().Name;
    if (message == 0) {
        QVERIFY(!m_watcher->boxes.isEmpty());
        QVERIFY(m_watcher->boxes.first().startsWith(QStringLiteral("If the job name is changed")));
        QCOMPARE(stored, renamed);
        QTRY_COMPARE(row->text(0), renamed);
        // A name told apart from another chart's is told.
        if (renamed != name)
            QTRY_COMPARE(m_watcher->boxes.mid(1),
                         QStringList { GetErrorData(MessageChartNameTaken).message.arg(renamed) });
        else
            QCOMPARE(m_watcher->boxes.size(), 1);
        return;
    }
    const QString text = message == MessageChartNameTakenTooLong
        ? GetErrorData(message).message.arg(name, name + QStringLiteral("-1"), QStringLiteral("16"))
        : GetErrorData(message).message;
    QCOMPARE(m_watcher->boxes, QStringList { text });
    QCOMPARE(stored, QStringLiteral("AB"));
    QCOMPARE(row->text(0), QStringLiteral("AB"));
}

QTEST_MAIN(TestMainWindowTiff)
#include "tst_mainwindowtiff.moc"
