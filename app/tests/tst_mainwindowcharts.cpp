// "Open Chart File" and the chart menu's "Save" in the main window,
// offscreen: a CSV chart lands in the data list, a CGATS file without
// sample locations asks for its layout (Cancel stores nothing), a saved
// chart opens again as a second chart with the same pages, and a name with
// a slash or a dot is cleaned with one message naming the chart stored.
#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QFileDialog>
#include <QPointer>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include <functional>

#include "CDocumentData.h"
#include "CLanguage.h"
#include "CModel.h"
#include "CVCCreateChart.h"
#include "CVCMainWindow.h"
#include "MessageTables.h"
#include "MainWindowFixture.h"
#include "Paths.h"
#include "VR8SDKSimulator.h"
#include "ui_CreateChartDialog.h"
#include "ui_MainWindow.h"

// Drives a real main window through its chart commands and checks what ends up in the chart list,
// the stored files and the message boxes. Every test runs between init(), which starts a window,
// and cleanup(), which stops it and clears the stored files. A test writes a chart file, queues
// its dialog answers with Answer() and then triggers the command, in that order, because the
// watcher calls the answers while the command is still opening its dialogs. The results are then
// read back through ChartNames(), Boxes() and ReadLastChart(), with QTRY macros where they may
// arrive after the command returns.
class TestMainWindowCharts : public QObject, protected MainWindowFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void opensCsvIntoTheDataList();
    void cgatsWithoutLocationsAsksLayout_data();
    void cgatsWithoutLocationsAsksLayout();
    void saveThenOpenGivesASecondChart();
    void nameWithSlashIsCleanedOnce();
    void argyllChartWithADotInItsName();
    void failedImportStoresNothing();
    void importedChartInEditChart_data();
    void importedChartInEditChart();
    void cgatsCutShortIsTold();
    void importedNameKeptOrCleaned_data();
    void importedNameKeptOrCleaned();

private:
    // Returns the full path under m_dir, ready to be passed to OpenFile().
    QString Write(const QString& name, const QByteArray& bytes);
    // The dialogs the next command opens, answered in order.
    void Answer(const QList<std::function<void(QDialog*)>>& steps);
    // Builds a step for Answer(). Nothing happens until the watcher hands the step a dialog.
    std::function<void(QDialog*)> OpenFile(const QString& path, const QString& filter);
    QStringList ChartNames() const;
    // The message boxes seen.
    QStringList Boxes() const;
    // The caller owns the chart it gets and passes it to FreeChart() after its last use.
    tChartDefinitionDataSheets ReadLastChart();

    // One directory serves the whole run: it is the window's save path and also holds the files
    // the tests write. It is emptied of stored files after each test, so that charts of one test
    // do not appear in the next.
    QTemporaryDir m_dir;
    // Answers not yet used. Each new dialog takes the first one.
    QList<std::function<void(QDialog*)>> m_steps;
    // Dialogs already answered. QPointer turns null when its dialog is deleted, so a later dialog
    // that happens to get the same address is not mistaken for an old one.
    QList<QPointer<QDialog>> m_seen;
};

void TestMainWindowCharts::initTestCase()
{
    InitApplication();
}

void TestMainWindowCharts::init()
{
    MainWindowOptions options;
    options.savePath = m_dir.path();
    // No connection attempt at start-up: the tests compare the dialogs their
    // command opens, and answer them in order; a start-up attempt still due
    // when a slow build reaches the command would fail (no unit is stored)
    // and put its failure box and "Instrument Connection Settings" among them.
    options.startupConnect = false;
    // The options are read at start, so they have to be complete before this call.
    Start(options);
    m_steps.clear();
    m_seen.clear();
}

void TestMainWindowCharts::cleanup()
{
    // The window goes first, so that it no longer works with the files when they are removed.
    Stop();
    RemoveStoredFiles(m_dir.path());
}

QString TestMainWindowCharts::Write(const QString& name, const QByteArray& bytes)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    // A file that cannot be opened is not reported here; the path is returned all the same and the
    // test fails later, when the import does not give the expected chart. On return the QFile is
    // destroyed, which flushes and closes it before a dialog step selects the path.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(bytes);
    }
    return path;
}

void TestMainWindowCharts::Answer(const QList<std::function<void(QDialog*)>>& steps)
{
    // Replaces whatever was queued, so steps left over from an earlier command are dropped.
    m_steps = steps;
    m_watcher->onDialog = [this](QDialog* dialog) {
        // A dialog seen twice on a busy machine is answered once.
        for (const QPointer<QDialog>& seen : m_seen) {
            if (seen == dialog) {
                return;
            }
        }
        m_seen << dialog;
        // A dialog nobody planned for is rejected, since a modal dialog left open would block the
        // command and hang the test. The title or box comparisons of the test then show that it
        // appeared.
        if (m_steps.isEmpty()) {
            dialog->reject();
            return;
        }
        // The step leaves the queue before it runs, so a dialog opened from inside it gets the
        // next step and not the same one again.
        m_steps.takeFirst()(dialog);
    };
}

std::function<void(QDialog*)> TestMainWindowCharts::OpenFile(const QString& path, const QString& filter)
{
    // Path and filter are captured by value: the step runs after OpenFile() has returned and its
    // arguments are gone.
    return [path, filter](QDialog* dialog) {
        auto* files = qobject_cast<QFileDialog*>(dialog);
        // If another dialog comes first, it is rejected and the file is never chosen, so the test
        // fails on its missing chart and not on a null pointer.
        if (!files) {
            dialog->reject();
            return;
        }
        // The filter is set apart from the file name because the two need not agree: the Argyll
        // test opens a .ti2 file under the cgats filter.
        files->selectNameFilter(filter);
        files->selectFile(path);
        // QFileDialog makes accept() protected, while QDialog has it public. The call through the
        // base class compiles, and being virtual it still runs the file dialog's own version.
        static_cast<QDialog*>(files)->accept();
    };
}

QStringList TestMainWindowCharts::ChartNames() const
{
    QStringList names;
    QTreeWidget* tree = m_window->GetForm()->treeDesignation;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        // Column 0 holds the chart name. The order of the tree is kept, and tests rely on it when
        // they take last() as the newest chart.
        names << tree->topLevelItem(i)->text(0);
    }
    return names;
}

QStringList TestMainWindowCharts::Boxes() const
{
    return m_watcher->boxes;
}

tChartDefinitionDataSheets TestMainWindowCharts::ReadLastChart()
{
    tChartDefinitionDataSheets chart;
    const QList<tChartDesigData>& charts = m_model->GetDocumentData()->GetDesignationChart();
    // With no stored chart a default chart is returned. The result code of the read is dropped
    // too, so callers check the patch count or the values they get.
    if (!charts.isEmpty()) {
        m_model->ReadDesignationChart(chart, charts.last().FileID);
    }
    return chart;
}

void TestMainWindowCharts::opensCsvIntoTheDataList()
{
    Ui_MainWindow* ui = m_window->GetForm();
    QVERIFY(ui->actionFileOpen->isEnabled());
    QByteArray text = "SAMPLE_ID,RGB_R,RGB_G,RGB_B\n";
    // 40 patches with IDs 1 to 40 and one colour; this test checks the counts and not the colours.
    for (int i = 1; i <= 40; ++i) {
        text += QByteArray::number(i) + ",10,20,30\n";
    }
    Answer({ OpenFile(Write(QStringLiteral("proof chart.csv"), text), QStringLiteral("csv File (*.csv)")) });
    ui->actionFileOpen->trigger();
    // Read straight after trigger(), which returns once the file dialog has been answered.
    QCOMPARE(m_watcher->dialogs.value(0), QStringLiteral("Open"));
    QVERIFY2(Boxes().isEmpty(), qPrintable(Boxes().join('|')));
    // The chart takes the file name without its suffix, and the space is kept.
    QTRY_COMPARE(ChartNames(), QStringList { "proof chart" });
    tChartDefinitionDataSheets chart = ReadLastChart();
    QCOMPARE(chart.ChartPatchCount, 40u);
    QCOMPARE(chart.Sheets[0].AreaCount, 2u);
    FreeChart(chart);
    // The choice of filter and folder is remembered for the next dialog.
    QCOMPARE(m_model->GetFormatInputChart(), 1);
    QCOMPARE(m_model->GetSavePath(), m_dir.path());
}

void TestMainWindowCharts::cgatsWithoutLocationsAsksLayout_data()
{
    QTest::addColumn<bool>("accept");
    QTest::newRow("layout given") << true;
    QTest::newRow("cancelled") << false;
}

void TestMainWindowCharts::cgatsWithoutLocationsAsksLayout()
{
    QFETCH(bool, accept);
    QByteArray text = "CGATS.17\nNUMBER_OF_FIELDS 5\nBEGIN_DATA_FORMAT\nSAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K\n"
                      "END_DATA_FORMAT\nNUMBER_OF_SETS 12\nBEGIN_DATA\n";
    // 12 rows of five fields, matching NUMBER_OF_SETS and NUMBER_OF_FIELDS. With no SAMPLE_LOC
    // column the rows and columns cannot be known, which is what brings up the layout question.
    for (int i = 1; i <= 12; ++i) {
        text += QByteArray::number(i) + " 10 20 30 40\n";
    }
    text += "END_DATA\n";
    const QString path = Write(QStringLiteral("target.txt"), text);
    Answer({ OpenFile(path, QStringLiteral("cgats File (*.txt)")), [accept](QDialog* dialog) {
                 auto* rows = dialog->findChild<QSpinBox*>(QStringLiteral("spinRow"));
                 auto* columns = dialog->findChild<QSpinBox*>(QStringLiteral("spinColumn"));
                 // A missing spin box is treated like Cancel, so a renamed control gives a failed
                 // comparison and not a crash.
                 if (!accept || !rows || !columns) {
                     dialog->reject();
                     return;
                 }
                 // 3 x 4 holds exactly the 12 patches. The two numbers differ, so rows and columns
                 // swapped on the way would show in the checks below.
                 rows->setValue(3);
                 columns->setValue(4);
                 dialog->accept();
             } });
    m_window->GetForm()->actionFileOpen->trigger();
    // (A busy machine may show the watcher one dialog twice.)
    QStringList titles = m_watcher->dialogs;
    titles.removeDuplicates();
    QCOMPARE(titles, (QStringList { "Open", "Chart Layout" }));
    // No message either way: the question is not a failure.
    QVERIFY2(Boxes().isEmpty(), qPrintable(Boxes().join('|')));
    if (!accept) {
        // An empty list is already true at this point, so QTRY_COMPARE would pass at once. The
        // wait gives a chart stored late the time to appear.
        QTest::qWait(50);
        QCOMPARE(ChartNames(), QStringList {});
        return;
    }
    QTRY_COMPARE(ChartNames(), QStringList { "target" });
    tChartDefinitionDataSheets chart = ReadLastChart();
    QCOMPARE(chart.ChartPatchCount, 12u);
    QCOMPARE(chart.Sheets[0].AreaLayout[0].RowCount, 3);
    QCOMPARE(chart.Sheets[0].AreaLayout[0].ColumnCount, 4);
    FreeChart(chart);
}

void TestMainWindowCharts::saveThenOpenGivesASecondChart()
{
    QByteArray text = "SAMPLE_ID,CMYK_C,CMYK_M,CMYK_Y,CMYK_K\n";
    // Only the ID and the last ink change from row to row, K being i % 100: row 1234 ends in 34
    // and row 1500 in 0. That is why the comparison below looks at ColorValue[3]. 1500 patches are
    // enough to need a second sheet.
    for (int i = 1; i <= 1500; ++i) {
        text += QByteArray::number(i) + ",1,2,3," + QByteArray::number(i % 100) + "\n";
    }
    Answer({ OpenFile(Write(QStringLiteral("two pages.csv"), text), QStringLiteral("csv File (*.csv)")) });
    m_window->GetForm()->actionFileOpen->trigger();
    QTRY_COMPARE(ChartNames().size(), 1);
    QTreeWidget* tree = m_window->GetForm()->treeDesignation;
    // Makes the chart the current one for the save command below.
    tree->setCurrentItem(tree->topLevelItem(0));

    const QString saved = m_dir.filePath(QStringLiteral("saved.xml"));
    QString proposed;
    Answer({ [&proposed, saved](QDialog* dialog) {
        auto* files = qobject_cast<QFileDialog*>(dialog);
        // Notes the name the dialog offers before selectFile() replaces it. The variable is a
        // local held by reference, so the step has to run before the test ends.
        proposed = files ? QFileInfo(files->selectedFiles().value(0)).fileName() : QString();
        files->selectFile(saved);
        static_cast<QDialog*>(files)->accept();
    } });
    // Called by name through the meta-object, which returns false if no such slot exists. In the
    // same thread the call is direct, so the dialog has been answered and the file written when it
    // returns.
    QVERIFY(QMetaObject::invokeMethod(m_window, "actionSaveFileDesignationTriggered"));
    QCOMPARE(proposed, QStringLiteral("two pages.xml"));
    QVERIFY(QFile::exists(saved));

    Answer({ OpenFile(saved, QStringLiteral("xml File (*.xml)")) });
    m_window->GetForm()->actionFileOpen->trigger();
    QTRY_COMPARE(ChartNames().size(), 2);
    // Told apart from the first, and told so.
    QTRY_COMPARE(Boxes(), QStringList { GetErrorData(MessageChartNameTaken).message.arg(QStringLiteral("two pages-1")) });
    const QList<tChartDesigData>& charts = m_model->GetDocumentData()->GetDesignationChart();
    tChartDefinitionDataSheets first;
    tChartDefinitionDataSheets second;
    QCOMPARE(m_model->ReadDesignationChart(first, charts.first().FileID), 0);
    QCOMPARE(m_model->ReadDesignationChart(second, charts.last().FileID), 0);
    QCOMPARE(second.SheetCount, 2u);
    QCOMPARE(second.SheetCount, first.SheetCount);
    for (unsigned s = 0; s < first.SheetCount; ++s) {
        QCOMPARE(second.Sheets[s].PatchCount, first.Sheets[s].PatchCount);
        QCOMPARE(second.Sheets[s].AreaCount, first.Sheets[s].AreaCount);
        QCOMPARE(second.Sheets[s].Width, first.Sheets[s].Width);
        // The last patch is compared because a patch lost or shifted earlier on the sheet shows up
        // there. PatchCount is unsigned, so the subtraction relies on a sheet having at least one
        // patch.
        const unsigned last = first.Sheets[s].PatchCount - 1;
        QCOMPARE(second.Sheets[s].PatchColors[last].ID, first.Sheets[s].PatchColors[last].ID);
        QCOMPARE(second.Sheets[s].PatchColors[last].ColorValue[3], first.Sheets[s].PatchColors[last].ColorValue[3]);
    }
    FreeChart(first);
    FreeChart(second);
}

void TestMainWindowCharts::nameWithSlashIsCleanedOnce()
{
    // An own chart file whose name holds a slash.
    QByteArray text = "SAMPLE_ID,RGB_R,RGB_G,RGB_B\n1,1,2,3\n";
    // Imports a small chart just to get a valid structure, which is then renamed and written out
    // as the file under test.
    Answer({ OpenFile(Write(QStringLiteral("first.csv"), text), QStringLiteral("csv File (*.csv)")) });
    m_window->GetForm()->actionFileOpen->trigger();
    QTRY_COMPARE(ChartNames().size(), 1);
    tChartDefinitionDataSheets chart = ReadLastChart();
    chart.ChartName = QStringLiteral("Proof/Run 2");
    const QString path = m_dir.filePath(QStringLiteral("slash.xml"));
    // Written through the model and not through the window, so that the slash reaches the file as
    // it stands.
    QCOMPARE(m_model->OutputFileChartData(path, chart), 0);
    FreeChart(chart);

    Answer({ OpenFile(path, QStringLiteral("xml File (*.xml)")) });
    m_window->GetForm()->actionFileOpen->trigger();
    QTRY_COMPARE(ChartNames().size(), 2);
    // Comparing the whole list also proves that there is just one message. The slash is dropped
    // and not replaced, so "Proof/Run 2" becomes "ProofRun 2".
    QCOMPARE(Boxes(), QStringList { GetErrorData(MessageChartNameCleaned).message.arg(QStringLiteral("ProofRun 2")) });
    QCOMPARE(ChartNames().last(), QStringLiteral("ProofRun 2"));
}

void TestMainWindowCharts::argyllChartWithADotInItsName()
{
    // An Argyll chart (first line CTI2) named with a dot in its stem, as
    // Argyll's i1_RGB_Scan_1.4.ti2, whose RGB values run past 100: it is
    // read as written, and the message on its name names the chart stored.
    QByteArray text = "CTI2\t\t\t\n\nDESCRIPTOR\t\"Argyll Calibration Target chart information 2\"\n"
                      "NUMBER_OF_FIELDS\t5\nBEGIN_DATA_FORMAT\nSAMPLE_ID\tSAMPLE_LOC\tRGB_R\tRGB_G\tRGB_B\n"
                      "END_DATA_FORMAT\nNUMBER_OF_SETS\t4\nBEGIN_DATA\n"
                      "1\t\"A1\"\t221.96\t100\t0\n2\t\"A2\"\t50\t60\t70\n"
                      "3\t\"B1\"\t255\t255\t255\n4\t\"B2\"\t0\t0\t0\nEND_DATA\n";
    // SAMPLE_LOC gives the places A1 to B2, so no layout question is expected and one step is
    // enough. Only the last suffix is taken off the name, leaving "i1_RGB_Scan_1.4", and the dot
    // is then dropped to give "i1_RGB_Scan_14".
    Answer({ OpenFile(Write(QStringLiteral("i1_RGB_Scan_1.4.ti2"), text), QStringLiteral("cgats File (*.txt)")) });
    m_window->GetForm()->actionFileOpen->trigger();
    QTRY_COMPARE(ChartNames(), QStringList { "i1_RGB_Scan_14" });
    QCOMPARE(Boxes(),
             QStringList { GetErrorData(MessageChartNameCleaned).message.arg(QStringLiteral("i1_RGB_Scan_14")) });
    tChartDefinitionDataSheets chart = ReadLastChart();
    QCOMPARE(chart.ChartPatchCount, 4u);
    QVector<float> first;
    for (unsigned p = 0; p < chart.Sheets[0].PatchCount; ++p) {
        const tChartDefinitionData::PatchColor& patch = chart.Sheets[0].PatchColors[p];
        // Looked up by ID, since the patches need not be stored in file order. The values are
        // copied out because the chart is freed before they are compared; if no patch has ID 1 the
        // vector stays empty and the comparison fails.
        if (patch.ID == 1)
            first = { patch.ColorValue[0], patch.ColorValue[1], patch.ColorValue[2] };
    }
    FreeChart(chart);
    QCOMPARE(first, (QVector<float> { 221.96f, 100.0f, 0.0f }));
}

void TestMainWindowCharts::failedImportStoresNothing()
{
    // The header has no RGB_B column, so the colours are incomplete.
    Answer({ OpenFile(Write(QStringLiteral("bad.csv"), "SAMPLE_ID,RGB_R,RGB_G\n1,1,2\n"),
                      QStringLiteral("csv File (*.csv)")) });
    m_window->GetForm()->actionFileOpen->trigger();
    QTRY_COMPARE(Boxes(), QStringList { GetErrorData(5).message });
    // Checked after the message has arrived, when the import has already been refused.
    QCOMPARE(ChartNames(), QStringList {});
}

void TestMainWindowCharts::importedChartInEditChart_data()
{
    QTest::addColumn<int>("firstID");
    QTest::addColumn<QString>("refusal");   // empty: the designer opens the chart
    // The message carries the first ID beyond the limit and then the limit itself, 9999. Qt Test
    // calls this function before init(), so it can use the message table but not the window.
    QTest::newRow("IDs 20001-20100") << 20001
                                     << GetErrorData(MessageDesignerIdOutOfRange).message.arg(20001).arg(9999);
    QTest::newRow("IDs 1-100") << 1 << QString();
}

void TestMainWindowCharts::importedChartInEditChart()
{
    // A CGATS chart of 100 patches, its IDs in SAMPLE_ID and its colours in
    // RGB, imported with a 10 x 10 layout, then opened with Edit Chart and
    // saved with nothing changed.  The designer opens it with its IDs and
    // colours and Save writes nothing different, or it refuses the chart
    // before anything is shown, naming the reason; the stored chart stays.
    QFETCH(int, firstID);
    QFETCH(QString, refusal);
    QByteArray text = "CGATS.17\nNUMBER_OF_FIELDS 4\nBEGIN_DATA_FORMAT\nSAMPLE_ID RGB_R RGB_G RGB_B\n"
                      "END_DATA_FORMAT\nNUMBER_OF_SETS 100\nBEGIN_DATA\n";
    for (int i = 0; i < 100; ++i) {
        // Row i has the colour 2i, i, 40: the first patch is 0 0 40 and the last, ID firstID + 99,
        // is 198 99 40. The checks below use these values.
        text += QByteArray::number(firstID + i) + ' ' + QByteArray::number(2 * i) + ' ' + QByteArray::number(i)
            + " 40\n";
    }
    text += "END_DATA\n";
    Answer({ OpenFile(Write(QStringLiteral("sample ids.txt"), text), QStringLiteral("cgats File (*.txt)")),
             [](QDialog* dialog) {
                 auto* rows = dialog->findChild<QSpinBox*>(QStringLiteral("spinRow"));
                 auto* columns = dialog->findChild<QSpinBox*>(QStringLiteral("spinColumn"));
                 if (!rows || !columns) {
                     dialog->reject();
                     return;
                 }
                 rows->setValue(10);
                 columns->setValue(10);
                 dialog->accept();
             } });
    m_window->GetForm()->actionFileOpen->trigger();
    QTRY_COMPARE(ChartNames(), QStringList { "sample ids" });
    QVERIFY2(Boxes().isEmpty(), qPrintable(Boxes().join('|')));
    const int fileID = m_model->GetDocumentData()->GetDesignationChart().last().FileID;
    const QString path = m_model->GetDocumentFilePath(DataTypeDesignationChart, fileID, 0);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    // Closed so that the same QFile can be opened again after the save and read afresh.
    file.close();
    tChartDefinitionDataSheets imported = ReadLastChart();
    QCOMPARE(imported.ChartPatchCount, 100u);
    FreeChart(imported);

    bool opened = false;
    QString shown;
    m_seen.clear();
    // Takes the place of the handler set by Answer(), because the designer has to be inspected
    // while it is open. Message boxes and other dialogs are rejected.
    m_watcher->onDialog = [&](QDialog* dialog) {
        auto* designer = qobject_cast<CVCCreateChart*>(dialog);
        if (!designer || opened) {
            dialog->reject();
            return;
        }
        opened = true;
        // Put off until the dialog's event loop runs, so that Save is clicked in a designer that
        // is fully shown. With the designer as context object the call is dropped if the dialog is
        // deleted first.
        QTimer::singleShot(0, designer, [designer, &shown] {
            // What the first patch shows: its ID and colour.
            const auto& patch = designer->GetPages(CVCCreateChart::ListOriginal).value(0).PatchArea[0].Patch.value(0);
            shown = QStringLiteral("%1 %2 %3").arg(patch.ID).arg(patch.Color[0]).arg(patch.Color[2]);
            designer->GetForm()->pushSave->click();
        });
    };
    QTreeWidget* tree = m_window->GetForm()->treeDesignation;
    tree->setCurrentItem(tree->topLevelItem(0));
    QVERIFY(m_window->GetForm()->pushEditChart->isEnabled());
    QTest::mouseClick(m_window->GetForm()->pushEditChart, Qt::LeftButton);
    if (refusal.isEmpty()) {
        QTRY_VERIFY(opened);
        // The first patch has i = 0, so its first colour value is 0 and its third is 40.
        QTRY_COMPARE(shown, QStringLiteral("%1 0 40").arg(firstID));
        // Save must also close the designer; its file is compared after that.
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QVERIFY2(Boxes().isEmpty(), qPrintable(Boxes().join('|')));
    } else {
        QTRY_COMPARE(Boxes(), QStringList { refusal });
        // The message alone is not enough: the refusal has to come before the designer opens.
        QVERIFY(!opened);
    }
    // Byte for byte, so even a rewrite with the same patches in another form would fail.
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll() == before);
    tChartDefinitionDataSheets stored = ReadLastChart();
    // Below any value in the file, so a missing ID cannot pass as a colour. The expected 198 is 2
    // * 99.
    float last = -1.0f;
    for (unsigned p = 0; p < stored.Sheets[0].PatchCount; ++p) {
        if (stored.Sheets[0].PatchColors[p].ID == firstID + 99)
            last = stored.Sheets[0].PatchColors[p].ColorValue[0];
    }
    FreeChart(stored);
    QCOMPARE(last, 198.0f);
}

void TestMainWindowCharts::cgatsCutShortIsTold()
{
    // NUMBER_OF_SETS 240, and the file ends in the middle of its 100th row:
    // the refusal says what it holds and where its data ends.
    QByteArray text = "CGATS.17\nORIGINATOR \"by hand\"\nNUMBER_OF_FIELDS 6\nBEGIN_DATA_FORMAT\n"
                      "SAMPLE_ID SAMPLE_LOC CMYK_C CMYK_M CMYK_Y CMYK_K\nEND_DATA_FORMAT\nNUMBER_OF_SETS 240\n"
                      "BEGIN_DATA\n";
    for (int i = 1; i <= 100; ++i) {
        // Ten patches to a letter: i = 1 gives A1, i = 11 gives B1 and i = 100 gives J10.
        text += QByteArray::number(i) + " " + char('A' + (i - 1) / 10) + QByteArray::number((i - 1) % 10 + 1)
            + " 10 20 30 40\n";
    }
    // Cuts " 30 40" and the line end, so the last row reads "100 J10 10 20" with four of its six
    // fields, and END_DATA is missing.
    text.chop(7);
    Answer({ OpenFile(Write(QStringLiteral("cut.txt"), text), QStringLiteral("cgats File (*.txt)")) });
    m_window->GetForm()->actionFileOpen->trigger();
    QTRY_COMPARE(Boxes(), QStringList { GetErrorData(MessageChartFileSetsMismatch)
                                            .message.arg(QStringLiteral("100"), QStringLiteral("240"),
                                                         QStringLiteral("108")) });
    QCOMPARE(ChartNames(), QStringList {});
}

void TestMainWindowCharts::importedNameKeptOrCleaned_data()
{
    QTest::addColumn<bool>("xml");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("stored");
    // The code of the message expected, 0 for none. "second" and "secondMessage" hold the same for
    // a second import of the same file.
    QTest::addColumn<int>("message");
    QTest::addColumn<QString>("second");
    QTest::addColumn<int>("secondMessage");

    // The column is an int and Qt Test matches the type of the data to it, so message codes are
    // converted to int before they are streamed.
    const int cleaned = MessageChartNameCleaned;
    // Letters beyond ASCII are dropped and the spaces around them stay, which leaves two spaces in
    // a row here and a trailing one in the brackets case. On the second import the cleaning
    // message is expected again, now with the "-1" name, and not the message for a taken name.
    QTest::newRow("xml, letters beyond ASCII")
        << true << QStringLiteral("D\u00fcse \u03a9 50% + $") << QStringLiteral("Dse  50% + $") << cleaned
        << QStringLiteral("Dse  50% + $-1") << cleaned;
    QTest::newRow("csv, letters beyond ASCII")
        << false << QStringLiteral("D\u00fcse \u03a9 50% + $") << QStringLiteral("Dse  50% + $") << cleaned
        << QStringLiteral("Dse  50% + $-1") << cleaned;
    QTest::newRow("xml, brackets and a dot")
        << true << QStringLiteral("Press (A).1 \u00e9") << QStringLiteral("Press A1 ") << cleaned
        << QStringLiteral("Press A1 -1") << cleaned;
    QTest::newRow("xml, every character a name keeps")
        << true << QStringLiteral("Press A1 $%+_-") << QStringLiteral("Press A1 $%+_-") << 0
        << QStringLiteral("Press A1 $%+_--1") << int(MessageChartNameTaken);
    // 120 letters are cut to 100. For the second chart "-1" must fit within the same limit, so the
    // name is cut to 98 letters before it is added.
    QTest::newRow("xml, longer than a name can be")
        << true << QString(120, QLatin1Char('n')) << QString(100, QLatin1Char('n')) << int(MessageChartNameCut)
        << QString(98, QLatin1Char('n')) + QStringLiteral("-1") << int(MessageChartNameCut);
}

void TestMainWindowCharts::importedNameKeptOrCleaned()
{
    QFETCH(bool, xml);
    QFETCH(QString, name);
    QFETCH(QString, stored);
    QFETCH(int, message);
    QFETCH(QString, second);
    QFETCH(int, secondMessage);

    const QByteArray csv = "SAMPLE_ID,RGB_R,RGB_G,RGB_B\n1,1,2,3\n2,4,5,6\n";
    QString path;
    if (xml) {
        // An own chart file that names the chart.
        Answer({ OpenFile(Write(QStringLiteral("base.csv"), csv), QStringLiteral("csv File (*.csv)")) });
        m_window->GetForm()->actionFileOpen->trigger();
        QTRY_COMPARE(ChartNames().size(), 1);
        tChartDefinitionDataSheets chart = ReadLastChart();
        chart.ChartName = name;
        path = m_dir.filePath(QStringLiteral("named.xml"));
        QCOMPARE(m_model->OutputFileChartData(path, chart), 0);
        FreeChart(chart);
    } else {
        // A CSV chart takes the name of its file.
        path = Write(name + QStringLiteral(".csv"), csv);
    }
    const QString filter = xml ? QStringLiteral("xml File (*.xml)") : QStringLiteral("csv File (*.csv)");
    // 1 in the xml case, where base.csv is already in the list, and 0 in the csv case.
    const int before = ChartNames().size();
    // The boxes expected for a message code: none for 0, the name and the limit of 100 for a cut
    // name, otherwise the name alone.
    const auto told = [](int code, const QString& as) {
        return code == 0 ? QStringList {}
            : code == MessageChartNameCut ? QStringList { GetErrorData(code).message.arg(as, QStringLiteral("100")) }
                                          : QStringList { GetErrorData(code).message.arg(as) };
    };

    Answer({ OpenFile(path, filter) });
    m_window->GetForm()->actionFileOpen->trigger();
    QTRY_COMPARE(ChartNames().size(), before + 1);
    QCOMPARE(ChartNames().last(), stored);
    QTRY_COMPARE(Boxes(), told(message, stored));
    // The document data must hold the same name as the tree, not just a cleaned label on screen.
    QCOMPARE(m_model->GetDocumentData()->GetDesignationChart().last().Name, stored);

    // A second chart of the same name is told apart, and told.
    m_watcher->boxes.clear();
    m_seen.clear();
    Answer({ OpenFile(path, filter) });
    m_window->GetForm()->actionFileOpen->trigger();
    QTRY_COMPARE(ChartNames().size(), before + 2);
    QCOMPARE(ChartNames().last(), second);
    QTRY_COMPARE(Boxes(), told(secondMessage, second));
}

// Supplies main(), which creates the application object and runs the slots. The moc file is
// included below because a class with Q_OBJECT is declared in this source file and not in a
// header.
QTEST_MAIN(TestMainWindowCharts)
#include "tst_mainwindowcharts.moc"
