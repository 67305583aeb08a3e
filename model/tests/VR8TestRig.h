#pragma once

// What the tests that drive the program through the simulated VR-8 share: the simulator's events run
// to the end, a model on a fresh store, the simulator's connection, and the errors and statuses the
// model reports.

#include <QCoreApplication>
#include <QDir>
#include <QList>
#include <QString>

#include "CModel.h"
#include "Paths.h"
#include "VR8SDKSimulator.h"

// Runs the simulated VR-8's pending events until none is left.
inline void Drain()
{
    for (int i = 0; i < 20000; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (VR8Sim_PendingEvents() == 0) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            if (VR8Sim_PendingEvents() == 0) {
                return;
            }
        }
    }
}

// Resets the simulator, empties `emptied` and makes a model whose measured sheets are saved into the
// store's data group. False when the home folder cannot be made (the model is not made then).
inline bool StartModel(CModel*& model, const QString& emptied)
{
    VR8Sim_Reset();
    QDir(emptied).removeRecursively();
    if (!QDir().mkpath(GetHomeDirectory())) {
        return false;
    }
    model = new CModel(nullptr, nullptr);
    model->GetSetting().Environment = QStringLiteral("Data");
    return true;
}

// Collects the errors the model shows (each acknowledged at once) and the VR-8 statuses it reports.
inline void WatchErrorsAndStatuses(CModel* model, QList<int>& errors, QList<int>& statuses)
{
    QObject::connect(model, &CModel::ErrorMessage, model, [model, &errors](int code) {
        errors << code;
        model->ErrorMessagePushOK();
    });
    QObject::connect(model, QOverload<int>::of(&CModel::UpdateVR8Status), model,
                     [&statuses](int status) { statuses << status; });
}

// Stores the simulated instrument as the connection and connects to it.
inline bool ConnectSimulator(CModel* model)
{
    tConnectSetting setting;
    setting.ConnectKind = 0;
    setting.UsbDevice = QStringLiteral("vr8sim0");
    setting.SerialNumber = QStringLiteral("V8000001");
    model->SetConnectSetting(setting);
    return model->ConnectVR8(false) == 0;
}
