/*
 * Lets the user give an imported patch count a shape of rows and columns. SetComponents sets the
 * ranges, connects both spin boxes and picks a near-square start; afterwards each box's change
 * slot recomputes the other through CountFor. Since the two slots trigger each other, an entry can
 * come back smaller than typed.
 */
#include "CVCInputChartLayout.h"

#include "ui_InputChartLayoutDialog.h"

#include <cmath>

namespace {
constexpr int kMaxRows = 250;
constexpr int kMaxColumns = 60;

// Rounds up, so a partly filled last row or column counts: 1617 patches over 60 columns is 26.95,
// giving 27 rows.
int CeilDiv(int numerator, int denominator)
{
    return static_cast<int>(std::ceil(static_cast<double>(numerator) / denominator));
}
}

CVCInputChartLayout::CVCInputChartLayout(QWidget* parent, int patchCount)
    : CVCDialog(parent, Qt::WindowFlags())
    , ui(new Ui_InputChartLayoutDialog)
    , m_patchCount(patchCount)
{
    ui->setupUi(this);
    SetComponents();
}

CVCInputChartLayout::~CVCInputChartLayout()
{
    delete ui;
}

int CVCInputChartLayout::GetRowNumber() const
{
    return ui->spinRow->value();
}

int CVCInputChartLayout::GetColumnNumber() const
{
    return ui->spinColumn->value();
}

int CVCInputChartLayout::CountFor(int other) const
{
    // The smallest count that, with `other` in the other direction, still
    // holds every patch.  A layout never has fewer than one row or column.
    return other > 0 ? std::max(1, CeilDiv(m_patchCount, other)) : 1;
}

void CVCInputChartLayout::SetComponents()
{
    // A layout holds at most 250 rows and 60 columns; the minimums leave room
    // for every patch whatever the other count is.
    ui->spinRow->setMaximum(kMaxRows);
    ui->spinRow->setMinimum(std::max(1, CeilDiv(m_patchCount, kMaxColumns)));
    ui->spinColumn->setMaximum(kMaxColumns);
    ui->spinColumn->setMinimum(std::max(1, CeilDiv(m_patchCount, kMaxRows)));

    connect(ui->spinRow, QOverload<int>::of(&QSpinBox::valueChanged), this, &CVCInputChartLayout::spinValueChangedRow);
    connect(ui->spinColumn, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &CVCInputChartLayout::spinValueChangedColumn);

    // Zero patches give 0 here and the spin box raises it to its minimum; 5000 patches give 71,
    // raised to 84.
    const int rows = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(std::max(0, m_patchCount)))));
    ui->spinRow->setValue(rows);
    ui->spinColumn->setValue(CountFor(ui->spinRow->value()));
    // Needed because setValue with an unchanged value emits nothing, as with a single patch.
    SetLabelPatchCountValue();
}

void CVCInputChartLayout::SetLabelPatchCountValue()
{
    ui->labelPatchCountValue->setText(
        QStringLiteral("%1 / %2").arg(ui->spinRow->value() * ui->spinColumn->value()).arg(m_patchCount));
}

// With 10 patches, 6 rows ask for 2 columns, and 2 columns in turn pull the rows down to 5; there
// the counts agree and the calls stop.
void CVCInputChartLayout::spinValueChangedRow(int rows)
{
    const int columns = CountFor(rows);
    if (columns != ui->spinColumn->value())
        ui->spinColumn->setValue(columns);
    SetLabelPatchCountValue();
}

void CVCInputChartLayout::spinValueChangedColumn(int columns)
{
    const int rows = CountFor(columns);
    if (rows != ui->spinRow->value())
        ui->spinRow->setValue(rows);
    SetLabelPatchCountValue();
}
