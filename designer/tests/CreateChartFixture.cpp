// The designer widget tests' shared fixture: the model per test, the stored charts and the typing helpers.
#include "CreateChartFixture.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTreeWidget>
#include <QtTest>

#include "CLanguage.h"
#include "CModel.h"
#include "MessageTables.h"
#include "common/Units.h"
#include "ui_CreateChartDialog.h"

// Builds pages with one area each and IDs that run on across them: with firstID 1, two pages of 2
// by 3 patches get 1 to 6 and 7 to 12. The sheet array and each patch array come from new[] and
// pass to the caller with the returned chart.
tChartDefinitionDataSheets MakeChart(const QString& name, int pages, int rows, int columns, int firstID,
                                     int colorSpace)
{
    tChartDefinitionDataSheets chart;
    ClearChart(chart);
    chart.ChartName = name;
    chart.SheetCount = pages;
    chart.MeasurementDiameter = 1;
    chart.Recog = 4;
    chart.Sheets = new tChartDefinitionData[pages]();
    int id = firstID;
    for (int p = 0; p < pages; ++p) {
        tChartDefinitionData& sheet = chart.Sheets[p];
        // A4 upright in 0.01 mm.
        sheet.Width = 21000;
        sheet.Height = 29700;
        sheet.AreaCount = 1;
        sheet.AreaLayout[0] = { rows, columns, rows * columns };
        sheet.AreaCoordinate[0] = { 2000, 3000, 600, 600, 700, 700 };
        sheet.PatchCount = rows * columns;
        sheet.PatchColors = new tChartDefinitionData::PatchColor[rows * columns]();
        for (int i = 0; i < rows * columns; ++i) {
            auto& patch = sheet.PatchColors[i];
            patch.ID = id++;
            // Row by row: with 3 columns, patch 7 lies in row 2, column 1, both counted from 0.
            patch.Row = i / columns;
            patch.Column = i % columns;
            patch.ColorSpace = colorSpace;
            // Starts again at 0 on each page, so patches at the same index differ between pages by
            // ID and not by colour. The other values stay zero from the array's initialisation.
            patch.ColorValue[0] = float(10 * i);
        }
        chart.ChartPatchCount += sheet.PatchCount;
    }
    return chart;
}

void CreateChartFixture::InitCase()
{
    // Both names are process-wide, so setting them once is enough; a QSettings built without
    // arguments takes its location from them.
    QCoreApplication::setApplicationName(QStringLiteral("Mervik"));
    QCoreApplication::setOrganizationName(QStringLiteral("QELVARIN"));
    SetTranslate();
    SetTranslateError();
}

void CreateChartFixture::SetUp()
{
    m_language = new CLanguage();
    m_model = new CModel(m_language, &m_arguments);
    // A failing QCOMPARE returns from SetUp here, before the error hook and the watcher exist.
    QCOMPARE(m_model->Initialize(), 0);
    // Settings outlive a test in the store; each test starts from mm and RGB.
    m_model->GetSetting().Unit = 0;
    m_model->GetSetting().ColorSystem = ColorSpaceRGB;
    // The main window's part of the error hand-shake: record and acknowledge.
    m_errors.clear();
    // With the model as context object the connection ends when TearDown deletes the model.
    QObject::connect(m_model, &CModel::ErrorMessage, m_model, [this](int code) {
        m_errors << code;
        m_model->ErrorMessagePushOK();
    });
    m_watcher = new ModalWatcher();
}

void CreateChartFixture::TearDown()
{
    // Reverse order of SetUp: the model was built on the language object, so it is finalized and
    // deleted before that goes.
    delete m_watcher;
    m_watcher = nullptr;
    m_model->Finalize();
    delete m_model;
    m_model = nullptr;
    delete m_language;
    m_language = nullptr;
}

// Returns null when the dialog refuses the chart; the dialog is then destroyed on return. Without
// a chart it opens on what Prepare sets up. The caller owns the result and should let it go before
// TearDown deletes the model it was built on.
std::unique_ptr<Designer> CreateChartFixture::Open(Designer::SaveMode mode, const tChartDefinitionDataSheets* chart,
                                                bool measured)
{
    auto dialog = std::make_unique<Designer>(m_model, mode, nullptr);
    dialog->SetIsMeasure(measured);
    if (chart && !dialog->SetChartDefinitionData(*chart))
        return nullptr;
    dialog->Prepare();
    dialog->show();
    return dialog;
}

// Searches breadth-first, so the shallowest match wins. A negative slot searches below the first
// top-level item, any other below that area's item; the starting item itself is never returned.
QTreeWidgetItem* CreateChartFixture::Item(Designer& dialog, int slot, int key) const
{
    QTreeWidget* tree = dialog.GetForm()->treeLayout;
    QTreeWidgetItem* top = slot < 0 ? tree->topLevelItem(0) : dialog.AreaItem(slot);
    QList<QTreeWidgetItem*> pending { top };
    while (!pending.isEmpty()) {
        QTreeWidgetItem* item = pending.takeFirst();
        // An item without data under Qt::UserRole reads as 0 and would match key 0.
        if (item->data(0, Qt::UserRole).toInt() == key && item != top)
            return item;
        for (int c = 0; c < item->childCount(); ++c)
            pending << item->child(c);
    }
    return nullptr;
}

QWidget* CreateChartFixture::Editor(Designer& dialog, QTreeWidgetItem* item) const
{
    // The editor opens in answer to the change of current item, so the widget can only be asked
    // for afterwards.
    dialog.GetForm()->treeLayout->setCurrentItem(item);
    return dialog.GetForm()->treeLayout->itemWidget(item, 1);
}

void CreateChartFixture::TypeLength(Designer& dialog, int slot, int key, const QString& text)
{
    auto* spin = qobject_cast<QDoubleSpinBox*>(Editor(dialog, Item(dialog, slot, key)));
    // A failing QVERIFY leaves this helper only; the calling test runs on.
    QVERIFY(spin);
    QLineEdit* line = spin->findChild<QLineEdit*>();
    line->selectAll();
    // Selecting the whole line also replaces the suffix, so the unit is typed again: "12.5"
    // becomes "12.5 mm". Key clicks raise the line edit's textEdited signal, which marks the
    // editor as touched by the user; setValue would not.
    QTest::keyClicks(line, text + QLatin1Char(' ') + GetUnitName(dialog.GetUnit()));
    QTest::keyClick(spin, Qt::Key_Return);
}

void CreateChartFixture::TypeCount(Designer& dialog, int slot, int key, int value)
{
    auto* spin = qobject_cast<QSpinBox*>(Editor(dialog, Item(dialog, slot, key)));
    QVERIFY(spin);
    QLineEdit* line = spin->findChild<QLineEdit*>();
    line->selectAll();
    // Count editors carry no suffix, so the digits are the whole text.
    QTest::keyClicks(line, QString::number(value));
    QTest::keyClick(spin, Qt::Key_Return);
}

void CreateChartFixture::Choose(Designer& dialog, int key, const QString& text)
{
    auto* combo = qobject_cast<QComboBox*>(Editor(dialog, Item(dialog, -1, key)));
    QVERIFY(combo);
    const int index = combo->findText(text);
    QVERIFY(index >= 0);
    // Choosing the entry already shown emits no currentIndexChanged, so the dialog would not
    // react.
    combo->setCurrentIndex(index);
}

// Types into the table from (row, column) on, each text followed by Return,
// which moves to the next cell and opens its editor.
void CreateChartFixture::TypeCells(Designer& dialog, int row, int column, const QStringList& texts)
{
    QTableWidget* table = dialog.GetForm()->tablePatch;
    table->setCurrentCell(row, column);
    // visualItemRect is in viewport coordinates, hence the click on the viewport and not on the
    // table.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualItemRect(table->item(row, column)).center());
    for (const QString& text : texts) {
        // Looked up anew for each text, since Return has moved the current cell. The common base
        // class covers integer and decimal editors alike.
        auto* editor = qobject_cast<QAbstractSpinBox*>(table->cellWidget(table->currentRow(), table->currentColumn()));
        QVERIFY2(editor, qPrintable(QStringLiteral("no editor at %1,%2").arg(table->currentRow()).arg(table->currentColumn())));
        QLineEdit* line = editor->findChild<QLineEdit*>();
        line->selectAll();
        QTest::keyClicks(line, text);
        QTest::keyClick(editor, Qt::Key_Return);
    }
}

void CreateChartFixture::AddArea(Designer& dialog)
{
    // A click on a disabled button does nothing, so the check makes the test fail here and not at
    // a later missing area.
    QVERIFY(dialog.GetForm()->pushAddLayoutPatchArea->isEnabled());
    QTest::mouseClick(dialog.GetForm()->pushAddLayoutPatchArea, Qt::LeftButton);
}
