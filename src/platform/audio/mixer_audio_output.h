#pragma once
// The engine's audio output on our mixer: one voice group per AudioSource,
// the game's clips generated once at the start and kept by their sound name,
// the listener volume,
// and the device moved on once a frame. Implements AudioOutput; does not
// implement 3D positioning (every source plays at full level in both ears).

#include <memory>
#include <string>
#include <unordered_map>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/audio_mixer.h"
#include "platform/engine/audio_source.h"

namespace fs {

class MixerAudioOutput final : public AudioOutput {
 public:
  // With openDevice false (headless) the null device keeps time instead.
  explicit MixerAudioOutput(bool openDevice, std::string* deviceReason = nullptr);
  ~MixerAudioOutput() override;

  void Play(AudioSource& source, const AudioClipAsset& clip, bool loop) override;
  void PlayOneShot(AudioSource& source, const AudioClipAsset& clip) override;
  void Stop(AudioSource& source) override;
  bool IsPlaying(const AudioSource& source) const override;
  void SourceGone(AudioSource& source) override;
  void SetListenerVolume(float volume) override { m_mixer.SetListenerVolume(volume); }
  float ListenerVolume() const override { return m_mixer.ListenerVolume(); }
  void Update(double realNowSeconds) override { m_device->Update(realNowSeconds); }

  AudioMixer& Mixer() { return m_mixer; }
  const AudioDevice& Device() const { return *m_device; }

 private:
  VoiceGroupId GroupOf(AudioSource& source);
  SharedAudioClip ClipOf(const AudioClipAsset& clip);

  // The mixer outlives the device, whose thread pulls from it.
  AudioMixer m_mixer;
  std::unique_ptr<AudioDevice> m_device;
  std::unordered_map<const AudioSource*, VoiceGroupId> m_groups;
  std::unordered_map<std::string, SharedAudioClip> m_clips;
};

}  // namespace fs
