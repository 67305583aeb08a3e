#pragma once

// The number text of the diagnosis tables and files.

#include <QString>

// A value in fixed notation with the given decimals; a value that rounds to
// zero from below is written without its sign ("0.00", never "-0.00").
QString DiagnosisNumberText(float value, int decimals);
