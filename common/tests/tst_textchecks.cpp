/*
 * Checks the text, name and address helpers against tables of inputs and expected results. Qt Test
 * calls a slot ending in _data first, then runs the slot of the same name once per row, where
 * QFETCH reads the columns by the names given to addColumn. A renamed column or slot therefore has
 * to change in both places. The rows share no state and can be reordered or extended freely.
 */
#include "common/TextChecks.h"

#include <QtTest>

class TestTextChecks : public QObject
{
    Q_OBJECT

private slots:
    void asciiPart_data()
    {
        // The expected part is the unbroken beginning of the text that lies between blank (0x20)
        // and tilde (0x7E). Nothing after the first other character comes back, however printable
        // it is.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("part");
        QTest::newRow("plain") << QStringLiteral("Chart 01_$%+-~") << QStringLiteral("Chart 01_$%+-~");
        QTest::newRow("empty") << QString() << QString();
        // The first character already fails, so the result is empty; the tab is not skipped to
        // reach "Chart".
        QTest::newRow("leading tab") << QStringLiteral("\tChart") << QString();
        QTest::newRow("stops at newline") << QStringLiteral("ab\ncd") << QStringLiteral("ab");
        // The literal is split because a hex escape takes in every hex digit that follows:
        // unsplit, \x7fcd would be one escape and not DEL followed by "cd".
        QTest::newRow("stops at DEL") << QStringLiteral("ab\x7f"
                                                        "cd")
                                      << QStringLiteral("ab");
        // These are narrow literals, so fromUtf8 gets the right bytes only when the compiler's
        // execution character set is UTF-8.
        QTest::newRow("stops at e acute") << QString::fromUtf8("caf\u00e9 noir") << QStringLiteral("caf");
        QTest::newRow("stops at kana") << QString::fromUtf8("AB\u30c1\u30e3\u30fc\u30c8") << QStringLiteral("AB");
        QTest::newRow("blank and tilde are printable") << QStringLiteral(" ~") << QStringLiteral(" ~");
    }

    void asciiPart()
    {
        QFETCH(QString, text);
        QFETCH(QString, part);
        QCOMPARE(GetStringAsciiPart(text), part);
        // Ties the two functions together: a text is ASCII exactly when nothing was cut from it.
        // "ab\ncd" keeps 2 of 5 characters and must give false; the empty text keeps 0 of 0 and
        // must give true.
        QCOMPARE(CheckAsciiString(text), part.size() == text.size());
    }

    void chartNameFrom_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("result");
        const QString kana = QString::fromUtf8("\u30c1\u30e3\u30fc\u30c8");
        // Only the last extension goes, so "My Chart.2.xml" keeps its inner dot and gives "My
        // Chart.2".
        QTest::newRow("non-ASCII name takes the file name")
            << kana << QStringLiteral("/home/u/My Chart.2.xml") << QStringLiteral("My Chart.2");
        QTest::newRow("ASCII name wins over the path")
            << QStringLiteral("Target") << QStringLiteral("/x/Other.csv") << QStringLiteral("Target");
        // A mixed name is not passed over for the path: its ASCII beginning is enough, as long as
        // it isn't empty.
        QTest::newRow("ASCII beginning of a mixed name")
            << QStringLiteral("IT8") + kana << QStringLiteral("/x/Other.csv") << QStringLiteral("IT8");
        QTest::newRow("file name without extension")
            << QString() << QStringLiteral("/data/charts/Proof") << QStringLiteral("Proof");
        // The extension has to be looked for after the last slash. Cutting the whole path at its
        // last dot would leave "/data/v1" and give "v1" in place of "Proof".
        QTest::newRow("dot in a folder name only")
            << QString() << QStringLiteral("/data/v1.2/Proof") << QStringLiteral("Proof");
        QTest::newRow("file name cut to its ASCII beginning")
            << QString() << QStringLiteral("/x/Chart") + kana + QStringLiteral(".txt") << QStringLiteral("Chart");
        QTest::newRow("bare file name") << QString() << QStringLiteral("ECI2002.txt") << QStringLiteral("ECI2002");
        // With no ASCII beginning in either source the result is empty, so a caller has to be
        // ready for an empty name.
        QTest::newRow("nothing usable") << kana << QStringLiteral("/x/") + kana + QStringLiteral(".xml") << QString();
    }

    void chartNameFrom()
    {
        QFETCH(QString, name);
        QFETCH(QString, path);
        QFETCH(QString, result);
        QCOMPARE(GetChartNameFrom(name, path), result);
    }

    // The one naming rule of both windows' chart imports.
    void importedChartName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("result");
        // The two flags are independent: cleaned reports characters lost to the character rule,
        // cut reports a name shortened to the length limit.
        QTest::addColumn<bool>("cleaned");
        QTest::addColumn<bool>("cut");
        QTest::newRow("kept whole") << QStringLiteral("Press A1 $%+_-") << QStringLiteral("/x/a.xml")
                                    << QStringLiteral("Press A1 $%+_-") << false << false;
        // Unlike GetChartNameFrom, this rule drops single characters and goes on behind them. Both
        // blanks around the dropped omega stay, which is why the result has two in a row.
        QTest::newRow("letters beyond ASCII dropped, the rest kept")
            << QString::fromUtf8("D\u00fcse \u03a9 50% + $") << QStringLiteral("/x/a.xml")
            << QStringLiteral("Dse  50% + $") << true << false;
        // The blank before the dropped accented letter stays as well, so the result ends in a
        // blank: nothing is trimmed here.
        QTest::newRow("brackets and dot dropped") << QString::fromUtf8("Press (A).1 \u00e9")
                                                  << QStringLiteral("/x/a.xml") << QStringLiteral("Press A1 ") << true
                                                  << false;
        QTest::newRow("no name: the file's, as it is") << QString() << QStringLiteral("/x/Proof 2.csv")
                                                       << QStringLiteral("Proof 2") << false << false;
        // First the extension .ti2 goes, then the dot inside "1.4" is dropped as a character,
        // which turns it into "14" and sets cleaned.
        QTest::newRow("no name: the file's, cleaned") << QString() << QStringLiteral("/x/i1_RGB_Scan_1.4.ti2")
                                                      << QStringLiteral("i1_RGB_Scan_14") << true << false;
        // The flag is true although "Proof" itself lost nothing, because the characters of the
        // given name were dropped before the path was used.
        QTest::newRow("unusable name: the file's") << QString::fromUtf8("\u30c1\u30e3") << QStringLiteral("/x/Proof.xml")
                                                   << QStringLiteral("Proof") << true << false;
        // Blanks are allowed characters, so no character is dropped and cleaned stays false, yet a
        // name of blanks alone still counts as no name.
        QTest::newRow("blanks only: the file's") << QStringLiteral("   ") << QStringLiteral("/x/Proof.xml")
                                                 << QStringLiteral("Proof") << false << false;
        QTest::newRow("nothing usable") << QString::fromUtf8("\u30c1") << QString::fromUtf8("/x/\u30c1.xml") << QString()
                                        << true << false;
        QTest::newRow("cut to the limit") << QString(101, QLatin1Char('n')) << QStringLiteral("/x/a.xml")
                                          << QString(100, QLatin1Char('n')) << false << true;
        // Fixes the order of the steps. The input has 102 characters; dropping the dot leaves 101,
        // and the cut leaves "a" and 99 times "n". Cutting first would keep "a." and 98 times "n",
        // and cleaning would then leave only 99 characters.
        QTest::newRow("cleaned, then cut") << QStringLiteral("a.") + QString(100, QLatin1Char('n'))
                                           << QStringLiteral("/x/a.xml")
                                           << QStringLiteral("a") + QString(99, QLatin1Char('n')) << true << true;
    }

    void importedChartName()
    {
        QFETCH(QString, name);
        QFETCH(QString, path);
        QFETCH(QString, result);
        QFETCH(bool, cleaned);
        QFETCH(bool, cut);
        // The limit of 100 belongs to the rows with 101 and 102 characters; another value here
        // needs new lengths there.
        const tImportedChartName imported = GetImportedChartName(name, path, 100);
        QCOMPARE(imported.name, result);
        QCOMPARE(imported.cleaned, cleaned);
        QCOMPARE(imported.cut, cut);
    }

    void ipAddress_data()
    {
        // Valid means exactly four groups of one to three decimal digits, each from 0 to 255, with
        // nothing before or after them.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("private address") << QStringLiteral("192.168.0.10") << true;
        QTest::newRow("lowest") << QStringLiteral("0.0.0.0") << true;
        QTest::newRow("highest") << QStringLiteral("255.255.255.255") << true;
        QTest::newRow("zero-padded from an input mask") << QStringLiteral("192.168.000.010") << true;
        QTest::newRow("octet above 255") << QStringLiteral("300.1.1.1") << false;
        QTest::newRow("two parts") << QStringLiteral("1.2") << false;
        QTest::newRow("five parts") << QStringLiteral("1.2.3.4.5") << false;
        QTest::newRow("empty part") << QStringLiteral("1..2.3") << false;
        QTest::newRow("letters") << QStringLiteral("a.b.c.d") << false;
        QTest::newRow("empty") << QString() << false;
        // An input mask left blank still holds its three dots, which split into four empty groups.
        // Counting the groups is therefore not enough.
        QTest::newRow("empty input mask") << QStringLiteral("...") << false;
        // QString::toInt takes a leading sign and surrounding blanks, so this row and the next two
        // need a check of the characters themselves, not just a conversion and a range.
        QTest::newRow("sign") << QStringLiteral("+1.2.3.4") << false;
        QTest::newRow("negative") << QStringLiteral("1.-2.3.4") << false;
        QTest::newRow("blank inside") << QStringLiteral("1. 2.3.4") << false;
        // The value 4 is in range; the group fails for its length alone.
        QTest::newRow("four digits") << QStringLiteral("1.2.3.0004") << false;
        QTest::newRow("host and port") << QStringLiteral("1.2.3.4:80") << false;
        QTest::newRow("path after the address") << QStringLiteral("1.2.3.4/x") << false;
    }

    void ipAddress()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(CheckIPAddress(text), valid);
    }

    void printerAtAddress_data()
    {
        QTest::addColumn<QString>("given"); // as a printer's QR code gives it
        QTest::addColumn<bool>("found");    // names the printer at 127.0.0.1, port 18221
        // Without a port the address alone decides. Once a colon is present, the port must match
        // too.
        QTest::newRow("the address") << QStringLiteral("127.0.0.1") << true;
        QTest::newRow("the address and the port") << QStringLiteral("127.0.0.1:18221") << true;
        QTest::newRow("zeros in the groups") << QStringLiteral("127.000.000.001:18221") << true;
        QTest::newRow("a zero before the port") << QStringLiteral("127.0.0.1:018221") << false;
        QTest::newRow("another port") << QStringLiteral("127.0.0.1:18222") << false;
        QTest::newRow("another address") << QStringLiteral("127.0.0.2:18221") << false;
        // A colon with nothing behind it is not read as "no port given".
        QTest::newRow("empty port") << QStringLiteral("127.0.0.1:") << false;
        QTest::newRow("port 0") << QStringLiteral("127.0.0.1:0") << false;
        QTest::newRow("two ports") << QStringLiteral("127.0.0.1:18221:18221") << false;
        // Host names are not resolved, so even localhost finds nothing.
        QTest::newRow("host name") << QStringLiteral("localhost:18221") << false;
        QTest::newRow("port only") << QStringLiteral(":18221") << false;
        QTest::newRow("empty") << QString() << false;
    }

    void printerAtAddress()
    {
        QFETCH(QString, given);
        QFETCH(bool, found);
        QCOMPARE(IsPrinterAtAddress(given, QStringLiteral("127.0.0.1"), QStringLiteral("18221")), found);
        // A printer registered with zeros in its address is the same printer.
        QCOMPARE(IsPrinterAtAddress(given, QStringLiteral("127.000.000.001"), QStringLiteral("18221")), found);
    }

    void safeFileBaseName_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("maxLength");
        QTest::addColumn<bool>("safe");
        // The accepted rows hold ASCII letters, digits, dash and underscore only. Dots are refused
        // altogether, which rules out ".." and extensions in one go.
        QTest::newRow("print ID") << QStringLiteral("T00000000A") << 64 << true;
        QTest::newRow("dash and underscore") << QStringLiteral("PID-01_a") << 64 << true;
        QTest::newRow("empty") << QString() << 64 << false;
        QTest::newRow("slash") << QStringLiteral("a/b") << 64 << false;
        QTest::newRow("parent folder") << QStringLiteral("..") << 64 << false;
        QTest::newRow("dot inside") << QStringLiteral("name.txt") << 64 << false;
        QTest::newRow("backslash") << QStringLiteral("a\\b") << 64 << false;
        QTest::newRow("blank") << QStringLiteral("a b") << 64 << false;
        // Inserting the character puts a real NUL between "a" and "b". The QString has length 3,
        // while a C function given this name would stop after "a".
        QTest::newRow("NUL") << QString(QStringLiteral("ab")).insert(1, QChar(0)) << 64 << false;
        QTest::newRow("letter with accent") << QString::fromUtf8("caf\u00e9") << 64 << false;
        // QChar::isDigit is true for this character, so the check has to compare with the ASCII
        // ranges and not ask for the Unicode class.
        QTest::newRow("full-width digit") << QString::fromUtf8("A\uff11") << 64 << false;
        // The limit is inclusive: 64 characters pass and 65 fail. The row with limit 3 shows that
        // the argument counts and not a fixed 64.
        QTest::newRow("at the limit") << QString(64, QLatin1Char('x')) << 64 << true;
        QTest::newRow("past the limit") << QString(65, QLatin1Char('x')) << 64 << false;
        QTest::newRow("smaller limit") << QStringLiteral("abcd") << 3 << false;
    }

    void safeFileBaseName()
    {
        QFETCH(QString, text);
        QFETCH(int, maxLength);
        QFETCH(bool, safe);
        QCOMPARE(IsSafeFileBaseName(text, maxLength), safe);
    }

    void addressKind_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");
        // The kinds are held as int in the column and in the comparison, so a failure prints both
        // numbers.
        const int host = int(AddressKind::Host);
        const int v6 = int(AddressKind::IPv6);
        const int none = int(AddressKind::None);
        // Qt Test turns a plain string literal into a QString when it is streamed into a row,
        // which fits the QString column.
        QTest::newRow("private host") << "192.168.0.10" << host;
        QTest::newRow("loopback") << "127.0.0.1" << host;
        QTest::newRow("zeros before the groups") << "010.000.000.009" << host;
        QTest::newRow("0.0.0.0") << "0.0.0.0" << int(AddressKind::Unspecified);
        QTest::newRow("0.0.0.0 with zeros") << "000.000.000.000" << int(AddressKind::Unspecified);
        QTest::newRow("255.255.255.255") << "255.255.255.255" << int(AddressKind::Broadcast);
        QTest::newRow("first multicast") << "224.0.0.0" << int(AddressKind::Multicast);
        QTest::newRow("last multicast") << "239.255.255.255" << int(AddressKind::Multicast);
        // The first group decides: 224 to 239 is multicast, and its neighbours 223 and 240 count
        // as hosts.
        QTest::newRow("just below multicast") << "223.255.255.255" << host;
        QTest::newRow("just above multicast") << "240.0.0.1" << host;
        // Whether .255 is a broadcast depends on the subnet mask, which the text does not carry.
        QTest::newRow("subnet broadcast is a host's form") << "192.168.0.255" << host;
        QTest::newRow("IPv6 loopback") << "::1" << v6;
        QTest::newRow("IPv6 unspecified") << "::" << v6;
        QTest::newRow("IPv6 link-local") << "fe80::1ff:fe23:4567:890a" << v6;
        QTest::newRow("IPv6 with zone") << "fe80::1%eth0" << v6;
        QTest::newRow("IPv6 full") << "2001:0db8:0000:0000:0000:ff00:0042:8329" << v6;
        QTest::newRow("IPv6 mapped IPv4") << "::ffff:192.168.0.1" << v6;
        QTest::newRow("IPv6 in brackets") << "[2001:db8::7]" << v6;
        QTest::newRow("IPv6 in brackets with a port") << "[2001:db8::7]:631" << v6;
        // A double colon stands for as many zero groups as are lacking. With two of them the split
        // between the gaps would be ambiguous.
        QTest::newRow("two gaps") << "2001::db8::7" << none;
        QTest::newRow("nine groups") << "1:2:3:4:5:6:7:8:9" << none;
        // Without a gap all eight groups must be written out.
        QTest::newRow("seven groups without a gap") << "1:2:3:4:5:6:7" << none;
        QTest::newRow("group of five digits") << "12345::1" << none;
        QTest::newRow("not hex") << "fe80::g1" << none;
        // The port behind the brackets is checked too, and 99999 is above the highest port, 65535.
        QTest::newRow("bracket with a bad port") << "[::1]:99999" << none;
        QTest::newRow("address with a port") << "10.0.0.9:80" << none;
        QTest::newRow("host name") << "printer.local" << none;
        QTest::newRow("empty") << "" << none;
        QTest::newRow("empty zone") << "fe80::1%" << none;
    }

    void addressKind()
    {
        QFETCH(QString, text);
        QFETCH(int, kind);
        QCOMPARE(int(GetAddressKind(text)), kind);
    }

    void nameCharacters_data()
    {
        QTest::addColumn<QString>("text");
        // The two columns are separate questions: a tab is a control character but not an unusable
        // one, and a slash is the reverse.
        QTest::addColumn<bool>("unusable");
        QTest::addColumn<bool>("control");
        QTest::newRow("plain name") << "Lab 2 (proof).v1" << false << false;
        // Each character is placed in the middle, as in "a/b", and also serves as the name of its
        // row.
        for (const char* c : { "/", "\\", ":", "*", "?", "\"", "<", ">", "|" })
            QTest::newRow(c) << QStringLiteral("a%1b").arg(QLatin1String(c)) << true << false;
        QTest::newRow("tab") << "a\tb" << false << true;
        QTest::newRow("DEL") << QStringLiteral("a") + QChar(0x7F) << false << true;
        // DEL (0x7F) and the C1 range (0x80 to 0x9F) lie above the printable ASCII characters, so
        // a test for codes below 0x20 would miss this row and the one before.
        QTest::newRow("C1 control") << QStringLiteral("a") + QChar(0x85) << false << true;
        QTest::newRow("non-ASCII letters") << QStringLiteral("Pr\u00FCfung \u8272") << false << false;
    }

    void nameCharacters()
    {
        QFETCH(QString, text);
        QFETCH(bool, unusable);
        QFETCH(bool, control);
        QCOMPARE(ContainsUnusableNameCharacter(text), unusable);
        // IsControlCharacter judges a single character, so the loop combines its answers: one hit
        // makes the whole text count.
        bool anyControl = false;
        for (const QChar c : text)
            anyControl = anyControl || IsControlCharacter(c);
        QCOMPARE(anyControl, control);
    }
};

// Generates a main without an application object, so the functions tested here must not depend on
// one. The moc file is included below because the Q_OBJECT class is declared in this source file.
QTEST_APPLESS_MAIN(TestTextChecks)
#include "tst_textchecks.moc"
