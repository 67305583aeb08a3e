/*
 * Holds the program's fixed vocabularies as tables and answers lookups from an index to a name,
 * colour, flag or SDK value. Most lookups search a table for the row's own index and return a
 * fallback when there is none; a few use the index as the row position after a bounds check. Names
 * of user illuminants are not in the tables but come from the list the caller passes. SetTranslate
 * overwrites some names in place, so it has to run before texts are fetched for display. The
 * tables hold QStrings built at program start, so other files' static initialisers must not rely
 * on them.
 */
#include "Vocabulary.h"

#include <QObject>

#include <iterator>

namespace {

// Each row owns one bit, doubling from 0x1 to 0x80000, so an int mask can hold any set of
// conditions. The third value is the DataIndex: -1 for a condition with a fixed name, 0 to 4 for
// the number of a user illuminant. IsMeasureConditionFlag shifts by the enum value instead of
// reading the flag, so a new row's flag must be 1 shifted left by its enum value.
tMeasureCondition MEASURE_CONDITION[MEASURE_CONDITION_COUNT] = {
    { 0x1, MeasureConditionM0, -1, "M0", "A", 0, "M0_Incandescent" },
    { 0x2, MeasureConditionM1, -1, "M1", "D50", 2, "M1_Daylight" },
    { 0x4, MeasureConditionM2, -1, "M2", "UVCUT", 15, "M2_UVExcluded" },
    { 0x8, MeasureConditionC, -1, "C", "C", 1, "C" },
    { 0x10, MeasureConditionD65, -1, "D65", "D65", 3, "D65" },
    { 0x20, MeasureConditionID50, -1, "ID50", "ID50", 4, "ID50" },
    { 0x40, MeasureConditionID65, -1, "ID65", "ID65", 5, "ID65" },
    { 0x80, MeasureConditionF2, -1, "F2", "F2", 6, "F2" },
    { 0x100, MeasureConditionF6, -1, "F6", "F6", 7, "F6" },
    { 0x200, MeasureConditionF7, -1, "F7", "F7", 8, "F7" },
    { 0x400, MeasureConditionF8, -1, "F8", "F8", 9, "F8" },
    { 0x800, MeasureConditionF9, -1, "F9", "F9", 10, "F9" },
    { 0x1000, MeasureConditionF10, -1, "F10", "F10", 11, "F10" },
    { 0x2000, MeasureConditionF11, -1, "F11", "F11", 12, "F11" },
    { 0x4000, MeasureConditionF12, -1, "F12", "F12", 13, "F12" },
    { 0x8000, MeasureConditionUserIlluminant1, 0, "UserIlluminant1", "UserIlluminant1", 14, "UserIlluminant1" },
    { 0x10000, MeasureConditionUserIlluminant2, 1, "UserIlluminant2", "UserIlluminant2", 14, "UserIlluminant2" },
    { 0x20000, MeasureConditionUserIlluminant3, 2, "UserIlluminant3", "UserIlluminant3", 14, "UserIlluminant3" },
    { 0x40000, MeasureConditionUserIlluminant4, 3, "UserIlluminant4", "UserIlluminant4", 14, "UserIlluminant4" },
    { 0x80000, MeasureConditionUserIlluminant5, 4, "UserIlluminant5", "UserIlluminant5", 14, "UserIlluminant5" },
};

// Not const, because SetTranslate replaces the name of "Auto". It reaches that row by position, so
// "Auto" has to stand at the position equal to ColorIlluminantAuto; the lookups search by Index
// and do not depend on the order. The five user rows share SDK value 14 and are told apart by
// their DataIndex, 0 to 4.
tObserverIlluminant OBSERVER_ILLUMINANT[OBSERVER_ILLUMINANT_COUNT] = {
    { "A", 0, ColorIlluminantA, -1 },
    { "C", 1, ColorIlluminantC, -1 },
    { "D50", 2, ColorIlluminantD50, -1 },
    { "D65", 3, ColorIlluminantD65, -1 },
    { "ID50", 4, ColorIlluminantID50, -1 },
    { "ID65", 5, ColorIlluminantID65, -1 },
    { "F2", 6, ColorIlluminantF2, -1 },
    { "F6", 7, ColorIlluminantF6, -1 },
    { "F7", 8, ColorIlluminantF7, -1 },
    { "F8", 9, ColorIlluminantF8, -1 },
    { "F9", 10, ColorIlluminantF9, -1 },
    { "F10", 11, ColorIlluminantF10, -1 },
    { "F11", 12, ColorIlluminantF11, -1 },
    { "F12", 13, ColorIlluminantF12, -1 },
    { "UVCUT", 15, ColorIlluminantUVCUT, -1 },
    { "UserIlluminant1", 14, ColorIlluminantUser1, 0 },
    { "UserIlluminant2", 14, ColorIlluminantUser2, 1 },
    { "UserIlluminant3", 14, ColorIlluminantUser3, 2 },
    { "UserIlluminant4", 14, ColorIlluminantUser4, 3 },
    { "UserIlluminant5", 14, ColorIlluminantUser5, 4 },
    { "Auto", 16, ColorIlluminantAuto, -1 },
};

// The illuminant names the CxF3 schema lists for cc:Illuminant.
const QStringList CXF3_SCHEMA_ILLUMINANTS = { "A",   "B",   "C",   "D50", "D55",  "D60",  "D65",  "D75",
                                              "E",   "F2",  "F3",  "F7",  "F9",   "F10",  "F11",  "F12",
                                              "9300", "TL84", "TL83", "UL30", "UL35", "UL50" };

// The illuminant that "Auto" stands for under each measuring condition.
const tIlluminantAutoIndex ILLUMINANT_AUTO_INDEX[MEASURE_CONDITION_COUNT] = {
    { MeasureConditionM0, ColorIlluminantD50 },
    { MeasureConditionM1, ColorIlluminantD50 },
    { MeasureConditionM2, ColorIlluminantD50 },
    { MeasureConditionC, ColorIlluminantC },
    { MeasureConditionD65, ColorIlluminantD65 },
    { MeasureConditionID50, ColorIlluminantID50 },
    { MeasureConditionID65, ColorIlluminantID65 },
    { MeasureConditionF2, ColorIlluminantF2 },
    { MeasureConditionF6, ColorIlluminantF6 },
    { MeasureConditionF7, ColorIlluminantF7 },
    { MeasureConditionF8, ColorIlluminantF8 },
    { MeasureConditionF9, ColorIlluminantF9 },
    { MeasureConditionF10, ColorIlluminantF10 },
    { MeasureConditionF11, ColorIlluminantF11 },
    { MeasureConditionF12, ColorIlluminantF12 },
    { MeasureConditionUserIlluminant1, ColorIlluminantUser1 },
    { MeasureConditionUserIlluminant2, ColorIlluminantUser2 },
    { MeasureConditionUserIlluminant3, ColorIlluminantUser3 },
    { MeasureConditionUserIlluminant4, ColorIlluminantUser4 },
    { MeasureConditionUserIlluminant5, ColorIlluminantUser5 },
};

// SDK values are the VR-8's density output kinds.
const tDensityStatus DENSITY_STATUS[] = {
    { "T", 3, 0 },
    { "E", 4, 1 },
    { "A", 5, 2 },
    { "I", 6, 3 },
    { "DIN", 7, 4 },
};

// Used by position, both in SetTranslate and in GetDensityWhiteBaseString, so the order of the
// rows must not change.
tDensityWhiteBase DENSITY_WHITEBASE[] = {
    { "Absolute", 0 },
    { "Paper", 1 },
};

// Index equals the row position, so a position in the list from GetColorValueStringList can be
// passed to GetColorValueString.
const tColorValue COLOR_VALUE[] = {
    { "L*a*b*", 0 },
    { "L*C*h", 1 },
    { "XYZ", 2 },
};

// The middle number is the SDK value; lookups go by the enum value at the end.
const tColorView COLOR_VIEW[] = {
    { "2", 0, ColorView2Degree },
    { "10", 1, ColorView10Degree },
};

// Save-dialog filters; the extension lies between the last "." and the last ")".
const char* const MEASFILE_FORMAT[MEASFILE_FORMAT_COUNT] = {
    "csv File (*.csv)",
    "txt File (*.txt)",
    "cgats xml File (*.xml)",
    "cgats txt File (*.txt)",
    "CxF3 xml File (*.xml)",
    "csv File [Output ID Order] (*.csv)",
    "txt File [Output ID Order] (*.txt)",
    "cgats xml File [Output ID Order] (*.xml)",
    "cgats txt File [Output ID Order] (*.txt)",
    "CxF3 xml File [Output ID Order] (*.xml)",
};

const tColorLab COLOR_LAB[] = {
    { "L*", ColorLabL },
    { "a*", ColorLabA },
    { "b*", ColorLabB },
};

// Same order as the rows of ShippedTolerances in ToleranceDefaults.cpp, whose items are numbered
// from 0 by position.
const tColorDifferenceFormula COLOR_DIFFERENCE_FORMULA[] = {
    { "dL*", ColorDifferenceDL },
    { "da*", ColorDifferenceDA },
    { "db*", ColorDifferenceDB },
    { "dE*ab", ColorDifferenceDEab },
    { "dE00", ColorDifferenceDE00 },
};

// The reference tiles of the instrument diagnosis with their swatch colour
// and the colour of the text drawn on it.
const tTileColor TILE_COLOR[TILE_COLOR_COUNT] = {
    { "WHITE", QColor(0, 0, 0), QColor(255, 255, 255), TileColorWhite },
    { "PALE GREY", QColor(0, 0, 0), QColor(221, 221, 221), TileColorPaleGrey },
    { "MID GREY", QColor(255, 255, 255), QColor(147, 147, 147), TileColorMidGrey },
    { "DIFF. GREY", QColor(255, 255, 255), QColor(140, 140, 140), TileColorDiffGrey },
    { "DEEP GREY", QColor(255, 255, 255), QColor(71, 71, 71), TileColorDeepGrey },
    { "DEEP PINK", QColor(255, 255, 255), QColor(148, 74, 75), TileColorDeepPink },
    { "RED", QColor(255, 255, 255), QColor(255, 0, 0), TileColorRed },
    { "ORANGE", QColor(0, 0, 0), QColor(255, 165, 0), TileColorOrange },
    { "YELLOW", QColor(0, 0, 0), QColor(255, 255, 0), TileColorYellow },
    { "GREEN", QColor(255, 255, 255), QColor(0, 128, 0), TileColorGreen },
    { "DIFF. GREEN", QColor(255, 255, 255), QColor(87, 136, 72), TileColorDiffGreen },
    { "CYAN", QColor(0, 0, 0), QColor(0, 255, 255), TileColorCyan },
    { "DEEP BLUE", QColor(255, 255, 255), QColor(0, 0, 128), TileColorDeepBlue },
    { "BLACK", QColor(255, 255, 255), QColor(0, 0, 0), TileColorBlack },
};

const tJudgementResult JUDGEMENT_RESULT[] = {
    { "NG", QColor(255, 217, 223), JudgementResultNG },
    { "OK", QColor(144, 238, 144), JudgementResultOK },
};

// SetTranslate renames row 0, so "Auto" has to stay first.
tMeasurementDiameter MEASUREMENT_DIAMETER[] = {
    { "Auto", 0 },
    { "1x1", 1 },
    { "2x2", 2 },
    { "3x3", 3 },
    { "4x4", 4 },
};

// Percent 0 marks both the fit entry and the empty rows that pad the shorter first menu.
// SetTranslate renames the first row with 0 in each menu, so the fit entry must come before the
// padding.
tZoomMenu ZOOM_MENU[2][ZOOM_MENU_ROWS] = {
    {
        { "30%", 30 }, { "50%", 50 }, { "100%", 100 }, { "150%", 150 }, { "200%", 200 },
        { "Fit in the window", 0 }, { "", 0 }, { "", 0 }, { "", 0 },
    },
    {
        { "5%", 5 }, { "10%", 10 }, { "20%", 20 }, { "30%", 30 }, { "50%", 50 },
        { "100%", 100 }, { "150%", 150 }, { "200%", 200 }, { "Fit in the window", 0 },
    },
};

// The numbers are millimetres per unit, units per inch and decimals. Units.cpp relies on row 0
// being millimetres and row 1 inches, and row 0 also serves unknown units.
const tUnit UNIT[] = {
    { "mm", 1.0, 25.4, 2 },
    { "inch", 25.4, 1.0, 3 },
};

// The position is the device number GetMeasureDeviceName takes, so new names belong at the end.
const char* const MEASURE_DEVICE_NAME[] = { "VR-8", "VR-6", "VR-3", "VR-3 WL" };

// N is deduced from the array, so the bounds check follows a table that grows or shrinks. The
// index is unsigned: a negative number converted to it becomes huge and fails the test.
template <typename Row, std::size_t N>
bool InTable(const Row (&)[N], unsigned index)
{
    return index < N;
}

// The pointer leads into the static table, so it stays valid while the program runs and must not
// be deleted. Callers have to handle nullptr for a value without a row.
const tMeasureCondition* FindMeasureCondition(MeasureConditionIndex condition)
{
    for (const tMeasureCondition& row : MEASURE_CONDITION) {
        if (row.Index == condition)
            return &row;
    }
    return nullptr;
}

// Compares the Index of each row instead of using illuminant as a position, so any unsigned value
// may be passed; one without a row gives nullptr.
const tObserverIlluminant* FindObserverIlluminant(unsigned illuminant)
{
    for (const tObserverIlluminant& row : OBSERVER_ILLUMINANT) {
        if (static_cast<unsigned>(row.Index) == illuminant)
            return &row;
    }
    return nullptr;
}

// The name of the registered user illuminant whose number is dataIndex, ""
// when no slot of the list bears that number.
QString UserIlluminantName(int dataIndex, const tIlluminantDataList& list)
{
    // The entry's own number is compared, not its position, so the list may have gaps or another
    // order; the first match wins.
    for (const tIlluminantDataList::Data& entry : list.List) {
        if (entry.Index == dataIndex)
            return entry.Name;
    }
    return QString();
}

// Shared by the display, output and CxF3 getters, which differ only in the column they pass as a
// pointer to member. A user condition ignores the column, so all three give the registered name
// for it, or "" when its slot is not in the list.
QString MeasureConditionText(MeasureConditionIndex condition, const tIlluminantDataList& list,
                             QString tMeasureCondition::*column)
{
    const tMeasureCondition* row = FindMeasureCondition(condition);
    if (row == nullptr)
        return QString();
    if (row->DataIndex < 0)
        return row->*column;
    return UserIlluminantName(row->DataIndex, list);
}

// Collects one text column in row order, so positions in the result match the table rows.
template <typename Row, std::size_t N>
QStringList Names(const Row (&rows)[N], QString Row::*column)
{
    QStringList names;
    for (const Row& row : rows)
        names.append(row.*column);
    return names;
}

} // namespace

// The values are positional: a member added to or moved within tMeasureConditionSetting shifts
// their meaning here and in the next setting.
const tMeasureConditionSetting MEASURE_CONDITION_SETTING_DEFAULT = { 1, 0, 1, 1, 1, 0, 0, 0, 2, 1, 7, 1 };
// Differs from the setting above only in the eleventh value, 2 instead of 7.
const tMeasureConditionSetting MEASURE_CONDITION_DENSITY_SETTING_DEFAULT = { 1, 0, 1, 1, 1, 0, 0, 0, 2, 1, 2, 1 };

// Looks the texts up at the moment of the call, so the translator must be installed before, and a
// change of language needs another call. Repeating it works because rows are found by Percent or
// position, not by their present text. Lists and menus fetched earlier are copies and keep the old
// texts.
void SetTranslate()
{
    for (auto& menu : ZOOM_MENU) {
        for (tZoomMenu& row : menu) {
            if (row.Percent == 0) {
                row.Name = QObject::tr("Fit in the window");
                // Stops at the first row with 0; going on would also give the padding rows of the
                // first menu this text.
                break;
            }
        }
    }
    DENSITY_WHITEBASE[0].Display = QObject::tr("Absolute");
    DENSITY_WHITEBASE[1].Display = QObject::tr("Paper");
    OBSERVER_ILLUMINANT[ColorIlluminantAuto].Name = QObject::tr("Auto");
    MEASUREMENT_DIAMETER[0].Name = QObject::tr("Auto");
}

// User conditions appear under their built-in names such as "UserIlluminant1", because no
// illuminant list is passed; GetMeasureConditionDisplay gives the registered names.
QStringList GetMeasureConditionStringList()
{
    return Names(MEASURE_CONDITION, &tMeasureCondition::Display);
}

QStringList GetDensityWhiteBaseStringList()
{
    return Names(DENSITY_WHITEBASE, &tDensityWhiteBase::Display);
}

QStringList GetDensityStatusStringList()
{
    return Names(DENSITY_STATUS, &tDensityStatus::Name);
}

QStringList GetColorValueStringList()
{
    return Names(COLOR_VALUE, &tColorValue::Name);
}

QStringList GetColorViewStringList()
{
    return Names(COLOR_VIEW, &tColorView::Name);
}

// As with the measuring conditions, the user rows keep their built-in names here. "Auto" comes
// last, translated once SetTranslate has run.
QStringList GetObserverIlluminantStringList()
{
    return Names(OBSERVER_ILLUMINANT, &tObserverIlluminant::Name);
}

// The position of a filter in the list is the format number GetMeasfileExtension expects.
QStringList GetMeasureFileFormatStringList()
{
    QStringList formats;
    for (const char* format : MEASFILE_FORMAT)
        formats.append(QString::fromLatin1(format));
    return formats;
}

QString GetMeasureConditionDisplay(MeasureConditionIndex condition, const tIlluminantDataList& list)
{
    return MeasureConditionText(condition, list, &tMeasureCondition::Display);
}

QString GetMeasureConditionOutput(MeasureConditionIndex condition, const tIlluminantDataList& list)
{
    return MeasureConditionText(condition, list, &tMeasureCondition::Output);
}

QString GetMeasureConditionCxF3Output(MeasureConditionIndex condition, const tIlluminantDataList& list)
{
    return MeasureConditionText(condition, list, &tMeasureCondition::CxF3Output);
}

// An unlisted condition gives 0, which adds no bit when combined into a mask.
int GetMeasureConditionFlag(MeasureConditionIndex condition)
{
    const tMeasureCondition* row = FindMeasureCondition(condition);
    return row != nullptr ? row->Flag : 0;
}

// -1 stands for a condition with a fixed name as well as for an unlisted one, so it does not tell
// the two apart.
int GetMeasureConditionDataIndex(MeasureConditionIndex condition)
{
    const tMeasureCondition* row = FindMeasureCondition(condition);
    return row != nullptr ? row->DataIndex : -1;
}

int GetMeasureConditionSdkValue(MeasureConditionIndex condition)
{
    const tMeasureCondition* row = FindMeasureCondition(condition);
    // No row of this table uses 16, so here it means only that the condition is unlisted.
    return row != nullptr ? row->SdkValue : 16;
}

// The result follows the table order, and bits without a row are ignored: mask 0x5 gives M0 and
// M2, mask 0 an empty list.
QVector<MeasureConditionIndex> GetMeasureConditionIndexList(int mask)
{
    QVector<MeasureConditionIndex> conditions;
    for (const tMeasureCondition& row : MEASURE_CONDITION) {
        if ((mask & row.Flag) != 0)
            conditions.append(row.Index);
    }
    return conditions;
}

bool IsMeasureConditionFlag(int mask, MeasureConditionIndex condition)
{
    // Bit number `condition` of the mask; no shift beyond the integer's width.
    const int bit = static_cast<int>(condition);
    // Shifting a 32-bit value by a negative count or by more than 31 is undefined.
    if (bit < 0 || bit > 31)
        return false;
    // The unsigned cast makes the shift fill with zeros. The flag of row 0 is 0x1, so only the
    // lowest bit is kept: mask 0x5 with condition 2 leaves 1 and gives true, with condition 1 it
    // leaves 2 and gives false.
    return ((static_cast<unsigned>(mask) >> bit) & static_cast<unsigned>(MEASURE_CONDITION[0].Flag)) != 0;
}

bool IsMeasureConditionUser(MeasureConditionIndex condition)
{
    // One comparison covers both ends: a value below the first user condition wraps to a huge
    // unsigned number. The five user values must be consecutive in the enum.
    return static_cast<unsigned>(condition) - MeasureConditionUserIlluminant1 <= 4u;
}

QString GetObserverIlluminantString(unsigned illuminant, MeasureConditionIndex condition,
                                    const tIlluminantDataList& list)
{
    // "Auto" is replaced before the lookup by what it means under the condition, so M1 gives the
    // name of D50. No row of ILLUMINANT_AUTO_INDEX leads back to "Auto", so one step is enough.
    if (IsObserverIlluminantAuto(illuminant))
        illuminant = static_cast<unsigned>(GetIlluminantAutoIndex(condition));
    const tObserverIlluminant* row = FindObserverIlluminant(illuminant);
    if (row == nullptr)
        return QString();
    // A negative DataIndex means a fixed name; otherwise the name comes from the caller's list and
    // is "" when the slot is not registered.
    if (row->DataIndex < 0)
        return row->Name;
    return UserIlluminantName(row->DataIndex, list);
}

// The match is exact, including case: "D50" is in the schema list, "d50" and "ID50" are not.
bool IsCxF3SchemaIlluminant(const QString& name)
{
    return CXF3_SCHEMA_ILLUMINANTS.contains(name);
}

// Much looser than IsCxF3SchemaIlluminant: case and blanks are ignored, and the illuminant names,
// the three texts of each measuring condition and the schema names all count. "d 50" gives true.
// The built-in names of the user rows are left out, so "UserIlluminant1" gives false.
bool IsStandardIlluminantName(const QString& name)
{
    // A reader takes "D 65" for D65 as readily as " D65 ".
    const auto withoutBlanks = [](const QString& text) {
        QString packed;
        packed.reserve(text.size());
        for (const QChar c : text) {
            if (!c.isSpace())
                packed.append(c);
        }
        return packed;
    };
    const QString wanted = withoutBlanks(name);
    const auto same = [&wanted, &withoutBlanks](const QString& standard) {
        // Without the test for an empty standard, a name of nothing but blanks would match an
        // empty table text.
        return !standard.isEmpty() && wanted.compare(withoutBlanks(standard), Qt::CaseInsensitive) == 0;
    };
    for (const tObserverIlluminant& row : OBSERVER_ILLUMINANT) {
        // Reads the present text of the row, so a translated "Auto" is recognised here after
        // SetTranslate.
        if (row.DataIndex < 0 && same(row.Name))
            return true;
    }
    // "Auto" is shown translated; its untranslated name is as good a label.
    if (same(QStringLiteral("Auto")))
        return true;
    for (const tMeasureCondition& row : MEASURE_CONDITION) {
        if (row.DataIndex < 0 && (same(row.Display) || same(row.Output) || same(row.CxF3Output)))
            return true;
    }
    for (const QString& standard : CXF3_SCHEMA_ILLUMINANTS) {
        if (same(standard))
            return true;
    }
    return false;
}

bool IsObserverIlluminantAuto(unsigned illuminant)
{
    return illuminant == ColorIlluminantAuto;
}

ColorIlluminantIndex GetIlluminantAutoIndex(MeasureConditionIndex condition)
{
    for (const tIlluminantAutoIndex& row : ILLUMINANT_AUTO_INDEX) {
        if (row.Condition == condition)
            return row.Illuminant;
    }
    // An unlisted condition gets D50, the same as M0, M1 and M2.
    return ColorIlluminantD50;
}

int GetObserverIlluminantSdkValue(unsigned illuminant)
{
    const tObserverIlluminant* row = FindObserverIlluminant(illuminant);
    // 16 is also the SDK value of the "Auto" row, so it does not show whether the illuminant was
    // unknown.
    return row != nullptr ? row->SdkValue : 16;
}

// "Auto" gives -1 even where it stands for a user illuminant; resolve it with
// GetIlluminantAutoIndex first when the slot matters.
int GetObserverIlluminantDataIndex(unsigned illuminant)
{
    const tObserverIlluminant* row = FindObserverIlluminant(illuminant);
    return row != nullptr ? row->DataIndex : -1;
}

// Same wrap-around test as IsMeasureConditionUser, so the five user illuminants must be
// consecutive in the enum too. "Auto" is not resolved here.
bool IsObserverIlluminantUser(unsigned illuminant)
{
    return illuminant - ColorIlluminantUser1 <= 4u;
}

QString GetDensityWhiteBaseString(unsigned whiteBase)
{
    // Uses whiteBase as the row position and returns the text as last set by SetTranslate.
    return InTable(DENSITY_WHITEBASE, whiteBase) ? DENSITY_WHITEBASE[whiteBase].Display : QString();
}

QString GetDensityStatusString(unsigned status)
{
    for (const tDensityStatus& row : DENSITY_STATUS) {
        if (static_cast<unsigned>(row.Index) == status)
            return row.Name;
    }
    return QString();
}

int GetDensityStatusSdkValue(unsigned status)
{
    for (const tDensityStatus& row : DENSITY_STATUS) {
        if (static_cast<unsigned>(row.Index) == status)
            return row.SdkValue;
    }
    // No row uses 15, so a caller can tell an unknown status from a listed one.
    return 15;
}

QString GetColorValueString(unsigned kind)
{
    for (const tColorValue& row : COLOR_VALUE) {
        if (static_cast<unsigned>(row.Index) == kind)
            return row.Name;
    }
    return QString();
}

QString GetColorViewString(unsigned observer)
{
    for (const tColorView& row : COLOR_VIEW) {
        if (static_cast<unsigned>(row.Index) == observer)
            return row.Name;
    }
    return QString();
}

int GetColorViewSdkValue(unsigned observer)
{
    for (const tColorView& row : COLOR_VIEW) {
        if (static_cast<unsigned>(row.Index) == observer)
            return row.SdkValue;
    }
    // The rows use 0 and 1, so 2 means an unknown observer.
    return 2;
}

QString GetTitleColorString(TileColorIndex tile)
{
    for (const tTileColor& row : TILE_COLOR) {
        if (row.Index == tile)
            return row.Name;
    }
    return QString();
}

QColor GetTitleColorTextColor(TileColorIndex tile)
{
    for (const tTileColor& row : TILE_COLOR) {
        if (row.Index == tile)
            return row.TextColor;
    }
    // Black here and white in GetTitleColorBackgroundColor keep the text of an unknown tile
    // readable.
    return QColor(0, 0, 0);
}

QColor GetTitleColorBackgroundColor(TileColorIndex tile)
{
    for (const tTileColor& row : TILE_COLOR) {
        if (row.Index == tile)
            return row.BackgroundColor;
    }
    return QColor(255, 255, 255);
}

QString GetJudgementResultString(JudgementResultIndex result)
{
    for (const tJudgementResult& row : JUDGEMENT_RESULT) {
        if (row.Index == result)
            return row.Name;
    }
    return QString();
}

QColor GetJudgementResultBackgroundColor(JudgementResultIndex result)
{
    for (const tJudgementResult& row : JUDGEMENT_RESULT) {
        if (row.Index == result)
            return row.BackgroundColor;
    }
    // An unknown result gets plain white, which neither NG nor OK uses.
    return QColor(255, 255, 255);
}

QString GetColorLabString(ColorLabIndex component)
{
    for (const tColorLab& row : COLOR_LAB) {
        if (row.Index == component)
            return row.Name;
    }
    return QString();
}

QString GetDifferenceFormulaString(ColorDifferenceFormulaIndex formula)
{
    for (const tColorDifferenceFormula& row : COLOR_DIFFERENCE_FORMULA) {
        if (row.Index == formula)
            return row.Name;
    }
    return QString();
}

// Searches by Value, so 0 gives "Auto", 3 gives "3x3" and 5 gives "".
QString GetMeasurementDiameterString(unsigned value)
{
    for (const tMeasurementDiameter& row : MEASUREMENT_DIAMETER) {
        if (static_cast<unsigned>(row.Value) == value)
            return row.Name;
    }
    return QString();
}

QString GetMeasfileExtension(unsigned format)
{
    if (!InTable(MEASFILE_FORMAT, format))
        return QString();
    const QString filter = QString::fromLatin1(MEASFILE_FORMAT[format]);
    // Searching from the end skips the words before the pattern. Format 5, "csv File [Output ID
    // Order] (*.csv)", first gives ".csv)" and then, cut at the last ")", ".csv"; the dot is part
    // of the result.
    QString extension = filter.mid(filter.lastIndexOf(QLatin1Char('.')));
    return extension.left(extension.lastIndexOf(QLatin1Char(')')));
}

QString GetMeasureDeviceName(unsigned device)
{
    return InTable(MEASURE_DEVICE_NAME, device) ? QString::fromLatin1(MEASURE_DEVICE_NAME[device]) : QString();
}

// Returns a copy, so callers may change it, but it shows only the translations made by earlier
// calls of SetTranslate. The empty padding rows of the first menu are included, and the caller has
// to skip them. A value outside the two menus gives an empty vector.
QVector<tZoomMenu> GetZoomMenu(EZoomMenu menu)
{
    const unsigned index = static_cast<unsigned>(menu);
    if (!InTable(ZOOM_MENU, index))
        return QVector<tZoomMenu>();
    return QVector<tZoomMenu>(std::begin(ZOOM_MENU[index]), std::end(ZOOM_MENU[index]));
}

// Falls back to millimetres instead of failing, so callers can use the reference without a check.
// It refers to the static table and stays valid while the program runs.
const tUnit& GetUnitRow(unsigned unit)
{
    return InTable(UNIT, unit) ? UNIT[unit] : UNIT[0];
}

QString GetPreMeasurementMessage()
{
    // Translated at each call, unlike the table texts, so it needs no SetTranslate.
    return QObject::tr("Pre-scanning\n   Detecting coordinate of patches...");
}

QString GetConnectingVR8Message()
{
    return QObject::tr("Connecting to VR-8...");
}

bool IsCheckBoxValueOK(unsigned value)
{
    // Accepts 0 and 1 only; a negative number converted to unsigned is huge and is refused as
    // well.
    return value < 2;
}

// The pointer leads to one shared constant, so a caller that wants to change values has to copy
// the setting first; it must not be deleted.
const tMeasureConditionSetting* GetDefaultMeasureConditionSetting()
{
    return &MEASURE_CONDITION_SETTING_DEFAULT;
}

// The density counterpart, shared and constant in the same way.
const tMeasureConditionSetting* GetDefaultMeasureConditionDensitySetting()
{
    return &MEASURE_CONDITION_DENSITY_SETTING_DEFAULT;
}
