// What the density window's test programs share (AdjustDensityTestSupport.h).
#include "AdjustDensityTestSupport.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QStatusBar>
#include <QTreeWidget>
#include <QtTest>

#include <cstring>
#include <vector>

#include "COutputImage.h"
#include "DensityWindowFixture.h"
#include "SpectralBlock.h"
#include "VR8SDKSimulator.h"
#include "ui_AdjustDensity.h"
#include "vxAPISimulator.h"

namespace {

// The spectral block of patch `p` of a sheet fed: a reflectance that rises with the patch's number.
std::vector<float> Block(int p)
{
    std::vector<float> block(VR8_BLOCK_VALUES);
    float reflectance[36];
    for (int w = 0; w < 36; ++w) {
        // The remainder keeps the range fixed: patch 0 starts at 0.05 and patch 99 ends at 0.05 +
        // 0.495 + 0.035 = 0.58. Patch 100 has the same values as patch 0.
        reflectance[w] = 0.05f + 0.005f * float(p % 100) + 0.001f * float(w);
    }
    SpectralBlockFromReflectance36(block.data(), reflectance, SPECTRAL_SOURCE_VR8);
    return block;
}

} // namespace

QStringList StatusTexts(QStatusBar* bar)
{
    QStringList texts;
    // The search goes through nested children too, and labels without text add empty strings.
    for (QLabel* label : bar->findChildren<QLabel*>()) {
        texts << label->text();
    }
    return texts;
}

void FeedSheet(const tChartDefinitionData& sheet, unsigned job, const tVR8_BarcodeData* code)
{
    tVR8_ChartCoordinate c;
    // Entries past AreaCount are not filled below, so they stay zero.
    std::memset(&c, 0, sizeof c);
    c.Width = int(sheet.Width);
    c.Height = int(sheet.Height);
    c.AreaCount = int(sheet.AreaCount);
    c.PatchCount = int(sheet.PatchCount);
    for (unsigned a = 0; a < sheet.AreaCount; ++a) {
        const auto& l = sheet.AreaLayout[a];
        const auto& g = sheet.AreaCoordinate[a];
        c.AreaLayout[a] = { l.RowCount, l.ColumnCount, l.PatchCount };
        c.AreaCoordinate[a] = { g.LeftTopX, g.LeftTopY, g.PatchWidth, g.PatchHeight, g.PatchWidthGap,
                                g.PatchHeightGap };
    }
    VR8Sim_Sheet* fed = VR8Sim_SheetCreate();
    VR8Sim_SheetSetLayout(fed, &c, nullptr, 0);
    std::vector<float> blocks;
    // The blocks lie end to end in patch order: patch p starts at p * VR8_BLOCK_VALUES. The count
    // passed on below is in patches, not in floats.
    for (unsigned p = 0; p < sheet.PatchCount; ++p) {
        const std::vector<float> one = Block(int(p));
        blocks.insert(blocks.end(), one.begin(), one.end());
    }
    VR8Sim_SheetSetBlocks(fed, blocks.data(), sheet.PatchCount);
    VR8Sim_SheetSetJob(fed, job);
    // The job number is set in both cases; a code comes on top of it.
    if (code) {
        VR8Sim_SheetSetBarcode(fed, VR8_BARCODE_READ, code);
    }
    VR8Sim_FeedSheet(fed);
    VR8Sim_SheetFree(fed);
}

bool StampPrinterCode(const QString& page, const QString& kind, const QString& printID, const QString& address,
                      const QString& out)
{
    QProcess tool;
    tool.start(QStringLiteral(MERVIK_VR8_PRINTERCODE), { page, kind, printID, address, out });
    // waitForFinished is false when the tool does not start or runs longer than 30 seconds. The
    // exit status rules out a crash, whose exit code means nothing.
    return tool.waitForFinished(30000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0
        && QFile::exists(out);
}

void AdjustDensityTest::initTestCase()
{
    COutputImage::InitializeImageMagick(QTest::currentAppName());
    InitApplication();
}

void AdjustDensityTest::init()
{
    // Start resets only the simulated VR-8, so the handheld simulator is reset here.
    VXSim_Reset();
    // Pages laid into this folder are fed to the simulated VR-8.
    m_tray = std::make_unique<QTemporaryDir>();
    // Set before Start, so that the path is in place when the window connects. Replacing m_tray
    // has already deleted the folder of the test before.
    qputenv("MERVIK_VR8_TRAY", QFile::encodeName(m_tray->path()));
    MainWindowOptions options;
    // The simulated VR-8 is the stored instrument: the window connects it at start-up.
    options.prepare = [](CModel& model) { StoreSimulatedVR8(model); };
    // Start resets the simulated VR-8, so what a test sets on that simulator must come after this
    // call.
    Start(options);
    // The main window's connection at start-up comes first, as for a user.
    QTest::qWait(800);
}

void AdjustDensityTest::cleanup()
{
    // The main window is hidden while this one is open; closing it first brings the main window
    // back before Stop closes that in turn.
    if (Window()->isVisible()) {
        Window()->close();
    }
    Stop();
}

bool AdjustDensityTest::DropInTray(const QString& page, const QString& name)
{
    // Copied under a hidden name first: the tray takes a page once it is whole.
    const QString hidden = QDir(m_tray->path()).filePath(QLatin1Char('.') + name);
    // Neither copy nor rename overwrites a file, so a name already in the tray gives false.
    return QFile::copy(page, hidden) && QFile::rename(hidden, QDir(m_tray->path()).filePath(name));
}

bool AdjustDensityTest::Open(int templateRow, int instrumentNo)
{
    // The handler must be in place before the trigger, because the choice is answered while that
    // call runs. The template is a list row, but the instrument is matched by its stored number:
    // Open(0, 2) picks the VR-3, which is in row 1 of that template's list.
    m_watcher->onDialog = ChooseDensityWindow(templateRow, instrumentNo);
    m_window->actionCvcAdjustDensityTriggered();
    m_watcher->onDialog = nullptr;
    return Window()->isVisible();
}

QTreeWidgetItem* AdjustDensityTest::ChartItem(const QString& name) const
{
    QTreeWidget* tree = Form()->treeChartList;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        // Only top-level items are compared, so a measurement listed under a chart is never
        // returned. Of charts with equal names the first one wins.
        if (tree->topLevelItem(i)->text(0) == name) {
            return tree->topLevelItem(i);
        }
    }
    return nullptr;
}

QAction* AdjustDensityTest::ChartMenuAction(const QString& text) const
{
    for (QMenu* menu : Window()->findChildren<QMenu*>()) {
        const QList<QAction*> actions = menu->actions();
        // The menu is recognised by its first and last entries. An entry put before "Save" or
        // after "Delete" would make this function return null.
        if (actions.isEmpty() || actions.first()->text() != QStringLiteral("Save")
            || actions.last()->text() != QStringLiteral("Delete")) {
            continue;
        }
        for (QAction* action : actions) {
            if (action->text() == text) {
                return action;
            }
        }
    }
    return nullptr;
}

QString AdjustDensityTest::SaveTiffPages(const QString& name, const QString& path)
{
    QTreeWidgetItem* chart = ChartItem(name);
    if (!chart) {
        return QString();
    }
    Form()->treeChartList->setCurrentItem(chart);
    QString proposed;
    // The handler captures locals by reference, so it must be taken off the watcher before this
    // function returns.
    m_watcher->onDialog = [&](QDialog* dialog) {
        auto* files = qobject_cast<QFileDialog*>(dialog);
        if (!files) {
            dialog->reject();
            return;
        }
        // Read before the dialog is given the test's own path, which would replace the proposal.
        proposed = QFileInfo(files->selectedFiles().value(0)).fileName();
        AcceptFileDialog(files, path);
    };
    QAction* action = ChartMenuAction(QStringLiteral("Save Tiff image data"));
    // Without the entry, or with it disabled, no dialog opens and the returned name stays empty.
    if (action && action->isEnabled()) {
        action->trigger();
    }
    m_watcher->onDialog = nullptr;
    return proposed;
}
