#pragma once

// The user illuminants: spectra of light sources measured with the LX-610K or
// a handheld instrument, or imported from a file, that can be registered with
// the VR-8 as user illuminants 1 to 5.  Kept in UserLight.bin in the store's
// home folder, with a display list of the first five.

#include "DurableSave.h"
#include "ResultCodes.h"
#include "SettingRecords.h"

#include <QObject>
#include <QString>

#include <vector>

// UserLight.bin could not be written (opened, written or renamed).
constexpr FuncRetCode ILLUMINANT_DATA_WRITE_FAILED = 90001;
// Renaming: the illuminant is not in the display list.
constexpr FuncRetCode ILLUMINANT_DATA_NOT_LISTED = 90002;
// UserLight.bin was damaged: it ended early, held a count beyond its records
// or more than its records may take in memory.  What could be read is kept
// and the file is copied aside.
constexpr FuncRetCode ILLUMINANT_DATA_DAMAGED = 90003;
// Naming: the name is that of a standard illuminant or measuring condition
// (IsStandardIlluminantName), which the exports would take it for.
constexpr FuncRetCode ILLUMINANT_NAME_STANDARD = 90004;
// Naming: another listed illuminant has the name, whatever the letter case
// and blanks of either (NameComparisonForm).
constexpr FuncRetCode ILLUMINANT_NAME_TAKEN = 90005;

// Whether a record's spectrum can be placed on a wavelength scale (its step
// is positive).  A record with a zero step keeps its slot, so that later
// records do not move, but its spectrum is not used where a step is needed.
bool IsIlluminantSpectrumUsable(const tIlluminantData& record);

// What keeps colours from being calculated under a user illuminant: the
// light must have a step, and its 97 values must be what liblxcolor, which
// the instrument's colour calculation goes through, calculates colours under
// (CheckUserIlluminant): finite, none below 0, and giving X, Y and Z above 0
// for both observers.
enum IlluminantSpectrumFault
{
    IlluminantSpectrumSound = 0,
    IlluminantSpectrumNoStep,   // no wavelength step (IsIlluminantSpectrumUsable)
    IlluminantSpectrumInvalid,  // a value that is no finite number
    IlluminantSpectrumNegative, // a value below 0
    IlluminantSpectrumDark,     // no value above 0: no light at all
    IlluminantSpectrumUnseen    // X, Y or Z of the light is 0: no power where it weighs the light
};
// The first fault of a record's spectrum.  For a fault of one value, that
// value's position among the 97 in *index; for an unseen light, the observer
// (0 2 degree, 1 10 degree) times 3 plus 0 for X, 1 for Y, 2 for Z.
IlluminantSpectrumFault CheckIlluminantSpectrum(const tIlluminantData& record, int* index = nullptr);

// The longest illuminant name, "-N" of a made-unique name included.
constexpr int ILLUMINANT_NAME_MAX = 100;

class CIlluminantData : public QObject
{
    Q_OBJECT

public:
    explicit CIlluminantData(QObject* parent = nullptr);
    ~CIlluminantData() override;

    FuncRetCode Initialize();
    FuncRetCode Finalize();

    // 0, or ILLUMINANT_DATA_DAMAGED when the last read met a damaged file.
    FuncRetCode GetReadStatus() const { return m_readStatus; }
    // The damaged file of the last read and its kept copy; an empty path
    // when the file was sound or missing.
    const tDamagedStoreFile& GetDamagedFile() const { return m_damaged; }

    tIlluminantDataList& GetIlluminantDataList();
    // The stored array itself; the store keeps ownership.
    void GetIlluminantData(unsigned* count, tIlluminantData** data);
    // The stored record at `index`; null for an index outside the store.
    tIlluminantData* GetRegisterIlluminantData(int index);
    // CheckIlluminantSpectrum of the stored record at `index`, worked out
    // once when the records change; IlluminantSpectrumSound for an index
    // outside the store.
    IlluminantSpectrumFault GetSpectrumFault(int index) const;

    // Takes ownership of `data` (an array of `count` made with array new),
    // frees the previous array and writes UserLight.bin.
    FuncRetCode SetIlluminantData(unsigned count, tIlluminantData* data);
    FuncRetCode SetIlluminantDataList();

    int GetFileID() const;
    QString GetIlluminantName(int n) const;
    // Names a new illuminant: `name` made usable, or the default name of
    // `fileId` when it is empty.  A name that is a standard illuminant's or
    // another illuminant's is refused (ILLUMINANT_NAME_STANDARD,
    // ILLUMINANT_NAME_TAKEN) and leaves the entry and the record as they were.
    FuncRetCode AddIlluminantData(tIlluminantDataList::Data* entry, tIlluminantData* record, const QString& name,
                                  int fileId);
    // Renames the listed illuminant `index` to `name`.  A name that is a
    // standard illuminant's or another illuminant's is refused
    // (ILLUMINANT_NAME_STANDARD, ILLUMINANT_NAME_TAKEN) and leaves the name
    // and the list as they were.
    FuncRetCode EditIlluminantData(QString& name, int index);
    // The name made unique among the listed illuminants other than `index`
    // by "-1" to "-4"; the base is cut so that the result stays within
    // ILLUMINANT_NAME_MAX characters.
    QString ConvertIlluminantName(const QString& name, int index) const;
    // A name taken from a file or an instrument as a typed name would be:
    // the nine characters / \ : * ? " < > | and control characters become
    // "_", the text is cut to ILLUMINANT_NAME_MAX; empty stays empty.
    static QString UsableIlluminantName(const QString& name);
    bool SearchIlluminantName(const QString& name, int index) const;

    QString GetIlluminantDataFilePath() const;

private:
    void ReadIlluminantData();
    FuncRetCode WriteIlluminantData();
    // Works out the faults of the stored records' spectra.
    void CheckSpectra();

    QString m_homeDirectory;
    unsigned m_count = 0;
    tIlluminantData* m_data = nullptr;
    std::vector<IlluminantSpectrumFault> m_faults; // one per stored record
    tIlluminantDataList m_list;
    FuncRetCode m_readStatus = 0;
    tDamagedStoreFile m_damaged;
};
