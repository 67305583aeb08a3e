/*
 * Holds the texts, icons and flags behind the program's numbered messages and hands them out by
 * number. Constant source rows are turned into three Qt lists by BuildTables, which passes each
 * text through the function it is given: Translate for the language in use, Untranslated for the
 * source wording. SetTranslateError builds the translated set once. Until then Tables() serves a
 * second set with the source wording, so the order of start-up decides the language but not
 * whether a row is found. The Get functions search these lists from the front and return copies,
 * with a fallback for a number that has no row. Placeholders such as %1 pass through unfilled, so
 * the caller has to put in the values.
 */
#include "MessageTables.h"

#include <QList>
#include <QObject>

#include <cstddef>

namespace {

// Compile-time form of a general message. It holds a plain char pointer instead of a QString
// because the translation cannot be looked up until the program runs; BuildTables turns each row
// into a tErrorData.
struct ErrorSource
{
    // Must be unique within ERROR_DATA_SOURCE. GetErrorData stops at the first match, so if a
    // Message constant had the value 22, the "Paper is jammed." row above it would answer and the
    // later row would never be reached.
    int code;
    // One of the ErrorIcon constants, kept as a plain int. The choice is made row by row and does
    // not follow from the code: 3 and 5 are information, 4 and 6 are warnings, 54 is critical.
    int icon;
    // Copied unchanged into tErrorData; nothing in the building or the lookup acts on it. It is
    // independent of the icon: code 2 is information with true, code 3 is information with false.
    bool showDuringAutoFeed;
    // Must never be null, because Translate reads its first character. The literal is also the key
    // of the translation, so changing even a space or a line break makes tr() miss the existing
    // translation and show the source text until the translation files are updated.
    // QT_TRANSLATE_NOOP leaves the literal as it is and merely marks it for Qt's extraction tool.
    const char* message;
};

// Compile-time row for a message that comes with a second text of advice. The chart-mismatch and
// the pre-scan tables share this type, which lets a single FindSource serve both.
struct AdviceSource
{
    // The match result or the pre-measurement error, depending on the array the row stands in. The
    // two number ranges overlap (2, 3 and 4 occur in both), so a key means something only together
    // with its array.
    int key;
    // Must not be null, and serves as translation key, as in ErrorSource.
    const char* message;
    // Looked up as a translation of its own, apart from the message. Several rows repeat the same
    // advice word for word and so share one translation; rewording one of them splits it off and
    // it needs its own.
    const char* advice;
};

// The general messages, one row per ErrorCode.
const ErrorSource ERROR_DATA_SOURCE[] = {
    { 0, ErrorIconInformation, false, "" },
    { 1, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "Failed to load the application data.") },
    { 2, ErrorIconInformation, true, QT_TRANSLATE_NOOP("QObject", "Failed to save the file.") },
    { 3, ErrorIconInformation, false, QT_TRANSLATE_NOOP("QObject", "Failed to load the file.") },
    { 4, ErrorIconWarning, true, QT_TRANSLATE_NOOP("QObject", "Failed to connect to VR-8.") },
    { 5, ErrorIconInformation, false, QT_TRANSLATE_NOOP("QObject", "Failed to read the chart definition file.") },
    { 6, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "The length of item name is out of range.") },
    { 7, ErrorIconInformation, false, QT_TRANSLATE_NOOP("QObject", "Failed to register Job.") },
    { 8, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "User illuminant data is not registered.") },
    { 9, ErrorIconInformation, false, QT_TRANSLATE_NOOP("QObject", "Failed to set measurement conditions.") },
    { 10, ErrorIconInformation, false, QT_TRANSLATE_NOOP("QObject", "Failed to connect to instrument.") },
    { 11, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "Failed to connect to devices via VADUD.") },
    { 12, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "Failed to get the illuminant data via VRSDK.") },
    { 13, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "Failed to get the illuminant data via VADUD.") },
    { 14, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "Failed to import the illuminant data file.") },
    { 15, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "Failed to register illuminant data to VR8SDK.") },
    { 16, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "Failed to get the measurement data from instrument.") },
    { 17, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "Failed to save measurement data to printer. ") },
    { 18, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "The number of patch areas exceeds 50. Please delete patch areas so number is 50 or less.") },
    { 19, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "Network settings failed.") },
    { 20, ErrorIconWarning, true, QT_TRANSLATE_NOOP("QObject", "A fatal error has occurred.") },
    { 21, ErrorIconWarning, true, QT_TRANSLATE_NOOP("QObject", "Cover is opened.") },
    { 22, ErrorIconWarning, true, QT_TRANSLATE_NOOP("QObject", "Paper is jammed.") },
    { 23, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "Pre-scanning failed.") },
    { 24, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "Measurement failed.") },
    { 25, ErrorIconWarning, true, QT_TRANSLATE_NOOP("QObject", "No response from the sensor.") },
    { 26, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "Failed to get the patch recognition results.") },
    { 27, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "Failed to get the chart image.") },
    { 28, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "Failed to get the measurement data.") },
    { 29, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "No patches found.") },
    { 30, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "Patches were not measured.") },
    { 31, ErrorIconWarning, true, QT_TRANSLATE_NOOP("QObject", "Connect timeout.") },
    { 32, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "Failed to detect patch positions.") },
    { 33, ErrorIconInformation, false, QT_TRANSLATE_NOOP("QObject", "White reference patch was not found.") },
    { 34, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "Failed to calculate measurement data.") },
    { 35, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "Chart is too long.") },
    { 36, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "Failed to import standard file.") },
    { 37, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "Incorrect value is entered.") },
    { 38, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "Please select at least one item.") },
    { 39, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "Failed to measure tile.") },
    { 40, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "Please select save location.") },
    { 41, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "Please enter PrintID.") },
    { 42, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "Please enter Printer Name.") },
    { 43, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "Please enter Password.") },
    { 44, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "Please enter the correct IP Address.") },
    { 45, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "Please enter the correct Port number.") },
    { 46, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "Manual file does not exist.") },
    { 47, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "Unusable character is included.") },
    { 48, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "Same data group name already exists.") },
    { 49, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "Please select the list.") },
    { 50, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "The list name cannot be blank.") },
    { 51, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "Check remaining disk free space.\nCheck whether disk is write-protected.") },
    { 52, ErrorIconWarning, true, QT_TRANSLATE_NOOP("QObject", "reached the maximum number.\nPlease create a new data group.") },
    { 53, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "reached the maximum number of chart definition data.\nPlease register a new chart after deleting other chart.") },
    { 54, ErrorIconCritical, true, QT_TRANSLATE_NOOP("QObject", "Failed to allocate memory.") },
    { 55, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "Please enter Data Group.") },
    { 56, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "VR-8 could not be detected.") },
    { 57, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "Automatic output of measurement data is failed.") },
    { 58, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "Failed to register chart.") },
    { 59, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "In order to output the measurement data, one or more measurement conditions need to be enabled.") },
    { 60, ErrorIconWarning, true, QT_TRANSLATE_NOOP("QObject", "When QR code is added, underscore cannot be used as a chart name.") },
    { 61, ErrorIconCritical, true, QT_TRANSLATE_NOOP("QObject", "Unknown error has occurred.") },
    { 62, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "The page carries no printer's QR code, and no chart is selected.\nSelect or tick the chart of the page and insert the page again.") },
    { 63, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "The QR code was read, but it names no chart of this template.\nMeasurement will be canceled. Check that the page was printed for this template.") },
    // %1: the folder of the files, then the files, one a line.
    { 64, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "The following files could not be read and were passed over at start-up; what they hold is not shown. A copy of each is kept beside it, its name ending in \".damaged\". They are named again at each start until they are removed or moved away.\n\n%1") },
    { 65, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "A patch of the chart lies outside its page.\nTiff image cannot be created.") },
    { MessagePrinterRegistered, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "A printer with this name, IP address and port is already registered.\nPlease enter another Printer Name, or delete the registered printer first.") },
    { MessageDataGroupNameReserved, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "This name is reserved for the data store's own files and folders.\nPlease enter another data group name.") },
    // %1: the group, %2: the name it was to take.
    { MessageDataGroupRenameFailed, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "Failed to rename the data group \"%1\" to \"%2\".\nNo data group was renamed.") },
    { MessageIlluminantNameStandard, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "The name of a standard illuminant cannot be used for a user illuminant.") },
    { MessageIlluminantNameTaken, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "Another user illuminant already has this name.") },
    { MessageBarcodeOffPage, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "The QR code of the chart would not print whole on its page.\nMove the QR code inside the page in the chart designer. Tiff image cannot be created.") },
    { MessageMeasurePointOffSheet, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "Some of the measure points lie outside the sheet.\nDraw the rectangle again, or choose fewer rows and columns or smaller patches.") },
    // %1: the file.
    { MessageDocumentUnreadable, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "The data could not be read and is not shown. Its file is damaged or missing:\n%1") },
    { MessageHandheldLost, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "The handheld instrument is no longer connected.\nConnect it again to go on with the measurement, or press Cancel.") },
    // %1: the group.
    { MessageDataGroupAddFailed, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "Failed to make the folder of the new data group \"%1\".\nCheck remaining disk free space.\nCheck whether disk is write-protected.") },
    { MessageBarcodeOverPatch, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "The QR code of the chart would print over a patch.\nMove the QR code away from the patches in the chart designer. Tiff image cannot be created.") },
    { MessageBarcodeNameOverPatch, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "With this name the QR code of the chart grows and would print over a patch.\nMove the QR code away from the patches with Edit Chart first, or choose a shorter name.") },
    { MessageBarcodeNameTooLong, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "The chart name is too long for its QR code.\nThe name of a chart with QR code can have at most 16 characters.") },
    // %1: the files, one a line.
    { MessageTiffPagesExist, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "These files already exist:\n%1\nAre you sure you want to overwrite them?") },
    { MessageChartTooWide, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "Chart is too wide.\nThe VR-8 measures sheets up to 308 mm (12.1 inch) wide. Use a chart paper width within that range, or print the chart on a narrower page, and try taking the measurement again.") },
    { MessageHandheldGone, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "The handheld instrument is no longer connected, and its user illuminant could not be taken.\nConnect it again; once the list shows it as connected, press << again.") },
    // %1: the value, %2: its wavelength in nm.
    { MessageIlluminantFileNegative, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "The illuminant file was not imported: it holds a negative value, %1 at %2 nm.\nColours cannot be calculated under a light of negative power: every value of a user illuminant must be 0 or more.") },
    { MessageIlluminantFileDark, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "The illuminant file was not imported: all its values are 0.\nColours cannot be calculated under a light without power.") },
    // %1: the illuminant's name.
    { MessageIlluminantUnusable, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "Colours cannot be calculated under the user illuminant \"%1\": its spectrum holds a negative or invalid value, or no light over part or all of the visible range.\nThe values under it are left out; the other measurement conditions are not affected. Import a sound illuminant file for it under Settings > User Illuminant.") },
    // %1: the files not written, each with its cause; %2: the files written.
    { MessageExportPartlyWritten, ErrorIconWarning, true, QT_TRANSLATE_NOOP("QObject", "Failed to save some of the files.\n\nNot written:\n%1\n\nWritten:\n%2") },
    // %1: the export path as set.
    { MessageAutoExportPath, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "Automatic output of measurement data is failed.\nThe Export Path \"%1\" is not a full folder path. Please choose the export folder under Settings > Measurement Option.") },
    // %1: the folder, %2: the cause.
    { MessageAutoExportFolder, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "Automatic output of measurement data is failed.\nThe export folder %1 could not be made: %2") },
    // %1: the file.
    { MessageAutoExportNameTooLong, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "Automatic output of measurement data is failed.\nThe file name is too long for a file (255 bytes at most), so no file was written:\n%1\nPlease choose a shorter file name under Settings > Measurement Option.") },
    // %1: the files not written, each with its cause.
    { MessageAutoExportNotWritten, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "Automatic output of measurement data is failed.\n\nNot written:\n%1") },
    // %1: the files not written, each with its cause; %2: the files written.
    { MessageAutoExportPartlyWritten, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "Automatic output of measurement data is failed for some of the files.\n\nNot written:\n%1\n\nWritten:\n%2") },
    { MessageSettingExportPath, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "Export Path must be the full path of a folder, beginning with \"/\".\nPlease choose the folder with the \"...\" button.") },
    { MessageSettingFileNameTooLong, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "File name is too long.\nWith the running number, the measurement condition and the extension added, an exported file name would be longer than the 255 bytes a file name may have. Please enter a shorter file name.") },
    // %1: the name the chart was stored under.
    { MessageChartNameCleaned, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "Unusable character is included.\nThe chart was stored as \"%1\".") },
    // %1: X, Y or Z; %2: the observer, 2° or 10°.
    { MessageIlluminantFileUnseen, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "The illuminant file was not imported: its light has no power where the %2 observer's %1 weighs it (%1 = 0), so colours cannot be calculated under it.\nA user illuminant needs light across the visible range, red, green and blue.") },
    // %1: how many values, %2: the lowest, %3: its wavelength in nm.
    { MessageIlluminantReadingClamped, ErrorIconInformation, false, QT_TRANSLATE_NOOP("QObject", "The instrument's illuminant data held %1 values a little below 0 (the lowest %2 at %3 nm), as a measured light does where it has next to no power.\nThey were stored as 0.") },
    // %1: the value, %2: its wavelength in nm.
    { MessageIlluminantReadingNegative, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "The instrument's illuminant data was not taken: it holds a negative value, %1 at %2 nm, too far below 0 for a light without power there.\nColours cannot be calculated under a light of negative power. Measure the light again.") },
    { MessageIlluminantReadingDark, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "The instrument's illuminant data was not taken: all its values are 0.\nColours cannot be calculated under a light without power. Measure the light again.") },
    // %1: X, Y or Z; %2: the observer, 2° or 10°.
    { MessageIlluminantReadingUnseen, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "The instrument's illuminant data was not taken: its light has no power where the %2 observer's %1 weighs it (%1 = 0), so colours cannot be calculated under it.\nA user illuminant needs light across the visible range, red, green and blue.") },
    // %1: the conditions left out, each with its cause; %2: the file written.
    { MessageExportConditionsLeftOut, ErrorIconWarning, true, QT_TRANSLATE_NOOP("QObject", "The file was written without the measurement conditions that colours cannot be calculated under.\n\nLeft out:\n%1\n\nWritten:\n%2") },
    { MessageAutoExportConditionsLeftOut, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "Automatic output of measurement data left out the measurement conditions that colours cannot be calculated under.\n\nLeft out:\n%1\n\nWritten:\n%2") },
    // %1: the ID; %2: the highest ID the designer takes.
    { MessageDesignerIdOutOfRange, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "The chart cannot be edited in the chart designer: it has a patch with the ID %1, and the designer takes IDs from 1 to %2 only.\nThe chart is left as it is stored.") },
    // %1: the chart's patches; %2: the IDs the designer has.
    { MessageDesignerTooManyPatches, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "The chart cannot be edited in the chart designer: it has %1 patches, and the designer takes at most %2, one for each ID from 1 to %2.\nThe chart is left as it is stored.") },
    // %1: the chart's pages; %2: the most the designer takes.
    { MessageDesignerTooManyPages, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "The chart cannot be edited in the chart designer: it has %1 pages, and the designer takes at most %2.\nThe chart is left as it is stored.") },
    // %1: the page; %2: its patch areas; %3: the most the designer takes.
    { MessageDesignerTooManyAreas, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "The chart cannot be edited in the chart designer: page %1 has %2 patch areas, and the designer takes at most %3 on a page.\nThe chart is left as it is stored.") },
    // %1: the area; %2: the page; %3, %4: its rows and columns; %5, %6: the most the designer takes.
    { MessageDesignerGridTooLarge, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "The chart cannot be edited in the chart designer: Patch Area %1 of page %2 has %3 rows and %4 columns, and the designer takes 1 to %5 rows and 1 to %6 columns.\nThe chart is left as it is stored.") },
    // %1: the page; %2, %3: the largest page width and height in mm.
    { MessageDesignerPageTooLarge, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "The chart cannot be edited in the chart designer: page %1 or one of its patch areas is larger than the designer takes (pages up to %2 x %3 mm).\nThe chart is left as it is stored.") },
    { MessageDesignerNoRoomForArea, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "There is no room on the page for another patch area.\nMove or shrink the patch areas, or use a larger page or another page.") },
    // %1, %2: the two patch areas; %3: the page.
    { MessageDesignerAreasOverlap, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "Patch Area %1 and Patch Area %2 of page %3 overlap: the patches of one would print over those of the other.\nMove the patch areas apart. The chart definition data is not saved.") },
    { MessageTiffAreasOverlap, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "Patch Area %1 and Patch Area %2 of page %3 overlap: the patches of one would print over those of the other.\nMove the patch areas apart in the chart designer. Tiff image cannot be created.") },
    { MessageRegisteredChartRemoved, ErrorIconInformation, false, QT_TRANSLATE_NOOP("QObject", "The chart registered from the sheet was removed: its colours were to come from measuring the sheet, and the measurement was cancelled.\nRegister the chart again and press [Measurement] to keep it.") },
    // %1: the group, %2: its new name.
    { MessageDataGroupRenameUndoFailed, ErrorIconCritical, false, QT_TRANSLATE_NOOP("QObject", "Failed to rename the data group \"%1\" to \"%2\", and the data groups renamed before it could not take their earlier names back.\nNo measurement was deleted. The renaming will be finished or undone at the next start of the software.\nCheck whether disk is write-protected.") },
    // %1: the renames, one a line.
    { MessageDataGroupRenamingFinished, ErrorIconInformation, false, QT_TRANSLATE_NOOP("QObject", "The renaming of data groups that was cut short when the software last ended has been finished:\n%1") },
    { MessageDataGroupRenamingUndone, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "The renaming of data groups that was cut short when the software last ended could not be finished and has been undone. The data groups keep their earlier names:\n%1") },
    // %1: the renames, one a line; %2: the folders as they are named now.
    { MessageDataGroupRenamingUnsettled, ErrorIconCritical, false, QT_TRANSLATE_NOOP("QObject", "The renaming of data groups that was cut short when the software last ended could be neither finished nor undone:\n%1\nNo measurement was deleted; the data groups' folders are now named:\n%2\nThe software tries again at its next start. Check whether disk is write-protected.") },
    // %1: the printer's name; %2: its address and port.
    { MessagePrinterPasswordInClear, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "The printer \"%1\" (%2) asked for its password with Basic authentication, which sends the password unencrypted: anyone on the network can read it.\nThe measurement data were sent as before. Set the printer's web interface to Digest authentication, or give it a password used nowhere else.") },
    // %1: the address.
    { MessagePrinterAddressUnspecified, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "The address \"%1\" is the unspecified address, which names no printer.\nPlease enter the printer's own IP address.") },
    { MessagePrinterAddressBroadcast, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "The address \"%1\" is the broadcast address, which names every device of the network, not one printer.\nPlease enter the printer's own IP address.") },
    { MessagePrinterAddressMulticast, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "The address \"%1\" is a multicast address (224.0.0.0 to 239.255.255.255), which names a group of devices, not one printer.\nPlease enter the printer's own IP address.") },
    { MessagePrinterAddressIPv6, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "The address \"%1\" is an IPv6 address. A printer is registered by its IPv4 address, four numbers from 0 to 255 separated by dots.\nPlease enter the printer's IPv4 address.") },
    // %1: the sheets the measurement holds, %2: the sheets of its chart.
    { MessageDensityMeasureLacksSheets, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "This measurement holds %1 of %2 sheets: its sheets still to measure are missing.\nThe file would hold only the patches of the sheets measured. Select the measurement and press Measurement to measure the missing sheets into it.\nSave it anyway?") },
    { MessageDensityRunEndedLacksSheets, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "This measurement holds %1 of %2 sheets: its run ended before the others were measured.\nThe file would hold only the patches of the sheets measured.\nSave it anyway?") },
    // %1: the files not written, each with its cause.
    { MessageFilesNotWritten, ErrorIconWarning, true, QT_TRANSLATE_NOOP("QObject", "Failed to save the file.\n\nNot written:\n%1") },
    // %1: the files not written, each with its cause; %2: the running number.
    { MessageAutoExportNotWrittenNumberFree, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "Automatic output of measurement data is failed.\n\nNot written:\n%1\n\nThe running number %2 was not used; the next automatic output takes it again.") },
    // %1: the files not written, each with its cause; %2: the files written; %3: the running number.
    { MessageAutoExportPartlyWrittenNumberUsed, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "Automatic output of measurement data is failed for some of the files.\n\nNot written:\n%1\n\nWritten:\n%2\n\nThe running number %3 was used for the files written.") },
    // %1: the file being written.
    { MessageSaving, ErrorIconInformation, false, QT_TRANSLATE_NOOP("QObject", "Saving %1 ...") },
    // %1: the number of values the file holds.
    { MessageIlluminantFileCount, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "The illuminant file was not imported: it holds %1 values.\nA user illuminant file holds 97 values, one for each 5 nm from 300 to 780 nm.") },
    // %1: the line, %2: what it reads.
    { MessageIlluminantFileValue, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "The illuminant file was not imported: line %1 reads \"%2\", which is not a finite number.\nEach value of a user illuminant file is a decimal number such as 0.5 or 1.25e-3, one a line.") },
    // %1: the name the illuminant was stored under.
    { MessageIlluminantNameCleaned, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "Unusable character is included, or the name is too long.\nThe name of a user illuminant has at most 100 characters and none of / \\ : * ? \" < > | or control characters. The illuminant was stored as \"%1\".") },
    // %1: the name the chart was stored under, %2: the longest a name can be.
    { MessageChartNameCut, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "The chart name is too long: a chart name can have at most %2 characters.\nThe chart was stored as \"%1\".") },
    // %1: the name the chart was stored under.
    { MessageChartNameTaken, ErrorIconInformation, false, QT_TRANSLATE_NOOP("QObject", "A chart of this name exists already.\nThe chart was stored as \"%1\".") },
    // %1: the name entered, %2: the name with the number, %3: the longest a name can be.
    { MessageChartNameTakenTooLong, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "A chart named \"%1\" exists already, and \"%2\", the name that tells the two apart, is longer than the at most %3 characters this chart's name can have.\nPlease enter another name.") },
    // %1: the user illuminant.
    { MessageSettingIlluminantNameTooLong, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "File name is too long.\nThe exported file of the measurement condition of the user illuminant \"%1\" carries the illuminant's name: with it, the file name would be longer than the 255 bytes a file name may have. Please shorten the user illuminant's name under Settings > User Illuminant, or untick its measurement condition.") },
    // %1: the file, %2: the user illuminant.
    { MessageAutoExportIlluminantNameTooLong, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "Automatic output of measurement data is failed.\nThe file of the measurement condition of the user illuminant \"%2\" carries the illuminant's name, which makes its name too long for a file (255 bytes at most), so no file was written:\n%1\nPlease shorten the user illuminant's name under Settings > User Illuminant, or untick its measurement condition.") },
    // %1: the file name, %2: its length in bytes.
    { MessageMeasureNameTooLongForFile, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "The name is too long for the files it is exported to: with the measurement condition and the extension, a file name would take %2 bytes, and a file name can have at most 255 bytes:\n%1\nPlease enter a shorter name.") },
    // %1: the data rows the file holds, %2: the NUMBER_OF_SETS it declares, %3: the line where its data ends.
    { MessageChartFileSetsMismatch, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "Failed to read the chart definition file.\nThe file holds %1 rows of data where it declares %2 (NUMBER_OF_SETS); its data ends at line %3.\nA file cut short, or with rows it does not declare, is not read as a chart. Please use the complete file, or correct its NUMBER_OF_SETS.") },
    // %1: the store's folder.
    { MessageStoreInUseNoAnswer, ErrorIconWarning, false, QT_TRANSLATE_NOOP("QObject", "Mervik is already running on its data folder %1, but it did not answer.\nThis start ends, so that two programs do not work on the same data. Bring the running Mervik to the front, or end it and start Mervik again.") },
    // %1: the store's folder; %2: the cause.
    { MessageStoreLockFailed, ErrorIconCritical, false, QT_TRANSLATE_NOOP("QObject", "Mervik cannot start: its data folder %1 cannot be reserved for it alone.\n%2") },
    // %1: the sheet the page's QR code names ("2 of 2"), %2: the chart it names, %3: the chart being measured.
    { MessageSheetOfAnotherChart, ErrorIconWarning, true, QT_TRANSLATE_NOOP("QObject", "This page was not measured: its QR code names sheet %1 of the chart \"%2\", not a sheet of the chart being measured, \"%3\".\nThe measurement of \"%3\" waits for its next sheet. Lay in that sheet, or stop the measurement.") },
    // %1: the print job the page's code names, %2: its printer, %3: the print job being measured.
    { MessageSheetOfAnotherPrintJob, ErrorIconWarning, true, QT_TRANSLATE_NOOP("QObject", "This page was not measured: its QR code names print job %1 (printer %2), not print job %3, whose sheets are being measured.\nThe measurement of print job %3 waits for its next sheet. Lay in that sheet, or stop the measurement.") },
    // %1: the sheet the page's QR code names ("2 of 2"), %2: the chart it names.
    { MessageSheetChartNotListed, ErrorIconWarning, true, QT_TRANSLATE_NOOP("QObject", "This page was not measured: its QR code names sheet %1 of the chart \"%2\", and no chart in the data list is that chart as it was printed. The chart has been renamed, changed or deleted since its pages were printed.\nPrint the chart's pages again from the data list (\"Save Tiff image data\").") },
    // %1: the chart being measured.
    { MessageSheetCodeUnread, ErrorIconWarning, true, QT_TRANSLATE_NOOP("QObject", "This page was not measured: its QR code could not be read, so nothing says which sheet of the chart \"%1\" it is.\nA page of this chart is measured only as the sheet its QR code names. Lay the page in again with its QR code whole and clean, or print it again from the data list (\"Save Tiff image data\").") },
};

// Chart-mismatch messages for the match results 2, 3 and 4.
const AdviceSource MATCHING_MESSAGE_SOURCE[] = {
    { 2, QT_TRANSLATE_NOOP("QObject", "The number of rows or columns in the patch area do not match the selected defined chart. Check the measurement points and press [Measurement] to continue if desired."),
      QT_TRANSLATE_NOOP("QObject", "Check the measurement points, and if their positions are correct, the warning message can be ignored and measurement continued by pressing [Measurement]. If the measurement positions were not properly detected, make sure that the chart and selected defined chart satisfy recommended chart conditions.") },
    { 3, QT_TRANSLATE_NOOP("QObject", "The number of patch areas or patches do not match those of the selected defined chart. Check the measurement points and press [Measurement] to continue if desired."),
      QT_TRANSLATE_NOOP("QObject", "Check the measurement points, and if their positions are correct, the warning message can be ignored and measurement continued by pressing [Measurement]. If the measurement positions were not properly detected, make sure that the chart and selected defined chart satisfy recommended chart conditions.") },
    { 4, QT_TRANSLATE_NOOP("QObject", "The number of patch areas or patches do not match those of the selected defined chart. Check the measurement points and press [Measurement] to continue if desired."),
      QT_TRANSLATE_NOOP("QObject", "Check the measurement points, and if their positions are correct, the warning message can be ignored and measurement continued by pressing [Measurement]. If the measurement positions were not properly detected, make sure that the chart and selected defined chart satisfy recommended chart conditions.") },
};

// Reasons of a failed VR-8 pre-scan, by pre-measurement error 1..11.
const AdviceSource PRE_MEASURE_SOURCE[] = {
    { 1, QT_TRANSLATE_NOOP("QObject", "Patch color/density does not match selected defined chart.\nCheck measurement points. If they are correct, continue with measurement."),
      QT_TRANSLATE_NOOP("QObject", "Check measurement points. If their positions are correct, the warning can be ignored and measurements performed. In addition, selecting \"Do not display warning about definition data color information\" in the Measurement Option tab of the Settings dialog will cause this message to not be displayed. (See \"Settings Dialog: Measurement Option tab\" in the instruction manual.)") },
    { 2, QT_TRANSLATE_NOOP("QObject", "Patch area size does not match selected defined chart."),
      QT_TRANSLATE_NOOP("QObject", "Check the selected defined chart or the orientation, scaling, margins, or printing conditions used for printing.") },
    { 3, QT_TRANSLATE_NOOP("QObject", "Chart  content does not match selected defined chart."),
      QT_TRANSLATE_NOOP("QObject", "Check the selected defined chart or the orientation, scaling, margins, or printing conditions used for printing.") },
    { 4, QT_TRANSLATE_NOOP("QObject", "There are too many patch areas."),
      QT_TRANSLATE_NOOP("QObject", "Make sure that the chart and selected defined chart satisfy recommended chart conditions and then try taking the measurement again.") },
    { 5, QT_TRANSLATE_NOOP("QObject", "There are too many patches."),
      QT_TRANSLATE_NOOP("QObject", "Make sure that the chart and selected defined chart satisfy recommended chart conditions and then try taking the measurement again.") },
    { 6, QT_TRANSLATE_NOOP("QObject", "Chart is too long."),
      QT_TRANSLATE_NOOP("QObject", "Use a chart paper length that is within the specified length range and try taking the measurement again.") },
    { 7, QT_TRANSLATE_NOOP("QObject", "Chart image data could not be properly obtained."),
      QT_TRANSLATE_NOOP("QObject", "Make sure that the computer satisfies the system requirements for Mervik, and then reboot the computer and try taking the measurement again. If the condition persists, contact the nearest QELVARIN authorized service facility.") },
    { 8, QT_TRANSLATE_NOOP("QObject", "Unexpected error during image processing for patch detection."),
      QT_TRANSLATE_NOOP("QObject", "Make sure that the chart and selected defined chart satisfy recommended chart conditions and check the printing conditions, and then try taking the measurement again.  If the condition persists, contact the nearest QELVARIN authorized service facility.") },
    { 9, QT_TRANSLATE_NOOP("QObject", "Temporary file could not be saved to disk."),
      QT_TRANSLATE_NOOP("QObject", "Check remaining disk free space.\nCheck whether disk is write-protected.") },
    { 10, QT_TRANSLATE_NOOP("QObject", "Computer memory is insufficient."),
      QT_TRANSLATE_NOOP("QObject", "Make sure that the computer satisfies the system requirements for Mervik.\nUse a paper size that is within the specified paper size range.") },
    { 11, QT_TRANSLATE_NOOP("QObject", "Unexpected error"),
      QT_TRANSLATE_NOOP("QObject", "Switch the VR-8 off for several seconds and then switch it back on and try taking the measurement again. If the condition persists, contact the nearest QELVARIN authorized service facility.") },
};

// Order in which the rows are appended; it plays no part in any lookup.
const int MATCHING_FILL_ORDER[] = { 4, 3, 2 };
// Must name every key of PRE_MEASURE_SOURCE exactly once. A row left out here never reaches the
// table, and its code then gets the fallback of GetPreMeasurementError. A number without a row is
// worse: FindSource returns null and BuildTables dereferences it. Adding a reason 12 therefore
// means a new source row and a 12 in this list; the same pairing holds for MATCHING_FILL_ORDER.
const int PRE_MEASURE_FILL_ORDER[] = { 2, 1, 3, 9, 7, 8, 10, 11, 4, 5, 6 };

// One complete set of the three lists, all in the same wording. Building and replacing them as one
// value keeps a translated list from standing beside an untranslated one. Up to two sets exist in
// a run: the one in Tables() and the one in FilledTables().
struct MessageTables
{
    // In the order of ERROR_DATA_SOURCE. For the leading rows 0 to 65 the position happens to
    // equal the code, but the lookup compares codes and does not rely on it.
    QList<tErrorData> ErrorDataTable;
    // Filled in the order 4, 3, 2, so the first element belongs to match result 4. Search by
    // result instead of indexing.
    QList<tMatchingResultMessage> MatchingMessageTable;
    // Filled in the order of PRE_MEASURE_FILL_ORDER, so the element at index 0 carries code 2 and
    // the one at index 3 carries code 9. Search by code instead of indexing.
    QList<tErrorPreMeasure> ErrorPreMeasureTable;
};

// Looks a text up in the translators installed at the moment of the call. The translator therefore
// has to be installed before SetTranslateError runs; with none installed, tr() gives back the
// source text.
QString Translate(const char* text)
{
    // An empty text skips the lookup and gives a null QString. Untranslated gives an empty but
    // non-null string for the same input, so code that tests a message should use isEmpty() and
    // not isNull(). The context used by QObject::tr is "QObject", the same name the rows pass to
    // QT_TRANSLATE_NOOP; a row marked with another context would not be found.
    return *text ? QObject::tr(text) : QString();
}

// Finds the source row with a given key by walking the array. Taking the array by reference lets
// the compiler deduce N, so a row can be added without updating a count. Source needs a member
// called key, which AdviceSource has and ErrorSource does not. The pointer returned refers to the
// constant array itself and stays valid for the whole run.
template <typename Source, std::size_t N>
const Source* FindSource(const Source (&rows)[N], int key)
{
    // Bound by reference on purpose: a copy would make the address returned below point to a loop
    // variable that is gone after the return.
    for (const Source& row : rows) {
        // The first match wins, so a second row with the same key would never be used. For key 9
        // in PRE_MEASURE_SOURCE, eight rows are passed over and the ninth is returned.
        if (row.key == key)
            return &row;
    }
    // No row has the key. BuildTables does not test for this, since its keys come from the
    // fill-order lists, which must agree with the source rows.
    return nullptr;
}

// Makes a full set of lists, with the wording decided by the function passed in. Both sets come
// from this one routine, so they have the same rows in the same order and differ in their texts
// alone. It must not call Tables() or anything built on it: it runs while the untranslated set is
// still being initialised, and entering that initialisation again is undefined behaviour.
MessageTables BuildTables(QString (*text)(const char*))
{
    MessageTables tables;
    // Goes straight through the source rows, without a fill-order list, so a new general message
    // needs nothing more than its row.
    for (const ErrorSource& row : ERROR_DATA_SOURCE) {
        tErrorData data;
        // The text is resolved here, once, and stored. A later lookup copies the stored string and
        // does not ask the translator again, so a change of language after this point has no
        // effect on the table.
        data.message = text(row.message);
        data.icon = row.icon;
        data.showDuringAutoFeed = row.showDuringAutoFeed;
        // The fields are set by name, so the order of the members in tErrorData does not matter
        // here, unlike in the two brace-initialised rows below.
        data.code = row.code;
        tables.ErrorDataTable.append(data);
    }
    // Runs over the order list, not over the source array, so a source row is reached only if its
    // key is listed. The list gives 4, 3, 2, and the rows are appended in that order.
    for (int result : MATCHING_FILL_ORDER) {
        // Not checked for null: each of 4, 3 and 2 has a row in MATCHING_MESSAGE_SOURCE. That has
        // to stay true when either list is edited.
        const AdviceSource* row = FindSource(MATCHING_MESSAGE_SOURCE, result);
        // Values go by position: message, advice, number. The first two are both strings, so
        // swapping them, here or in the declaration of tMatchingResultMessage, would still compile
        // and would show the advice as the message. The number is kept with the texts because
        // GetMatchingResultMessage searches for it.
        tables.MatchingMessageTable.append({ text(row->message), text(row->advice), row->key });
    }
    // The eleven numbers in the list cover the keys 1 to 11 once each, so all the reasons arrive
    // in the table, though not in numeric order.
    for (int code : PRE_MEASURE_FILL_ORDER) {
        // Relies on a row for every listed code, in the same way as the loop above. For the first
        // code, 2, it finds the row about the patch area size.
        const AdviceSource* row = FindSource(PRE_MEASURE_SOURCE, code);
        // The same positional order applies to tErrorPreMeasure: message, advice, number.
        // GetPreMeasurementError compares against that number as code.
        tables.ErrorPreMeasureTable.append({ text(row->message), text(row->advice), row->key });
    }
    return tables;
}

// The counterpart of Translate for lookups made before the translated set exists. It has the same
// signature so that BuildTables can take either one.
QString Untranslated(const char* text)
{
    // Decodes the literal as UTF-8, so a row with characters beyond ASCII needs this source saved
    // and compiled as UTF-8. No translator is consulted, which makes it usable before one is
    // installed.
    return QString::fromUtf8(text);
}

// Gives access to the storage of the translated set. The reference is writable because
// SetTranslateError assigns through it; everything outside this namespace gets the lists as const.
MessageTables& FilledTables()
{
    // Being local, the object is made on the first call, so a lookup from another file's static
    // initialiser cannot meet it before construction. It starts with three empty lists, which is
    // why Tables() checks g_filled before handing it out.
    static MessageTables tables;
    return tables;
}

// True once FilledTables() holds the translated rows. A constant initialiser sets it to false
// before any constructor of a static object runs, so even a very early lookup reads a proper
// value. It goes from false to true once and never back. It is a plain bool without a lock, so
// SetTranslateError has to be finished before other threads start looking up messages.
bool g_filled = false;

// Until SetTranslateError has run, lookups answer from the untranslated rows,
// so a failure reported that early still finds its message.
const MessageTables& Tables()
{
    // Testing the flag, and not whether the lists are empty, keeps the choice tied to a completed
    // build.
    if (g_filled)
        return FilledTables();
    // Built on the first lookup that comes before SetTranslateError, and not at all if there is
    // none. It stays alive after the translated set takes over, so a reference fetched early
    // remains valid but goes on showing the source wording.
    static const MessageTables untranslated = BuildTables(Untranslated);
    return untranslated;
}

} // namespace

// Returns the list of whichever set is current at the time of the call. Call it again after
// SetTranslateError instead of keeping an early reference, or the texts stay untranslated. The
// list is shared and const; copying it is cheap, because Qt containers share their data until one
// is changed.
const QList<tErrorData>& ErrorDataTable()
{
    return Tables().ErrorDataTable;
}

// Has rows for the results 2, 3 and 4 only, with 4 first. Use GetMatchingResultMessage to find one
// by its number. What is said of early references at ErrorDataTable holds here too.
const QList<tMatchingResultMessage>& MatchingMessageTable()
{
    return Tables().MatchingMessageTable;
}

// Has one row for each code from 1 to 11, not sorted by code. Use GetPreMeasurementError to find
// one by its number. Early references keep the source wording, as with the other two lists.
const QList<tErrorPreMeasure>& ErrorPreMeasureTable()
{
    return Tables().ErrorPreMeasureTable;
}

// Switches the lookups from the source wording to the translated one. Call it at start-up, after
// the translator is installed and before messages are shown. Calling it sooner fixes the source
// wording for the rest of the run, because the result is stored and a second call does nothing.
void SetTranslateError()
{
    // Makes repeated calls harmless. Rebuilding would replace the lists while callers may still
    // hold references to their elements, so the language is settled by the first completed call.
    if (g_filled)
        return;
    // The set is built completely as a temporary and then moved into place. Translate does not go
    // through Tables(), so the flag can still be false while this runs.
    FilledTables() = BuildTables(Translate);
    // Set last, so that Tables() does not hand out lists that are still empty. Should the build
    // throw, the flag stays false, lookups keep answering from the untranslated rows, and the call
    // can be repeated.
    g_filled = true;
}

// Returns a copy of the row for a general message code. A code without a row gets the row of
// ERROR_CODE_UNKNOWN, so a caller sees some message even for a number the table does not know. The
// code in the result is then ERROR_CODE_UNKNOWN and not the one asked for; a caller that needs the
// original number has to keep it. Texts with %1 and further placeholders come back as templates.
tErrorData GetErrorData(int code)
{
    // The list is fetched once and held as const, so the loop does not detach it, that is, make Qt
    // copy the shared data. The pointer kept below stays good as well, since nothing changes the
    // list during the search.
    const QList<tErrorData>& rows = ErrorDataTable();
    // Remembers the fallback row during the same pass, which saves a second search when the code
    // is not found.
    const tErrorData* unknown = nullptr;
    for (const tErrorData& row : rows) {
        // Tested before the fallback, so asking for ERROR_CODE_UNKNOWN itself returns its row from
        // here. Code 22, for example, passes the rows 0 to 21 and returns the one for the paper
        // jam.
        if (row.code == code)
            return row;
        // The null test keeps the first such row if there were several, in line with the
        // first-match rule of the ordinary search. The loop goes on afterwards, because the wanted
        // code may stand further down.
        if (row.code == ERROR_CODE_UNKNOWN && unknown == nullptr)
            unknown = &row;
    }
    // Reached only after the whole list has been searched. The default-made tErrorData is the last
    // resort, for a table without a row for ERROR_CODE_UNKNOWN.
    return unknown != nullptr ? *unknown : tErrorData();
}

// Returns the warning and advice for a chart-match result. Rows exist for 2, 3 and 4; 3 and 4 have
// the same wording but stay separate, so the result field still tells them apart. Any other
// number, 0 and 1 included, gets a default-made value and no substitute row, unlike in
// GetErrorData.
tMatchingResultMessage GetMatchingResultMessage(int result)
{
    // The list comes as a const reference, so this loop neither copies nor detaches it. With three
    // rows, a search from the front is all that is needed.
    for (const tMatchingResultMessage& row : MatchingMessageTable()) {
        if (row.result == result)
            return row;
    }
    // The parentheses value-initialise the result, so a plain int member without an initialiser of
    // its own would read 0 and not be left undefined, provided the type has no constructor written
    // by hand.
    return tMatchingResultMessage();
}

// Counts every result other than 0 as an error, negative ones included. It does not look into the
// message table: 1 is an error here although GetMatchingResultMessage has no row for it. A true
// answer is therefore no promise that there is a text to show.
bool IsMatchingResultError(int result)
{
    return result != 0;
}

// No result counts as a warning: the argument is ignored, hence unnamed, and the answer is false
// for all values. Every non-zero result falls to IsMatchingResultError, so the two never both
// answer true. If some result is to become a warning, both functions have to change together.
bool IsMatchingResultWarning(int)
{
    return false;
}

// Returns the reason and advice for a failed pre-scan. The table covers 1 to 11; 0, negative
// numbers and anything from 12 up take the fallback at the end. The fallback is made on the spot
// and not read from the table, so it needs no row to exist.
tErrorPreMeasure GetPreMeasurementError(int code)
{
    for (const tErrorPreMeasure& row : ErrorPreMeasureTable()) {
        // Compares the stored code, which matters because the list is not sorted: code 1 is at
        // index 1, but code 4 is at index 8.
        if (row.code == code)
            return row;
    }
    // Declared without parentheses, so a member with no default of its own would start out
    // undefined; the code is therefore assigned before the value is returned.
    tErrorPreMeasure none;
    // Every unlisted number is reported as 11, the highest code in the table, so asking for 0 or
    // 12 gives a result with code 11. Just the code is set: the texts of row 11 are not copied in.
    // A new reason numbered 12 would leave this value as it is, since it is written out and not
    // derived from the table.
    none.code = 11;
    return none;
}
