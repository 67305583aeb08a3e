// Checks and clean-up of user-entered text: printable ASCII, IPv4 address
// and port text, and the name of a chart read from a file.
#pragma once

#include <QString>

// The longest prefix made of printable ASCII (0x20 to 0x7E).
QString GetStringAsciiPart(const QString& text);
// True when the whole text is printable ASCII; an empty text passes.
bool CheckAsciiString(const QString& text);
// The name of a chart read from path: the printable-ASCII beginning of name,
// or, when that is empty, the file's name without its extension, cut the same way.
QString GetChartNameFrom(QString name, QString path);
// True for a character a chart name keeps: an ASCII letter (A to Z, a to
// z), a digit, the blank or one of $ % + _ -.  The name is printed into a
// chart's QR code and handed to the VR-8, which take no other characters.
bool IsChartNameCharacter(QChar c);
// The name a chart read from a file is stored under, in every window that
// imports one: the name the file gives or, when that keeps no character
// but blanks, the file's name without its extension; only the characters
// IsChartNameCharacter keeps, cut to maxLength characters.  Empty when
// neither keeps a character but blanks (the store then names the chart).
struct tImportedChartName
{
    QString name;
    bool cleaned = false; // characters were dropped, or the file's name stood in for an unusable one
    bool cut = false;     // the name was cut to maxLength characters
};
tImportedChartName GetImportedChartName(const QString& name, const QString& path, int maxLength);
// True for a dotted-decimal IPv4 address: four parts of one to three digits,
// each 0 to 255.
bool CheckIPAddress(QString text);
// True for the nine characters a name the user gives to a file or folder
// may not hold: / \ : * ? " < > |
bool IsUnusableNameCharacter(QChar c);
// True when text holds one of those nine characters.
bool ContainsUnusableNameCharacter(const QString& text);
// True for a control character (C0, DEL, C1 and the other control category).
bool IsControlCharacter(QChar c);
// True for a TCP port number: one to five decimal digits, 1 to 65535.
bool CheckPortNumber(const QString& text);
// The address as plain dotted decimal without leading zeros
// ("127.000.000.001" is 127.0.0.1); empty when CheckIPAddress refuses it.
QString CanonicalIPAddress(const QString& text);
// What an address text names.  Dotted decimal (CheckIPAddress) names the
// unspecified address 0.0.0.0, the broadcast address 255.255.255.255, a
// multicast address (first group 224 to 239) or a host; an IPv6 address is
// taken bare, or in brackets with or without ":port" after them (with a
// zone "%name" or not).  Anything else is None.
enum class AddressKind
{
    Host,
    Unspecified,
    Broadcast,
    Multicast,
    IPv6,
    None
};
AddressKind GetAddressKind(const QString& text);
// True for an IPv6 address in text form (RFC 4291: eight groups of one to
// four hex digits, "::" once for a run of zero groups, the last two groups
// possibly as dotted decimal).
bool IsIPv6Address(const QString& text);
// True when two addresses name one host: the same text, or the same
// address once both are read as dotted decimal.
bool IsSameIPAddress(const QString& a, const QString& b);
// True when two port texts name one port: the same text, or the same
// number once both are read as port numbers ("080" is 80).
bool IsSamePortNumber(const QString& a, const QString& b);
// Splits a printer's address "a.b.c.d:port" as its printed QR code may give
// it into the IPv4 address and the port; false, with both left as they
// were, for any other text.
bool SplitPrinterAddress(const QString& given, QString& ipAddress, QString& port);
// True when a printer's address as its printed QR code gives it, "a.b.c.d"
// or "a.b.c.d:port", names the printer registered at ipAddress and port:
// the same address, and the same port when the text carries one.
bool IsPrinterAtAddress(const QString& given, const QString& ipAddress, const QString& port);
// True for a text that may name a file by itself: 1 to maxLength characters,
// each an ASCII letter, a digit, "-" or "_".  Texts that come from outside
// (a print ID read from a printed QR code, or typed) are checked with it
// before they become part of a file name.
bool IsSafeFileBaseName(const QString& text, int maxLength = 64);

// The form in which two names a person gives are compared: without any
// blanks and without regard to letter case ("La mp", " lamp" and "LAMP" are
// all Lamp).  Data groups and user illuminants are told apart by it: a name
// whose form another one has is refused.
QString NameComparisonForm(const QString& name);
// True when the two names have the same comparison form.
bool IsSameGivenName(const QString& a, const QString& b);
