// "Save Measurement data": file names and suffixes, the input messages, the
// overwrite question, saving to a folder and to a printer over a real HTTP
// listener (the temporary file goes whatever the outcome), Cancel refused
// while an upload runs, stored printers that fail their checks, the printer
// password kept in the keyring only, a printer registered twice, and folders
// shown with their last part.
#include <QFile>
#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include "CVCMeasureDataSave.h"
#include "CVCPrinterAdd.h"
#include "DensityOutRig.h"
#include "ModalWatcher.h"
#include "PrinterPeer.h"
#include "MessageTables.h"
#include "common/tests/SmallFileSystem.h"
#include "ui_MeasureDataSaveDialog.h"
#include "ui_PrinterAddDialog.h"

namespace {

// Given to Initialize() in the tests that save data; the settings tests call Initialize() with no
// arguments instead.
const char* const DATE = "2024/03/01 09:30:00";
// Body of the page a PrinterPeer returns when an upload is to be accepted. The pages for refusals
// also come with status 200, so this text is what makes the difference.
const QByteArray SUCCESS = "SUCCESS. Data were written to the machine.";

} // namespace

// Each test stores a save setting in the rig's model, then builds a real dialog on that model,
// clicks its buttons and looks at what is left on disk, in the dialog and at the peer. Messages
// reach the tests by two ways: codes collected in m_rig.codes, and texts of message boxes
// collected by a ModalWatcher. Most tests check both kinds or the one that applies, so a message
// that moves from one to the other shows up as a failure.
class TestMeasureDataSave : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void saveToFolder_data();
    void saveToFolder();
    void saveOnAFullDisk();
    void inputMessages_data();
    void inputMessages();
    void overwriteQuestion_data();
    void overwriteQuestion();
    void saveToPrinter_data();
    void saveToPrinter();
    void cancelRefusedWhileUploading();
    void storedPrinterFailingChecks_data();
    void storedPrinterFailingChecks();
    void registeredPrinterKeepsPasswordInKeyring();
    void passwordInClearIsNamedOncePerPrinter_data();
    void passwordInClearIsNamedOncePerPrinter();
    void settingsModeRegistersPrinter();
    void printerRegisteredTwice_data();
    void printerRegisteredTwice();
    void folderShowsItsLastPart_data();
    void folderShowsItsLastPart();

private:
    void StoreSetting(int kind, const QList<tPrinterSetting>& printers = {});
    // Lists the data files lying in the home directory, where the copy for an upload is made; an
    // empty list after an upload means the copy was removed.
    QStringList HomeFiles() const;

    // Shared by all tests and started again by init(), so a test may stop or restart it freely.
    DensityOutRig m_rig;
    // One folder serves the whole run, so init() has to empty it between rows.
    QTemporaryDir m_dir;
};

// Fills an "Add Printer" dialog with printer "Press" at `address`, port 30091,
// and presses OK; any other dialog is rejected (null is returned).
static CVCPrinterAdd* FillPrinterAdd(QDialog* d, const QString& password, const QString& address)
{
    // The watcher's callback gets a plain QDialog, so the cast decides whether this is the
    // expected dialog. Rejecting any other one ends its modal loop, which would otherwise block
    // the click that opened it.
    auto* add = qobject_cast<CVCPrinterAdd*>(d);
    if (!add) {
        d->reject();
        return nullptr;
    }
    add->GetForm()->editPrinterName->setText(QStringLiteral("Press"));
    add->GetForm()->editPassword->setText(password);
    add->SetIPAddress(address);
    add->GetForm()->editPort->setText(QStringLiteral("30091"));
    // The click is handled before it returns. If the dialog refuses the entries it is still
    // visible afterwards, which is how printerRegisteredTwice knows that it must press Cancel.
    add->GetForm()->pushOK->click();
    return add;
}

void TestMeasureDataSave::initTestCase()
{
    // Set before the rig first starts. folderShowsItsLastPart expects the default save folder to
    // end in these two names, "QELVARIN/Mervik".
    QCoreApplication::setOrganizationName(QStringLiteral("QELVARIN"));
    QCoreApplication::setApplicationName(QStringLiteral("Mervik"));
    QVERIFY(m_dir.isValid());
}

// Qt Test runs this before every test function and before every data row, so no row sees the files
// or settings of the one before.
void TestMeasureDataSave::init()
{
    QVERIFY(m_rig.Start());
    // Device 0 is the default for the tests; saveToFolder stores the density again for the device
    // of its row.
    QVERIFY(m_rig.StoreDensity(0));
    // A leftover A12.txt would bring up the overwrite question in the next row and break the
    // comparisons of the folder's listing.
    for (const QFileInfo& info : QDir(m_dir.path()).entryInfoList(QDir::Files))
        QFile::remove(info.filePath());
}

// Writes a complete setting through the model: kind 0 saves to a folder, kind 1 to a printer. It
// must run before the dialog is initialized, as the dialog shows what is stored then.
void TestMeasureDataSave::StoreSetting(int kind, const QList<tPrinterSetting>& printers)
{
    tAdjustDensitySaveSetting setting;
    // Set for printers too, so settingsModeRegistersPrinter can check that the folder survives a
    // change to printers.
    setting.Folders[0] = m_dir.path();
    for (int i = 0; i < printers.size(); ++i)
        setting.Printers[i] = printers[i];
    setting.SaveLocation = kind;
    QCOMPARE(m_rig.model->SetAdjustDensitySaveSetting(setting), FuncRetCode(0));
}

QStringList TestMeasureDataSave::HomeFiles() const
{
    // Both suffixes a save can produce are listed; Setting.bin, which lives in the same directory,
    // does not match.
    return QDir(GetHomeDirectory()).entryList({ QStringLiteral("*.txt"), QStringLiteral("*.vrd") }, QDir::Files);
}

void TestMeasureDataSave::saveToFolder_data()
{
    QTest::addColumn<QString>("printID");
    QTest::addColumn<QString>("addName");
    QTest::addColumn<int>("templateType");
    QTest::addColumn<int>("device");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("PrintID and additional name") << "A12" << "X" << 1 << 0 << "A12_X.txt";
    QTest::newRow("PrintID alone") << "A12" << "" << 1 << 0 << "A12.txt";
    // The suffix depends on two columns together: template type 0 with device 2 or 3 gives .vrd,
    // while type 0 with device 0, or type 1 with device 2, gives .txt.
    QTest::newRow("VR-3 spectral is rotated") << "A12" << "X" << 0 << 2 << "A12_X.vrd";
    QTest::newRow("VR-3 WL spectral is rotated") << "A12" << "" << 0 << 3 << "A12.vrd";
    QTest::newRow("VR-8 spectral is text") << "A12" << "" << 0 << 0 << "A12.txt";
    // The hyphen and the underscore also show which signs a PrintID may hold, against the refused
    // ones in inputMessages_data().
    QTest::newRow("VR-3 colorimetric is text") << "B-7_c" << "" << 1 << 2 << "B-7_c.txt";
}

void TestMeasureDataSave::saveToFolder()
{
    QFETCH(QString, printID);
    QFETCH(QString, addName);
    QFETCH(int, templateType);
    QFETCH(int, device);
    QFETCH(QString, fileName);
    // Replaces the density of device 0 from init(), so that the stored data and the device given
    // to Initialize() agree.
    QVERIFY(m_rig.StoreDensity(device));
    StoreSetting(0);
    CVCMeasureDataSave dialog(m_rig.model.get(), nullptr);
    dialog.Initialize(QString::fromLatin1(DATE), unsigned(device), 1, templateType, 0);
    dialog.SetTextPrintID(printID);
    dialog.SetTextAddFileName(addName);
    dialog.show();
    // Saving to a folder is finished when click() returns, so the checks follow at once without
    // waiting.
    dialog.GetForm()->pushSave->click();
    QCOMPARE(m_rig.codes, QList<int>());
    QCOMPARE(dialog.result(), 1);
    // The label shows the name without its suffix: "A12_X" for the file A12_X.txt.
    QCOMPARE(dialog.GetForm()->labelSaveFileName->text(), QFileInfo(fileName).completeBaseName());
    const QString path = m_dir.filePath(fileName);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const bool rotated = fileName.endsWith(QLatin1String(".vrd"));
    // Each byte is rotated right by one bit: 'O' is 0x4F, 01001111, and becomes 10100111, 0xA7;
    // 'R' 0x52 becomes 0x29 and 'I' 0x49 becomes 0xA4.
    QCOMPARE(bytes.left(3), rotated ? QByteArray("\xA7\x29\xA4") : QByteArray("ORI")); // "ORI" rotated
    // The whole listing is compared, so a file left under another name or suffix fails the row as
    // well.
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), QStringList({ fileName }));
    // The dialog hands back what was entered.
    tAdjustDensitySaveSetting out;
    dialog.GetAdjustDensitySettingData(&out);
    QCOMPARE(out.PrintID, printID);
    QCOMPARE(out.AddFileName, addName);
    QCOMPARE(out.Folders[0], m_dir.path());
    QCOMPARE(out.SaveLocation, 0);
}

void TestMeasureDataSave::inputMessages_data()
{
    QTest::addColumn<QString>("printID");
    QTest::addColumn<QString>("addName");
    QTest::addColumn<int>("message");
    QTest::newRow("empty PrintID") << "" << "" << 41;
    // An additional name does not make up for a missing PrintID; the message is the same 41.
    QTest::newRow("empty PrintID with additional name") << "" << "X" << 41;
    // Taken as a path, this name would put the file beside the test folder, which is why
    // inputMessages() also looks into the parent folder.
    QTest::newRow("path separator") << "../A12" << "" << 47;
    QTest::newRow("backslash") << "A\\12" << "" << 47;
    QTest::newRow("quote") << "A\"12" << "" << 47;
    QTest::newRow("space") << "A 12" << "" << 47;
    QTest::newRow("line break") << "A\n12" << "" << 47;
    // The literal is split because a hex escape takes every hex digit that follows: "\xA9" "12"
    // written as one would be read as a single escape.
    QTest::newRow("non-ASCII") << QString::fromUtf8("A\xC3\xA9" "12") << "" << 47;
    // With ".txt" the name would be 251 + 4 = 255 characters long, and it is refused before any
    // file is made.
    QTest::newRow("too long") << QString(251, QLatin1Char('A')) << "" << 47;
}

void TestMeasureDataSave::inputMessages()
{
    QFETCH(QString, printID);
    QFETCH(QString, addName);
    QFETCH(int, message);
    StoreSetting(0);
    CVCMeasureDataSave dialog(m_rig.model.get(), nullptr);
    dialog.Initialize(QString::fromLatin1(DATE), 0, 1, 1, 0);
    dialog.SetTextPrintID(printID);
    dialog.SetTextAddFileName(addName);
    dialog.show();
    dialog.GetForm()->pushSave->click();
    // Exactly one message is expected, even where more than one thing could be said about the
    // input.
    QCOMPARE(m_rig.codes, QList<int>({ message }));
    QVERIFY(dialog.isVisible());
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), QStringList());
    // Names starting with A12 are searched for in the parent of the test folder, where "../A12"
    // would have ended up.
    QCOMPARE(QDir(m_dir.path() + QStringLiteral("/..")).entryList({ QStringLiteral("A12*") }), QStringList());
}

void TestMeasureDataSave::overwriteQuestion_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("written");
    // The button travels through the table as an int and is turned back into a StandardButton in
    // the test.
    QTest::newRow("yes overwrites") << int(QMessageBox::Yes) << true;
    QTest::newRow("no keeps the file") << int(QMessageBox::No) << false;
}

void TestMeasureDataSave::overwriteQuestion()
{
    QFETCH(int, answer);
    QFETCH(bool, written);
    StoreSetting(0);
    const QString path = m_dir.filePath(QStringLiteral("A12.txt"));
    QFile old(path);
    // The file has to exist before Save is clicked, or no question is asked.
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    // Must exist before the click: the question is modal, so click() returns only once the watcher
    // has answered it.
    ModalWatcher watcher;
    watcher.answer = QMessageBox::StandardButton(answer);
    CVCMeasureDataSave dialog(m_rig.model.get(), nullptr);
    dialog.Initialize(QString::fromLatin1(DATE), 0, 1, 1, 0);
    dialog.SetTextPrintID(QStringLiteral("A12"));
    dialog.show();
    dialog.GetForm()->pushSave->click();
    // The question names the file without its folder, and it is asked once.
    QCOMPARE(watcher.boxes, QStringList({ "A12.txt already exists. Are you sure you want to overwrite?" }));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll() != "old", written);
    // Answering No leaves the dialog open so another name can be entered; Yes saves and closes it.
    QCOMPARE(dialog.isVisible(), !written);
}

// A folder on a disk that is full: the older file of the name is kept,
// nothing cut is left, the message names the file and the cause, and the
// dialog stays open for another choice.  The copy made for an upload is
// written by the same model call into the data folder.
void TestMeasureDataSave::saveOnAFullDisk()
{
    CSmallFileSystem disk(16);
    // Where the small disk cannot be mounted, the test is skipped with the reason rather than
    // failed.
    if (!disk.IsMounted())
        QSKIP(qPrintable(disk.Reason()));
    tAdjustDensitySaveSetting setting;
    // StoreSetting() always points at the test folder, so the setting is built here by hand with
    // the full disk as its folder.
    setting.Folders[0] = disk.Path();
    setting.SaveLocation = 0;
    QCOMPARE(m_rig.model->SetAdjustDensitySaveSetting(setting), FuncRetCode(0));
    const QString path = disk.Path() + QStringLiteral("/A12.txt");
    {
        // The inner block closes the file, so its six bytes are on the disk before LeaveFree()
        // takes the remaining room.
        QFile older(path);
        QVERIFY(older.open(QIODevice::WriteOnly));
        QCOMPARE(older.write("older\n"), qint64(6));
    }
    QVERIFY(disk.LeaveFree(0));
    ModalWatcher watcher; // answers the overwrite question
    watcher.answer = QMessageBox::Yes;
    CVCMeasureDataSave dialog(m_rig.model.get(), nullptr);
    dialog.Initialize(QString::fromLatin1(DATE), 0, 1, 1, 0);
    dialog.SetTextPrintID(QStringLiteral("A12"));
    dialog.show();
    dialog.GetForm()->pushSave->click();
    QCOMPARE(m_rig.codes, QList<int>({ MessageFilesNotWritten }));
    // The text is built from the message table with the full path and the system's cause, so it
    // has to name the target A12.txt and not some intermediate file.
    QCOMPARE(m_rig.model->ErrorMessageText(MessageFilesNotWritten),
             GetErrorData(MessageFilesNotWritten).message.arg(path + QStringLiteral(": No space left on device")));
    QVERIFY(dialog.isVisible());
    QFile kept(path);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("older\n"));
    // Hidden files are listed too, so a partly written file under a hidden name would be found.
    // The "filler" entry belongs to the small disk and not to the save.
    QCOMPARE(QDir(disk.Path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), (QStringList { "A12.txt", "filler" }));
}

void TestMeasureDataSave::saveToPrinter_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QString>("warning"); // empty: accepted without a message
    QTest::newRow("success") << SUCCESS << QString();
    // The printer's own sentence is shown as it is, while a page that is not recognised, as in the
    // next row, becomes "Access Error".
    QTest::newRow("too large") << QByteArray("Data size is too large.") << "Data size is too large.";
    QTest::newRow("unknown page") << QByteArray("hello") << "Access Error";
}

void TestMeasureDataSave::saveToPrinter()
{
    QFETCH(QByteArray, page);
    QFETCH(QString, warning);
    PrinterPeer peer;
    // The status is 200 in every row, so only the text of the page can decide between success and
    // warning.
    peer.handler = [&](const PeerRequest&, int) { return PeerAnswer::Page(200, page); };
    // The port is known only once the peer exists, so the peer is made before the setting is
    // stored.
    StoreSetting(1, { { QStringLiteral("Press"), QStringLiteral("pw"), QStringLiteral("127.0.0.1"), peer.PortText() } });
    ModalWatcher watcher;
    CVCMeasureDataSave dialog(m_rig.model.get(), nullptr);
    dialog.Initialize(QString::fromLatin1(DATE), 0, 1, 1, 0);
    dialog.SetTextPrintID(QStringLiteral("A12"));
    dialog.show();
    QVERIFY(dialog.GetForm()->radioPrinter->isChecked());
    QCOMPARE(dialog.GetForm()->tableSaveList->rowCount(), 1);
    // The password is never shown.
    for (int c = 0; c < dialog.GetForm()->tableSaveList->columnCount(); ++c)
        QVERIFY(dialog.GetForm()->tableSaveList->item(0, c)->text() != QLatin1String("pw"));
    dialog.GetForm()->pushSave->click();
    // Unlike a save to a folder, the click only starts the upload; the transfer goes on in the
    // event loop that the QTRY macros run below.
    QVERIFY(dialog.IsUploading());
    QVERIFY(!dialog.GetForm()->pushSave->isEnabled());
    // The three minutes are an upper limit, and the wait ends as soon as the upload does.
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.IsUploading(), 180000);
    // One request means that neither success nor a refusal by the printer leads to another
    // attempt.
    QCOMPARE(peer.requests.size(), 1);
    QVERIFY(peer.requests.first().body.contains("filename=\"A12.txt\""));
    QVERIFY(peer.requests.first().body.contains("ORIGINATOR\t\"QELVARIN, INC.\""));
    // Checked right after the upload ends and before the dialog closes or the warning is looked
    // for, so the file must already be gone by then.
    QCOMPARE(HomeFiles(), QStringList()); // removed whatever the outcome
    if (warning.isEmpty()) {
        QTRY_VERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), 1);
        QCOMPARE(watcher.boxes, QStringList());
    } else {
        QTRY_COMPARE(watcher.boxes, QStringList({ warning }));
        // After a refusal the dialog stays open with its controls enabled again, so another
        // printer or folder can be tried.
        QVERIFY(dialog.isVisible());
        QVERIFY(dialog.GetForm()->pushSave->isEnabled());
        QVERIFY(dialog.GetForm()->cancelButton->isEnabled());
        QVERIFY(dialog.GetForm()->groupSaveLocation->isEnabled());
    }
    // The outcome of an upload is told in a message box, so no code may turn up in the rig in any
    // row.
    QCOMPARE(m_rig.codes, QList<int>());
}

void TestMeasureDataSave::cancelRefusedWhileUploading()
{
    PrinterPeer peer;
    // The peer takes the request and never answers, which keeps the upload running while the
    // attempts to close are made.
    peer.handler = [](const PeerRequest&, int) { return PeerAnswer::Nothing(); };
    StoreSetting(1, { { QStringLiteral("Press"), QStringLiteral("pw"), QStringLiteral("127.0.0.1"), peer.PortText() } });
    ModalWatcher watcher;
    CVCMeasureDataSave dialog(m_rig.model.get(), nullptr);
    // Set before Save is clicked; with these limits the upload gives up well within the 60 seconds
    // waited for below.
    dialog.SetUploadLimits(300, 1500, 4096);
    dialog.Initialize(QString::fromLatin1(DATE), 0, 1, 1, 0);
    dialog.SetTextPrintID(QStringLiteral("A12"));
    dialog.show();
    dialog.GetForm()->pushSave->click();
    QVERIFY(dialog.IsUploading());
    // Both ways out of a QDialog are tried, reject() and done(); each has to leave the dialog open
    // while the upload runs.
    dialog.reject();
    dialog.done(1);
    QVERIFY(dialog.isVisible());
    // The hanging printer fails within the deadline and the GUI keeps running.
    QTRY_COMPARE_WITH_TIMEOUT(watcher.boxes, QStringList({ "The printer did not answer in time." }), 60000);
    QCOMPARE(HomeFiles(), QStringList());
    // The same call that was refused above closes the dialog now that the upload has ended.
    dialog.reject();
    QVERIFY(!dialog.isVisible());
}

void TestMeasureDataSave::storedPrinterFailingChecks_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("port");
    QTest::addColumn<int>("message");
    // In the rows about the port the address is good, and in those about the address the port is
    // 80, so only one check can be the cause of the message.
    QTest::newRow("port of spaces") << "127.0.0.1" << "     " << 45;
    QTest::newRow("port over 65535") << "127.0.0.1" << "99999" << 45;
    QTest::newRow("address with empty groups") << "127..." << "80" << 44;
    // Each part must fit 0 to 255; 999 has the right number of digits but not the right value.
    QTest::newRow("address part over 255") << "127.0.0.999" << "80" << 44;
    // Registered by an earlier version: never sent to an address that names no one printer.
    QTest::newRow("unspecified address") << "0.0.0.0" << "80" << int(MessagePrinterAddressUnspecified);
    QTest::newRow("broadcast address") << "255.255.255.255" << "80" << int(MessagePrinterAddressBroadcast);
    QTest::newRow("multicast address") << "239.1.1.1" << "80" << int(MessagePrinterAddressMulticast);
}

void TestMeasureDataSave::storedPrinterFailingChecks()
{
    QFETCH(QString, address);
    QFETCH(QString, port);
    QFETCH(int, message);
    // The bad values are stored directly through the model, so they reach Save without passing the
    // "Add Printer" dialog.
    StoreSetting(1, { { QStringLiteral("Press"), QStringLiteral("pw"), address, port } });
    CVCMeasureDataSave dialog(m_rig.model.get(), nullptr);
    dialog.Initialize(QString::fromLatin1(DATE), 0, 1, 1, 0);
    dialog.SetTextPrintID(QStringLiteral("A12"));
    dialog.show();
    dialog.GetForm()->pushSave->click();
    QCOMPARE(m_rig.codes, QList<int>({ message }));
    // The check comes before any upload starts, and the data directory is left without a copy as
    // well.
    QVERIFY(!dialog.IsUploading());
    QVERIFY(dialog.isVisible());
    QCOMPARE(HomeFiles(), QStringList());
}

void TestMeasureDataSave::registeredPrinterKeepsPasswordInKeyring()
{
    const QString password = QStringLiteral("Kx9-pass");
    PrinterPeer peer;
    // Gets one entry for each request that carries an Authorization header, so the single true at
    // the end means one authenticated request with the right answer.
    QList<bool> fits;
    peer.handler = [&](const PeerRequest& request, int) {
        // The first request comes without credentials and is answered with a Digest challenge; the
        // client then repeats it with an answer worked out from the password.
        if (request.Header("Authorization").isEmpty())
            return PeerAnswer::Page(401, "no", "WWW-Authenticate: Digest realm=\"p\", nonce=\"n1\", qop=\"auth\"\r\n");
        fits << DigestAnswerFits(request, "admin", password.toLatin1(), "p", "n1");
        return PeerAnswer::Page(200, SUCCESS);
    };
    StoreSetting(1);
    tPrinterSetting printer { QStringLiteral("Press"), password, QStringLiteral("127.0.0.1"), peer.PortText() };
    QCOMPARE(m_rig.model->AddPrinterSetting(printer), FuncRetCode(0));

    // Setting.bin as it is right after the registration: the printer is in
    // it already, its password in no encoding.
    QFile file(GetHomeDirectory() + QStringLiteral("/Setting.bin"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    // Shows that the file really holds the printer, as big-endian UTF-16 or as plain text; without
    // this, an empty file would pass the password checks below. The length 10 is given because the
    // literal contains zero bytes.
    QVERIFY(bytes.contains(QByteArray("\0P\0r\0e\0s\0s", 10)) || bytes.contains(QByteArray("Press")));
    QByteArray bigEndian;
    // Builds the big-endian form by hand: 'K' becomes 00 4B. A zero high byte is enough because
    // the password is plain ASCII.
    for (QChar c : password)
        bigEndian.append('\0').append(char(c.unicode()));
    // The password is searched for as UTF-8, Latin-1, big-endian UTF-16 and UTF-16 in the
    // machine's own byte order.
    for (const QByteArray& form : { password.toUtf8(), password.toLatin1(), bigEndian,
                                    QByteArray(reinterpret_cast<const char*>(password.utf16()), password.size() * 2) }) {
        QVERIFY(!bytes.contains(form));
    }
    // A restart on exactly that file, as after a crash.
    m_rig.Stop();
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
    file.close();
    QVERIFY(m_rig.Restart());
    QVERIFY(m_rig.StoreDensity(0));
    QCOMPARE(m_rig.model->GetAdjustDensitySaveSetting().PrinterCount, 1);
    // The file has just been shown not to hold the password, so a match here means it was fetched
    // from the keyring.
    QCOMPARE(m_rig.model->GetAdjustDensitySaveSetting().Printers[0].Password, password);
    ModalWatcher watcher;
    CVCMeasureDataSave dialog(m_rig.model.get(), nullptr);
    dialog.Initialize(QString::fromLatin1(DATE), 0, 1, 1, 0);
    dialog.SetTextPrintID(QStringLiteral("A12"));
    dialog.show();
    dialog.GetForm()->pushSave->click();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), 180000);
    QCOMPARE(fits, QList<bool>({ true }));
    QCOMPARE(watcher.boxes, QStringList());
}

void TestMeasureDataSave::passwordInClearIsNamedOncePerPrinter_data()
{
    QTest::addColumn<QByteArray>("challenge"); // the WWW-Authenticate lines of the printers
    QTest::addColumn<bool>("named");
    QTest::newRow("basic") << QByteArray("WWW-Authenticate: Basic realm=\"p\"\r\n") << true;
    QTest::newRow("digest") << QByteArray("WWW-Authenticate: Digest realm=\"p\", nonce=\"n1\", qop=\"auth\"\r\n")
                            << false;
    // When the printer offers both, Digest has to be chosen although Basic is named first, so
    // nothing readable is sent and no message appears.
    QTest::newRow("basic and digest offered")
        << QByteArray("WWW-Authenticate: Basic realm=\"p\"\r\nWWW-Authenticate: Digest realm=\"p\", nonce=\"n1\"\r\n")
        << false;
}

// A printer that takes its password only with Basic authentication gets it
// readable, as it asks: the upload goes through as any other, and the person
// is told so once for that printer; another such printer is told of again.
void TestMeasureDataSave::passwordInClearIsNamedOncePerPrinter()
{
    QFETCH(QByteArray, challenge);
    QFETCH(bool, named);
    PrinterPeer first;
    PrinterPeer second;
    // Collects the Authorization headers of both printers in the order of the uploads.
    QList<QByteArray> answers;
    for (PrinterPeer* peer : { &first, &second }) {
        peer->handler = [&](const PeerRequest& request, int) {
            const QByteArray answer = request.Header("Authorization");
            if (answer.isEmpty())
                return PeerAnswer::Page(401, "no", challenge);
            answers << answer;
            return PeerAnswer::Page(200, SUCCESS);
        };
    }
    StoreSetting(1, { { QStringLiteral("Press"), QStringLiteral("pw"), QStringLiteral("127.0.0.1"), first.PortText() },
                      { QStringLiteral("Proof"), QStringLiteral("pw2"), QStringLiteral("127.0.0.1"),
                        second.PortText() } });
    ModalWatcher watcher;
    QList<int> expected;
    // Press twice, then Proof.
    for (int upload = 0; upload < 3; ++upload) {
        const int row = upload < 2 ? 0 : 1;
        // A new dialog is made for each upload, so what has been told about a printer must outlast
        // the dialog that told it.
        CVCMeasureDataSave dialog(m_rig.model.get(), nullptr);
        dialog.Initialize(QString::fromLatin1(DATE), 0, 1, 1, 0);
        dialog.SetTextPrintID(QStringLiteral("A12"));
        dialog.show();
        dialog.GetForm()->tableSaveList->setCurrentCell(row, 0);
        dialog.GetForm()->pushSave->click();
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), 180000);
        QCOMPARE(dialog.result(), 1);
        // The codes are not cleared between uploads, so the expected list grows: one entry after
        // the first upload, still one after the second, two after the third.
        if (named && upload != 1)
            expected << int(MessagePrinterPasswordInClear);
        QCOMPARE(m_rig.codes, expected);
        if (named && upload != 1) {
            const QString text = m_rig.model->ErrorMessageText(MessagePrinterPasswordInClear);
            QVERIFY2(text.contains(row == 0 ? QStringLiteral("\"Press\"") : QStringLiteral("\"Proof\"")),
                     qPrintable(text));
            const QString port = row == 0 ? first.PortText() : second.PortText();
            QVERIFY2(text.contains(QStringLiteral("127.0.0.1:") + port), qPrintable(text));
            // Looking for "pw" covers both printers, since "pw2" contains it.
            QVERIFY(!text.contains(QStringLiteral("pw")));
        }
    }
    // Each upload went through with the printer's own password.
    QCOMPARE(answers.size(), 3);
    if (named) {
        // Basic sends the user, a colon and the password in Base64, so the comparison proves that
        // each printer got its own password.
        QCOMPARE(answers[0], "Basic " + QByteArray("admin:pw").toBase64());
        QCOMPARE(answers[2], "Basic " + QByteArray("admin:pw2").toBase64());
    } else {
        for (const QByteArray& answer : answers)
            QVERIFY(answer.startsWith("Digest "));
    }
    QCOMPARE(watcher.boxes, QStringList());
    QCOMPARE(HomeFiles(), QStringList());
}

void TestMeasureDataSave::settingsModeRegistersPrinter()
{
    StoreSetting(0);
    ModalWatcher watcher;
    // Runs when the "Add Printer" dialog comes up. The address is only registered, as nothing is
    // uploaded in this test.
    watcher.onDialog = [](QDialog* d) {
        FillPrinterAdd(d, QStringLiteral("pw"), QStringLiteral("10.0.0.9"));
    };
    CVCMeasureDataSave dialog(m_rig.model.get(), nullptr);
    // Without arguments the dialog only edits the save locations, so its Save button is hidden and
    // OK ends it.
    dialog.Initialize();
    dialog.show();
    QVERIFY(!dialog.GetForm()->pushSave->isVisible());
    QVERIFY(dialog.GetForm()->radioFolder->isChecked());
    // No printer yet: switching to printers asks for one at once.
    dialog.GetForm()->radioPrinter->click();
    QCOMPARE(dialog.GetForm()->tableSaveList->rowCount(), 1);
    QCOMPARE(dialog.GetForm()->tableSaveList->item(0, 1)->text(), QStringLiteral("10.0.0.9"));
    dialog.GetForm()->okButton->click();
    QCOMPARE(dialog.result(), 1);
    tAdjustDensitySaveSetting out;
    dialog.GetAdjustDensitySettingData(&out);
    QCOMPARE(out.Printers[0].PrinterName, QStringLiteral("Press"));
    QCOMPARE(out.Printers[0].Port, QStringLiteral("30091"));
    // The location follows the radio button, while the folder stored earlier is handed back
    // unchanged.
    QCOMPARE(out.SaveLocation, 1);
    QCOMPARE(out.Folders[0], m_dir.path());
}

void TestMeasureDataSave::printerRegisteredTwice_data()
{
    QTest::addColumn<bool>("deleteFirst"); // the registered printer is deleted before Add
    QTest::addColumn<QList<int>>("messages");
    QTest::addColumn<QStringList>("passwords"); // of the printers listed after a restart, in order
    // A second row of the same name, address and port would share the
    // first's keyring entry: after a restart both would send the new password.
    QTest::newRow("added again") << false << QList<int>({ int(MessagePrinterRegistered) }) << QStringList({ "old" });
    QTest::newRow("deleted, then added again") << true << QList<int>() << QStringList({ "new" });
}

void TestMeasureDataSave::printerRegisteredTwice()
{
    QFETCH(bool, deleteFirst);
    QFETCH(QList<int>, messages);
    QFETCH(QStringList, passwords);
    StoreSetting(1, { { QStringLiteral("Press"), QStringLiteral("old"), QStringLiteral("127.0.0.1"),
                        QStringLiteral("30091") } });
    ModalWatcher watcher;
    watcher.onDialog = [](QDialog* d) {
        // The address and port equal those of the stored printer and only the password differs,
        // which makes it the same printer registered again.
        CVCPrinterAdd* add = FillPrinterAdd(d, QStringLiteral("new"), QStringLiteral("127.0.0.1"));
        // A refused entry leaves the dialog open, and without Cancel the click on Add below would
        // never return.
        if (add && add->isVisible())
            add->GetForm()->pushCancel->click();
    };
    CVCMeasureDataSave dialog(m_rig.model.get(), nullptr);
    dialog.Initialize();
    dialog.show();
    QVERIFY(dialog.GetForm()->radioPrinter->isChecked());
    QCOMPARE(dialog.GetForm()->tableSaveList->rowCount(), 1);
    if (deleteFirst) {
        // Delete works on the current row, so the row is chosen first.
        dialog.GetForm()->tableSaveList->setCurrentCell(0, 0);
        dialog.GetForm()->pushDelete->click();
    }
    // Leaves only the codes that Add itself gives rise to.
    m_rig.codes.clear();
    dialog.GetForm()->pushAdd->click();
    QCOMPARE(m_rig.codes, messages);
    // One row is expected in both cases: the refused printer is not listed, and the deleted one is
    // replaced.
    QCOMPARE(dialog.GetForm()->tableSaveList->rowCount(), passwords.size());
    dialog.GetForm()->okButton->click();
    QCOMPARE(dialog.result(), 1);
    tAdjustDensitySaveSetting out;
    dialog.GetAdjustDensitySettingData(&out);
    QCOMPARE(m_rig.model->SetAdjustDensitySaveSetting(CModel::PackAdjustDensitySaveSetting(out)), FuncRetCode(0));

    // The passwords as the next start fetches them from the keyring.
    QVERIFY(m_rig.Restart());
    // Taken after the restart, so that it refers to the setting the restarted model has loaded.
    const tAdjustDensitySaveSetting& stored = m_rig.model->GetAdjustDensitySaveSetting();
    QStringList fetched;
    for (int i = 0; i < stored.PrinterCount; ++i)
        fetched << stored.Printers[i].Password;
    QCOMPARE(fetched, passwords);
}

void TestMeasureDataSave::folderShowsItsLastPart_data()
{
    // The folder stored as the first save location; empty: none stored, the
    // default save folder is listed.
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("fits"); // shown whole at the dialog's default size
    QTest::newRow("default save folder") << QString() << true;
    QTest::newRow("folder longer than the list")
        << QStringLiteral("/home/operator/Documents/Colour management/Press room 2/Density balance/QELVARIN/Mervik")
        << false;
}

void TestMeasureDataSave::folderShowsItsLastPart()
{
    // At the form's size a folder fills the list's width on one line; one
    // too long for it loses its middle, not the end that names it, and its
    // tooltip holds it whole.
    QFETCH(QString, stored);
    QFETCH(bool, fits);
    tAdjustDensitySaveSetting setting;
    // An empty string leaves the location unset, and the dialog then lists the default save
    // folder.
    setting.Folders[0] = stored;
    QCOMPARE(m_rig.model->SetAdjustDensitySaveSetting(setting), FuncRetCode(0));
    const QString folder = stored.isEmpty() ? GetDefaultSaveDirectory() : stored;
    CVCMeasureDataSave dialog(m_rig.model.get(), nullptr);
    dialog.Initialize(QString::fromLatin1(DATE), 0, 1, 1, 0);
    dialog.show();
    // The widths checked below are final only once the window has been shown and laid out.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Whether a folder fits depends on this width, so a changed form size is reported here first.
    QCOMPARE(dialog.size(), QSize(600, 550));
    const QTableWidget* table = dialog.GetForm()->tableSaveList;
    QCOMPARE(table->rowCount(), 1);
    const QTableWidgetItem* item = table->item(0, 0);
    QCOMPARE(item->text(), folder);
    QCOMPARE(item->toolTip(), folder);
    QCOMPARE(table->horizontalHeader()->sectionViewportPosition(0), 0);
    // The column starts at 0 and is as wide as the viewport, so it fills the list with no gap and
    // no scrolling.
    QCOMPARE(table->columnWidth(0), table->viewport()->width());
    // The text the cell draws: on one line, elided as the list elides.
    QVERIFY(!table->wordWrap());
    // Qt's item views keep this margin on each side of a cell's text, the style's focus frame
    // margin plus one pixel.
    const int margin = table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1;
    // The grid line takes one pixel more: a column of 500 with a margin of 3 leaves 500 - 6 - 1 =
    // 493 for the text.
    const int room = table->columnWidth(0) - 2 * margin - (table->showGrid() ? 1 : 0);
    const QFontMetrics metrics(table->font());
    QCOMPARE(metrics.horizontalAdvance(folder) <= room, fits);
    const QString shown = metrics.elidedText(folder, table->textElideMode(), room);
    QVERIFY2(shown.endsWith(QLatin1String("QELVARIN/Mervik")), qPrintable(shown));
    // With the check of the ending, this shows that the middle was cut: the long folder still
    // begins with "/home".
    QVERIFY2(shown.startsWith(folder.left(5)), qPrintable(shown));
    QCOMPARE(shown == folder, fits);
}

// Provides main() with the application object that the widgets need. The moc output is included
// below because the Q_OBJECT class is declared in this source and not in a header.
QTEST_MAIN(TestMeasureDataSave)
#include "tst_measuredatasave.moc"
