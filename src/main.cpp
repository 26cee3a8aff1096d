// Crisis: a turn-based space-combat game for the text terminal, or as plain text; recorded,
// replayed, or checked against a recording on no device at all; or a recording's link printed.

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/posix/posix_platform.hpp"
#include "platform/posix/standard_descriptors.hpp"
#include "program/options.hpp"
#include "program/run_program.hpp"
#include "program/share.hpp"

int main(int argc, char** argv) {
  standard_descriptors::OpenClosedOnes();
  const auto platform = OpenPosixPlatform();
  const Settings settings = ReadSettings([](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return value;
  });
  Options options;
  if (const auto status = ReadOptions(argc, argv, settings, platform->Guide(), options)) {
    return *status;
  }
  if (!options.Share.empty()) return PrintShareLink(options, *platform);
  return RunProgram(options, *platform);
}
