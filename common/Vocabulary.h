#pragma once

// The measuring vocabulary: measuring conditions, colorimetric illuminants
// with observer, density statuses and white bases, colour-value kinds, export
// formats, diagnostic tiles, judgement results, measuring apertures, zoom
// steps and length units.  The tables live in Vocabulary.cpp and are read
// only through the functions below.  SetTranslate translates the few cells
// that change with the language ("Fit in the window", "Absolute", "Paper" and
// the two "Auto" rows) once at start-up; every other text is the same in all
// languages.

#include "MeasureConditionSetting.h"
#include "SettingRecords.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <QVector>

enum MeasureConditionIndex
{
    MeasureConditionM0 = 0,
    MeasureConditionM1 = 1,
    MeasureConditionM2 = 2,
    MeasureConditionC = 3,
    MeasureConditionD65 = 4,
    MeasureConditionID50 = 5,
    MeasureConditionID65 = 6,
    MeasureConditionF2 = 7,
    MeasureConditionF6 = 8,
    MeasureConditionF7 = 9,
    MeasureConditionF8 = 10,
    MeasureConditionF9 = 11,
    MeasureConditionF10 = 12,
    MeasureConditionF11 = 13,
    MeasureConditionF12 = 14,
    MeasureConditionUserIlluminant1 = 15,
    MeasureConditionUserIlluminant2 = 16,
    MeasureConditionUserIlluminant3 = 17,
    MeasureConditionUserIlluminant4 = 18,
    MeasureConditionUserIlluminant5 = 19
};
constexpr int MEASURE_CONDITION_COUNT = 20;

enum ColorIlluminantIndex
{
    ColorIlluminantA = 0,
    ColorIlluminantC = 1,
    ColorIlluminantD50 = 2,
    ColorIlluminantD65 = 3,
    ColorIlluminantID50 = 4,
    ColorIlluminantID65 = 5,
    ColorIlluminantF2 = 6,
    ColorIlluminantF6 = 7,
    ColorIlluminantF7 = 8,
    ColorIlluminantF8 = 9,
    ColorIlluminantF9 = 10,
    ColorIlluminantF10 = 11,
    ColorIlluminantF11 = 12,
    ColorIlluminantF12 = 13,
    ColorIlluminantUVCUT = 14,
    ColorIlluminantUser1 = 15,
    ColorIlluminantUser2 = 16,
    ColorIlluminantUser3 = 17,
    ColorIlluminantUser4 = 18,
    ColorIlluminantUser5 = 19,
    ColorIlluminantAuto = 20
};
constexpr int OBSERVER_ILLUMINANT_COUNT = 21;

enum ColorViewIndex
{
    ColorView2Degree = 0,
    ColorView10Degree = 1
};

enum TileColorIndex
{
    TileColorWhite = 0,
    TileColorPaleGrey = 1,
    TileColorMidGrey = 2,
    TileColorDiffGrey = 3,
    TileColorDeepGrey = 4,
    TileColorDeepPink = 5,
    TileColorRed = 6,
    TileColorOrange = 7,
    TileColorYellow = 8,
    TileColorGreen = 9,
    TileColorDiffGreen = 10,
    TileColorCyan = 11,
    TileColorDeepBlue = 12,
    TileColorBlack = 13
};
constexpr int TILE_COLOR_COUNT = 14;

enum JudgementResultIndex
{
    JudgementResultNG = 0,
    JudgementResultOK = 1
};

enum ColorLabIndex
{
    ColorLabL = 0,
    ColorLabA = 1,
    ColorLabB = 2
};

enum ColorDifferenceFormulaIndex
{
    ColorDifferenceDL = 0,
    ColorDifferenceDA = 1,
    ColorDifferenceDB = 2,
    ColorDifferenceDEab = 3,
    ColorDifferenceDE00 = 4
};

enum MeasureFileFormatIndex
{
    MeasureFileFormatCsv = 0,
    MeasureFileFormatTxt = 1,
    MeasureFileFormatCgatsXml = 2,
    MeasureFileFormatCgatsTxt = 3,
    MeasureFileFormatCxF3Xml = 4,
    MeasureFileFormatCsvIdOrder = 5,
    MeasureFileFormatTxtIdOrder = 6,
    MeasureFileFormatCgatsXmlIdOrder = 7,
    MeasureFileFormatCgatsTxtIdOrder = 8,
    MeasureFileFormatCxF3XmlIdOrder = 9
};
constexpr int MEASFILE_FORMAT_COUNT = 10;

// The kind of chart file an import found (0 to 3 are never reported).
enum InputFileFormatType : int
{
    InputFileFormatNone = 0,
    InputFileFormatCgatsIso12642 = 4,  // CGATS of an ISO 12642-2 target without sample locations
    InputFileFormatCgatsUnknown = 5,   // other CGATS text without sample locations
    InputFileFormatOwnXml = 6,         // the program's own chart XML
    InputFileFormatISisXml = 7,        // iSis chart XML
    InputFileFormatTargetXml = 8,      // target-description chart XML
    InputFileFormatI1ProfilerCxf = 9   // i1Profiler CxF
};

// Colour space of chart patches: RGB 0..255, CMYK and the multi-ink tints
// (colour space + 2 inks) 0..100.
enum ColorSpaceIndex
{
    ColorSpaceNone = 0,
    ColorSpaceRGB = 1,
    ColorSpaceCMYK = 2,
    ColorSpace5Colors = 3,
    ColorSpace6Colors = 4,
    ColorSpace7Colors = 5,
    ColorSpace8Colors = 6
};
constexpr int COLOR_SPACE_COUNT = 7;

// The two zoom menus: chart layout views and views of measured chart images.
enum EZoomMenu
{
    ZoomMenuChartLayout = 0,
    ZoomMenuMeasuredImage = 1
};
constexpr int ZOOM_MENU_ROWS = 9;

// Table rows.
struct tMeasureCondition
{
    int Flag;                     // the row's bit in a condition mask
    MeasureConditionIndex Index;
    int DataIndex;                // user-illuminant slot 0..4, -1 for built-in rows
    QString Display;
    QString Output;               // text of exported files
    int SdkValue;                 // the VR-8 SDK's illuminant code
    QString CxF3Output;
};

struct tObserverIlluminant
{
    QString Name;
    int SdkValue;
    ColorIlluminantIndex Index;
    int DataIndex;
};

struct tIlluminantAutoIndex
{
    MeasureConditionIndex Condition;
    ColorIlluminantIndex Illuminant;
};

struct tDensityStatus
{
    QString Name;
    int SdkValue;
    int Index;
};

struct tDensityWhiteBase
{
    QString Display;
    int Value;
};

struct tColorValue
{
    QString Name;
    int Index;
};

struct tColorView
{
    QString Name;
    int SdkValue;
    ColorViewIndex Index;
};

struct tColorLab
{
    QString Name;
    ColorLabIndex Index;
};

struct tColorDifferenceFormula
{
    QString Name;
    ColorDifferenceFormulaIndex Index;
};

struct tTileColor
{
    QString Name;
    QColor TextColor;
    QColor BackgroundColor;
    TileColorIndex Index;
};

struct tJudgementResult
{
    QString Name;
    QColor BackgroundColor;
    JudgementResultIndex Index;
};

struct tMeasurementDiameter
{
    QString Name;
    int Value;
};

struct tZoomMenu
{
    QString Name;                 // empty for an unused row
    int Percent;                  // 0 = fit in the window
};

struct tUnit
{
    QString Name;
    double MmPerUnit;
    double UnitsPerInch;
    int Decimals;
};

// Step of the spin boxes that edit L*a*b* patch values.
constexpr double PATCH_COLOR_SPIN_STEP = 0.01;

// Defaults of what is shown and exported: density on, white base Absolute,
// status E, colour values and L*a*b* on, 2 degree observer, D50, spectral on,
// conditions M0, M1 and M2, patch colour on.  The density-balance window's
// default differs only in its condition mask (M1).
extern const tMeasureConditionSetting MEASURE_CONDITION_SETTING_DEFAULT;
extern const tMeasureConditionSetting MEASURE_CONDITION_DENSITY_SETTING_DEFAULT;

// Translates the language-dependent cells; called once after the translator
// is installed, before any window is built.
void SetTranslate();

// Lists in table order.
QStringList GetMeasureConditionStringList();
QStringList GetDensityWhiteBaseStringList();
QStringList GetDensityStatusStringList();
QStringList GetColorValueStringList();
QStringList GetColorViewStringList();
QStringList GetObserverIlluminantStringList();
QStringList GetMeasureFileFormatStringList();

// Measuring conditions.  The text functions give the registered user
// illuminant's name for the user rows, "" when that slot is empty.
QString GetMeasureConditionDisplay(MeasureConditionIndex condition, const tIlluminantDataList& list);
QString GetMeasureConditionOutput(MeasureConditionIndex condition, const tIlluminantDataList& list);
QString GetMeasureConditionCxF3Output(MeasureConditionIndex condition, const tIlluminantDataList& list);
int GetMeasureConditionFlag(MeasureConditionIndex condition);
int GetMeasureConditionDataIndex(MeasureConditionIndex condition);
int GetMeasureConditionSdkValue(MeasureConditionIndex condition);
QVector<MeasureConditionIndex> GetMeasureConditionIndexList(int mask);
bool IsMeasureConditionFlag(int mask, MeasureConditionIndex condition);
bool IsMeasureConditionUser(MeasureConditionIndex condition);

// Colorimetric illuminants; "Auto" stands for the illuminant of the
// measuring condition in use.
QString GetObserverIlluminantString(unsigned illuminant, MeasureConditionIndex condition,
                                    const tIlluminantDataList& list);
bool IsObserverIlluminantAuto(unsigned illuminant);
ColorIlluminantIndex GetIlluminantAutoIndex(MeasureConditionIndex condition);
int GetObserverIlluminantSdkValue(unsigned illuminant);
int GetObserverIlluminantDataIndex(unsigned illuminant);
bool IsObserverIlluminantUser(unsigned illuminant);
// Whether the name is one of the illuminant names the CxF3 schema lists for
// cc:Illuminant (exact letter case).
bool IsCxF3SchemaIlluminant(const QString& name);
// Whether exported files would read the name as a standard illuminant or a
// measuring condition (D50, A, F11, M1, UVCUT, Auto and the like, those of
// the CxF3 schema included), without regard to letter case or to any blanks
// ("d 50", "F 11").  A user illuminant must not be named so: the exports
// label its values with its name.
bool IsStandardIlluminantName(const QString& name);

// Densities, colour values and observers.
QString GetDensityWhiteBaseString(unsigned whiteBase);
QString GetDensityStatusString(unsigned status);
int GetDensityStatusSdkValue(unsigned status);
QString GetColorValueString(unsigned kind);
QString GetColorViewString(unsigned observer);
int GetColorViewSdkValue(unsigned observer);

// Diagnosis tiles and judgements.
QString GetTitleColorString(TileColorIndex tile);
QColor GetTitleColorTextColor(TileColorIndex tile);
QColor GetTitleColorBackgroundColor(TileColorIndex tile);
QString GetJudgementResultString(JudgementResultIndex result);
QColor GetJudgementResultBackgroundColor(JudgementResultIndex result);
QString GetColorLabString(ColorLabIndex component);
QString GetDifferenceFormulaString(ColorDifferenceFormulaIndex formula);

// Measuring apertures, export formats and instruments.
QString GetMeasurementDiameterString(unsigned value);
QString GetMeasfileExtension(unsigned format);
QString GetMeasureDeviceName(unsigned device);

// Zoom menus (9 rows each, unused rows have an empty name) and length units.
QVector<tZoomMenu> GetZoomMenu(EZoomMenu menu);
const tUnit& GetUnitRow(unsigned unit);

// Progress texts.
QString GetPreMeasurementMessage();
QString GetConnectingVR8Message();

// True for a stored on/off value that is 0 or 1.
bool IsCheckBoxValueOK(unsigned value);

const tMeasureConditionSetting* GetDefaultMeasureConditionSetting();
const tMeasureConditionSetting* GetDefaultMeasureConditionDensitySetting();
