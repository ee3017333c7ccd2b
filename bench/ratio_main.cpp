// Benchmarks come in pairs: `BM_Thing` and `BM_Thing_Baseline`. After the run
// this prints one line per pair with the ratio of their real times per
// iteration, so a figure never depends on how fast the machine is.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.error_occurred || r.run_type != Run::RT_Iteration) continue;
      times_[r.benchmark_name()] = r.GetAdjustedRealTime();
      order_.push_back(r.benchmark_name());
    }
  }

  void printRatios() const {
    std::printf("\nRatios against the baseline of the same run (lower is better):\n");
    for (const std::string& name : order_) {
      const size_t at = name.find("_Baseline");
      if (at == std::string::npos) continue;
      const std::string subject = name.substr(0, at) + name.substr(at + 9);
      const auto s = times_.find(subject);
      const auto b = times_.find(name);
      if (s == times_.end() || b == times_.end() || b->second <= 0) continue;
      std::printf("  %-60s %.3f\n", subject.c_str(), s->second / b->second);
    }
  }

 private:
  std::map<std::string, double> times_;
  std::vector<std::string> order_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatios();
  benchmark::Shutdown();
  return 0;
}
