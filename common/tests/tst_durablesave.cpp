// Durable folders and copies: which folders are flushed when folders are made
// and files copied, a failing flush reported as a failure, and the copy kept
// of a damaged store file; files written whole or not at all, on a disk that
// really fills up.
#include "DurableSave.h"

#include "FsyncRecorder.h"
#include "SmallFileSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestDurableSave : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_root = QFileInfo(m_dir.path()).canonicalFilePath();
        QDir(m_root).removeRecursively();
        QVERIFY(QDir().mkpath(m_root));
        FsyncRecorder::Reset();
    }

    void cleanup() { FsyncRecorder::Reset(); }

    // Every folder made has its entry flushed in the folder above it, the
    // uppermost first; a folder that exists is taken as it is.
    void createFolderFlushesTheFoldersAbove_data()
    {
        QTest::addColumn<QString>("existing");
        QTest::addColumn<QString>("wanted");
        QTest::addColumn<QStringList>("flushed");
        QTest::newRow("one folder") << QString() << "a" << QStringList { "." };
        QTest::newRow("with its missing parents") << QString() << "a/b/c" << QStringList { ".", "a", "a/b" };
        QTest::newRow("below an existing folder") << "a" << "a/b" << QStringList { "a" };
        QTest::newRow("existing folder") << "a/b" << "a/b" << QStringList();
    }

    void createFolderFlushesTheFoldersAbove()
    {
        QFETCH(QString, existing);
        QFETCH(QString, wanted);
        QFETCH(QStringList, flushed);
        if (!existing.isEmpty())
            QVERIFY(QDir(m_root).mkpath(existing));
        FsyncRecorder::Reset();
        QVERIFY(CreateFolderDurably(Path(wanted)));
        QVERIFY(QFileInfo(Path(wanted)).isDir());
        QStringList expected;
        for (const QString& folder : flushed)
            expected << Path(folder);
        QCOMPARE(FsyncRecorder::Flushed(), expected);
    }

    void createFolderFails_data()
    {
        QTest::addColumn<QString>("failing"); // the folder whose flush fails
        QTest::addColumn<QString>("blocker"); // a file where a folder should go
        QTest::addColumn<QString>("wanted");
        QTest::newRow("flush of the folder above fails") << "." << QString() << "a";
        QTest::newRow("flush of a folder made on the way fails") << "a" << QString() << "a/b/c";
        QTest::newRow("a file in the way") << QString() << "a" << "a/b";
        QTest::newRow("a file of the name") << QString() << "a" << "a";
    }

    void createFolderFails()
    {
        QFETCH(QString, failing);
        QFETCH(QString, blocker);
        QFETCH(QString, wanted);
        if (!blocker.isEmpty())
            QVERIFY(WriteFile(Path(blocker), "in the way"));
        if (!failing.isEmpty())
            FsyncRecorder::Failing() = Path(failing);
        QVERIFY(!CreateFolderDurably(Path(wanted)));
        QVERIFY(!CreateFolderDurably(QString()));
    }

    void copyFileReplacesTheTargetDurably()
    {
        // More than one block, so that the copy runs block by block.
        QByteArray bytes;
        for (int i = 0; i < 200000; ++i)
            bytes.append(char(i * 7 % 251));
        QVERIFY(WriteFile(Path("source"), bytes));
        QVERIFY(QDir(m_root).mkpath("copies"));
        QVERIFY(WriteFile(Path("copies/target"), "older"));
        QVERIFY(CopyFileDurably(Path("source"), Path("copies/target")));
        QCOMPARE(ReadFile(Path("copies/target")), bytes);
        QVERIFY(FsyncRecorder::Flushed().contains(Path("copies")));

        // A source that cannot be read leaves the target as it was.
        QVERIFY(!CopyFileDurably(Path("absent"), Path("copies/target")));
        QCOMPARE(ReadFile(Path("copies/target")), bytes);
        // A failing flush is a failed copy.
        FsyncRecorder::Failing() = Path("copies");
        QVERIFY(!CopyFileDurably(Path("source"), Path("copies/other")));
    }

    void damagedFileIsKeptBesideItself()
    {
        QVERIFY(WriteFile(Path("Setting.bin"), QByteArray("\x0a\x00\x01", 3)));
        QVERIFY(WriteFile(Path("Setting.bin.damaged"), "an older copy"));
        const tDamagedStoreFile kept = KeepDamagedStoreFile(Path("Setting.bin"));
        QCOMPARE(kept.Path, Path("Setting.bin"));
        QCOMPARE(kept.CopyPath, Path("Setting.bin.damaged"));
        QCOMPARE(ReadFile(kept.CopyPath), QByteArray("\x0a\x00\x01", 3));
        QCOMPARE(ReadFile(Path("Setting.bin")), QByteArray("\x0a\x00\x01", 3));
        QVERIFY(FsyncRecorder::Flushed().contains(m_root));

        // No copy can be made of a file that cannot be read: it is named all the same.
        const tDamagedStoreFile lost = KeepDamagedStoreFile(Path("gone.mvchart"));
        QCOMPARE(lost.Path, Path("gone.mvchart"));
        QVERIFY(lost.CopyPath.isEmpty());
        QVERIFY(!QFileInfo::exists(Path("gone.mvchart.damaged")));
    }

    // A file takes its name whole, replacing an older one and keeping its
    // permissions; nothing else stays in the folder.
    void durableFileReplacesWhole()
    {
        QVERIFY(WriteFile(Path("out.txt"), "older"));
        QVERIFY(QFile::setPermissions(Path("out.txt"), QFile::ReadOwner | QFile::WriteOwner));
        CDurableFile file;
        QVERIFY(file.Open(Path("out.txt")));
        QVERIFY(file.Write("new ", 4));
        QVERIFY(file.Write(QByteArray("content")));
        // Until the commit the older file is what the name holds.
        QCOMPARE(ReadFile(Path("out.txt")), QByteArray("older"));
        QVERIFY(file.Commit());
        QCOMPARE(ReadFile(Path("out.txt")), QByteArray("new content"));
        struct stat mode;
        QCOMPARE(::stat(QFile::encodeName(Path("out.txt")).constData(), &mode), 0);
        QCOMPARE(mode.st_mode & 0777, mode_t(0600));
        QCOMPARE(QDir(m_root).entryList(QDir::Files | QDir::Hidden), QStringList { "out.txt" });
        QVERIFY(file.ErrorString().isEmpty());
    }

    // Dropped without a commit, cancelled, or marked failed by its writer:
    // the older file stays and no temporary is left.
    void durableFileDroppedLeavesTheOlderFile_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("goes without commit") << 0;
        QTest::newRow("cancelled") << 1;
        QTest::newRow("failed by its writer") << 2;
    }

    void durableFileDroppedLeavesTheOlderFile()
    {
        QFETCH(int, how);
        QVERIFY(WriteFile(Path("out.txt"), "older"));
        {
            CDurableFile file;
            QVERIFY(file.Open(Path("out.txt")));
            QVERIFY(file.Write(QByteArray("half a fi")));
            if (how == 1) {
                file.Cancel();
                QVERIFY(!file.Commit());
            } else if (how == 2) {
                file.SetFailed(QStringLiteral("the page image could not be made"));
                QVERIFY(!file.Commit());
                QCOMPARE(file.ErrorString(), QStringLiteral("the page image could not be made"));
            }
        }
        QCOMPARE(ReadFile(Path("out.txt")), QByteArray("older"));
        QCOMPARE(QDir(m_root).entryList(QDir::Files | QDir::Hidden), QStringList { "out.txt" });
    }

    // A target that cannot be written says why, and makes nothing.
    void durableFileCannotOpen_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("error");
        QTest::newRow("missing folder") << "absent/out.txt" << ENOENT;
        QTest::newRow("a folder of the name") << "folder" << EISDIR;
    }

    void durableFileCannotOpen()
    {
        QFETCH(QString, target);
        QFETCH(int, error);
        QVERIFY(QDir(m_root).mkpath("folder"));
        QString cause;
        QVERIFY(!WriteFileDurably(Path(target), "bytes", &cause));
        QCOMPARE(cause, qt_error_string(error));
        QCOMPARE(QDir(m_root).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // A name near the 255 bytes a file name may have still gets its temporary.
    void durableFileOfALongName()
    {
        const QString name = QString(250, QLatin1Char('n')) + QStringLiteral(".txt");
        QString cause;
        QVERIFY2(WriteFileDurably(Path(name), "long", &cause), qPrintable(cause));
        QCOMPARE(ReadFile(Path(name)), QByteArray("long"));
        QCOMPARE(QDir(m_root).entryList(QDir::Files | QDir::Hidden), QStringList { name });
    }

    // A disk that fills up in the middle of a file: the write fails with the
    // system's cause, the name keeps the older file, nothing cut is left;
    // a file that fits is written whole.
    void durableFileOnAFullDisk_data()
    {
        QTest::addColumn<int>("free");  // bytes left free
        QTest::addColumn<int>("size");  // bytes written
        QTest::addColumn<bool>("fits");
        QTest::newRow("full at once") << 0 << 100 << false;
        QTest::newRow("full after one block") << 4096 << 10000 << false;
        QTest::newRow("fits") << 8192 << 8000 << true;
    }

    void durableFileOnAFullDisk()
    {
        QFETCH(int, free);
        QFETCH(int, size);
        QFETCH(bool, fits);
        CSmallFileSystem disk(16);
        if (!disk.IsMounted())
            QSKIP(qPrintable(disk.Reason()));
        const QString target = disk.Path() + QStringLiteral("/export.txt");
        QVERIFY(WriteFile(target, "older\n"));
        QVERIFY(disk.LeaveFree(free));
        QByteArray bytes(size, 'r');
        bytes.append("END_DATA\n");
        bytes.remove(0, 9);
        CDurableFile file;
        QVERIFY(file.Open(target));
        const bool written = file.Write(bytes);
        QCOMPARE(file.Commit(), fits);
        QCOMPARE(written, fits);
        QCOMPARE(ReadFile(target), fits ? bytes : QByteArray("older\n"));
        QCOMPARE(file.ErrorString(), fits ? QString() : QStringLiteral("No space left on device"));
        QCOMPARE(QDir(disk.Path()).entryList(QDir::Files | QDir::Hidden), (QStringList { "export.txt", "filler" }));
    }

private:
    QString Path(const QString& relative) const
    {
        return relative == QLatin1String(".") ? m_root : m_root + QLatin1Char('/') + relative;
    }

    QTemporaryDir m_dir;
    QString m_root;
};

QTEST_GUILESS_MAIN(TestDurableSave)
#include "tst_durablesave.moc"
