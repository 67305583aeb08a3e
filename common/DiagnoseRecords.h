#pragma once

// Records of the instrument diagnosis (Diagnose.bin): verification history,
// standard values of the 14 reference tiles and the five tolerance items.
// The five difference items always come in the order dL*, da*, db*, dE*ab,
// dE00, and tile i of every array is the tile with TileColorIndex i.

#include <QString>

constexpr int DIAGNOSE_TILE_COUNT = 14;     // reference tiles WHITE .. BLACK
constexpr int DIAGNOSE_FORMULA_COUNT = 5;   // dL*, da*, db*, dE*ab, dE00
constexpr int DIAGNOSE_SPECTRUM_COUNT = 36; // 380 .. 730 nm in 10 nm steps
constexpr int DIAGNOSE_LAB_COUNT = 3;       // L*, a*, b*

// Result of one tile (99 32-bit words).
struct tInstrumentMeasurementResult
{
    int Tile = 0;                                      // TileColorIndex 0..13
    float MeasuredLab[DIAGNOSE_LAB_COUNT] = {};
    float StandardLab[DIAGNOSE_LAB_COUNT] = {};
    float Difference[DIAGNOSE_FORMULA_COUNT] = {};     // measured minus standard; dE*ab, dE00
    float Tolerance[DIAGNOSE_FORMULA_COUNT] = {};      // tolerances at the time of the run
    int Judgement[DIAGNOSE_FORMULA_COUNT] = {};        // 1 OK, 0 NG
    int Enabled[DIAGNOSE_FORMULA_COUNT] = {};          // Qt::CheckState: 2 judged, 0 not
    float MeasuredSpectrum[DIAGNOSE_SPECTRUM_COUNT] = {};
    float StandardSpectrum[DIAGNOSE_SPECTRUM_COUNT] = {};
};
using InstrumentMeasurementResult = tInstrumentMeasurementResult;

// One verification run.
struct tVerificationHistoryData
{
    int Device = 0;               // measuring instrument type (0 VR-8)
    QString Serial;               // serial number of the instrument
    QString Date;                 // "yyyy/MM/dd hh:mm:ss"
    int Judgement = 0;            // overall: 1 OK, 0 NG
    int MeasureCondition = 0;     // written as 1 (M1); not read back
    int TileCount = 0;            // tile results that follow, at most 14
    tInstrumentMeasurementResult Tiles[DIAGNOSE_TILE_COUNT];
};
using VerificationHistoryData = tVerificationHistoryData;

// Standard values of one tile (39 floats).
struct tInstrumentStandardData
{
    float Spectrum[DIAGNOSE_SPECTRUM_COUNT] = {}; // reflectance, 1.0 = 100 %
    float Lab[DIAGNOSE_LAB_COUNT] = {};
};
using InstrumentStandardData = tInstrumentStandardData;

// Where the standard values came from.
struct tInstrumentStandardInfo
{
    int Device = 0;
    QString Serial;
    QString Date;
};
using InstrumentStandardInfo = tInstrumentStandardInfo;

// One tolerance item (31 32-bit words).
struct tToleranceSetting
{
    struct Entry
    {
        int Tile = 0;             // TileColorIndex
        float Tolerance = 0.0f;
    };

    int State = 0;                // Qt::CheckState: 2 judged, 0 off
    int Formula = 0;              // ColorDifferenceFormulaIndex
    int Count = 0;                // entries that follow, 14, at most 14
    Entry Entries[DIAGNOSE_TILE_COUNT];
};
using ToleranceSetting = tToleranceSetting;
