#pragma once

// Answers the modal boxes and dialogs a test drives the window into: every
// few milliseconds it records the text of a visible message box and presses
// its first (or the wanted) button, and hands other modal dialogs to a
// callback that closes them.

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTimer>

#include <functional>

class ModalWatcher : public QObject
{
public:
    explicit ModalWatcher(QObject* parent = nullptr) : QObject(parent)
    {
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, &ModalWatcher::Poll);
        m_timer.start();
    }

    // Texts of the message boxes seen, in order.
    QStringList boxes;
    // Titles (window titles) of the other dialogs seen.
    QStringList dialogs;
    // The button pressed in message boxes; NoButton presses the default or first.
    QMessageBox::StandardButton answer = QMessageBox::NoButton;
    // Runs for each other modal dialog; it must close it.  Default: reject.
    std::function<void(QDialog*)> onDialog;
    // Runs for each message box while it is still open, before its button is pressed.
    std::function<void(QMessageBox*)> beforeAnswer;

private:
    void Poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (widget->isVisible() && widget->isModal() && qobject_cast<QDialog*>(widget))
                    modal = widget;
            }
        }
        if (!modal || modal == m_handled)
            return;
        if (auto* found = qobject_cast<QMessageBox*>(modal)) {
            m_handled = found;
            // Without the breaks that let a long file name wrap.
            boxes << found->text().remove(QChar(0x200B));
            QPointer<QMessageBox> box(found);
            if (beforeAnswer)
                beforeAnswer(box);
            if (!box)
                return;
            QAbstractButton* button = answer != QMessageBox::NoButton ? box->button(answer) : nullptr;
            if (!button)
                button = box->defaultButton() ? static_cast<QAbstractButton*>(box->defaultButton())
                                              : (box->buttons().isEmpty() ? nullptr : box->buttons().first());
            if (button)
                button->click();
            else
                box->done(0);
            return;
        }
        if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            m_handled = dialog;
            dialogs << dialog->windowTitle();
            if (onDialog)
                onDialog(dialog);
            else
                dialog->reject();
        }
    }

    QTimer m_timer;
    QPointer<QWidget> m_handled;
};

// Chooses path in a save or open dialog and accepts it.  The dialog lists its
// folder in the background and, once listed, selects the proposal it opened
// with again, which on a busy machine could replace a name chosen before:
// the name is chosen once the listing is done and checked before accepting.
inline void AcceptFileDialog(QFileDialog* files, const QString& path)
{
    const QString wanted = QFileInfo(path).absoluteFilePath();
    QElapsedTimer clock;
    clock.start();
    do {
        files->selectFile(wanted);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        const QStringList chosen = files->selectedFiles();
        if (chosen.size() == 1 && QFileInfo(chosen.first()).absoluteFilePath() == wanted && clock.elapsed() > 100) {
            break;
        }
    } while (clock.elapsed() < 3000);
    if (auto* edit = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
        edit->setText(wanted);
    }
    static_cast<QDialog*>(files)->accept();
}

