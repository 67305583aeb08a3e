// CVCMainWindow: the frame: construction, docks, window events, the model's connections and plain boxes.

#include "CVCMainWindow.h"

#include "CVCAdjustDensity.h"

#include "ui_MainWindow.h"

#include "CanvasResources.h"
#include "CVCChartGraphicsView.h"
#include "CVCMeasuredPointGraphicsView.h"
#include "CVCProgressMessage.h"
#include "CVCVersion.h"
#include "MessageTables.h"
#include "MeasurementDataTree.h"
#include "MeasurementSettingsTree.h"
#include "Units.h"
#include "WindowHelpers.h"
#include "WrappingRowLayout.h"
#include "ZoomControls.h"

#include "VR8SDK.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDataStream>
#include <QDockWidget>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QSlider>
#include <QStatusBar>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QValueAxis>

using namespace QtCharts;

namespace {

// The size of the window's client area when its geometry was saved, or an
// invalid size when the bytes are not a saved geometry that holds it (the
// version that saves it writes it last).
QSize SavedClientSize(const QByteArray& geometry)
{
    // The stream is pinned to the Qt 4.0 format because QWidget::saveGeometry writes its header
    // and rectangles that way; another version setting could change how the fields are decoded.
    QDataStream stream(geometry);
    stream.setVersion(QDataStream::Qt_4_0);
    quint32 magic = 0;
    quint16 major = 0;
    quint16 minor = 0;
    stream >> magic >> major >> minor;
    // The magic number marks bytes made by saveGeometry, and the client rectangle is read from
    // major version 3 on. An empty array leaves all three values at zero, so it fails here and
    // gives the invalid QSize.
    if (magic != 0x1D9D0CB || major < 3)
        return QSize();
    QRect frame, normal, client;
    qint32 screen = 0;
    qint32 screenWidth = 0;
    quint8 maximized = 0;
    quint8 fullScreen = 0;
    // The fields must be read in the order they were saved. The earlier ones are not used
    // afterwards, but reading them moves the stream on to the client rectangle.
    stream >> frame >> normal >> screen >> maximized >> fullScreen >> screenWidth >> client;
    // Bytes that end too early set the stream status to something other than Ok, so a cut-off
    // geometry is reported as invalid instead of giving a size made of zeros.
    if (stream.status() != QDataStream::Ok || !client.isValid())
        return QSize();
    return client.size();
}

} // namespace

// Q_INIT_RESOURCE must be used outside any namespace.
static void InitMainWindowResourceFile()
{
    // Registers the compiled-in resource collection called mainwindow. The constructor calls this
    // before setupUi, so the resources can be found while the form is built.
    Q_INIT_RESOURCE(mainwindow);
}

// Builds the window in a fixed order: resources, helper dialogs, the chart objects, the form, the
// widget connections, and then the model's signals. The model must not be null, because the set-up
// steps already ask it for settings and connection state. The window keeps the pointer but does
// not delete the model.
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
    // A static initialised through the comma operator, so both resource functions run once per
    // process, however many windows are made. The trailing true just gives the variable a value.
    static const bool resources = (InitMainWindowResourceFile(), InitCanvasResources(), true);
    Q_UNUSED(resources)
    m_versionDialog = new CVCVersion(this);
    m_preMeasureMessage = new CVCProgressMessage(this);

    // The chart and its view are made before SetComponents, which sets their margins and places
    // the view in the spectrum dock's layout. The view takes ownership of the chart passed to it.
    m_spectrumChart = new QChart();
    m_spectrumView = new QChartView(m_spectrumChart);
    m_axisX = new QValueAxis();
    m_axisY = new QValueAxis();

    // The pointers inside m_ui get their widgets here, so nothing above this line may use them and
    // the calls below depend on it.
    m_ui->setupUi(this);
    SetComponents();
    // Connected after the widgets are set up, so a signal in the model's table cannot reach slots
    // whose trees and labels are not ready yet.
    SetModel();
    SetComponentsAdjustDensity();
}

CVCMainWindow::~CVCMainWindow()
{
    // Slots that test m_shown, such as itemColllapsedAndExpanded, return at once from here on, so
    // tree signals sent during destruction do not resize columns.
    m_shown = false;
    // The docks hide while the base class destroys them, after the form is
    // gone: their visibility must no longer reach this window.
    for (QDockWidget* dock : { m_ui->dockDataList, m_ui->dockMeasureSetting, m_ui->dockMeasureData,
                               m_ui->dockSpectrumGraph })
        disconnect(dock, &QDockWidget::visibilityChanged, this, nullptr);
    // Deleting a child removes it from its parent's list, so the base class does not delete these
    // objects a second time.
    delete m_adjustDensity;
    delete m_preMeasureMessage;
    // This frees just the structure of pointers. The widgets themselves are children of the window
    // and live until the base class destructor, which is why signals that would read m_ui have to
    // be cut first.
    delete m_ui;
}

// ---- construction --------------------------------------------------------------------------------------

void CVCMainWindow::SetComponents()
{
    SetComponentsMenuBar();
    // The connect action works both ways: a click on it reaches the toggled slot, and
    // setVR8Connected sets its check mark. QAction sends toggled only when the state changes, so
    // reporting the same state twice does not run the slot again.
    connect(m_ui->actionVR8ConnectDisconnect, &QAction::toggled, this,
            &CVCMainWindow::actionVR8ConnectDisconnectToggled);
    connect(this, &CVCMainWindow::setVR8Connected, this, &CVCMainWindow::SetVR8ConnectMenuVisible);
    connect(this, &CVCMainWindow::setVR8Connected, m_ui->actionVR8ConnectDisconnect, &QAction::setChecked);
    // The form lists Connect and Disconnect both; until a connection is tried
    // the menu offers what the instrument's state allows.
    SetVR8ConnectMenuVisible(m_model->GetVR8ConnectStatus());
    SetComponentsDataList();
    SetComponentsChartCanvasChartLayout();
    SetComponentsChartCanvasMeasuredPoint();
    SetComponentsMeasurement();
    // The condition tree is set up before the data tree, because SetComponentsMeasureData passes
    // it on as its second argument.
    SetComponentsMeasureCondition();
    SetComponentsMeasureData();
    SetComponentsExport();
    SetComponentsChartFiles();

    m_spectrumChart->setMargins(QMargins(0, 0, 0, 0));
    m_spectrumView->setRenderHint(QPainter::Antialiasing);
    m_ui->gLayoutSpectrumGraph->addWidget(m_spectrumView);
    ClearSpectrumGraph(false);
    connect(m_ui->dockSpectrumGraph, &QDockWidget::visibilityChanged, this,
            &CVCMainWindow::dockSpectrumGraphVisibilityChanged);

    SetComponentsStatusBar();
    SetComponentsDiagnosis();

    // The box is a member, not a heap object, although the window becomes its parent. Members are
    // destroyed before the base class, so the box leaves the child list before QWidget deletes the
    // remaining children.
    m_connectingBox.setParent(this);
    m_connectingBox.setStandardButtons(QMessageBox::NoButton);
    // Not modal, so showing the box does not block input to the window or need a nested event
    // loop.
    m_connectingBox.setModal(false);
    // setParent clears the window type, so Qt::Dialog has to be given again after it; otherwise
    // the box would be drawn as a widget inside the main window. With CustomizeWindowHint and just
    // a title there is no close button, and there are no standard buttons either, so the code has
    // to take the box down.
    m_connectingBox.setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint
                                   | Qt::WindowStaysOnTopHint);
}

void CVCMainWindow::SetComponentsMenuBar()
{
    m_ui->actionFileClose->setShortcut(QKeySequence(Qt::CTRL + Qt::Key_Q));
    // On macOS Qt may move menu entries into the application menu because of their text. NoRole
    // keeps the menu bar's own entries where the form put them.
    for (QAction* action : m_ui->menuBar->actions())
        action->setMenuRole(QAction::NoRole);

    connect(m_ui->actionFileClose, &QAction::triggered, this, &QWidget::close);
    connect(m_ui->actionViewToolBar, &QAction::toggled, m_ui->toolBar, &QWidget::setVisible);
    connect(m_ui->actionViewStatusBar, &QAction::toggled, m_ui->statusBar, &QWidget::setVisible);
    // SetDockActionChecked cuts and restores the four dock connections below by naming the same
    // signal, receiver and QWidget::setVisible. If one is changed here, for example to a lambda,
    // that disconnect no longer finds it.
    connect(m_ui->actionViewDataList, &QAction::toggled, m_ui->dockDataList, &QWidget::setVisible);
    connect(m_ui->actionViewMeasureSetting, &QAction::toggled, m_ui->dockMeasureSetting, &QWidget::setVisible);
    connect(m_ui->actionViewMeasureData, &QAction::toggled, m_ui->dockMeasureData, &QWidget::setVisible);
    connect(m_ui->actionViewSpectrumGraph, &QAction::toggled, m_ui->dockSpectrumGraph, &QWidget::setVisible);
    // An action that is not checkable sends triggered(false), so the lambda passes true explicitly
    // instead of forwarding the signal's own argument.
    connect(m_ui->actionSettingConnect, &QAction::triggered, this, [this] { actionSettingConnectTriggered(true); });
    connect(m_ui->actionVR8Connect, &QAction::triggered, this, [this] { actionVR8ConnectTriggered(true); });
    connect(m_ui->actionVR8Disconnect, &QAction::triggered, this, &CVCMainWindow::actionVR8DisconnectTriggered);
    connect(m_ui->actionVR8Restart, &QAction::triggered, this, &CVCMainWindow::actionVR8RestartTriggered);
    // Cancel has four handlers. Qt calls directly connected slots in the order they were
    // connected, so the measurement is stopped first, then the selected file is reset, the
    // uncoloured chart is discarded and the selection is shown again. Keep this order when adding
    // a step.
    connect(m_ui->actionVR8Cancel, &QAction::triggered, m_model, [this] { m_model->StopMeasurementVR8(false); });
    connect(m_ui->actionVR8Cancel, &QAction::triggered, m_model, &CModel::ResetSelectFileID);
    connect(m_ui->actionVR8Cancel, &QAction::triggered, this, &CVCMainWindow::DiscardUncolouredChart);
    connect(m_ui->actionVR8Cancel, &QAction::triggered, this, &CVCMainWindow::ShowSelectionAgain);
    connect(m_ui->actionHelpVersion, &QAction::triggered, this, &CVCMainWindow::actionHelpVersionTriggered);

    SetComponentsSettingsMenu();
}

void CVCMainWindow::SetComponentsDataList()
{
    QTreeWidget* designation = m_ui->treeDesignation;
    QTreeWidget* recognition = m_ui->treeRecognition;
    // With this policy the trees send customContextMenuRequested, and the slots connected below
    // can choose a menu to suit the item.
    designation->setContextMenuPolicy(Qt::CustomContextMenu);
    recognition->setContextMenuPolicy(Qt::CustomContextMenu);

    // A direct connection runs the slot inside the tree's own call, so a flag that code sets
    // around a change to the tree still holds while the slot runs.
    connect(designation, &QTreeWidget::itemChanged, this, &CVCMainWindow::treeDesignationItemChanged,
            Qt::DirectConnection);
    // The signal also carries the previous item; the lambda drops it because the slot takes just
    // the current one.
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
    // Both trees share one slot, which finds out through sender() which tree was folded or
    // unfolded.
    for (QTreeWidget* tree : { designation, recognition }) {
        connect(tree, &QTreeWidget::itemCollapsed, this, &CVCMainWindow::itemColllapsedAndExpanded);
        connect(tree, &QTreeWidget::itemExpanded, this, &CVCMainWindow::itemColllapsedAndExpanded);
        KeepSecondColumnInView(tree);
    }

    // Chart menu.
    connect(m_menuDesignationChart->addAction(tr("Edit Name")), &QAction::triggered, this,
            &CVCMainWindow::actionRenameDesignationTriggered);
    connect(m_menuDesignationChart->addAction(tr("Save")), &QAction::triggered, this,
            &CVCMainWindow::actionSaveFileDesignationTriggered);
    // This entry gets no connection here. It is handed to SetComponentsDesigner at the end of the
    // method.
    QAction* editChart = m_menuDesignationChart->addAction(tr("Edit Chart"));
    connect(m_menuDesignationChart->addAction(tr("Save Tiff image data")), &QAction::triggered, this,
            &CVCMainWindow::actionSaveImageDesignationTriggered);
    connect(m_menuDesignationChart->addAction(tr("Delete")), &QAction::triggered, this,
            &CVCMainWindow::actionDeleteDesignationTriggered);
    QMenu* diameter = m_menuDesignationChart->addMenu(tr("Measurement Area"));
    // Each action carries its value as data and is appended in the same order, so the index in
    // m_diameterActions equals the value. For example, value 2 is stored at index 2 and follows
    // setDiameterSmall. The connections below rely on this, so an entry inserted in the middle
    // would shift them.
    for (unsigned value = 0; value <= 4; ++value) {
        QAction* action = diameter->addAction(GetMeasurementDiameterString(value));
        action->setCheckable(true);
        action->setData(value);
        m_diameterActions.append(action);
    }
    // One connection on the submenu serves all five entries: the signal passes the chosen QAction,
    // whose data holds the value.
    connect(diameter, &QMenu::triggered, this, &CVCMainWindow::menuDiameterDesignationTriggered);
    // No action group links the five entries, so checking one does not uncheck the others. Each
    // signal sets its own entry, and a change of diameter has to clear the old one as well as set
    // the new one.
    connect(this, &CVCMainWindow::setDiameterAuto, m_diameterActions[0], &QAction::setChecked);
    connect(this, &CVCMainWindow::setDiameterNormal, m_diameterActions[1], &QAction::setChecked);
    connect(this, &CVCMainWindow::setDiameterSmall, m_diameterActions[2], &QAction::setChecked);
    connect(this, &CVCMainWindow::setDiameterMiddle, m_diameterActions[3], &QAction::setChecked);
    connect(this, &CVCMainWindow::setDiameterBig, m_diameterActions[4], &QAction::setChecked);

    // Designation-measurement menu.
    connect(m_menuDesignationMeasure->addAction(tr("Edit Name")), &QAction::triggered, this,
            &CVCMainWindow::actionRenameDesignationTriggered);
    // Saving a measurement uses the same slot here and in the recognition menu, while the chart
    // menu above has its own save slot. A change to actionFileSaveMeasureDataTriggered therefore
    // affects both trees.
    connect(m_menuDesignationMeasure->addAction(tr("Save")), &QAction::triggered, this,
            &CVCMainWindow::actionFileSaveMeasureDataTriggered);
    connect(m_menuDesignationMeasure->addAction(tr("Delete")), &QAction::triggered, this,
            &CVCMainWindow::actionDeleteDesignationTriggered);
    connect(m_menuDesignationMulti->addAction(tr("Delete")), &QAction::triggered, this,
            &CVCMainWindow::actionDeleteDesignationTriggered);

    // Recognition menus.
    connect(m_menuRecognition->addAction(tr("Edit Name")), &QAction::triggered, this,
            &CVCMainWindow::actionRenameRecognitionTriggered);
    connect(m_menuRecognition->addAction(tr("Save")), &QAction::triggered, this,
            &CVCMainWindow::actionFileSaveMeasureDataTriggered);
    connect(m_menuRecognition->addAction(tr("Register Chart")), &QAction::triggered, this,
            &CVCMainWindow::actionRegisterChartRecognitionTriggered);
    connect(m_menuRecognition->addAction(tr("Delete")), &QAction::triggered, this,
            &CVCMainWindow::actionDeleteRecognitionTriggered);
    // Kept in a member, unlike the neighbouring entries, so that it can still be reached after
    // this method has ended.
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
    // The view takes the channels and the barcode margin from the model once, at construction.
    // Nothing in this method passes later changes on to it.
    view->SetChannels(m_model->GetSetting().Channels);
    view->SetBarcodeImageMargin(ConvertUnitDataFromPixel(0, m_model->GetBarcodeImageMargin(), 300));
    m_menuChartLayoutZoom = CreateZoomMenu(EZoomMenu(0), this, { m_ui->sliderChartLayoutZoom });
    m_ui->pushChartLayoutZoom->setMenu(m_menuChartLayoutZoom);
    connect(this, &CVCMainWindow::SetDisplay, view, &CVCGraphicsView::SetDisplay);
    connect(view, &CVCGraphicsView::SelectPatch, this, &CVCMainWindow::SelectPatch);
    connect(view, &CVCGraphicsView::ClearPatch, this, &CVCMainWindow::ClearSelectPatchData);
    connect(view, &CVCGraphicsView::PaintFinished, this, &CVCMainWindow::chartLayoutPaintFinished);
    connect(m_menuChartLayoutZoom, &QMenu::triggered, this, &CVCMainWindow::menuChartLayoutZoomTriggered);
    // A signal joined to a signal: emitting menuChartLayoutZoomTrigger makes the menu send
    // triggered, which runs the slot connected above as if the user had chosen the entry. The menu
    // does not open, and the action's own check state is not toggled by this.
    connect(this, &CVCMainWindow::menuChartLayoutZoomTrigger, m_menuChartLayoutZoom, &QMenu::triggered);
    connect(m_ui->sliderChartLayoutZoom, &QSlider::valueChanged, this,
            &CVCMainWindow::sliderChartLayoutZoomValueChanged);
    connect(m_ui->pushChartLayoutZoomIn, &QPushButton::clicked, this, &CVCMainWindow::actionChartLayoutZoomIn);
    connect(m_ui->pushChartLayoutZoomOut, &QPushButton::clicked, this, &CVCMainWindow::actionChartLayoutZoomOut);
}

void CVCMainWindow::SetComponentsChartCanvasMeasuredPoint()
{
    CVCMeasuredPointGraphicsView* view = m_ui->graphicsViewMeasuredPoint;
    // The same arrangement as on the chart layout tab, with its own menu, slider and relay signal,
    // so the two tabs zoom independently.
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

    // "Edit measurement points" goes below the page and zoom controls when
    // the tab is too narrow for the row: the central widget can give the
    // docks the room their names and titles need.
    WrapRowFrom(m_ui->vLayoutMeasuredPoint, m_ui->hLayoutMeasuredPoint, m_ui->pushMeasuredPointModifyPatch);
    // So do Cancel and Measurement below the measured-patch count and the
    // progress: the right-hand column can have the width a patch's values
    // need and the data list the width of its names and dates.
    WrapRowFrom(m_ui->vLayoutChartLayout, m_ui->hLayoutChartLayoutMeasurement, m_ui->pushChartLayoutCancel);
    // The last argument names the first widget of the part that may move below; the widgets before
    // it stay in the first row.
    WrapRowFrom(m_ui->vLayoutMeasuredPoint, m_ui->hLayoutMeasuredPointMeasurement, m_ui->pushMeasuredPointCancel);
}

void CVCMainWindow::SetComponentsMeasurement()
{
    // The window's own signals work as distributors: one emit updates the matching widgets on both
    // tabs, so the two cannot show different counts or progress. A new display should be connected
    // here, not set separately by the code that emits.
    connect(this, &CVCMainWindow::setMeasuredPatchCount, m_ui->labelChartLayoutMeasuredPatchCount, &QLabel::setText);
    connect(this, &CVCMainWindow::setMeasuredPatchCount, m_ui->labelMeasuredPointMeasuredPatchCount,
            &QLabel::setText);
    connect(this, &CVCMainWindow::setProgressMeasurement, m_ui->progressChartLayout, &QProgressBar::setValue);
    // QLabel::setNum exists for int and for double, so the overload has to be named for the
    // connection to compile.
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
    // The two Cancel buttons call actionVR8CancelTriggered, whereas the menu entry runs the
    // handlers connected in SetComponentsMenuBar. When changing what cancelling does, look at both
    // routes.
    connect(m_ui->pushChartLayoutCancel, &QPushButton::clicked, this, &CVCMainWindow::actionVR8CancelTriggered);
    connect(m_ui->pushMeasuredPointCancel, &QPushButton::clicked, this, &CVCMainWindow::actionVR8CancelTriggered);
    connect(m_ui->pushMeasuredPointModifyPatch, &QPushButton::clicked, this,
            &CVCMainWindow::pushMeasuredPointModifyPatchClicked);
    connect(m_ui->pushChartLayoutRestart, &QPushButton::clicked, this, &CVCMainWindow::actionVR8RestartTriggered);
    connect(m_ui->pushMeasuredPointRestart, &QPushButton::clicked, this,
            &CVCMainWindow::actionVR8RestartTriggered);
    connect(m_model, &CModel::DetectPeriodCalibration, this, &CVCMainWindow::DetectPeriodCalibration);
    // The model's signal is passed on through the window's signal of the same name, so it reaches
    // the menu entry and both restart buttons through the connections above.
    connect(m_model, &CModel::setMeasurementRestartEnable, this, &CVCMainWindow::setMeasurementRestartEnable);
    // Sets the idle state: nothing to restart and nothing to stop. These emits have to come after
    // the connections, since an earlier one would reach no widget.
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
    // The tree's change signals are connected after SetComponentsMeasurementSettings has prepared
    // it, so changes made during that preparation are not taken for edits by the user.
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
    // Least widths in pixels for the status, the VR-8 connection and the handy connection, in that
    // order. With stretch 0 a label grows only when its text needs more room.
    const int widths[3] = { 200, 130, 130 };
    QLabel* labels[3];
    for (int i = 0; i < 3; ++i) {
        labels[i] = new QLabel(this);
        labels[i]->setObjectName(QStringLiteral("labelStatus%1").arg(i + 1));
        labels[i]->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        labels[i]->setMinimumWidth(widths[i]);
        // Permanent widgets sit at the right end and are not covered by temporary status messages.
        // The status bar also becomes the label's parent in place of the window.
        m_ui->statusBar->addPermanentWidget(labels[i], 0);
    }
    connect(this, &CVCMainWindow::setVR8Status, labels[0], &QLabel::setText);
    connect(this, &CVCMainWindow::setVR8StatusStyleSheet, labels[0], &QWidget::setStyleSheet);
    // setVR8Connect has a text and a bool overload, so each connection names the one it means: the
    // text one is the signal that fills the second label, the bool one receives the connected
    // state.
    connect(this, QOverload<const QString&>::of(&CVCMainWindow::setVR8Connect), labels[1], &QLabel::setText);
    connect(this, &CVCMainWindow::setHandyConnect, labels[2], &QLabel::setText);
    connect(this, &CVCMainWindow::setVR8Connected, this, QOverload<bool>::of(&CVCMainWindow::setVR8Connect));
}

void CVCMainWindow::SetModel()
{
    // By name, as the model declares them; the model relays the stores' and
    // controllers' signals under the same names.
    struct Pair { const char* signal; const char* slot; };
    // These connections are looked up by text at run time. A wrong name or argument list still
    // compiles; connect then just logs a warning and the slot is not called. When a signature
    // changes in the model, change it here too. The reliability message is the one pair whose
    // signal and slot have different names.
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
    // Goes straight to the tab widget, so the number the model sends is the index of the tab.
    // Reordering the tabs in the form changes which one is shown.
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
    // restoreState returns false for empty or unusable bytes and for a version other than 0. The
    // result is kept for the first showEvent, which then chooses between default dock sizes and
    // the stored layout, so Initialize has to run before the window is shown.
    m_defaultDockSizes = !restoreState(m_model->GetState(MainWindow), 0);
    const QByteArray itemState = m_model->GetItemState(MainWindow);
    // The status bar is not part of what saveState stores, so its visibility travels separately as
    // one byte, written by closeEvent. Empty data, as on a first start, leaves the form's setting.
    if (!itemState.isEmpty())
        m_ui->statusBar->setVisible(itemState.at(0) != 0);
    // The model's signals were connected in the constructor, so results it reports while reading
    // already reach this window. A failed read gives 3, success gives 0.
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

void CVCMainWindow::BringForward()
{
    // The density window takes the place of the main window while it is visible. If the chosen
    // window is hidden the method does nothing, so it does not make a hidden window appear.
    QWidget* front = FrontWindow();
    if (!front->isVisible())
        return;
    // Clears just the minimized bit. A window that was both minimized and maximized therefore
    // comes back maximized and not at its normal size.
    front->setWindowState(front->windowState() & ~Qt::WindowMinimized);
    front->raise();
    front->activateWindow();
    // Raised last, so that a modal dialog ends up above the window it blocks. Otherwise the window
    // in front might not accept input while the dialog lies hidden behind it.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->raise();
        modal->activateWindow();
    }
}

void CVCMainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // The set-up below belongs to the first show. Later show events, for example after hiding,
    // stop here and keep the user's layout.
    if (m_shown)
        return;
    // The conditions first: the right-hand column's least width depends on
    // the ones a patch's values show.
    DisplayDataMeasurementSettings(m_ui->treeMeasureSetting, m_model->GetMeasureConditionSetting(MainWindow),
                                   m_model->GetIlluminantDataList(), false);
    // The stored layout is applied again now that the window is shown at its
    // size: laid out first for the hidden window, before the platform gave
    // it its final size, the docks may have been squeezed to their least
    // sizes, and the central widget would keep the room they lost.
    if (m_defaultDockSizes) {
        SetDefaultDockSizes();
        ShareDockRoomUntilFitted(this, [this] { SetDefaultDockSizes(); });
    } else {
        RestoreStoredLayout();
    }
    // The tree may be empty, in which case topLevelItem gives null. Making the item current runs
    // treeRecognitionCurrentItemChanged directly, while m_shown is still false.
    if (QTreeWidgetItem* fixed = m_ui->treeRecognition->topLevelItem(0))
        m_ui->treeRecognition->setCurrentItem(fixed);
    const QList<QAction*> entries = m_ui->menuView->actions();
    // Matched to the View menu by position: entry 0 is the tool bar, entry 2 the data list and
    // entry 5 the spectrum graph. Separators count as entries too, so the first six in the form
    // have to keep this order.
    const QWidget* widgets[6] = { m_ui->toolBar, m_ui->statusBar, m_ui->dockDataList, m_ui->dockMeasureSetting,
                                  m_ui->dockMeasureData, m_ui->dockSpectrumGraph };
    for (int i = 0; i < 6 && i < entries.size(); ++i) {
        // The check mark is being adjusted to the widget here, so toggled is blocked; otherwise it
        // would call setVisible in the other direction.
        const QSignalBlocker blocker(entries[i]);
        entries[i]->setChecked(widgets[i]->isVisible());
    }
    // A zero timer runs its slot once control is back in the event loop, after this show event has
    // been handled.
    QTimer::singleShot(0, this, &CVCMainWindow::ReportAfterStartUp);
    // A window that fits the screen but for its title bar is made to fit.
    FitFrameToScreen(this);
    // Set last, so that tree items opened or closed during the set-up above do not trigger column
    // fitting.
    m_shown = true;
}

void CVCMainWindow::RestoreStoredLayout()
{
    restoreState(m_model->GetState(MainWindow), 0);
    // A window restored maximized or full screen is shown at its normal size
    // and gets its final size from the window manager afterwards; the growth
    // would all go to the central widget.  Until the window has the size it
    // was left at, the stored layout is applied again at every new size; the
    // wait ends when the window leaves that state (on another screen the size
    // may never come back) and after a few seconds at most.
    const QSize saved = SavedClientSize(m_model->GetGeometry(MainWindow));
    QWindow* handle = windowHandle();
    // No waiting is needed for a normal window, without a usable saved size, or when the size is
    // already right. The handle is tested because its signals are used below, and it is null as
    // long as no native window exists.
    if (!(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) || !saved.isValid() || size() == saved
        || !handle)
        return;
    // An object that stands for the wait: it is the context of the three connections and the
    // timer, so deleting it ends them all together. As a child of the window it also goes away if
    // the window is destroyed first.
    auto* waiting = new QObject(this);
    // stop is called from slots that belong to this very object, so it is deleted later and not on
    // the spot. Being called twice before the deletion does no harm.
    const auto stop = [waiting]() { waiting->deleteLater(); };
    // The lambdas capture by value because they run after this method has returned. If the saved
    // size is 1920 x 1000 and the window first appears at 1200 x 800, the layout is applied at
    // each change until 1920 x 1000 is reached.
    const auto resized = [this, saved, stop]() {
        // Once the window is back at its normal size, the user's own resizing must not be
        // overridden by the stored layout.
        if (!(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
            return;
        restoreState(m_model->GetState(MainWindow), 0);
        if (size() == saved)
            stop();
    };
    // Width and height are reported separately, so one resize can apply the layout twice. That is
    // harmless, since restoreState starts from the same bytes each time.
    connect(handle, &QWindow::widthChanged, waiting, resized);
    connect(handle, &QWindow::heightChanged, waiting, resized);
    connect(handle, &QWindow::windowStateChanged, waiting, [stop](Qt::WindowState state) {
        if (!(state & (Qt::WindowMaximized | Qt::WindowFullScreen)))
            stop();
    });
    // The limit is 3000 ms. Because the timer is tied to the waiting object, it does not fire if
    // the wait has already ended.
    QTimer::singleShot(3000, waiting, stop);
}

void CVCMainWindow::SetDefaultDockSizes()
{
    // Without a saved layout the docks would keep their least widths: a data
    // list that shows its names and a sliver of the dates, and a right-hand
    // column too narrow for the spectral graph's labels.  The room the
    // central widget does not need is shared out: the data list as wide as
    // the name and date columns of its trees, as long as the right-hand
    // column keeps its titles and the graph's labels whole, and the
    // right-hand column the rest, up to its own width.
    int dataList = m_ui->dockDataList->width();
    // Takes the wider need of the two trees. If the dock is 200 wide and the trees lack 40 and 70,
    // the results are 240 and then 270, so the data list asks for 270.
    for (const QTreeWidget* tree : { m_ui->treeDesignation, m_ui->treeRecognition })
        dataList = qMax(dataList, m_ui->dockDataList->width() + MissingColumnsWidth(tree, 2));
    const int least = RightDockLeast();
    // The wanted width is raised to the least width when that is larger, so the range passed on
    // cannot be reversed.
    ShareDockRoom(this, m_ui->dockDataList, dataList, m_ui->dockMeasureSetting, least, qMax(least, RightDockWidth));
    // The numbers are proportions, not useful pixel sizes: Qt spreads the available height in the
    // ratio 2:2:3. With 700 to share, the docks get 200, 200 and 300, as far as their minimum
    // sizes allow.
    resizeDocks({ m_ui->dockMeasureSetting, m_ui->dockMeasureData, m_ui->dockSpectrumGraph },
                { 2, 2, 3 }, Qt::Vertical);
}

int CVCMainWindow::RightDockLeast() const
{
    // The titles, the spectral graph's labels, and the labels and first
    // value column of an RGB patch: a patch's values show whole under one
    // measuring condition, more conditions scroll sideways.
    int least = LeastRightDockWidth;
    // The longest title decides, since the three docks lie in the same column and share one width.
    for (const QDockWidget* dock : { m_ui->dockMeasureSetting, m_ui->dockMeasureData, m_ui->dockSpectrumGraph })
        least = qMax(least, DockTitleWidth(dock));
    const int values = MeasurementDataWidth(m_ui->treeMeasureData, m_ui->treeMeasureSetting, ColorSpaceRGB, 1);
    // The difference between dock and tree is the frame and margin around the tree, which the
    // values need in addition to their own width. With a dock of 260, a tree of 250 and values of
    // 270, the result is at least 280. It uses current widths, so the docks must have been laid
    // out.
    return qMax(least, m_ui->dockMeasureData->width() - m_ui->treeMeasureData->width() + values);
}

// Keeps the fit zoom up to date on both tabs: whenever the window repaints, a tab whose fit entry
// is checked gets its zoom worked out again, so it follows changes of size.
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
        // The fit entry is recognised by being the last in the zoom menu, so new zoom entries have
        // to go in front of it.
        QAction* fit = menu->actions().last();
        if (fit->isChecked()) {
            // The slider sends valueChanged only when the value differs. Once the fit zoom is
            // reached, further paints change nothing and do not set off an endless chain of
            // repaints.
            tab.slider->setValue(tab.view->GetFitZoom());
            // The slider's slots have run by now and may have changed the menu's check marks, so
            // fit is checked again; otherwise the next paint would no longer follow the window.
            fit->setChecked(true);
        }
    }
    QMainWindow::paintEvent(event);
}

void CVCMainWindow::closeEvent(QCloseEvent* event)
{
    // While a measurement is running the request is refused and the window stays open, with
    // nothing cancelled, disconnected or saved.
    if (m_measuring) {
        event->ignore();
        return;
    }
    CancelJob();
    // On success the signal updates the menu and the status bar. On failure the action is set back
    // to connected, but closing carries on either way.
    if (FuncSucceeded(m_model->DisconnectVR8()))
        emit setVR8Connected(false);
    else
        m_ui->actionVR8ConnectDisconnect->setChecked(true);
    // Saved before the base class handles the event, while the window is still shown: once it is
    // hidden, isVisible would report the status bar as hidden too. The state version 0 has to
    // match the one given to restoreState.
    m_model->SetGeometry(saveGeometry(), MainWindow);
    m_model->SetState(saveState(0), MainWindow);
    m_model->SetItemState(QByteArray(1, m_ui->statusBar->isVisible() ? 1 : 0), MainWindow);
    QMainWindow::closeEvent(event);
}

// Brings a View menu entry into line with its dock without the entry acting on the dock in return.
// The connection is taken away, the check mark set and the connection restored, so exactly one
// remains after each call.
void CVCMainWindow::SetDockActionChecked(QAction* action, QWidget* dock, bool visible)
{
    QDockWidget* dockWidget = qobject_cast<QDockWidget*>(dock);
    disconnect(action, &QAction::toggled, dock, &QWidget::setVisible);
    // A dock behind another tab reports that it is not visible although it is still open. It
    // therefore stays checked while it shares a tab group; otherwise switching tabs would make it
    // look closed in the menu.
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

// Switches the controls that must not be used during a measurement. Editing a chart additionally
// needs a current item in the designation tree, so with none selected the button stays disabled
// even when enable is true.
void CVCMainWindow::SetEnableMeasureComponents(bool enable)
{
    // The list type is written out because the elements are pointers to different widget classes,
    // from which the compiler could not work out a common type.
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
    // Skipped before the first show, when sizes are not final, and while m_treeUpdating is set, so
    // that filling a tree does not fit its columns again for every item.
    if (!m_shown || m_treeUpdating)
        return;
    // sender() is valid only in a call made through a signal. Called directly, the method finds no
    // tree and does nothing.
    QTreeWidget* tree = qobject_cast<QTreeWidget*>(sender());
    if (tree == m_ui->treeDesignation || tree == m_ui->treeRecognition)
        FitDataListColumns(tree);
    else if (tree)
        ResizeColumnToContents(tree);
}

void CVCMainWindow::actionHelpVersionTriggered()
{
    m_model->UpdateAppStatus(CModel::APP_STATUS_ABOUT);
    MoveToCenter(this, m_versionDialog);
    // exec returns when the dialog is closed, so the ABOUT status lasts as long as the dialog is
    // open. The dialog made in the constructor is used again each time.
    m_versionDialog->exec();
    m_model->UpdateAppStatus(CModel::APP_STATUS_MAIN);
}

void CVCMainWindow::WarningBox(const QString& text)
{
    QMessageBox::warning(this, QString(), text, QMessageBox::Ok);
}

void CVCMainWindow::MessageBoxWith(ErrorCode code, const QString& argument)
{
    // The list is built explicitly so that the call goes to the overload below and not back to
    // this one.
    MessageBoxWith(code, QStringList { argument });
}

void CVCMainWindow::MessageBoxWith(ErrorCode code, const QStringList& arguments)
{
    const tErrorData row = GetErrorData(code);
    QString text = row.message;
    // In one pass, so that an argument holding "%2" stays as it is.
    switch (arguments.size()) {
    case 0:
        // With no arguments the text is left as the table gives it, including any place markers.
        break;
    case 1:
        text = text.arg(arguments.at(0));
        break;
    case 2:
        // With "%1 / %2" and the arguments "a%2" and "b", this form gives "a%2 / b". Two chained
        // calls would also replace the marker inside the first argument and give "ab / b".
        text = text.arg(arguments.at(0), arguments.at(1));
        break;
    default:
        // Reached with three or more arguments; those after the third are ignored.
        text = text.arg(arguments.at(0), arguments.at(1), arguments.at(2));
        break;
    }
    // The table stores the icon as a number that is cast directly, so its values have to be those
    // of QMessageBox::Icon.
    QMessageBox box(QMessageBox::Icon(row.icon), QString(), BreakLongRuns(text), QMessageBox::Ok, this);
    box.setWindowFlags(box.windowFlags() | Qt::WindowStaysOnTopHint);
    box.exec();
}

bool CVCMainWindow::QuestionBox(const QString& text, QWidget* parent)
{
    // Only Yes gives true. Escape or closing the box counts as No, so a question is best worded so
    // that No is the harmless answer. Without a parent, the box belongs to this window.
    return QMessageBox::warning(parent ? parent : this, QString(), text, QMessageBox::Yes | QMessageBox::No)
        == QMessageBox::Yes;
}

QWidget* CVCMainWindow::FrontWindow()
{
    // The pointer is used without a test, so this may be called only while the density window
    // exists: after the constructor has finished and before the destructor deletes it.
    if (m_adjustDensity->isVisible())
        return m_adjustDensity;
    return this;
}

