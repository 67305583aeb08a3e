/*
 * Pure functions that test, clean or compare short texts such as addresses, ports, chart names and
 * file names; each result depends only on the arguments. The address checks build on one another:
 * CheckIPAddress and CheckPortNumber decide what counts as dotted decimal or a port, and the
 * canonical form, the classification, the splitting and the comparisons convert groups to numbers
 * only after those two have accepted the text. Loosening either one therefore changes all of
 * these. Chart names take two routes, one keeping the leading printable part and one filtering
 * character by character.
 */
#include "TextChecks.h"

#include <QStringList>

#include <algorithm>

QString GetStringAsciiPart(const QString& text)
{
    int length = 0;
    for (const QChar c : text) {
        const ushort code = c.unicode();
        // Stops at the first character outside the range instead of skipping it, so "ab", a tab
        // and "cd" give "ab".
        if (code < 0x20 || code > 0x7E)
            break;
        ++length;
    }
    return text.left(length);
}

bool CheckAsciiString(const QString& text)
{
    // The part is a prefix of the text, so equal lengths mean nothing was cut off.
    return GetStringAsciiPart(text).size() == text.size();
}

QString GetChartNameFrom(QString name, QString path)
{
    const QString asciiName = GetStringAsciiPart(name);
    if (!asciiName.isEmpty())
        return asciiName;
    // Without a slash lastIndexOf gives -1, so mid starts at 0 and takes the whole path.
    QString fileName = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    // Only the last extension goes: "a.tar.gz" becomes "a.tar".
    if (dot >= 0)
        fileName.truncate(dot);
    return GetStringAsciiPart(fileName);
}

bool IsChartNameCharacter(QChar c)
{
    const ushort u = c.unicode();
    // The ranges are spelled out because QChar::isLetter would also accept letters outside ASCII.
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == ' ' || u == '$'
        || u == '%' || u == '+' || u == '_' || u == '-';
}

namespace {

// The characters of text a chart name keeps; dropped tells whether any was left out.
QString KeptChartNameCharacters(const QString& text, bool* dropped)
{
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text) {
        if (IsChartNameCharacter(c))
            kept += c;
        else
            *dropped = true;
    }
    return kept;
}

} // namespace

tImportedChartName GetImportedChartName(const QString& name, const QString& path, int maxLength)
{
    tImportedChartName result;
    bool dropped = false;
    QString kept = KeptChartNameCharacters(name, &dropped);
    if (kept.trimmed().isEmpty()) {
        // The file gives no usable name: its own name stands in.
        QString fileName = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
        const int dot = fileName.lastIndexOf(QLatin1Char('.'));
        if (dot >= 0)
            fileName.truncate(dot);
        // Starts the flag afresh for the fallback: a name that was empty or blank lost nothing,
        // while "###" did. The next call can only set the flag, never clear it, so characters
        // dropped from the file name are added to this.
        dropped = !name.trimmed().isEmpty();
        kept = KeptChartNameCharacters(fileName, &dropped);
        if (kept.trimmed().isEmpty())
            kept.clear();
    }
    result.cleaned = dropped;
    // The length is tested after filtering, so dropped characters do not count towards it. A
    // negative maxLength means no limit.
    if (maxLength >= 0 && kept.size() > maxLength) {
        kept.truncate(maxLength);
        result.cut = true;
    }
    result.name = kept;
    return result;
}

bool CheckIPAddress(QString text)
{
    const QStringList parts = text.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    if (parts.size() != 4)
        return false;
    for (const QString& part : parts) {
        if (part.isEmpty() || part.size() > 3)
            return false;
        // toInt alone would also accept a sign or surrounding blanks, as in "+12"; the digit test
        // keeps those out.
        for (const QChar c : part) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        }
        if (part.toInt() > 255)
            return false;
    }
    return true;
}

bool CheckPortNumber(const QString& text)
{
    // Five digits at most keep the value well within int; leading zeros count, so "00080" passes
    // and "000080" does not.
    if (text.isEmpty() || text.size() > 5)
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    const int port = text.toInt();
    return port >= 1 && port <= 65535;
}

QString CanonicalIPAddress(const QString& text)
{
    if (!CheckIPAddress(text))
        return QString();
    QStringList groups = text.split(QLatin1Char('.'));
    // toInt reads base 10, so "010" becomes 10 and not the octal 8.
    for (QString& group : groups)
        group = QString::number(group.toInt());
    return groups.join(QLatin1Char('.'));
}

bool IsIPv6Address(const QString& text)
{
    QString address = text;
    const int zone = address.indexOf(QLatin1Char('%'));
    if (zone >= 0) {
        if (zone == address.size() - 1)
            return false;
        address.truncate(zone);
    }
    // The longest form is six four-digit groups with their colons (30) plus a dotted address of
    // 15, hence 45; the zone is already removed.
    if (address.isEmpty() || address.size() > 45)
        return false;
    const int gap = address.indexOf(QStringLiteral("::"));
    // Searching from gap + 1 also finds an overlapping pair, so ":::" is refused.
    if (gap >= 0 && address.indexOf(QStringLiteral("::"), gap + 1) >= 0)
        return false;
    // The groups before and after "::" (all of them when there is none).
    const QStringList halves = gap >= 0
        ? QStringList{ address.left(gap), address.mid(gap + 2) }
        : QStringList{ address };
    int groups = 0;
    for (int h = 0; h < halves.size(); ++h) {
        // "::1" has an empty first half; splitting it would give one empty part, which the length
        // test below refuses.
        if (halves[h].isEmpty())
            continue;
        const QStringList parts = halves[h].split(QLatin1Char(':'));
        for (int i = 0; i < parts.size(); ++i) {
            const QString& part = parts[i];
            const bool last = h == halves.size() - 1 && i == parts.size() - 1;
            if (last && part.contains(QLatin1Char('.'))) {
                // An IPv4 address in the last two groups.
                if (!CheckIPAddress(part))
                    return false;
                groups += 2;
                continue;
            }
            if (part.isEmpty() || part.size() > 4)
                return false;
            for (const QChar c : part) {
                const ushort u = c.unicode();
                if (!((u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F')))
                    return false;
            }
            ++groups;
        }
    }
    // "::" has to stand for at least one group, so no more than seven may be written out; "1::8"
    // counts two.
    return gap >= 0 ? groups <= 7 : groups == 8;
}

AddressKind GetAddressKind(const QString& text)
{
    if (CheckIPAddress(text)) {
        const QStringList groups = text.split(QLatin1Char('.'));
        const int first = groups[0].toInt();
        bool allZero = true;
        bool allOnes = true;
        for (const QString& group : groups) {
            allZero = allZero && group.toInt() == 0;
            allOnes = allOnes && group.toInt() == 255;
        }
        if (allZero)
            return AddressKind::Unspecified;
        if (allOnes)
            return AddressKind::Broadcast;
        if (first >= 224 && first <= 239)
            return AddressKind::Multicast;
        return AddressKind::Host;
    }
    QString address = text;
    if (address.startsWith(QLatin1Char('['))) {
        const int close = address.indexOf(QLatin1Char(']'));
        if (close < 0)
            return AddressKind::None;
        const QString rest = address.mid(close + 1);
        // After the bracket only nothing or a valid port may follow: "[::1]:80" leaves ":80" here
        // and "::1" as the address.
        if (!rest.isEmpty() && !(rest.startsWith(QLatin1Char(':')) && CheckPortNumber(rest.mid(1))))
            return AddressKind::None;
        address = address.mid(1, close - 1);
    }
    return IsIPv6Address(address) ? AddressKind::IPv6 : AddressKind::None;
}

bool IsSameIPAddress(const QString& a, const QString& b)
{
    if (a == b)
        return true;
    const QString canonical = CanonicalIPAddress(a);
    // Two different texts that are not IPv4 both have an empty canonical form; without the isEmpty
    // test they would count as equal.
    return !canonical.isEmpty() && canonical == CanonicalIPAddress(b);
}

bool IsSamePortNumber(const QString& a, const QString& b)
{
    return a == b || (CheckPortNumber(a) && CheckPortNumber(b) && a.toInt() == b.toInt());
}

bool SplitPrinterAddress(const QString& given, QString& ipAddress, QString& port)
{
    // A text with more than one colon is no such address.
    const QStringList parts = given.split(QLatin1Char(':'));
    if (parts.size() != 2 || !CheckIPAddress(parts[0]) || !CheckPortNumber(parts[1]))
        return false;
    // The outputs are written only once both halves have passed, and as given: a port "080" keeps
    // its zero.
    ipAddress = parts[0];
    port = parts[1];
    return true;
}

bool IsPrinterAtAddress(const QString& given, const QString& ipAddress, const QString& port)
{
    // A bare address matches here whatever the registered port is.
    if (IsSameIPAddress(given, ipAddress))
        return true;
    // "a.b.c.d:port": both halves must match.
    QString givenAddress;
    QString givenPort;
    return SplitPrinterAddress(given, givenAddress, givenPort) && IsSameIPAddress(givenAddress, ipAddress)
        && IsSamePortNumber(givenPort, port);
}

bool IsSafeFileBaseName(const QString& text, int maxLength)
{
    if (text.isEmpty() || text.size() > maxLength) {
        return false;
    }
    for (const QChar c : text) {
        const ushort u = c.unicode();
        // Dots, slashes and blanks fail, so the text can carry neither a path nor an extension.
        const bool ok = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-'
            || u == '_';
        if (!ok) {
            return false;
        }
    }
    return true;
}

bool IsUnusableNameCharacter(QChar c)
{
    static const QString unusable = QStringLiteral("/\\:*?\"<>|");
    return unusable.contains(c);
}

bool ContainsUnusableNameCharacter(const QString& text)
{
    for (const QChar c : text) {
        if (IsUnusableNameCharacter(c))
            return true;
    }
    return false;
}

bool IsControlCharacter(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7F || c.category() == QChar::Other_Control;
}

QString NameComparisonForm(const QString& name)
{
    QString packed;
    packed.reserve(name.size());
    for (const QChar c : name) {
        if (!c.isSpace())
            packed.append(c);
    }
    // Folding comes after the blanks are gone, and the result serves for comparison, not display.
    return packed.toCaseFolded();
}

bool IsSameGivenName(const QString& a, const QString& b)
{
    return NameComparisonForm(a) == NameComparisonForm(b);
}
