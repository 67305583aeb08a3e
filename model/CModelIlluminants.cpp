// CModel: the user illuminants: selecting, adding, renaming, deleting and registering them.

#include "CModel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "CApplicationData.h"
#include "CIlluminantData.h"
#include "CVR8SDKController.h"
#include "MessageTables.h"
#include "TextChecks.h"
#include "CVRSDKController.h"
#include "CLXSDKController.h"

namespace {

// Moves one record's references to the user illuminants after the one in
// display slot `deleted` was deleted: the later ones move up a slot, and the
// record's illuminant falls back to the default when it was the deleted one.
// A condition of the deleted illuminant is dropped; when that leaves no
// condition, the record takes the default conditions.  True when the record
// named the deleted illuminant.
bool MoveUserIlluminantReferences(tMeasureConditionSetting& setting, int deleted,
                                  const tMeasureConditionSetting& defaults)
{
    bool named = false;
    if (IsObserverIlluminantUser(unsigned(setting.Illuminant))) {
        const int slot = setting.Illuminant - ColorIlluminantUser1;
        if (slot == deleted) {
            setting.Illuminant = defaults.Illuminant;
            named = true;
        } else if (slot > deleted) {
            --setting.Illuminant;
        }
    }
    const unsigned mask = unsigned(setting.MeasureConditionFlag);
    unsigned users = 0;
    for (int slot = 0; slot < ILLUMINANT_LIST_COUNT; ++slot) {
        users |= unsigned(GetMeasureConditionFlag(MeasureConditionIndex(MeasureConditionUserIlluminant1 + slot)));
    }
    unsigned moved = mask & ~users;
    for (int slot = 0; slot < ILLUMINANT_LIST_COUNT; ++slot) {
        const auto condition = MeasureConditionIndex(MeasureConditionUserIlluminant1 + slot);
        if (!IsMeasureConditionFlag(int(mask), condition)) {
            continue;
        }
        if (slot == deleted) {
            named = true;
        } else {
            const auto to = slot > deleted ? MeasureConditionIndex(condition - 1) : condition;
            moved |= unsigned(GetMeasureConditionFlag(to));
        }
    }
    if (moved == 0 && mask != 0) {
        moved = unsigned(defaults.MeasureConditionFlag);
    }
    setting.MeasureConditionFlag = int(moved);
    return named;
}

// A measured light dips a little below 0 where it has next to no power:
// down to this part of the reading's largest value, a value below 0 is the
// instrument's noise about 0.
constexpr float ILLUMINANT_READING_NOISE = 0.01f;

} // namespace

// ---------------------------------------------------------------------------
// User illuminants

FuncRetCode CModel::CheckIlluminantName(const QString& name)
{
    if (name.size() < 1 || name.size() > 100) {
        return ErrorIlluminantNameLength;
    }
    // The name becomes part of export file names.
    if (ContainsUnusableNameCharacter(name)) {
        return ErrorIlluminantNameCharacter;
    }
    // ... and the label of the values computed under it.
    return IsStandardIlluminantName(name) ? ErrorIlluminantNameStandard : 0;
}

FuncRetCode CModel::ReportIlluminantNameRefused(FuncRetCode storeResult)
{
    switch (storeResult) {
    case ILLUMINANT_NAME_STANDARD:
        CheckError(ErrorIlluminantNameStandard, MessageIlluminantNameStandard);
        return ErrorIlluminantNameStandard;
    case ILLUMINANT_NAME_TAKEN:
        CheckError(ErrorIlluminantNameTaken, MessageIlluminantNameTaken);
        return ErrorIlluminantNameTaken;
    default:
        return 0;
    }
}

FuncRetCode CModel::SetSelectIlluminantFileID(SELECT_LIIUMINANT_KIND kind, int index)
{
    m_illuminantKind = kind;
    m_illuminantIndex = index;
    return 0;
}

FuncRetCode CModel::GetSelectIlluminantFileID(SELECT_LIIUMINANT_KIND* kind, int* index) const
{
    if (kind) {
        *kind = m_illuminantKind;
    }
    if (index) {
        *index = m_illuminantIndex;
    }
    return 0;
}

void CModel::GetIlluminantData()
{
    m_illuminantCache.clear();
    unsigned count = 0;
    tIlluminantData* records = nullptr;
    m_illuminants->GetIlluminantData(&count, &records);
    for (unsigned i = 0; records && i < count; ++i) {
        m_illuminantCache.append(records[i]);
    }
}

FuncRetCode CModel::GetSelectIlluminantData(tIlluminantData* out)
{
    GetIlluminantData();
    switch (m_illuminantKind) {
    case SELECT_LIIUMINANT_FILE:
        if (out && m_illuminantIndex >= 0 && m_illuminantIndex < m_illuminantCache.size()) {
            *out = m_illuminantCache.at(m_illuminantIndex);
        }
        return 0;
    case SELECT_LIIUMINANT_VRSDK:
        if (m_handy->IsConnect()) {
            const FuncRetCode result = m_handy->GetIlluminantData(out);
            // Illuminant files and lists know the VR-3 WL as a VR-3.
            if (out && out->Device == int(CVRSDKController::InstrumentVR3WL)) {
                out->Device = int(CVRSDKController::InstrumentVR3);
            }
            return result;
        }
        return 0;
    case SELECT_LIIUMINANT_VADUD:
        if (m_lx->IsConnect()) {
            return m_lx->GetIlluminantData(out, m_illuminantIndex);
        }
        return 0;
    default:
        return ErrorNoIlluminantSource;
    }
}

FuncRetCode CModel::AddIlluminantData(tIlluminantDataList::Data* entry)
{
    if (m_illuminantKind == SELECT_LIIUMINANT_FILE) {
        return ErrorIlluminantFromList;
    }
    tIlluminantData record;
    if (m_illuminantKind == SELECT_LIIUMINANT_VRSDK) {
        if (!m_handy->IsConnect()) {
            return ErrorHandheldNotConnected;
        }
    } else if (m_illuminantKind == SELECT_LIIUMINANT_VADUD && !m_lx->IsConnect()) {
        return ErrorLXNotConnected;
    }
    const FuncRetCode read = GetSelectIlluminantData(&record);
    if (FuncFailed(read)) {
        return read;
    }
    QStringList clamped;
    const FuncRetCode taken = TakeIlluminantReading(record, &clamped);
    if (FuncFailed(taken)) {
        return taken;
    }
    tIlluminantDataList::Data named;
    m_illuminantIndex = m_illuminantCache.size();
    m_illuminants->AddIlluminantData(entry ? entry : &named, &record, QString(), m_illuminants->GetFileID());
    m_illuminantCache.append(record);
    SaveIlluminantData();
    const FuncRetCode listed = m_illuminants->SetIlluminantDataList();
    if (!clamped.isEmpty()) {
        CheckError(IlluminantReadingClamped, MessageIlluminantReadingClamped, clamped);
    }
    return listed;
}

FuncRetCode CModel::TakeIlluminantReading(tIlluminantData& record, QStringList* clamped)
{
    // Noise is judged against the light the reading holds; a reading with
    // a value that is no number is no reading.
    float largest = 0.0f;
    bool numbers = true;
    for (const float value : record.Spectrum) {
        numbers = numbers && std::isfinite(value);
        largest = std::max(largest, value);
    }
    const float noise = numbers ? -largest * ILLUMINANT_READING_NOISE : 0.0f;
    tIlluminantData taken = record;
    int count = 0;
    int lowest = -1;
    for (int i = 0; i < ILLUMINANT_SPECTRUM_COUNT; ++i) {
        const float value = record.Spectrum[i];
        if (value < 0.0f && value >= noise) {
            if (lowest < 0 || value < record.Spectrum[lowest]) {
                lowest = i;
            }
            ++count;
            taken.Spectrum[i] = 0.0f;
        }
    }
    int index = 0;
    const IlluminantSpectrumFault fault = CheckIlluminantSpectrum(taken, &index);
    // No number, or no wavelength step: the instrument's answer was not a reading.
    const FuncRetCode refused = ReportIlluminantFault(
        ErrorIlluminantReadingUnusable, record, fault, index,
        { MessageIlluminantReadingNegative, MessageIlluminantReadingDark, MessageIlluminantReadingUnseen,
          m_illuminantKind == SELECT_LIIUMINANT_VADUD ? ErrorCode(13) : ErrorCode(12) });
    if (FuncFailed(refused)) {
        return refused;
    }
    if (clamped && count > 0) {
        *clamped = QStringList { QString::number(count), QString::number(double(record.Spectrum[lowest]), 'g', 6),
                                 QString::number(record.StartWavelength + lowest * record.Pitch) };
    }
    record = taken;
    return 0;
}

FuncRetCode CModel::DeleteIlluminantData()
{
    // Work on what is stored, not on a copy the dialog may not have read yet.
    GetIlluminantData();
    const int deleted = m_illuminantIndex;
    if (deleted < 0 || deleted >= m_illuminantCache.size()) {
        SaveIlluminantData();
        return m_illuminants->SetIlluminantDataList();
    }
    m_illuminantCache.removeAt(deleted);
    SaveIlluminantData();
    const FuncRetCode result = m_illuminants->SetIlluminantDataList();
    // The later illuminants moved up a slot: so do the measuring conditions
    // that name them.  Only the five shown illuminants have slots.
    if (deleted < ILLUMINANT_LIST_COUNT) {
        MoveUserIlluminantReferences(deleted);
    }
    return result;
}

void CModel::MoveUserIlluminantReferences(int deleted)
{
    bool named = false;
    const MainWindowType windows[] = { MainWindow, DensityBalanceWindow };
    for (const MainWindowType window : windows) {
        tMeasureConditionSetting setting = m_settings->GetMeasureConditionSetting(window);
        const tMeasureConditionSetting& defaults = window == MainWindow
            ? *GetDefaultMeasureConditionSetting()
            : *GetDefaultMeasureConditionDensitySetting();
        const tMeasureConditionSetting before = setting;
        named |= ::MoveUserIlluminantReferences(setting, deleted, defaults);
        if (std::memcmp(&before, &setting, sizeof setting) != 0) {
            CheckError(m_settings->SetMeasureConditionSetting(setting, window), 2);
        }
    }
    tSetting general = m_settings->GetSetting();
    const tMeasureConditionSetting before = general.MeasureCondition;
    named |= ::MoveUserIlluminantReferences(general.MeasureCondition, deleted, *GetDefaultMeasureConditionSetting());
    if (std::memcmp(&before, &general.MeasureCondition, sizeof before) != 0) {
        CheckError(m_settings->SetSetting(general), 2);
    }
    if (named) {
        // Once for all the records that named it.
        CheckError(ErrorDeletedIlluminantInUse, 8);
    }
}

FuncRetCode CModel::EditIlluminanceItem(QString& name)
{
    const FuncRetCode check = CheckIlluminantName(name);
    if (check == ErrorIlluminantNameLength) {
        CheckError(check, 6);
        return check;
    }
    if (check == ErrorIlluminantNameCharacter) {
        CheckError(check, 47);
        return check;
    }
    if (check == ErrorIlluminantNameStandard) {
        CheckError(check, MessageIlluminantNameStandard);
        return check;
    }
    GetIlluminantData();
    QString unique = name;
    const FuncRetCode refused = ReportIlluminantNameRefused(m_illuminants->EditIlluminantData(unique, m_illuminantIndex));
    if (FuncFailed(refused)) {
        return refused;
    }
    name = unique;
    if (m_illuminantIndex >= 0 && m_illuminantIndex < m_illuminantCache.size()) {
        m_illuminantCache[m_illuminantIndex].Name = name;
    }
    SaveIlluminantData();
    return m_illuminants->SetIlluminantDataList();
}

FuncRetCode CModel::SaveIlluminantData()
{
    // The illuminants change: one that cannot be used is said again.
    m_unusableIlluminantsReported = 0;
    const int count = m_illuminantCache.size();
    tIlluminantData* records = count > 0 ? new tIlluminantData[count] : nullptr;
    for (int i = 0; i < count; ++i) {
        records[i] = m_illuminantCache.at(i);
    }
    return m_illuminants->SetIlluminantData(unsigned(count), records);
}

tIlluminantDataList& CModel::GetIlluminantDataList()
{
    return m_illuminants->GetIlluminantDataList();
}

FuncRetCode CModel::RegisterUserIlluminant(int index)
{
    FuncRetCode result = ErrorRegisterIlluminant;
    if (const tIlluminantData* stored = m_illuminants->GetRegisterIlluminantData(index)) {
        // The VR-8 controller is the only caller of the SDK; it keeps the
        // registration apart from a colour calculation on another thread.
        const tIlluminantData record = *stored;
        if (m_illuminants->GetSpectrumFault(index) != IlluminantSpectrumSound) {
            // Kept by a version that took such files.  The callers go on with
            // the other conditions; the reason is said once, not at every
            // patch and every condition.
            const unsigned bit = index >= 0 && index < 32 ? 1u << index : 0u;
            if (bit == 0 || (m_unusableIlluminantsReported.fetch_or(bit) & bit) == 0) {
                CheckError(ErrorIlluminantUnusable, MessageIlluminantUnusable, QStringList { record.Name });
            }
            return ErrorIlluminantUnusable;
        }
        // The controller's own code says why the instrument refused it.
        result = m_vr8->RegisterUserIlluminat(&record);
    }
    CheckError(result, 15);
    return result;
}

QString CModel::UnusableUserIlluminantName(const tMeasureConditionSetting& setting, MeasureConditionIndex condition)
{
    const tIlluminantDataList list = m_illuminants->GetIlluminantDataList();
    QVector<int> slotsUsed;
    if (IsObserverIlluminantUser(unsigned(setting.Illuminant))) {
        slotsUsed << GetObserverIlluminantDataIndex(unsigned(setting.Illuminant));
    }
    if (IsMeasureConditionUser(condition)) {
        slotsUsed << GetMeasureConditionDataIndex(condition);
    }
    for (const int slot : slotsUsed) {
        if (slot < 0 || slot >= ILLUMINANT_LIST_COUNT || list.List[slot].Index < 0) {
            continue;
        }
        const tIlluminantData* stored = m_illuminants->GetRegisterIlluminantData(list.List[slot].Index);
        if (stored && m_illuminants->GetSpectrumFault(list.List[slot].Index) != IlluminantSpectrumSound) {
            return stored->Name;
        }
    }
    return QString();
}

tIlluminantData CModel::GetUserIlluminantData(unsigned illuminant, MeasureConditionIndex condition)
{
    tIlluminantData empty;
    const tIlluminantDataList list = m_illuminants->GetIlluminantDataList();
    if (IsObserverIlluminantAuto(illuminant)
        && IsObserverIlluminantUser(unsigned(GetIlluminantAutoIndex(condition)))) {
        illuminant = unsigned(GetIlluminantAutoIndex(condition));
    } else if (!IsObserverIlluminantUser(illuminant)) {
        return empty;
    }
    const int slot = GetObserverIlluminantDataIndex(illuminant);
    if (slot < 0 || slot >= ILLUMINANT_LIST_COUNT || list.List[slot].Index < 0) {
        return empty;
    }
    const tIlluminantData* stored = m_illuminants->GetRegisterIlluminantData(list.List[slot].Index);
    return stored ? *stored : empty;
}
