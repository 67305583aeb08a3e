/*
 * Checks reading and writing of illuminant files in two layouts: format 0 is a tagged text with
 * header keywords and a spectrum block, format 1 is bare value lines. The helpers build file texts
 * and records. The tests put them in a temporary folder and go through CIODataFile or straight to
 * IlluminantFile, comparing result codes, record fields and file bytes. Most input comes from data
 * functions whose columns the test of the same name fetches. Two rules run through the cases: a
 * refused read leaves the record as it was, and a refused write leaves the disk as it was.
 */
#include <QtTest>

#include <QTemporaryDir>

#include "CIODataFile.h"
#include "IlluminantFile.h"

namespace {

// The fixed range 300 to 780 nm in steps of 5 gives (780 - 300) / 5 + 1 = 97 values, so N - 1 and
// N + 1 below are the nearest wrong counts.
constexpr int N = ILLUMINANT_SPECTRUM_COUNT;

// Values 0.5, 1.5, 2.5 ... as written with four decimals.
QStringList ValueLines(int count)
{
    // Halves are exact in binary, so the text of a value and the float read from it agree without
    // rounding. For N lines the last value is 96.5.
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << QString::number(i + 0.5, 'f', 4);
    return lines;
}

// A tagged file as the program writes it, with the header lines given.
QByteArray Tagged(const QStringList& header, const QStringList& values, bool closed = true)
{
    // With closed set to false the end tag is left out, which gives a file that stops inside its
    // spectrum block.
    QStringList lines = header;
    lines << QStringLiteral("#BEGIN_SPECTRUM_DATA") << values;
    if (closed)
        lines << QStringLiteral("#END_SPECTRUM_DATA");
    return (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
}

QStringList Header(const QString& version = QStringLiteral("01.00"),
                   const QString& instrument = QStringLiteral("Qelvarin VR-3"),
                   const QString& begin = QStringLiteral("300"))
{
    return { QStringLiteral("#DATA_IDENTIFIER,ENVIRON_LIGHT_DATA"), QString(),
             QStringLiteral("#FORMAT_VERSION,") + version, QString(),
             QStringLiteral("#CREATE_TIME,20240305070809"), QString(),
             QStringLiteral("#INSTRUMENTATION,") + instrument, QString(),
             QStringLiteral("#BEGIN_WAVELENGTH,") + begin, QString(),
             QStringLiteral("#PITCH_WAVELENGTH,5"), QString(),
             QStringLiteral("#END_WAVELENGTH,780"), QString() };
}

tIlluminantData Record(int begin = 300, int pitch = 5, int end = 780)
{
    // The defaults give a record the writer accepts; other ranges serve to have it refused. Device
    // 2 belongs to the instrument text that Header() uses by default. The spectrum holds multiples
    // of a quarter, from 0 to 24, which four decimals hold without loss.
    tIlluminantData record;
    record.Name = QStringLiteral("Booth");
    record.Date = QStringLiteral("20240305070809");
    record.Device = 2;
    record.StartWavelength = begin;
    record.Pitch = pitch;
    record.EndWavelength = end;
    for (int i = 0; i < N; ++i)
        record.Spectrum[i] = float(i) * 0.25f;
    return record;
}

// The 97 values of a CIE table (nm,value with a header line).
QVector<double> CieTable(const QString& name)
{
    // The folder comes in as a string literal macro from the build. A table that cannot be opened
    // gives an empty list, so the caller has to test for that before using the values.
    QFile file(QStringLiteral(MERVIK_CIE_DIR "/") + name);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QVector<double> values;
    file.readLine();
    while (!file.atEnd()) {
        const QList<QByteArray> fields = file.readLine().trimmed().split(',');
        // Lines that do not split into two fields, such as an empty last line, are passed over.
        // The caller's check of the size shows whether too many were dropped.
        if (fields.size() == 2)
            values << fields[1].toDouble();
    }
    return values;
}

} // namespace

// QtTest runs the private slots as tests, and a slot ending in _data fills the table for the slot
// of the same name. No state is kept in the class, so every test makes its own folder and record.
class TestIlluminantFile : public QObject
{
    Q_OBJECT

private slots:
    void reader_data();
    void reader();
    void failedReadLeavesTheRecord();
    void oversizedFileIsRefusedBeforeReading();
    void missingFileAndFolder();
    void writer_data();
    void writer();
    void writtenLayout();
    void failedWriteKeepsTheOlderFile();
    void writeToFullDevice();
    void cieIlluminantsRoundTrip_data();
    void cieIlluminantsRoundTrip();
    void refusedFileSaysWhy_data();
    void refusedFileSaysWhy();
    void dimLampReadsBackAsStored_data();
    void dimLampReadsBackAsStored();
    void valueText_data();
    void valueText();
};

// The last three columns matter only when the expected result is 0, because reader() returns early
// otherwise; refused rows carry fillers there. The rows expect 70010 where the shape is wrong,
// such as count, range or format, and 70011 where the content cannot be taken, such as a word for
// a number or broken encoding.
void TestIlluminantFile::reader_data()
{
    QTest::addColumn<uint>("format");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("device");
    QTest::addColumn<float>("lastValue");
    QTest::addColumn<QString>("date");

    // ValueLines(N) ends at 96 + 0.5, so the last value shows that the whole block was read and
    // not just its start.
    const float last = N - 0.5f;
    QTest::newRow("tagged as written") << 0u << Tagged(Header(), ValueLines(N)) << 0 << 2 << last << "20240305070809";
    QTest::newRow("tagged with CR LF")
        << 0u << Tagged(Header(), ValueLines(N)).replace("\n", "\r\n") << 0 << 2 << last << "20240305070809";
    QTest::newRow("version 2.7 accepted") << 0u << Tagged(Header("2.7"), ValueLines(N)) << 0 << 2 << last << "20240305070809";
    // A version without a dot and one with a letter in it fail differently: the first counts as
    // not given, the second as malformed.
    QTest::newRow("version of one part ignored") << 0u << Tagged(Header("1"), ValueLines(N)) << 70010 << 0 << 0.f << QString();
    QTest::newRow("version 1.x") << 0u << Tagged(Header("1.x"), ValueLines(N)) << 70011 << 0 << 0.f << QString();
    // An instrument text that matches no known device does not refuse the file; the device is just
    // read as 0.
    QTest::newRow("instrument with a trailing blank")
        << 0u << Tagged(Header("01.00", "Qelvarin VR-6 "), ValueLines(N)) << 0 << 0 << last << "20240305070809";
    QTest::newRow("LX-610K instrument") << 0u << Tagged(Header("01.00", "Qelvarin LX-610K"), ValueLines(N)) << 0 << 3
                                        << last << "20240305070809";
    // 305 is a valid integer but the wrong start, hence 70010. The next row spells 300 with two
    // letters O, which is no integer at all, hence 70011.
    QTest::newRow("range other than 300/5/780")
        << 0u << Tagged(Header("01.00", "Qelvarin VR-3", "305"), ValueLines(N)) << 70010 << 0 << 0.f << QString();
    QTest::newRow("wavelength no integer")
        << 0u << Tagged(Header("01.00", "Qelvarin VR-3", "3OO"), ValueLines(N)) << 70011 << 0 << 0.f << QString();
    QTest::newRow("96 values") << 0u << Tagged(Header(), ValueLines(N - 1)) << 70010 << 0 << 0.f << QString();
    QTest::newRow("98 values") << 0u << Tagged(Header(), ValueLines(N + 1)) << 70010 << 0 << 0.f << QString();
    QTest::newRow("no spectrum block")
        << 0u << (Header().join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8() << 70010 << 0 << 0.f << QString();
    QTest::newRow("file ends inside the block") << 0u << Tagged(Header(), ValueLines(40), false) << 70010 << 0 << 0.f << QString();
    // A wavelength keyword between the values spoils the block, while the create time in the next
    // case is still obeyed there. The two rows pin down that difference.
    QStringList moved = ValueLines(N);
    moved.insert(10, QStringLiteral("#END_WAVELENGTH,780"));
    QTest::newRow("wavelength keyword inside the block") << 0u << Tagged(Header(), moved) << 70010 << 0 << 0.f << QString();
    // The date inside the block comes after the one in the header and replaces it, and the line is
    // not counted as a value: the 97 values are still complete.
    QStringList dated = ValueLines(N);
    dated.insert(10, QStringLiteral("#CREATE_TIME,20250101000000"));
    QTest::newRow("create time inside the block is a keyword")
        << 0u << Tagged(Header(), dated) << 0 << 2 << last << "20250101000000";
    QStringList word = ValueLines(N);
    word[5] = QStringLiteral("abc");
    QTest::newRow("value no number") << 0u << Tagged(Header(), word) << 70011 << 0 << 0.f << QString();
    // Number parsers commonly take "nan" and "inf" as valid, so a reader that only asks whether
    // the conversion worked would let them into the spectrum.
    QStringList nan = ValueLines(N);
    nan[5] = QStringLiteral("nan");
    QTest::newRow("nan") << 0u << Tagged(Header(), nan) << 70011 << 0 << 0.f << QString();
    QStringList inf = ValueLines(N);
    inf[96] = QStringLiteral("-inf");
    QTest::newRow("inf") << 1u << (inf.join('\n') + '\n').toUtf8() << 70011 << 0 << 0.f << QString();
    // 1e300 fits a double but lies far beyond the largest float, about 3.4e38. The range has to be
    // checked before narrowing, or the value would become infinite.
    QStringList huge = ValueLines(N);
    huge[0] = QStringLiteral("1e300");
    QTest::newRow("beyond float") << 1u << (huge.join('\n') + '\n').toUtf8() << 70011 << 0 << 0.f << QString();
    // The stray keyword has the wrong value 999 on purpose: if lines ahead of the identifier were
    // obeyed, it would show up as a wrong range.
    QStringList header = Header();
    header.prepend(QStringLiteral("#BEGIN_WAVELENGTH,999"));
    QTest::newRow("keywords before the identifier ignored") << 0u << Tagged(header, ValueLines(N)) << 0 << 2 << last << "20240305070809";
    // Byte 200 lies within the begin tag of the spectrum block. The 70011 expected here differs
    // from the 70010 of the row without a block, so the zero byte itself must be noticed.
    QByteArray binary = Tagged(Header(), ValueLines(N));
    binary[200] = '\0';
    QTest::newRow("binary content") << 0u << binary << 70011 << 0 << 0.f << QString();
    // 0xC3 opens a two-byte sequence and 0x28 cannot continue one. Offset 60 is the start of the
    // create time line, so the damage sits in the header and not in a value.
    QByteArray badUtf8 = Tagged(Header(), ValueLines(N));
    badUtf8.insert(60, "\xC3\x28");
    QTest::newRow("invalid UTF-8") << 0u << badUtf8 << 70011 << 0 << 0.f << QString();
    // This line and the next both hold nothing but the digit 1. The one of 100000 digits is
    // refused with 70010, the one of 300 digits gets as far as being read as a number and is too
    // large for a float.
    QTest::newRow("endless line") << 1u << QByteArray(100000, '1') << 70010 << 0 << 0.f << QString();
    QTest::newRow("long line within size") << 1u << QByteArray(300, '1') << 70011 << 0 << 0.f << QString();
    // The bare layout has no room for a date, so reader() takes the expected date from the file's
    // modification time and does not look at the date column in these rows.
    QTest::newRow("values as written") << 1u << (ValueLines(N).join('\n') + '\n').toUtf8() << 0 << 0 << last << "20240305070809";
    // Empty and blank lines are accepted after the last value only. An empty line between values
    // is refused, as refusedFileSaysWhy_data() shows.
    QTest::newRow("values followed by empty lines")
        << 1u << (ValueLines(N).join('\n') + "\n\n \r\n\n").toUtf8() << 0 << 0 << last << "20240305070809";
    // There are 100 values here and then a word. The word decides the result: 70011 and not the
    // 70010 of a wrong count.
    QTest::newRow("values followed by more lines")
        << 1u << (ValueLines(N + 3).join('\n') + "\nrest\n").toUtf8() << 70011 << 0 << 0.f << QString();
    QTest::newRow("96 values only") << 1u << (ValueLines(N - 1).join('\n') + '\n').toUtf8() << 70010 << 0 << 0.f << QString();
    QTest::newRow("empty values file") << 1u << QByteArray() << 70010 << 0 << 0.f << QString();
    QTest::newRow("unknown format") << 2u << Tagged(Header(), ValueLines(N)) << 70010 << 0 << 0.f << QString();
}

void TestIlluminantFile::reader()
{
    QFETCH(uint, format);
    QFETCH(QByteArray, bytes);
    QFETCH(int, result);
    QFETCH(int, device);
    QFETCH(float, lastValue);
    QFETCH(QString, date);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("light.uid"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();

    // The name is not part of either layout, so it must come through untouched, whether the read
    // succeeds or fails.
    tIlluminantData record;
    record.Name = QStringLiteral("kept");
    // Read as the model reads it, through the file-format service.
    CIODataFile files(nullptr);
    QCOMPARE(files.InputIlluminantFormat(record, path, format), result);
    QCOMPARE(record.Name, QStringLiteral("kept"));
    if (result != 0)
        return;
    QCOMPARE(record.Device, device);
    QCOMPARE(record.StartWavelength, 300);
    QCOMPARE(record.Pitch, 5);
    QCOMPARE(record.EndWavelength, 780);
    QCOMPARE(record.Spectrum[0], 0.5f);
    QCOMPARE(record.Spectrum[N - 1], lastValue);
    if (format == 0) {
        QCOMPARE(record.Date, date);
    } else {
        // The stamp is compared with the file's own time and not with the clock, so the test does
        // not depend on how long it runs.
        const QDateTime modified = QFileInfo(path).lastModified();
        QCOMPARE(record.Date, modified.toString(QStringLiteral("yyyyMMddhhmmss")));
    }
}

void TestIlluminantFile::failedReadLeavesTheRecord()
{
    // The record starts with values that differ from those in the text: Spectrum[3] is 0.75 here
    // and 3.5 in the lines, and the date passed to Parse() is another one too. A field taken over
    // too early would therefore be seen.
    tIlluminantData record = Record();
    const tIlluminantData before = record;
    // 96 values: the range would be set by a partial read.
    QCOMPARE(IlluminantFile::Parse(record, (ValueLines(N - 1).join('\n') + '\n').toUtf8(), 1, "20260101000000"),
             70010);
    QCOMPARE(record.Device, before.Device);
    QCOMPARE(record.Date, before.Date);
    QCOMPARE(record.Spectrum[3], before.Spectrum[3]);
}

void TestIlluminantFile::oversizedFileIsRefusedBeforeReading()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.uid"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // A valid beginning followed by a long tail of value lines.
    file.write((ValueLines(N).join('\n') + '\n').toUtf8());
    // One byte above the limit is the smallest size that has to be refused. The file begins with
    // 97 valid values, so the result cannot come from a bad first line.
    QVERIFY(file.resize(IlluminantFile::MaxFileBytes + 1));
    file.close();
    tIlluminantData record;
    QCOMPARE(IlluminantFile::Input(record, path, 1), 70010);
    QCOMPARE(record.StartWavelength, 0);
}

void TestIlluminantFile::missingFileAndFolder()
{
    QTemporaryDir dir;
    tIlluminantData record;
    QCOMPARE(IlluminantFile::Input(record, dir.filePath(QStringLiteral("none.uid2")), 0), 70001);
    // A folder given as the path and a target whose folder does not exist give the same code as a
    // file that is not there: 70001, could not be opened.
    QCOMPARE(IlluminantFile::Input(record, dir.path(), 0), 70001);
    QCOMPARE(IlluminantFile::Output(dir.filePath(QStringLiteral("no/such/folder.uid2")), 0, Record()), 70001);
}

void TestIlluminantFile::writer_data()
{
    QTest::addColumn<uint>("format");
    QTest::addColumn<int>("begin");
    QTest::addColumn<int>("pitch");
    QTest::addColumn<int>("end");
    // 0 means that the spectrum stays as Record() made it; any other value, NaN included, is put
    // into one place of it by writer().
    QTest::addColumn<float>("special");
    QTest::addColumn<int>("result");

    QTest::newRow("tagged") << 0u << 300 << 5 << 780 << 0.f << 0;
    QTest::newRow("values") << 1u << 300 << 5 << 780 << 0.f << 0;
    // An unknown format is 70009 when writing, whereas the reader answers 70010 to one.
    QTest::newRow("format 7") << 7u << 300 << 5 << 780 << 0.f << 70009;
    QTest::newRow("cleared record") << 0u << 0 << 0 << 0 << 0.f << 70012;
    // 380 to 730 nm in steps of 10 is consistent in itself, with 36 values, but only the one fixed
    // range can be written.
    QTest::newRow("other range") << 1u << 380 << 10 << 730 << 0.f << 70012;
    QTest::newRow("nan value") << 0u << 300 << 5 << 780 << std::numeric_limits<float>::quiet_NaN() << 70012;
}

void TestIlluminantFile::writer()
{
    QFETCH(uint, format);
    QFETCH(int, begin);
    QFETCH(int, pitch);
    QFETCH(int, end);
    QFETCH(float, special);
    QFETCH(int, result);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.uid2"));
    tIlluminantData record = Record(begin, pitch, end);
    if (special != 0.f || std::isnan(special))
        record.Spectrum[7] = special;
    // Written and read back as the model does, through the file-format service.
    CIODataFile files(nullptr);
    QCOMPARE(files.OutputIlluminantFormat(path, format, record), result);
    // A refused record or format leaves no file behind.
    QCOMPARE(QFile::exists(path), result == 0);
    if (result != 0)
        return;
    tIlluminantData back;
    QCOMPARE(files.InputIlluminantFormat(back, path, format), 0);
    for (int i = 0; i < N; ++i)
        QCOMPARE(back.Spectrum[i], record.Spectrum[i]);
    // Only the tagged layout names the instrument. Bare values lose it, so the device reads back
    // as 0 although 2 was stored.
    QCOMPARE(back.Device, format == 0 ? 2 : 0);
}

void TestIlluminantFile::writtenLayout()
{
    QTemporaryDir dir;
    tIlluminantData record = Record();
    // No instrument text belongs to device 9, so the header has to say Unknown. The first value,
    // 0.00004, would vanish with four decimals, and the second shows that short values are still
    // padded to four.
    record.Device = 9;
    record.Spectrum[0] = 0.00004f;
    record.Spectrum[1] = 1.f;
    const QString path = dir.filePath(QStringLiteral("a.uid2"));
    QCOMPARE(IlluminantFile::Output(path, 0, record), 0);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    // 15 lines up to the begin tag, 97 values and the end tag make 113; splitting after the final
    // LF adds one empty piece, so 114.
    QCOMPARE(lines.size(), 15 + N + 1 + 1); // the text ends with LF
    QCOMPARE(lines[0], QByteArray("#DATA_IDENTIFIER,ENVIRON_LIGHT_DATA"));
    QCOMPARE(lines[1], QByteArray());
    QCOMPARE(lines[2], QByteArray("#FORMAT_VERSION,01.00"));
    QCOMPARE(lines[4], QByteArray("#CREATE_TIME,20240305070809"));
    QCOMPARE(lines[6], QByteArray("#INSTRUMENTATION,Unknown"));
    QCOMPARE(lines[8], QByteArray("#BEGIN_WAVELENGTH,300"));
    QCOMPARE(lines[10], QByteArray("#PITCH_WAVELENGTH,5"));
    QCOMPARE(lines[12], QByteArray("#END_WAVELENGTH,780"));
    QCOMPARE(lines[14], QByteArray("#BEGIN_SPECTRUM_DATA"));
    QCOMPARE(lines[15], QByteArray("0.00004"));
    QCOMPARE(lines[16], QByteArray("1.0000"));
    QCOMPARE(lines[15 + N], QByteArray("#END_SPECTRUM_DATA"));
}

void TestIlluminantFile::failedWriteKeepsTheOlderFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("keep.uid"));
    QCOMPARE(IlluminantFile::Output(path, 1, Record()), 0);
    // The file object lives only inside the lambda, so the file is closed again before the next
    // Output() tries to write to the same path.
    const QByteArray before = [&] { QFile f(path); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    tIlluminantData bad = Record();
    bad.Pitch = 0;
    // Both refusals, for a bad record and for an unknown format, must happen before the target is
    // touched; the byte comparison at the end would show a truncated or rewritten file.
    QCOMPARE(IlluminantFile::Output(path, 1, bad), 70012);
    QCOMPARE(IlluminantFile::Output(path, 5, Record()), 70009);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
}

void TestIlluminantFile::writeToFullDevice()
{
    // On Linux this device can be opened but fails every write for lack of space, which separates
    // the write error 70002 from the open error 70001. Other platforms lack it and skip the test.
    if (!QFileInfo::exists(QStringLiteral("/dev/full")))
        QSKIP("no /dev/full here");
    QCOMPARE(IlluminantFile::Output(QStringLiteral("/dev/full"), 0, Record()), 70002);
    // A writer that fills a temporary file and renames it over the target would turn the device
    // into a regular file.
    QVERIFY(!QFileInfo(QStringLiteral("/dev/full")).isFile()); // still the device
}

void TestIlluminantFile::cieIlluminantsRoundTrip_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<uint>("format");
    QTest::newRow("A, tagged") << "illuminant_A_5nm.csv" << 0u;
    QTest::newRow("A, values") << "illuminant_A_5nm.csv" << 1u;
    QTest::newRow("D65, tagged") << "illuminant_D65_5nm.csv" << 0u;
    QTest::newRow("D65, values") << "illuminant_D65_5nm.csv" << 1u;
}

void TestIlluminantFile::cieIlluminantsRoundTrip()
{
    QFETCH(QString, table);
    QFETCH(uint, format);
    const QVector<double> values = CieTable(table);
    // The empty list is tested first so that a missing table is reported with its path and not
    // just as a wrong count.
    QVERIFY2(!values.isEmpty(), qPrintable(QStringLiteral("cannot read the CIE table " MERVIK_CIE_DIR "/") + table));
    QCOMPARE(values.size(), N);
    tIlluminantData record = Record();
    for (int i = 0; i < N; ++i)
        record.Spectrum[i] = float(values[i]);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cie"));
    QCOMPARE(IlluminantFile::Output(path, format, record), 0);
    tIlluminantData back;
    QCOMPARE(IlluminantFile::Input(back, path, format), 0);
    // Every value comes back as the float that was stored.
    for (int i = 0; i < N; ++i)
        QVERIFY2(back.Spectrum[i] == record.Spectrum[i], qPrintable(QStringLiteral("%1 nm").arg(300 + 5 * i)));
}

// Besides the result code, the rows give the reason stored in the fault. The count has meaning
// only for the kind Count, line and text only for the kind Value; elsewhere they are fillers and
// not compared.
void TestIlluminantFile::refusedFileSaysWhy_data()
{
    QTest::addColumn<uint>("format");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("text");

    const auto values = [](const QStringList& lines) { return (lines.join('\n') + '\n').toUtf8(); };
    // The enumerators are held as int because the table's column is declared as int; test data
    // types must be known to Qt's meta-type system.
    const int count = IlluminantFile::Fault::Count;
    const int value = IlluminantFile::Fault::Value;
    QTest::newRow("uid of 98 values") << 1u << values(ValueLines(N + 1)) << 70010 << count << N + 1 << 0 << QString();
    // A lamp measured every nanometre from 380 to 780 nm.
    QTest::newRow("uid of a 1 nm lamp") << 1u << values(ValueLines(401)) << 70010 << count << 401 << 0 << QString();
    QTest::newRow("uid of 96 values") << 1u << values(ValueLines(N - 1)) << 70010 << count << N - 1 << 0 << QString();
    QTest::newRow("empty uid") << 1u << QByteArray() << 70010 << count << 0 << 0 << QString();
    QTest::newRow("uid2 of 98 values") << 0u << Tagged(Header(), ValueLines(N + 1)) << 70010 << count << N + 1 << 0
                                       << QString();
    QTest::newRow("uid2 of a 1 nm lamp") << 0u << Tagged(Header(), ValueLines(401)) << 70010 << count << 401 << 0
                                         << QString();
    // The count is the number of values found before the text ended, 40 here, not the number that
    // was expected.
    QTest::newRow("uid2 cut short in its values") << 0u << Tagged(Header(), ValueLines(40), false) << 70010 << count
                                                  << 40 << 0 << QString();
    QStringList nan = ValueLines(N);
    nan[4] = QStringLiteral("nan");
    QTest::newRow("uid with nan") << 1u << values(nan) << 70011 << value << 0 << 5 << "nan";
    // The header takes 15 lines: the fifth value is line 20.
    QTest::newRow("uid2 with nan") << 0u << Tagged(Header(), nan) << 70011 << value << 0 << 20 << "nan";
    QStringList word = ValueLines(N);
    word[60] = QStringLiteral("bright");
    QTest::newRow("uid with a word") << 1u << values(word) << 70011 << value << 0 << 61 << "bright";
    QStringList gap = ValueLines(N);
    gap[10] = QString();
    QTest::newRow("uid with an empty line among its values") << 1u << values(gap) << 70011 << value << 0 << 11
                                                             << QString();
    QStringList comma = ValueLines(N);
    comma[96] = QStringLiteral("96,5");
    QTest::newRow("uid2 with a decimal comma") << 0u << Tagged(Header(), comma) << 70011 << value << 0 << 15 + N
                                               << "96,5";
    // A wrong range is refused without a reason: the kind stays None, so a caller cannot count on
    // details for each refusal.
    QTest::newRow("uid2 of another range") << 0u << Tagged(Header("01.00", "Qelvarin VR-3", "380"), ValueLines(N))
                                           << 70010 << int(IlluminantFile::Fault::None) << 0 << 0 << QString();
}

void TestIlluminantFile::refusedFileSaysWhy()
{
    QFETCH(uint, format);
    QFETCH(QByteArray, bytes);
    QFETCH(int, result);
    QFETCH(int, kind);
    QFETCH(int, count);
    QFETCH(int, line);
    QFETCH(QString, text);

    QTemporaryDir dir;
    const QString path = dir.filePath(format == 0 ? QStringLiteral("lamp.uid2") : QStringLiteral("lamp.uid"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();

    // The record is filled beforehand so that the loop at the end can tell an untouched spectrum
    // from one overwritten by the refused file.
    tIlluminantData record = Record();
    const tIlluminantData before = record;
    IlluminantFile::Fault fault;
    CIODataFile files(nullptr);
    QCOMPARE(files.InputIlluminantFormat(record, path, format, &fault), result);
    QCOMPARE(int(fault.kind), kind);
    if (kind == IlluminantFile::Fault::Count)
        QCOMPARE(fault.count, count);
    if (kind == IlluminantFile::Fault::Value) {
        QCOMPARE(fault.line, line);
        QCOMPARE(fault.text, text);
    }
    // Nothing of a refused file is taken.
    for (int i = 0; i < N; ++i)
        QCOMPARE(record.Spectrum[i], before.Spectrum[i]);
}

void TestIlluminantFile::dimLampReadsBackAsStored_data()
{
    QTest::addColumn<uint>("format");
    QTest::newRow("uid2") << 0u;
    QTest::newRow("uid") << 1u;
}

void TestIlluminantFile::dimLampReadsBackAsStored()
{
    QFETCH(uint, format);
    // A dim lamp: a smooth spectrum from 2e-5 to 1.2e-4, which four decimals
    // would turn into steps of 0 and 0.0001.
    tIlluminantData record = Record();
    for (int i = 0; i < N; ++i) {
        // x runs from 0 to 1, so the squared sine is 0 at both ends and 1 at index 48. That gives
        // 2e-5 at the edges and 1.2e-4 in the middle.
        const double x = double(i) / (N - 1);
        record.Spectrum[i] = float(2e-5 + 1e-4 * std::sin(3.14159265 * x) * std::sin(3.14159265 * x));
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dim"));
    CIODataFile files(nullptr);
    QCOMPARE(files.OutputIlluminantFormat(path, format, record), 0);
    tIlluminantData back;
    QCOMPARE(files.InputIlluminantFormat(back, path, format), 0);
    for (int i = 0; i < N; ++i)
        QVERIFY2(back.Spectrum[i] == record.Spectrum[i],
                 qPrintable(QStringLiteral("%1 nm: %2 read back as %3")
                                .arg(300 + 5 * i)
                                .arg(double(record.Spectrum[i]), 0, 'g', 9)
                                .arg(double(back.Spectrum[i]), 0, 'g', 9)));
}

// The rows show the rule for the number of decimals: at least four, and more only where four would
// not give the same float back. 0.1 stays at four, 2e-5 needs five, and 123.456789 becomes
// 123.45679 because 123.4568 would be another float.
void TestIlluminantFile::valueText_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("one") << 1.f << "1.0000";
    QTest::newRow("zero") << 0.f << "0.0000";
    QTest::newRow("a quarter") << 0.25f << "0.2500";
    QTest::newRow("a dim value") << 2e-5f << "0.00002";
    QTest::newRow("a tenth") << 0.1f << "0.1000";
    QTest::newRow("many digits") << 123.456789f << "123.45679";
}

void TestIlluminantFile::valueText()
{
    QFETCH(float, value);
    QFETCH(QString, text);
    QCOMPARE(IlluminantFile::ValueText(value), text);
    // This tests the row and not ValueText(): the expected text must itself read back as the
    // value.
    QCOMPARE(float(text.toDouble()), value);
}

// The guiless main creates no GUI application, so the tests run without a display. The moc file
// has to be included below because the class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestIlluminantFile)
#include "tst_illuminantfile.moc"
