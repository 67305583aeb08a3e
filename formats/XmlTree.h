#pragma once

// The one reader of the XML chart formats: the document is streamed once
// (QXmlStreamReader, without namespace processing) into a compact read-only
// element tree, and refused (70002) while streaming when it is not
// well-formed, declares entities, nests deeper than the formats do, or holds
// more elements than any chart the import limits allow.  Every name and text
// is held once, in one block; an element costs a few integers.  The element
// handles ask what a DOM element answers (first child and next sibling by
// name, attributes, text) and live no longer than their tree.

#include <QHash>
#include <QString>
#include <QStringView>
#include <QVector>

class QIODevice;
class QXmlStreamReader;
class CXmlTree;

// The records of the tree, plain integers moved as bytes.
namespace XmlTreeParts {
struct Span {
    int offset = 0;
    int length = 0;
};
struct Element {
    int name = 0;            // index of its name
    int firstChild = -1;
    int nextSibling = -1;
    int firstAttribute = 0;  // its attributes run to the next element's first
    int firstText = 0;       // the text pieces of its subtree: [firstText, endText)
    int endText = 0;
};
struct Attribute {
    int name = 0;
    Span value;
};
struct Text {
    int owner = 0;           // the element the text stands in
    Span span;
    int whole = -1;          // a long text held on its own (index), else -1
};
} // namespace XmlTreeParts
Q_DECLARE_TYPEINFO(XmlTreeParts::Span, Q_PRIMITIVE_TYPE);
Q_DECLARE_TYPEINFO(XmlTreeParts::Element, Q_PRIMITIVE_TYPE);
Q_DECLARE_TYPEINFO(XmlTreeParts::Attribute, Q_PRIMITIVE_TYPE);
Q_DECLARE_TYPEINFO(XmlTreeParts::Text, Q_PRIMITIVE_TYPE);

class CXmlElement
{
public:
    CXmlElement() = default;

    bool isNull() const { return !m_tree; }
    QString tagName() const;
    // The attribute's value; empty (or defaultValue) when it is missing.
    QString attribute(const QString& name, const QString& defaultValue = QString()) const;
    bool hasAttribute(const QString& name) const;
    // All text below the element in document order (as a DOM element's text()).
    QString text() const;
    // The element's own text children only, joined.
    QString ownText() const;
    // True when the element holds child elements or text.
    bool hasChildNodes() const;
    // The first child element, or the first of that name; null when none.
    CXmlElement firstChildElement(const QString& name = QString()) const;
    // The next sibling element, or the next of that name; null when none.
    CXmlElement nextSiblingElement(const QString& name = QString()) const;

private:
    friend class CXmlTree;
    CXmlElement(const CXmlTree* tree, int index) : m_tree(index >= 0 ? tree : nullptr), m_index(index) {}

    const CXmlTree* m_tree = nullptr;
    int m_index = -1;
};

class CXmlTree
{
public:
    CXmlTree() = default;
    // Its elements point into it: never copied.
    CXmlTree(const CXmlTree&) = delete;
    CXmlTree& operator=(const CXmlTree&) = delete;

    // Elements a file may hold: a chart at the import limits (1000 sheets,
    // 100000 patches) with 32 elements for each patch, room for what a
    // patch carries in the foreign formats (device and measured colours,
    // spot colours, names), and 100 for each sheet; a file holding more is
    // refused while it is streamed.
    static constexpr int ELEMENT_MAX = 3300000;
    // Nesting deeper than any of the formats (refused).
    static constexpr int DEPTH_MAX = 32;
    // Texts longer than this are held on their own and handed out shared.
    static constexpr int WHOLE_TEXT_MIN = 1 << 16;
    // Distinct element and attribute names (the formats use a few dozen).
    static constexpr int NAME_COUNT_MAX = 4096;

    // Streams the device (or the bytes) into the tree: 0, or 70002 for
    // content that is not well-formed, declares entities, nests deeper than
    // DEPTH_MAX, holds more than ELEMENT_MAX elements or more text than
    // sizeHint characters.  On failure the tree is empty.
    int Read(QIODevice& device, qint64 sizeHint);
    int Read(const QByteArray& bytes);

    bool isNull() const { return m_elements.isEmpty(); }
    CXmlElement documentElement() const { return CXmlElement(this, m_elements.isEmpty() ? -1 : 0); }
    int elementCount() const { return m_elements.size(); }

private:
    friend class CXmlElement;

    using Span = XmlTreeParts::Span;
    using Element = XmlTreeParts::Element;
    using Attribute = XmlTreeParts::Attribute;
    using Text = XmlTreeParts::Text;

    int Parse(QXmlStreamReader& reader, qint64 sizeHint);
    bool Store(QStringView text, Span& span);
    QStringView TextView(const Text& text) const
    {
        return text.whole >= 0 ? QStringView(m_wholeTexts[text.whole]) : View(text.span);
    }
    int NameIndex(QStringView name);
    int FindName(const QString& name) const;
    QStringView View(const Span& span) const { return QStringView(m_chars.constData() + span.offset, span.length); }
    int AttributeEnd(int element) const
    {
        return element + 1 < m_elements.size() ? m_elements[element + 1].firstAttribute : m_attributes.size();
    }
    void Clear();

    QString m_chars;                 // every name, value and text, once
    qint64 m_charLimit = 0;
    qint64 m_wholeCharacters = 0;
    QVector<Span> m_names;           // distinct element and attribute names
    QHash<QString, int> m_nameIndex; // their indexes
    QVector<Element> m_elements;     // in document order
    QVector<Attribute> m_attributes; // in document order
    QVector<Text> m_texts;           // in document order
    QVector<QString> m_wholeTexts;   // long texts, each held once on its own
};
