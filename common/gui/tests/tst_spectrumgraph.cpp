/*
 * Checks the drawing of spectra into a Qt chart: the reset that clears the chart and sets its two
 * axes, the test for values above 1.0 that selects the taller scale, the rounding of drawn values,
 * and the lines themselves. Graph holds a chart with the two axes that are reused from reset to
 * reset. A reset comes before drawing, since it attaches the axes on which the lines are placed.
 * Conditions and measured blocks are paired by position in the list, not by condition number.
 */
#include "TreeTestSupport.h"

#include "common/gui/SpectrumGraph.h"

#include <QApplication>
#include <QChart>
#include <QLegend>
#include <QLineSeries>
#include <QValueAxis>
#include <QtTest>

using namespace QtCharts;

namespace {

// The main window's graph: a chart without parent and two axes it keeps.
struct Graph
{
    QChart chart;
    QValueAxis* x = new QValueAxis;
    QValueAxis* y = new QValueAxis;
    // Runs before the chart member is destroyed, so the chart can still be asked for its axes.
    // Those it holds are deleted along with it; deleting them here as well would free them twice.
    ~Graph()
    {
        // Axes the chart does not hold are the caller's.
        if (!chart.axes().contains(x))
            delete x;
        if (!chart.axes().contains(y))
            delete y;
    }
};

// Grid lines of an axis: its labelled ticks and the minor ticks between them.
int GridLines(const QValueAxis* axis)
{
    // Minor ticks lie between two labelled ones, so there is one gap fewer than labels. For x, 7
    // labels with 2 minor ticks in each of 6 gaps give 7 + 12 = 19 lines.
    return axis->tickCount() + (axis->tickCount() - 1) * axis->minorTickCount();
}

// The cast gives null for a series of another type, which the callers do not expect.
QList<QLineSeries*> Lines(const QChart& chart)
{
    QList<QLineSeries*> lines;
    for (QAbstractSeries* series : chart.series())
        lines << qobject_cast<QLineSeries*>(series);
    return lines;
}

} // namespace

class TestSpectrumGraph : public QObject
{
    Q_OBJECT

private slots:
    void axes_data()
    {
        QTest::addColumn<bool>("over100");
        QTest::addColumn<double>("yMax");
        QTest::addColumn<int>("yLines");
        QTest::addColumn<int>("yLabels");
        // With labels at both ends, 6 labels over 1.0 stand 0.2 apart and 4 labels over 1.5 stand
        // 0.5 apart, while the grid stays at 0.1 in both cases.
        QTest::newRow("reflectance up to 1.0") << false << 1.0 << 11 << 6;
        QTest::newRow("fluorescent, up to 1.5") << true << 1.5 << 16 << 4;
    }

    void axes()
    {
        QFETCH(bool, over100);
        QFETCH(double, yMax);
        QFETCH(int, yLines);
        QFETCH(int, yLabels);
        Graph g;
        // A graph that already shows lines and a stray axis is reset.
        g.chart.addSeries(new QLineSeries);
        g.chart.addAxis(new QValueAxis, Qt::AlignRight);
        // The first reset uses the opposite scale, so the second has to change the range and ticks
        // and not merely leave them. It also shows that axes already in the chart can be passed in
        // again.
        ResetSpectrumGraph(&g.chart, g.x, g.y, !over100);
        ResetSpectrumGraph(&g.chart, g.x, g.y, over100);

        QVERIFY(g.chart.series().isEmpty());
        QCOMPARE(g.chart.axes(), (QList<QAbstractAxis*>{ g.x, g.y }));
        QCOMPARE(g.chart.axes(Qt::Horizontal), QList<QAbstractAxis*>{ g.x });
        QCOMPARE(g.x->alignment(), Qt::AlignBottom);
        QCOMPARE(g.y->alignment(), Qt::AlignLeft);
        QCOMPARE(g.x->min(), 380.0);
        QCOMPARE(g.x->max(), 740.0);
        // A line every 20 nm, a label every 60 nm.
        QCOMPARE(GridLines(g.x), 19);
        QCOMPARE(g.x->tickCount(), 7);
        QCOMPARE(g.x->labelFormat(), QStringLiteral("%d"));
        QCOMPARE(g.x->titleText(), QStringLiteral("Wavelength (nm)"));
        QCOMPARE(g.y->min(), 0.0);
        QCOMPARE(g.y->max(), yMax);
        // A line every 0.1.
        QCOMPARE(GridLines(g.y), yLines);
        QCOMPARE(g.y->tickCount(), yLabels);
        QCOMPARE(g.y->labelFormat(), QStringLiteral("%.1f"));
        QCOMPARE(g.y->titleText(), QStringLiteral("Reflectance"));
        QCOMPARE(g.x->titleFont().weight(), int(QFont::Normal));
        QCOMPARE(g.y->titleFont().weight(), int(QFont::Normal));
        // A narrow face, never the interface's monospace stand-in.
        QVERIFY(!QFontInfo(g.x->labelsFont()).fixedPitch());
        QVERIFY(g.x->labelsFont().pixelSize() < QFontInfo(QApplication::font()).pixelSize());
    }

    // Block is the place in the patch's measured values. Two conditions use blocks 0 and 1, so a
    // high value in block 2 does not count, and exactly 1.0 is not yet over.
    void over100_data()
    {
        QTest::addColumn<QList<int>>("list");
        QTest::addColumn<int>("block");
        QTest::addColumn<float>("value");
        QTest::addColumn<bool>("over");
        const QList<int> two{ MeasureConditionM0, MeasureConditionD65 };
        QTest::newRow("exactly 1.0") << two << 1 << 1.0f << false;
        QTest::newRow("above 1.0 in the second line") << two << 1 << 1.0001f << true;
        QTest::newRow("above 1.0 in a block not listed") << two << 2 << 1.3f << false;
        QTest::newRow("no conditions") << QList<int>{} << 0 << 1.3f << false;
    }

    void over100()
    {
        QFETCH(QList<int>, list);
        QVector<MeasureConditionIndex> conditions;
        for (int c : list)
            conditions << static_cast<MeasureConditionIndex>(c);
        QFETCH(int, block);
        QFETCH(float, value);
        QFETCH(bool, over);
        tPatchValue v;
        for (auto& b : v.MeasureValue)
            std::fill(std::begin(b.Spectrum), std::end(b.Spectrum), 0.5f);
        // Index 35 is the last of the 36 samples, so a scan that stops early would miss it. The
        // others stay at 0.5, well below the limit.
        v.MeasureValue[block].Spectrum[35] = value;
        QCOMPARE(IsSpectrumOver100(conditions, &v), over);
        QVERIFY(!IsSpectrumOver100(conditions, nullptr));
    }

    // Values are drawn with two decimals. 0.125 is exact in binary and so a true tie, which goes
    // up to 0.13, while 0.12499 stays at 0.12. Below zero, -0.0151 becomes -0.02.
    void rounding_data()
    {
        QTest::addColumn<float>("value");
        QTest::addColumn<double>("drawn");
        QTest::newRow("0.4567") << 0.4567f << 0.46;
        QTest::newRow("-0.005") << -0.005f << 0.0;
        QTest::newRow("half up") << 0.125f << 0.13;
        QTest::newRow("just below half") << 0.12499f << 0.12;
        QTest::newRow("-0.0151") << -0.0151f << -0.02;
        QTest::newRow("above 100 %") << 1.2345f << 1.23;
        QTest::newRow("zero") << 0.0f << 0.0;
    }

    void rounding()
    {
        QFETCH(float, value);
        QFETCH(double, drawn);
        // The tolerance allows for the last bits of a double but not for a result cut to float,
        // which would miss a value such as 0.46 by far more.
        QVERIFY2(qAbs(SpectrumGraphValue(value) - drawn) < 1e-12,
                 qPrintable(QString::number(SpectrumGraphValue(value))));
    }

    // The names come from the condition rows of the settings tree, so the tree is filled with the
    // lamp before the graph is drawn.
    void linesPerCondition()
    {
        QTreeWidget settings;
        BuildSettingsTree(settings);
        tMeasureConditionSetting setting = *GetDefaultMeasureConditionSetting();
        // Bits 0, 4 and 15 stand for M0, D65 and Lamp A. Their spectra are in blocks 0, 1 and 2,
        // which shows that the data is packed in list order.
        setting.MeasureConditionFlag = 0x1 | 0x10 | (1 << 15);
        DisplayDataMeasurementSettings(&settings, setting, IlluminantList({ QStringLiteral("Lamp A") }), false);
        const QVector<MeasureConditionIndex> conditions = GetMeasureConditionIndexList(setting.MeasureConditionFlag);
        QCOMPARE(conditions.size(), 3);

        tPatchValue v;
        for (int k = 0; k < 3; ++k) {
            // The small offset per block makes the raw spectra differ, though much of it
            // disappears in rounding: block 2, sample 1 is 0.022 and is drawn at 0.02.
            for (int j = 0; j < 36; ++j)
                v.MeasureValue[k].Spectrum[j] = 0.02f * j + 0.001f * k;
        }
        v.MeasureValue[1].Spectrum[7] = 0.4567f;

        Graph g;
        ResetSpectrumGraph(&g.chart, g.x, g.y, false);
        DisplaySpectrumGraph(&g.chart, g.x, g.y, conditions, &v, &settings);

        const QList<QLineSeries*> lines = Lines(g.chart);
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.at(0)->name(), QStringLiteral("M0"));
        QCOMPARE(lines.at(1)->name(), QStringLiteral("D65"));
        QCOMPARE(lines.at(2)->name(), QStringLiteral("Lamp A"));
        for (int k = 0; k < 3; ++k) {
            const QVector<QPointF> points = lines.at(k)->pointsVector();
            QCOMPARE(points.size(), 36);
            QCOMPARE(lines.at(k)->attachedAxes(), (QList<QAbstractAxis*>{ g.x, g.y }));
            for (int j = 0; j < 36; ++j) {
                // Samples lie 10 nm apart from 380, so the last one, j = 35, is at 730, just
                // inside the axis that ends at 740.
                QCOMPARE(points.at(j).x(), 380.0 + 10 * j);
                QCOMPARE(points.at(j).y(), SpectrumGraphValue(v.MeasureValue[k].Spectrum[j]));
            }
        }
        QCOMPARE(lines.at(1)->pointsVector().at(7).y(), 0.46);
        QCOMPARE(lines.at(2)->pointsVector().at(1).y(), 0.02); // 0.022 drawn at 0.02
        QCOMPARE(g.chart.legend()->alignment(), Qt::AlignBottom);
        QCOMPARE(g.chart.legend()->minimumHeight(), 5.0);
    }

    // An empty condition list or a missing patch adds no line and must not fail. A missing
    // settings tree is no reason to skip drawing, as the last call shows.
    void nothingToDraw()
    {
        Graph g;
        ResetSpectrumGraph(&g.chart, g.x, g.y, false);
        tPatchValue v;
        DisplaySpectrumGraph(&g.chart, g.x, g.y, {}, &v, nullptr);
        QVERIFY(g.chart.series().isEmpty());
        DisplaySpectrumGraph(&g.chart, g.x, g.y, { MeasureConditionM1 }, nullptr, nullptr);
        QVERIFY(g.chart.series().isEmpty());
        // Without a settings tree the line is named after the condition.
        DisplaySpectrumGraph(&g.chart, g.x, g.y, { MeasureConditionM1 }, &v, nullptr);
        QCOMPARE(Lines(g.chart).size(), 1);
        QCOMPARE(Lines(g.chart).first()->name(), QStringLiteral("M1"));
    }
};

QTEST_MAIN(TestSpectrumGraph)
#include "tst_spectrumgraph.moc"
