// Default tolerances of the instrument diagnosis, with the optional file
// "toleranceDefaultSetting.txt" beside the program.
#pragma once

#include "DiagnoseRecords.h"

#include <QString>

// Path of the default-tolerance file beside the program.
QString GetDefaultToleranceFilePath();

// Fills the five items: enabled, formula and the 14 tiles, and the tolerances
// from the default-tolerance file when it can be read.  Tolerances the file
// does not give keep the values the caller's array held.
void GetDefaultToleranceValue(tToleranceSetting* items);
// The same, reading the tolerances from the file at path.
void GetDefaultToleranceValue(tToleranceSetting* items, const QString& path);
