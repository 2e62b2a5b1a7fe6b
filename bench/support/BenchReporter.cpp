/*
 * Collects the errors of benchmark cases while the console table prints, then turns them into the
 * process status after the run.
 */
#include "bench/support/BenchReporter.h"

#include <algorithm>
#include <cstdio>

namespace qf::bench {

void BenchReporter::ReportRuns(const std::vector<Run>& runs) {
  for (const Run& r : runs) {
    if (!r.error_occurred) continue;
    std::string line = r.benchmark_name() + ": " + r.error_message;
    // Repetitions can raise the same error again, so a line already stored is skipped.
    if (std::find(failed_.begin(), failed_.end(), line) == failed_.end()) failed_.push_back(std::move(line));
  }
  ConsoleReporter::ReportRuns(runs);
}

int BenchReporter::finish() const {
  for (const std::string& f : failed_) std::fprintf(stderr, "FAILED %s\n", f.c_str());
  return failed_.empty() ? 0 : 1;
}

int runBenchmarks(int argc, char** argv, BenchReporter& reporter) {
  benchmark::Initialize(&argc, argv);
  // Initialize removes the flags it knows from argv; leftovers stop the run here.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return reporter.finish();
}

}  // namespace qf::bench
