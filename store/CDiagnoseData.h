#pragma once

// Persistent data of the instrument diagnosis: the verification history, the
// standard values of the 14 reference tiles with their origin, and the
// tolerance items.  Everything lives in Diagnose.bin in the store's home
// folder, read once at start-up and rewritten whole after every change.

#include "DiagnoseRecords.h"
#include "DurableSave.h"
#include "ResultCodes.h"

#include <QObject>
#include <QString>

// Diagnose.bin could not be written (opened, written or renamed).
constexpr FuncRetCode DIAGNOSE_DATA_WRITE_FAILED = 80002;
// Diagnose.bin was damaged: it ended early or held counts beyond its
// records.  What could be read is kept and the file is copied aside.
constexpr FuncRetCode DIAGNOSE_DATA_DAMAGED = 80007;

class CDiagnoseData : public QObject
{
    Q_OBJECT

public:
    explicit CDiagnoseData(QObject* parent = nullptr);
    ~CDiagnoseData() override;

    FuncRetCode Initialize();
    FuncRetCode Finalize();

    // 0, or DIAGNOSE_DATA_DAMAGED when the last read met a damaged file.
    FuncRetCode GetReadStatus() const { return m_readStatus; }
    // The damaged file of the last read and its kept copy; an empty path
    // when the file was sound or missing.
    const tDamagedStoreFile& GetDamagedFile() const { return m_damaged; }

    // Takes ownership of `records` (an array of `count` made with array new).
    FuncRetCode SetVerificationHistoryData(unsigned int count, tVerificationHistoryData* records);
    void GetVerificationHistoryData(unsigned int* count, tVerificationHistoryData** records);

    // Copies `count` values into the store's own array.
    FuncRetCode SetStandardData(unsigned int count, tInstrumentStandardData* values);
    void GetStandardData(unsigned int* count, tInstrumentStandardData** values);

    FuncRetCode SetInstrumentStandardInfo(const tInstrumentStandardInfo& info);
    tInstrumentStandardInfo& GetInstrumentStandardInfo();

    // Copies `count` whole items into the store's own array.
    FuncRetCode SetToleranceData(unsigned int count, tToleranceSetting* items);
    void GetToleranceData(unsigned int* count, tToleranceSetting** items);

    QString GetDiagnoseDataFilePath() const;

private:
    void ReadDiagnoseData();
    FuncRetCode WriteDiagnoseData();
    void Clear();

    QString m_homeDirectory;
    unsigned int m_historyCount = 0;
    tVerificationHistoryData* m_history = nullptr;
    unsigned int m_standardCount = 0;
    unsigned int m_standardCapacity = 0;
    tInstrumentStandardData* m_standard = nullptr;
    tInstrumentStandardInfo m_standardInfo;
    unsigned int m_toleranceCount = 0;
    unsigned int m_toleranceCapacity = 0;
    tToleranceSetting* m_tolerance = nullptr;
    FuncRetCode m_readStatus = 0;
    tDamagedStoreFile m_damaged;
};
