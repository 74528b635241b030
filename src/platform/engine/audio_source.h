#pragma once
// Audio sources on scene objects and the audio output they play through.
// The engine's default output is RecordingAudioOutput: silent, but it keeps
// what plays (with each sound's length in real time) so headless runs and
// tests can see it. The window game plugs in the SDL mixer instead.

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/engine_systems.h"

namespace fs {

// A clip as the game refers to it. The output turns the name into samples.
struct AudioClipAsset {
  std::string name;          // as the game knows it, e.g. the field holding it
  std::string sound;         // the generated sound it plays ("horn", "click")
  float lengthSeconds = 0.5f;
};
using AudioClipPtr = std::shared_ptr<const AudioClipAsset>;

class AudioSource;

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  // The main sound of the source (music, looping or not) starts.
  virtual void Play(AudioSource& source, const AudioClipAsset& clip, bool loop) = 0;
  // A one-shot on the source; several overlap.
  virtual void PlayOneShot(AudioSource& source, const AudioClipAsset& clip) = 0;
  // Stops the main sound and every one-shot of the source together.
  virtual void Stop(AudioSource& source) = 0;
  virtual bool IsPlaying(const AudioSource& source) const = 0;
  virtual void SourceGone(AudioSource& source) = 0;
  virtual void SetListenerVolume(float volume) = 0;
  virtual float ListenerVolume() const = 0;
  virtual void Update(double /*realNowSeconds*/) {}
};

class AudioSource : public Component {
 public:
  std::string_view TypeName() const override { return "AudioSource"; }
  ~AudioSource() override;

  AudioClipPtr clip;
  bool loop = false;
  bool playOnAwake = false;
  float volume = 1.0f;

  void Play();
  void PlayOneShot(const AudioClipPtr& oneShot);
  void Stop();
  bool IsPlaying() const;

 protected:
  void OnActiveAndEnabledChanged(bool now) override;

 private:
  bool m_startedOnce = false;
};

// Steps the engine's audio output once a frame (in the poll phase, so every
// hook of the frame sees the frame's time in it) and tells it of audio
// sources that end. The engine makes one for itself.
class AudioSourceTracker final : public FrameSystem, public EngineObserver {
 public:
  explicit AudioSourceTracker(Engine& engine) : m_engine(engine) {}
  void FrameStep(float gameDelta, float realDelta) override;
  void OnComponentDestroyed(Component& component) override;

 private:
  Engine& m_engine;
};

// Remembers plays; a sound counts as playing for its clip length in real time.
class RecordingAudioOutput final : public AudioOutput {
 public:
  struct Voice {
    const AudioSource* source;
    std::string clip;
    double endsAt;  // real seconds; infinity for loops
    bool oneShot;
  };
  void Play(AudioSource& source, const AudioClipAsset& clip, bool loop) override;
  void PlayOneShot(AudioSource& source, const AudioClipAsset& clip) override;
  void Stop(AudioSource& source) override;
  bool IsPlaying(const AudioSource& source) const override;
  void SourceGone(AudioSource& source) override { Stop(source); }
  void SetListenerVolume(float volume) override { m_volume = volume; }
  float ListenerVolume() const override { return m_volume; }
  void Update(double realNowSeconds) override;

  size_t VoiceCount(const AudioSource& source) const;
  const std::vector<Voice>& Voices() const { return m_voices; }
  // Every clip name ever started, in order.
  const std::vector<std::string>& History() const { return m_history; }

 private:
  std::vector<Voice> m_voices;
  std::vector<std::string> m_history;
  double m_now = 0;
  float m_volume = 1.0f;
};

}  // namespace fs
