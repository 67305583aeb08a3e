// The byte writer of the program's XML files.
#include "XmlWriter.h"

#include <QDomDocument>

#include "ExportFile.h"

namespace {

// The ranges leave out the surrogate block 0xD800 to 0xDFFF as well as 0xFFFE and 0xFFFF, so half
// of a surrogate pair must never be judged here on its own.
bool IsXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

} // namespace

// Copies lazily: safe stays null while every character so far is allowed, and such a text is
// returned as it came. For "a", 0x01, "b" the copy starts at index 1 with "a", then takes U+FFFD
// and "b".
QString XmlSafeText(const QString& text)
{
    QString safe;
    const int n = text.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        // A complete pair encodes U+10000 to U+10FFFF, all allowed in XML. Both halves are taken
        // in one step, or the low half would next be seen as a lone surrogate and replaced.
        if (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            if (!safe.isNull()) {
                safe.append(c).append(text.at(i + 1));
            }
            ++i;
            continue;
        }
        const bool ok = !c.isSurrogate() && IsXmlChar(c.unicode());
        if (!ok && safe.isNull()) {
            safe = text.left(i);
            safe.reserve(n);
        }
        if (!safe.isNull()) {
            safe.append(ok ? c : QChar(0xFFFD));
        }
    }
    return safe.isNull() ? text : safe;
}

CXmlWriter::CXmlWriter(std::string& out, CExportFile* file)
    : m_out(out)
    , m_file(file)
{
}

void CXmlWriter::Declaration(std::string_view tail)
{
    m_out += "<?xml version=\"1.0\" encoding=\"UTF-8\"";
    m_out += tail;
    m_out += "?>\n";
}

void CXmlWriter::Doctype(std::string_view text)
{
    m_out += "<!DOCTYPE ";
    m_out += text;
    m_out += ">\n";
}

void CXmlWriter::Indent(std::size_t depth)
{
    m_out.append(depth * 2, ' ');
}

// A start tag stays open after Start so that attributes can still be added; the first child or
// text closes it here. Later calls for the same element do nothing, because content is already
// set.
void CXmlWriter::CloseStartTag(bool withLineBreak)
{
    if (m_open.empty() || m_open.back().content) {
        return;
    }
    m_open.back().content = true;
    m_out += withLineBreak ? ">\n" : ">";
}

void CXmlWriter::Start(std::string_view name)
{
    // An element after its parent's text starts on a line of its own.
    if (!m_open.empty() && m_open.back().text) {
        m_out += '\n';
        // Clearing the flag makes End put the parent's end tag on its own indented line, since a
        // child now comes last.
        m_open.back().text = false;
    }
    CloseStartTag(true);
    // Indents before the push, so the root gets no spaces and its child gets two.
    Indent(m_open.size());
    m_out += '<';
    m_out += name;
    m_open.push_back({ std::string(name), false, false });
}

void CXmlWriter::Attribute(std::string_view name, std::string_view utf8Value)
{
    m_out += ' ';
    m_out += name;
    m_out += "=\"";
    Escape(utf8Value, true);
    m_out += '"';
}

void CXmlWriter::Attribute(std::string_view name, const QString& value)
{
    const QByteArray utf8 = XmlSafeText(value).toUtf8();
    Attribute(name, std::string_view(utf8.constData(), std::size_t(utf8.size())));
}

void CXmlWriter::Text(std::string_view utf8)
{
    // Returning before the start tag is closed lets an element with an empty text still end as
    // "/>". Text outside any element is dropped.
    if (utf8.empty() || m_open.empty()) {
        return;
    }
    CloseStartTag(false);
    m_open.back().text = true;
    Escape(utf8, false);
}

void CXmlWriter::Text(const QString& text)
{
    const QByteArray utf8 = XmlSafeText(text).toUtf8();
    Text(std::string_view(utf8.constData(), std::size_t(utf8.size())));
}

void CXmlWriter::End()
{
    if (m_open.empty()) {
        return;
    }
    // The entry is moved out because its name is needed after the pop. With it gone, the stack
    // size equals the depth at which Start indented this element.
    const Open open = std::move(m_open.back());
    m_open.pop_back();
    if (!open.content) {
        m_out += "/>\n";
    } else {
        // Spaces before the end tag would become part of the element's text, so only an end tag
        // after a child is indented.
        if (!open.text) {
            Indent(m_open.size());
        }
        m_out += "</";
        m_out += open.name;
        m_out += ">\n";
    }
    Flush();
}

void CXmlWriter::Element(std::string_view name, std::string_view utf8)
{
    Start(name);
    Text(utf8);
    End();
}

void CXmlWriter::Element(std::string_view name, const QString& text)
{
    Start(name);
    Text(text);
    End();
}

void CXmlWriter::Flush()
{
    if (m_file) {
        m_file->Flush();
    }
}

// Markup characters as references: & and < always, > after "]]", and a
// carriage return so that it survives reading back.  In attribute values
// also the quote, tab and line feed, which a reader would otherwise change.
void CXmlWriter::Escape(std::string_view utf8, bool attribute)
{
    // Unchanged bytes are copied in runs, start marking the first one not yet written. For "a<b"
    // the loop writes "a" and "&lt;", sets start to 2, and the last append adds "b".
    std::size_t start = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        const char* entity = nullptr;
        if (c == '&') {
            entity = "&amp;";
        } else if (c == '<') {
            entity = "&lt;";
        } else if (c == '>' && i >= 2 && utf8[i - 1] == ']' && utf8[i - 2] == ']') {
            entity = "&gt;";
        } else if (c == '\r') {
            entity = "&#xd;";
        } else if (attribute && c == '"') {
            entity = "&quot;";
        } else if (attribute && c == '\t') {
            entity = "&#x9;";
        } else if (attribute && c == '\n') {
            // The cast matters where char is signed: the bytes of multi-byte UTF-8 characters
            // would be negative and pass as control characters.
            entity = "&#xa;";
        } else if ((unsigned char)c < 0x20 && c != '\t' && c != '\n') {
            // These three bytes are U+FFFD in UTF-8.
            entity = "\xEF\xBF\xBD";
        }
        if (entity) {
            m_out.append(utf8.data() + start, i - start);
            m_out += entity;
            start = i + 1;
        }
    }
    m_out.append(utf8.data() + start, utf8.size() - start);
}

void CXmlWriter::WriteDocument(const QDomDocument& document)
{
    bool typeWritten = false;
    for (QDomNode node = document.firstChild(); !node.isNull(); node = node.nextSibling()) {
        // Qt's DOM keeps the XML declaration as a processing instruction named "xml".
        if (node.isProcessingInstruction() && node.nodeName() == QLatin1String("xml")) {
            const QByteArray data = node.toProcessingInstruction().data().toUtf8();
            m_out += "<?xml ";
            m_out.append(data.constData(), std::size_t(data.size()));
            m_out += "?>\n";
            continue;
        }
        // The document type goes out before the first node that is not the declaration, and once
        // only, so it precedes the root element.
        if (!typeWritten) {
            typeWritten = true;
            const QString name = document.doctype().name();
            if (!name.isEmpty()) {
                const QByteArray type = name.toUtf8();
                Doctype(std::string_view(type.constData(), std::size_t(type.size())));
            }
        }
        if (node.isElement()) {
            WriteElement(node.toElement());
        }
    }
    Flush();
}

void CXmlWriter::WriteElement(const QDomElement& element)
{
    const QByteArray name = element.tagName().toUtf8();
    Start(std::string_view(name.constData(), std::size_t(name.size())));
    const QDomNamedNodeMap attributes = element.attributes();
    for (int i = 0; i < attributes.count(); ++i) {
        const QDomAttr attribute = attributes.item(i).toAttr();
        const QByteArray attributeName = attribute.name().toUtf8();
        Attribute(std::string_view(attributeName.constData(), std::size_t(attributeName.size())), attribute.value());
    }
    // Recurses once per nesting level and keeps document order; children that are neither text nor
    // elements, such as comments, are left out.
    for (QDomNode child = element.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (child.isText()) {
            Text(child.toText().data());
        } else if (child.isElement()) {
            WriteElement(child.toElement());
        }
    }
    End();
}
