// cProperties, cResultDataPool and the library's one CLogIO object.
#include "LxResultPool.h"

#include <cstring>

namespace lxapi {
CLogIO syslog;
}

// A refused value leaves m_observer as it was, and testing before the cast keeps the enum to its
// two accepted values.
bool cProperties::Obserber(int32_t value)
{
    if (value != LX_OBSERVER_2 && value != LX_OBSERVER_10) return false;
    m_observer = static_cast<eLX_OBSERVER>(value);
    return true;
}

bool cProperties::IlluminantUnit(int32_t value)
{
    if (value != LX_UNIT_LUX && value != LX_UNIT_FOOTCANDLE) return false;
    m_unit = static_cast<eILLMINANT_UNIT>(value);
    return true;
}

cResultDataPool::cResultDataPool()
{
    // m_raw and m_spectrum have no default initialisers, unlike the count, flag and exposure time.
    std::memset(m_raw, 0, sizeof(m_raw));
    std::memset(&m_spectrum, 0, sizeof(m_spectrum));
}

void cResultDataPool::ClearAll()
{
    std::memset(m_raw, 0, sizeof(m_raw));
    m_rawCount = 0;
    // The old spectrum values stay in memory; clearing this flag is enough to make GetSpectrum
    // refuse them.
    m_spectrumValid = false;
    m_exposure = 0;
}

bool cResultDataPool::AddRaw(const tAVGRAWDATA& raw)
{
    // With kMaxRaw at 4, a fifth read-out is refused and the stored four stay untouched.
    if (m_rawCount >= kMaxRaw) return false;
    m_raw[m_rawCount++] = raw;
    return true;
}

bool cResultDataPool::GetRaw(tAVGRAWDATA* destination, int index) const
{
    if (!destination || index < 0 || index >= m_rawCount) return false;
    *destination = m_raw[index];
    return true;
}

void cResultDataPool::SetSpectrum(const tSPC_RADIANCE& spectrum)
{
    m_spectrum = spectrum;
    m_spectrumValid = true;
}

bool cResultDataPool::GetSpectrum(tSPC_RADIANCE* destination) const
{
    if (!destination || !m_spectrumValid) return false;
    *destination = m_spectrum;
    return true;
}

// True does not prove that a measurement exists: after ClearAll the exposure time is simply 0.
bool cResultDataPool::GetExTime(int* destination) const
{
    if (destination) *destination = m_exposure;
    return true;
}
