// CModel: what the model tells the windows about printer passwords and the keyring.
#include "CModel.h"

#include "CApplicationData.h"

bool CModel::TakePrinterPasswordReport()
{
    return m_settings->TakeCredentialReport();
}
