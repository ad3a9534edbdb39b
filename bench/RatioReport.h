// A console reporter that, after the usual table, prints each named pair's
// ratio of mean real time per iteration, so a bench states its own result.
// Pairs run in the same process, one after the other, on the same load.
#pragma once
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench_ratio {

struct Pair {
    std::string subject;   // "BM_Name/args"
    std::string baseline;  // "BM_Name/args"
    double goal = 0.0;     // 0: none stated
};

class Reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0) continue;
            std::string key = run.run_name.function_name;
            if (!run.run_name.args.empty()) key += "/" + run.run_name.args;
            seconds_[key].push_back(run.real_accumulated_time / static_cast<double>(run.iterations));
            cpuSeconds_[key].push_back(run.cpu_accumulated_time / static_cast<double>(run.iterations));
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Mean over repetitions of each side; min and max of the per-repetition
    // ratio show the noise. Real time is the measure; CPU time (this
    // process's threads) beside it shows what a loaded machine adds.
    void printRatios(const std::vector<Pair>& pairs) const {
        printTable(pairs, seconds_, "real time");
        printTable(pairs, cpuSeconds_, "CPU time");
    }

private:
    using Times = std::map<std::string, std::vector<double>>;

    static void printTable(const std::vector<Pair>& pairs, const Times& times, const char* what) {
        std::printf("\nratios (mean %s per iteration; min-max over repetitions)\n", what);
        for (const Pair& p : pairs) {
            auto s = times.find(p.subject);
            auto b = times.find(p.baseline);
            if (s == times.end() || b == times.end()) continue;
            double ss = 0, bs = 0, lo = 1e300, hi = 0;
            const size_t n = std::min(s->second.size(), b->second.size());
            for (size_t i = 0; i < n; ++i) {
                ss += s->second[i];
                bs += b->second[i];
                const double r = s->second[i] / b->second[i];
                lo = std::min(lo, r);
                hi = std::max(hi, r);
            }
            if (n == 0 || bs <= 0) continue;
            std::printf("  %-40s / %-36s %7.2fx  (%.2f-%.2f)", p.subject.c_str(), p.baseline.c_str(), ss / bs, lo, hi);
            if (p.goal > 0) std::printf("  goal <= %.1fx %s", p.goal, ss / bs <= p.goal ? "met" : "MISSED");
            std::printf("\n");
        }
    }

    Times seconds_;
    Times cpuSeconds_;
};

inline int run(int argc, char** argv, const std::vector<Pair>& pairs) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios(pairs);
    benchmark::Shutdown();
    return 0;
}

}  // namespace bench_ratio
