// CModel: the user illuminants: selecting, adding, renaming, deleting and registering them.

#include "CModel.h"

#include "CIlluminantData.h"
#include "CVR8SDKController.h"
#include "TextChecks.h"
#include "CVRSDKController.h"

// ---------------------------------------------------------------------------
// User illuminants

FuncRetCode CModel::CheckIlluminantName(const QString& name)
{
    if (name.size() < 1 || name.size() > 100) {
        return ErrorIlluminantNameLength;
    }
    // The name becomes part of export file names.
    return ContainsUnusableNameCharacter(name) ? ErrorIlluminantNameCharacter : 0;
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
        // The LX-610K is never connected here: its library is not part of
        // this program yet.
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
    } else if (m_illuminantKind == SELECT_LIIUMINANT_VADUD) {
        return ErrorLXNotConnected;
    }
    const FuncRetCode read = GetSelectIlluminantData(&record);
    if (FuncFailed(read)) {
        return read;
    }
    tIlluminantDataList::Data named;
    m_illuminantIndex = m_illuminantCache.size();
    m_illuminants->AddIlluminantData(entry ? entry : &named, &record, QString(), m_illuminants->GetFileID());
    m_illuminantCache.append(record);
    SaveIlluminantData();
    return m_illuminants->SetIlluminantDataList();
}

FuncRetCode CModel::DeleteIlluminantData()
{
    // Work on what is stored, not on a copy the dialog may not have read yet.
    GetIlluminantData();
    if (m_illuminantIndex >= 0 && m_illuminantIndex < m_illuminantCache.size()) {
        m_illuminantCache.removeAt(m_illuminantIndex);
    }
    SaveIlluminantData();
    return m_illuminants->SetIlluminantDataList();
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
    GetIlluminantData();
    m_illuminants->EditIlluminantData(name, m_illuminantIndex);
    if (m_illuminantIndex >= 0 && m_illuminantIndex < m_illuminantCache.size()) {
        m_illuminantCache[m_illuminantIndex].Name = name;
    }
    SaveIlluminantData();
    return m_illuminants->SetIlluminantDataList();
}

FuncRetCode CModel::SaveIlluminantData()
{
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
        if (FuncSucceeded(m_vr8->RegisterUserIlluminat(&record))) {
            result = 0;
        }
    }
    CheckError(result, 15);
    return result;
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
