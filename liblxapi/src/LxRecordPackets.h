// The packets of the records the instrument stores - measurements (command 19), targets and user
// calibrations (20, 21), ranks (22) - their wire images and the conversions to the interface records;
// the date and name checks.
#pragma once

#include "lxAPI.h"

#include <cstdint>

constexpr int kMeasPacketSize = 1704;    // tFmtPacket_Meas
constexpr int kTargetPacketSize = 1708;  // tFmtPacket_TargetData, tFmtPacket_UserCalData
constexpr int kRankPacketSize = 208;     // tFmtPacket_RackData
constexpr int kStoredRecordsMax = 100;
constexpr int kTargetSlots = 20;
constexpr int kUserCalChannels = 10;
constexpr int kRecordNameMax = 12;

// Wire image (big-endian) of a stored measurement to the interface record and back.  The record's
// carried values are widened when read and their low bits taken when written.
void convertToListData(const uint8_t* wire, tLX_LISTDATA* record);
void convertToMeasPacket(const tLX_LISTDATA& record, uint8_t subCommand, int number, uint8_t* wire);

// Targets and user calibrations share one layout; the name is terminated after its 12 packet bytes.
void convertToTargetData(const uint8_t* wire, tLX_TARGET_DATA* record);
void convertToTargetPacket(const tLX_TARGET_DATA& record, uint8_t subCommand, int number, uint8_t* wire);

// Ranks: the name is terminated after its 40 packet bytes.
void convertToRankData(const uint8_t* wire, tLX_RANK_DATA* record);
void convertToRankPacket(const tLX_RANK_DATA& record, uint8_t subCommand, int slot, uint8_t* wire);

// 0 for a valid date of 2011..2100, else 6101 (missing) .. 6107 (second).
int32_t checkDate(const tLX_DEVDATETIME* date);
// 0 for a name of at most maxLength characters of the codes 32..125; 6501 too long, 6502 a character.
// The name is read up to its terminator or maxLength + 1 characters, whichever comes first.
int32_t checkChar(const char* name, int maxLength);

// The date block of the settings and date commands: bytes 4, 5 year (big-endian), 6 month .. 10 second.
void PutDateBlock(uint8_t* params, const tLX_DEVDATETIME& date);
void GetDateBlock(const uint8_t* params, tLX_DEVDATETIME* date);
