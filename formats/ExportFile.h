#pragma once
// An exchange file written atomically: bytes gather in one buffer that is
// handed to a CDurableFile in large pieces; the file takes its name only when
// whole, and the old file survives every failure.

#include <QString>

#include "DurableSave.h"

#include <string>

#include "ResultCodes.h"

class CExportFile
{
public:
    CExportFile() = default;
    CExportFile(const CExportFile&) = delete;
    CExportFile& operator=(const CExportFile&) = delete;

    // 0, or 70001 when the file cannot be opened for writing.
    FuncRetCode Open(const QString& path);
    // The buffer to append to; call Flush now and then to hand it on.
    std::string& Buffer() { return m_buffer; }
    // Passes the buffer on once it holds a large piece.
    void Flush()
    {
        if (m_buffer.size() >= FLUSH_BYTES) {
            WriteOut();
        }
    }
    // Writes what is left and replaces the target: 0, or 70002 when any
    // write or the replacement failed (the old file is then untouched).
    FuncRetCode Commit();
    // Drops everything written; the old file stays as it was.
    void Cancel();
    // The system's reason of the last failed Open or Commit on this thread
    // ("No space left on device"); empty after one that succeeded.
    static QString LastError();
    // Sets the reason LastError gives, for a writer of this thread that
    // failed before or without a CExportFile.
    static void SetLastError(const QString& cause);

private:
    static constexpr std::size_t FLUSH_BYTES = 1 << 20;
    void WriteOut();

    CDurableFile m_file;
    std::string m_buffer;
    bool m_failed = false;
};
