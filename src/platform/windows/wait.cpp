/*
 * Keeps at most one timer request open through an atomic flag, and waits towards a deadline in
 * short slices.
 */
#include "platform/windows/wait.hpp"

#include <windows.h>
// After windows.h, whose types it uses.
#include <timeapi.h>

#include <algorithm>
#include <atomic>

namespace {
std::atomic<bool> fineTimer{false};
}  // namespace

void UseFineTimer() {
  // Only the call that flips the flag begins a period, so one timeEndPeriod matches it.
  if (!fineTimer.exchange(true)) timeBeginPeriod(1);
}

void EndFineTimer() {
  if (fineTimer.exchange(false)) timeEndPeriod(1);
}

void WaitTowards(std::chrono::steady_clock::time_point deadline, void* event) {
  constexpr auto kLongestWait = std::chrono::milliseconds(100);
  const auto now = std::chrono::steady_clock::now();
  if (now >= deadline) return;
  // Rounded up: 0.4 ms cut to 0 would make the caller's loop spin.
  const auto left =
      std::min(std::chrono::ceil<std::chrono::milliseconds>(deadline - now), kLongestWait);
  if (event == nullptr) {
    Sleep(static_cast<DWORD>(left.count()));
  } else {
    WaitForSingleObject(static_cast<HANDLE>(event), static_cast<DWORD>(left.count()));
  }
}
