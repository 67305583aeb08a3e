#pragma once

#include "CVCDialog.h"

class Ui_InputChartLayoutDialog;

// "Chart Layout": asks for the rows and columns of an imported chart whose
// file gives only its patch count.  The two counts pull each other to the
// smallest value that still holds every patch.
class CVCInputChartLayout : public CVCDialog
{
    Q_OBJECT

public:
    CVCInputChartLayout(QWidget* parent, int patchCount);
    ~CVCInputChartLayout() override;

    int GetRowNumber() const;
    int GetColumnNumber() const;

public slots:
    void spinValueChangedRow(int rows);
    void spinValueChangedColumn(int columns);

private:
    void SetComponents();
    void SetLabelPatchCountValue();
    int CountFor(int other) const;

    Ui_InputChartLayoutDialog* ui;
    int m_patchCount;
};
