#pragma once
// Charts and chart files of the import tests: seeded charts for the XML
// round trip, and CGATS, CSV, iSis, target-description and CxF files written
// the way other tools write them.

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <QVector>

#include <algorithm>

#include "ChartRecords.h"

// Writes bytes to the file `name` in dir; its path, or an empty text when it
// cannot be written.
inline QString WriteTestFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    file.write(bytes);
    return path;
}

// A chart of the given colour space with `sheets` sheets; sheet s has s + 1
// areas of varied grids, the last area's last row short; odd sheets carry an
// image with clip areas.  Patches stand in area, row, column order.
inline tChartDefinitionDataSheets MakeSeededChart(quint32 seed, int colorSpace, unsigned sheets)
{
    QRandomGenerator random(seed);
    tChartDefinitionDataSheets chart;
    chart.Kind = int(random.bounded(3));
    chart.SheetCount = sheets;
    chart.MeasurementDiameter = 1;
    chart.UUID = QStringLiteral("{1b4e28ba-2fa1-11d2-883f-0016d3cca4%1}").arg(seed % 100, 2, 10, QLatin1Char('0'));
    chart.ChartName = QStringLiteral("Seed %1 & <chart>").arg(seed);
    chart.CreateTime = QStringLiteral("2026/12/17 08:%1:00").arg(seed % 60, 2, 10, QLatin1Char('0'));
    chart.UNIT = 0;
    chart.Barcode = int(random.bounded(2));
    chart.Recog = int(random.bounded(5));
    chart.Sheets = new tChartDefinitionData[sheets]();
    const float maximum = colorSpace == 1 ? 255.0f : 100.0f;
    int id = 1;
    for (unsigned s = 0; s < sheets; ++s) {
        tChartDefinitionData& sheet = chart.Sheets[s];
        sheet.Width = 21000 + int(random.bounded(1000));
        sheet.Height = 29700;
        sheet.BarcodeCoordinate = { 1000, 2000, 1500, 1500 };
        sheet.AreaCount = s % 3 + 1;
        unsigned total = 0;
        for (unsigned a = 0; a < sheet.AreaCount; ++a) {
            const int rows = 1 + int(random.bounded(4));
            const int columns = 1 + int(random.bounded(5));
            const int patches = rows * columns - int(random.bounded(columns));
            sheet.AreaLayout[a] = { rows, columns, patches };
            sheet.AreaCoordinate[a] = { 500 + int(a) * 4000, 3000, 600, 700, 650, 720 };
            total += unsigned(patches);
        }
        sheet.PatchCount = total;
        sheet.PatchColors = new tChartDefinitionData::PatchColor[total]();
        unsigned p = 0;
        for (unsigned a = 0; a < sheet.AreaCount; ++a) {
            for (int j = 0; j < sheet.AreaLayout[a].PatchCount; ++j) {
                tChartDefinitionData::PatchColor& patch = sheet.PatchColors[p++];
                patch.ID = id++;
                patch.Area = int(a);
                patch.Row = j / sheet.AreaLayout[a].ColumnCount;
                patch.Column = j % sheet.AreaLayout[a].ColumnCount;
                patch.ColorSpace = colorSpace;
                for (int c = 0; c < colorSpace + 2; ++c) {
                    // Two decimals survive the file exactly.
                    patch.ColorValue[c] = float(int(random.bounded(int(maximum * 100) + 1)) / 100.0);
                }
            }
        }
        if (s % 2 == 1) {
            sheet.Clip = 1;
            sheet.ImageWidth = 5 + s;
            sheet.ImageHeight = 3;
            sheet.BitPerPixel = 24;
            sheet.ImageDPI = 300;
            const std::size_t bytes = ChartImageByteCount(sheet);
            sheet.ImageData = new unsigned char[bytes];
            for (std::size_t b = 0; b < bytes; ++b) {
                sheet.ImageData[b] = static_cast<unsigned char>(random.bounded(256));
            }
            sheet.ClipAreaCount = 2;
            sheet.ClipArea[0] = { 1, 2, 30, 2, 1, 40, 30, 40 };
            sheet.ClipArea[1] = { 5, 6, 70, 6, 5, 80, 70, 80 };
        }
        chart.ChartPatchCount += total;
    }
    return chart;
}

// One patch of a CGATS fixture: where its SAMPLE_LOC puts it.
struct tCgatsPatch
{
    int ID;
    QString Location;
    int Row;     // expected 0-based grid row
    int Column;  // expected 0-based grid column
};

// A CGATS text of CMYK patches with the given rows; `lineEnd` and a `bom`
// vary the encoding, `quoted` puts locations in quotes, `separator` is a
// blank or a tab.
inline QByteArray CgatsText(const QList<tCgatsPatch>& patches, const QString& separator = QStringLiteral(" "),
                            bool quoted = false, const QString& lineEnd = QStringLiteral("\n"), bool bom = false,
                            bool extraField = false)
{
    QStringList lines;
    lines << QStringLiteral("CGATS.17") << QStringLiteral("ORIGINATOR \"Some profiler\"")
          << QStringLiteral("# a comment line") << QStringLiteral("KEYWORD \"SAMPLE_LOC\"")
          << QStringLiteral("NUMBER_OF_FIELDS %1").arg(extraField ? 7 : 6) << QStringLiteral("BEGIN_DATA_FORMAT")
          << (QStringLiteral("SAMPLE_ID%1SAMPLE_LOC%1CMYK_C%1CMYK_M%1CMYK_Y%1CMYK_K").arg(separator)
              + (extraField ? separator + QStringLiteral("XYZ_X") : QString()))
          << QStringLiteral("END_DATA_FORMAT") << QStringLiteral("NUMBER_OF_SETS %1").arg(patches.size())
          << QStringLiteral("BEGIN_DATA");
    for (const tCgatsPatch& patch : patches) {
        const QString location = quoted ? QLatin1Char('"') + patch.Location + QLatin1Char('"') : patch.Location;
        lines << QStringList { QString::number(patch.ID), location, QString::number(patch.ID % 101),
                               QStringLiteral("12.5"), QStringLiteral("0"), QStringLiteral("100") }
                         .join(separator)
                + (extraField ? separator + QStringLiteral("41.2") : QString());
    }
    lines << QStringLiteral("END_DATA");
    // A later table of another kind is ignored.
    lines << QStringLiteral("BEGIN_DATA_FORMAT") << QStringLiteral("SAMPLE_ID RGB_R RGB_G RGB_B")
          << QStringLiteral("END_DATA_FORMAT") << QStringLiteral("BEGIN_DATA") << QStringLiteral("1 1 2 3")
          << QStringLiteral("END_DATA");
    QByteArray text = (lines.join(lineEnd) + lineEnd).toUtf8();
    if (bom) {
        text.prepend("\xEF\xBB\xBF");
    }
    return text;
}

// Column names the way a tool writes them: letters A.. with the given
// letters left out, running on as letter pairs (AA, AB ...) after Z.
inline QStringList ColumnNames(int count, const QString& skipped = QString())
{
    QStringList names;
    for (int i = 0; names.size() < count; ++i) {
        QString name;
        if (i < 26) {
            name = QString(QLatin1Char(char('A' + i)));
        } else {
            name = QString(QLatin1Char(char('A' + (i - 26) / 26))) + QLatin1Char(char('A' + (i - 26) % 26));
        }
        if (name.size() == 1 && skipped.contains(name)) {
            continue;
        }
        names << name;
    }
    return names;
}

// A grid of rows x columns in column order (A1 A2 .. B1 ..) or row order,
// rows written with the given zero padding; IDs count in file order.
inline QList<tCgatsPatch> GridPatches(int rows, int columns, bool columnMajor, int rowDigits = 1,
                                      const QString& skipped = QString())
{
    const QStringList names = ColumnNames(columns, skipped);
    QList<tCgatsPatch> patches;
    for (int outer = 0; outer < (columnMajor ? columns : rows); ++outer) {
        for (int inner = 0; inner < (columnMajor ? rows : columns); ++inner) {
            const int row = columnMajor ? inner : outer;
            const int column = columnMajor ? outer : inner;
            patches.append({ patches.size() + 1,
                             names[column] + QStringLiteral("%1").arg(row + 1, rowDigits, 10, QLatin1Char('0')), row,
                             column });
        }
    }
    return patches;
}

// A tab-separated i1Profiler chart for the i1iO: pages of 2 x 2 CMYK patches
// at A1 A2 B1 B2, two pages of the eight patches by default; the first
// channel of patch k is 10 k.
inline QByteArray I1ProfilerCgats(int patches = 8)
{
    QByteArray text = "CGATS.17\nORIGINATOR\t\"i1Profiler\"\nINSTRUMENTATION\t\"i1iO\"\n"
                      "NUMBER_OF_FIELDS\t6\nBEGIN_DATA_FORMAT\nSAMPLE_ID\tSAMPLE_NAME\tCMYK_C\tCMYK_M\tCMYK_Y\tCMYK_K\n"
                      "END_DATA_FORMAT\nNUMBER_OF_SETS\t"
        + QByteArray::number(patches) + "\nBEGIN_DATA\n";
    const char* locations[] = { "A1", "A2", "B1", "B2" };
    for (int k = 1; k <= patches; ++k) {
        text += QByteArray::number(k) + '\t' + locations[(k - 1) % 4] + '\t' + QByteArray::number(k * 10)
            + "\t0\t0\t5\n";
    }
    return text + "END_DATA\n";
}

// Name/recognition mode, then per sheet its size, its areas and its patches
// by ID as "ID:area/row/column=first channel".
inline QString DescribeChart(const tChartDefinitionDataSheets& chart)
{
    using Patch = tChartDefinitionData::PatchColor;
    QString text = chart.ChartName + QLatin1Char('/') + QString::number(chart.Recog);
    for (unsigned s = 0; s < chart.SheetCount; ++s) {
        const tChartDefinitionData& sheet = chart.Sheets[s];
        text = text.trimmed();
        text += QStringLiteral("|%1x%2|").arg(sheet.Width).arg(sheet.Height);
        for (unsigned a = 0; a < sheet.AreaCount; ++a) {
            const auto& layout = sheet.AreaLayout[a];
            const auto& at = sheet.AreaCoordinate[a];
            text += QStringLiteral("%1x%2@%3,%4 ").arg(layout.RowCount).arg(layout.ColumnCount).arg(at.LeftTopX)
                        .arg(at.LeftTopY);
        }
        QVector<Patch> patches(sheet.PatchColors, sheet.PatchColors + sheet.PatchCount);
        std::sort(patches.begin(), patches.end(), [](const Patch& a, const Patch& b) { return a.ID < b.ID; });
        text += QLatin1Char('|');
        for (const Patch& p : patches) {
            text += QStringLiteral("%1:%2/%3/%4=%5 ").arg(p.ID).arg(p.Area).arg(p.Row).arg(p.Column)
                        .arg(double(p.ColorValue[0]));
        }
    }
    return text.trimmed();
}

// An own chart XML (version 1.0, no QR-code attributes) of `sheets` sheets
// of `perSheet` CMYK patches in one area 10 columns wide, then `fillers`
// empty elements that the reader passes over.
inline QByteArray OwnChartXml(int sheets, int perSheet, int fillers)
{
    const int rows = (perSheet + 9) / 10;
    QByteArray text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Data Application=\"Mervik\" "
                      "Identifier=\"ChartDefinition\" Version=\"1.0\">\n<Chart Kind=\"Normal\" SheetCount=\""
        + QByteArray::number(sheets) + "\" ChartPatchCount=\"" + QByteArray::number(sheets * perSheet)
        + "\" UNIT=\"0\">\n";
    for (int s = 1; s <= sheets; ++s) {
        text += "<Sheet Page=\"" + QByteArray::number(s) + "\" AreaCount=\"1\" PatchCount=\""
            + QByteArray::number(perSheet) + "\" Width=\"21000\" Height=\"29700\">\n<Area Number=\"1\" PatchCount=\""
            + QByteArray::number(perSheet) + "\" RowCount=\"" + QByteArray::number(rows)
            + "\" ColumnCount=\"10\" LeftTopX=\"500\" LeftTopY=\"500\" PatchWidth=\"600\" PatchHeight=\"600\" "
              "PatchWidthGap=\"600\" PatchHeightGap=\"600\">\n";
        for (int p = 0; p < perSheet; ++p) {
            text += "<Patch ID=\"" + QByteArray::number((s - 1) * perSheet + p + 1) + "\" Column=\""
                + QByteArray::number(p % 10 + 1) + "\" Row=\"" + QByteArray::number(p / 10 + 1)
                + "\" ColorFormat=\"CMYK\" ColorValue1=\"1000\" ColorValue2=\"0\" ColorValue3=\"0\" "
                  "ColorValue4=\"0\"/>\n";
        }
        text += "</Area>\n</Sheet>\n";
    }
    text += "</Chart>\n";
    text += QByteArray("<x/>").repeated(fillers);
    return text + "</Data>\n";
}

// A document element of the given name holding `count` empty elements.
inline QByteArray FillerXml(const QByteArray& root, int count)
{
    return "<?xml version=\"1.0\"?>\n<" + root + ">" + QByteArray("<x/>").repeated(count) + "</" + root + ">\n";
}

// An iSis chart of one page: 3 rows x 4 columns, 10 patches in column order
// (IDs 101 to 110, first channel 1 to 10), 6 x 7 mm patches 1 and 0.5 mm apart.
inline QByteArray ISisXml()
{
    QByteArray patches;
    for (int k = 1; k <= 10; ++k) {
        patches += QStringLiteral("   <patchSpec Patch_ID=\"%1\" colorSpace=\"CMYK\" deviceValues=\"%2 20 30 40\"/>\n")
                       .arg(100 + k)
                       .arg(k)
                       .toUtf8();
    }
    return "<?xml version=\"1.0\"?>\n<root colorSpace=\"CMYK\">\n"
           " <basePageDescription Width=\"210\" Height=\"297\" leftMargin=\"10\" topMargin=\"12.5\"/>\n"
           " <patchSpec patchWidth=\"6\" patchHeight=\"7\" gapWidth=\"1\" gapHeight=\"0.5\" headerLength=\"20\">\n"
           "  <TargetConfiguration><DesignSettings><AlignmentBar IsTop=\"True\" Thickness=\"3\" Spacing=\"2\"/>"
           "</DesignSettings></TargetConfiguration>\n"
           " </patchSpec>\n <pages>\n"
           "  <targetPage index=\"1\" Rows=\"3\" Columns=\"4\" totalPatches=\"10\" Priority=\"Row\">\n"
           + patches + "  </targetPage>\n </pages>\n</root>\n";
}

// A target description of one RGB page, 2 rows x 3 columns placed by location.
inline QByteArray TargetXml()
{
    return "<?xml version=\"1.0\"?>\n<targetdescription><name>TD chart</name><colorSpace>RGB</colorSpace>"
           "<pages>1</pages><rows>2</rows><columns>3</columns><patchWidth>6mm</patchWidth>"
           "<patchHeight>7 mm</patchHeight><horizontalGap>1mm</horizontalGap><verticalGap>0.5mm</verticalGap>"
           "<recog>Matrix</recog><targetdefinition>\r\nBEGIN_DATA_FORMAT\r\n  SAMPLE_ID   SAMPLE_LOC RGB_R RGB_G RGB_B\n"
           "END_DATA_FORMAT\n\nBEGIN_DATA\n1 A1 10 0 0\n2 A2 20 0 0\n3 B1 30 0 0\n4 B2 40 0 0\n5 C1 50 0 0\n"
           "6 C2 60 0 0\nEND_DATA\n</targetdefinition></targetdescription>\n";
}

// An i1Profiler CxF chart for the i1iO: pages of 2 x 2 patches of 8 x 6.5 mm,
// objects "p1" .. with Cyan 10, 20 ...; spot adds one ink "Orange" at 5 %.
inline QByteArray CxfXml(int objects, bool spot)
{
    QByteArray body;
    for (int k = 1; k <= objects; ++k) {
        const QByteArray cmyk = QStringLiteral("<cc:Cyan>%1</cc:Cyan><cc:Magenta>0</cc:Magenta>"
                                               "<cc:Yellow>0</cc:Yellow><cc:Black>50</cc:Black>")
                                    .arg(k * 10)
                                    .toUtf8();
        body += "   <cc:Object ObjectType=\"Target\" Name=\"Patch\" Id=\"p" + QByteArray::number(k)
            + "\"><cc:CreationDate>2026-12-17T08:00:00</cc:CreationDate><cc:DeviceColorValues>"
            + (spot ? "<cc:ColorCMYKPlusN ColorSpecification=\"CSD\">" + cmyk
                       + "<cc:SpotColor><cc:Name>Orange</cc:Name><cc:Percentage>5</cc:Percentage></cc:SpotColor>"
                         "</cc:ColorCMYKPlusN>"
                    : "<cc:ColorCMYK ColorSpecification=\"CSD\">" + cmyk + "</cc:ColorCMYK>")
            + "</cc:DeviceColorValues></cc:Object>\n";
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<cc:CxF xmlns:cc=\"http://colorexchangeformat.com/CxF3-core\" xmlns:xrp=\"http://www.xrite.com/products\">\n"
           " <cc:Resources>\n  <cc:ObjectCollection>\n"
           + body
           + "  </cc:ObjectCollection>\n  <cc:ColorSpecificationCollection><cc:ColorSpecification Id=\"CSD\">"
             "<cc:TristimulusSpec><cc:Illuminant>D50</cc:Illuminant><cc:Observer>2_Degree</cc:Observer>"
             "<cc:Method>E308_Table5</cc:Method></cc:TristimulusSpec><cc:MeasurementSpec>"
             "<cc:MeasurementType>Spectrum_Reflectance</cc:MeasurementType><cc:GeometryChoice><cc:SingleAngle>"
             "<cc:SingleAngleConfiguration>Annular</cc:SingleAngleConfiguration><cc:IlluminationAngle>45"
             "</cc:IlluminationAngle><cc:MeasurementAngle>0</cc:MeasurementAngle></cc:SingleAngle>"
             "</cc:GeometryChoice></cc:MeasurementSpec></cc:ColorSpecification></cc:ColorSpecificationCollection>\n"
             " </cc:Resources>\n"
             " <cc:CustomResources><xrp:Prism><xrp:CustomAttributes ColorSpace=\""
           + (spot ? "CMYKPlus1\" PLUS_1_COLOR=\"Orange|Pantone 021" : "CMYK")
           + "\" NumberPatchColumns=\"2\" NumberPatchRows=\"2\" NumberPatchPages=\"2\" PageWidth=\"210\""
             " PageHeight=\"297\" PatchSizeWidthValue=\"8\" PatchSizeHeightValue=\"6.5\" PrintMarginLeft=\"12\""
             " PrintMarginTop=\"15\" MeasurementDevice=\"i1iO\"/></xrp:Prism></cc:CustomResources>\n</cc:CxF>\n";
}

// A CSV chart of `patches` CMYK patches.
inline QByteArray CsvPatches(int patches)
{
    QByteArray text = "SAMPLE_ID,CMYK_C,CMYK_M,CMYK_Y,CMYK_K\n";
    for (int i = 0; i < patches; ++i) {
        text += QByteArray::number(i % 9999 + 1) + ",1,2,3,4\n";
    }
    return text;
}
