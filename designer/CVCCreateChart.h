#pragma once

// The chart designer: a modal dialog in which the user lays out a designation
// chart (pages, up to 50 patch areas per page, patch IDs and colours, a QR
// code per page) and stores it through the model with "Save" or "Save As".
//
// The sources are split by concern:
//   CVCCreateChart.cpp        records, pages, areas, QR code, loading and saving
//   CVCCreateChartLayout.cpp  the layout tree and its editors
//   CVCCreateChartPatch.cpp   the patch table, IDs, colours, copy and paste
//   CVCCreateChartCanvas.cpp  drawing the page, zoom, selection and keys
//   CVCCreateChartGesture.cpp areas and the QR code moved and resized on the canvas
//   CVCCreateChartTransform.cpp flips, the turn and the row-column exchange
//   CVCCreateChartScramble.cpp the scrambled copy and the tab switch
//
// Lengths are integers in 0.01 mm; the display unit only changes how the
// editors show them.  A page keeps 50 area slots; a slot is used when its
// PatchCount is above 0, and the slot number is the area's identity while the
// dialog is open.  The canvases number areas by their packed position in the
// sheet last drawn; the area slot map turns that position into a slot.

#include "CVCDialog.h"
#include "common/ChartRecords.h"
#include "common/ResultCodes.h"

#include <QByteArray>
#include <QList>
#include <QVector>
#include <QMetaType>
#include <QPoint>
#include <QSize>
#include <QStringList>
#include <QUndoStack>

class CModel;
class CVCChartGraphicsView;
class QAction;
class QComboBox;
class QMenu;
class QPushButton;
class QSlider;
class QTreeWidget;
class QTreeWidgetItem;
class QDoubleSpinBox;
class QSpinBox;
class UndoCommandPatch;
class LayoutTreeEditor;
class Ui_CreateChartDialog;
struct tVR8_BarcodeData;
class ColorEntry;
struct IntSize;
template <typename T> class Array;
template <typename V, typename K> class MinBackHeap;

class CVCCreateChart : public CVCDialog
{
    Q_OBJECT

public:
    // Which save buttons the dialog offers; fixed at construction.
    enum SaveMode {
        SaveModeModify = 0,    // "Save" and "Save As"
        SaveModeOverwrite = 1, // "Save" only: the store holds its maximum of charts
        SaveModeNew = 2        // "Save As" only: a new chart
    };

    // The three page lists.
    enum PageList { ListOriginal = 0, ListScramble = 1, ListLoaded = 2 };

    // Result codes of what the designer refuses: a stored chart it cannot open, a new area without room, saving overlapping areas.
    enum : int { ErrorChartNotEditable = 1, ErrorNoRoomForArea = 2, ErrorAreasOverlap = 3 };

    static constexpr int AreaSlots = CHART_AREA_MAX;
    static constexpr int PageMax = 100;

    // One patch: ID 1..9999 and the colour values in the dialog's colour
    // system (the first colour system + 2 are used).
    struct tPatch
    {
        bool Duplicated = false;
        int ID = 0;
        float Color[PATCH_COLOR_VALUE_MAX] = {};
    };
    using Patch = tPatch;

    // One page.
    struct tChartData
    {
        // One area slot; its patches row by row (row r, column c is element
        // r x Columns + c).  A free slot is all zero with an empty list.
        struct PatchArea
        {
            int LeftTopX = 0;
            int LeftTopY = 0;
            int Rows = 0;
            int Columns = 0;
            int PatchCount = 0;
            int PatchWidth = 0;
            int PatchHeight = 0;
            int PatchWidthGap = 0;   // step from one patch origin to the next
            int PatchHeightGap = 0;
            QVector<tPatch> Patch;
        };
        using tPatchArea = struct PatchArea;

        int PageSize = 0;        // row of the page-size table, 8 custom
        int Width = 0;
        int Height = 0;
        int AreaCount = 0;       // number of used slots
        struct PatchArea PatchArea[CHART_AREA_MAX];
        int ImageWidth = 0;      // scanned sheet behind the page, 8-bit grey
        int ImageHeight = 0;
        int ImageBits = 0;
        QByteArray Image;        // ImageWidth x ImageHeight x ImageBits / 8 bytes, or empty
        tChartDefinitionData::tBarcodeCoordinate BarcodeCoordinate;
    };

    CVCCreateChart(CModel* model, SaveMode mode, QWidget* parent);
    ~CVCCreateChart() override;

    // Loading, in this order, before exec().
    void SetIsMeasure(bool measured);
    // Refuses (false, nothing loaded) a chart the designer cannot hold as it
    // is stored: more than 100 pages or 50 areas on a page, more patches than
    // it has IDs (1..9999), an ID outside them, rows or columns out of range,
    // a page size out of range.  GetRefusal then names the reason.  Missing
    // patch positions are filled with new IDs.
    bool SetChartDefinitionData(const tChartDefinitionDataSheets& chart);
    // The message (of the message tables) that says why the last chart given
    // to SetChartDefinitionData was refused, and its arguments; 0 when taken.
    ErrorCode GetRefusal() const { return m_refusal; }
    const QStringList& GetRefusalArgs() const { return m_refusalArgs; }
    void SetImageData(const tMeasurementDataSheets& measurement);

    // The opening steps of exec() without the modal loop: a first page for a
    // new chart, the patch table's columns and the first page shown.
    void Prepare();

    // --- pages, areas and the QR code (CVCCreateChart.cpp) ---
    static void ClearChartData(tChartData& page);
    static void ClearChartData(QList<tChartData>& pages);
    static void ClearChartData(tChartData::tPatchArea& area);
    void CopyChartData();
    void CreateChartDefinitionData(tChartDefinitionDataSheets& chart);
    void CreateChartDefinitionData(tChartDefinitionData& sheet, const tChartData& page);
    static void DeleteChartDefinitionData(tChartDefinitionData& sheet);
    // Places the QR code of page `page` at the designer's top-left corner, sized for its payload.
    void SetBarcode(int page);
    // Sizes the QR code of page `page` for its payload.  With `keepCorner`
    // (an edit that changes the payload) a code that printed whole stays on
    // the page: it grows from its top-left corner where there is room, and
    // keeps the right or bottom edge it was placed against otherwise; without,
    // it keeps its place (opening a chart).
    void ResizeBarcode(int page, bool keepCorner = true);
    void ResizeBarcodes(bool keepCorner = true);
    // The side of the QR code's printed white block on page `page`, in
    // pixels of the printed page, and whether the block lies whole on it.
    qint64 BarcodeBlockPixels(int page) const;
    bool IsBarcodeOnPage(int page) const;
    // The side (0.01 mm, quiet zone included) of the QR code that page
    // `page` prints for its payload; the page's stored side when the list of
    // QR sizes has none for it.
    int BarcodeSide(int page) const;
    tVR8_BarcodeData CreateBarcodeData(int page) const;
    // The name the QR code prints: the chart's, or for a chart not yet
    // stored the name "Save As" will give it.
    QString BarcodeName() const;
    // Whether the QR code may be switched on for the chart's name, as Edit
    // Name checks a name; false after the model said why not.
    bool IsBarcodeNameAccepted();
    void ClearBarcode(int page);
    // False when the white block the QR code prints in reaches past the edge of a page.
    bool IsRangeBarcode() const;
    // The first two areas of a page of the current list that overlap: true
    // with their slots and the page.
    bool FindOverlappingAreas(int& page, int& first, int& second) const;
    bool IsOverlapBarcode() const;
    bool IsRange() const;
    bool IsDuplicatedID();
    bool IsDuplicatedID(int page, int slot, int index, int id) const;
    bool IsSaveAs() const;
    bool IsSave() const;
    // The pages being edited differ from those the dialog opened with
    // (layout, areas, IDs, colours or the QR code).
    bool IsChanged() const;
    void SetComponentsDialogButtonEnabled();

    // --- layout tree (CVCCreateChartLayout.cpp) ---
    void SetComponentsLayoutButtonEnabled();
    void DisplayDataLayoutPaperLayout();
    void DisplayDataLayoutPatchArea();
    void SetBarcode();
    void ResetChartDataPatch();
    // A length (0.01 mm) as the tree shows it, with and without the unit.
    QString LengthText(int mm100) const;
    QString ComponentsLayoutText(double value) const;
    static QString ComponentsLayoutText(const QTreeWidgetItem* item);
    void SetComponentsLayoutText(QTreeWidgetItem* item, int mm100) const;
    QTreeWidgetItem* AreaItem(int slot) const;

    // --- patch table (CVCCreateChartPatch.cpp) ---
    void SetComponentsPatch();
    void SetComponentsPatchRow();
    void SetComponentsPatchInput(int row, int column);
    void DisplayDataPatch(int page, int slot, int row, bool removeEditor);
    void AutoFilingID();
    void AutoFilingIDVertical();
    tPatch CreatePatch(const QStringList& cells) const;
    void PastePatch();
    UndoCommandPatch* CreateUndoCommand(int page, int slot, int index, int column, const tPatch& oldPatch,
                                        const tPatch& newPatch);

    // --- canvas (CVCCreateChartCanvas.cpp) ---
    void SetIDFontSize();

    // --- canvas gestures (CVCCreateChartGesture.cpp) ---
    // One dimension of a resize: size and step grow by delta, the white space
    // between them stays, the size stays within 600..3000 and the step at most 3200.
    static void ResizeLength(int& size, int& step, int delta);

    // --- whole-page transforms (CVCCreateChartTransform.cpp) ---
    // They act on the current page and end the undo history.
    void FlipVerticalChart();
    void FlipHorizontalChart();
    void RotateChart(bool exchange);
    void RotateImage();
    void FlipVerticalImage();
    int GetTablePatchRotatedRow(bool exchange) const;

    // --- the scrambled copy (CVCCreateChartScramble.cpp) ---
    // Permutes the patches of every area of the current page list so that
    // vertical neighbours (and the paper above and below) differ by at least
    // dE*ab 18; an area where three seeded attempts fail keeps its order.
    void ShufflePatch();
    // One attempt on one area: the smallest vertical difference reached
    // (dE, not squared), or 100 when all are far apart.
    static float ShuffleColorEntry(Array<ColorEntry*>& entries, IntSize size, int seed);
    static bool CheckShuffleColorEntry(ColorEntry* entry, ColorEntry* at, bool vertical, bool horizontal,
                                       float threshold);
    static void ExchangeShuffleColorEntry(Array<ColorEntry*>& entries, ColorEntry* a, ColorEntry* b);
    static void RevisitShuffleColorEntry(ColorEntry* entry, bool vertical, bool horizontal,
                                         MinBackHeap<ColorEntry*, float>& heap);

    // Reading the state, for the main window's tests and the sibling parts.
    Ui_CreateChartDialog* GetForm() const { return ui; }
    const QList<tChartData>& GetPages(PageList list) const { return m_pages[list]; }
    const tChartDefinitionDataSheets& GetChartHeader() const { return m_chart; }
    int GetCurrentPage() const { return m_currentPage[m_currentTab]; }
    int GetSelectedSlot() const { return m_selectSlot; }
    int GetNextID() const { return m_nextID; }
    int GetUnit() const { return m_unit; }
    int GetColorSystem() const { return m_colorSystem; }
    const QList<int>& GetAreaSlotMap() const { return m_areaSlotMap; }
    QUndoStack* GetUndoStack() { return &m_undoStack; }
    CVCChartGraphicsView* GetCurrentView() const;

public slots:
    int exec() override;
    void done(int r) override;
    void pushSaveClicked();
    void AddChartData();
    void DeleteChartData();
    void pageCountChanged();
    void menuPageTriggered(QAction* action);
    void AddChartDataPatchArea();
    void DeleteChartDataPatchArea();
    void patchAreaCountChanged();

    // Layout tree.
    void treeLayoutCurrentItemChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    void comboBarcodeCurrentIndexChanged(int index);
    void comboPageSizeCurrentIndexChanged(int index);
    void spinPageSizeWidthEditingFinished();
    void spinPageSizeHeightEditingFinished();
    void spinLeftTopXEditingFinished();
    void spinLeftTopYEditingFinished();
    void spinPatchCountRowEditingFinished();
    void spinPatchCountColumnEditingFinished();
    void spinPatchSizeWidthEditingFinished();
    void spinPatchSizeHeightEditingFinished();
    void spinPatchGapWidthEditingFinished();
    void spinPatchGapHeightEditingFinished();

    // Patch table and buttons.
    void tablePatchCurrentCellChanged(int currentRow, int currentColumn, int previousRow, int previousColumn);
    void tablePatchCellClicked(int row, int column);
    void spinIDEditingFinished();
    void spinColorEditingFinished();
    void SetPatch(int pageNo, int areaNo, int rowNo, int columnNo, const CVCCreateChart::Patch& patch);
    void ClearPatch();
    void pushColorClicked();
    void pushIDClicked();
    void pushLengthIDClicked();
    void pushCopyClicked();
    void pushPasteClicked();

    // Canvas.
    void DisplayDataChartView(bool fitZoom);
    void PaintFinished();
    void SelectPatch(int areaNo, int rowNo, int columnNo);
    void menuZoomTriggered(QAction* action);
    void pushZoomOutClicked();
    void sliderZoomValueChanged(int value);
    void pushZoomInClicked();

    // Canvas gestures, in 0.01 mm.
    void AreaMoved(int areaNo, QSize size);
    void AreaResized(int areaNo, QSize size);
    void BarcodeMoved(QSize size);

    // Whole-page transforms.
    void pushFlipVerticalClicked();
    void pushFlipHorizontalClicked();
    void pushRotateClicked();
    void pushExchangeRowColumnClicked();
    void tabChartCanvasCurrentChanged(int index);

signals:
    void pushCopied(bool copied);
    void menuZoomTrigger(QAction* action);

protected:
    bool eventFilter(QObject* object, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Construction steps.
    void SetComponentsLayout();
    void SetComponentsLayoutPaperLayout();
    void SetComponentsLayoutPatchArea();
    void SetComponentsChartView();
    void SetComponentsChartViewGraphicsView();
    void SetComponentsChartViewZoom();
    void SetComponentsDialogButton();
    void SetComponentsChartViewGesture();
    void SetComponentsChartViewTransform();
    // Whether the designer can hold `chart` as it is stored; on false the
    // refusal names the reason.
    bool IsChartEditable(const tChartDefinitionDataSheets& chart);
    // Where a new one-patch area in slot `slot` of `page` overlaps no other
    // area and no QR code, inside the print range; false when nowhere.
    bool FindPlaceForArea(const tChartData& page, int slot, QPoint& place) const;
    bool Refuse(ErrorCode message, const QStringList& args = {});
    void SwapPatches(int slot, int a, int b);
    // Mirrors every area of the current page left to right or top to bottom.
    void MirrorAreas(bool leftRight);
    void TurnPage(bool exchange);
    void FinishTransform();
    // Shows a length on a layout-tree item and in its open editor.
    void SetLayoutLengthFollowing(QTreeWidgetItem* item, int mm100);
    // The shared editing of the layout tree, in the dialog's unit.
    LayoutTreeEditor LayoutTree() const;

    // Layout editors.
    void SetComponentsLayoutInput(QTreeWidgetItem* item);
    void SetComponentsLayoutComboBoxBarcode(QTreeWidgetItem* item);
    void SetComponentsLayoutComboBoxPageSize(QTreeWidgetItem* item);
    void SetComponentsLayoutSpinBoxPageSizeWidth(QTreeWidgetItem* item);
    void SetComponentsLayoutSpinBoxPageSizeHeight(QTreeWidgetItem* item);
    QComboBox* SetComponentsLayoutComboBox(QTreeWidgetItem* item, const QStringList& names);
    QDoubleSpinBox* SetComponentsLayoutSpinBox(QTreeWidgetItem* item, double minimum, double maximum);
    QSpinBox* SetComponentsLayoutSpinBox(QTreeWidgetItem* item, int minimum, int maximum);
    // The double editor of the current item when it shows a changed value:
    // the new length in 0.01 mm, kept within [minimum, maximum]; -1 otherwise.
    int FinishedLength(int minimum, int maximum);
    // The integer editor of the current item when it shows a changed value; -1 otherwise.
    int FinishedCount();
    void RemoveItemEditor(QTreeWidgetItem* item);
    void PatchCountChanged();
    void SetSizeAndStep(bool width, bool size, int value);

    // Helpers over the current list.
    QList<tChartData>& CurrentList() { return m_pages[m_currentTab]; }
    const QList<tChartData>& CurrentList() const { return m_pages[m_currentTab]; }
    tChartData* CurrentPageData();
    tChartData::tPatchArea* SelectedArea();
    int CanvasAreaIndex(int slot) const;
    static void ExpandItem(QTreeWidgetItem* item);
    int SlotOfCanvasArea(int areaNo) const;
    void RemovePatchEditor(int row, int column);
    // Closes the open cell editor without applying what it holds.
    void CancelPatchEditor(QWidget* editor);
    // The slot and patch index of the patch selected on the editing canvas.
    bool SelectedCanvasPatch(int& slot, int& index) const;
    // Applies what a cell editor holds, when it differs from its cell.
    void CommitPatchEditor(QWidget* editor);
    void RefreshPatchRows(bool removeEditor);
    void ShowMessage(const QString& text);

    Ui_CreateChartDialog* ui;
    CModel* m_model;
    SaveMode m_saveMode;
    bool m_isMeasure = false;
    int m_unit = 0;
    int m_colorSystem = 1;
    tChartDefinitionDataSheets m_chart;   // header only; Sheets stays null
    QList<tChartData> m_pages[3];
    QList<tChartData> m_openedPages;      // list 0 as the dialog opened with it
    int m_nextID = 1;
    QList<int> m_areaSlotMap;
    QUndoStack m_undoStack;
    QList<int> m_currentPage { -1, -1 };
    int m_selectSlot = -1;
    int m_currentTab = 0;
    int m_areaItemOffset = -1;
    ErrorCode m_refusal = 0;
    QStringList m_refusalArgs;

    int m_tableRow = -1;
    int m_tableColumn = -1;
    tPatch m_copiedPatch;
    bool m_selectChangedRow = true;
    bool m_editorFollow = false;
    bool m_canvasClear = true;
    bool m_canvasSelection = true;
    bool m_fitPending = false;
    // The tree and table state kept while the "Scramble" tab is open.
    QTreeWidgetItem* m_savedTreeItem = nullptr;
    int m_savedTreeScroll = 0;
    int m_savedTableRow = -1;
    int m_savedTableColumn = -1;
    int m_savedTableScroll = 0;

    // Per tab: 0 "Original", 1 "Scramble".
    QList<CVCChartGraphicsView*> m_views;
    QList<QPushButton*> m_pageButtons;
    QList<QPushButton*> m_colorButtons;
    QList<QPushButton*> m_zoomButtons;
    QList<QSlider*> m_zoomSliders;
    QList<QMenu*> m_zoomMenus;
};

Q_DECLARE_METATYPE(CVCCreateChart::tPatch)
