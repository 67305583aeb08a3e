#pragma once

#include "CVCDialog.h"

#include <QRect>

class CModel;
class Ui_AddMeasurePointDialog;

// "Add Measure Point": how many rows and columns of measuring points to lay
// into a rectangle drawn on the scan (rectangle in 0.01 mm).  One point per
// whole 6 mm is offered; rows x columns stays within 15000 points.
class CVCAddMeasurePoint : public CVCDialog
{
    Q_OBJECT

public:
    CVCAddMeasurePoint(QWidget* parent, CModel* model, QRect& rect);
    ~CVCAddMeasurePoint() override;

    int GetRowValue() const;
    int GetColumnValue() const;

    int GetDefaultAreaRow() const;
    int GetDefaultAreaColumn() const;
    int GetMinAreaRow() const;
    int GetMinAreaColumn() const;
    int GetMaxAreaRow() const;
    int GetMaxAreaColumn() const;

signals:
    void okButtonEnable(bool enable);

public slots:
    void accept() override;
    void reject() override;
    void valueChangedSpinRow(int rows);
    void valueChangedSpinColumn(int columns);

private:
    void SetComponents();

    Ui_AddMeasurePointDialog* ui;
    CModel* m_model;
    QRect m_rect;
};
