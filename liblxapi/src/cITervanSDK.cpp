// cITervanSDK: construction, opening and closing, status, the remote-mode query and switch, and the
// command engine (the four exchange operations and the reading of one data report).
#include "cITervanSDK.h"

#include "LxCommands.h"
#include "LxLibrary.h"

#include <algorithm>
#include <cstring>

// Runs command exchanges with one instrument through the CLibDICom object and keeps the state they
// share: interface, open flag, error list, factory and calibration data. Open must succeed first,
// since the ExecCommand forms check m_opened before they use the interface. Exchange builds a
// packet, ExecCommand sends it, and the answer comes back as ResPacket reports whose return codes
// are translated. The cause of a failure usually goes to the error list, while the caller gets the
// code of its own step. CtrlRemoteMode builds on these exchanges to switch the mode and reload the
// host's copies.
cITervanSDK::cITervanSDK(CLibDICom* dicom) : m_dicom(dicom)
{
    std::memset(&m_factory, 0, sizeof(m_factory));
    std::memset(&m_calib, 0, sizeof(m_calib));
    std::memset(&m_userCalib, 0, sizeof(m_userCalib));
    std::memset(&m_target, 0, sizeof(m_target));
    clearPrevError();
}

bool cITervanSDK::Open()
{
    // A second Open is refused before the current interface can be overwritten.
    if (m_opened) return false;
    if (!m_dicom || m_dicom->EnumDevice(&m_interface) != DICOMW_SUCCESS) {
        m_interface = nullptr;
        m_opened = false;
        return false;
    }
    // Zeroing first removes a longer earlier serial number and supplies the terminator, as
    // m_serial has one element more than kSerialChars.
    std::memset(m_serial, 0, sizeof(m_serial));
    // At most 32 wide characters are kept, always terminated.
    if (const wchar_t* serial = m_dicom->GetSerialNumber(m_interface))
        for (int i = 0; i < CLibDICom::kSerialChars && serial[i]; ++i) m_serial[i] = serial[i];
    m_opened = true;
    return true;
}

bool cITervanSDK::Close()
{
    const bool ok = m_dicom && m_dicom->CloseDevice(m_interface) == DICOMW_SUCCESS;
    // The state is reset even when CloseDevice fails, so Open can be tried again after a false
    // result.
    m_interface = nullptr;
    m_opened = false;
    return ok;
}

void cITervanSDK::ClearStatus()
{
    clearPrevError();
    clearWarning();
}

void cITervanSDK::clearPrevError()
{
    // Unused slots read as 9; only the first m_errorCount entries were recorded.
    for (int32_t& e : m_errors) e = 9;
    m_errorCount = 0;
}

void cITervanSDK::setPrevError(int32_t code)
{
    // The first ten codes are kept and later ones dropped. Inner steps record before their callers
    // do, so the root cause survives.
    if (m_errorCount < 10) m_errors[m_errorCount++] = code;
}

int32_t cITervanSDK::GetPrevError(tER_LIST* list) const
{
    if (!list) return 0;
    std::memcpy(list->code, m_errors, sizeof(m_errors));
    list->count = m_errorCount;
    return 0;
}

int32_t cITervanSDK::GetWarning(tWR_CODE* warning)
{
    if (!isRemoteON()) return 10001;
    if (warning) *warning = m_warning;
    return 0;
}

// ---- Remote mode ----

int32_t cITervanSDK::CtrlRemoteMode(bool get, uint32_t* mode)
{
    if (!mode) return 301;
    ResPacket answer;
    uint8_t p[2] = {0, 0};
    if (get) {
        // The query sends two zero bytes and takes the mode from byte 1 of the answer.
        if (const int32_t r = Exchange(lxcmd::RemoteMode, p, 2, answer)) {
            setPrevError(r);
            return 303;
        }
        *mode = answer.PointerParam()[1];
        return 0;
    }
    if (*mode > 1) return 302;
    p[0] = 1;
    p[1] = static_cast<uint8_t>(*mode);
    if (const int32_t r = Exchange(lxcmd::RemoteMode, p, 2, answer)) {
        setPrevError(r);
        return 304;
    }
    if (*mode == 0) return 0;
    // Remote on: the instrument's records are read again.  The copy of the stored measurements is
    // emptied too: the user may have changed them on the instrument while it was under its own keys,
    // and an unchanged count would otherwise pass for unchanged contents.
    m_results.ClearAll();
    m_measData.AllCrear();
    m_irrad.Initialize();
    m_calibOp.Initialize();
    // p[0] is still 1 here, so clearing p[1] turns the request into "write mode 0". The caller
    // gets the code of the step that failed, or 308 if switching off fails as well.
    const auto switchOff = [&](int32_t failed) {
        p[1] = 0;
        if (const int32_t off = Exchange(lxcmd::RemoteMode, p, 2, answer)) {
            setPrevError(off);
            return 308;
        }
        return failed;
    };
    // Selector 0 loads the device ID, main factory and calibration blocks, which later calls use
    // from memory without asking the instrument again.
    if (const int32_t r = GetProfileData(0)) {
        setPrevError(r);
        return switchOff(305);
    }
    if (const int32_t r = readDeviceRankData()) {
        setPrevError(r);
        return switchOff(306);
    }
    tLX_MEASSETTING setting = {};
    if (const int32_t r = CtrlMeasSetting(true, LX_MEASSET_EXPOSURE_TIME, &setting)) {
        setPrevError(r);
        // From this step on, a failure returns with remote mode still on, unlike 305 and 306.
        return 307;
    }
    m_exposureSetting = setting.exposureTime;
    if (const int32_t r = reloadCurrentUserCalibData()) {
        setPrevError(r);
        return 309;
    }
    return 0;
}

// Each call is a real exchange with the instrument, not a cached flag. A failed query counts as
// off and leaves its cause in the error list.
bool cITervanSDK::isRemoteON()
{
    uint32_t mode = 0;
    return CtrlRemoteMode(true, &mode) == 0 && mode == 1;
}

// Selector 0 reads all three blocks, 1 stops before the calibration data, and 2 reads the
// calibration data alone.
int32_t cITervanSDK::GetProfileData(uint32_t selector)
{
    if (selector > 2) return 6201;
    if (selector <= 1) {
        tDEVIOFACTORYDATA id = {FACTORY_READ, FACTORY_DEVICEID, kDeviceIdSize, &m_factory.deviceId};
        if (const int32_t r = CtrlFactoryData(&id)) {
            setPrevError(r);
            return 6202;
        }
        tDEVIOFACTORYDATA main = {FACTORY_READ, FACTORY_MAIN, kMainFactorySize, &m_factory.main};
        if (const int32_t r = CtrlFactoryData(&main)) {
            setPrevError(r);
            return 6203;
        }
        if (selector == 1) return 0;
    }
    tDEVIOFACTORYDATA calib = {FACTORY_READ, FACTORY_CALIB, kCalibSize, &m_calib};
    if (const int32_t r = CtrlFactoryData(&calib)) {
        setPrevError(r);
        return 6204;
    }
    return 0;
}

// ---- Command engine ----

int32_t cITervanSDK::Exchange(uint8_t code, const uint8_t* params, int length, ResPacket& answer)
{
    CmdPacket cmd(code, lxpkt::Single, 0);
    if (params && length > 0) cmd.SetParam(params, length);
    return ExecCommand(cmd, answer);
}

// The codes count up from sendFailed: with 6002, a failed send gives 6002, an incomplete answer
// 6003, and a report count other than one 6004. Otherwise the result is the instrument's
// translated return code.
int32_t cITervanSDK::SingleAnswer(CmdPacket& cmd, ResPacket& res, int32_t sendFailed)
{
    if (!cmd.Send(*this)) return sendFailed;
    // A single-report command needs one report; a second one is read only to tell an over-long answer.
    cDataStream<ResPacket> stream;
    if (!Streaming(stream, *this, 2)) return sendFailed + 1;
    if (stream.Count() != 1) return sendFailed + 2;
    res = stream[0];
    int32_t translated;
    LookupRetCode(res.GetRetCode(), &translated);
    return translated;
}

int32_t cITervanSDK::ExecCommand(CmdPacket& cmd, ResPacket& res)
{
    // This test also covers m_dicom, which is not checked again: Open sets m_opened only with a
    // non-null m_dicom.
    if (!m_opened) return 6001;
    m_dicom->FlashCmdBuffer(m_interface);
    return SingleAnswer(cmd, res, 6002);
}

int32_t cITervanSDK::ExecCommand(CmdPacket& cmd, unsigned char* block, int size)
{
    if (!m_opened) return 1501;
    m_dicom->FlashCmdBuffer(m_interface);
    if (!cmd.Send(*this)) return 1502;
    if (size < 0) size = 0;
    cDataStream<ResPacket> stream;
    if (!StreamingUpTo(stream, *this, ReportsFor(size))) return 1503;
    // A size of zero or less still sends the command and reads its answer, but neither needs block
    // nor looks at the return codes.
    if (size == 0) return 0;
    if (!block) return 1504;
    int copied = 0;
    for (int i = 0; i < stream.Count() && copied < size; ++i) {
        int32_t translated;
        // A return code that LookupRetCode does not accept fails just like a non-zero translation.
        // Data copied from earlier reports stays in block.
        if (!LookupRetCode(stream[i].GetRetCode(), &translated) || translated != 0) {
            setPrevError(translated);
            return 1505;
        }
        // The last report may be used in part: if kParamSize is 60, a size of 100 takes 60 bytes
        // and then 40.
        const int n = std::min(kParamSize, size - copied);
        std::memcpy(block + copied, stream[i].PointerParam(), static_cast<size_t>(n));
        copied += n;
    }
    return copied == size ? 0 : 1504;
}

// Collects an answer whose length is not known beforehand, up to kMaxStreamReports. On 7004 the
// reports remain in the caller's stream, so a filled stream does not mean success.
int32_t cITervanSDK::ExecCommand(CmdPacket& cmd, cDataStream<ResPacket>& stream)
{
    if (!m_opened) return 7001;
    m_dicom->FlashCmdBuffer(m_interface);
    if (!cmd.Send(*this)) return 7002;
    if (!Streaming(stream, *this, kMaxStreamReports)) return 7003;
    for (int i = 0; i < stream.Count(); ++i) {
        int32_t translated;
        if (!LookupRetCode(stream[i].GetRetCode(), &translated) || translated != 0) {
            setPrevError(translated);
            return 7004;
        }
    }
    return 0;
}

// Differs from the single-answer ExecCommand in flushing the data buffer too and in its own code
// range, 10301 to 10304.
int32_t cITervanSDK::ExecCommand_Calib(CmdPacket& cmd, ResPacket& res)
{
    if (!m_opened) return 10301;
    m_dicom->FlashDataBuffer(m_interface);
    m_dicom->FlashCmdBuffer(m_interface);
    return SingleAnswer(cmd, res, 10302);
}

int32_t cITervanSDK::Read(void* destination, int length, uint32_t* transferred, uint32_t timeoutMs)
{
    if (!destination) return 7101;
    if (length != kReportSize) return 7102;
    uint8_t report[kReportSize];
    uint32_t count = 0;
    // The local count stands in when the caller does not want the transferred length, so ReadData
    // gets a valid pointer either way.
    if (m_dicom->ReadData(m_interface, report, transferred ? transferred : &count, timeoutMs) != DICOMW_SUCCESS)
        return 7103;
    auto* out = static_cast<uint8_t*>(destination);
    out[0] = report[0];
    out[1] = report[1];
    // The number in bytes 2 and 3 arrives high byte first: 01 02 becomes 258. It is converted for
    // every kind of report.
    const uint16_t order = ReadBE16(&report[2]);
    std::memcpy(out + 2, &order, 2);
    const uint8_t kind = report[0];
    // Byte 0 decides how the 60 bytes after the header are converted: kinds 0 and 1 as thirty
    // 16-bit values, kind 2 as fifteen 32-bit values. Other kinds are copied unchanged. memcpy is
    // used because destination need not be aligned.
    if (kind <= 1) {
        for (int i = 0; i < 30; ++i) {
            const uint16_t v = ReadBE16(&report[4 + 2 * i]);
            std::memcpy(out + 4 + 2 * i, &v, 2);
        }
    } else if (kind == 2) {
        for (int i = 0; i < 15; ++i) {
            const uint32_t v = ReadBE32(&report[4 + 4 * i]);
            std::memcpy(out + 4 + 4 * i, &v, 4);
        }
    } else {
        std::memcpy(out + 4, &report[4], kParamSize);
    }
    return 0;
}
