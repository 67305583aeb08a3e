/*
 * Holds a chart definition and its measurement, each with an undo copy, and owns the heap arrays
 * inside these four records. A chart is loaded by SetSelectData or built from a recognition; one
 * of the two SavePreMeasurementResult functions then lays out empty entries for the current page,
 * and the matching SaveMeasureResult function fills them by area, row and column. Patch arrays are
 * copied for each record, while scan images are shared through a reference count, so sheets have
 * to be given back through the Release and Free functions. Hash indexes speed up the position
 * searches and are dropped when arrays are replaced.
 */
#include "CDataBuffer.h"

#include <QSet>

#include <algorithm>
#include <cstring>
#include <vector>

#include "CModel.h"
#include "RecordHelpers.h"
#include "Units.h"

namespace {

// Converts a scan's pixel size to a sheet size when the instrument reports none, and is stored
// with the images as their resolution.
constexpr unsigned SCAN_DPI = 300;

// The trailing parentheses value-initialise the array, so numbers start at 0 and pointers at null.
// A count of 0 gives null and not an empty array, which lets callers treat a null pointer as
// having no entries. The caller frees the result with delete[].
template <typename T>
T* NewZeroed(std::size_t count)
{
    return count ? new T[count]() : nullptr;
}

// The caller owns the copy and frees it with delete[]. A null source or 0 bytes gives null, and
// callers use that to decide whether to store an image size at all.
unsigned char* CopyBytes(const unsigned char* source, std::size_t bytes)
{
    if (!source || bytes == 0) {
        return nullptr;
    }
    unsigned char* copy = new unsigned char[bytes];
    std::memcpy(copy, source, bytes);
    return copy;
}

// Width is widened first so that the product is formed in size_t. Rows are counted without
// padding: 100 by 50 pixels at 24 bits give 100 * 50 * 3 = 15000 bytes. Below 8 bits per pixel the
// division gives 0, which callers treat as no image.
std::size_t VR8ImageBytes(const tVR8_Image& image)
{
    return std::size_t(image.Width) * image.Height * (image.BitPerPixel / 8);
}

// A chart patch and a measured point both carry their place on the sheet.
template <typename Entry>
bool SamePosition(const Entry& entry, int area, int row, int column)
{
    return entry.Area == area && entry.Row == row && entry.Column == column;
}

// Keeps loops over areas inside the fixed arrays of a sheet. The long long parameter takes signed
// and unsigned 32-bit counts unchanged, so -1 becomes 0 and a huge unsigned count becomes
// CHART_AREA_MAX.
unsigned AreaLimit(long long areaCount)
{
    return unsigned(std::clamp<long long>(areaCount, 0, CHART_AREA_MAX));
}

} // namespace

CDataBuffer::CDataBuffer(CModel* model)
    : m_model(model)
{
    // The records are cleared and not freed here, because their pointers do not own anything yet.
    ClearChart(m_chart);
    ClearChart(m_chartTemp);
    ClearMeasure(m_measure);
    ClearMeasure(m_measureTemp);
}

// An image may be held by a record and its undo copy at once. Each Free call gives back one share
// per sheet, and the last holder deletes the pixels, so the order of the four calls does not
// matter.
CDataBuffer::~CDataBuffer()
{
    FreeChartRecord(m_chartTemp);
    FreeChartRecord(m_chart);
    FreeMeasureRecord(m_measureTemp);
    FreeMeasureRecord(m_measure);
}

// ---------------------------------------------------------------------------
// Ownership of the four records

bool CDataBuffer::IsBufferImage(const void* image) const
{
    if (!image) {
        return false;
    }
    // Pointer identity is compared, not content, over the sheets of all four records.
    // SaveChartPage and SaveMeasurePage use the answer to choose between sharing a scan and
    // copying it.
    const tChartDefinitionDataSheets* charts[] = { &m_chart, &m_chartTemp };
    for (const tChartDefinitionDataSheets* chart : charts) {
        for (unsigned i = 0; chart->Sheets && i < chart->SheetCount; ++i) {
            if (chart->Sheets[i].ImageData == image) {
                return true;
            }
        }
    }
    const tMeasurementDataSheets* measures[] = { &m_measure, &m_measureTemp };
    for (const tMeasurementDataSheets* measure : measures) {
        for (unsigned i = 0; measure->Sheets && i < measure->SheetCount; ++i) {
            if (measure->Sheets[i].ImageData == image) {
                return true;
            }
        }
    }
    return false;
}

// The count holds the holders beyond the first, so an image with a single holder has no entry in
// m_imageShares. The first share inserts the entry at 0 and raises it to 1.
unsigned char* CDataBuffer::ShareImage(unsigned char* image)
{
    if (image) {
        ++m_imageShares[image];
    }
    return image;
}

// Deletes the pixels when no other holder is left. With two holders the count is 1: the first
// release lowers it to 0 and removes the entry, the second finds no entry and deletes. The pointer
// is passed by reference and set to null, so releasing the same field twice does no harm.
void CDataBuffer::ReleaseImage(unsigned char*& image)
{
    if (image) {
        const auto share = m_imageShares.find(image);
        if (share == m_imageShares.end()) {
            delete[] image;
        } else if (--share.value() == 0) {
            m_imageShares.erase(share);
        }
    }
    image = nullptr;
}

// Frees what the sheet owns but leaves its counts and image sizes as they were. A caller that goes
// on using the sheet has to set them again.
void CDataBuffer::ReleaseChartSheet(tChartDefinitionData& sheet)
{
    ReleaseImage(sheet.ImageData);
    delete[] sheet.PatchColors;
    sheet.PatchColors = nullptr;
}

void CDataBuffer::ReleaseMeasureSheet(tMeasurementData& sheet)
{
    ReleaseImage(sheet.ImageData);
    delete[] sheet.MeasureData;
    sheet.MeasureData = nullptr;
}

// The indexes are keyed by sheet address, and a later allocation may reuse an address, so they are
// dropped before the sheets go. Clearing the record at the end leaves it ready to be filled or
// freed again.
void CDataBuffer::FreeChartRecord(tChartDefinitionDataSheets& chart)
{
    InvalidateIndexes();
    if (chart.Sheets) {
        for (unsigned i = 0; i < chart.SheetCount; ++i) {
            ReleaseChartSheet(chart.Sheets[i]);
        }
        delete[] chart.Sheets;
    }
    ClearChart(chart);
}

void CDataBuffer::FreeMeasureRecord(tMeasurementDataSheets& measure)
{
    InvalidateIndexes();
    if (measure.Sheets) {
        for (unsigned i = 0; i < measure.SheetCount; ++i) {
            ReleaseMeasureSheet(measure.Sheets[i]);
        }
        delete[] measure.Sheets;
    }
    ClearMeasure(measure);
}

// Makes a second owner of a chart: the sheet and patch arrays are new, and the images gain a
// share. The result has to end in FreeChartRecord, or the share counts never come down.
tChartDefinitionDataSheets CDataBuffer::ShareChart(const tChartDefinitionDataSheets& source)
{
    tChartDefinitionDataSheets copy = source;
    copy.Sheets = nullptr;
    // Without a sheet array the copy gets a SheetCount of 0 whatever the source says, so that
    // loops over the copy do not read a null array.
    if (!source.Sheets || source.SheetCount == 0) {
        copy.SheetCount = source.Sheets ? 0 : source.SheetCount;
        if (!source.Sheets) {
            copy.SheetCount = 0;
        }
        return copy;
    }
    copy.Sheets = NewZeroed<tChartDefinitionData>(source.SheetCount);
    for (unsigned i = 0; i < source.SheetCount; ++i) {
        const tChartDefinitionData& from = source.Sheets[i];
        tChartDefinitionData& to = copy.Sheets[i];
        // The assignment brings all plain fields across, but also the source's pointers. Both
        // pointers are replaced right after it; otherwise two sheets would delete the same patch
        // array.
        to = from;
        to.ImageData = ShareImage(from.ImageData);
        to.PatchColors = nullptr;
        if (from.PatchColors && from.PatchCount) {
            to.PatchColors = NewZeroed<tChartDefinitionData::PatchColor>(from.PatchCount);
            std::copy(from.PatchColors, from.PatchColors + from.PatchCount, to.PatchColors);
        } else {
            // A count without an array is set to 0, so that in the copy PatchCount and PatchColors
            // agree.
            to.PatchCount = 0;
        }
    }
    return copy;
}

// Works like ShareChart for a measurement. PatchCount is signed here, so the test for a value
// above 0 also keeps a negative count from being turned into a huge array size.
tMeasurementDataSheets CDataBuffer::ShareMeasure(const tMeasurementDataSheets& source)
{
    tMeasurementDataSheets copy = source;
    copy.Sheets = nullptr;
    if (!source.Sheets || source.SheetCount == 0) {
        copy.SheetCount = 0;
        return copy;
    }
    copy.Sheets = NewZeroed<tMeasurementData>(source.SheetCount);
    for (unsigned i = 0; i < source.SheetCount; ++i) {
        const tMeasurementData& from = source.Sheets[i];
        tMeasurementData& to = copy.Sheets[i];
        to = from;
        to.ImageData = ShareImage(from.ImageData);
        to.MeasureData = nullptr;
        if (from.MeasureData && from.PatchCount > 0) {
            to.MeasureData = NewZeroed<tMeasurementData::tMeasureData>(std::size_t(from.PatchCount));
            std::copy(from.MeasureData, from.MeasureData + from.PatchCount, to.MeasureData);
        } else {
            to.PatchCount = 0;
        }
    }
    return copy;
}

void CDataBuffer::ClearChartData()
{
    FreeChartRecord(m_chart);
}

void CDataBuffer::ClearChartTempData()
{
    FreeChartRecord(m_chartTemp);
}

void CDataBuffer::ClearMeasureData()
{
    FreeMeasureRecord(m_measure);
}

void CDataBuffer::ClearMeasureTempData()
{
    FreeMeasureRecord(m_measureTemp);
}

// ---------------------------------------------------------------------------
// Position indexes

quint64 CDataBuffer::PositionKey(int area, int row, int column)
{
    // Packs a position into one number, with the column in the low bits, the row from bit 21 and
    // the area from bit 42. Values from 0 to 2097151 do not overlap: area 1, row 2, column 3 gives
    // 2^42 + 2 * 2^21 + 3. The casts through quint32 stop a negative value from spreading its sign
    // over the upper bits.
    return (quint64(quint32(area)) << 42) ^ (quint64(quint32(row)) << 21) ^ quint64(quint32(column));
}

// Has to be called when a sheet array or patch array is replaced or positions are rewritten. The
// next search builds the index of its sheet again.
void CDataBuffer::InvalidateIndexes()
{
    m_measureIndexes.clear();
    m_chartIndexes.clear();
}

// Returns the place of a position in entries, or -1. The index of a sheet is built on its first
// search and rebuilt when the array address or the count has changed, so repeated searches cost
// one hash lookup. A hit is checked against the entry itself, but a miss is final: code that moves
// entries in place has to call InvalidateIndexes for their new positions to be found.
template <typename Entry>
int CDataBuffer::FindPosition(QHash<const void*, PositionIndex>& indexes, const void* sheet, const Entry* entries,
                              int count, int area, int row, int column)
{
    // Two passes are enough: the second starts with a fresh index, and the limit keeps a key
    // shared by two different positions from looping forever.
    for (int attempt = 0; attempt < 2; ++attempt) {
        PositionIndex& index = indexes[sheet];
        if (index.array != entries || index.count != count) {
            index.array = entries;
            index.count = count;
            index.positions.clear();
            index.positions.reserve(count);
            for (int i = count - 1; i >= 0; --i) {  // the first of equal positions wins
                const Entry& entry = entries[i];
                index.positions.insert(PositionKey(entry.Area, entry.Row, entry.Column), i);
            }
        }
        const int found = index.positions.value(PositionKey(area, row, column), -1);
        if (found < 0) {
            return -1;
        }
        if (SamePosition(entries[found], area, row, column)) {
            return found;
        }
        // The points were changed behind the index's back: build it again.
        indexes.remove(sheet);
    }
    return -1;
}

// Gives an index into the MeasureData of the sheet, or -1 for a missing sheet or position. A
// missing array or a negative PatchCount is searched as 0 entries, so the null pointer is not
// read.
int CDataBuffer::FindMeasureEntry(unsigned sheet, int area, int row, int column)
{
    if (!m_measure.Sheets || sheet >= m_measure.SheetCount) {
        return -1;
    }
    const tMeasurementData& measureSheet = m_measure.Sheets[sheet];
    const int count = measureSheet.MeasureData ? std::max(measureSheet.PatchCount, 0) : 0;
    return FindPosition(m_measureIndexes, &measureSheet, measureSheet.MeasureData, count, area, row, column);
}

int CDataBuffer::FindChartPatch(unsigned sheet, int area, int row, int column)
{
    if (!m_chart.Sheets || sheet >= m_chart.SheetCount) {
        return -1;
    }
    const tChartDefinitionData& chartSheet = m_chart.Sheets[sheet];
    const int count = chartSheet.PatchColors ? int(chartSheet.PatchCount) : 0;
    return FindPosition(m_chartIndexes, &chartSheet, chartSheet.PatchColors, count, area, row, column);
}

// ---------------------------------------------------------------------------
// Counters and simple getters

void CDataBuffer::SetChartSheets(int sheets)
{
    m_chartSheets = sheets;
}

int CDataBuffer::GetChartSheets() const
{
    return m_chartSheets;
}

void CDataBuffer::SetChartCurrentPageNo(int page)
{
    m_chartCurrentPageNo = page;
}

int CDataBuffer::GetChartCurrentPageNo() const
{
    return m_chartCurrentPageNo;
}

void CDataBuffer::SetMeasureCurrentPageNo(int page)
{
    m_measureCurrentPageNo = page;
}

int CDataBuffer::GetMeasureCurrentPageNo() const
{
    return m_measureCurrentPageNo;
}

void CDataBuffer::ClearCurrentPageNo()
{
    m_chartCurrentPageNo = 0;
    m_measureCurrentPageNo = 0;
}

// The measurement page leads: the chart page is overwritten with it, so a difference set through
// the two setters is lost here.
int CDataBuffer::IncremenetCurrentPageNo()
{
    ++m_measureCurrentPageNo;
    m_chartCurrentPageNo = m_measureCurrentPageNo;
    return m_measureCurrentPageNo;
}

bool CDataBuffer::IsFirstPage() const
{
    return m_measureCurrentPageNo == 0;
}

bool CDataBuffer::IsLastPage() const
{
    return m_measureCurrentPageNo == m_chartSheets;
}

QList<int> CDataBuffer::GetChartPages() const
{
    QList<int> pages;
    for (unsigned i = 1; i <= m_chart.SheetCount; ++i) {
        pages << int(i);
    }
    return pages;
}

// A Page of 0 marks a sheet for which nothing has been stored; storing a patch sets it to the page
// number counted from 1. With the first and third of three sheets measured the list is 1, 3.
QList<int> CDataBuffer::GetMeasurePages() const
{
    QList<int> pages;
    if (m_measure.Sheets) {
        for (unsigned i = 0; i < m_measure.SheetCount; ++i) {
            if (m_measure.Sheets[i].Page != 0) {
                pages << m_measure.Sheets[i].Page;
            }
        }
    }
    return pages;
}

// Needs a chart and a measurement, and looks at the first sheet's MeasuredCount only: patches
// stored on later sheets do not make it true.
bool CDataBuffer::IsSaveMeasureData() const
{
    return m_chart.SheetCount > 0 && m_chart.Sheets && m_measure.SheetCount > 0 && m_measure.Sheets
        && m_measure.Sheets[0].MeasuredCount > 0;
}

// Depends on the sheet counter alone and not on the records. SetChartSheets, SaveMeasureErrorData
// and RestoreMeasureData change that counter.
bool CDataBuffer::IsSavedMeasureData() const
{
    return m_chartSheets == 0;
}

int CDataBuffer::GetSavedPatchNumber() const
{
    if (!m_measure.Sheets || m_measureCurrentPageNo < 0
        || unsigned(m_measureCurrentPageNo) >= m_measure.SheetCount) {
        return 0;
    }
    return m_measure.Sheets[m_measureCurrentPageNo].MeasuredCount;
}

// Compares the current page only. A page without a sheet gives false, while a sheet with 0 patches
// and 0 measured counts as complete.
bool CDataBuffer::EqualMeasuredCountAllPatchCount() const
{
    if (!m_measure.Sheets || m_measureCurrentPageNo < 0
        || unsigned(m_measureCurrentPageNo) >= m_measure.SheetCount) {
        return false;
    }
    const tMeasurementData& sheet = m_measure.Sheets[m_measureCurrentPageNo];
    return sheet.MeasuredCount == sheet.PatchCount;
}

void CDataBuffer::InitializeReadingStatus()
{
    m_bReadingData = true;
}

bool CDataBuffer::IsReadingData() const
{
    return m_bReadingData;
}

// Points at the buffer's own record, so it stays valid as long as the buffer, but the arrays
// behind it are replaced by loading, clearing and restoring. Changes made through it do not drop
// the position indexes.
tChartDefinitionDataSheets* CDataBuffer::GetChart()
{
    return &m_chart;
}

FuncRetCode CDataBuffer::GetMeasure(tMeasurementDataSheets** measure)
{
    if (measure) {
        *measure = &m_measure;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Loading a selection

FuncRetCode CDataBuffer::SetSelectData(DataType type, int fileID, int chartID)
{
    // The old measurement goes in every case. A negative fileID therefore means clearing the
    // measurement and keeping the chart.
    ClearMeasureData();
    if (fileID < 0) {
        return 0;
    }
    FuncRetCode result = 0;
    switch (type) {
    // This type fills both records in one read, so a failure empties both and no chart is left
    // beside half a measurement.
    case DataTypeRecognitionMeasure:
        ClearChartData();
        result = m_model->ReadRecognitionMeasure(m_chart, m_measure, fileID);
        if (FuncFailed(result)) {
            ClearChartData();
            ClearMeasureData();
        }
        break;
    case DataTypeDesignationChart:
    case DataTypeDensityChart:
        ClearChartData();
        result = type == DataTypeDesignationChart ? m_model->ReadDesignationChart(m_chart, fileID)
                                                  : m_model->ReadDensityChart(m_chart, fileID);
        m_bReadingData = false;
        break;
    // The two measure types leave the chart in place, since their data belongs to a chart that was
    // loaded before.
    case DataTypeDesignationMeasure:
        result = m_model->ReadDesignationMeasure(m_measure, fileID, chartID);
        break;
    case DataTypeDensityMeasure:
        result = m_model->ReadDensityMeasure(m_measure, fileID, chartID);
        break;
    }
    // The model writes into the records directly, past the functions that drop the indexes, so it
    // is done here.
    InvalidateIndexes();
    return result;
}

// ---------------------------------------------------------------------------
// Building sheets from a recognition

bool CDataBuffer::EnsureMeasureSheets(unsigned count)
{
    // An array that is already long enough is kept, so the sheet addresses do not change.
    if (m_measure.Sheets && m_measure.SheetCount >= count) {
        return true;
    }
    // A later page of a run whose sheet array is missing or short: grow it,
    // keeping the sheets already measured.
    tMeasurementData* sheets = NewZeroed<tMeasurementData>(count);
    // The plain copy moves the image and entry pointers into the new array. Only the old array
    // itself is deleted; FreeMeasureRecord would also release the data that the new sheets now
    // own.
    if (m_measure.Sheets) {
        std::copy(m_measure.Sheets, m_measure.Sheets + m_measure.SheetCount, sheets);
        delete[] m_measure.Sheets;
    }
    m_measure.Sheets = sheets;
    m_measure.SheetCount = count;
    InvalidateIndexes();
    return count > 0;
}

// Prepares the current page for measuring. With a coordinate it first replaces the chart by a
// single sheet built from the recognition, so only page 0 can then succeed; without one it uses
// the layout of the loaded chart. After that it fills the page's measurement sheet with one entry
// per cell that has a measuring point, and keeps a copy of the scan.
FuncRetCode CDataBuffer::SavePreMeasurementResult(const tVR8_ChartCoordinate* coordinate,
                                                  const tVR8_Image* image,
                                                  const tVR8_PatchMeasurePoint* points,
                                                  unsigned count, unsigned area)
{
    // With a count of 0 the loops below do not touch the null array, and the sheets are built
    // without patches.
    if (!points) {
        count = 0;
    }
    const bool rotated = m_bChartRotated;

    // The first point of every (area, row, column), so that cells find their
    // point without a walk over all points.
    QHash<quint64, unsigned> pointAt;
    pointAt.reserve(int(count));
    // Walking backwards lets the first of equal positions overwrite the later ones. The test
    // before the decrement ends the loop after index 0, where an unsigned i could not become
    // negative.
    for (unsigned i = count; i-- > 0;) {
        pointAt.insert(PositionKey(points[i].Area, points[i].Row, points[i].Column), i);
    }
    // Gives the index of a cell's point, or -1, which is what the default ~0u becomes as an int.
    // With exchange set, cell row 2, column 5 looks for the point at row 5, column 2.
    auto pointForCell = [&](int a, int r, int c, bool exchange) -> int {
        const quint64 key = exchange ? PositionKey(a, c, r) : PositionKey(a, r, c);
        return int(pointAt.value(key, ~0u));
    };

    if (coordinate) {
        ClearChartData();
        tChartDefinitionData* sheet = NewZeroed<tChartDefinitionData>(1);
        const unsigned areas = AreaLimit(coordinate->AreaCount);
        if (count > 0) {
            // The array has one patch per point. A patch stands at the index of its point, while
            // the IDs count up in area, row, column order, and a point outside the layout leaves
            // its patch zeroed.
            sheet->PatchColors = NewZeroed<tChartDefinitionData::PatchColor>(count);
            const tSetting& setting = m_model->GetSetting();
            const int colorSpace = setting.ColorSystem;
            const float initial = float(m_model->GetColorSpaceInit(unsigned(colorSpace)));
            // The number of values to preset follows from the colour space and is limited to the
            // size of the array. Colour space 1 gives 1 + 2 = 3 preset values; the others stay 0.
            const int valueCount = std::clamp(colorSpace + 2, 0, PATCH_COLOR_VALUE_MAX);
            int id = 1;
            for (unsigned a = 0; a < areas; ++a) {
                const tVR8_AreaLayout& layout = coordinate->AreaLayout[a];
                for (int r = 0; r < layout.RowCount; ++r) {
                    for (int c = 0; c < layout.ColumnCount; ++c) {
                        const int p = pointForCell(int(a), r, c, rotated);
                        if (p < 0) {
                            continue;
                        }
                        tChartDefinitionData::PatchColor& patch = sheet->PatchColors[p];
                        patch.ID = id++;
                        patch.Area = int(a);
                        patch.Row = r;
                        patch.Column = c;
                        patch.ColorSpace = colorSpace;
                        std::fill(patch.ColorValue, patch.ColorValue + valueCount, initial);
                    }
                }
            }
        }
        sheet->AreaCount = areas;
        sheet->PatchCount = count;
        sheet->Width = coordinate->Width;
        sheet->Height = coordinate->Height;
        // A width of 0 means that the recognition gave no size, so the size is derived from the
        // scan's pixels. Height is treated the same way on its own.
        if (image && sheet->Width == 0) {
            sheet->Width = ConvertUnitDataFromPixel(0, image->Width, SCAN_DPI);
        }
        if (image && sheet->Height == 0) {
            sheet->Height = ConvertUnitDataFromPixel(0, image->Height, SCAN_DPI);
        }
        for (unsigned a = 0; a < areas; ++a) {
            const tVR8_AreaLayout& layout = coordinate->AreaLayout[a];
            sheet->AreaLayout[a] = { layout.RowCount, layout.ColumnCount, layout.PatchCount };
            const auto& from = coordinate->AreaCoordinate[a];
            sheet->AreaCoordinate[a] = { from.LeftTopX, from.LeftTopY, from.PatchWidth,
                                         from.PatchHeight, from.PatchWidthGap, from.PatchHeightGap };
        }
        const std::size_t clipBytes = VR8ImageBytes(coordinate->Image);
        // Clip data is taken over only together with its pixels. Otherwise Clip, the clip areas
        // and the image fields keep the zeros of the new sheet.
        if (coordinate->Clip == 1 && coordinate->Image.pData && clipBytes > 0) {
            sheet->Clip = 1;
            sheet->ClipAreaCount = AreaLimit(coordinate->ClipAreaCount);
            for (unsigned i = 0; i < sheet->ClipAreaCount; ++i) {
                const tVR8_ClipArea& from = coordinate->ClipArea[i];
                sheet->ClipArea[i] = { from.LeftTopX, from.LeftTopY, from.RightTopX,
                                       from.RightTopY, from.LeftBottomX, from.LeftBottomY,
                                       from.RightBottomX, from.RightBottomY };
            }
            sheet->ImageWidth = coordinate->Image.Width;
            sheet->ImageHeight = coordinate->Image.Height;
            sheet->BitPerPixel = int(coordinate->Image.BitPerPixel);
            sheet->ImageData = CopyBytes(coordinate->Image.pData, clipBytes);
            sheet->ImageDPI = SCAN_DPI;
        }
        // From here on m_chart owns the sheet, and the error path below frees it through
        // ClearChartData.
        m_chart.Sheets = sheet;
        m_chart.SheetCount = 1;
        m_chart.ChartPatchCount = count;
        // Values from 0 to 4 are kept and larger ones become 1: 3 stays 3, 7 becomes 1.
        m_chart.MeasurementDiameter = area > 4 ? 1 : int(area);
    }

    // The measurement sheet of the current page.
    const int page = m_measureCurrentPageNo;
    // Page 0 starts a new run, so all earlier measurement sheets are dropped and one empty sheet
    // is made for each chart sheet. Later pages keep what has been measured.
    if (page == 0) {
        ClearMeasureData();
        if (m_chart.SheetCount > 0) {
            m_measure.Sheets = NewZeroed<tMeasurementData>(m_chart.SheetCount);
            m_measure.SheetCount = m_chart.SheetCount;
        }
    }
    // A negative chart page turns into a huge unsigned number and is refused by the same
    // comparison. On failure the chart just built from the coordinate is removed again, while on a
    // later page the sheets measured before stay.
    if (page < 0 || unsigned(page) >= m_chart.SheetCount || !m_chart.Sheets
        || (!coordinate && unsigned(m_chartCurrentPageNo) >= m_chart.SheetCount)) {
        if (coordinate) {
            ClearChartData();
        }
        if (page == 0) {
            ClearMeasureData();
        }
        return ErrorPageOutOfRange;
    }
    EnsureMeasureSheets(m_chart.SheetCount);
    tMeasurementData& sheet = m_measure.Sheets[page];

    // The measuring points, cell by cell in area, row, column order.
    tMeasurementData::tMeasureData* entries = NewZeroed<tMeasurementData::tMeasureData>(count);
    unsigned made = 0;
    // The recognised layout when the instrument gave one, else the chart's own.
    const auto fillFrom = [&](long long areaCount, const auto* layouts, bool turned) {
        // The layouts parameter is generic because the recognition and the chart sheet use
        // different layout types with the same field names.
        const unsigned areas = AreaLimit(areaCount);
        for (unsigned a = 0; a < areas && made < count; ++a) {
            const auto& layout = layouts[a];
            for (int r = 0; r < layout.RowCount && made < count; ++r) {
                for (int c = 0; c < layout.ColumnCount && made < count; ++c) {
                    // Cells without a point are skipped, so the filled entries lie without gaps at
                    // the start of the array.
                    const int p = pointForCell(int(a), r, c, turned);
                    if (p < 0) {
                        continue;
                    }
                    auto& entry = entries[made++];
                    entry.Area = int(a);
                    entry.Row = r;
                    entry.Column = c;
                    entry.PositionX = points[p].X;
                    entry.PositionY = points[p].Y;
                }
            }
        }
    };
    if (coordinate) {
        fillFrom(coordinate->AreaCount, coordinate->AreaLayout, false);
    } else {
        const tChartDefinitionData& chartSheet = m_chart.Sheets[m_chartCurrentPageNo];
        fillFrom(chartSheet.AreaCount, chartSheet.AreaLayout, rotated);
    }

    // The old image and entries have to be released before their pointers are overwritten below.
    ReleaseMeasureSheet(sheet);
    InvalidateIndexes();
    sheet.MeasureData = entries;
    // With a recognised layout all points count, and entries that found no cell stay zeroed behind
    // the filled ones. With the chart's own layout only the filled entries count. Both numbers fit
    // the array of count entries.
    sheet.PatchCount = coordinate ? int(count) : int(made);
    sheet.MeasuredCount = 0;
    if (image) {
        const std::size_t bytes = VR8ImageBytes(*image);
        sheet.ImageData = CopyBytes(image->pData, bytes);
        // The size follows the copied pixels: without a copy it is 0, so later byte counts do not
        // promise data that is not there.
        sheet.ImageWidth = sheet.ImageData ? int(image->Width) : 0;
        sheet.ImageHeight = sheet.ImageData ? int(image->Height) : 0;
        sheet.BitPerPixel = sheet.ImageData ? int(image->BitPerPixel) : 0;
        sheet.ImageDPI = int(SCAN_DPI);
    } else {
        sheet.ImageWidth = 0;
        sheet.ImageHeight = 0;
        sheet.BitPerPixel = 0;
    }

    m_measure.MeasureDevice = 0;
    m_measure.SerialNumber = m_model->GetSerial(CModel::SDK_KIND_VR8);
    m_measure.SheetCount = m_chart.SheetCount;
    m_measure.MeasurementDiameter = m_chart.MeasurementDiameter;
    return 0;
}

// Does the same preparation for a handheld instrument. There are no points and no scan, so the
// entries come from the chart sheet's layout alone and their X and Y positions stay 0.
FuncRetCode CDataBuffer::SavePreMeasurementResultVRSDK(unsigned instrument)
{
    const int page = m_measureCurrentPageNo;
    if (page == 0) {
        ClearMeasureData();
        if (m_chart.SheetCount > 0 && m_chart.Sheets) {
            m_measure.Sheets = NewZeroed<tMeasurementData>(m_chart.SheetCount);
            m_measure.SheetCount = m_chart.SheetCount;
        }
    }
    if (page < 0 || unsigned(page) >= m_chart.SheetCount || !m_chart.Sheets
        || unsigned(m_chartCurrentPageNo) >= m_chart.SheetCount) {
        if (page == 0) {
            ClearMeasureData();
        }
        return ErrorPageOutOfRange;
    }
    // A later page keeps the sheets measured before it.
    EnsureMeasureSheets(m_chart.SheetCount);

    const tChartDefinitionData& chartSheet = m_chart.Sheets[m_chartCurrentPageNo];
    const unsigned patchCount = chartSheet.PatchCount;
    tMeasurementData::tMeasureData* entries = NewZeroed<tMeasurementData::tMeasureData>(patchCount);
    unsigned made = 0;
    const unsigned areas = AreaLimit(chartSheet.AreaCount);
    for (unsigned a = 0; a < areas && made < patchCount; ++a) {
        const tChartDefinitionData::tAreaLayout& layout = chartSheet.AreaLayout[a];
        for (int r = 0; r < layout.RowCount && made < patchCount; ++r) {
            int columns = layout.ColumnCount;
            // The last row may be short. With 3 rows of 10 columns and 25 patches the first two
            // rows take 20, so the last one gets 25 - 2 * 10 = 5 columns.
            if (r == layout.RowCount - 1 && layout.PatchCount < layout.RowCount * layout.ColumnCount) {
                columns = std::max(0, layout.PatchCount - (layout.RowCount - 1) * layout.ColumnCount);
            }
            for (int c = 0; c < columns && made < patchCount; ++c) {
                auto& entry = entries[made++];
                entry.Area = int(a);
                entry.Row = r;
                entry.Column = c;
            }
        }
    }

    tMeasurementData& sheet = m_measure.Sheets[page];
    // The order matters: the assignment of an empty sheet wipes the pointers, so their data has to
    // be released first. It also resets the page number, the measured count and the image fields
    // of an earlier measurement.
    ReleaseMeasureSheet(sheet);
    InvalidateIndexes();
    sheet = tMeasurementData();
    sheet.MeasureData = entries;
    sheet.PatchCount = int(made);

    m_measure.MeasureDevice = int(instrument);
    m_measure.SerialNumber = m_model->GetSerial(CModel::SDK_KIND_HANDHELD);
    m_measure.SheetCount = m_chart.SheetCount;
    m_measure.MeasurementDiameter = m_chart.MeasurementDiameter;
    return 0;
}

// ---------------------------------------------------------------------------
// Storing measured patches

FuncRetCode CDataBuffer::SaveMeasureResult(unsigned index, const tVR8_PatchPosition* position,
                                           const tPreRadFactorValue* block,
                                           const tFakeColorValue* colors, SAVETO saveTo)
{
    const int page = m_measureCurrentPageNo;
    if (!m_measure.Sheets || m_measure.SheetCount == 0 || page < 0
        || unsigned(page) >= m_measure.SheetCount) {
        return ErrorPatchIndex;
    }
    tMeasurementData& sheet = m_measure.Sheets[page];
    // The index is only checked against the range. The entry that receives the result is found by
    // its position, not by this number.
    if (!sheet.MeasureData || sheet.PatchCount <= 0 || index >= unsigned(sheet.PatchCount)) {
        return ErrorPatchIndex;
    }
    if (!position) {
        return ErrorNoEntry;
    }
    const int found = FindMeasureEntry(unsigned(page), int(position->Area), int(position->Row),
                                       int(position->Column));
    if (found < 0) {
        return ErrorNoEntry;
    }
    auto& entry = sheet.MeasureData[found];
    if (block) {
        entry.PreRadFactor = *block;
    }
    // Stored counting from 1, because GetMeasurePages reads 0 as a sheet without results.
    sheet.Page = page + 1;
    ++sheet.MeasuredCount;
    ++m_measure.MeasuredCount;

    if (colors) {
        tChartDefinitionData::PatchColor* chartPatch = nullptr;
        if (m_chart.Sheets && m_chartCurrentPageNo >= 0
            && unsigned(m_chartCurrentPageNo) < m_chart.SheetCount) {
            tChartDefinitionData& chartSheet = m_chart.Sheets[m_chartCurrentPageNo];
            // The chart patch is taken at the index of the measured entry, so both arrays have to
            // be in the same order. Without such a patch chartPatch stays null and putChart does
            // nothing.
            if (chartSheet.PatchColors && unsigned(found) < chartSheet.PatchCount) {
                chartPatch = &chartSheet.PatchColors[found];
            }
        }
        auto putChart = [&](const tFakeColorValue::Color& color) {
            if (chartPatch) {
                chartPatch->ColorSpace = color.ColorSpace;
                std::copy(color.ColorValue, color.ColorValue + PATCH_COLOR_VALUE_MAX,
                          chartPatch->ColorValue);
            }
        };
        auto putEntry = [&](const tFakeColorValue::Color& color) {
            entry.ColorSpace = color.ColorSpace;
            std::copy(color.ColorValue, color.ColorValue + PATCH_COLOR_VALUE_MAX, entry.ColorValue);
        };
        // The target decides which colour goes where. SAVETO_CHART writes the measured colour into
        // the chart; SAVETO_BOTH gives the chart ChartColor and the entry MeasureColor.
        switch (saveTo) {
        case SAVETO_CHART:
            putChart(colors->MeasureColor);
            break;
        case SAVETO_MEASURE:
            putEntry(colors->MeasureColor);
            break;
        case SAVETO_BOTH:
            putChart(colors->ChartColor);
            putEntry(colors->MeasureColor);
            break;
        }
    }
    return 0;
}

FuncRetCode CDataBuffer::SaveMeasureResultVRSDK(unsigned index, int area, int row, int column,
                                                const tPreRadFactorValue* block,
                                                const tFakeColorValue* colors, SAVETO saveTo)
{
    const int page = m_measureCurrentPageNo;
    if (!m_measure.Sheets || m_measure.SheetCount == 0 || page < 0
        || unsigned(page) >= m_measure.SheetCount) {
        return ErrorPatchIndex;
    }
    tMeasurementData& sheet = m_measure.Sheets[page];
    if (!sheet.MeasureData || sheet.PatchCount <= 0 || index >= unsigned(sheet.PatchCount)) {
        return ErrorPatchIndex;
    }
    const int found = FindMeasureEntry(unsigned(page), area, row, column);
    if (found < 0) {
        return ErrorNoEntry;
    }
    auto& entry = sheet.MeasureData[found];
    // Has to be read before the new block replaces the old one. It keeps a cell that is measured
    // again from raising the two counters a second time.
    const bool measuredBefore = IsPatchMeasured(entry.PreRadFactor.Value);
    if (block) {
        entry.PreRadFactor = *block;
    }
    sheet.Page = page + 1;
    if (!measuredBefore) {
        ++sheet.MeasuredCount;
        ++m_measure.MeasuredCount;
    }
    // Colours are stored for SAVETO_MEASURE only. With the other targets the block and the
    // counters are updated, but the chart and the entry keep their colours.
    if (colors && saveTo == SAVETO_MEASURE) {
        entry.ColorSpace = colors->MeasureColor.ColorSpace;
        std::copy(colors->MeasureColor.ColorValue,
                  colors->MeasureColor.ColorValue + PATCH_COLOR_VALUE_MAX, entry.ColorValue);
    }
    return 0;
}

FuncRetCode CDataBuffer::SaveMeasureErrorData(const tVR8_Image* image, unsigned chartSelected)
{
    unsigned sheets = 1;
    // With a selected chart the measurement gets as many sheets as the chart has. Otherwise the
    // chart is dropped and one sheet is made to hold the scan.
    if (chartSelected) {
        sheets = m_chart.SheetCount;
    } else {
        ClearChartData();
    }
    const int page = m_measureCurrentPageNo;
    if (page == 0) {
        ClearMeasureData();
        if (sheets > 0) {
            m_measure.Sheets = NewZeroed<tMeasurementData>(sheets);
            m_measure.SheetCount = sheets;
        }
    } else if (sheets > 0) {
        EnsureMeasureSheets(sheets);
    }
    if (image && page >= 0 && m_measure.Sheets && unsigned(page) < m_measure.SheetCount) {
        tMeasurementData& sheet = m_measure.Sheets[page];
        const std::size_t bytes = VR8ImageBytes(*image);
        unsigned char* pixels = CopyBytes(image->pData, bytes);
        // The previous image is released only when there is a new copy, so an image without pixels
        // leaves the stored one and its size unchanged.
        if (pixels) {
            ReleaseImage(sheet.ImageData);
            sheet.ImageData = pixels;
            sheet.ImageWidth = int(image->Width);
            sheet.ImageHeight = int(image->Height);
            sheet.BitPerPixel = int(image->BitPerPixel);
            sheet.ImageDPI = int(SCAN_DPI);
        }
    }
    // A longer array from earlier pages keeps its count, so its sheets are still freed later.
    // Without an array the count has to be 0.
    m_measure.SheetCount = m_measure.Sheets ? std::max(m_measure.SheetCount, sheets) : 0;
    m_chartSheets = int(sheets);
    return 0;
}

// ---------------------------------------------------------------------------
// Cutting a sheet to its valid patches

FuncRetCode CDataBuffer::ConvertValidRegion(tChartDefinitionData* outSheet,
                                            tMeasurementData* outMeasure,
                                            const tChartDefinitionData* sheet,
                                            const tMeasurementData* measure,
                                            const QList<tChartDefinitionData::PatchColor>* invalid)
{
    // Cuts the invalid patches out of a sheet and splits what is left into rectangular areas, with
    // the measurement renumbered to match. The steps are runs within rows, rectangles from runs,
    // the new area layout, and the copied patches and entries. The error returns come before the
    // output is changed.
    if (!outSheet || !outMeasure || !sheet || !measure) {
        return ErrorNoArrays;
    }

    // Positions are those of the input sheet, before the areas are renumbered. A null list removes
    // nothing.
    QSet<quint64> removed;
    if (invalid) {
        removed.reserve(invalid->size());
        for (const auto& patch : *invalid) {
            removed.insert(PositionKey(patch.Area, patch.Row, patch.Column));
        }
    }

    // A run of kept patches in one row, with height 1, or a rectangle once step 2 has stacked
    // equal runs. The coordinates refer to the input sheet.
    struct Segment
    {
        int area;
        int row;
        int firstColumn;
        int length;
        int height;
    };

    // 1. Runs of kept patches, row by row.  A run ends at a removed patch, at
    // the end of its row and at the end of the area (a short last row keeps
    // its patches too).
    const unsigned areas = AreaLimit(sheet->AreaCount);
    std::vector<Segment> segments;
    for (unsigned a = 0; a < areas; ++a) {
        const tChartDefinitionData::tAreaLayout& layout = sheet->AreaLayout[a];
        if (layout.ColumnCount <= 0 || layout.RowCount <= 0 || layout.PatchCount <= 0) {
            continue;
        }
        // Limits the patches to the cells of the grid. For 10 columns and 25 patches, row 2 below
        // gets min(10, 25 - 20) = 5 cells; a row past the last patch gets 0 or less and its loop
        // does not run.
        const int total = std::min(layout.PatchCount, layout.RowCount * layout.ColumnCount);
        for (int r = 0; r < layout.RowCount; ++r) {
            int start = -1;
            const int inRow = std::min(layout.ColumnCount, total - r * layout.ColumnCount);
            for (int c = 0; c < inRow; ++c) {
                const bool keep = !removed.contains(PositionKey(int(a), r, c));
                if (keep && start < 0) {
                    start = c;
                } else if (!keep && start >= 0) {
                    segments.push_back({ int(a), r, start, c - start, 1 });
                    start = -1;
                }
            }
            if (start >= 0) {
                segments.push_back({ int(a), r, start, inRow - start, 1 });
            }
        }
    }

    // 2. Rectangles: a segment absorbs the later ones of the same area, first
    // column and length that lie exactly one row below it.
    std::vector<Segment> rectangles;
    std::vector<bool> taken(segments.size(), false);
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (taken[i]) {
            continue;
        }
        taken[i] = true;
        Segment rectangle = segments[i];
        // One pass is enough because the runs of an area are stored from top to bottom. Removing
        // the patch at row 1, column 2 of a 3 by 5 area gives runs of 5, 2, 2 and 5. The two long
        // rows are not adjacent and the short runs start at different columns, so four areas
        // result.
        for (std::size_t j = i + 1; j < segments.size(); ++j) {
            const Segment& next = segments[j];
            if (!taken[j] && next.area == rectangle.area && next.firstColumn == rectangle.firstColumn
                && next.length == rectangle.length
                && next.row == rectangle.row + rectangle.height) {
                taken[j] = true;
                ++rectangle.height;
            }
        }
        rectangles.push_back(rectangle);
    }

    // 3.
    if (rectangles.size() > std::size_t(CHART_AREA_MAX)) {
        return ErrorTooManyAreas;
    }

    // 5. (checked before anything of the output changes)
    if (!outSheet->PatchColors || !outMeasure->MeasureData) {
        return ErrorNoArrays;
    }

    // The output may be the input itself: take what is read from the input
    // before the output is touched.
    tChartDefinitionData::tAreaCoordinate sourceCoordinates[CHART_AREA_MAX];
    // The coordinates are saved because the output areas are zeroed below, and the output may be
    // this same sheet.
    std::copy(sheet->AreaCoordinate, sheet->AreaCoordinate + CHART_AREA_MAX, sourceCoordinates);
    const std::vector<tChartDefinitionData::PatchColor> sourcePatches(
        sheet->PatchColors, sheet->PatchColors + (sheet->PatchColors ? sheet->PatchCount : 0));
    const int measureCount = measure->MeasureData ? std::max(measure->PatchCount, 0) : 0;
    const std::vector<tMeasurementData::tMeasureData> sourceEntries(
        measure->MeasureData, measure->MeasureData + measureCount);

    QHash<quint64, int> patchAt;
    patchAt.reserve(int(sourcePatches.size()));
    // Filled from the back so that the first of equal positions wins, as in FindPosition.
    for (int i = int(sourcePatches.size()) - 1; i >= 0; --i) {
        const auto& p = sourcePatches[std::size_t(i)];
        patchAt.insert(PositionKey(p.Area, p.Row, p.Column), i);
    }
    QHash<quint64, int> entryAt;
    entryAt.reserve(int(sourceEntries.size()));
    for (int i = int(sourceEntries.size()) - 1; i >= 0; --i) {
        const auto& e = sourceEntries[std::size_t(i)];
        entryAt.insert(PositionKey(e.Area, e.Row, e.Column), i);
    }

    // The patches that survive: the cells of the rectangles that hold a patch.
    unsigned kept = 0;
    // Counted beforehand so that the output arrays get their final size in one go. Step 6 walks
    // the same cells with the same test and so writes exactly this many patches.
    for (const Segment& rectangle : rectangles) {
        for (int r = 0; r < rectangle.height; ++r) {
            for (int c = 0; c < rectangle.length; ++c) {
                if (patchAt.contains(PositionKey(rectangle.area, rectangle.row + r,
                                                 rectangle.firstColumn + c))) {
                    ++kept;
                }
            }
        }
    }

    // 4. The areas of the output sheet.
    for (int i = 0; i < CHART_AREA_MAX; ++i) {
        outSheet->AreaLayout[i] = tChartDefinitionData::tAreaLayout();
        outSheet->AreaCoordinate[i] = tChartDefinitionData::tAreaCoordinate();
    }
    for (std::size_t i = 0; i < rectangles.size(); ++i) {
        const Segment& rectangle = rectangles[i];
        outSheet->AreaLayout[i] = { rectangle.height, rectangle.length,
                                    rectangle.height * rectangle.length };
        // Moves the corner to the first patch of the rectangle. PatchWidthGap serves as the step
        // from one patch to the next: a left edge of 100, a step of 60 and first column 3 give 100
        // + 3 * 60 = 280.
        tChartDefinitionData::tAreaCoordinate coordinate = sourceCoordinates[rectangle.area];
        coordinate.LeftTopX += coordinate.PatchWidthGap * rectangle.firstColumn;
        coordinate.LeftTopY += coordinate.PatchHeightGap * rectangle.row;
        outSheet->AreaCoordinate[i] = coordinate;
    }
    outSheet->AreaCount = unsigned(rectangles.size());

    // 5. Output arrays large enough for the kept patches, zeroed.
    if (outSheet->PatchCount < kept) {
        delete[] outSheet->PatchColors;
        outSheet->PatchColors = NewZeroed<tChartDefinitionData::PatchColor>(kept);
    } else {
        std::fill(outSheet->PatchColors, outSheet->PatchColors + outSheet->PatchCount,
                  tChartDefinitionData::PatchColor());
    }
    if (outMeasure->PatchCount < int(kept)) {
        delete[] outMeasure->MeasureData;
        outMeasure->MeasureData = NewZeroed<tMeasurementData::tMeasureData>(kept);
    } else {
        std::fill(outMeasure->MeasureData, outMeasure->MeasureData + outMeasure->PatchCount,
                  tMeasurementData::tMeasureData());
    }
    // The arrays may have been replaced and the positions are about to be rewritten, so an index
    // of a buffer sheet would no longer fit.
    InvalidateIndexes();

    // 6. Patches and points, renumbered into their rectangles.
    unsigned written = 0;
    int id = 1;
    for (std::size_t i = 0; i < rectangles.size(); ++i) {
        const Segment& rectangle = rectangles[i];
        for (int r = 0; r < rectangle.height; ++r) {
            for (int c = 0; c < rectangle.length; ++c) {
                const quint64 key =
                    PositionKey(rectangle.area, rectangle.row + r, rectangle.firstColumn + c);
                const int patchIndex = patchAt.value(key, -1);
                if (patchIndex < 0) {
                    continue;
                }
                // The colours come from the input patch, while area, row and column are counted
                // within the new rectangle and the IDs run from 1 without gaps.
                tChartDefinitionData::PatchColor patch = sourcePatches[std::size_t(patchIndex)];
                patch.Area = int(i);
                patch.Row = r;
                patch.Column = c;
                patch.ID = id++;
                outSheet->PatchColors[written] = patch;

                tMeasurementData::tMeasureData& entry = outMeasure->MeasureData[written];
                // A patch without a measured entry keeps a zeroed entry that only gets its
                // position. Patch and entry are written at the same index, so the two arrays stay
                // in step.
                const int entryIndex = entryAt.value(key, -1);
                if (entryIndex >= 0) {
                    entry = sourceEntries[std::size_t(entryIndex)];
                }
                entry.Area = int(i);
                entry.Row = r;
                entry.Column = c;
                ++written;
            }
        }
    }

    // 7.
    outSheet->PatchCount = written;
    outMeasure->PatchCount = int(written);
    // The count can only be lowered here, so that it does not exceed the number of patches left.
    outMeasure->MeasuredCount = std::min(outMeasure->MeasuredCount, int(written));
    return 0;
}

// ---------------------------------------------------------------------------
// Undo copies

void CDataBuffer::CopyChartData()
{
    // The previous undo copy is freed first, since the assignment would otherwise lose its arrays
    // and image shares.
    FreeChartRecord(m_chartTemp);
    m_chartTemp = ShareChart(m_chart);
}

void CDataBuffer::RestoreChartData()
{
    // The undo copy is shared again and not moved, so it can be restored more than once. An empty
    // undo copy leaves an empty chart.
    FreeChartRecord(m_chart);
    m_chart = ShareChart(m_chartTemp);
}

void CDataBuffer::CopyMeasureData()
{
    FreeMeasureRecord(m_measureTemp);
    m_measureTemp = ShareMeasure(m_measure);
}

void CDataBuffer::RestoreMeasureData()
{
    FreeMeasureRecord(m_measure);
    m_measure = ShareMeasure(m_measureTemp);
    // The sheet counter is kept apart from the records, so it is set again to match the present
    // chart.
    m_chartSheets = int(m_chart.SheetCount);
}

// ---------------------------------------------------------------------------
// Replacing a sheet

int CDataBuffer::SaveChartPage(const tChartDefinitionData& sheet, unsigned index)
{
    // An index out of range changes nothing, but the return value is the sheet count either way
    // and does not tell the two cases apart.
    if (!m_chart.Sheets || index >= m_chart.SheetCount) {
        return int(m_chart.SheetCount);
    }
    tChartDefinitionData& target = m_chart.Sheets[index];

    // The new sheet is complete before the target is touched, because the caller may pass the
    // target itself or a sheet that shows its scan.
    tChartDefinitionData copy = sheet;
    copy.PatchColors = nullptr;
    if (sheet.PatchColors && sheet.PatchCount) {
        copy.PatchColors = NewZeroed<tChartDefinitionData::PatchColor>(sheet.PatchCount);
        std::copy(sheet.PatchColors, sheet.PatchColors + sheet.PatchCount, copy.PatchColors);
    } else {
        copy.PatchCount = 0;
    }
    copy.ImageData = nullptr;
    const std::size_t bytes = ChartImageByteCount(sheet);
    // Pixels are kept only for a clipped sheet. For other sheets the image pointer is null and the
    // size is set to 0 to match.
    if (sheet.Clip == 1 && sheet.ImageData && bytes > 0) {
        // A sheet that shows the buffer's own scan keeps sharing it.
        copy.ImageData = IsBufferImage(sheet.ImageData)
            ? ShareImage(sheet.ImageData)
            : CopyBytes(sheet.ImageData, bytes);
    } else {
        copy.ImageWidth = 0;
        copy.ImageHeight = 0;
    }

    // The old contents are released last. If old and new show the same scan, the new share is
    // already counted and the release only takes one holder away.
    tChartDefinitionData old = target;
    target = copy;
    ReleaseChartSheet(old);
    InvalidateIndexes();

    // Summed afresh over all sheets, since the replaced sheet may have had a different number of
    // patches.
    unsigned total = 0;
    for (unsigned i = 0; i < m_chart.SheetCount; ++i) {
        total += m_chart.Sheets[i].PatchCount;
    }
    m_chart.ChartPatchCount = total;
    return int(m_chart.SheetCount);
}

int CDataBuffer::SaveMeasurePage(const tMeasurementData& sheet, unsigned index)
{
    if (!m_measure.Sheets || index >= m_measure.SheetCount) {
        return int(m_measure.SheetCount);
    }
    tMeasurementData& target = m_measure.Sheets[index];

    tMeasurementData copy = sheet;
    copy.MeasureData = nullptr;
    if (sheet.MeasureData && sheet.PatchCount > 0) {
        copy.MeasureData = NewZeroed<tMeasurementData::tMeasureData>(std::size_t(sheet.PatchCount));
        std::copy(sheet.MeasureData, sheet.MeasureData + sheet.PatchCount, copy.MeasureData);
    } else {
        copy.PatchCount = 0;
    }
    copy.ImageData = nullptr;
    const std::size_t bytes = MeasureImageByteCount(sheet);
    // Unlike a chart page, a measured page keeps its scan without a clip mark. A scan of the
    // buffer gains a share; a foreign one is copied, so the caller keeps its own.
    if (sheet.ImageData && bytes > 0) {
        copy.ImageData = IsBufferImage(sheet.ImageData)
            ? ShareImage(sheet.ImageData)
            : CopyBytes(sheet.ImageData, bytes);
    }

    // Released after the swap for the same reason as in SaveChartPage: the passed sheet may still
    // use the old arrays until then.
    tMeasurementData old = target;
    target = copy;
    ReleaseMeasureSheet(old);
    InvalidateIndexes();

    unsigned total = 0;
    for (unsigned i = 0; i < m_measure.SheetCount; ++i) {
        total += unsigned(std::max(m_measure.Sheets[i].PatchCount, 0));
    }
    m_measure.MeasuredCount = total;
    return int(m_measure.SheetCount);
}

void CDataBuffer::ClearClipData(unsigned index)
{
    if (!m_chart.Sheets || index >= m_chart.SheetCount) {
        return;
    }
    tChartDefinitionData& sheet = m_chart.Sheets[index];
    // A sheet without a clip is left alone, including its image and size.
    if (sheet.Clip != 1) {
        return;
    }
    sheet.Clip = 0;
    // Goes through the share count, so an undo copy that shows the same scan keeps its pixels.
    ReleaseImage(sheet.ImageData);
    sheet.ClipAreaCount = 0;
    for (int i = 0; i < CHART_CLIP_AREA_MAX; ++i) {
        sheet.ClipArea[i] = ClipArea();
    }
    sheet.ImageWidth = 0;
    sheet.ImageHeight = 0;
    sheet.BitPerPixel = 0;
}

// ---------------------------------------------------------------------------
// Chart for a print job

tChartDefinitionDataSheets CDataBuffer::GetResisterChart() const
{
    // Starts from a plain copy for the chart-wide fields and then empties the sheet list, so that
    // the early return does not hand out the buffer's own array.
    tChartDefinitionDataSheets chart = m_chart;
    chart.CreateTime.clear();
    chart.Sheets = nullptr;
    chart.SheetCount = 0;
    chart.ChartPatchCount = 0;
    if (!m_measure.Sheets || m_measure.SheetCount == 0 || !m_chart.Sheets
        || m_chart.SheetCount == 0) {
        return chart;
    }
    chart.SheetCount = m_measure.SheetCount;
    // This array belongs to the caller, who frees it with delete[].
    chart.Sheets = NewZeroed<tChartDefinitionData>(chart.SheetCount);
    unsigned patches = 0;
    for (unsigned i = 0; i < chart.SheetCount; ++i) {
        // A page that names no sheet of the chart gives the first sheet.
        const int page = m_measure.Sheets[i].Page;
        // Page counts from 1 and the array from 0: page 3 of a chart with 5 sheets gives index 2,
        // while page 0 or 6 gives index 0.
        const unsigned source =
            (page >= 1 && unsigned(page) <= m_chart.SheetCount) ? unsigned(page - 1) : 0;
        // The patch and image pointers are copied without a share and still belong to m_chart. The
        // caller must not free them, nor use them after the buffer's chart has been changed or
        // cleared.
        chart.Sheets[i] = m_chart.Sheets[source];
        patches += chart.Sheets[i].PatchCount;
    }
    chart.ChartPatchCount = patches;
    return chart;
}
