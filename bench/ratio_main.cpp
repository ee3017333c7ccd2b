// Benchmarks come in pairs: `BM_Thing` and `BM_Thing_Baseline`. After the run
// this prints one line per pair with the ratio of their real times per
// iteration, so a figure never depends on how fast the machine is.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    // With repetitions the median stands for the benchmark; otherwise its one run.
    for (const Run& r : runs) {
      if (r.error_occurred) continue;
      const std::string name = r.run_name.str();
      const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
      if (r.run_type == Run::RT_Aggregate && !median) continue;
      if (!median && medians_.count(name)) continue;
      if (median) medians_.insert(name);
      if (!times_.count(name)) order_.push_back(name);
      times_[name] = r.GetAdjustedRealTime();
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
  std::set<std::string> medians_;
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
