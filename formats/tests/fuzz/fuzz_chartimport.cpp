// libFuzzer target of the chart importers: any bytes as own chart XML (and
// the other XML dialects' sniffing), as a CSV chart and as CGATS text, and
// as an i1Profiler CGATS chart and as a CGATS re-import with a layout taken from the first byte.  A reader
// must not crash, and a chart it accepts must hold together: counts that
// add up, at most 50 areas, every patch inside its grid.  (Colour values and
// page sizes outside their ranges are refused by the import dispatch, which
// runs the full check; the readers of other tools' files take them as read.)
// The first byte chooses the reader.
#include <QByteArray>
#include <QString>
#include <QTextStream>

#include <cstdint>
#include <cstdlib>

#include "CIODataFile.h"
#include "CgatsText.h"

namespace {

void Check(CIODataFile& files, FuncRetCode result, tChartDefinitionDataSheets& chart)
{
    if (result == 0 && !files.IsConsistentChart(chart, false)) {
        std::abort();
    }
    FreeChart(chart);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) {
        return 0;
    }
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), int(size - 1));
    CIODataFile files(nullptr);
    tChartDefinitionDataSheets chart;
    InputFileFormatType kind = InputFileFormatNone;
    int patchCount = 0;
    switch (data[0] % 5) {
    case 0:
        Check(files, files.InputChartDefinitionXmlDocument(chart, kind, patchCount, bytes), chart);
        break;
    case 1:
        Check(files, files.InputChartDefinitionCsvText(chart, bytes), chart);
        break;
    case 2:
        Check(files, files.InputChartDefinitionNormalCgatsText(chart, kind, patchCount, QString::fromUtf8(bytes)),
              chart);
        break;
    case 3:
        // An i1Profiler chart for the instrument the first byte names.
        {
            QString text = QString::fromUtf8(bytes);
            QTextStream stream(&text, QIODevice::ReadOnly);
            Check(files,
                  files.InputChartDefinitionI1ProfilerCgats(
                      chart, stream, CIODataFile::I1PROFILER_MEASUREDEVICE_TYPE(1 + data[0] / 5 % 3)),
                  chart);
        }
        break;
    default:
        Check(files,
              files.InputChartDefinitionCgatsFormatUnknownText(chart, QString::fromUtf8(bytes), 1 + data[0] / 16,
                                                               1 + data[0] % 16),
              chart);
        break;
    }
    return 0;
}
