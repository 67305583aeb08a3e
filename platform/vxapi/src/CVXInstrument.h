#ifndef CVXINSTRUMENT_H
#define CVXINSTRUMENT_H

#include "CVXControlFile.h"
#include "vxAPI.h"

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

// The simulated handheld on the desk: at most one instrument attached, opened by at most one handle.
// Every call of vxAPI.h and every hook of vxAPISimulator.h goes through the one instance, under its lock.
class CVXInstrument
{
public:
    static CVXInstrument& Instance();

    // ---- The calls of vxAPI.h
    int EnumDevice(DIHANDLE* handle);
    int CloseDevice(DIHANDLE handle);
    int SetProperty(DIHANDLE handle, int property, const int* value);
    int GetProperty(DIHANDLE handle, int property, int* value);
    int GetDevInfo(DIHANDLE handle, DI_DEVINFO* info);
    int GetButtonStatus(DIHANDLE handle, uint32_t status[2]);
    int DoMeasurement(DIHANDLE handle);
    int GetNumSamples(DIHANDLE handle);
    int GetPreRadianceFactor(DIHANDLE handle, unsigned sample, float* block);
    int GetColor(DIHANDLE handle, unsigned sample, float* xyz);
    int GetUserIlluminant(DIHANDLE handle, float* spd);

    // ---- The hooks of vxAPISimulator.h
    void Reset();
    int Plug(unsigned model, uint32_t serial);
    void Unplug();
    int IsOpen();
    int PeekProperty(int property, int* value);
    void PressButton();
    void ReleaseButton();
    void SetSpotSample(const float* block);
    int ScanStrip(const float* blocks, unsigned count);
    int SetUserIlluminant(const float* spd);
    int FailCall(const char* function, int result, int times);
    void FailSample(unsigned sample);
    void ClearFailures();
    unsigned CallCount(const char* function);
    void ClearCallLog();
    int SetControlFile(const char* path);

private:
    CVXInstrument();

    struct tFailure {
        int result = 0;
        int times = 0;   // < 0: every call
    };

    // What the instrument holds; reset when another instrument is attached.
    struct tDevice {
        bool attached = false;
        unsigned model = 0;
        uint32_t serial = 0;
        std::array<int, 9> properties{};
        bool hasIlluminant = false;
        std::array<float, DI_ILLUMINANT_VALUES> illuminant{};
        bool pressed = false;
        bool releaseAfterReport = false;   // a "click": let go once a status read has seen it down
        bool stripPending = false;
        std::vector<float> strip;          // blocks of the scanned strip
        bool spotSet = false;
        std::array<float, DI_BLOCK_VALUES> spot{};
        unsigned nextDemoPatch = 0;
        std::vector<float> samples;        // blocks of the last measurement
        int sampleCondition = 1;
        int sampleIlluminant = 2;
        int sampleObserver = 0;
    };

    // Records the call, takes the control file's commands and answers a scripted failure: true with
    // *result set when the call is to fail.
    bool Enter(const char* function, int* result);
    // DI_OK when the handle is the open one and its instrument is still there (and, with needRemote, in
    // PC mode).
    int Check(DIHANDLE handle, bool needRemote) const;
    int PlugLocked(unsigned model, uint32_t serial);
    void UnplugLocked();
    int ScanStripLocked(const float* blocks, unsigned count);
    void ApplyCommand(const std::string& line);
    void ApplyDemoEnvironment();
    int BlockSource() const;

    std::mutex m_mutex;
    tDevice m_device;
    uintptr_t m_openHandle = 0;     // the open handle's number; 0 while none is open
    uintptr_t m_nextHandle = 0x1000;
    bool m_openInstrumentGone = false;
    std::map<std::string, tFailure> m_failures;
    std::set<unsigned> m_failedSamples;
    std::map<std::string, unsigned> m_calls;
    CVXControlFile m_control;
};

#endif
