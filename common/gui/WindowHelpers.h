// Small helpers that several windows share: the application's basic font,
// the version labels of the start-up screen and the About dialog, centring a
// window over another, fitting tree columns and sharing a window's width
// among its docks.
#pragma once

#include <QFont>
#include <QList>
#include <QLocale>
#include <QPointer>
#include <QRect>
#include <QString>

#include <functional>

class QDialog;
class QDockWidget;
class QMainWindow;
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

// Hides those of `boxes` that are shown (boxes that tell what the program is
// busy with, such as "Connecting to VR-8...") for as long as it lives, so
// that a question asked meanwhile lies open; they are shown again when it
// ends.
class CProgressBoxesAside
{
public:
    explicit CProgressBoxesAside(const QList<QWidget*>& boxes);
    ~CProgressBoxesAside();
    CProgressBoxesAside(const CProgressBoxesAside&) = delete;
    CProgressBoxesAside& operator=(const CProgressBoxesAside&) = delete;

private:
    QList<QPointer<QWidget>> m_hidden;
};

// Centres w's frame on parent's frame, kept on the available desktop.
void MoveToCenter(const QWidget* parent, QWidget* w);
// The text of a message box with a zero-width space after every `run`
// characters of a run without blanks (a long file name or path), so that
// the box wraps it and fits the screen; shorter runs stay as they are.
QString BreakLongRuns(const QString& text, int run = 48);

// For a top-level window just shown, new or restored to a stored place:
// once the desktop has framed it, a window whose frame (title bar, borders
// and all) does not lie whole on the available desktop of its screen is made
// smaller, down to its least size, and moved onto the desktop, so that no
// part of it lies off the screen.  A window whose least size is larger than
// the desktop keeps its title bar and left edge on it.  A maximized, full
// screen or minimised window is left as it is, and fitted so when it leaves
// maximised or full screen for its normal size (which may be one left on a
// larger screen).
void FitFrameToScreen(QWidget* w);
// The same check made at once; true when the window was changed.
bool FitFrameToScreenNow(QWidget* w);
// For a dialog whose contents may need more room than a small screen has
// (down to 800 x 600): everything above its last row (the row of its OK and
// Cancel) goes into a scroll area, and whenever the dialog is shown, its
// least size is bounded by the room its screen has and its frame is fitted
// to the screen, so that the last row always shows.  On a screen with room
// for the contents the dialog keeps its least size.  To be called once the
// dialog's form is built, with a QBoxLayout or QGridLayout at its top.
void FitDialogToScreen(QDialog* dialog);
// Makes `desktop` the room that windows are fitted into, in place of the
// available desktop of their screen; an invalid rectangle goes back to the
// screen's.  For tests whose virtual screen is not the desktop they lay the
// windows out for.
void SetFittingDesktop(const QRect& desktop);

// Fits every column of a tree to its contents (and a tree set up with
// KeepSecondColumnInView to its view).
void ResizeColumnToContents(QTreeWidget* tree);
// The width the first `columns` columns of a tree (every column when
// negative) need for their contents and header texts.
int ColumnsWidth(const QTreeWidget* tree, int columns = -1);
// The width a tree lacks to show its first `columns` columns (every column
// when negative) whole without scrolling sideways; 0 when they show whole.
int MissingColumnsWidth(const QTreeWidget* tree, int columns = -1);
// For a list of names and dates: when the view is too narrow for both
// columns, the first gives way (its names are cut at the right) so that the
// second shows whole; as the view widens the names take their width again.
// Kept up whenever the columns are fitted and the view changes width.  A
// text cut at the right shows whole in the tool tip of its cell.
void KeepSecondColumnInView(QTreeWidget* tree);
// For a list in a dock whose rows changed while its window is shown: when
// the first `columns` columns of `tree` lack room to show whole (with room
// for the vertical scroll bar the rows may need), `dock` widens by what they
// lack, as far as the central widget can spare and `other` (a dock on the
// other side, or null) keeps the width `otherLeast` gives, asked for only
// then.  The dock never narrows, and one floating, hidden or docked above or
// below is left as it is.
void WidenDockForColumns(QMainWindow* window, QDockWidget* dock, QTreeWidget* tree, int columns,
                         QDockWidget* other, const std::function<int()>& otherLeast);

// The least width at which a dock widget shows its title whole beside the
// buttons of its title bar.
int DockTitleWidth(const QDockWidget* dock);
// The first layout of a window that has no stored one: the room beside the
// central widget's least width goes to `left` up to `leftWidth`, as long as
// `right` keeps `rightLeast`, and `right` gets what is left, up to
// `rightWidth`.  `right` may be null (no dock on that side).
void ShareDockRoom(QMainWindow* window, QDockWidget* left, int leftWidth, QDockWidget* right, int rightLeast,
                   int rightWidth);
// For a window just shown with its first layout: `share` runs again at every
// new width the window gets while the desktop frames it and FitFrameToScreen
// fits it, so that the room is shared out at the window's final width.  The
// user's own resizing later leaves the docks as they are.
void ShareDockRoomUntilFitted(QWidget* window, const std::function<void()>& share);
