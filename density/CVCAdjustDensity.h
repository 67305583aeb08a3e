#pragma once

// The density-balance window: a top-level window of its own in which the
// user measures printers' density-balance charts with the VR-8 or with a
// handheld instrument.  It reaches data and instruments only through CModel.
//
// Sources by concern:
//   CVCAdjustDensity.cpp            frame: construction, menus, status bar, the model's connections,
//                                   opening and closing, application status, VR-8 status
//   CVCAdjustDensityChartList.cpp   the chart list: items, selection, jobs, import, rename, delete
//   CVCAdjustDensityMeasuring.cpp   connections of the instruments, the questions and messages of a
//                                   run, the handheld cycle
//   CVCAdjustDensityConditions.cpp  the measurement-settings and measurement-data docks
//   CVCAdjustDensityCanvas.cpp      the canvases: pages, zoom, first-paint fit, progress rows
//   CVCAdjustDensitySave.cpp        getting data out: the save dialog, the automatic upload and the
//                                   VR-8 status held back while a file is sent

#include <QByteArray>
#include <QList>
#include <QMainWindow>
#include <QMessageBox>

#include "CModel.h"

class CDensityDataOut;
class CVCMeasureDataSave;
class CVCProgressMessage;
class QAction;
class QLabel;
class QMenu;
class QTreeWidgetItem;
class Ui_AdjustDensity;

class CVCAdjustDensity : public QMainWindow
{
    Q_OBJECT

public:
    CVCAdjustDensity(CModel* model, QWidget* parent);
    ~CVCAdjustDensity() override;

    // Begins one opening: the template and instrument choice, menus, list and
    // canvases for it.  The choice opens over `opener`, the window the
    // person works in.  False when the choice is cancelled or incomplete.
    bool Initialize(QWidget* opener);
    // The instrument chosen by the last Initialize (0 the VR-8); -1 before.
    int GetTemplateInstrumentNo() const;
    QByteArray saveItemState() const;
    void restoreItemState(const QByteArray& state);
    void UpdateAppStatus(CModel::APP_STATUS status);
    void UpdateAppStatusDensityMain();

    // The form, for tests that drive the window as a user would.
    Ui_AdjustDensity* Form() const { return ui; }
    // The save and upload flows, for tests.
    CDensityDataOut* DataOut() const { return m_dataOut; }
    bool IsMeasuring() const { return m_measuring; }
    // The boxes that tell what the window is busy with (connecting the VR-8,
    // sending a file, pre-scanning): a question asked elsewhere meanwhile
    // sets them aside.
    QList<QWidget*> ProgressBoxes();

signals:
    void setVR8Connected(bool connected);
    void setHandyConnected(bool connected);
    void setVR8Status(const QString& text = QString());
    void setVR8StatusStyleSheet(const QString& styleSheet = QString());
    void setVR8Connect(const QString& text = QString());
    void setHandyConnect(const QString& text = QString());
    void setMeasuredPatchCount(const QString& text = QString());
    void setProgressMeasurement(int percent);
    void setMeasurementStopEnable(bool enable);
    void menuChartLayoutZoomTrigger(QAction* action);
    void menuHandyChartLayoutZoomTrigger(QAction* action);
    void menuMeasurePointZoomTrigger(QAction* action);
    void chartLayoutSetDisplay(int display);
    void handyChartLayoutSetDisplay(int display);
    void SetHandyPatchPosition(QList<VRSDK_PatchPosition*>& positions);
    void SetHandyScanMode(bool scanMode);
    void HandyMeasurementFinished();
    void closeAdjustDensity();
    // Declared for the window's users; the window itself never emits them.
    void setVR8ConnectMain(QString text);
    void setConnected(bool connected);
    void setProgress(int percent);
    void setMeasuredPatch(const QString& text = QString());
    void ResetChart();

public slots:
    // Model signals (frame).
    void UpdateVR8Status(int status);
    void itemColllapsedAndExpanded();

    // Chart list.
    void SelectDensityChartFromFileID(int fileID);
    void CheckOffDensityBalanceFromFileID(int fileID);
    void CreateDensityChartFinished(DensityBalanceData* record);
    void UpdateDensityChartFinished(DensityBalanceData* record);
    void FindDensityChartFound(int fileID);
    void CreateDensityMeasureFinished(ChartDesigMeasureData* record);
    void UpdateDensityMeasureFinished(ChartDesigMeasureData* record);

    // Measuring.
    void SetPatchColorDisplay(uint measuredIndex, uint allPatchNumber, int area, int row, int column,
                              uint colorSpace, float c1, float c2, float c3, float c4, float c5, float c6, float c7,
                              float c8);
    void SetHandyPatchColorDisplay(uint measuredIndex, uint patchTotal, int area, int row, int column,
                                   uint colorSpace, float c1, float c2, float c3, float c4, float c5, float c6,
                                   float c7, float c8, uint patchCount);
    // The handheld canvas reports its selection through SetHandyPatchPosition; nothing to do here.
    void SetSelectHandyPatch(QList<VRSDK_PatchPosition*>* positions) { Q_UNUSED(positions) }
    void MatchingMessageBox(int sdkResult);
    void DisplayDensityMeasureContinue(int fileID);
    void MeasurementFinished(int dataType, int fileID);
    void ErrorMessage(int errorCode);

    // Data out.
    void DisplayMeasureDataSave(bool DefaultAddFileName = false);
    void MeasureDataPrinterSave(QString ipAddress, QString filePath);

    // Canvases.
    void SetChartDisplay(ChartDefinitionDataSheets* chart, uint currentSheet, uint unit);
    void SetMeasurePointDisplay(MeasurementData* sheet, uint currentSheet, uint chartSheets);
    void ClearSelectPatchData();
    void SelectPatch(int area, int row, int column);

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private slots:
    // Frame.
    void dockChartListVisibilityChanged(bool visible);
    void dockMeasureSettingVisibilityChanged(bool visible);
    void dockMeasureDataVisibilityChanged(bool visible);

    // Chart list.
    void treeChartListCurrentItemChanged(QTreeWidgetItem* item);
    void treeChartListItemChanged(QTreeWidgetItem* item, int column);
    void treeChartListDoubleClicked(QTreeWidgetItem* item, int column);
    void treeChartListCustomContextMenuRequested(const QPoint& point);
    void actionRenameAdjustDensityTriggered();
    void actionDeleteAdjustDensityTriggered();
    // Imports a chart file (own chart XML or CSV) as a new density chart of
    // the window's template and instrument.
    void pushAddChartClicked();
    // Writes the selected density chart as the program's own chart XML.
    void actionSaveFileAdjustDensityTriggered();
    // Writes the selected density chart's pages as TIFF images for printing.
    void actionSaveImageAdjustDensityTriggered();

    // Data out.
    void actionMeasureDataSaveMenuTriggered();
    void actionMeasureDataSaveTriggered();
    void SetUploadRunning(bool running);

    // Measuring.
    void actionVR8ConnectTriggered(bool findDevice = true);
    void actionSettingConnectTriggered();
    void actionVR8DisconnectTriggered();
    void actionVR8ConnectDisconnectToggled(bool toggle);
    void actionHandyConnectTriggered();
    void actionHandyDisconnectTriggered();
    // The handheld went away during a run, or came back to it.
    void HandyInstrumentLost();
    void HandyInstrumentBack(uint kind, uint serial);
    void SetVR8ConnectMenuVisible(bool connected);
    void setVR8Connect(bool status);
    void setHandyConnect(bool status);
    void pushHandyDensitometerChartLayoutMeasurementClicked();
    void pushHandyDensitometerChartLayoutCancelClicked();
    void handyChartLayoutAllMeasurementFinished();
    void StopMeasurementVR8();

    // Measurement settings.
    void treeConditionItemChanged(QTreeWidgetItem* item, int column);
    void treeConditionCurrentItemChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    void conditionWhiteRefChanged(int index);
    void conditionStatusChanged(int index);
    void conditionObserverChanged(int index);
    void conditionIlluminantChanged(int index);

    // Canvases.
    void menuChartLayoutPageTriggered(QAction* action);
    void menuHandyChartLayoutPageTriggered(QAction* action);
    void menuMeasurePointPageTriggered(QAction* action);
    void menuChartLayoutZoomTriggered(QAction* action);
    void menuHandyChartLayoutZoomTriggered(QAction* action);
    void menuMeasurePointZoomTriggered(QAction* action);
    void sliderChartLayoutZoomValueChanged(int value);
    void sliderHandyChartLayoutZoomValueChanged(int value);
    void sliderMeasurePointZoomValueChanged(int value);
    void actionChartLayoutZoomIn();
    void actionChartLayoutZoomOut();
    void actionHandyChartLayoutZoomIn();
    void actionHandyChartLayoutZoomOut();
    void actionMeasurePointZoomIn();
    void actionMeasurePointZoomOut();
    void tabChartCanvasCurrentChanged(int index);
    void chartLayoutPaintFinished();
    void handyChartLayoutPaintFinished();
    void measurePointPaintFinished();

private:
    // Frame.
    void SetComponents();
    void SetComponentsMenuBar();
    void SetComponentsMenuBarInstruments();
    void SetComponentsStatusBar();
    void SetModel();
    void UpdateVR8StatusMessage(CModel::VR8_STATUS status);
    void UpdatePreMeasureMessageBox(CModel::VR8_STATUS status);
    void UpdateMeasureComponents(CModel::VR8_STATUS status);
    void SetEnableMeasureComponents(bool enable);
    bool IsHandheld() const { return m_instrumentNo > 0; }
    // Keeps a View action checked while its dock is visible or tabbed with
    // another dock, without the check showing the dock.
    void KeepViewActionInStep(QAction* action, QDockWidget* dock, bool visible);

    // Chart list.
    // A chart or measurement selected whose file could not be read, or a
    // measurement that holds no sheet: one box names its file.
    void ReportUnreadableDocument(DataType type, int fileID, int chartFileID);
    void SetComponentsDataListAdjustDensity();
    void SetComponentsDataListAdjustDensityMenuChart();
    void SetComponentsDataListAdjustDensityMenuMeasure();
    void SetComponentsDataListAdjustDensityMenuMulti();
    void DisplayDataList();
    QTreeWidgetItem* AddChartItem(const tDensityBalanceData& record);
    QTreeWidgetItem* AddMeasureItem(QTreeWidgetItem* chartItem, const tChartDesigMeasureData& record);
    // The "Number of Patches" text of a measurement under chartItem, with
    // the sheets it holds when it lacks some ("384 (1 of 2 sheets)").
    static QString MeasuredCountText(const QTreeWidgetItem* chartItem, const tChartDesigMeasureData& record);
    QTreeWidgetItem* ChartItemOf(QTreeWidgetItem* item) const;
    static int FileIDOf(const QTreeWidgetItem* item, bool* ok = nullptr);
    bool DeleteSelectData();
    bool IsCurrentItemMeasureData() const;
    // True when the selected measurement is a handheld one that lacks
    // sheets of its chart.
    bool CurrentMeasureLacksSheets() const;
    void CancelJob();
    void ClearMeasuredPatchCount();
    // The stop controls and the measured-patch display for a VR-8 status.
    void UpdatePushMeasureStop(int status);
    void UpdateStatusBar(int status);
    // The first opening's dock layout: a chart list that shows its name and
    // date columns whole, from the room the central widget does not need.
    void SetDefaultDockSizes();
    // The first right-hand dock shown (null when none is) and, when `least`
    // is given, in it the width below which the right-hand docks cut their
    // titles or a patch's values.
    QDockWidget* RightDock(int* least = nullptr) const;
    // Fits the chart list's columns to its rows; while the window is shown
    // the list widens for names and dates it cannot show whole.
    void FitChartListColumns();
    // Changes check states without running the job registration.
    void SetChartChecks(const QList<QTreeWidgetItem*>& items, Qt::CheckState state);

    // Measuring.
    FuncRetCode ConnectHandy();
    FuncRetCode DisconnectHandy();
    void SetEnableHandyMeasureComponents(bool enable);
    void SetVisibleHandyMeasureComponents(bool visible);
    void EndHandyMeasurement();
    // Shows a chart page on the handheld canvas as its page menu does.
    void ShowHandyPage(int page);

    // Measurement settings.
    void SetComponentsMeasureCondition();
    void SetComponentsMeasureData();
    void DisplayMeasureConditionData();
    void DisplayMeasurement(int area, int row, int column);
    void SetMeasureConditionWhiteRefCurrentIndex(int index);
    void StoreConditionField(int tMeasureConditionSetting::*field, int value);
    void RefreshSelectedPatch();

    // Data out.
    void SetComponentsDataOut();
    bool IsUploading() const;

    // Canvases.
    void SetComponentsChartCanvasChartLayout();
    void SetComponentsChartCanvasHandyChartLayout();
    void SetComponentsChartCanvasMeasurePoint();
    void SetComponentsMeasurement();
    void SetComponentsChartCanvasChartLayoutMenu(int sheets);
    void SetComponentsChartCanvasMeasurePointMenu(int sheets);
    void SetComponentsHandyChartCanvasChartLayoutMenu(int sheets);
    void ResetCanvases();
    // Shows a chart's sheet (0-based) on the chart-layout or handheld canvas,
    // coloured by the selected density measurement's sheet of the same page
    // when there is one; nothing for a sheet the chart does not have.
    void ShowChartSheet(bool handheld, int sheet);
    QMenu* BuildPageMenu(QMenu* old, int sheets);

    Ui_AdjustDensity* ui;
    QMenu* m_chartMenu;
    QMenu* m_measureMenu;
    QMenu* m_multiMenu;
    QMenu* m_chartLayoutPageMenu = nullptr;
    QMenu* m_handyPageMenu = nullptr;
    QMenu* m_measurePointPageMenu = nullptr;
    QMenu* m_chartLayoutZoomMenu = nullptr;
    QMenu* m_handyZoomMenu = nullptr;
    QMenu* m_measurePointZoomMenu = nullptr;
    int m_chartLayoutPage = 0;
    int m_handyPage = 0;
    int m_measurePointPage = 0;
    CModel* m_model;
    bool m_initialized = false;
    // No stored layout at this opening: the docks are shared out when shown.
    bool m_defaultDockSizes = false;
    bool m_chartLayoutFit = false;
    bool m_handyFit = false;
    bool m_measurePointFit = false;
    bool m_patchSelected = false;
    int m_selectedArea = 0;
    int m_selectedRow = 0;
    int m_selectedColumn = 0;
    int m_currentTab = 0;
    QMessageBox m_messageBox;
    CVCProgressMessage* m_progressMessage;
    bool m_measuring = false;
    // The measurement a run stores made the current row quietly (without
    // reading it over the run's own); the run's end shows it.  0: none.
    int m_quietlyCurrentMeasureID = 0;
    bool m_chartCurrent = false;
    int m_templateNo = -1;
    int m_instrumentNo = -1;
    int m_adjustmentType = -1;
    int m_templateType = -1;
    CVCMeasureDataSave* m_saveDialog = nullptr;
    CDensityDataOut* m_dataOut = nullptr;
    // The last VR-8 status received, shown late when it came during an upload.
    int m_lastVR8Status = 0;
    bool m_heldVR8Status = false;
    FuncRetCode m_handyResult = 0;
    unsigned m_handyKind = 0;
    unsigned m_handySerial = 0;
    QLabel* m_vr8StatusLabel = nullptr;
    QLabel* m_vr8ConnectLabel = nullptr;
    QLabel* m_handyConnectLabel = nullptr;
    QList<QMetaObject::Connection> m_instrumentConnections;
    QMetaObject::Connection m_itemChangedConnection;
};
