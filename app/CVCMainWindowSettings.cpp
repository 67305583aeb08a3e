// The main window's settings, user-illuminant, network and manual commands.
#include "CVCMainWindow.h"

#include "ui_MainWindow.h"

#include "CVCIlluminantSetting.h"
#include "CVCNetworkSetting.h"
#include "CVCSetting.h"
#include "MeasurementSettingsTree.h"
#include "Vocabulary.h"
#include "WindowHelpers.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

// Connects the settings, illuminant, network and manual commands and carries them out. The
// illuminant dialog is created once and reused, while the settings and network dialogs are built
// for each call and bracketed by a status change. After a dialog closes, the affected views are
// refreshed from the model. The manual is looked up by language code in a folder beside the
// program's and handed to the desktop's viewer, with a warning if none opens it.
void CVCMainWindow::SetComponentsSettingsMenu()
{
    m_illuminantDialog = new CVCIlluminantSetting(m_model, this);
    connect(m_ui->actionSettingUserIlluminant, &QAction::triggered, this,
            &CVCMainWindow::actionSettingUserIlluminantTriggered);
    connect(m_ui->actionMeasureOptionSetting, &QAction::triggered, this,
            &CVCMainWindow::actionMeasureOptionSettingTriggered);
    connect(m_ui->actionEnvironSetting, &QAction::triggered, this, &CVCMainWindow::actionEnvironSettingTriggered);
    connect(m_ui->actionSettingNetwork, &QAction::triggered, this, &CVCMainWindow::actionSettingNetworkTriggered);
    connect(this, &CVCMainWindow::setNetworkSettingsEnable, m_ui->actionSettingNetwork, &QAction::setEnabled);
    connect(m_ui->actionHelp, &QAction::triggered, this, &CVCMainWindow::actionHelpTriggered);
}

void CVCMainWindow::actionSettingUserIlluminantTriggered()
{
    MoveToCenter(this, m_illuminantDialog);
    m_illuminantDialog->exec();

    // Cleared while conditions and tree are out of step, and set again before the patch is
    // reselected below.
    m_shown = false;
    tMeasureConditionSetting setting = m_model->GetMeasureConditionSetting(MainWindow);
    const tIlluminantDataList& illuminants = m_model->GetIlluminantDataList();
    for (int slot = 0; slot < ILLUMINANT_LIST_COUNT; ++slot) {
        // An illuminant slot with index -1 is empty, so its condition must not stay switched on.
        // The flag is found by offset: slot 2 belongs to MeasureConditionUserIlluminant1 + 2,
        // which relies on the user illuminant conditions being consecutive and in slot order.
        if (illuminants.List[slot].Index == -1) {
            const auto condition = MeasureConditionIndex(MeasureConditionUserIlluminant1 + slot);
            setting.MeasureConditionFlag &= ~GetMeasureConditionFlag(condition);
        }
    }
    m_model->SetMeasureConditionSetting(setting, MainWindow);
    m_treeUpdating = true;
    // The tree is filled from the setting as the model now holds it, not from the local copy, with
    // m_treeUpdating marking the changes as the program's own.
    ChangeDataMeasurementSettings(m_ui->treeMeasureSetting, m_model->GetMeasureConditionSetting(MainWindow),
                                  m_model->GetIlluminantDataList(), false);
    m_treeUpdating = false;
    m_shown = true;
    if (m_patchSelected)
        SelectPatch(m_patchArea, m_patchRow, m_patchColumn);
}

// The tab number picks the page shown first: 0 from the measurement options command, 1 from the
// environment command. The inner block destroys the dialog before the status returns to main.
void CVCMainWindow::actionSettingTriggered(unsigned tab)
{
    m_model->UpdateAppStatus(CModel::APP_STATUS_SETTING);
    {
        CVCSetting dialog(m_model, int(tab), this);
        MoveToCenter(this, &dialog);
        dialog.exec();
    }
    m_model->UpdateAppStatus(CModel::APP_STATUS_MAIN);
}

void CVCMainWindow::actionMeasureOptionSettingTriggered()
{
    actionSettingTriggered(0);
}

void CVCMainWindow::actionEnvironSettingTriggered()
{
    actionSettingTriggered(1);
    // Done however the dialog was closed. The layout takes the channels again, and the current
    // designation row is handled as if it had just been selected, so its display follows the new
    // settings.
    m_ui->graphicsViewChartLayout->SetChannels(m_model->GetSetting().Channels);
    if (QTreeWidgetItem* current = m_ui->treeDesignation->currentItem())
        treeDesignationCurrentItemChanged(current);
}

void CVCMainWindow::actionSettingNetworkTriggered()
{
    m_model->UpdateAppStatus(CModel::APP_STATUS_NETWORK);
    {
        CVCNetworkSetting dialog(m_model, this);
        dialog.exec();
    }
    m_model->UpdateAppStatus(CModel::APP_STATUS_MAIN);
}

// Replaces the last part of the program's directory: /opt/app/bin gives /opt/app/Document/Manual.
QString CVCMainWindow::GetManualFolder()
{
    const QString program = QCoreApplication::applicationDirPath();
    return program.left(program.lastIndexOf(QLatin1Char('/')) + 1) + QStringLiteral("Document/Manual");
}

// The current language is tried first, then the default one; the message appears only if neither
// has a file. The dot ties the code to the end of the base name, so code en finds guide_en.pdf but
// not en_guide.pdf.
void CVCMainWindow::actionHelpTriggered()
{
    const QString folder = GetManualFolder();
    if (OpenManualFile(folder, m_model->GetLanguageCode() + QLatin1Char('.'))
        || OpenManualFile(folder, m_model->GetLanguageDefaultCode() + QLatin1Char('.')))
        return;
    m_model->CheckError(120, 46);
}

// Opens the first match in name order, ignoring case. True means that a file was found, not that a
// viewer showed it; a missing folder yields an empty list and so false.
bool CVCMainWindow::OpenManualFile(const QString& folder, const QString& pattern)
{
    const QStringList files = QDir(folder).entryList({ QStringLiteral("*.pdf") }, QDir::Files,
                                                     QDir::Name | QDir::IgnoreCase);
    for (const QString& file : files) {
        if (!file.contains(pattern))
            continue;
        OpenManualPdf(folder + QLatin1Char('/') + file);
        return true;
    }
    return false;
}

void CVCMainWindow::OpenManualPdf(const QString& path)
{
    // Captures the path by value, because the process handlers call this after the function has
    // returned.
    const auto report = [this, path] {
        WarningBox(tr("No program to show the manual was found. The manual is the file %1.")
                       .arg(QDir::toNativeSeparators(path)));
    };
    // Qt's desktop services start xdg-open and report success once it runs,
    // so a desktop without a PDF viewer showed nothing (xdg-open's complaint
    // goes to the terminal).  Where xdg-open exists it is run here and its
    // exit code watched; it returns once the viewer has the file.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
            report();
        return;
    }
    auto* process = new QProcess(this);
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->setStandardOutputFile(QProcess::nullDevice());
    // A nonzero exit code or a crash counts as no viewer. The process is released with deleteLater
    // because it is still emitting this signal.
    connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            [process, report](int code, QProcess::ExitStatus status) {
                if (status != QProcess::NormalExit || code != 0)
                    report();
                process->deleteLater();
            });
    // A process that fails to start never emits finished, so it is reported and released here.
    // Other errors are left alone: a crash also arrives through finished, and handling it twice
    // would show two warnings.
    connect(process, &QProcess::errorOccurred, this, [process, report](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        report();
        process->deleteLater();
    });
    // Started after both connections are made, so that no early failure is missed. The path goes
    // as one argument without a shell, so spaces in it need no quoting.
    process->start(opener, { path });
}
