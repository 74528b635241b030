#pragma once
// Small, deterministic building blocks for the sounds the game makes in code:
// band-limited oscillators, envelopes, tones and noise added into a buffer.
// The same inputs always give the same samples, on any run.

#include <cstdint>
#include <vector>

namespace fs::synth {

// Equal temperament, A4 (note 69) = 440 Hz.
[[nodiscard]] float NoteHz(int midiNote);

enum class Wave {
  Sine,
  Triangle,
  // Square and saw are band-limited (polyBLEP), so high notes do not alias
  // into a buzz.
  Square,
  Saw,
};

// Attack-decay-sustain-release; the release happens inside the tone's own
// duration, so every tone ends at exactly zero.
struct Envelope {
  float attackSeconds = 0.005f;
  float decaySeconds = 0.0f;
  float sustainLevel = 1.0f;
  float releaseSeconds = 0.02f;
};

struct Tone {
  float startSeconds = 0.0f;
  float durationSeconds = 0.1f;
  float hz = 440.0f;
  // Pitch glides linearly to this over the tone; 0 keeps it steady.
  float endHz = 0.0f;
  float amplitude = 0.5f;
  Wave wave = Wave::Sine;
  Envelope envelope;
  // Extra exponential fade, per second (bells, plucks); 0 for none.
  float decayPerSecond = 0.0f;
  float vibratoHz = 0.0f;
  // Fraction of the pitch, e.g. 0.005 for a gentle wobble.
  float vibratoDepth = 0.0f;
  // Softens square and saw with a low-pass at this multiple of the pitch,
  // e.g. 4 for a mellow tone; 0 leaves them bright.
  float lowPassHarmonic = 0.0f;
};

// Adds the tone into `buffer`; the part past the buffer's end is dropped.
void AddTone(std::vector<float>& buffer, int sampleRate, const Tone& tone);

struct NoiseBurst {
  float startSeconds = 0.0f;
  float durationSeconds = 0.01f;
  float amplitude = 0.3f;
  float decayPerSecond = 300.0f;
  // A one-pole high-pass in [0, 1): higher is brighter (a hi-hat, a tick).
  float brightness = 0.0f;
  std::uint32_t seed = 1;
};

void AddNoise(std::vector<float>& buffer, int sampleRate, const NoiseBurst& burst);

// Scales the buffer so its largest magnitude is `peak` (silence stays silent).
void Normalize(std::vector<float>& buffer, float peak);

}  // namespace fs::synth
