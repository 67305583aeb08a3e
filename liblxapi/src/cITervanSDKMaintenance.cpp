// cITervanSDK: the maintenance measurement with raw data (measuring factor and exposure control set by
// the caller) and the hand-over of the raw records held in the result pool.
#include "cITervanSDK.h"

#include <chrono>
#include <cstring>

int32_t cITervanSDK::ManualMeasurement(uint32_t factor, uint32_t exposure, uint32_t cumulative)
{
    if (!isRemoteON()) return 11001;
    m_results.ClearAll();
    tMEASFACTOR f = {};
    f.field[0] = factor;
    f.field[1] = exposure;
    f.field[2] = cumulative;
    f.field[7] = 100;
    if (const int32_t r = SetGetMeasFactor(false, &f)) {
        setPrevError(r);
        return 11002;
    }
    tEXPOSE e = {0, 2, 0};
    if (const int32_t r = CtrlExpose(false, &e)) {
        setPrevError(r);
        return 11003;
    }
    // The exposure control is expected to answer state 1 soon; the wait is bounded in reads and time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kExposeWaitMs);
    bool ready = false;
    for (int i = 0; i < kExposeWaitReads && !ready; ++i) {
        if (const int32_t r = CtrlExpose(true, &e)) {
            setPrevError(r);
            return 11004;
        }
        ready = e.state == 1;
        if (!ready && std::chrono::steady_clock::now() >= deadline) break;
    }
    if (!ready) {
        setPrevError(3205);
        return 11004;
    }
    tAVGRAWDATA raw;
    std::memset(&raw, 0, sizeof(raw));
    uint32_t words[132] = {};
    tRAWDATA request = {0, 132, words};
    if (const int32_t r = QueryAvgRawData(&request)) {
        setPrevError(r);
        return 11005;
    }
    static_assert(sizeof(words) == sizeof(raw), "132 words make one averaged read-out");
    std::memcpy(&raw, words, sizeof(raw));
    if (!Operation::checkRawDataOver(raw.count, 128)) return 11006;
    const float others[4] = {raw.temperature, raw.monitor[0], raw.monitor[1], raw.monitor[2]};
    if (!Operation::checkRawDataOver(others, 4)) return 11007;
    tSPC_RADIANCE spectrum;
    if (CalcIrradiance(&raw, exposure, 1, &m_factory, &m_calib, spectrum.value, 0) != 0) return 11008;
    m_results.AddRaw(raw);
    m_results.SetSpectrum(spectrum);
    m_results.SetExTime(static_cast<int>(exposure));
    return 0;
}

int32_t cITervanSDK::GetRawDataSDK(tAVGRAWDATA* destination, int* exposure, int capacity, int* count)
{
    // Without somewhere to put the exposure time and count nothing is written.
    if (!exposure || !count) return 1701;
    *count = m_results.GetRawCount();
    if (!destination) return 1701;
    if (m_results.GetRawCount() > capacity) return 1702;
    m_results.GetExTime(exposure);
    for (int i = 0; i < m_results.GetRawCount(); ++i) m_results.GetRaw(&destination[i], i);
    return 0;
}
