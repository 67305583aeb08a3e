#pragma once

// The "Modify Chart Dialog": turns a rectangle clipped on a scanned sheet into
// one patch area of the given rows and columns, lets the user adjust it over
// the scan (layout tree and canvas gestures) and hands it back as a one-area
// sheet.  It reads the model's selected chart and measurement and never
// changes them; the layout lives in the dialog only.
//
// Lengths are integers in 0.01 mm; the display unit only changes how the
// tree shows them.  Rows and columns may come beyond the editors' limits
// (the measurement-point editor allows up to 15000 points): they are kept
// until the user edits them.

#include "CVCDialog.h"
#include "common/ChartRecords.h"

#include <QRect>
#include <QSize>

class CModel;
class LayoutTreeEditor;
class QAction;
class QShowEvent;
class QTreeWidgetItem;
class Ui_ModifyChartDialog;

class CVCModifyChart : public CVCDialog
{
    Q_OBJECT

public:
    // The one-area layout being edited, lengths in 0.01 mm.
    struct tChartData
    {
        int PageSize = 0;        // row of the page-size table matching the sheet
        int Width = 0;
        int Height = 0;
        int LeftTopX = 0;
        int LeftTopY = 0;
        int Rows = 0;
        int Columns = 0;
        int PatchCount = 0;
        int PatchWidth = 0;
        int PatchHeight = 0;
        int PatchWidthGap = 0;   // step from one patch origin to the next
        int PatchHeightGap = 0;
    };

    // clip: left, top, right, bottom (inclusive) in 0.01 mm of the sheet;
    // page: index of the sheet in the selected chart and measurement.
    CVCModifyChart(CModel* model, QRect& clip, unsigned page, unsigned rows, unsigned columns, QWidget* parent);
    ~CVCModifyChart() override;

    // Fills the caller's zeroed sheet from the layout: one area and a new
    // array (new[]) of PatchCount zeroed patches, row by row, that the caller
    // owns and frees with delete[] (as FreeChart does).
    void GetChartDefinitionData(tChartDefinitionData& out);

    // Reading the state, for tests.
    Ui_ModifyChartDialog* GetForm() const { return ui; }
    const tChartData& GetChartData() const { return m_layout; }
    int GetUnit() const { return m_unit; }
    bool HasImage() const { return m_image != nullptr; }
    QString LengthText(int mm100) const;

public slots:
    // Canvas gestures, in 0.01 mm.
    void AreaMoved(int areaNo, QSize size);
    void AreaResized(int areaNo, QSize size);

    // Zoom.
    void menuZoomTriggered(QAction* action);
    void sliderZoomValueChanged(int value);
    void PushZoomIn();
    void PushZoomOut();

    // Layout tree.
    void treeLayoutCurrentItemChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    void spinLeftTopXEditingFinished();
    void spinLeftTopYEditingFinished();
    void spinPatchCountRowEditingFinished();
    void spinPatchCountColumnEditingFinished();
    void spinPatchSizeWidthEditingFinished();
    void spinPatchSizeHeightEditingFinished();
    void spinPatchGapWidthEditingFinished();
    void spinPatchGapHeightEditingFinished();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Construction steps.
    void SetComponentsZoom();
    void SetComponentsChartView();
    void SetComponentsLayoutPaperLayout();
    void SetComponentsLayoutPatchArea();
    void SetChartData(const QRect& clip, unsigned rows, unsigned columns);

    // Showing the layout.
    void DisplayDataLayout();
    void DisplayDataChartView();
    // The sheet of the layout; its patch array is new[] and the caller's.
    void CreateChartDefinitionData(tChartDefinitionData& sheet) const;

    // Moves the zoom slider by steps of its single step, within its range.
    void StepZoom(int steps);
    LayoutTreeEditor LayoutTree() const;
    QTreeWidgetItem* Item(int kind) const;
    // Applies a finished size (or step) editor of the width (or height).
    void SizeOrStepFinished(bool width, bool size);
    void PatchCountChanged(bool rows, int value);

    Ui_ModifyChartDialog* ui;
    CModel* m_model;
    unsigned m_page;
    int m_unit = 0;
    tChartData m_layout;
    int m_imageWidth = 0;
    int m_imageHeight = 0;
    int m_imageBits = 0;
    unsigned char* m_image = nullptr;  // borrowed from the model's measurement
    int m_areaItemIndex = -1;
};
