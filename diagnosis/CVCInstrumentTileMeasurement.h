#pragma once

// The tile-measurement dialog: measures the VR-8's 14 reference tiles on two
// strips of seven and turns each tile's raw block into L*a*b* values and a
// 36-value reflectance through the model.

#include "CVCDialog.h"
#include "DiagnoseRecords.h"
#include "ResultCodes.h"

#include <QMessageBox>

class CModel;
class QPushButton;
class Ui_InstrumentTileMeasurementDialog;

class CVCInstrumentTileMeasurement : public CVCDialog
{
    Q_OBJECT

public:
    // Result codes of the dialog's own steps.
    enum : FuncRetCode {
        ErrorTileMeasurement = 5004 // the instrument did not measure the strip
    };
    static constexpr int RawValues = 152;       // values of one raw tile block
    static constexpr int TilesPerStrip = 7;
    static constexpr int StandbyPollMs = 200;    // between two status reads
    static constexpr int StandbyPollLimit = 150; // reads before the wait ends (30 s)

    CVCInstrumentTileMeasurement(CModel* model, QWidget* parent);
    ~CVCInstrumentTileMeasurement() override;

    // The first of the 14 results, owned by the dialog.
    void GetMeasurementData(tInstrumentMeasurementResult** out);
    // 1 while strip 1 is to be measured, 2 while strip 2 is, 0 before the first run.
    int CurrentStrip() const { return m_strip; }

    void SetTile1Value();
    void SetComponents();
    void SetComponentsDialogButton();
    // True when the press must end without measuring: the cover was found
    // open (and the user warned), the status could not be read (message 4),
    // or the wait for standby was cancelled or ran out.
    bool CheckCoverOpenAndStandby();
    FuncRetCode tileMeasurement();
    FuncRetCode tileMeasurementNext();
    void SetBackEnabeld(bool enabled);
    void SetMeasurementEnabeld(bool enabled);
    void SetCancelEnabeld(bool enabled);
    // The measuring and converting of strip 1 or 2 alone, without changing
    // the window; with measure false, fixed test values instead.
    FuncRetCode GetMeasureData(bool measure);
    FuncRetCode GetMeasureDataNext(bool measure);

public slots:
    int exec() override;
    void pushBackClicked();
    void pushMeasurementClicked();
    void waitTimeout();

private:
    FuncRetCode MeasureStrip(int strip, bool measure);
    void ShowStrip(int strip);

    Ui_InstrumentTileMeasurementDialog* m_ui = nullptr;
    CModel* m_model = nullptr;
    int m_strip = 0;
    float m_raw[DIAGNOSE_TILE_COUNT][RawValues] = {};
    QMessageBox m_busyBox;
    tInstrumentMeasurementResult m_results[DIAGNOSE_TILE_COUNT];
    bool m_waiting = false;
};
