/*
 * Judges synthesised clips by measuring their samples instead of comparing them with stored audio.
 * Each test asks MakeClip for clips by name and checks what comes back: length, level, edges,
 * repeatability or pitch. Pitch goes through PowerAt, which measures one frequency in a time
 * window, and LoudestNote, which runs it over candidate notes and keeps the strongest. The tests
 * share no state, so they can run in any order.
 */
#include "platform/audio/clips.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "platform/audio/synth.h"

namespace fs {
namespace {

// Signal power at one frequency over a window (Goertzel).
double PowerAt(const AudioClip& clip, double hz, double fromSeconds, double toSeconds) {
  const auto first = static_cast<std::size_t>(fromSeconds * clip.sampleRate);
  // A window that runs past the clip's end is cut short here; one that starts past it is empty and
  // measures zero power.
  const auto last = std::min(clip.samples.size(), static_cast<std::size_t>(toSeconds * clip.sampleRate));
  const double coefficient = 2.0 * std::cos(2.0 * 3.14159265358979 * hz / clip.sampleRate);
  double s1 = 0.0;
  double s2 = 0.0;
  for (std::size_t i = first; i < last; ++i) {
    double s0 = clip.samples[i] + coefficient * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  // The sum is not divided by the window's length, so a power means something only beside another
  // from the same clip and window.
  return s1 * s1 + s2 * s2 - coefficient * s1 * s2;
}

// Which of the candidate notes sounds strongest in the window.
int LoudestNote(const AudioClip& clip, std::initializer_list<int> notes, double from, double to) {
  int best = -1;
  // Starts below any real power, so the first note takes the lead even in silence; a tie keeps the
  // earlier note.
  double bestPower = -1.0;
  for (int note : notes) {
    double power = PowerAt(clip, synth::NoteHz(note), from, to);
    if (power > bestPower) {
      bestPower = power;
      best = note;
    }
  }
  return best;
}

TEST(Clips, EveryNamedClipIsAudibleInRangeAndStartsQuietly) {
  struct Expect {
    double minSeconds;
    double maxSeconds;
  };
  const std::map<std::string, Expect> expected = {
      {"click", {0.01, 0.1}},   {"horn", {0.5, 0.8}},        {"success", {0.5, 1.5}},
      {"failure", {0.8, 2.0}},  {"checkpoint", {0.3, 1.0}},  {"sensor", {0.03, 0.1}},  {"music_menu", {3.0, 12.0}},
      {"music_level", {3.0, 12.0}}, {"animal_bear", {0.5, 2.0}}, {"animal_deer", {0.5, 2.0}},
      {"animal_elephant", {0.5, 2.0}}, {"animal_giraffe", {0.5, 2.0}},
  };
  // Equal counts, together with the at() below throwing for a name without a row, keep this table
  // and the clip list in step.
  ASSERT_EQ(ClipNames().size(), expected.size());
  for (std::string_view name : ClipNames()) {
    SCOPED_TRACE(std::string(name));
    SharedAudioClip clip = MakeClip(name);
    ASSERT_NE(clip, nullptr);
    const auto& range = expected.at(std::string(name));
    EXPECT_EQ(clip->name, name);
    EXPECT_EQ(clip->sampleRate, kClipSampleRate);
    EXPECT_GE(clip->DurationSeconds(), range.minSeconds);
    EXPECT_LE(clip->DurationSeconds(), range.maxSeconds);

    double energy = 0.0;
    for (float value : clip->samples) {
      ASSERT_TRUE(std::isfinite(value));
      ASSERT_LE(std::fabs(value), 1.0f);
      energy += static_cast<double>(value) * value;
    }
    // A steady sine of amplitude 0.03 has an RMS of about 0.021 and would just pass.
    const double rms = std::sqrt(energy / static_cast<double>(clip->samples.size()));
    EXPECT_GT(rms, 0.02);
    // Starting at rest means no pop when a sound begins.
    EXPECT_LT(std::fabs(clip->samples.front()), 0.01f);
  }
}

TEST(Clips, MusicLoopsJoinWithoutAClick) {
  for (std::string_view name : {"music_menu", "music_level"}) {
    SCOPED_TRACE(std::string(name));
    SharedAudioClip clip = MakeClip(name);
    ASSERT_NE(clip, nullptr);
    const auto& s = clip->samples;
    float largestStep = 0.0f;
    for (std::size_t i = 1; i < s.size(); ++i) largestStep = std::max(largestStep, std::fabs(s[i] - s[i - 1]));
    // Two ends within 0.01 of zero can still lie almost 0.02 apart, hence the separate check of
    // the seam.
    EXPECT_LT(std::fabs(s.front()), 0.01f);
    EXPECT_LT(std::fabs(s.back()), 0.01f);
    // The jump from the last sample back to the first is no worse than the
    // music's own steps.
    EXPECT_LE(std::fabs(s.front() - s.back()), largestStep);
  }
}

TEST(Clips, UnknownNamesGiveNothing) {
  for (std::string_view name : {"", "Click", "horn ", "music", "applause"}) {
    EXPECT_EQ(MakeClip(name), nullptr) << "'" << name << "'";
  }
}

TEST(Clips, SameNameSameSamples) {
  for (std::string_view name : ClipNames()) {
    EXPECT_EQ(MakeClip(name)->samples, MakeClip(name)->samples) << name;
  }
}

TEST(Clips, JinglesMoveTheRightWay) {
  SharedAudioClip success = MakeClip("success");
  // C5 E5 G5 C6, 0.11 s apart.
  EXPECT_EQ(LoudestNote(*success, {72, 76, 79, 84}, 0.01, 0.10), 72);
  // The fourth note starts at 3 x 0.11 = 0.33 s, so this window opens after its onset.
  EXPECT_EQ(LoudestNote(*success, {72, 76, 79, 84}, 0.45, 0.80), 84);

  SharedAudioClip failure = MakeClip("failure");
  EXPECT_EQ(LoudestNote(*failure, {67, 66, 65, 64}, 0.02, 0.25), 67);
  EXPECT_EQ(LoudestNote(*failure, {67, 66, 65, 64}, 0.92, 1.10), 64);

  // The horn's two tones sit in the 300-400 Hz band, not an octave off.
  SharedAudioClip horn = MakeClip("horn");
  const double inBand = PowerAt(*horn, 321.5, 0.1, 0.5);
  // Ten times the power is about 3.2 times the amplitude; 160 Hz is roughly half of 321.5, the
  // octave below.
  EXPECT_GT(inBand, 10.0 * PowerAt(*horn, 160.0, 0.1, 0.5));
  EXPECT_GT(inBand, 10.0 * PowerAt(*horn, 250.0, 0.1, 0.5));
}

}  // namespace
}  // namespace fs
