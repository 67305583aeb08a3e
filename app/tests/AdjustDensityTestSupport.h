// What the density window's test programs share: their base class, sheets fed to the VR-8, printers' codes on pages.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

#include "CVCAdjustDensity.h"
#include "ChartRecords.h"
#include "MainWindowFixture.h"
#include "VR8SDK.h"

class QAction;
class QStatusBar;
class QTreeWidgetItem;

// The texts of the labels of `bar`.
QStringList StatusTexts(QStatusBar* bar);

// Feeds `sheet` to the simulated VR-8 with the print job `job`, or with a printer's QR code.
void FeedSheet(const tChartDefinitionData& sheet, unsigned job, const tVR8_BarcodeData* code = nullptr);

// Prints a printer's QR code onto a page with the simulated VR-8's tool, as a
// person makes a printer's page for the tray (platform/vr8sdk/README.md).
bool StampPrinterCode(const QString& page, const QString& kind, const QString& printID, const QString& address,
                      const QString& out);

// The base of the density window's test classes: every test function starts with a main window of its own,
// connected at start-up to the simulated VR-8 whose tray is a folder of its own, over the store that the test
// functions before it left.
class AdjustDensityTest : public QObject, protected MainWindowFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

protected:
    // Opens the density window from the main window with a choice.
    bool Open(int templateRow, int instrumentNo);
    CVCAdjustDensity* Window() const { return m_window->GetAdjustDensity(); }
    Ui_AdjustDensity* Form() const { return Window()->Form(); }
    QTreeWidgetItem* ChartItem(const QString& name) const;
    // The chart menu's entry with `text` (the menu of a chart item).
    QAction* ChartMenuAction(const QString& text) const;
    // Saves the pages of the chart item `name` through its menu's "Save Tiff
    // image data" as `path` (NAME.tiff: pages NAME_001.tiff ...); the name the
    // dialog proposed.
    QString SaveTiffPages(const QString& name, const QString& path);
    // Lays a page file into the simulated VR-8's tray.
    bool DropInTray(const QString& page, const QString& name);

    std::unique_ptr<QTemporaryDir> m_tray;
};
