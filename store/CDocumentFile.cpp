#include "CDocumentFile.h"

#include "StoreFile.h"
#include "StoreFileInput.h"

#include <QDataStream>
#include <QFile>

#include <climits>

namespace {

// Versions written by this store; the name is also the prefix of the default
// names of new items.  Indexed by CDocumentFile::FileKind.
struct FileVersionEntry
{
    const char* name;
    qint8 major;
    qint8 minor;
};

const FileVersionEntry FILE_VERSION[] = {
    {"Recog", 2, 0},
    {"Chart", 5, 0},
    {"Meas", 2, 0},
    {"DensityChart", 2, 0},
    {"DensityMeas", 3, 0},
};

constexpr quint32 NULL_LENGTH = 0xFFFFFFFFu;
constexpr int COLOR_SPACE_COUNT = 7;                 // ColorSpaceIndex 0..6
constexpr int MEASURE_DEVICE_COUNT = 4;              // VR-8, VR-6, VR-3, VR-3 WL
constexpr int DEFAULT_IMAGE_DPI = 150;

// Smallest number of bytes that one element can take in a file; counts are
// bounded by the bytes left before anything is allocated for them.
constexpr qint64 MIN_SHEET_BYTES = 9 * 4;           // block S without areas, clips, image, patches
constexpr qint64 MIN_PATCH_BYTES = 6 * 4 + 2 * 8;   // five integers, list count, two values
constexpr qint64 MIN_MEASURE_SHEET_BYTES = 6 * 4;   // block M sheet without image and points
constexpr qint64 MIN_POINT_BYTES = 9 * 4;           // six integers, two list counts, colour space

using PatchColorT = tChartDefinitionData::PatchColor;
using MeasurePointT = tMeasurementData::tMeasureData;

// Reading side of a store file: a QDataStream with checks.  Every failure
// (a rejected value, reading past the end) sets the stream's status, after
// which all further reads yield zeros and the reader reports ErrorContent.
class In
{
public:
    explicit In(QDataStream& stream)
        : m_stream(stream)
        , m_device(stream.device())
        , m_size(m_device ? m_device->size() : 0)
        , m_budget(m_size)
    {
    }

    bool Ok() const { return m_stream.status() == QDataStream::Ok; }
    void Fail() { m_stream.setStatus(QDataStream::ReadCorruptData); }
    qint64 Pos() const { return m_device ? m_device->pos() : 0; }
    // Back to an earlier place with a clear status, for a second reading.
    bool Rewind(qint64 pos)
    {
        m_stream.resetStatus();
        if (!m_device || !m_device->seek(pos)) {
            Fail();
            return false;
        }
        return true;
    }
    // The size is taken once: asking the file for it costs a system call.
    qint64 Left() const { return m_device ? qMax<qint64>(0, m_size - m_device->pos()) : 0; }
    bool AtEnd() const { return Left() == 0; }

    qint32 Int()
    {
        qint32 value = 0;
        m_stream >> value;
        return value;
    }

    qint8 Byte()
    {
        qint8 value = 0;
        m_stream >> value;
        return value;
    }

    QString String()
    {
        QString value;
        m_stream >> value;
        return value;
    }

    bool Skip(qint64 bytes)
    {
        if (!Ok())
            return false;
        // skip() uses what is buffered and seeks past the rest, so a scan
        // is never read to be skipped.
        if (bytes < 0 || bytes > Left() || m_device->skip(bytes) != bytes) {
            Fail();
            return false;
        }
        return true;
    }

    bool Raw(unsigned char* out, qint64 bytes)
    {
        if (!Ok())
            return false;
        if (bytes < 0 || bytes > Left()) {
            Fail();
            return false;
        }
        qint64 done = 0;
        while (done < bytes) {
            const int step = int(qMin<qint64>(bytes - done, 1 << 30));
            if (m_stream.readRawData(reinterpret_cast<char*>(out + done), step) != step) {
                Fail();
                return false;
            }
            done += step;
        }
        return true;
    }

    // A list of floats (count, then 8-byte doubles).  At most capacity values
    // are accepted; they go to out from its first slot on, or are skipped
    // when out is null.  Slots after the list keep their value.
    bool FloatList(float* out, int capacity)
    {
        const quint32 count = quint32(Int());
        if (!Ok())
            return false;
        if (count > quint32(capacity) || qint64(count) * 8 > Left()) {
            Fail();
            return false;
        }
        if (!out)
            return Skip(qint64(count) * 8);
        for (quint32 i = 0; i < count; ++i) {
            double value = 0.0;
            m_stream >> value;
            out[i] = float(value);
        }
        return Ok();
    }

    // Room for `count` elements of at least minBytes bytes each in the rest
    // of the file and of recordBytes each in memory within the file's budget
    // (a check-only read counts them too, so that it refuses what the
    // whole-file read refuses).  Fails the stream otherwise, before anything
    // is allocated.
    bool Reserve(qint64 count, qint64 minBytes, qint64 recordBytes)
    {
        if (!Ok())
            return false;
        if (count < 0 || count > qint64(UINT_MAX) || BoundStoreCount(Left(), quint32(count), minBytes) != count
            || (recordBytes > 0 && m_budget.Take(quint32(count), recordBytes) != quint32(count))) {
            Fail();
            return false;
        }
        return true;
    }

    // Checks a value with one of the store's checks.
    bool Check(FuncRetCode result)
    {
        if (result != 0)
            Fail();
        return Ok();
    }

private:
    QDataStream& m_stream;
    QIODevice* m_device;
    qint64 m_size;
    StoreMemoryBudget m_budget;
};

// Image bytes of a scan: width x height x bits / 8 when the product is 8 or
// more, else none.  False for negative sizes and for a product beyond the
// 32-bit range the files are written with.
bool ImageByteCount(qint64 width, qint64 height, qint64 bits, qint64& bytes)
{
    bytes = 0;
    if (width < 0 || height < 0 || bits < 0)
        return false;
    if (width > INT_MAX || height > INT_MAX || bits > INT_MAX)
        return false;
    if (width != 0 && height > INT_MAX / width)
        return false;
    const qint64 pixels = width * height;
    if (pixels != 0 && bits > INT_MAX / pixels)
        return false;
    const qint64 product = pixels * bits;
    bytes = product >= 8 ? product / 8 : 0;
    return true;
}

// Reads the image bytes of a sheet (a byte array of exactly the expected
// length) into *out, or skips them when out is null.
bool ReadImage(In& in, qint64 width, qint64 height, qint64 bits, unsigned char** out)
{
    qint64 bytes = 0;
    if (!ImageByteCount(width, height, bits, bytes)) {
        in.Fail();
        return false;
    }
    if (bytes == 0)
        return in.Ok();
    const quint32 length = quint32(in.Int());
    if (!in.Ok())
        return false;
    if (length == NULL_LENGTH || qint64(length) != bytes || bytes > in.Left()) {
        in.Fail();
        return false;
    }
    if (!in.Reserve(bytes, 1, 1))
        return false;
    if (!out)
        return in.Skip(bytes);
    unsigned char* image = new unsigned char[size_t(bytes)]();
    if (!in.Raw(image, bytes)) {
        delete[] image;
        return false;
    }
    *out = image;
    return true;
}

void FreeChartSheet(tChartDefinitionData& sheet)
{
    delete[] sheet.ImageData;
    sheet.ImageData = nullptr;
    delete[] sheet.PatchColors;
    sheet.PatchColors = nullptr;
}

void FreeMeasureSheet(tMeasurementData& sheet)
{
    delete[] sheet.ImageData;
    sheet.ImageData = nullptr;
    delete[] sheet.MeasureData;
    sheet.MeasureData = nullptr;
}

// Block S.  With out null the sheet is only checked.  Chart images are never
// kept (the chart readers drop them), so they are always skipped.
bool ReadSheet(In& in, tChartDefinitionData* out)
{
    tChartDefinitionData scratch;
    tChartDefinitionData& sheet = out ? *out : scratch;

    sheet.Width = in.Int();
    sheet.Height = in.Int();
    sheet.PatchCount = quint32(in.Int());
    sheet.AreaCount = quint32(in.Int());
    if (!in.Ok() || !in.Check(CDocumentFile::CheckAllAreaNumber(sheet.AreaCount)))
        return false;
    for (unsigned int k = 0; k < sheet.AreaCount; ++k) {
        auto& layout = sheet.AreaLayout[k];
        layout.RowCount = in.Int();
        layout.ColumnCount = in.Int();
        layout.PatchCount = in.Int();
        auto& area = sheet.AreaCoordinate[k];
        area.LeftTopX = qMax(0, in.Int());
        area.LeftTopY = qMax(0, in.Int());
        area.PatchWidth = in.Int();
        area.PatchHeight = in.Int();
        area.PatchWidthGap = in.Int();
        area.PatchHeightGap = in.Int();
    }

    sheet.Clip = in.Int();
    sheet.ClipAreaCount = quint32(in.Int());
    if (!in.Ok())
        return false;
    if (sheet.ClipAreaCount > quint32(CHART_CLIP_AREA_MAX)) {
        in.Fail();
        return false;
    }
    for (unsigned int k = 0; k < sheet.ClipAreaCount; ++k) {
        auto& clip = sheet.ClipArea[k];
        clip.LeftTopX = in.Int();
        clip.LeftTopY = in.Int();
        clip.RightTopX = in.Int();
        clip.RightTopY = in.Int();
        clip.LeftBottomX = in.Int();
        clip.LeftBottomY = in.Int();
        clip.RightBottomX = in.Int();
        clip.RightBottomY = in.Int();
    }

    const qint32 imageWidth = in.Int();
    const qint32 imageHeight = in.Int();
    const qint32 bits = in.Int();
    sheet.ImageWidth = quint32(imageWidth);
    sheet.ImageHeight = quint32(imageHeight);
    sheet.BitPerPixel = bits;
    if (!in.Ok() || !ReadImage(in, imageWidth, imageHeight, bits, nullptr))
        return false;

    if (!in.Reserve(sheet.PatchCount, MIN_PATCH_BYTES, qint64(sizeof(PatchColorT))))
        return false;
    PatchColorT* patches = nullptr;
    if (out && sheet.PatchCount > 0)
        patches = new PatchColorT[sheet.PatchCount]();
    for (unsigned int i = 0; i < sheet.PatchCount && in.Ok(); ++i) {
        PatchColorT local;
        PatchColorT& patch = patches ? patches[i] : local;
        patch.ID = in.Int();
        patch.Area = in.Int();
        if (!in.Ok() || quint32(patch.Area) >= sheet.AreaCount) {
            in.Fail();
            break;
        }
        patch.Row = in.Int();
        if (!in.Ok() || quint32(patch.Row) >= quint32(sheet.AreaLayout[patch.Area].RowCount)) {
            in.Fail();
            break;
        }
        patch.Column = in.Int();
        if (!in.Ok() || quint32(patch.Column) >= quint32(sheet.AreaLayout[patch.Area].ColumnCount)) {
            in.Fail();
            break;
        }
        patch.ColorSpace = in.Int();
        if (!in.Check(CDocumentFile::CheckColorSpace(quint32(patch.ColorSpace))))
            break;
        in.FloatList(patches ? patch.ColorValue : nullptr, PATCH_COLOR_VALUE_MAX);
    }
    if (!in.Ok()) {
        delete[] patches;
        if (out)
            out->PatchColors = nullptr;
        return false;
    }
    if (out)
        out->PatchColors = patches;
    return true;
}

// Block C.  With chart null the sheets are only checked; the sheet count
// and the unit are reported either way.
bool ReadChartBlock(In& in, tChartDefinitionDataSheets* chart, quint32& sheetCount, unsigned int& unit)
{
    sheetCount = quint32(in.Int());
    if (!in.Check(CDocumentFile::CheckChartSheets(sheetCount)))
        return false;
    unit = quint32(in.Int());
    if (!in.Check(CDocumentFile::CheckUnit(unit)))
        return false;
    // The sheets are read into their final array, sized only after the
    // count has been checked against the bytes and the memory the file may
    // take.
    if (!in.Reserve(sheetCount, MIN_SHEET_BYTES, qint64(sizeof(tChartDefinitionData))))
        return false;
    tChartDefinitionData* sheets = chart && sheetCount > 0 ? new tChartDefinitionData[sheetCount]() : nullptr;
    for (quint32 i = 0; i < sheetCount; ++i) {
        if (!ReadSheet(in, sheets ? &sheets[i] : nullptr))
            break;
    }
    if (!in.Ok()) {
        for (quint32 i = 0; sheets && i < sheetCount; ++i)
            FreeChartSheet(sheets[i]);
        delete[] sheets;
        return false;
    }
    if (chart) {
        chart->UNIT = unit;
        chart->SheetCount = sheetCount;
        chart->Sheets = sheets;
        CDocumentFile::ClearClipData(*chart);
    }
    return true;
}

// The head of block M: sheet count, instrument and serial number.
bool ReadMeasureBlockHeader(In& in, qint32& sheetCount, quint32& device, QString& serial)
{
    sheetCount = in.Int();
    if (!in.Ok() || sheetCount < 0) {
        in.Fail();
        return false;
    }
    device = quint32(in.Int());
    if (!in.Check(CDocumentFile::CheckMeasureDevice(device)))
        return false;
    serial = in.String().left(8);
    return in.Ok() && in.Reserve(sheetCount, MIN_MEASURE_SHEET_BYTES, 0);
}

// Block M.  With measure null only checked.  maxPage >= 0 bounds the pages
// of the sheets (a recognition file carries its own chart).
bool ReadMeasureBlock(In& in, tMeasurementDataSheets* measure, unsigned char major, qint64 maxPage)
{
    qint32 sheetCount = 0;
    quint32 device = 0;
    QString serial;
    if (!ReadMeasureBlockHeader(in, sheetCount, device, serial)
        || !in.Reserve(sheetCount, MIN_MEASURE_SHEET_BYTES, qint64(sizeof(tMeasurementData))))
        return false;

    // Sheets and points go straight into their final arrays.
    tMeasurementData* sheets = measure && sheetCount > 0 ? new tMeasurementData[size_t(sheetCount)]() : nullptr;
    for (qint32 i = 0; i < sheetCount && in.Ok(); ++i) {
        tMeasurementData scratch;
        tMeasurementData& sheet = sheets ? sheets[i] : scratch;

        sheet.ImageWidth = in.Int();
        sheet.ImageHeight = in.Int();
        sheet.BitPerPixel = in.Int();
        if (!in.Ok()
            || !ReadImage(in, sheet.ImageWidth, sheet.ImageHeight, sheet.BitPerPixel,
                          sheets ? &sheet.ImageData : nullptr))
            break;
        sheet.Page = in.Int();
        sheet.PatchCount = in.Int();
        sheet.MeasuredCount = in.Int();
        if (!in.Ok())
            break;
        if (sheet.PatchCount < 0 || sheet.Page < 0 || (maxPage >= 0 && sheet.Page > maxPage)) {
            in.Fail();
            break;
        }
        if (!in.Reserve(sheet.PatchCount, MIN_POINT_BYTES, qint64(sizeof(MeasurePointT))))
            break;
        MeasurePointT* points =
            sheets && sheet.PatchCount > 0 ? new MeasurePointT[size_t(sheet.PatchCount)]() : nullptr;
        sheet.MeasureData = points;
        for (qint32 p = 0; p < sheet.PatchCount && in.Ok(); ++p) {
            MeasurePointT local;
            MeasurePointT& point = points ? points[p] : local;
            point.ID = in.Int();
            point.Area = in.Int();
            point.Row = in.Int();
            point.Column = in.Int();
            point.PositionX = in.Int();
            point.PositionY = in.Int();
            if (!in.FloatList(points ? point.PreRadFactor.Value : nullptr, PRE_RAD_FACTOR_COUNT))
                break;
            point.ColorSpace = in.Int();
            if (!in.Check(CDocumentFile::CheckColorSpace(quint32(point.ColorSpace))))
                break;
            if (!in.FloatList(points ? point.ColorValue : nullptr, PATCH_COLOR_VALUE_MAX))
                break;
        }
        if (!in.Ok())
            break;
        sheet.ImageDPI = major >= 2 ? in.Int() : DEFAULT_IMAGE_DPI;
    }
    if (!in.Ok()) {
        for (qint32 i = 0; sheets && i < sheetCount; ++i)
            FreeMeasureSheet(sheets[i]);
        delete[] sheets;
        return false;
    }
    if (measure) {
        measure->SheetCount = quint32(sheetCount);
        measure->MeasureDevice = int(device);
        measure->SerialNumber = serial;
        measure->Sheets = sheets;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Skimming: where a block ends, found from its counts and lengths without
// reading its patches and points.  The writers give every patch and point of
// a sheet lists of the same lengths (those of the sheet's colour space), so
// that the records of a sheet follow each other at a fixed stride: the first
// record gives the stride, and the last one, read where the stride puts it,
// must bear it out.  A skim that fails proves nothing; the caller then walks
// every record, and that walk decides.

// A chart patch's size in bytes from its value count, after checking the
// fields the walk would check for its length; -1 when they are wrong.
qint64 SkimPatch(In& in, quint32& values)
{
    in.Skip(5 * 4);  // ID, area, row, column, colour space
    values = quint32(in.Int());
    if (!in.Ok() || values > quint32(PATCH_COLOR_VALUE_MAX) || !in.Skip(qint64(values) * 8))
        return -1;
    return 6 * 4 + qint64(values) * 8;
}

// A measuring point's size in bytes from its two list counts; -1 when they
// are wrong.
qint64 SkimPoint(In& in, quint32& spectral, quint32& values)
{
    in.Skip(6 * 4);  // ID, area, row, column, position
    spectral = quint32(in.Int());
    if (!in.Ok() || spectral > quint32(PRE_RAD_FACTOR_COUNT) || !in.Skip(qint64(spectral) * 8))
        return -1;
    in.Skip(4);  // colour space
    values = quint32(in.Int());
    if (!in.Ok() || values > quint32(PATCH_COLOR_VALUE_MAX) || !in.Skip(qint64(values) * 8))
        return -1;
    return 9 * 4 + qint64(spectral + values) * 8;
}

// Skips `count` records of one sheet by the stride of the first; false
// when the last record is not where and what that stride says.
template <typename SkimRecord>
bool SkimRecords(In& in, qint64 count, SkimRecord&& skim)
{
    if (count <= 0)
        return in.Ok();
    quint32 first[2] = {};
    const qint64 stride = skim(in, first);
    if (stride < 0)
        return false;
    if (count == 1)
        return true;
    if (!in.Skip((count - 2) * stride))
        return false;
    quint32 last[2] = {};
    return skim(in, last) == stride && last[0] == first[0] && last[1] == first[1];
}

bool SkimChartPatches(In& in, qint64 count)
{
    return SkimRecords(in, count, [](In& stream, quint32 (&counts)[2]) { return SkimPatch(stream, counts[0]); });
}

bool SkimMeasurePoints(In& in, qint64 count)
{
    return SkimRecords(in, count,
                       [](In& stream, quint32 (&counts)[2]) { return SkimPoint(stream, counts[0], counts[1]); });
}

// Block C by its counts and lengths.
bool SkimChartBlock(In& in, quint32& sheetCount)
{
    sheetCount = quint32(in.Int());
    if (!in.Check(CDocumentFile::CheckChartSheets(sheetCount))
        || !in.Check(CDocumentFile::CheckUnit(quint32(in.Int())))
        || !in.Reserve(sheetCount, MIN_SHEET_BYTES, 0))
        return false;
    for (quint32 i = 0; i < sheetCount; ++i) {
        in.Skip(2 * 4);  // width, height
        const quint32 patches = quint32(in.Int());
        const quint32 areas = quint32(in.Int());
        if (!in.Check(CDocumentFile::CheckAllAreaNumber(areas)) || !in.Skip(qint64(areas) * 9 * 4))
            return false;
        in.Skip(4);  // clip
        const quint32 clips = quint32(in.Int());
        if (!in.Ok() || clips > quint32(CHART_CLIP_AREA_MAX) || !in.Skip(qint64(clips) * 8 * 4))
            return false;
        const qint32 width = in.Int();
        const qint32 height = in.Int();
        const qint32 bits = in.Int();
        if (!in.Ok() || !ReadImage(in, width, height, bits, nullptr)
            || !in.Reserve(patches, MIN_PATCH_BYTES, 0) || !SkimChartPatches(in, patches))
            return false;
    }
    return in.Ok();
}

// Block M by its counts and lengths.
bool SkimMeasureBlock(In& in, unsigned char major)
{
    qint32 sheetCount = 0;
    quint32 device = 0;
    QString serial;
    if (!ReadMeasureBlockHeader(in, sheetCount, device, serial))
        return false;
    for (qint32 i = 0; i < sheetCount; ++i) {
        const qint32 width = in.Int();
        const qint32 height = in.Int();
        const qint32 bits = in.Int();
        if (!in.Ok() || !ReadImage(in, width, height, bits, nullptr))
            return false;
        in.Skip(4);  // page
        const qint32 points = in.Int();
        in.Skip(4);  // measured count
        if (!in.Ok() || points < 0 || !in.Reserve(points, MIN_POINT_BYTES, 0) || !SkimMeasurePoints(in, points))
            return false;
        if (major >= 2)
            in.Skip(4);  // resolution
    }
    return in.Ok();
}

// Writes a store file of the given kind atomically (the shared store-file
// writer): the previous file survives any failure.
template <typename Body>
FuncRetCode SaveStoreFile(const QString& path, CDocumentFile::FileKind kind, Body&& body)
{
    return WriteStoreFile(
        path,
        [&](QDataStream& stream) {
            stream << CDocumentFile::GetMajorVersion(kind) << CDocumentFile::GetMinorVersion(kind);
            body(stream);
        },
        CDocumentFile::ErrorOpen);
}

void WriteFloatList(QDataStream& stream, const float* values, int count)
{
    stream << quint32(count);
    for (int i = 0; i < count; ++i)
        stream << double(values[i]);
}

void WriteImage(QDataStream& stream, qint64 width, qint64 height, qint64 bits, const unsigned char* data)
{
    qint64 bytes = 0;
    if (!ImageByteCount(width, height, bits, bytes) || bytes == 0)
        return;
    stream << quint32(bytes);
    if (data) {
        stream.writeRawData(reinterpret_cast<const char*>(data), int(bytes));
        return;
    }
    // Sizes without pixels: the file stays readable with a blank scan, left
    // as a hole in the file where the file system allows it.
    QIODevice* device = stream.device();
    if (!device->seek(device->pos() + bytes))
        stream.setStatus(QDataStream::WriteFailed);
}

// The sheet written at position i with an optional substitution.
template <typename Sheet>
const Sheet& SheetAt(const Sheet* sheets, unsigned int count, const Sheet* sheet, int page, unsigned int i)
{
    if (sheet && page >= 0 && i == unsigned(page))
        return *sheet;
    if (sheet && page < 0 && i == count)
        return *sheet;
    return sheets[i];
}

unsigned int WrittenCount(unsigned int count, const void* sheet, int page)
{
    return (sheet && page < 0) ? count + 1 : count;
}

// How far a measurement reader goes: the whole file into the records, the
// whole structure without keeping it, or the index fields with the sheets
// skimmed for the file's length.
enum class Depth { Whole, Check, Index };

// blockEnd, when given, receives the file position after the sheets (Check
// and Whole only).
FuncRetCode ReadMeasureFile(tChartDesigMeasureData& record, tMeasurementDataSheets* measure, const QString& path,
                            bool density, Depth depth, qint64* blockEnd = nullptr);

FuncRetCode CheckMeasureFile(tChartDesigMeasureData& record, const QString& path, bool density)
{
    return ReadMeasureFile(record, nullptr, path, density, Depth::Check);
}

bool IsWritableSheet(const tChartDefinitionData& sheet)
{
    if (sheet.AreaCount > unsigned(CHART_AREA_MAX) || sheet.ClipAreaCount > unsigned(CHART_CLIP_AREA_MAX))
        return false;
    qint64 bytes = 0;
    if (!ImageByteCount(qint32(sheet.ImageWidth), qint32(sheet.ImageHeight), sheet.BitPerPixel, bytes))
        return false;
    if (sheet.PatchCount > 0 && !sheet.PatchColors)
        return false;
    if (sheet.PatchCount > unsigned(INT_MAX))
        return false;
    for (unsigned int i = 0; i < sheet.PatchCount; ++i) {
        const PatchColorT& patch = sheet.PatchColors[i];
        if (quint32(patch.Area) >= sheet.AreaCount)
            return false;
        const auto& layout = sheet.AreaLayout[patch.Area];
        if (quint32(patch.Row) >= quint32(layout.RowCount) || quint32(patch.Column) >= quint32(layout.ColumnCount))
            return false;
        if (quint32(patch.ColorSpace) >= unsigned(COLOR_SPACE_COUNT))
            return false;
    }
    return true;
}

bool IsWritableMeasureSheet(const tMeasurementData& sheet)
{
    qint64 bytes = 0;
    if (!ImageByteCount(sheet.ImageWidth, sheet.ImageHeight, sheet.BitPerPixel, bytes))
        return false;
    if (sheet.PatchCount < 0 || (sheet.PatchCount > 0 && !sheet.MeasureData))
        return false;
    for (int i = 0; i < sheet.PatchCount; ++i) {
        if (quint32(sheet.MeasureData[i].ColorSpace) >= unsigned(COLOR_SPACE_COUNT))
            return false;
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------------------
// Versions and names

QString CDocumentFile::GetVersionName(FileKind kind)
{
    return QString::fromLatin1(FILE_VERSION[kind].name);
}

qint8 CDocumentFile::GetMajorVersion(FileKind kind)
{
    return FILE_VERSION[kind].major;
}

qint8 CDocumentFile::GetMinorVersion(FileKind kind)
{
    return FILE_VERSION[kind].minor;
}

QString CDocumentFile::GetChartSuffix()
{
    return QStringLiteral("mvchart");
}

QString CDocumentFile::GetMeasureSuffix()
{
    return QStringLiteral("mvmeas");
}

QString CDocumentFile::GetChartFileName(const QString& base)
{
    return base + QLatin1Char('.') + GetChartSuffix();
}

QString CDocumentFile::GetMeasureFileName(const QString& base)
{
    return base + QLatin1Char('.') + GetMeasureSuffix();
}

// ---------------------------------------------------------------------------
// Checks

FuncRetCode CDocumentFile::CheckChartSheets(unsigned int value)
{
    return qint32(value) < 0 ? ErrorContent : 0;
}

FuncRetCode CDocumentFile::CheckUnit(unsigned int value)
{
    return value >= 2 ? ErrorContent : 0;
}

FuncRetCode CDocumentFile::CheckAllAreaNumber(unsigned int value)
{
    return value > unsigned(CHART_AREA_MAX) ? ErrorContent : 0;
}

FuncRetCode CDocumentFile::CheckColorSpace(unsigned int value)
{
    return value >= unsigned(COLOR_SPACE_COUNT) ? ErrorContent : 0;
}

FuncRetCode CDocumentFile::CheckMeasureDevice(unsigned int value)
{
    return value >= unsigned(MEASURE_DEVICE_COUNT) ? ErrorContent : 0;
}

FuncRetCode CDocumentFile::CheckBarcode(int value)
{
    return unsigned(value) > 1 ? ErrorContent : 0;
}

bool CDocumentFile::IsWritableChart(const tChartDefinitionDataSheets& chart, const tChartDefinitionData* sheet,
                                    int page)
{
    if (CheckChartSheets(chart.SheetCount) != 0 || CheckUnit(chart.UNIT) != 0)
        return false;
    if (chart.SheetCount > 0 && !chart.Sheets)
        return false;
    if (sheet && page >= 0 && unsigned(page) >= chart.SheetCount)
        return false;
    if (sheet && page < 0 && chart.SheetCount >= unsigned(INT_MAX))
        return false;
    const unsigned int count = WrittenCount(chart.SheetCount, sheet, page);
    for (unsigned int i = 0; i < count; ++i) {
        if (!IsWritableSheet(SheetAt(chart.Sheets, chart.SheetCount, sheet, page, i)))
            return false;
    }
    return true;
}

bool CDocumentFile::IsWritableMeasure(const tMeasurementDataSheets& measure, const tMeasurementData* sheet,
                                      int page)
{
    if (qint32(measure.SheetCount) < 0 || CheckMeasureDevice(unsigned(measure.MeasureDevice)) != 0)
        return false;
    if (measure.SheetCount > 0 && !measure.Sheets)
        return false;
    if (sheet && page >= 0 && unsigned(page) >= measure.SheetCount)
        return false;
    if (sheet && page < 0 && measure.SheetCount >= unsigned(INT_MAX))
        return false;
    const unsigned int count = WrittenCount(measure.SheetCount, sheet, page);
    for (unsigned int i = 0; i < count; ++i) {
        if (!IsWritableMeasureSheet(SheetAt(measure.Sheets, measure.SheetCount, sheet, page, i)))
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Blocks

void CDocumentFile::WriteChart(QDataStream& stream, const tChartDefinitionData& sheet)
{
    stream << qint32(sheet.Width) << qint32(sheet.Height) << quint32(sheet.PatchCount) << quint32(sheet.AreaCount);
    const unsigned int areas = qMin(sheet.AreaCount, unsigned(CHART_AREA_MAX));
    for (unsigned int k = 0; k < areas; ++k) {
        const auto& layout = sheet.AreaLayout[k];
        const auto& area = sheet.AreaCoordinate[k];
        stream << qint32(layout.RowCount) << qint32(layout.ColumnCount) << qint32(layout.PatchCount);
        stream << qint32(area.LeftTopX) << qint32(area.LeftTopY) << qint32(area.PatchWidth)
               << qint32(area.PatchHeight) << qint32(area.PatchWidthGap) << qint32(area.PatchHeightGap);
    }
    const unsigned int clips = qMin(sheet.ClipAreaCount, unsigned(CHART_CLIP_AREA_MAX));
    stream << qint32(sheet.Clip) << quint32(clips);
    for (unsigned int k = 0; k < clips; ++k) {
        const auto& clip = sheet.ClipArea[k];
        stream << qint32(clip.LeftTopX) << qint32(clip.LeftTopY) << qint32(clip.RightTopX) << qint32(clip.RightTopY)
               << qint32(clip.LeftBottomX) << qint32(clip.LeftBottomY) << qint32(clip.RightBottomX)
               << qint32(clip.RightBottomY);
    }
    stream << quint32(sheet.ImageWidth) << quint32(sheet.ImageHeight) << qint32(sheet.BitPerPixel);
    WriteImage(stream, qint32(sheet.ImageWidth), qint32(sheet.ImageHeight), sheet.BitPerPixel, sheet.ImageData);
    for (unsigned int i = 0; i < sheet.PatchCount && sheet.PatchColors; ++i) {
        const PatchColorT& patch = sheet.PatchColors[i];
        stream << qint32(patch.ID) << qint32(patch.Area) << qint32(patch.Row) << qint32(patch.Column)
               << qint32(patch.ColorSpace);
        WriteFloatList(stream, patch.ColorValue, qBound(0, patch.ColorSpace + 2, PATCH_COLOR_VALUE_MAX));
    }
}

void CDocumentFile::WriteChart(QDataStream& stream, const tChartDefinitionDataSheets& chart,
                               const tChartDefinitionData* sheet, int page)
{
    const unsigned int count = WrittenCount(chart.SheetCount, sheet, page);
    stream << quint32(count) << quint32(chart.UNIT);
    for (unsigned int i = 0; i < count; ++i)
        WriteChart(stream, SheetAt(chart.Sheets, chart.SheetCount, sheet, page, i));
}

FuncRetCode CDocumentFile::ReadChart(tChartDefinitionDataSheets& chart, QDataStream& stream)
{
    In in(stream);
    quint32 sheetCount = 0;
    unsigned int unit = 0;
    return ReadChartBlock(in, &chart, sheetCount, unit) ? 0 : ErrorContent;
}

void CDocumentFile::WriteBarcodeData(QDataStream& stream, const tChartDefinitionDataSheets& chart,
                                     const tChartDefinitionData* sheet, int page)
{
    const unsigned int count = WrittenCount(chart.SheetCount, sheet, page);
    for (unsigned int i = 0; i < count; ++i) {
        const auto& rect = SheetAt(chart.Sheets, chart.SheetCount, sheet, page, i).BarcodeCoordinate;
        stream << qint32(rect.LeftTopX) << qint32(rect.LeftTopY) << qint32(rect.Width) << qint32(rect.Height);
    }
}

FuncRetCode CDocumentFile::ReadBarcodeData(tChartDefinitionDataSheets& chart, QDataStream& stream)
{
    In in(stream);
    for (unsigned int i = 0; i < chart.SheetCount && chart.Sheets; ++i) {
        auto& rect = chart.Sheets[i].BarcodeCoordinate;
        rect.LeftTopX = in.Int();
        rect.LeftTopY = in.Int();
        rect.Width = in.Int();
        rect.Height = in.Int();
    }
    return in.Ok() ? 0 : ErrorContent;
}

void CDocumentFile::WriteMeasure(QDataStream& stream, const tMeasurementData& sheet)
{
    stream << qint32(sheet.ImageWidth) << qint32(sheet.ImageHeight) << qint32(sheet.BitPerPixel);
    WriteImage(stream, sheet.ImageWidth, sheet.ImageHeight, sheet.BitPerPixel, sheet.ImageData);
    const qint32 points = sheet.MeasureData ? qMax(0, sheet.PatchCount) : 0;
    stream << qint32(sheet.Page) << points << qint32(sheet.MeasuredCount);
    for (qint32 i = 0; i < points; ++i) {
        const MeasurePointT& point = sheet.MeasureData[i];
        stream << qint32(point.ID) << qint32(point.Area) << qint32(point.Row) << qint32(point.Column)
               << qint32(point.PositionX) << qint32(point.PositionY);
        WriteFloatList(stream, point.PreRadFactor.Value, PRE_RAD_FACTOR_COUNT);
        stream << qint32(point.ColorSpace);
        WriteFloatList(stream, point.ColorValue, qBound(0, point.ColorSpace + 2, PATCH_COLOR_VALUE_MAX));
    }
    stream << qint32(sheet.ImageDPI);
}

void CDocumentFile::WriteMeasure(QDataStream& stream, const tMeasurementDataSheets& measure,
                                 const tMeasurementData* sheet, int page)
{
    const unsigned int count = WrittenCount(measure.SheetCount, sheet, page);
    stream << quint32(count) << qint32(measure.MeasureDevice) << measure.SerialNumber;
    for (unsigned int i = 0; i < count; ++i)
        WriteMeasure(stream, SheetAt(measure.Sheets, measure.SheetCount, sheet, page, i));
}

FuncRetCode CDocumentFile::ReadMeasure(tMeasurementDataSheets& measure, QDataStream& stream, unsigned char major,
                                       unsigned char minor)
{
    Q_UNUSED(minor);
    In in(stream);
    return ReadMeasureBlock(in, &measure, major, -1) ? 0 : ErrorContent;
}

void CDocumentFile::ClearClipData(tChartDefinitionDataSheets& chart)
{
    for (unsigned int i = 0; i < chart.SheetCount && chart.Sheets; ++i) {
        tChartDefinitionData& sheet = chart.Sheets[i];
        sheet.Clip = 0;
        delete[] sheet.ImageData;
        sheet.ImageData = nullptr;
        sheet.ClipAreaCount = 0;
        for (auto& clip : sheet.ClipArea)
            clip = ClipArea();
        sheet.ImageWidth = 0;
        sheet.ImageHeight = 0;
        sheet.BitPerPixel = 0;
    }
}

// ---------------------------------------------------------------------------
// Writers

namespace {

qint64 SheetPatchCount(const tChartDefinitionDataSheets& chart, const tChartDefinitionData* sheet, int page)
{
    // Change of the index record's total by a substitution or an append.
    if (!sheet)
        return 0;
    qint64 delta = sheet->PatchCount;
    if (page >= 0 && chart.Sheets && unsigned(page) < chart.SheetCount)
        delta -= chart.Sheets[page].PatchCount;
    return delta;
}

qint64 SheetPointCount(const tMeasurementDataSheets& measure, const tMeasurementData* sheet, int page)
{
    if (!sheet)
        return 0;
    qint64 delta = sheet->PatchCount;
    if (page >= 0 && measure.Sheets && unsigned(page) < measure.SheetCount)
        delta -= measure.Sheets[page].PatchCount;
    return delta;
}

// A stored total plus a change, when the sum is a 32-bit count again.  A
// total read from a damaged file can be anything: the sum is refused rather
// than wrapped.
bool AddToTotal(qint32 stored, qint64 delta, int& total)
{
    const qint64 sum = qint64(stored) + delta;
    if (sum < INT_MIN || sum > INT_MAX)
        return false;
    total = int(sum);
    return true;
}

} // namespace

FuncRetCode CDocumentFile::WriteDesignationChart(const QString& path, tChartDesigData& record,
                                                 const tChartDefinitionDataSheets& chart,
                                                 const tChartDefinitionData* sheet, int page)
{
    int total = 0;
    if (!IsWritableChart(chart, sheet, page) || CheckBarcode(chart.Barcode) != 0
        || !AddToTotal(record.PatchCount, SheetPatchCount(chart, sheet, page), total))
        return ErrorContent;
    const FuncRetCode result = SaveStoreFile(path, KindChart, [&](QDataStream& s) {
        s << record.Name << record.Date << qint32(total) << qint32(record.MeasurementDiameter) << record.UUID
          << qint32(chart.Barcode);
        WriteChart(s, chart, sheet, page);
        WriteBarcodeData(s, chart, sheet, page);
        const unsigned int count = WrittenCount(chart.SheetCount, sheet, page);
        for (unsigned int i = 0; i < count; ++i)
            s << quint32(SheetAt(chart.Sheets, chart.SheetCount, sheet, page, i).ImageDPI);
        s << qint32(chart.Recog);
    });
    if (result == 0)
        record.PatchCount = total;
    return result;
}

FuncRetCode CDocumentFile::WriteDensityChart(const QString& path, tDensityBalanceData& record,
                                             const tChartDefinitionDataSheets& chart,
                                             const tChartDefinitionData* sheet, int page)
{
    int total = 0;
    if (!IsWritableChart(chart, sheet, page)
        || !AddToTotal(record.PatchCount, SheetPatchCount(chart, sheet, page), total))
        return ErrorContent;
    const FuncRetCode result = SaveStoreFile(path, KindDensityChart, [&](QDataStream& s) {
        s << quint32(record.TemplateNo) << quint32(record.InstrumentNo) << record.Name << record.Date
          << qint32(total) << qint32(record.MeasurementDiameter) << record.UUID;
        WriteChart(s, chart, sheet, page);
        s << qint32(chart.Recog);
    });
    if (result == 0)
        record.PatchCount = total;
    return result;
}

FuncRetCode CDocumentFile::WriteDesignationMeasure(const QString& path, tChartDesigMeasureData& record,
                                                   const tMeasurementDataSheets& measure,
                                                   const tMeasurementData* sheet, int page)
{
    int total = 0;
    if (!IsWritableMeasure(measure, sheet, page)
        || !AddToTotal(record.MeasuredCount, SheetPointCount(measure, sheet, page), total))
        return ErrorContent;
    const FuncRetCode result = SaveStoreFile(path, KindMeas, [&](QDataStream& s) {
        s << record.Name << record.Date << qint32(total) << qint32(record.MeasurementDiameter);
        WriteMeasure(s, measure, sheet, page);
    });
    if (result == 0)
        record.MeasuredCount = total;
    return result;
}

namespace {

// Copies the bytes [from, to) of `in` to `out`; to < 0 copies to the end.
bool CopyBytes(QFile& in, qint64 from, qint64 to, QDataStream& out)
{
    constexpr qint64 CHUNK = 4 << 20;
    if (!in.seek(from))
        return false;
    QByteArray buffer;
    buffer.resize(int(CHUNK));
    qint64 left = to < 0 ? -1 : to - from;
    while (left != 0) {
        const qint64 want = left < 0 ? CHUNK : qMin(CHUNK, left);
        const qint64 got = in.read(buffer.data(), want);
        if (got < 0 || (got == 0 && left > 0))
            return false;
        if (got == 0)
            break;
        if (out.writeRawData(buffer.constData(), int(got)) != int(got))
            return false;
        if (left > 0)
            left -= got;
    }
    return true;
}

// Appends one sheet to a stored designation or density measurement: the
// stored sheets and, in a density file, the trailer after them (print ID
// and address) are copied as bytes once the structure has been checked; a
// file of another layout is read and written whole in the current one.
FuncRetCode AppendMeasureSheet(const QString& path, tChartDesigMeasureData& record, const tMeasurementData& sheet,
                               bool density)
{
    const CDocumentFile::FileKind kind = density ? CDocumentFile::KindDensityMeas : CDocumentFile::KindMeas;
    int newTotal = 0;
    if (!IsWritableMeasureSheet(sheet) || !AddToTotal(record.MeasuredCount, sheet.PatchCount, newTotal))
        return CDocumentFile::ErrorContent;
    // Nothing is added to a file that no reader would accept.
    tChartDesigMeasureData scanned;
    qint64 sheetsEnd = -1;
    FuncRetCode result = ReadMeasureFile(scanned, nullptr, path, density, Depth::Check, &sheetsEnd);
    if (FuncFailed(result))
        return result;

    QFile old(path);
    if (!old.open(QIODevice::ReadOnly))
        return CDocumentFile::ErrorOpen;
    QDataStream in(&old);
    PrepareStoreStream(in);
    qint8 major = 0;
    qint8 minor = 0;
    QString name;
    QString date;
    qint32 total = 0;
    qint32 diameter = 0;
    quint32 count = 0;
    in >> major >> minor >> name >> date >> total >> diameter >> count;
    if (in.status() != QDataStream::Ok)
        return CDocumentFile::ErrorContent;
    if (major != CDocumentFile::GetMajorVersion(kind) || minor != CDocumentFile::GetMinorVersion(kind)) {
        // Another layout: the file is rewritten whole in the current one.
        old.close();
        tChartDesigMeasureData header;
        tMeasurementDataSheets measure;
        if (density) {
            result = CDocumentFile::ReadDensityMeasure(header, measure, path);
            if (FuncSucceeded(result))
                result = CDocumentFile::WriteDensityMeasure(path, record, measure, &sheet, -1);
        } else {
            result = CDocumentFile::ReadDesignationMeasure(header, measure, path);
            if (FuncSucceeded(result))
                result = CDocumentFile::WriteDesignationMeasure(path, record, measure, &sheet, -1);
        }
        FreeMeasure(measure);
        return result;
    }
    const qint64 sheetsStart = old.pos();
    if (count >= unsigned(INT_MAX) || sheetsEnd < sheetsStart)
        return CDocumentFile::ErrorContent;

    result = SaveStoreFile(path, kind, [&](QDataStream& s) {
        s << record.Name << record.Date << qint32(newTotal) << qint32(record.MeasurementDiameter)
          << quint32(count + 1);
        // Device, serial number and the stored sheets, as they are; then the
        // new sheet and what follows the sheets, as it is.
        if (!CopyBytes(old, sheetsStart, sheetsEnd, s)) {
            s.setStatus(QDataStream::WriteFailed);
            return;
        }
        CDocumentFile::WriteMeasure(s, sheet);
        if (s.status() == QDataStream::Ok && !CopyBytes(old, sheetsEnd, -1, s))
            s.setStatus(QDataStream::WriteFailed);
    });
    if (result == 0) {
        record.MeasuredCount = newTotal;
        record.SheetCount = int(count) + 1;
    }
    return result;
}

} // namespace

FuncRetCode CDocumentFile::AppendDesignationMeasure(const QString& path, tChartDesigMeasureData& record,
                                                    const tMeasurementData& sheet)
{
    return AppendMeasureSheet(path, record, sheet, false);
}

FuncRetCode CDocumentFile::AppendDensityMeasure(const QString& path, tChartDesigMeasureData& record,
                                                const tMeasurementData& sheet)
{
    return AppendMeasureSheet(path, record, sheet, true);
}

FuncRetCode CDocumentFile::WriteDensityMeasure(const QString& path, tChartDesigMeasureData& record,
                                               const tMeasurementDataSheets& measure,
                                               const tMeasurementData* sheet, int page)
{
    int total = 0;
    if (!IsWritableMeasure(measure, sheet, page)
        || !AddToTotal(record.MeasuredCount, SheetPointCount(measure, sheet, page), total))
        return ErrorContent;
    const FuncRetCode result = SaveStoreFile(path, KindDensityMeas, [&](QDataStream& s) {
        s << record.Name << record.Date << qint32(total) << qint32(record.MeasurementDiameter);
        WriteMeasure(s, measure, sheet, page);
        s << measure.MeasureName << measure.MeasureDate;
    });
    if (result == 0) {
        record.MeasuredCount = total;
        record.SheetCount = int(WrittenCount(measure.SheetCount, sheet, page));
    }
    return result;
}

FuncRetCode CDocumentFile::WriteRecognitionMeasure(const QString& path, const tChartRecogData& record,
                                                   const tChartDefinitionDataSheets& chart,
                                                   const tMeasurementDataSheets& measure)
{
    if (!IsWritableChart(chart, nullptr, -1) || !IsWritableMeasure(measure, nullptr, -1))
        return ErrorContent;
    for (unsigned int i = 0; i < measure.SheetCount; ++i) {
        const int page = measure.Sheets[i].Page;
        if (page < 0 || unsigned(page) > chart.SheetCount)
            return ErrorContent;
    }
    return SaveStoreFile(path, KindRecog, [&](QDataStream& s) {
        s << record.Name << record.Date << qint32(record.MeasuredCount) << qint32(record.MeasurementDiameter);
        WriteChart(s, chart, nullptr, -1);
        WriteMeasure(s, measure, nullptr, -1);
    });
}

// ---------------------------------------------------------------------------
// Readers

namespace {

// The two version bytes; the major decides the layout, taken as 0..255.
unsigned char ReadVersion(In& in)
{
    const quint8 major = quint8(in.Byte());
    in.Byte();  // minor: read and ignored
    return major;
}

// Designation chart up to and including its last field.  chart may be null
// (scan); unit receives the display unit.
FuncRetCode ReadDesignationChartFile(tChartDesigData& record, tChartDefinitionDataSheets* chart,
                                     unsigned int* unit, const QString& path)
{
    InFile file(path);
    if (!file.IsOpen())
        return CDocumentFile::ErrorOpen;
    In in(file.Stream());
    const unsigned char major = ReadVersion(in);
    const QString name = in.String();
    const QString date = in.String();
    const qint32 total = in.Int();
    const qint32 diameter = in.Int();
    const QString uuid = in.String();
    const qint32 barcode = in.Int();
    record.Name = name;
    record.Date = date;
    record.PatchCount = total;
    record.MeasurementDiameter = diameter;
    record.UUID = uuid;
    record.Kind = 0;
    if (!in.Ok() || !in.Check(CDocumentFile::CheckBarcode(barcode)))
        return CDocumentFile::ErrorContent;
    if (chart) {
        chart->ChartName = name;
        chart->CreateTime = date;
        chart->ChartPatchCount = quint32(total);
        chart->MeasurementDiameter = diameter;
        chart->UUID = uuid;
        chart->Barcode = barcode;
        chart->Kind = 0;
    }

    unsigned int sheetUnit = 0;
    quint32 sheetCount = 0;
    if (!ReadChartBlock(in, chart, sheetCount, sheetUnit))
        return CDocumentFile::ErrorContent;
    record.SheetCount = int(sheetCount);
    if (unit)
        *unit = sheetUnit;

    int recog = 4;
    if (major >= 2) {
        for (quint32 i = 0; i < sheetCount; ++i) {
            const qint32 x = in.Int(), y = in.Int(), w = in.Int(), h = in.Int();
            if (chart) {
                auto& rect = chart->Sheets[i].BarcodeCoordinate;
                rect.LeftTopX = x;
                rect.LeftTopY = y;
                rect.Width = w;
                rect.Height = h;
            }
        }
    }
    if (major >= 4) {
        for (quint32 i = 0; i < sheetCount; ++i) {
            const quint32 dpi = quint32(in.Int());
            if (chart)
                chart->Sheets[i].ImageDPI = dpi;
        }
    }
    if (major >= 5)
        recog = in.Int();
    if (!in.Ok()) {
        if (chart)
            FreeChart(*chart);
        return CDocumentFile::ErrorContent;
    }
    record.Recog = recog;
    if (chart)
        chart->Recog = recog;
    return 0;
}

FuncRetCode ReadDensityChartFile(tDensityBalanceData& record, tChartDefinitionDataSheets* chart,
                                 const QString& path)
{
    InFile file(path);
    if (!file.IsOpen())
        return CDocumentFile::ErrorOpen;
    In in(file.Stream());
    const unsigned char major = ReadVersion(in);
    record.TemplateNo = quint32(in.Int());
    record.InstrumentNo = quint32(in.Int());
    record.Name = in.String();
    record.Date = in.String();
    record.PatchCount = in.Int();
    record.MeasurementDiameter = in.Int();
    record.UUID = in.String();
    record.Kind = 1;
    if (!in.Ok())
        return CDocumentFile::ErrorContent;
    if (chart) {
        chart->ChartName = record.Name;
        chart->CreateTime = record.Date;
        chart->ChartPatchCount = quint32(record.PatchCount);
        chart->MeasurementDiameter = record.MeasurementDiameter;
        chart->UUID = record.UUID;
        chart->Kind = 1;
    }
    quint32 sheetCount = 0;
    unsigned int unit = 0;
    if (!ReadChartBlock(in, chart, sheetCount, unit))
        return CDocumentFile::ErrorContent;
    record.SheetCount = int(sheetCount);
    const int recog = major >= 2 ? in.Int() : 4;
    if (!in.Ok()) {
        if (chart)
            FreeChart(*chart);
        return CDocumentFile::ErrorContent;
    }
    if (chart)
        chart->Recog = recog;
    return 0;
}

FuncRetCode ReadRecognitionFile(tChartRecogData& record, tChartDefinitionDataSheets* chart,
                                tMeasurementDataSheets* measure, const QString& path, Depth depth)
{
    InFile file(path, depth == Depth::Index);
    if (!file.IsOpen())
        return CDocumentFile::ErrorOpen;
    In in(file.Stream());
    const unsigned char major = ReadVersion(in);
    record.Name = in.String();
    record.Date = in.String();
    record.MeasuredCount = in.Int();
    record.MeasurementDiameter = in.Int();
    if (!in.Ok())
        return CDocumentFile::ErrorContent;
    if (depth == Depth::Index) {
        // The start-up scan: both blocks by their counts and lengths, which
        // must lie within the file; when the skim does not bear them out,
        // the whole structure is walked below and decides.
        const qint64 blocksStart = in.Pos();
        quint32 sheets = 0;
        if (SkimChartBlock(in, sheets) && SkimMeasureBlock(in, major))
            return 0;
        if (!in.Rewind(blocksStart))
            return CDocumentFile::ErrorContent;
    }
    if (chart) {
        chart->ChartName = record.Name;
        chart->CreateTime = record.Date;
        chart->MeasurementDiameter = record.MeasurementDiameter;
        chart->Kind = 0;
    }
    quint32 sheetCount = 0;
    unsigned int unit = 0;
    if (!ReadChartBlock(in, chart, sheetCount, unit))
        return CDocumentFile::ErrorContent;
    if (chart && sheetCount > 0)
        chart->ChartPatchCount = chart->Sheets[0].PatchCount;
    // The measurement's pages name sheets of the chart in the same file.
    if (!ReadMeasureBlock(in, measure, major, qint64(sheetCount))) {
        if (chart)
            FreeChart(*chart);
        return CDocumentFile::ErrorContent;
    }
    if (measure) {
        measure->MeasuredCount = quint32(record.MeasuredCount);
        measure->MeasurementDiameter = record.MeasurementDiameter;
    }
    return 0;
}

// What follows block M: in a density measurement file of major 3 or later
// the print ID and the printer's address; a designation measurement file
// ends exactly after the block.
bool ReadMeasureTail(In& in, tMeasurementDataSheets* measure, bool density, unsigned char major)
{
    if (!density)
        return in.Ok() && in.AtEnd();
    if (major >= 3) {
        const QString name = in.String();
        const QString date = in.String();
        if (measure) {
            measure->MeasureName = name;
            measure->MeasureDate = date;
        }
    }
    return in.Ok();
}

FuncRetCode ReadMeasureFile(tChartDesigMeasureData& record, tMeasurementDataSheets* measure, const QString& path,
                            bool density, Depth depth, qint64* blockEnd)
{
    InFile file(path, depth == Depth::Index);
    if (!file.IsOpen())
        return CDocumentFile::ErrorOpen;
    In in(file.Stream());
    const unsigned char major = ReadVersion(in);
    record.Name = in.String();
    record.Date = in.String();
    record.MeasuredCount = in.Int();
    record.MeasurementDiameter = in.Int();
    if (!in.Ok())
        return CDocumentFile::ErrorContent;
    {
        // The sheet count that opens the measurement block, read again below.
        const qint64 countAt = in.Pos();
        record.SheetCount = qMax(0, in.Int());
        if (!in.Ok() || !in.Rewind(countAt))
            return CDocumentFile::ErrorContent;
    }
    if (depth == Depth::Index) {
        // The start-up scan: the sheets by their counts and lengths, and the
        // file's end where they put it, so that a file cut short (or grown)
        // is passed over without its points being read.  When the skim does
        // not bear the sheets out, every point is walked below and decides.
        const qint64 blockStart = in.Pos();
        if (SkimMeasureBlock(in, major) && ReadMeasureTail(in, nullptr, density, major))
            return 0;
        if (!in.Rewind(blockStart))
            return CDocumentFile::ErrorContent;
    }
    if (!ReadMeasureBlock(in, measure, major, -1))
        return CDocumentFile::ErrorContent;
    if (blockEnd)
        *blockEnd = file.Stream().device()->pos();
    if (!ReadMeasureTail(in, measure, density, major)) {
        if (measure)
            FreeMeasure(*measure);
        return CDocumentFile::ErrorContent;
    }
    if (measure) {
        measure->MeasuredCount = quint32(record.MeasuredCount);
        measure->MeasurementDiameter = record.MeasurementDiameter;
    }
    return 0;
}

} // namespace

FuncRetCode CDocumentFile::ReadDesignationChart(tChartDesigData& record, tChartDefinitionDataSheets& chart,
                                                const QString& path)
{
    return ReadDesignationChartFile(record, &chart, nullptr, path);
}

FuncRetCode CDocumentFile::ReadDensityChart(tDensityBalanceData& record, tChartDefinitionDataSheets& chart,
                                            const QString& path)
{
    return ReadDensityChartFile(record, &chart, path);
}

FuncRetCode CDocumentFile::ReadRecognitionMeasure(tChartRecogData& record, tChartDefinitionDataSheets& chart,
                                                  tMeasurementDataSheets& measure, const QString& path)
{
    return ReadRecognitionFile(record, &chart, &measure, path, Depth::Whole);
}

FuncRetCode CDocumentFile::ReadDesignationMeasure(tChartDesigMeasureData& record, tMeasurementDataSheets& measure,
                                                  const QString& path)
{
    return ReadMeasureFile(record, &measure, path, false, Depth::Whole);
}

FuncRetCode CDocumentFile::ReadDensityMeasure(tChartDesigMeasureData& record, tMeasurementDataSheets& measure,
                                              const QString& path)
{
    return ReadMeasureFile(record, &measure, path, true, Depth::Whole);
}

FuncRetCode CDocumentFile::ScanDesignationChart(tChartDesigData& record, unsigned int& unit, const QString& path)
{
    return ReadDesignationChartFile(record, nullptr, &unit, path);
}

FuncRetCode CDocumentFile::ScanDensityChart(tDensityBalanceData& record, const QString& path)
{
    return ReadDensityChartFile(record, nullptr, path);
}

FuncRetCode CDocumentFile::ScanRecognitionMeasure(tChartRecogData& record, const QString& path)
{
    return ReadRecognitionFile(record, nullptr, nullptr, path, Depth::Index);
}

FuncRetCode CDocumentFile::ScanDesignationMeasure(tChartDesigMeasureData& record, const QString& path)
{
    return ReadMeasureFile(record, nullptr, path, false, Depth::Index);
}

FuncRetCode CDocumentFile::ScanDensityMeasure(tChartDesigMeasureData& record, const QString& path)
{
    return ReadMeasureFile(record, nullptr, path, true, Depth::Index);
}
