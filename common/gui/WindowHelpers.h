// Small helpers that several windows share: the application's basic font,
// the version labels of the start-up screen and the About dialog, centring a
// window over another and fitting tree columns.
#pragma once

#include <QFont>
#include <QLocale>
#include <QString>

class QTreeWidget;
class QWidget;

// Family of the basic font: the system font's Japanese name for the languages
// whose interface was laid out with it, its Latin name otherwise.
QString GetBasicFontFamily(QLocale::Language language);
// The basic font for the system locale, 12 pt; a family the platform lacks
// falls back to Noto Sans CJK JP.
QFont GetBasicFont();

// Arial (Liberation Sans where Arial is missing) at a pixel size: the font of
// small labels laid out for it.
QFont GetLabelFont(int pixelSize);

// The version text shown on the start-up screen and in the About dialog.
QString GetVersionText();
// Adds the version, legal-warning and copyright labels onto parent, in
// Arial (Liberation Sans where Arial is missing).
void CreateVersionInfo(QWidget* parent);

// Centres w's frame on parent's frame, kept on the available desktop.
void MoveToCenter(const QWidget* parent, QWidget* w);

// For a top-level window just shown: once the desktop has framed it, a window
// whose own size fits the available desktop but whose frame (title bar,
// borders) does not is made smaller by the frame and moved onto the desktop,
// so that no part of it lies off the screen.  A window larger than the
// desktop, a maximized one and one without a frame keep their size.
void FitFrameToScreen(QWidget* w);
// The same check made at once; true when the window was changed.
bool FitFrameToScreenNow(QWidget* w);

void ResizeColumnToContents(QTreeWidget* tree);
