// The atomic exchange-file writer.
#include "ExportFile.h"

#include "CIODataFile.h"

FuncRetCode CExportFile::Open(const QString& path)
{
    m_buffer.clear();
    m_failed = false;
    m_file.setFileName(path);
    if (path.isEmpty() || !m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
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
        m_file.cancelWriting();
        m_file.commit();
        return CIODataFile::ErrorFileContent;
    }
    return m_file.commit() ? 0 : CIODataFile::ErrorFileContent;
}

void CExportFile::Cancel()
{
    m_buffer.clear();
    if (m_file.isOpen()) {
        m_file.cancelWriting();
        m_file.commit();
    }
}
