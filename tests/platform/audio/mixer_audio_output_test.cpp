/*
 * Plays sources through the mixer output with no device opened. The engine takes ownership of the
 * output and AudioSource calls reach it from there; the tests judge the result by IsPlaying,
 * ActiveVoices and the peak of buffers they mix by hand. Stepping the fixture moves engine time,
 * which ends one-shots and destroyed objects.
 */
#include "platform/audio/mixer_audio_output.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/engine_fixture.h"

namespace fs {
namespace {

// Renders one buffer from the mixer and returns its peak level.
float Peak(AudioMixer& mixer, size_t frames = 512) {
  std::vector<float> out(frames * 2);
  mixer.Mix(out.data(), frames, 2);
  float peak = 0;
  for (float v : out) peak = std::max(peak, std::abs(v));
  return peak;
}

AudioClipPtr Clip(const char* field, const char* sound, float length = 0.6f) {
  return std::make_shared<AudioClipAsset>(AudioClipAsset{field, sound, length});
}

TEST(MixerAudioOutput, SourcesOverlapOneShotsStopTogetherAndFollowTheListener) {
  auto owned = std::make_unique<MixerAudioOutput>(/*openDevice=*/false);
  // The engine owns the output after the move below, so this pointer is good only while the engine
  // keeps it.
  MixerAudioOutput* out = owned.get();
  testing::EngineFixture f;
  f.engine().SetAudioOutput(std::move(owned));
  auto* a = f.engine().CreateObject("SOUND_VX").AddComponent<AudioSource>();
  auto* b = f.engine().CreateObject("VX_backgroundLoop1").AddComponent<AudioSource>();

  a->PlayOneShot(Clip("VX_Horn", "horn"));
  a->PlayOneShot(Clip("VX_buttonClick", "click"));
  b->clip = Clip("VX_backgroundLoop1", "music_level");
  b->loop = true;
  b->Play();
  EXPECT_TRUE(a->IsPlaying());
  EXPECT_TRUE(b->IsPlaying());
  EXPECT_GT(Peak(out->Mixer()), 0.01f);

  // One stop ends both one-shots of a, and nothing of b.
  a->Stop();
  EXPECT_FALSE(a->IsPlaying());
  EXPECT_TRUE(b->IsPlaying());

  f.engine().Audio().SetListenerVolume(0);
  Peak(out->Mixer(), 4096);  // past the volume glide
  // Exactly zero: the glide has to reach silence, not just come close to it.
  EXPECT_EQ(Peak(out->Mixer()), 0.0f);
  f.engine().Audio().SetListenerVolume(1);
  Peak(out->Mixer(), 4096);
  EXPECT_GT(Peak(out->Mixer()), 0.01f);

  // Hiding the music's object stops it; destroying a source frees its voices.
  b->Object().SetActive(false);
  EXPECT_FALSE(b->IsPlaying());
  a->PlayOneShot(Clip("VX_success", "success"));
  a->Object().Destroy();
  // Destroy is completed at the frame's end, so the voices are counted after a step.
  f.Step();
  EXPECT_EQ(out->Mixer().ActiveVoices(), 0u);
}

TEST(MixerAudioOutput, OneShotsEndWithTheirClipOnTheNullDevicesClock) {
  auto owned = std::make_unique<MixerAudioOutput>(/*openDevice=*/false);
  testing::EngineFixture f;
  f.engine().SetAudioOutput(std::move(owned));
  auto* a = f.engine().CreateObject("SOUND_VX").AddComponent<AudioSource>();
  a->PlayOneShot(Clip("VX_buttonClick", "click"));
  EXPECT_TRUE(a->IsPlaying());
  // The asset's length is 0.6 s, well inside these 2 s. No buffer is mixed here, so the steps
  // alone must end the sound.
  f.Simulate(2.0);
  EXPECT_FALSE(a->IsPlaying());
}

}  // namespace
}  // namespace fs
