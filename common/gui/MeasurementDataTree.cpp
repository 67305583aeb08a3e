#include "MeasurementDataTree.h"

#include "MeasurementSettingsTree.h"
#include "Vocabulary.h"
#include "WindowHelpers.h"

#include <QApplication>
#include <QChar>
#include <QFontMetricsF>
#include <QObject>
#include <QStringList>
#include <QStyle>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <algorithm>
#include <iterator>

namespace {

constexpr int LabelColumn = 0;
constexpr int SettingsCheckColumn = 1;
const QString NotMeasured = QStringLiteral("---");
const QString Separator = QStringLiteral(", ");

QTreeWidgetItem* TopItem(QTreeWidget* tree, int row)
{
    return tree ? tree->topLevelItem(row) : nullptr;
}

QTreeWidgetItem* ChildItem(QTreeWidget* tree, int row, int child)
{
    QTreeWidgetItem* top = TopItem(tree, row);
    return top ? top->child(child) : nullptr;
}

QString Label(QTreeWidgetItem* item)
{
    return item ? item->text(LabelColumn) : QString();
}

bool IsTicked(const QTreeWidgetItem* item)
{
    return item && item->checkState(SettingsCheckColumn) != Qt::Unchecked;
}

void SetShown(QTreeWidgetItem* item, bool shown)
{
    if (item)
        item->setHidden(!shown);
}

QTreeWidgetItem* AddRow(QTreeWidgetItem* parent, const QString& label)
{
    auto* item = new QTreeWidgetItem(parent);
    item->setText(LabelColumn, label);
    return item;
}

QTreeWidgetItem* AddTopRow(QTreeWidget* tree, const QString& label)
{
    auto* item = new QTreeWidgetItem(tree);
    item->setText(LabelColumn, label);
    return item;
}

QString Fixed(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

// Writes three values (L*a*b*, L*C*h or XYZ) into the children of a colour
// row and their joined texts into the row itself.
void WriteTriple(QTreeWidgetItem* row, int column, const float* values, bool measured)
{
    if (!row)
        return;
    QStringList texts;
    for (int i = 0; i < 3; ++i) {
        const QString text = measured ? Fixed(values[i], 2) : NotMeasured;
        if (QTreeWidgetItem* child = row->child(i))
            child->setText(column, text);
        texts << text;
    }
    row->setText(column, texts.join(Separator));
}

// The whole number from `lowest` to `highest` whose text with `decimals`
// decimals takes the most room in the font: digits differ in width in some
// fonts (by fractions of a pixel that add up in a row of values), so that
// 100.00 may be wider than 255.00.
float WidestWhole(const QFontMetricsF& metrics, int lowest, int highest, int decimals)
{
    int widest = highest;
    qreal widestWidth = metrics.horizontalAdvance(Fixed(highest, decimals));
    for (int number = lowest; number <= highest; ++number) {
        const qreal width = metrics.horizontalAdvance(Fixed(number, decimals));
        if (width > widestWidth) {
            widest = number;
            widestWidth = width;
        }
    }
    return float(widest);
}

// The numbers whose texts take the most room in a font, found once for all
// the patches a width is measured with.
struct WidestNumbers
{
    explicit WidestNumbers(const QFontMetricsF& metrics)
        : rgb(WidestWhole(metrics, 0, 255, 2))
        , percent(WidestWhole(metrics, 0, 100, 2))
        , opponent(WidestWhole(metrics, -128, 127, 2))
        , chroma(WidestWhole(metrics, 0, 181, 2))
        , hue(WidestWhole(metrics, 0, 360, 2))
    {
    }

    float rgb;
    float percent; // also lightness, inks and XYZ
    float opponent;
    float chroma;
    float hue;
};

// A patch whose values take the most room their texts can: colour values
// up to 255 for RGB and 100 % for inks, L*a*b* and L*C*h within their
// ranges, spectral values up to 100 %, densities written d.ddd with one
// digit d throughout, and averages to show beside the densities.
tPatchValue WidestPatchValue(int colorSpace, const WidestNumbers& numbers, int densityDigit)
{
    tPatchValue value;
    value.ID = 99999;
    value.ColorSpace = colorSpace;
    value.Averaged = true;
    const float colour = colorSpace == ColorSpaceRGB ? numbers.rgb : numbers.percent;
    std::fill(std::begin(value.ColorValue), std::end(value.ColorValue), colour);
    const float density = float(densityDigit * 1.111);
    for (tMeasurementValue* blocks : { value.MeasureValue, value.AverageValue }) {
        for (int c = 0; c < static_cast<int>(std::size(value.MeasureValue)); ++c) {
            tMeasurementValue& widest = blocks[c];
            std::fill(std::begin(widest.Density), std::end(widest.Density), density);
            widest.Lab[0] = numbers.percent;
            widest.Lab[1] = widest.Lab[2] = numbers.opponent;
            widest.LCh[0] = numbers.percent;
            widest.LCh[1] = numbers.chroma;
            widest.LCh[2] = numbers.hue;
            std::fill(std::begin(widest.XYZ), std::end(widest.XYZ), numbers.percent);
            std::fill(std::begin(widest.Spectrum), std::end(widest.Spectrum), numbers.percent / 100.0f);
        }
    }
    return value;
}

} // namespace

void SetComponentsMeasurementData(QTreeWidget* data, QTreeWidget* settings)
{
    if (!data)
        return;
    QTreeWidgetItem* id = AddTopRow(data, Label(TopItem(settings, MeasurementSettingTopID)));
    AddRow(id, Label(ChildItem(settings, MeasurementSettingTopID, 0)));

    QTreeWidgetItem* density = AddTopRow(data, Label(TopItem(settings, MeasurementSettingTopDensity)));
    for (const char* channel : { "C", "M", "Y", "K" })
        AddRow(density, QString::fromLatin1(channel));

    QTreeWidgetItem* colorSpace = AddTopRow(data, Label(TopItem(settings, MeasurementSettingTopColorSpace)));
    const char* const components[3][3] = { { "L*", "a*", "b*" }, { "L*", "C*", "h" }, { "X", "Y", "Z" } };
    for (int space = 0; space < 3; ++space) {
        QTreeWidgetItem* row = AddRow(colorSpace, Label(ChildItem(settings, MeasurementSettingTopColorSpace, space)));
        for (const char* component : components[space])
            AddRow(row, QString::fromLatin1(component));
    }

    QTreeWidgetItem* spectral = AddTopRow(data, Label(TopItem(settings, MeasurementSettingTopSpectral)));
    for (int i = 0; i < MeasurementDataSpectrumCount; ++i) {
        const int nm = MeasurementDataSpectrumFirstNm + MeasurementDataSpectrumStepNm * i;
        AddRow(spectral, QString::number(nm) + QStringLiteral("nm"));
    }

    data->expandAll();
}

void DisplayDataMeasurementData(QTreeWidget* data, QTreeWidget* settings, const tPatchValue* value, bool measured)
{
    if (!data)
        return;
    if (!value) {
        ClearComponentsMeasurementData(data);
        return;
    }

    // One value column per ticked condition, in the settings tree's order.
    data->setColumnCount(1);
    QStringList conditions;
    if (QTreeWidgetItem* conditionRow = TopItem(settings, MeasurementSettingTopCondition)) {
        for (int i = 0; i < conditionRow->childCount(); ++i) {
            const QTreeWidgetItem* child = conditionRow->child(i);
            if (child->checkState(SettingsCheckColumn) == Qt::Checked)
                conditions << child->text(LabelColumn);
        }
    }
    const int blockCount = static_cast<int>(std::size(value->MeasureValue));
    if (conditions.size() > blockCount)
        conditions = conditions.mid(0, blockCount);
    data->setColumnCount(1 + conditions.size());
    for (int c = 1; c <= conditions.size(); ++c)
        data->headerItem()->setText(c,
                                    QObject::tr("Value") + QLatin1Char('(') + conditions.at(c - 1) + QLatin1Char(')'));

    if (QTreeWidgetItem* id = TopItem(data, MeasurementDataTopID)) {
        id->setText(1, QString::number(value->ID));
        if (QTreeWidgetItem* patchColor = id->child(0)) {
            // A patch without colour space shows no colour (and never the previous patch's).
            QStringList colours;
            if (value->ColorSpace != 0) {
                const int count = qBound(0, value->ColorSpace + 2, static_cast<int>(std::size(value->ColorValue)));
                for (int i = 0; i < count; ++i)
                    colours << Fixed(value->ColorValue[i], 2);
            }
            patchColor->setText(1, colours.join(Separator));
        }
    }

    QTreeWidgetItem* density = TopItem(data, MeasurementDataTopDensity);
    QTreeWidgetItem* colorSpace = TopItem(data, MeasurementDataTopColorSpace);
    QTreeWidgetItem* spectral = TopItem(data, MeasurementDataTopSpectral);
    for (int c = 1; c <= conditions.size(); ++c) {
        const tMeasurementValue& block = value->MeasureValue[c - 1];
        const tMeasurementValue& average = value->AverageValue[c - 1];
        // A condition whose values could not be calculated has none to show.
        const bool shown = measured && !value->Uncalculated[c - 1];

        if (density) {
            QStringList texts;
            for (int i = 0; i < 4; ++i) {
                const QString text = shown ? Fixed(block.Density[i], 3) : NotMeasured;
                texts << text;
                if (QTreeWidgetItem* child = density->child(i)) {
                    QString withAverage = text;
                    // The average of the patches of this colour, also
                    // beside a patch not measured itself.
                    if (value->Averaged && !value->Uncalculated[c - 1]) {
                        withAverage += QStringLiteral(" (") + QChar(0x2300) + QLatin1Char(' ') +
                                       Fixed(average.Density[i], 3) + QLatin1Char(')');
                    }
                    child->setText(c, withAverage);
                }
            }
            density->setText(c, texts.join(Separator));
        }

        if (colorSpace) {
            WriteTriple(colorSpace->child(0), c, block.Lab, shown);
            WriteTriple(colorSpace->child(1), c, block.LCh, shown);
            WriteTriple(colorSpace->child(2), c, block.XYZ, shown);
        }

        if (spectral) {
            const int count = qMin(spectral->childCount(), MeasurementDataSpectrumCount);
            for (int i = 0; i < count; ++i) {
                const QString text = shown ? Fixed(block.Spectrum[i] * 100.0, 2) : NotMeasured;
                spectral->child(i)->setText(c, text + QLatin1Char('%'));
            }
        }
    }

    ChangeComponentsMeasurementData(data, settings);
}

void ChangeComponentsMeasurementData(QTreeWidget* data, QTreeWidget* settings)
{
    if (!data)
        return;
    QTreeWidgetItem* id = TopItem(data, MeasurementDataTopID);
    SetShown(id, true);
    if (id)
        SetShown(id->child(0), IsTicked(ChildItem(settings, MeasurementSettingTopID, 0)));

    SetShown(TopItem(data, MeasurementDataTopDensity), IsTicked(TopItem(settings, MeasurementSettingTopDensity)));

    if (QTreeWidgetItem* colorSpace = TopItem(data, MeasurementDataTopColorSpace)) {
        const bool spaceShown = IsTicked(TopItem(settings, MeasurementSettingTopColorSpace));
        QStringList shownLabels;
        for (int i = 0; i < 3; ++i) {
            QTreeWidgetItem* child = colorSpace->child(i);
            if (!child)
                continue;
            const bool shown = spaceShown && IsTicked(ChildItem(settings, MeasurementSettingTopColorSpace, i));
            child->setHidden(!shown);
            if (shown)
                shownLabels << child->text(LabelColumn);
        }
        colorSpace->setHidden(shownLabels.isEmpty());
        colorSpace->setText(1, shownLabels.join(Separator));
    }

    SetShown(TopItem(data, MeasurementDataTopSpectral), IsTicked(TopItem(settings, MeasurementSettingTopSpectral)));
    ResizeColumnToContents(data);
}

void ClearComponentsMeasurementData(QTreeWidget* data)
{
    if (!data)
        return;
    data->setColumnCount(1);
    SetShown(TopItem(data, MeasurementDataTopID), false);
    SetShown(TopItem(data, MeasurementDataTopDensity), false);
    if (QTreeWidgetItem* colorSpace = TopItem(data, MeasurementDataTopColorSpace)) {
        colorSpace->setHidden(true);
        for (int i = 0; i < colorSpace->childCount() && i < 3; ++i)
            colorSpace->child(i)->setHidden(true);
    }
    SetShown(TopItem(data, MeasurementDataTopSpectral), false);
}

int MeasurementDataWidth(const QTreeWidget* data, QTreeWidget* settings, int colorSpace, int conditions)
{
    if (!data)
        return 0;
    // A tree of its own like `data`, so that the shown one keeps its values.
    QTreeWidget probe;
    probe.setFont(data->font());
    if (data->style() != QApplication::style())
        probe.setStyle(data->style());
    probe.setIndentation(data->indentation());
    probe.setRootIsDecorated(data->rootIsDecorated());
    probe.setHeaderLabels({ data->headerItem()->text(LabelColumn) });
    SetComponentsMeasurementData(&probe, settings);
    // The rows of densities are the widest; how wide the view draws them
    // depends on their digits, the last one above all (its glyph may reach
    // past its advance): each digit is tried.
    const WidestNumbers numbers{ QFontMetricsF(data->font()) };
    int width = 0;
    for (int digit = 0; digit <= 9; ++digit) {
        const tPatchValue widest = WidestPatchValue(colorSpace, numbers, digit);
        DisplayDataMeasurementData(&probe, settings, &widest, true);
        width = qMax(width, ColumnsWidth(&probe, conditions < 0 ? -1 : 1 + conditions));
    }
    return width + 2 * data->frameWidth()
        + data->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, data);
}
