#pragma once

// Conventions shared by the store files: a QDataStream of version 15,
// big-endian, floats as 8-byte doubles, and two signed version bytes (major,
// minor) in front.  Readers choose the layout by the major byte alone.
//
// Files are written through a temporary file and an atomic rename, so a
// failed write never leaves a half-written store file behind; the content is
// on the disk before the rename and the folder after it (CommitDurably).  Readers never
// trust a count from the file beyond what the file can hold.

#include "DurableSave.h"
#include "ResultCodes.h"

#include <QDataStream>
#include <QString>

#include <functional>

// One entry of a store's table of the versions it writes.
struct tFileVersion
{
    QString Name;   // base name of the file (single-file stores)
    qint8 Major;
    qint8 Minor;
};

constexpr int STORE_STREAM_VERSION = QDataStream::Qt_5_2; // 15

// Sets the stream version; byte order and precision keep the defaults.
void PrepareStoreStream(QDataStream& stream);

// Reads the two version bytes; returns the major byte as 0..255.  A file too
// short to hold them reads as 0.0.
unsigned ReadStoreHeader(QDataStream& stream, qint8* minor = nullptr);
void WriteStoreHeader(QDataStream& stream, const tFileVersion& version);

// Bytes left between the stream position and the end of its device; -1 when
// the device cannot tell (a sequential device).
qint64 StoreBytesLeft(const QDataStream& stream);

// The count to allocate for `count` items of at least `minBytes` bytes each:
// never more than the rest of the file could hold.  Every store reader bounds
// its counts through these two (and its memory through StoreMemoryBudget).
quint32 BoundStoreCount(const QDataStream& stream, quint32 count, int minBytes);
quint32 BoundStoreCount(qint64 bytesLeft, quint32 count, qint64 minBytes);

// Memory a reader may hold for what it reads from one file: STORE_MEMORY_FACTOR
// times the file's size, and at least STORE_MEMORY_FLOOR so that small files
// of plausible content are never cut.  Records that take more room in memory
// than in the file (fixed arrays filled from short lists) cannot make a
// damaged file inflate beyond it.
constexpr qint64 STORE_MEMORY_FACTOR = 8;
constexpr qint64 STORE_MEMORY_FLOOR = qint64(16) << 20;

class StoreMemoryBudget
{
public:
    // The budget of a file of fileBytes bytes.
    explicit StoreMemoryBudget(qint64 fileBytes);
    // The budget of the file behind a stream (the floor for a sequential device).
    explicit StoreMemoryBudget(const QDataStream& stream);

    // How many of `count` records of `recordBytes` each still fit; the
    // records that fit are taken from the budget.
    quint32 Take(quint32 count, qint64 recordBytes);
    qint64 Left() const { return m_left; }

private:
    qint64 m_left = 0;
};

// Reads a list of floats (a 32-bit count, then 8-byte doubles) into `dst`,
// which has room for `capacity` values: the first `capacity` values are
// kept, the rest are read and dropped so the stream stays aligned.  Returns
// the count as stored in the file; `kept` receives how many were stored.
quint32 ReadStoreFloatList(QDataStream& stream, float* dst, int capacity, int* kept = nullptr);
void WriteStoreFloatList(QDataStream& stream, const float* src, int count);

// Reads `count` items with `readOne` while the stream is good; items beyond
// the end of the file are not attempted.  Used to skip surplus entries.
void SkipStoreItems(QDataStream& stream, quint32 count, const std::function<void(QDataStream&)>& readOne);

// Writes the whole file through `write` into a temporary file and renames it
// over `path`.  Returns 0, or `failCode` when the file cannot be opened,
// written, flushed to the disk or renamed (a full disk included); the old file is then untouched.
FuncRetCode WriteStoreFile(const QString& path, const std::function<void(QDataStream&)>& write,
                           FuncRetCode failCode);
