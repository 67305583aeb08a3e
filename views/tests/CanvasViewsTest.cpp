// The chart canvas family: page geometry, patch items and their display
// modes, the QR item and the ID font fitting.  Every view gets a fixed
// resolution, so nothing depends on the screen.
#include "CVCChartGraphicsBarcode.h"
#include "CVCChartGraphicsPatch.h"
#include "CVCChartGraphicsView.h"
#include "CanvasFixtures.h"
#include "common/gui/WindowHelpers.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {
// At 254 dpi a length in 0.01 mm is a tenth of it in scene units.
constexpr int kDpi = 254;

// Ascending order lists the lowest item first, and items of equal z in the order they were added.
// The dynamic_cast leaves out the paper, scans and QR items that share the scene.
QList<CVCChartGraphicsPatch*> Patches(QGraphicsScene* scene)
{
    QList<CVCChartGraphicsPatch*> found;
    for (QGraphicsItem* item : scene->items(Qt::AscendingOrder)) {
        if (auto* patch = dynamic_cast<CVCChartGraphicsPatch*>(item))
            found.append(patch);
    }
    return found;
}

// Searches the scene itself rather than going through the view's signals, so a test can check what
// those signals reached. Gives null for a place without a patch.
CVCChartGraphicsPatch* PatchAt(QGraphicsScene* scene, int area, int row, int column)
{
    for (CVCChartGraphicsPatch* patch : Patches(scene)) {
        int a = 0, r = 0, c = 0;
        patch->GetPosition(a, r, c);
        if (a == area && r == row && c == column)
            return patch;
    }
    return nullptr;
}

// Rect items carry no name, so the pen tells the frame from other rectangles: dark green and
// dotted.
QList<QGraphicsRectItem*> MeasurableFrames(QGraphicsScene* scene)
{
    QList<QGraphicsRectItem*> frames;
    for (QGraphicsItem* item : scene->items()) {
        auto* rect = qgraphicsitem_cast<QGraphicsRectItem*>(item);
        if (rect != nullptr && rect->pen().color() == QColor(Qt::darkGreen) && rect->pen().style() == Qt::DotLine)
            frames.append(rect);
    }
    return frames;
}

// The target has the size of the source, so one scene unit is one pixel and pixel (x, y) lies that
// far from the source's left-top corner. Magenta marks the pixels that no item painted.
QImage Render(QGraphicsScene* scene, const QRectF& source)
{
    QImage image(source.size().toSize(), QImage::Format_ARGB32);
    image.fill(Qt::magenta);
    QPainter painter(&image);
    scene->render(&painter, QRectF(QPointF(0, 0), source.size()), source);
    return image;
}

// A parent keeps the chart view from switching its patches to the print look.
struct ChartCanvas {
    QWidget parent;
    // Owned by the parent widget, which deletes it together with the canvas; a test must not
    // delete it.
    CVCChartGraphicsView* view;
    ChartCanvas()
    {
        view = new CVCChartGraphicsView(&parent);
        // The resolution has to be fixed before a test calls SetChart, because positions and sizes
        // in the scene are worked out from it.
        view->SetDpi(kDpi, kDpi);
    }
};
}  // namespace

// Each test builds its own canvas and fixtures, so the order of the slots does not matter. A slot
// ending in _data fills the table for the test of the same name, which Qt Test then runs once per
// row. Most checks go through the scene's items, since the view hands out no patches itself.
class CanvasViewsTest : public QObject
{
    Q_OBJECT

private slots:
    void fitZoomOfEmptySceneIs100_data();
    void fitZoomOfEmptySceneIs100();
    void fitZoomFitsThePage();
    void pageIsDrawnAtPhysicalSize();
    void measurableAreaFrame_data();
    void measurableAreaFrame();
    void scanIsDrawnUnderThePage();
    void patchesFollowTheGridWithGaps();
    void patchColourReachesOnlyItsPosition();
    void patchIndexKeepsFarPlacesAndForgetsDeletedItems();
    void patchMeasureColour_data();
    void patchMeasureColour();
    void displayModeThroughSignal();
    void patchPaintModes_data();
    void patchPaintModes();
    void parentlessViewShowsPrintLook();
    void zoomKeepsTheCentre();
    void clickLeavesOneSelected();
    void selectionRelays();
    void duplicateMarksOnlyItsPatchInIdDisplay();
    void fontFitting_data();
    void fontFitting();
    void fontOfPageIsSmallestOverPatches();
    void barcodeGeometry();
    void barcodeReplacedNotAdded();
    void barcodeDrawsTheSamplePicture();
    void barcodePictureFromFile();
    void resetEmptiesTheScene();
    void patchKeptOffTheSceneOutlivesTheCanvas();
};

void CanvasViewsTest::fitZoomOfEmptySceneIs100_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("small") << QSize(40, 30);
    QTest::newRow("large") << QSize(2000, 1500);
}

void CanvasViewsTest::fitZoomOfEmptySceneIs100()
{
    QFETCH(QSize, size);
    ChartCanvas canvas;
    canvas.view->resize(size);
    QCOMPARE(canvas.view->GetFitZoom(), 100);
    // The value must hold for a scene that was never filled as well as for one that was just
    // emptied.
    canvas.view->Reset();
    QCOMPARE(canvas.view->GetFitZoom(), 100);
}

void CanvasViewsTest::fitZoomFitsThePage()
{
    ChartCanvas canvas;
    PageFixture a4(21000, 29700);
    canvas.view->SetChart(a4.page, 0, 0, 8, nullptr);
    // The paper is 2100 x 2970 units plus its hairline: the height decides.
    canvas.view->resize(1010, 1495);
    QCOMPARE(canvas.view->GetFitZoom(), 47);
    // Here the width alone would allow 5000 / 2101, more than twice the size, but 3000 / 2971 is
    // only just over 1, so the result stays at 100.
    canvas.view->resize(5000, 3000);
    QCOMPARE(canvas.view->GetFitZoom(), 100);
    // Now the width is the limit: 220 / 2101 is about 10.5 percent, and the expected zoom lies a
    // little below that plain quotient.
    canvas.view->resize(220, 5000);
    QCOMPARE(canvas.view->GetFitZoom(), 9);
}

void CanvasViewsTest::pageIsDrawnAtPhysicalSize()
{
    ChartCanvas canvas;
    PageFixture a4(21000, 29700);
    canvas.view->SetChart(a4.page, 0, 0, 8, nullptr);
    // The outline is one unit wide and centred on the paper's edge, so half a unit sticks out on
    // each side. Taking it off leaves 21000 / 10 by 29700 / 10.
    const QRectF paper = canvas.view->sceneRect().adjusted(0.5, 0.5, -0.5, -0.5);
    QCOMPARE(paper, QRectF(0, 0, 2100, 2970));

    // Different values for the two axes show up a mix-up of x and y: the paper becomes about 793.7
    // units wide and 841.9 high.
    canvas.view->SetDpi(96, 72);
    canvas.view->SetChart(a4.page, 0, 0, 8, nullptr);
    const QRectF screen = canvas.view->sceneRect().adjusted(0.5, 0.5, -0.5, -0.5);
    QCOMPARE(screen.width(), 21000 * 96 / 2540.0);
    QCOMPARE(screen.height(), 29700 * 72 / 2540.0);
}

void CanvasViewsTest::measurableAreaFrame_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("framed");
    // The frame needs more than 800 of width (4 mm on both sides) and more than 3300 of height. At
    // exactly either limit nothing is left to frame; 801 x 3301 leaves 0.1 x 0.1 units.
    QTest::newRow("800 x 3300") << 800 << 3300 << false;
    QTest::newRow("801 x 3300") << 801 << 3300 << false;
    QTest::newRow("800 x 3301") << 800 << 3301 << false;
    QTest::newRow("801 x 3301") << 801 << 3301 << true;
    QTest::newRow("A4") << 21000 << 29700 << true;
}

void CanvasViewsTest::measurableAreaFrame()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(bool, framed);
    ChartCanvas canvas;
    PageFixture page(width, height);
    canvas.view->SetChart(page.page, 0, 0, 8, nullptr);
    // The chart canvas keeps the hook empty.
    QVERIFY(MeasurableFrames(canvas.view->scene()).isEmpty());

    // An editing canvas that shows the frame, as the designer's does.
    struct FramedCanvas : CVCChartGraphicsView {
        using CVCChartGraphicsView::CVCChartGraphicsView;
        // SetChart reaches this virtual hook while it draws the page. The override hands the four
        // values on unchanged, so the rectangle checked below is the one the base class worked
        // out.
        void SetMeasurementArea(double x, double y, double w, double h) override { AddMeasurementArea(x, y, w, h); }
    };
    QWidget parent;
    auto* framedView = new FramedCanvas(&parent);
    framedView->SetDpi(kDpi, kDpi);
    framedView->SetChart(page.page, 0, 0, 8, nullptr);
    const QList<QGraphicsRectItem*> frames = MeasurableFrames(framedView->scene());
    QCOMPARE(frames.size(), framed ? 1 : 0);
    // For A4 the expected rectangle is 2100 - 80 = 2020 units wide and 2970 - 330 = 2640 high,
    // starting at x = 40 and at the paper's top.
    if (framed) {
        // 4 mm off the left and right, 33 mm off the bottom.
        QCOMPARE(frames.first()->rect(), QRectF(40, 0, width / 10.0 - 80, height / 10.0 - 330));
        QVERIFY(frames.first()->brush().style() == Qt::NoBrush);
        QCOMPARE(frames.first()->pen().widthF(), 2.0);
        QCOMPARE(frames.first()->pen().capStyle(), Qt::SquareCap);
        QCOMPARE(frames.first()->pen().joinStyle(), Qt::BevelJoin);
    }
}

void CanvasViewsTest::scanIsDrawnUnderThePage()
{
    ChartCanvas canvas;
    PageFixture page(2000, 1000);  // 200 x 100 units
    page.AddArea(1, 1, 100, 100, 600, 600);
    // Two scan pixels per scene unit in both directions, so the view has to shrink the picture to
    // the page. The left half is dark grey and the right half light grey.
    std::vector<char> scan(400 * 200);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 400; ++x)
            scan[static_cast<std::size_t>(y * 400 + x)] = static_cast<char>(x < 200 ? 40 : 220);

    canvas.view->SetChart(page.page, 400, 200, 8, scan.data());
    QList<QGraphicsPixmapItem*> pixmaps;
    for (QGraphicsItem* item : canvas.view->scene()->items())
        if (auto* pixmap = qgraphicsitem_cast<QGraphicsPixmapItem*>(item))
            pixmaps.append(pixmap);
    QCOMPARE(pixmaps.size(), 1);
    const QImage picture = pixmaps.first()->pixmap().toImage();
    QCOMPARE(picture.size(), QSize(200, 100));
    QCOMPARE(pixmaps.first()->pos(), QPointF(0, 0));
    // Both samples lie far from the border between the halves at x = 100, so smoothing while
    // scaling cannot blend the two greys there.
    QCOMPARE(picture.pixel(10, 50), qRgb(40, 40, 40));
    QCOMPARE(picture.pixel(190, 50), qRgb(220, 220, 220));
    QVERIFY(qAlpha(picture.pixel(150, 10)) == 255);
    // The scan lies above the paper; the patches tell their IDs in green.
    QVERIFY(Patches(canvas.view->scene()).first()->IsHighlight());

    // Drawing again without a scan must remove the old picture and also take the patches out of
    // their highlighted state.
    canvas.view->SetChart(page.page, 0, 0, 8, nullptr);
    for (QGraphicsItem* item : canvas.view->scene()->items())
        QVERIFY(qgraphicsitem_cast<QGraphicsPixmapItem*>(item) == nullptr);
    QVERIFY(!Patches(canvas.view->scene()).first()->IsHighlight());
}

void CanvasViewsTest::patchesFollowTheGridWithGaps()
{
    ChartCanvas canvas;
    PageFixture page(21000, 29700);
    // Declares the grid without filling it, so the records below decide which cells get an item.
    page.AddArea(2, 3, 1000, 2000, 600, 800, false);
    // Cell (1, 1) has no patch; (0, 2) is listed twice, the first one counts.
    page.AddPatch(1, 0, 0, 0, 1, 0, 0, 0);
    page.AddPatch(2, 0, 0, 1, 1, 0, 0, 0);
    page.AddPatch(3, 0, 0, 2, 1, 255, 0, 0);
    page.AddPatch(4, 0, 1, 0, 1, 0, 0, 0);
    page.AddPatch(6, 0, 1, 2, 1, 0, 0, 0);
    page.AddPatch(9, 0, 0, 2, 1, 0, 0, 255);
    page.AddPatch(7, 3, 0, 0, 1, 0, 0, 0);  // an area the page does not have
    canvas.view->SetChart(page.page, 0, 0, 8, nullptr);

    // Seven records make five items: the second one for cell (0, 2) and the one for area 3 are
    // dropped.
    QCOMPARE(Patches(canvas.view->scene()).size(), 5);
    QVERIFY(PatchAt(canvas.view->scene(), 0, 1, 1) == nullptr);
    CVCChartGraphicsPatch* last = PatchAt(canvas.view->scene(), 0, 1, 2);
    QVERIFY(last != nullptr);
    // Column 2 and row 1 at a pitch of 80 units give x = 100 + 160 = 260 and y = 200 + 80 = 280;
    // the side is 600 / 10 = 60.
    QCOMPARE(last->boundingRect(), QRectF(100 + 2 * 80, 200 + 80, 60, 60));
    CVCChartGraphicsPatch* twice = PatchAt(canvas.view->scene(), 0, 0, 2);
    // ID 3 and red come from the first record of the cell; the later one would have given ID 9 and
    // blue.
    QCOMPARE(twice->GetID(), 3);
    QCOMPARE(twice->GetDesignColor(), QColor(255, 0, 0));
    QCOMPARE(twice->GetDisplay(), 0);
}

void CanvasViewsTest::patchColourReachesOnlyItsPosition()
{
    ChartCanvas canvas;
    PageFixture page(21000, 29700);
    page.AddArea(2, 2, 1000, 1000, 600, 700);
    canvas.view->SetChart(page.page, 0, 0, 8, nullptr);
    emit canvas.view->SetDisplay(1);

    CVCChartGraphicsPatch* target = PatchAt(canvas.view->scene(), 0, 1, 0);
    CVCChartGraphicsPatch* other = PatchAt(canvas.view->scene(), 0, 0, 1);
    // Both values are kept from before the signal, to prove that a measured colour leaves them
    // alone.
    const QColor design = target->GetDesignColor();
    const int id = target->GetID();

    tChartDefinitionData::PatchColor measured;
    // An ID unlike that of the patch shows below in which modes the record's ID is taken over.
    measured.ID = 77;
    measured.Area = 0;
    measured.Row = 1;
    measured.Column = 0;
    measured.ColorSpace = 1;
    measured.ColorValue[0] = 0;
    measured.ColorValue[1] = 0;
    measured.ColorValue[2] = 255;
    emit canvas.view->SetPatchColor(measured);

    // A colour that arrives in mode 1 is stored as the measured colour and moves the patch on to
    // mode 2. Design colour and ID stay as they were.
    QCOMPARE(target->GetDisplay(), 2);
    QCOMPARE(target->GetMeasuredColor(), QColor(0, 0, 255));
    QCOMPARE(target->GetDesignColor(), design);
    QCOMPARE(target->GetID(), id);
    // The signal goes out for the whole canvas, yet the neighbour keeps its mode and the white it
    // started with as measured colour.
    QCOMPARE(other->GetDisplay(), 1);
    QCOMPARE(other->GetMeasuredColor(), QColor(Qt::white));

    // Outside the waiting and measured modes the colour is the design colour.
    emit canvas.view->SetDisplay(3);
    emit canvas.view->SetPatchColor(measured);
    // In mode 3 the same record replaces design colour and ID, and the mode does not change.
    QCOMPARE(target->GetDisplay(), 3);
    QCOMPARE(target->GetDesignColor(), QColor(0, 0, 255));
    QCOMPARE(target->GetID(), 77);

    // The item's own slot also checks the position.
    measured.Column = 1;
    measured.ColorValue[0] = 255;
    // The record now names column 1 while the target sits in column 0, so the call has no effect.
    // Had it been accepted, the colour would be (255, 0, 255).
    target->SetPatchColor(measured);
    QCOMPARE(target->GetDesignColor(), QColor(0, 0, 255));

    // Clearing reaches every patch, whatever its mode: back to mode 0 with a white design colour.
    emit canvas.view->ClearPatchColor();
    for (CVCChartGraphicsPatch* patch : Patches(canvas.view->scene())) {
        QCOMPARE(patch->GetDisplay(), 0);
        QCOMPARE(patch->GetDesignColor(), QColor(Qt::white));
    }
}

void CanvasViewsTest::patchIndexKeepsFarPlacesAndForgetsDeletedItems()
{
    ChartCanvas canvas;
    PageFixture page(21000, 29700);
    page.AddArea(2, 2, 1000, 1000, 600, 700);
    // A sparse area: one patch at its start, one 99999 columns on.
    page.AddArea(1, 100000, 1000, 5000, 600, 700, false);
    page.AddPatch(11, 1, 0, 0, 1, 0, 0, 0);
    page.AddPatch(12, 1, 0, 99999, 1, 0, 0, 0);
    canvas.view->SetChart(page.page, 0, 0, 8, nullptr);
    // Four patches from the filled area and two from the sparse one. The 100000 declared columns
    // do not create items by themselves.
    QCOMPARE(Patches(canvas.view->scene()).size(), 6);
    // In mode 3 a colour record also sets the ID, so the ID shows afterwards which item a signal
    // reached.
    emit canvas.view->SetDisplay(3);

    // Sends one record whose ID is 100 more than its red value, so red 200 must turn up as ID 300
    // on the item addressed.
    auto colour = [&canvas](int area, int row, int column, int red) {
        tChartDefinitionData::PatchColor patch;
        patch.ID = 100 + red;
        patch.Area = area;
        patch.Row = row;
        patch.Column = column;
        patch.ColorSpace = 1;
        patch.ColorValue[0] = float(red);
        emit canvas.view->SetPatchColor(patch);
    };
    CVCChartGraphicsPatch* far = PatchAt(canvas.view->scene(), 1, 0, 99999);
    CVCChartGraphicsPatch* near = PatchAt(canvas.view->scene(), 1, 0, 0);
    QVERIFY(far != nullptr && near != nullptr);
    colour(1, 0, 99999, 200);
    QCOMPARE(far->GetID(), 300);
    // The near patch keeps the ID from its page record, which shows that the far column was not
    // mapped onto the first one.
    QCOMPARE(near->GetID(), 11);
    colour(1, 0, 0, 100);
    QCOMPARE(near->GetID(), 200);
    QCOMPARE(far->GetID(), 300);

    // Deleted items leave the index; the others are still reached, one by
    // one and all at once.
    delete PatchAt(canvas.view->scene(), 0, 0, 0);
    // Deleting a graphics item takes it off its scene as well, so no removeItem is needed; the
    // pointer must not be used from here on.
    delete near;
    // This record and the next are addressed to the two deleted patches and must be dropped
    // without touching freed memory. The third goes to a patch that still exists and must arrive.
    colour(0, 0, 0, 1);
    colour(1, 0, 0, 1);
    colour(0, 1, 1, 50);
    QCOMPARE(PatchAt(canvas.view->scene(), 0, 1, 1)->GetID(), 150);
    emit canvas.view->SetDisplay(2);
    const QList<CVCChartGraphicsPatch*> left = Patches(canvas.view->scene());
    // Two of the six patches are gone. The mode change must reach the remaining four, including
    // the far one.
    QCOMPARE(left.size(), 4);
    for (CVCChartGraphicsPatch* patch : left)
        QCOMPARE(patch->GetDisplay(), 2);
    // Leaves the sparse area without any item; both a single colour and a clear must still work
    // after that.
    delete far;
    colour(1, 0, 99999, 1);
    emit canvas.view->ClearPatchColor();
    for (CVCChartGraphicsPatch* patch : Patches(canvas.view->scene()))
        QCOMPARE(patch->GetDisplay(), 0);
}

void CanvasViewsTest::patchMeasureColour_data()
{
    QTest::addColumn<int>("measuredCount");
    QTest::addColumn<QList<int>>("colourSpaces");
    QTest::addColumn<int>("clears");
    QTest::addColumn<int>("colours");
    // Both records have a colour space, but with a measured count of 0 none of them is sent; the
    // old colours are cleared all the same.
    QTest::newRow("nothing measured") << 0 << QList<int>{1, 1} << 1 << 0;
    // The sheet claims two measured patches, but no record has a colour. Then nothing is emitted,
    // not even the clear, and the canvas keeps what it shows.
    QTest::newRow("no colour at all") << 2 << QList<int>{0, 0} << 0 << 0;
    // One clear and then one signal for each record with a colour space; the middle record has
    // none and is skipped.
    QTest::newRow("some coloured") << 2 << QList<int>{1, 0, 2} << 1 << 2;
}

void CanvasViewsTest::patchMeasureColour()
{
    QFETCH(int, measuredCount);
    QFETCH(QList<int>, colourSpaces);
    QFETCH(int, clears);
    QFETCH(int, colours);

    ChartCanvas canvas;
    PageFixture page(21000, 29700);
    page.AddArea(1, 3, 1000, 1000, 600, 700);
    canvas.view->SetChart(page.page, 0, 0, 8, nullptr);
    emit canvas.view->SetDisplay(1);

    // No image is needed here, only the records. AddPoint copies a point into the vector, so the
    // ID and the colour are set on the stored element afterwards.
    SheetFixture sheet(0, 0, 300);
    for (int i = 0; i < colourSpaces.size(); ++i) {
        sheet.AddPoint(0, 0, i, 0, 0);
        sheet.points.back().ID = 10 + i;
        sheet.points.back().ColorSpace = colourSpaces.at(i);
        // Fills all eight values with 50 to 57, so that values beyond those the colour space uses
        // are seen to be cut off.
        for (int v = 0; v < 8; ++v)
            sheet.points.back().ColorValue[v] = 50.0f + v;
    }
    // Overrides the count kept by AddPoint, which is 0 here because no point was added as
    // measured.
    sheet.sheet.MeasuredCount = measuredCount;

    QSignalSpy cleared(canvas.view, &CVCGraphicsView::ClearPatchColor);
    QSignalSpy coloured(canvas.view, &CVCGraphicsView::SetPatchColor);
    canvas.view->SetPatchMeasureColor(sheet.sheet);
    QCOMPARE(cleared.count(), clears);
    QCOMPARE(coloured.count(), colours);

    if (colours > 0) {
        // In record order, with only the significant values.
        const auto first = coloured.at(0).at(0).value<ChartDefinitionData::PatchColor>();
        QCOMPARE(first.ID, 10);
        QCOMPARE(first.Column, 0);
        // Colour space 1 passes on three values: the third is 52, while the fourth arrives as 0
        // although the record held 53.
        QCOMPARE(first.ColorValue[2], 52.0f);
        QCOMPARE(first.ColorValue[3], 0.0f);
        const auto cmyk = coloured.at(1).at(0).value<ChartDefinitionData::PatchColor>();
        // The second signal belongs to column 2, as column 1 has no colour space. With colour
        // space 2 four values pass, and the fifth, 54 in the record, arrives as 0.
        QCOMPARE(cmyk.Column, 2);
        QCOMPARE(cmyk.ColorSpace, 2);
        QCOMPARE(cmyk.ColorValue[3], 53.0f);
        QCOMPARE(cmyk.ColorValue[4], 0.0f);
        // The clear came first, so the coloured patches are measured now.
        QCOMPARE(PatchAt(canvas.view->scene(), 0, 0, 1)->GetDisplay(), 0);
        // The canvas was in mode 1 and the clear put it back to mode 0. In that mode an incoming
        // colour becomes the design colour, so the mode stays 0 and the design colour reads 50,
        // 51, 52.
        QCOMPARE(PatchAt(canvas.view->scene(), 0, 0, 0)->GetDisplay(), 0);
        QCOMPARE(PatchAt(canvas.view->scene(), 0, 0, 0)->GetDesignColor(), QColor(50, 51, 52));
    }
}

void CanvasViewsTest::displayModeThroughSignal()
{
    ChartCanvas canvas;
    PageFixture page(21000, 29700);
    page.AddArea(2, 2, 1000, 1000, 600, 700);
    canvas.view->SetChart(page.page, 0, 0, 8, nullptr);
    QSignalSpy spy(canvas.view, &CVCGraphicsView::SetDisplay);
    for (int mode : {1, 3, 5, 0}) {
        emit canvas.view->SetDisplay(mode);
        for (CVCChartGraphicsPatch* patch : Patches(canvas.view->scene()))
            QCOMPARE(patch->GetDisplay(), mode);
    }
    // One count per emit: neither the view nor a patch may answer a mode change by emitting the
    // signal again.
    QCOMPARE(spy.count(), 4);
}

void CanvasViewsTest::patchPaintModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<QColor>("inside");   // near the left-top corner
    QTest::addColumn<QColor>("corner");   // near the right-bottom corner
    QTest::addColumn<QColor>("edge");     // on the outline
    const QColor design(200, 40, 40);
    const QColor measured(20, 20, 200);
    const QColor none(Qt::magenta);  // the background shows through
    QTest::newRow("colour") << 0 << false << design << design << QColor(Qt::black);
    // Two colours share the patch: the design colour on the left-top side, and on the right-bottom
    // side white for as long as no measured colour is shown.
    QTest::newRow("waiting") << 1 << false << design << QColor(Qt::white) << QColor(Qt::black);
    QTest::newRow("measured") << 2 << false << design << measured << QColor(Qt::black);
    // The print look has no outline, so the edge has the design colour too. The next row checks
    // that a selection does not bring one back.
    QTest::newRow("print") << 4 << false << design << design << design;
    QTest::newRow("print selected") << 4 << true << design << design << design;
    // Nothing is filled in this mode: both inner samples keep the magenta of the empty image and
    // only the red outline is painted.
    QTest::newRow("outline") << 5 << false << none << none << QColor(Qt::red);
    QTest::newRow("colour selected") << 0 << true << design << design << QColor(Qt::red);
}

void CanvasViewsTest::patchPaintModes()
{
    QFETCH(int, mode);
    QFETCH(bool, selected);
    QFETCH(QColor, inside);
    QFETCH(QColor, corner);
    QFETCH(QColor, edge);

    QGraphicsScene scene;
    tChartDefinitionData::PatchColor patch;
    patch.ColorSpace = 1;
    patch.ColorValue[0] = 200;
    patch.ColorValue[1] = 40;
    patch.ColorValue[2] = 40;
    auto* item = new CVCChartGraphicsPatch(QPointF(0, 0), QSizeF(40, 40), patch, {}, 8, false);
    // The scene owns the item from here on and deletes it at the end of the test. No view takes
    // part, so the patch is painted on its own.
    scene.addItem(item);
    // The patch must wait for a measurement before the second colour comes. In mode 0 that colour
    // would overwrite the design colour and the rows could not tell the two apart.
    item->SetDisplay(1);
    patch.ColorValue[0] = 20;
    patch.ColorValue[1] = 20;
    patch.ColorValue[2] = 200;
    item->SetPatchColor(patch);  // the measured colour
    // The colour above has already moved the patch to mode 2, so the mode of the row is set last.
    item->SetDisplay(mode);
    item->setSelected(selected);

    const QImage image = Render(&scene, QRectF(0, 0, 40, 40));
    QCOMPARE(QColor(image.pixel(8, 8)), inside);
    QCOMPARE(QColor(image.pixel(34, 34)), corner);
    // Row 0 of the image lies on the top outline; x = 20 is the middle of the side, away from the
    // corners.
    QCOMPARE(QColor(image.pixel(20, 0)), edge);
}

void CanvasViewsTest::parentlessViewShowsPrintLook()
{
    CVCChartGraphicsView view(nullptr);
    view.SetDpi(kDpi, kDpi);
    PageFixture page(21000, 29700);
    page.AddArea(1, 2, 1000, 1000, 600, 700);
    // The spy must exist before SetChart, since the mode is sent out while the page is being
    // drawn.
    QSignalSpy spy(&view, &CVCGraphicsView::SetDisplay);
    view.SetChart(page.page, 0, 0, 8, nullptr);
    QCOMPARE(spy.count(), 1);
    // The view itself sends mode 4 once, and the patches receive it through the same signal that
    // the tests emit by hand.
    QCOMPARE(spy.first().first().toInt(), 4);
    for (CVCChartGraphicsPatch* patch : Patches(view.scene()))
        QCOMPARE(patch->GetDisplay(), 4);
}

void CanvasViewsTest::zoomKeepsTheCentre()
{
    ChartCanvas canvas;
    PageFixture a4(21000, 29700);
    canvas.view->SetChart(a4.page, 0, 0, 8, nullptr);
    canvas.view->resize(400, 300);
    canvas.parent.show();
    // The viewport gets its final size only when the window is shown, and the centre is measured
    // from that size.
    QVERIFY(QTest::qWaitForWindowExposed(&canvas.parent));
    // A point well inside the page. Even at 37 percent the 400 x 300 pixels show only about 1081 x
    // 811 units, which fit around it, so the scroll range does not push the centre away.
    canvas.view->centerOn(1200, 1700);
    const auto centre = [&] {
        return canvas.view->mapToScene(canvas.view->viewport()->rect()).boundingRect().center();
    };
    const QPointF before = centre();
    for (int zoom : {200, 37, 150, 100}) {
        canvas.view->SetZoom(zoom);
        // The zoom is absolute: the transform is compared with a fresh scale, so factors must not
        // multiply from one step to the next.
        QCOMPARE(canvas.view->transform(), QTransform::fromScale(zoom / 100.0, zoom / 100.0));
        const QPointF after = centre();
        // Scrolling works in whole pixels, and one pixel is 100 / zoom units. The tolerance is
        // that plus one unit: 1.5 at 200 percent and about 3.7 at 37 percent.
        QVERIFY2(qAbs(after.x() - before.x()) < 100.0 / zoom + 1 && qAbs(after.y() - before.y()) < 100.0 / zoom + 1,
                 qPrintable(QString("%1: %2,%3 -> %4,%5").arg(zoom).arg(before.x()).arg(before.y())
                                .arg(after.x()).arg(after.y())));
    }
    // The zoom survives a redraw.
    canvas.view->SetZoom(50);
    canvas.view->SetChart(a4.page, 0, 0, 8, nullptr);
    // SetChart rebuilds the scene but must leave the view's scale alone, so the factor is still 50
    // / 100.
    QCOMPARE(canvas.view->transform().m11(), 0.5);
}

void CanvasViewsTest::clickLeavesOneSelected()
{
    ChartCanvas canvas;
    PageFixture page(6000, 4000);
    page.AddArea(1, 3, 500, 500, 1000, 1500);
    canvas.view->SetChart(page.page, 0, 0, 8, nullptr);
    canvas.view->resize(800, 600);
    canvas.parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&canvas.parent));

    CVCChartGraphicsPatch* first = PatchAt(canvas.view->scene(), 0, 0, 0);
    CVCChartGraphicsPatch* third = PatchAt(canvas.view->scene(), 0, 0, 2);
    first->setSelected(true);
    QVERIFY(first->isSelected());

    // A Control-click would add to the selection on a plain canvas.
    const QPoint at = canvas.view->mapFromScene(third->boundingRect().center());
    // A graphics view takes mouse input on its viewport, and mapFromScene gives viewport
    // coordinates, so the click is sent there and not to the view.
    QTest::mouseClick(canvas.view->viewport(), Qt::LeftButton, Qt::ControlModifier, at);
    QVERIFY(third->isSelected());
    QVERIFY(!first->isSelected());
    // The patch selected before the click has lost its selection although Control was held, so one
    // item is left.
    QCOMPARE(canvas.view->scene()->selectedItems().size(), 1);

    // Programmatic selections are left alone.
    first->setSelected(true);
    // The limit to one item belongs to the click; a call to setSelected adds to the selection as
    // usual.
    QCOMPARE(canvas.view->scene()->selectedItems().size(), 2);
}

void CanvasViewsTest::selectionRelays()
{
    ChartCanvas canvas;
    PageFixture page(6000, 4000);
    page.AddArea(1, 3, 500, 500, 1000, 1500);
    canvas.view->SetChart(page.page, 0, 0, 8, nullptr);
    QSignalSpy selected(canvas.view, &CVCGraphicsView::SelectPatch);
    QSignalSpy cleared(canvas.view, &CVCGraphicsView::ClearPatch);

    // The three numbers are area, row and column, in the order in which SelectPatch reports them
    // back below.
    emit canvas.view->SetSelected(0, 0, 1);
    CVCChartGraphicsPatch* middle = PatchAt(canvas.view->scene(), 0, 0, 1);
    QVERIFY(middle->isSelected());
    // The selected patch is lifted above its neighbours at z = 0 and drops back when the selection
    // is cleared.
    QCOMPARE(middle->zValue(), 0.1);
    // One request gives one report, so a listener that answers SelectPatch is not called twice.
    QCOMPARE(selected.count(), 1);
    QCOMPARE(selected.first(), (QList<QVariant>{0, 0, 1}));

    emit canvas.view->ClearSelected();
    QVERIFY(!middle->isSelected());
    QCOMPARE(middle->zValue(), 0.0);
    QCOMPARE(cleared.count(), 1);
}

void CanvasViewsTest::duplicateMarksOnlyItsPatchInIdDisplay()
{
    ChartCanvas canvas;
    PageFixture page(21000, 29700);
    page.AddArea(1, 3, 1000, 1000, 600, 700);
    page.AddArea(2, 3, 1000, 5000, 600, 700);
    canvas.view->SetChart(page.page, 0, 0, 8, nullptr);
    emit canvas.view->SetDuplicated(1, 0, 2, true);

    for (CVCChartGraphicsPatch* patch : Patches(canvas.view->scene())) {
        int a = 0, r = 0, c = 0;
        patch->GetPosition(a, r, c);
        // The second area has a patch at the same row and column numbers as the first, so this
        // also shows that the area is compared.
        QCOMPARE(patch->IsDuplicated(), a == 1 && r == 0 && c == 2);
    }

    CVCChartGraphicsPatch* marked = PatchAt(canvas.view->scene(), 1, 0, 2);
    const QRectF box = marked->boundingRect();
    // Renders anew at each call, so it sees the state at that moment. Pixel (3, 3) lies inside the
    // outline and near the corner.
    const auto cornerColour = [&] {
        const QImage image = Render(canvas.view->scene(), box);
        return QColor(image.pixel(3, 3));
    };
    QCOMPARE(cornerColour(), QColor(20, 0, 128));  // its design colour
    // The duplicate mark was set in mode 0, where it did not show; it turns yellow only with the
    // ID display.
    emit canvas.view->SetDisplay(3);
    QCOMPARE(cornerColour(), QColor(Qt::yellow));
    // Unmarked patches are transparent in ID display: the white paper shows.
    const QImage image = Render(canvas.view->scene(), PatchAt(canvas.view->scene(), 1, 0, 1)->boundingRect());
    QCOMPARE(QColor(image.pixel(3, 3)), QColor(Qt::white));

    emit canvas.view->SetDuplicated(1, 0, 2, false);
    // With the mark taken back the patch is transparent again, without a further change of mode.
    QCOMPARE(cornerColour(), QColor(Qt::white));
}

void CanvasViewsTest::fontFitting_data()
{
    QTest::addColumn<int>("dpi");
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("size");  // patch side, 0.01 mm
    // The two groups of rows pin the ends of the range: 4 points below the basic font when the
    // text reaches the patch at any size, 4 above when it never does. The number of digits makes
    // no difference at these ends.
    QTest::addColumn<int>("offset");  // from the basic font's size
    // At 10 dpi a 3 mm patch is about 1 pixel: any text reaches it.
    QTest::newRow("five digits on 3 mm") << 10 << 12345 << 300 << -4;
    QTest::newRow("one digit on 3 mm") << 10 << 7 << 300 << -4;
    // At 100000 dpi a 20 mm patch is 78740 pixels: no text reaches it.
    QTest::newRow("one digit on 20 mm") << 100000 << 7 << 2000 << 4;
    QTest::newRow("five digits on 20 mm") << 100000 << 12345 << 2000 << 4;
}

void CanvasViewsTest::fontFitting()
{
    QFETCH(int, dpi);
    QFETCH(int, id);
    QFETCH(int, size);
    QFETCH(int, offset);
    // Offsets are counted from the basic font, so the expected values hold whatever point size
    // that font has.
    const int base = GetBasicFont().pointSize();
    ChartCanvas canvas;
    canvas.view->SetDpi(dpi, dpi);
    tChartDefinitionData::PatchColor patch;
    patch.ID = id;
    const QSizeF pixels(canvas.view->PixelX(size), canvas.view->PixelY(size));
    // The list holds one pixel size per area, and the patch's area is the index into it.
    QCOMPARE(canvas.view->GetFontPointSize(patch, {pixels}), base + offset);
    // A patch of an area the list does not have is not constrained.
    patch.Area = 1;
    // Area 1 lies beyond the single entry, so the upper end is returned even in the rows where the
    // patch is tiny.
    QCOMPARE(canvas.view->GetFontPointSize(patch, {pixels}), base + 4);
}

void CanvasViewsTest::fontOfPageIsSmallestOverPatches()
{
    const int base = GetBasicFont().pointSize();
    ChartCanvas canvas;
    canvas.view->SetDpi(100000, 100000);
    PageFixture page(21000, 29700);
    // Without patches no minimum is found, and the result is a fixed 99 that does not depend on
    // the basic font.
    QCOMPARE(canvas.view->GetFontPointSize(page.page), 99);  // no patches
    page.AddArea(1, 2, 1000, 1000, 2000, 2100);
    // At this resolution a 20 mm patch is far larger than any text, so the upper end applies.
    QCOMPARE(canvas.view->GetFontPointSize(page.page), base + 4);
    page.AddArea(1, 1, 1000, 9000, 0, 10);  // zero-sized patches reach any text
    // One area with no room for text pulls the whole page down: the result is the minimum over the
    // patches, not a size for each area.
    QCOMPARE(canvas.view->GetFontPointSize(page.page), base - 4);

    canvas.view->SetChart(page.page, 0, 0, 8, nullptr);
    // SetChart gives this one size to all patches, the roomy ones in the first area included.
    for (CVCChartGraphicsPatch* patch : Patches(canvas.view->scene()))
        QCOMPARE(patch->GetFontPointSize(), base - 4);
    emit canvas.view->SetFontPointSize(11);
    for (CVCChartGraphicsPatch* patch : Patches(canvas.view->scene()))
        QCOMPARE(patch->GetFontPointSize(), 11);
}

void CanvasViewsTest::barcodeGeometry()
{
    ChartCanvas canvas;
    canvas.view->SetDpi(2540, 2540);  // one unit per 0.01 mm
    canvas.view->SetBarcodeImageMargin(237);
    tChartDefinitionData::tBarcodeCoordinate qr;
    qr.LeftTopX = 1500;
    qr.LeftTopY = 700;
    qr.Width = 2000;
    qr.Height = 2000;
    // The margin is 1000 less the image margin: 1000 - 237 = 763 on both axes. Left-top and size
    // come from the coordinate unchanged.
    QCOMPARE(canvas.view->GetBarcodeMargin(), QSizeF(763, 763));
    QCOMPARE(canvas.view->GetBarcodeLeftTop(qr), QPointF(1500, 700));
    QCOMPARE(canvas.view->GetBarcodeSize(qr), QSizeF(2000, 2000));

    // The item adds the margin on both sides of the code, 763 + 2000 + 763 = 3526, while its
    // left-top corner stays at the coordinate.
    canvas.view->SetBarcode(qr);
    QList<QGraphicsItem*> codes;
    for (QGraphicsItem* item : canvas.view->scene()->items())
        if (dynamic_cast<CVCChartGraphicsBarcode*>(item))
            codes.append(item);
    QCOMPARE(codes.size(), 1);
    // A white square of 35.26 mm from the coordinate's left-top.
    QCOMPARE(codes.first()->boundingRect(), QRectF(1500, 700, 3526, 3526));
    // The data value -1 and the missing selectable flag keep the QR item out of clicks and
    // selections meant for patches.
    QCOMPARE(codes.first()->data(Qt::UserRole).toInt(), -1);
    QVERIFY(!(codes.first()->flags() & QGraphicsItem::ItemIsSelectable));

    // At the screen resolution the square keeps its real size.
    canvas.view->SetDpi(96, 96);
    // The item is set again after the change of resolution; its width is then 3526 * 96 / 2540,
    // about 133.3 units.
    canvas.view->SetBarcode(qr);
    for (QGraphicsItem* item : canvas.view->scene()->items())
        if (dynamic_cast<CVCChartGraphicsBarcode*>(item))
            QCOMPARE(item->boundingRect().width(), 3526 * 96 / 2540.0);
}

void CanvasViewsTest::barcodeReplacedNotAdded()
{
    ChartCanvas canvas;
    PageFixture page(21000, 29700);
    page.AddArea(1, 2, 1000, 6000, 600, 700);
    canvas.view->SetChart(page.page, 0, 0, 8, nullptr);
    tChartDefinitionData::tBarcodeCoordinate qr;
    qr.Width = qr.Height = 1500;
    canvas.view->SetBarcode(qr);
    // A QPointer turns null when its object is destroyed, so it tells an item that was freed from
    // one that was only taken off the scene.
    QPointer<QGraphicsObject> first;
    for (QGraphicsItem* item : canvas.view->scene()->items())
        if (auto* code = dynamic_cast<CVCChartGraphicsBarcode*>(item))
            first = code;
    QVERIFY(first);

    canvas.view->SetBarcode(qr);
    int codes = 0;
    for (QGraphicsItem* item : canvas.view->scene()->items())
        codes += dynamic_cast<CVCChartGraphicsBarcode*>(item) != nullptr ? 1 : 0;
    QCOMPARE(codes, 1);
    QVERIFY(first.isNull());  // the item taken out was freed
    // Exchanging the QR item must leave the chart's own patches in place.
    QCOMPARE(Patches(canvas.view->scene()).size(), 2);

    canvas.view->ResetBarcode();
    for (QGraphicsItem* item : canvas.view->scene()->items())
        QVERIFY(dynamic_cast<CVCChartGraphicsBarcode*>(item) == nullptr);
}

void CanvasViewsTest::barcodeDrawsTheSamplePicture()
{
    // Checked first, so that an unreadable picture fails with this message and not as a puzzling
    // count of dark pixels below.
    QVERIFY2(!CVCChartGraphicsBarcode::SampleImage().isNull(), "the QR sample picture must be readable as TIFF");
    QGraphicsScene scene;
    // The item covers 20 + 200 + 20 = 240 units each way, which is also the size of the rendered
    // area.
    auto* code = new CVCChartGraphicsBarcode(QPointF(0, 0), QSizeF(200, 200), QSizeF(20, 20));
    scene.addItem(code);
    const QImage image = Render(&scene, QRectF(0, 0, 240, 240));
    // The margin is white; the picture has dark modules inside it.
    for (const QPoint& at : {QPoint(5, 5), QPoint(235, 120), QPoint(120, 235)})
        QCOMPARE(QColor(image.pixel(at)), QColor(Qt::white));
    int dark = 0;
    for (int y = 20; y < 220; ++y)
        for (int x = 20; x < 220; ++x)
            dark += qGray(image.pixel(x, y)) < 64 ? 1 : 0;
    // The code area has 40000 pixels, and between 8000 and 32000 of them must be dark. That rules
    // out a blank or solid square without tying the test to the exact pattern.
    QVERIFY(dark > 200 * 200 / 5);
    QVERIFY(dark < 200 * 200 * 4 / 5);
}

void CanvasViewsTest::barcodePictureFromFile()
{
    ChartCanvas canvas;
    canvas.view->SetBarcodeImageMargin(237);
    const QString path = QStringLiteral(":/CMervik/Resource/barcode_image.tiff");
    QVERIFY(!CVCChartGraphicsBarcode::SampleImage().isNull());  // makes the pictures available
    canvas.view->SetBarcode(path, 2000, 3000);
    QList<QGraphicsPixmapItem*> pictures;
    for (QGraphicsItem* item : canvas.view->scene()->items())
        if (auto* pixmap = qgraphicsitem_cast<QGraphicsPixmapItem*>(item))
            pictures.append(pixmap);
    // The position works out as 2763 / 10 = 276.3 and 3763 / 10 = 376.3 units, from the QR
    // position less 237 plus 1000.
    QCOMPARE(pictures.size(), 1);
    // Moved to the QR position less the margin, plus the 10 mm frame.
    QCOMPARE(pictures.first()->pos(), QPointF((2000 - 237 + 1000) / 10.0, (3000 - 237 + 1000) / 10.0));
    // The picture item keeps the pixels of the file; its pixmap is not resized to the resolution
    // of the view.
    QCOMPARE(pictures.first()->pixmap().size(), CVCChartGraphicsBarcode::SampleImage().size());

    // A file that cannot be read must not add a second picture item to the scene.
    canvas.view->SetBarcode(QStringLiteral("/nonexistent/qr.tiff"), 0, 0);
    int count = 0;
    for (QGraphicsItem* item : canvas.view->scene()->items())
        count += qgraphicsitem_cast<QGraphicsPixmapItem*>(item) != nullptr ? 1 : 0;
    QCOMPARE(count, 1);
}

void CanvasViewsTest::resetEmptiesTheScene()
{
    ChartCanvas canvas;
    PageFixture page(21000, 29700);
    page.AddArea(2, 2, 1000, 1000, 600, 700);
    canvas.view->SetChart(page.page, 0, 0, 8, nullptr);
    // Watches one patch through a QPointer: an empty scene alone would not show whether the items
    // were deleted or merely removed.
    QPointer<CVCChartGraphicsPatch> patch = Patches(canvas.view->scene()).first();
    canvas.view->Reset();
    QVERIFY(canvas.view->scene()->items().isEmpty());
    QVERIFY(patch.isNull());
    QCOMPARE(canvas.view->GetFitZoom(), 100);
    // A patch colour after the reset reaches nothing and breaks nothing.
    tChartDefinitionData::PatchColor colour;
    colour.ColorSpace = 1;
    // The patches are deleted by now, so this signal and the next must not follow a pointer kept
    // from before the reset.
    emit canvas.view->SetPatchColor(colour);
    emit canvas.view->SetDisplay(2);
}

void CanvasViewsTest::patchKeptOffTheSceneOutlivesTheCanvas()
{
    // An editor may hold patch items it took off the canvas (for its undo)
    // while the canvas redraws or goes away.
    PageFixture page(21000, 29700);
    page.AddArea(1, 2, 1000, 1000, 600, 700);
    // Declared outside the block, so that the patch lives on when the canvas at the end of the
    // block is destroyed.
    std::unique_ptr<CVCChartGraphicsPatch> kept;
    {
        ChartCanvas canvas;
        canvas.view->SetChart(page.page, 0, 0, 8, nullptr);
        CVCChartGraphicsPatch* patch = PatchAt(canvas.view->scene(), 0, 0, 1);
        canvas.view->scene()->removeItem(patch);
        // removeItem passes ownership to the caller. From here the unique_ptr is the only owner,
        // and redrawing the canvas must not delete the patch.
        kept.reset(patch);
        QSignalSpy selected(canvas.view, &CVCGraphicsView::SelectPatch);
        canvas.view->SetChart(page.page, 0, 0, 8, nullptr);  // a new page
        QGraphicsScene other;
        // A second scene makes the selection change a real one; the patch must not report it to
        // the view it came from.
        other.addItem(kept.get());
        kept->setSelected(true);
        QCOMPARE(selected.count(), 0);  // the old item no longer speaks for the canvas
        // A scene deletes the items it still holds when it is destroyed, so without this line the
        // patch would be freed twice.
        other.removeItem(kept.get());
    }
    // The patch is destroyed when its former view no longer exists, so its destructor has to
    // manage without that view.
    kept.reset();  // after the canvas: nothing left to reach
}

// Supplies main with a QApplication, which the widgets and scenes of the tests need. The moc file
// is included below because the class with Q_OBJECT is declared in a source file.
QTEST_MAIN(CanvasViewsTest)
#include "CanvasViewsTest.moc"
