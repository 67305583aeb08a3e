// The tile-measurement dialog of the instrument diagnosis.
#include "CVCInstrumentTileMeasurement.h"

#include "CModel.h"
#include "VR8SDK.h"
#include "Vocabulary.h"
#include "ui_InstrumentTileMeasurementDialog.h"

#include <QDialogButtonBox>
#include <QEventLoop>
#include <QPixmap>
#include <QTimer>

#include <algorithm>
#include <cstring>

// Q_INIT_RESOURCE must be used outside any namespace.
static void InitDiagnosisResourceFile()
{
    Q_INIT_RESOURCE(diagnosis);
}

namespace {

// These are the two instrument states the wait reacts to; with another value it simply reads
// again.
constexpr quint32 StateStandby = 1;
constexpr quint32 StateCoverOpen = 101;

} // namespace

CVCInstrumentTileMeasurement::CVCInstrumentTileMeasurement(CModel* model, QWidget* parent)
    : CVCDialog(parent, Qt::WindowFlags()), m_ui(new Ui_InstrumentTileMeasurementDialog), m_model(model),
      m_busyBox(this)
{
    // Comes before setupUi so that resources are registered before the form or ShowStrip loads a
    // picture from a ":/" path.
    InitDiagnosisResourceFile();
    m_ui->setupUi(this);
    SetComponents();
}

CVCInstrumentTileMeasurement::~CVCInstrumentTileMeasurement()
{
    delete m_ui;
}

void CVCInstrumentTileMeasurement::GetMeasurementData(tInstrumentMeasurementResult** out)
{
    *out = m_results;
}

void CVCInstrumentTileMeasurement::SetComponents()
{
    connect(m_ui->pushBack, &QPushButton::clicked, this, &CVCInstrumentTileMeasurement::pushBackClicked);
    connect(m_ui->pushMeasurement, &QPushButton::clicked, this,
            &CVCInstrumentTileMeasurement::pushMeasurementClicked);
    // Setting NoButton explicitly keeps Qt from adding an OK button, so the box stays up until
    // waitTimeout hides it.
    m_busyBox.setStandardButtons(QMessageBox::NoButton);
    m_busyBox.setText(tr("Now measuring..."));
    m_busyBox.setWindowModality(Qt::ApplicationModal);
    m_busyBox.setWindowFlags(m_busyBox.windowFlags() | Qt::Tool | Qt::WindowStaysOnTopHint);
    SetComponentsDialogButton();
}

void CVCInstrumentTileMeasurement::SetComponentsDialogButton()
{
    // The box arranges the buttons by role. Its own accepted and rejected signals are not
    // connected here; Measurement and Back work through the clicked connections made in
    // SetComponents.
    auto* box = new QDialogButtonBox();
    box->addButton(m_ui->pushMeasurement, QDialogButtonBox::AcceptRole);
    box->addButton(m_ui->cancelButton, QDialogButtonBox::RejectRole);
    box->addButton(m_ui->pushBack, QDialogButtonBox::DestructiveRole);
    m_ui->hLayoutFooter->addWidget(box);
}

// Each opening starts again at strip 1, but m_results keeps the values of the previous run until a
// strip is measured successfully. The return value is 1 once strip 2 has been measured.
int CVCInstrumentTileMeasurement::exec()
{
    SetTile1Value();
    m_busyBox.hide();
    return QDialog::exec();
}

void CVCInstrumentTileMeasurement::ShowStrip(int strip)
{
    m_ui->labelMessage->setText((strip == 1 ? tr("Please open cover of VR-8 and set Tile Strip No.1.")
                                             : tr("Please open cover of VR-8 and set Tile Strip No.2."))
                                + QLatin1Char('\n') + tr("After setting, please close the cover."));
    m_ui->labelImage->setPixmap(QPixmap(strip == 1 ? QStringLiteral(":/CMervik/Resource/tile1.png")
                                                   : QStringLiteral(":/CMervik/Resource/tile2.png")));
    // Set together with the text and picture, because waitTimeout uses it to choose the strip; the
    // user must be shown the strip that will be measured.
    m_strip = strip;
}

void CVCInstrumentTileMeasurement::SetTile1Value()
{
    m_ui->pushBack->setVisible(false);
    // Undoes the disabling that a press for strip 2 applies, so Back works when it is shown again.
    m_ui->pushBack->setEnabled(true);
    m_ui->pushMeasurement->setEnabled(true);
    m_ui->cancelButton->setEnabled(true);
    ShowStrip(1);
    m_ui->pushMeasurement->setFocus(Qt::OtherFocusReason);
}

void CVCInstrumentTileMeasurement::pushBackClicked()
{
    SetTile1Value();
}

void CVCInstrumentTileMeasurement::pushMeasurementClicked()
{
    // The standby wait runs an event loop, during which this slot could be entered a second time;
    // the flag keeps two waits from overlapping.
    if (m_waiting)
        return;
    if (!m_model->GetVR8ConnectStatus() && FuncFailed(m_model->ConnectVR8(true)))
        return; // the model has shown its message
    if (CheckCoverOpenAndStandby())
        return;
    if (!isVisible())
        return; // closed while waiting
    m_ui->pushMeasurement->setEnabled(false);
    m_ui->cancelButton->setEnabled(false);
    if (m_strip == 2)
        m_ui->pushBack->setEnabled(false);
    // Measuring runs on the GUI thread and blocks it. The 500 ms delay lets the event loop paint
    // the busy box first. The timer deletes itself after firing, so repeated presses do not pile
    // up timers under the dialog.
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, &CVCInstrumentTileMeasurement::waitTimeout);
    connect(timer, &QTimer::timeout, timer, &QObject::deleteLater);
    timer->start(500);
    m_busyBox.show();
}

bool CVCInstrumentTileMeasurement::CheckCoverOpenAndStandby()
{
    // Reads the instrument state about every 200 ms through the event loop
    // until it reads standby; Measurement is held back meanwhile.
    m_waiting = true;
    m_ui->pushMeasurement->setEnabled(false);
    tVR8_Status status;
    std::memset(&status, 0, sizeof status);
    bool warned = false;
    // Starts as true so that an error, a closed window or an expired wait ends the press; reading
    // standby is the one exit that can clear it.
    bool endPress = true;
    for (int read = 0; read < StandbyPollLimit; ++read) {
        const FuncRetCode result = m_model->GetVR8Status(&status);
        if (FuncFailed(result)) {
            m_model->CheckError(result, 4);
            break;
        }
        if (status.State == StateStandby) {
            // After a cover warning the press ends even though the instrument is now ready, and
            // the user has to press Measurement again. Without a warning this becomes false and
            // the measurement goes on.
            endPress = warned;
            break;
        }
        if (status.State == StateCoverOpen) {
            // The loop stands still until the user answers. If the cover is still open at the next
            // read, the warning appears again.
            QMessageBox::warning(this, QString(), tr("Cover is opened."), QMessageBox::Ok);
            warned = true;
        }
        if (!isVisible())
            break; // Cancel or the window closed
        // A local event loop pauses without freezing the window, so Cancel still works; this is
        // why visibility is checked on both sides of the pause.
        QEventLoop pause;
        QTimer::singleShot(StandbyPollMs, &pause, &QEventLoop::quit);
        pause.exec();
        if (!isVisible())
            break;
        // On the last pass, read is 149, so the timeout is reported once, after the final pause,
        // and endPress is still true.
        if (read + 1 == StandbyPollLimit)
            m_model->CheckError(ErrorTileMeasurement, 39);
    }
    // Measurement is released on every way out of the loop; if the press goes on, the caller
    // disables it again.
    m_ui->pushMeasurement->setEnabled(true);
    m_waiting = false;
    return endPress;
}

void CVCInstrumentTileMeasurement::waitTimeout()
{
    if (!isVisible()) { // closed meanwhile: nothing is measured
        m_busyBox.hide();
        return;
    }
    const FuncRetCode result = m_strip == 1 ? tileMeasurement() : tileMeasurementNext();
    m_ui->pushMeasurement->setEnabled(true);
    m_ui->cancelButton->setEnabled(true);
    m_ui->pushMeasurement->setFocus(Qt::OtherFocusReason);
    // Hidden before an error is reported, because this box stays on top and could cover the
    // message.
    m_busyBox.hide();
    if (FuncFailed(result))
        m_model->CheckError(result, 39);
}

FuncRetCode CVCInstrumentTileMeasurement::tileMeasurement()
{
    // The window moves on to strip 2 after a success; a failure leaves strip 1 selected, so the
    // next press repeats it.
    const FuncRetCode result = MeasureStrip(1, true);
    if (FuncSucceeded(result)) {
        m_ui->pushBack->setVisible(true);
        ShowStrip(2);
    }
    return result;
}

FuncRetCode CVCInstrumentTileMeasurement::tileMeasurementNext()
{
    const FuncRetCode result = MeasureStrip(2, true);
    // Closes the dialog with result 1, which exec returns to its caller.
    if (FuncSucceeded(result))
        done(1);
    return result;
}

FuncRetCode CVCInstrumentTileMeasurement::GetMeasureData(bool measure)
{
    return MeasureStrip(1, measure);
}

FuncRetCode CVCInstrumentTileMeasurement::GetMeasureDataNext(bool measure)
{
    return MeasureStrip(2, measure);
}

FuncRetCode CVCInstrumentTileMeasurement::MeasureStrip(int strip, bool measure)
{
    // Strip 1 starts at index 0 and strip 2 at 7, so the strips fill results 0 to 6 and 7 to 13.
    const int first = (strip - 1) * TilesPerStrip;
    if (!measure) {
        for (int k = first; k < first + TilesPerStrip; ++k) {
            m_results[k].Tile = k;
            // The test values depend on tile and component: tile 8 gets 8.1, 9.1 and 10.1 as its
            // first three.
            for (int c = 0; c < DIAGNOSE_LAB_COUNT; ++c)
                m_results[k].MeasuredLab[c] = float(k) + float(c) + 0.1f;
            for (int j = 0; j < DIAGNOSE_SPECTRUM_COUNT; ++j)
                m_results[k].MeasuredSpectrum[j] = float(j) + 0.1f;
        }
        return 0;
    }
    // The rows of m_raw lie next to each other, so the address of the first row gives access to
    // the whole strip, 7 × 152 = 1064 floats.
    if (JIG_TileMeasurement(m_raw[first], TilesPerStrip) != 0)
        return ErrorTileMeasurement;
    // Converted into a copy first: a strip that fails in any tile leaves the
    // results as they were, so no zero or stale tile reaches a judgement.
    tInstrumentMeasurementResult converted[TilesPerStrip];
    for (int p = 0; p < TilesPerStrip; ++p) {
        const int k = first + p;
        tInstrumentMeasurementResult& result = converted[p];
        // Starting from the existing result keeps the fields that are not set here.
        result = m_results[k];
        result.Tile = k;
        // Condition, illuminant and observer are fixed rather than taken from user settings. The
        // spectrum below uses M1 too, which is also the condition GetInstrumentInfo writes into
        // the history record.
        FuncRetCode code = m_model->CalculateColorFromPreRadTileMeasurement(
            result.MeasuredLab, m_raw[k], MeasureConditionM1, ColorIlluminantD50, ColorView2Degree);
        if (FuncFailed(code))
            return code;
        code = m_model->CalculateMeasureSpectrumDataTileMeasurement(result.MeasuredSpectrum, m_raw[k],
                                                                    MeasureConditionM1);
        if (FuncFailed(code))
            return code;
    }
    std::copy(converted, converted + TilesPerStrip, m_results + first);
    return 0;
}

void CVCInstrumentTileMeasurement::SetBackEnabeld(bool enabled)
{
    m_ui->pushBack->setEnabled(enabled);
}

void CVCInstrumentTileMeasurement::SetMeasurementEnabeld(bool enabled)
{
    m_ui->pushMeasurement->setEnabled(enabled);
}

void CVCInstrumentTileMeasurement::SetCancelEnabeld(bool enabled)
{
    m_ui->cancelButton->setEnabled(enabled);
}
