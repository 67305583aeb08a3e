/*
 * Reads and writes the basic pieces of store files and limits what a reader allocates for them. A
 * reader prepares the stream, takes the two header bytes, and can cut a stored count twice: by the
 * bytes left in the file, then by the memory budget. A writer passes a callback to WriteStoreFile,
 * which prepares the stream itself and commits only if the stream is still good afterwards.
 */
#include "StoreFile.h"

#include "DurableSave.h"

#include <QSaveFile>

#include <algorithm>

void PrepareStoreStream(QDataStream& stream)
{
    stream.setVersion(STORE_STREAM_VERSION);
}

unsigned ReadStoreHeader(QDataStream& stream, qint8* minor)
{
    qint8 major = 0;
    qint8 minorByte = 0;
    stream >> major >> minorByte; // both stay 0 when the file is too short
    if (minor)
        *minor = minorByte;
    // Going through quint8 keeps a byte of 0xFF at 255; converting the signed byte directly would
    // give 4294967295.
    return static_cast<quint8>(major);
}

void WriteStoreHeader(QDataStream& stream, const tFileVersion& version)
{
    stream << version.Major << version.Minor;
}

qint64 StoreBytesLeft(const QDataStream& stream)
{
    QIODevice* device = stream.device();
    if (!device || device->isSequential())
        return -1;
    // A position past the end counts as 0 bytes left, so a negative result keeps its one meaning
    // of an unknown size.
    return std::max<qint64>(0, device->size() - device->pos());
}

quint32 BoundStoreCount(const QDataStream& stream, quint32 count, int minBytes)
{
    if (stream.status() != QDataStream::Ok)
        return 0;
    const qint64 left = StoreBytesLeft(stream);
    return left < 0 ? count : BoundStoreCount(left, count, minBytes);
}

quint32 BoundStoreCount(qint64 bytesLeft, quint32 count, qint64 minBytes)
{
    if (minBytes <= 0)
        return count;
    // With 100 bytes left and items of at least 8 bytes, a count of 1000 becomes 12. The result
    // never exceeds count, so the cast loses nothing.
    return static_cast<quint32>(std::min<qint64>(count, std::max<qint64>(0, bytesLeft) / minBytes));
}

// The floor decides up to a file size of 2 MiB, where 8 times the size reaches the same 16 MiB.
StoreMemoryBudget::StoreMemoryBudget(qint64 fileBytes)
    : m_left(std::max(STORE_MEMORY_FLOOR, std::max<qint64>(0, fileBytes) * STORE_MEMORY_FACTOR))
{
}

StoreMemoryBudget::StoreMemoryBudget(const QDataStream& stream)
    : StoreMemoryBudget(stream.device() && !stream.device()->isSequential() ? stream.device()->size() : 0)
{
}

quint32 StoreMemoryBudget::Take(quint32 count, qint64 recordBytes)
{
    if (recordBytes <= 0)
        return count;
    const quint32 fits = static_cast<quint32>(std::min<qint64>(count, m_left / recordBytes));
    // Successive calls share one budget: with 16 MiB left, 20 records of 1 MiB yield 16, and the
    // next such call yields 0.
    m_left -= qint64(fits) * recordBytes;
    return fits;
}

quint32 ReadStoreFloatList(QDataStream& stream, float* dst, int capacity, int* kept)
{
    quint32 count = 0;
    stream >> count;
    int stored = 0;
    for (quint32 i = 0; i < count && stream.status() == QDataStream::Ok; ++i) {
        double value = 0.0;
        stream >> value;
        if (stream.status() != QDataStream::Ok)
            break;
        if (static_cast<qint64>(i) < capacity) {
            dst[i] = static_cast<float>(value);
            stored = static_cast<int>(i) + 1;
        }
    }
    if (kept)
        *kept = stored;
    return count;
}

void WriteStoreFloatList(QDataStream& stream, const float* src, int count)
{
    stream << static_cast<quint32>(count);
    for (int i = 0; i < count; ++i)
        stream << static_cast<double>(src[i]);
}

void SkipStoreItems(QDataStream& stream, quint32 count, const std::function<void(QDataStream&)>& readOne)
{
    for (quint32 i = 0; i < count && stream.status() == QDataStream::Ok && !stream.atEnd(); ++i)
        readOne(stream);
}

FuncRetCode WriteStoreFile(const QString& path, const std::function<void(QDataStream&)>& write,
                           FuncRetCode failCode)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return failCode;
    QDataStream stream(&file);
    PrepareStoreStream(stream);
    write(stream);
    if (stream.status() != QDataStream::Ok) {
        file.cancelWriting();
        return failCode;
    }
    return CommitDurably(file) ? 0 : failCode;
}
