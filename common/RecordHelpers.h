#pragma once

// Helpers over the chart and measurement records: the QR payload of a chart
// sheet, lookups of patches and measuring points by position, the ID
// counters, renumbering in reading order, the printable-range test, and the
// fill and copy functions of value arrays.  They keep no state.
//
// Patches and measuring points are matched by position (sheet, area, row,
// column), never by ID.

#include "ChartRecords.h"
#include "MeasureConditionSetting.h"
#include "VR8BarcodeData.h"

#include <QList>
#include <QPair>
#include <QRegExp>
#include <QString>

struct tVR8_ChartCoordinate;
struct tVR8_PatchMeasurePoint;
struct tVR8_Image;

// --- QR payload ----------------------------------------------------------

// The QR payload of sheet `sheet` (0-based) of a chart: the upper-cased name
// in the local 8-bit encoding (first 16 bytes), the counts and the area
// layouts; every other byte 0.  A sheet the chart does not have gives an
// all-zero record.
tVR8_BarcodeData CreateBarcodeData(const tChartDefinitionDataSheets& sheets, int sheet);

// Whether the counts of a payload read from printed paper can be used at
// all: AreaCount 0 to 50, SheetCount at least 1, SheetNumber from 1 to
// SheetCount, PatchCount not negative.  A payload that fails names no chart.
bool IsBarcodeDataValid(const tVR8_BarcodeData& data);

// --- lookups by position ------------------------------------------------

bool GetPatchColorData(tChartDefinitionData::PatchColor& out, const tChartDefinitionData::PatchColor* patches,
                       unsigned count, unsigned area, unsigned row, unsigned column);
bool GetPatchMeasureData(tMeasurementData::tMeasureData& out, const tMeasurementData::tMeasureData* points,
                         unsigned count, unsigned area, unsigned row, unsigned column);
bool EqualPatchPosition(const tChartDefinitionData::PatchColor& patch, const tMeasurementData::tMeasureData& point);
// Pairs keyed by their 0-based sheet index.
bool EqualPatchPosition(const QPair<unsigned, tChartDefinitionData::PatchColor>& a,
                        const QPair<unsigned, tMeasurementData::tMeasureData>& b);
// The sheet of a measurement that measures chart sheet `page` (0-based): the
// first whose Page names it.  Sheets are stored in the order they were
// measured, which need not be the chart's; a sheet that names no page
// (Page 0) stands for the chart sheet of its own index.  Null when none.
const tMeasurementData* MeasureSheetOfPage(const tMeasurementDataSheets& measure, unsigned page);

// --- ID counters ---------------------------------------------------------

// Patch and measuring-point IDs use the limit 9999 (1, 2, ... 9999, 1, ...);
// the store's file IDs use -1 (no bound).
constexpr int PATCH_ID_LIMIT = 9999;
constexpr int NO_ID_LIMIT = -1;

// Returns `next` and advances it: next + 1, or 1 when it has reached `limit`.
int GetMaxID(int& next, int limit);
// Keeps the counter ahead of an ID met while loading.
void SetMaxID(int& next, int id, int limit);

// --- reading order -------------------------------------------------------

// New IDs 1, 2, ... in reading order over `sheetCount` sheets: areas by their
// left-top corner (top to bottom, then left to right), rows and columns
// within each area.  A patch outside its area's grid keeps its ID.
void RenumberedID(int sheetCount, tChartDefinitionData* sheets);
// The place in `order` (area slots in reading order) before which area
// `index` belongs; -1 for the end or an empty list.
int SearchPatchAreaLeftTop(const tChartDefinitionData::tAreaCoordinate* areas, const QList<int>* order, int index);

// --- predicates ----------------------------------------------------------

// Any of the 152 values non-zero (NaN counts as non-zero).
bool IsPatchMeasured(const float* block);
// Every used area slot of every sheet inside the printable range: 4 mm from
// the right edge, 33 mm from the bottom edge.
bool IsChartDefinitionRange(const tChartDefinitionDataSheets& sheets);
// Every patch of every used area slot of every sheet on its page: none left
// of or above the page's corner, none beyond its right or bottom edge (a
// patch ending exactly at an edge is on the page).
bool IsChartDefinitionOnPage(const tChartDefinitionDataSheets& sheets);
// Whether two patch areas overlap: their extents, from the first patch's
// corner to the far corner of the last patch, share some surface (areas that
// only touch do not).
bool AreasOverlap(const tChartDefinitionData::tAreaCoordinate& a, const tChartDefinitionData::tAreaLayout& aLayout,
                  const tChartDefinitionData::tAreaCoordinate& b, const tChartDefinitionData::tAreaLayout& bLayout);
// The first two used area slots of `sheet` (in slot order) that overlap:
// true with first < second, false when no two do.
bool FindOverlappingAreas(const tChartDefinitionData& sheet, int& first, int& second);
// No measuring condition enabled.
bool IsIlluminantConditionAllOff(const tMeasureConditionSetting& setting);
// The resolution of a scan in dots per inch: its stored value, or 150 for 0
// (older store files carry no resolution).
unsigned GetCisImageDpi(unsigned dpi);

// --- text ----------------------------------------------------------------

// The first whole match of `pattern` in `text`; empty when none.
QString GetMatchedString(const QString& text, const QString& pattern);
// The characters of `text` that `allowed` matches one by one; `rejected`
// tells whether any was dropped.
QString GetStringHitPattern(bool& rejected, const QString& text, const QRegExp& allowed);

// --- value arrays --------------------------------------------------------

void SetData(unsigned* dst, unsigned n, unsigned v);
void SetData(int* dst, unsigned n, int v);
void SetData(float* dst, unsigned n, float v);
void SetData(double* dst, unsigned n, double v);
void SetData(unsigned* dst, unsigned n, const unsigned* src);
void SetData(int* dst, unsigned n, const int* src);
void SetData(float* dst, unsigned n, const float* src);
void SetData(double* dst, unsigned n, const double* src);

// --- dump hooks around patch recognition (no output) ----------------------

void DumpChartCoordinate(const tVR8_ChartCoordinate& coordinate, const char* label);
void DumpGetMeasurePoint(const tVR8_PatchMeasurePoint* points, unsigned count);
void DumpCisImage(const tVR8_Image& image, const char* label);
