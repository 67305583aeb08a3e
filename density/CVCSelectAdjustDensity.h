#pragma once

#include "CVCDialog.h"

class CModel;
class Ui_SelectAdjustDensity;

// "Select Printer, Adjustment item, and Instrument": the printer adjustment
// template and one of the instruments it allows, from the reference lists.
// An instrument number of a template that the instrument list does not name
// is not offered.
class CVCSelectAdjustDensity : public CVCDialog
{
    Q_OBJECT

public:
    CVCSelectAdjustDensity(CModel* model, QWidget* parent);
    ~CVCSelectAdjustDensity() override;

    // The template's row, -1 without one.
    int GetTemplateNo() const;
    // The instrument number of the current instrument item, -1 without one.
    int GetInstrumentNo() const;
    // "<template> : <instrument>".
    QString GetTitle() const;

public slots:
    // Fills the template list and runs the dialog: 1 for OK, 0 for Cancel.
    int exec() override;

private slots:
    void listTemplateItemPressed();
    void listTemplateCurrentRowChanged(int currentRow);
    void listInstrumentItemPressed();

private:
    Ui_SelectAdjustDensity* ui;
    CModel* m_model;
};
