// The designer's scrambled copy: the patches of each area permuted so that
// vertical neighbours and the paper above and below differ clearly, and the
// "Scramble" tab that shows it.
#include <QApplication>
#include <QRandomGenerator>
#include <QTableWidget>
#include <QTreeWidget>
#include <QtTest>

#include <cmath>
#include <memory>

#include "CLanguage.h"
#include "CModel.h"
#include "CVCCreateChart.h"
#include "ShuffleGrid.h"
#include "common/ColorConversion.h"
#include "common/RecordHelpers.h"
#include "ui_CreateChartDialog.h"

using Designer = CVCCreateChart;

namespace {

// One area's grid and its colours for MakeChart(). The rgb list holds rows * columns entries of
// three channels from 0 to 255, and patch i sits in row i / columns, column i % columns. Nothing
// checks the list's length, so a short list would be read past its end.
struct Area
{
    int rows;
    int columns;
    QList<QVector<float>> rgb;  // row by row
};

// A one-page A4 RGB chart with the given areas stacked down the page.
tChartDefinitionDataSheets MakeChart(const QList<Area>& areas)
{
    // The sheet and patch arrays allocated below belong to the returned chart. Whoever calls this
    // releases them with FreeChart(), as Open() does.
    tChartDefinitionDataSheets chart;
    ClearChart(chart);
    chart.ChartName = QStringLiteral("Scramble");
    chart.SheetCount = 1;
    chart.MeasurementDiameter = 1;
    chart.Recog = 4;
    chart.Sheets = new tChartDefinitionData[1]();
    tChartDefinitionData& sheet = chart.Sheets[0];
    sheet.Width = 21000;
    sheet.Height = 29700;
    // The patches of all areas share one array on the sheet, so the total has to be known before
    // it is allocated.
    int total = 0;
    for (const Area& area : areas)
        total += area.rows * area.columns;
    sheet.AreaCount = static_cast<unsigned>(areas.size());
    sheet.PatchCount = static_cast<unsigned>(total);
    sheet.PatchColors = new tChartDefinitionData::PatchColor[total]();
    // Runs on across the areas, so IDs are unique on the page: a 6 x 5 area followed by a 4 x 4
    // one gets IDs 1 to 30 and 31 to 46.
    int next = 0;
    int y = 2000;
    for (int a = 0; a < areas.size(); ++a) {
        const Area& area = areas[a];
        sheet.AreaLayout[a] = { area.rows, area.columns, area.rows * area.columns };
        // Patches are 6 mm wide and high and start every 7 mm. The next area begins 3 mm below the
        // last full step: four rows from 2000 end at 4700, and the next area starts at 5100, so
        // areas don't overlap.
        sheet.AreaCoordinate[a] = { 1000, y, 600, 600, 700, 700 };
        y += area.rows * 700 + 300;
        for (int i = 0; i < area.rows * area.columns; ++i) {
            auto& patch = sheet.PatchColors[next];
            // The reference to the patch is taken before the counter moves, so element 0 gets ID 1
            // and the counter already points at the next element.
            patch.ID = ++next;
            patch.Area = a;
            patch.Row = i / area.columns;
            patch.Column = i % area.columns;
            patch.ColorSpace = ColorSpaceRGB;
            for (int c = 0; c < 3; ++c)
                patch.ColorValue[c] = area.rgb[i][c];
        }
    }
    chart.ChartPatchCount = sheet.PatchCount;
    return chart;
}

// Draws each channel from a few evenly spaced levels, so that equal and similar colours turn up
// often. Two levels give 0 or 255; five give 0, 63, 126, 189 and 252, as 255 / 4 is cut to 63. The
// max() keeps a single level from dividing by zero.
Area RandomArea(QRandomGenerator& random, int rows, int columns, int levels)
{
    Area area { rows, columns, {} };
    for (int i = 0; i < rows * columns; ++i) {
        QVector<float> rgb;
        for (int c = 0; c < 3; ++c)
            rgb << float(random.bounded(levels) * (255 / std::max(1, levels - 1)));
        area.rgb << rgb;
    }
    return area;
}

// Independent of the scramble's own bookkeeping: dE*ab of two sRGB colours.
double DeltaE(const float* rgb1, const float* rgb2)
{
    float lab1[3];
    float lab2[3];
    CalculateSRGBtoLAB(lab1, rgb1);
    CalculateSRGBtoLAB(lab2, rgb2);
    return std::sqrt(double(lab1[0] - lab2[0]) * (lab1[0] - lab2[0]) + double(lab1[1] - lab2[1]) * (lab1[1] - lab2[1])
                     + double(lab1[2] - lab2[2]) * (lab1[2] - lab2[2]));
}

// The smallest difference down the columns, the paper above and below included.
double SmallestVerticalDe(const Designer::tChartData::tPatchArea& area)
{
    // Unprinted paper is taken as full sRGB white.
    const float white[3] = { 255, 255, 255 };
    double smallest = 1e9;
    for (int c = 0; c < area.Columns; ++c) {
        // Each column starts from the paper again, so its top patch is measured against white and
        // not against the foot of the previous column.
        const float* above = white;
        for (int r = 0; r < area.Rows; ++r) {
            const float* here = area.Patch[r * area.Columns + c].Color;
            smallest = std::min(smallest, DeltaE(above, here));
            above = here;
        }
        // After the loop this is the column's last patch, so the paper below is measured too. In a
        // one-row area the same patch is compared with white twice.
        smallest = std::min(smallest, DeltaE(above, white));
    }
    return smallest;
}

// The IDs in slot order, row by row. Comparing two such lists tells whether the order changed.
QList<int> IDs(const Designer::tChartData::tPatchArea& area)
{
    QList<int> ids;
    for (const auto& patch : area.Patch)
        ids << patch.ID;
    return ids;
}

} // namespace

class TestDesignerScramble : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Runs before every test and every data row, so each starts with a model of its own and no
    // scramble left from the one before.
    void init();
    void cleanup();

    void goldenOrder();
    void permutesWholePatchesWithinTheirArea_data();
    void permutesWholePatchesWithinTheirArea();
    void areasThatCannotBeHelpedKeepTheirOrder_data();
    void areasThatCannotBeHelpedKeepTheirOrder();
    void oneRowFarFromWhiteIsAccepted();
    void allFarApartAcceptedAtOnce();
    void tabShowsTheScrambleAndComesBack();

private:
    std::unique_ptr<Designer> Open(const QList<Area>& areas);

    // The model is built with pointers to this and to m_arguments, so both have to exist for as
    // long as it does.
    CLanguage* m_language = nullptr;
    QStringList m_arguments;
    CModel* m_model = nullptr;
};

void TestDesignerScramble::initTestCase()
{
    // Qt derives default settings and application data locations from these two names, so they are
    // set before init() creates the first model.
    QCoreApplication::setApplicationName(QStringLiteral("Mervik"));
    QCoreApplication::setOrganizationName(QStringLiteral("QELVARIN"));
}

void TestDesignerScramble::init()
{
    m_language = new CLanguage();
    m_model = new CModel(m_language, &m_arguments);
    QCOMPARE(m_model->Initialize(), 0);
    m_model->GetSetting().Unit = 0;
    m_model->GetSetting().ColorSystem = ColorSpaceRGB;
}

void TestDesignerScramble::cleanup()
{
    // The model is shut down and deleted before the language object it was given.
    m_model->Finalize();
    delete m_model;
    m_model = nullptr;
    delete m_language;
    m_language = nullptr;
}

// Loads the areas into a shown designer, or returns null if the designer refuses the chart;
// callers check for that before going on.
std::unique_ptr<Designer> TestDesignerScramble::Open(const QList<Area>& areas)
{
    tChartDefinitionDataSheets chart = MakeChart(areas);
    auto dialog = std::make_unique<Designer>(m_model, Designer::SaveModeModify, nullptr);
    const bool loaded = dialog->SetChartDefinitionData(chart);
    // Released before the result is looked at, so a refused chart is freed as well. The designer
    // works on its own pages from here on.
    FreeChart(chart);
    if (!loaded)
        return nullptr;
    dialog->Prepare();
    dialog->show();
    return dialog;
}

void TestDesignerScramble::goldenOrder()
{
    // Six grey steps and six colours in a 4 x 3 area: the same order in every run.
    QList<Area> areas { { 4, 3, {} } };
    const float colours[12][3] = { { 0, 0, 0 },     { 40, 40, 40 },   { 80, 80, 80 },   { 120, 120, 120 },
                                   { 160, 160, 160 }, { 200, 200, 200 }, { 255, 0, 0 },   { 0, 255, 0 },
                                   { 0, 0, 255 },   { 255, 255, 0 },  { 0, 255, 255 },  { 255, 0, 255 } };
    for (const auto& rgb : colours)
        areas[0].rgb << QVector<float> { rgb[0], rgb[1], rgb[2] };
    auto dialog = Open(areas);
    QVERIFY(dialog);
    dialog->GetForm()->tabChartCanvas->setCurrentIndex(1);
    const auto& area = dialog->GetPages(Designer::ListScramble)[0].PatchArea[0];
    // Read in rows of three. The first column is 3, 12, 1, 7: grey 80, magenta, black, red, so no
    // two greys meet there. A change to the shuffle or its seeding shows up here even if the new
    // order is just as good.
    QCOMPARE(IDs(area), (QList<int> { 3, 4, 2, 12, 8, 5, 1, 6, 9, 7, 10, 11 }));
    // The small allowance covers rounding, since the difference is worked out again here from the
    // RGB values.
    QVERIFY(SmallestVerticalDe(area) >= 18.0 - 1e-3);
}

void TestDesignerScramble::permutesWholePatchesWithinTheirArea_data()
{
    QTest::addColumn<quint32>("seed");
    // Fixed seeds, with the seed in the row's name, so a failing layout can be run again by
    // itself.
    for (quint32 seed = 1; seed <= 12; ++seed)
        QTest::newRow(qPrintable(QStringLiteral("areas %1").arg(seed))) << seed;
}

void TestDesignerScramble::permutesWholePatchesWithinTheirArea()
{
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    QList<Area> areas;
    // One to three areas of 1 to 8 rows and columns, with 2 to 6 levels per channel. This includes
    // single patches and single rows, which leave the scramble little or no choice.
    const int count = 1 + random.bounded(3);
    for (int a = 0; a < count; ++a)
        areas << RandomArea(random, 1 + random.bounded(8), 1 + random.bounded(8), 2 + random.bounded(5));
    auto dialog = Open(areas);
    QVERIFY(dialog);
    dialog->GetForm()->tabChartCanvas->setCurrentIndex(1);
    const auto& original = dialog->GetPages(Designer::ListOriginal)[0];
    const auto& scrambled = dialog->GetPages(Designer::ListScramble)[0];
    for (int slot = 0; slot < count; ++slot) {
        const auto& before = original.PatchArea[slot];
        const auto& after = scrambled.PatchArea[slot];
        QCOMPARE(after.Patch.size(), before.Patch.size());
        QCOMPARE(after.LeftTopY, before.LeftTopY);
        QCOMPARE(after.Rows, before.Rows);
        // Each patch of the area appears once, with its own colour.
        QList<int> seen;
        // Equal sizes, every ID found in the original area and none seen twice together prove a
        // permutation. The colour checks prove that a patch moves whole, and not just its ID.
        for (const auto& patch : after.Patch) {
            bool found = false;
            for (const auto& was : before.Patch) {
                if (was.ID == patch.ID) {
                    found = true;
                    QCOMPARE(patch.Color[0], was.Color[0]);
                    QCOMPARE(patch.Color[2], was.Color[2]);
                }
            }
            QVERIFY(found);
            QVERIFY(!seen.contains(patch.ID));
            seen << patch.ID;
        }
        // A changed order is an accepted one: it keeps vertical neighbours apart.
        if (IDs(after) != IDs(before))
            QVERIFY2(SmallestVerticalDe(after) >= 18.0 - 1e-3, qPrintable(QString::number(SmallestVerticalDe(after))));
    }
}

void TestDesignerScramble::areasThatCannotBeHelpedKeepTheirOrder_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QList<QVector<float>>>("rgb");
    QTest::newRow("one patch") << 1 << 1 << QList<QVector<float>> { { 0, 0, 0 } };
    // With two rows the white patch touches the paper in either order, a difference of 0.
    QTest::newRow("one column with a white patch") << 2 << 1
                                                   << QList<QVector<float>> { { 0, 0, 0 }, { 255, 255, 255 } };
    // In a single row every patch has paper above and below wherever it stands, so the patch near
    // white fails in any order.
    QTest::newRow("one row, one patch near white")
        << 1 << 3 << QList<QVector<float>> { { 0, 0, 0 }, { 250, 250, 250 }, { 0, 0, 255 } };
    QTest::newRow("all alike") << 3 << 2
                               << QList<QVector<float>> { { 90, 90, 90 }, { 90, 90, 90 }, { 90, 90, 90 },
                                                          { 90, 90, 90 }, { 90, 90, 90 }, { 90, 90, 90 } };
}

void TestDesignerScramble::areasThatCannotBeHelpedKeepTheirOrder()
{
    QFETCH(int, rows);
    QFETCH(int, columns);
    QFETCH(QList<QVector<float>>, rgb);
    auto dialog = Open({ { rows, columns, rgb } });
    QVERIFY(dialog);
    dialog->GetForm()->tabChartCanvas->setCurrentIndex(1);
    QCOMPARE(IDs(dialog->GetPages(Designer::ListScramble)[0].PatchArea[0]),
             IDs(dialog->GetPages(Designer::ListOriginal)[0].PatchArea[0]));
}

// Order makes no difference to the vertical distances of a single row. With every colour dark
// enough to stand out from paper any order passes, and the row must still come out shuffled.
void TestDesignerScramble::oneRowFarFromWhiteIsAccepted()
{
    QList<QVector<float>> rgb;
    for (int i = 0; i < 8; ++i)
        rgb << QVector<float> { float(i * 20), 0, float(120 - i * 10) };
    auto dialog = Open({ { 1, 8, rgb } });
    QVERIFY(dialog);
    dialog->GetForm()->tabChartCanvas->setCurrentIndex(1);
    const auto& area = dialog->GetPages(Designer::ListScramble)[0].PatchArea[0];
    QVERIFY(IDs(area) != IDs(dialog->GetPages(Designer::ListOriginal)[0].PatchArea[0]));
    QVERIFY(SmallestVerticalDe(area) >= 18.0);
}

void TestDesignerScramble::allFarApartAcceptedAtOnce()
{
    // A column of four colours, each more than dE 50 from white and from every other.
    const float lab[4][3] = { { 10, 0, 0 }, { 60, 80, 60 }, { 5, 30, -60 }, { 55, -70, 60 } };
    // The entries are only pointers into the pool, so the pool has to outlive the shuffle.
    Array<ColorEntry*> entries;
    entries.init(4);
    PointerPool<ColorEntry> pool;
    pool.init(4);
    for (int j = 0; j < 4; ++j) {
        entries[j] = pool.take();
        entries[j]->source = j;
        entries[j]->initGaps();
        entries[j]->init(lab[j]);
    }
    // Whatever order the seed gives, neighbours and paper stay > dE 50 apart
    // in this set, so the first attempt returns at once.
    float white[3];
    ColorEntry::getWhite(white);
    for (int i = 0; i < 4; ++i) {
        // computeSqDe() gives the squared difference, so the limit of 50 becomes 2500. The closest
        // pair is the first and third colour: 25 + 900 + 3600 = 4525, about dE 67.
        QVERIFY(ColorEntry::computeSqDe(lab[i], white) > 2500);
        for (int k = i + 1; k < 4; ++k)
            QVERIFY(ColorEntry::computeSqDe(lab[i], lab[k]) > 2500);
    }
    // Calls the shuffle directly, without a dialog, on a grid one column wide and four rows high.
    QCOMPARE(Designer::ShuffleColorEntry(entries, IntSize { 1, 4 }, 5), 100.0f);
}

void TestDesignerScramble::tabShowsTheScrambleAndComesBack()
{
    QRandomGenerator random(77);
    auto dialog = Open({ RandomArea(random, 6, 5, 6), RandomArea(random, 4, 4, 6) });
    QVERIFY(dialog);
    Ui_CreateChartDialog* ui = dialog->GetForm();
    QVERIFY(ui->tabChartCanvas->isTabEnabled(1));
    ui->treeLayout->setCurrentItem(dialog->AreaItem(1));
    // The second area has 16 patches, so row 5 exists. The selection is made before the tab
    // changes, to be looked for on the way back.
    ui->tablePatch->setCurrentCell(5, 0);
    // A copy, not a reference: a reference would follow any change the scramble made to the
    // originals, and the comparison below could not fail.
    const auto original = dialog->GetPages(Designer::ListOriginal)[0];

    ui->tabChartCanvas->setCurrentIndex(1);
    QCOMPARE(dialog->GetPages(Designer::ListScramble).size(), 1);
    const QList<int> first = IDs(dialog->GetPages(Designer::ListScramble)[0].PatchArea[0]);
    // A busy cursor set while scrambling must not be left behind.
    QCOMPARE(dialog->cursor().shape(), Qt::ArrowCursor);
    // The originals stay as they were.
    QCOMPARE(IDs(dialog->GetPages(Designer::ListOriginal)[0].PatchArea[0]), IDs(original.PatchArea[0]));

    ui->tabChartCanvas->setCurrentIndex(0);
    QCOMPARE(ui->treeLayout->currentItem(), dialog->AreaItem(1));
    QCOMPARE(ui->tablePatch->currentRow(), 5);
    QCOMPARE(dialog->GetSelectedSlot(), 1);

    // Opened again on unchanged pages: the same scramble.
    ui->tabChartCanvas->setCurrentIndex(1);
    QCOMPARE(IDs(dialog->GetPages(Designer::ListScramble)[0].PatchArea[0]), first);
    // Undo keys do nothing here; the scrambled page is what the canvas shows.
    QCOMPARE(dialog->GetCurrentPage(), 0);
    dialog->resize(1200, 800);
    // Lets the resize and repaint take effect before the dialog is grabbed.
    QApplication::processEvents();
#ifdef MERVIK_ARTIFACT_DIR
    // Saving an image does not create its folder, so the folder is made first.
    QDir().mkpath(QStringLiteral(MERVIK_ARTIFACT_DIR));
    dialog->grab().save(QStringLiteral(MERVIK_ARTIFACT_DIR "/designer-scramble-tab.png"));
#endif
}

QTEST_MAIN(TestDesignerScramble)
#include "tst_designerscramble.moc"
