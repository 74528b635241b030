/*
 * Exercises the sound manager through a recording audio output, which lets the tests read back
 * which clips were started and how many voices sound at once. SoundScene registers a scene that
 * builds a manager beside an audio source and loads it, so loading scene 1 again brings in a
 * second manager. The last test does without that scene to see what Instance returns when no
 * manager exists.
 */
#include "audio_ui/sound_vx.h"

#include <gtest/gtest.h>

#include "support/engine_fixture.h"

namespace {

using fs::testing::EngineFixture;

fs::AudioClipPtr Clip(const char* name, float seconds = 1.0f) {
  return std::make_shared<fs::AudioClipAsset>(fs::AudioClipAsset{name, name, seconds});
}

// The audio pointer is borrowed: the engine takes ownership of the output, so the pointer is good
// only while the engine keeps it. The scene builder captures this, so a SoundScene must stay where
// it was constructed.
struct SoundScene {
  EngineFixture f;
  fs::RecordingAudioOutput* audio = nullptr;
  SOUND_VX* sound = nullptr;
  fs::AudioSource* source = nullptr;

  explicit SoundScene(bool withClips = true) {
    auto out = std::make_unique<fs::RecordingAudioOutput>();
    audio = out.get();
    f.engine().SetAudioOutput(std::move(out));
    f.engine().RegisterScene(1, "MainScene", [this, withClips](fs::Engine& e) { Build(e, withClips); });
    f.engine().LoadSceneNow(1);
  }
  void Build(fs::Engine& e, bool withClips) {
    fs::SceneObject obj = e.CreateObject("SOUND_VX");
    // A reload overwrites source with the newest object's component, whereas sound keeps the first
    // manager built.
    source = obj.AddComponent<fs::AudioSource>();
    SOUND_VX* s = obj.AddComponent<SOUND_VX>();
    if (withClips) {
      s->VX_buttonClick = Clip("VX_buttonClick");
      s->VX_Horn = Clip("VX_Horn");
      s->VX_failure = Clip("VX_failure");
      s->cpsound = Clip("cpsound");
      s->VX_success = Clip("VX_success", 3.0f);
    }
    if (!sound) sound = s;
  }
};

TEST(SoundManager, EachOperationPlaysItsClipOnceOnTheManagersOwnSource) {
  SoundScene s;
  SOUND_VX* m = SOUND_VX::Instance();
  ASSERT_EQ(m, s.sound);
  m->PlayButtonClickSound_VX();
  m->PlayHorn_VX();
  m->PlaySuccess_VX();
  m->PlayFailure_VX();
  m->Playcpsound_VX();
  EXPECT_EQ(s.audio->History(),
            (std::vector<std::string>{"VX_buttonClick", "VX_Horn", "VX_success", "VX_failure", "cpsound"}));
  // One-shots overlap on the one source.
  EXPECT_EQ(s.audio->VoiceCount(*s.source), 5u);
}

TEST(SoundManager, UnassignedClipsPlayNothingAndStopSuccessNeedsTheSuccessClip) {
  SoundScene s(/*withClips=*/false);
  SOUND_VX* m = SOUND_VX::Instance();
  m->PlayButtonClickSound_VX();
  m->PlayHorn_VX();
  m->PlaySuccess_VX();
  m->PlayFailure_VX();
  m->Playcpsound_VX();  // no clip check, but a missing clip still plays nothing
  EXPECT_TRUE(s.audio->History().empty());

  // Without a success clip StopSuccess leaves the source playing.
  m->VX_buttonClick = Clip("VX_buttonClick");
  m->PlayButtonClickSound_VX();
  m->StopSuccess();
  EXPECT_TRUE(s.source->IsPlaying());
}

TEST(SoundManager, StopSuccessStopsEveryShortSoundTogether) {
  SoundScene s;
  SOUND_VX* m = SOUND_VX::Instance();
  m->PlaySuccess_VX();
  m->PlayButtonClickSound_VX();
  EXPECT_EQ(s.audio->VoiceCount(*s.source), 2u);
  // Both sounds share one source, so stopping it for the success clip also cuts the click.
  m->StopSuccess();
  EXPECT_FALSE(s.source->IsPlaying()) << "the click went with the success sound";
}

TEST(SoundManager, ASceneBringingItsOwnManagerLosesItsCopy) {
  SoundScene s;
  SOUND_VX* first = SOUND_VX::Instance();
  // Unlike LoadSceneNow, this load is followed by frames before the result is checked; the builder
  // runs again and adds a second manager.
  s.f.engine().LoadScene(1);
  s.f.Step(2);
  EXPECT_EQ(SOUND_VX::Instance(), first);
  EXPECT_TRUE(first->IsAlive());
  // Only the surplus copy goes. The first manager outlives the scene change and can still play.
  EXPECT_EQ(s.f.engine().FindObjectsOfType<SOUND_VX>().size(), 1u);
  first->PlayHorn_VX();
  EXPECT_EQ(s.audio->History().back(), "VX_Horn");
}

TEST(SoundManager, WithNoManagerAnywhereInstanceIsSilentAndLaterFindsARealOne) {
  EngineFixture f;
  SOUND_VX* none = SOUND_VX::Instance();
  ASSERT_NE(none, nullptr);
  none->PlayHorn_VX();  // nothing to play, nothing crashes
  none->StopSuccess();
  // A second call hands out the same stand-in: the first stays usable.
  EXPECT_EQ(SOUND_VX::Instance(), none);
  none->PlayFailure_VX();
  fs::SceneObject obj = f.engine().CreateObject("late");
  obj.AddComponent<fs::AudioSource>();
  SOUND_VX* real = obj.AddComponent<SOUND_VX>();
  EXPECT_EQ(SOUND_VX::Instance(), real);
}

}  // namespace
