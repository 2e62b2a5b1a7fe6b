#pragma once
// Google Benchmark's console table, plus what it does not give: a process status. A case that
// calls SkipWithError (a level that did not end, a scene that did not load) is remembered, and
// `finish` names every such case and returns non-zero, so `make bench` cannot report a figure
// from a scenario that never reached its end.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace qf::bench {

class BenchReporter : public benchmark::ConsoleReporter {
 public:
  explicit BenchReporter(OutputOptions options = OO_Defaults) : ConsoleReporter(options) {}

  void ReportRuns(const std::vector<Run>& runs) override;

  /// Names the errored cases on standard error; 0 when none errored, else 1.
  [[nodiscard]] int finish() const;

 private:
  std::vector<std::string> failed_;  // "case: message", once per case and message
};

/// Initialises Google Benchmark with the command line, runs the selected cases through
/// `reporter` and returns the process status (`BenchReporter::finish`; 1 for unknown flags).
int runBenchmarks(int argc, char** argv, BenchReporter& reporter);

}  // namespace qf::bench
