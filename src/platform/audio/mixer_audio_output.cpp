#include "platform/audio/mixer_audio_output.h"

#include "platform/audio/clips.h"
#include "platform/audio/null_audio_device.h"
#include "platform/audio/sdl_audio_device.h"

namespace fs {

MixerAudioOutput::MixerAudioOutput(bool openDevice, std::string* deviceReason) {
  if (openDevice) {
    m_device = OpenAudioDeviceOrNull(m_mixer, SdlAudioSettings{}, deviceReason);
  } else {
    m_device = std::make_unique<NullAudioDevice>(&m_mixer);
  }
  // Every clip made now, at the start, not at its first play: the first
  // checkpoint, horn or result of a level would otherwise stop that frame
  // for the 1-3 ms it takes to make its clip.
  for (std::string_view name : ClipNames()) m_clips.emplace(std::string(name), MakeClip(name));
}

MixerAudioOutput::~MixerAudioOutput() {
  // Stop the device thread before the mixer it reads goes away.
  m_device.reset();
}

VoiceGroupId MixerAudioOutput::GroupOf(AudioSource& source) {
  auto it = m_groups.find(&source);
  if (it != m_groups.end()) return it->second;
  VoiceGroupId id = m_mixer.CreateSource();
  m_groups.emplace(&source, id);
  return id;
}

SharedAudioClip MixerAudioOutput::ClipOf(const AudioClipAsset& clip) {
  const std::string& key = clip.sound.empty() ? clip.name : clip.sound;
  auto it = m_clips.find(key);
  if (it != m_clips.end()) return it->second;
  SharedAudioClip made = MakeClip(key);
  m_clips.emplace(key, made);
  return made;
}

void MixerAudioOutput::Play(AudioSource& source, const AudioClipAsset& clip, bool loop) {
  VoiceGroupId id = GroupOf(source);
  m_mixer.SetSourceVolume(id, source.volume);
  m_mixer.Play(id, ClipOf(clip), 1.0f, loop);
}

void MixerAudioOutput::PlayOneShot(AudioSource& source, const AudioClipAsset& clip) {
  VoiceGroupId id = GroupOf(source);
  m_mixer.SetSourceVolume(id, source.volume);
  m_mixer.PlayOneShot(id, ClipOf(clip));
}

void MixerAudioOutput::Stop(AudioSource& source) {
  auto it = m_groups.find(&source);
  if (it != m_groups.end()) m_mixer.Stop(it->second);
}

bool MixerAudioOutput::IsPlaying(const AudioSource& source) const {
  auto it = m_groups.find(&source);
  return it != m_groups.end() && m_mixer.IsPlaying(it->second);
}

void MixerAudioOutput::SourceGone(AudioSource& source) {
  auto it = m_groups.find(&source);
  if (it == m_groups.end()) return;
  m_mixer.DestroySource(it->second);
  m_groups.erase(it);
}

}  // namespace fs
