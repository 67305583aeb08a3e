// The device object's small helpers: local properties, the result pool of the latest measurement,
// and the trace log that does nothing.
#pragma once

#include "lxAPI.h"

#include <cstdint>

// The latest spectrum: 421 values, 360..780 nm at 1 nm.
struct tSPC_RADIANCE {
    float value[LX_SPECTRUM_VALUES];
};

// The two settings liblxAPI keeps on the host instead of in the instrument.
class cProperties {
public:
    eLX_OBSERVER Obserber() const { return m_observer; }
    // False (and nothing changes) for a value other than 0 or 1.
    bool Obserber(int32_t value);
    eILLMINANT_UNIT IlluminantUnit() const { return m_unit; }
    bool IlluminantUnit(int32_t value);

private:
    eLX_OBSERVER m_observer = LX_OBSERVER_2;
    eILLMINANT_UNIT m_unit = LX_UNIT_LUX;
};

// Raw read-outs, spectrum and exposure time of the latest measurement.
class cResultDataPool {
public:
    static constexpr int kMaxRaw = 4;

    cResultDataPool();
    void ClearAll();
    bool AddRaw(const tAVGRAWDATA& raw);
    bool GetRaw(tAVGRAWDATA* destination, int index) const;
    int GetRawCount() const { return m_rawCount; }
    void SetSpectrum(const tSPC_RADIANCE& spectrum);
    bool GetSpectrum(tSPC_RADIANCE* destination) const;
    void SetExTime(int exposure) { m_exposure = exposure; }
    bool GetExTime(int* destination) const;

private:
    tAVGRAWDATA m_raw[kMaxRaw];
    int32_t m_rawCount = 0;
    tSPC_RADIANCE m_spectrum;
    bool m_spectrumValid = false;
    int32_t m_exposure = 0;
};

// Receives the library's trace calls; every operation does nothing.
class CLogIO {
public:
    CLogIO() = default;
    void Trace(int /*level*/, const char* /*format*/, ...) {}
    void OutDebug(const char* /*format*/, ...) {}
    void OutTime(const char* /*text*/) {}
    void GetAppDirectory(char* /*buffer*/, int /*size*/) {}

private:
    char m_text[1024] = {};
    int32_t m_field = 0;
};

// In a namespace: a global of this name would interpose the C library's syslog().
namespace lxapi {
extern CLogIO syslog;
}
using lxapi::syslog;
