/*
 * Sums the playing voices into an output buffer and keeps the records that decide which voices
 * play and how loud. Source records stay with the main-thread calls, while voices, listener volume
 * and output rate are shared with Mix() under m_mutex. Starting a sound copies what rendering
 * needs into a voice, so Mix() never looks up a source. Mix() and Advance() only mark a finished
 * voice inactive; its clip is held until a later play, stop or destroy runs ReclaimLocked().
 * Methods ending in Locked need the caller to hold the mutex, which is not recursive.
 */
#include "platform/audio/audio_mixer.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace fs {

namespace {

float ClampVolume(float volume) {
  // NaN compares false both ways; treat it as silence rather than let it
  // poison the whole mix.
  if (!(volume > 0.0f)) return 0.0f;
  return std::min(volume, 1.0f);
}

}  // namespace

// With knee 0.75, x = 1.0 leaves 0.25 of headroom, so the result is 0.75 + 0.25 * tanh(1), about
// 0.94; x = -1.0 gives about -0.94.
float SoftClip(float x, float knee) {
  float magnitude = std::fabs(x);
  if (magnitude <= knee) return x;
  float headroom = 1.0f - knee;
  float bent = knee + headroom * std::tanh((magnitude - knee) / headroom);
  return std::copysign(bent, x);
}

AudioMixer::AudioMixer(const AudioMixerSettings& settings) : m_settings(settings) {
  assert(settings.maxVoices > 0 && "AudioMixerSettings::maxVoices must be at least 1");
  assert(settings.softClipKnee > 0.0f && settings.softClipKnee < 1.0f &&
         "AudioMixerSettings::softClipKnee must lie strictly between 0 and 1");
  // Asserts vanish in release builds, so zero is raised to one here: PickVoiceLocked()
  // dereferences its oldest voice and needs at least one to exist.
  m_settings.maxVoices = std::max<std::size_t>(settings.maxVoices, 1);
  // This is the largest gain change per frame. With 128 frames it is 1/128, so a full 0 to 1 swing
  // takes 128 frames and a smaller change takes fewer; zero frames means a jump.
  m_rampStep = settings.rampFrames > 0 ? 1.0f / static_cast<float>(settings.rampFrames) : 1.0f;
  m_outputRate = settings.outputRate > 0 ? settings.outputRate : 48000;
  m_voices.resize(m_settings.maxVoices);
}

AudioMixer::~AudioMixer() = default;

VoiceGroupId AudioMixer::CreateSource() {
  VoiceGroupId id = m_nextId++;
  // Ids are never reused, so a stale id held by a destroyed source stays inert.
  if (m_nextId == kNoVoiceGroup) m_nextId = 1;
  m_sources.emplace(id, Source{});
  return id;
}

void AudioMixer::DestroySource(VoiceGroupId id) {
  // Id 0 is never in the map, so it stops here and cannot match idle voices, which carry group 0.
  if (m_sources.erase(id) == 0) return;
  std::lock_guard lock(m_mutex);
  StopLocked(id);
  ReclaimLocked();
}

const AudioMixer::Source* AudioMixer::FindSource(VoiceGroupId id) const {
  auto it = m_sources.find(id);
  return it == m_sources.end() ? nullptr : &it->second;
}

void AudioMixer::Play(VoiceGroupId id, SharedAudioClip clip, float volume, bool loop) {
  StartVoice(id, std::move(clip), volume, loop, true);
}

void AudioMixer::PlayOneShot(VoiceGroupId id, SharedAudioClip clip, float volume) {
  StartVoice(id, std::move(clip), volume, false, false);
}

void AudioMixer::StartVoice(VoiceGroupId id, SharedAudioClip clip, float volume, bool loop,
                            bool isMain) {
  const Source* source = FindSource(id);
  if (source == nullptr || !source->enabled) return;
  // Mix() reads a sample before it compares positions with the length, so an empty clip must never
  // reach a voice.
  if (!clip || clip->samples.empty() || clip->sampleRate <= 0) return;

  std::lock_guard lock(m_mutex);
  ReclaimLocked();
  Voice* voice = nullptr;
  // Reusing the active main voice keeps at most one main sound per source. If the old one has
  // already ended, a voice is picked as for a one-shot.
  if (isMain) {
    for (Voice& candidate : m_voices) {
      if (candidate.active && candidate.isMain && candidate.group == id) {
        voice = &candidate;
        break;
      }
    }
  }
  if (voice == nullptr) voice = &PickVoiceLocked();

  voice->active = true;
  voice->isMain = isMain;
  voice->loop = loop;
  voice->group = id;
  // The pointer stays valid because the voice holds the clip. It is read before the move below,
  // which leaves the parameter null.
  voice->samples = clip->samples.data();
  voice->length = clip->samples.size();
  voice->clipRate = clip->sampleRate;
  voice->clip = std::move(clip);  // the replaced clip is released here, on the main thread
  voice->position = 0.0;
  // Clip samples to move per output frame: a 44100 Hz clip on a 48000 Hz output steps 0.91875.
  voice->step = static_cast<double>(voice->clipRate) / m_outputRate;
  // Both volumes must be in place before TargetGain() reads them below.
  voice->volume = ClampVolume(volume);
  voice->sourceVolume = source->volume;
  voice->serial = m_nextSerial++;
  // A sound starts at its full level; only later changes glide.
  voice->gain = TargetGain(*voice);
}

// Returns the first idle voice, otherwise takes one that is still sounding. With a main sound of
// serial 5 and one-shots 8 and 9, voice 8 is taken. The caller overwrites its playback fields.
AudioMixer::Voice& AudioMixer::PickVoiceLocked() {
  Voice* oldestOneShot = nullptr;
  Voice* oldest = nullptr;
  for (Voice& voice : m_voices) {
    if (!voice.active) return voice;
    if (oldest == nullptr || voice.serial < oldest->serial) oldest = &voice;
    if (!voice.isMain && (oldestOneShot == nullptr || voice.serial < oldestOneShot->serial)) {
      oldestOneShot = &voice;
    }
  }
  // Short sounds come and go; a music loop cut off would stay missing, so it
  // is only taken when every voice is a main sound.
  return oldestOneShot != nullptr ? *oldestOneShot : *oldest;
}

void AudioMixer::Stop(VoiceGroupId id) {
  if (FindSource(id) == nullptr) return;
  std::lock_guard lock(m_mutex);
  StopLocked(id);
  ReclaimLocked();
}

void AudioMixer::StopLocked(VoiceGroupId id) {
  for (Voice& voice : m_voices) {
    if (voice.group == id) voice.active = false;
  }
}

// A clip on an inactive voice marks it as ended but not yet cleaned up. Dropping the clip may free
// its samples, so the raw pointer into them is cleared too. Call this from the main thread only.
void AudioMixer::ReclaimLocked() {
  for (Voice& voice : m_voices) {
    if (!voice.active && voice.clip) {
      voice.clip.reset();
      voice.samples = nullptr;
      voice.length = 0;
      voice.group = kNoVoiceGroup;
    }
  }
}

void AudioMixer::SetSourceEnabled(VoiceGroupId id, bool enabled) {
  auto it = m_sources.find(id);
  if (it == m_sources.end()) return;
  it->second.enabled = enabled;
  // Stop() takes the mutex itself, so it must not be held here.
  if (!enabled) Stop(id);
}

bool AudioMixer::IsSourceEnabled(VoiceGroupId id) const {
  const Source* source = FindSource(id);
  return source != nullptr && source->enabled;
}

void AudioMixer::SetSourceVolume(VoiceGroupId id, float volume) {
  auto it = m_sources.find(id);
  if (it == m_sources.end()) return;
  // The map keeps the volume for later plays; the loop copies it to sounding voices, whose gain
  // Mix() then glides.
  it->second.volume = ClampVolume(volume);
  std::lock_guard lock(m_mutex);
  for (Voice& voice : m_voices) {
    if (voice.active && voice.group == id) voice.sourceVolume = it->second.volume;
  }
}

float AudioMixer::SourceVolume(VoiceGroupId id) const {
  const Source* source = FindSource(id);
  return source != nullptr ? source->volume : 0.0f;
}

void AudioMixer::SetListenerVolume(float volume) {
  std::lock_guard lock(m_mutex);
  m_listenerVolume = ClampVolume(volume);
}

float AudioMixer::ListenerVolume() const {
  std::lock_guard lock(m_mutex);
  return m_listenerVolume;
}

bool AudioMixer::IsPlaying(VoiceGroupId id) const { return ActiveVoices(id) > 0; }

std::size_t AudioMixer::ActiveVoices(VoiceGroupId id) const {
  if (id == kNoVoiceGroup) return 0;
  std::lock_guard lock(m_mutex);
  return static_cast<std::size_t>(std::count_if(m_voices.begin(), m_voices.end(), [id](const Voice& v) {
    return v.active && v.group == id;
  }));
}

std::size_t AudioMixer::ActiveVoices() const {
  std::lock_guard lock(m_mutex);
  return static_cast<std::size_t>(
      std::count_if(m_voices.begin(), m_voices.end(), [](const Voice& v) { return v.active; }));
}

void AudioMixer::SetOutputRate(int rate) {
  if (rate <= 0) return;
  std::lock_guard lock(m_mutex);
  m_outputRate = rate;
  for (Voice& voice : m_voices) {
    // Positions count clip samples, not output frames, so they stay valid and only the step
    // changes.
    if (voice.clipRate > 0) voice.step = static_cast<double>(voice.clipRate) / rate;
  }
}

int AudioMixer::OutputRate() const {
  std::lock_guard lock(m_mutex);
  return m_outputRate;
}

// Reads the listener volume, so the mutex must be held here too, although the name does not say
// so.
float AudioMixer::TargetGain(const Voice& voice) const {
  return voice.volume * voice.sourceVolume * m_listenerVolume;
}

void AudioMixer::Mix(float* out, std::size_t frames, int channels) {
  if (out == nullptr || frames == 0 || channels <= 0) return;
  const auto stride = static_cast<std::size_t>(channels);
  std::fill(out, out + frames * stride, 0.0f);

  std::lock_guard lock(m_mutex);
  for (Voice& voice : m_voices) {
    if (!voice.active) continue;
    const float target = TargetGain(voice);
    const auto length = static_cast<double>(voice.length);
    for (std::size_t frame = 0; frame < frames; ++frame) {
      if (voice.gain != target) {
        float delta = target - voice.gain;
        // Landing exactly on the target ends the glide; fixed steps alone could overshoot and
        // swing around it.
        voice.gain = std::fabs(delta) <= m_rampStep ? target
                                                    : voice.gain + std::copysign(m_rampStep, delta);
      }
      // Linear interpolation between neighbours; a loop's last sample leads
      // into its first, so the seam is as smooth as the clip itself.
      auto index = static_cast<std::size_t>(voice.position);
      // At position 10.25 the samples 0.2 and 0.6 blend to 0.2 + 0.4 * 0.25 = 0.3.
      float frac = static_cast<float>(voice.position - static_cast<double>(index));
      float a = voice.samples[index];
      float b = 0.0f;
      if (index + 1 < voice.length) {
        b = voice.samples[index + 1];
      } else if (voice.loop) {
        b = voice.samples[0];
      }
      out[frame * stride] += (a + (b - a) * frac) * voice.gain;

      voice.position += voice.step;
      if (voice.position >= length) {
        if (!voice.loop) {
          voice.active = false;
          break;
        }
        // Keeps the overshoot, so 100.5 in a 100-sample loop becomes 0.5, and copes with steps
        // longer than the clip.
        voice.position = std::fmod(voice.position, length);
      }
    }
  }

  // Until here the mix sits in each frame's first channel. Clipping comes after the sum, so it
  // acts on the total and not on single voices.
  for (std::size_t frame = 0; frame < frames; ++frame) {
    float value = SoftClip(out[frame * stride], m_settings.softClipKnee);
    for (std::size_t channel = 0; channel < stride; ++channel) out[frame * stride + channel] = value;
  }
}

void AudioMixer::Advance(std::size_t frames) {
  if (frames == 0) return;
  std::lock_guard lock(m_mutex);
  for (Voice& voice : m_voices) {
    if (!voice.active) continue;
    // Nothing is heard, so the gain needs no glide.
    voice.gain = TargetGain(voice);
    const auto length = static_cast<double>(voice.length);
    voice.position += voice.step * static_cast<double>(frames);
    if (voice.position < length) continue;
    if (voice.loop) {
      // One jump may pass several loop ends, which fmod folds back together.
      voice.position = std::fmod(voice.position, length);
    } else {
      voice.active = false;
    }
  }
}

}  // namespace fs
