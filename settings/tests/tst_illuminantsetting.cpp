// The user-illuminant dialog on the simulated handheld.
#include <QtTest>

#include <algorithm>

#include <QHeaderView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

#include "ScreenFitCheck.h"
#include "CIlluminantData.h"
#include "CVCIlluminantSetting.h"
#include "CVRSDKController.h"
#include "CutTextCheck.h"
#include "IlluminantFile.h"
#include "ModalWatcher.h"
#include "SettingsTestRig.h"
#include "VR8SDKSimulator.h"
#include "WindowHelpers.h"
#include "lxhidSimulator.h"
#include "ui_IlluminantSettingDialog.h"
#include "vxAPISimulator.h"

using namespace QtCharts;

namespace {

// Makes a record of 97 values from 300 to 780 nm in steps of 5 nm, each 0.5 above the one before.
// With base 10 it holds 10 at 300 nm, 10.5 at 305 nm and 58 at 780 nm. The first value equals the
// base, so a test can tell from it which record is plotted or stored. The name stays unset;
// callers fill it in where they need one.
tIlluminantData Spectrum(float base, int device = 1)
{
    tIlluminantData record;
    record.Date = QStringLiteral("20240305070809");
    record.Device = device;
    record.StartWavelength = 300;
    record.Pitch = 5;
    record.EndWavelength = 780;
    for (int i = 0; i < ILLUMINANT_SPECTRUM_COUNT; ++i)
        record.Spectrum[i] = base + 0.5f * float(i);
    return record;
}

// The first value of the plotted spectrum, or -1 for an empty plot.
double PlottedFirst(QChart* chart)
{
    if (chart->series().isEmpty())
        return -1;
    // A series of another type or without points also counts as an empty plot. That works as a
    // marker because the spectra plotted by these tests do not start at -1.
    auto* series = qobject_cast<QLineSeries*>(chart->series().first());
    return series && series->count() > 0 ? series->at(0).y() : -1;
}

// Counts the points of the first series. A chart without a series and one whose series holds no
// points both give 0, so callers need not know how the dialog empties its plot.
int PlottedPoints(QChart* chart)
{
    if (chart->series().isEmpty())
        return 0;
    return qobject_cast<QLineSeries*>(chart->series().first())->count();
}

// Gives one column's texts from top to bottom as shown, which need not be the order in the store.
// Child rows, such as an instrument's stored spectra, are left out.
QStringList Column(QTreeWidget* tree, int column)
{
    QStringList texts;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        texts << tree->topLevelItem(i)->text(column);
    return texts;
}

} // namespace

// Runs the user-illuminant dialog on a real model with simulated instruments and replaced file
// dialogs. A case fills the store or plugs in an instrument, works on the open dialog through Run
// and copies what it sees into local variables. Most comparisons come after Run, because a failed
// check inside the passed function leaves just that function, not the test. Several of those
// variables start with a value the test does not expect, so a step that did not run shows up as a
// failure.
class TestIlluminantSetting : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void fitsASmallScreen();

    void rowsAreMappedThroughTheirIndex();
    void fiveIlluminantsDisableAdding();
    void deletingTheLastLeavesAnEmptyPlot();
    void handheldRow_data();
    void handheldRow();
    void handheldThatIsNotThere();
    void handheldUnpluggedAndBack_data();
    void handheldUnpluggedAndBack();
    void lx610KThatIsNotThere();
    void lx610KSpectraAreImported();
    void instrumentReadingIsTakenOnlyWhenUsable_data();
    void instrumentReadingIsTakenOnlyWhenUsable();
    void importAgainstTheList_data();
    void importAgainstTheList();
    void importRefusesALightColoursCannotBeCalculatedUnder_data();
    void importRefusesALightColoursCannotBeCalculatedUnder();
    void exportProposals_data();
    void exportProposals();
    void rename_data();
    void rename();
    void closingDisconnects();
    void plotFollowsTheSelection();
    void readableAtTheDefaultSize_data();
    void readableAtTheDefaultSize();
    void listsShowWholeAtTheDefaultSize_data();
    void listsShowWholeAtTheDefaultSize();

private:
    void Store(const QList<tIlluminantData>& records);
    int Run(const std::function<void(CVCIlluminantSetting&, Ui_IlluminantSettingDialog*)>& act);

    // Owns the model. m_model below is a plain pointer into it and has to be fetched again after
    // each start or restart, since these replace the model.
    SettingsTestRig m_rig;
    CModel* m_model = nullptr;
    // One folder for the whole run: a file written by one data row is still there for the next.
    QTemporaryDir m_files;
    // What the replaced open dialog was asked, one "folder|filter" text per call, so its size
    // tells how often a file was asked for.
    QStringList m_opened;
    // Answers for the open dialog, taken from the front. With none left it returns an empty path,
    // which is how a cancelled file dialog answers.
    QStringList m_openAnswers;
    // The path the dialog proposed for saving; it stays empty when the save dialog was not called.
    QString m_proposed;
    QString m_saveAnswer;
    // The filter reported back as the one chosen in the save dialog.
    QString m_saveFilter;
};

void TestIlluminantSetting::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("Mervik"));
    QCoreApplication::setOrganizationName(QStringLiteral("QELVARIN"));
    SetTranslate();
    SetTranslateError();
    // Replaces the controller's waiting by a function that returns at once, so the handheld cases
    // do not spend real time in it.
    CVRSDKController::SetSleepFunction([](unsigned long) {});
    // The replacements are installed once, for all cases. They read the members at the moment they
    // are called, so a case sets its answers before it runs the dialog and needs no function of
    // its own.
    CVCIlluminantSetting::SetFileDialogs(
        [this](QWidget*, const QString&, const QString& folder, const QString& filter) {
            m_opened << folder + "|" + filter;
            return m_openAnswers.isEmpty() ? QString() : m_openAnswers.takeFirst();
        },
        [this](QWidget*, const QString&, const QString& proposed, const QString&, QString* selected) {
            // The proposal is recorded before answering, so a test can check it even when the
            // answer is a cancel.
            m_proposed = proposed;
            *selected = m_saveFilter;
            return m_saveAnswer;
        });
}

// The simulators are reset before the rig starts a model, so no instrument or lamp from the last
// case can meet the new one. Start empties the store, and m_model is fetched afterwards because
// the model is a new one.
void TestIlluminantSetting::init()
{
    VXSim_Reset();
    VR8Sim_Reset();
    LXSim_Reset();
    m_rig.Start();
    m_model = m_rig.model.get();
    // The dialog's default size is laid out for a 1024 x 768 screen: it is
    // fitted into that room, not the smaller virtual screen's.
    SetFittingDesktop(QRect(0, 0, 1024, 768));
    m_opened.clear();
    m_openAnswers.clear();
    m_proposed.clear();
    m_saveAnswer.clear();
    m_saveFilter.clear();
}

// Destroys the acknowledger, the model and the language; m_model must not be used again until init
// has fetched the next one.
void TestIlluminantSetting::cleanup()
{
    m_rig.Stop();
}

// Writes the records through a store object of its own, past the running model. The restart makes
// a new model on that store, and m_model is fetched again because the old model is gone. The
// restart also makes a new acknowledger, so its list of message numbers starts empty. Call it
// before Run, with the records in the order they are to have in the store.
void TestIlluminantSetting::Store(const QList<tIlluminantData>& records)
{
    auto* array = new tIlluminantData[records.size()];
    for (int i = 0; i < records.size(); ++i)
        array[i] = records[i];
    CIlluminantData store;
    QCOMPARE(store.SetIlluminantData(unsigned(records.size()), array), 0);
    m_rig.Restart();
    m_model = m_rig.model.get();
}

// Runs the dialog modally, with `act` called from a zero timer inside its event loop. The dialog
// is closed here once `act` returns, whether it ran to its end or left early at a failed check, so
// exec comes back in either case. Code that needs the dialog's widgets belongs in `act`; what it
// leaves in local variables can be compared after Run.
int TestIlluminantSetting::Run(const std::function<void(CVCIlluminantSetting&, Ui_IlluminantSettingDialog*)>& act)
{
    CVCIlluminantSetting dialog(m_model, nullptr);
    QTimer::singleShot(0, &dialog, [&] {
        act(dialog, dialog.GetForm());
        if (dialog.isVisible())
            dialog.reject();
    });
    return dialog.exec();
}

// The records are stored as b (20), a (40) but shown sorted as a, b. Row 0 must therefore plot 40
// and row 1 must plot 20. A dialog that took the row number for the place in the store would plot
// them the other way round.
void TestIlluminantSetting::rowsAreMappedThroughTheirIndex()
{
    tIlluminantData b = Spectrum(20.f);
    b.Name = QStringLiteral("b lamp");
    tIlluminantData a = Spectrum(40.f);
    a.Name = QStringLiteral("a lamp");
    Store({ b, a });
    QStringList names;
    double first = 0;
    double second = 0;
    Run([&](CVCIlluminantSetting& dialog, Ui_IlluminantSettingDialog* ui) {
        ui->treeIlluminant->sortByColumn(0, Qt::AscendingOrder);
        names = Column(ui->treeIlluminant, 0);
        ui->treeIlluminant->setCurrentItem(ui->treeIlluminant->topLevelItem(0));
        first = PlottedFirst(dialog.GetChart());
        ui->treeIlluminant->setCurrentItem(ui->treeIlluminant->topLevelItem(1));
        second = PlottedFirst(dialog.GetChart());
    });
    QCOMPARE(names, QStringList({ "a lamp", "b lamp" }));
    QCOMPARE(first, 40.0);
    QCOMPARE(second, 20.0);
}

// With five stored illuminants both ways of adding one are disabled, while export stays possible.
// Deleting one brings the count to four, and both buttons must come back while the dialog is still
// open.
void TestIlluminantSetting::fiveIlluminantsDisableAdding()
{
    QList<tIlluminantData> records;
    for (int i = 0; i < 5; ++i) {
        records << Spectrum(float(i));
        records.last().Name = QStringLiteral("L%1").arg(i);
    }
    Store(records);
    ModalWatcher watcher;
    // The delete question is a modal box; the watcher answers it, as nobody else could while the
    // dialog waits.
    watcher.answer = QMessageBox::Yes;
    // These start out opposite to what is expected below, so the test cannot pass without the
    // dialog having been read.
    bool addFull = true;
    bool importFull = true;
    bool exportFull = false;
    bool addAfter = false;
    bool importAfter = false;
    int rowsAfter = 0;
    Run([&](CVCIlluminantSetting& dialog, Ui_IlluminantSettingDialog* ui) {
        addFull = ui->pushDataImport->isEnabled();
        importFull = ui->pushFileImport->isEnabled();
        exportFull = ui->pushFileExport->isEnabled();
        // The key goes to the dialog itself, not to the list. No row was clicked, so the one
        // deleted is the row the dialog made current when it opened.
        QTest::keyClick(&dialog, Qt::Key_Delete);
        addAfter = ui->pushDataImport->isEnabled();
        importAfter = ui->pushFileImport->isEnabled();
        rowsAfter = ui->treeIlluminant->topLevelItemCount();
    });
    QVERIFY(!addFull);
    QVERIFY(!importFull);
    QVERIFY(exportFull);
    QCOMPARE(watcher.boxes, QStringList { "Do you want to delete Illuminant Data?" });
    QCOMPARE(rowsAfter, 4);
    QVERIFY(addAfter);
    QVERIFY(importAfter);
}

// Removes the single stored illuminant and looks at what is left: no row, an empty plot (-1 after
// the 5 plotted before) and an export that does nothing.
void TestIlluminantSetting::deletingTheLastLeavesAnEmptyPlot()
{
    tIlluminantData only = Spectrum(5.f);
    only.Name = QStringLiteral("Only");
    Store({ only });
    ModalWatcher watcher;
    watcher.answer = QMessageBox::Yes;
    double before = 0;
    double after = 0;
    int rows = -1;
    // A usable answer lies ready, so an export that did ask for a file would also write one, and
    // the last check would find it.
    m_saveAnswer = m_files.filePath("never.uid2");
    Run([&](CVCIlluminantSetting& dialog, Ui_IlluminantSettingDialog* ui) {
        before = PlottedFirst(dialog.GetChart());
        // Called directly; it asks the same question as the Delete key, which the watcher answers
        // with Yes.
        dialog.DeleteIlluminantData();
        after = PlottedFirst(dialog.GetChart());
        rows = ui->treeIlluminant->topLevelItemCount();
        ui->pushFileExport->click();
    });
    QCOMPARE(before, 5.0);
    QCOMPARE(rows, 0);
    QCOMPARE(after, -1.0);
    QCOMPARE(m_proposed, QString()); // Export asked for no file
    QVERIFY(!QFile::exists(m_saveAnswer));
}

// The connection text names the exact model with its serial number, while a stored illuminant
// names the instrument more coarsely: the VR-3 WL is stored as "VR-3".
void TestIlluminantSetting::handheldRow_data()
{
    QTest::addColumn<uint>("model");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("instrument");
    QTest::newRow("VR-6") << uint(DI_MODEL_VR6) << "Connect : VR-6(1234)" << "VR-6";
    QTest::newRow("VR-3") << uint(DI_MODEL_VR3) << "Connect : VR-3(1234)" << "VR-3";
    QTest::newRow("VR-3 WL") << uint(DI_MODEL_VR3WL) << "Connect : VR-3 WL(1234)" << "VR-3";
}

// Follows a reading the whole way: ticking the row connects the handheld and plots its lamp, and
// "<<" stores the lamp in the list. The first value, 70, shows that the plot holds the lamp given
// to the simulator.
void TestIlluminantSetting::handheldRow()
{
    QFETCH(uint, model);
    QFETCH(QString, text);
    QFETCH(QString, instrument);
    QCOMPARE(VXSim_Plug(model, 1234), 0);
    const tIlluminantData lamp = Spectrum(70.f);
    QCOMPARE(VXSim_SetUserIlluminant(lamp.Spectrum), 0);
    QString shown;
    double plotted = 0;
    QStringList names;
    QStringList instruments;
    QStringList rowsText;
    Run([&](CVCIlluminantSetting& dialog, Ui_IlluminantSettingDialog* ui) {
        QTreeWidgetItem* row = ui->treeInstrument->topLevelItem(0);
        // Setting the check state from code emits the tree's change signal just as a click on the
        // box does, so the connection is made before this line returns.
        row->setCheckState(0, Qt::Checked);
        shown = row->text(1);
        plotted = PlottedFirst(dialog.GetChart());
        ui->pushDataImport->click();
        names = Column(ui->treeIlluminant, 0);
        instruments = Column(ui->treeIlluminant, 1);
    });
    QCOMPARE(shown, text);
    QCOMPARE(plotted, 70.0);
    // The reading carries no name; as the first in an empty store it is given the name with number
    // 1.
    QCOMPARE(names, QStringList { "UserIlluminant1" });
    QCOMPARE(instruments, QStringList { instrument });
    QVERIFY(m_rig.ack->codes.isEmpty());
    QCOMPARE(VXSim_IsOpen(), 0); // closing the dialog let the instrument go
}

// init leaves no handheld plugged in, so ticking the row must fail: message 10 appears once, the
// dialog takes the tick away again and the row says that nothing is connected.
void TestIlluminantSetting::handheldThatIsNotThere()
{
    Qt::CheckState state = Qt::Checked;
    QString text;
    Run([&](CVCIlluminantSetting&, Ui_IlluminantSettingDialog* ui) {
        QTreeWidgetItem* row = ui->treeInstrument->topLevelItem(0);
        row->setCheckState(0, Qt::Checked);
        state = row->checkState(0);
        text = row->text(1);
    });
    QCOMPARE(m_rig.ack->codes, QList<int> { 10 });
    QCOMPARE(state, Qt::Unchecked);
    QCOMPARE(text, QStringLiteral("Disconnect"));
}

void TestIlluminantSetting::handheldUnpluggedAndBack_data()
{
    QTest::addColumn<bool>("pressAtOnce");
    // "<<" pressed once the dialog shows the instrument gone, or at once, before the dialog has looked.
    QTest::newRow("shown gone first") << false;
    QTest::newRow("pressed at once") << true;
}

void TestIlluminantSetting::handheldUnpluggedAndBack()
{
    // The ticked handheld is unplugged: the row shows it as not connected and "<<" tells the person; plugged in
    // again, it shows as connected with its illuminant plotted, and "<<" takes it, without unticking.
    QFETCH(bool, pressAtOnce);
    QCOMPARE(VXSim_Plug(DI_MODEL_VR6, 1234), 0);
    const tIlluminantData lamp = Spectrum(70.f);
    QCOMPARE(VXSim_SetUserIlluminant(lamp.Spectrum), 0);
    QString whileGone;
    int pointsWhileGone = -1;
    QStringList namesWhileGone;
    QList<int> toldWhileGone;
    QString whenBack;
    double plottedWhenBack = 0;
    QStringList names;
    Qt::CheckState state = Qt::Unchecked;
    Run([&](CVCIlluminantSetting& dialog, Ui_IlluminantSettingDialog* ui) {
        QTreeWidgetItem* row = ui->treeInstrument->topLevelItem(0);
        row->setCheckState(0, Qt::Checked);
        QCOMPARE(row->text(1), QStringLiteral("Connect : VR-6(1234)"));
        VXSim_Unplug();
        // Waits up to 3 seconds while events are processed, so that the dialog can find out by
        // itself that the handheld is gone. The other data row skips this, and there the press of
        // "<<" has to find it out.
        if (!pressAtOnce)
            QTRY_COMPARE_WITH_TIMEOUT(row->text(1), QStringLiteral("Disconnect"), 3000);
        ui->pushDataImport->click();
        whileGone = row->text(1);
        pointsWhileGone = PlottedPoints(dialog.GetChart());
        namesWhileGone = Column(ui->treeIlluminant, 0);
        // Copied now, because the comparison at the end covers the whole session: the same single
        // message must still be the only one after the handheld has come back.
        toldWhileGone = m_rig.ack->codes;

        QCOMPARE(VXSim_Plug(DI_MODEL_VR6, 1234), 0);
        QCOMPARE(VXSim_SetUserIlluminant(lamp.Spectrum), 0);
        // Nothing is clicked between plugging in and this wait, so the dialog has to reconnect on
        // its own because the row is still ticked.
        QTRY_COMPARE_WITH_TIMEOUT(row->text(1), QStringLiteral("Connect : VR-6(1234)"), 3000);
        whenBack = row->text(1);
        plottedWhenBack = PlottedFirst(dialog.GetChart());
        ui->pushDataImport->click();
        names = Column(ui->treeIlluminant, 0);
        // The dialog keeps the tick while the handheld is gone. That differs from ticking a
        // handheld that was not there to begin with, where the tick is taken away.
        state = row->checkState(0);
    });
    QCOMPARE(whileGone, QStringLiteral("Disconnect"));
    QCOMPARE(pointsWhileGone, 0);
    QVERIFY(namesWhileGone.isEmpty());
    QCOMPARE(toldWhileGone, QList<int> { MessageHandheldGone });
    QCOMPARE(whenBack, QStringLiteral("Connect : VR-6(1234)"));
    QCOMPARE(plottedWhenBack, 70.0);
    QCOMPARE(names, QStringList { "UserIlluminant1" });
    QCOMPARE(state, Qt::Checked);
    QCOMPARE(m_rig.ack->codes, QList<int> { MessageHandheldGone });
    QCOMPARE(VXSim_IsOpen(), 0); // closing the dialog let the instrument go
}

void TestIlluminantSetting::lx610KThatIsNotThere()
{
    // After the reset in init one LX-610K is plugged in, as the import case below relies on; it
    // has to be taken away here.
    LXSim_UnplugAll();
    Qt::CheckState state = Qt::Checked;
    QString text;
    int children = -1;
    Run([&](CVCIlluminantSetting&, Ui_IlluminantSettingDialog* ui) {
        QTreeWidgetItem* row = ui->treeInstrument->topLevelItem(1);
        row->setCheckState(0, Qt::Checked);
        state = row->checkState(0);
        text = row->text(1);
        children = row->childCount();
        // Presses "<<" with the instrument's own row selected, which has no spectrum to give. The
        // list of messages must still hold just the 11 from the ticking.
        ui->treeInstrument->setCurrentItem(row);
        ui->pushDataImport->click();
    });
    QCOMPARE(m_rig.ack->codes, QList<int> { 11 });
    QCOMPARE(state, Qt::Unchecked);
    QCOMPARE(text, QStringLiteral("Disconnect"));
    QCOMPARE(children, 0);
    // An index of -1 marks a free place in the model's list, so nothing was stored.
    QCOMPARE(m_model->GetIlluminantDataList().List[0].Index, -1);
}
// Ticks the LX-610K, whose three stored spectra appear as child rows, then plots and imports the
// second. The result is checked twice: in the list on screen and in the store read afresh.
void TestIlluminantSetting::lx610KSpectraAreImported()
{
    QString text;
    QStringList children;
    QStringList dates;
    double plotted = -1;
    QStringList names;
    QStringList instruments;
    Run([&](CVCIlluminantSetting& dialog, Ui_IlluminantSettingDialog* ui) {
        QTreeWidgetItem* row = ui->treeInstrument->topLevelItem(1);
        row->setCheckState(0, Qt::Checked);
        text = row->text(1);
        for (int i = 0; i < row->childCount(); ++i) {
            children << row->child(i)->text(0);
            dates << row->child(i)->text(1);
        }
        // Leaves early when there is no second child to select. Run closes the dialog all the
        // same, and the comparison of the child names then reports what was missing.
        if (row->childCount() < 2)
            return;
        ui->treeInstrument->setCurrentItem(row->child(1));
        plotted = PlottedFirst(dialog.GetChart());
        ui->pushDataImport->click();
        names = Column(ui->treeIlluminant, 0);
        instruments = Column(ui->treeIlluminant, 1);
    });
    QCOMPARE(text, QStringLiteral("Connect : 61000001"));
    QCOMPARE(children, (QStringList { "001", "002", "003" }));
    QCOMPARE(dates.first(), QStringLiteral("2026/03/02 09:15:30"));
    // The plot starts at 300 nm, which the instrument does not measure.
    QCOMPARE(plotted, 0.0);
    QCOMPARE(names, QStringList { "UserIlluminant1" });
    QCOMPARE(instruments, QStringList { "LX-610K" });
    QVERIFY(m_rig.ack->codes.isEmpty());
    // What was stored is the instrument's second spectrum (CIE A), 1000 times its 1 nm values.
    tLXSIM_RECORD stored;
    // The simulator counts records from 1, the rows from 0: child(1) is record 2.
    QCOMPARE(LXSim_GetRecord(0, 2, &stored), 0);
    CIlluminantData store;
    store.Initialize();
    // Read through a store object of its own, so the check sees what was written and not what the
    // model holds in memory.
    const tIlluminantData* record = store.GetRegisterIlluminantData(0);
    QVERIFY(record);
    QCOMPARE(record->Device, 3);
    QCOMPARE(record->Date, QStringLiteral("20260302101530"));
    // Place 12 is 300 + 12 * 5 = 360 nm, the instrument's first wavelength. Place 96 is 780 nm,
    // the instrument's value 420 at 1 nm steps from 360. Together they check both ends of the
    // range and the step between them.
    QCOMPARE(record->Spectrum[12], stored.spectrum[0] * 1000.0f);
    QCOMPARE(record->Spectrum[96], stored.spectrum[420] * 1000.0f);
}

// The rows alter one value, darken a stretch from the start or leave the reading alone. For the
// LX-610K, -0.002 of the largest value still counts as a dip and -0.05 does not, so the limit
// between them is left open by this table.
void TestIlluminantSetting::instrumentReadingIsTakenOnlyWhenUsable_data()
{
    QTest::addColumn<QString>("source");   // "VR-6": the handheld's lamp; "LX-610K": its first stored spectrum
    QTest::addColumn<int>("position");     // the value changed, its place among the 97; -1 none
    QTest::addColumn<float>("part");       // it becomes this part of the reading's largest value
    QTest::addColumn<int>("darkBelow");    // the values before this place become 0
    QTest::addColumn<bool>("taken");
    QTest::addColumn<int>("message");      // 0: none
    QTest::addColumn<QStringList>("args"); // "%v": the changed value as the reading held it
    // A measured lamp dips a hair below 0 where it has next to no power:
    // stored as 0, and said.
    QTest::newRow("handheld, a hair below 0 at 310 nm")
        << "VR-6" << 2 << -0.0005f << 0 << true << int(MessageIlluminantReadingClamped)
        << QStringList { "1", "%v", "310" };
    // Place 16 is 300 + 16 * 5 = 380 nm. Places below 12 lie under 360 nm, where the LX-610K has
    // no value to change.
    QTest::newRow("LX-610K, a hair below 0 at 380 nm")
        << "LX-610K" << 16 << -0.002f << 0 << true << int(MessageIlluminantReadingClamped)
        << QStringList { "1", "%v", "380" };
    // Far below 0 is no noise: refused with the value.
    QTest::newRow("handheld, far below 0 at 310 nm")
        << "VR-6" << 2 << -0.2f << 0 << false << int(MessageIlluminantReadingNegative) << QStringList { "%v", "310" };
    // Place 40 is 300 + 40 * 5 = 500 nm, in the simulator's record the value 5 * (40 - 12) = 140.
    QTest::newRow("LX-610K, far below 0 at 500 nm")
        << "LX-610K" << 40 << -0.05f << 0 << false << int(MessageIlluminantReadingNegative)
        << QStringList { "%v", "500" };
    QTest::newRow("handheld, no light") << "VR-6" << -1 << 0.0f << 97 << false << int(MessageIlluminantReadingDark)
                                        << QStringList();
    QTest::newRow("LX-610K, no light") << "LX-610K" << -1 << 0.0f << 97 << false
                                       << int(MessageIlluminantReadingDark) << QStringList();
    // Light from 650 nm on only: no Z for the 10 degree observer, so no
    // colour under it.
    QTest::newRow("handheld, red light only") << "VR-6" << -1 << 0.0f << 70 << false
                                              << int(MessageIlluminantReadingUnseen)
                                              << QStringList { "Z", QStringLiteral("10\u00b0") };
    // The counterpart to the rows above: with no value changed, the same path stores the lamp and
    // says nothing.
    QTest::newRow("handheld, a sound lamp") << "VR-6" << -1 << 0.0f << 0 << true << 0 << QStringList();
}

// "<<" takes an instrument's reading only as a light colours can be
// calculated under: values a hair below 0 become 0 and are said, a reading
// that still cannot be used is refused with the reason and nothing is stored.
void TestIlluminantSetting::instrumentReadingIsTakenOnlyWhenUsable()
{
    QFETCH(QString, source);
    QFETCH(int, position);
    QFETCH(float, part);
    QFETCH(int, darkBelow);
    QFETCH(bool, taken);
    QFETCH(int, message);
    QFETCH(QStringList, args);
    const bool handheld = source == QLatin1String("VR-6");
    // Holds the altered value in the unit the program sees, because the messages quote it; it
    // stays 0 in rows that alter no single value.
    float changed = 0.0f;
    if (handheld) {
        tIlluminantData lamp = Spectrum(70.f);
        // Taken before anything is darkened. For this lamp it is 70 + 96 * 0.5 = 118, so a part of
        // -0.0005 gives -0.059 and a part of -0.2 gives -23.6.
        const float largest = *std::max_element(lamp.Spectrum, lamp.Spectrum + ILLUMINANT_SPECTRUM_COUNT);
        for (int i = 0; i < darkBelow; ++i)
            lamp.Spectrum[i] = 0.0f;
        if (position >= 0)
            lamp.Spectrum[position] = changed = part * largest;
        QCOMPARE(VXSim_Plug(DI_MODEL_VR6, 1234), 0);
        QCOMPARE(VXSim_SetUserIlluminant(lamp.Spectrum), 0);
    } else {
        // The instrument keeps 360 to 780 nm at 1 nm; the program takes
        // every fifth value, times 1000.
        tLXSIM_RECORD record;
        QCOMPARE(LXSim_GetRecord(0, 1, &record), 0);
        const float largest = *std::max_element(record.spectrum, record.spectrum + 421);
        // Converts the place among the 97 into the record's own count. With darkBelow 97 the bound
        // is 5 * 85 = 425, so the limit of 421 ends the loop; with 0 the bound is -60 and nothing
        // is darkened.
        for (int i = 0; i < 421 && i < 5 * (darkBelow - 12); ++i)
            record.spectrum[i] = 0.0f;
        if (position >= 0) {
            record.spectrum[5 * (position - 12)] = part * largest;
            // The value is read back as the float the record holds and scaled the way the program
            // scales it, so that its text agrees with the one in the message.
            changed = record.spectrum[5 * (position - 12)] * 1000.0f;
        }
        // The simulator's own records are removed, which leaves the altered one as the single
        // child row to select.
        QCOMPARE(LXSim_ClearRecords(0), 0);
        QCOMPARE(LXSim_AddRecord(0, &record), 1);
    }
    QStringList names;
    Run([&](CVCIlluminantSetting&, Ui_IlluminantSettingDialog* ui) {
        // The handheld is the first row of the instrument tree, the LX-610K the second. For the
        // handheld the row itself gives the reading, for the LX-610K one of its children does.
        QTreeWidgetItem* row = ui->treeInstrument->topLevelItem(handheld ? 0 : 1);
        row->setCheckState(0, Qt::Checked);
        if (!handheld) {
            QCOMPARE(row->childCount(), 1);
            ui->treeInstrument->setCurrentItem(row->child(0));
        }
        ui->pushDataImport->click();
        names = Column(ui->treeIlluminant, 0);
    });
    QCOMPARE(names, taken ? QStringList { "UserIlluminant1" } : QStringList());
    QCOMPARE(m_rig.ack->codes, message ? QList<int> { message } : QList<int>());
    if (message) {
        // Builds the expected text from the message table. QString::arg fills the lowest-numbered
        // marker still open, so the arguments must stand in the order of the markers. The number
        // is written with 6 significant digits, as the message writes it.
        QString said = GetErrorData(message).message;
        for (const QString& arg : args)
            said = said.arg(arg == QLatin1String("%v") ? QString::number(double(changed), 'g', 6) : arg);
        QCOMPARE(m_model->ErrorMessageText(message), said);
    }
    CIlluminantData store;
    store.Initialize();
    const tIlluminantData* stored = store.GetRegisterIlluminantData(0);
    // A refused reading must leave the first place of the store empty, an accepted one must fill
    // it.
    QCOMPARE(stored != nullptr, taken);
    if (stored) {
        // What reached the store has to pass the check for a usable light, including the readings
        // that had a value below 0.
        QCOMPARE(int(CheckIlluminantSpectrum(*stored)), int(IlluminantSpectrumSound));
        // Reached for accepted readings only: the dip must be stored as exactly 0, not as the
        // small negative value.
        if (position >= 0)
            QCOMPARE(stored->Spectrum[position], 0.0f);
    }
}

// The stored "Office" starts at 10 and comes from a VR-6; the file starts at 90 and comes from an
// LX-610K. The columns officeFirst and officeInstrument therefore tell whether the stored one was
// kept (10, VR-6) or replaced (90, LX-610K).
void TestIlluminantSetting::importAgainstTheList_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("questions");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<double>("officeFirst");
    QTest::addColumn<QString>("officeInstrument");
    QTest::addColumn<QList<int>>("messages");
    const QList<int> none;
    // The one row in which Office changes: same name in the same letter case, and the question
    // answered with Yes.
    QTest::newRow("same name, Yes replaces")
        << "Office.uid2" << int(QMessageBox::Yes) << 1 << QStringList { "Office" } << 90.0 << "LX-610K" << none;
    QTest::newRow("same name, No asks for a file again")
        << "Office.uid2" << int(QMessageBox::No) << 1 << QStringList { "Office" } << 10.0 << "VR-6" << none;
    // Another illuminant's name in other letter case is refused, as a typed one is.
    QTest::newRow("other letter case is refused")
        << "office.uid2" << int(QMessageBox::No) << 0 << QStringList { "Office" } << 10.0 << "VR-6"
        << QList<int> { MessageIlluminantNameTaken };
    // ... and so is one that differs from it only in blanks.
    QTest::newRow("blanks inside are refused")
        << "Off ice.uid2" << int(QMessageBox::No) << 0 << QStringList { "Office" } << 10.0 << "VR-6"
        << QList<int> { MessageIlluminantNameTaken };
    // "Booth" is stored after Office but shown before it, so the expected names are in the list's
    // order, not the store's.
    QTest::newRow("a value file is added")
        << "Booth.uid" << int(QMessageBox::No) << 0 << QStringList { "Booth", "Office" } << 10.0 << "VR-6" << none;
    // The suffix is compared in exact letter case; "UID2" is refused with message 14 just as an
    // unrelated suffix is.
    QTest::newRow("suffix in capitals is refused") << "Lamp.UID2" << int(QMessageBox::No) << 0
                                                   << QStringList { "Office" } << 10.0 << "VR-6" << QList<int> { 14 };
    QTest::newRow("another suffix is refused") << "Lamp.txt" << int(QMessageBox::No) << 0 << QStringList { "Office" }
                                               << 10.0 << "VR-6" << QList<int> { 14 };
    // The exports would label the values as the standard illuminant's.
    QTest::newRow("a standard illuminant's name is refused")
        << "D50.uid2" << int(QMessageBox::No) << 0 << QStringList { "Office" } << 10.0 << "VR-6"
        << QList<int> { MessageIlluminantNameStandard };
}

void TestIlluminantSetting::importAgainstTheList()
{
    QFETCH(QString, fileName);
    QFETCH(int, answer);
    QFETCH(int, questions);
    QFETCH(QStringList, names);
    QFETCH(double, officeFirst);
    QFETCH(QString, officeInstrument);
    QFETCH(QList<int>, messages);
    tIlluminantData office = Spectrum(10.f, 1);
    office.Name = QStringLiteral("Office");
    Store({ office });
    const QString path = m_files.filePath(fileName);
    // "Office.uid2" does not end in ".uid", so it gets format 0, as do the files whose suffix is
    // to be refused. Format 1 is the file of plain values.
    const unsigned format = fileName.endsWith(".uid") ? 1 : 0;
    QCOMPARE(IlluminantFile::Output(path, format, Spectrum(90.f, 3)), 0);
    // One answer only. When a No brings the file dialog up again, the second call finds the list
    // empty and returns no file, which ends the import.
    m_openAnswers = QStringList { path };
    ModalWatcher watcher;
    watcher.answer = QMessageBox::StandardButton(answer);
    QStringList shownNames;
    QStringList shownInstruments;
    Run([&](CVCIlluminantSetting&, Ui_IlluminantSettingDialog* ui) {
        ui->pushFileImport->click();
        shownNames = Column(ui->treeIlluminant, 0);
        shownInstruments = Column(ui->treeIlluminant, 1);
    });
    QCOMPARE(watcher.boxes.size(), questions);
    if (questions)
        QCOMPARE(watcher.boxes.first(), QStringLiteral("Office already exists. Are you sure you want to overwrite?"));
    // No brings the file dialog back (answered with nothing chosen).
    QCOMPARE(m_opened.size(), answer == int(QMessageBox::No) && questions ? 2 : 1);
    QVERIFY(m_opened.first().endsWith("|uid Files (*.uid2 *.uid)"));
    QCOMPARE(shownNames, names);
    // Looked up by name, because an added illuminant can shift Office to another row.
    QCOMPARE(shownInstruments.at(shownNames.indexOf("Office")), officeInstrument);
    QCOMPARE(m_rig.ack->codes, messages);
    // File place 0 is the first stored record, Office, whatever row it is shown in.
    m_model->SetSelectIlluminantFileID(CModel::SELECT_LIIUMINANT_FILE, 0);
    tIlluminantData stored;
    QCOMPARE(m_model->GetSelectIlluminantData(&stored), 0);
    QCOMPARE(double(stored.Spectrum[0]), officeFirst);
    // The file's folder is kept as the start folder once a file was taken up.
    const bool declined = questions && answer == int(QMessageBox::No);
    // Declining the replacement is the one outcome that leaves the folder unset. The rows refused
    // with a message expect it to be kept, like those that were imported.
    QCOMPARE(m_model->GetSavePath() == m_files.path(), !declined);
}

void TestIlluminantSetting::importRefusesALightColoursCannotBeCalculatedUnder_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("changed");  // the value changed: its position among the 97, -1 all of them,
                                       // -n the first n of them
    QTest::addColumn<float>("value");  // what it becomes
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<double>("officeFirst");
    QTest::addColumn<QList<int>>("messages");
    QTest::addColumn<QStringList>("args"); // what the message says of the file
    // Place 2 is 300 + 2 * 5 = 310 nm. A file gets no allowance for small dips: -0.001 is refused,
    // though a measured value that far below 0 would be set to 0.
    QTest::newRow("a negative value, 310 nm") << "Lamp.uid2" << 2 << -0.001f << QStringList { "Office" } << 10.0
                                              << QList<int> { MessageIlluminantFileNegative }
                                              << QStringList { "-0.001", "310" };
    QTest::newRow("all values 0") << "Dark.uid" << -1 << 0.0f << QStringList { "Office" } << 10.0
                                  << QList<int> { MessageIlluminantFileDark } << QStringList();
    // Into the illuminant of that name: refused, the stored one kept.
    QTest::newRow("a negative value over a stored one")
        << "Office.uid2" << 96 << -2.5f << QStringList { "Office" } << 10.0
        << QList<int> { MessageIlluminantFileNegative } << QStringList { "-2.5", "780" };
    // Light from 655 nm on only: no Z for the 2 degree observer.
    QTest::newRow("red light only") << "Red.uid2" << -71 << 0.0f << QStringList { "Office" } << 10.0
                                    << QList<int> { MessageIlluminantFileUnseen }
                                    << QStringList { "Z", QStringLiteral("2\u00b0") };
    // A light that is dark at one wavelength is light all the same.
    QTest::newRow("one value 0 is taken") << "Edge.uid2" << 0 << 0.0f << QStringList { "Edge", "Office" } << 10.0
                                          << QList<int>() << QStringList();
}

// Writes a file with part of its values altered and imports it beside a stored Office. A refused
// file must leave the list and Office's values as they were, and the message must name what was
// wrong with the file.
void TestIlluminantSetting::importRefusesALightColoursCannotBeCalculatedUnder()
{
    QFETCH(QString, fileName);
    QFETCH(int, changed);
    QFETCH(float, value);
    QFETCH(QStringList, names);
    QFETCH(double, officeFirst);
    QFETCH(QList<int>, messages);
    QFETCH(QStringList, args);
    tIlluminantData office = Spectrum(10.f, 1);
    office.Name = QStringLiteral("Office");
    Store({ office });
    tIlluminantData light = Spectrum(90.f, 3);
    for (int i = 0; i < ILLUMINANT_SPECTRUM_COUNT; ++i) {
        // Three ways to read `changed`: -1 alters all values, 2 or 96 just that place, and -71 the
        // places 0 to 70, that is 300 to 650 nm. For 0 and above the last condition cannot hold,
        // since no place is below 0 or a negative number.
        if (changed == -1 || i == changed || i < -changed)
            light.Spectrum[i] = value;
    }
    const QString path = m_files.filePath(fileName);
    QCOMPARE(IlluminantFile::Output(path, fileName.endsWith(".uid") ? 1 : 0, light), 0);
    m_openAnswers = QStringList { path };
    ModalWatcher watcher;
    // Yes would allow a replacement, so in the row that uses Office's own name it is the check of
    // the values that keeps the stored illuminant.
    watcher.answer = QMessageBox::Yes;
    QStringList shownNames;
    Run([&](CVCIlluminantSetting&, Ui_IlluminantSettingDialog* ui) {
        ui->pushFileImport->click();
        shownNames = Column(ui->treeIlluminant, 0);
    });
    QCOMPARE(shownNames, names);
    QCOMPARE(m_rig.ack->codes, messages);
    if (!messages.isEmpty()) {
        // The markers are filled in the order of the args column: the value first and then its
        // wavelength, or the missing colour value and then the observer.
        QString said = GetErrorData(messages.first()).message;
        for (const QString& arg : args)
            said = said.arg(arg);
        QCOMPARE(m_model->ErrorMessageText(messages.first()), said);
    }
    // Office is the first stored, whatever the list's order.
    m_model->SetSelectIlluminantFileID(CModel::SELECT_LIIUMINANT_FILE, 0);
    tIlluminantData stored;
    QCOMPARE(m_model->GetSelectIlluminantData(&stored), 0);
    QCOMPARE(double(stored.Spectrum[0]), officeFirst);
}

// The proposed name ends in ".uid2" even when the plain-value filter is chosen afterwards, because
// the proposal is made before the person picks a filter. An instrument's reading is proposed under
// the instrument's name, with the VR-3 WL again as "VR-3".
void TestIlluminantSetting::exportProposals_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("proposedName");
    QTest::addColumn<uint>("format");
    QTest::newRow("a stored illuminant") << "stored" << "uid2 File (*.uid2)" << "Office.uid2" << 0u;
    QTest::newRow("a stored one as values") << "stored" << "uid File (*.uid)" << "Office.uid2" << 1u;
    QTest::newRow("the VR-6") << "VR-6" << "uid2 File (*.uid2)" << "VR-6.uid2" << 0u;
    QTest::newRow("the VR-3 WL") << "VR-3 WL" << "uid2 File (*.uid2)" << "VR-3.uid2" << 0u;
}

void TestIlluminantSetting::exportProposals()
{
    QFETCH(QString, source);
    QFETCH(QString, filter);
    QFETCH(QString, proposedName);
    QFETCH(uint, format);
    tIlluminantData office = Spectrum(10.f, 1);
    office.Name = QStringLiteral("Office");
    Store({ office });
    // For the row "stored" no handheld is plugged in, and the dialog exports the illuminant that
    // is current when it opens. Otherwise the lamp starts at 33, which sets it apart from Office's
    // 10.
    if (source != "stored") {
        QCOMPARE(VXSim_Plug(source == "VR-6" ? DI_MODEL_VR6 : DI_MODEL_VR3WL, 99), 0);
        const tIlluminantData lamp = Spectrum(33.f);
        QCOMPARE(VXSim_SetUserIlluminant(lamp.Spectrum), 0);
    }
    // The file is written where the user says; the suffix typed does not choose the format.
    m_saveAnswer = m_files.filePath(QStringLiteral("chosen.name"));
    // The rows share one folder and one file name. Removing the file first makes sure that the one
    // read back was written by this row.
    QFile::remove(m_saveAnswer);
    // The save dialog reports this as the chosen filter, and that decides the format: the path
    // ends in ".name", which fits neither.
    m_saveFilter = filter;
    Run([&](CVCIlluminantSetting&, Ui_IlluminantSettingDialog* ui) {
        if (source != "stored")
            ui->treeInstrument->topLevelItem(0)->setCheckState(0, Qt::Checked);
        ui->pushFileExport->click();
    });
    // Only the file's name is compared; the folder in front of it is left open.
    QCOMPARE(QFileInfo(m_proposed).fileName(), proposedName);
    tIlluminantData back;
    // Reads the file back in the format the filter stands for, so an export in the other format
    // does not pass as this one.
    QCOMPARE(IlluminantFile::Input(back, m_saveAnswer, format), 0);
    QCOMPARE(double(back.Spectrum[0]), source == "stored" ? 10.0 : 33.0);
    QCOMPARE(m_model->GetSavePath(), m_files.path());
}

// Three illuminants are stored: Office, Booth and one named with 100 letters z. The rows try to
// rename Office. Names are compared without regard to letter case or blanks, both with the other
// stored names and with those of the standard illuminants.
void TestIlluminantSetting::rename_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QList<int>>("messages");
    const QList<int> none;
    QTest::newRow("a new name") << "Booth lamp" << "Booth lamp" << none;
    QTest::newRow("empty") << "" << "Office" << QList<int> { 6 };
    // One character more than is allowed: 100 are accepted, as the row with the 100-character name
    // shows by being refused for another reason.
    QTest::newRow("101 characters") << QString(101, 'y') << "Office" << QList<int> { 6 };
    QTest::newRow("a colon") << "D50: booth" << "Office" << QList<int> { 47 };
    QTest::newRow("another's name") << "Booth" << "Office" << QList<int> { MessageIlluminantNameTaken };
    QTest::newRow("another's name in capitals") << "BOOTH" << "Office" << QList<int> { MessageIlluminantNameTaken };
    QTest::newRow("another's name and a blank") << "Booth " << "Office" << QList<int> { MessageIlluminantNameTaken };
    QTest::newRow("another's name after a blank, in small letters")
        << " booth" << "Office" << QList<int> { MessageIlluminantNameTaken };
    QTest::newRow("another's name with a blank inside") << "Bo oth" << "Office"
                                                         << QList<int> { MessageIlluminantNameTaken };
    // Gets the message for a name already taken and not message 6, so this length passes and the
    // comparison covers the full 100 characters.
    QTest::newRow("another's 100-character name") << QString(100, 'z') << "Office"
                                                   << QList<int> { MessageIlluminantNameTaken };
    QTest::newRow("a standard name with a blank inside") << "d 50" << "Office"
                                                         << QList<int> { MessageIlluminantNameStandard };
    QTest::newRow("a standard illuminant's name") << "F11" << "Office" << QList<int> { MessageIlluminantNameStandard };
    QTest::newRow("Auto in capitals") << "AUTO" << "Office" << QList<int> { MessageIlluminantNameStandard };
}

// Renames Office in the list and checks three things: the text the row shows afterwards, the
// message and the name in the model. After a refusal the row and the model must both still say
// "Office".
void TestIlluminantSetting::rename()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QList<int>, messages);
    tIlluminantData office = Spectrum(10.f);
    office.Name = QStringLiteral("Office");
    tIlluminantData booth = Spectrum(20.f);
    booth.Name = QStringLiteral("Booth");
    tIlluminantData longName = Spectrum(30.f);
    longName.Name = QString(100, 'z');
    Store({ office, booth, longName });
    QString text;
    Run([&](CVCIlluminantSetting&, Ui_IlluminantSettingDialog* ui) {
        QTreeWidgetItem* row = nullptr;
        // The row is searched by its name because the list is sorted, while Office is the first in
        // the store.
        for (int i = 0; i < ui->treeIlluminant->topLevelItemCount(); ++i) {
            if (ui->treeIlluminant->topLevelItem(i)->text(0) == "Office")
                row = ui->treeIlluminant->topLevelItem(i);
        }
        ui->treeIlluminant->setCurrentItem(row);
        row->setText(0, typed); // as the name editor leaves it
        // Read straight after the change: the dialog checks the name while setText runs, and a
        // refused one has been put back by the time it returns.
        text = row->text(0);
    });
    QCOMPARE(text, shown);
    QCOMPARE(m_rig.ack->codes, messages);
    // Entry 0 of the model's list is Office by its place in the store, so this is where an
    // accepted new name has to appear.
    QCOMPARE(m_model->GetIlluminantDataList().List[0].Name, shown);
}

// The connection must last while the dialog is open and end with it. The function passed to Run
// does not close the dialog, so Run's reject is what has to release the handheld. The rig had put
// the model in the settings state; afterwards it must be back in the main one.
void TestIlluminantSetting::closingDisconnects()
{
    QCOMPARE(VXSim_Plug(DI_MODEL_VR6, 5), 0);
    int openWhileShown = 0;
    Run([&](CVCIlluminantSetting&, Ui_IlluminantSettingDialog* ui) {
        ui->treeInstrument->topLevelItem(0)->setCheckState(0, Qt::Checked);
        openWhileShown = VXSim_IsOpen();
    });
    QCOMPARE(openWhileShown, 1);
    QCOMPARE(VXSim_IsOpen(), 0);
    QVERIFY(!m_model->IsConnectVRSDK());
    QCOMPARE(m_model->GetAppStatus(), CModel::APP_STATUS_MAIN);
}

// Moves the selection between the two lists and counts the plotted points after each step. The
// list that gives the selection away loses its current row, so a single source is plotted at a
// time.
void TestIlluminantSetting::plotFollowsTheSelection()
{
    tIlluminantData lamp = Spectrum(1.f);
    lamp.Name = QStringLiteral("Lamp");
    Store({ lamp });
    int storedPoints = -1;
    int storedTicks = -1;
    int handheldPoints = -1;
    int lxPoints = -1;
    Run([&](CVCIlluminantSetting& dialog, Ui_IlluminantSettingDialog* ui) {
        // Read before anything is selected: the dialog opens with the stored illuminant current
        // and plotted.
        storedPoints = PlottedPoints(dialog.GetChart());
        const auto axes = dialog.GetChart()->axes(Qt::Horizontal);
        // Nine ticks make eight steps, so from 300 to 780 nm they stand 60 nm apart.
        storedTicks = axes.isEmpty() ? 0 : qobject_cast<QValueAxis*>(axes.first())->tickCount();
        // The handheld is not connected: its record is empty, with step 0.
        ui->treeInstrument->setCurrentItem(ui->treeInstrument->topLevelItem(0));
        handheldPoints = PlottedPoints(dialog.GetChart());
        // Brings the full plot back first. Without this step the empty plot of the LX-610K could
        // be one left over from the handheld.
        ui->treeIlluminant->setCurrentItem(ui->treeIlluminant->topLevelItem(0));
        ui->treeInstrument->setCurrentItem(ui->treeInstrument->topLevelItem(1));
        lxPoints = PlottedPoints(dialog.GetChart());
        QVERIFY(!ui->treeIlluminant->currentItem());
    });
    QCOMPARE(storedPoints, 97);
    QCOMPARE(storedTicks, 9);
    QCOMPARE(handheldPoints, 0);
    QCOMPARE(lxPoints, 0);
}

void TestIlluminantSetting::readableAtTheDefaultSize_data()
{
    QTest::addColumn<float>("base");
    QTest::addColumn<bool>("lx610K"); // connected, its second spectrum plotted
    QTest::newRow("values below 1") << 0.0125f << false;
    QTest::newRow("values in the tens") << 12.5f << false;
    QTest::newRow("values in the hundreds") << 250.0f << false;
    QTest::newRow("LX-610K ticked") << 1.0f << true;
}

void TestIlluminantSetting::readableAtTheDefaultSize()
{
    // At the form's size, in the font the program starts with, the plot's
    // tick labels and titles and the dialog's texts show whole.
    QFETCH(float, base);
    QFETCH(bool, lx610K);
    tIlluminantData lamp = Spectrum(base);
    lamp.Name = QStringLiteral("Lamp");
    if (!lx610K)
        Store({ lamp });
    // The program's font is set before the dialog is made, so that its layout is worked out with
    // it. It is put back before the comparisons, because a failed one ends the test at once and
    // would leave the font to the cases that follow.
    const QFont before = QApplication::font();
    QApplication::setFont(GetBasicFont());
    QSize size;
    QStringList cut;
    QStringList texts;
    Run([&](CVCIlluminantSetting& dialog, Ui_IlluminantSettingDialog* ui) {
        if (lx610K) {
            QTreeWidgetItem* row = ui->treeInstrument->topLevelItem(1);
            row->setCheckState(0, Qt::Checked);
            QCOMPARE(row->childCount(), 3);
            ui->treeInstrument->setCurrentItem(row->child(1));
            // The new axes are laid out by the chart's posted events.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            // Deletions put off until later are sent by name just before, since processEvents does
            // not carry them out here. With the old axes gone, this call lets the new ones be laid
            // out, and the grab after it draws them once before anything is measured.
            QCoreApplication::processEvents();
            dialog.grab();
        }
        // Drawing the dialog into an image also completes its layout, so it is done whether or not
        // the picture is kept.
        const QImage shot = dialog.grab().toImage();
        // For looking at the result by eye: with the variable set to a folder, the picture is
        // saved there under a name made from the row's base value.
        if (qEnvironmentVariableIsSet("MERVIK_SHOTS"))
            shot.save(qEnvironmentVariable("MERVIK_SHOTS")
                      + QStringLiteral("/illuminant%1%2.png").arg(double(base)).arg(lx610K ? "lx" : ""));
        size = dialog.size();
        // The widgets' texts and the chart's texts are searched separately, because the chart
        // draws its labels as items of its own scene and not as widgets.
        cut = CutTextCheck::FindCutTexts(&dialog) + CutTextCheck::FindCutSceneTexts(dialog.GetChart()->scene());
        texts = CutTextCheck::SceneTexts(dialog.GetChart()->scene());
    });
    QApplication::setFont(before);
    QCOMPARE(size, QSize(880, 655));
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1String(" | "))));
    QVERIFY2(texts.contains(QStringLiteral("Spectral Irradiance (mW/m2/nm)")), qPrintable(texts.join(" | ")));
    QVERIFY(texts.contains(QStringLiteral("Wavelength (nm)")));
    // The labels at both ends of the wavelength axis must be there as full texts; these are the
    // ones with the least room beside them.
    QVERIFY2(texts.contains(QStringLiteral("300")) && texts.contains(QStringLiteral("780")),
             qPrintable(texts.join(" | ")));
    QVERIFY(m_rig.ack->codes.isEmpty());
}

void TestIlluminantSetting::listsShowWholeAtTheDefaultSize_data()
{
    // Stored illuminants under the names the store gives them, from each
    // kind of instrument; the LX-610K's stored spectra listed or not.
    QTest::addColumn<QList<int>>("devices");
    // When set, the LX-610K is ticked too, and its three spectra add child rows to the instrument
    // tree.
    QTest::addColumn<bool>("lx610K");
    // The handheld ticked: its model (0 none) with a serial number of eight digits.
    QTest::addColumn<uint>("handheld");
    // Every text whole; else the instrument names give way to the connection
    // text, which stays whole and in view (a name cut shows whole in its tool tip).
    QTest::addColumn<bool>("whole");
    QTest::newRow("one from a VR-6") << QList<int>({ 1 }) << false << 0u << true;
    QTest::newRow("five, every instrument") << QList<int>({ 1, 2, 3, 0, 3 }) << false << 0u << true;
    QTest::newRow("LX-610K connected, its spectra listed") << QList<int>({ 3, 2 }) << true << 0u << true;
    QTest::newRow("VR-6 connected") << QList<int>({ 1 }) << false << uint(DI_MODEL_VR6) << true;
    // The one row with whole set to false: two instruments connected at once, with the longest of
    // the model names.
    QTest::newRow("VR-3 WL and LX-610K connected") << QList<int>({ 1, 2, 3, 0, 3 }) << true << uint(DI_MODEL_VR3WL)
                                                   << false;
}

void TestIlluminantSetting::listsShowWholeAtTheDefaultSize()
{
    // At the form's size, in the program's font, both lists show every
    // column whole without scrolling sideways: the dates with their times.
    QFETCH(QList<int>, devices);
    QFETCH(bool, lx610K);
    QFETCH(uint, handheld);
    QFETCH(bool, whole);
    // Plugged in before the dialog opens, so that ticking its row can connect it.
    if (handheld != 0)
        QCOMPARE(VXSim_Plug(handheld, 60012345), 0);
    QList<tIlluminantData> records;
    for (int i = 0; i < devices.size(); ++i) {
        tIlluminantData record = Spectrum(1.0f, devices[i]);
        record.Name = QStringLiteral("UserIlluminant%1").arg(i + 1);
        record.Date = QStringLiteral("20261231235958");
        records << record;
    }
    Store(records);
    const QFont before = QApplication::font();
    QApplication::setFont(GetBasicFont());
    QSize size;
    int rows = 0;
    QStringList cut;
    Run([&](CVCIlluminantSetting& dialog, Ui_IlluminantSettingDialog* ui) {
        if (lx610K) {
            ui->treeInstrument->topLevelItem(1)->setCheckState(0, Qt::Checked);
            QCOMPARE(ui->treeInstrument->topLevelItem(1)->childCount(), 3);
        }
        if (handheld != 0) {
            ui->treeInstrument->topLevelItem(0)->setCheckState(0, Qt::Checked);
            // Makes sure the long connection text is really shown; without it the width check
            // below would measure the short text of an unconnected handheld.
            QVERIFY(ui->treeInstrument->topLevelItem(0)->text(1).endsWith(QStringLiteral("(60012345)")));
        }
        QCoreApplication::processEvents();
        size = dialog.size();
        rows = ui->treeIlluminant->topLevelItemCount();
        // Collects its findings in `cut`, as does the check of the instrument tree, so a failure
        // lists the problems of both lists together.
        CutTextCheck::CheckColumnsInView(ui->treeIlluminant, { 0, 1, 2 }, cut);
        CutTextCheck::CheckColumnsInView(ui->treeInstrument, { 0, 1 }, cut);
        // Where names may give way, just the check that the columns are in view applies; otherwise
        // a shortened text anywhere in the dialog counts as a failure too.
        if (whole)
            cut << CutTextCheck::FindCutTexts(&dialog);
    });
    QApplication::setFont(before);
    QCOMPARE(rows, devices.size());
    // The title bar is not part of the dialog's own size, so its height is added before comparing
    // with the screen's.
    QVERIFY2(size.width() <= CutTextCheck::ScreenWidth
                 && size.height() + CutTextCheck::TitleBarHeight <= CutTextCheck::ScreenHeight,
             qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1String(" | "))));
}

// The empty rectangle takes back the 1024 x 768 room set in init, so the dialog is fitted to the
// screen itself. The test needs a platform whose primary screen is 800 x 600, which the first
// check makes sure of.
void TestIlluminantSetting::fitsASmallScreen()
{
    // On an 800 x 600 screen the dialog fits with its buttons on the screen.
    SetFittingDesktop(QRect());
    QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry(), QRect(0, 0, 800, 600));
    // Stays as it is if the wait below fails and leaves the function early, so the final check
    // fails as well.
    QString problem = QStringLiteral("not shown");
    Run([&](CVCIlluminantSetting& dialog, Ui_IlluminantSettingDialog* ui) {
        const QList<const QWidget*> buttons { ui->pushFileImport, ui->pushFileExport, ui->cancelButton };
        // Problem returns an empty text once the dialog and the three buttons are within the
        // screen. The window may need a few events to reach its final place and size, so the
        // question is repeated for up to 10 seconds.
        QTRY_VERIFY2_WITH_TIMEOUT(ScreenFitCheck::Problem(&dialog, buttons).isEmpty(),
                                  qPrintable(ScreenFitCheck::Problem(&dialog, buttons)), 10000);
        problem = ScreenFitCheck::Problem(&dialog, buttons);
    });
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

// Supplies main with a QApplication and runs the private slots as tests. The moc output is
// included below because the class with Q_OBJECT is declared in this source and not in a header.
QTEST_MAIN(TestIlluminantSetting)
#include "tst_illuminantsetting.moc"
