/*
 * Carries instrument events to the pump's own thread: Post queues a private Qt event there, and
 * event() answers it by calling DeliverNext on the instrument.
 */
#include "CVR8EventPump.h"

#include "CVR8Instrument.h"

#include <QCoreApplication>

QEvent::Type CVR8EventPump::DeliverType()
{
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

CVR8EventPump::CVR8EventPump() = default;

void CVR8EventPump::Post()
{
    QCoreApplication::postEvent(this, new QEvent(DeliverType()));
}

bool CVR8EventPump::event(QEvent* e)
{
    if (e->type() == DeliverType()) {
        CVR8Instrument::Instance().DeliverNext(this);
        return true;
    }
    return QObject::event(e);
}
