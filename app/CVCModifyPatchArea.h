#pragma once

#include "CVCDialog.h"

#include "ChartRecords.h"
#include "ResultCodes.h"
#include "VR8SDK.h"

#include <QList>

#include <functional>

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
    // Results of appending areas to the page shown; nothing changes on any of them.
    enum : FuncRetCode {
        ErrorAddAreaCount = 404,    // a designed area would make the page hold more than 50 areas
        ErrorClipAreaCount = 405,   // the areas the VR-8 found would make the page hold more than 50
        ErrorClipInconsistent = 406, // the VR-8's areas, cells and points do not agree
        ErrorPointOffSheet = 407     // a designed area would put measuring points off the sheet
    };

    CVCModifyPatchArea(QWidget* parent, CModel* model, int measuredSheet, bool canMeasure);
    ~CVCModifyPatchArea() override;

    // Chart sheet index of the measured sheet shown.
    int GetMeasuredSheetNumber() const;

    // Appends the areas the VR-8 found inside the drawn rectangles, with their
    // measuring points, to the page and sheet shown.
    FuncRetCode AppendChartMeasureArea(const tVR8_ChartCoordinate& coordinate,
                                       const QList<tVR8_PatchMeasurePoint>& points);
    // Appends a designed layout with a measuring point at every patch centre;
    // refused when one of those points would lie off the sheet shown.
    FuncRetCode AppendChartMeasureArea(const tChartDefinitionData& layout);
    // True when every patch centre of the layout's areas lies on the chart
    // page of the sheet shown (a page without size holds none).
    bool IsLayoutOnSheet(const tChartDefinitionData& layout) const;

    // Centre of patch `index` of a row or column starting at `start`, with
    // patch size `size` and step `step`.
    static unsigned CalculateMeasurePoint(unsigned start, unsigned index, unsigned size, unsigned step);
    // A new patch in the colour space of new patches, at its initial value.
    tChartDefinitionData::PatchColor CreatePatchColorData(unsigned id, unsigned area, unsigned row,
                                                          unsigned column) const;
    // A new measuring point at the centre of its cell, not measured.
    tMeasurementData::tMeasureData CreateMeasureData(const tChartDefinitionData::tAreaCoordinate& place, unsigned id,
                                                     unsigned area, unsigned row, unsigned column) const;
    tMeasurementData::tMeasureData CreateMeasureData(const tVR8_ChartCoordinate::VR8_AreaCoordinate& place, unsigned id,
                                                     unsigned area, unsigned row, unsigned column) const;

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
    void pushClippingChart();
    void pushAddMeasurePoint();
    void rectSelectedSingle();
    void rectSelectedMulti();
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
    // Shows sheet `sheet` of `measure` on the canvas and makes it the sheet shown.
    void SetPatchArea(tMeasurementDataSheets* measure, unsigned sheet);
    // The number of areas the page shown has once the deletions in effect are applied.
    unsigned AreaCountAfterDeletions() const;
    // What both appends share: the new areas go after the page's own, every
    // cell gets a patch with the next free ID and the sheet the measuring point
    // `pointAt` gives, cells row by row.  The layouts are checked beforehand.
    void AppendAreas(const tChartDefinitionData::tAreaLayout* layouts,
                     const tChartDefinitionData::tAreaCoordinate* places, unsigned count,
                     const std::function<tMeasurementData::tMeasureData(unsigned, unsigned, unsigned)>& pointAt);
    // Scene units (physical screen pixels) to 0.01 mm.
    static int SceneToChartX(double x);
    static int SceneToChartY(double y);
    tChartDefinitionData* CurrentChartPage() const;
    tMeasurementData* CurrentMeasuredSheet() const;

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
