// CModel: the LX-610K - connecting it and reading the spectra stored in it for the user illuminants.

#include "CModel.h"

#include "CLXSDKController.h"

FuncRetCode CModel::ConnectVADUD(unsigned* kind, unsigned* serial)
{
    if (m_lx->IsConnect()) {
        return 0;
    }
    const FuncRetCode result = m_lx->Connect(kind, serial);
    CheckError(result, 11);
    return result;
}

FuncRetCode CModel::DisconnectVADUD()
{
    return m_lx->Disconnect();
}

bool CModel::IsConnectVADUD() const
{
    return m_lx->IsConnect();
}

FuncRetCode CModel::GetIlluminantDataListVADUD(tIlluminantData** list, int* count)
{
    const FuncRetCode result = m_lx->GetIlluminantDataList(list, count);
    CheckError(result, 13);
    return result;
}
