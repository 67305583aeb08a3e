// CModel: density data out: the density-balance file, printer registration, the packed save setting.
#include "CModel.h"

#include "CApplicationData.h"
#include "CDocumentData.h"
#include "CIODataFile.h"
#include "CVR8SDKController.h"
#include "MessageTables.h"
#include "TextChecks.h"

// Writes the selected density measurement to a file, registers printers, and packs the save
// setting that holds folders and printers. The output reads chart and measurement afresh from the
// document store by the selected IDs, so both selections must be set before the call. Each step
// runs only if the one before succeeded, and both structures are freed at the end on every path,
// even when a read failed.
FuncRetCode CModel::OutputDensityMeasurement(const QString& path, const QString& dateText, int templateType,
                                             const tMeasureConditionSetting& conditions)
{
    tChartDefinitionDataSheets chart;
    tMeasurementDataSheets measure;
    FuncRetCode result = m_documents->ReadDensityChart(chart, m_selectChartID);
    if (FuncSucceeded(result)) {
        result = m_documents->ReadDensityMeasure(measure, m_selectFileID, m_selectChartID);
    }
    if (FuncSucceeded(result)) {
        result = m_files->OutputDensityMeasurement(path, dateText, templateType, conditions, measure, chart);
    }
    FreeChart(chart);
    FreeMeasure(measure);
    return result;
}

// When the settings report the printer list as full, nothing is added or saved and the result is
// still 0.
FuncRetCode CModel::AddPrinterSetting(tPrinterSetting& printer)
{
    if (m_settings->IsPrinterSettingCountMaX()) {
        return 0;
    }
    m_settings->AddPrinterSetting(printer);
    // Fetched after the add, so that the setting saved is the one the add left behind.
    const tAdjustDensitySaveSetting setting = m_settings->GetAdjustDensitySaveSetting();
    return SetAdjustDensitySaveSetting(setting);
}

void CModel::WarnPasswordSentInClear(const QString& name, const QString& ipAddress, const QString& port)
{
    const QString address = CanonicalIPAddress(ipAddress);
    // The key uses the canonical address and the port as a plain number, so that different
    // spellings of one printer count as one. Text that does not pass the checks is used as it
    // stands.
    const QString key = (address.isEmpty() ? ipAddress : address) + QLatin1Char(':')
        + (CheckPortNumber(port) ? QString::number(port.toInt()) : port);
    if (m_clearPasswordPrinters.contains(key)) {
        return;
    }
    // Entered before the message goes out, so a further call for the same address and port stays
    // silent.
    m_clearPasswordPrinters.insert(key);
    CheckError(ResultPasswordSentInClear, MessagePrinterPasswordInClear, QStringList{ name, key }, true);
}

// Closes the gaps between used slots and recounts them, keeping their order: folders A, blank, B
// become A, B with a FolderCount of 2.
tAdjustDensitySaveSetting CModel::PackAdjustDensitySaveSetting(const tAdjustDensitySaveSetting& setting)
{
    tAdjustDensitySaveSetting packed = setting;
    packed.FolderCount = 0;
    packed.PrinterCount = 0;
    // Every slot is emptied first, so that those behind the new count keep no leftovers from the
    // copy.
    for (int i = 0; i < ADJUST_DENSITY_FOLDER_MAX; ++i) {
        packed.Folders[i].clear();
    }
    for (int i = 0; i < ADJUST_DENSITY_PRINTER_MAX; ++i) {
        packed.Printers[i] = tPrinterSetting();
    }
    for (int i = 0; i < ADJUST_DENSITY_FOLDER_MAX; ++i) {
        if (!setting.Folders[i].isEmpty()) {
            packed.Folders[packed.FolderCount++] = setting.Folders[i];
        }
    }
    for (int i = 0; i < ADJUST_DENSITY_PRINTER_MAX; ++i) {
        // The name decides whether a slot is used: a printer without one is dropped, whatever its
        // other fields hold.
        if (!setting.Printers[i].PrinterName.isEmpty()) {
            packed.Printers[packed.PrinterCount++] = setting.Printers[i];
        }
    }
    return packed;
}

int CModel::GetMeasureCompletion() const
{
    return m_vr8->GetMeasureCompletion();
}

void CModel::SetMeasureCompletion(int completion)
{
    m_vr8->SetMeasureCompletion(completion);
}

void CModel::SetExitMeasurement(int exit)
{
    m_vr8->SetExitMeasurement(exit);
}

FuncRetCode CModel::ExitMeasurement()
{
    return m_vr8->ExitMeasurement();
}
