/*
 * Synthesises the game's sound effects, music loops and animal calls from code instead of loading
 * recordings. Each builder makes a silent mono buffer of fixed length, layers tones and noise
 * bursts into it at chosen start times, and ends with a Normalize call whose level differs between
 * clips. MakeClip() picks the builder by name and wraps the samples in a shared, read-only clip.
 * Nothing is cached here, so each call renders the sound again and a caller that plays it often
 * should keep the pointer.
 */
#include "platform/audio/clips.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/audio/synth.h"

namespace fs {

namespace {

using synth::Envelope;
using synth::NoiseBurst;
using synth::NoteHz;
using synth::Tone;
using synth::Wave;

// These are the names MakeClip() tests for, so a clip added here needs a branch there and the
// other way round. The size is written out: a thirteenth name without a new size does not compile,
// while a size too large leaves empty names at the end.
constexpr std::array<std::string_view, 12> kNames = {
    "click",       "horn",        "success",     "failure",         "checkpoint",     "sensor",
    "music_menu",  "music_level", "animal_bear", "animal_deer",     "animal_elephant", "animal_giraffe"};

std::vector<float> Silence(double seconds) {
  // Rounds to the nearest sample instead of truncating, since a product such as seconds times rate
  // can land just below the whole number and lose one sample. At 48000 Hz, 0.035 s would be 1680
  // samples.
  return std::vector<float>(static_cast<std::size_t>(std::lround(seconds * kClipSampleRate)), 0.0f);
}

std::vector<float> Click() {
  auto buffer = Silence(0.035);
  // The tone ends at 0.03 s, inside the 0.035 s buffer, so a little silence follows it.
  synth::AddTone(buffer, kClipSampleRate,
                 {.durationSeconds = 0.03f, .hz = 1800.0f, .amplitude = 0.6f,
                  .envelope = {.attackSeconds = 0.0008f, .releaseSeconds = 0.008f},
                  .decayPerSecond = 160.0f});
  // The noise lasts only the first 0.01 s, a third of the tone, so it colours the attack and
  // leaves the rest to the pitch.
  synth::AddNoise(buffer, kClipSampleRate,
                  {.durationSeconds = 0.01f, .amplitude = 0.35f, .decayPerSecond = 400.0f,
                   .brightness = 0.85f, .seed = 7});
  synth::Normalize(buffer, 0.7f);
  return buffer;
}

std::vector<float> Horn() {
  // Two reeds about a minor third apart, each slightly detuned against a
  // twin, is what makes a bus horn sound like a bus horn and not a beep.
  auto buffer = Silence(0.6);
  // All four reeds share this envelope, so they swell and stop as one horn.
  const Envelope envelope{.attackSeconds = 0.025f, .decaySeconds = 0.12f, .sustainLevel = 0.8f,
                          .releaseSeconds = 0.09f};
  // Two tones 3 Hz apart beat about three times a second.
  for (float hz : {320.0f, 323.0f}) {
    synth::AddTone(buffer, kClipSampleRate,
                   {.durationSeconds = 0.6f, .hz = hz, .amplitude = 0.3f, .wave = Wave::Saw,
                    .envelope = envelope, .vibratoHz = 5.5f, .vibratoDepth = 0.003f,
                    .lowPassHarmonic = 9.0f});
  }
  // 384 / 320 is 1.2, the minor third. This pair beats at about 3.5 Hz, not 3, so the two pairs do
  // not pulse in step.
  for (float hz : {384.0f, 387.5f}) {
    synth::AddTone(buffer, kClipSampleRate,
                   {.durationSeconds = 0.6f, .hz = hz, .amplitude = 0.22f, .wave = Wave::Square,
                    .envelope = envelope, .vibratoHz = 6.0f, .vibratoDepth = 0.003f,
                    .lowPassHarmonic = 7.0f});
  }
  synth::Normalize(buffer, 0.8f);
  return buffer;
}

// Adds one struck note made of three partials. The higher ones are weaker and get a larger decay,
// so the note starts bright and mellows. With amplitude 0.5 and decay 4, the partials get 0.5,
// 0.15 and 0.06, with decays 4, 6.4 and 10. The caller must size the buffer to hold start plus
// duration.
void AddBell(std::vector<float>& buffer, float start, float duration, int note, float amplitude,
             float decay) {
  const Envelope envelope{.attackSeconds = 0.003f, .releaseSeconds = 0.06f};
  const float hz = NoteHz(note);
  synth::AddTone(buffer, kClipSampleRate,
                 {.startSeconds = start, .durationSeconds = duration, .hz = hz, .amplitude = amplitude,
                  .envelope = envelope, .decayPerSecond = decay});
  synth::AddTone(buffer, kClipSampleRate,
                 {.startSeconds = start, .durationSeconds = duration, .hz = hz * 2.0f,
                  .amplitude = amplitude * 0.3f, .envelope = envelope, .decayPerSecond = decay * 1.6f});
  // A slightly sharp third partial gives the metallic shimmer of a bell.
  synth::AddTone(buffer, kClipSampleRate,
                 {.startSeconds = start, .durationSeconds = duration, .hz = hz * 3.01f,
                  .amplitude = amplitude * 0.12f, .envelope = envelope, .decayPerSecond = decay * 2.5f});
}

std::vector<float> Success() {
  // The last note starts at 3 * 0.11 = 0.33 s and lasts 0.6 s, so it ends at 0.93 s. A longer or
  // later note needs a longer buffer.
  auto buffer = Silence(0.95);
  const std::array<int, 4> notes = {72, 76, 79, 84};  // C5 E5 G5 C6
  for (std::size_t i = 0; i < notes.size(); ++i) {
    const bool last = i + 1 == notes.size();
    // Notes start 0.11 s apart but last 0.2 s, so each rings 0.09 s into the next.
    const float start = 0.11f * static_cast<float>(i);
    AddBell(buffer, start, last ? 0.6f : 0.2f, notes[i], 0.5f, last ? 4.0f : 9.0f);
    // A quiet triangle tone on the same pitch, with a smaller decay than the bell, gives the note
    // body once the bell has faded.
    synth::AddTone(buffer, kClipSampleRate,
                   {.startSeconds = start, .durationSeconds = last ? 0.6f : 0.2f,
                    .hz = NoteHz(notes[i]), .amplitude = 0.15f, .wave = Wave::Triangle,
                    .envelope = {.attackSeconds = 0.01f, .releaseSeconds = 0.08f},
                    .decayPerSecond = 3.0f});
  }
  synth::Normalize(buffer, 0.8f);
  return buffer;
}

std::vector<float> Failure() {
  // The "wah wah wah waaah" of a let-down: four falling brassy notes, the last
  // one held, sagging and wobbling.
  auto buffer = Silence(1.45);
  const std::array<int, 4> notes = {67, 66, 65, 64};  // G4 F#4 F4 E4
  // Notes start every 0.3 s and the first three last 0.26 s, which leaves a 0.04 s gap between
  // them. The fourth runs from 0.9 s to 1.45 s, the exact end of the buffer.
  for (std::size_t i = 0; i < notes.size(); ++i) {
    const bool last = i + 1 == notes.size();
    const float hz = NoteHz(notes[i]);
    // Every note sags while it sounds: the last to 0.94 of its pitch, about a semitone, the others
    // to 0.985, about a quarter of that. Only the last has vibrato.
    synth::AddTone(buffer, kClipSampleRate,
                   {.startSeconds = 0.3f * static_cast<float>(i), .durationSeconds = last ? 0.55f : 0.26f,
                    .hz = hz, .endHz = last ? hz * 0.94f : hz * 0.985f, .amplitude = 0.5f,
                    .wave = Wave::Saw,
                    .envelope = {.attackSeconds = 0.03f, .decaySeconds = 0.08f, .sustainLevel = 0.7f,
                                 .releaseSeconds = last ? 0.2f : 0.06f},
                    .vibratoHz = last ? 6.0f : 0.0f, .vibratoDepth = last ? 0.012f : 0.0f,
                    .lowPassHarmonic = 4.0f});
  }
  synth::Normalize(buffer, 0.75f);
  return buffer;
}

// The parking sensor's pip: short, high and plain, so that quick repeats
// stay apart.
std::vector<float> Sensor() {
  // The tone lasts 0.05 s, so each pip carries 0.01 s of silence at its end.
  auto buffer = Silence(0.06);
  synth::AddTone(buffer, kClipSampleRate,
                 {.startSeconds = 0.0f, .durationSeconds = 0.05f, .hz = 2350.0f, .amplitude = 0.5f,
                  .envelope = {.attackSeconds = 0.003f, .releaseSeconds = 0.01f}});
  synth::Normalize(buffer, 0.6f);
  return buffer;
}

std::vector<float> Checkpoint() {
  auto buffer = Silence(0.65);
  AddBell(buffer, 0.0f, 0.3f, 83, 0.45f, 9.0f);   // B5
  // Enters five semitones higher while the first bell still rings, and ends at 0.07 + 0.58 = 0.65
  // s, the length of the buffer.
  AddBell(buffer, 0.07f, 0.58f, 88, 0.55f, 5.0f);  // E6
  synth::Normalize(buffer, 0.75f);
  return buffer;
}

// One step of a music loop. Values are note numbers for NoteHz(), where adding 12 goes up an
// octave. The three notes are the held chord and root feeds the bass line. The triads are voiced
// close together, so from Am {57, 60, 64} to F {57, 60, 65} only the top note moves.
struct Chord {
  int root;
  std::array<int, 3> notes;
};

// Every note ends inside the loop, and nothing sounds at its very start, so
// the loop's last sample leads into its first without a click.
std::vector<float> MusicMenu() {
  // At 96 beats a minute a beat is 0.625 s, so a two-beat chord lasts 1.25 s and the four chords
  // make a 5 s loop.
  constexpr float kBeat = 60.0f / 96.0f;
  constexpr int kBeatsPerChord = 2;
  const std::array<Chord, 4> chords = {{
      {48, {60, 64, 67}},  // C
      {45, {57, 60, 64}},  // Am
      {41, {57, 60, 65}},  // F
      {43, {55, 59, 62}},  // G
  }};
  const float chordSeconds = kBeat * kBeatsPerChord;
  // The buffer is exactly the length of the chords. Extra silence at the end would make the beat
  // stumble each time the loop repeats.
  auto buffer = Silence(chordSeconds * chords.size());
  for (std::size_t c = 0; c < chords.size(); ++c) {
    const float chordStart = chordSeconds * static_cast<float>(c);
    for (int note : chords[c].notes) {
      synth::AddTone(buffer, kClipSampleRate,
                     {.startSeconds = chordStart, .durationSeconds = chordSeconds, .hz = NoteHz(note),
                      .amplitude = 0.1f, .wave = Wave::Triangle,
                      .envelope = {.attackSeconds = 0.08f, .decaySeconds = 0.3f, .sustainLevel = 0.7f,
                                   .releaseSeconds = 0.12f}});
    }
    for (int beat = 0; beat < kBeatsPerChord; ++beat) {
      // The bass plays the root an octave down, then the root itself: for C, note 36 and then 48.
      // At 0.95 of a beat, each note stops just before the next.
      synth::AddTone(buffer, kClipSampleRate,
                     {.startSeconds = chordStart + kBeat * static_cast<float>(beat),
                      .durationSeconds = kBeat * 0.95f, .hz = NoteHz(chords[c].root - 12 + (beat == 1 ? 12 : 0)),
                      .amplitude = 0.3f, .wave = Wave::Saw,
                      .envelope = {.attackSeconds = 0.01f, .decaySeconds = 0.2f, .sustainLevel = 0.6f,
                                   .releaseSeconds = 0.06f},
                      .lowPassHarmonic = 3.0f});
    }
    // A gentle arpeggio in eighths over the chord, an octave up.
    const std::array<int, 4> pattern = {0, 1, 2, 1};
    for (int step = 0; step < kBeatsPerChord * 2; ++step) {
      // Walks up the chord and back to its middle note, so C gives 72, 76, 79, 76. The modulo
      // keeps the index inside the pattern if a chord is given more beats.
      const int note = chords[c].notes[static_cast<std::size_t>(pattern[static_cast<std::size_t>(step) % 4])] + 12;
      synth::AddTone(buffer, kClipSampleRate,
                     {.startSeconds = chordStart + kBeat * 0.5f * static_cast<float>(step),
                      .durationSeconds = kBeat * 0.45f, .hz = NoteHz(note), .amplitude = 0.12f,
                      .envelope = {.attackSeconds = 0.005f, .releaseSeconds = 0.05f},
                      .decayPerSecond = 5.0f});
    }
  }
  synth::Normalize(buffer, 0.5f);
  return buffer;
}

std::vector<float> MusicLevel() {
  // At 128 beats a minute a beat is 0.46875 s, so a four-beat chord lasts 1.875 s and the loop 7.5
  // s.
  constexpr float kBeat = 60.0f / 128.0f;
  constexpr int kBeatsPerChord = 4;
  const std::array<Chord, 4> chords = {{
      {45, {57, 60, 64}},  // Am
      {41, {57, 60, 65}},  // F
      {48, {55, 60, 64}},  // C
      {43, {55, 59, 62}},  // G
  }};
  const float chordSeconds = kBeat * kBeatsPerChord;
  auto buffer = Silence(chordSeconds * chords.size());
  // Each hi-hat takes the next seed, 11 to 26 over the sixteen beats, so their noise differs while
  // every render asks for the same sequence.
  std::uint32_t seed = 11;
  for (std::size_t c = 0; c < chords.size(); ++c) {
    const float chordStart = chordSeconds * static_cast<float>(c);
    for (int note : chords[c].notes) {
      synth::AddTone(buffer, kClipSampleRate,
                     {.startSeconds = chordStart, .durationSeconds = chordSeconds, .hz = NoteHz(note),
                      .amplitude = 0.06f, .wave = Wave::Square,
                      .envelope = {.attackSeconds = 0.02f, .decaySeconds = 0.25f, .sustainLevel = 0.5f,
                                   .releaseSeconds = 0.1f},
                      .lowPassHarmonic = 2.0f});
    }
    // Driving eighth-note bass, root and octave.
    for (int step = 0; step < kBeatsPerChord * 2; ++step) {
      // Even steps play the root an octave down and odd steps the root, so Am alternates 33 and
      // 45. Sounding for 0.85 of each eighth keeps the notes apart.
      synth::AddTone(buffer, kClipSampleRate,
                     {.startSeconds = chordStart + kBeat * 0.5f * static_cast<float>(step),
                      .durationSeconds = kBeat * 0.5f * 0.85f,
                      .hz = NoteHz(chords[c].root - 12 + (step % 2 == 1 ? 12 : 0)), .amplitude = 0.25f,
                      .wave = Wave::Saw,
                      .envelope = {.attackSeconds = 0.005f, .decaySeconds = 0.1f, .sustainLevel = 0.4f,
                                   .releaseSeconds = 0.03f},
                      .lowPassHarmonic = 4.0f});
    }
    for (int beat = 0; beat < kBeatsPerChord; ++beat) {
      // The kick falls on the beat and the hi-hat half a beat later. The loop's last hat starts at
      // about 7.27 s and lasts 0.04 s, so it too ends before the seam.
      const float beatStart = chordStart + kBeat * static_cast<float>(beat);
      // Kick: a sine falling fast in pitch.
      synth::AddTone(buffer, kClipSampleRate,
                     {.startSeconds = beatStart, .durationSeconds = 0.18f, .hz = 110.0f, .endHz = 40.0f,
                      .amplitude = 0.55f,
                      .envelope = {.attackSeconds = 0.002f, .releaseSeconds = 0.04f},
                      .decayPerSecond = 14.0f});
      // Hi-hat on the off-beat.
      synth::AddNoise(buffer, kClipSampleRate,
                      {.startSeconds = beatStart + kBeat * 0.5f, .durationSeconds = 0.04f, .amplitude = 0.18f,
                       .decayPerSecond = 90.0f, .brightness = 0.9f, .seed = seed++});
    }
  }
  // Both music loops use 0.5, the lowest level among these clips, which leaves headroom when the
  // mixer adds effects on top.
  synth::Normalize(buffer, 0.5f);
  return buffer;
}

// The roadside animals' calls. A bear growls: a low, rough saw with a slow
// wobble under a breath of noise.
std::vector<float> Bear() {
  auto buffer = Silence(1.1);
  // The vibrato is the deepest and fastest here, 6 percent at 11 Hz, and makes the falling tone
  // sound rough instead of sung.
  synth::AddTone(buffer, kClipSampleRate,
                 {.durationSeconds = 1.05f, .hz = 92.0f, .endHz = 70.0f, .amplitude = 0.5f, .wave = Wave::Saw,
                  .envelope = {.attackSeconds = 0.12f, .decaySeconds = 0.3f, .sustainLevel = 0.7f,
                               .releaseSeconds = 0.25f},
                  .vibratoHz = 11.0f, .vibratoDepth = 0.06f, .lowPassHarmonic = 6.0f});
  // Brightness is 0.2, against 0.85 and 0.9 for the click and the hi-hat, so this reads as breath
  // and not as a hiss.
  synth::AddNoise(buffer, kClipSampleRate,
                  {.durationSeconds = 1.0f, .amplitude = 0.12f, .decayPerSecond = 2.0f, .brightness = 0.2f, .seed = 31});
  synth::Normalize(buffer, 0.7f);
  return buffer;
}

// A deer barks twice: short, high, falling calls.
std::vector<float> Deer() {
  auto buffer = Silence(0.75);
  // The first call ends at 0.22 s and the second starts at 0.38 s, a gap of 0.16 s. Each falls
  // from 820 to 520 Hz, about eight semitones.
  for (float start : {0.0f, 0.38f})
    synth::AddTone(buffer, kClipSampleRate,
                   {.startSeconds = start, .durationSeconds = 0.22f, .hz = 820.0f, .endHz = 520.0f,
                    .amplitude = 0.5f, .wave = Wave::Triangle,
                    .envelope = {.attackSeconds = 0.01f, .releaseSeconds = 0.08f}, .decayPerSecond = 4.0f});
  synth::Normalize(buffer, 0.65f);
  return buffer;
}

// An elephant trumpets: a bright brassy call that climbs and breaks.
std::vector<float> Elephant() {
  auto buffer = Silence(1.3);
  // Both ends of the glide are scaled by the same factor, so the copies stay 1.2 percent apart all
  // the way up. Their beating quickens from about 4 Hz to over 7 Hz as the pitch climbs.
  for (float detune : {1.0f, 1.012f})
    synth::AddTone(buffer, kClipSampleRate,
                   {.durationSeconds = 1.25f, .hz = 330.0f * detune, .endHz = 620.0f * detune, .amplitude = 0.3f,
                    .wave = Wave::Square,
                    .envelope = {.attackSeconds = 0.05f, .decaySeconds = 0.4f, .sustainLevel = 0.8f,
                                 .releaseSeconds = 0.3f},
                    .vibratoHz = 7.0f, .vibratoDepth = 0.02f, .lowPassHarmonic = 10.0f});
  synth::Normalize(buffer, 0.75f);
  return buffer;
}

// A giraffe hums low and soft, near the edge of hearing.
std::vector<float> Giraffe() {
  auto buffer = Silence(1.4);
  synth::AddTone(buffer, kClipSampleRate,
                 {.durationSeconds = 1.35f, .hz = 110.0f, .amplitude = 0.5f, .wave = Wave::Triangle,
                  .envelope = {.attackSeconds = 0.3f, .decaySeconds = 0.2f, .sustainLevel = 0.8f,
                               .releaseSeconds = 0.4f},
                  .vibratoHz = 3.0f, .vibratoDepth = 0.01f});
  // A weaker tone an octave up helps the hum carry on small speakers. It has the same attack and
  // release times, so the two swell and fade together.
  synth::AddTone(buffer, kClipSampleRate,
                 {.durationSeconds = 1.35f, .hz = 220.0f, .amplitude = 0.15f,
                  .envelope = {.attackSeconds = 0.3f, .releaseSeconds = 0.4f}});
  synth::Normalize(buffer, 0.6f);
  return buffer;
}

}  // namespace

// The span points at a constant with static storage, so it stays valid for the whole run.
std::span<const std::string_view> ClipNames() { return kNames; }

// Names must match exactly, including case.
SharedAudioClip MakeClip(std::string_view name) {
  std::vector<float> samples;
  if (name == "click") {
    samples = Click();
  } else if (name == "horn") {
    samples = Horn();
  } else if (name == "success") {
    samples = Success();
  } else if (name == "failure") {
    samples = Failure();
  } else if (name == "sensor") {
    samples = Sensor();
  } else if (name == "checkpoint") {
    samples = Checkpoint();
  } else if (name == "music_menu") {
    samples = MusicMenu();
  } else if (name == "music_level") {
    samples = MusicLevel();
  } else if (name == "animal_bear") {
    samples = Bear();
  } else if (name == "animal_deer") {
    samples = Deer();
  } else if (name == "animal_elephant") {
    samples = Elephant();
  } else if (name == "animal_giraffe") {
    samples = Giraffe();
  } else {
    // The mixer ignores a null clip, so an unknown name handed straight to Play() is silent, not
    // an error.
    return nullptr;
  }
  auto clip = std::make_shared<AudioClip>();
  // Copied into the clip, because the caller's view may not outlive this call.
  clip->name = std::string(name);
  // This must be the rate the builders rendered at: the mixer derives its playback step from it,
  // so another value would shift pitch and length.
  clip->sampleRate = kClipSampleRate;
  clip->samples = std::move(samples);
  // The clip is filled while still writable; the conversion to a pointer to const here is what
  // makes it read-only for everyone sharing it.
  return clip;
}

}  // namespace fs
