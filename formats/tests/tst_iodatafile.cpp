// The file service's frame: text maps, the XML writer against Qt's own DOM
// serialisation, atomic XML output and the guarded XML input.
#include <QDir>
#include <QSet>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

#include "CIODataFile.h"
#include "ChartImportFixtures.h"
#include "XmlWriter.h"

// The temporary folder belongs to the test object, so all tests share it and it is removed when
// the object goes. Rows of one test write to the same name again and again, which is why each
// writes its file before reading it.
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
    void chartDefinitionFromGrid_data();
    void chartDefinitionFromGrid();
    void inputXmlTree();

private:
    QTemporaryDir m_dir;
    QString WriteFile(const QString& name, const QByteArray& bytes);
};

QString TestIODataFile::WriteFile(const QString& name, const QByteArray& bytes)
{
    // The result is the full path of the written file, ready to be passed to InputXml() or
    // OutputXml().
    return WriteTestFile(m_dir, name, bytes);
}

void TestIODataFile::chartKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    // The way back needs a column of its own: 3 and -1 both turn into the empty text, which reads
    // as -1, so the number does not always survive.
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
    // The argument type picks the overload: a number gives the text, a text gives the number.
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
    // A number above the known ones is not turned into an empty text as for the chart kind, but
    // into the last one, Combine.
    QTest::newRow("7 is combine") << 7 << "Combine";
}

void TestIODataFile::chartRecog()
{
    QFETCH(int, recog);
    QFETCH(QString, text);
    QCOMPARE(CIODataFile::ChartRecog(recog), text);
    // The highest number that can come back is 4, so 7 is written as Combine and read as 4, hence
    // qMin().
    QCOMPARE(CIODataFile::ChartRecog(text), qMin(recog, 4));
    // Anything else, lower case and the empty text included, is Combine.
    QCOMPARE(CIODataFile::ChartRecog(text.toLower()), 4);
    QCOMPARE(CIODataFile::ChartRecog(QString()), 4);
}

// From index 3 on, the number of colours is the index plus 2: 3 is 5COLOR and 6 is 8COLOR. Index 0
// and index 7, just past the end, both give the empty text.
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

// Names are taken in all upper or all lower case, but not mixed: RGB and rgb give 1, Rgb gives 0.
// CMY shares index 1 with RGB, so it would be written back as RGB.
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
    // Four colours are known only as CMYK; the counted form starts at 5 and ends at 8, so 4COLOR
    // and 9COLOR both give 0.
    QTest::newRow("4COLOR") << "4COLOR" << false << 0;
    QTest::newRow("5COLORS") << "5COLORS" << false << 0;
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("suffix RGB") << "RGB" << true << 1;
    QTest::newRow("suffix CMYK") << "CMYK" << true << 2;
    // With the suffix rule on, the digit at the end counts the colours added to CMYK and the index
    // is digit + 2: 0 gives 2, 3 gives 5, 4 gives 6. A 5 would give 7, past the last colour space,
    // and therefore reads as 0.
    QTest::newRow("suffix 0") << "CMYKPlus0" << true << 2;
    QTest::newRow("suffix 3") << "CMYKPlus3" << true << 5;
    QTest::newRow("suffix 4") << "CMYKPlus4" << true << 6;
    QTest::newRow("suffix 5 is beyond the colour spaces") << "CMYKPlus5" << true << 0;
    QTest::newRow("suffix 9 is beyond the colour spaces") << "CMYKPlus9" << true << 0;
    // One digit right after the name, nothing else.
    QTest::newRow("suffix after a plus sign") << "CMYK+3" << true << 0;
    // A conversion to a number would accept a sign or a leading blank, so these rows make sure
    // that the suffix is judged as a character and not as whatever parses as an integer.
    QTest::newRow("suffix after a minus sign") << "CMYKPlus-1" << true << 0;
    QTest::newRow("suffix after a blank") << "CMYKPlus 1" << true << 0;
    QTest::newRow("suffix of two digits") << "CMYKPlus11" << true << 0;
    QTest::newRow("suffix digit alone") << "3" << true << 0;
    QTest::newRow("suffix letter") << "Spot" << true << 0;
    QTest::newRow("suffix blank after the digit") << "CMYKPlus1 " << true << 0;
    QTest::newRow("suffix empty") << "" << true << 0;
}

void TestIODataFile::colorSpaceRead()
{
    QFETCH(QString, text);
    QFETCH(bool, digitSuffix);
    QFETCH(int, index);
    // The result is turned into an int so that both sides of the comparison have the type of the
    // column.
    QCOMPARE(int(CIODataFile::ColorSpace(text, digitSuffix)), index);
}

void TestIODataFile::writerMatchesDom_data()
{
    QTest::addColumn<QString>("doctype");
    QTest::addColumn<QString>("tail");
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << "" << "" << "Proof A";
    QTest::newRow("markup in names") << "" << "" << "a & b < c > d \" e ' f ]]> g";
    // A tab or line break written as it is would be read back as a blank in an attribute, and a
    // bare CR as LF in text. Such characters survive only as character references, which the read
    // back at the end of the test depends on.
    QTest::newRow("white space") << "" << "" << "tab\there\nline\rcr";
    QTest::newRow("non-ASCII") << "" << "" << QString::fromUtf8("Prüfdruck 色");
    // The whole declaration, with its system name and brackets, is passed as the name of the
    // document type, and the tail is extra text for the XML declaration.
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
    // The header call sets up the declaration and hands back the root. The call with a parent, a
    // name and a text hangs a new element below that parent and returns it, while the one with a
    // path and a document writes the file.
    QDomElement root = files.OutputXmlHeader(document, QStringLiteral("cc:CxF"), tail);
    root.setAttribute(QStringLiteral("xmlns:cc"), name);
    // Elements are handles to nodes inside the document, so children and attributes added to them
    // later end up in the document too.
    QDomElement info = files.OutputXml(root, QStringLiteral("cc:FileInformation"), QString());
    files.OutputXml(info, QStringLiteral("cc:Creator"), name);
    QDomElement tag = files.OutputXml(info, QStringLiteral("cc:Tag"), QString());
    tag.setAttribute(QStringLiteral("Name"), name);
    // Two more levels without text show that the indent grows with the depth and that the closing
    // tags return to the right column.
    QDomElement nested = files.OutputXml(root, QStringLiteral("deep"), QString());
    QDomElement inner = files.OutputXml(nested, QStringLiteral("inner"), QString());
    files.OutputXml(inner, QStringLiteral("value"), QStringLiteral("12.3400002"));
    files.OutputXml(root, QStringLiteral("empty"), QString());

    QByteArray expected;
    {
        // The stream collects its output and passes on the rest when it is destroyed. The inner
        // block ends its life before the bytes are compared, or the expected text could be cut
        // short.
        QTextStream stream(&expected);
        stream.setCodec("UTF-8");
        document.save(stream, 2);
    }
    const QString path = m_dir.filePath(QStringLiteral("dom.xml"));
    QCOMPARE(files.OutputXml(path, document), 0);
    QFile written(path);
    // The file is opened without text translation, so the comparison also covers line ends.
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    QCOMPARE(bytes, expected);
    // The first check rules out a byte order mark at the start, the second asks for a line end
    // after the last tag.
    QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
    QVERIFY(bytes.endsWith(">\n"));

    // What was written reads back to the same names.
    CXmlTree back;
    QCOMPARE(files.InputXml(path, back), 0);
    // The namespace declaration is looked up like any other attribute, by its full prefixed name.
    QCOMPARE(back.documentElement().attribute(QStringLiteral("xmlns:cc")), name);
    QCOMPARE(back.documentElement().firstChildElement().firstChildElement().text(), name);
}

void TestIODataFile::writerKeepsXmlWellFormed()
{
    // None of the four may stand in an XML 1.0 document, not even as a reference: the bell, the
    // zero character, U+FFFE and half a surrogate pair. Put into a file as they are, they would
    // make it unreadable as a whole.
    const QString hostile = QString::fromUtf8("bell\x07 nul") + QChar(0) + QChar(0xFFFE) + QChar(0xD800) + "end";
    std::string out;
    // The writer appends to the string it was given. Every Start() needs its End(); Element()
    // closes itself.
    CXmlWriter writer(out);
    writer.Declaration();
    writer.Start("root");
    writer.Attribute("name", hostile);
    writer.Element("text", hostile);
    writer.End();
    // Qt's own reader is the judge here and not CXmlTree, so a leniency shared by writer and
    // reader could not hide a fault.
    QXmlStreamReader reader(QByteArray::fromStdString(out));
    QStringList seen;
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QLatin1String("text")) {
            seen << reader.readElementText();
        }
    }
    QVERIFY2(!reader.hasError(), qPrintable(reader.errorString()));
    // The size is checked first because front() must not be called on an empty list. What stands
    // in place of the bad characters is left open; only the good text around them has to survive.
    QCOMPARE(seen.size(), 1);
    QVERIFY(seen.front().startsWith(QLatin1String("bell")));
    QVERIFY(seen.front().endsWith(QLatin1String("end")));
}

void TestIODataFile::outputXmlFailures()
{
    CIODataFile files(nullptr);
    QDomDocument document;
    files.OutputXmlHeader(document, QStringLiteral("root"), QString());
    // Writing must not create the missing folders on its way: neither the file nor the topmost
    // folder may exist afterwards. An empty path gives the same open error.
    const QString missing = m_dir.filePath(QStringLiteral("no/such/folder/a.xml"));
    QCOMPARE(files.OutputXml(missing, document), FuncRetCode(CIODataFile::ErrorFileOpen));
    QVERIFY(!QFileInfo::exists(missing));
    QVERIFY(!QDir(m_dir.filePath(QStringLiteral("no"))).exists());
    QCOMPARE(files.OutputXml(QString(), document), FuncRetCode(CIODataFile::ErrorFileOpen));
}

void TestIODataFile::outputXmlReplacesWhole()
{
    // The old content is far longer than the new document. If the file were overwritten in place
    // without being cut, a tail of x would remain and the comparison of all bytes would fail.
    const QString path = WriteFile(QStringLiteral("old.xml"), QByteArray(4096, 'x'));
    CIODataFile files(nullptr);
    QDomDocument document;
    files.OutputXmlHeader(document, QStringLiteral("root"), QString());
    QCOMPARE(files.OutputXml(path, document), 0);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root/>\n"));
}

// Everything that can be opened but is not accepted as XML gives 70002, whether it is empty,
// another kind of text or broken markup. A missing file has its own code, checked in inputXml().
void TestIODataFile::inputXml_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("result");
    QTest::newRow("well-formed") << QByteArray("<?xml version=\"1.0\"?>\n<a><b>1</b></a>\n") << 0;
    // A document type that only names an outside file is accepted, although no such file was
    // placed next to the document.
    QTest::newRow("with doctype") << QByteArray("<!DOCTYPE cgats17 SYSTEM \"cgats_data.dtd\" []>\n<cgats17/>") << 0;
    QTest::newRow("empty") << QByteArray() << 70002;
    QTest::newRow("csv") << QByteArray("SAMPLE_ID,RGB_R\n1,255\n") << 70002;
    QTest::newRow("cgats") << QByteArray("CGATS.17\nBEGIN_DATA\n1\t2\nEND_DATA\n") << 70002;
    QTest::newRow("unclosed") << QByteArray("<a><b></a>") << 70002;
    // x1 is ten times x0 and x2 ten times x1, so the text would grow to 100 times "ha", just 200
    // characters. It is refused all the same, which shows that the guard does not wait for a large
    // size.
    QTest::newRow("entity bomb")
        << QByteArray("<?xml version=\"1.0\"?>\n<!DOCTYPE a [\n<!ENTITY x0 \"ha\">\n"
                      "<!ENTITY x1 \"&x0;&x0;&x0;&x0;&x0;&x0;&x0;&x0;&x0;&x0;\">\n"
                      "<!ENTITY x2 \"&x1;&x1;&x1;&x1;&x1;&x1;&x1;&x1;&x1;&x1;\">\n]>\n<a>&x2;</a>\n")
        << 70002;
    // Such a declaration makes the parser add the long value to each b element without its
    // standing there, so a small file could grow in memory much as with entities.
    QTest::newRow("attribute defaults")
        << QByteArray("<!DOCTYPE a [<!ATTLIST b x CDATA \"a long default value\">]><a><b/><b/></a>") << 70002;
    // The two rows sit on both sides of the limit: 32 open elements are allowed, the 33rd is
    // refused.
    QTest::newRow("nested too deep") << QByteArray("<a>").repeated(33) + QByteArray("</a>").repeated(33) << 70002;
    QTest::newRow("nested as deep as allowed") << QByteArray("<a>").repeated(32) + QByteArray("</a>").repeated(32)
                                               << 0;
    // An entity like this asks the parser to put the content of a local file into the document, so
    // the whole file has to be refused.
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
    // After a refusal the tree must be empty, not filled up to the point of the error; callers can
    // test isNull() as well as the code.
    QCOMPARE(document.isNull(), result != 0);
    QCOMPARE(files.InputXml(m_dir.filePath(QStringLiteral("missing.xml")), document),
             FuncRetCode(CIODataFile::ErrorFileOpen));
}

// A grid of rows x columns; `holes` lists grid positions (row * columns + column)
// without a patch; rows from `splitRow` on hold one column fewer.
static QVector<tChartDefinitionData::PatchColor> GridPatches(int rows, int columns, const QSet<int>& holes, int splitRow)
{
    QVector<tChartDefinitionData::PatchColor> patches;
    // IDs start at 1 and run on through all rows, so each patch can be told apart even after it
    // has been moved to an area.
    int id = 1;
    for (int r = 0; r < rows; ++r) {
        // A splitRow of -1 switches the split off. With splitRow 1 and 4 columns, row 0 keeps 4
        // patches and each later row has 3.
        const int width = splitRow >= 0 && r >= splitRow ? columns - 1 : columns;
        for (int c = 0; c < width; ++c) {
            tChartDefinitionData::PatchColor patch {};
            patch.ID = id++;
            patch.Row = r;
            patch.Column = c;
            // A hole stays in the list and is only marked by Area -1. Its number always counts
            // with the full column count, also in rows that are shorter.
            patch.Area = holes.contains(r * columns + c) ? -1 : 0;
            patch.ColorSpace = 1;
            // The first colour value repeats the ID, so the test can see later whether a value
            // still belongs to its patch.
            patch.ColorValue[0] = float(patch.ID);
            patches.append(patch);
        }
    }
    return patches;
}

void TestIODataFile::chartDefinitionFromGrid_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QSet<int>>("holes");
    QTest::addColumn<int>("splitRow");
    // Per area: rows, columns, patches, top in vertical steps from the grid's top.
    QTest::addColumn<QList<QVector<int>>>("areas");
    QTest::newRow("3 x 4, no holes") << 3 << 4 << QSet<int>() << -1
                                     << QList<QVector<int>>({ { 3, 4, 12, 0 } });
    // Holes 10 and 11 are row 2, columns 2 and 3. The last row is thus narrower than the two above
    // and becomes an area of its own, 1 row by 2 columns, starting 2 steps down.
    QTest::newRow("last row 2 patches, 2 holes") << 3 << 4 << QSet<int>({ 10, 11 }) << -1
                                                 << QList<QVector<int>>({ { 2, 4, 8, 0 }, { 1, 2, 2, 2 } });
    QTest::newRow("split row 1") << 3 << 4 << QSet<int>() << 1
                                 << QList<QVector<int>>({ { 1, 4, 4, 0 }, { 2, 3, 6, 1 } });
    // Every other row a hole at its start: 51 runs of full and cut rows.
    QSet<int> many;
    // In a grid of two columns r * 2 is the first place of row r, so the rows 1, 3 and so on to
    // 101 lack it. Neighbouring rows never match and cannot share an area. An empty list of areas
    // marks this row as one to be refused.
    for (int r = 1; r < 102; r += 2)
        many.insert(r * 2);
    QTest::newRow("more than 50 areas") << 102 << 2 << many << -1 << QList<QVector<int>>();
}

void TestIODataFile::chartDefinitionFromGrid()
{
    QFETCH(int, rows);
    QFETCH(int, columns);
    QFETCH(QSet<int>, holes);
    QFETCH(int, splitRow);
    QFETCH(QList<QVector<int>>, areas);
    const QVector<tChartDefinitionData::PatchColor> patches = GridPatches(rows, columns, holes, splitRow);
    // The sheet starts zeroed, which the refused case relies on when it expects no patches and a
    // null pointer.
    tChartDefinitionData sheet {};
    const tChartDefinitionData::tAreaLayout grid { rows, columns, rows * columns };
    tChartDefinitionData::tAreaCoordinate origin {};
    origin.LeftTopX = 1000;
    origin.LeftTopY = 2000;
    origin.PatchWidth = 500;
    origin.PatchHeight = 400;
    // The gaps are measured from one patch's start to the next, not between their edges, so they
    // exceed the patch sizes: 450 against a height of 400.
    origin.PatchWidthGap = 600;
    origin.PatchHeightGap = 450;
    CIODataFile::CreateChartDefinition(sheet, patches, grid, origin, splitRow);
    if (areas.isEmpty()) {
        // Refused: one area too many marks it, and nothing was placed.
        QCOMPARE(sheet.AreaCount, unsigned(CHART_AREA_MAX) + 1);
        QCOMPARE(sheet.PatchCount, 0u);
        QVERIFY(sheet.PatchColors == nullptr);
        return;
    }
    QCOMPARE(sheet.AreaCount, unsigned(areas.size()));
    unsigned total = 0;
    for (int a = 0; a < areas.size(); ++a) {
        QCOMPARE(sheet.AreaLayout[a].RowCount, areas[a][0]);
        QCOMPARE(sheet.AreaLayout[a].ColumnCount, areas[a][1]);
        QCOMPARE(sheet.AreaLayout[a].PatchCount, areas[a][2]);
        // An area's top is the grid's top plus whole steps. For the area that starts 2 steps down
        // this is 2000 + 2 * 450 = 2900.
        QCOMPARE(sheet.AreaCoordinate[a].LeftTopY, origin.LeftTopY + areas[a][3] * origin.PatchHeightGap);
        total += unsigned(areas[a][2]);
    }
    // Holes drop out of the total: the 3 x 4 grid with 2 holes leaves 8 + 2 = 10 patches.
    QCOMPARE(sheet.PatchCount, total);
    // Every placed patch lies inside its area; IDs and values travel unchanged.
    for (unsigned i = 0; i < sheet.PatchCount; ++i) {
        const auto& patch = sheet.PatchColors[i];
        QVERIFY(patch.Area >= 0 && patch.Area < int(sheet.AreaCount));
        // Rows count from the top of the area and not of the grid. A patch from grid row 2 in an
        // area of one row has to become row 0.
        QVERIFY(patch.Row < sheet.AreaLayout[patch.Area].RowCount);
        QVERIFY(patch.Column < sheet.AreaLayout[patch.Area].ColumnCount);
        QCOMPARE(patch.ColorValue[0], float(patch.ID));
    }
    // The array comes from CreateChartDefinition() and belongs to the caller, who has to free it
    // with delete[].
    delete[] sheet.PatchColors;
}

// The tree answers what a DOM would: text of the whole subtree in document
// order (CDATA included, white space between elements dropped), the first
// child and next sibling by name, attributes by their prefixed names.
void TestIODataFile::inputXmlTree()
{
    // 70000 characters are more than a 16-bit length can count, so a text kept with too small a
    // length field would come back shortened.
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
    // The full text takes in the child b, while ownText() leaves its "w" out. The line break and
    // blanks after b appear in neither.
    QCOMPARE(a.text(), QStringLiteral("x<y>zw"));
    QCOMPARE(a.ownText(), QStringLiteral("x<y>z"));
    QVERIFY(a.hasChildNodes());
    QVERIFY(!root.firstChildElement(QStringLiteral("c")).hasChildNodes());
    // Searching by name skips the c element that lies between the two a elements; without a name
    // the next sibling is c itself.
    QCOMPARE(a.nextSiblingElement(QStringLiteral("a")).attribute(QStringLiteral("k")), QStringLiteral("2"));
    QCOMPARE(a.nextSiblingElement().tagName(), QStringLiteral("c"));
    // Running past the last match gives a null element and not an error, so calls can be chained
    // and tested once at the end.
    QVERIFY(a.nextSiblingElement(QStringLiteral("a")).nextSiblingElement(QStringLiteral("a")).isNull());
    QVERIFY(root.firstChildElement(QStringLiteral("nowhere")).isNull());
    QCOMPARE(root.firstChildElement(QStringLiteral("big")).text(), QString::fromLatin1(longText));
    // The root, two a elements, b, c and big make 6; text and CDATA are not counted.
    QCOMPARE(tree.elementCount(), 6);
}

// As the class with Q_OBJECT is defined in this source file, its moc output must be included after
// it, or the test would not link.
QTEST_GUILESS_MAIN(TestIODataFile)
#include "tst_iodatafile.moc"
