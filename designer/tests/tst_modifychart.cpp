// The "Modify Chart Dialog" over a pre-scanned sheet: the layout from the
// clip, the tree's editors, canvas gestures, the sheet handed back, and the
// sheet index checked against the model's chart and measurement.
#include "CanvasMouse.h"
#include "CDataBuffer.h"
#include "CModel.h"
#include "CVCCreateChart.h"
#include "CVCEditChartGraphicsView.h"
#include "CVCGraphicsPatch.h"
#include "CVCModifyChart.h"
#include "CreateChartFixture.h"
#include "common/Units.h"
#include "ui_CreateChartDialog.h"
#include "ui_ModifyChartDialog.h"

#include "VR8SDK.h"

#include <QDialogButtonBox>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QtTest>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Kinds of the tree items (column 0, user role).
enum Kind { KindPageSize = 10, KindPageWidth = 11, KindPageHeight = 12, KindX = 13, KindY = 14, KindRows = 15,
            // Item() finds an entry by comparing these numbers with the ones the dialog stores in
            // its tree, so they have to stay equal to the dialog's own. The kinds from KindX on
            // have an editor; the three page kinds are only read as text here.
            KindColumns = 16, KindPatchWidth = 17, KindPatchHeight = 18, KindGapWidth = 19, KindGapHeight = 20 };

// The scanned A4 sheet: 150 dpi, light paper with a grid of darker patches.
constexpr int kScanWidth = 1240;
// 297 mm at 150 dpi is 297 / 25.4 * 150 = 1753.9, rounded to 1754; the 210 mm width gives 1240 in
// the same way.
constexpr int kScanHeight = 1754;

// Builds the grey image row by row without padding, so pixel (x, y) lies at y * kScanWidth + x.
// The patch grid follows the coordinates that init() stores: 10 mm is 59 px, 20 mm is 118 px and
// the step of 9.5 mm is 56 px. The two places have to be changed together, or the outlines no
// longer lie over the scanned patches.
std::vector<unsigned char> ScanPixels()
{
    // 1240 * 1754 = 2174960 bytes, one per pixel, filled with the light grey of the paper. The
    // patches written below take the levels 40, 80, 120 and 160 by (r + c) % 4, so that neighbours
    // differ.
    std::vector<unsigned char> pixels(std::size_t(kScanWidth) * kScanHeight, 235);
    // 4 x 3 patches of about 7.5 mm (44 px) from (10 mm, 20 mm), 2 mm apart.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            for (int y = 118 + r * 56; y < 118 + r * 56 + 44; ++y)
                for (int x = 59 + c * 56; x < 59 + c * 56 + 44; ++x)
                    pixels[std::size_t(y) * kScanWidth + x] = static_cast<unsigned char>(40 + 40 * ((r + c) % 4));
    return pixels;
}

// Rows of a clip in 0.01 mm (left, top, width, height).
QRect Clip(int left, int top, int width, int height)
{
    // Lengths are whole hundredths of a millimetre as in the model: Clip(1000, 2000, 3000, 1200)
    // is 30 x 12 mm at 10 mm from the left and 20 mm from the top.
    return QRect(left, top, width, height);
}

} // namespace

// Qt Test runs the private slots; a slot ending in _data fills the table for the slot of the same
// name, which then runs once per row. Each run gets its own model from init(), opens a dialog on
// it with Open() and compares the dialog's chart data with what its tree and canvas show.
class TestModifyChart : public QObject
{
    Q_OBJECT

private slots:
    // Called once before the first test, whereas init() and cleanup() surround each test and, in a
    // test with a table, each row.
    void initTestCase();
    void init();
    void cleanup();

    void formAsBuilt();
    void framedOnAScreenOfItsSize();
    void layoutFromClip_data();
    void layoutFromClip();
    void rowsGrowTheAreaKeepingTheSize();
    void sizeAndGapPullEachOther_data();
    void sizeAndGapPullEachOther();
    void lengthsUnderAnyLocale_data();
    void lengthsUnderAnyLocale();
    void unchangedEditRedrawsNothing_data();
    void unchangedEditRedrawsNothing();
    void userEditsBeyondTheRangeAreTaken();
    void designerKeepsValuesBeyondItsEditors();
    void inchLimitsStoreExactly_data();
    void inchLimitsStoreExactly();
    void gestureClamps_data();
    void gestureClamps();
    void openEditorFollowsAGesture();
    void dragOnTheCanvas();
    void sheetHandedBack();
    void sheetIndexChecked_data();
    void sheetIndexChecked();
    void execResult_data();
    void execResult();
    void opensFitted();

private:
    // Creates the dialog on m_model and hands it to the caller. The defaults give 2 x 4 touching
    // patches of 3000 / 4 = 750 by 1200 / 2 = 600, and many expected numbers below are counted
    // from these. With show set to false the caller can size the dialog first or run it with
    // exec().
    std::unique_ptr<CVCModifyChart> Open(QRect clip = Clip(1000, 2000, 3000, 1200), unsigned page = 0,
                                         unsigned rows = 2, unsigned columns = 4, bool show = true);
    // Null if the tree has no such kind; most callers use the result unchecked.
    static QTreeWidgetItem* Item(CVCModifyChart& dialog, int kind);
    // Makes the item the current one, which is what opens its editor, and returns that editor.
    static QWidget* Editor(CVCModifyChart& dialog, int kind);
    // Enters a length through the keyboard, with the dialog's unit behind the number, and confirms
    // it with Return.
    static void TypeLength(CVCModifyChart& dialog, int kind, const QString& number);
    // The same for the whole-number editors, rows and columns, which take no unit.
    static void TypeCount(CVCModifyChart& dialog, int kind, int value);
    // Any patch item of the canvas, to see whether the page was drawn again.
    static QPointer<CVCGraphicsPatch> SomePatch(CVCModifyChart& dialog);
    // The number of patches on the canvas, or -1 if one of them is not drawn as an outline, so one
    // comparison checks both the count and the display.
    static int PatchItems(CVCModifyChart& dialog);

    // The dialogs work on this model through a plain pointer, so it has to outlive them. They are
    // locals of the tests and are gone before cleanup() runs.
    std::unique_ptr<CModel> m_model;
    // Passed to each model by address and therefore a member, not a local of init().
    QStringList m_arguments;
    // Save path of the models; QTemporaryDir removes the directory when the test object is
    // destroyed.
    QTemporaryDir m_dir;
};

// QSettings and QStandardPaths take their defaults from the application and organization names, so
// both are set before init() builds the first model.
void TestModifyChart::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("Mervik"));
    QCoreApplication::setOrganizationName(QStringLiteral("QELVARIN"));
    // A failure here ends the run before the first test, as Qt Test skips the test functions once
    // initTestCase() has failed.
    QVERIFY(m_dir.isValid());
}

// Gives each test and each table row a new model, so that edits, a changed unit or a changed
// measurement cannot reach the next one. If a comparison in here fails, Qt Test skips the test it
// was meant for.
void TestModifyChart::init()
{
    m_model.reset(new CModel(nullptr, &m_arguments));
    QCOMPARE(m_model->Initialize(), 0);
    m_model->SetSavePath(m_dir.path());
    // Unit 0 is millimetres, and the expected texts rely on it; inchLimitsStoreExactly() switches
    // its own model to 1.
    m_model->GetSetting().Unit = 0;
    // A recognised A4 sheet of one 3 x 4 area and its scan, as a pre-scan leaves them.
    tVR8_ChartCoordinate coordinate;
    // Clears the whole structure, so that fields and areas not set below are zero and not stack
    // contents.
    std::memset(&coordinate, 0, sizeof coordinate);
    coordinate.Width = 21000;
    coordinate.Height = 29700;
    coordinate.AreaCount = 1;
    coordinate.PatchCount = 12;
    // Rows, columns and patch count of the area; the count has to be the product, 3 * 4 = 12, and
    // equal PatchCount above.
    coordinate.AreaLayout[0] = { 3, 4, 12 };
    // Left, top, patch width and height, then the two gap fields. A gap here is the step from one
    // patch to the next, not the white between them: 750 + 200 of white = 950.
    coordinate.AreaCoordinate[0] = { 1000, 2000, 750, 750, 950, 950 };
    std::vector<tVR8_PatchMeasurePoint> points;
    // One point per patch at its centre, row by row: 1000 + 750 / 2 = 1375 across and 2000 + 375 =
    // 2375 down, then on by the step of 950. Patch (2, 3) thus lies at (4225, 4275).
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            points.push_back({ 1375 + 950 * c, 2375 + 950 * r, 0, r, c });
    // The image below holds a bare pointer into this vector, which therefore has to live until the
    // save call has returned.
    std::vector<unsigned char> pixels = ScanPixels();
    tVR8_Image image { kScanWidth, kScanHeight, 8, 0, pixels.data() };
    // Makes the sheet and the scan the model's selected chart and measurement, from which the
    // dialog takes the paper size and the picture. Zero means success.
    QCOMPARE(m_model->GetDataBuffer()->SavePreMeasurementResult(&coordinate, &image, points.data(),
                                                                unsigned(points.size()), 1),
             0);
}

void TestModifyChart::cleanup()
{
    // Destroys the model while the argument list it was given and the save directory still exist.
    m_model.reset();
}

std::unique_ptr<CVCModifyChart> TestModifyChart::Open(QRect clip, unsigned page, unsigned rows, unsigned columns,
                                                      bool show)
{
    // No parent is given, so the returned unique_ptr is the sole owner. The page is the 0-based
    // sheet index; the tree shows it plus one.
    auto dialog = std::make_unique<CVCModifyChart>(m_model.get(), clip, page, rows, columns, nullptr);
    // Handling the pending events lets the show and layout events arrive before a test looks at
    // the geometry, the focus or the canvas.
    if (show) {
        dialog->show();
        QApplication::processEvents();
    }
    return dialog;
}

QTreeWidgetItem* TestModifyChart::Item(CVCModifyChart& dialog, int kind)
{
    // The iterator walks the whole tree and not just the top level, since the entries sit below
    // their section items.
    for (QTreeWidgetItemIterator it(dialog.GetForm()->treeLayout); *it; ++it) {
        // The parent test leaves out the top-level section items. An item without a stored kind
        // yields 0, which is not one of the kinds.
        if ((*it)->data(0, Qt::UserRole).toInt() == kind && (*it)->parent())
            return *it;
    }
    return nullptr;
}

QWidget* TestModifyChart::Editor(CVCModifyChart& dialog, int kind)
{
    QTreeWidget* tree = dialog.GetForm()->treeLayout;
    // Changing the current item is what makes the dialog put an editor into column 1, so this has
    // to come before itemWidget(). Without an editor that call returns null, which the callers
    // catch after their qobject_cast.
    tree->setCurrentItem(Item(dialog, kind));
    return tree->itemWidget(Item(dialog, kind), 1);
}

void TestModifyChart::TypeLength(CVCModifyChart& dialog, int kind, const QString& number)
{
    auto* spin = qobject_cast<QDoubleSpinBox*>(Editor(dialog, kind));
    // Returns from this helper alone: the test is marked as failed, but its caller goes on.
    QVERIFY(spin);
    QLineEdit* line = spin->findChild<QLineEdit*>();
    // The selection covers the unit suffix as well, so the typed text replaces the entire line;
    // this is why the unit is typed again below.
    line->selectAll();
    QTest::keyClicks(line, number + QLatin1Char(' ') + GetUnitName(dialog.GetUnit()));
    // Return makes the spin box interpret its text and emit editingFinished(), the same signal
    // that leaving the editor causes.
    QTest::keyClick(spin, Qt::Key_Return);
}

// Works like TypeLength() on a QSpinBox. The value should lie in the editor's range, because the
// spin box does not accept digits that lead beyond its maximum.
void TestModifyChart::TypeCount(CVCModifyChart& dialog, int kind, int value)
{
    auto* spin = qobject_cast<QSpinBox*>(Editor(dialog, kind));
    QVERIFY(spin);
    QLineEdit* line = spin->findChild<QLineEdit*>();
    line->selectAll();
    QTest::keyClicks(line, QString::number(value));
    QTest::keyClick(spin, Qt::Key_Return);
}

// The result turns null by itself once the patch is deleted. Drawing the page again replaces the
// patches, so a pointer that is still set after an action proves that nothing was redrawn.
QPointer<CVCGraphicsPatch> TestModifyChart::SomePatch(CVCModifyChart& dialog)
{
    // The scene also holds items that are not patches, such as the scan, so the cast picks out the
    // ones wanted.
    for (QGraphicsItem* item : dialog.GetForm()->graphicsView->scene()->items()) {
        if (auto* patch = dynamic_cast<CVCGraphicsPatch*>(item))
            return patch;
    }
    return nullptr;
}

// Counts like SomePatch() searches, by casting each scene item, and gives up with -1 at the first
// patch in another display mode. No expected count can match that.
int TestModifyChart::PatchItems(CVCModifyChart& dialog)
{
    int count = 0;
    for (QGraphicsItem* item : dialog.GetForm()->graphicsView->scene()->items()) {
        if (auto* patch = dynamic_cast<CVCGraphicsPatch*>(item)) {
            ++count;
            if (patch->GetDisplay() != CVCGraphicsPatch::DisplayOutline)
                return -1;  // every patch is a red outline over the scan
        }
    }
    return count;
}

// --- the form and the first layout ---------------------------------------------

void TestModifyChart::framedOnAScreenOfItsSize()
{
    // A dialog as large as the screen is made smaller by its frame once the
    // desktop has framed it, so that its OK and Cancel lie on the screen.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Not shown yet, because the size has to be set before the desktop puts its frame around the
    // window.
    auto dialog = Open(Clip(1000, 2000, 3000, 1200), 0, 2, 4, false);
    dialog->resize(screen.size());
    dialog->show();
    // The frame's size is known only once the window is really on the screen.
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    // Makes sure that there is a frame at all; without one the dialog would fit from the start and
    // the check below would prove nothing.
    QVERIFY(dialog->frameGeometry().size() != dialog->size());
    // The dialog corrects its size in reaction to later events, so the condition is polled until
    // it holds or the time runs out. The message then tells where the frame ended up.
    QTRY_VERIFY2(screen.contains(dialog->frameGeometry()),
                 qPrintable(QStringLiteral("frame %1x%2 at %3,%4")
                                .arg(dialog->frameGeometry().width())
                                .arg(dialog->frameGeometry().height())
                                .arg(dialog->frameGeometry().x())
                                .arg(dialog->frameGeometry().y())));
    // The frame alone does not prove that the buttons can be reached, so each one is checked in
    // screen coordinates.
    for (QDialogButtonBox::StandardButton which : { QDialogButtonBox::Ok, QDialogButtonBox::Cancel }) {
        QPushButton* button = dialog->GetForm()->buttonBox->button(which);
        QVERIFY(button && button->isVisible());
        QVERIFY(screen.contains(QRect(button->mapToGlobal(QPoint(0, 0)), button->size())));
    }
}

// Checks the fixed parts of the form, then the texts of the two tree sections and the canvas for
// the default clip.
void TestModifyChart::formAsBuilt()
{
    auto dialog = Open();
    Ui_ModifyChartDialog* ui = dialog->GetForm();
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Modify Chart Dialog"));
    QVERIFY((dialog->windowFlags() & Qt::WindowMaximizeButtonHint) && (dialog->windowFlags() & Qt::WindowMinimizeButtonHint));
    // No features means that the user can neither close, move nor float the layout panel.
    QCOMPARE(ui->dockLayout->features(), QDockWidget::NoDockWidgetFeatures);
    QCOMPARE(ui->dockLayout->windowTitle(), QStringLiteral("Layout"));
    QCOMPARE(ui->treeLayout->headerItem()->text(0), QStringLiteral("Item"));
    QCOMPARE(ui->treeLayout->headerItem()->text(1), QStringLiteral("Value"));
    QVERIFY(ui->buttonBox->button(QDialogButtonBox::Ok) && ui->buttonBox->button(QDialogButtonBox::Cancel));
    QCOMPARE(ui->sliderZoom->minimum(), 5);
    QCOMPARE(ui->sliderZoom->maximum(), 200);
    QCOMPARE(ui->sliderZoom->singleStep(), 1);
    // opensFitted() picks entries of this menu by position, the fifth and the last, so a changed
    // menu affects that test too.
    QCOMPARE(ui->pushZoomSetting->menu()->actions().size(), 9);
    QVERIFY(!ui->pushZoomIn->icon().isNull() && !ui->pushZoomOut->icon().isNull());

    // The paper section: the sheet's size and its 1-based number.
    QTreeWidgetItem* paper = ui->treeLayout->topLevelItem(0);
    QCOMPARE(paper->text(0), QStringLiteral("Paper Layout"));
    // The expected name comes from the model's own page size table and is not written out here.
    QCOMPARE(Item(*dialog, KindPageSize)->text(1), m_model->GetPageSizeName(m_model->SearchPageSize(21000, 29700)));
    QCOMPARE(Item(*dialog, KindPageWidth)->text(1), QStringLiteral("210.00 mm"));
    QCOMPARE(Item(*dialog, KindPageHeight)->text(1), QStringLiteral("297.00 mm"));
    QCOMPARE(paper->child(1)->text(0), QStringLiteral("Page Count"));
    QCOMPARE(paper->child(1)->text(1), QStringLiteral("1"));
    // The area section with its range texts.
    QTreeWidgetItem* area = ui->treeLayout->topLevelItem(1);
    QCOMPARE(area->text(0), QStringLiteral("Patch Area"));
    QVERIFY(!area->isHidden());
    // These two texts show the limits that the other tests count with: a patch measures 600 to
    // 3000 units, a step 600 to 3200.
    QCOMPARE(area->child(2)->text(1), QStringLiteral("(6.00 - 30.00 mm)"));
    QCOMPARE(area->child(3)->text(1), QStringLiteral("(6.00 - 32.00 mm)"));
    // The scan lies under the outlines of the 2 x 4 patches.
    QVERIFY(dialog->HasImage());
    // 2 * 4 = 8, and since the result is not -1, each of them is an outline.
    QCOMPARE(PatchItems(*dialog), 8);
    QVERIFY(!ui->graphicsView->scene()->items().isEmpty());
}

// The patch size is the clip divided by the columns or rows in whole numbers, then held within 600
// to 3000. The clip's corner and the counts are taken over unchanged.
void TestModifyChart::layoutFromClip_data()
{
    QTest::addColumn<QRect>("clip");
    QTest::addColumn<unsigned>("rows");
    QTest::addColumn<unsigned>("columns");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QString>("widthText");
    // 3000 / 4 = 750 and 1200 / 2 = 600, both within the limits.
    QTest::newRow("30 mm over 4 columns touch") << Clip(1000, 2000, 3000, 1200) << 2u << 4u << 750 << 600
                                                << QStringLiteral("7.50 mm");
    // 3000 / 10 = 300 is raised to 600, so the ten columns take 6000 units, twice the width of the
    // clip.
    QTest::newRow("30 mm over 10 columns: 6 mm, wider than the clip")
        << Clip(1000, 2000, 3000, 1200) << 2u << 10u << 600 << 600 << QStringLiteral("6.00 mm");
    // 4000 / 1 is cut to 3000, while the width of 2000 / 2 = 1000 stays as it is.
    QTest::newRow("40 mm in one row: 30 mm") << Clip(500, 700, 2000, 4000) << 1u << 2u << 1000 << 3000
                                             << QStringLiteral("10.00 mm");
    // 2999 / 4 = 749.75 becomes 749, so the patches do not reach beyond the clip; 1300 / 2 = 650
    // divides evenly.
    QTest::newRow("odd width rounds down") << Clip(1000, 2000, 2999, 1300) << 2u << 4u << 749 << 650
                                           << QStringLiteral("7.49 mm");
    // 18000 / 125 = 144 and 24000 / 120 = 200 are both raised to 600. The counts are kept although
    // 125 * 600 = 75000 goes far beyond the sheet's 21000.
    QTest::newRow("beyond the editors: 120 x 125") << Clip(1000, 2000, 18000, 24000) << 120u << 125u << 600 << 600
                                                   << QStringLiteral("6.00 mm");
}

void TestModifyChart::layoutFromClip()
{
    QFETCH(QRect, clip);
    QFETCH(unsigned, rows);
    QFETCH(unsigned, columns);
    auto dialog = Open(clip, 0, rows, columns);
    const CVCModifyChart::tChartData& layout = dialog->GetChartData();
    QCOMPARE(layout.LeftTopX, clip.left());
    QCOMPARE(layout.LeftTopY, clip.top());
    QCOMPARE(layout.Rows, int(rows));
    QCOMPARE(layout.Columns, int(columns));
    QCOMPARE(layout.PatchCount, int(rows * columns));
    QTEST(layout.PatchWidth, "width");
    QTEST(layout.PatchHeight, "height");
    // A step equal to the patch size means that the patches touch: a clip alone says nothing about
    // white space between them.
    QCOMPARE(layout.PatchWidthGap, layout.PatchWidth);
    QCOMPARE(layout.PatchHeightGap, layout.PatchHeight);
    // The paper size comes from the model's chart and not from the clip.
    QCOMPARE(layout.Width, 21000);
    QCOMPARE(layout.Height, 29700);
    QTEST(Item(*dialog, KindPatchWidth)->text(1), "widthText");
    QCOMPARE(Item(*dialog, KindGapWidth)->text(1), Item(*dialog, KindPatchWidth)->text(1));
    QCOMPARE(Item(*dialog, KindRows)->text(1), QString::number(rows));
    QCOMPARE(Item(*dialog, KindColumns)->text(1), QString::number(columns));
    // The third entry beside the rows and columns is the patch count, which the dialog works out
    // itself.
    QCOMPARE(Item(*dialog, KindRows)->parent()->child(2)->text(1), QString::number(rows * columns));
    QCOMPARE(Item(*dialog, KindX)->text(1), dialog->LengthText(clip.left()));
    QCOMPARE(PatchItems(*dialog), int(rows * columns));
}

// --- editing in the tree --------------------------------------------------------

void TestModifyChart::rowsGrowTheAreaKeepingTheSize()
{
    auto dialog = Open();
    // One more row of 600 makes the area 1800 high instead of 1200; the clip is not divided again.
    TypeCount(*dialog, KindRows, 3);
    // A reference into the dialog, so the checks after the second edit see the new values without
    // fetching it again.
    const CVCModifyChart::tChartData& layout = dialog->GetChartData();
    QCOMPARE(layout.Rows, 3);
    QCOMPARE(layout.PatchCount, 12);
    QCOMPARE(layout.PatchWidth, 750);
    QCOMPARE(layout.PatchHeight, 600);
    QCOMPARE(layout.PatchHeightGap, 600);
    QCOMPARE(Item(*dialog, KindRows)->text(1), QStringLiteral("3"));
    QCOMPARE(Item(*dialog, KindRows)->parent()->child(2)->text(1), QStringLiteral("12"));
    QCOMPARE(PatchItems(*dialog), 12);
    TypeCount(*dialog, KindColumns, 2);
    // The three rows typed before still count: 3 * 2 = 6.
    QCOMPARE(layout.PatchCount, 6);
    QCOMPARE(Item(*dialog, KindRows)->parent()->child(2)->text(1), QStringLiteral("6"));
    QCOMPARE(PatchItems(*dialog), 6);
}

// The step must not be smaller than the patch, or patches would overlap. The field that was typed
// keeps its value and the other one of the same direction gives way if needed; the other direction
// stays untouched.
void TestModifyChart::sizeAndGapPullEachOther_data()
{
    // Typed into kind: the four fields afterwards.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("gapWidth");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("gapHeight");
    // 650 is less than the patch width of 750, so the patch shrinks to 650 and still touches its
    // neighbour.
    QTest::newRow("gap width below the size shrinks it") << int(KindGapWidth) << QStringLiteral("6.50") << 650 << 650
                                                         << 600 << 600;
    QTest::newRow("gap width above the size leaves it") << int(KindGapWidth) << QStringLiteral("9.00") << 750 << 900
                                                        << 600 << 600;
    // 1200 exceeds the step of 750, so the step grows along with the patch.
    QTest::newRow("size width above the gap widens it") << int(KindPatchWidth) << QStringLiteral("12.00") << 1200
                                                        << 1200 << 600 << 600;
    // 620 still fits into the step of 750, which leaves 130 units of white.
    QTest::newRow("size width below the gap leaves it") << int(KindPatchWidth) << QStringLiteral("6.20") << 620 << 750
                                                        << 600 << 600;
    QTest::newRow("size height above the gap widens it") << int(KindPatchHeight) << QStringLiteral("8.00") << 750
                                                         << 750 << 800 << 800;
    // 32.00 mm is the largest step allowed; the patch height stays at 600.
    QTest::newRow("gap height keeps the smaller size") << int(KindGapHeight) << QStringLiteral("32.00") << 750 << 750
                                                       << 600 << 3200;
}

void TestModifyChart::sizeAndGapPullEachOther()
{
    QFETCH(int, kind);
    QFETCH(QString, typed);
    auto dialog = Open();
    TypeLength(*dialog, kind, typed);
    const CVCModifyChart::tChartData& layout = dialog->GetChartData();
    QTEST(layout.PatchWidth, "width");
    QTEST(layout.PatchWidthGap, "gapWidth");
    QTEST(layout.PatchHeight, "height");
    QTEST(layout.PatchHeightGap, "gapHeight");
    // All four texts are compared, since the tree also has to show the field that was pulled along
    // and not just the typed one.
    QCOMPARE(Item(*dialog, KindPatchWidth)->text(1), dialog->LengthText(layout.PatchWidth));
    QCOMPARE(Item(*dialog, KindGapWidth)->text(1), dialog->LengthText(layout.PatchWidthGap));
    QCOMPARE(Item(*dialog, KindPatchHeight)->text(1), dialog->LengthText(layout.PatchHeight));
    QCOMPARE(Item(*dialog, KindGapHeight)->text(1), dialog->LengthText(layout.PatchHeightGap));
}

void TestModifyChart::lengthsUnderAnyLocale_data()
{
    // Typed under the locale: read with a point as the tree shows lengths,
    // a comma taken as the point.
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("stored");
    QTest::newRow("German, a point") << "de_DE" << "12.5" << 1250;
    QTest::newRow("German, a comma") << "de_DE" << "12,5" << 1250;
    QTest::newRow("German, two decimals") << "de_DE" << "8,75" << 875;
    // In English the comma separates groups of digits, yet here too it has to be read as the
    // decimal point.
    QTest::newRow("English, a comma") << "en_US" << "12,5" << 1250;
}

void TestModifyChart::lengthsUnderAnyLocale()
{
    QFETCH(QString, locale);
    QFETCH(QString, typed);
    QFETCH(int, stored);
    // A QLocale built without arguments is a copy of the current default, kept for putting it
    // back.
    const QLocale before;
    // Set before the dialog exists, because widgets take up the default locale when they are
    // created.
    QLocale::setDefault(QLocale(locale));
    // A failing comparison returns from the test at once; the guard restores the locale on that
    // way out too, so later tests are not affected.
    const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
    auto dialog = Open();
    auto* spin = qobject_cast<QDoubleSpinBox*>(Editor(*dialog, KindPatchWidth));
    QVERIFY(spin);
    QCOMPARE(spin->text(), QStringLiteral("7.50 mm"));  // as the tree shows it
    TypeLength(*dialog, KindPatchWidth, typed);
    const CVCModifyChart::tChartData& layout = dialog->GetChartData();
    QCOMPARE(layout.PatchWidth, stored);
    QCOMPARE(Item(*dialog, KindPatchWidth)->text(1), dialog->LengthText(stored));
}

void TestModifyChart::unchangedEditRedrawsNothing_data()
{
    // An editor is opened and left with Return, untouched; the caller's
    // values may lie outside the editor's range (clamped in the editor).
    QTest::addColumn<int>("kind");
    QTest::addColumn<QRect>("clip");
    QTest::addColumn<unsigned>("rows");
    QTest::addColumn<unsigned>("columns");
    const QRect clip = Clip(1000, 2000, 3000, 1200);
    // First each editable kind with values inside its range. The rows after the loop start from
    // values that the editor cannot show.
    for (int kind : { int(KindX), int(KindY), int(KindRows), int(KindColumns), int(KindPatchWidth),
                      int(KindPatchHeight), int(KindGapWidth), int(KindGapHeight) })
        QTest::addRow("kind %d", kind) << kind << clip << 2u << 4u;
    // 180000 / 300 = 600 is a valid patch height, so nothing but the row count is out of range.
    QTest::newRow("300 rows beyond 244") << int(KindRows) << Clip(1000, 2000, 3000, 180000) << 300u << 4u;
    // 90000 / 150 = 600, which again leaves the column count as the one value out of range.
    QTest::newRow("150 columns beyond 53") << int(KindColumns) << Clip(1000, 2000, 90000, 1200) << 2u << 150u;
    QTest::newRow("X left of 4 mm") << int(KindX) << Clip(100, 2000, 3000, 1200) << 2u << 4u;
    QTest::newRow("Y beyond its maximum") << int(KindY) << Clip(1000, 148000, 3000, 1200) << 2u << 4u;
}

void TestModifyChart::unchangedEditRedrawsNothing()
{
    QFETCH(int, kind);
    QFETCH(QRect, clip);
    QFETCH(unsigned, rows);
    QFETCH(unsigned, columns);
    auto dialog = Open(clip, 0, rows, columns);
    // A copy on purpose, as opposed to the reference taken below: it keeps the state from before
    // the editor is opened.
    const CVCModifyChart::tChartData before = dialog->GetChartData();
    const QString text = Item(*dialog, kind)->text(1);
    const QPointer<CVCGraphicsPatch> patch = SomePatch(*dialog);
    QVERIFY(patch);
    // The common base class, since the kinds include both whole-number and length editors.
    auto* spin = qobject_cast<QAbstractSpinBox*>(Editor(*dialog, kind));
    QVERIFY(spin);
    spin->setFocus();
    QTest::keyClick(spin, Qt::Key_Return);
    // Return has already sent this signal once, so the dialog has to take two of them in a row as
    // no edit.
    emit spin->editingFinished();  // as when the focus leaves it
    QVERIFY(patch);  // the page was not drawn again
    const CVCModifyChart::tChartData& after = dialog->GetChartData();
    // Compares the bytes of the whole structure, so a changed field shows up even if no line here
    // names it.
    QVERIFY(std::memcmp(&before, &after, sizeof before) == 0);
    QCOMPARE(Item(*dialog, kind)->text(1), text);
    // The caller's values have to survive as they were passed: 300 rows stay 300 although the
    // editor shows a smaller number.
    QCOMPARE(after.Rows, int(rows));
    QCOMPARE(after.Columns, int(columns));
    QCOMPARE(after.LeftTopX, clip.left());
    QCOMPARE(after.LeftTopY, clip.top());
}

void TestModifyChart::userEditsBeyondTheRangeAreTaken()
{
    // 300 rows shown as 244 by the editor: typing that very value or
    // stepping the editor is the user's edit and is taken.
    auto dialog = Open(Clip(1000, 2000, 3000, 180000), 0, 300, 4);
    // The typed number equals the one already shown, so the dialog cannot tell an edit from a
    // visit by comparing editor values alone; the typing itself has to count.
    TypeCount(*dialog, KindRows, 244);
    QCOMPARE(dialog->GetChartData().Rows, 244);
    // 244 * 4 = 976.
    QCOMPARE(dialog->GetChartData().PatchCount, 976);
    QCOMPARE(PatchItems(*dialog), 976);

    auto dialog2 = Open(Clip(100, 2000, 3000, 1200), 0, 2, 4);
    auto* spin = qobject_cast<QDoubleSpinBox*>(Editor(*dialog2, KindX));
    QVERIFY(spin);
    QCOMPARE(spin->value(), 4.0);  // the editor's minimum, not the 1.00 mm of the clip
    spin->setFocus();
    // One step up adds 0.01 mm to the 4.00 mm shown, not to the stored 1.00 mm, which gives 401.
    QTest::keyClick(spin, Qt::Key_Up);
    QTest::keyClick(spin, Qt::Key_Return);
    QCOMPARE(dialog2->GetChartData().LeftTopX, 401);
    QCOMPARE(Item(*dialog2, KindX)->text(1), QStringLiteral("4.01 mm"));
}

void TestModifyChart::designerKeepsValuesBeyondItsEditors()
{
    // The designer's tree follows the same rule: an area left of the
    // smallest X (as a stored chart or a turn may leave it) keeps its place
    // when its editor is only visited.
    tChartDefinitionDataSheets chart = MakeChart(QStringLiteral("Beyond"), 1, 1, 2, 1, ColorSpaceRGB);
    // Left, top, patch size and step; the left edge of 100 units is below the editor's minimum of
    // 400.
    chart.Sheets[0].AreaCoordinate[0] = { 100, 2000, 600, 600, 600, 600 };
    CVCCreateChart designer(m_model.get(), CVCCreateChart::SaveModeModify, nullptr);
    const bool loaded = designer.SetChartDefinitionData(chart);
    // Freed before the designer is used any further, so the designer has to hold its own copy. The
    // load result is checked only afterwards, because a failing QVERIFY returns and would skip the
    // release.
    FreeChart(chart);
    QVERIFY(loaded);
    designer.Prepare();
    designer.show();
    // The designer nests its tree one level deeper than the dialog does, so Item() does not serve
    // here and the X entry is reached by position.
    QTreeWidgetItem* x = designer.AreaItem(0)->child(0)->child(0);
    QTreeWidget* tree = designer.GetForm()->treeLayout;
    tree->setCurrentItem(x);
    auto* spin = qobject_cast<QDoubleSpinBox*>(tree->itemWidget(x, 1));
    QVERIFY(spin);
    QCOMPARE(spin->value(), 4.0);  // clamped by the editor
    spin->setFocus();
    QTest::keyClick(spin, Qt::Key_Return);
    // The stored place is still 100 even though the editor stands at 4.00 mm.
    QCOMPARE(designer.GetPages(CVCCreateChart::ListOriginal)[0].PatchArea[0].LeftTopX, 100);
    QCOMPARE(x->text(1), QStringLiteral("1.00 mm"));
    // Typing is an edit.
    QLineEdit* line = spin->findChild<QLineEdit*>();
    line->selectAll();
    QTest::keyClicks(line, QStringLiteral("300.00 mm"));
    QTest::keyClick(spin, Qt::Key_Return);
    // 300 mm lies to the right of an A4 sheet and is still taken: the paper's width does not limit
    // X.
    QCOMPARE(designer.GetPages(CVCCreateChart::ListOriginal)[0].PatchArea[0].LeftTopX, 30000);
}

// Three decimals of an inch are coarser than 0.01 mm. The minimum of 4.00 mm is 0.15748 inch;
// rounded to 0.157 and converted back it would be 3.99 mm. The limit as shown therefore has to
// lead to the exact stored limit.
void TestModifyChart::inchLimitsStoreExactly_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("minimum");
    QTest::addColumn<int>("expected");
    QTest::newRow("X minimum") << int(KindX) << true << 400;
    // Qt Test calls this function before init(), when there is no model to ask, so -1 stands in
    // until the test itself looks up the maximum.
    QTest::newRow("X maximum") << int(KindX) << false << -1;  // the model's maximum
    QTest::newRow("size minimum") << int(KindPatchWidth) << true << 600;
    QTest::newRow("gap maximum") << int(KindGapHeight) << false << 3200;
}

void TestModifyChart::inchLimitsStoreExactly()
{
    QFETCH(int, kind);
    QFETCH(bool, minimum);
    QFETCH(int, expected);
    if (expected < 0)
        expected = m_model->GetLeftTopXMax();
    // Has to come before Open(), so that the dialog is built with inches.
    m_model->GetSetting().Unit = 1;
    auto dialog = Open();
    QCOMPARE(dialog->GetUnit(), 1);
    auto* spin = qobject_cast<QDoubleSpinBox*>(Editor(*dialog, kind));
    QVERIFY(spin);
    QCOMPARE(spin->decimals(), 3);
    QCOMPARE(spin->suffix(), QStringLiteral(" inch"));
    // What the editor shows as its limit, typed in.
    const QString shown = QString::number(minimum ? spin->minimum() : spin->maximum(), 'f', 3);
    TypeLength(*dialog, kind, shown);
    const CVCModifyChart::tChartData& layout = dialog->GetChartData();
    // Picks the field that belongs to the kind. The table uses just X, the patch width and the gap
    // height; another kind would need a branch of its own.
    const int stored = kind == KindX ? layout.LeftTopX : kind == KindPatchWidth ? layout.PatchWidth : layout.PatchHeightGap;
    QCOMPARE(stored, expected);
    QCOMPARE(Item(*dialog, kind)->text(1), shown + QStringLiteral(" inch"));
}

// --- canvas gestures --------------------------------------------------------------

void TestModifyChart::gestureClamps_data()
{
    // On 2 rows x 4 columns of 7.50 x 6.00 mm patches at (10 mm, 20 mm), with
    // the gaps first typed to gapWidth x gapHeight; then one gesture.
    QTest::addColumn<int>("gapWidth");
    // A resize divides the offset by the number of columns or rows and adds the quotient to the
    // patch. The patch is held within 600 to 3000, and the step follows with the white space it
    // had before.
    QTest::addColumn<int>("gapHeight");
    QTest::addColumn<bool>("move");
    QTest::addColumn<QSize>("offset");
    QTest::addColumn<QList<int>>("expected");  // X, Y, width, height, gap width, gap height
    QTest::newRow("move") << 750 << 600 << true << QSize(1234, -567) << QList<int>{ 2234, 1433, 750, 600, 750, 600 };
    // 1000 - 5000 and 2000 - 9000 are both negative; X stops at 400 and Y at 0.
    QTest::newRow("left edge stops at 4 mm, top at 0")
        << 750 << 600 << true << QSize(-5000, -9000) << QList<int>{ 400, 0, 750, 600, 750, 600 };
    // 1000 + 25000 = 26000 is kept, although the sheet ends at 21000.
    QTest::newRow("page's right edge is no limit")
        << 750 << 600 << true << QSize(25000, 0) << QList<int>{ 26000, 2000, 750, 600, 750, 600 };
    // -1 is replaced in the test by the model's largest X and Y.
    QTest::newRow("far beyond stops at the maxima")
        << 750 << 600 << true << QSize(400000, 900000) << QList<int>{ -1, -1, 750, 600, 750, 600 };
    // 401 / 4 = 100 and 203 / 2 = 101, added to both the patch and the step; the remainders are
    // dropped.
    QTest::newRow("grow per column and row")
        << 750 << 600 << false << QSize(401, 203) << QList<int>{ 1000, 2000, 850, 701, 850, 701 };
    // The white is 900 - 750 = 150 and 800 - 600 = 200. 750 - 250 = 500 and 600 - 300 = 300 are
    // raised to 600, and the steps become 600 + 150 = 750 and 600 + 200 = 800.
    QTest::newRow("below 6 mm keeps the white space")
        << 900 << 800 << false << QSize(-1000, -600) << QList<int>{ 1000, 2000, 600, 600, 750, 800 };
    // 750 + 2500 and 600 + 3000 are cut to 3000; with the white of 150 and 200 the steps are 3150
    // and 3200, the latter exactly at its limit.
    QTest::newRow("above 30 mm keeps the white space")
        << 900 << 800 << false << QSize(10000, 6000) << QList<int>{ 1000, 2000, 3000, 3000, 3150, 3200 };
    // The white is 450 and 400. Patches of 3000 would need steps of 3450 and 3400; these are cut
    // to 3200 and the patches give way, to 3200 - 450 = 2750 and 3200 - 400 = 2800.
    QTest::newRow("step over 32 mm is capped and the patch shrinks")
        << 1200 << 1000 << false << QSize(9600, 5000) << QList<int>{ 1000, 2000, 2750, 2800, 3200, 3200 };
    // 3 / 4 and 1 / 2 are both 0 in whole numbers.
    QTest::newRow("3 units over 4 columns change nothing")
        << 750 << 600 << false << QSize(3, 1) << QList<int>{ 1000, 2000, 750, 600, 750, 600 };
    // -7 / 4 is -1 and not -2, hence 749 and 899. -3 / 2 is -1 as well, but 599 is below the
    // minimum, so the height stays at 600 and its step at 800.
    QTest::newRow("shrinking truncates toward zero")
        << 900 << 800 << false << QSize(-7, -3) << QList<int>{ 1000, 2000, 749, 600, 899, 800 };
}

void TestModifyChart::gestureClamps()
{
    QFETCH(int, gapWidth);
    QFETCH(int, gapHeight);
    QFETCH(bool, move);
    QFETCH(QSize, offset);
    QFETCH(QList<int>, expected);
    // The model exists by now, so the placeholders can be filled in.
    if (expected[0] < 0)
        expected[0] = m_model->GetLeftTopXMax();
    if (expected[1] < 0)
        expected[1] = m_model->GetLeftTopYMax();
    auto dialog = Open();
    // A clip always yields touching patches, so white space has to be typed first. The steps in
    // the table are larger than the patch and thus leave its size alone.
    if (gapWidth != 750)
        TypeLength(*dialog, KindGapWidth, QString::number(gapWidth / 100.0, 'f', 2));
    if (gapHeight != 600)
        TypeLength(*dialog, KindGapHeight, QString::number(gapHeight / 100.0, 'f', 2));
    CVCEditChartGraphicsView* view = dialog->GetForm()->graphicsView;
    // The canvas signals are sent directly, which gives exact offsets without the rounding of
    // mouse positions; dragOnTheCanvas() covers the mouse. The 0 is the index of the only area.
    if (move)
        emit view->AreaMoved(0, offset);
    else
        emit view->AreaResized(0, offset);
    const CVCModifyChart::tChartData& layout = dialog->GetChartData();
    const QList<int> actual { layout.LeftTopX,  layout.LeftTopY,      layout.PatchWidth,
                              layout.PatchHeight, layout.PatchWidthGap, layout.PatchHeightGap };
    QCOMPARE(actual, expected);
    // In the same order as the expected values, which the loop relies on.
    const int kinds[] = { KindX, KindY, KindPatchWidth, KindPatchHeight, KindGapWidth, KindGapHeight };
    for (int i = 0; i < 6; ++i)
        QCOMPARE(Item(*dialog, kinds[i])->text(1), dialog->LengthText(expected[i]));
    // A gesture changes place and size but not the number of rows and columns.
    QCOMPARE(layout.Rows, 2);
    QCOMPARE(layout.Columns, 4);
    QCOMPARE(PatchItems(*dialog), 8);
}

void TestModifyChart::openEditorFollowsAGesture()
{
    auto dialog = Open();
    auto* spin = qobject_cast<QDoubleSpinBox*>(Editor(*dialog, KindX));
    QVERIFY(spin);
    emit dialog->GetForm()->graphicsView->AreaMoved(0, QSize(250, 0));
    QCOMPARE(dialog->GetChartData().LeftTopX, 1250);
    // The editor stayed open during the gesture and has to show the new value, or leaving it would
    // write the old one back.
    QCOMPARE(spin->value(), 12.5);
    // Leaving the editor that followed is no edit.
    const QPointer<CVCGraphicsPatch> patch = SomePatch(*dialog);
    // The value in the editor was set by the dialog and not by the user, so the signal must not
    // cause a redraw.
    emit spin->editingFinished();
    QVERIFY(patch);
    QCOMPARE(dialog->GetChartData().LeftTopX, 1250);

    auto* width = qobject_cast<QDoubleSpinBox*>(Editor(*dialog, KindGapWidth));
    QVERIFY(width);
    emit dialog->GetForm()->graphicsView->AreaResized(0, QSize(400, 0));
    // 400 spread over 4 columns adds 100 to the step of 750, which is 8.50 mm.
    QCOMPARE(width->value(), 8.5);
}

void TestModifyChart::dragOnTheCanvas()
{
    auto dialog = Open();
    CVCEditChartGraphicsView* view = dialog->GetForm()->graphicsView;
    dialog->resize(1400, 1000);
    // A fixed zoom makes the pixel distances of the drags independent of the window's fit.
    dialog->GetForm()->sliderZoom->setValue(100);
    QApplication::processEvents();
    // Brings the area into the middle, so that both drags start and end inside the visible part of
    // the canvas.
    view->centerOn(view->PixelX(2500), view->PixelY(2600));
    QSignalSpy moved(view, &CVCEditChartGraphicsView::AreaMoved);
    QSignalSpy resized(view, &CVCEditChartGraphicsView::AreaResized);

    // A drag over patch (1, 2) moves the area by what the canvas reports.
    const QPointF from(view->PixelX(1000 + 2 * 750 + 300), view->PixelY(2000 + 600 + 300));
    // The start lies 3 mm inside a patch and well away from the resize handle, so the press is
    // taken as a move.
    Drag(view, from, from + QPointF(view->PixelX(1500), view->PixelY(-1000)));
    QCOMPARE(moved.count(), 1);
    QCOMPARE(resized.count(), 0);
    // Mouse positions are whole pixels, so the reported offset is near the 15 and -10 mm asked for
    // but not equal. It is checked roughly, and the layout exactly against the reported value.
    const QSize offset = moved[0][1].toSize();
    QVERIFY(offset.width() > 1000 && offset.height() < -500);
    const CVCModifyChart::tChartData& layout = dialog->GetChartData();
    QCOMPARE(layout.LeftTopX, 1000 + offset.width());
    QCOMPARE(layout.LeftTopY, 2000 + offset.height());
    QCOMPARE(Item(*dialog, KindX)->text(1), dialog->LengthText(layout.LeftTopX));
    QCOMPARE(PatchItems(*dialog), 8);

    // The handle 1 mm inside the area's bottom-right corner resizes it.
    const QPointF corner(view->PixelX(layout.LeftTopX + 3 * 750 + 750 - 100),
                         view->PixelY(layout.LeftTopY + 600 + 600 - 100));
    // The corner was computed from the layout after the move, as the reference follows the dialog:
    // 3 * 750 + 750 is the right edge of the fourth column.
    Drag(view, corner, corner + QPointF(view->PixelX(2000), view->PixelY(1000)));
    QCOMPARE(resized.count(), 1);
    // Still the one move from before, so the handle did not shift the area as well.
    QCOMPARE(moved.count(), 1);
    const QSize growth = resized[0][1].toSize();
    QVERIFY(growth.width() > 1500 && growth.height() > 500);
    // The same whole-number division as in gestureClamps(): by 4 columns here and by 2 rows for
    // the height.
    QCOMPARE(layout.PatchWidth, 750 + growth.width() / 4);
    QCOMPARE(layout.PatchHeight, 600 + growth.height() / 2);
    QCOMPARE(layout.PatchWidthGap, layout.PatchWidth);
    QCOMPARE(Item(*dialog, KindPatchHeight)->text(1), dialog->LengthText(layout.PatchHeight));
}

// --- what the dialog hands back ----------------------------------------------------

void TestModifyChart::sheetHandedBack()
{
    auto dialog = Open(Clip(1000, 2000, 3000, 1200), 0, 2, 3);
    // 700 is above the patch height of 600, so the sheet has a step that differs from its size and
    // a mix-up of the two fields would show.
    TypeLength(*dialog, KindGapHeight, QStringLiteral("7.00"));
    tChartDefinitionData sheet;
    // Fills in the sheet and leaves the caller with a patch array to release.
    dialog->GetChartDefinitionData(sheet);
    QCOMPARE(sheet.Width, 21000);
    QCOMPARE(sheet.Height, 29700);
    QCOMPARE(sheet.AreaCount, 1u);
    QCOMPARE(sheet.PatchCount, 6u);
    QCOMPARE(sheet.AreaLayout[0].RowCount, 2);
    QCOMPARE(sheet.AreaLayout[0].ColumnCount, 3);
    QCOMPARE(sheet.AreaLayout[0].PatchCount, 6);
    const auto& c = sheet.AreaCoordinate[0];
    QCOMPARE(QList<int>({ c.LeftTopX, c.LeftTopY, c.PatchWidth, c.PatchHeight, c.PatchWidthGap, c.PatchHeightGap }),
             QList<int>({ 1000, 2000, 1000, 600, 1000, 700 }));
    QVERIFY(sheet.PatchColors);
    // Patches are listed row by row: with 3 columns, index 4 is row 1, column 1. ID, colour space
    // and colour values are zero, because the dialog lays out patches but gives them no colours.
    for (unsigned i = 0; i < sheet.PatchCount; ++i) {
        const auto& patch = sheet.PatchColors[i];
        QCOMPARE(patch.Area, 0);
        QCOMPARE(patch.Row, int(i) / 3);
        QCOMPARE(patch.Column, int(i) % 3);
        QCOMPARE(patch.ID, 0);
        QCOMPARE(patch.ColorSpace, 0);
        for (float value : patch.ColorValue)
            QCOMPARE(value, 0.0f);
    }
    // The scan stays with the model and is not passed on with the sheet.
    QVERIFY(!sheet.ImageData);
    // The caller owns the array the way a chart's sheets own theirs.
    tChartDefinitionDataSheets chart;
    chart.SheetCount = 1;
    chart.Sheets = new tChartDefinitionData[1]();
    // Copies the structure with its pointer, so both now name the same patch array. It is released
    // once, through the chart, and must not be deleted through sheet again.
    chart.Sheets[0] = sheet;
    FreeChart(chart);
    QCOMPARE(chart.Sheets, nullptr);
    // The model's chart and measurement are as they were.
    QCOMPARE(m_model->GetSelectChartDefinition()->Sheets[0].PatchCount, 12u);
    QCOMPARE(m_model->GetSelectChartDefinition()->Sheets[0].AreaCoordinate[0].LeftTopX, 1000);
}

void TestModifyChart::sheetIndexChecked_data()
{
    // The sheet index against the chart's and the measurement's sheet
    // counts; a sheet the chart lacks has no size and no scan, one the
    // measurement lacks (or whose scan is too small) has no scan.
    QTest::addColumn<unsigned>("page");
    QTest::addColumn<int>("measureSheets");  // -1: as the model has them
    QTest::addColumn<int>("bitsPerPixel");   // 0: as the model has it
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("image");
    QTest::newRow("the sheet") << 0u << -1 << 0 << 21000 << true;
    QTest::newRow("beyond the chart") << 1u << -1 << 0 << 0 << false;
    // Fits an unsigned but would be negative as an int, so a signed comparison with the sheet
    // count would let it through.
    QTest::newRow("far beyond") << 4000000000u << -1 << 0 << 0 << false;
    QTest::newRow("beyond the measurement") << 0u << 0 << 0 << 21000 << false;
    // At 1 bit per pixel the scan would have 2174960 / 8 = 271870 bytes, far fewer than its
    // pixels.
    QTest::newRow("scan of fewer bytes than pixels") << 0u << -1 << 1 << 21000 << false;
}

void TestModifyChart::sheetIndexChecked()
{
    QFETCH(unsigned, page);
    QFETCH(int, measureSheets);
    QFETCH(int, bitsPerPixel);
    tMeasurementDataSheets* measure = nullptr;
    // Yields the model's own measurement, so the changes below act on the data that the dialog
    // will read.
    m_model->GetSelectMeasurementData(&measure);
    QVERIFY(measure && measure->SheetCount == 1);
    const unsigned sheets = measure->SheetCount;
    const int bits = measure->Sheets[0].BitPerPixel;
    if (measureSheets >= 0)
        measure->SheetCount = unsigned(measureSheets);
    if (bitsPerPixel > 0)
        measure->Sheets[0].BitPerPixel = bitsPerPixel;
    auto dialog = Open(Clip(1000, 2000, 3000, 1200), page, 2, 4);
    // Put back right after opening and before the first check, since a failing check returns from
    // the test. The dialog has taken what it needs by then.
    measure->SheetCount = sheets;
    measure->Sheets[0].BitPerPixel = bits;

    QTEST(dialog->GetChartData().Width, "width");
    QTEST(dialog->HasImage(), "image");
    // The number is shown as passed, plus one, even for a sheet that does not exist; 64 bits hold
    // the sum for any unsigned index.
    QCOMPARE(dialog->GetForm()->treeLayout->topLevelItem(0)->child(1)->text(1), QString::number(qint64(page) + 1));
    // The area is still laid, drawn and handed back.
    QCOMPARE(PatchItems(*dialog), 8);
    tChartDefinitionData sheet;
    dialog->GetChartDefinitionData(sheet);
    QCOMPARE(sheet.PatchCount, 8u);
    // The array came from new[] and is released directly, as no chart takes it over here.
    delete[] sheet.PatchColors;
}

void TestModifyChart::execResult_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("result");
    // The results are those of QDialog: 1 for accepted, 0 for rejected.
    QTest::newRow("OK") << int(QDialogButtonBox::Ok) << 1;
    QTest::newRow("Cancel") << int(QDialogButtonBox::Cancel) << 0;
}

void TestModifyChart::execResult()
{
    QFETCH(int, button);
    // The clip over the scanned 3 x 4 patches.
    auto dialog = Open(Clip(1000, 2000, 3800, 2850), 0, 3, 4, false);
    QPushButton* push = dialog->GetForm()->buttonBox->button(QDialogButtonBox::StandardButton(button));
    QVERIFY(push);
    // exec() blocks until the dialog is closed, so the click is queued beforehand and runs inside
    // the dialog's own event loop. Capturing the dialog by reference is sound because exec()
    // returns before this function does.
    QTimer::singleShot(0, push, [push, &dialog]() {
#ifdef MERVIK_ARTIFACT_DIR
        // The dialog as the user meets it: outlines over the scanned sheet.
        QDir().mkpath(QStringLiteral(MERVIK_ARTIFACT_DIR));
        dialog->grab().save(QStringLiteral(MERVIK_ARTIFACT_DIR "/modify-chart-dialog.png"));
#else
        Q_UNUSED(dialog)
#endif
        push->click();
    });
    // Returns once the queued click has closed the dialog.
    QTEST(dialog->exec(), "result");
}

void TestModifyChart::opensFitted()
{
    auto dialog = Open();
    Ui_ModifyChartDialog* ui = dialog->GetForm();
    // The view's fitting zoom may lie outside the slider's range of 5 to 200, so the expected
    // value is bounded in the same way.
    const int fit = qBound(ui->sliderZoom->minimum(), ui->graphicsView->GetFitZoom(), ui->sliderZoom->maximum());
    QCOMPARE(ui->sliderZoom->value(), fit);
    // The last menu entry stands for the fit; its check mark tells whether that mode is active.
    QVERIFY(ui->pushZoomSetting->menu()->actions().last()->isChecked());
    QCOMPARE(ui->pushZoomSetting->text(), QStringLiteral("%1%").arg(fit));
    // The canvas has the focus at the start, not a button or the tree.
    QCOMPARE(QApplication::focusWidget(), ui->graphicsView);
    // The zoom buttons move the slider by one step and leave the fit.
    ui->pushZoomIn->click();
    QCOMPARE(ui->sliderZoom->value(), fit + 1);
    QVERIFY(!ui->pushZoomSetting->menu()->actions().last()->isChecked());
    ui->pushZoomOut->click();
    ui->pushZoomOut->click();
    // One step up and two down end one below the fit.
    QCOMPARE(ui->sliderZoom->value(), fit - 1);
    QCOMPARE(ui->pushZoomSetting->text(), QStringLiteral("%1%").arg(fit - 1));
    // A menu entry sets the slider and stays checked.
    QAction* half = ui->pushZoomSetting->menu()->actions().at(4);
    // Makes sure that the position still belongs to this entry before it is triggered.
    QCOMPARE(half->text(), QStringLiteral("50%"));
    half->trigger();
    QCOMPARE(ui->sliderZoom->value(), 50);
    QVERIFY(half->isChecked());
}

// Supplies a main() with a QApplication, which the widgets need. The moc file is included below
// because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(TestModifyChart)
#include "tst_modifychart.moc"
