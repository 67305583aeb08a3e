// The density canvases: the marks printed on density charts, and the
// handheld chart's lettered strips, rings of next items, automatic advance,
// the positions it sends and the end of a page.
#include <QtTest>

#include <QGraphicsPolygonItem>
#include <QGraphicsRectItem>
#include <QGraphicsScene>

#include <algorithm>

#include "CVCDensityChartGraphicsView.h"
#include "CVCHandyChartGraphicsView.h"
#include "CVRSDKController.h"
#include "CanvasFixtures.h"

namespace {

// The handheld columns of the scene, left to right.
QList<CVCHandyChartGraphicsColumn*> Columns(QGraphicsScene* scene)
{
    QList<CVCHandyChartGraphicsColumn*> columns;
    for (QGraphicsItem* item : scene->items()) {
        if (auto* column = dynamic_cast<CVCHandyChartGraphicsColumn*>(item))
            columns << column;
    }
    // scene->items() follows the stacking order, which says nothing about position, so the left
    // edge decides. Letters() reads left to right only when it is given a list sorted this way.
    std::sort(columns.begin(), columns.end(), [](auto* a, auto* b) {
        return a->boundingRect().left() < b->boundingRect().left();
    });
    return columns;
}

// Turns letter index 0 into A, 1 into B and so on, in the order of the list given: columns with
// the indexes 2, 1, 0 read CBA.
QString Letters(const QList<CVCHandyChartGraphicsColumn*>& columns)
{
    QString letters;
    for (const auto* column : columns)
        letters += QChar(ushort('A' + column->GetLetterIndex()));
    return letters;
}

// Null when nothing or more than one item is selected, and also when the one selected item is a
// patch and not a column. Callers that dereference the result directly count on exactly one
// selected column.
CVCHandyChartGraphicsColumn* Selected(QGraphicsScene* scene)
{
    const QList<QGraphicsItem*> selected = scene->selectedItems();
    return selected.size() == 1 ? dynamic_cast<CVCHandyChartGraphicsColumn*>(selected.first()) : nullptr;
}

using Position = QList<quint32>; // area, row, column

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the rows for the test of
// the same name, which then runs once per row.
class DensityCanvasesTest : public QObject
{
    Q_OBJECT

private slots:
    void marksOfADensityPage_data();
    void marksOfADensityPage();
    void lettersRunRightToLeftOverTheAreas_data();
    void lettersRunRightToLeftOverTheAreas();
    void advanceGoesRoundTheColumns();
    void selectionSendsItsPositions();
    void pageEndsWhenEveryPatchIsMeasured();
};

void DensityCanvasesTest::marksOfADensityPage_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("columns");
    QTest::newRow("A4 portrait") << 21000 << 4;
    QTest::newRow("A3 landscape") << 42000 << 10;
}

void DensityCanvasesTest::marksOfADensityPage()
{
    QFETCH(int, width);
    QFETCH(int, columns);
    CVCDensityChartGraphicsView view(nullptr);
    view.SetDpi(300, 300);
    PageFixture fixture(width, 29700);
    // Two rows of patches 600 wide, 700 from one column to the next, starting 1500 from the left
    // edge. Lengths are in hundredths of a millimetre, so a width of 21000 is 210 mm.
    fixture.AddArea(2, columns, 1500, 2000, 600, 700);
    view.SetChart(fixture.page, 0, 0, 0, nullptr);

    QList<double> tips;
    for (QGraphicsItem* item : view.scene()->items()) {
        // The arrows are the plain polygon items. Their first corner is the tip, which lies 100
        // units (1 mm) below the top of the page.
        if (auto* arrow = qgraphicsitem_cast<QGraphicsPolygonItem*>(item)) {
            QCOMPARE(arrow->polygon().size(), 7);
            QCOMPARE(arrow->polygon().first().y(), view.PixelY(100));
            tips << arrow->polygon().first().x();
        }
    }
    std::sort(tips.begin(), tips.end());
    // The tips divide the page width into four: 5250, 10500 and 15750 for a width of 21000.
    const int quarter = width / 4;
    QCOMPARE(tips, QList<double>({ view.PixelX(quarter), view.PixelX(2 * quarter), view.PixelX(3 * quarter) }));

    // The bar spans the patch area, 6 mm high, its top 26 mm above the bottom.
    const QRectF expected(view.PixelX(1500), view.PixelY(29700 - 2600),
                          view.PixelX(600 + (columns - 1) * 700), view.PixelY(600));
    // Other rectangles may share the scene, so one match is enough. With 4 columns the bar is 600
    // + 3 * 700 = 2700 wide.
    bool found = false;
    for (QGraphicsItem* item : view.scene()->items()) {
        if (auto* rect = qgraphicsitem_cast<QGraphicsRectItem*>(item))
            found = found || rect->rect() == expected;
    }
    QVERIFY(found);
}

void DensityCanvasesTest::lettersRunRightToLeftOverTheAreas_data()
{
    QTest::addColumn<QList<int>>("areaColumns");
    QTest::addColumn<QString>("letters"); // left to right
    QTest::newRow("one area of 3") << QList<int>({ 3 }) << QStringLiteral("CBA");
    // The lettering goes on from area to area: the first area uses up A to C, then the second
    // gives D to its right column and E to its left one.
    QTest::newRow("a second area to the right") << QList<int>({ 3, 2 }) << QStringLiteral("CBAED");
    QTest::newRow("no area") << QList<int>() << QString();
}

void DensityCanvasesTest::lettersRunRightToLeftOverTheAreas()
{
    QFETCH(QList<int>, areaColumns);
    QFETCH(QString, letters);
    CVCHandyChartGraphicsView view(nullptr);
    view.SetDpi(300, 300);
    PageFixture fixture(21000, 29700);
    int left = 1000;
    for (int columns : areaColumns) {
        fixture.AddArea(4, columns, left, 2000, 600, 700);
        // Puts the next area to the right of this one: after 3 columns from 1000 it starts at 1000
        // + 2100 + 1000 = 4100.
        left += columns * 700 + 1000;
    }
    view.SetChart(fixture.page, 0, 0, 0, nullptr);
    const QList<CVCHandyChartGraphicsColumn*> columns = Columns(view.scene());
    QCOMPARE(Letters(columns), letters);
    // "A" (the rightmost column of the first area) is selected; nothing without columns.
    CVCHandyChartGraphicsColumn* selected = Selected(view.scene());
    if (letters.isEmpty()) {
        QVERIFY(view.scene()->selectedItems().isEmpty());
    } else {
        QVERIFY(selected);
        QCOMPARE(selected->GetLetterIndex(), 0);
        QVERIFY(selected->GetFrame());
    }
}

void DensityCanvasesTest::advanceGoesRoundTheColumns()
{
    CVCHandyChartGraphicsView view(nullptr);
    view.SetDpi(300, 300);
    PageFixture fixture(21000, 29700);
    fixture.AddArea(2, 3, 1000, 2000, 600, 700);
    view.SetChart(fixture.page, 0, 0, 0, nullptr);
    QList<int> order;
    for (int i = 0; i < 4; ++i) {
        // Read before the advance, so the first entry is the column SetChart selected and the
        // fourth shows the step from C back to A.
        order << Selected(view.scene())->GetLetterIndex();
        view.HandyMeasurementFinished();
    }
    QCOMPARE(order, QList<int>({ 0, 1, 2, 0 }));
    // Only the selected column is framed.
    int frames = 0;
    for (CVCHandyChartGraphicsColumn* column : Columns(view.scene()))
        frames += column->GetFrame() ? 1 : 0;
    QCOMPARE(frames, 1);
}

void DensityCanvasesTest::selectionSendsItsPositions()
{
    CVCHandyChartGraphicsView view(nullptr);
    view.SetDpi(300, 300);
    PageFixture fixture(21000, 29700);
    fixture.AddArea(3, 2, 1000, 2000, 600, 700);
    QList<QList<Position>> sent;
    QList<bool> modes;
    // Connected before SetChart, which already selects column A and sends its positions. Copying
    // the pointed-to values keeps the later comparisons independent of how long those objects
    // live.
    connect(&view, &CVCHandyChartGraphicsView::SetPatchPosition, this, [&](QList<VRSDK_PatchPosition*>& list) {
        QList<Position> positions;
        for (const VRSDK_PatchPosition* p : list)
            positions << Position({ p->Area, p->Row, p->Column });
        sent << positions;
    });
    connect(&view, &CVCHandyChartGraphicsView::SetScanMode, this, [&](bool strip) { modes << strip; });
    view.SetChart(fixture.page, 0, 0, 0, nullptr);
    // Column A: the right column (1), top to bottom, as a strip.
    QCOMPARE(sent.last(), QList<Position>({ { 0, 0, 1 }, { 0, 1, 1 }, { 0, 2, 1 } }));
    QCOMPARE(modes.last(), true);

    // A patch picked by hand: one position, a spot reading; the column's
    // deselection sent an empty list first.
    CVCHandyChartGraphicsPatch* patch = nullptr;
    for (QGraphicsItem* item : view.scene()->items()) {
        auto* candidate = dynamic_cast<CVCHandyChartGraphicsPatch*>(item);
        int area = 0, row = 0, column = 0;
        if (candidate) {
            candidate->GetPosition(area, row, column);
            if (row == 1 && column == 0)
                patch = candidate;
        }
    }
    QVERIFY(patch);
    sent.clear();
    // Selecting one item from code leaves the others selected, so the column is deselected by hand
    // first. The list was emptied just before, so it holds these two emissions alone.
    Selected(view.scene())->setSelected(false);
    patch->setSelected(true);
    QCOMPARE(sent, QList<QList<Position>>({ {}, { { 0, 1, 0 } } }));
    QCOMPARE(modes.last(), false);
    // The next patch after a reading is the one below.
    view.HandyMeasurementFinished();
    QCOMPARE(sent.last(), QList<Position>({ { 0, 2, 0 } }));
}

void DensityCanvasesTest::pageEndsWhenEveryPatchIsMeasured()
{
    CVCHandyChartGraphicsView view(nullptr);
    view.SetDpi(300, 300);
    PageFixture fixture(21000, 29700);
    fixture.AddArea(2, 2, 1000, 2000, 600, 700);
    view.SetChart(fixture.page, 0, 0, 0, nullptr);
    QSignalSpy finished(&view, &CVCHandyChartGraphicsView::AllMeasurementFinished);
    emit view.SetDisplay(CVCGraphicsPatch::DisplayWaiting);
    // Two rows of two columns make four patches. A round reports one colour and then the finished
    // reading; the signal must stay silent for three rounds and come once in the fourth.
    for (int i = 0; i < 4; ++i) {
        tChartDefinitionData::PatchColor patch = fixture.patches[size_t(i)];
        emit view.SetPatchColor(patch);
        view.HandyMeasurementFinished();
        QCOMPARE(finished.count(), i == 3 ? 1 : 0);
    }
}

// Supplies main(). The .moc include after it is needed because the Q_OBJECT class is defined in a
// .cpp file.
QTEST_MAIN(DensityCanvasesTest)
#include "DensityCanvasesTest.moc"
