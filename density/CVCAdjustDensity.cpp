// CVCAdjustDensity: the frame: construction, menus, status bar, the model's connections, opening and closing, application status and the VR-8 status.

#include "CVCAdjustDensity.h"
#include "common/gui/WindowHelpers.h"

#include "CDensityDataOut.h"
#include "CVCProgressMessage.h"
#include "CVCSelectAdjustDensity.h"
#include "MeasurementDataTree.h"
#include "Vocabulary.h"
#include "ui_AdjustDensity.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSlider>
#include <QStatusBar>

// Runs the density-balance window as a frame: the constructor builds the form and the lasting
// connections once, and Initialize then prepares each opening by restoring the layout, asking for
// template and instrument, and fitting tabs and menus to a handheld device or the VR-8. From then
// on model signals drive it: UpdateVR8Status passes a status on to the message, the progress box,
// the control lock, the stop button and the patch count. The lock state m_measuring, set there,
// also makes closeEvent refuse to close. closeEvent stores the layout that the next Initialize
// restores, so the same window object can be opened repeatedly.
CVCAdjustDensity::CVCAdjustDensity(CModel* model, QWidget* parent)
    : QMainWindow(parent)
    , ui(new Ui_AdjustDensity)
    , m_chartMenu(new QMenu(this))
    , m_measureMenu(new QMenu(this))
    , m_multiMenu(new QMenu(this))
    , m_model(model)
    , m_progressMessage(new CVCProgressMessage(this))
{
    // Setting a parent clears a widget's window type, which would turn the box into an embedded
    // child; SetComponents gives it its dialog flags back later in this constructor.
    m_messageBox.setParent(this);
    m_progressMessage->hide();
    ui->setupUi(this);
    ui->pushMeasurementCancel->setDefault(false);
    SetComponents();
    // The model is connected last, so its signals find the form, the labels and the data-out
    // helper already built.
    SetModel();
}

CVCAdjustDensity::~CVCAdjustDensity()
{
    // The widgets go after the form: what they report while they are taken
    // down (docks hidden, tabs removed) must not reach slots that use it.
    for (QObject* child : findChildren<QObject*>()) {
        // This cuts just the connections that lead from a child to this window; the children
        // themselves stay alive until the base class destructor deletes them.
        disconnect(child, nullptr, this, nullptr);
    }
    delete ui;
}

// Runs once, from the constructor, and sets up what does not depend on the instrument. Bindings
// that differ between handheld and VR-8 belong in SetComponentsMenuBarInstruments, which runs at
// every opening; placed here they would serve both kinds.
void CVCAdjustDensity::SetComponents()
{
    SetComponentsMenuBar();
    SetComponentsDataListAdjustDensity();
    connect(ui->dockChartList, &QDockWidget::visibilityChanged, this,
            &CVCAdjustDensity::dockChartListVisibilityChanged);
    connect(ui->pushAddChart, &QPushButton::clicked, this, &CVCAdjustDensity::pushAddChartClicked);
    SetComponentsChartCanvasChartLayout();
    SetComponentsChartCanvasHandyChartLayout();
    SetComponentsChartCanvasMeasurePoint();
    SetComponentsMeasurement();
    connect(ui->tabChartCanvas, &QTabWidget::currentChanged, this, &CVCAdjustDensity::tabChartCanvasCurrentChanged);
    // The canvas is never narrower than its tabs: the docks give way before
    // a title is cut or scrolled off ("Measured Po...").
    ui->tabChartCanvas->setUsesScrollButtons(false);
    ui->tabChartCanvas->setElideMode(Qt::ElideNone);
    SetComponentsStatusBar();
    SetComponentsMeasureCondition();
    SetComponentsMeasureData();
    SetComponentsDataOut();
    m_messageBox.setStandardButtons(QMessageBox::NoButton);
    m_messageBox.setModal(false);
    // CustomizeWindowHint without a close-button hint leaves the title bar without a close button.
    // As the box has no standard buttons either, the user cannot dismiss it: code that shows it
    // must also hide it.
    m_messageBox.setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint
                                | Qt::CustomizeWindowHint);
}

void CVCAdjustDensity::SetComponentsMenuBar()
{
    for (QAction* action : ui->menuBar->actions()) {
        // On macOS Qt may move menu entries into the application menu, judging by their text;
        // NoRole keeps them where the form puts them.
        action->setMenuRole(QAction::NoRole);
    }
    connect(ui->actionFileClose, &QAction::triggered, this, &QWidget::close);
    // The view entries act on toggled, which setChecked in code fires as well as a click. Code
    // that merely wants to correct a tick must therefore block the action's signals, as
    // KeepViewActionInStep does.
    connect(ui->actionViewStatusBar, &QAction::toggled, ui->statusBar, &QWidget::setVisible);
    connect(ui->actionViewChartList, &QAction::toggled, ui->dockChartList, &QWidget::setVisible);
    connect(ui->actionViewMeasurementCondition, &QAction::toggled, ui->dockMeasurementCondition,
            &QWidget::setVisible);
    connect(ui->actionViewMeasurementData, &QAction::toggled, ui->dockMeasurementData, &QWidget::setVisible);
    connect(ui->actionSettingConnect, &QAction::triggered, this, &CVCAdjustDensity::actionSettingConnectTriggered);
    connect(ui->actionMeasureDataSave, &QAction::triggered, this,
            &CVCAdjustDensity::actionMeasureDataSaveMenuTriggered);
}

void CVCAdjustDensity::SetComponentsMenuBarInstruments()
{
    // Each opening binds the instrument entries anew, replacing the bindings of
    // earlier openings, so that every entry runs its slot once per click.
    for (const QMetaObject::Connection& connection : qAsConst(m_instrumentConnections)) {
        disconnect(connection);
    }
    m_instrumentConnections.clear();
    // Both kinds of instrument share the same menu entries, so just the bindings differ.
    // Initialize calls this before it emits setHandyConnected, otherwise the connect and
    // disconnect entries would miss the result of the first connection attempt.
    if (IsHandheld()) {
        m_instrumentConnections
            << connect(ui->actionVR8Connect, &QAction::triggered, this,
                       &CVCAdjustDensity::actionHandyConnectTriggered)
            << connect(this, &CVCAdjustDensity::setHandyConnected, this,
                       &CVCAdjustDensity::SetVR8ConnectMenuVisible)
            << connect(ui->actionVR8Disconnect, &QAction::triggered, this,
                       &CVCAdjustDensity::actionHandyDisconnectTriggered);
    } else {
        // The triggered signal carries the action's checked state; the lambda drops it and passes
        // a fixed true, the same value Initialize uses when it connects by itself.
        m_instrumentConnections
            << connect(ui->actionVR8Connect, &QAction::triggered, this, [this] { actionVR8ConnectTriggered(true); })
            << connect(this, &CVCAdjustDensity::setVR8Connected, this, &CVCAdjustDensity::SetVR8ConnectMenuVisible)
            << connect(ui->actionVR8Disconnect, &QAction::triggered, this,
                       &CVCAdjustDensity::actionVR8DisconnectTriggered)
            << connect(ui->actionVR8Cancel, &QAction::triggered, this, &CVCAdjustDensity::StopMeasurementVR8);
    }
}

void CVCAdjustDensity::SetComponentsStatusBar()
{
    m_vr8StatusLabel = new QLabel(this);
    m_vr8StatusLabel->setMinimumWidth(200);
    m_vr8ConnectLabel = new QLabel(this);
    m_vr8ConnectLabel->setMinimumWidth(130);
    m_handyConnectLabel = new QLabel(this);
    m_handyConnectLabel->setMinimumWidth(130);
    for (QLabel* label : { m_vr8StatusLabel, m_vr8ConnectLabel, m_handyConnectLabel }) {
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        ui->statusBar->addPermanentWidget(label);
    }
    connect(this, &CVCAdjustDensity::setVR8Status, m_vr8StatusLabel, &QLabel::setText);
    connect(this, &CVCAdjustDensity::setVR8StatusStyleSheet, m_vr8StatusLabel, &QWidget::setStyleSheet);
    // Two overloads share one name: the bool one receives the connection state, while the QString
    // one is a signal whose text goes straight to the label. Initialize emits the QString one with
    // an empty text to clear the label.
    connect(this, &CVCAdjustDensity::setVR8Connected, this, QOverload<bool>::of(&CVCAdjustDensity::setVR8Connect));
    connect(this, QOverload<const QString&>::of(&CVCAdjustDensity::setVR8Connect), m_vr8ConnectLabel,
            &QLabel::setText);
    connect(this, &CVCAdjustDensity::setHandyConnected, this,
            QOverload<bool>::of(&CVCAdjustDensity::setHandyConnect));
    connect(this, QOverload<const QString&>::of(&CVCAdjustDensity::setHandyConnect), m_handyConnectLabel,
            &QLabel::setText);
}

// These connections are made once and stay across openings, whichever instrument is chosen. A slot
// that concerns one kind must check for it itself, as UpdateVR8Status does by returning early for
// a handheld device.
void CVCAdjustDensity::SetModel()
{
    connect(m_model, &CModel::UpdateVR8StatusDensity, this, &CVCAdjustDensity::UpdateVR8Status);
    connect(m_model, &CModel::SetChartDisplayDensity, this, &CVCAdjustDensity::SetChartDisplay);
    connect(m_model, &CModel::SetMeasurePointDisplayDensity, this, &CVCAdjustDensity::SetMeasurePointDisplay);
    connect(m_model, &CModel::SetPatchColorDisplayDensity, this, &CVCAdjustDensity::SetPatchColorDisplay);
    connect(m_model, &CModel::SetHandyPatchColorDisplay, this, &CVCAdjustDensity::SetHandyPatchColorDisplay);
    connect(m_model, &CModel::SelectDensityChartFromFileID, this,
            &CVCAdjustDensity::SelectDensityChartFromFileID);
    connect(m_model, &CModel::ErrorMessageDensity, this, &CVCAdjustDensity::ErrorMessage);
    connect(m_model, &CModel::MatchingMessageBoxDensity, this, &CVCAdjustDensity::MatchingMessageBox);
    connect(m_model, &CModel::HandyMeasurementFinished, this, &CVCAdjustDensity::HandyMeasurementFinished);
    connect(m_model, &CModel::HandyInstrumentLost, this, &CVCAdjustDensity::HandyInstrumentLost);
    connect(m_model, &CModel::HandyInstrumentBack, this, &CVCAdjustDensity::HandyInstrumentBack);
    connect(m_model, &CModel::CheckOffDensityBalanceFromFileID, this,
            &CVCAdjustDensity::CheckOffDensityBalanceFromFileID);
    connect(m_model, &CModel::MeasurementFinished, this, &CVCAdjustDensity::MeasurementFinished);
    connect(m_model, &CModel::CreateDensityChartFinished, this, &CVCAdjustDensity::CreateDensityChartFinished);
    connect(m_model, &CModel::UpdateDensityChartFinished, this, &CVCAdjustDensity::UpdateDensityChartFinished);
    connect(m_model, &CModel::FindDensityChartFound, this, &CVCAdjustDensity::FindDensityChartFound);
    connect(m_model, &CModel::CreateDensityMeasureFinished, this, &CVCAdjustDensity::CreateDensityMeasureFinished);
    connect(m_model, &CModel::UpdateDensityMeasureFinished, this, &CVCAdjustDensity::UpdateDensityMeasureFinished);
    // Both come from the measurement sequence: the window answers them after
    // the run's own signals.
    connect(m_model, &CModel::MeasureDataPrinterSave, this, &CVCAdjustDensity::MeasureDataPrinterSave,
            Qt::QueuedConnection);
    // Giving this as the context object makes the queued call run in the window's thread and drops
    // it if the window is destroyed before the call is delivered.
    connect(m_model, &CModel::MeasureDataSave, this, [this] { DisplayMeasureDataSave(false); },
            Qt::QueuedConnection);
    connect(m_model, &CModel::DisplayDensityMeasureContinue, this,
            &CVCAdjustDensity::DisplayDensityMeasureContinue);
    connect(this, &CVCAdjustDensity::SetHandyPatchPosition, m_model, &CModel::SetHandyPatchPosition);
    connect(this, &CVCAdjustDensity::SetHandyScanMode, m_model, &CModel::SetHandyScanMode);
}

// Prepares one opening and returns false when the choice is cancelled or a needed number is -1.
// The template and instrument members are assigned only after that check, so a refusal leaves
// those of the previous opening in place, although the geometry has been restored and
// m_initialized is already false.
bool CVCAdjustDensity::Initialize(QWidget* opener)
{
    // While this is false, itemColllapsedAndExpanded ignores the trees, so filling them below does
    // not refit columns for each expanded item.
    m_initialized = false;
    restoreGeometry(m_model->GetGeometry(DensityBalanceWindow));
    // restoreState fails on an empty or unusable state, as at a first opening. The next showEvent
    // then computes the dock widths instead of keeping stored ones.
    m_defaultDockSizes = !restoreState(m_model->GetState(DensityBalanceWindow));
    const QByteArray itemState = m_model->GetItemState(DensityBalanceWindow);
    // An empty array means nothing was stored yet, because saveItemState returns one byte even for
    // a hidden status bar. The measurement condition dock starts hidden in that case.
    if (!itemState.isEmpty()) {
        restoreItemState(itemState);
    } else {
        ui->dockMeasurementCondition->hide();
    }

    // Over the window the person opened it from: this one is still hidden,
    // at a place that may lie off this screen.
    CVCSelectAdjustDensity choice(m_model, opener ? opener : this);
    if (choice.exec() != QDialog::Accepted) {
        return false;
    }
    const int templateNo = choice.GetTemplateNo();
    const int instrumentNo = choice.GetInstrumentNo();
    // A negative template number is not passed to the model: it gives -1 for both types, so even a
    // number of -2, which the templateNo test below lets through, ends in the refusal.
    const int adjustmentType = templateNo < 0 ? -1 : m_model->GetAdjustmentType(templateNo);
    const int templateType = templateNo < 0 ? -1 : m_model->GetTemplateType(templateNo);
    if (templateNo == -1 || instrumentNo == -1 || adjustmentType == -1 || templateType == -1) {
        return false;
    }
    m_templateNo = templateNo;
    m_instrumentNo = instrumentNo;
    m_adjustmentType = adjustmentType;
    m_templateType = templateType;
    // The helper keeps its own copy of these three values, so they must be handed over again at
    // each opening.
    m_dataOut->SetTemplate(m_adjustmentType, m_templateType, m_instrumentNo);

    m_model->SetTemplateNo(m_templateNo);
    SetComponentsMenuBarInstruments();
    setWindowTitle(choice.GetTitle());
    DisplayDataList();

    emit setVR8Status(QString());
    emit setVR8StatusStyleSheet(QString());
    emit setVR8Connect(QString());
    emit setHandyConnect(QString());
    // removeTab takes a page out of the tab bar without deleting it, so the pages named by the
    // form stay valid and can be added again below for the chosen instrument.
    while (ui->tabChartCanvas->count() > 0) {
        ui->tabChartCanvas->removeTab(0);
    }
    if (IsHandheld()) {
        ui->tabChartCanvas->addTab(ui->tabHandyDensitometerChartLayout, tr("Chart Layout"));
        ui->graphicsViewHandyChartLayout->Reset();
        ui->hSliderHandyDensitometerChartLayoutZoom->setValue(100);
        ui->pushHandyDensitometerChartLayoutPage->setText(QStringLiteral("0 / 0"));
        ui->pushHandyDensitometerChartLayoutCancel->hide();
        ui->pushHandyDensitometerChartLayoutMeasurement->setEnabled(false);
        ui->actionSettingConnect->setEnabled(false);
        ui->actionVR8MeasureRestart->setEnabled(false);
        ui->actionVR8Cancel->setVisible(false);
        // The menu is taken off the bar but not destroyed; the VR-8 branch puts it back at a later
        // opening.
        ui->menuBar->removeAction(ui->menuSetting->menuAction());
        m_handyResult = m_model->ConnectVRSDK(&m_handyKind, &m_handySerial);
        // A failed connection does not stop the opening. Kind and serial are zeroed so that no
        // values from the attempt remain, and the failure is reported through
        // setHandyConnected(false).
        if (FuncFailed(m_handyResult)) {
            m_handyKind = 0;
            m_handySerial = 0;
        }
        emit setHandyConnected(FuncSucceeded(m_handyResult));
    } else {
        ui->tabChartCanvas->addTab(ui->tabVR8ChartLayout, tr("Chart Layout"));
        ui->tabChartCanvas->addTab(ui->tabMeasurementPoint, tr("Measured Point"));
        ui->graphicsViewVR8ChartLayout->Reset();
        ui->graphicsViewMeasuredPoint->Reset();
        ui->hSliderVR8ChartLayoutZoom->setValue(100);
        ui->hSliderMeasurementPointZoom->setValue(100);
        ui->pushVR8ChartLayoutPage->setText(QStringLiteral("0 / 0"));
        ui->pushMeasurementPointPage->setText(QStringLiteral("0 / 0"));
        ui->actionSettingConnect->setEnabled(true);
        ui->actionVR8Cancel->setVisible(true);
        // Appending moves a menu to the end: the bar reads File, View,
        // Settings, Instrument again after a handheld opening.
        ui->menuBar->addAction(ui->menuSetting->menuAction());
        ui->menuBar->addAction(ui->menuVR_8->menuAction());
        actionVR8ConnectTriggered(true);
    }
    ui->tabChartCanvas->setCurrentIndex(0);
    DisplayMeasureConditionData();
    UpdateAppStatusDensityMain();
    // The status the model holds now is applied at once, so the label and controls need not wait
    // for the next signal. For a handheld device it is merely remembered.
    UpdateVR8Status(int(m_model->GetVR8Status()));
    m_initialized = true;
    return true;
}

int CVCAdjustDensity::GetTemplateInstrumentNo() const
{
    return m_instrumentNo;
}

QList<QWidget*> CVCAdjustDensity::ProgressBoxes()
{
    return { &m_messageBox, m_progressMessage };
}

QByteArray CVCAdjustDensity::saveItemState() const
{
    // isVisible is false for a child of a hidden window, so this must be called while the window
    // is shown. closeEvent does so, since Qt hides a window only after the close event has been
    // accepted.
    return QByteArray(1, ui->statusBar->isVisible() ? char(1) : char(0));
}

void CVCAdjustDensity::restoreItemState(const QByteArray& state)
{
    if (!state.isEmpty()) {
        ui->statusBar->setVisible(state.at(0) != 0);
    }
}

void CVCAdjustDensity::UpdateAppStatus(CModel::APP_STATUS status)
{
    // A chart status is valid only with a current item in the chart list; without one it is
    // lowered to the plain density status. Other statuses go to the model unchanged.
    if (status == CModel::APP_STATUS_DENSITY_CHART) {
        status = ui->treeChartList->currentItem() ? CModel::APP_STATUS_DENSITY_CHART : CModel::APP_STATUS_DENSITY;
    }
    m_model->UpdateAppStatus(status);
}

void CVCAdjustDensity::UpdateAppStatusDensityMain()
{
    UpdateAppStatus(CModel::APP_STATUS_DENSITY_CHART);
}

void CVCAdjustDensity::itemColllapsedAndExpanded()
{
    if (!m_initialized) {
        return;
    }
    // The tree is found through sender(), so this slot has to be run by a tree's signal and not
    // called directly. The chart list may also widen its dock, while other trees just fit their
    // columns.
    QTreeWidget* tree = qobject_cast<QTreeWidget*>(sender());
    if (tree == ui->treeChartList)
        FitChartListColumns();
    else
        ResizeColumnToContents(tree);
}

void CVCAdjustDensity::UpdateVR8Status(int status)
{
    // The status is remembered before any early return, so that it can be applied again after an
    // upload. Earlier ones are overwritten: if measuring and then waiting for a sheet arrive
    // during an upload, waiting for a sheet is what remains.
    m_lastVR8Status = status;
    if (IsUploading()) {
        // A file is being sent: the last status is applied when it ends.
        m_heldVR8Status = true;
        return;
    }
    if (IsHandheld()) {
        return;
    }
    const auto vr8Status = CModel::VR8_STATUS(status);
    UpdateVR8StatusMessage(vr8Status);
    UpdatePreMeasureMessageBox(vr8Status);
    UpdateMeasureComponents(vr8Status);
    // Values outside the known range have already reached the message, the progress box and the
    // control lock above, but must not touch the stop button, the patch count or the handling of a
    // lost instrument.
    if (status > CModel::VR8_STATUS_OTHER_PC || status < 0) {
        return;
    }
    // Cover open and paper jam leave the stop controls and the counts as they are.
    if (status == CModel::VR8_STATUS_COVER_OPEN || status == CModel::VR8_STATUS_PAPER_JAM) {
        return;
    }
    UpdatePushMeasureStop(status);
    UpdateStatusBar(status);
    // The measurement and the job are ended before the connection is closed, and the error is
    // raised last, when the window has settled. The connection display changes only if the
    // disconnect succeeded.
    if (status == CModel::VR8_STATUS_LOST) {
        m_model->StopMeasurementVR8(false);
        CancelJob();
        if (FuncSucceeded(m_model->DisconnectVR8())) {
            emit setVR8Connected(false);
        }
        m_model->CheckError(303, 31);
    }
}

void CVCAdjustDensity::UpdatePushMeasureStop(int status)
{
    switch (status) {
    // Stopping is offered from the end of the pre-scan up to the wait for the next sheet. During
    // the pre-scan itself it is disabled, and a status not listed here leaves the button as it is.
    case CModel::VR8_STATUS_PRESCANNED:
    case CModel::VR8_STATUS_MEASURING:
    case CModel::VR8_STATUS_WAIT_NEXT_SHEET:
        emit setMeasurementStopEnable(true);
        break;
    case CModel::VR8_STATUS_DISCONNECTED:
    case CModel::VR8_STATUS_LOST:
    case CModel::VR8_STATUS_WAIT_SHEET:
    case CModel::VR8_STATUS_FEEDING:
    case CModel::VR8_STATUS_FATAL:
    case CModel::VR8_STATUS_PRESCANNING:
    case CModel::VR8_STATUS_WAIT_SHEET_8:
    case CModel::VR8_STATUS_OTHER_PC:
        emit setMeasurementStopEnable(false);
        break;
    default:
        break;
    }
}

void CVCAdjustDensity::UpdateStatusBar(int status)
{
    // The count is cleared in the statuses where no run is under way. Waiting for the next sheet
    // is left out on purpose of the switch's result: the count carries on across the sheets of one
    // chart.
    switch (status) {
    case CModel::VR8_STATUS_DISCONNECTED:
    case CModel::VR8_STATUS_WAIT_SHEET:
    case CModel::VR8_STATUS_FATAL:
    case CModel::VR8_STATUS_WAIT_SHEET_8:
    case CModel::VR8_STATUS_OTHER_PC:
        ClearMeasuredPatchCount();
        break;
    default:
        break;
    }
}

void CVCAdjustDensity::UpdateVR8StatusMessage(CModel::VR8_STATUS status)
{
    const bool red = status == CModel::VR8_STATUS_COVER_OPEN || status == CModel::VR8_STATUS_PAPER_JAM;
    // An empty style sheet takes the red away again once the cover is closed or the jam is cleared
    // and another status arrives.
    emit setVR8StatusStyleSheet(red ? QStringLiteral("background-color : red;") : QString());
    emit setVR8Status(CModel::GetUpdateVR8StatusMessage(status));
}

void CVCAdjustDensity::UpdatePreMeasureMessageBox(CModel::VR8_STATUS status)
{
    // The box belongs to the pre-scan alone: whatever status follows, including cover open or
    // paper jam, hides it.
    if (status == CModel::VR8_STATUS_PRESCANNING) {
        m_progressMessage->SetMessage(GetPreMeasurementMessage());
        m_progressMessage->show();
    } else {
        m_progressMessage->hide();
    }
}

// The pre-scan locks the controls and the resting statuses release them. Statuses in between, such
// as measuring, waiting for the next sheet or cover open, fall to the default, so the lock and
// m_measuring hold through a chart of several sheets.
void CVCAdjustDensity::UpdateMeasureComponents(CModel::VR8_STATUS status)
{
    switch (status) {
    case CModel::VR8_STATUS_DISCONNECTED:
    case CModel::VR8_STATUS_WAIT_SHEET:
    case CModel::VR8_STATUS_FATAL:
    case CModel::VR8_STATUS_WAIT_SHEET_8:
    case CModel::VR8_STATUS_OTHER_PC:
        SetEnableMeasureComponents(true);
        m_measuring = false;
        break;
    case CModel::VR8_STATUS_PRESCANNING:
        // The canvases and the selected patch data are emptied first, so that nothing of an
        // earlier measurement is taken for a reading of the new run.
        ui->graphicsViewVR8ChartLayout->Reset();
        ui->graphicsViewMeasuredPoint->Reset();
        ClearSelectPatchData();
        SetEnableMeasureComponents(false);
        m_measuring = true;
        break;
    default:
        break;
    }
}

// Covers the controls that could change the chart, the settings or the connection during a run.
// The entry actionVR8Cancel is not touched, so the lock does not take away the way to cancel.
void CVCAdjustDensity::SetEnableMeasureComponents(bool enable)
{
    ui->dockChartList->setEnabled(enable);
    ui->menuFile->setEnabled(enable);
    ui->menuSetting->setEnabled(enable);
    ui->pushVR8ChartLayoutPage->setEnabled(enable);
    ui->pushHandyDensitometerChartLayoutPage->setEnabled(enable);
    ui->pushMeasurementPointPage->setEnabled(enable);
    ui->actionVR8Disconnect->setEnabled(enable);
}

void CVCAdjustDensity::paintEvent(QPaintEvent* event)
{
    // A canvas kept at "Fit in the window" follows every resize.
    const struct {
        QPushButton* button;
        QSlider* slider;
        CVCGraphicsView* view;
    } canvases[] = {
        { ui->pushVR8ChartLayoutZoomSetting, ui->hSliderVR8ChartLayoutZoom, ui->graphicsViewVR8ChartLayout },
        { ui->pushMeasurementPointZoomSetting, ui->hSliderMeasurementPointZoom, ui->graphicsViewMeasuredPoint },
        { ui->pushHandyDensitometerChartLayoutZoomSetting, ui->hSliderHandyDensitometerChartLayoutZoom,
          ui->graphicsViewHandyChartLayout },
    };
    for (const auto& canvas : canvases) {
        QMenu* menu = canvas.button->menu();
        if (!menu || menu->actions().isEmpty()) {
            continue;
        }
        // The fit entry is found by its position, so it must stay the last one in each zoom menu;
        // an entry appended after it would be taken for it.
        QAction* fit = menu->actions().last();
        if (fit->isChecked()) {
            // Setting the slider from within a paint does not repeat endlessly, because a slider
            // reports no change when it already has the value. The entry is ticked again
            // afterwards so that fitting stays chosen whatever the slider's handlers do to the
            // menu.
            canvas.slider->setValue(canvas.view->GetFitZoom());
            fit->setChecked(true);
        }
    }
    QMainWindow::paintEvent(event);
}

void CVCAdjustDensity::showEvent(QShowEvent* event)
{
    // Qt shows the children before it sends this event, so their visibility can be read here. The
    // ticks copy the present state, so the setVisible calls they trigger change nothing.
    ui->actionViewStatusBar->setChecked(ui->statusBar->isVisible());
    ui->actionViewChartList->setChecked(ui->dockChartList->isVisible());
    ui->actionViewMeasurementCondition->setChecked(ui->dockMeasurementCondition->isVisible());
    ui->actionViewMeasurementData->setChecked(ui->dockMeasurementData->isVisible());
    QMainWindow::showEvent(event);
    // A spontaneous show comes from the window system, for instance when a minimized window is
    // restored; the sizes the user has set must survive it.
    if (event->spontaneous())
        return;
    if (m_defaultDockSizes) {
        SetDefaultDockSizes();
        ShareDockRoomUntilFitted(this, [this] { SetDefaultDockSizes(); });
        // Cleared so that showing the window again does not overwrite widths the user has changed;
        // the next Initialize decides afresh.
        m_defaultDockSizes = false;
    }
    FitFrameToScreen(this);
}

void CVCAdjustDensity::SetDefaultDockSizes()
{
    // The chart list would keep the form's width, in which the dates lose
    // their times, and the measurement data would show the values of a
    // patch cut off.  The right-hand docks shown keep their titles whole and
    // get the width the values of a patch of the density charts (CMYK) need;
    // the chart list gets the rest, as far as its names and dates need it.
    int rightLeast = 0;
    QDockWidget* right = RightDock(&rightLeast);
    // The wish is the present width plus what the columns lack: a dock 200 wide whose columns lack
    // 60 asks for 260. The right-hand side asks for its present width or its least width,
    // whichever is larger, or 0 when no dock is shown there.
    const int chartList = ui->dockChartList->width() + MissingColumnsWidth(ui->treeChartList, 2);
    ShareDockRoom(this, ui->dockChartList, chartList, right, rightLeast,
                  right ? qMax(right->width(), rightLeast) : 0);
}

// Returns the first visible dock of the two, or null when both are hidden, and through least the
// width that suits both: the larger of their needs, 0 when none is shown. Passing null for least
// skips the measuring of the patch values.
QDockWidget* CVCAdjustDensity::RightDock(int* least) const
{
    QDockWidget* right = nullptr;
    int rightLeast = 0;
    for (QDockWidget* dock : { ui->dockMeasurementCondition, ui->dockMeasurementData }) {
        if (!dock->isVisible())
            continue;
        if (!right)
            right = dock;
        rightLeast = qMax(rightLeast, DockTitleWidth(dock));
    }
    if (!least)
        return right;
    if (ui->dockMeasurementData->isVisible()) {
        const int values = MeasurementDataWidth(ui->treeMeasurementData, ui->treeMeasurementCondition,
                                                ColorSpaceCMYK);
        // Dock width minus tree width is the room around the tree, which the values need on top of
        // their own width. With a dock of 250, a tree of 230 and values of 300 the least width is
        // 320.
        rightLeast = qMax(rightLeast,
                          ui->dockMeasurementData->width() - ui->treeMeasurementData->width() + values);
    }
    *least = rightLeast;
    return right;
}

void CVCAdjustDensity::FitChartListColumns()
{
    ResizeColumnToContents(ui->treeChartList);
    // Charts and measurements added or renamed while the window is open keep
    // their names and dates whole: the list takes the room it lacks, as far
    // as the window has it; beyond that the names give way.
    WidenDockForColumns(this, ui->dockChartList, ui->treeChartList, 2, RightDock(), [this] {
        // The least width is passed as a function, so it is worked out when it is called and
        // reflects the docks visible at that moment.
        int least = 0;
        RightDock(&least);
        return least;
    });
}

void CVCAdjustDensity::closeEvent(QCloseEvent* event)
{
    // A close is refused while a run or an upload is under way, which also covers the title bar's
    // close button, since the disabled File menu blocks only its own entry.
    if (m_measuring || IsUploading()) {
        event->ignore();
        return;
    }
    if (IsHandheld()) {
        // A run between its sheets ends here; what it stored stays.
        m_model->EndHandyRun();
        m_handyResult = m_model->DisconnectVRSDK();
        m_handyKind = 0;
        m_handySerial = 0;
    }
    CancelJob();
    // The layout must be stored before the docks are closed below; stored afterwards, it would
    // bring them back hidden at the next opening.
    m_model->SetGeometry(saveGeometry(), DensityBalanceWindow);
    m_model->SetState(saveState(), DensityBalanceWindow);
    m_model->SetItemState(saveItemState(), DensityBalanceWindow);
    ui->dockChartList->close();
    ui->dockMeasurementCondition->close();
    ui->dockMeasurementData->close();
    emit closeAdjustDensity();
    QMainWindow::closeEvent(event);
}

void CVCAdjustDensity::KeepViewActionInStep(QAction* action, QDockWidget* dock, bool visible)
{
    // A dock lying behind another tab also reports that it is not visible, though it is still
    // open. Being tabbed therefore counts as shown.
    const bool tabbed = !tabifiedDockWidgets(dock).isEmpty();
    // Without the blocker a corrected tick would fire toggled and so call setVisible on the dock:
    // the tick would change the dock instead of following it.
    const QSignalBlocker blocker(action);
    action->setChecked(visible || tabbed);
}

void CVCAdjustDensity::dockChartListVisibilityChanged(bool visible)
{
    KeepViewActionInStep(ui->actionViewChartList, ui->dockChartList, visible);
}

void CVCAdjustDensity::dockMeasureSettingVisibilityChanged(bool visible)
{
    KeepViewActionInStep(ui->actionViewMeasurementCondition, ui->dockMeasurementCondition, visible);
}

void CVCAdjustDensity::dockMeasureDataVisibilityChanged(bool visible)
{
    KeepViewActionInStep(ui->actionViewMeasurementData, ui->dockMeasurementData, visible);
}
