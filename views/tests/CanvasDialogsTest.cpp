// Dialog base, the small dialogs, the progress box and the add-point dialog.
#include "CVCAddMeasurePoint.h"
#include "CVCDialog.h"
#include "CVCInputChartLayout.h"
#include "CVCPeriodicCalibrationDialog.h"
#include "CVCProgressMessage.h"
#include "CVCSelectCgatsFormat.h"
#include "CVCVersion.h"
#include "CModel.h"
#include "common/Paths.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QPointer>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>

// Qt Test runs the private slots in the order of their declaration. A slot ending in _data is not
// a test itself: it supplies the rows for the slot of the same name, which then runs once for each
// row and reads them with QFETCH.
class CanvasDialogsTest : public QObject
{
    Q_OBJECT

private slots:
    void dialogAddsDecorationHints();
    void returnAndEnterAreSwallowed_data();
    void returnAndEnterAreSwallowed();
    void escapeStillRejects();

    void chartLayoutOpens_data();
    void chartLayoutOpens();
    void chartLayoutCountsPullEachOther_data();
    void chartLayoutCountsPullEachOther();

    void patchOrderDefaultsToVisual();
    void aboutShowsVersionOnThePicture();

    void progressStepsByFiveUpToNinetyFive();
    void progressRestartsAtZeroWhenShownAgain();
    void progressPauseEndsChainAndResumeContinues();
    void progressTimerRunsToNinetyFive();
    void progressStepTime_data();
    void progressStepTime();

    void reminderHeldBack_data();
    void reminderHeldBack();
    void reminderNextDate_data();
    void reminderNextDate();
    void reminderForm();
    void reminderNotShownBeforeItsDate();
    void reminderOkStoresChosenDays();
    void reminderCancelStoresNothing();
    void reminderReadsAndWritesTheSetting();

    void addPointOpens_data();
    void addPointOpens();
    void addPointLimitsProductTo15000();
    void addPointOkFollowsCounts();
};

namespace {

// A dialog with a text field, a spin box and an OK/Cancel box whose OK is the
// default button: exactly what Return would press in a plain QDialog.
template <typename Dialog>
struct FieldDialog {
    Dialog dialog;
    QLineEdit* edit;
    QSpinBox* spin;
    QDialogButtonBox* box;

    // The arguments go straight to the dialog's constructor, so one fixture serves both a plain
    // QDialog, built without arguments, and a CVCDialog, which needs a parent and window flags.
    template <typename... Args>
    explicit FieldDialog(Args&&... args)
        : dialog(std::forward<Args>(args)...)
    {
        auto* layout = new QVBoxLayout(&dialog);
        edit = new QLineEdit(&dialog);
        spin = new QSpinBox(&dialog);
        box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
        layout->addWidget(edit);
        layout->addWidget(spin);
        layout->addWidget(box);
        // Set explicitly, so that Return has a definite button to press in the plain dialog.
        box->button(QDialogButtonBox::Ok)->setDefault(true);
        // A button box only emits signals; without these two connections neither OK nor Cancel
        // would close the dialog.
        QObject::connect(box, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        QObject::connect(box, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    }
};

// Finds a spin box by its object name in the form, which is how these tests reach private widgets.
// Renaming a widget in the form makes findChild return null.
QSpinBox* Spin(QWidget* dialog, const char* name)
{
    return dialog->findChild<QSpinBox*>(QString::fromLatin1(name));
}

}  // namespace

// Passes no flags, then only the stay-on-top flag, and expects the title, system menu and close
// button hints to have been added without losing the flag that was given.
void CanvasDialogsTest::dialogAddsDecorationHints()
{
    CVCDialog plain(nullptr, Qt::WindowFlags());
    for (Qt::WindowType hint : {Qt::WindowTitleHint, Qt::WindowSystemMenuHint, Qt::WindowCloseButtonHint})
        QVERIFY(plain.windowFlags().testFlag(hint));

    CVCDialog onTop(nullptr, Qt::WindowStaysOnTopHint);
    QVERIFY(onTop.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(onTop.windowFlags().testFlag(Qt::WindowCloseButtonHint));

    QRect rect(0, 0, 1000, 1000);
    CVCAddMeasurePoint add(nullptr, nullptr, rect);
    // The add-point dialog can also be minimized and maximized, which the test does not ask of the
    // plain base dialog.
    QVERIFY(add.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(add.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(add.windowFlags().testFlag(Qt::WindowTitleHint));
}

// Return is the main key and Enter the one on the keypad; Qt gives them different codes, so both
// need a row. The spin box is tried as well because it handles keys itself before the dialog sees
// them.
void CanvasDialogsTest::returnAndEnterAreSwallowed_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("inSpinBox");
    QTest::newRow("Return in text field") << int(Qt::Key_Return) << false;
    QTest::newRow("Enter in text field") << int(Qt::Key_Enter) << false;
    QTest::newRow("Return in spin box") << int(Qt::Key_Return) << true;
    QTest::newRow("Enter in spin box") << int(Qt::Key_Enter) << true;
}

void CanvasDialogsTest::returnAndEnterAreSwallowed()
{
    QFETCH(int, key);
    QFETCH(bool, inSpinBox);

    // The same key closes a plain QDialog: the fixture really has a default button.
    FieldDialog<QDialog> plain;
    plain.dialog.show();
    // The window has to be on screen before a child can reliably take the focus and the key.
    QVERIFY(QTest::qWaitForWindowExposed(&plain.dialog));
    QWidget* plainTarget = inSpinBox ? static_cast<QWidget*>(plain.spin) : plain.edit;
    plainTarget->setFocus();
    QTest::keyClick(plainTarget, Qt::Key(key));
    QCOMPARE(plain.dialog.result(), int(QDialog::Accepted));

    FieldDialog<CVCDialog> ours(nullptr, Qt::WindowFlags());
    // Both signals are watched: accepted alone would miss a dialog that the key closed by
    // rejecting it.
    QSignalSpy accepted(&ours.dialog, &QDialog::accepted);
    QSignalSpy finished(&ours.dialog, &QDialog::finished);
    ours.dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ours.dialog));
    QWidget* target = inSpinBox ? static_cast<QWidget*>(ours.spin) : ours.edit;
    target->setFocus();
    QTest::keyClick(target, Qt::Key(key));
    QCOMPARE(accepted.count(), 0);
    QCOMPARE(finished.count(), 0);
    QVERIFY(ours.dialog.isVisible());
}

// Counterpart to the swallowed keys: the key handling of CVCDialog must still let Escape through
// to QDialog, which rejects and hides the dialog.
void CanvasDialogsTest::escapeStillRejects()
{
    FieldDialog<CVCDialog> ours(nullptr, Qt::WindowFlags());
    QSignalSpy rejected(&ours.dialog, &QDialog::rejected);
    ours.dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ours.dialog));
    ours.edit->setFocus();
    QTest::keyClick(ours.edit, Qt::Key_Escape);
    QCOMPARE(rejected.count(), 1);
    QVERIFY(!ours.dialog.isVisible());
    QCOMPARE(ours.dialog.result(), int(QDialog::Rejected));
}

// For 1617 patches the root is 40.2, so 41 rows, and 1617 / 41 rounds up to 40 columns. The
// minimums come from the opposite limits: 1617 / 60 gives 27 rows and 1617 / 250 gives 7 columns.
// The label shows the places in the layout, 41 * 40 = 1640, before the patches.
void CanvasDialogsTest::chartLayoutOpens_data()
{
    QTest::addColumn<int>("patches");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("minRows");
    QTest::addColumn<int>("minColumns");
    QTest::addColumn<QString>("label");
    QTest::newRow("1617") << 1617 << 41 << 40 << 27 << 7 << "1640 / 1617";
    QTest::newRow("3600 square") << 3600 << 60 << 60 << 60 << 15 << "3600 / 3600";
    // The root would give 71 rows, but 60 columns hold 5000 patches only from 84 rows on, so the
    // minimum decides.
    QTest::newRow("5000 row minimum") << 5000 << 84 << 60 << 84 << 20 << "5040 / 5000";
    // 250 * 60 is exactly 15000, so minimum and maximum meet in both boxes and nothing is left to
    // choose.
    QTest::newRow("15000 only 250x60") << 15000 << 250 << 60 << 250 << 60 << "15000 / 15000";
    QTest::newRow("one patch") << 1 << 1 << 1 << 1 << 1 << "1 / 1";
    // The layout keeps one place although there is no patch to fill it, hence 1 / 0.
    QTest::newRow("no patches keeps one row and column") << 0 << 1 << 1 << 1 << 1 << "1 / 0";
}

void CanvasDialogsTest::chartLayoutOpens()
{
    QFETCH(int, patches);
    QFETCH(int, rows);
    QFETCH(int, columns);
    QFETCH(int, minRows);
    QFETCH(int, minColumns);
    QFETCH(QString, label);

    CVCInputChartLayout dialog(nullptr, patches);
    QCOMPARE(dialog.GetRowNumber(), rows);
    QCOMPARE(dialog.GetColumnNumber(), columns);
    QCOMPARE(Spin(&dialog, "spinRow")->minimum(), minRows);
    QCOMPARE(Spin(&dialog, "spinRow")->maximum(), 250);
    QCOMPARE(Spin(&dialog, "spinColumn")->minimum(), minColumns);
    QCOMPARE(Spin(&dialog, "spinColumn")->maximum(), 60);
    QCOMPARE(dialog.findChild<QLabel*>("labelPatchCountValue")->text(), label);
    QCOMPARE(dialog.windowTitle(), QString("Chart Layout"));
}

// A dialog for 10 patches opens with 4 rows and 3 columns, one for 1617 with 41 and 40, so each
// value set here is a real change and fires the slots.
void CanvasDialogsTest::chartLayoutCountsPullEachOther_data()
{
    QTest::addColumn<int>("patches");
    QTest::addColumn<bool>("changeRows");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QString>("label");
    QTest::newRow("6 rows of 10 settle at 5 x 2") << 10 << true << 6 << 5 << 2 << "10 / 10";
    QTest::newRow("1 row of 10") << 10 << true << 1 << 1 << 10 << "10 / 10";
    // 10 / 4 rounds up to 3 rows, and 10 / 3 rounds up to 4 columns again, so the entry stands and
    // two places stay empty.
    QTest::newRow("4 columns of 10") << 10 << false << 4 << 3 << 4 << "12 / 10";
    QTest::newRow("60 columns of 1617") << 1617 << false << 60 << 27 << 60 << "1620 / 1617";
    // 250 rows need 7 columns, and 7 columns need only 231 rows. Since 231 * 7 is exactly 1617, no
    // place is left over.
    QTest::newRow("250 rows of 1617") << 1617 << true << 250 << 231 << 7 << "1617 / 1617";
}

void CanvasDialogsTest::chartLayoutCountsPullEachOther()
{
    QFETCH(int, patches);
    QFETCH(bool, changeRows);
    QFETCH(int, value);
    QFETCH(int, rows);
    QFETCH(int, columns);
    QFETCH(QString, label);

    CVCInputChartLayout dialog(nullptr, patches);
    // setValue emits valueChanged just as typing does, and the slots run directly, so both counts
    // have settled when the call returns.
    Spin(&dialog, changeRows ? "spinRow" : "spinColumn")->setValue(value);
    QCOMPARE(dialog.GetRowNumber(), rows);
    QCOMPARE(dialog.GetColumnNumber(), columns);
    QVERIFY(rows * columns >= patches);
    QCOMPARE(dialog.findChild<QLabel*>("labelPatchCountValue")->text(), label);
}

void CanvasDialogsTest::patchOrderDefaultsToVisual()
{
    CVCSelectCgatsFormat dialog(nullptr);
    QCOMPARE(dialog.windowTitle(), QString("Select Patch Order"));
    QCOMPARE(int(dialog.GetPatchLocationType()), 0);
    // The radio buttons exclude each other: checking one clears the other, which is what
    // GetPatchLocationType reads.
    dialog.findChild<QRadioButton*>("radioRandam")->setChecked(true);
    QCOMPARE(int(dialog.GetPatchLocationType()), 1);
    dialog.findChild<QRadioButton*>("radioVisual")->setChecked(true);
    QCOMPARE(int(dialog.GetPatchLocationType()), 0);
    // Accepting untouched gives the visual layout.
    CVCSelectCgatsFormat fresh(nullptr);
    // exec blocks, so the click is queued beforehand and runs as soon as the dialog's own event
    // loop starts. The other tests that call exec use the same pattern.
    QTimer::singleShot(0, &fresh, [&] {
        fresh.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    });
    QCOMPARE(fresh.exec(), 1);
    QCOMPARE(int(fresh.GetPatchLocationType()), 0);
}

void CanvasDialogsTest::aboutShowsVersionOnThePicture()
{
    CVCVersion about(nullptr);
    QCOMPARE(about.windowTitle(), QString("About"));
    QVERIFY(!about.windowIcon().isNull());
    auto* picture = about.findChild<QLabel*>("label");
    // The picture comes from the compiled-in resources, so this size also shows that they were
    // registered before the form was loaded.
    QCOMPARE(picture->pixmap(Qt::ReturnByValue).size(), QSize(512, 316));
    // Searched below the picture, not the dialog: the version label must be a child of the picture
    // label to be drawn on top of it.
    auto* version = picture->findChild<QLabel*>("labelVersion");
    QVERIFY(version != nullptr);
    // The blank at the end belongs to the expected text.
    QCOMPARE(version->text(), QString("Ver. 1.61.0000 "));

    auto* close = about.findChild<QPushButton*>("cancelButton");
    QCOMPARE(close->text(), QString("Close"));
    QTimer::singleShot(0, close, &QPushButton::click);
    QCOMPARE(about.exec(), 0);
}

// Calls onTimeout by hand instead of waiting. The test runs no event loop in between, so the real
// timer, 3000 ms by default, adds no steps of its own.
void CanvasDialogsTest::progressStepsByFiveUpToNinetyFive()
{
    CVCProgressMessage box(nullptr);
    QVERIFY(box.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(box.windowFlags().testFlag(Qt::CustomizeWindowHint));
    QVERIFY(!box.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    QCOMPARE(box.GetStepTime(), 3000);

    box.show();
    QCOMPARE(box.GetValue(), 0);
    QVERIFY(box.IsStepPending());

    // Shown for 10 s: steps at 3, 6 and 9 s.
    for (int i = 0; i < 3; ++i)
        box.onTimeout();
    QCOMPARE(box.GetValue(), 15);
    QVERIFY(box.IsStepPending());

    // Shown for 60 s: 95, and the chain ends there.
    for (int i = 0; i < 16; ++i)
        box.onTimeout();
    // 19 steps of 5 make 95. That last step still arms the timer, and only the timeout after it
    // finds the end and leaves nothing pending.
    QCOMPARE(box.GetValue(), 95);
    QVERIFY(box.IsStepPending());
    box.onTimeout();
    QCOMPARE(box.GetValue(), 95);
    QVERIFY(!box.IsStepPending());
}

void CanvasDialogsTest::progressRestartsAtZeroWhenShownAgain()
{
    CVCProgressMessage box(nullptr);
    box.SetMessage("Pre-scanning");
    box.show();
    box.onTimeout();
    box.onTimeout();
    QCOMPARE(box.GetValue(), 10);

    // Hiding does not stop the timer, it only sets the pause flag. The value therefore stays at 10
    // until the box is shown again.
    box.hide();
    QVERIFY(box.IsPaused());
    box.onTimeout();  // the pending step of a hidden box ends the chain
    QCOMPARE(box.GetValue(), 10);
    QVERIFY(!box.IsStepPending());

    box.show();
    QCOMPARE(box.GetValue(), 0);
    QVERIFY(!box.IsPaused());
    QVERIFY(box.IsStepPending());
    // Showing the box again resets the bar, not the message.
    QCOMPARE(box.findChild<QLabel*>("labelMessage")->text(), QString("Pre-scanning"));
}

void CanvasDialogsTest::progressPauseEndsChainAndResumeContinues()
{
    CVCProgressMessage box(nullptr);
    box.show();
    box.onTimeout();
    box.WaitProgress();
    // This stands for the step that was already pending when the pause began: it adds nothing and
    // does not arm the timer again.
    box.onTimeout();
    QCOMPARE(box.GetValue(), 5);
    QVERIFY(!box.IsStepPending());

    box.ResumeProgress();
    QVERIFY(box.IsStepPending());
    box.onTimeout();
    QCOMPARE(box.GetValue(), 10);

    // Pause and resume at once: one chain only, the pending step is reused.
    box.WaitProgress();
    box.ResumeProgress();
    // A second resume only restarts the same single-shot timer.
    box.ResumeProgress();
    // Made after the earlier steps, so it counts only the change that follows.
    QSignalSpy changed(box.findChild<QProgressBar*>("progressBar"), &QProgressBar::valueChanged);
    box.SetTime(1);  // affects the next arming only
    box.onTimeout();
    QCOMPARE(box.GetValue(), 15);
    QCOMPARE(changed.count(), 1);
}

// The one progress test that lets the real timer run: 19 steps of 50 ms need about a second, and
// the ten seconds are slack for a busy machine.
void CanvasDialogsTest::progressTimerRunsToNinetyFive()
{
    CVCProgressMessage box(nullptr);
    box.SetTime(1);  // 50 ms steps
    QCOMPARE(box.GetStepTime(), 50);
    box.show();
    QTRY_COMPARE_WITH_TIMEOUT(box.GetValue(), 95, 10000);
    // The bar shows 95 one step before the chain ends, so the end is awaited separately.
    QTRY_VERIFY_WITH_TIMEOUT(!box.IsStepPending(), 1000);
    // Three step times long, enough for a timer that was still running to move the bar past 95.
    QTest::qWait(150);
    QCOMPARE(box.GetValue(), 95);
}

// Each second adds 1000 / 20 = 50 ms to a step, so 7 seconds give 350. A time of 0 is accepted and
// gives steps without delay.
void CanvasDialogsTest::progressStepTime_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<int>("stepTime");
    QTest::newRow("60 s") << 60 << 3000;
    QTest::newRow("1 s") << 1 << 50;
    QTest::newRow("7 s truncates") << 7 << 350;
    QTest::newRow("0 s") << 0 << 0;
}

void CanvasDialogsTest::progressStepTime()
{
    QFETCH(int, seconds);
    QFETCH(int, stepTime);
    CVCProgressMessage box(nullptr);
    box.SetTime(seconds);
    QCOMPARE(box.GetStepTime(), stepTime);
    // A second box starts from the default again, so its result can only come from CalcTime.
    CVCProgressMessage other(nullptr);
    other.CalcTime(seconds);
    QCOMPARE(other.GetStepTime(), stepTime);
}

// The rows lie around a fixed now of 10:20:30. The same second is already due because only a later
// date-time holds the reminder back, while an empty text or one in another format cannot be parsed
// and never does.
void CanvasDialogsTest::reminderHeldBack_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("heldBack");
    QTest::newRow("one minute ahead") << "2020/01/15 10:21:30" << true;
    QTest::newRow("one minute past") << "2020/01/15 10:19:30" << false;
    QTest::newRow("this very second") << "2020/01/15 10:20:30" << false;
    QTest::newRow("next year") << "2021/01/01 00:00:00" << true;
    QTest::newRow("nothing stored") << "" << false;
    QTest::newRow("unreadable") << "15.01.2021 10:20" << false;
}

void CanvasDialogsTest::reminderHeldBack()
{
    QFETCH(QString, stored);
    QFETCH(bool, heldBack);
    // The format is written out instead of taken from kDateTimeFormat, so changing the constant,
    // and with it the meaning of stored settings, makes tests fail.
    const QDateTime now = QDateTime::fromString("2020/01/15 10:20:30", "yyyy/MM/dd hh:mm:ss");
    QCOMPARE(CVCPeriodicCalibrationDialog::IsHeldBack(now, stored), heldBack);
}

// Days are calendar days and the time of day stays. 2020 has a 29 February, so 180 days from 15
// January end on 13 July, and 365 days fall one day short of the same date in 2021.
void CanvasDialogsTest::reminderNextDate_data()
{
    QTest::addColumn<int>("days");
    QTest::addColumn<QString>("next");
    QTest::newRow("1") << 1 << "2020/01/16 10:20:30";
    QTest::newRow("3") << 3 << "2020/01/18 10:20:30";
    QTest::newRow("7") << 7 << "2020/01/22 10:20:30";
    QTest::newRow("30") << 30 << "2020/02/14 10:20:30";
    QTest::newRow("180 over a leap day") << 180 << "2020/07/13 10:20:30";
    QTest::newRow("365 in a leap year") << 365 << "2021/01/14 10:20:30";
}

void CanvasDialogsTest::reminderNextDate()
{
    QFETCH(int, days);
    QFETCH(QString, next);
    const QDateTime now = QDateTime::fromString("2020/01/15 10:20:30", "yyyy/MM/dd hh:mm:ss");
    QCOMPARE(CVCPeriodicCalibrationDialog::NextCalibrationText(now, days), next);
}

void CanvasDialogsTest::reminderForm()
{
    CVCPeriodicCalibrationDialog dialog(nullptr, nullptr);
    QCOMPARE(dialog.windowTitle(), QString("Periodic Calibration"));
    QVERIFY(dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(dialog.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    auto* combo = dialog.findChild<QComboBox*>("comboPeriodOfTime");
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    // The entries must stay plain numbers, because pushOKClicked reads the chosen text with toInt.
    // Index 0 makes one day the default.
    QCOMPARE(items, (QStringList{"1", "3", "7", "30", "180", "365"}));
    QCOMPARE(combo->currentIndex(), 0);
    QCOMPARE(dialog.findChild<QLabel*>("labelShowThisMessage")->text(), QString("Show this message after "));
    // Both buttons sit in a button box in the footer.
    auto* box = dialog.findChild<QDialogButtonBox*>();
    QVERIFY(box != nullptr);
    // The roles show that SetComponentsDialogButton moved both buttons into the box; buttonRole
    // gives InvalidRole for a button that is not in it.
    QCOMPARE(box->buttonRole(dialog.findChild<QPushButton*>("pushOK")), QDialogButtonBox::AcceptRole);
    QCOMPARE(box->buttonRole(dialog.findChild<QPushButton*>("cancelButton")), QDialogButtonBox::RejectRole);
}

// When the reminder is held back, exec returns without starting an event loop and the queued check
// never runs. Should the dialog open after all, the check notes it and rejects, so the test fails
// instead of hanging.
void CanvasDialogsTest::reminderNotShownBeforeItsDate()
{
    CVCPeriodicCalibrationDialog dialog(nullptr, nullptr);
    const QString stored = QDateTime::currentDateTime().addSecs(60).toString("yyyy/MM/dd hh:mm:ss");
    dialog.SetNextCalibrationDateTime(stored);
    bool shown = false;
    QPointer<CVCPeriodicCalibrationDialog> guard(&dialog);
    QTimer::singleShot(0, &dialog, [&] {
        shown = guard && guard->isVisible();
        if (shown)
            guard->reject();
    });
    QCOMPARE(dialog.exec(), 0);
    QVERIFY(!shown);
    QCOMPARE(dialog.GetNextCalibrationDateTime(), stored);
}

void CanvasDialogsTest::reminderOkStoresChosenDays()
{
    // Two cases must both open the dialog: a date-time that passed a minute ago, and nothing
    // stored.
    for (const QString& stored :
         {QDateTime::currentDateTime().addSecs(-60).toString("yyyy/MM/dd hh:mm:ss"), QString()}) {
        CVCPeriodicCalibrationDialog dialog(nullptr, nullptr);
        dialog.SetNextCalibrationDateTime(stored);
        bool shown = false;
        QTimer::singleShot(0, &dialog, [&] {
            shown = dialog.isVisible();
            dialog.findChild<QComboBox*>("comboPeriodOfTime")->setCurrentText("30");
            // Return is swallowed; only the OK button closes.
            QTest::keyClick(dialog.findChild<QComboBox*>("comboPeriodOfTime"), Qt::Key_Return);
            QVERIFY(dialog.isVisible());
            dialog.findChild<QPushButton*>("pushOK")->click();
        });
        // The stored text has no milliseconds: a click at 10:20:30.900 is stored as 10:20:30.
        // Without the second taken off here, the result could lie before this lower limit.
        const QDateTime before = QDateTime::currentDateTime().addDays(30).addSecs(-1);
        QCOMPARE(dialog.exec(), 1);
        const QDateTime after = QDateTime::currentDateTime().addDays(30).addSecs(1);
        QVERIFY(shown);
        const QDateTime next = QDateTime::fromString(dialog.GetNextCalibrationDateTime(), "yyyy/MM/dd hh:mm:ss");
        QVERIFY2(next.isValid() && before <= next && next <= after, qPrintable(dialog.GetNextCalibrationDateTime()));
    }
}

void CanvasDialogsTest::reminderCancelStoresNothing()
{
    for (const bool useEscape : {false, true}) {
        CVCPeriodicCalibrationDialog dialog(nullptr, nullptr);
        // An empty text never holds the reminder back, so the 0 expected below must come from
        // cancelling and not from an early return.
        dialog.SetNextCalibrationDateTime(QString());
        QTimer::singleShot(0, &dialog, [&] {
            if (useEscape)
                QTest::keyClick(&dialog, Qt::Key_Escape);
            else
                dialog.findChild<QPushButton*>("cancelButton")->click();
        });
        QCOMPARE(dialog.exec(), 0);
        QCOMPARE(dialog.GetNextCalibrationDateTime(), QString());
    }
}

// Same reminder with a real model: exec now takes the stored date-time from the settings, and OK
// has to write the new one back there.
void CanvasDialogsTest::reminderReadsAndWritesTheSetting()
{
    // The settings file lives in the (throw-away) home folder of the store.
    QVERIFY(QDir().mkpath(GetHomeDirectory()));
    QStringList arguments;
    CModel model(nullptr, &arguments);
    const QString format = "yyyy/MM/dd hh:mm:ss";

    // A date ahead in the settings holds the reminder back.
    const QString ahead = QDateTime::currentDateTime().addSecs(60).toString(format);
    QCOMPARE(model.SetNextRegularCalibrationDateTime(ahead), 0);
    {
        // In a block of its own, so the dialog and the check still queued for it are gone before
        // the second one opens.
        CVCPeriodicCalibrationDialog dialog(&model, nullptr);
        bool shown = false;
        QTimer::singleShot(0, &dialog, [&] {
            shown = dialog.isVisible();
            if (shown)
                dialog.reject();
        });
        QCOMPARE(dialog.exec(), 0);
        QVERIFY(!shown);
    }

    // A date passed shows it; OK writes now plus the chosen days.
    const QString passed = QDateTime::currentDateTime().addSecs(-60).toString(format);
    QCOMPARE(model.SetNextRegularCalibrationDateTime(passed), 0);
    // No text is handed in: the passed date-time can reach this dialog only through the model when
    // exec runs.
    CVCPeriodicCalibrationDialog dialog(&model, nullptr);
    QTimer::singleShot(0, &dialog, [&] {
        dialog.findChild<QComboBox*>("comboPeriodOfTime")->setCurrentText("7");
        dialog.findChild<QPushButton*>("pushOK")->click();
    });
    const QDateTime before = QDateTime::currentDateTime().addDays(7).addSecs(-1);
    QCOMPARE(dialog.exec(), 1);
    const QDateTime stored = QDateTime::fromString(model.GetNextRegularCalibrationDateTime(), format);
    // The upper limit needs no extra second: it is taken after the click, and dropping the
    // milliseconds only makes the stored value earlier.
    QVERIFY2(stored.isValid() && before <= stored && stored <= QDateTime::currentDateTime().addDays(7),
             qPrintable(model.GetNextRegularCalibrationDateTime()));
    QCOMPARE(dialog.GetNextCalibrationDateTime(), model.GetNextRegularCalibrationDateTime());
}

// The rectangles are in hundredths of a millimetre, as the row names show. The expected counts
// match whole steps of 6 mm: 50 mm give 8 columns and 20 mm give 3 rows. A side of 4 mm gives 0,
// which also lowers that minimum to 0 and disables OK.
void CanvasDialogsTest::addPointOpens_data()
{
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("minRows");
    QTest::addColumn<int>("minColumns");
    QTest::addColumn<bool>("okEnabled");
    QTest::newRow("50 x 20 mm") << QRect(100, 200, 5000, 2000) << 3 << 8 << 1 << 1 << true;
    QTest::newRow("4 mm high") << QRect(0, 0, 2000, 400) << 0 << 3 << 0 << 1 << false;
    QTest::newRow("4 mm wide") << QRect(0, 0, 400, 2000) << 3 << 0 << 1 << 0 << false;
    QTest::newRow("exactly 6 mm") << QRect(0, 0, 600, 600) << 1 << 1 << 1 << 1 << true;
    // 700 mm would give 116 steps of 6 mm, but the expected count is held at 99, which is 594 mm.
    QTest::newRow("taller than 594 mm") << QRect(0, 0, 1200, 70000) << 99 << 2 << 1 << 1 << true;
}

void CanvasDialogsTest::addPointOpens()
{
    QFETCH(QRect, rect);
    QFETCH(int, rows);
    QFETCH(int, columns);
    QFETCH(int, minRows);
    QFETCH(int, minColumns);
    QFETCH(bool, okEnabled);

    CVCAddMeasurePoint dialog(nullptr, nullptr, rect);
    QCOMPARE(dialog.windowTitle(), QString("Add Measure Point"));
    QCOMPARE(dialog.GetRowValue(), rows);
    QCOMPARE(dialog.GetColumnValue(), columns);
    QCOMPARE(dialog.GetMinAreaRow(), minRows);
    QCOMPARE(dialog.GetMinAreaColumn(), minColumns);
    QCOMPARE(Spin(&dialog, "spinRow")->minimum(), minRows);
    QCOMPARE(Spin(&dialog, "spinColumn")->minimum(), minColumns);
    auto* ok = dialog.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok);
    QCOMPARE(ok->isEnabled(), okEnabled);
}

// Each change of one count sets the maximum of the other to 15000 divided by it, so the product
// cannot go above 15000. The steps below follow this from both sides.
void CanvasDialogsTest::addPointLimitsProductTo15000()
{
    QRect rect(0, 0, 5000, 2000);
    CVCAddMeasurePoint dialog(nullptr, nullptr, rect);
    QSpinBox* rows = Spin(&dialog, "spinRow");
    QSpinBox* columns = Spin(&dialog, "spinColumn");
    // Opening set columns last with both counts above 0: rows may reach 15000 / 8.
    QCOMPARE(rows->maximum(), 1875);
    QCOMPARE(columns->maximum(), 99);  // still the first range

    // The dialog opens with 3 rows, so this sets nothing new; the change to 2 is what moves the
    // column limit to 15000 / 2 = 7500.
    rows->setValue(3);
    rows->setValue(2);
    QCOMPARE(columns->maximum(), 7500);
    columns->setValue(100);
    QCOMPARE(rows->maximum(), 150);
    // 1000 is above the limit of 15000 / 100, so the spin box cuts it to 150.
    rows->setValue(1000);
    QCOMPARE(rows->value(), 150);

    columns->setValue(1);
    QCOMPARE(rows->maximum(), 15000);
    // The extreme case: with one column all 15000 points may stand in rows, which in turn leaves
    // room for just one column.
    rows->setValue(15000);
    QCOMPARE(rows->value(), 15000);
    QCOMPARE(columns->maximum(), 1);
    QCOMPARE(dialog.GetMaxAreaRow(), 15000);
    QCOMPARE(dialog.GetMaxAreaColumn(), 1);
}

// Starts from an area 4 mm high, which opens with 0 rows and 3 columns, so OK is disabled until a
// row is entered.
void CanvasDialogsTest::addPointOkFollowsCounts()
{
    QRect rect(0, 0, 2000, 400);
    CVCAddMeasurePoint dialog(nullptr, nullptr, rect);
    QSignalSpy enable(&dialog, &CVCAddMeasurePoint::okButtonEnable);
    auto* ok = dialog.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok);
    QVERIFY(!ok->isEnabled());

    Spin(&dialog, "spinRow")->setValue(1);
    QVERIFY(ok->isEnabled());
    // Going from 0 to 1 row announces the new state once, with true as its argument.
    QCOMPARE(enable.count(), 1);
    QCOMPARE(enable.last().at(0).toBool(), true);
    QCOMPARE(Spin(&dialog, "spinColumn")->maximum(), 15000);

    // Allowed only because the minimum is 0 for this area; OK must follow the count down as well
    // as up.
    Spin(&dialog, "spinRow")->setValue(0);
    QVERIFY(!ok->isEnabled());

    // OK accepts with 1, Cancel gives 0.
    Spin(&dialog, "spinRow")->setValue(2);
    QTimer::singleShot(0, ok, &QPushButton::click);
    QCOMPARE(dialog.exec(), 1);
    QCOMPARE(dialog.GetRowValue(), 2);
    // The columns were never touched and keep their opening value through all changes of the rows.
    QCOMPARE(dialog.GetColumnValue(), 3);

    auto* cancel = dialog.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Cancel);
    // The same dialog is run a second time, so the result of the first run must not carry over.
    QTimer::singleShot(0, cancel, &QPushButton::click);
    QCOMPARE(dialog.exec(), 0);
}

// Widgets need a QApplication, which this macro creates before it runs the tests. The moc file is
// included because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(CanvasDialogsTest)
#include "CanvasDialogsTest.moc"
