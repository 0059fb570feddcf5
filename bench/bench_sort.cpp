// The depth sort against the standard library on the largest particle count, in one run, with
// the ratios printed at the end.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "particles/particles.h"

// A fixed linear congruential sequence from seed 2024 gives the same keys every run: s / 2^32
// spans [0, 1), so keys span [-100, 100), e.g. s = 2^31 gives key 0; the value is the pair's
// original index.
static std::vector<SortPair> randomPairs() {
    std::vector<SortPair> pairs(SORT_CAPACITY);
    uint32_t s = 2024;
    for (int i = 0; i < SORT_CAPACITY; i++) {
        s = s * 1664525u + 1013904223u;
        pairs[i] = SortPair{(float)((double)s / 4294967296.0 * 200.0 - 100.0), i};
    }
    return pairs;
}

// Built once at static initialisation and never changed; every benchmark copies it inside its
// loop, so each ratio compares timings that each include one copy.
static const std::vector<SortPair> input = randomPairs();
// Compares keys only, so equal keys may come out in any order from std::sort but keep their index
// order under std::stable_sort.
static bool byKey(const SortPair& a, const SortPair& b) { return a.key < b.key; }
// Per-iteration times by slot: 0 for the radix sort, 1 for std::sort, 2 for std::stable_sort;
// filled by RatioReporter.
static double seconds[3];

static void BM_VeldRadixsort(benchmark::State& state) {
    for (auto _ : state) {
        std::copy(input.begin(), input.end(), sortPairs);
        veldRadixsort(SORT_CAPACITY);
        benchmark::DoNotOptimize(sortPairs[0]);
    }
}

static void BM_StdSort(benchmark::State& state) {
    std::vector<SortPair> v;
    for (auto _ : state) {
        v = input;
        std::sort(v.begin(), v.end(), byKey);
        benchmark::DoNotOptimize(v[0]);
    }
}

static void BM_StdStableSort(benchmark::State& state) {
    std::vector<SortPair> v;
    for (auto _ : state) {
        v = input;
        std::stable_sort(v.begin(), v.end(), byKey);
        benchmark::DoNotOptimize(v[0]);
    }
}

BENCHMARK(BM_VeldRadixsort)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdSort)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdStableSort)->Unit(benchmark::kMillisecond);

// Keeps each benchmark's time per iteration so the ratios can be printed after the table.
struct RatioReporter : benchmark::ConsoleReporter {
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            std::string name = r.benchmark_name();
            // BM_StdSort contains neither "Radix" nor "Stable", so it lands in slot 1; a later run
            // with the same name overwrites the earlier one.
            int k = name.find("Radix") != std::string::npos ? 0 : name.find("Stable") != std::string::npos ? 2 : 1;
            // All three benchmarks report in milliseconds, so the quotients printed later have no
            // unit.
            seconds[k] = r.GetAdjustedRealTime();
        }
    }
};

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // If the radix benchmark was filtered out, slot 0 stays 0 and nothing is printed, which avoids
    // dividing by zero.
    if (seconds[0] > 0)
        printf("262144 pairs: std::sort takes %.2fx and std::stable_sort %.2fx the time of veldRadixsort\n",
               seconds[1] / seconds[0], seconds[2] / seconds[0]);
    return 0;
}
