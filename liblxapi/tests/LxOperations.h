// Every kind of exchange of liblxAPI as one call each, with the codes it may answer - shared by the
// robustness test and the fuzz target.
#pragma once

#include "LxCommands.h"
#include "cITervanSDK.h"

#include <cstring>
#include <set>
#include <vector>

namespace lxtest {

struct Operation {
    const char* name;
    int (*run)(cITervanSDK& device);
    std::set<int> codes;  // besides 0
};

// One measurement record from the data pipe as the measuring operations take it: reports up to the
// last one, at most the nine a record needs.
inline int FetchRecord(cITervanSDK& device)
{
    CmdPacket cmd(lxcmd::Measurement, lxpkt::Single, 0);
    const uint8_t send = 3;
    cmd.SetParam(&send, 1);
    ResPacket res;
    if (const int r = device.ExecCommand(cmd, res)) return r;
    for (int i = 0; i < 9; ++i) {
        uint8_t report[64];
        uint32_t n = 0;
        if (const int r = device.Read(report, 64, &n, kMeasurementDataTimeoutMs)) return r;
        if (report[1] == lxpkt::Last) return 0;
    }
    return -1;
}

inline const std::vector<Operation>& Operations()
{
    static const std::vector<Operation> ops = {
        {"firmware version",
         [](cITervanSDK& d) {
             tVERSION v;
             return d.GetVersion(&v);
         },
         {4202}},
        {"remote query",
         [](cITervanSDK& d) {
             uint32_t mode = 0;
             return d.CtrlRemoteMode(true, &mode);
         },
         {303}},
        {"device ID",
         [](cITervanSDK& d) {
             tDEVICEID id;
             tDEVIOFACTORYDATA r = {FACTORY_READ, FACTORY_DEVICEID, kDeviceIdSize, &id};
             return d.CtrlFactoryData(&r);
         },
         {4411}},
        {"calibration data",
         [](cITervanSDK& d) {
             static tCALIBDATA calib;
             tDEVIOFACTORYDATA r = {FACTORY_READ, FACTORY_CALIB, kCalibSize, &calib};
             return d.CtrlFactoryData(&r);
         },
         {4411}},
        {"device ID write",
         [](cITervanSDK& d) {
             tDEVICEID id = {};
             tDEVIOFACTORYDATA r = {FACTORY_WRITE, FACTORY_DEVICEID, kDeviceIdSize, &id};
             return d.CtrlFactoryData(&r);
         },
         {4406, 4407, 4408}},
        {"support data",
         [](cITervanSDK& d) {
             static tDEVIOCRECORD record;
             return d.CtrlSupportData(true, &record);
         },
         {2602}},
        {"averaged raw data",
         [](cITervanSDK& d) {
             uint32_t words[132];
             tRAWDATA raw = {0, 132, words};
             return d.QueryAvgRawData(&raw);
         },
         {9801}},
        {"raw data",
         [](cITervanSDK& d) {
             uint16_t values[200];
             tRAWDATA raw = {1, 200, values};
             return d.QueryRawData(&raw);
         },
         {9701}},
        {"calibration start",
         [](cITervanSDK& d) {
             CmdPacket cmd(lxcmd::ZeroCalibration, lxpkt::Single, 0);
             ResPacket res;
             return d.ExecCommand_Calib(cmd, res);
         },
         {10302, 10303, 10304, 2901, 2902, 2903, 2904, 2905, 2906}},
        {"measurement record", [](cITervanSDK& d) { return FetchRecord(d); },
         {6002, 6003, 6004, 2901, 2902, 2903, 2904, 2905, 2906, 7103, -1}},
        {"memory write",
         [](cITervanSDK& d) {
             uint8_t data[130] = {1, 2, 3};
             return d.WriteMemory(0, data, sizeof(data));
         },
         {3503, 3504, 3505, 3506, 3507}},
        {"memory read",
         [](cITervanSDK& d) {
             uint8_t data[130];
             return d.ReadMemory(0, data, sizeof(data));
         },
         {3603, 3604, 3605, 3606, 3607}},
        {"echo on the data pipe",
         [](cITervanSDK& d) {
             uint8_t in[60] = {9}, out[60];
             return d.ExecEchoBack(1, in, out);
         },
         {2805, 2808}},
        {"echo on the command pipe",
         [](cITervanSDK& d) {
             uint8_t in[60] = {9}, out[60];
             return d.ExecEchoBack(0, in, out);
         },
         {2805, 2806, 2807}},
        {"lamps",
         [](cITervanSDK& d) {
             tLED_STATUS s;
             return d.CtrlLED(true, &s);
         },
         {4302, 4307}},
        {"stored records rebuilt",
         [](cITervanSDK& d) { return d.readDeviceMeasData(); },
         {9001, 9002}},
        {"rank copy rebuilt",
         [](cITervanSDK& d) { return d.readDeviceRankData(); },
         {8301, 8302, 8303, 8304}},
        {"remote on",
         [](cITervanSDK& d) {
             uint32_t on = 1;
             return d.CtrlRemoteMode(false, &on);
         },
         {304, 305, 306, 307, 308, 309}},
    };
    return ops;
}

} // namespace lxtest
