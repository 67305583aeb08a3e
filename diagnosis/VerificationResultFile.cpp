// Composing the verification result file of one check.
#include "VerificationResultFile.h"

#include "DiagnosisEvaluation.h"
#include "DiagnosisNumbers.h"
#include "SettingRecords.h"
#include "TextLines.h"
#include "Vocabulary.h"

#include <QDateTime>
#include <QStringList>

namespace {

// Builds the comma-separated report of one history record, along with its file name and the texts
// for its date and judgements. ComposeVerificationResultFile writes the header lines and then five
// sections, each with a begin line, a column header, one row per tile and an end line. Spectrum
// sections use SpectrumHeader with SpectrumRow, the others ItemHeader with ItemRow, and each pair
// must keep the same column order. Differences and judgements are taken from the record as stored,
// and nothing is evaluated again.
const QLatin1Char Comma(',');

// A value in double quotes; a double quote inside is doubled.
QString Quoted(const QString& text)
{
    // Doubling keeps an inner quote from ending the field early: a"b becomes "a""b".
    QString doubled = text;
    doubled.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + doubled + QLatin1Char('"');
}

QString Fixed(float value, int decimals)
{
    return DiagnosisNumberText(value, decimals);
}

// The items of the last three sections in the file's order: dE*ab, dE00, dL*, da*, db*.
const int FileItemOrder[DIAGNOSE_FORMULA_COUNT] = { ColorDifferenceDEab, ColorDifferenceDE00, ColorDifferenceDL,
                                                     ColorDifferenceDA, ColorDifferenceDB };

QString SpectrumHeader()
{
    QString header = QStringLiteral("TILENAME");
    // These 36 wavelength columns must match the number of spectrum values SpectrumRow writes, or
    // the Lab columns shift.
    for (int w = 380; w <= 730; w += 10)
        header += QStringLiteral(",%1nm").arg(w);
    return header + QStringLiteral(",LAB_L,LAB_A,LAB_B");
}

QString ItemHeader()
{
    QString header = QStringLiteral("TILENAME");
    // Both the header and the rows walk FileItemOrder, which keeps each value under its own title.
    for (int item : FileItemOrder)
        header += Comma + GetDifferenceFormulaString(ColorDifferenceFormulaIndex(item));
    return header;
}

QString TileName(const tInstrumentMeasurementResult& tile)
{
    // The name follows the tile number stored in the result, not its position in the record.
    return GetTitleColorString(TileColorIndex(tile.Tile));
}

QString SpectrumRow(const tInstrumentMeasurementResult& tile, const float* spectrum, const float* lab)
{
    QString row = TileName(tile);
    for (int i = 0; i < DIAGNOSE_SPECTRUM_COUNT; ++i)
        row += Comma + Fixed(spectrum[i], 7);
    for (int i = 0; i < DIAGNOSE_LAB_COUNT; ++i)
        row += Comma + Fixed(lab[i], 2);
    return row;
}

template<typename Cell>
QString ItemRow(const tInstrumentMeasurementResult& tile, Cell cell)
{
    // The callback receives the item's index in the result arrays, not its column in the file.
    QString row = TileName(tile);
    for (int item : FileItemOrder)
        row += Comma + cell(item);
    // A row ends with a comma that the header line does not have, so it splits into the name, five
    // cells and an empty last field.
    return row + Comma;
}

} // namespace

QString VerificationCreatedText(const QString& date)
{
    // A date in another format is passed through unchanged instead of being lost.
    QDateTime local = QDateTime::fromString(date, QStringLiteral("yyyy/MM/dd hh:mm:ss"));
    if (!local.isValid())
        return date;
    local.setTimeSpec(Qt::LocalTime);
    // The offset is the one valid on the record's own date, so summer and winter checks may differ
    // in the same time zone.
    const int offset = local.offsetFromUtc();
    QString text = local.toString(QStringLiteral("yyyy-MM-ddThh:mm:ss"));
    if (offset == 0)
        return text + QLatin1Char('Z');
    // The sign is taken off before dividing, so that it appears once: -12600 seconds become 210
    // minutes, written as "-03:30".
    const int minutes = (offset < 0 ? -offset : offset) / 60;
    return text + QLatin1Char(offset < 0 ? '-' : '+') + QStringLiteral("%1:%2")
                                                            .arg(minutes / 60, 2, 10, QLatin1Char('0'))
                                                            .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QString VerificationJudgementText(int judgement, int state)
{
    // The state is tested first because EvaluateTile stores a judgement for switched-off items
    // too.
    if (state != DIAGNOSIS_ITEM_JUDGED)
        return QStringLiteral("-");
    return GetJudgementResultString(judgement != 0 ? JudgementResultOK : JudgementResultNG);
}

QString VerificationResultFileName(const QString& serial)
{
    QString name = WithoutControlCharacters(serial);
    // Each forbidden character is replaced singly, so a serial of 12/34 gives "12_34_Result.csv".
    for (const QChar c : QStringLiteral("\\/:*?\"<>|"))
        name.replace(c, QLatin1Char('_'));
    return QStringLiteral("%1_Result.csv").arg(name);
}

QString ComposeVerificationResultFile(const tVerificationHistoryData& record, const tIlluminantDataList& illuminants)
{
    const QString originator = QStringLiteral("QELVARIN, INC.");
    QStringList lines;
    lines << QStringLiteral("DATA_IDENTIFIER,ABSOLUTE_VERIFICATION_DATA");
    lines << QStringLiteral("FORMAT_VERSION,01.00");
    lines << QStringLiteral("ORIGINATOR,") + Quoted(originator);
    lines << QStringLiteral("FILE_DESCRIPTOR,") + Quoted(QStringLiteral("Mervik"));
    lines << QStringLiteral("CREATED,") + Quoted(VerificationCreatedText(record.Date));
    lines << QStringLiteral("INSTRUMENTATION,")
                 + Quoted(originator + QLatin1Char(' ') + GetMeasureDeviceName(unsigned(record.Device)));
    lines << QStringLiteral("SERIAL,") + Quoted(WithoutControlCharacters(record.Serial));
    lines << QStringLiteral("MEASUREMENT_GEOMETORY,") + Quoted(QStringLiteral("45/0"));
    lines << QStringLiteral("MEASUREMENT_SOURCE,") + Quoted(GetMeasureConditionOutput(MeasureConditionM1, illuminants));
    lines << QStringLiteral("WEIGHTING_FUNCTION,")
                 + Quoted(QStringLiteral("ILLUMINANT,")
                          + GetObserverIlluminantString(ColorIlluminantD50, MeasureConditionM1, illuminants));
    lines << QStringLiteral("WEIGHTING_FUNCTION,")
                 + Quoted(QStringLiteral("OBSERVER,") + GetColorViewString(ColorView2Degree)
                          + QStringLiteral(" degree"));
    // Written from the stored overall flag, which must therefore be set before the record is
    // exported.
    lines << QStringLiteral("VERIFICATION_RESULT_ALL_TILE,")
                 + GetJudgementResultString(record.Judgement != 0 ? JudgementResultOK : JudgementResultNG);

    // Twelve lines precede this point, and each of the five sections adds 17 (begin, header, 14
    // tiles, end), which makes 97 in total.
    const tInstrumentMeasurementResult* tiles = record.Tiles;
    lines << QStringLiteral("BEGIN_MEASUREMENT_DATA") << SpectrumHeader();
    for (int t = 0; t < DIAGNOSE_TILE_COUNT; ++t)
        lines << SpectrumRow(tiles[t], tiles[t].MeasuredSpectrum, tiles[t].MeasuredLab);
    lines << QStringLiteral("END_MEASUREMENT_DATA");

    lines << QStringLiteral("BEGIN_STANDARD_DATA") << SpectrumHeader();
    for (int t = 0; t < DIAGNOSE_TILE_COUNT; ++t)
        lines << SpectrumRow(tiles[t], tiles[t].StandardSpectrum, tiles[t].StandardLab);
    lines << QStringLiteral("END_STANDARD_DATA");

    lines << QStringLiteral("BEGIN_DIFFERENCE_DATA") << ItemHeader();
    // The lambda captures t by reference, which works because ItemRow calls it before the loop
    // moves on.
    for (int t = 0; t < DIAGNOSE_TILE_COUNT; ++t)
        lines << ItemRow(tiles[t], [&](int k) { return Fixed(tiles[t].Difference[k], 2); });
    lines << QStringLiteral("END_DIFFERENCE_DATA");

    lines << QStringLiteral("BEGIN_TOLERANCE_DATA") << ItemHeader();
    for (int t = 0; t < DIAGNOSE_TILE_COUNT; ++t)
        lines << ItemRow(tiles[t], [&](int k) { return Fixed(tiles[t].Tolerance[k], 2); });
    lines << QStringLiteral("END_TOLERANCE_DATA");

    lines << QStringLiteral("BEGIN_VERIFICATION_RESULT_TILE") << ItemHeader();
    // The item state goes along with the judgement, so an item that is off shows "-" here even
    // though its tolerance and difference appear above.
    for (int t = 0; t < DIAGNOSE_TILE_COUNT; ++t)
        lines << ItemRow(tiles[t], [&](int k) {
            return VerificationJudgementText(tiles[t].Judgement[k], tiles[t].Enabled[k]);
        });
    lines << QStringLiteral("END_VERIFICATION_RESULT_TILE");
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}
