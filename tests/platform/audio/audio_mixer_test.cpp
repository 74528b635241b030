/*
 * Checks the software mixer sample by sample. A source groups voices: one replaceable main sound
 * from Play or PlayLooping, plus overlapping one-shots within the mixer's voice limit; stopping,
 * volume and enabling act on the whole group. The tests feed clips of known values, pull frames
 * through Mix, and compare sums, which pass unchanged up to 0.75 and are bent below full scale
 * when louder. Weak pointers watch who still owns a clip, since the mixing side leaves the release
 * of finished clips to later control calls. The last test mixes and controls on two threads at
 * once.
 */
#include "platform/audio/audio_mixer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

namespace fs {
namespace {

// A clip holding one level throughout, so a mix reads back as plain sums.
SharedAudioClip Constant(float level, std::size_t length, int rate = 48000) {
  auto clip = std::make_shared<AudioClip>();
  clip->name = "constant";
  clip->sampleRate = rate;
  clip->samples.assign(length, level);
  return clip;
}

// Distinct values, so any skipped, repeated or misplaced sample shows.
SharedAudioClip Ramp(std::size_t length, float top = 0.5f, int rate = 48000) {
  auto clip = std::make_shared<AudioClip>();
  clip->name = "ramp";
  clip->sampleRate = rate;
  // Values run from 0 to just under top, which itself is not reached.
  for (std::size_t i = 0; i < length; ++i) clip->samples.push_back(top * static_cast<float>(i) / length);
  return clip;
}

class MixerTest : public ::testing::Test {
 protected:
  // No volume glide unless a test asks for one, so levels are exact.
  static AudioMixerSettings Instant(std::size_t maxVoices = 32) {
    AudioMixerSettings settings;
    settings.rampFrames = 0;
    settings.maxVoices = maxVoices;
    return settings;
  }

  // Renders mono and returns the samples.
  static std::vector<float> Render(AudioMixer& mixer, std::size_t frames) {
    // Filled with a level no test expects, so a frame that Mix leaves unwritten stands out instead
    // of passing for silence.
    std::vector<float> out(frames, -7.0f);
    mixer.Mix(out.data(), frames, 1);
    return out;
  }
  // Reading moves the mixer on by one frame, so repeated calls use up the clips.
  static float First(AudioMixer& mixer) { return Render(mixer, 1)[0]; }
};

TEST_F(MixerTest, OneShotsOnOneSourceOverlapAndSum) {
  AudioMixer mixer(Instant());
  VoiceGroupId source = mixer.CreateSource();
  auto clip = Constant(0.2f, 1000);

  mixer.PlayOneShot(source, clip);
  EXPECT_FLOAT_EQ(First(mixer), 0.2f);
  mixer.PlayOneShot(source, clip);
  EXPECT_EQ(mixer.ActiveVoices(source), 2u);
  EXPECT_TRUE(mixer.IsPlaying(source));
  EXPECT_FLOAT_EQ(First(mixer), 0.4f);

  // A main sound overlaps the one-shots too, at its own volume.
  mixer.Play(source, Constant(0.3f, 1000), 0.5f);
  EXPECT_EQ(mixer.ActiveVoices(source), 3u);
  // Two one-shots at 0.2 and the main sound at 0.3 * 0.5 give 0.55.
  EXPECT_FLOAT_EQ(First(mixer), 0.55f);
}

TEST_F(MixerTest, StopEndsEverySoundOfThatSourceAndNoOther) {
  AudioMixer mixer(Instant());
  VoiceGroupId manager = mixer.CreateSource();
  VoiceGroupId music = mixer.CreateSource();
  mixer.PlayLooping(manager, Constant(0.1f, 500));
  mixer.PlayOneShot(manager, Constant(0.1f, 500));
  mixer.PlayOneShot(manager, Constant(0.1f, 500));
  mixer.PlayLooping(music, Constant(0.25f, 500));

  mixer.Stop(manager);

  // The stop counts at once, with no Mix call in between.
  EXPECT_EQ(mixer.ActiveVoices(manager), 0u);
  EXPECT_FALSE(mixer.IsPlaying(manager));
  EXPECT_EQ(mixer.ActiveVoices(music), 1u);
  for (float value : Render(mixer, 64)) ASSERT_FLOAT_EQ(value, 0.25f);

  // The source is still usable after a stop.
  mixer.PlayOneShot(manager, Constant(0.1f, 500));
  EXPECT_FLOAT_EQ(First(mixer), 0.35f);
}

TEST_F(MixerTest, OneShotEndsOnItsLastSampleAndReleasesItsClip) {
  AudioMixer mixer(Instant());
  VoiceGroupId source = mixer.CreateSource();
  auto clip = Constant(0.3f, 100);
  std::weak_ptr<const AudioClip> watch = clip;
  // Moving the clip in leaves the mixer as its sole owner, so watch expires exactly when the mixer
  // lets go.
  mixer.PlayOneShot(source, std::move(clip));

  Render(mixer, 60);
  EXPECT_TRUE(mixer.IsPlaying(source));
  std::vector<float> tail = Render(mixer, 60);
  EXPECT_FALSE(mixer.IsPlaying(source));
  EXPECT_EQ(mixer.ActiveVoices(), 0u);
  // The first render used 60 of the 100 samples, so 40 remain here and the rest of the buffer must
  // be silence.
  for (std::size_t i = 0; i < tail.size(); ++i) {
    ASSERT_FLOAT_EQ(tail[i], i < 40 ? 0.3f : 0.0f) << "frame " << i;
  }

  // The audio thread never frees a clip; the next main-thread call does.
  mixer.Stop(source);
  EXPECT_TRUE(watch.expired());
}

TEST_F(MixerTest, LoopRepeatsSampleExactAcrossUnevenBuffers) {
  AudioMixer mixer(Instant());
  VoiceGroupId source = mixer.CreateSource();
  auto clip = Ramp(100);
  mixer.PlayLooping(source, clip);

  std::vector<float> rendered;
  for (int call = 0; call < 30; ++call) {
    // Buffers of 37 frames do not divide the loop of 100, so the wrap falls inside a buffer and at
    // shifting places: the first comes 26 frames into the third buffer.
    std::vector<float> chunk = Render(mixer, 37);
    rendered.insert(rendered.end(), chunk.begin(), chunk.end());
  }
  ASSERT_EQ(rendered.size(), 1110u);
  for (std::size_t i = 0; i < rendered.size(); ++i) {
    ASSERT_FLOAT_EQ(rendered[i], clip->samples[i % 100]) << "frame " << i;
  }
  EXPECT_TRUE(mixer.IsPlaying(source));
}

TEST_F(MixerTest, NewMainSoundReplacesTheOldOneButNotOneShots) {
  AudioMixer mixer(Instant());
  VoiceGroupId source = mixer.CreateSource();
  auto first = Constant(0.1f, 1000);
  std::weak_ptr<const AudioClip> watchFirst = first;
  mixer.PlayLooping(source, std::move(first));
  mixer.PlayOneShot(source, Constant(0.05f, 1000));
  mixer.PlayLooping(source, Constant(0.2f, 1000));

  EXPECT_EQ(mixer.ActiveVoices(source), 2u);
  // The replaced clip is freed by the control call itself, before any mixing.
  EXPECT_TRUE(watchFirst.expired());
  EXPECT_FLOAT_EQ(First(mixer), 0.25f);
}

TEST_F(MixerTest, ListenerVolumeScalesSilencesAndRestores) {
  AudioMixer mixer(Instant());
  VoiceGroupId a = mixer.CreateSource();
  VoiceGroupId b = mixer.CreateSource();
  mixer.PlayLooping(a, Constant(0.2f, 500));
  mixer.PlayOneShot(b, Constant(0.4f, 5000), 0.5f);

  struct Case {
    float set;
    float stored;
    float heard;
  };
  // At full volume the two sources add up to 0.2 + 0.4 * 0.5 = 0.4. The set value is clamped to
  // 0..1, so 2.0 is stored as 1.0, and NaN is stored as 0 so that it cannot spread into the
  // samples.
  const Case cases[] = {
      {1.0f, 1.0f, 0.4f},  {0.0f, 0.0f, 0.0f},  {1.0f, 1.0f, 0.4f}, {0.5f, 0.5f, 0.2f},
      {2.0f, 1.0f, 0.4f},  {-1.0f, 0.0f, 0.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    mixer.SetListenerVolume(c.set);
    EXPECT_FLOAT_EQ(mixer.ListenerVolume(), c.stored) << "set " << c.set;
    for (float value : Render(mixer, 32)) ASSERT_FLOAT_EQ(value, c.heard) << "set " << c.set;
  }
  // Muting does not stop anything: sounds carry on, unheard.
  EXPECT_TRUE(mixer.IsPlaying(a));
  EXPECT_TRUE(mixer.IsPlaying(b));
}

TEST_F(MixerTest, VolumeChangesGlideInsteadOfStepping) {
  AudioMixerSettings settings;
  settings.rampFrames = 64;
  AudioMixer mixer(settings);
  VoiceGroupId source = mixer.CreateSource();
  mixer.PlayLooping(source, Constant(0.5f, 1000));
  EXPECT_FLOAT_EQ(First(mixer), 0.5f) << "a new sound starts at full level";

  mixer.SetListenerVolume(0.0f);
  std::vector<float> fade = Render(mixer, 100);
  for (std::size_t i = 1; i < fade.size(); ++i) {
    ASSERT_LE(fade[i], fade[i - 1]);
    // A full glide over 64 frames loses 0.5 / 64, about 0.0078, per frame; the small extra allows
    // for rounding.
    ASSERT_LE(fade[i - 1] - fade[i], 0.5f / 64 + 1e-6f) << "frame " << i;
  }
  // The first frame is still near the old level, and 100 frames outlast the glide, so the last one
  // is silent.
  EXPECT_GT(fade[0], 0.4f);
  EXPECT_FLOAT_EQ(fade.back(), 0.0f);
}

TEST_F(MixerTest, SourceVolumeAppliesToPlayingAndLaterSounds) {
  AudioMixer mixer(Instant());
  VoiceGroupId source = mixer.CreateSource();
  VoiceGroupId other = mixer.CreateSource();
  mixer.PlayLooping(source, Constant(0.4f, 500));
  mixer.PlayLooping(other, Constant(0.1f, 500));

  mixer.SetSourceVolume(source, 0.5f);
  EXPECT_FLOAT_EQ(mixer.SourceVolume(source), 0.5f);
  // The source volume gives 0.4 * 0.5 + 0.1 = 0.3. The later one-shot adds 0.4 * 0.5 * 0.5 = 0.1,
  // since source and shot volumes multiply.
  EXPECT_FLOAT_EQ(First(mixer), 0.3f);
  mixer.PlayOneShot(source, Constant(0.4f, 500), 0.5f);
  EXPECT_FLOAT_EQ(First(mixer), 0.4f);
}

TEST_F(MixerTest, DisabledSourceStopsAndStaysSilentUntilEnabled) {
  AudioMixer mixer(Instant());
  VoiceGroupId source = mixer.CreateSource();
  mixer.PlayLooping(source, Constant(0.3f, 500));
  mixer.PlayOneShot(source, Constant(0.3f, 500));

  mixer.SetSourceEnabled(source, false);
  EXPECT_FALSE(mixer.IsSourceEnabled(source));
  EXPECT_FALSE(mixer.IsPlaying(source));
  // Sounds asked for while the source is disabled are dropped, not kept for later.
  mixer.PlayOneShot(source, Constant(0.3f, 500));
  mixer.PlayLooping(source, Constant(0.3f, 500));
  EXPECT_FALSE(mixer.IsPlaying(source));
  EXPECT_FLOAT_EQ(First(mixer), 0.0f);

  mixer.SetSourceEnabled(source, true);
  EXPECT_FALSE(mixer.IsPlaying(source)) << "enabling resumes nothing";
  mixer.PlayOneShot(source, Constant(0.3f, 500));
  EXPECT_FLOAT_EQ(First(mixer), 0.3f);
}

TEST_F(MixerTest, DestroyedSourceFallsSilentAndItsIdStaysInert) {
  AudioMixer mixer(Instant());
  VoiceGroupId doomed = mixer.CreateSource();
  VoiceGroupId survivor = mixer.CreateSource();
  auto clip = Constant(0.2f, 500);
  std::weak_ptr<const AudioClip> watch = clip;
  mixer.PlayLooping(doomed, clip);
  mixer.PlayOneShot(doomed, clip);
  mixer.PlayOneShot(survivor, Constant(0.1f, 500));
  // Gives up the test's own share, so the two voices of doomed are the clip's only remaining
  // owners.
  clip.reset();
  Render(mixer, 10);

  mixer.DestroySource(doomed);
  EXPECT_TRUE(watch.expired());
  EXPECT_FLOAT_EQ(First(mixer), 0.1f);

  // Every call through the dead id is a harmless no-op.
  mixer.PlayOneShot(doomed, Constant(0.5f, 500));
  mixer.PlayLooping(doomed, Constant(0.5f, 500));
  mixer.SetSourceVolume(doomed, 0.3f);
  mixer.SetSourceEnabled(doomed, true);
  mixer.Stop(doomed);
  mixer.DestroySource(doomed);
  EXPECT_FALSE(mixer.IsPlaying(doomed));
  EXPECT_FALSE(mixer.IsSourceEnabled(doomed));
  EXPECT_FLOAT_EQ(First(mixer), 0.1f);
  EXPECT_NE(mixer.CreateSource(), doomed) << "ids are never handed out twice";
  EXPECT_FALSE(mixer.IsPlaying(kNoVoiceGroup));
}

TEST_F(MixerTest, IgnoresMissingAndEmptyClips) {
  AudioMixer mixer(Instant());
  VoiceGroupId source = mixer.CreateSource();
  auto empty = std::make_shared<AudioClip>();
  // Has samples but a rate of 0, which gives no speed to play them at.
  auto noRate = Constant(0.2f, 10, 0);
  mixer.PlayOneShot(source, nullptr);
  mixer.PlayOneShot(source, empty);
  mixer.PlayLooping(source, empty);
  mixer.PlayOneShot(source, noRate);
  EXPECT_EQ(mixer.ActiveVoices(), 0u);
}

TEST_F(MixerTest, FullMixerDropsTheOldestOneShotFirst) {
  // Four voices hold the loop and three shots. Shots 3 and 4 then push out shots 0 and 1, while
  // the loop, though older, is spared because it is a main sound.
  AudioMixer mixer(Instant(4));
  VoiceGroupId source = mixer.CreateSource();
  auto music = Constant(0.1f, 1000);
  std::vector<SharedAudioClip> shots;
  std::vector<std::weak_ptr<const AudioClip>> watch;
  mixer.PlayLooping(source, music);
  for (int i = 0; i < 5; ++i) {
    shots.push_back(Constant(0.01f, 1000));
    watch.push_back(shots.back());
    mixer.PlayOneShot(source, shots.back());
  }
  // Without this the test's own pointers would keep the clips alive and no watch could expire.
  shots.clear();

  EXPECT_EQ(mixer.ActiveVoices(source), 4u);
  EXPECT_TRUE(watch[0].expired());
  EXPECT_TRUE(watch[1].expired());
  for (std::size_t i = 2; i < watch.size(); ++i) EXPECT_FALSE(watch[i].expired()) << "shot " << i;
  // One count is the local pointer, the other the playing voice.
  EXPECT_EQ(music.use_count(), 2) << "the music loop kept its voice";
}

TEST_F(MixerTest, FullMixerOfMainSoundsGivesUpTheOldest) {
  AudioMixer mixer(Instant(2));
  VoiceGroupId a = mixer.CreateSource();
  VoiceGroupId b = mixer.CreateSource();
  VoiceGroupId c = mixer.CreateSource();
  mixer.PlayLooping(a, Constant(0.1f, 100));
  mixer.PlayLooping(b, Constant(0.1f, 100));
  // With no one-shot to give up, the third loop takes the voice of the first.
  mixer.PlayLooping(c, Constant(0.1f, 100));
  EXPECT_FALSE(mixer.IsPlaying(a));
  EXPECT_TRUE(mixer.IsPlaying(b));
  EXPECT_TRUE(mixer.IsPlaying(c));
}

TEST_F(MixerTest, LoudMixBendsBelowFullScaleAndQuietMixPassesUnchanged) {
  AudioMixer mixer(Instant());
  VoiceGroupId source = mixer.CreateSource();
  std::vector<float> levels;
  for (int voices = 1; voices <= 12; ++voices) {
    mixer.PlayOneShot(source, Constant(0.25f, 1000));
    // The sum rises from 0.25 to 3.0 over the twelve rounds. Each reading uses one frame of clips
    // 1000 long, so no voice ends on the way.
    levels.push_back(First(mixer));
  }
  EXPECT_FLOAT_EQ(levels[0], 0.25f);
  EXPECT_FLOAT_EQ(levels[2], 0.75f);
  EXPECT_GT(levels[4], levels[3]);
  EXPECT_LT(levels[4], 1.0f) << "1.25 in still has headroom out";
  // Neither bound is strict here, as at high sums the curve may flatten into equal floats.
  for (std::size_t i = 1; i < levels.size(); ++i) {
    EXPECT_GE(levels[i], levels[i - 1]);
    EXPECT_LE(levels[i], 1.0f);
  }

  struct Case {
    float in;
    float out;
  };
  for (Case c : {Case{0.5f, 0.5f}, Case{-0.75f, -0.75f}, Case{0.0f, 0.0f}}) {
    EXPECT_FLOAT_EQ(SoftClip(c.in, 0.75f), c.out);
  }
  for (float x : {0.8f, 1.0f, 3.0f, 100.0f}) {
    EXPECT_LE(SoftClip(x, 0.75f), 1.0f);
    EXPECT_GT(SoftClip(x, 0.75f), 0.75f);
    // Negative input must bend by the same amount, or a loud wave would come out lopsided.
    EXPECT_FLOAT_EQ(SoftClip(-x, 0.75f), -SoftClip(x, 0.75f));
  }
  // No step at the knee.
  EXPECT_NEAR(SoftClip(0.7501f, 0.75f), 0.7501f, 1e-5f);
}

TEST_F(MixerTest, ClipAtAnotherRateKeepsItsPitchAndLength) {
  AudioMixer mixer(Instant());
  VoiceGroupId source = mixer.CreateSource();
  auto clip = Ramp(100, 0.5f, 24000);
  mixer.PlayOneShot(source, clip);

  // With a 24 kHz clip at 48 kHz output, each frame moves half a clip sample: even frames land on
  // a sample and odd ones midway between two, where the mixer interpolates.
  std::vector<float> out = Render(mixer, 100);
  for (std::size_t i = 0; i + 1 < out.size(); i += 2) {
    ASSERT_FLOAT_EQ(out[i], clip->samples[i / 2]);
    ASSERT_NEAR(out[i + 1], (clip->samples[i / 2] + clip->samples[i / 2 + 1]) / 2, 1e-6f);
  }

  // The device reopened at 24 kHz: from here one clip sample per frame.
  mixer.SetOutputRate(24000);
  EXPECT_EQ(mixer.OutputRate(), 24000);
  out = Render(mixer, 60);
  // The 100 frames at half speed used 50 samples, and the position survives the change of rate:
  // playing goes on at sample 50 and ends after frame 49 of this buffer.
  EXPECT_FLOAT_EQ(out[0], clip->samples[50]);
  EXPECT_FLOAT_EQ(out[49], clip->samples[99]);
  EXPECT_FALSE(mixer.IsPlaying(source));
}

TEST_F(MixerTest, EveryChannelCarriesTheSameSignal) {
  AudioMixer mixer(Instant());
  VoiceGroupId source = mixer.CreateSource();
  auto clip = Ramp(64);
  mixer.PlayOneShot(source, clip);
  std::vector<float> out(64 * 6, -1.0f);
  mixer.Mix(out.data(), 64, 6);
  for (std::size_t frame = 0; frame < 64; ++frame) {
    for (std::size_t channel = 0; channel < 6; ++channel) {
      // The output is interleaved, so the six values of one frame lie side by side and the next
      // frame starts six further on.
      ASSERT_FLOAT_EQ(out[frame * 6 + channel], clip->samples[frame]);
    }
  }
}

TEST_F(MixerTest, AdvanceMovesSoundsOnWithoutRendering) {
  AudioMixer mixer(Instant());
  VoiceGroupId shot = mixer.CreateSource();
  VoiceGroupId loop = mixer.CreateSource();
  mixer.PlayOneShot(shot, Constant(0.2f, 1000));
  auto ramp = Ramp(100);
  mixer.PlayLooping(loop, ramp);

  // One frame short of the clip's end the shot still counts as playing; the next frame ends it.
  mixer.Advance(999);
  EXPECT_TRUE(mixer.IsPlaying(shot));
  mixer.Advance(1);
  EXPECT_FALSE(mixer.IsPlaying(shot));
  EXPECT_TRUE(mixer.IsPlaying(loop));
  EXPECT_FLOAT_EQ(First(mixer), ramp->samples[0]) << "1000 frames is ten whole loops";
  // The reading above left the loop at sample 1, and 1 + 1000000041 leaves 42 after whole loops of
  // 100. A jump this large also shows that the position keeps its precision.
  mixer.Advance(1'000'000'041);
  EXPECT_FLOAT_EQ(First(mixer), ramp->samples[42]);
}

// Drives the mixer from a second thread the way a device does, while the
// main thread starts, stops and destroys sources. ASan catches a clip freed
// under the renderer.
TEST_F(MixerTest, ControlWhileAnotherThreadMixes) {
  AudioMixer mixer(Instant(8));
  std::atomic<bool> done{false};
  std::thread device([&] {
    std::vector<float> out(256 * 2);
    while (!done.load()) {
      mixer.Mix(out.data(), 256, 2);
      // A real device waits for the hardware between buffers.
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
  });
  for (int round = 0; round < 300; ++round) {
    VoiceGroupId source = mixer.CreateSource();
    mixer.PlayLooping(source, Ramp(200 + round));
    // The clips are temporaries, so the mixer ends up holding the last reference and has to free
    // them while the other thread may be mixing.
    for (int i = 0; i < 4; ++i) mixer.PlayOneShot(source, Constant(0.1f, 50 + i * 10));
    mixer.SetListenerVolume(round % 2 == 0 ? 0.5f : 1.0f);
    // Every third round stops its sounds first; the others leave that to DestroySource.
    if (round % 3 == 0) mixer.Stop(source);
    mixer.DestroySource(source);
  }
  // Must be set before join, as the thread loops until it sees the flag.
  done = true;
  device.join();
  EXPECT_EQ(mixer.ActiveVoices(), 0u);
}

}  // namespace
}  // namespace fs
