// The QR image of VR8_CreateBarcodeImage: a real symbol of the payload's text form that a QR reader
// (ZXing) decodes, sized as the program computes it, and the parser of that text form.
#include "VR8SDKSimulator.h"

#include <ZXing/ReadBarcode.h>

#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>

namespace {

// Fills in a one-sheet record. The chart ID is copied without a terminator and cut at 16 bytes,
// the longest ID the parser rows accept. AreaCount keeps the given number while the layout loop
// stops at 50, so a count of 60 gives a record that claims 60 areas but describes 50. Instrument
// and Type stay zero.
tVR8_BarcodeData Payload(const char* chart, int areas = 1)
{
    tVR8_BarcodeData p{};
    std::memcpy(p.ChartId, chart, std::min<size_t>(std::strlen(chart), 16));
    p.SheetCount = 1;
    p.SheetNumber = 1;
    p.PatchCount = 100;
    p.AreaCount = areas;
    for (int a = 0; a < std::min(areas, 50); ++a)
        p.AreaLayout[a] = tVR8_BarcodeAreaLayout{10, 10, 100};
    return p;
}

// Returns the raw bytes of the QR symbol in the image file, or an empty array when no valid symbol
// is read, so a comparison with the expected text also catches an unreadable image. The optional
// `loaded` receives the image as it is in the file, before the grey conversion.
QByteArray Decode(const QString& path, QImage* loaded = nullptr)
{
    QImage image(path);
    if (loaded)
        *loaded = image;
    image = image.convertToFormat(QImage::Format_Grayscale8);
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    // The view takes the row stride from QImage, which pads rows to four bytes: an image 259
    // pixels wide has rows of 260 bytes. The view only points at the pixels, so `image` must live
    // until the read is done.
    const ZXing::ImageView view(image.constBits(), image.width(), image.height(), ZXing::ImageFormat::Lum,
                                int(image.bytesPerLine()));
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    if (!result.isValid())
        return QByteArray();
    // The bytes are compared rather than ZXing's text, which would bring a guess at the character
    // set into the result.
    const ZXing::ByteArray& bytes = result.bytes();
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), int(bytes.size()));
}

} // namespace

class tst_VR8SDKBarcode : public QObject
{
    Q_OBJECT

private slots:
    void symbolDecodesToTextForm_data();
    void symbolDecodesToTextForm();
    void refusedArguments();
    void parseTextForm_data();
    void parseTextForm();

private:
    // Holds every image the tests write and is deleted with the test object. The rows use
    // different file names, so one row cannot decode the image of another.
    QTemporaryDir m_dir;
};

void tst_VR8SDKBarcode::symbolDecodesToTextForm_data()
{
    QTest::addColumn<QByteArray>("chart");
    QTest::addColumn<int>("areas");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("side"); // (modules + 8) x 7
    // 41 characters fit version 3 (29 modules, 42 bytes at level M); 42 need version 4 (33 modules).
    QTest::newRow("example record") << QByteArray("ABC") << 1 << "a.png"
                                    << QByteArray("VR-8:0000ABC:1:1:100:1:10:10:100:0:0:0:0:") << (29 + 8) * 7;
    QTest::newRow("as long as the capacity") << QByteArray("ABCD") << 1 << "b.png"
                                             << QByteArray("VR-8:0000ABCD:1:1:100:1:10:10:100:0:0:0:0:") << (33 + 8) * 7;
    QTest::newRow("TIFF") << QByteArray("ABC") << 1 << "c.tif"
                          << QByteArray("VR-8:0000ABC:1:1:100:1:10:10:100:0:0:0:0:") << (29 + 8) * 7;
    // The text keeps the count of 60 as it was given but lists only the 50 areas a record has room
    // for. The side is 0 because this row does not fix the symbol's version.
    QByteArray fifty("VR-8:0000Z:1:1:100:60");
    for (int a = 0; a < 50; ++a)
        fifty += ":10:10:100";
    fifty += ":0:0:0:0:";
    QTest::newRow("area count beyond the record") << QByteArray("Z") << 60 << "d.png" << fifty << 0;
}

void tst_VR8SDKBarcode::symbolDecodesToTextForm()
{
    QFETCH(QByteArray, chart);
    QFETCH(int, areas);
    QFETCH(QString, file);
    QFETCH(QByteArray, text);
    QFETCH(int, side);
    QVERIFY(m_dir.isValid());
    const QByteArray path = QFile::encodeName(m_dir.filePath(file));
    tVR8_BarcodeData payload = Payload(chart.constData(), areas);
    // Payload leaves these two fields zero. Both take exactly four bytes with no terminator and
    // form the start of the expected text, "VR-8:0000".
    std::memcpy(payload.Instrument, "VR-8", 4);
    std::memcpy(payload.Type, "0000", 4);
    // Level 1 is M, the level the capacities in the data rows refer to, and 7 is the pixels per
    // module by which the expected sides are multiplied.
    const int level = 1, ppm = 7;
    QCOMPARE(VR8_CreateBarcodeImage(path.constData(), &payload, &level, &ppm), 0);
    QImage image;
    QCOMPARE(Decode(QString::fromLocal8Bit(path), &image), text);
    if (side)
        QCOMPARE(image.width(), side);
    QCOMPARE(image.width(), image.height());
    QCOMPARE(image.dotsPerMeterX(), 11811); // 300 dpi
    // The quiet zone of 4 modules is white.
    for (int x = 0; x < 28; ++x)
        QCOMPARE(qGray(image.pixel(x, image.height() / 2)), 255);
}

// Each call spoils one argument and leaves the others valid, so the returned code can only come
// from that one. This is why level and ppm are put back before the file errors are tried.
void tst_VR8SDKBarcode::refusedArguments()
{
    const tVR8_BarcodeData payload = Payload("ABC");
    const QByteArray path = QFile::encodeName(m_dir.filePath("x.png"));
    int level = 4, ppm = 7;
    QCOMPARE(VR8_CreateBarcodeImage(path.constData(), &payload, &level, &ppm), int(VR8_ERR_ARGUMENT));
    level = -1;
    QCOMPARE(VR8_CreateBarcodeImage(path.constData(), &payload, &level, &ppm), int(VR8_ERR_ARGUMENT));
    level = 1;
    ppm = 0;
    QCOMPARE(VR8_CreateBarcodeImage(path.constData(), &payload, &level, &ppm), int(VR8_ERR_ARGUMENT));
    ppm = 7;
    QCOMPARE(VR8_CreateBarcodeImage("/nonexistent-folder/x.png", &payload, &level, &ppm), int(VR8_ERR_FILE));
    QCOMPARE(VR8_CreateBarcodeImage(QFile::encodeName(m_dir.filePath("x.unknownformat")).constData(), &payload,
                                    &level, &ppm),
             int(VR8_ERR_FILE));
    // Fifty areas of the largest numbers do not fit into any symbol at level H.
    tVR8_BarcodeData huge = Payload("HUGE", 50);
    for (auto& a : huge.AreaLayout)
        a = tVR8_BarcodeAreaLayout{-1, -1, -1};
    // The text is filled to its last byte, without a terminator. Together with 150 long numbers it
    // exceeds the 1273 bytes that the largest QR symbol holds at level H.
    std::memset(huge.Text, 'x', sizeof huge.Text);
    level = 3;
    QCOMPARE(VR8_CreateBarcodeImage(path.constData(), &huge, &level, &ppm), int(VR8_ERR_BARCODE_TOO_LONG));
    // One check at the end covers the refused calls above that were given this path: none of them
    // may leave a file behind.
    QVERIFY(!QFile::exists(m_dir.filePath("x.png")));
}

void tst_VR8SDKBarcode::parseTextForm_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("example") << QByteArray("VR-8:0000ABC:1:1:100:1:10:10:100:0:0:0:0:") << true;
    // The free text comes last, so it may contain colons itself: here it is "a:b". The codes
    // before it accept hexadecimal digits such as ff.
    QTest::newRow("codes and text") << QByteArray("VR-8:0000CHART 1:3:2:6:2:1:3:3:1:3:3:ff:0:1000:0:a:b") << true;
    QTest::newRow("16-byte chart id") << QByteArray("VR-8:0000ABCDEFGHIJKLMNOP:1:1:1:1:1:1:1:0:0:0:0:") << true;
    QTest::newRow("17-byte chart id") << QByteArray("VR-8:0000ABCDEFGHIJKLMNOPQ:1:1:1:1:1:1:1:0:0:0:0:") << false;
    QTest::newRow("another instrument") << QByteArray("VR-6:0000ABC:1:1:100:1:10:10:100:0:0:0:0:") << false;
    // Two areas need six numbers and the codes four more, but only seven numbers follow the count.
    QTest::newRow("areas missing") << QByteArray("VR-8:0000ABC:1:1:100:2:10:10:100:0:0:0:0:") << false;
    QTest::newRow("51 areas") << QByteArray("VR-8:0000ABC:1:1:100:51:0:0:0:0:") << false;
    QTest::newRow("not a number") << QByteArray("VR-8:0000ABC:x:1:100:1:10:10:100:0:0:0:0:") << false;
    // This is 2 to the power of 32, the first value that no longer fits; it must be refused, not
    // wrapped to 0.
    QTest::newRow("beyond 32 bits") << QByteArray("VR-8:0000ABC:4294967296:1:100:1:10:10:100:0:0:0:0:") << false;
    QTest::newRow("FAIL") << QByteArray("FAIL") << false;
    // A printer's density chart: type "011", the kind, then the print ID and the printer's address.
    QTest::newRow("printer code") << QByteArray("VR-8:0111:T00000000A 127.0.0.1") << true;
    QTest::newRow("printer code, kind E") << QByteArray("VR-8:011E:T00000000A 192.168.0.7") << true;
    // The kind is found by its position, so even a colon is taken as the kind and the next colon
    // as the separator.
    QTest::newRow("printer code, kind ':'") << QByteArray("VR-8:011::P1 10.0.0.1") << true;
    QTest::newRow("printer code, empty text") << QByteArray("VR-8:0111:") << true;
    QTest::newRow("printer code, 512 bytes of text") << QByteArray("VR-8:0111:") + QByteArray(512, 'x') << true;
    QTest::newRow("printer code, 513 bytes of text") << QByteArray("VR-8:0111:") + QByteArray(513, 'x') << false;
    QTest::newRow("printer code without a kind") << QByteArray("VR-8:011") << false;
    QTest::newRow("printer code without its colon") << QByteArray("VR-8:0111T00000000A 127.0.0.1") << false;
    QTest::newRow("printer code, a control character as kind") << QByteArray("VR-8:011\t:P1 10.0.0.1") << false;
}

void tst_VR8SDKBarcode::parseTextForm()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, valid);
    tVR8_BarcodeData payload{};
    QCOMPARE(VR8Sim_ParseBarcodeText(text.constData(), &payload), valid ? 0 : -1);
    if (!valid)
        return;
    // The text of the parsed record, drawn and decoded, is the text again.
    const QByteArray path = QFile::encodeName(m_dir.filePath("round.png"));
    const int level = 1, ppm = 4;
    QCOMPARE(VR8_CreateBarcodeImage(path.constData(), &payload, &level, &ppm), 0);
    QCOMPARE(Decode(QString::fromLocal8Bit(path)), text);
    QCOMPARE(QByteArray(payload.Instrument, 4), QByteArray("VR-8"));
    if (text.startsWith("VR-8:011")) {
        // Type, kind and free text of the printer's code, as the program reads them.
        QCOMPARE(QByteArray(payload.Type, 3), QByteArray("011"));
        // In "VR-8:0111:..." bytes 5 to 7 are the type, byte 8 the kind and byte 9 the colon, so
        // the free text starts at 10. Its length is bounded by the field because the longest text
        // may leave no room for a terminator.
        QCOMPARE(payload.Kind, text.at(8));
        QCOMPARE(QByteArray(payload.Text, int(qstrnlen(payload.Text, sizeof payload.Text))), text.mid(10));
    } else {
        QCOMPARE(QByteArray(payload.Type, 3), QByteArray("000"));
    }
}

QTEST_GUILESS_MAIN(tst_VR8SDKBarcode)
#include "tst_VR8SDKBarcode.moc"
