// Every kind of exchange of liblxAPI as one call each, with the codes it may answer - shared by the
// robustness test and the fuzz target.
#pragma once

#include "LxCommands.h"
#include "cITervanSDK.h"

#include <cstring>
#include <set>
#include <vector>

namespace lxtest {

// Drives an open device through its exchanges by way of a table that pairs a name and a callable
// with the result codes accepted as a regular failure. A caller picks an entry, hands its device
// to run and expects 0 or a listed code; the fuzz target aborts on anything else. Most entries
// make one call with buffers of their own, while the helper functions chain calls that need an
// order, such as a start before its polls. Position matters too: the fuzz target takes input byte
// 0 modulo the table size, so inserting or moving entries changes which exchange a saved input
// runs.
struct Operation {
    const char* name;
    int (*run)(cITervanSDK& device);
    std::set<int> codes;  // besides 0
};

// One measurement record from the data pipe as the measuring operations take it (GetOneMeasData).
inline int FetchRecord(cITervanSDK& device)
{
    CmdPacket cmd(lxcmd::Measurement, lxpkt::Single, 0);
    const uint8_t send = 3;
    cmd.SetParam(&send, 1);
    ResPacket res;
    if (const int r = device.ExecCommand(cmd, res)) return r;
    tagMeasData record;
    // A code from ExecCommand is passed on unchanged above, while a record that cannot be taken
    // becomes -1, which the table therefore lists among this exchange's codes.
    return GetOneMeasData(device, &record) ? 0 : -1;
}

// A measurement from its start to the poll that fetches its data (a few polls at most).
inline int MeasureToEnd(cITervanSDK& device)
{
    int time = 0;
    const int started = device.DoMeasurement(&time);
    // Both 0 and 1 lead on to polling; any other start code ends the exchange and is returned as
    // it is.
    if (started != 0 && started != 1) return started;
    for (int i = 0; i < 8; ++i) {
        // Declared inside the loop, so each poll starts from idle and not from the status the
        // previous poll reported.
        int32_t status = LX_MEAS_IDLE;
        if (const int r = device.PollingMeasure(&status)) return r;
        if (status == LX_MEAS_FINISHED) break;
    }
    // Reached after a finished poll or after eight polls without one, so 0 means that no call
    // failed, not that data arrived.
    return 0;
}

// Polls as MeasureToEnd does, but here any nonzero start code, 1 included, is returned before the
// first poll.
inline int CalibrateToEnd(cITervanSDK& device)
{
    if (const int r = device.StartCalibration()) return r;
    for (int i = 0; i < 8; ++i) {
        int32_t status = LX_CALIB_IDLE;
        if (const int r = device.PollingCalibration(&status)) return r;
        if (status == LX_CALIB_FINISHED) break;
    }
    return 0;
}

inline const std::vector<Operation>& Operations()
{
    // Built on the first call and kept until the program ends, so references to its entries stay
    // valid between calls.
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
             // Zeroed because this record is the source of the write; the read above can leave its
             // record unset, as it is the destination.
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
             // The 132 is the element count of words and has to change together with the array.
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
             // With 130 bytes the data cannot fit in two 64-byte reports (2 x 64 = 128), so the
             // transfer has to span several.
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
        {"measurement to its data", [](cITervanSDK& d) { return MeasureToEnd(d); },
         {1301, 1302, 1304, 1305, 1306, 1307, 1202, 1203, 1204, 1205, 1206}},
        {"zero calibration to its readings", [](cITervanSDK& d) { return CalibrateToEnd(d); },
         {11101, 11102, 11202, 11203, 11204}},
        {"manual measurement with raw data", [](cITervanSDK& d) { return d.ManualMeasurement(0, 4000, 1); },
         {11001, 11002, 11003, 11004, 11005, 11006, 11007, 11008}},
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
