// The chart designer's canvas: the areas drawn at their place, the mouse
// gestures that move and resize them and the QR code, and the whole-page
// turns and flips with the table and tree that follow them.
#include <QApplication>
#include <QDoubleSpinBox>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QTableWidget>
#include <QTreeWidget>
#include <QtTest>

#include "CModel.h"
#include "CanvasMouse.h"
#include "CVCChartGraphicsPatch.h"
#include "CVCEditChartGraphicsPatch.h"
#include "CVCEditChartGraphicsView.h"
#include "CVCGraphicsPatch.h"
#include "CreateChartFixture.h"
#include "common/Units.h"
#include "ui_CreateChartDialog.h"

// Drives the chart designer's dialog with synthetic mouse input, button clicks and hand-emitted
// signals, then compares the stored page data with what the canvas, tree and patch table show. A
// typical test builds a chart record with MakeChart, opens a dialog on it, frees the record and
// reads the outcome back through GetPages. Gesture tests call Canvas first, because it fixes the
// zoom and scroll position on which their viewport points depend. Lengths in the stored data are
// in 0.01 mm, and the view's PixelX and PixelY turn them into scene units. A slot ending in _data
// supplies the rows for the test of the same name.
class TestCreateChartCanvas : public QObject, protected CreateChartFixture
{
    Q_OBJECT

private slots:
    void initTestCase() { InitCase(); }
    // Qt Test runs init and cleanup around each data row, not once per function, so no dialog
    // state carries over from one row to the next.
    void init() { SetUp(); }
    void cleanup() { TearDown(); }

    void canvasDrawsTheAreasAtTheirPlace();
    void resizeLength_data();
    void resizeLength();
    void dragMovesTheArea_data();
    void dragMovesTheArea();
    void dragResizesTheArea_data();
    void dragResizesTheArea();
    void dragPreviewsTheArea();
    void gesturesThatReportNothing_data();
    void gesturesThatReportNothing();
    void qrCodeTakenBeforeTheArea();
    void handleCursorComesAndGoes();
    void openEditorFollowsADrag();
    void turns_data();
    void turns();
    void tabloidTurnsIntoCustom();
    void flips_data();
    void flips();
    void flipMovesDuplicateMarks();

private:
    // The editing canvas at zoom 100 %, so that viewport pixels are scene units.
    CVCEditChartGraphicsView* Canvas(Designer& dialog);
};

void TestCreateChartCanvas::canvasDrawsTheAreasAtTheirPlace()
{
    tChartDefinitionDataSheets chart = MakeChart(QStringLiteral("Canvas"), 1, 2, 3);
    auto dialog = Open(Designer::SaveModeModify, &chart);
    // The record can be released here because the dialog works on its own pages from now on.
    FreeChart(chart);
    auto* view = qobject_cast<CVCEditChartGraphicsView*>(dialog->GetForm()->graphicsViewOriginal);
    QVERIFY(view);
    QGraphicsRectItem* frame = nullptr;
    int patches = 0;
    for (QGraphicsItem* item : view->scene()->items()) {
        // An item without data under this role also yields 0 from toInt, the same as area 0. Only
        // the isValid test keeps such items from being taken for the frame.
        if (item->data(Qt::UserRole).toInt() == 0 && item->data(Qt::UserRole).isValid())
            frame = qgraphicsitem_cast<QGraphicsRectItem*>(item);
        // The comparison adds 1 for a patch item and 0 for anything else, so frames and other
        // items in the scene don't count.
        patches += dynamic_cast<CVCGraphicsPatch*>(item) != nullptr;
    }
    QCOMPARE(patches, 6);
    QVERIFY(frame);
    // Frame of the area: 2 x 3 patches of 6 mm at 7 mm steps from (20 mm, 30 mm).
    QCOMPARE(frame->rect(), QRectF(view->PixelX(2000), view->PixelY(3000), view->PixelX(2 * 700 + 600),
                                   view->PixelY(700 + 600)));
    // A patch picked on the canvas selects its table row; copy and paste of its colour.
    emit view->SetSelected(0, 1, 2);
    // Table rows run through the area row by row: patch (1, 2) with 3 columns is 1 * 3 + 2 = 5.
    QCOMPARE(dialog->GetForm()->tablePatch->currentRow(), 5);
    QCOMPARE(dialog->GetSelectedSlot(), 0);
    dialog->GetForm()->pushOriginalCopy->click();
    QVERIFY(dialog->GetForm()->pushOriginalPaste->isEnabled());
    // The selection moves to patch 0 before the paste, so source and target differ and the copied
    // colour has to outlive the change of selection.
    emit view->ClearSelected();
    emit view->SetSelected(0, 0, 0);
    dialog->GetForm()->pushOriginalPaste->click();
    const auto& area = dialog->GetPages(Designer::ListOriginal)[0].PatchArea[0];
    QCOMPARE(area.Patch[0].Color[0], area.Patch[5].Color[0]);
    // Paste carries the colour only. The target keeps its own ID, since two patches with one ID
    // would count as duplicates.
    QCOMPARE(area.Patch[0].ID, 1);
    QCOMPARE(dialog->GetUndoStack()->count(), 1);
    dialog->GetForm()->pushOriginalPaste->click();  // the same colour again: no step
    QCOMPARE(dialog->GetUndoStack()->count(), 1);
}

// --- canvas gestures --------------------------------------------------------

namespace {
// The reported offset of a drag of `pixels` scene units.
int Reported(double pixels, int dpi)
{
    // The expectation goes through the same conversion as the product code instead of fixed
    // numbers, because the result depends on the screen's resolution.
    return ConvertUnitDataFromPixel(0, pixels, dpi);
}
}  // namespace

// Returns null when the form's widget is not the editing view, so callers check the result before
// they use it. The order of the steps matters: the size and zoom come first, then the pending
// events let the layout settle, and only then is the view centred on (20 mm, 30 mm), because the
// scroll ranges depend on the final viewport size.
CVCEditChartGraphicsView* TestCreateChartCanvas::Canvas(Designer& dialog)
{
    auto* view = qobject_cast<CVCEditChartGraphicsView*>(dialog.GetForm()->graphicsViewOriginal);
    if (!view)
        return nullptr;
    dialog.resize(1400, 1000);
    dialog.GetForm()->hSliderOriginalZoom->setValue(100);
    QApplication::processEvents();
    view->centerOn(view->PixelX(2000), view->PixelY(3000));
    return view;
}

void TestCreateChartCanvas::resizeLength_data()
{
    // The space between patches is step minus size, and the rows check that it survives a change
    // of size.
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("delta");
    QTest::addColumn<int>("newSize");
    QTest::addColumn<int>("newStep");
    // 600 + 150 = 750, and the space of 100 makes the step 850.
    QTest::newRow("grows") << 600 << 700 << 150 << 750 << 850;
    // 800 - 500 = 300 is raised to the minimum of 600. The old space of 200 is added again, which
    // gives 800.
    QTest::newRow("below 6 mm keeps the space") << 800 << 1000 << -500 << 600 << 800;
    // 2500 + 900 = 3400 is cut to 3000, and the space of 100 gives a step of 3100, still under the
    // step's own limit.
    QTest::newRow("above 30 mm") << 2500 << 2600 << 900 << 3000 << 3100;
    // 2500 + 400 = 2900 would be a legal size, but with the space of 500 the step would be 3400.
    // The step is held at 3200 and the patch gives way: 3200 - 500 = 2700.
    QTest::newRow("step over 32 mm shrinks the patch") << 2500 << 3000 << 400 << 2700 << 3200;
    QTest::newRow("nothing") << 1000 << 1200 << 0 << 1000 << 1200;
}

void TestCreateChartCanvas::resizeLength()
{
    QFETCH(int, size);
    QFETCH(int, step);
    QFETCH(int, delta);
    // Size and step are changed in place, which is why the fetched locals themselves are compared
    // afterwards.
    Designer::ResizeLength(size, step, delta);
    QTEST(size, "newSize");
    QTEST(step, "newStep");
}

void TestCreateChartCanvas::dragMovesTheArea_data()
{
    // Drag from the centre of patch (row, column) by (dx, dy) in 0.01 mm;
    // the expected left-top is -1 where it is the start plus what was reported.
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("dx");
    QTest::addColumn<int>("dy");
    QTest::addColumn<int>("expectedX");
    QTest::addColumn<int>("expectedY");
    QTest::newRow("first patch") << 0 << 0 << 1000 << 500 << -1 << -1;
    // The grabbed patch must make no difference: the offset applies to the whole area, whichever
    // patch the pointer holds.
    QTest::newRow("last patch") << 2 << 3 << -700 << 1200 << -1 << -1;
    // 2000 - 5000 would be -3000, so the left edge is held at 400. The vertical offset is zero and
    // the top stays at 3000.
    QTest::newRow("left edge stops at 4 mm") << 1 << 1 << -5000 << 0 << 400 << 3000;
    // 3000 - 6000 is negative and is held at 0. The lower limit differs by axis: 400 for x, 0 for
    // y.
    QTest::newRow("top edge stops at 0") << 0 << 2 << 0 << -6000 << 2000 << 0;
    // 2000 + 19500 = 21500 lies past the page width of 21000 and must be accepted as it is.
    QTest::newRow("page's right edge is no limit") << 1 << 2 << 19500 << 0 << -1 << 3000;
}

void TestCreateChartCanvas::dragMovesTheArea()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(int, dx);
    QFETCH(int, dy);
    QFETCH(int, expectedX);
    QFETCH(int, expectedY);
    tChartDefinitionDataSheets chart = MakeChart(QStringLiteral("Move"), 1, 3, 4);
    auto dialog = Open(Designer::SaveModeModify, &chart);
    FreeChart(chart);
    CVCEditChartGraphicsView* view = Canvas(*dialog);
    QVERIFY(view);
    QSignalSpy moved(view, &CVCEditChartGraphicsView::AreaMoved);
    QSignalSpy live(view, &CVCEditChartGraphicsView::AreaDragMoved);
    // Half a patch, 300, is added to the patch's corner to reach its centre, well away from the
    // resize handle at the area's bottom right.
    const QPointF from(view->PixelX(2000 + column * 700 + 300), view->PixelY(3000 + row * 700 + 300));
    const QPoint start = view->mapFromScene(from);
    // The end point is built in whole viewport pixels, since a mouse event can't land between two
    // of them. The distance really travelled can therefore differ slightly from dx and dy.
    const QPoint end = start + QPoint(qRound(view->PixelX(dx)), qRound(view->PixelY(dy)));
    Drag(view, from, view->mapToScene(end));
    QVERIFY(!live.isEmpty());
    QCOMPARE(moved.count(), 1);
    QCOMPARE(moved[0][0].toInt(), 0);
    const QSize reported = moved[0][1].toSize();
    // Both ends are mapped back to the scene to get the distance after pixel rounding. Comparing
    // with dx and dy directly would fail by that rounding.
    const QPointF travelled = view->mapToScene(end) - view->mapToScene(start);
    QCOMPARE(reported, QSize(Reported(travelled.x(), view->GetDpiX()), Reported(travelled.y(), view->GetDpiY())));
    const auto& area = dialog->GetPages(Designer::ListOriginal)[0].PatchArea[0];
    // A negative expectation marks an axis that reaches no limit, where the start plus the
    // reported offset must be stored exactly. Otherwise the column holds the limit itself.
    QCOMPARE(area.LeftTopX, expectedX < 0 ? 2000 + reported.width() : expectedX);
    QCOMPARE(area.LeftTopY, expectedY < 0 ? 3000 + reported.height() : expectedY);
    // Holds only for the row with dx = 19500, as 21000 - 2000 = 19000 is the distance from the
    // area's left edge to the page's right edge.
    if (dx > 21000 - 2000)
        QVERIFY(area.LeftTopX > 21000);  // wholly beyond the A4 page
    QCOMPARE(area.PatchWidth, 600);
    QCOMPARE(area.Patch.size(), 12);
    // The tree shows the new place; the redraw put the frame there.
    QCOMPARE(Item(*dialog, 0, KeyX)->text(1), dialog->LengthText(area.LeftTopX));
    QCOMPARE(Item(*dialog, 0, KeyY)->text(1), dialog->LengthText(area.LeftTopY));
    bool found = false;
    for (QGraphicsItem* item : view->scene()->items()) {
        bool isNumber = false;
        // The flag tells a real area number 0 from an item that carries no number, for which toInt
        // would return 0 as well.
        if (item->data(Qt::UserRole).toInt(&isNumber) == 0 && isNumber) {
            found = true;
            // The bounding rectangle of a rectangle item includes half its pen width, so a pen one
            // unit wide puts the left side 0.5 before the stored place.
            QCOMPARE(item->sceneBoundingRect().topLeft().x(), view->PixelX(area.LeftTopX) - 0.5);
        }
    }
    QVERIFY(found);
    QCOMPARE(dialog->GetUndoStack()->count(), 0);  // gestures are not recorded
}

void TestCreateChartCanvas::dragResizesTheArea_data()
{
    // A drag of the handle by (dx, dy) in 0.01 mm on an area of 3 rows and
    // 4 columns of 6 mm patches at 7 mm steps.
    QTest::addColumn<int>("dx");
    QTest::addColumn<int>("dy");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("gapWidth");
    QTest::addColumn<int>("gapHeight");
    // The drag is shared among the columns and rows: -2000 / 4 and -1500 / 3 are both -500 per
    // patch. 600 - 500 = 100 is raised to 600, and the space of 100 keeps the step at 700.
    QTest::newRow("shrinks to 6 mm, space kept") << -2000 << -1500 << 600 << 600 << 700 << 700;
    // 20000 / 4 and 15000 / 3 are both 5000 per patch. 5600 is cut to 3000, and with the space of
    // 100 the step becomes 3100.
    QTest::newRow("grows to 30 mm, space kept") << 20000 << 15000 << 3000 << 3000 << 3100 << 3100;
}

void TestCreateChartCanvas::dragResizesTheArea()
{
    QFETCH(int, dx);
    QFETCH(int, dy);
    tChartDefinitionDataSheets chart = MakeChart(QStringLiteral("Resize"), 1, 3, 4);
    auto dialog = Open(Designer::SaveModeModify, &chart);
    FreeChart(chart);
    CVCEditChartGraphicsView* view = Canvas(*dialog);
    QVERIFY(view);
    QSignalSpy resized(view, &CVCEditChartGraphicsView::AreaResized);
    QSignalSpy moved(view, &CVCEditChartGraphicsView::AreaMoved);
    // 1 mm inside the area's bottom-right corner: on the handle.
    const QPointF corner(view->PixelX(2000 + 3 * 700 + 600 - 100), view->PixelY(3000 + 2 * 700 + 600 - 100));
    Drag(view, corner, corner + QPointF(view->PixelX(dx), view->PixelY(dy)));
    QCOMPARE(resized.count(), 1);
    // The handle lies inside the last patch, so a press there could also start a move. The handle
    // has to win, and one gesture must not report both.
    QCOMPARE(moved.count(), 0);
    const QSize growth = resized[0][1].toSize();
    // Only the direction is checked, as the signal carries the drag's own distance and not the
    // limited size that ends up stored.
    QVERIFY(dx < 0 ? growth.width() < 0 : growth.width() > 0);
    // A reference into the dialog's pages, so the checks after the second signal below see the
    // current values and not a copy from before it.
    const auto& area = dialog->GetPages(Designer::ListOriginal)[0].PatchArea[0];
    QTEST(area.PatchWidth, "width");
    QTEST(area.PatchHeight, "height");
    QTEST(area.PatchWidthGap, "gapWidth");
    QTEST(area.PatchHeightGap, "gapHeight");
    // Resizing is anchored at the top left, so the area's place must not shift even when its size
    // hits a limit.
    QCOMPARE(area.LeftTopX, 2000);
    QCOMPARE(area.LeftTopY, 3000);
    QCOMPARE(Item(*dialog, 0, KeyPatchWidth)->text(1), dialog->LengthText(area.PatchWidth));
    QCOMPARE(Item(*dialog, 0, KeyGapHeight)->text(1), dialog->LengthText(area.PatchHeightGap));

    // Less than one unit per column changes nothing.
    emit view->AreaResized(0, QSize(3, 2));  // 3 over 4 columns, 2 over 3 rows
    QTEST(area.PatchWidth, "width");
    QTEST(area.PatchHeight, "height");
}

// Sends press, move and release one by one, because the preview exists only while the button is
// down and Drag would run on to the release. Both halves compare the last patch's rectangle with
// the offset carried by the live signal.
void TestCreateChartCanvas::dragPreviewsTheArea()
{
    tChartDefinitionDataSheets chart = MakeChart(QStringLiteral("Preview"), 1, 2, 2);
    auto dialog = Open(Designer::SaveModeModify, &chart);
    FreeChart(chart);
    CVCEditChartGraphicsView* view = Canvas(*dialog);
    QVERIFY(view);
    // Looks the patch up by its position on every call, so no item pointer is kept across a redraw
    // of the scene. It gives a null rectangle, which isValid rejects, when no patch sits at row 1,
    // column 1.
    auto lastPatch = [view]() -> QRectF {
        for (QGraphicsItem* item : view->scene()->items()) {
            int a = -1, r = -1, c = -1;
            if (auto* patch = dynamic_cast<CVCGraphicsPatch*>(item)) {
                patch->GetPosition(a, r, c);
                if (r == 1 && c == 1)
                    return patch->boundingRect();
            }
        }
        return QRectF();
    };
    const QRectF before = lastPatch();
    QVERIFY(before.isValid());
    QWidget* viewport = view->viewport();

    // Move: the patch follows the pointer while the button is held.
    const QPoint start = view->mapFromScene(before.center());
    MoveMouse(viewport, start, Qt::NoButton);
    QTest::mousePress(viewport, Qt::LeftButton, {}, start);
    // Created after the press, so that exactly the one move below is counted.
    QSignalSpy live(view, &CVCEditChartGraphicsView::AreaDragMoved);
    MoveMouse(viewport, start + QPoint(40, 30), Qt::LeftButton);
    QCOMPARE(live.count(), 1);
    const QSizeF shift = live[0][1].toSizeF();
    // The pointer moved by 40 and 30 pixels. Half of that is enough here, as the exact value is
    // used in the comparison of the patch's place.
    QVERIFY(shift.width() > 20 && shift.height() > 15);
    const QPointF home(view->PixelX(2000 + 700), view->PixelY(3000 + 700));  // the patch's place on the page
    QCOMPARE(lastPatch().topLeft(), home + QPointF(shift.width(), shift.height()));
    QCOMPARE(QGuiApplication::overrideCursor() ? QGuiApplication::overrideCursor()->shape() : Qt::ArrowCursor,
             Qt::SizeAllCursor);
    // The pointer returns to the press point before the release, so the area ends where it began
    // and the resize half can rely on the stored geometry again.
    MoveMouse(viewport, start, Qt::LeftButton);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, start);
    // An override cursor applies to the whole application, so one left behind after the release
    // would stay on in other windows too.
    QVERIFY(!QGuiApplication::overrideCursor());

    // Resize: the area's bottom-right corner follows the pointer.
    const QRectF settled = lastPatch();
    const QPointF handle = settled.bottomRight() - QPointF(view->PixelX(100), view->PixelY(100));
    const QPoint grab = view->mapFromScene(handle);
    MoveMouse(viewport, grab, Qt::NoButton);
    QTest::mousePress(viewport, Qt::LeftButton, {}, grab);
    // The patch's rectangle computed from the stored place and size. The stretched patch is
    // measured against this, not against what the scene shows during the gesture.
    const QRectF grabbed(home, QSizeF(view->PixelX(600), view->PixelY(600)));
    QSignalSpy growing(view, &CVCEditChartGraphicsView::AreaDragResized);
    MoveMouse(viewport, grab + QPoint(20, 10), Qt::LeftButton);
    QCOMPARE(growing.count(), 1);
    const QSizeF stretch = growing[0][1].toSizeF();
    QVERIFY(stretch.width() > 10 && stretch.height() > 5);
    const QRectF stretched = lastPatch();
    // With two columns the last patch starts half the stretch further right and is half the
    // stretch wider, so its far corner moves by the full amount. A stretch of 20 gives 10 of shift
    // and 10 of width.
    QCOMPARE(stretched.bottomRight(), grabbed.bottomRight() + QPointF(stretch.width(), stretch.height()));
    QCOMPARE(stretched.width(), grabbed.width() + stretch.width() / 2);  // half of it per column
#ifdef MERVIK_ARTIFACT_DIR
    QDir().mkpath(QStringLiteral(MERVIK_ARTIFACT_DIR));
    // Taken before the release, while the stretched preview is still on screen.
    dialog->grab().save(QStringLiteral(MERVIK_ARTIFACT_DIR "/designer-resize-preview.png"));
#endif
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, grab);
}

void TestCreateChartCanvas::gesturesThatReportNothing_data()
{
    QTest::addColumn<int>("pressButton");
    QTest::addColumn<int>("heldButtons");
    QTest::addColumn<bool>("sameSpot");
    // With no held button the test sends no move at all, so this is a plain click.
    QTest::newRow("press and release at one point") << int(Qt::LeftButton) << int(Qt::NoButton) << true;
    QTest::newRow("right button") << int(Qt::RightButton) << int(Qt::RightButton) << false;
    // The move arrives with both buttons down and must not count as a left drag. The release is
    // back at the press point, so no distance is left to report either.
    QTest::newRow("left and right together") << int(Qt::LeftButton) << int(Qt::LeftButton | Qt::RightButton) << true;
}

void TestCreateChartCanvas::gesturesThatReportNothing()
{
    QFETCH(int, pressButton);
    QFETCH(int, heldButtons);
    QFETCH(bool, sameSpot);
    tChartDefinitionDataSheets chart = MakeChart(QStringLiteral("Still"), 1, 2, 3);
    auto dialog = Open(Designer::SaveModeModify, &chart);
    FreeChart(chart);
    CVCEditChartGraphicsView* view = Canvas(*dialog);
    QVERIFY(view);
    QSignalSpy live(view, &CVCEditChartGraphicsView::AreaDragMoved);
    // The spies for finished gestures stand beside the live one, because a rejected drag must
    // neither preview nor report at its end.
    QSignalSpy moved(view, &CVCEditChartGraphicsView::AreaMoved);
    QSignalSpy resized(view, &CVCEditChartGraphicsView::AreaResized);
    QWidget* viewport = view->viewport();
    // The centre of patch (0, 1): one step of 700 and half a patch of 300 to the right of the
    // area's corner.
    const QPoint start = view->mapFromScene(QPointF(view->PixelX(2000 + 700 + 300), view->PixelY(3000 + 300)));
    const QPoint away = start + QPoint(50, 40);
    MoveMouse(viewport, start, Qt::NoButton);
    QTest::mousePress(viewport, Qt::MouseButton(pressButton), {}, start);
    if (heldButtons != Qt::NoButton)
        MoveMouse(viewport, away, Qt::MouseButtons(heldButtons));
    QTest::mouseRelease(viewport, Qt::MouseButton(pressButton), {}, sameSpot ? start : away);
    QCOMPARE(live.count(), 0);
    QCOMPARE(moved.count(), 0);
    QCOMPARE(resized.count(), 0);
    QCOMPARE(dialog->GetPages(Designer::ListOriginal)[0].PatchArea[0].LeftTopX, 2000);
    // Selection belongs to the left press alone, so it must happen even when no drag follows. The
    // row with the right button leaves the selection unchecked.
    if (pressButton == Qt::LeftButton) {
        // The pressed patch is selected.
        int area = -1, row = -1, column = -1;
        QVERIFY(view->GetSelectPatch(area, row, column));
        QCOMPARE(QList<int>({ area, row, column }), QList<int>({ 0, 0, 1 }));
    }
}

void TestCreateChartCanvas::qrCodeTakenBeforeTheArea()
{
    auto dialog = Open();
    AddArea(*dialog);  // at the top left, under where the QR code goes
    Choose(*dialog, KeyBarcode, QStringLiteral("Exist"));
    // A precondition of the test: without the overlap, the press below could not show which of the
    // two is picked first.
    QVERIFY(dialog->IsOverlapBarcode());
    CVCEditChartGraphicsView* view = Canvas(*dialog);
    QVERIFY(view);
    // The page and the area are references that follow the drag, while qr is a copy that keeps the
    // place from before it.
    const auto& page = dialog->GetPages(Designer::ListOriginal)[0];
    const auto qr = page.BarcodeCoordinate;
    const auto& area = page.PatchArea[0];
    // A point inside the area's first patch, which the QR frame covers.
    const QPointF overlap(view->PixelX(area.LeftTopX + 100), view->PixelY(area.LeftTopY + 100));
    QSignalSpy barcode(view, &CVCEditChartGraphicsView::BarcodeMoved);
    QSignalSpy moved(view, &CVCEditChartGraphicsView::AreaMoved);
    const QPoint start = view->mapFromScene(overlap);
    Drag(view, overlap, view->mapToScene(start + QPoint(60, 80)));
    QCOMPARE(barcode.count(), 1);
    // The press point belongs to both the QR code and the area. Only the QR code may take the
    // gesture, or one drag would move two things.
    QCOMPARE(moved.count(), 0);
    const QSize offset = barcode[0][0].toSize();
    QCOMPARE(page.BarcodeCoordinate.LeftTopX, qr.LeftTopX + offset.width());
    QCOMPARE(page.BarcodeCoordinate.LeftTopY, qr.LeftTopY + offset.height());
    QCOMPARE(page.BarcodeCoordinate.Width, qr.Width);
    QCOMPARE(area.LeftTopX, m_model->GetLeftTopXMin());

    // Dragged far to the left and up it stops at the designer's edges.
    const QPointF qrCentre = view->mapToScene(start + QPoint(70, 90));
    // The first drag shifted the code by (60, 80) pixels, so a press at (70, 90) from the old
    // start is 10 pixels beyond the old grab point and still on the code.
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, view->mapFromScene(qrCentre));
    // A single jump far outside the viewport makes the offset larger than any distance on the
    // page, so both edges are reached at once.
    MoveMouse(view->viewport(), QPoint(-20000, -20000), Qt::LeftButton);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, QPoint(-20000, -20000));
    QCOMPARE(barcode.count(), 2);
    QCOMPARE(page.BarcodeCoordinate.LeftTopX, m_model->GetLeftTopXMin());
    QCOMPARE(page.BarcodeCoordinate.LeftTopY, m_model->GetLeftTopYMin());
}

void TestCreateChartCanvas::handleCursorComesAndGoes()
{
    tChartDefinitionDataSheets chart = MakeChart(QStringLiteral("Hover"), 1, 2, 2);
    auto dialog = Open(Designer::SaveModeModify, &chart);
    FreeChart(chart);
    CVCEditChartGraphicsView* view = Canvas(*dialog);
    QVERIFY(view);
    QWidget* viewport = view->viewport();
    // Gives -1 when no override cursor is set, a value that differs from the cursor shapes
    // compared below.
    auto shape = [] { return QGuiApplication::overrideCursor() ? int(QGuiApplication::overrideCursor()->shape()) : -1; };
    const QPointF bottomRight(view->PixelX(2000 + 700 + 600), view->PixelY(3000 + 700 + 600));
    MoveMouse(viewport, view->mapFromScene(bottomRight - QPointF(view->PixelX(100), view->PixelY(100))), Qt::NoButton);
    QCOMPARE(shape(), int(Qt::SizeFDiagCursor));
    MoveMouse(viewport, view->mapFromScene(bottomRight - QPointF(view->PixelX(150), view->PixelY(150))), Qt::NoButton);
    QCOMPARE(shape(), int(Qt::SizeFDiagCursor));  // still one override cursor, not two
    // 4 mm from the right edge and 1 mm from the bottom is still inside the last patch but off the
    // handle. Override cursors stack, so had the second hover pushed another one, a single restore
    // would leave it and the shape would not be -1.
    MoveMouse(viewport, view->mapFromScene(bottomRight - QPointF(view->PixelX(400), view->PixelY(100))), Qt::NoButton);
    QCOMPARE(shape(), -1);
    // Beyond the corner, outside the area, the handle must not react although the pointer is close
    // to it.
    MoveMouse(viewport, view->mapFromScene(bottomRight + QPointF(50, 50)), Qt::NoButton);
    QCOMPARE(shape(), -1);
}

void TestCreateChartCanvas::openEditorFollowsADrag()
{
    tChartDefinitionDataSheets chart = MakeChart(QStringLiteral("Editor"), 1, 2, 2);
    auto dialog = Open(Designer::SaveModeModify, &chart);
    FreeChart(chart);
    // The editor is opened before the drag, so the refresh of the tree after the drag meets a live
    // widget in the X row.
    auto* spin = qobject_cast<QDoubleSpinBox*>(Editor(*dialog, Item(*dialog, 0, KeyX)));
    QVERIFY(spin);
    CVCEditChartGraphicsView* view = Canvas(*dialog);
    QVERIFY(view);
    const QPointF from(view->PixelX(2300), view->PixelY(3300));
    Drag(view, from, view->mapToScene(view->mapFromScene(from) + QPoint(100, 0)));
    const auto& area = dialog->GetPages(Designer::ListOriginal)[0].PatchArea[0];
    QVERIFY(area.LeftTopX > 2000);
    // The same widget must still be there: refreshing the tree updates the open editor in place
    // and doesn't replace it, so the pointer taken before the drag stays valid.
    QCOMPARE(dialog->GetForm()->treeLayout->itemWidget(Item(*dialog, 0, KeyX), 1), spin);
    // The tree text is a number, a space and a unit, and the part before the space is compared
    // with the editor.
    QCOMPARE(spin->value(), Item(*dialog, 0, KeyX)->text(1).section(QLatin1Char(' '), 0, 0).toDouble());
    // Stored values are in 0.01 mm and the editor shows mm, so 2650 would read 26.5.
    QCOMPARE(spin->value(), area.LeftTopX / 100.0);
}

// --- whole-page transforms ----------------------------------------------------

void TestCreateChartCanvas::turns_data()
{
    // An A4 page with one 2 x 3 area at (20 mm, 30 mm), 6 mm patches at 7 mm
    // steps, and a 3 x 2 pixel scan.
    QTest::addColumn<bool>("exchange");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    // After a clockwise turn the old bottom edge is on the left: x is the page height less the top
    // offset and the area's height, 29700 - 3000 - 1300 = 25400. The height 1300 is one step of
    // 700 plus one patch of 600. The old x of 2000 becomes y.
    QTest::newRow("clockwise turn") << false << 29700 - 3000 - 600 - 700 << 2000;
    // The exchange mirrors the page along its diagonal, so x and y simply change places.
    QTest::newRow("row-column exchange") << true << 3000 << 2000;
}

void TestCreateChartCanvas::turns()
{
    QFETCH(bool, exchange);
    tChartDefinitionDataSheets chart = MakeChart(QStringLiteral("Turn"), 1, 2, 3);
    // Builds the dialog by hand instead of through Open, so that the scan can be handed over
    // between the chart and Prepare.
    auto dialog = std::make_unique<Designer>(m_model, Designer::SaveModeModify, nullptr);
    QVERIFY(dialog->SetChartDefinitionData(chart));
    FreeChart(chart);
    tMeasurementDataSheets measure;
    ClearMeasure(measure);
    measure.SheetCount = 1;
    measure.Sheets = new tMeasurementData[1]();
    measure.Sheets[0].Page = 1;  // counted from 1
    measure.Sheets[0].ImageWidth = 3;
    measure.Sheets[0].ImageHeight = 2;
    measure.Sheets[0].BitPerPixel = 8;
    // Six different values at one byte per pixel, so that a pixel put in the wrong place can't go
    // unnoticed.
    measure.Sheets[0].ImageData = new unsigned char[6] { 1, 2, 3, 4, 5, 6 };
    dialog->SetImageData(measure);
    FreeMeasure(measure);
    dialog->Prepare();
    dialog->show();
    // A copy, taken before the edit and the turn, that serves as the source for all the position
    // checks below.
    const auto before = dialog->GetPages(Designer::ListOriginal)[0];
    const int a4Landscape = m_model->SearchPageSize(29700, 21000);
    // 8 is the value tabloidTurnsIntoCustom expects for a custom size. Ruling it out here makes
    // sure that landscape A4 is found as a size of its own, so the later comparison means
    // something.
    QVERIFY(a4Landscape != 8);

    dialog->GetForm()->treeLayout->setCurrentItem(dialog->AreaItem(0));
    // An edit before the turn: its history ends with the turn.
    TypeCells(*dialog, 0, 0, { QStringLiteral("77") });
    QCOMPARE(dialog->GetUndoStack()->count(), 1);
    // Selects patch (0, 2), whose new place is different for the turn and for the exchange.
    dialog->GetForm()->tablePatch->selectRow(2);
    QPushButton* button = exchange ? dialog->GetForm()->pushOriginalExchangeRowColumn : dialog->GetForm()->pushOriginalRotate;
    QVERIFY(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);

    const auto& page = dialog->GetPages(Designer::ListOriginal)[0];
    QCOMPARE(page.Width, 29700);
    QCOMPARE(page.Height, 21000);
    QCOMPARE(page.PageSize, a4Landscape);
    const auto& area = page.PatchArea[0];
    QCOMPARE(area.Rows, 3);
    QCOMPARE(area.Columns, 2);
    QTEST(area.LeftTopX, "x");
    QTEST(area.LeftTopY, "y");
    QCOMPARE(area.PatchCount, 6);
    // Every patch lands where the turn or the exchange takes it, ID and colour together.
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 3; ++c) {
            // The old column becomes the new row in both cases. For the turn the old row counts
            // from the far side: patch (0, 2) goes to (2, 1), index 2 * 2 + 1 = 5. The exchange
            // takes it to (2, 0), index 4. The row length changes from 3 to 2.
            const int nr = c;
            const int nc = exchange ? r : 2 - 1 - r;
            const auto& was = before.PatchArea[0].Patch[r * 3 + c];
            const auto& now = area.Patch[nr * 2 + nc];
            // The copy predates the typed ID, so patch 0 is expected to carry 77 and the others
            // their original ID.
            QCOMPARE(now.ID, r * 3 + c == 0 ? 77 : was.ID);
            QCOMPARE(now.Color[0], was.Color[0]);
        }
    }
    // The scan, pixel by pixel: (x, y) goes to (h - 1 - y, x) turned, (y, x) exchanged.
    QCOMPARE(page.ImageWidth, 2);
    QCOMPARE(page.ImageHeight, 3);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            const int nx = exchange ? y : 2 - 1 - y;
            const int ny = x;
            // The row length changes from 3 to 2 here too. Pixel (2, 0), index 2, lands at index 2
            // * 2 + 1 = 5 when turned and at 2 * 2 + 0 = 4 when exchanged.
            QCOMPARE(page.Image[ny * 2 + nx], before.Image[y * 3 + x]);
        }
    }
    // The table follows the selected patch (row 0, column 2).
    const int row = dialog->GetForm()->tablePatch->currentRow();
    QCOMPARE(row, exchange ? 2 * 2 + 0 : 2 * 2 + 1);
    QCOMPARE(dialog->GetForm()->tablePatch->item(row, 0)->text(), QString::number(before.PatchArea[0].Patch[2].ID));
    QCOMPARE(dialog->GetForm()->tablePatch->rowCount(), 6);
    // The history ended: nothing left that would write onto moved patches.
    QCOMPARE(dialog->GetUndoStack()->count(), 0);
    QVERIFY(!dialog->GetForm()->pushOriginalUndo->isEnabled());
    // The tree shows the turned geometry.
    QCOMPARE(Item(*dialog, 0, KeyX)->text(1), dialog->LengthText(area.LeftTopX));
    QCOMPARE(Item(*dialog, 0, KeyRows)->text(1), QStringLiteral("3"));
}

void TestCreateChartCanvas::tabloidTurnsIntoCustom()
{
    tChartDefinitionDataSheets chart = MakeChart(QStringLiteral("Tabloid"), 1, 1, 1);
    // 27940 by 43180 is 11 by 17 inches. The size is overwritten before Open, so the dialog looks
    // up the page size from these values.
    chart.Sheets[0].Width = 27940;
    chart.Sheets[0].Height = 43180;
    auto dialog = Open(Designer::SaveModeModify, &chart);
    FreeChart(chart);
    QVERIFY(dialog->GetPages(Designer::ListOriginal)[0].PageSize != 8);
    QTest::mouseClick(dialog->GetForm()->pushOriginalRotate, Qt::LeftButton);
    const auto& page = dialog->GetPages(Designer::ListOriginal)[0];
    QCOMPARE(page.Width, 43180);
    QCOMPARE(page.Height, 27940);
    // The upright format is listed but its landscape form is not, so the page keeps its exact
    // measures and falls back to the custom entry.
    QCOMPARE(page.PageSize, 8);
    // No scan was loaded, and the turn must leave the image empty instead of creating one.
    QVERIFY(page.Image.isEmpty());
}

void TestCreateChartCanvas::flips_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    QTest::addColumn<bool>("leftRight");
    // With an odd number of columns the middle one stays in place, while the next row's even
    // number leaves no column fixed.
    QTest::newRow("left-right, 3 columns") << 2 << 3 << true;
    QTest::newRow("left-right, 4 columns") << 2 << 4 << true;
    // A single column is its own mirror image, so the expected order equals the old one. The same
    // holds for the single row below.
    QTest::newRow("left-right, 1 column unchanged") << 3 << 1 << true;
    QTest::newRow("top-bottom, 3 rows") << 3 << 2 << false;
    QTest::newRow("top-bottom, 1 row unchanged") << 1 << 4 << false;
}

void TestCreateChartCanvas::flips()
{
    QFETCH(int, rows);
    QFETCH(int, columns);
    QFETCH(bool, leftRight);
    tChartDefinitionDataSheets chart = MakeChart(QStringLiteral("Flip"), 1, rows, columns);
    auto dialog = Open(Designer::SaveModeModify, &chart);
    FreeChart(chart);
    dialog->GetForm()->treeLayout->setCurrentItem(dialog->AreaItem(0));
    const auto before = dialog->GetPages(Designer::ListOriginal)[0];
    // The button with the crossed name mirrors left to right.
    QTest::mouseClick(leftRight ? dialog->GetForm()->pushOriginalFlipVertical : dialog->GetForm()->pushOriginalFlipHorizontal,
                      Qt::LeftButton);
    const auto& area = dialog->GetPages(Designer::ListOriginal)[0].PatchArea[0];
    // A flip reorders patches inside the area. The area's own place and shape stay, unlike in the
    // page turns.
    QCOMPARE(area.LeftTopX, before.PatchArea[0].LeftTopX);
    QCOMPARE(area.Rows, rows);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            // The index the patch came from. Left to right with 3 columns, (1, 0) comes from 1 * 3
            // + 2 = 5. Top to bottom with 3 rows and 2 columns, (0, 1) comes from 2 * 2 + 1 = 5.
            const int from = leftRight ? r * columns + (columns - 1 - c) : (rows - 1 - r) * columns + c;
            QCOMPARE(area.Patch[r * columns + c].ID, before.PatchArea[0].Patch[from].ID);
            QCOMPARE(area.Patch[r * columns + c].Color[0], before.PatchArea[0].Patch[from].Color[0]);
        }
    }
    // The table shows the flipped IDs.
    for (int t = 0; t < rows * columns; ++t)
        QCOMPARE(dialog->GetForm()->tablePatch->item(t, 0)->text(), QString::number(area.Patch[t].ID));
}

void TestCreateChartCanvas::flipMovesDuplicateMarks()
{
    tChartDefinitionDataSheets chart = MakeChart(QStringLiteral("Marks"), 1, 1, 3);
    auto dialog = Open(Designer::SaveModeModify, &chart);
    FreeChart(chart);
    dialog->GetForm()->treeLayout->setCurrentItem(dialog->AreaItem(0));
    TypeCells(*dialog, 1, 0, { QStringLiteral("1") });  // patch 1 takes patch 0's ID
    const auto& area = dialog->GetPages(Designer::ListOriginal)[0].PatchArea[0];
    QVERIFY(area.Patch[0].Duplicated && area.Patch[1].Duplicated && !area.Patch[2].Duplicated);
    QTest::mouseClick(dialog->GetForm()->pushOriginalFlipVertical, Qt::LeftButton);
    // The IDs 1, 1, 3 become 3, 1, 1, so the marks must travel with their patches to columns 1 and
    // 2. Marks left at their old index would still be on columns 0 and 1.
    QVERIFY(!area.Patch[0].Duplicated && area.Patch[1].Duplicated && area.Patch[2].Duplicated);
    auto* view = qobject_cast<CVCEditChartGraphicsView*>(dialog->GetForm()->graphicsViewOriginal);
    for (QGraphicsItem* item : view->scene()->items()) {
        if (auto* patch = dynamic_cast<CVCChartGraphicsPatch*>(item)) {
            int a = -1, r = -1, c = -1;
            patch->GetPosition(a, r, c);
            // The scene has to agree with the data: after the flip only the patch in column 0 is
            // unmarked.
            QCOMPARE(patch->IsDuplicated(), c != 0);
        }
    }
}

// Supplies main with a QApplication, which the widgets need. The .moc file is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestCreateChartCanvas)
#include "tst_createchartcanvas.moc"
