/*
 * Checks the two outputs that move an AudioMixer along: one that turns passing time into frames
 * without making sound, and one where SDL pulls frames on its own thread. The first two tests play
 * a short clip and watch IsPlaying to see whether time really reached the mixer. The last covers
 * the opening function that falls back to the silent device and reports why.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/audio/audio_mixer.h"
#include "platform/audio/null_audio_device.h"
#include "platform/audio/sdl_audio_device.h"

namespace fs {
namespace {

// A level of 0.1 throughout; what matters is the length, seconds times rate, so 0.5 seconds at
// 48000 Hz gives 24000 samples.
SharedAudioClip Tone(double seconds, int rate = 48000) {
  auto clip = std::make_shared<AudioClip>();
  clip->sampleRate = rate;
  clip->samples.assign(static_cast<std::size_t>(seconds * rate), 0.1f);
  return clip;
}

TEST(NullAudioDevice, MovesSoundsOnByTheTimeThatPassed) {
  AudioMixer mixer;
  NullAudioDevice device(&mixer);
  EXPECT_FALSE(device.IsReal());
  VoiceGroupId source = mixer.CreateSource();
  mixer.PlayOneShot(source, Tone(0.5));

  device.Update(10.0);
  device.Update(10.3);
  EXPECT_TRUE(mixer.IsPlaying(source));
  device.Update(9.0);  // a clock stepping back moves nothing
  EXPECT_TRUE(mixer.IsPlaying(source));
  // Many short frames add up exactly, with no rounding lost per call.
  for (int i = 1; i <= 180; ++i) device.Update(10.3 + i * (0.2 / 180.0) - 1e-9);
  // The 180 steps cover 0.2 seconds, about 53.3 frames apiece, and stop 1 ns short of the end. Had
  // the step back to 9.0 become the new reference, the first of them would have counted 1.3
  // seconds and ended the sound.
  EXPECT_TRUE(mixer.IsPlaying(source));
  device.Update(10.5);
  EXPECT_FALSE(mixer.IsPlaying(source));

  NullAudioDevice detached;
  detached.Update(1.0);
  detached.Update(2.0);
  EXPECT_EQ(detached.DriverName(), "null");
}

TEST(SdlAudioDevice, OpensEvenWithoutASoundCardAndDrivesTheMixer) {
  // The fallback must not depend on the caller's environment.
  unsetenv("SDL_AUDIODRIVER");
  // Starts at a rate other than the device's, so the check for 48000 below proves that opening
  // changed it.
  AudioMixer mixer({.outputRate = 44100});
  SdlAudioOpenResult opened = SdlAudioDevice::Open(mixer);
  if (!opened.device) {
    GTEST_SKIP() << "SDL could not start audio at all, not even its dummy driver: " << opened.error;
  }
  SdlAudioDevice& device = *opened.device;
  EXPECT_TRUE(device.IsReal());
  EXPECT_FALSE(device.DriverName().empty());
  EXPECT_EQ(device.SampleRate(), 48000);
  EXPECT_EQ(device.Channels(), 2);
  EXPECT_EQ(mixer.OutputRate(), 48000) << "the mixer follows the rate the device opened at";
  EXPECT_EQ(SDL_GetHint(SDL_HINT_AUDIODRIVER), nullptr) << "the dummy-driver hint must not linger";
  if (device.UsesDummyDriver()) {
    EXPECT_FALSE(opened.fallbackReason.empty());
  }

  // Only the device thread can end this sound.
  VoiceGroupId source = mixer.CreateSource();
  mixer.PlayOneShot(source, Tone(0.03));
  // Generous for a 30 ms sound; the deadline turns a device that never pulls frames into a
  // failure, not a hang.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (mixer.IsPlaying(source) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_FALSE(mixer.IsPlaying(source)) << "driver " << device.DriverName() << " never pulled frames";

  // Closing and opening again works: the subsystem is shut down cleanly.
  opened.device.reset();
  SdlAudioOpenResult again = SdlAudioDevice::Open(mixer);
  EXPECT_NE(again.device, nullptr) << again.error;
}

TEST(SdlAudioDevice, BadSettingsFallBackToTheNullDevice) {
  AudioMixer mixer;
  std::string reason;
  // Zero channels cannot be opened, so this forces the fallback on any machine, with or without a
  // sound card.
  auto device = OpenAudioDeviceOrNull(mixer, {.sampleRate = 48000, .channels = 0}, &reason);
  ASSERT_NE(device, nullptr);
  EXPECT_FALSE(device->IsReal());
  EXPECT_FALSE(reason.empty());
}

}  // namespace
}  // namespace fs
