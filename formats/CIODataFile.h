#ifndef CIODATAFILE_H
#define CIODATAFILE_H

// The one service through which the program reads and writes exchange files:
// chart definitions of its own and of other tools, measurement exports,
// density-balance, illuminant and TIFF files.  The model creates the one
// instance and is its only caller.  The class keeps no state between calls:
// every operation works on the records and paths it is given and returns a
// FuncRetCode (0 or one of the codes below; a code from another service is
// passed on unchanged).
//
// One class, its sources split by concern: CIODataFile.cpp (frame, XML
// helpers, text maps), CIODataFileExport.cpp (measurement rows and the export
// dispatch) and one source per measurement format.  Every file is written
// atomically (CExportFile); every XML file through CXmlWriter.

#include <QDomDocument>
#include <QDomElement>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

#include "ChartRecords.h"
#include "MeasureConditionSetting.h"
#include "ResultCodes.h"
#include "Vocabulary.h"

class CModel;

class CIODataFile
{
public:
    // Result codes of the class.
    enum : FuncRetCode {
        ErrorFileOpen = 70001,          // the file cannot be opened
        ErrorFileContent = 70002,       // the content cannot be taken or written
        ErrorXmlChartKind = 70004,      // XML of no known chart kind
        ErrorOwnChartXml = 70005,       // own chart XML: structure or value outside the format
        ErrorISisOrTargetXml = 70006,   // iSis or target-description chart XML
        ErrorTargetXmlElement = 70007,  // target-description XML: a required element is missing
        ErrorCsvOrI1Cgats = 70008,      // CSV or i1Profiler CGATS chart: unusable header or data
        ErrorIlluminantFormat = 70009,  // illuminant export: unknown format number
        ErrorIlluminantFile = 70010,    // illuminant import: no valid illuminant
        ErrorNumber = 70011,            // a text that must be a number is not one
        ErrorI1Cxf = 70013,             // i1Profiler CxF chart
        ErrorCxfDeviceColor = 70014,    // CxF chart: a device colour is missing
        ErrorCxfPatchList = 70015,      // CxF chart: the patch list cannot be built
        ErrorISisSheets = 70016,        // iSis-layout sheets cannot be built
        ErrorStripSheets = 70017,       // strip-layout sheets cannot be built
        ErrorCgatsChart = 70018,        // CGATS chart file
        ErrorCgatsLayout = 70019,       // sample-location layout cannot be derived
        ErrorCgatsNumber = 70020,       // i1Profiler CGATS patch list: an ID or value is no number
        ErrorNormalCgats = 70021,       // normal CGATS chart
        ErrorCgatsISisInfo = 70022,     // iSis information of a CGATS file
        ErrorCgatsFields = 70023,       // no usable colour fields in a CGATS data format
        ErrorCgatsPatchList = 70024,    // ISO 12642-2 or unknown-layout CGATS chart
        ErrorPatchLocation = 70025      // a sample's position is missing from the location table
    };

    // Row order of a measurement export.
    enum PATCH_ORDER : int {
        PATCH_ORDER_LAYOUT = 0,         // sheet by sheet, area, row, column
        PATCH_ORDER_ID = 1              // ascending patch ID across all sheets
    };

    // The instrument an i1Profiler CGATS file names.
    enum I1PROFILER_MEASUREDEVICE_TYPE : int {
        I1PROFILER_MEASUREDEVICE_UNKNOWN = 0,
        I1PROFILER_MEASUREDEVICE_I1PRO = 1,
        I1PROFILER_MEASUREDEVICE_I1IO = 2,
        I1PROFILER_MEASUREDEVICE_I1ISIS = 3
    };

    // XML files larger than this are refused by InputXml (70002).
    static constexpr qint64 XML_INPUT_MAX_BYTES = 64 * 1024 * 1024;

    explicit CIODataFile(CModel* model);
    virtual ~CIODataFile();

    // --- XML helpers (CIODataFile.cpp) ---
    // Appends the declaration (version 1.0, UTF-8, then the tail, e.g.
    // " standalone=\"yes\"") and the root element; returns the root.
    QDomElement OutputXmlHeader(QDomDocument& document, const QString& rootName, const QString& declarationTail);
    // Appends an element with the value as its text (none when empty).
    QDomElement OutputXml(QDomNode& parent, const QString& name, const QString& value);
    // Writes the document atomically: 0, 70001 (cannot open), 70002 (write failed).
    FuncRetCode OutputXml(const QString& path, const QDomDocument& document);
    // Reads a whole XML file without namespace processing: 0, 70001, or 70002
    // for content that is not well-formed, declares entities or is too large.
    FuncRetCode InputXml(const QString& path, QDomDocument& document);

    // --- Text maps (exact, case-sensitive) ---
    static QString ChartKind(int kind);
    static int ChartKind(const QString& text);
    static QString ChartRecog(int recog);
    static int ChartRecog(const QString& text);
    static QString ColorSpace(unsigned colorSpace);
    static ColorSpaceIndex ColorSpace(const QString& text, bool digitSuffix);

protected:
    CModel* m_model;
};

#endif // CIODATAFILE_H
