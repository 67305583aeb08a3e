// The chart designer opening stored charts and saving them: a chart it cannot
// hold as it is stored is refused naming the reason, Save with nothing changed
// writes nothing, a new area keeps clear of the others and of the QR code,
// overlapping areas are not saved, the QR code stays on its page as it grows,
// and Save As checks the copy's name as Edit Name checks a name.
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

#include <cmath>

#include "CLanguage.h"
#include "CModel.h"
#include "CreateChartFixture.h"
#include "MessageTables.h"
#include "common/Units.h"
#include "ui_CreateChartDialog.h"

namespace {

// A length (0.01 mm) in pixels of the printed page, as the TIFF pages are drawn.
qint64 Pixels(qint64 mm100)
{
    return qint64(std::trunc(300.0 * double(mm100) / 25.4 / 100.0));
}

// The least length (0.01 mm) that is `pixels` pixels on the printed page.
int LengthOfPixels(qint64 pixels)
{
    int length = int((pixels * 2540) / 300);
    while (Pixels(length) < pixels)
        ++length;
    while (length > 0 && Pixels(length - 1) >= pixels)
        --length;
    return length;
}

QRect Extent(const Designer::tChartData::tPatchArea& area)
{
    return QRect(area.LeftTopX, area.LeftTopY, area.PatchWidth + (area.Columns - 1) * area.PatchWidthGap,
                 area.PatchHeight + (area.Rows - 1) * area.PatchHeightGap);
}

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestDesignerSave : public QObject, protected CreateChartFixture
{
    Q_OBJECT

private slots:
    void initTestCase() { InitCase(); }
    void init() { SetUp(); }
    void cleanup() { TearDown(); }

    void refusalNamesItsCause_data();
    void refusalNamesItsCause();
    void saveWithNothingChangedWritesNothing_data();
    void saveWithNothingChangedWritesNothing();
    void newAreaKeepsClearOfAreasAndCode_data();
    void newAreaKeepsClearOfAreasAndCode();
    void newAreaWithoutRoomIsRefused();
    void overlappingAreasAreNotSaved_data();
    void overlappingAreasAreNotSaved();
    void codeInTheCornerStaysOnThePage();
    void saveAsChecksTheCopysName();

private:
    // Stores `chart`, selects it in the model and reads it back for the designer.
    int Store(tChartDefinitionDataSheets& chart);
    // A chart whose area 0 lies at (x0, y0) and area 1 at (x1, y1), each 2 x 2 patches of 6 mm, 7 mm apart.
    static tChartDefinitionDataSheets TwoAreas(int x0, int y0, int x1, int y1);
};

int TestDesignerSave::Store(tChartDefinitionDataSheets& chart)
{
    if (m_model->CreateDesignationChart(chart) != 0)
        return 0;
    FreeChart(chart);
    const int fileID = m_model->GetDesignationChart().last().FileID;
    if (m_model->SetSelectFileID(DataTypeDesignationChart, fileID, 0) != 0
        || m_model->ReadDesignationChart(chart, fileID) != 0)
        return 0;
    return fileID;
}

tChartDefinitionDataSheets TestDesignerSave::TwoAreas(int x0, int y0, int x1, int y1)
{
    tChartDefinitionDataSheets chart = MakeChart(QStringLiteral("Two"), 1, 2, 2);
    tChartDefinitionData& sheet = chart.Sheets[0];
    delete[] sheet.PatchColors;
    sheet.AreaCount = 2;
    sheet.AreaLayout[1] = sheet.AreaLayout[0];
    sheet.AreaCoordinate[0].LeftTopX = x0;
    sheet.AreaCoordinate[0].LeftTopY = y0;
    sheet.AreaCoordinate[1] = sheet.AreaCoordinate[0];
    sheet.AreaCoordinate[1].LeftTopX = x1;
    sheet.AreaCoordinate[1].LeftTopY = y1;
    sheet.PatchCount = 8;
    sheet.PatchColors = new tChartDefinitionData::PatchColor[8]();
    for (int i = 0; i < 8; ++i) {
        auto& patch = sheet.PatchColors[i];
        patch.ID = i + 1;
        patch.Area = i / 4;
        patch.Row = (i % 4) / 2;
        patch.Column = i % 2;
        patch.ColorSpace = ColorSpaceRGB;
        patch.ColorValue[0] = float(20 * i);
    }
    chart.ChartPatchCount = 8;
    return chart;
}

// --- opening ---------------------------------------------------------------------

void TestDesignerSave::refusalNamesItsCause_data()
{
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("firstID");
    QTest::addColumn<int>("defect");
    QTest::addColumn<int>("message");   // 0: the chart is taken
    QTest::addColumn<QStringList>("args");
    QTest::newRow("IDs 20001-20100") << 1 << 10 << 10 << 20001 << 0 << int(MessageDesignerIdOutOfRange)
                                     << QStringList { "20001", "9999" };
    QTest::newRow("IDs 9950-10049") << 1 << 10 << 10 << 9950 << 0 << int(MessageDesignerIdOutOfRange)
                                    << QStringList { "10000", "9999" };
    QTest::newRow("ID 0") << 1 << 2 << 2 << 0 << 0 << int(MessageDesignerIdOutOfRange) << QStringList { "0", "9999" };
    QTest::newRow("IDs up to 9999") << 1 << 10 << 10 << 9900 << 0 << 0 << QStringList {};
    QTest::newRow("20 pages, 32340 patches") << 20 << 33 << 49 << 1 << 0 << int(MessageDesignerTooManyPatches)
                                             << QStringList { "32340", "9999" };
    QTest::newRow("10000 patches") << 1 << 200 << 50 << 1 << 0 << int(MessageDesignerTooManyPatches)
                                   << QStringList { "10000", "9999" };
    QTest::newRow("9999 patches") << 9 << 101 << 11 << 1 << 0 << 0 << QStringList {};
    QTest::newRow("101 pages") << 101 << 1 << 1 << 1 << 0 << int(MessageDesignerTooManyPages)
                               << QStringList { "101", "100" };
    QTest::newRow("51 areas") << 1 << 1 << 1 << 1 << 1 << int(MessageDesignerTooManyAreas)
                              << QStringList { "1", "51", "50" };
    QTest::newRow("245 rows") << 1 << 2 << 2 << 1 << 2 << int(MessageDesignerGridTooLarge)
                              << QStringList { "1", "1", "245", "2", "244", "53" };
    QTest::newRow("page wider than the designer takes") << 1 << 2 << 2 << 1 << 3
                                                        << int(MessageDesignerPageTooLarge) << QStringList {};
}

void TestDesignerSave::refusalNamesItsCause()
{
    QFETCH(int, pages);
    QFETCH(int, rows);
    QFETCH(int, columns);
    QFETCH(int, firstID);
    QFETCH(int, defect);
    QFETCH(int, message);
    QFETCH(QStringList, args);
    tChartDefinitionDataSheets chart = MakeChart(QStringLiteral("Stored"), pages, rows, columns, firstID);
    if (defect == 1)
        chart.Sheets[0].AreaCount = 51;
    else if (defect == 2)
        chart.Sheets[0].AreaLayout[0].RowCount = 245;
    else if (defect == 3)
        chart.Sheets[0].Width = m_model->GetPageSizeWidthMax(8) + 1;
    Designer dialog(m_model, Designer::SaveModeModify, nullptr);
    const bool taken = dialog.SetChartDefinitionData(chart);
    FreeChart(chart);
    QCOMPARE(taken, message == 0);
    QCOMPARE(int(dialog.GetRefusal()), message);
    if (message == MessageDesignerPageTooLarge) {
        QCOMPARE(dialog.GetRefusalArgs().value(0), QStringLiteral("1"));
    } else if (message != 0) {
        QCOMPARE(dialog.GetRefusalArgs(), args);
    }
    if (message != 0) {
        QVERIFY(dialog.GetPages(Designer::ListOriginal).isEmpty());
        return;
    }
    // Taken: every patch keeps its stored ID and colour.
    const auto& area = dialog.GetPages(Designer::ListOriginal)[0].PatchArea[0];
    QCOMPARE(area.Patch[0].ID, firstID);
    QCOMPARE(area.Patch[3].Color[0], 30.0f);
}

void TestDesignerSave::saveWithNothingChangedWritesNothing_data()
{
    QTest::addColumn<int>("shortRow");   // patches missing from the last row
    QTest::addColumn<bool>("barcode");
    QTest::newRow("full areas") << 0 << false;
    QTest::newRow("a short last row") << 2 << false;
    QTest::newRow("with QR code") << 0 << true;
}

void TestDesignerSave::saveWithNothingChangedWritesNothing()
{
    QFETCH(int, shortRow);
    QFETCH(bool, barcode);
    tChartDefinitionDataSheets chart = MakeChart(QStringLiteral("Kept"), 1, 10, 10, 1001);
    chart.Sheets[0].PatchCount -= unsigned(shortRow);
    chart.Sheets[0].AreaLayout[0].PatchCount -= shortRow;
    chart.ChartPatchCount -= unsigned(shortRow);
    if (barcode) {
        chart.Barcode = 1;
        chart.Sheets[0].BarcodeCoordinate = { 12000, 400, 2000, 2000 };
    }
    const int fileID = Store(chart);
    QVERIFY(fileID > 0);
    const QString path = m_model->GetDocumentFilePath(DataTypeDesignationChart, fileID, 0);
    const QByteArray before = FileBytes(path);
    QVERIFY(!before.isEmpty());
    auto dialog = Open(Designer::SaveModeModify, &chart);
    FreeChart(chart);
    QVERIFY(dialog);
    QVERIFY(dialog->GetForm()->pushSave->isEnabled());
    dialog->GetForm()->pushSave->click();
    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog->result(), 2);
    QVERIFY(m_errors.isEmpty());
    QVERIFY(FileBytes(path) == before);
}

// --- a new area ------------------------------------------------------------------

void TestDesignerSave::newAreaKeepsClearOfAreasAndCode_data()
{
    QTest::addColumn<bool>("barcode");
    QTest::addColumn<int>("added");
    QTest::newRow("second area") << false << 2;
    QTest::newRow("twenty areas") << false << 20;
    QTest::newRow("second area with QR code") << true << 2;
}

void TestDesignerSave::newAreaKeepsClearOfAreasAndCode()
{
    QFETCH(bool, barcode);
    QFETCH(int, added);
    auto dialog = Open();
    AddArea(*dialog);
    if (barcode)
        Choose(*dialog, KeyBarcode, QStringLiteral("Exist"));
    for (int i = 1; i < added; ++i)
        AddArea(*dialog);
    const auto& page = dialog->GetPages(Designer::ListOriginal)[0];
    QCOMPARE(page.AreaCount, added);
    const auto& second = page.PatchArea[1];
    if (!barcode) {
        // Beside the first: on its row, to its right.
        QCOMPARE(second.LeftTopY, page.PatchArea[0].LeftTopY);
        QVERIFY(second.LeftTopX >= page.PatchArea[0].LeftTopX + page.PatchArea[0].PatchWidth);
    }
    for (int a = 0; a < added; ++a) {
        const QRect extent = Extent(page.PatchArea[a]);
        QVERIFY(extent.right() < page.Width - 400 && extent.bottom() < page.Height - 3300);
        for (int b = (barcode ? 1 : 0); b < a; ++b)
            QVERIFY2(!extent.intersects(Extent(page.PatchArea[b])), qPrintable(QStringLiteral("%1 %2").arg(a).arg(b)));
    }
    // The first area lay where the code went; the others keep clear of it.
    if (barcode) {
        const int margin = ConvertUnitDataFromPixel(0, m_model->GetBarcodeImageMargin(), 300);
        const auto& qr = page.BarcodeCoordinate;
        const QRect block(qr.LeftTopX, qr.LeftTopY, qr.Width + 2 * (1000 - margin), qr.Height + 2 * (1000 - margin));
        QVERIFY(!block.intersects(Extent(second)));
    }
    // Saved as it is: no two areas overlap.
    dialog->GetForm()->okButton->click();
    QVERIFY(!m_errors.contains(MessageDesignerAreasOverlap));
}

void TestDesignerSave::newAreaWithoutRoomIsRefused()
{
    // A page the size of its print range and one patch: no room for a second area.
    tChartDefinitionDataSheets chart = MakeChart(QStringLiteral("Full"), 1, 1, 1);
    chart.Sheets[0].Width = 400 + 600 + 400 + 500;
    chart.Sheets[0].Height = 3300 + 600 + 500;
    chart.Sheets[0].AreaCoordinate[0].LeftTopX = 400;
    chart.Sheets[0].AreaCoordinate[0].LeftTopY = 0;
    auto dialog = Open(Designer::SaveModeModify, &chart);
    FreeChart(chart);
    AddArea(*dialog);
    QCOMPARE(m_errors, QList<int> { MessageDesignerNoRoomForArea });
    const auto& page = dialog->GetPages(Designer::ListOriginal)[0];
    QCOMPARE(page.AreaCount, 1);
    QCOMPARE(page.PatchArea[1].PatchCount, 0);
    QCOMPARE(dialog->GetNextID(), 2);
}

// --- saving ----------------------------------------------------------------------

void TestDesignerSave::overlappingAreasAreNotSaved_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("x1");
    QTest::addColumn<bool>("refused");
    // Area 0 spans 2000..3300 (two 6 mm patches 7 mm apart).
    QTest::newRow("Save As, overlapping") << int(Designer::SaveModeNew) << 3000 << true;
    QTest::newRow("Save, overlapping") << int(Designer::SaveModeOverwrite) << 2000 << true;
    QTest::newRow("Save, touching") << int(Designer::SaveModeOverwrite) << 3300 << false;
}

void TestDesignerSave::overlappingAreasAreNotSaved()
{
    QFETCH(int, mode);
    QFETCH(int, x1);
    QFETCH(bool, refused);
    tChartDefinitionDataSheets chart = TwoAreas(2000, 3000, x1 + 100, 3000);
    const int fileID = Store(chart);
    QVERIFY(fileID > 0);
    const QString path = m_model->GetDocumentFilePath(DataTypeDesignationChart, fileID, 0);
    const QByteArray before = FileBytes(path);
    const int stored = m_model->GetDesignationChart().size();
    auto dialog = Open(Designer::SaveMode(mode), &chart);
    FreeChart(chart);
    // Moved onto (or beside) area 0 on the canvas: a change to save.
    dialog->AreaMoved(1, QSize(-100, 0));
    QCOMPARE(dialog->GetPages(Designer::ListOriginal)[0].PatchArea[1].LeftTopX, x1);
    QPushButton* save = mode == Designer::SaveModeNew ? dialog->GetForm()->okButton : dialog->GetForm()->pushSave;
    QVERIFY(save->isEnabled());
    save->click();
    if (!refused) {
        QVERIFY(m_errors.isEmpty());
        QVERIFY(!dialog->isVisible());
        return;
    }
    QCOMPARE(m_errors, QList<int> { MessageDesignerAreasOverlap });
    QCOMPARE(m_model->ErrorMessageText(MessageDesignerAreasOverlap),
             GetErrorData(MessageDesignerAreasOverlap).message.arg(1).arg(2).arg(1));
    QVERIFY(dialog->isVisible());
    QCOMPARE(m_model->GetDesignationChart().size(), stored);
    QVERIFY(FileBytes(path) == before);
}

void TestDesignerSave::codeInTheCornerStaysOnThePage()
{
    // The code's printed block placed in the page's bottom-right corner prints whole: saving asks
    // nothing.  Areas added make the code carry more, and it grows; it keeps that corner.
    tChartDefinitionDataSheets chart = MakeChart(QStringLiteral("Corner"), 1, 1, 1);
    chart.Barcode = 1;
    chart.Sheets[0].BarcodeCoordinate = { 400, 0, 0, 0 };
    auto dialog = Open(Designer::SaveModeModify, &chart);
    FreeChart(chart);
    const auto& page = dialog->GetPages(Designer::ListOriginal)[0];
    const auto& qr = page.BarcodeCoordinate;
    const qint64 block = dialog->BarcodeBlockPixels(0);
    QVERIFY(block > 0);
    dialog->BarcodeMoved(QSize(LengthOfPixels(Pixels(page.Width) - block) - qr.LeftTopX,
                               LengthOfPixels(Pixels(page.Height) - block) - qr.LeftTopY));
    QCOMPARE(Pixels(qr.LeftTopX) + block, Pixels(page.Width));
    QCOMPARE(Pixels(qr.LeftTopY) + block, Pixels(page.Height));
    QVERIFY(dialog->IsRangeBarcode());

    const int sideBefore = qr.Width;
    for (int i = 0; i < 20 && qr.Width == sideBefore; ++i)
        AddArea(*dialog);
    QVERIFY2(qr.Width > sideBefore, "the code never grew");
    const qint64 grown = dialog->BarcodeBlockPixels(0);
    QVERIFY(grown > block);
    // Whole on the page, against the same corner (within a pixel).
    QVERIFY(dialog->IsRangeBarcode());
    QVERIFY(Pixels(page.Width) - (Pixels(qr.LeftTopX) + grown) <= 1);
    QVERIFY(Pixels(page.Height) - (Pixels(qr.LeftTopY) + grown) <= 1);

    // Saving asks nothing about the print range.
    m_watcher->answer = QMessageBox::No;
    dialog->GetForm()->pushSave->click();
    QVERIFY2(!m_watcher->boxes.contains(
                 QStringLiteral("QR Code exists out of a print range.\nDo want to save chart definition data?")),
             qPrintable(m_watcher->boxes.join(QLatin1Char('|'))));
}

void TestDesignerSave::saveAsChecksTheCopysName()
{
    // A QR chart whose short name gives a small code, with an area just right of the code's white block:
    // the copy's name, "Chart" and five digits, needs a larger code whose block reaches over the area.
    // Edit Name refuses that name; so does Save As, and the store keeps what it had.
    tChartDefinitionDataSheets chart = MakeChart(QStringLiteral("A"), 1, 2, 2);
    chart.Barcode = 1;
    chart.Sheets[0].BarcodeCoordinate = { 400, 0, 0, 0 };
    const int small = m_model->GetBarcodeSize(CreateBarcodeData(chart, 0));
    chart.ChartName = m_model->GetNextDesignationChartName();
    const int large = m_model->GetBarcodeSize(CreateBarcodeData(chart, 0));
    chart.ChartName = QStringLiteral("A");
    if (large <= small)
        QSKIP("the copy's name needs no larger code than the chart's");
    const int margin = ConvertUnitDataFromPixel(0, m_model->GetBarcodeImageMargin(), 300);
    chart.Sheets[0].AreaCoordinate[0].LeftTopX = 400 + ConvertUnitDataFromPixel(0, small, 300) + 2 * (1000 - margin) + 50;
    chart.Sheets[0].AreaCoordinate[0].LeftTopY = 0;
    const int fileID = Store(chart);
    QVERIFY(fileID > 0);
    const int stored = m_model->GetDesignationChart().size();

    // Edit Name's check of the same name on the same chart.
    QVERIFY(FuncFailed(m_model->CheckDesignationChartName(m_model->GetNextDesignationChartName(), chart)));
    QCOMPARE(m_errors, QList<int> { MessageBarcodeNameOverPatch });
    m_errors.clear();

    auto dialog = Open(Designer::SaveModeModify, &chart);
    FreeChart(chart);
    QVERIFY(!dialog->IsOverlapBarcode());
    m_watcher->answer = QMessageBox::Yes;
    dialog->GetForm()->okButton->click();
    QCOMPARE(m_errors, QList<int> { MessageBarcodeNameOverPatch });
    QVERIFY(dialog->isVisible());
    QCOMPARE(m_model->GetDesignationChart().size(), stored);
}

QTEST_MAIN(TestDesignerSave)
#include "tst_designersave.moc"
