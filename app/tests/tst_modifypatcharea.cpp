// The measuring-point editor on a pre-scanned sheet: deleting with undo and
// redo, the button rules, and what the buffer holds after each way out.
#include "CDataBuffer.h"
#include "CModel.h"
#include "CVCEditMeasuredPointGraphicsView.h"
#include "CVCMeasuredPointGraphicsPatch.h"
#include "CVCModifyPatchArea.h"

#include "VR8SDK.h"

#include <QGraphicsScene>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int ROWS = 3;
constexpr int COLUMNS = 4;

// (area, row, column) of a point or patch as one comparable value.
int Key(int area, int row, int column) { return area * 10000 + row * 100 + column; }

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

private:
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
}

void TestModifyPatchArea::init()
{
    m_model.reset(new CModel(nullptr, &m_arguments));
    QCOMPARE(m_model->Initialize(), 0);
    m_model->SetSavePath(m_dir.path());
    tVR8_ChartCoordinate coordinate;
    std::memset(&coordinate, 0, sizeof coordinate);
    coordinate.Width = 21000;
    coordinate.Height = 29700;
    coordinate.AreaCount = 1;
    coordinate.PatchCount = ROWS * COLUMNS;
    coordinate.AreaLayout[0] = { ROWS, COLUMNS, ROWS * COLUMNS };
    coordinate.AreaCoordinate[0] = { 1500, 2500, 600, 600, 700, 700 };
    std::vector<tVR8_PatchMeasurePoint> points;
    for (int r = 0; r < ROWS; ++r)
        for (int c = 0; c < COLUMNS; ++c)
            points.push_back({ 1800 + 700 * c, 2800 + 700 * r, 0, r, c });
    std::vector<unsigned char> pixels(200 * 300, 200);
    tVR8_Image image { 200, 300, 8, 0, pixels.data() };
    QCOMPARE(m_model->GetDataBuffer()->SavePreMeasurementResult(&coordinate, &image, points.data(),
                                                                unsigned(points.size()), 7),
             0);
}

void TestModifyPatchArea::cleanup()
{
    m_model.reset();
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
    dialog.open();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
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
    dialog.open();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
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
    dialog.open();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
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
    dialog.open();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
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

QTEST_MAIN(TestModifyPatchArea)
#include "tst_modifypatcharea.moc"
