// cMeasDataMng: the library's copy of the measurements stored in one instrument, in record order
// (index 0 holds record 1), at most 100 of them.
#pragma once

#include "lxAPI.h"

#include <cstdint>
#include <vector>

enum eDM_ERCODE : int32_t {
    DM_OK = 0,
    DM_FULL = 101,
    DM_INDEX = 102
};

class cMeasDataMng {
public:
    static constexpr int kCapacity = 100;

    cMeasDataMng() = default;
    virtual ~cMeasDataMng() = default;

    // Appends a copy; 101 when the copy already holds 100 records (the instrument keeps no more).
    int32_t AddData(const tLX_LISTDATA& record);
    int32_t GetData(tLX_LISTDATA* record, int index) const;
    int32_t SetData(const tLX_LISTDATA& record, int index);
    int32_t DeleteData(int index);
    int GetCount() const { return static_cast<int>(m_records.size()); }
    void AllCrear() { m_records.clear(); }
    int32_t checkDataNo(int index) const;

private:
    // Random access: reading n records costs n copies, not a walk from the head for each one.
    std::vector<tLX_LISTDATA> m_records;
};
