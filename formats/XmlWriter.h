#pragma once
// The one writer of the program's XML files.  It streams elements straight
// into bytes laid out as the program's XML always is: UTF-8, a declaration,
// two spaces of indentation per level, an element with a text on one line,
// an element without content as "<name/>", a final line break.  A document
// built as a QDomDocument is written through the same writer (WriteDocument),
// so every XML file of the program has one layout and one escaping.
//
// Texts are escaped as markup needs it; characters that XML cannot carry at
// all (control characters other than tab, line feed and carriage return,
// U+FFFE, U+FFFF, lone surrogates) are replaced by U+FFFD, so a name with
// any content keeps the file well-formed.

#include <QByteArray>
#include <QString>

#include <string>
#include <string_view>
#include <vector>

class CExportFile;
class QDomDocument;
class QDomElement;

class CXmlWriter
{
public:
    // Appends to out; when a file is given, full buffers are handed to it.
    explicit CXmlWriter(std::string& out, CExportFile* file = nullptr);

    // <?xml version="1.0" encoding="UTF-8"?> with the tail (e.g.
    // " standalone=\"yes\"") put before "?>".
    void Declaration(std::string_view tail = {});
    // <!DOCTYPE text>, the text as given.
    void Doctype(std::string_view text);

    // Opens an element; attributes may follow until its content starts.
    void Start(std::string_view name);
    void Attribute(std::string_view name, std::string_view utf8Value);
    void Attribute(std::string_view name, const QString& value);
    void Attribute(std::string_view name, const char* utf8Value) { Attribute(name, std::string_view(utf8Value)); }
    void Attribute(std::string_view name, const std::string& utf8Value)
    {
        Attribute(name, std::string_view(utf8Value));
    }
    // The element's only content.  An empty text adds nothing.
    void Text(std::string_view utf8);
    void Text(const QString& text);
    void Text(const char* utf8) { Text(std::string_view(utf8)); }
    void Text(const std::string& utf8) { Text(std::string_view(utf8)); }
    void End();
    // Start, Text, End.
    void Element(std::string_view name, std::string_view utf8);
    void Element(std::string_view name, const QString& text);
    void Element(std::string_view name, const char* utf8) { Element(name, std::string_view(utf8)); }
    void Element(std::string_view name, const std::string& utf8) { Element(name, std::string_view(utf8)); }

    // Writes a whole QDomDocument: its "xml" processing instruction, its
    // document type when it has a name, and its root element tree.
    void WriteDocument(const QDomDocument& document);

    int Depth() const { return int(m_open.size()); }

private:
    struct Open
    {
        std::string name;
        bool content = false; // ">" written
        bool text = false;    // the content is a text
    };
    void CloseStartTag(bool withLineBreak);
    void Indent(std::size_t depth);
    void Escape(std::string_view utf8, bool attribute);
    void Flush();
    void WriteElement(const QDomElement& element);

    std::string& m_out;
    CExportFile* m_file;
    std::vector<Open> m_open;
};

// The text made safe for XML: characters XML cannot carry replaced by U+FFFD.
QString XmlSafeText(const QString& text);
