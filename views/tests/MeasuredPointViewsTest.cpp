// The measured-point canvases, the rubber band of the editing canvas and the
// undo commands over measuring points.
#include "AddCommand.h"
#include "CVCEditMeasuredPointGraphicsView.h"
#include "CVCMeasuredPointGraphicsPatch.h"
#include "CVCMeasuredPointGraphicsView.h"
#include "CanvasFixtures.h"
#include "DeleteCommand.h"

#include <QGraphicsPathItem>
#include <QGraphicsPixmapItem>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QUndoStack>

namespace {
QList<CVCMeasuredPointGraphicsPatch*> Dots(QGraphicsScene* scene)
{
    QList<CVCMeasuredPointGraphicsPatch*> dots;
    // Ascending order lists siblings of equal Z in the order they were added, so dots.at(0)
    // belongs to the first AddPoint call. The default order would turn the list round.
    for (QGraphicsItem* item : scene->items(Qt::AscendingOrder))
        if (auto* dot = dynamic_cast<CVCMeasuredPointGraphicsPatch*>(item))
            dots.append(dot);
    return dots;
}

// Counts by type(), so items of other types are left out. The editing canvas draws a kept
// rectangle as one path item, which lets the tests compare this count with the size of
// GetClipRects().
int PathItems(QGraphicsScene* scene)
{
    int count = 0;
    for (QGraphicsItem* item : scene->items())
        count += item->type() == QGraphicsPathItem::Type ? 1 : 0;
    return count;
}

// Control stays down until a call with false. sendEvent delivers the event to the view at once and
// without keyboard focus, so the next Band() already meets the new state.
void Control(QWidget* view, bool down)
{
    QKeyEvent event(down ? QEvent::KeyPress : QEvent::KeyRelease, Qt::Key_Control,
                    down ? Qt::ControlModifier : Qt::NoModifier);
    QApplication::sendEvent(view, &event);
}

// An editing canvas over a 1000 x 1000 unit scan (300 dpi shown at 300 dpi),
// shown unzoomed with the scan's left-top corner at the viewport's.
struct EditCanvas {
    CVCEditMeasuredPointGraphicsView view{nullptr};
    bool exposed = false;
    SheetFixture sheet{1000, 1000, 300};

    // Point i lands at (1000 + 200 i) / 2540 * 300 units on both axes: 118.1 for i = 0, 141.7 for
    // i = 1. Tests that draw bands rely on these places.
    EditCanvas()
    {
        view.SetDpi(300, 300);
        // Points every 1 mm (11.8 units) along a diagonal band.
        for (int i = 0; i < 40; ++i)
            sheet.AddPoint(0, i, 0, 1000 + 200 * i, 1000 + 200 * i, i % 2 == 0);
        view.SetMeasuredPoint(sheet.sheet);
        // Larger than the 1000 unit scan, so the bands can be drawn without scrolling. The window
        // has to be on screen before the mouse events of a drag are sent to it.
        view.resize(1100, 1100);
        view.show();
        exposed = QTest::qWaitForWindowExposed(&view);
        view.centerOn(view.sceneRect().center());
    }
    // Rounds to whole viewport pixels, which is why the checks of band edges allow a difference of
    // one unit.
    QPoint At(double x, double y) const { return view.mapFromScene(QPointF(x, y)); }
    void Band(double x1, double y1, double x2, double y2)
    {
        Drag(view.viewport(), At(x1, y1), At(x2, y2));
    }
};
}  // namespace

// There are no fields: every test builds its own canvas or scene, so the tests do not depend on
// the order in which they run.
class MeasuredPointViewsTest : public QObject
{
    Q_OBJECT

private slots:
    void sheetIsDrawnAtItsResolution_data();
    void sheetIsDrawnAtItsResolution();
    void everyRecordGetsADot();
    void dotPaintsRedOrYellow();
    void dotCopyIsSelectable();
    void sheetWithoutScan();
    void editCanvasAddsFrameAndSelectableDots();
    void bandWithoutControlKeepsOneRectangle();
    void bandOnOneLineIsNotTaken_data();
    void bandOnOneLineIsNotTaken();
    void fiftyRectanglesWithControl();
    void overlappingOrOutsideBandIsRefused();
    void bandSelectsTheDotsInside();
    void clearClipRectsRemovesThePaths();
    void deleteUndoRedo();
    void deletedPointsAreFreedWithTheStack();
    void addCommandMirrorsDelete();
};

void MeasuredPointViewsTest::sheetIsDrawnAtItsResolution_data()
{
    QTest::addColumn<int>("dpiCode");
    QTest::addColumn<QSizeF>("size");
    // The expected size is pixels * 300 / scan dpi, because the view is set to 300 dpi: 100 x 50
    // pixels scanned at 150 dpi become 200 x 100, and at 600 dpi 50 x 25.
    QTest::newRow("300 dpi") << 300 << QSizeF(100, 50);
    QTest::newRow("0 means 150 dpi") << 0 << QSizeF(200, 100);
    QTest::newRow("150 dpi") << 150 << QSizeF(200, 100);
    QTest::newRow("600 dpi") << 600 << QSizeF(50, 25);
}

void MeasuredPointViewsTest::sheetIsDrawnAtItsResolution()
{
    QFETCH(int, dpiCode);
    QFETCH(QSizeF, size);
    CVCMeasuredPointGraphicsView view(nullptr);
    view.SetDpi(300, 300);
    QVERIFY(!view.IsMeasuredPoint());
    SheetFixture sheet(100, 50, dpiCode);
    view.SetMeasuredPoint(sheet.sheet);
    QVERIFY(view.IsMeasuredPoint());
    // The scene rectangle reaches half a unit beyond the sheet on each side: 101 x 51 for a sheet
    // of 100 x 50.
    QCOMPARE(view.sceneRect().adjusted(0.5, 0.5, -0.5, -0.5).size(), size);

    QGraphicsPixmapItem* scan = nullptr;
    for (QGraphicsItem* item : view.scene()->items())
        if (auto* pixmap = qgraphicsitem_cast<QGraphicsPixmapItem*>(item))
            scan = pixmap;
    QVERIFY(scan != nullptr);
    const QImage picture = scan->pixmap().toImage();
    QCOMPARE(QSizeF(picture.size()), size);
    // Nearest pixel, grey as the byte: pixel (x, y) of the scan is byte y * 100 + x.
    const int x = 37, y = 21;
    const int sx = static_cast<int>(x * size.width() / 100), sy = static_cast<int>(y * size.height() / 50);
    // Left out for 600 dpi, where the picture is smaller than the scan and several scan pixels
    // share one picture pixel. Otherwise scan pixel (37, 21) is byte 2137 and must show the grey
    // 2137 % 251 = 129; at 150 dpi it is looked up at (74, 42).
    if (size.width() >= 100) {
        const int v = (y * 100 + x) % 251;
        QCOMPARE(picture.pixel(sx, sy), qRgb(v, v, v));
    }
    // The measured-point canvas itself shows no measurable-area frame.
    for (QGraphicsItem* item : view.scene()->items()) {
        // Items that are not rectangles give null and pass; a rectangle with another pen style is
        // allowed too.
        auto* rect = qgraphicsitem_cast<QGraphicsRectItem*>(item);
        QVERIFY(rect == nullptr || rect->pen().style() != Qt::DotLine);
    }
}

void MeasuredPointViewsTest::everyRecordGetsADot()
{
    CVCMeasuredPointGraphicsView view(nullptr);
    // Unequal values show that each axis has its own scale: x is 1000 / 2540 * 254 = 100 and y is
    // 2000 / 2540 * 508 = 400. The dot's box reaches 2.5 units from that centre to every side.
    view.SetDpi(254, 508);
    SheetFixture sheet(100, 100, 300);
    sheet.AddPoint(0, 0, 0, 1000, 2000, true);
    sheet.AddPoint(0, 0, 1, 1500, 2000, false);
    sheet.AddPoint(1, 3, 2, 0, 0, false);
    view.SetMeasuredPoint(sheet.sheet);

    const QList<CVCMeasuredPointGraphicsPatch*> dots = Dots(view.scene());
    QCOMPARE(dots.size(), 3);
    QCOMPARE(dots.at(0)->GetCentre(), QPointF(100, 400));
    QCOMPARE(dots.at(0)->boundingRect(), QRectF(97.5, 397.5, 5, 5));
    QCOMPARE(dots.at(1)->GetCentre(), QPointF(150, 400));
    int a = 0, r = 0, c = 0;
    dots.at(2)->GetPosition(a, r, c);
    QCOMPARE(QList<int>({a, r, c}), QList<int>({1, 3, 2}));
    for (CVCMeasuredPointGraphicsPatch* dot : dots)
        QVERIFY(!(dot->flags() & QGraphicsItem::ItemIsSelectable));

    // A second sheet replaces the first.
    SheetFixture other(100, 100, 300);
    other.AddPoint(0, 0, 0, 500, 500);
    view.SetMeasuredPoint(other.sheet);
    QCOMPARE(Dots(view.scene()).size(), 1);
}

void MeasuredPointViewsTest::dotPaintsRedOrYellow()
{
    QGraphicsScene scene;
    scene.setSceneRect(0, 0, 20, 20);
    CVCMeasuredPointGraphicsPatch plain(QPointF(10, 10), QSizeF(2.5, 2.5), 0, 0, 0);
    // A dot built from a position is not selectable, and Qt ignores setSelected(true) on such an
    // item. Its copy is selectable, so the copy goes into the scene, which then owns it.
    auto* dot = new CVCMeasuredPointGraphicsPatch(&plain);
    scene.addItem(dot);
    // Draws the scene one to one on a black picture and reads the middle of the dot, so a dot that
    // painted nothing would come out black.
    const auto centre = [&] {
        QImage image(20, 20, QImage::Format_ARGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        scene.render(&painter, QRectF(0, 0, 20, 20), QRectF(0, 0, 20, 20));
        return QColor(image.pixel(10, 10));
    };
    QCOMPARE(centre(), QColor(Qt::red));
    dot->setSelected(true);
    QCOMPARE(centre(), QColor(Qt::yellow));
}

void MeasuredPointViewsTest::dotCopyIsSelectable()
{
    CVCMeasuredPointGraphicsPatch original(QPointF(3, 4), QSizeF(2.5, 2.5), 2, 5, 7);
    QVERIFY(!(original.flags() & QGraphicsItem::ItemIsSelectable));
    CVCMeasuredPointGraphicsPatch copy(&original);
    QVERIFY(copy.flags() & QGraphicsItem::ItemIsSelectable);
    QVERIFY(copy.acceptHoverEvents());
    QCOMPARE(copy.boundingRect(), original.boundingRect());
    int a = 0, r = 0, c = 0;
    copy.GetPosition(a, r, c);
    QCOMPARE(QList<int>({a, r, c}), QList<int>({2, 5, 7}));

    QGraphicsScene scene;
    // A second copy, on the heap because the scene deletes its items. Selecting it must emit
    // SelectPatch once, with area, row and column in that order.
    auto* inScene = new CVCMeasuredPointGraphicsPatch(&original);
    scene.addItem(inScene);
    QSignalSpy spy(inScene, &CVCGraphicsPatch::SelectPatch);
    inScene->setSelected(true);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.first(), (QList<QVariant>{2, 5, 7}));
}

void MeasuredPointViewsTest::sheetWithoutScan()
{
    // Handheld sheets carry no scan: only the frame and the dots are drawn.
    CVCMeasuredPointGraphicsView view(nullptr);
    view.SetDpi(300, 300);
    // Carries a size and a resolution but no picture data. The canvas must still report a sheet,
    // yet create no pixmap item.
    tMeasurementData sheet;
    sheet.ImageWidth = 300;
    sheet.ImageHeight = 300;
    sheet.ImageDPI = 300;
    view.SetMeasuredPoint(sheet);
    QVERIFY(view.IsMeasuredPoint());
    for (QGraphicsItem* item : view.scene()->items())
        QVERIFY(qgraphicsitem_cast<QGraphicsPixmapItem*>(item) == nullptr);
}

void MeasuredPointViewsTest::editCanvasAddsFrameAndSelectableDots()
{
    CVCEditMeasuredPointGraphicsView view(nullptr);
    view.SetDpi(254, 254);
    QCOMPARE(view.dragMode(), QGraphicsView::RubberBandDrag);
    // 2100 x 2970 units: an A4 sheet scanned at 254 dpi.
    SheetFixture sheet(2100, 2970, 254);
    sheet.AddPoint(0, 0, 0, 5000, 5000);
    view.SetMeasuredPoint(sheet.sheet);

    int frames = 0;
    for (QGraphicsItem* item : view.scene()->items()) {
        auto* rect = qgraphicsitem_cast<QGraphicsRectItem*>(item);
        if (rect != nullptr && rect->pen().style() == Qt::DotLine) {
            ++frames;
            // At 254 dpi a millimetre is 10 units, so the frame leaves out 4 mm at the left and
            // right and 33 mm at the bottom: 2020 x 2640 units from (40, 0).
            QCOMPARE(rect->rect(), QRectF(40, 0, 2100 - 80, 2970 - 330));
            QCOMPARE(rect->pen().color(), QColor(Qt::darkGreen));
        }
    }
    QCOMPARE(frames, 1);
    for (CVCMeasuredPointGraphicsPatch* dot : Dots(view.scene())) {
        QVERIFY(dot->flags() & QGraphicsItem::ItemIsSelectable);
        QVERIFY(dot->acceptHoverEvents());
    }
}

void MeasuredPointViewsTest::bandWithoutControlKeepsOneRectangle()
{
    EditCanvas canvas;
    QSignalSpy single(&canvas.view, &CVCEditMeasuredPointGraphicsView::rectSelectedSingle);
    QSignalSpy multi(&canvas.view, &CVCEditMeasuredPointGraphicsView::rectSelectedMulti);
    QSignalSpy cleared(&canvas.view, &CVCEditMeasuredPointGraphicsView::rectSelectedClear);

    canvas.Band(100, 100, 200, 160);
    QCOMPARE(canvas.view.GetClipRects().size(), 1);
    const QRectF first = canvas.view.GetClipRects().first();
    QVERIFY(qAbs(first.left() - 100) <= 1 && qAbs(first.top() - 100) <= 1);
    QVERIFY(qAbs(first.right() - 200) <= 1 && qAbs(first.bottom() - 160) <= 1);
    QCOMPARE(PathItems(canvas.view.scene()), 1);
    QCOMPARE(single.count(), 1);
    // The press signals a clear even when there is no rectangle yet, so the first band already
    // counts one.
    QCOMPARE(cleared.count(), 1);

    // Without Control the next press starts again; the new band may lie anywhere.
    canvas.Band(150, 120, 300, 300);
    QCOMPARE(canvas.view.GetClipRects().size(), 1);
    // The second band starts inside the first and is still taken: the first was dropped at the
    // press, so it no longer counts as an overlap.
    QVERIFY(qAbs(canvas.view.GetClipRects().first().left() - 150) <= 1);
    QCOMPARE(PathItems(canvas.view.scene()), 1);
    QCOMPARE(single.count(), 2);
    QCOMPARE(cleared.count(), 2);
    QCOMPARE(multi.count(), 0);

    // A plain click clears the rectangles and adds none.
    Drag(canvas.view.viewport(), canvas.At(500, 500), canvas.At(500, 500));
    // Press and release fall on one point. The press has already removed the old rectangle, and a
    // band without any size is not taken.
    QVERIFY(canvas.view.GetClipRects().isEmpty());
    QCOMPARE(PathItems(canvas.view.scene()), 0);
    QCOMPARE(cleared.count(), 3);
}

void MeasuredPointViewsTest::bandOnOneLineIsNotTaken_data()
{
    QTest::addColumn<QPointF>("to");
    // Both bands start at (100, 100), so this one has no width and the next no height. Either is
    // refused without a signal.
    QTest::newRow("same x") << QPointF(100, 300);
    QTest::newRow("same y") << QPointF(300, 100);
}

void MeasuredPointViewsTest::bandOnOneLineIsNotTaken()
{
    QFETCH(QPointF, to);
    EditCanvas canvas;
    QSignalSpy single(&canvas.view, &CVCEditMeasuredPointGraphicsView::rectSelectedSingle);
    canvas.Band(100, 100, to.x(), to.y());
    QVERIFY(canvas.view.GetClipRects().isEmpty());
    QCOMPARE(single.count(), 0);
}

void MeasuredPointViewsTest::fiftyRectanglesWithControl()
{
    EditCanvas canvas;
    QSignalSpy single(&canvas.view, &CVCEditMeasuredPointGraphicsView::rectSelectedSingle);
    QSignalSpy multi(&canvas.view, &CVCEditMeasuredPointGraphicsView::rectSelectedMulti);
    QSignalSpy cleared(&canvas.view, &CVCEditMeasuredPointGraphicsView::rectSelectedClear);

    canvas.Band(20, 20, 50, 50);
    Control(&canvas.view, true);
    // The bands lie in a grid of 8 per line, 100 apart and 30 wide, so they never touch each other
    // and stay on the scan; i = 50 gives (230, 660).
    for (int i = 1; i < 51; ++i) {
        const double x = 30 + 100 * (i % 8);  // never on the points' diagonal
        const double y = 60 + 100 * (i / 8);
        canvas.Band(x, y, x + 30, y + 30);
        // The band before the loop is the first rectangle, so i = 49 brings the fiftieth. At i =
        // 50 the limit holds: the band is refused and the count stays at 50.
        QCOMPARE(canvas.view.GetClipRects().size(), std::min(i + 1, 50));
    }
    QCOMPARE(single.count(), 1);
    // The 49 bands taken with Control held; the refused one sends nothing.
    QCOMPARE(multi.count(), 49);
    QCOMPARE(cleared.count(), 1);  // only the first press, without Control
    QCOMPARE(PathItems(canvas.view.scene()), 50);

    // Releasing Control: the next press starts again from one rectangle.
    Control(&canvas.view, false);
    canvas.Band(20, 820, 60, 860);
    QCOMPARE(canvas.view.GetClipRects().size(), 1);
    QCOMPARE(PathItems(canvas.view.scene()), 1);
}

void MeasuredPointViewsTest::overlappingOrOutsideBandIsRefused()
{
    EditCanvas canvas;
    canvas.Band(100, 100, 200, 200);
    Control(&canvas.view, true);
    QSignalSpy multi(&canvas.view, &CVCEditMeasuredPointGraphicsView::rectSelectedMulti);

    canvas.Band(150, 150, 260, 260);  // overlaps the first
    QCOMPARE(canvas.view.GetClipRects().size(), 1);
    // Ends at x = 1040, past the 1000 units of the scan. A refusal leaves the rectangles already
    // kept as they are, even with Control held.
    canvas.Band(880, 920, 1040, 960);  // leaves the scan
    QCOMPARE(canvas.view.GetClipRects().size(), 1);
    canvas.Band(300, 300, 400, 400);  // beside it: taken
    QCOMPARE(canvas.view.GetClipRects().size(), 2);
    QCOMPARE(multi.count(), 1);

    QPainterPath probe;
    // Overlaps the first rectangle between 190 and 200. The other probe, from 600 to 620, is clear
    // of both kept rectangles.
    probe.addRect(QRectF(190, 190, 20, 20));
    QVERIFY(canvas.view.IsIntersected(probe));
    QPainterPath apart;
    apart.addRect(QRectF(600, 600, 20, 20));
    QVERIFY(!canvas.view.IsIntersected(apart));
}

void MeasuredPointViewsTest::bandSelectsTheDotsInside()
{
    EditCanvas canvas;
    // Points lie at (1000 + 200 i) / 2540 * 300 units: about 118 + 23.6 i.
    canvas.Band(100, 100, 170, 170);
    int selected = 0;
    for (CVCMeasuredPointGraphicsPatch* dot : Dots(canvas.view.scene())) {
        const QPointF c = dot->GetCentre();
        // Stays 3 units inside the band, more than the 2.5 units a dot reaches from its centre, so
        // a dot cut by the band's edge is not judged. The points at 118.1, 141.7 and 165.4 pass;
        // the next one, at 189.0, is outside.
        const bool inside = c.x() > 103 && c.x() < 167 && c.y() > 103 && c.y() < 167;
        if (inside)
            QVERIFY(dot->isSelected());
        selected += dot->isSelected() ? 1 : 0;
    }
    QVERIFY(selected >= 2);
    // The scene's own count must agree, so nothing but dots may have been selected by the band.
    QCOMPARE(canvas.view.scene()->selectedItems().size(), selected);
}

void MeasuredPointViewsTest::clearClipRectsRemovesThePaths()
{
    EditCanvas canvas;
    canvas.Band(100, 100, 200, 200);
    // A QPointer turns null when its object is deleted, so it can tell whether the dot survived
    // without touching freed memory.
    QPointer<QGraphicsObject> anyDot = Dots(canvas.view.scene()).first();
    canvas.view.ClearClipRects();
    QVERIFY(canvas.view.GetClipRects().isEmpty());
    QCOMPARE(PathItems(canvas.view.scene()), 0);
    QVERIFY(anyDot);  // only the rectangles go
    QCOMPARE(Dots(canvas.view.scene()).size(), 40);
}

void MeasuredPointViewsTest::deleteUndoRedo()
{
    EditCanvas canvas;
    QGraphicsScene* scene = canvas.view.scene();
    // These pointers stay usable through the whole test: a deleted dot leaves the scene, but its
    // command keeps it for undo.
    const QList<CVCMeasuredPointGraphicsPatch*> dots = Dots(scene);
    dots.at(3)->setSelected(true);
    dots.at(7)->setSelected(true);

    QUndoStack stack;
    // The constructor takes the current selection as its list and deselects it. The removal itself
    // waits for push(), which calls redo() at once.
    auto* command = new DeleteCommand(scene, nullptr);
    QCOMPARE(command->text(), QString("Delete"));
    QCOMPARE(command->GetItemList()->size(), 2);
    QVERIFY(command->GetItemList()->contains(dots.at(3)));
    QVERIFY(command->GetItemList()->contains(dots.at(7)));
    // Nothing is removed before the push.
    QCOMPARE(dots.at(3)->scene(), scene);
    QVERIFY(!dots.at(3)->isSelected());

    stack.push(command);
    QCOMPARE(Dots(scene).size(), 38);
    QVERIFY(dots.at(3)->scene() == nullptr);
    QVERIFY(dots.at(7)->scene() == nullptr);

    stack.undo();
    QCOMPARE(Dots(scene).size(), 40);
    QCOMPARE(dots.at(3)->scene(), scene);
    // Points come back unselected, so the next DeleteCommand takes in just what is selected after
    // this.
    QVERIFY(!dots.at(3)->isSelected());
    QVERIFY(!dots.at(7)->isSelected());
    QVERIFY(scene->selectedItems().isEmpty());

    stack.redo();
    QCOMPARE(Dots(scene).size(), 38);
    QVERIFY(dots.at(7)->scene() == nullptr);
    QCOMPARE(stack.index(), 1);

    // A second deletion stacks on the first.
    dots.at(0)->setSelected(true);
    // Dots 3 and 7 are off the canvas already, so this command holds dot 0 alone and 38 become 37.
    // The two undos run backwards, to 38 and then to 40.
    stack.push(new DeleteCommand(scene, nullptr));
    QCOMPARE(Dots(scene).size(), 37);
    stack.undo();
    stack.undo();
    QCOMPARE(Dots(scene).size(), 40);
}

void MeasuredPointViewsTest::deletedPointsAreFreedWithTheStack()
{
    EditCanvas canvas;
    QGraphicsScene* scene = canvas.view.scene();
    const QList<CVCMeasuredPointGraphicsPatch*> dots = Dots(scene);
    QPointer<CVCMeasuredPointGraphicsPatch> removed = dots.at(1);
    QPointer<CVCMeasuredPointGraphicsPatch> restored = dots.at(2);

    QUndoStack stack;
    removed->setSelected(true);
    stack.push(new DeleteCommand(scene, nullptr));
    restored->setSelected(true);
    stack.push(new DeleteCommand(scene, nullptr));
    stack.undo();  // the second deletion is undone: its point is on the canvas

    // clear() deletes the commands without undoing them. Where a point is at that moment decides
    // who owns it: off the canvas it goes with its command, on the canvas it stays with the scene.
    stack.clear();
    QVERIFY(removed.isNull());   // off the canvas: freed with its command
    QVERIFY(!restored.isNull());  // on the canvas: the scene's
    QCOMPARE(restored->scene(), scene);

    // Redrawing after the clear leaves nothing dangling.
    canvas.view.SetMeasuredPoint(canvas.sheet.sheet);
    QVERIFY(restored.isNull());
    QCOMPARE(Dots(scene).size(), 40);
}

void MeasuredPointViewsTest::addCommandMirrorsDelete()
{
    QGraphicsScene scene;
    // Serves as a pattern on the stack and never enters the scene; the two dots added below are
    // heap copies of it.
    CVCMeasuredPointGraphicsPatch model(QPointF(5, 5), QSizeF(2.5, 2.5), 0, 0, 0);
    QList<CVCMeasuredPointGraphicsPatch*> items{new CVCMeasuredPointGraphicsPatch(&model),
                                               new CVCMeasuredPointGraphicsPatch(&model)};
    QPointer<CVCMeasuredPointGraphicsPatch> watched = items.first();
    {
        // The inner block ends the stack's life before the check of the watched dot. The item list
        // is passed by address and declared outside, so it outlives the command.
        QUndoStack stack;
        auto* command = new AddCommand(&scene, &items, nullptr);
        QCOMPARE(command->text(), QString("Add"));
        QVERIFY(command->GetItemList() == nullptr);
        stack.push(command);
        QCOMPARE(Dots(&scene).size(), 2);
        stack.undo();
        QCOMPARE(Dots(&scene).size(), 0);
        stack.redo();
        QCOMPARE(Dots(&scene).size(), 2);
        // Leaves both dots off the scene when the block ends, so freeing them falls to the command
        // and not to the scene.
        stack.undo();
    }
    QVERIFY(watched.isNull());  // taken off by the undo, freed with the command
}

// Creates the QApplication that the views need as widgets before it runs the tests.
QTEST_MAIN(MeasuredPointViewsTest)
#include "MeasuredPointViewsTest.moc"
