#pragma once

// Chart definitions and measurements as they travel through the program, the
// value records of a single patch, and the operations that clear, free and
// deep-copy the two owning records.
//
// Lengths on a sheet are integers in 0.01 mm, measured from the left-top
// corner of the sheet (x to the right, y downwards).
//
// Ownership: a tChartDefinitionDataSheets owns Sheets, each sheet owns its
// ImageData and PatchColors; a tMeasurementDataSheets owns Sheets, each sheet
// owns its MeasureData and ImageData.  Every owned array is made with array
// new and zero-filled.  Assigning a record copies the pointers only and gives
// a read-only view that must never be freed; CopyChart / CopyMeasure make
// independent owners, FreeChart / FreeMeasure release them.
//
// Some nested record types share their name with the field that holds them
// (AreaLayout, AreaCoordinate, BarcodeCoordinate, MeasureData).  In C++ the
// field hides the type, so the types are also reachable under a t-prefixed
// alias (tChartDefinitionData::tAreaLayout, tMeasurementData::tMeasureData);
// "struct tMeasurementData::MeasureData" names the type as well.

#include <QString>

#include <cstddef>

constexpr int CHART_AREA_MAX = 50;        // patch areas per sheet
constexpr int CHART_CLIP_AREA_MAX = 50;   // clip quadrilaterals per sheet
constexpr int PATCH_COLOR_VALUE_MAX = 8;  // channel values of a colour
constexpr int PRE_RAD_FACTOR_COUNT = 152; // values of a raw spectral block
constexpr int MEASURE_SPECTRUM_COUNT = 36; // reflectance 380, 390, ... 730 nm
constexpr int PATCH_VALUE_CONDITION_MAX = 20; // measuring conditions per patch
// Characters of a chart name that a chart with QR code may have: the code
// carries the name's first 16 bytes, and its pages print only up to that.
constexpr int CHART_BARCODE_NAME_MAX = 16;

// One clip quadrilateral of a scanned sheet, corners as the VR-8 reports them.
struct ClipArea
{
    int LeftTopX = 0;
    int LeftTopY = 0;
    int RightTopX = 0;
    int RightTopY = 0;
    int LeftBottomX = 0;
    int LeftBottomY = 0;
    int RightBottomX = 0;
    int RightBottomY = 0;
};

// One sheet (page) of a chart definition.
struct tChartDefinitionData
{
    // Grid of one patch area.  Patches fill it row by row from the top, each
    // row from the left; only the last row may be short.
    struct AreaLayout
    {
        int RowCount = 0;
        int ColumnCount = 0;
        int PatchCount = 0;
    };
    using tAreaLayout = struct AreaLayout;

    // Geometry of one patch area (0.01 mm).  The gaps are pitches: from the
    // left (top) edge of a patch to the left (top) edge of the next one.
    struct AreaCoordinate
    {
        int LeftTopX = 0;
        int LeftTopY = 0;
        int PatchWidth = 0;
        int PatchHeight = 0;
        int PatchWidthGap = 0;
        int PatchHeightGap = 0;
    };
    using tAreaCoordinate = struct AreaCoordinate;

    // Rectangle of the printed QR code (0.01 mm).
    struct BarcodeCoordinate
    {
        int LeftTopX = 0;
        int LeftTopY = 0;
        int Width = 0;
        int Height = 0;
    };
    using tBarcodeCoordinate = struct BarcodeCoordinate;

    // One patch.  ColorSpace is a ColorSpaceIndex; the first ColorSpace + 2
    // values are significant (RGB 0..255, CMYK and tints 0..100).
    struct PatchColor
    {
        int ID = 0;
        int Area = 0;
        int Row = 0;
        int Column = 0;
        int ColorSpace = 0;
        float ColorValue[PATCH_COLOR_VALUE_MAX] = {};
    };
    using tPatchColor = PatchColor;

    int Width = 0;
    int Height = 0;
    unsigned int PatchCount = 0;
    unsigned int AreaCount = 0;
    struct AreaLayout AreaLayout[CHART_AREA_MAX];
    struct AreaCoordinate AreaCoordinate[CHART_AREA_MAX];
    int Clip = 0;
    unsigned int ClipAreaCount = 0;
    ::ClipArea ClipArea[CHART_CLIP_AREA_MAX];
    unsigned int ImageWidth = 0;
    unsigned int ImageHeight = 0;
    int BitPerPixel = 0;
    unsigned char* ImageData = nullptr;   // owned; null when there is no image
    PatchColor* PatchColors = nullptr;    // owned; PatchCount elements
    struct BarcodeCoordinate BarcodeCoordinate;
    unsigned int ImageDPI = 0;            // 0 stands for 150
};
using ChartDefinitionData = tChartDefinitionData;

// One chart definition with all its sheets.
struct tChartDefinitionDataSheets
{
    int Kind = 0;                         // 0 designation, 1 density balance, 2 "Uneven"
    unsigned int SheetCount = 0;
    unsigned int ChartPatchCount = 0;
    int MeasurementDiameter = 0;          // MEASUREMENT_DIAMETER value
    QString UUID;
    QString ChartName;
    QString CreateTime;                   // "yyyy/MM/dd hh:mm:ss"
    unsigned int UNIT = 0;                // 0 mm, 1 inch (display only)
    int Barcode = 0;                      // 1 when a QR code is printed
    int Recog = 0;                        // 0 Auto .. 4 Combine
    tChartDefinitionData* Sheets = nullptr; // owned; SheetCount elements
};
using ChartDefinitionDataSheets = tChartDefinitionDataSheets;

// The raw spectral block of one patch, exactly as an instrument delivers it.
// It is stored and handed back unchanged; all zero means "not measured".
struct tPreRadFactorValue
{
    float Value[PRE_RAD_FACTOR_COUNT] = {};

    operator float*() { return Value; }
    operator const float*() const { return Value; }
};

// One measured sheet.
struct tMeasurementData
{
    // One measuring point; it belongs to the chart patch with the same Area,
    // Row and Column on the sheet numbered Page.
    struct MeasureData
    {
        int ID = 0;
        int Area = 0;
        int Row = 0;
        int Column = 0;
        int PositionX = 0;                // 0.01 mm; 0 from the handhelds
        int PositionY = 0;
        tPreRadFactorValue PreRadFactor;
        int ColorSpace = 0;               // colour space of the display colour
        float ColorValue[PATCH_COLOR_VALUE_MAX] = {};
    };
    using tMeasureData = struct MeasureData;

    int ImageWidth = 0;
    int ImageHeight = 0;
    int BitPerPixel = 0;
    int Page = 0;                         // 1-based chart sheet; 0 until saved
    int PatchCount = 0;
    int MeasuredCount = 0;
    struct MeasureData* MeasureData = nullptr; // owned; PatchCount elements
    unsigned char* ImageData = nullptr;   // owned; null when there is no scan
    int ImageDPI = 0;                     // 0 stands for 150
};
using MeasurementData = tMeasurementData;

// One measurement with all its measured sheets.
struct tMeasurementDataSheets
{
    int MeasureDevice = 0;                // 0 VR-8, 1 VR-6, 2 VR-3, 3 VR-3 WL
    QString SerialNumber;
    unsigned int SheetCount = 0;
    unsigned int MeasuredCount = 0;
    int MeasurementDiameter = 0;
    QString MeasureName;                  // print ID of a density-balance run
    QString MeasureDate;                  // printer address of a density-balance run
    tMeasurementData* Sheets = nullptr;   // owned; SheetCount elements
};
using MeasurementDataSheets = tMeasurementDataSheets;

// The two display colours a measuring run computes for one patch.
struct tFakeColorValue
{
    struct Color
    {
        int ColorSpace = 0;
        float ColorValue[PATCH_COLOR_VALUE_MAX] = {};
    };

    Color MeasureColor;                   // RGB, written into the measuring point
    Color ChartColor;                     // colour space of new charts
};

// Colour values of one patch under one measuring condition (49 floats).
struct tMeasurementValue
{
    float Density[4] = {};                // C, M, Y, K of the density status
    float Lab[3] = {};
    float LCh[3] = {};
    float XYZ[3] = {};
    float Spectrum[MEASURE_SPECTRUM_COUNT] = {}; // 380, 390, ... 730 nm
};

// Everything shown for one selected patch.
struct tPatchValue
{
    int ID = 0;
    int Page = 0;                         // 1-based
    int Area = 0;
    int Row = 0;
    int Column = 0;
    int ColorSpace = 0;
    bool Averaged = false;
    float ColorValue[PATCH_COLOR_VALUE_MAX] = {};
    tMeasurementValue MeasureValue[PATCH_VALUE_CONDITION_MAX];
    tMeasurementValue AverageValue[PATCH_VALUE_CONDITION_MAX];
    // The values under condition k could not be calculated (a user
    // illuminant that cannot light the calculation): shown as not measured.
    bool Uncalculated[PATCH_VALUE_CONDITION_MAX] = {};
};

// Resets a fresh record: numbers 0, texts empty, Sheets null.  Frees nothing.
void ClearChart(tChartDefinitionDataSheets& sheets);
// Releases every sheet's image and patches, then the sheets, then clears.
// A cleared record (or one whose Sheets is null) is only cleared.
void FreeChart(tChartDefinitionDataSheets& sheets);
// An independent deep copy of a chart.
tChartDefinitionDataSheets CopyChart(const tChartDefinitionDataSheets& sheets);

void ClearMeasure(tMeasurementDataSheets& sheets);
void FreeMeasure(tMeasurementDataSheets& sheets);
tMeasurementDataSheets CopyMeasure(const tMeasurementDataSheets& sheets);

// Byte size of a sheet's image: width x height x bits per pixel / 8, 0 for
// negative or missing dimensions.
std::size_t ChartImageByteCount(const tChartDefinitionData& sheet);
std::size_t MeasureImageByteCount(const tMeasurementData& sheet);
