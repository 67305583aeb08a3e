#pragma once

// User-illuminant exchange files: the tagged text ".uid2" (format 0) and the
// bare list of 97 values ".uid" (format 1).  Both carry one spectrum from 300
// to 780 nm in 5 nm steps.

#include "ResultCodes.h"
#include "SettingRecords.h"

#include <QString>

namespace IlluminantFile {

enum Format : unsigned {
    FormatTagged = 0, // ".uid2"
    FormatValues = 1  // ".uid"
};

enum : FuncRetCode {
    ErrorOpen = 70001,       // the file cannot be opened
    ErrorWrite = 70002,      // writing or replacing the file failed; nothing is left behind
    ErrorFormat = 70009,     // writing: a format other than 0 and 1
    ErrorStructure = 70010,  // reading: unknown format, missing parts, wrong range or count, oversized file
    ErrorValue = 70011,      // reading: a line that is no usable number, binary or overlong text
    ErrorRecord = 70012      // writing: the record is not a 300 / 5 / 780 nm spectrum of finite values
};

// The largest file the reader looks at; a written file is under 2 KiB.
constexpr qint64 MaxFileBytes = 64 * 1024;
// The longest line the reader accepts.
constexpr int MaxLineLength = 256;

// Why a file was refused, for the message that says so.
struct Fault
{
    enum Kind {
        None,   // read, or refused for a cause of no detail below
        Count,  // the file holds `count` values, not the 97 of a spectrum
        Value   // line `line` of the file holds `text`, which is no finite number
    };
    Kind kind = None;
    int count = 0;
    int line = 0;   // counted from 1
    QString text;   // the line as found, without its line end
};

// The instrument names of format 0: 1 VR-6, 2 VR-3, 3 LX-610K, else "Unknown".
QString DeviceText(int device);
// The device of an instrument name, 0 for any text that is not one of the three.
int DeviceOfText(const QString& text);

// Writes data to path (atomically: a failed write leaves no file and keeps an
// older one).  0, ErrorOpen, ErrorWrite, ErrorFormat or ErrorRecord.
FuncRetCode Output(const QString& path, unsigned format, const tIlluminantData& data);

// Reads path into data: the date, device, wavelengths and values (never the
// name).  data changes only when the whole file was read; 0, ErrorOpen,
// ErrorStructure or ErrorValue.  A file is read whole: one of other than 97
// values is refused (ErrorStructure, a Count fault), and so is a value line
// that is no finite number (ErrorValue, a Value fault naming the line).
FuncRetCode Input(tIlluminantData& data, const QString& path, unsigned format, Fault* fault = nullptr);

// The same reading on bytes already in memory; modified is the date a
// format 1 record takes ("yyyyMMddhhmmss").
FuncRetCode Parse(tIlluminantData& data, const QByteArray& bytes, unsigned format, const QString& modified,
                  Fault* fault = nullptr);

// A value as written: fixed notation with at least four decimals, and as
// many more as it takes to read back as the same float.
QString ValueText(float value);

} // namespace IlluminantFile
