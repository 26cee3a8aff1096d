#pragma once
// The PC speaker: a steady tone on and off. Every native device plays its tones through one
// (the terminal and plain text alike); where no sound device exists it is silent.

class Speaker {
 public:
  virtual ~Speaker() = default;
  virtual void ToneOn(int hertz) = 0;
  virtual void ToneOff() = 0;
  // The game waits for a key: the device may rest as soon as the sound queued has played.
  virtual void Idle() {}
  // Lets queued sound finish and releases the device, waiting only briefly.
  virtual void Shutdown() {}
};

class SilentSpeaker final : public Speaker {
 public:
  void ToneOn(int) override {}
  void ToneOff() override {}
};
