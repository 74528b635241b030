#include "platform/audio/synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

#include "platform/engine/math.h"

namespace fs::synth {

namespace {

constexpr std::size_t kTableSize = 4096;

// A sine table with one guard entry, read with linear interpolation: plenty
// accurate for game sounds and far cheaper than std::sin per harmonic.
const std::array<float, kTableSize + 1>& SineTable() {
  static const std::array<float, kTableSize + 1> table = [] {
    std::array<float, kTableSize + 1> values{};
    for (std::size_t i = 0; i <= kTableSize; ++i) {
      values[i] = static_cast<float>(std::sin(2.0 * 3.14159265358979323846 * static_cast<double>(i) / kTableSize));
    }
    return values;
  }();
  return table;
}

// `phase` in cycles, any value; only its fraction matters.
float SineAt(const std::array<float, kTableSize + 1>& table, double phase) {
  double cycle = phase - std::floor(phase);
  double position = cycle * kTableSize;
  auto index = static_cast<std::size_t>(position);
  if (index >= kTableSize) index = kTableSize - 1;
  float frac = static_cast<float>(position - static_cast<double>(index));
  return table[index] + (table[index + 1] - table[index]) * frac;
}

// The polynomial band-limited step: smooths a waveform's jump over one
// sample either side, which removes most of the aliasing a naive saw or
// square would fold back into the audible band. `t` is the cycle position
// of the jump-relative phase, `dt` the phase advance per sample.
double PolyBlep(double t, double dt) {
  if (dt <= 0.0) return 0.0;
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

float EnvelopeAt(const Envelope& env, float t, float duration) {
  float level = env.sustainLevel;
  if (env.attackSeconds > 0.0f && t < env.attackSeconds) {
    level = t / env.attackSeconds;
  } else if (env.decaySeconds > 0.0f && t < env.attackSeconds + env.decaySeconds) {
    float k = (t - env.attackSeconds) / env.decaySeconds;
    level = 1.0f - (1.0f - env.sustainLevel) * k;
  }
  float untilEnd = duration - t;
  if (env.releaseSeconds > 0.0f && untilEnd < env.releaseSeconds) {
    level *= std::max(untilEnd, 0.0f) / env.releaseSeconds;
  }
  return level;
}

}  // namespace

float NoteHz(int midiNote) {
  return 440.0f * std::pow(2.0f, static_cast<float>(midiNote - 69) / 12.0f);
}

void AddTone(std::vector<float>& buffer, int sampleRate, const Tone& tone) {
  if (sampleRate <= 0 || tone.durationSeconds <= 0.0f || tone.hz <= 0.0f) return;
  const auto& table = SineTable();
  const auto rate = static_cast<double>(sampleRate);
  const auto first = static_cast<std::size_t>(std::lround(tone.startSeconds * rate));
  const auto count = static_cast<std::size_t>(std::lround(tone.durationSeconds * rate));
  if (first >= buffer.size()) return;
  const std::size_t end = std::min(buffer.size(), first + count);
  const float endHz = tone.endHz > 0.0f ? tone.endHz : tone.hz;
  const float nyquist = static_cast<float>(sampleRate) * 0.5f;
  const float perSampleDecay =
      tone.decayPerSecond > 0.0f ? std::exp(-tone.decayPerSecond / static_cast<float>(sampleRate)) : 1.0f;

  // One-pole low-pass at a multiple of the pitch takes the edge off square
  // and saw; a plain sine or triangle needs none.
  float smoothing = 1.0f;
  if (tone.lowPassHarmonic > 0.0f && (tone.wave == Wave::Saw || tone.wave == Wave::Square)) {
    const float cutoffHz = std::min(tone.hz * tone.lowPassHarmonic, nyquist);
    smoothing = 1.0f - std::exp(-2.0f * kPi * cutoffHz / static_cast<float>(sampleRate));
  }
  float lowPassed = 0.0f;

  double phase = 0.0;
  float fade = 1.0f;
  for (std::size_t i = first; i < end; ++i) {
    const float t = static_cast<float>(static_cast<double>(i - first) / rate);
    float hz = tone.hz + (endHz - tone.hz) * (t / tone.durationSeconds);
    if (tone.vibratoHz > 0.0f) hz *= 1.0f + tone.vibratoDepth * SineAt(table, tone.vibratoHz * t);

    float value = 0.0f;
    switch (tone.wave) {
      case Wave::Sine:
        value = SineAt(table, phase);
        break;
      case Wave::Triangle: {
        // Offset a quarter cycle so the triangle starts at zero like the sine.
        double cycle = phase + 0.25 - std::floor(phase + 0.25);
        value = static_cast<float>(cycle < 0.5 ? 4.0 * cycle - 1.0 : 3.0 - 4.0 * cycle);
        break;
      }
      case Wave::Saw: {
        // Half a cycle on, so the saw starts at zero like the sine.
        const double cycle = phase + 0.5 - std::floor(phase + 0.5);
        value = static_cast<float>(2.0 * cycle - 1.0 - PolyBlep(cycle, hz / rate));
        break;
      }
      case Wave::Square: {
        const double cycle = phase - std::floor(phase);
        const double half = cycle + 0.5 - std::floor(cycle + 0.5);
        const double dt = hz / rate;
        value = static_cast<float>((cycle < 0.5 ? 1.0 : -1.0) + PolyBlep(cycle, dt) - PolyBlep(half, dt));
        break;
      }
    }

    if (smoothing < 1.0f) {
      lowPassed += smoothing * (value - lowPassed);
      value = lowPassed;
    }
    buffer[i] += value * tone.amplitude * EnvelopeAt(tone.envelope, t, tone.durationSeconds) * fade;
    fade *= perSampleDecay;
    phase += hz / rate;
  }
}

void AddNoise(std::vector<float>& buffer, int sampleRate, const NoiseBurst& burst) {
  if (sampleRate <= 0 || burst.durationSeconds <= 0.0f) return;
  const auto rate = static_cast<double>(sampleRate);
  const auto first = static_cast<std::size_t>(std::lround(burst.startSeconds * rate));
  const auto count = static_cast<std::size_t>(std::lround(burst.durationSeconds * rate));
  if (first >= buffer.size()) return;
  const std::size_t end = std::min(buffer.size(), first + count);
  const float perSampleDecay = std::exp(-burst.decayPerSecond / static_cast<float>(sampleRate));
  // A short ramp in and out keeps the burst from clicking at its edges.
  const std::size_t edge = std::max<std::size_t>(1, std::min<std::size_t>(count / 4, sampleRate / 2000));

  // xorshift32: tiny, and the same sequence everywhere for a given seed.
  std::uint32_t state = burst.seed != 0 ? burst.seed : 1;
  float previousIn = 0.0f;
  float previousOut = 0.0f;
  float fade = 1.0f;
  for (std::size_t i = first; i < end; ++i) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    float white = static_cast<float>(state) / 2147483648.0f - 1.0f;
    float filtered = white;
    if (burst.brightness > 0.0f) {
      filtered = burst.brightness * (previousOut + white - previousIn);
      previousIn = white;
      previousOut = filtered;
    }
    const std::size_t offset = i - first;
    const std::size_t left = end - i;
    float ramp = 1.0f;
    if (offset < edge) ramp = static_cast<float>(offset) / static_cast<float>(edge);
    if (left < edge) ramp = std::min(ramp, static_cast<float>(left - 1) / static_cast<float>(edge));
    buffer[i] += filtered * burst.amplitude * fade * ramp;
    fade *= perSampleDecay;
  }
}

void Normalize(std::vector<float>& buffer, float peak) {
  float largest = 0.0f;
  for (float value : buffer) largest = std::max(largest, std::fabs(value));
  if (largest <= 0.0f) return;
  const float scale = peak / largest;
  for (float& value : buffer) value *= scale;
}

}  // namespace fs::synth
