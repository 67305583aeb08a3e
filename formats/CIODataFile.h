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
// dispatch), one source per measurement format, CIODataFileDensity.cpp (the
// density-balance file printers read) and CIODataFileImport.cpp (import
// dispatch, sheet builders, sample-location layout) with one source per chart
// format (own chart XML, CSV, CGATS; every CGATS text through the one
// tokenizer CCgatsText and the keyword and table operations of
// CIODataFileCgatsItems.cpp, every XML file read through InputXml into one
// CXmlTree) and CIODataFileIlluminant.cpp (user-illuminant files).  Every
// file is written atomically (CExportFile); every XML file through
// CXmlWriter.

#include <QDomDocument>
#include <QDomElement>
#include <QList>
#include <QPair>
#include <QRegExp>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

#include "CResourceData.h"
#include "IlluminantFile.h"
#include "ChartRecords.h"
#include "MeasureConditionSetting.h"
#include "ResultCodes.h"
#include "SettingRecords.h"
#include "Vocabulary.h"
#include "XmlTree.h"

class CModel;
class QTextStream;
class CExportFile;
class CExportRow;
class CXmlWriter;
class CCgatsText;
class CTextLineReader;
struct CgatsSetsFault;
struct tExportRowSource;

class CIODataFile
{
public:
    // Result codes of the class.
    enum : FuncRetCode {
        ErrorFileOpen = 70001,          // the file cannot be opened
        ErrorFileContent = 70002,       // the content cannot be taken or written
        ErrorXmlChartKind = 70004,      // XML of no known chart kind
        ErrorOwnChartXml = 70005,       // own chart XML: structure or value outside the format
        ErrorSharedCell = 70005,        // any imported chart: two patches stand in one cell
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
        ErrorPatchLocation = 70025,     // a sample's position is missing from the location table
        ErrorDensitySheets = 70026      // density-balance file: the chart has fewer sheets than the measurement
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
    // ... and so is content nested deeper than this (70002).
    static constexpr int XML_INPUT_MAX_DEPTH = CXmlTree::DEPTH_MAX;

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
    // Reads a whole XML file without namespace processing into the compact
    // tree the chart readers take (CXmlTree): 0, 70001, or 70002 for content
    // that is not well-formed, declares entities, or is larger or holds more
    // elements than any chart the import limits allow.
    FuncRetCode InputXml(const QString& path, CXmlTree& document);
    // The same over bytes in memory.
    static FuncRetCode InputXmlBytes(const QByteArray& bytes, CXmlTree& document);

    // --- Text maps (exact, case-sensitive) ---
    static QString ChartKind(int kind);
    static int ChartKind(const QString& text);
    static QString ChartRecog(int recog);
    static int ChartRecog(const QString& text);
    static QString ColorSpace(unsigned colorSpace);
    // "RGB", "CMYK" and their variants; then, with digitSuffix, a name ending
    // in one digit right after a letter, the number of extra inks (CMYKPlus1
    // gives 3), else the channel count followed by "COLOR" (5COLOR gives 3);
    // ColorSpaceNone for any other text.
    static ColorSpaceIndex ColorSpace(const QString& text, bool digitSuffix);


    // --- Measurement export (CIODataFileExport.cpp and one source per format) ---
    // Writes a measurement in one of the ten formats (MeasureFileFormatIndex):
    // 0 or a failure code (70001 open, 70002 write, a calculation's code);
    // an unknown format writes nothing and returns 0.  On failure the old
    // file is left as it was.
    FuncRetCode OutputMeasurement(const QString& path, MeasureFileFormatIndex format, const QString& createTime,
                                  const tMeasureConditionSetting& setting,
                                  const QVector<MeasureConditionIndex>& conditions,
                                  const tMeasurementDataSheets& measurement, const tChartDefinitionDataSheets& chart);
    // The system's reason why the last exchange file this thread wrote could
    // not be opened or written (ErrorFileOpen, ErrorFileContent); empty when
    // it was written.
    static QString LastFileError();
    // The writers behind it.
    FuncRetCode OutputMeasurementFormat(const QString& path, const QString& separator, const QString& createTime,
                                        const tMeasureConditionSetting& setting,
                                        const QVector<MeasureConditionIndex>& conditions,
                                        const tMeasurementDataSheets& measurement,
                                        const tChartDefinitionDataSheets& chart, PATCH_ORDER order);
    FuncRetCode OutputMeasurementFormatcgats(const QString& path, const QString& separator,
                                             const QString& createTime, const tMeasureConditionSetting& setting,
                                             const QVector<MeasureConditionIndex>& conditions,
                                             const tMeasurementDataSheets& measurement,
                                             const tChartDefinitionDataSheets& chart, PATCH_ORDER order);
    FuncRetCode OutputMeasurementXmlcgats(const QString& path, const QString& createTime,
                                          const tMeasureConditionSetting& setting,
                                          const QVector<MeasureConditionIndex>& conditions,
                                          const tMeasurementDataSheets& measurement,
                                          const tChartDefinitionDataSheets& chart, PATCH_ORDER order);
    FuncRetCode OutputMeasurementXmlCxF3(const QString& path, const QString& createTime,
                                         const tMeasureConditionSetting& setting,
                                         const QVector<MeasureConditionIndex>& conditions,
                                         const tMeasurementDataSheets& measurement,
                                         const tChartDefinitionDataSheets& chart, PATCH_ORDER order);

    // Field names: style 0 MEASUREMENT_DATA, 1 CGATS.17 XML, 2 CGATS.17 text.
    static QStringList CreateMeasurementField(int style, const tMeasureConditionSetting& setting, unsigned colorSpace);
    // Rows in layout or patch-ID order; the first failing row's code ends the
    // builder (rows appended before stay).
    FuncRetCode CreateMeasurementDataRaster(QList<QStringList>& rows, const tMeasureConditionSetting& setting,
                                            MeasureConditionIndex condition, const tMeasurementDataSheets& measurement,
                                            const tChartDefinitionDataSheets& chart, const QStringList& areaList);
    FuncRetCode CreateMeasurementDataID(QList<QStringList>& rows, const tMeasureConditionSetting& setting,
                                        MeasureConditionIndex condition, const tMeasurementDataSheets& measurement,
                                        const tChartDefinitionDataSheets& chart, const QStringList& areaList);
    // The distinct sample-location keys "page index-area" of the records,
    // sorted as the chart numbers them: by page, then by area, as numbers
    // (so "0-2" before "0-10", "1-0" before "10-0"); sheets whose page names
    // no sheet of the chart (when given) are left out.
    static QStringList CreateAreaNo(const tMeasurementDataSheets& measurement,
                                    const tChartDefinitionDataSheets* chart = nullptr);
    static unsigned GetMeasuredPatchCount(const tMeasurementDataSheets& measurement);
    // One row: the patch ID, the location, then the values the setting asks for.
    FuncRetCode CreateMeasurementData(QStringList& row, const tMeasureConditionSetting& setting,
                                      MeasureConditionIndex condition, int pageIndex,
                                      const tMeasurementData::tMeasureData& measured,
                                      const tChartDefinitionData::PatchColor& patch, const QStringList& areaList);
    // Patches by ascending ID with Qt's own (unstable) quicksort, so that
    // equal IDs come out in the order that sort leaves them.
    static QVector<tChartDefinitionData::PatchColor> CreateSortPatchColor(const tChartDefinitionData& sheet);
    static QVector<QPair<unsigned int, tChartDefinitionData::PatchColor>>
    CreateSortPatchColor(const tChartDefinitionDataSheets& chart);
    static bool LessThanPatchID(const tChartDefinitionData::PatchColor& a, const tChartDefinitionData::PatchColor& b);
    static bool LessThanPatchIDAndPageNo(const QPair<unsigned int, tChartDefinitionData::PatchColor>& a,
                                         const QPair<unsigned int, tChartDefinitionData::PatchColor>& b);

    // The rows of an export in order, before any value is computed; with an
    // area list each row carries its area number.
    static QVector<tExportRowSource> CreateRowSources(const tMeasurementDataSheets& measurement,
                                                      const tChartDefinitionDataSheets& chart, PATCH_ORDER order,
                                                      const QStringList& areaList);
    // Computes and formats one row; sampleLocation chooses the one
    // sample-location field over the four location numbers.
    FuncRetCode FormatMeasurementRow(CExportRow& row, const tMeasureConditionSetting& setting,
                                     MeasureConditionIndex condition, const tExportRowSource& source,
                                     bool sampleLocation);
    // The setting an export works with: densities absolute when paper white
    // is asked for but no measured paper-white patch can serve as base.
    tMeasureConditionSetting ExportSetting(const tMeasureConditionSetting& setting);
    // The colour space of the chart's first patch (0 without patches).
    static unsigned ChartColorSpace(const tChartDefinitionDataSheets& chart);

    // --- Density-balance file (CIODataFileDensity.cpp) ---
    // Writes the file printers read: the spectral layout for template type 0,
    // else the colorimetric one; rotated bytes with CR LF for template type 0
    // with a VR-3 or VR-3 WL measurement, else UTF-8 text with LF; one row per
    // chart patch with a measured entry, NUMBER_OF_SETS the rows written.  0, 70001
    // (cannot open), 70002 (write failed), 70026 (fewer chart sheets than
    // measured sheets) or the calculation's code; on failure no file is left
    // and an old one stays as it was.
    FuncRetCode OutputDensityMeasurement(const QString& path, const QString& dateText, int templateType,
                                         const tMeasureConditionSetting& setting,
                                         const tMeasurementDataSheets& measurement,
                                         const tChartDefinitionDataSheets& chart);
    // Appends the whole file text; 0, 70026, or the first failing calculation's code.
    FuncRetCode CreateDensityBalanceMeasurement(QString& text, const QString& separator, const QString& lineEnd,
                                                const QString& dateText, int templateType,
                                                const tMeasureConditionSetting& setting,
                                                const tMeasurementDataSheets& measurement,
                                                const tChartDefinitionDataSheets& chart);
    // The two forms, each written atomically.
    FuncRetCode OutputVRD(const QString& path, const QString& text);
    FuncRetCode OutputText(const QString& path, const QString& text);
    // True when the rotated form (and the ".vrd" suffix) applies.
    static bool IsRotatedDensityForm(int templateType, int measureDevice);
    // Every byte rotated right by one bit (the lowest bit becomes the highest).
    static QByteArray RotateDensityBytes(const QByteArray& bytes);
    // --- Chart import and the own chart XML (CIODataFileChartXml.cpp,
    // CIODataFileImport.cpp, CIODataFileCsv.cpp, CIODataFileCgatsImport.cpp) ---
    // Ceilings of one import, far above real charts (a full ISO 12642-2 target
    // has 1617 patches, the largest page of 8 x 11 inch grids some 1400): a
    // file declaring or holding more is refused with its format's code.
    static constexpr unsigned IMPORT_SHEET_MAX = 1000;
    static constexpr unsigned IMPORT_PATCH_MAX = 100000;
    // Text files (CSV, CGATS) larger than this are refused like XML files.
    static constexpr qint64 TEXT_INPUT_MAX_BYTES = 64 * 1024 * 1024;
    // Declared first in an import, gives what the reading took back to the
    // system when the import returns: the allocator otherwise keeps the
    // freed small blocks of a large text for the process.
    struct ImportMemoryRelease {
        ImportMemoryRelease() = default;
        ImportMemoryRelease(const ImportMemoryRelease&) = delete;
        ImportMemoryRelease& operator=(const ImportMemoryRelease&) = delete;
        ~ImportMemoryRelease();
    };
    // Chart names are cut to what renaming allows.
    static constexpr int CHART_NAME_MAX = 100;

    // The own chart XML: writer (0, 70001, 70002) and reader of its root
    // (0, 70005, 70011); the record read is in unit 0 and must be empty on entry.
    FuncRetCode OutputChartDefinitionXml(const QString& path, const tChartDefinitionDataSheets& chart);
    FuncRetCode InputChartDefinitionXml(tChartDefinitionDataSheets& sheets, const CXmlElement& root);

    // Import dispatch by the open dialog's filter index (0 xml, 1 csv, 2 cxf,
    // 3 CGATS text; any other reads nothing and returns 0).  kind reports the
    // file kind found, patchCount the patches of a file without layout.
    // Logs "Recog Mode: %d" afterwards to the category "mervik.chartimport"
    // (debug, off unless enabled through QT_LOGGING_RULES).  A chart read is refused with its
    // format's code when it is not consistent (IsConsistentChart) or, unless it
    // is the program's own chart XML, when a patch lies off its page
    // (IsChartDefinitionOnPage).  A failed import leaves what it read in sheets
    // for the caller's FreeChart.  setsFault, when given, says what a CGATS
    // file refused for rows other than its NUMBER_OF_SETS holds.
    FuncRetCode InputChartDefinition(tChartDefinitionDataSheets& sheets, InputFileFormatType& kind, int& patchCount,
                                     const QString& path, int filterIndex, CgatsSetsFault* setsFault = nullptr);
    FuncRetCode InputChartDefinitionXml(tChartDefinitionDataSheets& sheets, InputFileFormatType& kind,
                                        int& patchCount, const QString& path);
    FuncRetCode InputChartDefinitionCgats(tChartDefinitionDataSheets& sheets, InputFileFormatType& kind,
                                          int& patchCount, const QString& path, CgatsSetsFault* setsFault = nullptr);
    FuncRetCode InputChartDefinitionCsv(tChartDefinitionDataSheets& sheets, const QString& path);
    // The same readers over bytes already in memory (the fuzz targets use them).
    FuncRetCode InputChartDefinitionCsvText(tChartDefinitionDataSheets& sheets, const QByteArray& bytes);
    // The CSV reader behind both, taking the file's lines one at a time.
    FuncRetCode InputChartDefinitionCsvLines(tChartDefinitionDataSheets& sheets, CTextLineReader& reader);
    FuncRetCode InputChartDefinitionNormalCgatsText(tChartDefinitionDataSheets& sheets, InputFileFormatType& kind,
                                                    int& patchCount, const QString& text);
    // A CGATS chart of a tool other than i1Profiler, read from the start of
    // the stream (CIODataFileCgatsImport.cpp): laid out by its layout keywords
    // or, where they give none, by the layout its sample locations derive,
    // in the iSis form when its iSis_INFO says so, and from the locations
    // themselves only when that layout fails or puts patches elsewhere than
    // the locations it came from.  0 or 70021; a file without a location
    // column sets kind 4 (its first line names ISO 12642-2) or 5 and
    // patchCount (NUMBER_OF_SETS) and fails with 70021; 70005 for two patches
    // at one location.  A text holding more than a chart at the import
    // limits can, or other rows than its NUMBER_OF_SETS states (CCgatsText),
    // is refused with 70021.
    FuncRetCode InputChartDefinitionNormalCgats(tChartDefinitionDataSheets& sheets, InputFileFormatType& kind,
                                                int& patchCount, QTextStream& stream);
    // The same over the text read once by the dispatch.
    FuncRetCode InputChartDefinitionNormalCgats(tChartDefinitionDataSheets& sheets, InputFileFormatType& kind,
                                                int& patchCount, const CCgatsText& cgats);
    FuncRetCode InputChartDefinitionXmlDocument(tChartDefinitionDataSheets& sheets, InputFileFormatType& kind,
                                                int& patchCount, const QByteArray& bytes);
    // The XML dispatch by the document's root element.
    FuncRetCode InputChartDefinitionXmlRoot(tChartDefinitionDataSheets& sheets, InputFileFormatType& kind,
                                            int& patchCount, const CXmlElement& root);
    // The unknown-layout re-import over decoded text.
    FuncRetCode InputChartDefinitionCgatsFormatUnknownText(tChartDefinitionDataSheets& sheets, const QString& text,
                                                           int rows, int columns);
    FuncRetCode InputChartDefinitionCgatsFormatUnknownText(tChartDefinitionDataSheets& sheets,
                                                           const CCgatsText& cgats, int rows, int columns);

    // --- CGATS keywords and tables over the one tokenizer CCgatsText
    // (CIODataFileCgatsItems.cpp) ---
    // From the stream's current position: the second part of the first line
    // whose first part equals key (lines split at separator, empty parts
    // dropped, quotes kept); the stream stays after that line.  Empty, with
    // the stream at its end, when no line has that key.
    static QString GetItemValue(QTextStream& stream, const QString& key, const QString& separator);
    static QString GetItemValue(QTextStream& stream, const QString& key, const QRegExp& separator);
    // The same over lines (the keyword value of a header).
    static QString GetItemValue(const QStringList& lines, const QString& key, const QRegExp& separator);
    // The text after the first occurrence of key in the first line holding
    // it, to the end of that line; empty when no line holds it.
    static QString GetItemValue(const QStringList& lines, const QString& key);
    // Reads lines from the current position until one contains text (true,
    // the stream after that line) or the stream ends (false).
    static bool FindItem(QTextStream& stream, const QString& text);
    // The header of a CGATS text: its simplified, non-empty lines (comments
    // included) before BEGIN_DATA.  Rewinds the stream first.
    static QStringList GetCgatsFileHeader(QTextStream& stream);
    // The data rows of the first table split into fields at white space
    // outside quotes, quotes removed (the tokenizer's rule; the separator
    // must match blanks and tabs, else there are no rows); at most
    // IMPORT_PATCH_MAX + 1 rows, so that more tells a file beyond the limit.
    // Rewinds the stream first.
    static QList<QStringList> GetCgatsPatchData(QTextStream& stream, QRegExp separator);

    // --- CGATS charts of other tools (CIODataFileCgatsImport.cpp) ---
    // Field map (slot 0 ID, 1 location, 2 to 5 the channels, -1 unset) and
    // colour space (CMYK with four channel slots, else RGB with three) of the
    // field list in header; fieldCount > 0 limits the fields examined.  0, or
    // 70023 without usable colour fields (also without a field list).
    static FuncRetCode GetCgatsFieldsNoNormal(QVector<int>& fieldMap, ColorSpaceIndex& colorSpace, int fieldCount,
                                              const QStringList& header);
    // NumberOfColumns, PatchSizeX and PatchSizeY (mm, to 0.01 mm half up) of
    // an iSis_INFO text: 0 or 70022; the column count stays set once read.
    static FuncRetCode GetCgatsISisInfo(int& columns, QSize& patchSize, const QString& info);
    // One patch a data row in row order: ID from the ID field (0 when no
    // number; the row number from 1 without an ID field), values from the
    // channel fields (0 when no number).  0, or 70021 for a row shorter than
    // a mapped field.
    static FuncRetCode GetCgatsPatchListNormal(QList<tChartDefinitionData::PatchColor>& patches,
                                               ColorSpaceIndex colorSpace, const QVector<int>& fieldMap,
                                               const QList<QStringList>& rows);
    // The patches of an ISO 12642-2 target placed by the model's patch
    // location table of the given type and ordered column by column, top to
    // bottom: 0, 70025 for an ID the table does not place or a list that is
    // not the table's size, or GetCgatsPatchListNormal's code.
    FuncRetCode GetCgatsPatchListIso12465_2(QList<tChartDefinitionData::PatchColor>& patches,
                                            ColorSpaceIndex colorSpace, const QVector<int>& fieldMap,
                                            const QList<QStringList>& rows, PatchLocationType type);
    static bool LessThanPatchColumn(const tChartDefinitionData::PatchColor& a,
                                    const tChartDefinitionData::PatchColor& b);
    static bool LessThanPatchRow(const tChartDefinitionData::PatchColor& a, const tChartDefinitionData::PatchColor& b);

    // Re-imports of a file without layout, with what the user chose; the two
    // CGATS ones refuse rows other than the NUMBER_OF_SETS stated with 70024.
    FuncRetCode InputChartDefinitionCgatsFormatUnknown(tChartDefinitionDataSheets& sheets, const QString& path,
                                                       int rows, int columns);
    FuncRetCode InputChartDefinitionCgatsFormatIso12642(tChartDefinitionDataSheets& sheets, const QString& path,
                                                        PatchLocationType type);
    FuncRetCode InputChartDefinitionXmlFormatVRCUnknown(tChartDefinitionDataSheets& sheets, const QString& path,
                                                        int rows, int columns);

    // Sheets in strip order: strips of ceil(N / columns) patches fill the
    // columns when stripsFillColumns, else strips of rows x pages; 0 or 70017.
    // A short last strip is a one-column area of its own (the only one when
    // there is no full column); a page left without patches is refused.
    static FuncRetCode GetChartDefinitionI1ProOrI1iO(tChartDefinitionDataSheets& sheets,
                                                     const QList<tChartDefinitionData::PatchColor>& patches,
                                                     unsigned pages, const tChartDefinitionData::tAreaLayout& grid,
                                                     const tChartDefinitionData::tAreaCoordinate& origin,
                                                     const tChartDefinitionData& pageTemplate,
                                                     bool stripsFillColumns);
    // --- Foreign chart XML readers (CIODataFileChartBuilder.cpp,
    // CIODataFileISisXml.cpp, CIODataFileTargetXml.cpp, CIODataFileI1ProfilerCxf.cpp) ---
    // An iSis chart (root "root"): 0, 70006 or 70011.
    FuncRetCode InputChartDefinitionXmliSis(tChartDefinitionDataSheets& sheets, const CXmlElement& root);
    // A target-description chart (root "targetdescription"): 0, 70006, 70007
    // or 70011; patchCount is set when its layout does not fit its data.
    FuncRetCode InputChartDefinitionXmlVR(tChartDefinitionDataSheets& sheets, int& patchCount,
                                          const CXmlElement& root);
    // Lines of an embedded CGATS text a chart at the import limits can need:
    // its patches and as many lines again for keywords.
    static constexpr int EMBEDDED_LINE_MAX = 2 * int(IMPORT_PATCH_MAX);
    // The simplified non-empty lines of an embedded CGATS text; a text with
    // more than EMBEDDED_LINE_MAX gives EMBEDDED_LINE_MAX + 1 of them.
    static QStringList GetVRCCgatsLineData(QString& text);
    // The index after the first line from first on that equals key; the line count when none does.
    static int SkipLine(const QStringList& lines, int first, const QString& key);
    // The data lines after BEGIN_DATA split at white space; a quoted location
    // holding blanks is joined back so that later field indices fit.  With a
    // field count, no row keeps more values than that.
    static QList<QStringList> GetVRCCgatsPatchData(QStringList& lines, QRegExp separator, int locationField,
                                                   int fieldCount = -1);
    // An i1Profiler CxF chart (root "cc:CxF"): 0 or 70013.
    FuncRetCode InputChartDefinitionXmlI1ProfilerCxf(tChartDefinitionDataSheets& sheets, const CXmlElement& root);
    // The patches of a CxF document in object order: 0 or 70015.
    static FuncRetCode GetChartDefinitionXmlI1ProfilerCxfPatchList(QList<tChartDefinitionData::PatchColor>& patches,
                                                                   const CXmlElement& root,
                                                                   ColorSpaceIndex colorSpace,
                                                                   const QStringList& inkNames);
    // The device colour of one cc:Object into values (8 entries): 0 or 70014.
    static FuncRetCode GetChartDefinitionXmlCxfDeviceColor(float* values, const CXmlElement& object,
                                                           ColorSpaceIndex colorSpace, const QStringList& inkNames);
    // The instrument a chart is made for: i1Pro, then i1iSis, then i1iO; unknown else.
    static I1PROFILER_MEASUREDEVICE_TYPE GetMeasureDeviceType(const QString& text);
    // Sheets of the iSis layout: columns of rows filled sheet by sheet; 0 or 70016.
    static FuncRetCode GetChartDefinitionI1iSis(tChartDefinitionDataSheets& chart,
                                                const QList<tChartDefinitionData::PatchColor>& patches,
                                                unsigned sheetCount, const tChartDefinitionData::tAreaLayout& layout,
                                                const tChartDefinitionData::tAreaCoordinate& origin,
                                                const tChartDefinitionData& sheetTemplate);
    // An i1Profiler CGATS chart for a known instrument, read from the
    // stream's current position, the line after INSTRUMENTATION
    // (CIODataFileI1ProfilerCgats.cpp): 0, 70008 (no usable channel fields) or 70018
    // (also for rows other than its NUMBER_OF_SETS states).
    FuncRetCode InputChartDefinitionI1ProfilerCgats(tChartDefinitionDataSheets& sheets, QTextStream& stream,
                                                    I1PROFILER_MEASUREDEVICE_TYPE type);
    // The same over a text read once, from after the INSTRUMENTATION line
    // (CCgatsText::After).
    FuncRetCode InputChartDefinitionI1ProfilerCgats(tChartDefinitionDataSheets& sheets, const CCgatsText& cgats,
                                                    I1PROFILER_MEASUREDEVICE_TYPE type);
    // True when any of the four values is 0 (no usable page geometry).
    static bool IsIrregularValue(int a, int b, int c, int d);
    // count x size + (count - 1) x space + 1000.
    static int GetPageSizeWidthPatchFit(int count, int size, int space);
    static int GetPageSizeHeightPatchFit(int count, int size, int space);
    // A millimetre text as 0.01 mm, half up; false for no number or beyond 100 m.
    static bool MillimetreText(const QString& text, int& hundredths);
    // One sheet from patches at grid positions (Area -1 marks a hole): areas
    // of complete rows, short rows and the rows from splitRow on.  When more
    // than 50 areas would be needed the sheet gets AreaCount 51 and no patches.
    static void CreateChartDefinition(tChartDefinitionData& sheet,
                                      const QVector<tChartDefinitionData::PatchColor>& patches,
                                      const tChartDefinitionData::tAreaLayout& grid,
                                      const tChartDefinitionData::tAreaCoordinate& origin, int splitRow);
    // Grid and pages from sample-location codes (A1, B12, 2A1 ...): 0 or 70019.
    static FuncRetCode GetCgatsLayout(unsigned& columns, unsigned& rows, unsigned& pages,
                                      const QList<QStringList>& data, int locationField, bool letterGroups);
    // Column number of the first letter run (A 1 .. z 52, AA 53); 0 for none.
    static int CurrentColumn(const QString& code);
    // One patch a data row: ID from field 0, values from the listed fields; 0 or 70020.
    static FuncRetCode GetCgatsPatchListI1Profiler(QList<tChartDefinitionData::PatchColor>& patches,
                                                   ColorSpaceIndex colorSpace, const QList<int>& valueFields,
                                                   const QList<QStringList>& data);
    // What every successful import must satisfy: counts add up, at most 50
    // areas, every patch inside its area's grid and no two in one cell; with
    // checkValues also one colour space of 1 to 6 with values in range and a
    // page of positive size.
    bool IsConsistentChart(const tChartDefinitionDataSheets& chart, bool checkValues = true) const;
    // The one check of every importer that no two patches stand in the same
    // cell (area, row and column) of a sheet: a chart that fails it is
    // refused with ErrorSharedCell.  Holes (area -1) of a reader's list take
    // no cell.
    static bool HasSharedCell(const tChartDefinitionData::PatchColor* patches, int count);
    static bool HasSharedCell(const tChartDefinitionDataSheets& chart);

    // The reference tables the readers take page sizes, position limits and
    // colour ranges from (the same fixed tables the model answers from).
    static const CResourceData& Resources();
    // --- User-illuminant files (CIODataFileIlluminant.cpp, over IlluminantFile) ---
    // Writes one user illuminant in form 0 (".uid2") or 1 (".uid"): 0, 70001
    // (cannot open), 70002 (write failed), 70009 (other form) or 70012 (not a
    // 300 / 5 / 780 nm spectrum); a failed write keeps an older file.
    FuncRetCode OutputIlluminantFormat(const QString& path, unsigned int format, const tIlluminantData& data);
    // Reads a user-illuminant file of form 0 or 1 into data (never its name):
    // 0, 70001, 70010 or 70011; data changes only when the whole file was read.
    // fault, when given, says what a refused file holds (a count other than
    // 97 values, or the line of a value that is no number).
    FuncRetCode InputIlluminantFormat(tIlluminantData& data, const QString& path, unsigned int format,
                                      IlluminantFile::Fault* fault = nullptr);
    // --- Chart pages and scanned sheets as TIFF (CIODataFileTiff.cpp) ---
    // One TIFF page per sheet at the settings' bit depth (COutputImage).
    // `written` gets the page files written, `failed` the page not written
    // with its cause ("file: cause"), when given.
    FuncRetCode OutputChartDefinitionTiff(const QString& path, const tChartDefinitionDataSheets& chart,
                                          QStringList* written = nullptr, QStringList* failed = nullptr);
    // False when a sheet's QR code would print cut at its page's edge.
    bool IsChartDefinitionBarcodeOnPage(const tChartDefinitionDataSheets& chart);
    // True when a sheet's QR code, printed for the chart's name, would cover a patch.
    bool IsChartDefinitionBarcodeOverPatch(const tChartDefinitionDataSheets& chart);
    // The scanned sheet images of a measurement, one TIFF file per sheet
    // named like the chart pages; sheets without an image are skipped.
    void OutputMeasurementTiffCIS(const QString& path, const tMeasurementDataSheets& measurement);
    // The index of the first patch at (row, column); -1 when there is none
    // or when that patch belongs to no area (Area -1).
    static int IsBlankPatch(const QVector<tChartDefinitionData::PatchColor>& patches, int row, int column);

protected:
    FuncRetCode WriteDensityBytes(const QString& path, const QByteArray& bytes);

    // What every measurement writer begins with: the file opened, the
    // working setting (ExportSetting) and the rows in order, numbered by
    // their sample-location areas when the format writes sample locations.
    FuncRetCode BeginMeasurementExport(CExportFile& file, tMeasureConditionSetting& working,
                                       QVector<tExportRowSource>& sources, const QString& path,
                                       const tMeasureConditionSetting& setting,
                                       const tMeasurementDataSheets& measurement,
                                       const tChartDefinitionDataSheets& chart, PATCH_ORDER order,
                                       bool sampleLocations);
    // The rows of one condition as lines of fields joined by the separator;
    // the first failing row cancels the file and gives its code.
    FuncRetCode WriteTextRows(CExportFile& file, const QVector<tExportRowSource>& sources,
                              const tMeasureConditionSetting& setting, MeasureConditionIndex condition,
                              bool sampleLocation, const QString& separator);

    // CxF3 pieces (CIODataFileCxF3.cpp): one object for a row of condition k
    // (its Id made unique by the caller), the measuring description "CS<k>" of
    // a condition, and the custom resources of the user-illuminant conditions.
    void OutputXmlCxF3(CXmlWriter& xml, const CExportRow& row, const tExportRowSource& source, const QString& id,
                       const QString& conditionTag, const QString& creationDate,
                       const tMeasureConditionSetting& setting);
    void OutputXmlCxF3ColorSpec(CXmlWriter& xml, const QString& id, const tMeasurementDataSheets& measurement,
                                const tMeasureConditionSetting& setting, MeasureConditionIndex condition);
    void OutputXmlCxF3CustomResources(CXmlWriter& xml, const QVector<MeasureConditionIndex>& conditions);

    CModel* m_model;
};

#endif // CIODATAFILE_H
