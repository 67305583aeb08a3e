#pragma once

#include <QTimer>
#include <QWidget>

class Ui_ProgressMessage;

// Stay-on-top box with a message and a bar that creeps forward while the
// instrument works.  It does not know the real progress: it steps by 5 on a
// timer and stops at 95 until it is hidden.
class CVCProgressMessage : public QWidget
{
    Q_OBJECT

public:
    explicit CVCProgressMessage(QWidget* parent);
    ~CVCProgressMessage() override;

    void SetMessage(const QString& message);
    void SetTime(int seconds);
    void CalcTime(int seconds);
    void WaitProgress();
    void ResumeProgress();

    int GetStepTime() const { return m_stepTime; }
    bool IsPaused() const { return m_paused; }
    int GetValue() const;
    bool IsStepPending() const { return m_stepTimer.isActive(); }

public slots:
    void onTimeout();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    Ui_ProgressMessage* ui;
    int m_stepTime = 3000;
    bool m_paused = false;
    // One single-shot timer: arming it again while a step is pending restarts
    // that step, so a pause followed by a resume never runs two chains.
    QTimer m_stepTimer;
};
