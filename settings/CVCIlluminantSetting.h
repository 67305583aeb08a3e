#pragma once

// The user-illuminant dialog: the stored user illuminants (at most five) on
// the left, the instruments they are taken from on the right, the selected
// spectrum plotted below.  Every change goes to the model at once.

#include "CVCDialog.h"

#include "ResultCodes.h"
#include "SettingRecords.h"

#include <QStringList>

class CModel;
class QMenu;
class QTreeWidgetItem;
class Ui_IlluminantSettingDialog;

namespace QtCharts {
class QChart;
class QChartView;
}

class CVCIlluminantSetting : public CVCDialog
{
    Q_OBJECT

public:
    // Rows of the instrument tree.
    enum InstrumentRow {
        RowHandheld = 0,
        RowLX610K = 1
    };

    CVCIlluminantSetting(CModel* model, QWidget* parent);
    ~CVCIlluminantSetting() override;

    // Export filters (position = file format) and file suffixes.
    static const QStringList FILTER;
    static const QStringList UID_EXT;

    Ui_IlluminantSettingDialog* GetForm() const { return m_ui; }
    QtCharts::QChart* GetChart() const { return m_chart; }
    QMenu* GetMenu() const { return m_menu; }

    // The file dialogs the dialog asks; tests replace them.  Each gets the
    // caption, the proposed folder or file, and the filters, and returns the
    // chosen path (empty: nothing chosen) and, for saving, the chosen filter.
    using OpenFileFunction = std::function<QString(QWidget*, const QString&, const QString&, const QString&)>;
    using SaveFileFunction =
        std::function<QString(QWidget*, const QString&, const QString&, const QString&, QString* selected)>;
    static void SetFileDialogs(OpenFileFunction open, SaveFileFunction save);

public slots:
    int exec() override;
    void done(int r) override;
    void SelectIlluminantListItem(QTreeWidgetItem* item);
    void treeIlluminantMenu(const QPoint& point);
    void treeIlluminantItemChanged(QTreeWidgetItem* item, int column);
    void treeIlluminantItemDoubleClicked(QTreeWidgetItem* item, int column);
    void DeleteIlluminantData();
    void RenameIlluminantData();
    void SelectInstrumentItem(QTreeWidgetItem* item);
    void treeInstrumentItemChanged(QTreeWidgetItem* item, int column);
    void pushDataImport();
    void pushFileImport();
    void pushFileExport();
    // The handheld went away, and an instrument was attached again while its
    // row stays ticked.
    void HandheldGone();
    void HandheldBack(uint kind, uint serial);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void SetComponents();
    void SetComponentsDialogButton();
    void SetComponentsButtonEnabled();
    void DisplayDataIlluminant();
    void DisplayDataIlluminant(const tIlluminantDataList::Data& entry);
    void DisplayData();
    void DisplayDataSpectral(const tIlluminantData& data);
    void ClearDataSpectral();
    void RenewInstrumentItem(int connected, int kind, int serial, QTreeWidgetItem* row);
    FuncRetCode RenewInstrumentIlluminance(int connected);
    QTreeWidgetItem* SearchFileName(const QString& name) const;
    // Makes the stored illuminant a list row stands for the model's
    // selection; false for no row or a row without one.
    bool SelectRowIlluminant(QTreeWidgetItem* item, int* index = nullptr);
    void SetCheckStateQuietly(QTreeWidgetItem* item, Qt::CheckState state);
    // True while the handheld's row is ticked and it is the selected source.
    bool IsHandheldSource() const;
    QString StartFolder() const;
    static QString DeviceText(int device);

    Ui_IlluminantSettingDialog* m_ui = nullptr;
    QMenu* m_menu = nullptr;
    CModel* m_model = nullptr;
    QtCharts::QChart* m_chart = nullptr;
    QtCharts::QChartView* m_chartView = nullptr;
};
