// The atomic exchange-file writer.
#include "ExportFile.h"

#include "CIODataFile.h"

namespace {

// Read by the caller of the export on the same thread, after it returned.
thread_local QString t_lastError;

} // namespace

QString CExportFile::LastError()
{
    return t_lastError;
}

void CExportFile::SetLastError(const QString& cause)
{
    t_lastError = cause;
}

FuncRetCode CExportFile::Open(const QString& path)
{
    m_buffer.clear();
    m_failed = false;
    t_lastError.clear();
    if (!m_file.Open(path)) {
        t_lastError = m_file.ErrorString();
        return CIODataFile::ErrorFileOpen;
    }
    m_buffer.reserve(FLUSH_BYTES + (FLUSH_BYTES >> 2));
    return 0;
}

void CExportFile::WriteOut()
{
    if (!m_failed && !m_buffer.empty()) {
        m_failed = !m_file.Write(m_buffer.data(), qint64(m_buffer.size()));
    }
    m_buffer.clear();
}

FuncRetCode CExportFile::Commit()
{
    if (!m_file.IsOpen()) {
        return CIODataFile::ErrorFileOpen;
    }
    WriteOut();
    // Every write, the flush and the close decide before the file takes
    // its name; on failure the temporary goes and the old file stays.
    if (m_failed || !m_file.Commit()) {
        t_lastError = m_file.ErrorString();
        m_file.Cancel();
        return CIODataFile::ErrorFileContent;
    }
    return 0;
}

void CExportFile::Cancel()
{
    m_buffer.clear();
    m_file.Cancel();
}
