// Durable folders and copies: which folders are flushed when folders are made
// and files copied, a failing flush reported as a failure, and the copy kept
// of a damaged store file.
#include "DurableSave.h"

#include "FsyncRecorder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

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
