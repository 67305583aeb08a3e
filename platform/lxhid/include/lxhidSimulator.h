/*
 * lxhidSimulator.h - the hooks of the simulated LX-610K behind liblxhid (MERVIK_LX610K=simulator).
 *
 * Tests drive the simulated instrument through these calls: which instruments are attached, what
 * they store, the lamp they look at, their firmware and factory signature, the log of every report,
 * and the faults they show.  Nothing here is part of the transport's own interface (lxhid.h).
 * The simulated instrument and its sensor model are described in platform/lxhid/README.md.
 */
#ifndef LXHIDSIMULATOR_H
#define LXHIDSIMULATOR_H

#include "lxhid.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Instruments ------------------------------------------------------------------------------- */

/* Back to the start: one instrument attached (serial "61000001"), nothing open, no faults, empty log,
   every counter at 0.  Interfaces handed out before become unknown. */
LXHID_API void LXSim_Reset(void);
/* Attaches one more instrument with this 8-digit serial number (also its USB serial string) and the
   default contents.  Returns its index, or -1 for a serial that is not 8 decimal digits. */
LXHID_API int LXSim_Plug(const char* serial);
/* Takes every instrument away. */
LXHID_API void LXSim_UnplugAll(void);
/* Number of attached instruments. */
LXHID_API int LXSim_Count(void);
/* The remote mode instrument index is in (0 off, 1 on), -1 for an unknown index. */
LXHID_API int LXSim_RemoteMode(int instrument);

/* ---- Contents (instrument index first; -1 for an unknown index or value) ------------------------ */

/* One stored measurement as the instrument keeps it. */
typedef struct tLXSIM_RECORD {
    float spectrum[421];      /* W m^-2 nm^-1, 360..780 nm at 1 nm */
    uint16_t year;
    uint8_t month, day, hour, minute, second;
    uint8_t observer;         /* 0 2 degree, 1 10 degree */
    uint8_t carriedC;
    uint16_t carriedA, carriedB;
} tLXSIM_RECORD;

/* Removes every stored measurement. */
LXHID_API int LXSim_ClearRecords(int instrument);
/* Appends one (at most 100 are kept). Returns the new count. */
LXHID_API int LXSim_AddRecord(int instrument, const tLXSIM_RECORD* record);
/* Copies stored measurement number (1..count). */
LXHID_API int LXSim_GetRecord(int instrument, int number, tLXSIM_RECORD* record);
LXHID_API int LXSim_RecordCount(int instrument);
/* The lamp the instrument looks at when it measures: 421 values in W m^-2 nm^-1 (copied); null
   restores the default smooth lamp. */
LXHID_API int LXSim_SetLamp(int instrument, const float* spectrum);
/* The default lamp: a smooth 421-value spectrum in W m^-2 nm^-1. */
LXHID_API void LXSim_DefaultLamp(float* spectrum);
/* The firmware version the instrument reports (default 1.12.5). */
LXHID_API int LXSim_SetFirmware(int instrument, unsigned major, unsigned minor, unsigned revision);
/* The four signature bytes of its device-ID data (default LX610K_FACTORY_SIGNATURE). */
LXHID_API int LXSim_SetSignature(int instrument, const char* signature4);
/* The model number of its device-ID data, four decimal digits kept as BCD (default 100, the LX-610K).
   Returns -1 for a number above 9999. */
LXHID_API int LXSim_SetModel(int instrument, unsigned model);

/* ---- The report log ------------------------------------------------------------------------------ */

typedef enum eLXSIM_PIPE {
    LXSIM_PIPE_CMD_OUT = 0,   /* host to instrument, command pipe */
    LXSIM_PIPE_CMD_IN = 1,    /* instrument to host, command pipe */
    LXSIM_PIPE_DATA_IN = 2    /* instrument to host, data pipe */
} eLXSIM_PIPE;

typedef struct tLXSIM_LOGENTRY {
    int instrument;
    int pipe;                 /* eLXSIM_PIPE */
    uint8_t report[DICOM_REPORT_SIZE];
} tLXSIM_LOGENTRY;

/* Reports moved since the last LXSim_Reset / LXSim_ClearLog, oldest first (the log keeps the last
   4096).  LXSim_LogEntry answers 0 and fills entry, or -1 beyond the log. */
LXHID_API int LXSim_LogCount(void);
LXHID_API int LXSim_LogEntry(int index, tLXSIM_LOGENTRY* entry);
LXHID_API void LXSim_ClearLog(void);
/* Requests (complete commands) the instruments have answered since the last reset or clear. */
LXHID_API int LXSim_ExchangeCount(void);

/* ---- Faults ------------------------------------------------------------------------------------ */

typedef enum eLXSIM_FAULT {
    /* Report k (1 = the next one, counted per pipe from the moment the fault is set) fails with the
       liblxhid result value (e.g. DICOM_ERR_TIMEOUT, DICOM_ERR_IO). */
    LXSIM_FAULT_WRITE_REPORT = 0,
    LXSIM_FAULT_READ_CMD_REPORT = 1,
    LXSIM_FAULT_READ_DATA_REPORT = 2,
    /* The answer of exchange k (1 = the next complete request) carries return code value in every
       report. */
    LXSIM_FAULT_RETURN_CODE = 3,
    /* The first answer report of exchange k carries packet type value (0, 5, 255, or 3). */
    LXSIM_FAULT_ANSWER_TYPE = 4,
    /* The answer of exchange k gets value reports more (the last one of them closes it). */
    LXSIM_FAULT_EXTRA_REPORTS = 5,
    /* The block answer of exchange k ends after value bytes. */
    LXSIM_FAULT_SHORT_BLOCK = 6,
    /* The answer of exchange k never ends: reports of type 2 for as long as they are read. */
    LXSIM_FAULT_ENDLESS = 7,
    /* Standing faults (k is ignored; value 0 clears, 1 sets): */
    LXSIM_FAULT_COUNT_20000 = 8,        /* measured raw counts read 20000.0 */
    LXSIM_FAULT_CALIB_LEADING = 9,      /* calibration readings lead with value (e.g. -20); 0 clears */
    LXSIM_FAULT_EXPOSE_NEVER_READY = 10,/* the exposure control never answers state 1 */
    LXSIM_FAULT_NO_MEASURE_TIME = 11,   /* a measurement ends at once without a measuring time */
    LXSIM_FAULT_STORED_COUNT = 12,      /* the count query answers value (e.g. above 100); -1 clears */
    /* Every answer report after the first of exchange k carries return code value. */
    LXSIM_FAULT_LATER_RETURN_CODE = 13,
    /* Parameter byte (value >> 8) of the first answer report of exchange k becomes value & 0xff. */
    LXSIM_FAULT_ANSWER_BYTE = 14,
    /* Standing: a measurement or zero calibration keeps reporting state 4 without a measuring time. */
    LXSIM_FAULT_TIME_NEVER = 15,
    /* Standing: measured raw count (value - 1) alone reads 20000.0; 0 clears. */
    LXSIM_FAULT_ONE_COUNT_20000 = 16
} eLXSIM_FAULT;

/* The answer to the next complete request on that pipe (LXSIM_PIPE_CMD_IN or LXSIM_PIPE_DATA_IN) is
   exactly these count reports of 64 bytes (copied), whatever was asked; the instrument's own answer on
   that pipe is dropped.  Returns 0, or -1 for another pipe or a missing buffer. */
LXHID_API int LXSim_ScriptAnswer(int pipe, const uint8_t* reports, int count);

/* Sets one fault for the instruments (all of them).  Returns 0, or -1 for an unknown kind. */
LXHID_API int LXSim_SetFault(int kind, int k, int value);
/* Clears every fault. */
LXHID_API void LXSim_ClearFaults(void);
/* The next `times` calls of the named liblxhid function (e.g. "DICOM_ReadCmd") answer `result` and do
   nothing else; times < 0: every call; result 0 clears.  Returns -1 for an unknown name. */
LXHID_API int LXSim_FailCall(const char* function, int result, int times);
/* Number of status queries (command 17 or 16, sub-command 1) a measurement or calibration stays
   running (default 2). */
LXHID_API void LXSim_SetMeasureSteps(int steps);

#ifdef __cplusplus
}
#endif

#endif /* LXHIDSIMULATOR_H */
