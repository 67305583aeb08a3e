#pragma once

#include "CVCDialog.h"

#include "ChartRecords.h"
#include "ResultCodes.h"

#include <QList>

class CModel;
class QAction;
class QPaintEvent;
class QShowEvent;
class QUndoStack;
class Ui_ModifyPatchAreaDialog;

// "Edit Patch Area": corrects the measuring points the VR-8 found on a
// pre-scanned sheet.  It works on private copies of the buffered chart and
// measurement and writes pages back only on "Measurement" (result 2) or
// "Register Chart" (result 1); Cancel, Escape and close give 0 and leave the
// buffer as it was.
class CVCModifyPatchArea : public CVCDialog
{
    Q_OBJECT

public:
    CVCModifyPatchArea(QWidget* parent, CModel* model, int measuredSheet, bool canMeasure);
    ~CVCModifyPatchArea() override;

    // Chart sheet index of the measured sheet shown.
    int GetMeasuredSheetNumber() const;

signals:
    void pushClippingEnable(bool enable);
    void pushAddMeasurePointEnable(bool enable);
    void pushStartMeasurementEnable(bool enable);
    void pushRegisterChartEnable(bool enable);

public slots:
    void reject() override;
    void pushMeasurePointZoomIn();
    void pushMeasurePointZoomOut();
    void pushRegisterChart();
    void pushCancel();
    void pushDelete();
    void pushUndo();
    void pushRedo();
    void DeleteItem();
    void menuPageTriggered(QAction* action);
    void menuZoomTriggered(QAction* action);
    void sliderZoomValueChanged(int value);
    void rectSelectedClear();
    void pushStartMeasurement();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void InitChartMeasureData();
    void ClearChartMeasureData();
    // Design colours from the measured display colours, white where nothing was measured.
    void TakeOverMeasuredColours();
    void SetComponents();
    void SetComponentsAction();
    void SetComponentsDialogButton();
    void SetComponentsPage();
    void SetComponentsZoom();
    void GetInvalidPatchList(QList<tChartDefinitionData::PatchColor>* list) const;
    // Applies the deletions in effect to the copies; failures are shown.
    FuncRetCode ApplyDeletions();
    FuncRetCode SaveChartMeasureData();
    FuncRetCode SaveMeasureData();
    bool IsModifyPatchNumberZero() const;
    void ControlButtonUndo();
    void ControlButtonRedo();
    void ControlButtonRegisterChartAndStartMeasurement();
    void Clear();
    void ShowSheet(unsigned sheet);
    tChartDefinitionData* CurrentChartPage() const;
    tMeasurementData* CurrentMeasuredSheet() const;
    void ShowError(FuncRetCode code);

    Ui_ModifyPatchAreaDialog* ui;
    CModel* m_model;
    QAction* m_deleteAction = nullptr;
    QAction* m_undoAction = nullptr;
    QAction* m_redoAction = nullptr;
    QUndoStack* m_undoStack = nullptr;
    bool m_canMeasure;
    int m_measuredSheet;
    tChartDefinitionDataSheets m_chart;
    tMeasurementDataSheets m_measure;
    int m_colorSpace = 1;
};
