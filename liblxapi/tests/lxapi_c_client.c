/* A C caller that knows liblxAPI only through its public header: it runs the six calls of the
 * program's import of stored spectra and checks what they answer.  Exit status 0 when all went well. */
#include "lxAPI.h"

#include <stdio.h>
#include <stdlib.h>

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
    LXSetRemoteMode(handle, LX_REMOTE_OFF);
    if ((r = LXCloseDevice(handle)) != 0) {
        fprintf(stderr, "LXCloseDevice: %d\n", (int)r);
        return 7;
    }
    printf("serial %u, %d stored measurements\n", (unsigned)id.serialNumber, count);
    return 0;
}
