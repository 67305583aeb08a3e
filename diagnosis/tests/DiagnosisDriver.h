#pragma once

// Drives the diagnosis dialogs in tests as a user would: answers message
// boxes (recording their texts), presses Measurement once per strip in a
// tile-measurement dialog, answers file dialogs and hands other modal
// dialogs to a callback.

#include "CVCInstrumentTileMeasurement.h"
#include "ModalWatcher.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <functional>

class DiagnosisDriver : public QObject
{
public:
    DiagnosisDriver()
    {
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, &DiagnosisDriver::Poll);
        m_timer.start();
    }

    QStringList boxes;                          // texts of the message boxes answered
    bool pressStrips = true;                    // press Measurement once per strip
    std::function<void(int strip)> beforeStrip; // runs before each press (lay a strip)
    QString fileAnswer;                         // the file chosen in a file dialog; empty: cancel
    std::function<void(QDialog*)> onDialog;     // other modal dialogs; default: left alone

private:
    void Poll()
    {
        if (m_tiles && !m_tiles->isVisible())
            m_pressed = 0;
        for (int i = m_answered.size() - 1; i >= 0; --i)
            if (!m_answered[i] || !m_answered[i]->isVisible())
                m_answered.removeAt(i);
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (!widget->isVisible())
                continue;
            if (auto* box = qobject_cast<QMessageBox*>(widget)) {
                if (box->buttons().isEmpty() || m_answered.contains(box))
                    continue; // the busy box has no buttons
                m_answered << box;
                boxes << box->text();
                QTimer::singleShot(0, box->buttons().first(), &QAbstractButton::click);
                return;
            }
            if (auto* files = qobject_cast<QFileDialog*>(widget)) {
                if (m_answered.contains(files))
                    continue;
                m_answered << files;
                if (fileAnswer.isEmpty()) {
                    QTimer::singleShot(0, files, &QDialog::reject);
                } else {
                    // Chosen once the dialog has listed its folder (a loaded machine lists it late).
                    const QString answer = fileAnswer;
                    QTimer::singleShot(0, files, [files, answer] { AcceptFileDialog(files, answer); });
                }
                return;
            }
        }
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QDialog*>(widget);
            if (!dialog)
                continue;
            auto* tiles = qobject_cast<CVCInstrumentTileMeasurement*>(dialog);
            if (!tiles)
                tiles = dialog->findChild<CVCInstrumentTileMeasurement*>();
            if (tiles && tiles->isVisible() && tiles->isModal()) {
                DriveTiles(tiles);
                return;
            }
        }
        QWidget* modal = QApplication::activeModalWidget();
        auto* dialog = qobject_cast<QDialog*>(modal);
        if (dialog && onDialog && !m_answered.contains(dialog)
            && !qobject_cast<CVCInstrumentTileMeasurement*>(dialog)) {
            m_answered << dialog;
            QTimer::singleShot(0, dialog, [this, dialog] { onDialog(dialog); });
        }
    }

    void DriveTiles(CVCInstrumentTileMeasurement* tiles)
    {
        if (m_tiles != tiles) {
            m_tiles = tiles;
            m_pressed = 0;
        }
        auto* measure = tiles->findChild<QPushButton*>(QStringLiteral("pushMeasurement"));
        auto* cancel = tiles->findChild<QPushButton*>(QStringLiteral("cancelButton"));
        if (!pressStrips || !measure->isEnabled() || !cancel->isEnabled() || tiles->CurrentStrip() == m_pressed)
            return;
        m_pressed = tiles->CurrentStrip();
        const int strip = m_pressed;
        QTimer::singleShot(0, measure, [this, strip, measure] {
            if (beforeStrip)
                beforeStrip(strip);
            measure->click();
        });
    }

    QTimer m_timer;
    QList<QPointer<QWidget>> m_answered;
    QPointer<CVCInstrumentTileMeasurement> m_tiles;
    int m_pressed = 0;
};
