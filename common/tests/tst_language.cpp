#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTranslator>
#include <QtTest>

#include "CLanguage.h"
#include "Paths.h"

// The language object against a temporary home; translation files are made
// beside the test program under an application name of the test's own.
class TestLanguage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void nativeNamesAreEmptyBeforeDisplayNames();
    void readsOnlyKnownCodes_data();
    void readsOnlyKnownCodes();
    void missingFileGivesEnglish();
    void fileWithoutALanguageIsKept_data();
    void fileWithoutALanguageIsKept();
    void writeThenReadKeepsCode();
    void writeFailsWhenHomeCannotBeWritten();
    void translatorPathFollowsCode();
    void displayNamesListInstalledLanguagesInTableOrder();
    void displayNamesUseTranslatedNativeNames();
    void displayNamesWithoutTranslationFiles();
    void findCode_data();
    void findCode();
    void findName_data();
    void findName();

private:
    void writeLanguageFile(const QByteArray& content);
    void touchTranslation(const QString& code);
    // Full paths of the translation files made by touchTranslation; cleanup deletes them and
    // empties the list.
    QStringList m_made;
};

void TestLanguage::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("QELVARIN"));
    QCoreApplication::setApplicationName(QStringLiteral("MervikLanguageTest"));
    // QFile does not create missing folders, so writeLanguageFile depends on this one. mkpath also
    // succeeds when the folder is there from an earlier run.
    QVERIFY(QDir().mkpath(GetHomeDirectory()));
}

// Qt Test calls this after each row of a data-driven test too. The results of the removals are not
// checked, since many tests leave no such file. A leftover ".damaged" copy would fail the rows of
// fileWithoutALanguageIsKept that expect none.
void TestLanguage::cleanup()
{
    for (const QString& path : qAsConst(m_made)) {
        QFile::remove(path);
    }
    m_made.clear();
    QFile::remove(GetHomeDirectory() + "/" + GetFileName("Language"));
    QFile::remove(GetHomeDirectory() + "/" + GetFileName("Language") + ".damaged");
}

// The local QFile closes on return, so the bytes are on file before the caller constructs its
// CLanguage.
void TestLanguage::writeLanguageFile(const QByteArray& content)
{
    QFile file(GetHomeDirectory() + "/" + GetFileName("Language"));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// Makes an empty file, as the name is all the display list needs here. GetTranslatorFilePath gives
// the path without a suffix, so ".qm" is added: "deu" becomes MervikLanguageTest_deu.qm.
void TestLanguage::touchTranslation(const QString& code)
{
    CLanguage language;
    const QString path = language.GetTranslatorFilePath(code) + ".qm";
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    m_made << path;
}

// The native name of jpn is empty until GetDisplayNames has run on the same object, even though
// the code is known. Without a translator it then reads "ja".
void TestLanguage::nativeNamesAreEmptyBeforeDisplayNames()
{
    CLanguage language;
    QCOMPARE(language.FindName("jpn"), QString());
    language.GetDisplayNames();
    QCOMPARE(language.FindName("jpn"), QStringLiteral("ja"));
}

void TestLanguage::readsOnlyKnownCodes_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("code");
    QTest::newRow("code alone") << QByteArray("deu") << "deu";
    // Just the first word counts, so the text and the second line after "fra" are dropped.
    QTest::newRow("code followed by text") << QByteArray("fra and more\nlines") << "fra";
    QTest::newRow("custom slot") << QByteArray("cl2") << "cl2";
    QTest::newRow("leading blanks") << QByteArray("  \n jpn") << "jpn";
    QTest::newRow("empty file") << QByteArray() << "eng";
    QTest::newRow("unknown code") << QByteArray("xyz") << "eng";
    QTest::newRow("upper case") << QByteArray("DEU") << "eng";
    QTest::newRow("two-letter code") << QByteArray("de") << "eng";
    QTest::newRow("path steering") << QByteArray("../../tmp/evil") << "eng";
    // The word ends at a blank, not at a slash: this one is compared whole, matches no code and
    // gives eng instead of being cut to "deu".
    QTest::newRow("code glued to a path") << QByteArray("deu/../../x") << "eng";
}

void TestLanguage::readsOnlyKnownCodes()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, code);
    writeLanguageFile(content);
    CLanguage language;
    QCOMPARE(language.GetCode(), code);
    // The path has to end in the accepted code, not in the raw text of the file.
    QVERIFY(language.GetTranslatorFilePath().endsWith("_" + code));
}

void TestLanguage::missingFileGivesEnglish()
{
    CLanguage language;
    QCOMPARE(language.GetCode(), QStringLiteral("eng"));
    QCOMPARE(language.GetDefaultCode(), QStringLiteral("eng"));
}

// An absent file is not damaged, as no choice was lost; an empty one is. The column "present"
// tells these two apart, their content being equal.
void TestLanguage::fileWithoutALanguageIsKept_data()
{
    QTest::addColumn<bool>("present");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("damaged");
    QTest::newRow("no file") << false << QByteArray() << false;
    QTest::newRow("a known code") << true << QByteArray("deu") << false;
    QTest::newRow("a known code followed by text") << true << QByteArray("fra and more") << false;
    QTest::newRow("an unknown code") << true << QByteArray("xyz") << true;
    QTest::newRow("empty file") << true << QByteArray() << true;
    // The length is given because the first byte is zero, which would otherwise end the literal at
    // once.
    QTest::newRow("binary bytes") << true << QByteArray("\x00\xff\x01", 3) << true;
}

void TestLanguage::fileWithoutALanguageIsKept()
{
    // The chosen language is lost with such a file: it is copied aside and
    // named, and left as it is.
    QFETCH(bool, present);
    QFETCH(QByteArray, content);
    QFETCH(bool, damaged);
    if (present)
        writeLanguageFile(content);
    CLanguage language;
    const QString path = language.GetFilePath();
    if (!damaged) {
        QVERIFY(language.GetDamagedFile().Path.isEmpty());
        QVERIFY(!QFile::exists(path + ".damaged"));
        return;
    }
    QCOMPARE(language.GetCode(), QStringLiteral("eng"));
    QCOMPARE(language.GetDamagedFile().Path, path);
    QCOMPARE(language.GetDamagedFile().CopyPath, path + ".damaged");
    // Opening both files shows that each exists, which an empty content alone would not prove.
    for (const QString& file : { path, path + ".damaged" }) {
        QFile read(file);
        QVERIFY(read.open(QIODevice::ReadOnly));
        QCOMPARE(read.readAll(), content);
    }
}

void TestLanguage::writeThenReadKeepsCode()
{
    CLanguage language;
    language.SetCode(QStringLiteral("pol"));
    QVERIFY(!QFile::exists(language.GetFilePath()));  // SetCode writes nothing
    QVERIFY(language.Write());

    QFile file(language.GetFilePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("pol"));  // the code alone, no line end

    // A second object has to get the code from the file, not from the memory of the first.
    CLanguage again;
    QCOMPARE(again.GetCode(), QStringLiteral("pol"));
}

void TestLanguage::writeFailsWhenHomeCannotBeWritten()
{
    // A folder in the place of the language file cannot be replaced by a
    // file, whoever runs the test.
    CLanguage language;
    QVERIFY(QDir().mkpath(language.GetFilePath()));
    language.SetCode(QStringLiteral("ita"));
    // The result is kept and the folder removed before the check: a failing QVERIFY returns at
    // once, and QFile::remove in cleanup does not remove a folder.
    const bool written = language.Write();
    QDir(language.GetFilePath()).removeRecursively();
    QVERIFY(!written);
    QCOMPARE(language.GetCode(), QStringLiteral("ita"));
}

void TestLanguage::translatorPathFollowsCode()
{
    CLanguage language;
    language.SetCode(QStringLiteral("spa"));
    QCOMPARE(language.GetTranslatorFilePath(),
             QCoreApplication::applicationDirPath() + "/MervikLanguageTest_spa");
    QCOMPARE(language.GetTranslatorFilePath("cl1"),
             QCoreApplication::applicationDirPath() + "/MervikLanguageTest_cl1");
}

// The file for deu is made before the one for jpn, yet jpn is expected first, so the order cannot
// come from the making of the files. Custom slots are listed without an English name in brackets.
void TestLanguage::displayNamesListInstalledLanguagesInTableOrder()
{
    touchTranslation("deu");
    touchTranslation("jpn");
    touchTranslation("cl1");
    CLanguage language;
    QCOMPARE(language.GetDisplayNames(),
             QStringList({ "ja(Japanese):jpn", "Deutsch(German):deu", "Custom Language1:cl1" }));
}

void TestLanguage::displayNamesWithoutTranslationFiles()
{
    // No translation file: the interface is in English, which is offered.
    writeLanguageFile("jpn");
    CLanguage language;
    QCOMPARE(language.GetDisplayNames(), QStringList({ "English(English):eng" }));
}

void TestLanguage::displayNamesUseTranslatedNativeNames()
{
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral(MERVIK_LANGUAGE_FIXTURE_QM)));
    QVERIFY(QCoreApplication::installTranslator(&translator));
    touchTranslation("jpn");

    CLanguage language;
    // The second call is the one compared, which shows that calling again does not add the entries
    // twice.
    language.GetDisplayNames();
    QCOMPARE(language.GetDisplayNames(),
             QStringList({ QString::fromUtf8("日本語(Japanisch-Test):jpn") }));
    QCOMPARE(language.FindName("jpn"), QString::fromUtf8("日本語"));
    QCoreApplication::removeTranslator(&translator);
}

void TestLanguage::findCode_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("code");
    QTest::newRow("German entry") << "Deutsch(German):deu" << "deu";
    QTest::newRow("English entry") << "English(English):eng" << "eng";
    QTest::newRow("custom entry has no bracket") << "Custom Language1:cl1" << "eng";
    // The code after the colon is not simply cut out: tlh is unknown and gives eng.
    QTest::newRow("unknown") << "Klingon(Klingon):tlh" << "eng";
    QTest::newRow("empty") << "" << "eng";
    QTest::newRow("bracket first") << "(Japanese):jpn" << "eng";
}

void TestLanguage::findCode()
{
    QFETCH(QString, entry);
    QFETCH(QString, code);
    CLanguage language;
    QCOMPARE(language.FindCode(entry), code);
}

void TestLanguage::findName_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::newRow("German") << "deu" << "Deutsch";
    QTest::newRow("Polish") << "pol" << "Polskie";
    QTest::newRow("custom") << "cl3" << "Custom Language3";
    // An unknown code yields the English name, not an empty string.
    QTest::newRow("unknown") << "xyz" << "English";
    QTest::newRow("two-letter code is not searched") << "de" << "English";
}

void TestLanguage::findName()
{
    QFETCH(QString, code);
    QFETCH(QString, name);
    CLanguage language;
    QCOMPARE(language.FindName(code), name);
}

// The tests need no GUI, so a core application is enough. The moc include below is required
// because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestLanguage)
#include "tst_language.moc"
