// Reading and writing of the two user-illuminant file formats.
#include "IlluminantFile.h"

#include "ExportFile.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTextCodec>

#include <cerrno>
#include <cfloat>
#include <cmath>

namespace IlluminantFile {

namespace {

// Converts a 97-value light spectrum between a record and two text forms. Reading goes from Input,
// which loads the bytes, through Parse and SplitLines to ParseTagged or ParseValues; these fill a
// copy of the caller's record, which replaces the original on success. Writing goes from Output,
// which checks the record, through Render to a CExportFile, or straight into a target that is no
// regular file. The key texts below serve both directions, so a change to one alters what is
// written and what is recognised.
const char IDENTIFIER[] = "#DATA_IDENTIFIER,ENVIRON_LIGHT_DATA";
const char VERSION_KEY[] = "#FORMAT_VERSION,";
const char CREATE_TIME_KEY[] = "#CREATE_TIME,";
const char INSTRUMENT_KEY[] = "#INSTRUMENTATION,";
const char BEGIN_KEY[] = "#BEGIN_WAVELENGTH,";
const char PITCH_KEY[] = "#PITCH_WAVELENGTH,";
const char END_KEY[] = "#END_WAVELENGTH,";
const char BLOCK_BEGIN[] = "#BEGIN_SPECTRUM_DATA";
const char BLOCK_END[] = "#END_SPECTRUM_DATA";

constexpr int VERSION_MAJOR = 1;
constexpr int VERSION_MINOR = 0;
// The three numbers fix the count of values: (780 - 300) / 5 + 1 = 97, which has to agree with
// ILLUMINANT_SPECTRUM_COUNT.
constexpr int BEGIN_NM = 300;
constexpr int PITCH_NM = 5;
constexpr int END_NM = 780;

// The position plus one is the device number, and the texts are matched exactly on reading.
// Reordering them changes the meaning of stored device numbers; rewording one makes older files
// read as device 0.
const char* const DEVICE_TEXT[] = { "Qelvarin VR-6", "Qelvarin VR-3", "Qelvarin LX-610K" };

bool IsStandardRange(int begin, int pitch, int end)
{
    return begin == BEGIN_NM && pitch == PITCH_NM && end == END_NM;
}

// A value line as a float: C-locale decimal syntax, finite and within float.
bool ParseValue(const QString& line, float* value)
{
    bool ok = false;
    const double number = line.trimmed().toDouble(&ok);
    // The range is tested while the number is still a double, because converting a double beyond
    // FLT_MAX to float is undefined. "1e39" is refused here.
    if (!ok || !std::isfinite(number) || std::fabs(number) > double(FLT_MAX))
        return false;
    *value = float(number);
    return true;
}

// Splits the bytes into lines without their line ends (LF or CR LF).  Fails
// on bytes that are no text: control characters other than TAB, CR and LF,
// or invalid UTF-8; and on lines longer than MaxLineLength.
FuncRetCode SplitLines(const QByteArray& bytes, QStringList* lines)
{
    for (const char c : bytes) {
        const unsigned char u = static_cast<unsigned char>(c);
        // The test runs on the raw bytes, before decoding. Bytes from 0x80 up pass it, being parts
        // of UTF-8 sequences that the decoder judges next.
        if ((u < 0x20 && c != '\t' && c != '\r' && c != '\n') || u == 0x7F)
            return ErrorValue;
    }
    QTextCodec::ConverterState state(QTextCodec::ConvertInvalidToNull);
    const QString text = QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
    if (state.invalidChars > 0)
        return ErrorValue;
    QStringList split = text.split(QLatin1Char('\n'));
    // A text ending in a line feed splits into one empty piece too many: "a\nb\n" gives "a", "b"
    // and "". One such piece goes; further empty lines stay and keep their line numbers.
    if (!split.isEmpty() && split.last().isEmpty())
        split.removeLast(); // the end of the last line
    for (QString& line : split) {
        // The CR goes before the length is tested, so both kinds of line end allow the same 256
        // characters.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.size() > MaxLineLength)
            return ErrorValue;
    }
    *lines = split;
    return 0;
}

// Fills in the detail if the caller asked for one and returns the code, so that a parser can
// refuse in a single return statement.
FuncRetCode RefuseValue(Fault* fault, int line, const QString& text)
{
    if (fault) {
        fault->kind = Fault::Value;
        fault->line = line;
        fault->text = text;
    }
    return ErrorValue;
}

FuncRetCode RefuseCount(Fault* fault, int count)
{
    if (fault) {
        fault->kind = Fault::Count;
        fault->count = count;
    }
    return ErrorStructure;
}

bool IsBlank(const QString& line)
{
    return line.trimmed().isEmpty();
}

// Walks the lines as a small state machine: first the identifier line, then a version, then the
// header keys and the value block. Lines that come before their stage are skipped without an
// error. Keys are searched for anywhere in a line, while the identifier has to be the whole line.
FuncRetCode ParseTagged(tIlluminantData& record, const QStringList& lines, Fault* fault)
{
    bool identifier = false;
    bool version = false;
    bool inBlock = false;
    bool blockRead = false;
    int counter = 0;
    int number = 0;
    for (const QString& line : lines) {
        // Counted before any line is skipped, so that a fault names the line's position in the
        // file, from 1.
        ++number;
        if (!identifier) {
            identifier = line == QLatin1String(IDENTIFIER);
            continue;
        }
        if (line.contains(QLatin1String(VERSION_KEY))) {
            const QStringList parts = line.section(QLatin1Char(','), 1).split(QLatin1Char('.'));
            // Two integers around one dot are asked for, and their values are not compared with
            // the version written. "01.00" sets the flag, "01.x" is refused at once, and "1" is
            // passed over, which leaves the flag as it was.
            if (parts.size() == 2) {
                bool majorOk = false;
                bool minorOk = false;
                parts[0].toInt(&majorOk, 10);
                parts[1].toInt(&minorOk, 10);
                if (!majorOk || !minorOk)
                    return ErrorValue;
                version = true;
            }
            continue;
        }
        if (!version)
            continue;
        if (line.contains(QLatin1String(CREATE_TIME_KEY))) {
            // The date is the second comma field alone, whereas the instrument name below is
            // everything after the first comma.
            record.Date = line.section(QLatin1Char(','), 1, 1);
            continue;
        }
        if (line.contains(QLatin1String(INSTRUMENT_KEY))) {
            record.Device = DeviceOfText(line.section(QLatin1Char(','), 1));
            continue;
        }
        int* wavelength = nullptr;
        if (line.contains(QLatin1String(BEGIN_KEY)))
            wavelength = &record.StartWavelength;
        else if (line.contains(QLatin1String(PITCH_KEY)))
            wavelength = &record.Pitch;
        else if (line.contains(QLatin1String(END_KEY)))
            wavelength = &record.EndWavelength;
        if (wavelength) {
            // The range is fixed once the values have begun.
            if (inBlock || blockRead)
                return ErrorStructure;
            bool ok = false;
            *wavelength = line.section(QLatin1Char(','), 1).toInt(&ok, 10);
            if (!ok)
                return ErrorValue;
            continue;
        }
        if (line.contains(QLatin1String(BLOCK_BEGIN))) {
            // The range has to stand before the block opens, because the count of values is
            // checked against it. A second block is refused as well.
            if (inBlock || blockRead || !IsStandardRange(record.StartWavelength, record.Pitch, record.EndWavelength))
                return ErrorStructure;
            inBlock = true;
            counter = 0;
            continue;
        }
        // Outside the block an unknown or empty line is ignored, which lets the blank lines Render
        // puts between the header lines pass. Inside it, an empty line counts as a value and is
        // refused.
        if (!inBlock)
            continue;
        if (line.contains(QLatin1String(BLOCK_END))) {
            if (counter != ILLUMINANT_SPECTRUM_COUNT)
                return RefuseCount(fault, counter);
            inBlock = false;
            blockRead = true;
            continue;
        }
        // Every value is read, so that a file of more values than the range
        // holds is refused with the count it holds.
        float value = 0.0f;
        if (!ParseValue(line, &value))
            return RefuseValue(fault, number, line);
        // Values past the end of the array are counted but not stored: a block of 100 values fills
        // 97 places and is then refused with the count 100.
        if (counter < ILLUMINANT_SPECTRUM_COUNT)
            record.Spectrum[counter] = value;
        ++counter;
    }
    // A file cut short inside its values.
    if (inBlock && counter != ILLUMINANT_SPECTRUM_COUNT)
        return RefuseCount(fault, counter);
    // A block with all 97 values but no end line arrives here with blockRead still false and is
    // refused without a count.
    return identifier && version && blockRead ? 0 : ErrorStructure;
}

FuncRetCode ParseValues(tIlluminantData& record, const QStringList& lines, const QString& modified, Fault* fault)
{
    // Empty lines at the end of the file are no values; every other line is one.
    int used = lines.size();
    while (used > 0 && IsBlank(lines.at(used - 1)))
        --used;
    // All lines are parsed before the count is judged, so a bad line is reported ahead of a wrong
    // count. An empty line between values is such a bad line.
    for (int i = 0; i < used; ++i) {
        float value = 0.0f;
        if (!ParseValue(lines.at(i), &value))
            return RefuseValue(fault, i + 1, lines.at(i));
        if (i < ILLUMINANT_SPECTRUM_COUNT)
            record.Spectrum[i] = value;
    }
    if (used != ILLUMINANT_SPECTRUM_COUNT)
        return RefuseCount(fault, used);
    // The bare list carries no header, so these fields get fixed values and the date comes from
    // the caller.
    record.Device = 0;
    record.StartWavelength = BEGIN_NM;
    record.Pitch = PITCH_NM;
    record.EndWavelength = END_NM;
    record.Date = modified;
    return 0;
}

// Expects a format and a record that Output has checked. The bare format is the same value lines
// without the header and the block marks.
QByteArray Render(unsigned format, const tIlluminantData& data)
{
    QString text;
    if (format == FormatTagged) {
        // Both numbers are padded to two digits, which gives "01.00".
        const QString version = QStringLiteral("%1.%2")
                                    .arg(VERSION_MAJOR, 2, 10, QLatin1Char('0'))
                                    .arg(VERSION_MINOR, 2, 10, QLatin1Char('0'));
        const QStringList header = {
            QLatin1String(IDENTIFIER),
            QLatin1String(VERSION_KEY) + version,
            QLatin1String(CREATE_TIME_KEY) + data.Date,
            QLatin1String(INSTRUMENT_KEY) + DeviceText(data.Device),
            QLatin1String(BEGIN_KEY) + QString::number(data.StartWavelength),
            QLatin1String(PITCH_KEY) + QString::number(data.Pitch),
            QLatin1String(END_KEY) + QString::number(data.EndWavelength),
        };
        for (const QString& line : header)
            text += line + QStringLiteral("\n\n");
        text += QLatin1String(BLOCK_BEGIN) + QLatin1Char('\n');
    }
    for (const float value : data.Spectrum)
        text += ValueText(value) + QLatin1Char('\n');
    if (format == FormatTagged)
        text += QLatin1String(BLOCK_END) + QLatin1Char('\n');
    return text.toUtf8();
}

} // namespace

QString ValueText(float value)
{
    // A float needs at most about 50 decimals in fixed notation (its smallest
    // values); the common ones stay at the four a reader expects.
    constexpr int MOST_DECIMALS = 60;
    // Takes the fewest decimals that read back as the same float: 0.1f stays "0.1000", while
    // 12.34567f fails with "12.3457" and is written as "12.34567".
    for (int decimals = 4; decimals < MOST_DECIMALS; ++decimals) {
        const QString text = QString::number(double(value), 'f', decimals);
        if (float(text.toDouble()) == value)
            return text;
    }
    return QString::number(double(value), 'f', MOST_DECIMALS);
}

QString DeviceText(int device)
{
    if (device >= 1 && device <= 3)
        return QLatin1String(DEVICE_TEXT[device - 1]);
    return QStringLiteral("Unknown");
}

int DeviceOfText(const QString& text)
{
    for (int i = 0; i < 3; ++i) {
        if (text == QLatin1String(DEVICE_TEXT[i]))
            return i + 1;
    }
    return 0;
}

FuncRetCode Output(const QString& path, unsigned format, const tIlluminantData& data)
{
    // All checks and the rendering come before the path is touched, so a refused record leaves an
    // existing file as it was.
    if (format != FormatTagged && format != FormatValues)
        return ErrorFormat;
    if (!IsStandardRange(data.StartWavelength, data.Pitch, data.EndWavelength))
        return ErrorRecord;
    for (const float value : data.Spectrum) {
        if (!std::isfinite(value))
            return ErrorRecord;
    }
    const QByteArray bytes = Render(format, data);

    const QFileInfo target(path);
    // Clears the cause of an earlier export on this thread; the branch for devices and pipes does
    // not pass through CExportFile::Open, which would do it.
    CExportFile::SetLastError(QString());
    if (target.exists() && !target.isFile()) {
        // A device or pipe is written in place: it cannot be replaced.
        if (target.isDir()) {
            CExportFile::SetLastError(qt_error_string(EISDIR));
            return ErrorOpen;
        }
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            CExportFile::SetLastError(file.errorString());
            return ErrorOpen;
        }
        // The result is taken before the close, and the error state is looked at again after it,
        // since closing can fail too.
        const bool written = file.write(bytes) == bytes.size() && file.flush();
        file.close();
        if (written && file.error() == QFileDevice::NoError)
            return 0;
        CExportFile::SetLastError(file.errorString());
        return ErrorWrite;
    }
    CExportFile file;
    const FuncRetCode opened = file.Open(path);
    if (FuncFailed(opened))
        return ErrorOpen;
    // No Flush is needed for so few bytes: Commit hands on whatever the buffer still holds.
    file.Buffer().append(bytes.constData(), std::size_t(bytes.size()));
    return FuncSucceeded(file.Commit()) ? 0 : ErrorWrite;
}

FuncRetCode Parse(tIlluminantData& data, const QByteArray& bytes, unsigned format, const QString& modified,
                  Fault* fault)
{
    if (fault)
        *fault = Fault();
    if (format != FormatTagged && format != FormatValues)
        return ErrorStructure;
    if (bytes.size() > MaxFileBytes)
        return ErrorStructure;
    QStringList lines;
    const FuncRetCode split = SplitLines(bytes, &lines);
    if (FuncFailed(split))
        return split;
    // Working on a copy keeps the fields the file does not set and lets a failure halfway through
    // the values leave the caller's record alone.
    tIlluminantData record = data;
    const FuncRetCode result =
        format == FormatTagged ? ParseTagged(record, lines, fault) : ParseValues(record, lines, modified, fault);
    if (FuncSucceeded(result))
        data = record;
    return result;
}

FuncRetCode Input(tIlluminantData& data, const QString& path, unsigned format, Fault* fault)
{
    // Cleared here as well as in Parse, because the returns below come before Parse is reached and
    // must not leave the detail of an earlier call.
    if (fault)
        *fault = Fault();
    if (format != FormatTagged && format != FormatValues)
        return ErrorStructure;
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return ErrorOpen;
    // Spares reading a file that is plainly too large; the size is judged again in Parse on the
    // bytes actually read.
    if (info.size() > MaxFileBytes)
        return ErrorStructure;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return ErrorOpen;
    // Read one byte more than allowed, so that a file that grew is noticed.
    const QByteArray bytes = file.read(MaxFileBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return ErrorOpen;
    // Used by the bare format alone; the tagged one takes its date from the file.
    const QString modified = info.lastModified().toString(QStringLiteral("yyyyMMddhhmmss"));
    return Parse(data, bytes, format, modified, fault);
}

} // namespace IlluminantFile
