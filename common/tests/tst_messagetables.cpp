#include "common/MessageTables.h"

#include <QtTest>

#include <climits>

class TestMessageTables : public QObject
{
    Q_OBJECT

private slots:
    // Runs first: a failure reported before the tables are built at start-up
    // still finds its (untranslated) message.
    void lookupsWorkBeforeTheTablesAreBuilt()
    {
        QCOMPARE(GetErrorData(3).message, QStringLiteral("Failed to load the file."));
        QCOMPARE(GetErrorData(99).code, 61);
        QCOMPARE(GetPreMeasurementError(6).message, QStringLiteral("Chart is too long."));
        QCOMPARE(GetMatchingResultMessage(2).result, 2);
        SetTranslateError();
    }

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
        QCOMPARE(FuncFailed(code), !succeeded);
    }

    void errorData_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("rowCode");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("icon");
        QTest::addColumn<bool>("autoFeed");
        QTest::newRow("0 no message") << 0 << 0 << QString() << 1 << false;
        QTest::newRow("1") << 1 << 1 << "Failed to load the application data." << 2 << false;
        QTest::newRow("2") << 2 << 2 << "Failed to save the file." << 1 << true;
        QTest::newRow("17 trailing blank") << 17 << 17 << "Failed to save measurement data to printer. " << 2 << false;
        QTest::newRow("23") << 23 << 23 << "Pre-scanning failed." << 2 << false;
        QTest::newRow("31") << 31 << 31 << "Connect timeout." << 2 << true;
        QTest::newRow("33") << 33 << 33 << "White reference patch was not found." << 1 << false;
        QTest::newRow("51 two lines") << 51 << 51
            << "Check remaining disk free space.\nCheck whether disk is write-protected." << 2 << false;
        QTest::newRow("52 lower case") << 52 << 52
            << "reached the maximum number.\nPlease create a new data group." << 2 << true;
        QTest::newRow("53") << 53 << 53
            << "reached the maximum number of chart definition data.\nPlease register a new chart after deleting other chart."
            << 2 << false;
        QTest::newRow("54") << 54 << 54 << "Failed to allocate memory." << 3 << true;
        QTest::newRow("59") << 59 << 59
            << "In order to output the measurement data, one or more measurement conditions need to be enabled." << 2 << false;
        QTest::newRow("60") << 60 << 60 << "When QR code is added, underscore cannot be used as a chart name." << 2 << true;
        QTest::newRow("61") << 61 << 61 << "Unknown error has occurred." << 3 << true;
        QTest::newRow("62 -> 61") << 62 << 61 << "Unknown error has occurred." << 3 << true;
        QTest::newRow("-1 -> 61") << -1 << 61 << "Unknown error has occurred." << 3 << true;
        QTest::newRow("INT_MIN -> 61") << INT_MIN << 61 << "Unknown error has occurred." << 3 << true;
        QTest::newRow("INT_MAX -> 61") << INT_MAX << 61 << "Unknown error has occurred." << 3 << true;
    }

    void errorData()
    {
        QFETCH(int, code);
        QFETCH(int, rowCode);
        QFETCH(QString, message);
        QFETCH(int, icon);
        QFETCH(bool, autoFeed);
        const tErrorData row = GetErrorData(code);
        QCOMPARE(row.code, rowCode);
        QCOMPARE(row.message, message);
        QCOMPARE(row.icon, icon);
        QCOMPARE(row.showDuringAutoFeed, autoFeed);
    }

    void everyMessageNumberHasItsOwnRow()
    {
        QSet<QString> seen;
        for (int code = 1; code <= ERROR_CODE_MAX; ++code) {
            const tErrorData row = GetErrorData(code);
            QCOMPARE(row.code, code);
            QVERIFY2(!row.message.isEmpty(), qPrintable(QString::number(code)));
            QVERIFY(row.icon >= 1 && row.icon <= 3);
            seen.insert(row.message);
        }
        // "Chart is too long." style duplicates do not occur in this table.
        QCOMPARE(seen.size(), ERROR_CODE_MAX);
    }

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
        QTest::addColumn<int>("rowResult");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("advice");
        QTest::addColumn<bool>("error");
        QTest::newRow("0 same") << 0 << 0 << QString() << QString() << false;
        QTest::newRow("1 rotated") << 1 << 0 << QString() << QString() << true;
        QTest::newRow("2 layouts") << 2 << 2 << rows << advice << true;
        QTest::newRow("3 area count") << 3 << 3 << areas << advice << true;
        QTest::newRow("4 patch count") << 4 << 4 << areas << advice << true;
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
        QVERIFY(!IsMatchingResultWarning(result));
    }

    void preMeasurementErrors_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("rowCode");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("advice");
        QTest::newRow("1 quoted phrases") << 1 << 1
            << "Patch color/density does not match selected defined chart.\nCheck measurement points. If they are correct, continue with measurement."
            << "Check measurement points. If their positions are correct, the warning can be ignored and measurements "
               "performed. In addition, selecting \"Do not display warning about definition data color information\" in "
               "the Measurement Option tab of the Settings dialog will cause this message to not be displayed. (See "
               "\"Settings Dialog: Measurement Option tab\" in the instruction manual.)";
        QTest::newRow("3 double space") << 3 << 3 << "Chart  content does not match selected defined chart."
            << "Check the selected defined chart or the orientation, scaling, margins, or printing conditions used for printing.";
        QTest::newRow("6") << 6 << 6 << "Chart is too long."
            << "Use a chart paper length that is within the specified length range and try taking the measurement again.";
        QTest::newRow("8 double space in advice") << 8 << 8
            << "Unexpected error during image processing for patch detection."
            << "Make sure that the chart and selected defined chart satisfy recommended chart conditions and check the "
               "printing conditions, and then try taking the measurement again.  If the condition persists, contact the "
               "nearest QELVARIN authorized service facility.";
        QTest::newRow("9 two lines") << 9 << 9 << "Temporary file could not be saved to disk."
            << "Check remaining disk free space.\nCheck whether disk is write-protected.";
        QTest::newRow("11") << 11 << 11 << "Unexpected error"
            << "Switch the VR-8 off for several seconds and then switch it back on and try taking the measurement "
               "again. If the condition persists, contact the nearest QELVARIN authorized service facility.";
        QTest::newRow("0 none") << 0 << 11 << QString() << QString();
        QTest::newRow("12 none") << 12 << 11 << QString() << QString();
        QTest::newRow("-1 none") << -1 << 11 << QString() << QString();
    }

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

    void everyPreMeasurementErrorHasARow()
    {
        for (int code = 1; code <= 11; ++code) {
            const tErrorPreMeasure row = GetPreMeasurementError(code);
            QCOMPARE(row.code, code);
            QVERIFY(!row.message.isEmpty());
            QVERIFY(!row.advice.isEmpty());
        }
    }
};

QTEST_GUILESS_MAIN(TestMessageTables)
#include "tst_messagetables.moc"
