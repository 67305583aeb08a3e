// What the settings dialogs ask of the model: illuminant files imported and
// exported, the LX-610K that is not there, and data groups renamed through
// the real store.
#include <QtTest>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cmath>
#include <memory>

#include "CDocumentData.h"
#include "CIlluminantData.h"
#include "CModel.h"
#include "MessageTables.h"
#include "CVRSDKController.h"
#include "IlluminantFile.h"
#include "Paths.h"
#include "common/tests/SmallFileSystem.h"
#include "VR8SDKSimulator.h"
#include "lxhidSimulator.h"
#include "vxAPISimulator.h"

namespace {

// Builds a record whose spectrum is a straight ramp, so a test can tell from one sample which
// record it got back: sample i is base + 0.25 * i, which makes sample 10 of a record with base 55
// equal to 57.5. The date is fixed, and only the base and the device number vary between callers.
tIlluminantData Spectrum(float base, int device = 1)
{
    tIlluminantData record;
    record.Date = QStringLiteral("20240305070809");
    record.Device = device;
    record.StartWavelength = 300;
    record.Pitch = 5;
    record.EndWavelength = 780;
    for (int i = 0; i < ILLUMINANT_SPECTRUM_COUNT; ++i)
        record.Spectrum[i] = base + 0.25f * float(i);
    return record;
}

} // namespace

// Drives a real CModel over simulated instruments and a home folder that is emptied before every
// row. Tests put illuminants or group folders in place, call the model as a dialog would, then
// compare three things: the returned code, the messages shown and what is stored afterwards.
class TestModelSettings : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init and cleanup around every row of a data-driven test, not only around each
    // test function, so no row sees what an earlier row stored in the home folder.
    void init();
    void cleanup();

    void importAsNewIlluminant_data();
    void importAsNewIlluminant();
    void importOverAnIlluminant_data();
    void importOverAnIlluminant();
    void importRefusalNamesTheCause_data();
    void importRefusalNamesTheCause();
    void dimLampExportedAndImportedAgain_data();
    void dimLampExportedAndImportedAgain();
    void exportSelected_data();
    void exportSelected();
    void exportOnAFullDisk();
    void handheldVR3WLIsRecordedAsVR3();
    void lx610KNotAttached();
    void renameToALongClashingName();
    void renamingTheCurrentGroupMovesItsFolders();
    void aRenameTheStoreCannotMakeIsReported();

private:
    // A model on what is stored now.
    void MakeModel();
    // Stores illuminants named names, with spectra 10, 20, ...
    void Store(const QStringList& names);
    // Reads the display list the model holds, not the file, so it shows what a dialog would list.
    QStringList Names();
    QString Write(const QString& fileName, unsigned format, const tIlluminantData& record);

    // Held by pointer so that a test can end the model and start another on the same home within
    // one test function.
    std::unique_ptr<CModel> m_model;
    QStringList m_arguments;
    // Codes in the order they were shown. Tests compare the whole list, so an extra or repeated
    // message fails as well as a missing one.
    QList<int> m_messages;
    // Lives as long as the test object, so files written by one row are still there for the next.
    // A test that checks for a file's absence has to remove it first.
    QTemporaryDir m_files;
};

// Brings the simulators and the home folder back to a bare state. The home has to be emptied
// before MakeModel, because Initialize works on what it finds there.
void TestModelSettings::init()
{
    VXSim_Reset();
    VR8Sim_Reset();
    // Replaces the controller's waits with nothing, so the rows that talk to the simulated device
    // don't spend real time.
    CVRSDKController::SetSleepFunction([](unsigned long) {});
    QDir(GetHomeDirectory()).removeRecursively();
    QDir().mkpath(GetHomeDirectory());
    MakeModel();
}

// The signal is connected only after Initialize, so messages shown during the start are not
// recorded. QCOMPARE returns from this helper alone: if Initialize fails, the test is marked as
// failed but the caller goes on with a model that has no handler.
void TestModelSettings::MakeModel()
{
    m_messages.clear();
    // The new model is constructed before reset deletes the one held so far. Callers that restart
    // within a test therefore reset m_model themselves first, so that two models never work on one
    // home at a time.
    m_model.reset(new CModel(nullptr, &m_arguments));
    QCOMPARE(m_model->Initialize(), 0);
    m_model->UpdateAppStatus(CModel::APP_STATUS_SETTING);
    // Acknowledges from within the signal, as a user pressing OK would, and notes the code first
    // so that the order in m_messages is the order of showing.
    connect(m_model.get(), &CModel::ErrorMessage, this, [this](int code) {
        m_messages.append(code);
        m_model->ErrorMessagePushOK();
    });
}

// Ends the model while m_arguments and m_messages still exist. Members are destroyed in reverse
// order of declaration, so both would be gone before m_model if it were left to the destructor.
void TestModelSettings::cleanup()
{
    m_model.reset();
}

// The record at position i gets base 10 * (i + 1). With { "Office", "Booth" }, Office starts at 10
// and Booth at 20, which is where the 20.f in later checks comes from. The restart also clears
// m_messages, so a test counts only the messages that follow.
void TestModelSettings::Store(const QStringList& names)
{
    tIlluminantData* records = new tIlluminantData[names.size()];
    for (int i = 0; i < names.size(); ++i) {
        records[i] = Spectrum(10.f * float(i + 1));
        records[i].Name = names[i];
    }
    CIlluminantData store;
    QCOMPARE(store.SetIlluminantData(unsigned(names.size()), records), 0);
    // The model reads what is stored at each operation; its display list is
    // rebuilt from a fresh start.
    m_model.reset();
    MakeModel();
}

// Slots with a negative index hold no illuminant and are skipped. The names come in slot order, so
// a comparison with a list also checks the position of each entry.
QStringList TestModelSettings::Names()
{
    QStringList names;
    for (const auto& slot : m_model->GetIlluminantDataList().List) {
        if (slot.Index >= 0)
            names << slot.Name;
    }
    return names;
}

// Writes through IlluminantFile directly, not through the model, so that preparing an input file
// can't show a message. A file that could not be written gives a null string, which a caller can
// test with isEmpty.
QString TestModelSettings::Write(const QString& fileName, unsigned format, const tIlluminantData& record)
{
    const QString path = m_files.filePath(fileName);
    if (IlluminantFile::Output(path, format, record) != 0)
        return QString();
    return path;
}

// Each row gives a file name and the name the illuminant should be stored under, because a new
// illuminant takes its name from the file. Rows with a result other than 0 leave the name empty,
// as nothing is stored for them.
void TestModelSettings::importAsNewIlluminant_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<uint>("format");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("name");

    QTest::newRow("tagged file") << "D50 lamp.uid2" << 0u << true << 0 << "D50 lamp";
    QTest::newRow("value file") << "Booth.uid" << 1u << true << 0 << "Booth";
    // Without a dot the whole file name is the illuminant's name.
    QTest::newRow("no extension") << "Booth" << 1u << true << 0 << "Booth";
    QTest::newRow("name of a listed one") << "Office.uid2" << 0u << true << int(CModel::ErrorIlluminantNameTaken)
                                          << QString();
    QTest::newRow("a listed one's name in capitals") << "OFFICE.uid" << 1u << true
                                                     << int(CModel::ErrorIlluminantNameTaken) << QString();
    // Each forbidden character becomes one underscore, so a|b*c turns into a_b_c.
    QTest::newRow("forbidden characters") << "a|b*c.uid2" << 0u << true << 0 << "a_b_c";
    // A base name of 120 characters is cut to its first 100 instead of being refused.
    QTest::newRow("over 100 characters") << QString(120, 'n') + ".uid" << 1u << true << 0 << QString(100, 'n');
    QTest::newRow("empty base name") << ".uid2" << 0u << true << 0 << "UserIlluminant1";
    // Only the import is given this format. The file itself is written as format 0, so the refusal
    // comes from the format argument and not from the content.
    QTest::newRow("format -1") << "Booth.UID" << uint(-1) << true << 70010 << QString();
    QTest::newRow("broken file") << "Broken.uid2" << 0u << false << 70010 << QString();
    // The exports would label the values as the standard illuminant's.
    QTest::newRow("a standard illuminant") << "D50.uid2" << 0u << true << int(CModel::ErrorIlluminantNameStandard)
                                           << QString();
    QTest::newRow("small letters") << "f11.uid" << 1u << true << int(CModel::ErrorIlluminantNameStandard)
                                   << QString();
}

// Imports one file next to the stored "Office" and follows it to the end: the code, the message,
// the list, the new selection and the values read back. A refused import must leave "Office" as
// the only entry.
void TestModelSettings::importAsNewIlluminant()
{
    QFETCH(QString, fileName);
    QFETCH(uint, format);
    QFETCH(bool, valid);
    QFETCH(int, result);
    QFETCH(QString, name);
    Store({ QStringLiteral("Office") });
    QString path;
    if (valid) {
        // Formats other than 0 and 1 can't be written, so the file for such a row is made as
        // format 0.
        path = Write(fileName, format == 0 || format == 1 ? format : 0, Spectrum(55.f, 2));
    } else {
        path = m_files.filePath(fileName);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Two header lines and no spectrum: the file opens and begins properly but has nothing to
        // import.
        file.write("#DATA_IDENTIFIER,ENVIRON_LIGHT_DATA\n#FORMAT_VERSION,01.00\n");
    }
    QVERIFY(!path.isEmpty());

    tIlluminantDataList::Data entry;
    QCOMPARE(m_model->InputFileIlluminantData(&entry, path, format), result);
    if (result != 0) {
        // The two name refusals have messages of their own. The other failing rows share result
        // 70010 and message 14.
        const int message = result == CModel::ErrorIlluminantNameStandard ? int(MessageIlluminantNameStandard)
                            : result == CModel::ErrorIlluminantNameTaken  ? int(MessageIlluminantNameTaken)
                                                                          : 14;
        QCOMPARE(m_messages, QList<int> { message });
        QCOMPARE(Names(), QStringList { "Office" });
        return;
    }
    // A name that is not the file's own is told with the name stored.
    const QString base = fileName.left(fileName.lastIndexOf(QLatin1Char('.')) >= 0
                                           ? fileName.lastIndexOf(QLatin1Char('.'))
                                           : fileName.size());
    // A file named only ".uid2" has no name to be altered, so the made-up "UserIlluminant1" is
    // stored without a message.
    if (base.isEmpty() || base == name) {
        QVERIFY(m_messages.isEmpty());
    } else {
        QCOMPARE(m_messages, QList<int> { MessageIlluminantNameCleaned });
        QCOMPARE(m_model->ErrorMessageText(MessageIlluminantNameCleaned),
                 GetErrorData(MessageIlluminantNameCleaned).message.arg(name));
    }
    QCOMPARE(Names(), QStringList({ "Office", name }));
    QCOMPARE(entry.Name, name);
    CModel::SELECT_LIIUMINANT_KIND kind;
    int index = -1;
    // The import moves the selection to the new entry: "Office" is slot 0, so the imported one is
    // 1.
    m_model->GetSelectIlluminantFileID(&kind, &index);
    QCOMPARE(index, 1);
    m_model->SetSelectIlluminantFileID(CModel::SELECT_LIIUMINANT_FILE, 1);
    tIlluminantData read;
    QCOMPARE(m_model->GetSelectIlluminantData(&read), 0);
    // Sample 10 of the ramp with base 55: 55 + 0.25 * 10 = 57.5.
    QCOMPARE(read.Spectrum[10], 55.f + 2.5f);
    // The tagged format carries the device number. A value file holds only the numbers, so device
    // 2 comes back as 0.
    QCOMPARE(read.Device, format == 0 ? 2 : 0);
}

void TestModelSettings::importOverAnIlluminant_data()
{
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("result");
    QTest::newRow("a good file replaces the spectrum") << true << 0;
    QTest::newRow("a broken file changes nothing") << false << 70011;
}

// Imports over slot 1 and checks both the stored record and its line in the display list, since
// the two could drift apart. The new file differs from the stored Booth in spectrum, device and
// date, so each change can be seen.
void TestModelSettings::importOverAnIlluminant()
{
    QFETCH(bool, valid);
    QFETCH(int, result);
    Store({ QStringLiteral("Office"), QStringLiteral("Booth") });
    tIlluminantData file = Spectrum(77.f, 3);
    file.Date = QStringLiteral("20250102030405");
    QString path = Write(QStringLiteral("Booth.uid2"), 0, file);
    if (!valid) {
        QFile broken(path);
        QVERIFY(broken.open(QIODevice::Append));
        broken.write("#BEGIN_SPECTRUM_DATA\n");
        broken.close();
        // Written a second block after the first: rewrite with a bad value.
        QVERIFY(broken.open(QIODevice::ReadOnly));
        // replace acts on every occurrence, so the line "x" lands after the first marker as well
        // as the appended one. The first block then starts with something that is no number.
        QByteArray bytes = broken.readAll().replace("#BEGIN_SPECTRUM_DATA\n", "#BEGIN_SPECTRUM_DATA\nx\n");
        broken.close();
        QVERIFY(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
        broken.write(bytes);
    }
    tIlluminantData record;
    record.Name = QStringLiteral("Booth");
    // The overload for an existing entry takes the slot to replace, here 1, and a record that
    // carries the name. A failure returns 70011, where an import as a new entry returns 70010.
    QCOMPARE(m_model->InputFileIlluminantData(record, 1, path, 0), result);
    m_model->SetSelectIlluminantFileID(CModel::SELECT_LIIUMINANT_FILE, 1);
    tIlluminantData stored;
    QCOMPARE(m_model->GetSelectIlluminantData(&stored), 0);
    QCOMPARE(Names(), QStringList({ "Office", "Booth" }));
    const tIlluminantDataList::Data& slot = m_model->GetIlluminantDataList().List[1];
    if (result == 0) {
        QVERIFY(m_messages.isEmpty());
        QCOMPARE(stored.Spectrum[0], 77.f);
        QCOMPARE(slot.Device, 3);
        QCOMPARE(slot.Date, QStringLiteral("2025/01/02 03:04:05"));
    } else {
        // The value that is no number is named with its line.
        QCOMPARE(m_messages, QList<int> { MessageIlluminantFileValue });
        // Booth's own values from Store are still there: base 20 and device 1.
        QCOMPARE(stored.Spectrum[0], 20.f);
        QCOMPARE(slot.Device, 1);
    }
}

// The args column holds what the message must name: the number of values found, or the line and
// the text that is no number.
void TestModelSettings::importRefusalNamesTheCause_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("over");
    QTest::addColumn<int>("message");
    QTest::addColumn<QStringList>("args");

    QStringList lines;
    // Values from 1.0000 to 5.0000 in steps of 0.01. The rows cut this list to the length they
    // need, so the count is the only thing wrong in the first three.
    for (int i = 0; i < 401; ++i)
        lines << QString::number(1.0 + i * 0.01, 'f', 4);
    const auto file = [](const QStringList& values) { return (values.join('\n') + '\n').toUtf8(); };
    QTest::newRow("98 values") << "Lamp.uid" << file(lines.mid(0, 98)) << false << int(MessageIlluminantFileCount)
                               << QStringList { "98" };
    QTest::newRow("a 1 nm lamp") << "Lamp.uid" << file(lines) << false << int(MessageIlluminantFileCount)
                                 << QStringList { "401" };
    QTest::newRow("too few values over a stored one")
        << "Booth.uid" << file(lines.mid(0, 50)) << true << int(MessageIlluminantFileCount) << QStringList { "50" };
    QStringList nan = lines.mid(0, 97);
    nan[9] = QStringLiteral("nan");
    QTest::newRow("nan") << "Lamp.uid" << file(nan) << false << int(MessageIlluminantFileValue)
                         << QStringList { "10", "nan" };
    QStringList word = lines.mid(0, 97);
    word[0] = QStringLiteral("value");
    QTest::newRow("a word over a stored one") << "Booth.uid" << file(word) << true << int(MessageIlluminantFileValue)
                                              << QStringList { "1", "value" };
}

// Writes the bytes as they stand and imports them as format 1, either as a new entry or over Booth
// in slot 1. Both ways must show the same message for the same cause and leave the store as it
// was.
void TestModelSettings::importRefusalNamesTheCause()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, over);
    QFETCH(int, message);
    QFETCH(QStringList, args);
    Store({ QStringLiteral("Office"), QStringLiteral("Booth") });
    const QString path = m_files.filePath(fileName);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();

    if (over) {
        tIlluminantData record;
        record.Name = QStringLiteral("Booth");
        QVERIFY(FuncFailed(m_model->InputFileIlluminantData(record, 1, path, 1)));
    } else {
        tIlluminantDataList::Data entry;
        QVERIFY(FuncFailed(m_model->InputFileIlluminantData(&entry, path, 1)));
    }
    QCOMPARE(m_messages, QList<int> { message });
    QString expected = GetErrorData(message).message;
    // Each arg call fills the lowest-numbered placeholder left, so the list has to be in the order
    // of the message: first the line, then the text.
    for (const QString& arg : args)
        expected = expected.arg(arg);
    QCOMPARE(m_model->ErrorMessageText(message), expected);
    // Nothing was stored, nothing replaced.
    QCOMPARE(Names(), QStringList({ "Office", "Booth" }));
    m_model->SetSelectIlluminantFileID(CModel::SELECT_LIIUMINANT_FILE, 1);
    tIlluminantData stored;
    QCOMPARE(m_model->GetSelectIlluminantData(&stored), 0);
    QCOMPARE(stored.Spectrum[0], 20.f);
}

void TestModelSettings::dimLampExportedAndImportedAgain_data()
{
    QTest::addColumn<uint>("format");
    QTest::newRow("uid2") << 0u;
    QTest::newRow("uid") << 1u;
}

// Checks that very small values survive the way through a file. With four decimals 2e-5 would be
// written as 0.0000 and 1.2e-4 as 0.0001, and the lamp would be lost.
void TestModelSettings::dimLampExportedAndImportedAgain()
{
    QFETCH(uint, format);
    // A dim lamp, 2e-5 to 1.2e-4, stored as the only user illuminant.
    tIlluminantData* records = new tIlluminantData[1];
    records[0] = Spectrum(0.f);
    records[0].Name = QStringLiteral("Dim");
    for (int i = 0; i < ILLUMINANT_SPECTRUM_COUNT; ++i) {
        const double x = double(i) / (ILLUMINANT_SPECTRUM_COUNT - 1);
        records[0].Spectrum[i] = float(2e-5 + 1e-4 * std::sin(3.14159265 * x) * std::sin(3.14159265 * x));
    }
    // Copied before the array is handed to the store. The comparison at the end uses this copy and
    // doesn't touch the array again.
    const tIlluminantData stored = records[0];
    {
        CIlluminantData store;
        QCOMPARE(store.SetIlluminantData(1u, records), 0);
    }
    m_model.reset();
    MakeModel();

    m_model->SetSelectIlluminantFileID(CModel::SELECT_LIIUMINANT_FILE, 0);
    // The name differs from the stored "Dim", which is still listed. An import under the same name
    // would be refused as taken.
    const QString path = m_files.filePath(format == 0 ? QStringLiteral("Dim again.uid2") : QStringLiteral("Dim again.uid"));
    QCOMPARE(m_model->OutputFileIlluminantData(path, format), 0);
    tIlluminantDataList::Data entry;
    QCOMPARE(m_model->InputFileIlluminantData(&entry, path, format), 0);
    QVERIFY(m_messages.isEmpty());
    m_model->SetSelectIlluminantFileID(CModel::SELECT_LIIUMINANT_FILE, 1);
    tIlluminantData back;
    QCOMPARE(m_model->GetSelectIlluminantData(&back), 0);
    QCOMPARE(back.Name, QStringLiteral("Dim again"));
    // QCOMPARE on floats allows a relative difference of about 1 in 100000, so the file has to
    // keep around five significant digits, however small the value.
    for (int i = 0; i < ILLUMINANT_SPECTRUM_COUNT; ++i)
        QCOMPARE(back.Spectrum[i], stored.Spectrum[i]);
}

void TestModelSettings::exportSelected_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<uint>("format");
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("result");
    QTest::newRow("stored, tagged") << int(CModel::SELECT_LIIUMINANT_FILE) << 0u << "out.uid2" << 0;
    QTest::newRow("stored, values") << int(CModel::SELECT_LIIUMINANT_FILE) << 1u << "out.uid" << 0;
    QTest::newRow("stored, format 7") << int(CModel::SELECT_LIIUMINANT_FILE) << 7u << "out.uid2" << 70009;
    QTest::newRow("no source") << 4 << 0u << "out.uid2" << 10019;
    // /dev/full is a Linux device that can be opened but fails each write with "No space left on
    // device". This gives a full disk without any preparation.
    QTest::newRow("disk full") << int(CModel::SELECT_LIIUMINANT_FILE) << 0u << "/dev/full" << 70002;
}

// Exports slot 1, Booth, and reads the file back with IlluminantFile, so that the result doesn't
// depend on the model's own import.
void TestModelSettings::exportSelected()
{
    QFETCH(int, kind);
    QFETCH(uint, format);
    QFETCH(QString, target);
    QFETCH(int, result);
    Store({ QStringLiteral("Office"), QStringLiteral("Booth") });
    const QString path = target.startsWith('/') ? target : m_files.filePath(target);
    // An earlier row leaves out.uid2 in the shared folder. Without this the row with format 7
    // would find that file and fail its check that nothing was written.
    if (!target.startsWith('/'))
        QFile::remove(path);
    m_model->SetSelectIlluminantFileID(static_cast<CModel::SELECT_LIIUMINANT_KIND>(kind), 1);
    QCOMPARE(m_model->OutputFileIlluminantData(path, format), result);
    if (result != 0) {
        // A file that could not be written is named with its cause.
        QCOMPARE(m_messages, QList<int> { result == 70002 ? MessageFilesNotWritten : 2 });
        if (result == 70002)
            QCOMPARE(m_model->ErrorMessageText(MessageFilesNotWritten),
                     GetErrorData(MessageFilesNotWritten).message.arg(path + ": No space left on device"));
        if (!target.startsWith('/'))
            QVERIFY(!QFile::exists(path));
        return;
    }
    tIlluminantData back;
    QCOMPARE(IlluminantFile::Input(back, path, format), 0);
    // Booth's ramp has base 20, so sample 3 is 20 + 0.25 * 3 = 20.75.
    QCOMPARE(back.Spectrum[3], 20.f + 0.75f);
}

// A file system that is full: the older file of the name is kept, no cut
// file or temporary is left, and the message names the file and the cause.
void TestModelSettings::exportOnAFullDisk()
{
    // Needs a small file system of its own to fill. Where it can't be mounted the test is skipped
    // with the reason, not failed.
    CSmallFileSystem disk(16);
    if (!disk.IsMounted())
        QSKIP(qPrintable(disk.Reason()));
    Store({ QStringLiteral("Office"), QStringLiteral("Booth") });
    const QString path = disk.Path() + QStringLiteral("/Booth.uid2");
    {
        // The older file has to be written before the disk is filled. The braces close it before
        // the export works on the same path.
        QFile older(path);
        QVERIFY(older.open(QIODevice::WriteOnly));
        QCOMPARE(older.write("older\n"), qint64(6));
    }
    QVERIFY(disk.LeaveFree(0));
    m_model->SetSelectIlluminantFileID(CModel::SELECT_LIIUMINANT_FILE, 1);
    m_messages.clear();
    QCOMPARE(m_model->OutputFileIlluminantData(path, 0), FuncRetCode(70002));
    QCOMPARE(m_messages, QList<int> { MessageFilesNotWritten });
    QCOMPARE(m_model->ErrorMessageText(MessageFilesNotWritten),
             GetErrorData(MessageFilesNotWritten).message.arg(path + ": No space left on device"));
    QFile kept(path);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("older\n"));
    // Hidden files are listed too, so a temporary whose name starts with a dot would also be
    // noticed.
    QCOMPARE(QDir(disk.Path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
             (QStringList { "Booth.uid2", "filler" }));
}

// The handheld reports kind 3 on connecting, but the record made from it has device 2 and its file
// names the VR-3. The two numberings are separate and must not be mixed.
void TestModelSettings::handheldVR3WLIsRecordedAsVR3()
{
    QCOMPARE(VXSim_Plug(DI_MODEL_VR3WL, 4321), 0);
    const tIlluminantData lamp = Spectrum(30.f);
    // The simulated device needs an illuminant of its own before the model can take one over from
    // it.
    QCOMPARE(VXSim_SetUserIlluminant(lamp.Spectrum), 0);
    unsigned kind = 0;
    unsigned serial = 0;
    QCOMPARE(m_model->ConnectVRSDK(&kind, &serial), 0);
    QCOMPARE(kind, 3u);
    m_model->SetSelectIlluminantFileID(CModel::SELECT_LIIUMINANT_VRSDK, 0);
    tIlluminantDataList::Data entry;
    QCOMPARE(m_model->AddIlluminantData(&entry), 0);
    // The home starts without illuminants, so the added one is in slot 0.
    QCOMPARE(m_model->GetIlluminantDataList().List[0].Device, 2);
    const QString path = m_files.filePath(QStringLiteral("VR-3.uid2"));
    QCOMPARE(m_model->OutputFileIlluminantData(path, 0), 0);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().contains("#INSTRUMENTATION,Qelvarin VR-3\n"));
    m_model->DisconnectVRSDK();
}

void TestModelSettings::lx610KNotAttached()
{
    LXSim_Reset();
    LXSim_UnplugAll();
    // Both start at 7, so a failed connection that wrote to them could be noticed. The kind is
    // compared below.
    unsigned kind = 7;
    unsigned serial = 7;
    QCOMPARE(m_model->ConnectVADUD(&kind, &serial), 40002);
    QCOMPARE(m_messages, QList<int> { 11 });
    QCOMPARE(kind, 7u);
    // Disconnecting when nothing was connected counts as success.
    QCOMPARE(m_model->DisconnectVADUD(), 0);
    m_model->SetSelectIlluminantFileID(CModel::SELECT_LIIUMINANT_VADUD, 0);
    tIlluminantDataList::Data entry;
    QCOMPARE(m_model->AddIlluminantData(&entry), 10021);
    QCOMPARE(Names(), QStringList());
}

void TestModelSettings::renameToALongClashingName()
{
    const QString taken(100, 'x');
    Store({ taken, QStringLiteral("Booth") });
    m_model->SetSelectIlluminantFileID(CModel::SELECT_LIIUMINANT_FILE, 1);
    // Another's name is refused: no name made from it takes its place.
    QString name = taken;
    QCOMPARE(m_model->EditIlluminanceItem(name), CModel::ErrorIlluminantNameTaken);
    QCOMPARE(m_messages, QList<int> { MessageIlluminantNameTaken });
    QCOMPARE(Names(), QStringList({ taken, QStringLiteral("Booth") }));
    // A beginning of the taken name is not a clash. Slot 0, which holds the 100 characters, is
    // itself the one renamed here, and the variable is compared after the call, so a call that
    // altered the name would be noticed.
    QString shorter(99, 'x');
    m_model->SetSelectIlluminantFileID(CModel::SELECT_LIIUMINANT_FILE, 0);
    QCOMPARE(m_model->EditIlluminanceItem(shorter), 0);
    QCOMPARE(shorter, QString(99, 'x'));
}

// A data group is a folder of the same name under both Chart and Density. The numbered subfolders
// show that the folders were moved with their content and not made anew.
void TestModelSettings::renamingTheCurrentGroupMovesItsFolders()
{
    const QString home = m_model->GetDocumentData()->GetHomePath();
    QVERIFY(QDir().mkpath(home + "/Chart/Data/00001"));
    QVERIFY(QDir().mkpath(home + "/Density/Data/00002"));
    QVERIFY(QDir().mkpath(home + "/Chart/Other"));
    QVERIFY(QDir().mkpath(home + "/Density/Other"));
    // The folders were made after the model had started, so the list of groups has to be read
    // again before it can name them.
    m_model->GetDocumentData()->ReadUserEnvironment();
    tSetting setting = m_model->GetSetting();
    setting.Environment = QStringLiteral("Data");
    QCOMPARE(m_model->SetSetting(setting), 0);
    QCOMPARE(m_model->GetUserEnvironments(), QStringList({ "Data", "Other" }));

    QSignalSpy reloaded(m_model.get(), &CModel::ReadDesignationChartFinished);
    // Position decides what is renamed: "Data" at 0 becomes "Lab", "Other" stays and "New" is
    // added at the end. The current group in the settings follows the rename.
    m_model->SetUserEnvironments({ "Lab", "Other", "New" });
    QVERIFY(m_messages.isEmpty());
    QCOMPARE(m_model->GetUserEnvironments(), QStringList({ "Lab", "Other", "New" }));
    QVERIFY(QDir(home + "/Chart/Lab/00001").exists());
    QVERIFY(QDir(home + "/Density/Lab/00002").exists());
    QVERIFY(!QDir(home + "/Chart/Data").exists());
    QCOMPARE(m_model->GetSetting().Environment, QStringLiteral("Lab"));
    QVERIFY(reloaded.count() >= 1);

    // A fresh start reads the renamed group from the settings file.
    m_model.reset();
    MakeModel();
    QCOMPARE(m_model->GetSetting().Environment, QStringLiteral("Lab"));
}

// A rename touches two stores, and here only one of them can follow. The group must then keep its
// old name in the list, in the settings and on disk.
void TestModelSettings::aRenameTheStoreCannotMakeIsReported()
{
    const QString home = m_model->GetDocumentData()->GetHomePath();
    QVERIFY(QDir().mkpath(home + "/Chart/Data/00001"));
    QVERIFY(QDir().mkpath(home + "/Density/Data"));
    QVERIFY(QDir().mkpath(home + "/Chart/Taken")); // a folder no group lists
    QVERIFY(QFile(home + "/Chart/Taken").exists());
    m_model->GetDocumentData()->ReadUserEnvironment();
    QCOMPARE(m_model->GetUserEnvironments(), QStringList({ "Data", "Taken" }));
    QDir(home + "/Chart/Taken").removeRecursively();
    // Density/Data can't take the name Density/Lab, which exists, while nothing stands in the way
    // under Chart. The last check shows that Chart/Data is still in place, so the group isn't left
    // half renamed.
    QVERIFY(QDir().mkpath(home + "/Density/Lab")); // the target exists in one store
    tSetting setting = m_model->GetSetting();
    setting.Environment = QStringLiteral("Data");
    QCOMPARE(m_model->SetSetting(setting), 0);

    QCOMPARE(m_model->SetUserEnvironments({ "Lab", "Taken" }), CDocumentFile::ErrorGroupRename);
    QCOMPARE(m_messages, QList<int> { MessageDataGroupRenameFailed });
    QCOMPARE(m_model->GetUserEnvironmentFailure().From, QStringLiteral("Data"));
    QCOMPARE(m_model->GetUserEnvironmentFailure().To, QStringLiteral("Lab"));
    QCOMPARE(m_model->GetUserEnvironments().first(), QStringLiteral("Data"));
    QCOMPARE(m_model->GetSetting().Environment, QStringLiteral("Data"));
    QVERIFY(QDir(home + "/Chart/Data/00001").exists());
}

QTEST_MAIN(TestModelSettings)
#include "tst_modelsettings.moc"
