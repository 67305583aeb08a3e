#pragma once

// The user's settings of the whole program, kept in memory for the life of
// the program and in Setting.bin in the store's home folder: the general
// options (tSetting), the VR-8 connection, the density-balance output with up
// to five printers, the measuring conditions and layouts of the main and the
// density-balance window, the next periodic-calibration date, the version of
// the pre-installed density charts and the last folder of the file dialogs.
//
// Printer passwords never reach the file: they live in the desktop keyring
// (CKeychain) under a key made of the printer's name, address and port, and
// Setting.bin holds an empty string in their place.  When the keyring cannot
// be reached, passwords stay in memory only.

#include "DurableSave.h"
#include "ResultCodes.h"
#include "SettingRecords.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QString>

// Setting.bin could not be written (opened, written or renamed).
constexpr FuncRetCode APPLICATION_DATA_WRITE_FAILED = 60001;
// A printer password could not be kept in the keyring (or read from it); it
// is held in memory only and never written to disk.
constexpr FuncRetCode APPLICATION_DATA_PASSWORD_NOT_KEPT = 60002;
// Setting.bin was damaged (ended early, or held counts beyond its records);
// what could be read is kept, the rest has its defaults, and the file is
// copied aside.
constexpr FuncRetCode APPLICATION_DATA_DAMAGED = 60003;
// The home folder or the default save folder could not be created.
constexpr FuncRetCode APPLICATION_DATA_FOLDER_FAILED = 60009;

class CApplicationData : public QObject
{
    Q_OBJECT

public:
    // posGapEnable: the program was started with the position-gap switch;
    // only then is a stored CorrectionPosGapOff kept.
    explicit CApplicationData(QObject* parent = nullptr, bool posGapEnable = false);

    FuncRetCode Initialize();
    // Writes Setting.bin once more: 0, or 60001 when the file could not be
    // written.  The keyring plays no part in the answer (see below).
    FuncRetCode Finalize();

    // 0, or APPLICATION_DATA_DAMAGED when the file read at start-up was damaged.
    FuncRetCode GetReadStatus() const { return m_readStatus; }
    // The damaged file read at start-up and its kept copy; an empty path
    // when the file was sound or missing.
    const tDamagedStoreFile& GetDamagedFile() const { return m_damaged; }
    // 0, or APPLICATION_DATA_PASSWORD_NOT_KEPT when the keyring failed at the
    // last attempt to read or keep a registered printer's password.  A
    // keyring that cannot be reached never turns a written file into a
    // failure: the passwords are then held in memory only.
    FuncRetCode GetCredentialStatus() const { return m_credentialStatus; }
    // True once, the first time after the keyring failed to read or keep a
    // printer's password, so that the caller tells the user once per run.
    bool TakeCredentialReport();

    // Setters that rewrite the whole file; the new values stay in memory
    // whether or not the write succeeds.
    FuncRetCode SetSavePath(const QString& path);
    FuncRetCode SetSetting(const tSetting& setting);
    FuncRetCode SetConnectSetting(const tConnectSetting& setting);
    // Also keeps the printers' passwords in the keyring and removes the
    // entries of printers no longer registered; what the keyring could not
    // take shows in GetCredentialStatus, not in the answer.
    FuncRetCode SetAdjustDensitySaveSetting(const tAdjustDensitySaveSetting& setting);
    FuncRetCode SetMeasureConditionSetting(const tMeasureConditionSetting& setting, MainWindowType window);
    FuncRetCode SetNextRegularCalibrationDateTime(const QString& dateTime);

    // Setters kept in memory until the next write.
    void SetGeometry(const QByteArray& geometry, MainWindowType window);
    void SetState(const QByteArray& state, MainWindowType window);
    void SetItemState(const QByteArray& state, MainWindowType window);
    void SetFormatInputChart(int index);
    void SetFormatOutputMeasure(int index);

    const QString& GetSavePath() const;
    const QByteArray& GetGeometry(MainWindowType window) const;
    const QByteArray& GetState(MainWindowType window) const;
    const QByteArray& GetItemState(MainWindowType window) const;
    const tSetting& GetSetting() const;
    const tConnectSetting& GetConnectSetting() const;
    const tAdjustDensitySaveSetting& GetAdjustDensitySaveSetting() const;
    const tMeasureConditionSetting& GetMeasureConditionSetting(MainWindowType window) const;
    const QString& GetNextRegularCalibrationDateTime() const;
    int GetFormatInputChart() const;
    int GetFormatOutputMeasure() const;
    bool IsMeasureDataAutoSave() const;

    // The first registered printer at the address a printer's QR code
    // gives, "a.b.c.d" or "a.b.c.d:port" (IsPrinterAtAddress).
    bool SearchPrinterSetting(tPrinterSetting& out, QString ipAddress) const;
    void AddPrinterSetting(tPrinterSetting& printer);
    bool IsPrinterSettingCountMaX() const;

    int GetDensityPreInstallChartCurrentVersion() const;
    int GetDensityPreInstallChartLatestVersion() const;
    bool IsDensityPreInstallChartUpdated() const;

    QString GetSettingFilePath() const;

signals:
    void CurrentUserEnvironmentChanged();
    void UpdateDatalistColumn(const tSetting::DisplayDatalistColumn& columns);

private:
    void SetDefault();
    void ReadApplicationData();
    void CheckApplicationData();
    FuncRetCode WriteApplicationData(bool syncAlways = false);
    FuncRetCode SyncCredentials(bool always);
    void FetchCredentials(const bool fromFile[]);
    void NoteCredentialStatus(FuncRetCode status);

    QString m_homeDirectory;
    bool m_posGapEnable = false;
    QString m_savePath;
    QByteArray m_geometry[2];
    QByteArray m_state[2];
    QByteArray m_itemState[2];
    tSetting m_setting;
    tConnectSetting m_connectSetting;
    tAdjustDensitySaveSetting m_adjustDensitySaveSetting;
    tMeasureConditionSetting m_measureCondition[2];
    QString m_nextRegularCalibration;
    int m_formatInputChart = 0;
    int m_formatOutputMeasure = 3;
    int m_densityPreInstallChartVersion = 0;

    FuncRetCode m_readStatus = 0;
    tDamagedStoreFile m_damaged;
    FuncRetCode m_credentialStatus = 0;
    bool m_credentialReportPending = false;
    bool m_credentialReported = false;
    // What the keyring is known to hold, by printer key ("" = known absent).
    QHash<QString, QString> m_keyringKnown;
    // The printer keys the keyring was last cleaned against.
    QStringList m_keyringRegistered;
    bool m_keyringCleaned = false;
    // Digest of the registered printers and passwords at the last attempt to
    // bring the keyring in line: writes that change no printer skip the
    // keyring (the measuring flow writes from the instrument's thread).
    QByteArray m_keyringAttempt;

    // Serialises the setters and writes: the measuring flow writes FileNumber
    // from the instrument's event thread.
    mutable QRecursiveMutex m_lock;
};
