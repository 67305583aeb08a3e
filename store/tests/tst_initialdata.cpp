// The installed initial data: every pre-installed density chart of the table
// is built, reads back as a density chart with the table's values, and the
// corrected charts do not match the repair rules themselves.

#include "CDocumentFile.h"
#include "Paths.h"

#include <QDir>
#include <QFile>
#include <QTextStream>
#include <QtTest>

class TestInitialData : public QObject
{
    Q_OBJECT

private slots:
    void everyTableRowIsInstalled();
};

void TestInitialData::everyTableRowIsInstalled()
{
    QFile table(QStringLiteral(MERVIK_SOURCE_DIR "/data/InitialData/DensityCharts.csv"));
    QVERIFY(table.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString density = GetInitialDataPath() + QStringLiteral("/Density");
    QTextStream in(&table);
    bool header = true;
    int rows = 0;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (header) {
            header = false;
            continue;
        }
        const QStringList f = line.split(QLatin1Char(','));
        QCOMPARE(f.size(), 11);
        const QString path = density + QLatin1Char('/') + GetBaseName(f[0].toInt(), 5) + QStringLiteral(".mvchart");
        tDensityBalanceData record;
        tChartDefinitionDataSheets chart;
        QCOMPARE(CDocumentFile::ReadDensityChart(record, chart, path), 0);
        QCOMPARE(record.Name, f[1]);
        QCOMPARE(record.Date, f[2]);
        QCOMPARE(record.TemplateNo, f[3].toUInt());
        QCOMPARE(record.InstrumentNo, f[4].toUInt());
        QCOMPARE(record.SheetCount, f[7].toInt());
        QCOMPARE(record.PatchCount, f[7].toInt() * f[10].toInt());
        QCOMPARE(chart.Sheets[0].Width, f[5].toInt());
        QCOMPARE(chart.Sheets[0].PatchColors[0].ColorSpace, 2);
        // A corrected chart must not look like the faulty one it replaces.
        QVERIFY(!(record.Name == QLatin1String("Type2_SRA3") && record.Date == QLatin1String("2015/01/01 00:00:00")));
        QVERIFY(!(record.Name.startsWith(QLatin1String("A4_")) && record.Date.contains(QLatin1String("2018/"))
                  && record.PatchCount == 506));
        FreeChart(chart);
        ++rows;
    }
    for (const char* replacement : {"00077", "00257", "00258", "00259", "00260"})
        QVERIFY2(QFile::exists(density + QLatin1Char('/') + replacement + QStringLiteral(".mvchart")), replacement);
    QCOMPARE(QDir(density).entryList(QDir::Files).size(), rows);
}

QTEST_GUILESS_MAIN(TestInitialData)
#include "tst_initialdata.moc"
