// The overwrite check of the automatic export's file name: a folder of 20,000
// earlier exports is listed once and the listing stops at the first file that
// begins with the given name.  Baseline: a plain listing of the folder's files
// (QDir::entryList).  The check must stay within 1.5 times the baseline, also
// when no file matches and the whole folder is listed.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

#include "CVCSetting.h"
#include "RatioReporter.h"

namespace {

constexpr int EXPORTS = 20000;

// 20,000 exports Run00001.csv ... and, listed last by name, Zeta0001.csv.
const QString& Folder()
{
    static std::unique_ptr<QTemporaryDir> dir;
    if (!dir) {
        dir.reset(new QTemporaryDir);
        for (int i = 1; i <= EXPORTS; ++i) {
            QFile file(dir->filePath(QStringLiteral("Run%1.csv").arg(i, 5, 10, QLatin1Char('0'))));
            file.open(QIODevice::WriteOnly);
        }
        QFile last(dir->filePath(QStringLiteral("Zeta0001.csv")));
        last.open(QIODevice::WriteOnly);
    }
    static const QString path = dir->path();
    return path;
}

void BM_PlainListing(benchmark::State& state)
{
    const QString& folder = Folder();
    for (auto _ : state) {
        const QStringList files = QDir(folder).entryList(QDir::Files);
        benchmark::DoNotOptimize(files.size());
    }
}
BENCHMARK(BM_PlainListing)->Unit(benchmark::kMillisecond);

void BM_CheckNoMatch(benchmark::State& state)
{
    const QString& folder = Folder();
    for (auto _ : state) {
        const QString found = CVCSetting::FindExportFile(folder, QStringLiteral("Proof"), QStringLiteral(".csv"));
        benchmark::DoNotOptimize(found.size());
    }
}
BENCHMARK(BM_CheckNoMatch)->Unit(benchmark::kMillisecond);

void BM_CheckMatch(benchmark::State& state)
{
    const QString& folder = Folder();
    for (auto _ : state) {
        const QString found = CVCSetting::FindExportFile(folder, QStringLiteral("Zeta"), QStringLiteral(".csv"));
        benchmark::DoNotOptimize(found.size());
    }
}
BENCHMARK(BM_CheckMatch)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return RatioReporter::RunAll(argc, argv, "BM_PlainListing");
}
