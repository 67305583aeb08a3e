/*
 * Pins the lookup tables for measurement conditions, illuminants, densities, tile colours, file
 * formats and messages, and what they return for numbers outside the table. Most lookups are
 * driven with raw ints cast to the enum types, so rows can hold values that no enumerator has.
 * User illuminant names come from a list passed in by the caller, the other texts from shared
 * tables. SetTranslate() changes those tables in place, so the slots that expect the plain English
 * texts must run before the one that calls it; Qt Test runs slots in the order of their
 * declaration.
 */
#include "common/Vocabulary.h"

#include <QtTest>
#include <QTranslator>

Q_DECLARE_METATYPE(MeasureConditionIndex)

// Two registered user illuminants: slot 0 is stored illuminant 0, slot 1 is
// stored illuminant 1; slots 2 to 4 are empty.
static tIlluminantDataList TwoIlluminants()
{
    // The slots not set here keep their default state, which the rows named "empty slot" expect to
    // yield an empty name.
    tIlluminantDataList list;
    list.List[0].Index = 0;
    list.List[0].Name = QStringLiteral("Lamp A");
    list.List[1].Index = 1;
    list.List[1].Name = QStringLiteral("North sky");
    return list;
}

// Wraps each text of the "QObject" context in angle brackets, so that a cell that went through
// translation differs visibly from one that was left alone. No translation file is needed.
class MarkingTranslator : public QTranslator
{
public:
    // A QTranslator with no file loaded reports itself empty, and installTranslator() then returns
    // false without announcing a language change. This one makes its texts on the fly, so it must
    // say it is not empty.
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* text, const char*, int) const override
    {
        // A null string means "no translation here", and Qt goes on to the next translator or the
        // source text.
        if (qstrcmp(context, "QObject") != 0)
            return QString();
        return QStringLiteral("<") + QString::fromUtf8(text) + QStringLiteral(">");
    }
};

// Keeps the rows with empty names too, so a comparison with the result also checks the number of
// rows and the padding at the end.
static QStringList ZoomNames(EZoomMenu menu)
{
    QStringList names;
    for (const tZoomMenu& row : GetZoomMenu(menu))
        names.append(row.Name);
    return names;
}

class TestVocabulary : public QObject
{
    Q_OBJECT

private slots:
    // The flag is 1 << condition, for example 0x4000 for condition 14. Conditions 15 to 19 are the
    // user illuminants: their data index is the condition minus 15 and they share the SDK value
    // 14. The other conditions have data index -1. Numbers outside 0 to 19 give empty names, flag
    // 0 and SDK value 16.
    void measureConditionRows_data()
    {
        QTest::addColumn<int>("condition");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("cxf3");
        QTest::addColumn<int>("flag");
        QTest::addColumn<int>("dataIndex");
        QTest::addColumn<int>("sdk");
        QTest::newRow("M0") << 0 << "M0" << "A" << "M0_Incandescent" << 0x1 << -1 << 0;
        QTest::newRow("M1") << 1 << "M1" << "D50" << "M1_Daylight" << 0x2 << -1 << 2;
        QTest::newRow("M2") << 2 << "M2" << "UVCUT" << "M2_UVExcluded" << 0x4 << -1 << 15;
        QTest::newRow("C") << 3 << "C" << "C" << "C" << 0x8 << -1 << 1;
        QTest::newRow("ID65") << 6 << "ID65" << "ID65" << "ID65" << 0x40 << -1 << 5;
        QTest::newRow("F12") << 14 << "F12" << "F12" << "F12" << 0x4000 << -1 << 13;
        QTest::newRow("user 1 registered") << 15 << "Lamp A" << "Lamp A" << "Lamp A" << 0x8000 << 0 << 14;
        QTest::newRow("user 2 registered") << 16 << "North sky" << "North sky" << "North sky" << 0x10000 << 1 << 14;
        // Only the three names depend on the list. The flag, data index and SDK value follow from
        // the condition number alone, so they stay filled for an unregistered illuminant.
        QTest::newRow("user 3 empty slot") << 17 << "" << "" << "" << 0x20000 << 2 << 14;
        QTest::newRow("user 5 empty slot") << 19 << "" << "" << "" << 0x80000 << 4 << 14;
        QTest::newRow("20 outside") << 20 << "" << "" << "" << 0 << -1 << 16;
        QTest::newRow("-1 outside") << -1 << "" << "" << "" << 0 << -1 << 16;
    }

    void measureConditionRows()
    {
        QFETCH(int, condition);
        QFETCH(QString, display);
        QFETCH(QString, output);
        QFETCH(QString, cxf3);
        QFETCH(int, flag);
        QFETCH(int, dataIndex);
        QFETCH(int, sdk);
        // The cast lets the rows carry 20 and -1, which must reach the lookups as they are to test
        // their range checks.
        const auto c = static_cast<MeasureConditionIndex>(condition);
        const tIlluminantDataList list = TwoIlluminants();
        QCOMPARE(GetMeasureConditionDisplay(c, list), display);
        QCOMPARE(GetMeasureConditionOutput(c, list), output);
        QCOMPARE(GetMeasureConditionCxF3Output(c, list), cxf3);
        QCOMPARE(GetMeasureConditionFlag(c), flag);
        QCOMPARE(GetMeasureConditionDataIndex(c), dataIndex);
        QCOMPARE(GetMeasureConditionSdkValue(c), sdk);
    }

    void userRowsFollowTheIlluminantNumberNotTheSlot()
    {
        // After a deletion the list is rebuilt; what counts is the number.
        tIlluminantDataList list;
        // Slot 3 holds stored illuminant 0, so user illuminant 1 finds it there. User illuminant 4
        // looks for number 3 and finds nothing, although slot 3 is the one in use.
        list.List[3].Index = 0;
        list.List[3].Name = QStringLiteral("Moved");
        QCOMPARE(GetMeasureConditionDisplay(MeasureConditionUserIlluminant1, list), QStringLiteral("Moved"));
        QCOMPARE(GetMeasureConditionDisplay(MeasureConditionUserIlluminant4, list), QString());
        QCOMPARE(GetMeasureConditionDisplay(MeasureConditionUserIlluminant1, tIlluminantDataList()), QString());
    }

    // These lists take no illuminant list, so the user rows appear under fixed names such as
    // UserIlluminant1 and not under a registered name.
    void conditionLists()
    {
        QCOMPARE(GetMeasureConditionStringList(),
                 QStringList({ "M0", "M1", "M2", "C", "D65", "ID50", "ID65", "F2", "F6", "F7", "F8", "F9", "F10",
                               "F11", "F12", "UserIlluminant1", "UserIlluminant2", "UserIlluminant3",
                               "UserIlluminant4", "UserIlluminant5" }));
        QCOMPARE(GetMeasureFileFormatStringList().size(), MEASFILE_FORMAT_COUNT);
        QCOMPARE(GetMeasureFileFormatStringList().at(9), QStringLiteral("CxF3 xml File [Output ID Order] (*.xml)"));
        QCOMPARE(GetDensityStatusStringList(), QStringList({ "T", "E", "A", "I", "DIN" }));
        QCOMPARE(GetColorValueStringList(), QStringList({ "L*a*b*", "L*C*h", "XYZ" }));
        QCOMPARE(GetColorViewStringList(), QStringList({ "2", "10" }));
        const QStringList illuminants = GetObserverIlluminantStringList();
        QCOMPARE(illuminants.size(), OBSERVER_ILLUMINANT_COUNT);
        // Entries 14 and 15 are the border between the fixed illuminants and the user ones; a row
        // inserted earlier would shift both.
        QCOMPARE(illuminants.at(14), QStringLiteral("UVCUT"));
        QCOMPARE(illuminants.at(15), QStringLiteral("UserIlluminant1"));
    }

    // Bit n of the mask selects condition n, and the result is in ascending order: 0x80000 | 0x80
    // has bits 19 and 7 and gives 7, 19.
    void conditionIndexList_data()
    {
        QTest::addColumn<int>("mask");
        QTest::addColumn<QVector<int>>("conditions");
        QTest::newRow("7") << 7 << QVector<int>{ 0, 1, 2 };
        QTest::newRow("0") << 0 << QVector<int>{};
        QTest::newRow("M1 only") << 2 << QVector<int>{ 1 };
        // Only bits 0 and 15 lie in the range of the conditions; bits 20 to 31 must not produce
        // entries. The value does not fit a signed literal, so it is cast to match the int column.
        QTest::newRow("bits above 19 ignored") << int(0xFFF00000u | 0x8001u) << QVector<int>{ 0, 15 };
        QTest::newRow("user 5 and F2") << (0x80000 | 0x80) << QVector<int>{ 7, 19 };
    }

    void conditionIndexList()
    {
        QFETCH(int, mask);
        QFETCH(QVector<int>, conditions);
        // Copied into plain ints because the expected column is a QVector<int>, and QCOMPARE needs
        // both sides to have the same type.
        QVector<int> got;
        for (MeasureConditionIndex c : GetMeasureConditionIndexList(mask))
            got.append(c);
        QCOMPARE(got, conditions);
        // -1 has all bits set, so it must yield each condition once and nothing for the bits above
        // them.
        QCOMPARE(GetMeasureConditionIndexList(-1).size(), MEASURE_CONDITION_COUNT);
    }

    // Unlike the list of conditions, the bit test is not limited to conditions that exist: 20 and
    // 31 are accepted as long as the bit is in the int. The user test is true for 15 to 19, with
    // 14 and 20 as the neighbours that must fail.
    void conditionBitsAndUserRows_data()
    {
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("condition");
        QTest::addColumn<bool>("set");
        QTest::addColumn<bool>("user");
        QTest::newRow("M2 in 7") << 7 << 2 << true << false;
        QTest::newRow("C not in 7") << 7 << 3 << false << false;
        QTest::newRow("F12") << 0x4000 << 14 << true << false;
        QTest::newRow("user 1") << 0x8000 << 15 << true << true;
        QTest::newRow("user 5") << 0x80000 << 19 << true << true;
        QTest::newRow("20") << (1 << 20) << 20 << true << false;
        QTest::newRow("bit 31") << int(0x80000000u) << 31 << true << false;
        // Shifting by a negative count or by 32 and more is undefined for an int. Both rows use a
        // mask with all bits set, so a wrapped shift would show up as true.
        QTest::newRow("negative") << -1 << -1 << false << false;
        QTest::newRow("beyond the width") << -1 << 40 << false << false;
    }

    void conditionBitsAndUserRows()
    {
        QFETCH(int, mask);
        QFETCH(int, condition);
        QFETCH(bool, set);
        QFETCH(bool, user);
        const auto c = static_cast<MeasureConditionIndex>(condition);
        QCOMPARE(IsMeasureConditionFlag(mask, c), set);
        QCOMPARE(IsMeasureConditionUser(c), user);
    }

    // Illuminants 0 to 13 are fixed, 14 is UVCUT, 15 to 19 are the user ones and 20 is automatic.
    // Number and SDK value part ways at UVCUT: 14 maps to 15, while the user illuminants all map
    // to 14. Automatic and outside numbers give 16.
    void observerIlluminants_data()
    {
        QTest::addColumn<unsigned>("illuminant");
        QTest::addColumn<int>("condition");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("sdk");
        QTest::addColumn<int>("dataIndex");
        QTest::addColumn<bool>("user");
        QTest::newRow("A") << 0u << 0 << "A" << 0 << -1 << false;
        QTest::newRow("D50") << 2u << 0 << "D50" << 2 << -1 << false;
        QTest::newRow("F12") << 13u << 0 << "F12" << 13 << -1 << false;
        QTest::newRow("UVCUT") << 14u << 0 << "UVCUT" << 15 << -1 << false;
        QTest::newRow("user 1") << 15u << 0 << "Lamp A" << 14 << 0 << true;
        QTest::newRow("user 4 empty") << 18u << 0 << "" << 14 << 3 << true;
        // The automatic illuminant takes its name from the measurement condition: condition 4 is
        // D65, so D65 is shown.
        QTest::newRow("auto under D65") << 20u << 4 << "D65" << 16 << -1 << false;
        QTest::newRow("auto under M1") << 20u << 1 << "D50" << 16 << -1 << false;
        QTest::newRow("auto under F6") << 20u << 8 << "F6" << 16 << -1 << false;
        // The name follows the condition to user illuminant 2, but the data index stays -1 and the
        // user test false, because those two functions see only the number 20. Code that needs the
        // stored illuminant has to resolve the automatic one first.
        QTest::newRow("auto under user 2") << 20u << 16 << "North sky" << 16 << -1 << false;
        // A condition outside the table falls back to D50 instead of an empty name.
        QTest::newRow("auto, condition outside") << 20u << 33 << "D50" << 16 << -1 << false;
        QTest::newRow("21 outside") << 21u << 0 << "" << 16 << -1 << false;
    }

    void observerIlluminants()
    {
        QFETCH(unsigned, illuminant);
        QFETCH(int, condition);
        QFETCH(QString, name);
        QFETCH(int, sdk);
        QFETCH(int, dataIndex);
        QFETCH(bool, user);
        QCOMPARE(GetObserverIlluminantString(illuminant, static_cast<MeasureConditionIndex>(condition),
                                             TwoIlluminants()),
                 name);
        QCOMPARE(GetObserverIlluminantSdkValue(illuminant), sdk);
        QCOMPARE(GetObserverIlluminantDataIndex(illuminant), dataIndex);
        QCOMPARE(IsObserverIlluminantUser(illuminant), user);
        // Only number 20 is automatic, so the expected value is computed here and needs no column.
        QCOMPARE(IsObserverIlluminantAuto(illuminant), illuminant == 20u);
    }

    // M0 and M2 resolve to D50 even though their own output names are A and UVCUT. The conditions
    // named after an illuminant resolve to that illuminant, user ones included, and an unknown
    // condition to D50.
    void illuminantAutoIndex()
    {
        QCOMPARE(GetIlluminantAutoIndex(MeasureConditionM0), ColorIlluminantD50);
        QCOMPARE(GetIlluminantAutoIndex(MeasureConditionM2), ColorIlluminantD50);
        QCOMPARE(GetIlluminantAutoIndex(MeasureConditionC), ColorIlluminantC);
        QCOMPARE(GetIlluminantAutoIndex(MeasureConditionF2), ColorIlluminantF2);
        QCOMPARE(GetIlluminantAutoIndex(MeasureConditionF12), ColorIlluminantF12);
        QCOMPARE(GetIlluminantAutoIndex(MeasureConditionUserIlluminant3), ColorIlluminantUser3);
        QCOMPARE(GetIlluminantAutoIndex(static_cast<MeasureConditionIndex>(20)), ColorIlluminantD50);
    }

    void densitiesAndObservers()
    {
        QCOMPARE(GetDensityStatusString(4), QStringLiteral("DIN"));
        QCOMPARE(GetDensityStatusString(5), QString());
        // The SDK numbers the density statuses from 3, so 0 to 4 become 3 to 7. An index past the
        // table gives 15, which is not simply the next number.
        QCOMPARE(GetDensityStatusSdkValue(0), 3);
        QCOMPARE(GetDensityStatusSdkValue(4), 7);
        QCOMPARE(GetDensityStatusSdkValue(5), 15);
        QCOMPARE(GetColorValueString(1), QStringLiteral("L*C*h"));
        QCOMPARE(GetColorValueString(3), QString());
        QCOMPARE(GetColorViewString(1), QStringLiteral("10"));
        QCOMPARE(GetColorViewString(2), QString());
        QCOMPARE(GetColorViewSdkValue(1), 1);
        // Here the value for an outside index is 2, not the 15 of the density statuses; the
        // fallback differs from table to table.
        QCOMPARE(GetColorViewSdkValue(2), 2);
        QCOMPARE(GetDensityWhiteBaseString(7), QString()); // no read past the table
    }

    // A tile number past the last one gives an empty name with black text on white, so a caller
    // can still paint it.
    void tiles_data()
    {
        QTest::addColumn<int>("tile");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QColor>("text");
        QTest::addColumn<QColor>("background");
        QTest::newRow("white") << 0 << "WHITE" << QColor(0, 0, 0) << QColor(255, 255, 255);
        QTest::newRow("diff grey") << 3 << "DIFF. GREY" << QColor(255, 255, 255) << QColor(140, 140, 140);
        QTest::newRow("deep pink") << 5 << "DEEP PINK" << QColor(255, 255, 255) << QColor(148, 74, 75);
        QTest::newRow("orange") << 7 << "ORANGE" << QColor(0, 0, 0) << QColor(255, 165, 0);
        QTest::newRow("diff green") << 10 << "DIFF. GREEN" << QColor(255, 255, 255) << QColor(87, 136, 72);
        QTest::newRow("black") << 13 << "BLACK" << QColor(255, 255, 255) << QColor(0, 0, 0);
        QTest::newRow("outside") << 14 << "" << QColor(0, 0, 0) << QColor(255, 255, 255);
    }

    void tiles()
    {
        QFETCH(int, tile);
        QFETCH(QString, name);
        QFETCH(QColor, text);
        QFETCH(QColor, background);
        const auto t = static_cast<TileColorIndex>(tile);
        QCOMPARE(GetTitleColorString(t), name);
        QCOMPARE(GetTitleColorTextColor(t), text);
        QCOMPARE(GetTitleColorBackgroundColor(t), background);
        QCOMPARE(GetTitleColorBackgroundColor(t).alpha(), 255);
    }

    // For each table, the first number after its last entry is cast to the enum to show that the
    // lookup returns an empty text. The background of an unknown judgement is white.
    void judgementsAndComponents()
    {
        QCOMPARE(GetJudgementResultString(JudgementResultNG), QStringLiteral("NG"));
        QCOMPARE(GetJudgementResultBackgroundColor(JudgementResultNG), QColor(255, 217, 223));
        QCOMPARE(GetJudgementResultString(JudgementResultOK), QStringLiteral("OK"));
        QCOMPARE(GetJudgementResultBackgroundColor(JudgementResultOK), QColor(144, 238, 144));
        QCOMPARE(GetJudgementResultString(static_cast<JudgementResultIndex>(2)), QString());
        QCOMPARE(GetJudgementResultBackgroundColor(static_cast<JudgementResultIndex>(2)), QColor(255, 255, 255));
        QCOMPARE(GetColorLabString(ColorLabB), QStringLiteral("b*"));
        QCOMPARE(GetColorLabString(static_cast<ColorLabIndex>(3)), QString());
        QCOMPARE(GetDifferenceFormulaString(ColorDifferenceDEab), QStringLiteral("dE*ab"));
        QCOMPARE(GetDifferenceFormulaString(ColorDifferenceDE00), QStringLiteral("dE00"));
        QCOMPARE(GetDifferenceFormulaString(static_cast<ColorDifferenceFormulaIndex>(5)), QString());
    }

    // One number drives three unrelated tables, so a row does not mean that its aperture, file
    // format and device belong together. The tables end at different places: apertures after 4,
    // devices after 3, and extensions are still found at 8 but no longer at 10.
    void aperturesFormatsDevices_data()
    {
        QTest::addColumn<unsigned>("value");
        QTest::addColumn<QString>("diameter");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("device");
        QTest::newRow("0") << 0u << "Auto" << ".csv" << "VR-8";
        QTest::newRow("1") << 1u << "1x1" << ".txt" << "VR-6";
        QTest::newRow("2") << 2u << "2x2" << ".xml" << "VR-3";
        QTest::newRow("3") << 3u << "3x3" << ".txt" << "VR-3 WL";
        QTest::newRow("4") << 4u << "4x4" << ".xml" << "";
        QTest::newRow("5") << 5u << "" << ".csv" << "";
        QTest::newRow("7") << 7u << "" << ".xml" << "";
        QTest::newRow("8") << 8u << "" << ".txt" << "";
        QTest::newRow("10") << 10u << "" << "" << "";
    }

    void aperturesFormatsDevices()
    {
        QFETCH(unsigned, value);
        QFETCH(QString, diameter);
        QFETCH(QString, extension);
        QFETCH(QString, device);
        QCOMPARE(GetMeasurementDiameterString(value), diameter);
        QCOMPARE(GetMeasfileExtension(value), extension);
        QCOMPARE(GetMeasureDeviceName(value), device);
    }

    void defaultsAndChecks()
    {
        const tMeasureConditionSetting* d = GetDefaultMeasureConditionSetting();
        QCOMPARE(d->DensityEnable, 1);
        QCOMPARE(d->DensityWhiteBase, 0);
        QCOMPARE(d->DensityStatus, 1);
        QCOMPARE(d->ColorValueEnable, 1);
        QCOMPARE(d->LabEnable, 1);
        QCOMPARE(d->LChEnable, 0);
        QCOMPARE(d->XYZEnable, 0);
        QCOMPARE(d->Observer, 0);
        QCOMPARE(d->Illuminant, 2);
        QCOMPARE(d->SpectralEnable, 1);
        // 7 is bits 0 to 2, that is M0, M1 and M2. The density default below has 2, which is M1
        // alone.
        QCOMPARE(d->MeasureConditionFlag, 7);
        QCOMPARE(d->PatchColorEnable, 1);
        const tMeasureConditionSetting* density = GetDefaultMeasureConditionDensitySetting();
        QCOMPARE(density->MeasureConditionFlag, 2);
        QCOMPARE(density->DensityStatus, d->DensityStatus);
        QCOMPARE(density->PatchColorEnable, 1);
        QVERIFY(IsCheckBoxValueOK(0));
        QVERIFY(IsCheckBoxValueOK(1));
        QVERIFY(!IsCheckBoxValueOK(2));
        // unsigned(-1) is the largest unsigned value, so a negative setting converted to unsigned
        // is refused like any other value above 1.
        QVERIFY(!IsCheckBoxValueOK(unsigned(-1)));
    }

    // Expects the source texts, so it relies on running before SetTranslate() has put translated
    // ones into the tables.
    void untranslatedTexts()
    {
        // This menu has fewer named rows than the measured image menu and is filled up to nine
        // with empty names.
        QCOMPARE(ZoomNames(ZoomMenuChartLayout),
                 QStringList({ "30%", "50%", "100%", "150%", "200%", "Fit in the window", "", "", "" }));
        QCOMPARE(GetZoomMenu(ZoomMenuMeasuredImage).at(0).Percent, 5);
        // Row 8 is "Fit in the window", which has no fixed scale and therefore carries 0 percent.
        QCOMPARE(GetZoomMenu(ZoomMenuMeasuredImage).at(8).Percent, 0);
        QCOMPARE(GetDensityWhiteBaseStringList(), QStringList({ "Absolute", "Paper" }));
        QCOMPARE(GetPreMeasurementMessage(), QStringLiteral("Pre-scanning\n   Detecting coordinate of patches..."));
        QCOMPARE(GetConnectingVR8Message(), QStringLiteral("Connecting to VR-8..."));
        QCOMPARE(GetUnitRow(1).Name, QStringLiteral("inch"));
    }

    // Runs last: installs a translator and translates the tables.
    void setTranslateChangesOnlyTheTranslatableCells()
    {
        // Taken before the translator is installed, so the later comparisons are against the
        // untranslated state.
        const QStringList conditionsBefore = GetMeasureConditionStringList();
        QStringList illuminants = GetObserverIlluminantStringList();
        MarkingTranslator translator;
        QCoreApplication::installTranslator(&translator);
        // Installing the translator is not enough for the table cells; this call looks them up
        // again, so it has to come after the installation.
        SetTranslate();

        QCOMPARE(ZoomNames(ZoomMenuChartLayout),
                 QStringList({ "30%", "50%", "100%", "150%", "200%", "<Fit in the window>", "", "", "" }));
        QCOMPARE(ZoomNames(ZoomMenuMeasuredImage),
                 QStringList({ "5%", "10%", "20%", "30%", "50%", "100%", "150%", "200%", "<Fit in the window>" }));
        QCOMPARE(GetDensityWhiteBaseStringList(), QStringList({ "<Absolute>", "<Paper>" }));
        QCOMPARE(GetDensityWhiteBaseString(1), QStringLiteral("<Paper>"));
        // Entry 20, the automatic one, is the only illuminant name expected to change. Names such
        // as D50 or UVCUT are technical terms and stay as they are.
        illuminants[20] = QStringLiteral("<Auto>");
        QCOMPARE(GetObserverIlluminantStringList(), illuminants);
        QCOMPARE(GetMeasurementDiameterString(0), QStringLiteral("<Auto>"));
        QCOMPARE(GetMeasurementDiameterString(1), QStringLiteral("1x1"));
        QCOMPARE(GetMeasureConditionStringList(), conditionsBefore);
        QCOMPARE(GetDensityStatusString(1), QStringLiteral("E"));
        QCOMPARE(GetTitleColorString(TileColorRed), QStringLiteral("RED"));
        QCOMPARE(GetConnectingVR8Message(), QStringLiteral("<Connecting to VR-8...>"));

        // "Auto" itself is never shown by the illuminant lookup.
        QCOMPARE(GetObserverIlluminantString(20, MeasureConditionC, tIlluminantDataList()), QStringLiteral("C"));
        // SetTranslate() is not called again after this, so nothing here puts the marked texts
        // back to the plain ones. A new slot that expects plain texts belongs above this one.
        QCoreApplication::removeTranslator(&translator);
    }
};

// The core application created here is what installTranslator() works on. QColor needs no GUI
// application, so the tests run without a display.
QTEST_GUILESS_MAIN(TestVocabulary)
#include "tst_vocabulary.moc"
