// The compact element tree the XML chart formats are read into.
#include "XmlTree.h"

#include <QBuffer>
#include <QIODevice>
#include <QXmlStreamReader>

#include <algorithm>

namespace {

// Reads an XML document into flat tables and answers DOM-like questions from them. Parse makes one
// pass over the stream reader and links elements by index; short texts, names and values share one
// character string, and long texts are kept as strings of their own. CXmlElement is a light handle
// of a tree pointer and an element index, so it needs the tree alive, and handles taken before
// another Read or Clear no longer stand for the same element. A handle without a tree gives empty
// answers.
constexpr int ErrorFileContent = 70002;

} // namespace

QString CXmlElement::tagName() const
{
    return m_tree ? m_tree->View(m_tree->m_names[m_tree->m_elements[m_index].name]).toString() : QString();
}

QString CXmlElement::attribute(const QString& name, const QString& defaultValue) const
{
    if (!m_tree) {
        return defaultValue;
    }
    const int key = m_tree->FindName(name);
    // Names are compared by number. One that occurs nowhere in the document has none, which
    // settles the answer without looking at the attributes.
    if (key < 0) {
        return defaultValue;
    }
    for (int a = m_tree->m_elements[m_index].firstAttribute, end = m_tree->AttributeEnd(m_index); a < end; ++a) {
        if (m_tree->m_attributes[a].name == key) {
            return m_tree->View(m_tree->m_attributes[a].value).toString();
        }
    }
    return defaultValue;
}

bool CXmlElement::hasAttribute(const QString& name) const
{
    if (!m_tree) {
        return false;
    }
    const int key = m_tree->FindName(name);
    for (int a = m_tree->m_elements[m_index].firstAttribute, end = m_tree->AttributeEnd(m_index);
         key >= 0 && a < end; ++a) {
        if (m_tree->m_attributes[a].name == key) {
            return true;
        }
    }
    return false;
}

// Joins the texts of the element and of everything below it, in document order. In
// <a>x<b>y</b>z</a> the range of a covers three texts and gives "xyz", that of b gives "y".
QString CXmlElement::text() const
{
    QString result;
    if (!m_tree) {
        return result;
    }
    const CXmlTree::Element& element = m_tree->m_elements[m_index];
    if (element.endText == element.firstText + 1 && m_tree->m_texts[element.firstText].whole >= 0) {
        // One long text: shared, not copied.
        return m_tree->m_wholeTexts[m_tree->m_texts[element.firstText].whole];
    }
    qint64 length = 0;
    for (int t = element.firstText; t < element.endText; ++t) {
        length += m_tree->TextView(m_tree->m_texts[t]).size();
    }
    result.reserve(int(length));
    for (int t = element.firstText; t < element.endText; ++t) {
        result += m_tree->TextView(m_tree->m_texts[t]);
    }
    return result;
}

// Goes through the same range as text() but keeps the pieces whose direct parent is this element:
// "xz" for a in <a>x<b>y</b>z</a>.
QString CXmlElement::ownText() const
{
    QString result;
    if (!m_tree) {
        return result;
    }
    const CXmlTree::Element& element = m_tree->m_elements[m_index];
    for (int t = element.firstText; t < element.endText; ++t) {
        if (m_tree->m_texts[t].owner == m_index) {
            result += m_tree->TextView(m_tree->m_texts[t]);
        }
    }
    return result;
}

bool CXmlElement::hasChildNodes() const
{
    if (!m_tree) {
        return false;
    }
    const CXmlTree::Element& element = m_tree->m_elements[m_index];
    // The text range includes descendants, but their text implies a child element, so the answer
    // still holds for direct children. White space dropped by Parse does not count.
    return element.firstChild >= 0 || element.endText > element.firstText;
}

CXmlElement CXmlElement::firstChildElement(const QString& name) const
{
    if (!m_tree) {
        return CXmlElement();
    }
    // An empty name means any element and leaves the key at -1, which ends the loop below at the
    // first child. An unknown name has to return before that, or its -1 would match everything
    // too.
    const int key = name.isEmpty() ? -1 : m_tree->FindName(name);
    if (!name.isEmpty() && key < 0) {
        return CXmlElement();
    }
    int child = m_tree->m_elements[m_index].firstChild;
    while (child >= 0 && key >= 0 && m_tree->m_elements[child].name != key) {
        child = m_tree->m_elements[child].nextSibling;
    }
    return CXmlElement(m_tree, child);
}

CXmlElement CXmlElement::nextSiblingElement(const QString& name) const
{
    if (!m_tree) {
        return CXmlElement();
    }
    // Follows the same rule as firstChildElement: -1 stands for any name, so an unknown one
    // returns early.
    const int key = name.isEmpty() ? -1 : m_tree->FindName(name);
    if (!name.isEmpty() && key < 0) {
        return CXmlElement();
    }
    int sibling = m_tree->m_elements[m_index].nextSibling;
    while (sibling >= 0 && key >= 0 && m_tree->m_elements[sibling].name != key) {
        sibling = m_tree->m_elements[sibling].nextSibling;
    }
    return CXmlElement(m_tree, sibling);
}

void CXmlTree::Clear()
{
    // New containers are assigned instead of emptying the old ones, since an emptied QVector keeps
    // its capacity.
    m_chars = QString();
    m_charLimit = 0;
    m_wholeCharacters = 0;
    m_names = QVector<Span>();
    m_nameIndex = QHash<QString, int>();
    m_elements = QVector<Element>();
    m_attributes = QVector<Attribute>();
    m_texts = QVector<Text>();
    m_wholeTexts = QVector<QString>();
}

// Appends the text to the shared string and hands back its place as offset and length, which stay
// valid when the string moves as it grows. The limit covers the long texts kept elsewhere as well;
// false means it would be passed, and nothing is stored.
bool CXmlTree::Store(QStringView text, Span& span)
{
    if (qint64(m_chars.size()) + m_wholeCharacters + text.size() > m_charLimit) {
        return false;
    }
    span.offset = m_chars.size();
    span.length = int(text.size());
    m_chars.append(text.data(), int(text.size()));
    return true;
}

// Gives each distinct element or attribute name one number and stores its characters once. A
// result of -1, for too many names or no room, makes Parse fail.
int CXmlTree::NameIndex(QStringView name)
{
    const QString key = name.toString();
    const auto found = m_nameIndex.constFind(key);
    if (found != m_nameIndex.constEnd()) {
        return found.value();
    }
    Span span;
    if (m_names.size() >= NAME_COUNT_MAX || !Store(name, span)) {
        return -1;
    }
    m_names.append(span);
    m_nameIndex.insert(key, m_names.size() - 1);
    return m_names.size() - 1;
}

// A plain lookup that adds nothing, so asking for a name the document lacks does not grow the
// table.
int CXmlTree::FindName(const QString& name) const
{
    return m_nameIndex.value(name, -1);
}

// The size hint is a limit as well as a hint: a value below the number of characters to be stored
// gets the document refused.
int CXmlTree::Read(QIODevice& device, qint64 sizeHint)
{
    QXmlStreamReader reader(&device);
    return Parse(reader, sizeHint);
}

int CXmlTree::Read(const QByteArray& bytes)
{
    QXmlStreamReader reader(bytes);
    return Parse(reader, bytes.size());
}

int CXmlTree::Parse(QXmlStreamReader& reader, qint64 sizeHint)
{
    Clear();
    // No name, value or text holds more characters than the file has bytes.
    m_charLimit = sizeHint;
    m_chars.reserve(int(std::min<qint64>(sizeHint, 1 << 28)));
    // Every element takes at least four bytes of the file ("<a/>"): room for
    // all it can hold, so that the table is never copied while it grows.
    m_elements.reserve(int(std::min<qint64>(sizeHint / 4 + 1, ELEMENT_MAX)));
    // Names stay as written, prefix included, so callers have to ask for "p:a" and not "a", and an
    // undeclared prefix is no error.
    reader.setNamespaceProcessing(false);
    QVector<int> open;       // the open elements, outermost first
    QVector<int> lastChild;  // the last child element of each
    bool failed = false;
    while (!failed && !reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            // Entity declarations can grow without bound, and default
            // attributes add to every element: neither belongs to a chart.
            failed = !reader.entityDeclarations().isEmpty() || reader.text().contains(QLatin1String("<!ENTITY"))
                || reader.text().contains(QLatin1String("<!ATTLIST"));
            break;
        case QXmlStreamReader::StartElement: {
            // The break leaves the switch alone; it is the failed flag that ends the loop.
            if (open.size() >= DEPTH_MAX || m_elements.size() >= ELEMENT_MAX) {
                failed = true;
                break;
            }
            Element element;
            element.name = NameIndex(reader.qualifiedName());
            // Attributes are appended before the next element starts, so those of one element lie
            // in a row and a start index is enough to find them.
            element.firstAttribute = m_attributes.size();
            // Texts are numbered in document order, so whatever is added until the end tag belongs
            // to this element or its descendants. The end tag sets endText.
            element.firstText = element.endText = m_texts.size();
            failed = element.name < 0;
            const QXmlStreamAttributes attributes = reader.attributes();
            for (int a = 0; !failed && a < attributes.size(); ++a) {
                Attribute attribute;
                attribute.name = NameIndex(attributes[a].qualifiedName());
                failed = attribute.name < 0 || !Store(attributes[a].value(), attribute.value);
                m_attributes.append(attribute);
            }
            // Every attribute takes at least four bytes of the file.
            if (failed || m_attributes.size() > sizeHint / 4 + 1) {
                failed = true;
                break;
            }
            const int index = m_elements.size();
            m_elements.append(element);
            if (!open.isEmpty()) {
                // A parent knows its first child, and each child the next one. lastChild remembers
                // where to attach, so adding a child needs no walk along its siblings.
                if (lastChild.last() < 0) {
                    m_elements[open.last()].firstChild = index;
                } else {
                    m_elements[lastChild.last()].nextSibling = index;
                }
                lastChild.last() = index;
            }
            // Pushed after the linking, because until then the top of the stack has to be the
            // parent. Both stacks grow and shrink together.
            open.append(index);
            lastChild.append(-1);
            break;
        }
        case QXmlStreamReader::EndElement:
            if (!open.isEmpty()) {
                m_elements[open.last()].endText = m_texts.size();
                open.removeLast();
                lastChild.removeLast();
            }
            break;
        case QXmlStreamReader::Characters:
            // Text of white space only is layout, as a DOM parser drops it.
            if (!open.isEmpty() && (reader.isCDATA() || !reader.isWhitespace())) {
                Text text;
                text.owner = open.last();
                const QStringRef characters = reader.text();
                // A long text gets a string of its own, which text() can then return without
                // copying. Its length is added to the total before the check, so both stores
                // together keep within the limit.
                if (characters.size() >= WHOLE_TEXT_MIN) {
                    m_wholeCharacters += characters.size();
                    failed = m_wholeCharacters + m_chars.size() > m_charLimit;
                    text.whole = m_wholeTexts.size();
                    m_wholeTexts.append(characters.toString());
                } else {
                    failed = !Store(characters, text.span);
                }
                m_texts.append(text);
            }
            break;
        default:
            break;
        }
    }
    // An unclosed element shows up as a reader error, so in a tree that is kept each element has
    // its endText set. Clearing on failure leaves no half-read tree behind.
    if (failed || reader.hasError() || m_elements.isEmpty()) {
        Clear();
        return ErrorFileContent;
    }
    // Gives back what the reservation, made for the size of the whole file, did not use.
    m_chars.squeeze();
    return 0;
}
