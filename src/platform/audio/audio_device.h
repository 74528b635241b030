#pragma once
// An audio output that renders from an AudioMixer. The engine owns one device
// for the run; the mixer it renders from must outlive it. All calls are from
// the main thread; a real device renders on its own thread.

#include <string_view>

namespace fs {

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;

  // True when a device thread pulls frames from the mixer by itself (this is
  // so even for SDL's silent "dummy" driver); false for the null device.
  [[nodiscard]] virtual bool IsReal() const = 0;
  // "pulseaudio", "alsa", "dummy", ... or "null".
  [[nodiscard]] virtual std::string_view DriverName() const = 0;
  [[nodiscard]] virtual int SampleRate() const = 0;
  [[nodiscard]] virtual int Channels() const = 0;

  // Called once a frame with the engine's real-time clock. A device that
  // renders by itself ignores it; the null device uses it to move sounds on.
  virtual void Update(double nowSeconds) = 0;
};

}  // namespace fs
