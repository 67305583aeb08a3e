/*
 * Checks the tree of a patch's measured values by reading back its cell texts, column headers and
 * hidden rows. Each test builds a settings tree and a data tree, edits a settings record, copies
 * it into the settings tree and then has the data tree display a patch. The ticks in the settings
 * tree, not the record itself, decide which value columns and rows appear, so the record must be
 * shown there before the patch is displayed. The sample patch gives its value blocks different
 * numbers, which lets a cell text tell which block it came from.
 */
#include "CutTextCheck.h"
#include "TreeTestSupport.h"

#include "common/gui/MeasurementDataTree.h"

#include <QtTest>

#include <algorithm>
#include <iterator>

namespace {

// A settings tree beside a data tree, as the windows build them.
struct Trees
{
    QTreeWidget settings;
    QTreeWidget data;
    // A copy of the default record, so a test can change flags without altering the record behind
    // the pointer.
    tMeasureConditionSetting setting = *GetDefaultMeasureConditionSetting();
    tIlluminantDataList illuminants;

    // The settings tree has to be built first, because the data tree takes its row labels from it.
    // The data tree starts with the label column alone; displaying a patch adds the value columns.
    explicit Trees(const QStringList& userIlluminants = {}) : illuminants(IlluminantList(userIlluminants))
    {
        BuildSettingsTree(settings);
        data.setColumnCount(1);
        SetComponentsMeasurementData(&data, &settings);
    }

    // Call it after editing the record and before displaying a patch, or the settings tree still
    // holds the earlier ticks.
    void Show() { DisplayDataMeasurementSettings(&settings, setting, illuminants, false); }
    // Answers null for a position that does not exist, so a test that is unsure of a path verifies
    // the pointer first.
    QTreeWidgetItem* Data(const QString& path) { return ItemAt(&data, path); }
    QString Header(int column) const { return data.headerItem()->text(column); }
};

// A patch whose value block k holds recognisable numbers.
tPatchValue Patch()
{
    tPatchValue v;
    v.ID = 1234;
    v.ColorSpace = 1;
    v.ColorValue[0] = 255.0f;
    v.ColorValue[1] = 128.5f;
    // Small enough to vanish at two decimals: the cell reads 0.00.
    v.ColorValue[2] = 0.004f;
    for (int k = 0; k < 3; ++k) {
        tMeasurementValue& b = v.MeasureValue[k];
        for (int i = 0; i < 4; ++i)
            b.Density[i] = 0.1f * (i + 1) + k; // 0.100 + k, 0.200 + k ...
        // Rounds up at two decimals, to 50.13 in block 0 and 51.13 in block 1.
        b.Lab[0] = 50.126f + k;
        b.Lab[1] = -12.5f;
        b.Lab[2] = 3.0f;
        b.LCh[0] = 50.126f + k;
        b.LCh[1] = 12.86f;
        b.LCh[2] = 346.5f;
        b.XYZ[0] = 18.05f;
        b.XYZ[1] = 18.42f + k;
        b.XYZ[2] = 12.0f;
        // Reflectances as fractions, shown as percent: band 35 of block 0 is 0.35 and reads
        // 35.00%, band 0 of block 1 is 0.1 and reads 10.00%.
        for (int j = 0; j < 36; ++j)
            b.Spectrum[j] = 0.01f * j + 0.1f * k;
        // Replaces the ramp's value in all three blocks with one that needs both decimals, 45.67%.
        b.Spectrum[5] = 0.4567f;
        // Averages lie far from the measured densities, so a mixed-up source shows: 1.500 for
        // block 0, 2.500 for block 1.
        tMeasurementValue& a = v.AverageValue[k];
        for (int i = 0; i < 4; ++i)
            a.Density[i] = 1.5f + k;
    }
    return v;
}

} // namespace

// Qt Test runs the private slots as tests; a slot ending in _data supplies the rows for the slot
// of the same name. Each test makes its own pair of trees, so no test depends on the order in
// which they run.
class TestMeasurementDataTree : public QObject
{
    Q_OBJECT

private slots:
    void layout_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("label");
        QTest::newRow("ID") << "0"
                            << "ID";
        QTest::newRow("Patch Color") << "0/0"
                                     << "Patch Color";
        QTest::newRow("Density") << "1"
                                 << "Density";
        QTest::newRow("C") << "1/0"
                           << "C";
        QTest::newRow("K") << "1/3"
                           << "K";
        QTest::newRow("Color space") << "2"
                                     << "Color space";
        QTest::newRow("L*a*b*") << "2/0"
                                << "L*a*b*";
        QTest::newRow("b*") << "2/0/2"
                            << "b*";
        QTest::newRow("L*C*h") << "2/1"
                               << "L*C*h";
        QTest::newRow("C*") << "2/1/1"
                            << "C*";
        QTest::newRow("h") << "2/1/2"
                           << "h";
        QTest::newRow("XYZ") << "2/2"
                             << "XYZ";
        QTest::newRow("X") << "2/2/0"
                           << "X";
        QTest::newRow("Spectral data") << "3"
                                       << "Spectral data";
        // The bands lie 10 nm apart from 380 nm: child 12 is 380 + 120 = 500 nm, and the last,
        // child 35, is 380 + 350 = 730 nm.
        QTest::newRow("380nm") << "3/0"
                               << "380nm";
        QTest::newRow("500nm") << "3/12"
                               << "500nm";
        QTest::newRow("730nm") << "3/35"
                               << "730nm";
    }

    void layout()
    {
        QFETCH(QString, path);
        QFETCH(QString, label);
        Trees t;
        // Goes before the child counts: a failed comparison leaves the test, so the rows at 1 and
        // 3 are not dereferenced when they are missing.
        QCOMPARE(t.data.topLevelItemCount(), 4);
        QCOMPARE(t.Data("3")->childCount(), 36);
        QCOMPARE(t.Data("1")->childCount(), 4);
        QVERIFY(t.Data(path));
        QCOMPARE(t.Data(path)->text(0), label);
    }

    void labelsFollowTheSettingsTree()
    {
        Trees t;
        // The fixture's data tree already took its labels, so a second one is built after the
        // renaming to pick up the new text.
        ItemAt(&t.settings, "1")->setText(0, QStringLiteral("Dichte"));
        QTreeWidget data;
        SetComponentsMeasurementData(&data, &t.settings);
        QCOMPARE(ItemAt(&data, "1")->text(0), QStringLiteral("Dichte"));
    }

    void valuesPerTickedCondition()
    {
        Trees t;
        // Bits 0 and 4. Columns and value blocks follow the order of the ticked conditions, not
        // the bit numbers, so D65 stands in column 2 and reads block 1.
        t.setting.MeasureConditionFlag = 0x1 | 0x10; // M0 and D65
        t.Show();
        const tPatchValue v = Patch();
        DisplayDataMeasurementData(&t.data, &t.settings, &v, true);

        QCOMPARE(t.data.columnCount(), 3);
        QCOMPARE(t.Header(1), QStringLiteral("Value(M0)"));
        QCOMPARE(t.Header(2), QStringLiteral("Value(D65)"));
        QCOMPARE(t.Data("0")->text(1), QStringLiteral("1234"));
        QCOMPARE(t.Data("0/0")->text(1), QStringLiteral("255.00, 128.50, 0.00"));

        // Column 1 from value block 0, column 2 from block 1.
        QCOMPARE(t.Data("1/0")->text(1), QStringLiteral("0.100"));
        // Density 3 of block 1: 0.1 * 4 + 1 = 1.400.
        QCOMPARE(t.Data("1/3")->text(2), QStringLiteral("1.400"));
        // A parent row repeats its children's values in one line, separated by commas.
        QCOMPARE(t.Data("1")->text(1), QStringLiteral("0.100, 0.200, 0.300, 0.400"));
        QCOMPARE(t.Data("1")->text(2), QStringLiteral("1.100, 1.200, 1.300, 1.400"));
        QCOMPARE(t.Data("2/0/0")->text(1), QStringLiteral("50.13"));
        QCOMPARE(t.Data("2/0/1")->text(2), QStringLiteral("-12.50"));
        QCOMPARE(t.Data("2/0")->text(1), QStringLiteral("50.13, -12.50, 3.00"));
        QCOMPARE(t.Data("2/1")->text(2), QStringLiteral("51.13, 12.86, 346.50"));
        QCOMPARE(t.Data("2/2")->text(2), QStringLiteral("18.05, 19.42, 12.00"));
        QCOMPARE(t.Data("2/2/1")->text(1), QStringLiteral("18.42"));
        QCOMPARE(t.Data("3/5")->text(1), QStringLiteral("45.67%"));
        QCOMPARE(t.Data("3/0")->text(2), QStringLiteral("10.00%"));
        QCOMPARE(t.Data("3/35")->text(1), QStringLiteral("35.00%"));
    }

    void userIlluminantColumn()
    {
        Trees t({ QStringLiteral("Lamp A") });
        // Bit 3 is illuminant C and bit 15 the first user slot, whose registered name goes into
        // the header.
        t.setting.MeasureConditionFlag = 0x8 | (1 << 15);
        t.Show();
        const tPatchValue v = Patch();
        DisplayDataMeasurementData(&t.data, &t.settings, &v, true);
        QCOMPARE(t.data.columnCount(), 3);
        QCOMPARE(t.Header(1), QStringLiteral("Value(C)"));
        QCOMPARE(t.Header(2), QStringLiteral("Value(Lamp A)"));
        QCOMPARE(t.Data("1/0")->text(2), QStringLiteral("1.100"));
    }

    void unmeasuredPatch()
    {
        Trees t;
        t.setting.MeasureConditionFlag = 0x2;
        t.Show();
        tPatchValue v = Patch();
        // The last argument says whether the patch has been measured. With false the blocks'
        // numbers are ignored, although they are filled in, while the ID and the patch colour
        // still appear.
        DisplayDataMeasurementData(&t.data, &t.settings, &v, false);
        QCOMPARE(t.Data("0")->text(1), QStringLiteral("1234"));
        QCOMPARE(t.Data("0/0")->text(1), QStringLiteral("255.00, 128.50, 0.00"));
        QCOMPARE(t.Data("1/2")->text(1), QStringLiteral("---"));
        QCOMPARE(t.Data("1")->text(1), QStringLiteral("---, ---, ---, ---"));
        QCOMPARE(t.Data("2/1/2")->text(1), QStringLiteral("---"));
        QCOMPARE(t.Data("2/0")->text(1), QStringLiteral("---, ---, ---"));
        QCOMPARE(t.Data("3/7")->text(1), QStringLiteral("---%"));

        // An average can exist without a measurement: single cells then add it after the dashes,
        // while the parent row keeps to the measured values.
        v.Averaged = true;
        DisplayDataMeasurementData(&t.data, &t.settings, &v, false);
        QCOMPARE(t.Data("1/0")->text(1), QString::fromUtf8("--- (\u2300 1.500)"));
        QCOMPARE(t.Data("1")->text(1), QStringLiteral("---, ---, ---, ---"));
    }

    void averagedMeasuredPatch()
    {
        Trees t;
        t.setting.MeasureConditionFlag = 0x3;
        t.Show();
        tPatchValue v = Patch();
        v.Averaged = true;
        DisplayDataMeasurementData(&t.data, &t.settings, &v, true);
        QCOMPARE(t.Data("1/1")->text(1), QString::fromUtf8("0.200 (\u2300 1.500)"));
        // Measured value and average both come from block 1: 0.4 + 1 and 1.5 + 1.
        QCOMPARE(t.Data("1/3")->text(2), QString::fromUtf8("1.400 (\u2300 2.500)"));
        QCOMPARE(t.Data("1")->text(2), QStringLiteral("1.100, 1.200, 1.300, 1.400"));
    }

    // A condition whose values could not be calculated shows none, not even
    // an average; the condition beside it shows its own.
    void uncalculatedCondition()
    {
        Trees t;
        t.setting.MeasureConditionFlag = 0x3;
        t.Show();
        tPatchValue v = Patch();
        v.Averaged = true;
        // Overrides both the measured flag and the average: column 1 shows bare dashes, where an
        // unmeasured patch would still show its average.
        v.Uncalculated[0] = true;
        DisplayDataMeasurementData(&t.data, &t.settings, &v, true);
        QCOMPARE(t.Data("1")->text(1), QStringLiteral("---, ---, ---, ---"));
        QCOMPARE(t.Data("1/1")->text(1), QStringLiteral("---"));
        QCOMPARE(t.Data("2/0")->text(1), QStringLiteral("---, ---, ---"));
        QCOMPARE(t.Data("3/7")->text(1), QStringLiteral("---%"));
        QCOMPARE(t.Data("1")->text(2), QStringLiteral("1.100, 1.200, 1.300, 1.400"));
        QCOMPARE(t.Data("1/3")->text(2), QString::fromUtf8("1.400 (\u2300 2.500)"));
    }

    void patchColour_data()
    {
        // From 1 up, a colour space number n shows n + 2 channels, at most 8: 3 gives 5 values, 6
        // gives 8, and 9 also stops at 8. Number 0 shows no text.
        QTest::addColumn<int>("colorSpace");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << 0 << "";
        QTest::newRow("RGB") << 1 << "100.00, 0.00, 0.00";
        QTest::newRow("CMYK") << 2 << "100.00, 0.00, 0.00, 0.00";
        QTest::newRow("5 inks") << 3 << "100.00, 0.00, 0.00, 0.00, 12.35";
        QTest::newRow("8 inks") << 6 << "100.00, 0.00, 0.00, 0.00, 12.35, 0.00, 0.00, 99.99";
        QTest::newRow("beyond 8 channels") << 9 << "100.00, 0.00, 0.00, 0.00, 12.35, 0.00, 0.00, 99.99";
    }

    void patchColour()
    {
        QFETCH(int, colorSpace);
        QFETCH(QString, text);
        Trees t;
        t.Show();
        // Fills the row first, so that the second display has to replace the old text, and for
        // colour space 0 has to blank it.
        tPatchValue earlier = Patch();
        DisplayDataMeasurementData(&t.data, &t.settings, &earlier, true);
        QVERIFY(!t.Data("0/0")->text(1).isEmpty());

        // Only channels 0, 4 and 7 are set; the 0.00 entries expected between them rely on a new
        // patch starting with zeros. The float nearest 12.345 lies slightly above it and so reads
        // 12.35.
        tPatchValue v;
        v.ColorSpace = colorSpace;
        v.ColorValue[0] = 100.0f;
        v.ColorValue[4] = 12.345f;
        v.ColorValue[7] = 99.99f;
        DisplayDataMeasurementData(&t.data, &t.settings, &v, true);
        QCOMPARE(t.Data("0/0")->text(1), text);
    }

    void widthHoldsTheWidestValues_data()
    {
        QTest::addColumn<int>("colorSpace");
        QTest::addColumn<int>("conditions");
        QTest::addColumn<QString>("patchColour");
        QTest::newRow("a four-colour solid, one condition") << 2 << 0x1 << "100.00, 100.00, 100.00, 100.00";
        QTest::newRow("an RGB white, three conditions") << 1 << 0x7 << "255.00, 255.00, 255.00";
    }

    void widthHoldsTheWidestValues()
    {
        // At the width the tree asks for, every row the settings show holds
        // a patch's most extreme values whole, without scrolling sideways.
        QFETCH(int, colorSpace);
        QFETCH(int, conditions);
        QFETCH(QString, patchColour);
        Trees t;
        // Turns on all sections and kinds, since the width check passes over hidden rows.
        t.setting.DensityEnable = t.setting.ColorValueEnable = t.setting.SpectralEnable = 1;
        t.setting.LabEnable = t.setting.LChEnable = t.setting.XYZEnable = t.setting.PatchColorEnable = 1;
        t.setting.MeasureConditionFlag = conditions;
        t.Show();
        // Asked before any patch is displayed, so the answer cannot be taken from the texts it is
        // tested against below.
        const int width = MeasurementDataWidth(&t.data, &t.settings, colorSpace);

        tPatchValue v;
        v.ID = 4321;
        v.ColorSpace = colorSpace;
        // Makes the single cells longer, as they then carry the average in brackets too.
        v.Averaged = true;
        std::fill(std::begin(v.ColorValue), std::end(v.ColorValue), colorSpace == 1 ? 255.0f : 100.0f);
        for (tMeasurementValue* blocks : { v.MeasureValue, v.AverageValue }) {
            for (int k = 0; k < 3; ++k) {
                tMeasurementValue& b = blocks[k];
                std::fill(std::begin(b.Density), std::end(b.Density), 2.345f);
                b.Lab[0] = 100.0f;
                // The sign and three digits before the point give the longest text here, -127.50.
                b.Lab[1] = b.Lab[2] = -127.5f;
                b.LCh[0] = 100.0f;
                b.LCh[1] = 180.31f;
                b.LCh[2] = 359.99f;
                b.XYZ[0] = 96.42f;
                b.XYZ[1] = 100.0f;
                b.XYZ[2] = 108.88f;
                std::fill(std::begin(b.Spectrum), std::end(b.Spectrum), 1.0f);
            }
        }
        DisplayDataMeasurementData(&t.data, &t.settings, &v, true);
        QCOMPARE(t.Data("0/0")->text(1), patchColour);
        // Takes exactly the width asked for; a vertical scroll bar, if 300 pixels of height call
        // for one, comes out of the same width.
        t.data.resize(width, 300);
        t.data.show();
        // Section positions and the viewport's size are measured next, so the window must be on
        // screen and laid out.
        QVERIFY(QTest::qWaitForWindowExposed(&t.data));
        QList<int> columns;
        for (int c = 0; c < t.data.columnCount(); ++c)
            columns << c;
        QStringList cut;
        CutTextCheck::CheckColumnsInView(&t.data, columns, cut);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(", "))));
    }

    void noConditionTicked()
    {
        Trees t;
        t.setting.MeasureConditionFlag = 0;
        t.Show();
        const tPatchValue v = Patch();
        DisplayDataMeasurementData(&t.data, &t.settings, &v, true);
        // Just the label column is left, yet the items still hold their column 1 texts: a tree
        // item can store data beyond the columns its tree shows.
        QCOMPARE(t.data.columnCount(), 1);
        QCOMPARE(t.Data("0")->text(1), QStringLiteral("1234"));
        QCOMPARE(t.Data("0/0")->text(1), QStringLiteral("255.00, 128.50, 0.00"));
    }

    void columnsAreRebuiltPerDisplay()
    {
        Trees t;
        t.setting.MeasureConditionFlag = 0x7;
        t.Show();
        const tPatchValue v = Patch();
        DisplayDataMeasurementData(&t.data, &t.settings, &v, true);
        QCOMPARE(t.data.columnCount(), 4);
        QCOMPARE(t.Header(3), QStringLiteral("Value(M2)"));

        // Ticks are changed in the settings tree directly, without showing the record again, so
        // the next display has to read the check states afresh. M0 and M2 go, which leaves M1.
        ItemAt(&t.settings, "4/0")->setCheckState(1, Qt::Unchecked);
        ItemAt(&t.settings, "4/2")->setCheckState(1, Qt::Unchecked);
        ItemAt(&t.settings, "4/9")->setCheckState(1, Qt::PartiallyChecked); // not a value column
        DisplayDataMeasurementData(&t.data, &t.settings, &v, true);
        QCOMPARE(t.data.columnCount(), 2);
        QCOMPARE(t.Header(1), QStringLiteral("Value(M1)"));
        // M1 is now the first ticked condition and so reads block 0; as the second of three it
        // read block 1.
        QCOMPARE(t.Data("1/0")->text(1), QStringLiteral("0.100"));
    }

    void visibility_data()
    {
        // Settings and data rows share the same paths. The ID row shows whatever is ticked. A
        // colour kind needs both its own tick and that of row 2, and row 2 itself hides unless at
        // least one kind shows.
        QTest::addColumn<QString>("ticked"); // settings rows ticked, by path
        QTest::addColumn<QString>("shown");  // data rows shown, by path
        QTest::addColumn<QString>("colorSpaceText");
        QTest::newRow("everything") << "0/0 1 2 2/0 2/1 2/2 3"
                                    << "0 0/0 1 2 2/0 2/1 2/2 3"
                                    << "L*a*b*, L*C*h, XYZ";
        QTest::newRow("nothing") << ""
                                 << "0"
                                 << "";
        QTest::newRow("colour space without kinds") << "2"
                                                    << "0"
                                                    << "";
        QTest::newRow("kinds without colour space") << "2/0 2/1 2/2"
                                                    << "0"
                                                    << "";
        QTest::newRow("L*a*b* and XYZ") << "2 2/0 2/2"
                                        << "0 2 2/0 2/2"
                                        << "L*a*b*, XYZ";
        QTest::newRow("L*C*h only, density, spectral") << "1 2 2/1 3"
                                                       << "0 1 2 2/1 3"
                                                       << "L*C*h";
        QTest::newRow("patch colour only") << "0/0"
                                           << "0 0/0"
                                           << "";
    }

    void visibility()
    {
        QFETCH(QString, ticked);
        QFETCH(QString, shown);
        QFETCH(QString, colorSpaceText);
        Trees t;
        t.Show();
        const tPatchValue v = Patch();
        DisplayDataMeasurementData(&t.data, &t.settings, &v, true);

        const QStringList tickedPaths = ticked.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Sets the unticked rows as well, so no tick from the default record remains.
        for (const char* path : { "0/0", "1", "2", "2/0", "2/1", "2/2", "3" })
            ItemAt(&t.settings, path)
                ->setCheckState(1, tickedPaths.contains(QLatin1String(path)) ? Qt::Checked : Qt::Unchecked);
        // Updates the rows of the patch already displayed; no patch is passed again.
        ChangeComponentsMeasurementData(&t.data, &t.settings);

        const QStringList shownPaths = shown.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Passes when exactly one of the two holds: hidden, or listed as shown. The hidden flag is
        // the row's own, so kinds under a hidden row 2 must be hidden themselves.
        for (const char* path : { "0", "0/0", "1", "2", "2/0", "2/1", "2/2", "3" })
            QVERIFY2(t.Data(path)->isHidden() != shownPaths.contains(QLatin1String(path)), path);
        QCOMPARE(t.Data("2")->text(1), colorSpaceText);
    }

    void clear()
    {
        Trees t;
        t.Show();
        const tPatchValue v = Patch();
        DisplayDataMeasurementData(&t.data, &t.settings, &v, true);
        // The default record ticks three conditions, which with the label column makes four.
        QCOMPARE(t.data.columnCount(), 4);
        ClearComponentsMeasurementData(&t.data);
        QCOMPARE(t.data.columnCount(), 1);
        // Clearing hides the rows but keeps the items, so a later display needs no rebuilding.
        for (const char* path : { "0", "1", "2", "2/0", "2/1", "2/2", "3" })
            QVERIFY2(t.Data(path)->isHidden(), path);

        // A new display brings the rows back.
        DisplayDataMeasurementData(&t.data, &t.settings, &v, true);
        for (const char* path : { "0", "1", "2", "2/0", "3" })
            QVERIFY2(!t.Data(path)->isHidden(), path);
        QVERIFY(t.Data("2/1")->isHidden()); // L*C*h is off in the default record
    }

    void nullArgumentsAreIgnored()
    {
        Trees t;
        DisplayDataMeasurementData(&t.data, &t.settings, nullptr, true);
        QCOMPARE(t.data.columnCount(), 1);
        QVERIFY(t.Data("0")->isHidden());
        // The calls with a null tree have no result to compare; the test passes if they return.
        DisplayDataMeasurementData(nullptr, &t.settings, nullptr, true);
        ChangeComponentsMeasurementData(nullptr, &t.settings);
        ClearComponentsMeasurementData(nullptr);
        SetComponentsMeasurementData(nullptr, &t.settings);
    }
};

// Supplies main with the application object that widgets need. The moc output is included after it
// because the Q_OBJECT class is defined in a source file; without it the class's meta-object would
// be undefined.
QTEST_MAIN(TestMeasurementDataTree)
#include "tst_measurementdatatree.moc"
