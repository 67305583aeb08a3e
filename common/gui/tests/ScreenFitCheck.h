// Whether a dialog lies whole on the screen it opens on, with the buttons
// that close it in view.
#pragma once

#include <QGuiApplication>
#include <QList>
#include <QScreen>
#include <QString>
#include <QWidget>

namespace ScreenFitCheck {

// Empty when the dialog's frame lies on its screen's available desktop and
// every one of `buttons` is shown inside the dialog; otherwise what is off.
inline QString Problem(const QWidget* dialog, const QList<const QWidget*>& buttons)
{
    const QScreen* screen = dialog->screen();
    if (!screen)
        return QStringLiteral("no screen");
    const QRect desktop = screen->availableGeometry();
    const QRect frame = dialog->frameGeometry();
    if (!desktop.contains(frame))
        return QStringLiteral("frame %1x%2 at %3,%4 on a desktop of %5x%6")
            .arg(frame.width()).arg(frame.height()).arg(frame.x()).arg(frame.y())
            .arg(desktop.width()).arg(desktop.height());
    for (const QWidget* button : buttons) {
        if (!button || !button->isVisible())
            return QStringLiteral("a button is not shown");
        const QRect place(button->mapTo(dialog, QPoint()), button->size());
        if (!dialog->rect().contains(place))
            return QStringLiteral("%1 lies outside the dialog").arg(button->objectName());
    }
    return QString();
}

} // namespace ScreenFitCheck
