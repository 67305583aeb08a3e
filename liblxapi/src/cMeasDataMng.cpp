// cMeasDataMng: the copy of the stored measurements.
#include "cMeasDataMng.h"

int32_t cMeasDataMng::checkDataNo(int index) const
{
    return index >= 0 && index < GetCount() ? DM_OK : DM_INDEX;
}

int32_t cMeasDataMng::AddData(const tLX_LISTDATA& record)
{
    if (GetCount() >= kCapacity) return DM_FULL;
    // Room for the full capacity is reserved at the first append, so later appends do not move the
    // records.
    if (m_records.capacity() == 0) m_records.reserve(kCapacity);
    m_records.push_back(record);
    return DM_OK;
}

int32_t cMeasDataMng::GetData(tLX_LISTDATA* record, int index) const
{
    if (const int32_t r = checkDataNo(index)) return r;
    // A null record turns the call into a plain index check.
    if (record) *record = m_records[static_cast<size_t>(index)];
    return DM_OK;
}

int32_t cMeasDataMng::SetData(const tLX_LISTDATA& record, int index)
{
    if (const int32_t r = checkDataNo(index)) return r;
    m_records[static_cast<size_t>(index)] = record;
    return DM_OK;
}

int32_t cMeasDataMng::DeleteData(int index)
{
    if (const int32_t r = checkDataNo(index)) return r;
    // Later records move down one place, which keeps record k at index k - 1.
    m_records.erase(m_records.begin() + index);
    return DM_OK;
}
