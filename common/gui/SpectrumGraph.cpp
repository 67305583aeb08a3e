#include "SpectrumGraph.h"

#include "MeasurementSettingsTree.h"
#include "WindowHelpers.h"

#include <QChart>
#include <QLegend>
#include <QLineSeries>
#include <QObject>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QValueAxis>

#include <cmath>
#include <iterator>

using QtCharts::QAbstractAxis;
using QtCharts::QChart;
using QtCharts::QLineSeries;
using QtCharts::QValueAxis;

namespace {

constexpr int SpectrumCount = 36;
constexpr int FirstWavelength = 380;
constexpr int WavelengthStep = 10;
constexpr int LegendMinimumHeight = 5;
// The dock is small: labels, titles and legend take a narrow font smaller
// than the interface's.  Grid lines mark every 20 nm and every 0.1 of
// reflectance.  A label at every line would not fit the dock at the window's
// default size: every third wavelength line and every second reflectance line
// (every fifth above 100 %) is labelled, the lines between are minor ticks.
constexpr int LabelPixelSize = 9;
constexpr int TitlePixelSize = 10;
constexpr int WavelengthTicks = 7;           // 380, 440, ... 740 nm
constexpr int WavelengthMinorTicks = 2;      // 19 lines, every 20 nm
constexpr int ReflectanceTicks = 6;          // 0.0, 0.2, ... 1.0
constexpr int ReflectanceMinorTicks = 1;     // 11 lines, every 0.1
constexpr int ReflectanceOver100Ticks = 4;   // 0.0, 0.5, 1.0, 1.5
constexpr int ReflectanceOver100MinorTicks = 4; // 16 lines, every 0.1

QString SeriesName(QTreeWidget* settings, MeasureConditionIndex condition)
{
    const QTreeWidgetItem* conditions = settings ? settings->topLevelItem(MeasurementSettingTopCondition) : nullptr;
    const QTreeWidgetItem* child = conditions ? conditions->child(static_cast<int>(condition)) : nullptr;
    if (child)
        return child->text(0);
    // The windows keep no condition without its row; should one slip through,
    // name the line after the condition itself.
    return GetMeasureConditionStringList().value(static_cast<int>(condition));
}

} // namespace

double SpectrumGraphValue(float value)
{
    return std::floor(static_cast<double>(value) * 100.0 + 0.5) / 100.0;
}

void ResetSpectrumGraph(QChart* chart, QValueAxis* x, QValueAxis* y, bool over100)
{
    if (!chart || !x || !y)
        return;
    chart->removeAllSeries();
    const QList<QAbstractAxis*> axes = chart->axes();
    for (QAbstractAxis* axis : axes) {
        chart->removeAxis(axis);
        if (axis != x && axis != y)
            delete axis;
    }

    const QFont font = GetLabelFont(TitlePixelSize);
    const QFont labels = GetLabelFont(LabelPixelSize);

    x->setTitleFont(font);
    x->setLabelsFont(labels);
    x->setTitleText(QObject::tr("Wavelength") + QStringLiteral(" (nm)"));
    x->setRange(380, 740);
    x->setTickCount(WavelengthTicks);
    x->setMinorTickCount(WavelengthMinorTicks);
    x->setLabelFormat(QStringLiteral("%d"));
    chart->addAxis(x, Qt::AlignBottom);

    y->setTitleFont(font);
    y->setLabelsFont(labels);
    y->setTitleText(QObject::tr("Reflectance"));
    if (over100) {
        y->setRange(0.0, 1.5);
        y->setTickCount(ReflectanceOver100Ticks);
        y->setMinorTickCount(ReflectanceOver100MinorTicks);
    } else {
        y->setRange(0.0, 1.0);
        y->setTickCount(ReflectanceTicks);
        y->setMinorTickCount(ReflectanceMinorTicks);
    }
    y->setLabelFormat(QStringLiteral("%.1f"));
    chart->addAxis(y, Qt::AlignLeft);
}

bool IsSpectrumOver100(const QVector<MeasureConditionIndex>& conditions, const tPatchValue* value)
{
    if (!value)
        return false;
    const int blocks = static_cast<int>(std::size(value->MeasureValue));
    for (int i = 0; i < conditions.size() && i < blocks; ++i) {
        if (value->Uncalculated[i])
            continue;
        for (float v : value->MeasureValue[i].Spectrum) {
            if (v > 1.0f)
                return true;
        }
    }
    return false;
}

void DisplaySpectrumGraph(QChart* chart, QValueAxis* x, QValueAxis* y, const QVector<MeasureConditionIndex>& conditions,
                          tPatchValue* value, QTreeWidget* settings)
{
    if (!chart || !value)
        return;
    const int blocks = static_cast<int>(std::size(value->MeasureValue));
    for (int i = 0; i < conditions.size() && i < blocks; ++i) {
        // A condition whose values could not be calculated draws no curve.
        if (value->Uncalculated[i])
            continue;
        auto* series = new QLineSeries;
        const float* spectrum = value->MeasureValue[i].Spectrum;
        for (int j = 0; j < SpectrumCount; ++j)
            series->append(FirstWavelength + WavelengthStep * j, SpectrumGraphValue(spectrum[j]));
        series->setName(SeriesName(settings, conditions.at(i)));
        chart->addSeries(series);
        if (x)
            series->attachAxis(x);
        if (y)
            series->attachAxis(y);
    }
    chart->legend()->setFont(GetLabelFont(LabelPixelSize));
    chart->legend()->setMinimumHeight(LegendMinimumHeight);
    chart->legend()->setAlignment(Qt::AlignBottom);
}
