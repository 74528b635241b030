#pragma once
// The audio output of headless runs and tests: nothing is heard and no thread
// is started. Update() moves the mixer's sounds on by the real time that has
// passed, so one-shots still end and free their voices on schedule; tests
// that want to hear the mix call AudioMixer::Mix themselves instead.

#include <cstdint>

#include "platform/audio/audio_device.h"

namespace fs {

class AudioMixer;

class NullAudioDevice final : public AudioDevice {
 public:
  // With no mixer, Update does nothing.
  explicit NullAudioDevice(AudioMixer* mixer = nullptr);

  [[nodiscard]] bool IsReal() const override { return false; }
  [[nodiscard]] std::string_view DriverName() const override { return "null"; }
  [[nodiscard]] int SampleRate() const override;
  [[nodiscard]] int Channels() const override { return 2; }

  // The first call only sets the starting time. A clock that goes back is
  // ignored until it passes the last time seen.
  void Update(double nowSeconds) override;

 private:
  AudioMixer* m_mixer = nullptr;
  bool m_started = false;
  double m_startSeconds = 0.0;
  std::uint64_t m_framesAdvanced = 0;
};

}  // namespace fs
