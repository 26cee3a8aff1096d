#pragma once
// Reading rendered sound back: the runs of sound in a buffer of samples and their pitch.

#include <cstddef>
#include <string>
#include <vector>

struct Burst {
  long Start;
  long End;  // one past the last sample that sounds
  double Hertz;
};

// Every run of samples that are not silent, with the frequency of its square wave measured
// from its rising edges (0 when it has fewer than two).
inline std::vector<Burst> BurstsIn(const std::vector<float>& samples, int sampleRate) {
  std::vector<Burst> bursts;
  for (std::size_t i = 0; i < samples.size();) {
    if (samples[i] == 0.0f) {
      ++i;
      continue;
    }
    std::size_t end = i;
    std::vector<std::size_t> rises;
    for (; end < samples.size() && samples[end] != 0.0f; ++end) {
      if (end > i && samples[end - 1] < 0 && samples[end] > 0) rises.push_back(end);
    }
    double hertz = 0;
    if (rises.size() >= 2) {
      hertz = sampleRate * static_cast<double>(rises.size() - 1) /
              static_cast<double>(rises.back() - rises.front());
    }
    bursts.push_back({static_cast<long>(i), static_cast<long>(end), hertz});
    i = end;
  }
  return bursts;
}

inline std::string Describe(const Burst& burst) {
  return "burst " + std::to_string(burst.Start) + "-" + std::to_string(burst.End) + " at " +
         std::to_string(burst.Hertz) + " Hz";
}
