#pragma once

// The user-visible messages: the general message table `ErrorDataTable`
// (ErrorCode 0..ERROR_CODE_MAX), the chart-mismatch messages `MatchingMessageTable` and the
// VR-8 pre-scan messages `ErrorPreMeasureTable`.  SetTranslateError
// fills them once at start-up, after the translator is installed; afterwards
// they are only read, from any thread.

#include "ResultCodes.h"

#include <QList>
#include <QString>

// Message-box icons, the values of QMessageBox::Icon.
enum ErrorIcon
{
    ErrorIconInformation = 1,
    ErrorIconWarning = 2,
    ErrorIconCritical = 3
};

// One row of the general message table.
struct tErrorData
{
    QString message;
    int icon = ErrorIconInformation;      // QMessageBox::Icon
    bool showDuringAutoFeed = false;      // shown while a VR-8 auto-feed run goes on
    int code = 0;                         // the ErrorCode of the row
};

// One row of the chart-mismatch table; result is a chart-layout match result
// (0 same, 1 rows and columns exchanged, 2 area layouts differ, 3 area count
// differs, 4 patch count differs).
struct tMatchingResultMessage
{
    QString message;
    QString advice;
    int result = 0;
};

// One row of the pre-scan table; code is the VR-8's pre-measurement error 1..11.
struct tErrorPreMeasure
{
    QString message;
    QString advice;
    int code = 0;
};

constexpr ErrorCode ERROR_CODE_UNKNOWN = 61;  // "Unknown error has occurred."
// "Add Printer": a printer of that name, address and port is registered (its
// password would replace the other's in the keyring).
constexpr ErrorCode MessagePrinterRegistered = 66;

// A data group name that is, or could become, a name of the store's own
// files or folders (a chart or measurement file, a number).
constexpr ErrorCode MessageDataGroupNameReserved = 67;
// A data group's folders could not be renamed; no group was renamed.  %1:
// the group, %2: the name it was to take.
constexpr ErrorCode MessageDataGroupRenameFailed = 68;
// A user illuminant named like a standard illuminant or measuring condition.
constexpr ErrorCode MessageIlluminantNameStandard = 69;
// A user illuminant named like another one, which no "-N" could tell apart.
constexpr ErrorCode MessageIlluminantNameTaken = 70;

constexpr ErrorCode MessageBarcodeOffPage = 71;      // a chart's QR code would be cut at its page's edge
constexpr ErrorCode MessageMeasurePointOffSheet = 72; // added measuring points outside the sheet

constexpr ErrorCode MessageDocumentUnreadable = 73;  // a chart or measurement opened could not be read

constexpr ErrorCode MessageHandheldLost = 74; // the handheld went away while a reading was awaited
// A new data group's folder could not be made.  %1: the group.
constexpr ErrorCode MessageDataGroupAddFailed = 75;

constexpr ErrorCode MessageBarcodeOverPatch = 76;     // a chart's QR code would print over a patch
// A rename of a QR chart: the code the new name needs would print over a patch.
constexpr ErrorCode MessageBarcodeNameOverPatch = 77;
// A rename of a QR chart to a name longer than its QR code carries.
constexpr ErrorCode MessageBarcodeNameTooLong = 78;
// "Save Tiff image data": the page files that would be replaced (%1, one a line).
constexpr ErrorCode MessageTiffPagesExist = 79;
constexpr ErrorCode MessageChartTooWide = 80; // the VR-8 refused a sheet wider than it takes
// The handheld ticked in the user-illuminant dialog went away before its illuminant was taken.
constexpr ErrorCode MessageHandheldGone = 81;

// An illuminant file refused at import: a negative value (%1 the value, %2
// its wavelength in nm), or no light at all.
constexpr ErrorCode MessageIlluminantFileNegative = 82;
constexpr ErrorCode MessageIlluminantFileDark = 83;
// A stored user illuminant that colours cannot be calculated under (%1 its name).
constexpr ErrorCode MessageIlluminantUnusable = 84;
// An export by hand that wrote some of its files: %1 the files not written,
// each with its cause, one a line; %2 the files written, one a line.
constexpr ErrorCode MessageExportPartlyWritten = 85;
// The automatic export: its folder is no full path (%1), could not be made
// (%1 the folder, %2 the cause), a file name is too long (%1), or files were
// not written (%1 as above; %2 the files written, one a line).
constexpr ErrorCode MessageAutoExportPath = 86;
constexpr ErrorCode MessageAutoExportFolder = 87;
constexpr ErrorCode MessageAutoExportNameTooLong = 88;
constexpr ErrorCode MessageAutoExportNotWritten = 89;
constexpr ErrorCode MessageAutoExportPartlyWritten = 90;
// The settings dialog: an export folder that is no full path, and a file
// name that the automatic export's file names would make too long.
constexpr ErrorCode MessageSettingExportPath = 91;
constexpr ErrorCode MessageSettingFileNameTooLong = 92;
// An imported chart's name held characters a chart name cannot; %1 is the
// name the chart was stored under.
constexpr ErrorCode MessageChartNameCleaned = 93;
// An illuminant file refused at import: its light gives the tristimulus
// value %1 (X, Y or Z) of 0 for the %2 observer (2° or 10°).
constexpr ErrorCode MessageIlluminantFileUnseen = 94;
// "<<" in the user-illuminant dialog: an instrument's reading with values a
// hair below 0, stored as 0 (%1 how many, %2 the lowest, %3 its wavelength
// in nm); and a reading not taken: a value too far below 0 (%1 the value,
// %2 its wavelength in nm), no light at all, or a light whose tristimulus
// value %1 is 0 for the %2 observer.
constexpr ErrorCode MessageIlluminantReadingClamped = 95;
constexpr ErrorCode MessageIlluminantReadingNegative = 96;
constexpr ErrorCode MessageIlluminantReadingDark = 97;
constexpr ErrorCode MessageIlluminantReadingUnseen = 98;
// An export into one file for all conditions that left out the conditions
// colours cannot be calculated under: %1 those conditions, each with its
// cause, one a line; %2 the file written.  By hand, and automatic.
constexpr ErrorCode MessageExportConditionsLeftOut = 99;
constexpr ErrorCode MessageAutoExportConditionsLeftOut = 100;
// A stored chart the chart designer cannot open as it is, refused before
// anything is shown: a patch ID outside the IDs it takes (%1 the ID, %2 the
// highest), more patches than it has IDs for (%1 the patches, %2 the IDs),
// more pages than it takes (%1 the pages, %2 the most), more patch areas on a
// page (%1 the page, %2 the areas, %3 the most), a patch area of more rows or
// columns (%1 area, %2 page, %3 rows, %4 columns, %5 and %6 the most rows
// and columns), a page larger than it takes or an area reaching past such a
// page (%1 the page, %2 and %3 the largest width and height in mm).
constexpr ErrorCode MessageDesignerIdOutOfRange = 101;
constexpr ErrorCode MessageDesignerTooManyPatches = 102;
constexpr ErrorCode MessageDesignerTooManyPages = 103;
constexpr ErrorCode MessageDesignerTooManyAreas = 104;
constexpr ErrorCode MessageDesignerGridTooLarge = 105;
constexpr ErrorCode MessageDesignerPageTooLarge = 106;
// "Patch Area +": no place on the page where a new area overlaps no area and no QR code.
constexpr ErrorCode MessageDesignerNoRoomForArea = 107;
// Two patch areas of a page overlap (%1 and %2 the areas, %3 the page): the
// designer does not save the chart, "Save Tiff image data" writes no page.
constexpr ErrorCode MessageDesignerAreasOverlap = 108;
constexpr ErrorCode MessageTiffAreasOverlap = 109;
// A chart registered from a sheet not yet measured, whose colours were to
// come from measuring that sheet, removed when the measurement was cancelled.
constexpr ErrorCode MessageRegisteredChartRemoved = 110;
// A renaming of data groups that failed and whose undoing failed too: %1 the
// group whose folders could not move, %2 its new name.
constexpr ErrorCode MessageDataGroupRenameUndoFailed = 111;
// At start-up, a renaming of data groups cut short at the last end of the
// program: finished, undone, or neither.  %1 the renames, one a line
// ("old" -> "new"); for the last, %2 the folders as they are named now.
constexpr ErrorCode MessageDataGroupRenamingFinished = 112;
constexpr ErrorCode MessageDataGroupRenamingUndone = 113;
constexpr ErrorCode MessageDataGroupRenamingUnsettled = 114;
// An upload to a printer that asked for its password with Basic
// authentication, which sends it readable: %1 the printer's name, %2 its
// address and port.
constexpr ErrorCode MessagePrinterPasswordInClear = 115;
// A printer's address that names no single printer (from a printer's QR
// code, typed, or stored): %1 the address.
constexpr ErrorCode MessagePrinterAddressUnspecified = 116; // 0.0.0.0
constexpr ErrorCode MessagePrinterAddressBroadcast = 117;   // 255.255.255.255
constexpr ErrorCode MessagePrinterAddressMulticast = 118;   // 224.0.0.0 to 239.255.255.255
constexpr ErrorCode MessagePrinterAddressIPv6 = 119;        // an IPv6 address
// Saving a density measurement that lacks sheets: %1 the sheets it holds,
// %2 the chart's sheets.  A question: Yes saves what it holds.  A handheld
// run left between its sheets (which Measurement can complete), and a VR-8
// run that ended before its last sheet (which nothing completes).
constexpr ErrorCode MessageDensityMeasureLacksSheets = 120;
constexpr ErrorCode MessageDensityRunEndedLacksSheets = 121;
// A file written for the person that could not be written, or every file
// of an export by hand: %1 the files not written, each with its cause, one a
// line.  Nothing is left under their names but what was there before.
constexpr ErrorCode MessageFilesNotWritten = 122;
// The automatic export with a running number in its file names: no file was
// written (%1 as above, %2 the running number, which stays free), or some
// were (%1 as above, %2 the files written, %3 the running number, now used).
constexpr ErrorCode MessageAutoExportNotWrittenNumberFree = 123;
constexpr ErrorCode MessageAutoExportPartlyWrittenNumberUsed = 124;
// The box a long save shows while it writes: %1 the file.
constexpr ErrorCode MessageSaving = 125;
// An illuminant file refused at import: it holds %1 values, not 97; or its
// line %1 reads %2, which is no finite number.
constexpr ErrorCode MessageIlluminantFileCount = 126;
constexpr ErrorCode MessageIlluminantFileValue = 127;
// An illuminant file imported under its file's name cleaned of characters a
// name cannot hold, or cut to 100 characters; %1 the name stored.
constexpr ErrorCode MessageIlluminantNameCleaned = 128;
// A chart stored under another name than its file gives: cut to %2
// characters, or with "-N" added as a chart of that name exists (%1 the
// name stored).
constexpr ErrorCode MessageChartNameCut = 129;
constexpr ErrorCode MessageChartNameTaken = 130;
// Edit Name: a chart named %1 exists, and %2, the name with "-N" that tells
// them apart, is longer than the %3 characters the chart's name can have.
constexpr ErrorCode MessageChartNameTakenTooLong = 131;
// A user illuminant's name (%1 in Settings, %2 after a run, %1 then the
// file) makes a file name of the automatic export longer than a file name
// may be.
constexpr ErrorCode MessageSettingIlluminantNameTooLong = 132;
constexpr ErrorCode MessageAutoExportIlluminantNameTooLong = 133;
// Edit Name of a measurement: the export file named after it, %1, would be
// %2 bytes long.
constexpr ErrorCode MessageMeasureNameTooLongForFile = 134;
// A CGATS chart file refused as its data rows are not the NUMBER_OF_SETS it
// declares (cut short, or rows it does not declare): %1 the rows it holds,
// %2 the count declared, %3 the line where its data ends.
constexpr ErrorCode MessageChartFileSetsMismatch = 135;
// A start that does not run: the program already running on the same store
// (%1 the store's folder) did not take over in time; the store's lock cannot
// be taken (%1 as above, %2 the cause).
constexpr ErrorCode MessageStoreInUseNoAnswer = 136;
constexpr ErrorCode MessageStoreLockFailed = 137;
// A VR-8 page refused: its QR code names a sheet of another chart (%1 the
// sheet, "2 of 2", %2 that chart, %3 the chart being measured), or of
// another print job (%1 its print ID, %2 its printer, %3 the print job being
// measured); or a chart not in the data list as it was printed (%1 the
// sheet, %2 the chart).
constexpr ErrorCode MessageSheetOfAnotherChart = 138;
constexpr ErrorCode MessageSheetOfAnotherPrintJob = 139;
constexpr ErrorCode MessageSheetChartNotListed = 140;
// A VR-8 page refused: the chart being measured prints its QR code on every
// page, and this page's code could not be read (%1 the chart).
constexpr ErrorCode MessageSheetCodeUnread = 141;
constexpr ErrorCode ERROR_CODE_MAX = 141;     // the highest message number

// Fills the three tables with their texts translated in the context "QObject".
// Meant to be called once; later calls leave the tables as they are.
void SetTranslateError();

// The three tables, in the order their rows were filled: translated once
// SetTranslateError has run, untranslated before.
const QList<tErrorData>& ErrorDataTable();
const QList<tMatchingResultMessage>& MatchingMessageTable();
const QList<tErrorPreMeasure>& ErrorPreMeasureTable();

// The row of message `code`; the row of message 61 (unknown error) for a number without a row.
tErrorData GetErrorData(int code);

// The row of a mismatch result (2, 3 or 4); empty texts and result 0 otherwise.
tMatchingResultMessage GetMatchingResultMessage(int result);
// True when the recognised layout differs from the defined one (result != 0).
bool IsMatchingResultError(int result);
// No match result is a mere warning: always false.
bool IsMatchingResultWarning(int result);

// The row of a pre-measurement error (1..11); empty texts and code 11 otherwise.
tErrorPreMeasure GetPreMeasurementError(int code);
