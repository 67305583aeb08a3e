// cITervanSDK: targets, user calibrations and ranks stored in the instrument (commands 20, 21, 22),
// the current target and user calibration, and the copy of the ranks.
#include "LxCommands.h"
#include "LxRecordPackets.h"
#include "cITervanSDK.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

namespace {

// First parameter byte of every record request; the packet converters receive the write value too.
constexpr uint8_t kSubRead = 0, kSubWrite = 1, kSubDelete = 2, kSubInfo = 3;
// Moves the codes of the rank class into a range of their own, so its code 3 is recorded as 20003.
constexpr int32_t kRankOffset = 20000;

} // namespace

// ---- The record commands ----

void cITervanSDK::RecordParams(uint8_t code, uint8_t sub, int number, uint8_t p[4])
{
    // Ranks carry their number in byte 1, the other records as a big-endian word in bytes 2 and 3.
    // Number 5 thus gives {sub, 5, 0, 0} for a rank and {sub, 0, 0, 5} for a target.
    std::memset(p, 0, 4);
    p[0] = sub;
    if (code == lxcmd::Rank) p[1] = static_cast<uint8_t>(number);
    else WriteBE16(&p[2], static_cast<uint32_t>(number));
}

// Asks whether a slot is occupied without transferring its content; the answer is in the fifth
// parameter byte. Errors are only returned, and recording them is left to the callers.
int32_t cITervanSDK::cmdRecordInfo(uint8_t code, int number, uint8_t* presence)
{
    uint8_t p[4];
    RecordParams(code, kSubInfo, number, p);
    ResPacket answer;
    if (const int32_t r = Exchange(code, p, 4, answer)) return r;
    *presence = answer.PointerParam()[4];
    return 0;
}

int32_t cITervanSDK::cmdRecordRead(uint8_t code, int number, uint8_t* wire, int size)
{
    uint8_t p[4];
    RecordParams(code, kSubRead, number, p);
    CmdPacket cmd(code, lxpkt::Single, 0);
    cmd.SetParam(p, 4);
    return ExecCommand(cmd, wire, size);
}

// Sends a complete record and waits for one answer. The result counts up from writeBase: with
// 8401, a failed send or closed device gives 8401, a missing answer 8402 and a refusal 8403.
int32_t cITervanSDK::cmdRecordWrite(uint8_t code, const uint8_t* wire, int size, int32_t writeBase)
{
    if (!m_opened) return writeBase;
    m_dicom->FlashCmdBuffer(m_interface);
    if (!SendPacketStream(code, wire, size, *this)) return writeBase;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ResPacket answer;
    if (!answer.Recieve(*this)) return writeBase + 1;
    int32_t translated;
    // An answer code without a translation counts as a refusal, just like one that translates to
    // something other than 0.
    if (!LookupRetCode(answer.GetRetCode(), &translated) || translated != 0) {
        setPrevError(translated);
        return writeBase + 2;
    }
    return 0;
}

// Number 0 is what the public delete functions send when their caller passes -1.
int32_t cITervanSDK::cmdRecordDelete(uint8_t code, int number)
{
    uint8_t p[4];
    RecordParams(code, kSubDelete, number, p);
    ResPacket answer;
    return Exchange(code, p, 4, answer);
}

// Targets and user calibrations share their packet: one read (information, presence, block) and one
// write (date and name checks, stream) serve both.
int32_t cITervanSDK::ReadReference(uint8_t code, int number, tLX_TARGET_DATA* record, const ReadCodes& c)
{
    // Presence is asked first so that an empty slot gets its own code instead of looking like a
    // failed read.
    uint8_t presence = 0;
    if (const int32_t r = cmdRecordInfo(code, number, &presence)) {
        // The instrument's code is recorded first and the code of the command after it; the
        // callers of this function rely on the same order when they add theirs.
        setPrevError(r);
        setPrevError(c.infoCommand);
        return c.infoFailed;
    }
    if (presence == 0) return c.empty;
    uint8_t wire[kTargetPacketSize];
    if (const int32_t r = cmdRecordRead(code, number, wire, kTargetPacketSize)) {
        setPrevError(r);
        setPrevError(c.readCommand);
        return c.readFailed;
    }
    // The caller's record is written only here, so it is unchanged after any failure or for an
    // empty slot.
    convertToTargetData(wire, record);
    return 0;
}

// The date and the name are checked before anything is sent, so an invalid record cannot disturb
// what the slot holds.
int32_t cITervanSDK::WriteReference(uint8_t code, int number, const tLX_TARGET_DATA& record, const WriteCodes& c)
{
    if (const int32_t r = checkDate(&record.date)) {
        setPrevError(r);
        return c.dateInvalid;
    }
    if (const int32_t r = checkChar(record.name, kRecordNameMax)) {
        setPrevError(r);
        return c.nameInvalid;
    }
    uint8_t wire[kTargetPacketSize];
    convertToTargetPacket(record, kSubWrite, number, wire);
    // The detailed write code, counted from writeBase, goes into the previous error, while the
    // caller gets the one general code.
    if (const int32_t r = cmdRecordWrite(code, wire, kTargetPacketSize, c.writeBase)) {
        setPrevError(r);
        return c.writeFailed;
    }
    return 0;
}

// ---- Targets ----

int32_t cITervanSDK::SetTargetData(int number, const tLX_TARGET_DATA* target)
{
    if (!target) return 5401;
    if (!isRemoteON()) return 5404;
    if (number < 1 || number > kTargetSlots) return 5402;
    if (const int32_t r = WriteReference(lxcmd::Target, number, *target, {5405, 5406, 4501, 5407})) return r;
    // A 1 means the target was stored but a warning from an earlier operation is still pending.
    return m_warning != 0 ? 1 : 0;
}

int32_t cITervanSDK::GetTargetData(int number, tLX_TARGET_DATA* target)
{
    if (!target) return 5501;
    if (!isRemoteON()) return 5503;
    if (number < 1 || number > kTargetSlots) return 5502;
    return ReadReference(lxcmd::Target, number, target, {10201, 5505, 5506, 4601, 5504});
}

// Accepts -1 besides the slot numbers and sends it as 0; a caller's own 0 is refused, so it cannot
// reach the instrument by mistake.
int32_t cITervanSDK::DeleteTargetData(int number)
{
    if (!isRemoteON()) return 5603;
    if ((number < 1 || number > kTargetSlots) && number != -1) return 5601;
    if (const int32_t r = cmdRecordDelete(lxcmd::Target, number == -1 ? 0 : number)) {
        setPrevError(r);
        setPrevError(4801);
        return 5602;
    }
    return 0;
}

// Asks the instrument which target is current and then loads that record into m_target. A number
// outside the slots, such as 0, makes GetTargetData return 5502, which is recorded while this
// function returns 5102.
int32_t cITervanSDK::reloadCurrentTargetData()
{
    tLX_MEASSETTING setting = {};
    if (const int32_t r = CtrlMeasSetting(true, LX_MEASSET_TARGET_NUMBER, &setting)) {
        setPrevError(r);
        return 5101;
    }
    // The number is already updated when the record cannot be read; m_target then keeps its former
    // content.
    m_targetNumber = static_cast<int>(setting.targetNumber);
    if (const int32_t r = GetTargetData(m_targetNumber, &m_target)) {
        setPrevError(r);
        return 5102;
    }
    return 0;
}

// ---- User calibrations ----

int32_t cITervanSDK::SetUserCalibrationData(int channel, const tLX_USERCALIB_DATA* record)
{
    if (!record) return 2105;
    if (!isRemoteON()) return 2103;
    if (channel < 1 || channel > kUserCalChannels) return 2101;
    // Written as a negated range so that NaN, for which both comparisons are false, is refused
    // too. The bounds 0.001 and 1000 themselves are allowed and match the clamping in
    // CalcUserCalibrationData.
    for (const float f : record->value)
        if (!(f >= 0.001f && f <= 1000.0f)) return 2102;
    if (const int32_t r = WriteReference(lxcmd::UserCalibration, channel, *record, {2104, 2106, 6401, 2107}))
        return r;
    // Measurements use the copy in memory, so it must be renewed when the channel in use changes.
    // A return of 2108 means the record is already stored in the instrument and only this reload
    // failed.
    if (channel == m_userCalibChannel) {
        if (const int32_t r = reloadCurrentUserCalibData()) {
            setPrevError(r);
            return 2108;
        }
    }
    return 0;
}

// Channel 0 is refused because it has no stored record; reloadCurrentUserCalibData handles it
// without a read.
int32_t cITervanSDK::GetUserCalibrationData(int channel, tLX_USERCALIB_DATA* record)
{
    if (!record) return 2202;
    if (!isRemoteON()) return 2203;
    if (channel < 1 || channel > kUserCalChannels) return 2201;
    return ReadReference(lxcmd::UserCalibration, channel, record, {201, 2205, 2206, 6301, 2204});
}

int32_t cITervanSDK::DeleteUserCalibrationData(int channel)
{
    if (!isRemoteON()) return 2302;
    if ((channel < 1 || channel > kUserCalChannels) && channel != -1) return 2301;
    if (const int32_t r = cmdRecordDelete(lxcmd::UserCalibration, channel == -1 ? 0 : channel)) {
        setPrevError(r);
        setPrevError(5301);
        return 2303;
    }
    // Deleting the channel in use makes the copy in memory outdated. The reload asks the
    // instrument again which channel is current instead of assuming one.
    if (channel != -1 && channel == m_userCalibChannel) {
        if (const int32_t r = reloadCurrentUserCalibData()) {
            setPrevError(r);
            return 2304;
        }
    }
    return 0;
}

// Computes for each wavelength the factor that turns the measured value into the target value,
// limited to 0.001..1000. A target of 2 and a measured 4 give 0.5; a target of 5 and a measured
// 0.001 would give about 5000 and are cut to 1000.
int32_t cITervanSDK::CalcUserCalibrationData(tLX_SPCDATA* factors, const tLX_SPCDATA* target,
                                             const tLX_SPCDATA* measured)
{
    if (!factors) return 2402;
    if (!target) return 2403;
    if (!measured) return 2404;
    for (int i = 0; i < LX_SPECTRUM_VALUES; ++i) {
        // Used as it stands when the measured value is zero, negative or NaN, which avoids the
        // division.
        float f = 0.001f;
        if (measured->value[i] > 0.0f) {
            f = target->value[i] / measured->value[i];
            if (f < 0.001f) f = 0.001f;
            else if (f > 1000.0f) f = 1000.0f;
        }
        // A NaN in the target passes both limits above, as its comparisons are false, and is
        // caught here. The whole result is cleared so that the caller does not get a half-filled
        // set.
        if (std::isnan(f)) {
            std::memset(factors, 0, sizeof(*factors));
            return 2401;
        }
        factors->value[i] = f;
    }
    return 0;
}

// Brings m_userCalibChannel and m_userCalib in line with the instrument's setting. It must run
// again whenever the channel or its record changes, because GetMeasData multiplies by this copy.
int32_t cITervanSDK::reloadCurrentUserCalibData()
{
    tLX_MEASSETTING setting = {};
    if (const int32_t r = CtrlMeasSetting(true, LX_MEASSET_USERCAL_CHANNEL, &setting)) {
        setPrevError(r);
        return 5201;
    }
    m_userCalibChannel = static_cast<int>(setting.userCalibrationChannel);
    // Channel 0 means no user calibration. The factors become 1, so multiplying by them would
    // leave a spectrum unchanged.
    if (m_userCalibChannel == 0) {
        std::memset(&m_userCalib, 0, sizeof(m_userCalib));
        for (float& f : m_userCalib.value) f = 1.0f;
        return 0;
    }
    if (const int32_t r = GetUserCalibrationData(m_userCalibChannel, &m_userCalib)) {
        setPrevError(r);
        return 5202;
    }
    return 0;
}

// ---- Ranks ----

int32_t cITervanSDK::SetRankData(int slot, const tLX_RANK_DATA* rank)
{
    if (!rank) return 6601;
    if (!isRemoteON()) return 6602;
    if (slot < 1 || slot > cRank::kSlots) return 6603;
    // Completing the corners below changes the record, so this is done on a copy and the caller's
    // definition stays as given.
    tLX_RANK_DATA copy = *rank;
    // A corner count outside 3..10 is refused before any corner is converted or read.
    if (copy.pointCount < static_cast<uint32_t>(cRank::kMinCorners) ||
        copy.pointCount > static_cast<uint32_t>(cRank::kMaxCorners)) {
        setPrevError(kRankOffset + RANK_BAD_CORNERS);
        return 6605;
    }
    // Corners of kind 1 are completed for the observer currently set, so the result depends on
    // that setting at the time of the call.
    if (copy.pointKind == 1 && !cRank::ComplementRankData(m_properties.Obserber(), &copy)) return 6606;
    // What the slot held before, to restore it when the instrument refuses the new definition.
    tLX_RANK_DATA previous;
    const bool hadPrevious = m_rank.GetRankData(&previous, slot - 1) == RANK_OK;
    // The copy in memory takes the definition first, and its checks decide whether anything is
    // sent. Slots count from 1 in the interface and the instrument, but from 0 in m_rank.
    if (const int32_t r = m_rank.SetRankData(&copy, slot - 1)) {
        setPrevError(kRankOffset + r);
        return 6605;
    }
    uint8_t wire[kRankPacketSize];
    convertToRankPacket(copy, kSubWrite, slot, wire);
    if (const int32_t r = cmdRecordWrite(lxcmd::Rank, wire, kRankPacketSize, 8401)) {
        // The instrument keeps what it had, and so does the copy.
        if (hadPrevious) m_rank.SetRankData(&previous, slot - 1);
        else m_rank.DeleteRankData(slot - 1);
        setPrevError(r);
        return 6604;
    }
    return 0;
}

// Answers from the copy in memory without asking the instrument, so it depends on
// readDeviceRankData and SetRankData having kept that copy current.
int32_t cITervanSDK::GetRankData(int slot, tLX_RANK_DATA* rank)
{
    if (!isRemoteON()) return 8202;
    if (!rank) return 8203;
    // A slot outside 1..kSlots is refused before slot - 1 is formed, which
    // would overflow for the lowest int.
    if (slot < 1 || slot > cRank::kSlots) {
        setPrevError(kRankOffset + RANK_GET_SLOT);
        return 8205;
    }
    const int32_t r = m_rank.GetRankData(rank, slot - 1);
    if (r == RANK_OK) return 0;
    setPrevError(kRankOffset + r);
    if (r == RANK_GET_SLOT) return 8205;
    if (r == RANK_EMPTY) return 8204;
    return 8201;
}

int32_t cITervanSDK::DeleteRankData(int slot)
{
    if (!isRemoteON()) return 6704;
    if ((slot < 1 || slot > cRank::kSlots) && slot != -1) return 6701;
    // The instrument comes first: if it refuses, the copy in memory is not touched and both still
    // agree.
    if (const int32_t r = cmdRecordDelete(lxcmd::Rank, slot == -1 ? 0 : slot)) {
        setPrevError(r);
        setPrevError(8701);
        return 6702;
    }
    if (const int32_t r = m_rank.DeleteRankData(slot - 1)) {
        setPrevError(kRankOffset + r);
        return 6703;
    }
    return 0;
}

// Rebuilds the copy in memory slot by slot. It stops at the first failure, so the slots before
// that one are already renewed and the later ones keep their old content.
int32_t cITervanSDK::readDeviceRankData()
{
    for (int slot = 1; slot <= cRank::kSlots; ++slot) {
        uint8_t presence = 0;
        if (const int32_t r = cmdRecordInfo(lxcmd::Rank, slot, &presence)) {
            setPrevError(r);
            setPrevError(8601);
            return 8304;
        }
        if (presence == 1) {
            uint8_t wire[kRankPacketSize];
            if (const int32_t r = cmdRecordRead(lxcmd::Rank, slot, wire, kRankPacketSize)) {
                setPrevError(r);
                setPrevError(8501);
                return 8302;
            }
            tLX_RANK_DATA rank;
            convertToRankData(wire, &rank);
            if (const int32_t r = m_rank.SetRankData(&rank, slot - 1)) {
                setPrevError(kRankOffset + r);
                return 8303;
            }
        } else if (presence == 0) {
            // An empty slot in the instrument must also be emptied in the copy, or a rank from an
            // earlier read would still be matched.
            if (const int32_t r = m_rank.DeleteRankData(slot - 1)) {
                setPrevError(kRankOffset + r);
                return 8301;
            }
        } else {
            // The exchange itself succeeded, so there is no instrument code to record for an
            // unknown presence value.
            setPrevError(0);
            return 8304;
        }
    }
    return 0;
}
