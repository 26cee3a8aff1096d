// Memory across a long campaign: 100,000 turns played in-process by the steady monkey, with
// the resident set read after the first 1,000 turns and at the end. Growth means a leak.
// The player saves at one hail in twenty; the saves go to a memory-backed folder where the
// system has one (/dev/shm), so the time is the game's, and once more to the temporary folder
// on disk, for comparison.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <system_error>

#include "campaign/run_game.hpp"
#include "platform/posix/disk_file_store.hpp"
#include "support/monkey.hpp"
#include "support/scripted_random.hpp"
#include "support/temporary_folder.hpp"
#include "support/test_console.hpp"

namespace {

long ResidentKib() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  long resident = 0;
  statm >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

long residentAfterWarmUp = 0;
long residentLatest = 0;
long long turnsBefore = 0;  // turns of the campaigns already over

// Read during play, every 1,000 turns of a campaign, so the unwinding of the run's end is
// not counted.
void NoteResident(int hails) {
  if ((turnsBefore + hails) % 1000 == 0) residentLatest = ResidentKib();
}

// Where the saves go: in memory when asked and the system has a memory-backed folder.
std::filesystem::path SavesFolder(bool inMemory) {
  std::filesystem::path memory = "/dev/shm";
  std::error_code ignored;
  if (inMemory && std::filesystem::is_directory(memory, ignored) &&
      access(memory.c_str(), W_OK | X_OK) == 0) {
    return memory;
  }
  return std::filesystem::temp_directory_path();
}

void HundredThousandTurns(benchmark::State& state) {
  // Saves land in the folder the benchmark runs in; a fresh one keeps them apart.
  const std::filesystem::path parent = SavesFolder(state.range(0) != 0);
  const InFreshFolder folder(parent);
  residentAfterWarmUp = residentLatest = 0;
  constexpr int kTurns = 100000;
  long long turns = 0;
  long long keys = 0;
  int campaigns = 0;
  long residentAtEnd = 0;
  for (auto _ : state) {
    // Campaigns are played one after another until the turns are done.
    while (turns < kTurns) {
      FixedSeedRandom random(static_cast<std::uint64_t>(2026 + campaigns));
      MonkeyDevice device(MonkeyPolicy::Steady, static_cast<std::uint64_t>(campaigns), 1LL << 40);
      Console console(device);
      DiskFileStore files;
      Game game(console, random, files);
      device.Watch(game.State);
      device.LimitHails(static_cast<int>(kTurns - turns));
      device.OnHail(NoteResident);
      turnsBefore = turns;
      // A strong ship past level 10 meets enemies that start destroyed: long campaigns.
      auto& s = game.State;
      s.Level = 10;
      s.MaxShields = s.Shields = 20000;
      s.WeaponLevel = 2000;
      s.Code = "soak!";
      try {
        CampaignLoop(game);
      } catch (const KeysExhausted&) {
      } catch (const RunEnded&) {
      }
      turns += device.Tally().Hails;
      keys += device.Tally().Keys;
      ++campaigns;
      if (residentAfterWarmUp == 0 && turns >= 1000) residentAfterWarmUp = ResidentKib();
    }
    residentAtEnd = residentLatest;
  }
  state.counters["turns"] = static_cast<double>(turns);
  state.counters["campaigns"] = campaigns;
  state.counters["keys"] = static_cast<double>(keys);
  state.counters["rss_kib_after_1k_turns"] = static_cast<double>(residentAfterWarmUp);
  state.counters["rss_kib_at_end"] = static_cast<double>(residentAtEnd);
  state.SetLabel("saves in " + parent.string());
  state.counters["turns_per_second"] =
      benchmark::Counter(static_cast<double>(turns), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(HundredThousandTurns)
    ->ArgName("saves_in_memory")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
