/* A C caller that knows liblxAPI only through its public header.  It runs the six calls of the
 * program's import of stored spectra, then passes the enumerated arguments values outside their
 * enumerations - any value a C caller can pass - and checks the result code each one is answered
 * with.  Exit status 0 when all went well. */
#include "lxAPI.h"

#include <stdio.h>
#include <stdlib.h>

static int failures = 0;

static void expect(const char* row, int32_t got, int32_t wanted)
{
    if (got != wanted) {
        fprintf(stderr, "%s: %d, expected %d\n", row, (int)got, (int)wanted);
        ++failures;
    }
}

/* Values outside an enumeration, in the order the rows below use them. */
static const int32_t kOutside[] = {2, 8, 11, -1, 0x7fffffff};
#define OUTSIDE_COUNT (sizeof(kOutside) / sizeof(kOutside[0]))

/* Every export with an enumerated argument, called with values outside it on a handle in remote mode. */
static void enumeratedArguments(void* handle)
{
    size_t i;
    char row[96];
    int value = 0;
    int polls;
    tLX_SYSTEMSETTING system;
    tLX_MEASSETTING meas;
    tLX_DEVDATETIME date;
    tLX_MEASDATA data;
    tLX_LISTDATA* stored;
    eLX_REMOTEMODE mode = LX_REMOTE_OFF;
    eLX_MEASSTATUS status;
    eLX_CALIBMEASSTATUS calibration;
    int measureTime = 0;
    int count = 0;

    for (i = 0; i < OUTSIDE_COUNT; ++i) {
        const int32_t v = kOutside[i];
        system = (tLX_SYSTEMSETTING){0};
        meas = (tLX_MEASSETTING){0};
        if (v < 0 || v > 1) {
            snprintf(row, sizeof row, "LXSetRemoteMode %d", (int)v);
            expect(row, LXSetRemoteMode(handle, (eLX_REMOTEMODE)v), 302);
            snprintf(row, sizeof row, "LXGetProperty %d", (int)v);
            expect(row, LXGetProperty(handle, (ePROPERTIES)v, &value), 402);
            snprintf(row, sizeof row, "LXSetProperty %d", (int)v);
            expect(row, LXSetProperty(handle, (ePROPERTIES)v, 0), 504);
            snprintf(row, sizeof row, "LXGetPeriodicCalDate %d", (int)v);
            expect(row, LXGetPeriodicCalDate(handle, (eLX_PERIODICCAL_TYPE)v, &date), 9304);
        }
        if (v < 0 || v > 7) {
            snprintf(row, sizeof row, "LXSetSystemSetting %d", (int)v);
            expect(row, LXSetSystemSetting(handle, (eLX_SYSTEMTYPE)v, &system), 602);
            snprintf(row, sizeof row, "LXGetSystemSetting %d", (int)v);
            expect(row, LXGetSystemSetting(handle, (eLX_SYSTEMTYPE)v, &system), 602);
        }
        if (v < 0 || v > 10) {
            snprintf(row, sizeof row, "LXSetMeasSetting %d", (int)v);
            expect(row, LXSetMeasSetting(handle, (eLX_MEASSETTYPE)v, &meas), 1003);
            snprintf(row, sizeof row, "LXGetMeasSetting %d", (int)v);
            expect(row, LXGetMeasSetting(handle, (eLX_MEASSETTYPE)v, &meas), 1003);
        }
    }
    /* The remote mode is unchanged by the refused values. */
    expect("LXGetRemoteMode after refused modes", LXGetRemoteMode(handle, &mode), 0);
    expect("remote mode after refused modes", (int32_t)mode, LX_REMOTE_ON);

    /* The status variables are in/out: whatever the caller left in them is read as an integer. */
    status = (eLX_MEASSTATUS)0x7fffffff;
    expect("LXPollingMeasure with a status outside", LXPollingMeasure(handle, &status), 0);
    expect("status after an idle poll", (int32_t)status, LX_MEAS_IDLE);
    calibration = (eLX_CALIBMEASSTATUS)-1;
    expect("LXPollingCalibration with a status outside", LXPollingCalibration(handle, &calibration), 0);

    /* Colour spaces outside the enumeration, on a measurement and on the stored records. */
    expect("LXDoMeasurement", LXDoMeasurement(handle, &measureTime), 0);
    status = (eLX_MEASSTATUS)-5;
    for (polls = 0; polls < 20; ++polls) {
        if (LXPollingMeasure(handle, &status) != 0 || status == LX_MEAS_FINISHED) break;
    }
    expect("measurement finished", (int32_t)status, LX_MEAS_FINISHED);
    expect("LXGetMeasData in range", LXGetMeasData(handle, LX_CS_EVXY, &data), 0);
    expect("LXGetDeviceStoredDataNum", LXGetDeviceStoredDataNum(handle, &count), 0);
    stored = (tLX_LISTDATA*)calloc(count > 0 ? (size_t)count : 1u, sizeof(tLX_LISTDATA));
    if (stored == NULL) {
        ++failures;
        return;
    }
    for (i = 0; i < OUTSIDE_COUNT; ++i) {
        const int32_t v = kOutside[i];
        if (v >= 0 && v <= 9) continue;
        snprintf(row, sizeof row, "LXGetMeasData %d", (int)v);
        expect(row, LXGetMeasData(handle, (eLX_COLORSPACE)v, &data), 3702);
        snprintf(row, sizeof row, "LXGetDeviceStoredData %d", (int)v);
        expect(row, LXGetDeviceStoredData(handle, stored, (eLX_COLORSPACE)v, count), 5808);
    }
    free(stored);
}

int main(void)
{
    void* handle = NULL;
    tLX_DEVID id;
    int count = 0;
    tLX_LISTDATA* records;
    int32_t r;

    if ((r = LXOpenDevice(&handle)) != 0 || handle == NULL) {
        fprintf(stderr, "LXOpenDevice: %d\n", (int)r);
        return 1;
    }
    if ((r = LXSetRemoteMode(handle, LX_REMOTE_ON)) != 0) {
        fprintf(stderr, "LXSetRemoteMode: %d\n", (int)r);
        return 2;
    }
    if ((r = LXGetDeviceID(handle, &id)) != 0 || id.modelNumber != 100 || id.serialNumber == 0) {
        fprintf(stderr, "LXGetDeviceID: %d, model %u\n", (int)r, (unsigned)id.modelNumber);
        return 3;
    }
    if ((r = LXGetDeviceStoredDataNum(handle, &count)) != 0 || count < 1) {
        fprintf(stderr, "LXGetDeviceStoredDataNum: %d, %d\n", (int)r, count);
        return 4;
    }
    records = (tLX_LISTDATA*)calloc((size_t)count, sizeof(tLX_LISTDATA));
    if (records == NULL) return 5;
    if ((r = LXGetDeviceStoredData(handle, records, LX_CS_SPECTRUM, count)) != 0 || records[0].date.year < 2011 ||
        !(records[0].value[200] > 0.0f)) {
        fprintf(stderr, "LXGetDeviceStoredData: %d\n", (int)r);
        free(records);
        return 6;
    }
    free(records);

    enumeratedArguments(handle);
    if (failures != 0) return 8;

    LXSetRemoteMode(handle, LX_REMOTE_OFF);
    if ((r = LXCloseDevice(handle)) != 0) {
        fprintf(stderr, "LXCloseDevice: %d\n", (int)r);
        return 7;
    }
    printf("serial %u, %d stored measurements\n", (unsigned)id.serialNumber, count);
    return 0;
}
