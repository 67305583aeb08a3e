// Records of the factory-memory transfer and of the instrument's service commands, the byte-order
// conversions of the factory records and the BCD helpers.
#pragma once

#include "lxAPI.h"

#include <cstdint>

// ---- Factory and calibration data ----

// Record sizes of the factory-memory kinds.
constexpr int kDeviceIdSize = 56;
constexpr int kMainFactorySize = 33872;
constexpr int kKind2MaxSize = 33884;
constexpr int kCalibSize = 3092;
constexpr int kFactoryHeaderSize = 4;
// The static transfer buffer: header and the largest record.
constexpr int kFactoryBufferSize = kFactoryHeaderSize + kKind2MaxSize;

static_assert(sizeof(tDEVICEID) == kDeviceIdSize, "device ID");
static_assert(sizeof(tMAINFACTORYDATA) == kMainFactorySize, "main factory data");
static_assert(sizeof(tCALIBDATA) == kCalibSize, "calibration data");
static_assert(sizeof(tFACTORYDATA) == kDeviceIdSize + kMainFactorySize, "factory data");
static_assert(kFactoryBufferSize == 33888, "transfer buffer");

enum eFACTORY_KIND : uint32_t { FACTORY_DEVICEID = 0, FACTORY_MAIN = 1, FACTORY_KIND2 = 2, FACTORY_CALIB = 3 };
enum eFACTORY_OPERATION : uint32_t { FACTORY_READ = 0, FACTORY_WRITE = 1, FACTORY_READ2 = 2, FACTORY_CMD3 = 3, FACTORY_CMD4 = 4 };

// A factory-memory transfer request.
struct tDEVIOFACTORYDATA {
    uint32_t operation;  // 0..4
    uint32_t kind;       // 0..3
    int32_t size;        // bytes of the record
    void* record;
};

// The 4-byte header in front of the record on the wire.
struct tConfDataFactory {
    uint8_t operation;
    uint8_t kind;
    uint8_t reserved[2];
};

// Support data: a 64-bit value and 4000 16-bit values.
struct tDEVIOCRECORD {
    uint64_t value;
    uint16_t values[4000];
};
constexpr int kSupportBlockSize = 8012;

// Byte-order conversion of the factory records (their own inverse); false for a missing pointer.
bool SwapFacotryData(const tDEVICEID* source, tDEVICEID* destination);
bool SwapFacotryData(const tMAINFACTORYDATA* source, tMAINFACTORYDATA* destination);
bool SwapFacotryData(const tCALIBDATA* source, tCALIBDATA* destination);

// ---- Service commands ----

// Three version records; the first is the firmware version.
struct tVERSION {
    tLX_VERSION record[3];
};

struct tMEASFACTOR {
    uint32_t field[12];  // fields 1..12 of the measuring factor, in order
    uint32_t spare;      // cleared, never transferred
};

struct tEXPOSE {
    uint32_t state;  // 0 or 1
    uint32_t mode;   // 0..4
    uint32_t flag;   // 0 or 1
};

struct tRAWDATA {
    uint32_t selector;  // sent to the instrument
    uint32_t capacity;  // values the destination holds
    void* values;       // uint16_t for QueryRawData, uint32_t for QueryAvgRawData
};

struct tLED_STATUS {
    uint32_t state[3];  // each 0, 1 or 2
};

struct tPWRICPARM {
    uint32_t sw[3];  // 1 = set
};

struct tPWRSUPPLYPARM {
    uint32_t sw[4];
};

struct tBATTERY {
    uint32_t level;  // 0..3, 4 for an unrecognised answer
    uint32_t value;
};

enum tSTANDBY_TYPES : uint32_t { STANDBY_1 = 1, STANDBY_2 = 2 };
enum tLCDTEST_TYPES : uint32_t { LCDTEST_0 = 0, LCDTEST_1 = 1, LCDTEST_2 = 2, LCDTEST_3 = 3 };
enum eBEEP : uint32_t { BEEP_OFF = 0, BEEP_ON = 1 };
enum tLIST_TYPES : uint32_t { LIST_ITEM_0 = 0, LIST_ITEM_1 = 1 };
enum tDISP_TYPES : uint32_t { DISP_OFF = 0, DISP_ON = 1 };

// ---- Helpers ----

// The four BCD digits of the low 16 bits as a number, and back (0..9999).
int bcdtoi(uint32_t value);
uint32_t itobcd(int value);
// One version record from one 32-bit word of four BCD bytes (first byte first).
void convert_bcd_version(tLX_VERSION* record, uint32_t word);

uint16_t ReadBE16(const uint8_t* p);
uint32_t ReadBE32(const uint8_t* p);
void WriteBE16(uint8_t* p, uint32_t v);
void WriteBE32(uint8_t* p, uint32_t v);
