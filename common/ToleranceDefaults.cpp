// The default tolerances of the instrument diagnosis and their file.
#include "ToleranceDefaults.h"

#include "TextLines.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

namespace {

constexpr int EnabledState = 2; // Qt::Checked

// The default tolerances shipped beside the program, by item (dL*, da*, db*,
// dE*ab, dE00) and tile (WHITE ... BLACK).
constexpr float ShippedTolerances[DIAGNOSE_FORMULA_COUNT][DIAGNOSE_TILE_COUNT] = {
    { 0.5f, 0.5f, 0.6f, 0.6f, 0.8f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f },
    { 0.5f, 0.5f, 0.5f, 0.5f, 0.6f, 1.0f, 1.5f, 1.5f, 1.5f, 1.5f, 1.0f, 1.5f, 1.5f, 0.6f },
    { 0.5f, 0.5f, 0.5f, 0.5f, 0.6f, 1.0f, 1.5f, 1.5f, 1.5f, 1.5f, 1.0f, 1.5f, 1.5f, 0.6f },
    { 1.0f, 1.0f, 1.0f, 1.0f, 1.2f, 1.5f, 2.0f, 2.0f, 2.0f, 2.0f, 1.5f, 2.0f, 2.0f, 1.2f },
    { 0.8f, 0.8f, 0.8f, 0.8f, 1.0f, 1.0f, 1.2f, 1.2f, 1.2f, 1.2f, 1.0f, 1.2f, 1.2f, 1.0f },
};

// Leaves Tolerance alone, which is how the values of the caller's array survive when the file is
// missing. items must hold DIAGNOSE_FORMULA_COUNT elements.
void SetItems(tToleranceSetting* items)
{
    for (int f = 0; f < DIAGNOSE_FORMULA_COUNT; ++f) {
        items[f].State = EnabledState;
        items[f].Formula = f;
        items[f].Count = DIAGNOSE_TILE_COUNT;
        for (int t = 0; t < DIAGNOSE_TILE_COUNT; ++t)
            items[f].Entries[t].Tile = t;
    }
}

void SetTolerances(tToleranceSetting* items, const float tolerances[DIAGNOSE_FORMULA_COUNT][DIAGNOSE_TILE_COUNT])
{
    for (int f = 0; f < DIAGNOSE_FORMULA_COUNT; ++f)
        for (int t = 0; t < DIAGNOSE_TILE_COUNT; ++t)
            items[f].Entries[t].Tolerance = tolerances[f][t];
}

} // namespace

QString GetDefaultToleranceFilePath()
{
    // applicationDirPath needs the QCoreApplication object to exist already.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/toleranceDefaultSetting.txt");
}

ToleranceFileStatus GetDefaultToleranceValue(tToleranceSetting* items)
{
    return GetDefaultToleranceValue(items, GetDefaultToleranceFilePath());
}

bool ParseDefaultToleranceFile(const QByteArray& bytes,
                               float tolerances[DIAGNOSE_FORMULA_COUNT][DIAGNOSE_TILE_COUNT])
{
    QStringList lines;
    if (!SplitTextLines(bytes, lines) || lines.size() < 1 + DIAGNOSE_FORMULA_COUNT)
        return false;
    // Filled first and copied out only after the last field passed, so a bad field in item 5 does
    // not leave items 1 to 4 changed in the caller's array.
    float read[DIAGNOSE_FORMULA_COUNT][DIAGNOSE_TILE_COUNT];
    for (int f = 0; f < DIAGNOSE_FORMULA_COUNT; ++f) {
        // f + 1 skips the header line. Empty parts are kept so that an empty field stays in its
        // column and fails as a number, instead of moving the later tiles one place to the left.
        const QStringList fields = lines.at(f + 1).split(QLatin1Char('\t'), Qt::KeepEmptyParts);
        if (fields.size() < 1 + DIAGNOSE_TILE_COUNT)
            return false;
        for (int t = 0; t < DIAGNOSE_TILE_COUNT; ++t) {
            double value = 0.0;
            // Blanks around a number are allowed; 0 and negative values make the whole file count
            // as damaged.
            if (!ParseFiniteNumber(fields.at(t + 1).trimmed(), value) || !(value > 0.0))
                return false;
            read[f][t] = static_cast<float>(value);
        }
    }
    for (int f = 0; f < DIAGNOSE_FORMULA_COUNT; ++f)
        for (int t = 0; t < DIAGNOSE_TILE_COUNT; ++t)
            tolerances[f][t] = read[f][t];
    return true;
}

void SetShippedToleranceValue(tToleranceSetting* items)
{
    if (!items)
        return;
    SetItems(items);
    SetTolerances(items, ShippedTolerances);
}

ToleranceFileStatus GetDefaultToleranceValue(tToleranceSetting* items, const QString& path)
{
    if (!items)
        return ToleranceFileMissing;
    // Runs before the file is looked at, so state, formula and tiles are set even when the file is
    // missing or damaged.
    SetItems(items);

    // Tested apart from reading, because a file that exists but cannot be opened counts as
    // damaged, not missing.
    if (!QFile::exists(path))
        return ToleranceFileMissing;
    QByteArray bytes;
    float tolerances[DIAGNOSE_FORMULA_COUNT][DIAGNOSE_TILE_COUNT];
    // The parser runs only when the read succeeded, and tolerances, uninitialised until then, is
    // used below only when the parser returned true.
    if (!ReadBoundedFile(path, TOLERANCE_FILE_MAX_BYTES, bytes) || !ParseDefaultToleranceFile(bytes, tolerances)) {
        SetTolerances(items, ShippedTolerances);
        return ToleranceFileDamaged;
    }
    SetTolerances(items, tolerances);
    return ToleranceFileRead;
}
