/*
 * Answers lookups on page sizes, colour spaces, channels, templates, patch positions and QR codes
 * from two sources: tables built in here and list files read from one directory. The constructor
 * sets the default directory and the translated names; Initialize then reads the lists into member
 * containers, and the list getters use those without going back to disk, so they find nothing
 * before it has run. The translated tables sit at file scope and are shared by all objects. The
 * barcode part writes a record out as QR text, picks an image size for that text, and derives a
 * short key that looks up another record in the list.
 */
#include "CResourceData.h"

#include "Units.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

#include <algorithm>
#include <cstring>

namespace {

struct tPageSize
{
    QString Name;
    int WidthMin;
    int HeightMin;
    int WidthMax;
    int HeightMax;
};

constexpr int PAGE_SIZE_COUNT = 9;
// The custom row is the last one. The searches loop up to this index to see the standard sizes
// alone, and return it to say that none matched, so a new standard size must go in before it.
constexpr int PAGE_SIZE_CUSTOM = 8;

// Page sizes in 0.01 mm; the standard sizes carry their size in the "min"
// columns, the custom row the smallest and largest custom page.
tPageSize PAGE_SIZE_TABLE[PAGE_SIZE_COUNT] = {
    {QStringLiteral("US Letter (Portrait)"), 21590, 27940, 0, 0},
    {QStringLiteral("US Letter (Landscape)"), 27940, 21590, 0, 0},
    {QStringLiteral("Tabloid"), 27940, 43180, 0, 0},
    {QStringLiteral("Legal"), 21590, 35560, 0, 0},
    {QStringLiteral("A4 (Portrait)"), 21000, 29700, 0, 0},
    {QStringLiteral("A4 (Landscape)"), 29700, 21000, 0, 0},
    {QStringLiteral("A3"), 29700, 42000, 0, 0},
    {QStringLiteral("A3+ (Portrait)"), 32900, 48300, 0, 0},
    {QStringLiteral("Custom"), 1000, 1000, 32900, 150000},
};

struct tColorSpace
{
    QStringList Titles;
    float Min;
    float Max;
    float Init;
};

constexpr unsigned COLOR_SPACE_COUNT = 7;

// Indexed directly by the colour space number, so the order of the rows must not change. Row 0
// gives the same empty titles and zeros as a number outside the table; a caller cannot tell the
// two apart.
const tColorSpace COLOR_SPACE_TABLE[COLOR_SPACE_COUNT] = {
    {{}, 0.0f, 0.0f, 0.0f},
    {{QStringLiteral("Red"), QStringLiteral("Green"), QStringLiteral("Blue")}, 0.0f, 255.0f, 255.0f},
    {{}, 0.0f, 100.0f, 0.0f},
    {{}, 0.0f, 100.0f, 0.0f},
    {{}, 0.0f, 100.0f, 0.0f},
    {{}, 0.0f, 100.0f, 0.0f},
    {{}, 0.0f, 100.0f, 0.0f},
};

struct tChannelRow
{
    const char* Name;
    int L;
    int A;
    int B;
};

const tChannelRow CHANNEL_TABLE[] = {
    {"Cyan", 6800, -4600, -5100},
    {"Magenta", 5700, 8700, -600},
    {"Yellow", 10000, -600, 10200},
    {"Black", 1500, 200, 100},
    {"Orange", 6900, 6400, 11200},
    {"Green", 3900, -6600, 2800},
    {"Red", 4900, 7900, 2000},
    {"Blue", 3600, 6100, -11100},
};

// Empty until SetTranslate fills it, because tr() needs the application's translators, which are
// not there during static initialization.
QStringList BARCODE_TABLE;

// Fixed size of the patch grid, not worked out from the CSV file: a file with positions beyond it
// needs these two numbers changed as well.
constexpr int PATCH_LOCATION_ROWS = 33;
constexpr int PATCH_LOCATION_COLUMNS = 49;

// A list field as a decimal number; anything else reads as 0.
int Number(const QString& field)
{
    bool ok = false;
    const int value = field.toInt(&ok, 10);
    return ok ? value : 0;
}

// Copies text into a fixed byte field: cut to its size, zero-filled, with no
// terminating zero when the text fills it.
void CopyField(char* field, size_t size, const QByteArray& text)
{
    // The fill comes first so that the bytes behind a short text are zero; FieldBytes relies on
    // that to find the end.
    std::memset(field, 0, size);
    std::memcpy(field, text.constData(), std::min(size, static_cast<size_t>(text.size())));
}

// A zero-filled copy of a fixed byte field, cut at its first zero byte.
QByteArray FieldBytes(const char* field, size_t size)
{
    // No zero byte means that the text fills the field, as CopyField allows, and the whole size is
    // taken. Reading it as an ordinary C string would run past the field.
    const char* end = static_cast<const char*>(std::memchr(field, 0, size));
    return QByteArray(field, static_cast<int>(end ? end - field : static_cast<ptrdiff_t>(size)));
}

// First word of a printer code's text, and its character at `index`
// (U+0000 beyond its end).
QString PrinterWord(const tVR8_BarcodeData& data)
{
    const QString text = QString::fromLatin1(FieldBytes(data.Text, sizeof data.Text));
    // Empty parts are kept, so a text that starts with a blank gives an empty first word rather
    // than the second word.
    return text.split(QLatin1Char(' '), Qt::KeepEmptyParts).value(0);
}

QChar At(const QString& word, int index)
{
    // The substitute character keeps a key built from a short word at three characters instead of
    // moving later ones forward.
    return index < word.size() ? word.at(index) : QChar(0);
}

bool IsPrinterCode(const tVR8_BarcodeData& data)
{
    // Compares exactly three bytes, so the type field needs no terminating zero.
    return std::memcmp(data.Type, "011", 3) == 0;
}

} // namespace

// The QCoreApplication must exist by now, since applicationDirPath depends on it. No list is read
// here, which leaves room to call SetListDirectory before Initialize.
CResourceData::CResourceData(QObject* parent)
    : QObject(parent)
    , m_listDirectory(QCoreApplication::applicationDirPath())
{
    SetTranslate();
}

// Overwrites the names in the shared tables with those of the current language. It must run again
// after a language change; name lists handed out earlier are copies and keep the old language.
void CResourceData::SetTranslate()
{
    BARCODE_TABLE = QStringList{tr("None"), tr("Exist")};
    PAGE_SIZE_TABLE[0].Name = tr("US Letter (Portrait)");
    PAGE_SIZE_TABLE[1].Name = tr("US Letter (Landscape)");
    PAGE_SIZE_TABLE[2].Name = tr("Tabloid");
    PAGE_SIZE_TABLE[3].Name = tr("Legal");
    PAGE_SIZE_TABLE[4].Name = tr("A4 (Portrait)");
    PAGE_SIZE_TABLE[5].Name = tr("A4 (Landscape)");
    // "A3" is the same in every language.
    PAGE_SIZE_TABLE[7].Name = tr("A3+ (Portrait)");
    PAGE_SIZE_TABLE[8].Name = tr("Custom");
}

void CResourceData::SetListDirectory(const QString& directory)
{
    m_listDirectory = directory;
}

// Every reader replaces what it read before, so calling this again reloads the lists. A list file
// that cannot be opened leaves its list without file entries and is not reported: the result is 0
// either way.
FuncRetCode CResourceData::Initialize()
{
    ReadBarcodeList();
    ReadBarcodeSizeList();
    ReadTemplateList();
    ReadInstrumentList();
    ReadPatchLocationList();
    ReadAddFileNameList();
    return 0;
}

FuncRetCode CResourceData::Finalize()
{
    return 0;
}

QStringList CResourceData::ReadLines(const QString& name) const
{
    QStringList lines;
    // The directory and the name are joined as they are, so each name passed in starts with its
    // own slash.
    QFile file(m_listDirectory + name);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return lines;
    QTextStream stream(&file);
    while (!stream.atEnd())
        lines << stream.readLine();
    return lines;
}

void CResourceData::ReadBarcodeList()
{
    m_barcodes.clear();
    // Built-in entry with a zeroed record, present even when the list file is missing.
    m_barcodes.insert(QStringLiteral("000"), tVR8_BarcodeData{});
    for (const QString& line : ReadLines(QStringLiteral("/Barcode.lst"))) {
        const QStringList fields = line.split(QLatin1Char(','), Qt::KeepEmptyParts);
        // A line is key, chart identifier and patch count. One with more or fewer fields is
        // skipped, so a comma inside the identifier loses the line; the record's other fields stay
        // zero.
        if (fields.size() != 3)
            continue;
        tVR8_BarcodeData record{};
        CopyField(record.ChartId, sizeof record.ChartId, fields[1].toLocal8Bit());
        record.PatchCount = Number(fields[2]);
        m_barcodes.insert(fields[0], record);
    }
}

// Reads version, modules per side and four capacities, one for each level 0 to 3. The rows keep
// the file's order, and GetBarcodeSize takes the first that is large enough, so the file must list
// smaller codes first.
void CResourceData::ReadBarcodeSizeList()
{
    m_barcodeSizes.clear();
    for (const QString& line : ReadLines(QStringLiteral("/BarcodeSize.lst"))) {
        const QStringList fields = line.split(QLatin1Char(','), Qt::KeepEmptyParts);
        if (fields.size() != 6)
            continue;
        BarcodeSize row;
        row.Version = Number(fields[0]);
        row.Modules = Number(fields[1]);
        for (int level = 0; level < 4; ++level)
            row.Capacity[level] = Number(fields[2 + level]);
        m_barcodeSizes << row;
    }
}

void CResourceData::ReadTemplateList()
{
    m_templates.clear();
    for (const QString& line : ReadLines(QStringLiteral("/Template.lst"))) {
        const QStringList fields = line.split(QLatin1Char(','), Qt::KeepEmptyParts);
        if (fields.size() < 4)
            continue;
        TemplateData row;
        row.Name = fields[0];
        row.TemplateType = Number(fields[1]);
        row.AdjustmentType = Number(fields[2]);
        // All fields from the fourth on are instrument numbers, as many as the line has. An empty
        // field, such as a trailing comma leaves, is added as 0.
        for (int i = 3; i < fields.size(); ++i)
            row.InstrumentNos << static_cast<unsigned>(Number(fields[i]));
        m_templates << row;
    }
}

void CResourceData::ReadInstrumentList()
{
    // Lines are taken unfiltered: a blank line keeps its place, and a name's position equals its
    // line number counted from 0.
    m_instruments = ReadLines(QStringLiteral("/Instrument.lst"));
}

void CResourceData::ReadPatchLocationList()
{
    m_patchLocations.clear();
    static const QRegularExpression header(QStringLiteral("^ID,Row,Column,Row,Column"));
    static const QRegularExpression data(QStringLiteral("^[0-9]"));
    // Lines before the column header are ignored even when they begin with a digit, so preamble
    // values are not taken for patches.
    bool inData = false;
    for (const QString& line : ReadLines(QStringLiteral("/12642-2_default.csv"))) {
        if (header.match(line).hasMatch()) {
            inData = true;
            continue;
        }
        if (!inData || line.isEmpty() || !data.match(line).hasMatch())
            continue;
        const QStringList fields = line.split(QLatin1Char(','), Qt::KeepEmptyParts);
        if (fields.size() < 5)
            continue; // a damaged line
        // The file gives row before column, while QPoint takes x first, so the fields are swapped.
        // The line "5,1,2,3,4" stores under patch 5 the points (2, 1) and (4, 3), x being the
        // column and y the row.
        m_patchLocations.insert(static_cast<unsigned>(Number(fields[0])),
                                qMakePair(QPoint(Number(fields[2]), Number(fields[1])),
                                          QPoint(Number(fields[4]), Number(fields[3]))));
    }
}

void CResourceData::ReadAddFileNameList()
{
    m_addFileNames.clear();
    for (const QString& line : ReadLines(QStringLiteral("/AddFileName.lst"))) {
        const QStringList fields = line.split(QLatin1Char(','), Qt::KeepEmptyParts);
        if (fields.size() == 2)
            m_addFileNames.insert(fields[0], fields[1]);
    }
}

// --- page sizes ---------------------------------------------------------

QStringList CResourceData::GetPageSizeNames() const
{
    QStringList names;
    for (const tPageSize& row : PAGE_SIZE_TABLE)
        names << row.Name;
    return names;
}

QString CResourceData::GetPageSizeName(int index) const
{
    return index >= 0 && index < PAGE_SIZE_COUNT ? PAGE_SIZE_TABLE[index].Name : QString();
}

int CResourceData::GetPageSizeWidthMin(int index) const
{
    // The exact width for a standard size, the smallest allowed width for the custom row, and 0
    // for an index outside the table.
    return index >= 0 && index < PAGE_SIZE_COUNT ? PAGE_SIZE_TABLE[index].WidthMin : 0;
}

int CResourceData::GetPageSizeHeightMin(int index) const
{
    return index >= 0 && index < PAGE_SIZE_COUNT ? PAGE_SIZE_TABLE[index].HeightMin : 0;
}

int CResourceData::GetPageSizeWidthMax(int index) const
{
    // Standard rows hold 0 here, so a maximum of 0 means that there is no range, not that the page
    // has no width.
    return index >= 0 && index < PAGE_SIZE_COUNT ? PAGE_SIZE_TABLE[index].WidthMax : 0;
}

int CResourceData::GetPageSizeHeightMax(int index) const
{
    return index >= 0 && index < PAGE_SIZE_COUNT ? PAGE_SIZE_TABLE[index].HeightMax : 0;
}

bool CResourceData::IsPageSizeCustom(int index) const
{
    return index == PAGE_SIZE_CUSTOM;
}

// Needs an exact match in 0.01 mm, width and height in that order: 21000 x 29700 gives row 4,
// 29700 x 21000 gives row 5, and 21001 x 29700 counts as custom.
int CResourceData::SearchPageSize(int width, int height) const
{
    for (int i = 0; i < PAGE_SIZE_CUSTOM; ++i) {
        if (PAGE_SIZE_TABLE[i].WidthMin == width && PAGE_SIZE_TABLE[i].HeightMin == height)
            return i;
    }
    return PAGE_SIZE_CUSTOM;
}

int CResourceData::SearchPageSize(unsigned unit, int width, int height) const
{
    for (int i = 0; i < PAGE_SIZE_CUSTOM; ++i) {
        // The table size goes through both conversions for the unit before it is compared, so the
        // arguments must match the converted size, which rounding may set apart from the table's
        // own figure.
        const int w = ConvertUnitData(unit, ConvertUnitDataFromMM(unit, PAGE_SIZE_TABLE[i].WidthMin));
        const int h = ConvertUnitData(unit, ConvertUnitDataFromMM(unit, PAGE_SIZE_TABLE[i].HeightMin));
        if (w == width && h == height)
            return i;
    }
    return PAGE_SIZE_CUSTOM;
}

// Finds a standard page that holds an area of this width and height, with 800 of the page width
// and 3300 of its height set aside. For 20000 x 24000, US Letter portrait fits, leaving 20790 x
// 24640. A4 portrait fits too and is narrower, but it is taller, so row 0 stays the result.
int CResourceData::SearchPageSizeWithin(int width, int height) const
{
    int result = PAGE_SIZE_CUSTOM;
    // Both start at 150000, above every standard width and height, so the first page that fits is
    // accepted.
    int bestWidth = PAGE_SIZE_TABLE[PAGE_SIZE_CUSTOM].HeightMax;
    int bestHeight = PAGE_SIZE_TABLE[PAGE_SIZE_CUSTOM].HeightMax;
    for (int i = 0; i < PAGE_SIZE_CUSTOM; ++i) {
        const tPageSize& row = PAGE_SIZE_TABLE[i];
        if (row.WidthMin - 800 < width)
            continue;
        // A later page must be smaller in both directions to replace the best one; among pages
        // that are smaller in just one, the earlier row wins.
        if (row.HeightMin - 3300 >= height && row.WidthMin < bestWidth && row.HeightMin < bestHeight) {
            bestWidth = row.WidthMin;
            bestHeight = row.HeightMin;
            result = i;
        }
    }
    return result;
}

// --- chart-design limits ------------------------------------------------

int CResourceData::GetLeftTopXMin() const
{
    return 400;
}

int CResourceData::GetLeftTopXMax() const
{
    // 32900 - 1000 = 31900, and it follows the custom row when that changes.
    return PAGE_SIZE_TABLE[PAGE_SIZE_CUSTOM].WidthMax - 1000;
}

int CResourceData::GetLeftTopYMin() const
{
    return 0;
}

int CResourceData::GetLeftTopYMax() const
{
    return PAGE_SIZE_TABLE[PAGE_SIZE_CUSTOM].HeightMax - 3900;
}

int CResourceData::GetPatchCountRowMin() const
{
    return 1;
}

int CResourceData::GetPatchCountRowMax() const
{
    // Uses the same 3300 that SearchPageSizeWithin sets aside: (150000 - 3300) / 600 is 244.5, cut
    // to 244 whole rows.
    return (PAGE_SIZE_TABLE[PAGE_SIZE_CUSTOM].HeightMax - 3300) / 600;
}

int CResourceData::GetPatchCountColumnMin() const
{
    return 1;
}

int CResourceData::GetPatchCountColumnMax() const
{
    // The counterpart for the width, with 800 set aside: (32900 - 800) / 600 is 53.5, cut to 53
    // columns.
    return (PAGE_SIZE_TABLE[PAGE_SIZE_CUSTOM].WidthMax - 800) / 600;
}

// --- colour spaces and channels ----------------------------------------

QStringList CResourceData::GetColorSpaceTitles(unsigned cs) const
{
    return cs < COLOR_SPACE_COUNT ? COLOR_SPACE_TABLE[cs].Titles : QStringList();
}

float CResourceData::GetColorSpaceMin(unsigned cs) const
{
    return cs < COLOR_SPACE_COUNT ? COLOR_SPACE_TABLE[cs].Min : 0.0f;
}

float CResourceData::GetColorSpaceMax(unsigned cs) const
{
    return cs < COLOR_SPACE_COUNT ? COLOR_SPACE_TABLE[cs].Max : 0.0f;
}

float CResourceData::GetColorSpaceInit(unsigned cs) const
{
    return cs < COLOR_SPACE_COUNT ? COLOR_SPACE_TABLE[cs].Init : 0.0f;
}

QList<tSetting::Channel> CResourceData::GetChannels()
{
    QList<tSetting::Channel> channels;
    // These names do not pass through tr(), so they stay the same in every language.
    for (const tChannelRow& row : CHANNEL_TABLE)
        channels.append({QString::fromLatin1(row.Name), row.L, row.A, row.B});
    return channels;
}

QStringList CResourceData::GetBarcodeNames() const
{
    return BARCODE_TABLE;
}

// --- templates and instruments -------------------------------------------

QStringList CResourceData::GetTemplateNames() const
{
    QStringList names;
    for (const TemplateData& row : m_templates)
        names << row.Name;
    return names;
}

int CResourceData::GetTemplateType(int index) const
{
    // -1 marks an index outside the list, which differs from the 0 that an unreadable field in the
    // file gives.
    return index >= 0 && index < m_templates.size() ? m_templates[index].TemplateType : -1;
}

int CResourceData::GetAdjustmentType(int index) const
{
    return index >= 0 && index < m_templates.size() ? m_templates[index].AdjustmentType : -1;
}

QList<unsigned> CResourceData::GetInstrumentNos(int index) const
{
    return index >= 0 && index < m_templates.size() ? m_templates[index].InstrumentNos : QList<unsigned>();
}

QStringList CResourceData::GetInstrumentNames() const
{
    return m_instruments;
}

// --- patch locations and additional file names ---------------------------

QPoint CResourceData::GetPatchLocation(int id, PatchLocationType type) const
{
    const auto it = m_patchLocations.constFind(static_cast<unsigned>(id));
    // An unknown patch gives (0, 0), the same as a stored point of zeros. A negative id becomes a
    // large unsigned number that no line of the file can supply.
    if (it == m_patchLocations.constEnd())
        return QPoint(0, 0);
    return type == PatchLocationFirst ? it->first : it->second;
}

int CResourceData::GetPatchLocationRowNumber() const
{
    return PATCH_LOCATION_ROWS;
}

int CResourceData::GetPatchLocationColumnNumber() const
{
    return PATCH_LOCATION_COLUMNS;
}

QString CResourceData::GetAddFileName(const QString& key) const
{
    static const QRegularExpression space(QStringLiteral("\\s"));
    // Only the part before the first whitespace is looked up: "AB 12" finds the entry for "AB". A
    // key that has no entry gives an empty string.
    const int cut = key.indexOf(space);
    return m_addFileNames.value(cut < 0 ? key : key.left(cut));
}

// --- QR payload ---------------------------------------------------------

QString CResourceData::CreateBarcodeString(const tVR8_BarcodeData& data) const
{
    QString text = QStringLiteral("VR-8:0000");
    text += QString::fromLocal8Bit(FieldBytes(data.ChartId, sizeof data.ChartId));
    auto append = [&text](quint32 value, int base) {
        text += QLatin1Char(':');
        text += QString::number(value, base);
    };
    append(static_cast<quint32>(data.SheetCount), 10);
    append(static_cast<quint32>(data.SheetNumber), 10);
    append(static_cast<quint32>(data.PatchCount), 10);
    append(static_cast<quint32>(data.AreaCount), 10);
    // The record holds 50 areas; a larger count never reads beyond them.
    const quint32 areas = std::min<quint32>(static_cast<quint32>(data.AreaCount), VR8_BARCODE_AREA_MAX);
    // The bound is taken on the unsigned value, so a negative count ends at the maximum too.
    for (quint32 i = 0; i < areas; ++i) {
        append(static_cast<quint32>(data.AreaLayout[i].RowCount), 10);
        append(static_cast<quint32>(data.AreaLayout[i].ColumnCount), 10);
        append(static_cast<quint32>(data.AreaLayout[i].PatchCount), 10);
    }
    // Codes are written in lower-case hexadecimal without padding; through the unsigned conversion
    // -1 becomes "ffffffff".
    for (int code : data.Codes)
        append(static_cast<quint32>(code), 16);
    // The text is the last field, so colons within it do not shift any other.
    text += QLatin1Char(':');
    text += QString::fromLocal8Bit(FieldBytes(data.Text, sizeof data.Text));
    return text;
}

// Side length in pixels of the QR image for the record, margins included, or 0 when the level is
// not 0 to 3 or no listed code is large enough.
int CResourceData::GetBarcodeSize(const tVR8_BarcodeData& data, int level, int pixelsPerModule) const
{
    if (level < 0 || level > 3)
        return 0;
    const int length = CreateBarcodeString(data).size();
    for (const BarcodeSize& row : m_barcodeSizes) {
        // The capacity must exceed the length; an equal one moves on to the next row. The 8
        // modules are the margin of 4 on both sides that GetBarcodeImageMargin gives: 21 modules
        // at 4 pixels make (21 + 8) * 4 = 116.
        if (row.Capacity[level] > length)
            return (row.Modules + 8) * pixelsPerModule;
    }
    return 0;
}

int CResourceData::GetBarcodeImageMargin(int pixelsPerModule) const
{
    return 4 * pixelsPerModule;
}

QString CResourceData::GetBarcodeDensityBalanceKey(const tVR8_BarcodeData& data) const
{
    if (!IsPrinterCode(data))
        return QStringLiteral("0000");
    const QString word = PrinterWord(data);
    // The kind, then the first and tenth characters of the word: kind '1' with "ABCDEFGHIJ" gives
    // "1AJ".
    return QString(QLatin1Char(data.Kind)) + At(word, 0) + At(word, 9);
}

QString CResourceData::GetBarcodeColorDensityControlKey(const tVR8_BarcodeData& data) const
{
    if (!IsPrinterCode(data))
        return QStringLiteral("0000");
    const QString word = PrinterWord(data);
    // The kind, then the third and fourth characters: kind '5' with "ABCDEFGHIJ" gives "5CD".
    return QString(QLatin1Char(data.Kind)) + At(word, 2) + At(word, 3);
}

// The kind decides which characters of the text form the key. The two groups of ranges do not
// overlap and together cover 0 to 9 and A to L; any other kind, lower-case letters included, gets
// "0000".
QString CResourceData::CreateBarcodeKey(const tVR8_BarcodeData& data) const
{
    const char kind = data.Kind;
    if ((kind >= '0' && kind <= '4') || (kind >= 'E' && kind <= 'L'))
        return GetBarcodeDensityBalanceKey(data);
    if ((kind >= '5' && kind <= '9') || (kind >= 'A' && kind <= 'D'))
        return GetBarcodeColorDensityControlKey(data);
    return QStringLiteral("0000");
}

tVR8_BarcodeData CResourceData::ConvertBarcodeData(const tVR8_BarcodeData& data) const
{
    // A key without an entry gives a zeroed record, so the caller sees an empty chart identifier
    // rather than an error.
    return m_barcodes.value(CreateBarcodeKey(data), tVR8_BarcodeData{});
}

// Collects the entries whose second and third characters match, whatever their first one is, by
// going through the whole list. Asking for '0' and '0' also returns the built-in "000" entry.
QList<QPair<QString, tVR8_BarcodeData>> CResourceData::GetBarcodeData(QChar second, QChar third) const
{
    QList<QPair<QString, tVR8_BarcodeData>> entries;
    for (auto it = m_barcodes.constBegin(); it != m_barcodes.constEnd(); ++it) {
        const QString& key = it.key();
        // The length is tested first because at() must not be called beyond the end of a short key
        // from the file.
        if (key.size() >= 3 && key.at(1) == second && key.at(2) == third)
            entries.append(qMakePair(key, it.value()));
    }
    return entries;
}
