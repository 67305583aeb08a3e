#pragma once

// Opening store files for reading: the plain buffered stream, or a small
// moving window for the start-up scan's skim of a file's records.

#include <QByteArray>
#include <QDataStream>
#include <QFile>
#include <QIODevice>

#include <memory>

// A store file read through a small window, for a reader that takes a few
// values at several places of the file: each place costs one read of the
// file, a jump none.  (A read buffer of the usual size would be filled anew
// at every place, and mapping the file costs more than reading it.)
class WindowedFile : public QIODevice
{
public:
    explicit WindowedFile(QFile& file);

    bool isSequential() const override { return false; }
    qint64 size() const override { return m_size; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    // One system call, whatever the file's own position.
    qint64 ReadAt(qint64 offset, char* data, qint64 length);

    static constexpr qint64 WINDOW = 4096;
    QFile& m_file;
    qint64 m_size;
    QByteArray m_window;
    qint64 m_start = 0;
};

// Opens a store file for reading; a skimming reader reads it through a
// window.
class InFile
{
public:
    explicit InFile(const QString& path, bool skimming = false);

    bool IsOpen() const { return m_open; }
    QDataStream& Stream() { return m_stream; }

private:
    QFile m_file;
    std::unique_ptr<WindowedFile> m_window;
    QDataStream m_stream;
    bool m_open = false;
};
