// Fuzz target of what reaches the chart designer from outside: the first
// byte chooses the input.  Odd: the rest is a stored chart file, read by the
// store and handed to the designer, which must refuse it or hold it in its
// own form (full areas, IDs 1..9999) and build a sound record from it.
// Even: the rest is clipboard text in one of three colour systems, split as
// the paste splits it; every row read must be refused (ID 0) or carry an ID
// of 1..9999 and values within the colour system's range.
#include "CDocumentFile.h"
#include "CLanguage.h"
#include "CModel.h"
#include "CVCCreateChart.h"
#include "FuzzStore.h"
#include "common/RecordHelpers.h"

#include <QApplication>
#include <QFile>
#include <QPair>
#include <QRegularExpression>

#include <array>
#include <memory>

namespace {

struct Designers {
    CLanguage language;
    QStringList arguments;
    CModel model { &language, &arguments };
    std::array<std::unique_ptr<CVCCreateChart>, 3> byColorSystem;
};

Designers& Shared()
{
    static QApplication* application = [] {
        FuzzHome();
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "fuzz_designer_input";
        static char* argv[] = { name, nullptr };
        return new QApplication(argc, argv);
    }();
    Q_UNUSED(application)
    static Designers* designers = [] {
        auto* made = new Designers;
        if (made->model.Initialize() != 0)
            abort();
        const int systems[3] = { ColorSpaceRGB, ColorSpaceCMYK, ColorSpace8Colors };
        for (int i = 0; i < 3; ++i) {
            made->model.GetSetting().ColorSystem = systems[i];
            made->byColorSystem[i] = std::make_unique<CVCCreateChart>(&made->model, CVCCreateChart::SaveModeNew,
                                                                      nullptr);
            made->byColorSystem[i]->Prepare();
        }
        return made;
    }();
    return *designers;
}

void CheckLoaded(CVCCreateChart& dialog)
{
    for (const auto& page : dialog.GetPages(CVCCreateChart::ListOriginal)) {
        int used = 0;
        for (const auto& area : page.PatchArea) {
            if (area.PatchCount <= 0)
                continue;
            ++used;
            if (area.PatchCount != area.Rows * area.Columns || area.Patch.size() != area.PatchCount)
                abort();
            for (const auto& patch : area.Patch) {
                if (patch.ID < 1 || patch.ID > PATCH_ID_LIMIT)
                    abort();
            }
        }
        if (used != page.AreaCount)
            abort();
    }
    tChartDefinitionDataSheets record;
    ClearChart(record);
    dialog.CreateChartDefinitionData(record);
    unsigned total = 0;
    for (unsigned s = 0; s < record.SheetCount; ++s)
        total += record.Sheets[s].PatchCount;
    if (total != record.ChartPatchCount)
        abort();
    FreeChart(record);
}

// A stored 2 x 3 chart (first byte odd) and clipboard rows for RGB and CMYK.
void WriteSeeds(const QString& folder)
{
    tChartDefinitionDataSheets chart = FuzzSampleChart();
    const QString file = FuzzHome() + QStringLiteral("/seed.mvchart");
    tChartDesigData record;
    CDocumentFile::WriteDesignationChart(file, record, chart, nullptr, -1);
    FreeChart(chart);
    QFile stored(file);
    if (stored.open(QIODevice::ReadOnly)) {
        QFile seed(folder + QStringLiteral("/chart"));
        if (seed.open(QIODevice::WriteOnly))
            seed.write(QByteArray(1, char(1)) + stored.readAll());
    }
    const QList<QPair<QString, QByteArray>> texts {
        { QStringLiteral("rgb"), QByteArray(1, char(0)) + "11\t1\t2\t3\r\n12\t4\t5\t6\r\n" },
        { QStringLiteral("cmyk"), QByteArray(1, char(2)) + "21\t100\t0\t50.5\t0\n" },
    };
    for (const auto& text : texts) {
        QFile seed(folder + QLatin1Char('/') + text.first);
        if (seed.open(QIODevice::WriteOnly))
            seed.write(text.second);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzHome();
    WriteFuzzSeedsIfAsked(WriteSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    Designers& shared = Shared();
    if (data[0] & 1) {
        const QString path = FuzzHome() + QStringLiteral("/fuzz.mvchart");
        WriteFuzzFile(path, data + 1, size - 1);
        tChartDesigData record;
        tChartDefinitionDataSheets chart;
        ClearChart(chart);
        if (FuncSucceeded(CDocumentFile::ReadDesignationChart(record, chart, path))) {
            CVCCreateChart dialog(&shared.model, CVCCreateChart::SaveModeModify, nullptr);
            if (dialog.SetChartDefinitionData(chart))
                CheckLoaded(dialog);
        }
        FreeChart(chart);
        return 0;
    }
    CVCCreateChart& dialog = *shared.byColorSystem[(data[0] >> 1) % 3];
    const unsigned system = static_cast<unsigned>(dialog.GetColorSystem());
    const float low = shared.model.GetColorSpaceMin(system);
    const float high = shared.model.GetColorSpaceMax(system);
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), int(size - 1));
    for (const QString& line : text.split(QRegularExpression(QStringLiteral("\n|\r")))) {
        if (line.isEmpty())
            continue;
        const CVCCreateChart::tPatch patch = dialog.CreatePatch(line.split(QLatin1Char('\t')));
        if (patch.ID == 0)
            continue;
        if (patch.ID < 1 || patch.ID > PATCH_ID_LIMIT)
            abort();
        for (int v = 0; v < dialog.GetColorSystem() + 2; ++v) {
            if (!(patch.Color[v] >= low && patch.Color[v] <= high))
                abort();
        }
    }
    return 0;
}
