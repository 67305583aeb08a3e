// Store files opened for reading, whole or through a small window.
#include "StoreFileInput.h"

#include "StoreFile.h"

#include <cerrno>
#include <cstring>

#include <unistd.h>

WindowedFile::WindowedFile(QFile& file)
    : m_file(file)
    , m_size(file.size())
{
}

// Serves what it can from the window, then fetches the remainder. With a full window at offset 0,
// 8 bytes wanted at 4092 take 4 from it and 4 from a new window starting at 4096.
qint64 WindowedFile::readData(char* data, qint64 maxSize)
{
    const qint64 at = pos();
    qint64 done = 0;
    if (at >= m_start && at < m_start + m_window.size()) {
        done = qMin(maxSize, m_start + m_window.size() - at);
        std::memcpy(data, m_window.constData() + (at - m_start), size_t(done));
        if (done == maxSize)
            return done;
    }
    const qint64 from = at + done;
    const qint64 rest = maxSize - done;
    // A remainder of a window or more goes straight into the caller's buffer, and the old window
    // stays valid.
    if (rest >= WINDOW) {
        const qint64 got = ReadAt(from, data + done, rest);
        return got < 0 ? (done > 0 ? done : -1) : done + got;
    }
    m_window.resize(int(WINDOW));
    const qint64 got = ReadAt(from, m_window.data(), WINDOW);
    // A failed read empties the window, so its unfilled bytes can never match a later position.
    m_window.resize(int(qMax<qint64>(0, got)));
    m_start = from;
    if (got < 0)
        return done > 0 ? done : -1;
    const qint64 copied = qMin(rest, got);
    std::memcpy(data + done, m_window.constData(), size_t(copied));
    return done + copied;
}

qint64 WindowedFile::ReadAt(qint64 offset, char* data, qint64 length)
{
    // An offset at or past the size taken at construction gives length 0, hence end of file
    // without a system call.
    length = qMax<qint64>(0, qMin(length, m_size - offset));
    qint64 done = 0;
    while (done < length) {
        const ssize_t got = ::pread(m_file.handle(), data + done, size_t(length - done), off_t(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return done > 0 ? done : -1;
        // The file may have become shorter since its size was taken; without this exit the loop
        // would not end.
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

InFile::InFile(const QString& path, bool skimming)
    : m_file(path)
{
    m_open = m_file.open(skimming ? QIODevice::ReadOnly | QIODevice::Unbuffered : QIODevice::ReadOnly);
    if (!m_open)
        return;
    QIODevice* device = &m_file;
    if (skimming) {
        m_window.reset(new WindowedFile(m_file));
        // Unbuffered makes QIODevice pass on the small requests as they are, so they reach the
        // window. If this open fails, the stream reads the file directly.
        if (m_window->open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            device = m_window.get();
    }
    m_stream.setDevice(device);
    PrepareStoreStream(m_stream);
}
