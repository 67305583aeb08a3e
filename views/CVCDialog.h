#pragma once

#include <QDialog>

class QKeyEvent;

// Base of every dialog of the program: adds the title, system-menu and
// close-button hints to the flags a dialog asks for, and keeps Return and
// Enter from pressing a default button.
class CVCDialog : public QDialog
{
    Q_OBJECT

public:
    CVCDialog(QWidget* parent, Qt::WindowFlags flags);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
