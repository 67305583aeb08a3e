// Default tolerances of the instrument diagnosis, with the optional file
// "toleranceDefaultSetting.txt" beside the program.
#pragma once

#include "DiagnoseRecords.h"

#include <QString>

// What became of the default-tolerance file.
enum ToleranceFileStatus
{
    ToleranceFileRead = 0,    // the tolerances came from the file
    ToleranceFileMissing = 1, // no file: the tolerances kept their values
    ToleranceFileDamaged = 2  // a line or field missing, a field not a number
                              // above 0, or too large: the tolerances are the
                              // shipped defaults
};

// Largest default-tolerance file read.
constexpr qint64 TOLERANCE_FILE_MAX_BYTES = 16 * 1024;

// Path of the default-tolerance file beside the program.
QString GetDefaultToleranceFilePath();

// Fills the five items: enabled, formula and the 14 tiles, and the tolerances
// from the default-tolerance file when it can be read whole.  Line 1 is a
// header; lines 2 to 6 give the items in formula order, each a label and the
// 14 tiles' tolerances separated by TABs (later lines and fields are not
// read).  When the file is missing every tolerance keeps the value the
// caller's array held; when it is damaged the tolerances become the shipped
// defaults, so that a broken file never leaves tolerances of 0.
ToleranceFileStatus GetDefaultToleranceValue(tToleranceSetting* items);
// The same, reading the tolerances from the file at path.
ToleranceFileStatus GetDefaultToleranceValue(tToleranceSetting* items, const QString& path);
// Fills the five items as GetDefaultToleranceValue does, with the default
// tolerances the program ships (those of the file installed beside it).
void SetShippedToleranceValue(tToleranceSetting* items);
// The tolerances of a default-tolerance file's bytes into tolerances[item][tile];
// false when the bytes are damaged (nothing written then).
bool ParseDefaultToleranceFile(const QByteArray& bytes,
                               float tolerances[DIAGNOSE_FORMULA_COUNT][DIAGNOSE_TILE_COUNT]);
