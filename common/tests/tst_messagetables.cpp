/*
 * Pins the texts, icons, codes and row order of three message tables, and what their lookup
 * functions answer for numbers with and without a row. The first test looks messages up before
 * SetTranslateError is called and then calls it, so in a full run the later tests work after that
 * call; Qt Test runs slots in the order of their declaration. Data functions spell out the
 * expected rows, and the test of the same name compares each with a fresh lookup. Loops then go
 * over whole code ranges and whole tables to find gaps, repeated texts and changed order.
 */
#include "common/MessageTables.h"

#include <QtTest>

#include <climits>

namespace {

// The message-box icons, as QMessageBox::Icon numbers them.
constexpr int Information = 1;
constexpr int Warning = 2;
// The highest icon number in use here; everyMessageNumberHasItsOwnRow accepts 1 to 3 and has to be
// widened if another icon is added.
constexpr int Critical = 3;

} // namespace

// The class has no members of its own: what the tests share is the state of the tables behind the
// lookup functions. A new test that needs them as they are before SetTranslateError has to stand
// ahead of that call, either in the first slot or before it.
class TestMessageTables : public QObject
{
    Q_OBJECT

private slots:
    // Runs first: a failure reported before the tables are built at start-up
    // still finds its (untranslated) message.
    void lookupsWorkBeforeTheTablesAreBuilt()
    {
        QCOMPARE(GetErrorData(3).message, QStringLiteral("Failed to load the file."));
        // A number one past the last has no row and already falls back to row 61 at this stage, so
        // an early failure with an unknown number still gets a message.
        QCOMPARE(GetErrorData(ERROR_CODE_MAX + 1).code, 61);
        QCOMPARE(GetPreMeasurementError(6).message, QStringLiteral("Chart is too long."));
        QCOMPARE(GetMatchingResultMessage(2).result, 2);
        // This has to stay the last statement, since the lookups above are about the time before
        // it. When a single later test is picked on the command line this call is not made, and
        // that test meets the tables as its own first lookup finds them.
        SetTranslateError();
    }

    // Zero is the one code here that counts as success. Negative codes fail like positive ones, so
    // a check such as "code > 0" for failure would break the -1 row.
    void resultCodes_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("succeeded");
        QTest::newRow("0") << 0 << true;
        QTest::newRow("80002") << 80002 << false;
        QTest::newRow("-1") << -1 << false;
        QTest::newRow("100005") << 100005 << false;
    }

    void resultCodes()
    {
        QFETCH(int, code);
        QFETCH(bool, succeeded);
        QCOMPARE(FuncSucceeded(code), succeeded);
        // Both functions are asked for each code, which shows that they stay exact opposites: no
        // listed code is both a success and a failure, or neither.
        QCOMPARE(FuncFailed(code), !succeeded);
    }

    // Every row of the general table, then numbers that have no row.
    void errorData_data()
    {
        // The number handed to the lookup. It differs from rowCode where the lookup falls back:
        // asking for -1 answers the row whose code is 61.
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("rowCode");
        // Qt Test stores a text literal streamed into a row as a QString, so the rows need no
        // conversion. The type given here and the type in QFETCH have to agree, or the test stops.
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("icon");
        QTest::addColumn<bool>("autoFeed");
        // Zero has a row of its own with an empty message, unlike the numbers without a row, which
        // answer 61 and its text. This is why everyMessageNumberHasItsOwnRow starts at 1.
        QTest::newRow("0 no message") << 0 << 0 << QString() << Information << false;
        QTest::newRow("1") << 1 << 1 << "Failed to load the application data." << Warning << false;
        // Icon and auto-feed flag are independent of each other: this row has the mildest icon and
        // is flagged, while row 1 has a warning icon and is not.
        QTest::newRow("2") << 2 << 2 << "Failed to save the file." << Information << true;
        QTest::newRow("3") << 3 << 3 << "Failed to load the file." << Information << false;
        QTest::newRow("4") << 4 << 4 << "Failed to connect to VR-8." << Warning << true;
        QTest::newRow("5") << 5 << 5 << "Failed to read the chart definition file." << Information << false;
        QTest::newRow("6") << 6 << 6 << "The length of item name is out of range." << Warning << false;
        QTest::newRow("7") << 7 << 7 << "Failed to register Job." << Information << false;
        QTest::newRow("8") << 8 << 8 << "User illuminant data is not registered." << Warning << false;
        QTest::newRow("9") << 9 << 9 << "Failed to set measurement conditions." << Information << false;
        QTest::newRow("10") << 10 << 10 << "Failed to connect to instrument." << Information << false;
        QTest::newRow("11") << 11 << 11 << "Failed to connect to devices via VADUD." << Warning << false;
        QTest::newRow("12") << 12 << 12 << "Failed to get the illuminant data via VRSDK." << Warning << false;
        QTest::newRow("13") << 13 << 13 << "Failed to get the illuminant data via VADUD." << Warning << false;
        QTest::newRow("14") << 14 << 14 << "Failed to import the illuminant data file." << Warning << false;
        QTest::newRow("15") << 15 << 15 << "Failed to register illuminant data to VR8SDK." << Warning << false;
        // The blank at the end belongs to the expected text. QCOMPARE compares strings exactly, so
        // trimming it on one side fails the row.
        QTest::newRow("16") << 16 << 16 << "Failed to get the measurement data from instrument." << Warning << false;
        QTest::newRow("17 trailing blank") << 17 << 17
            << "Failed to save measurement data to printer. " << Warning << false;
        QTest::newRow("18") << 18 << 18
            << "The number of patch areas exceeds 50. Please delete patch areas so number is 50 or less."
            << Warning << false;
        QTest::newRow("19") << 19 << 19 << "Network settings failed." << Warning << false;
        QTest::newRow("20") << 20 << 20 << "A fatal error has occurred." << Warning << true;
        QTest::newRow("21") << 21 << 21 << "Cover is opened." << Warning << true;
        QTest::newRow("22") << 22 << 22 << "Paper is jammed." << Warning << true;
        QTest::newRow("23") << 23 << 23 << "Pre-scanning failed." << Warning << false;
        QTest::newRow("24") << 24 << 24 << "Measurement failed." << Warning << false;
        QTest::newRow("25") << 25 << 25 << "No response from the sensor." << Warning << true;
        QTest::newRow("26") << 26 << 26 << "Failed to get the patch recognition results." << Warning << false;
        QTest::newRow("27") << 27 << 27 << "Failed to get the chart image." << Warning << false;
        QTest::newRow("28") << 28 << 28 << "Failed to get the measurement data." << Warning << false;
        QTest::newRow("29") << 29 << 29 << "No patches found." << Warning << false;
        QTest::newRow("30") << 30 << 30 << "Patches were not measured." << Warning << false;
        QTest::newRow("31") << 31 << 31 << "Connect timeout." << Warning << true;
        QTest::newRow("32") << 32 << 32 << "Failed to detect patch positions." << Warning << false;
        QTest::newRow("33") << 33 << 33 << "White reference patch was not found." << Information << false;
        QTest::newRow("34") << 34 << 34 << "Failed to calculate measurement data." << Warning << false;
        QTest::newRow("35") << 35 << 35 << "Chart is too long." << Warning << false;
        QTest::newRow("36") << 36 << 36 << "Failed to import standard file." << Warning << false;
        QTest::newRow("37") << 37 << 37 << "Incorrect value is entered." << Warning << false;
        QTest::newRow("38") << 38 << 38 << "Please select at least one item." << Warning << false;
        QTest::newRow("39") << 39 << 39 << "Failed to measure tile." << Warning << false;
        QTest::newRow("40") << 40 << 40 << "Please select save location." << Warning << false;
        QTest::newRow("41") << 41 << 41 << "Please enter PrintID." << Warning << false;
        QTest::newRow("42") << 42 << 42 << "Please enter Printer Name." << Warning << false;
        QTest::newRow("43") << 43 << 43 << "Please enter Password." << Warning << false;
        QTest::newRow("44") << 44 << 44 << "Please enter the correct IP Address." << Warning << false;
        QTest::newRow("45") << 45 << 45 << "Please enter the correct Port number." << Warning << false;
        QTest::newRow("46") << 46 << 46 << "Manual file does not exist." << Warning << false;
        QTest::newRow("47") << 47 << 47 << "Unusable character is included." << Warning << false;
        QTest::newRow("48") << 48 << 48 << "Same data group name already exists." << Warning << false;
        QTest::newRow("49") << 49 << 49 << "Please select the list." << Warning << false;
        QTest::newRow("50") << 50 << 50 << "The list name cannot be blank." << Warning << false;
        // The line feed is part of the message, and the two adjacent sentences are compared as one
        // string.
        QTest::newRow("51 two lines") << 51 << 51
            << "Check remaining disk free space.\nCheck whether disk is write-protected." << Warning << false;
        QTest::newRow("52 lower case") << 52 << 52
            << "reached the maximum number.\nPlease create a new data group." << Warning << true;
        QTest::newRow("53") << 53 << 53
            << "reached the maximum number of chart definition data.\nPlease register a new chart after "
               "deleting other chart." << Warning << false;
        QTest::newRow("54") << 54 << 54 << "Failed to allocate memory." << Critical << true;
        QTest::newRow("55") << 55 << 55 << "Please enter Data Group." << Warning << false;
        QTest::newRow("56") << 56 << 56 << "VR-8 could not be detected." << Warning << false;
        QTest::newRow("57") << 57 << 57 << "Automatic output of measurement data is failed." << Warning << false;
        QTest::newRow("58") << 58 << 58 << "Failed to register chart." << Warning << false;
        QTest::newRow("59") << 59 << 59
            << "In order to output the measurement data, one or more measurement conditions need to be enabled."
            << Warning << false;
        QTest::newRow("60") << 60 << 60
            << "When QR code is added, underscore cannot be used as a chart name." << Warning << true;
        // This row also serves as the fallback. The four rows at the end of this function expect
        // the same text, icon and flag, so a change to it has to be made there as well.
        QTest::newRow("61") << 61 << 61 << "Unknown error has occurred." << Critical << true;
        QTest::newRow("62") << 62 << 62
            << "The page carries no printer's QR code, and no chart is selected.\nSelect or tick the chart of the "
               "page and insert the page again." << Warning << false;
        QTest::newRow("63") << 63 << 63
            << "The QR code was read, but it names no chart of this template.\nMeasurement will be canceled. "
               "Check that the page was printed for this template." << Warning << false;
        // The table holds the %1 marker unfilled, and the lookup is expected to return it as it
        // stands. Dropping the marker from the text would leave QString::arg with no place to put
        // the file names.
        QTest::newRow("64") << 64 << 64
            << "The following files could not be read and were passed over at start-up; what they "
               "hold is not shown. A copy of each is kept beside it, its name ending in \".damaged\". They are "
               "named again at each start until they are removed or moved away.\n\n%1"
            << Warning << false;
        QTest::newRow("65") << 65 << 65
            << "A patch of the chart lies outside its page.\nTiff image cannot be created." << Warning << false;
        // The casts give the row values the int type of the two columns, whatever type the
        // constant has. Using the constant instead of its number keeps the row valid if the
        // messages are renumbered.
        QTest::newRow("printer registered") << int(MessagePrinterRegistered) << int(MessagePrinterRegistered)
            << "A printer with this name, IP address and port is already registered.\nPlease enter another Printer "
               "Name, or delete the registered printer first." << Warning << false;
        QTest::newRow("data group name reserved") << MessageDataGroupNameReserved << MessageDataGroupNameReserved
            << "This name is reserved for the data store's own files and folders.\nPlease enter another data group name."
            << Warning << false;
        // Two markers whose order carries meaning: the wording puts the present name at %1 and the
        // new one at %2, so a translation may move them in the sentence but must not swap their
        // numbers.
        QTest::newRow("data group rename failed") << MessageDataGroupRenameFailed << MessageDataGroupRenameFailed
            << "Failed to rename the data group \"%1\" to \"%2\".\nNo data group was renamed." << Warning << false;
        QTest::newRow("illuminant name standard") << MessageIlluminantNameStandard << MessageIlluminantNameStandard
            << "The name of a standard illuminant cannot be used for a user illuminant." << Warning << false;
        QTest::newRow("illuminant name taken") << MessageIlluminantNameTaken << MessageIlluminantNameTaken
            << "Another user illuminant already has this name." << Warning << false;
        QTest::newRow("QR code off its page") << int(MessageBarcodeOffPage) << int(MessageBarcodeOffPage)
            << "The QR code of the chart would not print whole on its page.\nMove the QR code inside the page in "
               "the chart designer. Tiff image cannot be created." << Warning << false;
        QTest::newRow("measure points off the sheet") << int(MessageMeasurePointOffSheet)
            << int(MessageMeasurePointOffSheet)
            << "Some of the measure points lie outside the sheet.\nDraw the rectangle again, or choose fewer rows "
               "and columns or smaller patches." << Warning << false;
        QTest::newRow("document unreadable") << int(MessageDocumentUnreadable) << int(MessageDocumentUnreadable)
            << "The data could not be read and is not shown. Its file is damaged or missing:\n%1" << Warning << false;
        QTest::newRow("MessageHandheldLost") << int(MessageHandheldLost) << int(MessageHandheldLost)
            << "The handheld instrument is no longer connected.\nConnect it again to go on with the measurement, "
               "or press Cancel." << Warning << false;
        QTest::newRow("data group folder not made") << int(MessageDataGroupAddFailed) << int(MessageDataGroupAddFailed)
            << "Failed to make the folder of the new data group \"%1\".\nCheck remaining disk free space.\nCheck "
               "whether disk is write-protected." << Warning << false;
        // The "<<" inside the last sentence is part of the message text, not a stream operator
        // between two columns.
        QTest::newRow("MessageHandheldGone") << int(MessageHandheldGone) << int(MessageHandheldGone)
            << "The handheld instrument is no longer connected, and its user illuminant could not be taken.\n"
               "Connect it again; once the list shows it as connected, press << again." << Warning << false;
        QTest::newRow("chart name cleaned") << int(MessageChartNameCleaned) << int(MessageChartNameCleaned)
            << "Unusable character is included.\nThe chart was stored as \"%1\"." << Warning << false;
        // The number is derived from ERROR_CODE_MAX, so the row keeps testing the first number
        // past the table when messages are added.
        QTest::newRow("past the last -> 61") << ERROR_CODE_MAX + 1 << 61 << "Unknown error has occurred." << Critical
                                             << true;
        QTest::newRow("-1 -> 61") << -1 << 61 << "Unknown error has occurred." << Critical << true;
        // The two ends of the int range show that both bounds hold. A lookup that first added to
        // or subtracted from the code could overflow here, where -1 and the number just past the
        // last would still pass.
        QTest::newRow("INT_MIN -> 61") << INT_MIN << 61 << "Unknown error has occurred." << Critical << true;
        QTest::newRow("INT_MAX -> 61") << INT_MAX << 61 << "Unknown error has occurred." << Critical << true;
    }

    void errorData()
    {
        QFETCH(int, code);
        QFETCH(int, rowCode);
        QFETCH(QString, message);
        QFETCH(int, icon);
        QFETCH(bool, autoFeed);
        // One lookup gives the whole row. The code is compared first and a failing QCOMPARE
        // returns, so an unexpected fallback is reported as 61 against the wanted number before
        // any difference in text.
        const tErrorData row = GetErrorData(code);
        QCOMPARE(row.code, rowCode);
        QCOMPARE(row.message, message);
        QCOMPARE(row.icon, icon);
        QCOMPARE(row.showDuringAutoFeed, autoFeed);
    }

    void everyMessageNumberHasItsOwnRow()
    {
        QSet<QString> seen;
        // The upper bound is included, so the loop makes exactly ERROR_CODE_MAX lookups. A message
        // numbered above that constant is not reached until the constant is raised.
        for (int code = 1; code <= ERROR_CODE_MAX; ++code) {
            const tErrorData row = GetErrorData(code);
            // This finds a gap in the table: a number without a row is answered with row 61, whose
            // code then differs from the one asked for.
            QCOMPARE(row.code, code);
            // The number is printed on failure, since a loop has no data row name to tell which
            // message is empty.
            QVERIFY2(!row.message.isEmpty(), qPrintable(QString::number(code)));
            QVERIFY(row.icon >= 1 && row.icon <= 3);
            // A set keeps equal texts once. If two numbers shared a message, the set would end one
            // short of ERROR_CODE_MAX and the comparison after the loop would fail.
            seen.insert(row.message);
        }
        // "Chart is too long." style duplicates do not occur in this table.
        QCOMPARE(seen.size(), ERROR_CODE_MAX);
    }

    // The three texts are shared by several rows: results 3 and 4 have the same message, and 2, 3
    // and 4 the same advice. Editing one of the strings here therefore changes what more than one
    // row expects.
    void matchingMessages_data()
    {
        const QString areas = QStringLiteral(
            "The number of patch areas or patches do not match those of the selected defined chart. "
            "Check the measurement points and press [Measurement] to continue if desired.");
        const QString rows = QStringLiteral(
            "The number of rows or columns in the patch area do not match the selected defined chart. "
            "Check the measurement points and press [Measurement] to continue if desired.");
        const QString advice = QStringLiteral(
            "Check the measurement points, and if their positions are correct, the warning message can be "
            "ignored and measurement continued by pressing [Measurement]. If the measurement positions were "
            "not properly detected, make sure that the chart and selected defined chart satisfy recommended "
            "chart conditions.");
        QTest::addColumn<int>("result");
        // The result held by the returned row. It is 0 for a result that has no row, in contrast
        // to the general table, where the fallback is 61.
        QTest::addColumn<int>("rowResult");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("advice");
        QTest::addColumn<bool>("error");
        QTest::newRow("0 same") << 0 << 0 << QString() << QString() << false;
        // An error without a message: the lookup answers an empty row with result 0, yet
        // IsMatchingResultError is true. An empty message must therefore not be taken to mean that
        // the charts match.
        QTest::newRow("1 rotated") << 1 << 0 << QString() << QString() << true;
        QTest::newRow("2 layouts") << 2 << 2 << rows << advice << true;
        QTest::newRow("3 area count") << 3 << 3 << areas << advice << true;
        QTest::newRow("4 patch count") << 4 << 4 << areas << advice << true;
        // A result past the known ones counts as an error too, so zero is the one value here that
        // passes as a match.
        QTest::newRow("5 unknown") << 5 << 0 << QString() << QString() << true;
    }

    void matchingMessages()
    {
        QFETCH(int, result);
        QFETCH(int, rowResult);
        QFETCH(QString, message);
        QFETCH(QString, advice);
        QFETCH(bool, error);
        const tMatchingResultMessage row = GetMatchingResultMessage(result);
        QCOMPARE(row.result, rowResult);
        QCOMPARE(row.message, message);
        QCOMPARE(row.advice, advice);
        QCOMPARE(IsMatchingResultError(result), error);
        // None of the listed results is a warning, not even 1, which is an error that has no text.
        // The expectation is the same for each row and needs no column.
        QVERIFY(!IsMatchingResultWarning(result));
    }

    // Every row of the pre-scan table, then codes that have no row.
    void preMeasurementErrors_data()
    {
        QTest::addColumn<int>("code");
        // The code in the returned row. For a code without a row it is 11, so asking for 0 gives
        // 11 with empty texts, while asking for 11 gives 11 with its own message and advice.
        QTest::addColumn<int>("rowCode");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("advice");
        QTest::newRow("1 quoted phrases") << 1 << 1
            << "Patch color/density does not match selected defined chart.\nCheck measurement points. If they "
               "are correct, continue with measurement."
            << "Check measurement points. If their positions are correct, the warning can be ignored and "
               "measurements performed. In addition, selecting \"Do not display warning about definition data "
               "color information\" in the Measurement Option tab of the Settings dialog will cause this "
               "message to not be displayed. (See \"Settings Dialog: Measurement Option tab\" in the "
               "instruction manual.)";
        QTest::newRow("2") << 2 << 2
            << "Patch area size does not match selected defined chart."
            << "Check the selected defined chart or the orientation, scaling, margins, or printing conditions "
               "used for printing.";
        // Both blanks between the first two words are expected. The advice is the same as in row
        // 2, so a change to that text in the table touches both rows.
        QTest::newRow("3 double space") << 3 << 3
            << "Chart  content does not match selected defined chart."
            << "Check the selected defined chart or the orientation, scaling, margins, or printing conditions "
               "used for printing.";
        QTest::newRow("4") << 4 << 4
            << "There are too many patch areas."
            << "Make sure that the chart and selected defined chart satisfy recommended chart conditions and "
               "then try taking the measurement again.";
        QTest::newRow("5") << 5 << 5
            << "There are too many patches."
            << "Make sure that the chart and selected defined chart satisfy recommended chart conditions and "
               "then try taking the measurement again.";
        // The general table has the same message under number 35. The two tables are numbered
        // separately, and this one adds an advice to each message.
        QTest::newRow("6") << 6 << 6
            << "Chart is too long."
            << "Use a chart paper length that is within the specified length range and try taking the "
               "measurement again.";
        QTest::newRow("7") << 7 << 7
            << "Chart image data could not be properly obtained."
            << "Make sure that the computer satisfies the system requirements for Mervik, and then reboot the "
               "computer and try taking the measurement again. If the condition persists, contact the nearest "
               "QELVARIN authorized service facility.";
        // The double blank stands in the advice, before "If the condition". The comparison is
        // exact, so an editor that joins blanks would break this row.
        QTest::newRow("8 double space in advice") << 8 << 8
            << "Unexpected error during image processing for patch detection."
            << "Make sure that the chart and selected defined chart satisfy recommended chart conditions and "
               "check the printing conditions, and then try taking the measurement again.  If the condition "
               "persists, contact the nearest QELVARIN authorized service facility.";
        // The advice is word for word the message of row 51 in the general table, line feed
        // included, but it is held separately, so a change to one does not reach the other.
        QTest::newRow("9 two lines") << 9 << 9
            << "Temporary file could not be saved to disk."
            << "Check remaining disk free space.\nCheck whether disk is write-protected.";
        QTest::newRow("10") << 10 << 10
            << "Computer memory is insufficient."
            << "Make sure that the computer satisfies the system requirements for Mervik.\nUse a paper size "
               "that is within the specified paper size range.";
        QTest::newRow("11") << 11 << 11
            << "Unexpected error"
            << "Switch the VR-8 off for several seconds and then switch it back on and try taking the "
               "measurement again. If the condition persists, contact the nearest QELVARIN authorized service "
               "facility.";
        // The fallback code 11 belongs to a real row as well, so a caller cannot tell a missing
        // row by its code. The empty message and advice are what mark it.
        QTest::newRow("0 none") << 0 << 11 << QString() << QString();
        QTest::newRow("12 none") << 12 << 11 << QString() << QString();
        QTest::newRow("-1 none") << -1 << 11 << QString() << QString();
    }

    // Each row checks code, message and advice together, because the code alone would let a
    // fallback pass as row 11.
    void preMeasurementErrors()
    {
        QFETCH(int, code);
        QFETCH(int, rowCode);
        QFETCH(QString, message);
        QFETCH(QString, advice);
        const tErrorPreMeasure row = GetPreMeasurementError(code);
        QCOMPARE(row.code, rowCode);
        QCOMPARE(row.message, message);
        QCOMPARE(row.advice, advice);
    }

    // Each table holds its keys once, in the order the tables are filled, and
    // every row is the one the lookup answers.
    void tablesHoldTheirRowsInFillOrder_data()
    {
        // The keys as read from the table, in its own order. Qt knows QList<int> as a meta type,
        // so the lists can be columns without being registered here.
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QList<int>>("expected");
        // Worked out while the rows are made, because the three tables have different row types
        // and one test function serves them all through this plain bool.
        QTest::addColumn<bool>("lookupsAgree");

        QList<int> errorKeys;
        QList<int> everyCode;
        // Starts true and is joined with each comparison, so one row that differs from its lookup
        // leaves it false to the end of the loop.
        bool errorAgrees = true;
        for (const tErrorData& row : ErrorDataTable()) {
            errorKeys << row.code;
            // Looking the row up again by its own key shows a row that cannot be reached. If two
            // rows had the same key but different texts, the lookup could match at most one of
            // them and the flag would turn false.
            const tErrorData found = GetErrorData(row.code);
            errorAgrees = errorAgrees && found.message == row.message && found.icon == row.icon
                && found.showDuringAutoFeed == row.showDuringAutoFeed;
        }
        // Zero is included, so the general table is expected to hold ERROR_CODE_MAX + 1 rows in
        // rising order without a gap.
        for (int code = 0; code <= ERROR_CODE_MAX; ++code)
            everyCode << code;
        QTest::newRow("ErrorDataTable") << errorKeys << everyCode << errorAgrees;

        QList<int> matchingKeys;
        bool matchingAgrees = true;
        for (const tMatchingResultMessage& row : MatchingMessageTable()) {
            matchingKeys << row.result;
            const tMatchingResultMessage found = GetMatchingResultMessage(row.result);
            matchingAgrees = matchingAgrees && found.message == row.message && found.advice == row.advice;
        }
        // The rows are filled from 4 down to 2. Results 0, 1 and 5 are absent, which agrees with
        // the empty rows that matchingMessages expects for them.
        QTest::newRow("MatchingMessageTable") << matchingKeys << QList<int> { 4, 3, 2 } << matchingAgrees;

        QList<int> preKeys;
        bool preAgrees = true;
        for (const tErrorPreMeasure& row : ErrorPreMeasureTable()) {
            preKeys << row.code;
            const tErrorPreMeasure found = GetPreMeasurementError(row.code);
            preAgrees = preAgrees && found.message == row.message && found.advice == row.advice;
        }
        // The order is that of filling, not of number, but each code from 1 to 11 occurs once. A
        // row moved within the table fails here even though its lookup still works.
        QTest::newRow("ErrorPreMeasureTable") << preKeys << QList<int> { 2, 1, 3, 9, 7, 8, 10, 11, 4, 5, 6 }
                                              << preAgrees;
    }

    void tablesHoldTheirRowsInFillOrder()
    {
        QFETCH(QList<int>, keys);
        QFETCH(QList<int>, expected);
        QFETCH(bool, lookupsAgree);
        // List comparison depends on order and length, so a missing, repeated or moved key fails.
        // It comes before the flag because it reports where the lists differ, while the flag only
        // says that some row disagreed.
        QCOMPARE(keys, expected);
        QVERIFY(lookupsAgree);
    }

    void everyPreMeasurementErrorHasARow()
    {
        // The limit is a plain number, so a twelfth row would need it raised, along with the key
        // list above and the "12 none" row.
        for (int code = 1; code <= 11; ++code) {
            const tErrorPreMeasure row = GetPreMeasurementError(code);
            // For 1 to 10 this comparison reveals a missing row, as the fallback answers 11. For
            // 11 itself it would pass either way, and the two checks for empty texts below make
            // the difference.
            QCOMPARE(row.code, code);
            QVERIFY(!row.message.isEmpty());
            QVERIFY(!row.advice.isEmpty());
        }
    }
};

// Icons are compared as plain numbers and no window is opened, so the test runs without a display.
// The moc include that follows is needed because the Q_OBJECT class is defined in this source
// file.
QTEST_GUILESS_MAIN(TestMessageTables)
#include "tst_messagetables.moc"
