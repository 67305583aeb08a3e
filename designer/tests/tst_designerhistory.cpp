// The designer's undo history under a seeded storm of edits, pastes, undos,
// redos and whole-page transforms: at every point of the history the stored
// record of the pages equals the one first seen there.
#include <QApplication>
#include <QClipboard>
#include <QRandomGenerator>
#include <QTableWidget>
#include <QTreeWidget>
#include <QUndoStack>
#include <QtTest>

#include <memory>

#include "CLanguage.h"
#include "CModel.h"
#include "CVCCreateChart.h"
#include "UndoCommandPatch.h"
#include "common/RecordHelpers.h"
#include "ui_CreateChartDialog.h"

using Designer = CVCCreateChart;

namespace {

// Builds one A4 sheet with two areas of the same shape, the second 90 mm below the first. The
// arrays are allocated here, and the caller hands the result to FreeChart.
tChartDefinitionDataSheets MakeChart(int rows, int columns)
{
    tChartDefinitionDataSheets chart;
    ClearChart(chart);
    chart.ChartName = QStringLiteral("History");
    chart.SheetCount = 1;
    chart.MeasurementDiameter = 1;
    chart.Recog = 4;
    chart.Sheets = new tChartDefinitionData[1]();
    tChartDefinitionData& sheet = chart.Sheets[0];
    sheet.Width = 21000;
    sheet.Height = 29700;
    sheet.AreaCount = 2;
    sheet.PatchCount = unsigned(2 * rows * columns);
    sheet.PatchColors = new tChartDefinitionData::PatchColor[sheet.PatchCount]();
    for (int a = 0; a < 2; ++a) {
        sheet.AreaLayout[a] = { rows, columns, rows * columns };
        sheet.AreaCoordinate[a] = { 2000, 3000 + a * 9000, 600, 600, 700, 700 };
        for (int i = 0; i < rows * columns; ++i) {
            auto& patch = sheet.PatchColors[a * rows * columns + i];
            // IDs run on from one area to the next and so start out unique: with 3 by 4 patches
            // the second area begins at 1 * 12 + 0 + 1 = 13. The colours depend on i alone and
            // repeat in both areas.
            patch.ID = a * rows * columns + i + 1;
            patch.Area = a;
            patch.Row = i / columns;
            patch.Column = i % columns;
            patch.ColorSpace = ColorSpaceRGB;
            patch.ColorValue[0] = float(i * 7 % 256);
            patch.ColorValue[1] = float(i * 13 % 256);
        }
    }
    chart.ChartPatchCount = sheet.PatchCount;
    return chart;
}

// The stored record of the Original pages, as bytes to compare.
QByteArray Record(Designer& dialog)
{
    tChartDefinitionDataSheets chart;
    ClearChart(chart);
    // Goes through the same record the dialog produces for storage, so the comparison covers the
    // data and not how the dialog holds it in memory.
    dialog.CreateChartDefinitionData(chart);
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    for (unsigned s = 0; s < chart.SheetCount; ++s) {
        const tChartDefinitionData& sheet = chart.Sheets[s];
        out << sheet.Width << sheet.Height << sheet.AreaCount;
        for (unsigned a = 0; a < sheet.AreaCount; ++a) {
            out << sheet.AreaLayout[a].RowCount << sheet.AreaLayout[a].ColumnCount << sheet.AreaCoordinate[a].LeftTopX
                << sheet.AreaCoordinate[a].LeftTopY << sheet.AreaCoordinate[a].PatchWidth;
        }
        // Values not written to the stream, such as the patch height and the steps, take no part
        // in the comparison.
        for (unsigned p = 0; p < sheet.PatchCount; ++p) {
            const auto& patch = sheet.PatchColors[p];
            out << patch.ID << patch.Area << patch.Row << patch.Column;
            for (int c = 0; c < 3; ++c)
                out << patch.ColorValue[c];
        }
    }
    FreeChart(chart);
    return bytes;
}

} // namespace

// Replays random but repeatable histories against one dialog per seed. The test's own list of
// records is the reference for what each history index must look like.
class TestDesignerHistory : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void historyReplaysTheExactRecord_data();
    void historyReplaysTheExactRecord();
};

void TestDesignerHistory::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("Mervik"));
    QCoreApplication::setOrganizationName(QStringLiteral("QELVARIN"));
}

void TestDesignerHistory::historyReplaysTheExactRecord_data()
{
    QTest::addColumn<quint32>("seed");
    // Fixed seeds make the sequence of operations repeatable, so a failing row can be run again
    // step by step.
    for (quint32 seed : { 3u, 17u, 2026u, 90210u })
        QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
}

// Keeps one rule throughout: seen[i] is the record at history index i. New commands extend the
// list, undo and redo must hit an entry already in it, and a transform starts it afresh.
void TestDesignerHistory::historyReplaysTheExactRecord()
{
    QFETCH(quint32, seed);
    CLanguage language;
    QStringList arguments;
    CModel model(&language, &arguments);
    QCOMPARE(model.Initialize(), 0);
    model.GetSetting().ColorSystem = ColorSpaceRGB;
    {
        tChartDefinitionDataSheets chart = MakeChart(3, 4);
        Designer dialog(&model, Designer::SaveModeModify, nullptr);
        QVERIFY(dialog.SetChartDefinitionData(chart));
        FreeChart(chart);
        dialog.Prepare();
        dialog.show();
        Ui_CreateChartDialog* ui = dialog.GetForm();
        QUndoStack* stack = dialog.GetUndoStack();
        QRandomGenerator random(seed);
        QList<QByteArray> seen { Record(dialog) };  // the record at each index of the history
        int transforms = 0;
        for (int step = 0; step < 250; ++step) {
            // The ranges weight the operations out of 100: 25 for ID edits, 15 for colours, 10 for
            // pastes, 22 for undo, 20 for redo and 8 for transforms.
            const int op = random.bounded(100);
            const int slot = random.bounded(2);
            ui->treeLayout->setCurrentItem(dialog.AreaItem(slot));
            // The upper bound is exclusive and 3 * 4 = 12, so the index stays valid. Turns swap
            // rows and columns but keep the count of 12.
            const int index = random.bounded(12);
            const Designer::tPatch old = dialog.GetPages(Designer::ListOriginal)[0].PatchArea[slot].Patch[index];
            const int before = stack->index();
            if (op < 25) {
                Designer::tPatch edited = old;
                edited.ID = 1 + random.bounded(9999);
                // The fourth argument is 0 for an ID edit and -1 for the colour edit below.
                stack->push(dialog.CreateUndoCommand(0, slot, index, 0, old, edited));
            } else if (op < 40) {
                Designer::tPatch edited = old;
                for (int c = 0; c < 3; ++c)
                    edited.Color[c] = float(random.bounded(256));
                stack->push(dialog.CreateUndoCommand(0, slot, index, -1, old, edited));
            } else if (op < 50) {
                QString text;
                const int rows = 1 + random.bounded(4);
                for (int r = 0; r < rows; ++r)
                    text += QStringLiteral("%1\t%2\t%3\t%4\n")
                                .arg(1 + random.bounded(9999))
                                .arg(random.bounded(256))
                                .arg(random.bounded(256))
                                .arg(random.bounded(256));
                QApplication::clipboard()->setText(text);
                // The start row may leave too little room: row 11 with four pasted lines runs past
                // the twelfth patch, so the paste's end handling is exercised too.
                ui->tablePatch->setCurrentCell(random.bounded(12), 0);
                dialog.PastePatch();
            } else if (op < 72) {
                if (stack->canUndo())
                    stack->undo();
            } else if (op < 92) {
                if (stack->canRedo())
                    stack->redo();
            } else {
                ++transforms;
                switch (random.bounded(4)) {
                case 0: dialog.pushFlipVerticalClicked(); break;
                case 1: dialog.pushFlipHorizontalClicked(); break;
                case 2: dialog.pushRotateClicked(); break;
                default: dialog.pushExchangeRowColumnClicked(); break;
                }
                // A transform must empty the history, so its new record becomes the only entry, at
                // index 0. The checks below are skipped, as they compare with the old list.
                QCOMPARE(stack->count(), 0);
                seen = { Record(dialog) };
                continue;
            }
            const QByteArray now = Record(dialog);
            const int at = stack->index();
            // Redo also raises the index by one, hence the limit to edits and pastes. An edit that
            // adds no command goes to the other branch, where the record must be unchanged.
            if (op < 50 && at == before + 1 && stack->count() == at) {
                // A new command: what lay after it is gone, its record is new.
                while (seen.size() > before + 1)
                    seen.removeLast();
                // With the index at 3 before the edit and six records seen, entries 4 and 5 are
                // dropped and the new one takes place 4.
                seen.append(now);
            } else {
                // Checked first, because the next line reads the list at this index.
                QVERIFY(at < seen.size());
                QVERIFY2(seen[at] == now, qPrintable(QStringLiteral("step %1, history index %2").arg(step).arg(at)));
            }
        }
        // Makes sure the seed really reached a transform, or that part would pass untested.
        QVERIFY(transforms > 0);
    }
    // Comes after the inner block has closed, so the dialog that uses the model is already
    // destroyed.
    model.Finalize();
}

QTEST_MAIN(TestDesignerHistory)
#include "tst_designerhistory.moc"
