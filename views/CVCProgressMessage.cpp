/*
 * Moves a progress bar by elapsed time alone. showEvent resets the bar and arms a single-shot
 * timer; onTimeout adds a step and arms it again, until the bar reaches 95 or a pause ends the
 * chain.
 */
#include "CVCProgressMessage.h"

#include "ui_ProgressMessage.h"

namespace {
constexpr int kStep = 5;
constexpr int kLastStepFrom = 94;  // 95 is the highest value shown
}

CVCProgressMessage::CVCProgressMessage(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint)
    , ui(new Ui_ProgressMessage)
{
    ui->setupUi(this);
    ui->progressBar->setRange(0, 100);
    m_stepTimer.setSingleShot(true);
    connect(&m_stepTimer, &QTimer::timeout, this, &CVCProgressMessage::onTimeout);
}

CVCProgressMessage::~CVCProgressMessage()
{
    delete ui;
}

void CVCProgressMessage::SetMessage(const QString& message)
{
    ui->labelMessage->setText(message);
}

// 60 seconds give 3000 ms a step. A step already pending keeps its old time.
void CVCProgressMessage::SetTime(int seconds)
{
    // Twenty steps of 5 take the given time.
    m_stepTime = seconds * 1000 / 20;
}

void CVCProgressMessage::CalcTime(int seconds)
{
    SetTime(seconds);
}

// Only the flag is set: the pending timeout still fires, finds it and ends the chain, so
// ResumeProgress has to arm the timer anew.
void CVCProgressMessage::WaitProgress()
{
    m_paused = true;
}

void CVCProgressMessage::ResumeProgress()
{
    m_paused = false;
    m_stepTimer.start(m_stepTime);
}

int CVCProgressMessage::GetValue() const
{
    return ui->progressBar->value();
}

void CVCProgressMessage::onTimeout()
{
    if (ui->progressBar->value() > kLastStepFrom || m_paused) {
        m_stepTimer.stop();  // the chain ends here
        return;
    }
    ui->progressBar->setValue(ui->progressBar->value() + kStep);
    m_stepTimer.start(m_stepTime);
}

void CVCProgressMessage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    ui->progressBar->setValue(0);
    m_paused = false;
    m_stepTimer.start(m_stepTime);
}

// Hiding pauses the bar but keeps its value; the next showEvent sets it to zero.
void CVCProgressMessage::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_paused = true;
}
