// The measuring-point editor on a pre-scanned sheet: deleting with undo and
// redo, appending found and designed areas, the rectangle buttons, and what
// the buffer holds after each way out.
#include "CDataBuffer.h"
#include "CModel.h"
#include "CVCEditMeasuredPointGraphicsView.h"
#include "CVCMeasuredPointGraphicsPatch.h"
#include "CVCModifyPatchArea.h"
#include "CVCAddMeasurePoint.h"
#include "CVCModifyChart.h"
#include "COutputImage.h"
#include "CanvasFixtures.h"
#include "MessageTables.h"
#include "ModalWatcher.h"
#include "VR8TestPage.h"
#include "VR8TestRig.h"

#include "VR8SDK.h"

#include <QDesktopWidget>
#include <QGraphicsScene>
#include <QKeyEvent>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int ROWS = 3;
constexpr int COLUMNS = 4;

// (area, row, column) of a point or patch as one comparable value.
int Key(int area, int row, int column) { return area * 10000 + row * 100 + column; }

// One area of a pre-scanned sheet (0.01 mm).
struct Grid
{
    int rows;
    int columns;
    int left;
    int top;
    int size;
    int step;
};

// `count` areas of one patch each, seven to a row, from 10 mm down to about 80 mm.
QVector<Grid> SinglePatchAreas(int count)
{
    QVector<Grid> areas;
    for (int i = 0; i < count; ++i)
        areas.append({ 1, 1, 1000 + 1200 * (i % 7), 1000 + 1000 * (i / 7), 600, 700 });
    return areas;
}

// The designed grid the add step lays: 2 x 3 patches of 8 x 6 mm, 10 and 9 mm apart.
tChartDefinitionData DesignedGrid()
{
    tChartDefinitionData layout;
    layout.Width = 21000;
    layout.Height = 29700;
    layout.AreaCount = 1;
    layout.PatchCount = 6;
    layout.AreaLayout[0] = { 2, 3, 6 };
    layout.AreaCoordinate[0] = { 5000, 9000, 800, 600, 1000, 900 };
    return layout;
}

// The buffer's first chart page and measured sheet, which the fixture always has.
tChartDefinitionData& BufferPage(CModel& model)
{
    return model.GetSelectChartDefinition()->Sheets[0];
}

tMeasurementData& BufferSheet(CModel& model)
{
    tMeasurementDataSheets* measure = nullptr;
    model.GetSelectMeasurementData(&measure);
    return measure->Sheets[0];
}

// Everything of the buffer's first chart page and measured sheet, byte for byte.
QByteArray Snapshot(CModel& model)
{
    QByteArray bytes;
    const auto add = [&bytes](const void* data, std::size_t size) {
        bytes.append(static_cast<const char*>(data), int(size));
    };
    const tChartDefinitionDataSheets* chart = model.GetSelectChartDefinition();
    tMeasurementDataSheets* measure = nullptr;
    model.GetSelectMeasurementData(&measure);
    if (!chart || !chart->Sheets || !measure || !measure->Sheets)
        return bytes;
    const tChartDefinitionData& page = chart->Sheets[0];
    add(&chart->SheetCount, sizeof chart->SheetCount);
    add(&chart->ChartPatchCount, sizeof chart->ChartPatchCount);
    add(&page.PatchCount, sizeof page.PatchCount);
    add(&page.AreaCount, sizeof page.AreaCount);
    add(page.AreaLayout, sizeof page.AreaLayout);
    add(page.AreaCoordinate, sizeof page.AreaCoordinate);
    add(&page.Clip, sizeof page.Clip);
    add(page.ClipArea, sizeof page.ClipArea);
    add(page.PatchColors, sizeof(tChartDefinitionData::PatchColor) * page.PatchCount);
    if (page.ImageData)
        add(page.ImageData, ChartImageByteCount(page));
    const tMeasurementData& sheet = measure->Sheets[0];
    add(&measure->SheetCount, sizeof measure->SheetCount);
    add(&measure->MeasuredCount, sizeof measure->MeasuredCount);
    add(&sheet.PatchCount, sizeof sheet.PatchCount);
    add(&sheet.MeasuredCount, sizeof sheet.MeasuredCount);
    add(sheet.MeasureData, sizeof(tMeasurementData::tMeasureData) * std::size_t(sheet.PatchCount));
    if (sheet.ImageData)
        add(sheet.ImageData, MeasureImageByteCount(sheet));
    return bytes;
}

// Scene units of the editing canvas for a length in 0.01 mm.
QPointF SceneAt(double x, double y)
{
    return { x * QApplication::desktop()->physicalDpiX() / 2540.0, y * QApplication::desktop()->physicalDpiY() / 2540.0 };
}

void SendControl(QWidget* target, bool down)
{
    QKeyEvent event(down ? QEvent::KeyPress : QEvent::KeyRelease, Qt::Key_Control,
                    down ? Qt::ControlModifier : Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

QSet<int> ChartPositions(const tChartDefinitionData& page)
{
    QSet<int> keys;
    for (unsigned i = 0; i < page.PatchCount; ++i)
        keys << Key(page.PatchColors[i].Area, page.PatchColors[i].Row, page.PatchColors[i].Column);
    return keys;
}

} // namespace

class TestModifyPatchArea : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void endingLeavesBuffer_data();
    void endingLeavesBuffer();
    void deletingEveryPointDisablesTheWaysOut();
    void deletingNothingPushesNoCommand();
    void registerChartStoresTheEditedLayout();
    void partlyMeasuredChartTakesMeasuredColours();
    void appendFoundAreas_data();
    void appendFoundAreas();
    void appendDesignedArea_data();
    void appendDesignedArea();
    void designedAreaRefused_data();
    void designedAreaRefused();
    void rectangleButtons_data();
    void rectangleButtons();
    void endingAfterAppendingLeavesBuffer_data();
    void endingAfterAppendingLeavesBuffer();
    void rectangleAddsAnAreaThroughBothDialogs_data();
    void rectangleAddsAnAreaThroughBothDialogs();
    void clippingFindsThePrintedGrid();

private:
    // Replaces the buffer with a freshly pre-scanned sheet of `areas`, one
    // point at every patch centre, points 0.3 mm right of it.
    void Prescan(const QVector<Grid>& areas);
    // The buffer after an untouched editor ended with Measurement, which also
    // updates the buffer's counts: the reference for "nothing was appended".
    QByteArray SnapshotAfterMeasurement();
    // Opens the dialog (window modal, as exec would) and waits until it is shown.
    static void Show(CVCModifyPatchArea& dialog);
    // Draws a rectangle (0.01 mm) with the mouse on the dialog's canvas.
    void DrawRectangle(CVCModifyPatchArea& dialog, const QRect& rect);
    // The centre positions a sheet of the original grid holds, less `removed`.
    static QSet<int> GridLess(const QList<int>& removed);
    void SelectPoints(CVCModifyPatchArea& dialog, const QList<int>& keys);
    QPushButton* Button(CVCModifyPatchArea& dialog, const char* name);

    std::unique_ptr<CModel> m_model;
    QStringList m_arguments;
    QTemporaryDir m_dir;
};

void TestModifyPatchArea::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("Mervik"));
    QCoreApplication::setOrganizationName(QStringLiteral("QELVARIN"));
    QVERIFY(m_dir.isValid());
    COutputImage::InitializeImageMagick(nullptr);
    qputenv("MERVIK_VR8_TRAY", QFile::encodeName(m_dir.filePath(QStringLiteral("tray"))));
}

void TestModifyPatchArea::init()
{
    m_model.reset(new CModel(nullptr, &m_arguments));
    QCOMPARE(m_model->Initialize(), 0);
    m_model->SetSavePath(m_dir.path());
    Prescan({ { ROWS, COLUMNS, 1500, 2500, 600, 700 } });
}

void TestModifyPatchArea::Prescan(const QVector<Grid>& areas)
{
    tVR8_ChartCoordinate coordinate;
    std::memset(&coordinate, 0, sizeof coordinate);
    coordinate.Width = 21000;
    coordinate.Height = 29700;
    coordinate.AreaCount = areas.size();
    std::vector<tVR8_PatchMeasurePoint> points;
    for (int a = 0; a < areas.size(); ++a) {
        const Grid& grid = areas[a];
        coordinate.AreaLayout[a] = { grid.rows, grid.columns, grid.rows * grid.columns };
        coordinate.AreaCoordinate[a] = { grid.left, grid.top, grid.size, grid.size, grid.step, grid.step };
        for (int r = 0; r < grid.rows; ++r)
            for (int c = 0; c < grid.columns; ++c)
                points.push_back({ grid.left + grid.size / 2 + grid.step * c, grid.top + grid.size / 2 + grid.step * r,
                                   a, r, c });
    }
    coordinate.PatchCount = int(points.size());
    // 101.6 x 152.4 mm at the scanner's 300 dpi
    std::vector<unsigned char> pixels(1200 * 1800, 200);
    tVR8_Image image { 1200, 1800, 8, 0, pixels.data() };
    QCOMPARE(m_model->GetDataBuffer()->SavePreMeasurementResult(&coordinate, &image, points.data(),
                                                                unsigned(points.size()), 7),
             0);
}

QByteArray TestModifyPatchArea::SnapshotAfterMeasurement()
{
    CVCModifyPatchArea untouched(nullptr, m_model.get(), 0, true);
    untouched.pushStartMeasurement();
    return Snapshot(*m_model);
}

void TestModifyPatchArea::Show(CVCModifyPatchArea& dialog)
{
    dialog.resize(900, 900);
    dialog.open();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
}

void TestModifyPatchArea::DrawRectangle(CVCModifyPatchArea& dialog, const QRect& rect)
{
    auto* view = dialog.findChild<CVCEditMeasuredPointGraphicsView*>(QStringLiteral("graphicsView"));
    QVERIFY(view);
    const QPoint from = view->mapFromScene(SceneAt(rect.left(), rect.top()));
    const QPoint to = view->mapFromScene(SceneAt(rect.left() + rect.width(), rect.top() + rect.height()));
    Drag(view->viewport(), from, to);
}

void TestModifyPatchArea::cleanup()
{
    m_model.reset();
    Drain();
    VR8Sim_Reset();
}

QSet<int> TestModifyPatchArea::GridLess(const QList<int>& removed)
{
    QSet<int> keys;
    for (int r = 0; r < ROWS; ++r)
        for (int c = 0; c < COLUMNS; ++c)
            keys << Key(0, r, c);
    for (int key : removed)
        keys.remove(key);
    return keys;
}

void TestModifyPatchArea::SelectPoints(CVCModifyPatchArea& dialog, const QList<int>& keys)
{
    auto* view = dialog.findChild<CVCEditMeasuredPointGraphicsView*>(QStringLiteral("graphicsView"));
    QVERIFY(view && view->scene());
    int selected = 0;
    for (QGraphicsItem* item : view->scene()->items()) {
        auto* point = dynamic_cast<CVCMeasuredPointGraphicsPatch*>(item);
        if (!point)
            continue;
        int area = 0, row = 0, column = 0;
        point->GetPosition(area, row, column);
        const bool wanted = keys.contains(Key(area, row, column));
        point->setSelected(wanted);
        selected += wanted && point->isSelected() ? 1 : 0;
    }
    QCOMPARE(selected, keys.size());
}

QPushButton* TestModifyPatchArea::Button(CVCModifyPatchArea& dialog, const char* name)
{
    return dialog.findChild<QPushButton*>(QLatin1String(name));
}

// Each row: the points deleted one command each, then "u"/"r" steps (undo or
// redo with the buttons), the way out, the result and the positions the
// buffer's page holds afterwards.
void TestModifyPatchArea::endingLeavesBuffer_data()
{
    QTest::addColumn<QList<QList<int>>>("deletions");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("ending");
    QTest::addColumn<int>("result");
    QTest::addColumn<QList<int>>("removed");

    const QList<QList<int>> two { { Key(0, 0, 0) }, { Key(0, 2, 3), Key(0, 1, 3) } };
    QTest::newRow("cancel after deleting") << two << "" << "pushCancel" << 0 << QList<int>();
    QTest::newRow("escape after deleting") << two << "" << "escape" << 0 << QList<int>();
    QTest::newRow("close after deleting") << two << "" << "close" << 0 << QList<int>();
    QTest::newRow("measurement after deleting")
        << two << "" << "pushStartMeasurement" << 2 << QList<int> { Key(0, 0, 0), Key(0, 2, 3), Key(0, 1, 3) };
    QTest::newRow("measurement after one undo")
        << two << "u" << "pushStartMeasurement" << 2 << QList<int> { Key(0, 0, 0) };
    QTest::newRow("measurement after undo all and one redo")
        << two << "uur" << "pushStartMeasurement" << 2 << QList<int> { Key(0, 0, 0) };
    QTest::newRow("measurement with nothing deleted")
        << QList<QList<int>>() << "" << "pushStartMeasurement" << 2 << QList<int>();
}

void TestModifyPatchArea::endingLeavesBuffer()
{
    QFETCH(QList<QList<int>>, deletions);
    QFETCH(QString, steps);
    QFETCH(QString, ending);
    QFETCH(int, result);
    QFETCH(QList<int>, removed);

    CVCModifyPatchArea dialog(nullptr, m_model.get(), 0, true);
    Show(dialog);
    QPushButton* undo = Button(dialog, "pushUndo");
    QPushButton* redo = Button(dialog, "pushRedo");
    QVERIFY(!undo->isEnabled() && !redo->isEnabled());

    for (const QList<int>& keys : deletions) {
        SelectPoints(dialog, keys);
        QTest::mouseClick(Button(dialog, "pushDelete"), Qt::LeftButton);
        QVERIFY(undo->isEnabled());
        QVERIFY(!redo->isEnabled());
    }
    for (QChar step : steps) {
        QPushButton* button = step == QLatin1Char('u') ? undo : redo;
        QVERIFY(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
    }

    if (ending == QLatin1String("escape"))
        QTest::keyClick(&dialog, Qt::Key_Escape);
    else if (ending == QLatin1String("close"))
        dialog.close();
    else
        QTest::mouseClick(Button(dialog, ending.toLatin1().constData()), Qt::LeftButton);
    QTRY_VERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), result);

    const tChartDefinitionDataSheets* chart = m_model->GetSelectChartDefinition();
    tMeasurementDataSheets* measure = nullptr;
    QVERIFY(FuncSucceeded(m_model->GetSelectMeasurementData(&measure)));
    // The kept points are regrouped into new areas, so a point is known by
    // where the VR-8 found it: the cell of the original grid.
    const QSet<int> expected = GridLess(removed);
    QCOMPARE(int(chart->Sheets[0].PatchCount), expected.size());
    QCOMPARE(measure->Sheets[0].PatchCount, expected.size());
    const QSet<int> patches = ChartPositions(chart->Sheets[0]);
    QSet<int> measured;
    for (int i = 0; i < measure->Sheets[0].PatchCount; ++i) {
        const tMeasurementData::tMeasureData& point = measure->Sheets[0].MeasureData[i];
        measured << Key(0, (point.PositionY - 2800) / 700, (point.PositionX - 1800) / 700);
        // Every measuring point still has its chart patch.
        QVERIFY(patches.contains(Key(point.Area, point.Row, point.Column)));
    }
    QCOMPARE(measured, expected);
}

void TestModifyPatchArea::deletingEveryPointDisablesTheWaysOut()
{
    QList<int> all;
    for (int key : GridLess({}))
        all << key;
    CVCModifyPatchArea dialog(nullptr, m_model.get(), 0, true);
    Show(dialog);
    QPushButton* measure = Button(dialog, "pushStartMeasurement");
    QPushButton* registerChart = Button(dialog, "pushRegisterChart");
    QVERIFY(measure->isEnabled() && registerChart->isEnabled());
    QVERIFY(!Button(dialog, "pushClipping")->isEnabled() && !Button(dialog, "pushAddMeasurePoint")->isEnabled());

    SelectPoints(dialog, all.mid(0, 1));
    QTest::keyClick(dialog.findChild<CVCEditMeasuredPointGraphicsView*>(), Qt::Key_Delete);
    QVERIFY(measure->isEnabled());
    SelectPoints(dialog, all.mid(1));
    QTest::mouseClick(Button(dialog, "pushDelete"), Qt::LeftButton);
    QVERIFY(!measure->isEnabled());
    QVERIFY(!registerChart->isEnabled());

    QTest::mouseClick(Button(dialog, "pushUndo"), Qt::LeftButton);
    QVERIFY(measure->isEnabled());
    QVERIFY(registerChart->isEnabled());
    QVERIFY(Button(dialog, "pushRedo")->isEnabled());
    QVERIFY(Button(dialog, "pushUndo")->isEnabled());
    dialog.reject();

    // Without a finished pre-scan only registering is offered.
    CVCModifyPatchArea waiting(nullptr, m_model.get(), 0, false);
    QVERIFY(!Button(waiting, "pushStartMeasurement")->isEnabled());
    QVERIFY(Button(waiting, "pushRegisterChart")->isEnabled());
}

void TestModifyPatchArea::deletingNothingPushesNoCommand()
{
    CVCModifyPatchArea dialog(nullptr, m_model.get(), 0, true);
    Show(dialog);
    SelectPoints(dialog, {});
    QTest::mouseClick(Button(dialog, "pushDelete"), Qt::LeftButton);
    QVERIFY(!Button(dialog, "pushUndo")->isEnabled());
    QTest::mouseClick(Button(dialog, "pushStartMeasurement"), Qt::LeftButton);
    QCOMPARE(dialog.result(), 2);
    QCOMPARE(ChartPositions(m_model->GetSelectChartDefinition()->Sheets[0]), GridLess({}));
}

void TestModifyPatchArea::registerChartStoresTheEditedLayout()
{
    const int before = m_model->GetDesignationChart().size();
    CVCModifyPatchArea dialog(nullptr, m_model.get(), 0, false);
    Show(dialog);
    SelectPoints(dialog, { Key(0, 1, 1), Key(0, 1, 2) });
    QTest::mouseClick(Button(dialog, "pushDelete"), Qt::LeftButton);
    QTest::mouseClick(Button(dialog, "pushRegisterChart"), Qt::LeftButton);
    QCOMPARE(dialog.result(), 1);

    const QList<tChartDesigData>& charts = m_model->GetDesignationChart();
    QCOMPARE(charts.size(), before + 1);
    const tChartDesigData& stored = charts.last();
    QCOMPARE(stored.MeasurementDiameter, 1);
    tChartDefinitionDataSheets read;
    QCOMPARE(m_model->ReadDesignationChart(read, stored.FileID), 0);
    const int recognition = read.Recog;
    const unsigned readPatches = read.SheetCount == 1 && read.Sheets ? read.Sheets[0].PatchCount : 0;
    FreeChart(read);
    QCOMPARE(recognition, 4);
    QCOMPARE(int(readPatches), ROWS * COLUMNS - 2);
    QCOMPARE(stored.SheetCount, 1);
    QCOMPARE(stored.PatchCount, ROWS * COLUMNS - 2);
    QVERIFY(!stored.Name.isEmpty());
    // The buffer's chart page is the edited one.
    QCOMPARE(int(m_model->GetSelectChartDefinition()->Sheets[0].PatchCount), ROWS * COLUMNS - 2);
}

// While not every patch is measured, a registered chart takes the measured
// display colours of the points measured so far and white elsewhere.
void TestModifyPatchArea::partlyMeasuredChartTakesMeasuredColours()
{
    tMeasurementDataSheets* measure = nullptr;
    QVERIFY(FuncSucceeded(m_model->GetSelectMeasurementData(&measure)));
    const tChartDefinitionData& page = m_model->GetSelectChartDefinition()->Sheets[0];
    QCOMPARE(page.PatchColors[0].ColorSpace, 1);  // RGB, so the colours read back as given
    measure->MeasuredCount = 5;
    measure->Sheets[0].Page = 1;  // the sheet measures chart page 1
    for (int i = 0; i < measure->Sheets[0].PatchCount; ++i) {
        tMeasurementData::tMeasureData& point = measure->Sheets[0].MeasureData[i];
        point.ColorValue[0] = 40.0f;
        point.ColorValue[1] = 120.0f + point.Column;
        point.ColorValue[2] = 200.0f;
    }
    const int before = m_model->GetDesignationChart().size();
    CVCModifyPatchArea dialog(nullptr, m_model.get(), 0, false);
    QTest::mouseClick(Button(dialog, "pushRegisterChart"), Qt::LeftButton);
    QCOMPARE(dialog.result(), 1);
    QCOMPARE(m_model->GetDesignationChart().size(), before + 1);

    tChartDefinitionDataSheets read;
    QCOMPARE(m_model->ReadDesignationChart(read, m_model->GetDesignationChart().last().FileID), 0);
    QVERIFY(read.Sheets && read.Sheets[0].PatchCount == unsigned(ROWS * COLUMNS));
    QList<int> wrong;
    for (unsigned i = 0; i < read.Sheets[0].PatchCount; ++i) {
        const tChartDefinitionData::PatchColor& patch = read.Sheets[0].PatchColors[i];
        // The first five points of the grid (row by row) were measured.
        const bool measured = patch.Row * COLUMNS + patch.Column < 5;
        const float want[3] = { measured ? 40.0f : 255.0f, measured ? 120.0f + patch.Column : 255.0f,
                                measured ? 200.0f : 255.0f };
        for (int c = 0; c < 3; ++c) {
            if (qAbs(patch.ColorValue[c] - want[c]) > 0.6f)
                wrong << Key(patch.Area, patch.Row, patch.Column);
        }
    }
    FreeChart(read);
    QCOMPARE(wrong, QList<int>());
}

namespace {

// What goes wrong in a clipping result of the VR-8.
enum ClipFault {
    NoFault,
    PointMissing,      // one point fewer than the patch count
    CellTwice,         // one cell without a point, another with two
    RowOutOfRange,
    ColumnOutOfRange,
    AreaOutOfRange,
    NegativeArea,
    AreaCountAboveRecord,
    AreaCountNegative,
    ShortLayout,       // an area whose patch count is not rows x columns
    CellsDisagree,     // the patch count is not the cells of the areas
    ClipCountAboveRecord,
    PageFull           // the page's area and 50 found ones
};

} // namespace

Q_DECLARE_METATYPE(ClipFault)

// The VR-8 found one 2 x 3 area (or, for PageFull, fifty of one patch) with
// its points; a consistent result is appended after the page's own patches,
// anything else leaves the copies alone.
void TestModifyPatchArea::appendFoundAreas_data()
{
    QTest::addColumn<ClipFault>("fault");
    QTest::addColumn<int>("result");
    QTest::newRow("consistent") << NoFault << 0;
    QTest::newRow("a point missing") << PointMissing << 406;
    QTest::newRow("a cell twice, another none") << CellTwice << 406;
    QTest::newRow("row out of range") << RowOutOfRange << 406;
    QTest::newRow("column out of range") << ColumnOutOfRange << 406;
    QTest::newRow("area out of range") << AreaOutOfRange << 406;
    QTest::newRow("negative area") << NegativeArea << 406;
    QTest::newRow("51 areas") << AreaCountAboveRecord << 406;
    QTest::newRow("negative area count") << AreaCountNegative << 406;
    QTest::newRow("layout count not rows x columns") << ShortLayout << 406;
    QTest::newRow("cells and patch count disagree") << CellsDisagree << 406;
    QTest::newRow("51 clip quadrilaterals") << ClipCountAboveRecord << 406;
    QTest::newRow("page full") << PageFull << 405;
}

void TestModifyPatchArea::appendFoundAreas()
{
    QFETCH(ClipFault, fault);
    QFETCH(int, result);
    const QByteArray before = SnapshotAfterMeasurement();
    int highestPointID = 0;
    for (int i = 0; i < BufferSheet(*m_model).PatchCount; ++i)
        highestPointID = qMax(highestPointID, BufferSheet(*m_model).MeasureData[i].ID);

    tVR8_ChartCoordinate coordinate;
    std::memset(&coordinate, 0, sizeof coordinate);
    QList<tVR8_PatchMeasurePoint> points;
    if (fault == PageFull) {
        coordinate.AreaCount = 50;
        for (int a = 0; a < 50; ++a) {
            coordinate.AreaLayout[a] = { 1, 1, 1 };
            coordinate.AreaCoordinate[a] = { 1000 + 1000 * (a % 10), 6000 + 1000 * (a / 10), 600, 600, 700, 700 };
            points.append({ 1300 + 1000 * (a % 10), 6300 + 1000 * (a / 10), a, 0, 0 });
        }
    } else {
        coordinate.AreaCount = 1;
        coordinate.AreaLayout[0] = { 2, 3, 6 };
        coordinate.AreaCoordinate[0] = { 6000, 8000, 500, 500, 600, 600 };
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 3; ++c)
                points.append({ 6250 + 600 * c + 7, 8250 + 600 * r + 3, 0, r, c });
    }
    coordinate.PatchCount = points.size();
    switch (fault) {
    case PointMissing: points.removeLast(); break;
    case CellTwice: points[4].Column = 0; break;
    case RowOutOfRange: points[5].Row = 2; break;
    case ColumnOutOfRange: points[5].Column = 3; break;
    case AreaOutOfRange: points[0].Area = 1; break;
    case NegativeArea: points[0].Area = -1; break;
    case AreaCountAboveRecord: coordinate.AreaCount = 51; break;
    case AreaCountNegative: coordinate.AreaCount = -1; break;
    case ShortLayout: coordinate.AreaLayout[0].PatchCount = 5; break;
    case CellsDisagree:
        coordinate.AreaLayout[0] = { 2, 2, 4 };
        points[4].Row = 0; // every point in range of a 2 x 2 grid, but six of them
        points[4].Column = 0;
        points[5].Row = 1;
        points[5].Column = 0;
        break;
    case ClipCountAboveRecord: coordinate.Clip = 1; coordinate.ClipAreaCount = 51; break;
    default: break;
    }

    CVCModifyPatchArea dialog(nullptr, m_model.get(), 0, true);
    QCOMPARE(int(dialog.AppendChartMeasureArea(coordinate, points)), result);
    dialog.pushStartMeasurement();
    QCOMPARE(dialog.result(), 2);
    if (result != 0) {
        QCOMPARE(Snapshot(*m_model), before);
        return;
    }

    const tChartDefinitionData& page = BufferPage(*m_model);
    const tMeasurementData& sheet = BufferSheet(*m_model);
    QCOMPARE(page.AreaCount, 2u);
    QCOMPARE(page.AreaLayout[1].RowCount, 2);
    QCOMPARE(page.AreaLayout[1].ColumnCount, 3);
    QCOMPARE(page.AreaCoordinate[1].LeftTopX, 6000);
    QCOMPARE(int(page.PatchCount), ROWS * COLUMNS + 6);
    QCOMPARE(sheet.PatchCount, ROWS * COLUMNS + 6);
    QCOMPARE(m_model->GetSelectChartDefinition()->ChartPatchCount, unsigned(ROWS * COLUMNS + 6));
    for (int i = 0; i < 6; ++i) {
        const tChartDefinitionData::PatchColor& patch = page.PatchColors[ROWS * COLUMNS + i];
        QCOMPARE(patch.ID, ROWS * COLUMNS + 1 + i);
        QCOMPARE(Key(patch.Area, patch.Row, patch.Column), Key(1, i / 3, i % 3));
        QCOMPARE(patch.ColorSpace, 1);
        QCOMPARE(patch.ColorValue[0], 255.0f);
        QCOMPARE(patch.ColorValue[2], 255.0f);
        QCOMPARE(patch.ColorValue[3], 0.0f);
        const tMeasurementData::tMeasureData& point = sheet.MeasureData[ROWS * COLUMNS + i];
        QCOMPARE(point.ID, highestPointID + 1 + i);
        QCOMPARE(Key(point.Area, point.Row, point.Column), Key(1, i / 3, i % 3));
        QCOMPARE(point.PositionX, 6250 + 600 * (i % 3) + 7);
        QCOMPARE(point.PositionY, 8250 + 600 * (i / 3) + 3);
        QCOMPARE(point.ColorSpace, 0);
        QCOMPARE(point.ColorValue[0], 0.0f);
        QVERIFY(std::all_of(point.PreRadFactor.Value, point.PreRadFactor.Value + PRE_RAD_FACTOR_COUNT,
                            [](float v) { return v == 0.0f; }));
    }
    // The page's own patches and points are kept as they were.
    QCOMPARE(page.PatchColors[0].ID, 1);
    QCOMPARE(sheet.MeasureData[ROWS * COLUMNS - 1].PositionX, 1800 + 700 * (COLUMNS - 1));
}

// A designed grid gets a point at every patch centre; new patches take the
// colour space of the chart's last patch at its initial value, and IDs go on
// after the highest of the page, past 9999 from 1.
void TestModifyPatchArea::appendDesignedArea_data()
{
    QTest::addColumn<int>("colorSpace");
    QTest::addColumn<int>("highestID");
    QTest::addColumn<float>("initial");
    QTest::addColumn<QList<int>>("ids");
    QTest::newRow("RGB") << 1 << ROWS * COLUMNS << 255.0f << QList<int> { 13, 14, 15, 16, 17, 18 };
    QTest::newRow("CMYK") << 2 << ROWS * COLUMNS << 0.0f << QList<int> { 13, 14, 15, 16, 17, 18 };
    QTest::newRow("IDs past 9999") << 1 << 9998 << 255.0f << QList<int> { 9999, 1, 2, 3, 4, 5 };
    QTest::newRow("highest ID 9999") << 1 << 9999 << 255.0f << QList<int> { 1, 2, 3, 4, 5, 6 };
}

void TestModifyPatchArea::appendDesignedArea()
{
    QFETCH(int, colorSpace);
    QFETCH(int, highestID);
    QFETCH(float, initial);
    QFETCH(QList<int>, ids);
    {
        tChartDefinitionData& page = BufferPage(*m_model);
        tMeasurementData& sheet = BufferSheet(*m_model);
        // The colour space of the last patch is the one of new patches.
        page.PatchColors[page.PatchCount - 1].ColorSpace = colorSpace;
        page.PatchColors[page.PatchCount - 1].ID = highestID;
        sheet.MeasureData[sheet.PatchCount - 1].ID = highestID;
    }

    CVCModifyPatchArea dialog(nullptr, m_model.get(), 0, true);
    QCOMPARE(int(dialog.AppendChartMeasureArea(DesignedGrid())), 0);
    dialog.pushStartMeasurement();
    QCOMPARE(dialog.result(), 2);

    const tChartDefinitionData& page = BufferPage(*m_model);
    const tMeasurementData& sheet = BufferSheet(*m_model);
    QCOMPARE(page.AreaCount, 2u);
    QCOMPARE(page.AreaCoordinate[1].PatchWidthGap, 1000);
    QCOMPARE(int(page.PatchCount), ROWS * COLUMNS + 6);
    QCOMPARE(sheet.PatchCount, ROWS * COLUMNS + 6);
    QList<int> patchIDs, pointIDs;
    for (int i = 0; i < 6; ++i) {
        const tChartDefinitionData::PatchColor& patch = page.PatchColors[ROWS * COLUMNS + i];
        const tMeasurementData::tMeasureData& point = sheet.MeasureData[ROWS * COLUMNS + i];
        patchIDs << patch.ID;
        pointIDs << point.ID;
        QCOMPARE(Key(patch.Area, patch.Row, patch.Column), Key(1, i / 3, i % 3));
        QCOMPARE(Key(point.Area, point.Row, point.Column), Key(1, i / 3, i % 3));
        QCOMPARE(patch.ColorSpace, colorSpace);
        QCOMPARE(point.ColorSpace, colorSpace);
        for (int v = 0; v < PATCH_COLOR_VALUE_MAX; ++v) {
            const float want = v < colorSpace + 2 ? initial : 0.0f;
            QCOMPARE(patch.ColorValue[v], want);
            QCOMPARE(point.ColorValue[v], want);
        }
        // the centre of the designed patch
        QCOMPARE(point.PositionX, 5000 + 400 + 1000 * (i % 3));
        QCOMPARE(point.PositionY, 9000 + 300 + 900 * (i / 3));
    }
    QCOMPARE(patchIDs, ids);
    QCOMPARE(pointIDs, ids);
}

void TestModifyPatchArea::designedAreaRefused_data()
{
    // The designed grid (2 x 3 points, 10 and 9 mm apart, the first at 54 x 93 mm) with its own
    // rows and columns and its corner at (left, top); the sheet is 210 x 297 mm.
    QTest::addColumn<int>("pageAreas");
    QTest::addColumn<int>("layoutPatches");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("result");
    QTest::newRow("page of 49 areas takes one more") << 49 << 6 << 2 << 3 << 5000 << 9000 << 0;
    QTest::newRow("page of 50 areas") << 50 << 6 << 2 << 3 << 5000 << 9000 << 404;
    QTest::newRow("patch count not the cells") << 1 << 7 << 2 << 3 << 5000 << 9000 << 406;
    QTest::newRow("30 x 90 points run far past the sheet") << 1 << 2700 << 30 << 90 << 5000 << 9000 << 407;
    QTest::newRow("last point 0.01 mm inside the right edge") << 1 << 6 << 2 << 3 << 18599 << 9000 << 0;
    QTest::newRow("last point on the right edge") << 1 << 6 << 2 << 3 << 18600 << 9000 << 407;
    QTest::newRow("last point 0.01 mm inside the bottom edge") << 1 << 6 << 2 << 3 << 5000 << 28499 << 0;
    QTest::newRow("last point on the bottom edge") << 1 << 6 << 2 << 3 << 5000 << 28500 << 407;
    QTest::newRow("first point left of the sheet") << 1 << 6 << 2 << 3 << -401 << 9000 << 407;
    QTest::newRow("first point above the sheet") << 1 << 6 << 2 << 3 << 5000 << -301 << 407;
    QTest::newRow("first point on the top-left corner") << 1 << 6 << 2 << 3 << -400 << -300 << 0;
}

void TestModifyPatchArea::designedAreaRefused()
{
    QFETCH(int, pageAreas);
    QFETCH(int, layoutPatches);
    QFETCH(int, rows);
    QFETCH(int, columns);
    QFETCH(int, left);
    QFETCH(int, top);
    QFETCH(int, result);
    Prescan(SinglePatchAreas(pageAreas));
    const QByteArray before = SnapshotAfterMeasurement();
    tChartDefinitionData layout = DesignedGrid();
    layout.PatchCount = unsigned(layoutPatches);
    layout.AreaLayout[0] = { rows, columns, rows * columns };
    layout.AreaCoordinate[0].LeftTopX = left;
    layout.AreaCoordinate[0].LeftTopY = top;

    CVCModifyPatchArea dialog(nullptr, m_model.get(), 0, true);
    QCOMPARE(int(dialog.AppendChartMeasureArea(layout)), result);
    dialog.pushStartMeasurement();
    if (result != 0) {
        QCOMPARE(Snapshot(*m_model), before);
        return;
    }
    QCOMPARE(m_model->GetSelectChartDefinition()->Sheets[0].AreaCount, unsigned(pageAreas + 1));
    QCOMPARE(int(m_model->GetSelectChartDefinition()->Sheets[0].PatchCount), pageAreas + 6);
}

// With one rectangle drawn, adding needs room for one more area after the
// deletions in effect and clipping also a finished pre-scan; a second
// rectangle drawn with Control held leaves only clipping; a click clears both.
void TestModifyPatchArea::rectangleButtons_data()
{
    QTest::addColumn<int>("singles");
    QTest::addColumn<bool>("column");       // an area of three patches one above the other
    QTest::addColumn<bool>("deleteMiddle"); // its middle deleted: it falls into two areas
    QTest::addColumn<bool>("canMeasure");
    QTest::addColumn<bool>("add");
    QTest::addColumn<bool>("clip");
    QTest::newRow("1 area") << 1 << false << false << true << true << true;
    QTest::newRow("49 areas") << 49 << false << false << true << true << true;
    QTest::newRow("49 areas, not pre-scanned") << 49 << false << false << false << true << false;
    QTest::newRow("50 areas") << 50 << false << false << true << false << false;
    QTest::newRow("49 areas, a column of three") << 48 << true << false << true << true << true;
    QTest::newRow("49 areas, 50 after the deletion") << 48 << true << true << true << false << false;
}

void TestModifyPatchArea::rectangleButtons()
{
    QFETCH(int, singles);
    QFETCH(bool, column);
    QFETCH(bool, deleteMiddle);
    QFETCH(bool, canMeasure);
    QFETCH(bool, add);
    QFETCH(bool, clip);
    QVector<Grid> areas = SinglePatchAreas(singles);
    if (column)
        areas.append({ 3, 1, 9500, 1000, 600, 700 });
    Prescan(areas);

    CVCModifyPatchArea dialog(nullptr, m_model.get(), 0, canMeasure);
    Show(dialog);
    QPushButton* addButton = Button(dialog, "pushAddMeasurePoint");
    QPushButton* clipButton = Button(dialog, "pushClipping");
    if (deleteMiddle) {
        SelectPoints(dialog, { Key(singles, 1, 0) });
        QTest::mouseClick(Button(dialog, "pushDelete"), Qt::LeftButton);
    }
    QVERIFY(!addButton->isEnabled() && !clipButton->isEnabled());

    DrawRectangle(dialog, QRect(1000, 10000, 5000, 2000));
    auto* view = dialog.findChild<CVCEditMeasuredPointGraphicsView*>(QStringLiteral("graphicsView"));
    QCOMPARE(view->GetClipRects().size(), 1);
    QCOMPARE(addButton->isEnabled(), add);
    QCOMPARE(clipButton->isEnabled(), clip);

    SendControl(view, true);
    DrawRectangle(dialog, QRect(1000, 13000, 3000, 2000));
    SendControl(view, false);
    QCOMPARE(view->GetClipRects().size(), 2);
    QVERIFY(!addButton->isEnabled());
    QCOMPARE(clipButton->isEnabled(), clip);

    DrawRectangle(dialog, QRect(2000, 16000, 0, 0)); // a click
    QVERIFY(view->GetClipRects().isEmpty());
    QVERIFY(!addButton->isEnabled() && !clipButton->isEnabled());
    dialog.reject();
}

// Whatever was appended, deleted or undone, Cancel, Escape and close leave
// the buffer exactly as it was.
void TestModifyPatchArea::endingAfterAppendingLeavesBuffer_data()
{
    QTest::addColumn<QString>("ending");
    QTest::newRow("cancel") << "cancel";
    QTest::newRow("escape") << "escape";
    QTest::newRow("close") << "close";
}

void TestModifyPatchArea::endingAfterAppendingLeavesBuffer()
{
    QFETCH(QString, ending);
    const QByteArray before = Snapshot(*m_model);
    QVERIFY(!before.isEmpty());
    CVCModifyPatchArea dialog(nullptr, m_model.get(), 0, true);
    Show(dialog);
    SelectPoints(dialog, { Key(0, 1, 1) });
    QTest::mouseClick(Button(dialog, "pushDelete"), Qt::LeftButton);
    QCOMPARE(int(dialog.AppendChartMeasureArea(DesignedGrid())), 0);
    tVR8_ChartCoordinate coordinate;
    std::memset(&coordinate, 0, sizeof coordinate);
    coordinate.AreaCount = 1;
    coordinate.PatchCount = 1;
    coordinate.AreaLayout[0] = { 1, 1, 1 };
    coordinate.AreaCoordinate[0] = { 9000, 9000, 600, 600, 700, 700 };
    QCOMPARE(int(dialog.AppendChartMeasureArea(coordinate, { { 9300, 9300, 0, 0, 0 } })), 0);
    SelectPoints(dialog, { Key(0, 2, 2) });
    QTest::mouseClick(Button(dialog, "pushDelete"), Qt::LeftButton);
    QTest::mouseClick(Button(dialog, "pushUndo"), Qt::LeftButton);

    if (ending == QLatin1String("escape"))
        QTest::keyClick(&dialog, Qt::Key_Escape);
    else if (ending == QLatin1String("close"))
        dialog.close();
    else
        QTest::mouseClick(Button(dialog, "pushCancel"), Qt::LeftButton);
    QTRY_VERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), 0);
    QCOMPARE(Snapshot(*m_model), before);
}

// A rectangle drawn with the mouse, "Add Measure Point", the counts, then the
// layout dialog: a new area of points at the designed patch centres, IDs on
// after the highest.  Cancelling either dialog adds nothing.
void TestModifyPatchArea::rectangleAddsAnAreaThroughBothDialogs_data()
{
    QTest::addColumn<bool>("acceptCounts");
    QTest::addColumn<bool>("acceptLayout");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    QTest::newRow("both accepted") << true << true << 2 << 3;
    QTest::newRow("counts cancelled") << false << true << 2 << 3;
    QTest::newRow("layout cancelled") << true << false << 2 << 3;
    // 90 columns of at least 6 mm from 50 mm on: far past the 210 mm sheet.
    QTest::newRow("30 x 90 points past the sheet") << true << true << 30 << 90;
}

void TestModifyPatchArea::rectangleAddsAnAreaThroughBothDialogs()
{
    QFETCH(bool, acceptCounts);
    QFETCH(bool, acceptLayout);
    QFETCH(int, rows);
    QFETCH(int, columns);
    const bool offSheet = columns == 90;
    const QByteArray before = SnapshotAfterMeasurement();
    CVCModifyPatchArea dialog(nullptr, m_model.get(), 0, true);
    Show(dialog);
    // One deletion in effect: it is applied before the area goes in.
    SelectPoints(dialog, { Key(0, 0, 0) });
    QTest::mouseClick(Button(dialog, "pushDelete"), Qt::LeftButton);

    ModalWatcher watcher;
    watcher.onDialog = [&](QDialog* shown) {
        if (auto* counts = qobject_cast<CVCAddMeasurePoint*>(shown)) {
            counts->findChild<QSpinBox*>(QStringLiteral("spinRow"))->setValue(rows);
            counts->findChild<QSpinBox*>(QStringLiteral("spinColumn"))->setValue(columns);
            acceptCounts ? counts->accept() : counts->reject();
        } else if (auto* layout = qobject_cast<CVCModifyChart*>(shown)) {
            acceptLayout ? layout->accept() : layout->reject();
        }
    };
    // 30 x 12 mm: 2 rows of 6 mm, 3 columns of 10 mm
    DrawRectangle(dialog, QRect(5000, 11000, 3000, 1200));
    QPushButton* add = Button(dialog, "pushAddMeasurePoint");
    QVERIFY(add->isEnabled());
    QTest::mouseClick(add, Qt::LeftButton);
    QStringList expectedDialogs { QStringLiteral("Add Measure Point") };
    if (acceptCounts)
        expectedDialogs << QStringLiteral("Modify Chart Dialog");
    watcher.dialogs.removeAll(QStringLiteral("Edit Patch Area"));
    QCOMPARE(watcher.dialogs, expectedDialogs);
    auto* view = dialog.findChild<CVCEditMeasuredPointGraphicsView*>(QStringLiteral("graphicsView"));
    // Points off the sheet are refused with a word; nothing else is said.
    QCOMPARE(watcher.boxes,
             offSheet ? QStringList { GetErrorData(MessageMeasurePointOffSheet).message } : QStringList());
    if (!acceptCounts || !acceptLayout || offSheet) {
        // The rectangle stays for another try; the deletion is still undoable.
        QCOMPARE(view->GetClipRects().size(), 1);
        QVERIFY(add->isEnabled());
        QVERIFY(Button(dialog, "pushUndo")->isEnabled());
        QTest::mouseClick(Button(dialog, "pushUndo"), Qt::LeftButton);
        dialog.pushStartMeasurement();
        QCOMPARE(Snapshot(*m_model), before);
        return;
    }
    QVERIFY(view->GetClipRects().isEmpty());
    QVERIFY(!add->isEnabled());
    QVERIFY(!Button(dialog, "pushUndo")->isEnabled());
    int shown = 0;
    for (QGraphicsItem* item : view->scene()->items())
        shown += dynamic_cast<CVCMeasuredPointGraphicsPatch*>(item) ? 1 : 0;
    QCOMPARE(shown, ROWS * COLUMNS - 1 + 6);

    dialog.pushStartMeasurement();
    QCOMPARE(dialog.result(), 2);
    const tChartDefinitionData& page = BufferPage(*m_model);
    const tMeasurementData& sheet = BufferSheet(*m_model);
    QCOMPARE(int(page.PatchCount), ROWS * COLUMNS - 1 + 6);
    QCOMPARE(sheet.PatchCount, ROWS * COLUMNS - 1 + 6);
    const unsigned area = page.AreaCount - 1;
    const tChartDefinitionData::tAreaCoordinate& place = page.AreaCoordinate[area];
    QCOMPARE(page.AreaLayout[area].RowCount, 2);
    QCOMPARE(page.AreaLayout[area].ColumnCount, 3);
    // Where the rectangle was drawn, to the resolution of the screen.
    const int pixel = int(std::ceil(2540.0 / QApplication::desktop()->physicalDpiX())) * 3;
    QVERIFY2(qAbs(place.LeftTopX - 5000) <= pixel && qAbs(place.LeftTopY - 11000) <= pixel,
             qPrintable(QStringLiteral("%1, %2").arg(place.LeftTopX).arg(place.LeftTopY)));
    QVERIFY(qAbs(place.PatchWidth - 1000) <= pixel && qAbs(place.PatchHeight - 600) <= pixel);
    for (int i = 0; i < 6; ++i) {
        const int at = ROWS * COLUMNS - 1 + i;
        const tChartDefinitionData::PatchColor& patch = page.PatchColors[at];
        const tMeasurementData::tMeasureData& point = sheet.MeasureData[at];
        // The deletion renumbered the page's patches 1..11.
        QCOMPARE(patch.ID, ROWS * COLUMNS + i);
        QCOMPARE(Key(patch.Area, patch.Row, patch.Column), Key(int(area), i / 3, i % 3));
        QCOMPARE(Key(point.Area, point.Row, point.Column), Key(int(area), i / 3, i % 3));
        QCOMPARE(point.PositionX, place.LeftTopX + place.PatchWidth / 2 + place.PatchWidthGap * (i % 3));
        QCOMPARE(point.PositionY, place.LeftTopY + place.PatchHeight / 2 + place.PatchHeightGap * (i / 3));
    }
}

// Through the simulated tray: a page of two printed grids is pre-scanned and
// waits for confirmation (status 6).  The user deletes the points of the lower
// grid and clips a rectangle round it (beside one of bare paper): the VR-8
// finds the grid again, with its points at the printed patch centres.  A
// rectangle of bare paper alone finds nothing and says so.
void TestModifyPatchArea::clippingFindsThePrintedGrid()
{
    VR8Sim_Reset();
    const TestGrid upper { 4, 6, 15, 18, 15, 75 };
    const TestGrid lower { 3, 4, 12, 15, 30, 170 };
    const TestChart page = GridsPage({ upper, lower });
    tSetting setting = m_model->GetSetting();
    setting.ConfirmChart = true;
    m_model->SetSetting(setting);
    QList<int> errors, statuses;
    WatchErrorsAndStatuses(m_model.get(), errors, statuses);
    QVERIFY(ConnectSimulator(m_model.get()));
    WritePage(page, QString(), m_dir.filePath(QStringLiteral("tray/grids.tif")));
    QTRY_VERIFY_WITH_TIMEOUT(m_model->IsCompletePremesurement(), 30000);
    Drain();
    QVERIFY2(errors.isEmpty(), qPrintable(QString::number(errors.value(0))));
    QCOMPARE(int(m_model->GetSelectChartDefinition()->Sheets[0].PatchCount), 4 * 6 + 3 * 4);

    CVCModifyPatchArea dialog(nullptr, m_model.get(), 0, m_model->IsCompletePremesurement());
    Show(dialog);
    auto* view = dialog.findChild<CVCEditMeasuredPointGraphicsView*>(QStringLiteral("graphicsView"));
    for (QGraphicsItem* item : view->scene()->items()) {
        if (auto* point = dynamic_cast<CVCMeasuredPointGraphicsPatch*>(item))
            point->setSelected(point->sceneBoundingRect().center().y() > SceneAt(0, 16000).y());
    }
    QCOMPARE(view->scene()->selectedItems().size(), 3 * 4);
    QTest::mouseClick(Button(dialog, "pushDelete"), Qt::LeftButton);
    QPushButton* clip = Button(dialog, "pushClipping");

    DrawRectangle(dialog, QRect(13000, 16000, 7000, 12000)); // bare paper
    QVERIFY(clip->isEnabled());
    QTest::mouseClick(clip, Qt::LeftButton);
    QCOMPARE(errors, QList<int> { 29 });
    QVERIFY(view->GetClipRects().isEmpty());
    QVERIFY(!clip->isEnabled() && !Button(dialog, "pushUndo")->isEnabled());

    // Bare paper again, and with Control the rectangle round the lower grid:
    // both go to the instrument in one record.
    DrawRectangle(dialog, QRect(13000, 16000, 7000, 12000));
    SendControl(view, true);
    DrawRectangle(dialog, QRect(2500, 16500, 7000, 5500));
    SendControl(view, false);
    QCOMPARE(view->GetClipRects().size(), 2);
    QVERIFY(clip->isEnabled());
    QTest::mouseClick(clip, Qt::LeftButton);
    QCOMPARE(errors, QList<int> { 29 });
    QVERIFY(view->GetClipRects().isEmpty());
    QVERIFY(Button(dialog, "pushStartMeasurement")->isEnabled());
    dialog.pushStartMeasurement();
    QCOMPARE(dialog.result(), 2);

    const tChartDefinitionData& chartPage = BufferPage(*m_model);
    const tMeasurementData& sheet = BufferSheet(*m_model);
    QCOMPARE(chartPage.AreaCount, 2u);
    QCOMPARE(chartPage.AreaLayout[1].RowCount, 3);
    QCOMPARE(chartPage.AreaLayout[1].ColumnCount, 4);
    QCOMPARE(int(chartPage.PatchCount), 4 * 6 + 3 * 4);
    QCOMPARE(sheet.PatchCount, 4 * 6 + 3 * 4);
    const int tolerance = 2 * 9; // two pixels of the 300 dpi scan
    for (int i = 0; i < 3 * 4; ++i) {
        const int at = 4 * 6 + i;
        const tChartDefinitionData::PatchColor& patch = chartPage.PatchColors[at];
        const tMeasurementData::tMeasureData& point = sheet.MeasureData[at];
        QCOMPARE(patch.ID, 4 * 6 + 1 + i);
        QCOMPARE(Key(point.Area, point.Row, point.Column), Key(1, i / 4, i % 4));
        const QString where = QStringLiteral("row %1 column %2: %3, %4").arg(i / 4).arg(i % 4).arg(point.PositionX).arg(point.PositionY);
        QVERIFY2(qAbs(point.PositionX - lower.CentreX(i % 4)) <= tolerance, qPrintable(where));
        QVERIFY2(qAbs(point.PositionY - lower.CentreY(i / 4)) <= tolerance, qPrintable(where));
    }
}

QTEST_MAIN(TestModifyPatchArea)
#include "tst_modifypatcharea.moc"
