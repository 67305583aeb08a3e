/*
 * Keeps the application's settings in memory and in one versioned binary store file, with printer
 * passwords held apart in the keyring. Initialize makes the folders and reads the file over the
 * defaults set by the constructor; range checks and the password fetch follow. A setter that saves
 * changes its member under m_lock and calls WriteApplicationData, which syncs the keyring and then
 * writes the whole file anew. Reader and writer must walk the fields in the same order, because
 * the file carries no field names. Window geometry and state wait in memory for the next write, at
 * the latest the one in Finalize.
 */
#include "CApplicationData.h"

#include "CKeychain.h"
#include "CResourceData.h"
#include "DurableSave.h"
#include "Paths.h"
#include "StoreFile.h"
#include "TextChecks.h"
#include "Vocabulary.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QMutexLocker>

#include <algorithm>

namespace {

// Entry 0 supplies both the file name and the header. The reader compares the major number, now
// 10, with the threshold ahead of each later group, so a new group goes at the end of the file
// together with a higher major.
const tFileVersion FILE_VERSION[] = {
    {QStringLiteral("Setting"), 10, 0},
};

constexpr int DENSITY_PRE_INSTALL_CHART_LATEST_VERSION = 4;
// The main window's and the automatic export's fallback condition mask
// (M0, M1, M2), and the density-balance window's (M1).
constexpr unsigned CONDITION_MASK_FALLBACK_MAIN = 7;
constexpr unsigned CONDITION_MASK_FALLBACK_DENSITY = 2;
constexpr int BUILT_IN_CHANNELS = 4; // cyan, magenta, yellow, black

// The first eleven fields of a measuring-condition record, in file order.
int* ConditionFields(tMeasureConditionSetting& c, int index)
{
    // PatchColorEnable is left out because the file keeps it in its last group, read from major 10
    // on. Adding it here would shift everything that follows a condition record. The index must
    // stay within 0 to 10.
    int* const fields[] = {&c.DensityEnable, &c.DensityWhiteBase, &c.DensityStatus, &c.ColorValueEnable,
                           &c.LabEnable,     &c.LChEnable,        &c.XYZEnable,     &c.Observer,
                           &c.Illuminant,    &c.SpectralEnable,   &c.MeasureConditionFlag};
    return fields[index];
}

// Reads one field of the file into `field` only when the file holds it
// whole: a field the file ends before keeps the value it had, its default.
template <typename T>
bool ReadField(QDataStream& in, T& field)
{
    T value{};
    in >> value;
    // QDataStream holds on to its first error, so after one short read every later ReadField on
    // the same stream fails too and leaves its field alone.
    if (in.status() != QDataStream::Ok)
        return false;
    field = value;
    return true;
}

// The && reads from left to right and stops at the first failure: if the second of three fields is
// cut off, the first has its file value and the other two keep their defaults.
template <typename T, typename... More>
bool ReadField(QDataStream& in, T& field, More&... more)
{
    return ReadField(in, field) && ReadField(in, more...);
}

// The results can be ignored here, since the error stays in the stream and ReadApplicationData
// tests the status once at its end.
void ReadConditions(QDataStream& in, tMeasureConditionSetting& c)
{
    for (int i = 0; i < 11; ++i)
        ReadField(in, *ConditionFields(c, i));
}

// Takes the record by value because ConditionFields needs a non-const reference, while the writer
// holds its settings as const.
void WriteConditions(QDataStream& out, tMeasureConditionSetting c)
{
    for (int i = 0; i < 11; ++i)
        out << *ConditionFields(c, i);
}

// Resets `value` to `fallback` unless it is below `limit` (compared as
// unsigned, so negative values are out of range).
void Check(int& value, unsigned limit, int fallback)
{
    // The limit itself is already out of range. With limit 2 and fallback 1, the value 2 becomes
    // 1, and so does -1, which turns into 4294967295 as unsigned.
    if (static_cast<unsigned>(value) >= limit)
        value = fallback;
}

// The fallback mask is a parameter because the main window and the density-balance window fall
// back to different conditions; the other fallbacks are shared.
void CheckMeasureConditionData(tMeasureConditionSetting& c, unsigned fallbackMask)
{
    Check(c.DensityEnable, 2, 1);
    Check(c.DensityWhiteBase, 2, 0);
    Check(c.DensityStatus, 5, 1);
    Check(c.ColorValueEnable, 2, 1);
    Check(c.LabEnable, 2, 1);
    Check(c.LChEnable, 2, 0);
    Check(c.XYZEnable, 2, 0);
    Check(c.Observer, 2, 0);
    Check(c.Illuminant, 21, 2);
    Check(c.SpectralEnable, 2, 1);
    // Only bits 0 to 19 may be set: 1048575 passes, 1048576 and negative values are replaced by
    // the mask. A mask of 0 passes as well.
    Check(c.MeasureConditionFlag, 1u << 20, static_cast<int>(fallbackMask));
    Check(c.PatchColorEnable, 2, 1);
}

// Builds the text under which m_keyringKnown and m_keyringRegistered hold a printer.
QString KeyText(const CKeychain::Key& key)
{
    // Unit separators cannot occur in typed names, addresses or ports.
    return key.Name + QChar(0x1f) + key.Address + QChar(0x1f) + key.Port;
}

// The password is not part of the identity. A printer whose name, address or port changes
// therefore gets a new key, and SyncCredentials treats the old key as no longer registered.
CKeychain::Key PrinterKey(const tPrinterSetting& printer)
{
    return {printer.PrinterName, printer.IPAddress, printer.Port};
}

// The count can arrive unchecked through SetAdjustDensitySaveSetting, so loops over Printers take
// their bound from here: -1 gives 0, and a count above the array's room gives the room.
int RegisteredPrinters(const tAdjustDensitySaveSetting& setting)
{
    return std::clamp(setting.PrinterCount, 0, ADJUST_DENSITY_PRINTER_MAX);
}

// A count of the file: the entries beyond the record's room are still read
// so that the stream stays aligned.
int ReadCount(QDataStream& in, int room, bool& damaged)
{
    qint32 count = 0;
    in >> count;
    if (count < 0 || count > room)
        damaged = true;
    // Returns the raw count so that the caller can tell how many entries to skip. With room for 10
    // and a count of 12, it reads 10 and skips 2.
    return count;
}

} // namespace

CApplicationData::CApplicationData(QObject* parent, bool posGapEnable)
    : QObject(parent)
    , m_homeDirectory(GetHomeDirectory())
    , m_posGapEnable(posGapEnable)
    , m_savePath(GetDefaultSaveDirectory())
{
    SetDefault();
}

void CApplicationData::SetDefault()
{
    m_setting = tSetting();
    m_setting.ErrorChart = 0;
    m_setting.DeleteJob = false;
    m_setting.Diameter = 1;
    m_setting.ConfirmChart = false;
    m_setting.AutoSave = false;
    m_setting.MeasureConditionKind = 0;
    m_setting.FileNameKind = 0;
    m_setting.FileNumber = 0;
    m_setting.SaveFormat = 0;
    m_setting.SavePath = GetDefaultSaveDirectory();
    m_setting.MeasureCondition = *GetDefaultMeasureConditionSetting();
    m_setting.Unit = 0;
    m_setting.ColorSystem = 1;
    // The file holds no channel count. The length of this list decides how many channel records
    // ReadApplicationData takes, so a list of another length would misalign all fields after it.
    m_setting.Channels = CResourceData::GetChannels();
    m_setting.DisplayColumn = {true, true, false};
    m_setting.OutputMethod = 0;
    m_setting.TiffBitDepth = 1;
    m_setting.StartupConnect = true;
    m_setting.NoChartDefColorWarning = false;
    m_setting.CorrectionPosGapOff = false;

    m_connectSetting = tConnectSetting();

    m_adjustDensitySaveSetting = tAdjustDensitySaveSetting();
    m_adjustDensitySaveSetting.AutoSave = true;

    m_measureCondition[MainWindow] = *GetDefaultMeasureConditionSetting();
    m_measureCondition[DensityBalanceWindow] = *GetDefaultMeasureConditionDensitySetting();
    m_nextRegularCalibration.clear();
}

QString CApplicationData::GetSettingFilePath() const
{
    return m_homeDirectory + QLatin1Char('/') + GetFileName(FILE_VERSION[0].Name);
}

// The return value covers the folders only. A damaged settings file still gives 0 here and is
// recorded in m_readStatus.
FuncRetCode CApplicationData::Initialize()
{
    // The store's own folder is made durably; the export folder is not the store's.
    if (!CreateFolderDurably(m_homeDirectory) || !QDir().mkpath(GetDefaultSaveDirectory()))
        return APPLICATION_DATA_FOLDER_FAILED;
    ReadApplicationData();
    return 0;
}

FuncRetCode CApplicationData::Finalize()
{
    // WriteApplicationData does not lock by itself; its callers hold m_lock, as here. The argument
    // true makes the keyring be tried again even when no printer has changed.
    QMutexLocker locker(&m_lock);
    return WriteApplicationData(true);
}

void CApplicationData::ReadApplicationData()
{
    QMutexLocker locker(&m_lock);
    m_readStatus = 0;
    m_damaged = tDamagedStoreFile();
    QFile file(GetSettingFilePath());
    // A file that cannot be opened, as on a first start, is not counted as damaged: the defaults
    // stay and the status remains 0.
    if (!file.open(QIODevice::ReadOnly))
        return;

    QDataStream in(&file);
    PrepareStoreStream(in);
    const unsigned major = ReadStoreHeader(in);
    bool damaged = false;

    // Every field goes through ReadField: a file cut short leaves the
    // fields it no longer holds at their defaults rather than at zero.
    ReadField(in, m_geometry[MainWindow], m_state[MainWindow], m_savePath);
    tSetting& s = m_setting;
    ReadField(in, s.ErrorChart, s.DeleteJob, s.Diameter, s.ConfirmChart, s.AutoSave, s.MeasureConditionKind,
              s.FileNameKind, s.FileName, s.FileNumber, s.SaveFormat, s.SavePath);
    ReadConditions(in, s.MeasureCondition);
    ReadField(in, s.Unit, s.ColorSystem);
    const QList<tSetting::Channel> builtIn = CResourceData::GetChannels();
    // The loop runs over the default list, replacing it entry by entry; after a short read the
    // remaining channels keep their defaults.
    for (int i = 0; i < s.Channels.size(); ++i) {
        tSetting::Channel channel = s.Channels[i];
        // The record is read for the built-in channels too, although its values are then dropped,
        // because the stream has to move past it.
        if (!ReadField(in, channel.Name, channel.L, channel.A, channel.B))
            break;
        // The process inks are fixed.
        s.Channels[i] = i < BUILT_IN_CHANNELS && i < builtIn.size() ? builtIn[i] : channel;
    }
    ReadField(in, s.Environment, m_nextRegularCalibration);
    tConnectSetting& c = m_connectSetting;
    ReadField(in, c.ConnectKind, c.UsbDevice, c.AddressKind, c.IPAddress, c.NetworkName);
    ReadConditions(in, m_measureCondition[MainWindow]);
    ReadConditions(in, m_measureCondition[DensityBalanceWindow]);

    tAdjustDensitySaveSetting& a = m_adjustDensitySaveSetting;
    const int folders = ReadCount(in, ADJUST_DENSITY_FOLDER_MAX, damaged);
    const int folderRoom = std::clamp(folders, 0, ADJUST_DENSITY_FOLDER_MAX);
    // The count grows only after an entry was read whole. If the file announces 5 folders but ends
    // after 3, FolderCount is 3.
    a.FolderCount = 0;
    for (int i = 0; i < folderRoom && ReadField(in, a.Folders[i]); ++i)
        a.FolderCount = i + 1;
    // A negative count gives a folderRoom of 0 and fails this test, so the cast never sees a
    // negative difference.
    if (folders > folderRoom)
        SkipStoreItems(in, static_cast<quint32>(folders - folderRoom), [](QDataStream& s) {
            QString surplus;
            s >> surplus;
        });

    const int printers = ReadCount(in, ADJUST_DENSITY_PRINTER_MAX, damaged);
    const int printerRoom = std::clamp(printers, 0, ADJUST_DENSITY_PRINTER_MAX);
    bool fromFile[ADJUST_DENSITY_PRINTER_MAX] = {};
    a.PrinterCount = 0;
    for (int i = 0; i < printerRoom; ++i) {
        tPrinterSetting p;
        if (!ReadField(in, p.PrinterName, p.Password, p.IPAddress, p.Port))
            break;
        a.Printers[i] = p;
        a.PrinterCount = i + 1;
        // Remembers that this password came from the file in clear, which makes FetchCredentials
        // move it to the keyring instead of looking it up.
        fromFile[i] = !p.Password.isEmpty();
    }
    if (printers > printerRoom)
        SkipStoreItems(in, static_cast<quint32>(printers - printerRoom), [](QDataStream& s) {
            QString name, password, address, port;
            s >> name >> password >> address >> port;
        });

    ReadField(in, a.PrintID, a.AddFileName, m_itemState[MainWindow], m_geometry[DensityBalanceWindow],
              m_state[DensityBalanceWindow], m_itemState[DensityBalanceWindow]);

    // Groups added by later versions, each read only when the file has it.
    if (major >= 2) {
        ReadField(in, s.DisplayColumn.Date, s.DisplayColumn.NumberPatches, s.DisplayColumn.MeasureArea);
        ReadField(in, s.OutputMethod);
    }
    if (major >= 3)
        ReadField(in, a.AutoSave);
    if (major >= 4)
        ReadField(in, a.SaveLocation, a.SaveListIndex);
    if (major >= 5)
        ReadField(in, s.TiffBitDepth);
    if (major >= 6)
        ReadField(in, m_densityPreInstallChartVersion);
    if (major >= 7)
        ReadField(in, s.StartupConnect);
    if (major >= 8)
        ReadField(in, s.NoChartDefColorWarning, s.CorrectionPosGapOff);
    // Stands outside the version test so that a value stored while the feature was enabled has no
    // effect once it is disabled.
    if (!m_posGapEnable)
        s.CorrectionPosGapOff = false;
    if (major >= 9)
        ReadField(in, c.SelectKind, c.SerialNumber);
    if (major >= 10)
        ReadField(in, s.MeasureCondition.PatchColorEnable, m_measureCondition[MainWindow].PatchColorEnable,
                  m_measureCondition[DensityBalanceWindow].PatchColorEnable);

    // Catches a file that ended early at whatever field, while ReadCount has already flagged
    // impossible counts.
    if (in.status() != QDataStream::Ok)
        damaged = true;
    file.close();
    // Must come before FetchCredentials, which may write the settings back and would otherwise
    // store values that are out of range.
    CheckApplicationData();

    if (damaged) {
        // Done before FetchCredentials as well, because a rewrite there would replace the damaged
        // file before it was kept.
        m_damaged = KeepDamagedStoreFile(GetSettingFilePath());
        m_readStatus = APPLICATION_DATA_DAMAGED;
    }
    FetchCredentials(fromFile);
}

// Completes the printers' passwords after reading: an empty password string
// is fetched from the keyring; a clear password found in an older file is
// moved to the keyring and the file is rewritten at once without it.  When
// the keyring cannot take it, the file is left as it was for now (it is the
// only copy) and the password is held in memory.
void CApplicationData::FetchCredentials(const bool fromFile[])
{
    m_credentialStatus = 0;
    bool migrate = false;
    tAdjustDensitySaveSetting& a = m_adjustDensitySaveSetting;
    for (int i = 0; i < a.PrinterCount; ++i) {
        tPrinterSetting& printer = a.Printers[i];
        // The password is not entered in m_keyringKnown, so SyncCredentials finds no known value
        // for it and stores it.
        if (fromFile[i]) {
            migrate = true;
            continue;
        }
        const CKeychain::Key key = PrinterKey(printer);
        QString password;
        switch (CKeychain::LookupPassword(key, password)) {
        case CKeychain::KeychainOk:
            printer.Password = password;
            m_keyringKnown.insert(KeyText(key), password);
            break;
        // An empty entry means that the keyring is known to hold no password for this printer,
        // unlike a missing entry, which means that nothing is known.
        case CKeychain::KeychainNotFound:
            m_keyringKnown.insert(KeyText(key), QString());
            break;
        // No entry is made, so SyncCredentials does not mistake the password that is missing in
        // memory for one the user cleared.
        case CKeychain::KeychainUnavailable:
            NoteCredentialStatus(APPLICATION_DATA_PASSWORD_NOT_KEPT);
            break;
        }
    }
    // The keyring must have taken every password before the file loses them. The write calls
    // SyncCredentials again, but the digest is normally unchanged by then and the keyring is not
    // asked twice.
    if (migrate && SyncCredentials(true) == 0)
        WriteApplicationData();
}

// Brings the keyring in line with the registered printers: stores passwords
// that changed, removes the entry of a password the user cleared, and
// removes the entries of printers that are no longer registered.
FuncRetCode CApplicationData::SyncCredentials(bool always)
{
    // The digest covers every registered printer's identity and password. The separator after each
    // field keeps "ab", "c" apart from "a", "bc".
    QCryptographicHash digest(QCryptographicHash::Sha256);
    for (int i = 0; i < RegisteredPrinters(m_adjustDensitySaveSetting); ++i) {
        const tPrinterSetting& printer = m_adjustDensitySaveSetting.Printers[i];
        for (const QString* field : {&printer.PrinterName, &printer.IPAddress, &printer.Port, &printer.Password})
            digest.addData(field->toUtf8().append('\x1f'));
    }
    const QByteArray attempt = digest.result();
    // Spares the keyring on saves that do not touch the printers, and keeps an unreachable keyring
    // from being tried at each of them. The outcome of the last attempt is returned instead.
    if (!always && attempt == m_keyringAttempt)
        return m_credentialStatus;
    m_keyringAttempt = attempt;

    FuncRetCode status = 0;
    QStringList registered;
    const tAdjustDensitySaveSetting& a = m_adjustDensitySaveSetting;
    QList<CKeychain::Key> keep;
    for (int i = 0; i < RegisteredPrinters(a); ++i) {
        const tPrinterSetting& printer = a.Printers[i];
        const CKeychain::Key key = PrinterKey(printer);
        const QString text = KeyText(key);
        keep << key;
        registered << text;
        const auto known = m_keyringKnown.constFind(text);
        if (!printer.Password.isEmpty()) {
            // The keyring already holds this password, so it is not stored again.
            if (known != m_keyringKnown.constEnd() && *known == printer.Password)
                continue;
            if (CKeychain::StorePassword(key, printer.Password) == CKeychain::KeychainOk)
                m_keyringKnown.insert(text, printer.Password);
            else
                status = APPLICATION_DATA_PASSWORD_NOT_KEPT;
        } else if (known != m_keyringKnown.constEnd() && !known->isEmpty()) {
            // Cleared by the user.  Only a password known to be there is
            // removed: one that could not be fetched is left alone.
            // A removal that fails is tried again with the next write.
            if (CKeychain::RemovePassword(key) == CKeychain::KeychainOk)
                m_keyringKnown.insert(text, QString());
            else
                m_keyringAttempt.clear();
        }
    }
    // Sorted and without duplicates, the list compares as a set: reordering the printers does not
    // start a cleanup.
    registered.sort();
    registered.removeDuplicates();
    if (!m_keyringCleaned || registered != m_keyringRegistered) {
        // Runs on the first sync and whenever the set of printers changes. If it fails, both
        // members stay as they are, so the next sync that gets past the digest test tries again.
        if (CKeychain::RemoveAllExcept(keep) == CKeychain::KeychainOk) {
            m_keyringCleaned = true;
            m_keyringRegistered = registered;
            // Forgets the removed entries. Otherwise a printer that was deleted and later added
            // with the same password would match its old entry, and the password would not be
            // stored.
            for (auto it = m_keyringKnown.begin(); it != m_keyringKnown.end();) {
                if (registered.contains(it.key()))
                    ++it;
                else
                    it = m_keyringKnown.erase(it);
            }
        }
        // Entries of printers no longer registered hold nothing the user
        // needs: a keyring that cannot be reached is cleaned at a later write.
    }
    NoteCredentialStatus(status);
    return status;
}

// Raises the report flag only until one report has been taken. A later success resets the status
// but does not withdraw a pending report.
void CApplicationData::NoteCredentialStatus(FuncRetCode status)
{
    m_credentialStatus = status;
    if (FuncFailed(status) && !m_credentialReported)
        m_credentialReportPending = true;
}

// Hands out a credential failure once: after the first true, m_credentialReported stops
// NoteCredentialStatus from raising the flag again.
bool CApplicationData::TakeCredentialReport()
{
    QMutexLocker locker(&m_lock);
    if (!m_credentialReportPending)
        return false;
    m_credentialReportPending = false;
    m_credentialReported = true;
    return true;
}

// Runs only after reading; setters store what they are given. The fallbacks for the plain tSetting
// fields equal the values in SetDefault, so change both together. A TiffBitDepth of 2, for
// example, goes back to 1.
void CApplicationData::CheckApplicationData()
{
    tSetting& s = m_setting;
    Check(s.ErrorChart, 2, 0);
    Check(s.Diameter, 5, 1);
    Check(s.MeasureConditionKind, 2, 0);
    Check(s.FileNameKind, 2, 0);
    Check(s.SaveFormat, 10, 0);
    CheckMeasureConditionData(s.MeasureCondition, CONDITION_MASK_FALLBACK_MAIN);
    Check(s.Unit, 2, 0);
    Check(s.ColorSystem, 7, 1);
    Check(m_connectSetting.ConnectKind, 2, 0);
    Check(m_connectSetting.AddressKind, 2, 0);
    CheckMeasureConditionData(m_measureCondition[MainWindow], CONDITION_MASK_FALLBACK_MAIN);
    CheckMeasureConditionData(m_measureCondition[DensityBalanceWindow], CONDITION_MASK_FALLBACK_DENSITY);
    Check(s.OutputMethod, 2, 0);
    Check(s.TiffBitDepth, 2, 1);
    Check(m_connectSetting.SelectKind, 2, 0);
}

// The field order must match ReadApplicationData exactly. All groups are written whatever version
// was read, so the first save brings an older file to the current layout.
FuncRetCode CApplicationData::WriteApplicationData(bool syncAlways)
{
    // The result is not returned: a keyring failure does not fail the save and reaches the caller
    // through TakeCredentialReport.
    SyncCredentials(syncAlways);
    return WriteStoreFile(GetSettingFilePath(), [this](QDataStream& out) {
        WriteStoreHeader(out, FILE_VERSION[0]);
        out << m_geometry[MainWindow] << m_state[MainWindow] << m_savePath;
        const tSetting& s = m_setting;
        out << s.ErrorChart << s.DeleteJob << s.Diameter << s.ConfirmChart << s.AutoSave << s.MeasureConditionKind
            << s.FileNameKind << s.FileName << s.FileNumber << s.SaveFormat << s.SavePath;
        WriteConditions(out, s.MeasureCondition);
        out << s.Unit << s.ColorSystem;
        for (const tSetting::Channel& channel : s.Channels)
            out << channel.Name << channel.L << channel.A << channel.B;
        out << s.Environment << m_nextRegularCalibration;
        const tConnectSetting& c = m_connectSetting;
        out << c.ConnectKind << c.UsbDevice << c.AddressKind << c.IPAddress << c.NetworkName;
        WriteConditions(out, m_measureCondition[MainWindow]);
        WriteConditions(out, m_measureCondition[DensityBalanceWindow]);
        const tAdjustDensitySaveSetting& a = m_adjustDensitySaveSetting;
        // The count written must equal the number of entries that follow, so both use the clamped
        // value rather than FolderCount.
        const int folders = std::clamp(a.FolderCount, 0, ADJUST_DENSITY_FOLDER_MAX);
        out << static_cast<qint32>(folders);
        for (int i = 0; i < folders; ++i)
            out << a.Folders[i];
        const int printers = RegisteredPrinters(a);
        out << static_cast<qint32>(printers);
        for (int i = 0; i < printers; ++i) {
            const tPrinterSetting& p = a.Printers[i];
            // The password's place in the record is kept because the reader takes four strings per
            // printer.
            out << p.PrinterName << QString(QLatin1String("")) << p.IPAddress << p.Port; // password: keyring only
        }
        out << a.PrintID << a.AddFileName << m_itemState[MainWindow] << m_geometry[DensityBalanceWindow]
            << m_state[DensityBalanceWindow] << m_itemState[DensityBalanceWindow];
        out << s.DisplayColumn.Date << s.DisplayColumn.NumberPatches << s.DisplayColumn.MeasureArea;
        out << s.OutputMethod << a.AutoSave << a.SaveLocation << a.SaveListIndex << s.TiffBitDepth;
        // Writes the constant, not m_densityPreInstallChartVersion. The member keeps the version
        // found at reading for this session, and the next start reads 4.
        out << static_cast<qint32>(DENSITY_PRE_INSTALL_CHART_LATEST_VERSION);
        out << s.StartupConnect << s.NoChartDefColorWarning << s.CorrectionPosGapOff;
        out << c.SelectKind << c.SerialNumber;
        out << s.MeasureCondition.PatchColorEnable << m_measureCondition[MainWindow].PatchColorEnable
            << m_measureCondition[DensityBalanceWindow].PatchColorEnable;
    }, APPLICATION_DATA_WRITE_FAILED);
}

// --- setters ------------------------------------------------------------

FuncRetCode CApplicationData::SetSavePath(const QString& path)
{
    // m_savePath is separate from the SavePath inside tSetting; the file stores both.
    QMutexLocker locker(&m_lock);
    m_savePath = path;
    return WriteApplicationData();
}

FuncRetCode CApplicationData::SetSetting(const tSetting& setting)
{
    bool environmentChanged = false;
    bool columnsChanged = false;
    tSetting::DisplayDatalistColumn columns;
    {
        QMutexLocker locker(&m_lock);
        // The comparisons must come before the assignment below, which overwrites the old values.
        environmentChanged = setting.Environment != m_setting.Environment;
        const auto& now = m_setting.DisplayColumn;
        const auto& next = setting.DisplayColumn;
        columnsChanged = now.Date != next.Date || now.NumberPatches != next.NumberPatches
            || now.MeasureArea != next.MeasureArea;
        m_setting = setting;
        columns = m_setting.DisplayColumn;
        const FuncRetCode result = WriteApplicationData();
        // The new setting stays in memory when the write fails, but no signal is sent.
        if (FuncFailed(result))
            return result;
    }
    // Signals are sent after the lock is released, so a connected slot can call methods that take
    // m_lock. If both environment and columns changed, only the environment signal goes out.
    if (environmentChanged)
        emit CurrentUserEnvironmentChanged();
    else if (columnsChanged)
        emit UpdateDatalistColumn(columns);
    return 0;
}

FuncRetCode CApplicationData::SetConnectSetting(const tConnectSetting& setting)
{
    QMutexLocker locker(&m_lock);
    m_connectSetting = setting;
    return WriteApplicationData();
}

FuncRetCode CApplicationData::SetAdjustDensitySaveSetting(const tAdjustDensitySaveSetting& setting)
{
    QMutexLocker locker(&m_lock);
    m_adjustDensitySaveSetting = setting;
    // Passing true makes saving the printers retry the keyring even when the list is the same as
    // at the last attempt.
    return WriteApplicationData(true);
}

FuncRetCode CApplicationData::SetMeasureConditionSetting(const tMeasureConditionSetting& setting,
                                                         MainWindowType window)
{
    QMutexLocker locker(&m_lock);
    // Any window other than DensityBalanceWindow uses slot 0. Reading and writing index the same
    // arrays by the enumerators, so these must stay 0 and 1.
    m_measureCondition[window == DensityBalanceWindow ? 1 : 0] = setting;
    return WriteApplicationData();
}

FuncRetCode CApplicationData::SetNextRegularCalibrationDateTime(const QString& dateTime)
{
    QMutexLocker locker(&m_lock);
    m_nextRegularCalibration = dateTime;
    return WriteApplicationData();
}

// Changes memory only, without a file write for each change; the same holds for SetState and
// SetItemState.
void CApplicationData::SetGeometry(const QByteArray& geometry, MainWindowType window)
{
    QMutexLocker locker(&m_lock);
    m_geometry[window == DensityBalanceWindow ? 1 : 0] = geometry;
}

void CApplicationData::SetState(const QByteArray& state, MainWindowType window)
{
    QMutexLocker locker(&m_lock);
    m_state[window == DensityBalanceWindow ? 1 : 0] = state;
}

void CApplicationData::SetItemState(const QByteArray& state, MainWindowType window)
{
    QMutexLocker locker(&m_lock);
    m_itemState[window == DensityBalanceWindow ? 1 : 0] = state;
}

// The two format indexes are not part of the file and last only as long as this object.
void CApplicationData::SetFormatInputChart(int index)
{
    m_formatInputChart = index;
}

void CApplicationData::SetFormatOutputMeasure(int index)
{
    m_formatOutputMeasure = index;
}

// --- getters ------------------------------------------------------------

const QString& CApplicationData::GetSavePath() const
{
    return m_savePath;
}

const QByteArray& CApplicationData::GetGeometry(MainWindowType window) const
{
    return m_geometry[window == DensityBalanceWindow ? 1 : 0];
}

const QByteArray& CApplicationData::GetState(MainWindowType window) const
{
    return m_state[window == DensityBalanceWindow ? 1 : 0];
}

const QByteArray& CApplicationData::GetItemState(MainWindowType window) const
{
    return m_itemState[window == DensityBalanceWindow ? 1 : 0];
}

// Returns a reference to the live record, whose contents change with the next SetSetting. To edit
// settings, change a copy and pass it to SetSetting, which compares it with the stored record to
// choose its signal.
const tSetting& CApplicationData::GetSetting() const
{
    return m_setting;
}

const tConnectSetting& CApplicationData::GetConnectSetting() const
{
    return m_connectSetting;
}

const tAdjustDensitySaveSetting& CApplicationData::GetAdjustDensitySaveSetting() const
{
    return m_adjustDensitySaveSetting;
}

const tMeasureConditionSetting& CApplicationData::GetMeasureConditionSetting(MainWindowType window) const
{
    return m_measureCondition[window == DensityBalanceWindow ? 1 : 0];
}

const QString& CApplicationData::GetNextRegularCalibrationDateTime() const
{
    return m_nextRegularCalibration;
}

int CApplicationData::GetFormatInputChart() const
{
    return m_formatInputChart;
}

int CApplicationData::GetFormatOutputMeasure() const
{
    return m_formatOutputMeasure;
}

bool CApplicationData::IsMeasureDataAutoSave() const
{
    return m_adjustDensitySaveSetting.AutoSave;
}

// --- printers -----------------------------------------------------------

bool CApplicationData::SearchPrinterSetting(tPrinterSetting& out, QString ipAddress) const
{
    // The first match in list order wins. The copy handed out includes the password, and out is
    // left untouched when nothing matches.
    QMutexLocker locker(&m_lock);
    const tAdjustDensitySaveSetting& a = m_adjustDensitySaveSetting;
    for (int i = 0; i < RegisteredPrinters(a); ++i) {
        if (IsPrinterAtAddress(ipAddress, a.Printers[i].IPAddress, a.Printers[i].Port)) {
            out = a.Printers[i];
            return true;
        }
    }
    return false;
}

// Appends in memory only; the file and the keyring follow with the next write, where the changed
// digest makes SyncCredentials act.
void CApplicationData::AddPrinterSetting(tPrinterSetting& printer)
{
    QMutexLocker locker(&m_lock);
    tAdjustDensitySaveSetting& a = m_adjustDensitySaveSetting;
    // A full list drops the printer without telling the caller, who can ask
    // IsPrinterSettingCountMaX beforehand.
    if (a.PrinterCount < 0 || a.PrinterCount >= ADJUST_DENSITY_PRINTER_MAX)
        return;
    a.Printers[a.PrinterCount] = printer;
    ++a.PrinterCount;
}

bool CApplicationData::IsPrinterSettingCountMaX() const
{
    return m_adjustDensitySaveSetting.PrinterCount == ADJUST_DENSITY_PRINTER_MAX;
}

// --- pre-installed density charts ---------------------------------------

int CApplicationData::GetDensityPreInstallChartCurrentVersion() const
{
    // The version found in the file; a file with a major below 6 does not change the member.
    return m_densityPreInstallChartVersion;
}

int CApplicationData::GetDensityPreInstallChartLatestVersion() const
{
    return DENSITY_PRE_INSTALL_CHART_LATEST_VERSION;
}

bool CApplicationData::IsDensityPreInstallChartUpdated() const
{
    // Version 3 gives false and 4 gives true; the literal is one below the latest version and
    // belongs with that constant.
    return m_densityPreInstallChartVersion > 3;
}
