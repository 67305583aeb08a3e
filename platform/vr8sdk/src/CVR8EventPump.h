#ifndef CVR8EVENTPUMP_H
#define CVR8EVENTPUMP_H

#include <QEvent>
#include <QObject>

// Lives on the thread that registered the event handler; each posted QEvent asks the instrument to
// deliver the next queued instrument event there.
class CVR8EventPump : public QObject
{
    Q_OBJECT
public:
    static QEvent::Type DeliverType();

    CVR8EventPump();
    // Thread-safe: asks for one delivery on the pump's thread.
    void Post();

protected:
    bool event(QEvent* e) override;
};

#endif
