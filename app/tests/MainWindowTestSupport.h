// What the main window's test programs share: their base class, and the charts, measurements and window parts they use.
#pragma once

#include <QObject>
#include <QString>

#include <vector>

#include "ChartRecords.h"
#include "MainWindowFixture.h"

class CVCMeasuredPointGraphicsView;
class QLabel;
class QTreeWidgetItem;

// A designation chart of `sheets` pages with one 2 x 2 area each.
tChartDefinitionDataSheets MakeChart(const QString& name, int sheets, bool barcode = false);

// One sheet of the measuring test: a 2 x 3 area of greys whose reflectance
// rises from patch to patch; the first is paper white.
constexpr int kRows = 2;
constexpr int kColumns = 3;
constexpr int kPatches = kRows * kColumns;

std::vector<float> SheetBlocks(int patches = kPatches);

// The measuring points the measured-point tab shows.
int ShownPoints(CVCMeasuredPointGraphicsView* view);

// The status bar's label `n` (1: the VR-8's status, 2: the instrument connected).
QLabel* StatusLabel(CVCMainWindow& window, int n);

// The base of the main window's test classes: every test function gets a window of its own (Start in init, Stop
// in cleanup), over the store that the test functions before it left.
class MainWindowTest : public QObject, protected MainWindowFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

protected:
    QTreeWidgetItem* ChartRow(const QString& name) const;
    void SelectTwoPageMeasurement();
    // Stores a measurement of both pages of the chart of `chartRow`, made as SelectTwoPageMeasurement's.
    void AddTwoPageMeasurement(QTreeWidgetItem* chartRow);
};
