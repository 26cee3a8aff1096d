// The speaker's square wave through Web Audio, each change at its moment on the audio clock.
// Browsers let a page's audio start only after a key or a click: silent until then.

let audio = null;  // null before the first try, false where there is no sound

export function startAudio() {
  if (audio !== null) return;
  audio = false;
  const Context = window.AudioContext || window.webkitAudioContext;
  if (!Context) return;
  try {
    const context = new Context();
    const oscillator = context.createOscillator();
    const gain = context.createGain();
    oscillator.type = "square";
    gain.gain.value = 0;
    oscillator.connect(gain);
    gain.connect(context.destination);
    oscillator.start();
    audio = { context, oscillator, gain, offset: null };
  } catch (error) {
    audio = false;  // no sound, no complaint
  }
}

// The tone at `hertz`, or silence for 0.
export function tone(hertz) {
  if (!audio) return;
  const { context, oscillator, gain } = audio;
  // The page's clock against the audio clock, from the output's own time stamp where known.
  const stamp = context.getOutputTimestamp ? context.getOutputTimestamp() : null;
  const offset = stamp && stamp.performanceTime
    ? stamp.contextTime - stamp.performanceTime / 1000
    : context.currentTime - performance.now() / 1000;
  if (audio.offset === null || Math.abs(offset - audio.offset) > 0.02) audio.offset = offset;
  const latency = context.baseLatency || 0.01;
  const at = Math.max(context.currentTime, performance.now() / 1000 + audio.offset + latency);
  if (hertz > 0) {
    oscillator.frequency.setValueAtTime(hertz, at);
    gain.gain.setValueAtTime(0.1, at);
  } else {
    gain.gain.setValueAtTime(0, at);
  }
}
