#pragma once

// Prints the usual table, then every case of the run as a multiple of one baseline case: the median
// wall time and the median CPU time of the case's repetitions (--benchmark_repetitions or
// ->Repetitions(); at least 5 for a figure worth quoting), each in the case's own time unit.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(std::string baseline) : m_baseline(std::move(baseline)) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            Case& c = m_cases[CaseName(run)];
            c.unit = run.time_unit;
            if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
                c.wallNs.push_back(Nanoseconds(run.GetAdjustedRealTime(), run.time_unit));
                c.cpuNs.push_back(Nanoseconds(run.GetAdjustedCPUTime(), run.time_unit));
            } else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                // Only the aggregates reach the console with DisplayAggregatesOnly.
                c.medianWallNs = Nanoseconds(run.GetAdjustedRealTime(), run.time_unit);
                c.medianCpuNs = Nanoseconds(run.GetAdjustedCPUTime(), run.time_unit);
                c.aggregatedRuns = int(run.repetitions);
            }
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const auto base = m_cases.find(m_baseline);
        if (base == m_cases.end() || base->second.Wall() <= 0.0) return;
        const Case& b = base->second;
        std::printf("\nMedians of the repetitions, as multiples of %s (%s wall, %s CPU, %d runs):\n",
                    m_baseline.c_str(), Format(b.Wall(), b.unit).c_str(), Format(b.Cpu(), b.unit).c_str(),
                    b.Runs());
        if (b.Runs() < 5)
            std::printf("  (fewer than 5 repetitions: single figures, not medians; use --benchmark_repetitions=5)\n");
        std::printf("  %-34s %14s %14s %9s %9s %5s\n", "case", "wall", "CPU", "x wall", "x CPU", "runs");
        for (const auto& [name, c] : m_cases) {
            if (c.Wall() <= 0.0) continue;
            std::printf("  %-34s %14s %14s %9.2f %9.2f %5d\n", name.c_str(), Format(c.Wall(), c.unit).c_str(),
                        Format(c.Cpu(), c.unit).c_str(), c.Wall() / b.Wall(),
                        b.Cpu() > 0.0 ? c.Cpu() / b.Cpu() : 0.0, c.Runs());
        }
    }

    // Median wall time of each case run so far, in ns, by case name (without its repetition count).
    std::map<std::string, double> Times() const
    {
        std::map<std::string, double> times;
        for (const auto& [name, c] : m_cases)
            if (c.Wall() > 0.0) times[name] = c.Wall();
        return times;
    }

    // Runs the benchmarks named on the command line and reports them against the baseline.
    static int RunAll(int argc, char** argv, const char* baseline)
    {
        benchmark::Initialize(&argc, argv);
        if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
        RatioReporter reporter(baseline);
        benchmark::RunSpecifiedBenchmarks(&reporter);
        benchmark::Shutdown();
        return 0;
    }

private:
    struct Case {
        benchmark::TimeUnit unit = benchmark::kNanosecond;
        std::vector<double> wallNs;
        std::vector<double> cpuNs;
        double medianWallNs = 0.0;
        double medianCpuNs = 0.0;
        int aggregatedRuns = 0;

        double Wall() const { return wallNs.empty() ? medianWallNs : Median(wallNs); }
        double Cpu() const { return cpuNs.empty() ? medianCpuNs : Median(cpuNs); }
        int Runs() const { return wallNs.empty() ? aggregatedRuns : int(wallNs.size()); }
    };

    // The case's name without the "repeats:N" part, so that its repetitions gather under one name.
    static std::string CaseName(const Run& run)
    {
        benchmark::BenchmarkName name = run.run_name;
        name.repetitions.clear();
        return name.str();
    }

    static double Median(std::vector<double> values)
    {
        std::sort(values.begin(), values.end());
        const size_t n = values.size();
        return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
    }

    static double Nanoseconds(double value, benchmark::TimeUnit unit)
    {
        return value * 1e9 / benchmark::GetTimeUnitMultiplier(unit);
    }

    static std::string Format(double ns, benchmark::TimeUnit unit)
    {
        char text[48];
        std::snprintf(text, sizeof text, "%.3f %s", ns * benchmark::GetTimeUnitMultiplier(unit) / 1e9,
                      benchmark::GetTimeUnitString(unit));
        return text;
    }

    std::string m_baseline;
    std::map<std::string, Case> m_cases;
};
