// Crisis: a turn-based space-combat game for the text terminal, or as plain text; recorded,
// replayed, or checked against a recording on no device at all.

#include "platform/posix/posix_platform.hpp"
#include "platform/posix/standard_descriptors.hpp"
#include "program/options.hpp"
#include "program/run_program.hpp"

int main(int argc, char** argv) {
  standard_descriptors::OpenClosedOnes();
  const auto platform = OpenPosixPlatform();
  Options options;
  if (const auto status = ReadOptions(argc, argv, platform->Guide(), options)) return *status;
  return RunProgram(options, *platform);
}
