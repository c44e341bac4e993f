#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

#include "text/font.h"

namespace {

// The console report, plus the ratio of a tick's block copy to a plain memcpy of its bytes.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration) times_[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const auto copy = times_.find("BM_TickBlockCopy"), plain = times_.find("BM_TickMemcpy");
    if (copy != times_.end() && plain != times_.end()) {
      std::printf("\nblock copy / memcpy of the same visible bytes: %.2f (goal: at most 1.3)\n",
                  copy->second / plain->second);
    }
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  // The same installed font as the tests, whatever else the machine has.
  text::Font::SubstituteFamily("Verdana", "DejaVu Sans");
  text::Font::SubstituteFamily("Sans", "DejaVu Sans");
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
