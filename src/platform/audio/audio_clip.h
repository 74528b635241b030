#pragma once
// A sound held fully in memory: mono float samples at a fixed rate. Clips are
// immutable once made and shared by pointer, so the mixer's voices and any
// number of audio sources can hold the same one without copying.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace fs {

struct AudioClip {
  std::string name;
  int sampleRate = 48000;
  // Mono, nominally within [-1, 1].
  std::vector<float> samples;

  [[nodiscard]] double DurationSeconds() const {
    return sampleRate > 0 ? static_cast<double>(samples.size()) / sampleRate : 0.0;
  }
};

// Named apart from the engine's clip handle, which refers to a clip by name;
// this one carries the samples.
using SharedAudioClip = std::shared_ptr<const AudioClip>;

}  // namespace fs
