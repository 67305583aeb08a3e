// Writing and reading the standard-value file of the reference tiles.
#include "StandardValueFile.h"

#include "DiagnosisNumbers.h"
#include "SettingRecords.h"
#include "TextLines.h"
#include "Vocabulary.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

// Writes the standard values of the reference tiles as tab-separated text and reads such text
// back. ComposeStandardValueFile and ParseStandardValueFile share the field separator, the end
// keyword and the tile names, while the other keywords are written out in the first and listed in
// Keywords for the second, so a change to the layout must be made in both. Parsing collects
// everything in local records and hands it over only after the last check has passed.
const QLatin1Char Tab('\t');

// Field 1 of lines 1 to 15 and of line 30.
const char* const Keywords[] = { "ORIGINATOR", "FILE_DESCRIPTOR", "CREATED", "INSTRUMENTATION", "SERIAL",
                                 "MEASUREMENT_GEOMETORY", "MEASUREMENT_SOURCE", "WEIGHTING_FUNCTION",
                                 "WEIGHTING_FUNCTION", "NUMBER_OF_FIELDS", "BEGIN_DATA_FORMAT", "TILENAME",
                                 "END_DATA_FORMAT", "NUMBER_OF_SETS", "BEGIN_DATA" };
const char* const EndKeyword = "END_DATA";
constexpr int HeaderLines = 15;

QString Quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// The tile a data line names in its first field; -1 for a name of no tile.
int TileOfName(const QString& name)
{
    // Names are compared exactly with the text the composer writes, so changing a tile's title
    // makes earlier files unreadable.
    for (int t = 0; t < DIAGNOSE_TILE_COUNT; ++t) {
        if (name == GetTitleColorString(TileColorIndex(t)))
            return t;
    }
    return -1;
}

} // namespace

QByteArray ComposeStandardValueFile(const tInstrumentStandardData* records, const tInstrumentStandardInfo& info,
                                    const QDateTime& created, const tIlluminantDataList& illuminants)
{
    const QString originator = QStringLiteral("QELVARIN, INC.");
    QStringList lines;
    lines << QStringLiteral("ORIGINATOR\t") + Quoted(originator);
    lines << QStringLiteral("FILE_DESCRIPTOR\t") + Quoted(QStringLiteral("Mervik"));
    lines << QStringLiteral("CREATED\t") + Quoted(created.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
    lines << QStringLiteral("INSTRUMENTATION\t")
                 + Quoted(originator + QLatin1Char(' ') + GetMeasureDeviceName(unsigned(info.Device)));
    // A tab or line break inside the serial would shift the fields or lines that the parser
    // counts.
    lines << QStringLiteral("SERIAL\t") + Quoted(WithoutControlCharacters(info.Serial));
    lines << QStringLiteral("MEASUREMENT_GEOMETORY\t") + Quoted(QStringLiteral("45/0"));
    lines << QStringLiteral("MEASUREMENT_SOURCE\t")
                 + Quoted(GetMeasureConditionOutput(MeasureConditionM1, illuminants));
    lines << QStringLiteral("WEIGHTING_FUNCTION\t")
                 + Quoted(QStringLiteral("ILLUMINANT,")
                          + GetObserverIlluminantString(ColorIlluminantD50, MeasureConditionM1, illuminants));
    lines << QStringLiteral("WEIGHTING_FUNCTION\t")
                 + Quoted(QStringLiteral("OBSERVER,") + GetColorViewString(ColorView2Degree)
                          + QStringLiteral(" degree"));
    lines << QStringLiteral("NUMBER_OF_FIELDS\t%1").arg(STANDARD_VALUE_FIELDS);
    lines << QStringLiteral("BEGIN_DATA_FORMAT");
    QString names = QStringLiteral("TILENAME");
    // From 380 to 730 in steps of 10 gives 36 columns; with the name and three Lab values that is
    // the 40 fields of STANDARD_VALUE_FIELDS.
    for (int w = 380; w <= 730; w += 10)
        names += QStringLiteral("\tnm%1").arg(w);
    names += QStringLiteral("\tLAB_L\tLAB_A\tLAB_B");
    lines << names;
    lines << QStringLiteral("END_DATA_FORMAT");
    lines << QStringLiteral("NUMBER_OF_SETS\t%1").arg(DIAGNOSE_TILE_COUNT);
    lines << QStringLiteral("BEGIN_DATA");
    for (int t = 0; t < DIAGNOSE_TILE_COUNT; ++t) {
        QString line = GetTitleColorString(TileColorIndex(t));
        // The spectrum keeps seven decimals but Lab only two, so a Lab value of 52.346 is written
        // as 52.35 and reads back rounded.
        for (float v : records[t].Spectrum)
            line += Tab + DiagnosisNumberText(v, 7);
        for (float v : records[t].Lab)
            line += Tab + DiagnosisNumberText(v, 2);
        lines << line;
    }
    lines << QLatin1String(EndKeyword);
    return (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
}

bool ParseStandardValueFile(const QByteArray& bytes, tInstrumentStandardData* records,
                            tInstrumentStandardInfo& info, int* line)
{
    // Returns false so that each failed check can report its line and leave in one statement.
    auto reject = [line](int number) {
        if (line)
            *line = number;
        return false;
    };
    QStringList lines;
    if (!SplitTextLines(bytes, lines))
        return reject(0);

    // Values gather here first, so an error on a late line leaves the caller's records and info
    // untouched.
    tInstrumentStandardData read[DIAGNOSE_TILE_COUNT];
    bool named[DIAGNOSE_TILE_COUNT] = {};
    tInstrumentStandardInfo readInfo;
    readInfo.Device = 0;
    const int count = std::min(int(lines.size()), STANDARD_VALUE_FILE_LINES + 1);
    for (int i = 0; i < count; ++i) {
        const int number = i + 1;
        if (number > STANDARD_VALUE_FILE_LINES)
            return reject(number); // nothing may follow END_DATA
        const QStringList fields = lines.at(i).split(Tab, Qt::KeepEmptyParts);
        if (number <= HeaderLines || number == STANDARD_VALUE_FILE_LINES) {
            const char* keyword = number == STANDARD_VALUE_FILE_LINES ? EndKeyword : Keywords[i];
            if (fields.at(0) != QLatin1String(keyword))
                return reject(number);
            if (number == 3) {
                if (fields.size() < 2)
                    return reject(number);
                readInfo.Date = fields.at(1);
            } else if (number == 5) {
                // The empty pair of quotes, which the composer writes for an empty serial, is
                // refused here.
                if (fields.size() < 2 || fields.at(1) == QLatin1String("\"\""))
                    return reject(number);
                QString serial = fields.at(1);
                // An opening quote means the first and last characters are dropped: a field of 10
                // characters with its quotes yields a serial of 8.
                if (serial.startsWith(QLatin1Char('"')))
                    serial = serial.mid(1, serial.size() - 2);
                readInfo.Serial = serial;
            }
            continue;
        }
        if (fields.size() != STANDARD_VALUE_FIELDS)
            return reject(number);
        // Each row belongs to the tile it names, whatever its place: a name of
        // no tile, or a tile named twice, would leave a tile without values.
        const int tile = TileOfName(fields.at(0));
        if (tile < 0 || named[tile])
            return reject(number);
        named[tile] = true;
        tInstrumentStandardData& record = read[tile];
        for (int f = 1; f < STANDARD_VALUE_FIELDS; ++f) {
            double value = 0.0;
            // The second test is needed because 1e300 is finite as a double but becomes infinite
            // as a float.
            if (!ParseFiniteNumber(fields.at(f), value) || !std::isfinite(float(value)))
                return reject(number);
            // Field 0 is the name, so fields 1 to 36 go to Spectrum 0 to 35, and fields 37 to 39
            // to Lab 0 to 2.
            if (f <= DIAGNOSE_SPECTRUM_COUNT)
                record.Spectrum[f - 1] = float(value);
            else
                record.Lab[f - 1 - DIAGNOSE_SPECTRUM_COUNT] = float(value);
        }
    }
    // Reports the first absent line: 20 correct lines give 21.
    if (lines.size() < STANDARD_VALUE_FILE_LINES)
        return reject(int(lines.size()) + 1);

    // By now 14 rows have each named a different tile, so no record is left without values.
    std::copy(read, read + DIAGNOSE_TILE_COUNT, records);
    info = readInfo;
    // Text that cannot be decoded also reports 0, so callers must tell success by the return
    // value.
    if (line)
        *line = 0;
    return true;
}
