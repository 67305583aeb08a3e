// cITervanSDK: measurements stored in the instrument (command 19) - count, read, delete, write - and
// the library's copy of them.
#include "LxCommands.h"
#include "LxRecordPackets.h"
#include "cITervanSDK.h"

#include <cstring>

namespace {

constexpr uint8_t kSubRead = 0, kSubWrite = 1, kSubDelete = 2, kSubCount = 3;
// Moves the copy's codes into a range of their own: DM_FULL is recorded as 60101 and DM_INDEX as
// 60102.
constexpr int32_t kStoredOffset = 60000;

// The stored-record manager's codes are recorded with an offset; its code 1 stays 1.
int32_t StoredCode(int32_t code)
{
    return code == 1 ? 1 : kStoredOffset + code;
}

} // namespace

// The count comes back big-endian at offsets 2 and 3. On failure *count is left untouched, so
// callers start it with a value of their own.
int32_t cITervanSDK::cmdGetListNum(int* count)
{
    uint8_t p[4] = {kSubCount, 0, 0, 0};
    ResPacket answer;
    if (const int32_t r = Exchange(lxcmd::StoredMeasurement, p, 4, answer)) {
        setPrevError(r);
        return 9101;
    }
    const int n = ReadBE16(answer.PointerParam() + 2);
    // The instrument keeps at most 100 measurements: a larger count is not a count.
    if (n > kStoredRecordsMax) return 9101;
    *count = n;
    return 0;
}

int32_t cITervanSDK::GetDeviceStoredDataNum(int* count)
{
    if (!count) return 5901;
    if (!isRemoteON()) return 5902;
    int n = 0;
    if (const int32_t r = cmdGetListNum(&n)) {
        setPrevError(r);
        return 5903;
    }
    *count = n;
    return 0;
}

int32_t cITervanSDK::readDeviceMeasData()
{
    // Clearing first means that a failure further down leaves a short copy, not one that mixes old
    // and new records.
    m_measData.AllCrear();
    int count = 0;
    // A failed count is handled as zero: the loop does not run and the result is 0 with an empty
    // copy. GetDeviceStoredData, which has its own count, then stops at index 0 with 5806.
    if (cmdGetListNum(&count) != 0) count = 0;
    for (int number = 1; number <= count; ++number) {
        uint8_t wire[kMeasPacketSize];
        uint8_t p[4];
        RecordParams(lxcmd::StoredMeasurement, kSubRead, number, p);
        CmdPacket cmd(lxcmd::StoredMeasurement, lxpkt::Single, 0);
        cmd.SetParam(p, 4);
        if (const int32_t r = ExecCommand(cmd, wire, kMeasPacketSize)) {
            setPrevError(r);
            setPrevError(6801);
            return 9001;
        }
        tLX_LISTDATA record;
        std::memset(&record, 0, sizeof(record));
        convertToListData(wire, &record);
        if (const int32_t r = m_measData.AddData(record)) {
            setPrevError(StoredCode(r));
            return 9002;
        }
    }
    return 0;
}

int32_t cITervanSDK::GetDeviceStoredData(tLX_LISTDATA* records, int32_t space, int capacity)
{
    if (!records) return 5801;
    if (!isRemoteON()) return 5802;
    int count = 0;
    if (const int32_t r = cmdGetListNum(&count)) {
        setPrevError(r);
        return 5803;
    }
    if (count <= 0) return 5809;
    if (count > capacity) return 5804;
    // The sizes decide: when the copy holds as many records as the instrument reports, it is used
    // without a new transfer.
    if (m_measData.GetCount() != count) {
        if (const int32_t r = readDeviceMeasData()) {
            setPrevError(r);
            return 5805;
        }
    }
    for (int i = 0; i < count; ++i) {
        tLX_LISTDATA stored;
        if (const int32_t r = m_measData.GetData(&stored, i)) {
            setPrevError(StoredCode(r));
            return 5806;
        }
        // The raw copy below depends on the layout of tLX_LISTDATA: it takes 40 bytes from offset
        // 1684, so a field added or resized ahead of them changes what is copied.
        tLX_LISTDATA& out = records[i];
        // Date and time, observer and the carried values, whatever the colour space.
        std::memcpy(reinterpret_cast<uint8_t*>(&out) + 1684, reinterpret_cast<const uint8_t*>(&stored) + 1684, 40);
        // The spectrum case hands over the whole record. For another colour space StoredColour
        // fills the value part, and its error code is returned as it is, with the earlier records
        // already filled.
        if (space == LX_CS_SPECTRUM) {
            out = stored;
            continue;
        }
        if (const int32_t r = StoredColour(stored, space, out.value)) return r;
    }
    return 0;
}

int32_t cITervanSDK::DeleteDeviceStoredData(int number)
{
    if (!isRemoteON()) return 8904;
    if ((number < 1 || number > kStoredRecordsMax) && number != -1) return 8901;
    int count = 0;
    if (const int32_t r = GetDeviceStoredDataNum(&count)) {
        setPrevError(r);
        return 8905;
    }
    // The value -1, which deletes everything, passes this test for any count, including zero.
    if (number > count) return 8906;
    // This has to be settled before the delete, while count still describes what the instrument
    // holds.
    const bool copyCurrent = m_measData.GetCount() == count;
    uint8_t p[4];
    // Delete-all is -1 for the caller but record number 0 in the command.
    RecordParams(lxcmd::StoredMeasurement, kSubDelete, number == -1 ? 0 : number, p);
    ResPacket answer;
    if (const int32_t r = Exchange(lxcmd::StoredMeasurement, p, 4, answer)) {
        setPrevError(r);
        setPrevError(9201);
        return 8902;
    }
    if (number == -1) {
        m_measData.AllCrear();
        return 0;
    }
    // A copy of another size is rebuilt on the next read anyway.
    if (!copyCurrent) return 0;
    if (const int32_t r = m_measData.DeleteData(number - 1)) {
        setPrevError(StoredCode(r));
        return 8903;
    }
    return 0;
}

int32_t cITervanSDK::SetDeviceStoredData(const tLX_LISTDATA* records, int count)
{
    if (!records) return 8801;
    if (!isRemoteON()) return 8802;
    if (count < 1 || count > kStoredRecordsMax) return 8803;
    // Records are sent as numbers 1 to count. The loop stops at the first failure and does not
    // take back the ones sent before it.
    for (int k = 1; k <= count; ++k) {
        uint8_t wire[kMeasPacketSize];
        convertToMeasPacket(records[k - 1], kSubWrite, k, wire);
        if (const int32_t r = cmdRecordWrite(lxcmd::StoredMeasurement, wire, kMeasPacketSize, 6901)) {
            // No answer and a refusal share one code here.
            setPrevError(r == 6903 ? 6902 : r);
            return 8804;
        }
    }
    return 0;
}
