#include "platform/audio/null_audio_device.h"

#include <cmath>

#include "platform/audio/audio_mixer.h"

namespace fs {

NullAudioDevice::NullAudioDevice(AudioMixer* mixer) : m_mixer(mixer) {}

int NullAudioDevice::SampleRate() const { return m_mixer != nullptr ? m_mixer->OutputRate() : 48000; }

void NullAudioDevice::Update(double nowSeconds) {
  if (m_mixer == nullptr || !std::isfinite(nowSeconds)) return;
  if (!m_started) {
    m_started = true;
    m_startSeconds = nowSeconds;
    return;
  }
  // Count frames from the start rather than per call, so rounding never
  // drifts however many short frames the game runs.
  double elapsed = nowSeconds - m_startSeconds;
  if (elapsed <= 0.0) return;
  auto due = static_cast<std::uint64_t>(std::floor(elapsed * m_mixer->OutputRate()));
  if (due <= m_framesAdvanced) return;
  m_mixer->Advance(static_cast<std::size_t>(due - m_framesAdvanced));
  m_framesAdvanced = due;
}

}  // namespace fs
