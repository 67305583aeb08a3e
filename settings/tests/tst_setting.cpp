// The settings dialog and its data-group dialog, driven as a user drives them.
#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "ScreenFitCheck.h"
#include "CDocumentData.h"
#include "CIlluminantData.h"
#include "CVCSelectMeasDataEnvironment.h"
#include "CVCSetting.h"
#include "CutTextCheck.h"
#include "FolderRenameFailer.h"
#include "MeasurementSettingsTree.h"
#include "ModalWatcher.h"
#include "SettingsTestRig.h"
#include "WindowHelpers.h"
#include "ui_SelectMeasDataEnvironmentDialog.h"
#include "ui_SettingDialog.h"

// The tests open the dialogs modally and work on them in a callback, which copies what it sees
// into locals; most comparisons follow after the dialog has closed. That matters because a failing
// QCOMPARE or QVERIFY only returns from the function it stands in: inside a callback it would
// leave the callback and not the test.
class TestSetting : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void opensOnTheGivenPage_data();
    void opensOnTheGivenPage();
    void fitsASmallScreen_data();
    void fitsASmallScreen();
    void fitsAnEightHundredScreen_data();
    void fitsAnEightHundredScreen();
    void misalignmentSetting_data();
    void misalignmentSetting();
    void language_data();
    void language();
    void languageWithoutTranslationFiles();
    void colorSpaceOfNewCharts();
    void channelValues_data();
    void channelValues();
    void defaultChannels_data();
    void defaultChannels();
    void checksAtOK_data();
    void checksAtOK();
    void exportSettingsThatCanOnlyFail_data();
    void exportSettingsThatCanOnlyFail();
    void overwriteQuestion_data();
    void overwriteQuestion();
    void runningNumber_data();
    void runningNumber();
    void dataGroupsReachTheModelAtOKOnly_data();
    void dataGroupsReachTheModelAtOKOnly();
    void renamingTheCurrentGroupThroughTheDialogs();
    void renamingAGroupWithoutDensityFolders_data();
    void renamingAGroupWithoutDensityFolders();
    void swappingTwoGroupNames_data();
    void swappingTwoGroupNames();
    void anAddedGroupOutlastsARestart();
    void inkValuesUnderAnyLocale_data();
    void inkValuesUnderAnyLocale();

    void dataGroupNameChecks_data();
    void dataGroupNameChecks();
    void dataGroupEditedInPlace_data();
    void dataGroupEditedInPlace();
    void dataGroupCurrentAtOK_data();
    void dataGroupCurrentAtOK();
    void chainOfRenamesKeepsThePersonsGroup_data();
    void chainOfRenamesKeepsThePersonsGroup();
    void namesAlikeAreRefusedAtOK_data();
    void namesAlikeAreRefusedAtOK();
    void groupsAlikeFromAnOlderStoreStay();
    void renamingCutShortIsSettledAtTheNextStart_data();
    void renamingCutShortIsSettledAtTheNextStart();
    void journalNotOursMovesNothing_data();
    void journalNotOursMovesNothing();

private:
    // Runs the settings dialog on page; act works on it while it is open and
    // presses OK or Cancel.
    int Run(int page, const std::function<void(CVCSetting&, Ui_SettingDialog*)>& act);
    // Runs the data-group dialog on names and current.
    int RunGroups(const QStringList& names, const QString& current,
                  const std::function<void(CVCSelectMeasDataEnvironment&, Ui_SelectMeasDataEnvironmentDialog*)>& act,
                  QStringList* namesOut = nullptr, QString* currentOut = nullptr);
    // Reads the stored settings, lets change alter them and stores the whole record back, so
    // fields that change does not touch keep their values. Call it before the dialog opens if the
    // dialog is to show the result.
    void StoreSetting(const std::function<void(tSetting&)>& change);
    // Groups whose measurement files name the group they were made in.
    void MakeGroups(const QStringList& groups, const QString& current);
    QString MeasurementOf(const QString& group) const;
    // Runs Settings > Environment > Change, does `steps` in the data-group
    // dialog as a person does ("click N", "edit N name"), then OK and OK.
    // `highlighted`: the name of the row highlighted before OK.
    void ChangeGroups(const QStringList& steps, QString* label = nullptr, QString* highlighted = nullptr);

    SettingsTestRig m_rig;
    // Points into m_rig, which owns the model. Each Start or Restart of the rig has to be followed
    // by fetching this pointer anew, as the tests do; the old value must not be used after that.
    CModel* m_model = nullptr;
};

// The languages offered are those with a translation file beside the
// program; this test's own application name keeps its files apart.
const char* const LANGUAGE_FILES[] = { "eng", "jpn", "deu" };

// For "deu" this gives MervikSettingTest_deu.qm in the folder of the test program. The application
// name is part of the path, so it must be set before the first call and stay the same until
// cleanupTestCase has removed the files.
QString LanguageFile(const char* code)
{
    return QCoreApplication::applicationDirPath() + "/" + QCoreApplication::applicationName() + "_" + code + ".qm";
}

void TestSetting::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("MervikSettingTest"));
    QCoreApplication::setOrganizationName(QStringLiteral("QELVARIN"));
    SetTranslate();
    SetTranslateError();
    // Opening for writing is enough to create the file. The files stay empty, since only their
    // presence is needed for a language to be offered, not their content.
    for (const char* code : LANGUAGE_FILES) {
        QFile file(LanguageFile(code));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
}

void TestSetting::cleanupTestCase()
{
    // The files lie beside the program and not in a temporary folder, so nothing else would remove
    // them after the run.
    for (const char* code : LANGUAGE_FILES)
        QFile::remove(LanguageFile(code));
}

void TestSetting::init()
{
    m_rig.Start();
    m_model = m_rig.model.get();
}

void TestSetting::cleanup()
{
    // A test that ends early on a failed check can leave folder renames set to fail. The reset
    // stands here, and not at the end of that test, so that the next test starts with working
    // renames in any case.
    FolderRenameFailer::Reset();
    m_rig.Stop();
}

// Opens the settings dialog on page and blocks until it closes. The zero timer fires inside the
// event loop of exec(), so act finds the dialog running. If act leaves it open, for instance
// because OK was refused, it is rejected and the result is 0; an accepted dialog gives 1.
int TestSetting::Run(int page, const std::function<void(CVCSetting&, Ui_SettingDialog*)>& act)
{
    CVCSetting dialog(m_model, page, nullptr);
    QTimer::singleShot(0, &dialog, [&] {
        act(dialog, dialog.GetForm());
        if (dialog.isVisible())
            dialog.reject();
    });
    return dialog.exec();
}

// Gives the dialog its list and current group before exec(), runs act as Run does, and reads both
// back after closing while the dialog still exists. The outputs are read after Cancel too, which
// lets a test check that a refused list was left as it was given. Either output may be null.
int TestSetting::RunGroups(
    const QStringList& names, const QString& current,
    const std::function<void(CVCSelectMeasDataEnvironment&, Ui_SelectMeasDataEnvironmentDialog*)>& act,
    QStringList* namesOut, QString* currentOut)
{
    CVCSelectMeasDataEnvironment dialog(m_model, nullptr);
    dialog.SetUserEnvironmentList(names);
    dialog.SetCurrentUserEnvironment(current);
    QTimer::singleShot(0, &dialog, [&] {
        act(dialog, dialog.GetForm());
        if (dialog.isVisible())
            dialog.reject();
    });
    const int result = dialog.exec();
    if (namesOut)
        *namesOut = dialog.GetUserEnvironmentList();
    if (currentOut)
        *currentOut = dialog.GetCurrentUserEnvironment();
    return result;
}

void TestSetting::StoreSetting(const std::function<void(tSetting&)>& change)
{
    tSetting setting = m_model->GetSetting();
    change(setting);
    QCOMPARE(m_model->SetSetting(setting), 0);
}

// ---- the settings dialog -------------------------------------------------------------------------------------

void TestSetting::opensOnTheGivenPage_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("tab");
    QTest::newRow("page 0") << 0 << "Measurement Option";
    QTest::newRow("page 1") << 1 << "Environment";
}

void TestSetting::opensOnTheGivenPage()
{
    QFETCH(int, page);
    QFETCH(QString, tab);
    QString shown;
    Run(page, [&](CVCSetting&, Ui_SettingDialog* ui) {
        // Compares the tab by its text and not its index, so the check fails if the pages are put
        // in another order.
        shown = ui->tabSetting->tabText(ui->tabSetting->currentIndex());
    });
    QCOMPARE(shown, tab);
}

void TestSetting::fitsASmallScreen_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("Measurement Option") << 0 << QStringList { "Mervik" };
    QTest::newRow("Measurement Option with the misalignment box") << 0 << QStringList { "Mervik", "/PosGap" };
    QTest::newRow("Environment") << 1 << QStringList { "Mervik" };
}

void TestSetting::fitsASmallScreen()
{
    // At its default size, in the font the program starts with, each page
    // fits a 1024 x 768 screen and shows every text whole.
    QFETCH(int, page);
    QFETCH(QStringList, arguments);
    // init has already started the rig without these arguments. It is started again because the
    // program arguments are handed over at the start, and the model is fetched anew because the
    // earlier one is gone.
    m_rig.Start(arguments);
    m_model = m_rig.model.get();
    // The font belongs to the whole application. It is put back before the checks below, because a
    // failing check returns at once and would leave the later tests running in the changed font.
    const QFont before = QApplication::font();
    QApplication::setFont(GetBasicFont());
    QSize size;
    QStringList cut;
    Run(page, [&](CVCSetting& dialog, Ui_SettingDialog*) {
        const QImage shot = dialog.grab().toImage();
        // With MERVIK_SHOTS set to a folder, a picture of each tested page is saved there as
        // setting0.png or setting1.png. Both rows for page 0 write the same file, so the later one
        // remains.
        if (qEnvironmentVariableIsSet("MERVIK_SHOTS"))
            shot.save(qEnvironmentVariable("MERVIK_SHOTS") + QStringLiteral("/setting%1.png").arg(page));
        size = dialog.size();
        cut = CutTextCheck::FindCutTexts(&dialog);
    });
    QApplication::setFont(before);
    // The size of the dialog does not include the window frame, so the height of a title bar is
    // added before comparing with the height of the screen.
    QVERIFY2(size.width() <= CutTextCheck::ScreenWidth
                 && size.height() + CutTextCheck::TitleBarHeight <= CutTextCheck::ScreenHeight,
             qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1String(", "))));
}

// The box appears only for exactly "/PosGap" directly after the program name. In a later place or
// in small letters it has no effect, and the stored true has to survive OK. In the last row the
// test unticks the box, so false is stored.
void TestSetting::misalignmentSetting_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("stored");
    QTest::newRow("without /PosGap the stored value is kept") << QStringList { "Mervik" } << false << true;
    QTest::newRow("/PosGap not first") << QStringList { "Mervik", "x", "/PosGap" } << false << true;
    QTest::newRow("/posgap in other case") << QStringList { "Mervik", "/posgap" } << false << true;
    QTest::newRow("with /PosGap the box stores it") << QStringList { "Mervik", "/PosGap" } << true << false;
}

void TestSetting::misalignmentSetting()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, shown);
    QFETCH(bool, stored);
    m_rig.Start(arguments);
    m_model = m_rig.model.get();
    StoreSetting([](tSetting& s) { s.CorrectionPosGapOff = true; });
    ModalWatcher watcher;
    bool present = false;
    bool checked = false;
    const int result = Run(0, [&](CVCSetting& dialog, Ui_SettingDialog* ui) {
        // Looked up by object name as well as through the form, so the test proves that the widget
        // does not exist in the dialog at all, not merely that the form's pointer is null.
        present = dialog.findChild<QCheckBox*>(QStringLiteral("checkCorrectionPosGapOFF")) != nullptr;
        if (ui->checkCorrectionPosGapOFF) {
            checked = ui->checkCorrectionPosGapOFF->isChecked();
            ui->checkCorrectionPosGapOFF->setChecked(false);
        }
        ui->okButton->click();
    });
    QCOMPARE(watcher.boxes.join("|"), QString());
    QCOMPARE(watcher.dialogs, QStringList());
    QCOMPARE(result, 1);
    QCOMPARE(present, shown);
    // One value covers both cases: without the box, checked stays at its initial false; with it,
    // the box must show the true stored above.
    QCOMPARE(checked, shown);
    QCOMPARE(m_model->GetSetting().CorrectionPosGapOff, stored);
}

// The rows of the combo box follow the order eng, jpn, deu, so "deu" stands at row 2. A stored
// code is matched without regard to letter case and comes back in small letters. An unknown code
// shows row 0 and OK stores "eng"; the notice does not appear for that, only when a language is
// picked.
void TestSetting::language_data()
{
    QTest::addColumn<QString>("storedCode");
    QTest::addColumn<QString>("chosenCode");
    QTest::addColumn<int>("shownRow");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QString>("storedAfter");
    const QString notice = "The change of the language becomes effective only after the next start of the software.";
    QTest::newRow("unchanged") << "deu" << QString() << 2 << QStringList() << "deu";
    QTest::newRow("code in other case") << "DEU" << QString() << 2 << QStringList() << "deu";
    QTest::newRow("a code no row carries") << "xyz" << QString() << 0 << QStringList() << "eng";
    QTest::newRow("another language") << "eng" << "jpn" << 0 << QStringList { notice } << "jpn";
}

void TestSetting::language()
{
    QFETCH(QString, storedCode);
    QFETCH(QString, chosenCode);
    QFETCH(int, shownRow);
    QFETCH(QStringList, boxes);
    QFETCH(QString, storedAfter);
    // Sets the code on the language object of the rig directly, so codes that the dialog would
    // never store, such as "xyz", can be tried.
    m_rig.language->SetCode(storedCode);
    ModalWatcher watcher;
    int row = -1;
    Run(1, [&](CVCSetting&, Ui_SettingDialog* ui) {
        row = ui->comboLanguage->currentIndex();
        // The row is found by the code it carries and not by its visible text, which may be
        // translated.
        if (!chosenCode.isEmpty())
            ui->comboLanguage->setCurrentIndex(ui->comboLanguage->findData(chosenCode));
        ui->okButton->click();
    });
    QCOMPARE(row, shownRow);
    QCOMPARE(watcher.boxes, boxes);
    QCOMPARE(m_model->GetLanguageCode(), storedAfter);
}

void TestSetting::languageWithoutTranslationFiles()
{
    // Without any translation file the choice still offers the language the
    // interface is in, and OK keeps it.
    for (const char* code : LANGUAGE_FILES)
        QFile::remove(LanguageFile(code));
    // The stored language is one whose file has just been removed. The dialog therefore cannot
    // offer it, shows English as its only entry, and OK replaces "jpn" with "eng".
    m_rig.language->SetCode(QStringLiteral("jpn"));
    QStringList offered;
    Run(1, [&](CVCSetting&, Ui_SettingDialog* ui) {
        for (int i = 0; i < ui->comboLanguage->count(); ++i)
            offered << ui->comboLanguage->itemText(i) + QLatin1Char(':') + ui->comboLanguage->itemData(i).toString();
        ui->okButton->click();
    });
    // The files are created again before the comparisons. A failing comparison ends the test here,
    // and later tests would then run without their languages.
    for (const char* code : LANGUAGE_FILES) {
        QFile file(LanguageFile(code));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QCOMPARE(offered, QStringList { "English(English):eng" });
    QCOMPARE(m_model->GetLanguageCode(), QStringLiteral("eng"));
}

void TestSetting::colorSpaceOfNewCharts()
{
    StoreSetting([](tSetting& s) { s.ColorSystem = 1; });
    QString shown;
    Run(1, [&](CVCSetting&, Ui_SettingDialog* ui) {
        shown = ui->comboColorSystemCreateChart->currentText();
        // The entry is picked by its text, so the check ties the words "8 Color" to the stored
        // value 6, just as the stored 1 has to read "RGB". A changed order of entries with
        // unchanged values would go through; a changed value would not.
        ui->comboColorSystemCreateChart->setCurrentIndex(ui->comboColorSystemCreateChart->findText("8 Color"));
        ui->okButton->click();
    });
    QCOMPARE(shown, QStringLiteral("RGB"));
    QCOMPARE(m_model->GetSetting().ColorSystem, 6);
}

// Stored values are hundredths: 5012 reads "50.12". Values outside the range are brought to its
// limit when shown, and OK stores that limit although nobody edited the field: -13000, or -130.00,
// becomes -128.00 and is stored as -12800; 10550 becomes 100.00 and is stored as 10000.
void TestSetting::channelValues_data()
{
    QTest::addColumn<int>("L");
    QTest::addColumn<int>("a");
    QTest::addColumn<QString>("shownL");
    QTest::addColumn<QString>("shownA");
    QTest::addColumn<int>("storedL");
    QTest::addColumn<int>("storedA");
    QTest::newRow("a* below the range") << 5012 << -13000 << "50.12" << "-128.00" << 5012 << -12800;
    QTest::newRow("L* above the range") << 10550 << 12700 << "100.00" << "127.00" << 10000 << 12700;
    QTest::newRow("values within") << 1 << -1 << "0.01" << "-0.01" << 1 << -1;
}

void TestSetting::channelValues()
{
    QFETCH(int, L);
    QFETCH(int, a);
    QFETCH(QString, shownL);
    QFETCH(QString, shownA);
    QFETCH(int, storedL);
    QFETCH(int, storedA);
    StoreSetting([&](tSetting& s) {
        // The list counts from 0 and the widgets from 1, so Channels[5] is shown in the fields
        // named Color6.
        s.Channels[5].L = L;
        s.Channels[5].A = a;
    });
    QString textL;
    QString textA;
    QString preview;
    QString readOnlyL;
    Run(1, [&](CVCSetting&, Ui_SettingDialog* ui) {
        textL = ui->spinColor6L->text();
        textA = ui->spinColor6a->text();
        preview = ui->labelColor6Color->styleSheet();
        readOnlyL = ui->labelColor1L->text();
        ui->okButton->click();
    });
    QCOMPARE(textL, shownL);
    QCOMPARE(textA, shownA);
    // The preview gets its colour through a style sheet. Only the form is checked, three whole
    // numbers and nothing else, because the colour itself depends on the conversion from Lab.
    QVERIFY2(QRegularExpression(QStringLiteral("^background-color : rgb\\(\\d+,\\d+,\\d+\\);$")).match(preview).hasMatch(),
             qPrintable(preview));
    // The first row is a label and not an input field. It shows the model's built-in channel,
    // formatted with a point and two decimals.
    QCOMPARE(readOnlyL, QString::number(m_model->GetChannels()[0].L / 100.0, 'f', 2));
    QCOMPARE(m_model->GetSetting().Channels[5].L, storedL);
    QCOMPARE(m_model->GetSetting().Channels[5].A, storedA);
}

void TestSetting::defaultChannels_data()
{
    QTest::addColumn<bool>("ok");
    QTest::newRow("Default then Cancel") << false;
    QTest::newRow("Default then OK") << true;
}

void TestSetting::defaultChannels()
{
    QFETCH(bool, ok);
    // Channels 4 to 7 are the editable ones here. They get values that differ from the built-in
    // ones, "Ink 5" to "Ink 8" with L 1234, so that a Default which did nothing could not go
    // unnoticed.
    StoreSetting([](tSetting& s) {
        for (int i = 4; i < 8; ++i) {
            s.Channels[i].Name = QStringLiteral("Ink %1").arg(i + 1);
            s.Channels[i].L = 1234;
        }
    });
    const QList<tSetting::Channel> before = m_model->GetSetting().Channels;
    Run(1, [&](CVCSetting&, Ui_SettingDialog* ui) {
        // Default fills in the fields of the dialog only. Whether the values reach the store is
        // decided by the button pressed next: OK must give the built-in channels, Cancel the ones
        // read into before.
        ui->pushDefault->click();
        (ok ? ui->okButton : ui->cancelButton)->click();
    });
    const QList<tSetting::Channel> builtIn = m_model->GetChannels();
    const QList<tSetting::Channel> after = m_model->GetSetting().Channels;
    for (int i = 4; i < 8; ++i) {
        const tSetting::Channel& expected = ok ? builtIn[i] : before[i];
        QCOMPARE(after[i].Name, expected.Name);
        QCOMPARE(after[i].L, expected.L);
        QCOMPARE(after[i].A, expected.A);
        QCOMPARE(after[i].B, expected.B);
    }
}

// A refusal is reported in one of two ways: by a message box, whose text stands in boxes, or by a
// message code, which stands in messages. The file name counts only while export is on and a given
// name is chosen, whereas the channel name is checked even with export off.
void TestSetting::checksAtOK_data()
{
    QTest::addColumn<bool>("autoSave");
    QTest::addColumn<bool>("givenName");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("rightConditions");
    QTest::addColumn<bool>("mainConditionsNone");
    QTest::addColumn<QString>("channelName");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QList<int>>("messages");

    const QList<int> none;
    QTest::newRow("all well") << true << true << "Run" << false << false << "Gold" << true << QStringList() << none;
    QTest::newRow("given name empty") << true << true << "" << false << false << "Gold" << false
                                      << QStringList { "File name is empty.\nPlease set file name." } << none;
    QTest::newRow("given name with a slash") << true << true << "a/b" << false << false << "Gold" << false
                                             << QStringList { "Unusable character is included." } << none;
    QTest::newRow("given name with a colon") << true << true << "a:b" << false << false << "Gold" << false
                                             << QStringList { "Unusable character is included." } << none;
    QTest::newRow("empty name with the data-list name")
        << true << false << "" << false << false << "Gold" << true << QStringList() << none;
    QTest::newRow("empty name without export") << false << true << "" << false << false << "Gold" << true
                                               << QStringList() << none;
    QTest::newRow("conditions at right, none ticked")
        << true << false << "" << true << false << "Gold" << false << QStringList() << QList<int> { 59 };
    // The same message 59 as in the row before, but here OK is accepted: the missing conditions
    // belong to the main screen, not to this dialog.
    QTest::newRow("main screen conditions, none there")
        << true << false << "" << false << true << "Gold" << true << QStringList() << QList<int> { 59 };
    QTest::newRow("channel name empty") << false << false << "" << false << false << "" << false
                                        << QStringList { "Channel name is empty." } << none;
}

void TestSetting::checksAtOK()
{
    QFETCH(bool, autoSave);
    QFETCH(bool, givenName);
    QFETCH(QString, fileName);
    QFETCH(bool, rightConditions);
    QFETCH(bool, mainConditionsNone);
    QFETCH(QString, channelName);
    QFETCH(bool, accepted);
    QFETCH(QStringList, boxes);
    QFETCH(QList<int>, messages);

    QTemporaryDir folder;
    // The conditions of the main screen are emptied before the dialog opens, because the dialog
    // has no field for them. The flag holds the chosen conditions as bits, so 0 means none.
    if (mainConditionsNone) {
        tMeasureConditionSetting main = m_model->GetMeasureConditionSetting(MainWindow);
        main.MeasureConditionFlag = 0;
        QCOMPARE(m_model->SetMeasureConditionSetting(main, MainWindow), 0);
    }
    ModalWatcher watcher;
    bool openAfterOK = false;
    const int result = Run(0, [&](CVCSetting& dialog, Ui_SettingDialog* ui) {
        ui->groupAutoSave->setChecked(autoSave);
        ui->lineSavePath->setText(folder.path());
        (givenName ? ui->radioTopPart : ui->radioAuto)->setChecked(true);
        ui->lineFileName->setText(fileName);
        (rightConditions ? ui->radioRight : ui->radioMainWindow)->setChecked(true);
        if (rightConditions) {
            // Unticks each condition at the right in column 1 and then in column 0, so that OK
            // finds none left. The conditions are the children of one top-level item in the tree.
            QTreeWidgetItem* conditions = ui->treeMeasureCondition->topLevelItem(MeasurementSettingTopCondition);
            for (int i = 0; i < conditions->childCount(); ++i)
                conditions->child(i)->setCheckState(1, Qt::Unchecked);
            for (int i = 0; i < conditions->childCount(); ++i)
                conditions->child(i)->setCheckState(0, Qt::Unchecked);
        }
        ui->lineColor7Name->setText(channelName);
        ui->okButton->click();
        // Read before act returns, since Run rejects a dialog left open and both outcomes would
        // then look closed.
        openAfterOK = dialog.isVisible();
    });
    QCOMPARE(result, accepted ? 1 : 0);
    QCOMPARE(openAfterOK, !accepted);
    QCOMPARE(watcher.boxes, boxes);
    QCOMPARE(m_rig.ack->codes, messages);
    // Export is off before the dialog opens, so after a refusal it has to be still off, even if
    // the box was ticked when OK was pressed.
    QCOMPARE(m_model->GetSetting().AutoSave, accepted && autoSave);
}

// The automatic export runs unattended after a measurement: settings with
// which every export could only fail are refused at OK with the reason.
void TestSetting::exportSettingsThatCanOnlyFail_data()
{
    QTest::addColumn<bool>("autoSave");
    QTest::addColumn<QString>("folder");     // "" the empty path; else relative to a temporary folder when "/..."
    QTest::addColumn<bool>("givenName");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("userCondition"); // the conditions at right: M1 and a user illuminant of 100 characters
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QList<int>>("messages");
    QTest::addColumn<QString>("lampName"); // the user illuminant's name, 100 L when not given
    const QList<int> none;
    const QList<int> path { MessageSettingExportPath };
    const QList<int> tooLong { MessageSettingFileNameTooLong };
    QTest::newRow("relative folder") << true << "relexp" << true << "Run" << false << false << path << QString();
    QTest::newRow("relative folder, data-list name") << true << "relexp" << false << "" << false << false << path << QString();
    QTest::newRow("empty folder") << true << "" << false << "" << false << false << path << QString();
    QTest::newRow("relative folder, export off") << false << "relexp" << true << "Run" << false << true << none << QString();
    QTest::newRow("full folder") << true << "/" << true << "Run" << false << true << none << QString();
    // 250 bytes of name and the 11 bytes added to it make 261, which is over the limit of 255.
    QTest::newRow("250-character name") << true << "/" << true << QString(250, 'R') << false << false << tooLong << QString();
    // Main window conditions M0 and M1, CSV: name, "0001", "_M0" and ".csv"
    // in 255 bytes.
    QTest::newRow("longest name that fits") << true << "/" << true << QString(244, 'R') << false << true << none << QString();
    // 245 + 4 + 3 + 4 = 256 bytes, one over the limit; the row before, with 244, comes to exactly
    // 255.
    QTest::newRow("one character more") << true << "/" << true << QString(245, 'R') << false << false << tooLong << QString();
    // The character takes two bytes in UTF-8, so 123 of them make 246 bytes, and with the 11 added
    // 257. Counted in characters the name would be only 134 long and would wrongly pass.
    QTest::newRow("multi-byte characters count as bytes")
        << true << "/" << true << QString(123, QChar(0x00E9)) << false << false << tooLong << QString();
    // Fits "_M1", not the user illuminant's condition: the illuminant's name is the cause, and named.
    const QList<int> illuminant { MessageSettingIlluminantNameTooLong };
    // The name, the number, the illuminant's 100 characters and the extension already make 150 + 4
    // + 100 + 4 = 258 bytes, while the "_M1" file needs only 161.
    QTest::newRow("too long for a user illuminant's file")
        << true << "/" << true << QString(150, 'R') << true << false << illuminant << QString(100, 'L');
    // Each of these characters takes three bytes in UTF-8, so the illuminant's name alone is 300
    // bytes long and no file name, however short, could fit.
    QTest::newRow("one character, an illuminant named in 100 multi-byte characters")
        << true << "/" << true << "R" << true << false << illuminant << QString(100, QChar(0x3042));
    QTest::newRow("one character, an illuminant of 100 characters")
        << true << "/" << true << "R" << true << true << none << QString(100, 'L');
    // The typed name of 250 characters would be refused as a given name. With the data-list name
    // chosen it is not used, so OK accepts it.
    QTest::newRow("data-list name is not checked here")
        << true << "/" << false << QString(250, 'R') << false << true << none << QString();
}

void TestSetting::exportSettingsThatCanOnlyFail()
{
    QFETCH(bool, autoSave);
    QFETCH(QString, folder);
    QFETCH(bool, givenName);
    QFETCH(QString, fileName);
    QFETCH(bool, userCondition);
    QFETCH(bool, accepted);
    QFETCH(QList<int>, messages);
    QFETCH(QString, lampName);

    QTemporaryDir home;
    tIlluminantData lamp;
    // The rows that give no illuminant name still need a valid illuminant in the store, so they
    // get the default of 100 letters. The wavelengths 300 to 780 in steps of 5 make 97 values; the
    // whole array is filled, so none of them is undefined.
    lamp.Name = lampName.isEmpty() ? QString(100, 'L') : lampName;
    lamp.StartWavelength = 300;
    lamp.Pitch = 5;
    lamp.EndWavelength = 780;
    std::fill(std::begin(lamp.Spectrum), std::end(lamp.Spectrum), 50.0f);
    CIlluminantData* store = m_model->findChild<CIlluminantData*>();
    QVERIFY(store);
    QCOMPARE(store->SetIlluminantData(1, new tIlluminantData[1] { lamp }), 0);
    QCOMPARE(store->SetIlluminantDataList(), 0);
    tMeasureConditionSetting main = m_model->GetMeasureConditionSetting(MainWindow);
    // The main screen gets M0 and M1, the conditions behind the 255-byte sum in the data rows. The
    // dialog's own conditions, set below, are M1 and the first user illuminant; userCondition
    // decides which of the two sets the export uses.
    main.MeasureConditionFlag =
        GetMeasureConditionFlag(MeasureConditionM0) | GetMeasureConditionFlag(MeasureConditionM1);
    QCOMPARE(m_model->SetMeasureConditionSetting(main, MainWindow), 0);
    StoreSetting([&](tSetting& s) {
        s.OutputMethod = 0;
        s.SaveFormat = 0;
        s.MeasureConditionKind = userCondition ? 1 : 0;
        s.MeasureCondition = main;
        s.MeasureCondition.MeasureConditionFlag = GetMeasureConditionFlag(MeasureConditionM1)
            | GetMeasureConditionFlag(MeasureConditionUserIlluminant1);
    });
    // A folder of "/" becomes the temporary folder followed by a slash, which is a full path.
    // "relexp" and the empty path go into the field as they are.
    const QString path = folder.startsWith('/') ? home.path() + folder : folder;
    ModalWatcher watcher;
    // A question that comes up at OK is answered with Yes, so it cannot be the reason for a
    // refusal. What is left to refuse the settings are the checks under test.
    watcher.answer = QMessageBox::Yes;
    bool openAfterOK = false;
    const int result = Run(0, [&](CVCSetting& dialog, Ui_SettingDialog* ui) {
        ui->groupAutoSave->setChecked(autoSave);
        ui->lineSavePath->setText(path);
        (givenName ? ui->radioTopPart : ui->radioAuto)->setChecked(true);
        ui->lineFileName->setText(fileName);
        ui->okButton->click();
        openAfterOK = dialog.isVisible();
    });
    QCOMPARE(result, accepted ? 1 : 0);
    QCOMPARE(openAfterOK, !accepted);
    QCOMPARE(m_rig.ack->codes, messages);
    // The message must contain the name of the illuminant, so the user learns which name to
    // shorten; the expected text is built from the same table entry with the name filled in.
    if (messages.contains(MessageSettingIlluminantNameTooLong))
        QCOMPARE(m_model->ErrorMessageText(MessageSettingIlluminantNameTooLong),
                 GetErrorData(MessageSettingIlluminantNameTooLong).message.arg(lamp.Name));
    QCOMPARE(m_model->GetSetting().AutoSave, accepted && autoSave);
}

// The typed name is compared as the beginning of the files in the folder, with letter case and the
// extension of the chosen format taken into account. Wherever no question is expected the answer
// is No, so a question asked by mistake would also show as a refused OK.
void TestSetting::overwriteQuestion_data()
{
    QTest::addColumn<QString>("storedName");
    QTest::addColumn<QString>("typedName");
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("questions");
    QTest::addColumn<bool>("accepted");
    // The folder holds Run0001.csv, Run0002.CSV and a folder Job0001.csv.
    QTest::newRow("unchanged name, folder and format") << "Run" << "Run" << 0 << int(QMessageBox::No) << 0 << true;
    QTest::newRow("beginning of an existing name, No")
        << "Other" << "Run00" << 0 << int(QMessageBox::No) << 1 << false;
    QTest::newRow("beginning of an existing name, Yes")
        << "Other" << "Ru" << 0 << int(QMessageBox::Yes) << 1 << true;
    QTest::newRow("other letter case of the name") << "Other" << "run" << 0 << int(QMessageBox::No) << 0 << true;
    QTest::newRow("a folder is no file") << "Other" << "Job" << 0 << int(QMessageBox::No) << 0 << true;
    QTest::newRow("another format's extension")
        << "Other" << "Run" << 2 << int(QMessageBox::No) << 0 << true;
}

void TestSetting::overwriteQuestion()
{
    QFETCH(QString, storedName);
    QFETCH(QString, typedName);
    QFETCH(int, format);
    QFETCH(int, answer);
    QFETCH(int, questions);
    QFETCH(bool, accepted);
    QTemporaryDir folder;
    for (const char* name : { "Run0001.csv", "Run0002.CSV" }) {
        QFile file(folder.filePath(QLatin1String(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("Job0001.csv")));
    // Makes sure that format 2 has an extension other than .csv. If it had the same one, the last
    // data row would prove nothing.
    QCOMPARE(GetMeasfileExtension(unsigned(2)) == QStringLiteral(".csv"), false);
    // This is the state the dialog compares with at OK: export on, a given name, the folder
    // prepared above and format 0, which is .csv. Rows that store "Other" therefore always count
    // as a changed name.
    StoreSetting([&](tSetting& s) {
        s.AutoSave = true;
        s.FileNameKind = 1;
        s.FileName = storedName;
        s.SavePath = folder.path();
        s.SaveFormat = 0;
    });
    ModalWatcher watcher;
    watcher.answer = QMessageBox::StandardButton(answer);
    const int result = Run(0, [&](CVCSetting&, Ui_SettingDialog* ui) {
        ui->lineFileName->setText(typedName);
        ui->comboSaveFormat->setCurrentIndex(format);
        ui->okButton->click();
    });
    QCOMPARE(watcher.boxes.size(), questions);
    // The box begins with the name concerned, which differs from row to row, so only the fixed end
    // of its text is compared.
    if (questions > 0)
        QVERIFY(watcher.boxes.first().endsWith(" already exists. Are you sure you want to overwrite?"));
    QCOMPARE(result, accepted ? 1 : 0);
}

// The number 7 stands for a series in progress. It goes on while the target of the export is the
// same and falls back to 0 once the folder, the kind of name, the name or the format changes or
// export is turned off.
void TestSetting::runningNumber_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("number");
    QTest::newRow("nothing changed") << "" << 7;
    QTest::newRow("export turned off") << "off" << 0;
    // Ticking the box off and on again leaves 7 in place, so the number is decided from the state
    // at OK and not reset by the click itself.
    QTest::newRow("export off and on again") << "off-on" << 7;
    QTest::newRow("folder changed") << "folder" << 0;
    QTest::newRow("name type changed") << "type" << 0;
    QTest::newRow("name changed") << "name" << 0;
    QTest::newRow("format changed") << "format" << 0;
    QTest::newRow("only the conditions changed") << "conditions" << 7;
}

void TestSetting::runningNumber()
{
    QFETCH(QString, change);
    QFETCH(int, number);
    QTemporaryDir folder;
    StoreSetting([&](tSetting& s) {
        s.AutoSave = true;
        s.FileNameKind = 1;
        s.FileName = QStringLiteral("Run");
        s.SavePath = folder.path();
        s.FileNumber = 7;
        s.MeasureConditionKind = 0;
    });
    ModalWatcher watcher;
    // If the changed name or folder raises a question, Yes lets OK go through; a refused dialog
    // would store nothing and the number would stay 7 for the wrong reason.
    watcher.answer = QMessageBox::Yes;
    Run(0, [&](CVCSetting&, Ui_SettingDialog* ui) {
        if (change == "off" || change == "off-on")
            ui->groupAutoSave->setChecked(false);
        if (change == "off-on")
            ui->groupAutoSave->setChecked(true);
        if (change == "folder")
            ui->lineSavePath->setText(folder.path() + "/sub");
        if (change == "type")
            ui->radioAuto->setChecked(true);
        if (change == "name")
            ui->lineFileName->setText("Proof");
        if (change == "format")
            ui->comboSaveFormat->setCurrentIndex(3);
        if (change == "conditions") {
            // The first condition is turned to the opposite of what it is, so the row makes a real
            // change whatever the default state was.
            QTreeWidgetItem* conditions = ui->treeMeasureCondition->topLevelItem(MeasurementSettingTopCondition);
            conditions->child(0)->setCheckState(1, conditions->child(0)->checkState(1) == Qt::Checked
                                                       ? Qt::Unchecked : Qt::Checked);
        }
        ui->okButton->click();
    });
    QCOMPARE(m_model->GetSetting().FileNumber, number);
}

void TestSetting::dataGroupsReachTheModelAtOKOnly_data()
{
    QTest::addColumn<bool>("ok");
    QTest::newRow("Cancel") << false;
    QTest::newRow("OK") << true;
}

// Adds a group in the inner dialog, accepts that dialog and then ends the outer one with OK or
// Cancel. The inner OK changes only what the settings dialog holds, so the label shows Lab in both
// rows, while the model may know Lab only after the outer OK.
void TestSetting::dataGroupsReachTheModelAtOKOnly()
{
    QFETCH(bool, ok);
    const QStringList before = m_model->GetUserEnvironments();
    const QString current = m_model->GetSetting().Environment;
    ModalWatcher watcher;
    // This runs when the data-group dialog opens. It has to press a button that closes the dialog,
    // because the click on Change in the outer dialog does not return before that.
    watcher.onDialog = [](QDialog* dialog) {
        auto* groups = qobject_cast<CVCSelectMeasDataEnvironment*>(dialog);
        QVERIFY(groups);
        groups->GetForm()->editDataGroup->setText(QStringLiteral("Lab"));
        groups->GetForm()->pushAdd->click();
        groups->GetForm()->pushOK->click();
    };
    QString label;
    Run(1, [&](CVCSetting&, Ui_SettingDialog* ui) {
        ui->pushChange->click();
        // The click on Change has returned, so the inner dialog is closed and the label already
        // shows its result.
        label = ui->labelEnvironment->text();
        (ok ? ui->okButton : ui->cancelButton)->click();
    });
    QCOMPARE(watcher.dialogs, QStringList { QStringLiteral("Select Data Group") });
    QCOMPARE(label, QStringLiteral("Lab"));
    // The new group comes at the end of the list and is also the current one, since adding a group
    // selects it.
    QCOMPARE(m_model->GetUserEnvironments(), ok ? before + QStringList { "Lab" } : before);
    QCOMPARE(m_model->GetSetting().Environment, ok ? QStringLiteral("Lab") : current);
}

void TestSetting::renamingTheCurrentGroupThroughTheDialogs()
{
    const QString home = m_model->GetDocumentData()->GetHomePath();
    QVERIFY(QDir().mkpath(home + "/Chart/Data/00001"));
    QVERIFY(QDir().mkpath(home + "/Density/Data/00001"));
    // The folders were made behind the model's back. Reading the groups again makes it list Data,
    // which the next line then stores as the current group.
    m_model->GetDocumentData()->ReadUserEnvironment();
    StoreSetting([](tSetting& s) { s.Environment = QStringLiteral("Data"); });
    // The spy has to exist before the dialog runs, because the charts are reloaded while OK is
    // being handled.
    QSignalSpy reloaded(m_model, &CModel::ReadDesignationChartFinished);
    ModalWatcher watcher;
    watcher.onDialog = [](QDialog* dialog) {
        auto* groups = qobject_cast<CVCSelectMeasDataEnvironment*>(dialog);
        QTableWidgetItem* item = groups->GetForm()->tableDataGroup->item(0, 0);
        item->setText(QStringLiteral("Proofs 2026"));
        groups->GetForm()->pushOK->click();
    };
    Run(1, [&](CVCSetting&, Ui_SettingDialog* ui) {
        ui->pushChange->click();
        ui->okButton->click();
    });
    QVERIFY(m_rig.ack->codes.isEmpty());
    QCOMPARE(m_model->GetUserEnvironments(), QStringList { "Proofs 2026" });
    // The numbered folder inside is checked and not just the group's own, which shows that the
    // content moved along and that no empty folder was created under the new name.
    QVERIFY(QDir(home + "/Chart/Proofs 2026/00001").exists());
    QVERIFY(QDir(home + "/Density/Proofs 2026/00001").exists());
    QVERIFY(!QDir(home + "/Chart/Data").exists());
    QVERIFY(reloaded.count() >= 1);
    // The settings file names the new group.
    m_rig.Restart();
    m_model = m_rig.model.get();
    QCOMPARE(m_model->GetSetting().Environment, QStringLiteral("Proofs 2026"));
    QCOMPARE(m_model->GetUserEnvironments(), QStringList { "Proofs 2026" });
}

void TestSetting::renamingAGroupWithoutDensityFolders_data()
{
    QTest::addColumn<QString>("taken"); // a folder that stands under the new name
    QTest::addColumn<QList<int>>("messages");
    QTest::addColumn<QString>("current");
    QTest::newRow("renamed") << QString() << QList<int>() << "Lab 2";
    // Lab has no density folder to move, but a folder Lab 2 already stands there. Renaming Lab
    // would silently join it to foreign measurements, so the rename is refused; the selection of
    // Lab is dropped with it and Data stays current.
    QTest::newRow("the new name taken in the density store")
        << "/Density/Lab 2" << QList<int> { MessageDataGroupRenameFailed } << "Data";
}

void TestSetting::renamingAGroupWithoutDensityFolders()
{
    QFETCH(QString, taken);
    QFETCH(QList<int>, messages);
    QFETCH(QString, current);
    // Lab was added beside the current group Data and measured in; the
    // store has no density chart, so Lab has no density folder.
    const QString home = m_model->GetDocumentData()->GetHomePath();
    // Whatever the density store held is removed and an empty folder put back, so neither group
    // has a density folder, whatever the rig created at its start.
    QVERIFY(QDir(home + "/Density").removeRecursively());
    QVERIFY(QDir().mkpath(home + "/Density"));
    QVERIFY(QDir().mkpath(home + "/Chart/Data/00000"));
    QVERIFY(QDir().mkpath(home + "/Chart/Lab/00000"));
    QFile measure(home + "/Chart/Lab/00000/00001.mvmeas");
    QVERIFY(measure.open(QIODevice::WriteOnly));
    measure.write("measured");
    measure.close();
    m_model->GetDocumentData()->ReadUserEnvironment();
    StoreSetting([](tSetting& s) { s.Environment = QStringLiteral("Data"); });
    QCOMPARE(m_model->GetUserEnvironments(), QStringList({ "Data", "Lab" }));
    // Created only after the group list has been read and checked, so that the folder in the way
    // does not itself appear in the list expected above.
    if (!taken.isEmpty())
        QVERIFY(QDir().mkpath(home + taken));

    ModalWatcher watcher;
    watcher.onDialog = [](QDialog* dialog) {
        auto* groups = qobject_cast<CVCSelectMeasDataEnvironment*>(dialog);
        // The row selected (so made the current group), then its name edited.
        groups->GetForm()->tableDataGroup->setCurrentCell(1, 0);
        groups->GetForm()->tableDataGroup->item(1, 0)->setText(QStringLiteral("Lab 2"));
        groups->GetForm()->pushOK->click();
    };
    Run(1, [&](CVCSetting&, Ui_SettingDialog* ui) {
        ui->pushChange->click();
        ui->okButton->click();
    });
    QCOMPARE(m_rig.ack->codes, messages);
    const bool renamed = messages.isEmpty();
    QCOMPARE(m_model->GetUserEnvironments(), QStringList({ "Data", renamed ? "Lab 2" : "Lab" }));
    // The measurement must lie under whichever name is valid afterwards, and the next check makes
    // sure the old folder is gone after a rename: the folder is moved, not copied.
    QVERIFY(QFileInfo(home + "/Chart/" + (renamed ? "Lab 2" : "Lab") + "/00000/00001.mvmeas").isFile());
    QCOMPARE(QFileInfo::exists(home + "/Chart/Lab"), !renamed);
    // A failed rename leaves the current group as it was.
    QCOMPARE(m_model->GetSetting().Environment, current);
    // After the restart the current group comes from the stored settings, so this shows that the
    // outcome was saved and not merely held in memory.
    m_rig.Restart();
    m_model = m_rig.model.get();
    QCOMPARE(m_model->GetSetting().Environment, current);
}

void TestSetting::swappingTwoGroupNames_data()
{
    QTest::addColumn<bool>("blocked"); // a file stands where the swap puts a density folder
    QTest::newRow("swapped") << false;
    QTest::newRow("refused half-way") << true;
}

// Swaps the names of two groups by way of a third name. Each file contains the name of the group
// it was made in, so after the swap its content tells where the folder came from. In the blocked
// row one move cannot be done, and the moves made before it have to be taken back.
void TestSetting::swappingTwoGroupNames()
{
    QFETCH(bool, blocked);
    // Data, the current group, and Xm each hold a measurement that names it.
    const QString home = m_model->GetDocumentData()->GetHomePath();
    const auto write = [](const QString& path, const QByteArray& bytes) {
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    // Returns an empty string if the file cannot be opened. As no file here is written empty, a
    // missing file never equals an expected content.
    const auto read = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    for (const char* group : { "Data", "Xm" }) {
        write(home + "/Chart/" + group + "/00000/00001.mvmeas", group);
        write(home + "/Density/" + group + "/00001/00001.mvmeas", group);
    }
    // The folder Density/Data is replaced by a plain file of the same name. Xm's density folder
    // has to become Density/Data during the swap, and that move fails because the name is taken.
    if (blocked) {
        QVERIFY(QDir(home + "/Density/Data").removeRecursively());
        write(home + "/Density/Data", "not a group");
    }
    m_model->GetDocumentData()->ReadUserEnvironment();
    StoreSetting([](tSetting& s) { s.Environment = QStringLiteral("Data"); });
    QCOMPARE(m_model->GetUserEnvironments(), QStringList({ "Data", "Xm" }));

    // Data -> T, Xm -> Data, T -> Xm: each step is accepted by the dialog.
    ModalWatcher watcher;
    watcher.onDialog = [](QDialog* dialog) {
        auto* groups = qobject_cast<CVCSelectMeasDataEnvironment*>(dialog);
        QTableWidget* table = groups->GetForm()->tableDataGroup;
        table->item(0, 0)->setText(QStringLiteral("T"));
        // Making row 1 current and later going back to row 0 leaves the person's own group
        // selected at the end. Row 0 goes Data, T, Xm and row 1 goes Xm, Data, so that no two rows
        // carry one name after any step.
        table->setCurrentCell(1, 0);
        table->item(1, 0)->setText(QStringLiteral("Data"));
        table->setCurrentCell(0, 0);
        table->item(0, 0)->setText(QStringLiteral("Xm"));
        groups->GetForm()->pushOK->click();
    };
    QString label;
    Run(1, [&](CVCSetting&, Ui_SettingDialog* ui) {
        ui->pushChange->click();
        // Read before OK, when no folder has moved yet. That is why it shows Xm in the blocked row
        // as well.
        label = ui->labelEnvironment->text();
        ui->okButton->click();
    });
    // The person's group is the first row, now named Xm.
    QCOMPARE(label, QStringLiteral("Xm"));
    QCOMPARE(m_rig.ack->codes, blocked ? QList<int> { MessageDataGroupRenameFailed } : QList<int>());
    if (blocked) {
        // The model keeps the single rename that failed, which is Xm to Data, so the message can
        // name that pair and not the whole swap.
        QCOMPARE(m_model->GetUserEnvironmentFailure().From, QStringLiteral("Xm"));
        QCOMPARE(m_model->GetUserEnvironmentFailure().To, QStringLiteral("Data"));
    }
    // Either both names changed or neither; the current group is the one
    // that holds the person's measurements, under its name of now.
    const QString mine = blocked ? QStringLiteral("Data") : QStringLiteral("Xm");
    const QString other = blocked ? QStringLiteral("Xm") : QStringLiteral("Data");
    QCOMPARE(m_model->GetSetting().Environment, mine);
    // Holds in both rows: after the swap the folder Xm contains "Data", and after a refusal the
    // folder Data still does. Either way the current group is the one with the person's own
    // measurements.
    QCOMPARE(read(home + "/Chart/" + mine + "/00000/00001.mvmeas"), QStringLiteral("Data"));
    QCOMPARE(read(home + "/Chart/" + other + "/00000/00001.mvmeas"), QStringLiteral("Xm"));
    QCOMPARE(read(home + "/Density/" + other + "/00001/00001.mvmeas"), QStringLiteral("Xm"));
    if (blocked)
        QCOMPARE(read(home + "/Density/Data"), QStringLiteral("not a group"));
    else
        QCOMPARE(read(home + "/Density/Xm/00001/00001.mvmeas"), QStringLiteral("Data"));
    m_rig.Restart();
    m_model = m_rig.model.get();
    // The list reads the same whether or not the swap took place, since both names exist either
    // way. Only the current group and the contents checked above tell the two outcomes apart.
    QCOMPARE(m_model->GetUserEnvironments(), QStringList({ "Data", "Xm" }));
    QCOMPARE(m_model->GetSetting().Environment, mine);
}

// The new group has no measurement yet, so nothing but the group itself can bring it back after a
// restart. Adding it selects it; the test then selects Data again, so the restart must also keep a
// current group other than the newest.
void TestSetting::anAddedGroupOutlastsARestart()
{
    const QString home = m_model->GetDocumentData()->GetHomePath();
    QVERIFY(QDir().mkpath(home + "/Chart/Data/00000"));
    m_model->GetDocumentData()->ReadUserEnvironment();
    StoreSetting([](tSetting& s) { s.Environment = QStringLiteral("Data"); });
    ModalWatcher watcher;
    watcher.onDialog = [](QDialog* dialog) {
        auto* groups = qobject_cast<CVCSelectMeasDataEnvironment*>(dialog);
        groups->GetForm()->editDataGroup->setText(QStringLiteral("Press B"));
        groups->GetForm()->pushAdd->click();
        // Data stays the current group.
        groups->GetForm()->tableDataGroup->setCurrentCell(0, 0);
        groups->GetForm()->pushOK->click();
    };
    Run(1, [&](CVCSetting&, Ui_SettingDialog* ui) {
        ui->pushChange->click();
        ui->okButton->click();
    });
    QVERIFY(m_rig.ack->codes.isEmpty());
    QCOMPARE(m_model->GetUserEnvironments(), QStringList({ "Data", "Press B" }));
    m_rig.Restart();
    m_model = m_rig.model.get();
    QCOMPARE(m_model->GetUserEnvironments(), QStringList({ "Data", "Press B" }));
    QCOMPARE(m_model->GetSetting().Environment, QStringLiteral("Data"));
}

// A point and a comma are both taken as the decimal sign under each of these locales. The stored
// value is in hundredths: "65,5" gives 6550 and "7,25" gives 725. Reading the comma as a thousands
// separator under en_US would give 655 and fail.
void TestSetting::inkValuesUnderAnyLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("stored");
    QTest::newRow("German, a point") << "de_DE" << "65.5" << 6550;
    QTest::newRow("German, a comma") << "de_DE" << "65,5" << 6550;
    QTest::newRow("German, two decimals") << "de_DE" << "7,25" << 725;
    QTest::newRow("French, a comma") << "fr_FR" << "65,5" << 6550;
    QTest::newRow("English, a point") << "en_US" << "65.5" << 6550;
    QTest::newRow("English, a comma") << "en_US" << "65,5" << 6550;
}

void TestSetting::inkValuesUnderAnyLocale()
{
    QFETCH(QString, locale);
    QFETCH(QString, typed);
    QFETCH(int, stored);
    // A default-constructed QLocale is a copy of the current default, so this keeps the locale to
    // be restored. The guard puts it back on each way out, including the early return of a failed
    // comparison.
    const QLocale before;
    QLocale::setDefault(QLocale(locale));
    const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
    StoreSetting([](tSetting& s) {
        s.Channels[4].L = 6900;
        // This value is never edited. It must come back as -1234 under each locale, which shows
        // that OK does not damage a field merely by reading its text again.
        s.Channels[4].A = -1234;
    });
    QString fixedL;
    QString editedL;
    QString editedA;
    Run(1, [&](CVCSetting&, Ui_SettingDialog* ui) {
        fixedL = ui->labelColor1L->text();
        editedL = ui->spinColor5L->text();
        editedA = ui->spinColor5a->text();
        // Typed as a person types it: the whole field chosen, the keys pressed.
        ui->spinColor5L->selectAll();
        // Keys pass through the input check of the spin box one at a time, which setValue would
        // skip. An unaccepted decimal sign would be dropped here and change the stored number.
        QTest::keyClicks(ui->spinColor5L, typed);
        ui->okButton->click();
    });
    // The fixed and the editable rows read alike.
    QCOMPARE(fixedL, QString::number(m_model->GetChannels()[0].L / 100.0, 'f', 2));
    // Always a point and two decimals, even under a locale that writes 69,00.
    QCOMPARE(editedL, QStringLiteral("69.00"));
    QCOMPARE(editedA, QStringLiteral("-12.34"));
    QCOMPARE(m_model->GetSetting().Channels[4].L, stored);
    QCOMPARE(m_model->GetSetting().Channels[4].A, -1234);
}

// ---- the data-group dialog ------------------------------------------------------------------------------------

void TestSetting::dataGroupNameChecks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("message");
    QTest::newRow("empty") << "" << 55;
    QTest::newRow("slash") << "a/b" << 47;
    QTest::newRow("backslash") << "a\\b" << 47;
    QTest::newRow("question mark") << "what?" << 47;
    QTest::newRow("vertical bar") << "a|b" << 47;
    QTest::newRow("dot") << "." << 47;
    QTest::newRow("dot dot") << ".." << 47;
    QTest::newRow("leading dot") << ".hidden" << 47;
    QTest::newRow("tab") << "a\tb" << 47;
    QTest::newRow("line feed") << "a\nb" << 47;
    QTest::newRow("the same name") << "Data" << 48;
    // The limit counts bytes: this character takes two in UTF-8, so 128 of them make 256 and are
    // refused, while 127 and an "x" in the next row make 255 and just fit.
    QTest::newRow("256 bytes of UTF-8") << QString(128, QChar(0xE9)) << 6;
    QTest::newRow("255 bytes of UTF-8") << QString(127, QChar(0xE9)) + "x" << 0;
    // Names that look like the store's own files or numbered folders are reserved, in any letter
    // case and with a further ending such as .damaged. A group folder of such a name could be
    // taken for part of the store.
    QTest::newRow("a chart file's name") << "00001.mvchart" << int(MessageDataGroupNameReserved);
    QTest::newRow("a measurement file's name in capitals") << "00007.MVMEAS" << int(MessageDataGroupNameReserved);
    QTest::newRow("a kept copy's name") << "00001.mvchart.damaged" << int(MessageDataGroupNameReserved);
    QTest::newRow("a number") << "00001" << int(MessageDataGroupNameReserved);
    // Names are told apart as user illuminants' are: not by letter case or blanks.
    QTest::newRow("other letter case") << "data" << 48;
    QTest::newRow("a blank inside") << "Da ta" << 48;
    QTest::newRow("other letter case and a blank inside") << "d ATA" << 48;
    QTest::newRow("inner dot and blanks") << "Lab 2.1 (proof)" << 0;
    // Blanks around a name are no part of it: two rows never read alike.
    QTest::newRow("blanks only") << "   " << 55;
    QTest::newRow("an ideographic space only") << QString(QChar(0x3000)) << 55;
    QTest::newRow("the same name and a blank") << "Data " << 48;
    QTest::newRow("blanks around a new name") << "  Lab 2 " << 0;
}

// Adds the name and then presses OK in either case, so the list read afterwards shows what the
// dialog really took. After a refusal OK still works and returns the unchanged list with Data as
// current.
void TestSetting::dataGroupNameChecks()
{
    QFETCH(QString, name);
    QFETCH(int, message);
    QStringList names;
    QString current;
    bool okBefore = true;
    QString fieldAfter;
    RunGroups({ "Data" }, "Data", [&](CVCSelectMeasDataEnvironment&, Ui_SelectMeasDataEnvironmentDialog* ui) {
        okBefore = ui->pushOK->isEnabled();
        ui->editDataGroup->setText(name);
        ui->pushAdd->click();
        fieldAfter = ui->editDataGroup->text();
        ui->pushOK->click();
    }, &names, &current);
    QVERIFY(okBefore);
    if (message == 0) {
        QVERIFY(m_rig.ack->codes.isEmpty());
        // The name is stored without the blanks around it, so the expected name is trimmed as
        // well: "  Lab 2 " has to come back as "Lab 2".
        QCOMPARE(names, QStringList({ "Data", name.trimmed() }));
        QCOMPARE(current, name.trimmed());
        QCOMPARE(fieldAfter, QString());
    } else {
        QCOMPARE(m_rig.ack->codes, QList<int> { message });
        QCOMPARE(names, QStringList { "Data" });
        QCOMPARE(current, QStringLiteral("Data"));
        // A refused name stays in the field as it was typed, blanks included, so it can be
        // corrected; only an accepted one empties the field.
        QCOMPARE(fieldAfter, name);
    }
}

// Edits the name in row 0, Data, beside a second group Proof. The column shown is the text of the
// row directly after the edit: the new name without outer blanks, or Data again where the name on
// its own is not allowed.
void TestSetting::dataGroupEditedInPlace_data()
{
    QTest::addColumn<QString>("edited");
    QTest::addColumn<int>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("a new name") << "Lab" << 0 << "Lab";
    // Another group's name stays in the row: the names are checked together
    // at OK, which refuses them while two rows read alike.
    QTest::newRow("another group's name") << "Proof" << 48 << "Proof";
    QTest::newRow("empty") << "" << 55 << "Data";
    QTest::newRow("a colon") << "a:b" << 47 << "Data";
    QTest::newRow("dot dot") << ".." << 47 << "Data";
    QTest::newRow("its own name in other case") << "DATA" << 0 << "DATA";
    QTest::newRow("a chart file's name") << "00001.mvchart" << int(MessageDataGroupNameReserved) << "Data";
    QTest::newRow("blanks only") << "  " << 55 << "Data";
    QTest::newRow("another group's name in blanks") << " Proof " << 48 << "Proof";
    QTest::newRow("another group's name in small letters") << "proof" << 48 << "proof";
    QTest::newRow("its own name and a blank") << "Data " << 0 << "Data";
    QTest::newRow("a new name in blanks") << "  Lab " << 0 << "Lab";
}

void TestSetting::dataGroupEditedInPlace()
{
    QFETCH(QString, edited);
    QFETCH(int, message);
    QFETCH(QString, shown);
    QStringList names;
    QString text;
    bool closed = false;
    const int result = RunGroups({ "Data", "Proof" }, "Proof",
                                 [&](CVCSelectMeasDataEnvironment& dialog, Ui_SelectMeasDataEnvironmentDialog* ui) {
        ui->tableDataGroup->item(0, 0)->setText(edited);
        // Read directly after setText, because the dialog checks and corrects the name as part of
        // that change, before OK is pressed.
        text = ui->tableDataGroup->item(0, 0)->text();
        ui->pushOK->click();
        closed = !dialog.isVisible();
    }, &names);
    QCOMPARE(text, shown);
    // One message at most is expected, whether it comes at the edit or at OK, so the same name
    // must not be reported twice.
    QCOMPARE(m_rig.ack->codes, message == 0 ? QList<int>() : QList<int> { message });
    // A name refused at the edit is put back and OK takes the list; one
    // refused at OK keeps the dialog open, and Cancel then changes nothing.
    const bool refusedAtOK = message == 48;
    QCOMPARE(closed, !refusedAtOK);
    QCOMPARE(result, refusedAtOK ? 0 : 1);
    // After a refusal at OK, Run's counterpart for groups cancels the dialog, and the list is the
    // one handed in although the row read otherwise. In the other rows the list carries what the
    // row showed.
    QCOMPARE(names, refusedAtOK ? QStringList({ "Data", "Proof" }) : QStringList({ shown, "Proof" }));
}

// A clickedRow of -1 means no row is clicked. A current group missing from the list, or differing
// only in letter case, leaves no row selected when the dialog opens, and OK then returns the first
// group.
void TestSetting::dataGroupCurrentAtOK_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("current");
    QTest::addColumn<int>("clickedRow");
    QTest::addColumn<QString>("returned");
    QTest::addColumn<int>("shownRow");
    QTest::newRow("listed current selects its row") << QStringList { "A", "B", "C" } << "B" << -1 << "B" << 1;
    QTest::newRow("a clicked row") << QStringList { "A", "B", "C" } << "B" << 2 << "C" << 1;
    QTest::newRow("unlisted current: the first row") << QStringList { "A", "B" } << "Z" << -1 << "A" << -1;
    QTest::newRow("other case is not the same") << QStringList { "A", "B" } << "b" << -1 << "A" << -1;
}

void TestSetting::dataGroupCurrentAtOK()
{
    QFETCH(QStringList, names);
    QFETCH(QString, current);
    QFETCH(int, clickedRow);
    QFETCH(QString, returned);
    QFETCH(int, shownRow);
    QString out;
    // Starts at -2 because -1 is a real answer, namely that the table has no current row; a
    // callback that never ran would thus be noticed.
    int row = -2;
    const int result = RunGroups(names, current, [&](CVCSelectMeasDataEnvironment&,
                                                     Ui_SelectMeasDataEnvironmentDialog* ui) {
        row = ui->tableDataGroup->currentRow();
        if (clickedRow >= 0)
            ui->tableDataGroup->setCurrentCell(clickedRow, 0);
        ui->pushOK->click();
    }, nullptr, &out);
    QCOMPARE(result, 1);
    QCOMPARE(row, shownRow);
    QCOMPARE(out, returned);
}

// ---- renames as a person makes them --------------------------------------------------------------------------

namespace {

// The point is in the coordinates of the viewport, which is also the widget the mouse events below
// are sent to; sent to the table itself they would miss by the width of its headers and frame.
QPoint RowCentre(QTableWidget* table, int row)
{
    return table->visualItemRect(table->item(row, 0)).center();
}

// A click on a row: pressed and released.
void ClickRow(QTableWidget* table, int row)
{
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, RowCentre(table, row));
}

// A double click on a row, as the window system delivers it (press,
// release, double click, release), the name typed into the editor it opens
// and Return pressed.
void EditRow(QTableWidget* table, int row, const QString& name)
{
    // Taken once, before the first press, so the four events hit the same point even if the table
    // changes while handling them.
    const QPoint at = RowCentre(table, row);
    QTest::mousePress(table->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(table->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(table->viewport(), Qt::LeftButton, {}, at);
    QLineEdit* editor = nullptr;
    // The editor is a child of the viewport. One from an earlier edit may still exist, hidden and
    // waiting to be deleted, so only a visible one is accepted.
    for (QLineEdit* edit : table->viewport()->findChildren<QLineEdit*>()) {
        if (edit->isVisible())
            editor = edit;
    }
    QVERIFY2(editor, "the double click opened no editor");
    editor->selectAll();
    QTest::keyClicks(editor, name);
    // Closing the editor may delete it while the test waits. The QPointer then becomes null, which
    // the wait below counts as closed; a plain pointer would dangle.
    const QPointer<QLineEdit> open(editor);
    QTest::keyClick(editor, Qt::Key_Return);
    // The name is taken once the editor has closed.
    QTRY_VERIFY_WITH_TIMEOUT(!open || !open->isVisible(), 30000);
}

} // namespace

// Creates one measurement for each group under Chart and one under Density, each containing the
// group's name, and restarts the rig so the model finds the folders. The groups must be given in
// the order the model lists them, because the last line compares the lists.
void TestSetting::MakeGroups(const QStringList& groups, const QString& current)
{
    const QString home = m_model->GetDocumentData()->GetHomePath();
    for (const QString& group : groups) {
        for (const QString& path :
             { home + "/Chart/" + group + "/00000/00001.mvmeas", home + "/Density/" + group + "/00001/00001.mvmeas" }) {
            QVERIFY(QDir().mkpath(QFileInfo(path).path()));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(group.toUtf8());
        }
    }
    m_rig.Restart();
    m_model = m_rig.model.get();
    // Stored after the restart, since only then does the model know the groups just made.
    StoreSetting([&](tSetting& s) { s.Environment = current; });
    QCOMPARE(m_model->GetUserEnvironments(), groups);
}

QString TestSetting::MeasurementOf(const QString& group) const
{
    // The group whose measurements lie in the folders of `group`, under
    // Chart and Density alike; empty when they disagree or are missing.
    const QString home = m_model->GetDocumentData()->GetHomePath();
    QFile chart(home + "/Chart/" + group + "/00000/00001.mvmeas");
    QFile density(home + "/Density/" + group + "/00001/00001.mvmeas");
    if (!chart.open(QIODevice::ReadOnly) || !density.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray made = chart.readAll();
    // Comparing both files catches a rename that moved only one of the two folders: Chart/Xm
    // containing "Data" beside Density/Xm containing "Xm" gives an empty string.
    return made == density.readAll() ? QString::fromUtf8(made) : QString();
}

// Each step is split at its blanks into the action, the row and the name. "edit 1 Lab 2" gives
// "edit", "1", "Lab" and "2"; the parts from the third on are joined again, so a name may contain
// single blanks. Rows count from 0 and keep their place when renamed.
void TestSetting::ChangeGroups(const QStringList& steps, QString* label, QString* highlighted)
{
    ModalWatcher watcher;
    watcher.onDialog = [&](QDialog* dialog) {
        auto* groups = qobject_cast<CVCSelectMeasDataEnvironment*>(dialog);
        QVERIFY(groups);
        QTableWidget* table = groups->GetForm()->tableDataGroup;
        for (const QString& step : steps) {
            const QStringList parts = step.split(' ');
            if (parts[0] == "click")
                ClickRow(table, parts[1].toInt());
            else
                EditRow(table, parts[1].toInt(), parts.mid(2).join(' '));
        }
        // Lets queued events take effect first, so that the highlight read next is the one a
        // person would see before pressing OK.
        QCoreApplication::processEvents();
        if (highlighted) {
            // Gives "?" unless exactly one row is selected and that row is also the current one.
            // The two can differ in a table, and a test would then not know which group the person
            // sees as chosen.
            const QList<QTableWidgetItem*> selected = table->selectedItems();
            *highlighted = selected.size() == 1 && table->currentItem() == selected.first() ? selected.first()->text()
                                                                                             : QStringLiteral("?");
        }
        groups->GetForm()->pushOK->click();
        // If OK refused the names, the inner dialog is still open. It has to be closed here, or
        // the click on Change below would never return.
        if (groups->isVisible())
            groups->reject();
    };
    Run(1, [&](CVCSetting&, Ui_SettingDialog* ui) {
        ui->pushChange->click();
        if (label)
            *label = ui->labelEnvironment->text();
        ui->okButton->click();
    });
}

// The current group is followed by its row and not by its name. In the first row the person's G3
// becomes G5 and Data then takes the name G3; looking for "G3" at OK would find the wrong group,
// so G5 is expected.
void TestSetting::chainOfRenamesKeepsThePersonsGroup_data()
{
    QTest::addColumn<QStringList>("groups");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("renamed"); // each group's name after OK, in the groups' order
    QTest::addColumn<QString>("chosen");      // the current group after OK
    const QStringList two { "Data", "G3" };
    QTest::newRow("G3 -> G5, then Data -> G3")
        << two << "G3" << QStringList { "edit 1 G5", "edit 0 G3" } << QStringList { "G3", "G5" } << "G5";
    QTest::newRow("the same, the person's row clicked before OK")
        << two << "G3" << QStringList { "edit 1 G5", "edit 0 G3", "click 1" } << QStringList { "G3", "G5" } << "G5";
    QTest::newRow("a swap begun on the other row")
        << two << "G3" << QStringList { "edit 0 T", "edit 1 Data", "edit 0 G3" } << QStringList { "G3", "Data" }
        << "Data";
    QTest::newRow("a swap begun on the person's row")
        << two << "Data" << QStringList { "edit 0 T", "edit 1 Data", "edit 0 G3" } << QStringList { "G3", "Data" }
        << "G3";
    QTest::newRow("Data -> Proofs, then Proofs -> Data")
        << QStringList { "Data", "Proofs" } << "Data" << QStringList { "edit 0 Proofs", "edit 1 Data" }
        << QStringList { "Proofs", "Data" } << "Proofs";
    // The plain click on row 0 chooses Data. The double click that edits row 1 afterwards renames
    // that group but does not choose it, so Data is current at OK.
    QTest::newRow("another row clicked, then the person's renamed")
        << two << "G3" << QStringList { "click 0", "edit 1 G5" } << QStringList { "Data", "G5" } << "Data";
}

void TestSetting::chainOfRenamesKeepsThePersonsGroup()
{
    QFETCH(QStringList, groups);
    QFETCH(QString, current);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, renamed);
    QFETCH(QString, chosen);
    MakeGroups(groups, current);
    QSignalSpy reloaded(m_model, &CModel::ReadDesignationChartFinished);
    QString label;
    QString highlighted;
    ChangeGroups(steps, &label, &highlighted);
    // value(0) gives the first code, or 0 if there is none, so building the text of the failure
    // cannot read past an empty list.
    QVERIFY2(m_rig.ack->codes.isEmpty(), qPrintable(QString::number(m_rig.ack->codes.value(0))));
    // The row highlighted at OK is the group that stays current.
    QCOMPARE(highlighted, chosen);
    QCOMPARE(label, chosen);
    QCOMPARE(m_model->GetUserEnvironments(), renamed);
    QCOMPARE(m_model->GetSetting().Environment, chosen);
    // Each folder pair has to hold what its group held before. For G3 -> G5 and Data -> G3 the
    // folder G3 must contain "Data" and the folder G5 "G3"; had the moves run in the wrong order,
    // one group would have been lost or mixed into the other.
    for (int i = 0; i < groups.size(); ++i)
        QCOMPARE(MeasurementOf(renamed[i]), groups[i]);
    // The group chosen is the one whose measurements the lists show.
    QCOMPARE(MeasurementOf(m_model->GetSetting().Environment), groups[renamed.indexOf(chosen)]);
    // The journal exists only while folders are being moved. If it were left behind, the next
    // start would take the rename for one that was cut short.
    QVERIFY(!QFileInfo::exists(m_model->GetDocumentData()->GetHomePath() + "/"
                               + CDocumentData::GroupRenameJournalName()));
    m_rig.Restart();
    m_model = m_rig.model.get();
    QCOMPARE(m_model->GetSetting().Environment, chosen);
    QCOMPARE(m_model->GetUserEnvironments().size(), groups.size());
    QCOMPARE(m_model->GetGroupRenameRecovery().Result, tGroupRenameRecovery::NoneCutShort);
}

// Names count as alike without regard to letter case and blanks, as when a group is added. What
// matters is the list at OK: a double name in between is allowed if a later edit removes it, and a
// group may change the letter case of its own name.
void TestSetting::namesAlikeAreRefusedAtOK_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("another group's name") << QStringList { "edit 1 Data" } << false;
    QTest::newRow("another group's name in small letters") << QStringList { "edit 1 data" } << false;
    QTest::newRow("another group's name with a blank inside") << QStringList { "edit 1 Da ta" } << false;
    QTest::newRow("another group's name, then the other renamed") << QStringList { "edit 1 Data", "edit 0 Lab" }
                                                                   << true;
    QTest::newRow("its own name in capitals") << QStringList { "edit 1 PROOFS" } << true;
}

void TestSetting::namesAlikeAreRefusedAtOK()
{
    QFETCH(QStringList, steps);
    QFETCH(bool, accepted);
    MakeGroups({ "Data", "Proofs" }, "Data");
    bool closed = false;
    QStringList names;
    ModalWatcher watcher;
    watcher.onDialog = [&](QDialog* dialog) {
        auto* groups = qobject_cast<CVCSelectMeasDataEnvironment*>(dialog);
        for (const QString& step : steps) {
            const QStringList parts = step.split(' ');
            EditRow(groups->GetForm()->tableDataGroup, parts[1].toInt(), parts.mid(2).join(' '));
        }
        groups->GetForm()->pushOK->click();
        closed = !groups->isVisible();
        if (!closed)
            groups->reject();
        // Read in both cases, after the reject if OK was refused. In the accepted rows it is the
        // list that the model has to hold at the end.
        names = groups->GetUserEnvironmentList();
    };
    Run(1, [&](CVCSetting&, Ui_SettingDialog* ui) {
        ui->pushChange->click();
        ui->okButton->click();
    });
    QCOMPARE(closed, accepted);
    QCOMPARE(m_rig.ack->codes, accepted ? QList<int>() : QList<int> { 48 });
    // Refused, nothing is renamed.
    if (!accepted)
        QCOMPARE(m_model->GetUserEnvironments(), QStringList({ "Data", "Proofs" }));
    else
        QCOMPARE(m_model->GetUserEnvironments(), names);
}

// Needs a file system that tells letter case apart, because MakeGroups has to create Data and data
// as two separate folders.
void TestSetting::groupsAlikeFromAnOlderStoreStay()
{
    // An older store kept Data and data as two groups: both stay listed and
    // a group can still be added beside them, but none like them.
    MakeGroups({ "Data", "data" }, "Data");
    QCOMPARE(m_model->SetUserEnvironments({ "Data", "data", "Press B" }), 0);
    QCOMPARE(m_model->GetUserEnvironments(), QStringList({ "Data", "data", "Press B" }));
    // The old pair Data and data is tolerated, but "press b" would form a new pair with Press B,
    // so the whole list is refused and the message given once.
    QCOMPARE(m_model->SetUserEnvironments({ "Data", "data", "Press B", "press b" }),
             FuncRetCode(CDocumentFile::ErrorGroupName));
    QCOMPARE(m_rig.ack->codes, QList<int> { 48 });
    // Here a group of the old pair gets a new name that is again like the other one. Only the pair
    // as it stood is tolerated; "DATA " is a new name and is refused like any other.
    QCOMPARE(m_model->SetUserEnvironments({ "Data", "DATA ", "Press B" }), FuncRetCode(CDocumentFile::ErrorGroupName));
    QCOMPARE(m_model->GetUserEnvironments(), QStringList({ "Data", "data", "Press B" }));
    // The refused lists must not have touched the folders either: data still holds its own
    // measurement and not that of Data.
    QCOMPARE(MeasurementOf("data"), QStringLiteral("data"));
}

void TestSetting::renamingCutShortIsSettledAtTheNextStart_data()
{
    // Data (current) and Xm swap names and Lab becomes Lab 2: eight folder
    // moves (Lab's two, Data's two aside, Xm's two, Data's two back).  From
    // the Nth on every folder rename fails, the undoing too, which leaves
    // the store as a program ended at the Nth leaves it.
    QTest::addColumn<int>("failFrom");
    QTest::addColumn<int>("failAtRestart"); // 0: the disk is sound again at the next start
    QTest::addColumn<QString>("blocked");   // something standing at the next start where a group moves
    QTest::addColumn<int>("outcome");
    // At the 3rd move Lab is already renamed and Data not yet moved; at the 4th one of Data's
    // folders stands aside under a temporary name; at the 6th one of Xm's has moved. All three can
    // be carried on to the end at the next start.
    QTest::newRow("cut short at the 3rd move: finished") << 3 << 0 << QString() << int(tGroupRenameRecovery::Finished);
    QTest::newRow("cut short at the 4th move: finished") << 4 << 0 << QString() << int(tGroupRenameRecovery::Finished);
    QTest::newRow("cut short at the 6th move: finished") << 6 << 0 << QString() << int(tGroupRenameRecovery::Finished);
    // One of Lab's folders has moved, and a file now stands at Density/Lab 2. The rename cannot be
    // finished any more, so the only consistent state left is the earlier one.
    QTest::newRow("cut short at the 2nd move, the new name taken: undone")
        << 2 << 0 << "Density/Lab 2" << int(tGroupRenameRecovery::Undone);
    // Renames fail from the first one on at the next start as well, so the start can neither
    // finish nor undo the change and has to leave it for a later one.
    QTest::newRow("cut short at the 4th move, the disk still failing: unsettled")
        << 4 << 1 << QString() << int(tGroupRenameRecovery::Unsettled);
}

void TestSetting::renamingCutShortIsSettledAtTheNextStart()
{
    QFETCH(int, failFrom);
    QFETCH(int, failAtRestart);
    QFETCH(QString, blocked);
    QFETCH(int, outcome);
    const QStringList groups { "Data", "Lab", "Xm" };
    MakeGroups(groups, "Data");
    const QString home = m_model->GetDocumentData()->GetHomePath();
    const QString journal = home + "/" + CDocumentData::GroupRenameJournalName();

    FolderRenameFailer::Reset(home, failFrom);
    // After the first edit two rows read Xm, which the dialog allows until OK; the second edit
    // resolves it. Data becomes Xm, Xm becomes Data and Lab becomes Lab 2.
    ChangeGroups({ "edit 0 Xm", "edit 2 Data", "edit 1 Lab 2" });
    // Said as what it is: the earlier names could not be put back.
    QCOMPARE(m_rig.ack->codes, QList<int> { MessageDataGroupRenameUndoFailed });
    // The journal has to stay, as it is all the next start has to tell which folders were to move.
    // The current group still carries its old name, since the renaming did not succeed.
    QVERIFY(QFileInfo::exists(journal));
    QCOMPARE(m_model->GetSetting().Environment, QStringLiteral("Data"));

    FolderRenameFailer::Reset(home, failAtRestart);
    // Put in place only now, so it is not in the way of the first attempt but meets the start that
    // tries to settle the renaming.
    if (!blocked.isEmpty()) {
        QFile file(home + "/" + blocked);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    m_rig.Restart();
    m_model = m_rig.model.get();
    const tGroupRenameRecovery& recovery = m_model->GetGroupRenameRecovery();
    // A journal this program wrote itself is used and not reported as damaged, in contrast to the
    // ones in journalNotOursMovesNothing.
    for (const tDamagedStoreFile& file : m_model->GetDamagedStoreFiles())
        QVERIFY2(!file.Path.endsWith(CDocumentData::GroupRenameJournalName()), qPrintable(file.Path));
    QCOMPARE(int(recovery.Result), outcome);
    ErrorCode code = 0;
    const QString said = m_model->GroupRenameRecoveryMessage(&code);
    QVERIFY2(said.contains(QStringLiteral("\"Lab\" -> \"Lab 2\"")), qPrintable(said));
    QVERIFY2(said.contains(QStringLiteral("\"Data\" -> \"Xm\"")), qPrintable(said));

    if (outcome == tGroupRenameRecovery::Unsettled) {
        QCOMPARE(code, MessageDataGroupRenamingUnsettled);
        QVERIFY(QFileInfo::exists(journal));
        // One of Data's folders is still under its temporary name, so the message has to name it;
        // otherwise the person could not find those measurements.
        QVERIFY2(said.contains(QStringLiteral("~renaming 1")), qPrintable(said));
        // The disk sound again, the next start finishes it.
        FolderRenameFailer::Reset();
        m_rig.Restart();
        m_model = m_rig.model.get();
        QCOMPARE(m_model->GetGroupRenameRecovery().Result, tGroupRenameRecovery::Finished);
    }
    QVERIFY(!QFileInfo::exists(journal));
    // The unsettled case counts as finished too, because the additional restart above has
    // completed it by now. Only Undone leaves the old names.
    const bool finished = outcome != tGroupRenameRecovery::Undone;
    QCOMPARE(m_model->GroupRenameRecoveryMessage(&code).isEmpty(), false);
    QCOMPARE(code, finished ? MessageDataGroupRenamingFinished : MessageDataGroupRenamingUndone);
    // In the order of groups: Data is now Xm, Lab is Lab 2 and Xm is Data. After undoing, each
    // group has its own name again, so the loop below can check both outcomes in the same way.
    const QStringList renamed = finished ? QStringList { "Xm", "Lab 2", "Data" } : groups;
    QCOMPARE(m_model->GetUserEnvironments().size(), 3);
    for (int i = 0; i < groups.size(); ++i) {
        QCOMPARE(MeasurementOf(renamed[i]), groups[i]);
        QVERIFY(m_model->GetUserEnvironments().contains(renamed[i]));
    }
    // Nothing hidden under a temporary name, and the person's group current.
    QVERIFY(!QFileInfo::exists(home + "/Chart/~renaming 1"));
    QVERIFY(!QFileInfo::exists(home + "/Density/~renaming 1"));
    // renamed[0] is the new name of Data, the person's group. The failed OK had left the setting
    // at "Data", so the start that finished the renaming must have corrected it to Xm; otherwise
    // it would point to the former Xm.
    QCOMPARE(m_model->GetSetting().Environment, renamed[0]);
    m_rig.Restart();
    m_model = m_rig.model.get();
    QCOMPARE(m_model->GetSetting().Environment, renamed[0]);
    // The start after that finds no journal any more, so the person is told about the interrupted
    // renaming once and not at each start.
    QCOMPARE(m_model->GetGroupRenameRecovery().Result, tGroupRenameRecovery::NoneCutShort);
}

void TestSetting::journalNotOursMovesNothing_data()
{
    // A file left under the journal's name that this program did not write
    // whole: kept aside as a damaged store file; no folder moves by it.
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("empty") << QByteArray();
    // All lines are well formed but the closing "end" is missing, so the list of moves may be
    // incomplete and none of them is carried out.
    QTest::newRow("cut short before its end") << QByteArray(
        "Mervik data group renaming 1\ncurrent\tData\tXm\nmove\tChart\tData\tXm\t1:2\n");
    // The journal is complete, but the new name leads out of the store by way of "..". Following
    // it would move a group's folder to a foreign place.
    QTest::newRow("a move out of the store") << QByteArray(
        "Mervik data group renaming 1\ncurrent\tData\tXm\nmove\tChart\tData\t../../outside\t1:2\nend\n");
    // Here the names are harmless and the base folder is "..", so the move would take place beside
    // the store and not in it.
    QTest::newRow("a base that is no store folder") << QByteArray(
        "Mervik data group renaming 1\ncurrent\tData\tXm\nmove\t..\tData\tXm\t1:2\nend\n");
}

void TestSetting::journalNotOursMovesNothing()
{
    QFETCH(QByteArray, content);
    MakeGroups({ "Data", "Lab" }, "Data");
    const QString home = m_model->GetDocumentData()->GetHomePath();
    const QString journal = home + "/" + CDocumentData::GroupRenameJournalName();
    {
        // The inner block ends the life of the file object, which writes the content out and
        // closes the file before the restart reads it.
        QFile file(journal);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    m_rig.Restart();
    m_model = m_rig.model.get();
    // A journal that is refused counts as no interrupted renaming at all, so the person gets no
    // message about groups that were supposedly renamed.
    QCOMPARE(m_model->GetGroupRenameRecovery().Result, tGroupRenameRecovery::NoneCutShort);
    QVERIFY(!QFileInfo::exists(journal));
    QVERIFY(QFileInfo::exists(journal + ".damaged"));
    bool named = false;
    // The entry names the journal by its original path, while the file itself now has the ending
    // .damaged.
    for (const tDamagedStoreFile& file : m_model->GetDamagedStoreFiles())
        named = named || file.Path == journal;
    QVERIFY(named);
    // Each group still holds its own measurement under Chart and Density alike, which shows that
    // not even the first move of the journal was made.
    QCOMPARE(MeasurementOf("Data"), QStringLiteral("Data"));
    QCOMPARE(MeasurementOf("Lab"), QStringLiteral("Lab"));
    QCOMPARE(m_model->GetSetting().Environment, QStringLiteral("Data"));
}

void TestSetting::fitsAnEightHundredScreen_data()
{
    QTest::addColumn<int>("page");
    QTest::newRow("first page") << 0;
    QTest::newRow("last page") << 3;
}

void TestSetting::fitsAnEightHundredScreen()
{
    // On an 800 x 600 screen the dialog (999 x 725 at its least) fits, OK
    // and Cancel on the screen; what does not fit scrolls.
    QFETCH(int, page);
    // The test means something only on a screen of exactly this size. On a larger one the dialog
    // would fit anyway, so the test fails here and does not pass for nothing.
    QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry(), QRect(0, 0, 800, 600));
    // The initial text is not empty, so the test fails if the callback never ran or the wait in it
    // gave up.
    QString problem = QStringLiteral("not shown");
    Run(page, [&](CVCSetting& dialog, Ui_SettingDialog* ui) {
        const QList<const QWidget*> buttons { ui->okButton, ui->cancelButton };
        // The dialog may need several turns of the event loop before it has its final size and
        // place, so the check is repeated for up to ten seconds. On a timeout the macro leaves
        // only the callback; Run then closes the dialog and the test fails by the check after it.
        QTRY_VERIFY2_WITH_TIMEOUT(ScreenFitCheck::Problem(&dialog, buttons).isEmpty(),
                                  qPrintable(ScreenFitCheck::Problem(&dialog, buttons)), 10000);
        problem = ScreenFitCheck::Problem(&dialog, buttons);
    });
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

QTEST_MAIN(TestSetting)
#include "tst_setting.moc"
