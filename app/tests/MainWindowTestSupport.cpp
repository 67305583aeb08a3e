// What the main window's test programs share (MainWindowTestSupport.h).
#include "MainWindowTestSupport.h"

#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QLabel>
#include <QTreeWidget>
#include <QtTest>

#include <algorithm>

#include "CDocumentData.h"
#include "COutputImage.h"
#include "CVCMeasuredPointGraphicsPatch.h"
#include "CVCMeasuredPointGraphicsView.h"
#include "SpectralBlock.h"
#include "VR8SDK.h"
#include "ui_MainWindow.h"

tChartDefinitionDataSheets MakeChart(const QString& name, int sheets, bool barcode)
{
    tChartDefinitionDataSheets chart;
    ClearChart(chart);
    chart.Kind = 0;
    chart.SheetCount = sheets;
    chart.ChartName = name;
    chart.Barcode = barcode ? 1 : 0;
    // The arrays made here and below belong to the returned chart; the caller releases them with
    // FreeChart, as SelectTwoPageMeasurement does.
    chart.Sheets = new tChartDefinitionData[sheets]();
    for (int s = 0; s < sheets; ++s) {
        tChartDefinitionData& sheet = chart.Sheets[s];
        sheet.Width = 21000;
        sheet.Height = 29700;
        sheet.AreaCount = 1;
        sheet.AreaLayout[0].RowCount = 2;
        sheet.AreaLayout[0].ColumnCount = 2;
        sheet.AreaLayout[0].PatchCount = 4;
        sheet.AreaCoordinate[0].LeftTopX = 1000;
        sheet.AreaCoordinate[0].LeftTopY = 1000;
        sheet.AreaCoordinate[0].PatchWidth = 1000;
        sheet.AreaCoordinate[0].PatchHeight = 1000;
        sheet.AreaCoordinate[0].PatchWidthGap = 1200;
        sheet.AreaCoordinate[0].PatchHeightGap = 1200;
        sheet.PatchCount = 4;
        sheet.PatchColors = new tChartDefinitionData::PatchColor[4]();
        for (int i = 0; i < 4; ++i) {
            tChartDefinitionData::PatchColor& patch = sheet.PatchColors[i];
            // IDs count from 1, rows and columns from 0: i = 3 gives ID 4 at row 1, column 1. The
            // IDs start again at 1 on each sheet.
            patch.ID = i + 1;
            patch.Row = i / 2;
            patch.Column = i % 2;
            patch.ColorSpace = 1;
            // The first two values move in opposite directions, so the four patches differ: i = 0
            // gives 0, 255, 128 and i = 3 gives 180, 75, 128.
            patch.ColorValue[0] = 60.0f * i;
            patch.ColorValue[1] = 255.0f - 60.0f * i;
            patch.ColorValue[2] = 128.0f;
        }
    }
    chart.ChartPatchCount = 4 * sheets;
    return chart;
}

std::vector<float> SheetBlocks(int patches)
{
    std::vector<float> blocks;
    for (int p = 0; p < patches; ++p) {
        std::vector<float> block(VR8_BLOCK_VALUES);
        float reflectance[36];
        // Patch 0 is flat at 0.9. Patch 1 runs from 0.2 to 0.27 and patch 5, the last by default,
        // from 0.6 to 0.67, so they stay darker than the first. From patch 8 on, which starts at
        // 0.9, that no longer holds.
        for (int w = 0; w < 36; ++w)
            reflectance[w] = p == 0 ? 0.9f : 0.1f + 0.1f * float(p) + 0.002f * float(w);
        SpectralBlockFromReflectance36(block.data(), reflectance, SPECTRAL_SOURCE_VR8);
        blocks.insert(blocks.end(), block.begin(), block.end());
    }
    return blocks;
}

int ShownPoints(CVCMeasuredPointGraphicsView* view)
{
    int points = 0;
    // The scene can hold other kinds of items; the cast picks out the patches.
    for (QGraphicsItem* item : view->scene()->items())
        points += dynamic_cast<CVCMeasuredPointGraphicsPatch*>(item) != nullptr ? 1 : 0;
    return points;
}

QLabel* StatusLabel(CVCMainWindow& window, int n)
{
    // Found by object name, labelStatus1 for n = 1; null when no label has that name.
    return window.findChild<QLabel*>(QStringLiteral("labelStatus%1").arg(n));
}

void MainWindowTest::initTestCase()
{
    InitApplication();
    COutputImage::InitializeImageMagick(nullptr);
}

void MainWindowTest::init()
{
    // The default options apply: a watcher for the boxes, the connection attempt at start-up left
    // on, and the window shown.
    Start();
}

void MainWindowTest::cleanup()
{
    Stop();
}

QTreeWidgetItem* MainWindowTest::ChartRow(const QString& name) const
{
    QTreeWidget* tree = m_window->GetForm()->treeDesignation;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        // The first match wins, so a chart whose name is already in the store could yield the
        // older row.
        if (tree->topLevelItem(i)->text(0) == name)
            return tree->topLevelItem(i);
    }
    return nullptr;
}

void MainWindowTest::SelectTwoPageMeasurement()
{
    Ui_MainWindow* ui = m_window->GetForm();
    // A two-page chart whose second page has patch IDs 101.. and other
    // colours, and a measurement of both pages.
    // A name of its own at every call: the store outlives the test functions.
    static int made = 0;
    const QString name = QStringLiteral("Two pages %1").arg(++made);
    tChartDefinitionDataSheets chart = MakeChart(name, 2);
    for (int i = 0; i < 4; ++i) {
        tChartDefinitionData::PatchColor& patch = chart.Sheets[1].PatchColors[i];
        // MakeChart gives both pages the IDs 1 to 4; the second page becomes 101 to 104 here, so
        // that an ID tells the pages apart.
        patch.ID = 101 + i;
        patch.ColorValue[2] = 30.0f;
    }
    // A failed check leaves only this function; a caller that goes on must ask
    // QTest::currentTestFailed() itself.
    QCOMPARE(m_model->CreateDesignationChart(chart), 0);
    FreeChart(chart);
    QTreeWidgetItem* row = ChartRow(name);
    QVERIFY(row);
    const int chartID = row->data(0, Qt::UserRole).toInt();

    AddTwoPageMeasurement(row);
    // Waits for the tree to list the new measurement; child(0) below needs it to be there.
    QTRY_COMPARE(row->childCount(), 1);
    ui->treeDesignation->setCurrentItem(row->child(0));
}

void MainWindowTest::AddTwoPageMeasurement(QTreeWidgetItem* chartRow)
{
    const int chartID = chartRow->data(0, Qt::UserRole).toInt();
    tMeasurementDataSheets measure;
    measure.SheetCount = 2;
    // Both pages together: 2 sheets of 4 patches.
    measure.MeasuredCount = 8;
    measure.Sheets = new tMeasurementData[2]();
    const std::vector<float> blocks = SheetBlocks();
    for (int s = 0; s < 2; ++s) {
        tMeasurementData& sheet = measure.Sheets[s];
        // Pages count from 1, while the sheet array counts from 0.
        sheet.Page = s + 1;
        sheet.PatchCount = 4;
        sheet.MeasuredCount = 4;
        sheet.MeasureData = new tMeasurementData::tMeasureData[4]();
        for (int i = 0; i < 4; ++i) {
            tMeasurementData::tMeasureData& point = sheet.MeasureData[i];
            point.Row = i / 2;
            point.Column = i % 2;
            // Block 0, the paper white, is skipped: points 0 to 3 take blocks 1 to 4 of the six
            // that SheetBlocks makes by default. Both pages get the same values.
            std::copy_n(blocks.begin() + (i + 1) * VR8_BLOCK_VALUES, VR8_BLOCK_VALUES, point.PreRadFactor.Value);
        }
    }
    int measureID = 0;
    // Created with its first sheet, then the second appended, as a run stores them.
    QCOMPARE(m_model->GetDocumentData()->CreateDesignationMeasure(measureID, chartID, measure), 0);
    // Needs the measureID that the create call above filled in.
    QCOMPARE(m_model->GetDocumentData()->AppendDesignationMeasure(measureID, measure.Sheets[1]), 0);
    FreeMeasure(measure);
}
