/*
 * Provides a chained byte writer and the helpers that prepare, fill, read and empty the
 * application data folder of a test run. StoreBytes appends to a single array, and its append
 * methods return the object, so a layout can be written as one expression that ends in data().
 * InitStoreTestApplication() has to run before the folder helpers, because Qt derives the folder
 * from the names it sets.
 */
#pragma once

// Builds store files byte by byte, independently of QDataStream, so that the
// fixtures check the writers and readers against the file layout itself.

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QString>

#include <cstring>

class StoreBytes
{
public:
    StoreBytes& i8(qint8 v) { m_bytes.append(static_cast<char>(v)); return *this; }
    StoreBytes& boolean(bool v) { return i8(v ? 1 : 0); }
    StoreBytes& u32(quint32 v)
    {
        // Highest byte first: 0x7ffffff0 is appended as 7f ff ff f0.
        for (int shift = 24; shift >= 0; shift -= 8)
            m_bytes.append(static_cast<char>((v >> shift) & 0xff));
        return *this;
    }
    StoreBytes& i32(qint32 v) { return u32(static_cast<quint32>(v)); }
    StoreBytes& f64(double v)
    {
        // Copying the bits into an integer lets the shifts below fix the byte order, whatever
        // order the machine uses.
        quint64 bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        for (int shift = 56; shift >= 0; shift -= 8)
            m_bytes.append(static_cast<char>((bits >> shift) & 0xff));
        return *this;
    }
    // A QString: byte length, then UTF-16 big-endian; null gives 0xFFFFFFFF.
    StoreBytes& str(const QString& s)
    {
        if (s.isNull())
            return u32(0xffffffffu);
        // The length counts bytes, not characters: "Cyan" is written as 8 followed by eight bytes.
        u32(static_cast<quint32>(s.size() * 2));
        for (QChar c : s) {
            m_bytes.append(static_cast<char>(c.unicode() >> 8));
            m_bytes.append(static_cast<char>(c.unicode() & 0xff));
        }
        return *this;
    }
    StoreBytes& bytes(const QByteArray& b)
    {
        // Null and empty are different in the file: null has only the 0xFFFFFFFF mark, empty has
        // length 0.
        if (b.isNull())
            return u32(0xffffffffu);
        u32(static_cast<quint32>(b.size()));
        m_bytes.append(b);
        return *this;
    }
    // A 32-bit count, then eight bytes for each value.
    StoreBytes& floats(std::initializer_list<double> values)
    {
        u32(static_cast<quint32>(values.size()));
        for (double v : values)
            f64(v);
        return *this;
    }
    StoreBytes& floatsN(int n, double v)
    {
        u32(static_cast<quint32>(n));
        for (int i = 0; i < n; ++i)
            f64(v);
        return *this;
    }
    StoreBytes& raw(const QByteArray& b) { m_bytes.append(b); return *this; }

    const QByteArray& data() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

inline void InitStoreTestApplication()
{
    QCoreApplication::setOrganizationName(QStringLiteral("QELVARIN"));
    QCoreApplication::setApplicationName(QStringLiteral("Mervik"));
}

inline QString StoreTestHome()
{
    const QString home = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(home);
    return home;
}

// Replaces what the file held. A short write counts as a failure, not only a failed open.
inline bool WriteStoreTestFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A file that cannot be opened gives a null array, which compares equal to an empty one.
inline QByteArray ReadStoreTestFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Removes every file of the test home folder between test functions.
inline void ClearStoreTestHome()
{
    // The folder itself goes too, so it is made again at the end for tests that write a file
    // straight away.
    QDir home(StoreTestHome());
    home.removeRecursively();
    QDir().mkpath(home.path());
}
