// CIODataFile: the frame, the XML helpers and the text maps of chart kind,
// recognition mode and colour space.
#include "CIODataFile.h"

#include <QFile>

#include "ExportFile.h"
#include "XmlWriter.h"

// The model is only pointed to, not owned: the defaulted destructor leaves it alone, so it must
// outlive this object.
CIODataFile::CIODataFile(CModel* model)
    : m_model(model)
{
}

CIODataFile::~CIODataFile() = default;

QDomElement CIODataFile::OutputXmlHeader(QDomDocument& document, const QString& rootName,
                                         const QString& declarationTail)
{
    // Qt's DOM has no call of its own for the XML declaration, so a processing instruction named
    // xml stands in for it. It has to be appended before the root, as a declaration is only valid
    // at the very start. The tail is added as given and must bring its own leading blank.
    document.appendChild(document.createProcessingInstruction(
        QStringLiteral("xml"), QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"") + declarationTail));
    return OutputXml(document, rootName, QString());
}

QDomElement CIODataFile::OutputXml(QDomNode& parent, const QString& name, const QString& value)
{
    // Only a document can create nodes, so the owner is the parent itself or the document it
    // belongs to. The copy is a handle to the same tree, as is the element returned, so children
    // the caller appends to it land in the document.
    QDomDocument owner = parent.isDocument() ? parent.toDocument() : parent.ownerDocument();
    QDomElement element = owner.createElement(name);
    if (!value.isEmpty()) {
        element.appendChild(owner.createTextNode(value));
    }
    parent.appendChild(element);
    return element;
}

FuncRetCode CIODataFile::OutputXml(const QString& path, const QDomDocument& document)
{
    CExportFile file;
    const FuncRetCode opened = file.Open(path);
    if (FuncFailed(opened)) {
        return opened;
    }
    // The writer's outcome is not looked at here; the result is Commit's alone. Returning before
    // Commit, as after a failed Open, means nothing was written.
    CXmlWriter writer(file.Buffer(), &file);
    writer.WriteDocument(document);
    return file.Commit();
}

FuncRetCode CIODataFile::InputXml(const QString& path, CXmlTree& document)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return ErrorFileOpen;
    }
    // Streamed from the file: the bytes are never held whole, and reading
    // stops at the first element beyond what a chart can hold.
    const qint64 size = file.size();
    // Checked before parsing, so an empty or oversized file costs no reading. A file of exactly 64
    // MiB (67108864 bytes) is still taken.
    if (size < 1 || size > XML_INPUT_MAX_BYTES) {
        return ErrorFileContent;
    }
    return document.Read(file, size) == 0 ? 0 : ErrorFileContent;
}

FuncRetCode CIODataFile::InputXmlBytes(const QByteArray& bytes, CXmlTree& document)
{
    if (bytes.isEmpty() || bytes.size() > XML_INPUT_MAX_BYTES) {
        return ErrorFileContent;
    }
    return document.Read(bytes) == 0 ? 0 : ErrorFileContent;
}

QString CIODataFile::ChartKind(int kind)
{
    switch (kind) {
    case 0:
        return QStringLiteral("Normal");
    case 1:
        return QStringLiteral("Density");
    case 2:
        return QStringLiteral("Uneven");
    default:
        return QString();
    }
}

// Searches through the forward map, so each name is written in one place only. A new kind needs a
// case there and a higher bound here. Empty text gives -1, since the loop never reaches a kind
// that maps to it.
int CIODataFile::ChartKind(const QString& text)
{
    for (int kind = 0; kind <= 2; ++kind) {
        if (text == ChartKind(kind)) {
            return kind;
        }
    }
    return -1;
}

QString CIODataFile::ChartRecog(int recog)
{
    switch (recog) {
    case 0:
        return QStringLiteral("Auto");
    case 1:
        return QStringLiteral("Definition");
    case 2:
        return QStringLiteral("Coordinate");
    case 3:
        return QStringLiteral("Matrix");
    default:
        return QStringLiteral("Combine");
    }
}

// "Combine" is not searched for: it comes back as 4 because nothing else matched, and so does any
// unknown or empty text. Callers cannot tell the two apart.
int CIODataFile::ChartRecog(const QString& text)
{
    for (int recog = 0; recog <= 3; ++recog) {
        if (text == ChartRecog(recog)) {
            return recog;
        }
    }
    return 4;
}

QString CIODataFile::ColorSpace(unsigned colorSpace)
{
    switch (colorSpace) {
    case ColorSpaceRGB:
        return QStringLiteral("RGB");
    case ColorSpaceCMYK:
        return QStringLiteral("CMYK");
    case ColorSpace5Colors:
    case ColorSpace6Colors:
    case ColorSpace7Colors:
    case ColorSpace8Colors:
        // The enumerators run from 3 to 6 for 5 to 8 channels, so adding 2 gives the channel
        // count: 3 becomes "5COLOR". Their values must stay consecutive.
        return QString::number(colorSpace + 2) + QStringLiteral("COLOR");
    default:
        return QString();
    }
}

ColorSpaceIndex CIODataFile::ColorSpace(const QString& text, bool digitSuffix)
{
    // "CMY" is read as RGB, so writing the result back gives "RGB". These fixed names are tested
    // first and apply whatever digitSuffix says.
    if (text == QLatin1String("RGB") || text == QLatin1String("rgb") || text == QLatin1String("CMY")) {
        return ColorSpaceRGB;
    }
    if (text == QLatin1String("CMYK") || text == QLatin1String("cmyk")) {
        return ColorSpaceCMYK;
    }
    if (digitSuffix) {
        // A name followed directly by the number of extra inks, one digit
        // (CMYKPlus1): a sign, a blank or any other character where the name
        // ends, or no digit at all, names no colour space.
        const auto isDigit = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };
        const auto isLetter = [](QChar c) {
            return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
        };
        // The length test must stay first, as it guards the access to the last character but one.
        // "Plus12" is refused because a digit, not a letter, stands before the last one.
        if (text.size() < 2 || !isDigit(text.back()) || !isLetter(text[text.size() - 2])) {
            return ColorSpaceNone;
        }
        // A digit above 4 names no colour space (its value would lie beyond the last one): none.
        const int index = text.back().unicode() - '0' + 2;
        // '1' gives 3 and '4' gives 6, the last colour space; '5' would give 7 and is refused.
        return index <= ColorSpace8Colors ? ColorSpaceIndex(index) : ColorSpaceNone;
    }
    if (text.size() == 6) {
        const QChar first = text.front();
        const QStringRef rest = text.midRef(1);
        if (first >= QLatin1Char('5') && first <= QLatin1Char('8')
            && (rest == QLatin1String("COLOR") || rest == QLatin1String("color"))) {
            // Undoes the + 2 of the forward map: '5' gives 3 and '8' gives 6. Mixed case such as
            // "5Color" does not get here.
            return ColorSpaceIndex(first.unicode() - '0' - 2);
        }
    }
    return ColorSpaceNone;
}
