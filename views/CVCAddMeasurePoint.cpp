/*
 * Asks how many rows and columns of measuring points to lay in a rectangle. The rectangle gives
 * the starting counts and minimums; after that, each spin box's change handler resets the other's
 * maximum so that rows times columns stays within kMaxPoints. The same handlers switch the OK
 * button through okButtonEnable.
 */
#include "CVCAddMeasurePoint.h"

#include "ui_AddMeasurePointDialog.h"

#include <QPushButton>

namespace {
constexpr unsigned kMaxPoints = 15000;
constexpr int kPointPitch = 600;  // one point per whole 6 mm
}

CVCAddMeasurePoint::CVCAddMeasurePoint(QWidget* parent, CModel* model, QRect& rect)
    : CVCDialog(parent, Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)
    , ui(new Ui_AddMeasurePointDialog)
    , m_model(model)
    , m_rect(rect)
{
    ui->setupUi(this);
    SetComponents();
}

CVCAddMeasurePoint::~CVCAddMeasurePoint()
{
    delete ui;
}

int CVCAddMeasurePoint::GetRowValue() const
{
    return ui->spinRow->value();
}

int CVCAddMeasurePoint::GetColumnValue() const
{
    return ui->spinColumn->value();
}

int CVCAddMeasurePoint::GetDefaultAreaRow() const
{
    // Integer division drops a part pitch: a height of 2000 gives 3 rows, and one below 600 gives
    // 0.
    return m_rect.height() / kPointPitch;
}

int CVCAddMeasurePoint::GetDefaultAreaColumn() const
{
    return m_rect.width() / kPointPitch;
}

int CVCAddMeasurePoint::GetMinAreaRow() const
{
    return m_rect.height() >= kPointPitch ? 1 : 0;
}

int CVCAddMeasurePoint::GetMinAreaColumn() const
{
    return m_rect.width() >= kPointPitch ? 1 : 0;
}

int CVCAddMeasurePoint::GetMaxAreaRow() const
{
    const unsigned columns = static_cast<unsigned>(ui->spinColumn->value());
    // Zero columns would divide by zero, so the whole limit is returned instead.
    return columns > 0 ? static_cast<int>(kMaxPoints / columns) : static_cast<int>(kMaxPoints);
}

int CVCAddMeasurePoint::GetMaxAreaColumn() const
{
    const unsigned rows = static_cast<unsigned>(ui->spinRow->value());
    return rows > 0 ? static_cast<int>(kMaxPoints / rows) : static_cast<int>(kMaxPoints);
}

void CVCAddMeasurePoint::SetComponents()
{
    // Connected before any value is set, so that the setValue calls below already run the
    // handlers, which enable OK and set the maximums.
    connect(ui->spinRow, QOverload<int>::of(&QSpinBox::valueChanged), this, &CVCAddMeasurePoint::valueChangedSpinRow);
    connect(ui->spinColumn, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &CVCAddMeasurePoint::valueChangedSpinColumn);
    connect(this, &CVCAddMeasurePoint::okButtonEnable, ui->buttonBox->button(QDialogButtonBox::Ok),
            &QPushButton::setEnabled);
    // OK starts disabled because setValue signals only a real change: with both defaults at 0 no
    // handler would run.
    emit okButtonEnable(false);

    // The spin boxes still have their first range (0..99) here.
    ui->spinRow->setValue(GetDefaultAreaRow());
    ui->spinColumn->setValue(GetDefaultAreaColumn());
    ui->spinRow->setMinimum(GetMinAreaRow());
    ui->spinColumn->setMinimum(GetMinAreaColumn());
}

void CVCAddMeasurePoint::accept()
{
    QDialog::accept();
}

void CVCAddMeasurePoint::reject()
{
    QDialog::reject();
}

void CVCAddMeasurePoint::valueChangedSpinRow(int rows)
{
    if (rows > 0 && ui->spinColumn->value() > 0) {
        emit okButtonEnable(true);
        // Rounded down to keep the product within the limit: 7 rows allow 2142 columns, 14994
        // points. setMaximum also lowers a column value above the new maximum.
        ui->spinColumn->setMaximum(static_cast<int>(kMaxPoints / static_cast<unsigned>(rows)));
    } else {
        emit okButtonEnable(false);
    }
}

void CVCAddMeasurePoint::valueChangedSpinColumn(int columns)
{
    if (columns > 0 && ui->spinRow->value() > 0) {
        emit okButtonEnable(true);
        ui->spinRow->setMaximum(static_cast<int>(kMaxPoints / static_cast<unsigned>(columns)));
    } else {
        emit okButtonEnable(false);
    }
}
