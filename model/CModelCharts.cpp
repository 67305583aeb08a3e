// CModel: chart files - importing a chart definition and saving one as the
// program's own chart XML, through the file service.
#include "CModel.h"

#include "CIODataFile.h"

// Reads chart files into a caller's chart structure and writes a chart out as XML, with the file
// service m_files doing the work. The general import also reports the file kind, the patch count
// and any fault in the sets, while the other imports are told the layout by the caller, as rows
// and columns or as a patch location type. Import results go back to the caller unreported; only
// the output passes its result to CheckError.
FuncRetCode CModel::InputChartDefinition(tChartDefinitionDataSheets& sheets, InputFileFormatType& kind,
                                         int& patchCount, const QString& path, int filterIndex,
                                         CgatsSetsFault* setsFault)
{
    return m_files->InputChartDefinition(sheets, kind, patchCount, path, filterIndex, setsFault);
}

FuncRetCode CModel::InputChartDefinitionXmlFormatVRCUnknown(tChartDefinitionDataSheets& sheets, const QString& path,
                                                            int rows, int columns)
{
    return m_files->InputChartDefinitionXmlFormatVRCUnknown(sheets, path, rows, columns);
}

FuncRetCode CModel::InputChartDefinitionCgatsFormatUnknown(tChartDefinitionDataSheets& sheets, const QString& path,
                                                           int rows, int columns)
{
    return m_files->InputChartDefinitionCgatsFormatUnknown(sheets, path, rows, columns);
}

FuncRetCode CModel::InputChartDefinitionCgatsFormatIso12642(tChartDefinitionDataSheets& sheets, const QString& path,
                                                            PatchLocationType type)
{
    return m_files->InputChartDefinitionCgatsFormatIso12642(sheets, path, type);
}

FuncRetCode CModel::OutputFileChartData(const QString& path, const tChartDefinitionDataSheets& chart)
{
    const FuncRetCode result = m_files->OutputChartDefinitionXml(path, chart);
    // Called on success as well as on failure, and the result is returned unchanged, so the caller
    // still learns of a failure that has been reported here.
    CheckError(result, 2);
    return result;
}
