// The file service's frame: text maps, the XML writer against Qt's own DOM
// serialisation, atomic XML output and the guarded XML input.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

#include "CIODataFile.h"
#include "XmlWriter.h"

class TestIODataFile : public QObject
{
    Q_OBJECT

private slots:
    void chartKind_data();
    void chartKind();
    void chartRecog_data();
    void chartRecog();
    void colorSpaceWritten_data();
    void colorSpaceWritten();
    void colorSpaceRead_data();
    void colorSpaceRead();
    void writerMatchesDom_data();
    void writerMatchesDom();
    void writerKeepsXmlWellFormed();
    void outputXmlFailures();
    void outputXmlReplacesWhole();
    void inputXml_data();
    void inputXml();
    void inputXmlTree();

private:
    QTemporaryDir m_dir;
    QString WriteFile(const QString& name, const QByteArray& bytes);
};

QString TestIODataFile::WriteFile(const QString& name, const QByteArray& bytes)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return QString();
    }
    file.write(bytes);
    return path;
}

void TestIODataFile::chartKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("readBack");
    QTest::newRow("normal") << 0 << "Normal" << 0;
    QTest::newRow("density") << 1 << "Density" << 1;
    QTest::newRow("uneven") << 2 << "Uneven" << 2;
    QTest::newRow("3 is nothing") << 3 << "" << -1;
    QTest::newRow("negative") << -1 << "" << -1;
}

void TestIODataFile::chartKind()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(int, readBack);
    QCOMPARE(CIODataFile::ChartKind(kind), text);
    QCOMPARE(CIODataFile::ChartKind(text), readBack);
    QCOMPARE(CIODataFile::ChartKind(text.toLower()), -1); // case matters
}

void TestIODataFile::chartRecog_data()
{
    QTest::addColumn<int>("recog");
    QTest::addColumn<QString>("text");
    QTest::newRow("auto") << 0 << "Auto";
    QTest::newRow("definition") << 1 << "Definition";
    QTest::newRow("coordinate") << 2 << "Coordinate";
    QTest::newRow("matrix") << 3 << "Matrix";
    QTest::newRow("combine") << 4 << "Combine";
    QTest::newRow("7 is combine") << 7 << "Combine";
}

void TestIODataFile::chartRecog()
{
    QFETCH(int, recog);
    QFETCH(QString, text);
    QCOMPARE(CIODataFile::ChartRecog(recog), text);
    QCOMPARE(CIODataFile::ChartRecog(text), qMin(recog, 4));
    // Anything else, lower case and the empty text included, is Combine.
    QCOMPARE(CIODataFile::ChartRecog(text.toLower()), 4);
    QCOMPARE(CIODataFile::ChartRecog(QString()), 4);
}

void TestIODataFile::colorSpaceWritten_data()
{
    QTest::addColumn<uint>("index");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << 0u << "";
    QTest::newRow("rgb") << 1u << "RGB";
    QTest::newRow("cmyk") << 2u << "CMYK";
    QTest::newRow("5") << 3u << "5COLOR";
    QTest::newRow("6") << 4u << "6COLOR";
    QTest::newRow("7") << 5u << "7COLOR";
    QTest::newRow("8") << 6u << "8COLOR";
    QTest::newRow("7 is nothing") << 7u << "";
}

void TestIODataFile::colorSpaceWritten()
{
    QFETCH(uint, index);
    QFETCH(QString, text);
    QCOMPARE(CIODataFile::ColorSpace(index), text);
}

void TestIODataFile::colorSpaceRead_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("digitSuffix");
    QTest::addColumn<int>("index");
    QTest::newRow("RGB") << "RGB" << false << 1;
    QTest::newRow("rgb") << "rgb" << false << 1;
    QTest::newRow("CMY") << "CMY" << false << 1;
    QTest::newRow("Rgb is nothing") << "Rgb" << false << 0;
    QTest::newRow("cmyk") << "cmyk" << false << 2;
    QTest::newRow("5COLOR") << "5COLOR" << false << 3;
    QTest::newRow("8color") << "8color" << false << 6;
    QTest::newRow("5Color") << "5Color" << false << 0;
    QTest::newRow("9COLOR") << "9COLOR" << false << 0;
    QTest::newRow("4COLOR") << "4COLOR" << false << 0;
    QTest::newRow("5COLORS") << "5COLORS" << false << 0;
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("suffix RGB") << "RGB" << true << 1;
    QTest::newRow("suffix 3") << "CMYK+3" << true << 5;
    QTest::newRow("suffix letter") << "Spot" << true << 2;
    QTest::newRow("suffix empty") << "" << true << 2;
}

void TestIODataFile::colorSpaceRead()
{
    QFETCH(QString, text);
    QFETCH(bool, digitSuffix);
    QFETCH(int, index);
    QCOMPARE(int(CIODataFile::ColorSpace(text, digitSuffix)), index);
}

void TestIODataFile::writerMatchesDom_data()
{
    QTest::addColumn<QString>("doctype");
    QTest::addColumn<QString>("tail");
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << "" << "" << "Proof A";
    QTest::newRow("markup in names") << "" << "" << "a & b < c > d \" e ' f ]]> g";
    QTest::newRow("white space") << "" << "" << "tab\there\nline\rcr";
    QTest::newRow("non-ASCII") << "" << "" << QString::fromUtf8("Prüfdruck 色");
    QTest::newRow("cgats doctype") << "cgats17 SYSTEM \"cgats_data.dtd\" []" << " standalone=\"yes\"" << "x";
    QTest::newRow("empty name") << "" << "" << "";
}

// The writer lays a document out byte for byte as QDomDocument::save does
// (indent 2, UTF-8); attributes stand one per element so that their order,
// which the DOM does not keep, plays no part.
void TestIODataFile::writerMatchesDom()
{
    QFETCH(QString, doctype);
    QFETCH(QString, tail);
    QFETCH(QString, name);

    CIODataFile files(nullptr);
    QDomDocument document(doctype);
    QDomElement root = files.OutputXmlHeader(document, QStringLiteral("cc:CxF"), tail);
    root.setAttribute(QStringLiteral("xmlns:cc"), name);
    QDomElement info = files.OutputXml(root, QStringLiteral("cc:FileInformation"), QString());
    files.OutputXml(info, QStringLiteral("cc:Creator"), name);
    QDomElement tag = files.OutputXml(info, QStringLiteral("cc:Tag"), QString());
    tag.setAttribute(QStringLiteral("Name"), name);
    QDomElement nested = files.OutputXml(root, QStringLiteral("deep"), QString());
    QDomElement inner = files.OutputXml(nested, QStringLiteral("inner"), QString());
    files.OutputXml(inner, QStringLiteral("value"), QStringLiteral("12.3400002"));
    files.OutputXml(root, QStringLiteral("empty"), QString());

    QByteArray expected;
    {
        QTextStream stream(&expected);
        stream.setCodec("UTF-8");
        document.save(stream, 2);
    }
    const QString path = m_dir.filePath(QStringLiteral("dom.xml"));
    QCOMPARE(files.OutputXml(path, document), 0);
    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    QCOMPARE(bytes, expected);
    QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
    QVERIFY(bytes.endsWith(">\n"));

    // What was written reads back to the same names.
    CXmlTree back;
    QCOMPARE(files.InputXml(path, back), 0);
    QCOMPARE(back.documentElement().attribute(QStringLiteral("xmlns:cc")), name);
    QCOMPARE(back.documentElement().firstChildElement().firstChildElement().text(), name);
}

void TestIODataFile::writerKeepsXmlWellFormed()
{
    const QString hostile = QString::fromUtf8("bell\x07 nul") + QChar(0) + QChar(0xFFFE) + QChar(0xD800) + "end";
    std::string out;
    CXmlWriter writer(out);
    writer.Declaration();
    writer.Start("root");
    writer.Attribute("name", hostile);
    writer.Element("text", hostile);
    writer.End();
    QXmlStreamReader reader(QByteArray::fromStdString(out));
    QStringList seen;
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QLatin1String("text")) {
            seen << reader.readElementText();
        }
    }
    QVERIFY2(!reader.hasError(), qPrintable(reader.errorString()));
    QCOMPARE(seen.size(), 1);
    QVERIFY(seen.front().startsWith(QLatin1String("bell")));
    QVERIFY(seen.front().endsWith(QLatin1String("end")));
}

void TestIODataFile::outputXmlFailures()
{
    CIODataFile files(nullptr);
    QDomDocument document;
    files.OutputXmlHeader(document, QStringLiteral("root"), QString());
    const QString missing = m_dir.filePath(QStringLiteral("no/such/folder/a.xml"));
    QCOMPARE(files.OutputXml(missing, document), FuncRetCode(CIODataFile::ErrorFileOpen));
    QVERIFY(!QFileInfo::exists(missing));
    QVERIFY(!QDir(m_dir.filePath(QStringLiteral("no"))).exists());
    QCOMPARE(files.OutputXml(QString(), document), FuncRetCode(CIODataFile::ErrorFileOpen));
}

void TestIODataFile::outputXmlReplacesWhole()
{
    const QString path = WriteFile(QStringLiteral("old.xml"), QByteArray(4096, 'x'));
    CIODataFile files(nullptr);
    QDomDocument document;
    files.OutputXmlHeader(document, QStringLiteral("root"), QString());
    QCOMPARE(files.OutputXml(path, document), 0);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root/>\n"));
}

void TestIODataFile::inputXml_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("result");
    QTest::newRow("well-formed") << QByteArray("<?xml version=\"1.0\"?>\n<a><b>1</b></a>\n") << 0;
    QTest::newRow("with doctype") << QByteArray("<!DOCTYPE cgats17 SYSTEM \"cgats_data.dtd\" []>\n<cgats17/>") << 0;
    QTest::newRow("empty") << QByteArray() << 70002;
    QTest::newRow("csv") << QByteArray("SAMPLE_ID,RGB_R\n1,255\n") << 70002;
    QTest::newRow("cgats") << QByteArray("CGATS.17\nBEGIN_DATA\n1\t2\nEND_DATA\n") << 70002;
    QTest::newRow("unclosed") << QByteArray("<a><b></a>") << 70002;
    QTest::newRow("entity bomb")
        << QByteArray("<?xml version=\"1.0\"?>\n<!DOCTYPE a [\n<!ENTITY x0 \"ha\">\n"
                      "<!ENTITY x1 \"&x0;&x0;&x0;&x0;&x0;&x0;&x0;&x0;&x0;&x0;\">\n"
                      "<!ENTITY x2 \"&x1;&x1;&x1;&x1;&x1;&x1;&x1;&x1;&x1;&x1;\">\n]>\n<a>&x2;</a>\n")
        << 70002;
    QTest::newRow("attribute defaults")
        << QByteArray("<!DOCTYPE a [<!ATTLIST b x CDATA \"a long default value\">]><a><b/><b/></a>") << 70002;
    QTest::newRow("nested too deep") << QByteArray("<a>").repeated(33) + QByteArray("</a>").repeated(33) << 70002;
    QTest::newRow("nested as deep as allowed") << QByteArray("<a>").repeated(32) + QByteArray("</a>").repeated(32)
                                               << 0;
    QTest::newRow("external entity")
        << QByteArray("<!DOCTYPE a [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><a>&e;</a>") << 70002;
}

void TestIODataFile::inputXml()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, result);
    const QString path = WriteFile(QStringLiteral("in.xml"), bytes);
    CIODataFile files(nullptr);
    CXmlTree document;
    QCOMPARE(files.InputXml(path, document), FuncRetCode(result));
    QCOMPARE(document.isNull(), result != 0);
    QCOMPARE(files.InputXml(m_dir.filePath(QStringLiteral("missing.xml")), document),
             FuncRetCode(CIODataFile::ErrorFileOpen));
}

// The tree answers what a DOM would: text of the whole subtree in document
// order (CDATA included, white space between elements dropped), the first
// child and next sibling by name, attributes by their prefixed names.
void TestIODataFile::inputXmlTree()
{
    const QByteArray longText(70000, 'L');
    const QByteArray bytes = "<cc:CxF xmlns:cc=\"urn:x\">\n  <a k=\"1\">x<![CDATA[<y>]]>z<b>w</b>\n  </a>\n  <c/>\n  <a k=\"2\"/>"
                             "<big>" + longText + "</big></cc:CxF>";
    CXmlTree tree;
    QCOMPARE(CIODataFile::InputXmlBytes(bytes, tree), FuncRetCode(0));
    const CXmlElement root = tree.documentElement();
    QCOMPARE(root.tagName(), QStringLiteral("cc:CxF"));
    QCOMPARE(root.attribute(QStringLiteral("xmlns:cc")), QStringLiteral("urn:x"));
    const CXmlElement a = root.firstChildElement(QStringLiteral("a"));
    QCOMPARE(a.attribute(QStringLiteral("k")), QStringLiteral("1"));
    QVERIFY(!a.hasAttribute(QStringLiteral("missing")));
    QCOMPARE(a.attribute(QStringLiteral("missing"), QStringLiteral("none")), QStringLiteral("none"));
    QCOMPARE(a.text(), QStringLiteral("x<y>zw"));
    QCOMPARE(a.ownText(), QStringLiteral("x<y>z"));
    QVERIFY(a.hasChildNodes());
    QVERIFY(!root.firstChildElement(QStringLiteral("c")).hasChildNodes());
    QCOMPARE(a.nextSiblingElement(QStringLiteral("a")).attribute(QStringLiteral("k")), QStringLiteral("2"));
    QCOMPARE(a.nextSiblingElement().tagName(), QStringLiteral("c"));
    QVERIFY(a.nextSiblingElement(QStringLiteral("a")).nextSiblingElement(QStringLiteral("a")).isNull());
    QVERIFY(root.firstChildElement(QStringLiteral("nowhere")).isNull());
    QCOMPARE(root.firstChildElement(QStringLiteral("big")).text(), QString::fromLatin1(longText));
    QCOMPARE(tree.elementCount(), 6);
}

QTEST_GUILESS_MAIN(TestIODataFile)
#include "tst_iodatafile.moc"
