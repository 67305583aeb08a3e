#pragma once
// What the density-output tests share: a model on a fresh store (started
// again on the same store at will) with a stored density chart and
// measurement selected, and an acknowledger that answers the model's
// messages as the windows do and keeps their numbers.

#include <QDir>
#include <QObject>
#include <QtTest>

#include <memory>

#include "CDocumentData.h"
#include "CModel.h"
#include "ExportFixtures.h"
#include "MessageTables.h"
#include "Paths.h"
#include "RecordHelpers.h"

struct DensityOutRig
{
    // A model on an emptied store.
    bool Start()
    {
        Stop();
        QDir(GetHomeDirectory()).removeRecursively();
        QDir().mkpath(GetHomeDirectory());
        VR8Sim_Reset();
        return Restart();
    }
    // A model on the store as it is, as at the next start of the program.
    bool Restart()
    {
        Stop();
        codes.clear();
        model.reset(new CModel(nullptr, &arguments));
        if (FuncFailed(model->Initialize()))
            return false;
        auto acknowledge = [this](int code) {
            codes << code;
            model->ErrorMessagePushOK();
        };
        QObject::connect(model.get(), &CModel::ErrorMessage, model.get(), acknowledge);
        QObject::connect(model.get(), &CModel::ErrorMessageDensity, model.get(), acknowledge);
        model->UpdateAppStatus(CModel::APP_STATUS_DENSITY_SAVE);
        return true;
    }
    void Stop() { model.reset(); }

    // Stores a density chart and its measurement from the given instrument
    // and selects the measurement.
    bool StoreDensity(int device)
    {
        tChartDefinitionDataSheets chart = MakeFixtureChart(ColorSpaceCMYK, QStringLiteral("DENSITY A"));
        chart.Kind = 1;
        tMeasurementDataSheets measurement = MakeFixtureMeasurement(chart);
        measurement.MeasureDevice = device;
        for (unsigned s = 0; s < measurement.SheetCount; ++s) {
            tMeasurementData& sheet = measurement.Sheets[s];
            for (int i = 0; i < sheet.PatchCount; ++i) {
                if (IsPatchMeasured(sheet.MeasureData[i].PreRadFactor.Value))
                    sheet.MeasureData[i].ColorSpace = ColorSpaceRGB;
            }
        }
        CDocumentData* store = model->GetDocumentData();
        bool stored = FuncSucceeded(store->CreateDensityChart(0, 0, chart));
        chartID = stored ? store->GetDensityChart().last().FileID : -1;
        stored = stored && FuncSucceeded(store->CreateDensityMeasure(measureID, chartID, measurement));
        for (unsigned s = 1; stored && s < measurement.SheetCount; ++s)
            stored = FuncSucceeded(store->AppendDensityMeasure(measureID, measurement.Sheets[s]));
        FreeChart(chart);
        FreeMeasure(measurement);
        return stored && model->SetSelectFileID(DataTypeDensityChart, chartID, 0) == 0
            && model->SetSelectFileID(DataTypeDensityMeasure, measureID, chartID) == 0;
    }

    QStringList arguments { QStringLiteral("Mervik") };
    std::unique_ptr<CModel> model;
    QList<int> codes;
    int chartID = -1;
    int measureID = -1;
};
