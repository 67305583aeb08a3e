// CModel: chart pages as TIFF images for printing, and the QR images they carry.
#include "CModel.h"

#include "CIODataFile.h"
#include "COutputImage.h"
#include "CVR8SDKController.h"

FuncRetCode CModel::OutputFileChartDataTiff(const QString& path, const tChartDefinitionDataSheets& chart,
                                            QStringList* written, QStringList* failed)
{
    return m_files->OutputChartDefinitionTiff(path, chart, written, failed);
}

QString CModel::GetTiffPagePath(const QString& path, unsigned sheet) const
{
    return COutputImage::PagePath(path, sheet);
}

bool CModel::IsChartBarcodeOnPage(const tChartDefinitionDataSheets& chart)
{
    return m_files->IsChartDefinitionBarcodeOnPage(chart);
}

bool CModel::IsChartBarcodeOverPatch(const tChartDefinitionDataSheets& chart)
{
    return m_files->IsChartDefinitionBarcodeOverPatch(chart);
}

// The payload comes in by value because the controller writes the signature and the four
// characters after it into the structure it is given; the caller's own payload stays as it was.
FuncRetCode CModel::CreateBarcodeImage(const QString& path, tVR8_BarcodeData payload)
{
    // Without a controller the answer is the same code that a failed SDK call gives, so a caller
    // handles both cases alike.
    if (!m_vr8)
        return CVR8SDKController::ErrorBarcodeImage;
    return m_vr8->CreateBarcodeImage(path, payload);
}
