#pragma once
// What the chart designer's widget tests share: a model on a fresh store for
// each test, stored charts to open, and helpers that type into the layout
// tree and the patch table and press buttons as a user does.

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

#include "CVCCreateChart.h"
#include "ModalWatcher.h"
#include "common/RecordHelpers.h"
#include "common/Vocabulary.h"

class CLanguage;
class CModel;
class QTreeWidgetItem;
class QWidget;

using Designer = CVCCreateChart;

// Tree keys of the items the tests type into (column 0, user role).
enum Key { KeyBarcode = 51, KeyPageSize = 52, KeyX = 55, KeyY = 56, KeyRows = 57, KeyColumns = 58,
           KeyPatchWidth = 59, KeyPatchHeight = 60, KeyGapWidth = 61, KeyGapHeight = 62 };

// A stored chart of `pages` A4 pages, each with one area of rows x columns
// at (2000, 3000) and IDs counted on from `firstID`.
tChartDefinitionDataSheets MakeChart(const QString& name, int pages, int rows, int columns, int firstID = 1,
                                     int colorSpace = ColorSpaceRGB);

// A test class derives from QObject and this, and calls InitCase, SetUp and
// TearDown from its initTestCase, init and cleanup.
class CreateChartFixture
{
protected:
    void InitCase();
    void SetUp();
    void TearDown();

    std::unique_ptr<Designer> Open(Designer::SaveMode mode = Designer::SaveModeNew,
                                   const tChartDefinitionDataSheets* chart = nullptr, bool measured = false);
    QTreeWidgetItem* Item(Designer& dialog, int slot, int key) const;
    QWidget* Editor(Designer& dialog, QTreeWidgetItem* item) const;
    void TypeLength(Designer& dialog, int slot, int key, const QString& text);
    void TypeCount(Designer& dialog, int slot, int key, int value);
    void Choose(Designer& dialog, int key, const QString& text);
    void TypeCells(Designer& dialog, int row, int column, const QStringList& texts);
    void AddArea(Designer& dialog);

    CLanguage* m_language = nullptr;
    QStringList m_arguments;
    CModel* m_model = nullptr;
    ModalWatcher* m_watcher = nullptr;
    QList<int> m_errors;
};
