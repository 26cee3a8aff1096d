#pragma once
// How the native devices wait out a delay: asleep to an absolute deadline on the monotonic
// clock, woken by the kernel as close to it as it can, so the typed-out briefing keeps its pace
// and costs no processor time between characters.

#include <chrono>
#include <functional>

// Asks the kernel for the finest timer slack (1 ns), once, before the first delay.
void UseFineTimerSlack();

// Sleeps until the deadline or at most 100 ms, whichever comes first; a signal's handler ends
// it early. The caller looks at its signals and sleeps again until the deadline has passed.
void SleepTowards(std::chrono::steady_clock::time_point deadline);

// Sleeps until the deadline, running `service` (which acts on signals and may end the run)
// before the first sleep and after every wake-up.
void SleepUntil(std::chrono::steady_clock::time_point deadline,
                const std::function<void()>& service);
