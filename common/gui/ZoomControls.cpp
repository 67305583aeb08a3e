/*
 * Keeps a zoom menu, its button and a slider in step. The slider holds the current percentage and
 * each menu action carries its own as data, where 0 stands for fitting and is replaced by a
 * percentage the caller worked out. Changing the slider may clear the menu's check marks, so the
 * functions here set the value first and check the action afterwards.
 */
#include "ZoomControls.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QSlider>

#include <algorithm>

namespace {

constexpr int ZoomSingleStep = 1;
constexpr int ZoomPageStep = 10;
constexpr int ZoomStartPercent = 100;

// False for an action without a number as data, which keeps it apart from one whose percentage is
// truly 0.
bool ActionPercent(const QAction* action, int& percent)
{
    if (!action)
        return false;
    bool ok = false;
    percent = action->data().toInt(&ok);
    return ok;
}

} // namespace

QMenu* CreateZoomMenu(EZoomMenu kind, QWidget* parent, QList<QSlider*> sliders)
{
    auto* menu = new QMenu(parent);
    int first = -1;
    int largest = 0;
    for (const tZoomMenu& row : GetZoomMenu(kind)) {
        if (row.Name.isEmpty())
            continue;
        QAction* action = menu->addAction(row.Name);
        action->setCheckable(true);
        action->setData(row.Percent);
        if (first < 0)
            first = row.Percent;
        largest = std::max(largest, row.Percent);
    }
    for (QSlider* slider : sliders) {
        if (!slider)
            continue;
        // The range goes in before the value, because a slider clamps to its current range: with
        // Qt's default of 0 to 99, a value of 100 would end as 99. The minimum is the first named
        // row's percentage, so that row must hold the smallest one wanted.
        slider->setMinimum(std::max(first, 0));
        slider->setMaximum(largest);
        slider->setSingleStep(ZoomSingleStep);
        slider->setPageStep(ZoomPageStep);
        slider->setValue(ZoomStartPercent);
        slider->setSliderPosition(ZoomStartPercent);
    }
    return menu;
}

void CommonZoomTriggered(int fitPercent, QAction* action, QPushButton* button, QSlider* slider)
{
    int percent = 0;
    if (!ActionPercent(action, percent))
        return;
    // A fit outside the slider's range moves to its nearest end: 12 becomes 25 on a slider from 25
    // to 400.
    if (percent == 0 && slider)
        percent = qBound(slider->minimum(), fitPercent, slider->maximum());
    else if (percent == 0)
        percent = fitPercent;
    // The slider's own slot unchecks every action; the triggered one is checked
    // afterwards so that it stays checked.
    if (slider)
        slider->setValue(percent);
    if (action)
        action->setChecked(true);
    // A slider set to the value it already has emits no change, so the other percentages are
    // unchecked here too; actions without a percentage keep their state.
    if (QMenu* menu = button ? button->menu() : nullptr) {
        for (QAction* other : menu->actions()) {
            int otherPercent = 0;
            if (other != action && ActionPercent(other, otherPercent))
                other->setChecked(false);
        }
    }
}

void CommonZoomValueChanged(int percent, QPushButton* button)
{
    if (!button)
        return;
    if (QMenu* menu = button->menu()) {
        for (QAction* action : menu->actions())
            action->setChecked(false);
    }
    button->setText(QStringLiteral("%1%").arg(percent));
}

// Returns the value after clamping, so at either end of the range a further step changes nothing.
// The slider must not be null.
int StepZoomSlider(QSlider* slider, int direction)
{
    const int value = qBound(slider->minimum(), slider->value() + direction * slider->singleStep(), slider->maximum());
    slider->setValue(value);
    return value;
}

// Expects the fitting entry to be the last action of the menu. The button may be null, the slider
// may not.
void ShowFitZoom(int fitPercent, QPushButton* button, QSlider* slider)
{
    slider->setValue(fitPercent);
    QMenu* menu = button ? button->menu() : nullptr;
    if (menu && !menu->actions().isEmpty())
        menu->actions().last()->setChecked(true);
}
