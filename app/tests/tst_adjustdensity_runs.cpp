// VR-8 runs in the density window: a ticked chart's sheet, coded and saved pages in the tray, a page dropped meanwhile.
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include "AdjustDensityTestSupport.h"
#include "MessageTables.h"
#include "TiffTestChart.h"
#include "VR8SDKSimulator.h"
#include "ui_AdjustDensity.h"

class TestAdjustDensityRuns : public AdjustDensityTest
{
    Q_OBJECT

private slots:
    void tickedChartIsMeasuredOnTheVR8();
    void qrPageDuringARunEndsInAMessage_data();
    void qrPageDuringARunEndsInAMessage();
    void savedPagesAreMeasuredFromTheTray_data();
    void savedPagesAreMeasuredFromTheTray();
    void pageDroppedWhileAskingIsMeasured();
    void sheetOfAnotherPrintJobIsRefused();
};

void TestAdjustDensityRuns::tickedChartIsMeasuredOnTheVR8()
{
    m_model->GetSetting().DeleteJob = true;
    QVERIFY(Open(0, 0));
    QTreeWidgetItem* chart = ChartItem(QStringLiteral("Type1_A4"));
    QVERIFY(chart);
    QCOMPARE(chart->checkState(0), Qt::Unchecked);
    chart->setCheckState(0, Qt::Checked);
    QCOMPARE(m_model->GetAppStatus(), CModel::APP_STATUS_DENSITY_CHART);
    const unsigned job = m_model->GetSelectDensityChart().JobID;
    QVERIFY(job != 0);

    QList<bool> stopEnabled;
    QList<int> statuses;
    connect(Window(), &CVCAdjustDensity::setMeasurementStopEnable, this, [&](bool on) { stopEnabled << on; });
    connect(m_model, &CModel::UpdateVR8StatusDensity, this, [&](int s) { statuses << s; });
    tChartDefinitionDataSheets stored;
    QCOMPARE(m_model->ReadDensityChart(stored, chart->data(0, Qt::UserRole).toInt()), 0);
    FeedSheet(stored.Sheets[0], job);
    QTRY_VERIFY_WITH_TIMEOUT(!m_model->GetDensityMeasure().isEmpty() && !Window()->IsMeasuring()
                                 && statuses.contains(CModel::VR8_STATUS_WAIT_SHEET),
                             20000);
    QVERIFY2(m_watcher->boxes.isEmpty(), qPrintable(m_watcher->boxes.join('|')));
    // The stop controls were on while measuring and are off again.
    QVERIFY(stopEnabled.contains(true));
    QCOMPARE(stopEnabled.last(), false);
    QVERIFY(!Form()->pushMeasurementCancel->isEnabled());
    QVERIFY(Form()->dockChartList->isEnabled());
    QCOMPARE(m_model->GetDensityMeasure().size(), 1);
    const tChartDesigMeasureData record = m_model->GetDensityMeasure().first();
    QCOMPARE(record.MeasuredCount, int(stored.Sheets[0].PatchCount));
    // The new measurement is listed under its chart and current; the chart is unticked.
    QTreeWidgetItem* current = Form()->treeChartList->currentItem();
    QVERIFY(current);
    QCOMPARE(current->parent(), chart);
    QCOMPARE(current->data(0, Qt::UserRole).toInt(), record.FileID);
    QCOMPARE(chart->checkState(0), Qt::Unchecked);
    QCOMPARE(VR8Sim_JobCount(), 0u);
    FreeChart(stored);
}

void TestAdjustDensityRuns::qrPageDuringARunEndsInAMessage_data()
{
    QTest::addColumn<bool>("ticked");
    // "designed": a chart of the main window's with its own QR code; "saved": a pre-installed chart's
    // page (patches edge to edge, no QR code); "own code": that chart's page printed with its own QR
    // code; "printer": the saved page with a printer's code of the print ID.
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("printID");
    QTest::addColumn<int>("message"); // 0: measured as the ticked chart's sheet
    // "Confirm chart recognition result before start of measurement" (a sheet recognised
    // on its own would wait for its points to be checked in the main window).
    QTest::addColumn<bool>("confirm");
    QTest::newRow("own chart code, no chart ticked") << false << "designed" << QString() << 62 << false;
    QTest::newRow("pre-installed chart's own code, no chart ticked")
        << false << "own code" << QString() << 62 << false;
    QTest::newRow("pre-installed chart's own code, no chart ticked, points confirmed")
        << false << "own code" << QString() << 62 << true;
    QTest::newRow("pre-installed chart's page, no chart ticked") << false << "saved" << QString() << 62 << false;
    QTest::newRow("own chart code, a chart ticked") << true << "designed" << QString() << 0 << false;
    QTest::newRow("own chart code, a chart ticked, points confirmed") << true << "designed" << QString() << 0 << true;
    // Kind 1 with Q and Z gives the key 1QZ, which names no chart, and no
    // chart answers to its Q and Z either.
    QTest::newRow("printer code naming no chart") << false << "printer" << QStringLiteral("QXXXXXXXXZ") << 63 << false;
    QTest::newRow("printer code naming no chart, a chart ticked")
        << true << "printer" << QStringLiteral("QXXXXXXXXZ") << 63 << false;
}

// A page with a QR code fed while the density window measures is measured or
// answered with a message; it is never dropped without a word, and after the
// message the window waits for the next page, which is measured.  A page
// without a printer's code (a chart of the main window's with its own code,
// or a page without a code) names no density chart: with a chart ticked it is
// measured as that chart's sheet, without one it is refused (it is not
// recognised on its own and left waiting for its points to be checked, which
// only the main window can do).  A printer's code that names no chart of the
// template is refused as such.
void TestAdjustDensityRuns::qrPageDuringARunEndsInAMessage()
{
    QFETCH(bool, ticked);
    QFETCH(QString, page);
    QFETCH(QString, printID);
    QFETCH(int, message);
    QFETCH(bool, confirm);
    m_model->GetSetting().ConfirmChart = confirm;
    QVERIFY(Open(0, 0));
    QTemporaryDir folder;
    const QString fed = folder.filePath(QStringLiteral("qr.tiff"));
    QTreeWidgetItem* chart = ChartItem(QStringLiteral("Type1_A4"));
    QVERIFY(chart);
    // The pages are written as "Save Tiff image data" writes them, without
    // selecting anything in the list.
    const QString saved = folder.filePath(QStringLiteral("page_001.tiff"));
    {
        tChartDefinitionDataSheets stored;
        QCOMPARE(m_model->ReadDensityChart(stored, chart->data(0, Qt::UserRole).toInt()), 0);
        QCOMPARE(m_model->OutputFileChartDataTiff(folder.filePath(QStringLiteral("page.tiff")), stored), 0);
        FreeChart(stored);
    }
    if (page == QStringLiteral("designed") || page == QStringLiteral("own code")) {
        tChartDefinitionDataSheets qrChart;
        if (page == QStringLiteral("designed")) {
            qrChart = MakeTiffChart(21000, 29700, 2, 10, 16, 1, 1);
        } else {
            QCOMPARE(m_model->ReadDensityChart(qrChart, chart->data(0, Qt::UserRole).toInt()), 0);
            qrChart.Barcode = 1;
            // The code goes where its white block lies on the page and covers no patch, as the output
            // demands: the first such corner on a 10 mm grid.
            auto& corner = qrChart.Sheets[0].BarcodeCoordinate;
            const auto printable = [&] {
                return m_model->IsChartBarcodeOnPage(qrChart) && !m_model->IsChartBarcodeOverPatch(qrChart);
            };
            bool placed = false;
            for (int y = 0; !placed && y < qrChart.Sheets[0].Height; y += 1000) {
                for (int x = 0; !placed && x < qrChart.Sheets[0].Width; x += 1000) {
                    corner.LeftTopX = x;
                    corner.LeftTopY = y;
                    placed = printable();
                }
            }
            QVERIFY(placed);
        }
        QCOMPARE(m_model->OutputFileChartDataTiff(fed, qrChart), 0);
        FreeChart(qrChart);
        QVERIFY(QFile::rename(folder.filePath(QStringLiteral("qr_001.tiff")), fed));
    } else if (page == QStringLiteral("saved")) {
        QVERIFY(QFile::copy(saved, fed));
    } else {
        QVERIFY(StampPrinterCode(saved, QStringLiteral("1"), printID, QStringLiteral("127.0.0.1"), fed));
    }
    if (ticked) {
        chart->setCheckState(0, Qt::Checked);
        QVERIFY(m_model->GetSelectDensityChart().JobID != 0);
    } else {
        QVERIFY(!Form()->treeChartList->currentItem());
    }
    const int before = m_model->GetDensityMeasure().size();
    QList<int> statuses;
    connect(m_model, &CModel::UpdateVR8StatusDensity, this, [&](int s) { statuses << s; });
    QVERIFY(DropInTray(fed, QStringLiteral("qr.tiff")));
    QTRY_VERIFY_WITH_TIMEOUT(statuses.contains(CModel::VR8_STATUS_PRESCANNING), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(!m_watcher->boxes.isEmpty() || m_model->GetDensityMeasure().size() > before, 30000);
    QTRY_VERIFY2_WITH_TIMEOUT(!Window()->IsMeasuring(), qPrintable(m_watcher->boxes.join('|')), 20000);
    if (message == 0) {
        QVERIFY2(m_watcher->boxes.isEmpty(), qPrintable(m_watcher->boxes.join('|')));
        QCOMPARE(m_model->GetDensityMeasure().size(), before + 1);
        return;
    }
    QCOMPARE(m_watcher->boxes, QStringList({ GetErrorData(message).message }));
    QCOMPARE(m_model->GetDensityMeasure().size(), before);
    // Back to waiting for a chart: the next page, of the chart now ticked, is measured.
    QTRY_COMPARE_WITH_TIMEOUT(int(m_model->GetVR8Status()), int(CModel::VR8_STATUS_WAIT_SHEET), 10000);
    QVERIFY(StatusTexts(Form()->statusBar).contains(QStringLiteral("Waiting. please insert chart.")));
    if (!ticked) {
        chart->setCheckState(0, Qt::Checked);
        QVERIFY(m_model->GetSelectDensityChart().JobID != 0);
    }
    QVERIFY(DropInTray(saved, QStringLiteral("next.tiff")));
    QTRY_VERIFY2_WITH_TIMEOUT(m_model->GetDensityMeasure().size() == before + 1 && !Window()->IsMeasuring(),
                              qPrintable(m_watcher->boxes.join('|')), 60000);
    QCOMPARE(m_watcher->boxes.size(), 1);
    QCOMPARE(m_model->GetDensityMeasure().last().ChartFileID, chart->data(0, Qt::UserRole).toInt());
    QCOMPARE(m_model->GetDensityMeasure().last().MeasuredCount, 160);
}

void TestAdjustDensityRuns::savedPagesAreMeasuredFromTheTray_data()
{
    QTest::addColumn<int>("templateRow");
    QTest::addColumn<QString>("chartName");
    QTest::newRow("Type1_A4, 10 x 16") << 0 << QStringLiteral("Type1_A4");
    QTest::newRow("Type3_A4, 12 x 20") << 2 << QStringLiteral("Type3_A4");
    QTest::newRow("Type1_A3, 14 x 24 with a short last row") << 0 << QStringLiteral("Type1_A3");
    QTest::newRow("Type4_A4, two sheets") << 3 << QStringLiteral("Type4_A4");
}

// The pre-installed density charts lay their patches edge to edge.  Their
// pages as "Save Tiff image data" writes them, fed to the tray with the
// chart ticked, are measured: every patch at its place on the page.
void TestAdjustDensityRuns::savedPagesAreMeasuredFromTheTray()
{
    QFETCH(int, templateRow);
    QFETCH(QString, chartName);
    QVERIFY(Open(templateRow, 0));
    QTemporaryDir folder;
    QVERIFY(!SaveTiffPages(chartName, folder.filePath(QStringLiteral("page.tiff"))).isEmpty());
    QTreeWidgetItem* chart = ChartItem(chartName);
    QVERIFY(chart);
    const int chartID = chart->data(0, Qt::UserRole).toInt();
    tChartDefinitionDataSheets stored;
    QCOMPARE(m_model->ReadDensityChart(stored, chartID), 0);
    chart->setCheckState(0, Qt::Checked);
    QVERIFY(m_model->GetSelectDensityChart().JobID != 0);
    const int before = m_model->GetDensityMeasure().size();
    for (unsigned s = 0; s < stored.SheetCount; ++s) {
        const QString page = QStringLiteral("page_%1.tiff").arg(s + 1, 3, 10, QLatin1Char('0'));
        QVERIFY2(DropInTray(folder.filePath(page), page),
                 qPrintable(QDir(folder.path()).entryList(QDir::Files).join('|') + m_watcher->boxes.join('|')));
    }
    QTRY_VERIFY_WITH_TIMEOUT(!m_watcher->boxes.isEmpty() || m_model->GetDensityMeasure().size() > before, 60000);
    QTRY_VERIFY_WITH_TIMEOUT(!Window()->IsMeasuring(), 20000);
    QVERIFY2(m_watcher->boxes.isEmpty(), qPrintable(m_watcher->boxes.join('|')));
    QCOMPARE(m_model->GetDensityMeasure().size(), before + 1);
    const tChartDesigMeasureData record = m_model->GetDensityMeasure().last();
    QCOMPARE(record.MeasuredCount, int(stored.ChartPatchCount));

    tMeasurementDataSheets measure;
    QCOMPARE(m_model->ReadDensityMeasure(measure, record.FileID, chartID), 0);
    QCOMPARE(measure.SheetCount, stored.SheetCount);
    for (unsigned s = 0; s < stored.SheetCount; ++s) {
        const tChartDefinitionData& sheet = stored.Sheets[s];
        const tMeasurementData& measured = measure.Sheets[s];
        QCOMPARE(measured.MeasuredCount, int(sheet.PatchCount));
        float paper = -1.0f, black = 1e9f;
        for (int p = 0; p < measured.PatchCount; ++p) {
            const auto& point = measured.MeasureData[p];
            const auto& area = sheet.AreaCoordinate[point.Area];
            // Each point lies inside the chart's patch of its area, row and column.
            const int left = area.LeftTopX + point.Column * area.PatchWidthGap;
            const int top = area.LeftTopY + point.Row * area.PatchHeightGap;
            QVERIFY2(point.PositionX > left && point.PositionX < left + area.PatchWidth
                         && point.PositionY > top && point.PositionY < top + area.PatchHeight,
                     qPrintable(QStringLiteral("patch %1 (%2, %3) at %4, %5")
                                    .arg(p).arg(point.Row).arg(point.Column).arg(point.PositionX).arg(point.PositionY)));
            for (unsigned c = 0; c < sheet.PatchCount; ++c) {
                const auto& patch = sheet.PatchColors[c];
                if (patch.Row != point.Row || patch.Column != point.Column || patch.Area != point.Area) {
                    continue;
                }
                const float* v = patch.ColorValue;
                const float brightness = point.ColorValue[0] + point.ColorValue[1] + point.ColorValue[2];
                if (v[0] == 0.0f && v[1] == 0.0f && v[2] == 0.0f && v[3] == 0.0f) {
                    paper = brightness;
                } else if (v[3] == 100.0f) {
                    black = brightness;
                }
            }
        }
        // The paper patch and the solid black were measured as what they are.
        QVERIFY2(paper > 3.0f * black, qPrintable(QStringLiteral("%1 %2").arg(paper).arg(black)));
    }
    FreeMeasure(measure);
    FreeChart(stored);
}

// A printer's code whose chart is not stored for this template, but whose
// key letters are those of a chart that is (kind 3 and T, A: Type3_A4, of
// another template; the letters T, A also give Type1_A4): the window asks
// first whether to measure the chart of the nearest size.  A page dropped
// into the tray while the question is open waits there; the question
// cancelled, that page is fed and measured.
void TestAdjustDensityRuns::pageDroppedWhileAskingIsMeasured()
{
    QVERIFY(Open(0, 0));
    QTemporaryDir folder;
    QVERIFY(!SaveTiffPages(QStringLiteral("Type1_A4"), folder.filePath(QStringLiteral("page.tiff"))).isEmpty());
    const QString saved = folder.filePath(QStringLiteral("page_001.tiff"));
    const QString asking = folder.filePath(QStringLiteral("asking.tiff"));
    const QString found = folder.filePath(QStringLiteral("found.tiff"));
    QVERIFY(StampPrinterCode(saved, QStringLiteral("3"), QStringLiteral("T00000000A"), QStringLiteral("127.0.0.1"),
                             asking));
    QVERIFY(StampPrinterCode(saved, QStringLiteral("1"), QStringLiteral("T00000000A"), QStringLiteral("127.0.0.2"),
                             found));
    Form()->treeChartList->setCurrentItem(nullptr);
    QTreeWidgetItem* chart = ChartItem(QStringLiteral("Type1_A4"));
    QVERIFY(chart);
    const int before = m_model->GetDensityMeasure().size();
    const QString question = QStringLiteral("There is no chart definition data matching QR code. Measurement will be "
                                            "performed using chart definition data with closest size.");
    bool dropped = false;
    m_watcher->answer = QMessageBox::Cancel;
    m_watcher->beforeAnswer = [&](QMessageBox* box) {
        if (dropped || box->text() != question)
            return;
        dropped = DropInTray(found, QStringLiteral("found.tiff"));
        // Time enough for the tray to take a page twice over.
        QTest::qWait(1500);
    };
    QVERIFY(DropInTray(asking, QStringLiteral("asking.tiff")));
    QTRY_VERIFY2_WITH_TIMEOUT(dropped, qPrintable(m_watcher->boxes.join('|')), 30000);
    QTRY_VERIFY2_WITH_TIMEOUT(m_model->GetDensityMeasure().size() == before + 1 && !Window()->IsMeasuring(),
                              qPrintable(QStringLiteral("%1; tray: %2")
                                             .arg(m_watcher->boxes.join('|'))
                                             .arg(QDir(m_tray->path()).entryList(QDir::Files).join('|'))),
                              60000);
    m_watcher->beforeAnswer = nullptr;
    QCOMPARE(m_watcher->boxes.first(), question);
    // The page found by its code, measured as its chart.
    const tChartDesigMeasureData record = m_model->GetDensityMeasure().last();
    QCOMPARE(record.ChartFileID, chart->data(0, Qt::UserRole).toInt());
    QCOMPARE(record.MeasuredCount, 160);
    tMeasurementDataSheets measure;
    QCOMPARE(m_model->ReadDensityMeasure(measure, record.FileID, record.ChartFileID), 0);
    QCOMPARE(measure.MeasureDate, QStringLiteral("127.0.0.2"));
    FreeMeasure(measure);
    QVERIFY(QDir(m_tray->path()).entryList(QDir::Files).isEmpty());
}

// Nothing ticked: sheet 1 of a two-sheet chart printed for print job
// T00000041B, then sheet 2 printed for another job, T00000042B.  That page is
// refused with a message naming its job; the run waits for its own sheet 2,
// and the one measurement holds the two sheets of T00000041B.
void TestAdjustDensityRuns::sheetOfAnotherPrintJobIsRefused()
{
    QVERIFY(Open(3, 0));
    QTemporaryDir folder;
    QVERIFY(!SaveTiffPages(QStringLiteral("Type4_A4"), folder.filePath(QStringLiteral("page.tiff"))).isEmpty());
    QTreeWidgetItem* chart = ChartItem(QStringLiteral("Type4_A4"));
    QVERIFY(chart);
    const QString first = folder.filePath(QStringLiteral("first.tiff"));
    const QString other = folder.filePath(QStringLiteral("other.tiff"));
    const QString second = folder.filePath(QStringLiteral("second.tiff"));
    QVERIFY(StampPrinterCode(folder.filePath(QStringLiteral("page_001.tiff")), QStringLiteral("3"),
                             QStringLiteral("T00000041B"), QStringLiteral("127.0.0.1"), first));
    QVERIFY(StampPrinterCode(folder.filePath(QStringLiteral("page_002.tiff")), QStringLiteral("3"),
                             QStringLiteral("T00000042B"), QStringLiteral("127.0.0.2"), other));
    QVERIFY(StampPrinterCode(folder.filePath(QStringLiteral("page_002.tiff")), QStringLiteral("3"),
                             QStringLiteral("T00000041B"), QStringLiteral("127.0.0.1"), second));
    Form()->treeChartList->setCurrentItem(nullptr);
    const int before = m_model->GetDensityMeasure().size();
    QList<int> statuses;
    connect(m_model, &CModel::UpdateVR8StatusDensity, this, [&](int s) { statuses << s; });

    QVERIFY(DropInTray(first, QStringLiteral("first.tiff")));
    QTRY_VERIFY2_WITH_TIMEOUT(m_model->GetDensityMeasure().size() == before + 1
                                  && statuses.contains(CModel::VR8_STATUS_WAIT_NEXT_SHEET),
                              qPrintable(m_watcher->boxes.join('|')), 60000);
    QVERIFY2(m_watcher->boxes.isEmpty(), qPrintable(m_watcher->boxes.join('|')));
    statuses.clear();
    QVERIFY(DropInTray(other, QStringLiteral("other.tiff")));
    QTRY_VERIFY_WITH_TIMEOUT(!m_watcher->boxes.isEmpty(), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(statuses.contains(CModel::VR8_STATUS_WAIT_NEXT_SHEET), 20000);
    QCOMPARE(m_watcher->boxes, QStringList{ m_model->ErrorMessageText(MessageSheetOfAnotherPrintJob) });
    QVERIFY(m_watcher->boxes.first().contains(QStringLiteral("T00000042B")));
    QVERIFY(m_watcher->boxes.first().contains(QStringLiteral("T00000041B")));
    QCOMPARE(m_model->GetDensityMeasure().size(), before + 1);
    QCOMPARE(m_model->GetDensityMeasure().last().MeasuredCount, 200);

    QVERIFY(DropInTray(second, QStringLiteral("second.tiff")));
    QTRY_VERIFY2_WITH_TIMEOUT(m_model->GetDensityMeasure().last().MeasuredCount == 400 && !Window()->IsMeasuring(),
                              qPrintable(m_watcher->boxes.join('|')), 60000);
    QCOMPARE(m_model->GetDensityMeasure().size(), before + 1);
    const tChartDesigMeasureData record = m_model->GetDensityMeasure().last();
    QCOMPARE(record.ChartFileID, chart->data(0, Qt::UserRole).toInt());
    tMeasurementDataSheets measure;
    QCOMPARE(m_model->ReadDensityMeasure(measure, record.FileID, record.ChartFileID), 0);
    QCOMPARE(measure.SheetCount, 2u);
    QCOMPARE(measure.MeasureName, QStringLiteral("T00000041B"));
    QCOMPARE(measure.MeasureDate, QStringLiteral("127.0.0.1"));
    FreeMeasure(measure);
}

QTEST_MAIN(TestAdjustDensityRuns)
#include "tst_adjustdensity_runs.moc"
