#include "CVCMainWindow.h"

#include "ui_MainWindow.h"

#include "CanvasResources.h"
#include "CVCChartGraphicsView.h"
#include "CVCConnectSetting.h"
#include "CVCMeasuredPointGraphicsView.h"
#include "CVCPeriodicCalibrationDialog.h"
#include "CVCProgressMessage.h"
#include "CVCVersion.h"
#include "MeasurementDataTree.h"
#include "MeasurementSettingsTree.h"
#include "MessageTables.h"
#include "SpectrumGraph.h"
#include "Units.h"
#include "Vocabulary.h"
#include "WindowHelpers.h"
#include "ZoomControls.h"

#include "VR8SDK.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMetaObject>
#include <QPushButton>
#include <QShowEvent>
#include <QSlider>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QValueAxis>

#include <cstring>
#include <memory>

using namespace QtCharts;

// Q_INIT_RESOURCE must be used outside any namespace.
static void InitMainWindowResourceFile()
{
    Q_INIT_RESOURCE(mainwindow);
}

namespace {

// The pink of a measurement that does not cover its whole chart.
const QColor kIncompleteColor(239, 182, 197, 255);

// The largest chart whose job the VR-8 accepts, in sheets.
constexpr int kJobSheetLimit = 100;

int FileIDOf(const QTreeWidgetItem* item)
{
    if (!item)
        return 0;
    bool ok = false;
    const int id = item->data(0, Qt::UserRole).toInt(&ok);
    return ok ? id : 0;
}

// The name a row showed before the user edited it.
constexpr int kStoredNameRole = Qt::UserRole + 1;

} // namespace

CVCMainWindow::CVCMainWindow(CModel* model, QWidget* parent)
    : QMainWindow(parent)
    , m_ui(new Ui_MainWindow)
    , m_menuDesignationChart(new QMenu(this))
    , m_menuDesignationMeasure(new QMenu(this))
    , m_menuDesignationMulti(new QMenu(this))
    , m_menuRecognition(new QMenu(this))
    , m_menuRecognitionMulti(new QMenu(this))
    , m_model(model)
{
    static const bool resources = (InitMainWindowResourceFile(), InitCanvasResources(), true);
    Q_UNUSED(resources)
    m_versionDialog = new CVCVersion(this);
    m_preMeasureMessage = new CVCProgressMessage(this);

    m_spectrumChart = new QChart();
    m_spectrumView = new QChartView(m_spectrumChart);
    m_axisX = new QValueAxis();
    m_axisY = new QValueAxis();

    m_ui->setupUi(this);
    SetComponents();
    SetModel();
}

CVCMainWindow::~CVCMainWindow()
{
    m_shown = false;
    delete m_preMeasureMessage;
    delete m_ui;
}

// ---- construction --------------------------------------------------------------------------------------

void CVCMainWindow::SetComponents()
{
    SetComponentsMenuBar();
    connect(m_ui->actionVR8ConnectDisconnect, &QAction::toggled, this,
            &CVCMainWindow::actionVR8ConnectDisconnectToggled);
    connect(this, &CVCMainWindow::setVR8Connected, this, &CVCMainWindow::SetVR8ConnectMenuVisible);
    connect(this, &CVCMainWindow::setVR8Connected, m_ui->actionVR8ConnectDisconnect, &QAction::setChecked);
    SetComponentsDataList();
    SetComponentsChartCanvasChartLayout();
    SetComponentsChartCanvasMeasuredPoint();
    SetComponentsMeasurement();
    SetComponentsMeasureCondition();
    SetComponentsMeasureData();

    m_spectrumChart->setMargins(QMargins(0, 0, 0, 0));
    m_spectrumView->setRenderHint(QPainter::Antialiasing);
    m_ui->gLayoutSpectrumGraph->addWidget(m_spectrumView);
    ClearSpectrumGraph(false);
    connect(m_ui->dockSpectrumGraph, &QDockWidget::visibilityChanged, this,
            &CVCMainWindow::dockSpectrumGraphVisibilityChanged);

    SetComponentsStatusBar();

    m_connectingBox.setParent(this);
    m_connectingBox.setStandardButtons(QMessageBox::NoButton);
    m_connectingBox.setModal(false);
    m_connectingBox.setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint
                                   | Qt::WindowStaysOnTopHint);
}

void CVCMainWindow::SetComponentsMenuBar()
{
    m_ui->actionFileClose->setShortcut(QKeySequence(Qt::CTRL + Qt::Key_Q));
    for (QAction* action : m_ui->menuBar->actions())
        action->setMenuRole(QAction::NoRole);

    connect(m_ui->actionFileClose, &QAction::triggered, this, &QWidget::close);
    connect(m_ui->actionViewToolBar, &QAction::toggled, m_ui->toolBar, &QWidget::setVisible);
    connect(m_ui->actionViewStatusBar, &QAction::toggled, m_ui->statusBar, &QWidget::setVisible);
    connect(m_ui->actionViewDataList, &QAction::toggled, m_ui->dockDataList, &QWidget::setVisible);
    connect(m_ui->actionViewMeasureSetting, &QAction::toggled, m_ui->dockMeasureSetting, &QWidget::setVisible);
    connect(m_ui->actionViewMeasureData, &QAction::toggled, m_ui->dockMeasureData, &QWidget::setVisible);
    connect(m_ui->actionViewSpectrumGraph, &QAction::toggled, m_ui->dockSpectrumGraph, &QWidget::setVisible);
    connect(m_ui->actionSettingConnect, &QAction::triggered, this, [this] { actionSettingConnectTriggered(true); });
    connect(m_ui->actionVR8Connect, &QAction::triggered, this, [this] { actionVR8ConnectTriggered(true); });
    connect(m_ui->actionVR8Disconnect, &QAction::triggered, this, &CVCMainWindow::actionVR8DisconnectTriggered);
    connect(m_ui->actionVR8Restart, &QAction::triggered, this, &CVCMainWindow::actionVR8RestartTriggered);
    connect(m_ui->actionVR8Cancel, &QAction::triggered, m_model, [this] { m_model->StopMeasurementVR8(false); });
    connect(m_ui->actionVR8Cancel, &QAction::triggered, m_model, &CModel::ResetSelectFileID);
    connect(m_ui->actionHelpVersion, &QAction::triggered, this, &CVCMainWindow::actionHelpVersionTriggered);

    // The windows behind these entries (chart import, export,
    // settings, network, user illuminants, diagnosis, density balance, manual)
    // are not part of this program yet: their entries stay disabled.
    for (QAction* action : { m_ui->actionFileOpen, m_ui->actionFileSaveMeasureData,
                             m_ui->actionMeasureOptionSetting, m_ui->actionEnvironSetting,
                             m_ui->actionSettingNetwork, m_ui->actionSettingUserIlluminant,
                             m_ui->actionToolInstrumentTest, m_ui->actionToolAdjustDensity, m_ui->actionHelp })
        action->setEnabled(false);
}

void CVCMainWindow::SetComponentsDataList()
{
    QTreeWidget* designation = m_ui->treeDesignation;
    QTreeWidget* recognition = m_ui->treeRecognition;
    designation->setContextMenuPolicy(Qt::CustomContextMenu);
    recognition->setContextMenuPolicy(Qt::CustomContextMenu);

    connect(designation, &QTreeWidget::itemChanged, this, &CVCMainWindow::treeDesignationItemChanged,
            Qt::DirectConnection);
    connect(designation, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) { treeDesignationCurrentItemChanged(current); }, Qt::DirectConnection);
    connect(designation, &QTreeWidget::itemDoubleClicked, this, &CVCMainWindow::treeDesignationDoubleClicked);
    connect(designation, &QTreeWidget::customContextMenuRequested, this,
            &CVCMainWindow::treeDesignationCustomContextMenuRequested);
    connect(recognition, &QTreeWidget::itemChanged, this, &CVCMainWindow::treeRecognitionItemChanged,
            Qt::DirectConnection);
    connect(recognition, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) { treeRecognitionCurrentItemChanged(current); }, Qt::DirectConnection);
    connect(recognition, &QTreeWidget::itemDoubleClicked, this, &CVCMainWindow::treeRecognitionDoubleClicked);
    connect(recognition, &QTreeWidget::customContextMenuRequested, this,
            &CVCMainWindow::treeRecognitionCustomContextMenuRequested);
    for (QTreeWidget* tree : { designation, recognition }) {
        connect(tree, &QTreeWidget::itemCollapsed, this, &CVCMainWindow::itemColllapsedAndExpanded);
        connect(tree, &QTreeWidget::itemExpanded, this, &CVCMainWindow::itemColllapsedAndExpanded);
    }

    // Chart menu.
    connect(m_menuDesignationChart->addAction(tr("Edit Name")), &QAction::triggered, this,
            &CVCMainWindow::actionRenameDesignationTriggered);
    m_menuDesignationChart->addAction(tr("Save"))->setEnabled(false);
    QAction* editChart = m_menuDesignationChart->addAction(tr("Edit Chart"));
    m_menuDesignationChart->addAction(tr("Save Tiff image data"))->setEnabled(false);
    connect(m_menuDesignationChart->addAction(tr("Delete")), &QAction::triggered, this,
            &CVCMainWindow::actionDeleteDesignationTriggered);
    QMenu* diameter = m_menuDesignationChart->addMenu(tr("Measurement Area"));
    for (unsigned value = 0; value <= 4; ++value) {
        QAction* action = diameter->addAction(GetMeasurementDiameterString(value));
        action->setCheckable(true);
        action->setData(value);
        m_diameterActions.append(action);
    }
    connect(diameter, &QMenu::triggered, this, &CVCMainWindow::menuDiameterDesignationTriggered);
    connect(this, &CVCMainWindow::setDiameterAuto, m_diameterActions[0], &QAction::setChecked);
    connect(this, &CVCMainWindow::setDiameterNormal, m_diameterActions[1], &QAction::setChecked);
    connect(this, &CVCMainWindow::setDiameterSmall, m_diameterActions[2], &QAction::setChecked);
    connect(this, &CVCMainWindow::setDiameterMiddle, m_diameterActions[3], &QAction::setChecked);
    connect(this, &CVCMainWindow::setDiameterBig, m_diameterActions[4], &QAction::setChecked);

    // Designation-measurement menu.
    connect(m_menuDesignationMeasure->addAction(tr("Edit Name")), &QAction::triggered, this,
            &CVCMainWindow::actionRenameDesignationTriggered);
    m_menuDesignationMeasure->addAction(tr("Save"))->setEnabled(false);
    connect(m_menuDesignationMeasure->addAction(tr("Delete")), &QAction::triggered, this,
            &CVCMainWindow::actionDeleteDesignationTriggered);
    connect(m_menuDesignationMulti->addAction(tr("Delete")), &QAction::triggered, this,
            &CVCMainWindow::actionDeleteDesignationTriggered);

    // Recognition menus.
    connect(m_menuRecognition->addAction(tr("Edit Name")), &QAction::triggered, this,
            &CVCMainWindow::actionRenameRecognitionTriggered);
    m_menuRecognition->addAction(tr("Save"))->setEnabled(false);
    connect(m_menuRecognition->addAction(tr("Register Chart")), &QAction::triggered, this,
            &CVCMainWindow::actionRegisterChartRecognitionTriggered);
    connect(m_menuRecognition->addAction(tr("Delete")), &QAction::triggered, this,
            &CVCMainWindow::actionDeleteRecognitionTriggered);
    m_actionRegisterChartMulti = m_menuRecognitionMulti->addAction(tr("Register Chart"));
    connect(m_actionRegisterChartMulti, &QAction::triggered, this,
            &CVCMainWindow::actionRegisterChartRecognitionTriggered);
    connect(m_menuRecognitionMulti->addAction(tr("Delete")), &QAction::triggered, this,
            &CVCMainWindow::actionDeleteRecognitionTriggered);

    connect(m_ui->dockDataList, &QDockWidget::visibilityChanged, this,
            &CVCMainWindow::dockDataListVisibilityChanged);
    SetComponentsDesigner(editChart);
}

void CVCMainWindow::SetComponentsChartCanvasChartLayout()
{
    CVCChartGraphicsView* view = m_ui->graphicsViewChartLayout;
    view->SetChannels(m_model->GetSetting().Channels);
    view->SetBarcodeImageMargin(ConvertUnitDataFromPixel(0, m_model->GetBarcodeImageMargin(), 300));
    m_menuChartLayoutZoom = CreateZoomMenu(EZoomMenu(0), this, { m_ui->sliderChartLayoutZoom });
    m_ui->pushChartLayoutZoom->setMenu(m_menuChartLayoutZoom);
    connect(this, &CVCMainWindow::SetDisplay, view, &CVCGraphicsView::SetDisplay);
    connect(view, &CVCGraphicsView::SelectPatch, this, &CVCMainWindow::SelectPatch);
    connect(view, &CVCGraphicsView::ClearPatch, this, &CVCMainWindow::ClearSelectPatchData);
    connect(view, &CVCGraphicsView::PaintFinished, this, &CVCMainWindow::chartLayoutPaintFinished);
    connect(m_menuChartLayoutZoom, &QMenu::triggered, this, &CVCMainWindow::menuChartLayoutZoomTriggered);
    connect(this, &CVCMainWindow::menuChartLayoutZoomTrigger, m_menuChartLayoutZoom, &QMenu::triggered);
    connect(m_ui->sliderChartLayoutZoom, &QSlider::valueChanged, this,
            &CVCMainWindow::sliderChartLayoutZoomValueChanged);
    connect(m_ui->pushChartLayoutZoomIn, &QPushButton::clicked, this, &CVCMainWindow::actionChartLayoutZoomIn);
    connect(m_ui->pushChartLayoutZoomOut, &QPushButton::clicked, this, &CVCMainWindow::actionChartLayoutZoomOut);
}

void CVCMainWindow::SetComponentsChartCanvasMeasuredPoint()
{
    CVCMeasuredPointGraphicsView* view = m_ui->graphicsViewMeasuredPoint;
    m_menuMeasuredPointZoom = CreateZoomMenu(EZoomMenu(1), this, { m_ui->sliderMeasuredPointZoom });
    m_ui->pushMeasuredPointZoom->setMenu(m_menuMeasuredPointZoom);
    connect(view, &CVCGraphicsView::PaintFinished, this, &CVCMainWindow::measurePointPaintFinished);
    connect(m_menuMeasuredPointZoom, &QMenu::triggered, this, &CVCMainWindow::menuMeasuredPointZoomTriggered);
    connect(this, &CVCMainWindow::menuMeasuredPointZoomTrigger, m_menuMeasuredPointZoom, &QMenu::triggered);
    connect(m_ui->sliderMeasuredPointZoom, &QSlider::valueChanged, this,
            &CVCMainWindow::sliderMeasuredPointZoomValueChanged);
    // The measurement-point editing dialog is not part of this program yet:
    // "Edit measurement points" stays disabled.
    connect(m_ui->pushMeasuredPointZoomIn, &QPushButton::clicked, this, &CVCMainWindow::actionMeasuredPointZoomIn);
    connect(m_ui->pushMeasuredPointZoomOut, &QPushButton::clicked, this,
            &CVCMainWindow::actionMeasuredPointZoomOut);
}

void CVCMainWindow::SetComponentsMeasurement()
{
    connect(this, &CVCMainWindow::setMeasuredPatchCount, m_ui->labelChartLayoutMeasuredPatchCount, &QLabel::setText);
    connect(this, &CVCMainWindow::setMeasuredPatchCount, m_ui->labelMeasuredPointMeasuredPatchCount,
            &QLabel::setText);
    connect(this, &CVCMainWindow::setProgressMeasurement, m_ui->progressChartLayout, &QProgressBar::setValue);
    connect(this, &CVCMainWindow::setProgressMeasurement, m_ui->labelChartLayoutProgress,
            QOverload<int>::of(&QLabel::setNum));
    connect(this, &CVCMainWindow::setProgressMeasurement, m_ui->progressMeasuredPoint, &QProgressBar::setValue);
    connect(this, &CVCMainWindow::setProgressMeasurement, m_ui->labelMeasuredPointProgress,
            QOverload<int>::of(&QLabel::setNum));
    connect(this, &CVCMainWindow::setMeasurementStopEnable, m_ui->pushChartLayoutCancel, &QWidget::setEnabled);
    connect(this, &CVCMainWindow::setMeasurementStopEnable, m_ui->pushMeasuredPointCancel, &QWidget::setEnabled);
    connect(this, &CVCMainWindow::setMeasurementStopEnable, m_ui->actionVR8Cancel, &QAction::setEnabled);
    connect(this, &CVCMainWindow::setMeasurementRestartEnable, m_ui->actionVR8Restart, &QAction::setEnabled);
    connect(this, &CVCMainWindow::setMeasurementRestartEnable, m_ui->pushChartLayoutRestart, &QWidget::setEnabled);
    connect(this, &CVCMainWindow::setMeasurementRestartEnable, m_ui->pushMeasuredPointRestart,
            &QWidget::setEnabled);
    connect(m_ui->pushChartLayoutCancel, &QPushButton::clicked, this, &CVCMainWindow::actionVR8CancelTriggered);
    connect(m_ui->pushMeasuredPointCancel, &QPushButton::clicked, this, &CVCMainWindow::actionVR8CancelTriggered);
    connect(m_ui->pushChartLayoutRestart, &QPushButton::clicked, this, &CVCMainWindow::actionVR8RestartTriggered);
    connect(m_ui->pushMeasuredPointRestart, &QPushButton::clicked, this,
            &CVCMainWindow::actionVR8RestartTriggered);
    connect(m_model, &CModel::DetectPeriodCalibration, this, &CVCMainWindow::DetectPeriodCalibration);
    connect(m_model, &CModel::setMeasurementRestartEnable, this, &CVCMainWindow::setMeasurementRestartEnable);
    emit setMeasurementRestartEnable(false);
    emit setMeasurementStopEnable(false);
}

void CVCMainWindow::SetComponentsMeasureCondition()
{
    QTreeWidget* tree = m_ui->treeMeasureSetting;
    SetComponentsMeasurementSettings(tree);
    connect(m_ui->dockMeasureSetting, &QDockWidget::visibilityChanged, this,
            &CVCMainWindow::dockMeasureSettingVisibilityChanged);
    connect(tree, &QTreeWidget::itemCollapsed, this, &CVCMainWindow::itemColllapsedAndExpanded);
    connect(tree, &QTreeWidget::itemExpanded, this, &CVCMainWindow::itemColllapsedAndExpanded);
    connect(tree, &QTreeWidget::itemChanged, this, &CVCMainWindow::treeConditionItemChanged);
    connect(tree, &QTreeWidget::currentItemChanged, this, &CVCMainWindow::treeConditionCurrentItemChanged);
}

void CVCMainWindow::SetComponentsMeasureData()
{
    SetComponentsMeasurementData(m_ui->treeMeasureData, m_ui->treeMeasureSetting);
    connect(m_ui->dockMeasureData, &QDockWidget::visibilityChanged, this,
            &CVCMainWindow::dockMeasureDataVisibilityChanged);
    connect(m_ui->treeMeasureData, &QTreeWidget::itemCollapsed, this, &CVCMainWindow::itemColllapsedAndExpanded);
    connect(m_ui->treeMeasureData, &QTreeWidget::itemExpanded, this, &CVCMainWindow::itemColllapsedAndExpanded);
}

void CVCMainWindow::SetComponentsStatusBar()
{
    const int widths[3] = { 200, 130, 130 };
    QLabel* labels[3];
    for (int i = 0; i < 3; ++i) {
        labels[i] = new QLabel(this);
        labels[i]->setObjectName(QStringLiteral("labelStatus%1").arg(i + 1));
        labels[i]->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        labels[i]->setMinimumWidth(widths[i]);
        m_ui->statusBar->addPermanentWidget(labels[i], 0);
    }
    connect(this, &CVCMainWindow::setVR8Status, labels[0], &QLabel::setText);
    connect(this, &CVCMainWindow::setVR8StatusStyleSheet, labels[0], &QWidget::setStyleSheet);
    connect(this, QOverload<const QString&>::of(&CVCMainWindow::setVR8Connect), labels[1], &QLabel::setText);
    connect(this, &CVCMainWindow::setHandyConnect, labels[2], &QLabel::setText);
    connect(this, &CVCMainWindow::setVR8Connected, this, QOverload<bool>::of(&CVCMainWindow::setVR8Connect));
}

void CVCMainWindow::SetModel()
{
    // By name, as the model declares them; the model relays the stores' and
    // controllers' signals under the same names.
    struct Pair { const char* signal; const char* slot; };
    static const Pair pairs[] = {
        { SIGNAL(UpdateVR8Status(int)), SLOT(UpdateVR8Status(int)) },
        { SIGNAL(SetChartDisplay(ChartDefinitionDataSheets*,uint,uint,uint,uint)),
          SLOT(SetChartDisplay(ChartDefinitionDataSheets*,uint,uint,uint,uint)) },
        { SIGNAL(SetMeasuredPointDisplay(MeasurementData*,uint,uint)),
          SLOT(SetMeasuredPointDisplay(MeasurementData*,uint,uint)) },
        { SIGNAL(SetPatchColorDisplay(uint,uint,int,int,int,uint,float,float,float,float,float,float,float,float)),
          SLOT(SetPatchColorDisplay(uint,uint,int,int,int,uint,float,float,float,float,float,float,float,float)) },
        { SIGNAL(SelectDesigChartFromFileID(int)), SLOT(SelectDesigChartFromFileID(int)) },
        { SIGNAL(ErrorMessage(int)), SLOT(ErrorMessage(int)) },
        { SIGNAL(MatchingMessageBox(int)), SLOT(MatchingMessageBox(int)) },
        { SIGNAL(CheckOffDesigChartFromFileID(int)), SLOT(CheckOffDesigChartFromFileID(int)) },
        { SIGNAL(MeasurementFinished(int,int)), SLOT(MeasurementFinished(int,int)) },
        { SIGNAL(UpdatedBarcodeData()), SLOT(UpdatedBarcodeData()) },
        { SIGNAL(UpdateDatalistColumn(Setting::DisplayDatalistColumn)),
          SLOT(UpdateDatalistColumn(Setting::DisplayDatalistColumn)) },
        { SIGNAL(CreateDesignationChartFinished(ChartDesigData*)), SLOT(CreateDesignationChartFinished(ChartDesigData*)) },
        { SIGNAL(UpdateDesignationChartFinished(ChartDesigData*)), SLOT(UpdateDesignationChartFinished(ChartDesigData*)) },
        { SIGNAL(FindDesignationChartFound(int,int)), SLOT(FindDesignationChartFound(int,int)) },
        { SIGNAL(CreateDesignationMeasureFinished(ChartDesigMeasureData*)),
          SLOT(CreateDesignationMeasureFinished(ChartDesigMeasureData*)) },
        { SIGNAL(UpdateDesignationMeasureFinished(ChartDesigMeasureData*)),
          SLOT(UpdateDesignationMeasureFinished(ChartDesigMeasureData*)) },
        { SIGNAL(CreateRecognitionMeasureFinished(ChartRecogData*)),
          SLOT(CreateRecognitionMeasureFinished(ChartRecogData*)) },
        { SIGNAL(UpdateRecognitionMeasureFinished(ChartRecogData*)),
          SLOT(UpdateRecognitionMeasureFinished(ChartRecogData*)) },
        { SIGNAL(ReadRecognitionMeasureFinished(QList<ChartRecogData>)),
          SLOT(ReadRecognitionMeasureFinished(QList<ChartRecogData>)) },
        { SIGNAL(ReadDesignationChartFinished(QList<ChartDesigData>,QList<ChartDesigMeasureData>)),
          SLOT(ReadDesignationChartFinished(QList<ChartDesigData>,QList<ChartDesigMeasureData>)) },
        { SIGNAL(DisplayMainWindowReliableLowMessage()), SLOT(DisplayReliableLowMessage()) },
        { SIGNAL(SetDesignationErrorDisplay(int)), SLOT(SetDesignationErrorDisplay(int)) },
        { SIGNAL(SetDesignationMeasureItemBackColor(int)), SLOT(SetDesignationMeasureItemBackColor(int)) },
        { SIGNAL(DisplayMainWindowPatchColorUnmatchMessage()), SLOT(DisplayMainWindowPatchColorUnmatchMessage()) },
    };
    for (const Pair& pair : pairs)
        connect(m_model, pair.signal, this, pair.slot);
    connect(m_model, SIGNAL(SetMainWindowChartCanvas(int)), m_ui->tabChartCanvas, SLOT(setCurrentIndex(int)));
    // Asked when the VR-8 that answers is not the one whose serial is stored.
    if (m_model->metaObject()->indexOfSignal("DifferentVR8Answered(QString,QString)") >= 0)
        connect(m_model, SIGNAL(DifferentVR8Answered(QString,QString)), this,
                SLOT(DifferentVR8Answered(QString,QString)));
}

// ---- frame ---------------------------------------------------------------------------------------------

int CVCMainWindow::Initialize()
{
    restoreGeometry(m_model->GetGeometry(MainWindow));
    restoreState(m_model->GetState(MainWindow), 0);
    const QByteArray itemState = m_model->GetItemState(MainWindow);
    if (!itemState.isEmpty())
        m_ui->statusBar->setVisible(itemState.at(0) != 0);
    if (FuncFailed(m_model->ReadChart()))
        return 3;
    return 0;
}

void CVCMainWindow::UpdateAppStatus(CModel::APP_STATUS status)
{
    m_model->UpdateAppStatus(status);
}

void CVCMainWindow::UpdateAppStatusMain()
{
    m_model->UpdateAppStatus(CModel::APP_STATUS_MAIN);
}

void CVCMainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (m_shown)
        return;
    if (QTreeWidgetItem* fixed = m_ui->treeRecognition->topLevelItem(0))
        m_ui->treeRecognition->setCurrentItem(fixed);
    const QList<QAction*> entries = m_ui->menuView->actions();
    const QWidget* widgets[6] = { m_ui->toolBar, m_ui->statusBar, m_ui->dockDataList, m_ui->dockMeasureSetting,
                                  m_ui->dockMeasureData, m_ui->dockSpectrumGraph };
    for (int i = 0; i < 6 && i < entries.size(); ++i) {
        const QSignalBlocker blocker(entries[i]);
        entries[i]->setChecked(widgets[i]->isVisible());
    }
    if (m_model->GetSetting().StartupConnect)
        QTimer::singleShot(500, this, SLOT(StartupConnection()));
    DisplayDataMeasurementSettings(m_ui->treeMeasureSetting, m_model->GetMeasureConditionSetting(MainWindow),
                                   m_model->GetIlluminantDataList(), false);
    m_shown = true;
}

void CVCMainWindow::paintEvent(QPaintEvent* event)
{
    struct Tab { QPushButton* button; QSlider* slider; CVCGraphicsView* view; };
    const Tab tabs[2] = { { m_ui->pushChartLayoutZoom, m_ui->sliderChartLayoutZoom, m_ui->graphicsViewChartLayout },
                          { m_ui->pushMeasuredPointZoom, m_ui->sliderMeasuredPointZoom,
                            m_ui->graphicsViewMeasuredPoint } };
    for (const Tab& tab : tabs) {
        QMenu* menu = tab.button->menu();
        if (!menu || menu->actions().isEmpty())
            continue;
        QAction* fit = menu->actions().last();
        if (fit->isChecked()) {
            tab.slider->setValue(tab.view->GetFitZoom());
            fit->setChecked(true);
        }
    }
    QMainWindow::paintEvent(event);
}

void CVCMainWindow::closeEvent(QCloseEvent* event)
{
    if (m_measuring) {
        event->ignore();
        return;
    }
    CancelJob();
    if (FuncSucceeded(m_model->DisconnectVR8()))
        emit setVR8Connected(false);
    else
        m_ui->actionVR8ConnectDisconnect->setChecked(true);
    m_model->SetGeometry(saveGeometry(), MainWindow);
    m_model->SetState(saveState(0), MainWindow);
    m_model->SetItemState(QByteArray(1, m_ui->statusBar->isVisible() ? 1 : 0), MainWindow);
    QMainWindow::closeEvent(event);
}

void CVCMainWindow::SetDockActionChecked(QAction* action, QWidget* dock, bool visible)
{
    QDockWidget* dockWidget = qobject_cast<QDockWidget*>(dock);
    disconnect(action, &QAction::toggled, dock, &QWidget::setVisible);
    action->setChecked(visible || (dockWidget && !tabifiedDockWidgets(dockWidget).isEmpty()));
    connect(action, &QAction::toggled, dock, &QWidget::setVisible);
}

void CVCMainWindow::dockDataListVisibilityChanged(bool visible)
{
    SetDockActionChecked(m_ui->actionViewDataList, m_ui->dockDataList, visible);
}

void CVCMainWindow::dockMeasureSettingVisibilityChanged(bool visible)
{
    SetDockActionChecked(m_ui->actionViewMeasureSetting, m_ui->dockMeasureSetting, visible);
}

void CVCMainWindow::dockMeasureDataVisibilityChanged(bool visible)
{
    SetDockActionChecked(m_ui->actionViewMeasureData, m_ui->dockMeasureData, visible);
}

void CVCMainWindow::dockSpectrumGraphVisibilityChanged(bool visible)
{
    SetDockActionChecked(m_ui->actionViewSpectrumGraph, m_ui->dockSpectrumGraph, visible);
}

void CVCMainWindow::SetEnableMeasureComponents(bool enable)
{
    for (QWidget* widget : std::initializer_list<QWidget*>{ m_ui->treeDesignation, m_ui->treeRecognition,
                                                             m_ui->toolBar, m_ui->menuFile, m_ui->menuSetting,
                                                             m_ui->menuTool, m_ui->pushChartLayoutPage,
                                                             m_ui->pushMeasuredPointPage })
        widget->setEnabled(enable);
    m_ui->actionVR8Disconnect->setEnabled(enable);
    m_ui->pushNewChart->setEnabled(enable);
    m_ui->pushEditChart->setEnabled(enable && m_ui->treeDesignation->currentItem() != nullptr);
}

void CVCMainWindow::itemColllapsedAndExpanded()
{
    if (!m_shown || m_treeUpdating)
        return;
    if (QTreeWidget* tree = qobject_cast<QTreeWidget*>(sender()))
        ResizeColumnToContents(tree);
}

void CVCMainWindow::actionHelpVersionTriggered()
{
    m_model->UpdateAppStatus(CModel::APP_STATUS_ABOUT);
    m_versionDialog->exec();
    m_model->UpdateAppStatus(CModel::APP_STATUS_MAIN);
}

void CVCMainWindow::WarningBox(const QString& text)
{
    QMessageBox::warning(this, QString(), text, QMessageBox::Ok);
}

bool CVCMainWindow::QuestionBox(const QString& text)
{
    return QMessageBox::warning(this, QString(), text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

// ---- VR-8 connection and status ------------------------------------------------------------------------

void CVCMainWindow::actionVR8ConnectTriggered(bool findDevice)
{
    // Counts the attempts under way, including one waiting in its failure box
    // or connection dialog, so that the start-up connection does not start a
    // second attempt from inside their event loops.
    struct AttemptCount {
        int& count;
        explicit AttemptCount(int& c) : count(c) { ++count; }
        ~AttemptCount() { --count; }
    } attempt(m_connectAttempts);
    m_connectingBox.setText(GetConnectingVR8Message());
    m_connectingBox.show();
    QCoreApplication::processEvents();
    const FuncRetCode result = m_model->ConnectVR8(findDevice);
    m_connectingBox.hide();
    // A different instrument than the stored one is taken only after the user
    // agreed (DifferentVR8Answered), inside the call; it then counts as a
    // connection although the first attempt reports the mismatch.
    const bool connected = result == 0 || m_model->GetVR8ConnectStatus();
    emit setVR8Connected(connected);
    if (!connected)
        actionSettingConnectTriggered(false);
}

void CVCMainWindow::actionSettingConnectTriggered(bool displayError)
{
    m_model->UpdateAppStatus(CModel::APP_STATUS_CONNECT);
    int accepted = 0;
    {
        CVCConnectSetting dialog(m_model, this, displayError);
        accepted = dialog.exec();
    }
    m_model->UpdateAppStatus(CModel::APP_STATUS_MAIN);
    // Connect after the dialog is gone, so that a failure opens a fresh one.
    if (accepted == 1)
        actionVR8ConnectTriggered(false);
}

void CVCMainWindow::actionVR8DisconnectTriggered()
{
    CancelJob();
    if (FuncSucceeded(m_model->DisconnectVR8()))
        emit setVR8Connected(false);
    else
        m_ui->actionVR8ConnectDisconnect->setChecked(true);
}

void CVCMainWindow::actionVR8ConnectDisconnectToggled(bool toggle)
{
    const bool connected = m_model->GetVR8ConnectStatus();
    if (toggle && !connected)
        actionVR8ConnectTriggered(true);
    else if (!toggle && connected)
        actionVR8DisconnectTriggered();
}

void CVCMainWindow::StartupConnection()
{
    if (m_connectAttempts > 0 || m_model->GetVR8ConnectStatus())
        return;
    actionVR8ConnectTriggered(true);
}

void CVCMainWindow::SetVR8ConnectMenuVisible(bool connected)
{
    m_ui->actionVR8Connect->setVisible(!connected);
    m_ui->actionVR8Disconnect->setVisible(connected);
}

void CVCMainWindow::setVR8Connect(bool status)
{
    QString text;
    if (status) {
        tVR8_SystemInfo info;
        std::memset(&info, 0, sizeof info);
        text = QStringLiteral("VR-8");
        if (FuncSucceeded(m_model->GetSystemInfo(&info))) {
            const QByteArray serial(info.SerialNumber, int(qstrnlen(info.SerialNumber, sizeof info.SerialNumber)));
            text = QStringLiteral("VR-8 %1").arg(QString::fromLocal8Bit(serial));
        }
    }
    // The network dialog is not part of this program yet, so "Network" stays
    // disabled whatever the connection kind.
    emit setNetworkSettingsEnable(false);
    emit setVR8Connect(text);
}

void CVCMainWindow::DetectPeriodCalibration()
{
    CVCPeriodicCalibrationDialog dialog(m_model, this);
    dialog.exec();
}

void CVCMainWindow::DifferentVR8Answered(QString storedSerial, QString connectedSerial)
{
    const QString text = tr("The connected VR-8 (%1) is not the registered VR-8 (%2).\nDo you want to use it?")
                             .arg(connectedSerial, storedSerial);
    if (QuestionBox(text))
        m_model->ConnectVR8(false, true);
}

void CVCMainWindow::CancelJob()
{
    m_model->CancelAllJob();
    QTreeWidget* tree = m_ui->treeDesignation;
    disconnect(tree, &QTreeWidget::itemChanged, this, &CVCMainWindow::treeDesignationItemChanged);
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        tree->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
    connect(tree, &QTreeWidget::itemChanged, this, &CVCMainWindow::treeDesignationItemChanged, Qt::DirectConnection);
}

void CVCMainWindow::DropConnection()
{
    CancelJob();
    if (FuncSucceeded(m_model->DisconnectVR8()))
        emit setVR8Connected(false);
    else
        m_ui->actionVR8ConnectDisconnect->setChecked(true);
}

void CVCMainWindow::UpdateVR8Status(int status)
{
    const CModel::VR8_STATUS value = CModel::VR8_STATUS(status);
    UpdateVR8StatusMessage(value);
    UpdatePreMeasureMessageBox(value);
    UpdatePushModifyPatch(value);
    UpdateMeasureComponents(value);
    UpdatePushMeasureRestart(value);
    UpdateStatusBar(value);
    if (status == CModel::VR8_STATUS_LOST) {
        DropConnection();
        m_model->CheckError(125, 31, false);
    }
}

void CVCMainWindow::UpdateVR8StatusMessage(CModel::VR8_STATUS status)
{
    const bool red = status == CModel::VR8_STATUS_COVER_OPEN || status == CModel::VR8_STATUS_PAPER_JAM;
    emit setVR8StatusStyleSheet(red ? QStringLiteral("background-color : red;") : QString());
    emit setVR8Status(CModel::GetUpdateVR8StatusMessage(status));
}

void CVCMainWindow::UpdatePreMeasureMessageBox(CModel::VR8_STATUS status)
{
    if (status == CModel::VR8_STATUS_PRESCANNING) {
        m_preMeasureMessage->SetMessage(GetPreMeasurementMessage());
        m_preMeasureMessage->show();
    } else {
        m_preMeasureMessage->hide();
    }
}

void CVCMainWindow::UpdatePushModifyPatch(CModel::VR8_STATUS status)
{
    switch (status) {
    case 0: case 1: case 2: case 3: case 4: case 6: case 8: case 12:
        // "Edit measurement points" opens a dialog this program does not have
        // yet; it is enabled only once that dialog exists.
        break;
    case 5: case 7: case 9:
        m_ui->pushMeasuredPointModifyPatch->setEnabled(false);
        break;
    default:
        break;
    }
}

void CVCMainWindow::UpdateMeasureComponents(CModel::VR8_STATUS status)
{
    switch (status) {
    case 0: case 2: case 4: case 8: case 12:
        SetEnableMeasureComponents(true);
        m_measuring = false;
        break;
    case 5:
        m_ui->graphicsViewChartLayout->Reset();
        m_ui->graphicsViewMeasuredPoint->Reset();
        ResetPatchSelection();
        ClearComponentsMeasurementData(m_ui->treeMeasureData);
        ClearSpectrumGraph(false);
        SetEnableMeasureComponents(false);
        m_measuring = true;
        break;
    default:
        break;
    }
}

void CVCMainWindow::UpdatePushMeasureRestart(CModel::VR8_STATUS status)
{
    switch (status) {
    case 0: case 1: case 2: case 3: case 4: case 5: case 8: case 12:
        emit setMeasurementRestartEnable(false);
        emit setMeasurementStopEnable(false);
        break;
    case 7: case 9:
        emit setMeasurementRestartEnable(false);
        emit setMeasurementStopEnable(true);
        break;
    case 6:
        emit setMeasurementRestartEnable(true);
        emit setMeasurementStopEnable(true);
        break;
    default:
        break;
    }
}

void CVCMainWindow::UpdateStatusBar(CModel::VR8_STATUS status)
{
    switch (status) {
    case 0: case 2: case 4: case 8: case 12:
        ClearMeasuredPatchCount();
        break;
    default:
        break;
    }
}

void CVCMainWindow::actionVR8RestartTriggered()
{
    if (!m_model->IsCompletePremesurement())
        return;
    if (m_colorMismatch) {
        m_colorMismatch = false;
        m_model->DesignationChartColorSequence();
        return;
    }
    if (m_registeredChart == 1) {
        const FuncRetCode result = m_model->RecognitionModifySequence(1);
        m_registeredChart = 0;
        if (FuncSucceeded(result))
            m_model->UpdateVR8Status(CModel::VR8_STATUS_PRESCANNING);
        return;
    }
    const tSetting& setting = m_model->GetSetting();
    m_model->StartMeasurement2VR8(unsigned(setting.Diameter), setting.CorrectionPosGapOff);
}

void CVCMainWindow::actionVR8CancelTriggered()
{
    if (m_colorMismatch) {
        m_colorMismatch = false;
        m_model->StopMeasurementVR8(false);
        return;
    }
    m_model->StopMeasurementVR8(false);
    m_model->ResetSelectFileID();
}

// ---- data list -----------------------------------------------------------------------------------------

void CVCMainWindow::SetItemTexts(QTreeWidgetItem* item, const QString& name, const QString& date, int patches,
                                 int diameter) const
{
    const QString texts[4] = { name, date, QString::number(patches),
                               GetMeasurementDiameterString(unsigned(diameter)) };
    for (int column = 0; column < 4; ++column) {
        if (item->text(column) != texts[column])
            item->setText(column, texts[column]);
    }
    item->setData(0, kStoredNameRole, name);
}

QTreeWidgetItem* CVCMainWindow::CreateDesignationChartItem(const tChartDesigData& data) const
{
    auto* item = new QTreeWidgetItem();
    item->setData(0, Qt::UserRole, data.FileID);
    SetItemTexts(item, data.Name, data.Date, data.PatchCount, data.MeasurementDiameter);
    item->setCheckState(0, data.JobID != 0 ? Qt::Checked : Qt::Unchecked);
    return item;
}

QTreeWidgetItem* CVCMainWindow::CreateDesignationMeasureItem(const tChartDesigMeasureData& data,
                                                            bool incomplete) const
{
    auto* item = new QTreeWidgetItem();
    item->setData(0, Qt::UserRole, data.FileID);
    SetItemTexts(item, data.Name, data.Date, data.MeasuredCount, data.MeasurementDiameter);
    if (incomplete)
        SetItemBackColor(item);
    return item;
}

QTreeWidgetItem* CVCMainWindow::CreateRecognitionMeasureItem(const tChartRecogData& data, bool incomplete) const
{
    auto* item = new QTreeWidgetItem();
    item->setData(0, Qt::UserRole, data.FileID);
    SetItemTexts(item, data.Name, data.Date, data.MeasuredCount, data.MeasurementDiameter);
    if (incomplete)
        SetItemBackColor(item);
    return item;
}

void CVCMainWindow::SetItemBackColor(QTreeWidgetItem* item) const
{
    for (int column = 0; column < 4; ++column)
        item->setBackground(column, QBrush(kIncompleteColor));
}

bool CVCMainWindow::IsRowIncomplete(const tChartRecogData& data)
{
    return data.MeasuredCount == 0 || m_model->IsDesignationMeasureNotCompete(data.FileID);
}

bool CVCMainWindow::IstDesignationMeasureItemMeasNotComplete(int chartFileID, int measureFileID)
{
    const tChartDesigData* chart = FindDesignationChartRecord(chartFileID);
    if (!chart)
        return false;
    for (const tChartDesigMeasureData& measure : m_model->GetDesignationMeasure()) {
        if (measure.FileID == measureFileID)
            return chart->PatchCount != measure.MeasuredCount;
    }
    return false;
}

tChartDesigData* CVCMainWindow::FindDesignationChartRecord(int fileID)
{
    for (tChartDesigData& chart : m_model->GetDesignationChart()) {
        if (chart.FileID == fileID)
            return &chart;
    }
    return nullptr;
}

void CVCMainWindow::SetComponentsDataListDesignationColumn(const tSetting::DisplayDatalistColumn& column)
{
    QTreeWidget* tree = m_ui->treeDesignation;
    tree->setColumnHidden(1, !column.Date);
    tree->setColumnHidden(2, !column.NumberPatches);
    tree->setColumnHidden(3, !column.MeasureArea);
    ResizeColumnToContents(tree);
}

void CVCMainWindow::SetComponentsDataListRecognitionColumn(const tSetting::DisplayDatalistColumn& column)
{
    QTreeWidget* tree = m_ui->treeRecognition;
    tree->setColumnHidden(1, !column.Date);
    tree->setColumnHidden(2, !column.NumberPatches);
    tree->setColumnHidden(3, !column.MeasureArea);
    ResizeColumnToContents(tree);
}

void CVCMainWindow::UpdateDatalistColumn(Setting::DisplayDatalistColumn column)
{
    SetComponentsDataListDesignationColumn(column);
    SetComponentsDataListRecognitionColumn(column);
}

void CVCMainWindow::ReadDesignationChartFinished(QList<ChartDesigData> charts, QList<ChartDesigMeasureData> measures)
{
    QTreeWidget* tree = m_ui->treeDesignation;
    SetComponentsDataListDesignationColumn(m_model->GetSetting().DisplayColumn);
    const QSignalBlocker blocker(tree);
    tree->clear();
    QHash<int, QTreeWidgetItem*> rows;
    QHash<int, int> patchCounts;
    for (const tChartDesigData& chart : charts) {
        QTreeWidgetItem* item = CreateDesignationChartItem(chart);
        tree->addTopLevelItem(item);
        rows.insert(chart.FileID, item);
        patchCounts.insert(chart.FileID, chart.PatchCount);
    }
    for (const tChartDesigMeasureData& measure : measures) {
        QTreeWidgetItem* parent = rows.value(measure.ChartFileID);
        // The store lists a measurement only under a chart it has; one whose
        // chart is missing has nowhere to be shown and is left out.
        if (!parent)
            continue;
        const bool incomplete = patchCounts.value(measure.ChartFileID) != measure.MeasuredCount;
        parent->addChild(CreateDesignationMeasureItem(measure, incomplete));
    }
    m_treeUpdating = true;
    tree->collapseAll();
    m_treeUpdating = false;
    ResizeColumnToContents(tree);
    m_ui->pushEditChart->setEnabled(false);
}

void CVCMainWindow::ReadRecognitionMeasureFinished(QList<ChartRecogData> measures)
{
    QTreeWidget* tree = m_ui->treeRecognition;
    SetComponentsDataListRecognitionColumn(m_model->GetSetting().DisplayColumn);
    {
        const QSignalBlocker blocker(tree);
        for (int i = tree->topLevelItemCount() - 1; i >= 1; --i)
            delete tree->takeTopLevelItem(i);
        for (const tChartRecogData& measure : measures)
            tree->addTopLevelItem(CreateRecognitionMeasureItem(measure, IsRowIncomplete(measure)));
    }
    ResizeColumnToContents(tree);
    tree->setCurrentItem(nullptr);
    tree->setCurrentItem(tree->topLevelItem(0));
}

void CVCMainWindow::CreateDesignationChartFinished(ChartDesigData* data)
{
    if (!data)
        return;
    QTreeWidget* tree = m_ui->treeDesignation;
    QTreeWidgetItem* item = CreateDesignationChartItem(*data);
    {
        const QSignalBlocker blocker(tree);
        tree->addTopLevelItem(item);
    }
    ResizeColumnToContents(tree);
    m_model->SetSelectFileID(DataTypeDesignationChart, data->FileID, 0);
    tree->setCurrentItem(item);
}

void CVCMainWindow::UpdateDesignationChartFinished(ChartDesigData* data)
{
    QTreeWidget* tree = m_ui->treeDesignation;
    QTreeWidgetItem* current = tree->currentItem();
    if (!current || !data)
        return;
    const tChartDesigData record = *data;
    tree->setCurrentItem(nullptr);
    QTreeWidgetItem* chartRow = current->parent() ? current->parent() : current;
    {
        const QSignalBlocker blocker(tree);
        SetItemTexts(chartRow, record.Name, record.Date, record.PatchCount, record.MeasurementDiameter);
    }
    ResizeColumnToContents(tree);
    tree->setCurrentItem(chartRow);
}

void CVCMainWindow::CreateDesignationMeasureFinished(ChartDesigMeasureData* data)
{
    QTreeWidget* tree = m_ui->treeDesignation;
    QTreeWidgetItem* current = tree->currentItem();
    if (!current || !data)
        return;
    QTreeWidgetItem* parent = current->parent() ? current->parent() : current;
    QTreeWidgetItem* item = CreateDesignationMeasureItem(*data, false);
    {
        const QSignalBlocker blocker(tree);
        parent->addChild(item);
    }
    ResizeColumnToContents(tree);
    parent->setExpanded(true);
    tree->clearSelection();
    item->setSelected(true);
    ClearMeasuredPatchCount();
}

void CVCMainWindow::UpdateDesignationMeasureFinished(ChartDesigMeasureData* data)
{
    QTreeWidget* tree = m_ui->treeDesignation;
    QTreeWidgetItem* current = tree->currentItem();
    if (!current || !data)
        return;
    QTreeWidgetItem* parent = current->parent() ? current->parent() : current;
    for (int i = 0; i < parent->childCount(); ++i) {
        QTreeWidgetItem* child = parent->child(i);
        if (FileIDOf(child) != data->FileID)
            continue;
        {
            const QSignalBlocker blocker(tree);
            SetItemTexts(child, data->Name, data->Date, data->MeasuredCount, data->MeasurementDiameter);
        }
        ResizeColumnToContents(tree);
        child->setSelected(true);
        break;
    }
}

void CVCMainWindow::CreateRecognitionMeasureFinished(ChartRecogData* data)
{
    if (!data)
        return;
    QTreeWidget* tree = m_ui->treeRecognition;
    QTreeWidgetItem* item = CreateRecognitionMeasureItem(*data, IsRowIncomplete(*data));
    {
        const QSignalBlocker blocker(tree);
        tree->addTopLevelItem(item);
    }
    ResizeColumnToContents(tree);
    tree->clearSelection();
    item->setSelected(true);
    tree->setCurrentItem(item);
    ClearMeasuredPatchCount();
}

void CVCMainWindow::UpdateRecognitionMeasureFinished(ChartRecogData* data)
{
    QTreeWidget* tree = m_ui->treeRecognition;
    QTreeWidgetItem* current = tree->currentItem();
    if (!current || !data || FileIDOf(current) <= 0)
        return;
    {
        const QSignalBlocker blocker(tree);
        SetItemTexts(current, data->Name, data->Date, data->MeasuredCount, data->MeasurementDiameter);
    }
    ResizeColumnToContents(tree);
    tree->setCurrentItem(current);
}

void CVCMainWindow::ResetPatchSelection()
{
    m_patchSelected = 0;
    m_patchArea = 0;
    m_patchRow = 0;
    m_patchColumn = 0;
}

void CVCMainWindow::ClearSelectPatchData()
{
    ResetPatchSelection();
    ClearComponentsMeasurementData(m_ui->treeMeasureData);
    ClearSpectrumGraph(false);
}

void CVCMainWindow::ShowChartPage(const tChartDefinitionDataSheets& chart, int sheetIndex)
{
    if (!chart.Sheets || sheetIndex < 0 || sheetIndex >= chart.SheetCount)
        return;
    const tChartDefinitionData& sheet = chart.Sheets[sheetIndex];
    m_ui->graphicsViewChartLayout->SetChart(sheet, 0, 0, 0, nullptr);
    if (chart.Barcode == 1)
        m_ui->graphicsViewChartLayout->SetBarcode(sheet.BarcodeCoordinate);
}

void CVCMainWindow::treeDesignationCurrentItemChanged(QTreeWidgetItem* current)
{
    if (!current) {
        m_ui->pushEditChart->setEnabled(false);
        m_ui->actionFileSaveMeasureData->setEnabled(false);
        return;
    }
    m_model->SetSelectDataState(CModel::SELECT_DATASTATE_CHART);
    m_ui->pushEditChart->setEnabled(true);
    m_ui->graphicsViewChartLayout->Reset();
    m_ui->graphicsViewMeasuredPoint->Reset();
    m_ui->pushMeasuredPointModifyPatch->setEnabled(false);
    ClearSelectPatchData();
    {
        const QSignalBlocker blocker(m_ui->treeRecognition);
        m_ui->treeRecognition->clearSelection();
        m_ui->treeRecognition->setCurrentItem(nullptr);
    }

    if (QTreeWidgetItem* parent = current->parent()) {
        const int chartID = FileIDOf(parent);
        const int measureID = FileIDOf(current);
        tChartDefinitionDataSheets* chart = nullptr;
        tMeasurementDataSheets* measure = nullptr;
        if (FuncSucceeded(m_model->SetSelectFileID(DataTypeDesignationChart, chartID, 0))
            && FuncSucceeded(m_model->SetSelectFileID(DataTypeDesignationMeasure, measureID, chartID))
            && (chart = m_model->GetSelectChartDefinition()) != nullptr
            && FuncSucceeded(m_model->GetSelectMeasurementData(&measure)) && measure) {
            QList<int> pages;
            if (measure->SheetCount > 0 && measure->Sheets) {
                const tMeasurementData& first = measure->Sheets[0];
                ShowChartPage(*chart, first.Page - 1);
                m_ui->graphicsViewChartLayout->SetPatchMeasureColor(first);
                m_ui->graphicsViewMeasuredPoint->SetMeasuredPoint(first);
                pages = m_model->GetMeasurePages();
            }
            SetComponentsChartCanvasChartLayoutMenu(pages, chart->SheetCount);
            SetComponentsChartCanvasMeasuredPointMenu(pages, chart->SheetCount);
            m_fitChartLayout = true;
            m_fitMeasuredPoint = true;
        } else {
            m_ui->graphicsViewChartLayout->Reset();
            m_ui->graphicsViewMeasuredPoint->Reset();
        }
        return;
    }

    if (FuncSucceeded(m_model->SetSelectFileID(DataTypeDesignationChart, FileIDOf(current), 0))) {
        if (tChartDefinitionDataSheets* chart = m_model->GetSelectChartDefinition()) {
            ShowChartPage(*chart, 0);
            const QList<int> pages = m_model->GetChartPages();
            SetComponentsChartCanvasChartLayoutMenu(pages, chart->SheetCount);
            SetComponentsChartCanvasMeasuredPointMenu(pages, chart->SheetCount);
            m_fitChartLayout = true;
            m_fitMeasuredPoint = true;
        }
    }
    m_ui->graphicsViewMeasuredPoint->Reset();
    m_ui->pushMeasuredPointModifyPatch->setEnabled(false);
    m_ui->actionFileSaveMeasureData->setEnabled(false);
}

void CVCMainWindow::treeRecognitionCurrentItemChanged(QTreeWidgetItem* current)
{
    if (!current) {
        m_ui->actionFileSaveMeasureData->setEnabled(false);
        return;
    }
    m_model->SetSelectDataState(CModel::SELECT_DATASTATE_RECOGNITION);
    m_ui->graphicsViewChartLayout->Reset();
    m_ui->graphicsViewMeasuredPoint->Reset();
    m_ui->pushMeasuredPointModifyPatch->setEnabled(false);
    ClearSelectPatchData();
    {
        const QSignalBlocker blocker(m_ui->treeDesignation);
        m_ui->treeDesignation->clearSelection();
        m_ui->treeDesignation->setCurrentItem(nullptr);
    }
    m_ui->pushEditChart->setEnabled(false);

    // Also the fixed row is selected in the model (file ID 0, nothing loaded),
    // so that a sheet of a chart's job selects that chart again.
    const int fileID = FileIDOf(current);
    if (FuncSucceeded(m_model->SetSelectFileID(DataTypeRecognitionMeasure, fileID, 0)) && fileID > 0) {
        tChartDefinitionDataSheets* chart = m_model->GetSelectChartDefinition();
        if (chart && chart->SheetCount > 0 && chart->Sheets) {
            ShowChartPage(*chart, 0);
            const QList<int> pages = m_model->GetChartPages();
            SetComponentsChartCanvasChartLayoutMenu(pages, chart->SheetCount);
            m_fitChartLayout = true;
            tMeasurementDataSheets* measure = nullptr;
            if (FuncSucceeded(m_model->GetSelectMeasurementData(&measure)) && measure && measure->SheetCount > 0
                && measure->Sheets) {
                m_ui->graphicsViewChartLayout->SetPatchMeasureColor(measure->Sheets[0]);
                m_ui->graphicsViewMeasuredPoint->SetMeasuredPoint(measure->Sheets[0]);
                SetComponentsChartCanvasMeasuredPointMenu(pages, chart->SheetCount);
                m_fitMeasuredPoint = true;
            }
        }
        return;
    }
    m_ui->actionFileSaveMeasureData->setEnabled(false);
    SetComponentsChartCanvasChartLayoutMenu({ 1 }, 1);
    SetComponentsChartCanvasMeasuredPointMenu({ 1 }, 1);
    m_ui->sliderChartLayoutZoom->setValue(100);
    m_ui->sliderMeasuredPointZoom->setValue(100);
}

bool CVCMainWindow::WaitSelection(QTreeWidgetItem* item)
{
    int fileID = 0;
    DataType type = DataTypeRecognitionMeasure;
    m_model->GetSelectFileID(&fileID, &type);
    const int rowID = FileIDOf(item);
    const DataType wanted = item->parent() ? DataTypeDesignationMeasure : DataTypeDesignationChart;
    if (type == wanted && fileID == rowID && item->isSelected())
        return true;
    m_ui->treeDesignation->setCurrentItem(item);
    item->setSelected(true);
    for (int i = 0; i < 10; ++i) {
        if (m_model->IsEqualSelectDataFileID(unsigned(rowID)))
            return true;
        QThread::msleep(5);
    }
    return false;
}

void CVCMainWindow::SetCheckStateQuietly(QTreeWidgetItem* item, Qt::CheckState state)
{
    QTreeWidget* tree = m_ui->treeDesignation;
    disconnect(tree, &QTreeWidget::itemChanged, this, &CVCMainWindow::treeDesignationItemChanged);
    item->setCheckState(0, state);
    connect(tree, &QTreeWidget::itemChanged, this, &CVCMainWindow::treeDesignationItemChanged, Qt::DirectConnection);
}

void CVCMainWindow::WriteBackName(QTreeWidgetItem* item)
{
    QTreeWidget* tree = item->treeWidget();
    const QSignalBlocker blocker(tree);
    item->setData(0, Qt::EditRole, item->data(0, kStoredNameRole).toString());
}

bool CVCMainWindow::SetChartTick(QTreeWidgetItem* item, bool ticked)
{
    tChartDesigData* record = FindDesignationChartRecord(FileIDOf(item));
    if (!ticked) {
        if (record && record->JobID != 0)
            m_model->CancelJob();
        return true;
    }
    const tChartDefinitionDataSheets* chart = m_model->GetSelectChartDefinition();
    const int sheets = chart ? chart->SheetCount : (record ? record->SheetCount : 0);
    if (sheets > kJobSheetLimit) {
        WarningBox(tr("The chart is too many pages. If you want register job, please be less than %1 pages.")
                       .arg(kJobSheetLimit));
        return false;
    }
    if (record && record->JobID != 0)
        return true;
    // The model reports a failed registration itself.
    return FuncSucceeded(m_model->RegisterJob());
}

void CVCMainWindow::treeDesignationItemChanged(QTreeWidgetItem* item, int column)
{
    if (!item || column != 0)
        return;
    if (!WaitSelection(item)) {
        // The model never confirmed the selection: nothing was applied, so the
        // row goes back to what the store holds and the user is told.
        if (!item->parent()) {
            const tChartDesigData* record = FindDesignationChartRecord(FileIDOf(item));
            SetCheckStateQuietly(item, record && record->JobID != 0 ? Qt::Checked : Qt::Unchecked);
        }
        WriteBackName(item);
        m_model->CheckError(-1, 49, true);
        return;
    }

    bool failed = false;
    if (item->parent()) {
        failed = FuncFailed(m_model->UpdateDesignationMeasure(item->text(0)));
    } else {
        const Qt::CheckState state = item->checkState(0);
        if (state == Qt::Unchecked) {
            SetChartTick(item, false);
        } else if (state == Qt::Checked) {
            if (!SetChartTick(item, true)) {
                failed = true;
                SetCheckStateQuietly(item, Qt::Unchecked);
            }
        }
        const QString name = item->text(0);
        if (!failed && m_model->IsUpdateDesignationChartName(name)) {
            const tChartDefinitionDataSheets* chart = m_model->GetSelectChartDefinition();
            if (chart && chart->Barcode == 1
                && !QuestionBox(tr("If the job name is changed, the chart has to be printed again because QR code "
                                   "is also changed.\nIs the job name changed?")))
                failed = true;
            if (!failed) {
                failed = FuncFailed(m_model->UpdateDesignationChart(name));
                if (!failed && chart && chart->Barcode == 1)
                    m_model->UpdateDesignationChartBarcode();
            }
        } else if (failed || name != item->data(0, kStoredNameRole).toString()) {
            failed = true;
        }
    }
    if (failed)
        WriteBackName(item);
    else
        item->setData(0, kStoredNameRole, item->text(0));
}

void CVCMainWindow::treeRecognitionItemChanged(QTreeWidgetItem* item, int column)
{
    if (!item || column != 0 || FileIDOf(item) <= 0)
        return;
    if (item->text(0) == item->data(0, kStoredNameRole).toString())
        return;
    if (FuncFailed(m_model->UpdateRecognitionMeasure(item->text(0))))
        WriteBackName(item);
    else
        item->setData(0, kStoredNameRole, item->text(0));
}

void CVCMainWindow::StartRename(QTreeWidget* tree, QTreeWidgetItem* item)
{
    if (!item)
        return;
    const Qt::ItemFlags flags = item->flags();
    item->setFlags(flags | Qt::ItemIsEditable);
    tree->editItem(item, 0);
    item->setFlags(flags);
}

void CVCMainWindow::treeDesignationDoubleClicked(QTreeWidgetItem* item, int column)
{
    if (column == 0)
        StartRename(m_ui->treeDesignation, item);
}

void CVCMainWindow::treeRecognitionDoubleClicked(QTreeWidgetItem* item, int column)
{
    if (column == 0 && FileIDOf(item) > 0)
        StartRename(m_ui->treeRecognition, item);
}

void CVCMainWindow::actionRenameDesignationTriggered()
{
    StartRename(m_ui->treeDesignation, m_ui->treeDesignation->currentItem());
}

void CVCMainWindow::actionRenameRecognitionTriggered()
{
    QTreeWidgetItem* item = m_ui->treeRecognition->currentItem();
    if (FileIDOf(item) > 0)
        StartRename(m_ui->treeRecognition, item);
}

void CVCMainWindow::treeDesignationCustomContextMenuRequested(const QPoint& pos)
{
    QTreeWidget* tree = m_ui->treeDesignation;
    const QList<QTreeWidgetItem*> selected = tree->selectedItems();
    const QPoint global = tree->mapToGlobal(pos + QPoint(0, tree->header()->height()));
    if (selected.size() == 1) {
        if (selected.first()->parent()) {
            m_menuDesignationMeasure->popup(global);
        } else {
            const tChartDesigData* record = FindDesignationChartRecord(FileIDOf(selected.first()));
            const int value = record ? record->MeasurementDiameter : -1;
            emit setDiameterAuto(value == 0);
            emit setDiameterNormal(value == 1);
            emit setDiameterSmall(value == 2);
            emit setDiameterMiddle(value == 3);
            emit setDiameterBig(value == 4);
            m_menuDesignationChart->popup(global);
        }
    } else if (selected.size() > 1) {
        m_menuDesignationMulti->popup(global);
    }
}

void CVCMainWindow::treeRecognitionCustomContextMenuRequested(const QPoint& pos)
{
    QTreeWidget* tree = m_ui->treeRecognition;
    const QList<QTreeWidgetItem*> selected = tree->selectedItems();
    const QPoint global = tree->mapToGlobal(pos + QPoint(0, tree->header()->height()));
    if (selected.size() == 1) {
        if (FileIDOf(selected.first()) > 0)
            m_menuRecognition->popup(global);
    } else if (selected.size() > 1) {
        QTreeWidgetItem* top = tree->itemAt(tree->viewport()->rect().topLeft());
        if (!selected.contains(top)) {
            m_actionRegisterChartMulti->setEnabled(selected.size() <= 100);
            m_menuRecognitionMulti->popup(global);
        }
    }
}

void CVCMainWindow::menuDiameterDesignationTriggered(QAction* action)
{
    bool ok = false;
    const unsigned value = action ? action->data().toUInt(&ok) : 0;
    if (!ok)
        return;
    int fileID = 0;
    DataType type = DataTypeRecognitionMeasure;
    m_model->GetSelectFileID(&fileID, &type);
    tChartDesigData* record = FindDesignationChartRecord(fileID);
    if (!record || unsigned(record->MeasurementDiameter) == value)
        return;
    if (FuncSucceeded(m_model->UpdateDesignationChart(value))) {
        tChartDesigData copy = *FindDesignationChartRecord(fileID);
        UpdateDesignationChartFinished(&copy);
    }
}

bool CVCMainWindow::DeleteSelectData()
{
    return QuestionBox(tr("Do you want to delete selected data?"));
}

void CVCMainWindow::actionDeleteDesignationTriggered()
{
    if (!DeleteSelectData())
        return;
    QTreeWidget* tree = m_ui->treeDesignation;
    QList<QTreeWidgetItem*> selected = tree->selectedItems();
    for (QTreeWidgetItem* item : selected) {
        if (!item->parent() && m_model->IsDesignationMeasure(FileIDOf(item))) {
            WarningBox(tr("Cannot delete, because measurement data exist."));
            return;
        }
    }
    for (int i = selected.size() - 1; i >= 0; --i) {
        if (selected[i]->parent() && selected.contains(selected[i]->parent()))
            selected.removeAt(i);
    }
    bool failed = false;
    for (QTreeWidgetItem* item : selected) {
        if (item->parent()) {
            if (FuncFailed(m_model->DeleteDesignationMeasure(FileIDOf(item)))) {
                failed = true;
                break;
            }
            delete item;
            continue;
        }
        while (item->childCount() > 0 && !failed) {
            QTreeWidgetItem* child = item->child(0);
            if (FuncFailed(m_model->DeleteDesignationMeasure(FileIDOf(child))))
                failed = true;
            else
                delete child;
        }
        if (failed || FuncFailed(m_model->DeleteDesignationChart(FileIDOf(item)))) {
            failed = true;
            break;
        }
        delete item;
    }
    // Every failure is reported; the rows that stayed are the data that stayed.
    if (failed)
        m_model->CheckError(CModel::ErrorDelete, 2, true);
    if (tree->topLevelItemCount() == 0) {
        m_ui->treeRecognition->setCurrentItem(m_ui->treeRecognition->topLevelItem(0));
        m_ui->pushEditChart->setEnabled(false);
        m_ui->actionFileSaveMeasureData->setEnabled(false);
    }
    ResizeColumnToContents(tree);
}

void CVCMainWindow::actionDeleteRecognitionTriggered()
{
    if (!DeleteSelectData())
        return;
    QTreeWidget* tree = m_ui->treeRecognition;
    bool failed = false;
    for (QTreeWidgetItem* item : tree->selectedItems()) {
        const int fileID = FileIDOf(item);
        if (fileID <= 0)
            continue;
        // A measurement the store could not delete keeps its row.
        if (FuncFailed(m_model->DeleteRecognitionMeasure(fileID))) {
            failed = true;
            continue;
        }
        delete item;
    }
    if (failed)
        m_model->CheckError(CModel::ErrorDelete, 2, true);
    ResizeColumnToContents(tree);
    ClearSelectPatchData();
}

void CVCMainWindow::actionRegisterChartRecognitionTriggered()
{
    if (m_model->CheckDesignationCountMax())
        return;
    QList<int> ids;
    for (QTreeWidgetItem* item : m_ui->treeRecognition->selectedItems()) {
        const int fileID = FileIDOf(item);
        if (fileID > 0)
            ids.append(fileID);
    }
    m_model->CheckError(m_model->CreateDesignationChartFromRecognitionMeasure(ids), 58, true);
    m_model->CheckDesignationCountMax();
}

void CVCMainWindow::SelectDesigChartFromFileID(int fileID)
{
    QTreeWidget* tree = m_ui->treeDesignation;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        if (FileIDOf(tree->topLevelItem(i)) == fileID) {
            tree->setCurrentItem(tree->topLevelItem(i));
            return;
        }
    }
}

void CVCMainWindow::FindDesignationChartFound(int fileID, int pageNo)
{
    QTreeWidget* tree = m_ui->treeDesignation;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        if (FileIDOf(tree->topLevelItem(i)) == fileID) {
            tree->setCurrentItem(tree->topLevelItem(i));
            m_model->SetChartCurrentPageNo(pageNo);
            m_model->StartRecognition(1);
            return;
        }
    }
    m_model->StopMeasurementVR8(true);
}

void CVCMainWindow::CheckOffDesigChartFromFileID(int fileID)
{
    if (tChartDesigData* record = FindDesignationChartRecord(fileID))
        record->JobID = 0;
    QTreeWidget* tree = m_ui->treeDesignation;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        if (FileIDOf(tree->topLevelItem(i)) == fileID) {
            SetCheckStateQuietly(tree->topLevelItem(i), Qt::Unchecked);
            break;
        }
    }
}

void CVCMainWindow::SetDesignationMeasureItemBackColor(int fileID)
{
    QTreeWidget* tree = m_ui->treeDesignation;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* chart = tree->topLevelItem(i);
        for (int j = 0; j < chart->childCount(); ++j) {
            QTreeWidgetItem* child = chart->child(j);
            if (FileIDOf(child) == fileID && IstDesignationMeasureItemMeasNotComplete(FileIDOf(chart), fileID))
                SetItemBackColor(child);
        }
    }
}

void CVCMainWindow::SetDesignationErrorDisplay(int measureCurrentPageNo)
{
    tChartDefinitionDataSheets* chart = m_model->GetSelectChartDefinition();
    tMeasurementDataSheets* measure = nullptr;
    if (!chart || FuncFailed(m_model->GetSelectMeasurementData(&measure)) || !measure || measure->SheetCount <= 0
        || !measure->Sheets || measureCurrentPageNo < 0 || measureCurrentPageNo >= measure->SheetCount)
        return;
    const tMeasurementData& sheet = measure->Sheets[measureCurrentPageNo];
    ShowChartPage(*chart, sheet.Page - 1);
    m_ui->graphicsViewChartLayout->SetPatchMeasureColor(sheet);
    m_ui->graphicsViewMeasuredPoint->SetMeasuredPoint(sheet);
    const QList<int> pages = m_model->GetMeasurePages();
    const QString text = QStringLiteral("%1 / %2").arg(measureCurrentPageNo + 1).arg(chart->SheetCount);
    SetComponentsChartCanvasChartLayoutMenu(pages, chart->SheetCount);
    CheckPage(unsigned(measureCurrentPageNo), TabChartLayout);
    m_ui->pushChartLayoutPage->setText(text);
    ClearSelectPatchData();
    SetComponentsChartCanvasMeasuredPointMenu(pages, chart->SheetCount);
    CheckPage(unsigned(measureCurrentPageNo), TabMeasuredPoint);
    m_ui->pushMeasuredPointPage->setText(text);
    m_fitChartLayout = true;
    m_fitMeasuredPoint = true;
}

// ---- messages and results ------------------------------------------------------------------------------

void CVCMainWindow::ErrorMessage(int errorCode)
{
    // The box is held back only before the window was first shown; a tree
    // that is being rebuilt does not swallow it.
    if (m_shown && errorCode >= 0 && errorCode <= ERROR_CODE_MAX) {
        if (m_preMeasureMessage->isVisible())
            m_preMeasureMessage->hide();
        if (m_connectingBox.isVisible())
            m_connectingBox.hide();
        const tErrorData row = GetErrorData(errorCode);
        QString message = row.message;
        QString advice;
        int preCode = 0;
        if (errorCode == 23)
            preCode = m_model->GetPreMeasurementError();
        else if (errorCode == 35)
            preCode = 6;
        if (preCode > 0) {
            const tErrorPreMeasure pre = GetPreMeasurementError(preCode);
            message = pre.message;
            advice = pre.advice;
        }
        QMessageBox box(QMessageBox::Icon(row.icon), QString(), message, QMessageBox::Ok, this);
        if (!advice.isEmpty())
            box.setInformativeText(advice);
        box.setWindowFlags(box.windowFlags() | Qt::WindowStaysOnTopHint);
        box.exec();
    }
    m_model->ErrorMessagePushOK();
}

bool CVCMainWindow::MatchingMessageBox(int messageID)
{
    const tMatchingResultMessage row = GetMatchingResultMessage(messageID);
    m_ui->tabChartCanvas->setCurrentIndex(1);
    QMessageBox box(QMessageBox::Warning, QString(), row.message, QMessageBox::Ok | QMessageBox::Cancel, this);
    box.setInformativeText(row.advice);
    box.button(QMessageBox::Ok)->setText(tr("Measurement"));
    box.setWindowFlags(box.windowFlags() | Qt::WindowStaysOnTopHint);
    const int answer = box.exec();
    if (answer == QMessageBox::Ok) {
        const tChartDefinitionDataSheets* chart = m_model->GetSelectChartDefinition();
        const unsigned area = chart ? unsigned(chart->MeasurementDiameter) : 0;
        return FuncSucceeded(m_model->StartMeasurement2VR8(area, m_model->GetSetting().CorrectionPosGapOff));
    }
    if (answer == QMessageBox::Cancel)
        m_model->StopMeasurementVR8(false);
    return false;
}

void CVCMainWindow::DisplayReliableLowMessage()
{
    WarningBox(tr("Measurement points might not be recognized correctly.\nCheck the measurement points."));
}

void CVCMainWindow::DisplayMainWindowPatchColorUnmatchMessage()
{
    m_colorMismatch = true;
    m_ui->tabChartCanvas->setCurrentIndex(1);
    m_ui->pushMeasuredPointModifyPatch->setEnabled(false);
    const tErrorPreMeasure row = GetPreMeasurementError(1);
    QMessageBox box(QMessageBox::Warning, QString(), row.message, QMessageBox::Ok, this);
    box.setInformativeText(row.advice);
    box.setWindowFlags(box.windowFlags() | Qt::WindowStaysOnTopHint);
    box.exec();
}

void CVCMainWindow::MeasurementFinished(int dataType, int fileID)
{
    if (dataType == DataTypeDesignationMeasure) {
        QTreeWidget* tree = m_ui->treeDesignation;
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            QTreeWidgetItem* chart = tree->topLevelItem(i);
            for (int j = 0; j < chart->childCount(); ++j) {
                QTreeWidgetItem* child = chart->child(j);
                if (FileIDOf(child) != fileID)
                    continue;
                tree->setCurrentItem(child);
                if (IstDesignationMeasureItemMeasNotComplete(FileIDOf(chart), fileID))
                    SetItemBackColor(child);
            }
        }
    } else if (dataType == DataTypeRecognitionMeasure) {
        QTreeWidget* tree = m_ui->treeRecognition;
        for (int i = 1; i < tree->topLevelItemCount(); ++i) {
            if (FileIDOf(tree->topLevelItem(i)) == fileID) {
                tree->setCurrentItem(tree->topLevelItem(i));
                break;
            }
        }
    }
}

void CVCMainWindow::UpdatedBarcodeData()
{
    const tChartDefinitionDataSheets* chart = m_model->GetSelectChartDefinition();
    if (chart && chart->Sheets && m_layoutPageIndex >= 0 && m_layoutPageIndex < chart->SheetCount)
        m_ui->graphicsViewChartLayout->SetBarcode(chart->Sheets[m_layoutPageIndex].BarcodeCoordinate);
}

// ---- chart tabs ----------------------------------------------------------------------------------------

void CVCMainWindow::SetChartDisplay(ChartDefinitionDataSheets* pData, uint currentSheet, uint, uint,
                                   uint measureMethod)
{
    if (!pData || currentSheet < 1 || int(currentSheet) > pData->SheetCount || !pData->Sheets)
        return;
    ShowChartPage(*pData, int(currentSheet) - 1);
    if (measureMethod == 1)
        emit SetDisplay(1);
    QList<int> pages = m_model->GetMeasurePages();
    if (!pages.contains(int(currentSheet)))
        pages.append(int(currentSheet));
    SetComponentsChartCanvasChartLayoutMenu(pages, pData->SheetCount);
    CheckPage(currentSheet - 1, TabChartLayout);
    m_ui->pushChartLayoutPage->setText(QStringLiteral("%1 / %2").arg(currentSheet).arg(pData->SheetCount));
    m_fitChartLayout = true;
    ClearSelectPatchData();
}

void CVCMainWindow::SetMeasuredPointDisplay(MeasurementData* pData, uint currentSheet, uint chartSheets)
{
    if (pData)
        m_ui->graphicsViewMeasuredPoint->SetMeasuredPoint(*pData);
    QList<int> pages = m_model->GetMeasurePages();
    if (!pages.contains(int(currentSheet)))
        pages.append(int(currentSheet));
    SetComponentsChartCanvasMeasuredPointMenu(pages, int(chartSheets));
    if (currentSheet >= 1)
        CheckPage(currentSheet - 1, TabMeasuredPoint);
    m_ui->pushMeasuredPointPage->setText(QStringLiteral("%1 / %2").arg(currentSheet).arg(chartSheets));
    m_fitMeasuredPoint = true;
}

void CVCMainWindow::SetPatchColorDisplay(uint measuredIndex, uint allPatchNumber, int area, int row, int column,
                                        uint colorSpace, float color1, float color2, float color3, float color4,
                                        float color5, float color6, float color7, float color8)
{
    const uint n = measuredIndex + 1;
    int progress = 100;
    if (allPatchNumber == 0)
        progress = 0;
    else if (n != allPatchNumber)
        progress = int(float(n) * float(100.0 / allPatchNumber));
    emit setProgressMeasurement(progress);
    emit setMeasuredPatchCount(QStringLiteral("%1 / %2").arg(n).arg(allPatchNumber));
    ChartDefinitionData::PatchColor patch;
    patch.ID = 0;
    patch.Area = area;
    patch.Row = row;
    patch.Column = column;
    patch.ColorSpace = int(colorSpace);
    const float values[8] = { color1, color2, color3, color4, color5, color6, color7, color8 };
    for (int i = 0; i < 8; ++i)
        patch.ColorValue[i] = values[i];
    emit m_ui->graphicsViewChartLayout->SetPatchColor(patch);
}

void CVCMainWindow::SelectPatch(int area, int row, int column)
{
    m_patchSelected = 1;
    m_patchArea = area;
    m_patchRow = row;
    m_patchColumn = column;

    auto value = std::make_unique<tPatchValue>();
    value->Page = m_layoutPageIndex + 1;
    value->Area = area;
    value->Row = row;
    value->Column = column;
    const tMeasureConditionSetting setting = m_model->GetMeasureConditionSetting(MainWindow);
    FuncRetCode result = m_model->GetSelectPatchValueData(value.get());
    if (FuncFailed(result))
        return;

    if (setting.DensityEnable && setting.DensityWhiteBase == 1) {
        int fileID = 0;
        DataType type = DataTypeRecognitionMeasure;
        m_model->GetSelectFileID(&fileID, &type);
        if (type == DataTypeRecognitionMeasure
            || (type == DataTypeDesignationMeasure && !m_model->SetPaperWhiteBase())) {
            m_model->CheckError(124, 33, true);
            setMeasureSettingWhiteRefCurrentIndex(0);
            return;
        }
    }

    const QVector<MeasureConditionIndex> conditions = GetMeasureConditionIndexList(setting.MeasureConditionFlag);
    bool measured = false;
    for (int k = 0; k < conditions.size() && k < PATCH_VALUE_CONDITION_MAX; ++k)
        result = m_model->GetSelectPatchMeasureData(&value->MeasureValue[k], measured, unsigned(value->Page), area,
                                                    row, column, conditions[k], setting);
    if (FuncFailed(result))
        return;
    m_model->GetSelectPatchAverageData(value.get(), conditions, setting);
    DisplayDataMeasurementData(m_ui->treeMeasureData, m_ui->treeMeasureSetting, value.get(), measured);
    ClearSpectrumGraph(IsSpectrumOver100(conditions, value.get()));
    if (!conditions.isEmpty())
        DisplaySpectrumGraph(m_spectrumChart, m_axisX, m_axisY, conditions, value.get(), m_ui->treeMeasureSetting);
}

void CVCMainWindow::ClearSpectrumGraph(bool over100)
{
    ResetSpectrumGraph(m_spectrumChart, m_axisX, m_axisY, over100);
}

void CVCMainWindow::chartLayoutPaintFinished()
{
    if (!m_fitChartLayout || m_menuChartLayoutZoom->actions().isEmpty())
        return;
    m_fitChartLayout = false;
    emit menuChartLayoutZoomTrigger(m_menuChartLayoutZoom->actions().last());
}

void CVCMainWindow::measurePointPaintFinished()
{
    if (!m_fitMeasuredPoint || m_menuMeasuredPointZoom->actions().isEmpty())
        return;
    m_fitMeasuredPoint = false;
    emit menuMeasuredPointZoomTrigger(m_menuMeasuredPointZoom->actions().last());
}

QMenu* CVCMainWindow::CreatePageMenu(QPushButton* button, const QList<int>& pages)
{
    if (QMenu* old = button->menu()) {
        button->setMenu(nullptr);
        delete old;
    }
    if (pages.size() <= 1)
        return nullptr;
    auto* menu = new QMenu(button);
    for (int i = 0; i < pages.size(); ++i) {
        QAction* action = menu->addAction(QString::number(pages[i]));
        action->setCheckable(true);
        action->setData(i);
        action->setChecked(i == 0);
    }
    connect(menu, &QMenu::triggered, this, &CVCMainWindow::menuMeasuredPointPageTriggered);
    connect(menu, &QMenu::triggered, this, &CVCMainWindow::menuChartLayoutPageTriggered);
    button->setMenu(menu);
    return menu;
}

void CVCMainWindow::SetComponentsChartCanvasChartLayoutMenu(const QList<int>& pages, int sheetCount)
{
    CreatePageMenu(m_ui->pushChartLayoutPage, pages);
    m_ui->pushChartLayoutPage->setText(pages.isEmpty() ? QStringLiteral("1 / 1")
                                                       : QStringLiteral("%1 / %2").arg(pages.first()).arg(sheetCount));
    m_layoutPageIndex = pages.isEmpty() ? 0 : pages.first() - 1;
}

void CVCMainWindow::SetComponentsChartCanvasMeasuredPointMenu(const QList<int>& pages, int sheetCount)
{
    CreatePageMenu(m_ui->pushMeasuredPointPage, pages);
    m_ui->pushMeasuredPointPage->setText(pages.isEmpty()
                                             ? QStringLiteral("1 / 1")
                                             : QStringLiteral("%1 / %2").arg(pages.first()).arg(sheetCount));
    m_measuredPageIndex = 0;
}

void CVCMainWindow::CheckPage(unsigned int pageIndex, TabKind kind)
{
    const QString wanted = QString::number(pageIndex + 1);
    if (kind == TabMeasuredPoint) {
        QMenu* menu = m_ui->pushMeasuredPointPage->menu();
        if (!menu)
            return;
        const QList<QAction*> actions = menu->actions();
        if (m_measuredPageIndex >= 0 && m_measuredPageIndex < actions.size())
            actions[m_measuredPageIndex]->setChecked(false);
        for (int i = 0; i < actions.size(); ++i) {
            if (actions[i]->text() == wanted) {
                actions[i]->setChecked(true);
                m_measuredPageIndex = i;
                break;
            }
        }
        return;
    }
    QMenu* menu = m_ui->pushChartLayoutPage->menu();
    if (!menu)
        return;
    const QString old = QString::number(m_layoutPageIndex + 1);
    for (QAction* action : menu->actions()) {
        if (action->text() == old)
            action->setChecked(false);
    }
    for (QAction* action : menu->actions()) {
        if (action->text() == wanted)
            action->setChecked(true);
    }
    m_layoutPageIndex = int(pageIndex);
}

void CVCMainWindow::menuChartLayoutPageTriggered(QAction* action)
{
    if (!action)
        return;
    bool okData = false;
    bool okPage = false;
    const int position = action->data().toInt(&okData);
    const int page = action->text().toInt(&okPage);
    if (!okData || !okPage)
        return;
    if (page - 1 == m_layoutPageIndex) {
        action->setChecked(true);
        return;
    }
    if (QMenu* menu = m_ui->pushChartLayoutPage->menu()) {
        for (QAction* entry : menu->actions()) {
            if (entry->text() == QString::number(m_layoutPageIndex + 1))
                entry->setChecked(false);
            if (entry->data().toInt() == position)
                entry->setChecked(true);
        }
    }
    m_layoutPageIndex = page - 1;
    const tChartDefinitionDataSheets* chart = m_model->GetSelectChartDefinition();
    if (!chart)
        return;
    ShowChartPage(*chart, m_layoutPageIndex);
    int fileID = 0;
    DataType type = DataTypeRecognitionMeasure;
    m_model->GetSelectFileID(&fileID, &type);
    tMeasurementDataSheets* measure = nullptr;
    // The measured page index has already followed the choice (its slot runs
    // first), so the colours are those of the sheet now shown.
    if (type == DataTypeDesignationMeasure && FuncSucceeded(m_model->GetSelectMeasurementData(&measure)) && measure
        && measure->Sheets && m_measuredPageIndex >= 0 && m_measuredPageIndex < measure->SheetCount)
        m_ui->graphicsViewChartLayout->SetPatchMeasureColor(measure->Sheets[m_measuredPageIndex]);
    m_ui->pushChartLayoutPage->setText(QStringLiteral("%1 / %2").arg(action->text()).arg(chart->SheetCount));
}

void CVCMainWindow::menuMeasuredPointPageTriggered(QAction* action)
{
    if (!action)
        return;
    bool ok = false;
    const int position = action->data().toInt(&ok);
    if (!ok)
        return;
    QMenu* menu = m_ui->pushMeasuredPointPage->menu();
    if (position == m_measuredPageIndex) {
        if (menu && position < menu->actions().size())
            menu->actions()[position]->setChecked(true);
        return;
    }
    if (menu) {
        for (QAction* entry : menu->actions()) {
            if (entry->data().toInt() == m_measuredPageIndex)
                entry->setChecked(false);
        }
    }
    m_measuredPageIndex = position;
    tMeasurementDataSheets* measure = nullptr;
    // A position beyond the measured sheets (a chart registered from a
    // recognised measurement lists all its pages) leaves the canvas as it is.
    if (FuncSucceeded(m_model->GetSelectMeasurementData(&measure)) && measure && measure->Sheets
        && position < measure->SheetCount)
        m_ui->graphicsViewMeasuredPoint->SetMeasuredPoint(measure->Sheets[position]);
    const tChartDefinitionDataSheets* chart = m_model->GetSelectChartDefinition();
    m_ui->pushMeasuredPointPage->setText(
        QStringLiteral("%1 / %2").arg(action->text()).arg(chart ? chart->SheetCount : 1));
    if (menu && position < menu->actions().size())
        menu->actions()[position]->setChecked(true);
}

void CVCMainWindow::menuChartLayoutZoomTriggered(QAction* action)
{
    CommonZoomTriggered(m_ui->graphicsViewChartLayout->GetFitZoom(), action, m_ui->pushChartLayoutZoom,
                        m_ui->sliderChartLayoutZoom);
}

void CVCMainWindow::menuMeasuredPointZoomTriggered(QAction* action)
{
    CommonZoomTriggered(m_ui->graphicsViewMeasuredPoint->GetFitZoom(), action, m_ui->pushMeasuredPointZoom,
                        m_ui->sliderMeasuredPointZoom);
}

void CVCMainWindow::sliderChartLayoutZoomValueChanged(int value)
{
    m_ui->graphicsViewChartLayout->SetZoom(value);
    CommonZoomValueChanged(value, m_ui->pushChartLayoutZoom);
}

void CVCMainWindow::sliderMeasuredPointZoomValueChanged(int value)
{
    m_ui->graphicsViewMeasuredPoint->SetZoom(value);
    CommonZoomValueChanged(value, m_ui->pushMeasuredPointZoom);
}

void CVCMainWindow::ZoomStep(QSlider* slider, QPushButton* button, int direction, bool chartLayout)
{
    const int value = qBound(slider->minimum(), slider->value() + direction * slider->singleStep(), slider->maximum());
    slider->setValue(value);
    if (chartLayout)
        m_ui->graphicsViewChartLayout->SetZoom(value);
    else
        m_ui->graphicsViewMeasuredPoint->SetZoom(value);
    CommonZoomValueChanged(value, button);
}

void CVCMainWindow::actionChartLayoutZoomIn()
{
    ZoomStep(m_ui->sliderChartLayoutZoom, m_ui->pushChartLayoutZoom, 1, true);
}

void CVCMainWindow::actionChartLayoutZoomOut()
{
    ZoomStep(m_ui->sliderChartLayoutZoom, m_ui->pushChartLayoutZoom, -1, true);
}

void CVCMainWindow::actionMeasuredPointZoomIn()
{
    ZoomStep(m_ui->sliderMeasuredPointZoom, m_ui->pushMeasuredPointZoom, 1, false);
}

void CVCMainWindow::actionMeasuredPointZoomOut()
{
    ZoomStep(m_ui->sliderMeasuredPointZoom, m_ui->pushMeasuredPointZoom, -1, false);
}

void CVCMainWindow::ClearMeasuredPatchCount()
{
    emit setMeasuredPatchCount(QStringLiteral("0 / 0"));
    emit setProgressMeasurement(0);
    emit setMeasurementRestartEnable(false);
}

// ---- measuring-conditions dock -------------------------------------------------------------------------

void CVCMainWindow::treeConditionItemChanged(QTreeWidgetItem* item, int column)
{
    if (!m_shown || m_treeUpdating || !item)
        return;
    QTreeWidget* tree = m_ui->treeMeasureSetting;
    const int on = item->checkState(column) != Qt::Unchecked ? 1 : 0;
    tMeasureConditionSetting copy = m_model->GetMeasureConditionSetting(MainWindow);
    bool conditionChange = false;
    QTreeWidgetItem* parent = item->parent();
    if (!parent) {
        switch (tree->indexOfTopLevelItem(item)) {
        case 3: copy.SpectralEnable = on; break;
        case 2: copy.ColorValueEnable = on; break;
        case 1: copy.DensityEnable = on; break;
        default: break;
        }
    } else {
        const int top = tree->indexOfTopLevelItem(parent);
        const int position = parent->indexOfChild(item);
        if (top == 4) {
            const int flag = GetMeasureConditionFlag(MeasureConditionIndex(0)) << position;
            copy.MeasureConditionFlag = on ? (copy.MeasureConditionFlag | flag) : (copy.MeasureConditionFlag & ~flag);
            m_treeUpdating = true;
            UpdateDataMeasurementSettings(tree);
            m_treeUpdating = false;
            conditionChange = true;
        } else if (top == 2) {
            if (position == 0)
                copy.LabEnable = on;
            else if (position == 1)
                copy.LChEnable = on;
            else if (position == 2)
                copy.XYZEnable = on;
        } else if (top == 0) {
            copy.PatchColorEnable = on;
        }
    }
    m_model->SetMeasureConditionSetting(copy, MainWindow);
    if (m_patchSelected) {
        if (conditionChange)
            SelectPatch(m_patchArea, m_patchRow, m_patchColumn);
        else
            ChangeComponentsMeasurementData(m_ui->treeMeasureData, tree);
    }
}

void CVCMainWindow::treeConditionCurrentItemChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous)
{
    tMeasureConditionSetting setting = m_model->GetMeasureConditionSetting(MainWindow);
    const tMeasureConditionSetting before = setting;
    m_treeUpdating = true;
    QWidget* combo = treeMeasurementSettingCurrentItemChanged(m_ui->treeMeasureSetting, current, previous, setting,
                                                             m_model->GetIlluminantDataList());
    m_treeUpdating = false;
    if (std::memcmp(&before, &setting, sizeof setting) != 0 && setting.Illuminant >= 0)
        m_model->SetMeasureConditionSetting(setting, MainWindow);
    QComboBox* box = qobject_cast<QComboBox*>(combo);
    if (!current || !box)
        return;
    bool ok = false;
    const int kind = current->data(0, Qt::UserRole).toInt(&ok);
    if (!ok)
        return;
    switch (kind) {
    case 1: connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                    &CVCMainWindow::conditionWhiteRefChanged); break;
    case 2: connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                    &CVCMainWindow::conditionStatusChanged); break;
    case 3: connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                    &CVCMainWindow::conditionObserverChanged); break;
    case 4: connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                    &CVCMainWindow::conditionIlluminantChanged); break;
    default: break;
    }
}

void CVCMainWindow::conditionWhiteRefChanged(int index)
{
    if (!m_shown || m_treeUpdating)
        return;
    tMeasureConditionSetting copy = m_model->GetMeasureConditionSetting(MainWindow);
    copy.DensityWhiteBase = index;
    m_model->SetMeasureConditionSetting(copy, MainWindow);
    if (m_patchSelected)
        SelectPatch(m_patchArea, m_patchRow, m_patchColumn);
}

void CVCMainWindow::conditionStatusChanged(int index)
{
    if (!m_shown || m_treeUpdating)
        return;
    tMeasureConditionSetting copy = m_model->GetMeasureConditionSetting(MainWindow);
    copy.DensityStatus = index;
    m_model->SetMeasureConditionSetting(copy, MainWindow);
    if (m_patchSelected)
        SelectPatch(m_patchArea, m_patchRow, m_patchColumn);
}

void CVCMainWindow::conditionObserverChanged(int index)
{
    if (!m_shown || m_treeUpdating)
        return;
    tMeasureConditionSetting copy = m_model->GetMeasureConditionSetting(MainWindow);
    copy.Observer = index;
    m_model->SetMeasureConditionSetting(copy, MainWindow);
    if (m_patchSelected)
        SelectPatch(m_patchArea, m_patchRow, m_patchColumn);
}

void CVCMainWindow::conditionIlluminantChanged(int index)
{
    if (!m_shown || m_treeUpdating)
        return;
    QTreeWidgetItem* colour = m_ui->treeMeasureSetting->topLevelItem(2);
    if (!colour || colour->childCount() < 5)
        return;
    const QComboBox* box = qobject_cast<QComboBox*>(m_ui->treeMeasureSetting->itemWidget(colour->child(4), 1));
    if (!box)
        return;
    const int illuminant = index < 0 ? -1 : GetComboBoxUserData(*box, unsigned(index));
    // An entry outside the drop-down names no illuminant: the stored one stays.
    if (illuminant < 0)
        return;
    tMeasureConditionSetting copy = m_model->GetMeasureConditionSetting(MainWindow);
    copy.Illuminant = illuminant;
    m_model->SetMeasureConditionSetting(copy, MainWindow);
    if (m_patchSelected)
        SelectPatch(m_patchArea, m_patchRow, m_patchColumn);
}

void CVCMainWindow::setMeasureSettingWhiteRefCurrentIndex(int index)
{
    tMeasureConditionSetting copy = m_model->GetMeasureConditionSetting(MainWindow);
    copy.DensityWhiteBase = index;
    m_model->SetMeasureConditionSetting(copy, MainWindow);
    m_treeUpdating = true;
    SetMeasurementSettingWhiteRefCurrentIndex(m_ui->treeMeasureSetting, index);
    m_treeUpdating = false;
}
