#pragma once
// Audio output through SDL2: opens the default playback device as 32-bit
// float at the asked rate and channel count (SDL converts if the hardware
// differs), and calls AudioMixer::Mix from SDL's audio thread.
// When there is no usable sound card it falls back, in code, to SDL's silent
// "dummy" driver, which still runs the audio thread at real-time pace, so
// the game behaves the same with or without speakers and needs no
// environment variable. Not implemented: choosing a device by name,
// capture, and following a device that is unplugged mid-run.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio/audio_device.h"

namespace fs {

class AudioMixer;

struct SdlAudioSettings {
  int sampleRate = 48000;
  int channels = 2;
  // Frames per callback: ~21 ms at 48 kHz, short enough for a horn to feel
  // immediate, long enough not to starve on a busy machine.
  int bufferFrames = 1024;
  // Try the "dummy" driver when the real ones cannot open a device.
  bool allowDummyFallback = true;
};

class SdlAudioDevice;

struct [[nodiscard]] SdlAudioOpenResult {
  std::unique_ptr<SdlAudioDevice> device;  // null on failure
  std::string error;                       // why, when device is null
  // Why the real drivers were passed over, when the dummy one was used.
  std::string fallbackReason;
};

class SdlAudioDevice final : public AudioDevice {
 public:
  // The mixer must outlive the device.
  [[nodiscard]] static SdlAudioOpenResult Open(AudioMixer& mixer, const SdlAudioSettings& settings = {});
  ~SdlAudioDevice() override;
  SdlAudioDevice(const SdlAudioDevice&) = delete;
  SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

  [[nodiscard]] bool IsReal() const override { return true; }
  [[nodiscard]] std::string_view DriverName() const override { return m_driver; }
  [[nodiscard]] int SampleRate() const override { return m_sampleRate; }
  [[nodiscard]] int Channels() const override { return m_channels; }
  [[nodiscard]] bool UsesDummyDriver() const { return m_driver == "dummy"; }
  void Update(double) override {}

 private:
  SdlAudioDevice(AudioMixer& mixer, std::uint32_t deviceId, std::string driver, int sampleRate,
                 int channels);
  static void Callback(void* user, std::uint8_t* stream, int bytes);

  AudioMixer& m_mixer;
  std::uint32_t m_deviceId = 0;
  std::string m_driver;
  int m_sampleRate = 0;
  int m_channels = 0;
};

// The device the window build should use: SDL when it opens (with the dummy
// fallback), otherwise a NullAudioDevice, so a missing sound system never
// stops the game. `reason` receives why SDL was not used, if it was not.
[[nodiscard]] std::unique_ptr<AudioDevice> OpenAudioDeviceOrNull(AudioMixer& mixer,
                                                                 const SdlAudioSettings& settings,
                                                                 std::string* reason = nullptr);

}  // namespace fs
