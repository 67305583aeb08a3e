#pragma once

// Prints the usual table, then every case of the run as a multiple of one baseline case.

#include <benchmark/benchmark.h>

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
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                m_ns[run.benchmark_name()] = run.GetAdjustedRealTime();
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const auto base = m_ns.find(m_baseline);
        if (base == m_ns.end() || base->second <= 0.0) return;
        std::printf("\nRatio to %s (%.1f ns):\n", m_baseline.c_str(), base->second);
        for (const auto& [name, ns] : m_ns)
            std::printf("  %-28s %10.1f ns  x %8.2f\n", name.c_str(), ns, ns / base->second);
    }

    // Mean real time of each case run so far, in ns, by case name.
    const std::map<std::string, double>& Times() const { return m_ns; }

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
    std::string m_baseline;
    std::map<std::string, double> m_ns;
};
