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

FuncRetCode CExportFile::Open(const QString& path)
{
    m_buffer.clear();
    m_failed = false;
    m_file.setFileName(path);
    t_lastError.clear();
    if (path.isEmpty() || !m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        t_lastError = m_file.errorString();
        return CIODataFile::ErrorFileOpen;
    }
    m_buffer.reserve(FLUSH_BYTES + (FLUSH_BYTES >> 2));
    return 0;
}

void CExportFile::WriteOut()
{
    if (!m_failed && !m_buffer.empty()) {
        const qint64 size = qint64(m_buffer.size());
        m_failed = m_file.write(m_buffer.data(), size) != size;
    }
    m_buffer.clear();
}

FuncRetCode CExportFile::Commit()
{
    if (!m_file.isOpen()) {
        return CIODataFile::ErrorFileOpen;
    }
    WriteOut();
    if (m_failed) {
        t_lastError = m_file.errorString();
        m_file.cancelWriting();
        m_file.commit();
        return CIODataFile::ErrorFileContent;
    }
    if (!m_file.commit()) {
        t_lastError = m_file.errorString();
        return CIODataFile::ErrorFileContent;
    }
    return 0;
}

void CExportFile::Cancel()
{
    m_buffer.clear();
    if (m_file.isOpen()) {
        m_file.cancelWriting();
        m_file.commit();
    }
}
