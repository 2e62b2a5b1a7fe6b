// The main of every benchmark without one of its own: Google Benchmark's, with a failing status
// when a case errors.
#include "bench/support/BenchReporter.h"

int main(int argc, char** argv) {
  qf::bench::BenchReporter reporter;
  return qf::bench::runBenchmarks(argc, argv, reporter);
}
