// The chart canvases under a full page: drawing a page of 1394 patches,
// colouring its patches one by one as a measurement reports them, and
// drawing a captured sheet of the VR-8's largest size (3638 x 19000 pixels).
// Each case is printed at the end as a ratio to its baseline from the same
// run:
//   PatchUpdate_Indexed  / Baseline_PatchUpdate_Broadcast: a patch colour
//       through the canvas versus the same colour sent to every patch item
//       (each item checking whether it is meant);
//   DrawPage_1394        / Baseline_DrawPage_PlainRects: a chart page drawn
//       and painted versus 1394 bare rectangles painted;
//   DrawSheet_3638x19000 / Baseline_Sheet_ArgbCopy: a captured sheet drawn
//       from its grey bytes and painted versus only converting those bytes
//       pixel by pixel into a 32-bit image and scaling it;
//   RepaintSheet         / Baseline_RepaintPage: one more paint of a drawn
//       sheet versus one of a drawn page.

#include "CVCChartGraphicsView.h"
#include "CVCGraphicsPatch.h"
#include "CVCMeasuredPointGraphicsView.h"
#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QPixmap>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// These constants fix both data sets. At 8 bits a pixel the sheet holds 3638 x 19000 = 69,122,000
// bytes.
constexpr int kRows = 41;
constexpr int kColumns = 34;  // 41 x 34 = 1394 patches
constexpr int kScreenDpi = 96;
constexpr QSize kViewSize(1200, 900);
constexpr int kSheetWidth = 3638;
constexpr int kSheetHeight = 19000;

// Keeps the patch storage together with the chart record that points into it, so a Page must
// outlive every use of its record.
struct Page {
    tChartDefinitionData page;
    std::vector<tChartDefinitionData::PatchColor> patches;

    Page()
    {
        page.Width = 25000;
        page.Height = 29700;
        page.AreaCount = 1;
        page.AreaLayout[0] = {kRows, kColumns, kRows * kColumns};
        // The last two values are steps from one patch's start to the next, so 620 with a patch
        // size of 600 leaves 20 units between patches.
        page.AreaCoordinate[0] = {1000, 1000, 600, 600, 620, 620};
        for (int r = 0; r < kRows; ++r) {
            for (int c = 0; c < kColumns; ++c) {
                tChartDefinitionData::PatchColor patch;
                // The ID is taken before the push, so IDs run from 1 to 1394 row by row; row 1,
                // column 0 gets 35.
                patch.ID = static_cast<int>(patches.size()) + 1;
                patch.Row = r;
                patch.Column = c;
                patch.ColorSpace = 2;
                patch.ColorValue[0] = static_cast<float>(c * 3);
                patch.ColorValue[1] = static_cast<float>(r * 2);
                patch.ColorValue[2] = 50;
                patch.ColorValue[3] = 10;
                patches.push_back(patch);
            }
        }
        page.PatchCount = static_cast<unsigned>(patches.size());
        // Set only after the loop, because a push_back can move the vector's storage and leave an
        // earlier pointer dangling.
        page.PatchColors = patches.data();
    }

    // The colour a measurement reports for each patch, in measuring order.
    std::vector<tChartDefinitionData::PatchColor> Measured() const
    {
        // Starting from a copy keeps each patch's ID, row and column, by which a colour finds its
        // patch; only the colour space and the first three values change.
        std::vector<tChartDefinitionData::PatchColor> measured = patches;
        for (auto& patch : measured) {
            patch.ColorSpace = 1;
            patch.ColorValue[0] = 200;
            // The largest values are 40 * 5 = 200 here and 33 * 7 = 231 for the column, so both
            // stay within 0 to 255.
            patch.ColorValue[1] = static_cast<float>(patch.Row * 5);
            patch.ColorValue[2] = static_cast<float>(patch.Column * 7);
        }
        return measured;
    }
};

// Owns the grey bytes and the points that its measurement record refers to by plain pointers.
struct Sheet {
    tMeasurementData sheet;
    std::vector<unsigned char> image;
    std::vector<tMeasurementData::tMeasureData> points;

    Sheet()
        : image(static_cast<std::size_t>(kSheetWidth) * kSheetHeight)
    {
        // Multiplying and keeping bits 24 to 31 gives a repeatable, scattered pattern instead of a
        // flat image: i = 0, 1, 2 give 0, 158, 60.
        for (std::size_t i = 0; i < image.size(); ++i)
            image[i] = static_cast<unsigned char>((i * 2654435761u) >> 24);
        for (int r = 0; r < kRows; ++r) {
            for (int c = 0; c < kColumns; ++c) {
                tMeasurementData::tMeasureData point;
                point.Row = r;
                point.Column = c;
                // The columns keep the chart page's 620 step, while the row step of 3800 spreads
                // the 41 rows down the long sheet, the last at 1300 + 40 * 3800 = 153300.
                point.PositionX = 1300 + c * 620;
                point.PositionY = 1300 + r * 3800;
                points.push_back(point);
            }
        }
        sheet.ImageWidth = kSheetWidth;
        sheet.ImageHeight = kSheetHeight;
        sheet.BitPerPixel = 8;
        sheet.ImageDPI = 300;
        sheet.Page = 1;
        sheet.PatchCount = static_cast<int>(points.size());
        // Both vectors have their final size by now, so the pointers stay valid as long as the
        // Sheet does.
        sheet.MeasureData = points.data();
        sheet.ImageData = image.data();
    }
};

// Built on the first call and kept until the program ends, so the pointers inside the record
// outlast each case's canvas.
const Page& ThePage()
{
    static const Page page;
    return page;
}

// Built on first use as well, so a run filtered to the page cases doesn't fill the 69 MB image.
const Sheet& TheSheet()
{
    static const Sheet sheet;
    return sheet;
}

// A parent keeps the canvas in its normal (not print-preview) look.
struct ChartCanvas {
    // Must stay declared before the view, whose initializer passes its address. As a Qt parent it
    // also deletes the view, which is why there is no delete here.
    QWidget parent;
    CVCChartGraphicsView* view = new CVCChartGraphicsView(&parent);
    ChartCanvas()
    {
        view->SetDpi(kScreenDpi, kScreenDpi);
        view->resize(kViewSize);
    }
};

// Sends a patch colour to every item it is connected to, as a plain relay
// without a position index would.
class Broadcaster : public QObject
{
    Q_OBJECT
signals:
    // The class is declared in a .cpp file, so its signal code comes from the .moc include at the
    // end of the file.
    void SetPatchColor(ChartDefinitionData::PatchColor patchColor);
};

void PatchUpdate_Indexed(benchmark::State& state)
{
    ChartCanvas canvas;
    canvas.view->SetChart(ThePage().page, 0, 0, 8, nullptr);
    // Puts the patches into the waiting display before timing starts, the same state the broadcast
    // baseline sets item by item.
    emit canvas.view->SetDisplay(CVCGraphicsPatch::DisplayWaiting);
    const auto measured = ThePage().Measured();
    // One iteration is a full pass over 1394 patches. The colours are the same in each pass, so
    // later passes resend what the patches were already given.
    for (auto _ : state) {
        for (const auto& patch : measured)
            emit canvas.view->SetPatchColor(patch);
    }
    // Counts patches rather than passes, so the items-per-second figure is per patch while the
    // time column is per pass.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(measured.size()));
}
BENCHMARK(PatchUpdate_Indexed)->Unit(benchmark::kMicrosecond);

void Baseline_PatchUpdate_Broadcast(benchmark::State& state)
{
    ChartCanvas canvas;
    canvas.view->SetChart(ThePage().page, 0, 0, 8, nullptr);
    Broadcaster relay;
    for (QGraphicsItem* item : canvas.view->scene()->items()) {
        // The scene may hold other kinds of item; the cast lets only patches be connected.
        if (auto* patch = dynamic_cast<CVCGraphicsPatch*>(item)) {
            patch->SetDisplay(CVCGraphicsPatch::DisplayWaiting);
            // Each emit calls the slot of every connected patch directly, so a pass costs 1394 *
            // 1394 = 1,943,236 calls.
            QObject::connect(&relay, &Broadcaster::SetPatchColor, patch, &CVCGraphicsPatch::SetPatchColor);
        }
    }
    const auto measured = ThePage().Measured();
    for (auto _ : state) {
        for (const auto& patch : measured)
            emit relay.SetPatchColor(patch);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(measured.size()));
}
BENCHMARK(Baseline_PatchUpdate_Broadcast)->Unit(benchmark::kMicrosecond);

void DrawPage_1394(benchmark::State& state)
{
    ChartCanvas canvas;
    for (auto _ : state) {
        canvas.view->SetChart(ThePage().page, 0, 0, 8, nullptr);
        // grab() renders at once into a pixmap. No event loop runs here, so a merely scheduled
        // repaint would not be timed.
        QPixmap painted = canvas.view->viewport()->grab();
        benchmark::DoNotOptimize(painted);
    }
}
BENCHMARK(DrawPage_1394)->Unit(benchmark::kMillisecond);

void Baseline_DrawPage_PlainRects(benchmark::State& state)
{
    QGraphicsScene scene;
    QGraphicsView view(&scene);
    view.resize(kViewSize);
    const auto& coordinate = ThePage().page.AreaCoordinate[0];
    // Pixels per hundredth of a millimetre: at 96 dpi the page width of 25000 becomes about 945
    // pixels.
    const double unit = kScreenDpi / 2540.0;
    for (auto _ : state) {
        // Deletes the previous iteration's rectangles; otherwise the scene would grow by 1395
        // items each time.
        scene.clear();
        // Added first so that the patches, which share its Z value, are painted over it.
        scene.addRect(0, 0, ThePage().page.Width * unit, ThePage().page.Height * unit, QPen(Qt::white),
                      QBrush(Qt::white));
        for (const auto& patch : ThePage().patches)
            scene.addRect((coordinate.LeftTopX + patch.Column * coordinate.PatchWidthGap) * unit,
                          (coordinate.LeftTopY + patch.Row * coordinate.PatchHeightGap) * unit,
                          coordinate.PatchWidth * unit, coordinate.PatchHeight * unit, QPen(Qt::black),
                          QBrush(QColor(patch.Column * 7, patch.Row * 5, 128)));
        QPixmap painted = view.viewport()->grab();
        benchmark::DoNotOptimize(painted);
    }
}
BENCHMARK(Baseline_DrawPage_PlainRects)->Unit(benchmark::kMillisecond);

void DrawSheet_3638x19000(benchmark::State& state)
{
    const Sheet& sheet = TheSheet();
    CVCMeasuredPointGraphicsView view(nullptr);
    view.SetDpi(kScreenDpi, kScreenDpi);
    view.resize(kViewSize);
    for (auto _ : state) {
        // Inside the loop on purpose: handing over the sheet is part of the measured cost, unlike
        // in RepaintSheet.
        view.SetMeasuredPoint(sheet.sheet);
        QPixmap painted = view.viewport()->grab();
        benchmark::DoNotOptimize(painted);
    }
}
BENCHMARK(DrawSheet_3638x19000)->Unit(benchmark::kMillisecond);

void Baseline_Sheet_ArgbCopy(benchmark::State& state)
{
    const Sheet& sheet = TheSheet();
    // Multiplying before dividing matters in integers, as 96 / 300 would be 0. The result is 1164
    // x 6080 pixels; 300 is the sheet's ImageDPI.
    const int w = kScreenDpi * kSheetWidth / 300;
    const int h = kScreenDpi * kSheetHeight / 300;
    for (auto _ : state) {
        // Allocated anew in each iteration, at four bytes a pixel about 276 MB, so the allocation
        // counts towards the baseline.
        QImage argb(kSheetWidth, kSheetHeight, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < kSheetHeight; ++y) {
            auto* line = reinterpret_cast<QRgb*>(argb.scanLine(y));
            // The grey rows are packed without padding, so row y starts at y * 3638. qRgb sets
            // full opacity, which makes the result valid as premultiplied data.
            const unsigned char* grey = sheet.image.data() + static_cast<std::size_t>(y) * kSheetWidth;
            for (int x = 0; x < kSheetWidth; ++x)
                line[x] = qRgb(grey[x], grey[x], grey[x]);
        }
        QPixmap scaled = QPixmap::fromImage(argb.scaled(w, h, Qt::IgnoreAspectRatio, Qt::FastTransformation));
        benchmark::DoNotOptimize(scaled);
    }
}
BENCHMARK(Baseline_Sheet_ArgbCopy)->Unit(benchmark::kMillisecond);

void RepaintSheet(benchmark::State& state)
{
    CVCMeasuredPointGraphicsView view(nullptr);
    view.SetDpi(kScreenDpi, kScreenDpi);
    view.resize(kViewSize);
    // Done once before the loop, so only painting is timed.
    view.SetMeasuredPoint(TheSheet().sheet);
    for (auto _ : state) {
        QPixmap painted = view.viewport()->grab();
        benchmark::DoNotOptimize(painted);
    }
}
BENCHMARK(RepaintSheet)->Unit(benchmark::kMicrosecond);

void Baseline_RepaintPage(benchmark::State& state)
{
    ChartCanvas canvas;
    // The page is likewise set up outside the timed loop, to match RepaintSheet.
    canvas.view->SetChart(ThePage().page, 0, 0, 8, nullptr);
    for (auto _ : state) {
        QPixmap painted = canvas.view->viewport()->grab();
        benchmark::DoNotOptimize(painted);
    }
}
BENCHMARK(Baseline_RepaintPage)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication, which picks its platform plugin when constructed. A value
    // already set by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Needed before any case creates a widget. It also removes Qt's own options from argv, so the
    // benchmark library doesn't reject them.
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // The reporter's own table measures every case against this single baseline, so the matched
    // pairs are worked out below from Times().
    RatioReporter reporter("Baseline_PatchUpdate_Broadcast");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Each case against the baseline of its own kind, medians of the repetitions.
    const std::map<std::string, double> times = reporter.Times();
    // These names must equal the benchmark function names, which are the keys in Times().
    static const std::pair<const char*, const char*> pairs[] = {
        {"PatchUpdate_Indexed", "Baseline_PatchUpdate_Broadcast"},
        {"DrawPage_1394", "Baseline_DrawPage_PlainRects"},
        {"DrawSheet_3638x19000", "Baseline_Sheet_ArgbCopy"},
        {"RepaintSheet", "Baseline_RepaintPage"},
    };
    std::printf("\nRatio to the baseline of the same kind:\n");
    for (const auto& [name, base] : pairs) {
        const auto it = times.find(name);
        const auto baseIt = times.find(base);
        // A case that was filtered out or failed has no time, so its pair is skipped.
        if (it == times.end() || baseIt == times.end() || baseIt->second <= 0.0)
            continue;
        // Both times are in nanoseconds whatever unit the case displays, so 2 ms against 8 ms
        // prints 0.2500; below 1 means faster than the baseline.
        std::printf("  %-22s / %-32s x %8.4f\n", name, base, it->second / baseIt->second);
    }
    // The ratios are informative only and don't affect the exit code.
    return 0;
}

#include "bench_canvas.moc"
