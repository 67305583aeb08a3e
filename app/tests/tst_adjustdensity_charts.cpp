// The density window's chart menu: Add Chart imports a file, Save writes its XML, Save Tiff image data its pages.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include <vector>

#include "AdjustDensityTestSupport.h"
#include "MessageTables.h"
#include "TiffTestChart.h"
#include "ui_AdjustDensity.h"

// Drives the density window's chart menu through its widgets and checks the results against the
// model behind it. Each test opens the window, sets a handler on the dialog watcher, then triggers
// a menu entry; the handler answers the file dialog while the click or trigger is still running.
// Afterwards the tests compare the chart tree, the message boxes the watcher collected, the files
// written and the model's save path. The chart store outlives a single data row, so counts are
// taken relative to a starting value and chart names differ between rows.
class TestAdjustDensityCharts : public AdjustDensityTest
{
    Q_OBJECT

private slots:
    void addChartImportsAFile_data();
    void addChartImportsAFile();
    void addChartNamesAsTheMainWindow_data();
    void addChartNamesAsTheMainWindow();
    void chartSaveWritesChartXml();
    void chartTiffPagesAreWritten_data();
    void chartTiffPagesAreWritten();
};

void TestAdjustDensityCharts::addChartImportsAFile_data()
{
    // Columns are matched by type as well as order, so the values streamed into each row must
    // follow these declarations, and QFETCH asks for them by the same names.
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("stored");
    QTest::newRow("csv patch list") << QByteArray("SAMPLE_ID,CMYK_C,CMYK_M,CMYK_Y,CMYK_K\n1,100,0,0,0\n2,0,100,0,0\n")
                                    << true;
    // A file that cannot be read is reported, and nothing is stored.
    QTest::newRow("unreadable") << QByteArray("SAMPLE_ID,CMYK_C\n1,abc\n") << false;
}

// Runs one import per row and checks both outcomes: a readable file adds exactly one chart, which
// becomes the current tree item, while an unreadable one leaves the count alone and shows message
// 3.
void TestAdjustDensityCharts::addChartImportsAFile()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, stored);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Press_Check.csv"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
    // Closing flushes the text to disk, so the import reads the whole file.
    file.close();

    QVERIFY(Open(0, 0));
    // Earlier rows may have left charts in the store, so the test compares with this count and not
    // with a fixed number.
    const int before = m_model->GetDensityChart().size();
    m_watcher->onDialog = [&](QDialog* dialog) {
        auto* files = qobject_cast<QFileDialog*>(dialog);
        // A dialog of another kind is rejected, so an unexpected modal window can't keep the click
        // below from returning.
        if (!files) {
            dialog->reject();
            return;
        }
        files->selectNameFilter(QStringLiteral("csv File (*.csv)"));
        files->selectFile(path);
        // QFileDialog::accept is protected, but the same virtual slot is public in QDialog.
        // Calling through the base type still runs the file dialog's own override.
        static_cast<QDialog*>(files)->accept();
    };
    QVERIFY(Form()->pushAddChart->isEnabled());
    Form()->pushAddChart->click();
    // The handler holds references to this function's locals, so it has to be dropped before they
    // go out of scope.
    m_watcher->onDialog = nullptr;

    if (stored) {
        QCOMPARE(m_model->GetDensityChart().size(), before + 1);
        QTRY_VERIFY(ChartItem(QStringLiteral("Press_Check")) != nullptr);
        QCOMPARE(Form()->treeChartList->currentItem(), ChartItem(QStringLiteral("Press_Check")));
        // On failure the joined message texts are printed, which shows why the import complained.
        QVERIFY2(m_watcher->boxes.isEmpty(), qPrintable(m_watcher->boxes.join('|')));
    } else {
        QCOMPARE(m_model->GetDensityChart().size(), before);
        QTRY_COMPARE(m_watcher->boxes, QStringList({ GetErrorData(3).message }));
    }
    // The chosen file's folder is remembered for the next dialog.
    QCOMPARE(m_model->GetSavePath(), QFileInfo(path).absolutePath());
}

// Each row gives a requested name, the name stored with its message, then the name and message
// when the same file is added again. A message of 0 means that no box is expected.
void TestAdjustDensityCharts::addChartNamesAsTheMainWindow_data()
{
    QTest::addColumn<bool>("xml");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("message");
    QTest::addColumn<QString>("second");
    QTest::addColumn<int>("secondMessage");

    // An int copy keeps the streamed type equal to the int column; the rows below cast their
    // message codes for the same reason.
    const int cleaned = MessageChartNameCleaned;
    // Dropping the omega leaves the spaces on both sides of it, hence two spaces in the stored
    // name. On the second import the cleaning message is expected, not the one for a taken name.
    QTest::newRow("xml, letters beyond ASCII")
        << true << QStringLiteral("D\u00fcse \u03a9 50% + $") << QStringLiteral("Dse  50% + $") << cleaned
        << QStringLiteral("Dse  50% + $-1") << cleaned;
    // The store keeps the charts of the rows before: each row has names of its own.
    QTest::newRow("csv, letters beyond ASCII")
        << false << QStringLiteral("D\u00fcse \u03a9 60% + $") << QStringLiteral("Dse  60% + $") << cleaned
        << QStringLiteral("Dse  60% + $-1") << cleaned;
    QTest::newRow("xml, brackets and a dot")
        << true << QStringLiteral("Press (A).1 \u00e9") << QStringLiteral("Press A1 ") << cleaned
        << QStringLiteral("Press A1 -1") << cleaned;
    QTest::newRow("csv, every character a name keeps")
        << false << QStringLiteral("Press A1 $%+_-") << QStringLiteral("Press A1 $%+_-") << 0
        << QStringLiteral("Press A1 $%+_--1") << int(MessageChartNameTaken);
    // The suffix counts towards the limit of 100: the second name keeps 98 letters and adds "-1",
    // so it is cut again and reported as cut.
    QTest::newRow("xml, longer than a name can be")
        << true << QString(120, QLatin1Char('n')) << QString(100, QLatin1Char('n')) << int(MessageChartNameCut)
        << QString(98, QLatin1Char('n')) + QStringLiteral("-1") << int(MessageChartNameCut);
}

// Imports the same file twice, from XML or CSV, and checks the stored name and the message after
// each import.
void TestAdjustDensityCharts::addChartNamesAsTheMainWindow()
{
    QFETCH(bool, xml);
    QFETCH(QString, name);
    QFETCH(QString, stored);
    QFETCH(int, message);
    QFETCH(QString, second);
    QFETCH(int, secondMessage);

    QVERIFY(Open(0, 0));
    QTemporaryDir folder;
    const QByteArray csv = "SAMPLE_ID,CMYK_C,CMYK_M,CMYK_Y,CMYK_K\n1,100,0,0,0\n2,0,100,0,0\n";
    QString path;
    if (xml) {
        // A chart file that names the chart: a stored chart saved under that name.
        tChartDefinitionDataSheets chart;
        QCOMPARE(m_model->ReadDensityChart(chart, m_model->GetDensityChart().first().FileID), 0);
        chart.ChartName = name;
        path = folder.filePath(QStringLiteral("named.xml"));
        QCOMPARE(m_model->OutputFileChartData(path, chart), 0);
        FreeChart(chart);
    } else {
        // A CSV chart takes the name of its file.
        path = folder.filePath(name + QStringLiteral(".csv"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file object is destroyed at the end of this branch, which closes and flushes it
        // before the import starts.
        file.write(csv);
    }
    // Builds the expected box list for a message code. The cut message takes the limit as a second
    // argument; the others take just the name.
    const auto told = [](int code, const QString& as) {
        return code == 0 ? QStringList {}
            : code == MessageChartNameCut ? QStringList { GetErrorData(code).message.arg(as, QStringLiteral("100")) }
                                          : QStringList { GetErrorData(code).message.arg(as) };
    };
    const auto add = [&]() {
        // Clearing first means each import is judged by its own messages, not by those of the one
        // before.
        m_watcher->boxes.clear();
        m_watcher->onDialog = [&](QDialog* dialog) {
            auto* files = qobject_cast<QFileDialog*>(dialog);
            if (!files) {
                dialog->reject();
                return;
            }
            files->selectNameFilter(xml ? QStringLiteral("xml File (*.xml)") : QStringLiteral("csv File (*.csv)"));
            files->selectFile(path);
            static_cast<QDialog*>(files)->accept();
        };
        Form()->pushAddChart->click();
        m_watcher->onDialog = nullptr;
    };

    add();
    // QTRY macros keep processing events until the condition holds or time runs out, so the item
    // may appear after the click has returned.
    QTRY_VERIFY(ChartItem(stored) != nullptr);
    QTRY_COMPARE(m_watcher->boxes, told(message, stored));
    // A second chart of the same name under the template is told apart, and told.
    add();
    QTRY_VERIFY(ChartItem(second) != nullptr);
    QTRY_COMPARE(m_watcher->boxes, told(secondMessage, second));
    QCOMPARE(Form()->treeChartList->currentItem(), ChartItem(second));
}

// Saves a chart through the menu, then reads the file back and compares sheet count, patch count
// and name with the stored chart.
void TestAdjustDensityCharts::chartSaveWritesChartXml()
{
    QVERIFY(Open(0, 0));
    QTreeWidgetItem* chart = ChartItem(QStringLiteral("Type1_A4"));
    QVERIFY(chart);
    Form()->treeChartList->setCurrentItem(chart);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("density.xml"));
    QString proposed;
    m_watcher->onDialog = [&](QDialog* dialog) {
        auto* files = qobject_cast<QFileDialog*>(dialog);
        if (!files) {
            dialog->reject();
            return;
        }
        // The proposed name must be taken before selectFile replaces the selection.
        proposed = QFileInfo(files->selectedFiles().value(0)).fileName();
        files->selectFile(path);
        static_cast<QDialog*>(files)->accept();
    };
    QAction* save = ChartMenuAction(QStringLiteral("Save"));
    QVERIFY(save);
    QVERIFY(save->isEnabled());
    save->trigger();
    m_watcher->onDialog = nullptr;

    QCOMPARE(proposed, QStringLiteral("Type1_A4.xml"));
    QVERIFY(QFile::exists(path));
    // What was written reads back as the same chart.
    tChartDefinitionDataSheets stored;
    // The tree item keeps the chart's id under Qt::UserRole, and the model reads the stored chart
    // by it.
    QCOMPARE(m_model->ReadDensityChart(stored, chart->data(0, Qt::UserRole).toInt()), 0);
    tChartDefinitionDataSheets read;
    InputFileFormatType kind = InputFileFormatType(0);
    int patchCount = 0;
    QCOMPARE(m_model->InputChartDefinition(read, kind, patchCount, path, 0), 0);
    QCOMPARE(read.SheetCount, stored.SheetCount);
    QCOMPARE(read.ChartPatchCount, stored.ChartPatchCount);
    QCOMPARE(read.ChartName, stored.ChartName);
    FreeChart(read);
    FreeChart(stored);
    QCOMPARE(m_model->GetSavePath(), QFileInfo(path).absolutePath());
}

// The chart menu's "Save Tiff image data" writes a density chart's pages for
// printing: one page per sheet, of the chart's page size at 300 dpi, with
// the chart's patches in their places.
void TestAdjustDensityCharts::chartTiffPagesAreWritten_data()
{
    QTest::addColumn<QString>("chartName");
    QTest::addColumn<int>("width");  // pixels at 300 dpi
    QTest::addColumn<int>("height");
    QTest::newRow("Type1_A4") << QStringLiteral("Type1_A4") << 2480 << 3507;
    // 320 patches in 14 rows of 24: the last row is short, its rest paper.
    QTest::newRow("Type1_A3, a short last row") << QStringLiteral("Type1_A3") << 3507 << 4960;
}

// Writes the pages, then samples the first one at the centre of each cell and compares it with the
// stored chart's first sheet and area.
void TestAdjustDensityCharts::chartTiffPagesAreWritten()
{
    QFETCH(QString, chartName);
    QFETCH(int, width);
    QFETCH(int, height);
    QVERIFY(Open(0, 0));
    QTemporaryDir folder;
    // The returned name must come from the chart, although the path chosen is density.tiff.
    QCOMPARE(SaveTiffPages(chartName, folder.filePath(QStringLiteral("density.tiff"))), chartName + ".tiff");
    QVERIFY2(m_watcher->boxes.isEmpty(), qPrintable(m_watcher->boxes.join('|')));
    // Listing the whole folder also proves that one page was written and nothing else; the page
    // number is added before the extension.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList({ "density_001.tiff" }));
    const TiffPage page = ReadTiffPage(folder.filePath(QStringLiteral("density_001.tiff")));
    QVERIFY(page.Read);
    // The page size at 300 dpi, CMYK.
    QCOMPARE(int(page.Width), width);
    QCOMPARE(int(page.Height), height);
    QCOMPARE(int(page.Samples), 4);
    QCOMPARE(page.XResolution, 300.0f);
    tChartDefinitionDataSheets stored;
    QCOMPARE(m_model->ReadDensityChart(stored, ChartItem(chartName)->data(0, Qt::UserRole).toInt()), 0);
    const tChartDefinitionData& sheet = stored.Sheets[0];
    QCOMPARE(stored.Barcode, 0);
    const auto& area = sheet.AreaCoordinate[0];
    // Turns a cell into the pixel at its centre. Coordinates are hundredths of a millimetre, 2540
    // to the inch, and the gap is the step from one patch to the next. With a left edge of 1000, a
    // step of 800 and a width of 700, column 2 has its centre at 2950, which is pixel 348.
    auto middle = [&](int row, int column) {
        return page.At(int((area.LeftTopX + column * area.PatchWidthGap + area.PatchWidth / 2) * 300 / 2540),
                       int((area.LeftTopY + row * area.PatchHeightGap + area.PatchHeight / 2) * 300 / 2540));
    };
    // Every patch at the middle of its place has its tints; the corner is paper.
    const double full = page.Bits == 16 ? 65535.0 : 255.0;
    for (unsigned p = 0; p < sheet.PatchCount; ++p) {
        const auto& patch = sheet.PatchColors[p];
        const std::vector<unsigned> at = middle(patch.Row, patch.Column);
        for (int k = 0; k < 4; ++k) {
            // Tints are percentages and the conversion truncates: 50 in an 8-bit page gives 127.5,
            // so 127 is expected.
            QCOMPARE(at[size_t(k)], unsigned(double(patch.ColorValue[k]) / 100.0 * full));
        }
    }
    const std::vector<unsigned> paper({ 0, 0, 0, 0 });
    QCOMPARE(page.At(5, 5), paper);
    const int cells = sheet.AreaLayout[0].RowCount * sheet.AreaLayout[0].ColumnCount;
    // Cells after the last patch are numbered row by row, so division gives the row and the
    // remainder the column. In the A3 row, cell 320 is row 13, column 8.
    for (int cell = int(sheet.PatchCount); cell < cells; ++cell) {
        QCOMPARE(middle(cell / sheet.AreaLayout[0].ColumnCount, cell % sheet.AreaLayout[0].ColumnCount), paper);
    }
    FreeChart(stored);
    // The folder itself is expected here, so absoluteFilePath is used; absolutePath would give its
    // parent.
    QCOMPARE(m_model->GetSavePath(), QFileInfo(folder.path()).absoluteFilePath());
}

QTEST_MAIN(TestAdjustDensityCharts)
#include "tst_adjustdensity_charts.moc"
