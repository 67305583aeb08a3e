#include "CVCDialog.h"

#include <QKeyEvent>

CVCDialog::CVCDialog(QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
}

void CVCDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Swallowed: typing Return in a field must not close the dialog.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
