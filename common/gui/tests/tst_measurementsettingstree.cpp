/*
 * Checks how a measurement settings record travels into a tree widget and back out. Displaying
 * writes the record into row texts and check boxes, selecting a value row puts a combo box into
 * column 1, and leaving that row stores the choice in the record and removes the box.
 * SettingsWindow stands in for a real window: it holds the tree, the record and the illuminant
 * list, and passes the tree's signal on. Tests fill the record first, call Show, and then select
 * rows or toggle boxes. Value rows go by a kind number, which small helpers turn into a field and
 * a path.
 */
#include "TreeTestSupport.h"

#include <QComboBox>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// Field of tMeasureConditionSetting behind a check-box row.
int& CheckField(tMeasureConditionSetting& s, const QString& name)
{
    if (name == QLatin1String("PatchColorEnable"))
        return s.PatchColorEnable;
    if (name == QLatin1String("DensityEnable"))
        return s.DensityEnable;
    if (name == QLatin1String("ColorValueEnable"))
        return s.ColorValueEnable;
    if (name == QLatin1String("LabEnable"))
        return s.LabEnable;
    if (name == QLatin1String("LChEnable"))
        return s.LChEnable;
    if (name == QLatin1String("XYZEnable"))
        return s.XYZEnable;
    // Names not listed above end up here, so a new check-box row needs its own branch or its test
    // would silently work on SpectralEnable.
    return s.SpectralEnable;
}

// Returns a reference, so a test can plant a value before Show and read the same field afterwards.
// Kinds 1 to 3 have their own case; 4, like any other number, yields Illuminant.
int& ValueField(tMeasureConditionSetting& s, int kind)
{
    switch (kind) {
    case MeasurementSettingKindWhiteRef:
        return s.DensityWhiteBase;
    case MeasurementSettingKindStatus:
        return s.DensityStatus;
    case MeasurementSettingKindObserver:
        return s.Observer;
    default:
        return s.Illuminant;
    }
}

// A path gives row numbers from the top level down, counted from 0: "2/3" is the fourth child of
// the third top-level row. The cases must stay in step with ValueField and with the rows listed in
// layout_data.
QString PathOfKind(int kind)
{
    switch (kind) {
    case MeasurementSettingKindWhiteRef:
        return QStringLiteral("1/0");
    case MeasurementSettingKindStatus:
        return QStringLiteral("1/1");
    case MeasurementSettingKindObserver:
        return QStringLiteral("2/3");
    default:
        return QStringLiteral("2/4");
    }
}

// A window around a settings tree: it owns the record and forwards the
// tree's current-item change as the windows do.
struct SettingsWindow
{
    QTreeWidget tree;
    // A copy of the defaults, so a test can change its record without touching the shared default
    // record.
    tMeasureConditionSetting setting = *GetDefaultMeasureConditionSetting();
    tIlluminantDataList illuminants;
    // Result of the latest current-item change. It goes back to null when the newly selected row
    // opens no combo box, while comboCount only grows when one was opened.
    QWidget* lastCombo = nullptr;
    int comboCount = 0;

    explicit SettingsWindow(const QStringList& userIlluminants = {}) : illuminants(IlluminantList(userIlluminants))
    {
        BuildSettingsTree(tree);
        // The lambda holds this pointer, so the object has to stay where it was built. The handler
        // gets the record itself, which is how the choice of a closing combo box ends up in
        // setting.
        QObject::connect(
            &tree, &QTreeWidget::currentItemChanged, [this](QTreeWidgetItem* current, QTreeWidgetItem* previous) {
                lastCombo = treeMeasurementSettingCurrentItemChanged(&tree, current, previous, setting, illuminants);
                if (lastCombo)
                    ++comboCount;
            });
    }

    // Can be called again after the record or the list has changed; the rows then follow the new
    // values, apart from a row whose combo box is open.
    void Show(bool lock = false) { DisplayDataMeasurementSettings(&tree, setting, illuminants, lock); }

    // Selecting the row makes the connected handler create the box, which is then fetched from
    // column 1. The result is null if the row has none. Opening the row that is already current
    // emits no signal and returns the box already there.
    QComboBox* Open(const QString& path)
    {
        tree.setCurrentItem(ItemAt(&tree, path));
        return qobject_cast<QComboBox*>(tree.itemWidget(ItemAt(&tree, path), 1));
    }

    // Searches the whole widget tree, so a box that has been taken off its row but still waits for
    // its deferred deletion is counted too. Tests flush those deletions before they expect 0.
    int OpenComboBoxes() const { return tree.findChildren<QComboBox*>().size(); }
};

QStringList ComboTexts(const QComboBox* combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

// The numbers stored behind the entries, which for illuminants differ from the positions once the
// list passes UVCUT.
QList<int> ComboData(const QComboBox* combo)
{
    QList<int> data;
    for (int i = 0; i < combo->count(); ++i)
        data << combo->itemData(i).toInt();
    return data;
}

} // namespace

class TestMeasurementSettingsTree : public QObject
{
    Q_OBJECT

private slots:
    // A kind of -1 means that the row carries no kind in its user data. Patch Color does carry
    // one, 0, although it opens no combo box.
    void layout_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("kind");
        QTest::newRow("ID") << "0"
                            << "ID" << -1;
        QTest::newRow("Patch Color") << "0/0"
                                     << "Patch Color" << 0;
        QTest::newRow("Density") << "1"
                                 << "Density" << -1;
        QTest::newRow("Den. White Ref.") << "1/0"
                                         << "Den. White Ref." << 1;
        QTest::newRow("Density Status") << "1/1"
                                        << "Density Status" << 2;
        QTest::newRow("Color space") << "2"
                                     << "Color space" << -1;
        QTest::newRow("L*a*b*") << "2/0"
                                << "L*a*b*" << -1;
        QTest::newRow("L*C*h") << "2/1"
                               << "L*C*h" << -1;
        QTest::newRow("XYZ") << "2/2"
                             << "XYZ" << -1;
        QTest::newRow("Observer") << "2/3"
                                  << "Observer" << 3;
        QTest::newRow("Illuminant") << "2/4"
                                    << "Illuminant" << 4;
        QTest::newRow("Spectral data") << "3"
                                       << "Spectral data" << -1;
        QTest::newRow("Measurement Condition") << "4"
                                               << "Measurement Condition" << -1;
        QTest::newRow("M0") << "4/0"
                            << "M0" << -1;
        QTest::newRow("M2") << "4/2"
                            << "M2" << -1;
        QTest::newRow("D65") << "4/4"
                             << "D65" << -1;
        QTest::newRow("F12") << "4/14"
                             << "F12" << -1;
    }

    void layout()
    {
        QFETCH(QString, path);
        QFETCH(QString, label);
        QFETCH(int, kind);
        QTreeWidget tree;
        BuildSettingsTree(tree);
        QCOMPARE(tree.topLevelItemCount(), 5);
        // The 15 built-in conditions take child rows 0 to 14, so user illuminants start at child
        // 15.
        QCOMPARE(ConditionRow(tree)->childCount(), 15);
        QTreeWidgetItem* item = ItemAt(&tree, path);
        QVERIFY(item);
        QCOMPARE(item->text(0), label);
        const QVariant data = item->data(0, Qt::UserRole);
        // An invalid variant would also convert to 0, which is the kind of Patch Color, so
        // validity is tested first and missing data is mapped to -1.
        QCOMPARE(data.isValid() ? data.toInt() : -1, kind);
        QVERIFY(item->isExpanded() || item->childCount() == 0);
    }

    void displayShowsTheRecord()
    {
        SettingsWindow w({ QStringLiteral("Lamp A") });
        // Bit n of the mask belongs to child n of the condition row: 0x7 ticks M0, M1 and M2, and
        // bit 15 ticks the first user illuminant, Lamp A.
        w.setting.MeasureConditionFlag = 0x7 | (1 << 15);
        w.Show();
        QTreeWidget* t = &w.tree;
        QCOMPARE(ItemAt(t, "0/0")->checkState(1), Qt::Checked);
        QCOMPARE(ItemAt(t, "1")->checkState(1), Qt::Checked);
        QCOMPARE(ItemAt(t, "1/0")->text(1), QStringLiteral("Absolute"));
        QCOMPARE(ItemAt(t, "1/1")->text(1), QStringLiteral("E"));
        QCOMPARE(ItemAt(t, "2")->checkState(1), Qt::Checked);
        QCOMPARE(ItemAt(t, "2/0")->checkState(1), Qt::Checked);
        QCOMPARE(ItemAt(t, "2/1")->checkState(1), Qt::Unchecked);
        QCOMPARE(ItemAt(t, "2/2")->checkState(1), Qt::Unchecked);
        QCOMPARE(ItemAt(t, "2/3")->text(1), QStringLiteral("2 degree"));
        QCOMPARE(ItemAt(t, "2/4")->text(1), QStringLiteral("D50"));
        QCOMPARE(ItemAt(t, "3")->checkState(1), Qt::Checked);
        for (int j = 0; j < 15; ++j)
            QCOMPARE(ConditionRow(*t)->child(j)->checkState(1), j < 3 ? Qt::Checked : Qt::Unchecked);
        QCOMPARE(ConditionRow(*t)->childCount(), 16);
        QCOMPARE(ConditionRow(*t)->child(15)->text(0), QStringLiteral("Lamp A"));
        QCOMPARE(ConditionRow(*t)->child(15)->checkState(1), Qt::Checked);
        QCOMPARE(ConditionRow(*t)->text(1), QStringLiteral("M0, M1, M2, Lamp A"));
        // Rows without a check box get none.
        QVERIFY(!ItemAt(t, "0")->data(1, Qt::CheckStateRole).isValid());
        // checkState() would report Unchecked for a row without a box as well, so the raw role has
        // to be looked at.
        QVERIFY(!ItemAt(t, "1/0")->data(1, Qt::CheckStateRole).isValid());
    }

    void checkBoxesWriteBack_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("field");
        QTest::newRow("Patch Color") << "0/0"
                                     << "PatchColorEnable";
        QTest::newRow("Density") << "1"
                                 << "DensityEnable";
        QTest::newRow("Color space") << "2"
                                     << "ColorValueEnable";
        QTest::newRow("L*a*b*") << "2/0"
                                << "LabEnable";
        QTest::newRow("L*C*h") << "2/1"
                               << "LChEnable";
        QTest::newRow("XYZ") << "2/2"
                             << "XYZEnable";
        QTest::newRow("Spectral data") << "3"
                                       << "SpectralEnable";
    }

    void checkBoxesWriteBack()
    {
        QFETCH(QString, path);
        QFETCH(QString, field);
        // Both directions are tried, since a write-back that only sets or only clears a field
        // would pass with a single start value.
        for (const int start : { 0, 1 }) {
            SettingsWindow w;
            CheckField(w.setting, field) = start;
            w.Show();
            QCOMPARE(ItemAt(&w.tree, path)->checkState(1), start ? Qt::Checked : Qt::Unchecked);
            ItemAt(&w.tree, path)->setCheckState(1, start ? Qt::Unchecked : Qt::Checked);

            // The tree is read into a copy, so w.setting still holds the values from before the
            // toggle and can serve as the base for the expected record.
            tMeasureConditionSetting out = w.setting;
            GetDataMeasurementSettings(out, &w.tree);
            tMeasureConditionSetting expected = w.setting;
            CheckField(expected, field) = 1 - start;
            // Comparing the raw bytes of the whole record also catches a write to a field that
            // does not belong to the toggled row.
            QCOMPARE(QByteArray(reinterpret_cast<const char*>(&out), sizeof out),
                     QByteArray(reinterpret_cast<const char*>(&expected), sizeof expected));
        }
    }

    void conditionMaskWriteBack()
    {
        SettingsWindow w({ QStringLiteral("Lamp A"), QStringLiteral("Lamp B") });
        // With two lamps there are 17 child rows, for bits 0 to 16. Bit 16 is Lamp B, and bit 25
        // has no row at all.
        w.setting.MeasureConditionFlag = 0x7 | (1 << 16) | (1 << 25);
        w.Show();
        QCOMPARE(ConditionRow(w.tree)->child(16)->checkState(1), Qt::Checked);
        ConditionRow(w.tree)->child(1)->setCheckState(1, Qt::Unchecked);  // M1 off
        ConditionRow(w.tree)->child(4)->setCheckState(1, Qt::Checked);    // D65 on
        ConditionRow(w.tree)->child(15)->setCheckState(1, Qt::Checked);   // Lamp A on
        ConditionRow(w.tree)->child(16)->setCheckState(1, Qt::Unchecked); // Lamp B off
        // Toggling a box is not expected to rewrite the summary in column 1 by itself; this call
        // rebuilds it from the check states, in row order.
        UpdateDataMeasurementSettings(&w.tree);
        QCOMPARE(ConditionRow(w.tree)->text(1), QStringLiteral("M0, M2, D65, Lamp A"));

        tMeasureConditionSetting out = w.setting;
        GetDataMeasurementSettings(out, &w.tree);
        // Bits beyond the last child keep their value.
        QCOMPARE(out.MeasureConditionFlag, 0x1 | 0x4 | 0x10 | (1 << 15) | (1 << 25));
    }

    // Pins down a difference between two readers of the same box: the summary text lists a
    // condition only when it is fully checked, while the read-back sets the bit for a partial
    // state too. Child 3 thus gives an empty text but the mask 0x8.
    void partialCheckStateCountsOnlyWhenReadBack()
    {
        SettingsWindow w;
        w.setting.MeasureConditionFlag = 0;
        w.Show();
        ConditionRow(w.tree)->child(3)->setCheckState(1, Qt::PartiallyChecked);
        UpdateDataMeasurementSettings(&w.tree);
        QCOMPARE(ConditionRow(w.tree)->text(1), QString());
        tMeasureConditionSetting out = w.setting;
        GetDataMeasurementSettings(out, &w.tree);
        QCOMPARE(out.MeasureConditionFlag, 0x8);
    }

    // Position is the entry in the list, value what the record stores. They part after UVCUT: Auto
    // sits at position 15 with value 20, and the user entries follow at 16 and 17 with values 15
    // and 16.
    void comboWritesBackWhenClosed_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::newRow("white base Paper") << 1 << 1 << "Paper" << 1;
        QTest::newRow("status DIN") << 2 << 4 << "DIN" << 4;
        QTest::newRow("status T") << 2 << 0 << "T" << 0;
        QTest::newRow("observer 10") << 3 << 1 << "10 degree" << 1;
        QTest::newRow("illuminant A") << 4 << 0 << "A" << 0;
        QTest::newRow("illuminant UVCUT") << 4 << 14 << "UVCUT" << 14;
        QTest::newRow("illuminant Auto") << 4 << 15 << "Auto" << 20;
        QTest::newRow("illuminant first user") << 4 << 16 << "Lamp A" << 15;
        QTest::newRow("illuminant second user") << 4 << 17 << "Lamp B" << 16;
    }

    // Follows a choice through both ways out of the combo box: a read-back while it is still open,
    // and the move to another row, which closes it. The first read goes into a copy, so the second
    // step has to fill w.setting by itself.
    void comboWritesBackWhenClosed()
    {
        QFETCH(int, kind);
        QFETCH(int, position);
        QFETCH(QString, text);
        QFETCH(int, value);

        SettingsWindow w({ QStringLiteral("Lamp A"), QStringLiteral("Lamp B") });
        w.Show();
        const QString path = PathOfKind(kind);
        QComboBox* combo = w.Open(path);
        QVERIFY(combo);
        QCOMPARE(static_cast<QWidget*>(combo), w.lastCombo);
        combo->setCurrentIndex(position);

        // Reading the tree back takes the open combo box's choice.
        tMeasureConditionSetting read = w.setting;
        GetDataMeasurementSettings(read, &w.tree);
        QCOMPARE(ValueField(read, kind), value);

        // Moving to another row writes the choice into the row and the record
        // and removes the combo box.
        tMeasureConditionSetting before = w.setting;
        w.tree.setCurrentItem(ItemAt(&w.tree, "3"));
        QCOMPARE(ItemAt(&w.tree, path)->text(1), text);
        QCOMPARE(ValueField(w.setting, kind), value);
        QVERIFY(!w.tree.itemWidget(ItemAt(&w.tree, path), 1));
        QVERIFY(!w.lastCombo);
        // The removed box is deleted through a posted event, and no event loop runs inside the
        // test function. Without this flush the count below would still include it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(w.OpenComboBoxes(), 0);

        tMeasureConditionSetting others = w.setting;
        // Putting the old value back into the one field that was meant to change must make the
        // record identical to the earlier one, byte for byte.
        ValueField(others, kind) = ValueField(before, kind);
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(&others), sizeof others),
                 QByteArray(reinterpret_cast<const char*>(&before), sizeof before));
    }

    // Stored values 15 to 19 are slots for user illuminants. With Lamp A alone only slot 15 is
    // filled, so 15 opens at position 16, while 17 names an empty slot and opens on D50 at
    // position 2.
    void comboOpensOnTheRowsValue_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("expectedPosition");
        QTest::addColumn<QStringList>("items");
        const QStringList illuminants = { "A",  "C",  "D50", "D65", "ID50", "ID65",  "F2",   "F6",    "F7",
                                          "F8", "F9", "F10", "F11", "F12",  "UVCUT", "Auto", "Lamp A" };
        QTest::newRow("white base") << 1 << 1 << 1 << QStringList{ "Absolute", "Paper" };
        QTest::newRow("status") << 2 << 3 << 3 << QStringList{ "T", "E", "A", "I", "DIN" };
        QTest::newRow("observer") << 3 << 1 << 1 << QStringList{ "2 degree", "10 degree" };
        QTest::newRow("illuminant D65") << 4 << 3 << 3 << illuminants;
        QTest::newRow("illuminant Auto after UVCUT") << 4 << 20 << 15 << illuminants;
        QTest::newRow("registered user illuminant") << 4 << 15 << 16 << illuminants;
        QTest::newRow("deleted user illuminant opens on D50") << 4 << 17 << 2 << illuminants;
    }

    void comboOpensOnTheRowsValue()
    {
        QFETCH(int, kind);
        QFETCH(int, stored);
        QFETCH(int, expectedPosition);
        QFETCH(QStringList, items);
        SettingsWindow w({ QStringLiteral("Lamp A") });
        ValueField(w.setting, kind) = stored;
        w.Show();
        QComboBox* combo = w.Open(PathOfKind(kind));
        QVERIFY(combo);
        QCOMPARE(ComboTexts(combo), items);
        QCOMPARE(combo->currentIndex(), expectedPosition);
        if (kind == MeasurementSettingKindIlluminant) {
            // Auto keeps its value 20 although it comes before the user entries, so code that
            // needs a value must read the entry's data and not its position.
            QCOMPARE(ComboData(combo), (QList<int>{ 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 20, 15 }));
        }
    }

    // The box is opened on the entry whose text equals the row's text, case included. The record
    // still says E here, yet the altered text "e" matches nothing and the index is -1.
    void rowTextWithoutMatchOpensWithoutChoice()
    {
        SettingsWindow w;
        w.Show();
        ItemAt(&w.tree, "1/1")->setText(1, QStringLiteral("e")); // case differs
        QComboBox* combo = w.Open(QStringLiteral("1/1"));
        QVERIFY(combo);
        QCOMPARE(combo->currentIndex(), -1);
    }

    // Three ranges beyond the built-in values matter: a filled user slot shows the lamp's name, an
    // empty slot up to 19 shows D50, and 21, past Auto at 20, gives an empty text.
    void illuminantRowText_data()
    {
        QTest::addColumn<int>("illuminant");
        QTest::addColumn<QString>("text");
        QTest::newRow("D65") << 3 << "D65";
        QTest::newRow("UVCUT") << 14 << "UVCUT";
        QTest::newRow("Auto") << 20 << "Auto";
        QTest::newRow("first user") << 15 << "Lamp A";
        QTest::newRow("second user") << 16 << "Lamp B";
        QTest::newRow("deleted user shows D50") << 17 << "D50";
        QTest::newRow("last slot deleted") << 19 << "D50";
        QTest::newRow("beyond the table") << 21 << "";
    }

    void illuminantRowText()
    {
        QFETCH(int, illuminant);
        QFETCH(QString, text);
        SettingsWindow w({ QStringLiteral("Lamp A"), QStringLiteral("Lamp B") });
        w.setting.Illuminant = illuminant;
        w.Show();
        QCOMPARE(ItemAt(&w.tree, "2/4")->text(1), text);
    }

    // Takes a refresh through both states of the illuminant row, first with its combo box open and
    // then with plain text, after the chosen lamp has gone from the list.
    void userIlluminantsAddedAndDeleted()
    {
        SettingsWindow w({ QStringLiteral("Lamp A"), QStringLiteral("Lamp B"), QStringLiteral("Lamp C") });
        w.setting.Illuminant = 17; // Lamp C
        // Sets M1, Lamp A in slot 15 and Lamp C in slot 17. After the deletion only the first two
        // may remain in the summary.
        w.setting.MeasureConditionFlag = 0x2 | (1 << 15) | (1 << 17);
        w.Show();
        QCOMPARE(ConditionRow(w.tree)->childCount(), 18);
        QComboBox* combo = w.Open(QStringLiteral("2/4"));
        QVERIFY(combo);
        QCOMPARE(combo->count(), 19);
        QCOMPARE(combo->currentText(), QStringLiteral("Lamp C"));

        // Lamps B and C deleted: the model shifts the list and the window
        // clears the empty slots' mask bits before refreshing the tree.
        w.illuminants = IlluminantList({ QStringLiteral("Lamp A") });
        // Clears bits 16 to 19, the slots left empty once Lamp A is the sole entry. Bit 15 stays,
        // so Lamp A must still be ticked after the refresh.
        w.setting.MeasureConditionFlag &= ~((1 << 16) | (1 << 17) | (1 << 18) | (1 << 19));
        QSignalSpy changed(combo, QOverload<int>::of(&QComboBox::currentIndexChanged));
        ChangeDataMeasurementSettings(&w.tree, w.setting, w.illuminants, false);
        QCOMPARE(ConditionRow(w.tree)->childCount(), 16);
        QCOMPARE(ConditionRow(w.tree)->child(15)->text(0), QStringLiteral("Lamp A"));
        QCOMPARE(ConditionRow(w.tree)->child(15)->checkState(1), Qt::Checked);
        QCOMPARE(ConditionRow(w.tree)->text(1), QStringLiteral("M1, Lamp A"));
        // The open combo box is refreshed in place and falls back to D50.
        QCOMPARE(w.tree.itemWidget(ItemAt(&w.tree, "2/4"), 1), static_cast<QWidget*>(combo));
        // 15 built-in entries, Auto and one lamp make 17; with three lamps it was 19.
        QCOMPARE(combo->count(), 17);
        QCOMPARE(combo->itemText(16), QStringLiteral("Lamp A"));
        QCOMPARE(combo->currentIndex(), 2);
        QVERIFY(!changed.isEmpty());

        // Without an open combo box the row shows D50 for the lost illuminant.
        w.tree.setCurrentItem(ItemAt(&w.tree, "3"));
        // Leaving the row has just written the box's choice, D50, into the record. The stale slot
        // is put back so that the refresh has a lost illuminant to deal with.
        w.setting.Illuminant = 17;
        ChangeDataMeasurementSettings(&w.tree, w.setting, w.illuminants, false);
        QCOMPARE(ItemAt(&w.tree, "2/4")->text(1), QStringLiteral("D50"));
    }

    // The selected row itself vanishes in the refresh, so the current item has to change while
    // child rows are being removed. The handler must cope with that and still open boxes
    // afterwards.
    void deletingTheCurrentConditionRow()
    {
        SettingsWindow w({ QStringLiteral("Lamp A"), QStringLiteral("Lamp B") });
        w.Show();
        w.tree.setCurrentItem(ConditionRow(w.tree)->child(16));
        w.illuminants = IlluminantList({});
        ChangeDataMeasurementSettings(&w.tree, w.setting, w.illuminants, false);
        QCOMPARE(ConditionRow(w.tree)->childCount(), 15);
        // The tree goes on working: a value row still opens its combo box.
        QVERIFY(w.Open(QStringLiteral("2/4")));
        // lastCombo is a plain QWidget pointer, so the count is read as a Qt property. With no
        // lamps left, 15 built-in entries and Auto make 16.
        QCOMPARE(w.lastCombo->property("count").toInt(), 16);
    }

    // The main window stores every choice of the illuminant combo box at once
    // in the very record it hands to ChangeDataMeasurementSettings.
    void refreshWithTheWindowsOwnRecord_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<QStringList>("remaining");
        QTest::addColumn<int>("expectedIlluminant");
        QTest::addColumn<QString>("expectedText");
        QTest::newRow("deleted illuminant falls back to D50") << 17 << QStringList{ "Lamp A" } << 2 << "D50";
        QTest::newRow("kept illuminant stays") << 15 << QStringList{ "Lamp A" } << 15 << "Lamp A";
        QTest::newRow("built-in illuminant stays") << 14 << QStringList{} << 14 << "UVCUT";
        // Lamp B is deleted and Lamp C moves from slot 17 to 16. The stored 16 stays as it is but
        // now names Lamp C.
        QTest::newRow("shifted illuminant follows its slot") << 16 << QStringList{ "Lamp A", "Lamp C" } << 16
                                                             << "Lamp C";
    }

    // The refresh runs while a listener writes into the record being displayed. Signals from
    // half-filled lists would change the record in the middle of the call, so the stored values
    // are logged as well as the final one.
    void refreshWithTheWindowsOwnRecord()
    {
        QFETCH(int, stored);
        QFETCH(QStringList, remaining);
        QFETCH(int, expectedIlluminant);
        QFETCH(QString, expectedText);
        SettingsWindow w({ QStringLiteral("Lamp A"), QStringLiteral("Lamp B"), QStringLiteral("Lamp C") });
        w.setting.Illuminant = stored;
        w.Show();
        QComboBox* combo = w.Open(QStringLiteral("2/4"));
        QVERIFY(combo);
        QList<int> stores;
        QObject::connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), [&](int index) {
            // An index of -1, as an emptied combo box reports, would come back from this lookup as
            // -1 and overwrite the illuminant.
            w.setting.Illuminant = GetComboBoxUserData(*combo, static_cast<unsigned>(index));
            stores << w.setting.Illuminant;
        });

        w.illuminants = IlluminantList(remaining);
        ChangeDataMeasurementSettings(&w.tree, w.setting, w.illuminants, false);
        QCOMPARE(combo->currentText(), expectedText);
        QCOMPARE(w.setting.Illuminant, expectedIlluminant);
        // Exactly one store is allowed, and it must be the final value. For the deleted lamp that
        // is a single 2; for the kept one a single 15, so even an unchanged choice is announced
        // once.
        QCOMPARE(stores, QList<int>{ expectedIlluminant });
    }

    // Locking covers the condition rows, user illuminants included, and leaves the parent row and
    // the other settings enabled. The second Show proves that the lock can be lifted again on the
    // same rows.
    void lockConditions()
    {
        SettingsWindow w({ QStringLiteral("Lamp A"), QStringLiteral("Lamp B") });
        w.Show(true);
        QTreeWidgetItem* conditions = ConditionRow(w.tree);
        QCOMPARE(conditions->childCount(), 17);
        for (int i = 0; i < conditions->childCount(); ++i)
            QVERIFY2(conditions->child(i)->isDisabled(), qPrintable(conditions->child(i)->text(0)));
        for (const char* path : { "0", "0/0", "1", "1/0", "1/1", "2", "2/0", "2/3", "2/4", "3", "4" })
            QVERIFY2(!ItemAt(&w.tree, path)->isDisabled(), path);

        w.Show(false);
        for (int i = 0; i < conditions->childCount(); ++i)
            QVERIFY(!conditions->child(i)->isDisabled());
    }

    // Row texts are not parsed on read-back. The tree shows the defaults while the target record
    // holds other values, and with no combo box open these four fields must come through
    // unchanged. Slot 18 is Lamp D.
    void readBackWithoutComboKeepsValues()
    {
        SettingsWindow w(
            { QStringLiteral("Lamp A"), QStringLiteral("Lamp B"), QStringLiteral("Lamp C"), QStringLiteral("Lamp D") });
        w.Show();
        tMeasureConditionSetting out = w.setting;
        out.DensityWhiteBase = 1;
        out.DensityStatus = 3;
        out.Observer = 1;
        out.Illuminant = 18;
        GetDataMeasurementSettings(out, &w.tree);
        QCOMPARE(out.DensityWhiteBase, 1);
        QCOMPARE(out.DensityStatus, 3);
        QCOMPARE(out.Observer, 1);
        QCOMPARE(out.Illuminant, 18);
    }

    // A display call must not throw away a choice in progress. The box stands on DIN, position 4,
    // the new record asks for T, position 0, and both the box and its index stay.
    void displayKeepsAnOpenCombo()
    {
        SettingsWindow w;
        w.Show();
        QComboBox* combo = w.Open(QStringLiteral("1/1"));
        QVERIFY(combo);
        combo->setCurrentIndex(4);
        tMeasureConditionSetting other = *GetDefaultMeasureConditionSetting();
        other.DensityStatus = 0;
        DisplayDataMeasurementSettings(&w.tree, other, w.illuminants, false);
        QCOMPARE(w.tree.itemWidget(ItemAt(&w.tree, "1/1"), 1), static_cast<QWidget*>(combo));
        QCOMPARE(combo->currentIndex(), 4);
    }

    // Setting the current row again emits no signal, which alone would keep the count at 1. The
    // handler is therefore also called directly with the same item as old and new, and must return
    // null without adding a box.
    void sameRowOpensNoSecondCombo()
    {
        SettingsWindow w;
        w.Show();
        QTreeWidgetItem* status = ItemAt(&w.tree, "1/1");
        w.tree.setCurrentItem(status);
        QCOMPARE(w.comboCount, 1);
        w.tree.setCurrentItem(status);
        QCOMPARE(w.comboCount, 1);
        QVERIFY(!treeMeasurementSettingCurrentItemChanged(&w.tree, status, status, w.setting, w.illuminants));
        QCOMPARE(w.OpenComboBoxes(), 1);

        // Rows without a kind open nothing.
        w.tree.setCurrentItem(ItemAt(&w.tree, "2/0"));
        QVERIFY(!w.lastCombo);
        // Leaving the status row only queued its box for deletion, so it has to be flushed before
        // counting.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(w.OpenComboBoxes(), 0);
        // The Patch Color row has a kind but no combo box.
        w.tree.setCurrentItem(ItemAt(&w.tree, "0/0"));
        QVERIFY(!w.lastCombo);
    }

    // The list has 17 entries, positions 0 to 16. Position 17 is the first one past the end, and
    // -1 turns into a huge number when cast to unsigned; both must give -1.
    void comboBoxLookups_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("userData");
        QTest::newRow("first") << 0 << 0;
        QTest::newRow("Auto") << 15 << 20;
        QTest::newRow("user") << 16 << 15;
        QTest::newRow("count") << 17 << -1;
        QTest::newRow("negative") << -1 << -1;
    }

    void comboBoxLookups()
    {
        QFETCH(int, index);
        QFETCH(int, userData);
        QTreeWidget tree;
        BuildSettingsTree(tree);
        const tIlluminantDataList list = IlluminantList({ QStringLiteral("Lamp A") });
        // Built directly and not placed into the tree, so the test owns the box and has to delete
        // it.
        std::unique_ptr<QComboBox> combo(CreateComponentsMeasurementSettingsComboBoxIlluminant(
            ItemAt(&tree, "2/4"), *GetDefaultMeasureConditionSetting(), list));
        QCOMPARE(combo->count(), 17);
        QCOMPARE(GetComboBoxUserData(*combo, static_cast<unsigned>(index)), userData);
        if (userData >= 0)
            QCOMPARE(GetComboBoxIndex(*combo, static_cast<unsigned>(userData)), index);
        // Position 16 exists, but no entry carries the value 16 because there is no second lamp.
        // The lookup goes by value and must not mistake one for the other.
        QCOMPARE(GetComboBoxIndex(*combo, 16u), -1);
        QCOMPARE(GetComboBoxIndex(*combo, 99u), -1);
    }

    // Only the four value kinds yield a box. Rows without a kind, Patch Color with kind 0, an
    // unknown kind 9 and a null item give null, so callers have to test the result.
    void builderDispatchByKind()
    {
        QTreeWidget tree;
        BuildSettingsTree(tree);
        const tIlluminantDataList list;
        const tMeasureConditionSetting& s = *GetDefaultMeasureConditionSetting();
        for (const char* path : { "0", "0/0", "2/0", "3", "4", "4/1" })
            QVERIFY2(!CreateComponentsMeasurementSettingsComboBox(ItemAt(&tree, path), s, list), path);
        QTreeWidgetItem odd;
        odd.setData(0, Qt::UserRole, 9);
        QVERIFY(!CreateComponentsMeasurementSettingsComboBox(&odd, s, list));
        QVERIFY(!CreateComponentsMeasurementSettingsComboBox(nullptr, s, list));
        for (const char* path : { "1/0", "1/1", "2/3", "2/4" }) {
            std::unique_ptr<QWidget> combo(CreateComponentsMeasurementSettingsComboBox(ItemAt(&tree, path), s, list));
            QVERIFY2(qobject_cast<QComboBox*>(combo.get()), path);
            // The new box has no parent; until it is placed into a tree, the caller must delete
            // it, as the unique_ptr does here.
            QVERIFY(!combo->parent());
        }
    }

    // The same call acts on whatever the row currently shows. Without a combo box it replaces the
    // text, and with one it moves the index and lets the change signal out once.
    void whiteRefCurrentIndex()
    {
        SettingsWindow w;
        w.Show();
        SetMeasurementSettingWhiteRefCurrentIndex(&w.tree, 1);
        QCOMPARE(ItemAt(&w.tree, "1/0")->text(1), QStringLiteral("Paper"));
        QCOMPARE(w.setting.DensityWhiteBase, 0); // the caller stores the value

        QComboBox* combo = w.Open(QStringLiteral("1/0"));
        QVERIFY(combo);
        // The box opens on Paper from the row's text, although the record still holds 0.
        QCOMPARE(combo->currentIndex(), 1);
        QSignalSpy changed(combo, QOverload<int>::of(&QComboBox::currentIndexChanged));
        SetMeasurementSettingWhiteRefCurrentIndex(&w.tree, 0);
        QCOMPARE(combo->currentIndex(), 0);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().toInt(), 0);
    }

    // Each entry point that takes the tree must return quietly on null. The read-back must also
    // leave the record as it was, which is sampled through the density status.
    void nullTreeIsIgnored()
    {
        tMeasureConditionSetting s = *GetDefaultMeasureConditionSetting();
        const tMeasureConditionSetting before = s;
        const tIlluminantDataList list;
        SetComponentsMeasurementSettings(nullptr);
        DisplayDataMeasurementSettings(nullptr, s, list, false);
        UpdateDataMeasurementSettings(nullptr);
        GetDataMeasurementSettings(s, nullptr);
        SetMeasurementSettingWhiteRefCurrentIndex(nullptr, 1);
        QVERIFY(!treeMeasurementSettingCurrentItemChanged(nullptr, nullptr, nullptr, s, list));
        QCOMPARE(s.DensityStatus, before.DensityStatus);
    }
};

// Supplies main() with the application object that widgets need. The class with Q_OBJECT sits in a
// source file, so its generated moc code has to be included below it.
QTEST_MAIN(TestMeasurementSettingsTree)
#include "tst_measurementsettingstree.moc"
