#pragma once
// A model on a fresh store holding the fixture chart and its measurement,
// selected so that the buffer (and so the paper-white base) is theirs.

#include <QDir>
#include <QtTest>

#include <memory>

#include "CDocumentData.h"
#include "CModel.h"
#include "ExportFixtures.h"
#include "MessageTables.h"
#include "Paths.h"

class CExportTestModel
{
public:
    // Makes the model and stores the fixture in the colour space given.
    bool Start(int colorSpace, const QString& chartName = QStringLiteral("Proof A"))
    {
        if (!MakeModel()) {
            return false;
        }
        const tChartDefinitionDataSheets chart = MakeFixtureChart(colorSpace, chartName);
        const tMeasurementDataSheets measurement = MakeFixtureMeasurement(chart);
        return Store(chart, measurement);
    }
    // A model on a fresh store, nothing stored yet.
    bool MakeModel()
    {
        // The VR-8 controller's state is the process's: the old model goes
        // before the new one comes.
        model.reset();
        QDir(GetHomeDirectory()).removeRecursively();
        VR8Sim_Reset();
        shown.clear();
        model.reset(new CModel(nullptr, &arguments));
        if (FuncFailed(model->Initialize())) {
            return false;
        }
        QObject::connect(model.get(), &CModel::ErrorMessage, model.get(), [this](int code) {
            shown << code;
            model->ErrorMessagePushOK();
        });
        return true;
    }
    // Stores the chart and its measurement (both freed here) and selects them.
    bool Store(tChartDefinitionDataSheets chart, tMeasurementDataSheets measurement)
    {
        CDocumentData* store = model->GetDocumentData();
        bool stored = FuncSucceeded(store->CreateDesignationChart(chart, false));
        chartID = stored ? store->GetDesignationChart().last().FileID : -1;
        stored = stored && FuncSucceeded(store->CreateDesignationMeasure(measureID, chartID, measurement));
        for (unsigned s = 1; stored && s < measurement.SheetCount; ++s) {
            stored = FuncSucceeded(store->AppendDesignationMeasure(measureID, measurement.Sheets[s]));
        }

        FreeChart(chart);
        FreeMeasure(measurement);
        return stored && Select();
    }
    bool Select()
    {
        return model->SetSelectFileID(DataTypeDesignationChart, chartID, 0) == 0
            && model->SetSelectFileID(DataTypeDesignationMeasure, measureID, chartID) == 0;
    }
    const tChartDefinitionDataSheets& Chart() const
    {
        tChartDefinitionDataSheets* chart = nullptr;
        model->GetDesigChartData(&chart);
        return *chart;
    }
    const tMeasurementDataSheets& Measurement() const
    {
        tMeasurementDataSheets* measurement = nullptr;
        model->GetSelectMeasurementData(&measurement);
        return *measurement;
    }
    void Stop()
    {
        model.reset();
        QDir(GetHomeDirectory()).removeRecursively();
    }

    QStringList arguments { QStringLiteral("Mervik") };
    std::unique_ptr<CModel> model;
    int chartID = -1;
    int measureID = -1;
    QList<int> shown;
};

inline QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every switch on: paper-relative densities of status E, L*a*b*, L*C*h, XYZ
// under D50 and 2 degrees, spectra and the patch colour.
inline tMeasureConditionSetting AllOnSetting(int conditionMask)
{
    tMeasureConditionSetting setting;
    setting.DensityEnable = 1;
    setting.DensityWhiteBase = 1;
    setting.DensityStatus = 1;
    setting.ColorValueEnable = 1;
    setting.LabEnable = 1;
    setting.LChEnable = 1;
    setting.XYZEnable = 1;
    setting.Observer = 0;
    setting.Illuminant = ColorIlluminantD50;
    setting.SpectralEnable = 1;
    setting.MeasureConditionFlag = conditionMask;
    setting.PatchColorEnable = 1;
    return setting;
}
