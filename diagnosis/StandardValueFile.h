#pragma once

// The standard-value file ("standardValue.txt"): the standard values of the
// 14 reference tiles with their origin, 30 TAB-separated lines.

#include "DiagnoseRecords.h"

#include <QByteArray>
#include <QDateTime>

struct tIlluminantDataList;

// Largest standard-value file read (a written one holds about 15 KiB).
constexpr qint64 STANDARD_VALUE_FILE_MAX_BYTES = 64 * 1024;
constexpr int STANDARD_VALUE_FILE_LINES = 30;
constexpr int STANDARD_VALUE_FIELDS = 40;

// The whole file: the 14 records, the set's device and serial number, and the
// time of the export for CREATED.
QByteArray ComposeStandardValueFile(const tInstrumentStandardData* records, const tInstrumentStandardInfo& info,
                                    const QDateTime& created, const tIlluminantDataList& illuminants);

// Reads a file's bytes.  Only a whole file (its 30 lines, every keyword, and
// 14 data lines of 40 fields that name each tile once, followed by numbers)
// is accepted: then each record gets the values of the line naming its tile,
// the information is replaced and the result is true.  Otherwise
// nothing is changed; line, when given, is the first line (1-based) found
// wrong, or 0 when the bytes are not UTF-8 text.
bool ParseStandardValueFile(const QByteArray& bytes, tInstrumentStandardData* records,
                            tInstrumentStandardInfo& info, int* line = nullptr);
