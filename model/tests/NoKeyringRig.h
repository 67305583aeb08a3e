#pragma once

// Shared by the tests that run the model without a reachable keyring: the
// process is cut off from any session bus, and the settings are given output
// folders and, if asked, a printer with its password.

#include <QCoreApplication>
#include <QDir>

#include "CModel.h"
#include "MessageTables.h"
#include "Paths.h"
#include "Vocabulary.h"

// Call from initTestCase, before any model is made.
inline void StartWithoutKeyring()
{
    QCoreApplication::setOrganizationName(QStringLiteral("QELVARIN"));
    QCoreApplication::setApplicationName(QStringLiteral("Mervik"));
    SetTranslate();
    SetTranslateError();
    // A session bus that does not exist: no Secret Service can be reached.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/mervik-test-bus");
}

// Call from cleanup: the next row starts from an empty store.
inline void RemoveStore()
{
    QDir(GetHomeDirectory()).removeRecursively();
}

// Registers `folders` output folders and, with `printer`, the printer
// "Press" whose password is "secret"; answers what the model's save answers.
inline FuncRetCode RegisterOutputs(CModel& model, int folders, bool printer)
{
    tAdjustDensitySaveSetting setting = model.GetAdjustDensitySaveSetting();
    setting.FolderCount = folders;
    for (int i = 0; i < folders; ++i)
        setting.Folders[i] = QStringLiteral("/out/%1").arg(i);
    if (printer) {
        setting.PrinterCount = 1;
        setting.Printers[0] = { QStringLiteral("Press"), QStringLiteral("secret"), QStringLiteral("10.0.0.9"),
                                QStringLiteral("80") };
    }
    return model.SetAdjustDensitySaveSetting(setting);
}

// The settings file as the model writes it.
inline QString SettingFilePath()
{
    return GetHomeDirectory() + QStringLiteral("/") + GetFileName(QStringLiteral("Setting"));
}
