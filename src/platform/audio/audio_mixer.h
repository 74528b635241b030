#pragma once
// The game's software mixer. Audio sources (one voice group each) start and
// stop sounds from the main thread; an output device pulls rendered frames
// with Mix() from its own thread. The two sides meet under one mutex that is
// only held for short, allocation-free work, and the audio thread never
// releases a clip, so a clip is always freed on the main thread.
//
// Ownership: whoever creates the mixer (the engine) owns it and must keep it
// alive until every device that renders from it has been destroyed.
//
// Model, as the game expects it of an audio source:
//  - a source has one main sound (Play / PlayLooping; a new one replaces the
//    old) and any number of one-shots that overlap each other and the main one;
//  - Stop() ends all of them together; a disabled source is silent and plays
//    nothing until enabled again;
//  - a sound's loudness is its own volume x its source's x the listener's.
// Voices are preallocated; when all are busy the oldest one-shot gives way.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/audio/audio_clip.h"

namespace fs {

using VoiceGroupId = std::uint32_t;
inline constexpr VoiceGroupId kNoVoiceGroup = 0;

struct AudioMixerSettings {
  int outputRate = 48000;
  // Fixed for the mixer's life: voices are allocated once, up front.
  std::size_t maxVoices = 32;
  // Mixed levels below the knee pass unchanged; above it they bend smoothly
  // towards 1 instead of clipping hard.
  float softClipKnee = 0.75f;
  // Volume changes glide over this many frames, so muting does not click.
  std::size_t rampFrames = 128;
};

// Bends |x| above the knee towards 1; continuous with slope 1 at the knee, so
// quiet mixes are untouched and the output never goes past +-1.
[[nodiscard]] float SoftClip(float x, float knee);

class AudioMixer {
 public:
  explicit AudioMixer(const AudioMixerSettings& settings = {});
  AudioMixer(const AudioMixer&) = delete;
  AudioMixer& operator=(const AudioMixer&) = delete;
  ~AudioMixer();

  // --- Main thread ---------------------------------------------------------

  [[nodiscard]] VoiceGroupId CreateSource();
  // Stops the source's sounds; later calls with this id do nothing.
  void DestroySource(VoiceGroupId id);

  // The source's main sound; replaces the one it was playing, if any.
  void Play(VoiceGroupId id, SharedAudioClip clip, float volume = 1.0f, bool loop = false);
  void PlayLooping(VoiceGroupId id, SharedAudioClip clip, float volume = 1.0f) {
    Play(id, std::move(clip), volume, true);
  }
  // Overlaps with everything else on the same source.
  void PlayOneShot(VoiceGroupId id, SharedAudioClip clip, float volume = 1.0f);
  // Ends the main sound and every one-shot of this source, no other source's.
  void Stop(VoiceGroupId id);

  // Disabling stops what the source was playing and ignores plays until the
  // source is enabled again. Nothing resumes on enabling.
  void SetSourceEnabled(VoiceGroupId id, bool enabled);
  [[nodiscard]] bool IsSourceEnabled(VoiceGroupId id) const;
  // Volumes are clamped to [0, 1].
  void SetSourceVolume(VoiceGroupId id, float volume);
  [[nodiscard]] float SourceVolume(VoiceGroupId id) const;
  void SetListenerVolume(float volume);
  [[nodiscard]] float ListenerVolume() const;

  // True while any sound of the source (main or one-shot) is still sounding.
  [[nodiscard]] bool IsPlaying(VoiceGroupId id) const;
  [[nodiscard]] std::size_t ActiveVoices(VoiceGroupId id) const;
  [[nodiscard]] std::size_t ActiveVoices() const;
  [[nodiscard]] std::size_t MaxVoices() const { return m_settings.maxVoices; }

  // Called by a device when it learns its real rate; playing sounds keep
  // their pitch.
  void SetOutputRate(int rate);
  [[nodiscard]] int OutputRate() const;

  // --- Device thread (or tests) -------------------------------------------

  // Renders `frames` interleaved frames of `channels` channels into `out`,
  // overwriting it. Mono sounds go to every channel alike. Never allocates.
  void Mix(float* out, std::size_t frames, int channels);
  // Moves every sound on by `frames` without rendering, so a device with no
  // output (headless) still lets sounds end on time.
  void Advance(std::size_t frames);

 private:
  struct Voice {
    bool active = false;
    bool isMain = false;
    bool loop = false;
    VoiceGroupId group = kNoVoiceGroup;
    // Kept after the voice ends until the main thread reclaims it.
    SharedAudioClip clip;
    const float* samples = nullptr;
    std::size_t length = 0;
    int clipRate = 0;
    double position = 0.0;
    double step = 1.0;
    float volume = 1.0f;
    float sourceVolume = 1.0f;
    float gain = 0.0f;
    std::uint64_t serial = 0;
  };
  struct Source {
    bool enabled = true;
    float volume = 1.0f;
  };

  void StartVoice(VoiceGroupId id, SharedAudioClip clip, float volume, bool loop, bool isMain);
  Voice& PickVoiceLocked();
  void StopLocked(VoiceGroupId id);
  void ReclaimLocked();
  [[nodiscard]] float TargetGain(const Voice& voice) const;
  [[nodiscard]] const Source* FindSource(VoiceGroupId id) const;

  AudioMixerSettings m_settings;
  float m_rampStep = 1.0f;

  // Main thread only: the device thread never looks at sources.
  std::unordered_map<VoiceGroupId, Source> m_sources;
  VoiceGroupId m_nextId = 1;

  // Shared with the device thread, guarded by m_mutex.
  mutable std::mutex m_mutex;
  std::vector<Voice> m_voices;
  float m_listenerVolume = 1.0f;
  int m_outputRate = 48000;
  std::uint64_t m_nextSerial = 1;
};

}  // namespace fs
