// The chart designer driven as a user drives it: tree editors, table cells,
// the clipboard and the buttons, on a model with a fresh store.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTableWidget>
#include <QTreeWidget>
#include <QtTest>

#include <cmath>

#include "ScreenFitCheck.h"
#include "CLanguage.h"
#include "CModel.h"
#include "CreateChartFixture.h"
#include "MessageTables.h"
#include "common/Units.h"
#include "ui_CreateChartDialog.h"

namespace {

// Collects the patch IDs of an area in the order of its patch list, which runs row by row, so one
// comparison checks both the values and their places. An area without patches gives an empty list.
QList<int> IDs(const Designer::tChartData::tPatchArea& area)
{
    QList<int> ids;
    for (const auto& patch : area.Patch)
        ids << patch.ID;
    return ids;
}

} // namespace

// Each test opens a designer with Open, either empty or from a chart built by MakeChart, drives it
// through the fixture's typing helpers or real key and mouse events, and then reads the outcome
// from GetPages, the widgets or the store. Message boxes are answered by m_watcher, so its answer
// has to be set before the action that raises the box. Error numbers reported on the way gather in
// m_errors. Tests compare that list whole, so a message too many fails as well as a missing one.
class TestCreateChart : public QObject, protected CreateChartFixture
{
    Q_OBJECT

private slots:
    // Qt Test calls initTestCase once before the first test, and init and cleanup around each test
    // and each row of its data table. One row's stored charts and errors therefore do not reach
    // the next.
    void initTestCase() { InitCase(); }
    void init() { SetUp(); }
    void cleanup() { TearDown(); }

    void formAsBuilt();
    void newChartOpensWithOneEmptyPage();
    void layoutNamesAreNotCut();
    void pagesUpToTheLimit();
    void fitsASmallScreen();
    void newPageIsSizedLikePageZero();
    void deletingPageZeroShowsTheNextPage();
    void areasUpToTheLimitAndFreedSlotsReused();
    void deletingAnAreaSelectsItsNeighbour();
    void qrZonePushesANewAreaDown();
    void areaEditsLeaveTheQrCodeWhereItWas_data();
    void areaEditsLeaveTheQrCodeWhereItWas();
    void overlapCheckUsesTheCodeAsItPrints();
    void idsWrapAfter9999();
    void lengthsTyped_data();
    void lengthsTyped();
    void numbersUnderAnyLocale_data();
    void numbersUnderAnyLocale();
    void sizeAndStepPullEachOther_data();
    void sizeAndStepPullEachOther();
    void rowsAndColumnsRefitThePatchList();
    void unchangedEditKeepsTheUndoHistory();
    void closedWithAnEditorOpen();
    void underscoreNameRefusesTheQrCodeOnce();
    void storedQrCodeWithUnderscoreIsRemovedWhole();
    void qrCodeForANameItCannotPrint_data();
    void qrCodeForANameItCannotPrint();
    void sameIdOnTwoPagesBlocksSaving();
    void paste_data();
    void paste();
    void undoAndRedo_data();
    void undoAndRedo();
    void automaticIDs_data();
    void automaticIDs();
    void automaticIDsOrderAreasTopToBottom();
    void measuredChartKeepsItsGeometryForSave();
    void closeQuestion_data();
    void closeQuestion();
    void closeWithEditsThatCannotBeSaved_data();
    void closeWithEditsThatCannotBeSaved();
    void keysInAnOpenCellEditor_data();
    void keysInAnOpenCellEditor();
    void qrRange_data();
    void qrRange();
    void saveAsStoresTheChart();
    void failedSaveKeepsTheWork();
    void saveAsReachingTheLimitSaysSo();
    void loadRefusesWhatItCannotHold_data();
    void loadRefusesWhatItCannotHold();
    void loadFillsMissingPositions();
    void imagesOfUnknownPagesAreSkipped();
};

// --- form --------------------------------------------------------------------

void TestCreateChart::formAsBuilt()
{
    // Built directly and never shown. The checks below therefore ask isHidden(), which tells
    // whether a child was hidden on purpose; isVisible() would be false for each child of an
    // unshown dialog.
    Designer dialog(m_model, Designer::SaveModeModify, nullptr);
    Ui_CreateChartDialog* ui = dialog.GetForm();
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Create Chart"));
    QCOMPARE(ui->dockPatch->windowTitle(), QStringLiteral("Patch Color "));
    QCOMPARE(ui->pushOriginalFlipHorizontal->toolTip(), QStringLiteral("Flip chart vertically"));
    QCOMPARE(ui->pushOriginalFlipVertical->toolTip(), QStringLiteral("Flip chart horizontally"));
    QCOMPARE(ui->pushOriginalColor->toolTip(), QStringLiteral("ID <-> Color"));
    QCOMPARE(ui->okButton->text(), QStringLiteral("Save As"));
    QVERIFY(!ui->pushOriginalPaste->isEnabled());
    QVERIFY(!ui->pushOriginalUndo->isEnabled());
    QVERIFY(!ui->pushOriginalRedo->isEnabled());
    QVERIFY(ui->pushOriginalColor->isChecked());
    QVERIFY(ui->pushScrambleColor->isChecked());
    QCOMPARE(ui->dockLayout->features(), QDockWidget::NoDockWidgetFeatures);
    QCOMPARE(ui->dockPatch->features(), QDockWidget::NoDockWidgetFeatures);
    QVERIFY((dialog.windowFlags() & Qt::WindowMaximizeButtonHint) && (dialog.windowFlags() & Qt::WindowMinimizeButtonHint));
    // Every tool icon has a picture of its own for the disabled state.
    for (QPushButton* button : { ui->pushOriginalID, ui->pushOriginalLengthID, ui->pushOriginalRotate,
                                 ui->pushOriginalCopy, ui->pushOriginalPaste, ui->pushOriginalFlipHorizontal,
                                 ui->pushOriginalFlipVertical, ui->pushOriginalExchangeRowColumn,
                                 ui->pushOriginalUndo, ui->pushOriginalRedo, ui->pushOriginalColor,
                                 ui->pushOriginalZoomIn, ui->pushOriginalZoomOut }) {
        const QIcon icon = button->icon();
        // Both modes are asked for the same size, so the comparison below goes by the pictures and
        // not by two requested sizes.
        const QImage normal = icon.pixmap(QSize(32, 32), QIcon::Normal).toImage();
        const QImage disabled = icon.pixmap(QSize(32, 32), QIcon::Disabled).toImage();
        // The null check has to come first: a null image differs from a real one, so a missing
        // disabled picture would pass the comparison that follows.
        QVERIFY2(!normal.isNull() && !disabled.isNull(), qPrintable(button->objectName()));
        QVERIFY2(normal != disabled, qPrintable(button->objectName()));
    }
    // Save mode 0 offers both save buttons.
    QVERIFY(!ui->pushSave->isHidden());
    QVERIFY(!ui->okButton->isHidden());
}

// A designer opened without a chart makes one page of page size 0 by itself. There is nothing to
// save until an area exists, so OK stays disabled up to the first AddArea.
void TestCreateChart::newChartOpensWithOneEmptyPage()
{
    auto dialog = Open();
    Ui_CreateChartDialog* ui = dialog->GetForm();
    const auto& pages = dialog->GetPages(Designer::ListOriginal);
    QCOMPARE(pages.size(), 1);
    QCOMPARE(pages[0].PageSize, 0);
    QCOMPARE(pages[0].Width, m_model->GetPageSizeWidthMin(0));
    QCOMPARE(pages[0].Height, m_model->GetPageSizeHeightMin(0));
    QCOMPARE(pages[0].AreaCount, 0);
    QVERIFY(!ui->okButton->isEnabled());
    // A new chart has no stored record that Save could rewrite, so this mode shows Save As alone.
    QVERIFY(ui->pushSave->isHidden());
    QCOMPARE(ui->pushOriginalPage->text(), QStringLiteral("1 / 1"));
    // A chart keeps at least one page, so the delete button is off while there is only one.
    QVERIFY(!ui->pushDeleteLayoutPage->isEnabled());
    AddArea(*dialog);
    QVERIFY(ui->okButton->isEnabled());
    QVERIFY(ui->labelMessage->isHidden());
    // The table lists the area's one patch: its ID and the RGB start colour.
    QCOMPARE(ui->tablePatch->rowCount(), 1);
    QCOMPARE(ui->tablePatch->item(0, 0)->text(), QStringLiteral("1"));
    QCOMPARE(ui->tablePatch->item(0, 1)->text(), QStringLiteral("255.00"));
    QCOMPARE(ui->dockPatch->windowTitle(), QStringLiteral("Patch Color / Patch Area 1"));
}

// The layout tree's first column is as wide as the names it shows, whether
// an area is added (its settings open at once) or opened by the user.
void TestCreateChart::layoutNamesAreNotCut()
{
    auto dialog = Open();
    QTreeWidget* tree = dialog->GetForm()->treeLayout;
    // Wide enough when sizing the column to what it shows would not widen it.
    const auto fits = [tree] {
        // Measuring changes the column, so the width found is kept and put back. A later call then
        // judges what the dialog set and not what this check left behind. A column wider than
        // needed also passes.
        const int shown = tree->columnWidth(0);
        tree->resizeColumnToContents(0);
        const int needed = tree->columnWidth(0);
        tree->setColumnWidth(0, shown);
        return shown >= needed;
    };
    // AddArea also selects and expands the new area's item, so the longer names of its settings
    // come into view without a click.
    AddArea(*dialog);
    QVERIFY(dialog->AreaItem(0)->isExpanded());
    QVERIFY(fits());
    tree->collapseAll();
    // Shrinks the column to the collapsed names. Without this it would still have its width from
    // the first half, and expanding the items would prove nothing.
    tree->resizeColumnToContents(0);
    // The user opens the area and its groups one by one.
    QTreeWidgetItem* area = dialog->AreaItem(0);
    area->setExpanded(true);
    // The names one level further down show only once each group is open, so the column has to
    // follow these expansions too.
    for (int c = 0; c < area->childCount(); ++c)
        area->child(c)->setExpanded(true);
    QVERIFY(fits());
}

// Pages are added and deleted through the buttons until each button disables itself. Both loops
// rely on that: a button that stayed enabled at its limit would keep the test running instead of
// failing a comparison.
void TestCreateChart::pagesUpToTheLimit()
{
    auto dialog = Open();
    Ui_CreateChartDialog* ui = dialog->GetForm();
    while (ui->pushAddLayoutPage->isEnabled())
        ui->pushAddLayoutPage->click();
    QCOMPARE(dialog->GetPages(Designer::ListOriginal).size(), Designer::PageMax);
    QCOMPARE(ui->pushOriginalPage->text(), QStringLiteral("100 / 100"));
    dialog->AddChartData();  // the limit holds also without the button
    QCOMPARE(dialog->GetPages(Designer::ListOriginal).size(), Designer::PageMax);
    while (ui->pushDeleteLayoutPage->isEnabled())
        ui->pushDeleteLayoutPage->click();
    // Deleting stops at one page, never at none.
    QCOMPARE(dialog->GetPages(Designer::ListOriginal).size(), 1);
}

void TestCreateChart::fitsASmallScreen()
{
    // On an 800 x 600 screen the dialog fits with OK and Cancel on the
    // screen; the lists and the canvas scroll.
    QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry(), QRect(0, 0, 800, 600));
    auto dialog = Open();
    Ui_CreateChartDialog* ui = dialog->GetForm();
    const QList<const QWidget*> buttons { ui->okButton, ui->cancelButton };
    // The check is repeated for up to ten seconds because a window's final geometry may arrive
    // some time after it is shown. Problem returns an empty text when the dialog fits, and its
    // text otherwise becomes the failure message.
    QTRY_VERIFY2_WITH_TIMEOUT(ScreenFitCheck::Problem(dialog.get(), buttons).isEmpty(),
                              qPrintable(ScreenFitCheck::Problem(dialog.get(), buttons)), 10000);
}

// A new page copies its size from page 0, not from the page shown when the button is pressed. Page
// 1 is given another size to tell the two rules apart.
void TestCreateChart::newPageIsSizedLikePageZero()
{
    auto dialog = Open();
    Ui_CreateChartDialog* ui = dialog->GetForm();
    Choose(*dialog, KeyPageSize, m_model->GetPageSizeName(8));
    // Slot -1 addresses the settings above the areas, here the page width. 250.00 mm is stored as
    // 25000, since lengths are held in hundredths of a millimetre.
    TypeLength(*dialog, -1, 53, QStringLiteral("250.00"));
    QCOMPARE(dialog->GetPages(Designer::ListOriginal)[0].Width, 25000);
    ui->pushAddLayoutPage->click();
    // Page 1 now shown gets another size; the next page still follows page 0.
    Choose(*dialog, KeyPageSize, m_model->GetPageSizeName(1));
    ui->pushAddLayoutPage->click();
    const auto& pages = dialog->GetPages(Designer::ListOriginal);
    QCOMPARE(pages.size(), 3);
    // Page 2 matches page 0 in both width and size index, although page 1 was the one on screen
    // when it was added.
    QCOMPARE(pages[2].Width, 25000);
    QCOMPARE(pages[2].PageSize, 8);
    QCOMPARE(pages[1].Width, m_model->GetPageSizeWidthMin(1));
}

// The list closes up when a page is deleted: the old page 1 becomes page 0 and is shown as "1 /
// 2".
void TestCreateChart::deletingPageZeroShowsTheNextPage()
{
    tChartDefinitionDataSheets chart = MakeChart(QStringLiteral("Three"), 3, 1, 1);
    // Marks the second page. Its area stands at X 5000 where the other pages have 2000, so it can
    // be recognised after it has moved to index 0.
    chart.Sheets[1].AreaCoordinate[0].LeftTopX = 5000;
    auto dialog = Open(Designer::SaveModeModify, &chart);
    // The chart is freed as soon as the dialog has loaded it, here and in the other tests. The
    // dialog must therefore live on its own copy of the pages and patches.
    FreeChart(chart);
    Ui_CreateChartDialog* ui = dialog->GetForm();
    QCOMPARE(dialog->GetCurrentPage(), 0);
    ui->pushDeleteLayoutPage->click();
    QCOMPARE(ui->pushOriginalPage->text(), QStringLiteral("1 / 2"));
    QCOMPARE(dialog->GetPages(Designer::ListOriginal)[0].PatchArea[0].LeftTopX, 5000);
}

// Areas live in a fixed set of slots. A deleted area leaves its slot in place with a patch count
// of 0 and its tree item hidden, and the next area added takes the free slot.
void TestCreateChart::areasUpToTheLimitAndFreedSlotsReused()
{
    auto dialog = Open();
    Ui_CreateChartDialog* ui = dialog->GetForm();
    for (int i = 0; i < Designer::AreaSlots; ++i)
        AddArea(*dialog);
    QVERIFY(!ui->pushAddLayoutPatchArea->isEnabled());
    // Called past the disabled button, to show that the method itself keeps the limit.
    dialog->AddChartDataPatchArea();
    QCOMPARE(dialog->GetPages(Designer::ListOriginal)[0].AreaCount, Designer::AreaSlots);
    // Free slot 7, then add: slot 7 is used again before any other.
    ui->treeLayout->setCurrentItem(dialog->AreaItem(7));
    ui->pushDeleteLayoutPatchArea->click();
    // A patch count of 0 is what marks a slot as free. The other slots do not move, so code that
    // walks the areas has to skip such slots.
    QCOMPARE(dialog->GetPages(Designer::ListOriginal)[0].PatchArea[7].PatchCount, 0);
    QVERIFY(dialog->AreaItem(7)->isHidden());
    AddArea(*dialog);
    // The new area is selected as well, so the selection tells which slot was used.
    QCOMPARE(dialog->GetSelectedSlot(), 7);
    QCOMPARE(dialog->GetPages(Designer::ListOriginal)[0].PatchArea[7].PatchCount, 1);
    QVERIFY(!dialog->AreaItem(7)->isHidden());
}

// Slots 0, 1 and 2 are filled, then deleted from the middle. Slot numbers do not shift on
// deletion, so after 1 and 0 have gone the remaining area is still slot 2.
void TestCreateChart::deletingAnAreaSelectsItsNeighbour()
{
    auto dialog = Open();
    Ui_CreateChartDialog* ui = dialog->GetForm();
    for (int i = 0; i < 3; ++i)
        AddArea(*dialog);
    ui->treeLayout->setCurrentItem(dialog->AreaItem(1));
    ui->pushDeleteLayoutPatchArea->click();
    QCOMPARE(dialog->GetSelectedSlot(), 0);  // the nearest below
    ui->pushDeleteLayoutPatchArea->click();
    QCOMPARE(dialog->GetSelectedSlot(), 2);  // none below: the nearest above
    ui->pushDeleteLayoutPatchArea->click();
    // -1 stands for no selection. The patch table empties and the delete button goes off with it.
    QCOMPARE(dialog->GetSelectedSlot(), -1);
    QVERIFY(!ui->pushDeleteLayoutPatchArea->isEnabled());
    QCOMPARE(ui->tablePatch->rowCount(), 0);
}

// An area added once the QR code exists must keep clear of the code's whole white block, while an
// area that was there before is left where it is and counts as overlapped.
void TestCreateChart::qrZonePushesANewAreaDown()
{
    auto dialog = Open();
    AddArea(*dialog);  // before the QR code: at the top
    QCOMPARE(dialog->GetPages(Designer::ListOriginal)[0].PatchArea[0].LeftTopY, m_model->GetLeftTopYMin());
    Choose(*dialog, KeyBarcode, QStringLiteral("Exist"));
    QCOMPARE(dialog->GetChartHeader().Barcode, 1);
    AddArea(*dialog);
    const auto& page = dialog->GetPages(Designer::ListOriginal)[0];
    const auto& qr = page.BarcodeCoordinate;
    QCOMPARE(qr.LeftTopX, m_model->GetLeftTopXMin());
    QVERIFY(qr.Width > 0 && qr.Width == qr.Height);
    // The white frame around the QR picture reaches 10 mm less the picture's own quiet zone.
    const int frame = 1000 - ConvertUnitDataFromPixel(0, m_model->GetBarcodeImageMargin(), 300);
    // The new area starts 0.1 mm clear of the zone, beside it or below it, and clear of area 1.
    const QRect zone(qr.LeftTopX, qr.LeftTopY, qr.Width + 2 * frame, qr.Height + 2 * frame);
    const auto& added = page.PatchArea[1];
    // The rectangle of one patch is enough, because a new area consists of a single patch.
    const QRect patch(added.LeftTopX, added.LeftTopY, added.PatchWidth, added.PatchHeight);
    // The zone is widened by 10, which is 0.1 mm, on each side. QRect counts touching edges as
    // separate, so an area exactly 0.1 mm away passes and a nearer one fails.
    QVERIFY(!zone.adjusted(-10, -10, 10, 10).intersects(patch));
    // QRect::bottom() and right() give the last coordinate inside, hence the + 1. A zone from 0
    // with height 2000 has bottom() 1999, and the area must start at 1999 + 1 + 10 = 2010.
    QVERIFY(added.LeftTopY == zone.bottom() + 1 + 10 || added.LeftTopX == zone.right() + 1 + 10);
    QVERIFY(dialog->IsOverlapBarcode());  // the first area still lies under the code
}

void TestCreateChart::areaEditsLeaveTheQrCodeWhereItWas_data()
{
    QTest::addColumn<QString>("edit");
    QTest::newRow("rows 2 -> 3") << "rows";
    QTest::newRow("columns 3 -> 5") << "columns";
    QTest::newRow("area added") << "add";
    QTest::newRow("area deleted") << "delete";
}

void TestCreateChart::areaEditsLeaveTheQrCodeWhereItWas()
{
    // The QR code lies where the person placed it; an edit of the areas changes what the code carries
    // and so its size, never its place (back at the corner it would lie on any patches there).
    QFETCH(QString, edit);
    tChartDefinitionDataSheets chart = MakeChart(QStringLiteral("Placed"), 1, 2, 3);
    chart.Barcode = 1;
    // The values are left, top, width and height in hundredths of a millimetre: a code at 90 mm by
    // 120 mm, well away from the page corner, so a jump back to the corner would show.
    chart.Sheets[0].BarcodeCoordinate = { 9000, 12000, 2430, 2430 };
    auto dialog = Open(Designer::SaveModeModify, &chart);
    FreeChart(chart);
    if (edit == "rows") {
        TypeCount(*dialog, 0, KeyRows, 3);
    } else if (edit == "columns") {
        TypeCount(*dialog, 0, KeyColumns, 5);
    } else {
        // Both remaining cases add an area first. "delete" then removes that new area in slot 1,
        // which leaves the stored 2 x 3 area alone on the page again.
        AddArea(*dialog);
        if (edit == "delete") {
            QCOMPARE(dialog->GetSelectedSlot(), 1);
            QTest::mouseClick(dialog->GetForm()->pushDeleteLayoutPatchArea, Qt::LeftButton);
        }
    }
    const auto& page = dialog->GetPages(Designer::ListOriginal)[0];
    // The first area has 2 x 3 = 6 patches, 3 x 3 = 9 after the row edit and 2 x 5 = 10 after the
    // column edit. This proves the edit took hold before the code's place is checked.
    QCOMPARE(page.PatchArea[0].PatchCount, edit == "rows" ? 9 : edit == "columns" ? 10 : 6);
    QCOMPARE(page.AreaCount, edit == "add" ? 2 : 1);
    const auto& qr = page.BarcodeCoordinate;
    QCOMPARE(qr.LeftTopX, 9000);
    QCOMPARE(qr.LeftTopY, 12000);
    // The expected side is worked out from the payload the page carries now: the code's size in
    // pixels turned into a length at 300 dpi. The 2430 it was stored with plays no part.
    const int side = ConvertUnitDataFromPixel(0, m_model->GetBarcodeSize(dialog->CreateBarcodeData(0)), 300);
    QVERIFY(side > 0);
    QCOMPARE(qr.Width, side);
    QCOMPARE(qr.Height, side);
    QVERIFY(!dialog->IsOverlapBarcode());
}

void TestCreateChart::overlapCheckUsesTheCodeAsItPrints()
{
    // A stored chart whose code's square is smaller than the code its name and areas print (a file of
    // another make, or one stored before its name grew), with its area right after the white block of
    // that smaller square: the check, the canvas and saving go by the code as it prints.
    tChartDefinitionDataSheets chart = MakeChart(QStringLiteral("Grown"), 1, 2, 3);
    chart.Barcode = 1;
    // The payload is built from the stored chart before the dialog exists, which gives the true
    // printed side to compare with the smaller square written below.
    const int side = ConvertUnitDataFromPixel(0, m_model->GetBarcodeSize(CreateBarcodeData(chart, 0)), 300);
    // The square is stored 300 (3 mm) smaller than the true one, so the true side must exceed 300
    // for a positive width to remain.
    QVERIFY(side > 300);
    const int frame = 1000 - ConvertUnitDataFromPixel(0, m_model->GetBarcodeImageMargin(), 300);
    chart.Sheets[0].BarcodeCoordinate = { 400, 0, side - 300, side - 300 };
    // The left edge plus the smaller square plus the white frame on both sides: the area begins
    // exactly where the smaller block ends. The true block reaches 3 mm further and so lies over
    // the area.
    chart.Sheets[0].AreaCoordinate[0].LeftTopX = 400 + side - 300 + 2 * frame;
    chart.Sheets[0].AreaCoordinate[0].LeftTopY = 0;
    auto dialog = Open(Designer::SaveModeModify, &chart);
    FreeChart(chart);
    // Loading has already replaced the stored side by the printed one, and so the overlap check
    // below sees it.
    QCOMPARE(dialog->GetPages(Designer::ListOriginal)[0].BarcodeCoordinate.Width, side);
    QVERIFY(dialog->IsOverlapBarcode());
    // A colour changed: Save writes only changes.
    dialog->GetForm()->treeLayout->setCurrentItem(dialog->AreaItem(0));
    TypeCells(*dialog, 0, 1, { QStringLiteral("5") });
    // The box is modal and click() does not return until it is answered, so the answer is set
    // first.
    m_watcher->answer = QMessageBox::No;
    dialog->GetForm()->pushSave->click();
    QVERIFY(m_watcher->boxes.contains(
        QStringLiteral("QR code is overlapped with patch area.\nDo want to save chart definition data?")));
    // "No" to the overlap question gives up the save, and the dialog stays open.
    QVERIFY(dialog->isVisible());
}

// The chart holds IDs 9998 and 9999. 9999 is the highest ID, so counting on starts again at 1,
// which is free here.
void TestCreateChart::idsWrapAfter9999()
{
    tChartDefinitionDataSheets chart = MakeChart(QStringLiteral("High"), 1, 1, 2, 9998);
    auto dialog = Open(Designer::SaveModeModify, &chart);
    FreeChart(chart);
    QCOMPARE(dialog->GetNextID(), 1);
    AddArea(*dialog);
    QCOMPARE(dialog->GetPages(Designer::ListOriginal)[0].PatchArea[1].Patch[0].ID, 1);
    QCOMPARE(dialog->GetNextID(), 2);
}

void TestCreateChart::lengthsTyped_data()
{
    QTest::addColumn<int>("unit");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("stored");
    QTest::newRow("mm X") << 0 << int(KeyX) << "12.34" << 1234;
    QTest::newRow("mm Y") << 0 << int(KeyY) << "150.00" << 15000;
    QTest::newRow("inch X") << 1 << int(KeyX) << "1.000" << 2540;
    // 0.236 inch is 5.9944 mm and would round to 599, just under the 6 mm minimum. A limit typed
    // as the editor shows it has to be stored as the exact limit, 600.
    QTest::newRow("inch size minimum exact") << 1 << int(KeyPatchWidth) << "0.236" << 600;
    QTest::newRow("inch size maximum exact") << 1 << int(KeyPatchHeight) << "1.181" << 3000;
    QTest::newRow("inch step maximum exact") << 1 << int(KeyGapWidth) << "1.260" << 3200;
    // Away from the limits the plain conversion holds: 0.5 x 2540 = 1270.
    QTest::newRow("inch size inside") << 1 << int(KeyPatchWidth) << "0.500" << 1270;
}

void TestCreateChart::lengthsTyped()
{
    QFETCH(int, unit);
    QFETCH(int, key);
    QFETCH(QString, typed);
    QFETCH(int, stored);
    // The unit is set before the dialog opens, so its editors and tree texts are made for that
    // unit.
    m_model->GetSetting().Unit = unit;
    auto dialog = Open();
    AddArea(*dialog);
    TypeLength(*dialog, 0, key, typed);
    const auto& area = dialog->GetPages(Designer::ListOriginal)[0].PatchArea[0];
    // Picks the field that belongs to the key. KeyGapWidth has no test of its own and falls to the
    // last branch, so a row with a new key needs a branch here.
    const int value = key == KeyX ? area.LeftTopX
        : key == KeyY             ? area.LeftTopY
        : key == KeyPatchWidth    ? area.PatchWidth
        : key == KeyPatchHeight   ? area.PatchHeight
                                  : area.PatchWidthGap;
    QCOMPARE(value, stored);
    // The tree text is made from the stored value, so this checks the way back too: 600 divided by
    // 2540 is 0.2362 and shows as "0.236" again.
    QCOMPARE(Item(*dialog, 0, key)->text(1), typed + QLatin1Char(' ') + GetUnitName(unit));
}

void TestCreateChart::numbersUnderAnyLocale_data()
{
    // A length and a colour value typed under the locale: read with a point
    // as the tree and the table show them, a comma taken as the point.
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("length");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<int>("stored");
    QTest::addColumn<float>("value");
    // In German the point groups thousands, so reading "12.5" by the locale's own rules would not
    // give 12.5. It must still mean twelve and a half.
    QTest::newRow("German, a point") << "de_DE" << "12.5" << "40.5" << 1250 << 40.5f;
    QTest::newRow("German, a comma") << "de_DE" << "12,5" << "40,5" << 1250 << 40.5f;
    QTest::newRow("German, two decimals") << "de_DE" << "7,25" << "0.25" << 725 << 0.25f;
    QTest::newRow("French, a comma") << "fr_FR" << "12,5" << "40,5" << 1250 << 40.5f;
    QTest::newRow("English, a point") << "en_US" << "12.5" << "40.5" << 1250 << 40.5f;
    // The reverse case: in English the comma is the group separator, yet here it is taken as the
    // decimal point.
    QTest::newRow("English, a comma") << "en_US" << "12,5" << "40,5" << 1250 << 40.5f;
}

void TestCreateChart::numbersUnderAnyLocale()
{
    QFETCH(QString, locale);
    QFETCH(QString, length);
    QFETCH(QString, colour);
    QFETCH(int, stored);
    QFETCH(float, value);
    const QLocale before;
    // Set before the dialog is opened, so its widgets are created under this default locale.
    QLocale::setDefault(QLocale(locale));
    // QCOMPARE and QVERIFY leave the function when they fail. The guard puts the old default
    // locale back on that way out too, so a failing row does not change the locale of later tests.
    const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
    auto dialog = Open();
    AddArea(*dialog);
    auto* spin = qobject_cast<QDoubleSpinBox*>(Editor(*dialog, Item(*dialog, 0, KeyX)));
    QVERIFY(spin);
    QCOMPARE(spin->text(), QStringLiteral("4.00 mm"));  // as the tree shows it
    TypeLength(*dialog, 0, KeyX, length);
    QCOMPARE(dialog->GetPages(Designer::ListOriginal)[0].PatchArea[0].LeftTopX, stored);
    QCOMPARE(Item(*dialog, 0, KeyX)->text(1), QString::number(stored / 100.0, 'f', 2) + QStringLiteral(" mm"));
    TypeCells(*dialog, 0, 1, { colour });
    // The colour goes through the table's cell editor, a different way in from the tree's length
    // editor, and has to follow the same rule for point and comma.
    QCOMPARE(dialog->GetPages(Designer::ListOriginal)[0].PatchArea[0].Patch[0].Color[0], value);
}

void TestCreateChart::sizeAndStepPullEachOther_data()
{
    QTest::addColumn<bool>("width");
    QTest::newRow("width") << true;
    QTest::newRow("height") << false;
}

// Keeps one rule from both sides: the step from patch to patch is never less than the patch size.
// The value just typed wins and the other one is pulled along only when the rule would break.
void TestCreateChart::sizeAndStepPullEachOther()
{
    QFETCH(bool, width);
    auto dialog = Open();
    AddArea(*dialog);
    const int sizeKey = width ? KeyPatchWidth : KeyPatchHeight;
    const int stepKey = width ? KeyGapWidth : KeyGapHeight;
    // Looks the area up again on each call, so that each check reads the current value of the pair
    // under test.
    auto get = [&](bool size) {
        const auto& area = dialog->GetPages(Designer::ListOriginal)[0].PatchArea[0];
        return size ? (width ? area.PatchWidth : area.PatchHeight) : (width ? area.PatchWidthGap : area.PatchHeightGap);
    };
    // The size starts at 600. A step of 1000 leaves room for it, so the size stays as it is.
    TypeLength(*dialog, 0, stepKey, QStringLiteral("10.00"));
    QCOMPARE(get(false), 1000);
    QCOMPARE(get(true), 600);
    // A size of 1200 is more than the step of 1000, so the step is raised to 1200.
    TypeLength(*dialog, 0, sizeKey, QStringLiteral("12.00"));
    QCOMPARE(get(true), 1200);
    QCOMPARE(get(false), 1200);
    QCOMPARE(Item(*dialog, 0, stepKey)->text(1), QStringLiteral("12.00 mm"));
    // The opposite direction: a step of 800 is less than the size of 1200, so the size comes down
    // to 800.
    TypeLength(*dialog, 0, stepKey, QStringLiteral("8.00"));
    QCOMPARE(get(false), 800);
    QCOMPARE(get(true), 800);
    // The partner's tree text has to be refreshed as well, although nobody typed into that item.
    QCOMPARE(Item(*dialog, 0, sizeKey)->text(1), QStringLiteral("8.00 mm"));
}

// Changing rows or columns cuts or extends the patch list at its end. The patches that remain keep
// their order in the list, not their place in the grid.
void TestCreateChart::rowsAndColumnsRefitThePatchList()
{
    tChartDefinitionDataSheets chart = MakeChart(QStringLiteral("Grid"), 1, 2, 3);
    auto dialog = Open(Designer::SaveModeModify, &chart);
    FreeChart(chart);
    Ui_CreateChartDialog* ui = dialog->GetForm();
    ui->treeLayout->setCurrentItem(dialog->AreaItem(0));
    // One undoable edit first: the refit must drop it.
    TypeCells(*dialog, 0, 1, { QStringLiteral("12") });
    QCOMPARE(dialog->GetUndoStack()->count(), 1);

    TypeCount(*dialog, 0, KeyColumns, 2);
    const auto& area = dialog->GetPages(Designer::ListOriginal)[0].PatchArea[0];
    // From 2 x 3 to 2 x 2 the first four entries stay, giving 1, 2, 3, 4. Keeping grid places
    // would have given 1, 2, 4, 5 instead.
    QCOMPARE(IDs(area), (QList<int>{ 1, 2, 3, 4 }));
    QCOMPARE(area.PatchCount, 4);
    QCOMPARE(Item(*dialog, 0, -1) != nullptr, true);
    // The read-only count line is reached by its place in the tree, second group and third line,
    // so this check depends on the order of the items there.
    QCOMPARE(dialog->AreaItem(0)->child(1)->child(2)->text(1), QStringLiteral("4"));
    QCOMPARE(ui->tablePatch->rowCount(), 4);
    QCOMPARE(dialog->GetUndoStack()->count(), 0);

    TypeCount(*dialog, 0, KeyRows, 4);
    const auto& grown = dialog->GetPages(Designer::ListOriginal)[0].PatchArea[0];
    // At 4 x 2 four patches are added. Their IDs count on from 7, the number after the highest the
    // chart had when it was loaded, although 5 and 6 are free again.
    QCOMPARE(IDs(grown), (QList<int>{ 1, 2, 3, 4, 7, 8, 9, 10 }));
    // Patches added by growing take the colour system's start value, not a copy of a neighbour or
    // the colours cut off before.
    QCOMPARE(grown.Patch[7].Color[0], m_model->GetColorSpaceInit(ColorSpaceRGB));
    QCOMPARE(ui->tablePatch->item(7, 0)->text(), QStringLiteral("10"));
}

// Leaving an editor reports "finished" whether or not the value changed. An unchanged value must
// not count as an edit, because a real change of rows or columns empties the undo stack.
void TestCreateChart::unchangedEditKeepsTheUndoHistory()
{
    auto dialog = Open();
    AddArea(*dialog);
    TypeCells(*dialog, 0, 2, { QStringLiteral("40") });
    QCOMPARE(dialog->GetUndoStack()->count(), 1);
    // Kept to show that a pass through the editor does not reformat the tree text either.
    const QString shown = Item(*dialog, 0, KeyX)->text(1);
    auto* spin = qobject_cast<QDoubleSpinBox*>(Editor(*dialog, Item(*dialog, 0, KeyX)));
    QVERIFY(spin);
    emit spin->editingFinished();  // tabbing through without a change
    // The same for the row count, where treating it as an edit would refit the patch list and drop
    // the undo step.
    auto* rows = qobject_cast<QSpinBox*>(Editor(*dialog, Item(*dialog, 0, KeyRows)));
    QVERIFY(rows);
    emit rows->editingFinished();
    QCOMPARE(dialog->GetUndoStack()->count(), 1);
    QCOMPARE(Item(*dialog, 0, KeyX)->text(1), shown);
    QCOMPARE(dialog->GetPages(Designer::ListOriginal)[0].PatchArea[0].PatchCount, 1);
}

void TestCreateChart::closedWithAnEditorOpen()
{
    // The dialog goes while an editor holds a typed value: the editor finishes as the dialog hides,
    // and must neither reach the half-destroyed dialog nor store anything.
    const int charts = m_model->GetDesignationChart().size();
    auto dialog = Open();
    AddArea(*dialog);
    // The editor can take the focus only in a window that is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    auto* spin = qobject_cast<QDoubleSpinBox*>(Editor(*dialog, Item(*dialog, 0, KeyX)));
    QVERIFY(spin);
    spin->setFocus();
    // The digits go into the line edit inside the spin box and no Return follows, so the value 25
    // is typed but not yet taken over.
    QLineEdit* line = spin->findChild<QLineEdit*>();
    line->selectAll();
    QTest::keyClicks(line, QStringLiteral("25"));
    // The focus is a precondition of the test: losing it while the dialog hides is what makes the
    // editor finish in the middle of the destruction.
    QVERIFY(spin->hasFocus());
    // A QPointer turns null when its object is destroyed, so it shows that the editor went with
    // the dialog. The plain pointer could not be asked.
    QPointer<QDoubleSpinBox> watched(spin);
    dialog.reset();
    QVERIFY(watched.isNull());
    QCOMPARE(m_model->GetDesignationChart().size(), charts);
}

// A name with an underscore cannot carry a QR code. The choice is refused with one message, and
// the combo box, the tree text and the chart data all return to no code.
void TestCreateChart::underscoreNameRefusesTheQrCodeOnce()
{
    tChartDefinitionDataSheets chart = MakeChart(QStringLiteral("Proof_A"), 1, 1, 1);
    auto dialog = Open(Designer::SaveModeModify, &chart);
    FreeChart(chart);
    Choose(*dialog, KeyBarcode, QStringLiteral("Exist"));
    // Comparing the whole list catches a second message, such as one raised while the combo box is
    // being set back to "None".
    QCOMPARE(m_errors, QList<int>{ 60 });
    QCOMPARE(dialog->GetChartHeader().Barcode, 0);
    // The editor stays in the tree as the item's widget in column 1, so the box and the item's own
    // text are two things that have to agree.
    auto* combo = qobject_cast<QComboBox*>(dialog->GetForm()->treeLayout->itemWidget(Item(*dialog, -1, KeyBarcode), 1));
    QCOMPARE(combo->currentText(), QStringLiteral("None"));
    QCOMPARE(Item(*dialog, -1, KeyBarcode)->text(1), QStringLiteral("None"));
    QCOMPARE(dialog->GetPages(Designer::ListOriginal)[0].BarcodeCoordinate.Width, 0);
}

// A stored chart may have a code that could not be chosen for its name today. It loads and shows
// as "Exist", and removing it must clear the code on each page without a complaint about the name.
void TestCreateChart::storedQrCodeWithUnderscoreIsRemovedWhole()
{
    tChartDefinitionDataSheets chart = MakeChart(QStringLiteral("Old_Name"), 2, 1, 1);
    chart.Barcode = 1;
    for (unsigned s = 0; s < chart.SheetCount; ++s)
        chart.Sheets[s].BarcodeCoordinate = { 400, 0, 1500, 1500 };
    auto dialog = Open(Designer::SaveModeModify, &chart);
    FreeChart(chart);
    QCOMPARE(Item(*dialog, -1, KeyBarcode)->text(1), QStringLiteral("Exist"));
    Choose(*dialog, KeyBarcode, QStringLiteral("None"));
    // The name is checked when a code is asked for, not when one is taken away.
    QVERIFY(m_errors.isEmpty());
    QCOMPARE(dialog->GetChartHeader().Barcode, 0);
    QCOMPARE(Item(*dialog, -1, KeyBarcode)->text(1), QStringLiteral("None"));
    for (const auto& page : dialog->GetPages(Designer::ListOriginal))
        QCOMPARE(page.BarcodeCoordinate.Width, 0);
}

void TestCreateChart::qrCodeForANameItCannotPrint_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QList<int>>("messages");
    QTest::newRow("34 characters") << QString(34, QLatin1Char('A')) << QList<int>{ int(MessageBarcodeNameTooLong) };
    // Together with the next row this fixes the limit: 16 characters print, 17 do not.
    QTest::newRow("17 characters") << QStringLiteral("ABCDEFGHIJKLMNOPQ") << QList<int>{ int(MessageBarcodeNameTooLong) };
    QTest::newRow("16 characters") << QStringLiteral("ABCDEFGHIJKLMNOP") << QList<int>();
    // An empty name stands for a chart opened as new, which the test below opens without stored
    // data.
    QTest::newRow("a new chart") << QString() << QList<int>();
}

void TestCreateChart::qrCodeForANameItCannotPrint()
{
    // Choosing "Exist" for the QR code says at once when the chart's name is
    // longer than its pages can print, as Edit Name does, and leaves the
    // chart without a code; not first when the pages are saved as TIFF.
    QFETCH(QString, name);
    QFETCH(QList<int>, messages);
    tChartDefinitionDataSheets chart = MakeChart(name, 2, 1, 1);
    // The chart is built for the empty name as well but not handed over, so freeing it afterwards
    // serves both cases.
    auto dialog = name.isEmpty() ? Open() : Open(Designer::SaveModeModify, &chart);
    FreeChart(chart);
    Choose(*dialog, KeyBarcode, QStringLiteral("Exist"));
    QCOMPARE(m_errors, messages);
    const bool refused = !messages.isEmpty();
    QCOMPARE(dialog->GetChartHeader().Barcode, refused ? 0 : 1);
    auto* combo = qobject_cast<QComboBox*>(dialog->GetForm()->treeLayout->itemWidget(Item(*dialog, -1, KeyBarcode), 1));
    QCOMPARE(combo->currentText(), refused ? QStringLiteral("None") : QStringLiteral("Exist"));
    QCOMPARE(Item(*dialog, -1, KeyBarcode)->text(1), combo->currentText());
    // A code belongs to each page, so both pages must have a square with a width, or neither of
    // them when the name was refused.
    for (const auto& page : dialog->GetPages(Designer::ListOriginal))
        QCOMPARE(page.BarcodeCoordinate.Width > 0, !refused);
    // Choosing "None" and then "Exist" again asks again.
    Choose(*dialog, KeyBarcode, QStringLiteral("None"));
    Choose(*dialog, KeyBarcode, QStringLiteral("Exist"));
    // Refused names report once more for the second "Exist"; for accepted names both lists are
    // empty and so is their sum.
    QCOMPARE(m_errors, messages + messages);
}

// IDs have to be unique over the whole chart, not just on the page shown. The pages hold 1, 2 and
// 3, 4, so typing 3 on page 0 clashes with a page that is not on screen.
void TestCreateChart::sameIdOnTwoPagesBlocksSaving()
{
    tChartDefinitionDataSheets chart = MakeChart(QStringLiteral("Twice"), 2, 1, 2);
    auto dialog = Open(Designer::SaveModeModify, &chart);
    FreeChart(chart);
    Ui_CreateChartDialog* ui = dialog->GetForm();
    QVERIFY(ui->labelMessage->isHidden());
    QVERIFY(ui->pushSave->isEnabled() && ui->okButton->isEnabled());
    // Page 0's first patch takes page 1's ID 3.
    ui->treeLayout->setCurrentItem(dialog->AreaItem(0));
    TypeCells(*dialog, 0, 0, { QStringLiteral("3") });
    QVERIFY(!ui->labelMessage->isHidden());
    QCOMPARE(ui->labelMessage->text(), QStringLiteral("The ID is already in use. Specify another one."));
    QVERIFY(!ui->pushSave->isEnabled());
    QVERIFY(!ui->okButton->isEnabled());
    const auto& pages = dialog->GetPages(Designer::ListOriginal);
    // Both holders of the shared ID are marked, including the one on the other page, while the
    // patch with ID 4 beside it stays unmarked.
    QVERIFY(pages[0].PatchArea[0].Patch[0].Duplicated);
    QVERIFY(pages[1].PatchArea[0].Patch[0].Duplicated);
    QVERIFY(!pages[1].PatchArea[0].Patch[1].Duplicated);
    // Typing the old ID back clears the clash. The marks and the buttons follow the present IDs
    // and not the fact that there was once a duplicate.
    TypeCells(*dialog, 0, 0, { QStringLiteral("1") });
    QVERIFY(ui->labelMessage->isHidden());
    QVERIFY(ui->pushSave->isEnabled() && ui->okButton->isEnabled());
}

void TestCreateChart::paste_data()
{
    QTest::addColumn<int>("colorSystem");
    QTest::addColumn<int>("startRow");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QList<int>>("ids");          // the area's IDs afterwards
    QTest::addColumn<float>("firstValue");        // value 0 of the first pasted row
    QTest::addColumn<bool>("warned");
    QTest::addColumn<int>("selectedRow");
    QTest::addColumn<int>("undoSteps");
    const QList<int> untouched { 1, 2, 3, 4 };
    // CR and LF each end a line, and the empty pieces between them are skipped, so three CR LF
    // lines give three rows. The last one pasted, row 2, is selected afterwards.
    QTest::newRow("three CR LF lines") << 1 << 0 << "11\t1\t2\t3\r\n12\t4\t5\t6\r\n13\t7\t8\t9\r\n"
                                       << QList<int>{ 11, 12, 13, 4 } << 1.0f << false << 2 << 1;
    QTest::newRow("too few cells") << 1 << 0 << "11\t1\t2\n" << untouched << 0.0f << true << 0 << 0;
    // Rows before the first bad one stay pasted, and the good row after it is not read any more.
    // From row 1, ID 21 goes in and 23 does not. What was pasted is still one undo step.
    QTest::newRow("bad row after a good one") << 1 << 1 << "21\t1\t2\t3\n22\t1\t2\n23\t1\t2\t3\n"
                                              << QList<int>{ 1, 21, 3, 4 } << 1.0f << true << 1 << 1;
    QTest::newRow("256 refused for RGB") << 1 << 0 << "11\t256\t0\t0" << untouched << 0.0f << true << 0 << 0;
    QTest::newRow("255 accepted for RGB") << 1 << 0 << "11\t255\t0\t0" << QList<int>{ 11, 2, 3, 4 } << 255.0f
                                          << false << 0 << 1;
    // The same kind of limit for another colour system: RGB values go up to 255, CMYK values up to
    // 100.
    QTest::newRow("100.5 refused for CMYK") << 2 << 0 << "11\t100.5\t0\t0\t0" << untouched << 0.0f << true << 0 << 0;
    QTest::newRow("100 accepted for CMYK") << 2 << 0 << "11\t100\t0\t0\t0" << QList<int>{ 11, 2, 3, 4 } << 100.0f
                                           << false << 0 << 1;
    QTest::newRow("ID out of range") << 1 << 0 << "10000\t1\t1\t1" << untouched << 0.0f << true << 0 << 0;
    // From row 2 of four only two lines fit. The rest are dropped without a warning, unlike a line
    // that cannot be read.
    QTest::newRow("more lines than rows") << 1 << 2 << "31\t1\t1\t1\n32\t1\t1\t1\n33\t1\t1\t1\n34\t1\t1\t1"
                                          << QList<int>{ 1, 2, 31, 32 } << 1.0f << false << 3 << 1;
    QTest::newRow("a decimal comma, as a spreadsheet under German copies it")
        << 2 << 0 << "11\t12,5\t0\t0\t0" << QList<int>{ 11, 2, 3, 4 } << 12.5f << false << 0 << 1;
    QTest::newRow("a decimal point") << 2 << 0 << "11\t12.5\t0\t0\t0" << QList<int>{ 11, 2, 3, 4 } << 12.5f
                                     << false << 0 << 1;
    // A text that is no number becomes 0 and the row is accepted. Only a missing cell or a value
    // out of range refuses a row in this table.
    QTest::newRow("not a number reads as 0") << 1 << 0 << "11\tgrey\t1\t1" << QList<int>{ 11, 2, 3, 4 } << 0.0f
                                             << false << 0 << 1;
}

void TestCreateChart::paste()
{
    QFETCH(int, colorSystem);
    QFETCH(int, startRow);
    QFETCH(QString, clipboard);
    QFETCH(QList<int>, ids);
    QFETCH(float, firstValue);
    QFETCH(bool, warned);
    QFETCH(int, selectedRow);
    QFETCH(int, undoSteps);
    tChartDefinitionDataSheets chart = MakeChart(QStringLiteral("Paste"), 1, 2, 2, 1, colorSystem);
    auto dialog = Open(Designer::SaveModeModify, &chart);
    FreeChart(chart);
    QCOMPARE(dialog->GetColorSystem(), colorSystem);
    Ui_CreateChartDialog* ui = dialog->GetForm();
    ui->treeLayout->setCurrentItem(dialog->AreaItem(0));
    // The paste starts at the current row, so this sets where the first clipboard line goes.
    ui->tablePatch->setCurrentCell(startRow, 0);
    QApplication::clipboard()->setText(clipboard);
    QTest::keyClick(dialog.get(), Qt::Key_V, Qt::ControlModifier);
    const auto& area = dialog->GetPages(Designer::ListOriginal)[0].PatchArea[0];
    QCOMPARE(IDs(area), ids);
    if (ids != IDs(area))
        return;
    // With no undo step nothing was pasted. The table's 0.0 is then no expectation, and the patch
    // keeps the colour it had.
    if (undoSteps > 0)
        QCOMPARE(area.Patch[startRow].Color[0], firstValue);
    QCOMPARE(m_watcher->boxes.contains(QStringLiteral("Pasted Data is the error.")), warned);
    QCOMPARE(ui->tablePatch->currentRow(), selectedRow);
    QCOMPARE(dialog->GetUndoStack()->count(), undoSteps);
    // Reads the cell as well as the data, since a paste has to refresh the rows on show.
    QCOMPARE(ui->tablePatch->item(startRow, 0)->text(), QString::number(ids[startRow]));
}

void TestCreateChart::undoAndRedo_data()
{
    QTest::addColumn<bool>("byKey");
    QTest::addColumn<bool>("paste");
    QTest::newRow("ID edit, buttons") << false << false;
    QTest::newRow("ID edit, keys") << true << false;
    QTest::newRow("five-row paste, buttons") << false << true;
    QTest::newRow("five-row paste, keys") << true << true;
}

// The same undo and redo are run by button and by key, for a single cell and for a paste. A paste
// of several rows counts as one step.
void TestCreateChart::undoAndRedo()
{
    QFETCH(bool, byKey);
    QFETCH(bool, paste);
    tChartDefinitionDataSheets chart = MakeChart(QStringLiteral("Undo"), 1, 2, 3);
    auto dialog = Open(Designer::SaveModeModify, &chart);
    FreeChart(chart);
    Ui_CreateChartDialog* ui = dialog->GetForm();
    ui->treeLayout->setCurrentItem(dialog->AreaItem(0));
    // This reference is used through all the edits below. It holds because editing, undo and redo
    // change patches in place and add or remove no page or area.
    const auto& area = dialog->GetPages(Designer::ListOriginal)[0].PatchArea[0];
    const QList<int> before = IDs(area);
    QList<int> after;
    if (paste) {
        ui->tablePatch->setCurrentCell(0, 0);
        QApplication::clipboard()->setText(
            QStringLiteral("41\t1\t1\t1\n42\t2\t2\t2\n43\t3\t3\t3\n44\t4\t4\t4\n45\t5\t5\t5\n"));
        QTest::keyClick(dialog.get(), Qt::Key_V, Qt::ControlModifier);
        // Five lines go into six patches, so the last patch keeps its ID 6.
        after = { 41, 42, 43, 44, 45, 6 };
    } else {
        TypeCells(*dialog, 1, 0, { QStringLiteral("1") });  // a duplicate: the message shows
        after = { 1, 1, 3, 4, 5, 6 };
        QVERIFY(!ui->labelMessage->isHidden());
    }
    QCOMPARE(IDs(area), after);
    QCOMPARE(dialog->GetUndoStack()->count(), 1);
    QVERIFY(ui->pushOriginalUndo->isEnabled());

    // By key the event goes to the dialog itself, which tests its handling of Ctrl+Z apart from
    // the button's.
    auto undo = [&] { byKey ? QTest::keyClick(dialog.get(), Qt::Key_Z, Qt::ControlModifier) : ui->pushOriginalUndo->click(); };
    auto redo = [&] {
        byKey ? QTest::keyClick(dialog.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier)
              : ui->pushOriginalRedo->click();
    };
    undo();
    QCOMPARE(IDs(area), before);
    // Undoing the duplicate ID takes the message away as well, so the duplicate check has to run
    // again after undo.
    QVERIFY(ui->labelMessage->isHidden());
    QCOMPARE(ui->tablePatch->item(1, 0)->text(), QString::number(before[1]));
    QVERIFY(!ui->pushOriginalUndo->isEnabled());
    QVERIFY(ui->pushOriginalRedo->isEnabled());
    undo();  // nothing left: nothing happens
    QCOMPARE(IDs(area), before);
    redo();
    QCOMPARE(IDs(area), after);
    // Redo brings the duplicate back and the message with it. The paste had no duplicate, so there
    // the message stays hidden.
    QCOMPARE(ui->labelMessage->isHidden(), paste);
}

void TestCreateChart::automaticIDs_data()
{
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<QList<int>>("ids");
    QTest::newRow("row by row") << false << QList<int>{ 1, 2, 3, 4, 5, 6 };
    // The list is still read row by row. Numbering 2 x 3 down the columns puts 1, 3, 5 in the
    // first row and 2, 4, 6 in the second.
    QTest::newRow("column by column") << true << QList<int>{ 1, 3, 5, 2, 4, 6 };
}

void TestCreateChart::automaticIDs()
{
    QFETCH(bool, vertical);
    QFETCH(QList<int>, ids);
    // The IDs start at 70, so numbering from 1 cannot be mistaken for the stored state.
    tChartDefinitionDataSheets chart = MakeChart(QStringLiteral("Auto"), 1, 2, 3, 70);
    auto dialog = Open(Designer::SaveModeModify, &chart);
    FreeChart(chart);
    Ui_CreateChartDialog* ui = dialog->GetForm();
    ui->treeLayout->setCurrentItem(dialog->AreaItem(0));
    // An edit that has nothing to do with IDs, there to show that automatic numbering empties the
    // undo stack.
    TypeCells(*dialog, 0, 1, { QStringLiteral("9") });
    QCOMPARE(dialog->GetUndoStack()->count(), 1);
    m_watcher->answer = QMessageBox::No;
    (vertical ? ui->pushOriginalLengthID : ui->pushOriginalID)->click();
    // "No" leaves the IDs as they were. The second click with "Yes" is the one that renumbers.
    QCOMPARE(IDs(dialog->GetPages(Designer::ListOriginal)[0].PatchArea[0]).first(), 70);
    m_watcher->answer = QMessageBox::Yes;
    (vertical ? ui->pushOriginalLengthID : ui->pushOriginalID)->click();
    QVERIFY(m_watcher->boxes.contains(QStringLiteral("Do you want to assign ID automatically?")));
    QCOMPARE(IDs(dialog->GetPages(Designer::ListOriginal)[0].PatchArea[0]), ids);
    QCOMPARE(ui->tablePatch->item(1, 0)->text(), QString::number(ids[1]));
    QCOMPARE(dialog->GetUndoStack()->count(), 0);
    // The six patches took 1 to 6, so the next ID follows them and no longer the old range from
    // 70.
    QCOMPARE(dialog->GetNextID(), 7);
}

// Areas are numbered by position, top to bottom and then left to right, whatever their slots. Slot
// 2 (Y 5 mm, X 20 mm) comes first, slot 1 (same Y, X 30 mm) second and slot 0 (Y 10 mm) last.
void TestCreateChart::automaticIDsOrderAreasTopToBottom()
{
    tChartDefinitionDataSheets chart = MakeChart(QStringLiteral("Order"), 1, 1, 2);
    tChartDefinitionData& sheet = chart.Sheets[0];
    // Three areas of one row: slot 0 at Y 10 mm, slot 1 at Y 5 mm X 30 mm, slot 2 at Y 5 mm X 20 mm.
    sheet.AreaCount = 3;
    sheet.AreaCoordinate[0].LeftTopY = 1000;
    for (int a = 1; a < 3; ++a) {
        sheet.AreaLayout[a] = sheet.AreaLayout[0];
        sheet.AreaCoordinate[a] = sheet.AreaCoordinate[0];
        sheet.AreaCoordinate[a].LeftTopY = 500;
        sheet.AreaCoordinate[a].LeftTopX = a == 1 ? 3000 : 2000;
    }
    auto dialog = Open(Designer::SaveModeModify, &chart);
    FreeChart(chart);
    m_watcher->answer = QMessageBox::Yes;
    dialog->GetForm()->pushOriginalID->click();
    const auto& page = dialog->GetPages(Designer::ListOriginal)[0];
    QCOMPARE(IDs(page.PatchArea[2]), (QList<int>{ 1, 2 }));
    QCOMPARE(IDs(page.PatchArea[1]), (QList<int>{ 3, 4 }));
    QCOMPARE(IDs(page.PatchArea[0]), (QList<int>{ 5, 6 }));
}

// A chart that has been measured may be rewritten only with the geometry it was stored with. IDs
// and colours may change; a moved or added area leaves Save As as the one way to save.
void TestCreateChart::measuredChartKeepsItsGeometryForSave()
{
    tChartDefinitionDataSheets chart = MakeChart(QStringLiteral("Measured"), 1, 2, 2);
    auto dialog = Open(Designer::SaveModeModify, &chart, true);
    FreeChart(chart);
    Ui_CreateChartDialog* ui = dialog->GetForm();
    ui->treeLayout->setCurrentItem(dialog->AreaItem(0));
    // Two cells in one go: the ID in column 0, then the first colour value in column 1.
    TypeCells(*dialog, 0, 0, { QStringLiteral("50"), QStringLiteral("128") });
    QCOMPARE(dialog->GetPages(Designer::ListOriginal)[0].PatchArea[0].Patch[0].ID, 50);
    QCOMPARE(dialog->GetPages(Designer::ListOriginal)[0].PatchArea[0].Patch[0].Color[0], 128.0f);
    QCOMPARE(ui->tablePatch->currentColumn(), 2);  // Return moved on and opened the next editor
    QVERIFY(ui->tablePatch->cellWidget(0, 2));
    QVERIFY(ui->pushSave->isEnabled());
    TypeLength(*dialog, 0, KeyX, QStringLiteral("25.00"));
    QVERIFY(!ui->pushSave->isEnabled());
    QVERIFY(ui->okButton->isEnabled());
    // MakeChart put the area at X 2000, which is 20.00 mm. Save comes back because the present
    // geometry is compared with the loaded one; a mere "was changed" mark would keep it off.
    TypeLength(*dialog, 0, KeyX, QStringLiteral("20.00"));  // back by hand
    QVERIFY(ui->pushSave->isEnabled());
    AddArea(*dialog);
    QVERIFY(!ui->pushSave->isEnabled());
}

void TestCreateChart::closeQuestion_data()
{
    // The modes are given as numbers and cast to SaveMode in the test: 2 opens a new chart, 0
    // offers both ways of saving, 1 only overwrites.
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("withArea");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("open");
    QTest::addColumn<int>("stored");   // charts in the store afterwards, counted from before
    QTest::newRow("new, nothing to save") << 2 << false << int(QMessageBox::Yes) << false << false << 0;
    QTest::newRow("new, No") << 2 << true << int(QMessageBox::No) << true << false << 0;
    QTest::newRow("new, Cancel") << 2 << true << int(QMessageBox::Cancel) << true << true << 0;
    QTest::newRow("new, Yes saves as") << 2 << true << int(QMessageBox::Yes) << true << false << 1;
    QTest::newRow("modify, unchanged still asks") << 0 << true << int(QMessageBox::No) << true << false << 0;
    // Overwrite mode asks only after a change, and this row makes none. The rows for a changed ID
    // are in closeWithEditsThatCannotBeSaved.
    QTest::newRow("overwrite only never asks") << 1 << true << int(QMessageBox::Yes) << false << false << 0;
}

void TestCreateChart::closeQuestion()
{
    QFETCH(int, mode);
    QFETCH(bool, withArea);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(bool, open);
    QFETCH(int, stored);
    const int before = m_model->GetDesignationChart().size();
    tChartDefinitionDataSheets chart = MakeChart(QStringLiteral("Close"), 1, 1, 1);
    // A new chart is opened without data, so the chart built above is used by the other modes and
    // freed for all of them.
    auto dialog = Open(Designer::SaveMode(mode), mode == 2 ? nullptr : &chart);
    FreeChart(chart);
    if (mode == 2 && withArea)
        AddArea(*dialog);
    m_watcher->answer = QMessageBox::StandardButton(answer);
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    QCOMPARE(m_watcher->boxes.contains(QStringLiteral("Do want to save chart definition data?")), asked);
    // The dialog stays open only after Cancel: Yes saves and closes, No closes without saving.
    QCOMPARE(dialog->isVisible(), open);
    QCOMPARE(m_model->GetDesignationChart().size(), before + stored);
}

void TestCreateChart::closeWithEditsThatCannotBeSaved_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<bool>("open");
    // Read back from the store and not from the dialog, so it shows whether closing really wrote
    // anything: 1 is the old ID, 7 the typed one.
    QTest::addColumn<int>("firstID");  // the stored chart's first ID afterwards
    const QString discard = "The chart definition data cannot be saved as it is.\nDo you want to discard the changes?";
    const QString save = "Do want to save chart definition data?";
    QTest::newRow("duplicate ID, Cancel stays") << 0 << int(QMessageBox::Cancel) << discard << true << 1;
    QTest::newRow("duplicate ID, Discard closes") << 0 << int(QMessageBox::Discard) << discard << false << 1;
    QTest::newRow("duplicate ID, overwrite only") << 1 << int(QMessageBox::Cancel) << discard << true << 1;
    QTest::newRow("overwrite only, changed ID asks, Yes saves") << 1 << int(QMessageBox::Yes) << save << false << 7;
    QTest::newRow("overwrite only, changed ID asks, No discards") << 1 << int(QMessageBox::No) << save << false << 1;
}

void TestCreateChart::closeWithEditsThatCannotBeSaved()
{
    // Edits are never lost by one Escape: with saving impossible at the
    // moment the user chooses between discarding them and staying.
    QFETCH(int, mode);
    QFETCH(int, answer);
    QFETCH(QString, asked);
    QFETCH(bool, open);
    QFETCH(int, firstID);
    tChartDefinitionDataSheets chart = MakeChart(QStringLiteral("Edits"), 1, 2, 2);
    // The chart has to be in the store and selected in the model, because Save rewrites the
    // selected chart. Without the selection the "Yes saves" row would be refused.
    QCOMPARE(m_model->CreateDesignationChart(chart), 0);
    FreeChart(chart);
    const int fileID = m_model->GetDesignationChart().last().FileID;
    QCOMPARE(m_model->SetSelectFileID(DataTypeDesignationChart, fileID, 0), 0);
    tChartDefinitionDataSheets stored;
    ClearChart(stored);
    // The dialog gets the chart as the store returns it, just as when a stored chart is opened.
    QCOMPARE(m_model->ReadDesignationChart(stored, fileID), 0);
    auto dialog = Open(Designer::SaveMode(mode), &stored);
    FreeChart(stored);
    Ui_CreateChartDialog* ui = dialog->GetForm();
    ui->treeLayout->setCurrentItem(dialog->AreaItem(0));
    // The expected question tells the case: only a chart that cannot be saved asks about
    // discarding.
    const bool duplicate = asked.startsWith(QStringLiteral("The chart"));
    // The area holds IDs 1 to 4, so 2 is a duplicate for the first patch and 7 is free.
    TypeCells(*dialog, 0, 0, { duplicate ? QStringLiteral("2") : QStringLiteral("7") });
    QCOMPARE(ui->labelMessage->isVisible(), duplicate);
    QCOMPARE(ui->okButton->isEnabled() || ui->pushSave->isEnabled(), !duplicate);
    // Typing Return opened the next cell's editor: the first Escape closes it.
    QWidget* editor = ui->tablePatch->cellWidget(ui->tablePatch->currentRow(), ui->tablePatch->currentColumn());
    QVERIFY(editor);
    QTest::keyClick(editor, Qt::Key_Escape);
    QVERIFY(dialog->isVisible());
    // The first Escape was used up by the cell editor, so no question may have come yet.
    QVERIFY(m_watcher->boxes.isEmpty());
    m_watcher->answer = QMessageBox::StandardButton(answer);
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    // Comparing the whole list shows that the second Escape asked exactly one question, and the
    // right one.
    QCOMPARE(m_watcher->boxes, QStringList { asked });
    QCOMPARE(dialog->isVisible(), open);
    // The record was freed above and is emptied again before the store fills it a second time.
    ClearChart(stored);
    QCOMPARE(m_model->ReadDesignationChart(stored, fileID), 0);
    QCOMPARE(stored.Sheets[0].PatchColors[0].ID, firstID);
    FreeChart(stored);
}

void TestCreateChart::keysInAnOpenCellEditor_data()
{
    QTest::addColumn<bool>("paste");
    QTest::newRow("Escape takes back the edit only") << false;
    QTest::newRow("Ctrl+V pastes rows") << true;
}

// Keys pressed inside an open cell editor. Escape drops the typed value without closing the
// dialog, and Ctrl+V pastes rows into the table instead of text into the editor.
void TestCreateChart::keysInAnOpenCellEditor()
{
    QFETCH(bool, paste);
    tChartDefinitionDataSheets chart = MakeChart(QStringLiteral("Keys"), 1, 2, 2);
    auto dialog = Open(Designer::SaveModeModify, &chart);
    FreeChart(chart);
    Ui_CreateChartDialog* ui = dialog->GetForm();
    ui->treeLayout->setCurrentItem(dialog->AreaItem(0));
    QTableWidget* table = ui->tablePatch;
    table->setCurrentCell(1, 0);
    // A click at the centre of the cell's rectangle opens its editor, as it does for a user.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualItemRect(table->item(1, 0)).center());
    auto* editor = qobject_cast<QAbstractSpinBox*>(table->cellWidget(1, 0));
    QVERIFY(editor);
    QLineEdit* line = editor->findChild<QLineEdit*>();
    line->selectAll();
    // 88 is typed but not confirmed. It must not show up in either outcome.
    QTest::keyClicks(line, QStringLiteral("88"));
    QApplication::clipboard()->setText(QStringLiteral("31\t1\t2\t3\n32\t4\t5\t6\n"));
    if (paste)
        QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    else
        QTest::keyClick(editor, Qt::Key_Escape);
    // Lets events posted by the key press run before the state is checked.
    QCoreApplication::processEvents();
    QVERIFY(dialog->isVisible());
    QVERIFY(m_watcher->boxes.isEmpty());
    QVERIFY(!table->cellWidget(1, 0));
    const auto& area = dialog->GetPages(Designer::ListOriginal)[0].PatchArea[0];
    // The paste starts at the row being edited, so 31 and 32 replace IDs 2 and 3. After Escape the
    // area is as it was loaded.
    QCOMPARE(IDs(area), paste ? (QList<int> { 1, 31, 32, 4 }) : (QList<int> { 1, 2, 3, 4 }));
    // The paste is the only undo step; the unconfirmed 88 has left none of its own.
    QCOMPARE(dialog->GetUndoStack()->count(), paste ? 1 : 0);
    QCOMPARE(table->item(1, 0)->text(), paste ? QStringLiteral("31") : QStringLiteral("2"));
}

void TestCreateChart::qrRange_data()
{
    // The code's printed white block (its image with the rest of the 10 mm frame round it) placed with
    // its far edge `beyond` pixels past the page's right (or bottom) edge, as the TIFF page prints it:
    // the question comes only when the block is cut.  `margin` places it instead at the print range
    // (4 mm from the right edge, 33 mm from the bottom), which prints whole.
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<bool>("margin");
    QTest::addColumn<int>("beyond");
    QTest::addColumn<bool>("inside");
    QTest::newRow("white block ends at the right edge") << false << false << 0 << true;
    QTest::newRow("white block a pixel beyond the right edge") << false << false << 1 << false;
    QTest::newRow("white block ends at the bottom edge") << true << false << 0 << true;
    QTest::newRow("white block a pixel beyond the bottom edge") << true << false << 1 << false;
    QTest::newRow("white block past the right print range, on the page") << false << true << 1 << true;
    QTest::newRow("white block past the bottom print range, on the page") << true << true << 1 << true;
}

void TestCreateChart::qrRange()
{
    QFETCH(bool, vertical);
    QFETCH(bool, margin);
    QFETCH(int, beyond);
    QFETCH(bool, inside);
    // Named as "Save As" names the copy, so that the copy's code is the code checked.
    tChartDefinitionDataSheets chart = MakeChart(m_model->GetNextDesignationChartName(), 1, 1, 1);
    chart.Barcode = 1;
    // Turns hundredths of a millimetre into pixels at 300 dpi and cuts off the fraction: 2540
    // gives 300, and 8 gives 0.94 and so 0.
    auto pixels = [](qint64 mm100) { return qint64(std::trunc(300.0 * double(mm100) / 25.4 / 100.0)); };
    auto lengthOf = [&](qint64 px) {  // the least length that is `px` pixels
        // A first estimate that integer division may leave short, hence the two loops. For 1 pixel
        // it gives 8, which is still 0 pixels, so the first loop steps to 9, and the second stays
        // there because 8 is too little.
        int length = int(px * 2540 / 300);
        while (pixels(length) < px)
            ++length;
        while (length > 0 && pixels(length - 1) >= px)
            --length;
        return length;
    };
    // The block the code prints for the chart's payload, in page pixels.
    const int code = m_model->GetBarcodeSize(CreateBarcodeData(chart, 0));
    QVERIFY(code > 0);
    const int quiet = ConvertUnitDataFromPixel(0, m_model->GetBarcodeImageMargin(), 300);
    // The printed block in pixels: the code picture plus the rest of the 10 mm frame on both
    // sides. The picture's own quiet margin is already part of its size and is therefore taken off
    // the frame.
    const qint64 block = code + 2 * pixels(1000 - quiet);
    const int side = ConvertUnitDataFromPixel(0, code, 300);
    auto& qr = chart.Sheets[0].BarcodeCoordinate;
    // The true side is stored, so loading has no reason to resize the square. One of the two zeros
    // is replaced below, depending on the edge under test.
    qr = { 0, 0, side, side };
    const tChartDefinitionData& sheet = chart.Sheets[0];
    const int length = vertical ? sheet.Height : sheet.Width;
    // The edge the block is placed against: the page's own, or 4 mm inside the right one or 33 mm
    // inside the bottom one.
    const int far = margin ? length - (vertical ? 3300 : 400) : length;
    // Works in pixels, where being cut is decided. With the edge at pixel 2480 and a block of 300,
    // the code starts at 2180 and ends on the edge; one beyond starts at 2181 and is cut by a
    // pixel.
    const int at = lengthOf(pixels(far) - block + beyond);
    (vertical ? qr.LeftTopY : qr.LeftTopX) = at;
    auto dialog = Open(Designer::SaveModeModify, &chart);
    FreeChart(chart);
    QCOMPARE(dialog->IsRangeBarcode(), inside);
    // Saving asks about a code out of range; No keeps the dialog and the store as they are.
    m_watcher->answer = QMessageBox::No;
    const int stored = m_model->GetDesignationChart().size();
    dialog->GetForm()->okButton->click();
    QCOMPARE(m_watcher->boxes.contains(
                 QStringLiteral("QR Code exists out of a print range.\nDo want to save chart definition data?")),
             !inside);
    // With the code in range Save As may go through, so the dialog and the store are checked only
    // where the question was answered with "No".
    if (!inside) {
        QVERIFY(dialog->isVisible());
        QCOMPARE(m_model->GetDesignationChart().size(), stored);
    }
}

// Follows a new chart through Save As into the store and reads it back, with inches on display to
// show that the file keeps its own unit.
void TestCreateChart::saveAsStoresTheChart()
{
    m_model->GetSetting().Unit = 1;  // the display unit is never stored
    auto dialog = Open();
    AddArea(*dialog);
    TypeCount(*dialog, 0, KeyRows, 2);
    TypeLength(*dialog, 0, KeyX, QStringLiteral("1.000"));
    const int before = m_model->GetDesignationChart().size();
    dialog->GetForm()->okButton->click();
    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog->result(), 1);
    QCOMPARE(m_model->GetDesignationChart().size(), before + 1);
    // Save As puts the new record at the end of the list, so the last entry is the one just
    // written.
    const tChartDesigData record = m_model->GetDesignationChart().last();
    tChartDefinitionDataSheets stored;
    ClearChart(stored);
    QCOMPARE(m_model->ReadDesignationChart(stored, record.FileID), 0);
    QCOMPARE(stored.UNIT, 0u);
    QCOMPARE(stored.SheetCount, 1u);
    QCOMPARE(stored.Sheets[0].AreaCount, 1u);
    // 1.000 inch typed, 2540 hundredths of a millimetre stored.
    QCOMPARE(stored.Sheets[0].AreaCoordinate[0].LeftTopX, 2540);
    QCOMPARE(stored.Sheets[0].PatchCount, 2u);
    // Rows in the stored records count from 0, so the second patch of a one-column area is in row
    // 1.
    QCOMPARE(stored.Sheets[0].PatchColors[1].Row, 1);
    QCOMPARE(stored.Sheets[0].PatchColors[1].ID, 2);
    FreeChart(stored);
}

void TestCreateChart::failedSaveKeepsTheWork()
{
    // "Save" rewrites the chart selected in the model; with none selected the
    // store refuses, and the dialog stays open with the work.
    tChartDefinitionDataSheets chart = MakeChart(QStringLiteral("Orphan"), 1, 1, 2);
    auto dialog = Open(Designer::SaveModeOverwrite, &chart);
    FreeChart(chart);
    dialog->GetForm()->treeLayout->setCurrentItem(dialog->AreaItem(0));
    TypeCells(*dialog, 0, 0, { QStringLiteral("7") });  // a change: Save writes only changes
    dialog->GetForm()->pushSave->click();
    // The refusal is reported once by its number, and the edited patches are still there to be
    // saved another way.
    QCOMPARE(m_errors, QList<int>{ 2 });
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->GetPages(Designer::ListOriginal)[0].PatchArea[0].PatchCount, 2);
}

void TestCreateChart::saveAsReachingTheLimitSaysSo()
{
    // Fill the store to one below its limit of designation charts.
    tChartDefinitionDataSheets filler = MakeChart(QStringLiteral("Filler"), 1, 1, 1);
    // One more chart brings the store to 600, its limit. A failed create leaves the function
    // through QCOMPARE, so the loop cannot run on without progress.
    while (m_model->GetDesignationChart().size() < 599)
        QCOMPARE(m_model->CreateDesignationChart(filler), 0);
    FreeChart(filler);
    QVERIFY(!m_model->IsMaxCountDesignationChart());
    auto dialog = Open();
    AddArea(*dialog);
    dialog->GetForm()->okButton->click();
    QVERIFY(!dialog->isVisible());
    QVERIFY(m_model->IsMaxCountDesignationChart());
    // Message 53 is a notice and no failure: the chart has been stored and the dialog has closed.
    QCOMPARE(m_errors, QList<int>{ 53 });
}

void TestCreateChart::loadRefusesWhatItCannotHold_data()
{
    // The number selects the damage done in the switch of the test below, so rows and cases have
    // to be kept in step.
    QTest::addColumn<int>("defect");
    QTest::newRow("51 areas") << 0;
    QTest::newRow("245 rows") << 1;
    QTest::newRow("54 columns") << 2;
    QTest::newRow("page wider than the custom maximum") << 3;
    QTest::newRow("101 pages") << 4;
    QTest::newRow("patch records missing") << 5;
    QTest::newRow("negative left edge") << 6;
    QTest::newRow("step beyond the largest page") << 7;
    QTest::newRow("patch of no height") << 8;
}

// Starts from a sound chart and spoils one thing per row, so a refusal can come only from that one
// defect. A refused chart must leave the designer as empty as before.
void TestCreateChart::loadRefusesWhatItCannotHold()
{
    QFETCH(int, defect);
    // Defect 4 lies in the number of pages and is made here, so it has no case of its own below.
    tChartDefinitionDataSheets chart = MakeChart(QStringLiteral("Broken"), defect == 4 ? 101 : 1, 2, 2);
    tChartDefinitionData& sheet = chart.Sheets[0];
    switch (defect) {
    case 0: sheet.AreaCount = 51; break;
    case 1: sheet.AreaLayout[0].RowCount = 245; break;
    case 2: sheet.AreaLayout[0].ColumnCount = 54; break;
    case 3: sheet.Width = m_model->GetPageSizeWidthMax(8) + 1; break;
    // The pointer is set to null after the delete because the whole chart is freed again at the
    // end.
    case 5: delete[] sheet.PatchColors; sheet.PatchColors = nullptr; break;
    case 6: sheet.AreaCoordinate[0].LeftTopX = -1; break;
    case 7: sheet.AreaCoordinate[0].PatchHeightGap = m_model->GetPageSizeHeightMax(8) + 1; break;
    case 8: sheet.AreaCoordinate[0].PatchHeight = 0; break;
    default: break;
    }
    // Built directly and not through Open, since the return value of the load is what is tested
    // here.
    Designer dialog(m_model, Designer::SaveModeModify, nullptr);
    QVERIFY(!dialog.SetChartDefinitionData(chart));
    FreeChart(chart);
    // Neither pages nor the name may be taken over from a refused chart: the checks have to come
    // before the first assignment.
    QVERIFY(dialog.GetPages(Designer::ListOriginal).isEmpty());
    QCOMPARE(dialog.GetChartHeader().ChartName, QString());
}

void TestCreateChart::loadFillsMissingPositions()
{
    // An imported 2 x 3 area whose last row holds one patch only.
    tChartDefinitionDataSheets chart = MakeChart(QStringLiteral("Short"), 1, 2, 3, 20);
    // The sheet and the area both say four patches while the grid stays at 2 x 3, so two positions
    // have no record. Loading fills these and does not refuse the chart.
    chart.Sheets[0].PatchCount = 4;
    chart.Sheets[0].AreaLayout[0].PatchCount = 4;
    auto dialog = Open(Designer::SaveModeModify, &chart);
    FreeChart(chart);
    const auto& area = dialog->GetPages(Designer::ListOriginal)[0].PatchArea[0];
    QCOMPARE(area.PatchCount, 6);
    // The four stored patches keep 20 to 23, and the filled ones count on with 24 and 25.
    QCOMPARE(IDs(area), (QList<int>{ 20, 21, 22, 23, 24, 25 }));
    QCOMPARE(area.Patch[5].Color[0], m_model->GetColorSpaceInit(ColorSpaceRGB));
    // A stored patch keeps its own colour; only the filled positions get the start value.
    QCOMPARE(area.Patch[3].Color[0], 30.0f);
    QCOMPARE(dialog->GetNextID(), 26);
    QVERIFY(dialog->GetForm()->labelMessage->isHidden());
}

// Scanned images are matched to pages by the number they carry, which counts from 1, and not by
// their place in the measurement.
void TestCreateChart::imagesOfUnknownPagesAreSkipped()
{
    tChartDefinitionDataSheets chart = MakeChart(QStringLiteral("Scan"), 2, 1, 1);
    Designer dialog(m_model, Designer::SaveModeModify, nullptr);
    QVERIFY(dialog.SetChartDefinitionData(chart));
    FreeChart(chart);
    tMeasurementDataSheets measure;
    ClearMeasure(measure);
    measure.SheetCount = 3;
    measure.Sheets = new tMeasurementData[3]();
    // For a chart of two pages only number 2 fits, which is list index 1. Numbers 0 and 7 belong
    // to no page and must not be used as an index.
    const int pages[3] = { 2, 0, 7 };
    for (int s = 0; s < 3; ++s) {
        measure.Sheets[s].Page = pages[s];
        measure.Sheets[s].ImageWidth = 4;
        measure.Sheets[s].ImageHeight = 2;
        measure.Sheets[s].BitPerPixel = 8;
        // 4 x 2 pixels at 8 bits need 8 bytes. The first byte is set to the sheet's place plus
        // one, so the check can tell whose image arrived.
        measure.Sheets[s].ImageData = new unsigned char[8]();
        measure.Sheets[s].ImageData[0] = static_cast<unsigned char>(s + 1);
    }
    dialog.SetImageData(measure);
    // Freed before the pages are read, so the images found below have to be the dialog's own
    // copies.
    FreeMeasure(measure);
    const auto& list = dialog.GetPages(Designer::ListOriginal);
    QVERIFY(list[0].Image.isEmpty());
    QCOMPARE(list[1].Image.size(), 8);
    // The first sheet carried page number 2 and the mark 1, so exactly its image is on the second
    // page.
    QCOMPARE(int(list[1].Image[0]), 1);
    QCOMPARE(list[1].ImageWidth, 4);
}

QTEST_MAIN(TestCreateChart)
#include "tst_createchart.moc"
