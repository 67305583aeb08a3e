/*
 * Turns a chart's barcode record into colon-separated text, reads that text back into a record,
 * and draws it as a QR symbol in an image file. TextForm chooses between the printer form and the
 * chart form by the record's type, while ParseTextForm chooses by the text's prefix, so the two
 * must change together. Write takes its text from TextForm, encodes it twice with libqrencode,
 * first to settle the symbol size and then for the real symbol, and paints the modules into a
 * QImage.
 */
#include "CVR8BarcodeWriter.h"

#include <QImage>
#include <QList>

#include <qrencode.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// A field that fills its whole array has no terminator, so the search stops at size and the full
// width is returned; "AB" followed by zeros gives "AB".
QByteArray Field(const char* bytes, int size)
{
    const char* end = static_cast<const char*>(std::memchr(bytes, 0, size_t(size)));
    return QByteArray(bytes, end ? int(end - bytes) : size);
}

// Keeps the 32-bit pattern in a signed field: 4294967295 is stored as -1, and TextForm's cast to
// uint32_t prints 4294967295 again. On failure value is left alone.
bool ToUnsigned(const QByteArray& text, int base, int32_t& value)
{
    if (text.isEmpty())
        return false;
    bool ok = false;
    const qulonglong v = text.toULongLong(&ok, base);
    if (!ok || v > 0xFFFFFFFFull)
        return false;
    value = int32_t(uint32_t(v));
    return true;
}

// libqrencode allocates the symbol, so it must go back through QRcode_free and not through delete.
struct QRcodeDeleter {
    void operator()(QRcode* code) const { QRcode_free(code); }
};

} // namespace

namespace {

// A printer's density chart: "VR-8:011", its kind character, ":" and the free text.
const QByteArray kPrinterPrefix("VR-8:011");

bool IsPrinterCode(const tVR8_BarcodeData& payload)
{
    return std::memcmp(payload.Type, "011", sizeof payload.Type) == 0;
}

} // namespace

QByteArray CVR8BarcodeWriter::TextForm(const tVR8_BarcodeData& payload)
{
    if (IsPrinterCode(payload))
        return kPrinterPrefix + payload.Kind + ':' + Field(payload.Text, sizeof payload.Text);
    QByteArray text("VR-8:0000");
    text += Field(payload.ChartId, sizeof payload.ChartId);
    text += ':' + QByteArray::number(uint32_t(payload.SheetCount));
    text += ':' + QByteArray::number(uint32_t(payload.SheetNumber));
    text += ':' + QByteArray::number(uint32_t(payload.PatchCount));
    text += ':' + QByteArray::number(uint32_t(payload.AreaCount));
    // The area count written above is the record's own, so a record whose count is out of range
    // gives a text that ParseTextForm refuses.
    const int areas = std::clamp(payload.AreaCount, 0, int(VR8_MAX_AREAS)); // never beyond the record
    for (int a = 0; a < areas; ++a) {
        text += ':' + QByteArray::number(uint32_t(payload.AreaLayout[a].RowCount));
        text += ':' + QByteArray::number(uint32_t(payload.AreaLayout[a].ColumnCount));
        text += ':' + QByteArray::number(uint32_t(payload.AreaLayout[a].PatchCount));
    }
    for (int32_t code : payload.Codes)
        text += ':' + QByteArray::number(uint32_t(code), 16);
    text += ':' + Field(payload.Text, sizeof payload.Text);
    return text;
}

bool CVR8BarcodeWriter::ParseTextForm(const QByteArray& text, tVR8_BarcodeData& payload)
{
    // Filled locally and copied out only on success, so a refused text leaves the caller's record
    // untouched; unused bytes stay zero.
    tVR8_BarcodeData p{};
    if (text.startsWith(kPrinterPrefix)) {
        // The kind is one printable character; the text after the colon (the print ID and the printer's
        // address) is kept as it is, up to the record's 512 bytes.
        const int kindAt = kPrinterPrefix.size();
        // The length test comes first because it covers both index reads after it. "VR-8:011A:" is
        // the shortest form accepted, with kind A and an empty text.
        if (text.size() < kindAt + 2 || text[kindAt] < ' ' || text[kindAt] > '~' || text[kindAt + 1] != ':')
            return false;
        const QByteArray rest = text.mid(kindAt + 2);
        if (rest.size() > int(sizeof p.Text))
            return false;
        std::memcpy(p.Instrument, "VR-8", 4);
        std::memcpy(p.Type, "011", 3);
        p.Kind = text[kindAt];
        std::memcpy(p.Text, rest.constData(), size_t(rest.size()));
        payload = p;
        return true;
    }
    if (!text.startsWith("VR-8:0000"))
        return false;
    // Skips the nine characters of the prefix. Ten parts is the least possible: chart id, four
    // counts, no areas, four codes and the text, which may be empty.
    const QList<QByteArray> parts = text.mid(9).split(':');
    if (parts.size() < 10 || parts[0].size() > int(sizeof p.ChartId))
        return false;
    std::memcpy(p.ChartId, parts[0].constData(), size_t(parts[0].size()));
    if (!ToUnsigned(parts[1], 10, p.SheetCount) || !ToUnsigned(parts[2], 10, p.SheetNumber)
        || !ToUnsigned(parts[3], 10, p.PatchCount) || !ToUnsigned(parts[4], 10, p.AreaCount))
        return false;
    // Counts above 2147483647 arrive here as negative numbers. Passing this test makes every index
    // below valid: two areas need 5 + 6 + 4 + 1 = 16 parts.
    if (p.AreaCount < 0 || p.AreaCount > VR8_MAX_AREAS || parts.size() < 5 + 3 * p.AreaCount + 4 + 1)
        return false;
    int i = 5;
    for (int a = 0; a < p.AreaCount; ++a) {
        if (!ToUnsigned(parts[i], 10, p.AreaLayout[a].RowCount) || !ToUnsigned(parts[i + 1], 10, p.AreaLayout[a].ColumnCount)
            || !ToUnsigned(parts[i + 2], 10, p.AreaLayout[a].PatchCount))
            return false;
        i += 3;
    }
    for (int c = 0; c < 4; ++c)
        if (!ToUnsigned(parts[i++], 16, p.Codes[c]))
            return false;
    // The free text is the rest, colons included.
    QByteArray rest = parts[i];
    // The split also cut the free text at its colons; "a:b" came as two parts and is joined again.
    for (int k = i + 1; k < parts.size(); ++k)
        rest += ':' + parts[k];
    if (rest.size() > int(sizeof p.Text))
        return false;
    std::memcpy(p.Text, rest.constData(), size_t(rest.size()));
    std::memcpy(p.Instrument, "VR-8", 4);
    std::memcpy(p.Type, "000", 3);
    p.Kind = '0';
    payload = p;
    return true;
}

int CVR8BarcodeWriter::Write(const char* path, const tVR8_BarcodeData& payload, int level, int pixelsPerModule)
{
    if (!path || !*path || level < 0 || level > 3 || pixelsPerModule < 1 || pixelsPerModule > 100)
        return VR8_ERR_ARGUMENT;
    const QByteArray text = TextForm(payload);
    const QRecLevel ec = static_cast<QRecLevel>(int(QR_ECLEVEL_L) + level);
    // The symbol is the smallest version whose byte capacity exceeds the text, which is the size that
    // the program computes for the chart from its list of QR sizes.
    QByteArray probe = text;
    // One extra byte forces a capacity greater than the text: 17 bytes would just fit version 1 at
    // level L, but the 18-byte probe moves the symbol to version 2.
    probe.append('\0');
    std::unique_ptr<QRcode, QRcodeDeleter> sized(
        QRcode_encodeData(probe.size(), reinterpret_cast<const unsigned char*>(probe.constData()), 0, ec));
    if (!sized)
        return VR8_ERR_BARCODE_TOO_LONG;
    // The probe's version is passed as the minimum; the shorter text fits it, so the size stays
    // and the extra zero byte is not in the symbol.
    std::unique_ptr<QRcode, QRcodeDeleter> code(
        QRcode_encodeData(text.size(), reinterpret_cast<const unsigned char*>(text.constData()), sized->version, ec));
    if (!code)
        return VR8_ERR_BARCODE_TOO_LONG;
    const int modules = code->width;
    // Adds the blank margin of four modules on each side that QR readers need: 21 modules at 4
    // pixels give (21 + 8) * 4 = 116 pixels.
    const int side = (modules + 8) * pixelsPerModule;
    QImage image(side, side, QImage::Format_Grayscale8);
    image.fill(255);
    for (int y = 0; y < modules; ++y)
        for (int x = 0; x < modules; ++x) {
            // Only the lowest bit of a libqrencode module says dark; the higher bits tell its role
            // in the symbol.
            if (!(code->data[y * modules + x] & 1))
                continue;
            for (int dy = 0; dy < pixelsPerModule; ++dy) {
                // The row is fetched through scanLine because QImage pads rows to a multiple of
                // four bytes.
                uchar* row = image.scanLine((y + 4) * pixelsPerModule + dy);
                std::memset(row + (x + 4) * pixelsPerModule, 0, size_t(pixelsPerModule));
            }
        }
    const int dotsPerMeter = 11811; // 300 dpi
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    // QImage picks the format from the path's extension, so an unknown extension ends in
    // VR8_ERR_FILE just as an unwritable path does.
    return image.save(QString::fromLocal8Bit(path)) ? VR8_OK : VR8_ERR_FILE;
}
