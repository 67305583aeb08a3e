// Zoom controls of the chart views: a push button with a drop-down menu of
// zoom steps beside a slider.  The menu's checked action marks a zoom chosen
// from the menu; any other zoom change leaves none checked and shows the
// percent on the button.
#pragma once

#include "Vocabulary.h"

#include <QList>

class QAction;
class QMenu;
class QPushButton;
class QSlider;
class QWidget;

QMenu* CreateZoomMenu(EZoomMenu kind, QWidget* parent, QList<QSlider*> sliders);
void CommonZoomTriggered(int fitPercent, QAction* action, QPushButton* button, QSlider* slider);
void CommonZoomValueChanged(int percent, QPushButton* button);
// Moves the slider by `direction` single steps, kept within its range; answers the new value.
int StepZoomSlider(QSlider* slider, int direction);
// The view fitted: the slider at `fitPercent` and the menu's last entry ("Fit in the window") checked.
void ShowFitZoom(int fitPercent, QPushButton* button, QSlider* slider);
