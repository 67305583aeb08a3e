#pragma once

// Result of every fallible operation: 0 is the one success value.  Each class
// draws its failure codes from a block of ten thousand of its own (10000s
// model, 20000s VR-8 controller, 30000s handheld controller, 40000s LX-610K
// controller, 50000s data buffer, 60000s settings file, 70000s file formats,
// 80000s document store, 90000s illuminant store, 100000s TIFF output; small
// codes in dialogs).  Codes never reach the user; messages do, by ErrorCode.

#include <cstdint>

using FuncRetCode = std::int32_t;

// Number of a row of the general message table, 0 (no message) to 61.
using ErrorCode = int;

constexpr FuncRetCode FUNC_SUCCESS = 0;

inline bool FuncSucceeded(FuncRetCode code)
{
    return code == 0;
}

inline bool FuncFailed(FuncRetCode code)
{
    return code != 0;
}
