#ifndef CDOCUMENTFILE_H
#define CDOCUMENTFILE_H

// The five file kinds of the chart and measurement store, byte for byte:
// designation chart, density chart, designation measurement, density
// measurement and recognition measurement.  Every file is a QDataStream of
// version 15 (big-endian, floats as 8-byte doubles) that starts with the
// major and minor version bytes of its kind.
//
// Writers go through QSaveFile: the previous file survives any failure.
// Readers check the whole structure against the record sizes and the bytes
// left in the file, so a damaged file is refused with ErrorContent instead of
// crashing or allocating what the file does not hold.
//
// Readers hold no more than a small multiple of the file in memory
// (StoreMemoryBudget): counts are checked against the bytes left and that
// budget before anything is allocated, and records are read into their
// final arrays.
//
// The Scan* readers serve the start-up scan and fill only the index record.
// A chart scan checks the same structure as the whole-file reader, skipping
// images by their lengths.  A measurement scan reads the index fields and
// the head of every sheet, skips scans and points by their counts and
// lengths, and refuses a file that ends elsewhere than they say (cut short,
// or a designation measurement with bytes after its sheets), so that its
// cost depends neither on the scans nor on the measured points; the values
// of the points are checked when the measurement is read whole (or before a
// sheet is appended to it).

#include "ChartRecords.h"
#include "DocumentIndexRecords.h"
#include "ResultCodes.h"

#include <QString>

class QDataStream;

class CDocumentFile
{
public:
    // File kinds, in the order of DataType.
    enum FileKind {
        KindRecog = 0,
        KindChart = 1,
        KindMeas = 2,
        KindDensityChart = 3,
        KindDensityMeas = 4
    };

    // Result codes of the store.
    enum : FuncRetCode {
        ErrorRecogName = 80001,     // a recognition file name is not a number
        ErrorOpen = 80002,          // the file could not be opened or written
        ErrorFolder = 80003,        // a measurement folder could not be made
        ErrorInitialCopy = 80004,   // the first-run copy of the initial data failed
        ErrorContent = 80005,       // the file's content is not valid
        ErrorNoSheet = 80006,       // a recognition measurement holds no sheet
        ErrorGroupName = 80008,     // a data group's new name is not usable or is another's
        ErrorGroupRename = 80009,   // a data group's folders could not take their new name
        ErrorGroupAdd = 80010,      // a new data group's folder could not be made
        ErrorGroupRenameUndo = 80011 // a renaming failed and could not be undone either
    };

    // Version table: name (prefix of default item names), major, minor.
    static QString GetVersionName(FileKind kind);
    static qint8 GetMajorVersion(FileKind kind);
    static qint8 GetMinorVersion(FileKind kind);

    // File names.
    static QString GetChartSuffix();
    static QString GetMeasureSuffix();
    static QString GetChartFileName(const QString& base);
    static QString GetMeasureFileName(const QString& base);

    // Whole-file writers.  With sheet null the record is written as it is;
    // with a sheet and page >= 0 the sheet replaces sheet number page (which
    // must exist); with a negative page it is appended.  The index record's
    // total follows the change, and only once the file is safely written.
    static FuncRetCode WriteDesignationChart(const QString& path, tChartDesigData& record,
                                             const tChartDefinitionDataSheets& chart,
                                             const tChartDefinitionData* sheet, int page);
    static FuncRetCode WriteDensityChart(const QString& path, tDensityBalanceData& record,
                                         const tChartDefinitionDataSheets& chart,
                                         const tChartDefinitionData* sheet, int page);
    static FuncRetCode WriteDesignationMeasure(const QString& path, tChartDesigMeasureData& record,
                                               const tMeasurementDataSheets& measure,
                                               const tMeasurementData* sheet, int page);
    // Appends one sheet to a stored designation measurement.  The stored
    // sheets are copied byte for byte after their structure has been checked
    // (scans are skipped, not read), so the cost of a page does not grow with
    // the scans already in the file beyond copying them; a file of an older
    // layout is read and written whole.  The record's total follows.
    static FuncRetCode AppendDesignationMeasure(const QString& path, tChartDesigMeasureData& record,
                                                const tMeasurementData& sheet);
    // The same for a density measurement; the trailer after its sheets (print
    // ID and printer address) is copied as it is.
    static FuncRetCode AppendDensityMeasure(const QString& path, tChartDesigMeasureData& record,
                                            const tMeasurementData& sheet);
    static FuncRetCode WriteDensityMeasure(const QString& path, tChartDesigMeasureData& record,
                                           const tMeasurementDataSheets& measure,
                                           const tMeasurementData* sheet, int page);
    static FuncRetCode WriteRecognitionMeasure(const QString& path, const tChartRecogData& record,
                                               const tChartDefinitionDataSheets& chart,
                                               const tMeasurementDataSheets& measure);

    // Whole-file readers.  The records passed in are expected cleared; on a
    // rejected file the chart or measurement is left without sheets.
    static FuncRetCode ReadDesignationChart(tChartDesigData& record, tChartDefinitionDataSheets& chart,
                                            const QString& path);
    static FuncRetCode ReadDensityChart(tDensityBalanceData& record, tChartDefinitionDataSheets& chart,
                                        const QString& path);
    static FuncRetCode ReadRecognitionMeasure(tChartRecogData& record, tChartDefinitionDataSheets& chart,
                                              tMeasurementDataSheets& measure, const QString& path);
    static FuncRetCode ReadDesignationMeasure(tChartDesigMeasureData& record, tMeasurementDataSheets& measure,
                                              const QString& path);
    static FuncRetCode ReadDensityMeasure(tChartDesigMeasureData& record, tMeasurementDataSheets& measure,
                                          const QString& path);

    // Index-only readers for the store scan.  The chart scans accept and
    // refuse exactly the files that the whole-file readers accept and
    // refuse; the measurement scans refuse what is wrong in the index fields
    // and the sheet heads, and a file whose length is not the one its counts
    // and lengths give.  unit receives the chart's display unit.
    static FuncRetCode ScanDesignationChart(tChartDesigData& record, unsigned int& unit, const QString& path);
    static FuncRetCode ScanDensityChart(tDensityBalanceData& record, const QString& path);
    static FuncRetCode ScanRecognitionMeasure(tChartRecogData& record, const QString& path);
    static FuncRetCode ScanDesignationMeasure(tChartDesigMeasureData& record, const QString& path);
    static FuncRetCode ScanDensityMeasure(tChartDesigMeasureData& record, const QString& path);

    // Blocks on an open stream.
    static void WriteChart(QDataStream& stream, const tChartDefinitionDataSheets& chart,
                           const tChartDefinitionData* sheet, int page);
    static void WriteChart(QDataStream& stream, const tChartDefinitionData& sheet);
    static FuncRetCode ReadChart(tChartDefinitionDataSheets& chart, QDataStream& stream);
    static void WriteBarcodeData(QDataStream& stream, const tChartDefinitionDataSheets& chart,
                                 const tChartDefinitionData* sheet, int page);
    static FuncRetCode ReadBarcodeData(tChartDefinitionDataSheets& chart, QDataStream& stream);
    static void WriteMeasure(QDataStream& stream, const tMeasurementDataSheets& measure,
                             const tMeasurementData* sheet, int page);
    static void WriteMeasure(QDataStream& stream, const tMeasurementData& sheet);
    static FuncRetCode ReadMeasure(tMeasurementDataSheets& measure, QDataStream& stream,
                                   unsigned char major, unsigned char minor);

    // Drops scans and clip areas from every sheet.
    static void ClearClipData(tChartDefinitionDataSheets& chart);

    // Value checks: 0 or ErrorContent.
    static FuncRetCode CheckChartSheets(unsigned int value);
    static FuncRetCode CheckUnit(unsigned int value);
    static FuncRetCode CheckAllAreaNumber(unsigned int value);
    static FuncRetCode CheckColorSpace(unsigned int value);
    static FuncRetCode CheckMeasureDevice(unsigned int value);
    static FuncRetCode CheckBarcode(int value);

    // Whether a chart or measurement can be written so that it reads back:
    // counts within the record sizes, arrays present, patches inside their
    // areas, colour spaces known.  Writers refuse what fails (ErrorContent)
    // rather than leave a file that no reader accepts.
    static bool IsWritableChart(const tChartDefinitionDataSheets& chart, const tChartDefinitionData* sheet,
                                int page);
    static bool IsWritableMeasure(const tMeasurementDataSheets& measure, const tMeasurementData* sheet,
                                  int page);
};

#endif // CDOCUMENTFILE_H
