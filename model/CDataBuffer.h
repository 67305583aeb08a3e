#ifndef CDATABUFFER_H
#define CDATABUFFER_H

// The model's working copy of the one chart and the one measurement that the
// user has selected or that an instrument is measuring, with an undo copy of
// each and the sheet counters of a running measurement.  It builds sheets from
// the VR-8's recognition results and from handheld measurements, stores every
// measured patch and cuts a sheet down to its valid patches.
//
// The buffer owns every array inside its four records.  An undo copy, and a
// sheet saved from a copy of one of the buffer's sheets, share the scan image
// instead of duplicating it: the buffer counts the holders of every shared
// image and frees it when the last one lets go.  Scan images are therefore
// replaced, never changed in place.

#include <QHash>
#include <QList>

#include "ChartRecords.h"
#include "DocumentIndexRecords.h"
#include "ResultCodes.h"
#include "VR8SDK.h"

class CModel;

class CDataBuffer
{
public:
    // Where a patch's display colour goes: the chart patch, the measuring
    // point, or both.
    enum SAVETO { SAVETO_CHART = 0, SAVETO_MEASURE = 1, SAVETO_BOTH = 2 };

    // Result codes of the buffer.
    enum : FuncRetCode {
        ErrorPageOutOfRange = 50005,
        ErrorNoEntry = 50008,
        ErrorPatchIndex = 50009,
        ErrorTooManyAreas = 50012,
        ErrorNoArrays = 50016
    };

    explicit CDataBuffer(CModel* model);
    virtual ~CDataBuffer();

    CDataBuffer(const CDataBuffer&) = delete;
    CDataBuffer& operator=(const CDataBuffer&) = delete;

    void ClearChartData();
    void ClearChartTempData();
    void ClearMeasureData();
    void ClearMeasureTempData();

    void SetChartSheets(int sheets);
    int GetChartSheets() const;
    void SetChartCurrentPageNo(int page);
    int GetChartCurrentPageNo() const;
    void SetMeasureCurrentPageNo(int page);
    int GetMeasureCurrentPageNo() const;
    void ClearCurrentPageNo();
    int IncremenetCurrentPageNo();
    bool IsFirstPage() const;
    bool IsLastPage() const;
    QList<int> GetChartPages() const;
    QList<int> GetMeasurePages() const;
    bool IsSaveMeasureData() const;
    bool IsSavedMeasureData() const;
    int GetSavedPatchNumber() const;
    bool EqualMeasuredCountAllPatchCount() const;
    void InitializeReadingStatus();
    bool IsReadingData() const;

    tChartDefinitionDataSheets* GetChart();
    FuncRetCode GetMeasure(tMeasurementDataSheets** measure);

    FuncRetCode SetSelectData(DataType type, int fileID, int chartID);

    FuncRetCode SavePreMeasurementResult(const tVR8_ChartCoordinate* coordinate, const tVR8_Image* image,
                                         const tVR8_PatchMeasurePoint* points, unsigned count,
                                         unsigned area);
    FuncRetCode SavePreMeasurementResultVRSDK(unsigned instrument);
    FuncRetCode SaveMeasureResult(unsigned index, const tVR8_PatchPosition* position,
                                  const tPreRadFactorValue* block, const tFakeColorValue* colors,
                                  SAVETO saveTo);
    FuncRetCode SaveMeasureResultVRSDK(unsigned index, int area, int row, int column,
                                       const tPreRadFactorValue* block, const tFakeColorValue* colors,
                                       SAVETO saveTo);
    FuncRetCode SaveMeasureErrorData(const tVR8_Image* image, unsigned chartSelected);

    FuncRetCode ConvertValidRegion(tChartDefinitionData* outSheet, tMeasurementData* outMeasure,
                                   const tChartDefinitionData* sheet, const tMeasurementData* measure,
                                   const QList<tChartDefinitionData::PatchColor>* invalid);

    void CopyChartData();
    void RestoreChartData();
    void CopyMeasureData();
    void RestoreMeasureData();

    int SaveChartPage(const tChartDefinitionData& sheet, unsigned index);
    int SaveMeasurePage(const tMeasurementData& sheet, unsigned index);
    void ClearClipData(unsigned index);

    // The chart restricted to the measured sheets, for registering a print
    // job.  Its sheets share their patch lists and images with the buffer:
    // the receiver frees only the sheet array (delete[] Sheets).
    tChartDefinitionDataSheets GetResisterChart() const;

    // Position of the patch (area, row, column) in a sheet's patch list or
    // measuring points, found through an index; -1 when there is none.
    int FindChartPatch(unsigned sheet, int area, int row, int column);
    int FindMeasureEntry(unsigned sheet, int area, int row, int column);

    // The fed sheet is rotated by 90 degrees against its definition.
    bool m_bChartRotated = false;

private:
    struct PositionIndex
    {
        const void* array = nullptr;
        int count = 0;
        QHash<quint64, int> positions;
    };

    static quint64 PositionKey(int area, int row, int column);
    void InvalidateIndexes();
    // Finds the entry at (area, row, column) of one sheet's entries, building or mending the sheet's index.
    template <typename Entry>
    static int FindPosition(QHash<const void*, PositionIndex>& indexes, const void* sheet, const Entry* entries,
                            int count, int area, int row, int column);

    // Whether a sheet of one of the four records shows this image.
    bool IsBufferImage(const void* image) const;
    // One more holder of an image; returns it.
    unsigned char* ShareImage(unsigned char* image);
    // One holder fewer: the last one frees the image.  Clears `image`.
    void ReleaseImage(unsigned char*& image);
    void FreeChartRecord(tChartDefinitionDataSheets& chart);
    void FreeMeasureRecord(tMeasurementDataSheets& measure);
    void ReleaseChartSheet(tChartDefinitionData& sheet);
    void ReleaseMeasureSheet(tMeasurementData& sheet);
    tChartDefinitionDataSheets ShareChart(const tChartDefinitionDataSheets& source);
    tMeasurementDataSheets ShareMeasure(const tMeasurementDataSheets& source);
    bool EnsureMeasureSheets(unsigned count);

    CModel* m_model = nullptr;
    int m_chartSheets = 0;
    int m_chartCurrentPageNo = 0;
    int m_measureCurrentPageNo = 0;
    tChartDefinitionDataSheets m_chart;
    tChartDefinitionDataSheets m_chartTemp;
    tMeasurementDataSheets m_measure;
    tMeasurementDataSheets m_measureTemp;
    bool m_bReadingData = false;

    QHash<const void*, PositionIndex> m_measureIndexes;
    QHash<const void*, PositionIndex> m_chartIndexes;
    // Images held by more than one sheet: the number of holders beyond the
    // first.  An image not listed has exactly one holder.
    QHash<const unsigned char*, int> m_imageShares;
};

#endif // CDATABUFFER_H
