// The density window's chart menu: Add Chart imports a file, Save writes its XML, Save Tiff image data its pages.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include <vector>

#include "AdjustDensityTestSupport.h"
#include "MessageTables.h"
#include "TiffTestChart.h"
#include "ui_AdjustDensity.h"

class TestAdjustDensityCharts : public AdjustDensityTest
{
    Q_OBJECT

private slots:
    void addChartImportsAFile_data();
    void addChartImportsAFile();
    void chartSaveWritesChartXml();
    void chartTiffPagesAreWritten_data();
    void chartTiffPagesAreWritten();
};

void TestAdjustDensityCharts::addChartImportsAFile_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("stored");
    QTest::newRow("csv patch list") << QByteArray("SAMPLE_ID,CMYK_C,CMYK_M,CMYK_Y,CMYK_K\n1,100,0,0,0\n2,0,100,0,0\n")
                                    << true;
    // A file that cannot be read is reported, and nothing is stored.
    QTest::newRow("unreadable") << QByteArray("SAMPLE_ID,CMYK_C\n1,abc\n") << false;
}

void TestAdjustDensityCharts::addChartImportsAFile()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, stored);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Press_Check.csv"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();

    QVERIFY(Open(0, 0));
    const int before = m_model->GetDensityChart().size();
    m_watcher->onDialog = [&](QDialog* dialog) {
        auto* files = qobject_cast<QFileDialog*>(dialog);
        if (!files) {
            dialog->reject();
            return;
        }
        files->selectNameFilter(QStringLiteral("csv File (*.csv)"));
        files->selectFile(path);
        static_cast<QDialog*>(files)->accept();
    };
    QVERIFY(Form()->pushAddChart->isEnabled());
    Form()->pushAddChart->click();
    m_watcher->onDialog = nullptr;

    if (stored) {
        QCOMPARE(m_model->GetDensityChart().size(), before + 1);
        QTRY_VERIFY(ChartItem(QStringLiteral("Press_Check")) != nullptr);
        QCOMPARE(Form()->treeChartList->currentItem(), ChartItem(QStringLiteral("Press_Check")));
        QVERIFY2(m_watcher->boxes.isEmpty(), qPrintable(m_watcher->boxes.join('|')));
    } else {
        QCOMPARE(m_model->GetDensityChart().size(), before);
        QTRY_COMPARE(m_watcher->boxes, QStringList({ GetErrorData(3).message }));
    }
    // The chosen file's folder is remembered for the next dialog.
    QCOMPARE(m_model->GetSavePath(), QFileInfo(path).absolutePath());
}

void TestAdjustDensityCharts::chartSaveWritesChartXml()
{
    QVERIFY(Open(0, 0));
    QTreeWidgetItem* chart = ChartItem(QStringLiteral("Type1_A4"));
    QVERIFY(chart);
    Form()->treeChartList->setCurrentItem(chart);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("density.xml"));
    QString proposed;
    m_watcher->onDialog = [&](QDialog* dialog) {
        auto* files = qobject_cast<QFileDialog*>(dialog);
        if (!files) {
            dialog->reject();
            return;
        }
        proposed = QFileInfo(files->selectedFiles().value(0)).fileName();
        files->selectFile(path);
        static_cast<QDialog*>(files)->accept();
    };
    QAction* save = ChartMenuAction(QStringLiteral("Save"));
    QVERIFY(save);
    QVERIFY(save->isEnabled());
    save->trigger();
    m_watcher->onDialog = nullptr;

    QCOMPARE(proposed, QStringLiteral("Type1_A4.xml"));
    QVERIFY(QFile::exists(path));
    // What was written reads back as the same chart.
    tChartDefinitionDataSheets stored;
    QCOMPARE(m_model->ReadDensityChart(stored, chart->data(0, Qt::UserRole).toInt()), 0);
    tChartDefinitionDataSheets read;
    InputFileFormatType kind = InputFileFormatType(0);
    int patchCount = 0;
    QCOMPARE(m_model->InputChartDefinition(read, kind, patchCount, path, 0), 0);
    QCOMPARE(read.SheetCount, stored.SheetCount);
    QCOMPARE(read.ChartPatchCount, stored.ChartPatchCount);
    QCOMPARE(read.ChartName, stored.ChartName);
    FreeChart(read);
    FreeChart(stored);
    QCOMPARE(m_model->GetSavePath(), QFileInfo(path).absolutePath());
}

// The chart menu's "Save Tiff image data" writes a density chart's pages for
// printing: one page per sheet, of the chart's page size at 300 dpi, with
// the chart's patches in their places.
void TestAdjustDensityCharts::chartTiffPagesAreWritten_data()
{
    QTest::addColumn<QString>("chartName");
    QTest::addColumn<int>("width");  // pixels at 300 dpi
    QTest::addColumn<int>("height");
    QTest::newRow("Type1_A4") << QStringLiteral("Type1_A4") << 2480 << 3507;
    // 320 patches in 14 rows of 24: the last row is short, its rest paper.
    QTest::newRow("Type1_A3, a short last row") << QStringLiteral("Type1_A3") << 3507 << 4960;
}

void TestAdjustDensityCharts::chartTiffPagesAreWritten()
{
    QFETCH(QString, chartName);
    QFETCH(int, width);
    QFETCH(int, height);
    QVERIFY(Open(0, 0));
    QTemporaryDir folder;
    QCOMPARE(SaveTiffPages(chartName, folder.filePath(QStringLiteral("density.tiff"))), chartName + ".tiff");
    QVERIFY2(m_watcher->boxes.isEmpty(), qPrintable(m_watcher->boxes.join('|')));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList({ "density_001.tiff" }));
    const TiffPage page = ReadTiffPage(folder.filePath(QStringLiteral("density_001.tiff")));
    QVERIFY(page.Read);
    // The page size at 300 dpi, CMYK.
    QCOMPARE(int(page.Width), width);
    QCOMPARE(int(page.Height), height);
    QCOMPARE(int(page.Samples), 4);
    QCOMPARE(page.XResolution, 300.0f);
    tChartDefinitionDataSheets stored;
    QCOMPARE(m_model->ReadDensityChart(stored, ChartItem(chartName)->data(0, Qt::UserRole).toInt()), 0);
    const tChartDefinitionData& sheet = stored.Sheets[0];
    QCOMPARE(stored.Barcode, 0);
    const auto& area = sheet.AreaCoordinate[0];
    auto middle = [&](int row, int column) {
        return page.At(int((area.LeftTopX + column * area.PatchWidthGap + area.PatchWidth / 2) * 300 / 2540),
                       int((area.LeftTopY + row * area.PatchHeightGap + area.PatchHeight / 2) * 300 / 2540));
    };
    // Every patch at the middle of its place has its tints; the corner is paper.
    const double full = page.Bits == 16 ? 65535.0 : 255.0;
    for (unsigned p = 0; p < sheet.PatchCount; ++p) {
        const auto& patch = sheet.PatchColors[p];
        const std::vector<unsigned> at = middle(patch.Row, patch.Column);
        for (int k = 0; k < 4; ++k) {
            QCOMPARE(at[size_t(k)], unsigned(double(patch.ColorValue[k]) / 100.0 * full));
        }
    }
    const std::vector<unsigned> paper({ 0, 0, 0, 0 });
    QCOMPARE(page.At(5, 5), paper);
    const int cells = sheet.AreaLayout[0].RowCount * sheet.AreaLayout[0].ColumnCount;
    for (int cell = int(sheet.PatchCount); cell < cells; ++cell) {
        QCOMPARE(middle(cell / sheet.AreaLayout[0].ColumnCount, cell % sheet.AreaLayout[0].ColumnCount), paper);
    }
    FreeChart(stored);
    QCOMPARE(m_model->GetSavePath(), QFileInfo(folder.path()).absoluteFilePath());
}

QTEST_MAIN(TestAdjustDensityCharts)
#include "tst_adjustdensity_charts.moc"
