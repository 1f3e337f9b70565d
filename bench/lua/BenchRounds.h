#ifndef BENCH_LUA_BENCHROUNDS_H
#define BENCH_LUA_BENCHROUNDS_H

// Runs every registered benchmark in several interleaved rounds (the
// machine is shared: a round that meets a load spike spoils one sample of
// each figure, not all samples of one) and keeps each run's time per call
// for a summary of medians.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace benchrounds {

class Capture : public benchmark::ConsoleReporter
{
public:
    explicit Capture(double callsPerIteration) : m_calls(callsPerIteration) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.error_occurred || run.iterations == 0) continue;
            // Thread CPU time: a loaded machine stretches wall time by
            // whatever else runs, not the work of the call.
            const double ns = run.cpu_accumulated_time * 1e9 / (static_cast<double>(run.iterations) * m_calls);
            m_samples[run.benchmark_name()].push_back(ns);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Median of the rounds, or a negative value for a figure never run.
    double median(const std::string& name) const
    {
        auto it = m_samples.find(name);
        if (it == m_samples.end() || it->second.empty()) return -1;
        std::vector<double> v = it->second;
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }

    size_t rounds(const std::string& name) const
    {
        auto it = m_samples.find(name);
        return it == m_samples.end() ? 0 : it->second.size();
    }

private:
    double m_calls;
    std::map<std::string, std::vector<double>> m_samples;
};

// "--rounds=N" is taken out of the arguments before the library reads them.
inline int takeRounds(int* argc, char** argv, int fallback)
{
    int rounds = fallback;
    int out = 1;
    for (int i = 1; i < *argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--rounds=", 0) == 0) {
            rounds = std::max(1, std::atoi(arg.c_str() + 9));
        } else {
            argv[out++] = argv[i];
        }
    }
    *argc = out;
    return rounds;
}

}  // namespace benchrounds

#endif
