// Throughput of the screen model: characters a second through WriteText, with the wrap at
// column 80 and the scroll at the bottom in every run.

#include <benchmark/benchmark.h>

#include <string>

#include "console/console.hpp"

namespace {

class NullDevice final : public ConsoleDevice {
 public:
  KeyEvent WaitForKey() override { return {}; }
  void Show(const Screen&) override {}
  void Delay(int) override {}
  void ToneOn(int) override {}
  void ToneOff() override {}
  [[noreturn]] void EndRun(int) override { std::abort(); }
};

void WriteTextWithWrapAndScroll(benchmark::State& state) {
  NullDevice device;
  Console console(device);
  const std::string text(static_cast<std::size_t>(state.range(0)), 'x');
  for (auto _ : state) {
    console.WriteText(text);
    benchmark::DoNotOptimize(console.View().CursorRow());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(WriteTextWithWrapAndScroll)->Arg(1)->Arg(80)->Arg(2000);

void WriteLineOfAStatusReport(benchmark::State& state) {
  NullDevice device;
  Console console(device);
  for (auto _ : state) {
    console.SetTextColour(Colour::Yellow);
    console.WriteText("Shields ");
    console.WriteText(std::int16_t{95});
    console.WriteText("/");
    console.WriteLine(std::int16_t{120});
  }
  state.SetItemsProcessed(state.iterations() * 15);
}
BENCHMARK(WriteLineOfAStatusReport);

}  // namespace
