/*
 * Checks where the program keeps its data, how file names are built, and how a folder tree is
 * copied into place. The path slots work from HOME and XDG_DATA_HOME and need the organization and
 * application names that initTestCase sets first. The copy slots each build a small tree in their
 * own temporary folder, run CopyRecursively, and read the result back from disk. One slot changes
 * XDG_DATA_HOME for the whole process and puts it back before its checks.
 */
#include "common/Paths.h"

#include "FsyncRecorder.h"

#include <QtTest>
#include <QTemporaryDir>

// Returns false when the file cannot be opened or fewer bytes are accepted than given. The QFile
// destructor closes the file and writes out its buffer, so the content can be read back after the
// return.
static bool WriteFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// The marker text keeps a file that cannot be opened apart from one that is there but empty.
static QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

class TestPaths : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The test runs with a throw-away HOME and XDG folders.
        QVERIFY(qEnvironmentVariableIsSet("MERVIK_TEST_TMP"));
        // Qt builds the application data folder from these two names, so they must be set before a
        // slot asks for a path.
        QCoreApplication::setOrganizationName(QString::fromLatin1(MERVIK_ORGANIZATION_NAME));
        QCoreApplication::setApplicationName(QString::fromLatin1(MERVIK_APPLICATION_NAME));
    }

    void folders()
    {
        // Two roots are involved: the store and the barcode image lie below XDG_DATA_HOME, while
        // the save folder lies below Documents in HOME.
        const QString home = QString::fromLocal8Bit(qgetenv("HOME"));
        const QString data = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"));
        QCOMPARE(GetHomeDirectory(), data + QStringLiteral("/QELVARIN/Mervik"));
        QCOMPARE(GetDefaultSaveDirectory(), home + QStringLiteral("/Documents/QELVARIN/Mervik"));
        QCOMPARE(GetBarcodeImageFilePath(), data + QStringLiteral("/QELVARIN/Mervik/barcode_image.tiff"));
        QVERIFY(!QFileInfo::exists(GetHomeDirectory())); // nothing is created
        QVERIFY(!QFileInfo::exists(GetDefaultSaveDirectory()));
    }

    void storeInstanceKey_data()
    {
        QTest::addColumn<bool>("made");
        QTest::newRow("before the first start made the store") << false;
        QTest::newRow("store made") << true;
    }

    void storeInstanceKey()
    {
        // One store, however its folder is written, has one key; another
        // store has another.
        QFETCH(bool, made);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QString real = root.filePath(QStringLiteral("real"));
        QVERIFY(QDir().mkpath(real));
        QVERIFY(QFile::link(real, root.filePath(QStringLiteral("link"))));
        // This folder must exist, since the file system can only resolve "other/.." through a real
        // folder.
        QVERIFY(QDir().mkpath(root.filePath(QStringLiteral("other"))));
        const QByteArray before = qgetenv("XDG_DATA_HOME");
        // Switches the data folder for the whole process and asks for the key again. It does not
        // restore the old value; that is done once after the last call.
        const auto keyOf = [](const QString& dataHome) {
            qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome));
            return GetStoreInstanceKey();
        };
        // In the row without a store, only the data folder exists. QFileInfo::canonicalFilePath
        // gives an empty string for a path that does not exist, so the key needs another way to
        // resolve the link there.
        if (made)
            QVERIFY(QDir().mkpath(real + QStringLiteral("/QELVARIN/Mervik")));
        const QString key = keyOf(real);
        const QString throughLink = keyOf(root.filePath(QStringLiteral("link")));
        const QString unclean = keyOf(root.filePath(QStringLiteral("other/../real/.")));
        const QString other = keyOf(root.filePath(QStringLiteral("other")));
        // Restored ahead of the first check on the keys, because a failing QVERIFY returns from
        // the slot at once and would leave later slots with the changed folder.
        qputenv("XDG_DATA_HOME", before);
        // Only the end is compared, as the temporary folder may itself be reached through a link
        // and then have another canonical beginning.
        QVERIFY(key.endsWith(QStringLiteral("/real/QELVARIN/Mervik")));
        QCOMPARE(throughLink, key);
        QCOMPARE(unclean, key);
        QVERIFY(other != key);
    }

    void initialDataLiesBesideTheProgramFolder()
    {
        // Tests run from <build>/bin like the program, so this is <build>/InitialData.
        const QDir bin(QCoreApplication::applicationDirPath());
        QCOMPARE(bin.dirName(), QStringLiteral("bin"));
        // absoluteFilePath keeps the "..", so /b/bin/../InitialData must be cleaned to
        // /b/InitialData before it can equal the path under test.
        QCOMPARE(GetInitialDataPath(), QDir::cleanPath(bin.absoluteFilePath(QStringLiteral("../InitialData"))));
    }

    void names_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("name");
        QTest::newRow("42 in 5") << 42 << 5 << "00042";
        // The width is a minimum: six digits in a width of 5 are not cut, so two different numbers
        // cannot end up with the same name.
        QTest::newRow("longer keeps all digits") << 123456 << 5 << "123456";
        QTest::newRow("3 in 1") << 3 << 1 << "3";
        QTest::newRow("0 in 5") << 0 << 5 << "00000";
    }

    void names()
    {
        QFETCH(int, n);
        QFETCH(int, width);
        QFETCH(QString, name);
        QCOMPARE(GetBaseName(n, width), name);
    }

    void fileNames()
    {
        QCOMPARE(GetSuffix(), QStringLiteral("bin"));
        QCOMPARE(GetFileName(QStringLiteral("Setting")), QStringLiteral("Setting.bin"));
        QCOMPARE(GetFileName(QStringLiteral("UserLight")), QStringLiteral("UserLight.bin"));
        QCOMPARE(GetBarcodeImageFileName(), QStringLiteral("barcode_image.tiff"));
    }

    void copiesAWholeTree()
    {
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        const QString src = tmp.filePath(QStringLiteral("InitialData"));
        QVERIFY(QDir().mkpath(src + QStringLiteral("/Density/00001")));
        QVERIFY(QDir().mkpath(src + QStringLiteral("/Empty")));
        QVERIFY(WriteFile(src + QStringLiteral("/Density/00001/00001.bin"), "chart"));
        // QDir leaves names with a leading dot out of its listings unless QDir::Hidden is asked
        // for, so this file shows whether the copy takes them along.
        QVERIFY(WriteFile(src + QStringLiteral("/.hidden"), "dot"));
        // The length is given because of the zero byte in the middle; without it the array would
        // end after the first byte, and the test would not notice a copy that stops at a zero.
        QVERIFY(WriteFile(src + QStringLiteral("/Top.bin"), QByteArray("\x01\x00\x02", 3)));

        const QString dst = tmp.filePath(QStringLiteral("home/QELVARIN/Mervik")); // parents missing
        QVERIFY(CopyRecursively(src, dst));
        QCOMPARE(ReadFile(dst + QStringLiteral("/Density/00001/00001.bin")), QByteArray("chart"));
        QCOMPARE(ReadFile(dst + QStringLiteral("/.hidden")), QByteArray("dot"));
        QCOMPARE(ReadFile(dst + QStringLiteral("/Top.bin")), QByteArray("\x01\x00\x02", 3));
        QVERIFY(QFileInfo(dst + QStringLiteral("/Empty")).isDir());
        QCOMPARE(QDir(dst + QStringLiteral("/Empty")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 0);
    }

    // The store is made from such a copy: every folder made has its entry
    // flushed in the folder above it, and every file copied its folder.
    void copiesDurably()
    {
        QTemporaryDir tmp;
        // The flushed folders are compared as exact text, so the root is made canonical; behind a
        // link the same folder could be written in two ways.
        const QString root = QFileInfo(tmp.path()).canonicalFilePath();
        const QString src = root + QStringLiteral("/InitialData");
        QVERIFY(QDir().mkpath(src + QStringLiteral("/Density")));
        QVERIFY(WriteFile(src + QStringLiteral("/Density/00001.mvchart"), "chart"));
        const QString dst = root + QStringLiteral("/home/Mervik");
        // Reset after the source tree is built, so the list covers the copy and not the
        // preparation.
        FsyncRecorder::Reset();
        QVERIFY(CopyRecursively(src, dst));
        const QStringList flushed = FsyncRecorder::Flushed();
        // Each folder here receives one new entry: root gets home, home gets Mervik, Mervik gets
        // Density, and Density gets the chart file.
        for (const QString& folder : { root, root + QStringLiteral("/home"), dst, dst + QStringLiteral("/Density") })
            QVERIFY2(flushed.contains(folder), qPrintable(folder));
    }

    void neverOverwrites()
    {
        QTemporaryDir tmp;
        const QString src = tmp.filePath(QStringLiteral("src"));
        const QString dst = tmp.filePath(QStringLiteral("dst"));
        QVERIFY(QDir().mkpath(src));
        QVERIFY(QDir().mkpath(dst));
        QVERIFY(WriteFile(src + QStringLiteral("/a.bin"), "new"));
        QVERIFY(WriteFile(dst + QStringLiteral("/a.bin"), "user's"));

        // A single file is a valid source too. With the target present the call must report
        // failure and leave the user's content as it was.
        QVERIFY(!CopyRecursively(src + QStringLiteral("/a.bin"), dst + QStringLiteral("/a.bin")));
        QCOMPARE(ReadFile(dst + QStringLiteral("/a.bin")), QByteArray("user's"));

        QVERIFY(!CopyRecursively(src, dst)); // a folder holding one of the files stops there
        QCOMPARE(ReadFile(dst + QStringLiteral("/a.bin")), QByteArray("user's"));
    }

    // No folder can be made where a file already stands, so the copy must return false and leave
    // that file with its old content.
    void stopsAtTheFirstFailure()
    {
        QTemporaryDir tmp;
        const QString src = tmp.filePath(QStringLiteral("src"));
        const QString dst = tmp.filePath(QStringLiteral("dst"));
        QVERIFY(QDir().mkpath(src + QStringLiteral("/sub")));
        QVERIFY(WriteFile(src + QStringLiteral("/sub/x.bin"), "x"));
        // A file where the destination folder should go cannot become a folder.
        QVERIFY(WriteFile(dst, "in the way"));
        QVERIFY(!CopyRecursively(src, dst));
        QCOMPARE(ReadFile(dst), QByteArray("in the way"));
    }

    // A source that does not exist counts as success, not as failure, and no empty destination
    // folder is left behind. A caller cannot tell from the result alone that something was copied.
    void missingSourceCopiesNothing()
    {
        QTemporaryDir tmp;
        const QString dst = tmp.filePath(QStringLiteral("dst"));
        QVERIFY(CopyRecursively(tmp.filePath(QStringLiteral("absent")), dst));
        QVERIFY(!QFileInfo::exists(dst));
    }
};

QTEST_GUILESS_MAIN(TestPaths)
#include "tst_paths.moc"
