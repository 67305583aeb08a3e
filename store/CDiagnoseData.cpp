/*
 * Loads three counted arrays and one single record from a binary file into memory, and rewrites
 * that file whole whenever a setter is called. Reading goes from Initialize through ReadRecords,
 * which sizes each array and calls a per-record reader; writing goes through WriteDiagnoseData,
 * which must put out the same fields in the same order. A shared damaged flag collects every
 * mismatch without stopping the read, and a file so marked is copied aside at the end. The getters
 * lend out the store's own arrays, so the setters recognise their own pointer coming back and then
 * keep the array instead of replacing it.
 */
#include "CDiagnoseData.h"

#include "Paths.h"
#include "StoreFile.h"

#include <QDataStream>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// The single layout known here. Its name also gives the file name in GetDiagnoseDataFilePath, so
// changing it makes the store look for another file.
const tFileVersion FILE_VERSION[] = {
    {QStringLiteral("Diagnose"), 1, 0},
};

// Smallest number of bytes each kind of entry takes in the file, used to
// bound counts read from a damaged file before anything is allocated.
constexpr int MIN_HISTORY_BYTES = 6 * 4;   // four ints and two empty strings
constexpr int MIN_TILE_BYTES = 4 + 8 * 4;  // tile and eight empty lists
constexpr int MIN_STANDARD_BYTES = 2 * 4;  // two empty lists
constexpr int MIN_TOLERANCE_BYTES = 3 * 4; // three ints, no entries

// Integers kept as floats in the file (judgements, enabled states).
int FloatToInt(float value, bool& damaged)
{
    // Converting a NaN or an out-of-range float to int is undefined in C++, so it is caught first.
    // The bounds are powers of two that a float holds exactly: -2147483648 still fits an int,
    // 2147483648 does not.
    if (!std::isfinite(value) || value >= 2147483648.0f || value < -2147483648.0f) {
        damaged = true;
        return 0;
    }
    // The fraction is cut towards zero, so 2.7 becomes 2.
    return static_cast<int>(value);
}

// A list whose stored length differs from the expected one marks the file as damaged but does not
// stop the read; the caller looks at the stream's status later.
void ReadList(QDataStream& in, float* dst, int size, bool& damaged)
{
    if (ReadStoreFloatList(in, dst, size) != static_cast<quint32>(size))
        damaged = true;
}

// The size must not exceed DIAGNOSE_FORMULA_COUNT, the length of the buffer the last loop reads
// from; ReadTile passes exactly that.
void ReadIntList(QDataStream& in, int* dst, int size, bool& damaged)
{
    // Starts at zero, so a place the list does not fill converts to 0 and not to a random value.
    float values[DIAGNOSE_FORMULA_COUNT] = {};
    if (ReadStoreFloatList(in, values, std::min(size, DIAGNOSE_FORMULA_COUNT)) != static_cast<quint32>(size))
        damaged = true;
    for (int i = 0; i < size; ++i)
        dst[i] = FloatToInt(values[i], damaged);
}

// Counterpart of ReadIntList: the count first, then each integer as a floating-point number. A
// float holds whole numbers exactly up to 16777216; 16777217 would come back as 16777216.
void WriteIntList(QDataStream& out, const int* src, int size)
{
    out << static_cast<quint32>(size);
    for (int i = 0; i < size; ++i)
        out << static_cast<double>(static_cast<float>(src[i]));
}

// The eight lists carry no labels, so their order here must stay that of WriteTile; swapping two
// of equal length would go unnoticed.
void ReadTile(QDataStream& in, tInstrumentMeasurementResult& tile, bool& damaged)
{
    in >> tile.Tile;
    ReadList(in, tile.MeasuredLab, DIAGNOSE_LAB_COUNT, damaged);
    ReadList(in, tile.StandardLab, DIAGNOSE_LAB_COUNT, damaged);
    ReadList(in, tile.Difference, DIAGNOSE_FORMULA_COUNT, damaged);
    ReadList(in, tile.Tolerance, DIAGNOSE_FORMULA_COUNT, damaged);
    ReadIntList(in, tile.Judgement, DIAGNOSE_FORMULA_COUNT, damaged);
    ReadIntList(in, tile.Enabled, DIAGNOSE_FORMULA_COUNT, damaged);
    ReadList(in, tile.MeasuredSpectrum, DIAGNOSE_SPECTRUM_COUNT, damaged);
    ReadList(in, tile.StandardSpectrum, DIAGNOSE_SPECTRUM_COUNT, damaged);
}

// Each list is written at its full fixed length, used or not, because ReadList and ReadIntList
// treat any other length as damage.
void WriteTile(QDataStream& out, const tInstrumentMeasurementResult& tile)
{
    out << tile.Tile;
    WriteStoreFloatList(out, tile.MeasuredLab, DIAGNOSE_LAB_COUNT);
    WriteStoreFloatList(out, tile.StandardLab, DIAGNOSE_LAB_COUNT);
    WriteStoreFloatList(out, tile.Difference, DIAGNOSE_FORMULA_COUNT);
    WriteStoreFloatList(out, tile.Tolerance, DIAGNOSE_FORMULA_COUNT);
    WriteIntList(out, tile.Judgement, DIAGNOSE_FORMULA_COUNT);
    WriteIntList(out, tile.Enabled, DIAGNOSE_FORMULA_COUNT);
    WriteStoreFloatList(out, tile.MeasuredSpectrum, DIAGNOSE_SPECTRUM_COUNT);
    WriteStoreFloatList(out, tile.StandardSpectrum, DIAGNOSE_SPECTRUM_COUNT);
}

// A count field of the file: negative or beyond what the file can hold
// marks the file as damaged.
quint32 ReadCount(QDataStream& in, int minBytes, bool& damaged)
{
    qint32 count = 0;
    in >> count;
    // Tested while the count is still signed: cast to unsigned, -1 would turn into 4294967295
    // records.
    if (count < 0) {
        damaged = true;
        return 0;
    }
    const quint32 bounded = BoundStoreCount(in, static_cast<quint32>(count), minBytes);
    if (bounded != static_cast<quint32>(count))
        damaged = true;
    return bounded;
}

// Tile or entry count of a record, clamped to the record's room; the
// surplus entries are still read so that the stream stays aligned.
int ClampCount(qint32 count, int room, bool& damaged)
{
    // With room for 14 entries, a count of 16 gives 14 and marks damage, and a count of -3 gives 0
    // and marks damage.
    if (count < 0 || count > room)
        damaged = true;
    return std::clamp(count, 0, room);
}

// Returns false only when the stream itself failed. A wrong count or list length sets the damaged
// flag, yet the record is kept.
bool ReadHistoryRecord(QDataStream& in, tVerificationHistoryData& record, bool& damaged)
{
    qint32 tileCount = 0;
    in >> record.Device >> record.Serial >> record.Date >> record.Judgement >> record.MeasureCondition >> tileCount;
    record.TileCount = ClampCount(tileCount, DIAGNOSE_TILE_COUNT, damaged);
    for (int t = 0; t < record.TileCount; ++t)
        ReadTile(in, record.Tiles[t], damaged);
    // Compares the raw count with the clamped one. A negative count was clamped to 0 and is not
    // greater, so the cast below never sees a negative number.
    if (tileCount > record.TileCount) {
        SkipStoreItems(in, static_cast<quint32>(tileCount - record.TileCount), [&damaged](QDataStream& s) {
            tInstrumentMeasurementResult surplus;
            ReadTile(s, surplus, damaged);
        });
    }
    return in.status() == QDataStream::Ok;
}

bool ReadStandardRecord(QDataStream& in, tInstrumentStandardData& value, bool& damaged)
{
    ReadList(in, value.Spectrum, DIAGNOSE_SPECTRUM_COUNT, damaged);
    ReadList(in, value.Lab, DIAGNOSE_LAB_COUNT, damaged);
    return in.status() == QDataStream::Ok;
}

// Works like ReadHistoryRecord: clamp the count, fill the entries there is room for, then read
// past the rest.
bool ReadToleranceRecord(QDataStream& in, tToleranceSetting& item, bool& damaged)
{
    qint32 entryCount = 0;
    in >> item.State >> item.Formula >> entryCount;
    item.Count = ClampCount(entryCount, DIAGNOSE_TILE_COUNT, damaged);
    for (int e = 0; e < item.Count; ++e)
        in >> item.Entries[e].Tile >> item.Entries[e].Tolerance;
    if (entryCount > item.Count) {
        SkipStoreItems(in, static_cast<quint32>(entryCount - item.Count), [](QDataStream& s) {
            qint32 tile = 0;
            float tolerance = 0.0f;
            s >> tile >> tolerance;
        });
    }
    return in.status() == QDataStream::Ok;
}

// One part of the file: a count, then that many records.  The array is
// sized from what the file can hold and what the file may take in memory,
// and the records are read into it in place.  A record the file ends inside
// is not kept; records beyond the memory budget are read and dropped so that
// the parts after them still read.  `capacity` receives the array's size.
template <typename Record, typename ReadOne>
Record* ReadRecords(QDataStream& in, StoreMemoryBudget& budget, int minBytes, unsigned int& count,
                    unsigned int& capacity, bool& damaged, ReadOne readOne)
{
    count = capacity = 0;
    const quint32 stored = ReadCount(in, minBytes, damaged);
    // Takes the records' memory out of the budget that all parts of the file share; fewer granted
    // than stored counts as damage.
    const quint32 kept = budget.Take(stored, static_cast<qint64>(sizeof(Record)));
    if (kept != stored)
        damaged = true;
    Record* records = kept > 0 ? new Record[kept]() : nullptr;
    for (quint32 i = 0; i < kept && in.status() == QDataStream::Ok; ++i) {
        // The half-read record is reset to defaults, so that no fragment of it remains in the
        // spare part of the array.
        if (!readOne(in, records[i], damaged)) {
            records[i] = Record();
            break;
        }
        // Raised only after a whole record was read: if five are stored and the file ends inside
        // the fourth, count is 3 while capacity becomes 5.
        count = i + 1;
    }
    if (stored > kept) {
        SkipStoreItems(in, stored - kept, [&](QDataStream& s) {
            auto surplus = std::make_unique<Record>();
            readOne(s, *surplus, damaged);
        });
    }
    // An empty part is held as a null pointer with count and capacity 0, the same state Clear
    // leaves, so the setters meet just one form of empty.
    if (count == 0) {
        delete[] records;
        return nullptr;
    }
    capacity = kept;
    return records;
}

} // namespace

CDiagnoseData::CDiagnoseData(QObject* parent)
    : QObject(parent)
    , m_homeDirectory(GetHomeDirectory())
{
}

// Pointers handed out by the getters die with the store.
CDiagnoseData::~CDiagnoseData()
{
    Clear();
}

// Pointer, count and capacity are reset together, since the setters trust the capacity to describe
// the array. The history has no capacity because its array is replaced as a whole.
void CDiagnoseData::Clear()
{
    delete[] m_history;
    m_history = nullptr;
    m_historyCount = 0;
    delete[] m_standard;
    m_standard = nullptr;
    m_standardCount = m_standardCapacity = 0;
    delete[] m_tolerance;
    m_tolerance = nullptr;
    m_toleranceCount = m_toleranceCapacity = 0;
    m_standardInfo = tInstrumentStandardInfo();
}

// Returns 0 even for a damaged file; the caller has to ask GetReadStatus.
FuncRetCode CDiagnoseData::Initialize()
{
    ReadDiagnoseData();
    return 0;
}

// Nothing is left to write, because each setter has already rewritten the file.
FuncRetCode CDiagnoseData::Finalize()
{
    return 0;
}

QString CDiagnoseData::GetDiagnoseDataFilePath() const
{
    return m_homeDirectory + QLatin1Char('/') + GetFileName(FILE_VERSION[0].Name);
}

void CDiagnoseData::ReadDiagnoseData()
{
    m_readStatus = 0;
    m_damaged = tDamagedStoreFile();
    QFile file(GetDiagnoseDataFilePath());
    // A file that cannot be opened leaves the status at 0 and the data in memory as it was, since
    // Clear comes after this test.
    if (!file.open(QIODevice::ReadOnly))
        return;
    Clear();

    QDataStream in(&file);
    PrepareStoreStream(in);
    ReadStoreHeader(in); // one layout so far: the version is not consulted
    bool damaged = false;
    // One budget serves all three arrays, so what the history takes is no longer there for the
    // standard values and tolerances.
    StoreMemoryBudget budget(in);

    unsigned int historyCapacity = 0;
    m_history = ReadRecords<tVerificationHistoryData>(in, budget, MIN_HISTORY_BYTES, m_historyCount,
                                                      historyCapacity, damaged, ReadHistoryRecord);
    m_standard = ReadRecords<tInstrumentStandardData>(in, budget, MIN_STANDARD_BYTES, m_standardCount,
                                                      m_standardCapacity, damaged, ReadStandardRecord);

    // Read into a local first, so that a file ending inside these fields leaves m_standardInfo at
    // its defaults.
    tInstrumentStandardInfo info;
    in >> info.Device >> info.Serial >> info.Date;
    if (in.status() == QDataStream::Ok)
        m_standardInfo = info;

    m_tolerance = ReadRecords<tToleranceSetting>(in, budget, MIN_TOLERANCE_BYTES, m_toleranceCount,
                                                 m_toleranceCapacity, damaged, ReadToleranceRecord);

    if (in.status() != QDataStream::Ok)
        damaged = true;
    // Closed before the damaged file is copied aside by its path.
    file.close();
    if (damaged) {
        m_damaged = KeepDamagedStoreFile(GetDiagnoseDataFilePath());
        m_readStatus = DIAGNOSE_DATA_DAMAGED;
    }
}

// The order of the parts must match ReadDiagnoseData: history, standard values, their origin,
// tolerances.
FuncRetCode CDiagnoseData::WriteDiagnoseData()
{
    return WriteStoreFile(GetDiagnoseDataFilePath(), [this](QDataStream& out) {
        WriteStoreHeader(out, FILE_VERSION[0]);
        out << static_cast<qint32>(m_historyCount);
        for (unsigned int i = 0; i < m_historyCount; ++i) {
            const tVerificationHistoryData& record = m_history[i];
            // Callers can change TileCount through the pointer they were lent. The clamped value
            // is both written and used for the loop, so the stored count always equals the tiles
            // that follow.
            const int tileCount = std::clamp(record.TileCount, 0, DIAGNOSE_TILE_COUNT);
            out << record.Device << record.Serial << record.Date << record.Judgement << record.MeasureCondition
                << static_cast<qint32>(tileCount);
            for (int t = 0; t < tileCount; ++t)
                WriteTile(out, record.Tiles[t]);
        }
        out << static_cast<qint32>(m_standardCount);
        for (unsigned int i = 0; i < m_standardCount; ++i) {
            WriteStoreFloatList(out, m_standard[i].Spectrum, DIAGNOSE_SPECTRUM_COUNT);
            WriteStoreFloatList(out, m_standard[i].Lab, DIAGNOSE_LAB_COUNT);
        }
        out << m_standardInfo.Device << m_standardInfo.Serial << m_standardInfo.Date;
        out << static_cast<qint32>(m_toleranceCount);
        for (unsigned int i = 0; i < m_toleranceCount; ++i) {
            const tToleranceSetting& item = m_tolerance[i];
            const int entryCount = std::clamp(item.Count, 0, DIAGNOSE_TILE_COUNT);
            out << item.State << item.Formula << static_cast<qint32>(entryCount);
            for (int e = 0; e < entryCount; ++e)
                out << item.Entries[e].Tile << item.Entries[e].Tolerance;
        }
    }, DIAGNOSE_DATA_WRITE_FAILED);
}

FuncRetCode CDiagnoseData::SetVerificationHistoryData(unsigned int count, tVerificationHistoryData* records)
{
    // Handing back the store's own array, for instance with 9 of its 10 records, just changes the
    // count; deleting it here would destroy the data being set. The count must not exceed the
    // array's real length, as no capacity is kept for it.
    if (records != m_history) {
        delete[] m_history;
        m_history = records;
    }
    m_historyCount = records ? count : 0;
    return WriteDiagnoseData();
}

void CDiagnoseData::GetVerificationHistoryData(unsigned int* count, tVerificationHistoryData** records)
{
    *count = m_historyCount;
    *records = m_history;
}

FuncRetCode CDiagnoseData::SetStandardData(unsigned int count, tInstrumentStandardData* values)
{
    if (!values)
        count = 0;
    // Edited in place: nothing is copied, and the count is held to what was allocated.
    if (values == m_standard)
        count = std::min(count, m_standardCapacity);
    // The array grows but never shrinks, so a pointer from GetStandardData survives smaller
    // updates and dangles after a larger one. The store's own array cannot get here, its count
    // having been limited above.
    if (count > m_standardCapacity) {
        delete[] m_standard;
        m_standard = new tInstrumentStandardData[count]();
        m_standardCapacity = count;
    }
    if (values != m_standard)
        std::copy(values, values + count, m_standard);
    m_standardCount = count;
    return WriteDiagnoseData();
}

void CDiagnoseData::GetStandardData(unsigned int* count, tInstrumentStandardData** values)
{
    *count = m_standardCount;
    *values = m_standard;
}

FuncRetCode CDiagnoseData::SetInstrumentStandardInfo(const tInstrumentStandardInfo& info)
{
    m_standardInfo = info;
    return WriteDiagnoseData();
}

// Changes made through this reference reach the file with the next setter call, not by themselves.
tInstrumentStandardInfo& CDiagnoseData::GetInstrumentStandardInfo()
{
    return m_standardInfo;
}

// Follows SetStandardData step by step: null empties the list, the store's own array is kept in
// place, and any other is copied after growing the room if needed.
FuncRetCode CDiagnoseData::SetToleranceData(unsigned int count, tToleranceSetting* items)
{
    if (!items)
        count = 0;
    if (items == m_tolerance)
        count = std::min(count, m_toleranceCapacity);
    if (count > m_toleranceCapacity) {
        delete[] m_tolerance;
        m_tolerance = new tToleranceSetting[count]();
        m_toleranceCapacity = count;
    }
    if (items != m_tolerance)
        std::copy(items, items + count, m_tolerance);
    m_toleranceCount = count;
    return WriteDiagnoseData();
}

void CDiagnoseData::GetToleranceData(unsigned int* count, tToleranceSetting** items)
{
    *count = m_toleranceCount;
    *items = m_tolerance;
}
