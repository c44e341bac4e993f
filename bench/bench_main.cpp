#include <benchmark/benchmark.h>

#include "platform/font.h"

int main(int argc, char** argv) {
  // The same installed font as the tests, whatever else the machine has.
  platform::Font::SubstituteFamily("Verdana", "DejaVu Sans");
  platform::Font::SubstituteFamily("Sans", "DejaVu Sans");
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
