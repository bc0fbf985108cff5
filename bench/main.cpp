// The benchmark program's entry: Google Benchmark's own, or the start-up's process of the start-up
// bars (bench/startup_run.hpp) when started with its flag.

#include <benchmark/benchmark.h>

#include <string_view>

#include "bench/startup_run.hpp"

int main(int argc, char** argv) {
  if (argc > 1 && std::string_view(argv[1]) == kavra::bench::k_startup_child_flag) {
    return kavra::bench::startup_child_main(argc, argv);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
