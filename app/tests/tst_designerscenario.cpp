// A chart built from scratch in the designer, opened from the main window as
// a person would, stored, listed, opened again and rewritten.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTreeWidget>
#include <QtTest>

#include <functional>

#include <tiffio.h>

#include "CLanguage.h"
#include "CModel.h"
#include "CreateChartFixture.h"
#include "CVCChartGraphicsView.h"
#include "CVCCreateChart.h"
#include "CVCMainWindow.h"
#include "MessageTables.h"
#include "MainWindowFixture.h"
#include "VR8SDKSimulator.h"
#include "common/Units.h"
#include "ui_CreateChartDialog.h"
#include "ui_MainWindow.h"

namespace {

QTreeWidgetItem* Child(QTreeWidgetItem* top, int key)
{
    QList<QTreeWidgetItem*> pending { top };
    while (!pending.isEmpty()) {
        QTreeWidgetItem* item = pending.takeFirst();
        if (item != top && item->data(0, Qt::UserRole).toInt() == key)
            return item;
        for (int c = 0; c < item->childCount(); ++c)
            pending << item->child(c);
    }
    return nullptr;
}

// Types into the editor that the tree opens on the item, then Return.
bool TypeTree(CVCCreateChart* dialog, QTreeWidgetItem* item, const QString& text)
{
    QTreeWidget* tree = dialog->GetForm()->treeLayout;
    tree->setCurrentItem(item);
    auto* spin = qobject_cast<QAbstractSpinBox*>(tree->itemWidget(item, 1));
    if (!spin)
        return false;
    QLineEdit* line = spin->findChild<QLineEdit*>();
    line->selectAll();
    QTest::keyClicks(line, text);
    QTest::keyClick(spin, Qt::Key_Return);
    return true;
}

bool ChooseTree(CVCCreateChart* dialog, QTreeWidgetItem* item, const QString& text)
{
    QTreeWidget* tree = dialog->GetForm()->treeLayout;
    tree->setCurrentItem(item);
    auto* combo = qobject_cast<QComboBox*>(tree->itemWidget(item, 1));
    if (!combo || combo->findText(text) < 0)
        return false;
    combo->setCurrentIndex(combo->findText(text));
    return true;
}

// Clicks the cell and types the texts, each ended by the key given.
bool TypeCells(CVCCreateChart* dialog, int row, int column, const QStringList& texts, Qt::Key key)
{
    QTableWidget* table = dialog->GetForm()->tablePatch;
    table->setCurrentCell(row, column);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualItemRect(table->item(row, column)).center());
    for (const QString& text : texts) {
        auto* editor = qobject_cast<QAbstractSpinBox*>(table->cellWidget(table->currentRow(), table->currentColumn()));
        if (!editor)
            return false;
        QLineEdit* line = editor->findChild<QLineEdit*>();
        line->selectAll();
        QTest::keyClicks(line, text);
        QTest::keyClick(editor, key);
    }
    return true;
}

} // namespace

class TestDesignerScenario : public QObject, protected MainWindowFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void chartBuiltStoredListedAndRewritten();
    void turnedPageBeyondTheEditorsLimits();
    void atTheStoreLimit();

private:
    QTreeWidgetItem* ChartRow(const QString& name) const;
    // Runs `scenario` on the designer once it is open, outside the watcher's
    // own poll, so that the watcher answers the boxes the scenario raises.
    void Drive(std::function<void(CVCCreateChart*)>& scenario, bool& opened);
};

void TestDesignerScenario::initTestCase()
{
    InitApplication();
    MainWindowOptions options;
    // No VR-8 connection at start: its failure box would interleave with the designer's.
    options.startupConnect = false;
    Start(options);
}

void TestDesignerScenario::cleanupTestCase()
{
    Stop();
}

void TestDesignerScenario::Drive(std::function<void(CVCCreateChart*)>& scenario, bool& opened)
{
    m_watcher->onDialog = [this, &scenario, &opened](QDialog* modal) {
        auto* dialog = qobject_cast<CVCCreateChart*>(modal);
        if (!dialog || opened) {
            modal->reject();
            return;
        }
        opened = true;
        QTimer::singleShot(0, dialog, [&scenario, dialog] { scenario(dialog); });
    };
}

QTreeWidgetItem* TestDesignerScenario::ChartRow(const QString& name) const
{
    QTreeWidget* tree = m_window->GetForm()->treeDesignation;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        if (tree->topLevelItem(i)->text(0) == name)
            return tree->topLevelItem(i);
    }
    return nullptr;
}

void TestDesignerScenario::chartBuiltStoredListedAndRewritten()
{
    Ui_MainWindow* main = m_window->GetForm();
    QVERIFY(main->pushNewChart->isEnabled());
    QVERIFY(main->actionFileNewChart->isEnabled());
    m_model->GetSetting().Unit = 0;
    m_model->GetSetting().ColorSystem = ColorSpaceRGB;
    const QString name = m_model->GetNextDesignationChartName();
    const int chartsBefore = m_model->GetDesignationChart().size();

    // --- a new chart, built and saved as a person would ---
    bool built = false;
    bool opened = false;
    QString failure;
    m_watcher->answer = QMessageBox::Yes;
    std::function<void(CVCCreateChart*)> build = [&](CVCCreateChart* dialog) {
        auto fail = [&](const QString& why) { failure = why; dialog->reject(); };
        Ui_CreateChartDialog* ui = dialog->GetForm();
        QTreeWidget* tree = ui->treeLayout;
        if (m_model->GetAppStatus() != CModel::APP_STATUS_CREATE_CHART)
            return fail(QStringLiteral("status while open"));
        if (!ChooseTree(dialog, Child(tree->topLevelItem(0), 51), QStringLiteral("Exist")))
            return fail(QStringLiteral("QR code"));

        // Page 1: three areas, the middle one removed again, so slots 0 and 2 remain.
        for (int i = 0; i < 3; ++i)
            QTest::mouseClick(ui->pushAddLayoutPatchArea, Qt::LeftButton);
        tree->setCurrentItem(dialog->AreaItem(1));
        QTest::mouseClick(ui->pushDeleteLayoutPatchArea, Qt::LeftButton);

        QTreeWidgetItem* first = dialog->AreaItem(0);
        if (!TypeTree(dialog, Child(first, 55), QStringLiteral("20.00 mm"))
            || !TypeTree(dialog, Child(first, 56), QStringLiteral("50.00 mm"))
            || !TypeTree(dialog, Child(first, 61), QStringLiteral("10.00 mm"))
            || !TypeTree(dialog, Child(first, 59), QStringLiteral("8.00 mm"))
            || !TypeTree(dialog, Child(first, 57), QStringLiteral("2"))
            || !TypeTree(dialog, Child(first, 58), QStringLiteral("3")))
            return fail(QStringLiteral("area 1 editors"));
        // IDs and colours typed: Tab and Return move on to the next cell.
        // Table row 4 is the patch at row 1, column 1.
        tree->setCurrentItem(first);
        if (!TypeCells(dialog, 0, 0, { QStringLiteral("101"), QStringLiteral("10"), QStringLiteral("20"),
                                       QStringLiteral("30") }, Qt::Key_Tab)
            || !TypeCells(dialog, 4, 1, { QStringLiteral("40.5") }, Qt::Key_Return))
            return fail(QStringLiteral("cells"));

        QTreeWidgetItem* third = dialog->AreaItem(2);
        if (!TypeTree(dialog, Child(third, 55), QStringLiteral("100.00 mm"))
            || !TypeTree(dialog, Child(third, 56), QStringLiteral("120.00 mm"))
            || !TypeTree(dialog, Child(third, 57), QStringLiteral("5")))
            return fail(QStringLiteral("area 3 editors"));
        tree->setCurrentItem(third);
        ui->tablePatch->setCurrentCell(0, 0);
        QApplication::clipboard()->setText(QStringLiteral("201\t1\t2\t3\r\n202\t4\t5\t6\r\n"));
        QTest::keyClick(dialog, Qt::Key_V, Qt::ControlModifier);

        // Page 2 with one area, then IDs numbered automatically over both pages.
        QTest::mouseClick(ui->pushAddLayoutPage, Qt::LeftButton);
        QTest::mouseClick(ui->pushAddLayoutPatchArea, Qt::LeftButton);
        if (!TypeTree(dialog, Child(dialog->AreaItem(0), 57), QStringLiteral("2")))
            return fail(QStringLiteral("page 2 rows"));
        QTest::mouseClick(ui->pushOriginalID, Qt::LeftButton);
        if (!ui->okButton->isEnabled())
            return fail(QStringLiteral("Save As disabled"));
        built = true;
        QTest::mouseClick(ui->okButton, Qt::LeftButton);
    };
    Drive(build, opened);
    QTest::mouseClick(main->pushNewChart, Qt::LeftButton);
    QVERIFY2(built, qPrintable(failure));
    QCOMPARE(m_model->GetAppStatus(), CModel::APP_STATUS_MAIN);
    QVERIFY(m_watcher->dialogs.contains(QStringLiteral("Create Chart")));

    // --- the store holds exactly that chart, and the data list shows it ---
    QCOMPARE(m_model->GetDesignationChart().size(), chartsBefore + 1);
    QTreeWidgetItem* row = ChartRow(name);
    QVERIFY(row);
    const int fileID = m_model->GetDesignationChart().last().FileID;
    tChartDefinitionDataSheets stored;
    ClearChart(stored);
    QCOMPARE(m_model->ReadDesignationChart(stored, fileID), 0);
    QCOMPARE(stored.UNIT, 0u);
    QCOMPARE(stored.Barcode, 1);
    QCOMPARE(stored.Recog, 4);
    QCOMPARE(stored.MeasurementDiameter, 1);
    QCOMPARE(stored.SheetCount, 2u);
    QCOMPARE(stored.ChartPatchCount, 13u);
    const tChartDefinitionData& page1 = stored.Sheets[0];
    QCOMPARE(page1.AreaCount, 2u);
    QCOMPARE(page1.AreaLayout[0].RowCount, 2);
    QCOMPARE(page1.AreaLayout[0].ColumnCount, 3);
    QCOMPARE(page1.AreaCoordinate[0].LeftTopX, 2000);
    QCOMPARE(page1.AreaCoordinate[0].LeftTopY, 5000);
    QCOMPARE(page1.AreaCoordinate[0].PatchWidth, 800);
    QCOMPARE(page1.AreaCoordinate[0].PatchWidthGap, 1000);
    QCOMPARE(page1.AreaCoordinate[0].PatchHeight, 600);
    QCOMPARE(page1.AreaLayout[1].RowCount, 5);   // slot 2 packed as area 1
    QCOMPARE(page1.AreaCoordinate[1].LeftTopX, 10000);
    QCOMPARE(page1.AreaCoordinate[1].LeftTopY, 12000);
    QVERIFY(page1.BarcodeCoordinate.Width > 0);
    // Automatic IDs: area 1 (higher on the page) first, row by row, then area 2, then page 2.
    QList<int> ids;
    for (unsigned i = 0; i < page1.PatchCount; ++i)
        ids << page1.PatchColors[i].ID;
    QCOMPARE(ids, (QList<int>{ 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 }));
    QCOMPARE(stored.Sheets[1].PatchColors[1].ID, 13);
    const auto& typed = page1.PatchColors[0];
    QCOMPARE(typed.ColorSpace, int(ColorSpaceRGB));
    QCOMPARE(typed.ColorValue[0], 10.0f);
    QCOMPARE(typed.ColorValue[2], 30.0f);
    QCOMPARE(page1.PatchColors[4].ColorValue[0], 40.5f);   // row 1, column 1
    QCOMPARE(page1.PatchColors[7].Area, 1);
    QCOMPARE(page1.PatchColors[7].ColorValue[1], 5.0f);    // second pasted row
    QCOMPARE(page1.PatchColors[8].ColorValue[0], 255.0f);  // not pasted: the start colour
    QCOMPARE(stored.Sheets[1].Width, page1.Width);
    FreeChart(stored);

    // --- "Edit Chart" opens it unchanged; in inch, a new X; "Save" rewrites it ---
    m_model->GetSetting().Unit = 1;
    main->treeDesignation->setCurrentItem(row);
    QVERIFY(main->pushEditChart->isEnabled());
    bool edited = false;
    opened = false;
    std::function<void(CVCCreateChart*)> edit = [&](CVCCreateChart* dialog) {
        Ui_CreateChartDialog* ui = dialog->GetForm();
        const auto& pages = dialog->GetPages(CVCCreateChart::ListOriginal);
        if (pages.size() != 2 || pages[0].PatchArea[1].Rows != 5 || pages[0].PatchArea[0].Patch[0].Color[0] != 10.0f
            || ui->pushSave->isHidden() || !ui->pushSave->isEnabled()) {
            failure = QStringLiteral("loaded chart differs");
            dialog->reject();
            return;
        }
        if (!TypeTree(dialog, Child(dialog->AreaItem(0), 55), QStringLiteral("1.000 inch"))) {
            failure = QStringLiteral("inch editor");
            dialog->reject();
            return;
        }
        // The designer with its two-area page, kept among the test artefacts
        // (looked at, not compared).
        const QString artefacts = QStringLiteral(MERVIK_ARTIFACT_DIR);
        QDir().mkpath(artefacts);
        dialog->resize(1024, 768);
        QTest::qWait(50);
        dialog->grab().save(artefacts + QStringLiteral("/designer.png"));
        edited = true;
        QTest::mouseClick(ui->pushSave, Qt::LeftButton);
    };
    Drive(edit, opened);
    QTest::mouseClick(main->pushEditChart, Qt::LeftButton);
    QVERIFY2(edited, qPrintable(failure));
    QCOMPARE(m_model->GetDesignationChart().size(), chartsBefore + 1);
    ClearChart(stored);
    QCOMPARE(m_model->ReadDesignationChart(stored, fileID), 0);
    QCOMPARE(stored.UNIT, 0u);
    QCOMPARE(stored.Sheets[0].AreaCoordinate[0].LeftTopX, 2540);
    QCOMPARE(stored.Sheets[0].AreaCoordinate[1].LeftTopX, 10000);
    QCOMPARE(stored.Sheets[0].PatchColors[0].ID, 1);
    QCOMPARE(stored.ChartPatchCount, 13u);
    FreeChart(stored);
    QVERIFY(ChartRow(name));
    m_model->GetSetting().Unit = 0;
}

void TestDesignerScenario::turnedPageBeyondTheEditorsLimits()
{
    // A3+ portrait turned clockwise becomes a page wider than any page size allows, with its area far
    // beyond the editors' largest X: the designer keeps that geometry, and the store, the chart canvas
    // and the TIFF pages take it as it is.
    Ui_MainWindow* main = m_window->GetForm();
    m_model->GetSetting().Unit = 0;
    tChartDefinitionDataSheets chart = MakeChart(QStringLiteral("Turned wide"), 1, 3, 4, 1, ColorSpaceRGB);
    chart.Barcode = 1;
    tChartDefinitionData& sheet = chart.Sheets[0];
    sheet.Width = 32900;
    sheet.Height = 48300;
    sheet.AreaCoordinate[0] = { 2000, 2000, 600, 600, 800, 800 };
    // The QR code's printed block (about 40 mm) lies whole on the page before and after the turn.
    sheet.BarcodeCoordinate = { 20000, 10000, 0, 0 };
    QCOMPARE(m_model->CreateDesignationChart(chart), 0);
    FreeChart(chart);
    const int fileID = m_model->GetDesignationChart().last().FileID;
    QTreeWidgetItem* row = ChartRow(QStringLiteral("Turned wide"));
    QVERIFY(row);
    main->treeDesignation->setCurrentItem(row);
    QVERIFY(main->pushEditChart->isEnabled());

    bool turned = false;
    bool opened = false;
    QString failure;
    m_watcher->answer = QMessageBox::Yes;
    std::function<void(CVCCreateChart*)> turn = [&](CVCCreateChart* dialog) {
        QTest::mouseClick(dialog->GetForm()->pushOriginalRotate, Qt::LeftButton);
        const auto& page = dialog->GetPages(CVCCreateChart::ListOriginal)[0];
        if (page.Width != 48300 || page.Height != 32900) {
            failure = QStringLiteral("page %1 x %2").arg(page.Width).arg(page.Height);
            dialog->reject();
            return;
        }
        turned = true;
        QTest::mouseClick(dialog->GetForm()->pushSave, Qt::LeftButton);
    };
    Drive(turn, opened);
    QTest::mouseClick(main->pushEditChart, Qt::LeftButton);
    QVERIFY2(turned, qPrintable(failure));
    QCOMPARE(m_model->GetAppStatus(), CModel::APP_STATUS_MAIN);

    tChartDefinitionDataSheets stored;
    ClearChart(stored);
    QCOMPARE(m_model->ReadDesignationChart(stored, fileID), 0);
    QCOMPARE(stored.Sheets[0].Width, 48300);
    QCOMPARE(stored.Sheets[0].Height, 32900);
    const auto& area = stored.Sheets[0].AreaCoordinate[0];
    // The top rows now stand at the right: X = page height - (Y + area height).
    QCOMPARE(area.LeftTopX, 48300 - (2000 + 2 * 800 + 600));
    QVERIFY(area.LeftTopX > m_model->GetLeftTopXMax());
    QCOMPARE(stored.Sheets[0].AreaLayout[0].RowCount, 4);
    QCOMPARE(stored.Sheets[0].AreaLayout[0].ColumnCount, 3);
    QCOMPARE(stored.Sheets[0].PatchCount, 12u);

    // The data list shows it and its page is drawn with every patch.
    main->treeDesignation->setCurrentItem(ChartRow(QStringLiteral("Turned wide")));
    QCoreApplication::processEvents();
    CVCChartGraphicsView* canvas = main->graphicsViewChartLayout;
    QVERIFY(canvas->scene());
    QVERIFY(canvas->scene()->items().size() >= 12);
    QVERIFY(canvas->sceneRect().width() > canvas->sceneRect().height());

    // One landscape page at 300 pixels per inch, nothing cut short.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QCOMPARE(m_model->OutputFileChartDataTiff(dir.filePath(QStringLiteral("turned.tiff")), stored), 0);
    FreeChart(stored);
    const QString page = dir.filePath(QStringLiteral("turned_001.tiff"));
    QVERIFY(QFile::exists(page));
    TIFF* tiff = TIFFOpen(QFile::encodeName(page).constData(), "r");
    QVERIFY(tiff);
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    TIFFClose(tiff);
    QCOMPARE(width, std::uint32_t(48300 * 300 / 2540));
    QCOMPARE(height, std::uint32_t(32900 * 300 / 2540));
}

void TestDesignerScenario::atTheStoreLimit()
{
    Ui_MainWindow* main = m_window->GetForm();
    tChartDefinitionDataSheets filler;
    ClearChart(filler);
    filler.SheetCount = 1;
    filler.Sheets = new tChartDefinitionData[1]();
    filler.Sheets[0].Width = 21000;
    filler.Sheets[0].Height = 29700;
    while (!m_model->IsMaxCountDesignationChart())
        QCOMPARE(m_model->CreateDesignationChart(filler), 0);
    FreeChart(filler);

    // "New Chart" opens nothing and says why.
    bool opened = false;
    std::function<void(CVCCreateChart*)> none = [](CVCCreateChart* dialog) { dialog->reject(); };
    Drive(none, opened);
    const int boxes = m_watcher->boxes.size();
    QTest::mouseClick(main->pushNewChart, Qt::LeftButton);
    QVERIFY(!opened);
    QCOMPARE(m_watcher->boxes.mid(boxes).size(), 1);
    QVERIFY(m_watcher->boxes.last().startsWith(QStringLiteral("reached the maximum number of chart definition data.")));

    // "Edit Chart" offers "Save" only, and closing asks nothing.
    main->treeDesignation->setCurrentItem(main->treeDesignation->topLevelItem(0));
    bool saveOnly = false;
    std::function<void(CVCCreateChart*)> look = [&](CVCCreateChart* dialog) {
        saveOnly = !dialog->GetForm()->pushSave->isHidden() && dialog->GetForm()->okButton->isHidden();
        dialog->reject();
    };
    Drive(look, opened);
    QTest::mouseClick(main->pushEditChart, Qt::LeftButton);
    QVERIFY(opened);
    QVERIFY(saveOnly);
    QCOMPARE(m_watcher->boxes.size(), boxes + 1);
    QCOMPARE(m_model->GetAppStatus(), CModel::APP_STATUS_MAIN);
}

QTEST_MAIN(TestDesignerScenario)
#include "tst_designerscenario.moc"
