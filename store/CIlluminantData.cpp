#include "CIlluminantData.h"

#include "Paths.h"
#include "StoreFile.h"
#include "TextChecks.h"
#include "Vocabulary.h"

#include <lxcolor.h>

#include <QDataStream>
#include <QDateTime>
#include <QFile>

#include <algorithm>

namespace {

// The file's base name and the prefix of default illuminant names.
struct tIlluminantFileVersion
{
    QString Name;
    QString ItemPrefix;
    qint8 Major;
    qint8 Minor;
};

const tIlluminantFileVersion FILE_VERSION[] = {
    {QStringLiteral("UserLight"), QStringLiteral("UserIlluminant"), 1, 0},
};

// Two empty strings, four ints and the value count.
constexpr int MIN_RECORD_BYTES = 7 * 4;

// Number of spectral values a record carries: (end - start) / pitch + 1 on
// unsigned values, at most the record's room.  No supplier produces a zero
// pitch; should one come, all values are kept rather than divided by it.
int SpectrumCount(const tIlluminantData& record)
{
    const quint32 pitch = static_cast<quint32>(record.Pitch);
    if (pitch == 0)
        return ILLUMINANT_SPECTRUM_COUNT;
    const quint32 span = static_cast<quint32>(record.EndWavelength) - static_cast<quint32>(record.StartWavelength);
    const quint32 count = span / pitch + 1;
    return static_cast<int>(std::min<quint32>(count, ILLUMINANT_SPECTRUM_COUNT));
}

} // namespace

bool IsIlluminantSpectrumUsable(const tIlluminantData& record)
{
    return record.Pitch > 0;
}

IlluminantSpectrumFault CheckIlluminantSpectrum(const tIlluminantData& record, int* index)
{
    if (!IsIlluminantSpectrumUsable(record))
        return IlluminantSpectrumNoStep;
    int fault = USER_ILLUMINANT_USABLE;
    int detail = 0;
    CheckUserIlluminant(record.Spectrum, ILLUMINANT_SPECTRUM_COUNT, &fault, &detail);
    if (index && fault != USER_ILLUMINANT_USABLE && fault != USER_ILLUMINANT_DARK)
        *index = detail;
    switch (fault) {
    case USER_ILLUMINANT_USABLE: return IlluminantSpectrumSound;
    case USER_ILLUMINANT_NOT_FINITE: return IlluminantSpectrumInvalid;
    case USER_ILLUMINANT_NEGATIVE: return IlluminantSpectrumNegative;
    case USER_ILLUMINANT_DARK: return IlluminantSpectrumDark;
    default: return IlluminantSpectrumUnseen;
    }
}

CIlluminantData::CIlluminantData(QObject* parent)
    : QObject(parent)
    , m_homeDirectory(GetHomeDirectory())
{
}

CIlluminantData::~CIlluminantData()
{
    delete[] m_data;
}

FuncRetCode CIlluminantData::Initialize()
{
    ReadIlluminantData();
    SetIlluminantDataList();
    return 0;
}

FuncRetCode CIlluminantData::Finalize()
{
    return 0;
}

QString CIlluminantData::GetIlluminantDataFilePath() const
{
    return m_homeDirectory + QLatin1Char('/') + GetFileName(FILE_VERSION[0].Name);
}

void CIlluminantData::ReadIlluminantData()
{
    m_readStatus = 0;
    m_damaged = tDamagedStoreFile();
    QFile file(GetIlluminantDataFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return;

    QDataStream in(&file);
    PrepareStoreStream(in);
    ReadStoreHeader(in); // one layout so far: the version is not consulted
    bool damaged = false;

    qint32 count = 0;
    in >> count;
    quint32 bounded = 0;
    if (count < 0)
        damaged = true;
    else
        bounded = BoundStoreCount(in, static_cast<quint32>(count), MIN_RECORD_BYTES);
    StoreMemoryBudget budget(in);
    const quint32 kept = budget.Take(bounded, static_cast<qint64>(sizeof(tIlluminantData)));
    if (count > 0 && kept != static_cast<quint32>(count))
        damaged = true;

    // Every record keeps its slot, a zero wavelength step included: later
    // records must not move up, since measuring conditions name them by
    // position.  A record the file ends inside is not kept.
    tIlluminantData* records = kept > 0 ? new tIlluminantData[kept]() : nullptr;
    quint32 read = 0;
    for (quint32 i = 0; i < kept && in.status() == QDataStream::Ok; ++i) {
        tIlluminantData& record = records[i];
        in >> record.Name >> record.Date >> record.Device >> record.StartWavelength >> record.Pitch
           >> record.EndWavelength;
        const quint32 values = ReadStoreFloatList(in, record.Spectrum, ILLUMINANT_SPECTRUM_COUNT);
        if (values > ILLUMINANT_SPECTRUM_COUNT)
            damaged = true;
        if (in.status() != QDataStream::Ok) {
            record = tIlluminantData();
            break;
        }
        read = i + 1;
    }
    if (in.status() != QDataStream::Ok)
        damaged = true;
    file.close();

    delete[] m_data;
    m_data = read > 0 ? records : nullptr;
    if (!m_data)
        delete[] records;
    m_count = read;
    CheckSpectra();
    if (damaged) {
        m_damaged = KeepDamagedStoreFile(GetIlluminantDataFilePath());
        m_readStatus = ILLUMINANT_DATA_DAMAGED;
    }
}

FuncRetCode CIlluminantData::WriteIlluminantData()
{
    return WriteStoreFile(GetIlluminantDataFilePath(), [this](QDataStream& out) {
        out << FILE_VERSION[0].Major << FILE_VERSION[0].Minor;
        out << static_cast<qint32>(m_count);
        for (unsigned i = 0; i < m_count; ++i) {
            const tIlluminantData& record = m_data[i];
            out << record.Name << record.Date << record.Device << record.StartWavelength << record.Pitch
                << record.EndWavelength;
            WriteStoreFloatList(out, record.Spectrum, SpectrumCount(record));
        }
    }, ILLUMINANT_DATA_WRITE_FAILED);
}

tIlluminantDataList& CIlluminantData::GetIlluminantDataList()
{
    return m_list;
}

void CIlluminantData::GetIlluminantData(unsigned* count, tIlluminantData** data)
{
    *count = m_count;
    *data = m_data;
}

tIlluminantData* CIlluminantData::GetRegisterIlluminantData(int index)
{
    if (index < 0 || static_cast<unsigned>(index) >= m_count)
        return nullptr;
    return &m_data[index];
}

IlluminantSpectrumFault CIlluminantData::GetSpectrumFault(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_faults.size())
        return IlluminantSpectrumSound;
    return m_faults[static_cast<std::size_t>(index)];
}

void CIlluminantData::CheckSpectra()
{
    m_faults.assign(m_count, IlluminantSpectrumSound);
    for (unsigned i = 0; i < m_count; ++i)
        m_faults[i] = CheckIlluminantSpectrum(m_data[i]);
}

FuncRetCode CIlluminantData::SetIlluminantData(unsigned count, tIlluminantData* data)
{
    if (data != m_data) {
        delete[] m_data;
        m_data = data;
    }
    m_count = data ? count : 0;
    CheckSpectra();
    return WriteIlluminantData();
}

FuncRetCode CIlluminantData::SetIlluminantDataList()
{
    m_list = tIlluminantDataList();
    for (unsigned i = 0; i < ILLUMINANT_LIST_COUNT && i < m_count; ++i) {
        tIlluminantDataList::Data& slot = m_list.List[i];
        slot.Index = static_cast<int>(i);
        slot.Name = m_data[i].Name;
        slot.Device = m_data[i].Device;
        const QDateTime date = QDateTime::fromString(m_data[i].Date, QStringLiteral("yyyyMMddhhmmss"));
        slot.Date = date.isValid() ? date.toString(QStringLiteral("yyyy/MM/dd hh:mm:ss")) : QString();
    }
    return 0;
}

int CIlluminantData::GetFileID() const
{
    for (int n = 0; n < ILLUMINANT_LIST_COUNT; ++n) {
        // A default name is free only when no illuminant bears it in any
        // letter case: two names that differ only so are one to the exports.
        if (!SearchIlluminantName(GetIlluminantName(n + 1), -1))
            return n;
    }
    return -1;
}

QString CIlluminantData::GetIlluminantName(int n) const
{
    return FILE_VERSION[0].ItemPrefix + QString::number(n);
}

FuncRetCode CIlluminantData::AddIlluminantData(tIlluminantDataList::Data* entry, tIlluminantData* record,
                                               const QString& name, int fileId)
{
    const QString usable = UsableIlluminantName(name);
    QString chosen = GetIlluminantName(fileId + 1);
    if (!usable.isEmpty()) {
        // The exports label the values with the name: it must not pass for
        // a standard illuminant or for another user illuminant.
        if (IsStandardIlluminantName(usable))
            return ILLUMINANT_NAME_STANDARD;
        if (SearchIlluminantName(usable, -1))
            return ILLUMINANT_NAME_TAKEN;
        chosen = usable;
    }
    entry->Name = chosen;
    record->Name = chosen;
    return 0;
}

FuncRetCode CIlluminantData::EditIlluminantData(QString& name, int index)
{
    tIlluminantDataList::Data* listed = nullptr;
    if (index >= 0) { // empty slots are no illuminant
        for (tIlluminantDataList::Data& slot : m_list.List) {
            if (slot.Index == index) {
                listed = &slot;
                break;
            }
            if (slot.Index == -1)
                break;
        }
    }
    if (!listed) {
        name = ConvertIlluminantName(name, index);
        // All five slots in use and none of them this one: nothing to rename.
        const bool full = m_list.List[ILLUMINANT_LIST_COUNT - 1].Index != -1;
        return index >= 0 && full ? 0 : ILLUMINANT_DATA_NOT_LISTED;
    }
    // The exports label the values with the name: it must not pass for a
    // standard illuminant or for another user illuminant.
    if (IsStandardIlluminantName(name))
        return ILLUMINANT_NAME_STANDARD;
    if (SearchIlluminantName(name, index))
        return ILLUMINANT_NAME_TAKEN;
    listed->Name = name;
    return 0;
}

bool CIlluminantData::SearchIlluminantName(const QString& name, int index) const
{
    // Two names that differ only in letter case or blanks are one to the
    // person and to the exports.
    const QString wanted = NameComparisonForm(name);
    for (const tIlluminantDataList::Data& slot : m_list.List) {
        if (slot.Index != index && NameComparisonForm(slot.Name) == wanted)
            return true;
    }
    return false;
}

QString CIlluminantData::ConvertIlluminantName(const QString& name, int index) const
{
    if (!SearchIlluminantName(name, index))
        return name;
    for (int i = 1; i <= 4; ++i) {
        const QString suffix = QLatin1Char('-') + QString::number(i);
        const QString candidate = name.left(ILLUMINANT_NAME_MAX - suffix.size()) + suffix;
        if (!SearchIlluminantName(candidate, -1))
            return candidate;
    }
    return name;
}

QString CIlluminantData::UsableIlluminantName(const QString& name)
{
    QString usable = name.left(ILLUMINANT_NAME_MAX);
    for (QChar& c : usable) {
        if (IsUnusableNameCharacter(c) || IsControlCharacter(c))
            c = QLatin1Char('_');
    }
    return usable;
}
