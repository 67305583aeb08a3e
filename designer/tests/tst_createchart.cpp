// The chart designer driven as a user drives it: tree editors, table cells,
// the clipboard and the buttons, on a model with a fresh store.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTreeWidget>
#include <QtTest>
#include <QMouseEvent>
#include <QGraphicsView>

#include <memory>

#include "CanvasMouse.h"
#include "CLanguage.h"
#include "CModel.h"
#include "CVCCreateChart.h"
#include "CVCEditChartGraphicsView.h"
#include "CVCChartGraphicsPatch.h"
#include "CVCEditChartGraphicsPatch.h"
#include "CVCGraphicsPatch.h"
#include "MessageTables.h"
#include "ModalWatcher.h"
#include "common/RecordHelpers.h"
#include "common/Units.h"
#include "ui_CreateChartDialog.h"

using Designer = CVCCreateChart;

namespace {

// Tree keys of the items the tests type into (column 0, user role).
enum Key { KeyBarcode = 51, KeyPageSize = 52, KeyX = 55, KeyY = 56, KeyRows = 57, KeyColumns = 58,
           KeyPatchWidth = 59, KeyPatchHeight = 60, KeyGapWidth = 61, KeyGapHeight = 62 };

// A stored chart of `pages` A4 pages, each with one area of rows x columns
// at (2000, 3000) and IDs counted on from `firstID`.
tChartDefinitionDataSheets MakeChart(const QString& name, int pages, int rows, int columns, int firstID = 1,
                                     int colorSpace = ColorSpaceRGB)
{
    tChartDefinitionDataSheets chart;
    ClearChart(chart);
    chart.ChartName = name;
    chart.SheetCount = pages;
    chart.MeasurementDiameter = 1;
    chart.Recog = 4;
    chart.Sheets = new tChartDefinitionData[pages]();
    int id = firstID;
    for (int p = 0; p < pages; ++p) {
        tChartDefinitionData& sheet = chart.Sheets[p];
        sheet.Width = 21000;
        sheet.Height = 29700;
        sheet.AreaCount = 1;
        sheet.AreaLayout[0] = { rows, columns, rows * columns };
        sheet.AreaCoordinate[0] = { 2000, 3000, 600, 600, 700, 700 };
        sheet.PatchCount = rows * columns;
        sheet.PatchColors = new tChartDefinitionData::PatchColor[rows * columns]();
        for (int i = 0; i < rows * columns; ++i) {
            auto& patch = sheet.PatchColors[i];
            patch.ID = id++;
            patch.Row = i / columns;
            patch.Column = i % columns;
            patch.ColorSpace = colorSpace;
            patch.ColorValue[0] = float(10 * i);
        }
        chart.ChartPatchCount += sheet.PatchCount;
    }
    return chart;
}

QList<int> IDs(const Designer::tChartData::tPatchArea& area)
{
    QList<int> ids;
    for (const auto& patch : area.Patch)
        ids << patch.ID;
    return ids;
}

} // namespace

class TestCreateChart : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void formAsBuilt();
    void newChartOpensWithOneEmptyPage();
    void pagesUpToTheLimit();
    void newPageIsSizedLikePageZero();
    void deletingPageZeroShowsTheNextPage();
    void areasUpToTheLimitAndFreedSlotsReused();
    void deletingAnAreaSelectsItsNeighbour();
    void qrZonePushesANewAreaDown();
    void idsWrapAfter9999();
    void lengthsTyped_data();
    void lengthsTyped();
    void sizeAndStepPullEachOther_data();
    void sizeAndStepPullEachOther();
    void rowsAndColumnsRefitThePatchList();
    void unchangedEditKeepsTheUndoHistory();
    void underscoreNameRefusesTheQrCodeOnce();
    void storedQrCodeWithUnderscoreIsRemovedWhole();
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
    void qrRange_data();
    void qrRange();
    void saveAsStoresTheChart();
    void failedSaveKeepsTheWork();
    void saveAsReachingTheLimitSaysSo();
    void loadRefusesWhatItCannotHold_data();
    void loadRefusesWhatItCannotHold();
    void loadFillsMissingPositions();
    void imagesOfUnknownPagesAreSkipped();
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
    std::unique_ptr<Designer> Open(Designer::SaveMode mode = Designer::SaveModeNew,
                                   const tChartDefinitionDataSheets* chart = nullptr, bool measured = false);
    QTreeWidgetItem* Item(Designer& dialog, int slot, int key) const;
    QWidget* Editor(Designer& dialog, QTreeWidgetItem* item) const;
    void TypeLength(Designer& dialog, int slot, int key, const QString& text);
    void TypeCount(Designer& dialog, int slot, int key, int value);
    void Choose(Designer& dialog, int key, const QString& text);
    void TypeCells(Designer& dialog, int row, int column, const QStringList& texts);
    void AddArea(Designer& dialog);
    // The editing canvas at zoom 100 %, so that viewport pixels are scene units.
    CVCEditChartGraphicsView* Canvas(Designer& dialog);

    CLanguage* m_language = nullptr;
    QStringList m_arguments;
    CModel* m_model = nullptr;
    ModalWatcher* m_watcher = nullptr;
    QList<int> m_errors;
};

void TestCreateChart::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("Mervik"));
    QCoreApplication::setOrganizationName(QStringLiteral("QELVARIN"));
    SetTranslate();
    SetTranslateError();
}

void TestCreateChart::init()
{
    m_language = new CLanguage();
    m_model = new CModel(m_language, &m_arguments);
    QCOMPARE(m_model->Initialize(), 0);
    // Settings outlive a test in the store; each test starts from mm and RGB.
    m_model->GetSetting().Unit = 0;
    m_model->GetSetting().ColorSystem = ColorSpaceRGB;
    // The main window's part of the error hand-shake: record and acknowledge.
    m_errors.clear();
    connect(m_model, &CModel::ErrorMessage, this, [this](int code) {
        m_errors << code;
        m_model->ErrorMessagePushOK();
    });
    m_watcher = new ModalWatcher();
}

void TestCreateChart::cleanup()
{
    delete m_watcher;
    m_watcher = nullptr;
    m_model->Finalize();
    delete m_model;
    m_model = nullptr;
    delete m_language;
    m_language = nullptr;
}

std::unique_ptr<Designer> TestCreateChart::Open(Designer::SaveMode mode, const tChartDefinitionDataSheets* chart,
                                                bool measured)
{
    auto dialog = std::make_unique<Designer>(m_model, mode, nullptr);
    dialog->SetIsMeasure(measured);
    if (chart && !dialog->SetChartDefinitionData(*chart))
        return nullptr;
    dialog->Prepare();
    dialog->show();
    return dialog;
}

QTreeWidgetItem* TestCreateChart::Item(Designer& dialog, int slot, int key) const
{
    QTreeWidget* tree = dialog.GetForm()->treeLayout;
    QTreeWidgetItem* top = slot < 0 ? tree->topLevelItem(0) : dialog.AreaItem(slot);
    QList<QTreeWidgetItem*> pending { top };
    while (!pending.isEmpty()) {
        QTreeWidgetItem* item = pending.takeFirst();
        if (item->data(0, Qt::UserRole).toInt() == key && item != top)
            return item;
        for (int c = 0; c < item->childCount(); ++c)
            pending << item->child(c);
    }
    return nullptr;
}

QWidget* TestCreateChart::Editor(Designer& dialog, QTreeWidgetItem* item) const
{
    dialog.GetForm()->treeLayout->setCurrentItem(item);
    return dialog.GetForm()->treeLayout->itemWidget(item, 1);
}

void TestCreateChart::TypeLength(Designer& dialog, int slot, int key, const QString& text)
{
    auto* spin = qobject_cast<QDoubleSpinBox*>(Editor(dialog, Item(dialog, slot, key)));
    QVERIFY(spin);
    QLineEdit* line = spin->findChild<QLineEdit*>();
    line->selectAll();
    QTest::keyClicks(line, text + QLatin1Char(' ') + GetUnitName(dialog.GetUnit()));
    QTest::keyClick(spin, Qt::Key_Return);
}

void TestCreateChart::TypeCount(Designer& dialog, int slot, int key, int value)
{
    auto* spin = qobject_cast<QSpinBox*>(Editor(dialog, Item(dialog, slot, key)));
    QVERIFY(spin);
    QLineEdit* line = spin->findChild<QLineEdit*>();
    line->selectAll();
    QTest::keyClicks(line, QString::number(value));
    QTest::keyClick(spin, Qt::Key_Return);
}

void TestCreateChart::Choose(Designer& dialog, int key, const QString& text)
{
    auto* combo = qobject_cast<QComboBox*>(Editor(dialog, Item(dialog, -1, key)));
    QVERIFY(combo);
    const int index = combo->findText(text);
    QVERIFY(index >= 0);
    combo->setCurrentIndex(index);
}

// Types into the table from (row, column) on, each text followed by Return,
// which moves to the next cell and opens its editor.
void TestCreateChart::TypeCells(Designer& dialog, int row, int column, const QStringList& texts)
{
    QTableWidget* table = dialog.GetForm()->tablePatch;
    table->setCurrentCell(row, column);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualItemRect(table->item(row, column)).center());
    for (const QString& text : texts) {
        auto* editor = qobject_cast<QAbstractSpinBox*>(table->cellWidget(table->currentRow(), table->currentColumn()));
        QVERIFY2(editor, qPrintable(QStringLiteral("no editor at %1,%2").arg(table->currentRow()).arg(table->currentColumn())));
        QLineEdit* line = editor->findChild<QLineEdit*>();
        line->selectAll();
        QTest::keyClicks(line, text);
        QTest::keyClick(editor, Qt::Key_Return);
    }
}

void TestCreateChart::AddArea(Designer& dialog)
{
    QVERIFY(dialog.GetForm()->pushAddLayoutPatchArea->isEnabled());
    QTest::mouseClick(dialog.GetForm()->pushAddLayoutPatchArea, Qt::LeftButton);
}

// --- form --------------------------------------------------------------------

void TestCreateChart::formAsBuilt()
{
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
        const QImage normal = icon.pixmap(QSize(32, 32), QIcon::Normal).toImage();
        const QImage disabled = icon.pixmap(QSize(32, 32), QIcon::Disabled).toImage();
        QVERIFY2(!normal.isNull() && !disabled.isNull(), qPrintable(button->objectName()));
        QVERIFY2(normal != disabled, qPrintable(button->objectName()));
    }
    // Save mode 0 offers both save buttons.
    QVERIFY(!ui->pushSave->isHidden());
    QVERIFY(!ui->okButton->isHidden());
}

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
    QVERIFY(ui->pushSave->isHidden());
    QCOMPARE(ui->pushOriginalPage->text(), QStringLiteral("1 / 1"));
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
    QCOMPARE(dialog->GetPages(Designer::ListOriginal).size(), 1);
}

void TestCreateChart::newPageIsSizedLikePageZero()
{
    auto dialog = Open();
    Ui_CreateChartDialog* ui = dialog->GetForm();
    Choose(*dialog, KeyPageSize, m_model->GetPageSizeName(8));
    TypeLength(*dialog, -1, 53, QStringLiteral("250.00"));
    QCOMPARE(dialog->GetPages(Designer::ListOriginal)[0].Width, 25000);
    ui->pushAddLayoutPage->click();
    // Page 1 now shown gets another size; the next page still follows page 0.
    Choose(*dialog, KeyPageSize, m_model->GetPageSizeName(1));
    ui->pushAddLayoutPage->click();
    const auto& pages = dialog->GetPages(Designer::ListOriginal);
    QCOMPARE(pages.size(), 3);
    QCOMPARE(pages[2].Width, 25000);
    QCOMPARE(pages[2].PageSize, 8);
    QCOMPARE(pages[1].Width, m_model->GetPageSizeWidthMin(1));
}

void TestCreateChart::deletingPageZeroShowsTheNextPage()
{
    tChartDefinitionDataSheets chart = MakeChart(QStringLiteral("Three"), 3, 1, 1);
    chart.Sheets[1].AreaCoordinate[0].LeftTopX = 5000;
    auto dialog = Open(Designer::SaveModeModify, &chart);
    FreeChart(chart);
    Ui_CreateChartDialog* ui = dialog->GetForm();
    QCOMPARE(dialog->GetCurrentPage(), 0);
    ui->pushDeleteLayoutPage->click();
    QCOMPARE(ui->pushOriginalPage->text(), QStringLiteral("1 / 2"));
    QCOMPARE(dialog->GetPages(Designer::ListOriginal)[0].PatchArea[0].LeftTopX, 5000);
}

void TestCreateChart::areasUpToTheLimitAndFreedSlotsReused()
{
    auto dialog = Open();
    Ui_CreateChartDialog* ui = dialog->GetForm();
    for (int i = 0; i < Designer::AreaSlots; ++i)
        AddArea(*dialog);
    QVERIFY(!ui->pushAddLayoutPatchArea->isEnabled());
    dialog->AddChartDataPatchArea();
    QCOMPARE(dialog->GetPages(Designer::ListOriginal)[0].AreaCount, Designer::AreaSlots);
    // Free slot 7, then add: slot 7 is used again before any other.
    ui->treeLayout->setCurrentItem(dialog->AreaItem(7));
    ui->pushDeleteLayoutPatchArea->click();
    QCOMPARE(dialog->GetPages(Designer::ListOriginal)[0].PatchArea[7].PatchCount, 0);
    QVERIFY(dialog->AreaItem(7)->isHidden());
    AddArea(*dialog);
    QCOMPARE(dialog->GetSelectedSlot(), 7);
    QCOMPARE(dialog->GetPages(Designer::ListOriginal)[0].PatchArea[7].PatchCount, 1);
    QVERIFY(!dialog->AreaItem(7)->isHidden());
}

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
    QCOMPARE(dialog->GetSelectedSlot(), -1);
    QVERIFY(!ui->pushDeleteLayoutPatchArea->isEnabled());
    QCOMPARE(ui->tablePatch->rowCount(), 0);
}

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
    const int zoneBottom = qr.LeftTopY + qr.Height + 2 * frame - 1;
    QCOMPARE(page.PatchArea[1].LeftTopY, zoneBottom + 10);
    QVERIFY(dialog->IsOverlapBarcode());  // the first area still lies under the code
}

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
    QTest::newRow("inch size minimum exact") << 1 << int(KeyPatchWidth) << "0.236" << 600;
    QTest::newRow("inch size maximum exact") << 1 << int(KeyPatchHeight) << "1.181" << 3000;
    QTest::newRow("inch step maximum exact") << 1 << int(KeyGapWidth) << "1.260" << 3200;
    QTest::newRow("inch size inside") << 1 << int(KeyPatchWidth) << "0.500" << 1270;
}

void TestCreateChart::lengthsTyped()
{
    QFETCH(int, unit);
    QFETCH(int, key);
    QFETCH(QString, typed);
    QFETCH(int, stored);
    m_model->GetSetting().Unit = unit;
    auto dialog = Open();
    AddArea(*dialog);
    TypeLength(*dialog, 0, key, typed);
    const auto& area = dialog->GetPages(Designer::ListOriginal)[0].PatchArea[0];
    const int value = key == KeyX ? area.LeftTopX
        : key == KeyY             ? area.LeftTopY
        : key == KeyPatchWidth    ? area.PatchWidth
        : key == KeyPatchHeight   ? area.PatchHeight
                                  : area.PatchWidthGap;
    QCOMPARE(value, stored);
    QCOMPARE(Item(*dialog, 0, key)->text(1), typed + QLatin1Char(' ') + GetUnitName(unit));
}

void TestCreateChart::sizeAndStepPullEachOther_data()
{
    QTest::addColumn<bool>("width");
    QTest::newRow("width") << true;
    QTest::newRow("height") << false;
}

void TestCreateChart::sizeAndStepPullEachOther()
{
    QFETCH(bool, width);
    auto dialog = Open();
    AddArea(*dialog);
    const int sizeKey = width ? KeyPatchWidth : KeyPatchHeight;
    const int stepKey = width ? KeyGapWidth : KeyGapHeight;
    auto get = [&](bool size) {
        const auto& area = dialog->GetPages(Designer::ListOriginal)[0].PatchArea[0];
        return size ? (width ? area.PatchWidth : area.PatchHeight) : (width ? area.PatchWidthGap : area.PatchHeightGap);
    };
    TypeLength(*dialog, 0, stepKey, QStringLiteral("10.00"));
    QCOMPARE(get(false), 1000);
    QCOMPARE(get(true), 600);
    TypeLength(*dialog, 0, sizeKey, QStringLiteral("12.00"));
    QCOMPARE(get(true), 1200);
    QCOMPARE(get(false), 1200);
    QCOMPARE(Item(*dialog, 0, stepKey)->text(1), QStringLiteral("12.00 mm"));
    TypeLength(*dialog, 0, stepKey, QStringLiteral("8.00"));
    QCOMPARE(get(false), 800);
    QCOMPARE(get(true), 800);
    QCOMPARE(Item(*dialog, 0, sizeKey)->text(1), QStringLiteral("8.00 mm"));
}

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
    QCOMPARE(IDs(area), (QList<int>{ 1, 2, 3, 4 }));
    QCOMPARE(area.PatchCount, 4);
    QCOMPARE(Item(*dialog, 0, -1) != nullptr, true);
    QCOMPARE(dialog->AreaItem(0)->child(1)->child(2)->text(1), QStringLiteral("4"));
    QCOMPARE(ui->tablePatch->rowCount(), 4);
    QCOMPARE(dialog->GetUndoStack()->count(), 0);

    TypeCount(*dialog, 0, KeyRows, 4);
    const auto& grown = dialog->GetPages(Designer::ListOriginal)[0].PatchArea[0];
    QCOMPARE(IDs(grown), (QList<int>{ 1, 2, 3, 4, 7, 8, 9, 10 }));
    QCOMPARE(grown.Patch[7].Color[0], m_model->GetColorSpaceInit(ColorSpaceRGB));
    QCOMPARE(ui->tablePatch->item(7, 0)->text(), QStringLiteral("10"));
}

void TestCreateChart::unchangedEditKeepsTheUndoHistory()
{
    auto dialog = Open();
    AddArea(*dialog);
    TypeCells(*dialog, 0, 2, { QStringLiteral("40") });
    QCOMPARE(dialog->GetUndoStack()->count(), 1);
    const QString shown = Item(*dialog, 0, KeyX)->text(1);
    auto* spin = qobject_cast<QDoubleSpinBox*>(Editor(*dialog, Item(*dialog, 0, KeyX)));
    QVERIFY(spin);
    emit spin->editingFinished();  // tabbing through without a change
    auto* rows = qobject_cast<QSpinBox*>(Editor(*dialog, Item(*dialog, 0, KeyRows)));
    QVERIFY(rows);
    emit rows->editingFinished();
    QCOMPARE(dialog->GetUndoStack()->count(), 1);
    QCOMPARE(Item(*dialog, 0, KeyX)->text(1), shown);
    QCOMPARE(dialog->GetPages(Designer::ListOriginal)[0].PatchArea[0].PatchCount, 1);
}

void TestCreateChart::underscoreNameRefusesTheQrCodeOnce()
{
    tChartDefinitionDataSheets chart = MakeChart(QStringLiteral("Proof_A"), 1, 1, 1);
    auto dialog = Open(Designer::SaveModeModify, &chart);
    FreeChart(chart);
    Choose(*dialog, KeyBarcode, QStringLiteral("Exist"));
    QCOMPARE(m_errors, QList<int>{ 60 });
    QCOMPARE(dialog->GetChartHeader().Barcode, 0);
    auto* combo = qobject_cast<QComboBox*>(dialog->GetForm()->treeLayout->itemWidget(Item(*dialog, -1, KeyBarcode), 1));
    QCOMPARE(combo->currentText(), QStringLiteral("None"));
    QCOMPARE(Item(*dialog, -1, KeyBarcode)->text(1), QStringLiteral("None"));
    QCOMPARE(dialog->GetPages(Designer::ListOriginal)[0].BarcodeCoordinate.Width, 0);
}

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
    QVERIFY(m_errors.isEmpty());
    QCOMPARE(dialog->GetChartHeader().Barcode, 0);
    QCOMPARE(Item(*dialog, -1, KeyBarcode)->text(1), QStringLiteral("None"));
    for (const auto& page : dialog->GetPages(Designer::ListOriginal))
        QCOMPARE(page.BarcodeCoordinate.Width, 0);
}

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
    QVERIFY(pages[0].PatchArea[0].Patch[0].Duplicated);
    QVERIFY(pages[1].PatchArea[0].Patch[0].Duplicated);
    QVERIFY(!pages[1].PatchArea[0].Patch[1].Duplicated);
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
    QTest::newRow("three CR LF lines") << 1 << 0 << "11\t1\t2\t3\r\n12\t4\t5\t6\r\n13\t7\t8\t9\r\n"
                                       << QList<int>{ 11, 12, 13, 4 } << 1.0f << false << 2 << 1;
    QTest::newRow("too few cells") << 1 << 0 << "11\t1\t2\n" << untouched << 0.0f << true << 0 << 0;
    QTest::newRow("bad row after a good one") << 1 << 1 << "21\t1\t2\t3\n22\t1\t2\n23\t1\t2\t3\n"
                                              << QList<int>{ 1, 21, 3, 4 } << 1.0f << true << 1 << 1;
    QTest::newRow("256 refused for RGB") << 1 << 0 << "11\t256\t0\t0" << untouched << 0.0f << true << 0 << 0;
    QTest::newRow("255 accepted for RGB") << 1 << 0 << "11\t255\t0\t0" << QList<int>{ 11, 2, 3, 4 } << 255.0f
                                          << false << 0 << 1;
    QTest::newRow("100.5 refused for CMYK") << 2 << 0 << "11\t100.5\t0\t0\t0" << untouched << 0.0f << true << 0 << 0;
    QTest::newRow("100 accepted for CMYK") << 2 << 0 << "11\t100\t0\t0\t0" << QList<int>{ 11, 2, 3, 4 } << 100.0f
                                           << false << 0 << 1;
    QTest::newRow("ID out of range") << 1 << 0 << "10000\t1\t1\t1" << untouched << 0.0f << true << 0 << 0;
    QTest::newRow("more lines than rows") << 1 << 2 << "31\t1\t1\t1\n32\t1\t1\t1\n33\t1\t1\t1\n34\t1\t1\t1"
                                          << QList<int>{ 1, 2, 31, 32 } << 1.0f << false << 3 << 1;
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
    ui->tablePatch->setCurrentCell(startRow, 0);
    QApplication::clipboard()->setText(clipboard);
    QTest::keyClick(dialog.get(), Qt::Key_V, Qt::ControlModifier);
    const auto& area = dialog->GetPages(Designer::ListOriginal)[0].PatchArea[0];
    QCOMPARE(IDs(area), ids);
    if (ids != IDs(area))
        return;
    if (undoSteps > 0)
        QCOMPARE(area.Patch[startRow].Color[0], firstValue);
    QCOMPARE(m_watcher->boxes.contains(QStringLiteral("Pasted Data is the error.")), warned);
    QCOMPARE(ui->tablePatch->currentRow(), selectedRow);
    QCOMPARE(dialog->GetUndoStack()->count(), undoSteps);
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

void TestCreateChart::undoAndRedo()
{
    QFETCH(bool, byKey);
    QFETCH(bool, paste);
    tChartDefinitionDataSheets chart = MakeChart(QStringLiteral("Undo"), 1, 2, 3);
    auto dialog = Open(Designer::SaveModeModify, &chart);
    FreeChart(chart);
    Ui_CreateChartDialog* ui = dialog->GetForm();
    ui->treeLayout->setCurrentItem(dialog->AreaItem(0));
    const auto& area = dialog->GetPages(Designer::ListOriginal)[0].PatchArea[0];
    const QList<int> before = IDs(area);
    QList<int> after;
    if (paste) {
        ui->tablePatch->setCurrentCell(0, 0);
        QApplication::clipboard()->setText(
            QStringLiteral("41\t1\t1\t1\n42\t2\t2\t2\n43\t3\t3\t3\n44\t4\t4\t4\n45\t5\t5\t5\n"));
        QTest::keyClick(dialog.get(), Qt::Key_V, Qt::ControlModifier);
        after = { 41, 42, 43, 44, 45, 6 };
    } else {
        TypeCells(*dialog, 1, 0, { QStringLiteral("1") });  // a duplicate: the message shows
        after = { 1, 1, 3, 4, 5, 6 };
        QVERIFY(!ui->labelMessage->isHidden());
    }
    QCOMPARE(IDs(area), after);
    QCOMPARE(dialog->GetUndoStack()->count(), 1);
    QVERIFY(ui->pushOriginalUndo->isEnabled());

    auto undo = [&] { byKey ? QTest::keyClick(dialog.get(), Qt::Key_Z, Qt::ControlModifier) : ui->pushOriginalUndo->click(); };
    auto redo = [&] {
        byKey ? QTest::keyClick(dialog.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier)
              : ui->pushOriginalRedo->click();
    };
    undo();
    QCOMPARE(IDs(area), before);
    QVERIFY(ui->labelMessage->isHidden());
    QCOMPARE(ui->tablePatch->item(1, 0)->text(), QString::number(before[1]));
    QVERIFY(!ui->pushOriginalUndo->isEnabled());
    QVERIFY(ui->pushOriginalRedo->isEnabled());
    undo();  // nothing left: nothing happens
    QCOMPARE(IDs(area), before);
    redo();
    QCOMPARE(IDs(area), after);
    QCOMPARE(ui->labelMessage->isHidden(), paste);
}

void TestCreateChart::automaticIDs_data()
{
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<QList<int>>("ids");
    QTest::newRow("row by row") << false << QList<int>{ 1, 2, 3, 4, 5, 6 };
    QTest::newRow("column by column") << true << QList<int>{ 1, 3, 5, 2, 4, 6 };
}

void TestCreateChart::automaticIDs()
{
    QFETCH(bool, vertical);
    QFETCH(QList<int>, ids);
    tChartDefinitionDataSheets chart = MakeChart(QStringLiteral("Auto"), 1, 2, 3, 70);
    auto dialog = Open(Designer::SaveModeModify, &chart);
    FreeChart(chart);
    Ui_CreateChartDialog* ui = dialog->GetForm();
    ui->treeLayout->setCurrentItem(dialog->AreaItem(0));
    TypeCells(*dialog, 0, 1, { QStringLiteral("9") });
    QCOMPARE(dialog->GetUndoStack()->count(), 1);
    m_watcher->answer = QMessageBox::No;
    (vertical ? ui->pushOriginalLengthID : ui->pushOriginalID)->click();
    QCOMPARE(IDs(dialog->GetPages(Designer::ListOriginal)[0].PatchArea[0]).first(), 70);
    m_watcher->answer = QMessageBox::Yes;
    (vertical ? ui->pushOriginalLengthID : ui->pushOriginalID)->click();
    QVERIFY(m_watcher->boxes.contains(QStringLiteral("Do you want to assign ID automatically?")));
    QCOMPARE(IDs(dialog->GetPages(Designer::ListOriginal)[0].PatchArea[0]), ids);
    QCOMPARE(ui->tablePatch->item(1, 0)->text(), QString::number(ids[1]));
    QCOMPARE(dialog->GetUndoStack()->count(), 0);
    QCOMPARE(dialog->GetNextID(), 7);
}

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

void TestCreateChart::measuredChartKeepsItsGeometryForSave()
{
    tChartDefinitionDataSheets chart = MakeChart(QStringLiteral("Measured"), 1, 2, 2);
    auto dialog = Open(Designer::SaveModeModify, &chart, true);
    FreeChart(chart);
    Ui_CreateChartDialog* ui = dialog->GetForm();
    ui->treeLayout->setCurrentItem(dialog->AreaItem(0));
    TypeCells(*dialog, 0, 0, { QStringLiteral("50"), QStringLiteral("128") });
    QCOMPARE(dialog->GetPages(Designer::ListOriginal)[0].PatchArea[0].Patch[0].ID, 50);
    QCOMPARE(dialog->GetPages(Designer::ListOriginal)[0].PatchArea[0].Patch[0].Color[0], 128.0f);
    QCOMPARE(ui->tablePatch->currentColumn(), 2);  // Return moved on and opened the next editor
    QVERIFY(ui->tablePatch->cellWidget(0, 2));
    QVERIFY(ui->pushSave->isEnabled());
    TypeLength(*dialog, 0, KeyX, QStringLiteral("25.00"));
    QVERIFY(!ui->pushSave->isEnabled());
    QVERIFY(ui->okButton->isEnabled());
    TypeLength(*dialog, 0, KeyX, QStringLiteral("20.00"));  // back by hand
    QVERIFY(ui->pushSave->isEnabled());
    AddArea(*dialog);
    QVERIFY(!ui->pushSave->isEnabled());
}

void TestCreateChart::closeQuestion_data()
{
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
    auto dialog = Open(Designer::SaveMode(mode), mode == 2 ? nullptr : &chart);
    FreeChart(chart);
    if (mode == 2 && withArea)
        AddArea(*dialog);
    m_watcher->answer = QMessageBox::StandardButton(answer);
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    QCOMPARE(m_watcher->boxes.contains(QStringLiteral("Do want to save chart definition data?")), asked);
    QCOMPARE(dialog->isVisible(), open);
    QCOMPARE(m_model->GetDesignationChart().size(), before + stored);
}

void TestCreateChart::qrRange_data()
{
    QTest::addColumn<int>("beyond");
    QTest::addColumn<bool>("inside");
    QTest::newRow("exactly at the limit") << 0 << true;
    QTest::newRow("0.01 mm beyond") << 1 << false;
}

void TestCreateChart::qrRange()
{
    QFETCH(int, beyond);
    QFETCH(bool, inside);
    tChartDefinitionDataSheets chart = MakeChart(QStringLiteral("Range"), 1, 1, 1);
    chart.Barcode = 1;
    const int side = 1500;
    chart.Sheets[0].BarcodeCoordinate = { chart.Sheets[0].Width - 400 - side + beyond, 0, side, side };
    auto dialog = Open(Designer::SaveModeModify, &chart);
    FreeChart(chart);
    QCOMPARE(dialog->IsRangeBarcode(), inside);
    // Saving asks about a code out of range; No keeps the dialog and the store as they are.
    m_watcher->answer = QMessageBox::No;
    dialog->GetForm()->okButton->click();
    QCOMPARE(m_watcher->boxes.contains(
                 QStringLiteral("QR Code exists out of a print range.\nDo want to save chart definition data?")),
             !inside);
}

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
    const tChartDesigData record = m_model->GetDesignationChart().last();
    tChartDefinitionDataSheets stored;
    ClearChart(stored);
    QCOMPARE(m_model->ReadDesignationChart(stored, record.FileID), 0);
    QCOMPARE(stored.UNIT, 0u);
    QCOMPARE(stored.SheetCount, 1u);
    QCOMPARE(stored.Sheets[0].AreaCount, 1u);
    QCOMPARE(stored.Sheets[0].AreaCoordinate[0].LeftTopX, 2540);
    QCOMPARE(stored.Sheets[0].PatchCount, 2u);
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
    dialog->GetForm()->pushSave->click();
    QCOMPARE(m_errors, QList<int>{ 2 });
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->GetPages(Designer::ListOriginal)[0].PatchArea[0].PatchCount, 2);
}

void TestCreateChart::saveAsReachingTheLimitSaysSo()
{
    // Fill the store to one below its limit of designation charts.
    tChartDefinitionDataSheets filler = MakeChart(QStringLiteral("Filler"), 1, 1, 1);
    while (m_model->GetDesignationChart().size() < 599)
        QCOMPARE(m_model->CreateDesignationChart(filler), 0);
    FreeChart(filler);
    QVERIFY(!m_model->IsMaxCountDesignationChart());
    auto dialog = Open();
    AddArea(*dialog);
    dialog->GetForm()->okButton->click();
    QVERIFY(!dialog->isVisible());
    QVERIFY(m_model->IsMaxCountDesignationChart());
    QCOMPARE(m_errors, QList<int>{ 53 });
}

void TestCreateChart::loadRefusesWhatItCannotHold_data()
{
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

void TestCreateChart::loadRefusesWhatItCannotHold()
{
    QFETCH(int, defect);
    tChartDefinitionDataSheets chart = MakeChart(QStringLiteral("Broken"), defect == 4 ? 101 : 1, 2, 2);
    tChartDefinitionData& sheet = chart.Sheets[0];
    switch (defect) {
    case 0: sheet.AreaCount = 51; break;
    case 1: sheet.AreaLayout[0].RowCount = 245; break;
    case 2: sheet.AreaLayout[0].ColumnCount = 54; break;
    case 3: sheet.Width = m_model->GetPageSizeWidthMax(8) + 1; break;
    case 5: delete[] sheet.PatchColors; sheet.PatchColors = nullptr; break;
    case 6: sheet.AreaCoordinate[0].LeftTopX = -1; break;
    case 7: sheet.AreaCoordinate[0].PatchHeightGap = m_model->GetPageSizeHeightMax(8) + 1; break;
    case 8: sheet.AreaCoordinate[0].PatchHeight = 0; break;
    default: break;
    }
    Designer dialog(m_model, Designer::SaveModeModify, nullptr);
    QVERIFY(!dialog.SetChartDefinitionData(chart));
    FreeChart(chart);
    QVERIFY(dialog.GetPages(Designer::ListOriginal).isEmpty());
    QCOMPARE(dialog.GetChartHeader().ChartName, QString());
}

void TestCreateChart::loadFillsMissingPositions()
{
    // An imported 2 x 3 area whose last row holds one patch only.
    tChartDefinitionDataSheets chart = MakeChart(QStringLiteral("Short"), 1, 2, 3, 20);
    chart.Sheets[0].PatchCount = 4;
    chart.Sheets[0].AreaLayout[0].PatchCount = 4;
    auto dialog = Open(Designer::SaveModeModify, &chart);
    FreeChart(chart);
    const auto& area = dialog->GetPages(Designer::ListOriginal)[0].PatchArea[0];
    QCOMPARE(area.PatchCount, 6);
    QCOMPARE(IDs(area), (QList<int>{ 20, 21, 22, 23, 24, 25 }));
    QCOMPARE(area.Patch[5].Color[0], m_model->GetColorSpaceInit(ColorSpaceRGB));
    QCOMPARE(area.Patch[3].Color[0], 30.0f);
    QCOMPARE(dialog->GetNextID(), 26);
    QVERIFY(dialog->GetForm()->labelMessage->isHidden());
}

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
    const int pages[3] = { 2, 0, 7 };
    for (int s = 0; s < 3; ++s) {
        measure.Sheets[s].Page = pages[s];
        measure.Sheets[s].ImageWidth = 4;
        measure.Sheets[s].ImageHeight = 2;
        measure.Sheets[s].BitPerPixel = 8;
        measure.Sheets[s].ImageData = new unsigned char[8]();
        measure.Sheets[s].ImageData[0] = static_cast<unsigned char>(s + 1);
    }
    dialog.SetImageData(measure);
    FreeMeasure(measure);
    const auto& list = dialog.GetPages(Designer::ListOriginal);
    QVERIFY(list[0].Image.isEmpty());
    QCOMPARE(list[1].Image.size(), 8);
    QCOMPARE(int(list[1].Image[0]), 1);
    QCOMPARE(list[1].ImageWidth, 4);
}

void TestCreateChart::canvasDrawsTheAreasAtTheirPlace()
{
    tChartDefinitionDataSheets chart = MakeChart(QStringLiteral("Canvas"), 1, 2, 3);
    auto dialog = Open(Designer::SaveModeModify, &chart);
    FreeChart(chart);
    auto* view = qobject_cast<CVCEditChartGraphicsView*>(dialog->GetForm()->graphicsViewOriginal);
    QVERIFY(view);
    QGraphicsRectItem* frame = nullptr;
    int patches = 0;
    for (QGraphicsItem* item : view->scene()->items()) {
        if (item->data(Qt::UserRole).toInt() == 0 && item->data(Qt::UserRole).isValid())
            frame = qgraphicsitem_cast<QGraphicsRectItem*>(item);
        patches += dynamic_cast<CVCGraphicsPatch*>(item) != nullptr;
    }
    QCOMPARE(patches, 6);
    QVERIFY(frame);
    // Frame of the area: 2 x 3 patches of 6 mm at 7 mm steps from (20 mm, 30 mm).
    QCOMPARE(frame->rect(), QRectF(view->PixelX(2000), view->PixelY(3000), view->PixelX(2 * 700 + 600),
                                   view->PixelY(700 + 600)));
    // A patch picked on the canvas selects its table row; copy and paste of its colour.
    emit view->SetSelected(0, 1, 2);
    QCOMPARE(dialog->GetForm()->tablePatch->currentRow(), 5);
    QCOMPARE(dialog->GetSelectedSlot(), 0);
    dialog->GetForm()->pushOriginalCopy->click();
    QVERIFY(dialog->GetForm()->pushOriginalPaste->isEnabled());
    emit view->ClearSelected();
    emit view->SetSelected(0, 0, 0);
    dialog->GetForm()->pushOriginalPaste->click();
    const auto& area = dialog->GetPages(Designer::ListOriginal)[0].PatchArea[0];
    QCOMPARE(area.Patch[0].Color[0], area.Patch[5].Color[0]);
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
    return ConvertUnitDataFromPixel(0, pixels, dpi);
}
}  // namespace

CVCEditChartGraphicsView* TestCreateChart::Canvas(Designer& dialog)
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

void TestCreateChart::resizeLength_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("delta");
    QTest::addColumn<int>("newSize");
    QTest::addColumn<int>("newStep");
    QTest::newRow("grows") << 600 << 700 << 150 << 750 << 850;
    QTest::newRow("below 6 mm keeps the space") << 800 << 1000 << -500 << 600 << 800;
    QTest::newRow("above 30 mm") << 2500 << 2600 << 900 << 3000 << 3100;
    QTest::newRow("step over 32 mm shrinks the patch") << 2500 << 3000 << 400 << 2700 << 3200;
    QTest::newRow("nothing") << 1000 << 1200 << 0 << 1000 << 1200;
}

void TestCreateChart::resizeLength()
{
    QFETCH(int, size);
    QFETCH(int, step);
    QFETCH(int, delta);
    Designer::ResizeLength(size, step, delta);
    QTEST(size, "newSize");
    QTEST(step, "newStep");
}

void TestCreateChart::dragMovesTheArea_data()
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
    QTest::newRow("last patch") << 2 << 3 << -700 << 1200 << -1 << -1;
    QTest::newRow("left edge stops at 4 mm") << 1 << 1 << -5000 << 0 << 400 << 3000;
    QTest::newRow("top edge stops at 0") << 0 << 2 << 0 << -6000 << 2000 << 0;
    QTest::newRow("page's right edge is no limit") << 1 << 2 << 19500 << 0 << -1 << 3000;
}

void TestCreateChart::dragMovesTheArea()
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
    const QPointF from(view->PixelX(2000 + column * 700 + 300), view->PixelY(3000 + row * 700 + 300));
    const QPoint start = view->mapFromScene(from);
    const QPoint end = start + QPoint(qRound(view->PixelX(dx)), qRound(view->PixelY(dy)));
    Drag(view, from, view->mapToScene(end));
    QVERIFY(!live.isEmpty());
    QCOMPARE(moved.count(), 1);
    QCOMPARE(moved[0][0].toInt(), 0);
    const QSize reported = moved[0][1].toSize();
    const QPointF travelled = view->mapToScene(end) - view->mapToScene(start);
    QCOMPARE(reported, QSize(Reported(travelled.x(), view->GetDpiX()), Reported(travelled.y(), view->GetDpiY())));
    const auto& area = dialog->GetPages(Designer::ListOriginal)[0].PatchArea[0];
    QCOMPARE(area.LeftTopX, expectedX < 0 ? 2000 + reported.width() : expectedX);
    QCOMPARE(area.LeftTopY, expectedY < 0 ? 3000 + reported.height() : expectedY);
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
        if (item->data(Qt::UserRole).toInt(&isNumber) == 0 && isNumber) {
            found = true;
            QCOMPARE(item->sceneBoundingRect().topLeft().x(), view->PixelX(area.LeftTopX) - 0.5);
        }
    }
    QVERIFY(found);
    QCOMPARE(dialog->GetUndoStack()->count(), 0);  // gestures are not recorded
}

void TestCreateChart::dragResizesTheArea_data()
{
    // A drag of the handle by (dx, dy) in 0.01 mm on an area of 3 rows and
    // 4 columns of 6 mm patches at 7 mm steps.
    QTest::addColumn<int>("dx");
    QTest::addColumn<int>("dy");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("gapWidth");
    QTest::addColumn<int>("gapHeight");
    QTest::newRow("shrinks to 6 mm, space kept") << -2000 << -1500 << 600 << 600 << 700 << 700;
    QTest::newRow("grows to 30 mm, space kept") << 20000 << 15000 << 3000 << 3000 << 3100 << 3100;
}

void TestCreateChart::dragResizesTheArea()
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
    QCOMPARE(moved.count(), 0);
    const QSize growth = resized[0][1].toSize();
    QVERIFY(dx < 0 ? growth.width() < 0 : growth.width() > 0);
    const auto& area = dialog->GetPages(Designer::ListOriginal)[0].PatchArea[0];
    QTEST(area.PatchWidth, "width");
    QTEST(area.PatchHeight, "height");
    QTEST(area.PatchWidthGap, "gapWidth");
    QTEST(area.PatchHeightGap, "gapHeight");
    QCOMPARE(area.LeftTopX, 2000);
    QCOMPARE(area.LeftTopY, 3000);
    QCOMPARE(Item(*dialog, 0, KeyPatchWidth)->text(1), dialog->LengthText(area.PatchWidth));
    QCOMPARE(Item(*dialog, 0, KeyGapHeight)->text(1), dialog->LengthText(area.PatchHeightGap));

    // Less than one unit per column changes nothing.
    emit view->AreaResized(0, QSize(3, 2));  // 3 over 4 columns, 2 over 3 rows
    QTEST(area.PatchWidth, "width");
    QTEST(area.PatchHeight, "height");
}

void TestCreateChart::dragPreviewsTheArea()
{
    tChartDefinitionDataSheets chart = MakeChart(QStringLiteral("Preview"), 1, 2, 2);
    auto dialog = Open(Designer::SaveModeModify, &chart);
    FreeChart(chart);
    CVCEditChartGraphicsView* view = Canvas(*dialog);
    QVERIFY(view);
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
    QSignalSpy live(view, &CVCEditChartGraphicsView::AreaDragMoved);
    MoveMouse(viewport, start + QPoint(40, 30), Qt::LeftButton);
    QCOMPARE(live.count(), 1);
    const QSizeF shift = live[0][1].toSizeF();
    QVERIFY(shift.width() > 20 && shift.height() > 15);
    const QPointF home(view->PixelX(2000 + 700), view->PixelY(3000 + 700));  // the patch's place on the page
    QCOMPARE(lastPatch().topLeft(), home + QPointF(shift.width(), shift.height()));
    QCOMPARE(QGuiApplication::overrideCursor() ? QGuiApplication::overrideCursor()->shape() : Qt::ArrowCursor,
             Qt::SizeAllCursor);
    MoveMouse(viewport, start, Qt::LeftButton);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, start);
    QVERIFY(!QGuiApplication::overrideCursor());

    // Resize: the area's bottom-right corner follows the pointer.
    const QRectF settled = lastPatch();
    const QPointF handle = settled.bottomRight() - QPointF(view->PixelX(100), view->PixelY(100));
    const QPoint grab = view->mapFromScene(handle);
    MoveMouse(viewport, grab, Qt::NoButton);
    QTest::mousePress(viewport, Qt::LeftButton, {}, grab);
    const QRectF grabbed(home, QSizeF(view->PixelX(600), view->PixelY(600)));
    QSignalSpy growing(view, &CVCEditChartGraphicsView::AreaDragResized);
    MoveMouse(viewport, grab + QPoint(20, 10), Qt::LeftButton);
    QCOMPARE(growing.count(), 1);
    const QSizeF stretch = growing[0][1].toSizeF();
    QVERIFY(stretch.width() > 10 && stretch.height() > 5);
    const QRectF stretched = lastPatch();
    QCOMPARE(stretched.bottomRight(), grabbed.bottomRight() + QPointF(stretch.width(), stretch.height()));
    QCOMPARE(stretched.width(), grabbed.width() + stretch.width() / 2);  // half of it per column
#ifdef MERVIK_ARTIFACT_DIR
    QDir().mkpath(QStringLiteral(MERVIK_ARTIFACT_DIR));
    dialog->grab().save(QStringLiteral(MERVIK_ARTIFACT_DIR "/designer-resize-preview.png"));
#endif
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, grab);
}

void TestCreateChart::gesturesThatReportNothing_data()
{
    QTest::addColumn<int>("pressButton");
    QTest::addColumn<int>("heldButtons");
    QTest::addColumn<bool>("sameSpot");
    QTest::newRow("press and release at one point") << int(Qt::LeftButton) << int(Qt::NoButton) << true;
    QTest::newRow("right button") << int(Qt::RightButton) << int(Qt::RightButton) << false;
    QTest::newRow("left and right together") << int(Qt::LeftButton) << int(Qt::LeftButton | Qt::RightButton) << true;
}

void TestCreateChart::gesturesThatReportNothing()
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
    QSignalSpy moved(view, &CVCEditChartGraphicsView::AreaMoved);
    QSignalSpy resized(view, &CVCEditChartGraphicsView::AreaResized);
    QWidget* viewport = view->viewport();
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
    if (pressButton == Qt::LeftButton) {
        // The pressed patch is selected.
        int area = -1, row = -1, column = -1;
        QVERIFY(view->GetSelectPatch(area, row, column));
        QCOMPARE(QList<int>({ area, row, column }), QList<int>({ 0, 0, 1 }));
    }
}

void TestCreateChart::qrCodeTakenBeforeTheArea()
{
    auto dialog = Open();
    AddArea(*dialog);  // at the top left, under where the QR code goes
    Choose(*dialog, KeyBarcode, QStringLiteral("Exist"));
    QVERIFY(dialog->IsOverlapBarcode());
    CVCEditChartGraphicsView* view = Canvas(*dialog);
    QVERIFY(view);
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
    QCOMPARE(moved.count(), 0);
    const QSize offset = barcode[0][0].toSize();
    QCOMPARE(page.BarcodeCoordinate.LeftTopX, qr.LeftTopX + offset.width());
    QCOMPARE(page.BarcodeCoordinate.LeftTopY, qr.LeftTopY + offset.height());
    QCOMPARE(page.BarcodeCoordinate.Width, qr.Width);
    QCOMPARE(area.LeftTopX, m_model->GetLeftTopXMin());

    // Dragged far to the left and up it stops at the designer's edges.
    const QPointF qrCentre = view->mapToScene(start + QPoint(70, 90));
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, view->mapFromScene(qrCentre));
    MoveMouse(view->viewport(), QPoint(-20000, -20000), Qt::LeftButton);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, QPoint(-20000, -20000));
    QCOMPARE(barcode.count(), 2);
    QCOMPARE(page.BarcodeCoordinate.LeftTopX, m_model->GetLeftTopXMin());
    QCOMPARE(page.BarcodeCoordinate.LeftTopY, m_model->GetLeftTopYMin());
}

void TestCreateChart::handleCursorComesAndGoes()
{
    tChartDefinitionDataSheets chart = MakeChart(QStringLiteral("Hover"), 1, 2, 2);
    auto dialog = Open(Designer::SaveModeModify, &chart);
    FreeChart(chart);
    CVCEditChartGraphicsView* view = Canvas(*dialog);
    QVERIFY(view);
    QWidget* viewport = view->viewport();
    auto shape = [] { return QGuiApplication::overrideCursor() ? int(QGuiApplication::overrideCursor()->shape()) : -1; };
    const QPointF bottomRight(view->PixelX(2000 + 700 + 600), view->PixelY(3000 + 700 + 600));
    MoveMouse(viewport, view->mapFromScene(bottomRight - QPointF(view->PixelX(100), view->PixelY(100))), Qt::NoButton);
    QCOMPARE(shape(), int(Qt::SizeFDiagCursor));
    MoveMouse(viewport, view->mapFromScene(bottomRight - QPointF(view->PixelX(150), view->PixelY(150))), Qt::NoButton);
    QCOMPARE(shape(), int(Qt::SizeFDiagCursor));  // still one override cursor, not two
    MoveMouse(viewport, view->mapFromScene(bottomRight - QPointF(view->PixelX(400), view->PixelY(100))), Qt::NoButton);
    QCOMPARE(shape(), -1);
    MoveMouse(viewport, view->mapFromScene(bottomRight + QPointF(50, 50)), Qt::NoButton);
    QCOMPARE(shape(), -1);
}

void TestCreateChart::openEditorFollowsADrag()
{
    tChartDefinitionDataSheets chart = MakeChart(QStringLiteral("Editor"), 1, 2, 2);
    auto dialog = Open(Designer::SaveModeModify, &chart);
    FreeChart(chart);
    auto* spin = qobject_cast<QDoubleSpinBox*>(Editor(*dialog, Item(*dialog, 0, KeyX)));
    QVERIFY(spin);
    CVCEditChartGraphicsView* view = Canvas(*dialog);
    QVERIFY(view);
    const QPointF from(view->PixelX(2300), view->PixelY(3300));
    Drag(view, from, view->mapToScene(view->mapFromScene(from) + QPoint(100, 0)));
    const auto& area = dialog->GetPages(Designer::ListOriginal)[0].PatchArea[0];
    QVERIFY(area.LeftTopX > 2000);
    QCOMPARE(dialog->GetForm()->treeLayout->itemWidget(Item(*dialog, 0, KeyX), 1), spin);
    QCOMPARE(spin->value(), Item(*dialog, 0, KeyX)->text(1).section(QLatin1Char(' '), 0, 0).toDouble());
    QCOMPARE(spin->value(), area.LeftTopX / 100.0);
}

// --- whole-page transforms ----------------------------------------------------

void TestCreateChart::turns_data()
{
    // An A4 page with one 2 x 3 area at (20 mm, 30 mm), 6 mm patches at 7 mm
    // steps, and a 3 x 2 pixel scan.
    QTest::addColumn<bool>("exchange");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::newRow("clockwise turn") << false << 29700 - 3000 - 600 - 700 << 2000;
    QTest::newRow("row-column exchange") << true << 3000 << 2000;
}

void TestCreateChart::turns()
{
    QFETCH(bool, exchange);
    tChartDefinitionDataSheets chart = MakeChart(QStringLiteral("Turn"), 1, 2, 3);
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
    measure.Sheets[0].ImageData = new unsigned char[6] { 1, 2, 3, 4, 5, 6 };
    dialog->SetImageData(measure);
    FreeMeasure(measure);
    dialog->Prepare();
    dialog->show();
    const auto before = dialog->GetPages(Designer::ListOriginal)[0];
    const int a4Landscape = m_model->SearchPageSize(29700, 21000);
    QVERIFY(a4Landscape != 8);

    dialog->GetForm()->treeLayout->setCurrentItem(dialog->AreaItem(0));
    // An edit before the turn: its history ends with the turn.
    TypeCells(*dialog, 0, 0, { QStringLiteral("77") });
    QCOMPARE(dialog->GetUndoStack()->count(), 1);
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
            const int nr = c;
            const int nc = exchange ? r : 2 - 1 - r;
            const auto& was = before.PatchArea[0].Patch[r * 3 + c];
            const auto& now = area.Patch[nr * 2 + nc];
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

void TestCreateChart::tabloidTurnsIntoCustom()
{
    tChartDefinitionDataSheets chart = MakeChart(QStringLiteral("Tabloid"), 1, 1, 1);
    chart.Sheets[0].Width = 27940;
    chart.Sheets[0].Height = 43180;
    auto dialog = Open(Designer::SaveModeModify, &chart);
    FreeChart(chart);
    QVERIFY(dialog->GetPages(Designer::ListOriginal)[0].PageSize != 8);
    QTest::mouseClick(dialog->GetForm()->pushOriginalRotate, Qt::LeftButton);
    const auto& page = dialog->GetPages(Designer::ListOriginal)[0];
    QCOMPARE(page.Width, 43180);
    QCOMPARE(page.Height, 27940);
    QCOMPARE(page.PageSize, 8);
    QVERIFY(page.Image.isEmpty());
}

void TestCreateChart::flips_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    QTest::addColumn<bool>("leftRight");
    QTest::newRow("left-right, 3 columns") << 2 << 3 << true;
    QTest::newRow("left-right, 4 columns") << 2 << 4 << true;
    QTest::newRow("left-right, 1 column unchanged") << 3 << 1 << true;
    QTest::newRow("top-bottom, 3 rows") << 3 << 2 << false;
    QTest::newRow("top-bottom, 1 row unchanged") << 1 << 4 << false;
}

void TestCreateChart::flips()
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
    QCOMPARE(area.LeftTopX, before.PatchArea[0].LeftTopX);
    QCOMPARE(area.Rows, rows);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const int from = leftRight ? r * columns + (columns - 1 - c) : (rows - 1 - r) * columns + c;
            QCOMPARE(area.Patch[r * columns + c].ID, before.PatchArea[0].Patch[from].ID);
            QCOMPARE(area.Patch[r * columns + c].Color[0], before.PatchArea[0].Patch[from].Color[0]);
        }
    }
    // The table shows the flipped IDs.
    for (int t = 0; t < rows * columns; ++t)
        QCOMPARE(dialog->GetForm()->tablePatch->item(t, 0)->text(), QString::number(area.Patch[t].ID));
}

void TestCreateChart::flipMovesDuplicateMarks()
{
    tChartDefinitionDataSheets chart = MakeChart(QStringLiteral("Marks"), 1, 1, 3);
    auto dialog = Open(Designer::SaveModeModify, &chart);
    FreeChart(chart);
    dialog->GetForm()->treeLayout->setCurrentItem(dialog->AreaItem(0));
    TypeCells(*dialog, 1, 0, { QStringLiteral("1") });  // patch 1 takes patch 0's ID
    const auto& area = dialog->GetPages(Designer::ListOriginal)[0].PatchArea[0];
    QVERIFY(area.Patch[0].Duplicated && area.Patch[1].Duplicated && !area.Patch[2].Duplicated);
    QTest::mouseClick(dialog->GetForm()->pushOriginalFlipVertical, Qt::LeftButton);
    QVERIFY(!area.Patch[0].Duplicated && area.Patch[1].Duplicated && area.Patch[2].Duplicated);
    auto* view = qobject_cast<CVCEditChartGraphicsView*>(dialog->GetForm()->graphicsViewOriginal);
    for (QGraphicsItem* item : view->scene()->items()) {
        if (auto* patch = dynamic_cast<CVCChartGraphicsPatch*>(item)) {
            int a = -1, r = -1, c = -1;
            patch->GetPosition(a, r, c);
            QCOMPARE(patch->IsDuplicated(), c != 0);
        }
    }
}

QTEST_MAIN(TestCreateChart)
#include "tst_createchart.moc"
