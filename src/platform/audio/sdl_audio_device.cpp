#include "platform/audio/sdl_audio_device.h"

#include <SDL.h>

#include <optional>
#include <utility>

#include "platform/audio/audio_mixer.h"
#include "platform/audio/null_audio_device.h"

namespace fs {

namespace {

struct OpenedDevice {
  SDL_AudioDeviceID id = 0;
  SDL_AudioSpec format{};
};

std::string SdlError(std::string_view what) {
  std::string message(what);
  message += ": ";
  message += SDL_GetError();
  return message;
}

// Opens the default output with the subsystem already initialised. The
// device starts paused; the callback may run as soon as it is unpaused.
std::optional<OpenedDevice> OpenDefault(const SdlAudioSettings& settings, void* user,
                                        SDL_AudioCallback callback) {
  SDL_AudioSpec want{};
  want.freq = settings.sampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = static_cast<Uint8>(settings.channels);
  want.samples = static_cast<Uint16>(settings.bufferFrames);
  want.callback = callback;
  want.userdata = user;
  OpenedDevice opened;
  // No allowed changes: SDL converts to whatever the hardware takes, so the
  // mixer always renders exactly the format it was asked for.
  opened.id = SDL_OpenAudioDevice(nullptr, 0, &want, &opened.format, 0);
  if (opened.id == 0) return std::nullopt;
  return opened;
}

// Brings the audio subsystem up on the dummy driver only. The hint is set
// just for this init and put back afterwards, so nothing else in the process
// sees it.
bool InitDummyDriver() {
  const char* previous = SDL_GetHint(SDL_HINT_AUDIODRIVER);
  std::optional<std::string> saved;
  if (previous != nullptr) saved = previous;
  SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
  bool ok = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  if (saved) {
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, saved->c_str(), SDL_HINT_OVERRIDE);
  } else {
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
  }
  return ok;
}

}  // namespace

SdlAudioOpenResult SdlAudioDevice::Open(AudioMixer& mixer, const SdlAudioSettings& settings) {
  SdlAudioOpenResult result;
  if (settings.sampleRate <= 0 || settings.channels <= 0 || settings.channels > 8 ||
      settings.bufferFrames <= 0 || settings.bufferFrames > 65535) {
    result.error = "invalid audio settings";
    return result;
  }

  // The device is built before it opens so the callback has a stable address
  // to call back into; it is filled in once SDL says what it opened.
  std::unique_ptr<SdlAudioDevice> device(
      new SdlAudioDevice(mixer, 0, std::string(), settings.sampleRate, settings.channels));

  std::optional<OpenedDevice> opened;
  bool initialised = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  if (initialised) {
    opened = OpenDefault(settings, device.get(), &SdlAudioDevice::Callback);
    if (!opened) result.fallbackReason = SdlError("no output device");
  } else {
    result.fallbackReason = SdlError("no audio driver");
  }

  if (!opened && settings.allowDummyFallback) {
    // SDL only picks the dummy driver when asked by name, so the real
    // drivers are shut down and the subsystem restarted on it.
    if (initialised) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    initialised = InitDummyDriver();
    if (initialised) {
      opened = OpenDefault(settings, device.get(), &SdlAudioDevice::Callback);
      if (!opened) result.error = SdlError("dummy audio device");
    } else {
      result.error = SdlError("dummy audio driver");
    }
  } else if (!opened) {
    result.error = result.fallbackReason;
  }

  if (!opened) {
    if (initialised) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return result;
  }

  const char* driver = SDL_GetCurrentAudioDriver();
  device->m_deviceId = opened->id;
  device->m_driver = driver != nullptr ? driver : "unknown";
  device->m_sampleRate = opened->format.freq;
  device->m_channels = opened->format.channels;
  mixer.SetOutputRate(opened->format.freq);
  if (device->m_driver != "dummy") result.fallbackReason.clear();
  SDL_PauseAudioDevice(opened->id, 0);
  result.device = std::move(device);
  return result;
}

SdlAudioDevice::SdlAudioDevice(AudioMixer& mixer, std::uint32_t deviceId, std::string driver,
                               int sampleRate, int channels)
    : m_mixer(mixer),
      m_deviceId(deviceId),
      m_driver(std::move(driver)),
      m_sampleRate(sampleRate),
      m_channels(channels) {}

SdlAudioDevice::~SdlAudioDevice() {
  if (m_deviceId == 0) return;
  // Closing waits for a running callback to return, so the mixer is no
  // longer touched once this returns.
  SDL_CloseAudioDevice(m_deviceId);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioDevice::Callback(void* user, std::uint8_t* stream, int bytes) {
  auto* self = static_cast<SdlAudioDevice*>(user);
  const int channels = self->m_channels > 0 ? self->m_channels : 1;
  const auto frames = static_cast<std::size_t>(bytes) / (sizeof(float) * static_cast<std::size_t>(channels));
  self->m_mixer.Mix(reinterpret_cast<float*>(stream), frames, channels);
}

std::unique_ptr<AudioDevice> OpenAudioDeviceOrNull(AudioMixer& mixer, const SdlAudioSettings& settings,
                                                   std::string* reason) {
  SdlAudioOpenResult opened = SdlAudioDevice::Open(mixer, settings);
  if (reason != nullptr) *reason = opened.device ? opened.fallbackReason : opened.error;
  if (opened.device) return std::move(opened.device);
  return std::make_unique<NullAudioDevice>(&mixer);
}

}  // namespace fs
