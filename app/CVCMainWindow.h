#pragma once

// The program's main window: the data list of charts and measurements, the two
// chart tabs, the measuring-conditions, measurement-data and spectral-graph
// docks, the VR-8 connection and status, and the messages of a measurement.
// It reaches data and instruments only through CModel.

#include <QMainWindow>
#include <QMessageBox>

#include "CModel.h"
#include "ChartRecords.h"
#include "DocumentIndexRecords.h"
#include "SettingRecords.h"

class CVCAdjustDensity;
class Ui_MainWindow;
class CVCProgressMessage;
class CVCVersion;
class CVCInstrumentTest;
class CVCIlluminantSetting;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;
class QAction;
class QPushButton;
class QSlider;

namespace QtCharts {
class QChart;
class QChartView;
class QValueAxis;
}

class CVCMainWindow : public QMainWindow
{
    Q_OBJECT

public:
    // Which chart tab a page operation works on.
    enum TabKind {
        TabChartLayout = 0,
        TabMeasuredPoint = 1
    };

    explicit CVCMainWindow(CModel* model, QWidget* parent = nullptr);
    ~CVCMainWindow() override;

    // Restores geometry, dock state and item state and reads the store; 0, or
    // the ErrorCode 3 when the store cannot be read.
    int Initialize();

    // Printer passwords and the keyring (CVCMainWindowKeyring.cpp): shows,
    // once per run, that the keyring could not give or keep a printer's
    // password.  Called after start-up and after printers were saved.
    void ReportPrinterPasswords();
    // The store files passed over at start-up because they could not be read
    // (CVCMainWindowStartupReports.cpp): one box names the folder once and
    // each file on a line below it, the first few in its text and all of
    // them with their copies in its details, so that it fits the screen
    // however many there are; no box when there are none.
    void ReportDamagedStoreFiles();
    // A renaming of data groups cut short at the last end, settled at start-up.
    void ReportGroupRenameRecovery();
    // A document selected in a data list whose file could not be read, or
    // a measurement that holds no sheet: one box names its file.
    void ReportUnreadableDocument(DataType type, int fileID, int chartFileID);

    void SetEnableMeasureComponents(bool enable);
    bool IsMeasuring() const { return m_measuring; }
    bool IsShownOnce() const { return m_shown; }

    // The form, for the window's own tests.
    Ui_MainWindow* GetForm() const { return m_ui; }
    QMessageBox* GetConnectingBox() { return &m_connectingBox; }
    CVCProgressMessage* GetPreMeasureMessage() const { return m_preMeasureMessage; }
    QtCharts::QChart* GetSpectrumChart() const { return m_spectrumChart; }
    CVCIlluminantSetting* GetIlluminantDialog() const { return m_illuminantDialog; }
    // Opens the first PDF of folder (by name, ignoring case) whose name
    // contains pattern; false when there is none.  When the desktop cannot
    // show it, a box names the file.
    bool OpenManualFile(const QString& folder, const QString& pattern);
    // Document/Manual beside the program's folder.
    static QString GetManualFolder();
    // Hands the PDF at path to the desktop's viewer: through the desktop's
    // opener (xdg-open), whose result is watched, or where there is none
    // through Qt's desktop services.
    void OpenManualPdf(const QString& path);

public slots:
    void UpdateAppStatus(CModel::APP_STATUS status);
    // Brings forward the window the person works in, as a second start of
    // the program asks: the density window while it is open (this one is
    // hidden then), else this one, and a dialog open over it.  Nothing
    // before the start-up screen has shown this window.
    void BringForward();
    // Measuring-point editor (CVCMainWindowPointEditor.cpp).
    void pushMeasuredPointModifyPatchClicked();
    void UpdateAppStatusMain();
    void dockDataListVisibilityChanged(bool visible);

    // Instrument diagnosis (CVCMainWindowDiagnosis.cpp).
    void actionCvcInstrumentTestTriggered();

    // VR-8 connection and status.
    void actionVR8ConnectTriggered(bool findDevice = true);
    void actionSettingConnectTriggered(bool displayError = true);
    void actionVR8DisconnectTriggered();
    void actionVR8ConnectDisconnectToggled(bool toggle);
    void StartupConnection();
    void setVR8Connect(bool status);
    void SetVR8ConnectMenuVisible(bool connected);
    void DetectPeriodCalibration();
    void UpdateVR8Status(int status);
    void DifferentVR8Answered(QString storedSerial, QString connectedSerial);
    void actionVR8RestartTriggered();
    void actionVR8CancelTriggered();
    // A chart registered to take the colours of a sheet that was not measured after all is removed.
    void DiscardUncolouredChart();

    // Data list.
    void ReadDesignationChartFinished(QList<ChartDesigData> charts, QList<ChartDesigMeasureData> measures);
    void ReadRecognitionMeasureFinished(QList<ChartRecogData> measures);
    void CreateDesignationChartFinished(ChartDesigData* data);
    void UpdateDesignationChartFinished(ChartDesigData* data);
    void CreateDesignationMeasureFinished(ChartDesigMeasureData* data);
    void UpdateDesignationMeasureFinished(ChartDesigMeasureData* data);
    void CreateRecognitionMeasureFinished(ChartRecogData* data);
    void UpdateRecognitionMeasureFinished(ChartRecogData* data);
    void UpdateDatalistColumn(Setting::DisplayDatalistColumn column);
    void SelectDesigChartFromFileID(int fileID);
    void FindDesignationChartFound(int fileID, int pageNo);
    void CheckOffDesigChartFromFileID(int fileID);
    void SetDesignationMeasureItemBackColor(int fileID);
    void SetDesignationErrorDisplay(int measureCurrentPageNo);
    void treeDesignationItemChanged(QTreeWidgetItem* item, int column);
    void treeDesignationCurrentItemChanged(QTreeWidgetItem* current);
    void treeDesignationDoubleClicked(QTreeWidgetItem* item, int column);
    void treeDesignationCustomContextMenuRequested(const QPoint& pos);
    void treeRecognitionItemChanged(QTreeWidgetItem* item, int column);
    void treeRecognitionCurrentItemChanged(QTreeWidgetItem* current);
    void treeRecognitionDoubleClicked(QTreeWidgetItem* item, int column);
    void treeRecognitionCustomContextMenuRequested(const QPoint& pos);
    void actionRenameDesignationTriggered();
    void actionDeleteDesignationTriggered();
    void menuDiameterDesignationTriggered(QAction* action);
    void actionRenameRecognitionTriggered();
    void actionRegisterChartRecognitionTriggered();
    void actionDeleteRecognitionTriggered();
    void ClearSelectPatchData();

    // Measurement export (CVCMainWindowExport.cpp).
    void actionFileSaveMeasureDataTriggered();
    // Chart designer (CVCMainWindowDesigner.cpp).
    void actionFileNewChartTriggered();
    void actionModifyDesignationTriggered();

    // Chart files (CVCMainWindowChartFiles.cpp): import a chart file, save
    // the selected chart as the program's own chart XML.
    void actionFileOpenTriggered();
    void actionSaveFileDesignationTriggered();

    // Chart pages as TIFF images (CVCMainWindowTiff.cpp).
    void actionSaveImageDesignationTriggered();

    // Messages and results of a measurement.
    void ErrorMessage(int errorCode);
    bool MatchingMessageBox(int messageID);
    void DisplayReliableLowMessage();
    void DisplayMainWindowPatchColorUnmatchMessage();
    void MeasurementFinished(int dataType, int fileID);
    void UpdatedBarcodeData();

    // Chart tabs, patch display and spectrum.
    void SetChartDisplay(ChartDefinitionDataSheets* pData, uint currentSheet, uint unit, uint allPatchNumber,
                         uint measureMethod);
    void SetMeasuredPointDisplay(MeasurementData* pData, uint currentSheet, uint chartSheets);
    void SetPatchColorDisplay(uint measuredIndex, uint allPatchNumber, int area, int row, int column,
                              uint colorSpace, float color1, float color2, float color3, float color4,
                              float color5, float color6, float color7, float color8);
    void SelectPatch(int area, int row, int column);
    void chartLayoutPaintFinished();
    void measurePointPaintFinished();
    void menuChartLayoutPageTriggered(QAction* action);
    void menuMeasuredPointPageTriggered(QAction* action);
    void menuChartLayoutZoomTriggered(QAction* action);
    void menuMeasuredPointZoomTriggered(QAction* action);
    void sliderChartLayoutZoomValueChanged(int value);
    void sliderMeasuredPointZoomValueChanged(int value);
    void actionChartLayoutZoomIn();
    void actionChartLayoutZoomOut();
    void actionMeasuredPointZoomIn();
    void actionMeasuredPointZoomOut();
    void ClearMeasuredPatchCount();

    // Measuring-conditions dock.
    void treeConditionItemChanged(QTreeWidgetItem* item, int column);
    void treeConditionCurrentItemChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    void conditionWhiteRefChanged(int index);
    void conditionStatusChanged(int index);
    void conditionObserverChanged(int index);
    void conditionIlluminantChanged(int index);
    void setMeasureSettingWhiteRefCurrentIndex(int index);
    void dockMeasureSettingVisibilityChanged(bool visible);
    void dockMeasureDataVisibilityChanged(bool visible);
    void dockSpectrumGraphVisibilityChanged(bool visible);
    void itemColllapsedAndExpanded();

    // Help.
    void actionHelpVersionTriggered();

    // Settings, user illuminants, network and manual (CVCMainWindowSettings.cpp).
    void actionSettingUserIlluminantTriggered();
    void actionSettingTriggered(unsigned tab);
    void actionMeasureOptionSettingTriggered();
    void actionEnvironSettingTriggered();
    void actionSettingNetworkTriggered();
    void actionHelpTriggered();

signals:
    void setVR8Connected(bool connected);
    void setNetworkSettingsEnable(bool enable);
    void setMeasurementRestartEnable(bool enable);
    void setMeasurementStopEnable(bool enable);
    void setMeasuredPatchCount(const QString& text);
    void setProgressMeasurement(int percent);
    void setVR8Status(const QString& text);
    void setVR8StatusStyleSheet(const QString& styleSheet);
    void setVR8Connect(const QString& text);
    void setHandyConnect(const QString& text);
    void SetDisplay(int display);
    void menuChartLayoutZoomTrigger(QAction* action);
    void menuMeasuredPointZoomTrigger(QAction* action);
    void setDiameterAuto(bool checked);
    void setDiameterNormal(bool checked);
    void setDiameterSmall(bool checked);
    void setDiameterMiddle(bool checked);
    void setDiameterBig(bool checked);

public:
    // The density-balance window (CVCMainWindowDensity.cpp).
    CVCAdjustDensity* GetAdjustDensity() const { return m_adjustDensity; }
public slots:
    void actionCvcAdjustDensityTriggered();
    void CloseAdjustDensity();
private:
    void SetComponentsAdjustDensity();
    CVCAdjustDensity* m_adjustDensity = nullptr;
    bool m_vr8DroppedForDensity = false;

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void SetComponents();
    void SetComponentsMenuBar();
    void SetComponentsDataList();
    void SetComponentsChartCanvasChartLayout();
    void SetComponentsChartCanvasMeasuredPoint();
    void SetComponentsMeasurement();
    void SetComponentsMeasureCondition();
    void SetComponentsMeasureData();
    void SetComponentsStatusBar();
    void SetComponentsDiagnosis();
    void SetModel();
    void SetComponentsSettingsMenu();
    // Measurement export (CVCMainWindowExport.cpp): true when no file would be
    // overwritten or the user agreed.
    void SetComponentsExport();
    bool CheckDuplicateMeasureFileName(const QString& path);
    // Chart files (CVCMainWindowChartFiles.cpp): the import behind "Open
    // Chart File", without the store-maximum checks around it.
    void SetComponentsChartFiles();
    void ImportChartFile();
    // The first start's dock layout: a data list that shows its name and date
    // columns and a right-hand column wide enough for its titles and the
    // spectral graph, which takes the larger share of it.
    void SetDefaultDockSizes();
    // The stored dock layout, laid out again at the first show and, for a
    // window restored maximized, once it has its final size.
    void RestoreStoredLayout();
    // Fits the columns of a data list tree to its rows; while the window is
    // shown the list widens for names and dates it cannot show whole.
    void FitDataListColumns(QTreeWidget* tree);
    // The least width of the right-hand column: its titles, the spectral
    // graph's labels and a patch's values under the first condition.
    int RightDockLeast() const;
    static constexpr int RightDockWidth = 340;
    // The width at which the spectral graph's labels fit.
    static constexpr int LeastRightDockWidth = 210;
    // Chart designer (CVCMainWindowDesigner.cpp): the entries that open it.
    void SetComponentsDesigner(QAction* editChart);

    // VR-8 status, one column of the status table each.
    void UpdateVR8StatusMessage(CModel::VR8_STATUS status);
    void UpdatePreMeasureMessageBox(CModel::VR8_STATUS status);
    void UpdatePushModifyPatch(CModel::VR8_STATUS status);
    void UpdateMeasureComponents(CModel::VR8_STATUS status);
    void UpdatePushMeasureRestart(CModel::VR8_STATUS status);
    void UpdateStatusBar(CModel::VR8_STATUS status);
    void CancelJob();
    // After a cancelled run: shows the selected row again, as the model's
    // buffer has just been reloaded with it.
    void ShowSelectionAgain();
    void DropConnection();

    // Data list helpers.
    QTreeWidgetItem* CreateDesignationChartItem(const tChartDesigData& data) const;
    QTreeWidgetItem* CreateDesignationMeasureItem(const tChartDesigMeasureData& data, bool incomplete) const;
    QTreeWidgetItem* CreateRecognitionMeasureItem(const tChartRecogData& data, bool incomplete) const;
    void SetItemBackColor(QTreeWidgetItem* item) const;
    void SetItemTexts(QTreeWidgetItem* item, const QString& name, const QString& date, int patches,
                      int diameter) const;
    bool IstDesignationMeasureItemMeasNotComplete(int chartFileID, int measureFileID);
    bool GetSelectedFileID(int& chartFileID, int& measureFileID) const;
    bool DeleteSelectData();
    void SetComponentsDataListDesignationColumn(const tSetting::DisplayDatalistColumn& column);
    void SetComponentsDataListRecognitionColumn(const tSetting::DisplayDatalistColumn& column);
    bool WaitSelection(QTreeWidgetItem* item);
    tChartDesigData* FindDesignationChartRecord(int fileID);
    bool SetChartTick(QTreeWidgetItem* item, bool ticked);
    void SetCheckStateQuietly(QTreeWidgetItem* item, Qt::CheckState state);
    void WriteBackName(QTreeWidgetItem* item);
    void StartRename(QTreeWidget* tree, QTreeWidgetItem* item);
    void ShowChartPage(const tChartDefinitionDataSheets& chart, int sheetIndex);
    bool IsRowIncomplete(const tChartRecogData& data);

    // Chart tab helpers.
    void SetComponentsChartCanvasChartLayoutMenu(const QList<int>& pages, int sheetCount);
    void SetComponentsChartCanvasMeasuredPointMenu(const QList<int>& pages, int sheetCount);
    QMenu* CreatePageMenu(QPushButton* button, const QList<int>& pages);
    void CheckPage(unsigned int pageIndex, TabKind kind);
    void ClearSpectrumGraph(bool over100);
    void ZoomStep(QSlider* slider, QPushButton* button, int direction, bool chartLayout);
    void ResetPatchSelection();

    void SetDockActionChecked(QAction* action, QWidget* dock, bool visible);
    // After the first show, once the start-up screen has gone: the files
    // passed over, the keyring, then the automatic VR-8 connection.
    void ReportAfterStartUp();
    static bool IsStartupScreenShown();
    void WarningBox(const QString& text);
    // A question with Yes and No, in front of `parent` (this window when null).
    bool QuestionBox(const QString& text, QWidget* parent = nullptr);
    // The window the person works in: the density window while it is open,
    // else this one.
    QWidget* FrontWindow();
    // After a delete: the tabs show nothing when no row is current any more
    // (ShowNothingOfDeletedData), or in any case (ShowNothingAfterDelete).
    void ShowNothingOfDeletedData();
    void ShowNothingAfterDelete();
    // The stay-on-top box of a message that names something (%1 = argument).
    void MessageBoxWith(ErrorCode code, const QString& argument);
    void MessageBoxWith(ErrorCode code, const QStringList& arguments);

    Ui_MainWindow* m_ui = nullptr;
    QMenu* m_menuDesignationChart = nullptr;
    QMenu* m_menuDesignationMeasure = nullptr;
    QMenu* m_menuDesignationMulti = nullptr;
    QMenu* m_menuRecognition = nullptr;
    QMenu* m_menuRecognitionMulti = nullptr;
    QAction* m_actionRegisterChartMulti = nullptr;
    QList<QAction*> m_diameterActions;
    CModel* m_model = nullptr;
    bool m_shown = false;
    // A connection was asked for (by the user or at start-up): the start-up
    // connection is then no longer due, also after that connection ended.
    bool m_connectTried = false;
    // Cleared while the window rebuilds a tree so that the rebuild does not
    // store settings or resize columns; unlike m_shown it never holds back an
    // error box.
    bool m_treeUpdating = false;
    CVCVersion* m_versionDialog = nullptr;
    CVCInstrumentTest* m_instrumentTest = nullptr;
    CVCIlluminantSetting* m_illuminantDialog = nullptr;
    QMessageBox m_connectingBox;
    CVCProgressMessage* m_preMeasureMessage = nullptr;
    int m_layoutPageIndex = 0;
    int m_measuredPageIndex = 0;
    int m_patchSelected = 0;
    int m_patchArea = 0;
    int m_patchRow = 0;
    int m_patchColumn = 0;
    bool m_fitChartLayout = false;
    bool m_fitMeasuredPoint = false;
    int m_registeredChart = 0;
    QtCharts::QChart* m_spectrumChart = nullptr;
    QtCharts::QChartView* m_spectrumView = nullptr;
    QtCharts::QValueAxis* m_axisX = nullptr;
    QtCharts::QValueAxis* m_axisY = nullptr;
    bool m_measuring = false;
    // The measurement a run stores made the current row quietly (without
    // reading it over the run's own); the run's end shows it.  0: none.
    int m_quietlyCurrentMeasureID = 0;
    bool m_vr8Released = false;
    bool m_colorMismatch = false;
    bool m_defaultDockSizes = false;
    QMenu* m_menuChartLayoutZoom = nullptr;
    QMenu* m_menuMeasuredPointZoom = nullptr;
};
