#pragma once

// Opening the density-balance window from the main window in the tests.

#include <QAction>
#include <QDialog>
#include <QListWidget>
#include <QMenu>
#include <QWidget>

#include <functional>

#include "CVCSelectAdjustDensity.h"

// Answers the choice "Select Printer, Adjustment item, and Instrument" with a
// template row and an instrument number; any other dialog is rejected.
inline std::function<void(QDialog*)> ChooseDensityWindow(int templateRow, int instrumentNo)
{
    return [=](QDialog* dialog) {
        auto* choice = qobject_cast<CVCSelectAdjustDensity*>(dialog);
        if (!choice) {
            dialog->reject();
            return;
        }
        choice->findChild<QListWidget*>(QStringLiteral("listTemplate"))->setCurrentRow(templateRow);
        auto* instruments = choice->findChild<QListWidget*>(QStringLiteral("listInstrument"));
        for (int i = 0; i < instruments->count(); ++i) {
            if (instruments->item(i)->data(Qt::UserRole).toInt() == instrumentNo) {
                instruments->setCurrentRow(i);
            }
        }
        dialog->accept();
    };
}

// The entry `text` of the density window's measurement menu (the one that
// opens with "Edit Name"); null when there is none.
inline QAction* DensityMeasureMenuAction(const QWidget* window, const QString& text)
{
    for (QMenu* menu : window->findChildren<QMenu*>()) {
        const QList<QAction*> actions = menu->actions();
        if (actions.isEmpty() || actions.first()->text() != QStringLiteral("Edit Name")) {
            continue;
        }
        for (QAction* action : actions) {
            if (action->text() == text) {
                return action;
            }
        }
    }
    return nullptr;
}
